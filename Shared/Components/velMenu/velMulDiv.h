#pragma once

// Scales design sizes: Number * Numerator / Denominator in 64 bits, rounded to the nearest
// integer with halves away from zero. A zero denominator or a result outside 32 bits gives -1,
// as the original platform's routine does.
int MulDiv(int Number, int Numerator, int Denominator);

#pragma once

// Scales design sizes: Number * Numerator / Denominator in 64 bits, rounded to the nearest
// integer with halves away from zero. A zero denominator or a result outside 32 bits gives -1.
int MulDiv(int Number, int Numerator, int Denominator);

// The nearest integer, halves to the even neighbour (4.5 gives 4, 5.5 gives 6).
int RoundHalfToEven(double Value);

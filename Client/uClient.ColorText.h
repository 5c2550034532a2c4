#pragma once

#include "velColors.h"

#include <QString>

// The integer text the stored settings use: leading blanks, an optional sign, then decimal
// digits, or hexadecimal digits after "$", "x" or "0x" (up to 8, wrapping to a negative value
// from $80000000). Nothing may follow the digits; decimals must fit 32 bits.
bool TryStrToInt(const QString &AText, int &AValue);
int StrToIntDef(const QString &AText, int ADefault);

// A colour name ("clRed", "clBtnFace", any letter case) or an integer text as above, red in the
// lowest byte.
bool TryStringToColor(const QString &AText, TColor &AColor);
// The same; raises EConvertError "'%s' is not a valid integer value" for any other text.
TColor StringToColor(const QString &AText);

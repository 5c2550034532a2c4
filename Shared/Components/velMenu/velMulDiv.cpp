/*
 * Integer scaling with round-to-nearest, and rounding of doubles; the product is taken in 64 bits,
 * so two 32-bit factors cannot overflow it.
 */
#include "velMulDiv.h"

#include <cmath>
#include <cstdint>

int MulDiv(int Number, int Numerator, int Denominator)
{
    if (Denominator == 0)
        return -1;
    std::int64_t n = Number;
    std::int64_t d = Denominator;
    // Moving the sign of the denominator onto the numerator keeps d positive, so only the sign of
    // product chooses the rounding direction.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const std::int64_t product = n * Numerator;
    const std::int64_t half = d / 2;
    // Halves go away from zero: 5 * 3 / 2 gives (15 + 1) / 2 = 8, and -5 * 3 / 2 gives (-15 - 1) /
    // 2 = -8.
    const std::int64_t result = product >= 0 ? (product + half) / d : (product - half) / d;
    if (result > INT32_MAX || result < -INT32_MAX)
        return -1;
    return static_cast<int>(result);
}

int RoundHalfToEven(double Value)
{
    // nearbyint follows the default rounding mode, which rounds halves to even.
    return static_cast<int>(std::nearbyint(Value));
}

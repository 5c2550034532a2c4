/*
 * Tests the small helpers used by the menu graphics. These are MulDiv scaling with its rounding
 * and its -1 results, and the colour format with red in the lowest byte, negative system colours
 * and a transparent clNone. They also cover TRect with exclusive right and bottom edges and its
 * conversion to QRect, and round-half-to-even.
 */
#include "velColors.h"
#include "velMulDiv.h"
#include "velRect.h"

#include <gtest/gtest.h>

struct MulDivCase
{
    int Number, Numerator, Denominator, Expected;
};

TEST(MulDiv, RoundsHalvesAwayFromZero)
{
    // MulDiv returns -1 when the divisor is zero or the result does not fit in 32 bits; the
    // product on the way may still exceed 32 bits.
    const MulDivCase cases[] = {
        {16, 96, 96, 16},  // 96 ppi leaves design sizes alone
        {16, 120, 96, 20}, // 125 %
        {16, 144, 96, 24}, // 150 %
        {80, 120, 96, 100},
        {255, 1, 2, 128},   // 127.5 rounds up
        {-255, 1, 2, -128}, // -127.5 rounds away from zero
        {255, -1, 2, -128},
        {255, 1, -2, -128}, // a negative divisor flips the sign
        {-255, -1, -2, -128},
        {5, 1, 3, 2},                   // 1.67
        {4, 1, 3, 1},                   // 1.33
        {1, 1, 0, -1},                  // no divisor
        {0x40000000, 4, 1, -1},         // beyond 32 bits
        {0x40000000, 2, 2, 0x40000000}, // the product may exceed 32 bits on the way
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.Expected, MulDiv(c.Number, c.Numerator, c.Denominator))
            << c.Number << " * " << c.Numerator << " / " << c.Denominator;
}

TEST(Colors, RedLowestSystemColoursResolvedNoneTransparent)
{
    const TColor orange = RGB(0xFF, 0x80, 0x10);
    EXPECT_EQ(0x1080FF, orange);
    EXPECT_EQ(0xFF, GetRValue(orange));
    EXPECT_EQ(0x80, GetGValue(orange));
    EXPECT_EQ(0x10, GetBValue(orange));
    EXPECT_EQ(QColor(0xFF, 0x80, 0x10), ColorToQColor(orange));

    // System colours are negative TColor values; ColorToRGB resolves them and leaves plain RGB
    // values as they are.
    EXPECT_LT(clBtnFace, 0);
    EXPECT_EQ(GetSysColor(15), ColorToRGB(clBtnFace));
    EXPECT_EQ(0xF0F0F0, ColorToRGB(clBtnFace));
    EXPECT_EQ(0xFFFFFF, ColorToRGB(clHighlightText));
    EXPECT_EQ(orange, ColorToRGB(orange));
    EXPECT_EQ(QColor(0xF0, 0xF0, 0xF0), ColorToQColor(clBtnFace));

    EXPECT_EQ(0x1FFFFFFF, clNone);
    // clNone becomes a fully transparent QColor, and a transparent QColor converts back to clNone.
    EXPECT_EQ(0, ColorToQColor(clNone).alpha());
    EXPECT_EQ(clNone, QColorToColor(QColor(Qt::transparent)));
    EXPECT_EQ(orange, QColorToColor(ColorToQColor(orange)));
}

TEST(Rect, RightAndBottomAreExclusive)
{
    const TRect r(10, 20, 110, 70);
    EXPECT_EQ(100, r.Width());
    EXPECT_EQ(50, r.Height());
    EXPECT_TRUE(r.Contains(10, 20));
    EXPECT_FALSE(r.Contains(110, 20));
    EXPECT_FALSE(r.Contains(10, 70));
    EXPECT_TRUE(r.Contains(109, 69));

    // QRect keeps right and bottom inclusive, so the conversion lowers them by one: 110 becomes
    // 109 and 70 becomes 69.
    const QRect q = RectToQRect(r);
    EXPECT_EQ(QRect(10, 20, 100, 50), q);
    EXPECT_EQ(109, q.right());
    EXPECT_EQ(69, q.bottom());
    EXPECT_EQ(r, QRectToRect(q));
    // Equal left and right give zero width, which counts as empty.
    EXPECT_TRUE(TRect(5, 5, 5, 9).IsEmpty());
}

TEST(MulDiv, RoundHalfToEvenTakesTheEvenNeighbourOfAHalf)
{
    // 240 x 0.9 is computed as a double close to 216 and must still round to 216.
    const std::pair<double, int> cases[] = {{4.5, 4}, {5.5, 6}, {-4.5, -4}, {127.5, 128}, {4.49, 4}, {240 * 0.9, 216}};
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(expected, RoundHalfToEven(value)) << value;
}

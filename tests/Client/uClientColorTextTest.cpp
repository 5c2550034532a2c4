/*
 * Tests parsing colour text with TryStringToColor and StringToColor, plus StrToIntDef. Each case
 * in the table is run through both colour calls. On success TryStringToColor returns true and
 * writes the colour, and StringToColor returns the same value. On failure TryStringToColor returns
 * false and leaves its argument untouched, and StringToColor throws EConvertError. Accepted texts
 * are colour names in any case, signed decimal, and "$", "0x" or "x" hexadecimal within the 32-bit
 * signed range.
 */
#include "uClient.ColorText.h"

#include "SysUtils.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

// Colour texts as a company layout stores them: names in any case, decimal, "$" and "0x"
// hexadecimal with red in the lowest byte; anything else is no colour.
TEST(ClientColorText, TextsReadAsColoursOrRefused)
{
    struct Case
    {
        QString Text;
        std::optional<TColor> Color;
    };
    // Leading spaces and a "+" sign are accepted, but a trailing space is not; "x10" reads as
    // hexadecimal 16. Both int32 limits pass, while one beyond the maximum or a nine-digit hex
    // value fails. Some numeric texts read to the same value as clBtnFace.
    const Case cases[] = {
        {u"clRed"_s, 0x0000FF},
        {u"CLRED"_s, 0x0000FF},
        {u"clMoneyGreen"_s, 0xC0DCC0},
        {u"clBtnFace"_s, clBtnFace},
        {u"clNone"_s, clNone},
        {u"clBlack"_s, 0},
        {u"0"_s, 0},
        {u"139"_s, 139},
        {u"  139"_s, 139},
        {u"+7"_s, 7},
        {u"-16777201"_s, clBtnFace},
        {u"$00385E1E"_s, RGB(0x1E, 0x5E, 0x38)},
        {u"$ff"_s, 0xFF},
        {u"0x00FF00"_s, 0x00FF00},
        {u"x10"_s, 16},
        {u"$FF00000F"_s, clBtnFace},
        {u"-$10"_s, -16},
        {u"2147483647"_s, 2147483647},
        {u"-2147483648"_s, -2147483647 - 1},
        {u""_s, std::nullopt},
        {u"red"_s, std::nullopt},
        {u"clRed "_s, std::nullopt},
        {u"12 "_s, std::nullopt},
        {u"12a"_s, std::nullopt},
        {u"$"_s, std::nullopt},
        {u"-"_s, std::nullopt},
        {u"$1FFFFFFFF"_s, std::nullopt},
        {u"2147483648"_s, std::nullopt},
        {u"#FF0000"_s, std::nullopt},
        {u"١٢"_s, std::nullopt}, // digits of another script
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        // 12345 is a sentinel that shows whether a failed parse wrote to the output.
        TColor color = 12345;
        EXPECT_EQ(TryStringToColor(c.Text, color), c.Color.has_value());
        if (c.Color) {
            EXPECT_EQ(color, *c.Color);
            EXPECT_EQ(StringToColor(c.Text), *c.Color);
        } else {
            EXPECT_EQ(color, 12345);
            EXPECT_THROW(StringToColor(c.Text), EConvertError);
        }
    }
}

TEST(ClientColorText, IntegerTextsWithADefault)
{
    // StrToIntDef returns the default for a decimal fraction, an empty string and a colour name.
    EXPECT_EQ(StrToIntDef(u"2"_s, -1), 2);
    EXPECT_EQ(StrToIntDef(u"2.1"_s, -1), -1);
    EXPECT_EQ(StrToIntDef(QString(), -1), -1);
    EXPECT_EQ(StrToIntDef(u"clRed"_s, -1), -1);
}

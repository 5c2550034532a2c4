#include "velMenuUtils.h"
#include "PaintTestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace PaintTest;

TEST(MenuUtils, ShiftColorClampsEachChannel)
{
    struct Case
    {
        TColor Color;
        int Delta;
        TColor Expected;
    };
    const Case cases[] = {
        {0xF0F0F0, 20, 0xFFFFFF},   {0x101010, -20, 0x000000},
        {0x00008B, 25, 0x1919A4}, // the product tile at the end of its fade
        {0x80FF00, 10, 0x8AFF0A},   {0x123456, 0, 0x123456},
        {clBtnFace, -16, 0xE0E0E0}, // a system colour shifts from its current value
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.Expected, ShiftColor(c.Color, c.Delta)) << std::hex << c.Color << " " << std::dec << c.Delta;
}

TEST(MenuUtils, GradientColorAtInterpolatesAndRoundsHalvesToEven)
{
    struct Case
    {
        int From, To, Pos;
        TColor ColorFrom, ColorTo, Expected;
    };
    const Case cases[] = {
        {0, 10, 5, 0x0000FF, 0xFF0000, 0x800080},            // 127.5 up to 128 on red and blue
        {0, 2, 1, RGB(0, 0, 0), RGB(5, 7, 3), RGB(2, 4, 2)}, // 2.5 down to 2, 3.5 up to 4, 1.5 up to 2
        {0, 10, 0, 0x0000FF, 0xFF0000, 0x0000FF},
        {0, 10, 10, 0x0000FF, 0xFF0000, 0xFF0000},
        {10, 0, 10, 0x0000FF, 0xFF0000, 0x0000FF},                         // a falling span
        {0, 10, 20, RGB(0, 0, 0), RGB(100, 100, 100), RGB(200, 200, 200)}, // not clamped
        {0, 10, 30, RGB(0, 0, 0), RGB(100, 100, 100), RGB(44, 44, 44)},    // 300 keeps its low 8 bits
        {0, 4, 2, clBtnFace, clBlack, RGB(120, 120, 120)},                 // system colours resolved
        // A gradient of no length gives the from colour instead of an unset value.
        {7, 7, 7, 0x123456, 0xABCDEF, 0x123456},
        {3, 3, 9, clBtnFace, clBlack, 0xF0F0F0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.Expected, GradientColorAt(c.From, c.To, c.Pos, c.ColorFrom, c.ColorTo))
            << c.From << ".." << c.To << " at " << c.Pos;
}

namespace {

constexpr TColor Background = RGB(255, 128, 64);
constexpr TColor MidGrey = RGB(0xB4, 0xB4, 0xB4);
constexpr TColor LightGrey = RGB(0xB5, 0xB5, 0xB5);

// A 4 x 2 glyph: white, black, transparent and the background colour itself on the top row,
// mid grey, light grey, dark blue and black on the bottom row.
TvelImageList &Glyphs()
{
    static TvelImageList list(4, 2);
    if (list.Count() == 0) {
        QImage glyph(4, 2, QImage::Format_ARGB32);
        glyph.fill(Qt::transparent);
        glyph.setPixelColor(0, 0, ColorToQColor(clWhite));
        glyph.setPixelColor(1, 0, ColorToQColor(clBlack));
        glyph.setPixelColor(3, 0, ColorToQColor(Background));
        glyph.setPixelColor(0, 1, ColorToQColor(MidGrey));
        glyph.setPixelColor(1, 1, ColorToQColor(LightGrey));
        glyph.setPixelColor(2, 1, ColorToQColor(RGB(0, 0, 200)));
        glyph.setPixelColor(3, 1, ColorToQColor(clBlack));
        list.Add(glyph);
    }
    return list;
}

template <typename F> QImage PaintOnBackground(F APaint)
{
    QImage image = MakeImage(8, 6, Background);
    QPainter painter(&image);
    TvelCanvas canvas(painter);
    APaint(canvas);
    return image;
}

TColor Scaled(TColor AColor, int AFactor)
{
    return RGB(GetRValue(AColor) * AFactor / 256, GetGValue(AColor) * AFactor / 256, GetBValue(AColor) * AFactor / 256);
}

} // namespace

TEST(MenuUtils, DrawGlyphTintedDarkensTheBackgroundInTheGlyphsShape)
{
    struct Case
    {
        int Tint;
        int WhiteFactor; // luminance 254
        int BlackFactor; // luminance 0
    };
    const Case cases[] = {{0, 254, 170}, {1, 255, 224}, {2, 255, 243}};
    for (const Case &c : cases) {
        const QImage image = PaintOnBackground(
            [&](TvelCanvas &canvas) { DrawGlyphTinted(canvas, TRect(2, 1, 8, 6), &Glyphs(), 0, c.Tint); });
        EXPECT_EQ(Scaled(Background, c.WhiteFactor), PixelAt(image, 2, 1)) << c.Tint;
        EXPECT_EQ(Scaled(Background, c.BlackFactor), PixelAt(image, 3, 1)) << c.Tint;
        EXPECT_EQ(Background, PixelAt(image, 4, 1)) << "transparent";
        EXPECT_EQ(Background, PixelAt(image, 5, 1)) << "equal to the background";
        EXPECT_EQ(Background, PixelAt(image, 6, 1)) << "beyond the glyph";
        EXPECT_EQ(Background, PixelAt(image, 2, 3)) << "below the glyph";
    }
    EXPECT_EQ(RGB(253, 127, 63), Scaled(Background, 254));

    // A rectangle smaller than the glyph cuts it at its right and bottom edges.
    const QImage cut =
        PaintOnBackground([](TvelCanvas &canvas) { DrawGlyphTinted(canvas, TRect(0, 0, 1, 1), &Glyphs(), 0, 0); });
    EXPECT_EQ(Scaled(Background, 254), PixelAt(cut, 0, 0));
    EXPECT_EQ(Background, PixelAt(cut, 1, 0));
    EXPECT_EQ(Background, PixelAt(cut, 0, 1));
}

TEST(MenuUtils, DrawGlyphTintedChecksTheTintBeforeDrawingAndSkipsUnknownImages)
{
    const auto unchanged = [](const QImage &AImage) {
        return Rows(AImage, TRect(0, 0, 8, 6), {{Background, '.'}}) == std::vector<std::string>(6, "........");
    };
    for (int tint : {3, -1}) {
        QImage image = MakeImage(8, 6, Background);
        QPainter painter(&image);
        TvelCanvas canvas(painter);
        try {
            DrawGlyphTinted(canvas, TRect(0, 0, 8, 6), &Glyphs(), 0, tint);
            ADD_FAILURE() << "tint " << tint << " accepted";
        } catch (const EvelAssertionFailed &e) {
            EXPECT_EQ(QStringLiteral("Assertion failure"), e.Message());
        }
        painter.end();
        EXPECT_TRUE(unchanged(image));
    }
    EXPECT_TRUE(unchanged(PaintOnBackground([](TvelCanvas &canvas) {
        DrawGlyphTinted(canvas, TRect(0, 0, 8, 6), &Glyphs(), 5, 0);
        DrawGlyphTinted(canvas, TRect(0, 0, 8, 6), nullptr, 0, 0);
        DrawGlyphTinted(canvas, TRect(4, 4, 2, 2), &Glyphs(), 0, 0); // inverted
    })));
}

TEST(MenuUtils, DrawGlyphMonochromePaintsTheDarkPixelsInOneColour)
{
    static constexpr TColor Paint = 0xC8C8C8;
    const QImage image = PaintOnBackground([](TvelCanvas &canvas) {
        DrawGlyphMonochrome(canvas, TRect(1, 1, 8, 6), &Glyphs(), 0, Paint);
        EXPECT_EQ(Paint, canvas.Brush.Color);
    });
    // Top row: white (left alone), black, transparent, the background colour (dark); bottom
    // row: $B4B4B4 (S = 45900, dark), $B5B5B5 (S = 46155, light), dark blue, black.
    EXPECT_EQ((std::vector<std::string>{"bbbbb", "bbpbp", "bpbpp"}),
              Rows(image, TRect(0, 0, 5, 3), {{Background, 'b'}, {Paint, 'p'}}));

    const QImage none = PaintOnBackground(
        [](TvelCanvas &canvas) { DrawGlyphMonochrome(canvas, TRect(0, 0, 8, 6), &Glyphs(), 1, Paint); });
    EXPECT_EQ(Background, PixelAt(none, 1, 0));
}

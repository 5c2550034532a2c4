/*
 * Pixel-exact tests for TvelCanvas drawn through a QPainter onto a white QImage: fills, frames,
 * outlines, lines, rounded rectangles, arrows, gradients, text layout and pixel copies. Most tests
 * go through Paint, which wraps a fresh image in a painter and a canvas, runs a lambda on the
 * canvas and reads the image back as strings with one character per pixel through Key. Expected
 * pictures are listed top row first. The text tests install a fixed text measure so that widths
 * and line heights are whole multiples of known sizes.
 */
#include "velCanvas.h"
#include "PaintTestSupport.h"
#include "QtPrinters.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace PaintTest;

namespace {

// Colours keep red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
constexpr TColor Red = 0x0000FF;
constexpr TColor Blue = 0xFF0000;

// Gives each colour the pictures use its own character, so a whole image can be compared as a list
// of strings.
const std::map<TColor, char> Key = {{clWhite, '.'}, {Red, 'r'}, {Blue, 'b'}, {clBlack, '#'}};

// Paints on a white image of the given size and returns the rows of the whole image.
template <typename F> std::vector<std::string> Paint(int AWidth, int AHeight, F APaint)
{
    QImage image = MakeImage(AWidth, AHeight, clWhite);
    {
        // The painter and canvas live in an inner scope so that the painter has finished with the
        // image before Rows reads it back.
        QPainter painter(&image);
        TvelCanvas canvas(painter);
        APaint(canvas);
    }
    return Rows(image, TRect(0, 0, AWidth, AHeight), Key);
}

using Picture = std::vector<std::string>;

} // namespace

TEST(Canvas, FillFrameAndRectangleKeepRightAndBottomOutside)
{
    // TRect(1, 1, 4, 3) covers columns 1 to 3 and rows 1 to 2, because right and bottom are
    // exclusive, so the fill is 3 x 2.
    EXPECT_EQ(Picture({".....", ".rrr.", ".rrr.", "....."}), Paint(5, 4, [](TvelCanvas &c) {
                  c.Brush.Color = Red;
                  c.FillRect(TRect(1, 1, 4, 3));
              }));
    // FrameRect draws a one-pixel border in the brush colour, not the pen colour, on the inner
    // edge of the same exclusive box.
    EXPECT_EQ(Picture({".....", ".bbb.", ".b.b.", ".bbb.", "....."}), Paint(5, 5, [](TvelCanvas &c) {
                  c.Brush.Color = Blue;
                  c.FrameRect(TRect(1, 1, 4, 4));
              }));
    // A clear brush fills nothing; the pen still outlines.
    EXPECT_EQ(Picture({".....", ".###.", ".#.#.", ".###.", "....."}), Paint(5, 5, [](TvelCanvas &c) {
                  c.Brush.Style = bsClear;
                  // The default pen draws black and one pixel wide, on the same inner edge that
                  // FrameRect uses.
                  c.Rectangle(TRect(1, 1, 4, 4));
              }));
    // A pen of width 2 at left and top 1 covers columns and rows 0 and 1 and the last two,
    // so the focus frame of a 6 x 5 tile stays inside it.
    EXPECT_EQ(Picture({"######", "######", "##rr##", "######", "######"}), Paint(6, 5, [](TvelCanvas &c) {
                  c.Brush.Color = Red;
                  c.Pen.Width = 2;
                  // The interior left by the wide pen is row 2, columns 2 and 3, which is the only
                  // place the red brush shows.
                  c.Rectangle(TRect(1, 1, 6, 5));
              }));
}

TEST(Canvas, LinesLeaveOutTheirEndPoint)
{
    // The horizontal line from x 1 to x 5 sets columns 1 to 4 only.
    EXPECT_EQ(Picture({"......", ".####.", "......", "......", "...#..", "...#.."}), Paint(6, 6, [](TvelCanvas &c) {
                  c.MoveTo(1, 1);
                  c.LineTo(5, 1);
                  c.MoveTo(3, 5);
                  c.LineTo(3, 3); // upwards: 5 and 4, not 3
              }));
    // The diagonal from (0, 0) to (3, 3) sets (0, 0), (1, 1) and (2, 2) and leaves its end point
    // unset.
    EXPECT_EQ(Picture({"#....", ".#...", "..#..", ".....", "....."}), Paint(5, 5, [](TvelCanvas &c) {
                  c.MoveTo(0, 0);
                  c.LineTo(3, 3);
              }));
    // A dotted pen sets every other pixel, starting with the first, so a 6-pixel line sets columns
    // 0, 2 and 4.
    EXPECT_EQ(Picture({"#.#.#.", "......"}), Paint(6, 2, [](TvelCanvas &c) {
                  c.Pen.Style = psDot;
                  c.MoveTo(0, 0);
                  c.LineTo(6, 0);
              }));
    // After LineTo the pen position is the end point (6, 0), even though that pixel is not drawn
    // and lies outside the 1 x 1 image.
    EXPECT_EQ(QPoint(6, 0), [] {
        QImage image = MakeImage(1, 1, clWhite);
        QPainter painter(&image);
        TvelCanvas c(painter);
        c.MoveTo(0, 0);
        c.LineTo(6, 0);
        return c.PenPos();
    }());
}

TEST(Canvas, RoundRectCutsCornersByPixelCentres)
{
    // Corner ellipses of 6 x 6 on an 8 x 6 box: the centre of pixel (0, 0) lies outside the
    // circle of radius 3, that of (1, 0) inside. Brush and pen differ, so the border shows.
    EXPECT_EQ(Picture({".######.", "#rrrrrr#", "#rrrrrr#", "#rrrrrr#", "#rrrrrr#", ".######."}),
              Paint(8, 6, [](TvelCanvas &c) {
                  c.Brush.Color = Red;
                  c.RoundRect(TRect(0, 0, 8, 6), 6, 6);
              }));
    // Same brush and pen colour: one solid shape.
    EXPECT_EQ(Picture({".rrrr.", "rrrrrr", "rrrrrr", ".rrrr."}), Paint(6, 4, [](TvelCanvas &c) {
                  c.Brush.Color = Red;
                  c.Pen.Color = Red;
                  // With 4 x 4 corner ellipses on a 6 x 4 box, only the four corner pixels fall
                  // outside the shape.
                  c.RoundRect(TRect(0, 0, 6, 4), 4, 4);
              }));
}

TEST(Canvas, ArrowsFillTheirBoxAndPointToTheMiddleOfTheFarSide)
{
    // Each arrow has its box at the origin and a size of 2, drawn in black into a 5 x 5 image.
    const auto arrow = [](TScrollDirection ADirection) {
        return Paint(5, 5, [ADirection](TvelCanvas &c) {
            c.Brush.Color = clBlack;
            DrawArrow(c, ADirection, QPoint(0, 0), 2);
        });
    };
    // For the right arrow the base is column 0 and spans 2 x 2 + 1 = 5 rows; the tip at (2, 2)
    // lies size + 1 = 3 columns deep.
    EXPECT_EQ(Picture({"#....", "##...", "###..", "##...", "#...."}), arrow(sdRight));
    EXPECT_EQ(Picture({"..#..", ".##..", "###..", ".##..", "..#.."}), arrow(sdLeft));
    EXPECT_EQ(Picture({"#####", ".###.", "..#..", ".....", "....."}), arrow(sdDown));
    EXPECT_EQ(Picture({"..#..", ".###.", "#####", ".....", "....."}), arrow(sdUp));
}

TEST(Canvas, GradientsRunFromFirstToLastRowOrColumn)
{
    QImage image = MakeImage(3, 5, clWhite);
    {
        QPainter painter(&image);
        TvelCanvas c(painter);
        // Over 5 rows, row r takes r / 4 of the way from begin to end, so row 2 is exactly half of
        // (200, 100, 40) and row 4 is the end colour.
        GradientFillCanvas(c, RGB(0, 0, 0), RGB(200, 100, 40), TRect(0, 0, 3, 5), gdVertical);
        // A rect one column wide gets the begin colour. Pixel (2, 0) would read (200, 100, 40) if
        // it took the end colour instead, so the check below tells the two apart.
        GradientFillCanvas(c, RGB(0, 0, 0), RGB(200, 100, 40), TRect(2, 0, 3, 1), gdHorizontal); // one column
    }
    EXPECT_EQ(RGB(0, 0, 0), PixelAt(image, 0, 0));
    EXPECT_EQ(RGB(100, 50, 20), PixelAt(image, 1, 2));
    EXPECT_EQ(RGB(200, 100, 40), PixelAt(image, 2, 4));
    EXPECT_EQ(RGB(0, 0, 0), PixelAt(image, 2, 0));

    QImage row = MakeImage(5, 1, clWhite);
    {
        QPainter painter(&row);
        TvelCanvas c(painter);
        // From white to black over 5 columns, column 2 is 255 x 2 / 4 = 127.5 in each channel.
        GradientFillCanvas(c, clWhite, clBlack, TRect(0, 0, 5, 1), gdHorizontal);
    }
    EXPECT_EQ(RGB(255, 255, 255), PixelAt(row, 0, 0));
    EXPECT_EQ(RGB(128, 128, 128), PixelAt(row, 2, 0)); // 127.5 to even
    EXPECT_EQ(RGB(0, 0, 0), PixelAt(row, 4, 0));
}

TEST(Canvas, TextLayoutFollowsTheFlags)
{
    TScopedFixedTextMeasure measure(7, 13, 10);
    QImage image = MakeImage(10, 10, clWhite);
    QPainter painter(&image);
    TvelCanvas c(painter);
    const TRect box(10, 20, 110, 60); // 100 x 40
    struct Case
    {
        const char *Text;
        unsigned Flags;
        QStringList Lines;
        QList<QPoint> Origins;
    };
    // Worked origins. Right and bottom: 110 - 3 x 7 = 89 and 60 - 13 = 47. Centred: 10 + (100 -
    // 21) / 2 = 49 and 20 + (40 - 13) / 2 = 33, with the halves dropped. Wrapped and centred:
    // "yields" is 42 wide, so 10 + 29 = 39, and it sits one line down at 33. A single ampersand is
    // removed and a double one shows as one. Both ellipsis results are 14 characters, which is 98
    // pixels.
    const Case cases[] = {
        {"Abc", DT_SINGLELINE, {QStringLiteral("Abc")}, {QPoint(10, 20)}},
        {"Abc", DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, {QStringLiteral("Abc")}, {QPoint(89, 47)}},
        {"Abc", DT_SINGLELINE | DT_CENTER | DT_VCENTER, {QStringLiteral("Abc")}, {QPoint(49, 33)}},
        // VCENTER does not place more lines than one.
        {"Abc", DT_VCENTER, {QStringLiteral("Abc")}, {QPoint(10, 20)}},
        {"&File", DT_SINGLELINE, {QStringLiteral("File")}, {QPoint(10, 20)}},
        {"A&&B", DT_SINGLELINE, {QStringLiteral("A&B")}, {QPoint(10, 20)}},
        {"&File", DT_SINGLELINE | DT_NOPREFIX, {QStringLiteral("&File")}, {QPoint(10, 20)}},
        // 14 characters are 98 pixels: "Milk recording" fits on one line, another word wraps.
        {"Milk recording yields",
         DT_WORDBREAK | DT_CENTER,
         {QStringLiteral("Milk recording"), QStringLiteral("yields")},
         {QPoint(11, 20), QPoint(39, 33)}},
        {"Line one\r\nTwo",
         DT_LEFT,
         {QStringLiteral("Line one"), QStringLiteral("Two")},
         {QPoint(10, 20), QPoint(10, 33)}},
        // A word wider than the box is cut with the ellipsis; a single line under END_ELLIPSIS too.
        {"Supercalifragilistic is long",
         DT_WORDBREAK | DT_WORD_ELLIPSIS,
         {QStringLiteral("Supercalifr..."), QStringLiteral("is long")},
         {QPoint(10, 20), QPoint(10, 33)}},
        {"A caption far too long for the box",
         DT_SINGLELINE | DT_END_ELLIPSIS,
         {QStringLiteral("A caption f...")},
         {QPoint(10, 20)}},
    };
    for (const Case &k : cases) {
        // Collects the text and top-left origin of each laid-out line; the case text is streamed
        // into the failure message so it names its case.
        const TvelCanvas::TTextLayout layout = c.LayoutText(QString::fromUtf8(k.Text), box, k.Flags);
        QStringList lines;
        QList<QPoint> origins;
        for (const auto &line : layout.Lines) {
            lines << line.Text;
            origins << line.Origin;
        }
        EXPECT_EQ(k.Lines, lines) << k.Text;
        EXPECT_EQ(k.Origins, origins) << k.Text;
    }
    // Underline is the index in the displayed text of the character after the single ampersand:
    // "Fi&le" shows "File" and underlines index 2.
    EXPECT_EQ(2, c.LayoutText(QStringLiteral("Fi&le"), box, DT_SINGLELINE).Underline);

    // DT_CALCRECT draws nothing and bounds the text: widest line, lines times line height.
    TRect calc(10, 20, 110, 60);
    // Two wrapped lines give 2 x 13 = 26, which is the return value. The rect keeps its left and
    // top and takes the widest line, 98, as its width.
    EXPECT_EQ(26, c.DrawText(QStringLiteral("Milk recording yields"), calc, DT_WORDBREAK | DT_CALCRECT));
    EXPECT_EQ(TRect(10, 20, 108, 46), calc);
    EXPECT_EQ(13, c.TextHeight(QStringLiteral("Wp")));
    // The width is 3 x 7 = 21 whatever the characters are.
    EXPECT_EQ(21, c.TextWidth(QStringLiteral("Wp.")));
}

TEST(Canvas, TextOverASolidBrushFillsItsBoxAndIsClippedToTheRectangle)
{
    TScopedFixedTextMeasure measure(4, 6, 5);
    QImage image = MakeImage(20, 10, clWhite);
    {
        QPainter painter(&image);
        TvelCanvas c(painter);
        c.Brush.Color = Red;
        c.Font.Color = Red;
        c.Font.Size = 1; // glyphs stay inside their boxes
        TRect r(2, 2, 10, 8);
        c.DrawText(QStringLiteral("abcd"), r, DT_SINGLELINE); // 16 wide, clipped at 10
    }
    // Red text on a red brush shows as one solid block: columns 2 to 9 and rows 2 to 7, with
    // nothing past the rect's right edge at 10.
    EXPECT_EQ(Picture({"....................", "....................", "..rrrrrrrr..........", "..rrrrrrrr..........",
                       "..rrrrrrrr..........", "..rrrrrrrr..........", "..rrrrrrrr..........", "..rrrrrrrr..........",
                       "....................", "...................."}),
              Rows(image, TRect(0, 0, 20, 10), Key));
}

TEST(Canvas, CopyRectReadsTheImageUnderThePainterAndCopyImageWritesIt)
{
    QImage image = MakeImage(6, 6, clWhite);
    QPainter painter(&image);
    // The translation makes canvas (0, 0) fall on image pixel (2, 1). SetPixel, Pixel, CopyRect
    // and CopyImage all work in canvas coordinates.
    painter.translate(2, 1);
    TvelCanvas c(painter);
    c.SetPixel(0, 0, Red);
    EXPECT_EQ(Red, c.Pixel(0, 0));
    const QImage copy = c.CopyRect(TRect(0, 0, 2, 2));
    EXPECT_EQ(Red, PixelAt(copy, 0, 0));
    EXPECT_EQ(clWhite, PixelAt(copy, 1, 1));
    // Copy pixel (1, 0) is canvas (5, 5), which is image (7, 6), outside the 6 x 6 image, so it
    // reads black.
    EXPECT_EQ(clBlack, PixelAt(c.CopyRect(TRect(4, 5, 6, 6)), 1, 0)); // outside the image
    // Copy pixel (0, 0) is red and lands on canvas (3, 3), which is image pixel (5, 4).
    c.CopyImage(3, 3, copy);
    // The painter is ended before the image itself is read.
    painter.end();
    EXPECT_EQ(Red, PixelAt(image, 5, 4));
    // MakeImage gives 96 dots per inch unless its fourth argument sets another value.
    EXPECT_EQ(96, MakeImage(1, 1, clWhite).logicalDpiX());
    EXPECT_EQ(144, MakeImage(1, 1, clWhite, 144).logicalDpiX());
}

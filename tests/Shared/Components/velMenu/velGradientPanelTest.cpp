/*
 * Tests TvelGradientPanel by rendering it with PaintBitmap and checking single pixels, or the
 * bounding box of the non-white ink. Each case sets the size, then the direction and both colours
 * through GradientStyle, before painting. Captions are set through CaptionStyle and
 * TopCaptionStyle with the gradient made plain white, so that any ink found belongs to the text.
 * The expected pixels come from one-pixel bands whose channels are interpolated from the stored
 * colour bytes and rounded half to even.
 */
#include "velGradientPanel.h"

#include <QImage>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

// Reads a pixel back as a TColor, with red in the lowest byte, so it compares directly with RGB
// values and the colour constants.
TColor PixelAt(const QImage &AImage, int X, int Y)
{
    return QColorToColor(AImage.pixelColor(X, Y));
}

struct TPixel
{
    int X, Y;
    TColor Expected;
};

// One panel setup and the pixels it must produce; Name labels failures through SCOPED_TRACE.
struct TGradientCase
{
    const char *Name;
    TDirection Direction;
    TColor Begin, End;
    int Width, Height;
    std::vector<TPixel> Pixels;
};

// The bounding box of the pixels that are not white.
QRect InkBounds(const QImage &AImage)
{
    // Starts as a null QRect, which uniting with the first ink pixel replaces; it stays empty when
    // every pixel is white.
    QRect bounds;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (AImage.pixel(x, y) != qRgb(255, 255, 255))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

TEST(velGradientPanel, BandsFollowTheSizeOnePixelEachFromTheStoredBytes)
{
    // Worked numbers. Defaults: row 20 is 20 x 2.55 = 51 and row 99 is 252.45, which gives 252.
    // Halves: rows 3 and 5 give 1.5 and 2.5, both of which become 2. Falling: 0xD3 - 0x80 = 83
    // over 83 columns, so column 40 is 211 - 40 = 171. System colour: row 120 of 240 is halfway
    // from (15, 0, 0) to white, which is 135 and 127.5, giving 128. Rings: ring 12 takes band 24,
    // which is 48 green.
    const TGradientCase cases[] = {
        // The defaults: black at the top to blue at the bottom, 2.55 per row.
        {"defaults",
         drTopBottom,
         clBlack,
         0xFF0000,
         100,
         100,
         {{0, 0, 0}, {99, 20, RGB(0, 0, 51)}, {5, 99, RGB(0, 0, 252)}}},
        // Half a step per row: 0.5, 1.5 and 2.5 go to the even neighbour.
        {"halves to even",
         drTopBottom,
         clBlack,
         0x0000FF,
         4,
         510,
         {{0, 1, RGB(0, 0, 0)}, {0, 3, RGB(2, 0, 0)}, {3, 5, RGB(2, 0, 0)}, {0, 509, RGB(254, 0, 0)}}},
        // The message dialog's dark background, one step down per column.
        {"falling channels",
         drLeftRight,
         0xD3D3D3,
         0x808080,
         83,
         10,
         {{0, 0, 0xD3D3D3}, {40, 9, RGB(171, 171, 171)}, {82, 5, RGB(129, 129, 129)}}},
        // A system colour is painted from its bytes (0x0F red), not from the button face.
        {"system colour unresolved",
         drTopBottom,
         clBtnFace,
         clWhite,
         3,
         240,
         {{0, 0, RGB(15, 0, 0)}, {1, 120, RGB(135, 128, 128)}}},
        // Ring g from the nearest edge takes band 2g: two green steps per band.
        {"square rings",
         drSquare,
         clBlack,
         RGB(0, 200, 0),
         200,
         100,
         {{0, 50, 0}, {199, 99, 0}, {10, 50, RGB(0, 40, 0)}, {100, 12, RGB(0, 48, 0)}, {100, 49, RGB(0, 196, 0)}}},
        // Outlines of shrinking ellipses; the corners outside the largest stay white.
        {"circles",
         drCirculair,
         clBlack,
         RGB(0, 0, 240),
         100,
         60,
         {{0, 0, clWhite},
          {99, 59, clWhite},
          {50, 0, 0},
          {0, 30, 0},
          {50, 30, RGB(0, 0, 232)},
          {50, 31, RGB(0, 0, 224)}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh panel for each case, so no setting carries over from the one before.
        TvelGradientPanel panel;
        panel.resize(c.Width, c.Height);
        panel.GradientStyle()->SetDirection(c.Direction);
        panel.GradientStyle()->SetColorBegin(c.Begin);
        panel.GradientStyle()->SetColorEnd(c.End);
        const QImage bitmap = panel.PaintBitmap();
        ASSERT_EQ(bitmap.size(), QSize(c.Width, c.Height));
        for (const TPixel &p : c.Pixels)
            EXPECT_EQ(PixelAt(bitmap, p.X, p.Y), p.Expected) << p.X << "," << p.Y;
    }
}

TEST(velGradientPanel, StepsDoNotChangeThePicture)
{
    TvelGradientPanel panel;
    EXPECT_EQ(panel.GradientStyle()->Steps(), 255);
    const QImage before = panel.PaintBitmap();
    // The bitmap stays equal pixel for pixel when Steps drops from its default of 255 to 1.
    panel.GradientStyle()->SetSteps(1);
    EXPECT_EQ(panel.PaintBitmap(), before);
}

TEST(velGradientPanel, PanelsWithoutBandsPaintNothingAndTheSmallestPaintTheBeginColour)
{
    for (TDirection direction : {drTopBottom, drLeftRight, drSquare, drCirculair}) {
        SCOPED_TRACE(int(direction));
        TvelGradientPanel panel;
        panel.GradientStyle()->SetDirection(direction);
        panel.GradientStyle()->SetColorBegin(0x123456);
        for (QSize size : {QSize(0, 40), QSize(40, 0), QSize(0, 0)}) {
            panel.resize(size);
            // Any zero width or height gives a null image, not an empty painted one.
            EXPECT_TRUE(panel.PaintBitmap().isNull());
        }
        panel.resize(1, 1);
        // A 1 x 1 panel has a single band, and in every direction that band takes the begin
        // colour.
        EXPECT_EQ(PixelAt(panel.PaintBitmap(), 0, 0), 0x123456);
    }
}

TEST(velGradientPanel, CaptionsRiseFromTheBottomMiddleAndEndAtTheTop)
{
    TvelGradientPanel panel;
    panel.resize(120, 200);
    // Both colours are white and the window text is black, so InkBounds finds only the caption.
    panel.GradientStyle()->SetColorBegin(clWhite);
    panel.GradientStyle()->SetColorEnd(clWhite);
    QPalette palette = panel.palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    panel.setPalette(palette);

    // Turned by 90 degrees, the bottom caption starts at the middle of the bottom edge and runs
    // upward, so its ink lies right of x 60 and reaches row 190.
    panel.CaptionStyle()->SetAngle(90);
    panel.SetCaption(QStringLiteral("Milking"));
    const QRect bottom = InkBounds(panel.PaintBitmap());
    ASSERT_FALSE(bottom.isEmpty());
    EXPECT_GE(bottom.left(), 60);
    EXPECT_GE(bottom.bottom(), 190);
    EXPECT_GT(bottom.height(), bottom.width()); // upright, not across

    panel.SetCaption(QString());
    panel.TopCaptionStyle()->SetAngle(90);
    // Shifted 20 left of the middle, the turned top caption keeps its ink within columns 40 to 59
    // and reaches the top three rows.
    panel.TopCaptionStyle()->SetOffSetX(-20);
    panel.SetTopCaption(QStringLiteral("Milking"));
    const QRect top = InkBounds(panel.PaintBitmap());
    ASSERT_FALSE(top.isEmpty());
    EXPECT_GE(top.left(), 40);
    EXPECT_LT(top.right(), 60);
    EXPECT_LE(top.top(), 3);
    EXPECT_GT(top.height(), top.width());

    // Unrotated, the caption hangs below the bottom edge, out of sight.
    panel.SetTopCaption(QString());
    panel.CaptionStyle()->SetAngle(0);
    panel.SetCaption(QStringLiteral("Milking"));
    EXPECT_TRUE(InkBounds(panel.PaintBitmap()).isEmpty());
}

TEST(velGradientPanel, AnglesOutsideZeroTo360AreIgnored)
{
    // The cases run in order on one panel: 361 and -1 leave the 360 set before them, and 400
    // leaves 45.
    const std::pair<int, int> cases[] = {{360, 360}, {361, 360}, {-1, 360}, {0, 0}, {45, 45}, {400, 45}};
    TvelGradientPanel panel;
    for (const auto &[set, expected] : cases) {
        panel.CaptionStyle()->SetAngle(set);
        EXPECT_EQ(panel.CaptionStyle()->Angle(), expected) << set;
    }
}

#include "velThemeQOR.h"
#include "PaintTestSupport.h"
#include "QtPrinters.h"
#include "velLookAndFeel.h"
#include "velMenuUtils.h"
#include "velThemeFernholt.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace PaintTest;

namespace {

// Fill of each new image; pixels still equal to it were not painted.
constexpr TColor Back = 0x808080;
// Fill of the picture image; finding any pixel of it means the picture was drawn.
constexpr TColor Picture = 0x00FF00;
// Submenu badge colour, the same for both themes.
constexpr TColor Badge = 0x2898F8;
// QOR body colour in the Blue scheme when enabled with no lightening.
constexpr TColor ProductRed = 0x00008B;
// Fernholt body colour before lightening.
constexpr TColor BrandBlue = 0xBF7907;

// An enabled tile over ARect with size 7 DejaVu Sans; captions, images and numbers stay off until
// a case sets them.
TvelItemPaintData TileData(const TRect &ARect)
{
    TvelItemPaintData data;
    data.ItemRect = ARect;
    data.Enabled = true;
    data.FontSize = 7;
    data.FontName = QStringLiteral("DejaVu Sans");
    return data;
}

// Only 8 by 8, so placed at 80 or 120 pixels it shows that the picture is scaled, not drawn at its
// own size.
QImage PictureImage()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(ColorToQColor(Picture));
    return image;
}

// The scheme is always Blue, which the colour constants above assume.
template <class TTheme> QImage PaintTile(const TvelItemPaintData &AData, int AWidth, int AHeight, int APpi = 96)
{
    QImage image = MakeImage(AWidth, AHeight, Back, APpi);
    QPainter painter(&image);
    TvelCanvas canvas(painter);
    TTheme theme(QStringLiteral("Blue"));
    theme.PaintTile(canvas, AData);
    return image;
}

// The parameter is the image density; FMeasure fixes text metrics for the whole lifetime of each
// case.
class ProductTile : public ::testing::TestWithParam<int>
{
protected:
    int Ppi() const { return GetParam(); }
    TScopedFixedTextMeasure FMeasure{7, 13, 10};
};

} // namespace

TEST_P(ProductTile, WhiteFrameAroundABodyLightenedOnlyWhileEnabled)
{
    struct TCase
    {
        bool Enabled;
        int Lighten;
        TColor Body;
    };
    // Lightening adds the amount to each channel: 25 is 0x19, so 0x8B becomes 0xA4 and 0x00
    // becomes 0x19; 12 gives 0x0C0C97. Disabled tiles use the button shadow whatever Lighten is.
    const TCase cases[] = {{true, 0, ProductRed},
                           {true, 25, 0x1919A4},
                           {true, 12, 0x0C0C97},
                           {false, 0, ColorToRGB(clBtnShadow)},
                           {false, 25, ColorToRGB(clBtnShadow)}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Lighten);
        // The tile is inset 3 from the image, so (3,3) stays Back, the white frame occupies x 4
        // and 121 and y 4 and 91, and the body fills the rest.
        TvelItemPaintData data = TileData(TRect(3, 3, 123, 93));
        data.Enabled = c.Enabled;
        data.Lighten = c.Lighten;
        const QImage image = PaintTile<TvelThemeQOR>(data, 126, 96, Ppi());
        // The frame is the ring one pixel inside the tile's rectangle.
        EXPECT_EQ(Back, PixelAt(image, 3, 3));
        EXPECT_EQ(clWhite, PixelAt(image, 4, 4));
        EXPECT_EQ(clWhite, PixelAt(image, 121, 91));
        EXPECT_EQ(Back, PixelAt(image, 122, 92));
        // Exactly the interior is body-coloured, so no pixel of the frame or outside it has the
        // body colour.
        EXPECT_EQ(TRect(5, 5, 121, 91), BoundsOf(image, TRect(0, 0, 126, 96), c.Body));
    }
}

TEST_P(ProductTile, NumberOnlyWhenShownInItsBoxAtTheBodysCorner)
{
    TvelItemPaintData data = TileData(TRect(0, 0, 200, 140));
    // A number is set but ShowMenuNumbers is still off, so nothing may be drawn on the body.
    data.MenuNumber = 12;
    // The body is the tile less 2 on each side.
    const TRect body(2, 2, 198, 138);
    EXPECT_TRUE(InkBounds(PaintTile<TvelThemeQOR>(data, 200, 140, Ppi()), body, ProductRed).IsEmpty());
    data.ShowMenuNumbers = true;
    const TRect ink = InkBounds(PaintTile<TvelThemeQOR>(data, 200, 140, Ppi()), body, ProductRed);
    ASSERT_FALSE(ink.IsEmpty());
    // The box is 30 x 30, 5 pixels in from the body's corner, at any density.
    EXPECT_GE(ink.Left, 7);
    EXPECT_GE(ink.Top, 7);
    EXPECT_LE(ink.Right, 37);
    EXPECT_LE(ink.Bottom, 37);
}

TEST_P(ProductTile, CaptionRestsOnItsBaseLineAndGrowsUpwards)
{
    // Lines are 13 high; the base line is 8 pixels above the body's bottom at 138.
    struct TCase
    {
        QString Caption;
        int LowestTop;
    };
    // One line's top is 138 - 8 - 13 = 117; a caption that wraps to two lines starts one line
    // higher, at 104.
    const TCase cases[] = {{QStringLiteral("Herd"), 117},
                           {QStringLiteral("Upload robot file and read the verdict"), 104}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Caption.toStdString());
        TvelItemPaintData data = TileData(TRect(0, 0, 200, 140));
        data.ShowMenuCaptions = true;
        data.Caption = c.Caption;
        const TRect ink = InkBounds(PaintTile<TvelThemeQOR>(data, 200, 140, Ppi()), TRect(2, 2, 198, 138), ProductRed);
        ASSERT_FALSE(ink.IsEmpty());
        EXPECT_GE(ink.Top, c.LowestTop);
        EXPECT_LT(ink.Top, c.LowestTop + 13);
        EXPECT_LE(ink.Bottom, 130);
    }
}

TEST_P(ProductTile, BadgeWithTwoRoundCornersOnlyForASubMenu)
{
    TvelItemPaintData data = TileData(TRect(0, 0, 200, 140));
    // Without children there is no badge pixel anywhere.
    EXPECT_TRUE(BoundsOf(PaintTile<TvelThemeQOR>(data, 200, 140, Ppi()), TRect(0, 0, 200, 140), Badge).IsEmpty());
    data.HasChilds = true;
    const QImage image = PaintTile<TvelThemeQOR>(data, 200, 140, Ppi());
    // Body (2, 2, 198, 138): the badge is (163, 2, 198, 27).
    EXPECT_EQ(TRect(163, 2, 198, 27), BoundsOf(image, TRect(0, 0, 200, 140), Badge));
    // Top-left and bottom-right corners are square (badge colour); top-right and bottom-left show
    // the body through, so those two are rounded.
    EXPECT_EQ(Badge, PixelAt(image, 163, 2));
    EXPECT_EQ(Badge, PixelAt(image, 197, 26));
    EXPECT_EQ(ProductRed, PixelAt(image, 197, 2));
    EXPECT_EQ(ProductRed, PixelAt(image, 163, 26));
    EXPECT_EQ(Badge, PixelAt(image, 180, 14));
}

// Runs each ProductTile case at 96 and at 144 pixels per inch.
INSTANTIATE_TEST_SUITE_P(Densities, ProductTile, ::testing::Values(96, 144));

TEST(ProductTilePicture, ScaledSquareCentredAboveTheCaptionsRoom)
{
    // Not a fixture case, so the fixed measurer is created here.
    TScopedFixedTextMeasure measure(7, 13, 10);
    struct TCase
    {
        int Ppi;
        int Height;
        bool Captions;
        TRect Expected;
    };
    // A 240-wide tile: body from x 2 to 238. With captions the area ends 8 + 2 * 13 + 4 above
    // the body's bottom.
    const TCase cases[] = {
        {96, 200, true, TRect(80, 45, 160, 125)},   // tall: 80 x 80 in (10 .. 160)
        {144, 200, true, TRect(60, 25, 180, 145)},  // 120 x 120 at 144 pixels per inch
        {96, 120, true, TRect(85, 10, 155, 80)},    // low: as high as the area
        {96, 120, false, TRect(80, 24, 160, 104)},  // no captions: the area reaches the bottom
        {144, 120, false, TRect(66, 10, 174, 118)}, // low at 144: as high as the area, 108
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Ppi << " ppi, height " << c.Height << (c.Captions ? ", captions" : ""));
        TvelItemPaintData data = TileData(TRect(0, 0, 240, c.Height));
        data.ShowMenuImages = true;
        data.ShowMenuCaptions = c.Captions;
        data.Picture = PictureImage();
        // Traced for the first case: the area runs from y 10 to 198 - 38 = 160, its centre is 85,
        // so an 80-pixel square spans 45 to 125 and, centred on x 120, 80 to 160.
        const QImage image = PaintTile<TvelThemeQOR>(data, 240, c.Height, c.Ppi);
        EXPECT_EQ(c.Expected, BoundsOf(image, TRect(0, 0, 240, c.Height), Picture));
    }
}

TEST(ProductTilePicture, NothingWithoutAGraphicOrWhenImagesAreOff)
{
    TvelItemPaintData data = TileData(TRect(0, 0, 240, 200));
    data.ShowMenuImages = true;
    // Images are on but no picture is set: no ink at all on the body.
    EXPECT_TRUE(InkBounds(PaintTile<TvelThemeQOR>(data, 240, 200), TRect(2, 2, 238, 198), ProductRed).IsEmpty());
    data.ShowMenuImages = false;
    data.Picture = PictureImage();
    // A picture is set but images are off: it is not drawn.
    EXPECT_TRUE(BoundsOf(PaintTile<TvelThemeQOR>(data, 240, 200), TRect(0, 0, 240, 200), Picture).IsEmpty());
}

TEST(BrandTile, RoundedBodyWithSquareTopLeftAndBottomRightCorners)
{
    struct TCase
    {
        bool Enabled;
        int Lighten;
        TColor Body;
    };
    // The disabled body is a fixed colour, not the shadow; enabled bodies are BrandBlue shifted by
    // Lighten.
    const TCase cases[] = {{true, 0, BrandBlue}, {true, 25, ShiftColor(BrandBlue, 25)}, {false, 25, 0x7ACEBA}};
    for (const TCase &c : cases) {
        for (const int ppi : {96, 144}) {
            SCOPED_TRACE(testing::Message() << c.Lighten << ", " << ppi);
            TvelItemPaintData data = TileData(TRect(0, 0, 120, 90));
            data.Enabled = c.Enabled;
            data.Lighten = c.Lighten;
            data.ShowMenuImages = true;
            data.Picture = PictureImage();
            // ShowMenuImages and a picture are set, yet no pixel of the picture appears in this
            // theme's tile.
            const QImage image = PaintTile<TvelThemeFernholt>(data, 120, 90, ppi);
            // No frame: the body fills the tile's rectangle less one pixel.
            EXPECT_EQ(TRect(1, 1, 119, 89), BoundsOf(image, TRect(0, 0, 120, 90), c.Body));
            EXPECT_EQ(c.Body, PixelAt(image, 1, 1));
            EXPECT_EQ(c.Body, PixelAt(image, 118, 88));
            // The top-right and bottom-left corners stay Back, so only those two are rounded.
            EXPECT_EQ(Back, PixelAt(image, 118, 1));
            EXPECT_EQ(Back, PixelAt(image, 1, 88));
            EXPECT_EQ(Back, PixelAt(image, 0, 0));
            EXPECT_TRUE(BoundsOf(image, TRect(0, 0, 120, 90), Picture).IsEmpty());
        }
    }
}

TEST(BrandTile, BadgeAtTheBodysTopRightCorner)
{
    TvelItemPaintData data = TileData(TRect(0, 0, 120, 90));
    data.HasChilds = true;
    const QImage image = PaintTile<TvelThemeFernholt>(data, 120, 90);
    // With the body at (1,1,119,89), the 35 by 25 badge ends at the body's right edge, 119.
    EXPECT_EQ(TRect(84, 1, 119, 26), BoundsOf(image, TRect(0, 0, 120, 90), Badge));
}

TEST(ProductThemes, NamesAndSchemesFollowVelmora)
{
    EXPECT_EQ(QStringLiteral("Office 2010 ThemeQOR"), ThemeClass<TvelThemeQOR>().ThemeName());
    EXPECT_EQ(QStringLiteral("Office 2010 Theme Farnholt"), ThemeClass<TvelThemeFernholt>().ThemeName());
    for (const TvelThemeClass *themeClass : {&ThemeClass<TvelThemeQOR>(), &ThemeClass<TvelThemeFernholt>()}) {
        // Both classes expose the same five schemes, the last being Gray.
        ASSERT_EQ(5, themeClass->ColorSchemesCount());
        EXPECT_EQ(QStringLiteral("Gray"), themeClass->ColorScheme(4));
    }
}

TEST(ProductThemes, MainWindowsSelectionGivesTheProductThemeInBlue)
{
    FinalizeThemes();
    // Starts from a fresh registry of the real themes, so class lookup by name succeeds.
    RegisterThemes();
    {
        TvelLookAndFeelController controller;
        // What the main window's stored form sets, then what it sets when first shown.
        controller.SetTheme(QStringLiteral("TvelThemeOffice2010QOR"));
        controller.SetColorScheme(QStringLiteral("Default"));
        // The previous scheme "Default" is not one of QOR's, so the controller takes Blue.
        controller.SetTheme(QStringLiteral("TvelThemeQOR"));
        // Turning off blending does not touch the scheme.
        controller.SetBlend(false);
        EXPECT_EQ(QStringLiteral("Blue"), controller.ColorScheme());
        ASSERT_NE(nullptr, dynamic_cast<TvelThemeQOR *>(controller.MenuTheme()));
        // The theme object the controller built carries the same scheme as the controller reports.
        EXPECT_EQ(QStringLiteral("Blue"), controller.MenuTheme()->ActiveColorScheme());
    }
    FinalizeThemes();
}

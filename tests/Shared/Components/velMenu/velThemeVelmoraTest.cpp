/*
 * Tests the Velmora menu theme by painting onto small grey images and reading pixels back. Paint
 * builds an image, a painter, a canvas and a theme for the given scheme, then runs a callback that
 * calls one paint or measure method. Item supplies enabled paint data for a rectangle, and each
 * test sets any other flags itself. The cases cover selection layers by scheme, sizes by density,
 * separators, borders, menu bar bands, the submenu arrow, tile lightening, scheme colours and
 * toolbar drop-downs.
 */
#include "velThemeVelmora.h"
#include "PaintTestSupport.h"
#include "QtPrinters.h"
#include "velMenuEditorEx.h"
#include "velMenuUtils.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace PaintTest;

namespace {

// Every image starts in this colour, so a pixel that still reads Back after painting was not
// touched by the theme.
constexpr TColor Back = 0x808080;

// Paints with a theme of AScheme on an image of the given size and density.
template <typename F> QImage Paint(const QString &AScheme, int AWidth, int AHeight, F APaint, int APpi = 96)
{
    // The density goes into the image, so the theme's scaling can only come from what the canvas
    // reports. 96 is the unscaled case.
    QImage image = MakeImage(AWidth, AHeight, Back, APpi);
    QPainter painter(&image);
    TvelCanvas canvas(painter);
    // Each call gets a new theme, so no scheme state carries over between cases.
    TvelThemeVelmora theme(AScheme);
    APaint(theme, canvas);
    return image;
}

// Selected, Lighten and the other flags keep their defaults unless a test sets them.
TvelItemPaintData Item(const TRect &ARect)
{
    TvelItemPaintData data;
    data.ItemRect = ARect;
    data.Enabled = true;
    return data;
}

} // namespace

TEST(VelmoraTheme, SelectionLayersAndCornersByScheme)
{
    struct TCase
    {
        // Rows and Column are matched index for index. Green and Gray leave out row 18, so they
        // hold eight entries instead of nine.
        QString Scheme;
        // Colours down the middle column at these rows: the top rows of the three layers, the
        // innermost split 22 x 0.4 = 8.8 between rows 8 and 9, the bottom rows of the innermost,
        // middle and outer layers, and the item's last row.
        std::vector<int> Rows;
        std::vector<TColor> Column;
        // OuterCorner is checked at both top corners, (0, 0) and (119, 0). MiddleCorner is checked
        // one pixel in, at (1, 1).
        TColor OuterCorner;
        TColor MiddleCorner;
    };
    const TCase cases[] = {
        // The outer box ends a row early; the item's last row keeps what was there.
        {QStringLiteral("Blue"),
         {0, 1, 2, 8, 9, 18, 19, 20, 21},
         {0x99CEDB, 0xFBFFFF, 0xB2F1F9, 0x8AE4FD, 0x8AE4FD, 0xDFFCFC, 0xB5F8FF, 0xB3D0D7, Back},
         0xFAFAFA,
         0xEEF9FB},
        {QStringLiteral("Silver"),
         {0, 1, 2, 8, 9, 18, 19, 20, 21},
         {0x99CEDB, 0xFBFFFF, 0xB2F1F9, 0x8AE4FD, 0x8AE4FD, 0xDFFCFC, 0xB5F8FF, 0xB3D0D7, Back},
         0xFAFAFA,
         0xEEF9FB},
        // Green and Gray take every layer from their selection colours, fill the last row and
        // set no corner pixels.
        {QStringLiteral("Green"),
         {0, 1, 2, 8, 9, 19, 20, 21},
         {0xB6DDD1, 0xB6DDD1, 0xB6DDD1, 0x5ACB8F, 0x5ACB8F, 0xCAF1E5, 0xCAF1E5, 0xCAF1E5},
         0xB6DDD1,
         0xB6DDD1},
        {QStringLiteral("Gray"),
         {0, 1, 2, 8, 9, 19, 20, 21},
         {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xC3C3C3, 0xC3C3C3, 0xE7E3E0, 0xE7E3E0, 0xE7E3E0},
         0xFFFFFF,
         0xFFFFFF},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Scheme.toStdString());
        // The item fills the whole 120 x 22 image, so its last row 21 is the image's last row.
        TvelItemPaintData data = Item(TRect(0, 0, 120, 22));
        data.Selected = true;
        const QImage image = Paint(
            c.Scheme, 120, 22, [&](TvelThemeVelmora &theme, TvelCanvas &canvas) { theme.PaintMenuItem(canvas, data); });
        std::vector<TColor> column;
        for (const int row : c.Rows)
            column.push_back(PixelAt(image, 110, row));
        EXPECT_EQ(c.Column, column);
        EXPECT_EQ(c.OuterCorner, PixelAt(image, 0, 0));
        EXPECT_EQ(c.OuterCorner, PixelAt(image, 119, 0));
        EXPECT_EQ(c.MiddleCorner, PixelAt(image, 1, 1));
    }
}

TEST(VelmoraTheme, DisabledOrUnselectedItemShowsNoSelection)
{
    // With enabled true the item is unselected; with enabled false it is selected but disabled.
    // Neither case may paint right of the spine.
    for (const bool enabled : {true, false}) {
        TvelItemPaintData data = Item(TRect(0, 0, 120, 22));
        data.Selected = !enabled;
        data.Enabled = enabled;
        const QImage image = Paint(QStringLiteral("Blue"), 120, 22, [&](TvelThemeVelmora &theme, TvelCanvas &canvas) {
            theme.PaintMenuItem(canvas, data);
        });
        // The spine (22 wide, its line on column 21, the light line on 22), nothing right of it.
        EXPECT_EQ(ColorToRGB(clWindow), PixelAt(image, 5, 10));
        EXPECT_EQ(0xE6E3E1, PixelAt(image, 21, 10));
        EXPECT_EQ(0xF5F5F5, PixelAt(image, 22, 10));
        EXPECT_EQ(Back, PixelAt(image, 110, 10));
    }
}

TEST(VelmoraTheme, MenuItemHeightsAndSpineScaleWithTheDensity)
{
    TvelMenuItemEx item;
    TvelSubMenuItemEx subItem;
    TvelSeparatorMenuItemEx separator;
    TvelMenuEditorEx editor;
    struct TCase
    {
        int Ppi;
        int Item;
        int Separator;
        int Spine;
    };
    // Sizes of 22 at 96 ppi scale by ppi / 96: 22 x 1.25 = 27.5 is expected as 28, and 22 x 1.5 =
    // 33. The separator's 2 becomes 3 at both 120 and 144.
    for (const TCase &c : {TCase{96, 22, 2, 22}, TCase{120, 28, 3, 28}, TCase{144, 33, 3, 33}}) {
        SCOPED_TRACE(c.Ppi);
        QImage image = MakeImage(4, 4, Back, c.Ppi);
        QPainter painter(&image);
        TvelCanvas canvas(painter);
        TvelThemeVelmora theme(QStringLiteral("Blue"));
        EXPECT_EQ(c.Item, theme.MenuItemHeight(canvas, &item));
        EXPECT_EQ(c.Item, theme.MenuItemHeight(canvas, &subItem));
        EXPECT_EQ(c.Separator, theme.MenuItemHeight(canvas, &separator));
        // An editor item takes no height in this theme.
        EXPECT_EQ(0, theme.MenuItemHeight(canvas, &editor));
        // The spine width needs no menu, so a null one is passed.
        EXPECT_EQ(c.Spine, theme.MenuSpineWidth(canvas, nullptr));
    }
}

TEST(VelmoraTheme, SeparatorLineStartsRightOfItsOwnColumnsSpine)
{
    // Items of the first column start at x 0, those of the second further right.
    for (const int left : {0, 100}) {
        SCOPED_TRACE(left);
        const TvelItemPaintData data = Item(TRect(left, 4, left + 90, 6));
        const QImage image = Paint(QStringLiteral("Blue"), 200, 10, [&](TvelThemeVelmora &theme, TvelCanvas &canvas) {
            theme.PaintSeparatorMenuItem(canvas, data);
        });
        // The line starts 26 pixels right of the item's own left edge, so its start follows the
        // column. It is one row high at the item's top row 4 and runs to the item's right edge.
        EXPECT_EQ(TRect(left + 26, 4, left + 90, 5), BoundsOf(image, TRect(0, 0, 200, 10), 0xC5C5C5));
    }
}

TEST(VelmoraTheme, PopupBorderColumnSeparatorAndMenuBarBands)
{
    const QImage border = Paint(QStringLiteral("Blue"), 10, 10, [](TvelThemeVelmora &theme, TvelCanvas &canvas) {
        theme.PaintMenuBorder(canvas, TRect(0, 0, 10, 10));
    });
    // The darker colour sits on the outer bottom-right pixel and the light one at (1, 8). (2, 2)
    // staying Back shows the border paints only the outer two rings.
    EXPECT_EQ(0xAEA9A6, PixelAt(border, 9, 9));
    EXPECT_EQ(0xF5F5F5, PixelAt(border, 1, 8));
    EXPECT_EQ(Back, PixelAt(border, 2, 2));

    const QImage separator = Paint(QStringLiteral("Blue"), 10, 10, [](TvelThemeVelmora &theme, TvelCanvas &canvas) {
        theme.PaintColumnSeparator(canvas, TRect(4, 0, 5, 10));
    });
    // The dark line fills the given one-column rectangle, and the light line falls on the column
    // just right of it, outside the rectangle.
    EXPECT_EQ(TRect(4, 0, 5, 10), BoundsOf(separator, TRect(0, 0, 10, 10), 0xC5C5C5));
    EXPECT_EQ(TRect(5, 0, 6, 10), BoundsOf(separator, TRect(0, 0, 10, 10), 0xF5F5F5));

    // Two bands of 10 rows in a height of 21: white to $E7E3E0 each, the last row left alone.
    const QImage bar = Paint(QStringLiteral("Blue"), 4, 21, [](TvelThemeVelmora &theme, TvelCanvas &canvas) {
        // With 2 bands, 21 rows divide to 10 rows each, so rows 0 to 19 are painted and row 20
        // keeps Back.
        theme.PaintMenuBackGround(canvas, TRect(0, 0, 4, 21), nullptr, 2);
    });
    EXPECT_EQ((std::vector<TColor>{clWhite, 0xE7E3E0, clWhite, 0xE7E3E0, Back}),
              (std::vector<TColor>{PixelAt(bar, 0, 0), PixelAt(bar, 0, 9), PixelAt(bar, 0, 10), PixelAt(bar, 0, 19),
                                   PixelAt(bar, 0, 20)}));
}

TEST(VelmoraTheme, SubMenuArrowScalesWithTheDensity)
{
    struct TCase
    {
        int Ppi;
        int Height;
        TRect Arrow;
    };
    // A right arrow of size s = scaled 4 with its box at Right - scaled 11: s + 1 wide, 2s + 1 high.
    for (const TCase &c : {TCase{96, 22, TRect(109, 7, 114, 16)}, TCase{144, 33, TRect(103, 10, 110, 23)}}) {
        SCOPED_TRACE(c.Ppi);
        const TvelItemPaintData data = Item(TRect(0, 0, 120, c.Height));
        const QImage image = Paint(
            QStringLiteral("Blue"), 120, c.Height,
            [&](TvelThemeVelmora &theme, TvelCanvas &canvas) { theme.PaintSubMenuItem(canvas, data); }, c.Ppi);
        EXPECT_EQ(c.Arrow, BoundsOf(image, TRect(0, 0, 120, c.Height), 0xC57E6A));
    }
}

TEST(VelmoraTheme, TileGradientClampsWhenLightened)
{
    TvelItemPaintData data = Item(TRect(0, 0, 60, 40));
    // A Lighten of 25 pushes channels past their maximum; the expected pixels show them held at
    // 0xFF instead of wrapping.
    data.Lighten = 25;
    const QImage image = Paint(QStringLiteral("Blue"), 60, 40,
                               [&](TvelThemeVelmora &theme, TvelCanvas &canvas) { theme.PaintTile(canvas, data); });
    EXPECT_EQ(0xB3B3B3, PixelAt(image, 0, 0));
    EXPECT_EQ(0xFFFFFF, PixelAt(image, 1, 20));
    EXPECT_EQ(0xBBFFFF, PixelAt(image, 58, 20));
}

TEST(VelmoraTheme, SchemeColoursAndUnknownSchemes)
{
    EXPECT_EQ(0x5ACB8F, TvelThemeVelmora(QStringLiteral("Green")).GetSelectionColor(1));
    EXPECT_EQ(0xCAF1E5, TvelThemeVelmora(QStringLiteral("Green")).GetSelectionColor(2));
    // Selection colour index 3 is clNone for each scheme that ColorScheme returns for 0 to 4.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(clNone, TvelThemeVelmora(TvelThemeVelmora::ColorScheme(k)).GetSelectionColor(3));
    // A name that matches no scheme gives clNone selection colours but still a background colour.
    TvelThemeVelmora unknown(QStringLiteral("Default"));
    EXPECT_EQ(clNone, unknown.GetSelectionColor(0));
    EXPECT_EQ(0xE7E3E0, unknown.GetBackGroundColor());
}

TEST(VelmoraTheme, ToolbarItemWithADropDownGivesItsPartTwelvePixels)
{
    // A single solid green image at index 0 lets BoundsOf find where the image landed.
    TvelImageList images(16, 16);
    QImage solid(16, 16, QImage::Format_RGB32);
    solid.fill(ColorToQColor(0x00FF00));
    images.Add(solid);
    for (const bool dropDown : {false, true}) {
        SCOPED_TRACE(dropDown);
        TvelItemPaintData data = Item(TRect(0, 0, 60, 36));
        data.Images = &images;
        data.ShowMenuImages = true;
        data.ImageIndex = 0;
        data.HasDropDownMenu = dropDown;
        const QImage image = Paint(QStringLiteral("Blue"), 60, 36, [&](TvelThemeVelmora &theme, TvelCanvas &canvas) {
            theme.PaintToolbarItem(canvas, data);
        });
        // Square images fill the height of what is left, centred across it.
        EXPECT_EQ(dropDown ? TRect(6, 0, 42, 36) : TRect(12, 0, 48, 36),
                  BoundsOf(image, TRect(0, 0, 60, 36), 0x00FF00));
        // The black drop-down arrow lies in the 12 reserved pixels, at 51 to 58. Without a
        // drop-down no black pixel exists, and BoundsOf returns an empty rectangle.
        EXPECT_EQ(dropDown ? TRect(51, 16, 58, 20) : TRect(), BoundsOf(image, TRect(0, 0, 60, 36), clBlack));
    }
}

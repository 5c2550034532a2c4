/*
 * Paints single menu entries, toolbar items, tiles and bar backgrounds with the concrete themes
 * and checks the resulting pixels, bounds and measured sizes. Each painting case goes through
 * Paint, which fills an image of a chosen density with Back, wraps a painter in a canvas with a
 * fixed font and size, builds the theme from a scheme name and hands theme and canvas to a
 * callback. TImagesView and TTaggedBar stand in for the viewer a theme asks about, supplying only
 * an image list or a tag. The registry test rebuilds the global theme list with RegisterThemes and
 * finalizes it again at the end, so no registration leaks into other tests.
 */
#include "PaintTestSupport.h"
#include "QtPrinters.h"
#include "velLookAndFeel.h"
#include "velMenuEditorEx.h"
#include "velMenuUtils.h"
#include "velThemeCablix.h"
#include "velThemeDefault.h"
#include "velThemeMorvane.h"
#include "velThemeQOR.h"
#include "velThemeQuintrel.h"

#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

using namespace PaintTest;

namespace {

// Fill of every fresh image; pixels still equal to it were not touched by the theme, which several
// checks rely on, including the top row of a bar background.
constexpr TColor Back = 0x808080;

// Paints with a theme on an image of the given size and density, in a large font so that text
// has solid pixels.
template <class TTheme, typename F>
QImage Paint(const QString &AScheme, int AWidth, int AHeight, F APaint, int APpi = 96)
{
    // The painter and canvas are locals, so painting must finish inside APaint; the returned image
    // is read only after the callback returns.
    QImage image = MakeImage(AWidth, AHeight, Back, APpi);
    QPainter painter(&image);
    TvelCanvas canvas(painter);
    canvas.Font.Name = QStringLiteral("DejaVu Sans");
    canvas.Font.Size = 16;
    TTheme theme(AScheme);
    APaint(theme, canvas);
    return image;
}

// Only the rectangle, caption and Enabled are set; Enabled must be set explicitly because a
// default TvelItemPaintData starts disabled, while every other field keeps its default.
TvelItemPaintData Item(const TRect &ARect, const QString &ACaption = {})
{
    TvelItemPaintData data;
    data.ItemRect = ARect;
    data.Enabled = true;
    data.Caption = ACaption;
    return data;
}

// Counts exact matches only, over every pixel; an antialiased edge that differs by one in any
// channel is not counted.
int CountOf(const QImage &AImage, TColor AColor)
{
    int count = 0;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            count += PixelAt(AImage, x, y) == AColor;
    return count;
}

// Stands for the viewer that shows an item: only its image list matters here.
class TImagesView : public IvelMenuView
{
public:
    // The list is not owned and may be null, which stands for a viewer that has no images.
    explicit TImagesView(const TvelImageList *AImages) : FImages(AImages) {}
    void DoPopup() override {}
    // Returns default settings with only Images filled in, so a theme sees nothing else of this
    // viewer.
    TvelMenuViewSettings ViewSettings() const override
    {
        TvelMenuViewSettings settings;
        settings.Images = FImages;
        return settings;
    }

private:
    const TvelImageList *FImages;
};

// A viewer the themes see as a menu bar with a tag.
class TTaggedBar : public QWidget, public IvelThemedControl
{
public:
    explicit TTaggedBar(qintptr ATag) : FTag(ATag) {}
    // Reporting tckMenuViewer together with a tag lets a theme choose bar colours by tag, as the
    // Quintrel bar cases do.
    TvelThemedControlKind ThemedControlKind() const override { return tckMenuViewer; }
    bool DrawOwnBackground() const override { return true; }
    qintptr Tag() const override { return FTag; }
    int DropDownWidth() const override { return 12; }

private:
    qintptr FTag;
};

// 16 by 16, the size of the image list it is added to, so each image is stored at its own size.
QImage Solid(TColor AColor)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(ColorToQColor(AColor));
    return image;
}

} // namespace

TEST(FurtherThemes, RegistryHoldsTheSevenThemesInOrderAndFallsBackToDefault)
{
    // Clears whatever an earlier test registered, so the list below reflects RegisterThemes alone
    // and its order.
    FinalizeThemes();
    RegisterThemes();
    QStringList names;
    QStringList themeNames;
    for (const TvelThemeClass *themeClass : RegisteredThemes()) {
        names << themeClass->ClassName();
        themeNames << themeClass->ThemeName();
    }
    EXPECT_EQ((QStringList{QStringLiteral("TvelThemeDefault"), QStringLiteral("TvelThemeVelmora"),
                           QStringLiteral("TvelThemeCablix"), QStringLiteral("TvelThemeFernholt"),
                           QStringLiteral("TvelThemeQOR"), QStringLiteral("TvelThemeQuintrel"),
                           QStringLiteral("TvelThemeMorvane")}),
              names);
    EXPECT_EQ((QStringList{QStringLiteral("Default Theme"), QStringLiteral("Office 2010 Theme"),
                           QStringLiteral("Cablix Theme"), QStringLiteral("Office 2010 Theme Farnholt"),
                           QStringLiteral("Office 2010 ThemeQOR"), QStringLiteral("Lumfancy Theme"),
                           QStringLiteral("Morvane Theme")}),
              themeNames);
    // Class names are compared with case, so a lower-case name finds nothing and lookup falls back
    // to the first registered class, the default theme.
    EXPECT_EQ(QStringLiteral("TvelThemeDefault"), FindThemeClass(QStringLiteral("tvelthemeqor")).ClassName());
    {
        TvelLookAndFeelController controller;
        // An unregistered class name also gives the default theme, whose scheme "Default" then
        // exists.
        controller.SetTheme(QStringLiteral("TvelThemeOffice2010QOR"));
        controller.SetColorScheme(QStringLiteral("Default"));
        EXPECT_NE(nullptr, dynamic_cast<TvelThemeDefault *>(controller.MenuTheme()));
        controller.SetTheme(QStringLiteral("TvelThemeCablix"));
        // Cablix has no scheme called "Default", so the controller switches to one it has, here
        // WQK.
        EXPECT_EQ(QStringLiteral("WQK"), controller.ColorScheme());
        controller.SetColorScheme(QStringLiteral("ostrin"));
        // The scheme is found without regard to ASCII case and read back in the theme's own
        // spelling.
        EXPECT_EQ(QStringLiteral("Ostrin"), controller.ColorScheme());
        controller.SetTheme(QStringLiteral("TvelThemeMorvane"));
        // Morvane has no Ostrin scheme, so the scheme falls back to Skin 1 rather than staying
        // Ostrin.
        EXPECT_EQ(QStringLiteral("Skin 1"), controller.ColorScheme());
    }
    // Leaves the registry finalized, as the start of this test found it.
    FinalizeThemes();
}

TEST(FurtherThemes, PlainThemesTakeItemHeightsFromTheViewersImages)
{
    TvelImageList small(16, 16);
    TvelImageList large(24, 24);
    TImagesView smallView(&small);
    TImagesView largeView(&large);
    TImagesView noImages(nullptr);
    TvelMenuItemEx item;
    TvelSubMenuItemEx subItem;
    TvelSeparatorMenuItemEx separator;
    TvelMenuEditorEx editor;
    // The image is only 4 by 4 because nothing is painted; it exists to give the canvas a density
    // of 144 for measuring.
    QImage image = MakeImage(4, 4, Back, 144);
    QPainter painter(&image);
    TvelCanvas canvas(painter);
    TvelThemeDefault plain(QStringLiteral("Default"));
    TvelThemeCablix cablix(QStringLiteral("WQK"));
    TvelThemeQuintrel quintrel(QStringLiteral("Varlek"));
    TvelThemeMorvane morvane(QStringLiteral("Skin 1"));
    struct TCase
    {
        IvelMenuView *View;
        int Entry;
    };
    // None of them scales with the density (144 here).
    for (const TCase &c : {TCase{&smallView, 22}, TCase{&largeView, 30}, TCase{&noImages, 22}, TCase{nullptr, 22}}) {
        item.ViewData()->View = c.View;
        subItem.ViewData()->View = c.View;
        for (TvelTheme *theme : {static_cast<TvelTheme *>(&plain), static_cast<TvelTheme *>(&cablix),
                                 static_cast<TvelTheme *>(&quintrel)}) {
            EXPECT_EQ(c.Entry, theme->MenuItemHeight(canvas, &item));
            EXPECT_EQ(c.Entry, theme->MenuItemHeight(canvas, &subItem));
        }
        // Morvane ignores the viewer's images: 22 in every case, even with the 24-pixel list.
        EXPECT_EQ(22, morvane.MenuItemHeight(canvas, &item));
    }
    // Separator heights differ per theme and, like entries, do not scale with the 144 density.
    EXPECT_EQ(9, plain.MenuItemHeight(canvas, &separator));
    EXPECT_EQ(3, cablix.MenuItemHeight(canvas, &separator));
    EXPECT_EQ(3, quintrel.MenuItemHeight(canvas, &separator));
    EXPECT_EQ(2, morvane.MenuItemHeight(canvas, &separator));
    // An editor item takes no height in any of the four themes.
    for (TvelTheme *theme : {static_cast<TvelTheme *>(&plain), static_cast<TvelTheme *>(&cablix),
                             static_cast<TvelTheme *>(&quintrel), static_cast<TvelTheme *>(&morvane)})
        EXPECT_EQ(0, theme->MenuItemHeight(canvas, &editor));
    // Cablix's spine grows by 8 when the list is 24 pixels wide rather than absent; Quintrel has
    // no spine, and Morvane's stays 26 even with the large list.
    EXPECT_EQ(26, cablix.MenuSpineWidth(canvas, nullptr));
    EXPECT_EQ(34, cablix.MenuSpineWidth(canvas, &large));
    EXPECT_EQ(0, quintrel.MenuSpineWidth(canvas, nullptr));
    EXPECT_EQ(26, morvane.MenuSpineWidth(canvas, &large));
}

TEST(FurtherThemes, DefaultEmbossesDisabledEntriesUnlessSelected)
{
    // Lighter than the button face: the white copy; as dark as the button shadow: the grey one.
    const auto light = [](TColor APixel) {
        return std::min({GetRValue(APixel), GetGValue(APixel), GetBValue(APixel)}) > 0xF0;
    };
    const auto grey = [](TColor APixel) {
        return std::max({GetRValue(APixel), GetGValue(APixel), GetBValue(APixel)}) <= 0xA0;
    };
    struct TCase
    {
        bool Selected;
        TColor Fill;
        bool Embossed;
    };
    // Unselected, the entry keeps the button face and shows the white copy; selected, it is filled
    // with the highlight and only the grey text appears.
    for (const TCase &c : {TCase{false, ColorToRGB(clBtnFace), true}, TCase{true, ColorToRGB(clHighlight), false}}) {
        SCOPED_TRACE(c.Selected);
        TvelItemPaintData data = Item(TRect(0, 0, 200, 30), QStringLiteral("Print"));
        data.Enabled = false;
        data.Selected = c.Selected;
        const QImage image =
            Paint<TvelThemeDefault>(QStringLiteral("Default"), 200, 30,
                                    [&](TvelTheme &theme, TvelCanvas &canvas) { theme.PaintMenuItem(canvas, data); });
        // The top-right pixel lies far from the caption, so it reads the entry's fill.
        EXPECT_EQ(c.Fill, PixelAt(image, 199, 0));
        const TRect dark = BoundsWhere(image, TRect(0, 0, 200, 30), grey);
        const TRect white = BoundsWhere(image, TRect(0, 0, 200, 30), light);
        EXPECT_FALSE(dark.IsEmpty());
        // The white copy exists exactly when the entry is embossed.
        EXPECT_EQ(c.Embossed, !white.IsEmpty());
        if (c.Embossed) {
            // The white copy lies one pixel right of and below the grey one.
            EXPECT_GT(white.Right, dark.Right);
            EXPECT_GT(white.Bottom, dark.Bottom);
        }
    }
}

TEST(FurtherThemes, OnlyTheDefaultThemeTakesAnAmpersandForAnUnderline)
{
    // Reads the background at the top-right pixel and measures the caption's ink from x 40 onward,
    // so spine pixels to the left never count.
    const auto inkWidth = [](auto APaint) {
        const QImage image = APaint();
        // The caption's ink right of any spine, against the entry's own background.
        const TColor background = PixelAt(image, 199, 0);
        const TRect ink = InkBounds(image, TRect(40, 0, 200, 30), background);
        return ink.Width();
    };
    for (const QString &caption : {QStringLiteral("&File"), QStringLiteral("File")}) {
        SCOPED_TRACE(caption.toStdString());
        // The "XXXXXX" prefix puts the ampersand in the middle of the caption, where the default
        // theme consumes it and Cablix draws it as a glyph.
        const TvelItemPaintData data = Item(TRect(0, 0, 200, 30), QStringLiteral("XXXXXX") + caption);
        const int plain = inkWidth([&] {
            return Paint<TvelThemeDefault>(
                QStringLiteral("Default"), 200, 30,
                [&](TvelTheme &theme, TvelCanvas &canvas) { theme.PaintMenuItem(canvas, data); });
        });
        const int cablix = inkWidth([&] {
            return Paint<TvelThemeCablix>(QStringLiteral("WQK"), 200, 30, [&](TvelTheme &theme, TvelCanvas &canvas) {
                theme.PaintMenuItem(canvas, data);
            });
        });
        // Cablix starts its text 4 pixels further right.
        if (caption.startsWith(u'&'))
            EXPECT_GT(cablix, plain + 4 + 5);
        else
            EXPECT_EQ(cablix, plain + 4);
    }
}

TEST(FurtherThemes, CablixPelmarinSelectionIsBlackWithAColouredBar)
{
    TvelItemPaintData data = Item(TRect(0, 0, 200, 24), QStringLiteral("Herd"));
    data.Selected = true;
    const QImage image =
        Paint<TvelThemeCablix>(QStringLiteral("Pelmarin"), 200, 24,
                               [&](TvelTheme &theme, TvelCanvas &canvas) { theme.PaintMenuItem(canvas, data); });
    // The selection fill is black at x 190, away from the text; the coloured bar is the bottom 4
    // rows over the full width, and the white caption adds more than 10 pixels.
    EXPECT_EQ(clBlack, PixelAt(image, 190, 2));
    EXPECT_EQ(TRect(0, 20, 200, 24), BoundsOf(image, TRect(0, 0, 200, 24), 0x3718E5));
    EXPECT_GT(CountOf(image, clWhite), 10);

    // WQK draws lines instead, the last one on the row below the entry.
    const QImage wqk =
        Paint<TvelThemeCablix>(QStringLiteral("WQK"), 200, 26,
                               [&](TvelTheme &theme, TvelCanvas &canvas) { theme.PaintMenuItem(canvas, data); });
    std::vector<TColor> column;
    for (int y = 0; y < 26; ++y)
        column.push_back(PixelAt(wqk, 190, y));
    // Reads column 190: rows 0, 1, 23 and 24 carry the line colour and the rest the window colour;
    // the image is 26 high, so row 25 stays Back and shows the lines end there.
    std::vector<TColor> expected(26, ColorToRGB(clWindow));
    expected[0] = expected[1] = expected[23] = expected[24] = 0xB0640A;
    expected[25] = Back;
    EXPECT_EQ(expected, column);
}

TEST(FurtherThemes, QuintrelShowsTheHotImageAndPaintsBarsByScheme)
{
    TvelImageList images(16, 16);
    // Image i is a solid fill of 0x101010 times (i + 1), so the pixel read back tells which index
    // was drawn.
    for (int i = 0; i < 6; ++i)
        images.Add(Solid(0x101010 * (i + 1)));
    struct TCase
    {
        bool Selected;
        bool Enabled;
        int Shown;
    };
    // ImageIndex is 4: a selected, enabled item shows image 5, the hot one; unselected it shows 4;
    // disabled and selected it must not show 5.
    for (const TCase &c : {TCase{true, true, 5}, TCase{false, true, 4}, TCase{true, false, 4}}) {
        TvelItemPaintData data = Item(TRect(0, 0, 40, 36));
        data.Images = &images;
        data.ShowMenuImages = true;
        data.ImageIndex = 4;
        data.Selected = c.Selected;
        data.Enabled = c.Enabled;
        const QImage image =
            Paint<TvelThemeQuintrel>(QStringLiteral("Varlek"), 40, 36, [&](TvelTheme &theme, TvelCanvas &canvas) {
                theme.PaintToolbarItem(canvas, data);
            });
        // Centred at its own size: (12, 10) to (28, 26).
        if (c.Enabled)
            EXPECT_EQ(0x101010 * (c.Shown + 1), PixelAt(image, 20, 18));
        else
            EXPECT_NE(0x101010 * 6, PixelAt(image, 20, 18));
    }

    struct TBar
    {
        QString Scheme;
        qintptr Tag;
        TColor Colour;
    };
    // The middle row's colour depends on both scheme and tag: Varlek with tag 1 gives black, with
    // tag 0 another colour, and Gumbrell its own.
    for (const TBar &c : {TBar{QStringLiteral("Varlek"), 1, clBlack}, TBar{QStringLiteral("Varlek"), 0, 0xBF790B},
                          TBar{QStringLiteral("Gumbrell"), 1, 0xAAACAF}}) {
        TTaggedBar bar(c.Tag);
        const QImage image = Paint<TvelThemeQuintrel>(c.Scheme, 20, 30, [&](TvelTheme &theme, TvelCanvas &canvas) {
            theme.PaintMenuBackGround(canvas, TRect(0, 0, 20, 30), &bar, 1);
        });
        // In every case the top row equals Back, so it is left unpainted, and the bottom row is
        // black.
        EXPECT_EQ(0x808080, PixelAt(image, 5, 0));
        EXPECT_EQ(c.Colour, PixelAt(image, 5, 15));
        EXPECT_EQ(clBlack, PixelAt(image, 5, 29));
    }
}

TEST(FurtherThemes, QuintrelMeasuresInItsOwnFont)
{
    QImage image = MakeImage(4, 4, Back);
    QPainter painter(&image);
    TvelCanvas canvas(painter);
    TvelThemeQuintrel theme(QStringLiteral("Varlek"));
    canvas.Font.Size = 8;
    // Measured at size 8 and again at size 30 bold; equal results show the theme uses its own
    // font, not the canvas's.
    const int small = theme.MenuItemWidth(canvas, QStringLiteral("Rack numbers"));
    canvas.Font.Size = 30;
    canvas.Font.Style = fsBold;
    EXPECT_EQ(small, theme.MenuItemWidth(canvas, QStringLiteral("Rack numbers")));
    EXPECT_GT(small, 0);
}

TEST(FurtherThemes, MorvaneTilesFadeInItsBrandColoursWithARedCorner)
{
    TvelItemPaintData data = Item(TRect(0, 0, 120, 120));
    data.Lighten = 25;
    data.HasChilds = true;
    data.ShowMenuImages = true;
    data.Picture = Solid(0x00FF00);
    // Both densities must give identical pixels, so nothing in the tile scales.
    for (const int ppi : {96, 144}) {
        const QImage image = Paint<TvelThemeMorvane>(
            QStringLiteral("Skin 1"), 120, 120,
            [&](TvelTheme &theme, TvelCanvas &canvas) { theme.PaintTile(canvas, data); }, ppi);
        // The outermost pixel has its own colour, and the left and right edges at mid-height
        // differ, so the body is not one flat fill.
        EXPECT_EQ(0xB3B3B3, PixelAt(image, 0, 0));
        EXPECT_EQ(0xF0AB7E, PixelAt(image, 1, 60));
        EXPECT_EQ(0x9B5629, PixelAt(image, 118, 60));
        // The corner is 20 pixels at any density, and no picture is drawn.
        EXPECT_EQ(TRect(98, 1, 119, 22), BoundsOf(image, TRect(0, 0, 120, 120), 0x0000FF));
        // ShowMenuImages is on and a picture is set, yet no pixel of it appears.
        EXPECT_TRUE(BoundsOf(image, TRect(0, 0, 120, 120), 0x00FF00).IsEmpty());
    }
}

TEST(FurtherThemes, MorvaneSelectionAndSpineInItsFixedColours)
{
    TvelItemPaintData data = Item(TRect(0, 0, 120, 22));
    data.Selected = true;
    const QImage image = Paint<TvelThemeMorvane>(
        QStringLiteral("Skin 1"), 120, 22,
        [&](TvelTheme &theme, TvelCanvas &canvas) { theme.PaintMenuItem(canvas, data); }, 144);
    // The outer box is solid and reaches the last row; no corner pixels.
    EXPECT_EQ(0x69BDFF, PixelAt(image, 0, 0));
    EXPECT_EQ(0x69BDFF, PixelAt(image, 110, 21));
    // Rows 1 and 8 inside the box differ, so the inside is shaded rather than one fill.
    EXPECT_EQ(0xCCF5FF, PixelAt(image, 110, 1));
    EXPECT_EQ(0xA1E7FF, PixelAt(image, 110, 8));

    data.Selected = false;
    const QImage plain = Paint<TvelThemeMorvane>(
        QStringLiteral("Skin 1"), 120, 22,
        [&](TvelTheme &theme, TvelCanvas &canvas) { theme.PaintMenuItem(canvas, data); }, 144);
    // Unselected at 144 ppi: x 10 lies in one fill, x 25 is a one-pixel line and x 26 starts a
    // different fill.
    EXPECT_EQ(0xEFEFEF, PixelAt(plain, 10, 10));
    EXPECT_EQ(0xC5C5C5, PixelAt(plain, 25, 10));
    EXPECT_EQ(0xF5F5F5, PixelAt(plain, 26, 10));
}

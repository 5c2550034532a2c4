/*
 * Builds one fixed TvelVelmoraLook and passes it to the shared VelmoraPaint routines. All shapes
 * come from Velmora, and this theme only chooses their colours and sizes. Look() is rebuilt on
 * every call, and the class keeps no state of its own. The border, column separator, Outlook group
 * and footer routines need no look. The sub-menu, toolbar and root routines also receive the theme
 * itself.
 */
#include "velThemeMorvane.h"

#include "velMenuUtils.h"

namespace {

constexpr TColor BrandColor = 0x823D10;
constexpr TColor MenuBarColor = 0xE5D7D7;
constexpr TColor SelectionFrame = 0x69BDFF;

} // namespace

QString TvelThemeMorvane::ColorScheme(int AIndex)
{
    // Only index 0 names a scheme; any other index gives an empty string.
    return AIndex == 0 ? QStringLiteral("Skin 1") : QString();
}

TColor TvelThemeMorvane::GetSelectionColor(int AIndex)
{
    // Three highlight shades for indexes 0 to 2. Any other index returns clNone instead of reading
    // past the array.
    static constexpr TColor colors[] = {0xCCF5FF, 0xA1E7FF, 0x78DCFF};
    return AIndex >= 0 && AIndex <= 2 ? colors[AIndex] : clNone;
}

TvelVelmoraLook TvelThemeMorvane::Look()
{
    TvelVelmoraLook look;
    // With scaling off and a spine of 26, the look matches the fixed MenuSpineWidth of 26 in the
    // header.
    look.Scaled = false;
    look.SpineWidth = 26;
    look.TextIndent = 2;
    look.SeparatorIndent = 0;
    look.SpineColor = 0xEFEFEF;
    look.SpineLineColor = 0xC5C5C5;
    look.BarFromColor = MenuBarColor;
    look.BarToColor = MenuBarColor;
    look.TextColor = 0x464646;
    look.DisabledTextColor = clBtnShadow;
    // The four fill slots reuse shade 1 twice, giving shades 0, 1, 1 and 2. All four frames share
    // one colour.
    const TColor fill[] = {GetSelectionColor(0), GetSelectionColor(1), GetSelectionColor(1), GetSelectionColor(2)};
    for (int i = 0; i < 4; ++i) {
        look.SelectionFrame[i] = SelectionFrame;
        look.SelectionFill[i] = fill[i];
    }
    // The three Selection slots take the shades in order.
    for (int i = 0; i < 3; ++i)
        look.Selection[i] = GetSelectionColor(i);
    look.SelectionTrimmed = false;
    look.MonochromeDisabledImages = true;
    look.ShadedSubMenuArrow = true;
    look.PlainToolbarButtons = true;
    // Tiles shade from the brand colour shifted by 85 down to the brand colour itself.
    look.TileFromColor = ShiftColor(BrandColor, 85);
    look.TileToColor = BrandColor;
    look.TilePicture = false;
    look.TileCornerColor = 0x0000FF;
    look.OutlookHeaderTextColor = 0x8B4215;
    look.SplitterLineColor = 0xCF9365;
    look.SplitterFromColor = 0xFFEFE3;
    look.SplitterToColor = 0xFFD6B6;
    return look;
}

void TvelThemeMorvane::PaintMenuBackGround(TvelCanvas &ACanvas, const TRect &ARect, QWidget *AvelMenuViewer, int ARows)
{
    VelmoraPaint::MenuBackGround(ACanvas, Look(), ARect, AvelMenuViewer, ARows);
}

void TvelThemeMorvane::PaintMenuBorder(TvelCanvas &ACanvas, const TRect &ARect)
{
    VelmoraPaint::MenuBorder(ACanvas, ARect);
}

void TvelThemeMorvane::PaintMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    VelmoraPaint::MenuItem(ACanvas, Look(), APaintData);
}

void TvelThemeMorvane::PaintSubMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    VelmoraPaint::SubMenuItem(*this, ACanvas, Look(), APaintData);
}

void TvelThemeMorvane::PaintSeparatorMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    VelmoraPaint::SeparatorMenuItem(ACanvas, Look(), APaintData);
}

void TvelThemeMorvane::PaintToolbarItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    VelmoraPaint::ToolbarItem(*this, ACanvas, Look(), APaintData);
}

void TvelThemeMorvane::PaintSeparatorToolbarItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    VelmoraPaint::SeparatorToolbarItem(*this, ACanvas, APaintData);
}

void TvelThemeMorvane::PaintTile(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    VelmoraPaint::Tile(ACanvas, Look(), APaintData);
}

void TvelThemeMorvane::PaintRootMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    VelmoraPaint::RootMenuItem(*this, ACanvas, Look(), APaintData);
}

void TvelThemeMorvane::PaintRootSubMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    VelmoraPaint::RootSubMenuItem(*this, ACanvas, Look(), APaintData);
}

void TvelThemeMorvane::PaintRootSeparatorMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    VelmoraPaint::RootSeparatorMenuItem(*this, ACanvas, Look(), APaintData);
}

void TvelThemeMorvane::PaintColumnSeparator(TvelCanvas &ACanvas, const TRect &ARect)
{
    VelmoraPaint::ColumnSeparator(ACanvas, ARect);
}

void TvelThemeMorvane::PaintEmptyMenuSpace(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    // Space left below the entries gets only the spine.
    VelmoraPaint::Spine(ACanvas, Look(), APaintData.ItemRect);
}

void TvelThemeMorvane::PaintOutlookBarHeader(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    VelmoraPaint::OutlookBarHeader(ACanvas, Look(), APaintData);
}

void TvelThemeMorvane::PaintOutlookBarGroup(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    VelmoraPaint::OutlookBarGroup(ACanvas, APaintData);
}

void TvelThemeMorvane::PaintOutlookBarFooter(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    VelmoraPaint::OutlookBarFooter(ACanvas, APaintData);
}

void TvelThemeMorvane::PaintOutlookBarSplitter(TvelCanvas &ACanvas, const TRect &ASplitterRect)
{
    VelmoraPaint::OutlookBarSplitter(ACanvas, Look(), ASplitterRect);
}

int TvelThemeMorvane::MenuItemHeight(TvelCanvas &ACanvas, TvelComponent *AItem)
{
    // VelmoraPaint derives the height from this fixed look, which the header gives as 2 for a
    // separator and 22 for an entry.
    return VelmoraPaint::MenuItemHeight(ACanvas, Look(), AItem);
}

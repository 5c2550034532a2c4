#pragma once

#include "velTheme.h"

// The colours and sizes the Velmora painters draw with. Velmora fills it from its colour scheme;
// Morvane, which paints the same shapes in one fixed set of colours and sizes, from its own.
struct TvelVelmoraLook
{
    // Design sizes (spine, item heights, indents, tile number box and corner) scale with the
    // device's pixels per inch.
    bool Scaled = true;
    int SpineWidth = 22;
    // From the spine's right edge to the text of a menu item.
    int TextIndent = 4;
    // From the spine's right edge to a separator's line.
    int SeparatorIndent = 4;
    TColor SpineColor = clWindow;
    TColor SpineLineColor = 0xE6E3E1;
    // The vertical gradient of each row band of a menu bar or toolbar.
    TColor BarFromColor = clWhite;
    TColor BarToColor = 0xE7E3E0;
    TColor TextColor = clNone;
    TColor DisabledTextColor = clBtnShadow;
    // The selection's three layers: the outer box (upper half from colour 0 to 1, lower from 2
    // to 3), the middle layer likewise, then the innermost from selection colour 0 to 1 and 1 to
    // 2 split at 40 percent. A trimmed selection's outer box ends a pixel higher, and its outer
    // and middle corner pixels are set.
    TColor SelectionFrame[4] = {clNone, clNone, clNone, clNone};
    TColor SelectionFill[4] = {clNone, clNone, clNone, clNone};
    TColor SelectionCorner[2] = {clNone, clNone};
    TColor Selection[3] = {clNone, clNone, clNone};
    bool SelectionTrimmed = true;
    // Menu items show only the images of disabled items, in one flat colour.
    bool MonochromeDisabledImages = false;
    // Sub-menu items get the shaded arrow instead of the solid one.
    bool ShadedSubMenuArrow = false;
    // Toolbar buttons that are not highlighted show their toolbar's background, and their image
    // sits at its own size (drawn only for a disabled button with 16-pixel images).
    bool PlainToolbarButtons = false;
    // The tile's gradient before the hover lightening, and whether it shows its picture.
    TColor TileFromColor = clNone;
    TColor TileToColor = clNone;
    bool TilePicture = true;
    // The colour of the sub-menu corner of a tile; none: the tile's end colour darkened by 30.
    TColor TileCornerColor = clNone;
    TColor OutlookHeaderTextColor = clNone;
    TColor SplitterLineColor = clNone;
    TColor SplitterFromColor = clNone;
    TColor SplitterToColor = clNone;
};

// The Velmora painters over a look. ATheme is the theme object that paints: painters that hand
// on to another painter call it through ATheme, so a theme's own version is used.
namespace VelmoraPaint {
int Size(const TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, int ASize);
void Spine(TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, const TRect &ARect);
void Selection(TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, const TRect &ARect);
void MenuBackGround(TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, const TRect &ARect, QWidget *AViewer, int ARows);
void MenuBorder(TvelCanvas &ACanvas, const TRect &ARect);
void ColumnSeparator(TvelCanvas &ACanvas, const TRect &ARect);
void MenuItem(TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, const TvelItemPaintData &AData);
void SubMenuItem(TvelTheme &ATheme, TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, const TvelItemPaintData &AData);
void SeparatorMenuItem(TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, const TvelItemPaintData &AData);
void RootMenuItem(TvelTheme &ATheme, TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, const TvelItemPaintData &AData);
void RootSubMenuItem(TvelTheme &ATheme, TvelCanvas &ACanvas, const TvelVelmoraLook &ALook,
                     const TvelItemPaintData &AData);
void RootSeparatorMenuItem(TvelTheme &ATheme, TvelCanvas &ACanvas, const TvelVelmoraLook &ALook,
                           const TvelItemPaintData &AData);
void ToolbarItem(TvelTheme &ATheme, TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, const TvelItemPaintData &AData);
void SeparatorToolbarItem(TvelTheme &ATheme, TvelCanvas &ACanvas, const TvelItemPaintData &AData);
void Tile(TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, const TvelItemPaintData &AData);
void OutlookBarHeader(TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, TvelItemPaintData AData);
void OutlookBarGroup(TvelCanvas &ACanvas, const TvelItemPaintData &AData);
void OutlookBarFooter(TvelCanvas &ACanvas, const TvelItemPaintData &AData);
void OutlookBarSplitter(TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, const TRect &ARect);
// 2 for a separator item, 22 for a plain or sub-menu item, 0 for anything else.
int MenuItemHeight(TvelCanvas &ACanvas, const TvelVelmoraLook &ALook, TvelComponent *AItem);
} // namespace VelmoraPaint

// Light menus with a grey image spine, a three-layer gradient highlight, gradient toolbars,
// outlook-bar parts and tiles, in five colour schemes. Sizes scale with the device's pixels per
// inch. The product and brand themes derive from it and replace its tiles.
class TvelThemeVelmora : public TvelTheme
{
public:
    static QString ClassName() { return QStringLiteral("TvelThemeVelmora"); }
    static QString ThemeName() { return QStringLiteral("Office 2010 Theme"); }
    static int ColorSchemesCount() { return 5; }
    // "Blue", "Black", "Silver", "Green", "Gray".
    static QString ColorScheme(int AIndex);

    explicit TvelThemeVelmora(const QString &AActiveColorScheme) : TvelTheme(AActiveColorScheme) {}
    const TvelThemeClass &ClassType() const override { return ThemeClass<TvelThemeVelmora>(); }

    void PaintMenuBackGround(TvelCanvas &ACanvas, const TRect &ARect, QWidget *AvelMenuViewer, int ARows) override;
    void PaintMenuBorder(TvelCanvas &ACanvas, const TRect &ARect) override;
    void PaintMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintSubMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintSeparatorMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintToolbarItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintSeparatorToolbarItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintTile(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintRootMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintRootSubMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintRootSeparatorMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintColumnSeparator(TvelCanvas &ACanvas, const TRect &ARect) override;
    void PaintEmptyMenuSpace(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintOutlookBarHeader(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintOutlookBarGroup(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintOutlookBarFooter(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintOutlookBarSplitter(TvelCanvas &ACanvas, const TRect &ASplitterRect) override;
    void PaintOutlookBarSplitterGrip(TvelCanvas &, const QPoint &) override {}
    int MenuSpineWidth(TvelCanvas &ACanvas, const TvelImageList *AImageList) override;
    QPoint MenuPopupOffset(QWidget *) override { return QPoint(0, 0); }
    int MenuBorderWidthHorz() override { return 2; }
    int MenuBorderWidthVert() override { return 2; }
    int MenuColumnSeparatorWidth() override { return 2; }
    int MenuItemHeight(TvelCanvas &ACanvas, TvelComponent *AItem) override;
    // Scheme colours 0 to 2 of the highlight; clNone for other indexes and unknown schemes.
    TColor GetSelectionColor(int AIndex) override;
    TColor GetBackGroundColor() override { return 0xE7E3E0; }

protected:
    // The colours of the active scheme; clNone in every scheme colour when the scheme is not
    // one of the five.
    TvelVelmoraLook Look();
    TColor TextColor(bool AEnabled);
    TColor SelectionFrameColor(int AIndex);
    TColor SelectionFillColor(int AIndex);
    TColor SelectionCornerColor(int AIndex);
    TColor TileGradientColor(int AIndex);

private:
    // Colour AIndex (0 to 3) of a role: from AFirstSchemes in the first three schemes, else
    // selection colour 0, 1, 1 or 2.
    TColor FourColorRole(const TColor (&AFirstSchemes)[4], int AIndex);
};

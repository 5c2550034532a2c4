#pragma once

#include "velTheme.h"

// A brand theme of coloured bars: menus and toolbars on the scheme's background between a grey
// and a black band, a glowing selection, light or dark text by scheme, and the hot variant of a
// button's image while it is highlighted. Every painter draws in an 11-point font; sizes do not
// depend on the screen's density; it paints no tiles.
class TvelThemeQuintrel : public TvelTheme
{
public:
    static QString ClassName() { return QStringLiteral("TvelThemeQuintrel"); }
    static QString ThemeName() { return QStringLiteral("Lumfancy Theme"); }
    static int ColorSchemesCount() { return 2; }
    // "Varlek", "Gumbrell".
    static QString ColorScheme(int AIndex);

    using TvelTheme::TvelTheme;
    const TvelThemeClass &ClassType() const override { return ThemeClass<TvelThemeQuintrel>(); }

    void PaintMenuBackGround(TvelCanvas &ACanvas, const TRect &ARect, QWidget *AvelMenuViewer, int ARows) override;
    void PaintMenuBorder(TvelCanvas &ACanvas, const TRect &ARect) override;
    void PaintMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintSubMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintSeparatorMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintToolbarItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintSeparatorToolbarItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintRootMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintRootSubMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintRootSeparatorMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintColumnSeparator(TvelCanvas &ACanvas, const TRect &ARect) override;
    void PaintEmptyMenuSpace(TvelCanvas &, TvelItemPaintData) override {}
    // The image width, or 0 without images.
    int MenuSpineWidth(TvelCanvas &ACanvas, const TvelImageList *AImageList) override;
    QPoint MenuPopupOffset(QWidget *) override { return QPoint(0, 0); }
    int MenuBorderWidthHorz() override { return 2; }
    int MenuBorderWidthVert() override { return 2; }
    int MenuColumnSeparatorWidth() override { return 2; }
    // 3 for a separator; the viewer's image height + 6 (22 without images) for an entry.
    int MenuItemHeight(TvelCanvas &ACanvas, TvelComponent *AItem) override;
    // The width of AText in the default font at the theme's font size, whatever font the canvas
    // holds.
    int MenuItemWidth(TvelCanvas &ACanvas, const QString &AText) override;
    // The same colour at every index; clNone in an unknown scheme.
    TColor GetSelectionColor(int AIndex) override;
    TColor GetBackGroundColor() override;
    // The font size every painter draws in.
    virtual int MenuFontSize() { return 11; }

private:
    void PaintSelection(TvelCanvas &ACanvas, const TRect &ARect);
    // Dark on the highlight, light elsewhere in Varlek; the other way round in Gumbrell.
    TColor TextColor(const TvelItemPaintData &AData) const;
    // Image AIndex at (X, Y), the next one (its hot variant) when AHot.
    void DrawImage(TvelCanvas &ACanvas, const TvelItemPaintData &AData, int X, int Y, bool AHot);
    // Number and caption in the menu entry's text boxes.
    void PaintTexts(TvelCanvas &ACanvas, const TvelItemPaintData &AData);
    void SelectFont(TvelCanvas &ACanvas) { ACanvas.Font.Size = MenuFontSize(); }
};

#pragma once

#include "velThemeVelmora.h"

// A brand theme that paints Velmora's shapes in one fixed set of colours at fixed sizes: a grey
// spine, a brand-blue selection, lavender bars, images only for disabled entries, and blue tiles
// with a red sub-menu corner and no picture. It is a theme of its own, not a Velmora.
class TvelThemeMorvane : public TvelTheme
{
public:
    static QString ClassName() { return QStringLiteral("TvelThemeMorvane"); }
    static QString ThemeName() { return QStringLiteral("Morvane Theme"); }
    static int ColorSchemesCount() { return 1; }
    // "Skin 1".
    static QString ColorScheme(int AIndex);

    using TvelTheme::TvelTheme;
    const TvelThemeClass &ClassType() const override { return ThemeClass<TvelThemeMorvane>(); }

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
    int MenuSpineWidth(TvelCanvas &, const TvelImageList *) override { return 26; }
    QPoint MenuPopupOffset(QWidget *) override { return QPoint(0, 0); }
    int MenuBorderWidthHorz() override { return 2; }
    int MenuBorderWidthVert() override { return 2; }
    int MenuColumnSeparatorWidth() override { return 2; }
    // 2 for a separator, 22 for an entry, whatever the density.
    int MenuItemHeight(TvelCanvas &ACanvas, TvelComponent *AItem) override;
    // Colours 0 to 2 of the highlight; clNone for other indexes.
    TColor GetSelectionColor(int AIndex) override;
    TColor GetBackGroundColor() override { return 0xE7E3E0; }

private:
    TvelVelmoraLook Look();
};

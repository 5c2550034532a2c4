#pragma once

#include "velTheme.h"

// The plain theme in system colours that an unknown theme name falls back to: menus only, with
// raised popup borders, a highlight bar for the selection and embossed disabled entries. No
// size depends on the screen's density.
class TvelThemeDefault : public TvelTheme
{
public:
    static QString ClassName() { return QStringLiteral("TvelThemeDefault"); }
    static QString ThemeName() { return QStringLiteral("Default Theme"); }

    using TvelTheme::TvelTheme;
    const TvelThemeClass &ClassType() const override { return ThemeClass<TvelThemeDefault>(); }

    void PaintMenuBackGround(TvelCanvas &ACanvas, const TRect &ARect, QWidget *AvelMenuViewer, int ARows) override;
    void PaintMenuBorder(TvelCanvas &ACanvas, const TRect &ARect) override;
    void PaintMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintSubMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintSeparatorMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintRootMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintRootSubMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintRootSeparatorMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintColumnSeparator(TvelCanvas &ACanvas, const TRect &ARect) override;
    void PaintEmptyMenuSpace(TvelCanvas &, TvelItemPaintData) override {}
    QPoint MenuPopupOffset(QWidget *) override { return QPoint(0, 0); }
    int MenuBorderWidthHorz() override { return 3; }
    int MenuBorderWidthVert() override { return 3; }
    int MenuColumnSeparatorWidth() override { return 6; }
    // 9 for a separator; the viewer's image height + 6 (22 without images) for an entry.
    int MenuItemHeight(TvelCanvas &ACanvas, TvelComponent *AItem) override;
};

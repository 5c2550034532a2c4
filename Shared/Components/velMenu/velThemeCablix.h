#pragma once

#include "velTheme.h"

// A brand theme on near-white menus with a pale yellow spine, in three schemes: WQK draws its
// selection as brand-coloured lines, Pelmarin and Ostrin as a dark fill with a coloured bar.
// Sizes do not depend on the screen's density; it paints no tiles or toolbar buttons.
class TvelThemeCablix : public TvelTheme
{
public:
    static QString ClassName() { return QStringLiteral("TvelThemeCablix"); }
    static QString ThemeName() { return QStringLiteral("Cablix Theme"); }
    static int ColorSchemesCount() { return 3; }
    // "WQK", "Pelmarin", "Ostrin".
    static QString ColorScheme(int AIndex);

    explicit TvelThemeCablix(const QString &AActiveColorScheme);
    const TvelThemeClass &ClassType() const override { return ThemeClass<TvelThemeCablix>(); }

    void PaintMenuBackGround(TvelCanvas &ACanvas, const TRect &ARect, QWidget *AvelMenuViewer, int ARows) override;
    void PaintMenuBorder(TvelCanvas &ACanvas, const TRect &ARect) override;
    void PaintMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintSubMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintSeparatorMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintRootMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintRootSubMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintRootSeparatorMenuItem(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintColumnSeparator(TvelCanvas &ACanvas, const TRect &ARect) override;
    void PaintEmptyMenuSpace(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    void PaintHintBackGround(TvelCanvas &ACanvas, const TRect &ARect) override;
    void PaintHintText(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
    // The image width + 10, or 26 without images.
    int MenuSpineWidth(TvelCanvas &ACanvas, const TvelImageList *AImageList) override;
    QPoint MenuPopupOffset(QWidget *) override { return QPoint(0, 0); }
    int MenuBorderWidthHorz() override { return 2; }
    int MenuBorderWidthVert() override { return 2; }
    int MenuColumnSeparatorWidth() override { return 2; }
    // 3 for a separator; the viewer's image height + 6 (22 without images) for an entry.
    int MenuItemHeight(TvelCanvas &ACanvas, TvelComponent *AItem) override;

private:
    void PaintSpine(TvelCanvas &ACanvas, const TRect &ARect);
    void PaintSelection(TvelCanvas &ACanvas, const TRect &ARect);
    void PaintRootSelection(TvelCanvas &ACanvas, const TRect &ARect);
    // The colour of a menu entry's text; clNone in an unknown scheme.
    TColor ItemTextColor(const TvelItemPaintData &AData) const;
    // By scheme; clNone in an unknown one.
    TColor SchemeColor(TColor AWQK, TColor APelmarin, TColor AOstrin) const;

    // The brand colour of texts, lines and bars.
    TColor FBaseColor;
};

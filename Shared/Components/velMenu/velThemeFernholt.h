#pragma once

#include "velThemeVelmora.h"

// A brand theme: Velmora's menus, toolbars and metrics, and blue tiles with square top-left and
// bottom-right corners, white number and caption, no picture, and the orange sub-menu badge.
class TvelThemeFernholt : public TvelThemeVelmora
{
public:
    static QString ClassName() { return QStringLiteral("TvelThemeFernholt"); }
    static QString ThemeName() { return TvelThemeVelmora::ThemeName() + QStringLiteral(" Farnholt"); }

    using TvelThemeVelmora::TvelThemeVelmora;
    const TvelThemeClass &ClassType() const override { return ThemeClass<TvelThemeFernholt>(); }

    void PaintTile(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
};

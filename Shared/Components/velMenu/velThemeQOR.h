#pragma once

#include "velThemeVelmora.h"

// The product theme: Velmora's menus, toolbars and metrics, and flat dark-red tiles with a white
// frame, white number and caption, the tile's picture, and an orange badge on a tile that opens
// a sub-menu. The main window paints its menu page with it.
class TvelThemeQOR : public TvelThemeVelmora
{
public:
    static QString ClassName() { return QStringLiteral("TvelThemeQOR"); }
    static QString ThemeName() { return TvelThemeVelmora::ThemeName() + QStringLiteral("QOR"); }

    using TvelThemeVelmora::TvelThemeVelmora;
    const TvelThemeClass &ClassType() const override { return ThemeClass<TvelThemeQOR>(); }

    void PaintTile(TvelCanvas &ACanvas, TvelItemPaintData APaintData) override;
};

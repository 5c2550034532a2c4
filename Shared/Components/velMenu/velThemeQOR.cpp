/*
 * Paints the product theme's tiles flat: a white ring starting one pixel inside the item
 * rectangle, a body two pixels in, then number, caption with picture and badge through the shared
 * tile painters.
 */
#include "velThemeQOR.h"

#include "velMenuUtils.h"
#include "velThemePaint.h"

namespace {

constexpr TColor TileBaseColor = 0x00008B;

} // namespace

void TvelThemeQOR::PaintTile(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    const auto [L0, T0, R0, B0] = APaintData.ItemRect;
    // Lighten shifts the dark red per tile; a disabled tile is flat button shadow whatever Lighten
    // holds.
    const TColor color = APaintData.Enabled ? ShiftColor(TileBaseColor, APaintData.Lighten) : clBtnShadow;
    ACanvas.Brush.Style = bsSolid;
    ACanvas.Brush.Color = clWhite;
    ACanvas.Pen.Color = clWhite;
    ACanvas.FillRect(TRect(L0 + 1, T0 + 1, R0 - 1, B0 - 1));
    ACanvas.Brush.Color = color;
    ACanvas.Pen.Color = color;
    const TRect body(L0 + 2, T0 + 2, R0 - 2, B0 - 2);
    ACanvas.FillRect(body);
    SelectTileFont(ACanvas, APaintData);
    if (APaintData.ShowMenuNumbers)
        PaintTileNumber(ACanvas, APaintData, TRect(body.Left + 5, body.Top + 5, body.Left + 35, body.Top + 35),
                        clWhite);
    PaintTileCaptionAndPicture(ACanvas, APaintData, body, ScaledSize(ACanvas, 80));
    if (APaintData.HasChilds)
        PaintTileBadge(ACanvas, body);
}

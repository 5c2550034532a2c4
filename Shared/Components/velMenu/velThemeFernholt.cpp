/*
 * Paints the Fernholt tile, the only thing this theme changes over Velmora. The tile is a rounded
 * body with two corners squared off. Then the shared tile helpers add the white number, the
 * caption and, for entries with children, the sub-menu badge.
 */
#include "velThemeFernholt.h"

#include "velMenuUtils.h"
#include "velThemePaint.h"

namespace {

constexpr TColor TileBaseColor = 0xBF7907;
constexpr TColor DisabledTileColor = 0x7ACEBA;

} // namespace

void TvelThemeFernholt::PaintTile(TvelCanvas &ACanvas, TvelItemPaintData APaintData)
{
    // An enabled tile's colour is the base colour shifted by the entry's Lighten value. A disabled
    // tile uses one fixed colour.
    const TColor color = APaintData.Enabled ? ShiftColor(TileBaseColor, APaintData.Lighten) : DisabledTileColor;
    const TRect r = APaintData.ItemRect;
    const TRect body(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    ACanvas.Brush.Style = bsSolid;
    ACanvas.Pen.Style = psSolid;
    ACanvas.Brush.Color = color;
    ACanvas.Pen.Color = color;
    // After the rounded rectangle, two 20x20 fills square off the top-left and bottom-right
    // corners.
    ACanvas.RoundRect(body, 30, 30);
    ACanvas.FillRect(TRect(body.Left, body.Top, body.Left + 20, body.Top + 20));
    ACanvas.FillRect(TRect(body.Right - 20, body.Bottom - 20, body.Right, body.Bottom));
    SelectTileFont(ACanvas, APaintData);
    if (APaintData.ShowMenuNumbers)
        PaintTileNumber(ACanvas, APaintData, TRect(body.Left + 5, body.Top + 5, body.Left + 35, body.Top + 35),
                        clWhite);
    // The brand's tiles show no picture.
    PaintTileCaptionAndPicture(ACanvas, APaintData, body, 0);
    // The badge appears only on entries that open a sub-menu.
    if (APaintData.HasChilds)
        PaintTileBadge(ACanvas, body);
}

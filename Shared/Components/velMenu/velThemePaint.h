#pragma once

#include "velCanvas.h"
#include "velMenuConsts.h"
#include "velRect.h"

// Pieces of painting that several themes share: sizes scaled to the device, images of a list
// drawn greyed for disabled elements, the parts of a coloured tile, the shaded sub-menu arrow.

// The text of a shortcut as menus show it, e.g. "Ctrl+S": a key code in the low byte with the
// flags $2000 Shift, $4000 Ctrl and $8000 Alt; empty for none.
QString ShortCutToText(TShortCut AShortCut);

// ARect filled in AColor; the brush keeps that colour.
void FillSolid(TvelCanvas &ACanvas, TColor AColor, const TRect &ARect);
// A line from (X1, Y1) up to, not including, (X2, Y2) in AColor and AStyle; the pen is solid
// again afterwards.
void DrawLine(TvelCanvas &ACanvas, TColor AColor, int X1, int Y1, int X2, int Y2, TPenStyle AStyle = psSolid);
// A polygon filled and outlined in AColor.
void SolidPolygon(TvelCanvas &ACanvas, TColor AColor, const QList<QPoint> &APoints);
// An arrow (DrawArrow) filled and outlined in AColor.
void SolidArrow(TvelCanvas &ACanvas, TColor AColor, TScrollDirection ADirection, const QPoint &ALocation, int ASize);
// The highlight of a hot drop-down part ARect of a toolbar button: a shadow line down its left
// edge and a one-pixel gradient strip beside it.
void PaintDropDownHighlight(TvelCanvas &ACanvas, const TRect &ARect);

// A design size at the canvas device's pixels per inch (96 is the design density).
int ScaledSize(const TvelCanvas &ACanvas, int ASize);

// Image AIndex of AImages at (X, Y), greyed when not AEnabled; nothing without a list or for
// an index not in it.
void DrawListImage(TvelCanvas &ACanvas, const TvelImageList *AImages, int AIndex, int X, int Y, bool AEnabled);
// The same image stretched into ARect.
void StretchListImage(TvelCanvas &ACanvas, const TvelImageList *AImages, int AIndex, const TRect &ARect, bool AEnabled);

// The caption font of a tile from the paint record, with a clear brush: the texts of a tile
// are drawn without background.
void SelectTileFont(TvelCanvas &ACanvas, const TvelItemPaintData &APaintData);
// The tile's number followed by "." in ABox, on one line from the box's top-left corner.
void PaintTileNumber(TvelCanvas &ACanvas, const TvelItemPaintData &APaintData, const TRect &ABox, TColor AColor);
// The white caption of a tile on a base line 8 pixels above ABody's bottom, centred and wrapped
// at word boundaries, growing upwards with its lines; then, when APictureSize is above 0, the
// picture in an APictureSize square centred between 8 pixels below the top and the caption's
// room of two lines (a square as high as that area when it is lower).
void PaintTileCaptionAndPicture(TvelCanvas &ACanvas, const TvelItemPaintData &APaintData, const TRect &ABody,
                                int APictureSize);
// The orange badge 35 x 25 at ABody's top-right corner, round at its top-right and bottom-left.
void PaintTileBadge(TvelCanvas &ACanvas, const TRect &ABody);

// The image list of the viewer that shows AItem (a menu item), none when no viewer shows it.
const TvelImageList *ViewerImages(TvelComponent *AItem);
// The height of a menu item in the plain themes: ASeparatorHeight for a separator, the viewer's
// image height + 6 (22 without images) for a plain or sub-menu item, 0 for anything else.
int ImageListItemHeight(TvelComponent *AItem, int ASeparatorHeight);

// A one-pixel frame just inside ARect: top and left in ATopLeft, bottom and right in
// ABottomRight.
void Frame3D(TvelCanvas &ACanvas, const TRect &ARect, TColor ATopLeft, TColor ABottomRight);
// The height of a root item's caption band: the text height of "Wp" + 2 with captions, else 0.
int CaptionBandHeight(TvelCanvas &ACanvas, const TvelItemPaintData &AData);
// Where a toolbar-like root item's image goes: centred across, centred above the caption band,
// moved ALeftShift pixels to the left.
QPoint RootImagePosition(TvelCanvas &ACanvas, const TvelItemPaintData &AData, int ALeftShift = 0);

// Where a toolbar button's image goes at its own size in AArea: centred across when it is
// narrower and lower than the area, and centred down in what is left above ACaptionTop (the
// caption's top, or AArea's bottom without captions) when it is lower than that.
TRect ImageBoxAtOwnSize(const TRect &AArea, const TvelImageList *AImages, int ACaptionTop);

// A small right arrow drawn column by column in four shades, 8 to 11 pixels left of the item's
// right edge and vertically centred.
void PaintShadedSubMenuArrow(TvelCanvas &ACanvas, const TRect &AItemRect, bool AEnabled);

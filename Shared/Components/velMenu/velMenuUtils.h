#pragma once

#include "velCanvas.h"
#include "velClasses.h"
#include "velColors.h"
#include "velRect.h"

// Colour and glyph routines the theme painters and the status-bar panels share. Main thread
// only: the glyph routines work in shared work bitmaps and are not re-entrant.

// Raised by a routine whose argument breaks its contract; the message is "Assertion failure".
class EvelAssertionFailed : public EvelError
{
public:
    using EvelError::EvelError;
};

// The colour with ADelta added to each channel, each clamped to 0..255; a system colour is
// resolved first. The top byte of the result is 0.
TColor ShiftColor(TColor AColor, int ADelta);

// The colour at APos of a linear gradient from AColorFrom at AFrom to AColorTo at ATo, each
// channel rounded to nearest with halves to even and cut to 8 bits; positions outside the span
// extrapolate. A gradient of no length (AFrom = ATo) gives AColorFrom.
TColor GradientColorAt(int AFrom, int ATo, int APos, TColor AColorFrom, TColor AColorTo);

// Darkens what the canvas shows at ARect's top-left corner in the shape of image AImageIndex:
// where the image changes a pixel, the pixel's channels are multiplied by a factor from the
// image's luminance, tint 0 darkest, 2 lightest. ATint outside 0..2 raises EvelAssertionFailed
// before anything is drawn. The area is the smaller of ARect and the list's image size; the
// canvas must paint on a QImage.
void DrawGlyphTinted(TvelCanvas &ACanvas, const TRect &ARect, const TvelImageList *AImageList, int AImageIndex,
                     int ATint);

// Paints the dark pixels of image AImageIndex (luminance up to 180 of 255, drawn over white)
// in AColor at ARect's top-left corner and leaves every other pixel alone. Leaves the canvas's
// brush colour at AColor.
void DrawGlyphMonochrome(TvelCanvas &ACanvas, const TRect &ARect, const TvelImageList *AImageList, int AImageIndex,
                         TColor AColor);

// Create and free the shared work bitmaps; the routines create them on first use as well.
void InitializeMenuUtils();
void FinalizeMenuUtils();

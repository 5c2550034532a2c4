/*
 * Provides colour arithmetic and two glyph drawers for the theme painters. Both glyph routines
 * borrow one set of work bitmaps held in a static slot: the first call creates it,
 * FinalizeMenuUtils frees it, and the next call creates it again. DrawGlyphTinted copies the
 * canvas area, draws the image onto the copy and darkens the original only where the two differ.
 * DrawGlyphMonochrome draws the image on white, marks its light pixels in a mask and paints the
 * rest in one colour.
 */
#include "velMenuUtils.h"

#include "velMulDiv.h"

#include <QPainter>

#include <algorithm>
#include <memory>

namespace {

struct TWorkBitmaps
{
    QImage BackgroundBitmap{1, 1, QImage::Format_RGB32};
    QImage GlyphBitmap{1, 1, QImage::Format_RGB32};
    // The glyph's black-and-white mask: 1 where the glyph leaves the destination alone.
    QImage MaskBitmap{1, 1, QImage::Format_Mono};
};

std::unique_ptr<TWorkBitmaps> &WorkBitmapsSlot()
{
    static std::unique_ptr<TWorkBitmaps> bitmaps;
    return bitmaps;
}

TWorkBitmaps &WorkBitmaps()
{
    auto &slot = WorkBitmapsSlot();
    if (!slot)
        slot = std::make_unique<TWorkBitmaps>();
    return *slot;
}

// Makes AImage AWidth x AHeight; its contents are undefined afterwards.
void SetSize(QImage &AImage, int AWidth, int AHeight)
{
    // Reallocates only when the size changes, keeping the format, so repeated glyphs of one size
    // reuse the buffer.
    if (AImage.width() != AWidth || AImage.height() != AHeight)
        AImage = QImage(AWidth, AHeight, AImage.format());
}

// The glyph area: the smaller of the rectangle and the list's image size.
QSize GlyphArea(const TRect &ARect, const TvelImageList *AImageList)
{
    // A missing list gives an empty area, which makes both glyph routines return without drawing.
    if (!AImageList)
        return QSize(0, 0);
    return QSize(std::min(ARect.Width(), AImageList->Width()), std::min(ARect.Height(), AImageList->Height()));
}

void DrawImageAtOrigin(QImage &ATarget, const TvelImageList *AImageList, int AImageIndex)
{
    // The painter ends when this returns, so the caller reads finished pixels.
    QPainter painter(&ATarget);
    TvelCanvas canvas(painter);
    AImageList->Draw(canvas, 0, 0, AImageIndex);
}

constexpr int Red(QRgb APixel)
{
    // QRgb packs alpha, red, green and blue from the high byte to the low; these helpers pick out
    // one colour channel.
    return (APixel >> 16) & 0xFF;
}
constexpr int Green(QRgb APixel)
{
    return (APixel >> 8) & 0xFF;
}
constexpr int Blue(QRgb APixel)
{
    return APixel & 0xFF;
}

} // namespace

TColor ShiftColor(TColor AColor, int ADelta)
{
    const TColor rgb = ColorToRGB(AColor);
    // Example: (250, 10, 100) shifted by 10 gives (255, 20, 110).
    const auto shift = [ADelta](int AChannel) { return std::clamp(AChannel + ADelta, 0, 255); };
    return RGB(shift(GetRValue(rgb)), shift(GetGValue(rgb)), shift(GetBValue(rgb)));
}

TColor GradientColorAt(int AFrom, int ATo, int APos, TColor AColorFrom, TColor AColorTo)
{
    const TColor from = ColorToRGB(AColorFrom);
    if (ATo == AFrom)
        return from;
    const TColor to = ColorToRGB(AColorTo);
    const auto channel = [&](int AFromChannel, int AToChannel) {
        // The slope is the drop per step from the start channel. Example: red 0 to 255 over 0..10
        // at position 5 gives 0 - 5 * (-25.5) = 127.5, rounded to 128. At position 11, 280.5
        // rounds to 280 and the mask leaves 24.
        const double slope = static_cast<double>(AFromChannel - AToChannel) / (ATo - AFrom);
        return RoundHalfToEven(AFromChannel - (APos - AFrom) * slope) & 0xFF;
    };
    return RGB(channel(GetRValue(from), GetRValue(to)), channel(GetGValue(from), GetGValue(to)),
               channel(GetBValue(from), GetBValue(to)));
}

void DrawGlyphTinted(TvelCanvas &ACanvas, const TRect &ARect, const TvelImageList *AImageList, int AImageIndex,
                     int ATint)
{
    struct TTint
    {
        int Divisor;
        int Addend;
    };
    // The factor is luminance / Divisor + Addend, in 256ths. Example: a black glyph pixel gives
    // 170/256 with tint 0 and 243/256 with tint 2, while a white one (luminance 254) gives 254/256
    // with tint 0.
    static constexpr TTint Tints[] = {{3, 170}, {8, 224}, {20, 243}};
    if (ATint < 0 || ATint > 2)
        throw EvelAssertionFailed(QStringLiteral("Assertion failure"));
    const QSize area = GlyphArea(ARect, AImageList);
    if (area.width() <= 0 || area.height() <= 0)
        return;
    TWorkBitmaps &work = WorkBitmaps();
    work.BackgroundBitmap =
        ACanvas.CopyRect(TRect(ARect.Left, ARect.Top, ARect.Left + area.width(), ARect.Top + area.height()));
    // The glyph goes onto a copy of the background, so a pixel that still compares equal
    // afterwards is one the image left untouched.
    work.GlyphBitmap = work.BackgroundBitmap.copy();
    DrawImageAtOrigin(work.GlyphBitmap, AImageList, AImageIndex);
    const TTint tint = Tints[ATint];
    for (int y = 0; y < area.height(); ++y) {
        const auto *glyph = reinterpret_cast<const QRgb *>(work.GlyphBitmap.constScanLine(y));
        auto *background = reinterpret_cast<QRgb *>(work.BackgroundBitmap.scanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            const QRgb g = glyph[x];
            const QRgb b = background[x];
            if (g == b)
                continue;
            // The weights add up to 255, so luminance runs from 0 to 254.
            const int luminance = (76 * Red(g) + 150 * Green(g) + 29 * Blue(g)) / 256;
            const int factor = luminance / tint.Divisor + tint.Addend;
            // The background pixel's own channels are scaled, not the glyph's; the glyph supplies
            // only the shape and the factor.
            background[x] = qRgb(Red(b) * factor / 256, Green(b) * factor / 256, Blue(b) * factor / 256);
        }
    }
    ACanvas.CopyImage(ARect.Left, ARect.Top, work.BackgroundBitmap);
}

void DrawGlyphMonochrome(TvelCanvas &ACanvas, const TRect &ARect, const TvelImageList *AImageList, int AImageIndex,
                         TColor AColor)
{
    const QSize area = GlyphArea(ARect, AImageList);
    const TColor color = ColorToRGB(AColor);
    // The brush is set before the empty-area check, so it changes even when nothing is drawn.
    ACanvas.Brush.Color = color;
    if (area.width() <= 0 || area.height() <= 0)
        return;
    TWorkBitmaps &work = WorkBitmaps();
    SetSize(work.GlyphBitmap, area.width(), area.height());
    // Pixels the image does not cover stay white, so their high luminance marks them in the mask
    // as left alone.
    work.GlyphBitmap.fill(Qt::white);
    DrawImageAtOrigin(work.GlyphBitmap, AImageList, AImageIndex);
    SetSize(work.MaskBitmap, area.width(), area.height());
    work.MaskBitmap.fill(0);
    for (int y = 0; y < area.height(); ++y) {
        const auto *glyph = reinterpret_cast<const QRgb *>(work.GlyphBitmap.constScanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            const QRgb g = glyph[x];
            // Pure black skips the luminance test and stays 0 in the mask, so it is painted.
            if ((g & 0xFFFFFF) == 0)
                continue;
            // The threshold is 180 in 255, scaled by 256. Grey (180, 180, 180) sums to 45900 and
            // is painted, while grey (181, 181, 181) sums to 46155 and is left alone.
            if (76 * Red(g) + 150 * Green(g) + 29 * Blue(g) > 180 * 256)
                work.MaskBitmap.setPixel(x, y, 1);
        }
    }
    // The mask's 0 pixels take the colour, its 1 pixels leave the canvas unchanged.
    QImage overlay(area, QImage::Format_ARGB32_Premultiplied);
    // Pixels left transparent let the canvas show through when the overlay is drawn.
    overlay.fill(Qt::transparent);
    const QRgb paint = ColorToQColor(color).rgb();
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            if (work.MaskBitmap.pixelIndex(x, y) == 0)
                overlay.setPixel(x, y, paint);
    ACanvas.Draw(ARect.Left, ARect.Top, overlay);
}

void InitializeMenuUtils()
{
    // Creates the bitmaps now if they are absent; otherwise the existing ones stay.
    WorkBitmaps();
}

void FinalizeMenuUtils()
{
    // Frees the bitmaps; a glyph routine called later creates them again.
    WorkBitmapsSlot().reset();
}

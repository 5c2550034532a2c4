#pragma once

// Helpers for pixel tests of painted components: images of a given density, pixels as
// colours, an area as rows of characters, and a text measure of fixed sizes.

#include "velCanvas.h"
#include "velColors.h"
#include "velRect.h"

#include <QImage>
#include <QStringList>

#include <algorithm>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace PaintTest {

// An RGB32 image filled with AFill whose logical pixels per inch are APpi.
inline QImage MakeImage(int AWidth, int AHeight, TColor AFill, int APpi = 96)
{
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    image.fill(ColorToQColor(AFill));
    const int dotsPerMetre = qRound(APpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return image;
}

// The colour of a pixel, RGB only.
inline TColor PixelAt(const QImage &AImage, int X, int Y)
{
    const QRgb p = AImage.pixel(X, Y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

// The area as one string per row, each pixel written as the character its colour maps to
// ('?' for a colour not in the map), so a test can state a shape as a small picture.
inline std::vector<std::string> Rows(const QImage &AImage, const TRect &AArea, const std::map<TColor, char> &AKey)
{
    std::vector<std::string> rows;
    for (int y = AArea.Top; y < AArea.Bottom; ++y) {
        std::string row;
        for (int x = AArea.Left; x < AArea.Right; ++x) {
            const auto it = AKey.find(PixelAt(AImage, x, y));
            row += it == AKey.end() ? '?' : it->second;
        }
        rows.push_back(row);
    }
    return rows;
}

// The smallest rectangle around the pixels of AArea whose colour satisfies APredicate; empty
// when there are none.
template <typename TPredicate> TRect BoundsWhere(const QImage &AImage, const TRect &AArea, TPredicate APredicate)
{
    TRect bounds(AArea.Right, AArea.Bottom, AArea.Left, AArea.Top);
    for (int y = AArea.Top; y < AArea.Bottom; ++y)
        for (int x = AArea.Left; x < AArea.Right; ++x)
            if (APredicate(PixelAt(AImage, x, y))) {
                bounds.Left = std::min(bounds.Left, x);
                bounds.Top = std::min(bounds.Top, y);
                bounds.Right = std::max(bounds.Right, x + 1);
                bounds.Bottom = std::max(bounds.Bottom, y + 1);
            }
    return bounds.IsEmpty() ? TRect() : bounds;
}

// The bounds of the pixels of AArea that have AColor.
inline TRect BoundsOf(const QImage &AImage, const TRect &AArea, TColor AColor)
{
    return BoundsWhere(AImage, AArea, [AColor](TColor APixel) { return APixel == AColor; });
}

// The bounds of the pixels of AArea that differ from ABackground: what was drawn over it,
// antialiased text included.
inline TRect InkBounds(const QImage &AImage, const TRect &AArea, TColor ABackground)
{
    return BoundsWhere(AImage, AArea, [ABackground](TColor APixel) { return APixel != ABackground; });
}

// Every character is ACharWidth wide, every line ALineHeight high with AAscent above the base
// line, whatever the font.
class TFixedTextMeasure : public TvelTextMeasure
{
public:
    TFixedTextMeasure(int ACharWidth = 7, int ALineHeight = 13, int AAscent = 10)
        : FCharWidth(ACharWidth), FLineHeight(ALineHeight), FAscent(AAscent)
    {}
    int TextWidth(const QFont &, const QPaintDevice *, const QString &AText) const override
    {
        return FCharWidth * static_cast<int>(AText.size());
    }
    int TextHeight(const QFont &, const QPaintDevice *) const override { return FLineHeight; }
    int Ascent(const QFont &, const QPaintDevice *) const override { return FAscent; }

private:
    int FCharWidth;
    int FLineHeight;
    int FAscent;
};

// Installs a fixed measure as every canvas's measure for the lifetime of the guard.
class TScopedFixedTextMeasure
{
public:
    explicit TScopedFixedTextMeasure(int ACharWidth = 7, int ALineHeight = 13, int AAscent = 10)
    {
        SetDefaultTextMeasure(std::make_shared<TFixedTextMeasure>(ACharWidth, ALineHeight, AAscent));
    }
    ~TScopedFixedTextMeasure() { SetDefaultTextMeasure(nullptr); }
    TScopedFixedTextMeasure(const TScopedFixedTextMeasure &) = delete;
    TScopedFixedTextMeasure &operator=(const TScopedFixedTextMeasure &) = delete;
};

} // namespace PaintTest

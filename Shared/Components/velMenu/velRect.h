#pragma once

#include <QRect>

// A rectangle as the painting code of this library computes it: Right and Bottom lie just
// outside the rectangle, so Width is Right - Left.
struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr TRect() = default;
    constexpr TRect(int ALeft, int ATop, int ARight, int ABottom)
        : Left(ALeft), Top(ATop), Right(ARight), Bottom(ABottom)
    {}

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    // A point on the right or bottom edge is outside.
    constexpr bool Contains(int X, int Y) const { return X >= Left && X < Right && Y >= Top && Y < Bottom; }
    constexpr bool operator==(const TRect &) const = default;
};

// The one place where exclusive edges meet QRect's inclusive ones.
QRect RectToQRect(const TRect &ARect);
TRect QRectToRect(const QRect &ARect);

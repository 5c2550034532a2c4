/*
 * Converts TRect to QRect and back through width and height, so the exclusive edges survive the
 * round trip.
 */
#include "velRect.h"

QRect RectToQRect(const TRect &ARect)
{
    return QRect(ARect.Left, ARect.Top, ARect.Width(), ARect.Height());
}

TRect QRectToRect(const QRect &ARect)
{
    return TRect(ARect.left(), ARect.top(), ARect.left() + ARect.width(), ARect.top() + ARect.height());
}

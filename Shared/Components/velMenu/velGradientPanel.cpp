#include "velGradientPanel.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The colours of bands 0 to ALast of ABandCount: each channel of the stored bytes (a system
// colour is not resolved) moves by (end - begin) / ABandCount per band, rounded half to even,
// keeping the low byte.
std::vector<QRgb> BandColours(TColor ABegin, TColor AEnd, int ABandCount, int ALast)
{
    const double stepR = double(GetRValue(AEnd) - GetRValue(ABegin)) / ABandCount;
    const double stepG = double(GetGValue(AEnd) - GetGValue(ABegin)) / ABandCount;
    const double stepB = double(GetBValue(AEnd) - GetBValue(ABegin)) / ABandCount;
    std::vector<QRgb> colours;
    colours.reserve(static_cast<std::size_t>(ALast) + 1);
    for (int k = 0; k <= ALast; ++k) {
        const int r = static_cast<int>(std::nearbyint(k * stepR)) + GetRValue(ABegin);
        const int g = static_cast<int>(std::nearbyint(k * stepG)) + GetGValue(ABegin);
        const int b = static_cast<int>(std::nearbyint(k * stepB)) + GetBValue(ABegin);
        colours.push_back(ColorToQColor(RGB(r, g, b)).rgb());
    }
    return colours;
}

// Concentric ellipses: ellipse g fills the box from (g, g) to (width - g, height - g) with white
// and outlines it, so a pixel shows the outline colour of the innermost ellipse that holds it
// when it lies on that ellipse's edge, and white inside it.
class TEllipseRings
{
public:
    TEllipseRings(int AWidth, int AHeight) : FHalfWidth(AWidth / 2.0), FHalfHeight(AHeight / 2.0)
    {
        FLastRing = std::min(AWidth, AHeight) / 2;
        while (FLastRing >= 0 && (FHalfWidth - FLastRing <= 0 || FHalfHeight - FLastRing <= 0))
            --FLastRing;
    }

    bool Holds(int ARing, int X, int Y) const
    {
        const double dx = (X + 0.5 - FHalfWidth) / (FHalfWidth - ARing);
        const double dy = (Y + 0.5 - FHalfHeight) / (FHalfHeight - ARing);
        return dx * dx + dy * dy <= 1.0;
    }

    // The innermost ring that holds the pixel, -1 for none; the rings nest.
    int InnermostRing(int X, int Y) const
    {
        if (FLastRing < 0 || !Holds(0, X, Y))
            return -1;
        int low = 0;
        int high = FLastRing;
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            if (Holds(middle, X, Y))
                low = middle;
            else
                high = middle - 1;
        }
        return low;
    }

    bool OnEdge(int ARing, int X, int Y) const
    {
        return !Holds(ARing, X - 1, Y) || !Holds(ARing, X + 1, Y) || !Holds(ARing, X, Y - 1) || !Holds(ARing, X, Y + 1);
    }

private:
    double FHalfWidth;
    double FHalfHeight;
    int FLastRing = -1;
};

void PaintGradient(QImage &ABitmap, TDirection ADirection, TColor ABegin, TColor AEnd)
{
    const int width = ABitmap.width();
    const int height = ABitmap.height();
    int bands = 0;
    switch (ADirection) {
    case drTopBottom:
        bands = height;
        break;
    case drLeftRight:
        bands = width;
        break;
    case drSquare:
    case drCirculair:
        bands = std::min(width, height);
        break;
    }
    // No bands, no picture: the per-band step would divide by zero.
    if (bands <= 0)
        return;

    switch (ADirection) {
    case drTopBottom: {
        const std::vector<QRgb> colours = BandColours(ABegin, AEnd, bands, height - 1);
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(ABitmap.scanLine(y));
            std::fill(line, line + width, colours[static_cast<std::size_t>(y)]);
        }
        break;
    }
    case drLeftRight: {
        const std::vector<QRgb> colours = BandColours(ABegin, AEnd, bands, width - 1);
        for (int y = 0; y < height; ++y)
            std::copy(colours.begin(), colours.end(), reinterpret_cast<QRgb *>(ABitmap.scanLine(y)));
        break;
    }
    case drSquare: {
        // Rectangle g outlines the pixels g from the nearest edge; the next one clears inside it.
        const std::vector<QRgb> colours = BandColours(ABegin, AEnd, bands, bands);
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(ABitmap.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const int ring = std::min({x, y, width - 1 - x, height - 1 - y});
                line[x] = colours[static_cast<std::size_t>(2 * ring)];
            }
        }
        break;
    }
    case drCirculair: {
        const std::vector<QRgb> colours = BandColours(ABegin, AEnd, bands, bands);
        const TEllipseRings rings(width, height);
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(ABitmap.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const int ring = rings.InnermostRing(x, y);
                if (ring >= 0 && rings.OnEdge(ring, x, y))
                    line[x] = colours[static_cast<std::size_t>(2 * ring)];
            }
        }
        break;
    }
    }
}

} // namespace

void TGradientStyle::SetDirection(TDirection Value)
{
    if (FDirection == Value)
        return;
    FDirection = Value;
    FvelGradientPanel->update();
}

void TGradientStyle::SetColorBegin(TColor Value)
{
    if (FColorBegin == Value)
        return;
    FColorBegin = Value;
    FvelGradientPanel->update();
}

void TGradientStyle::SetColorEnd(TColor Value)
{
    if (FColorEnd == Value)
        return;
    FColorEnd = Value;
    FvelGradientPanel->update();
}

void TGradientStyle::SetSteps(int Value)
{
    if (FSteps == Value)
        return;
    FSteps = Value;
    FvelGradientPanel->update();
}

void TCaptionStyle::SetAngle(int Value)
{
    if (FAngle == Value || Value < 0 || Value > 360)
        return;
    FAngle = Value;
    FvelGradientPanel->update();
}

void TCaptionStyle::SetOffSetX(int Value)
{
    if (FOffsetX == Value)
        return;
    FOffsetX = Value;
    FvelGradientPanel->update();
}

void TCaptionStyle::SetOffSetY(int Value)
{
    if (FOffsetY == Value)
        return;
    FOffsetY = Value;
    FvelGradientPanel->update();
}

TvelGradientPanel::TvelGradientPanel(QWidget *AParent)
    : QWidget(AParent), FGradientStyle(std::make_unique<TGradientStyle>(this)),
      FCaptionStyle(std::make_unique<TCaptionStyle>(this)), FTopCaptionStyle(std::make_unique<TCaptionStyle>(this))
{
    // The painting covers every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Only the family is set, so the size and style still come from the parent.
    QFont tahoma;
    tahoma.setFamily(QStringLiteral("Tahoma"));
    setFont(tahoma);
    resize(100, 100);
}

TvelGradientPanel::~TvelGradientPanel() = default;

void TvelGradientPanel::SetCaption(const QString &Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    update();
}

void TvelGradientPanel::SetTopCaption(const QString &Value)
{
    FTopCaption = Value;
    update();
}

void TvelGradientPanel::SetAlignment(Qt::Alignment Value)
{
    if (FAlignment == Value)
        return;
    FAlignment = Value;
    update();
}

void TvelGradientPanel::SetStayOnTop(bool Value)
{
    if (FStayOnTop == Value)
        return;
    FStayOnTop = Value;
    if (!isWindow())
        return;
    // Changing a window flag hides the window; it comes back as it was.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, Value);
    if (wasVisible)
        show();
}

QImage TvelGradientPanel::PaintBitmap() const
{
    QImage bitmap(width(), height(), QImage::Format_RGB32);
    if (bitmap.isNull())
        return bitmap;
    bitmap.fill(Qt::white);
    PaintGradient(bitmap, FGradientStyle->Direction(), FGradientStyle->ColorBegin(), FGradientStyle->ColorEnd());
    DrawCaption(bitmap, FCaption, *FCaptionStyle, false);
    DrawCaption(bitmap, FTopCaption, *FTopCaptionStyle, true);
    return bitmap;
}

void TvelGradientPanel::DrawCaption(QImage &ABitmap, const QString &AText, const TCaptionStyle &AStyle, bool ATop) const
{
    if (AText.isEmpty())
        return;
    QPainter painter(&ABitmap);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetrics metrics(font(), &ABitmap);
    // The reference point is the top left corner of the text, which turns counter-clockwise about it.
    const int x = ABitmap.width() / 2 + AStyle.OffSetX();
    const int y = (ATop ? metrics.horizontalAdvance(AText) : ABitmap.height()) + AStyle.OffSetY();
    painter.translate(x, y);
    painter.rotate(-AStyle.Angle());
    painter.drawText(QPoint(0, metrics.ascent()), AText);
}

void TvelGradientPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, PaintBitmap());
}

void TvelGradientPanel::enterEvent(QEnterEvent *AEvent)
{
    QWidget::enterEvent(AEvent);
    emit MouseEnter(this);
}

void TvelGradientPanel::leaveEvent(QEvent *AEvent)
{
    QWidget::leaveEvent(AEvent);
    emit MouseLeave(this);
}

void TvelGradientPanel::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    update();
}

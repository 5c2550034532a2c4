/*
 * Draws onto a QPainter pixel by pixel. The constructor turns antialiasing off, and every fill,
 * frame, rectangle, round rectangle, polygon and line is reduced to FillPixels, which fills whole
 * integer rectangles. Text goes through one process-wide TvelTextMeasure, shared by TextWidth,
 * TextHeight, TextOut, LayoutText and DrawText, so installing a measure with SetDefaultTextMeasure
 * changes the layout of every canvas at once. DrawText first asks LayoutText where each line goes,
 * then either reports the bounds (DT_CALCRECT) or paints the lines. Pixel and CopyRect read back
 * only from a QImage device, mapping canvas coordinates through the painter's device transform.
 */
#include "velCanvas.h"

#include "velMenuUtils.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

std::shared_ptr<const TvelTextMeasure> &InstalledMeasure()
{
    // Empty until SetDefaultTextMeasure installs a measure; this static owns the installed object.
    static std::shared_ptr<const TvelTextMeasure> measure;
    return measure;
}

const QString Ellipsis = QStringLiteral("...");

// The longest start of AText that fits AWidth together with the ellipsis.
QString Elide(const TvelTextMeasure &AMeasure, const QFont &AFont, const QPaintDevice *ADevice, const QString &AText,
              int AWidth)
{
    // Fast path: text that already fits is returned without an ellipsis.
    if (AMeasure.TextWidth(AFont, ADevice, AText) <= AWidth)
        return AText;
    // Drops one character at a time and re-measures each prefix plus "...". With 6 px characters
    // and a 9 px ellipsis in 20 px, "Hello" shrinks to "H..." (15 px). At keep 0 the result is
    // "..." alone, even if that is wider than AWidth.
    qsizetype keep = AText.size();
    while (keep > 0 && AMeasure.TextWidth(AFont, ADevice, AText.left(keep) + Ellipsis) > AWidth)
        --keep;
    return AText.left(keep) + Ellipsis;
}

} // namespace

int TvelTextMeasure::TextWidth(const QFont &AFont, const QPaintDevice *ADevice, const QString &AText) const
{
    // horizontalAdvance gives the advance width, which can differ from the inked bounding box.
    return QFontMetrics(AFont, ADevice).horizontalAdvance(AText);
}

int TvelTextMeasure::TextHeight(const QFont &AFont, const QPaintDevice *ADevice) const
{
    const QFontMetrics metrics(AFont, ADevice);
    return metrics.ascent() + metrics.descent();
}

int TvelTextMeasure::Ascent(const QFont &AFont, const QPaintDevice *ADevice) const
{
    return QFontMetrics(AFont, ADevice).ascent();
}

const TvelTextMeasure &DefaultTextMeasure()
{
    // Returned whenever no measure is installed, so layout falls back to real font metrics.
    static const TvelTextMeasure fontMetrics;
    const auto &installed = InstalledMeasure();
    // The reference to an installed measure points at the object held by the static shared_ptr,
    // and a later SetDefaultTextMeasure releases that object.
    return installed ? *installed : fontMetrics;
}

void SetDefaultTextMeasure(std::shared_ptr<const TvelTextMeasure> AMeasure)
{
    // Passing an empty pointer makes DefaultTextMeasure return the font-metrics measure again.
    InstalledMeasure() = std::move(AMeasure);
}

QFont TvelFont::ToQFont() const
{
    QFont font;
    if (!Name.isEmpty())
        font.setFamily(Name);
    // Sizes of zero or less become 8 points.
    font.setPointSize(Size > 0 ? Size : 8);
    // Each TFontStyles bit maps to one QFont flag.
    font.setBold(Style & fsBold);
    font.setItalic(Style & fsItalic);
    font.setUnderline(Style & fsUnderline);
    font.setStrikeOut(Style & fsStrikeOut);
    return font;
}

TvelCanvas::TvelCanvas(QPainter &APainter) : FPainter(APainter)
{
    // The font name starts as the painter's current family, so ToQFont keeps that family until
    // Name is changed.
    Font.Name = APainter.font().family();
    // With antialiasing off, every fillRect covers exactly the integer pixels it names.
    FPainter.setRenderHint(QPainter::Antialiasing, false);
}

int TvelCanvas::Ppi() const
{
    // Without a device the canvas assumes 96 pixels per inch.
    return FPainter.device() ? FPainter.device()->logicalDpiX() : 96;
}

void TvelCanvas::FillPixels(int X, int Y, int W, int H, TColor AColor)
{
    // Zero or negative sizes draw nothing, so callers may pass empty or inverted spans without
    // checking them.
    if (W <= 0 || H <= 0)
        return;
    FPainter.fillRect(QRect(X, Y, W, H), ColorToQColor(AColor));
}

void TvelCanvas::FillRect(const TRect &ARect)
{
    if (Brush.Style == bsSolid)
        FillPixels(ARect.Left, ARect.Top, ARect.Width(), ARect.Height(), Brush.Color);
}

void TvelCanvas::FrameRect(const TRect &ARect)
{
    // Four one-pixel strips in the brush colour, not the pen colour; the corners are filled twice.
    // For Left 0, Top 0, Right 4, Bottom 3 the strips lie on rows 0 and 2 and columns 0 and 3.
    if (ARect.IsEmpty())
        return;
    const int w = ARect.Width();
    const int h = ARect.Height();
    FillPixels(ARect.Left, ARect.Top, w, 1, Brush.Color);
    FillPixels(ARect.Left, ARect.Bottom - 1, w, 1, Brush.Color);
    FillPixels(ARect.Left, ARect.Top, 1, h, Brush.Color);
    FillPixels(ARect.Right - 1, ARect.Top, 1, h, Brush.Color);
}

void TvelCanvas::Rectangle(const TRect &ARect)
{
    // The fill goes first so the pen stroke is painted over it.
    FillRect(ARect);
    if (Pen.Style == psClear || ARect.IsEmpty())
        return;
    // Worked example: width 3, Left 10, Right 20 gives left 9, right 18 and spanW 12, covering
    // columns 9..20, so the strokes are centred on columns 10 and 19.
    const int w = std::max(1, Pen.Width);
    const int left = ARect.Left - w / 2;
    const int top = ARect.Top - w / 2;
    const int right = ARect.Right - 1 - w / 2;
    const int bottom = ARect.Bottom - 1 - w / 2;
    const int spanW = right + w - left;
    const int spanH = bottom + w - top;
    FillPixels(left, top, spanW, w, Pen.Color);
    FillPixels(left, bottom, spanW, w, Pen.Color);
    FillPixels(left, top, w, spanH, Pen.Color);
    FillPixels(right, top, w, spanH, Pen.Color);
}

void TvelCanvas::RoundRect(const TRect &ARect, int AEllipseWidth, int AEllipseHeight)
{
    if (ARect.IsEmpty())
        return;
    // The radii are half the ellipse sizes, clamped to half the rectangle so opposite corners
    // never overlap; negative sizes give square corners.
    const double rx = std::clamp(AEllipseWidth / 2.0, 0.0, ARect.Width() / 2.0);
    const double ry = std::clamp(AEllipseHeight / 2.0, 0.0, ARect.Height() / 2.0);
    // Per row, the first and last column whose pixel centre lies in the shape (first > last: none).
    std::vector<std::pair<int, int>> spans;
    spans.reserve(static_cast<std::size_t>(ARect.Height()));
    for (int y = ARect.Top; y < ARect.Bottom; ++y) {
        // dy is how far the row's centre reaches into the top or bottom corner band; it is 0 for
        // the straight middle rows.
        const double cy = y + 0.5;
        double dy = 0;
        if (cy < ARect.Top + ry)
            dy = ARect.Top + ry - cy;
        else if (cy > ARect.Bottom - ry)
            dy = cy - (ARect.Bottom - ry);
        double dx = rx;
        // dx is the ellipse's horizontal half-extent at height dy; rows at or beyond the ellipse
        // edge get 0. With ry of 0 no row is in a band, so dx stays rx.
        if (dy > 0 && ry > 0)
            dx = dy >= ry ? 0 : rx * std::sqrt(1 - (dy / ry) * (dy / ry));
        // The first and last columns whose centres x + 0.5 lie within the corner curves. For a
        // 10-wide rectangle with radius 3, row 0 has dy 2.5 and dx about 1.66, so it spans columns
        // 1..8.
        const int first = static_cast<int>(std::ceil(ARect.Left + rx - dx - 0.5));
        const int last = static_cast<int>(std::floor(ARect.Right - rx + dx - 0.5));
        // Clamped to the rectangle's own columns.
        spans.emplace_back(std::max(first, ARect.Left), std::min(last, ARect.Right - 1));
    }
    // Rows outside the rectangle count as outside, so every pixel of the top and bottom rows is a
    // border pixel.
    const auto inside = [&](int x, int y) {
        if (y < ARect.Top || y >= ARect.Bottom)
            return false;
        const auto &span = spans[static_cast<std::size_t>(y - ARect.Top)];
        return x >= span.first && x <= span.second;
    };
    // The outline is skipped when the pen is clear, or when a solid fill already has the pen's
    // colour and the border would repaint the same colour.
    const bool outline = Pen.Style != psClear && !(Brush.Style == bsSolid && Brush.Color == Pen.Color);
    for (int y = ARect.Top; y < ARect.Bottom; ++y) {
        const auto &span = spans[static_cast<std::size_t>(y - ARect.Top)];
        if (Brush.Style == bsSolid)
            FillPixels(span.first, y, span.second - span.first + 1, 1, Brush.Color);
        if (!outline)
            continue;
        // A pixel is border when it ends its row's span or the pixel above or below is outside.
        // This draws the whole run along a corner slope where spans widen by several pixels. Empty
        // spans (first > last) draw nothing.
        for (int x = span.first; x <= span.second; ++x)
            if (x == span.first || x == span.second || !inside(x, y - 1) || !inside(x, y + 1))
                FillPixels(x, y, 1, 1, Pen.Color);
    }
}

void TvelCanvas::Polygon(const QList<QPoint> &APoints)
{
    if (APoints.isEmpty())
        return;
    // Edges run from vertex i to vertex (i + 1) % n, so the last vertex joins back to the first.
    const qsizetype n = APoints.size();
    if (Brush.Style == bsSolid) {
        // Even-odd scan with the vertices on pixel centres: pixel (x, y) is filled when the
        // point (x, y) lies inside or on the polygon.
        int top = APoints.first().y();
        int bottom = top;
        for (const QPoint &p : APoints) {
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
        for (int y = top; y <= bottom; ++y) {
            std::vector<double> crossings;
            for (qsizetype i = 0; i < n; ++i) {
                const QPoint a = APoints.at(i);
                const QPoint b = APoints.at((i + 1) % n);
                // An edge counts for rows y with exactly one end at or above y, i.e. from its
                // lower y up to but not including its higher y. Horizontal edges never count, and
                // a vertex joining a rising and a falling edge is counted once, which keeps the
                // crossings paired.
                if ((a.y() <= y) == (b.y() <= y))
                    continue;
                // Linear interpolation of the edge's x at row y; the test above guarantees the two
                // ends differ in y, so the division is safe.
                crossings.push_back(a.x() + double(y - a.y()) * (b.x() - a.x()) / (b.y() - a.y()));
            }
            std::sort(crossings.begin(), crossings.end());
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
                // Pixels from the ceiling of the left crossing to the floor of the right one:
                // crossings 2.5 and 6.0 fill columns 3..6. A pair between two pixel centres gives
                // a width of 0 and draws nothing.
                const int first = static_cast<int>(std::ceil(crossings[i]));
                const int last = static_cast<int>(std::floor(crossings[i + 1]));
                FillPixels(first, y, last - first + 1, 1, Brush.Color);
            }
        }
    }
    if (Pen.Style == psClear)
        return;
    // The outline passes through every vertex: each edge is drawn with both of its ends.
    const TPenStyle style = Pen.Style;
    Pen.Style = psSolid;
    for (qsizetype i = 0; i < n; ++i) {
        const QPoint a = APoints.at(i);
        const QPoint b = APoints.at((i + 1) % n);
        MoveTo(a.x(), a.y());
        LineTo(b.x(), b.y());
        // LineTo leaves out its end point, so each vertex is added here as a single pixel,
        // whatever the pen width.
        SetPixel(b.x(), b.y(), Pen.Color);
    }
    Pen.Style = style;
}

void TvelCanvas::MoveTo(int X, int Y)
{
    FPenPos = QPoint(X, Y);
}

void TvelCanvas::LineTo(int X, int Y)
{
    const QPoint from = FPenPos;
    // The position moves even when the pen is clear and nothing is drawn.
    FPenPos = QPoint(X, Y);
    if (Pen.Style == psClear)
        return;
    const int w = std::max(1, Pen.Width);
    // off centres a wide pen on the path: width 3 gives off 1, covering c - 1..c + 1.
    const int off = w / 2;
    // A solid pen whose start equals the end takes this branch but matches neither case below, so
    // nothing is drawn.
    if (Pen.Style == psSolid && (from.y() == Y || from.x() == X)) {
        // Straight lines in one block: from the start up to the pixel before the end.
        if (from.y() == Y && from.x() != X) {
            // The leftmost pixel of the half-open run: rightward it is the start, leftward it is
            // just past the end. From x 5 to x 2 it covers columns 3..5.
            const int x0 = X > from.x() ? from.x() : X + 1;
            // The length |dx| + w - 1 joins the pen squares at every step: width 3 from 0 to 4
            // covers -1..4, the squares centred on 0..3.
            FillPixels(x0 - off, Y - off, std::abs(X - from.x()) + w - 1, w, Pen.Color);
        } else if (from.x() == X && from.y() != Y) {
            const int y0 = Y > from.y() ? from.y() : Y + 1;
            FillPixels(X - off, y0 - off, w, std::abs(Y - from.y()) + w - 1, Pen.Color);
        }
        return;
    }
    // Bresenham's walk; the end point is left out.
    int x = from.x();
    int y = from.y();
    const int dx = std::abs(X - x);
    const int dy = -std::abs(Y - y);
    const int sx = x < X ? 1 : -1;
    const int sy = y < Y ? 1 : -1;
    int err = dx + dy;
    for (int n = 0; !(x == X && y == Y); ++n) {
        // n counts the steps, so a dotted pen draws steps 0, 2, 4, ….
        if (Pen.Style == psSolid || n % 2 == 0)
            FillPixels(x - off, y - off, w, w, Pen.Color);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void TvelCanvas::SetPixel(int X, int Y, TColor AColor)
{
    FillPixels(X, Y, 1, 1, AColor);
}

const QImage *TvelCanvas::DeviceImage() const
{
    const QPaintDevice *device = FPainter.device();
    // Only an image device can be read back; any other device gives null, so Pixel returns clNone
    // and CopyRect returns a plain black image.
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    return static_cast<const QImage *>(device);
}

TColor TvelCanvas::Pixel(int X, int Y) const
{
    const QImage *image = DeviceImage();
    // Mapping through the painter's device transform makes reads agree with where the same
    // coordinates would draw.
    const QPoint p = FPainter.deviceTransform().map(QPoint(X, Y));
    if (!image || !image->rect().contains(p))
        return clNone;
    return QColorToColor(QColor(image->pixel(p)).toRgb());
}

QImage TvelCanvas::CopyRect(const TRect &ARect) const
{
    // Negative sizes are clamped to 0, which yields a null image that is returned at once.
    QImage result(std::max(0, ARect.Width()), std::max(0, ARect.Height()), QImage::Format_RGB32);
    if (result.isNull())
        return result;
    // The black fill stays wherever the source rectangle reaches past the device image.
    result.fill(Qt::black);
    const QImage *image = DeviceImage();
    if (!image)
        return result;
    const QPoint origin = FPainter.deviceTransform().map(QPoint(ARect.Left, ARect.Top));
    QPainter p(&result);
    // Source mode replaces the destination pixels instead of blending over them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), *image, QRect(origin, result.size()));
    return result;
}

void TvelCanvas::CopyImage(int X, int Y, const QImage &AImage)
{
    // save and restore give the caller back its own composition mode.
    FPainter.save();
    FPainter.setCompositionMode(QPainter::CompositionMode_Source);
    FPainter.drawImage(QPoint(X, Y), AImage);
    FPainter.restore();
}

void TvelCanvas::Draw(int X, int Y, const QImage &AImage)
{
    if (AImage.isNull())
        return;
    FPainter.save();
    FPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    FPainter.drawImage(QPoint(X, Y), AImage);
    FPainter.restore();
}

void TvelCanvas::StretchDraw(const TRect &ARect, const QImage &AImage)
{
    if (AImage.isNull() || ARect.IsEmpty())
        return;
    FPainter.save();
    FPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Smooth scaling is turned on only between save and restore.
    FPainter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    FPainter.drawImage(RectToQRect(ARect), AImage);
    FPainter.restore();
}

void TvelCanvas::ApplyFont() const
{
    FPainter.setFont(Font.ToQFont());
    // QPainter draws text with its pen, so the font colour is set as the pen.
    FPainter.setPen(ColorToQColor(Font.Color));
}

int TvelCanvas::TextWidth(const QString &AText) const
{
    return DefaultTextMeasure().TextWidth(Font.ToQFont(), FPainter.device(), AText);
}

int TvelCanvas::TextHeight(const QString &) const
{
    // The text is not used: the height is the font's line height.
    return DefaultTextMeasure().TextHeight(Font.ToQFont(), FPainter.device());
}

void TvelCanvas::TextOut(int X, int Y, const QString &AText)
{
    const QFont font = Font.ToQFont();
    const TvelTextMeasure &measure = DefaultTextMeasure();
    // The background box is the text's width by one line height, with its corner at (X, Y).
    if (Brush.Style == bsSolid)
        FillPixels(X, Y, measure.TextWidth(font, FPainter.device(), AText), measure.TextHeight(font, FPainter.device()),
                   Brush.Color);
    FPainter.save();
    ApplyFont();
    // drawText takes the baseline, so the ascent is added to the top edge.
    FPainter.drawText(QPoint(X, Y + measure.Ascent(font, FPainter.device())), AText);
    FPainter.restore();
}

TvelCanvas::TTextLayout TvelCanvas::LayoutText(const QString &AText, const TRect &ARect, unsigned AFlags) const
{
    const QFont font = Font.ToQFont();
    const QPaintDevice *device = FPainter.device();
    const TvelTextMeasure &measure = DefaultTextMeasure();
    const auto width = [&](const QString &s) { return measure.TextWidth(font, device, s); };
    const auto elide = [&](const QString &s) { return Elide(measure, font, device, s, ARect.Width()); };

    TTextLayout layout;
    // Prefix characters: "&x" underlines x, "&&" is one "&".
    QString text;
    if (AFlags & DT_NOPREFIX) {
        text = AText;
    } else {
        // "&File" gives "File" with Underline 0, and "A&&B" gives "A&B". A trailing "&" is kept as
        // it is, and only the first marker sets the underline.
        for (qsizetype i = 0; i < AText.size(); ++i) {
            if (AText.at(i) == u'&' && i + 1 < AText.size()) {
                ++i;
                if (AText.at(i) != u'&' && layout.Underline < 0)
                    layout.Underline = text.size();
            }
            text += AText.at(i);
        }
    }

    QStringList lines;
    if (AFlags & DT_SINGLELINE) {
        QString line = text;
        // "\r\n" is replaced first so it becomes one space, not two.
        line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        line.replace(u'\n', u' ');
        line.replace(u'\r', u' ');
        lines << ((AFlags & DT_END_ELLIPSIS) ? elide(line) : line);
    } else {
        // Underlining is kept for single lines only.
        layout.Underline = -1;
        const bool cutWords = AFlags & (DT_WORD_ELLIPSIS | DT_END_ELLIPSIS);
        QString normalised = text;
        // Every line-end form becomes "\n", so split yields one paragraph per line.
        normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        normalised.replace(u'\r', u'\n');
        for (const QString &paragraph : normalised.split(u'\n')) {
            if (!(AFlags & DT_WORDBREAK)) {
                lines << (cutWords ? elide(paragraph) : paragraph);
                continue;
            }
            QString line;
            // SkipEmptyParts collapses runs of spaces. An empty paragraph still adds one empty
            // line.
            for (const QString &word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
                const QString candidate = line.isEmpty() ? word : line + u' ' + word;
                // A line's first word is always taken, even if it is too wide, so words are never
                // split, only cut with "..." under cutWords.
                if (line.isEmpty() || width(candidate) <= ARect.Width()) {
                    line = candidate;
                } else {
                    lines << line;
                    line = word;
                }
                // The running line is cut to the box width after each word.
                if (cutWords)
                    line = elide(line);
            }
            lines << line;
        }
    }

    layout.LineHeight = measure.TextHeight(font, device);
    int y = ARect.Top;
    if (AFlags & DT_SINGLELINE) {
        // For example, Top 0, Bottom 21 and LineHeight 14 centre the line at y 3; integer division
        // rounds toward zero.
        if (AFlags & DT_BOTTOM)
            y = ARect.Bottom - layout.LineHeight;
        else if (AFlags & DT_VCENTER)
            y = (ARect.Top + ARect.Bottom - layout.LineHeight) / 2;
    }
    for (const QString &line : lines) {
        const int lineWidth = width(line);
        int x = ARect.Left;
        // A line wider than the box gets an x left of ARect.Left under DT_RIGHT or DT_CENTER.
        if (AFlags & DT_RIGHT)
            x = ARect.Right - lineWidth;
        else if (AFlags & DT_CENTER)
            x = (ARect.Left + ARect.Right - lineWidth) / 2;
        layout.Lines.append({line, QPoint(x, y), lineWidth});
        y += layout.LineHeight;
    }
    return layout;
}

int TvelCanvas::DrawText(const QString &AText, TRect &ARect, unsigned AFlags)
{
    const TTextLayout layout = LayoutText(AText, ARect, AFlags);
    // Only Right and Bottom change: Right to the widest line, Bottom to the line count times
    // LineHeight.
    if (AFlags & DT_CALCRECT) {
        int widest = 0;
        for (const TTextLine &line : layout.Lines)
            widest = std::max(widest, line.Width);
        ARect.Right = ARect.Left + widest;
        ARect.Bottom = ARect.Top + layout.Height();
        return layout.Height();
    }
    const QFont font = Font.ToQFont();
    const int ascent = DefaultTextMeasure().Ascent(font, FPainter.device());
    FPainter.save();
    if (!(AFlags & DT_NOCLIP))
        FPainter.setClipRect(RectToQRect(ARect), Qt::IntersectClip);
    for (const TTextLine &line : layout.Lines) {
        const QPoint at = line.Origin;
        if (Brush.Style == bsSolid)
            FillPixels(at.x(), at.y(), line.Width, layout.LineHeight, Brush.Color);
        ApplyFont();
        FPainter.drawText(QPoint(at.x(), at.y() + ascent), line.Text);
        // The underline is a one-pixel row just below the baseline, placed from the width of the
        // text before the marked character and as wide as that character.
        if (layout.Underline >= 0 && layout.Underline < line.Text.size())
            FillPixels(at.x() + TextWidth(line.Text.left(layout.Underline)), at.y() + ascent + 1,
                       TextWidth(line.Text.mid(layout.Underline, 1)), 1, Font.Color);
    }
    FPainter.restore();
    return layout.Height();
}

void GradientFillCanvas(TvelCanvas &ACanvas, TColor AFromColor, TColor AToColor, const TRect &ARect,
                        TGradientDirection ADirection)
{
    if (ARect.IsEmpty())
        return;
    QPainter &painter = ACanvas.Painter();
    if (ADirection == gdVertical) {
        // Rows take GradientColorAt with Top as the first position and Bottom - 1 as the last,
        // filling through the painter directly.
        for (int y = ARect.Top; y < ARect.Bottom; ++y)
            painter.fillRect(QRect(ARect.Left, y, ARect.Width(), 1),
                             ColorToQColor(GradientColorAt(ARect.Top, ARect.Bottom - 1, y, AFromColor, AToColor)));
    } else {
        for (int x = ARect.Left; x < ARect.Right; ++x)
            painter.fillRect(QRect(x, ARect.Top, 1, ARect.Height()),
                             ColorToQColor(GradientColorAt(ARect.Left, ARect.Right - 1, x, AFromColor, AToColor)));
    }
}

void DrawArrow(TvelCanvas &ACanvas, TScrollDirection ADirection, const QPoint &ALocation, int ASize)
{
    const int x = ALocation.x();
    const int y = ALocation.y();
    const int s = ASize;
    // The triangle uses the canvas's current pen and brush. For sdDown at (0, 0) with size 3 its
    // corners are (0, 0), (6, 0) and (3, 3).
    switch (ADirection) {
    case sdRight:
        ACanvas.Polygon({QPoint(x, y), QPoint(x, y + 2 * s), QPoint(x + s, y + s)});
        break;
    case sdLeft:
        ACanvas.Polygon({QPoint(x + s, y), QPoint(x + s, y + 2 * s), QPoint(x, y + s)});
        break;
    case sdDown:
        ACanvas.Polygon({QPoint(x, y), QPoint(x + 2 * s, y), QPoint(x + s, y + s)});
        break;
    case sdUp:
        ACanvas.Polygon({QPoint(x, y + s), QPoint(x + 2 * s, y + s), QPoint(x + s, y)});
        break;
    }
}

TvelImageList::TvelImageList(int AWidth, int AHeight, QObject *AParent)
    : QObject(AParent), FWidth(AWidth), FHeight(AHeight)
{}

int TvelImageList::Add(const QImage &AImage)
{
    // Premultiplied ARGB lets Draw blend by alpha. Images of another size are stretched to the
    // list's size, ignoring aspect ratio.
    QImage image = AImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.width() != FWidth || image.height() != FHeight)
        image = image.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    FImages.append(image);
    // Images are only appended, so the new image's index is always Count() - 1.
    return Count() - 1;
}

QImage TvelImageList::Image(int AIndex) const
{
    // QList::value returns a default-constructed, null QImage for an index out of range.
    return FImages.value(AIndex);
}

void TvelImageList::Draw(TvelCanvas &ACanvas, int X, int Y, int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        return;
    ACanvas.Draw(X, Y, FImages.at(AIndex));
}

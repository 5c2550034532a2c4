/*
 * Implements the status-bar panel kinds: image, text, glyph, date-time, news ticker, progress and
 * popup. Most setters call Changed(false) only when Store reports a new value, so an unchanged
 * property causes no repaint. Timer panels own a TvelTimer whose ticks reach the virtual
 * UpdateTimerTick, and each override here ends by asking for a repaint. Painting starts from
 * PaintRect and splits it between the image and the text, with any prefix drawn before the main
 * text. RegisterStatusBarPanelClasses maps each class name to a factory.
 */
#include "velStatusBarPanels.h"

#include "velMenuUtils.h"
#include "velMulDiv.h"
#include "velStatusBarClock.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr TColor PrefixColor = 0x800000;
constexpr TColor SolidBarColor = 0x800000;

TvelFont PrefixFontDefault()
{
    TvelFont font = DefaultPanelFont();
    font.Color = PrefixColor;
    return font;
}

// The long time format of a locale without its time-zone part, which a status-bar clock does
// not show.
QString WithoutTimeZone(const QString &AFormat)
{
    QString result;
    bool quoted = false;
    for (QChar c : AFormat) {
        // The quote is kept and only toggles the state, so a 't' inside a quoted literal stays in
        // the format.
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        result += c;
    }
    return result.simplified();
}

} // namespace

QString DefaultDateTimeFormat()
{
    const QLocale locale;
    return locale.dateFormat(QLocale::ShortFormat) + QStringLiteral(", ") +
           WithoutTimeZone(locale.timeFormat(QLocale::LongFormat));
}

void TvelImagePanel::SetImages(TvelImageList *Value)
{
    if (FImages == Value)
        return;
    // Only the pointer is compared, so a list whose contents change does not cause a repaint here.
    FImages = Value;
    Changed(false);
}

void TvelImagePanel::SetImageIndex(int Value)
{
    if (Store(FImageIndex, Value))
        Changed(false);
}

void TvelImagePanel::SetImageAlignment(TAlignment Value)
{
    if (Store(FImageAlignment, Value))
        Changed(false);
}

void TvelImagePanel::SetImageAllwaysEnabled(bool Value)
{
    if (Store(FImageAllwaysEnabled, Value))
        Changed(false);
}

void TvelImagePanel::SetImageOffset(int Value)
{
    if (Store(FImageOffset, Value))
        Changed(false);
}

void TvelImagePanel::DrawImage(TvelCanvas &ACanvas, int X, int Y) const
{
    if (!HasImage())
        return;
    if (Enabled() || FImageAllwaysEnabled) {
        FImages->Draw(ACanvas, X, Y, FImageIndex);
        return;
    }
    QImage image = FImages->Image(FImageIndex);
    if (image.isNull())
        return;
    // Converted so each scanline can be read and written as QRgb pixels.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            // Each pixel turns grey and loses half its alpha: an opaque pixel ends with alpha 127.
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) / 2);
        }
    }
    ACanvas.Draw(X, Y, image);
}

// The prefix font starts as the default panel font in the prefix colour.
TvelTextPanel::TvelTextPanel(TvelComponent *AOwner) : TvelImagePanel(AOwner), FPrefixFont(PrefixFontDefault()) {}

void TvelTextPanel::SetPrefixText(const QString &Value)
{
    if (Store(FPrefixText, Value))
        Changed(false);
}

void TvelTextPanel::SetPrefixFont(const TvelFont &Value)
{
    // Fonts are not compared, so every call repaints.
    FPrefixFont = Value;
    Changed(false);
}

TRect TvelTextPanel::GetImageRect() const
{
    if (!HasImage())
        return TRect();
    TRect r = PaintRect();
    // The strip is the image width plus the offset: a 16-pixel image with offset 4 takes 20 pixels
    // at the left or right edge. A centred image keeps the whole rectangle.
    const int strip = Images()->Width() + ImageOffset();
    if (ImageAlignment() == taLeftJustify)
        r.Right = r.Left + strip;
    else if (ImageAlignment() == taRightJustify)
        r.Left = r.Right - strip;
    return r;
}

TRect TvelTextPanel::GetTextRect() const
{
    TRect r = PaintRect();
    const TRect image = GetImageRect();
    if (image.IsEmpty())
        return r;
    if (ImageAlignment() == taLeftJustify)
        r.Left = image.Right;
    else if (ImageAlignment() == taRightJustify)
        r.Right = image.Left;
    else
        r = TRect();
    return r;
}

void TvelTextPanel::PaintImage(TvelCanvas &ACanvas) const
{
    const TRect r = GetImageRect();
    if (!r.IsEmpty())
        DrawImage(ACanvas, (r.Left + r.Right) / 2 - Images()->Width() / 2,
                  (r.Top + r.Bottom) / 2 - Images()->Height() / 2);
}

void TvelTextPanel::PaintPanel(TvelCanvas &ACanvas)
{
    TvelBasePanel::PaintPanel(ACanvas);
    if (!Native())
        DrawFrame(ACanvas);
    ACanvas.Brush.Style = bsClear;
    const TRect textRect = GetTextRect();
    if (!textRect.IsEmpty()) {
        // The prefix is drawn first with the same alignment. The main text then starts after the
        // prefix's width, which is measured while the canvas still holds the prefix font.
        TRect r = ApplyTextOffset(textRect);
        if (!FPrefixText.isEmpty()) {
            ACanvas.Font = FPrefixFont;
            DrawPanelText(ACanvas, FPrefixText, r, Alignment(), TextTruncation(), Enabled());
            r.Left += ACanvas.TextWidth(FPrefixText);
        }
        ACanvas.Font = Font();
        DrawPanelText(ACanvas, Text(), r, Alignment(), TextTruncation(), Enabled());
    }
    // The image is painted last, over any text.
    PaintImage(ACanvas);
}

void TvelGlyphPanel::PaintPanel(TvelCanvas &ACanvas)
{
    TvelBasePanel::PaintPanel(ACanvas);
    const TRect rect = PaintRect();
    if (!Native()) {
        FillBackground(ACanvas);
        DrawFrame(ACanvas);
    }
    TRect textRect = rect;
    if (HasImage()) {
        const int w = Images()->Width();
        const int top = rect.Top + rect.Height() / 2 - Images()->Height() / 2;
        // The image sits offset + 1 pixels in from the edge, and the text starts past it: with a
        // 16-pixel image and offset 2 the image is drawn at Left + 3 and the text starts at Left +
        // 19.
        const int gap = w + ImageOffset() + 1;
        if (ImageAlignment() == taLeftJustify) {
            DrawImage(ACanvas, rect.Left + ImageOffset() + 1, top);
            textRect.Left += gap;
        } else if (ImageAlignment() == taRightJustify) {
            DrawImage(ACanvas, rect.Right - gap, top);
            textRect.Right -= gap;
        } else {
            DrawImage(ACanvas, rect.Left + rect.Width() / 2 - w / 2, top);
            // A centred image leaves no text at all.
            return;
        }
    }
    ACanvas.Brush.Style = bsClear;
    DrawPanelText(ACanvas, Text(), ApplyTextOffset(textRect), Alignment(), TextTruncation(), Enabled());
}

TvelBaseTimerPanel::TvelBaseTimerPanel(TvelComponent *AOwner) : TvelBasePanel(AOwner), FUpdateTimer(new TvelTimer(this))
{
    FUpdateTimer->SetInterval(1000);
    FUpdateTimer->OnTimer = [this] {
        // A failing tick logs a warning instead of throwing out through the timer's callback.
        try {
            UpdateTimerTick();
        } catch (const std::exception &error) {
            qWarning("Status-bar panel timer failed: %s", error.what());
        }
    };
}

TvelBaseTimerPanel::~TvelBaseTimerPanel()
{
    // Stopped before the QObject base deletes the child timer.
    FUpdateTimer->SetEnabled(false);
}

bool TvelBaseTimerPanel::UpdateTimerRunning() const
{
    return FUpdateTimer->Enabled();
}

void TvelBaseTimerPanel::StartUpdateTimer()
{
    // When the timer is already running, a changed interval restarts it through SetInterval.
    // Otherwise SetEnabled starts a fresh period.
    FUpdateTimer->SetInterval(FUpdateInterval);
    FUpdateTimer->SetEnabled(true);
}

void TvelBaseTimerPanel::StopUpdateTimer()
{
    FUpdateTimer->SetEnabled(false);
}

TvelDateTimePanel::TvelDateTimePanel(TvelComponent *AOwner)
    : TvelBaseTimerPanel(AOwner), FFormat(DefaultDateTimeFormat())
{
    // The clock runs from construction on, with the 1000 ms default.
    StartUpdateTimer();
}

TvelDateTimePanel::~TvelDateTimePanel()
{
    StopUpdateTimer();
}

void TvelDateTimePanel::SetFormat(const QString &Value)
{
    if (Store(FFormat, Value))
        Changed(false);
}

QString TvelDateTimePanel::DisplayText() const
{
    // Formatted anew at each paint from ClockNow, so a manual clock also drives this text.
    return QLocale().toString(ClockNow(), FFormat);
}

void TvelDateTimePanel::UpdateTimerTick()
{
    // A tick only asks for a repaint; the text is formatted when the panel paints.
    Changed(false);
}

void TvelDateTimePanel::PaintPanel(TvelCanvas &ACanvas)
{
    TvelBasePanel::PaintPanel(ACanvas);
    FillBackground(ACanvas);
    DrawFrame(ACanvas);
    ACanvas.Brush.Style = bsClear;
    DrawPanelText(ACanvas, DisplayText(), ApplyTextOffset(PaintRect()), Alignment(), TextTruncation(), Enabled());
}

TvelNewsTickerPanel::TvelNewsTickerPanel(TvelComponent *AOwner) : TvelBaseTimerPanel(AOwner)
{
    // Set before any start, so the first activation scrolls every 50 ms.
    SetUpdateInterval(50);
}

void TvelNewsTickerPanel::SetActive(bool Value)
{
    if (Value == FActive)
        return;
    FActive = Value;
    if (FActive) {
        // The picture is built before the first tick can move through it.
        BuildTickerBitmap();
        StartUpdateTimer();
    } else {
        StopUpdateTimer();
    }
}

void TvelNewsTickerPanel::BuildTickerBitmap()
{
    const TRect rect = PaintRect();
    const int h = std::max(rect.Height(), 0);
    const int w = std::max(rect.Width(), 0);
    // One blank line of panel height above and below the text lines: 3 lines in a 20-pixel panel
    // give a 100-pixel picture, with line i drawn at y = (i + 1) * 20. A zero width or height
    // gives a null image.
    FBitmap = QImage(w, (static_cast<int>(FLines.size()) + 2) * h, QImage::Format_RGB32);
    if (FBitmap.isNull())
        return;
    FBitmap.fill(ColorToQColor(FillColor()));
    QPainter painter(&FBitmap);
    TvelCanvas canvas(painter);
    // A fresh picture's own font: the ticker does not take the panel's.
    canvas.Font = DefaultPanelFont();
    canvas.Brush.Color = FillColor();
    for (int i = 0; i < FLines.size(); ++i)
        canvas.TextOut(TextOffset(), (i + 1) * h, FLines.at(i));
}

void TvelNewsTickerPanel::UpdateTimerTick()
{
    ++FPos_Y;
    // The position wraps at the picture's height; with a null picture it goes back to 0 on every
    // tick.
    if (FPos_Y >= FBitmap.height())
        FPos_Y = 0;
    Changed(false);
}

void TvelNewsTickerPanel::PaintPanel(TvelCanvas &ACanvas)
{
    TvelBasePanel::PaintPanel(ACanvas);
    FillBackground(ACanvas);
    DrawFrame(ACanvas);
    const TRect r = ApplyTextOffset(PaintRect());
    if (r.IsEmpty())
        return;
    // The slice covers the rectangle; near the wrap it reaches past the picture's end, and the
    // rest shows the fill colour.
    ACanvas.Brush.Style = bsSolid;
    ACanvas.Brush.Color = FillColor();
    ACanvas.FillRect(r);
    // With a 100-pixel picture, position 90 and a 20-pixel rectangle, 10 rows are copied and the
    // rest keeps the fill colour.
    const int rows = std::min(r.Height(), FBitmap.height() - FPos_Y);
    if (rows > 0 && !FBitmap.isNull())
        ACanvas.CopyImage(r.Left, r.Top, FBitmap.copy(0, FPos_Y, std::min(r.Width(), FBitmap.width()), rows));
}

void TvelProgressPanel::UpdatePercentage()
{
    // Position 50 between 0 and 200 gives 25. When Min equals Max the old percentage stays.
    if (FMax - FMin != 0)
        FPercentage = (FPosition - FMin) / (FMax - FMin) * 100;
}

void TvelProgressPanel::SetMax(double Value)
{
    if (Value == FMax)
        return;
    FMax = Value;
    // Position is only lowered here, before the percentage is worked out again.
    if (FPosition > Value)
        FPosition = Value;
    UpdatePercentage();
    Changed(false);
}

void TvelProgressPanel::SetMin(double Value)
{
    if (Value == FMin)
        return;
    FMin = Value;
    if (Value > FPosition)
        FPosition = Value;
    UpdatePercentage();
    Changed(false);
}

void TvelProgressPanel::SetPosition(double Value)
{
    if (Value == FPosition)
        return;
    FPosition = Value > FMax ? FMax : Value < FMin ? FMin : Value;
    UpdatePercentage();
    Changed(false);
}

void TvelProgressPanel::SetPercentage(double Value)
{
    if (Value == FPercentage)
        return;
    FPercentage = std::isnan(Value) || Value < 0 ? 0 : std::min(Value, 100.0);
    // Position follows the clamped percentage: 50% between 10 and 30 gives 20.
    FPosition = FPercentage == 0 ? FMin : FMin + FPercentage / 100 * (FMax - FMin);
    Changed(false);
}

void TvelProgressPanel::SetOffset(int Value)
{
    if (Store(FOffset, std::max(Value, 0)))
        Changed(false);
}

void TvelProgressPanel::SetSmooth(bool Value)
{
    if (Store(FSmooth, Value))
        Changed(false);
}

void TvelProgressPanel::SetColorStart(TColor Value)
{
    if (Store(FColorStart, Value))
        Changed(false);
}

void TvelProgressPanel::SetColorEnd(TColor Value)
{
    if (Store(FColorEnd, Value))
        Changed(false);
}

void TvelProgressPanel::SetGradientStyle(TProgressGradientStyle Value)
{
    if (Store(FGradientStyle, Value))
        Changed(false);
}

void TvelProgressPanel::StepIt()
{
    // Passing Max sends Position to 0, which SetPosition raises to Min when Min is above 0.
    if (FPosition + FStep <= FMax)
        SetPosition(FPosition + FStep);
    else
        SetPosition(0);
}

void TvelProgressPanel::PaintPanel(TvelCanvas &ACanvas)
{
    FillBackground(ACanvas);
    DrawFrame(ACanvas);
    // At 0% only the background and frame are drawn.
    if (!(FPercentage > 0))
        return;
    const TRect outer = ApplyTextOffset(PaintRect());
    const TRect inner(outer.Left + FOffset, outer.Top + FOffset, outer.Right - FOffset, outer.Bottom - FOffset);
    // The bar's share of the inner width: 25% of 200 pixels gives 50, so the bar runs from Left to
    // Left + 49.
    const int d = RoundHalfToEven(inner.Width() * FPercentage / 100);
    const TRect bar(inner.Left, inner.Top, inner.Left + d - 1, inner.Bottom);
    // A one-pixel share gives a bar with no width, and nothing is drawn.
    if (bar.Right == inner.Left)
        return;
    // The reversed styles swap the colours, so the gradient runs from ColorEnd on the starting
    // edge.
    const bool reversed = FGradientStyle == gtRightLeft || FGradientStyle == gtBottomTop;
    const TColor from = reversed ? FColorEnd : FColorStart;
    const TColor to = reversed ? FColorStart : FColorEnd;
    ACanvas.Pen.Style = psSolid;
    switch (FGradientStyle) {
    case gtSolid:
        // The fill leaves out the bar's right edge column.
        ACanvas.Brush.Color = SolidBarColor;
        ACanvas.FillRect(bar);
        break;
    case gtLeftRight:
    case gtRightLeft:
        // Every column from bar.Left to bar.Right, both included, gets its own pen colour.
        for (int x = bar.Left; x <= bar.Right; ++x) {
            ACanvas.Pen.Color = GradientColorAt(bar.Left, bar.Right, x, from, to);
            ACanvas.MoveTo(x, bar.Top);
            ACanvas.LineTo(x, bar.Bottom);
        }
        break;
    case gtTopBottom:
    case gtBottomTop:
        for (int y = bar.Top; y <= bar.Bottom; ++y) {
            ACanvas.Pen.Color = GradientColorAt(bar.Top, bar.Bottom, y, from, to);
            ACanvas.MoveTo(bar.Left, y);
            ACanvas.LineTo(bar.Right, y);
        }
        break;
    }
}

TvelPopupPanel::TvelPopupPanel(TvelComponent *AOwner) : TvelTextPanel(AOwner) {}

TfrmStatusBarPopup *TvelPopupPanel::Popup()
{
    return TfrmStatusBarPopup::Popup(Parent(), FPopupSettings);
}

void TvelPopupPanel::DblClick()
{
    // The guard notices when the double-click handler deletes the panel, so no popup opens for a
    // panel that is gone.
    QPointer<TvelPopupPanel> self = this;
    TvelTextPanel::DblClick();
    if (self && FPopupSettings.PopupOnDblClick)
        Popup();
}

void TvelPopupPanel::PaintPanel(TvelCanvas &ACanvas)
{
    if (!Native()) {
        FillBackground(ACanvas);
        DrawFrame(ACanvas);
    }
    ACanvas.Brush.Style = bsClear;
    TRect r = ApplyTextOffset(PaintRect());
    // The room for the image comes off the side given by the text alignment, by the image width
    // alone.
    if (HasImage()) {
        if (Alignment() == taLeftJustify)
            r.Left += Images()->Width();
        else if (Alignment() == taRightJustify)
            r.Right -= Images()->Width();
    }
    if (!PrefixText().isEmpty()) {
        ACanvas.Font = PrefixFont();
        DrawPanelText(ACanvas, PrefixText(), r, Alignment(), TextTruncation(), Enabled());
        r.Left += ACanvas.TextWidth(PrefixText());
    }
    ACanvas.Font = Font();
    DrawPanelText(ACanvas, Text(), r, Alignment(), TextTruncation(), Enabled());
    PaintImage(ACanvas);
}

void RegisterStatusBarPanelClasses()
{
    // Each registered name matches the ClassName that the created panel reports.
    RegisterPanelClass(QStringLiteral("TvelTextPanel"),
                       [](TvelComponent *AOwner) { return new TvelTextPanel(AOwner); });
    RegisterPanelClass(QStringLiteral("TvelGlyphPanel"),
                       [](TvelComponent *AOwner) { return new TvelGlyphPanel(AOwner); });
    RegisterPanelClass(QStringLiteral("TvelDateTimePanel"),
                       [](TvelComponent *AOwner) { return new TvelDateTimePanel(AOwner); });
    RegisterPanelClass(QStringLiteral("TvelNewsTickerPanel"),
                       [](TvelComponent *AOwner) { return new TvelNewsTickerPanel(AOwner); });
    RegisterPanelClass(QStringLiteral("TvelProgressPanel"),
                       [](TvelComponent *AOwner) { return new TvelProgressPanel(AOwner); });
    RegisterPanelClass(QStringLiteral("TvelPopupPanel"),
                       [](TvelComponent *AOwner) { return new TvelPopupPanel(AOwner); });
}

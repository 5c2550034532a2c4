/*
 * Builds a frameless notice window and runs its life as a small state machine kept in FTimerState.
 * Popup creates the form, ApplyPopupSettings fills the labels and sizes the form to the measured
 * text, and SlideIn places it just below the screen and starts the step timer. FStepTimer either
 * moves the form up one pixel per tick while sliding or lowers the alpha by one per tick while
 * fading. FTmr waits out the showing time and then polls the cursor. A cursor move or a left click
 * starts the fade, and at alpha 0 the form closes and deletes itself.
 */
#include "velStatusBarPopupForm.h"

#include "velStatusBarClock.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {

constexpr int DesignWidth = 288;
constexpr int DesignHeight = 69;
// Times in milliseconds: the least showing time, the cursor poll interval, and the pause between
// slide steps and between fade steps.
constexpr int ShowingTime = 3000;
constexpr int MousePollTime = 250;
constexpr int SlideStepTime = 2;
constexpr int FadeStepTime = 3;

// The rectangle the whole text needs on ALabel: its lines one below the other, none wrapped.
QSize MeasureText(const QLabel *ALabel, const QStringList &ALines)
{
    const TvelTextMeasure &measure = DefaultTextMeasure();
    int width = 0;
    for (const QString &line : ALines)
        width = std::max(width, measure.TextWidth(ALabel->font(), ALabel, line));
    // An empty list still counts as one line, so an empty text gets one line's height rather than
    // 0; three lines of height 13 give 39.
    const int lines = static_cast<int>(std::max<qsizetype>(ALines.size(), 1));
    return QSize(width, measure.TextHeight(ALabel->font(), ALabel) * lines);
}

void ApplyFont(QLabel *ALabel, const TvelFont &AFont)
{
    ALabel->setFont(AFont.ToQFont());
    // QLabel draws its text in the palette's WindowText role, so the font's colour is set there.
    QPalette palette = ALabel->palette();
    palette.setColor(QPalette::WindowText, ColorToQColor(AFont.Color));
    ALabel->setPalette(palette);
}

QLabel *MakeLabel(QWidget *AParent, const char *AName)
{
    auto *label = new QLabel(AParent);
    label->setObjectName(QString::fromLatin1(AName));
    // Clicks on the pictures and texts reach the form, as on its shape.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QStyle::StandardPixmap StandardIcon(TPopupImageType AType)
{
    switch (AType) {
    case TPopupImageType::Warning:
        return QStyle::SP_MessageBoxWarning;
    case TPopupImageType::Error:
        return QStyle::SP_MessageBoxCritical;
    case TPopupImageType::Information:
        return QStyle::SP_MessageBoxInformation;
    // Confirmation falls here; ApplyPopupSettings never passes Custom.
    default:
        return QStyle::SP_MessageBoxQuestion;
    }
}

} // namespace

TvelPopupPanelSettings::TvelPopupPanelSettings()
{
    // Both fonts start as DefaultPanelFont, and only the title is made bold.
    TitleFont.Style = fsBold;
}

QSize PopupFormSize(const QSize &ATextSize)
{
    // Gives 32 pixels of margin across and 48 down (the text label starts at y 46), with a floor
    // of 200 x 70. A 150 x 13 text gives 200 x 70, and a 300 x 39 text gives 332 x 87.
    return QSize(std::max(ATextSize.width() + 32, 200), std::max(ATextSize.height() + 48, 70));
}

TPopupSlidePath PopupSlidePath(const QRect &AMonitor, const QRect &AWorkArea, const QSize &AFormSize)
{
    TPopupSlidePath path;
    // Bottoms are top + height, one past the last pixel.
    const int monitorBottom = AMonitor.top() + AMonitor.height();
    const int workAreaBottom = AWorkArea.top() + AWorkArea.height();
    // The form starts wholly below the monitor, with its right edge one pixel inside the work
    // area's right end.
    path.Start = QPoint(AWorkArea.left() + AWorkArea.width() - AFormSize.width() - 1, monitorBottom);
    // For example, a 1080-high monitor, a work area ending at 1040 and a 70-high form give n = 110
    // and 111 steps. The form ends at y 969, with its bottom at 1039.
    const int n = monitorBottom + AFormSize.height() - workAreaBottom;
    // A negative distance gives no steps rather than a negative count.
    path.Steps = std::max(n + 1, 0);
    path.End = path.Start - QPoint(0, path.Steps);
    return path;
}

TfrmStatusBarPopup *TfrmStatusBarPopup::Popup(QWidget *AOwner, const TvelPopupPanelSettings &ASettings)
{
    // The owner's top-level window owns the notice. The settings come before SlideIn, because the
    // slide path uses the final size.
    auto *form = new TfrmStatusBarPopup(AOwner ? AOwner->window() : nullptr);
    form->ApplyPopupSettings(ASettings);
    form->SlideIn();
    return form;
}

TfrmStatusBarPopup::TfrmStatusBarPopup(QWidget *AOwner)
    : QWidget(AOwner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      FImage1(MakeLabel(this, "Image1")), FTitle(MakeLabel(this, "lblTitle")), FText(MakeLabel(this, "lblText")),
      FTmr(new TvelTimer(this)), FStepTimer(new TvelTimer(this))
{
    setObjectName(QStringLiteral("frmStatusBarPopup"));
    // The form deletes itself after close(), so the pointer Popup returns must not be kept past
    // the fade.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Only the rounded shape and what lies on it show.
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    // This is the design size until ApplyPopupSettings resizes the form to its text.
    resize(DesignWidth, DesignHeight);

    FImage1->setGeometry(8, 8, 32, 32);
    FImage1->setAlignment(Qt::AlignCenter);
    FTitle->move(50, 15);
    FText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LayoutText();

    FTmr->SetInterval(ShowingTime);
    FTmr->OnTimer = [this] { PopupTimerTick(); };
    FStepTimer->OnTimer = [this] { StepTimerTick(); };
    // Opacity starts at 224 of 255. A fade from here takes 224 steps of 3 ms.
    SetAlphaBlendValue(224);
}

TfrmStatusBarPopup::~TfrmStatusBarPopup() = default;

// Runs from the constructor, after new settings and on every resize, so the text label follows the
// form.
void TfrmStatusBarPopup::LayoutText()
{
    // Anchored to all four sides, but never shorter than its text.
    FText->setGeometry(8, 46, width() - 16, std::max(height() - 54, FTextHeight));
}

void TfrmStatusBarPopup::ApplyPopupSettings(const TvelPopupPanelSettings &ASettings)
{
    ApplyFont(FTitle, ASettings.TitleFont);
    FTitle->setText(ASettings.Title);
    FTitle->adjustSize();
    ApplyFont(FText, ASettings.TextFont);
    FText->setText(ASettings.Text.join(QLatin1Char('\n')));

    // Measures with FText's font, which ApplyFont has just set.
    const QSize text = MeasureText(FText, ASettings.Text);
    // Stored before resize, because the resize event's LayoutText reads it.
    FTextHeight = text.height();
    resize(PopupFormSize(text));
    // A hidden widget gets its resize event only when shown, so the label is laid out here
    // directly.
    LayoutText();

    // A non-Custom type takes the style's standard icon. Custom takes Picture if it is set, else
    // image ImageIndex of Images, else an empty pixmap that clears the label.
    QPixmap picture;
    if (ASettings.ImageType != TPopupImageType::Custom)
        picture = QApplication::style()->standardIcon(StandardIcon(ASettings.ImageType)).pixmap(32, 32);
    else if (!ASettings.Picture.isNull())
        picture = QPixmap::fromImage(ASettings.Picture);
    else if (ASettings.Images && ASettings.ImageIndex >= 0)
        picture = QPixmap::fromImage(ASettings.Images->Image(ASettings.ImageIndex));
    FImage1->setPixmap(picture);
}

void TfrmStatusBarPopup::SlideIn()
{
    QWidget *owner = parentWidget();
    // Uses the owner's screen, or the primary screen when there is no owner.
    QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const TPopupSlidePath path = PopupSlidePath(screen->geometry(), screen->availableGeometry(), size());
    // Moved before show() so the form never appears at its old place.
    move(path.Start);
    show();
    FTimerState = tsSliding;
    FStepsLeft = path.Steps;
    FStepTimer->SetInterval(SlideStepTime);
    FStepTimer->SetEnabled(true);
    // With no steps no tick would ever end the slide, so the tick runs at once and goes straight
    // to showing.
    if (FStepsLeft == 0)
        StepTimerTick();
}

// Serves both the slide and the fade, told apart by FTimerState. The tick that brings the count to
// 0 also finishes, so no extra tick is needed.
void TfrmStatusBarPopup::StepTimerTick()
{
    if (FStepsLeft > 0) {
        --FStepsLeft;
        if (FTimerState == tsSliding)
            move(x(), y() - 1);
        else
            SetAlphaBlendValue(FAlphaBlendValue - 1);
    }
    if (FStepsLeft > 0)
        return;
    FStepTimer->SetEnabled(false);
    if (FTimerState == tsFading) {
        close();
        return;
    }
    // PopupTimerTick takes a fresh position when the showing time ends, and the later polls
    // compare against that one.
    FMousePos = ClockCursorPos();
    FTimerState = tsShowing;
    FTmr->SetInterval(ShowingTime);
    FTmr->SetEnabled(true);
}

void TfrmStatusBarPopup::PopupTimerTick()
{
    // FTmr is used one shot at a time and is re-enabled only where another wait is wanted.
    FTmr->SetEnabled(false);
    if (FTimerState == tsShowing) {
        FMousePos = ClockCursorPos();
        FTimerState = tsWaitingForMouse;
        FTmr->SetInterval(MousePollTime);
        FTmr->SetEnabled(true);
        return;
    }
    // Any cursor move since the showing time ended starts the fade; otherwise polling goes on
    // every 250 ms.
    if (ClockCursorPos() != FMousePos)
        FadeOutAndClose();
    else
        FTmr->SetEnabled(true);
}

void TfrmStatusBarPopup::FadeOutAndClose()
{
    // A second click during the fade is ignored, so the fade never restarts.
    if (FTimerState == tsFading)
        return;
    FTmr->SetEnabled(false);
    FTimerState = tsFading;
    // One step per alpha unit down to 0.
    FStepsLeft = FAlphaBlendValue;
    // Called during the slide, this stops the form where it is and fades it from there.
    FStepTimer->SetEnabled(false);
    FStepTimer->SetInterval(FadeStepTime);
    FStepTimer->SetEnabled(true);
    // At alpha 0 already, the form closes at once.
    if (FStepsLeft == 0)
        StepTimerTick();
}

void TfrmStatusBarPopup::SetAlphaBlendValue(int Value)
{
    // Qt opacity runs from 0.0 to 1.0, so the clamped 0–255 value is scaled.
    FAlphaBlendValue = std::clamp(Value, 0, 255);
    setWindowOpacity(FAlphaBlendValue / 255.0);
}

void TfrmStatusBarPopup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The corner radius is an eighth of the shorter side, so a 200 x 70 form gets 8.75.
    const int s = std::min(width(), height());
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    // Width and height minus 1 keep the one-pixel outline inside the widget.
    painter.drawRoundedRect(QRect(0, 0, width() - 1, height() - 1), s / 8.0, s / 8.0);
}

void TfrmStatusBarPopup::mousePressEvent(QMouseEvent *AEvent)
{
    // Clicks on the labels arrive here too, since the labels pass mouse events through.
    if (AEvent->button() == Qt::LeftButton)
        FadeOutAndClose();
}

void TfrmStatusBarPopup::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    LayoutText();
}

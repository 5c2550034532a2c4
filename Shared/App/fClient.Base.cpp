/*
 * Draws and drives the busy overlay of the client's tab pages and gives those pages their close
 * and release behaviour. SetFormIsBusy shows the transparent panel over the form, centres the
 * marquee bar on it with BusyProgressBarRect and enables the bar; the bar's enabled state starts
 * and stops its timer. resizeEvent keeps panel and bar in step with the form. closeEvent and
 * ReleaseWhenIdle both look at the busy flag: a busy form refuses to close, and a release asked
 * for while busy waits until SetFormIsBusy(false).
 */
#include "fClient.Base.h"

#include "Shared.Base.Utils.h"
#include "Shared.EventGuard.h"
#include "Shared.ManagerContainer.h"
#include "Shared.TDIManager.Intf.h"
#include "cxvelPanel.h"
#include "fClient.Base.Main.h"
#include "velColors.h"
#include "velMenuActions.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>

namespace {

constexpr TColor clGray = 0x808080;
// The bar's blocks, and its frame in a grey that shows on the grey pages.
constexpr TColor BusyBarColor = 139;
constexpr TColor BusyFrameColor = 0xC0C0C0;
constexpr int BusyBlockWidth = 7;
constexpr int BusyBlockGap = 2;
constexpr int BusyMarqueeBlocks = 6;
constexpr int BusyStepInterval = 40;

constexpr QSize BusyOverlayDesignSize(512, 350);
constexpr QRect BusyBarDesignRect(19, 66, 216, 21);
constexpr QSize BusyBarMaximum(400, 60);

} // namespace

TBusyProgressBar::TBusyProgressBar(QWidget *AParent) : QWidget(AParent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    FTimer.setInterval(BusyStepInterval);
    connect(&FTimer, &QTimer::timeout, this, &TBusyProgressBar::Step);
    setEnabled(false);
}

void TBusyProgressBar::SetText(const QString &AText)
{
    FText = AText;
    repaint();
}

void TBusyProgressBar::Step()
{
    // run is the marquee's full length, 6 blocks of 7 pixels plus a 2-pixel gap each, 54. Once
    // past the right edge the marquee restarts at -54, wholly left of the visible part, and slides
    // back in at 2 pixels per tick.
    const int run = BusyMarqueeBlocks * (BusyBlockWidth + BusyBlockGap);
    FPosition += 2;
    if (FPosition > width())
        FPosition = -run;
    update();
}

void TBusyProgressBar::changeEvent(QEvent *AEvent)
{
    // The timer follows the enabled state, so setEnabled is the bar's start and stop; the
    // constructor leaves it disabled and idle.
    if (AEvent->type() == QEvent::EnabledChange) {
        if (isEnabled())
            FTimer.start();
        else
            FTimer.stop();
    }
    QWidget::changeEvent(AEvent);
}

void TBusyProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // One pixel less on the right and bottom, because a 1-pixel pen draws a rectangle one pixel
    // larger than the one it is given.
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    painter.setPen(ColorToQColor(BusyFrameColor));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);

    const QRect inner = rect().adjusted(2, 2, -2, -2);
    // Blocks are clipped to the inside of the frame, so those at a negative position or past the
    // right edge leave the frame untouched; clipping is off again before the text, which may span
    // the whole bar.
    painter.setClipRect(inner);
    for (int i = 0; i < BusyMarqueeBlocks; ++i) {
        const int left = inner.left() + FPosition + i * (BusyBlockWidth + BusyBlockGap);
        painter.fillRect(QRect(left, inner.top(), BusyBlockWidth, inner.height()), ColorToQColor(BusyBarColor));
    }
    painter.setClipping(false);
    if (!FText.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter, FText);
    }
}

QRect BusyProgressBarRect(const QSize &AOverlay)
{
    // Example: an overlay of 600 x 400 gives a width of 216 + 600 - 512 = 304 and a height of 21 +
    // 400 - 350 = 71, capped to 60, so the bar lies at (300 - 152, 200 - 30) = (148, 170), 304 x
    // 60.
    const int width =
        qBound(0, BusyBarDesignRect.width() + AOverlay.width() - BusyOverlayDesignSize.width(), BusyBarMaximum.width());
    const int height = qBound(0, BusyBarDesignRect.height() + AOverlay.height() - BusyOverlayDesignSize.height(),
                              BusyBarMaximum.height());
    return QRect(AOverlay.width() / 2 - width / 2, AOverlay.height() / 2 - height / 2, width, height);
}

TfrmClientBase::TfrmClientBase(QWidget *AParent) : TfrmBaseShared(AParent)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColorToQColor(clGray));
    setPalette(palette);
    setAutoFillBackground(true);

    pnlBusy = new TcxvelPanel(this);
    pnlBusy->setObjectName(QStringLiteral("pnlBusy"));
    pnlBusy->SetTransparent(true);
    pnlBusy->SetTabStop(false);
    pnlBusy->hide();
    pnlBusy->setGeometry(rect());

    pbProgressOverall = new TBusyProgressBar(pnlBusy);
    pbProgressOverall->setObjectName(QStringLiteral("pbProgressOverall"));
    pbProgressOverall->setGeometry(BusyBarDesignRect);
}

TfrmClientBase::~TfrmClientBase() = default;

void TfrmClientBase::AfterCreate(bool &)
{
    FTestMode = FindCmdLineSwitch(QStringLiteral("testmode"));
    FTesterUI = FindCmdLineSwitch(QStringLiteral("testerui"));
}

void TfrmClientBase::SetFormIsBusy(bool Value)
{
    FFormIsBusy = Value;
    if (Value) {
        // Raised so the overlay lies above the children that derived forms add after this base's
        // constructor.
        pnlBusy->setGeometry(rect());
        pnlBusy->show();
        pnlBusy->raise();
        pbProgressOverall->setGeometry(BusyProgressBarRect(pnlBusy->size()));
        pbProgressOverall->setEnabled(true);
    } else {
        pnlBusy->hide();
        pbProgressOverall->setEnabled(false);
        // A release asked for while busy happens here, once the form is no longer busy.
        if (FReleaseWhenIdle)
            deleteLater();
    }
}

void TfrmClientBase::SetBusyText(const QString &Value)
{
    FBusyText = Value;
    pbProgressOverall->SetText(Value);
}

IClientMainForm *TfrmClientBase::GetMainForm() const
{
    if (auto *mainForm = dynamic_cast<IClientMainForm *>(ApplicationMainForm()))
        return mainForm;
    ShowPlainMessage(QApplication::applicationName(),
                     QStringLiteral("fBase::Critical Error:\nUnable to locate MainForm Interface.\nApplication will "
                                    "close."),
                     mtError, {mbOK});
    // exit only tells the event loop to end, so the caller still receives null and runs on until
    // control returns to the loop.
    QCoreApplication::exit(0);
    return nullptr;
}

QString TfrmClientBase::TranslateText(const QString &AText)
{
    return TranslateDefault(AText);
}

void TfrmClientBase::ReleaseWhenIdle()
{
    FReleaseWhenIdle = true;
    if (!FFormIsBusy)
        deleteLater();
}

bool TfrmClientBase::IsOnTab() const
{
    try {
        // The manager is looked up on every call; when none is registered the form counts as not
        // on a tab.
        const std::shared_ptr<ISharedTDIManager> manager = ResolveManager<ISharedTDIManager>();
        for (int i = 0; i < manager->GetFormCount(); ++i)
            if (manager->GetTDIForm(i).Form == this)
                return true;
    } catch (const EResolveException &) {
        // No manager, so no tab.
    }
    return false;
}

void TfrmClientBase::closeEvent(QCloseEvent *AEvent)
{
    // Checked first, so a form shown modally passes the close on to the base even while busy.
    if (IsShowingModal()) {
        TfrmBaseShared::closeEvent(AEvent);
        return;
    }
    if (FFormIsBusy) {
        AEvent->ignore();
        return;
    }
    if (!IsOnTab()) {
        TfrmBaseShared::closeEvent(AEvent);
        return;
    }
    // The tab closes from the event loop: the form may be asking from inside its own handlers.
    AEvent->ignore();
    RunGuarded([this] { ResolveManager<ISharedTDIManager>()->CloseFormDeferred(this); });
}

void TfrmClientBase::resizeEvent(QResizeEvent *AEvent)
{
    TfrmBaseShared::resizeEvent(AEvent);
    pnlBusy->setGeometry(rect());
    if (FFormIsBusy)
        pbProgressOverall->setGeometry(BusyProgressBarRect(pnlBusy->size()));
}

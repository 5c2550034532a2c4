/*
 * Runs one popup animation at a time on a single shared object that fades a window's opacity up or
 * slides a snapshot of it in behind a growing mask. Start records the window, its size, its global
 * rectangle and the pointer's position, then arms a single-shot timer whose RunPass turns the
 * clock into a level in steps of 16 and queues Step through the event loop. Each queued step
 * carries the generation current when it was posted, so steps of an earlier animation do nothing.
 * Stop and Finish restore the window's full opacity or clear its mask, show it, and emit
 * AnimationFinished.
 */
#include "velMenuAnimation.h"

#include "velMulDiv.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// Shows the snapshot at the slide offset above the window's own children while it slides.
class TvelAnimationCover : public QWidget
{
public:
    // Mouse events pass through the cover to the window, and it covers the whole window above the
    // other children.
    TvelAnimationCover(QWidget *AWindow, const QPixmap &ASnapshot) : QWidget(AWindow), FSnapshot(ASnapshot)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(AWindow->rect());
        raise();
    }
    void SetOffset(const QPoint &AOffset)
    {
        FOffset = AOffset;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawPixmap(FOffset, FSnapshot);
    }

private:
    QPixmap FSnapshot;
    QPoint FOffset;
};

qint64 SteadyMilliseconds()
{
    // The first call starts the shared timer, so times count from that moment and only differences
    // between calls matter.
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

} // namespace

TvelAnimationLevel MenuAnimationLevel(qint64 AElapsed, int ADuration)
{
    // The clamp keeps 255 times the elapsed time inside int. With 255 ms, 100 ms elapsed gives Raw
    // 100; the & ~15 cuts it to Level 96.
    const int elapsed = static_cast<int>(std::clamp<qint64>(AElapsed, INT32_MIN / 256, INT32_MAX / 256));
    const int raw = MulDiv(255, elapsed, ADuration);
    return {raw, raw & ~15};
}

bool MenuAnimationOver(const TvelAnimationLevel &ALevel, qint64 AElapsed, int ADuration)
{
    return ALevel.Level < 0 || ALevel.Level >= 255 || AElapsed >= ADuration;
}

int MenuAnimationSleep(int AShownLevel, int ARaw, int ADuration)
{
    // Waits until Raw reaches the next multiple of 16 above the shown level: shown 96, Raw 100,
    // 255 ms gives (96-100+16)*255/255 = 12 ms.
    return std::max(1, MulDiv(AShownLevel - ARaw + 16, ADuration, 255));
}

QPoint MenuAnimationSlideOffset(int AWidth, int AHeight, int ALevel, TvelAnimationDirection ADirections)
{
    int a = 0;
    // At level 0 the picture stands a full height above, and at 255 at (0, 0). With height 255 and
    // level 96, adDown gives 96-255 = -159.
    if (ADirections & adDown)
        a = MulDiv(AHeight, ALevel, 255) - AHeight;
    else if (ADirections & adUp)
        a = AHeight - MulDiv(AHeight, ALevel, 255);
    int c = 0;
    if (ADirections & adRight)
        c = MulDiv(AWidth, ALevel, 255) - AWidth;
    else if (ADirections & adLeft)
        c = AWidth - MulDiv(AWidth, ALevel, 255);
    return QPoint(c, a);
}

TvelMenuAnimation &TvelMenuAnimation::Instance()
{
    // The QPointer lets a new object be made if the application object has already deleted the old
    // one.
    static QPointer<TvelMenuAnimation> instance;
    if (!instance)
        instance = new TvelMenuAnimation(QCoreApplication::instance());
    return *instance;
}

TvelMenuAnimation::TvelMenuAnimation(QObject *AParent)
    : QObject(AParent), FTimer(new QTimer(this)), FClock(SteadyMilliseconds), FCursorPos([] { return QCursor::pos(); })
{
    FTimer->setSingleShot(true);
    connect(FTimer, &QTimer::timeout, this, &TvelMenuAnimation::RunPass);
}

void TvelMenuAnimation::SetClock(std::function<qint64()> AClock)
{
    // An empty function brings back the steady clock.
    FClock = AClock ? std::move(AClock) : std::function<qint64()>(SteadyMilliseconds);
}

void TvelMenuAnimation::SetCursorPos(std::function<QPoint()> ACursorPos)
{
    FCursorPos = ACursorPos ? std::move(ACursorPos) : [] { return QCursor::pos(); };
}

void TvelMenuAnimation::Start(QWidget *AWnd, int ADuration, bool ABlend, TvelAnimationDirection ADirections)
{
    // A running animation ends, with its window shown complete, before the new one takes its
    // place.
    Stop(nullptr);
    if (!AWnd)
        return;
    FWindow = AWnd;
    // The duration is at least 1 because it divides in MulDiv.
    FDuration = std::max(1, ADuration);
    FDirections = ADirections;
    // Opacity is the platform's business; where it has none the window shows at once.
    FLayered = ABlend;
    FFinished = false;
    FStepInFlight = false;
    FSlideOffset = QPoint();
    FCursor = FCursorPos();
    // The rectangle is kept in screen coordinates because the pointer's position is compared with
    // it.
    FClientRect = QRect(AWnd->mapToGlobal(QPoint(0, 0)), AWnd->size());
    FWidth = AWnd->width();
    FHeight = AWnd->height();
    // The picture is taken before the window shows, and the cover paints it while the window
    // slides.
    FSnapshot = AWnd->grab();
    FDestroyedConnection = connect(AWnd, &QObject::destroyed, this, &TvelMenuAnimation::WindowDestroyed);
    AWnd->setAttribute(Qt::WA_ShowWithoutActivating);
    if (FLayered) {
        FShownLevel = 32;
        AWnd->setWindowOpacity(FShownLevel / 255.0);
        AWnd->show();
    } else {
        // Nothing of the window shows until a step reveals part of it.
        FShownLevel = 0;
        FCover = new TvelAnimationCover(AWnd, FSnapshot);
    }
    FRunning = true;
    // Steps still queued for an earlier animation see a different generation and are dropped.
    ++FGeneration;
    FStartTime = FClock();
    Schedule(0);
}

void TvelMenuAnimation::Schedule(int AMilliseconds)
{
    // When a test drives the passes itself, no timer is started.
    if (FTimerDriven)
        FTimer->start(AMilliseconds);
}

void TvelMenuAnimation::PostStep()
{
    const quint32 generation = FGeneration;
    QMetaObject::invokeMethod(
        this, [this, generation] { Step(generation); }, Qt::QueuedConnection);
}

void TvelMenuAnimation::RunPass()
{
    // After EndLoop nothing more is scheduled, and the queued step performs the stop.
    if (!FRunning || FFinished)
        return;
    const qint64 elapsed = FClock() - FStartTime;
    const TvelAnimationLevel level = MenuAnimationLevel(elapsed, FDuration);
    if (MenuAnimationOver(level, elapsed, FDuration)) {
        EndLoop();
        return;
    }
    const QPoint cursor = FCursorPos();
    if (cursor != FCursor) {
        // The pointer reached the popup: the user wants it now.
        if (FClientRect.contains(cursor)) {
            EndLoop();
            return;
        }
        FCursor = cursor;
    }
    if (level.Level > FShownLevel) {
        FShownLevel = level.Level;
        // At most one step waits in the queue. A later pass only raises FShownLevel, which that
        // step then reads.
        if (!FStepInFlight) {
            FStepInFlight = true;
            PostStep();
        }
        Schedule(0);
        return;
    }
    // The level has not yet reached the next multiple of 16, so the timer sleeps until it is due.
    Schedule(MenuAnimationSleep(FShownLevel, level.Raw, FDuration));
}

void TvelMenuAnimation::EndLoop()
{
    FFinished = true;
    PostStep();
}

void TvelMenuAnimation::Step(quint32 AGeneration)
{
    if (AGeneration != FGeneration || !FRunning)
        return;
    if (FFinished) {
        Stop(FWindow);
        return;
    }
    if (FLayered) {
        FWindow->setWindowOpacity(FShownLevel / 255.0);
    } else {
        FSlideOffset = MenuAnimationSlideOffset(FWidth, FHeight, FShownLevel, FDirections);
        // The visible part is where the shifted picture overlaps the window. With an empty overlap
        // the window is neither masked nor shown.
        const QRect visible = QRect(FSlideOffset, QSize(FWidth, FHeight)) & QRect(0, 0, FWidth, FHeight);
        if (!visible.isEmpty()) {
            FWindow->setMask(QRegion(visible));
            if (FCover)
                static_cast<TvelAnimationCover *>(FCover.data())->SetOffset(FSlideOffset);
            ShowWindow();
        }
    }
    // Clearing the flag lets the next pass queue a new step.
    FStepInFlight = false;
}

void TvelMenuAnimation::ShowWindow()
{
    if (FWindow && !FWindow->isVisible())
        FWindow->show();
}

void TvelMenuAnimation::Stop(QWidget *AWnd)
{
    // A null AWnd stops any animation. A stop for another window is ignored.
    if (!FRunning || (AWnd && AWnd != FWindow))
        return;
    FTimer->stop();
    Finish();
}

void TvelMenuAnimation::Finish()
{
    // The window is taken before FWindow is cleared, so it can still be restored below.
    QWidget *window = FWindow.data();
    disconnect(FDestroyedConnection);
    FRunning = false;
    FFinished = false;
    FStepInFlight = false;
    FSnapshot = QPixmap();
    FWindow = nullptr;
    // A window that is already gone is not touched, and no finish signal is sent for it.
    if (!window)
        return;
    if (FLayered)
        window->setWindowOpacity(1.0);
    else
        window->clearMask();
    delete FCover.data();
    FSlideOffset = QPoint();
    if (!window->isVisible())
        window->show();
    emit AnimationFinished(window);
}

void TvelMenuAnimation::WindowDestroyed()
{
    // The window is going: end the animation and let nothing touch it again.
    FTimer->stop();
    // Clearing both pointers makes Finish return before it touches the window or its cover.
    FWindow = nullptr;
    FCover = nullptr;
    Finish();
}

void StartMenuAnimation(QWidget *AWnd, int ADuration, bool ABlend, TvelAnimationDirection ADirections)
{
    TvelMenuAnimation::Instance().Start(AWnd, ADuration, ABlend, ADirections);
}

void StepMenuAnimation(quint32 AGeneration)
{
    TvelMenuAnimation::Instance().Step(AGeneration);
}

void StopMenuAnimation(QWidget *AWnd)
{
    TvelMenuAnimation::Instance().Stop(AWnd);
}

void FinalizeMenuAnimation()
{
    // Without an application object, Instance would make an object with nothing to own it.
    if (QCoreApplication::instance())
        TvelMenuAnimation::Instance().Stop(nullptr);
}

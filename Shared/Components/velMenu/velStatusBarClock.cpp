/*
 * Routes the status bar's time, pointer position and timers through either Qt's real clock or the
 * one TvelManualClock that may exist. Each TvelTimer adds itself to a global list when built and
 * removes itself when destroyed. Restart either starts the underlying QTimer or sets a due time on
 * the manual clock's elapsed count. Building or destroying the manual clock restarts every enabled
 * timer on the other source. Advance runs the due timers one at a time, by due time and then by
 * start order.
 */
#include "velStatusBarClock.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>

#include <algorithm>
#include <vector>

namespace {

// The single manual clock, set by its constructor and cleared by its destructor; null means every
// reading comes from the real clock.
TvelManualClock *ManualClock = nullptr;
quint64 NextStartOrder = 0;

// Every live timer, so the manual clock can find those that fall due. Main thread only.
std::vector<TvelTimer *> &LiveTimers()
{
    static std::vector<TvelTimer *> timers;
    return timers;
}

} // namespace

TvelTimer::TvelTimer(QObject *AParent) : QObject(AParent)
{
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &TvelTimer::Fire);
    LiveTimers().push_back(this);
}

TvelTimer::~TvelTimer()
{
    FTimer.stop();
    std::erase(LiveTimers(), this);
}

void TvelTimer::SetInterval(int Value)
{
    if (Value == FInterval)
        return;
    FInterval = Value;
    if (FEnabled)
        Restart();
}

void TvelTimer::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    if (FEnabled)
        Restart();
    else
        FTimer.stop();
}

void TvelTimer::Restart()
{
    FTimer.stop();
    // Each restart takes a fresh, rising number, so of two timers due at the same moment the one
    // restarted later runs second.
    FStartOrder = NextStartOrder++;
    if (FInterval <= 0)
        return;
    if (ManualClock)
        FDue = ManualClock->Elapsed() + FInterval;
    else
        FTimer.start(FInterval);
}

void TvelTimer::Fire()
{
    // Disabled before OnTimer runs, so a handler that enables the timer again starts a fresh
    // period that stays in effect.
    if (FSingleShot) {
        FEnabled = false;
        FTimer.stop();
    }
    if (OnTimer)
        OnTimer();
}

TvelManualClock::TvelManualClock(const QDateTime &ANow) : FStart(ANow)
{
    Q_ASSERT(!ManualClock);
    ManualClock = this;
    // Timers already running move over to this clock, a full period from now.
    for (TvelTimer *timer : LiveTimers())
        if (timer->FEnabled)
            timer->Restart();
}

TvelManualClock::~TvelManualClock()
{
    ManualClock = nullptr;
    for (TvelTimer *timer : LiveTimers())
        if (timer->FEnabled)
            timer->Restart();
}

TvelManualClock *TvelManualClock::Current()
{
    return ManualClock;
}

void TvelManualClock::Advance(int AMilliseconds)
{
    // A negative step counts as 0, so time never runs backwards.
    const qint64 target = FElapsed + std::max(0, AMilliseconds);
    for (;;) {
        // Timers may start, stop or go while one runs, so look for the next one afresh each time.
        TvelTimer *next = nullptr;
        for (TvelTimer *timer : LiveTimers()) {
            if (!timer->FEnabled || timer->FInterval <= 0 || timer->FDue > target)
                continue;
            if (!next || timer->FDue < next->FDue ||
                (timer->FDue == next->FDue && timer->FStartOrder < next->FStartOrder))
                next = timer;
        }
        if (!next)
            break;
        FElapsed = next->FDue;
        // The next period counts from the due time, not from the advance's target: interval 300
        // advanced by 1000 from 0 fires at 300, 600 and 900, leaving 1200 due.
        next->FDue += next->FInterval;
        next->Fire();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Time reaches the target even when no timer fell due on the way.
    FElapsed = target;
}

QDateTime ClockNow()
{
    return ManualClock ? ManualClock->Now() : QDateTime::currentDateTime();
}

QPoint ClockCursorPos()
{
    return ManualClock ? ManualClock->CursorPos : QCursor::pos();
}

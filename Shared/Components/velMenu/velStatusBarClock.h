#pragma once

#include <QDateTime>
#include <QObject>
#include <QPoint>
#include <QTimer>

#include <functional>

// The time, the pointer and the timers of the status bar, its panels and its popup form. They
// run on the main thread from the real clock; while a TvelManualClock exists they run from it
// instead, so a test moves time on by hand and never waits.

// A repeating (or single-shot) timer in the manner of a form's timer: enabling it starts a
// fresh period, an interval of 0 or less never fires. OnTimer runs on the main thread.
class TvelTimer : public QObject
{
public:
    explicit TvelTimer(QObject *AParent = nullptr);
    ~TvelTimer() override;

    int Interval() const { return FInterval; }
    // A running timer starts a fresh period with the new interval.
    void SetInterval(int Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool SingleShot() const { return FSingleShot; }
    void SetSingleShot(bool Value) { FSingleShot = Value; }

    std::function<void()> OnTimer;

private:
    friend class TvelManualClock;
    void Restart();
    void Fire();

    QTimer FTimer;
    int FInterval = 1000;
    bool FEnabled = false;
    bool FSingleShot = false;
    // The manual clock's time at which the timer falls due next.
    qint64 FDue = 0;
    // Orders timers that fall due at the same moment by when they were started.
    quint64 FStartOrder = 0;
};

// While one exists, every TvelTimer runs from it and ClockNow and ClockCursorPos read it.
// Only one may exist at a time.
class TvelManualClock
{
public:
    explicit TvelManualClock(const QDateTime &ANow = QDateTime(QDate(2024, 3, 15), QTime(9, 30, 0)));
    ~TvelManualClock();
    TvelManualClock(const TvelManualClock &) = delete;
    TvelManualClock &operator=(const TvelManualClock &) = delete;

    // Moves time on: every timer that falls due runs in the order of its due time; calls queued
    // on the main thread and deferred deletes are delivered after each one, as the event loop would.
    void Advance(int AMilliseconds);
    qint64 Elapsed() const { return FElapsed; }
    QDateTime Now() const { return FStart.addMSecs(FElapsed); }

    QPoint CursorPos;

    static TvelManualClock *Current();

private:
    QDateTime FStart;
    qint64 FElapsed = 0;
};

// The local date and time, from the manual clock when there is one.
QDateTime ClockNow();
// The pointer's position on the screen, from the manual clock when there is one.
QPoint ClockCursorPos();

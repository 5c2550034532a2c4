#pragma once

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

class QTimer;

// The sides a popup slides in from, as a set of bits: adLeft 1, adRight 2, adDown 4, adUp 8.
enum TvelAnimationDirectionItem : unsigned char { adLeft = 1, adRight = 2, adDown = 4, adUp = 8 };
using TvelAnimationDirection = unsigned char;

// The level 0..255 reached after AElapsed of ADuration milliseconds: Raw as scaled, Level cut
// down to a multiple of 16.
struct TvelAnimationLevel
{
    int Raw = 0;
    int Level = 0;
};
TvelAnimationLevel MenuAnimationLevel(qint64 AElapsed, int ADuration);
// The animation is over: the level left 0..254 or the time ran out.
bool MenuAnimationOver(const TvelAnimationLevel &ALevel, qint64 AElapsed, int ADuration);
// How long to wait, at least 1 ms, until the level after AShownLevel is due.
int MenuAnimationSleep(int AShownLevel, int ARaw, int ADuration);
// Where the sliding picture of a AWidth x AHeight window stands at ALevel: it comes down from
// above with adDown, rises with adUp, comes in from the left with adRight and from the right
// with adLeft; down wins over up and right over left. (0, 0) is the finished place.
QPoint MenuAnimationSlideOffset(int AWidth, int AHeight, int ALevel, TvelAnimationDirection ADirections);

// Brings a popup window in over ADuration ms: fading its opacity up from 32 of 255 (ABlend) or
// sliding a snapshot of it in from the sides in ADirections inside a growing mask. Stops any
// animation that still runs first. Only one animation runs at a time. The window is placed
// but not yet shown; the animation shows it, without activating it.
void StartMenuAnimation(QWidget *AWnd, int ADuration, bool ABlend, TvelAnimationDirection ADirections);
// A step of the animation of generation AGeneration; steps of an earlier one do nothing.
void StepMenuAnimation(quint32 AGeneration);
// Ends the animation of AWnd (of any window when AWnd is none) and shows the window complete.
void StopMenuAnimation(QWidget *AWnd);
// Unit shutdown: ends any animation.
void FinalizeMenuAnimation();

// The one animation of the program, on the main thread: a timer keeps time and queues at most
// one step at a time, each carrying the generation of its animation; the step changes the
// window. A window destroyed while it animates ends the animation without being touched again.
class TvelMenuAnimation : public QObject
{
    Q_OBJECT

public:
    // Made on first use, owned by the application object.
    static TvelMenuAnimation &Instance();

    void Start(QWidget *AWnd, int ADuration, bool ABlend, TvelAnimationDirection ADirections);
    void Step(quint32 AGeneration);
    void Stop(QWidget *AWnd);

    // Seams: milliseconds of a steady clock, the pointer's position on the screen, and whether
    // the timer runs the passes (a test runs them itself with RunPass).
    void SetClock(std::function<qint64()> AClock);
    void SetCursorPos(std::function<QPoint()> ACursorPos);
    void SetTimerDriven(bool Value) { FTimerDriven = Value; }
    // One pass of the timekeeper.
    void RunPass();

    bool Running() const { return FRunning; }
    QWidget *Window() const { return FWindow.data(); }
    bool Layered() const { return FLayered; }
    int ShownLevel() const { return FShownLevel; }
    quint32 Generation() const { return FGeneration; }
    bool StepInFlight() const { return FStepInFlight; }
    // The offset of the sliding picture at the last step.
    QPoint SlideOffset() const { return FSlideOffset; }

signals:
    // The animation of AWnd has ended and the window shows complete.
    void AnimationFinished(QWidget *AWnd);

private:
    explicit TvelMenuAnimation(QObject *AParent);
    void Schedule(int AMilliseconds);
    void PostStep();
    void EndLoop();
    void Finish();
    void WindowDestroyed();
    void ShowWindow();

    QTimer *FTimer;
    std::function<qint64()> FClock;
    std::function<QPoint()> FCursorPos;
    bool FTimerDriven = true;
    quint32 FGeneration = 0;

    // The state of the running animation, reset at each start.
    bool FRunning = false;
    QPointer<QWidget> FWindow;
    QMetaObject::Connection FDestroyedConnection;
    int FDuration = 0;
    bool FLayered = false;
    int FShownLevel = 0;
    QPixmap FSnapshot;
    QPointer<QWidget> FCover;
    QRect FClientRect;
    int FWidth = 0;
    int FHeight = 0;
    QPoint FCursor;
    TvelAnimationDirection FDirections = 0;
    bool FFinished = false;
    bool FStepInFlight = false;
    qint64 FStartTime = 0;
    QPoint FSlideOffset;
};

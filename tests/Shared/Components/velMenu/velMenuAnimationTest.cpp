/*
 * Tests the popup animation: MenuAnimationLevel maps elapsed time to a raw and a shown level,
 * MenuAnimationOver decides when the run ends, MenuAnimationSleep picks the wait before the next
 * level, and MenuAnimationSlideOffset turns a level into a position. A fixture then drives the
 * shared TvelMenuAnimation by hand. It supplies the clock and the pointer position. Each pass
 * queues a step as a posted meta-call, and the test delivers that step itself. The tests check
 * opacity, masks, the finished signal, generations and teardown when the window is destroyed.
 */
#include "velMenuAnimation.h"
#include "QtPrinters.h"

#include <QCoreApplication>
#include <QRegion>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

TEST(MenuAnimation, LevelsAndSleepsOverA150MillisecondRun)
{
    struct Case
    {
        qint64 Elapsed;
        int Raw, Level;
        bool Over;
    };
    // Raw is elapsed * 255 / duration rounded, so 28 ms gives 47.6 and then 48. Level is Raw
    // rounded down to a multiple of 16, so 253 gives 240 and -2 gives -16.
    const Case cases[] = {
        {0, 0, 0, false},       {9, 15, 0, false},      {10, 17, 16, false},   {19, 32, 32, false},
        {28, 48, 48, false},    {47, 80, 80, false},    {75, 128, 128, false}, // 127.5 rounds away from zero
        {141, 240, 240, false}, {149, 253, 240, false}, {150, 255, 240, true}, // the time is up
        {-1, -2, -16, true},                                                   // a clock that went back
    };
    for (const Case &c : cases) {
        const TvelAnimationLevel level = MenuAnimationLevel(c.Elapsed, 150);
        EXPECT_EQ(c.Raw, level.Raw) << c.Elapsed;
        EXPECT_EQ(c.Level, level.Level) << c.Elapsed;
        EXPECT_EQ(c.Over, MenuAnimationOver(level, c.Elapsed, 150)) << c.Elapsed;
    }
    // A level already at 255 counts as over even though only 10 of the 150 ms have passed.
    EXPECT_TRUE(MenuAnimationOver({255, 255}, 10, 150));

    struct Sleep
    {
        int Shown, Raw, Expected;
    };
    // The expected sleep is the time to the next multiple of 16 above the shown level: for shown
    // 16 and raw 17, the gap to 32 is 15 levels, and 15 * 150 / 255 = 8.8, which gives 9.
    const Sleep sleeps[] = {
        {0, 0, 9},     // 16 levels are 9.4 ms
        {16, 17, 9},   // 8.8
        {32, 34, 8},   // 8.2
        {240, 250, 4}, // 3.5 rounds away from zero
        {240, 255, 1}, // 0.6, at least 1
        {16, 40, 1},   // already overdue
    };
    for (const Sleep &s : sleeps)
        EXPECT_EQ(s.Expected, MenuAnimationSleep(s.Shown, s.Raw, 150)) << s.Shown << " " << s.Raw;
}

TEST(MenuAnimation, SlideOffsetsForTheDirectionSets)
{
    struct Case
    {
        TvelAnimationDirection Directions;
        int Level;
        QPoint Offset;
    };
    // 100 x 60 at level 128: 30 of the height and 50 of the width are in.
    const Case cases[] = {
        {adRight | adDown, 128, QPoint(-50, -30)},
        {adUp, 128, QPoint(0, 30)},
        {adLeft, 128, QPoint(50, 0)},
        {adLeft | adUp, 128, QPoint(50, 30)},
        {adDown | adUp, 128, QPoint(0, -30)},    // down wins
        {adLeft | adRight, 128, QPoint(-50, 0)}, // right wins
        {0, 128, QPoint(0, 0)},
        {adRight | adDown, 0, QPoint(-100, -60)}, // all out
        {adLeft | adUp, 255, QPoint(0, 0)},       // all in
    };
    // The offset is the part still outside, negated for right and down: at level 128 with adRight,
    // -(100 - 50) = -50.
    for (const Case &c : cases)
        EXPECT_EQ(c.Offset, MenuAnimationSlideOffset(100, 60, c.Level, c.Directions))
            << int(c.Directions) << " at " << c.Level;
}

namespace {

// Drives the one animation with a clock and a pointer the test sets, and runs its passes and
// steps itself.
class MenuAnimationRun : public ::testing::Test
{
protected:
    // With the timer off and the clock and pointer injected, nothing moves unless the test calls
    // RunPass and delivers the posted step.
    void SetUp() override
    {
        Animation.SetTimerDriven(false);
        Animation.SetClock([this] { return Now; });
        Animation.SetCursorPos([this] { return Cursor; });
        Window = MakeWindow();
    }
    // The animation is a process-wide instance, so every test stops it and restores the timer,
    // clock and pointer for the next test.
    void TearDown() override
    {
        StopMenuAnimation(nullptr);
        Animation.SetTimerDriven(true);
        Animation.SetClock(nullptr);
        Animation.SetCursorPos(nullptr);
    }
    // The geometry 300,200 with size 100 x 60 is what the pointer test aims at with QPoint(310,
    // 210).
    static std::unique_ptr<QWidget> MakeWindow()
    {
        auto window = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        window->setGeometry(300, 200, 100, 60);
        return window;
    }
    // A pass of the timekeeper at ATime, then the step it queued, if any.
    void PassAt(qint64 ATime)
    {
        Now = ATime;
        Animation.RunPass();
        // The step is queued to the animation as a meta-call event, and only this delivery applies
        // the new opacity or mask.
        QCoreApplication::sendPostedEvents(&Animation, QEvent::MetaCall);
    }
    // Converts the 0..1 window opacity back to the 0..255 level scale.
    int Opacity() const { return qRound(Window->windowOpacity() * 255); }

    TvelMenuAnimation &Animation = TvelMenuAnimation::Instance();
    qint64 Now = 1000;
    QPoint Cursor{10, 10};
    std::unique_ptr<QWidget> Window;
};

} // namespace

TEST_F(MenuAnimationRun, ABlendedPopupStartsAt32AndStepsInLevelsOf16)
{
    QSignalSpy finished(&Animation, &TvelMenuAnimation::AnimationFinished);
    // A blended start shows the window at once, at level 32 rather than 0.
    StartMenuAnimation(Window.get(), 150, true, adRight | adDown);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(32, Opacity());
    EXPECT_TRUE(Animation.Layered());

    struct Pass
    {
        qint64 At;
        int Opacity;
        bool StepQueued;
    };
    // At 1020 the level is 32 (34 rounded down), which is already shown, so no step is queued. At
    // 1029 the raw level is 49, so level 48 is queued. At 1149 the level is 240, already shown.
    const Pass passes[] = {
        {1000, 32, false}, {1020, 32, false}, // level 32: no step before 48
        {1029, 48, true},  {1047, 80, true},  {1141, 240, true}, {1149, 240, false},
    };
    for (const Pass &p : passes) {
        Now = p.At;
        Animation.RunPass();
        EXPECT_EQ(p.StepQueued, Animation.StepInFlight()) << p.At;
        QCoreApplication::sendPostedEvents(&Animation, QEvent::MetaCall);
        EXPECT_EQ(p.Opacity, Opacity()) << p.At;
        EXPECT_FALSE(Animation.StepInFlight());
    }
    EXPECT_EQ(0, finished.count());
    PassAt(1150); // the time is up
    EXPECT_FALSE(Animation.Running());
    EXPECT_EQ(255, Opacity());
    ASSERT_EQ(1, finished.count());
    // The finished signal carries the animated window as its argument.
    EXPECT_EQ(Window.get(), finished.at(0).at(0).value<QWidget *>());
}

TEST_F(MenuAnimationRun, ASlidingPopupShowsOnlyWhatHasComeIn)
{
    StartMenuAnimation(Window.get(), 150, false, adRight | adDown);
    EXPECT_FALSE(Window->isVisible()); // nothing of it has come in
    PassAt(1075);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(QPoint(-50, -30), Animation.SlideOffset());
    // At 1075 the level is 128, so only the top-left 50 x 30 that has come in is unmasked.
    EXPECT_EQ(QRegion(0, 0, 50, 30), Window->mask());
    PassAt(1200);
    EXPECT_FALSE(Animation.Running());
    EXPECT_TRUE(Window->mask().isEmpty()); // whole again
    EXPECT_TRUE(Window->findChildren<QWidget *>().isEmpty()) << "the snapshot's cover is gone";

    // Without directions the first step shows the whole window.
    auto second = MakeWindow();
    StartMenuAnimation(second.get(), 150, false, 0);
    PassAt(1210);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(QRegion(0, 0, 100, 60), second->mask());
}

TEST_F(MenuAnimationRun, ThePointerMovingIntoThePopupEndsItAtTheNextPass)
{
    QSignalSpy finished(&Animation, &TvelMenuAnimation::AnimationFinished);
    StartMenuAnimation(Window.get(), 150, true, adRight | adDown);
    // Moving the pointer outside the popup does not end the run.
    Cursor = QPoint(20, 20); // moved, outside the popup: remembered
    PassAt(1010);
    EXPECT_TRUE(Animation.Running());
    // This point lies inside the window's 300,200 to 400,260 rectangle.
    Cursor = QPoint(310, 210);
    PassAt(1011);
    EXPECT_FALSE(Animation.Running());
    EXPECT_EQ(255, Opacity());
    EXPECT_EQ(1, finished.count());
}

TEST_F(MenuAnimationRun, AStepOfAnEarlierAnimationDoesNothing)
{
    StartMenuAnimation(Window.get(), 150, true, adRight | adDown);
    const quint32 first = Animation.Generation();
    StopMenuAnimation(nullptr);
    StartMenuAnimation(Window.get(), 150, true, adRight | adDown);
    // Each start increments the generation by one.
    EXPECT_EQ(first + 1, Animation.Generation());
    Now = 1100;
    Animation.RunPass(); // level 160 is due
    // A step tagged with the old generation is ignored, so the opacity stays at the starting 32.
    StepMenuAnimation(first);
    EXPECT_EQ(32, Opacity());
    StepMenuAnimation(Animation.Generation());
    EXPECT_EQ(160, Opacity());
}

TEST_F(MenuAnimationRun, ASecondStartFinishesTheFirstWindowCompletelyFirst)
{
    QSignalSpy finished(&Animation, &TvelMenuAnimation::AnimationFinished);
    StartMenuAnimation(Window.get(), 150, false, adRight | adDown);
    PassAt(1075);
    auto second = MakeWindow();
    // Starting again while a slide is in progress finishes the first window at once: its signal
    // fires, its mask is cleared and it stays visible.
    StartMenuAnimation(second.get(), 150, true, adRight | adDown);
    ASSERT_EQ(1, finished.count());
    EXPECT_EQ(Window.get(), finished.at(0).at(0).value<QWidget *>());
    EXPECT_TRUE(Window->mask().isEmpty());
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(second.get(), Animation.Window());

    // Stopping names a window: another window's stop leaves this animation alone.
    StopMenuAnimation(Window.get());
    EXPECT_TRUE(Animation.Running());
    // Only the window being animated, or nullptr as in TearDown, stops the run.
    StopMenuAnimation(second.get());
    EXPECT_FALSE(Animation.Running());
}

TEST_F(MenuAnimationRun, APopupDestroyedWhileItAnimatesEndsTheAnimation)
{
    QSignalSpy finished(&Animation, &TvelMenuAnimation::AnimationFinished);
    StartMenuAnimation(Window.get(), 150, false, adRight | adDown);
    Now = 1075;
    Animation.RunPass(); // a step is queued
    EXPECT_TRUE(Animation.StepInFlight());
    // Destroying the window stops the run without emitting the finished signal.
    Window.reset();
    EXPECT_FALSE(Animation.Running());
    // The queued step and later passes find nothing to touch.
    QCoreApplication::sendPostedEvents(&Animation, QEvent::MetaCall);
    PassAt(1200);
    StopMenuAnimation(nullptr);
    EXPECT_EQ(0, finished.count());
    EXPECT_EQ(nullptr, Animation.Window());
}

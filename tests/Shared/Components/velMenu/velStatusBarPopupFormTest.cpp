/*
 * Checks the status bar popup form: how its size follows the text, the slide path from below the
 * monitor up to the work area, and the timed run of sliding, showing, waiting for the pointer and
 * fading. It also covers dismissal by a left click and how the title, lines and picture are
 * applied. Timing tests drive a TvelManualClock, so every state change is tied to an exact number
 * of milliseconds advanced. The pointer position that the popup watches is the clock's CursorPos,
 * which the tests move by hand.
 */
#include "velStatusBarPopupForm.h"

#include "PaintTestSupport.h"
#include "velStatusBarClock.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds the settings for a plain notice with a fixed title; the layout test passes its own list
// of lines instead of the single default one.
TvelPopupPanelSettings Notice(const QStringList &AText = {u"Upload finished"_s})
{
    TvelPopupPanelSettings settings;
    settings.Title = u"Robot file"_s;
    settings.Text = AText;
    return settings;
}

// Computes the path a form of this size should take on the primary screen, which is where a popup
// shown without an owner is expected to appear.
TPopupSlidePath PathOf(const TfrmStatusBarPopup *AForm)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return PopupSlidePath(screen->geometry(), screen->availableGeometry(), AForm->size());
}

} // namespace

TEST(StatusBarPopup, SizeFollowsTheTextWithAMinimum)
{
    struct Row
    {
        QSize Text, Form;
    };
    // Each expected form is the text size plus 32 wide and 48 high, but never below 200 by 70: 169
    // x 23 gives 201 x 71, while 100 x 60 keeps the 200 width and gets 108 high.
    const Row rows[] = {
        {{0, 0}, {200, 70}},    {{168, 22}, {200, 70}},  {{169, 23}, {201, 71}},
        {{300, 39}, {332, 87}}, {{100, 60}, {200, 108}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.Form, PopupFormSize(row.Text)) << row.Text.width() << "x" << row.Text.height();
}

TEST(StatusBarPopup, SlidesFromBelowTheMonitorToJustAboveTheWorkAreasBottom)
{
    struct Row
    {
        const char *Name;
        QRect Monitor, WorkArea;
        QSize Form;
        QPoint Start;
        int Steps;
    };
    // Start x is the work area's left plus its width, minus the form width, minus one (1280 - 200
    // - 1 = 1079), and start y is the monitor's bottom. Steps is the rise to the end: in the first
    // row 1024 - (984 - 70 - 1) = 111. The monitor above has a bottom of -1080 + 1080 = 0.
    const Row rows[] = {
        {"primary, task bar below", {0, 0, 1280, 1024}, {0, 0, 1280, 984}, {200, 70}, {1079, 1024}, 111},
        {"no task bar", {0, 0, 800, 600}, {0, 0, 800, 600}, {332, 87}, {467, 600}, 88},
        {"task bar on the right", {0, 0, 1280, 1024}, {0, 0, 1220, 1024}, {200, 70}, {1019, 1024}, 71},
        {"secondary monitor on the right", {1280, 0, 1920, 1080}, {1280, 0, 1920, 1040}, {200, 70}, {2999, 1080}, 111},
        {"secondary monitor above", {0, -1080, 1920, 1080}, {0, -1080, 1920, 1040}, {200, 70}, {1719, 0}, 111},
    };
    for (const Row &row : rows) {
        const TPopupSlidePath path = PopupSlidePath(row.Monitor, row.WorkArea, row.Form);
        EXPECT_EQ(row.Start, path.Start) << row.Name;
        EXPECT_EQ(row.Steps, path.Steps) << row.Name;
        EXPECT_EQ(row.Start - QPoint(0, row.Steps), path.End) << row.Name;
        // The form ends one pixel above the work area's bottom edge.
        EXPECT_EQ(row.WorkArea.top() + row.WorkArea.height() - row.Form.height() - 1, path.End.y()) << row.Name;
    }
}

TEST(StatusBarPopup, SlidesInStaysUntilThePointerMovesAndFadesOut)
{
    TvelManualClock clock;
    clock.CursorPos = {400, 300};
    QPointer<TfrmStatusBarPopup> form = TfrmStatusBarPopup::Popup(nullptr, Notice());
    ASSERT_TRUE(form);
    const TPopupSlidePath path = PathOf(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(path.Start, form->pos());
    EXPECT_EQ(TfrmStatusBarPopup::tsSliding, form->TimerState());

    enum Step { Wait, MoveMouse };
    struct Row
    {
        Step Action;
        int Milliseconds;
        TfrmStatusBarPopup::TTimerState State;
        int Alpha;
    };
    // The slide moves one pixel every two milliseconds, so it lasts twice the step count.
    const int slide = 2 * path.Steps;
    // Read in order: two milliseconds short of the end the form is one pixel below its end. It
    // then shows for 3000 ms, waits for the pointer to move, starts fading 250 ms after the move,
    // and loses one alpha level every 3 ms (224 - 300 / 3 = 124).
    const Row rows[] = {
        {Wait, slide - 2, TfrmStatusBarPopup::tsSliding, 224},
        {Wait, 2, TfrmStatusBarPopup::tsShowing, 224},
        {Wait, 2999, TfrmStatusBarPopup::tsShowing, 224},
        {Wait, 1, TfrmStatusBarPopup::tsWaitingForMouse, 224},
        {Wait, 10000, TfrmStatusBarPopup::tsWaitingForMouse, 224}, // a pointer that rests keeps it up
        {MoveMouse, 0, TfrmStatusBarPopup::tsWaitingForMouse, 224},
        {Wait, 249, TfrmStatusBarPopup::tsWaitingForMouse, 224},
        {Wait, 1, TfrmStatusBarPopup::tsFading, 224},
        {Wait, 300, TfrmStatusBarPopup::tsFading, 124},
    };
    int step = 0;
    for (const Row &row : rows) {
        if (row.Action == MoveMouse)
            clock.CursorPos += QPoint(1, 0);
        else
            clock.Advance(row.Milliseconds);
        ASSERT_TRUE(form) << "step " << step;
        EXPECT_EQ(row.State, form->TimerState()) << "step " << step;
        EXPECT_EQ(row.Alpha, form->AlphaBlendValue()) << "step " << step;
        if (step == 0) {
            EXPECT_EQ(path.End + QPoint(0, 1), form->pos());
        } else if (step == 1) {
            EXPECT_EQ(path.End, form->pos());
        }
        ++step;
    }
    // From 124, another 371 ms bring the alpha down to 1; the next millisecond ends the fade.
    clock.Advance(3 * 124 - 1);
    ASSERT_TRUE(form);
    EXPECT_EQ(1, form->AlphaBlendValue());
    clock.Advance(1);
    EXPECT_TRUE(form.isNull()); // closed and freed
}

TEST(StatusBarPopup, ALeftClickFadesOutAtOnceAndTwoNoticesAreIndependent)
{
    TvelManualClock clock;
    QWidget owner;
    QPointer<TfrmStatusBarPopup> first = TfrmStatusBarPopup::Popup(&owner, Notice());
    QPointer<TfrmStatusBarPopup> second = TfrmStatusBarPopup::Popup(&owner, Notice());
    EXPECT_NE(first.data(), second.data());
    EXPECT_EQ(&owner, first->parentWidget());
    // Both notices get the same slide path, so once both have finished sliding they sit at the
    // same place.
    clock.Advance(2 * PathOf(first).Steps);
    EXPECT_EQ(first->pos(), second->pos());

    // A right press is sent before the left one; only the state after both presses is checked.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::LeftButton}) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), first->mapToGlobal(QPointF(20, 20)), button,
                          button, Qt::NoModifier);
        QCoreApplication::sendEvent(first, &press);
    }
    EXPECT_EQ(TfrmStatusBarPopup::tsFading, first->TimerState());
    EXPECT_EQ(TfrmStatusBarPopup::tsShowing, second->TimerState());
    // 224 alpha levels at 3 ms each finish the first fade, while the second notice, still showing,
    // is left as it was.
    clock.Advance(3 * 224);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second);
}

TEST(StatusBarPopup, ShowsTheTitleTheLinesAndThePicture)
{
    // Text is measured at a fixed 7 pixels per character and 13 per line, so every size here can
    // be worked out by hand.
    PaintTest::TScopedFixedTextMeasure measure(7, 13, 10);
    TvelPopupPanelSettings settings = Notice({u"First line"_s, u"Second line"_s, u"Third line"_s});
    settings.TextFont.Color = RGB(0, 0, 128);
    TfrmStatusBarPopup form;
    form.ApplyPopupSettings(settings);

    EXPECT_EQ(u"Robot file"_s, form.TitleLabel()->text());
    EXPECT_TRUE(form.TitleLabel()->font().bold());
    EXPECT_FALSE(form.TextLabel()->font().bold());
    EXPECT_EQ(u"First line\nSecond line\nThird line"_s, form.TextLabel()->text());
    EXPECT_EQ(QColor(0, 0, 128), form.TextLabel()->palette().color(QPalette::WindowText));
    // Eleven characters of 7 pixels and three lines of 13: the minimum width, 39 + 48 high.
    EXPECT_EQ(QSize(200, 87), form.size());
    // The three lines fit their label: it is never cut at the form's bottom margin.
    EXPECT_EQ(QRect(8, 46, 184, 39), form.TextLabel()->geometry());

    // One line of 43 characters is 301 pixels wide and 301 + 32 = 333, while a 16-high label keeps
    // the height at the 70 minimum; the label is 333 - 16 = 317 wide inside the same 8-pixel
    // margins.
    settings.Text = QStringList{QString(43, u'x')};
    form.ApplyPopupSettings(settings);
    EXPECT_EQ(QSize(333, 70), form.size());
    EXPECT_EQ(QRect(8, 46, 317, 16), form.TextLabel()->geometry());

    // The picture: none for a custom notice without one, the given one, an image of the list,
    // or a standard icon.
    const auto centre = [&form] { return form.Image1()->pixmap().toImage().pixelColor(16, 16); };
    EXPECT_TRUE(form.Image1()->pixmap().isNull());
    TvelImageList images(32, 32);
    QImage green(32, 32, QImage::Format_ARGB32);
    green.fill(Qt::green);
    images.Add(green);
    settings.Images = &images;
    form.ApplyPopupSettings(settings);
    EXPECT_TRUE(form.Image1()->pixmap().isNull()); // ImageIndex is still -1
    settings.ImageIndex = 0;
    form.ApplyPopupSettings(settings);
    EXPECT_EQ(QColor(Qt::green), centre());
    // A given Picture takes precedence over the image list's entry.
    settings.Picture = QImage(32, 32, QImage::Format_ARGB32);
    settings.Picture.fill(Qt::red);
    form.ApplyPopupSettings(settings);
    EXPECT_EQ(QColor(Qt::red), centre());
    // A standard image type takes precedence over the given picture, so the centre is no longer
    // red.
    settings.ImageType = TPopupImageType::Warning;
    form.ApplyPopupSettings(settings);
    EXPECT_FALSE(form.Image1()->pixmap().isNull());
    EXPECT_NE(QColor(Qt::red), centre());
}

/*
 * Tests the status bar and its panels: panel rectangles laid out from widths, visibility and
 * full-width flags, and list edits and parenting that keep the panel list consistent. They also
 * cover the timed simple text and how clicks, context menus and hints reach the panel under the
 * pointer. The size grip and the painting of frames and text are checked as well. Most tests build
 * a bar on a form through BarOnForm, whose panels come from PanelSetup rows, and read the layout
 * back through PaintRect and IsLastPanel. Painting tests fix text measurement or paint into plain
 * images and compare single pixels.
 */
#include "velStatusBar.h"
#include "velStatusBarClock.h"

#include "PaintTestSupport.h"
#include "StatusBarFixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace StatusBarTest;

namespace {

// Thin wrapper so that pixel checks read the same way throughout this file.
QColor PixelAt(const QImage &AImage, int X, int Y)
{
    return AImage.pixelColor(X, Y);
}

} // namespace

TEST(StatusBar, PanelRectanglesShareTheRestAmongFullWidthPanels)
{
    struct Row
    {
        const char *Name;
        int BarWidth;
        std::vector<PanelSetup> Panels;
        std::vector<TRect> Rects;
        std::vector<bool> Last;
    };
    // A panel that starts at x and is w wide gets the rectangle x + 1 to x + w - 1, rows 1 to 18.
    // Full-width panels share what the other widths leave: 500 - 150 = 350 gives 175 each, and
    // with 501 the odd pixel goes to the first. When nothing is left, the full-width panels
    // collapse at x = 150, even one with its own width of 20. A PanelSetup whose third value is
    // false is hidden.
    const Row rows[] = {
        {"even share",
         500,
         {{50}, {100}, {0, true}, {0, true}},
         {{1, 1, 49, 18}, {51, 1, 149, 18}, {151, 1, 324, 18}, {326, 1, 499, 18}},
         {false, false, false, true}},
        {"the first full-width panel takes the remainder",
         501,
         {{50}, {100}, {0, true}, {0, true}},
         {{1, 1, 49, 18}, {51, 1, 149, 18}, {151, 1, 325, 18}, {327, 1, 500, 18}},
         {false, false, false, true}},
        {"a bar too narrow gives full-width panels empty rectangles at the current x",
         100,
         {{50}, {100}, {0, true}, {20, true}},
         {{1, 1, 49, 18}, {51, 1, 149, 18}, {151, 1, 149, 18}, {151, 1, 149, 18}},
         {false, false, false, true}},
        {"a hidden panel takes no room and leaves no gap",
         300,
         {{50}, {70, false, false}, {60}},
         {{1, 1, 49, 18}, {}, {51, 1, 109, 18}},
         {false, false, true}},
        {"a hidden last panel: no visible panel is last",
         300,
         {{50}, {60}, {70, false, false}},
         {{1, 1, 49, 18}, {51, 1, 109, 18}, {}},
         {false, false, false}},
    };
    for (const Row &row : rows) {
        BarOnForm f(row.BarWidth, row.Panels);
        for (std::size_t i = 0; i < row.Rects.size(); ++i) {
            const TRect r = f.Panel(static_cast<int>(i))->PaintRect();
            EXPECT_EQ(row.Rects[i], r) << row.Name << ", panel " << i << ": " << r.Left << "," << r.Right;
            EXPECT_EQ(row.Last[i], f.Panel(static_cast<int>(i))->IsLastPanel()) << row.Name << ", panel " << i;
        }
    }
}

TEST(StatusBar, WidthVisibilityAndFullWidthLayOutAgainAndResizingDoesToo)
{
    BarOnForm f(300, {{50}, {60}, {0, true}});
    f.Panel(0)->SetWidth(80);
    EXPECT_EQ(TRect(81, 1, 139, 18), f.Panel(1)->PaintRect());
    f.Panel(0)->SetVisible(false);
    EXPECT_EQ(TRect(1, 1, 59, 18), f.Panel(1)->PaintRect());
    // A full-width panel keeps its own width and adds its share of the rest: with panel 0 hidden,
    // 300 - 60 = 240 is split between the two full-width panels, so panel 1 is 60 + 120 = 180
    // wide.
    f.Panel(1)->SetFullWidth(true);
    EXPECT_EQ(TRect(1, 1, 179, 18), f.Panel(1)->PaintRect());
    // At 400 wide the rest is 340, so panel 1 becomes 60 + 170 = 230 wide and panel 2 starts at x
    // = 230.
    f.Bar->resize(400, 19);
    EXPECT_EQ(TRect(231, 1, 399, 18), f.Panel(2)->PaintRect());

    // Scaling for a new pixel density scales the widths.
    f.Bar->ChangeScale(144, 96);
    // 144 over 96 is a factor of 1.5: 80 becomes 120 and 60 becomes 90.
    EXPECT_EQ(120, f.Panel(0)->Width());
    EXPECT_EQ(90, f.Panel(1)->Width());
}

TEST(StatusBar, DeleteMoveAndRemoveLayOutAtOnceAndCheckIndexes)
{
    BarOnForm f(300, {{50}, {60}, {70}});
    QPointer<TvelBasePanel> first = f.Panel(0);
    // Moving index 0 to index 2 puts the 50-wide panel last, after the 60 and 70 ones, so it
    // starts at x = 130.
    f.Bar->Move(0, 2);
    EXPECT_EQ(TRect(1, 1, 59, 18), f.Panel(0)->PaintRect());
    EXPECT_EQ(TRect(131, 1, 179, 18), first->PaintRect());
    EXPECT_TRUE(first->IsLastPanel());

    // Deleting index 0 drops the 60-wide panel, and the 70-wide one moves to the front.
    f.Bar->Delete(0);
    EXPECT_EQ(2, f.Bar->Count());
    EXPECT_EQ(TRect(1, 1, 69, 18), f.Panel(0)->PaintRect());

    // Remove frees the panel as well as unlisting it, which the QPointer going null shows.
    f.Bar->Remove(first);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(1, f.Bar->Count());

    TvelBasePanel stranger;
    f.Bar->Remove(&stranger); // not listed: nothing happens
    EXPECT_EQ(1, f.Bar->Count());

    // With one panel left, index 1 and a negative index are out of range and throw EvelListError.
    EXPECT_THROW(f.Bar->Delete(1), EvelListError);
    EXPECT_THROW(f.Bar->Move(0, 1), EvelListError);
    EXPECT_THROW(f.Bar->Panels(-1), EvelListError);
}

TEST(StatusBar, APanelBelongsToOneBarOnceAndLeavesItWhenFreed)
{
    BarOnForm a(300), b(300);
    TvelComponent owner;
    QPointer<TvelBasePanel> panel = new TvelBasePanel(&owner);
    // Setting a bar as the parent component lists the panel in that bar.
    panel->SetParentComponent(a.Bar);
    EXPECT_EQ(a.Bar, panel->Parent());
    EXPECT_EQ(0, a.Bar->Add(panel)); // listed already: no second entry
    EXPECT_EQ(1, a.Bar->Count());

    // Moving the panel to another bar takes it out of the first bar's list.
    panel->SetParentComponent(b.Bar);
    EXPECT_EQ(0, a.Bar->Count());
    EXPECT_EQ(1, b.Bar->Count());
    EXPECT_EQ(b.Bar, panel->Parent());

    std::vector<TvelComponent *> children;
    // Asked for the children owned by owner, the bar reports exactly the one panel that owner
    // created.
    b.Bar->GetChildren([&children](TvelComponent *c) { children.push_back(c); }, &owner);
    EXPECT_EQ(std::vector<TvelComponent *>{panel.data()}, children);

    QObject notABar;
    try {
        // A parent that is not a status bar is rejected with an EvelError.
        panel->SetParentComponent(&notABar);
        ADD_FAILURE() << "no error";
    } catch (const EvelError &error) {
        EXPECT_EQ(u"Invalid class typecast"_s, error.Message());
    }
    panel->SetLoading(true);
    panel->SetParentComponent(a.Bar); // ignored while loading
    panel->SetLoading(false);
    EXPECT_EQ(b.Bar, panel->Parent());
    // No parent: the panel leaves its bar without being freed, and may join one again.
    panel->SetParentComponent(nullptr);
    EXPECT_EQ(nullptr, panel->Parent());
    EXPECT_EQ(0, b.Bar->Count());
    panel->SetParentComponent(b.Bar);

    // Freed by its owner, the panel leaves the bar's list, and the bar never frees it again.
    auto *other = new TvelBasePanel();
    // This panel is created without an owner and is only listed in the bar.
    b.Bar->Add(other);
    b.Bar->UpdatePanelRects();
    delete panel.data();
    EXPECT_EQ(1, b.Bar->Count());
    // Once the freed panel is gone, the remaining one moves to the front at 1 to 49.
    EXPECT_EQ(TRect(1, 1, 49, 18), other->PaintRect());

    // The bar frees the panels it still lists.
    QPointer<TvelBasePanel> listed = other;
    delete b.Bar;
    EXPECT_TRUE(listed.isNull());
}

TEST(StatusBar, TimedSimpleTextFollowsTheClockAndKeepsTheTextFromBefore)
{
    TvelManualClock clock;
    BarOnForm f(300, {{50}});
    f.Bar->SetSimpleText(u"before"_s);

    enum Step { Show, Cancel, Wait };
    struct Row
    {
        Step Action;
        int Value; // milliseconds to show or to wait
        QString Text;
        bool SimplePanel;
        QString SimpleText;
    };
    // The text from before is saved only when no timed text is running. A second Show therefore
    // replaces the shown text and restarts the time, but keeps "before" as the text to restore.
    // Cancel restores it at once.
    const Row rows[] = {
        {Cancel, 0, {}, false, u"before"_s}, // no timed text: nothing happens
        {Show, 2000, u"Saved"_s, true, u"Saved"_s},
        {Wait, 1999, {}, true, u"Saved"_s},
        {Wait, 1, {}, false, u"before"_s},
        {Wait, 5000, {}, false, u"before"_s}, // single shot
        {Show, 2000, u"First"_s, true, u"First"_s},
        {Wait, 1500, {}, true, u"First"_s},
        {Show, 2000, u"Second"_s, true, u"Second"_s}, // restarts the time
        {Wait, 1999, {}, true, u"Second"_s},
        {Wait, 1, {}, false, u"before"_s}, // the text from before the first comes back
        {Show, 1000, u"Gone"_s, true, u"Gone"_s},
        {Cancel, 0, {}, false, u"before"_s},
        {Wait, 1000, {}, false, u"before"_s},
    };
    int step = 0;
    for (const Row &row : rows) {
        if (row.Action == Show)
            f.Bar->ShowSimpleTextTimed(row.Text, row.Value);
        else if (row.Action == Cancel)
            f.Bar->CancelSimpleTextTimed();
        else
            clock.Advance(row.Value);
        EXPECT_EQ(row.SimplePanel, f.Bar->SimplePanel()) << "step " << step;
        EXPECT_EQ(row.SimpleText, f.Bar->SimpleText()) << "step " << step;
        ++step;
    }

    // A bar freed while a timed text shows takes its timer with it.
    f.Bar->ShowSimpleTextTimed(u"Leaving"_s, 100);
    // Advancing past the timer's end after this delete must not reach the freed bar.
    delete f.Bar;
    clock.Advance(200);
}

TEST(StatusBar, ClicksDoubleClicksAndContextMenusReachThePanelUnderThePointer)
{
    BarOnForm f(300, {{50}, {60}});
    f.Form.setFixedSize(300, 100); // not sizeable: no grip
    std::vector<QString> calls;
    for (int i = 0; i < 2; ++i) {
        const QString name = QString::number(i);
        f.Panel(i)->OnClick = TvelNotifyEvent([&calls, name](TvelComponent *) { calls.push_back(u"click "_s + name); });
        f.Panel(i)->OnDblClick =
            TvelNotifyEvent([&calls, name](TvelComponent *) { calls.push_back(u"double "_s + name); });
    }
    f.Bar->OnClick = TvelStatusBarEvent([&calls](TvelCustomStatusBar *) { calls.push_back(u"click bar"_s); });
    f.Bar->OnDblClick = TvelStatusBarEvent([&calls](TvelCustomStatusBar *) { calls.push_back(u"double bar"_s); });
    f.Panel(1)->OnContextPopup = TvelContextPopupEvent([&calls](TvelComponent *, QPoint pos, bool &handled) {
        calls.push_back(u"context %1,%2"_s.arg(pos.x()).arg(pos.y()));
        handled = true;
    });

    // Panel 0 covers x 1 to 49 and panel 1 x 51 to 109, so x 50 and x 200 hit no panel and go to
    // the bar.
    Click(f.Bar, {10, 9});
    Click(f.Bar, {50, 9}); // the border between two panels belongs to the bar
    Click(f.Bar, {200, 9});
    // A double click is reported first as a click, so the panel's click and double-click handlers
    // both run, in that order.
    DoubleClick(f.Bar, {60, 9});
    DoubleClick(f.Bar, {250, 9});
    // The handler receives the position in bar coordinates, and setting handled accepts the event;
    // a point outside every panel leaves the event unaccepted.
    QContextMenuEvent context(QContextMenuEvent::Mouse, {70, 5}, f.Bar->mapToGlobal(QPoint(70, 5)));
    QCoreApplication::sendEvent(f.Bar, &context);
    EXPECT_TRUE(context.isAccepted());
    QContextMenuEvent outside(QContextMenuEvent::Mouse, {250, 5}, f.Bar->mapToGlobal(QPoint(250, 5)));
    QCoreApplication::sendEvent(f.Bar, &outside);
    EXPECT_FALSE(outside.isAccepted());

    const std::vector<QString> expected = {u"click 0"_s,  u"click bar"_s, u"click bar"_s,  u"click 1"_s,
                                           u"double 1"_s, u"click bar"_s, u"double bar"_s, u"context 70,5"_s};
    EXPECT_EQ(expected, calls);
}

TEST(StatusBar, TheSizeGripTakesThePressOnlyOnASizeableFormInItsNormalState)
{
    BarOnForm f(300, {{0, true}});
    int clicks = 0;
    f.Panel(0)->OnClick = TvelNotifyEvent([&clicks](TvelComponent *) { ++clicks; });
    // x 295 lies in the bottom-right corner of the 300-wide bar, where the grip sits.
    const QPoint grip(295, 9);

    EXPECT_TRUE(f.Bar->IsSizeGripVisible());
    QMouseEvent move(QEvent::MouseMove, grip, f.Bar->mapToGlobal(grip), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.Bar, &move);
    EXPECT_EQ(Qt::SizeFDiagCursor, f.Bar->cursor().shape());
    // A press on the grip is taken for sizing, so the full-width panel under it gets no click.
    Click(f.Bar, grip);
    EXPECT_EQ(0, clicks);

    struct Row
    {
        const char *Name;
        std::function<void(BarOnForm &)> Setup;
    };
    // Each row removes one condition for the grip: a window state other than normal, a fixed size,
    // the grip switched off, or a bar whose parent is not the form.
    const Row rows[] = {
        {"maximised", [](BarOnForm &g) { g.Form.setWindowState(Qt::WindowMaximized); }},
        {"minimised", [](BarOnForm &g) { g.Form.setWindowState(Qt::WindowMinimized); }},
        {"fixed size", [](BarOnForm &g) { g.Form.setFixedSize(300, 100); }},
        {"grip switched off", [](BarOnForm &g) { g.Bar->SetShowSizeGrip(false); }},
        {"not on the form itself",
         [](BarOnForm &g) {
             auto *holder = new QWidget(&g.Form);
             g.Bar->setParent(holder);
         }},
    };
    for (const Row &row : rows) {
        BarOnForm g(300, {{0, true}});
        int panelClicks = 0;
        g.Panel(0)->OnClick = TvelNotifyEvent([&panelClicks](TvelComponent *) { ++panelClicks; });
        row.Setup(g);
        EXPECT_FALSE(g.Bar->IsSizeGripVisible()) << row.Name;
        Click(g.Bar, grip);
        EXPECT_EQ(1, panelClicks) << row.Name;
        const QImage image = g.Bar->grab().toImage();
        EXPECT_EQ(ColorToQColor(clBtnFace), PixelAt(image, 295, 10)) << row.Name; // no grip dots
    }
}

TEST(StatusBar, HintsComeFromThePanelUnderThePointerWhenItShowsThem)
{
    // The panel rectangles end at 50, 110 and 180, so x 250 is past every panel.
    BarOnForm f(300, {{50}, {60}, {70}});
    f.Panel(0)->SetHint(u"Server"_s);
    f.Panel(0)->SetShowHint(true);
    f.Panel(1)->SetHint(u"Hidden hint"_s);
    f.Panel(2)->SetShowHint(true);

    EXPECT_EQ(QString(), f.Bar->HintAt({10, 9})); // the bar shows no hints yet
    f.Bar->SetShowHint(true);
    struct Row
    {
        QPoint At;
        QString Hint;
    };
    // Only panel 0 has both a hint and ShowHint set: panel 1 has a hint without ShowHint, and
    // panel 2 has ShowHint without a hint.
    const Row rows[] = {{{10, 9}, u"Server"_s}, {{60, 9}, QString()}, {{130, 9}, QString()}, {{250, 9}, QString()}};
    for (const Row &row : rows)
        EXPECT_EQ(row.Hint, f.Bar->HintAt(row.At)) << row.At.x();

    // A tooltip request at a point with no hint is left unaccepted.
    QHelpEvent help(QEvent::ToolTip, {60, 9}, f.Bar->mapToGlobal(QPoint(60, 9)));
    QCoreApplication::sendEvent(f.Bar, &help);
    EXPECT_FALSE(help.isAccepted());
}

TEST(StatusBar, PointerEnteringAndLeavingAreReported)
{
    BarOnForm f(300);
    std::vector<QString> calls;
    f.Bar->OnMouseEnter = TvelStatusBarEvent([&calls](TvelCustomStatusBar *) { calls.push_back(u"enter"_s); });
    f.Bar->OnMouseLeave = TvelStatusBarEvent([&calls](TvelCustomStatusBar *) { calls.push_back(u"leave"_s); });
    QEnterEvent enter({5, 5}, {5, 5}, f.Bar->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(f.Bar, &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(f.Bar, &leave);
    // Enter and leave reach the bar's handlers in the order the events were sent.
    EXPECT_EQ((std::vector<QString>{u"enter"_s, u"leave"_s}), calls);
}

TEST(StatusBar, PaintsPanelsOrTheSimpleTextAndTheGripIntoOnePicture)
{
    // The bar is 200 wide: a 60-wide red panel at 1 to 59, then a full-width panel with no frame
    // that fills the rest.
    BarOnForm f(200, {{60}, {0, true}});
    f.Bar->SetColor(RGB(0, 0, 255));
    f.Bar->SetUltraFlatColor(RGB(0, 128, 0));
    f.Panel(0)->SetFillColor(RGB(255, 0, 0));
    f.Panel(1)->SetPanelStyle(psNone);

    QImage image = f.Bar->grab().toImage();
    const QColor bar(0, 0, 255), fill(255, 0, 0), frame(0, 128, 0), face = ColorToQColor(clBtnFace);
    EXPECT_EQ(bar, PixelAt(image, 0, 9));  // outside every panel rectangle
    EXPECT_EQ(bar, PixelAt(image, 30, 0)); // the bar's top line
    // The base panel fills its whole rectangle; frames are the panel kinds' own.
    for (const QPoint p : {QPoint(1, 1), QPoint(30, 9), QPoint(58, 17)})
        EXPECT_EQ(fill, PixelAt(image, p.x(), p.y())) << p.x() << "," << p.y();
    // TRect's right edge is exclusive: the rectangle 1 to 59 fills x 1 to 58, which leaves x 59 in
    // the bar colour.
    EXPECT_EQ(bar, PixelAt(image, 59, 9));
    EXPECT_EQ(face, PixelAt(image, 100, 9)); // the second panel: fill, no frame
    EXPECT_EQ(face, PixelAt(image, 61, 1));
    // The grip: shadow dots in the bottom-right corner.
    EXPECT_EQ(ColorToQColor(clBtnShadow), PixelAt(image, 186 + 9, 5 + 9));

    // In simple-panel mode the panels are not painted, and the simple panel is framed in the
    // UltraFlatColor with its corner left in the bar colour.
    f.Bar->SetSimplePanel(true);
    image = f.Bar->grab().toImage();
    EXPECT_EQ(bar, PixelAt(image, 30, 9));  // the panels are not painted
    EXPECT_EQ(frame, PixelAt(image, 1, 9)); // the simple panel's ultra-flat frame
    EXPECT_EQ(frame, PixelAt(image, 100, 1));
    EXPECT_EQ(bar, PixelAt(image, 1, 1));
}

TEST(StatusBar, PanelFramesDrawTheirEdgesInTheButtonColours)
{
    const QColor white(255, 255, 255);
    const QColor ultra(0, 128, 0), light = ColorToQColor(clBtnHighlight), shadow = ColorToQColor(clBtnShadow);
    struct Row
    {
        TvelPanelStyle Style;
        QColor Left, Top, Right, Bottom, Corner;
    };
    // Ultra-flat draws all four edges in the given colour but leaves the corner pixel untouched.
    // The raised and lowered frames use highlight and shadow, swapped between them, and the corner
    // takes the top-left colour.
    const Row rows[] = {
        {psNone, white, white, white, white, white},
        {psUltraFlat, ultra, ultra, ultra, ultra, white},
        {psFlatRaised, light, light, shadow, shadow, light},
        {psFlatlowered, shadow, shadow, light, light, shadow},
    };
    for (const Row &row : rows) {
        QImage image(20, 10, QImage::Format_ARGB32);
        image.fill(white);
        {
            QPainter painter(&image);
            TvelCanvas canvas(painter);
            // TRect(0, 0, 20, 10) has an exclusive right and bottom, so the right edge is column
            // 19 and the bottom row is row 9.
            DrawPanelFrame(canvas, row.Style, TRect(0, 0, 20, 10), RGB(0, 128, 0));
        }
        EXPECT_EQ(row.Left, PixelAt(image, 0, 5)) << row.Style;
        EXPECT_EQ(row.Top, PixelAt(image, 10, 0)) << row.Style;
        EXPECT_EQ(row.Right, PixelAt(image, 19, 5)) << row.Style;
        EXPECT_EQ(row.Bottom, PixelAt(image, 10, 9)) << row.Style;
        EXPECT_EQ(row.Corner, PixelAt(image, 0, 0)) << row.Style;
        EXPECT_EQ(white, PixelAt(image, 10, 5)) << row.Style; // the inside is left alone
    }
}

TEST(StatusBar, PanelTextIsCentredVerticallyCutAsAskedAndEmbossedWhenDisabled)
{
    PaintTest::TScopedFixedTextMeasure measure(7, 13, 10);
    struct Row
    {
        const char *Name;
        QString Text;
        TAlignment Alignment;
        TTextTruncation Truncation;
        int Left, Right; // the columns the text covers, both included
    };
    // The box is 70 wide (10 characters) from x = 5; a line is 13 high, so it starts at y = 3.
    const Row rows[] = {
        {"left", u"Status"_s, taLeftJustify, ttNone, 5, 46},
        {"right", u"Status"_s, taRightJustify, ttNone, 33, 74},
        {"centred", u"Status"_s, taCenter, ttNone, 19, 60},
        {"too long, clipped", u"Robot file uploaded"_s, taLeftJustify, ttNone, 5, 74},
        {"end ellipsis", u"Robot file uploaded"_s, taLeftJustify, ttEndEllipsis, 5, 74},
    };
    // "Status" is 6 characters, 42 pixels: left-justified it runs from 5 to 46, right-justified
    // from 75 - 42 = 33 to 74, and centred it starts 14 pixels in, at 19 to 60. The 19-character
    // text is 133 pixels and is cut at the box's right edge, with or without the ellipsis.
    for (const Row &row : rows) {
        QImage image = PaintTest::MakeImage(80, 20, clWhite);
        {
            QPainter painter(&image);
            TvelCanvas canvas(painter);
            canvas.Brush.Color = RGB(255, 0, 0); // the text's background shows where it lies
            canvas.Font = DefaultPanelFont();
            DrawPanelText(canvas, row.Text, TRect(5, 0, 75, 20), row.Alignment, row.Truncation, true);
        }
        // The brush colour marks rows 3 to 15 across the given columns, and the pixel one step
        // beyond on each side must stay white.
        EXPECT_EQ(RGB(255, 0, 0), PaintTest::PixelAt(image, row.Left, 3)) << row.Name;
        EXPECT_EQ(RGB(255, 0, 0), PaintTest::PixelAt(image, row.Right, 15)) << row.Name;
        EXPECT_EQ(clWhite, PaintTest::PixelAt(image, row.Left - 1, 3)) << row.Name;
        EXPECT_EQ(clWhite, PaintTest::PixelAt(image, row.Right + 1, 3)) << row.Name;
        EXPECT_EQ(clWhite, PaintTest::PixelAt(image, row.Left, 2)) << row.Name;
        EXPECT_EQ(clWhite, PaintTest::PixelAt(image, row.Left, 16)) << row.Name;
    }

    // A path too long keeps its last part; one without separators loses its end.
    QImage image = PaintTest::MakeImage(80, 20, clWhite);
    QPainter painter(&image);
    TvelCanvas canvas(painter);
    // The path is 29 characters long, so 7 * 29 pixels fit it unchanged.
    const QString path = u"C:\\Data\\Robots\\Farm\\robot.csv"_s;
    EXPECT_EQ(path, EllipsizePath(canvas, path, 7 * 29));
    // At 20 characters the middle folders give way to "...", while the drive, the first folder and
    // the file name stay.
    EXPECT_EQ(u"C:\\Data...\\robot.csv"_s, EllipsizePath(canvas, path, 7 * 20));
    // When even the ellipsis and the file name overflow 5 characters, that last part is still kept
    // whole.
    EXPECT_EQ(u"...\\robot.csv"_s, EllipsizePath(canvas, path, 7 * 5));
    // Without a separator the end is cut: 5 letters and the ellipsis make up the 8 characters.
    EXPECT_EQ(u"Robot..."_s, EllipsizePath(canvas, u"Robotfile"_s, 7 * 8));

    // Disabled text: the highlight one pixel right and down, then the shadow, no longer the font's colour.
    auto colours = [](bool AEnabled) {
        QImage picture = PaintTest::MakeImage(60, 20, RGB(0, 0, 255));
        {
            QPainter p(&picture);
            TvelCanvas c(p);
            // A clear brush keeps the blue background, so only the text's own pixels differ from
            // it.
            c.Brush.Style = bsClear;
            c.Font.Name = u"Tahoma"_s;
            c.Font.Size = 14;
            c.Font.Style = fsBold;
            c.Font.Color = RGB(255, 0, 0);
            DrawPanelText(c, u"MMM"_s, TRect(0, 0, 60, 20), taLeftJustify, ttNone, AEnabled);
            if (!AEnabled) {
                // After a disabled draw, the canvas font colour is left at the shadow colour.
                EXPECT_EQ(clBtnShadow, c.Font.Color);
            }
        }
        QSet<TColor> set;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                set.insert(PaintTest::PixelAt(picture, x, y));
        return set;
    };
    EXPECT_TRUE(colours(true).contains(RGB(255, 0, 0)));
    const QSet<TColor> disabled = colours(false);
    // Disabled text shows no red at all, but it does show both button edge colours.
    EXPECT_FALSE(disabled.contains(RGB(255, 0, 0)));
    EXPECT_TRUE(disabled.contains(ColorToRGB(clBtnShadow)));
    EXPECT_TRUE(disabled.contains(ColorToRGB(clBtnHighlight)));
}

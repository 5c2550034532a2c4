/*
 * Tests for the menu viewer: how a menu bar, a toolbar-like bar and popup views lay out their
 * entries, how popups stay on the monitor and split into columns, and how hover, click, Escape and
 * focus loss open and close sub-menus. They also cover what each entry hands to the theme. The
 * MenuViewer fixture swaps the monitor and foreground queries for lambdas and clears them in
 * TearDown. It builds items under Editor with Child and SubMenu and paints through a recording
 * theme. Each popup a test makes is ended with Release and then FreeReleased, so that QPointer
 * guards can see the deletion.
 */
#include "velMenuViewer.h"
#include "PaintTestSupport.h"
#include "QtPrinters.h"
#include "RecordingTheme.h"
#include "velMenuAnimation.h"
#include "velMenuEditorEx.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace PaintTest;

namespace {

// A menu bar or panel for the tests: it shows the items it is given.
class TTestViewer : public TvelMenuViewer
{
public:
    using TvelMenuViewer::TvelMenuViewer;
    // Returns the Orientation field, so a test can switch the layout direction; it is horizontal
    // unless a test changes it.
    TvelMenuOrientation GetMenuOrientation() const override { return Orientation; }
    // Hover stays false here, so this viewer behaves like a menu bar: moving over an entry starts
    // no popup timer, as the click test checks.
    bool OpenSubMenusOnHover() const override { return Hover; }
    // Lets a test fill the viewer directly through AddMenuItem, one item at a time, in display
    // order.
    void Show(TvelBaseItemEx *AItem) { AddMenuItem(AItem); }

    TvelMenuOrientation Orientation = moHorizontal;
    bool Hover = false;
};

// Fixture shared by the viewer tests. Monitor is read again each time a popup is placed, so a test
// can assign it before calling Popup.
class MenuViewer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The 2-pixel gap between columns is the "+ 2" in the column tests' rectangle arithmetic.
        Theme->ColumnSeparatorWidth = 2;
        // The lambda captures this and reads Monitor when it is called, not when it is installed,
        // so later assignments to Monitor take effect.
        TvelMenuViewer::SetMonitorRectSource([this] { return Monitor; });
        TvelMenuViewer::SetForegroundSource([] { return true; });
        // Animation is switched off its timer for the test's duration; TearDown turns it back on
        // after stopping any running animation.
        TvelMenuAnimation::Instance().SetTimerDriven(false);
        Viewer.SetLookAndFeelController(&Controller);
        // The 24-pixel height is the bottom of every menu bar entry rectangle below, and the popup
        // opened from a bar entry starts at y 24.
        Viewer.setGeometry(0, 0, 400, 24);
    }
    void TearDown() override
    {
        // Stops any animation before the timer drive is switched back on, so nothing left from
        // this test runs on the timer.
        StopMenuAnimation(nullptr);
        TvelMenuAnimation::Instance().SetTimerDriven(true);
        // Both lambdas are cleared because the monitor lambda captures this fixture, which is
        // destroyed after the test.
        TvelMenuViewer::SetMonitorRectSource(nullptr);
        TvelMenuViewer::SetForegroundSource(nullptr);
    }

    // Makes an item of type T (a plain menu entry by default), constructed with Editor and
    // parented under AParent. Tests never delete these items themselves.
    template <class T = TvelMenuItemEx> T *Child(TvelComponent *AParent, const QString &ACaption)
    {
        auto *item = new T(&Editor);
        item->SetCaption(ACaption);
        item->SetParent(AParent);
        return item;
    }
    // Adds a sub-menu holding AEntries entries captioned "Entry 1" to "Entry N". With 0 it gives
    // an empty container that a test fills by hand.
    TvelSubMenuItemEx *SubMenu(TvelComponent *AParent, const QString &ACaption, int AEntries)
    {
        auto *sub = Child<TvelSubMenuItemEx>(AParent, ACaption);
        for (int i = 1; i <= AEntries; ++i)
            Child(sub, QStringLiteral("Entry %1").arg(i));
        return sub;
    }
    // Lists the shown items' captions, with "-" for each separator, so an expected layout can be
    // written as a short list of strings.
    static QStringList Captions(const TvelMenuViewer *AViewer)
    {
        QStringList captions;
        for (TvelBaseItemEx *item : AViewer->ShownItems())
            captions << (dynamic_cast<TvelSeparatorMenuItemEx *>(item) ? QStringLiteral("-") : item->Caption());
        return captions;
    }
    static void SendMouse(QWidget *AWidget, QEvent::Type AType, const QPoint &APos,
                          Qt::MouseButton AButton = Qt::NoButton)
    {
        // For a move the held-buttons state is NoButton; for a press or release it is the button
        // itself. The global position is mapped from the widget.
        QMouseEvent event(AType, APos, AWidget->mapToGlobal(APos), AButton,
                          AType == QEvent::MouseMove ? Qt::NoButton : AButton, Qt::NoModifier);
        QApplication::sendEvent(AWidget, &event);
    }
    static void Click(QWidget *AWidget, const QPoint &APos, Qt::MouseButton AButton = Qt::LeftButton)
    {
        SendMouse(AWidget, QEvent::MouseButtonPress, APos, AButton);
        SendMouse(AWidget, QEvent::MouseButtonRelease, APos, AButton);
    }
    static void Key(QWidget *AWidget, int AKey)
    {
        QKeyEvent event(QEvent::KeyPress, AKey, Qt::NoModifier);
        QApplication::sendEvent(AWidget, &event);
    }
    // A null receiver flushes pending deferred deletions for all objects, so views given up with
    // Release are actually destroyed here.
    static void FreeReleased() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The default monitor is large enough that no popup in the tests is moved or split unless the
    // test shrinks it.
    TRect Monitor{0, 0, 1280, 1024};
    TRecordingController Recording;
    TvelLookAndFeelController &Controller = Recording.Controller;
    TRecordingTheme *Theme = Recording.Theme;
    // Editor is declared before Viewer, so Viewer is destroyed first when the fixture is torn
    // down.
    TvelMenuEditorEx Editor;
    TTestViewer Viewer;
};

} // namespace

// Leading and trailing separators are dropped, and a run of separators shows as one. For example,
// "-e--e-" shows e1, one separator and e4. In "e-h-e" the hidden entry at 2 leaves the separators
// at 1 and 3 adjacent, so they merge.
TEST_F(MenuViewer, PopupEntriesSkipHiddenEntriesAndCollapseSeparators)
{
    struct TCase
    {
        // The digit in each expected caption is the child's index in this string, taken from the
        // loop counter.
        QString Children; // e = entry, h = hidden entry, - = separator
        QStringList Shown;
    };
    const TCase cases[] = {
        {QStringLiteral("-e--e-"), {QStringLiteral("e1"), QStringLiteral("-"), QStringLiteral("e4")}},
        {QStringLiteral("e-h-e"), {QStringLiteral("e0"), QStringLiteral("-"), QStringLiteral("e4")}},
        {QStringLiteral("eh-"), {QStringLiteral("e0")}},
        {QStringLiteral("e-h"), {QStringLiteral("e0")}},
        {QStringLiteral("---"), {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Children.toStdString());
        auto *sub = Child<TvelSubMenuItemEx>(&Editor, QStringLiteral("sub"));
        for (int i = 0; i < c.Children.size(); ++i) {
            if (c.Children.at(i) == u'-') {
                Child<TvelSeparatorMenuItemEx>(sub, QString());
            } else {
                auto *entry = Child(sub, QStringLiteral("e%1").arg(i));
                // Only 'e' stays visible; 'h' creates the entry and then hides it.
                entry->SetVisible(c.Children.at(i) == u'e');
            }
        }
        TvelPopupView *view = TvelPopupView::Popup(&Viewer, QPoint(10, 10), sub);
        EXPECT_EQ(c.Shown, Captions(view));
        // Each shown item's view data must point back at the popup showing it.
        for (TvelBaseItemEx *item : view->ShownItems())
            EXPECT_EQ(static_cast<IvelMenuView *>(view), item->ViewData()->View);
        if (c.Shown.isEmpty()) {
            // With nothing shown, the size is the 2-pixel border on each side.
            EXPECT_EQ(QSize(4, 4), view->size()); // borders only
        }
        // Each case frees its popup before the next one, so no view is left over between cases.
        view->Release();
        FreeReleased();
    }
}

// The theme's entries are 20 pixels high. A 15th entry would make the column 300 pixels, no longer
// below the monitor's height of 300, so 24 entries split into 14 and 10.
TEST_F(MenuViewer, PopupColumnsFitTheMonitorsHeight)
{
    Monitor = TRect(0, 0, 1280, 300);
    TvelSubMenuItemEx *sub = SubMenu(&Editor, QStringLiteral("sub"), 24);
    TvelPopupView *view = TvelPopupView::Popup(&Viewer, QPoint(10, 10), sub);
    const QList<TvelBaseItemEx *> items = view->ShownItems();
    ASSERT_EQ(24, items.size());
    // 14 entries of 20 make 280 < 300; the 15th opens column 2.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(i < 14 ? 1 : 2, items.at(i)->ViewData()->Column) << i;
    EXPECT_EQ(2, view->Columns());
    EXPECT_EQ(280, view->ColumnHeight());
    // "Entry 24" 56 + 25, and "XX." 21 + 4 for the numbers.
    const int w = 106;
    EXPECT_EQ(w, view->ColumnWidth());
    // The 14th entry, index 13, is the last in column 1: 13 × 20 = 260 to 280. Rectangles are
    // relative to the client area, inside the border.
    EXPECT_EQ(TRect(0, 260, w, 280), items.at(13)->ViewData()->PaintRect);
    // Column 2 starts after column 1's width plus the 2-pixel gap.
    EXPECT_EQ(TRect(w + 2, 0, 2 * w + 2, 20), items.at(14)->ViewData()->PaintRect);
    // Width is the two borders, two columns and one gap; height is the two borders and the tallest
    // column.
    EXPECT_EQ(QSize(2 * 2 + 2 * w + 2, 2 * 2 + 280), view->size());
    // Below column 2's last entry lies the empty space, in that column only.
    EXPECT_EQ(TRect(w + 2, 200, 2 * w + 2, 280), view->MenuRect());
}

// A 100-pixel monitor fits 4 entries of 20 per column (a fifth would reach 100). Nine entries
// therefore make columns of 4, 4 and 1, each 80 pixels high.
TEST_F(MenuViewer, ColumnSeparatorsFillTheGapLeftOfEachColumn)
{
    Monitor = TRect(0, 0, 1280, 100);
    TvelPopupView *view = TvelPopupView::Popup(&Viewer, QPoint(10, 10), SubMenu(&Editor, QStringLiteral("sub"), 9));
    ASSERT_EQ(3, view->Columns());
    const int w = view->ColumnWidth();
    Theme->Calls.clear();
    view->RenderClient();
    const QList<TThemeCall> separators = Theme->CallsOf(QStringLiteral("PaintColumnSeparator"));
    ASSERT_EQ(2, separators.size());
    // Each separator is a 1-pixel line at the left of its 2-pixel gap: the first covers x = w, in
    // the gap from w to w + 2.
    EXPECT_EQ(TRect(w, 0, w + 1, 80), separators.at(0).Rect);
    EXPECT_EQ(TRect(2 * w + 2, 0, 2 * w + 3, 80), separators.at(1).Rect);
    // The ninth entry opens column 3, after two columns and two gaps: 2w + 4.
    EXPECT_EQ(TRect(2 * w + 4, 0, 3 * w + 4, 20), view->ShownItems().at(8)->ViewData()->PaintRect);
}

TEST_F(MenuViewer, PopupStaysOnTheMonitorNearItsCorners)
{
    // The theme's popup offset of (1, 2) is added to the requested position, as the "inside" case
    // shows: 100 becomes 101 and 102.
    Theme->PopupOffset = QPoint(1, 2);
    // Five entries: 99 + 4 wide, 100 + 4 high.
    TvelSubMenuItemEx *sub = SubMenu(&Editor, QStringLiteral("sub"), 5);
    TvelSubMenuItemEx *nested = SubMenu(&Editor, QStringLiteral("nested"), 5);
    const int w = 103;
    const int h = 104;
    struct TCase
    {
        const char *Name;
        TRect Monitor;
        QPoint At;
        QPoint Expected;
    };
    // In the corner cases the popup is pulled back to end at the monitor's right and bottom edges,
    // and the offset is then added. For example, x = 800 − 103 + 1 = 698.
    const TCase cases[] = {
        {"inside", TRect(0, 0, 800, 600), QPoint(100, 100), QPoint(101, 102)},
        {"bottom-right corner", TRect(0, 0, 800, 600), QPoint(790, 590), QPoint(800 - w + 1, 600 - h + 2)},
        // A monitor below and right of another: its bottom edge is its top plus its height.
        {"lower monitor", TRect(1000, 500, 1800, 1100), QPoint(1790, 1090), QPoint(1800 - w + 1, 1100 - h + 2)},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Monitor = c.Monitor;
        TvelPopupView *view = TvelPopupView::Popup(&Viewer, c.At, sub);
        EXPECT_EQ(c.Expected, view->pos());
        EXPECT_EQ(QSize(w, h), view->size());
        view->Release();
        FreeReleased();
    }

    // A popup higher than a low monitor starts at the monitor's top: 3 entries of 26 fit in a
    // column, the borders do not.
    Theme->ItemHeight = 26;
    // A monitor 80 pixels high: 3 × 26 = 78 fits as a column, but with the 4 border pixels the
    // popup is 82 high. It is therefore pinned to the monitor's top, 300, plus the y offset.
    Monitor = TRect(0, 300, 800, 380);
    TvelPopupView *high = TvelPopupView::Popup(&Viewer, QPoint(100, 350), sub);
    EXPECT_EQ(82, high->height());
    EXPECT_EQ(QPoint(101, 300 + 2), high->pos());
    high->Release();
    FreeReleased();
    // Restores the default height, so the nested case below keeps the same w and h.
    Theme->ItemHeight = 20;

    // A nested popup that would leave the monitor opens left of its parent popup.
    Monitor = TRect(0, 0, 800, 600);
    TvelPopupView *parent = TvelPopupView::Popup(&Viewer, QPoint(600, 100), sub);
    // Moves the parent to a fixed spot regardless of its own offset, so the child's expected x can
    // be derived from 600.
    parent->move(600, 100);
    // Opening at 710 would end at 813, past the monitor's 800, so the child goes to the parent's
    // left: 600 − w, plus the x offset.
    TvelPopupView *child = TvelPopupView::Popup(parent, QPoint(710, 120), nested);
    EXPECT_EQ(QPoint(600 - w + 1, 120 + 2), child->pos());
    parent->Release();
    FreeReleased();
}

TEST_F(MenuViewer, ToolbarLikeLayoutSharesTheWidthAmongEntries)
{
    struct TCase
    {
        int Width;
        QString Items; // e = entry, - = separator
        QList<TRect> Expected;
    };
    // Traced for 103: 103 − 8 for the separator leaves 95, and 95 / 4 = 23 with a remainder of 3.
    // The first two entries get 24 and the last two get 23, so the bar ends at 102.
    const TCase cases[] = {
        // W = 95 div 4 = 23, R = 3: R - 1 entries get a pixel more; one pixel stays unused.
        {103,
         QStringLiteral("ee-ee"),
         {TRect(0, 0, 24, 24), TRect(24, 0, 48, 24), TRect(48, 0, 56, 24), TRect(56, 0, 79, 24),
          TRect(79, 0, 102, 24)}},
        {100, QStringLiteral("ee"), {TRect(0, 0, 50, 24), TRect(50, 0, 100, 24)}},
        // Separators alone: placed, nothing to divide.
        {100, QStringLiteral("--"), {TRect(0, 0, 8, 24), TRect(8, 0, 16, 24)}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Items.toStdString());
        // A fresh viewer for each case. Items from earlier cases stay under Editor but are not
        // shown here, because only the items passed to Show are laid out.
        TTestViewer viewer;
        viewer.SetLookAndFeelController(&Controller);
        viewer.SetPaintRootItems(priAsToolbar);
        viewer.resize(c.Width, 24);
        QList<TvelBaseItemEx *> items;
        for (const QChar kind : c.Items) {
            items << (kind == u'-' ? static_cast<TvelBaseItemEx *>(Child<TvelSeparatorMenuItemEx>(&Editor, {}))
                                   : Child(&Editor, QStringLiteral("e")));
            viewer.Show(items.last());
        }
        // Layout runs explicitly after all items are added; the rectangles are read from each
        // item's view data.
        viewer.LayoutItems();
        QList<TRect> rects;
        for (TvelBaseItemEx *item : items)
            rects << item->ViewData()->PaintRect;
        EXPECT_EQ(c.Expected, rects);
    }
}

TEST_F(MenuViewer, MenuBarEntriesAreAsWideAsTheirCaptions)
{
    auto *file = Child(&Editor, QStringLiteral("File"));
    auto *separator = Child<TvelSeparatorMenuItemEx>(&Editor, {});
    auto *help = Child(&Editor, QStringLiteral("Help!"));
    for (TvelBaseItemEx *item : {static_cast<TvelBaseItemEx *>(file), static_cast<TvelBaseItemEx *>(separator),
                                 static_cast<TvelBaseItemEx *>(help)})
        Viewer.Show(item);
    Viewer.LayoutItems();
    EXPECT_EQ(TRect(0, 0, 40, 24), file->ViewData()->PaintRect);
    // In a horizontal menu bar the separator gets an empty rectangle and takes no width, so
    // "Help!" starts at File's right edge, 40.
    EXPECT_TRUE(separator->ViewData()->PaintRect.IsEmpty());
    EXPECT_EQ(TRect(40, 0, 87, 24), help->ViewData()->PaintRect);
}

TEST_F(MenuViewer, HoverDelayRestartsForAnotherEntryAndStopsOffTheEntries)
{
    // A popup with two nested sub-menus, so either entry can become the pending popup item.
    TvelSubMenuItemEx *sub = SubMenu(&Editor, QStringLiteral("sub"), 0);
    SubMenu(sub, QStringLiteral("first"), 2);
    SubMenu(sub, QStringLiteral("second"), 2);
    TvelPopupView *view = TvelPopupView::Popup(&Viewer, QPoint(10, 10), sub);
    const QList<TvelBaseItemEx *> items = view->ShownItems();
    // The y values are the 2-pixel border plus the middle of entry 1 (0–20) or entry 2 (20–40).
    const QPoint first(20, 2 + 10);
    const QPoint second(20, 2 + 30);

    SendMouse(view, QEvent::MouseMove, first);
    EXPECT_TRUE(view->PopupTimer()->isActive());
    EXPECT_EQ(400, view->PopupTimer()->interval());
    EXPECT_EQ(items.at(0), view->PopupItem());
    // The same entry again does not restart the delay; another one does.
    SendMouse(view, QEvent::MouseMove, first + QPoint(5, 0));
    EXPECT_EQ(items.at(0), view->PopupItem());
    SendMouse(view, QEvent::MouseMove, second);
    EXPECT_EQ(items.at(1), view->PopupItem());
    EXPECT_TRUE(items.at(1)->ViewData()->MouseOver);
    EXPECT_FALSE(items.at(0)->ViewData()->MouseOver);
    // Off the entries, on the border.
    SendMouse(view, QEvent::MouseMove, QPoint(1, 1));
    EXPECT_FALSE(view->PopupTimer()->isActive());
    EXPECT_EQ(nullptr, view->PopupItem());

    // The timer's tick opens the pending entry's sub-menu and keeps it while it stays pending.
    SendMouse(view, QEvent::MouseMove, second);
    // Calling DoPopup directly opens the pending entry's sub-menu without waiting out the 400 ms
    // interval, and stops the timer.
    view->DoPopup();
    ASSERT_NE(nullptr, view->PopupView());
    EXPECT_FALSE(view->PopupTimer()->isActive());
    EXPECT_EQ(items.at(1), view->ActivePopupItem());
    EXPECT_TRUE(items.at(1)->ViewData()->SubMenuOpen);
    TvelPopupView *opened = view->PopupView();
    // A second DoPopup with the same pending item keeps the existing view instead of making a new
    // one.
    view->DoPopup();
    EXPECT_EQ(opened, view->PopupView());
    // Another pending entry replaces it; the old view is forgotten and freed once.
    QPointer<TvelPopupView> old = opened;
    SendMouse(view, QEvent::MouseMove, first);
    view->DoPopup();
    EXPECT_NE(old.data(), view->PopupView());
    EXPECT_FALSE(items.at(1)->ViewData()->SubMenuOpen);
    FreeReleased();
    EXPECT_TRUE(old.isNull());
    view->Release();
    FreeReleased();
}

TEST_F(MenuViewer, SubMenusOpenOnlyForEnabledContainersWhileInTheForeground)
{
    auto *plain = Child(&Editor, QStringLiteral("plain"));
    TvelSubMenuItemEx *disabled = SubMenu(&Editor, QStringLiteral("disabled"), 2);
    disabled->SetEnabled(false);
    TvelSubMenuItemEx *sub = SubMenu(&Editor, QStringLiteral("sub"), 2);
    // For each item the popup is scheduled and run, then closed. Only the enabled container
    // produces a view; a plain entry and a disabled sub-menu produce none.
    for (TvelBaseItemEx *item : {static_cast<TvelBaseItemEx *>(plain), static_cast<TvelBaseItemEx *>(disabled),
                                 static_cast<TvelBaseItemEx *>(sub)}) {
        Viewer.Show(item);
        Viewer.SchedulePopup(item);
        Viewer.DoPopup();
        EXPECT_EQ(item == sub, Viewer.PopupView() != nullptr) << item->Caption().toStdString();
        Viewer.ClosePopup();
    }
    // With the foreground lambda now answering false, even the enabled container opens nothing.
    TvelMenuViewer::SetForegroundSource([] { return false; });
    Viewer.SchedulePopup(sub);
    Viewer.DoPopup();
    EXPECT_EQ(nullptr, Viewer.PopupView());
    FreeReleased();
}

TEST_F(MenuViewer, ClickOpensASubMenuAndTheOpenMenuFollowsThePointer)
{
    TvelSubMenuItemEx *file = SubMenu(&Editor, QStringLiteral("File"), 3);
    TvelSubMenuItemEx *edit = SubMenu(&Editor, QStringLiteral("Edit"), 2);
    Viewer.Show(file);
    Viewer.Show(edit);
    Viewer.LayoutItems();
    // Hovering a menu bar opens nothing.
    SendMouse(&Viewer, QEvent::MouseMove, QPoint(5, 5));
    EXPECT_FALSE(Viewer.PopupTimer()->isActive());
    // A click opens the entry's sub-menu immediately and sets ForceOpen.
    Click(&Viewer, QPoint(5, 5));
    ASSERT_NE(nullptr, Viewer.PopupView());
    EXPECT_TRUE(Viewer.ForceOpen());
    EXPECT_EQ(file, Viewer.ActivePopupItem());
    EXPECT_EQ(3, Viewer.PopupView()->ShownItems().size());
    // Opened below the entry's bottom-left corner.
    EXPECT_EQ(Viewer.mapToGlobal(QPoint(0, 24)), Viewer.PopupView()->pos());
    // Moving to the next entry opens its sub-menu at once.
    SendMouse(&Viewer, QEvent::MouseMove, QPoint(45, 5));
    ASSERT_NE(nullptr, Viewer.PopupView());
    EXPECT_EQ(edit, Viewer.ActivePopupItem());
    EXPECT_EQ(2, Viewer.PopupView()->ShownItems().size());
    EXPECT_TRUE(Viewer.ForceOpen());
    // Closing resets ForceOpen and clears the entry's open mark.
    Viewer.ClosePopup();
    EXPECT_FALSE(Viewer.ForceOpen());
    EXPECT_FALSE(edit->ViewData()->SubMenuOpen);
    FreeReleased();
}

TEST_F(MenuViewer, EscapeClosesOnlyTheDeepestPopup)
{
    // Builds a chain first → second → third; only the innermost holds an entry, so three levels of
    // popups can be opened in turn.
    TvelSubMenuItemEx *first = SubMenu(&Editor, QStringLiteral("first"), 0);
    TvelSubMenuItemEx *second = SubMenu(first, QStringLiteral("second"), 0);
    SubMenu(second, QStringLiteral("third"), 1);
    Viewer.Show(first);
    Viewer.LayoutItems();
    Viewer.SchedulePopup(first);
    Viewer.DoPopup();
    TvelPopupView *a = Viewer.PopupView();
    ASSERT_NE(nullptr, a);
    a->SchedulePopup(a->ShownItems().first());
    a->DoPopup();
    TvelPopupView *b = a->PopupView();
    ASSERT_NE(nullptr, b);
    b->SchedulePopup(b->ShownItems().first());
    b->DoPopup();
    QPointer<TvelPopupView> c = b->PopupView();
    ASSERT_NE(nullptr, c);

    // Escape sent to the bar closes only c, the deepest popup; a and b stay linked.
    Key(&Viewer, Qt::Key_Escape);
    EXPECT_EQ(a, Viewer.PopupView());
    EXPECT_EQ(b, a->PopupView());
    EXPECT_EQ(nullptr, b->PopupView());
    FreeReleased();
    EXPECT_TRUE(c.isNull());
    // A popup without a sub-menu of its own closes nothing.
    Key(b, Qt::Key_Escape);
    EXPECT_EQ(b, a->PopupView());
    // Closing from the top closes the whole chain.
    QPointer<TvelPopupView> aGuard = a;
    QPointer<TvelPopupView> bGuard = b;
    // Closing from the bar releases the whole chain, which is gone after the deferred deletions
    // are flushed.
    Viewer.ClosePopup();
    FreeReleased();
    EXPECT_TRUE(aGuard.isNull());
    EXPECT_TRUE(bGuard.isNull());
}

TEST_F(MenuViewer, FocusLossClosesTheMenuUnlessFocusMovesIntoItsPopups)
{
    // A real top-level window is shown, because focus changes only happen in an active window.
    QWidget window;
    window.resize(400, 200);
    auto *viewer = new TTestViewer(&window);
    auto *other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    viewer->SetLookAndFeelController(&Controller);
    viewer->setGeometry(0, 0, 400, 24);
    TvelSubMenuItemEx *sub = SubMenu(&Editor, QStringLiteral("sub"), 2);
    viewer->Show(sub);
    viewer->LayoutItems();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    viewer->setFocus();
    ASSERT_TRUE(viewer->hasFocus());
    viewer->SchedulePopup(sub);
    viewer->DoPopup();
    TvelPopupView *popup = viewer->PopupView();
    ASSERT_NE(nullptr, popup);

    // The user clicks into the popup and its window is activated: the menu stays open.
    popup->show();
    // Activating the popup's own window moves focus into the menu's popups, so the menu stays
    // open.
    popup->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(popup));
    EXPECT_EQ(popup, viewer->PopupView());

    // Focus moving elsewhere closes the menu.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Focus is put back on the viewer first, so that moving it to the other widget is a focus loss
    // from the viewer.
    viewer->setFocus();
    other->setFocus();
    EXPECT_EQ(nullptr, viewer->PopupView());
    EXPECT_FALSE(sub->ViewData()->SubMenuOpen);
    FreeReleased();
}

TEST_F(MenuViewer, ItemsHandTheirStateAndNumbersToTheTheme)
{
    // Two image lists of different sizes, so each paint call shows which list it received.
    TvelImageList images(16, 16);
    TvelImageList rootImages(24, 24);
    Viewer.SetImages(&images);
    Viewer.SetRootImages(&rootImages);
    auto *numbered = Child(&Editor, QStringLiteral("numbered"));
    // "12" reaches the theme as 12. The non-numeric "twelve" below arrives as 0.
    numbered->SetMenuNumber(QStringLiteral("12"));
    auto *text = Child(&Editor, QStringLiteral("text"));
    text->SetMenuNumber(QStringLiteral("twelve"));
    auto *separator = Child<TvelSeparatorMenuItemEx>(&Editor, {});
    TvelSubMenuItemEx *sub = SubMenu(&Editor, QStringLiteral("sub"), 0);
    auto *hidden = Child(sub, QStringLiteral("hidden"));
    hidden->SetVisible(false);
    Child(sub, QStringLiteral("a"));
    auto *b = Child(sub, QStringLiteral("b"));
    b->SetMenuNumber(QStringLiteral("7"));
    // With automatic numbering on the container, its visible entries are numbered 1 and 2, and b's
    // own "7" is not used.
    sub->SetAutoMenuNumber(true);
    for (TvelBaseItemEx *item : {static_cast<TvelBaseItemEx *>(numbered), static_cast<TvelBaseItemEx *>(text),
                                 static_cast<TvelBaseItemEx *>(separator), static_cast<TvelBaseItemEx *>(sub)})
        Viewer.Show(item);
    Viewer.LayoutItems();

    Viewer.SchedulePopup(sub);
    Viewer.DoPopup();
    TvelPopupView *view = Viewer.PopupView();
    ASSERT_NE(nullptr, view);
    Theme->Calls.clear();
    Viewer.RenderClient();
    const QList<TThemeCall> roots = Theme->CallsOf(QStringLiteral("PaintRootMenuItem"));
    // Only the two plain root entries come through PaintRootMenuItem; the separator and the
    // sub-menu have their own paint calls.
    ASSERT_EQ(2, roots.size());
    EXPECT_EQ(12, roots.at(0).Data.MenuNumber);
    EXPECT_EQ(0, roots.at(1).Data.MenuNumber);
    // Plain root entries receive the root image list, while the root separator receives Images.
    EXPECT_EQ(&rootImages, roots.at(0).Data.Images);
    const QList<TThemeCall> separators = Theme->CallsOf(QStringLiteral("PaintRootSeparatorMenuItem"));
    ASSERT_EQ(1, separators.size());
    EXPECT_EQ(&images, separators.at(0).Data.Images);
    // The open sub-menu's entry is down, and selected only while the pointer is outside.
    const QList<TThemeCall> subs = Theme->CallsOf(QStringLiteral("PaintRootSubMenuItem"));
    ASSERT_EQ(1, subs.size());
    EXPECT_TRUE(subs.at(0).Data.Down);
    EXPECT_TRUE(subs.at(0).Data.Selected);
    // An enter event puts the pointer inside the viewer; the open entry is then painted down but
    // no longer selected.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&Viewer, &enter);
    Theme->Calls.clear();
    Viewer.RenderClient();
    EXPECT_FALSE(Theme->CallsOf(QStringLiteral("PaintRootSubMenuItem")).at(0).Data.Selected);

    // In the popup: images from Images, automatic numbers counting visible entries.
    Theme->Calls.clear();
    view->RenderClient();
    const QList<TThemeCall> entries = Theme->CallsOf(QStringLiteral("PaintMenuItem"));
    ASSERT_EQ(2, entries.size());
    EXPECT_EQ(1, entries.at(0).Data.MenuNumber);
    EXPECT_EQ(2, entries.at(1).Data.MenuNumber);
    EXPECT_EQ(&images, entries.at(1).Data.Images);
    FreeReleased();
}

TEST_F(MenuViewer, SeparatorNumbersItselfOnlyWhenAsked)
{
    TvelSubMenuItemEx *sub = SubMenu(&Editor, QStringLiteral("sub"), 2);
    auto *hidden = Child(sub, QStringLiteral("hidden"));
    hidden->SetVisible(false);
    auto *separator = Child<TvelSeparatorMenuItemEx>(sub, {});
    Child(sub, QStringLiteral("after"));
    // The separator's fixed "9" is only given to the theme when automatic numbering is off, and
    // then it arrives as 0. When automatic numbering is on, it gets its position, 4.
    separator->SetMenuNumber(QStringLiteral("9"));
    TvelPopupView *view = TvelPopupView::Popup(&Viewer, QPoint(10, 10), sub);
    for (const bool automatic : {false, true}) {
        separator->SetAutoMenuNumber(automatic);
        Theme->Calls.clear();
        view->RenderClient();
        const QList<TThemeCall> calls = Theme->CallsOf(QStringLiteral("PaintSeparatorMenuItem"));
        ASSERT_EQ(1, calls.size());
        // Two entries and a hidden one come before it.
        EXPECT_EQ(automatic ? 4 : 0, calls.at(0).Data.MenuNumber);
    }
    view->Release();
    FreeReleased();
}

TEST_F(MenuViewer, PaintsAPlaceholderWithoutItemsOrController)
{
    Theme->Calls.clear();
    // A viewer with a controller but no items asks the theme once for the empty space and draws
    // its text over a transparent background.
    const QImage empty = Viewer.RenderClient();
    EXPECT_EQ(1, Theme->CallsOf(QStringLiteral("PaintEmptyMenuSpace")).size());
    // "0 items" over the parent's background, in the middle.
    int inkLeft = 400;
    int inkRight = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 400; ++x)
            if (qAlpha(empty.pixel(x, y)) > 0) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
    // The inked pixels of the text lie well inside the middle fifth of the 400-pixel bar, so it is
    // centred.
    EXPECT_GT(inkLeft, 150);
    EXPECT_LT(inkRight, 250);

    // Without a controller the viewer fills its background with clBtnFace itself and centres the
    // text over it.
    TTestViewer bare;
    bare.resize(300, 30);
    const QImage placeholder = bare.RenderClient();
    EXPECT_EQ(ColorToRGB(clBtnFace), PixelAt(placeholder, 0, 0));
    // The text sits in the middle.
    const TRect ink = InkBounds(placeholder, TRect(0, 0, 300, 30), ColorToRGB(clBtnFace));
    EXPECT_GT(ink.Left, 20);
    EXPECT_LT(ink.Right, 280);
}

TEST_F(MenuViewer, RightClickOpensTheNearestPopupMenuUpTheTree)
{
    QMenu editorMenu;
    QMenu ownMenu;
    Editor.SetPopupMenu(&editorMenu);
    TvelSubMenuItemEx *sub = SubMenu(&Editor, QStringLiteral("sub"), 2);
    TvelPopupView *view = TvelPopupView::Popup(&Viewer, QPoint(10, 10), sub);
    const QList<TvelBaseItemEx *> items = view->ShownItems();
    // Only entry 1 has its own menu; entry 0 falls back to the one set on Editor.
    items.at(1)->SetPopupMenu(&ownMenu);
    struct TCase
    {
        int Entry;
        QMenu *Menu;
    };
    for (const TCase &c : {TCase{0, &editorMenu}, TCase{1, &ownMenu}}) {
        // A right click in the middle of the entry: the 2-pixel border, then 20 per entry, plus 5.
        Click(view, QPoint(10, 2 + 20 * c.Entry + 5), Qt::RightButton);
        EXPECT_TRUE(c.Menu->isVisible());
        // The opened menu carries the clicked item in its "PopupComponent" property.
        EXPECT_EQ(items.at(c.Entry), c.Menu->property("PopupComponent").value<QObject *>());
        EXPECT_TRUE(view->ShowingPopupMenu());
        // Leaving the viewer for the menu keeps the state.
        QEvent leave(QEvent::Leave);
        // The Leave that the menu causes must not end the popup-menu state; only hiding the menu
        // does.
        QApplication::sendEvent(view, &leave);
        c.Menu->hide();
        EXPECT_FALSE(view->ShowingPopupMenu());
    }
    view->Release();
    FreeReleased();
}

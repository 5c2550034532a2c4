/*
 * Tests a toolbar that measures, sizes and wraps its buttons into rows, paints those rows through
 * a theme, keeps a list of named entries bound to child buttons, and routes clicks, drop-down
 * menus and actions to them. The fixture gives every caption one pixel a character, records theme
 * calls and sizes the bar to 200 by 36. Its Button helper builds buttons whose measured width is
 * known exactly, so each expected size and position can be traced by hand. Most tests add buttons
 * with AddToolbarControl, which lays them out, and then read geometry, paint data or recorded
 * calls.
 */
#include "velToolBar.h"
#include "PaintTestSupport.h"
#include "QtPrinters.h"
#include "RecordingTheme.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

using namespace PaintTest;

namespace {

// Fixture shared by the toolbar tests; each test gets its own bar and menu.
class ToolBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Wires the bar to the recording controller, so theme calls made while painting land in
        // Theme->Calls.
        Bar.SetLookAndFeelController(&Controller);
        // 200 pixels fit three 60-wide buttons in one row, so a fourth wraps.
        Bar.resize(200, 36);
    }

    // A button whose caption measures AWidth with the drop-down part (one pixel a character).
    TvelToolButton *Button(int AWidth, const QString &AName = {}, TToolButtonKind AKind = tbkStandard,
                           QMenu *ADropDown = nullptr)
    {
        // Parented to the bar but not yet an entry; callers add it or parent it themselves.
        auto *button = new TvelToolButton(nullptr, &Bar);
        button->setObjectName(AName);
        button->SetKind(AKind);
        button->SetDropdownMenu(ADropDown);
        // Works back from the wanted width: 8 is subtracted, and 12 more when there is a
        // drop-down. Button(60) gets 52 characters and Button(60, drop-down) gets 40, which the
        // widths test confirms through CalcButtonWidth.
        const int text = AWidth - 8 - (button->HasDropDown() ? 12 : 0);
        button->SetCaption(QString(text, u'x'));
        return button;
    }
    static void Press(QWidget *AWidget, const QPoint &APos, QEvent::Type AType = QEvent::MouseButtonPress)
    {
        // Only the press carries the left button in the buttons state; a release reports none
        // held.
        QMouseEvent event(AType, APos, AWidget->mapToGlobal(APos), Qt::LeftButton,
                          AType == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(AWidget, &event);
    }
    static void Click(QWidget *AWidget, const QPoint &APos)
    {
        // A press followed by a release at the same point, which is what fires OnClick in the
        // tests below.
        Press(AWidget, APos);
        Press(AWidget, APos, QEvent::MouseButtonRelease);
    }

    // Holds text measurement fixed while the fixture lives, which the width arithmetic in Button
    // relies on.
    TScopedFixedTextMeasure Measure{1, 13, 10};
    TRecordingController Recording;
    TvelLookAndFeelController &Controller = Recording.Controller;
    TRecordingTheme *Theme = Recording.Theme;
    // Declared after Recording, so the bar is destroyed before the controller it refers to.
    TvelToolBar Bar;
    QMenu Menu;
};

} // namespace

// As the table shows, a plain button's width is held between 40 and 75 (30 gives 40, 100 gives
// 75). With a drop-down or split part, a measured 30 becomes 52, that is 40 plus 12, while 50
// stays 50. With no maximum neither bound applies, so 30 stays 30.
TEST_F(ToolBar, ButtonWidthsKeepWithinTheLimits)
{
    struct TCase
    {
        int Measured;
        TToolButtonKind Kind;
        bool DropDown;
        bool NoMaximum;
        int Expected;
    };
    const TCase cases[] = {
        {30, tbkStandard, false, false, 40},
        {60, tbkStandard, false, false, 60},
        {100, tbkStandard, false, false, 75},
        // The minimum leaves room for the drop-down part; a measured width includes it already.
        {30, tbkStandard, true, false, 52},
        {50, tbkStandard, true, false, 50},
        {30, tbkSplit, false, false, 52},
        {30, tbkStandard, false, true, 30},
        {100, tbkStandard, false, true, 100},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Measured << (c.DropDown ? " drop-down" : "")
                                        << (c.NoMaximum ? " free" : ""));
        // Frees the previous case's button, so each case lays out one button alone.
        Bar.ClearButtons();
        Bar.ToolButtonSettings()->SetNoMaximumButtonWidth(c.NoMaximum);
        TvelToolButton *button = Button(c.Measured, {}, c.Kind, c.DropDown ? &Menu : nullptr);
        // Measurement alone is not clamped; the limits apply only once the bar arranges the
        // button.
        EXPECT_EQ(c.Measured, button->CalcButtonWidth());
        Bar.AddToolbarControl(button);
        EXPECT_EQ(c.Expected, button->width());
    }
}

// At 144 ppi the measured 30 becomes 45, one and a half times.
TEST_F(ToolBar, MeasuredWidthScalesOnceToTheDensity)
{
    Bar.SetPpiSource([] { return 144; });
    TvelToolButton *button = Button(30);
    Bar.AddToolbarControl(button);
    EXPECT_EQ(45, button->CalcButtonWidth());
    // The width set by the arrangement does not feed the next measurement.
    Bar.ToolButtonSettings()->SetNoMaximumButtonWidth(true);
    // After the settings change the width stays 45 and is not scaled a second time from the
    // arranged width.
    EXPECT_EQ(45, button->width());
    EXPECT_EQ(45, button->CalcButtonWidth());
}

// A button that does not fit the rest of a row starts a new row 38 lower: 36 for the row and 2 for
// the line between. Three 60s use 180 of 200, so the fourth goes to (0, 38) and the height grows
// to 74. A vertical bar wraps the same way but keeps a height of 36. Right-aligned buttons stack
// from the right edge in order: 200 - 45 = 155, then 110.
TEST_F(ToolBar, RowsWrapFromTheLeftAndTheHeightFollows)
{
    struct TCase
    {
        const char *Name;
        int Width;
        QList<int> Buttons; // negative: right-aligned
        bool Vertical;
        QList<QRect> Expected;
        int Height;
    };
    const TCase cases[] = {
        {"one row", 200, {60, 60, 60}, false, {QRect(0, 0, 60, 36), QRect(60, 0, 60, 36), QRect(120, 0, 60, 36)}, 36},
        {"wrapped",
         200,
         {60, 60, 60, 60},
         false,
         {QRect(0, 0, 60, 36), QRect(60, 0, 60, 36), QRect(120, 0, 60, 36), QRect(0, 38, 60, 36)},
         74},
        {"vertical",
         200,
         {60, 60, 60, 60},
         true,
         {QRect(0, 0, 60, 36), QRect(60, 0, 60, 36), QRect(120, 0, 60, 36), QRect(0, 38, 60, 36)},
         36},
        {"right-aligned",
         200,
         {60, -45, -45},
         false,
         {QRect(0, 0, 60, 36), QRect(155, 0, 45, 36), QRect(110, 0, 45, 36)},
         36},
        // A button wider than the toolbar stays in the first row.
        {"too wide", 50, {75}, false, {QRect(0, 0, 75, 36)}, 36},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case builds its own bar, so width and orientation start fresh.
        TvelToolBar bar;
        bar.SetVertical(c.Vertical);
        bar.resize(c.Width, 36);
        QList<TvelToolButton *> buttons;
        bar.BeginUpdate();
        for (const int w : c.Buttons) {
            auto *button = new TvelToolButton(nullptr, &bar);
            // A caption of abs(w) - 8 characters gives a measured width of abs(w), as in Button.
            button->SetCaption(QString(std::abs(w) - 8, u'x'));
            button->SetAlignment(w < 0 ? tbaRight : tbaLeft);
            bar.AddToolbarControl(button);
            buttons << button;
        }
        bar.EndUpdate();
        QList<QRect> geometries;
        for (TvelToolButton *button : buttons)
            geometries << button->geometry();
        EXPECT_EQ(c.Expected, geometries);
        EXPECT_EQ(c.Height, bar.height());
        // One row, unless the last button was wrapped below the first row.
        EXPECT_EQ(c.Expected.last().y() > 0 ? 2 : 1, bar.Rows());
    }
}

TEST_F(ToolBar, TwoRowsPaintTheirBandsAndAnEtchedLineBetween)
{
    // Four 60-wide buttons on the 200-wide bar make two rows, 74 high.
    for (int i = 0; i < 4; ++i)
        Bar.AddToolbarControl(Button(60));
    ASSERT_EQ(2, Bar.Rows());
    // Drops the calls made while adding, so only the rendering's calls are counted.
    Theme->Calls.clear();
    const QImage image = Bar.RenderToolbar();
    const QList<TThemeCall> backgrounds = Theme->CallsOf(QStringLiteral("PaintMenuBackGround"));
    ASSERT_EQ(1, backgrounds.size());
    // One background call covers both rows, the whole 200 by 74.
    EXPECT_EQ(2, backgrounds.at(0).Rows);
    EXPECT_EQ(TRect(0, 0, 200, 74), backgrounds.at(0).Rect);
    EXPECT_EQ(&Bar, backgrounds.at(0).Viewer);
    // The line between the rows is two pixels, shadow at y 36 above highlight at 37; the second
    // row's band starts at 38.
    EXPECT_EQ(ColorToRGB(clBtnShadow), PixelAt(image, 100, 36));
    EXPECT_EQ(ColorToRGB(clBtnHighlight), PixelAt(image, 100, 37));
    EXPECT_EQ(ColorToRGB(clWindow), PixelAt(image, 100, 38));
}

// Names compare without case when deduplicating and binding, so "Save", "SAVE" and a child called
// "save" are one entry. A rename, however, follows only an entry whose text equals the old name
// exactly.
TEST_F(ToolBar, EntriesBindByNameOnceAndLeaveWithTheirItems)
{
    // A stored toolbar names its entries; the same name twice gives one entry.
    Bar.ReadToolbarControls({QStringLiteral("Save"), QStringLiteral("SAVE"), QStringLiteral("Open")});
    ASSERT_EQ(2, Bar.ToolbarControlCount());
    // No child named Save exists yet, so the entry is unbound.
    EXPECT_EQ(nullptr, Bar.GetControl(0));
    TvelToolButton *save = Button(60, QStringLiteral("save"));
    save->setParent(&Bar);
    // Binding happens when the bar arranges, after the child has been parented.
    Bar.ArrangeItems();
    EXPECT_EQ(save, Bar.GetControl(0));
    EXPECT_EQ(nullptr, Bar.GetControl(1)); // no such child: unbound, no room taken
    EXPECT_EQ((QStringList{QStringLiteral("Save"), QStringLiteral("Open")}), Bar.WriteToolbarControls());

    // Renaming the button renames its entry.
    save->SetName(QStringLiteral("Store"));
    EXPECT_EQ(QStringLiteral("Save"), Bar.WriteToolbarControls().first()); // "Save" is not "save"
    TvelToolButton *print = Button(60, QStringLiteral("print"));
    // Appended after the two read entries, so its index is 2.
    EXPECT_EQ(2, Bar.AddToolbarControl(print));
    print->SetName(QStringLiteral("Printer"));
    EXPECT_EQ(QStringLiteral("Printer"), Bar.WriteToolbarControls().at(2));
    EXPECT_EQ(&Bar, print->parentWidget());
    // Adding parents the button to the bar and gives it the row height.
    EXPECT_EQ(36, print->height());

    // An item freed elsewhere takes its entry with it and is not freed again.
    delete print;
    // Deleting the button drops its entry, leaving the two read ones.
    EXPECT_EQ(2, Bar.ToolbarControlCount());
    // Removing by index frees the item; by button, nothing happens.
    QPointer<TvelToolButton> guard = save;
    // Removal by pointer leaves the count at 2.
    Bar.RemoveButton(save);
    EXPECT_EQ(2, Bar.ToolbarControlCount());
    // Removal by index frees save, which the guard then shows.
    Bar.RemoveButton(0);
    EXPECT_TRUE(guard.isNull());
    // An index past the entries throws rather than being ignored.
    EXPECT_THROW(Bar.RemoveButton(5), EvelListError);
    QPointer<TvelToolButton> last = Button(60);
    Bar.AddToolbarControl(last);
    // Frees the buttons as well as clearing the entries.
    Bar.ClearButtons();
    EXPECT_EQ(0, Bar.ToolbarControlCount());
    EXPECT_TRUE(last.isNull());
}

TEST_F(ToolBar, ExchangedEntriesSwapPlaces)
{
    TvelToolButton *first = Button(60);
    TvelToolButton *second = Button(40);
    Bar.AddToolbarControl(first);
    Bar.AddToolbarControl(second);
    // The swap re-lays the row, so the 40-wide button now starts at 0 and the 60-wide one at 40.
    Bar.ExchangeControls(0, 1);
    EXPECT_EQ(QRect(0, 0, 40, 36), second->geometry());
    EXPECT_EQ(QRect(40, 0, 60, 36), first->geometry());
}

// Disabling every button blocks clicks and drop-downs, but an enter event still marks the button
// selected.
TEST_F(ToolBar, DisabledButtonsNeitherClickNorDropDownButStillLightUp)
{
    int clicks = 0;
    TvelToolButton *plain = Button(60);
    plain->OnClick = TvelToolButtonEvent([&clicks](TvelToolButton *) { ++clicks; });
    TvelToolButton *dropDown = Button(60, {}, tbkStandard, &Menu);
    Bar.AddToolbarControl(plain);
    Bar.AddToolbarControl(dropDown);
    Bar.SetDisableAllButtons(true);
    Click(plain, QPoint(5, 5));
    Click(dropDown, QPoint(5, 5));
    EXPECT_EQ(0, clicks);
    EXPECT_FALSE(Menu.isVisible());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(plain, &enter);
    EXPECT_TRUE(plain->GetPaintData(TRect(0, 0, 60, 36)).Selected);

    Bar.SetDisableAllButtons(false);
    Click(plain, QPoint(5, 5));
    EXPECT_EQ(1, clicks);
    // A drop-down button opens its menu instead of clicking, and is released when it closes.
    Press(dropDown, QPoint(5, 5));
    // A press alone opens the menu. The button stays down while the menu is visible; hiding the
    // menu releases it and clears the hover state.
    EXPECT_TRUE(Menu.isVisible());
    EXPECT_TRUE(dropDown->GetPaintData(TRect(0, 0, 60, 36)).Down);
    Menu.hide();
    EXPECT_FALSE(dropDown->GetPaintData(TRect(0, 0, 60, 36)).Down);
    EXPECT_EQ(mibFalse, dropDown->MouseInButton());
}

// x 55 lies in the split part and x 10 in the main part.
TEST_F(ToolBar, SplitButtonDropsDownOnlyFromItsPart)
{
    int clicks = 0;
    TvelToolButton *split = Button(60, {}, tbkSplit);
    split->SetSplitDropdownMenu(&Menu);
    split->OnClick = TvelToolButtonEvent([&clicks](TvelToolButton *) { ++clicks; });
    Bar.AddToolbarControl(split);
    QEnterEvent enter(QPointF(55, 5), QPointF(55, 5), QPointF(55, 5));
    QApplication::sendEvent(split, &enter);
    EXPECT_EQ(mibSplitButton, split->MouseInButton());
    // A click on the main part fires OnClick and leaves the menu closed.
    Click(split, QPoint(10, 5));
    EXPECT_EQ(1, clicks);
    EXPECT_FALSE(Menu.isVisible());
    // A press on the split part opens the menu; clicks stays at 1, so OnClick does not fire.
    Press(split, QPoint(55, 5));
    EXPECT_TRUE(Menu.isVisible());
    Menu.hide();
    EXPECT_EQ(1, clicks);
}

TEST_F(ToolBar, PaintDataFollowsTheButtonAndTheSettings)
{
    TvelImageList images(16, 16);
    TvelImageList inactive(16, 16);
    TvelImageList disabled(16, 16);
    TvelToolButton *button = Button(60, {}, tbkStandard, &Menu);
    button->SetImages(&images);
    button->SetInactiveImages(&inactive);
    button->SetDisabledImages(&disabled);
    button->SetImageIndex(3);
    Bar.AddToolbarControl(button);
    const TRect r(0, 0, 60, 36);

    TvelItemPaintData data = button->GetPaintData(r);
    EXPECT_EQ(&images, data.Images);
    EXPECT_EQ(3, data.ImageIndex);
    EXPECT_TRUE(data.HasDropDownMenu);
    // Captions and numbers are off until the settings turn them on.
    EXPECT_FALSE(data.ShowMenuCaptions);
    EXPECT_FALSE(data.ShowMenuNumbers);
    EXPECT_EQ(&Bar, data.Toolbar);
    Bar.ToolButtonSettings()->SetShowButtonCaption(true);
    EXPECT_TRUE(button->GetPaintData(r).ShowMenuCaptions);

    // Grayed without focus: inactive images while idle, never highlighted.
    Bar.ToolButtonSettings()->SetGrayedNoFocus(true);
    // With grayed-no-focus on, an idle button paints with the inactive images.
    EXPECT_EQ(&inactive, button->GetPaintData(r).Images);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(button, &enter);
    // Hovering switches back to the normal images, but Selected stays false.
    data = button->GetPaintData(r);
    EXPECT_EQ(&images, data.Images);
    EXPECT_FALSE(data.Selected);
    // ShowDisabled chooses the disabled images even while the widget is enabled; disabling the
    // widget does the same.
    button->SetShowDisabled(true);
    EXPECT_EQ(&disabled, button->GetPaintData(r).Images);
    button->SetShowDisabled(false);
    button->setEnabled(false);
    EXPECT_EQ(&disabled, button->GetPaintData(r).Images);

    Theme->Calls.clear();
    QImage image = MakeImage(60, 36, clWhite);
    QPainter painter(&image);
    TvelCanvas canvas(painter);
    button->PaintButton(canvas, r);
    // Calls were cleared just before painting, so the first recorded call is this
    // PaintToolbarItem, and it reports the button as disabled.
    ASSERT_EQ(1, Theme->CallsOf(QStringLiteral("PaintToolbarItem")).size());
    EXPECT_FALSE(Theme->Calls.first().Data.Enabled);
}

// A bound button takes the action's caption, hint and image index, and follows later changes until
// it sets its own caption. Clicking it runs the action's OnExecute.
TEST_F(ToolBar, ButtonFollowsItsActionUntilItSetsAValueItself)
{
    TvelCustomAction action;
    action.SetCaption(QStringLiteral("Save"));
    action.SetHint(QStringLiteral("Save the racks"));
    action.SetImageIndex(2);
    int executed = 0;
    action.SetOnExecute(TvelNotifyEvent([&executed](TvelComponent *) { ++executed; }));
    TvelToolButton *button = Button(60);
    button->SetCaption(QString());
    Bar.AddToolbarControl(button);
    button->SetAction(&action);
    EXPECT_EQ(QStringLiteral("Save"), button->Caption());
    EXPECT_EQ(QStringLiteral("Save the racks"), button->Hint());
    EXPECT_EQ(2, button->ImageIndex());
    action.SetCaption(QStringLiteral("Store"));
    EXPECT_EQ(QStringLiteral("Store"), button->Caption());
    button->SetCaption(QStringLiteral("Mine"));
    action.SetCaption(QStringLiteral("Keep"));
    EXPECT_EQ(QStringLiteral("Mine"), button->Caption());
    button->Click();
    EXPECT_EQ(1, executed);
}

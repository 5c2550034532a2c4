/*
 * Tests the menu editor's item tree built from TvelMenuEditorEx, submenu, plain and separator
 * items, and actions. Items join a list through SetParent or Add. An editor or submenu gives them
 * list positions and automatic numbers, which feed form titles built from the root down. Items
 * bound to a TvelMMAction copy its values at binding and then follow its later changes only while
 * they still hold the old value. Clicking runs the action or the item's own handler. The tests
 * also cover freeing subtrees and actions, change notifications, list errors, class registration
 * by name, and popup menus that are held weakly.
 */
#include "velMenuEditorEx.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// An item whose mirrored values a test can set the way a descendant would.
class ProbeItem : public TvelMenuItemEx
{
public:
    using TvelMenuItemEx::TvelMenuItemEx;
    // Writes the field directly, so the item's form ID stops matching its action's value.
    void ForceFormID(int Value) { FFormID = Value; }
    void ForceMenuNumber(const QString &Value) { SetMenuNumber(Value); }
};

// Counts the editor's change notifications; it sits on a top-level window as a form's component would.
class Receiver : public QObject, public IMenuEditorChangeNotificationReceiver
{
public:
    using QObject::QObject;
    // Counts every change notification the editor passes on.
    void MenuEditorChanged() override { ++Count; }
    int Count = 0;
};

// Stands for the viewer that shows an item.
class CountingView : public IvelMenuView
{
public:
    // Counts how many times the viewer is asked to pop up the item.
    void DoPopup() override { ++Popups; }
    int Popups = 0;
};

} // namespace

TEST(MenuItemTree, AutomaticNumbersCountVisibleEntriesAndPositionsCountAll)
{
    TvelMenuEditorEx editor;
    auto *sub = new TvelSubMenuItemEx(&editor);
    editor.Add(sub);
    sub->SetAutoMenuNumber(true);
    auto *first = new TvelMenuItemEx(&editor);
    auto *hidden = new TvelMenuItemEx(&editor);
    auto *separator = new TvelSeparatorMenuItemEx(&editor);
    auto *second = new TvelMenuItemEx(&editor);
    for (TvelBaseItemEx *item : {static_cast<TvelBaseItemEx *>(first), static_cast<TvelBaseItemEx *>(hidden),
                                 static_cast<TvelBaseItemEx *>(separator), static_cast<TvelBaseItemEx *>(second)}) {
        item->SetMenuNumber(u"9"_s);
        item->SetParent(sub);
    }
    hidden->SetVisible(false);

    struct Row
    {
        TvelBaseItemEx *Item;
        int AutoNumber;
        QString MenuNumber;
    };
    // With automatic numbering on, GetMenuNumber gives the 1-based position among all four
    // entries, hidden and separator included. The automatic number column is checked separately.
    const Row rows[] = {{first, 1, u"1"_s}, {hidden, 2, u"2"_s}, {separator, 1, u"3"_s}, {second, 2, u"4"_s}};
    for (const Row &row : rows) {
        EXPECT_EQ(row.AutoNumber, sub->GetAutoNumber(row.Item)) << row.MenuNumber.toStdString();
        EXPECT_EQ(row.MenuNumber, row.Item->GetMenuNumber());
    }
    TvelMenuItemEx stranger;
    EXPECT_EQ(2, sub->GetAutoNumber(&stranger));

    // Given numbers: the item's own text, also when empty.
    sub->SetAutoMenuNumber(false);
    EXPECT_EQ(u"9"_s, first->GetMenuNumber());
    second->SetMenuNumber(QString());
    EXPECT_EQ(QString(), second->GetMenuNumber());
    // An item that is not in its parent's list keeps its own number.
    sub->SetAutoMenuNumber(true);
    // ForgetItem takes the item off the submenu's list without freeing it, so it has no position
    // and falls back to its own text.
    sub->ForgetItem(first);
    EXPECT_EQ(u"9"_s, first->GetMenuNumber());
}

TEST(MenuItemTree, FormTitlesNumberPathThenCaptionsFromTheRoot)
{
    TvelMenuEditorEx editor;
    auto *a = new TvelSubMenuItemEx(&editor);
    a->SetCaption(u"A"_s);
    a->SetMenuNumber(u" 1 "_s);
    editor.Add(a);
    auto *b = new TvelSubMenuItemEx(&editor);
    b->SetCaption(u"B"_s);
    b->SetMenuNumber(u"2"_s);
    b->SetParent(a);
    auto *c = new ProbeItem(&editor);
    c->SetCaption(u"C"_s);
    c->SetMenuNumber(u"3"_s);
    c->ForceFormID(30);
    c->SetParent(b);

    // The first title joins the numbers from the root, trimmed, with dots. Each caption follows
    // with its item's form ID, so only C's entry carries 30.
    EXPECT_EQ((TvelFormTitles{{u"1.2.3"_s, 0}, {u"A"_s, 0}, {u"B"_s, 0}, {u"C"_s, 30}}), c->GetFormTitles());
    // A root item: its own number and caption; blanks of its own number stay.
    EXPECT_EQ((TvelFormTitles{{u" 1 "_s, 0}, {u"A"_s, 0}}), a->GetFormTitles());
    // An empty own number under a numbered parent; an empty ancestor number is skipped.
    c->SetMenuNumber(QString());
    // An empty own number still leaves the dot after the parent path.
    EXPECT_EQ(u"1.2."_s, c->GetFormTitles().first().Title);
    b->SetMenuNumber(u"  "_s);
    c->SetMenuNumber(u"3"_s);
    // A blank number on b drops b from the path entirely, with no empty segment.
    EXPECT_EQ(u"1.3"_s, c->GetFormTitles().first().Title);
    // Automatic numbering of a parent shows in the path.
    a->SetAutoMenuNumber(true);
    b->SetMenuNumber(u"7"_s);
    // With automatic numbering on a, b reads as 1 as a's first child, overriding its given "7".
    EXPECT_EQ(u"1.1.3"_s, c->GetFormTitles().first().Title);
}

TEST(MenuItemTree, ItemsFollowActionChangesOnlyWhileTheyHoldTheActionsValue)
{
    TvelMMAction action;
    action.SetFormID(5);
    action.SetCaption(u"Cows"_s);
    action.SetMenuNumber(u"1"_s);
    action.SetHint(u"hint"_s);
    ProbeItem follows, own;
    follows.SetAction(&action);
    own.SetAction(&action);
    EXPECT_EQ(5, own.FormID());
    // The resource ID is the form ID with an underscore in front.
    EXPECT_EQ(u"_5"_s, own.ResourceID());

    // These overrides make own differ from the action's current values, so the later action
    // changes pass it by.
    own.ForceFormID(9);
    own.SetCaption(u"My cows"_s);
    own.SetMenuNumber(u"x"_s);
    own.SetEnabled(false);
    action.SetFormID(6);
    action.SetCaption(u"Herd"_s);
    action.SetMenuNumber(u"2"_s);
    action.SetEnabled(false);
    // Own was false while the action changed to false, so it did not follow then. It matched false
    // when the action went back to true, so it followed.
    action.SetEnabled(true);
    action.SetVisibleInToolbar(false);
    action.SetHint(u"new hint"_s);
    action.SetClassFormName(u"TfrmHerd"_s);

    EXPECT_EQ(6, follows.FormID());
    EXPECT_EQ(u"Herd"_s, follows.Caption());
    EXPECT_EQ(u"2"_s, follows.MenuNumber());
    EXPECT_TRUE(follows.Enabled());
    EXPECT_FALSE(follows.VisibleInToolbar());
    EXPECT_EQ(u"TfrmHerd"_s, follows.ClassFormName());
    EXPECT_EQ(u"hint"_s, follows.Hint()); // the hint is copied at binding only

    EXPECT_EQ(9, own.FormID());
    EXPECT_EQ(u"My cows"_s, own.Caption());
    EXPECT_EQ(u"x"_s, own.MenuNumber());
    // False while the action went false, so it followed the action back to true.
    EXPECT_TRUE(own.Enabled());
    EXPECT_FALSE(own.VisibleInToolbar());
}

TEST(MenuItemTree, BindingCopiesAndClickRunsTheRightHandler)
{
    TvelMMAction action;
    QStringList log;
    TvelComponent *executor = nullptr;
    action.SetOnExecute(TvelNotifyEvent([&](TvelComponent *) {
        log.append(u"execute"_s);
        executor = action.ActionComponent();
    }));
    action.SetEnabled(false);
    action.SetVisible(false);
    action.SetImageIndex(3);
    TvelMenuItemEx item;
    item.SetAction(&action);
    EXPECT_FALSE(item.Enabled());
    EXPECT_FALSE(item.Visible());
    EXPECT_EQ(3, item.ImageIndex());
    // Binding copies enabled, visible and image index, and takes the action's execute handler as
    // OnClick.
    EXPECT_EQ(action.OnExecute(), item.OnClick());

    // The item's handler is the action's: the action runs, with the item as executing component.
    item.ViewData()->MouseDown = true;
    // While the handler runs, the action's component is the clicked item. Afterwards it is null
    // again, and the item's MouseDown flag is cleared.
    item.Click();
    EXPECT_EQ(QStringList{u"execute"_s}, log);
    EXPECT_EQ(&item, executor);
    EXPECT_EQ(nullptr, action.ActionComponent());
    EXPECT_FALSE(item.ViewData()->MouseDown);

    // A new execute handler of the action does not reach the item's OnClick.
    action.SetOnExecute(TvelNotifyEvent([&](TvelComponent *) { log.append(u"other"_s); }));
    EXPECT_NE(action.OnExecute(), item.OnClick());
    log.clear();
    // The item's OnClick still holds the first handler, and because it differs from the action's
    // it runs in place of the action.
    item.Click(); // OnClick differs from the action's handler: it runs instead
    EXPECT_EQ(QStringList{u"execute"_s}, log);

    // Without an action the item's own handler runs.
    item.SetAction(nullptr);
    EXPECT_EQ(nullptr, item.ActionLink());
    EXPECT_FALSE(item.Enabled()); // mirrored values stay
    log.clear();
    item.Click();
    EXPECT_EQ(QStringList{u"execute"_s}, log);
}

TEST(MenuItemTree, AFreedActionReadsAsNoneAndAFreedItemLeavesItsList)
{
    TvelMenuEditorEx editor;
    auto *action = new TvelMMAction();
    auto *sub = new TvelSubMenuItemEx(&editor);
    editor.Add(sub);
    auto *child = new TvelMenuItemEx(&editor);
    child->SetParent(sub);
    child->SetAction(action);
    delete action;
    // The link object stays, but it no longer reaches the freed action.
    EXPECT_EQ(nullptr, child->Action());
    EXPECT_NE(nullptr, child->ActionLink());
    child->Click(); // nothing to run, nothing to crash

    delete child;
    // Freeing an item removes it from its parent's list, and freeing the submenu removes it from
    // the editor.
    EXPECT_EQ(0, sub->Count());
    delete sub;
    EXPECT_EQ(0, editor.Count());
}

TEST(MenuItemTree, DeleteFreesTheSubtreeDeepestAndLastFirst)
{
    TvelMenuEditorEx editor;
    QStringList freed;
    auto track = [&freed](TvelBaseItemEx *item, const QString &name) {
        item->SetName(name);
        QObject::connect(item, &QObject::destroyed, [&freed, name] { freed.append(name); });
    };
    auto *keep = new TvelMenuItemEx(&editor);
    editor.Add(keep);
    auto *sub = new TvelSubMenuItemEx(&editor);
    track(sub, u"sub"_s);
    editor.Add(sub);
    auto *first = new TvelSubMenuItemEx(&editor);
    track(first, u"first"_s);
    first->SetParent(sub);
    auto *grandChild = new TvelMenuItemEx(&editor);
    track(grandChild, u"grandChild"_s);
    grandChild->SetParent(first);
    auto *second = new TvelMenuItemEx(&editor);
    track(second, u"second"_s);
    second->SetParent(sub);

    TvelMenuItemEx outsider;
    editor.Delete(&outsider); // not listed: nothing freed
    EXPECT_TRUE(freed.isEmpty());

    editor.Delete(sub);
    // Delete frees the subtree children last first and each child's own subtree before the child
    // itself, then the item. Here that gives second, then grandChild before first, then sub.
    EXPECT_EQ((QStringList{u"second"_s, u"grandChild"_s, u"first"_s, u"sub"_s}), freed);
    ASSERT_EQ(1, editor.Count());
    EXPECT_EQ(keep, editor.GetItem(0));
    // The editor owns just the one remaining item as a component.
    EXPECT_EQ(1, editor.ComponentCount());

    editor.Clear();
    EXPECT_EQ(0, editor.Count());
    EXPECT_EQ(0, editor.ComponentCount());
    // With no items, the automatic number of nullptr is 0.
    EXPECT_EQ(0, editor.GetAutoNumber(nullptr));
}

TEST(MenuItemTree, ChangeNotificationsReachTheNearestEditorOnce)
{
    QWidget form;
    auto *receiver = new Receiver(&form);
    TvelMenuEditorEx editor;
    auto *sub = new TvelSubMenuItemEx(&editor);
    sub->SetParent(&editor);
    auto *child = new TvelMenuItemEx(&editor);
    child->SetParent(sub);
    auto *loose = new TvelMenuItemEx(&editor);
    editor.Add(loose); // listed, but without a parent

    // Setting a value the item already has sends no notification.
    child->SetEnabled(true);
    EXPECT_EQ(0, receiver->Count);
    child->SetEnabled(false);
    EXPECT_EQ(1, receiver->Count);
    child->SetVisible(false);
    // The visibility change and the status change each notify once, so the count goes from 1 to 3.
    child->SetMenuItemStatus(static_cast<TvelMenuItemStatus>(1));
    EXPECT_EQ(3, receiver->Count);
    QFont font = child->Font();
    font.setBold(!font.bold());
    child->SetFont(font);
    EXPECT_EQ(4, receiver->Count);
    // The loose item has no parent, so its change reaches no editor.
    loose->SetEnabled(false);
    EXPECT_EQ(4, receiver->Count);

    editor.SetAutoNumberRoot(true);
    EXPECT_EQ(5, receiver->Count);
    editor.ExchangeItem(0, 1);
    EXPECT_EQ(6, receiver->Count);
    EXPECT_EQ(loose, editor.GetItem(0));
    auto *other = new TvelMenuItemEx(&editor);
    other->SetParent(sub);
    sub->ExchangeItem(0, 1);
    // Adding a child to a submenu and exchanging the submenu's items send no notification, while
    // exchanging on the editor does.
    EXPECT_EQ(6, receiver->Count);
    EXPECT_EQ(other, sub->GetItem(0));
    // Index 2 is out of range for two items.
    EXPECT_THROW(sub->ExchangeItem(0, 2), EvelListError);
}

TEST(MenuItemTree, ListEdgesAndClassRegistration)
{
    TvelMenuItemList list;
    EXPECT_EQ(nullptr, list.Last());
    EXPECT_THROW(list.Items(0), EvelListError);

    TvelMenuEditorEx editor;
    auto *a = new TvelMenuItemEx(&editor);
    auto *b = new TvelMenuItemEx(&editor);
    editor.Add(a);
    editor.Insert(0, b);
    editor.Add(a); // no duplicate check
    EXPECT_EQ(3, editor.Count());
    // The index search returns the first match, and nullptr is never found.
    EXPECT_EQ(1, editor.GetItemIndex(a));
    EXPECT_EQ(-1, editor.GetItemIndex(nullptr));
    // Inserting beyond Count() throws.
    EXPECT_THROW(editor.Insert(5, a), EvelListError);

    TvelMenuItemEx item;
    TvelSeparatorMenuItemEx separator;
    TvelSubMenuItemEx sub;
    EXPECT_TRUE(item.MenuNumberVisible());
    EXPECT_TRUE(sub.MenuNumberVisible());
    EXPECT_FALSE(separator.MenuNumberVisible());

    RegisterMenuEditorClasses();
    // Registration lists the three item classes in this order.
    EXPECT_EQ((QStringList{u"TvelSeparatorMenuItemEx"_s, u"TvelMenuItemEx"_s, u"TvelSubMenuItemEx"_s}),
              RegisteredMenuItemClasses());
    std::unique_ptr<TvelBaseItemEx> made(CreateMenuItemByClassName(u"TvelSubMenuItemEx"_s, nullptr));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(u"TvelSubMenuItemEx"_s, made->ClassName());
    UnregisterMenuEditorClasses();
    // After unregistering, creating by class name returns nullptr.
    EXPECT_EQ(nullptr, CreateMenuItemByClassName(u"TvelMenuItemEx"_s, nullptr));
}

TEST(MenuItemTree, ClickingASubMenuOpensItThroughItsViewerAndPopupMenusAreWeak)
{
    CountingView view;
    TvelSubMenuItemEx sub;
    TvelMenuItemEx item;
    sub.Click(); // no viewer shows it: nothing happens
    sub.ViewData()->View = &view;
    item.ViewData()->View = &view;
    sub.Click();
    item.Click();
    // Only the submenu pops up through its viewer, and a plain item's click does not.
    EXPECT_EQ(1, view.Popups);

    auto *menu = new QMenu();
    EXPECT_TRUE(item.ParentPopupMenu());
    item.SetPopupMenu(menu);
    // ParentPopupMenu is true only while the item has no popup menu of its own.
    EXPECT_FALSE(item.ParentPopupMenu());
    TvelMenuEditorEx editor;
    editor.SetPopupMenu(menu);
    // Both the item and the editor hold the menu weakly, so after it is deleted they read nullptr.
    delete menu;
    EXPECT_EQ(nullptr, item.PopupMenu());
    EXPECT_EQ(nullptr, editor.PopupMenu());
}

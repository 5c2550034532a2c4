/*
 * Checks how TSharedClientMenuManager turns deserialized menu entries into menu editor trees and
 * into actions looked up by form id. The fixture reads JSON into entry lists and passes them to
 * LoadMenus in five positions, named main, top, side, fixed and additional in the tests. The tests
 * then query actions, menu items, window titles, enabled state, toolbar lists and image lists. A
 * later LoadMenus call deletes what the earlier one built. A handler set with SetExecuteAction
 * reaches the actions built from the first four lists, including actions built after it was set.
 */
#include "DataClassRegistration.h"
#include "Shared.ClientMenuManager.h"
#include "Shared.Menu.RestObjects.h"
#include "uSO.Options.h"
#include "uSO.h"
#include "velMenuEditorEx.h"

#include <QPointer>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A farm's side menu as the login reply carries it. Sub-entries name their class; the one
// that does not is a plain base element and builds nothing, its own sub-entry included.
const QString FarmMenu = uR"([
  {"FormId":0,"Caption":"Farm","MenuNumber":"1","Enabled":true,"SubMenuItemList":[
    {"ClassName":"TSOActionMenuItem","FormId":10,"Caption":"Cows","MenuNumber":"2","Enabled":true,
     "ClassFormName":"TfrmCows","PackageFile":"cows.bpl","Links":[{"Rel":"self","href":"/cows"}]},
    {"ClassName":"TSOActionMenuItem","FormId":11,"Caption":"Milk","MenuNumber":"3","Enabled":false,
     "SubMenuItemList":[{"ClassName":"TSOActionMenuItem","FormId":12,"Caption":"Yields","Enabled":true}]},
    {"FormId":13,"Caption":"Plain","SubMenuItemList":[{"ClassName":"TSOActionMenuItem","FormId":14}]},
    {"ClassName":"TSOActionMenuItem","FormId":10,"Caption":"Cows again","MenuNumber":"4","Enabled":true}
  ]},
  {"FormId":20,"Caption":null,"Enabled":true,"ResourceId":"RES20"},
  {"FormId":21,"Caption":"Settings","Enabled":true,"ResourceId":null}
])"_s;

// Each test gets a fresh manager. JSON is read through Read, and the side menu is loaded through
// LoadSide.
class MenuManagerTest : public ::testing::Test
{
protected:
    // Resets serialize options and registers the data and menu classes before any JSON is read.
    // Entries name their class, and the reader needs those names known.
    void SetUp() override
    {
        ResetSerializeOptions();
        RegisterDataClasses();
        RegisterMenuRestObjectClasses();
    }

    // Entries read from JSON text; the list owns them.
    static std::unique_ptr<TObjectList<TSOActionMenuItem>> Read(const QString &AJson)
    {
        // Deserialize returns null for text it refuses (see the nesting test). The expectation
        // turns that into a failure here, next to its cause.
        auto list = Deserialize::FromJSonList<TSOActionMenuItem>(AJson);
        EXPECT_NE(nullptr, list);
        return list;
    }

    void LoadSide(const QString &AJson)
    {
        auto entries = Read(AJson);
        // Only the third list is filled, so the entries become the side menu and the other lists
        // load empty. The entry list is freed when this returns, before any test queries the
        // manager.
        Manager.LoadMenus({}, {}, AsBaseActionMenuItems(entries->Items()), {}, {});
    }

    TvelMMAction *Action(int AFormID)
    {
        TvelMMAction *action = nullptr;
        // The form id is streamed into the failure message, so a missing action names itself. The
        // result stays null then.
        EXPECT_TRUE(Manager.FindAction(AFormID, action)) << AFormID;
        return action;
    }

    TSharedClientMenuManager Manager;
};

} // namespace

TEST_F(MenuManagerTest, TheLoginMenuBecomesTheSideMenuTree)
{
    // FarmMenu has three top entries, so the side editor holds three items and the main editor
    // none.
    LoadSide(FarmMenu);
    TvelMenuEditorEx *editor = Manager.GetSideMenuEditor();
    ASSERT_NE(nullptr, editor);
    ASSERT_EQ(3, editor->Count());
    EXPECT_EQ(0, Manager.GetMainMenuEditor()->Count());

    auto *farm = dynamic_cast<TvelSubMenuItemEx *>(editor->GetItem(0));
    ASSERT_NE(nullptr, farm);
    // Farm has four sub-entries. The one without a ClassName is dropped with its own child, which
    // leaves three.
    ASSERT_EQ(3, farm->Count()) << "the plain element builds nothing";
    // Entry 20 has no sub-list, so it becomes a plain menu item rather than a submenu.
    EXPECT_NE(nullptr, dynamic_cast<TvelMenuItemEx *>(editor->GetItem(1)));
    EXPECT_EQ(farm, farm->GetItem(0)->Parent());

    TvelBaseItemEx *root = nullptr;
    // Form id 0 is an ordinary key: it finds the Farm submenu.
    ASSERT_TRUE(Manager.FindMenuItem(0, root));
    EXPECT_EQ(farm, root);
    TvelMMAction *none = nullptr;
    // Entries 13 and 14 sit under the dropped element, so no action exists for them. The out
    // parameter stays null after a failed search.
    EXPECT_FALSE(Manager.FindAction(13, none));
    EXPECT_FALSE(Manager.FindAction(14, none));
    EXPECT_EQ(nullptr, none);

    struct Row
    {
        int FormID;
        QString Caption;
        bool Enabled;
        QString Title;
    };
    // A title is the bracketed menu number path, then each ancestor's caption in brackets, then
    // the caption. Yields (no MenuNumber) under Milk "3" under Farm "1" gives "[1.3.]", with a
    // trailing dot for its empty number. Entry 20 has no number and a null caption, which gives
    // "[] ". Yields stays enabled although its parent Milk is disabled.
    const Row rows[] = {
        {0, u"Farm"_s, true, u"[1] Farm"_s},
        {10, u"Cows"_s, true, u"[1.2] [Farm] Cows"_s},
        {11, u"Milk"_s, false, u"[1.3] [Farm] Milk"_s},
        {12, u"Yields"_s, true, u"[1.3.] [Farm] [Milk] Yields"_s},
        {20, QString(), true, u"[] "_s},
        {21, u"Settings"_s, true, u"[] Settings"_s},
    };
    for (const Row &row : rows) {
        TvelMMAction *action = Action(row.FormID);
        ASSERT_NE(nullptr, action);
        EXPECT_EQ(row.FormID, action->FormID());
        EXPECT_EQ(row.Caption, action->Caption()) << row.FormID;
        EXPECT_EQ(row.Enabled, Manager.IsActionEnabled(row.FormID)) << row.FormID;
        EXPECT_EQ(row.Title, Manager.GetFormTitle(row.FormID)) << row.FormID;
        TvelBaseItemEx *item = nullptr;
        // Every action in the table has a menu item whose Enabled matches the action's.
        ASSERT_TRUE(Manager.FindMenuItemOfAction(action, item));
        EXPECT_EQ(action, item->Action());
        EXPECT_EQ(row.Enabled, item->Enabled());
    }
    // An unknown form id is reported disabled with an empty title, and a null action finds no menu
    // item.
    EXPECT_FALSE(Manager.IsActionEnabled(999));
    EXPECT_EQ(QString(), Manager.GetFormTitle(999));
    TvelBaseItemEx *item = nullptr;
    EXPECT_FALSE(Manager.FindMenuItemOfAction(nullptr, item));
}

TEST_F(MenuManagerTest, EntriesWithOneFormIdShareTheFirstEntrysAction)
{
    LoadSide(FarmMenu);
    auto *farm = dynamic_cast<TvelSubMenuItemEx *>(Manager.GetSideMenuEditor()->GetItem(0));
    ASSERT_NE(nullptr, farm);
    TvelBaseItemEx *cows = farm->GetItem(0);
    // After the plain element is dropped, "Cows again" is Farm's third child at index 2.
    TvelBaseItemEx *again = farm->GetItem(2);
    EXPECT_NE(cows, again);
    // The second entry with form id 10 builds its own item but reuses the first entry's action, so
    // it shows the caption "Cows". FindMenuItem then returns the first item.
    EXPECT_EQ(cows->Action(), again->Action());
    EXPECT_EQ(u"Cows"_s, again->Caption());
    TvelBaseItemEx *found = nullptr;
    ASSERT_TRUE(Manager.FindMenuItem(10, found));
    EXPECT_EQ(cows, found);
}

TEST_F(MenuManagerTest, ActionsCarryTheEntrysValues)
{
    LoadSide(uR"([{"FormId":7,"Caption":"Racks","ClassFormName":"TfrmRacks","AutomateClassFormName":"TAutoRacks",
        "PackageFile":"racks.bpl","HelpContext":70,"Exclusive":true,"SingleInstance":true,"KeepOpen":true,
        "Modal":true,"MenuNumber":"5","Enabled":true,"VisibleInToolbar":true,"AutoMenuNumber":true,
        "AvailableInSearch":true,"Hint":"Edit racks","MenuItemStatus":0,"ReadOnly":true,"HasEditForms":true,
        "Links":[{"Rel":"self","href":"/racks"},{"Rel":"edit","href":"/racks/edit"}],"IsMainItem":true},
        {"FormId":8}])"_s);
    TvelMMAction *a = Action(7);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(u"TfrmRacks"_s, a->ClassFormName());
    EXPECT_EQ(u"TAutoRacks"_s, a->AutomateClassFormName());
    EXPECT_EQ(u"racks.bpl"_s, a->PackageFile());
    EXPECT_EQ(70, a->HelpContext());
    EXPECT_TRUE(a->Exclusive());
    EXPECT_TRUE(a->SingleInstance());
    EXPECT_TRUE(a->KeepOpen());
    EXPECT_TRUE(a->Modal());
    EXPECT_EQ(u"5"_s, a->MenuNumber());
    EXPECT_TRUE(a->VisibleInToolbar());
    // The JSON field AutoMenuNumber is read as AutoNumberSubMenu.
    EXPECT_TRUE(a->AutoNumberSubMenu());
    EXPECT_TRUE(a->AvailableInSearch());
    EXPECT_EQ(u"Edit racks"_s, a->Hint());
    EXPECT_TRUE(a->ReadOnly());
    EXPECT_TRUE(a->HasEditForms());
    // The entry has no ResourceId, so the id is made from the form id: 7 gives "_7".
    EXPECT_EQ(u"_7"_s, a->ResourceID());
    // The rel is looked up as "EDIT" but stored as "edit", so link lookup ignores case.
    EXPECT_EQ(u"/racks/edit"_s, a->Links()->GetHRefByRel(u"EDIT"_s));
    EXPECT_EQ(2, a->Links()->Count());

    // Absent values: false flags, empty texts, a computed resource id.
    TvelMMAction *b = Action(8);
    ASSERT_NE(nullptr, b);
    // Entry 8 carries only a form id. Enabled is false when absent, unlike the enabled rows above.
    EXPECT_FALSE(b->Enabled());
    EXPECT_FALSE(b->AvailableInSearch());
    EXPECT_FALSE(b->VisibleInToolbar());
    EXPECT_EQ(QString(), b->Caption());
    EXPECT_EQ(u"_8"_s, b->ResourceID());
    EXPECT_EQ(0, b->Links()->Count());

    // Reloading with FarmMenu shows a given ResourceId kept ("RES20"), while a null one falls back
    // to the form id ("_21").
    LoadSide(FarmMenu);
    EXPECT_EQ(u"RES20"_s, Action(20)->ResourceID());
    EXPECT_EQ(u"_21"_s, Action(21)->ResourceID());
}

TEST_F(MenuManagerTest, ToolbarAndAdditionalListsKeepTheFirstOfEachFormId)
{
    // Form id 1 appears twice in the fixed list, and form id 3 twice in the additional list. Form
    // id 2 is in both.
    auto fixed = Read(uR"([{"FormId":1,"Caption":"One"},{"FormId":2,"Caption":"Two"},
                          {"FormId":1,"Caption":"One again"}])"_s);
    auto additional = Read(uR"([{"FormId":2,"Caption":"Extra two"},{"FormId":3,"Caption":"Three"},
                               {"FormId":3,"Caption":"Three again"}])"_s);
    TSOBaseActionMenuItems fixedItems = AsBaseActionMenuItems(fixed->Items());
    TSOBaseActionMenuItem plain;
    // A bare base element in the fixed list is passed over, so the toolbar holds only entries.
    fixedItems.append(&plain); // not an entry: skipped
    Manager.LoadMenus({}, {}, {}, fixedItems, AsBaseActionMenuItems(additional->Items()));

    const QList<TvelMMAction *> &toolbar = Manager.GetToolbarFixedActions();
    // Of ids 1, 2 and 1, the toolbar keeps the first 1 and the 2, and "One again" is dropped.
    ASSERT_EQ(2, toolbar.size());
    EXPECT_EQ(u"One"_s, toolbar[0]->Caption());
    EXPECT_EQ(u"Two"_s, toolbar[1]->Caption());
    EXPECT_EQ(toolbar[0], Action(1));
    // Form id 2 exists in both lists, and the fixed list wins, so "Extra two" is never returned.
    EXPECT_EQ(u"Two"_s, Action(2)->Caption()) << "the toolbar is searched before the additional actions";
    EXPECT_EQ(u"Three"_s, Action(3)->Caption());
    TvelBaseItemEx *item = nullptr;
    EXPECT_FALSE(Manager.FindMenuItem(1, item)) << "list actions have no menu items";
}

TEST_F(MenuManagerTest, ExecuteHandlerReachesTheMenuActionsButNotTheAdditionalOnes)
{
    auto main = Read(uR"([{"FormId":1}])"_s);
    auto top = Read(uR"([{"FormId":2}])"_s);
    auto side = Read(uR"([{"FormId":3}])"_s);
    auto fixed = Read(uR"([{"FormId":4}])"_s);
    auto additional = Read(uR"([{"FormId":5}])"_s);
    // Each of the five lists gets one entry, with form ids 1 to 5 in LoadMenus argument order.
    Manager.LoadMenus(AsBaseActionMenuItems(main->Items()), AsBaseActionMenuItems(top->Items()),
                      AsBaseActionMenuItems(side->Items()), AsBaseActionMenuItems(fixed->Items()),
                      AsBaseActionMenuItems(additional->Items()));
    QList<int> executed;
    const TvelNotifyEvent handler(
        [&executed](TvelComponent *sender) { executed.append(static_cast<TvelMMAction *>(sender)->FormID()); });
    Manager.SetExecuteAction(handler);
    EXPECT_EQ(handler, Manager.GetExecuteAction());
    for (int id = 1; id <= 5; ++id)
        Action(id)->Execute();
    // Ids arrive in loop order, and the additional action 5 never calls the handler.
    EXPECT_EQ((QList<int>{1, 2, 3, 4}), executed);

    // Actions made later start with the handler.
    Manager.LoadMenus({}, {}, {}, {}, AsBaseActionMenuItems(additional->Items()));
    EXPECT_TRUE(Action(5)->Execute());
}

TEST_F(MenuManagerTest, ReloadingReplacesEveryMenu)
{
    LoadSide(FarmMenu);
    // QPointer turns null when its object is deleted, which lets the test see that a reload frees
    // old actions and items.
    QPointer<TvelMMAction> oldAction = Action(10);
    TvelBaseItemEx *oldItem = nullptr;
    ASSERT_TRUE(Manager.FindMenuItem(10, oldItem));
    QPointer<TvelBaseItemEx> oldItemRef = oldItem;

    // The single new entry replaces the whole Farm tree. Its title "[1] Herd" comes from its own
    // number and caption.
    LoadSide(uR"([{"FormId":30,"Caption":"Herd","MenuNumber":"1"}])"_s);
    EXPECT_TRUE(oldAction.isNull());
    EXPECT_TRUE(oldItemRef.isNull());
    TvelMMAction *gone = nullptr;
    EXPECT_FALSE(Manager.FindAction(10, gone));
    EXPECT_EQ(1, Manager.GetSideMenuEditor()->Count());
    EXPECT_EQ(u"[1] Herd"_s, Manager.GetFormTitle(30));

    // Loading five empty lists clears the side menu and every action.
    Manager.LoadMenus({}, {}, {}, {}, {});
    EXPECT_EQ(0, Manager.GetSideMenuEditor()->Count());
    EXPECT_FALSE(Manager.FindAction(30, gone));
}

TEST_F(MenuManagerTest, AMenuNestedBeyondReasonIsRefusedNotFollowedDown)
{
    // Every level is read, built and freed by recursion: a hostile depth must not reach it.
    QString text;
    // Fifty thousand levels of nested sub-lists. Deserialize must return null rather than descend
    // into them.
    const int depth = 50000;
    for (int i = 0; i < depth; ++i)
        text += u"{\"ClassName\":\"TSOActionMenuItem\",\"SubMenuItemList\":["_s;
    for (int i = 0; i < depth; ++i)
        text += u"]}"_s;
    EXPECT_EQ(nullptr, Deserialize::FromJSonList<TSOActionMenuItem>(u"["_s + text + u"]"_s));
}

TEST_F(MenuManagerTest, ImageListsAreScaledAndStayEmpty)
{
    LoadSide(FarmMenu);
    // Each of the three image lists is square, at least 16 pixels wide, and still has no images
    // after a load.
    for (TMenuImageList *list :
         {Manager.GetMainMenuImageList(), Manager.GetTopMenuImageList(), Manager.GetSideMenuImageList()}) {
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(list->Width(), list->Height());
        EXPECT_GE(list->Width(), 16);
        EXPECT_EQ(0, list->Count());
    }
}

/*
 * Tests the action menu items. Binding an item to an action copies the action's values, and copies
 * only into defaults while the action is loading. Linked properties follow the action until the
 * item sets its own value. Container items list, reorder, insert and delete children and whole
 * subtrees, and the class registry creates items by name. LinkedProperty, built directly or
 * through Flag and Text, reduces each property to a value index 0, 1 or 2, so one loop checks them
 * all.
 */
#include "velActionMenu.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// One property that the link may drive: how to change it on the action, on the item, and how
// to read the item's value.
struct LinkedProperty
{
    const char *Name;
    std::function<void(TvelMMAction &, int)> SetOnAction; // 0, 1, 2: three distinct values
    std::function<void(TvelBaseActionMenuItem &, int)> SetOnItem;
    std::function<int(const TvelBaseActionMenuItem &)> Read; // the index of the value, or -1
    // A flag has only two values, so an item's own value always equals one of the action's.
    bool ThreeValues = true;
};

// Gives the position of a value among three, or -1 when absent, so an enumeration can be read back
// as an index.
template <typename T> int IndexOf(const T &AValue, const T (&AValues)[3])
{
    for (int i = 0; i < 3; ++i)
        if (AValues[i] == AValue)
            return i;
    return -1;
}

using TvelItem = TvelBaseActionMenuItem;

// Index 1 means true and any other index false, reading back as 1 or 0; ThreeValues is false
// because a flag has no third value.
LinkedProperty Flag(const char *AName, void (TvelMMAction::*ASetOnAction)(bool), void (TvelItem::*ASetOnItem)(bool),
                    bool (TvelItem::*ARead)() const)
{
    return {AName, [=](TvelMMAction &a, int v) { (a.*ASetOnAction)(v == 1); },
            [=](TvelItem &i, int v) { (i.*ASetOnItem)(v == 1); },
            [=](const TvelItem &i) { return (i.*ARead)() ? 1 : 0; }, false};
}

// The index is stored as its decimal string. An empty text reads as -1, so a text that was never
// set cannot pass for value 0.
LinkedProperty Text(const char *AName, void (TvelMMAction::*ASetOnAction)(const QString &),
                    void (TvelItem::*ASetOnItem)(const QString &), QString (TvelItem::*ARead)() const)
{
    return {AName, [=](TvelMMAction &a, int v) { (a.*ASetOnAction)(QString::number(v)); },
            [=](TvelItem &i, int v) { (i.*ASetOnItem)(QString::number(v)); },
            [=](const TvelItem &i) { return (i.*ARead)().isEmpty() ? -1 : (i.*ARead)().toInt(); }};
}

} // namespace

TEST(ActionMenu, BindingCopiesTheActionAndWhileLoadingOnlyIntoDefaults)
{
    TvelMMAction action;
    action.SetCaption(u"Rack numbers"_s);
    action.SetHint(u"Correct the racks"_s);
    action.SetFormID(5);
    action.SetMenuNumber(u"3"_s);
    action.SetClassFormName(u"TfrmRacks"_s);
    // The package file is supplied by this event rather than a stored value.
    action.OnGetPackageFile = TOnGetPackageFile([](TvelMMAction *, QString &file) { file = u"racks.so"_s; });
    action.SetExclusive(true);
    action.SetHasEditForms(true);
    action.SetModal(true);
    action.SetReadOnly(true);
    action.SetSingleInstance(true);
    action.SetKeepOpen(true);
    action.SetShowCaptionBar(true);

    TvelActionMenuItem item;
    // A fresh item starts disabled, so Enabled becoming true after binding shows that it was
    // copied.
    EXPECT_FALSE(item.Enabled());
    EXPECT_TRUE(item.IsMainItem());
    item.SetAction(&action);
    EXPECT_EQ(&action, item.Action());
    EXPECT_EQ(u"Rack numbers"_s, item.Caption());
    EXPECT_EQ(u"Correct the racks"_s, item.Hint());
    EXPECT_TRUE(item.Enabled());
    EXPECT_EQ(5, item.FormID());
    EXPECT_EQ(u"3"_s, item.MenuNumber());
    EXPECT_EQ(u"TfrmRacks"_s, item.ClassFormName());
    EXPECT_EQ(u"racks.so"_s, item.PackageFile()); // the value read through the action's event
    EXPECT_EQ(u"_5"_s, item.ResourceID());        // the computed value
    EXPECT_TRUE(item.Exclusive() && item.HasEditForms() && item.Modal() && item.ReadOnly());
    EXPECT_TRUE(item.SingleInstance() && item.KeepOpen() && item.AvailableInSearch() && item.VisibleInToolbar());
    // Never taken from the action.
    EXPECT_FALSE(item.ShowCaptionBar());
    EXPECT_FALSE(item.ShowInFormTitle());
    EXPECT_TRUE(item.IsMainItem());

    // A loading action fills only what the item still holds at its default.
    TvelMMAction loading;
    loading.SetEnabled(false);
    loading.SetFormID(7);
    loading.SetCaption(u"Loaded"_s);
    // With loading set, binding fills only what preset still holds at its default. Its own Enabled
    // and Caption survive, while its still-default FormID takes 7.
    loading.SetLoading(true);
    TvelActionMenuItem preset;
    preset.SetEnabled(true);
    preset.SetCaption(u"Own"_s);
    preset.SetAction(&loading);
    EXPECT_TRUE(preset.Enabled());
    EXPECT_EQ(u"Own"_s, preset.Caption());
    EXPECT_EQ(7, preset.FormID());

    // fresh still has its default Enabled, so it takes the action's true.
    TvelActionMenuItem fresh;
    loading.SetEnabled(true);
    fresh.SetAction(&loading);
    EXPECT_TRUE(fresh.Enabled());

    // Unbinding keeps the values; a freed action reads as none.
    item.SetAction(nullptr);
    EXPECT_EQ(nullptr, item.Action());
    EXPECT_EQ(5, item.FormID());
    {
        TvelMMAction shortLived;
        item.SetAction(&shortLived);
    }
    // Once shortLived is destroyed at the end of the block, the item reports no action.
    EXPECT_EQ(nullptr, item.Action());
}

TEST(ActionMenu, APropertyFollowsTheActionUntilTheItemSetsItsOwn)
{
    const TvelMenuItemStatus statuses[3] = {umsNormal, static_cast<TvelMenuItemStatus>(1),
                                            static_cast<TvelMenuItemStatus>(2)};
    // FormID adds 5, so indices 0, 1, 2 map to 5, 6, 7; Caption stores the index as its digits.
    const LinkedProperty properties[] = {
        {"FormID", [](TvelMMAction &a, int v) { a.SetFormID(5 + v); },
         [](TvelBaseActionMenuItem &i, int v) { i.SetFormID(5 + v); },
         [](const TvelBaseActionMenuItem &i) { return i.FormID() - 5; }},
        {"Caption", [](TvelMMAction &a, int v) { a.SetCaption(QString::number(v)); },
         [](TvelBaseActionMenuItem &i, int v) { i.SetCaption(QString::number(v)); },
         [](const TvelBaseActionMenuItem &i) { return i.Caption().toInt(); }},
        {"Enabled", [](TvelMMAction &a, int v) { a.SetEnabled(v == 1); },
         [](TvelBaseActionMenuItem &i, int v) { i.SetEnabled(v == 1); },
         [](const TvelBaseActionMenuItem &i) { return i.Enabled() ? 1 : 0; }, false},
        {"MenuItemStatus", [&statuses](TvelMMAction &a, int v) { a.SetMenuItemStatus(statuses[v]); },
         [&statuses](TvelBaseActionMenuItem &i, int v) { i.SetMenuItemStatus(statuses[v]); },
         [&statuses](const TvelBaseActionMenuItem &i) { return IndexOf(i.MenuItemStatus(), statuses); }},
        Text("MenuNumber", &TvelMMAction::SetMenuNumber, &TvelItem::SetMenuNumber, &TvelItem::MenuNumber),
        Text("ClassFormName", &TvelMMAction::SetClassFormName, &TvelItem::SetClassFormName, &TvelItem::ClassFormName),
        Text("PackageFile", &TvelMMAction::SetPackageFile, &TvelItem::SetPackageFile, &TvelItem::PackageFile),
        Flag("AvailableInSearch", &TvelMMAction::SetAvailableInSearch, &TvelItem::SetAvailableInSearch,
             &TvelItem::AvailableInSearch),
        Flag("Exclusive", &TvelMMAction::SetExclusive, &TvelItem::SetExclusive, &TvelItem::Exclusive),
        Flag("HasEditForms", &TvelMMAction::SetHasEditForms, &TvelItem::SetHasEditForms, &TvelItem::HasEditForms),
        Flag("SingleInstance", &TvelMMAction::SetSingleInstance, &TvelItem::SetSingleInstance,
             &TvelItem::SingleInstance),
        Flag("VisibleInToolbar", &TvelMMAction::SetVisibleInToolbar, &TvelItem::SetVisibleInToolbar,
             &TvelItem::VisibleInToolbar),
        Flag("KeepOpen", &TvelMMAction::SetKeepOpen, &TvelItem::SetKeepOpen, &TvelItem::KeepOpen),
    };
    // Both items are bound with the action at 0, and the follower must track the action's move to
    // 1. For three-valued properties, own then sets 2 and the action returns to 0. The follower
    // reads 0 while own keeps 2, showing that an item's own value ends the link for that property.
    for (const LinkedProperty &p : properties) {
        TvelMMAction action;
        p.SetOnAction(action, 0);
        TvelActionMenuItem follower, own;
        follower.SetAction(&action);
        own.SetAction(&action);
        EXPECT_EQ(0, p.Read(follower)) << p.Name;

        p.SetOnAction(action, 1);
        EXPECT_EQ(1, p.Read(follower)) << p.Name << ": follows the action";
        if (!p.ThreeValues)
            continue;
        p.SetOnItem(own, 2);
        p.SetOnAction(action, 0);
        EXPECT_EQ(0, p.Read(follower)) << p.Name;
        EXPECT_EQ(2, p.Read(own)) << p.Name << ": keeps its own value";
    }

    // The hint is not linked: after binding the item keeps it.
    TvelMMAction action;
    TvelActionMenuItem item;
    item.SetAction(&action);
    action.SetHint(u"later"_s);
    // The action's later hint never reaches the item, whose hint stays empty.
    EXPECT_EQ(QString(), item.Hint());
}

TEST(ActionMenu, ContainersListTheirChildrenAndDeleteWholeSubtrees)
{
    TvelComponent owner;
    auto *root = new TvelActionMenuSubItem(&owner);
    auto *first = new TvelActionMenuItem(&owner);
    auto *sub = new TvelActionMenuSubItem(&owner);
    auto *separator = new TvelActionMenuSeparatorItem(&owner);
    // Every item is owned by owner; SetParent alone puts first, sub and separator into root's
    // list, in call order.
    first->SetParent(root);
    sub->SetParent(root);
    separator->SetParent(root);
    EXPECT_EQ(root, first->Parent());
    EXPECT_EQ(3, root->Count());
    EXPECT_EQ(1, root->GetItemIndex(sub));
    // root is not listed in itself, so its index is -1.
    EXPECT_EQ(-1, root->GetItemIndex(root));

    std::vector<TvelComponent *> children;
    root->GetChildren([&children](TvelComponent *c) { children.push_back(c); }, &owner);
    EXPECT_EQ((std::vector<TvelComponent *>{first, sub, separator}), children);

    // Swapping positions 0 and 2 leaves the list as separator, sub, first.
    root->ExchangeItem(0, 2);
    EXPECT_EQ(separator, root->GetItem(0));
    EXPECT_EQ(first, root->GetItem(2));
    auto *inserted = new TvelActionMenuItem(&owner);
    // Index 3 equals Count, so inserting there appends.
    root->Insert(3, inserted);
    EXPECT_EQ(inserted, root->GetItem(3));

    // After the insert the valid indices are 0 to 3, so both -1 and 4 must throw.
    for (int bad : {-1, 4}) {
        try {
            root->GetItem(bad);
            ADD_FAILURE() << bad;
        } catch (const EvelArgumentOutOfRange &error) {
            EXPECT_TRUE(error.Message().startsWith(u"Argument out of range"_s)) << error.Message().toStdString();
        }
    }
    // Inserting at 6 lies past Count 4; ExchangeItem rejects an out-of-range second index too.
    EXPECT_THROW(root->Insert(6, inserted), EvelArgumentOutOfRange);
    EXPECT_THROW(root->ExchangeItem(0, 4), EvelArgumentOutOfRange);

    // Deleting a container frees its children, the last first, then itself.
    auto *child1 = new TvelActionMenuItem(&owner);
    auto *child2 = new TvelActionMenuItem(&owner);
    child1->SetParent(sub);
    child2->SetParent(sub);
    std::vector<QString> freed;
    child1->setObjectName(u"child1"_s);
    child2->setObjectName(u"child2"_s);
    sub->setObjectName(u"sub"_s);
    for (QObject *o : {static_cast<QObject *>(child1), static_cast<QObject *>(child2), static_cast<QObject *>(sub)})
        QObject::connect(o, &QObject::destroyed, [&freed, name = o->objectName()] { freed.push_back(name); });
    root->Delete(sub);
    // The container's children go in reverse order and the container last; root drops from 4 items
    // to 3.
    EXPECT_EQ((std::vector<QString>{u"child2"_s, u"child1"_s, u"sub"_s}), freed);
    EXPECT_EQ(3, root->Count());
    EXPECT_EQ(-1, root->GetItemIndex(sub));

    // Deleting an item that is not listed does nothing; an item freed directly leaves the list.
    TvelActionMenuItem stranger;
    // An item that is not listed leaves the count unchanged.
    root->Delete(&stranger);
    EXPECT_EQ(3, root->Count());
    // Destroying first directly removes it from root's list, leaving separator and inserted.
    delete first;
    EXPECT_EQ(2, root->Count());
    EXPECT_EQ((std::vector<TvelBaseActionMenuItem *>{separator, inserted}),
              (std::vector<TvelBaseActionMenuItem *>{root->GetItem(0), root->GetItem(1)}));

    // A parent that is no container is only remembered; while loading nothing changes.
    TvelComponent plain;
    separator->SetParent(&plain);
    EXPECT_EQ(&plain, separator->Parent());
    separator->SetLoading(true);
    // While loading, SetParentComponent leaves the remembered parent at plain.
    separator->SetParentComponent(root);
    EXPECT_EQ(&plain, separator->GetParentComponent());
}

TEST(ActionMenu, ClassesRegisterInOrderAndNoneAnswersTheMenuNumberQuestion)
{
    // Registering twice still yields the three classes once, in the order separator, item,
    // sub-item.
    RegisterActionMenuClasses();
    RegisterActionMenuClasses(); // a second call adds nothing
    EXPECT_EQ((QStringList{u"TvelActionMenuSeparatorItem"_s, u"TvelActionMenuItem"_s, u"TvelActionMenuSubItem"_s}),
              ActionMenuClasses().Names());
    TvelComponent owner;
    // Create builds the named class with the given owner; the sub-item it returns is a container.
    TvelBaseActionMenuItem *item = ActionMenuClasses().Create(u"TvelActionMenuSubItem"_s, &owner);
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(u"TvelActionMenuSubItem"_s, item->ClassName());
    EXPECT_EQ(&owner, item->Owner());
    EXPECT_NE(nullptr, dynamic_cast<IActionMenuContainer *>(item));
    // A name that is not registered gives nullptr rather than throwing.
    EXPECT_EQ(nullptr, ActionMenuClasses().Create(u"TvelMenuItemEx"_s, &owner));
    // Asking this item whether its menu number is visible throws EvelError.
    EXPECT_THROW(item->MenuNumberVisible(), EvelError);

    // Unregistering empties the name list, so later tests start without registered classes.
    UnregisterActionMenuClasses();
    EXPECT_TRUE(ActionMenuClasses().Names().isEmpty());
}

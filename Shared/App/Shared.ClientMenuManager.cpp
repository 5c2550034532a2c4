/*
 * Builds the client's menu actions and item trees from the server's entries. Each menu owns its
 * actions in a map by form id, while the item dictionaries and the two action lists hold only
 * pointers. LoadMenus rebuilds everything: new editors and cleared maps, then BuildMenuItems for
 * the three trees and LoadActionList for the two flat lists. CreateMenuAction copies one server
 * entry into an action. Lookups search the maps in a fixed order and return the first hit.
 */
#include "Shared.ClientMenuManager.h"

#include "Shared.Menu.RestObjects.h"
#include "velMenuEditorEx.h"
#include "velMulDiv.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// The pixels per inch of the screen the main window opens on.
int ScreenPixelsPerInch()
{
    // Without a primary screen, 96 is assumed.
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchX()) : 96;
}

TvelMMAction *Lookup(const std::map<int, std::unique_ptr<TvelMMAction>> &ADictionary, int AFormID)
{
    auto it = ADictionary.find(AFormID);
    return it == ADictionary.end() ? nullptr : it->second.get();
}

} // namespace

TSharedClientMenuManager::TSharedClientMenuManager()
{
    // 16 pixels at 96 ppi, scaled: 120 ppi gives 20 and 144 ppi gives 24. The size is fixed when
    // the manager is made.
    const int imageSize = MulDiv(16, ScreenPixelsPerInch(), 96);
    FMainMenuImageList = std::make_unique<TMenuImageList>(imageSize);
    FTopMenuImageList = std::make_unique<TMenuImageList>(imageSize);
    FSideMenuImageList = std::make_unique<TMenuImageList>(imageSize);
}

TSharedClientMenuManager::~TSharedClientMenuManager() = default;

void TSharedClientMenuManager::AddActionImage(TvelMMAction *, TMenuImageList *) {}

void TSharedClientMenuManager::ActionCreated(TvelMMAction *) {}

void TSharedClientMenuManager::SetExecuteAction(const TvelNotifyEvent &Value)
{
    FExecuteAction = Value;
    // Only these four maps are updated; actions made later get the value through CreateMenuAction.
    for (const TActionDictionary *dictionary : {&FMainMenuActionDictionary, &FTopMenuActionDictionary,
                                                &FSideMenuActionDictionary, &FToolbarFixedActionDictionary})
        for (const auto &entry : *dictionary)
            entry.second->SetOnExecute(Value);
}

void TSharedClientMenuManager::LoadMenus(const TSOBaseActionMenuItems &Main, const TSOBaseActionMenuItems &Top,
                                         const TSOBaseActionMenuItems &Side, const TSOBaseActionMenuItems &ToolbarFixed,
                                         const TSOBaseActionMenuItems &Additional)
{
    // The old item trees go before the actions they are bound to.
    FMainMenuEditor = std::make_unique<TvelMenuEditorEx>();
    FTopMenuEditor = std::make_unique<TvelMenuEditorEx>();
    FSideMenuEditor = std::make_unique<TvelMenuEditorEx>();

    struct TTreeMenu
    {
        const TSOBaseActionMenuItems &Items;
        TActionDictionary &Actions;
        TItemDictionary &MenuItems;
        TvelMenuEditorEx *Editor;
        TMenuImageList *ImageList;
    };
    // Each row ties one server list to its own maps, editor and image list, so the three trees are
    // built the same way.
    const TTreeMenu menus[] = {
        {Main, FMainMenuActionDictionary, FMainMenuItemList, FMainMenuEditor.get(), FMainMenuImageList.get()},
        {Top, FTopMenuActionDictionary, FTopMenuItemList, FTopMenuEditor.get(), FTopMenuImageList.get()},
        // The side menu is built without an image list.
        {Side, FSideMenuActionDictionary, FSideMenuItemList, FSideMenuEditor.get(), nullptr},
    };
    for (const TTreeMenu &menu : menus) {
        // The maps are cleared after the new editors are in place; an empty server list leaves
        // that menu empty.
        menu.Actions.clear();
        menu.MenuItems.clear();
        menu.Editor->Clear();
        if (!menu.Items.isEmpty())
            BuildMenuItems(menu.Items, menu.Actions, menu.MenuItems, menu.Editor, nullptr, menu.ImageList);
    }

    // The flat lists get no editor and no images.
    LoadActionList(ToolbarFixed, FToolbarFixedActionDictionary, FToolbarFixedActionList);
    LoadActionList(Additional, FAdditionalActionDictionary, FAdditionalItemList);
}

void TSharedClientMenuManager::LoadActionList(const TSOBaseActionMenuItems &Items, TActionDictionary &ActionDictionary,
                                              QList<TvelMMAction *> &ActionList)
{
    // The list is emptied before the map, so it never holds pointers to freed actions.
    ActionList.clear();
    ActionDictionary.clear();
    for (const TSOBaseActionMenuItem *element : Items) {
        // Entries of any other kind are skipped.
        const auto *item = dynamic_cast<const TSOActionMenuItem *>(element);
        if (!item)
            continue;
        // A form id listed twice: the first entry wins, and no action is made for the second.
        if (ActionDictionary.count(item->FormId()) > 0)
            continue;
        std::unique_ptr<TvelMMAction> action = CreateMenuAction(item);
        // The list keeps server order; the map owns the action.
        ActionList.append(action.get());
        ActionDictionary.emplace(item->FormId(), std::move(action));
    }
}

void TSharedClientMenuManager::BuildMenuItems(const TSOBaseActionMenuItems &Items, TActionDictionary &ActionDictionary,
                                              TItemDictionary &ItemDictionary, TvelMenuEditorEx *Editor,
                                              TvelBaseItemEx *Parent, TMenuImageList *ImageList)
{
    for (const TSOBaseActionMenuItem *element : Items) {
        const auto *entry = dynamic_cast<const TSOActionMenuItem *>(element);
        if (!entry)
            continue;
        // An entry with children becomes a sub-menu item, and any other entry a plain item.
        const bool hasSubItems = !entry->SubMenuItemList().isEmpty();
        TvelBaseItemEx *menuItem = hasSubItems ? static_cast<TvelBaseItemEx *>(new TvelSubMenuItemEx(Editor))
                                               : static_cast<TvelBaseItemEx *>(new TvelMenuItemEx(Editor));

        // An id already in this menu's map reuses its action, so two items can share one action.
        // Only the first item is recorded for the id, and only a new action gets an image.
        TvelMMAction *action = Lookup(ActionDictionary, entry->FormId());
        if (!action) {
            std::unique_ptr<TvelMMAction> created = CreateMenuAction(entry);
            action = created.get();
            if (ImageList)
                AddActionImage(action, ImageList);
            ActionDictionary.emplace(action->FormID(), std::move(created));
            ItemDictionary.insert(action->FormID(), menuItem);
        }
        menuItem->SetAction(action);

        // Top-level items go into the editor, deeper ones under their parent item.
        if (Parent)
            menuItem->SetParent(Parent);
        else
            Editor->Add(menuItem);

        // The whole subtree is built before the next sibling, with the same maps and image list.
        if (hasSubItems)
            BuildMenuItems(entry->SubMenuItemList(), ActionDictionary, ItemDictionary, Editor, menuItem, ImageList);
    }
}

std::unique_ptr<TvelMMAction> TSharedClientMenuManager::CreateMenuAction(const TSOActionMenuItem *Item)
{
    auto action = std::make_unique<TvelMMAction>();
    action->SetAvailableInSearch(Item->AvailableInSearch());
    action->SetAutoNumberSubMenu(Item->AutoMenuNumber());
    // Absent optional texts become their default values.
    action->SetCaption(Item->Caption().GetValueOrDefault());
    action->SetClassFormName(Item->ClassFormName().GetValueOrDefault());
    action->SetAutomateClassFormName(Item->AutomateClassFormName().GetValueOrDefault());
    action->SetEnabled(Item->Enabled());
    action->SetExclusive(Item->Exclusive());
    action->SetFormID(Item->FormId());
    action->SetHasEditForms(Item->HasEditForms());
    action->SetHelpContext(Item->HelpContext());
    action->SetHint(Item->Hint().GetValueOrDefault());
    // The action's links are cleared only when the entry brings links of its own; null links are
    // skipped.
    if (!Item->Links().isEmpty()) {
        action->Links()->Clear();
        for (const TSOHATEOASLink *link : Item->Links()) {
            if (!link)
                continue;
            TLinkItem *linkItem = action->Links()->Add();
            linkItem->SetRelation(link->Rel());
            linkItem->SetHRef(link->HRef());
        }
    }
    action->SetModal(Item->Modal());
    action->SetMenuItemStatus(Item->MenuItemStatus());
    action->SetMenuNumber(Item->MenuNumber().GetValueOrDefault());
    action->SetPackageFile(Item->PackageFile().GetValueOrDefault());
    action->SetReadOnly(Item->ReadOnly());
    // Without a resource id, the action keeps its own.
    if (Item->ResourceId().HasValue())
        action->SetResourceID(Item->ResourceId().Value());
    action->SetSingleInstance(Item->SingleInstance());
    action->SetKeepOpen(Item->KeepOpen());
    action->SetVisibleInToolbar(Item->VisibleInToolbar());
    // This is the handler current at creation; SetExecuteAction updates the menus' actions later.
    action->SetOnExecute(FExecuteAction);
    ActionCreated(action.get());
    return action;
}

bool TSharedClientMenuManager::FindAction(int FormID, TvelMMAction *&Action) const
{
    // The order is main, top, side, fixed toolbar, then additional, so an id in several menus
    // gives the main menu's action.
    for (const TActionDictionary *dictionary :
         {&FMainMenuActionDictionary, &FTopMenuActionDictionary, &FSideMenuActionDictionary,
          &FToolbarFixedActionDictionary, &FAdditionalActionDictionary}) {
        if (TvelMMAction *found = Lookup(*dictionary, FormID)) {
            Action = found;
            return true;
        }
    }
    // On a miss the out parameter is set to null, not left as it was.
    Action = nullptr;
    return false;
}

bool TSharedClientMenuManager::FindMenuItem(int FormID, TvelBaseItemEx *&Item) const
{
    for (const TItemDictionary *dictionary : {&FMainMenuItemList, &FTopMenuItemList, &FSideMenuItemList}) {
        auto it = dictionary->constFind(FormID);
        // An entry whose item pointer is null is passed over, and the search goes on.
        if (it != dictionary->cend() && it.value()) {
            Item = it.value().data();
            return true;
        }
    }
    Item = nullptr;
    return false;
}

bool TSharedClientMenuManager::FindMenuItemOfAction(TvelMMAction *Action, TvelBaseItemEx *&Item) const
{
    if (!Action) {
        Item = nullptr;
        return false;
    }
    return FindMenuItem(Action->FormID(), Item);
}

QString TSharedClientMenuManager::GetFormTitle(int FormID) const
{
    TvelBaseItemEx *item = nullptr;
    if (!FindMenuItem(FormID, item))
        return QString();
    const TvelFormTitles titles = item->GetFormTitles();
    QString result;
    // Every title but the last is bracketed: titles "1", "Sales", "Orders" give "[1] [Sales]
    // Orders"; a single title stands alone.
    for (qsizetype i = 0; i < titles.size(); ++i) {
        if (i + 1 < titles.size())
            result += QLatin1Char('[') + titles.at(i).Title + QStringLiteral("] ");
        else
            result += titles.at(i).Title;
    }
    return result;
}

bool TSharedClientMenuManager::IsActionEnabled(int FormID) const
{
    TvelMMAction *action = nullptr;
    // An unknown id counts as disabled.
    return FindAction(FormID, action) && action->Enabled();
}

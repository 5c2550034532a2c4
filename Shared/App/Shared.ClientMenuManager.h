/*
 * Declares the menu manager that turns the server's five sets of menu entries into actions and,
 * for the main, top and side menus, into item trees with their own editors and image lists.
 * Actions are kept by form ID in dictionaries that own them through unique_ptr. Items are held
 * only through QPointer, because their editor owns them. The toolbar-fixed and additional entries
 * get a dictionary and a flat list of raw action pointers, but no editor. The two protected hooks
 * do nothing here, so a descendant can add images or react to each new action.
 */
#pragma once

// The menu manager: the server's menu entries turned into actions and item trees.

#include "Shared.ClientMenuManager.Intf.h"

#include <QHash>
#include <QPointer>

#include <map>
#include <memory>

// Only the name is needed here, since CreateMenuAction takes just a pointer to it.
class TSOActionMenuItem;

// Inherits the interface virtually, so a descendant that adds a derived interface keeps one
// implementation of it.
class TSharedClientMenuManager : public virtual ISharedClientMenuManager
{
public:
    TSharedClientMenuManager();
    ~TSharedClientMenuManager() override;
    // The class is not copyable because its members own actions, editors and image lists through
    // unique_ptr.
    TSharedClientMenuManager(const TSharedClientMenuManager &) = delete;
    TSharedClientMenuManager &operator=(const TSharedClientMenuManager &) = delete;

    TvelNotifyEvent GetExecuteAction() const override { return FExecuteAction; }
    void SetExecuteAction(const TvelNotifyEvent &Value) override;
    void LoadMenus(const TSOBaseActionMenuItems &Main, const TSOBaseActionMenuItems &Top,
                   const TSOBaseActionMenuItems &Side, const TSOBaseActionMenuItems &ToolbarFixed,
                   const TSOBaseActionMenuItems &Additional) override;
    bool FindAction(int FormID, TvelMMAction *&Action) const override;
    bool FindMenuItem(int FormID, TvelBaseItemEx *&Item) const override;
    bool FindMenuItemOfAction(TvelMMAction *Action, TvelBaseItemEx *&Item) const override;
    QString GetFormTitle(int FormID) const override;
    bool IsActionEnabled(int FormID) const override;
    TvelMenuEditorEx *GetMainMenuEditor() const override { return FMainMenuEditor.get(); }
    TMenuImageList *GetMainMenuImageList() const override { return FMainMenuImageList.get(); }
    TvelMenuEditorEx *GetTopMenuEditor() const override { return FTopMenuEditor.get(); }
    TMenuImageList *GetTopMenuImageList() const override { return FTopMenuImageList.get(); }
    TvelMenuEditorEx *GetSideMenuEditor() const override { return FSideMenuEditor.get(); }
    TMenuImageList *GetSideMenuImageList() const override { return FSideMenuImageList.get(); }
    // The caller gets a reference to the member list, so it sees later loads and must not keep the
    // reference longer than this object lives.
    const QList<TvelMMAction *> &GetToolbarFixedActions() const override { return FToolbarFixedActionList; }

protected:
    // Hooks for descendants; empty here.
    virtual void AddActionImage(TvelMMAction *Action, TMenuImageList *ImageList);
    virtual void ActionCreated(TvelMMAction *Action);

private:
    // Owns its actions.
    using TActionDictionary = std::map<int, std::unique_ptr<TvelMMAction>>;
    // References items that their editor owns.
    using TItemDictionary = QHash<int, QPointer<TvelBaseItemEx>>;

    // The dictionaries, editor, parent item and image list all come in as parameters, so one
    // method can serve the main, top and side menus alike.
    void BuildMenuItems(const TSOBaseActionMenuItems &Items, TActionDictionary &ActionDictionary,
                        TItemDictionary &ItemDictionary, TvelMenuEditorEx *Editor, TvelBaseItemEx *Parent,
                        TMenuImageList *ImageList);
    // This is the form for the two sets kept without an editor: a dictionary that owns the
    // actions, plus a flat list of their pointers.
    void LoadActionList(const TSOBaseActionMenuItems &Items, TActionDictionary &ActionDictionary,
                        QList<TvelMMAction *> &ActionList);
    // The caller takes ownership of the new action.
    std::unique_ptr<TvelMMAction> CreateMenuAction(const TSOActionMenuItem *Item);

    // The action dictionaries are declared before the editors, so they are destroyed after them.
    TActionDictionary FMainMenuActionDictionary;
    TActionDictionary FTopMenuActionDictionary;
    TActionDictionary FSideMenuActionDictionary;
    TActionDictionary FToolbarFixedActionDictionary;
    TActionDictionary FAdditionalActionDictionary;
    // These hashes are destroyed after the editors that own their items, and QPointer turns those
    // entries null instead of leaving them dangling.
    TItemDictionary FMainMenuItemList;
    TItemDictionary FTopMenuItemList;
    TItemDictionary FSideMenuItemList;
    QList<TvelMMAction *> FToolbarFixedActionList;
    QList<TvelMMAction *> FAdditionalItemList;
    std::unique_ptr<TvelMenuEditorEx> FMainMenuEditor;
    std::unique_ptr<TMenuImageList> FMainMenuImageList;
    std::unique_ptr<TvelMenuEditorEx> FTopMenuEditor;
    std::unique_ptr<TMenuImageList> FTopMenuImageList;
    std::unique_ptr<TvelMenuEditorEx> FSideMenuEditor;
    std::unique_ptr<TMenuImageList> FSideMenuImageList;
    // This is only ever set through SetExecuteAction.
    TvelNotifyEvent FExecuteAction;
};

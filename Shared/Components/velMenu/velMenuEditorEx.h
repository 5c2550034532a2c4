#pragma once

#include "velMenuCommon.h"

#include <functional>

using TGetChildProc = std::function<void(TvelComponent *)>;

// The root of a menu: a list of root items. It owns nothing but the list; items belong to
// their owner component.
class TvelMenuEditorEx : public TvelComponent,
                         public IMenuItemContainer,
                         public IMenuEditorChangeNotificationSender,
                         public IvelMenuItemHolder
{
public:
    explicit TvelMenuEditorEx(TvelComponent *AOwner = nullptr);
    ~TvelMenuEditorEx() override;

    QString ClassName() const override { return QStringLiteral("TvelMenuEditorEx"); }
    void Notification(TvelComponent *AComponent, TvelOperation Operation) override;

    int Add(TvelBaseItemEx *AItem) override;
    bool AutoNumber() const override { return FAutoNumberRoot; }
    int Count() const override { return FMenuItems.Count(); }
    void Delete(TvelBaseItemEx *AItem) override;
    void ExchangeItem(int AIndex1, int AIndex2) override;
    TvelBaseItemEx *GetItem(int Index) const override { return FMenuItems.Items(Index); }
    int GetItemIndex(TvelBaseItemEx *AItem) const override { return FMenuItems.IndexOf(AItem); }
    int GetAutoNumber(TvelBaseItemEx *AItem) const override;
    void Insert(int AIndex, TvelBaseItemEx *AItem) override;

    void SendChangeNotification() override;
    void ForgetItem(TvelBaseItemEx *AItem) override { FMenuItems.RemoveAll(AItem); }

    // Deletes every root item with its subtree, the last first.
    void Clear();
    void InitiateAction();
    void GetChildren(const TGetChildProc &Proc, TvelComponent *Root) const;

    bool AutoNumberRoot() const { return FAutoNumberRoot; }
    void SetAutoNumberRoot(bool Value);
    // A weak reference: a menu freed elsewhere reads as none.
    QMenu *PopupMenu() const { return FPopupMenu.data(); }
    void SetPopupMenu(QMenu *Value) { FPopupMenu = Value; }

private:
    TvelMenuItemList FMenuItems;
    bool FAutoNumberRoot = false;
    QPointer<QMenu> FPopupMenu;
};

// An item with children.
class TvelBaseContainerItemEx : public TvelBaseItemEx, public IMenuItemContainer, public IvelMenuItemHolder
{
public:
    explicit TvelBaseContainerItemEx(TvelComponent *AOwner = nullptr);
    ~TvelBaseContainerItemEx() override;

    QString ClassName() const override { return QStringLiteral("TvelBaseContainerItemEx"); }

    int Add(TvelBaseItemEx *AItem) override;
    bool AutoNumber() const override { return AutoMenuNumber(); }
    int Count() const override { return FSubItems.Count(); }
    void Delete(TvelBaseItemEx *AItem) override;
    void ExchangeItem(int AIndex1, int AIndex2) override;
    TvelBaseItemEx *GetItem(int Index) const override { return FSubItems.Items(Index); }
    int GetItemIndex(TvelBaseItemEx *AItem) const override { return FSubItems.IndexOf(AItem); }
    int GetAutoNumber(TvelBaseItemEx *AItem) const override;
    void Insert(int AIndex, TvelBaseItemEx *AItem) override;

    void ForgetItem(TvelBaseItemEx *AItem) override { FSubItems.RemoveAll(AItem); }

    void InitiateAction() override;
    void GetChildren(const TGetChildProc &Proc, TvelComponent *Root) const;

private:
    TvelMenuItemList FSubItems;
};

class TvelMenuItemEx : public TvelBaseItemEx
{
public:
    explicit TvelMenuItemEx(TvelComponent *AOwner = nullptr) : TvelBaseItemEx(AOwner) {}
    QString ClassName() const override { return QStringLiteral("TvelMenuItemEx"); }
    bool MenuNumberVisible() const override { return true; }
    void Paint(TvelCanvas &ACanvas) override;
};

class TvelSubMenuItemEx : public TvelBaseContainerItemEx
{
public:
    explicit TvelSubMenuItemEx(TvelComponent *AOwner = nullptr) : TvelBaseContainerItemEx(AOwner) {}
    QString ClassName() const override { return QStringLiteral("TvelSubMenuItemEx"); }
    bool MenuNumberVisible() const override { return true; }
    void Paint(TvelCanvas &ACanvas) override;
    // Asks the viewer that shows the item to open its sub-menu.
    void OpenSubMenu() override;
    void Click() override;
};

class TvelSeparatorMenuItemEx : public TvelBaseItemEx
{
public:
    explicit TvelSeparatorMenuItemEx(TvelComponent *AOwner = nullptr) : TvelBaseItemEx(AOwner) {}
    QString ClassName() const override { return QStringLiteral("TvelSeparatorMenuItemEx"); }
    bool MenuNumberVisible() const override { return false; }
    // Numbers itself only with AutoMenuNumber: one more than the numbered entries before it in
    // its parent, hidden ones included. Always takes the viewer's images.
    void Paint(TvelCanvas &ACanvas) override;
};

// Creates menu items by class name for stored menus.
using TvelMenuItemFactory = std::function<TvelBaseItemEx *(TvelComponent *AOwner)>;
void RegisterMenuEditorClasses();
void UnregisterMenuEditorClasses();
// A new item of the registered class, or none when the name is not registered.
TvelBaseItemEx *CreateMenuItemByClassName(const QString &AClassName, TvelComponent *AOwner);
QStringList RegisteredMenuItemClasses();

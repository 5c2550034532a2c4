#pragma once

#include "velClassRegistry.h"
#include "velClasses.h"
#include "velMenuActions.h"
#include "velMenuConsts.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class TvelBaseActionMenuItem;

// The children of an action-menu item; the list references them, their owner frees them.
class IActionMenuContainer
{
public:
    virtual int Add(TvelBaseActionMenuItem *AItem) = 0;
    virtual int Count() const = 0;
    // Removes the first occurrence, deletes the item's own children (the last first), then frees
    // the item; nothing when the item is not listed.
    virtual void Delete(TvelBaseActionMenuItem *AItem) = 0;
    virtual void ExchangeItem(int AIndex1, int AIndex2) = 0;
    virtual TvelBaseActionMenuItem *GetItem(int Index) const = 0;
    virtual int GetItemIndex(TvelBaseActionMenuItem *AItem) const = 0;
    virtual void Insert(int AIndex, TvelBaseActionMenuItem *AItem) = 0;

protected:
    ~IActionMenuContainer() = default;
};

// An entry of a menu described purely as data: bound to a menu action, it mirrors the
// action's caption, flags and form data; it neither paints nor numbers itself. Every property
// is plain: writing stores the value and tells nobody.
class TvelBaseActionMenuItem : public TvelComponent
{
public:
    explicit TvelBaseActionMenuItem(TvelComponent *AOwner = nullptr);
    ~TvelBaseActionMenuItem() override;

    QString ClassName() const override { return QStringLiteral("TvelBaseActionMenuItem"); }

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value) { FCaption = Value; }
    // The parent item; a weak reference.
    TvelComponent *Parent() const { return FParent.data(); }
    // Stores the parent and, when it is a container, joins its list (without leaving an
    // earlier parent's).
    void SetParent(TvelComponent *Value);
    bool HasParent() const { return true; }
    TvelComponent *GetParentComponent() const { return Parent(); }
    // SetParent, except while loading.
    void SetParentComponent(TvelComponent *Value);

    QString Hint() const { return FHint; }
    void SetHint(const QString &Value) { FHint = Value; }
    // Carried for the menu's users; nothing here numbers automatically.
    bool AutoMenuNumber() const { return FAutoMenuNumber; }
    void SetAutoMenuNumber(bool Value) { FAutoMenuNumber = Value; }
    bool AvailableInSearch() const { return FAvailableInSearch; }
    void SetAvailableInSearch(bool Value) { FAvailableInSearch = Value; }
    QString ClassFormName() const { return FClassFormName; }
    void SetClassFormName(const QString &Value) { FClassFormName = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    bool Exclusive() const { return FExclusive; }
    void SetExclusive(bool Value) { FExclusive = Value; }
    int FormID() const { return FFormID; }
    void SetFormID(int Value) { FFormID = Value; }
    QString MenuNumber() const { return FMenuNumber; }
    void SetMenuNumber(const QString &Value) { FMenuNumber = Value; }
    TvelMenuItemStatus MenuItemStatus() const { return FMenuItemStatus; }
    void SetMenuItemStatus(TvelMenuItemStatus Value) { FMenuItemStatus = Value; }
    bool Modal() const { return FModal; }
    void SetModal(bool Value) { FModal = Value; }
    QString PackageFile() const { return FPackageFile; }
    void SetPackageFile(const QString &Value) { FPackageFile = Value; }
    QString ResourceID() const { return FResourceID; }
    void SetResourceID(const QString &Value) { FResourceID = Value; }
    bool ShowInFormTitle() const { return FShowInFormTitle; }
    void SetShowInFormTitle(bool Value) { FShowInFormTitle = Value; }
    bool SingleInstance() const { return FSingleInstance; }
    void SetSingleInstance(bool Value) { FSingleInstance = Value; }
    bool VisibleInToolbar() const { return FVisibleInToolbar; }
    void SetVisibleInToolbar(bool Value) { FVisibleInToolbar = Value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool HasEditForms() const { return FHasEditForms; }
    void SetHasEditForms(bool Value) { FHasEditForms = Value; }
    bool ShowCaptionBar() const { return FShowCaptionBar; }
    void SetShowCaptionBar(bool Value) { FShowCaptionBar = Value; }
    bool KeepOpen() const { return FKeepOpen; }
    void SetKeepOpen(bool Value) { FKeepOpen = Value; }
    bool IsMainItem() const { return FIsMainItem; }
    void SetIsMainItem(bool Value) { FIsMainItem = Value; }

    // The bound action, or none (also after the action was freed).
    TvelMMAction *Action() const;
    // Binds the item and copies the action's values (while the action loads, only into the
    // values the item still holds at their defaults); none drops the link.
    void SetAction(TvelMMAction *Value);
    TvelActionLink *ActionLink() const { return FActionLink.get(); }

    // Actions here belong to no action list, so there is nothing to update.
    virtual void InitiateAction() {}
    // Declared for descendants; none of this library's classes answers it ("Abstract Error").
    virtual bool MenuNumberVisible() const;

protected:
    virtual void ActionChange(TvelComponent *Sender, bool CheckDefaults);
    virtual std::unique_ptr<TvelActionLink> CreateActionLink();

private:
    // The link writes the mirrored fields directly.
    friend class TvelActionMenuItemActionLink;

    QString FCaption;
    QPointer<TvelComponent> FParent;
    std::unique_ptr<TvelActionLink> FActionLink;
    QString FHint;
    bool FAutoMenuNumber = false;
    bool FAvailableInSearch = false;
    QString FClassFormName;
    bool FEnabled = false;
    bool FExclusive = false;
    int FFormID = 0;
    QString FMenuNumber;
    TvelMenuItemStatus FMenuItemStatus = umsNormal;
    bool FModal = false;
    QString FPackageFile;
    QString FResourceID;
    bool FShowInFormTitle = false;
    bool FSingleInstance = false;
    bool FVisibleInToolbar = false;
    bool FReadOnly = false;
    bool FHasEditForms = false;
    bool FShowCaptionBar = false;
    bool FKeepOpen = false;
    bool FIsMainItem = true;
};

// An item with children. Its list only references them; an item freed elsewhere leaves it.
class TvelBaseActionContainerItem : public TvelBaseActionMenuItem, public IActionMenuContainer
{
public:
    explicit TvelBaseActionContainerItem(TvelComponent *AOwner = nullptr);
    ~TvelBaseActionContainerItem() override;

    QString ClassName() const override { return QStringLiteral("TvelBaseActionContainerItem"); }

    int Add(TvelBaseActionMenuItem *AItem) override;
    int Count() const override { return static_cast<int>(FMenuItemList.size()); }
    void Delete(TvelBaseActionMenuItem *AItem) override;
    void ExchangeItem(int AIndex1, int AIndex2) override;
    // An index outside 0..Count - 1 fails with EvelArgumentOutOfRange.
    TvelBaseActionMenuItem *GetItem(int Index) const override;
    int GetItemIndex(TvelBaseActionMenuItem *AItem) const override;
    // An index outside 0..Count fails with EvelArgumentOutOfRange.
    void Insert(int AIndex, TvelBaseActionMenuItem *AItem) override;

    void InitiateAction() override;
    // Hands Proc every child whose owner is Root, in order.
    void GetChildren(const std::function<void(TvelComponent *)> &Proc, TvelComponent *Root) const;

private:
    void Track(TvelBaseActionMenuItem *AItem);
    void CheckIndex(int AIndex, int ACount) const;

    QList<TvelBaseActionMenuItem *> FMenuItemList;
};

class TvelActionMenuItem : public TvelBaseActionMenuItem
{
public:
    using TvelBaseActionMenuItem::TvelBaseActionMenuItem;
    QString ClassName() const override { return QStringLiteral("TvelActionMenuItem"); }
};

class TvelActionMenuSubItem : public TvelBaseActionContainerItem
{
public:
    using TvelBaseActionContainerItem::TvelBaseActionContainerItem;
    QString ClassName() const override { return QStringLiteral("TvelActionMenuSubItem"); }
};

class TvelActionMenuSeparatorItem : public TvelBaseActionMenuItem
{
public:
    using TvelBaseActionMenuItem::TvelBaseActionMenuItem;
    QString ClassName() const override { return QStringLiteral("TvelActionMenuSeparatorItem"); }
};

// The link of an action-menu item: a property follows the action only while the item still
// holds the action's (old) value, so a value the item set itself survives.
class TvelActionMenuItemActionLink : public TvelMMActionLink
{
public:
    explicit TvelActionMenuItemActionLink(TvelBaseActionMenuItem *AClient) : TvelMMActionLink(AClient), FClient(AClient)
    {}

    bool IsCaptionLinked() const override;
    bool IsEnabledLinked() const override;
    void SetCaption(const QString &Value) override;
    void SetEnabled(bool Value) override;

    bool IsAvailableInSearchLinked() const override;
    bool IsClassFormNameLinked() const override;
    bool IsExclusiveLinked() const override;
    bool IsFormIDLinked() const override;
    bool IsHasEditFormsLinked() const override;
    bool IsMenuNumberLinked() const override;
    bool IsMenuItemStatusLinked() const override;
    bool IsModalLinked() const override;
    bool IsPackageFileLinked() const override;
    bool IsReadOnlyLinked() const override;
    bool IsResourceIDLinked() const override;
    bool IsSingleInstanceLinked() const override;
    bool IsVisibleInToolbarLinked() const override;
    bool IsKeepOpenLinked() const override;
    bool IsShowCaptionBarLinked() const override;

    void SetAvailableInSearch(bool Value) override;
    void SetClassFormName(const QString &Value) override;
    void SetExclusive(bool Value) override;
    void SetFormID(int Value) override;
    void SetHasEditForms(bool Value) override;
    void SetMenuNumber(const QString &Value) override;
    void SetMenuItemStatus(TvelMenuItemStatus Value) override;
    void SetModal(bool Value) override;
    void SetPackageFile(const QString &Value) override;
    void SetReadOnly(bool Value) override;
    void SetResourceID(const QString &Value) override;
    void SetSingleInstance(bool Value) override;
    void SetVisibleInToolbar(bool Value) override;
    void SetKeepOpen(bool Value) override;
    void SetShowCaptionBar(bool Value) override;

protected:
    TvelBaseActionMenuItem *FClient;
};

using TvelActionMenuClassRegistry = TvelClassRegistry<TvelBaseActionMenuItem>;
// The action-menu item classes that stored forms create by name.
TvelActionMenuClassRegistry &ActionMenuClasses();
// Registers the separator, item and sub-item classes, in that order; start-up calls it once.
void RegisterActionMenuClasses();
void UnregisterActionMenuClasses();

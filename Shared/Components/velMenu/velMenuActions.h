#pragma once

#include "velClasses.h"
#include "velMenuConsts.h"

#include <QPointer>
#include <QStringList>

class TvelMMAction;

using TOnGetClassFormName = TvelEvent<TvelMMAction *, QString &>;
using TOnGetPackageFile = TvelEvent<TvelMMAction *, QString &>;
using TOnGetCustomDropDown = TvelEvent<TvelMMAction *, QStringList *>;

class TSubItem : public TvelCollectionItem
{
public:
    explicit TSubItem(TvelCollection *ACollection) : TvelCollectionItem(ACollection) {}
    QString ClassName() const override { return QStringLiteral("TSubItem"); }
    void Assign(const TvelPersistent *Source) override;
    QString DisplayName() const override;

    // A weak reference: an action freed elsewhere reads as none.
    TvelMMAction *Action() const { return FAction.data(); }
    void SetAction(TvelMMAction *Value) { FAction = Value; }

private:
    QPointer<TvelMMAction> FAction;
};

class TSubItems : public TvelCollection
{
public:
    explicit TSubItems(TvelMMAction *AOwner);
    QString ClassName() const override { return QStringLiteral("TSubItems"); }
    TSubItem *Add() { return AddItem<TSubItem>(); }
    TSubItem *Items(int Index) const { return static_cast<TSubItem *>(GetItem(Index)); }
    void SetItems(int Index, const TSubItem *Value) { Items(Index)->Assign(Value); }
};

class TLinkItem : public TvelCollectionItem
{
public:
    explicit TLinkItem(TvelCollection *ACollection) : TvelCollectionItem(ACollection) {}
    QString ClassName() const override { return QStringLiteral("TLinkItem"); }
    void AssignTo(TvelPersistent *Dest) const override;
    QString DisplayName() const override;

    QString Relation() const { return FRelation; }
    void SetRelation(const QString &Value) { FRelation = Value; }
    QString HRef() const { return FHRef; }
    void SetHRef(const QString &Value) { FHRef = Value; }

private:
    QString FRelation;
    QString FHRef;
};

class TLinkCollection : public TvelCollection
{
public:
    explicit TLinkCollection(TvelMMAction *AOwner);
    QString ClassName() const override { return QStringLiteral("TLinkCollection"); }
    TLinkItem *Add() { return AddItem<TLinkItem>(); }
    TLinkItem *Items(int Index) const { return static_cast<TLinkItem *>(GetItem(Index)); }
    void SetItems(int Index, const TLinkItem *Value) { Items(Index)->Assign(Value); }
    // The HRef of the first link whose relation matches, ASCII case ignored; an empty
    // relation matches only an empty one.
    QString GetHRefByRel(const QString &ARelation) const;
};

// The link of every client that can follow a menu action: one query and one set operation
// per added property. Here every query is True while the action is a menu action and every
// set does nothing; a client's link narrows the query to "the client still holds the
// action's value" and copies the value when it does.
class TvelMMActionLink : public TvelActionLink
{
public:
    using TvelActionLink::TvelActionLink;

    virtual bool IsAvailableInSearchLinked() const;
    virtual bool IsClassFormNameLinked() const;
    virtual bool IsExclusiveLinked() const;
    virtual bool IsFormIDLinked() const;
    virtual bool IsHasEditFormsLinked() const;
    virtual bool IsMenuNumberLinked() const;
    virtual bool IsMenuItemStatusLinked() const;
    virtual bool IsModalLinked() const;
    virtual bool IsPackageFileLinked() const;
    virtual bool IsReadOnlyLinked() const;
    virtual bool IsResourceIDLinked() const;
    virtual bool IsShowInFormTitleLinked() const;
    virtual bool IsSingleInstanceLinked() const;
    virtual bool IsVisibleInToolbarLinked() const;
    virtual bool IsKeepOpenLinked() const;
    virtual bool IsShowCaptionBarLinked() const;

    virtual void SetAvailableInSearch(bool) {}
    virtual void SetClassFormName(const QString &) {}
    virtual void SetExclusive(bool) {}
    virtual void SetFormID(int) {}
    virtual void SetHasEditForms(bool) {}
    virtual void SetMenuNumber(const QString &) {}
    virtual void SetMenuItemStatus(TvelMenuItemStatus) {}
    virtual void SetModal(bool) {}
    virtual void SetPackageFile(const QString &) {}
    virtual void SetReadOnly(bool) {}
    virtual void SetResourceID(const QString &) {}
    virtual void SetShowInFormTitle(bool) {}
    virtual void SetSingleInstance(bool) {}
    virtual void SetVisibleInToolbar(bool) {}
    virtual void SetKeepOpen(bool) {}
    virtual void SetShowCaptionBar(bool) {}

protected:
    TvelMMAction *MMAction() const;
};

// A menu action: one form the client can open, with the flags that say how, its place in a
// tree of actions and the REST links the server sent with it.
class TvelMMAction : public TvelCustomAction
{
public:
    explicit TvelMMAction(TvelComponent *AOwner = nullptr);
    ~TvelMMAction() override;

    QString ClassName() const override { return QStringLiteral("TvelMMAction"); }
    void AssignTo(TvelPersistent *Dest) const override;
    void Notification(TvelComponent *AComponent, TvelOperation Operation) override;

    bool AvailableIfUpdateServerBusy() const { return FAvailableIfUpdateServerBusy; }
    void SetAvailableIfUpdateServerBusy(bool Value) { FAvailableIfUpdateServerBusy = Value; }
    bool AvailableInSearch() const { return FAvailableInSearch; }
    void SetAvailableInSearch(bool Value);
    bool DBMustBeOpen() const { return FDBMustBeOpen; }
    void SetDBMustBeOpen(bool Value) { FDBMustBeOpen = Value; }
    bool AutoNumberSubMenu() const { return FAutoNumberSubMenu; }
    void SetAutoNumberSubMenu(bool Value) { FAutoNumberSubMenu = Value; }
    QString AutomateClassFormName() const { return FAutomateClassFormName; }
    void SetAutomateClassFormName(const QString &Value) { FAutomateClassFormName = Value; }
    bool BeginGroup() const { return FBeginGroup; }
    void SetBeginGroup(bool Value) { FBeginGroup = Value; }
    // Passes through OnGetClassFormName on every read.
    QString ClassFormName() const;
    void SetClassFormName(const QString &Value);
    QString ClassInputName() const { return FClassInputName; }
    void SetClassInputName(const QString &Value) { FClassInputName = Value; }
    QString ClassSettingsName() const { return FClassSettingsName; }
    void SetClassSettingsName(const QString &Value) { FClassSettingsName = Value; }
    bool Exclusive() const { return FExclusive; }
    void SetExclusive(bool Value);
    int FormID() const { return FFormID; }
    void SetFormID(int Value);
    bool HasEditForms() const { return FHasEditForms; }
    void SetHasEditForms(bool Value);
    bool HideMenuNumber() const { return FHideMenuNumber; }
    void SetHideMenuNumber(bool Value) { FHideMenuNumber = Value; }
    bool KeepOpen() const { return FKeepOpen; }
    void SetKeepOpen(bool Value);
    TLinkCollection *Links() const { return FLinks.get(); }
    QString MenuNumber() const { return FMenuNumber; }
    void SetMenuNumber(const QString &Value);
    // The numbers of this action and its ancestors, root first, in brackets: [1.2.4].
    QString MenuNumberTitle() const;
    bool Modal() const { return FModal; }
    void SetModal(bool Value) { FModal = Value; }
    TvelMenuItemStatus MenuItemStatus() const { return FMenuItemStatus; }
    void SetMenuItemStatus(TvelMenuItemStatus Value);
    // Passes through OnGetPackageFile on every read.
    QString PackageFile() const;
    void SetPackageFile(const QString &Value);
    // A weak reference: a parent freed elsewhere reads as none.
    TvelMMAction *ParentAction() const { return FParentAction.data(); }
    void SetParentAction(TvelMMAction *Value) { FParentAction = Value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    // The stored text, else "_" and the form id when that is not 0.
    QString ResourceID() const;
    void SetResourceID(const QString &Value) { FResourceID = Value; }
    // Whether a stored form keeps ResourceID: only when it differs from the computed one.
    bool IsResourceIDStored() const;
    QString Route() const { return FRoute; }
    void SetRoute(const QString &Value) { FRoute = Value; }
    bool ShowBusyOnStartup() const { return FShowBusyOnStartup; }
    void SetShowBusyOnStartup(bool Value) { FShowBusyOnStartup = Value; }
    bool ShowCaptionBar() const { return FShowCaptionBar; }
    void SetShowCaptionBar(bool Value) { FShowCaptionBar = Value; }
    bool SingleInstance() const { return FSingleInstance; }
    void SetSingleInstance(bool Value);
    TSubItems *SubItems() const { return FSubItems.get(); }
    bool VisibleInToolbar() const { return FVisibleInToolbar; }
    void SetVisibleInToolbar(bool Value);
    TMenuCategory MenuCategory() const { return FMenuCategory; }
    void SetMenuCategory(TMenuCategory Value) { FMenuCategory = Value; }

    TOnGetClassFormName OnGetClassFormName;
    TOnGetPackageFile OnGetPackageFile;
    // Kept for the owner; nothing in this library raises it.
    TOnGetCustomDropDown OnGetCustomDropDown;

private:
    // Tells each menu-action link of the new value (the action still holds the old one),
    // then stores it and runs Change.
    template <typename T, typename Setter> void Notify(T &AField, const T &AValue, Setter ASetter);

    bool FAvailableIfUpdateServerBusy = true;
    bool FAvailableInSearch = true;
    bool FDBMustBeOpen = true;
    bool FAutoNumberSubMenu = false;
    QString FAutomateClassFormName;
    bool FBeginGroup = false;
    QString FClassFormName;
    QString FClassInputName;
    QString FClassSettingsName;
    bool FExclusive = false;
    int FFormID = 0;
    bool FHasEditForms = false;
    bool FHideMenuNumber = false;
    bool FKeepOpen = false;
    std::unique_ptr<TLinkCollection> FLinks;
    QString FMenuNumber;
    bool FModal = false;
    TvelMenuItemStatus FMenuItemStatus = umsNormal;
    QString FPackageFile;
    QPointer<TvelMMAction> FParentAction;
    bool FReadOnly = false;
    QString FResourceID;
    QString FRoute;
    bool FShowBusyOnStartup = true;
    bool FShowCaptionBar = true;
    bool FSingleInstance = false;
    std::unique_ptr<TSubItems> FSubItems;
    bool FVisibleInToolbar = true;
    TMenuCategory FMenuCategory = mcManagement;
};

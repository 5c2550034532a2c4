/*
 * Implements menu actions and the collections they own: sub-items that weakly reference other
 * actions, and links looked up by relation. It also implements the action link whose queries and
 * setters client links override. A menu property set through Notify pushes the new value to every
 * TvelMMActionLink client, then stores it and calls Change. AssignTo copies fields either directly
 * or through those notifying setters. Notification drops sub-items whose action is being removed.
 */
#include "velMenuActions.h"

#include <QSet>

void TSubItem::Assign(const TvelPersistent *Source)
{
    // Another sub-item gives only its action reference; any other source falls back to the base
    // Assign.
    if (auto *source = dynamic_cast<const TSubItem *>(Source)) {
        FAction = source->FAction;
        return;
    }
    TvelCollectionItem::Assign(Source);
}

QString TSubItem::DisplayName() const
{
    if (FAction)
        return FAction->Name();
    return TvelCollectionItem::DisplayName();
}

TSubItems::TSubItems(TvelMMAction *AOwner) : TvelCollection(AOwner) {}

void TLinkItem::AssignTo(TvelPersistent *Dest) const
{
    // Both relation and HRef go only to another link item; any other target is handled by the
    // base.
    if (auto *dest = dynamic_cast<TLinkItem *>(Dest)) {
        dest->FRelation = FRelation;
        dest->FHRef = FHRef;
        return;
    }
    TvelCollectionItem::AssignTo(Dest);
}

QString TLinkItem::DisplayName() const
{
    if (FRelation.isEmpty())
        return TvelCollectionItem::DisplayName();
    // For example, relation "self" with HRef "/a" displays as "self (/a)".
    return QStringLiteral("%1 (%2)").arg(FRelation, FHRef);
}

TLinkCollection::TLinkCollection(TvelMMAction *AOwner) : TvelCollection(AOwner) {}

QString TLinkCollection::GetHRefByRel(const QString &ARelation) const
{
    // The first matching link wins. With no match the result is an empty string, which looks the
    // same as a match whose HRef is empty.
    for (int i = 0; i < Count(); ++i) {
        const TLinkItem *link = Items(i);
        const bool bothEmpty = link->Relation().isEmpty() && ARelation.isEmpty();
        const bool sameText =
            !link->Relation().isEmpty() && !ARelation.isEmpty() && SameTextAscii(link->Relation(), ARelation);
        if (bothEmpty || sameText)
            return link->HRef();
    }
    return QString();
}

TvelMMAction *TvelMMActionLink::MMAction() const
{
    // Null when the linked action is missing or is not a menu action, so every query below is then
    // False.
    return dynamic_cast<TvelMMAction *>(Action());
}

bool TvelMMActionLink::IsAvailableInSearchLinked() const
{
    return MMAction() != nullptr;
}
bool TvelMMActionLink::IsClassFormNameLinked() const
{
    return MMAction() != nullptr;
}
bool TvelMMActionLink::IsExclusiveLinked() const
{
    return MMAction() != nullptr;
}
bool TvelMMActionLink::IsFormIDLinked() const
{
    return MMAction() != nullptr;
}
bool TvelMMActionLink::IsHasEditFormsLinked() const
{
    return MMAction() != nullptr;
}
bool TvelMMActionLink::IsMenuNumberLinked() const
{
    return MMAction() != nullptr;
}
bool TvelMMActionLink::IsMenuItemStatusLinked() const
{
    return MMAction() != nullptr;
}
bool TvelMMActionLink::IsModalLinked() const
{
    return MMAction() != nullptr;
}
bool TvelMMActionLink::IsPackageFileLinked() const
{
    return MMAction() != nullptr;
}
bool TvelMMActionLink::IsReadOnlyLinked() const
{
    return MMAction() != nullptr;
}
bool TvelMMActionLink::IsResourceIDLinked() const
{
    return MMAction() != nullptr;
}
bool TvelMMActionLink::IsShowInFormTitleLinked() const
{
    return MMAction() != nullptr;
}
bool TvelMMActionLink::IsSingleInstanceLinked() const
{
    return MMAction() != nullptr;
}
bool TvelMMActionLink::IsVisibleInToolbarLinked() const
{
    return MMAction() != nullptr;
}
bool TvelMMActionLink::IsKeepOpenLinked() const
{
    return MMAction() != nullptr;
}
bool TvelMMActionLink::IsShowCaptionBarLinked() const
{
    return MMAction() != nullptr;
}

TvelMMAction::TvelMMAction(TvelComponent *AOwner)
    : TvelCustomAction(AOwner), FLinks(std::make_unique<TLinkCollection>(this)),
      FSubItems(std::make_unique<TSubItems>(this))
{}

TvelMMAction::~TvelMMAction()
{
    // Runs in the destructor body, before FSubItems and FLinks are destroyed.
    Destroying();
}

template <typename T, typename Setter> void TvelMMAction::Notify(T &AField, const T &AValue, Setter ASetter)
{
    // An equal value reaches no link and runs no Change.
    if (AValue == AField)
        return;
    // Links are called before the field is stored. A link that compares its client with the
    // action's getter therefore still sees the old value.
    for (TvelActionLink *link : ClientsSnapshot())
        if (auto *mmLink = dynamic_cast<TvelMMActionLink *>(link))
            (mmLink->*ASetter)(AValue);
    AField = AValue;
    Change();
}

void TvelMMAction::SetAvailableInSearch(bool Value)
{
    Notify(FAvailableInSearch, Value, &TvelMMActionLink::SetAvailableInSearch);
}

void TvelMMAction::SetClassFormName(const QString &Value)
{
    Notify(FClassFormName, Value, &TvelMMActionLink::SetClassFormName);
}

void TvelMMAction::SetExclusive(bool Value)
{
    Notify(FExclusive, Value, &TvelMMActionLink::SetExclusive);
}

void TvelMMAction::SetFormID(int Value)
{
    Notify(FFormID, Value, &TvelMMActionLink::SetFormID);
}

void TvelMMAction::SetHasEditForms(bool Value)
{
    Notify(FHasEditForms, Value, &TvelMMActionLink::SetHasEditForms);
}

void TvelMMAction::SetKeepOpen(bool Value)
{
    Notify(FKeepOpen, Value, &TvelMMActionLink::SetKeepOpen);
}

void TvelMMAction::SetMenuNumber(const QString &Value)
{
    Notify(FMenuNumber, Value, &TvelMMActionLink::SetMenuNumber);
}

void TvelMMAction::SetMenuItemStatus(TvelMenuItemStatus Value)
{
    Notify(FMenuItemStatus, Value, &TvelMMActionLink::SetMenuItemStatus);
}

void TvelMMAction::SetPackageFile(const QString &Value)
{
    Notify(FPackageFile, Value, &TvelMMActionLink::SetPackageFile);
}

void TvelMMAction::SetSingleInstance(bool Value)
{
    Notify(FSingleInstance, Value, &TvelMMActionLink::SetSingleInstance);
}

void TvelMMAction::SetVisibleInToolbar(bool Value)
{
    Notify(FVisibleInToolbar, Value, &TvelMMActionLink::SetVisibleInToolbar);
}

QString TvelMMAction::ClassFormName() const
{
    QString result = FClassFormName;
    // The handler may replace the text it is given; FClassFormName itself stays unchanged.
    if (OnGetClassFormName.Assigned())
        OnGetClassFormName(const_cast<TvelMMAction *>(this), result);
    return result;
}

QString TvelMMAction::PackageFile() const
{
    QString result = FPackageFile;
    if (OnGetPackageFile.Assigned())
        OnGetPackageFile(const_cast<TvelMMAction *>(this), result);
    return result;
}

QString TvelMMAction::ResourceID() const
{
    // For example, with no stored text and form id 42 the result is "_42"; with form id 0 it is
    // empty.
    if (!FResourceID.isEmpty())
        return FResourceID;
    if (FFormID != 0)
        return QLatin1Char('_') + QString::number(FFormID);
    return QString();
}

bool TvelMMAction::IsResourceIDStored() const
{
    // For example, with form id 42, a stored text of "_42" or an empty one gives False, while a
    // stored text of "X" gives True.
    return ResourceID() != QLatin1Char('_') + QString::number(FFormID);
}

QString TvelMMAction::MenuNumberTitle() const
{
    QString text = FMenuNumber;
    // A chain of parents may loop back; each action counts once.
    QSet<const TvelMMAction *> visited{this};
    // A parent with an empty number adds neither text nor a dot. The walk stops at a missing
    // parent or at the first action already seen.
    for (const TvelMMAction *p = ParentAction(); p && !visited.contains(p); p = p->ParentAction()) {
        visited.insert(p);
        if (!p->FMenuNumber.isEmpty())
            text = p->FMenuNumber + QLatin1Char('.') + text;
    }
    return QLatin1Char('[') + text + QLatin1Char(']');
}

void TvelMMAction::AssignTo(TvelPersistent *Dest) const
{
    // The base part is copied first; the rest applies only when the target is a menu action.
    TvelCustomAction::AssignTo(Dest);
    auto *dest = dynamic_cast<TvelMMAction *>(Dest);
    if (!dest)
        return;
    dest->FAvailableIfUpdateServerBusy = FAvailableIfUpdateServerBusy;
    // Values copied through setters notify the target's links and run Change when they differ.
    // Values copied into plain fields do neither.
    dest->SetAvailableInSearch(FAvailableInSearch);
    dest->FDBMustBeOpen = FDBMustBeOpen;
    dest->FAutoNumberSubMenu = FAutoNumberSubMenu;
    dest->FAutomateClassFormName = FAutomateClassFormName;
    dest->FBeginGroup = FBeginGroup;
    // The class form name and package file are copied as their handlers return them, not as they
    // are stored.
    dest->SetClassFormName(ClassFormName());
    dest->FClassInputName = FClassInputName;
    dest->FClassSettingsName = FClassSettingsName;
    dest->SetExclusive(FExclusive);
    dest->SetFormID(FFormID);
    dest->SetHasEditForms(FHasEditForms);
    dest->FHideMenuNumber = FHideMenuNumber;
    dest->SetKeepOpen(FKeepOpen);
    dest->SetMenuNumber(FMenuNumber);
    dest->FModal = FModal;
    dest->SetMenuItemStatus(FMenuItemStatus);
    dest->SetPackageFile(PackageFile());
    dest->FParentAction = FParentAction;
    dest->FReadOnly = FReadOnly;
    // The computed value is stored, so a form id with no text becomes explicit "_id" text in the
    // target.
    dest->FResourceID = ResourceID();
    dest->FShowCaptionBar = FShowCaptionBar;
    dest->SetSingleInstance(FSingleInstance);
    dest->SetVisibleInToolbar(FVisibleInToolbar);

    // The target's sub-items refer to the same actions as the source's; only the references are
    // copied.
    dest->FSubItems->Clear();
    for (int i = 0; i < FSubItems->Count(); ++i)
        dest->FSubItems->Add()->SetAction(FSubItems->Items(i)->Action());
    dest->FLinks->Clear();
    for (int i = 0; i < FLinks->Count(); ++i) {
        TLinkItem *link = dest->FLinks->Add();
        link->SetRelation(FLinks->Items(i)->Relation());
        link->SetHRef(FLinks->Items(i)->HRef());
    }
}

void TvelMMAction::Notification(TvelComponent *AComponent, TvelOperation Operation)
{
    TvelCustomAction::Notification(AComponent, Operation);
    // Only the removal of another menu action is handled.
    if (Operation != opRemove || AComponent == this || !dynamic_cast<TvelMMAction *>(AComponent))
        return;
    FSubItems->BeginUpdate();
    // The loop walks backwards so that Delete does not shift items not yet checked.
    for (int i = FSubItems->Count() - 1; i >= 0; --i) {
        TSubItem *subItem = FSubItems->Items(i);
        if (subItem->Action() == AComponent) {
            subItem->SetAction(nullptr);
            FSubItems->Delete(i);
        }
    }
    FSubItems->EndUpdate();
}

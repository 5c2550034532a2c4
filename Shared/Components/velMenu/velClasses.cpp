/*
 * Components join their owner's list when they are built. In Destroying, a component frees its own
 * components from last to first and then leaves its owner, which tells each of its components
 * about the removal through Notification. Collections hold their items by unique pointer and call
 * Update(nullptr) after a change unless a BeginUpdate is still open. An action and its links hold
 * pointers to each other: SetAction moves a link between client lists, and the action's destructor
 * clears each link's pointer. Action property writers first pass a new value to a snapshot of the
 * links, then store it, then run Change, which raises OnChange and then each link's Change.
 */
#include "velClasses.h"

#include <algorithm>

// Declared noreturn, and every bounds check below relies on it throwing, so the indexing that
// follows never runs with a bad index.
void RaiseListIndexError(int AIndex)
{
    throw EvelListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
}

// A null Source goes straight to AssignError, whose message then names the source "nil".
void TvelPersistent::Assign(const TvelPersistent *Source)
{
    if (Source)
        Source->AssignTo(this);
    else
        AssignError(nullptr);
}

// This is reached when a source type has no copy into Dest, and Dest raises the error, so the
// message reads "Cannot assign a <this class> to a <Dest class>".
void TvelPersistent::AssignTo(TvelPersistent *Dest) const
{
    Dest->AssignError(this);
}

void TvelPersistent::AssignError(const TvelPersistent *Source) const
{
    const QString sourceName = Source ? Source->ClassName() : QStringLiteral("nil");
    throw EvelAssignError(QStringLiteral("Cannot assign a %1 to a %2").arg(sourceName, ClassName()));
}

// InsertComponent sets FOwner and raises opInsert on the owner while the derived constructors of
// this object have not run yet.
TvelComponent::TvelComponent(TvelComponent *AOwner)
{
    if (AOwner)
        AOwner->InsertComponent(this);
}

TvelComponent::~TvelComponent()
{
    // FDestroying makes a second call a no-op, so a derived destructor that already called
    // Destroying costs nothing here.
    Destroying();
}

TvelComponent *TvelComponent::Components(int Index) const
{
    if (Index < 0 || Index >= ComponentCount())
        RaiseListIndexError(Index);
    return FComponents[static_cast<std::size_t>(Index)];
}

void TvelComponent::Notification(TvelComponent *AComponent, TvelOperation Operation)
{
    // A component may go while it is told; walk by index from the end and re-check the bound.
    for (int i = ComponentCount() - 1; i >= 0; --i) {
        // With three components, if the one at index 2 removes the other two while it is told, i
        // becomes 1, which is past the single remaining entry, so it is skipped, and i = 0 is
        // still visited.
        if (i >= ComponentCount())
            continue;
        FComponents[static_cast<std::size_t>(i)]->Notification(AComponent, Operation);
    }
}

void TvelComponent::Destroying()
{
    if (FDestroying)
        return;
    // This is set first so that the base destructor's later call returns at once.
    FDestroying = true;
    while (!FComponents.empty()) {
        TvelComponent *last = FComponents.back();
        // Deleting a child runs its Destroying, which normally takes it out of this list through
        // RemoveComponent.
        delete last;
        // A component that did not remove itself (it was never fully built) must not loop.
        if (!FComponents.empty() && FComponents.back() == last)
            FComponents.pop_back();
    }
    // The owner notifies before erasing, so siblings hear opRemove while this component is still
    // in the list.
    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TvelComponent::InsertComponent(TvelComponent *AComponent)
{
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
    Notification(AComponent, opInsert);
}

void TvelComponent::RemoveComponent(TvelComponent *AComponent)
{
    Notification(AComponent, opRemove);
    // A component that is not in the list leaves the list unchanged, but its FOwner is still
    // cleared.
    auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
    if (it != FComponents.end())
        FComponents.erase(it);
    AComponent->FOwner = nullptr;
}

int TvelCollectionItem::Index() const
{
    // Returns -1 when the item has no collection or the collection does not hold it, found by a
    // linear search.
    return FCollection ? FCollection->IndexOf(this) : -1;
}

TvelCollectionItem *TvelCollection::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count())
        RaiseListIndexError(Index);
    return FItems[static_cast<std::size_t>(Index)].get();
}

int TvelCollection::IndexOf(const TvelCollectionItem *AItem) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<std::size_t>(i)].get() == AItem)
            return i;
    return -1;
}

void TvelCollection::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        RaiseListIndexError(Index);
    // Erasing the unique pointer frees the item.
    FItems.erase(FItems.begin() + Index);
    Changed();
}

void TvelCollection::Clear()
{
    if (FItems.empty())
        return;
    // The bracket makes EndUpdate call Changed, so Update runs once now, or not at all while an
    // outer BeginUpdate is still open.
    BeginUpdate();
    FItems.clear();
    EndUpdate();
}

void TvelCollection::EndUpdate()
{
    // An unmatched EndUpdate leaves the count at zero and still raises Changed.
    if (FUpdateCount > 0)
        --FUpdateCount;
    Changed();
}

void TvelCollection::Changed()
{
    if (FUpdateCount == 0)
        Update(nullptr);
}

TvelActionLink::~TvelActionLink()
{
    // Unbinding takes this link out of the action's client list, so the action stops holding it.
    SetAction(nullptr);
}

void TvelActionLink::SetAction(TvelCustomAction *Value)
{
    if (Value == FAction)
        return;
    if (FAction) {
        auto &clients = FAction->FClients;
        // Every occurrence of this link is removed, not only the first.
        clients.erase(std::remove(clients.begin(), clients.end(), this), clients.end());
    }
    FAction = Value;
    if (FAction)
        FAction->FClients.push_back(this);
}

bool TvelActionLink::Execute(TvelComponent *AComponent)
{
    QPointer<TvelCustomAction> action = FAction;
    if (!action)
        return false;
    action->SetActionComponent(AComponent);
    // The result is false when the action has no OnExecute handler.
    const bool result = action->Execute();
    // The handler may have freed the action.
    if (action)
        action->SetActionComponent(nullptr);
    return result;
}

void TvelActionLink::Change()
{
    if (OnChange.Assigned() && FAction)
        OnChange(FAction);
}

// Every property reads as linked exactly while an action is bound, and derived links can narrow
// this.
bool TvelActionLink::IsCaptionLinked() const
{
    return FAction != nullptr;
}
bool TvelActionLink::IsEnabledLinked() const
{
    return FAction != nullptr;
}
bool TvelActionLink::IsHintLinked() const
{
    return FAction != nullptr;
}
bool TvelActionLink::IsImageIndexLinked() const
{
    return FAction != nullptr;
}
bool TvelActionLink::IsShortCutLinked() const
{
    return FAction != nullptr;
}
bool TvelActionLink::IsVisibleLinked() const
{
    return FAction != nullptr;
}
bool TvelActionLink::IsHelpContextLinked() const
{
    return FAction != nullptr;
}
bool TvelActionLink::IsOnExecuteLinked() const
{
    return FAction != nullptr;
}

TvelCustomAction::TvelCustomAction(TvelComponent *AOwner) : TvelComponent(AOwner) {}

TvelCustomAction::~TvelCustomAction()
{
    Destroying();
    // Clients keep their links; a link whose action went reads as unbound.
    for (TvelActionLink *link : FClients)
        link->FAction = nullptr;
    FClients.clear();
}

void TvelCustomAction::AssignTo(TvelPersistent *Dest) const
{
    // A destination that is not an action falls back to the base rule, which raises an assign
    // error.
    auto *dest = dynamic_cast<TvelCustomAction *>(Dest);
    if (!dest) {
        TvelComponent::AssignTo(Dest);
        return;
    }
    // The values go through the setters, so the destination's links and OnChange hear each value
    // that changed, while the OnHint and OnUpdate setters store their values without notifying.
    dest->SetCaption(FCaption);
    dest->SetCategory(FCategory);
    dest->SetEnabled(FEnabled);
    dest->SetHelpContext(FHelpContext);
    dest->SetHint(FHint);
    dest->SetImageIndex(FImageIndex);
    dest->SetShortCut(FShortCut);
    dest->SetVisible(FVisible);
    dest->SetOnExecute(FOnExecute);
    dest->SetOnHint(FOnHint);
    dest->SetOnUpdate(FOnUpdate);
}

void TvelCustomAction::SetCaption(const QString &Value)
{
    if (Value == FCaption)
        return;
    // Unchanged values have already returned above, so links and Change hear only real changes.
    for (TvelActionLink *link : ClientsSnapshot())
        link->SetCaption(Value);
    FCaption = Value;
    Change();
}

void TvelCustomAction::SetCategory(const QString &Value)
{
    if (Value == FCategory)
        return;
    // Category has no link setter, so only Change reports it.
    FCategory = Value;
    Change();
}

void TvelCustomAction::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    for (TvelActionLink *link : ClientsSnapshot())
        link->SetEnabled(Value);
    FEnabled = Value;
    Change();
}

void TvelCustomAction::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    for (TvelActionLink *link : ClientsSnapshot())
        link->SetVisible(Value);
    FVisible = Value;
    Change();
}

void TvelCustomAction::SetHint(const QString &Value)
{
    if (Value == FHint)
        return;
    for (TvelActionLink *link : ClientsSnapshot())
        link->SetHint(Value);
    FHint = Value;
    Change();
}

void TvelCustomAction::SetImageIndex(TImageIndex Value)
{
    if (Value == FImageIndex)
        return;
    for (TvelActionLink *link : ClientsSnapshot())
        link->SetImageIndex(Value);
    FImageIndex = Value;
    Change();
}

void TvelCustomAction::SetShortCut(TShortCut Value)
{
    if (Value == FShortCut)
        return;
    for (TvelActionLink *link : ClientsSnapshot())
        link->SetShortCut(Value);
    FShortCut = Value;
    Change();
}

void TvelCustomAction::SetHelpContext(THelpContext Value)
{
    if (Value == FHelpContext)
        return;
    for (TvelActionLink *link : ClientsSnapshot())
        link->SetHelpContext(Value);
    FHelpContext = Value;
    Change();
}

void TvelCustomAction::SetOnExecute(const TvelNotifyEvent &Value)
{
    // Equality compares both the code identity and the shared handler, so assigning a copy of the
    // current handler counts as no change.
    if (Value == FOnExecute)
        return;
    for (TvelActionLink *link : ClientsSnapshot())
        link->SetOnExecute(Value);
    FOnExecute = Value;
    Change();
}

bool TvelCustomAction::Execute()
{
    if (!FOnExecute.Assigned())
        return false;
    // Returns true once the handler has run, whatever the handler did.
    FOnExecute(this);
    return true;
}

bool TvelCustomAction::Update()
{
    if (!FOnUpdate.Assigned())
        return false;
    FOnUpdate(this);
    return true;
}

void TvelCustomAction::Change()
{
    // OnChange may free the action, and the guard stops the walk over the links of a freed action.
    QPointer<TvelCustomAction> self = this;
    if (OnChange.Assigned())
        OnChange(this);
    if (!self)
        return;
    for (TvelActionLink *link : ClientsSnapshot())
        link->Change();
}

bool SameTextAscii(const QString &A, const QString &B)
{
    // Folding keeps one unit for each unit, so strings of different lengths can never match.
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i) {
        char16_t a = A.at(i).unicode();
        char16_t b = B.at(i).unicode();
        // Only A to Z fold, by adding 32 to reach the lowercase letter, so for example 'Ä' and 'ä'
        // stay unequal.
        if (a >= u'A' && a <= u'Z')
            a = static_cast<char16_t>(a + 32);
        if (b >= u'A' && b <= u'Z')
            b = static_cast<char16_t>(b + 32);
        if (a != b)
            return false;
    }
    return true;
}

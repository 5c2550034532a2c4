#include "velClasses.h"

#include <algorithm>

void RaiseListIndexError(int AIndex)
{
    throw EvelListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
}

void TPersistent::Assign(const TPersistent *Source)
{
    if (Source)
        Source->AssignTo(this);
    else
        AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent *Dest) const
{
    Dest->AssignError(this);
}

void TPersistent::AssignError(const TPersistent *Source) const
{
    const QString sourceName = Source ? Source->ClassName() : QStringLiteral("nil");
    throw EvelAssignError(QStringLiteral("Cannot assign a %1 to a %2").arg(sourceName, ClassName()));
}

TComponent::TComponent(TComponent *AOwner)
{
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    Destroying();
}

TComponent *TComponent::Components(int Index) const
{
    if (Index < 0 || Index >= ComponentCount())
        RaiseListIndexError(Index);
    return FComponents[static_cast<std::size_t>(Index)];
}

void TComponent::Notification(TComponent *AComponent, TOperation Operation)
{
    // A component may go while it is told; walk by index from the end and re-check the bound.
    for (int i = ComponentCount() - 1; i >= 0; --i) {
        if (i >= ComponentCount())
            continue;
        FComponents[static_cast<std::size_t>(i)]->Notification(AComponent, Operation);
    }
}

void TComponent::Destroying()
{
    if (FDestroying)
        return;
    FDestroying = true;
    while (!FComponents.empty()) {
        TComponent *last = FComponents.back();
        delete last;
        // A component that did not remove itself (it was never fully built) must not loop.
        if (!FComponents.empty() && FComponents.back() == last)
            FComponents.pop_back();
    }
    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TComponent::InsertComponent(TComponent *AComponent)
{
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent *AComponent)
{
    Notification(AComponent, opRemove);
    auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
    if (it != FComponents.end())
        FComponents.erase(it);
    AComponent->FOwner = nullptr;
}

int TCollectionItem::Index() const
{
    return FCollection ? FCollection->IndexOf(this) : -1;
}

TCollectionItem *TCollection::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count())
        RaiseListIndexError(Index);
    return FItems[static_cast<std::size_t>(Index)].get();
}

int TCollection::IndexOf(const TCollectionItem *AItem) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<std::size_t>(i)].get() == AItem)
            return i;
    return -1;
}

void TCollection::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        RaiseListIndexError(Index);
    FItems.erase(FItems.begin() + Index);
    Changed();
}

void TCollection::Clear()
{
    if (FItems.empty())
        return;
    BeginUpdate();
    FItems.clear();
    EndUpdate();
}

void TCollection::EndUpdate()
{
    if (FUpdateCount > 0)
        --FUpdateCount;
    Changed();
}

void TCollection::Changed()
{
    if (FUpdateCount == 0)
        Update(nullptr);
}

TActionLink::~TActionLink()
{
    SetAction(nullptr);
}

void TActionLink::SetAction(TCustomAction *Value)
{
    if (Value == FAction)
        return;
    if (FAction) {
        auto &clients = FAction->FClients;
        clients.erase(std::remove(clients.begin(), clients.end(), this), clients.end());
    }
    FAction = Value;
    if (FAction)
        FAction->FClients.push_back(this);
}

bool TActionLink::Execute(TComponent *AComponent)
{
    QPointer<TCustomAction> action = FAction;
    if (!action)
        return false;
    action->SetActionComponent(AComponent);
    const bool result = action->Execute();
    // The handler may have freed the action.
    if (action)
        action->SetActionComponent(nullptr);
    return result;
}

void TActionLink::Change()
{
    if (OnChange.Assigned() && FAction)
        OnChange(FAction);
}

bool TActionLink::IsCaptionLinked() const
{
    return FAction != nullptr;
}
bool TActionLink::IsEnabledLinked() const
{
    return FAction != nullptr;
}
bool TActionLink::IsHintLinked() const
{
    return FAction != nullptr;
}
bool TActionLink::IsImageIndexLinked() const
{
    return FAction != nullptr;
}
bool TActionLink::IsShortCutLinked() const
{
    return FAction != nullptr;
}
bool TActionLink::IsVisibleLinked() const
{
    return FAction != nullptr;
}
bool TActionLink::IsHelpContextLinked() const
{
    return FAction != nullptr;
}
bool TActionLink::IsOnExecuteLinked() const
{
    return FAction != nullptr;
}

TCustomAction::TCustomAction(TComponent *AOwner) : TComponent(AOwner) {}

TCustomAction::~TCustomAction()
{
    Destroying();
    // Clients keep their links; a link whose action went reads as unbound.
    for (TActionLink *link : FClients)
        link->FAction = nullptr;
    FClients.clear();
}

void TCustomAction::AssignTo(TPersistent *Dest) const
{
    auto *dest = dynamic_cast<TCustomAction *>(Dest);
    if (!dest) {
        TComponent::AssignTo(Dest);
        return;
    }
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

void TCustomAction::SetCaption(const QString &Value)
{
    if (Value == FCaption)
        return;
    for (TActionLink *link : ClientsSnapshot())
        link->SetCaption(Value);
    FCaption = Value;
    Change();
}

void TCustomAction::SetCategory(const QString &Value)
{
    if (Value == FCategory)
        return;
    FCategory = Value;
    Change();
}

void TCustomAction::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    for (TActionLink *link : ClientsSnapshot())
        link->SetEnabled(Value);
    FEnabled = Value;
    Change();
}

void TCustomAction::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    for (TActionLink *link : ClientsSnapshot())
        link->SetVisible(Value);
    FVisible = Value;
    Change();
}

void TCustomAction::SetHint(const QString &Value)
{
    if (Value == FHint)
        return;
    for (TActionLink *link : ClientsSnapshot())
        link->SetHint(Value);
    FHint = Value;
    Change();
}

void TCustomAction::SetImageIndex(TImageIndex Value)
{
    if (Value == FImageIndex)
        return;
    for (TActionLink *link : ClientsSnapshot())
        link->SetImageIndex(Value);
    FImageIndex = Value;
    Change();
}

void TCustomAction::SetShortCut(TShortCut Value)
{
    if (Value == FShortCut)
        return;
    for (TActionLink *link : ClientsSnapshot())
        link->SetShortCut(Value);
    FShortCut = Value;
    Change();
}

void TCustomAction::SetHelpContext(THelpContext Value)
{
    if (Value == FHelpContext)
        return;
    for (TActionLink *link : ClientsSnapshot())
        link->SetHelpContext(Value);
    FHelpContext = Value;
    Change();
}

void TCustomAction::SetOnExecute(const TNotifyEvent &Value)
{
    if (Value == FOnExecute)
        return;
    for (TActionLink *link : ClientsSnapshot())
        link->SetOnExecute(Value);
    FOnExecute = Value;
    Change();
}

bool TCustomAction::Execute()
{
    if (!FOnExecute.Assigned())
        return false;
    FOnExecute(this);
    return true;
}

bool TCustomAction::Update()
{
    if (!FOnUpdate.Assigned())
        return false;
    FOnUpdate(this);
    return true;
}

void TCustomAction::Change()
{
    QPointer<TCustomAction> self = this;
    if (OnChange.Assigned())
        OnChange(this);
    if (!self)
        return;
    for (TActionLink *link : ClientsSnapshot())
        link->Change();
}

bool SameTextAscii(const QString &A, const QString &B)
{
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i) {
        char16_t a = A.at(i).unicode();
        char16_t b = B.at(i).unicode();
        if (a >= u'A' && a <= u'Z')
            a = static_cast<char16_t>(a + 32);
        if (b >= u'A' && b <= u'Z')
            b = static_cast<char16_t>(b + 32);
        if (a != b)
            return false;
    }
    return true;
}

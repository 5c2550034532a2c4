/*
 * Keeps menu items and their order, and binds each item to a menu action. TvelMenuItemList holds
 * the child pointers of an editor or container without owning them. TvelBaseItemEx holds an item's
 * own values, copies the action's values when SetAction binds it, and tells the nearest menu
 * editor when its enabled, visible, status or font changes. After binding, TvelMenuItemActionLink
 * lets a change in the action reach the item only while the item still holds the action's value.
 * GetMenuNumber, GetFormTitles and GetPaintData build an item's number, its title path and the
 * record its viewer's theme paints.
 */
#include "velMenuCommon.h"

#include <QSet>

namespace {

// Blanks and control characters at both ends go, as the number path expects.
QString TrimBlanks(const QString &AText)
{
    // Any character at or below the space code counts as a blank. An empty or all-blank text gives
    // an empty result.
    qsizetype first = 0;
    qsizetype last = AText.size() - 1;
    while (first <= last && AText.at(first).unicode() <= u' ')
        ++first;
    while (last >= first && AText.at(last).unicode() <= u' ')
        --last;
    return AText.mid(first, last - first + 1);
}

} // namespace

TvelBaseItemEx *TvelMenuItemList::Items(int Index) const
{
    // Indexes outside 0..Count()-1 go to RaiseListIndexError.
    if (Index < 0 || Index >= Count())
        RaiseListIndexError(Index);
    return FItems.at(Index);
}

void TvelMenuItemList::SetItems(int Index, TvelBaseItemEx *Value)
{
    if (Index < 0 || Index >= Count())
        RaiseListIndexError(Index);
    FItems[Index] = Value;
}

int TvelMenuItemList::Add(TvelBaseItemEx *AItem)
{
    FItems.append(AItem);
    return Count() - 1;
}

void TvelMenuItemList::Insert(int AIndex, TvelBaseItemEx *AItem)
{
    // Count itself is a valid index, and inserting there appends.
    if (AIndex < 0 || AIndex > Count())
        RaiseListIndexError(AIndex);
    FItems.insert(AIndex, AItem);
}

int TvelMenuItemList::IndexOf(const TvelBaseItemEx *AItem) const
{
    // Gives -1 when the item is not listed.
    return static_cast<int>(FItems.indexOf(AItem));
}

bool TvelMenuItemList::Remove(const TvelBaseItemEx *AItem)
{
    const int index = IndexOf(AItem);
    if (index < 0)
        return false;
    FItems.removeAt(index);
    return true;
}

void TvelMenuItemList::Exchange(int AIndex1, int AIndex2)
{
    if (AIndex1 < 0 || AIndex1 >= Count())
        RaiseListIndexError(AIndex1);
    if (AIndex2 < 0 || AIndex2 >= Count())
        RaiseListIndexError(AIndex2);
    FItems.swapItemsAt(AIndex1, AIndex2);
}

TvelBaseItemEx::TvelBaseItemEx(TvelComponent *AOwner)
    : TvelComponent(AOwner), FViewData(std::make_unique<TvelMenuItemViewData>())
{}

TvelBaseItemEx::~TvelBaseItemEx()
{
    // Removing the item from its parent's list keeps the parent from holding a freed pointer.
    Destroying();
    // Lists only reference their items; an item freed directly must not stay listed.
    if (auto *holder = dynamic_cast<IvelMenuItemHolder *>(Parent()))
        holder->ForgetItem(this);
    FActionLink.reset();
}

void TvelBaseItemEx::Notification(TvelComponent *AComponent, TvelOperation Operation)
{
    TvelComponent::Notification(AComponent, Operation);
}

void TvelBaseItemEx::SetParent(TvelComponent *Value)
{
    FParent = Value;
    // The parent is stored as a weak reference, and a container parent also gets the item appended
    // to its list.
    if (auto *container = dynamic_cast<IMenuItemContainer *>(Value))
        container->Add(this);
}

void TvelBaseItemEx::SetParentComponent(TvelComponent *Value)
{
    // While loading, the parent link is left alone.
    if (!Loading())
        SetParent(Value);
}

void TvelBaseItemEx::SetPopupMenu(QMenu *Value)
{
    FPopupMenu = Value;
    // Clearing the menu leaves the flag as it was.
    if (Value)
        FParentPopupMenu = false;
}

void TvelBaseItemEx::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    NotifyMenuEditor();
}

void TvelBaseItemEx::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    FVisible = Value;
    NotifyMenuEditor();
}

void TvelBaseItemEx::SetMenuItemStatus(TvelMenuItemStatus Value)
{
    if (Value == FMenuItemStatus)
        return;
    FMenuItemStatus = Value;
    NotifyMenuEditor();
}

void TvelBaseItemEx::SetFont(const QFont &Value)
{
    // The resolve mask is compared as well, so a font equal in value but with other explicitly set
    // attributes still counts as a change.
    if (Value == FFont && Value.resolveMask() == FFont.resolveMask())
        return;
    FFont = Value;
    NotifyMenuEditor();
}

TvelCustomAction *TvelBaseItemEx::Action() const
{
    return FActionLink ? FActionLink->Action() : nullptr;
}

std::unique_ptr<TvelActionLink> TvelBaseItemEx::CreateActionLink()
{
    return std::make_unique<TvelMenuItemActionLink>(this);
}

void TvelBaseItemEx::SetAction(TvelCustomAction *Value)
{
    // A null action frees the link, and the item keeps the values it last copied.
    if (!Value) {
        FActionLink.reset();
        return;
    }
    if (!FActionLink)
        FActionLink = CreateActionLink();
    // Later changes of the action reach the item only through the link's per-property
    // operations, so a value the item set itself is not overwritten by a full copy.
    FActionLink->SetAction(Value);
    // While the action is loading, only fields that still hold their default are filled.
    ActionChange(Value, Value->Loading());
}

void TvelBaseItemEx::ActionChange(TvelComponent *Sender, bool CheckDefaults)
{
    // With CheckDefaults each field is taken only while it holds its starting value: an empty
    // text, -1, 0, or the given flag state. The two blocks test the sender separately, so an
    // action of both kinds fills both sets.
    if (auto *action = dynamic_cast<TvelCustomAction *>(Sender)) {
        if (!CheckDefaults || FCaption.isEmpty())
            FCaption = action->Caption();
        if (!CheckDefaults || FEnabled)
            SetEnabled(action->Enabled());
        if (!CheckDefaults || FHint.isEmpty())
            FHint = action->Hint();
        if (!CheckDefaults || FImageIndex == -1)
            FImageIndex = action->ImageIndex();
        if (!CheckDefaults || FShortCut == 0)
            FShortCut = action->ShortCut();
        if (!CheckDefaults || FVisible)
            SetVisible(action->Visible());
        if (!CheckDefaults || !FOnClick.Assigned())
            FOnClick = action->OnExecute();
    }
    if (auto *action = dynamic_cast<TvelMMAction *>(Sender)) {
        if (!CheckDefaults || !FAvailableInSearch)
            FAvailableInSearch = action->AvailableInSearch();
        if (!CheckDefaults || FMenuNumber.isEmpty())
            FMenuNumber = action->MenuNumber();
        if (!CheckDefaults || FClassFormName.isEmpty())
            FClassFormName = action->ClassFormName();
        if (!CheckDefaults || !FEnabled)
            SetEnabled(action->Enabled());
        if (!CheckDefaults || !FExclusive)
            FExclusive = action->Exclusive();
        if (!CheckDefaults || FFormID == 0)
            FFormID = action->FormID();
        if (!CheckDefaults || FMenuItemStatus == umsNormal)
            SetMenuItemStatus(action->MenuItemStatus());
        if (!CheckDefaults || !FModal)
            FModal = action->Modal();
        if (!CheckDefaults || FPackageFile.isEmpty())
            FPackageFile = action->PackageFile();
        if (!CheckDefaults || FResourceID.isEmpty())
            FResourceID = action->ResourceID();
        if (!CheckDefaults || !FSingleInstance)
            FSingleInstance = action->SingleInstance();
        if (!CheckDefaults || !FVisibleInToolbar)
            FVisibleInToolbar = action->VisibleInToolbar();
        if (!CheckDefaults || !FKeepOpen)
            FKeepOpen = action->KeepOpen();
    }
}

void TvelBaseItemEx::Click()
{
    QPointer<TvelBaseItemEx> self = this;
    TvelCustomAction *action = Action();
    // An item handler that is not the action's own execute handler runs instead of the action. At
    // run time a bound item otherwise executes through its link. In design mode or without a link,
    // any handler runs directly.
    if (FOnClick.Assigned() && action && FOnClick.Code() != action->OnExecute().Code())
        FOnClick(this);
    else if (!Designing() && FActionLink)
        FActionLink->Execute(this);
    else if (FOnClick.Assigned())
        FOnClick(this);
    // The handler may have freed the item.
    if (self)
        FViewData->MouseDown = false;
}

void TvelBaseItemEx::NotifyMenuEditor()
{
    QSet<const TvelComponent *> visited;
    TvelComponent *p = Parent();
    // The walk rises only through items, stops at the first editor that sends notifications, and
    // the visited set ends it on a cycle.
    while (p && !visited.contains(p)) {
        visited.insert(p);
        if (auto *sender = dynamic_cast<IMenuEditorChangeNotificationSender *>(p)) {
            sender->SendChangeNotification();
            return;
        }
        auto *item = dynamic_cast<TvelBaseItemEx *>(p);
        p = item ? item->Parent() : nullptr;
    }
}

QString TvelBaseItemEx::GetMenuNumber() const
{
    auto *container = dynamic_cast<IMenuItemContainer *>(Parent());
    // Under an auto-numbering container the third child gives "3". An item its container does not
    // find falls back to its own number.
    if (container && container->AutoNumber()) {
        const int index = container->GetItemIndex(const_cast<TvelBaseItemEx *>(this));
        if (index >= 0)
            return QString::number(index + 1);
    }
    return FMenuNumber;
}

TvelFormTitles TvelBaseItemEx::GetFormTitles() const
{
    QList<const TvelBaseItemEx *> ancestors;
    // Ancestors are collected nearest first, and the visited set stops the walk if a parent chain
    // loops.
    QSet<const TvelBaseItemEx *> visited{this};
    for (auto *p = dynamic_cast<const TvelBaseItemEx *>(Parent()); p && !visited.contains(p);
         p = dynamic_cast<const TvelBaseItemEx *>(p->Parent())) {
        visited.insert(p);
        ancestors.append(p);
    }

    QString numbers = GetMenuNumber();
    // Each ancestor's trimmed number goes in front. The item "3" under "2" under "1" gives
    // "1.2.3", and ancestors with empty numbers are skipped.
    for (const TvelBaseItemEx *ancestor : ancestors) {
        const QString number = TrimBlanks(ancestor->GetMenuNumber());
        if (!number.isEmpty())
            numbers = number + QLatin1Char('.') + numbers;
    }

    TvelFormTitles titles;
    // The number line comes first with form id 0, then captions from the root down, ending with
    // this item.
    titles.append({numbers, 0});
    for (auto it = ancestors.crbegin(); it != ancestors.crend(); ++it)
        titles.append({(*it)->Caption(), (*it)->FormID()});
    titles.append({FCaption, FFormID});
    return titles;
}

bool TvelMenuItemActionLink::IsCaptionLinked() const
{
    // The link follows the action only while the item's value still equals what the action
    // returns, so a value the item set itself stays.
    return TvelMMActionLink::IsCaptionLinked() && FClient->Caption() == Action()->Caption();
}

bool TvelMenuItemActionLink::IsEnabledLinked() const
{
    return TvelMMActionLink::IsEnabledLinked() && FClient->Enabled() == Action()->Enabled();
}

bool TvelMenuItemActionLink::IsOnExecuteLinked() const
{
    return TvelMMActionLink::IsOnExecuteLinked() && FClient->OnClick().Code() == Action()->OnExecute().Code();
}

void TvelMenuItemActionLink::SetCaption(const QString &Value)
{
    // The caption is written straight to the field, so a caption change does not notify the menu
    // editor.
    if (IsCaptionLinked())
        FClient->FCaption = Value;
}

void TvelMenuItemActionLink::SetEnabled(bool Value)
{
    // The setter is used so the menu editor hears of the change.
    if (IsEnabledLinked())
        FClient->SetEnabled(Value);
}

bool TvelMenuItemActionLink::IsAvailableInSearchLinked() const
{
    // Each flag below follows the same rule: the base class must link it and the item's field must
    // equal the action's.
    return TvelMMActionLink::IsAvailableInSearchLinked() &&
           FClient->FAvailableInSearch == MMAction()->AvailableInSearch();
}

bool TvelMenuItemActionLink::IsClassFormNameLinked() const
{
    return TvelMMActionLink::IsClassFormNameLinked() && FClient->FClassFormName == MMAction()->ClassFormName();
}

bool TvelMenuItemActionLink::IsExclusiveLinked() const
{
    return TvelMMActionLink::IsExclusiveLinked() && FClient->FExclusive == MMAction()->Exclusive();
}

bool TvelMenuItemActionLink::IsFormIDLinked() const
{
    return TvelMMActionLink::IsFormIDLinked() && FClient->FFormID == MMAction()->FormID();
}

bool TvelMenuItemActionLink::IsMenuNumberLinked() const
{
    return TvelMMActionLink::IsMenuNumberLinked() && FClient->FMenuNumber == MMAction()->MenuNumber();
}

bool TvelMenuItemActionLink::IsMenuItemStatusLinked() const
{
    return TvelMMActionLink::IsMenuItemStatusLinked() && FClient->FMenuItemStatus == MMAction()->MenuItemStatus();
}

bool TvelMenuItemActionLink::IsModalLinked() const
{
    return TvelMMActionLink::IsModalLinked() && FClient->FModal == MMAction()->Modal();
}

bool TvelMenuItemActionLink::IsPackageFileLinked() const
{
    return TvelMMActionLink::IsPackageFileLinked() && FClient->FPackageFile == MMAction()->PackageFile();
}

bool TvelMenuItemActionLink::IsResourceIDLinked() const
{
    return TvelMMActionLink::IsResourceIDLinked() && FClient->FResourceID == MMAction()->ResourceID();
}

bool TvelMenuItemActionLink::IsSingleInstanceLinked() const
{
    return TvelMMActionLink::IsSingleInstanceLinked() && FClient->FSingleInstance == MMAction()->SingleInstance();
}

bool TvelMenuItemActionLink::IsVisibleInToolbarLinked() const
{
    return TvelMMActionLink::IsVisibleInToolbarLinked() && FClient->FVisibleInToolbar == MMAction()->VisibleInToolbar();
}

bool TvelMenuItemActionLink::IsKeepOpenLinked() const
{
    return TvelMMActionLink::IsKeepOpenLinked() && FClient->FKeepOpen == MMAction()->KeepOpen();
}

void TvelMenuItemActionLink::SetAvailableInSearch(bool Value)
{
    if (IsAvailableInSearchLinked())
        FClient->FAvailableInSearch = Value;
}

void TvelMenuItemActionLink::SetClassFormName(const QString &Value)
{
    if (IsClassFormNameLinked())
        FClient->FClassFormName = Value;
}

void TvelMenuItemActionLink::SetExclusive(bool Value)
{
    if (IsExclusiveLinked())
        FClient->FExclusive = Value;
}

void TvelMenuItemActionLink::SetFormID(int Value)
{
    if (IsFormIDLinked())
        FClient->FFormID = Value;
}

void TvelMenuItemActionLink::SetMenuNumber(const QString &Value)
{
    if (IsMenuNumberLinked())
        FClient->FMenuNumber = Value;
}

void TvelMenuItemActionLink::SetMenuItemStatus(TvelMenuItemStatus Value)
{
    // The status goes through the setter, which notifies the editor; the plain fields below are
    // written directly.
    if (IsMenuItemStatusLinked())
        FClient->SetMenuItemStatus(Value);
}

void TvelMenuItemActionLink::SetModal(bool Value)
{
    if (IsModalLinked())
        FClient->FModal = Value;
}

void TvelMenuItemActionLink::SetPackageFile(const QString &Value)
{
    if (IsPackageFileLinked())
        FClient->FPackageFile = Value;
}

void TvelMenuItemActionLink::SetResourceID(const QString &Value)
{
    if (IsResourceIDLinked())
        FClient->FResourceID = Value;
}

void TvelMenuItemActionLink::SetSingleInstance(bool Value)
{
    if (IsSingleInstanceLinked())
        FClient->FSingleInstance = Value;
}

void TvelMenuItemActionLink::SetVisibleInToolbar(bool Value)
{
    if (IsVisibleInToolbarLinked())
        FClient->FVisibleInToolbar = Value;
}

void TvelMenuItemActionLink::SetKeepOpen(bool Value)
{
    if (IsKeepOpenLinked())
        FClient->FKeepOpen = Value;
}

bool TvelBaseItemEx::GetPaintData(TvelItemPaintData &AData, TvelMenuViewSettings &AView) const
{
    if (!FViewData->View)
        return false;
    AView = FViewData->View->ViewSettings();
    if (!AView.Theme)
        return false;
    // The record is reset, so fields not set here keep a new record's values.
    AData = TvelItemPaintData();
    AData.ItemRect = FViewData->PaintRect;
    AData.Caption = FCaption;
    AData.MenuItemStatus = FMenuItemStatus;
    bool isNumber = false;
    // A number that does not parse as an integer paints as 0, and an auto-numbering parent
    // replaces it.
    const int number = FMenuNumber.toInt(&isNumber);
    AData.MenuNumber = isNumber ? number : 0;
    auto *container = dynamic_cast<IMenuItemContainer *>(Parent());
    if (container && container->AutoNumber())
        AData.MenuNumber = container->GetAutoNumber(const_cast<TvelBaseItemEx *>(this));
    AData.Enabled = FEnabled;
    // An open sub-menu shows the item as selected only while the pointer is outside the viewer,
    // and it always shows the item as down.
    AData.Selected = FViewData->MouseOver || (FViewData->SubMenuOpen && !AView.MouseInClient);
    AData.Down = FViewData->MouseDown || FViewData->SubMenuOpen;
    // Popup views, and viewers without root images, use the general image list. Others use the
    // root images.
    AData.Images = AView.PopupView || !AView.RootImages ? AView.Images : AView.RootImages;
    AData.ImageIndex = FImageIndex;
    AData.ShortCut = FShortCut;
    AData.ShowMenuCaptions = AView.ShowCaptions;
    AData.ShowMenuImages = AView.ShowImages;
    AData.ShowMenuNumbers = AView.ShowMenuNumbers;
    AData.ShowDropDownArrows = AView.ShowDropDownArrows;
    AData.ShowSpine = AView.ShowSpine;
    AData.PaintRootItems = AView.PaintRootItems;
    return true;
}

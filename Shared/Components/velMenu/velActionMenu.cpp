/*
 * Implements the data-only action-menu items. An item binds to a menu action through a
 * TvelActionMenuItemActionLink. The link copies the action's values into the item's fields and
 * later forwards each change only while that field still matches the action. Container items hold
 * an ordered list of child pointers; a destroyed signal drops a child from the list however it is
 * freed, and Delete frees a child together with its subtree. A name-to-factory registry lets
 * stored forms create the separator, item and sub-item classes by name.
 */
#include "velActionMenu.h"

TvelBaseActionMenuItem::TvelBaseActionMenuItem(TvelComponent *AOwner) : TvelComponent(AOwner) {}

TvelBaseActionMenuItem::~TvelBaseActionMenuItem()
{
    Destroying();
    FActionLink.reset();
}

void TvelBaseActionMenuItem::SetParent(TvelComponent *Value)
{
    // A null Value clears the parent. Nothing checks for an earlier entry, so setting the same
    // container twice lists the item twice.
    FParent = Value;
    if (auto *container = dynamic_cast<IActionMenuContainer *>(Value))
        container->Add(this);
}

void TvelBaseActionMenuItem::SetParentComponent(TvelComponent *Value)
{
    // While Loading() is true the call is ignored and the parent stays as it was.
    if (!Loading())
        SetParent(Value);
}

bool TvelBaseActionMenuItem::MenuNumberVisible() const
{
    throw EvelError(QStringLiteral("Abstract Error"));
}

TvelMMAction *TvelBaseActionMenuItem::Action() const
{
    // No link, a freed action, or an action that is not a TvelMMAction all give nullptr.
    return FActionLink ? dynamic_cast<TvelMMAction *>(FActionLink->Action()) : nullptr;
}

std::unique_ptr<TvelActionLink> TvelBaseActionMenuItem::CreateActionLink()
{
    return std::make_unique<TvelActionMenuItemActionLink>(this);
}

void TvelBaseActionMenuItem::SetAction(TvelMMAction *Value)
{
    // Clearing drops the link, but the values copied earlier stay in the item.
    if (!Value) {
        FActionLink.reset();
        return;
    }
    if (!FActionLink)
        FActionLink = CreateActionLink();
    // Later changes reach the item through the link's per-property operations only, so a value
    // the item set itself is not overwritten by a full copy.
    FActionLink->SetAction(Value);
    // CheckDefaults follows the action's Loading(), so a loading action fills only the fields
    // still at their defaults.
    ActionChange(Value, Value->Loading());
}

void TvelBaseActionMenuItem::ActionChange(TvelComponent *Sender, bool CheckDefaults)
{
    // Caption and hint come from any TvelCustomAction; the remaining fields only from a
    // TvelMMAction.
    if (auto *action = dynamic_cast<TvelCustomAction *>(Sender)) {
        if (!CheckDefaults || FCaption.isEmpty())
            FCaption = action->Caption();
        if (!CheckDefaults || FHint.isEmpty())
            FHint = action->Hint();
    }
    auto *action = dynamic_cast<TvelMMAction *>(Sender);
    if (!action)
        return;
    // With CheckDefaults, a field is copied only while it holds its default: false, 0, an empty
    // string or umsNormal. Example: FEnabled already true is kept, while false takes the action's
    // value.
    if (!CheckDefaults || !FAvailableInSearch)
        FAvailableInSearch = action->AvailableInSearch();
    if (!CheckDefaults || FMenuNumber.isEmpty())
        FMenuNumber = action->MenuNumber();
    if (!CheckDefaults || FClassFormName.isEmpty())
        FClassFormName = action->ClassFormName();
    if (!CheckDefaults || !FEnabled)
        FEnabled = action->Enabled();
    if (!CheckDefaults || !FExclusive)
        FExclusive = action->Exclusive();
    if (!CheckDefaults || FFormID == 0)
        FFormID = action->FormID();
    if (!CheckDefaults || !FHasEditForms)
        FHasEditForms = action->HasEditForms();
    if (!CheckDefaults || FMenuItemStatus == umsNormal)
        FMenuItemStatus = action->MenuItemStatus();
    if (!CheckDefaults || !FModal)
        FModal = action->Modal();
    if (!CheckDefaults || FPackageFile.isEmpty())
        FPackageFile = action->PackageFile();
    if (!CheckDefaults || !FReadOnly)
        FReadOnly = action->ReadOnly();
    if (!CheckDefaults || FResourceID.isEmpty())
        FResourceID = action->ResourceID();
    if (!CheckDefaults || !FSingleInstance)
        FSingleInstance = action->SingleInstance();
    if (!CheckDefaults || !FVisibleInToolbar)
        FVisibleInToolbar = action->VisibleInToolbar();
    if (!CheckDefaults || !FKeepOpen)
        FKeepOpen = action->KeepOpen();
}

TvelBaseActionContainerItem::TvelBaseActionContainerItem(TvelComponent *AOwner) : TvelBaseActionMenuItem(AOwner) {}

TvelBaseActionContainerItem::~TvelBaseActionContainerItem()
{
    Destroying();
}

void TvelBaseActionContainerItem::Track(TvelBaseActionMenuItem *AItem)
{
    // A child freed elsewhere must not stay listed; only the pointer's value is compared.
    connect(AItem, &QObject::destroyed, this, [this, AItem] { FMenuItemList.removeAll(AItem); });
}

void TvelBaseActionContainerItem::CheckIndex(int AIndex, int ACount) const
{
    if (AIndex < 0 || AIndex >= ACount)
        throw EvelArgumentOutOfRange(
            QStringLiteral("Argument out of range: item index %1 of %2 items").arg(AIndex).arg(Count()));
}

int TvelBaseActionContainerItem::Add(TvelBaseActionMenuItem *AItem)
{
    FMenuItemList.append(AItem);
    Track(AItem);
    // The new item's index. Example: the third item added returns 2.
    return Count() - 1;
}

void TvelBaseActionContainerItem::Delete(TvelBaseActionMenuItem *AItem)
{
    const qsizetype index = FMenuItemList.indexOf(AItem);
    if (index < 0)
        return;
    // The entry leaves the list before the item is freed, so the destroyed handler finds nothing
    // more to remove.
    FMenuItemList.removeAt(index);
    if (auto *container = dynamic_cast<IActionMenuContainer *>(AItem))
        for (int i = container->Count() - 1; i >= 0; --i)
            container->Delete(container->GetItem(i));
    delete AItem;
}

void TvelBaseActionContainerItem::ExchangeItem(int AIndex1, int AIndex2)
{
    // Both indexes are checked before the swap, so a bad index leaves the order unchanged.
    CheckIndex(AIndex1, Count());
    CheckIndex(AIndex2, Count());
    FMenuItemList.swapItemsAt(AIndex1, AIndex2);
}

TvelBaseActionMenuItem *TvelBaseActionContainerItem::GetItem(int Index) const
{
    CheckIndex(Index, Count());
    return FMenuItemList.at(Index);
}

int TvelBaseActionContainerItem::GetItemIndex(TvelBaseActionMenuItem *AItem) const
{
    // -1 when the item is not listed.
    return static_cast<int>(FMenuItemList.indexOf(AItem));
}

void TvelBaseActionContainerItem::Insert(int AIndex, TvelBaseActionMenuItem *AItem)
{
    // The bound is Count() + 1, so inserting at Count() appends.
    CheckIndex(AIndex, Count() + 1);
    FMenuItemList.insert(AIndex, AItem);
    Track(AItem);
}

void TvelBaseActionContainerItem::InitiateAction()
{
    // The item's own part runs first, then each child in list order; sub-item children recurse.
    TvelBaseActionMenuItem::InitiateAction();
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->InitiateAction();
}

void TvelBaseActionContainerItem::GetChildren(const std::function<void(TvelComponent *)> &Proc,
                                              TvelComponent *Root) const
{
    for (TvelBaseActionMenuItem *item : FMenuItemList)
        if (item->Owner() == Root)
            Proc(item);
}

bool TvelActionMenuItemActionLink::IsCaptionLinked() const
{
    // Following stops once the item's caption differs from the action's current caption, which
    // keeps a caption the item set itself.
    return TvelMMActionLink::IsCaptionLinked() && FClient->FCaption == Action()->Caption();
}

bool TvelActionMenuItemActionLink::IsEnabledLinked() const
{
    return TvelMMActionLink::IsEnabledLinked() && FClient->FEnabled == Action()->Enabled();
}

void TvelActionMenuItemActionLink::SetCaption(const QString &Value)
{
    // Writes the field directly, so the item sees the value without any notification.
    if (IsCaptionLinked())
        FClient->FCaption = Value;
}

void TvelActionMenuItemActionLink::SetEnabled(bool Value)
{
    if (IsEnabledLinked())
        FClient->FEnabled = Value;
}

// Each pair: linked while the client holds the action's value (texts compare exactly); a new
// value is stored into the client's field only then.
#define VEL_LINKED_PAIR(Name, Type)                                                                                    \
    bool TvelActionMenuItemActionLink::Is##Name##Linked() const                                                        \
    {                                                                                                                  \
        return TvelMMActionLink::Is##Name##Linked() && FClient->F##Name == MMAction()->Name();                         \
    }                                                                                                                  \
    void TvelActionMenuItemActionLink::Set##Name(Type Value)                                                           \
    {                                                                                                                  \
        if (Is##Name##Linked())                                                                                        \
            FClient->F##Name = Value;                                                                                  \
    }

// Fifteen expansions, each pairing an Is…Linked test against MMAction() with its setter.
VEL_LINKED_PAIR(AvailableInSearch, bool)
VEL_LINKED_PAIR(ClassFormName, const QString &)
VEL_LINKED_PAIR(Exclusive, bool)
VEL_LINKED_PAIR(FormID, int)
VEL_LINKED_PAIR(HasEditForms, bool)
VEL_LINKED_PAIR(MenuNumber, const QString &)
VEL_LINKED_PAIR(MenuItemStatus, TvelMenuItemStatus)
VEL_LINKED_PAIR(Modal, bool)
VEL_LINKED_PAIR(PackageFile, const QString &)
VEL_LINKED_PAIR(ReadOnly, bool)
VEL_LINKED_PAIR(ResourceID, const QString &)
VEL_LINKED_PAIR(SingleInstance, bool)
VEL_LINKED_PAIR(VisibleInToolbar, bool)
VEL_LINKED_PAIR(KeepOpen, bool)
VEL_LINKED_PAIR(ShowCaptionBar, bool)

#undef VEL_LINKED_PAIR

TvelActionMenuClassRegistry &ActionMenuClasses()
{
    // A function-local static, created on first use.
    static TvelActionMenuClassRegistry registry;
    return registry;
}

void RegisterActionMenuClasses()
{
    auto &registry = ActionMenuClasses();
    // The names equal each class's ClassName(), which is how stored forms look them up.
    registry.Register(QStringLiteral("TvelActionMenuSeparatorItem"),
                      [](TvelComponent *AOwner) { return new TvelActionMenuSeparatorItem(AOwner); });
    registry.Register(QStringLiteral("TvelActionMenuItem"),
                      [](TvelComponent *AOwner) { return new TvelActionMenuItem(AOwner); });
    registry.Register(QStringLiteral("TvelActionMenuSubItem"),
                      [](TvelComponent *AOwner) { return new TvelActionMenuSubItem(AOwner); });
}

void UnregisterActionMenuClasses()
{
    auto &registry = ActionMenuClasses();
    // The same three names as in RegisterActionMenuClasses, converted from UTF-16 literals.
    for (const char16_t *name : {u"TvelActionMenuSeparatorItem", u"TvelActionMenuItem", u"TvelActionMenuSubItem"})
        registry.Unregister(QString::fromUtf16(name));
}

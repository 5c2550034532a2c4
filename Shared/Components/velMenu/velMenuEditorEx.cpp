/*
 * Implements the menu tree: the editor keeps the list of root items, each container item keeps its
 * sub-items, and both use the same list helpers for numbering and deletion. Adding, inserting and
 * deleting send no notification, but exchanging root items and changing root numbering tell
 * receivers placed directly under top-level widgets. Painting builds a paint record and view
 * settings, then hands them to the viewer's theme through its popup or root painter. A name-keyed
 * factory registry lets stored menus recreate items by class name.
 */
#include "velMenuEditorEx.h"

#include "velTheme.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

namespace {

// Shared by the editor and the container items: the same list rules for both.
int AutoNumberIn(const TvelMenuItemList &AList, TvelBaseItemEx *AItem)
{
    // Counts visible non-separator items up to and including AItem. Hidden items are skipped
    // before the comparison, so a hidden or absent AItem gets the count for the whole list.
    // Example: in [A, separator, B hidden, C], C gets 2, and a separator gets the number of the
    // last numbered item before it.
    int counter = 0;
    for (int i = 0; i < AList.Count(); ++i) {
        TvelBaseItemEx *item = AList.Items(i);
        if (!item->Visible())
            continue;
        if (!dynamic_cast<TvelSeparatorMenuItemEx *>(item))
            ++counter;
        if (item == AItem)
            return counter;
    }
    return counter;
}

void DeleteFrom(TvelMenuItemList &AList, TvelBaseItemEx *AItem)
{
    // An item not in this list is left alone: it is neither unlinked nor freed.
    if (!AList.Remove(AItem))
        return;
    // Children go last first through the container's own Delete, so each subtree is emptied before
    // its parent is freed.
    if (auto *container = dynamic_cast<IMenuItemContainer *>(AItem))
        for (int i = container->Count() - 1; i >= 0; --i)
            container->Delete(container->GetItem(i));
    delete AItem;
}

std::vector<std::pair<QString, TvelMenuItemFactory>> &ItemClassRegistry()
{
    // Created on first use. Entries keep their registration order, which is the order
    // RegisteredMenuItemClasses returns.
    static std::vector<std::pair<QString, TvelMenuItemFactory>> registry;
    return registry;
}

} // namespace

TvelMenuEditorEx::TvelMenuEditorEx(TvelComponent *AOwner) : TvelComponent(AOwner) {}

TvelMenuEditorEx::~TvelMenuEditorEx()
{
    Destroying();
}

void TvelMenuEditorEx::Notification(TvelComponent *AComponent, TvelOperation Operation)
{
    TvelComponent::Notification(AComponent, Operation);
    // An owned item freed directly leaves the root list too.
    if (Operation == opRemove)
        if (auto *item = dynamic_cast<TvelBaseItemEx *>(AComponent))
            FMenuItems.RemoveAll(item);
}

int TvelMenuEditorEx::Add(TvelBaseItemEx *AItem)
{
    return FMenuItems.Add(AItem);
}

void TvelMenuEditorEx::Delete(TvelBaseItemEx *AItem)
{
    DeleteFrom(FMenuItems, AItem);
}

void TvelMenuEditorEx::ExchangeItem(int AIndex1, int AIndex2)
{
    FMenuItems.Exchange(AIndex1, AIndex2);
    SendChangeNotification();
}

int TvelMenuEditorEx::GetAutoNumber(TvelBaseItemEx *AItem) const
{
    return AutoNumberIn(FMenuItems, AItem);
}

void TvelMenuEditorEx::Insert(int AIndex, TvelBaseItemEx *AItem)
{
    FMenuItems.Insert(AIndex, AItem);
}

void TvelMenuEditorEx::SendChangeNotification()
{
    // Without a widget application, either none at all or a non-GUI one, there are no forms to
    // notify.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    const QWidgetList forms = QApplication::topLevelWidgets();
    for (QWidget *form : forms) {
        // A receiver may close a form; skip what has gone meanwhile.
        QPointer<QWidget> guard = form;
        // Only direct children of each top-level widget are asked, not the form itself or deeper
        // descendants. The list is a copy, so children a receiver adds or removes do not disturb
        // the loop.
        const QObjectList children = form->children();
        for (QObject *child : children) {
            if (!guard)
                break;
            if (auto *receiver = dynamic_cast<IMenuEditorChangeNotificationReceiver *>(child))
                receiver->MenuEditorChanged();
        }
    }
}

void TvelMenuEditorEx::Clear()
{
    // Removal runs from the end so that remaining indexes stay valid, and the bound check skips an
    // index an earlier deletion has already taken out.
    for (int i = Count() - 1; i >= 0; --i)
        if (i < Count())
            Delete(GetItem(i));
}

void TvelMenuEditorEx::InitiateAction()
{
    // Runs in list order; container items pass the call on to their own children, so the whole
    // tree is reached.
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->InitiateAction();
}

void TvelMenuEditorEx::GetChildren(const TGetChildProc &Proc, TvelComponent *Root) const
{
    // Reports only the items owned by Root, in list order; sub-items are not visited here.
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Owner() == Root)
            Proc(GetItem(i));
}

void TvelMenuEditorEx::SetAutoNumberRoot(bool Value)
{
    // Setting the current value again sends no change notification.
    if (Value == FAutoNumberRoot)
        return;
    FAutoNumberRoot = Value;
    SendChangeNotification();
}

TvelBaseContainerItemEx::TvelBaseContainerItemEx(TvelComponent *AOwner) : TvelBaseItemEx(AOwner) {}

TvelBaseContainerItemEx::~TvelBaseContainerItemEx()
{
    Destroying();
}

int TvelBaseContainerItemEx::Add(TvelBaseItemEx *AItem)
{
    return FSubItems.Add(AItem);
}

void TvelBaseContainerItemEx::Delete(TvelBaseItemEx *AItem)
{
    DeleteFrom(FSubItems, AItem);
}

void TvelBaseContainerItemEx::ExchangeItem(int AIndex1, int AIndex2)
{
    // Unlike the editor's exchange, this sends no change notification.
    FSubItems.Exchange(AIndex1, AIndex2);
}

int TvelBaseContainerItemEx::GetAutoNumber(TvelBaseItemEx *AItem) const
{
    return AutoNumberIn(FSubItems, AItem);
}

void TvelBaseContainerItemEx::Insert(int AIndex, TvelBaseItemEx *AItem)
{
    FSubItems.Insert(AIndex, AItem);
}

void TvelBaseContainerItemEx::InitiateAction()
{
    TvelBaseItemEx::InitiateAction();
    // The item itself runs first, then each sub-item, so a subtree runs in pre-order.
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->InitiateAction();
}

void TvelBaseContainerItemEx::GetChildren(const TGetChildProc &Proc, TvelComponent *Root) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Owner() == Root)
            Proc(GetItem(i));
}

void TvelSubMenuItemEx::OpenSubMenu()
{
    // Without a view the call does nothing.
    if (ViewData()->View)
        ViewData()->View->DoPopup();
}

void TvelSubMenuItemEx::Click()
{
    // The base click can free this item, and the guard lets the sub-menu open only if the item
    // still exists afterwards.
    QPointer<TvelSubMenuItemEx> self = this;
    TvelBaseContainerItemEx::Click();
    if (self)
        OpenSubMenu();
}

namespace {

using TItemPainter = void (TvelTheme::*)(TvelCanvas &, TvelItemPaintData);

// Hands an item to its viewer's theme: APopupPainter in a popup view, ARootPainter elsewhere.
void HandToTheme(const TvelMenuViewSettings &AView, TvelCanvas &ACanvas, const TvelItemPaintData &AData,
                 TItemPainter APopupPainter, TItemPainter ARootPainter)
{
    (AView.Theme->*(AView.PopupView ? APopupPainter : ARootPainter))(ACanvas, AData);
}

} // namespace

void TvelMenuItemEx::Paint(TvelCanvas &ACanvas)
{
    // When GetPaintData returns false the item is not painted.
    TvelItemPaintData data;
    TvelMenuViewSettings view;
    if (GetPaintData(data, view))
        HandToTheme(view, ACanvas, data, &TvelTheme::PaintMenuItem, &TvelTheme::PaintRootMenuItem);
}

void TvelSubMenuItemEx::Paint(TvelCanvas &ACanvas)
{
    TvelItemPaintData data;
    TvelMenuViewSettings view;
    if (GetPaintData(data, view))
        HandToTheme(view, ACanvas, data, &TvelTheme::PaintSubMenuItem, &TvelTheme::PaintRootSubMenuItem);
}

void TvelSeparatorMenuItemEx::Paint(TvelCanvas &ACanvas)
{
    TvelItemPaintData data;
    TvelMenuViewSettings view;
    if (!GetPaintData(data, view))
        return;
    // Resetting first means a separator without AutoMenuNumber, without a container parent, or
    // missing from its parent's list paints with 0.
    data.MenuNumber = 0;
    auto *container = dynamic_cast<IMenuItemContainer *>(Parent());
    if (AutoMenuNumber() && container) {
        const int index = container->GetItemIndex(this);
        if (index >= 0) {
            // Example: in [item, separator, sub-menu, this separator] the index is 3 and two
            // entries before it show numbers, so MenuNumber becomes 3.
            data.MenuNumber = 1;
            for (int i = 0; i < index; ++i)
                if (container->GetItem(i)->MenuNumberVisible())
                    ++data.MenuNumber;
        }
    }
    // The viewer's image list replaces whatever GetPaintData put in the record.
    data.Images = view.Images;
    HandToTheme(view, ACanvas, data, &TvelTheme::PaintSeparatorMenuItem, &TvelTheme::PaintRootSeparatorMenuItem);
}

void RegisterMenuEditorClasses()
{
    auto &registry = ItemClassRegistry();
    // A name already registered keeps its first factory, so registering twice adds nothing.
    auto add = [&registry](const QString &name, TvelMenuItemFactory factory) {
        for (const auto &entry : registry)
            if (entry.first == name)
                return;
        registry.emplace_back(name, std::move(factory));
    };
    add(QStringLiteral("TvelSeparatorMenuItemEx"), [](TvelComponent *o) { return new TvelSeparatorMenuItemEx(o); });
    add(QStringLiteral("TvelMenuItemEx"), [](TvelComponent *o) { return new TvelMenuItemEx(o); });
    add(QStringLiteral("TvelSubMenuItemEx"), [](TvelComponent *o) { return new TvelSubMenuItemEx(o); });
}

void UnregisterMenuEditorClasses()
{
    auto &registry = ItemClassRegistry();
    // Removes only these three names; other registered classes stay.
    std::erase_if(registry, [](const auto &entry) {
        return entry.first == u"TvelSeparatorMenuItemEx" || entry.first == u"TvelMenuItemEx" ||
               entry.first == u"TvelSubMenuItemEx";
    });
}

TvelBaseItemEx *CreateMenuItemByClassName(const QString &AClassName, TvelComponent *AOwner)
{
    // Names match exactly, case included, and the first matching entry makes the item.
    for (const auto &entry : ItemClassRegistry())
        if (entry.first == AClassName)
            return entry.second(AOwner);
    return nullptr;
}

QStringList RegisteredMenuItemClasses()
{
    QStringList names;
    for (const auto &entry : ItemClassRegistry())
        names.append(entry.first);
    return names;
}

/*
 * Declares which fields of the menu entry classes are serialized and frees an entry's owned
 * sub-item and link arrays when it is destroyed. It also provides an upcast of an entry list and
 * registers both classes with the RTTI cache.
 */
#include "Shared.Menu.RestObjects.h"

// The base class names only its unit and adds no serialized fields.
SO_FIELDS(TSOBaseActionMenuItem, "Shared.Menu.RestObjects")

SO_FIELDS(TSOActionMenuItem, "Shared.Menu.RestObjects", SO_FIELD(FFormId, Serializable()),
          SO_FIELD(FCaption, Serializable()), SO_FIELD(FClassFormName, Serializable()),
          SO_FIELD(FAutomateClassFormName, Serializable()), SO_FIELD(FPackageFile, Serializable()),
          SO_FIELD(FHelpContext, Serializable()), SO_FIELD(FExclusive, Serializable()),
          SO_FIELD(FSingleInstance, Serializable()), SO_FIELD(FKeepOpen, Serializable()),
          SO_FIELD(FModal, Serializable()), SO_FIELD(FMenuNumber, Serializable()), SO_FIELD(FEnabled, Serializable()),
          SO_FIELD(FVisibleInToolbar, Serializable()), SO_FIELD(FResourceId, Serializable()),
          SO_FIELD(FAutoMenuNumber, Serializable()), SO_FIELD(FAvailableInSearch, Serializable()),
          SO_FIELD(FHint, Serializable()), SO_FIELD(FMenuItemStatus, Serializable()),
          SO_FIELD(FSubMenuItemList, Serializable()), SO_FIELD(FReadOnly, Serializable()),
          SO_FIELD(FHasEditForms, Serializable()), SO_FIELD(FLinks, Serializable()),
          SO_FIELD(FIsMainItem, Serializable()))

TSOActionMenuItem::~TSOActionMenuItem()
{
    FreeObjectArray(FSubMenuItemList);
    FreeObjectArray(FLinks);
}

QList<TSOBaseActionMenuItem *> AsBaseActionMenuItems(const QList<TSOActionMenuItem *> &AItems)
{
    // Reserved to the input size, since every element is kept.
    QList<TSOBaseActionMenuItem *> result;
    result.reserve(AItems.size());
    // Each element is converted to its base pointer; the entries are shared, not copied, so the
    // caller's ownership is unchanged.
    for (TSOActionMenuItem *item : AItems)
        result.append(item);
    return result;
}

void RegisterMenuRestObjectClasses()
{
    TRttiCacheList::RegisterClass(TSOBaseActionMenuItem::StaticClassInfo());
    TRttiCacheList::RegisterClass(TSOActionMenuItem::StaticClassInfo());
}

#pragma once

// The server's menu entries as the login reply carries them.

#include "Shared.Objects.h"
#include "uSOClasses.h"
#include "velMenuConsts.h"

// The element type of every menu array; it carries nothing itself, and an element of this
// exact class is skipped when menus are built.
class TSOBaseActionMenuItem : public TSerializableObject
{
    SO_CLASS(TSOBaseActionMenuItem, TSerializableObject)
};

// One entry of the server's menu; turned into a menu action and, in the tree menus, an item.
class TSOActionMenuItem : public TSOBaseActionMenuItem
{
    SO_CLASS(TSOActionMenuItem, TSOBaseActionMenuItem)
public:
    TSOActionMenuItem() = default;
    // Frees the sub-items, then the links.
    ~TSOActionMenuItem() override;

    SO_PROPERTY(FormId, FFormId)
    SO_PROPERTY(Caption, FCaption)
    SO_PROPERTY(ClassFormName, FClassFormName)
    SO_PROPERTY(AutomateClassFormName, FAutomateClassFormName)
    SO_PROPERTY(PackageFile, FPackageFile)
    SO_PROPERTY(HelpContext, FHelpContext)
    SO_PROPERTY(Exclusive, FExclusive)
    SO_PROPERTY(SingleInstance, FSingleInstance)
    SO_PROPERTY(KeepOpen, FKeepOpen)
    SO_PROPERTY(Modal, FModal)
    SO_PROPERTY(MenuNumber, FMenuNumber)
    SO_PROPERTY(Enabled, FEnabled)
    SO_PROPERTY(VisibleInToolbar, FVisibleInToolbar)
    SO_PROPERTY(ResourceId, FResourceId)
    // Copied to the action's AutoNumberSubMenu.
    SO_PROPERTY(AutoMenuNumber, FAutoMenuNumber)
    SO_PROPERTY(AvailableInSearch, FAvailableInSearch)
    SO_PROPERTY(Hint, FHint)
    SO_PROPERTY(MenuItemStatus, FMenuItemStatus)
    // Owned; elements that are not TSOActionMenuItem build nothing.
    SO_PROPERTY(SubMenuItemList, FSubMenuItemList)
    SO_PROPERTY(ReadOnly, FReadOnly)
    SO_PROPERTY(HasEditForms, FHasEditForms)
    // Owned.
    SO_PROPERTY(Links, FLinks)
    // Read, not used.
    SO_PROPERTY(IsMainItem, FIsMainItem)

private:
    qint32 FFormId = 0;
    VMNullable<QString> FCaption;
    VMNullable<QString> FClassFormName;
    VMNullable<QString> FAutomateClassFormName;
    VMNullable<QString> FPackageFile;
    qint32 FHelpContext = 0;
    bool FExclusive = false;
    bool FSingleInstance = false;
    bool FKeepOpen = false;
    bool FModal = false;
    VMNullable<QString> FMenuNumber;
    bool FEnabled = false;
    bool FVisibleInToolbar = false;
    VMNullable<QString> FResourceId;
    bool FAutoMenuNumber = false;
    bool FAvailableInSearch = false;
    VMNullable<QString> FHint;
    TvelMenuItemStatus FMenuItemStatus = umsNormal;
    QList<TSOBaseActionMenuItem *> FSubMenuItemList;
    bool FReadOnly = false;
    bool FHasEditForms = false;
    QList<TSOHATEOASLink *> FLinks;
    bool FIsMainItem = false;
};

// The same entries as menu array elements, for the menu manager.
QList<TSOBaseActionMenuItem *> AsBaseActionMenuItems(const QList<TSOActionMenuItem *> &AItems);

// Registers the menu entry classes by name (part of the client's data-class registration).
void RegisterMenuRestObjectClasses();

#pragma once

#include "velClasses.h"
#include "velMenuActions.h"
#include "velMenuConsts.h"
#include "velRect.h"

#include <QFont>
#include <QList>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <memory>

class TvelBaseItemEx;
class TvelTheme;

// What an item paints with for the viewer that shows it.
struct TvelMenuViewSettings
{
    // The theme of the viewer's look-and-feel controller; none paints nothing.
    TvelTheme *Theme = nullptr;
    // The viewer is an opened sub-menu, not a menu bar or panel.
    bool PopupView = false;
    const TvelImageList *Images = nullptr;
    // The images of a menu bar's root items, when it has its own.
    const TvelImageList *RootImages = nullptr;
    bool ShowCaptions = true;
    bool ShowImages = true;
    bool ShowMenuNumbers = true;
    bool ShowDropDownArrows = true;
    bool ShowSpine = true;
    TPaintRootItems PaintRootItems = priAsSubItems;
    // The pointer is inside the viewer.
    bool MouseInClient = false;
};

// What a viewer that shows an item offers the item: opening the item's sub-menu and what the
// item paints with.
class IvelMenuView
{
public:
    virtual void DoPopup() = 0;
    virtual TvelMenuViewSettings ViewSettings() const { return {}; }

protected:
    ~IvelMenuView() = default;
};

class IMenuItemContainer
{
public:
    virtual int Add(TvelBaseItemEx *AItem) = 0;
    virtual bool AutoNumber() const = 0;
    virtual int Count() const = 0;
    virtual void Delete(TvelBaseItemEx *AItem) = 0;
    virtual void ExchangeItem(int AIndex1, int AIndex2) = 0;
    virtual TvelBaseItemEx *GetItem(int Index) const = 0;
    virtual int GetItemIndex(TvelBaseItemEx *AItem) const = 0;
    virtual int GetAutoNumber(TvelBaseItemEx *AItem) const = 0;
    virtual void Insert(int AIndex, TvelBaseItemEx *AItem) = 0;

protected:
    ~IMenuItemContainer() = default;
};

class IMenuEditorChangeNotificationSender
{
public:
    virtual void SendChangeNotification() = 0;

protected:
    ~IMenuEditorChangeNotificationSender() = default;
};

// For components that want to follow menu changes; the editor reaches it on the direct
// children of every top-level window.
class IMenuEditorChangeNotificationReceiver
{
public:
    virtual void MenuEditorChanged() = 0;

protected:
    ~IMenuEditorChangeNotificationReceiver() = default;
};

// The editor and container items drop an item that is freed while they still list it.
class IvelMenuItemHolder
{
public:
    virtual void ForgetItem(TvelBaseItemEx *AItem) = 0;

protected:
    ~IvelMenuItemHolder() = default;
};

// The ordered child list of the editor and of each container item; it frees no item.
class TvelMenuItemList
{
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TvelBaseItemEx *Items(int Index) const;
    void SetItems(int Index, TvelBaseItemEx *Value);
    TvelBaseItemEx *Last() const { return FItems.isEmpty() ? nullptr : FItems.last(); }
    int Add(TvelBaseItemEx *AItem);
    void Insert(int AIndex, TvelBaseItemEx *AItem);
    int IndexOf(const TvelBaseItemEx *AItem) const;
    // Removes the first occurrence; False when the item is not in the list.
    bool Remove(const TvelBaseItemEx *AItem);
    void RemoveAll(const TvelBaseItemEx *AItem) { FItems.removeAll(AItem); }
    void Exchange(int AIndex1, int AIndex2);
    void Clear() { FItems.clear(); }

private:
    QList<TvelBaseItemEx *> FItems;
};

// The state a viewer keeps for an item while it shows it.
class TvelMenuItemViewData
{
public:
    TRect PaintRect;
    bool MouseOver = false;
    bool SubMenuOpen = false;
    IvelMenuView *View = nullptr;
    int Column = 1;
    bool MouseDown = false;
};

// One line of a form title: the text and the form id that goes with it (0 for the number line).
struct TvelFormTitle
{
    QString Title;
    int FormID = 0;
    bool operator==(const TvelFormTitle &) const = default;
};
using TvelFormTitles = QList<TvelFormTitle>;

class TvelMenuItemActionLink;

// A menu item: a plain component, bound to a menu action through its link, that mirrors the
// action's caption, flags and form data and carries its place in the menu tree.
class TvelBaseItemEx : public TvelComponent
{
public:
    explicit TvelBaseItemEx(TvelComponent *AOwner = nullptr);
    ~TvelBaseItemEx() override;

    QString ClassName() const override { return QStringLiteral("TvelBaseItemEx"); }
    void Notification(TvelComponent *AComponent, TvelOperation Operation) override;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value) { FCaption = Value; }
    // The parent item or editor; a weak reference.
    TvelComponent *Parent() const { return FParent.data(); }
    void SetParent(TvelComponent *Value);
    bool HasParent() const { return true; }
    TvelComponent *GetParentComponent() const { return Parent(); }
    void SetParentComponent(TvelComponent *Value);
    TvelMenuItemViewData *ViewData() const { return FViewData.get(); }
    QString MenuNumber() const { return FMenuNumber; }
    void SetMenuNumber(const QString &Value) { FMenuNumber = Value; }
    TImageIndex ImageIndex() const { return FImageIndex; }
    void SetImageIndex(TImageIndex Value) { FImageIndex = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    TvelNotifyEvent OnClick() const { return FOnClick; }
    void SetOnClick(const TvelNotifyEvent &Value) { FOnClick = Value; }
    QString Hint() const { return FHint; }
    void SetHint(const QString &Value) { FHint = Value; }
    bool AutoMenuNumber() const { return FAutoMenuNumber; }
    void SetAutoMenuNumber(bool Value) { FAutoMenuNumber = Value; }
    // A weak reference: a menu freed elsewhere reads as none.
    QMenu *PopupMenu() const { return FPopupMenu.data(); }
    // Storing a menu stops taking the parent's.
    void SetPopupMenu(QMenu *Value);
    bool ParentPopupMenu() const { return FParentPopupMenu; }
    void SetParentPopupMenu(bool Value) { FParentPopupMenu = Value; }
    QFont Font() const { return FFont; }
    // Any change of the font tells the menu editor.
    void SetFont(const QFont &Value);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value) { FParentFont = Value; }
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value) { FShortCut = Value; }
    TvelMenuItemStatus MenuItemStatus() const { return FMenuItemStatus; }
    void SetMenuItemStatus(TvelMenuItemStatus Value);

    // Mirrored from the action; written only by binding and by the link.
    bool VisibleInToolbar() const { return FVisibleInToolbar; }
    bool SingleInstance() const { return FSingleInstance; }
    QString ResourceID() const { return FResourceID; }
    QString PackageFile() const { return FPackageFile; }
    int FormID() const { return FFormID; }
    QString ClassFormName() const { return FClassFormName; }
    bool Modal() const { return FModal; }
    bool AvailableInSearch() const { return FAvailableInSearch; }
    bool Exclusive() const { return FExclusive; }
    bool KeepOpen() const { return FKeepOpen; }

    // The bound action, or none (also after the action was freed).
    TvelCustomAction *Action() const;
    void SetAction(TvelCustomAction *Value);
    TvelActionLink *ActionLink() const { return FActionLink.get(); }

    virtual void OpenSubMenu() {}
    virtual void Click();
    virtual void InitiateAction() {}
    virtual bool MenuNumberVisible() const = 0;
    // Hands the item to the theme of the viewer that shows it (ViewData.View), at its place
    // there; nothing without a viewer or a theme.
    virtual void Paint(TvelCanvas &ACanvas) = 0;

    // The item's number: its own, or its 1-based place when the parent numbers automatically.
    QString GetMenuNumber() const;
    // The number path, then the captions from the root down to this item.
    TvelFormTitles GetFormTitles() const;

protected:
    virtual void ActionChange(TvelComponent *Sender, bool CheckDefaults);
    virtual std::unique_ptr<TvelActionLink> CreateActionLink();
    // Tells the nearest menu editor above this item that something changed.
    void NotifyMenuEditor();
    // The record the item hands to the theme of its viewer: place, caption, status, number from
    // the item (its parent's automatic number when the parent numbers its children), state and
    // the viewer's settings; the other fields keep a new record's values. False without a
    // viewer or a theme.
    bool GetPaintData(TvelItemPaintData &AData, TvelMenuViewSettings &AView) const;

protected:
    // Descendants and the link write the mirrored fields directly.
    friend class TvelMenuItemActionLink;

    QString FCaption;
    QPointer<TvelComponent> FParent;
    std::unique_ptr<TvelActionLink> FActionLink;
    std::unique_ptr<TvelMenuItemViewData> FViewData;
    QString FMenuNumber;
    TImageIndex FImageIndex = -1;
    bool FEnabled = true;
    bool FVisible = true;
    TvelNotifyEvent FOnClick;
    QString FHint;
    bool FAutoMenuNumber = false;
    QPointer<QMenu> FPopupMenu;
    bool FParentPopupMenu = true;
    QFont FFont;
    bool FParentFont = false;
    TShortCut FShortCut = 0;
    TvelMenuItemStatus FMenuItemStatus = umsNormal;
    bool FVisibleInToolbar = false;
    bool FSingleInstance = false;
    QString FResourceID;
    QString FPackageFile;
    int FFormID = 0;
    QString FClassFormName;
    bool FModal = false;
    bool FAvailableInSearch = false;
    bool FExclusive = false;
    bool FKeepOpen = false;
};

// The link of an item: it follows a property of the action only while the item still holds
// the action's (old) value, so a value the item set itself survives.
class TvelMenuItemActionLink : public TvelMMActionLink
{
public:
    explicit TvelMenuItemActionLink(TvelBaseItemEx *AClient) : TvelMMActionLink(AClient), FClient(AClient) {}

    bool IsCaptionLinked() const override;
    bool IsEnabledLinked() const override;
    bool IsOnExecuteLinked() const override;
    void SetCaption(const QString &Value) override;
    void SetEnabled(bool Value) override;

    bool IsAvailableInSearchLinked() const override;
    bool IsClassFormNameLinked() const override;
    bool IsExclusiveLinked() const override;
    bool IsFormIDLinked() const override;
    bool IsMenuNumberLinked() const override;
    bool IsMenuItemStatusLinked() const override;
    bool IsModalLinked() const override;
    bool IsPackageFileLinked() const override;
    bool IsResourceIDLinked() const override;
    bool IsSingleInstanceLinked() const override;
    bool IsVisibleInToolbarLinked() const override;
    bool IsKeepOpenLinked() const override;

    void SetAvailableInSearch(bool Value) override;
    void SetClassFormName(const QString &Value) override;
    void SetExclusive(bool Value) override;
    void SetFormID(int Value) override;
    void SetMenuNumber(const QString &Value) override;
    void SetMenuItemStatus(TvelMenuItemStatus Value) override;
    void SetModal(bool Value) override;
    void SetPackageFile(const QString &Value) override;
    void SetResourceID(const QString &Value) override;
    void SetSingleInstance(bool Value) override;
    void SetVisibleInToolbar(bool Value) override;
    void SetKeepOpen(bool Value) override;

protected:
    TvelBaseItemEx *FClient;
};

#pragma once

#include "velMenuViewer.h"

#include <QMenu>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TvelToolBar;
class TvelToolButton;

enum TToolButtonKind { tbkStandard, tbkSplit };
enum TToolButtonAlignment { tbaLeft, tbaRight };

// A child control a toolbar arranges: placed from the left or stacked from the right.
class TvelToolItem : public QWidget
{
public:
    explicit TvelToolItem(QWidget *AParent = nullptr);
    ~TvelToolItem() override;

    // Stored only.
    bool Locked() const { return FLocked; }
    void SetLocked(bool Value) { FLocked = Value; }
    TToolButtonAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TToolButtonAlignment Value) { FAlignment = Value; }
    // The item is in its destructor.
    bool Destroying() const { return FDestroying; }

    virtual void PaintButton(TvelCanvas &, const TRect &) {}

private:
    bool FLocked = false;
    TToolButtonAlignment FAlignment = tbaLeft;
    bool FDestroying = false;
};

// An entry of a toolbar: the name of its item and the item once it is bound. The item is held
// weakly: an item freed elsewhere reads as none and is not freed again.
class TvelToolBarControl
{
public:
    TvelToolBarControl(const QString &AControlName, TvelToolItem *AControl);
    // Frees the item unless it is being freed already.
    ~TvelToolBarControl();
    TvelToolBarControl(const TvelToolBarControl &) = delete;
    TvelToolBarControl &operator=(const TvelToolBarControl &) = delete;

    QString ControlName() const { return FControlName; }
    void SetControlName(const QString &Value) { FControlName = Value; }
    TvelToolItem *Control() const { return FControl.data(); }
    void SetControl(TvelToolItem *Value) { FControl = Value; }

private:
    QString FControlName;
    QPointer<TvelToolItem> FControl;
};

// The entries in display order; owns them. Indexes outside the list raise EvelListError.
class TvelToolBarControlList
{
public:
    int Count() const { return static_cast<int>(FEntries.size()); }
    TvelToolBarControl *GetToolBarControl(int Index) const;
    // Puts a new entry in the place of the one at Index, which is freed with its item.
    void SetToolBarControl(int Index, std::unique_ptr<TvelToolBarControl> Value);
    int Add(std::unique_ptr<TvelToolBarControl> AEntry);
    void Insert(int Index, std::unique_ptr<TvelToolBarControl> AEntry);
    // Frees the entry at Index and with it its item.
    void Delete(int Index);
    // Takes the entry out without freeing its item.
    void Extract(int Index);
    void Exchange(int AIndex1, int AIndex2);
    // Appends an unbound entry named AControlName unless an entry of that name (ASCII letters
    // in any case) exists.
    void AddControlByName(const QString &AControlName);

private:
    void CheckIndex(int Index) const;
    std::vector<std::unique_ptr<TvelToolBarControl>> FEntries;
};

class TvelToolButtonSettings
{
public:
    explicit TvelToolButtonSettings(TvelToolBar *AToolbar) : FToolbar(AToolbar) {}

    int ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int Value) { FButtonHeight = Value; }
    int MinButtonWidth() const { return FMinButtonWidth; }
    void SetMinButtonWidth(int Value) { FMinButtonWidth = Value; }
    // The settings below re-arrange the toolbar when they change.
    int MaxButtonWidth() const { return FMaxButtonWidth; }
    void SetMaxButtonWidth(int Value);
    bool NoMaximumButtonWidth() const { return FNoMaximumButtonWidth; }
    void SetNoMaximumButtonWidth(bool Value);
    bool AutomaticButtonWidth() const { return FAutomaticButtonWidth; }
    void SetAutomaticButtonWidth(bool Value);
    // The width of the drop-down part of a button.
    int DropDownWidth() const { return FDropDownWidth; }
    void SetDropDownWidth(int Value) { FDropDownWidth = Value; }
    bool ShowButtonCaption() const { return FShowButtonCaption; }
    void SetShowButtonCaption(bool Value) { FShowButtonCaption = Value; }
    // Enabled buttons show their inactive images and no highlight.
    bool GrayedNoFocus() const { return FGrayedNoFocus; }
    void SetGrayedNoFocus(bool Value) { FGrayedNoFocus = Value; }

private:
    void Changed();

    TvelToolBar *FToolbar;
    int FButtonHeight = 36;
    int FMinButtonWidth = 40;
    int FMaxButtonWidth = 75;
    int FDropDownWidth = 12;
    bool FNoMaximumButtonWidth = false;
    bool FShowButtonCaption = false;
    bool FGrayedNoFocus = false;
    bool FAutomaticButtonWidth = false;
};

using TvelToolBarEvent = TvelEvent<TvelToolBar *>;

// A toolbar of child controls, kept in an ordered list of entries: buttons are sized from their
// captions within limits, placed from the left (or stacked from the right), wrapped onto further
// rows, and painted with the toolbar's background through its look-and-feel controller's theme.
class TvelToolBar : public TvelMenuViewer
{
public:
    explicit TvelToolBar(QWidget *AParent = nullptr);
    ~TvelToolBar() override;

    TvelMenuOrientation GetMenuOrientation() const override { return moHorizontal; }
    bool OpenSubMenusOnHover() const override { return false; }
    TvelThemedControlKind ThemedControlKind() const override { return tckToolBar; }
    int DropDownWidth() const override { return FToolButtonSettings->DropDownWidth(); }
    void ArrangeItems() override;
    void MouseEntered() override { OnMouseEnter(this); }
    void MouseLeft() override { OnMouseLeave(this); }
    void PaintBackground(TvelCanvas &ACanvas) override;

    // Appends an entry for AControl under its name, makes the toolbar its parent and gives it
    // the button height; the entry's index.
    int AddToolbarControl(TvelToolItem *AControl);
    int InsertToolbarControl(int AIndex, TvelToolItem *AControl);
    // Frees the entry at AIndex and its item.
    void RemoveButton(int AIndex);
    // Kept for callers that name the button: changes nothing.
    void RemoveButton(TvelToolButton *) {}
    // Frees every entry and its item, the last first; no re-arrangement.
    void ClearButtons();
    int ToolbarControlCount() const { return FControlList.Count(); }
    // The item of an entry, none while it is not bound.
    TvelToolItem *GetControl(int Index) const;
    void ExchangeControls(int AIndex1, int AIndex2);
    const TvelToolBarControlList &ControlList() const { return FControlList; }

    // The entries' names, as a stored form keeps them, and reading them back: each name becomes
    // an unbound entry (one per name in any letter case), bound by name at the next arrangement.
    QStringList WriteToolbarControls() const;
    void ReadToolbarControls(const QStringList &ANames);

    int Rows() const { return FRows; }
    bool DisableAllButtons() const { return FDisableAllButtons; }
    void SetDisableAllButtons(bool Value);
    // The toolbar keeps its height whatever the rows.
    bool Vertical() const { return FVertical; }
    void SetVertical(bool Value) { FVertical = Value; }
    bool ParentBackground() const { return FParentBackground; }
    void SetParentBackground(bool Value);
    TvelToolButtonSettings *ToolButtonSettings() const { return FToolButtonSettings.get(); }
    // Opened at the pointer by the right button; its "PopupComponent" property names the toolbar.
    QMenu *PopupMenu() const { return FPopupMenu.data(); }
    void SetPopupMenu(QMenu *Value) { FPopupMenu = Value; }
    // Scales the button height and the width limits by AMultiplier / ADivider.
    void ScaleBy(int AMultiplier, int ADivider);

    TvelToolBarEvent OnMouseEnter;
    TvelToolBarEvent OnMouseLeave;

    // The pixels per inch buttons scale their measured widths to; by default the toolbar's.
    void SetPpiSource(std::function<int()> ASource) { FPpiSource = std::move(ASource); }
    int Ppi() const;
    // The toolbar as it paints itself: background and row separators.
    QImage RenderToolbar();
    // An item is freed: its entries leave the list (the item is not freed again).
    void ItemDestroyed(TvelToolItem *AItem);

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void contextMenuEvent(QContextMenuEvent *AEvent) override;

private:
    // Binds an unbound entry to the first child item of its name (ASCII letters in any case).
    void ResolveToolbarControl(TvelToolBarControl *AEntry);

    TvelToolBarControlList FControlList;
    int FRows = 1;
    bool FParentBackground = true;
    std::unique_ptr<TvelToolButtonSettings> FToolButtonSettings;
    bool FDisableAllButtons = false;
    bool FVertical = false;
    QPointer<QMenu> FPopupMenu;
    std::function<int()> FPpiSource;
    bool FArranging = false;
    bool FDestroying = false;
};

// The link of a tool button: the button follows a property of its action while it still holds
// the action's value.
class TvelToolButtonActionLink : public TvelActionLink
{
public:
    explicit TvelToolButtonActionLink(TvelToolButton *AClient);

    bool IsCaptionLinked() const override;
    bool IsEnabledLinked() const override;
    bool IsHintLinked() const override;
    bool IsImageIndexLinked() const override;
    bool IsVisibleLinked() const override;
    void SetCaption(const QString &Value) override;
    void SetEnabled(bool Value) override;
    void SetHint(const QString &Value) override;
    void SetImageIndex(TImageIndex Value) override;
    void SetVisible(bool Value) override;

private:
    TvelToolButton *FvelToolButton;
};

using TvelToolButtonEvent = TvelEvent<TvelToolButton *>;

// A button of a toolbar, standard or split, bound to an action or clicked through OnClick; it
// can drop down a menu as a whole or from its split part, and paints through the theme of its
// toolbar's controller.
class TvelToolButton : public TvelToolItem
{
public:
    explicit TvelToolButton(QWidget *AParent = nullptr, TvelToolBar *AToolbar = nullptr);
    ~TvelToolButton() override;

    TvelToolBar *ToolBar() const { return FToolBar.data(); }
    TMouseInButton MouseInButton() const { return FMouseInButton; }

    // The bound action, or none (also after the action was freed).
    TvelCustomAction *Action() const;
    void SetAction(TvelCustomAction *Value);
    QString Caption() const { return FCaption; }
    // A new caption re-arranges the toolbar, then repaints.
    void SetCaption(const QString &Value);
    QString Hint() const { return toolTip(); }
    void SetHint(const QString &Value) { setToolTip(Value); }
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    TToolButtonKind Kind() const { return FKind; }
    // A new kind re-arranges the toolbar.
    void SetKind(TToolButtonKind Value);
    bool ShowDisabled() const { return FShowDisabled; }
    void SetShowDisabled(bool Value) { FShowDisabled = Value; }
    TImageIndex ImageIndex() const { return FImageIndex; }
    void SetImageIndex(TImageIndex Value) { FImageIndex = Value; }
    // Weak references: a list or menu freed elsewhere reads as none.
    TvelImageList *Images() const { return FImages.data(); }
    void SetImages(TvelImageList *Value) { FImages = Value; }
    TvelImageList *InactiveImages() const { return FInactiveImages.data(); }
    void SetInactiveImages(TvelImageList *Value) { FInactiveImages = Value; }
    TvelImageList *DisabledImages() const { return FDisabledImages.data(); }
    void SetDisabledImages(TvelImageList *Value) { FDisabledImages = Value; }
    QMenu *DropdownMenu() const { return FDropdownMenu.data(); }
    void SetDropdownMenu(QMenu *Value) { FDropdownMenu = Value; }
    QMenu *SplitDropdownMenu() const { return FSplitDropdownMenu.data(); }
    void SetSplitDropdownMenu(QMenu *Value) { FSplitDropdownMenu = Value; }
    // Renames the toolbar's entry of this button along with it.
    void SetName(const QString &Value);
    // The button has a drop-down part: a standard button with a drop-down menu, or a split one.
    bool HasDropDown() const;

    TvelToolButtonEvent OnClick;
    // OnClick, else the action; nothing while the toolbar disables all buttons.
    virtual void Click();
    // The caption's width in the toolbar's font plus 8, with the drop-down part, scaled to the
    // toolbar's pixels per inch.
    virtual int CalcButtonWidth();
    void PaintButton(TvelCanvas &ACanvas, const TRect &ARect) override;
    // The record handed to the theme for ARect.
    TvelItemPaintData GetPaintData(const TRect &ARect) const;

protected:
    bool event(QEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;
    void enterEvent(QEnterEvent *AEvent) override;
    void leaveEvent(QEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void changeEvent(QEvent *AEvent) override;
    void ActionChange(TvelCustomAction *Sender, bool ACheckDefaults);

private:
    // Opens AMenu at APos (client coordinates); the button is released when it closes.
    void DropDown(QMenu *AMenu, const QPoint &APos);

    TMouseInButton FMouseInButton = mibFalse;
    QPointer<TvelToolBar> FToolBar;
    QPointer<TvelImageList> FImages;
    TImageIndex FImageIndex = -1;
    QPointer<QMenu> FDropdownMenu;
    QPointer<QMenu> FSplitDropdownMenu;
    bool FDown = false;
    QPointer<TvelImageList> FInactiveImages;
    QPointer<TvelImageList> FDisabledImages;
    TToolButtonKind FKind = tbkStandard;
    bool FShowDisabled = false;
    QString FCaption;
    std::unique_ptr<TvelToolButtonActionLink> FActionLink;
    bool FLeftDown = false;
    bool FMenuDropped = false;
};

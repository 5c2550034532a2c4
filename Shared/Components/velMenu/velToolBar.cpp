/*
 * Keeps an ordered list of entries, each pairing a name with a tool item, and lays those items out
 * on a toolbar that grows by rows. An entry can hold only a name, as ReadToolbarControls makes it;
 * it gets its item later, when an arrangement finds a child widget with that name. ArrangeItems
 * flows left-aligned items from left to right and wraps them, puts other items against the right
 * edge, and then sizes the bar to the row count. An item that is destroyed calls ItemDestroyed,
 * which takes its entries out of the list. An entry that is deleted frees its item unless that
 * item is already in its destructor. Buttons paint the toolbar's picture under them and then the
 * theme's toolbar item over it, and they follow an action only in the properties where they still
 * hold the action's value.
 */
#include "velToolBar.h"

#include "velMulDiv.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

TvelToolItem::TvelToolItem(QWidget *AParent) : QWidget(AParent) {}

TvelToolItem::~TvelToolItem()
{
    // Set first: while this item is being destroyed, ArrangeItems stops at it, and an entry that
    // still holds it will not delete it a second time.
    FDestroying = true;
    if (auto *toolbar = dynamic_cast<TvelToolBar *>(parentWidget()))
        toolbar->ItemDestroyed(this);
}

TvelToolBarControl::TvelToolBarControl(const QString &AControlName, TvelToolItem *AControl)
    : FControlName(AControlName), FControl(AControl)
{}

TvelToolBarControl::~TvelToolBarControl()
{
    // An item already running its destructor has reached here through ItemDestroyed, so deleting
    // it again is skipped.
    if (FControl && !FControl->Destroying())
        delete FControl.data();
}

// Valid indexes run from 0 to Count() - 1; anything else goes to RaiseListIndexError.
void TvelToolBarControlList::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        RaiseListIndexError(Index);
}

TvelToolBarControl *TvelToolBarControlList::GetToolBarControl(int Index) const
{
    CheckIndex(Index);
    return FEntries[static_cast<std::size_t>(Index)].get();
}

// The list takes ownership of Value; the entry it replaces frees its item unless that item is
// being destroyed.
void TvelToolBarControlList::SetToolBarControl(int Index, std::unique_ptr<TvelToolBarControl> Value)
{
    CheckIndex(Index);
    // The old entry leaves the list before it frees its item, which may look at the list.
    std::unique_ptr<TvelToolBarControl> old = std::move(FEntries[static_cast<std::size_t>(Index)]);
    FEntries[static_cast<std::size_t>(Index)] = std::move(Value);
}

int TvelToolBarControlList::Add(std::unique_ptr<TvelToolBarControl> AEntry)
{
    FEntries.push_back(std::move(AEntry));
    // The new entry's index, e.g. 3 when the list held 3 entries.
    return Count() - 1;
}

void TvelToolBarControlList::Insert(int Index, std::unique_ptr<TvelToolBarControl> AEntry)
{
    // Index may equal Count(), which appends: with 3 entries, 0 to 3 are accepted.
    if (Index < 0 || Index > Count())
        RaiseListIndexError(Index);
    FEntries.insert(FEntries.begin() + Index, std::move(AEntry));
}

void TvelToolBarControlList::Delete(int Index)
{
    CheckIndex(Index);
    // The entry is moved out and erased before it dies at the end of the scope, so the item it
    // frees no longer finds it in the list when that item calls ItemDestroyed.
    std::unique_ptr<TvelToolBarControl> entry = std::move(FEntries[static_cast<std::size_t>(Index)]);
    FEntries.erase(FEntries.begin() + Index);
}

void TvelToolBarControlList::Extract(int Index)
{
    CheckIndex(Index);
    // The entry lets go of its item first, so deleting the entry leaves the item alive.
    FEntries[static_cast<std::size_t>(Index)]->SetControl(nullptr);
    Delete(Index);
}

void TvelToolBarControlList::Exchange(int AIndex1, int AIndex2)
{
    CheckIndex(AIndex1);
    CheckIndex(AIndex2);
    // Only the ownership moves; the items keep their places until the next arrangement.
    std::swap(FEntries[static_cast<std::size_t>(AIndex1)], FEntries[static_cast<std::size_t>(AIndex2)]);
}

void TvelToolBarControlList::AddControlByName(const QString &AControlName)
{
    // A name already in the list, compared with SameTextAscii, is ignored, so reading the same
    // names twice adds no duplicates.
    for (const auto &entry : FEntries)
        if (SameTextAscii(entry->ControlName(), AControlName))
            return;
    // The entry has no item yet; ResolveToolbarControl fills it in at the next arrangement.
    Add(std::make_unique<TvelToolBarControl>(AControlName, nullptr));
}

void TvelToolButtonSettings::Changed()
{
    // A settings object with no toolbar only stores its values.
    if (FToolbar)
        FToolbar->ArrangeItemsUnlessUpdating();
}

void TvelToolButtonSettings::SetMaxButtonWidth(int Value)
{
    // An unchanged value returns early and causes no new arrangement.
    if (Value == FMaxButtonWidth)
        return;
    FMaxButtonWidth = Value;
    Changed();
}

void TvelToolButtonSettings::SetNoMaximumButtonWidth(bool Value)
{
    if (Value == FNoMaximumButtonWidth)
        return;
    FNoMaximumButtonWidth = Value;
    Changed();
}

void TvelToolButtonSettings::SetAutomaticButtonWidth(bool Value)
{
    if (Value == FAutomaticButtonWidth)
        return;
    FAutomaticButtonWidth = Value;
    Changed();
}

TvelToolBar::TvelToolBar(QWidget *AParent)
    : TvelMenuViewer(AParent), FToolButtonSettings(std::make_unique<TvelToolButtonSettings>(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Holds until the first complete ArrangeItems sets the height from the row count.
    setFixedHeight(36);
}

TvelToolBar::~TvelToolBar()
{
    FDestroying = true;
    // Entries are deleted from the end while this object is still a toolbar, and each frees its
    // item; FDestroying keeps ItemDestroyed and ArrangeItems from laying anything out.
    while (FControlList.Count() > 0)
        FControlList.Delete(FControlList.Count() - 1);
}

int TvelToolBar::Ppi() const
{
    // The injected source wins; otherwise the horizontal logical DPI of this widget is used.
    return FPpiSource ? FPpiSource() : logicalDpiX();
}

int TvelToolBar::AddToolbarControl(TvelToolItem *AControl)
{
    return InsertToolbarControl(FControlList.Count(), AControl);
}

int TvelToolBar::InsertToolbarControl(int AIndex, TvelToolItem *AControl)
{
    // Raises for a bad index before the item is reparented. The entry takes the item's current
    // objectName.
    FControlList.Insert(AIndex, std::make_unique<TvelToolBarControl>(AControl->objectName(), AControl));
    AControl->setParent(this);
    // Only the height is set here; the width comes from the arrangement.
    AControl->resize(AControl->width(), FToolButtonSettings->ButtonHeight());
    AControl->show();
    ArrangeItemsUnlessUpdating();
    return AIndex;
}

void TvelToolBar::RemoveButton(int AIndex)
{
    // Deleting the entry frees its item, and the item's destructor calls ItemDestroyed, which lays
    // out the rest again.
    FControlList.Delete(AIndex);
}

void TvelToolBar::ClearButtons()
{
    while (FControlList.Count() > 0)
        FControlList.Delete(FControlList.Count() - 1);
}

TvelToolItem *TvelToolBar::GetControl(int Index) const
{
    // Can be null for an entry that holds only a name not yet resolved.
    return FControlList.GetToolBarControl(Index)->Control();
}

void TvelToolBar::ExchangeControls(int AIndex1, int AIndex2)
{
    FControlList.Exchange(AIndex1, AIndex2);
    ArrangeItemsUnlessUpdating();
}

QStringList TvelToolBar::WriteToolbarControls() const
{
    QStringList names;
    // The names in toolbar order; ReadToolbarControls takes this list back.
    for (int i = 0; i < FControlList.Count(); ++i)
        names << FControlList.GetToolBarControl(i)->ControlName();
    return names;
}

void TvelToolBar::ReadToolbarControls(const QStringList &ANames)
{
    for (const QString &name : ANames)
        FControlList.AddControlByName(name);
}

void TvelToolBar::SetDisableAllButtons(bool Value)
{
    StoreAndRepaint(FDisableAllButtons, Value);
}

void TvelToolBar::SetParentBackground(bool Value)
{
    // FParentBackground itself is only stored here.
    FParentBackground = Value;
    // Opaque paints its own background; otherwise the parent's shows through.
    setAutoFillBackground(!Value);
}

void TvelToolBar::ScaleBy(int AMultiplier, int ADivider)
{
    // Each size is scaled with MulDiv, e.g. a button height of 22 scaled by 3/2 gives 33.
    FToolButtonSettings->SetButtonHeight(MulDiv(FToolButtonSettings->ButtonHeight(), AMultiplier, ADivider));
    FToolButtonSettings->SetMinButtonWidth(MulDiv(FToolButtonSettings->MinButtonWidth(), AMultiplier, ADivider));
    FToolButtonSettings->SetMaxButtonWidth(MulDiv(FToolButtonSettings->MaxButtonWidth(), AMultiplier, ADivider));
}

void TvelToolBar::ResolveToolbarControl(TvelToolBarControl *AEntry)
{
    // An entry that already holds an item keeps it.
    if (AEntry->Control())
        return;
    // Only direct children are searched, and the first TvelToolItem whose name matches wins; with
    // no match the entry stays empty.
    for (QObject *child : children())
        if (auto *item = dynamic_cast<TvelToolItem *>(child);
            item && SameTextAscii(item->objectName(), AEntry->ControlName())) {
            AEntry->SetControl(item);
            return;
        }
}

void TvelToolBar::ArrangeItems()
{
    // FArranging makes a nested call, made while items are being moved, return at once.
    if (FDestroying || FArranging)
        return;
    FArranging = true;
    const int buttonHeight = FToolButtonSettings->ButtonHeight();
    int limit = width();
    int x = 0;
    int row = 0;
    bool complete = true;
    for (int i = 0; i < FControlList.Count(); ++i) {
        TvelToolBarControl *entry = FControlList.GetToolBarControl(i);
        ResolveToolbarControl(entry);
        TvelToolItem *item = entry->Control();
        if (!item)
            continue;
        // An item inside its destructor stops the pass; rows and height stay as they were.
        if (item->Destroying()) {
            complete = false;
            break;
        }
        if (item->isHidden())
            continue;
        int w = 0;
        if (auto *button = dynamic_cast<TvelToolButton *>(item)) {
            w = button->CalcButtonWidth();
            // Minimum and maximum widths apply only when both NoMaximumButtonWidth and
            // AutomaticButtonWidth are off. Example: measured 30 with a drop-down, minimum 40 and
            // drop-down width 12 give 52, and a maximum of 50 then cuts that to 50.
            if (!FToolButtonSettings->NoMaximumButtonWidth() && !FToolButtonSettings->AutomaticButtonWidth()) {
                if (w < FToolButtonSettings->MinButtonWidth())
                    w = FToolButtonSettings->MinButtonWidth() +
                        (button->HasDropDown() ? FToolButtonSettings->DropDownWidth() : 0);
                if (w > FToolButtonSettings->MaxButtonWidth())
                    w = FToolButtonSettings->MaxButtonWidth();
            }
        }
        int left = 0;
        // Example for a bar 200 wide with left items 80, 80 and 60: the third starts at 160, and
        // 160 + 60 > 200, so it moves to row 1 at x = 0.
        if (item->Alignment() == tbaLeft) {
            // A row that holds nothing yet takes the item even when it is too wide.
            if (x > 0 && x + w > limit) {
                ++row;
                x = 0;
            }
            left = x;
            x += w;
        } else {
            // Items that are not left-aligned stay in the current row at the right end, and they
            // narrow the limit for every later item.
            left = limit - w;
            limit -= w;
        }
        // Rows are buttonHeight + 2 pixels apart; the 2-pixel gap holds the etched lines that
        // RenderToolbar draws.
        item->setGeometry(left, row * buttonHeight + 2 * row, w, buttonHeight);
    }
    if (complete) {
        FRows = row + 1;
        if (!FVertical)
            setFixedHeight(FRows * buttonHeight + 2 * FRows - 2);
    }
    FArranging = false;
    update();
}

void TvelToolBar::ItemDestroyed(TvelToolItem *AItem)
{
    // Walks backwards so that extracting an entry does not shift the indexes still to be visited.
    // Entries that match the item's name are removed too, even when they hold no item.
    for (int i = FControlList.Count() - 1; i >= 0; --i) {
        TvelToolBarControl *entry = FControlList.GetToolBarControl(i);
        if (entry->Control() == AItem || SameTextAscii(entry->ControlName(), AItem->objectName()))
            FControlList.Extract(i);
    }
    // While the toolbar itself is being destroyed nothing is laid out again.
    if (!FDestroying)
        ArrangeItemsUnlessUpdating();
}

void TvelToolBar::PaintBackground(TvelCanvas &ACanvas)
{
    if (TvelTheme *theme = Theme())
        theme->PaintMenuBackGround(ACanvas, TRect(0, 0, width(), height()), this, FRows);
}

QImage TvelToolBar::RenderToolbar()
{
    QImage image = DeviceImage(this, size());
    QPainter painter(&image);
    TvelCanvas canvas(painter);
    // With one row, or when vertical, the theme paints a one-row background and no lines are
    // drawn.
    if (FRows <= 1 || FVertical) {
        if (TvelTheme *theme = Theme())
            theme->PaintMenuBackGround(canvas, TRect(0, 0, width(), height()), this, 1);
        return image;
    }
    PaintBackground(canvas);
    // An etched line between the rows.
    for (int r = 1; r < FRows; ++r) {
        // Example with a button height of 22: for r = 1, y = 24, so lines go on 22 and 23, which
        // is the gap between row 0 (0 to 21) and row 1 (from 24).
        const int y = r * (FToolButtonSettings->ButtonHeight() + 2);
        canvas.Pen.Color = clBtnShadow;
        canvas.MoveTo(0, y - 2);
        canvas.LineTo(width(), y - 2);
        canvas.Pen.Color = clBtnHighlight;
        canvas.MoveTo(0, y - 1);
        canvas.LineTo(width(), y - 1);
    }
    return image;
}

void TvelToolBar::paintEvent(QPaintEvent *)
{
    // An exception from the theme is logged, so it never leaves the paint event.
    try {
        const QImage image = RenderToolbar();
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), image);
    } catch (const std::exception &e) {
        qWarning("Painting a toolbar failed: %s", e.what());
    }
}

void TvelToolBar::resizeEvent(QResizeEvent *AEvent)
{
    TvelMenuViewer::resizeEvent(AEvent);
    // The rows follow the new width.
    ArrangeItemsUnlessUpdating();
}

void TvelToolBar::mousePressEvent(QMouseEvent *AEvent)
{
    // The popup's PopupComponent property names this toolbar for the menu's handlers. Since the
    // base handler is skipped, the right button does nothing else here.
    if (AEvent->button() == Qt::RightButton && FPopupMenu) {
        FPopupMenu->setProperty("PopupComponent", QVariant::fromValue<QObject *>(this));
        FPopupMenu->popup(AEvent->globalPosition().toPoint());
        return;
    }
    TvelMenuViewer::mousePressEvent(AEvent);
}

void TvelToolBar::contextMenuEvent(QContextMenuEvent *AEvent)
{
    TvelMenuViewer::contextMenuEvent(AEvent);
    // Buttons still marked as under the pointer after the context menu get a sent Leave event,
    // which clears their hover look.
    for (QObject *child : children())
        if (auto *button = dynamic_cast<TvelToolButton *>(child); button && button->MouseInButton() != mibFalse) {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(button, &leave);
        }
    update();
}

TvelToolButtonActionLink::TvelToolButtonActionLink(TvelToolButton *AClient)
    : TvelActionLink(nullptr), FvelToolButton(AClient)
{}

bool TvelToolButtonActionLink::IsCaptionLinked() const
{
    // Linked only while the base link allows it and the button still holds the action's current
    // value. The setters below check this, so a value set on the button itself is kept.
    return TvelActionLink::IsCaptionLinked() && FvelToolButton->Caption() == Action()->Caption();
}

bool TvelToolButtonActionLink::IsEnabledLinked() const
{
    return TvelActionLink::IsEnabledLinked() && FvelToolButton->isEnabled() == Action()->Enabled();
}

bool TvelToolButtonActionLink::IsHintLinked() const
{
    return TvelActionLink::IsHintLinked() && FvelToolButton->Hint() == Action()->Hint();
}

bool TvelToolButtonActionLink::IsImageIndexLinked() const
{
    return TvelActionLink::IsImageIndexLinked() && FvelToolButton->ImageIndex() == Action()->ImageIndex();
}

bool TvelToolButtonActionLink::IsVisibleLinked() const
{
    // Compares whether the button is not hidden, which can differ from isVisible when its parent
    // is hidden.
    return TvelActionLink::IsVisibleLinked() && !FvelToolButton->isHidden() == Action()->Visible();
}

void TvelToolButtonActionLink::SetCaption(const QString &Value)
{
    if (IsCaptionLinked())
        FvelToolButton->SetCaption(Value);
}

void TvelToolButtonActionLink::SetEnabled(bool Value)
{
    if (IsEnabledLinked())
        FvelToolButton->setEnabled(Value);
}

void TvelToolButtonActionLink::SetHint(const QString &Value)
{
    if (IsHintLinked())
        FvelToolButton->SetHint(Value);
}

void TvelToolButtonActionLink::SetImageIndex(TImageIndex Value)
{
    if (IsImageIndexLinked())
        FvelToolButton->SetImageIndex(Value);
}

void TvelToolButtonActionLink::SetVisible(bool Value)
{
    if (IsVisibleLinked())
        FvelToolButton->setVisible(Value);
}

TvelToolButton::TvelToolButton(QWidget *AParent, TvelToolBar *AToolbar) : TvelToolItem(AParent)
{
    // An explicit toolbar wins; otherwise the parent if it is a toolbar. event() updates this when
    // the button is reparented.
    FToolBar = AToolbar ? AToolbar : dynamic_cast<TvelToolBar *>(AParent);
    // Mouse tracking delivers hover events without a pressed button.
    setMouseTracking(true);
}

TvelToolButton::~TvelToolButton() = default;

bool TvelToolButton::event(QEvent *AEvent)
{
    // A toolbar that becomes the parent becomes the button's toolbar.
    if (AEvent->type() == QEvent::ParentChange)
        if (auto *toolbar = dynamic_cast<TvelToolBar *>(parentWidget()))
            FToolBar = toolbar;
    return TvelToolItem::event(AEvent);
}

TvelCustomAction *TvelToolButton::Action() const
{
    return FActionLink ? FActionLink->Action() : nullptr;
}

void TvelToolButton::SetAction(TvelCustomAction *Value)
{
    // A null action drops the link and leaves the button's values as they are.
    if (!Value) {
        FActionLink.reset();
        return;
    }
    if (!FActionLink)
        FActionLink = std::make_unique<TvelToolButtonActionLink>(this);
    FActionLink->SetAction(Value);
    // While the action is loading, only values still at their defaults are overwritten.
    ActionChange(Value, Value->Loading());
}

void TvelToolButton::ActionChange(TvelCustomAction *Sender, bool ACheckDefaults)
{
    // A default here means an empty caption or hint, an image index of -1, and a button that is
    // enabled and not hidden; a button already disabled or hidden keeps that state.
    if (!ACheckDefaults || FCaption.isEmpty())
        SetCaption(Sender->Caption());
    if (!ACheckDefaults || isEnabled())
        setEnabled(Sender->Enabled());
    if (!ACheckDefaults || Hint().isEmpty())
        SetHint(Sender->Hint());
    if (!ACheckDefaults || FImageIndex == -1)
        FImageIndex = Sender->ImageIndex();
    if (!ACheckDefaults || !isHidden())
        setVisible(Sender->Visible());
}

void TvelToolButton::SetCaption(const QString &Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    // The caption sets the button's width, so the toolbar is laid out again.
    if (FToolBar)
        FToolBar->ArrangeItemsUnlessUpdating();
    update();
}

void TvelToolButton::SetDown(bool Value)
{
    if (Value == FDown)
        return;
    FDown = Value;
    update();
}

void TvelToolButton::SetKind(TToolButtonKind Value)
{
    if (Value == FKind)
        return;
    FKind = Value;
    // The kind decides whether the button has a drop-down part, which changes its width.
    if (FToolBar)
        FToolBar->ArrangeItemsUnlessUpdating();
}

void TvelToolButton::SetName(const QString &Value)
{
    // Renames the first entry that still carries the old name, so the name list keeps pointing at
    // this button. This has to run before setObjectName, and here names are compared exactly.
    if (FToolBar) {
        const TvelToolBarControlList &list = FToolBar->ControlList();
        for (int i = 0; i < list.Count(); ++i)
            if (list.GetToolBarControl(i)->ControlName() == objectName()) {
                list.GetToolBarControl(i)->SetControlName(Value);
                break;
            }
    }
    setObjectName(Value);
}

bool TvelToolButton::HasDropDown() const
{
    // A split button always has a drop-down part; a standard one has it only with a drop-down
    // menu.
    return (FDropdownMenu && FKind == tbkStandard) || FKind == tbkSplit;
}

void TvelToolButton::Click()
{
    // When the toolbar disables all buttons, neither OnClick nor the action runs.
    if (FToolBar && FToolBar->DisableAllButtons())
        return;
    if (OnClick.Assigned())
        OnClick(this);
    else if (FActionLink)
        FActionLink->Execute(nullptr);
}

int TvelToolButton::CalcButtonWidth()
{
    // Measured in design pixels, then scaled once to the toolbar's density.
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    // About 3780 dots per metre, i.e. 96 DPI, so the text is measured in design pixels.
    image.setDotsPerMeterX(qRound(96 / 0.0254));
    image.setDotsPerMeterY(qRound(96 / 0.0254));
    QPainter painter(&image);
    TvelCanvas canvas(painter);
    int dropDown = 0;
    if (FToolBar) {
        canvas.Font = FToolBar->CanvasFont();
        dropDown = FToolBar->ToolButtonSettings()->DropDownWidth();
    }
    const int w = canvas.TextWidth(FCaption) + 8 + (HasDropDown() ? dropDown : 0);
    // Example: text 50 + padding 8 + drop-down 12 = 70, which gives 105 at 144 PPI. Without a
    // toolbar the button's own DPI is used.
    return MulDiv(w, FToolBar ? FToolBar->Ppi() : logicalDpiX(), 96);
}

TvelItemPaintData TvelToolButton::GetPaintData(const TRect &ARect) const
{
    TvelItemPaintData data;
    InitItemPaintData(data);
    data.ItemRect = ARect;
    data.Caption = FCaption;
    data.MenuItemStatus = umsNormal;
    data.ShortCut = 0;
    data.Enabled = isEnabled();
    data.Selected = FMouseInButton == mibButton || FMouseInButton == mibSplitButton;
    data.Down = FDown || FLeftDown;
    data.Images = FImages.data();
    data.ImageIndex = FImageIndex;
    data.ShowMenuCaptions = FToolBar && FToolBar->ToolButtonSettings()->ShowButtonCaption();
    data.ShowMenuImages = true;
    data.ShowMenuNumbers = false;
    data.HasDropDownMenu = HasDropDown();
    data.Toolbar = FToolBar.data();
    // With GrayedNoFocus an enabled button never looks hovered or pressed; it uses the inactive
    // images unless it is actually pressed or under the pointer.
    if (data.Enabled && FToolBar && FToolBar->ToolButtonSettings()->GrayedNoFocus()) {
        if (!data.Down && !data.Selected)
            data.Images = FInactiveImages.data();
        data.Selected = false;
        data.Down = false;
    }
    // Disabled images replace any other images, but only when they are set.
    if ((!data.Enabled || FShowDisabled) && FDisabledImages)
        data.Images = FDisabledImages.data();
    return data;
}

void TvelToolButton::PaintButton(TvelCanvas &ACanvas, const TRect &ARect)
{
    TvelTheme *theme = FToolBar ? FToolBar->Theme() : nullptr;
    if (theme)
        theme->PaintToolbarItem(ACanvas, GetPaintData(ARect));
}

void TvelToolButton::paintEvent(QPaintEvent *)
{
    // Without a visible toolbar there is no background to copy, so nothing is painted.
    if (!FToolBar || !FToolBar->isVisible())
        return;
    try {
        // The toolbar's own picture under the button, then the button over it.
        QImage image = FToolBar->RenderToolbar().copy(geometry());
        {
            QPainter painter(&image);
            TvelCanvas canvas(painter);
            canvas.Font = FToolBar->CanvasFont();
            PaintButton(canvas, TRect(0, 0, width(), height()));
        }
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), image);
    } catch (const std::exception &e) {
        qWarning("Painting a toolbar button failed: %s", e.what());
    }
}

void TvelToolButton::enterEvent(QEnterEvent *AEvent)
{
    TvelToolItem::enterEvent(AEvent);
    FMouseInButton = mibButton;
    // The split part counts as entered when the pointer comes in over the last DropDownWidth
    // pixels.
    if (FKind == tbkSplit && FToolBar &&
        AEvent->position().x() >= width() - FToolBar->ToolButtonSettings()->DropDownWidth())
        FMouseInButton = mibSplitButton;
    update();
}

void TvelToolButton::leaveEvent(QEvent *AEvent)
{
    FMouseInButton = mibFalse;
    update();
    TvelToolItem::leaveEvent(AEvent);
}

void TvelToolButton::DropDown(QMenu *AMenu, const QPoint &APos)
{
    // Marks the press as used by the menu, so the release will not click.
    FMenuDropped = true;
    connect(
        AMenu, &QMenu::aboutToHide, this,
        [this] {
            FMouseInButton = mibFalse;
            FLeftDown = false;
            update();
        },
        Qt::SingleShotConnection);
    AMenu->popup(mapToGlobal(APos));
}

void TvelToolButton::mousePressEvent(QMouseEvent *AEvent)
{
    TvelToolItem::mousePressEvent(AEvent);
    if (AEvent->button() != Qt::LeftButton)
        return;
    try {
        // The pressed look is shown even when all buttons are disabled; Click rejects the click
        // later.
        FLeftDown = true;
        FMenuDropped = false;
        update();
        if (FToolBar && FToolBar->DisableAllButtons())
            return;
        const int dropDown = FToolBar ? FToolBar->ToolButtonSettings()->DropDownWidth() : 0;
        // A standard button with a menu opens it under its bottom-left corner from anywhere on it.
        // A split button opens its menu only when pressed on the drop-down part, to the right of
        // width() - dropDown.
        if (FKind == tbkStandard && FDropdownMenu)
            DropDown(FDropdownMenu, QPoint(0, height()));
        else if (FKind == tbkSplit && FSplitDropdownMenu && AEvent->position().x() > width() - dropDown)
            DropDown(FSplitDropdownMenu, QPoint(width() - dropDown, height()));
    } catch (const std::exception &e) {
        qWarning("A toolbar button press failed: %s", e.what());
    }
}

void TvelToolButton::mouseReleaseEvent(QMouseEvent *AEvent)
{
    TvelToolItem::mouseReleaseEvent(AEvent);
    if (AEvent->button() != Qt::LeftButton)
        return;
    // A click needs a left press that opened no menu and a release inside the button.
    const bool clicked = FLeftDown && !FMenuDropped && rect().contains(AEvent->position().toPoint());
    FLeftDown = false;
    update();
    try {
        if (clicked)
            Click();
    } catch (const std::exception &e) {
        qWarning("A toolbar button click failed: %s", e.what());
    }
}

void TvelToolButton::changeEvent(QEvent *AEvent)
{
    // Enabled state and font both change how the theme draws the button.
    if (AEvent->type() == QEvent::EnabledChange || AEvent->type() == QEvent::FontChange)
        update();
    TvelToolItem::changeEvent(AEvent);
}

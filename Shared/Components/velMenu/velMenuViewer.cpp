/*
 * Implements owner-drawn menu bars, menu panels and the popup windows of their sub-menus on Qt
 * widgets. TvelControlViewer holds display settings and repaints when one changes. TvelMenuViewer
 * keeps weak pointers to the items it shows and records each item's place and pointer state in
 * that item's view data. It paints everything into an off-screen image and draws that image at
 * ClientOrigin. A sub-menu is opened through DoPopup, at once or after the popup timer, and
 * TvelPopupView::Popup builds it as a child widget of the viewer that opened it, sizes it, places
 * it on the monitor and queues its animation. Monitor geometry and the foreground test can be
 * replaced process-wide through static hooks.
 */
#include "velMenuViewer.h"

#include "velMenuAnimation.h"
#include "velMenuEditorEx.h"
#include "velThemePaint.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <set>

namespace {

// A function-local static, so one hook is shared by every viewer in the process; while it is
// empty, MonitorRect falls back to the screen.
std::function<TRect()> &MonitorRectSource()
{
    static std::function<TRect()> source;
    return source;
}

// The same process-wide hook for the foreground test; while it is empty, InForeground asks Qt for
// the application state.
std::function<bool()> &ForegroundSource()
{
    static std::function<bool()> source;
    return source;
}

// DoPopup asks this before opening a sub-menu, so no sub-menu opens while the program is in the
// background.
bool InForeground()
{
    if (const auto &source = ForegroundSource())
        return source();
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

// Dereferences each item's view data without a null check; every caller passes ShownItems, which
// has already dropped freed items.
template <typename F> void ForEachViewData(const QList<TvelBaseItemEx *> &AItems, F AFunction)
{
    for (TvelBaseItemEx *item : AItems)
        AFunction(*item->ViewData());
}

} // namespace

// The size is raised to at least 1 x 1, so a client area that ClientSize clamps to zero still
// gives an image a painter can open.
QImage DeviceImage(const QWidget *AWidget, const QSize &ASize)
{
    QImage image(ASize.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Pixels per inch become dots per metre (one inch is 0.0254 m), e.g. 96 dpi gives
    // qRound(3779.5) = 3780. QPainter converts font point sizes with these values, so text
    // measured in the image matches text on the widget.
    image.setDotsPerMeterX(qRound(AWidget->logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(AWidget->logicalDpiY() / 0.0254));
    return image;
}

TvelControlViewer::TvelControlViewer(QWidget *AParent) : QWidget(AParent)
{
    // Strong focus lets a click give keyboard focus, so Escape reaches keyPressEvent. Mouse
    // tracking delivers mouseMoveEvent with no button held, which the hover logic needs.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

// Unmatched ends clamp the count back to 0 and do nothing else. Items are arranged only when the
// count drops from 1 to 0, so nested update blocks arrange once.
void TvelControlViewer::EndUpdate()
{
    if (FUpdateCount <= 0) {
        FUpdateCount = 0;
        return;
    }
    if (--FUpdateCount == 0)
        ArrangeItems();
}

void TvelControlViewer::ArrangeItemsUnlessUpdating()
{
    if (FUpdateCount == 0)
        ArrangeItems();
}

void TvelControlViewer::SetShowImages(bool Value)
{
    StoreAndRepaint(FShowImages, Value);
}

// Unlike the other setters, this one stores the list as a weak pointer and does not repaint.
void TvelControlViewer::SetImages(TvelImageList *Value)
{
    FImages = Value;
}

void TvelControlViewer::SetShowMenuNumbers(bool Value)
{
    StoreAndRepaint(FShowMenuNumbers, Value);
}

void TvelControlViewer::SetLookAndFeelController(TvelLookAndFeelController *Value)
{
    // The raw pointer is wrapped first because StoreAndRepaint deduces one type T from both the
    // field and the value.
    StoreAndRepaint(FLookAndFeelController, QPointer<TvelLookAndFeelController>(Value));
}

void TvelControlViewer::SetShowCaptions(bool Value)
{
    StoreAndRepaint(FShowCaptions, Value);
}

TvelTheme *TvelControlViewer::Theme() const
{
    return FLookAndFeelController ? FLookAndFeelController->MenuTheme() : nullptr;
}

void TvelControlViewer::changeEvent(QEvent *AEvent)
{
    // Only a repaint: the item layout is not recalculated here.
    if (AEvent->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(AEvent);
}

QImage TvelControlViewer::MeasureImage() const
{
    return DeviceImage(this, QSize(1, 1));
}

TvelFont TvelControlViewer::CanvasFont() const
{
    const QFont f = font();
    TvelFont result;
    result.Name = f.family();
    // A font set in pixels reports pointSize() -1, so its pixel size is converted: 16 px at 96 dpi
    // gives 16 * 72 / 96 = 12 pt. std::max keeps a zero dpi from dividing by zero.
    result.Size = f.pointSize() > 0 ? f.pointSize() : qRound(f.pixelSize() * 72.0 / std::max(1, logicalDpiY()));
    result.Style = (f.bold() ? TFontStyles(fsBold) : 0u) | (f.italic() ? TFontStyles(fsItalic) : 0u) |
                   (f.underline() ? TFontStyles(fsUnderline) : 0u) | (f.strikeOut() ? TFontStyles(fsStrikeOut) : 0u);
    return result;
}

TvelMenuViewer::TvelMenuViewer(QWidget *AParent) : TvelControlViewer(AParent), FPopupTimer(new QTimer(this))
{
    // The timer repeats, but DoPopup stops it first thing, so each scheduled item fires at most
    // once.
    FPopupTimer->setInterval(400);
    connect(FPopupTimer, &QTimer::timeout, this, [this] {
        // Exceptions are caught here because they must not propagate into Qt's event loop.
        try {
            DoPopup();
        } catch (const std::exception &e) {
            qWarning("Opening a sub-menu failed: %s", e.what());
        }
    });
    // Leaving the application closes the open menus.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState AState) {
        if (AState != Qt::ApplicationActive)
            ClosePopup();
    });
}

TvelMenuViewer::~TvelMenuViewer()
{
    // Items shown by this viewer are told to forget it before the viewer goes away.
    ClearMenuItems();
}

// The image and painter live only for the duration of the call, so the canvas must not be kept
// after AFunction returns. Its result is passed back; callers that need none return 0.
template <typename F> auto TvelMenuViewer::Measure(F AFunction) const
{
    QImage image = MeasureImage();
    QPainter painter(&image);
    TvelCanvas canvas(painter);
    canvas.Font = CanvasFont();
    return AFunction(canvas);
}

void TvelMenuViewer::AddMenuItem(TvelBaseItemEx *AItem)
{
    // No duplicate check: adding an item twice lists it twice.
    AItem->ViewData()->View = this;
    FMenuItems.append(AItem);
}

void TvelMenuViewer::ClearMenuItems()
{
    // Only items whose view is still this viewer are reset, because an item's view may since have
    // been set to another viewer. The cast adjusts this to the IvelMenuView base so that the
    // pointers compare correctly under multiple inheritance.
    for (TvelBaseItemEx *item : ShownItems())
        if (item->ViewData()->View == static_cast<IvelMenuView *>(this))
            item->ViewData()->View = nullptr;
    FMenuItems.clear();
}

QList<TvelBaseItemEx *> TvelMenuViewer::ShownItems() const
{
    QList<TvelBaseItemEx *> items;
    for (const QPointer<TvelBaseItemEx> &item : FMenuItems)
        if (item)
            items.append(item.data());
    return items;
}

// Only a popup view has a parent viewer. A menu bar returns none even though it has a parent
// widget.
TvelMenuViewer *TvelMenuViewer::ParentViewer() const
{
    return ThemedControlKind() == tckPopupView ? dynamic_cast<TvelMenuViewer *>(parentWidget()) : nullptr;
}

// Walks up from AWidget through parent widgets. Popup creates each popup as a child widget of the
// viewer that opened it, so popups at any depth have this viewer as an ancestor.
bool TvelMenuViewer::InMenuChain(const QWidget *AWidget) const
{
    for (const QWidget *w = AWidget; w; w = w->parentWidget())
        if (w == this)
            return true;
    return false;
}

void TvelMenuViewer::SetMonitorRectSource(std::function<TRect()> ASource)
{
    MonitorRectSource() = std::move(ASource);
}

void TvelMenuViewer::SetForegroundSource(std::function<bool()> ASource)
{
    ForegroundSource() = std::move(ASource);
}

// A hook, if set, wins. Otherwise the chain is followed to its root, so every popup in the chain
// is placed on the root window's screen, then the primary screen, and then a fixed 1024 x 768 if
// there is no screen at all.
TRect TvelMenuViewer::MonitorRect() const
{
    if (const auto &source = MonitorRectSource())
        return source();
    const TvelMenuViewer *root = this;
    while (TvelMenuViewer *parent = root->ParentViewer())
        root = parent;
    QScreen *screen = root->window()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? QRectToRect(screen->geometry()) : TRect(0, 0, 1024, 768);
}

TvelMenuViewSettings TvelMenuViewer::ViewSettings() const
{
    // A snapshot of the settings the theme reads while painting items.
    TvelMenuViewSettings settings;
    settings.Theme = Theme();
    settings.PopupView = ThemedControlKind() == tckPopupView;
    settings.Images = Images();
    settings.RootImages = RootImages();
    settings.ShowCaptions = ShowCaptions();
    settings.ShowImages = ShowImages();
    settings.ShowMenuNumbers = ShowMenuNumbers();
    settings.ShowDropDownArrows = FShowDropDownArrows;
    settings.ShowSpine = FShowSpine;
    settings.PaintRootItems = FPaintRootItems;
    settings.MouseInClient = FMouseInClient;
    return settings;
}

void TvelMenuViewer::SetPaintRootItems(TPaintRootItems Value)
{
    StoreAndRepaint(FPaintRootItems, Value);
}

void TvelMenuViewer::SetShowDropDownArrows(bool Value)
{
    StoreAndRepaint(FShowDropDownArrows, Value);
}

void TvelMenuViewer::SetShowSpine(bool Value)
{
    StoreAndRepaint(FShowSpine, Value);
}

void TvelMenuViewer::CalculateColumns()
{
    // The base viewer shows a single column; TvelPopupView splits its entries into more columns.
    FColumns = 1;
}

void TvelMenuViewer::CalculateColumnWidth()
{
    // The single column takes the whole client width.
    FColumnWidth = ClientSize().width();
}

void TvelMenuViewer::LayoutItems()
{
    TvelTheme *theme = Theme();
    if (!theme)
        return;
    const QList<TvelBaseItemEx *> items = ShownItems();
    const QSize client = ClientSize();
    if (items.isEmpty())
        return;
    // Vertical layout: rows stack from y = 0 within each column, and y restarts at 0 when an
    // item's Column differs from the one before. This relies on CalculateColumns having set
    // Column.
    if (GetMenuOrientation() == moVertical) {
        const int s = theme->MenuColumnSeparatorWidth();
        int y = 0;
        // Starting from the first item's column keeps the first item from counting as a column
        // change.
        int column = items.first()->ViewData()->Column;
        Measure([&](TvelCanvas &ACanvas) {
            for (TvelBaseItemEx *item : items) {
                TvelMenuItemViewData &view = *item->ViewData();
                if (view.Column != column)
                    y = 0;
                column = view.Column;
                const int h = theme->MenuItemHeight(ACanvas, item);
                const int c = view.Column;
                // Columns are FColumnWidth wide with s pixels between them: with s = 4 and width
                // 100, column 1 spans 0..100 and column 2 spans (1 * 104) = 104 to (2 * 100 + 4) =
                // 204.
                view.PaintRect = TRect((c - 1) * (s + FColumnWidth), y, c * FColumnWidth + (c - 1) * s, y + h);
                y += h;
            }
            return 0;
        });
        // The empty area below the last column's entries, in that column only, so that its
        // painting stays off the entries of the columns beside it.
        if (y < client.height())
            FMenuRect = TRect((column - 1) * (s + FColumnWidth), y, client.width(), client.height());
        else
            FMenuRect = TRect(0, 0, 0, 0);
    } else if (FPaintRootItems == priAsToolbar) {
        // Toolbar layout: each separator takes a fixed 8 pixels, and the rest of the width is
        // shared among the other entries.
        int separators = 0;
        for (TvelBaseItemEx *item : items)
            if (dynamic_cast<TvelSeparatorMenuItemEx *>(item))
                ++separators;
        const int others = static_cast<int>(items.size()) - separators;
        // A row of separators alone has no entries to share the width among.
        const int w = others > 0 ? (client.width() - 8 * separators) / others : 0;
        // r counts the pixels left over by the integer division. The loop decrements r before it
        // decides whether an entry gets one extra pixel.
        int r = others > 0 ? (client.width() - 8 * separators) % others : 0;
        int x = 0;
        for (TvelBaseItemEx *item : items) {
            if (dynamic_cast<TvelSeparatorMenuItemEx *>(item)) {
                item->ViewData()->PaintRect = TRect(x, 0, x + 8, client.height());
                x += 8;
                continue;
            }
            if (r > 0)
                --r;
            const int extra = r > 0 ? 1 : 0;
            item->ViewData()->PaintRect = TRect(x, 0, x + w + extra, client.height());
            x += w + extra;
        }
    } else {
        // Plain horizontal bar: each entry is as wide as its caption plus 12 pixels, laid out from
        // the left.
        int x = 0;
        Measure([&](TvelCanvas &ACanvas) {
            for (TvelBaseItemEx *item : items) {
                if (dynamic_cast<TvelSeparatorMenuItemEx *>(item)) {
                    // An empty rectangle, so ItemAt and the press and hover tests never hit a
                    // separator.
                    item->ViewData()->PaintRect = TRect();
                    continue;
                }
                const int width = theme->MenuItemWidth(ACanvas, item->Caption()) + 12;
                item->ViewData()->PaintRect = TRect(x, 0, x + width, client.height());
                x += width;
            }
            return 0;
        });
    }
}

void TvelMenuViewer::SchedulePopup(TvelBaseItemEx *AItem)
{
    // Hovering further over the same item does not restart the delay. A different item restarts
    // the full interval.
    if (AItem == FPopupItem)
        return;
    FPopupTimer->start();
    FPopupItem = AItem;
}

void TvelMenuViewer::CancelPopup()
{
    FPopupTimer->stop();
    FPopupItem = nullptr;
}

void TvelMenuViewer::FreePopupView()
{
    // The member is cleared before Release runs, so code re-entered during Release sees no open
    // popup. The local QPointer skips a view that has already been deleted.
    QPointer<TvelPopupView> view = FPopupView;
    FPopupView = nullptr;
    if (view)
        view->Release();
}

void TvelMenuViewer::ClosePopup()
{
    FForceOpen = false;
    FPopupTimer->stop();
    // Item flags are reset only when a popup was actually open. The pending and active items are
    // forgotten either way.
    if (FPopupView) {
        FreePopupView();
        if (FActivePopupItem) {
            TvelMenuItemViewData &view = *FActivePopupItem->ViewData();
            view.MouseOver = false;
            view.MouseDown = false;
            view.SubMenuOpen = false;
        }
    }
    FPopupItem = nullptr;
    FActivePopupItem = nullptr;
    update();
}

void TvelMenuViewer::CloseInnermostPopup()
{
    if (!FPopupView)
        return;
    // Recurses down the chain: the viewer whose popup has no popup of its own is the one that
    // closes it, so only the deepest popup goes.
    if (FPopupView->PopupView())
        FPopupView->CloseInnermostPopup();
    else
        ClosePopup();
}

void TvelMenuViewer::DoPopup()
{
    FPopupTimer->stop();
    if (FPopupView) {
        // The sub-menu that is already open stays open; a popup for a different item is freed
        // first.
        if (FPopupItem == FActivePopupItem)
            return;
        FreePopupView();
    }
    TvelBaseItemEx *item = FPopupItem.data();
    // A sub-menu opens only for an enabled container item while the program is in the foreground;
    // in any other case the active item is cleared.
    if (item && dynamic_cast<IMenuItemContainer *>(item) && item->Enabled() && InForeground()) {
        if (FActivePopupItem)
            FActivePopupItem->ViewData()->SubMenuOpen = false;
        FActivePopupItem = item;
        item->ViewData()->SubMenuOpen = true;
        const TRect r = item->ViewData()->PaintRect;
        // A vertical menu opens the sub-menu at the item's top-right corner, and a horizontal bar
        // opens it at the bottom-left. ClientOrigin turns client coordinates into widget
        // coordinates before mapping to the screen.
        const QPoint corner = GetMenuOrientation() == moVertical ? QPoint(r.Right, r.Top) : QPoint(r.Left, r.Bottom);
        FPopupView = TvelPopupView::Popup(this, mapToGlobal(corner + ClientOrigin()), item);
    } else {
        if (FActivePopupItem)
            FActivePopupItem->ViewData()->SubMenuOpen = false;
        FActivePopupItem = nullptr;
    }
    update();
}

void TvelMenuViewer::MouseLeft()
{
    // While a context menu from RightButtonUp is up, leaving keeps the hover state, because the
    // menu itself covers the viewer.
    if (FShowingPopupMenu)
        return;
    CancelPopup();
    ForEachViewData(ShownItems(), [this](TvelMenuItemViewData &AView) {
        AView.MouseOver = false;
        // Items keep their open sub-menu mark while a popup is still shown.
        if (!FPopupView)
            AView.SubMenuOpen = false;
    });
    update();
}

void TvelMenuViewer::PaintBackground(TvelCanvas &ACanvas)
{
    if (TvelTheme *theme = Theme())
        theme->PaintMenuBackGround(ACanvas, TRect(0, 0, width(), height()), this, 1);
}

TvelBaseItemEx *TvelMenuViewer::ItemAt(const QPoint &APoint) const
{
    // The first match wins; items with empty rectangles never match.
    for (TvelBaseItemEx *item : ShownItems())
        if (item->ViewData()->PaintRect.Contains(APoint.x(), APoint.y()))
            return item;
    return nullptr;
}

QImage TvelMenuViewer::RenderClient()
{
    const QSize size = ClientSize();
    QImage image = DeviceImage(this, size);
    QPainter painter(&image);
    TvelCanvas canvas(painter);
    canvas.Font = CanvasFont();
    TvelItemPaintData data;
    InitItemPaintData(data);
    const TRect client(0, 0, size.width(), size.height());
    // Without a controller, a placeholder is drawn instead of the menu. With a controller the
    // theme may still be null, hence the checks on theme below.
    if (!LookAndFeelController()) {
        canvas.Brush.Color = clBtnFace;
        canvas.FillRect(client);
        canvas.Brush.Style = bsClear;
        canvas.Font.Color = clBlack;
        TRect box = client;
        canvas.DrawText(QStringLiteral("No Theme Controller Assigned"), box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return image;
    }
    TvelTheme *theme = Theme();
    if (FDrawOwnBackground)
        PaintBackground(canvas);
    const QList<TvelBaseItemEx *> items = ShownItems();
    if (!items.isEmpty()) {
        for (TvelBaseItemEx *item : items)
            item->Paint(canvas);
        if (theme) {
            const int s = theme->MenuColumnSeparatorWidth();
            // Each separator fills the gap left of its column.
            for (int c = 2; c <= FColumns; ++c) {
                // With column width 100 and s = 4, c = 2 gives left = 104 - 4 = 100 and a
                // rectangle of 100..103, which is the gap between column 1 (ending at 100) and
                // column 2 (starting at 104).
                const int left = (c - 1) * (FColumnWidth + s) - s;
                theme->PaintColumnSeparator(canvas, TRect(left, 0, left + s - 1, size.height()));
            }
        }
    } else {
        canvas.Brush.Style = bsClear;
        TRect box = client;
        canvas.DrawText(QStringLiteral("%1 items").arg(0), box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // The empty-space rectangle comes from the last LayoutItems.
    data.ItemRect = FMenuRect;
    data.Images = Images();
    if (theme)
        theme->PaintEmptyMenuSpace(canvas, data);
    return image;
}

void TvelMenuViewer::paintEvent(QPaintEvent *)
{
    try {
        const QImage image = RenderClient();
        QPainter painter(this);
        // The client image goes at ClientOrigin, which is (0, 0) for a bar and inside the border
        // for a popup.
        painter.drawImage(ClientOrigin(), image);
    } catch (const std::exception &e) {
        qWarning("Painting a menu failed: %s", e.what());
    }
}

void TvelMenuViewer::mousePressEvent(QMouseEvent *AEvent)
{
    QWidget::mousePressEvent(AEvent);
    // Qt reports widget coordinates, while item rectangles are in client coordinates.
    const QPoint p = AEvent->position().toPoint() - ClientOrigin();
    ForEachViewData(ShownItems(),
                    [&p](TvelMenuItemViewData &AView) { AView.MouseDown = AView.PaintRect.Contains(p.x(), p.y()); });
    update();
}

void TvelMenuViewer::mouseMoveEvent(QMouseEvent *AEvent)
{
    QWidget::mouseMoveEvent(AEvent);
    try {
        const QPoint p = AEvent->position().toPoint() - ClientOrigin();
        const QList<TvelBaseItemEx *> items = ShownItems();
        TvelBaseItemEx *hoveredBefore = nullptr;
        // The last item still marked from the previous move; it is compared at the end so that a
        // repaint happens only when the hovered item changes.
        for (TvelBaseItemEx *item : items)
            if (item->ViewData()->MouseOver)
                hoveredBefore = item;
        bool overAny = false;
        for (TvelBaseItemEx *item : items) {
            TvelMenuItemViewData &view = *item->ViewData();
            if (!view.PaintRect.Contains(p.x(), p.y())) {
                view.MouseOver = false;
                continue;
            }
            overAny = true;
            const bool changed = !view.MouseOver;
            view.MouseOver = true;
            // The tooltip is hidden only when the pointer enters a new item, not on each move
            // within it.
            if (changed)
                QToolTip::hideText();
            if (OpenSubMenusOnHover()) {
                SchedulePopup(item);
            } else if (FForceOpen && item != FActivePopupItem) {
                ClosePopup();
                FForceOpen = true;
                FPopupItem = item;
                item->OpenSubMenu();
            }
        }
        TvelBaseItemEx *hovered = nullptr;
        if (!overAny) {
            // Off every item: the pending popup is cancelled, and only the active item keeps its
            // open sub-menu mark.
            CancelPopup();
            for (TvelBaseItemEx *item : ShownItems()) {
                item->ViewData()->MouseOver = false;
                item->ViewData()->SubMenuOpen = item == FActivePopupItem;
            }
        } else {
            for (TvelBaseItemEx *item : ShownItems())
                if (item->ViewData()->MouseOver)
                    hovered = item;
        }
        if (hovered != hoveredBefore)
            update();
    } catch (const std::exception &e) {
        qWarning("Following the pointer failed: %s", e.what());
    }
}

void TvelMenuViewer::mouseReleaseEvent(QMouseEvent *AEvent)
{
    QWidget::mouseReleaseEvent(AEvent);
    // RightButtonUp runs code outside this viewer, so ItemAt is consulted only if the viewer still
    // exists afterwards.
    QPointer<TvelMenuViewer> self = this;
    try {
        setFocus(Qt::MouseFocusReason);
        const QPoint p = AEvent->position().toPoint() - ClientOrigin();
        if (AEvent->button() == Qt::RightButton)
            RightButtonUp(p);
        TvelBaseItemEx *item = self ? ItemAt(p) : nullptr;
        if (!item || !item->Enabled() || AEvent->button() != Qt::LeftButton)
            return;
        // In click mode the click arms FForceOpen, so that mouseMoveEvent then opens the sub-menus
        // of the items it passes over.
        if (!OpenSubMenusOnHover())
            FForceOpen = true;
        FPopupItem = item;
        // Only the clicked item's area is repainted, translated from client to widget coordinates.
        update(RectToQRect(item->ViewData()->PaintRect).translated(ClientOrigin()));
        item->Click();
    } catch (const std::exception &e) {
        qWarning("A menu click failed: %s", e.what());
    }
}

QMenu *TvelMenuViewer::ItemPopupMenu(TvelBaseItemEx *AItem)
{
    std::set<const TvelComponent *> visited;
    // Walks up the chain of item parents. The visited set ends the walk if the chain loops back on
    // itself.
    for (TvelComponent *c = AItem; c && visited.insert(c).second;) {
        if (auto *item = dynamic_cast<TvelBaseItemEx *>(c)) {
            if (item->PopupMenu())
                return item->PopupMenu();
            c = item->Parent();
        } else if (auto *editor = dynamic_cast<TvelMenuEditorEx *>(c)) {
            return editor->PopupMenu();
        } else {
            break;
        }
    }
    return nullptr;
}

void TvelMenuViewer::RightButtonUp(const QPoint &APoint)
{
    TvelBaseItemEx *item = ItemAt(APoint);
    QMenu *menu = item ? ItemPopupMenu(item) : nullptr;
    if (!menu)
        return;
    // The property tells the menu's handlers which item it was opened on.
    menu->setProperty("PopupComponent", QVariant::fromValue<QObject *>(item));
    FShowingPopupMenu = true;
    // Guarded by a QPointer because the menu may hide or be destroyed after this viewer is gone.
    const auto shown = [self = QPointer<TvelMenuViewer>(this)] {
        if (self)
            self->FShowingPopupMenu = false;
    };
    // Single-shot connections, so each fires at most once for this popup. Whichever comes first,
    // hiding or destruction, clears the flag.
    connect(menu, &QMenu::aboutToHide, this, shown, Qt::SingleShotConnection);
    connect(menu, &QObject::destroyed, this, shown, Qt::SingleShotConnection);
    // The open sub-menu is closed only while a sub-menu popup is still pending on the timer.
    if (FPopupTimer->isActive()) {
        FPopupTimer->stop();
        ClosePopup();
    }
    menu->popup(mapToGlobal(APoint + ClientOrigin()));
}

void TvelMenuViewer::enterEvent(QEnterEvent *AEvent)
{
    QWidget::enterEvent(AEvent);
    // The flag is passed to the theme through ViewSettings.
    FMouseInClient = true;
    MouseEntered();
}

void TvelMenuViewer::leaveEvent(QEvent *AEvent)
{
    QWidget::leaveEvent(AEvent);
    FMouseInClient = false;
    MouseLeft();
}

void TvelMenuViewer::keyPressEvent(QKeyEvent *AEvent)
{
    QWidget::keyPressEvent(AEvent);
    // The base handler ignores the event, so it is accepted here. Escape closes only the deepest
    // open popup.
    if (AEvent->key() == Qt::Key_Escape) {
        AEvent->accept();
        CloseInnermostPopup();
    }
}

void TvelMenuViewer::focusOutEvent(QFocusEvent *AEvent)
{
    QWidget::focusOutEvent(AEvent);
    // Focus that moves into a popup opened from this viewer stays in the menu.
    const QWidget *next = QApplication::focusWidget();
    if (next && next != this && InMenuChain(next))
        return;
    // Focus that has really left the menu: every item's state is reset and the open popup is
    // freed.
    ForEachViewData(ShownItems(), [](TvelMenuItemViewData &AView) {
        AView.MouseOver = false;
        AView.MouseDown = false;
        AView.SubMenuOpen = false;
    });
    FreePopupView();
    FPopupItem = nullptr;
    update();
}

TvelPopupView::TvelPopupView(TvelMenuViewer *AParentView) : TvelMenuViewer(AParentView)
{
    // A frameless tool window that stays on top. Showing it without activation keeps the opener's
    // window active.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    SetDrawOwnBackground(true);
}

TvelPopupView::~TvelPopupView()
{
    ClearMenuItems();
}

void TvelPopupView::Release()
{
    // A second call does nothing. Popups opened from this one are closed first, and the animation
    // is stopped before the window is hidden.
    if (FReleased)
        return;
    FReleased = true;
    ClosePopup();
    StopMenuAnimation(this);
    hide();
    ClearMenuItems();
    deleteLater();
}

QPoint TvelPopupView::ClientOrigin() const
{
    TvelTheme *theme = Theme();
    // The x inset is the vertical border width and the y inset the horizontal one.
    return theme ? QPoint(theme->MenuBorderWidthVert(), theme->MenuBorderWidthHorz()) : QPoint(0, 0);
}

QSize TvelPopupView::ClientSize() const
{
    const QPoint origin = ClientOrigin();
    // Clamped at zero when the widget is smaller than its two borders.
    return QSize(std::max(0, width() - 2 * origin.x()), std::max(0, height() - 2 * origin.y()));
}

void TvelPopupView::CalculateColumns()
{
    TvelTheme *theme = Theme();
    const QList<TvelBaseItemEx *> items = ShownItems();
    FColumnHeight = 0;
    int column = 1;
    if (theme) {
        // The first column grows while the next entry still fits below the monitor height. With a
        // height of 1000 and entries 400 high, two entries stay in column 1 (FColumnHeight 800)
        // and the third starts column 2. Later columns are measured against FColumnHeight.
        const int monitorHeight = MonitorRect().Height();
        Measure([&](TvelCanvas &ACanvas) {
            int run = 0;
            for (TvelBaseItemEx *item : items) {
                const int h = theme->MenuItemHeight(ACanvas, item);
                if (column == 1) {
                    if (monitorHeight > FColumnHeight + h) {
                        FColumnHeight += h;
                        run += h;
                    } else {
                        column = 2;
                        run = 0;
                    }
                } else if (run + h < FColumnHeight) {
                    run += h;
                } else {
                    ++column;
                    run = 0;
                }
                item->ViewData()->Column = column;
            }
            return 0;
        });
    }
    FColumns = column;
}

void TvelPopupView::CalculateColumnWidth()
{
    TvelTheme *theme = Theme();
    FColumnWidth = 0;
    if (!theme)
        return;
    TvelImageList *images = Images();
    FColumnWidth = Measure([&](TvelCanvas &ACanvas) {
        int widest = 0;
        for (TvelBaseItemEx *item : ShownItems()) {
            // Each entry needs its caption, 25 pixels and the spine. A shortcut adds its text plus
            // 25, menu numbers add the width of a two-digit "XX." plus 4, and images add the image
            // width plus 4. An empty popup ends up 0 wide.
            int w = theme->MenuItemWidth(ACanvas, item->Caption()) + 25 + theme->MenuSpineWidth(ACanvas, images);
            if (item->ShortCut() != 0)
                w += theme->MenuItemWidth(ACanvas, ShortCutToText(item->ShortCut())) + 25;
            if (ShowMenuNumbers())
                w += theme->MenuItemWidth(ACanvas, QStringLiteral("XX.")) + 4;
            if (images && ShowImages())
                w += images->Width() + 4;
            widest = std::max(widest, w);
        }
        return widest;
    });
}

TvelPopupView *TvelPopupView::Popup(TvelMenuViewer *AParentView, const QPoint &APoint, TvelBaseItemEx *AMenuItem)
{
    // The opener is the new view's parent widget, so deleting the opener deletes the popup as
    // well.
    auto *view = new TvelPopupView(AParentView);
    view->SetImages(AParentView->Images());
    view->SetShowImages(AParentView->ShowImages());
    view->SetShowMenuNumbers(AParentView->ShowMenuNumbers());
    view->SetShowSpine(AParentView->ShowSpine());
    view->SetLookAndFeelController(AParentView->LookAndFeelController());
    view->setFont(AParentView->font());

    if (auto *container = dynamic_cast<IMenuItemContainer *>(AMenuItem)) {
        for (int i = 0; i < container->Count(); ++i) {
            TvelBaseItemEx *child = container->GetItem(i);
            if (!child->Visible())
                continue;
            if (dynamic_cast<TvelSeparatorMenuItemEx *>(child)) {
                const QList<TvelBaseItemEx *> taken = view->ShownItems();
                // A separator is dropped when it would come first, when it is the container's last
                // child, or when it would follow another separator.
                if (taken.isEmpty() || i == container->Count() - 1 ||
                    dynamic_cast<TvelSeparatorMenuItemEx *>(taken.last()))
                    continue;
            }
            // Cleared so that entries do not show hover or open marks left over from an earlier
            // opening.
            child->ViewData()->SubMenuOpen = false;
            child->ViewData()->MouseOver = false;
            view->AddMenuItem(child);
        }
        // Removes separators left at the end, for example one that was followed only by hidden
        // children; each removed separator also forgets its view.
        while (!view->FMenuItems.isEmpty() && dynamic_cast<TvelSeparatorMenuItemEx *>(view->FMenuItems.last().data()))
            view->FMenuItems.takeLast().data()->ViewData()->View = nullptr;
    }

    // The order matters: the width comes first, then the columns, then the size, and LayoutItems
    // last, because it reads FColumnWidth and each item's Column.
    view->CalculateColumnWidth();
    view->CalculateColumns();
    TvelTheme *theme = view->Theme();
    const int borderVert = theme ? theme->MenuBorderWidthVert() : 0;
    const int borderHorz = theme ? theme->MenuBorderWidthHorz() : 0;
    const int separator = theme ? theme->MenuColumnSeparatorWidth() : 0;
    // For example, borders of 2, column width 100, two columns and a separator width of 4 give 4 +
    // 200 + 4 = 208.
    const int width = 2 * borderVert + view->FColumnWidth * view->FColumns + separator * (view->FColumns - 1);
    const int height = 2 * borderHorz + view->FColumnHeight;
    view->resize(width, height);
    view->LayoutItems();

    const TRect monitor = view->MonitorRect();
    int y = APoint.y();
    // Kept on the monitor: above its bottom edge, and never above its top.
    if (monitor.Bottom < y + height)
        y = monitor.Bottom - height;
    y = std::max(y, monitor.Top);
    int x = APoint.x();
    // On right overflow, a nested popup ends at the parent's x plus the width of all the parent's
    // columns but its last. A popup opened from a bar ends at the monitor's right edge.
    if (monitor.Right < x + width) {
        if (auto *parent = dynamic_cast<TvelPopupView *>(AParentView))
            x = (parent->FColumns - 1) * parent->FColumnWidth + parent->x() - width;
        else
            x = monitor.Right - width;
    }
    if (theme) {
        // The theme's offset is added after the monitor checks.
        const QPoint offset = theme->MenuPopupOffset(AParentView);
        x += offset.x();
        y += offset.y();
    }
    view->move(x, y);
    // Focus is requested so that Escape typed while the popup is up reaches it.
    view->setFocus(Qt::PopupFocusReason);

    TvelLookAndFeelController *controller = view->LookAndFeelController();
    // Without a controller, the view blends in and animates to the right and downwards.
    const bool blend = controller ? controller->Blend() : true;
    const TvelAnimationDirection directions = controller ? controller->AnimationDirection() : (adRight | adDown);
    // Queued, so the animation starts only after Popup has returned and DoPopup has stored the
    // view.
    QMetaObject::invokeMethod(
        view,
        [guard = QPointer<TvelPopupView>(view), blend, directions] {
            // A view already closed again is not brought in.
            if (guard && !guard->Released())
                StartMenuAnimation(guard, 150, blend, directions);
        },
        Qt::QueuedConnection);
    return view;
}

void TvelPopupView::paintEvent(QPaintEvent *)
{
    try {
        // The border covers the whole widget, and the client image is drawn over it at
        // ClientOrigin.
        QImage image = DeviceImage(this, size());
        {
            QPainter painter(&image);
            TvelCanvas canvas(painter);
            if (TvelTheme *theme = Theme())
                theme->PaintMenuBorder(canvas, TRect(0, 0, width(), height()));
            painter.drawImage(ClientOrigin(), RenderClient());
        }
        // The first painter's scope has ended, so it has finished with the image before the image
        // is drawn onto the widget.
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), image);
    } catch (const std::exception &e) {
        qWarning("Painting a popup menu failed: %s", e.what());
    }
}

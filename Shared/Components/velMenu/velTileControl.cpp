/*
 * Tiles are child widgets that mirror an action's caption, enabled state, hint, visibility, help
 * context and image index through an action link. Each tile draws itself off-screen through the
 * look-and-feel controller's menu theme, and on hover fades a lighten level in and out. The tile
 * control holds the ordered tile list and, for each tile, a data entry with its position and size.
 * EndUpdate matches tiles to the action list, ArrangeTiles works out the entries, and
 * ApplyTileBounds moves the widgets to them. Keyboard focus is a grid cell that is compared with
 * each tile's own grid position.
 */
#include "velTileControl.h"

#include "velMulDiv.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

// Design sizes at 96 ppi, before the window-width scale. A fade has 25 lighten levels, one every 5
// ms, so it takes about 125 ms.
constexpr int BaseTileWidth = 240;
constexpr int BaseTileHeight = 160;
constexpr int FadeSteps = 25;
constexpr int FadeInterval = 5;

// The dot density travels with the image, so a font given in points is drawn at the layout's
// density. An inch is 0.0254 metres, so 96 ppi gives 3780 dots per metre.
QImage OffScreenImage(const QSize &ASize, int APpi)
{
    QImage image(ASize, QImage::Format_RGB32);
    const int dotsPerMetre = qRound(APpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return image;
}

} // namespace

// Each linked check also needs the tile's current value to equal the action's. Once a tile's value
// has been changed separately, the tile no longer follows the action for that property.
bool TvelTileActionLink::IsCaptionLinked() const
{
    return TvelMMActionLink::IsCaptionLinked() && FvelTile->Caption() == Action()->Caption();
}

bool TvelTileActionLink::IsEnabledLinked() const
{
    return TvelMMActionLink::IsEnabledLinked() && FvelTile->Enabled() == Action()->Enabled();
}

bool TvelTileActionLink::IsHintLinked() const
{
    return TvelMMActionLink::IsHintLinked() && FvelTile->Hint() == Action()->Hint();
}

bool TvelTileActionLink::IsVisibleLinked() const
{
    return TvelMMActionLink::IsVisibleLinked() && !FvelTile->isHidden() == Action()->Visible();
}

bool TvelTileActionLink::IsHelpContextLinked() const
{
    return TvelMMActionLink::IsHelpContextLinked() && FvelTile->HelpContext() == Action()->HelpContext();
}

bool TvelTileActionLink::IsImageIndexLinked() const
{
    return TvelMMActionLink::IsImageIndexLinked() && Action()->ImageIndex() == FvelTile->ImageIndex();
}

// A setter passes a value on only while the matching Is...Linked check holds.
void TvelTileActionLink::SetCaption(const QString &Value)
{
    if (IsCaptionLinked())
        FvelTile->SetCaption(Value);
}

void TvelTileActionLink::SetEnabled(bool Value)
{
    if (IsEnabledLinked())
        FvelTile->SetEnabled(Value);
}

void TvelTileActionLink::SetHint(const QString &Value)
{
    if (IsHintLinked())
        FvelTile->SetHint(Value);
}

void TvelTileActionLink::SetVisible(bool Value)
{
    if (IsVisibleLinked())
        FvelTile->SetVisibleFlag(Value);
}

void TvelTileActionLink::SetHelpContext(THelpContext Value)
{
    if (IsHelpContextLinked())
        FvelTile->SetHelpContext(Value);
}

void TvelTileActionLink::SetImageIndex(TImageIndex Value)
{
    if (IsImageIndexLinked())
        FvelTile->SetImageIndex(Value);
}

TvelTile::TvelTile(QWidget *AOwner) : QWidget(AOwner)
{
    // The tile paints its whole area, so nothing is erased under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

// The tile control, when given, is the parent. Otherwise AOwner is. Without any parent the tile
// stays hidden.
TvelTile::TvelTile(QWidget *AOwner, TvelTileControl *ATileControl)
    : TvelTile(ATileControl ? static_cast<QWidget *>(ATileControl) : AOwner)
{
    FTileControl = ATileControl;
    if (parentWidget())
        show();
}

// FDestroying stops repaints while the tile is being torn down. The control drops the tile from
// its list and its data map, so it keeps no pointer to it.
TvelTile::~TvelTile()
{
    FDestroying = true;
    if (FTileControl)
        FTileControl->ForgetTile(this);
}

TvelCustomAction *TvelTile::Action() const
{
    return FActionLink ? FActionLink->Action() : nullptr;
}

// A null action drops the link entirely. The link is made on first use, and its values are copied
// with default checking while the action is still loading.
void TvelTile::SetAction(TvelCustomAction *Value)
{
    if (!Value) {
        FActionLink.reset();
        return;
    }
    if (!FActionLink)
        FActionLink = std::make_unique<TvelTileActionLink>(this);
    FActionLink->SetAction(Value);
    ActionChange(Value, Value->Loading());
}

// With ACheckDefaults, only values still at their defaults are taken: empty caption or hint, image
// -1, help context 0. Enabled is taken only while the tile is enabled, and visibility only while
// it is not hidden. The menu number goes back to -1, so the next GetPaintData reads it again.
void TvelTile::ActionChange(TvelCustomAction *Sender, bool ACheckDefaults)
{
    if (!Sender)
        return;
    if (!ACheckDefaults || FCaption.isEmpty())
        SetCaption(Sender->Caption());
    if (!ACheckDefaults || Enabled())
        SetEnabled(Sender->Enabled());
    if (!ACheckDefaults || Hint().isEmpty())
        SetHint(Sender->Hint());
    if (!ACheckDefaults || !isHidden())
        SetVisibleFlag(Sender->Visible());
    FMenuNumber = -1;
    if (!ACheckDefaults || FImageIndex == -1)
        FImageIndex = Sender->ImageIndex();
    if (!ACheckDefaults || FHelpContext == 0)
        FHelpContext = Sender->HelpContext();
}

void TvelTile::SetVisibleFlag(bool Value)
{
    // A tile without a parent is not a window of its own: it is only ever hidden.
    if (parentWidget() || !Value)
        setVisible(Value);
}

void TvelTile::SetCaption(const QString &Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    if (!FDestroying)
        update();
}

void TvelTile::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    update();
}

void TvelTile::SetDown(bool Value)
{
    if (Value == FDown)
        return;
    FDown = Value;
    update();
}

void TvelTile::SetIsFocused(bool Value)
{
    if (Value == FFocused)
        return;
    FFocused = Value;
    update();
}

// Nothing happens while the parent control disables all buttons. An OnClick handler takes
// precedence over executing the action.
void TvelTile::Click()
{
    const auto *control = dynamic_cast<const TvelTileControl *>(parentWidget());
    if (control && control->DisableAllButtons())
        return;
    if (OnClick.Assigned())
        OnClick(this);
    else if (FActionLink)
        FActionLink->Execute(nullptr);
}

// Builds what the theme's tile painter needs from the tile's current state. The item rectangle is
// inset 3 pixels on each side.
TvelItemPaintData TvelTile::GetPaintData()
{
    TvelItemPaintData data;
    data.ItemRect = TRect(3, 3, width() - 3, height() - 3);
    data.Caption = FCaption;
    // The menu number is read from the action only once and cached; text that is not a number
    // caches 0. With no such action it stays -1 and is tried again on the next paint. Numbers
    // below 1 are not shown.
    if (FMenuNumber == -1) {
        if (const auto *action = dynamic_cast<const TvelMMAction *>(Action())) {
            bool ok = false;
            const int number = action->MenuNumber().toInt(&ok);
            FMenuNumber = ok ? number : 0;
        }
    }
    data.ShowMenuNumbers = FMenuNumber >= 1;
    if (data.ShowMenuNumbers)
        data.MenuNumber = FMenuNumber;
    data.MenuItemStatus = umsNormal;
    data.ShortCut = 0;
    data.Enabled = Enabled();
    data.Selected = FMouseInButton == mibButton || FMouseInButton == mibSplitButton;
    data.Down = FLeftDown;
    data.Picture = FPicture;
    data.ImageIndex = FImageIndex;
    data.ShowMenuCaptions = FTileControl && FTileControl->TileSettings()->ShowCaption();
    data.ShowMenuImages = FShowImage;
    data.HasChilds = FHasSubMenu;
    data.BGGradientDirection = gdVertical;
    const QFont tileFont = font();
    data.FontName = tileFont.family();
    data.FontStyle = (tileFont.bold() ? fsBold : 0u) | (tileFont.italic() ? fsItalic : 0u) |
                     (tileFont.underline() ? fsUnderline : 0u) | (tileFont.strikeOut() ? fsStrikeOut : 0u);
    // Wider tiles get a larger font. A 240-pixel tile has an item width of 234, which adds 3
    // points. A 126-pixel tile has an item width of 120, which adds 1.
    const int width = data.ItemRect.Width();
    const int bonus = width >= 200 ? 3 : width >= 160 ? 2 : width >= 120 ? 1 : 0;
    // A font given in pixels counts in points at the layout's density, as a form's font height does.
    const int ppi = FTileControl ? FTileControl->Ppi() : logicalDpiX();
    // For example, a 16-pixel font at 96 ppi counts as 12 points.
    const int points = tileFont.pointSize() > 0 ? tileFont.pointSize() : MulDiv(tileFont.pixelSize(), 72, ppi);
    data.FontSize = points + bonus;
    data.Lighten = 0;
    return data;
}

// The tile colour fills the whole image first. The theme paints over it, and then the focus frame
// goes on top.
QImage TvelTile::RenderTile(const TvelItemPaintData &APaintData)
{
    const int ppi = FTileControl ? FTileControl->Ppi() : logicalDpiX();
    QImage image = OffScreenImage(size(), ppi);
    QPainter painter(&image);
    TvelCanvas canvas(painter);
    canvas.Font.Name = font().family();
    canvas.Font.Size = 12;
    canvas.Brush.Color = FColor;
    canvas.Pen.Color = FColor;
    canvas.FillRect(TRect(0, 0, width(), height()));
    TvelLookAndFeelController *controller = FTileControl ? FTileControl->LookAndFeelController() : nullptr;
    if (controller && controller->MenuTheme())
        controller->MenuTheme()->PaintTile(canvas, APaintData);
    if (FFocused) {
        // Two pixels of the design, so the frame keeps its weight on a denser screen.
        const int frame = MulDiv(2, ppi, 96);
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = FFocusRectangleColor;
        canvas.FillRect(TRect(0, 0, width(), frame));
        canvas.FillRect(TRect(0, height() - frame, width(), height()));
        canvas.FillRect(TRect(0, 0, frame, height()));
        canvas.FillRect(TRect(width() - frame, 0, width(), height()));
    }
    return image;
}

// Without a theme nothing is drawn. Because of the opaque-paint attribute, the old content then
// stays. FLighten replaces the zero set by GetPaintData, and paint errors are logged instead of
// leaving the event handler.
void TvelTile::paintEvent(QPaintEvent *)
{
    TvelLookAndFeelController *controller = FTileControl ? FTileControl->LookAndFeelController() : nullptr;
    if (FDestroying || !controller || !controller->MenuTheme())
        return;
    try {
        TvelItemPaintData data = GetPaintData();
        data.Lighten = FLighten;
        const QImage image = RenderTile(data);
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), image);
    } catch (const std::exception &e) {
        qWarning("Tile paint failed: %s", e.what());
    }
}

// One timer is reused. Stopping it and dropping its connections to the tile means a fade in and a
// fade out never run at the same time.
void TvelTile::PrepareFadeTimer()
{
    if (!FFadeTimer) {
        FFadeTimer = new QTimer(this);
        FFadeTimer->setInterval(FadeInterval);
    }
    FFadeTimer->stop();
    FFadeTimer->disconnect(this);
}

void TvelTile::StartFadeIn()
{
    PrepareFadeTimer();
    connect(FFadeTimer, &QTimer::timeout, this, &TvelTile::FadeInStep);
    // Each fade starts from step 0, whatever the current lighten level is.
    FFadingStep = 0;
    FFadeTimer->start();
}

void TvelTile::StartFadeOut()
{
    PrepareFadeTimer();
    connect(FFadeTimer, &QTimer::timeout, this, &TvelTile::FadeOutStep);
    FFadingStep = 0;
    FFadeTimer->start();
}

void TvelTile::FadeInStep()
{
    FadeStep(true);
}

void TvelTile::FadeOutStep()
{
    FadeStep(false);
}

// Fading in, FLighten goes from 1 to 25. Fading out, it goes from 24 down to 0. On the tick after
// the last step the timer is released; the next fade makes a new one. repaint draws at once
// instead of waiting for the event loop.
void TvelTile::FadeStep(bool AIn)
{
    if (FDestroying)
        return;
    if (FFadingStep >= FadeSteps) {
        if (FFadeTimer) {
            FFadeTimer->stop();
            FFadeTimer->deleteLater();
            FFadeTimer = nullptr;
        }
        return;
    }
    ++FFadingStep;
    FLighten = AIn ? FFadingStep : FadeSteps - FFadingStep;
    repaint();
}

void TvelTile::enterEvent(QEnterEvent *AEvent)
{
    QWidget::enterEvent(AEvent);
    FMouseInButton = mibButton;
    StartFadeIn();
}

void TvelTile::leaveEvent(QEvent *AEvent)
{
    QWidget::leaveEvent(AEvent);
    FMouseInButton = mibFalse;
    StartFadeOut();
}

// A right press opens the tile's popup menu at the cursor. It tags the menu with the tile under
// "PopupComponent" and goes no further. A left press marks the tile as down, which GetPaintData
// reports.
void TvelTile::mousePressEvent(QMouseEvent *AEvent)
{
    if (AEvent->button() == Qt::RightButton) {
        if (QMenu *menu = FPopupMenu.data()) {
            window()->activateWindow();
            menu->setProperty("PopupComponent", QVariant::fromValue<QObject *>(this));
            menu->popup(QCursor::pos());
        }
        return;
    }
    QWidget::mousePressEvent(AEvent);
    if (AEvent->button() == Qt::LeftButton) {
        FLeftDown = true;
        repaint();
    }
}

// A click needs a left press on this tile and a release inside its rectangle. Moving off the tile
// before releasing cancels it.
void TvelTile::mouseReleaseEvent(QMouseEvent *AEvent)
{
    QWidget::mouseReleaseEvent(AEvent);
    if (AEvent->button() != Qt::LeftButton || !FLeftDown)
        return;
    FLeftDown = false;
    QPointer<TvelTile> self = this;
    try {
        if (rect().contains(AEvent->position().toPoint()))
            Click();
    } catch (const std::exception &e) {
        qWarning("Tile click failed: %s", e.what());
    }
    // The click may have freed the tile.
    if (self)
        update();
}

void TvelTile::changeEvent(QEvent *AEvent)
{
    QWidget::changeEvent(AEvent);
    if (AEvent->type() == QEvent::EnabledChange)
        update();
}

TvelTileControl::TvelTileControl(QWidget *AParent)
    : QWidget(AParent), FTileSettings(std::make_unique<TvelTileSettings>(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    // The control starts 36 pixels tall and keeps its width.
    resize(width(), 36);
}

TvelTileControl::~TvelTileControl()
{
    FDestroying = true;
    // Tiles are children; they go now, while the control can still hear of it. A tile has no
    // meta-object of its own, so findChildren would take every child widget for one.
    QList<TvelTile *> tiles;
    for (QObject *child : children())
        if (auto *tile = dynamic_cast<TvelTile *>(child))
            tiles.append(tile);
    qDeleteAll(tiles);
}

// Arranging and applying do nothing while FUpdating is set, so it must be cleared first. Syncing
// then creates or removes tiles before positions are worked out, and positions are worked out
// before the widgets are moved.
void TvelTileControl::EndUpdate()
{
    FUpdating = false;
    SyncTiles();
    ArrangeTiles();
    ApplyTileBounds();
    update();
}

// Only the list is changed. The tile's data entry is made by the next ArrangeTiles.
void TvelTileControl::AddTile(TvelTile *ATile)
{
    if (ATile)
        FTileList.append(ATile);
}

// Each tile leaves both containers before it is deleted, so its destructor's ForgetTile finds
// nothing left to remove.
void TvelTileControl::ClearTiles()
{
    while (!FTileList.isEmpty()) {
        TvelTile *tile = FTileList.takeFirst();
        FTileDataList.remove(tile);
        delete tile;
    }
}

void TvelTileControl::ForgetTile(TvelTile *ATile)
{
    FTileList.removeAll(ATile);
    FTileDataList.remove(ATile);
}

void TvelTileControl::CheckIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= TileCount())
        throw EvelArgumentOutOfRange(QStringLiteral("Argument out of range"));
}

TvelTile *TvelTileControl::GetTile(int AIndex) const
{
    CheckIndex(AIndex);
    return FTileList.at(AIndex);
}

// Positions live in each tile's data entry. The new order therefore shows after the next
// ArrangeTiles.
void TvelTileControl::ExchangeControls(int AIndex1, int AIndex2)
{
    CheckIndex(AIndex1);
    CheckIndex(AIndex2);
    FTileList.swapItemsAt(AIndex1, AIndex2);
    ApplyTileBounds();
}

void TvelTileControl::SetDisableAllButtons(bool Value)
{
    if (Value == FDisableAllButtons)
        return;
    FDisableAllButtons = Value;
    update();
}

// The old controller's destroyed signal no longer repaints this control.
void TvelTileControl::SetLookAndFeelController(TvelLookAndFeelController *Value)
{
    if (Value == FLookAndFeelController)
        return;
    disconnect(FControllerGone);
    FLookAndFeelController = Value;
    // A controller that goes leaves the control without one, repainted.
    if (Value)
        FControllerGone = connect(Value, &QObject::destroyed, this, [this] { update(); });
    update();
}

void TvelTileControl::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    update();
}

// A callback, when set, supplies the width or the density in place of the window frame or the
// widget's own logical DPI.
int TvelTileControl::MainWindowWidth() const
{
    return FMainWindowWidthSource ? FMainWindowWidthSource() : window()->frameGeometry().width();
}

int TvelTileControl::Ppi() const
{
    return FPpiSource ? FPpiSource() : logicalDpiX();
}

// Buckets by main window width. For example, a 1366-pixel window scales tiles to 0.75.
double TvelTileControl::TileScale(int AMainWindowWidth)
{
    if (AMainWindowWidth >= 1600)
        return 1.0;
    if (AMainWindowWidth >= 1440)
        return 0.9;
    if (AMainWindowWidth >= 1280)
        return 0.75;
    return 0.65;
}

// For example, a 1366-pixel window at 144 ppi: 240 × 0.75 = 180, which gives 270 pixels; 160 ×
// 0.75 = 120, which gives 180.
QSize TvelTileControl::TileSize(int AMainWindowWidth, int APpi)
{
    const double scale = TileScale(AMainWindowWidth);
    return QSize(MulDiv(RoundHalfToEven(BaseTileWidth * scale), APpi, 96),
                 MulDiv(RoundHalfToEven(BaseTileHeight * scale), APpi, 96));
}

// For example, a margin of 10 at scale 0.65 is 6.5. This rounds to even, giving 6, which stays 6
// at 96 ppi.
int TvelTileControl::ScaledMargin(int AMargin, int AMainWindowWidth, int APpi)
{
    return MulDiv(RoundHalfToEven(AMargin * TileScale(AMainWindowWidth)), APpi, 96);
}

// With no tile actions, the tiles present keep their widgets but their data entries are reset.
// Otherwise there is one tile per action in the same order. Missing tiles are made as shown
// children, extras are removed from the end, and each tile gets its action before OnSetTileAction
// runs.
void TvelTileControl::SyncTiles()
{
    if (FTileActions.isEmpty()) {
        if (!FTileList.isEmpty()) {
            FTileDataList.clear();
            for (TvelTile *tile : FTileList)
                FTileDataList.insert(tile, TTileData());
        }
        return;
    }
    while (FTileList.size() < FTileActions.size()) {
        auto *tile = new TvelTile(this, this);
        FTileList.append(tile);
        FTileDataList.insert(tile, TTileData());
    }
    while (FTileList.size() > FTileActions.size()) {
        TvelTile *tile = FTileList.last();
        FTileDataList.remove(tile);
        FTileList.removeLast();
        delete tile;
    }
    for (int i = 0; i < FTileActions.size(); ++i) {
        TvelTile *tile = FTileList.at(i);
        tile->SetAction(FTileActions.at(i));
        if (OnSetTileAction.Assigned())
            OnSetTileAction(this, tile);
    }
}

// Every pass starts again from the first tile, and a pass fails as soon as a tile's bottom reaches
// the client's bottom edge. For example, with a 1000×500 client, 240×160 tiles, a 10-pixel margin
// and 10 tiles, only 3 tiles fit across. The third row starts at y = 350, and 350 + 160 is not
// below 500. The limits 5, 6 and 99 per row change nothing, so the tiles shrink until they fit.
void TvelTileControl::ArrangeTiles()
{
    if (FDestroying || FUpdating || FTileList.isEmpty())
        return;
    const int mainWidth = MainWindowWidth();
    const int ppi = Ppi();
    const QSize size = TileSize(mainWidth, ppi);
    int w = size.width();
    int h = size.height();
    FTileDetailsChanged = true;
    const QPoint margin(ScaledMargin(FTileMarginX, mainWidth, ppi), ScaledMargin(FTileMarginY, mainWidth, ppi));
    if (margin != FTileMargin) {
        FTileMargin = margin;
        FTileDetailsChanged = true;
    }
    const int mx = margin.x();
    const int my = margin.y();
    const int clientWidth = width();
    const int clientHeight = height();

    // Passes allow 4, 5, 6 and then any number of tiles per row at full size, then shrink the
    // tiles by 2 pixels a pass until every tile fits above the bottom edge.
    FTileMaxInRow = 4;
    while (w > 0 && h > 0) {
        FRows = 0;
        int x = mx;
        int y = my;
        int column = 1;
        bool allFit = true;
        for (TvelTile *tile : std::as_const(FTileList)) {
            // A tile added outside BeginUpdate and EndUpdate gets its entry here.
            TTileData &entry = FTileDataList[tile];
            entry.Position = QPoint(x, y);
            entry.Size = QPoint(w, h);
            // Rows and columns are counted from zero. This grid position is what focus and TileAt
            // go by.
            tile->SetTilePos(column - 1, FRows);
            x += w + mx;
            ++column;
            // A row wraps at the per-row limit or when the next tile would pass the client's right
            // edge. FRows counts the wraps.
            if (column > FTileMaxInRow || clientWidth < x + w) {
                column = 1;
                x = mx;
                y += h + my;
                ++FRows;
            }
            if (!(entry.Position.y() + h < clientHeight)) {
                allFit = false;
                break;
            }
        }
        if (allFit)
            break;
        // After the limit of 6 comes 99, which leaves only the width to wrap rows. Only then do
        // the tiles shrink. If the size reaches zero, the last pass's entries stay.
        if (FTileMaxInRow < 7) {
            ++FTileMaxInRow;
            if (FTileMaxInRow == 7)
                FTileMaxInRow = 99;
        } else if (FTileMaxInRow == 99) {
            w -= 2;
            h -= 2;
        }
    }
}

// Geometry is set only where it differs, so tiles already in place get no move or resize.
void TvelTileControl::ApplyTileBounds()
{
    if (FDestroying || FUpdating || FTileList.isEmpty() || !FTileDetailsChanged)
        return;
    for (TvelTile *tile : std::as_const(FTileList)) {
        const TTileData &entry = FTileDataList[tile];
        const QRect bounds(entry.Position.x(), entry.Position.y(), entry.Size.x(), entry.Size.y());
        if (tile->geometry() != bounds)
            tile->setGeometry(bounds);
    }
}

// A linear search by grid position. Null when no tile sits in that cell.
TvelTile *TvelTileControl::TileAt(const QPoint &APos) const
{
    for (TvelTile *tile : FTileList)
        if (tile->TilePos() == APos)
            return tile;
    return nullptr;
}

void TvelTileControl::RefreshFocus()
{
    for (TvelTile *tile : std::as_const(FTileList))
        tile->SetIsFocused(tile->TilePos() == FFocusedTile);
}

// OnKeyDown sees every key before handling. Left and Up only stop at zero. Right moves only onto
// an existing tile. Enter clicks the focused tile and returns before focus is refreshed, as do
// unhandled keys.
void TvelTileControl::keyPressEvent(QKeyEvent *AEvent)
{
    int key = AEvent->key();
    try {
        OnKeyDown(key, AEvent->modifiers());
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            for (TvelTile *tile : std::as_const(FTileList)) {
                if (tile->IsFocused()) {
                    // A disabled tile ignores Enter as it ignores the mouse.
                    if (tile->isEnabled())
                        tile->Click();
                    return;
                }
            }
            break;
        case Qt::Key_Left:
            if (FFocusedTile.x() > 0)
                FFocusedTile.rx() -= 1;
            break;
        case Qt::Key_Up:
            if (FFocusedTile.y() > 0)
                FFocusedTile.ry() -= 1;
            break;
        case Qt::Key_Right:
            if (TileAt(FFocusedTile + QPoint(1, 0)))
                FFocusedTile.rx() += 1;
            break;
        case Qt::Key_Down:
            // After moving down, the column moves left to the nearest one with a tile, for a short
            // last row. For example, with 3 tiles per row and 7 tiles, Down from cell (2,1) lands
            // on (0,2).
            if (FFocusedTile.y() < FRows) {
                FFocusedTile.ry() += 1;
                for (int column = FFocusedTile.x(); column >= 0; --column) {
                    if (TileAt(QPoint(column, FFocusedTile.y()))) {
                        FFocusedTile.setX(column);
                        break;
                    }
                }
            }
            break;
        default:
            QWidget::keyPressEvent(AEvent);
            return;
        }
        RefreshFocus();
    } catch (const std::exception &e) {
        qWarning("Tile key handling failed: %s", e.what());
    }
}

// Arranges again before taking focus, so the grid positions used by the keys are current.
void TvelTileControl::mousePressEvent(QMouseEvent *AEvent)
{
    QWidget::mousePressEvent(AEvent);
    ArrangeTiles();
    ApplyTileBounds();
    setFocus(Qt::MouseFocusReason);
}

// Only the frames go. The focused cell is kept, and its frame comes back on the next handled arrow
// key.
void TvelTileControl::focusOutEvent(QFocusEvent *AEvent)
{
    QWidget::focusOutEvent(AEvent);
    for (TvelTile *tile : std::as_const(FTileList))
        tile->SetIsFocused(false);
}

void TvelTileControl::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    ArrangeTiles();
    ApplyTileBounds();
}

// Skipped while updating, leaving the area as it was. Otherwise the control's colour fills it, and
// the background picture is stretched into a box in the bottom-right corner, 45 percent of the
// control's height tall.
void TvelTileControl::paintEvent(QPaintEvent *)
{
    if (FUpdating)
        return;
    QPainter painter(this);
    TvelCanvas canvas(painter);
    canvas.Brush.Color = FColor;
    canvas.Pen.Color = FColor;
    canvas.FillRect(TRect(0, 0, width(), height()));
    if (FBackgroundImage.isNull())
        return;
    const int a = RoundHalfToEven(0.45 * height());
    // The box takes its aspect ratio from the image list, or from the picture without one.
    const int boxWidth = FImageList ? FImageList->Width() : FBackgroundImage.width();
    const int boxHeight = FImageList ? FImageList->Height() : FBackgroundImage.height();
    // For example, a 400-pixel control gives a = 180. A 32×16 image list gives a ratio of 11.25,
    // so the box is 360 wide.
    const double ratio = boxHeight == 0 ? 1.0 : static_cast<double>(a) / boxHeight;
    const int b = RoundHalfToEven(boxWidth * ratio);
    canvas.StretchDraw(TRect(width() - b, height() - a, width(), height()), FBackgroundImage);
}

#pragma once

#include "velCanvas.h"
#include "velClasses.h"
#include "velLookAndFeel.h"
#include "velMenuActions.h"
#include "velMenuConsts.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QTimer;
class TvelTile;
class TvelTileControl;

// Where a tile goes in its control: Position is its top-left corner, Size.x() its width and
// Size.y() its height.
struct TTileData
{
    QPoint Position;
    QPoint Size;
    bool operator==(const TTileData &) const = default;
};

using TOnSetTileAction = TvelEvent<TvelTileControl *, TvelTile *>;
using TvelTileEvent = TvelEvent<TvelTile *>;
// A key pressed on the tile control; the handler may change the key.
using TvelKeyDownEvent = TvelEvent<int &, Qt::KeyboardModifiers>;

class TvelTileSettings
{
public:
    explicit TvelTileSettings(TvelTileControl *ATileControl) : FTileControl(ATileControl) {}
    TvelTileControl *TileControl() const { return FTileControl; }
    // Kept, but the layout's base tile is always 240 x 160.
    int Width() const { return FWidth; }
    void SetWidth(int Value) { FWidth = Value; }
    int Height() const { return FHeight; }
    void SetHeight(int Value) { FHeight = Value; }
    // The tiles draw their captions.
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool Value) { FShowCaption = Value; }

private:
    TvelTileControl *FTileControl;
    int FHeight = 160;
    int FWidth = 240;
    bool FShowCaption = false;
};

// The link of a tile: the tile follows a property of its action while it still holds the
// action's value, so a value the tile set itself survives a change of the action.
class TvelTileActionLink : public TvelMMActionLink
{
public:
    explicit TvelTileActionLink(TvelTile *AClient) : TvelMMActionLink(nullptr), FvelTile(AClient) {}

    bool IsCaptionLinked() const override;
    bool IsEnabledLinked() const override;
    bool IsHintLinked() const override;
    bool IsVisibleLinked() const override;
    bool IsHelpContextLinked() const override;
    bool IsImageIndexLinked() const override;
    void SetCaption(const QString &Value) override;
    void SetEnabled(bool Value) override;
    void SetHint(const QString &Value) override;
    void SetVisible(bool Value) override;
    void SetHelpContext(THelpContext Value) override;
    void SetImageIndex(TImageIndex Value) override;

private:
    TvelTile *FvelTile;
};

// A large button bound to a menu action, painted by the current theme of its control's
// look-and-feel controller; its colour fades lighter while the pointer rests on it.
class TvelTile : public QWidget
{
public:
    explicit TvelTile(QWidget *AOwner = nullptr);
    // Made for ATileControl: the control becomes its parent.
    TvelTile(QWidget *AOwner, TvelTileControl *ATileControl);
    ~TvelTile() override;

    TvelTileControl *TileControl() const { return FTileControl.data(); }

    // The bound action, or none (also after the action was freed).
    TvelCustomAction *Action() const;
    void SetAction(TvelCustomAction *Value);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    // Repaints on change; not painted.
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    // The tile's own enabled flag (a disabled parent does not clear it).
    bool Enabled() const { return !testAttribute(Qt::WA_Disabled); }
    void SetEnabled(bool Value) { setEnabled(Value); }
    // Stored only.
    int FormID() const { return FFormID; }
    void SetFormID(int Value) { FFormID = Value; }
    TColor FocusRectangleColor() const { return FFocusRectangleColor; }
    void SetFocusRectangleColor(TColor Value) { FFocusRectangleColor = Value; }
    bool HasSubMenu() const { return FHasSubMenu; }
    void SetHasSubMenu(bool Value) { FHasSubMenu = Value; }
    QString Hint() const { return toolTip(); }
    void SetHint(const QString &Value) { setToolTip(Value); }
    THelpContext HelpContext() const { return FHelpContext; }
    void SetHelpContext(THelpContext Value) { FHelpContext = Value; }
    // The number shown on the tile; -1 takes it from the action at the next paint.
    int MenuNumber() const { return FMenuNumber; }
    void SetMenuNumber(int Value) { FMenuNumber = Value; }
    QImage Picture() const { return FPicture; }
    void SetPicture(const QImage &Value) { FPicture = Value; }
    bool ShowImage() const { return FShowImage; }
    void SetShowImage(bool Value) { FShowImage = Value; }
    TImageIndex ImageIndex() const { return FImageIndex; }
    void SetImageIndex(TImageIndex Value) { FImageIndex = Value; }
    // Kept for the form; the theme does not draw them.
    TvelImageList *Images() const { return FImages.data(); }
    void SetImages(TvelImageList *Value) { FImages = Value; }
    TvelImageList *InactiveImages() const { return FInactiveImages.data(); }
    void SetInactiveImages(TvelImageList *Value) { FInactiveImages = Value; }
    TvelImageList *DisabledImages() const { return FDisabledImages.data(); }
    void SetDisabledImages(TvelImageList *Value) { FDisabledImages = Value; }
    // Opened at the pointer by the right button; its "PopupComponent" property names the tile.
    QMenu *Popupmenu() const { return FPopupMenu.data(); }
    void SetPopupmenu(QMenu *Value) { FPopupMenu = Value; }
    // Draws the keyboard focus frame; repaints on change.
    bool IsFocused() const { return FFocused; }
    void SetIsFocused(bool Value);
    // Column and row from the last layout.
    QPoint TilePos() const { return FTilePos; }
    void SetTilePos(int AX, int AY) { FTilePos = QPoint(AX, AY); }
    TMouseInButton MouseInButton() const { return FMouseInButton; }
    void SetVisibleFlag(bool Value);

    TvelTileEvent OnClick;
    // The click of the button: OnClick, else the action; nothing while the parent control
    // disables all buttons. A tile outside a tile control counts as not disabled.
    virtual void Click();

    // The record handed to the theme; Lighten is 0.
    TvelItemPaintData GetPaintData();
    // The tile painted off screen with APaintData: its colour, the theme's tile, the focus frame.
    QImage RenderTile(const TvelItemPaintData &APaintData);

    // The hover fade: 25 steps of 5 ms, lightening up to 25 or back down to 0.
    void StartFadeIn();
    void StartFadeOut();
    void FadeInStep();
    void FadeOutStep();
    // The running fade's timer, none between fades.
    QTimer *FadeTimer() const { return FFadeTimer; }
    // The lightening the tile paints with: the last fade step's.
    int Lighten() const { return FLighten; }

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void enterEvent(QEnterEvent *AEvent) override;
    void leaveEvent(QEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void changeEvent(QEvent *AEvent) override;
    // A new action's values are copied; with ACheckDefaults only into values still at their
    // defaults. The number is read from the action again at the next paint.
    virtual void ActionChange(TvelCustomAction *Sender, bool ACheckDefaults);

private:
    friend class TvelTileControl;
    void PrepareFadeTimer();
    void FadeStep(bool AIn);

    TMouseInButton FMouseInButton = mibFalse;
    QPointer<TvelTileControl> FTileControl;
    QPointer<TvelImageList> FImages;
    TImageIndex FImageIndex = -1;
    bool FDown = false;
    QPointer<TvelImageList> FInactiveImages;
    QPointer<TvelImageList> FDisabledImages;
    bool FShowImage = true;
    QPointer<QMenu> FPopupMenu;
    QTimer *FFadeTimer = nullptr;
    int FFadingStep = 0;
    int FMenuNumber = -1;
    bool FFocused = false;
    QPoint FTilePos;
    TColor FFocusRectangleColor = 0x808080;
    QImage FPicture;
    bool FHasSubMenu = false;
    int FFormID = 0;
    QString FCaption;
    TColor FColor = clWindow;
    THelpContext FHelpContext = 0;
    std::unique_ptr<TvelTileActionLink> FActionLink;
    bool FLeftDown = false;
    int FLighten = 0;
    bool FDestroying = false;
};

// Lays tiles out in rows whose tile size follows the main window's width and the screen's
// density, moves a keyboard focus frame between them with the arrow keys, opens the framed
// tile with Enter (unless it is disabled), and hands each tile to the theme of its look-and-feel
// controller.
class TvelTileControl : public QWidget
{
public:
    explicit TvelTileControl(QWidget *AParent = nullptr);
    ~TvelTileControl() override;

    // While updating, layout, bounds and painting wait; EndUpdate makes the tiles of the
    // actions, lays them out and places them.
    void BeginUpdate() { FUpdating = true; }
    void EndUpdate();
    // Appends ATile to the tile order; its layout entry is made when it is first laid out.
    void AddTile(TvelTile *ATile);
    // Frees every tile in the list.
    void ClearTiles();
    int TileCount() const { return static_cast<int>(FTileList.size()); }
    // Raises EvelArgumentOutOfRange for an index outside the list.
    TvelTile *GetTile(int AIndex) const;
    // Swaps two tiles in the order; they move at the next layout.
    void ExchangeControls(int AIndex1, int AIndex2);
    // The actions to show as tiles; EndUpdate turns them into tiles.
    QList<TvelMMAction *> &TileActions() { return FTileActions; }
    TOnSetTileAction OnSetTileAction;
    TvelKeyDownEvent OnKeyDown;

    QImage BackgroundImage() const { return FBackgroundImage; }
    void SetBackgroundImage(const QImage &Value) { FBackgroundImage = Value; }
    bool DisableAllButtons() const { return FDisableAllButtons; }
    void SetDisableAllButtons(bool Value);
    TvelLookAndFeelController *LookAndFeelController() const { return FLookAndFeelController.data(); }
    void SetLookAndFeelController(TvelLookAndFeelController *Value);
    // Gives the background picture its aspect ratio.
    TvelImageList *ImageList() const { return FImageList.data(); }
    void SetImageList(TvelImageList *Value) { FImageList = Value; }
    TvelTileSettings *TileSettings() const { return FTileSettings.get(); }
    // Gaps between the tiles and before the first, before scaling.
    int TileMarginX() const { return FTileMarginX; }
    void SetTileMarginX(int Value) { FTileMarginX = Value; }
    int TileMarginY() const { return FTileMarginY; }
    void SetTileMarginY(int Value) { FTileMarginY = Value; }
    // Kept; no effect on layout or painting.
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    void SetTabStop(bool Value) { setFocusPolicy(Value ? Qt::StrongFocus : Qt::NoFocus); }

    // The keyboard focus position (column, row) and the rows of the last layout (a wrap after
    // the last tile counts).
    QPoint FocusedTile() const { return FFocusedTile; }
    int Rows() const { return FRows; }
    // The layout entry of ATile (zero when it has none).
    TTileData TileData(TvelTile *ATile) const { return FTileDataList.value(ATile); }

    void ArrangeTiles();
    void ApplyTileBounds();

    // The outer width of the main window and the pixels per inch the layout scales by; by
    // default the control's window and screen.
    void SetMainWindowWidthSource(std::function<int()> ASource) { FMainWindowWidthSource = std::move(ASource); }
    void SetPpiSource(std::function<int()> ASource) { FPpiSource = std::move(ASource); }
    int MainWindowWidth() const;
    int Ppi() const;

    // The scale of the base tile for a main window AMainWindowWidth pixels wide.
    static double TileScale(int AMainWindowWidth);
    // The tile size for that width at APpi pixels per inch.
    static QSize TileSize(int AMainWindowWidth, int APpi);
    // A margin of AMargin design pixels at that width and density.
    static int ScaledMargin(int AMargin, int AMainWindowWidth, int APpi);

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void focusOutEvent(QFocusEvent *AEvent) override;

private:
    friend class TvelTile;
    void SyncTiles();
    void ForgetTile(TvelTile *ATile);
    void CheckIndex(int AIndex) const;
    void RefreshFocus();
    // The tile at grid position APos, or none.
    TvelTile *TileAt(const QPoint &APos) const;

    QList<TvelTile *> FTileList;
    QHash<TvelTile *, TTileData> FTileDataList;
    QList<TvelMMAction *> FTileActions;
    int FRows = 0;
    std::unique_ptr<TvelTileSettings> FTileSettings;
    bool FDisableAllButtons = false;
    int FTileMarginX = 0;
    int FTileMarginY = 0;
    TAlignment FAlignment = taCenter;
    QPointer<TvelImageList> FImageList;
    QPoint FFocusedTile;
    QPointer<TvelLookAndFeelController> FLookAndFeelController;
    QMetaObject::Connection FControllerGone;
    bool FUpdating = false;
    QImage FBackgroundImage;
    QPoint FTileMargin;
    bool FTileDetailsChanged = false;
    int FTileMaxInRow = 4;
    TColor FColor = clBtnFace;
    std::function<int()> FMainWindowWidthSource;
    std::function<int()> FPpiSource;
    bool FDestroying = false;
};

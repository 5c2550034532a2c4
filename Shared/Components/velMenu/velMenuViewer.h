#pragma once

#include "velLookAndFeel.h"
#include "velMenuCommon.h"
#include "velTheme.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QTimer;
class TvelPopupView;

// A transparent image of ASize whose logical pixels per inch are those of AWidget: what the
// viewers paint into before the result goes on screen.
QImage DeviceImage(const QWidget *AWidget, const QSize &ASize);

// The base of the owner-drawn controls that show menu items: display settings and the link to
// a look-and-feel controller, whose theme paints every pixel. Any change of a setting or of the
// font repaints.
class TvelControlViewer : public QWidget, public IvelLookAndFeel
{
public:
    explicit TvelControlViewer(QWidget *AParent = nullptr);

    void BeginUpdate() { ++FUpdateCount; }
    // At the outermost end the items are arranged; more ends than begins do nothing.
    void EndUpdate();
    void ArrangeItemsUnlessUpdating();
    // Places the items; the toolbar places its buttons here.
    virtual void ArrangeItems() {}

    bool ShowImages() const { return FShowImages; }
    void SetShowImages(bool Value);
    // A weak reference.
    TvelImageList *Images() const { return FImages.data(); }
    void SetImages(TvelImageList *Value);
    bool ShowMenuNumbers() const { return FShowMenuNumbers; }
    void SetShowMenuNumbers(bool Value);
    // A weak reference: a controller freed elsewhere reads as none.
    TvelLookAndFeelController *LookAndFeelController() const { return FLookAndFeelController.data(); }
    void SetLookAndFeelController(TvelLookAndFeelController *Value);
    bool ShowCaptions() const { return FShowCaptions; }
    void SetShowCaptions(bool Value);
    // A number the form gives the control.
    qintptr Tag() const { return FTag; }
    void SetTag(qintptr Value) { FTag = Value; }

    // The controller's theme, or none.
    TvelTheme *Theme() const;
    void Invalidate() override { update(); }
    // The control's font as the painters set fonts.
    TvelFont CanvasFont() const;

protected:
    void changeEvent(QEvent *AEvent) override;
    // A 1 x 1 image at the control's pixels per inch, for measuring with the control's font.
    QImage MeasureImage() const;
    // Stores a new value of a setting and repaints; nothing when it is the same.
    template <typename T> void StoreAndRepaint(T &AField, const T &AValue)
    {
        if (AField == AValue)
            return;
        AField = AValue;
        update();
    }

private:
    int FUpdateCount = 0;
    bool FShowImages = true;
    QPointer<TvelImageList> FImages;
    bool FShowMenuNumbers = true;
    QPointer<TvelLookAndFeelController> FLookAndFeelController;
    bool FShowCaptions = true;
    qintptr FTag = 0;
};

// A menu bar or menu panel: lays its items out, follows the pointer, opens sub-menus (after a
// delay when it opens them on hover, at a click otherwise) and paints through the theme. A
// sub-menu opens as a TvelPopupView owned by the viewer that opened it, so closing a popup closes
// every popup opened from it. Main thread only.
class TvelMenuViewer : public TvelControlViewer, public IvelMenuView, public IvelThemedControl
{
public:
    explicit TvelMenuViewer(QWidget *AParent = nullptr);
    ~TvelMenuViewer() override;

    virtual TvelMenuOrientation GetMenuOrientation() const = 0;
    virtual bool OpenSubMenusOnHover() const = 0;
    virtual void CalculateColumns();
    virtual void CalculateColumnWidth();
    virtual void MouseEntered() {}
    virtual void MouseLeft();
    // Opens AItem's sub-menu when the popup timer fires; a new item restarts the delay.
    virtual void SchedulePopup(TvelBaseItemEx *AItem);
    virtual void CancelPopup();
    // Closes the open sub-menu and every popup opened from it.
    virtual void ClosePopup();
    // Closes only the deepest open popup below this viewer.
    virtual void CloseInnermostPopup();
    virtual void PaintBackground(TvelCanvas &ACanvas);
    // Opens the sub-menu of the pending item, or keeps it when it is the open one.
    void DoPopup() override;
    // Sets each shown item's place; nothing without a look-and-feel controller.
    virtual void LayoutItems();

    TvelMenuViewSettings ViewSettings() const override;
    TvelThemedControlKind ThemedControlKind() const override { return tckMenuViewer; }
    bool DrawOwnBackground() const override { return FDrawOwnBackground; }
    void SetDrawOwnBackground(bool Value) { FDrawOwnBackground = Value; }
    qintptr Tag() const override { return TvelControlViewer::Tag(); }
    int DropDownWidth() const override { return 12; }

    TvelPopupView *PopupView() const { return FPopupView.data(); }
    TPaintRootItems PaintRootItems() const { return FPaintRootItems; }
    void SetPaintRootItems(TPaintRootItems Value);
    TvelImageList *RootImages() const { return FRootImages.data(); }
    void SetRootImages(TvelImageList *Value) { FRootImages = Value; }
    bool ShowDropDownArrows() const { return FShowDropDownArrows; }
    void SetShowDropDownArrows(bool Value);
    bool ShowSpine() const { return FShowSpine; }
    void SetShowSpine(bool Value);
    bool ShowingPopupMenu() const { return FShowingPopupMenu; }

    // The items the viewer shows, in order; items freed meanwhile are left out.
    QList<TvelBaseItemEx *> ShownItems() const;
    int Columns() const { return FColumns; }
    int ColumnWidth() const { return FColumnWidth; }
    int ColumnHeight() const { return FColumnHeight; }
    // The empty area below the items.
    TRect MenuRect() const { return FMenuRect; }
    TvelBaseItemEx *PopupItem() const { return FPopupItem.data(); }
    TvelBaseItemEx *ActivePopupItem() const { return FActivePopupItem.data(); }
    bool ForceOpen() const { return FForceOpen; }
    bool MouseInClient() const { return FMouseInClient; }
    QTimer *PopupTimer() const { return FPopupTimer; }

    // The client area painted off screen, without the popup's border.
    QImage RenderClient();
    // Where the client area starts in the widget, and its size.
    virtual QPoint ClientOrigin() const { return QPoint(0, 0); }
    virtual QSize ClientSize() const { return size(); }

    // The rectangle of the monitor popups are placed on, in screen coordinates; by default the
    // screen of the window the menu chain starts in. None restores the default.
    static void SetMonitorRectSource(std::function<TRect()> ASource);
    TRect MonitorRect() const;
    // Whether one of this program's windows is in the foreground; by default the application
    // is active. None restores the default.
    static void SetForegroundSource(std::function<bool()> ASource);

protected:
    // Appends an item this viewer shows and makes the viewer its view.
    void AddMenuItem(TvelBaseItemEx *AItem);
    void ClearMenuItems();
    // The menu chain: the viewer a popup was opened from, or none for a menu bar or panel.
    TvelMenuViewer *ParentViewer() const;
    // Calls AFunction with a canvas on a measuring image in the viewer's font.
    template <typename F> auto Measure(F AFunction) const;

    void paintEvent(QPaintEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void enterEvent(QEnterEvent *AEvent) override;
    void leaveEvent(QEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    void focusOutEvent(QFocusEvent *AEvent) override;

    int FColumns = 1;
    int FColumnWidth = 0;
    int FColumnHeight = 0;
    TRect FMenuRect;
    QList<QPointer<TvelBaseItemEx>> FMenuItems;

private:
    // The first shown item whose place holds APoint (client coordinates).
    TvelBaseItemEx *ItemAt(const QPoint &APoint) const;
    void RightButtonUp(const QPoint &APoint);
    // Frees the open popup view, forgetting it first.
    void FreePopupView();
    // The popup of an item: its own, its parents', or the menu editor's.
    static QMenu *ItemPopupMenu(TvelBaseItemEx *AItem);
    // AWidget is this viewer or a popup opened from it, at any depth.
    bool InMenuChain(const QWidget *AWidget) const;

    QPointer<TvelBaseItemEx> FPopupItem;
    QPointer<TvelBaseItemEx> FActivePopupItem;
    QTimer *FPopupTimer;
    QPointer<TvelPopupView> FPopupView;
    TPaintRootItems FPaintRootItems = priAsSubItems;
    bool FForceOpen = false;
    QPointer<TvelImageList> FRootImages;
    bool FShowDropDownArrows = true;
    bool FShowingPopupMenu = false;
    bool FShowSpine = true;
    bool FDrawOwnBackground = false;
    bool FMouseInClient = false;
};

// The borderless window of an opened sub-menu: a tool window shown without activation, its
// entries in columns that fit the monitor, its border painted by the theme, brought in by the
// popup animation.
class TvelPopupView : public TvelMenuViewer
{
public:
    explicit TvelPopupView(TvelMenuViewer *AParentView);
    ~TvelPopupView() override;

    TvelMenuOrientation GetMenuOrientation() const override { return moVertical; }
    bool OpenSubMenusOnHover() const override { return true; }
    // Columns from the top down: the first as high as the monitor allows, later ones no higher.
    void CalculateColumns() override;
    // The widest entry with its spine, shortcut, number and image.
    void CalculateColumnWidth() override;
    TvelThemedControlKind ThemedControlKind() const override { return tckPopupView; }

    QPoint ClientOrigin() const override;
    QSize ClientSize() const override;

    // Creates and places the sub-menu of AMenuItem at APoint (screen coordinates), owned by
    // AParentView, and starts its animation, which shows it.
    static TvelPopupView *Popup(TvelMenuViewer *AParentView, const QPoint &APoint, TvelBaseItemEx *AMenuItem);
    // Closes the popups opened from this one, hides it, lets its entries go and frees it once
    // control is back in the event loop: the view may be the one whose event led here.
    void Release();
    bool Released() const { return FReleased; }

protected:
    void paintEvent(QPaintEvent *AEvent) override;

private:
    bool FReleased = false;
};

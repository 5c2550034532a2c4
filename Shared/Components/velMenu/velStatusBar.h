#pragma once

#include "velCanvas.h"
#include "velClassRegistry.h"
#include "velClasses.h"
#include "velColors.h"
#include "velRect.h"

#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>

class TvelTimer;
class TvelCustomStatusBar;

enum TvelPanelStyle {
    psNone,
    psUltraFlat,
    psFlatRaised,
    psFlatlowered,
    psRaised,
    psLowered,
    psFrameLowered,
    psFrameRaised
};
enum TTextTruncation { ttNone, ttEndEllipsis, ttPathEllipsis };

// The font a new panel, and the text of a popup notice, starts with: Tahoma, 8 points, in the
// window-text colour; fontconfig picks a near family where Tahoma is missing.
TvelFont DefaultPanelFont();

using TvelContextPopupEvent = TvelEvent<TvelComponent *, QPoint, bool &>;
using TvelStatusBarEvent = TvelEvent<TvelCustomStatusBar *>;

// A panel of a status bar: a plain component that the bar lays out, paints and sends its
// clicks to. The bar's list owns its panels; a panel freed elsewhere leaves that list.
class TvelBasePanel : public TvelComponent
{
public:
    explicit TvelBasePanel(TvelComponent *AOwner = nullptr);
    ~TvelBasePanel() override;

    QString ClassName() const override { return QStringLiteral("TvelBasePanel"); }

    // The panel's area in the bar; empty while the panel is hidden.
    TRect PaintRect() const { return FPaintRect; }
    bool IsLastPanel() const { return FIsLastPanel; }
    TvelCustomStatusBar *Parent() const { return FParent.data(); }

    // Joins the bar (leaving any other first); none leaves the bar. Ignored while loading;
    // anything but a status bar fails with "Invalid class typecast".
    void SetParentComponent(QObject *AParent);
    QObject *GetParentComponent() const;

    int Width() const { return FWidth; }
    void SetWidth(int Value);
    QString Text() const { return FText; }
    void SetText(const QString &Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    TvelPanelStyle PanelStyle() const { return FPanelStyle; }
    void SetPanelStyle(TvelPanelStyle Value);
    TColor FillColor() const { return FFillColor; }
    void SetFillColor(TColor Value);
    bool FullWidth() const { return FFullWidth; }
    void SetFullWidth(bool Value);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value) { FShowHint = Value; }
    QString Hint() const { return FHint; }
    void SetHint(const QString &Value) { FHint = Value; }
    // A weak reference: a menu freed elsewhere reads as none.
    QMenu *PopupMenu() const { return FPopupMenu.data(); }
    void SetPopupMenu(QMenu *Value) { FPopupMenu = Value; }
    TvelFont Font() const { return FFont; }
    // Every assignment repaints, as a change of the font does.
    void SetFont(const TvelFont &Value);
    int TextOffset() const { return FTextOffset; }
    void SetTextOffset(int Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TTextTruncation TextTruncation() const { return FTextTruncation; }
    void SetTextTruncation(TTextTruncation Value);

    TvelNotifyEvent OnClick;
    TvelNotifyEvent OnDblClick;
    TvelContextPopupEvent OnContextPopup;

    // Paints the panel into the bar's picture; the base paints the background only. The
    // canvas comes with the panel's font.
    virtual void PaintPanel(TvelCanvas &ACanvas);

    // The bar hands the panel its clicks, double-clicks and context-menu requests.
    virtual void Click();
    virtual void DblClick();
    // MousePos is in the bar's client coordinates.
    virtual void ContextPopup(const QPoint &MousePos, bool &Handled);
    // The bar changed its size; the panel's rectangle is already updated.
    virtual void BarResized() {}

protected:
    // Repaints the bar, laying the panels out again first when ARecalc. Nothing while loading
    // or without a bar.
    void Changed(bool ARecalc);
    virtual void FontChanged();
    // The bar draws with the style's status-bar elements.
    bool Native() const;
    // Moves the text's aligned edge in by TextOffset.
    TRect ApplyTextOffset(const TRect &ARect) const;
    // Draws the panel's frame around its rectangle, an ultra-flat one in the bar's colour.
    void DrawFrame(TvelCanvas &ACanvas) const;
    // Fills the panel's rectangle with its fill colour.
    void FillBackground(TvelCanvas &ACanvas) const;
    // Stores AValue; False when the field held it already.
    template <typename T> static bool Store(T &AField, const T &AValue)
    {
        if (AField == AValue)
            return false;
        AField = AValue;
        return true;
    }

private:
    friend class TvelCustomStatusBar;

    TRect FPaintRect;
    QPointer<TvelCustomStatusBar> FParent;
    int FWidth = 50;
    QString FText;
    bool FVisible = true;
    TvelPanelStyle FPanelStyle = psUltraFlat;
    TColor FFillColor = clBtnFace;
    bool FFullWidth = false;
    bool FShowHint = false;
    QString FHint;
    QPointer<QMenu> FPopupMenu;
    TvelFont FFont = DefaultPanelFont();
    int FTextOffset = 0;
    bool FEnabled = true;
    TAlignment FAlignment = taLeftJustify;
    TTextTruncation FTextTruncation = ttNone;
    bool FIsLastPanel = false;
};

// A status bar: a row of panels side by side, or one simple text across the whole width,
// painted into one off-screen picture, with a size grip that resizes its form.
class TvelCustomStatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit TvelCustomStatusBar(QWidget *AParent = nullptr);
    ~TvelCustomStatusBar() override;

    // Appends the panel (it leaves any other bar first) and returns its index; a panel that
    // is listed already keeps its place. No re-layout.
    int Add(TvelBasePanel *APanel);
    int Count() const { return static_cast<int>(FPanels.size()); }
    // Out-of-range indexes fail with "List index out of bounds (n)".
    TvelBasePanel *Panels(int Index) const;
    int IndexOf(const TvelBasePanel *APanel) const;
    // Frees the panel at the index and lays the rest out.
    void Delete(int AIndex);
    void Move(int CurIndex, int NewIndex);
    // Frees the panel when it is listed.
    void Remove(TvelBasePanel *APanel);
    // Hands Proc every panel whose owner is Root, in list order.
    void GetChildren(const std::function<void(TvelComponent *)> &Proc, TvelComponent *Root) const;

    // Shows AText across the bar for ATime milliseconds, then the panels and the earlier
    // simple text again. A second call while one shows restarts the time and keeps the text
    // that was there before the first.
    void ShowSimpleTextTimed(const QString &AText, int ATime);
    // Ends a timed text at once; nothing when none shows.
    void CancelSimpleTextTimed();

    bool SimplePanel() const { return FSimplePanel; }
    void SetSimplePanel(bool Value);
    // Shown at the next repaint.
    QString SimpleText() const { return FSimpleText; }
    void SetSimpleText(const QString &Value);
    TAlignment SimpleAlignment() const { return FSimpleAlignment; }
    void SetSimpleAlignment(TAlignment Value);
    bool ShowSizeGrip() const { return FShowSizeGrip; }
    void SetShowSizeGrip(bool Value) { FShowSizeGrip = Value; }
    TvelPanelStyle SimplePanelStyle() const { return FSimplePanelStyle; }
    void SetSimplePanelStyle(TvelPanelStyle Value);
    TTextTruncation SimpleTextTruncation() const { return FSimpleTextTruncation; }
    void SetSimpleTextTruncation(TTextTruncation Value);
    TColor UltraFlatColor() const { return FUltraFlatColor; }
    void SetUltraFlatColor(TColor Value);
    bool NativeStyle() const { return FNativeStyle; }
    void SetNativeStyle(bool Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    // Panels show their hints only while the bar's ShowHint is set.
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value) { FShowHint = Value; }

    // NativeStyle, and a style that draws status bars.
    bool UsesNativeStyle() const;
    // ShowSizeGrip on a sizeable form in its normal state that is the bar's parent.
    bool IsSizeGripVisible() const;
    // The first panel whose rectangle holds the point (right and bottom edges excluded).
    TvelBasePanel *PanelAt(const QPoint &APoint) const;
    // The hint the bar shows at the point: the panel's when it has one and shows hints.
    QString HintAt(const QPoint &APoint) const;
    void UpdatePanelRects();
    // The form was scaled by M/D for a new pixel density: panel widths follow.
    void ChangeScale(int M, int D);

    QSize sizeHint() const override;

    // The pointer entered or left the bar.
    TvelStatusBarEvent OnMouseEnter;
    TvelStatusBarEvent OnMouseLeave;
    // Clicks and double-clicks that hit no panel.
    TvelStatusBarEvent OnClick;
    TvelStatusBarEvent OnDblClick;

protected:
    bool event(QEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void contextMenuEvent(QContextMenuEvent *AEvent) override;
    void enterEvent(QEnterEvent *AEvent) override;
    void leaveEvent(QEvent *AEvent) override;

private:
    friend class TvelBasePanel;
    void PaintBar(TvelCanvas &ACanvas);
    // A panel freed elsewhere leaves the list.
    void PanelDestroyed(TvelBasePanel *APanel);
    // Takes the panel out of the list without freeing it.
    void Detach(TvelBasePanel *APanel);
    void Relayout();
    void SimpleTextTimerTick();
    bool InSizeGrip(const QPoint &APoint) const;

    bool FSimplePanel = false;
    QString FSimpleText;
    TAlignment FSimpleAlignment = taLeftJustify;
    bool FShowSizeGrip = true;
    TvelPanelStyle FSimplePanelStyle = psUltraFlat;
    TTextTruncation FSimpleTextTruncation = ttNone;
    QString FStoredSimpleText;
    TColor FUltraFlatColor = clBtnShadow;
    bool FNativeStyle = true;
    TColor FColor = clWindow;
    bool FShowHint = false;
    QList<TvelBasePanel *> FPanels;
    QImage FInternalBitmap;
    TvelTimer *FSimpleTextTimer;
    // Set while a timed text shows; the count tells a stale expiry from the current one.
    bool FTimedTextShowing = false;
    int FTimedTextCount = 0;
    bool FClickPending = false;
};

class TvelStatusBar : public TvelCustomStatusBar
{
    Q_OBJECT
public:
    using TvelCustomStatusBar::TvelCustomStatusBar;
};

// Draws one line of text vertically centred in ARect in the canvas's font; an ampersand
// underlines the next character. Disabled text is embossed and leaves the font in the
// button-shadow colour.
void DrawPanelText(TvelCanvas &ACanvas, const QString &AText, const TRect &ARect, TAlignment AAlignment,
                   TTextTruncation ATruncation, bool AEnabled);
// AText cut to AWidth in the canvas's font by leaving out characters before its last path part
// ("C:\\Data...\\robot.csv"); without a path separator the end is cut. The last part itself is
// kept even when it does not fit.
QString EllipsizePath(const TvelCanvas &ACanvas, const QString &AText, int AWidth);
// Draws the frame of AStyle on ARect; an ultra-flat frame is drawn in AUltraFlatColor.
void DrawPanelFrame(TvelCanvas &ACanvas, TvelPanelStyle AStyle, const TRect &ARect, TColor AUltraFlatColor);

using TvelPanelClassRegistry = TvelClassRegistry<TvelBasePanel>;
// The panel classes that stored forms create by name.
TvelPanelClassRegistry &PanelClasses();
void RegisterPanelClass(const QString &AClassName, TvelPanelClassRegistry::TFactory AFactory);

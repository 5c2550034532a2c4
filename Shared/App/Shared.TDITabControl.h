#pragma once

#include "Shared.LookAndFeelPainters.h"

#include <QAbstractButton>
#include <QTabBar>
#include <QWidget>

#include <functional>

class TTDITabControl;

enum TTabCloseButtonMode { cbmNone, cbmActiveTab };

// The small close button that the active tab carries.
class TTDITabCloseButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TTDITabCloseButton(QWidget *AParent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void enterEvent(QEnterEvent *AEvent) override;
    void leaveEvent(QEvent *AEvent) override;
};

// The tabs of the tab control, at its bottom. Every change of the current tab that a click, a key
// or the wheel asks for goes through the control's SetTabIndex, so it can be refused there.
class TTDITabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit TTDITabBar(TTDITabControl *AControl);

protected:
    QSize tabSizeHint(int AIndex) const override;
    QSize minimumTabSizeHint(int AIndex) const override;
    void paintEvent(QPaintEvent *AEvent) override;
    // Square tabs of the button face framed by one line, the current one open to the page.
    void PaintFlat();
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    void wheelEvent(QWheelEvent *AEvent) override;

private:
    // The next enabled tab from the current one in the direction of AStep; -1 when none.
    int NextEnabledIndex(int AStep) const;

    TTDITabControl *FControl;
};

// The tabbed-document manager's tab control: a page area, which holds the forms of the tabs,
// over a bar of tabs 25 high. The current tab changes only through SetTabIndex, which first asks
// OnChanging (which may refuse) and then runs OnChange; inside BeginUpdate/EndUpdate OnChange is
// held back, because the caller runs it itself once the tabs are in place. Main thread only.
class TTDITabControl : public QWidget
{
    Q_OBJECT
public:
    explicit TTDITabControl(QWidget *AParent = nullptr);

    static constexpr int TabHeight = 25;

    // Forms of the tabs are children of this widget and fill it.
    QWidget *PageArea() const { return FPageArea; }
    QTabBar *TabBar() const { return FTabBar; }

    int TabCount() const;
    // -1 without tabs.
    int TabIndex() const;
    // The one routine that makes another tab current; False when refused or out of range.
    bool SetTabIndex(int AIndex);

    void InsertTab(int AIndex, const QString &ACaption);
    // Removes a tab; when it was the current one, OnChanging hears of the change first.
    void DeleteTab(int AIndex);
    QString TabCaption(int AIndex) const;
    void SetTabCaption(int AIndex, const QString &ACaption);
    // The tab at a point of the tab bar; -1 for none.
    int IndexOfTabAt(const QPoint &APos) const;
    QRect TabRect(int AIndex) const;

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

    // Natively the application's style draws the tabs; otherwise they are flat, whatever the kind.
    TcxLookAndFeelKind LookAndFeelKind() const { return FLookAndFeelKind; }
    bool NativeStyle() const { return FNativeStyle; }
    void SetLookAndFeel(TcxLookAndFeelKind AKind, bool ANativeStyle);

    TTabCloseButtonMode CloseButtonMode() const { return FCloseButtonMode; }
    void SetCloseButtonMode(TTabCloseButtonMode AValue);
    QAbstractButton *CloseButton() const { return FCloseButton; }

    std::function<void(bool &AllowChange)> OnChanging;
    std::function<void()> OnChange;
    // The close button was clicked on that tab; the tab goes unless the handler says no.
    std::function<void(int AIndex, bool &ACanClose)> OnCanClose;
    // A mouse button was released over the tab bar, at that point of it.
    std::function<void(Qt::MouseButton AButton, const QPoint &APos)> OnMouseUp;

private:
    void CloseButtonClicked();
    // Moves the close button to the current tab (or takes it away).
    void PlaceCloseButton();
    void DetachCloseButton();

    QWidget *FPageArea;
    TTDITabBar *FTabBar;
    TTDITabCloseButton *FCloseButton;
    TcxLookAndFeelKind FLookAndFeelKind = TcxLookAndFeelKind::lfUltraFlat;
    bool FNativeStyle = true;
    TTabCloseButtonMode FCloseButtonMode = cbmActiveTab;
    int FCloseButtonTab = -1;
    int FUpdateCount = 0;
};

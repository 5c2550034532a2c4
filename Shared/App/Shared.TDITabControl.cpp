/*
 * A tab control whose page area sits above a tab bar drawn along the bottom. The forms of the tabs
 * are child widgets of the page area, and each one fills it. Every change of tab from a click, a
 * key or the wheel goes through SetTabIndex, so OnChanging can refuse it, and OnChange is not
 * fired while FUpdateCount is above zero. One close button moves to the current tab in
 * cbmActiveTab mode. It is detached before any tab is inserted or removed and placed again
 * afterwards. The bar is painted by the style, or flat in the application's colours when
 * NativeStyle is false.
 */
#include "Shared.TDITabControl.h"

#include "Shared.EventGuard.h"
#include "velColors.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Holds the forms of the tabs; every child widget fills it, as a client-aligned form does.
class TTDIPageArea : public QWidget
{
public:
    using QWidget::QWidget;

    // What the forms shown need, so the window around the tabs keeps their controls usable.
    QSize minimumSizeHint() const override
    {
        // The union of every child's minimum size, so children of 200x100 and 150x300 give
        // 200x300. QWidgetItem honours each child's minimumSize and size policy.
        QSize least(0, 0);
        for (QObject *child : children())
            if (child->isWidgetType())
                least = least.expandedTo(QWidgetItem(static_cast<QWidget *>(child)).minimumSize());
        return least;
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // Each child gets the whole page rect, so the forms overlap one another.
        for (QObject *child : children())
            if (child->isWidgetType())
                static_cast<QWidget *>(child)->setGeometry(rect());
    }

    void childEvent(QChildEvent *AEvent) override
    {
        // A form added later fills the area at once. Adding or removing a child changes the
        // minimum, so the enclosing layout is told.
        if (AEvent->added() && AEvent->child()->isWidgetType())
            static_cast<QWidget *>(AEvent->child())->setGeometry(rect());
        if (AEvent->added() || AEvent->removed())
            updateGeometry();
        QWidget::childEvent(AEvent);
    }

    // A form shown, hidden or with new needs asks here, as there is no layout to ask.
    bool event(QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QWidget::event(AEvent);
    }
};

// Works on a copy of the font, so the caller's font is left unchanged.
QFont BoldFont(QFont AFont)
{
    AFont.setBold(true);
    return AFont;
}

} // namespace

TTDITabCloseButton::TTDITabCloseButton(QWidget *AParent) : QAbstractButton(AParent)
{
    // No focus, so a click on the button leaves focus on the form.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setToolTip(tr("Close Tab"));
    resize(sizeHint());
}

QSize TTDITabCloseButton::sizeHint() const
{
    // Polish first, so the metrics come from the style that will actually paint the button.
    ensurePolished();
    const int width = style()->pixelMetric(QStyle::PM_TabCloseIndicatorWidth, nullptr, this);
    const int height = style()->pixelMetric(QStyle::PM_TabCloseIndicatorHeight, nullptr, this);
    return {width, height};
}

void TTDITabCloseButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    // The raised look is for hover only; a pressed button is drawn sunken instead. It is always
    // drawn as selected because it sits on the current tab.
    if (isEnabled() && underMouse() && !isChecked() && !isDown())
        option.state |= QStyle::State_Raised;
    if (isDown())
        option.state |= QStyle::State_Sunken;
    option.state |= QStyle::State_Selected;
    style()->drawPrimitive(QStyle::PE_IndicatorTabClose, &option, &painter, this);
}

void TTDITabCloseButton::enterEvent(QEnterEvent *AEvent)
{
    // Repaint so the hover look appears and disappears.
    update();
    QAbstractButton::enterEvent(AEvent);
}

void TTDITabCloseButton::leaveEvent(QEvent *AEvent)
{
    update();
    QAbstractButton::leaveEvent(AEvent);
}

TTDITabBar::TTDITabBar(TTDITabControl *AControl) : QTabBar(AControl), FControl(AControl)
{
    // The bar is shaped for the bottom edge, matching the layout that puts it below the pages.
    // Captions are never elided; when the tabs overflow, the bar scrolls.
    setShape(QTabBar::RoundedSouth);
    setDrawBase(true);
    setExpanding(false);
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideNone);
}

QSize TTDITabBar::tabSizeHint(int AIndex) const
{
    QSize hint = QTabBar::tabSizeHint(AIndex);
    // Room for the caption in bold, which the current tab shows.
    const QString text = tabText(AIndex);
    // Example: a caption 60 px wide in the normal font and 66 px in bold gives a hint 6 px wider,
    // so the tab keeps its width when it becomes current.
    hint.rwidth() += QFontMetrics(BoldFont(font())).horizontalAdvance(text) - fontMetrics().horizontalAdvance(text);
    hint.setHeight(TTDITabControl::TabHeight);
    return hint;
}

QSize TTDITabBar::minimumTabSizeHint(int AIndex) const
{
    // Tabs never shrink below their full width; overflow is handled by the scroll buttons instead.
    return tabSizeHint(AIndex);
}

void TTDITabBar::paintEvent(QPaintEvent *)
{
    if (!FControl->NativeStyle()) {
        PaintFlat();
        return;
    }
    QStylePainter painter(this);
    const int current = currentIndex();

    // With the south shape the base is a strip along the top of the bar, as high as the style's
    // overlap.
    if (drawBase()) {
        QStyleOptionTabBarBase base;
        base.initFrom(this);
        base.shape = shape();
        base.documentMode = documentMode();
        base.rect = rect();
        base.rect.setHeight(style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this));
        if (current >= 0)
            base.selectedTabRect = tabRect(current);
        base.tabBarRect = rect();
        painter.drawPrimitive(QStyle::PE_FrameTabBarBase, base);
    }

    // The current tab last, so its shape overlaps its neighbours; its caption in bold.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < count(); ++i) {
            // Pass 0 draws every tab except the current one; pass 1 draws only the current tab.
            if ((i == current) != (pass == 1))
                continue;
            QStyleOptionTab option;
            initStyleOption(&option, i);
            // Tabs scrolled out of view are skipped.
            if (!option.rect.intersects(rect()))
                continue;
            painter.setFont(i == current ? BoldFont(font()) : font());
            painter.drawControl(QStyle::CE_TabBarTab, option);
        }
    }
}

void TTDITabBar::PaintFlat()
{
    QPainter painter(this);
    const QColor face = ColorToQColor(clBtnFace);
    const QColor line = ColorToQColor(clBtnShadow);
    const int current = currentIndex();
    // The bar's top edge meets the page; the current tab opens into it.
    painter.fillRect(QRect(0, 0, width(), 1), line);
    for (int i = 0; i < count(); ++i) {
        const QRect tab = tabRect(i);
        if (!tab.intersects(rect()))
            continue;
        const bool isCurrent = i == current;
        // The others hang a little shorter below the bar's top line.
        const QRect body = isCurrent ? tab : tab.adjusted(0, 1, 0, -2);
        // Right and bottom are inclusive, so the border lies inside the body. Example: x=10 and
        // width 80 give right=89.
        const int left = body.x();
        const int right = body.x() + body.width() - 1;
        const int bottom = body.y() + body.height() - 1;
        painter.fillRect(body, face);
        painter.fillRect(QRect(left, body.y(), 1, body.height()), line);
        painter.fillRect(QRect(right, body.y(), 1, body.height()), line);
        painter.fillRect(QRect(left, bottom, body.width(), 1), line);

        QStyleOptionTab option;
        initStyleOption(&option, i);
        const QRect textRect = style()->subElementRect(QStyle::SE_TabBarTabText, &option, this);
        painter.setFont(isCurrent ? BoldFont(font()) : font());
        // The caption turns grey when either the bar or that tab is disabled.
        painter.setPen(ColorToQColor(isEnabled() && isTabEnabled(i) ? clBtnText : clGrayText));
        painter.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, tabText(i));
    }
}

void TTDITabBar::mousePressEvent(QMouseEvent *AEvent)
{
    RunGuarded([&] {
        // Other buttons never switch tabs, but their release still reaches OnMouseUp.
        if (AEvent->button() != Qt::LeftButton) {
            // Taken, so the release comes here too.
            AEvent->accept();
            return;
        }
        const int index = tabAt(AEvent->position().toPoint());
        // The switch is asked for here first, so a veto from OnChanging swallows the press. When
        // it is allowed, QTabBar sees the tab already current.
        if (index >= 0 && index != currentIndex() && !FControl->SetTabIndex(index)) {
            AEvent->accept();
            return;
        }
        QTabBar::mousePressEvent(AEvent);
    });
}

void TTDITabBar::mouseReleaseEvent(QMouseEvent *AEvent)
{
    RunGuarded([&] {
        // The position passed to OnMouseUp is in the tab bar's own coordinates.
        QTabBar::mouseReleaseEvent(AEvent);
        if (FControl->OnMouseUp)
            FControl->OnMouseUp(AEvent->button(), AEvent->position().toPoint());
    });
}

void TTDITabBar::keyPressEvent(QKeyEvent *AEvent)
{
    RunGuarded([&] {
        if (AEvent->key() != Qt::Key_Left && AEvent->key() != Qt::Key_Right) {
            QTabBar::keyPressEvent(AEvent);
            return;
        }
        // Right moves forward, except in a right-to-left layout, where it moves back. Disabled
        // tabs are skipped, and nothing happens at either end.
        const int step = (AEvent->key() == Qt::Key_Right) != isRightToLeft() ? 1 : -1;
        const int index = NextEnabledIndex(step);
        if (index >= 0)
            FControl->SetTabIndex(index);
        AEvent->accept();
    });
}

void TTDITabBar::wheelEvent(QWheelEvent *AEvent)
{
    RunGuarded([&] {
        const QPoint delta = AEvent->angleDelta();
        // The dominant axis decides the direction. A positive amount (wheel up or left) goes to
        // the previous tab.
        const int amount = qAbs(delta.x()) > qAbs(delta.y()) ? delta.x() : delta.y();
        if (amount == 0) {
            // A zero delta is left unaccepted, so another widget can still take the event.
            AEvent->ignore();
            return;
        }
        const int index = NextEnabledIndex(amount > 0 ? -1 : 1);
        if (index >= 0)
            FControl->SetTabIndex(index);
        AEvent->accept();
    });
}

int TTDITabBar::NextEnabledIndex(int AStep) const
{
    // There is no wrap-around. Example: current 2, step -1, tab 1 disabled and tab 0 enabled gives
    // 0; if tab 0 were also disabled the result would be -1.
    for (int i = currentIndex() + AStep; i >= 0 && i < count(); i += AStep)
        if (isTabEnabled(i))
            return i;
    return -1;
}

TTDITabControl::TTDITabControl(QWidget *AParent) : QWidget(AParent)
{
    FPageArea = new TTDIPageArea(this);
    FPageArea->setObjectName(QStringLiteral("TDIPageArea"));
    FTabBar = new TTDITabBar(this);
    FTabBar->setObjectName(QStringLiteral("TDITabBar"));
    // The button belongs to the bar but stays hidden until PlaceCloseButton gives it a tab.
    FCloseButton = new TTDITabCloseButton(FTabBar);
    FCloseButton->hide();
    connect(FCloseButton, &QAbstractButton::clicked, this, [this] { RunGuarded([this] { CloseButtonClicked(); }); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only the page area stretches; the bar keeps its own height at the bottom.
    layout->addWidget(FPageArea, 1);
    layout->addWidget(FTabBar);
}

int TTDITabControl::TabCount() const
{
    return FTabBar->count();
}

int TTDITabControl::TabIndex() const
{
    return FTabBar->currentIndex();
}

bool TTDITabControl::SetTabIndex(int AIndex)
{
    // Out of range is refused; the current index succeeds without firing any event.
    if (AIndex < 0 || AIndex >= TabCount())
        return false;
    if (AIndex == TabIndex())
        return true;
    bool allow = true;
    if (OnChanging)
        OnChanging(allow);
    if (!allow)
        return false;
    // Changing the index moves the close button and fires OnChange, unless an update is being
    // held.
    FTabBar->setCurrentIndex(AIndex);
    PlaceCloseButton();
    if (FUpdateCount == 0 && OnChange)
        OnChange();
    return true;
}

void TTDITabControl::InsertTab(int AIndex, const QString &ACaption)
{
    // Inserting shifts the indices, which would leave FCloseButtonTab pointing at the wrong tab.
    // The button is placed again on whichever tab is current afterwards.
    DetachCloseButton();
    FTabBar->insertTab(AIndex, ACaption);
    PlaceCloseButton();
}

void TTDITabControl::DeleteTab(int AIndex)
{
    if (AIndex < 0 || AIndex >= TabCount())
        return;
    // OnChanging is only told when the current tab goes and another tab will replace it. OnChange
    // is never fired here.
    if (AIndex == TabIndex() && TabCount() > 1 && OnChanging) {
        // The tab goes whatever the answer is.
        bool allow = true;
        OnChanging(allow);
    }
    // A tab bar frees the buttons of a removed tab; the close button is not its to free.
    DetachCloseButton();
    FTabBar->removeTab(AIndex);
    PlaceCloseButton();
}

QString TTDITabControl::TabCaption(int AIndex) const
{
    return FTabBar->tabText(AIndex);
}

void TTDITabControl::SetTabCaption(int AIndex, const QString &ACaption)
{
    FTabBar->setTabText(AIndex, ACaption);
}

int TTDITabControl::IndexOfTabAt(const QPoint &APos) const
{
    return FTabBar->tabAt(APos);
}

QRect TTDITabControl::TabRect(int AIndex) const
{
    // Clipped to the visible bar, so a tab scrolled away yields an empty rect.
    return FTabBar->tabRect(AIndex).intersected(FTabBar->rect());
}

void TTDITabControl::EndUpdate()
{
    // Never drops below zero; ending an update does not fire OnChange.
    if (FUpdateCount > 0)
        --FUpdateCount;
}

void TTDITabControl::SetLookAndFeel(TcxLookAndFeelKind AKind, bool ANativeStyle)
{
    FLookAndFeelKind = AKind;
    FNativeStyle = ANativeStyle;
    // Repaint to switch between native and flat drawing.
    FTabBar->update();
}

void TTDITabControl::SetCloseButtonMode(TTabCloseButtonMode AValue)
{
    if (FCloseButtonMode == AValue)
        return;
    FCloseButtonMode = AValue;
    DetachCloseButton();
    PlaceCloseButton();
}

void TTDITabControl::CloseButtonClicked()
{
    // The tab the button sits on, which need not be the current one.
    const int index = FCloseButtonTab;
    if (index < 0 || index >= TabCount())
        return;
    bool canClose = true;
    if (OnCanClose)
        OnCanClose(index, canClose);
    // Only the tab is removed here; what happens to its form is left to OnCanClose and the owner.
    if (canClose)
        DeleteTab(index);
}

void TTDITabControl::PlaceCloseButton()
{
    // Any mode other than cbmActiveTab yields -1, which leaves the button hidden.
    const int target = FCloseButtonMode == cbmActiveTab ? TabIndex() : -1;
    if (target == FCloseButtonTab)
        return;
    DetachCloseButton();
    if (target < 0)
        return;
    FTabBar->setTabButton(target, QTabBar::RightSide, FCloseButton);
    FCloseButtonTab = target;
}

void TTDITabControl::DetachCloseButton()
{
    // The stored index may be stale, so the slot is cleared only when it is in range and still
    // holds this button. The button is hidden and its index reset in every case.
    if (FCloseButtonTab >= 0 && FCloseButtonTab < TabCount() &&
        FTabBar->tabButton(FCloseButtonTab, QTabBar::RightSide) == FCloseButton)
        FTabBar->setTabButton(FCloseButtonTab, QTabBar::RightSide, nullptr);
    FCloseButton->hide();
    FCloseButtonTab = -1;
}

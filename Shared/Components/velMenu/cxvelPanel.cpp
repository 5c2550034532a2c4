/*
 * Implements the cover panel. It paints its Color unless it is transparent, and it grabs its
 * caption's mnemonic as a shortcut that moves the focus into its first focusable child. While
 * shown with a parent, it installs an application-wide event filter that accepts and drops input
 * aimed at the parent or at any of the parent's other descendants. The filter goes on in showEvent
 * and comes off in hideEvent or in the destructor.
 */
#include "cxvelPanel.h"

#include <QApplication>
#include <QKeySequence>
#include <QPainter>
#include <QShortcutEvent>

namespace {

// Mouse, wheel, context-menu and touch events; key events are added separately in IsInputEvent.
bool IsPointerEvent(QEvent::Type AType)
{
    switch (AType) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

// Shortcut overrides pass, so the accelerators of the window, the panel's among them, still work.
bool IsInputEvent(QEvent::Type AType)
{
    return IsPointerEvent(AType) || AType == QEvent::KeyPress || AType == QEvent::KeyRelease;
}

} // namespace

TcxvelPanel::TcxvelPanel(QWidget *AParent) : QWidget(AParent)
{
    setFocusPolicy(Qt::NoFocus);
    resize(185, 105);
}

TcxvelPanel::~TcxvelPanel()
{
    // A panel destroyed while still shown has to remove its application-wide filter itself.
    if (FFiltering)
        qApp->removeEventFilter(this);
}

void TcxvelPanel::SetTabStop(bool Value)
{
    FTabStop = Value;
    // A tab stop only: the panel never takes the focus when clicked.
    setFocusPolicy(Value ? Qt::TabFocus : Qt::NoFocus);
}

void TcxvelPanel::SetTransparent(bool Value)
{
    if (FTransparent == Value)
        return;
    FTransparent = Value;
    update();
}

void TcxvelPanel::SetColor(TColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    update();
}

void TcxvelPanel::SetCaption(const QString &Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    // The previous grab is released first, so the panel holds at most one shortcut. A caption
    // without a mnemonic letter leaves FAccelerator at 0.
    if (FAccelerator != 0)
        releaseShortcut(FAccelerator);
    const QKeySequence accelerator = QKeySequence::mnemonic(Value);
    FAccelerator = accelerator.isEmpty() ? 0 : grabShortcut(accelerator);
}

bool TcxvelPanel::event(QEvent *AEvent)
{
    // Only this panel's own shortcut counts, and only while the panel is enabled and visible; the
    // flag is raised just for the focus move.
    if (AEvent->type() == QEvent::Shortcut && FAccelerator != 0 &&
        static_cast<QShortcutEvent *>(AEvent)->shortcutId() == FAccelerator && isEnabled() && isVisible()) {
        FIsAccelCharHandling = true;
        FocusFirstChild();
        FIsAccelCharHandling = false;
        return true;
    }
    // Input that reaches the panel itself stops here instead of going on to the parent.
    if (IsPointerEvent(AEvent->type())) {
        // The base handler still runs, so the panel's own mouse handlers see the event before it
        // is accepted.
        QWidget::event(AEvent);
        AEvent->accept();
        return true;
    }
    return QWidget::event(AEvent);
}

bool TcxvelPanel::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // Example: a click on a sibling button of the panel is dropped, while a click on a button
    // inside the panel passes.
    if (IsInputEvent(AEvent->type()) && IsCovered(AWatched)) {
        AEvent->accept();
        return true;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

bool TcxvelPanel::IsCovered(const QObject *AObject) const
{
    const auto *widget = qobject_cast<const QWidget *>(AObject);
    const QWidget *parent = parentWidget();
    // The panel itself, its descendants and non-widgets are never covered; every other widget
    // counts only if it is the parent or lies under it.
    if (!widget || !parent || widget == this || isAncestorOf(widget))
        return false;
    return widget == parent || parent->isAncestorOf(widget);
}

void TcxvelPanel::FocusFirstChild()
{
    // Walks the focus chain from the panel until it comes back round; the first descendant that is
    // enabled, visible and accepts tab focus receives it.
    for (QWidget *next = nextInFocusChain(); next && next != this; next = next->nextInFocusChain()) {
        if (isAncestorOf(next) && next->isEnabled() && next->isVisible() && (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}

void TcxvelPanel::paintEvent(QPaintEvent *)
{
    // A transparent panel skips painting, so the parent shows through.
    if (FTransparent)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), ColorToQColor(FColor));
}

void TcxvelPanel::showEvent(QShowEvent *AEvent)
{
    QWidget::showEvent(AEvent);
    // Only a panel with a parent covers anything; the filter lives as long as the panel shows.
    if (parentWidget() && !FFiltering) {
        qApp->installEventFilter(this);
        FFiltering = true;
    }
}

void TcxvelPanel::hideEvent(QHideEvent *AEvent)
{
    QWidget::hideEvent(AEvent);
    if (FFiltering) {
        qApp->removeEventFilter(this);
        FFiltering = false;
    }
}

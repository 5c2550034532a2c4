/*
 * Draws the QORStyle look as a QProxyStyle over Fusion. drawPrimitive replaces the command-button
 * panel, the line-edit panel and the frames with flat painting, pixelMetric makes frames one pixel
 * wide and removes the default-button indicator margin, and the virtual colour and border methods
 * supply what that painting uses. ButtonState turns QStyleOption state bits into a TcxButtonState,
 * which DrawButtonBorder uses to choose one or two white frames. The register functions keep a
 * single painter under the name "QORStyle".
 */
#include "uClient.Style.ZUQ.h"

#include "velCanvas.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

namespace {

constexpr TColor clGray = 0x808080;

void FrameRect(QPainter *ACanvas, const TRect &R, TColor AColor)
{
    // The canvas turns antialiasing off; the caller's painter goes on with its own settings.
    ACanvas->save();
    TvelCanvas Canvas(*ACanvas);
    Canvas.Brush.Color = AColor;
    Canvas.FrameRect(R);
    ACanvas->restore();
}

// Line edits inside a combo box or spin box are framed by their parent control.
bool IsEmbeddedEdit(const QWidget *AWidget)
{
    // A null widget or one without a parent gives false; only the direct parent is checked.
    const QWidget *Parent = AWidget ? AWidget->parentWidget() : nullptr;
    return Parent && (Parent->inherits("QComboBox") || Parent->inherits("QAbstractSpinBox"));
}

} // namespace

TQORStylePainter::TQORStylePainter() : QProxyStyle(QStringLiteral("Fusion"))
{
    // The object name equals LookAndFeelName, the same text the register and unregister functions
    // pass.
    setObjectName(LookAndFeelName());
}

QString TQORStylePainter::LookAndFeelName() const
{
    return QStringLiteral("QORStyle");
}

TcxLookAndFeelStyle TQORStylePainter::LookAndFeelStyle() const
{
    return TcxLookAndFeelStyle::lfsSkin;
}

TColor TQORStylePainter::DefaultTabsBackgroundColor() const
{
    return clGray;
}

TColor TQORStylePainter::DefaultRootTabsBackgroundColor() const
{
    // Goes through the virtual tabs colour, so a subclass that overrides
    // DefaultTabsBackgroundColor changes both.
    return DefaultTabsBackgroundColor();
}

void TQORStylePainter::DrawBorder(QPainter *ACanvas, const TRect &R) const
{
    // The flat border below is one pixel wide too, so the grey frame covers it completely.
    FrameRect(ACanvas, R, clGray);
}

void TQORStylePainter::DrawButtonBorder(QPainter *ACanvas, const TRect &R, TcxButtonState AState) const
{
    FrameRect(ACanvas, R, clWhite);
    // The second frame is inset by one pixel on each side: R (0,0,80,24) gives (1,1,79,23).
    if (AState == TcxButtonState::cxbsDefault)
        FrameRect(ACanvas, TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1), clWhite);
}

TColor TQORStylePainter::ToggleSwitchToggleColor(bool AChecked) const
{
    return AChecked ? clGrayText : clWhite;
}

TColor TQORStylePainter::LayoutControlEmptyAreaColor() const
{
    return clGray;
}

TColor TQORStylePainter::BorderHighlightColor() const
{
    return clGray;
}

TcxButtonState TQORStylePainter::ButtonState(const QStyleOption *AOption)
{
    // The checks run in priority order: disabled beats pressed, pressed beats hot, and hot beats
    // default, so a hovered default button is drawn hot.
    if (!(AOption->state & State_Enabled))
        return TcxButtonState::cxbsDisabled;
    if (AOption->state & (State_Sunken | State_On))
        return TcxButtonState::cxbsPressed;
    if (AOption->state & State_MouseOver)
        return TcxButtonState::cxbsHot;
    // The focused button is the one Enter presses, as the default button is when no other has
    // the focus.
    const auto *Button = qstyleoption_cast<const QStyleOptionButton *>(AOption);
    if ((Button && (Button->features & QStyleOptionButton::DefaultButton)) || (AOption->state & State_HasFocus))
        return TcxButtonState::cxbsDefault;
    return TcxButtonState::cxbsNormal;
}

void TQORStylePainter::drawPrimitive(PrimitiveElement AElement, const QStyleOption *AOption, QPainter *APainter,
                                     const QWidget *AWidget) const
{
    const TRect R = QRectToRect(AOption->rect);
    switch (AElement) {
    case PE_PanelButtonCommand:
        // The face is filled from the palette and then framed; the return keeps Fusion from
        // drawing its own panel.
        APainter->fillRect(AOption->rect, AOption->palette.button());
        DrawButtonBorder(APainter, R, ButtonState(AOption));
        return;
    case PE_FrameDefaultButton:
        // Nothing is drawn, so the default button is marked only by its double white frame.
        return;
    case PE_PanelLineEdit: {
        if (IsEmbeddedEdit(AWidget))
            break;
        const auto *Frame = qstyleoption_cast<const QStyleOptionFrame *>(AOption);
        APainter->fillRect(AOption->rect, AOption->palette.base());
        // A frameless edit (lineWidth 0) gets only the base fill; otherwise the frame is drawn
        // through the PE_FrameLineEdit case below with the same option.
        if (Frame && Frame->lineWidth > 0)
            drawPrimitive(PE_FrameLineEdit, AOption, APainter, AWidget);
        return;
    }
    case PE_Frame:
    case PE_FrameLineEdit:
        // Focus or hover uses the highlight colour, any other state the plain border; both come
        // from virtual methods, so subclasses can tell them apart.
        if (AOption->state & (State_HasFocus | State_MouseOver))
            FrameRect(APainter, R, BorderHighlightColor());
        else
            DrawBorder(APainter, R);
        return;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(AElement, AOption, APainter, AWidget);
}

int TQORStylePainter::pixelMetric(PixelMetric AMetric, const QStyleOption *AOption, const QWidget *AWidget) const
{
    switch (AMetric) {
    // The default button's frames lie on its own edge, not around it.
    case PM_ButtonDefaultIndicator:
        return 0;
    case PM_DefaultFrameWidth:
        // One pixel matches the width of the frames drawn above, so content is not inset further.
        return 1;
    default:
        return QProxyStyle::pixelMetric(AMetric, AOption, AWidget);
    }
}

void RegisterQORStylePainter()
{
    // An existing painter of that name is kept, so a second call creates nothing.
    if (FindLookAndFeelPainter(QStringLiteral("QORStyle")))
        return;
    auto *Painter = new TQORStylePainter();
    // Parenting to qApp makes the application delete the painter on exit.
    Painter->setParent(qApp);
    RegisterLookAndFeelPainter(Painter);
}

void UnregisterQORStylePainter()
{
    UnregisterLookAndFeelPainter(QStringLiteral("QORStyle"));
}

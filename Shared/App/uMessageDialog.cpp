/*
 * Builds and shows the program's styled message dialog. ShowMessageDialog first offers the message
 * to AnswerMessage and, only when that gives no answer, builds the dialog with
 * CreateMessageDialog, beeps and runs it modally. CreateMessageDialog lays a gradient panel over
 * the whole client area, with an optional icon, a word-wrapped label and a bottom button panel
 * inside it, and derives the size from AWidth, the text's width and the button row. Every size
 * comes from the measures held by Measure(), one shared instance that SetMessageDialogMeasure
 * replaces; an empty measure falls back to the font's metrics.
 */
#include "uMessageDialog.h"

#include "Shared.LookAndFeelPainters.h"
#include "velColors.h"
#include "velGradientPanel.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {

constexpr TColor clDarkRed = 139;
// White text greyed towards the dark red.
constexpr TColor clDisabledButtonText = 0x9090B8;
constexpr TColor clDarkBackgroundBegin = 0xD3D3D3;
constexpr TColor clDarkBackgroundEnd = 0x808080;
constexpr int ButtonPanelHeight = 45;
constexpr int ButtonHeight = 25;
constexpr int ButtonTop = 10;
// A right-aligned button keeps 22 pixels on its right and 3 on its left.
constexpr int ButtonRightMargin = 22;
constexpr int ButtonLeftMargin = 3;

// A function-local static, created on first use and shared by every dialog built afterwards.
TMessageDialogMeasure &Measure()
{
    static TMessageDialogMeasure measure;
    return measure;
}

// An installed TextWidth measure wins; with none, QFontMetrics gives the single-line advance.
int TextWidth(const QFont &AFont, const QString &AText)
{
    if (Measure().TextWidth)
        return Measure().TextWidth(AFont, AText);
    return QFontMetrics(AFont).horizontalAdvance(AText);
}

int WrappedHeight(const QFont &AFont, const QString &AText, int AWidth)
{
    if (Measure().WrappedHeight)
        return Measure().WrappedHeight(AFont, AText, AWidth);
    // A height of 1 << 20 leaves the bounds open at the bottom, so the returned height is the full
    // wrapped text and not one clipped to the rectangle.
    const QRect bounds(0, 0, AWidth, 1 << 20);
    return QFontMetrics(AFont)
        .boundingRect(bounds, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs, AText)
        .height();
}

// Maps a dialog type to a standard message-box icon. mtCustom and any value the switch does not
// list return false, and the dialog then gets no icon.
bool StandardIconOfType(TMsgDlgType AType, QStyle::StandardPixmap &AIcon)
{
    switch (AType) {
    case mtWarning:
        AIcon = QStyle::SP_MessageBoxWarning;
        return true;
    case mtError:
        AIcon = QStyle::SP_MessageBoxCritical;
        return true;
    case mtInformation:
        AIcon = QStyle::SP_MessageBoxInformation;
        return true;
    case mtConfirmation:
        AIcon = QStyle::SP_MessageBoxQuestion;
        return true;
    case mtCustom:
        break;
    }
    return false;
}

// Escape and the window's close (both arrive as reject) close the dialog only when allowed.
class TMessageDialog : public QDialog
{
public:
    explicit TMessageDialog(bool ACanClose) : FCanClose(ACanClose) {}

    // When closing is not allowed, Escape and the title-bar close are ignored and only a button's
    // done() ends the dialog.
    void reject() override
    {
        if (FCanClose)
            done(mrCancel);
    }

private:
    bool FCanClose;
};

} // namespace

TMessageDialogMeasure SetMessageDialogMeasure(TMessageDialogMeasure AMeasure)
{
    // The old measures are moved out before the new ones go in, so a caller can install the
    // returned value again later to restore them.
    TMessageDialogMeasure previous = std::move(Measure());
    Measure() = std::move(AMeasure);
    return previous;
}

void ApplyDarkRedButtonStyle(QAbstractButton *AButton)
{
    // The skin first: taking a style re-polishes the button, the palette comes after.
    SetLookAndFeelSkin(AButton, QStringLiteral("QORStyle"));
    QPalette palette = AButton->palette();
    palette.setColor(QPalette::Button, ColorToQColor(clDarkRed));
    palette.setColor(QPalette::ButtonText, ColorToQColor(clWhite));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, ColorToQColor(clDisabledButtonText));
    AButton->setPalette(palette);
    QFont font = AButton->font();
    font.setPixelSize(15);
    AButton->setFont(font);
}

std::unique_ptr<QDialog> CreateMessageDialog(const QString &ACaption, const QString &AText, TMsgDlgType ADlgType,
                                             const QList<TMsgDlgBtn> &AButtons, TMsgDlgBtn ADefaultButton,
                                             bool AAllowClose, int AWidth, bool ADarkStyle)
{
    // A Cancel button can end the dialog anyway, so its presence also permits Escape and the
    // window's close.
    const bool canClose = AAllowClose || AButtons.contains(mbCancel);
    auto dialog = std::make_unique<TMessageDialog>(canClose);
    // CustomizeWindowHint makes the listed hints the only ones, so the close button appears only
    // when it is added below.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowStaysOnTopHint;
    if (canClose)
        flags |= Qt::WindowCloseButtonHint;
    dialog->setWindowFlags(flags);
    dialog->setWindowTitle(ACaption);
    // The same 11-pixel font sets the dialog's font and drives every measurement below, so the
    // label wraps the way its height was computed.
    QFont font;
    font.setFamily(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    font.setBold(false);
    font.setItalic(false);
    dialog->setFont(font);
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, ColorToQColor(clBtnFace));
    // White text is for the dark background; on the light one it would not be seen.
    palette.setColor(QPalette::WindowText, ColorToQColor(ADarkStyle ? clWhite : clWindowText));
    dialog->setPalette(palette);

    auto *gradient = new TvelGradientPanel(dialog.get());
    gradient->setObjectName(QStringLiteral("Gradient"));
    gradient->GradientStyle()->SetDirection(drLeftRight);
    // In the light style both ends are white, which yields a plain white background.
    gradient->GradientStyle()->SetColorBegin(ADarkStyle ? clDarkBackgroundBegin : clWhite);
    gradient->GradientStyle()->SetColorEnd(ADarkStyle ? clDarkBackgroundEnd : clWhite);
    gradient->GradientStyle()->SetSteps(255);

    // The button panel sits inside the gradient; only the dark style fills it, in the gradient's
    // end colour.
    auto *buttonPanel = new QWidget(gradient);
    buttonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    if (ADarkStyle) {
        QPalette panelPalette = buttonPanel->palette();
        panelPalette.setColor(QPalette::Window, ColorToQColor(clDarkBackgroundEnd));
        buttonPanel->setPalette(panelPalette);
        buttonPanel->setAutoFillBackground(true);
    }

    // Both stay 0 without an icon, so the label then starts 20 pixels from the left edge.
    int iconWidth = 0;
    int iconHeight = 0;
    QStyle::StandardPixmap standardIcon;
    if (StandardIconOfType(ADlgType, standardIcon)) {
        QStyle *style = dialog->style();
        const int size = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, dialog.get());
        auto *image = new QLabel(gradient);
        image->setObjectName(QStringLiteral("Image"));
        image->setPixmap(style->standardIcon(standardIcon, nullptr, dialog.get()).pixmap(size, size));
        image->setGeometry(10, 10, size, size);
        iconWidth = size;
        iconHeight = size;
    }

    // Every button gets the same width: at least 65, or the widest caption plus 18.
    int buttonWidth = 65;
    for (TMsgDlgBtn button : AButtons)
        buttonWidth = std::max(buttonWidth, TextWidth(font, CaptionOfButton(button)) + 18);
    const int buttonCount = static_cast<int>(AButtons.size());
    // The row allows a 10-pixel gap per button. Example: two 65-wide buttons give 150.
    const int rowWidth = buttonCount * (buttonWidth + 10);

    // AWidth is the most a short text gets and RW + 20 the least any text gets.
    const int textWidth = TextWidth(font, AText);
    // Example with AWidth 460, text 100 wide and two 65-wide buttons: 100 + 170 = 270 is below
    // 460, so width is 270; 150 + 20 = 170 and 2 * (3 + 65 + 22) = 180 both stay under 270, so 270
    // stands.
    int width = AWidth;
    if (textWidth + 170 < width)
        width = textWidth + 170;
    if (rowWidth + 20 > width)
        width = rowWidth + 20;
    // The buttons align right with their margins; the leftmost must not be cut off.
    const int alignedRowWidth = buttonCount * (ButtonLeftMargin + buttonWidth + ButtonRightMargin);
    if (alignedRowWidth > width)
        width = alignedRowWidth;

    auto *label = new QLabel(gradient);
    label->setObjectName(QStringLiteral("Message"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setText(AText);
    // The label gets what is left after the icon and 30 pixels of margins. Example: width 270 with
    // a 32-pixel icon gives 208.
    const int labelWidth = width - iconWidth - 30;
    // The label is never shorter than the icon, so the button panel cannot overlap the icon.
    const int labelHeight = std::max(WrappedHeight(font, AText, labelWidth), iconHeight);
    // Text that fits on one line with room to spare starts at 20; text that wraps starts higher,
    // at 10.
    label->setGeometry(iconWidth + 20, textWidth + 20 < width ? 20 : 10, labelWidth, labelHeight);

    // The extra 65 holds the 45-pixel button panel plus the space around the label.
    const int clientHeight = labelHeight + 65;
    dialog->setFixedSize(width, clientHeight);
    gradient->setGeometry(0, 0, width, clientHeight);
    buttonPanel->setGeometry(0, clientHeight - ButtonPanelHeight, width, ButtonPanelHeight);

    // The first button leftmost, the last at the panel's right end.
    QDialog *owner = dialog.get();
    for (int i = 0; i < buttonCount; ++i) {
        const TMsgDlgBtn button = AButtons[i];
        auto *pushButton = new QPushButton(CaptionOfButton(button), buttonPanel);
        const int fromRight = buttonCount - 1 - i;
        // Each step from the right moves a button by its width plus both margins. Example: width
        // 270 and buttonWidth 65 put the last button at 183 (22 pixels left free on its right) and
        // the one before it at 93.
        pushButton->setGeometry(width - ButtonRightMargin - buttonWidth -
                                    fromRight * (buttonWidth + ButtonRightMargin + ButtonLeftMargin),
                                ButtonTop, buttonWidth, ButtonHeight);
        if (ADarkStyle)
            ApplyDarkRedButtonStyle(pushButton);
        const TModalResult result = ModalResultOfButton(button);
        // The lambda closes the dialog with the button's modal result; a button whose result is
        // mrNone leaves it open.
        QObject::connect(pushButton, &QPushButton::clicked, owner, [owner, result] {
            if (result != mrNone)
                owner->done(result);
        });
        // Only the default button is made default and given the focus; if ADefaultButton is not
        // among AButtons, no button gets either.
        pushButton->setDefault(button == ADefaultButton);
        if (button == ADefaultButton)
            pushButton->setFocus();
    }

    // The dialog is centred on the primary screen's available area; with no primary screen it
    // stays where it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
    return dialog;
}

TModalResult ShowMessageDialog(const QString &ACaption, const QString &AText, TMsgDlgType ADlgType,
                               const QList<TMsgDlgBtn> &AButtons, TMsgDlgBtn ADefaultButton, bool AAllowClose,
                               int AWidth, bool ADarkStyle)
{
    TModalResult result = mrNone;
    // When AnswerMessage reports true, its result is returned and no dialog is built, shown or
    // beeped.
    if (AnswerMessage({TMessageBoxKind::Styled, ACaption, AText, ADlgType, AButtons, ADefaultButton}, result))
        return result;
    const std::unique_ptr<QDialog> dialog =
        CreateMessageDialog(ACaption, AText, ADlgType, AButtons, ADefaultButton, AAllowClose, AWidth, ADarkStyle);
    // mtCustom dialogs stay silent; every other type beeps.
    if (ADlgType != mtCustom)
        QApplication::beep();
    // Modal from its first showing: exec() cannot make a window that is already shown modal,
    // and the windows behind it would take clicks (a second upload, a second close).
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    // exec() returns the value given to done(), and the unique_ptr frees the dialog when the
    // function returns.
    return dialog->exec();
}

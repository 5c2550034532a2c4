/*
 * Routes each modal message through one replaceable answerer. When an answerer is installed it
 * gets a TMessageRequest and returns the modal result. Otherwise the plain box or the error box is
 * shown over the active window. Button captions and results come from fixed switch tables, and a
 * closed box with no button clicked falls back to Cancel or the default button.
 */
#include "Shared.Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
// This is a function-local static, built on first use and empty until an answerer is installed, so
// the real dialogs are shown by default.
TMessageAnswerer &Answerer()
{
    static TMessageAnswerer answerer;
    return answerer;
}

// mtCustom and any value outside the enum give a box without an icon.
QMessageBox::Icon IconOfType(TMsgDlgType AType)
{
    switch (AType) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

QString CaptionOfButton(TMsgDlgBtn AButton)
{
    switch (AButton) {
    case mbYes:
        return QStringLiteral("Yes");
    case mbNo:
        return QStringLiteral("No");
    case mbOK:
        return QStringLiteral("OK");
    case mbCancel:
        return QStringLiteral("Cancel");
    case mbAbort:
        return QStringLiteral("Abort");
    case mbRetry:
        return QStringLiteral("Retry");
    case mbIgnore:
        return QStringLiteral("Ignore");
    case mbAll:
        return QStringLiteral("All");
    case mbNoToAll:
        return QStringLiteral("No to All");
    case mbYesToAll:
        return QStringLiteral("Yes to All");
    case mbHelp:
        return QStringLiteral("Help");
    case mbClose:
        return QStringLiteral("Close");
    }
    return QStringLiteral("<NA>");
}

TMessageAnswerer SetMessageAnswerer(TMessageAnswerer AAnswerer)
{
    // The previous answerer is moved out before the new one moves in, so a test can hand it back
    // later to restore the old behaviour.
    TMessageAnswerer previous = std::move(Answerer());
    Answerer() = std::move(AAnswerer);
    return previous;
}

bool AnswerMessage(const TMessageRequest &ARequest, TModalResult &AResult)
{
    // A copy, so an answerer may replace itself while it answers.
    const TMessageAnswerer answerer = Answerer();
    // An empty std::function means no answerer, so the caller shows the real dialog.
    if (!answerer)
        return false;
    AResult = answerer(ARequest);
    return true;
}

TModalResult ModalResultOfButton(TMsgDlgBtn AButton)
{
    switch (AButton) {
    case mbYes:
        return mrYes;
    case mbNo:
        return mrNo;
    case mbOK:
        return mrOk;
    case mbCancel:
        return mrCancel;
    case mbAbort:
        return mrAbort;
    case mbRetry:
        return mrRetry;
    case mbIgnore:
        return mrIgnore;
    case mbAll:
        return mrAll;
    case mbNoToAll:
        return mrNoToAll;
    case mbYesToAll:
        return mrYesToAll;
    case mbHelp:
        return mrNone;
    case mbClose:
        return mrClose;
    }
    return mrNone;
}

TModalResult ShowPlainMessage(const QString &ACaption, const QString &AText, TMsgDlgType ADlgType,
                              const QList<TMsgDlgBtn> &AButtons, TMsgDlgBtn ADefaultButton)
{
    TModalResult result = mrNone;
    // The answerer is asked first, so under test no modal loop ever starts.
    if (AnswerMessage({TMessageBoxKind::Plain, ACaption, AText, ADlgType, AButtons, ADefaultButton}, result))
        return result;

    QMessageBox box(IconOfType(ADlgType), ACaption, AText, QMessageBox::NoButton, QApplication::activeWindow());
    QList<QPair<QAbstractButton *, TMsgDlgBtn>> buttons;
    for (TMsgDlgBtn button : AButtons) {
        // Only Cancel gets the reject role; every other button is an accept button.
        const QMessageBox::ButtonRole role = button == mbCancel ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        QPushButton *pushButton = box.addButton(CaptionOfButton(button), role);
        buttons.append({pushButton, button});
        if (button == ADefaultButton)
            box.setDefaultButton(pushButton);
    }
    box.exec();
    // Each added button is matched against the clicked one. For example, with {mbYes, mbNo} and No
    // clicked, the result is mrNo (7).
    for (const auto &entry : std::as_const(buttons)) {
        if (box.clickedButton() == entry.first)
            return ModalResultOfButton(entry.second);
    }
    // This covers a box closed without a button. With {mbYes, mbNo} and default mbYes the result
    // is mrYes (6); if mbCancel is in the list, it is mrCancel (2).
    return AButtons.contains(mbCancel) ? mrCancel : ModalResultOfButton(ADefaultButton);
}

void ShowExceptionMessage(const QString &AText)
{
    TModalResult ignored = mrNone;
    const QString caption = QApplication::applicationName();
    // The error box is always described as mtError with a single OK button, and its answer is
    // ignored.
    if (AnswerMessage({TMessageBoxKind::Exception, caption, AText, mtError, {mbOK}, mbOK}, ignored))
        return;
    QMessageBox::critical(QApplication::activeWindow(), caption, AText);
}

#pragma once

// Every modal message of the client passes through this unit: the program shows the real
// dialog, a test installs an answerer and sees each message instead of a modal loop.

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// The message types and buttons of the message dialogs, in their fixed ordinal order.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};

// Modal results as the forms and dialogs return them.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrClose = 8;
constexpr TModalResult mrAll = 12;
constexpr TModalResult mrNoToAll = 13;
constexpr TModalResult mrYesToAll = 14;

// Which of the client's message boxes a message asks for.
enum class TMessageBoxKind {
    Styled,    // the client's styled message dialog
    Plain,     // the platform's plain message box
    Exception, // the standard error box for an exception that reached an event handler
};

struct TMessageRequest
{
    TMessageBoxKind Kind = TMessageBoxKind::Plain;
    QString Caption;
    QString Text;
    TMsgDlgType DlgType = mtCustom;
    QList<TMsgDlgBtn> Buttons;
    TMsgDlgBtn DefaultButton = mbOK;
};

using TMessageAnswerer = std::function<TModalResult(const TMessageRequest &)>;

// Installs an answerer (an empty one brings the real dialogs back) and returns the one before.
TMessageAnswerer SetMessageAnswerer(TMessageAnswerer AAnswerer);

// Asks the installed answerer; False when none is installed and the real dialog must be shown.
bool AnswerMessage(const TMessageRequest &ARequest, TModalResult &AResult);

// The plain message box: the buttons in the given order, the default one focused. Closing the
// box answers mrCancel when it has a Cancel button, else the default button's result.
TModalResult ShowPlainMessage(const QString &ACaption, const QString &AText, TMsgDlgType ADlgType,
                              const QList<TMsgDlgBtn> &AButtons, TMsgDlgBtn ADefaultButton = mbOK);

// The standard error box for an exception's message.
void ShowExceptionMessage(const QString &AText);

// The English caption of a button, never translated ("<NA>" for a value outside the list).
QString CaptionOfButton(TMsgDlgBtn AButton);

// The modal result a button stands for (mbHelp has none: 0).
TModalResult ModalResultOfButton(TMsgDlgBtn AButton);

#pragma once

#include "Shared.Dialogs.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QAbstractButton;
class QDialog;
class QFont;

// The styled message dialog of the client's forms: a gradient background, the message type's
// icon, the word-wrapped text and a row of dark-red buttons with English captions. Callers
// translate caption and text; the dialog translates nothing. The program always calls it
// 460 wide, dark and without the window's close:
//
//   ShowMessageDialog(Translate("Login"), Translate("Server not found!"), mtInformation, {mbOK}, mbOK);
//   if (ShowMessageDialog(caption, text, mtConfirmation, {mbYes, mbNo}, mbYes) == mrYes) ...
//
// The message first goes to the answerer of Shared.Dialogs (kind Styled); only when none is
// installed is the dialog shown. Returns the modal result of the button that closed it, or
// mrCancel when the window was closed. Escape and the window's close do nothing unless the
// buttons hold mbCancel or AAllowClose is set; a button without a modal result (mbHelp) does
// not close it.
TModalResult ShowMessageDialog(const QString &ACaption, const QString &AText, TMsgDlgType ADlgType,
                               const QList<TMsgDlgBtn> &AButtons, TMsgDlgBtn ADefaultButton, bool AAllowClose = false,
                               int AWidth = 460, bool ADarkStyle = true);

// The dialog ShowMessageDialog shows, built and sized but not shown.
std::unique_ptr<QDialog> CreateMessageDialog(const QString &ACaption, const QString &AText, TMsgDlgType ADlgType,
                                             const QList<TMsgDlgBtn> &AButtons, TMsgDlgBtn ADefaultButton,
                                             bool AAllowClose = false, int AWidth = 460, bool ADarkStyle = true);

// The text measures the dialog's geometry rests on; tests install fixed ones.
struct TMessageDialogMeasure
{
    // Width in pixels of the text on one line.
    std::function<int(const QFont &AFont, const QString &AText)> TextWidth;
    // Height in pixels of the text word-wrapped within AWidth, tabs expanded.
    std::function<int(const QFont &AFont, const QString &AText, int AWidth)> WrappedHeight;
};

// Installs measures (an empty member measures with the font's metrics); returns those before.
TMessageDialogMeasure SetMessageDialogMeasure(TMessageDialogMeasure AMeasure);

// The program's dark-red button, drawn by the "QORStyle" painter when it is registered: colour
// 139 in every state, white text 15 pixels high (greyed when disabled).
void ApplyDarkRedButtonStyle(QAbstractButton *AButton);

/*
 * Merges validation outcomes, keeping the most severe kind and appending only new, distinct
 * messages on separate lines, and maps a program kind to its name.
 */
#include "uQOR.Global.h"

using namespace Qt::StringLiterals;

void AppendValidateMessage(QString &AText, const QString &AMessage)
{
    if (AText.isEmpty()) {
        AText = AMessage;
        return;
    }
    if (AMessage.isEmpty() || AText.contains(AMessage, Qt::CaseSensitive))
        return;
    // Example: "A" then "B" gives "A\r\nB"; appending "A" or "B" again then leaves the text
    // unchanged.
    AText += u"\r\n"_s + AMessage;
}

void TQORValidateResult::AppendValidate(const TQORValidateResult &AValidate)
{
    AppendKind(AValidate.Kind);
    AppendMessage(AValidate.Message);
}

void TQORValidateResult::AppendKind(TValidateResultKind AKind)
{
    if (AKind >= Kind)
        Kind = AKind;
}

void TQORValidateResult::AppendMessage(const QString &AMessage)
{
    AppendValidateMessage(Message, AMessage);
}

QString GetAppKindName(quint8 AKind)
{
    return AKind == 1 ? u"Tallyhaul"_s : u"ClientApp"_s;
}

bool MatchesAppKindName(const QString &AText)
{
    return AText == GetAppKindName(1);
}

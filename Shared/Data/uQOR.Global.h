#pragma once

// Validation outcomes, their wire wrapper and the program-kind name.

#include "RestServer.Objects.h"
#include "RestServer.Types.h"

#include <QList>
#include <QString>

// A validation outcome: the most severe kind appended and the distinct messages, joined
// by CR LF.
struct TQORValidateResult
{
    TValidateResultKind Kind = vrkOK;
    QString Message;

    bool IsOk() const { return Kind < vrkConfirm; }
    void AppendValidate(const TQORValidateResult &AValidate);
    void AppendKind(TValidateResultKind AKind);
    // A message contained in the current one (as a substring) is dropped.
    void AppendMessage(const QString &AMessage);
};

// Merges a message into AText by the rule of TQORValidateResult::AppendMessage.
void AppendValidateMessage(QString &AText, const QString &AMessage);

// The wire wrapper of a data object with a validation outcome.
template <class T> class TQORRestValidate : public TSOBaseObjectRestValidate<T>
{
public:
    using TInherited = TSOBaseObjectRestValidate<T>;
    static const TClassInfo &StaticClassInfo()
    {
        static const TClassInfo info(QStringLiteral("TQORRestValidate<") + T::StaticClassInfo().QualifiedName() + u'>',
                                     QStringLiteral("uQOR.Global"), &TInherited::StaticClassInfo(),
                                     &TClassInfo::FactoryOf<TQORRestValidate>, &DeclaredFields);
        return info;
    }
    const TClassInfo &ClassType() const override { return StaticClassInfo(); }

    QList<qint32> &CheckFields() { return FCheckFields; }
    const QList<qint32> &CheckFields() const { return FCheckFields; }
    void SetCheckFields(const QList<qint32> &AValue) { FCheckFields = AValue; }

    // Plain overwrite of kind and message.
    void SetValidateResult(const TQORValidateResult &AValidateResult)
    {
        this->Message() = AValidateResult.Message;
        this->Kind() = AValidateResult.Kind;
    }
    // Raises the kind when at least as severe and merges the message.
    void AppendValidateResult(const TQORValidateResult &AValidateResult)
    {
        if (AValidateResult.Kind >= this->Kind())
            this->Kind() = AValidateResult.Kind;
        AppendValidateMessage(this->Message(), AValidateResult.Message);
    }

protected:
    static const std::vector<TFieldDescriptor> &DeclaredFields()
    {
        using TSelf = TQORRestValidate;
        static const std::vector<TFieldDescriptor> fields{SO_FIELD(FCheckFields, Serializable())};
        return fields;
    }

private:
    QList<qint32> FCheckFields;
};

// 1 gives "Tallyhaul", every other kind "ClientApp".
QString GetAppKindName(quint8 AKind);
// True when AText is exactly the name of kind 1.
bool MatchesAppKindName(const QString &AText);

/*
 * Declares the serialisable data objects of the REST layer: a validation answer, a validation
 * outcome with its list of answers, a template outcome that also carries one data object, and the
 * three OAuth2 messages. Outcomes own what they point to: their destructors free the answer list
 * and the data object. IRestValidateAnswerList gives access to the list without transferring
 * ownership. The OAuth2 error kind is held as an enum and is converted to and from its "error"
 * text around serialisation.
 */
#pragma once

// The data objects every REST exchange shares: validation answers and wrappers, OAuth2 messages.

#include "RestServer.Types.h"
#include "uSOClasses.h"

#include <QList>
#include <QString>

// Fixed to int, so that any ordinal the server sends is a valid value.
enum TValidateAnswerYesNo : int { vaUnknown, vaYes, vaNo };

// The ordinals index OAuth2ErrorTexts, and OAuth2ErrorFromText loops up to teUnsupportedGrantType,
// so both depend on this order.
enum TSORestOAuth2UnsuccessfulError : int {
    teInvalidRequest,
    teInvalidClient,
    teInvalidGrant,
    teInvalidScope,
    teUnauthorizedClient,
    teUnsupportedGrantType
};

// One answer in a validation: a code, a yes/no verdict that starts as vaUnknown, and a record id.
class TSOValidateAnswer : public TSerializableObject
{
    SO_CLASS(TSOValidateAnswer, TSerializableObject)
public:
    SO_PROPERTY(Code, FCode)
    SO_PROPERTY(YesNo, FYesNo)
    SO_PROPERTY(RecordId, FRecordId)

private:
    qint32 FCode = 0;
    TValidateAnswerYesNo FYesNo = vaUnknown;
    qint64 FRecordId = 0;
};

// Answer list access without ownership transfer: the object's owner frees it.
class IRestValidateAnswerList
{
public:
    virtual ~IRestValidateAnswerList() = default;
    // In TSOBaseRestValidate this is the owned list itself, so answers appended through it are
    // freed by that object's destructor.
    virtual QList<TSOValidateAnswer *> &GetAnswerList() = 0;
    // Replaces the list; frees nothing.
    virtual void SetAnswerList(const QList<TSOValidateAnswer *> &AAnswerList) = 0;
};

class TSOBaseRestValidate : public TSerializableObject, public IRestValidateAnswerList
{
    SO_CLASS(TSOBaseRestValidate, TSerializableObject)
public:
    ~TSOBaseRestValidate() override;

    SO_PROPERTY(Code, FCode)
    SO_PROPERTY(Kind, FKind)
    SO_PROPERTY(Message, FMessage)
    SO_PROPERTY(Extra, FExtra)
    // Owned answers.
    SO_PROPERTY(AnswerList, FAnswerList)

    QList<TSOValidateAnswer *> &GetAnswerList() override { return FAnswerList; }
    // Only the pointers are copied. The previous answers stay the caller's responsibility, and the
    // new ones are freed by this object's destructor.
    void SetAnswerList(const QList<TSOValidateAnswer *> &AAnswerList) override { FAnswerList = AAnswerList; }

private:
    qint32 FCode = 0;
    QString FMessage;
    // Starts as vrkOK, the success grade.
    TValidateResultKind FKind = vrkOK;
    VMNullable<qint64> FExtra;
    QList<TSOValidateAnswer *> FAnswerList;
};

// A validation outcome carrying a data object, which it owns.
template <class T> class TSOBaseObjectRestValidate : public TSOBaseRestValidate
{
public:
    using TInherited = TSOBaseRestValidate;
    // Each instantiation gets its own class info, built once on first call and named after T's
    // qualified name inside "TSOBaseObjectRestValidate<…>", with a factory for this exact type and
    // its own field list.
    static const TClassInfo &StaticClassInfo()
    {
        static const TClassInfo info(QStringLiteral("TSOBaseObjectRestValidate<") +
                                         T::StaticClassInfo().QualifiedName() + u'>',
                                     QStringLiteral("RestServer.Objects"), &TInherited::StaticClassInfo(),
                                     &TClassInfo::FactoryOf<TSOBaseObjectRestValidate>, &DeclaredFields);
        return info;
    }
    const TClassInfo &ClassType() const override { return StaticClassInfo(); }

    // The data object is owned; deleting a null FData does nothing.
    ~TSOBaseObjectRestValidate() override { delete FData; }

    T *Data() const { return FData; }
    // A previous data object is freed.
    void SetData(std::unique_ptr<T> AData) { SetOwned(FData, std::move(AData)); }

protected:
    static const std::vector<TFieldDescriptor> &DeclaredFields()
    {
        using TSelf = TSOBaseObjectRestValidate;
        // FData is the only field this template declares itself.
        static const std::vector<TFieldDescriptor> fields{
            SO_FIELD(FData, Serializable(), RestConstraints(true, false))};
        return fields;
    }

private:
    // Owned; none until SetData is called.
    T *FData = nullptr;
};

class TSORestOAuth2TokenRequest : public TSerializableObject
{
    SO_CLASS(TSORestOAuth2TokenRequest, TSerializableObject)
public:
    SO_PROPERTY(GrantType, FGrantType)
    SO_PROPERTY(Username, FUsername)
    SO_PROPERTY(Password, FPassword)
    SO_PROPERTY(ClientId, FClientId)
    SO_PROPERTY(ClientSecret, FClientSecret)
    SO_PROPERTY(RedirectURI, FRedirectURI)

private:
    // Every request field is nullable, so an unset field can be told apart from an empty text.
    VMNullable<QString> FGrantType;
    VMNullable<QString> FUsername;
    VMNullable<QString> FPassword;
    VMNullable<QString> FClientId;
    VMNullable<QString> FClientSecret;
    VMNullable<QString> FRedirectURI;
};

class TSORestOAuth2Successful : public TSerializableObject
{
    SO_CLASS(TSORestOAuth2Successful, TSerializableObject)
public:
    SO_PROPERTY(AccessToken, FAccessToken)
    SO_PROPERTY(TokenType, FTokenType)
    // Seconds.
    SO_PROPERTY(ExpiresIn, FExpiresIn)
    SO_PROPERTY(RefreshToken, FRefreshToken)
    SO_PROPERTY(Scope, FScope)
    SO_PROPERTY(State, FState)
    SO_PROPERTY(RedirectURI, FRedirectURI)

private:
    VMNullable<QString> FAccessToken;
    VMNullable<QString> FTokenType;
    VMNullable<qint32> FExpiresIn;
    VMNullable<QString> FRefreshToken;
    VMNullable<QString> FScope;
    VMNullable<QString> FState;
    VMNullable<QString> FRedirectURI;
};

// The "error" text of an OAuth2 error kind, and back (an unknown text gives teInvalidRequest).
QString OAuth2ErrorText(TSORestOAuth2UnsuccessfulError AError);
TSORestOAuth2UnsuccessfulError OAuth2ErrorFromText(const QString &AText);

class TSORestOAuth2Unsuccessful : public TSerializableObject
{
    SO_CLASS(TSORestOAuth2Unsuccessful, TSerializableObject)
public:
    TSORestOAuth2UnsuccessfulError Error() const { return FErrorType; }
    // Sets only the enum; FError is filled from it at the next serialisation.
    void SetError(TSORestOAuth2UnsuccessfulError AValue) { FErrorType = AValue; }
    SO_PROPERTY(ErrorDescription, FErrorDescription)

    void DoBeforeSerialize() override;
    void DoAfterDeserialize(const TJsonObject &AJsonObject) override;

private:
    // Set from FErrorType before every serialisation.
    VMNullable<QString> FError;
    VMNullable<QString> FErrorDescription;
    // The default is teInvalidRequest, the same kind that an unknown error text maps to.
    TSORestOAuth2UnsuccessfulError FErrorType = teInvalidRequest;
};

/*
 * Registers the serialisable fields of the validation and OAuth2 objects, and maps OAuth2 error
 * kinds to and from their wire texts. An unsuccessful OAuth2 answer keeps its kind as an enum. Its
 * "error" text is filled from that enum before serialisation and read back into it after
 * deserialisation.
 */
#include "RestServer.Objects.h"

using namespace Qt::StringLiterals;

SO_FIELDS(TSOValidateAnswer, "RestServer.Objects", SO_FIELD(FCode, Serializable()), SO_FIELD(FYesNo, Serializable()),
          SO_FIELD(FRecordId, Serializable()))

SO_FIELDS(TSOBaseRestValidate, "RestServer.Objects", SO_FIELD(FCode, Serializable()),
          SO_FIELD(FMessage, Serializable()), SO_FIELD(FKind, Serializable()), SO_FIELD(FExtra, Serializable()),
          SO_FIELD(FAnswerList, Serializable()))

TSOBaseRestValidate::~TSOBaseRestValidate()
{
    // The answers in the list are owned by this object, so they are freed along with it.
    FreeObjectArray(FAnswerList);
}

// The OAuth2 fields use the snake_case names of the OAuth2 wire format; FGrantType, for example,
// goes under "grant_type".
SO_FIELDS(TSORestOAuth2TokenRequest, "RestServer.Objects", SO_FIELD(FGrantType, Serializable(u"grant_type"_s)),
          SO_FIELD(FUsername, Serializable(u"username"_s)), SO_FIELD(FPassword, Serializable(u"password"_s)),
          SO_FIELD(FClientId, Serializable(u"client_id"_s)), SO_FIELD(FClientSecret, Serializable(u"client_secret"_s)),
          SO_FIELD(FRedirectURI, Serializable(u"redirect_uri"_s)))

SO_FIELDS(TSORestOAuth2Successful, "RestServer.Objects", SO_FIELD(FAccessToken, Serializable(u"access_token"_s)),
          SO_FIELD(FTokenType, Serializable(u"token_type"_s)), SO_FIELD(FExpiresIn, Serializable(u"expires_in"_s)),
          SO_FIELD(FRefreshToken, Serializable(u"refresh_token"_s)), SO_FIELD(FScope, Serializable(u"scope"_s)),
          SO_FIELD(FState, Serializable(u"state"_s)), SO_FIELD(FRedirectURI, Serializable(u"redirect_uri"_s)))

SO_FIELDS(TSORestOAuth2Unsuccessful, "RestServer.Objects", SO_FIELD(FError, Serializable(u"error"_s)),
          SO_FIELD(FErrorDescription, Serializable(u"error_description"_s)), SO_FIELD(FErrorType))

namespace {
// The texts are in the same order as the enum, so a kind's ordinal indexes its text:
// teInvalidGrant (2) gives "invalid_grant".
const char16_t *const OAuth2ErrorTexts[] = {u"invalid_request", u"invalid_client",      u"invalid_grant",
                                            u"invalid_scope",   u"unauthorized_client", u"unsupported_grant_type"};
}

QString OAuth2ErrorText(TSORestOAuth2UnsuccessfulError AError)
{
    return QString::fromUtf16(OAuth2ErrorTexts[AError]);
}

TSORestOAuth2UnsuccessfulError OAuth2ErrorFromText(const QString &AText)
{
    // A linear, case-sensitive search over the six texts; "Invalid_Grant" matches none of them and
    // falls through to teInvalidRequest.
    for (int i = 0; i <= teUnsupportedGrantType; ++i)
        if (AText == QString::fromUtf16(OAuth2ErrorTexts[i]))
            return TSORestOAuth2UnsuccessfulError(i);
    return teInvalidRequest;
}

void TSORestOAuth2Unsuccessful::DoBeforeSerialize()
{
    // The base hook runs first, and then the "error" text is derived from the current kind.
    TSerializableObject::DoBeforeSerialize();
    FError = OAuth2ErrorText(FErrorType);
}

void TSORestOAuth2Unsuccessful::DoAfterDeserialize(const TJsonObject &AJsonObject)
{
    TSerializableObject::DoAfterDeserialize(AJsonObject);
    // The error kind is read back from the "error" text.
    FErrorType = OAuth2ErrorFromText(FError.GetValueOrDefault());
}

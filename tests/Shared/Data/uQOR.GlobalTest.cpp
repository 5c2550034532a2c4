/*
 * Tests how TQORValidateResult combines kinds and messages, the TQORRestValidate wrapper built on
 * it, and the JSON form of shared REST objects. The serialising tests call RegisterDataClasses
 * before reading JSON. The test that changes AlwaysSerializeClassName resets the options when it
 * ends.
 */
#include "DataClassRegistration.h"
#include "RestServer.Objects.h"
#include "Shared.Objects.h"
#include "uQOR.Global.h"
#include "uSO.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ValidateResult, IsOkBelowConfirm)
{
    const std::pair<TValidateResultKind, bool> cases[] = {
        {vrkOK, true}, {vrkWarning, true}, {vrkConfirm, false}, {vrkQuestion, false}, {vrkError, false}};
    for (auto [kind, ok] : cases)
        EXPECT_EQ(ok, (TQORValidateResult{kind, QString()}.IsOk())) << kind;
}

TEST(ValidateResult, KindKeepsTheMostSevere)
{
    TQORValidateResult r;
    // The kind never drops: OK after a warning keeps the warning, and question after error keeps
    // error.
    for (TValidateResultKind k : {vrkWarning, vrkOK, vrkError, vrkQuestion})
        r.AppendKind(k);
    EXPECT_EQ(vrkError, r.Kind);
}

TEST(ValidateResult, MessagesMergeOnceInOrderOfArrival)
{
    struct Step
    {
        QString append;
        QString expected;
    };
    // Empty texts are ignored, a text already present is not added again, and new ones are joined
    // with CRLF. Appending the whole current text a\r\nb changes nothing.
    const Step steps[] = {
        {u"a"_s, u"a"_s},
        {QString(), u"a"_s},
        {u"a"_s, u"a"_s},
        {u"b"_s, u"a\r\nb"_s},
        {u"a"_s, u"a\r\nb"_s},
        {u"a\r\nb"_s, u"a\r\nb"_s},
        {u"ab"_s, u"a\r\nb\r\nab"_s},
        {u"b"_s, u"a\r\nb\r\nab"_s},
    };
    TQORValidateResult r;
    for (const Step &s : steps) {
        r.AppendMessage(s.append);
        EXPECT_EQ(s.expected, r.Message) << s.append.toStdString();
    }

    TQORValidateResult emptyFirst;
    emptyFirst.AppendMessage(QString());
    // A leading empty text leaves the message empty, so x gets no separator in front of it.
    EXPECT_EQ(QString(), emptyFirst.Message);
    emptyFirst.AppendMessage(u"x"_s);
    EXPECT_EQ(u"x"_s, emptyFirst.Message);
}

TEST(ValidateResult, WrapperSetsOrMergesTheResult)
{
    TQORRestValidate<TSerializableObject> set, merged;
    for (auto *v : {&set, &merged}) {
        v->SetKind(vrkError);
        v->SetMessage(u"m"_s);
    }
    // SetValidateResult replaces both kind and message, even lowering error to OK.
    set.SetValidateResult({vrkOK, u"x"_s});
    EXPECT_EQ(vrkOK, set.Kind());
    EXPECT_EQ(u"x"_s, set.Message());
    // AppendValidateResult keeps the more severe error and joins m and x.
    merged.AppendValidateResult({vrkOK, u"x"_s});
    EXPECT_EQ(vrkError, merged.Kind());
    EXPECT_EQ(u"m\r\nx"_s, merged.Message());

    TQORValidateResult total{vrkWarning, u"w"_s};
    // AppendValidate on a plain result merges the same way: confirm outranks warning.
    total.AppendValidate({vrkConfirm, u"c"_s});
    EXPECT_EQ(vrkConfirm, total.Kind);
    EXPECT_EQ(u"w\r\nc"_s, total.Message);
}

TEST(SharedRestObjects, OAuth2ErrorKindIsWrittenAndReadBackAsText)
{
    RegisterDataClasses();
    const std::pair<TSORestOAuth2UnsuccessfulError, const char16_t *> table[] = {
        {teInvalidRequest, u"invalid_request"},
        {teInvalidClient, u"invalid_client"},
        {teInvalidGrant, u"invalid_grant"},
        {teInvalidScope, u"invalid_scope"},
        {teUnauthorizedClient, u"unauthorized_client"},
        {teUnsupportedGrantType, u"unsupported_grant_type"}};
    for (auto [kind, text] : table) {
        TSORestOAuth2Unsuccessful o;
        o.SetError(kind);
        const QString json = Serialize::ToJson(&o);
        // With default options the class name comes first, and the enum is written as its
        // snake_case text.
        EXPECT_EQ(u"{\"ClassName\":\"TSORestOAuth2Unsuccessful\",\"error\":\"%1\"}"_s.arg(QString::fromUtf16(text)),
                  json);
        auto back = Deserialize::FromJSon<TSORestOAuth2Unsuccessful>(json);
        ASSERT_NE(nullptr, back);
        EXPECT_EQ(kind, back->Error());
    }
    // An unknown text reads back as teInvalidRequest, the first entry of the table.
    auto unknown = Deserialize::FromJSon<TSORestOAuth2Unsuccessful>(u"{\"error\":\"other\"}"_s);
    ASSERT_NE(nullptr, unknown);
    EXPECT_EQ(teInvalidRequest, unknown->Error());
}

TEST(SharedRestObjects, KeysAreExplicitOrDerived)
{
    // Turning the flag off drops ClassName from the output. ResetSerializeOptions at the end
    // restores it for later tests, because this test has no fixture to do so.
    AlwaysSerializeClassName = false;
    TSORestOAuth2Successful token;
    token.SetAccessToken(u"a"_s);
    token.SetExpiresIn(60);
    token.SetRedirectURI(u"r"_s);
    EXPECT_EQ(u"{\"access_token\":\"a\",\"expires_in\":60,\"redirect_uri\":\"r\"}"_s, Serialize::ToJson(&token));

    TSOHATEOASLink link;
    link.SetRel(u"self"_s);
    link.SetHRef(u"/a"_s);
    // Rel comes from the property name, while href is an explicit name.
    EXPECT_EQ(u"{\"Rel\":\"self\",\"href\":\"/a\"}"_s, Serialize::ToJson(&link));

    TSOBaseRestValidate validate;
    validate.SetExtra(qint64(3));
    auto *answer = new TSOValidateAnswer();
    answer->SetYesNo(vaYes);
    validate.AnswerList().append(answer);
    // Every member is written, including the zero Code and the empty Message. YesNo appears as its
    // ordinal 1, unlike the OAuth2 error, which is written as text.
    EXPECT_EQ(u"{\"Code\":0,\"Message\":\"\",\"Kind\":0,\"Extra\":3,"
              u"\"AnswerList\":[{\"Code\":0,\"YesNo\":1,\"RecordId\":0}]}"_s,
              Serialize::ToJson(&validate));
    ResetSerializeOptions();
}

TEST(SharedRestObjects, FreeObjectArraySkipsNilAndEmpties)
{
    // The nullptr in the middle must be skipped, and the second call on the emptied list does
    // nothing.
    QList<TSOHATEOASLink *> links{new TSOHATEOASLink(), nullptr, new TSOHATEOASLink()};
    TSerializableObject::FreeObjectArray(links);
    EXPECT_TRUE(links.isEmpty());
    TSerializableObject::FreeObjectArray(links);
    EXPECT_TRUE(links.isEmpty());
}

TEST(SharedRestObjects, AppKindNames)
{
    // Only 1 maps to its own name; 0 and 2 both fall back to ClientApp, and matching the name is
    // case-sensitive.
    EXPECT_EQ(u"Tallyhaul"_s, GetAppKindName(1));
    EXPECT_EQ(u"ClientApp"_s, GetAppKindName(0));
    EXPECT_EQ(u"ClientApp"_s, GetAppKindName(2));
    EXPECT_TRUE(MatchesAppKindName(u"Tallyhaul"_s));
    EXPECT_FALSE(MatchesAppKindName(u"tallyhaul"_s));
}

// A kind or answer the server adds later keeps its ordinal; it must be a valid value of
// the enumeration, not one outside its range.
TEST(SharedRestObjects, UnknownOrdinalsFromTheServerAreKept)
{
    RegisterDataClasses();
    auto v = Deserialize::FromJSon<TSOBaseRestValidate>(u"{\"Kind\":9,\"AnswerList\":[{\"YesNo\":77}]}"_s);
    ASSERT_TRUE(v);
    EXPECT_EQ(9, int(v->Kind()));
    EXPECT_FALSE((TQORValidateResult{v->Kind(), {}}.IsOk()));
    ASSERT_EQ(1, v->AnswerList().size());
    EXPECT_EQ(77, int(v->AnswerList()[0]->YesNo()));
}

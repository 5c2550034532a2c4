/*
 * Tests the REST data classes in four areas. It checks the exact JSON text of a rack record, the
 * per-class field tables the serializer caches, the names of the generic validation wrapper, and
 * JSON round trips for each class. Each test starts from reset serializer options with the data
 * and REST classes registered, so the lookups by class name used when reading find every class.
 * Options are reset again afterwards. A ScopedTimeZone member lives as long as each test's
 * fixture. Round trips write an object, read the text into a new object and expect the second
 * writing to match the first.
 */
#include "DataClassRegistration.h"
#include "DataObjectFiller.h"
#include "RestServer.Objects.h"
#include "ScopedTimeZone.h"
#include "Shared.Objects.h"
#include "uQOR.Global.h"
#include "uRestObjects.MilkYields.h"
#include "uRestObjects.Registration.h"
#include "uRestObjects.ResultFile.h"
#include "uSO.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

class RestObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Options are reset first so a previous test's settings cannot change the JSON written
        // here.
        ResetSerializeOptions();
        RegisterDataClasses();
        RegisterRestObjectClasses();
    }
    void TearDown() override { ResetSerializeOptions(); }
    // As a member, it is constructed before SetUp and destroyed after TearDown.
    ScopedTimeZone FZone{"Europe/Amsterdam"};
};

} // namespace

TEST_F(RestObjectsTest, RackDataHasItsExactJsonForm)
{
    TRackData rack;
    rack.SetCurrentNR(12);
    rack.SetNewNR(14);
    rack.SetMPRID(qint64(77));
    // Clearing Delete to null drops it from the JSON, just like the unset Created, Updated and
    // User fields; null fields are omitted, not written as null.
    rack.SetDelete(nullptr);
    EXPECT_EQ(u"{\"ClassName\":\"TRackData\",\"CurrentNR\":12,\"NewNR\":14,\"MPRID\":77}"_s, Serialize::ToJson(&rack));

    TRackData fresh;
    // A fresh object writes Delete as false, so its default is a false value rather than null,
    // while the other nullable fields stay absent.
    EXPECT_EQ(u"{\"ClassName\":\"TRackData\",\"Delete\":false}"_s, Serialize::ToJson(&fresh));
}

// JSON key, column and kind of every field, in cache order.
TEST_F(RestObjectsTest, FieldTablesGiveKeysColumnsAndKinds)
{
    using Row = std::tuple<QString, QString, TRttiFieldType>;
    // Collects each serializable field's JSON name, column name and value kind, in the order the
    // field cache lists them.
    auto rows = [](const TClassInfo &cls) {
        std::vector<Row> result;
        for (const TRttiCachedField &f : TRttiCacheList::GetFieldCache(cls).SerializableFields())
            result.emplace_back(f.JsonFieldName(), f.DBFieldName(), f.ValueType());
        return result;
    };
    // Delete has an empty column name, so it takes part in JSON but names no column.
    const std::vector<Row> rack = {{u"CurrentNR"_s, u"CURRENTNR"_s, rftNullableInteger},
                                   {u"NewNR"_s, u"NEWNR"_s, rftNullableInteger},
                                   {u"MPRID"_s, u"MPRID"_s, rftNullableInt64},
                                   {u"Delete"_s, QString(), rftNullableBoolean},
                                   {u"Created"_s, u"CREATED"_s, rftNullableDateTime},
                                   {u"Updated"_s, u"UPDATED"_s, rftNullableDateTime},
                                   {u"User"_s, u"USERID"_s, rftNullableInt64}};
    EXPECT_EQ(rack, rows(TRackData::StaticClassInfo()));
    // Here JSON names and column names differ, e.g. FileName maps to RESULT_NAME, and the file
    // content is a stream kind.
    const std::vector<Row> file = {{u"ID"_s, u"ID"_s, rftNullableInt64},
                                   {u"MPRID"_s, u"MPR_ID"_s, rftNullableInt64},
                                   {u"FarmID"_s, u"FARM_ID"_s, rftNullableInt64},
                                   {u"ResultType"_s, u"RESULT_TYPE"_s, rftNullableInteger},
                                   {u"Created"_s, u"CREATED"_s, rftNullableDateTime},
                                   {u"Updated"_s, u"UPDATED"_s, rftNullableDateTime},
                                   {u"User"_s, u"USERID"_s, rftNullableInt64},
                                   {u"FileContent"_s, u"RESULT"_s, rftSerializableStream},
                                   {u"FileName"_s, u"RESULT_NAME"_s, rftNullableString},
                                   {u"Printed"_s, u"PRINTED"_s, rftNullableBoolean}};
    EXPECT_EQ(file, rows(TResultFile::StaticClassInfo()));
    // No wrapper field has a column name, and apart from Extra all are non-nullable kinds.
    const std::vector<Row> wrapper = {
        {u"CheckFields"_s, QString(), rftDynArray}, {u"Data"_s, QString(), rftClass},
        {u"Code"_s, QString(), rftInteger},         {u"Message"_s, QString(), rftString},
        {u"Kind"_s, QString(), rftEnumeration},     {u"Extra"_s, QString(), rftNullableInt64},
        {u"AnswerList"_s, QString(), rftDynArray}};
    EXPECT_EQ(wrapper, rows(TQORRestValidate<TResultFile>::StaticClassInfo()));
    // Index 1 is the Data field, matching its place in the table above.
    const auto &data =
        TRttiCacheList::GetFieldCache(TQORRestValidate<TResultFile>::StaticClassInfo()).SerializableFields()[1];
    EXPECT_EQ(TRestConstraintTypes({rcRequired}), data.RestConstraintTypes());
}

TEST_F(RestObjectsTest, GenericWrapperNamesItsArgumentWithItsUnit)
{
    // The generic class name includes the argument's unit-qualified name, while plain classes
    // register under their bare name.
    EXPECT_EQ(u"TQORRestValidate<uRestObjects.ResultFile.TResultFile>"_s,
              TQORRestValidate<TResultFile>::StaticClassInfo().Name);
    EXPECT_EQ(u"TQORRestValidate<uSOClasses.TSerializableObject>"_s,
              TQORRestValidate<TSerializableObject>().ClassName());
    // Lookup by name is case-sensitive: the lower-case spelling finds nothing.
    EXPECT_EQ(&TRackData::StaticClassInfo(), TRttiCacheList::GetClass(u"TRackData"_s));
    EXPECT_EQ(nullptr, TRttiCacheList::GetClass(u"trackdata"_s));
}

TEST_F(RestObjectsTest, NewValidationWrapperWritesOnlyItsPlainFields)
{
    TQORRestValidate<TResultFile> v;
    // A new wrapper writes only Code, Message and Kind at their defaults; the null Data and Extra
    // and the empty arrays are left out.
    EXPECT_EQ(u"{\"ClassName\":\"TQORRestValidate<uRestObjects.ResultFile.TResultFile>\",\"Code\":0,"
              u"\"Message\":\"\",\"Kind\":0}"_s,
              Serialize::ToJson(&v));
}

// Every registered class: filled, written, read back into a new object and written again
// gives the same text.
TEST_F(RestObjectsTest, EveryRegisteredClassRoundTrips)
{
    using Maker = std::function<TSerializableObject *()>;
    // Each maker returns a new object that the loop takes ownership of. Together the values cover
    // nested objects, streams, lists, enums and a polymorphic Data field.
    const std::vector<std::pair<const char *, Maker>> cases = {
        {"TRackData",
         [] {
             auto *r = new TRackData();
             // A time with milliseconds means the written text must survive reading back with its
             // sub-second part intact.
             r->SetCreated(TDateTime(DateUtils::EncodeDate(2021, 3, 1) + DateUtils::EncodeTime(6, 5, 4, 30)));
             r->SetUser(qint64(3));
             r->SetCurrentNR(1);
             r->SetNewNR(2);
             r->SetMPRID(qint64(3));
             return r;
         }},
        {"TResultFile",
         [] {
             auto *f = new TResultFile();
             f->SetId(qint64(1));
             f->SetResultType(4);
             f->SetFilename(u"robot.csv"_s);
             f->SetPRINTED(true);
             f->SetUpdated(TDateTime(DateUtils::EncodeDate(2021, 7, 1)));
             // The stream must exist before bytes can be written into it; the bytes include a
             // CR/LF pair.
             f->SetFileContent(std::make_unique<TSerializableStream>());
             f->FileContent()->Write(QByteArrayView("a;b;c\r\n1;2;3"));
             return f;
         }},
        {"TQORRestValidate<TResultFile>",
         [] {
             auto *v = new TQORRestValidate<TResultFile>();
             // Data is created before its field is set, and the wrapper holds it through the
             // unique_ptr.
             v->SetData(std::make_unique<TResultFile>());
             v->Data()->SetMPRID(qint64(9));
             v->SetValidateResult({vrkWarning, u"w"_s});
             v->SetExtra(qint64(5));
             v->SetCheckFields({1, 2});
             auto *answer = new TSOValidateAnswer();
             answer->SetYesNo(vaNo);
             answer->SetRecordId(7);
             v->AnswerList().append(answer);
             return v;
         }},
        {"TQORRestValidate<TSerializableObject>",
         [] {
             // With the base class as argument, Data holds a derived rack object, so reading back
             // must rebuild that class from its ClassName.
             auto *v = new TQORRestValidate<TSerializableObject>();
             auto rack = std::make_unique<TRackData>();
             rack->SetNewNR(3);
             v->SetData(std::move(rack));
             return v;
         }},
        {"TSORestOAuth2TokenRequest",
         [] {
             auto *t = new TSORestOAuth2TokenRequest();
             t->SetGrantType(u"password"_s);
             t->SetUsername(u"u"_s);
             t->SetRedirectURI(u"https://x/"_s);
             return t;
         }},
        {"TSORestOAuth2Successful",
         [] {
             auto *t = new TSORestOAuth2Successful();
             t->SetAccessToken(u"a"_s);
             t->SetExpiresIn(3600);
             return t;
         }},
        {"TSORestOAuth2Unsuccessful",
         [] {
             auto *t = new TSORestOAuth2Unsuccessful();
             t->SetError(teUnsupportedGrantType);
             t->SetErrorDescription(u"d"_s);
             return t;
         }},
        {"TSOHATEOASLink",
         [] {
             auto *l = new TSOHATEOASLink();
             l->SetRel(u"self"_s);
             l->SetHRef(u"/x"_s);
             return l;
         }},
    };
    for (const auto &[name, make] : cases) {
        std::unique_ptr<TSerializableObject> original(make());
        ExpectJsonRoundTrip(name, *original);
    }
}

// Every class the two registration routines register, with every field set, is written,
// read back into a new object made from the registry and written again to the same text.
TEST_F(RestObjectsTest, EveryRegisteredClassRoundTripsWithEveryFieldSet)
{
    // Lists the classes that SetUp's registration calls added; the lower bound guards against an
    // empty or partial registry.
    const QList<const TClassInfo *> classes = TRttiCacheList::RegisteredClasses();
    EXPECT_GE(classes.size(), 14);
    for (const TClassInfo *cls : classes) {
        // Each class is created through its registry entry, so a class that cannot be made shows
        // up as null here.
        std::unique_ptr<TSerializableObject> original(static_cast<TSerializableObject *>(cls->CreateInstance()));
        ASSERT_NE(nullptr, original) << cls->Name.toStdString();
        // Filling every field means fields that would otherwise be left out as null are written
        // and read too.
        DataObjectFiller::Fill(original.get());
        const QString json = Serialize::ToJson(original.get());
        std::unique_ptr<TSerializableObject> back(static_cast<TSerializableObject *>(cls->CreateInstance()));
        // Reading into an existing object of the same class tests field reading on its own.
        Deserialize::FromJSon(back.get(), json);
        EXPECT_EQ(json, Serialize::ToJson(back.get())) << cls->Name.toStdString();
        // This overload builds the object itself, so it relies on the ClassName written into the
        // JSON to find the class.
        auto created = Deserialize::FromJSon<TSerializableObject>(json);
        EXPECT_NE(nullptr, created) << cls->Name.toStdString();
    }
}

TEST_F(RestObjectsTest, ValidationReplyReadsItsDataObjectByClassName)
{
    auto reply = Deserialize::FromJSon<TQORRestValidate<TSerializableObject>>(
        u"{\"Kind\":1,\"Message\":\"m\",\"Data\":{\"ClassName\":\"TRackData\",\"NewNR\":5}}"_s);
    ASSERT_NE(nullptr, reply);
    EXPECT_EQ(vrkWarning, reply->Kind());
    auto *rack = dynamic_cast<TRackData *>(reply->Data());
    ASSERT_NE(nullptr, rack);
    EXPECT_EQ(5, rack->NewNR().Value());
}

TEST_F(RestObjectsTest, RackListReadsAndWritesAsAnArray)
{
    auto list = Deserialize::FromJSonList<TRackData>(
        u"[{\"CurrentNR\":1,\"NewNR\":2,\"MPRID\":3,\"Delete\":true},{\"CurrentNR\":4}]"_s);
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(2, list->Count());
    EXPECT_TRUE((*list)[0]->Delete().Value());
    EXPECT_FALSE((*list)[1]->Delete().HasValue()) << "a missing key reads as null";
    // Each element is written with its own ClassName even though it was read without one.
    EXPECT_EQ(u"[{\"ClassName\":\"TRackData\",\"CurrentNR\":1,\"NewNR\":2,\"MPRID\":3,\"Delete\":true},"
              u"{\"ClassName\":\"TRackData\",\"CurrentNR\":4}]"_s,
              Serialize::ToJson(*list));
}

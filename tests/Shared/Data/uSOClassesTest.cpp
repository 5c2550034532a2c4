#include "uSOClasses.h"
#include "TestDataClasses.h"
#include "uQOR.Global.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

using FieldCacheTest = DataLayerTest;

QStringList Keys(const TClassInfo &cls)
{
    QStringList keys;
    for (const TRttiCachedField &f : TRttiCacheList::GetFieldCache(cls).SerializableFields())
        keys << f.JsonFieldName();
    return keys;
}

} // namespace

TEST_F(FieldCacheTest, OwnFieldsComeFirstAndKeysFollowTheCaseOption)
{
    struct Case
    {
        int nameCase;
        QStringList keys;
    };
    const Case cases[] = {{0, {u"Code"_s, u"uiStyleId"_s, u"ID"_s, u"href"_s}},
                          {1, {u"Code"_s, u"UiStyleId"_s, u"ID"_s, u"Href"_s}},
                          {2, {u"code"_s, u"uiStyleId"_s, u"iD"_s, u"href"_s}}};
    for (const Case &c : cases) {
        JsonFieldNameCase = c.nameCase;
        TRttiCacheList::ClearCaches();
        EXPECT_EQ(c.keys, Keys(TTestDerived::StaticClassInfo())) << c.nameCase;
    }
}

TEST_F(FieldCacheTest, CachedFieldsCarryTheirAttributes)
{
    const auto &fields = TRttiCacheList::GetFieldCache(TTestDerived::StaticClassInfo()).SerializableFields();
    ASSERT_EQ(4u, fields.size());
    EXPECT_EQ(rftString, fields[0].ValueType());
    EXPECT_EQ(u"CODE"_s, fields[0].DBFieldName());
    EXPECT_EQ(TRestConstraintTypes({rcMin, rcMax}), fields[0].RestConstraintTypes());
    EXPECT_EQ(rftNullableString, fields[1].ValueType());
    EXPECT_FALSE(fields[1].HasRestConstraintsAttribute());
    EXPECT_EQ(TVariant(qint32(0)), fields[1].RestConstraintMax());
    EXPECT_TRUE(fields[2].IsKeyField());
    EXPECT_EQ(rftNullableInt64, fields[2].ValueType());
    EXPECT_EQ(u"ID"_s, fields[2].DBFieldName());
    EXPECT_EQ(dtbUseGlobal, fields[2].JsonDateTimeBehavior());
    EXPECT_FALSE(fields[3].HasNoStoreAttribute());

    const TRttiCachedField *found = nullptr;
    EXPECT_TRUE(TRttiCacheList::GetFieldCache(TTestDerived::StaticClassInfo()).Find(u"HREF"_s, found));
    EXPECT_EQ(&fields[3], found);
    EXPECT_FALSE(TRttiCacheList::GetFieldCache(TTestDerived::StaticClassInfo()).Find(u"Unmarked"_s, found));
    EXPECT_EQ(nullptr, found);
}

TEST_F(FieldCacheTest, KindsComeFromTheMemberTypes)
{
    const auto &fields = TRttiCacheList::GetFieldCache(TTestAllKinds::StaticClassInfo()).SerializableFields();
    const TRttiFieldType expected[] = {rftInteger,
                                       rftInt64,
                                       rftString,
                                       rftFloat,
                                       rftCurrency,
                                       rftDateTime,
                                       rftDate,
                                       rftTime,
                                       rftBoolean,
                                       rftEnumeration,
                                       rftGuid,
                                       rftClass,
                                       rftSerializableStream,
                                       rftDynArray,
                                       rftDynArray,
                                       rftDynArray,
                                       rftDynArray,
                                       rftDynArray,
                                       rftDynArray,
                                       rftDynArray,
                                       rftDynArray,
                                       rftDynArray,
                                       rftDynArray,
                                       rftNullableString,
                                       rftNullableInt64,
                                       rftNullableInteger,
                                       rftNullableDouble,
                                       rftNullableCurrency,
                                       rftNullableGuid,
                                       rftNullableDateTime,
                                       rftNullableDate,
                                       rftNullableTime,
                                       rftNullableBoolean};
    ASSERT_EQ(std::size(expected), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(expected[i], fields[i].ValueType()) << fields[i].JsonFieldName().toStdString();
}

TEST_F(FieldCacheTest, ConstraintAttributeSetsItsBounds)
{
    struct Case
    {
        RestConstraintsAttribute attribute;
        TRestConstraintTypes types;
    };
    const Case cases[] = {
        {RestConstraintsAttribute(0, 10, false, false), {rcMin, rcMax}},
        {RestConstraintsAttribute(5, 0, true, false), {rcMin, rcRequired}},
        {RestConstraintsAttribute(10, 5, false, false), {}},
        {RestConstraintsAttribute(0.5, 1.5, false, true), {rcMin, rcMax, rcReadonly}},
        {RestConstraintsAttribute(true, false), {rcRequired}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.types.Bits(), c.attribute.RestConstraintTypes().Bits());
    const RestConstraintsAttribute flagsOnly(true, true);
    EXPECT_EQ(TVariant(qint32(1)), flagsOnly.Min());
    EXPECT_EQ(TVariant(qint32(0)), flagsOnly.Max());
    EXPECT_TRUE(flagsOnly.IsRequired());
    EXPECT_TRUE(flagsOnly.IsReadonly());
    EXPECT_EQ(TVarType::varDouble, RestConstraintsAttribute(0.5, 1.5, false, false).Min().VarType());
}

TEST_F(FieldCacheTest, UntypedFieldMakesTheClassUnserialisableEveryTime)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            TRttiCacheList::GetFieldCache(TTestUntyped::StaticClassInfo());
            ADD_FAILURE();
        } catch (const Exception &e) {
            EXPECT_EQ(u"FData does not contain RTTI info."_s, e.Message());
        }
    }
}

TEST_F(FieldCacheTest, ConcurrentRequestsBuildOneCache)
{
    std::vector<const TRttiFieldCache *> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back(
            [&seen, i] { seen[i] = &TRttiCacheList::GetFieldCache(TTestAllKinds::StaticClassInfo()); });
    for (auto &t : threads)
        t.join();
    for (const TRttiFieldCache *c : seen)
        EXPECT_EQ(seen[0], c);
}

TEST_F(FieldCacheTest, RegistryFindsClassesByExactName)
{
    EXPECT_EQ(&TTestChild::StaticClassInfo(), TRttiCacheList::GetClass(u"TTestChild"_s));
    EXPECT_EQ(nullptr, TRttiCacheList::GetClass(u"ttestchild"_s));
    EXPECT_EQ(nullptr, TRttiCacheList::GetClass(u"TTestUnregistered"_s));
    EXPECT_EQ(&TSerializableObject::StaticClassInfo(), TRttiCacheList::GetClass(u"TSerializableObject"_s));
    EXPECT_TRUE(TTestGrandChild::StaticClassInfo().InheritsFrom(TSerializableObject::StaticClassInfo()));
    EXPECT_FALSE(TTestChild::StaticClassInfo().InheritsFrom(TTestGrandChild::StaticClassInfo()));
}

TEST_F(FieldCacheTest, KeyFieldValueByKind)
{
    TTestChild noKey;
    EXPECT_FALSE(noKey.KeyFieldValue().HasValue());
    TTestIntKey intKey;
    intKey.FKey = 7;
    EXPECT_EQ(7, intKey.KeyFieldValue().Value());
    TTestParent int64Key;
    EXPECT_FALSE(int64Key.KeyFieldValue().HasValue());
    int64Key.FID = qint64(1) << 40;
    EXPECT_EQ(qint64(1) << 40, int64Key.KeyFieldValue().Value());
    // A null Integer key gives null, as the Int64 key does.
    TTestNullableIntKey nullableKey;
    EXPECT_FALSE(nullableKey.KeyFieldValue().HasValue());
    nullableKey.FKey = -3;
    EXPECT_EQ(-3, nullableKey.KeyFieldValue().Value());
    TTestStringKey stringKey;
    try {
        (void)stringKey.KeyFieldValue();
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(u"Invalid Key Field Type"_s, e.Message());
    }
}

TEST_F(FieldCacheTest, SetIDCopiesTheKey)
{
    TTestIntKey source;
    source.FKey = 12;
    TTestParent target;
    target.SetID(&source);
    EXPECT_EQ(12, target.FID.Value());

    TTestChild noKey;
    target.SetID(&noKey);
    EXPECT_EQ(12, target.FID.Value());
}

TEST_F(FieldCacheTest, StreamWritesAndDecodes)
{
    TSerializableStream s;
    s.Write(QByteArrayView("hello"));
    EXPECT_EQ(5, s.Position());
    EXPECT_EQ(u"aGVsbG8="_s, s.GetForJson());
    EXPECT_EQ(0, s.Position());
    TSerializableStream t;
    t.SetFromJson(u"aGVs\r\nbG8="_s);
    EXPECT_EQ(QByteArray("hello"), t.Bytes());
    EXPECT_EQ(0, t.Position());
    char buffer[8] = {};
    EXPECT_EQ(5, t.Read(buffer, 8));
    EXPECT_STREQ("hello", buffer);
}

// A position before the start or past the end must not reach memory outside the stream:
// before the start nothing moves, past the end the gap reads as zero bytes.
TEST_F(FieldCacheTest, StreamPositionOutsideItsBytesIsSafe)
{
    TSerializableStream s;
    s.Write(QByteArrayView("abc"));
    s.SetPosition(-2);
    EXPECT_EQ(0, s.Write(QByteArrayView("xy")));
    char buffer[4] = {};
    EXPECT_EQ(0, s.Read(buffer, 2));
    EXPECT_EQ(QByteArray("abc"), s.Bytes());
    s.SetPosition(5);
    EXPECT_EQ(1, s.Write(QByteArrayView("z")));
    EXPECT_EQ(QByteArray("abc\0\0z", 6), s.Bytes());
}

namespace {

template <class TWrapper, class TValue>
concept SetsDataFrom = requires(TWrapper &AWrapper, TValue AValue)
{
    AWrapper.SetData(std::move(AValue));
};

// An owned field is handed its object by a std::unique_ptr, never by a raw pointer it would
// silently own; the object it held before is freed, the same object given again is kept.
TEST(OwnedFieldTest, SetOwnedFreesThePreviousObjectOnly)
{
    struct TCounted : TSerializableStream
    {
        explicit TCounted(int &AFreed) : Freed(AFreed) {}
        ~TCounted() override { ++Freed; }
        int &Freed;
    };
    int freed = 0;
    TSerializableStream *field = nullptr;
    SetOwned(field, std::make_unique<TCounted>(freed));
    TSerializableStream *first = field;
    SetOwned(field, std::make_unique<TCounted>(freed));
    EXPECT_EQ(freed, 1);
    EXPECT_NE(field, first);
    SetOwned(field, std::unique_ptr<TSerializableStream>(field));
    EXPECT_EQ(freed, 1) << "the same object given again stays";
    SetOwned(field, std::unique_ptr<TSerializableStream>());
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(field, nullptr);

    static_assert(!SetsDataFrom<TQORRestValidate<TTestChild>, TTestChild *>, "a raw pointer is not taken");
    static_assert(SetsDataFrom<TQORRestValidate<TTestChild>, std::unique_ptr<TTestChild>>);
}

} // namespace

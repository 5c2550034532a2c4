/*
 * Exercises the field cache built from a class's runtime type data, and the serializable-object
 * helpers that use it. The cache tests cover field order, JSON key casing, attribute data, value
 * kinds, errors and concurrent builds. Other tests cover class registry lookup, reading and
 * copying key fields, the byte stream in memory and backed by a file, owned-pointer replacement,
 * reading fields as variants, arithmetic over record fields, and constraint validation reporting
 * through a fail callback. Most tests run under the DataLayerTest fixture through the aliases
 * FieldCacheTest and ValueTest. A test that changes JsonFieldNameCase clears the caches before
 * each lookup.
 */
#include "uSOClasses.h"
#include "TestDataClasses.h"
#include "uQOR.Global.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using FieldCacheTest = DataLayerTest;

// Returns the JSON key of every serializable field in cache order, so one list comparison checks
// both the order and the spelling of the keys.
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
    // Option 0 keeps each name as declared, 1 upper-cases the first letter and 2 lower-cases it;
    // "ID" becoming "iD" shows that only the first character changes. The lists also fix the
    // order, with Code and uiStyleId ahead of ID and href.
    const Case cases[] = {{0, {u"Code"_s, u"uiStyleId"_s, u"ID"_s, u"href"_s}},
                          {1, {u"Code"_s, u"UiStyleId"_s, u"ID"_s, u"Href"_s}},
                          {2, {u"code"_s, u"uiStyleId"_s, u"iD"_s, u"href"_s}}};
    for (const Case &c : cases) {
        JsonFieldNameCase = c.nameCase;
        // Keys are taken when a cache is built, so without clearing, every case after the first
        // would see the keys built under the earlier option.
        TRttiCacheList::ClearCaches();
        EXPECT_EQ(c.keys, Keys(TTestDerived::StaticClassInfo())) << c.nameCase;
    }
}

TEST_F(FieldCacheTest, CachedFieldsCarryTheirAttributes)
{
    const auto &fields = TRttiCacheList::GetFieldCache(TTestDerived::StaticClassInfo()).SerializableFields();
    // The indexed checks below rely on exactly four fields; ASSERT stops the test before any
    // out-of-range index is read.
    ASSERT_EQ(4u, fields.size());
    EXPECT_EQ(rftString, fields[0].ValueType());
    EXPECT_EQ(u"CODE"_s, fields[0].DBFieldName());
    EXPECT_EQ(TRestConstraintTypes({rcMin, rcMax}), fields[0].RestConstraintTypes());
    EXPECT_EQ(rftNullableString, fields[1].ValueType());
    EXPECT_FALSE(fields[1].HasRestConstraintsAttribute());
    // A field without the constraints attribute still reports a maximum, as a qint32 zero.
    EXPECT_EQ(TVariant(qint32(0)), fields[1].RestConstraintMax());
    EXPECT_TRUE(fields[2].IsKeyField());
    EXPECT_EQ(rftNullableInt64, fields[2].ValueType());
    EXPECT_EQ(u"ID"_s, fields[2].DBFieldName());
    EXPECT_EQ(dtbUseGlobal, fields[2].JsonDateTimeBehavior());
    EXPECT_FALSE(fields[3].HasNoStoreAttribute());

    const TRttiCachedField *found = nullptr;
    // Find hands back a pointer into the same list that SerializableFields returns, so the address
    // equals that of the fourth element.
    EXPECT_TRUE(TRttiCacheList::GetFieldCache(TTestDerived::StaticClassInfo()).Find(u"HREF"_s, found));
    EXPECT_EQ(&fields[3], found);
    // found still holds the hit from the line above, so the null check proves that a miss resets
    // the out-parameter rather than leaving it untouched.
    EXPECT_FALSE(TRttiCacheList::GetFieldCache(TTestDerived::StaticClassInfo()).Find(u"Unmarked"_s, found));
    EXPECT_EQ(nullptr, found);
}

TEST_F(FieldCacheTest, KindsComeFromTheMemberTypes)
{
    const auto &fields = TRttiCacheList::GetFieldCache(TTestAllKinds::StaticClassInfo()).SerializableFields();
    // One expected kind per member, in the order the members are declared; ten members in a row
    // all report rftDynArray, so this kind does not tell them apart.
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
    // Checked first so that expected[i] in the loop cannot run past the array.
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
    // A zero maximum counts as no maximum and leaves the minimum set; a nonzero maximum below the
    // minimum drops both bounds; the readonly flag adds rcReadonly; the flags-only constructor
    // sets no bounds.
    const Case cases[] = {
        {RestConstraintsAttribute(0, 10, false, false), {rcMin, rcMax}},
        {RestConstraintsAttribute(5, 0, true, false), {rcMin, rcRequired}},
        {RestConstraintsAttribute(10, 5, false, false), {}},
        {RestConstraintsAttribute(0.5, 1.5, false, true), {rcMin, rcMax, rcReadonly}},
        {RestConstraintsAttribute(true, false), {rcRequired}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.types.Bits(), c.attribute.RestConstraintTypes().Bits());
    // Built with both flags and no bounds: it still stores Min as qint32 1 and Max as qint32 0,
    // although no rcMin or rcMax flag goes with them.
    const RestConstraintsAttribute flagsOnly(true, true);
    EXPECT_EQ(TVariant(qint32(1)), flagsOnly.Min());
    EXPECT_EQ(TVariant(qint32(0)), flagsOnly.Max());
    EXPECT_TRUE(flagsOnly.IsRequired());
    EXPECT_TRUE(flagsOnly.IsReadonly());
    // Floating bounds are kept as double variants, not truncated to integers.
    EXPECT_EQ(TVarType::varDouble, RestConstraintsAttribute(0.5, 1.5, false, false).Min().VarType());
}

TEST_F(FieldCacheTest, UntypedFieldMakesTheClassUnserialisableEveryTime)
{
    // Run twice: a failed build must throw again on the second request, not leave an empty cache
    // that later lookups would return without error.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            TRttiCacheList::GetFieldCache(TTestUntyped::StaticClassInfo());
            // Reached only if building the cache did not throw.
            ADD_FAILURE();
        } catch (const Exception &e) {
            EXPECT_EQ(u"FData does not contain RTTI info."_s, e.Message());
        }
    }
}

TEST_F(FieldCacheTest, ConcurrentRequestsBuildOneCache)
{
    // Each thread writes only its own slot, so the vector needs no lock; all threads are joined
    // before the slots are read.
    std::vector<const TRttiFieldCache *> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back(
            [&seen, i] { seen[i] = &TRttiCacheList::GetFieldCache(TTestAllKinds::StaticClassInfo()); });
    for (auto &t : threads)
        t.join();
    // The same address from all eight threads shows that one cache was built and that its
    // reference stays valid.
    for (const TRttiFieldCache *c : seen)
        EXPECT_EQ(seen[0], c);
}

TEST_F(FieldCacheTest, RegistryFindsClassesByExactName)
{
    EXPECT_EQ(&TTestChild::StaticClassInfo(), TRttiCacheList::GetClass(u"TTestChild"_s));
    // Lookup is by exact, case-sensitive name; a class that was not registered gives nullptr
    // rather than an error.
    EXPECT_EQ(nullptr, TRttiCacheList::GetClass(u"ttestchild"_s));
    EXPECT_EQ(nullptr, TRttiCacheList::GetClass(u"TTestUnregistered"_s));
    EXPECT_EQ(&TSerializableObject::StaticClassInfo(), TRttiCacheList::GetClass(u"TSerializableObject"_s));
    // InheritsFrom follows the chain over more than one level, and never from base to derived.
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
    // 1 << 40 is 1099511627776, which does not fit in 32 bits, so an equal result shows that the
    // 64-bit key is returned without narrowing.
    int64Key.FID = qint64(1) << 40;
    EXPECT_EQ(qint64(1) << 40, int64Key.KeyFieldValue().Value());
    // A null Integer key gives null, as the Int64 key does.
    TTestNullableIntKey nullableKey;
    EXPECT_FALSE(nullableKey.KeyFieldValue().HasValue());
    nullableKey.FKey = -3;
    EXPECT_EQ(-3, nullableKey.KeyFieldValue().Value());
    TTestStringKey stringKey;
    // A string key field has no numeric value, so KeyFieldValue throws instead of returning null.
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
    // A source without a key field leaves the target's ID as it was (12), instead of clearing it.
    target.SetID(&noKey);
    EXPECT_EQ(12, target.FID.Value());
}

TEST_F(FieldCacheTest, StreamWritesAndDecodes)
{
    TSerializableStream s;
    s.Write(QByteArrayView("hello"));
    // Write advances the position by the number of bytes written.
    EXPECT_EQ(5, s.Position());
    // The JSON form is the Base64 text of the bytes, and producing it rewinds the position to 0.
    EXPECT_EQ(u"aGVsbG8="_s, s.GetForJson());
    EXPECT_EQ(0, s.Position());
    TSerializableStream t;
    // The line break inside the text is skipped while decoding, and the stream is left at position
    // 0.
    t.SetFromJson(u"aGVs\r\nbG8="_s);
    EXPECT_EQ(QByteArray("hello"), t.Bytes());
    EXPECT_EQ(0, t.Position());
    char buffer[8] = {};
    // Read returns the 5 bytes available, not the 8 asked for; the zeroed 8-byte buffer keeps a
    // terminator for STREQ.
    EXPECT_EQ(5, t.Read(buffer, 8));
    EXPECT_STREQ("hello", buffer);
}

// A position before the start or past the end must not reach memory outside the stream:
// before the start nothing moves, past the end the gap reads as zero bytes.
TEST_F(FieldCacheTest, StreamPositionOutsideItsBytesIsSafe)
{
    TSerializableStream s;
    s.Write(QByteArrayView("abc"));
    // With the position at -2, both Write and Read return 0 and the three bytes stay as they were.
    s.SetPosition(-2);
    EXPECT_EQ(0, s.Write(QByteArrayView("xy")));
    char buffer[4] = {};
    EXPECT_EQ(0, s.Read(buffer, 2));
    EXPECT_EQ(QByteArray("abc"), s.Bytes());
    // The stream holds 3 bytes; writing at 5 fills indexes 3 and 4 with zero and puts 'z' at 5,
    // giving 6 bytes. The length form of QByteArray is needed because the embedded zeros would end
    // a C string.
    s.SetPosition(5);
    EXPECT_EQ(1, s.Write(QByteArrayView("z")));
    EXPECT_EQ(QByteArray("abc\0\0z", 6), s.Bytes());
}

// Opened by name, a stream stands for the file without reading it; a file whose size reads 0
// is read whole, as the system's own files have content all the same; one that cannot be
// opened or read leaves the stream as it was and says why. Reading or changing the content
// takes the file into memory and leaves the file as it is.
TEST_F(FieldCacheTest, StreamStandsForAFileNamedUntilItsContentIsReadOrChanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"robot.dat"_s);
    const QString empty = dir.filePath(u"empty.dat"_s);
    QFile out(path), none(empty);
    // "robot bytes" is 11 bytes; the second file is created and closed with no content.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write("robot bytes") == 11 && none.open(QIODevice::WriteOnly));
    out.close();
    none.close();
    // The expected content of the process's own command-line file is read directly, so the row can
    // compare against it.
    QFile cmdline(u"/proc/self/cmdline"_s);
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    const QByteArray arguments = cmdline.readAll();
    const struct
    {
        QString FileName;
        bool Opens;
        bool IsFile;
        QByteArray Bytes;
    } rows[] = {
        {path, true, true, "robot bytes"},
        {empty, true, false, {}},
        {u"/proc/self/cmdline"_s, true, false, arguments},
        {dir.filePath(u"missing.dat"_s), false, false, "kept"},
        // Its size reads 0 and reading it fails, for any process.
        {u"/proc/self/mem"_s, false, false, "kept"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.FileName.toStdString());
        TSerializableStream s;
        // Filling the stream first lets each row show whether SetFile replaced the previous
        // content or kept it.
        s.Write(QByteArrayView("kept"));
        QString error;
        EXPECT_EQ(s.SetFile(row.FileName, error), row.Opens);
        // The error text is empty exactly when SetFile succeeds.
        EXPECT_EQ(error.isEmpty(), row.Opens) << error.toStdString();
        // Only the non-empty regular file stays backed by the file; a file whose size reads 0 is
        // read whole into memory, even when it is empty.
        EXPECT_EQ(s.IsFile(), row.IsFile);
        EXPECT_EQ(s.Size(), row.Bytes.size());
        EXPECT_EQ(s.Bytes(), row.Bytes);
    }

    TSerializableStream s;
    QString error;
    ASSERT_TRUE(s.SetFile(path, error));
    char buffer[6] = {};
    // Reading takes the whole file into memory, after which the stream no longer stands for the
    // file.
    EXPECT_EQ(5, s.Read(buffer, 5));
    EXPECT_STREQ("robot", buffer);
    EXPECT_FALSE(s.IsFile());
    // Opening the file again brings back its unchanged content, so the write below changes a fresh
    // copy.
    ASSERT_TRUE(s.SetFile(path, error));
    s.SetPosition(5);
    // The write at position 5 replaces the space: "robot bytes" becomes "robot!bytes".
    s.Write(QByteArrayView("!"));
    EXPECT_EQ(QByteArray("robot!bytes"), s.Bytes());
    EXPECT_FALSE(s.IsFile());
    // Reopening the file shows the disk content unchanged; the write stayed in memory.
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("robot bytes"), out.readAll());
}

namespace {

// True when SetData accepts a value of TValue moved into it; used by the compile-time checks at
// the end of the test below.
template <class TWrapper, class TValue>
concept SetsDataFrom = requires(TWrapper &AWrapper, TValue AValue)
{
    AWrapper.SetData(std::move(AValue));
};

// An owned field is handed its object by a std::unique_ptr, never by a raw pointer it would
// silently own; the object it held before is freed, the same object given again is kept.
TEST(OwnedFieldTest, SetOwnedFreesThePreviousObjectOnly)
{
    // Counts its own destruction through a reference to a local counter, so the test can see which
    // objects SetOwned freed.
    struct TCounted : TSerializableStream
    {
        explicit TCounted(int &AFreed) : Freed(AFreed) {}
        ~TCounted() override { ++Freed; }
        int &Freed;
    };
    int freed = 0;
    TSerializableStream *field = nullptr;
    // The field starts as nullptr, so nothing is freed here.
    SetOwned(field, std::make_unique<TCounted>(freed));
    TSerializableStream *first = field;
    SetOwned(field, std::make_unique<TCounted>(freed));
    EXPECT_EQ(freed, 1);
    EXPECT_NE(field, first);
    // The unique_ptr wraps the object the field already holds; SetOwned must keep it, not free it,
    // or the field would point at freed memory.
    SetOwned(field, std::unique_ptr<TSerializableStream>(field));
    EXPECT_EQ(freed, 1) << "the same object given again stays";
    // An empty pointer frees the held object and leaves the field null.
    SetOwned(field, std::unique_ptr<TSerializableStream>());
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(field, nullptr);

    // Checked at compile time: SetData takes a std::unique_ptr but rejects a raw pointer.
    static_assert(!SetsDataFrom<TQORRestValidate<TTestChild>, TTestChild *>, "a raw pointer is not taken");
    static_assert(SetsDataFrom<TQORRestValidate<TTestChild>, std::unique_ptr<TTestChild>>);
}

} // namespace

namespace {

using ValueTest = DataLayerTest;

TEST_F(ValueTest, FieldValuesByJsonKeyAsVariants)
{
    TTestRecord r;
    r.FCount = 7;
    r.FDay = TDate(43964);
    r.FColour = tcGreen;
    r.FGuid = TGUID::FromString(u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"_s);
    r.FNWeight = 0.5;
    const struct
    {
        QString Key;
        TVariant Expected;
    } cases[] = {
        {u"count"_s, TVariant(qint32(7))},  {u"Day"_s, TVariant(43964.0)},
        {u"Colour"_s, TVariant(qint64(1))}, {u"Guid"_s, TVariant(u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"_s)},
        {u"NWeight"_s, TVariant(0.5)},      {u"NCount"_s, TVariant::Null()},
        {u"Nowhere"_s, TVariant::Null()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(r.GetFieldValue(c.Key), c.Expected) << c.Key.toStdString();
    try {
        // An array field has no variant form, so the lookup throws.
        r.GetFieldValue(u"Children"_s);
        ADD_FAILURE() << "an array has no variant form";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Unsupported type"_s);
    }
}

TEST_F(ValueTest, PropertyValuesJoinArraysAndFindCellStyles)
{
    TTestRecord r;
    r.FScores = {1, -2};
    r.FCount = 3;
    const struct
    {
        QList<QString> Tags;
        QString Text;
    } joins[] = {{{u"a"_s, u""_s, u"c"_s}, u"a, , c"_s}, {{u""_s, u"b"_s}, u"b"_s}, {{}, QString()}};
    for (const auto &j : joins) {
        r.FTags = j.Tags;
        EXPECT_EQ(r.GetPropertyValue(u"tags"_s), TVariant(j.Text)) << j.Text.toStdString();
    }
    EXPECT_EQ(r.GetPropertyValue(u"Scores"_s), TVariant(u"1, -2"_s));
    // "tags", "COUNT" and "Style" all find their fields, so property lookup ignores case; an
    // unknown name gives Null.
    EXPECT_EQ(r.GetPropertyValue(u"COUNT"_s), TVariant(qint32(3)));
    EXPECT_EQ(r.GetPropertyValue(u"Unknown"_s), TVariant::Null());
    r.FData = new TTestLimited();
    try {
        r.GetPropertyValue(u"Data"_s);
        ADD_FAILURE() << "an object has no variant form here";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Unsupported value type"_s);
    }

    TSORestBaseCellValue stale;
    // cell starts pointing at a live object, so the null check below shows that a miss clears the
    // out-parameter.
    TSORestBaseCellValue *cell = &stale;
    EXPECT_FALSE(r.GetPropertyCellValue(u"Style"_s, cell)) << "no style yet";
    EXPECT_EQ(cell, nullptr);
    r.FStyle = new TSORestBaseCellValue();
    r.FOther = new TTestChild();
    EXPECT_TRUE(r.GetPropertyCellValue(u"style"_s, cell));
    EXPECT_EQ(cell, r.FStyle);
    // Only an object of the cell-value class counts; another class, or a non-object field, gives
    // false.
    EXPECT_FALSE(r.GetPropertyCellValue(u"Other"_s, cell)) << "an object of another class";
    EXPECT_FALSE(r.GetPropertyCellValue(u"Count"_s, cell)) << "not an object";
}

// The examples: weight 0.5 on 3 and 5 gives 6 (5.5 to even); a null nullable plus 4 gives 2;
// 7 divided by 2.5 gives 3 (7 div 2). Key, read-only and excluded fields stay.
TEST_F(ValueTest, AddUpAndDivideNumbers)
{
    TTestRecord a;
    TTestRecord b;
    a.FID = qint64(1);
    b.FID = qint64(2);
    a.FCount = 3;
    b.FCount = 5;
    // 9007199254740993 is 2^53 + 1, which no double holds exactly. Adding 2 × 0.5 must give
    // 9007199254740994, which holds only if the sum is done in 64-bit integers.
    a.FBig = 9007199254740993; // beyond a double's exact integers
    b.FBig = 2;
    b.FNCount = 4;
    a.FWeight = 1;
    b.FWeight = 3;
    a.FPrice = Currency::FromRaw(10000);
    b.FPrice = Currency::FromRaw(3);
    a.FLocked = 1;
    b.FLocked = 100;
    // Each field gets b's value times 0.5 added to it, with Weight excluded. For FCount: 3 + 5 ×
    // 0.5 = 5.5, rounded to even gives 6. For FPrice: raw 10000 + 3 × 0.5 = 10001.5, which gives
    // 10002.
    a.AddUpValues(&b, 0.5, {u"Weight"_s});
    EXPECT_EQ(a.FCount, 6);
    EXPECT_EQ(a.FBig, 9007199254740994);
    EXPECT_EQ(a.FNCount.Value(), 2);
    EXPECT_FALSE(a.FNWeight.HasValue()) << "a null value adds nothing";
    EXPECT_EQ(a.FWeight, 1) << "excluded";
    EXPECT_EQ(a.FPrice, Currency::FromRaw(10002)) << "1.00015 to even";
    EXPECT_EQ(a.FID.Value(), 1) << "the key";
    EXPECT_EQ(a.FLocked.Value(), 1) << "read-only";

    TTestChild stranger;
    try {
        // Adding from an object of another class throws before any field is combined.
        a.AddUpValues(&stranger, 1, {});
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Adding type mismatch"_s);
    }

    TTestRecord d;
    d.FCount = 7;
    d.FWeight = 7;
    d.FNCount = -7;
    // Integers are divided by the truncated divider 2 and truncate toward zero: 7 gives 3 and -7
    // gives -3, not -4. Floats use the full 2.5: 7 gives 2.8.
    d.DivideValues(2.5, {});
    EXPECT_EQ(d.FCount, 3);
    EXPECT_EQ(d.FNCount.Value(), -3);
    EXPECT_DOUBLE_EQ(d.FWeight, 2.8);
    EXPECT_FALSE(d.FNWeight.HasValue());
}

// A divider whose integer part is 0 would divide the integers by zero: refused before any
// value changes. Without an integer to divide it is a divider like any other.
TEST_F(ValueTest, DividerWithoutIntegerPartIsRefusedBeforeAnythingChanges)
{
    TTestRecord d;
    d.FCount = 7;
    d.FWeight = 7;
    // Each of 0.5, -0.99 and 0.0 truncates to 0, so each is refused.
    for (const double divider : {0.5, -0.99, 0.0}) {
        EXPECT_THROW(d.DivideValues(divider, {}), EDivByZero) << divider;
        EXPECT_EQ(d.FWeight, 7) << "nothing changed";
    }
    const QStringList integers{u"Count"_s, u"Big"_s};
    // With Count and Big excluded, 0.5 is accepted: Weight becomes 7 / 0.5 = 14 and Count stays 7.
    d.DivideValues(0.5, integers);
    EXPECT_EQ(d.FWeight, 14);
    EXPECT_EQ(d.FCount, 7);
    // A divider of exactly 0 is refused even with the integers excluded.
    EXPECT_THROW(d.DivideValues(0, integers), EDivByZero);
}

// Records the callback's calls as "Method(path[, bound])".
class TFailJournal : public IRestConstraintsValidatorFailCallback
{
public:
    void NilObjectFailed() override { Calls << u"NilObjectFailed"_s; }
    void ArrayMaxFailed(const QString &APath, qint32 AMax) override { Note(u"ArrayMax"_s, APath, AMax); }
    void ArrayMinFailed(const QString &APath, qint32 AMin) override { Note(u"ArrayMin"_s, APath, AMin); }
    void IntegerMaxFailed(const QString &APath, qint32 AMax) override { Note(u"IntegerMax"_s, APath, AMax); }
    void IntegerMinFailed(const QString &APath, qint32 AMin) override { Note(u"IntegerMin"_s, APath, AMin); }
    void FloatMaxFailed(const QString &APath, double AMax) override { Note(u"FloatMax"_s, APath, AMax); }
    void FloatMinFailed(const QString &APath, double AMin) override { Note(u"FloatMin"_s, APath, AMin); }
    void ReadonlyFailed(const QString &APath) override { Calls << u"Readonly(%1)"_s.arg(APath); }
    void RequiredFailed(const QString &APath) override { Calls << u"Required(%1)"_s.arg(APath); }
    void TextMaxLengthFailed(const QString &APath, qint32 AMax) override { Note(u"TextMax"_s, APath, AMax); }
    void TextMinLengthFailed(const QString &APath, qint32 AMin) override { Note(u"TextMin"_s, APath, AMin); }
    QStringList Calls;

private:
    // QString::arg(double) prints 10.0 as "10" and 0.5 as "0.5", so integer and float bounds read
    // alike in the journal.
    void Note(const QString &AMethod, const QString &APath, double ABound)
    {
        Calls << u"%1(%2, %3)"_s.arg(AMethod, APath).arg(ABound);
    }
};

TEST_F(ValueTest, ConstraintValidationStopsAtTheFirstFailureWithItsPath)
{
    // The check set turns checks on; as the rows show, an empty set skips the required check but
    // still reports an integer above its maximum.
    const TRestConstraintTypes all{rcRequired, rcReadonly, rcMin, rcMax};
    // A record that passes every check; each row breaks one thing.
    const auto valid = [] {
        auto r = std::make_unique<TTestRecord>();
        r->FName = u"Bella"_s;
        r->FWeight = 1;
        r->FData = new TTestLimited();
        r->FData->FLabel = u"x"_s;
        r->FChildren.append(new TTestLimited());
        r->FChildren[0]->FLabel = u"y"_s;
        return r;
    };
    const struct
    {
        const char *Name;
        std::function<void(TTestRecord &)> Break;
        TRestConstraintTypes Checks;
        QString Prefix;
        QString Path;
        QString Call;
    } cases[] = {
        {"valid", nullptr, all, QString(), QString(), QString()},
        {"required object, the example",
         [](TTestRecord &r) { delete std::exchange(r.FData, nullptr); },
         {rcRequired},
         QString(),
         u"Data"_s,
         u"Required(Data)"_s},
        {"required object not checked",
         [](TTestRecord &r) { delete std::exchange(r.FData, nullptr); },
         {},
         QString(),
         QString(),
         QString()},
        {"integer above its maximum",
         [](TTestRecord &r) { r.FCount = 11; },
         {},
         QString(),
         u"Count"_s,
         u"IntegerMax(Count, 10)"_s},
        {"text too short", [](TTestRecord &r) { r.FName = u"B"_s; }, all, QString(), u"Name"_s, u"TextMin(Name, 2)"_s},
        {"float below its minimum", [](TTestRecord &r) { r.FWeight = 0.25; }, all, QString(), u"Weight"_s,
         u"FloatMin(Weight, 0.5)"_s},
        {"read-only value set", [](TTestRecord &r) { r.FLocked = 1; }, all, QString(), u"Locked"_s,
         u"Readonly(Locked)"_s},
        {"nested field, under a prefix", [](TTestRecord &r) { r.FData->FNumber = -1; }, all, u"Herd"_s,
         u"Herd.Data.Number"_s, u"IntegerMin(Herd.Data.Number, 0)"_s},
        {"array element, no index", [](TTestRecord &r) { r.FChildren[0]->FLabel = nullptr; }, all, QString(),
         u"Children.Label"_s, u"Required(Children.Label)"_s},
        {"array too long", [](TTestRecord &r) { r.FChildren << new TTestLimited() << new TTestLimited(); }, all,
         QString(), u"Children"_s, u"ArrayMax(Children, 2)"_s},
        {"array too short", [](TTestRecord &r) { TSerializableObject::FreeObjectArray(r.FChildren); }, all, QString(),
         u"Children"_s, u"ArrayMin(Children, 1)"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        auto r = valid();
        if (c.Break)
            c.Break(*r);
        TFailJournal journal;
        QString path = c.Prefix;
        // path is an in/out argument: it comes back unchanged on success and holds the failing
        // field's full path otherwise. Exactly one journal entry shows that validation stops at
        // the first failure.
        const bool passed = TSerializableObject::ValidateRestConstraints(r.get(), path, &journal, c.Checks);
        EXPECT_EQ(passed, c.Call.isEmpty());
        EXPECT_EQ(path, c.Call.isEmpty() ? c.Prefix : c.Path);
        EXPECT_EQ(journal.Calls, c.Call.isEmpty() ? QStringList() : QStringList{c.Call});
        // Without a callback only the answer and the path tell.
        QString quiet = c.Prefix;
        EXPECT_EQ(TSerializableObject::ValidateRestConstraints(r.get(), quiet, nullptr, c.Checks), passed);
        EXPECT_EQ(quiet, path);
    }
    TFailJournal journal;
    QString path;
    // A null object fails at once and reports only NilObjectFailed.
    EXPECT_FALSE(TSerializableObject::ValidateRestConstraints(nullptr, path, &journal, all));
    EXPECT_EQ(journal.Calls, QStringList{u"NilObjectFailed"_s});
}

} // namespace

/*
 * Checks that the serializer writes data objects as JSON text, UTF-8 bytes, a JSON value or pieces
 * that leave each stream's Base64 text to the reader, and that the deserializer reads JSON or a
 * dataset record back into fields. Tests switch the global options AlwaysSerializeClassName,
 * JsonFieldNameCase, SerializeCompactJson and IgnoreJsonParseErrors and compare whole texts, so
 * member order, number format and layout are all part of what is checked. Small helpers build heap
 * children and streams, write a file and open it for a stream to stand for, and rebuild the UTF-8
 * bytes from pieces. A second fixture checks how DoProcessDataSet maps record columns onto fields.
 */
#include "uSO.h"
#include "Base64Lines.h"
#include "DataObjectFiller.h"
#include "ScopedTimeZone.h"
#include "TestDataClasses.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every test in this fixture constructs FZone first, so the expected date and time texts, which
// end in Z, are produced while a ScopedTimeZone for "UTC" is alive.
class SerializerTest : public DataLayerTest
{
protected:
    ScopedTimeZone FZone{"UTC"};
};

// Returns a new heap TTestChild with both name and number set, ready to be handed to a child field
// or a children list.
TTestChild *Child(const QString &name, qint32 number)
{
    auto *c = new TTestChild();
    c->SetName(name);
    c->SetNumber(number);
    return c;
}

// Returns a new heap stream holding the given bytes; an empty array gives an empty stream, which
// the pieces test relies on to get a stream piece with no lines.
TSerializableStream *Stream(const QByteArray &bytes)
{
    auto *stream = new TSerializableStream();
    stream->Write(bytes);
    return stream;
}

// A file holding the bytes, open for reading.
std::shared_ptr<TSharedFile> OpenFile(const QString &path, const QByteArray &bytes)
{
    // The file is written and closed through its own QFile before the shared file opens it, so the
    // reader sees every byte.
    QFile out(path);
    // Both the open and a full-length write are checked; on failure the test fails but a file is
    // still returned.
    EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    out.close();
    // The shared file is opened read-only on the same path; a stream later takes it through
    // SetFile with a length.
    auto file = std::make_shared<TSharedFile>();
    file->File.setFileName(path);
    EXPECT_TRUE(file->File.open(QIODevice::ReadOnly));
    return file;
}

// The pieces with every stream's Base64 text put in its place; count receives the streams.
QByteArray Joined(const QList<TJsonPiece> &pieces, int &count)
{
    QByteArray text;
    count = 0;
    for (const TJsonPiece &piece : pieces) {
        // Each piece must carry exactly one of the two: a stream and no text, or text and no
        // stream.
        EXPECT_NE(piece.Stream == nullptr, piece.Text.isEmpty());
        if (piece.Stream) {
            ++count;
            // Base64Lines breaks its lines with CRLF; replacing that with the piece's own
            // LineBreak makes the joined text comparable byte for byte with ToJsonUtf8.
            text += Base64Lines::EncodeToByteArray(piece.Stream->Bytes()).replace("\r\n", piece.LineBreak);
        } else
            text += piece.Text;
    }
    return text;
}

} // namespace

// A default object: zero values are still written, while unset nullables, nil objects, nil streams
// and empty arrays are left out, and ClassName comes first because it is still switched on when
// the test begins.
TEST_F(SerializerTest, WritesEveryPlainKindInCacheOrderAndLeavesOutNullsNilsAndEmptyArrays)
{
    TTestAllKinds o;
    // Float and currency zeros are written with one decimal, not as a bare 0; the zero date-time
    // is written as a full text rather than left out.
    EXPECT_EQ(u"{\"ClassName\":\"TTestAllKinds\",\"Integer\":0,\"Int64\":0,\"String\":\"\",\"Float\":0.0,"
              u"\"Currency\":0.0,\"DateTime\":\"1899-12-30T00:00:00.0Z\",\"Date\":\"1899-12-30\","
              u"\"Time\":\"00:00:00.0Z\",\"Boolean\":false,\"Colour\":0,"
              u"\"Guid\":\"{00000000-0000-0000-0000-000000000000}\"}"_s,
              Serialize::ToJson(&o));
}

// Every kind is given a value other than its default, written with ClassName off, and the text is
// read back and written again to prove the two directions agree.
TEST_F(SerializerTest, WritesSetValuesOfEveryKind)
{
    TTestAllKinds o;
    o.FInteger = -7;
    // This value is one more than 2^53, where doubles stop holding every integer, so the exact
    // text shows Int64 is written without passing through a double.
    o.FInt64 = 9007199254740993LL;
    o.FString = u"\u00e9\"x"_s;
    o.FFloat = 1.5;
    o.FCurrency = Currency::FromRaw(123456);
    o.FDateTime = TDateTime(DateUtils::EncodeDate(2020, 5, 13) + DateUtils::EncodeTime(14, 30, 5, 7));
    // The 0.75 day fraction on a TDate is not written: Date holds only the day part in the
    // expected text.
    o.FDate = TDate(DateUtils::EncodeDate(2020, 5, 13) + 0.75);
    o.FTime = TTime(DateUtils::EncodeTime(8, 0, 0, 0));
    o.FBoolean = true;
    // Colours are written by ordinal: tcBlue gives 2 here and tcGreen in Colours gives 1, while
    // the zeroed default in the first test gives 0.
    o.FColour = tcBlue;
    o.FGuid = TGUID::FromString(u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"_s);
    o.FChild = Child(u"c"_s, 3);
    o.FStream = new TSerializableStream();
    o.FStream->Write(QByteArrayView("abc"));
    o.FChildren = {Child(u"a"_s, 1)};
    o.FIntegers = {1, -2};
    o.FInt64s = {5000000000LL};
    // A null QString element is written as an empty text "", so the array keeps its two elements.
    o.FStrings = {u"x"_s, QString()};
    o.FBooleans = {true, false};
    o.FColours = {tcGreen};
    o.FFloats = {0.25};
    // A nullable string set to empty is written as "", while an unset one is left out.
    o.FNString = u""_s;
    o.FNInt64 = qint64(-1);
    o.FNInteger = 2;
    o.FNDouble = 2.5;
    o.FNCurrency = Currency::FromRaw(5);
    o.FNBoolean = false;
    // With the option off, neither the top object nor the nested children carry a ClassName member
    // in the expected text.
    AlwaysSerializeClassName = false;
    const QString json = Serialize::ToJson(&o);
    EXPECT_EQ(u"{\"Integer\":-7,\"Int64\":9007199254740993,\"String\":\"\u00e9\\\"x\",\"Float\":1.5,"
              u"\"Currency\":12.3456,\"DateTime\":\"2020-05-13T14:30:05.7Z\",\"Date\":\"2020-05-13\","
              u"\"Time\":\"08:00:00.0Z\",\"Boolean\":true,\"Colour\":2,"
              u"\"Guid\":\"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}\",\"Child\":{\"Name\":\"c\",\"Number\":3},"
              u"\"Stream\":\"YWJj\",\"Children\":[{\"Name\":\"a\",\"Number\":1}],\"Integers\":[1,-2],"
              u"\"Int64s\":[5000000000],\"Strings\":[\"x\",\"\"],\"Booleans\":[1,0],\"Colours\":[1],"
              u"\"Floats\":[0.25],\"NString\":\"\",\"NInt64\":-1,\"NInteger\":2,\"NDouble\":2.5,"
              u"\"NCurrency\":0.0005,\"NBoolean\":false}"_s,
              json);

    // Writing the read object must give the same text, so every kind survives the round trip;
    // FNGuid was never set and must stay without a value.
    TTestAllKinds back;
    Deserialize::FromJSon(&back, json);
    EXPECT_EQ(json, Serialize::ToJson(&back));
    EXPECT_EQ(o.FDateTime, back.FDateTime);
    EXPECT_EQ(QList<bool>({true, false}), back.FBooleans);
    EXPECT_EQ(QByteArray("abc"), back.FStream->Bytes());
    EXPECT_FALSE(back.FNGuid.HasValue());
}

TEST_F(SerializerTest, ClassNameMemberFollowsOptionsAndArgument)
{
    TTestChild c;
    AlwaysSerializeClassName = false;
    // With AlwaysSerializeClassName off, the third argument alone decides whether ClassName is
    // written.
    EXPECT_EQ(u"{\"Number\":0}"_s, Serialize::ToJson(&c, true, false));
    EXPECT_EQ(u"{\"ClassName\":\"TTestChild\",\"Number\":0}"_s, Serialize::ToJson(&c, true, true));
    // Case 2 makes every key start with a lower-case letter, ClassName included; the caches are
    // cleared here, though the key-case test below shows a change needs no clearing.
    JsonFieldNameCase = 2;
    TRttiCacheList::ClearCaches();
    EXPECT_EQ(u"{\"className\":\"TTestChild\",\"number\":0}"_s, Serialize::ToJson(&c, true, true));
    // Indented output puts each member on its own line, two spaces in per level, with a space
    // after each colon.
    SerializeCompactJson = false;
    EXPECT_EQ(u"{\n  \"className\": \"TTestChild\",\n  \"number\": 0\n}"_s, Serialize::ToJson(&c, true, true));
    // A null object gives an empty text rather than "{}" or an exception.
    EXPECT_EQ(QString(), Serialize::ToJson(static_cast<TSerializableObject *>(nullptr)));
}

// The bytes a request body sends are the text's UTF-8, compact and indented, with texts outside
// ASCII, escapes, a stream's lines and an invalid surrogate (replaced the same way in both).
TEST_F(SerializerTest, Utf8BytesAreTheTextsUtf8)
{
    TTestAllKinds o;
    // The text mixes a letter outside ASCII, a character beyond the basic plane, quotes and
    // control characters that JSON escapes, and ends in a lone high surrogate.
    o.FString = u"J\u00f6rg \U0001F404 \"q\"\r\n\t"_s + QChar(0xD800);
    o.FStream = new TSerializableStream();
    // 200 bytes give 268 Base64 characters, more than one 76-character line, so the stream's line
    // breaks are compared too.
    o.FStream->Write(QByteArray(200, '\xFE'));
    o.FChild = Child(u"\u00e9t\u00e9"_s, 3);
    // Each layout is checked twice: with the default arguments and with the class name forced by
    // the third argument.
    for (const bool compact : {true, false}) {
        SerializeCompactJson = compact;
        EXPECT_EQ(Serialize::ToJsonUtf8(&o), Serialize::ToJson(&o).toUtf8()) << compact;
        EXPECT_EQ(Serialize::ToJsonUtf8(&o, false, true), Serialize::ToJson(&o, false, true).toUtf8()) << compact;
    }
    // Unlike ToJson, the UTF-8 form of a null object is a null QByteArray, not merely an empty
    // one.
    EXPECT_TRUE(Serialize::ToJsonUtf8(nullptr).isNull());
}

// The key case takes effect at once, in both directions: the caches built under one case serve
// every other without being cleared.
TEST_F(SerializerTest, KeyCaseChangesTakeEffectWithoutClearingCaches)
{
    // The cases run 0, 2, 1, 2 so each change of JsonFieldNameCase meets caches built under the
    // previous one; case 1 writes the same keys as case 0 here.
    const struct
    {
        int NameCase;
        QString Json;
    } cases[] = {
        {0, u"{\"ClassName\":\"TTestChild\",\"Number\":7}"_s},
        {2, u"{\"className\":\"TTestChild\",\"number\":7}"_s},
        {1, u"{\"ClassName\":\"TTestChild\",\"Number\":7}"_s},
        {2, u"{\"className\":\"TTestChild\",\"number\":7}"_s},
    };
    for (const auto &c : cases) {
        JsonFieldNameCase = c.NameCase;
        TTestChild child;
        child.SetNumber(7);
        EXPECT_EQ(Serialize::ToJson(&child, true, true), c.Json) << c.NameCase;
        // Reading the text made under the current case must find Number whichever first-letter
        // case its key has.
        const auto back = Deserialize::FromJSon<TTestChild>(c.Json);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Number(), 7) << c.NameCase;
    }
}

TEST_F(SerializerTest, StreamIsBase64InLinesOf76)
{
    TTestAllKinds o;
    o.FStream = new TSerializableStream();
    QByteArray bytes(100, '\0');
    // Each byte is i * 7 wrapped into a char, spreading the values over the byte range.
    for (int i = 0; i < 100; ++i)
        bytes[i] = char(i * 7);
    o.FStream->Write(bytes);
    const TJsonValue json = Serialize::ToJsonObject(&o);
    const std::string text = json["Stream"].get<std::string>();
    // 100 bytes encode to 136 Base64 characters: a first line of 76, a CRLF, then the remaining 60
    // with no break after the last line.
    ASSERT_EQ(76u + 2u + 60u, text.size());
    EXPECT_EQ("\r\n", text.substr(76, 2));

    TTestAllKinds back;
    // Reading the JSON value back must decode across the line break and leave the new stream at
    // position 0.
    Deserialize::DoProcessJSon(&back, json, false);
    ASSERT_NE(nullptr, back.FStream);
    EXPECT_EQ(bytes, back.FStream->Bytes());
    EXPECT_EQ(0, back.FStream->Position());
}

// The pieces leave every stream's text to their reader; with the texts put in, they are the
// bytes of ToJsonUtf8: streams at every depth, empty and of several lines, among texts that
// JSON escapes and every other kind, compact and indented.
TEST_F(SerializerTest, PiecesWithTheStreamsTextsPutInAreTheUtf8Bytes)
{
    TTestStreams o;
    o.FName = u"R\u00fcck \"1\"\\\r\n"_s;
    // 100 bytes give two Base64 lines, so this piece carries a line break.
    o.FFirst = Stream(QByteArray(100, '\xF0'));
    o.FNested = new TTestStreams();
    // An empty stream still gives a stream piece, with no text of its own.
    o.FNested->FSecond = Stream({});
    auto *first = new TTestStreams();
    first->FFirst = Stream("a");
    auto *second = new TTestStreams();
    second->FNested = new TTestStreams();
    second->FNested->FName = u"deep"_s;
    second->FNested->FFirst = Stream(QByteArray(57, 'z'));
    // The middle element holds no stream; first has one at its top level and second one a level
    // further down.
    o.FItems = {first, new TTestStreams(), second};
    o.FSecond = Stream(QByteArray(58, 'y'));
    TTestAllKinds all;
    DataObjectFiller::Fill(&all);
    TTestChild none;
    none.SetName(u"no stream"_s);
    // o holds five streams: its own FFirst and FSecond, the one in FNested, the one in the first
    // item and the one under the third item; the filled TTestAllKinds has one and the plain child
    // none.
    const struct
    {
        TSerializableObject *Object;
        int Streams;
    } rows[] = {{&o, 5}, {&all, 1}, {&none, 0}};
    for (const bool compact : {true, false}) {
        SerializeCompactJson = compact;
        for (const auto &row : rows) {
            SCOPED_TRACE(testing::Message() << row.Object->ClassName().toStdString() << ", compact " << compact);
            const QList<TJsonPiece> pieces = Serialize::ToJsonPieces(row.Object);
            int streams = 0;
            // Joining the pieces with their texts put in must give ToJsonUtf8 exactly, in both
            // layouts, and Joined counts the stream pieces as it goes.
            EXPECT_EQ(Joined(pieces, streams), Serialize::ToJsonUtf8(row.Object));
            EXPECT_EQ(streams, row.Streams);
        }
    }
    // A null object gives no pieces at all.
    EXPECT_TRUE(Serialize::ToJsonPieces(nullptr).isEmpty());
}

// A stream that stands for a file is written as its bytes would be, read when the text is made:
// a file that has become shorter by then is named in the error.
TEST_F(SerializerTest, StreamThatStandsForAFileIsReadWhenTheTextIsMade)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"robot.dat"_s);
    // The file holds 200 bytes and a tail; the stream is given only the first 200, so the tail
    // must never reach the text.
    const QByteArray bytes = QByteArray(200, '\x7F') + "tail";
    TTestAllKinds inMemory, fromFile;
    inMemory.FStream = Stream(bytes.left(200));
    fromFile.FStream = new TSerializableStream();
    // With length 200 the stream stands for the start of the open file instead of holding its
    // bytes.
    fromFile.FStream->SetFile(OpenFile(path, bytes), 200);
    EXPECT_EQ(Serialize::ToJson(&fromFile), Serialize::ToJson(&inMemory));
    // Writing the text leaves the stream standing for the file; it is not loaded into memory.
    EXPECT_TRUE(fromFile.FStream->IsFile());

    // The file is rewritten to 150 bytes, fewer than the 200 the stream stands for, so the next
    // write reads short and must raise with the path in its message.
    QFile shorter(path);
    ASSERT_TRUE(shorter.open(QIODevice::WriteOnly));
    shorter.write(bytes.left(150));
    shorter.close();
    try {
        Serialize::ToJson(&fromFile);
        ADD_FAILURE() << "a file shorter than its stream was written";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
    }
}

TEST_F(SerializerTest, MissingMembersResetOrKeepFieldsByTheIgnoreFlag)
{
    TTestAllKinds o;
    o.FInteger = 5;
    o.FColour = tcBlue;
    o.FNString = u"kept?"_s;
    o.FIntegers = {1};
    o.FChild = Child(u"x"_s, 1);
    o.FStream = new TSerializableStream();
    const TJsonValue empty = TJsonValue::object();

    // With the ignore flag true, an empty object leaves plain fields, nullables, the child and the
    // stream as they were, but array fields are still emptied.
    Deserialize::DoProcessJSon(&o, empty, true);
    EXPECT_EQ(5, o.FInteger);
    EXPECT_EQ(tcBlue, o.FColour);
    EXPECT_EQ(u"kept?"_s, o.FNString.Value());
    EXPECT_TRUE(o.FIntegers.isEmpty()) << "arrays are rebuilt whatever the flag says";
    EXPECT_NE(nullptr, o.FChild);
    EXPECT_NE(nullptr, o.FStream);

    // With the flag false, members missing from the text are reset: plain fields to zero, the
    // colour to tcRed, nullables to no value, child and stream to null; a JSON null for Integer
    // gives 0.
    Deserialize::DoProcessJSon(&o, TJsonValue::parse(R"({"Integer":null})"), false);
    EXPECT_EQ(0, o.FInteger);
    EXPECT_EQ(tcRed, o.FColour);
    EXPECT_FALSE(o.FNString.HasValue());
    EXPECT_EQ(nullptr, o.FChild);
    EXPECT_EQ(nullptr, o.FStream);
}

TEST_F(SerializerTest, ReadsConvertingKinds)
{
    TTestAllKinds o;
    // Kinds are converted on read: the text "12" gives 12, 3.9 is cut to 3, the number 12 gives
    // the text "12", 12.34567 rounds to raw 123457, and 1 gives true.
    Deserialize::DoProcessJSon(
        &o, TJsonValue::parse(R"({"Integer":"12","Int64":3.9,"String":12,"Currency":12.34567,"Boolean":1,
                                  "NCurrency":"0.00005","NInteger":4294967297})"),
        false);
    EXPECT_EQ(12, o.FInteger);
    EXPECT_EQ(3, o.FInt64);
    EXPECT_EQ(u"12"_s, o.FString);
    EXPECT_EQ(123457, o.FCurrency.Value);
    EXPECT_TRUE(o.FBoolean);
    EXPECT_EQ(0, o.FNCurrency.Value().Value) << "half a ten-thousandth rounds to even";
    EXPECT_EQ(1, o.FNInteger.Value()) << "low 32 bits";
}

TEST_F(SerializerTest, ReadErrorsCarryTheirTexts)
{
    struct Case
    {
        const char *json;
        const char16_t *message;
    };
    // A GUID without braces, a thirteenth month and hour 24 each raise their own message; type
    // errors name the JSON kind found and the kind the field wanted.
    const Case cases[] = {
        {R"({"Guid":"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"})",
         u"'0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0' is not a valid GUID value"},
        {R"({"DateTime":"2020-13-01"})", u"Invalid argument to date encode"},
        {R"({"Time":"24:00"})", u"Invalid argument to time encode"},
        {R"({"Child":{"ClassName":"TTestStranger"}})", u"Invalid class typecast"},
        {R"({"Child":{"ClassName":"TNoSuchClass"}})", nullptr},
        {R"({"Children":[{"ClassName":"TTestStranger"}]})", u"Invalid class typecast"},
        {R"({"Integer":{}})", u"JSON type error: object cannot be read as integer"},
        {R"({"Integers":null})", u"JSON type error: null cannot be read as array"},
        {R"({"Children":[1]})", u"JSON type error: integer cannot be read as object"},
        // Numbers beyond the field's range are refused, not wrapped or cut.
        {R"({"Integer":1e20})", u"JSON type error: float cannot be read as integer"},
        {R"({"NInt64":-1e19})", u"JSON type error: float cannot be read as integer"},
        {R"({"Int64s":[9223372036854775808.0]})", u"JSON type error: float cannot be read as integer"},
        {R"({"Currency":1e300})", u"JSON type error: float cannot be read as currency"},
        {R"({"NCurrency":-1e15})", u"JSON type error: float cannot be read as currency"},
    };
    for (const Case &c : cases) {
        TTestAllKinds o;
        try {
            Deserialize::DoProcessJSon(&o, TJsonValue::parse(c.json), false);
            // A case with no message may pass without raising; if it does raise, its message must
            // be empty.
            if (c.message)
                ADD_FAILURE() << c.json << " did not raise";
        } catch (const Exception &e) {
            EXPECT_EQ(c.message ? QString::fromUtf16(c.message) : QString(), e.Message()) << c.json;
        }
    }
}

TEST_F(SerializerTest, NestedClassIsChosenByClassNameMember)
{
    struct Case
    {
        const char *json;
        const char16_t *expectedClass;
    };
    // Without ClassName the declared TTestChild is made; the name matches whatever its letter
    // case; a named subclass is made and its unknown member Extra raises nothing; an unknown name
    // falls back to the declared class.
    const Case cases[] = {
        {R"({"Child":{"Name":"a"}})", u"TTestChild"},
        {R"({"Child":{"ClassName":"ttestchild"}})", u"TTestChild"},
        {R"({"Child":{"ClassName":"TTestGrandChild","Extra":"e"}})", u"TTestGrandChild"},
        {R"({"Child":{"ClassName":"TNoSuchClass"}})", u"TTestChild"},
        {R"({"Children":[{"ClassName":"TTestGrandChild"},{"ClassName":"TNoSuchClass"}]})", u"TTestGrandChild"},
    };
    for (const Case &c : cases) {
        TTestAllKinds o;
        Deserialize::DoProcessJSon(&o, TJsonValue::parse(c.json), false);
        // Array cases leave FChild null, so the first array element is checked instead; value(0)
        // gives null on an empty list and the assertion then fails.
        TTestChild *read = o.FChild ? o.FChild : o.FChildren.value(0);
        ASSERT_NE(nullptr, read) << c.json;
        EXPECT_EQ(QString::fromUtf16(c.expectedClass), read->ClassName()) << c.json;
    }
}

TEST_F(SerializerTest, UnregisteredDeclaredClassIsReported)
{
    TTestHolder o;
    try {
        // Item names TTestUnregistered, which is looked up in the class cache, and the lookup
        // raises with the class name.
        Deserialize::DoProcessJSon(&o, TJsonValue::parse(R"({"Item":{"ClassName":"TTestUnregistered"}})"), false);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(u"Class \"TTestUnregistered\" not in class cache"_s, e.Message());
    }
    // Array elements need no registration: their class is the declared one.
    auto list = Deserialize::FromJSonList<TTestUnregistered>(u"[{\"Value\":1}]"_s);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(1, (*list)[0]->FValue.Value());
}

TEST_F(SerializerTest, NilElementsWriteAsNullAndNullElementsReadAsNil)
{
    TTestAllKinds o;
    o.FChildren = {nullptr, Child(u"b"_s, 2)};
    AlwaysSerializeClassName = false;
    const TJsonValue json = Serialize::ToJsonObject(&o);
    // A nil element is written as JSON null and keeps its place in the array.
    EXPECT_EQ(R"([null,{"Name":"b","Number":2}])", json["Children"].dump());

    TTestAllKinds back;
    Deserialize::DoProcessJSon(&back, json, false);
    ASSERT_EQ(2, back.FChildren.size());
    // Read back, the null element becomes nil again while the next element is read normally.
    EXPECT_EQ(nullptr, back.FChildren[0]);
    EXPECT_EQ(u"b"_s, back.FChildren[1]->Name().Value());
}

TEST_F(SerializerTest, FailedArrayReadKeepsTheOldElements)
{
    TTestAllKinds o;
    o.FChildren = {Child(u"old"_s, 1)};
    // The second element, 7, is not an object, so the read raises after the first new element was
    // made; the field must still hold only its old element.
    EXPECT_THROW(Deserialize::DoProcessJSon(&o, TJsonValue::parse(R"({"Children":[{"Name":"new"},7]})"), false),
                 EJsonCastError);
    ASSERT_EQ(1, o.FChildren.size());
    EXPECT_EQ(u"old"_s, o.FChildren[0]->Name().Value());
}

TEST_F(SerializerTest, UnsupportedArrayElementsRaise)
{
    TTestBadArray o;
    o.FGuids = {TGUID()};
    try {
        // Writing and reading an unsupported element type both raise, with messages that differ
        // only in the letter case of 'element'.
        Serialize::ToJson(&o);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(u"Array Element type not supported"_s, e.Message());
    }
    try {
        Deserialize::DoProcessJSon(&o, TJsonValue::parse(R"({"Guids":["x"]})"), false);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(u"Array element type not supported"_s, e.Message());
    }
}

TEST_F(SerializerTest, AssignCopiesWhatTheJsonFormCarries)
{
    TTestAllKinds source;
    source.FInteger = 3;
    source.FChild = Child(u"s"_s, 1);
    // The source is marked deleted; the target must end in osNone because Assign copies only what
    // the JSON form carries.
    source.SetObjectState(osDeleted);
    TTestAllKinds target;
    target.FNString = u"target"_s;
    target.FIntegers = {9};
    target.Assign(&source);
    EXPECT_EQ(3, target.FInteger);
    EXPECT_EQ(u"target"_s, target.FNString.Value()) << "a null source field leaves the target's value";
    EXPECT_TRUE(target.FIntegers.isEmpty()) << "an empty source array empties the target's";
    ASSERT_NE(nullptr, target.FChild);
    // The target gets a child of its own, not the source's pointer.
    EXPECT_NE(source.FChild, target.FChild);
    EXPECT_EQ(osNone, target.ObjectState());
}

TEST_F(SerializerTest, HooksRunOnWrittenObjectsAndOnTheTopObjectWhenRead)
{
    TTestHooks o;
    o.FValue = 1;
    const QString json = Serialize::ToJson(&o);
    // Writing runs the before and after hooks once each on the object written.
    EXPECT_EQ(1, o.BeforeSerialize);
    EXPECT_EQ(1, o.AfterSerialize);

    TTestHooks target;
    Deserialize::FromJSon(&target, json);
    EXPECT_EQ(1, target.BeforeDeserialize);
    EXPECT_EQ(1, target.AfterDeserialize);
    EXPECT_EQ(1, target.FValue.Value());

    // The template form, which makes its own object, also runs the after hook once on it.
    auto created = Deserialize::FromJSon<TTestHooks>(json);
    ASSERT_NE(nullptr, created);
    EXPECT_EQ(1, created->AfterDeserialize);
}

TEST_F(SerializerTest, FromJSonOfTextGivesNothingForUnreadableText)
{
    // Null in either letter case, empty text, unparsable text, an array and texts whose reading
    // raises all give nullptr while parse errors are ignored.
    for (const QString &text : {u"null"_s, u"NULL"_s, QString(), u"not json"_s, u"[1,2]"_s,
                                u"{\"DateTime\":\"2020-13-01\"}"_s, u"{\"Integer\":{}}"_s})
        EXPECT_EQ(nullptr, Deserialize::FromJSon<TTestAllKinds>(text)) << text.toStdString();

    // With parse errors not ignored, unparsable text and a top-level array raise, but an error
    // while reading a member still gives nullptr.
    IgnoreJsonParseErrors = false;
    EXPECT_THROW(Deserialize::FromJSon<TTestAllKinds>(u"not json"_s), EJsonParserError);
    EXPECT_THROW(Deserialize::FromJSon<TTestAllKinds>(u"[1]"_s), EInvalidCast);
    EXPECT_EQ(nullptr, Deserialize::FromJSon<TTestAllKinds>(u"{\"Integer\":{}}"_s));

    TTestAllKinds untouched;
    untouched.FInteger = 4;
    // Reading into an existing object from an array, with errors ignored, leaves its fields
    // untouched.
    IgnoreJsonParseErrors = true;
    Deserialize::FromJSon(&untouched, u"[1]"_s);
    EXPECT_EQ(4, untouched.FInteger);
}

TEST_F(SerializerTest, TextNestedTooDeeplyIsRefusedAsUnparsable)
{
    const auto nested = [](int ADepth, const char *AInner) {
        return QString(ADepth, u'[') + QString::fromLatin1(AInner) + QString(ADepth, u']');
    };
    EXPECT_NO_THROW(Json::Parse(nested(Json::MaxDepth, "1")));
    // Brackets inside texts, escaped quotes included, are not nesting.
    EXPECT_NO_THROW(Json::Parse(nested(Json::MaxDepth - 1, "\"[[\\\"[{\"")));
    try {
        Json::Parse(nested(Json::MaxDepth + 1, "1"));
        ADD_FAILURE() << "no error";
    } catch (const EJsonParserError &e) {
        EXPECT_EQ(u"JSON parse error: nested deeper than 512 levels"_s, e.Message());
    }
    // 100000 brackets, far past MaxDepth, make FromJSonList give nullptr rather than raise.
    EXPECT_EQ(nullptr, Deserialize::FromJSonList<TTestAllKinds>(nested(100000, "")));
}

TEST_F(SerializerTest, ListsReadAndWrite)
{
    // Empty text, null and an object give nullptr; only an array gives a list.
    EXPECT_EQ(nullptr, Deserialize::FromJSonList<TTestChild>(QString()));
    EXPECT_EQ(nullptr, Deserialize::FromJSonList<TTestChild>(u"null"_s));
    EXPECT_EQ(nullptr, Deserialize::FromJSonList<TTestChild>(u"{}"_s));
    auto empty = Deserialize::FromJSonList<TTestChild>(u"[]"_s);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0, empty->Count());
    // A null element is read as a new child with nothing set, unlike a nil element in an object
    // array field, which stays nil.
    auto withNull = Deserialize::FromJSonList<TTestChild>(u"[null]"_s);
    ASSERT_NE(nullptr, withNull);
    ASSERT_EQ(1, withNull->Count());
    EXPECT_FALSE((*withNull)[0]->Name().HasValue());
    EXPECT_THROW(Deserialize::FromJSonList<TTestChild>(u"[1]"_s), EJsonCastError);

    auto list = Deserialize::FromJSonList<TTestChild>(u"[{\"Name\":\"a\",\"Number\":1},{\"Number\":2}]"_s);
    ASSERT_NE(nullptr, list);
    // Each written element carries its own ClassName, and the second keeps its unset Name left
    // out.
    EXPECT_EQ(u"[{\"ClassName\":\"TTestChild\",\"Name\":\"a\",\"Number\":1},"
              u"{\"ClassName\":\"TTestChild\",\"Number\":2}]"_s,
              Serialize::ToJson(*list));
    EXPECT_EQ(u"[]"_s, Serialize::ToJson(QList<TTestChild *>()));
    EXPECT_EQ(u"[null]"_s, Serialize::ToJson(QList<TTestChild *>{nullptr})) << "a nil element is written as null";

    // TakeItems hands the elements to the caller and empties the list, so the caller deletes them
    // here.
    QList<TTestChild *> taken = list->TakeItems();
    EXPECT_EQ(0, list->Count());
    ASSERT_EQ(2, taken.size());
    qDeleteAll(taken);
}

namespace {

using DataSetMappingTest = DataLayerTest;

// Every kind read from its column; a GUID only from a text column; nullables set from any
// column (the nullable GUID from its text); arrays, objects and streams untouched.
TEST_F(DataSetMappingTest, FillsEveryKindFromItsColumn)
{
    const TGUID guid = TGUID::FromString(u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"_s);
    // Column names differ in letter case from the fields (id fills FID); STAMP is the only
    // date-time column, and FDay takes its whole days while FClock takes its 0.75 fraction; BIG
    // comes as text and is read as an integer.
    const TMemoryDataSet record{{u"id"_s, TVariant(qint64(5))},
                                {u"COUNT"_s, TVariant(qint32(7))},
                                {u"BIG"_s, TVariant(u"123456789012"_s)},
                                {u"NAME"_s, TVariant(u"Bella"_s)},
                                {u"WEIGHT"_s, TVariant(31.5)},
                                {u"PRICE"_s, TVariant(Currency::FromRaw(12345))},
                                {u"STAMP"_s, TVariant(TDateTime(43964.75))},
                                {u"ACTIVE"_s, TVariant(qint32(1))},
                                {u"COLOUR"_s, TVariant(qint32(2))},
                                {u"GUID"_s, TVariant(guid.ToString())},
                                {u"NCOUNT"_s, TVariant(qint32(-3))},
                                {u"NWEIGHT"_s, TVariant(0.25)},
                                {u"NFLAG"_s, TVariant(true)},
                                {u"NGUID"_s, TVariant(guid.ToString())},
                                {u"LOCKED"_s, TVariant::Null()}};
    // These fields are set first to show what mapping resets and what it leaves alone: FNote has
    // no column, LOCKED comes as null, and the tags array and the FData object lie outside the
    // mapping.
    TTestRecord r;
    r.FNote = u"kept?"_s;
    r.FLocked = 9;
    r.FTags = {u"a"_s};
    r.FData = new TTestLimited();
    Deserialize::DoProcessDataSet(&r, record);
    EXPECT_EQ(r.FID.Value(), 5);
    EXPECT_EQ(r.FCount, 7);
    EXPECT_EQ(r.FBig, 123456789012);
    EXPECT_EQ(r.FName, u"Bella"_s);
    EXPECT_EQ(r.FWeight, 31.5);
    EXPECT_EQ(r.FPrice, Currency::FromRaw(12345));
    EXPECT_EQ(r.FDay, TDate(43964));
    EXPECT_EQ(r.FClock, TTime(0.75));
    EXPECT_TRUE(r.FActive) << "an integer column of 1";
    EXPECT_EQ(r.FColour, tcBlue);
    EXPECT_EQ(r.FGuid, guid);
    EXPECT_EQ(r.FNCount.Value(), -3);
    EXPECT_EQ(r.FNWeight.Value(), 0.25);
    EXPECT_TRUE(r.FNFlag.Value());
    EXPECT_EQ(r.FNGuid.Value(), guid);
    EXPECT_FALSE(r.FNote.HasValue()) << "a field without a column is reset";
    EXPECT_FALSE(r.FLocked.HasValue()) << "a null column gives null";
    EXPECT_EQ(r.FTags, QStringList{u"a"_s});
    EXPECT_NE(r.FData, nullptr);

    // Integers other than 1 are false; a GUID field keeps its value unless the column is text.
    TMemoryDataSet other{{u"ACTIVE"_s, TVariant(qint32(2))}, {u"GUID"_s, TVariant(qint32(4))}};
    Deserialize::DoProcessDataSet(&r, other);
    EXPECT_FALSE(r.FActive);
    EXPECT_EQ(r.FGuid, guid);
    // The second record has no COUNT or id column, so those fields are reset to zero and to no
    // value.
    EXPECT_EQ(r.FCount, 0);
    EXPECT_FALSE(r.FID.HasValue());
    other.SetField(u"GUID"_s, TVariant(u"not a guid"_s));
    // A text column that does not hold a GUID raises EConvertError instead of being skipped.
    EXPECT_THROW(Deserialize::DoProcessDataSet(&r, other), EConvertError);
    // An empty record resets every mapped field, the GUID to its zero value.
    Deserialize::DoProcessDataSet(&r, TMemoryDataSet());
    EXPECT_EQ(r.FGuid, TGUID()) << "no column gives the zero GUID";
}

} // namespace

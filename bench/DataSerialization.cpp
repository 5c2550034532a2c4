// Writing and reading data objects through the serialiser against the bare JSON library
// building (and reading) the same document by hand; then, side by side in alternate rounds
// (SideBySide.h): Base64 of a stream field against a plain table-driven routine on the same
// buffer, and the request body of a validation wrapper around a 16 MiB file against the bare
// JSON library writing the same text.
#include "Base64Lines.h"
#include "DataClassRegistration.h"
#include "RestServer.ActionManager.h"
#include "SideBySide.h"
#include "uQOR.Global.h"
#include "uRestObjects.MilkYields.h"
#include "uRestObjects.Registration.h"
#include "uRestObjects.ResultFile.h"
#include "uSO.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Every rack in the list gets its numbers from its index, so each run builds the same 100 000
// racks; numbers repeat every 5000 entries.
constexpr int RackCount = 100000;
// 16 × 1024 × 1024 = 16 777 216 bytes, the size of the result file used by the upload and Base64
// benchmarks.
constexpr qsizetype FileSize = 16 * 1024 * 1024;

// Each benchmark calls this first. The function-local static runs the lambda only on the first
// call, so both registrations happen once per program however many benchmarks run.
void Setup()
{
    static const bool done = [] {
        RegisterDataClasses();
        RegisterRestObjectClasses();
        return true;
    }();
    (void)done;
}

// Owns its racks as raw pointers and frees them with qDeleteAll in the destructor. For example, i
// = 5003 gives CurrentNR 3, NewNR 4, MPRID 1000005003, User 42 and Delete false; every eighth
// index (i & 7 == 0) has Delete true.
struct Racks
{
    QList<TRackData *> Items;
    Racks()
    {
        Items.reserve(RackCount);
        for (int i = 0; i < RackCount; ++i) {
            auto *r = new TRackData();
            r->SetCurrentNR(i % 5000);
            r->SetNewNR(i % 5000 + 1);
            r->SetMPRID(qint64(1000000000) + i);
            r->SetUser(qint64(42));
            r->SetDelete((i & 7) == 0);
            Items.append(r);
        }
    }
    ~Racks() { qDeleteAll(Items); }
};

// Built on the first call and kept until the program exits, so the list is not rebuilt for each
// benchmark.
const Racks &SharedRacks()
{
    static const Racks racks;
    return racks;
}

// Racks as the server sends them, with their creation and update times, written as the
// main window configures the serialiser: local time without zone.
struct DatedRacks : Racks
{
    // Created advances by 1/1000 of a day per rack and Updated by 1/500. For example, rack 1000 is
    // created one day after the base date and updated two days after it.
    DatedRacks()
    {
        const double base = DateUtils::EncodeDate(2021, 3, 1);
        for (int i = 0; i < Items.size(); ++i) {
            Items[i]->SetCreated(TDateTime(base + double(i) / 1000.0));
            Items[i]->SetUpdated(TDateTime(base + double(i) / 500.0));
        }
    }
};

// A separate static from SharedRacks, so the dated and undated lists are two distinct sets of 100
// 000 objects.
const DatedRacks &SharedDatedRacks()
{
    static const DatedRacks racks;
    return racks;
}

// Turns a day number into date and time text, with the year padded to four digits and the other
// fields to two. The 40-character buffer holds the whole result.
std::string BareDateText(double value)
{
    const TDateTimeFields f = DateUtils::DecodeDateTime(value);
    char text[40];
    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%d", f.Year, f.Month, f.Day, f.Hour, f.Minute,
                  f.Second, f.MilliSecond);
    return text;
}

// Reads back the layout BareDateText writes, filling the seven fields through sscanf and encoding
// them into a day number again.
double BareReadDate(const std::string &text)
{
    TDateTimeFields f;
    std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d.%d", &f.Year, &f.Month, &f.Day, &f.Hour, &f.Minute, &f.Second,
                &f.MilliSecond);
    return DateUtils::EncodeDateTime(f);
}

// Writes every field through Value() without checking HasValue, since DatedRacks sets all of them.
// This text is also the input of both dated read benchmarks, so the serialiser and the bare reader
// parse identical JSON.
std::string BareDatedRackText()
{
    TJsonValue array = TJsonValue::array();
    for (TRackData *r : SharedDatedRacks().Items) {
        TJsonValue o = TJsonValue::object();
        o["ClassName"] = "TRackData";
        o["CurrentNR"] = r->CurrentNR().Value();
        o["NewNR"] = r->NewNR().Value();
        o["MPRID"] = r->MPRID().Value();
        o["Delete"] = r->Delete().Value();
        o["Created"] = BareDateText(r->Created().Value().Value);
        o["Updated"] = BareDateText(r->Updated().Value().Value);
        o["User"] = r->User().Value();
        array.push_back(std::move(o));
    }
    return array.dump();
}

// The date behaviour is set before the loop and restored by ResetSerializeOptions afterwards, so
// benchmarks that run later keep the default settings. The byte count is the QString length, which
// equals the byte length for this all-ASCII JSON.
void BM_DatedRackList_Write_Serializer(benchmark::State &state)
{
    Setup();
    DefaultJsonDateTimeBehavior = dtbNoTZ;
    const DatedRacks &racks = SharedDatedRacks();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const QString text = Serialize::ToJson(racks.Items);
        bytes = std::size_t(text.size());
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(bytes));
    ResetSerializeOptions();
}

void BM_DatedRackList_Write_BareLibrary(benchmark::State &state)
{
    Setup();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = BareDatedRackText();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(bytes));
}

// The text is converted to a QString once, outside the loop, so only the parsing into TRackData
// objects is timed.
void BM_DatedRackList_Read_Serializer(benchmark::State &state)
{
    Setup();
    const QString text = QString::fromStdString(BareDatedRackText());
    for (auto _ : state) {
        auto list = Deserialize::FromJSonList<TRackData>(text);
        benchmark::DoNotOptimize(list.get());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * text.size());
}

// Reads every key without checking for it, because BareDatedRackText always writes all of them.
// get_ref hands back the stored date string without copying it.
void BM_DatedRackList_Read_BareLibrary(benchmark::State &state)
{
    Setup();
    const std::string text = BareDatedRackText();
    for (auto _ : state) {
        const TJsonValue array = TJsonValue::parse(text);
        std::vector<std::unique_ptr<TRackData>> list;
        list.reserve(array.size());
        for (const TJsonValue &o : array) {
            auto r = std::make_unique<TRackData>();
            r->SetCurrentNR(o["CurrentNR"].get<qint32>());
            r->SetNewNR(o["NewNR"].get<qint32>());
            r->SetMPRID(o["MPRID"].get<qint64>());
            r->SetDelete(o["Delete"].get<bool>());
            r->SetCreated(TDateTime(BareReadDate(o["Created"].get_ref<const std::string &>())));
            r->SetUpdated(TDateTime(BareReadDate(o["Updated"].get_ref<const std::string &>())));
            r->SetUser(o["User"].get<qint64>());
            list.push_back(std::move(r));
        }
        benchmark::DoNotOptimize(list.data());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(text.size()));
}

// Writes only the fields that HasValue reports as set. Racks never sets Created or Updated, so
// those keys never appear in this text.
std::string BareRackText()
{
    TJsonValue array = TJsonValue::array();
    for (TRackData *r : SharedRacks().Items) {
        TJsonValue o = TJsonValue::object();
        o["ClassName"] = "TRackData";
        if (r->CurrentNR().HasValue())
            o["CurrentNR"] = r->CurrentNR().Value();
        if (r->NewNR().HasValue())
            o["NewNR"] = r->NewNR().Value();
        if (r->MPRID().HasValue())
            o["MPRID"] = r->MPRID().Value();
        if (r->Delete().HasValue())
            o["Delete"] = r->Delete().Value();
        if (r->User().HasValue())
            o["User"] = r->User().Value();
        array.push_back(std::move(o));
    }
    return array.dump();
}

// The undated racks need no date option, so the serialiser runs with its current settings.
void BM_RackList_Write_Serializer(benchmark::State &state)
{
    Setup();
    const Racks &racks = SharedRacks();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const QString text = Serialize::ToJson(racks.Items);
        bytes = std::size_t(text.size());
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(bytes));
}

void BM_RackList_Write_BareLibrary(benchmark::State &state)
{
    Setup();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = BareRackText();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(bytes));
}

void BM_RackList_Read_Serializer(benchmark::State &state)
{
    Setup();
    const QString text = QString::fromStdString(BareRackText());
    for (auto _ : state) {
        auto list = Deserialize::FromJSonList<TRackData>(text);
        benchmark::DoNotOptimize(list.get());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * text.size());
}

// The get lambda returns null for a missing key or a JSON null value. A field is therefore set
// only when the text carries a real value for it, which matches how BareRackText leaves out unset
// fields.
void BM_RackList_Read_BareLibrary(benchmark::State &state)
{
    Setup();
    const std::string text = BareRackText();
    for (auto _ : state) {
        const TJsonValue array = TJsonValue::parse(text);
        std::vector<std::unique_ptr<TRackData>> list;
        list.reserve(array.size());
        for (const TJsonValue &o : array) {
            auto r = std::make_unique<TRackData>();
            auto get = [&o](const char *key) {
                auto it = o.find(key);
                return it == o.end() || it->is_null() ? nullptr : &*it;
            };
            if (auto *v = get("User"))
                r->SetUser(v->get<qint64>());
            if (auto *v = get("CurrentNR"))
                r->SetCurrentNR(v->get<qint32>());
            if (auto *v = get("NewNR"))
                r->SetNewNR(v->get<qint32>());
            if (auto *v = get("MPRID"))
                r->SetMPRID(v->get<qint64>());
            if (auto *v = get("Delete"))
                r->SetDelete(v->get<bool>());
            list.push_back(std::move(r));
        }
        benchmark::DoNotOptimize(list.data());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(text.size()));
}

// Builds the bytes with a linear congruential step and keeps only the top byte of each state (x >>
// 24). The fixed seed makes every call produce the same 16 MiB.
QByteArray FileBytes()
{
    QByteArray bytes(FileSize, Qt::Uninitialized);
    quint32 x = 12345;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = char(x >> 24);
    }
    return bytes;
}

// A validation wrapper holding one TResultFile whose stream contains FileBytes. It is used both
// for the serialiser write benchmark and for the request-body round.
std::unique_ptr<TQORRestValidate<TResultFile>> MakeUpload()
{
    auto upload = std::make_unique<TQORRestValidate<TResultFile>>();
    upload->SetData(std::make_unique<TResultFile>());
    upload->Data()->SetFilename(u"robot-result.csv"_s);
    upload->Data()->SetResultType(4);
    upload->Data()->SetFileContent(std::make_unique<TSerializableStream>());
    upload->Data()->FileContent()->Write(FileBytes());
    return upload;
}

// Builds by hand the document the serialiser writes for MakeUpload, with the file content encoded
// by Base64Lines::Encode. Both upload read benchmarks parse this text.
std::string BareUploadText(const QByteArray &bytes)
{
    TJsonValue data = TJsonValue::object();
    data["ClassName"] = "TResultFile";
    data["ResultType"] = 4;
    data["FileContent"] = Base64Lines::Encode(bytes);
    data["FileName"] = "robot-result.csv";
    TJsonValue o = TJsonValue::object();
    o["ClassName"] = "TQORRestValidate<uRestObjects.ResultFile.TResultFile>";
    o["Data"] = std::move(data);
    o["Code"] = 0;
    o["Message"] = "";
    o["Kind"] = 0;
    return o.dump();
}

// The upload is built once, outside the loop. Each iteration re-encodes the full 16 MiB stream
// into JSON text.
void BM_ResultFile_Write_Serializer(benchmark::State &state)
{
    Setup();
    auto upload = MakeUpload();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const QString text = Serialize::ToJson(upload.get());
        bytes = std::size_t(text.size());
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(bytes));
}

void BM_ResultFile_Write_BareLibrary(benchmark::State &state)
{
    Setup();
    const QByteArray bytes = FileBytes();
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string text = BareUploadText(bytes);
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(size));
}

void BM_ResultFile_Read_Serializer(benchmark::State &state)
{
    Setup();
    const QString text = QString::fromStdString(BareUploadText(FileBytes()));
    for (auto _ : state) {
        auto upload = Deserialize::FromJSon<TQORRestValidate<TResultFile>>(text);
        benchmark::DoNotOptimize(upload.get());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * text.size());
}

// The content is taken by reference from the parsed value and decoded straight into a new stream,
// so the Base64 text is not copied first.
void BM_ResultFile_Read_BareLibrary(benchmark::State &state)
{
    Setup();
    const std::string text = BareUploadText(FileBytes());
    for (auto _ : state) {
        const TJsonValue o = TJsonValue::parse(text);
        auto file = std::make_unique<TResultFile>();
        const TJsonValue &data = o["Data"];
        file->SetResultType(data["ResultType"].get<qint32>());
        file->SetFilename(QString::fromStdString(data["FileName"].get<std::string>()));
        const std::string &content = data["FileContent"].get_ref<const std::string &>();
        file->SetFileContent(std::make_unique<TSerializableStream>());
        file->FileContent()->Write(Base64Lines::Decode(content.data(), content.size()));
        benchmark::DoNotOptimize(file.get());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(text.size()));
}

// Throughput is counted in raw file bytes (FileSize), not in encoded characters. The same holds
// for the decode benchmark below, so the two figures can be compared.
void BM_StreamField_Base64Encode(benchmark::State &state)
{
    TSerializableStream stream;
    stream.Write(FileBytes());
    for (auto _ : state) {
        const std::string text = stream.GetForJsonUtf8();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * FileSize);
}

// The text is encoded once, outside the loop. Each iteration decodes into a fresh stream.
void BM_StreamField_Base64Decode(benchmark::State &state)
{
    const std::string text = Base64Lines::Encode(FileBytes());
    for (auto _ : state) {
        TSerializableStream stream;
        stream.SetFromJsonUtf8(text.data(), text.size());
        benchmark::DoNotOptimize(stream.Bytes().constData());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * FileSize);
}

// The plain routines: one table look-up per character, a line of 76 characters (19 groups of
// four) and its CR LF at a time.
constexpr char PlainAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The output is presized with Base64Lines::EncodedLength and written in place, so this layout has
// to produce exactly that many characters. group counts the four-character groups on the current
// line; a CR LF goes before the 20th group, so no line ends in a break. For example, 57 bytes give
// 76 characters, and 60 bytes give 76 + 2 + 4 = 82.
std::string PlainEncode(const QByteArray &ABytes)
{
    const auto *in = reinterpret_cast<const unsigned char *>(ABytes.constData());
    const std::size_t n = std::size_t(ABytes.size());
    std::string out(Base64Lines::EncodedLength(n), '\0');
    char *o = out.data();
    std::size_t i = 0;
    for (int group = 0; i + 3 <= n; i += 3) {
        if (group == 19) {
            *o++ = '\r';
            *o++ = '\n';
            group = 0;
        }
        const unsigned v = unsigned(in[i]) << 16 | unsigned(in[i + 1]) << 8 | in[i + 2];
        o[0] = PlainAlphabet[v >> 18];
        o[1] = PlainAlphabet[(v >> 12) & 63];
        o[2] = PlainAlphabet[(v >> 6) & 63];
        o[3] = PlainAlphabet[v & 63];
        o += 4;
        ++group;
    }
    // One or two bytes are left over. i / 3 is the number of full groups already written; a
    // nonzero multiple of 19 means the last line is full. For example, with n = 58 the leftover
    // starts at i = 57, which is 19 groups, so a CR LF comes before the final "xx==".
    if (i < n) {
        if ((i / 3) % 19 == 0 && i > 0) {
            *o++ = '\r';
            *o++ = '\n';
        }
        const unsigned v = unsigned(in[i]) << 16 | (i + 1 < n ? unsigned(in[i + 1]) << 8 : 0);
        o[0] = PlainAlphabet[v >> 18];
        o[1] = PlainAlphabet[(v >> 12) & 63];
        o[2] = i + 1 < n ? PlainAlphabet[(v >> 6) & 63] : '=';
        o[3] = '=';
    }
    return out;
}

// Every byte outside the alphabet, including '=', CR and LF, maps to 0x80. Real values are 0 to 63
// and never set bit 7, so one OR test finds any foreign character in a quartet.
struct TPlainDecodeTable
{
    unsigned char Values[256];
    TPlainDecodeTable()
    {
        std::fill(std::begin(Values), std::end(Values), 0x80);
        for (int i = 0; i < 64; ++i)
            Values[static_cast<unsigned char>(PlainAlphabet[i])] = static_cast<unsigned char>(i);
    }
};

// Whole lines of 76 and a last line without padding problems: what the encoder writes.
QByteArray PlainDecode(const std::string &AText)
{
    static const TPlainDecodeTable table;
    const auto *in = reinterpret_cast<const unsigned char *>(AText.data());
    const auto *end = in + AText.size();
    // Three bytes per four characters is an upper bound, since line breaks and padding only shrink
    // the result. The buffer is truncated to the bytes actually written at the end.
    QByteArray out(qsizetype(AText.size() / 4 * 3), Qt::Uninitialized);
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    while (end - in >= 4) {
        // Assumes every line break is the CR LF pair and skips both characters together.
        if (in[0] == '\r') {
            in += 2;
            continue;
        }
        const unsigned a = table.Values[in[0]], b = table.Values[in[1]], c = table.Values[in[2]],
                       d = table.Values[in[3]];
        // The first quartet containing a foreign character is taken as the padded last one and
        // ends the loop. For example, "QQ==" gives a = b = 16, so o[0] = 64 | 1 = 65 ('A'), and
        // because in[2] is '=' only one byte is kept.
        if ((a | b | c | d) & 0x80) {
            // Padding: one or two bytes left.
            o[0] = static_cast<unsigned char>(a << 2 | b >> 4);
            if (in[2] != '=')
                o[1] = static_cast<unsigned char>(b << 4 | c >> 2);
            o += in[2] == '=' ? 1 : 2;
            break;
        }
        o[0] = static_cast<unsigned char>(a << 2 | b >> 4);
        o[1] = static_cast<unsigned char>(b << 4 | c >> 2);
        o[2] = static_cast<unsigned char>(c << 6 | d);
        o += 3;
        in += 4;
    }
    out.truncate(qsizetype(o - reinterpret_cast<unsigned char *>(out.data())));
    return out;
}

constexpr int SideRounds = 9;

// Before registering anything, it checks that both plain routines reproduce Base64Lines exactly on
// the file bytes. If they disagree, the message is printed and none of the three pairs is
// registered. The statics keep the data alive for lambdas that run later, inside
// RunSpecifiedBenchmarks, and lambdas can use statics without capturing them.
void RegisterSideBySide(TBaseRestActionManager &AManager)
{
    Setup();
    static const QByteArray bytes = FileBytes();
    static const std::string text = Base64Lines::Encode(bytes);
    if (PlainDecode(text) != bytes || PlainEncode(bytes) != text) {
        std::printf("the plain Base64 routines disagree with ours\n");
        return;
    }
    SideBySide::Register(
        "StreamField16MiB_Base64Decode",
        [](benchmark::State &) {
            TSerializableStream stream;
            stream.SetFromJsonUtf8(text.data(), text.size());
            benchmark::DoNotOptimize(stream.Bytes().constData());
        },
        [](benchmark::State &) {
            const QByteArray decoded = PlainDecode(text);
            benchmark::DoNotOptimize(decoded.constData());
        },
        SideRounds, 20, double(FileSize));
    // Filled once, so every encode round reads the same 16 MiB stream.
    static TSerializableStream stream;
    stream.Write(bytes);
    SideBySide::Register(
        "StreamField16MiB_Base64Encode",
        [](benchmark::State &) {
            const std::string encoded = stream.GetForJsonUtf8();
            benchmark::DoNotOptimize(encoded.data());
        },
        [](benchmark::State &) {
            const std::string encoded = PlainEncode(bytes);
            benchmark::DoNotOptimize(encoded.data());
        },
        SideRounds, 20, double(FileSize));
    // The manager is captured by pointer, so it must outlive RunSpecifiedBenchmarks; main keeps it
    // alive until it returns. Each round owns a fresh action through unique_ptr, which deletes it
    // when the round ends.
    static const std::unique_ptr<TQORRestValidate<TResultFile>> upload = MakeUpload();
    TBaseRestActionManager *manager = &AManager;
    SideBySide::Register(
        "ResultFile16MiB_RequestBody",
        [manager](benchmark::State &) {
            std::unique_ptr<TRestAction> action(manager->CreateRestAction());
            action->SetContentJson(upload.get());
            benchmark::DoNotOptimize(action->ContentStream().constData());
        },
        [](benchmark::State &) {
            const std::string body = BareUploadText(bytes);
            benchmark::DoNotOptimize(body.data());
        },
        SideRounds, 3, double(FileSize));
}

} // namespace

BENCHMARK(BM_RackList_Write_Serializer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RackList_Write_BareLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RackList_Read_Serializer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RackList_Read_BareLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatedRackList_Write_Serializer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatedRackList_Write_BareLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatedRackList_Read_Serializer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatedRackList_Read_BareLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultFile_Write_Serializer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultFile_Write_BareLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultFile_Read_Serializer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultFile_Read_BareLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamField_Base64Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamField_Base64Decode)->Unit(benchmark::kMillisecond);

// RegisterSideBySide has to run before RunSpecifiedBenchmarks so the side-by-side pairs are
// included. PrintSummary comes after Shutdown and reports their alternate rounds.
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TBaseRestActionManager manager;
    RegisterSideBySide(manager);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SideBySide::PrintSummary();
    return 0;
}

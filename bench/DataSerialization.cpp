// Writing and reading data objects through the serialiser against the bare JSON library
// building (and reading) the same document by hand.
#include "Base64Lines.h"
#include "DataClassRegistration.h"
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

constexpr int RackCount = 100000;
constexpr qsizetype FileSize = 16 * 1024 * 1024;

void Setup()
{
    static const bool done = [] {
        RegisterDataClasses();
        RegisterRestObjectClasses();
        return true;
    }();
    (void)done;
}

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

const Racks &SharedRacks()
{
    static const Racks racks;
    return racks;
}

// Racks as the server sends them, with their creation and update times, written as the
// main window configures the serialiser: local time without zone.
struct DatedRacks : Racks
{
    DatedRacks()
    {
        const double base = DateUtils::EncodeDate(2021, 3, 1);
        for (int i = 0; i < Items.size(); ++i) {
            Items[i]->SetCreated(TDateTime(base + double(i) / 1000.0));
            Items[i]->SetUpdated(TDateTime(base + double(i) / 500.0));
        }
    }
};

const DatedRacks &SharedDatedRacks()
{
    static const DatedRacks racks;
    return racks;
}

std::string BareDateText(double value)
{
    const TDateTimeFields f = DateUtils::DecodeDateTime(value);
    char text[40];
    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%d", f.Year, f.Month, f.Day, f.Hour, f.Minute,
                  f.Second, f.MilliSecond);
    return text;
}

double BareReadDate(const std::string &text)
{
    TDateTimeFields f;
    std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d.%d", &f.Year, &f.Month, &f.Day, &f.Hour, &f.Minute, &f.Second,
                &f.MilliSecond);
    return DateUtils::EncodeDateTime(f);
}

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

BENCHMARK_MAIN();

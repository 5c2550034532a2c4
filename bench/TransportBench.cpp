// Transport and reply decoding against a local server in a child process (so the server's own
// buffers never count towards this process's memory).
//
//   Inflate64MiBGzipThroughResult / Inflate64MiBGzipZlibAlone: the same 64 MiB gzip reply,
//     decoded by TRestResult::LoadFromResponse and by a bare zlib inflate into a buffer of the
//     known size; compare their bytes_per_second.
//   JsonReply4KiBGzip, JsonReply1MiBGzip, JsonReply64MiBGzip: a JSON reply of that size,
//     compressed with gzip, turned into text by TRestResult::LoadFromResponse and by zlib
//     alone (output sized from the gzip trailer) followed by Qt's UTF-8 conversion, side by
//     side in alternate rounds (SideBySide.h).
//   Post64MiBPeakMemory: one 64 MiB POST through TvmHTTPClient; the counters give the body size,
//     the resident set before the request (body already in memory) and the peak resident set
//     after it (VmHWM), and their ratio to the body. Runs first so no earlier
//     benchmark has raised the peak.
#include "BenchSupport.h"
#include "RestServer.HTTPClient.h"
#include "RestServer.RestResult.h"
#include "SideBySide.h"
#include "StandinHttpServer.h"

#include <QBuffer>
#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <zlib.h>

#include <memory>

namespace {

constexpr qsizetype BodySize = qsizetype(64) * 1024 * 1024;
int ServerPort = 0;

QByteArray ReplyPlainText()
{
    // JSON-like rows: compresses about as well as the server's real replies.
    QByteArray text;
    text.reserve(BodySize);
    for (int row = 0; text.size() < BodySize; ++row) {
        text += "{\"MPRID\":" + QByteArray::number(100000 + row) + ",\"Rack\":" + QByteArray::number(row % 97) +
                ",\"Animal\":\"NL" + QByteArray::number(row * 7919 % 1000003) +
                "\",\"Yield\":" + QByteArray::number((row * 31) % 450 / 10.0) + "},\n";
    }
    text.resize(BodySize);
    return text;
}

QString Url(const char *APath)
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(ServerPort).arg(QString::fromLatin1(APath));
}

void Post64MiBPeakMemory(benchmark::State &AState)
{
    QByteArray body(BodySize, 'p');
    QBuffer source(&body);
    source.open(QIODevice::ReadOnly);
    TvmHTTPClient client;
    client.SetContentType(QStringLiteral("application/octet-stream"));
    const long before = BenchSupport::StatusKiB("VmRSS");
    for (auto _ : AState) {
        source.seek(0);
        const IHTTPResponse response = client.Post(Url("/sink"), &source);
        if (!response || response->ContentStream != QByteArray::number(BodySize)) {
            AState.SkipWithError("the server did not receive the whole body");
        }
    }
    const long peak = BenchSupport::StatusKiB("VmHWM");
    AState.counters["body_MiB"] = double(BodySize) / 1048576;
    AState.counters["rss_before_MiB"] = double(before) / 1024;
    AState.counters["peak_rss_MiB"] = double(peak) / 1024;
    AState.counters["transport_extra_MiB"] = double(peak - before) / 1024;
    AState.counters["peak_over_body"] = double(peak - before) * 1024 / double(BodySize) + 1.0;
}
BENCHMARK(Post64MiBPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

IHTTPResponse FetchGzipReply()
{
    static IHTTPResponse response = [] {
        TvmHTTPClient client;
        client.SetAcceptEncoding(QStringLiteral("gzip, deflate"));
        return client.Get(Url("/gzip"));
    }();
    return response;
}

void Inflate64MiBGzipThroughResult(benchmark::State &AState)
{
    const IHTTPResponse response = FetchGzipReply();
    if (!response) {
        AState.SkipWithError("no reply from the server");
        return;
    }
    for (auto _ : AState) {
        TRestResult result;
        result.LoadFromResponse(response.get());
        if (result.GetContentStream()->size() != BodySize) {
            AState.SkipWithError("wrong size");
        }
        benchmark::DoNotOptimize(result.GetContentStream()->data().constData());
    }
    AState.SetBytesProcessed(AState.iterations() * BodySize);
}
BENCHMARK(Inflate64MiBGzipThroughResult)->Unit(benchmark::kMillisecond)->UseRealTime();

void Inflate64MiBGzipZlibAlone(benchmark::State &AState)
{
    const IHTTPResponse response = FetchGzipReply();
    if (!response) {
        AState.SkipWithError("no reply from the server");
        return;
    }
    const QByteArray &input = response->ContentStream;
    for (auto _ : AState) {
        QByteArray output(BodySize, Qt::Uninitialized);
        z_stream stream{};
        inflateInit2(&stream, 31);
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
        stream.avail_in = uInt(input.size());
        stream.next_out = reinterpret_cast<Bytef *>(output.data());
        stream.avail_out = uInt(output.size());
        if (inflate(&stream, Z_FINISH) != Z_STREAM_END) {
            AState.SkipWithError("inflate failed");
        }
        inflateEnd(&stream);
        benchmark::DoNotOptimize(output.constData());
    }
    AState.SetBytesProcessed(AState.iterations() * BodySize);
}
BENCHMARK(Inflate64MiBGzipZlibAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// A JSON reply of ASize bytes compressed with gzip; ARuns runs make one round.
void RegisterJsonReply(const char *AName, qsizetype ASize, int ARuns)
{
    static const QByteArray rows = ReplyPlainText();
    auto response = std::make_shared<THTTPResponse>();
    response->StatusCode = 200;
    response->Headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json; charset=utf-8")},
                         {QStringLiteral("Content-Encoding"), QStringLiteral("gzip")}};
    response->ContentStream = TStandinHttpServer::Gzip(rows.left(ASize));
    response->ContentLength = response->ContentStream.size();
    SideBySide::Register(
        AName,
        [response, ASize](benchmark::State &AState) {
            TRestResult result;
            result.LoadFromResponse(response.get());
            if (result.GetContent().size() != ASize)
                AState.SkipWithError("wrong size");
        },
        [response, ASize](benchmark::State &AState) {
            const QByteArray &input = response->ContentStream;
            const auto *tail = reinterpret_cast<const uchar *>(input.constData() + input.size() - 4);
            const qsizetype size = qsizetype(tail[0] | tail[1] << 8 | tail[2] << 16 | uint(tail[3]) << 24);
            QByteArray output(size, Qt::Uninitialized);
            z_stream stream{};
            inflateInit2(&stream, 31);
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
            stream.avail_in = uInt(input.size());
            stream.next_out = reinterpret_cast<Bytef *>(output.data());
            stream.avail_out = uInt(output.size());
            const int code = inflate(&stream, Z_FINISH);
            inflateEnd(&stream);
            const QString content = QString::fromUtf8(output);
            if (code != Z_STREAM_END || content.size() != ASize)
                AState.SkipWithError("inflate failed");
        },
        9, ARuns, double(ASize));
}

// The server: answers the gzip reply and swallows POST bodies without keeping them.
void AddRoutes(httplib::Server &AServer)
{
    static const std::string gzip = TStandinHttpServer::Gzip(ReplyPlainText()).toStdString();
    AServer.Get("/gzip", [](const httplib::Request &, httplib::Response &AResponse) {
        AResponse.set_header("Content-Encoding", "gzip");
        AResponse.set_content_provider(gzip.size(), "application/octet-stream",
                                       [](size_t AOffset, size_t ALength, httplib::DataSink &ASink) {
                                           return ASink.write(gzip.data() + AOffset, ALength);
                                       });
    });
    AServer.Post("/sink",
                 [](const httplib::Request &, httplib::Response &AResponse, const httplib::ContentReader &AReader) {
                     AResponse.set_content(std::to_string(BenchSupport::CountBody(AReader)), "text/plain");
                 });
}

} // namespace

int main(int argc, char **argv)
{
    const BenchSupport::TChildServer server(AddRoutes);
    ServerPort = server.Port();
    if (ServerPort == 0) {
        return 1;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RegisterJsonReply("JsonReply4KiBGzip", 4096, 4000);
    RegisterJsonReply("JsonReply1MiBGzip", 1024 * 1024, 64);
    RegisterJsonReply("JsonReply64MiBGzip", BodySize, 2);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SideBySide::PrintSummary();
    return 0;
}

// A 64 MiB file sent as a multipart file part through the action manager (a queued POST of a
// TvmMultipartFormData with the file added from disk), against the curl program sending the
// same file with -F to the same local server. The server runs in a child process, so its
// buffers never count towards this process's memory, and parses every multipart body.
//
//   MultipartFile64MiBPeakMemory: one upload; the counters give the peak resident set it added
//     over the file's size. Runs first so no earlier benchmark has raised the peak.
//   MultipartFile64MiB: ours and curl side by side in alternate rounds (SideBySide.h).
#include "BenchSupport.h"
#include "RestServer.ActionManager.h"
#include "SideBySide.h"
#include "uMultipartFormData.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdio>

namespace {

constexpr qsizetype FileSize = qsizetype(64) * 1024 * 1024;
int ServerPort = 0;
QString FilePath;
TBaseRestActionManager *Manager = nullptr;
long CurlPeakKiB = 0;

// The server answers the number of bytes of the part named "file" as plain text.
void UploadThroughManager(benchmark::State &AState)
{
    TvmMultipartFormData form;
    form.AddField(QStringLiteral("comment"), QStringLiteral("robot results"));
    form.AddFile(QStringLiteral("file"), FilePath);
    bool done = false;
    QString answer;
    Manager->CreateRestAction()
        ->SetRestURI(QStringLiteral("/upload"))
        ->SetContentMultipart(form)
        ->PostASync([&](const IRestResultPtr &AResult) {
            done = true;
            answer = AResult->GetContent();
        });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (answer != QString::number(FileSize))
        AState.SkipWithError("the server did not receive the whole file");
}

void UploadThroughCurl(benchmark::State &AState)
{
    const QByteArray file = "file=@" + QFile::encodeName(FilePath);
    const QByteArray url = QStringLiteral("http://127.0.0.1:%1/restapi/upload").arg(ServerPort).toLatin1();
    // No "Expect: 100-continue" wait, as in our requests.
    if (!BenchSupport::RunCurl({"-s", "-o", "/dev/null", "-H", "Expect:", "-F", "comment=robot results", "-F",
                                file.constData(), url.constData()},
                               CurlPeakKiB))
        AState.SkipWithError("curl failed");
}

void MultipartFile64MiBPeakMemory(benchmark::State &AState)
{
    const BenchSupport::TPeakMemory peak;
    for (auto _ : AState)
        UploadThroughManager(AState);
    peak.Report(AState, double(FileSize));
}

// The server: parses every multipart body without keeping it and answers the size of the part
// named "file".
void AddRoutes(httplib::Server &AServer)
{
    AServer.Post("/restapi/upload",
                 [](const httplib::Request &, httplib::Response &AResponse, const httplib::ContentReader &AReader) {
                     size_t received = 0;
                     bool inFile = false;
                     AReader(
                         [&](const httplib::MultipartFormData &APart) {
                             inFile = APart.name == "file";
                             return true;
                         },
                         [&](const char *, size_t ALength) {
                             received += inFile ? ALength : 0;
                             return true;
                         });
                     AResponse.set_content(std::to_string(received), "text/plain");
                 });
}

} // namespace

int main(int argc, char **argv)
{
    const BenchSupport::TChildServer server(AddRoutes);
    ServerPort = server.Port();
    if (ServerPort == 0)
        return 1;

    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    FilePath = dir.filePath(QStringLiteral("robot-64MiB.dat"));
    QFile file(FilePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(BenchSupport::NoiseBytes(FileSize)) != FileSize)
        return 1;
    file.close();
    TBaseRestActionManager manager;
    BenchSupport::AimAtLocalServer(manager, ServerPort);
    Manager = &manager;

    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("MultipartFile64MiBPeakMemory", MultipartFile64MiBPeakMemory)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    SideBySide::Register("MultipartFile64MiB", UploadThroughManager, UploadThroughCurl, 7, 1, double(FileSize));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SideBySide::PrintSummary();
    std::printf("curl peak resident set over the file: %.2f\n", double(CurlPeakKiB) * 1024 / double(FileSize));
    return 0;
}

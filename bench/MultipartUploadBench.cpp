// A 64 MiB file sent as a multipart file part through the action manager (a queued POST of a
// TvmMultipartFormData with the file added from disk), against the curl program sending the
// same file with -F to the same local server. The server runs in a child process, so its
// buffers never count towards this process's memory, and parses every multipart body.
//
//   MultipartFile64MiBPeakMemory: one upload; the counters give the peak resident set it added
//     over the file's size. Runs first so no earlier benchmark has raised the peak.
//   MultipartFile64MiB: ours and curl side by side in alternate rounds (SideBySide.h).
#include "RestServer.ActionManager.h"
#include "SideBySide.h"
#include "uMultipartFormData.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr qsizetype FileSize = qsizetype(64) * 1024 * 1024;
int ServerPort = 0;
QString FilePath;
TBaseRestActionManager *Manager = nullptr;
long CurlPeakKiB = 0;

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long StatusKiB(const char *AField)
{
    long value = 0;
    if (FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const size_t length = std::strlen(AField);
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, AField, length) == 0 && line[length] == ':')
                value = std::atol(line + length + 1);
        std::fclose(status);
    }
    return value;
}

// Starts the peak resident set over from the current one.
void ResetPeak()
{
    if (FILE *clear = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", clear);
        std::fclose(clear);
    }
}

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
    const pid_t child = fork();
    if (child == 0) {
        // No "Expect: 100-continue" wait, as in our requests.
        execlp("curl", "curl", "-s", "-o", "/dev/null", "-H", "Expect:", "-F", "comment=robot results", "-F",
               file.constData(), url.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    CurlPeakKiB = std::max(CurlPeakKiB, usage.ru_maxrss);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        AState.SkipWithError("curl failed");
}

void MultipartFile64MiBPeakMemory(benchmark::State &AState)
{
    const long before = StatusKiB("VmRSS");
    ResetPeak();
    for (auto _ : AState)
        UploadThroughManager(AState);
    const long peak = StatusKiB("VmHWM");
    AState.counters["file_MiB"] = double(FileSize) / 1048576;
    AState.counters["rss_before_MiB"] = double(before) / 1024;
    AState.counters["peak_added_MiB"] = double(peak - before) / 1024;
    AState.counters["peak_over_file"] = double(peak - before) * 1024 / double(FileSize);
}

// The server process: parses every multipart body without keeping it and answers the size of
// the part named "file".
[[noreturn]] void RunServer(int AReadyPipe)
{
    httplib::Server server;
    server.Post("/restapi/upload",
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
    const int port = server.bind_to_any_port("127.0.0.1");
    if (write(AReadyPipe, &port, sizeof port) != sizeof port)
        _exit(1);
    server.listen_after_bind();
    _exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    int ready[2];
    if (pipe(ready) != 0)
        return 1;
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        RunServer(ready[1]);
    }
    close(ready[1]);
    if (read(ready[0], &ServerPort, sizeof ServerPort) != sizeof ServerPort)
        return 1;

    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    {
        QByteArray content(FileSize, Qt::Uninitialized);
        quint32 seed = 2463534242u;
        for (char &byte : content) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            byte = char(seed);
        }
        FilePath = dir.filePath(QStringLiteral("robot-64MiB.dat"));
        QFile file(FilePath);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != FileSize)
            return 1;
    }
    TBaseRestActionManager manager;
    manager.SetProto(QStringLiteral("http://"));
    manager.SetServer(QStringLiteral("127.0.0.1"));
    manager.SetPort(ServerPort);
    manager.SetRestRootURI(QStringLiteral("/restapi"));
    manager.SetUsername(QStringLiteral("farmer"));
    manager.SetPassword(QStringLiteral("milk"));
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

    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return 0;
}

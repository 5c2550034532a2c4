// A 64 MiB robot result file uploaded through the upload form's request path, against the
// curl program posting the same body to the same local server (a child process, so the
// server's buffers never count towards this process's memory).
//
//   UploadForm64MiBPeakMemory: one upload from the press of Upload (file on disk) until the
//     verdict; the counters give the file size and the peak resident set it added, as a
//     multiple of the file's size. Runs first so no earlier benchmark has raised the peak.
//   UploadForm64MiB / Curl64MiB: the same upload timed, and curl posting the finished body
//     (read from a file, as the form reads its file); the last line prints the ratio of
//     their mean times and curl's own peak resident set over the file size.
#include "DataClassRegistration.h"
#include "Shared.ManagerContainer.h"
#include "fClient.Upload.RobotResults.h"
#include "uClient.BusyManager.h"
#include "uClient.RestActionManager.h"
#include "uMessageDialog.h"
#include "uRestObjects.Registration.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr qsizetype FileSize = qsizetype(64) * 1024 * 1024;
int ServerPort = 0;
QString RobotFile;
QString BodyFile;
double FormSeconds = 0, CurlSeconds = 0;
int FormRuns = 0, CurlRuns = 0;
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

// One upload through the form: Upload pressed, events run until the verdict is in. False when
// the server did not receive the whole body.
bool UploadThroughForm(TfrmClientUploadRobotResults &AForm, qint64 AExpectedBody)
{
    AForm.edtRobotFile->setText(RobotFile);
    AForm.actnUploadExecute();
    while (AForm.Uploading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return AForm.meResults->toPlainText() == QString::number(AExpectedBody);
}

qint64 BodySize()
{
    return QFileInfo(BodyFile).size();
}

void UploadForm64MiBPeakMemory(benchmark::State &AState)
{
    TfrmClientUploadRobotResults form;
    const long before = StatusKiB("VmRSS");
    ResetPeak();
    for (auto _ : AState)
        if (!UploadThroughForm(form, BodySize()))
            AState.SkipWithError("the server did not receive the whole body");
    const long peak = StatusKiB("VmHWM");
    AState.counters["file_MiB"] = double(FileSize) / 1048576;
    AState.counters["rss_before_MiB"] = double(before) / 1024;
    AState.counters["peak_added_MiB"] = double(peak - before) / 1024;
    AState.counters["peak_over_file"] = double(peak - before) * 1024 / double(FileSize);
}
BENCHMARK(UploadForm64MiBPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void UploadForm64MiB(benchmark::State &AState)
{
    TfrmClientUploadRobotResults form;
    for (auto _ : AState) {
        const auto start = std::chrono::steady_clock::now();
        if (!UploadThroughForm(form, BodySize()))
            AState.SkipWithError("the server did not receive the whole body");
        FormSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++FormRuns;
    }
    AState.SetBytesProcessed(AState.iterations() * FileSize);
}
BENCHMARK(UploadForm64MiB)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void Curl64MiB(benchmark::State &AState)
{
    const QByteArray data = "@" + QFile::encodeName(BodyFile);
    const QByteArray url = QStringLiteral("http://127.0.0.1:%1/restapi/V1/vms").arg(ServerPort).toLatin1();
    for (auto _ : AState) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) {
            // The headers the form's request leaves out, left out here too.
            execlp("curl", "curl", "-s", "-o", "/dev/null", "-H", "Content-Type:", "-H", "Expect:", "-H",
                   "Accept:", "--data-binary", data.constData(), url.constData(), static_cast<char *>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        CurlSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++CurlRuns;
        CurlPeakKiB = std::max(CurlPeakKiB, usage.ru_maxrss);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            AState.SkipWithError("curl failed");
    }
    AState.SetBytesProcessed(AState.iterations() * FileSize);
    AState.counters["curl_peak_over_file"] = double(CurlPeakKiB) * 1024 / double(FileSize);
}
BENCHMARK(Curl64MiB)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The server process: reads every upload to its end without keeping it and answers a verdict
// whose message is the number of bytes received.
[[noreturn]] void RunServer(int AReadyPipe)
{
    httplib::Server server;
    server.Post("/restapi/V1/vms",
                [](const httplib::Request &, httplib::Response &AResponse, const httplib::ContentReader &AReader) {
                    size_t received = 0;
                    AReader([&](const char *, size_t ALength) {
                        received += ALength;
                        return true;
                    });
                    AResponse.set_content(R"({"Code":0,"Message":")" + std::to_string(received) + R"(","Kind":0})",
                                          "application/json");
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

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallyhaul"));
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
    RegisterDataClasses();
    RegisterRestObjectClasses();
    CreateManagerContainer();
    RegisterRestActionManager(*ManagerContainer());
    RegisterBusyManager(*ManagerContainer());
    ManagerContainer()->Build();
    const auto rest = RestActionManager();
    rest->SetProto(QStringLiteral("http://"));
    rest->SetServer(QStringLiteral("127.0.0.1"));
    rest->SetPort(ServerPort);
    rest->SetRestRootURI(QStringLiteral("/restapi"));
    rest->SetRestVersion(QStringLiteral("V1/"));
    SetMessageAnswerer([](const TMessageRequest &) { return mrOk; });

    // A robot file of varied bytes, and the body the form makes of it for curl.
    {
        QByteArray content(FileSize, Qt::Uninitialized);
        quint32 seed = 2463534242u;
        for (char &byte : content) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            byte = char(seed);
        }
        RobotFile = dir.filePath(QStringLiteral("robot-64MiB.dat"));
        BodyFile = dir.filePath(QStringLiteral("body.json"));
        QFile robot(RobotFile), body(BodyFile);
        if (!robot.open(QIODevice::WriteOnly) || robot.write(content) != FileSize || !body.open(QIODevice::WriteOnly) ||
            body.write(RobotResultUploadBody(QStringLiteral("robot-64MiB.dat"), content)) <= 0)
            return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (FormRuns > 0 && CurlRuns > 0)
        std::printf("form / curl mean time: %.2f; curl peak resident set over the file: %.2f\n",
                    (FormSeconds / FormRuns) / (CurlSeconds / CurlRuns), double(CurlPeakKiB) * 1024 / double(FileSize));

    SetMessageAnswerer({});
    FreeManagerContainer();
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return 0;
}

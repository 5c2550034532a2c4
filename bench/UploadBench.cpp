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
#include "BenchSupport.h"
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
#include <cstdio>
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
    const BenchSupport::TPeakMemory peak;
    for (auto _ : AState)
        if (!UploadThroughForm(form, BodySize()))
            AState.SkipWithError("the server did not receive the whole body");
    peak.Report(AState, double(FileSize));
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

// The server: reads every upload to its end without keeping it and answers a verdict whose
// message is the number of bytes received.
void AddRoutes(httplib::Server &AServer)
{
    AServer.Post("/restapi/V1/vms",
                 [](const httplib::Request &, httplib::Response &AResponse, const httplib::ContentReader &AReader) {
                     AResponse.set_content(R"({"Code":0,"Message":")" +
                                               std::to_string(BenchSupport::CountBody(AReader)) + R"(","Kind":0})",
                                           "application/json");
                 });
}

} // namespace

int main(int argc, char **argv)
{
    const BenchSupport::TChildServer server(AddRoutes);
    ServerPort = server.Port();
    if (ServerPort == 0)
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
        const QByteArray content = BenchSupport::NoiseBytes(FileSize);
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
    return 0;
}

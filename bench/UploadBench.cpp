// A 64 MiB robot result file uploaded through the upload form's request path, against the
// curl program posting the same body to the same local server (a child process, so the
// server's buffers never count towards this process's memory).
//
//   UploadForm64MiBPeakMemory: one upload from the press of Upload (file on disk) until the
//     verdict; the counters give the file size and the peak resident set it added, as a
//     multiple of the file's size. Runs first so no earlier benchmark has raised the peak.
//   Upload64MiB: the form and curl posting the finished body (read from a file, as the form
//     reads its file) side by side in alternate rounds (SideBySide.h); the last line gives
//     curl's own peak resident set over the file size.
#include "BenchSupport.h"
#include "DataClassRegistration.h"
#include "Shared.ManagerContainer.h"
#include "SideBySide.h"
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

#include <cstdio>

namespace {

constexpr qsizetype FileSize = qsizetype(64) * 1024 * 1024;
int ServerPort = 0;
QString RobotFile;
QString BodyFile;
TfrmClientUploadRobotResults *Form = nullptr;
long CurlPeakKiB = 0;

qint64 BodySize()
{
    return QFileInfo(BodyFile).size();
}

// One upload through the form: Upload pressed, events run until the verdict is in.
void UploadThroughForm(benchmark::State &AState)
{
    Form->edtRobotFile->setText(RobotFile);
    Form->actnUploadExecute();
    while (Form->Uploading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (Form->meResults->toPlainText() != QString::number(BodySize()))
        AState.SkipWithError("the server did not receive the whole body");
}

void UploadThroughCurl(benchmark::State &AState)
{
    const QByteArray data = "@" + QFile::encodeName(BodyFile);
    const QByteArray url = QStringLiteral("http://127.0.0.1:%1/restapi/V1/vms").arg(ServerPort).toLatin1();
    // The headers the form's request leaves out, left out here too.
    if (!BenchSupport::RunCurl({"-s", "-o", "/dev/null", "-H", "Content-Type:", "-H", "Expect:", "-H",
                                "Accept:", "--data-binary", data.constData(), url.constData()},
                               CurlPeakKiB))
        AState.SkipWithError("curl failed");
}

void UploadForm64MiBPeakMemory(benchmark::State &AState)
{
    const BenchSupport::TPeakMemory peak;
    for (auto _ : AState)
        UploadThroughForm(AState);
    peak.Report(AState, double(FileSize));
}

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

    {
        TfrmClientUploadRobotResults form;
        Form = &form;
        benchmark::Initialize(&argc, argv);
        benchmark::RegisterBenchmark("UploadForm64MiBPeakMemory", UploadForm64MiBPeakMemory)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        SideBySide::Register("Upload64MiB", UploadThroughForm, UploadThroughCurl, 9, 1, double(FileSize));
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        Form = nullptr;
    }
    SideBySide::PrintSummary();
    std::printf("curl peak resident set over the file: %.2f\n", double(CurlPeakKiB) * 1024 / double(FileSize));

    SetMessageAnswerer({});
    FreeManagerContainer();
    return 0;
}

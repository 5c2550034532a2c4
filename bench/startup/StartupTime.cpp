// How long the program takes from its process start to the painted tile menu, logged in against
// the stand-in farm server, beside an empty Qt window started the same way (the same program,
// the same platform): both are started as fresh processes in turn, timed until they print
// "READY", and the medians and their ratio are printed.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/Client/StartupTime [rounds, default 15]
//
// The same program plays the two measured parts: "--client" runs the program's main block and
// reports once the menu page's tiles are first painted; "--empty" shows an empty window of the
// main window's size and reports once it is first painted.
#include "Shared.Base.Utils.h"
#include "StandinFarmServer.h"
#include "fClient.Main.h"
#include "uClient.AppMain.h"
#include "velTileControl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Prints READY and ends the program at the first paint of a widget it watches for; installed
// on the application, so it sees paints however early they come.
class TFirstPaint : public QObject
{
public:
    std::function<bool(QObject *)> Watched;
    std::function<void()> End;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Paint && !FDone && Watched(AWatched)) {
            FDone = true;
            std::printf("READY\n");
            std::fflush(stdout);
            QTimer::singleShot(0, End);
        }
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    bool FDone = false;
};

int RunClient()
{
    TFirstPaint firstPaint;
    firstPaint.Watched = [](QObject *AWatched) { return dynamic_cast<TvelTile *>(AWatched) != nullptr; };
    qApp->installEventFilter(&firstPaint);
    return AppMain([&firstPaint](TfrmClientMain *AMainForm) {
        firstPaint.End = [AMainForm] { AMainForm->TerminateApplication(); };
    });
}

int RunEmptyWindow()
{
    QWidget window;
    window.resize(1008, 729);
    TFirstPaint firstPaint;
    firstPaint.Watched = [&window](QObject *AWatched) { return AWatched == &window; };
    firstPaint.End = [] { QCoreApplication::quit(); };
    qApp->installEventFilter(&firstPaint);
    window.show();
    return QApplication::exec();
}

// Milliseconds from the start of the process until it printed READY; -1 when it did not.
double TimeToReady(const QString &AProgram, const QStringList &AArguments, const QProcessEnvironment &AEnvironment)
{
    QProcess process;
    process.setProcessEnvironment(AEnvironment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(AProgram, AArguments);
    double elapsed = -1;
    while (process.waitForReadyRead(30000)) {
        if (process.readAll().contains("READY")) {
            elapsed = timer.nsecsElapsed() / 1e6;
            break;
        }
    }
    if (!process.waitForFinished(30000))
        process.kill();
    return elapsed;
}

double Median(std::vector<double> AValues)
{
    std::sort(AValues.begin(), AValues.end());
    const size_t n = AValues.size();
    return n % 2 ? AValues[n / 2] : (AValues[n / 2 - 1] + AValues[n / 2]) / 2;
}

int RunBench(int ARounds)
{
    TStandinOptions options;
    options.Log = [](const QString &) {};
    TStandinFarmServer server(options);
    QString error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "stand-in farm server: %s\n", qUtf8Printable(error));
        return 1;
    }
    QTemporaryDir folders;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "LOCALAPPDATA"}) {
        const QString folder = folders.filePath(QString::fromLatin1(name));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(QString::fromLatin1(name), folder);
    }
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList client = {QStringLiteral("--client"), QStringLiteral("/server:") + server.ServerUrl(),
                                QStringLiteral("/username:alice"), QStringLiteral("/password:secret"),
                                QStringLiteral("/autologin")};
    const QStringList empty = {QStringLiteral("--empty")};

    // One of each first, not counted: file caches and the X server warm up.
    TimeToReady(self, client, environment);
    TimeToReady(self, empty, environment);
    std::vector<double> clientTimes;
    std::vector<double> emptyTimes;
    for (int i = 0; i < ARounds; ++i) {
        clientTimes.push_back(TimeToReady(self, client, environment));
        emptyTimes.push_back(TimeToReady(self, empty, environment));
        if (clientTimes.back() < 0 || emptyTimes.back() < 0) {
            std::fprintf(stderr, "a run did not get ready\n");
            return 1;
        }
    }
    const auto [clientMin, clientMax] = std::minmax_element(clientTimes.begin(), clientTimes.end());
    const auto [emptyMin, emptyMax] = std::minmax_element(emptyTimes.begin(), emptyTimes.end());
    std::printf("rounds %d\n", ARounds);
    std::printf("tile menu    median %7.1f ms  (min %.1f, max %.1f)\n", Median(clientTimes), *clientMin, *clientMax);
    std::printf("empty window median %7.1f ms  (min %.1f, max %.1f)\n", Median(emptyTimes), *emptyMin, *emptyMax);
    std::printf("ratio of medians %.2f\n", Median(clientTimes) / Median(emptyTimes));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == QStringLiteral("--client")) {
        arguments.removeAt(1);
        SetCmdLineArguments(arguments);
        return RunClient();
    }
    if (arguments.value(1) == QStringLiteral("--empty"))
        return RunEmptyWindow();
    return RunBench(std::max(1, arguments.value(1, QStringLiteral("15")).toInt()));
}

// Uploads a file of 3 MiB through the robot-result form to a stand-in server that holds its reply,
// and saves, as PNGs in the folder given on the command line: the screen over the form while the
// file goes up (the busy window counting the file's bytes) and once it waits for the verdict,
// the busy window alone, the verdict dialog, the rack editor with four rows being edited, and the
// form after the verdict. The screen is grabbed as the X server shows it, so a window manager and
// the scale factor (QT_SCALE_FACTOR) show in it.

#include "DataClassRegistration.h"
#include "RestServer.Busy.Form.h"
#include "Shared.ManagerContainer.h"
#include "StandinHttpServer.h"
#include "fClient.EditRackNumber.h"
#include "fClient.Upload.RobotResults.h"
#include "uClient.BusyManager.h"
#include "uClient.RestActionManager.h"
#include "uMessageDialog.h"
#include "uRestObjects.Registration.h"
#include "uSO.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

namespace {

QString OutputFolder;
QWidget *Page = nullptr;

void SaveImage(const QImage &AImage, const QString &AName)
{
    AImage.save(QDir(OutputFolder).filePath(AName + QStringLiteral(".png")));
}

void Save(QWidget *AWidget, const QString &AName)
{
    QCoreApplication::processEvents();
    SaveImage(AWidget->grab().toImage(), AName);
}

// The screen over the page, windows on top of it included.
void SaveScreen(const QString &AName)
{
    const QRect area = Page->frameGeometry();
    SaveImage(
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage(),
        AName);
}

// Lets events run until the condition holds (AMs milliseconds at most).
bool WaitFor(const std::function<bool()> &ACondition, int AMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!ACondition() && timer.elapsed() < AMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return ACondition();
}

// The client's busy indicator; halfway through the file it photographs the screen. The transfer
// waits for the progress handler, so the picture shows the upload under way.
class TPhotographedBusyManager : public TBusyManager
{
public:
    void UpdateBusy(const QString &AMessage1, const QString &AMessage2, int AProgressPosition) override
    {
        TBusyManager::UpdateBusy(AMessage1, AMessage2, AProgressPosition);
        if (!Halfway && AProgressPosition >= TfrmClientUploadRobotResults::ProgressSteps * 2 / 5 &&
            AProgressPosition < TfrmClientUploadRobotResults::ProgressSteps) {
            Halfway = true;
            SaveScreen(QStringLiteral("upload-busy-progress"));
        }
    }
    bool Halfway = false;
};

const QByteArray Verdict = R"({"ClassName":"TQORRestValidate<uRestObjects.ResultFile.TResultFile>",
  "Data":{"ClassName":"TResultFile","MPRID":42,"ResultType":4},"Code":0,
  "Message":"Line 12: cow 4711 has no milking in the morning.\r\nLine 40: robot 2 reported a rinse fault.","Kind":1})";

const QByteArray Racks = R"([{"CurrentNR":1,"NewNR":null,"MPRID":42,"Delete":false},
  {"CurrentNR":2,"NewNR":5,"MPRID":42,"Delete":false},{"CurrentNR":3,"MPRID":42,"Delete":false},
  {"CurrentNR":4,"NewNR":9,"MPRID":42,"Delete":false}])";

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallyhaul"));
    OutputFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));

    RegisterDataClasses();
    RegisterRestObjectClasses();
    CreateManagerContainer();
    RegisterRestActionManager(*ManagerContainer());
    ManagerContainer()->RegisterSingleton<TPhotographedBusyManager, IBusyManager>();
    ManagerContainer()->Build();

    TStandinHttpServer server;
    TStandinHttpServer::TReply held = TStandinHttpServer::Json(200, Verdict);
    held.Hold = true;
    server.On(QStringLiteral("POST"), QStringLiteral("/restapi/V1/vms"), held);
    server.On(QStringLiteral("GET"), QStringLiteral("/restapi/V1/mpr/racknumbers"),
              TStandinHttpServer::Json(200, Racks));
    server.On(QStringLiteral("POST"), QStringLiteral("/restapi/V1/mpr/racknumbers"),
              TStandinHttpServer::Json(200, R"({"Kind":0,"Message":"4 racks stored"})"));
    const auto rest = RestActionManager();
    rest->SetProto(QStringLiteral("http://"));
    rest->SetServer(QStringLiteral("127.0.0.1"));
    rest->SetPort(server.Port());
    rest->SetRestRootURI(QStringLiteral("/restapi"));
    rest->SetRestVersion(QStringLiteral("V1/"));

    const QString file = dir.filePath(QStringLiteral("VMS-2024-05-14.csv"));
    QFile robotFile(file);
    robotFile.open(QIODevice::WriteOnly);
    robotFile.write(QByteArray(3 * 1024 * 1024, 'x'));
    robotFile.close();

    // Each message (the verdict, then the rack editor's) is shown as the program would show it,
    // then closed with its OK.
    int messages = 0;
    SetMessageAnswerer([&messages](const TMessageRequest &ARequest) {
        const auto dialog = CreateMessageDialog(ARequest.Caption, ARequest.Text, ARequest.DlgType, ARequest.Buttons,
                                                ARequest.DefaultButton);
        dialog->show();
        Save(dialog.get(), QStringLiteral("upload-message-%1").arg(++messages));
        return mrOk;
    });
    // The rack editor, once shown with its racks: New of the first rack typed, Delete of the
    // third ticked, then saved.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&watch] {
        auto *editor = qobject_cast<TfrmEditRackNumbers *>(QApplication::activeModalWidget());
        if (!editor || editor->dsRacks()->rowCount() != 4)
            return;
        watch.stop();
        QAbstractItemModel *model = editor->grdRacks->model();
        model->setData(model->index(0, 1), 17);
        model->setData(model->index(2, 2), Qt::Checked, Qt::CheckStateRole);
        editor->grdRacks->setCurrentIndex(model->index(3, 1));
        editor->grdRacks->edit(model->index(3, 1));
        Save(editor, QStringLiteral("racks-editor"));
        editor->btnSave->click();
    });
    watch.start(10);

    // A page of about the size it has in the main window; the busy window is centred on it.
    auto *form = new TfrmClientUploadRobotResults;
    Page = form;
    form->setWindowTitle(QStringLiteral("Robot file upload"));
    form->resize(800, 560);
    form->show();
    form->activateWindow();
    WaitFor([form] { return form->isActiveWindow(); }, 2000);
    form->edtRobotFile->setText(QDir::toNativeSeparators(file));
    Save(form, QStringLiteral("upload-form-ready"));
    auto &busy = dynamic_cast<TPhotographedBusyManager &>(*BusyManager());
    form->btnUpload->click();
    if (!WaitFor([&busy] { return busy.Halfway; }))
        qWarning("the upload never got halfway");
    // The whole file is sent and the server holds its verdict.
    TfrmRestBusy *window = busy.Busy().Form();
    if (!window || !WaitFor([window] { return window->lblMessage2->text().startsWith(QStringLiteral("Waiting")); }))
        qWarning("the upload never waited for its verdict");
    WaitFor([] { return false; }, 200);
    SaveScreen(QStringLiteral("upload-busy-waiting"));
    if (busy.Busy().Form())
        Save(busy.Busy().Form(), QStringLiteral("upload-busy-indicator"));
    server.ReleaseHeld();
    WaitFor([form] { return !form->Uploading(); });
    Save(form, QStringLiteral("upload-form-verdict"));

    delete form;
    SetMessageAnswerer({});
    FreeManagerContainer();
    return 0;
}

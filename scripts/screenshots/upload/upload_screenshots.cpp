// Uploads a file through the robot-result form to a stand-in server and saves, as PNGs in the
// folder given on the command line: the form while the file goes up with the busy indicator,
// the verdict dialog, the rack editor with four rows being edited, and the form after the
// verdict.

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
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

namespace {

QString OutputFolder;

void Save(QWidget *AWidget, const QString &AName)
{
    QCoreApplication::processEvents();
    AWidget->grab().save(QDir(OutputFolder).filePath(AName + QStringLiteral(".png")));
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
    RegisterBusyManager(*ManagerContainer());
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

    auto *form = new TfrmClientUploadRobotResults;
    form->setWindowTitle(QStringLiteral("Robot file upload"));
    form->show();
    form->edtRobotFile->setText(QDir::toNativeSeparators(file));
    Save(form, QStringLiteral("upload-form-ready"));
    form->btnUpload->click();
    WaitFor([&server] { return !server.Requests().isEmpty(); });
    WaitFor([] { return false; }, 300); // the rest of the body, and the indicator's last step
    Save(form, QStringLiteral("upload-form-busy"));
    if (TfrmRestBusy *busy = dynamic_cast<TQORBusyManager &>(*BusyManager()).Busy().Form())
        Save(busy, QStringLiteral("upload-busy-indicator"));
    server.ReleaseHeld();
    WaitFor([form] { return !form->Uploading(); });
    Save(form, QStringLiteral("upload-form-verdict"));

    delete form;
    SetMessageAnswerer({});
    FreeManagerContainer();
    return 0;
}

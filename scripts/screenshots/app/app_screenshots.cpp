// Runs the program's start-up and main window against the stand-in farm server in this process
// and saves what the user sees at each step as a PNG into the folder given as the first
// argument: the login, the tile menu, the upload's verdict and the rack editor.
#include "Login.Form.h"
#include "Shared.Base.Utils.h"
#include "Shared.FileDialogs.h"
#include "Shared.ManagerContainer.h"
#include "StandinFarmServer.h"
#include "fClient.EditRackNumber.h"
#include "fClient.Main.h"
#include "fClient.Menu.h"
#include "fClient.Upload.RobotResults.h"
#include "uClient.AppMain.h"
#include "uClient.RegisterManagers.h"
#include "uClient.TDIManager.h"
#include "uQOR.Global.h"
#include "velTileControl.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QString Folder;

void Save(const QImage &AImage, const char *AName)
{
    const QString path = QDir(Folder).filePath(QString::fromLatin1(AName) + QStringLiteral(".png"));
    if (!AImage.save(path))
        qWarning("cannot write %s", qUtf8Printable(path));
    else
        qInfo("%s", qUtf8Printable(path));
}

// The screen as the user sees it, cut to the window: dialogs over it included.
QImage Screen(const QWidget *AWindow)
{
    const QRect area = AWindow->frameGeometry();
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

QPushButton *Button(const QWidget *ADialog, const QString &AText)
{
    for (QPushButton *button : ADialog->findChildren<QPushButton *>())
        if (button->text() == AText)
            return button;
    return nullptr;
}

// The modal windows of the upload come one after the other from inside each other's loops, so
// a timer looks at the screen and acts on each once it has been up for a moment: the verdict
// (photographed, then OK), the rack editor (two racks corrected, photographed, then Save) and
// the save's answer (OK).
class TUploadHand : public QObject
{
public:
    explicit TUploadHand(QWidget *AMainForm) : FMainForm(AMainForm)
    {
        connect(&FTimer, &QTimer::timeout, this, &TUploadHand::Look);
        FTimer.start(20);
    }
    bool Done() const { return FStep == 3; }

private:
    void Look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal != FSeen) {
            FSeen = modal;
            FTicks = 0;
            return;
        }
        if (++FTicks < 15)
            return;
        auto *editor = qobject_cast<TfrmEditRackNumbers *>(modal);
        if (FStep == 0 && !editor) {
            Save(Screen(FMainForm), "verdict");
            Click(Button(modal, QStringLiteral("OK")));
        } else if (FStep == 1 && editor && editor->dsRacks()->rowCount() > 0) {
            TdsRacksData *racks = editor->dsRacks();
            racks->setData(racks->index(0, 1), 11);
            racks->setData(racks->index(1, 1), 12);
            editor->grdRacks->setCurrentIndex(racks->index(1, 1));
            QTest::qWait(200);
            Save(Screen(FMainForm), "racks");
            Click(editor->btnSave);
        } else if (FStep == 2 && !editor) {
            Click(Button(modal, QStringLiteral("OK")));
        } else {
            return;
        }
        ++FStep;
        FSeen = nullptr;
    }
    static void Click(QPushButton *AButton)
    {
        if (AButton)
            QMetaObject::invokeMethod(
                AButton, [AButton] { QTest::mouseClick(AButton, Qt::LeftButton); }, Qt::QueuedConnection);
    }

    QWidget *FMainForm;
    QTimer FTimer;
    QPointer<QWidget> FSeen;
    int FTicks = 0;
    int FStep = 0;
};

// Runs AStep once the condition holds; a step that never comes ends the program with a failure.
void When(std::function<bool()> ACondition, std::function<void()> AStep, const char *AWhat)
{
    QTimer::singleShot(0, qApp, [ACondition, AStep, AWhat] {
        if (!QTest::qWaitFor(ACondition, 20000)) {
            qCritical("gave up waiting for %s", AWhat);
            std::exit(1);
        }
        AStep();
    });
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    Folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();

    TStandinOptions options;
    options.Log = [](const QString &) {};
    // The verdict with warnings shows the server's own text.
    options.VerdictKind = 1;
    TStandinFarmServer server(options);
    if (!server.Start())
        return 1;
    SetCmdLineArguments(
        QStringList{QStringLiteral("TallyhaulClient"), QStringLiteral("/server:") + server.ServerUrl()});

    InitializeClientUnits();
    CreateManagerContainer();
    RegisterManagers();
    QCoreApplication::setApplicationName(GetAppKindName(1));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    auto *form = new TfrmClientMain;

    When([] { return qobject_cast<TfrmLogin *>(QApplication::activeModalWidget()) != nullptr; },
         [] {
             auto *login = qobject_cast<TfrmLogin *>(QApplication::activeModalWidget());
             QTest::qWaitForWindowExposed(login);
             QTest::keyClicks(login->findChild<QLineEdit *>(QStringLiteral("edUsername")), QStringLiteral("alice"));
             QTest::keyClicks(login->findChild<QLineEdit *>(QStringLiteral("edPassword")), QStringLiteral("secret"));
             QTest::qWait(100);
             Save(login->grab().toImage(), "login");
             QTest::mouseClick(login->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
         },
         "the login");
    if (!form->FormShow())
        return 1;

    const auto menuPage = [] { return qobject_cast<TfrmClientMenu *>(TDIManager()->GetActiveForm()); };
    if (!QTest::qWaitFor([&] { return menuPage() && menuPage()->velTileControl->TileCount() > 0; }, 20000))
        return 1;
    QTest::qWait(300);
    Save(Screen(form), "menu");

    // The upload of a robot file: its tile, the picker, Upload.
    QTemporaryDir folder;
    const QString robotFile = folder.filePath(QStringLiteral("robot-2024-05-14.dat"));
    QFile file(robotFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(96 * 1024, 'r')) < 0)
        return 1;
    file.close();
    SetFileDialogAnswerer([&](const TFileDialogRequest &) { return robotFile; });
    QTest::mouseClick(menuPage()->velTileControl->GetTile(0), Qt::LeftButton);
    auto *upload = qobject_cast<TfrmClientUploadRobotResults *>(TDIManager()->GetActiveForm());
    if (!upload)
        return 1;
    QTest::mouseClick(upload->btnSelect, Qt::LeftButton);
    TUploadHand hand(form);
    QTest::mouseClick(upload->btnUpload, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return hand.Done() && !QApplication::activeModalWidget(); }, 30000))
        return 1;
    SetFileDialogAnswerer({});

    delete form;
    FinalizeClientUnits();
    return 0;
}

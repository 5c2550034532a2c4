// Runs the program's start-up and main window against the stand-in farm server in this process
// and saves what the user sees at each step as a PNG into the folder given as the first
// argument: a refused login and its message, the login, the tile menu as it takes the keyboard,
// the file picker, the upload halfway and while the server holds its verdict, the verdict, the
// rack editor, and the main window at its smallest with the upload open.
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
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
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

// Steps that each wait for their moment: a timer looks for the next step's condition and runs
// it once it has held for a while (so what led to it has finished, a dialog's loop included),
// also while modal windows run loops of their own (a step's own wait would sit under such a
// loop and never see its condition). A step that never comes ends the program with a failure.
class TSteps : public QObject
{
public:
    struct TStep
    {
        std::function<bool()> Ready;
        std::function<void()> Run;
        const char *What;
    };
    explicit TSteps(QList<TStep> ASteps) : FSteps(std::move(ASteps))
    {
        connect(&FTimer, &QTimer::timeout, this, &TSteps::Look);
        FTimer.start(20);
    }
    bool Done() const { return FNext == FSteps.size(); }

private:
    void Look()
    {
        if (Done() || FRunning)
            return;
        const TStep &step = FSteps[FNext];
        FHeld = step.Ready() ? FHeld + 1 : 0;
        if (FHeld < 15) {
            if (++FTicks > 1000) {
                qCritical("gave up waiting for %s", step.What);
                std::exit(1);
            }
            return;
        }
        FTicks = 0;
        FHeld = 0;
        FRunning = true;
        step.Run();
        FRunning = false;
        ++FNext;
    }

    QList<TStep> FSteps;
    QTimer FTimer;
    qsizetype FNext = 0;
    int FTicks = 0;
    int FHeld = 0;
    bool FRunning = false;
};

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
    // The upload waits for its verdict until the busy window has been looked at.
    TStandinFailure holdVerdict;
    holdVerdict.Hold = true;
    holdVerdict.Times = 1;
    server.SetFailure(QStringLiteral("/vms"), holdVerdict);
    SetCmdLineArguments(
        QStringList{QStringLiteral("TallyhaulClient"), QStringLiteral("/server:") + server.ServerUrl()});

    InitializeClientUnits();
    CreateManagerContainer();
    RegisterManagers();
    QCoreApplication::setApplicationName(GetAppKindName(1));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    auto *form = new TfrmClientMain;

    const auto login = [] { return qobject_cast<TfrmLogin *>(QApplication::activeModalWidget()); };
    const auto message = [login] {
        QWidget *modal = QApplication::activeModalWidget();
        return modal && !login() && modal->isVisible() ? modal : nullptr;
    };
    const auto click = [](QWidget *AWidget) {
        QMetaObject::invokeMethod(
            AWidget, [AWidget] { QTest::mouseClick(AWidget, Qt::LeftButton); }, Qt::QueuedConnection);
    };
    // A wrong password first: its refusal, then the dialog as it waits for the right one, which
    // is typed into whatever has the focus, as the user would.
    TSteps loginSteps({
        {[login] { return login() && login()->isVisible(); },
         [login, click] {
             (void)QTest::qWaitForWindowExposed(login());
             QTest::keyClicks(login()->findChild<QLineEdit *>(QStringLiteral("edUsername")), QStringLiteral("alice"));
             QTest::keyClicks(login()->findChild<QLineEdit *>(QStringLiteral("edPassword")), QStringLiteral("sercet"));
             QTest::qWait(100);
             click(login()->findChild<QPushButton *>(QStringLiteral("btnOK")));
         },
         "the login"},
        {[message] { return message() != nullptr; },
         [message, click] {
             QWidget *box = message();
             (void)QTest::qWaitForWindowExposed(box);
             QTest::qWait(300);
             Save(Screen(box), "message");
             click(Button(box, QStringLiteral("OK")));
         },
         "the refusal of a wrong password"},
        {[login] { return login() && login()->isActiveWindow(); },
         [login] {
             Save(Screen(login()), "login-refused");
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("secret"));
             QTest::qWait(100);
             Save(login()->grab().toImage(), "login");
             QMetaObject::invokeMethod(
                 qApp, [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }, Qt::QueuedConnection);
         },
         "the login after the refusal"},
    });
    if (!form->FormShow())
        return 1;

    const auto menuPage = [] { return qobject_cast<TfrmClientMenu *>(TDIManager()->GetActiveForm()); };
    if (!QTest::qWaitFor([&] { return menuPage() && menuPage()->velTileControl->TileCount() > 0; }, 20000))
        return 1;
    // The keyboard is the tiles' from the start: one arrow key frames the first tile.
    QTest::qWait(300);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::qWait(200);
    Save(Screen(form), "menu");

    // The upload of a robot file: its tile, the picker, Upload.
    QTemporaryDir folder;
    const QString robotFile = folder.filePath(QStringLiteral("robot-2024-05-14.dat"));
    QFile file(robotFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(40 * 1024 * 1024, 'r')) < 0)
        return 1;
    file.close();
    QFile(folder.filePath(QStringLiteral("robot-2024-05-13.dat"))).open(QIODevice::WriteOnly);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    auto *upload = qobject_cast<TfrmClientUploadRobotResults *>(TDIManager()->GetActiveForm());
    if (!upload)
        return 1;
    upload->edtRobotFile->setText(folder.path() + QDir::separator());
    TSteps pickerSteps({
        {[] { return qobject_cast<QFileDialog *>(QApplication::activeModalWidget()) != nullptr; },
         [robotFile] {
             auto *picker = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
             (void)QTest::qWaitForWindowExposed(picker);
             QTest::qWait(300);
             Save(Screen(picker), "file-picker");
             // The name typed as the user would, then Enter.
             QTest::keyClicks(picker->focusWidget(), QFileInfo(robotFile).fileName());
             QTest::keyClick(picker->focusWidget(), Qt::Key_Return);
         },
         "the file picker"},
    });
    QTest::mouseClick(upload->btnSelect, Qt::LeftButton);
    if (upload->edtRobotFile->text() != QDir::toNativeSeparators(robotFile))
        return 1;

    // The busy window halfway through the file, and once the whole file is out and the verdict
    // is held. Every progress step waits for this thread, so the transfer waits for the picture.
    const auto busyLine = [] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == QStringLiteral("frmRestBusy") && window->isVisible())
                if (auto *line = window->findChild<QLabel *>(QStringLiteral("lblMessage2")))
                    return line->text();
        return QString();
    };
    const auto screen = [] { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); };
    QTest::mouseClick(upload->btnUpload, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return busyLine().contains(QRegularExpression(QStringLiteral("^2\\d[.,]\\d / 40[.,]0 MiB$"))); }, 30000))
        return 1;
    Save(screen(), "upload-busy");
    if (!QTest::qWaitFor([&] { return !server.Requests().isEmpty() && server.Requests().last().Path.endsWith(QStringLiteral("/vms")); }, 30000))
        return 1;
    QTest::qWait(500);
    Save(screen(), "upload-waiting");
    TUploadHand hand(form);
    server.ReleaseHeld();
    if (!QTest::qWaitFor([&] { return hand.Done() && !QApplication::activeModalWidget(); }, 30000))
        return 1;

    // The smallest the window can be made, the upload still open.
    form->resize(form->minimumSizeHint().expandedTo(form->minimumSize()));
    QTest::qWait(500);
    Save(Screen(form), "minimum-size");

    delete form;
    FinalizeClientUnits();
    return 0;
}

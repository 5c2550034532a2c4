// Shows the message dialog, the login dialog and the file picker as a user of the Dutch program
// sees them and saves each as a PNG into the folder given as the first argument: the message
// dialogs, the login dialog empty and filled, a refused password (the message, then the dialog
// with the password selected, then the password typed again) and the file picker on a folder
// of robot files.
#include "Login.Form.h"
#include "Shared.FileDialogs.h"
#include "Shared.ManagerContainer.h"
#include "Shared.TranslationManager.h"
#include "StandinFarmServer.h"
#include "uClient.AppMain.h"
#include "uClient.RegisterManagers.h"
#include "uClient.RestActionManager.h"
#include "uMessageDialog.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

namespace {

QString Folder;

void Save(const QImage &AImage, const QString &AName)
{
    const QString path = QDir(Folder).filePath(AName + QStringLiteral(".png"));
    if (!AImage.save(path))
        qWarning("cannot write %s", qUtf8Printable(path));
}

// The screen as the user sees it, cut to the window with its frame.
QImage Screen(const QWidget *AWindow)
{
    const QRect area = AWindow->frameGeometry();
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

void Show(QWidget &AWidget, const QString &AName)
{
    AWidget.show();
    if (!QTest::qWaitForWindowExposed(&AWidget))
        qWarning("%s was not exposed", qUtf8Printable(AName));
    QTest::qWait(300);
    Save(Screen(&AWidget), AName);
}

// Runs AStep once ACondition holds, looked at by a timer from the event loop of whatever modal
// window then runs (a wait of its own would sit under the next modal window's loop); a step
// that never comes ends the driver with a failure.
void When(std::function<bool()> ACondition, std::function<void()> AStep, const char *AWhat)
{
    auto *timer = new QTimer(qApp);
    auto *waited = new QElapsedTimer;
    waited->start();
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, waited, ACondition, AStep, AWhat] {
        if (!ACondition()) {
            if (waited->elapsed() > 20000) {
                qCritical("gave up waiting for %s", AWhat);
                std::exit(1);
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        delete waited;
        AStep();
    });
    timer->start(50);
}

void MessageDialogs()
{
    struct TShot
    {
        const char *Name;
        QString Caption, Text;
        TMsgDlgType Type;
        QList<TMsgDlgBtn> Buttons;
        TMsgDlgBtn Default;
    };
    const TShot shots[] = {
        {"messagedialog-ok", QStringLiteral("Login"), QStringLiteral("Server not found!"), mtInformation, {mbOK}, mbOK},
        {"messagedialog-yesno",
         QStringLiteral("Exit"),
         QStringLiteral("Are you sure you want to exit?"),
         mtConfirmation,
         {mbYes, mbNo},
         mbYes},
        {"messagedialog-long",
         QStringLiteral("Upload robot file"),
         QStringLiteral("The result file holds 214 lines; line 12 names rack 9 twice, line 40 has no milking time "
                        "and line 77 a yield of 120 litres, which is more than a cow gives in one milking. "
                        "Correct the file on the robot and upload it again."),
         mtError,
         {mbOK},
         mbOK},
        {"messagedialog-cancel",
         QStringLiteral("Upload robot file"),
         QStringLiteral("Retry the upload?"),
         mtWarning,
         {mbRetry, mbCancel},
         mbRetry},
    };
    for (const TShot &shot : shots) {
        const auto dialog = CreateMessageDialog(shot.Caption, shot.Text, shot.Type, shot.Buttons, shot.Default);
        Show(*dialog, QString::fromLatin1(shot.Name));
    }
}

// A wrong password against the stand-in farm server: the message, then the dialog as the user
// finds it again, then the right password typed over the wrong one.
void RefusedPassword(const QString &AServer)
{
    TfrmLogin login(QStringList{QStringLiteral("/server:") + AServer});
    When([&] { return QApplication::activeWindow() == &login; },
         [&] {
             QTest::keyClicks(login.findChild<QLineEdit *>(QStringLiteral("edUsername")), QStringLiteral("alice"));
             QTest::keyClicks(login.findChild<QLineEdit *>(QStringLiteral("edPassword")), QStringLiteral("secrte"));
             QTest::mouseClick(login.findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
             When(
                 [] {
                     return QApplication::activeModalWidget() &&
                            !qobject_cast<TfrmLogin *>(QApplication::activeModalWidget());
                 },
                 [&] {
                     QWidget *message = QApplication::activeModalWidget();
                     QTest::qWait(300);
                     Save(Screen(message), QStringLiteral("login-refused-message"));
                     QTest::keyClick(message, Qt::Key_Return);
                     When([&] { return QApplication::activeWindow() == &login; },
                          [&] {
                              QTest::qWait(300);
                              Save(Screen(&login), QStringLiteral("login-refused"));
                              QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("secret"));
                              QTest::qWait(100);
                              Save(Screen(&login), QStringLiteral("login-retyped"));
                              login.reject();
                          },
                          "the login dialog after the message");
                 },
                 "the refused login's message");
         },
         "the login dialog");
    login.exec();
}

// The picker on a folder of robot files of the sizes and dates they have.
void FilePicker()
{
    QTemporaryDir robot;
    const struct
    {
        const char *Name;
        int Size;
        QDate Date;
    } files[] = {
        {"robot-2024-12-12.dat", 1455, QDate(2024, 12, 12)},
        {"robot-2024-11-30.csv", 96 * 1024, QDate(2024, 11, 30)},
        {"melkrobot-export-september.xml", 3 * 1024 * 1024, QDate(2024, 9, 28)},
    };
    for (const auto &entry : files) {
        QFile file(robot.filePath(QLatin1String(entry.Name)));
        if (!file.open(QIODevice::WriteOnly))
            continue;
        file.write(QByteArray(entry.Size, 'r'));
        file.flush();
        file.setFileTime(QDateTime(entry.Date, QTime(14, 14, 33)), QFileDevice::FileModificationTime);
    }
    QDir(robot.path()).mkdir(QStringLiteral("archief"));
    const auto picker = CreateOpenFileDialog(nullptr, {QString(), robot.path() + QLatin1Char('/')});
    picker->show();
    const auto *view = picker->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (view && !QTest::qWaitFor([view] { return view->model()->rowCount(view->rootIndex()) == 4; }, 10000))
        qWarning("the picker did not list the robot files");
    Show(*picker, QStringLiteral("filepicker"));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QCoreApplication::setApplicationName(QStringLiteral("Tallyhaul"));
    InitializeClientUnits();
    // The program starts in Dutch.
    TTranslationManager::Instance()->LoadDictionary(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Language.vdic")), 1043);

    MessageDialogs();

    // The login dialog with private settings, as a user fills it in.
    QTemporaryDir home;
    qputenv("LOCALAPPDATA", home.path().toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
    {
        TfrmLogin empty(QStringList{});
        Show(empty, QStringLiteral("login-empty"));
        TfrmLogin filled(QStringList{QStringLiteral("/server:https://farm.example:8443"),
                                     QStringLiteral("/username:milker"), QStringLiteral("/password:secret")});
        Show(filled, QStringLiteral("login-filled"));
    }

    CreateManagerContainer();
    RegisterManagers();
    // The main window's report of failed requests is not part of these pictures.
    RestActionManager()->SetServerErrorProc([](int, const QString &) {});
    TStandinOptions options;
    options.Log = [](const QString &) {};
    TStandinFarmServer server(options);
    if (!server.Start())
        return 1;
    RefusedPassword(server.ServerUrl());
    FreeManagerContainer();

    FilePicker();
    FinalizeClientUnits();
    return 0;
}

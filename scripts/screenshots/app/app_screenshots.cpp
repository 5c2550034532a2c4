// Runs the program's start-up and main window against the stand-in farm server in this process
// and saves what the user sees at each step as a PNG into the folder given as the first
// argument: the login, the tile menu, the upload's verdict and the rack editor.
#include "Login.Form.h"
#include "Shared.Base.Utils.h"
#include "Shared.ManagerContainer.h"
#include "StandinFarmServer.h"
#include "fClient.Main.h"
#include "fClient.Menu.h"
#include "uClient.AppMain.h"
#include "uClient.RegisterManagers.h"
#include "uClient.TDIManager.h"
#include "uQOR.Global.h"
#include "velTileControl.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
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
    QTest::qWait(300);
    const QRect area = AWindow->frameGeometry();
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage();
}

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
    TStandinFarmServer server(options);
    if (!server.Start())
        return 1;
    SetCmdLineArguments(QStringList{QStringLiteral("TallyhaulClient"), QStringLiteral("/server:") + server.ServerUrl()});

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
    Save(Screen(form), "menu");

    delete form;
    FinalizeClientUnits();
    return 0;
}

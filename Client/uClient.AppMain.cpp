#include "uClient.AppMain.h"

#include "DataClassRegistration.h"
#include "Shared.Base.Utils.h"
#include "Shared.CallBackManager.h"
#include "Shared.EventGuard.h"
#include "Shared.FormClassRegistry.h"
#include "Shared.ManagerContainer.h"
#include "Shared.TranslationManager.h"
#include "Shared.WebSocketManager.h"
#include "fClient.Main.h"
#include "fClient.Menu.h"
#include "fClient.Upload.RobotResults.h"
#include "uClient.RegisterManagers.h"
#include "uClient.SingleInstance.h"
#include "uClient.Style.ZUQ.h"
#include "uQOR.Global.h"
#include "uRestObjects.Registration.h"
#include "uSplashHelper.h"
#include "velActionMenu.h"
#include "velMenuAnimation.h"
#include "velMenuEditorEx.h"
#include "velMenuUtils.h"
#include "velStatusBarPanels.h"
#include "velTheme.h"

#include <QApplication>
#include <QImageReader>
#include <QSslConfiguration>

#include <thread>

void RegisterClientFormClasses()
{
    RegisterFormClass<TfrmClientMenu>();
    RegisterUploadFormClasses(TFormClassRegistry::Instance());
}

void UnregisterClientFormClasses()
{
    UnRegisterUploadFormClasses(TFormClassRegistry::Instance());
    UnRegisterFormClass<TfrmClientMenu>();
}

void InitializeClientUnits()
{
    RegisterMenuEditorClasses();
    InitializeMenuUtils();
    RegisterThemes();
    RegisterStatusBarPanelClasses();
    RegisterActionMenuClasses();
    RegisterDataClasses();
    RegisterRestObjectClasses();
    RegisterClientFormClasses();
    RegisterQORStylePainter();
    InitializeUserLocale();
}

void FinalizeClientUnits()
{
    UnregisterQORStylePainter();
    UnregisterClientFormClasses();
    TTranslationManager::ReleaseInstance();
    TWebSocketManager::ReleaseInstance();
    TCallBackManager::ReleaseInstance();
    UnregisterActionMenuClasses();
    FinalizeMenuAnimation();
    FinalizeThemes();
    FinalizeMenuUtils();
    UnregisterMenuEditorClasses();
}

namespace {

// Loading that the first windows would otherwise wait for, done on a worker while the main thread
// builds them: the TLS library (the push channel's socket sets it up when it is made, wss or
// not), the picture-format plugins and the PNG library (the splash's picture, read once). All of
// it is thread-safe and stays loaded for the run.
class TStartupWarmUp
{
public:
    TStartupWarmUp()
        : FThread([picture = SplashImageFileName()] {
              QSslConfiguration::defaultConfiguration();
              QImageReader(picture).read();
          })
    {
    }
    ~TStartupWarmUp() { FThread.join(); }

private:
    std::thread FThread;
};

} // namespace

int AppMain(const std::function<void(TfrmClientMain *)> &AOnMainForm)
{
    const TStartupWarmUp warmUp;
    InitializeClientUnits();
    CreateManagerContainer();
    RegisterManagers();

    const QString kindName = GetAppKindName(1);
    TSingleInstance instance(kindName);
    if (!instance.Claim()) {
        instance.NotifyRunningInstance();
        FreeManagerContainer();
        FinalizeClientUnits();
        return 0;
    }

    QCoreApplication::setApplicationName(kindName);
    // The login and the messages before the main window shows are windows of their own: the
    // program ends when the main window says so, not when the last window closes.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    auto *mainForm = new TfrmClientMain;
    QObject::connect(mainForm, &TfrmClientMain::TerminateRequested, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&instance, &TSingleInstance::Activated, mainForm,
                     [mainForm] { ActivateApplicationWindow(mainForm); });
    if (AOnMainForm)
        AOnMainForm(mainForm);
    int exitCode = 0;
    if (!mainForm->Terminated()) {
        QMetaObject::invokeMethod(
            mainForm,
            [mainForm] {
                // A start that failed on the way leaves no window to work in.
                if (!RunGuarded([mainForm] { mainForm->FormShow(); }))
                    mainForm->TerminateApplication();
            },
            Qt::QueuedConnection);
        exitCode = QApplication::exec();
    }
    // The forms, then the managers (the main window frees the container), then the singletons.
    delete mainForm;
    FinalizeClientUnits();
    return exitCode;
}

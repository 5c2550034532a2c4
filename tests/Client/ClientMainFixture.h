#pragma once

// The program's start-up as the main window needs it: private folders, the libraries'
// registrations, the managers in the global container, a test page class for tabs and every
// message recorded and answered through the dialog seam.

#include "Shared.Base.Utils.h"
#include "Shared.Dialogs.h"
#include "Shared.FormClassRegistry.h"
#include "Shared.ManagerContainer.h"
#include "Shared.TDITabControl.h"
#include "fClient.Base.h"
#include "fClient.Main.h"
#include "uClient.AppMain.h"
#include "uClient.MenuManager.h"
#include "uClient.RegisterManagers.h"
#include "uClient.TDIManager.h"
#include "uRestObjects.User.h"
#include "uSO.Options.h"
#include "uSO.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A page of a function; its tab refuses to close while its property "RefuseClose" is set.
class TfrmTestPage : public TfrmClientBase
{
    Q_OBJECT
public:
    using TfrmClientBase::TfrmClientBase;
    bool BeforeClose() override { return !property("RefuseClose").toBool(); }
};

// The server's menu: the menu page (form id 0) over three functions on test pages, a sub-menu
// (16) with an enabled and a disabled entry, a function with the ninth picture (17), a disabled
// one (18) and one (19) that the tests may hide.
inline const char TestMenuJson[] =
    R"({"MainMenu":[{"ClassName":"TSOActionMenuItem","FormId":0,"Caption":"Menu","Enabled":true,
  "ClassFormName":"TfrmClientMenu","SingleInstance":true,"KeepOpen":true,"SubMenuItemList":[
  {"ClassName":"TSOActionMenuItem","FormId":12,"Caption":"Upload robot file","Enabled":true,"ClassFormName":"TfrmTestPage",
   "MenuNumber":"1","SingleInstance":true},
  {"ClassName":"TSOActionMenuItem","FormId":13,"Caption":"Herd","Enabled":true,"ClassFormName":"TfrmTestPage","MenuNumber":"x"},
  {"ClassName":"TSOActionMenuItem","FormId":16,"Caption":"Milk recording","Enabled":true,"MenuNumber":"2","SubMenuItemList":[
    {"ClassName":"TSOActionMenuItem","FormId":161,"Caption":"Recordings","Enabled":true,"ClassFormName":"TfrmTestPage"},
    {"ClassName":"TSOActionMenuItem","FormId":162,"Caption":"Yield per cow","Enabled":false,"ClassFormName":"TfrmTestPage"}]},
  {"ClassName":"TSOActionMenuItem","FormId":17,"Caption":"Feed","Enabled":true,"ClassFormName":"TfrmTestPage","MenuNumber":"4"},
  {"ClassName":"TSOActionMenuItem","FormId":18,"Caption":"Farm settings","Enabled":false,"ClassFormName":"TfrmTestPage",
   "MenuNumber":"5"},
  {"ClassName":"TSOActionMenuItem","FormId":19,"Caption":"Reports","Enabled":true,"ClassFormName":"TfrmTestPage","MenuNumber":"6"}
  ]}]})";

class ClientMainFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        qputenv("LOCALAPPDATA", Dir.filePath(QStringLiteral("local")).toLocal8Bit());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Dir.filePath(QStringLiteral("config")));
        QCoreApplication::setApplicationName(QStringLiteral("Tallyhaul"));
        QGuiApplication::setQuitOnLastWindowClosed(false);
        SetCmdLineArguments(QStringList{QStringLiteral("TallyhaulClient")} + Arguments);
        InitializeClientUnits();
        RegisterFormClass<TfrmTestPage>();
        CreateManagerContainer();
        RegisterManagers();
        SetMessageAnswerer([this](const TMessageRequest &ARequest) {
            Messages.append(ARequest);
            return Answer ? Answer(ARequest) : mrOk;
        });
    }

    void TearDown() override
    {
        Form.reset();
        if (ManagerContainer())
            FreeManagerContainer();
        UnRegisterFormClass<TfrmTestPage>();
        FinalizeClientUnits();
        SetMessageAnswerer({});
        SetCmdLineArguments(std::nullopt);
        ResetSerializeOptions();
        qunsetenv("LOCALAPPDATA");
    }

    // The main window as the program makes it (a fresh container when the last window freed
    // its own), shown unless told not to.
    TfrmClientMain &NewMainForm(bool AShow = true)
    {
        Form.reset();
        if (!ManagerContainer()) {
            CreateManagerContainer();
            RegisterManagers();
        }
        Form = std::make_unique<TfrmClientMain>();
        if (AShow) {
            Form->resize(1008, 729);
            Form->show();
        }
        return *Form;
    }

    // The main window with the test menu loaded and the menu page open as its first tab.
    TfrmClientMain &NewMainFormWithMenu()
    {
        TfrmClientMain &form = NewMainForm();
        LoadMenu();
        form.OpenMainMenu(false);
        return form;
    }

    static void LoadMenu(const char *AJson = TestMenuJson)
    {
        const std::unique_ptr<TQORLoginResponse> response =
            Deserialize::FromJSon<TQORLoginResponse>(QString::fromUtf8(AJson));
        ASSERT_TRUE(response);
        const TSOBaseActionMenuItems side(response->MainMenu().begin(), response->MainMenu().end());
        MenuManager()->LoadMenus({}, {}, side, {}, {});
    }

    static TTDITabControl *Tabs() { return TDIManager()->GetTabControl(); }
    static QWidget *ActiveForm() { return TDIManager()->GetActiveForm(); }

    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const TMessageRequest &message : Messages)
            texts.append(message.Caption + QStringLiteral(": ") + message.Text);
        return texts;
    }

    // Arguments after the program's name; set before SetUp runs.
    QStringList Arguments;
    QTemporaryDir Dir;
    QList<TMessageRequest> Messages;
    std::function<TModalResult(const TMessageRequest &)> Answer;
    std::unique_ptr<TfrmClientMain> Form;
};

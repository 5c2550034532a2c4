#include "Login.Form.h"

#include "../Shared/App/LanguageFileFixture.h"
#include "DataClassRegistration.h"
#include "Shared.ManagerContainer.h"
#include "Shared.TranslationManager.h"
#include "StandinHttpServer.h"
#include "uClient.MenuManager.h"
#include "uClient.RestActionManager.h"
#include "uClient.RightsManager.h"
#include "uClient.Style.ZUQ.h"
#include "uMessageDialog.h"
#include "uRestObjects.Registration.h"
#include "uSO.h"
#include "velColors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

using namespace Qt::StringLiterals;

namespace {

// English and German; the dialog's texts have German translations.
const QByteArray LanguageJson = R"({
  "LanguageCount": 2,
  "Languages": [
    {"EnglishName": "English", "NativeName": "English", "Primary": 9, "Sub": 1, "DefaultSub": 1, "ISOLanguage": "en"},
    {"EnglishName": "German", "NativeName": "Deutsch", "Primary": 7, "Sub": 1, "DefaultSub": 1, "ISOLanguage": "de"}
  ],
  "TranslationCount": 5,
  "Translations": [
    ["Login", "Anmeldung"],
    ["Error: ", "Fehler: "],
    ["Invalid username or password!", "Benutzername oder Passwort falsch!"],
    ["Server not found!", "Server nicht gefunden!"],
    ["User name", "Benutzername"]
  ]
})";

// Form ids 3 (with child 4) and 7 become menu actions, and "de" is the language the manager
// switches to after login.
const QByteArray LoginReply = R"({"Language":"de","MainMenu":[
    {"FormId":3,"Caption":"Cows","SubMenuItemList":[{"ClassName":"TSOActionMenuItem","FormId":4,"Caption":"Herd"}]},
    {"FormId":7,"Caption":"Upload robot file"}]})";

// The answer to "/group"; right 7 in it is what HasRight(7) checks after login.
const QByteArray MilkersGroup = R"({"ID":4,"Name":"Milkers","Rights":[3,7],"Capabilities":[1]})";

// Private folders, the painter of the dark-red buttons, the managers in a global container, a
// language file loaded in German, a stand-in server that answers "/login" and "/group", and
// every message answered with OK.
class LoginFormTest : public ::testing::Test
{
protected:
    // The managers are registered before Build, and LOCALAPPDATA and the QSettings path point into
    // Dir so no real user file is touched. 1031 is 1 × 1024 + 7, the German entry's Sub and
    // Primary.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        qputenv("LOCALAPPDATA", Dir.filePath(u"local"_s).toLocal8Bit());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Dir.filePath(u"config"_s));
        QCoreApplication::setApplicationName(u"Tallyhaul"_s);
        ResetSerializeOptions();
        RegisterDataClasses();
        RegisterRestObjectClasses();
        RegisterQORStylePainter();
        CreateManagerContainer();
        RegisterRestActionManager(*ManagerContainer());
        RegisterMenuManager(*ManagerContainer());
        RegisterRightsManager(*ManagerContainer());
        ManagerContainer()->Build();
        ASSERT_TRUE(WriteZipEntry(Dir.filePath(u"Language.vdic"_s), LanguageJson));
        ASSERT_TRUE(TTranslationManager::Instance()->LoadDictionary(Dir.filePath(u"Language.vdic"_s), 1031));
        // Returning mrOk at once keeps every message from blocking the test, and Messages keeps
        // each request for checks.
        SetMessageAnswerer([this](const TMessageRequest &ARequest) {
            Messages.append(ARequest);
            return mrOk;
        });
        LoginReplies(200, LoginReply);
        Server.On(u"GET"_s, u"/restapi/V1/group"_s, TStandinHttpServer::Json(200, MilkersGroup));
    }
    // Undoes SetUp: the answerer is cleared and the container freed, so the next test's SetUp
    // builds everything anew.
    void TearDown() override
    {
        SetMessageAnswerer({});
        FreeManagerContainer();
        UnregisterQORStylePainter();
        TTranslationManager::ReleaseInstance();
        ResetSerializeOptions();
        qunsetenv("LOCALAPPDATA");
    }

    // Tests call this again with other replies. Each case relies on the newest handler for POST
    // login answering the next request.
    void LoginReplies(int AStatus, const QByteArray &ABody)
    {
        Server.On(u"POST"_s, u"/restapi/V1/login"_s, TStandinHttpServer::Json(AStatus, ABody));
    }
    QString ServerText() const { return u"127.0.0.1:"_s + QString::number(Server.Port()); }
    // Lives under the LOCALAPPDATA folder that SetUp set.
    QString IniFile() const { return Dir.filePath(u"local/QORClient.ini"_s); }
    // Mode 0600: read and written by its owner alone.
    static bool IsPrivate(const QString &APath)
    {
        using std::filesystem::perms;
        // Exact equality: any group or other bit, or owner execute, makes the file count as not
        // private.
        return std::filesystem::status(APath.toStdString()).permissions() == (perms::owner_read | perms::owner_write);
    }

    std::unique_ptr<TfrmLogin> NewDialog(const QStringList &AParams = {})
    {
        // Shown, so visibility, focus and rendering checks work; AParams are the command-line
        // switches.
        auto dialog = std::make_unique<TfrmLogin>(AParams);
        dialog->show();
        return dialog;
    }
    template <class T> static T *Child(TfrmLogin &ADialog, const char *AName)
    {
        // Looks the child up by object name; a wrong name gives nullptr, and callers dereference
        // it without a check.
        return ADialog.findChild<T *>(QLatin1String(AName));
    }
    static void Fill(TfrmLogin &ADialog, const QString &AServer, const QString &AUser, const QString &APassword)
    {
        Child<QComboBox>(ADialog, "cbServer")->setEditText(AServer);
        Child<QLineEdit>(ADialog, "edUsername")->setText(AUser);
        Child<QLineEdit>(ADialog, "edPassword")->setText(APassword);
    }
    static void ClickOK(TfrmLogin &ADialog) { QTest::mouseClick(Child<QPushButton>(ADialog, "btnOK"), Qt::LeftButton); }
    // Logs in and waits until the dialog closes or a message is shown.
    void LogIn(TfrmLogin &ADialog, QSignalSpy &AFinished)
    {
        // The wait ends on either outcome, a closed dialog or a message, or after 10 s.
        ClickOK(ADialog);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !AFinished.isEmpty() || !Messages.isEmpty(); }, 10000));
    }
    // Waits until no request is in flight any more.
    static void WaitIdle()
    {
        // Idle means every connection is free and the queue is empty. Without this wait, late
        // replies could change messages or serverError after the checks.
        auto *manager = dynamic_cast<TBaseRestActionManager *>(RestActionManager().get());
        EXPECT_TRUE(QTest::qWaitFor(
            [manager] {
                return manager->FreeConnectionCount() == TBaseRestActionManager::ConnectionCount &&
                       manager->QueuedActionCount() == 0;
            },
            10000));
    }
    static QString BasicAuthorization(const QString &AUser, const QString &APassword)
    {
        // The credentials are UTF-8 encoded before Base64, so "sécret" is compared with the
        // two-byte é that the client must send.
        return u"Basic "_s + QString::fromLatin1((AUser + u':' + APassword).toUtf8().toBase64());
    }
    // Filters by path alone, so requests of any method count.
    QList<TStandinHttpServer::TRecordedRequest> RequestsTo(const QString &APath) const
    {
        QList<TStandinHttpServer::TRecordedRequest> found;
        for (const auto &request : Server.Requests())
            if (request.Path == APath)
                found.append(request);
        return found;
    }

    QTemporaryDir Dir;
    TStandinHttpServer Server;
    QList<TMessageRequest> Messages;
};

TEST(ServerAddress, SchemeHostAndPortFromWhatTheUserTyped)
{
    struct Case
    {
        QString Text, Scheme, Host;
        int Port;
    };
    const Case cases[] = {
        {u"myserver"_s, u"http"_s, u"myserver"_s, 80},
        {u"https://h:8443/x"_s, u"https"_s, u"h"_s, 8443},
        {u"h:abc"_s, u"http"_s, u"h"_s, 80},
        {u"https://h"_s, u"https"_s, u"h"_s, 443},
        {u"https://h/restapi"_s, u"https"_s, u"h"_s, 443},
        {u"https://h:abc"_s, u"https"_s, u"h"_s, 80},
        {u"http://h"_s, u"http"_s, u"h"_s, 80},
        {u"host:8080"_s, u"http"_s, u"host"_s, 8080},
        {u"HTTPS://Farm.example:9000"_s, u"https"_s, u"Farm.example"_s, 9000},
        {u" milker:pw@farm:81/p?q=1 "_s, u"http"_s, u"farm"_s, 81},
        {u"[::1]:8080"_s, u"http"_s, u"[::1]"_s, 8080},
        {u"h:0"_s, u"http"_s, u"h"_s, 80},
        {u"h:70000"_s, u"http"_s, u"h"_s, 80},
        {u"h:"_s, u"http"_s, u"h"_s, 80},
        {u"http://"_s, u"http"_s, QString(), 80},
        {u"/restapi"_s, u"http"_s, QString(), 80},
        {QString(), u"http"_s, QString(), 80},
    };
    for (const Case &c : cases) {
        const TServerAddress address = ParseServerAddress(c.Text);
        EXPECT_EQ(address.Scheme, c.Scheme) << c.Text.toStdString();
        EXPECT_EQ(address.Host, c.Host) << c.Text.toStdString();
        EXPECT_EQ(address.Port, c.Port) << c.Text.toStdString();
    }
}

// 1033 is 1 × 1024 + 9, from the English entry's Sub and Primary; "se\r\ncret" must arrive as
// "secret".
TEST_F(LoginFormTest, LogsInAgainstTheServerAndLoadsMenuLanguageAndRights)
{
    const auto dialog = NewDialog();
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    // A password given on the command line may carry line breaks; they are not sent.
    Fill(*dialog, ServerText(), u"milker"_s, u"se\r\ncret"_s);
    LogIn(*dialog, finished);

    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toInt(), mrOk);
    EXPECT_TRUE(Messages.isEmpty());
    const auto logins = RequestsTo(u"/restapi/V1/login"_s);
    ASSERT_EQ(logins.size(), 1);
    const auto &login = logins[0];
    EXPECT_EQ(login.Method, u"POST"_s);
    EXPECT_EQ(login.Query, u"language=1033"_s); // the first language of the file
    EXPECT_EQ(login.Header(u"Authorization"_s), BasicAuthorization(u"milker"_s, u"secret"_s));
    EXPECT_TRUE(login.Header(u"Content-Type"_s).startsWith(u"application/json"_s));
    const QJsonObject body = QJsonDocument::fromJson(login.Body).object();
    // toInt(-1) makes a missing ClientType fail instead of reading as 0.
    EXPECT_EQ(body.value(u"ClientType"_s).toInt(-1), 1) << login.Body.toStdString();

    TvelMMAction *action = nullptr;
    for (int formId : {3, 4, 7})
        EXPECT_TRUE(MenuManager()->FindAction(formId, action)) << formId;
    EXPECT_FALSE(MenuManager()->FindAction(5, action));
    EXPECT_EQ(TTranslationManager::Instance()->GetLanguageISO(), u"de"_s);
    EXPECT_FALSE(RequestsTo(u"/restapi/V1/group"_s).isEmpty());
    EXPECT_TRUE(RightsManager()->HasRight(7));
    // Nothing remembered without the tick.
    EXPECT_FALSE(QFile::exists(IniFile()));
    EXPECT_FALSE(QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Tallyhaul"_s, u"Tallyhaul"_s)
                     .contains(u"ServerAddress"_s));
}

// The table covers each path. A 201 loads the menu and then counts as an error that shows the
// body. 401 and 404 show a translated text, keep the dialog open and reach the server-error
// handler. A 500 body "Login" is shown untranslated even though the dictionary has "Anmeldung". A
// 200 without a login reply closes with mrOk and loads no menu. Status 0 reaches the handler as 0.
TEST_F(LoginFormTest, TheReplyStatusDecidesWhatTheUserSeesAndHowTheDialogEnds)
{
    struct Case
    {
        const char *Name;
        int Status; // 0: no server listens
        QByteArray Body;
        QString Text; // empty: no message
        TMsgDlgType Type;
        int Result; // -1: the dialog stays open
        bool MenuLoaded;
        int ServerError; // the status the REST layer's server-error handling saw, -1: none
    };
    const Case cases[] = {
        {"200", 200, LoginReply, QString(), mtInformation, mrOk, true, -1},
        {"201 loads the menu, then fails", 201, LoginReply, u"Fehler: "_s + QString::fromUtf8(LoginReply), mtError,
         mrCancel, true, -1},
        {"401", 401, "", u"Benutzername oder Passwort falsch!"_s, mtInformation, -1, false, 401},
        {"404", 404, "", u"Server nicht gefunden!"_s, mtInformation, -1, false, 404},
        // The server's text is shown as it is, untranslated.
        {"500 with a body", 500, "Login", u"Fehler: Login"_s, mtError, mrCancel, false, -1},
        {"200 that is no login reply", 200, "<html/>", QString(), mtInformation, mrOk, false, -1},
        {"no server", 0, "", u"Fehler: Unable to connect to server."_s, mtError, mrCancel, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Messages.clear();
        // Empty menus, so FindAction(7) below reflects this case alone.
        MenuManager()->LoadMenus({}, {}, {}, {}, {});
        int serverError = -1;
        // The handler captures this iteration's local by reference; it is replaced each case and
        // cleared after the loop so it cannot point at a dead variable.
        RestActionManager()->SetServerErrorProc(
            [&serverError](int AStatus, const QString &) { serverError = AStatus; });
        LoginReplies(c.Status, c.Body);
        QString server = ServerText();
        // This server is destroyed at the end of the block, leaving its port with no listener.
        if (c.Status == 0) {
            auto gone = std::make_unique<TStandinHttpServer>();
            server = u"127.0.0.1:"_s + QString::number(gone->Port());
        }
        const auto dialog = NewDialog();
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        Fill(*dialog, server, u"milker"_s, u"secret"_s);
        LogIn(*dialog, finished);
        WaitIdle();

        if (c.Text.isEmpty()) {
            EXPECT_TRUE(Messages.isEmpty());
        } else {
            ASSERT_EQ(Messages.size(), 1);
            EXPECT_EQ(Messages[0].Kind, TMessageBoxKind::Styled);
            EXPECT_EQ(Messages[0].Caption, u"Anmeldung"_s);
            EXPECT_EQ(Messages[0].Text, c.Text);
            EXPECT_EQ(Messages[0].DlgType, c.Type);
            EXPECT_EQ(Messages[0].Buttons, QList<TMsgDlgBtn>{mbOK});
        }
        if (c.Result < 0) {
            EXPECT_TRUE(finished.isEmpty());
            EXPECT_TRUE(dialog->isVisible());
        } else {
            ASSERT_EQ(finished.size(), 1);
            EXPECT_EQ(finished[0][0].toInt(), c.Result);
        }
        TvelMMAction *action = nullptr;
        EXPECT_EQ(MenuManager()->FindAction(7, action), c.MenuLoaded);
        // The dialog's message does not replace the program's own handling of failed requests.
        EXPECT_EQ(serverError, c.ServerError);
    }
    RestActionManager()->SetServerErrorProc(nullptr);
}

// After "Invalid username or password!" the user types the password again: it replaces the
// refused one instead of being appended to it.
TEST_F(LoginFormTest, ARefusedPasswordIsSelectedSoTheNextOneReplacesIt)
{
    // Only the exact credentials "milker"/"secret" get 200; anything else gets 401.
    Server.On(u"POST"_s, u"/restapi/V1/login"_s, [](const TStandinHttpServer::TRecordedRequest &ARequest) {
        return ARequest.Header(u"Authorization"_s) == BasicAuthorization(u"milker"_s, u"secret"_s)
                   ? TStandinHttpServer::Json(200, LoginReply)
                   : TStandinHttpServer::Json(401, "");
    });
    const auto dialog = NewDialog();
    // The focus check below needs the dialog to be the active window.
    dialog->activateWindow();
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    // "secrte" has 6 characters, so a selection from 0 of length 6 covers the whole refused
    // password.
    Fill(*dialog, ServerText(), u"milker"_s, u"secrte"_s);
    auto *password = Child<QLineEdit>(*dialog, "edPassword");
    LogIn(*dialog, finished);
    WaitIdle();

    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0].Text, u"Benutzername oder Passwort falsch!"_s);
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(dialog->focusWidget(), password);
    EXPECT_EQ(password->selectionStart(), 0);
    EXPECT_EQ(password->selectionLength(), 6);

    QTest::keyClicks(password, u"secret"_s);
    EXPECT_EQ(password->text(), u"secret"_s);
    Messages.clear();
    LogIn(*dialog, finished);
    EXPECT_TRUE(Messages.isEmpty());
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toInt(), mrOk);
}

TEST_F(LoginFormTest, OKNeedsAUserNameAPasswordAndAServerWithAHost)
{
    struct Case
    {
        QString Server, User, Password;
        bool Enabled;
    };
    // Whitespace-only names or passwords count as empty and disable OK, while any server text,
    // even one with no host, leaves it enabled.
    const Case cases[] = {
        {u"farm"_s, QString(), QString(), false},
        {u"farm"_s, u"milker"_s, QString(), false},
        {u"farm"_s, u"  "_s, u"secret"_s, false},
        {u"farm"_s, u"milker"_s, u" "_s, false},
        {u"farm"_s, u"milker"_s, u"secret"_s, true},
        // Enabled, but without a host OK does nothing and shows nothing.
        {u"http://"_s, u"milker"_s, u"secret"_s, true},
        {QString(), u"milker"_s, u"secret"_s, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Server.toStdString() + "/" + c.User.toStdString() + "/" + c.Password.toStdString());
        const auto dialog = NewDialog();
        Fill(*dialog, c.Server, c.User, c.Password);
        EXPECT_EQ(Child<QPushButton>(*dialog, "btnOK")->isEnabled(), c.Enabled);
        // For hostless servers the click must set no server and keep the dialog open; the checks
        // after the loop show that no request or message came from any case.
        if (ParseServerAddress(c.Server).Host.isEmpty()) {
            ClickOK(*dialog);
            EXPECT_EQ(RestActionManager()->GetServer(), QString());
            EXPECT_TRUE(dialog->isVisible());
        }
    }
    EXPECT_TRUE(Server.Requests().isEmpty());
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(LoginFormTest, AnErrorWhileSendingIsShownAndThenReportedAsAnException)
{
    const auto dialog = NewDialog();
    Fill(*dialog, ServerText(), u"milker"_s, u"secret"_s);
    // With the container gone, sending fails. The dialog shows a styled error with the "Fehler: "
    // prefix, the same text is then reported as an exception, and the dialog stays open.
    FreeManagerContainer();
    ClickOK(*dialog);
    ASSERT_EQ(Messages.size(), 2);
    EXPECT_EQ(Messages[0].Kind, TMessageBoxKind::Styled);
    EXPECT_EQ(Messages[0].Caption, u"Anmeldung"_s);
    EXPECT_EQ(Messages[0].Text, u"Fehler: Manager container not created"_s);
    EXPECT_EQ(Messages[0].DlgType, mtError);
    EXPECT_EQ(Messages[1].Kind, TMessageBoxKind::Exception);
    EXPECT_EQ(Messages[1].Text, u"Manager container not created"_s);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(LoginFormTest, CommandLineSwitchesFillTheDialogAndAutologinLogsIn)
{
    struct Case
    {
        const char *Name;
        QStringList Params;
        QString Server, User, Password;
        bool LogsIn;
    };
    const QString server = ServerText();
    // Switch names match in any case, and a later value wins. Only "/name:value" fills a field, so
    // "server:a", "-server:b", "/server" without a colon and the unknown "/user" change nothing.
    // Autologin takes "-" or "/", any case and any position, and needs a password; a bare
    // "autologin" is ignored.
    const Case cases[] = {
        {"any case",
         {u"/SERVER:"_s + server, u"/UserName:milker"_s, u"/password:secret"_s},
         server,
         u"milker"_s,
         u"secret"_s,
         false},
        {"later wins",
         {u"/server:a"_s, u"/server:b"_s, u"/username:x"_s, u"/username:y"_s},
         u"b"_s,
         u"y"_s,
         QString(),
         false},
        {"not switches",
         {u"server:a"_s, u"-server:b"_s, u"/server"_s, u"/user:x"_s},
         QString(),
         QString(),
         QString(),
         false},
        {"autologin with dash",
         {u"/server:"_s + server, u"/username:milker"_s, u"/password:secret"_s, u"-AutoLogin"_s},
         server,
         u"milker"_s,
         u"secret"_s,
         true},
        {"autologin with slash",
         {u"/autologin"_s, u"/server:"_s + server, u"/username:milker"_s, u"/password:secret"_s},
         server,
         u"milker"_s,
         u"secret"_s,
         true},
        {"autologin needs a password",
         {u"/server:"_s + server, u"/username:milker"_s, u"-autologin"_s},
         server,
         u"milker"_s,
         QString(),
         false},
        {"autologin is a switch",
         {u"/server:"_s + server, u"/username:milker"_s, u"/password:secret"_s, u"autologin"_s},
         server,
         u"milker"_s,
         u"secret"_s,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Cleared so that GetServer below shows whether this case configured anything.
        RestActionManager()->SetServer(QString());
        const auto dialog = NewDialog(c.Params);
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        EXPECT_EQ(Child<QComboBox>(*dialog, "cbServer")->currentText(), c.Server);
        EXPECT_EQ(Child<QLineEdit>(*dialog, "edUsername")->text(), c.User);
        EXPECT_EQ(Child<QLineEdit>(*dialog, "edPassword")->text(), c.Password);
        if (c.LogsIn) {
            EXPECT_TRUE(finished.wait(10000));
            EXPECT_EQ(finished.value(0).value(0).toInt(), mrOk);
        } else {
            // The posted autologin has run by now: nothing was configured or sent.
            QCoreApplication::processEvents();
            EXPECT_TRUE(finished.isEmpty());
            EXPECT_EQ(RestActionManager()->GetServer(), QString());
        }
    }
}

// "sécret" checks that a non-ASCII password survives storing and sending.
TEST_F(LoginFormTest, ARememberedLoginIsWrittenPrivatelyAndSendsThePasswordOfItsOwnUserOnly)
{
    {
        const auto dialog = NewDialog();
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        Fill(*dialog, ServerText(), u"milker"_s, u"sécret"_s);
        Child<QCheckBox>(*dialog, "chRememberLogin")->setChecked(true);
        LogIn(*dialog, finished);
        ASSERT_EQ(finished.value(0).value(0).toInt(), mrOk);
    }
    ASSERT_TRUE(QFile::exists(IniFile()));
    EXPECT_TRUE(IsPrivate(IniFile()));
    QFile ini(IniFile());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray stored = ini.readAll();
    // The file holds only [Data] with gn and vc; neither the user name nor any part of the
    // password appears as plain text. The server address goes to QSettings instead.
    EXPECT_TRUE(stored.startsWith("[Data]\ngn="));
    EXPECT_TRUE(stored.contains("\nvc="));
    EXPECT_FALSE(stored.contains("milker"));
    EXPECT_FALSE(stored.contains("cret"));
    EXPECT_EQ(QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Tallyhaul"_s, u"Tallyhaul"_s)
                  .value(u"ServerAddress"_s)
                  .toString(),
              ServerText());

    // A new dialog opens filled; OK at once sends the remembered password.
    RestActionManager()->SetPassword(QString());
    Server.ClearRequests();
    {
        const auto dialog = NewDialog();
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        EXPECT_EQ(Child<QComboBox>(*dialog, "cbServer")->currentText(), ServerText());
        EXPECT_EQ(Child<QLineEdit>(*dialog, "edUsername")->text(), u"milker"_s);
        EXPECT_FALSE(Child<QLineEdit>(*dialog, "edPassword")->text().isEmpty());
        // The field is filled with something other than the real password, and that something is
        // never sent.
        EXPECT_NE(Child<QLineEdit>(*dialog, "edPassword")->text(), u"sécret"_s);
        EXPECT_TRUE(dialog->HasFilledFile());
        LogIn(*dialog, finished);
        ASSERT_EQ(RequestsTo(u"/restapi/V1/login"_s).size(), 1);
        EXPECT_EQ(RequestsTo(u"/restapi/V1/login"_s)[0].Header(u"Authorization"_s),
                  BasicAuthorization(u"milker"_s, u"sécret"_s));
    }

    // Another user name drops the remembered password: it is never sent for someone else.
    Server.ClearRequests();
    {
        const auto dialog = NewDialog();
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        // Changing the user empties the filled password and disables OK until a new one is typed.
        Child<QLineEdit>(*dialog, "edUsername")->setText(u"feeder"_s);
        EXPECT_FALSE(dialog->HasFilledFile());
        EXPECT_TRUE(Child<QLineEdit>(*dialog, "edPassword")->text().isEmpty());
        EXPECT_FALSE(Child<QPushButton>(*dialog, "btnOK")->isEnabled());
        Child<QLineEdit>(*dialog, "edPassword")->setText(u"typed"_s);
        LogIn(*dialog, finished);
        ASSERT_EQ(RequestsTo(u"/restapi/V1/login"_s).size(), 1);
        EXPECT_EQ(RequestsTo(u"/restapi/V1/login"_s)[0].Header(u"Authorization"_s),
                  BasicAuthorization(u"feeder"_s, u"typed"_s));
    }
    // Without the tick the file stays as it was.
    QFile after(IniFile());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), stored);
}

TEST_F(LoginFormTest, SavingKeepsTheRestOfTheFileAndMakesItPrivate)
{
    QDir().mkpath(QFileInfo(IniFile()).absolutePath());
    ASSERT_TRUE(WriteRawFile(IniFile(), "; kept\n[Other]\nkeep=1\n\n[data]\nextra=2\nGN=old\n\n[Last]\nz=3\n"));
    QFile::setPermissions(IniFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                         QFileDevice::ReadOther);
    const auto dialog = NewDialog();
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    Fill(*dialog, ServerText(), u"milker"_s, u"secret"_s);
    Child<QCheckBox>(*dialog, "chRememberLogin")->setChecked(true);
    LogIn(*dialog, finished);
    ASSERT_EQ(finished.value(0).value(0).toInt(), mrOk);

    EXPECT_TRUE(IsPrivate(IniFile()));
    QFile ini(IniFile());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = ini.readAll().split('\n');
    ASSERT_GE(lines.size(), 11);
    EXPECT_EQ(lines[0], "; kept");
    EXPECT_EQ(lines[2], "keep=1");
    EXPECT_EQ(lines[4], "[data]");
    EXPECT_EQ(lines[5], "extra=2");
    EXPECT_TRUE(lines[6].startsWith("gn=") && lines[6] != "gn=old");
    EXPECT_TRUE(lines[7].startsWith("vc="));
    EXPECT_EQ(lines[9], "[Last]");
    EXPECT_EQ(lines[10], "z=3");
}

TEST_F(LoginFormTest, AnIncompleteOrUnreadableRememberedLoginRemembersNothing)
{
    // Each case lacks a key, has an empty value, uses another section, holds text that is not
    // Base64 or is not an ini file at all.
    const QByteArray cases[] = {
        "[Data]\ngn=rniP78g=\n",
        "[Data]\nvc=rniP78g=\n",
        "[Data]\ngn=\nvc=rniP78g=\n",
        "[Data]\ngn=rniP78g=\nvc=\n",
        "[Other]\ngn=rniP78g=\nvc=rniP78g=\n",
        "[Data]\ngn=not base64!\nvc=rniP78g=\n",
        "\xff\xfe garbage",
    };
    QDir().mkpath(QFileInfo(IniFile()).absolutePath());
    for (const QByteArray &content : cases) {
        SCOPED_TRACE(content.toStdString());
        ASSERT_TRUE(WriteRawFile(IniFile(), content));
        // A value that must survive, showing that a rejected file does not even clear the
        // manager's password.
        RestActionManager()->SetPassword(u"unchanged"_s);
        const auto dialog = NewDialog();
        EXPECT_FALSE(dialog->HasFilledFile());
        EXPECT_TRUE(Child<QLineEdit>(*dialog, "edUsername")->text().isEmpty());
        EXPECT_TRUE(Child<QLineEdit>(*dialog, "edPassword")->text().isEmpty());
        EXPECT_EQ(RestActionManager()->GetPassword(), u"unchanged"_s);
    }
}

TEST_F(LoginFormTest, AReplyAfterTheDialogIsGoneDoesNothing)
{
    TStandinHttpServer::TReply held = TStandinHttpServer::Json(401, "");
    // Hold keeps the reply back until ReleaseHeld. The connection error reads true while the
    // request waits and false once the dialog is destroyed, and the late 401 then shows nothing.
    held.Hold = true;
    Server.On(u"POST"_s, u"/restapi/V1/login"_s, held);
    {
        const auto dialog = NewDialog();
        Fill(*dialog, ServerText(), u"milker"_s, u"secret"_s);
        ClickOK(*dialog);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !Server.Requests().isEmpty(); }, 10000));
        EXPECT_TRUE(RestActionManager()->GetConnectionError());
    }
    EXPECT_FALSE(RestActionManager()->GetConnectionError());
    Server.ReleaseHeld();
    WaitIdle();
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(LoginFormTest, APasswordFromTheCommandLineIsNeverLoggedOrShown)
{
    // Static, because the handler must be a captureless lambda to convert to QtMessageHandler.
    static QStringList Logged;
    Logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &AMessage) { Logged.append(AMessage); });
    const QString password = u"Sekr1t-Wort"_s;
    for (int status : {401, 500, 0}) {
        SCOPED_TRACE(status);
        LoginReplies(status == 0 ? 200 : status, "Login failed");
        QString server = ServerText();
        if (status == 0) {
            auto gone = std::make_unique<TStandinHttpServer>();
            server = u"127.0.0.1:"_s + QString::number(gone->Port());
        }
        const auto shown = Messages.size();
        const auto dialog =
            NewDialog({u"/server:"_s + server, u"/username:milker"_s, u"/password:"_s + password, u"-autologin"_s});
        EXPECT_TRUE(QTest::qWaitFor([&] { return Messages.size() > shown; }, 10000));
        WaitIdle();
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(Messages.size(), 3);
    for (const TMessageRequest &message : std::as_const(Messages))
        EXPECT_FALSE(message.Text.contains(password) || message.Caption.contains(password));
    for (const QString &line : std::as_const(Logged))
        EXPECT_FALSE(line.contains(password)) << line.toStdString();
}

TEST_F(LoginFormTest, WhiteLabelsOnGreyAndDarkRedButtons)
{
    const auto dialog = NewDialog();
    EXPECT_EQ(dialog->size(), QSize(320, 271));
    EXPECT_EQ(dialog->windowTitle(), u"Anmeldung"_s);
    EXPECT_EQ(Child<QLabel>(*dialog, "lblUserName")->text(), u"Benutzername"_s);
    QImage image(dialog->size(), QImage::Format_RGB32);
    dialog->render(&image);
    const auto *label = Child<QLabel>(*dialog, "lblServer");
    EXPECT_EQ(QColorToColor(label->palette().color(label->foregroundRole())), clWhite);
    // Samples the background 4 px left of the server label and expects grey 0x808080.
    EXPECT_EQ(QColorToColor(image.pixelColor(label->mapTo(dialog.get(), QPoint(0, 0)) - QPoint(4, 0))), 0x808080);
    for (const char *name : {"btnOK", "btnCancel"}) {
        const auto *button = Child<QPushButton>(*dialog, name);
        // Samples 2 px in from the left and 3 px up from the bottom of each button.
        EXPECT_EQ(QColorToColor(image.pixelColor(button->mapTo(dialog.get(), QPoint(2, button->height() - 3)))), 139)
            << name;
    }
}

// The program's Dutch texts are wider than English ones; none is cut off by the design's widths.
TEST_F(LoginFormTest, EveryCaptionFitsInTheProgramsDutch)
{
    // Loads the build's Dutch file over the German test dictionary for this test only; TearDown
    // releases the manager.
    ASSERT_TRUE(
        TTranslationManager::Instance()->LoadDictionary(QStringLiteral(CLIENT_OUTPUT_DIR "/Language.vdic"), 1043));
    const auto dialog = NewDialog();
    EXPECT_EQ(Child<QLabel>(*dialog, "lblUserName")->text(), u"Gebruikersnaam"_s);
    for (const char *name : {"lblServer", "lblUserName", "lblPassword"}) {
        const auto *label = Child<QLabel>(*dialog, name);
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << name;
    }
    const auto *remember = Child<QCheckBox>(*dialog, "chRememberLogin");
    EXPECT_LE(remember->sizeHint().width(), remember->width());
    for (const char *name : {"btnOK", "btnCancel"}) {
        const auto *button = Child<QPushButton>(*dialog, name);
        // Each button's text needs 8 px more than its width in pixels; labels need only to fit.
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + 8, button->width()) << name;
    }
}

} // namespace

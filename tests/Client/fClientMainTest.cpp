/*
 * Tests the client main window and its static helpers. It covers the server-error handler, the
 * exit question across pages, a cancelled login, Back and the top-bar caption, the company banners
 * and panel colour, captions after a language change, and the minimum window size with the upload
 * page open. Helpers tested are the identification message, the push channel target, the locale
 * from the command line and the temp folder. ClientMainFixture supplies the main window, the tab
 * manager, Dir and message recording, where Answer decides each question. Tests that start a local
 * HTTP server point the REST action manager at it with UseServer and reset Form before the server
 * goes out of scope.
 */
#include "ClientMainFixture.h"

#include "../Shared/App/LanguageFileFixture.h"
#include "Login.Form.h"
#include "QtPrinters.h"
#include "RestServer.Base.BusyManager.Intf.h"
#include "Shared.TranslationManager.h"
#include "StandinHttpServer.h"
#include "WhenModal.h"
#include "fClient.Menu.h"
#include "fClient.Upload.RobotResults.h"
#include "uClient.RestActionManager.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A busy indicator that ignores everything but HideBusy, which it counts.
class TRecordingBusyManager : public IBusyManager
{
public:
    // Static so the test can read the count without reaching the instance the container made. It
    // is reset before each case.
    static inline int Hides = 0;
    void ShowBusy(const QString &, const QString &, int, const TNotifyEvent &) override {}
    void UpdateBusy(const QString &, const QString &, int) override {}
    void HideBusy() override { ++Hides; }
    void SetAviFilename(const QString &) override {}
};

// Encodes a solid yellow image of the given size as PNG bytes. The tests then compare the pixmap
// size a banner ends up with against these sizes.
QByteArray Png(int AWidth, int AHeight)
{
    QImage image(AWidth, AHeight, QImage::Format_ARGB32);
    image.fill(Qt::yellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A company layout with the two banners and, when given, a panel colour.
QByteArray CompanyLayout(const QByteArray &ALeft, const QByteArray &ARight, const QString &AColour = QString())
{
    // The left banner goes, Base64 encoded, into the Data of the Kind 101 value and the right one
    // into Kind 102. The colour, if any, becomes the Value of Kind 103.
    QByteArray body = R"({"ClassName":"TCompanyEditFormFull","MetaValues":[)";
    body += R"({"ClassName":"TCompanyMetaValue","Kind":101,"ID":1,"Data":")" + ALeft.toBase64() + R"("},)";
    body += R"({"ClassName":"TCompanyMetaValue","Kind":102,"ID":2,"Data":")" + ARight.toBase64() + R"("})";
    // A null string leaves the colour member out, which is the "no colour" case; an empty but
    // non-null string would still add it.
    if (!AColour.isNull())
        body += R"(,{"ClassName":"TCompanyMetaValue","Kind":103,"ID":3,"Value":")" + AColour.toUtf8() + R"("})";
    body += R"(],"ID":1,"CompanyName":"Hollow Creek Dairy"})";
    return body;
}

// The REST action manager aimed at the stand-in server.
void UseServer(const TStandinHttpServer &AServer)
{
    // Host, port, scheme, root "/restapi" and version "V1/" together make the "/restapi/V1/..."
    // routes the tests register on the server.
    const auto rest = RestActionManager();
    rest->SetServer(u"127.0.0.1"_s);
    rest->SetPort(AServer.Port());
    rest->SetProto(u"http://"_s);
    rest->SetRestRootURI(u"/restapi"_s);
    rest->SetRestVersion(u"V1/"_s);
}

// A panel's layout hears of a change first and tells the window's layout in the next round of
// posted events.
void SettleLayouts()
{
    // Four rounds are sent, each delivering only posted LayoutRequest events, so other posted
    // events stay queued.
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

using ClientMainTest = ClientMainFixture;

} // namespace

TEST_F(ClientMainTest, ServerErrorsShowTheRightsMessageOrTheTransportsTextAndNothingElse)
{
    // Registered before the window is made so its handler hides this recording indicator.
    ManagerContainer()->RegisterSingleton<TRecordingBusyManager, IBusyManager>();
    NewMainForm();
    const TServerErrorProc handler = RestActionManager()->GetServerErrorProc();
    ASSERT_TRUE(handler);

    struct Case
    {
        int Status;
        QString Text;
        QStringList Messages;
        TMsgDlgType Type;
    };
    // A 403 gives the rights message as information. Status 0 with a text gives that text as an
    // error, and status 0 without text, 404, 401 and 500 give no message. Every case must still
    // hide the busy indicator once.
    const Case cases[] = {
        {403,
         u"Forbidden"_s,
         {u"Server error: You do not have the required user rights for this action."_s},
         mtInformation},
        {0, u"Couldn't connect to server"_s, {u"Server error: Couldn't connect to server"_s}, mtError},
        {0, QString(), {}, mtError},
        {404, u"Not found"_s, {}, mtError},
        {401, u"Unauthorized"_s, {}, mtError},
        {500, u"Internal error"_s, {}, mtError},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Status);
        Messages.clear();
        // The static counter carries over between cases, so it is reset before each one.
        TRecordingBusyManager::Hides = 0;
        handler(c.Status, c.Text);
        EXPECT_EQ(TRecordingBusyManager::Hides, 1);
        EXPECT_EQ(MessageTexts(), c.Messages);
        if (!Messages.isEmpty()) {
            // Any shown message must be the styled kind with only an OK button.
            EXPECT_EQ(Messages[0].Kind, TMessageBoxKind::Styled);
            EXPECT_EQ(Messages[0].DlgType, c.Type);
            EXPECT_EQ(Messages[0].Buttons, QList<TMsgDlgBtn>{mbOK});
        }
    }
}

// The window's close asks under "Client App", the menu page's close button under the program's
// name; once the program was told to end, nothing is asked again.
TEST_F(ClientMainTest, ClosingAsksOnceAndStopsAtBusyOrRefusingPages)
{
    enum TAction { CloseWindow, CloseButton };
    // Pages are opened with form ids 12 upward. RefusingPage indexes them, with -1 meaning none.
    // OnMenuPage selects tab 0 and ActiveBusy marks the last page busy. Answer is given to every
    // question, and TabsLeft is the tab count afterwards.
    struct Case
    {
        const char *Name;
        int Pages;
        bool OnMenuPage;
        bool ActiveBusy;
        int RefusingPage;
        TAction Action;
        TModalResult Answer;
        QStringList Questions;
        bool Terminated;
        int TabsLeft;
    };
    const QString windowQuestion = u"Client App: Are you sure you want to exit?"_s;
    const QString menuQuestion = u"Tallyhaul: Are you sure you want to exit?"_s;
    const Case cases[] = {
        {"window, answered No", 1, false, false, -1, CloseWindow, mrNo, {windowQuestion}, false, 2},
        {"window, answered Yes", 2, false, false, -1, CloseWindow, mrYes, {windowQuestion}, true, 0},
        {"window, a page refuses", 2, false, false, 0, CloseWindow, mrYes, {windowQuestion}, false, 2},
        {"window, active page busy", 1, false, true, -1, CloseWindow, mrYes, {}, false, 2},
        {"window over the menu page", 1, true, false, -1, CloseWindow, mrYes, {windowQuestion}, true, 0},
        {"button on a page", 2, false, false, -1, CloseButton, mrYes, {}, false, 2},
        {"button on a busy page", 1, false, true, -1, CloseButton, mrYes, {}, false, 2},
        {"button on the menu page, No", 1, true, false, -1, CloseButton, mrNo, {menuQuestion}, false, 2},
        {"button on the menu page, Yes", 1, true, false, -1, CloseButton, mrYes, {menuQuestion}, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TfrmClientMain &form = NewMainFormWithMenu();
        QSignalSpy terminated(&form, &TfrmClientMain::TerminateRequested);
        QList<TfrmTestPage *> pages;
        for (int i = 0; i < c.Pages; ++i)
            pages.append(qobject_cast<TfrmTestPage *>(TDIManager()->OpenFormByID(12 + i, false)));
        // The menu page is tab 0, so the count is the pages plus one.
        ASSERT_EQ(TDIManager()->GetFormCount(), c.Pages + 1);
        // Setting RefuseClose on one page must stop the window from closing even after a Yes. Both
        // tabs, three down to two, stay open.
        if (c.RefusingPage >= 0)
            pages[c.RefusingPage]->setProperty("RefuseClose", true);
        if (c.OnMenuPage)
            Tabs()->SetTabIndex(0);
        if (c.ActiveBusy)
            pages.last()->SetFormIsBusy(true);
        Messages.clear();
        // Every question gets the case's answer.
        Answer = [&c](const TMessageRequest &) { return c.Answer; };

        if (c.Action == CloseWindow)
            form.close();
        else
            QTest::mouseClick(form.imgClose, Qt::LeftButton);

        EXPECT_EQ(MessageTexts(), c.Questions);
        // Each question must be a confirmation with Yes and No, Yes being the default.
        for (const TMessageRequest &question : std::as_const(Messages)) {
            EXPECT_EQ(question.DlgType, mtConfirmation);
            EXPECT_EQ(question.Buttons, QList<TMsgDlgBtn>({mbYes, mbNo}));
            EXPECT_EQ(question.DefaultButton, mbYes);
        }
        EXPECT_EQ(form.Terminated(), c.Terminated);
        EXPECT_EQ(terminated.size(), c.Terminated ? 1 : 0);
        // Only an ended program closed through the window hides it. With the button the program
        // ends but the window stays visible with its two tabs, as the last case expects.
        EXPECT_EQ(form.isVisible(), !(c.Terminated && c.Action == CloseWindow));
        EXPECT_EQ(TDIManager()->GetFormCount(), c.TabsLeft);

        // A program that was told to end closes without another question.
        if (c.Terminated) {
            Messages.clear();
            EXPECT_TRUE(form.close());
            EXPECT_TRUE(Messages.isEmpty());
            EXPECT_EQ(terminated.size(), 1);
        }
        // Busy flags are cleared after each case before the next window is made.
        for (TfrmTestPage *page : std::as_const(pages))
            if (page && page->FormIsBusy())
                page->SetFormIsBusy(false);
    }
}

TEST_F(ClientMainTest, ACancelledLoginEndsTheProgramWithoutAQuestion)
{
    TfrmClientMain &form = NewMainForm(false);
    QSignalSpy terminated(&form, &TfrmClientMain::TerminateRequested);
    // The login dialog is rejected as soon as it opens modally.
    WhenModal([](QWidget *AModal) {
        EXPECT_TRUE(qobject_cast<TfrmLogin *>(AModal));
        qobject_cast<QDialog *>(AModal)->reject();
    });
    // A cancelled login makes FormShow fail and ends the program once, with no question even after
    // pending events run. The window stays hidden and the menu delay timer never starts.
    EXPECT_FALSE(form.FormShow());
    EXPECT_TRUE(form.Terminated());
    EXPECT_EQ(terminated.size(), 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.tmrOpenMenuDelay->isActive());
    QCoreApplication::processEvents();
    EXPECT_EQ(MessageTexts(), QStringList());
}

TEST_F(ClientMainTest, BackGoesToThePreviousTabOrWithCtrlToTheMenuAndTheTopBarShowsTheTab)
{
    TfrmClientMain &form = NewMainFormWithMenu();
    TDIManager()->OpenFormByID(12, false);
    auto *herd = qobject_cast<TfrmTestPage *>(TDIManager()->OpenFormByID(13, false));
    // Opening ids 12 and 13 after the menu leaves the third tab, index 2, selected.
    ASSERT_EQ(Tabs()->TabIndex(), 2);
    EXPECT_EQ(form.lblTopBarCaption->text(), Tabs()->TabCaption(2));
    EXPECT_FALSE(form.lblTopBarCaption->text().isEmpty());

    // Back goes to the previous tab and the top bar follows its caption.
    QTest::mouseClick(form.imgBack, Qt::LeftButton);
    EXPECT_EQ(Tabs()->TabIndex(), 1);
    EXPECT_EQ(form.lblTopBarCaption->text(), Tabs()->TabCaption(1));

    Tabs()->SetTabIndex(2);
    herd->SetFormIsBusy(true);
    // Ctrl+Back goes to the menu only when the current page is not busy. While it is busy the tab
    // stays where it is.
    QTest::mouseClick(form.imgBack, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Tabs()->TabIndex(), 2);
    herd->SetFormIsBusy(false);

    // On the menu page the caption is empty, and a plain Back there stays on tab 0.
    QTest::mouseClick(form.imgBack, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Tabs()->TabIndex(), 0);
    EXPECT_EQ(form.lblTopBarCaption->text(), QString());
    QTest::mouseClick(form.imgBack, Qt::LeftButton);
    EXPECT_EQ(Tabs()->TabIndex(), 0);
}

TEST_F(ClientMainTest, TheCompanyLayoutSetsBannersAndAColourThatIsNotBlack)
{
    TStandinHttpServer server;
    // The panel colour expected whenever no usable colour is given: when it is black, absent or
    // does not convert, when a banner fails, or when the reply is not successful.
    const TColor darkRed = 139;
    struct Case
    {
        const char *Name;
        int Status;
        QByteArray LeftData;
        QString Colour;
        QSize Left;
        TColor Panel;
        bool Fails;
    };
    const QByteArray left = Png(40, 20);
    // The text $00385E1E is read as 00BBGGRR, so it gives RGB(0x1E, 0x5E, 0x38). A text that does
    // not convert still shows both banners but reports the failure. A bad left banner stops the
    // right one too, and a 503 changes nothing and reports nothing.
    const Case cases[] = {
        {"banners and a colour", 200, left, u"$00385E1E"_s, {40, 20}, RGB(0x1E, 0x5E, 0x38), false},
        {"a colour by name", 200, left, u"clNavy"_s, {40, 20}, 0x800000, false},
        {"black by name", 200, left, u"clBlack"_s, {40, 20}, darkRed, false},
        {"black by number", 200, left, u"0"_s, {40, 20}, darkRed, false},
        {"no colour", 200, left, QString(), {40, 20}, darkRed, false},
        {"a colour text that does not convert", 200, left, u"dark green"_s, {40, 20}, darkRed, true},
        {"a banner that is no picture", 200, "GIF87a but not really", u"$00385E1E"_s, {}, darkRed, true},
        {"an unsuccessful reply", 503, left, u"$00385E1E"_s, {}, darkRed, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TfrmClientMain &form = NewMainForm();
        UseServer(server);
        server.On(u"GET"_s, u"/restapi/V1/company/editform"_s,
                  TStandinHttpServer::Json(c.Status, CompanyLayout(c.LeftData, Png(30, 10), c.Colour)));
        Messages.clear();

        form.LoadCompanyLayout();

        const auto shown = [](const QLabel *ABanner) {
            return ABanner->pixmap().isNull() ? QSize() : ABanner->pixmap().size();
        };
        EXPECT_EQ(shown(form.imgBannerLeft), c.Left);
        // Both banners appear only with a 200 reply and a left banner that is a real picture.
        const bool rightApplied = c.Status == 200 && !c.LeftData.startsWith("GIF");
        EXPECT_EQ(shown(form.imgBannerRight), rightApplied ? QSize(30, 10) : QSize());
        EXPECT_EQ(form.panelTop->palette().color(QPalette::Window), ColorToQColor(c.Panel));
        // A failure is reported as a plain error message.
        const bool failed = MessageTexts().contains(u"Tallyhaul: Logo load failed!"_s);
        EXPECT_EQ(failed, c.Fails);
        if (failed) {
            EXPECT_EQ(Messages.last().Kind, TMessageBoxKind::Plain);
            EXPECT_EQ(Messages.last().DlgType, mtError);
        }
    }
    // Its connection goes before the server, which would wait for it.
    Form.reset();
}

// The login selects the user's language after the window exists: the window's caption, the
// version caption too, and the menu page's caption follow every change.
TEST_F(ClientMainTest, TheCaptionsFollowALanguageChangeAfterTheWindowExists)
{
    // Two languages and three translations, among them the version caption's format with its two
    // %s parts. It is written as a zip entry and loaded for locale 1033.
    const QByteArray language = R"({"LanguageCount": 2, "Languages": [
        {"EnglishName": "English", "NativeName": "English", "Primary": 9, "Sub": 1, "DefaultSub": 1, "ISOLanguage": "en"},
        {"EnglishName": "Dutch", "NativeName": "Nederlands", "Primary": 19, "Sub": 1, "DefaultSub": 1, "ISOLanguage": "nl"}],
        "TranslationCount": 3, "Translations": [["Client App", "Melkprogramma"],
        ["Client: %s Server: %s", "Programma: %s Server: %s"], ["Menu", "Hoofdmenu"]]})";
    const QString file = Dir.filePath(u"Language.vdic"_s);
    ASSERT_TRUE(WriteZipEntry(file, language));
    const std::shared_ptr<ITranslationManager> translation = TTranslationManager::Instance();
    ASSERT_TRUE(translation->LoadDictionary(file, 1033));
    TfrmClientMain &form = NewMainFormWithMenu();
    auto *page = qobject_cast<TfrmClientMenu *>(TDIManager()->GetTDIForm(0).Form);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->windowTitle(), u"Menu"_s);

    // The window's caption changes at once. The page's caption changes only once posted events are
    // delivered.
    translation->SetLanguageByISO(u"nl"_s);
    EXPECT_EQ(form.windowTitle(), u"Melkprogramma"_s);
    // The page hears of it as every open form does, from the event loop.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(page->windowTitle(), u"Hoofdmenu"_s);

    TStandinHttpServer server;
    // The version is fetched asynchronously, so the test waits for it to reach the caption.
    server.On(u"GET"_s, u"/restapi/V1/version"_s, TStandinHttpServer::Json(200, R"({"VERSION":"6.4.1.207"})"));
    UseServer(server);
    form.SetVersionInfo();
    ASSERT_TRUE(QTest::qWaitFor([&form] { return form.windowTitle().endsWith(u" Server: 6.4.1.207"_s); }, 10000));
    EXPECT_TRUE(form.windowTitle().startsWith(u"Programma: "_s)) << form.windowTitle().toStdString();

    // Switching back re-formats the caption with the version already fetched.
    translation->SetLanguageByISO(u"en"_s);
    EXPECT_TRUE(form.windowTitle().startsWith(u"Client: "_s)) << form.windowTitle().toStdString();
    EXPECT_TRUE(form.windowTitle().endsWith(u" Server: 6.4.1.207"_s));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(page->windowTitle(), u"Menu"_s);
    // Its connection goes before the server, which would wait for it.
    Form.reset();
}

// The window cannot be made smaller than its pages need: at its minimum size with the upload
// open, the file row keeps the widths its controls ask for, and the memo stays in sight.
// The banners never overlap: the right one gives way to the left one; at the widths where both
// fit they stand whole at the two ends.
TEST_F(ClientMainTest, AtItsMinimumSizeTheUploadStaysUsableAndTheBannersNeverOverlap)
{
    TStandinHttpServer server;
    TfrmClientMain &form = NewMainForm();
    // A menu with the upload page under id 12, opened as the second tab next to the menu page.
    LoadMenu(R"({"MainMenu":[{"ClassName":"TSOActionMenuItem","FormId":0,"Caption":"Menu","Enabled":true,
        "ClassFormName":"TfrmClientMenu","SubMenuItemList":[{"ClassName":"TSOActionMenuItem","FormId":12,
        "Caption":"Upload robot file","Enabled":true,"ClassFormName":"TfrmClientUploadRobotResults"}]}]})");
    form.OpenMainMenu(false);
    auto *upload = qobject_cast<TfrmClientUploadRobotResults *>(TDIManager()->OpenFormByID(12, false));
    ASSERT_TRUE(upload);
    UseServer(server);
    // Banners of 400x100 and 240x100 are used, so both fit whole from 640 pixels up.
    server.On(u"GET"_s, u"/restapi/V1/company/editform"_s,
              TStandinHttpServer::Json(200, CompanyLayout(Png(400, 100), Png(240, 100))));
    form.LoadCompanyLayout();

    SettleLayouts();
    const QSize minimum = form.minimumSize();
    // The minimum keeps at least the left banner's 400 pixels and a height of 250.
    EXPECT_GE(minimum.width(), 400);
    EXPECT_GE(minimum.height(), 250);
    // Asking for 1x1 must leave the window exactly at its minimum.
    form.resize(1, 1);
    SettleLayouts();
    ASSERT_EQ(form.size(), minimum);
    const QRect window = form.rect();
    const auto inWindow = [&form](const QWidget *AWidget) {
        return QRect(AWidget->mapTo(&form, QPoint(0, 0)), AWidget->size());
    };
    EXPECT_GE(upload->lblRobotFile->width(), upload->lblRobotFile->sizeHint().width());
    EXPECT_GE(upload->edtRobotFile->width(), upload->edtRobotFile->minimumWidth());
    EXPECT_GE(upload->edtRobotFile->minimumWidth(), 150);
    for (const QWidget *control : std::initializer_list<const QWidget *>{
             upload->lblRobotFile, upload->edtRobotFile, upload->btnSelect, upload->btnUpload, upload->meResults}) {
        SCOPED_TRACE(control->objectName().toStdString());
        // What a layout gives the control at the least.
        const QSize least = QWidgetItem(const_cast<QWidget *>(control)).minimumSize();
        EXPECT_GE(control->width(), least.width());
        EXPECT_GE(control->height(), least.height());
        EXPECT_TRUE(window.contains(inWindow(control)));
    }
    // The two buttons keep a fixed 75x25 and Select stays left of Upload.
    EXPECT_EQ(upload->btnSelect->size(), QSize(75, 25));
    EXPECT_EQ(upload->btnUpload->size(), QSize(75, 25));
    EXPECT_LE(inWindow(upload->btnSelect).right(), inWindow(upload->btnUpload).left());

    const QLabel *left = form.imgBannerLeft;
    const QLabel *right = form.imgBannerRight;
    // The sweep runs every width from 1400 down to the minimum at the minimum height. At 640 and
    // above (400 + 240) both banners stand whole at the two ends. Below that the right banner is
    // cropped or empty, with its right edge on the strip's right.
    for (int width = 1400; width >= minimum.width(); --width) {
        form.resize(width, minimum.height());
        ASSERT_EQ(form.width(), width);
        const QRect strip = form.panelTop->rect();
        EXPECT_FALSE(left->geometry().intersects(right->geometry())) << width;
        EXPECT_TRUE(right->geometry().isEmpty() || strip.contains(right->geometry())) << width;
        EXPECT_EQ(left->geometry().topLeft(), QPoint(0, 0)) << width;
        // The label holds no more of the picture than it shows.
        EXPECT_EQ(right->pixmap().width(), right->width()) << width;
        if (width >= 640) {
            EXPECT_EQ(left->geometry(), QRect(0, 0, 400, 100)) << width;
            EXPECT_EQ(right->geometry(), QRect(width - 240, 0, 240, 100)) << width;
        } else {
            EXPECT_EQ(right->geometry().right(), strip.right()) << width;
        }
    }

    // A long tab caption in the top bar widens nothing.
    TDIManager()->SetTabCaption(1, QString(120, u'W'));
    form.UpdateTopBarCaption();
    SettleLayouts();
    EXPECT_EQ(form.minimumSize(), minimum);
    // Its connection goes before the server, which would wait for it.
    Form.reset();
}

TEST(ClientMainWindow, TheIdentificationKeepsItsFormWithTheComputerNameEscaped)
{
    // Quotes and backslashes in the name get a backslash, non-ASCII letters stay as they are, and
    // an empty name gives an empty string.
    const std::pair<QString, QString> cases[] = {
        {u"milkshed-1"_s, uR"({action: "identification", data: {computername:"milkshed-1", clienttype:"CLIENT"}})"_s},
        {QString(), uR"({action: "identification", data: {computername:"", clienttype:"CLIENT"}})"_s},
        {u"barn \"north\""_s,
         uR"({action: "identification", data: {computername:"barn \"north\"", clienttype:"CLIENT"}})"_s},
        {u"farm\\pc1\""_s, uR"({action: "identification", data: {computername:"farm\\pc1\"", clienttype:"CLIENT"}})"_s},
        {u"Hof Müller"_s, uR"({action: "identification", data: {computername:"Hof Müller", clienttype:"CLIENT"}})"_s},
    };
    for (const auto &[name, message] : cases)
        EXPECT_EQ(TfrmClientMain::BuildIdentificationMessage(name), message) << name.toStdString();
}

// The push channel goes where the login's REST settings point, 443 for "https" without a port.
TEST(ClientMainWindow, ThePushChannelFollowsTheServerTheUserTyped)
{
    struct Case
    {
        QString Typed;
        QString Host;
        int Port;
        bool UseTLS;
    };
    // The scheme is matched without regard to case and any path is dropped. No scheme gives port
    // 80 without TLS. Only https turns TLS on, so wss gives port 80 without it.
    const Case cases[] = {
        {u"https://farm.example"_s, u"farm.example"_s, 443, true},
        {u"HTTPS://farm.example:8443/restapi"_s, u"farm.example"_s, 8443, true},
        {u"farm.example"_s, u"farm.example"_s, 80, false},
        {u"http://farm.example:8080"_s, u"farm.example"_s, 8080, false},
        {u"wss://farm.example"_s, u"farm.example"_s, 80, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        const TServerAddress address = ParseServerAddress(c.Typed);
        const TPushChannelTarget target = PushChannelTarget(address.Scheme + u"://"_s, address.Host, address.Port);
        EXPECT_EQ(target.Host, c.Host);
        EXPECT_EQ(target.Port, c.Port);
        EXPECT_EQ(target.UseTLS, c.UseTLS);
    }
}

TEST(ClientMainWindow, TheLocaleIsTheLastLanguageSwitchOr1043)
{
    // Every list starts with /LANGUAGE:7, yet the empty case gives 1043, so the first entry is
    // never taken as a switch. The last switch wins and its name is matched without regard to
    // case. A value that is not a number or is empty gives -1, and a "-" prefix or a missing colon
    // is ignored.
    const std::pair<QStringList, int> cases[] = {
        {{}, 1043},
        {{u"/LANGUAGE:2057"_s}, 2057},
        {{u"/language:2057"_s}, 2057},
        {{u"/LANGUAGE:1031"_s, u"testmode"_s, u"/Language:2057"_s}, 2057},
        {{u"/LANGUAGE:dutch"_s}, -1},
        {{u"/LANGUAGE:"_s}, -1},
        {{u"-LANGUAGE:2057"_s}, 1043},
        {{u"/LANGUAGE2057"_s}, 1043},
    };
    for (const auto &[arguments, locale] : cases)
        EXPECT_EQ(TfrmClientMain::LocaleIdFromArguments(QStringList{u"/LANGUAGE:7"_s} + arguments), locale)
            << arguments.join(u' ').toStdString();
}

TEST_F(ClientMainTest, ATempFolderThatCannotBeMadeIsReportedAndStartUpGoesOn)
{
    const QString nested = Dir.filePath(u"temp/a/b"_s);
    // A nested path is created in full without any message.
    TfrmClientMain::EnsureTempFolder(nested);
    EXPECT_TRUE(QDir(nested).exists());
    EXPECT_TRUE(Messages.isEmpty());

    // A plain file named "plain" blocks the folder below it. The failure is reported as one error
    // naming the folder, and the call returns normally.
    QFile file(Dir.filePath(u"plain"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString blocked = Dir.filePath(u"plain/temp"_s);
    TfrmClientMain::EnsureTempFolder(blocked);
    EXPECT_EQ(MessageTexts(), QStringList{u"Client App: Cannot create the folder '"_s + blocked + u"'."_s});
    EXPECT_EQ(Messages.value(0).DlgType, mtError);
}

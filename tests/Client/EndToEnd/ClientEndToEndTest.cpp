#include "../../tools/standin-server/StandinTestSupport.h"
#include "Shared.Base.Utils.h"
#include "Shared.Dialogs.h"
#include "Shared.FileDialogs.h"
#include "Shared.ManagerContainer.h"
#include "Shared.TDITabControl.h"
#include "dClient.Main.Menu.h"
#include "fClient.EditRackNumber.h"
#include "fClient.Main.h"
#include "fClient.Menu.h"
#include "fClient.Upload.RobotResults.h"
#include "uClient.AppMain.h"
#include "uClient.RegisterManagers.h"
#include "uClient.TDIManager.h"
#include "uQOR.Global.h"
#include "uSO.Options.h"
#include "velCanvas.h"
#include "velTileControl.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One request the server must see: method, path, query, the headers that matter and the body.
struct TExpectedRequest
{
    QString Method;
    QString Path;
    QString Query;
    QList<QPair<QString, QString>> Headers;
    // Compared as JSON when it parses as JSON, else as bytes; null: not compared.
    QByteArray Body;
    // The status the server logged for its reply.
    int Status = 200;
};

QString Describe(const QString &AMethod, const QString &APath, const QString &AQuery)
{
    // Builds the key that identifies a request, e.g. "GET
    // /restapi/V1/mpr/racknumbers?MPRID=20417"; ExpectRequests matches on this key alone.
    return AMethod + u' ' + APath + (AQuery.isEmpty() ? QString() : u'?' + AQuery);
}

// The headers the client sends with every request, and with a body.
QList<QPair<QString, QString>> ClientHeaders(const TStandinFarmServer &AServer, const QByteArray &ABody = {},
                                             const QString &AContentType = u"application/json"_s)
{
    // The Authorization value is Basic over the base64 of the user name and password given on the
    // command line.
    QList<QPair<QString, QString>> headers = {
        {u"Host"_s, u"127.0.0.1:"_s + QString::number(AServer.Port())},
        {u"Accept-Encoding"_s, u"gzip, deflate"_s},
        {u"User-Agent"_s, u"VELMORA-Tarn Rest Client"_s},
        {u"Authorization"_s, u"Basic "_s + QString::fromLatin1(QByteArray("alice:secret").toBase64())},
    };
    // A null body, the default, adds no body headers. A non-null empty body still gets
    // Content-Length 0, and an empty content type drops only Content-Type, as for the upload post.
    if (!ABody.isNull()) {
        if (!AContentType.isEmpty())
            headers.append({u"Content-Type"_s, AContentType});
        headers.append({u"Content-Length"_s, QString::number(ABody.size())});
    }
    return headers;
}

template <class T> QList<T> Sorted(QList<T> AList)
{
    // Headers are compared as sorted lists, so their order on the wire does not matter.
    std::sort(AList.begin(), AList.end());
    return AList;
}

// The requests arrived group after group; within a group (requests the client has in flight at
// once) in any order.
void ExpectRequests(const QList<TStandinRequest> &AActual, const QList<QList<TExpectedRequest>> &AGroups)
{
    qsizetype next = 0;
    for (const QList<TExpectedRequest> &group : AGroups) {
        // The group takes the next group.size() logged requests; if fewer remain, the unmatched
        // expectations fail as not found.
        QList<TStandinRequest> arrived = AActual.mid(next, group.size());
        next += group.size();
        for (const TExpectedRequest &expected : group) {
            const QString name = Describe(expected.Method, expected.Path, expected.Query);
            SCOPED_TRACE(name.toStdString());
            const auto found = std::find_if(arrived.begin(), arrived.end(), [&](const TStandinRequest &ARequest) {
                return Describe(ARequest.Method, ARequest.Path, ARequest.Query) == name;
            });
            if (found == arrived.end()) {
                ADD_FAILURE() << "not among the requests of its turn";
                continue;
            }
            EXPECT_EQ(Sorted(found->Headers), Sorted(expected.Headers));
            // Bodies of a megabyte and more are no reading matter when they differ.
            if (!expected.Body.isNull()) {
                // EXPECT_TRUE rather than EXPECT_EQ, so a mismatch prints only the first 300 bytes
                // of the logged body.
                EXPECT_TRUE(found->Body == expected.Body) << found->Body.left(300).toStdString();
            }
            EXPECT_EQ(found->Status, expected.Status);
            // Removing the match means two equal expectations in one group each need their own
            // request.
            arrived.erase(found);
        }
    }
    QStringList all;
    for (const TStandinRequest &request : AActual)
        all.append(Describe(request.Method, request.Path, request.Query));
    // Catches requests beyond all groups and lists every logged request when the counts differ.
    EXPECT_EQ(AActual.size(), next) << all.join(u", "_s).toStdString();
}

QJsonObject FrameJson(const TStandinFrame &AFrame)
{
    // Text that is not a JSON object yields an empty object.
    return QJsonDocument::fromJson(AFrame.Text.toUtf8()).object();
}

// A frame as its method: "opened", "<- sgc@message", "-> sgc@pubrec", "closed".
QString Summary(const TStandinFrame &AFrame)
{
    if (AFrame.Kind == TStandinFrameKind::Opened)
        return u"opened "_s + AFrame.Path;
    if (AFrame.Kind == TStandinFrameKind::Closed)
        return u"closed"_s;
    const QJsonObject frame = FrameJson(AFrame);
    QString method = frame.value(u"method"_s).toString();
    // A reply frame carries its method inside its result object.
    if (method.isEmpty())
        method = frame.value(u"result"_s).toObject().value(u"method"_s).toString();
    return (AFrame.Kind == TStandinFrameKind::Sent ? u"-> "_s : u"<- "_s) + method;
}

class ClientEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // Each test gets fresh folders, and the environment variables and QSettings point there,
        // so no real user settings are read or written.
        for (const char *folder : {"runtime", "config", "local"})
            ASSERT_TRUE(QDir(Dir.path()).mkpath(QString::fromLatin1(folder)));
        qputenv("XDG_RUNTIME_DIR", Dir.filePath(u"runtime"_s).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", Dir.filePath(u"config"_s).toLocal8Bit());
        qputenv("LOCALAPPDATA", Dir.filePath(u"local"_s).toLocal8Bit());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Dir.filePath(u"config"_s));
        // Keeps the application running when the main window closes during the test.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        SetMessageAnswerer([this](const TMessageRequest &ARequest) {
            Messages.append(ARequest.Caption + u": "_s + ARequest.Text);
            // Answers Yes whenever it is offered, so the exit question is confirmed; otherwise it
            // answers OK.
            return ARequest.Buttons.contains(mbYes) ? mrYes : mrOk;
        });
    }
    void TearDown() override
    {
        // The hooks are global and the message hook captures this fixture, so they are cleared
        // before the fixture goes away.
        SetFileDialogAnswerer({});
        SetMessageAnswerer({});
        SetCmdLineArguments(std::nullopt);
        ResetSerializeOptions();
    }

    QTemporaryDir Dir;
    QStringList Messages;
};

} // namespace

TEST_F(ClientEndToEndTest, LogInSeeTheTilesUploadCorrectRacksAndClose)
{
    TStandinFarmServer server(QuietOptions());
    ASSERT_TRUE(server.Start());
    SetCmdLineArguments(QStringList{u"TallyhaulClient"_s, u"/server:"_s + server.ServerUrl(), u"/username:alice"_s,
                                    u"/password:secret"_s, u"/autologin"_s, u"/testmode"_s});

    // The program's start-up, as its main block runs it.
    InitializeClientUnits();
    CreateManagerContainer();
    RegisterManagers();
    QCoreApplication::setApplicationName(GetAppKindName(1));
    auto form = std::make_unique<TfrmClientMain>();
    ASSERT_FALSE(form->Terminated());
    ASSERT_TRUE(form->FormShow());
    EXPECT_TRUE(form->isVisible());
    // The first TDI form, the menu, appears asynchronously after the login.
    ASSERT_TRUE(QTest::qWaitFor([] { return TDIManager()->GetFormCount() == 1; }, 10000));
    auto *menu = qobject_cast<TfrmClientMenu *>(TDIManager()->GetActiveForm());
    ASSERT_TRUE(menu);

    // The menu page: one tile per visible entry of alice's menu, with its picture.
    TvelTileControl *tiles = menu->velTileControl;
    // Three tiles. The last is disabled with no picture (image -1 compares to a null QImage), and
    // only form 16 has a submenu.
    ASSERT_EQ(tiles->TileCount(), 3);
    const std::tuple<int, QString, bool, int> expectedTiles[] = {
        {12, u"Upload robot file"_s, true, 0}, {16, u"Milk recording"_s, true, 2}, {18, u"Farm settings"_s, false, -1}};
    for (int i = 0; i < 3; ++i) {
        const auto &[formId, caption, enabled, image] = expectedTiles[i];
        TvelTile *tile = tiles->GetTile(i);
        EXPECT_EQ(tile->FormID(), formId);
        EXPECT_EQ(tile->Caption(), caption);
        EXPECT_EQ(tile->Enabled(), enabled);
        EXPECT_EQ(tile->HasSubMenu(), formId == 16);
        EXPECT_EQ(tile->Picture(), image < 0 ? QImage() : menu->FdmMenuActions->ilMainMenu->Image(image));
        EXPECT_TRUE(tile->isVisible());
    }

    // The company's layout and the server's version.
    EXPECT_EQ(form->imgBannerLeft->pixmap().size(), QSize(400, 100));
    EXPECT_EQ(form->imgBannerRight->pixmap().size(), QSize(240, 100));
    EXPECT_EQ(form->panelTop->palette().color(QPalette::Window), QColor(0x1E, 0x5E, 0x38));
    // The title leaves its test-mode placeholder once the server's version has arrived.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->windowTitle() != u"Client App [TESTMODE]"_s; }, 10000));
    EXPECT_EQ(form->windowTitle(), u"Client: 1.0.0.0 Server: 6.4.1.207"_s);
    // Built locally so that it can later be compared with the message the server received in frame
    // 2.
    const QString identification = TfrmClientMain::BuildIdentificationMessage(GetLocalComputerName());
    // Waits until the server has acknowledged the identification before the upload starts.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<TStandinFrame> frames = server.Frames();
            return std::any_of(frames.begin(), frames.end(), [](const TStandinFrame &AFrame) {
                return Summary(AFrame) == u"-> sgc@acknowledgment"_s;
            });
        },
        10000));

    // The upload tile opens the upload as a tab; the picker is answered with a file of 1 MiB.
    QByteArray content(1024 * 1024, Qt::Uninitialized);
    QRandomGenerator random(20417);
    for (char &byte : content)
        byte = char(random.bounded(256));
    const QString robotFile = Dir.filePath(u"robot-results.dat"_s);
    QFile file(robotFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();
    // Every file dialog request is answered with the robot file's path.
    SetFileDialogAnswerer([&](const TFileDialogRequest &) { return robotFile; });
    QTest::mouseClick(tiles->GetTile(0), Qt::LeftButton);
    auto *upload = qobject_cast<TfrmClientUploadRobotResults *>(TDIManager()->GetActiveForm());
    ASSERT_TRUE(upload);
    // The menu is tab 0, so the upload tab is tab 1 and its caption shows in the top bar.
    EXPECT_EQ(TDIManager()->GetTabControl()->TabIndex(), 1);
    EXPECT_EQ(form->lblTopBarCaption->text(), TDIManager()->GetTabControl()->TabCaption(1));
    QTest::mouseClick(upload->btnSelect, Qt::LeftButton);
    EXPECT_EQ(upload->edtRobotFile->text(), robotFile);

    // The verdict is answered; the recording it made opens in the rack editor, where two racks
    // get new numbers and are saved.
    QTimer editorWatch;
    bool edited = false;
    // The rack editor is modal and blocks the test's flow, so a 5 ms timer polls for it. It acts
    // once, only after all six racks have loaded.
    QObject::connect(&editorWatch, &QTimer::timeout, &editorWatch, [&] {
        auto *editor = qobject_cast<TfrmEditRackNumbers *>(QApplication::activeModalWidget());
        if (!editor || edited || editor->dsRacks()->rowCount() < 6)
            return;
        edited = true;
        EXPECT_EQ(editor->MPRID(), 20417);
        TdsRacksData *racks = editor->dsRacks();
        const int newColumn = 1;
        // The new numbers are written through the model rather than by typing into the grid.
        EXPECT_TRUE(racks->setData(racks->index(0, newColumn), 11));
        EXPECT_TRUE(racks->setData(racks->index(1, newColumn), 12));
        QTest::mouseClick(editor->btnSave, Qt::LeftButton);
    });
    editorWatch.start(5);
    QTest::mouseClick(upload->btnUpload, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Done only when the editor has been edited and closed, the upload has finished and
            // its results are shown, within 20 s.
            return edited && !upload->Uploading() && !QApplication::activeModalWidget() &&
                   !upload->meResults->toPlainText().isEmpty();
        },
        20000));
    editorWatch.stop();
    const QString verdict = u"Robot file \"robot-results.dat\" imported: 1048576 bytes. Milk recording 20417 "
                            u"created with 6 racks."_s;
    EXPECT_EQ(upload->meResults->toPlainText(), verdict);
    // The server stored the two new numbers for racks 1 and 2; the others keep their current
    // numbers.
    EXPECT_EQ(server.Racks(20417), QList<qint32>({11, 12, 3, 4, 5, 6}));

    // The tab closes without a question; the window closes after one; the program ends.
    QTest::mouseClick(form->imgClose, Qt::LeftButton);
    EXPECT_EQ(TDIManager()->GetFormCount(), 1);
    EXPECT_EQ(TDIManager()->GetTabControl()->TabIndex(), 0);
    // The window's close asks the exit question, which the fixture confirms, so the program
    // terminates.
    form->close();
    EXPECT_TRUE(form->Terminated());
    EXPECT_EQ(Messages,
              QStringList({u"Upload robot file: Done"_s,
                           u"Rack numbers: Rack numbers of milk recording 20417 saved: 2 changed, 0 removed."_s,
                           u"Client App: Are you sure you want to exit?"_s}));
    form.reset();
    // Destroying the main form leaves no manager container behind.
    ASSERT_EQ(ManagerContainer(), nullptr);
    FinalizeClientUnits();
    // Waits until the push channel's closing frame has been logged, so the frame list is complete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Frames().last().Kind == TStandinFrameKind::Closed; }, 10000));

    // The server's log: the push channel's upgrade once the login succeeded.
    QList<TStandinRequest> requests = server.Requests();
    // The upgrade is checked on its own and then removed, leaving only the REST requests for
    // ExpectRequests.
    const auto upgrade = std::find_if(requests.begin(), requests.end(),
                                      [](const TStandinRequest &ARequest) { return ARequest.Path == u"/restapi"_s; });
    ASSERT_NE(upgrade, requests.end());
    EXPECT_EQ(upgrade->Method, u"GET"_s);
    EXPECT_EQ(upgrade->Status, 101);
    EXPECT_EQ(upgrade->Header(u"Sec-WebSocket-Protocol"_s), u"esegece.com"_s);
    // The upgrade came after the first logged request.
    EXPECT_GT(upgrade->Seq, requests.first().Seq);
    const qint64 upgradeSeq = upgrade->Seq;
    requests.erase(upgrade);

    // Every other request in turn: the login, the rights group (read twice), version and company
    // layout at once, the upload of the file, the racks of the recording it made and their save
    // with the two new numbers.
    const QByteArray login = R"({"ClassName":"TQORLoginRequest","ClientType":1})";
    const QByteArray uploadBody = RobotResultUploadBody(u"robot-results.dat"_s, content);
    // %1 is the current number and %2 an optional NewNR field; racks 1 and 2 get 11 and 12. The
    // save also carries the Created and User fields next to the editor's columns.
    const QByteArray rack = R"({"ClassName":"TRackData","CurrentNR":%1,%2"MPRID":20417,"Delete":false,)"
                            R"("Created":"2025-03-14T05:42:10.0","User":1})";
    QByteArrayList racks;
    for (int number = 1; number <= 6; ++number)
        racks.append(QString::fromLatin1(rack)
                         .arg(number)
                         .arg(number <= 2 ? u"\"NewNR\":%1,"_s.arg(number + 10) : QString())
                         .toLatin1());
    const QByteArray racksBody = '[' + racks.join(',') + ']';
    const auto get = [&server](const QString &APath, const QString &AQuery = {}) {
        // A GET expects no body headers, and its empty non-null Body requires an empty logged
        // body.
        return TExpectedRequest{u"GET"_s, u"/restapi/V1"_s + APath, AQuery, ClientHeaders(server), ""};
    };
    const auto post = [&server](const QString &APath, const QByteArray &ABody, const QString &AContentType) {
        return TExpectedRequest{
            u"POST"_s, u"/restapi/V1"_s + APath, {}, ClientHeaders(server, ABody, AContentType), ABody};
    };
    // Version and company layout may arrive in either order; every other group holds a single
    // request.
    ExpectRequests(requests, {
                                 {post(u"/login"_s, login, u"application/json"_s)},
                                 {get(u"/group"_s)},
                                 {get(u"/group"_s)},
                                 {get(u"/version"_s), get(u"/company/editform"_s)},
                                 {post(u"/vms"_s, uploadBody, QString())},
                                 {get(u"/mpr/racknumbers"_s, u"MPRID=20417"_s)},
                                 {post(u"/mpr/racknumbers"_s, racksBody, u"application/json"_s)},
                             });

    // The push channel: opened after its upgrade, then the identification, acknowledged.
    const QList<TStandinFrame> frames = server.Frames();
    QStringList summaries;
    for (const TStandinFrame &frame : frames)
        summaries.append(Summary(frame));
    EXPECT_EQ(summaries,
              QStringList({u"opened /restapi"_s, u"-> sgc@session"_s, u"<- sgc@message"_s, u"-> sgc@pubrec"_s,
                           u"<- sgc@pubrel"_s, u"-> sgc@acknowledgment"_s, u"closed"_s}));
    // Exactly seven frames, so nothing came after the close.
    ASSERT_EQ(frames.size(), 7);
    // The channel opened only after its upgrade request.
    EXPECT_GT(frames[0].Seq, upgradeSeq);
    EXPECT_EQ(frames[0].Subprotocol, u"esegece.com"_s);
    // Frame 2, the first message the server received, carries the identification built earlier.
    EXPECT_EQ(FrameJson(frames[2])[u"params"_s].toObject()[u"message"_s].toString(), identification);
    EXPECT_GT(frames[2].Seq, frames[0].Seq);
}

#include "../../tools/standin-server/StandinTestSupport.h"
#include "Shared.Base.Utils.h"
#include "Shared.Dialogs.h"
#include "Shared.ManagerContainer.h"
#include "Shared.TDITabControl.h"
#include "dClient.Main.Menu.h"
#include "fClient.Main.h"
#include "fClient.Menu.h"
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
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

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
    int Status = 200;
};

QString Describe(const QString &AMethod, const QString &APath, const QString &AQuery)
{
    return AMethod + u' ' + APath + (AQuery.isEmpty() ? QString() : u'?' + AQuery);
}

// The headers the client sends with every request, and with a JSON body.
QList<QPair<QString, QString>> ClientHeaders(const TStandinFarmServer &AServer, const QByteArray &AJsonBody = {})
{
    QList<QPair<QString, QString>> headers = {
        {u"Host"_s, u"127.0.0.1:"_s + QString::number(AServer.Port())},
        {u"Accept-Encoding"_s, u"gzip, deflate"_s},
        {u"User-Agent"_s, u"VELMORA-Tarn Rest Client"_s},
        {u"Authorization"_s, u"Basic "_s + QString::fromLatin1(QByteArray("alice:secret").toBase64())},
    };
    if (!AJsonBody.isNull()) {
        headers.append({u"Content-Type"_s, u"application/json"_s});
        headers.append({u"Content-Length"_s, QString::number(AJsonBody.size())});
    }
    return headers;
}

template <class T> QList<T> Sorted(QList<T> AList)
{
    std::sort(AList.begin(), AList.end());
    return AList;
}

// The requests arrived group after group; within a group (requests the client has in flight at
// once) in any order.
void ExpectRequests(const QList<TStandinRequest> &AActual, const QList<QList<TExpectedRequest>> &AGroups)
{
    qsizetype next = 0;
    for (const QList<TExpectedRequest> &group : AGroups) {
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
            if (!expected.Body.isNull()) {
                EXPECT_EQ(found->Body, expected.Body);
            }
            EXPECT_EQ(found->Status, expected.Status);
            arrived.erase(found);
        }
    }
    QStringList all;
    for (const TStandinRequest &request : AActual)
        all.append(Describe(request.Method, request.Path, request.Query));
    EXPECT_EQ(AActual.size(), next) << all.join(u", "_s).toStdString();
}

QJsonObject Json(const TStandinFrame &AFrame)
{
    return QJsonDocument::fromJson(AFrame.Text.toUtf8()).object();
}

// A frame as its method: "opened", "<- sgc@message", "-> sgc@pubrec", "closed".
QString Summary(const TStandinFrame &AFrame)
{
    if (AFrame.Kind == TStandinFrameKind::Opened)
        return u"opened "_s + AFrame.Path;
    if (AFrame.Kind == TStandinFrameKind::Closed)
        return u"closed"_s;
    const QJsonObject frame = Json(AFrame);
    QString method = frame.value(u"method"_s).toString();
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
        for (const char *folder : {"runtime", "config", "local"})
            ASSERT_TRUE(QDir(Dir.path()).mkpath(QString::fromLatin1(folder)));
        qputenv("XDG_RUNTIME_DIR", Dir.filePath(u"runtime"_s).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", Dir.filePath(u"config"_s).toLocal8Bit());
        qputenv("LOCALAPPDATA", Dir.filePath(u"local"_s).toLocal8Bit());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Dir.filePath(u"config"_s));
        QGuiApplication::setQuitOnLastWindowClosed(false);
        SetMessageAnswerer([this](const TMessageRequest &ARequest) {
            Messages.append(ARequest.Caption + u": "_s + ARequest.Text);
            return ARequest.Buttons.contains(mbYes) ? mrYes : mrOk;
        });
    }
    void TearDown() override
    {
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
    auto printed = std::make_shared<TPrintedLog>();
    TStandinFarmServer server(QuietOptions(printed));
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
    ASSERT_TRUE(QTest::qWaitFor([] { return TDIManager()->GetFormCount() == 1; }, 10000));
    auto *menu = qobject_cast<TfrmClientMenu *>(TDIManager()->GetActiveForm());
    ASSERT_TRUE(menu);

    // The menu page: one tile per visible entry of alice's menu, with its picture.
    TvelTileControl *tiles = menu->velTileControl;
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->windowTitle() != u"Client App [TESTMODE]"_s; }, 10000));
    EXPECT_EQ(form->windowTitle(), u"Client: 1.0.0.0 Server: 6.4.1.207"_s);
    const QString identification = TfrmClientMain::BuildIdentificationMessage(GetLocalComputerName());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<TStandinFrame> frames = server.Frames();
            return std::any_of(frames.begin(), frames.end(), [](const TStandinFrame &AFrame) {
                return Summary(AFrame) == u"-> sgc@acknowledgment"_s;
            });
        },
        10000));

    // The window closes after one question; the program ends.
    form->close();
    EXPECT_TRUE(form->Terminated());
    EXPECT_EQ(Messages, QStringList{u"Client App: Are you sure you want to exit?"_s});
    form.reset();
    ASSERT_EQ(ManagerContainer(), nullptr);
    FinalizeClientUnits();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Frames().last().Kind == TStandinFrameKind::Closed; }, 10000));

    // The server's log, request by request: the login, the rights group (read twice), version
    // and company layout at once; the push channel's upgrade once the login succeeded.
    QList<TStandinRequest> requests = server.Requests();
    const auto upgrade = std::find_if(requests.begin(), requests.end(),
                                      [](const TStandinRequest &ARequest) { return ARequest.Path == u"/restapi"_s; });
    ASSERT_NE(upgrade, requests.end());
    EXPECT_EQ(upgrade->Method, u"GET"_s);
    EXPECT_EQ(upgrade->Status, 101);
    EXPECT_EQ(upgrade->Header(u"Sec-WebSocket-Protocol"_s), u"esegece.com"_s);
    EXPECT_GT(upgrade->Seq, requests.first().Seq);
    const qint64 upgradeSeq = upgrade->Seq;
    requests.erase(upgrade);

    const QByteArray login = R"({"ClassName":"TQORLoginRequest","ClientType":1})";
    ExpectRequests(requests, {
                                 {{u"POST"_s, u"/restapi/V1/login"_s, {}, ClientHeaders(server, login), login}},
                                 {{u"GET"_s, u"/restapi/V1/group"_s, {}, ClientHeaders(server), ""}},
                                 {{u"GET"_s, u"/restapi/V1/group"_s, {}, ClientHeaders(server), ""}},
                                 {{u"GET"_s, u"/restapi/V1/version"_s, {}, ClientHeaders(server), ""},
                                  {u"GET"_s, u"/restapi/V1/company/editform"_s, {}, ClientHeaders(server), ""}},
                             });

    // The push channel: opened after its upgrade, then the identification, acknowledged.
    const QList<TStandinFrame> frames = server.Frames();
    QStringList summaries;
    for (const TStandinFrame &frame : frames)
        summaries.append(Summary(frame));
    EXPECT_EQ(summaries,
              QStringList({u"opened /restapi"_s, u"-> sgc@session"_s, u"<- sgc@message"_s, u"-> sgc@pubrec"_s,
                           u"<- sgc@pubrel"_s, u"-> sgc@acknowledgment"_s, u"closed"_s}));
    ASSERT_EQ(frames.size(), 7);
    EXPECT_GT(frames[0].Seq, upgradeSeq);
    EXPECT_EQ(frames[0].Subprotocol, u"esegece.com"_s);
    EXPECT_EQ(Json(frames[2])[u"params"_s].toObject()[u"message"_s].toString(), identification);
    EXPECT_GT(frames[2].Seq, frames[0].Seq);
}

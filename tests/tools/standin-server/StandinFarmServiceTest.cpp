/*
 * Calls TStandinFarmService::Handle directly with built requests, with no socket involved, and
 * checks status codes, JSON bodies and the service's rack state. Request builds a request that
 * carries Alice's Basic credentials unless told otherwise. Parse reads a reply body with
 * exceptions turned off, so a body that is not JSON gives a discarded value that fails the field
 * checks. UploadBody and RackJson build the bodies the client sends for result-file uploads and
 * rack-number saves. SetVerdict chooses how uploads are judged, and Racks shows the rack numbers
 * of a milk recording, so tests can see what a save or an upload changed.
 */
#include "StandinFarmService.h"
#include "StandinFarmFixtures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;
using StandinFixtures::TJson;

namespace {

// Only a header value, with no header name and no CR LF.
const QByteArray AliceBasic = "Basic " + QByteArray("alice:secret").toBase64();

TStandinServiceRequest Request(const QString &AMethod, const QString &APath, const QByteArray &ABody = {},
                               const QString &AQuery = {}, const QByteArray &AAuthorization = AliceBasic)
{
    TStandinServiceRequest request;
    request.Method = AMethod;
    request.Path = APath;
    request.Query = AQuery;
    request.Body = ABody;
    // An empty AAuthorization sends no Authorization header at all, which the credentials test
    // uses for its first row.
    if (!AAuthorization.isEmpty())
        request.Headers.append({"Authorization", AAuthorization});
    return request;
}

TJson Parse(const TStandinServiceReply &AReply)
{
    // With exceptions off, bad input gives a discarded value instead of throwing, and any field
    // check on it fails.
    return TJson::parse(AReply.Body.constBegin(), AReply.Body.constEnd(), nullptr, false);
}

QString MessageOf(const TJson &AVerdict)
{
    // A missing Message gives an empty string.
    return QString::fromStdString(AVerdict.value("Message", std::string()));
}

// An upload body as the client writes it: Base64 in CR LF lines of 76 characters.
QByteArray UploadBody(const QByteArray &AContent, int AResultType = 4, const char *AFileName = "robot-0412.csv")
{
    // ResultType 4 is the type the service accepts; the upload test shows type 2 being rejected.
    return StandinFixtures::Dump({{"ClassName", "TQORRestValidate<uRestObjects.ResultFile.TResultFile>"},
                                  {"Data",
                                   {{"ClassName", "TResultFile"},
                                    {"ResultType", AResultType},
                                    {"FileContent", StandinFixtures::Base64Lines(AContent)},
                                    {"FileName", AFileName}}},
                                  {"Code", 0},
                                  {"Message", ""},
                                  {"Kind", 0}});
}

TJson RackJson(qint32 ACurrent, std::optional<qint32> ANew = std::nullopt, bool ADelete = false,
               qint64 AMprId = KStandinMprId)
{
    TJson rack = {{"ClassName", "TRackData"}, {"CurrentNR", ACurrent}};
    // NewNR is left out when not given, and an absent NewNR counts as no change in the save tests.
    if (ANew)
        rack["NewNR"] = *ANew;
    rack["MPRID"] = AMprId;
    rack["Delete"] = ADelete;
    return rack;
}

// Recurses into SubMenuItemList, so entries at every depth are checked.
void ExpectEveryMenuEntryNamesItsClass(const TJson &AEntries)
{
    for (const TJson &entry : AEntries) {
        EXPECT_EQ(entry.value("ClassName", std::string()), "TSOActionMenuItem");
        if (entry.contains("SubMenuItemList"))
            ExpectEveryMenuEntryNamesItsClass(entry["SubMenuItemList"]);
    }
}

} // namespace

TEST(StandinFarmServiceTest, PathsAnswerWithAlicesData)
{
    // Check is optional and runs only when set.
    struct Row
    {
        QString Method;
        QString Path;
        QString Query;
        QByteArray Body;
        int Status;
        std::function<void(const TStandinServiceReply &)> Check;
    };
    const std::vector<Row> rows = {
        {u"POST"_s,
         u"/restapi/V1/login"_s,
         {},
         R"({"ClassName":"TQORLoginRequest","ClientType":1})",
         200,
         [](const TStandinServiceReply &AReply) {
             const TJson reply = Parse(AReply);
             // ClassName must be the first key of the reply object.
             EXPECT_EQ(reply.begin().key(), "ClassName");
             EXPECT_EQ(reply["Language"], "nl");
             // One root menu holding three tiles: the second is a sub-menu of two entries with no
             // form of its own, and the third is disabled.
             ASSERT_EQ(reply["MainMenu"].size(), 1u);
             const TJson &root = reply["MainMenu"][0];
             EXPECT_EQ(root["FormId"], 0);
             EXPECT_EQ(root["ClassFormName"], "TfrmClientMenu");
             const TJson &tiles = root["SubMenuItemList"];
             ASSERT_EQ(tiles.size(), 3u);
             EXPECT_EQ(tiles[0]["ClassFormName"], "TfrmClientUploadRobotResults");
             EXPECT_EQ(tiles[1]["SubMenuItemList"].size(), 2u);
             EXPECT_FALSE(tiles[1].contains("ClassFormName"));
             EXPECT_EQ(tiles[2]["Enabled"], false);
             // Sub-menu entries are read by their class name, not the array's element class.
             ExpectEveryMenuEntryNamesItsClass(reply["MainMenu"]);
         }},
        {u"POST"_s, u"/restapi/V1/login"_s, {}, "ClientType=1", 400, {}},
        {u"GET"_s,
         u"/restapi/V1/version"_s,
         {},
         {},
         200,
         [](const TStandinServiceReply &AReply) { EXPECT_EQ(Parse(AReply)["VERSION"], "6.4.1.207"); }},
        {u"GET"_s,
         u"/restapi/V1/company/editform"_s,
         {},
         {},
         200,
         [](const TStandinServiceReply &AReply) {
             const TJson reply = Parse(AReply);
             const TJson &meta = reply["MetaValues"];
             ASSERT_EQ(meta.size(), 3u);
             for (int i : {0, 1}) {
                 const std::string data = meta[i]["Data"];
                 EXPECT_NE(data.find("\r\n"), std::string::npos);
                 // The Base64 text is broken into lines of 76 characters, so the first CR sits at
                 // index 76.
                 EXPECT_EQ(data.find('\r'), 76u);
                 const QByteArray png = QByteArray::fromBase64(QByteArray::fromStdString(data));
                 // The decoded bytes must equal the fixture banners 101 and 102, each a picture
                 // 100 pixels high.
                 EXPECT_EQ(png, StandinFixtures::BannerPng(101 + i));
                 EXPECT_EQ(QImage::fromData(png).height(), 100);
             }
             EXPECT_EQ(meta[2]["Kind"], 103);
             EXPECT_EQ(meta[2]["Value"], StandinFixtures::PanelColour);
             // The third meta value is a colour, carried in Value rather than Data.
             EXPECT_FALSE(meta[2].contains("Data"));
             EXPECT_EQ(reply["CompanyName"], "Hollow Creek Dairy");
         }},
        {u"GET"_s,
         u"/restapi/V1/group"_s,
         {},
         {},
         200,
         [](const TStandinServiceReply &AReply) {
             EXPECT_EQ(Parse(AReply)["Rights"], TJson({1, 2, 3, 7, 12, 40}));
         }},
        {u"GET"_s,
         u"/restapi/V1/mpr/racknumbers"_s,
         u"MPRID=20417"_s,
         {},
         200,
         [](const TStandinServiceReply &AReply) {
             const TJson racks = Parse(AReply);
             // Six racks numbered 1 to 6 in order, none of them carrying NewNR.
             ASSERT_EQ(racks.size(), 6u);
             for (int i = 0; i < 6; ++i) {
                 EXPECT_EQ(racks[i]["CurrentNR"], i + 1);
                 EXPECT_EQ(racks[i]["MPRID"], KStandinMprId);
                 EXPECT_EQ(racks[i]["Delete"], false);
                 EXPECT_FALSE(racks[i].contains("NewNR"));
             }
         }},
        {u"GET"_s, u"/restapi/V1/mpr/racknumbers"_s, u"MPRID=99"_s, {}, 404, {}},
        {u"GET"_s, u"/restapi/V1/mpr/racknumbers"_s, {}, {}, 400, {}},
        {u"GET"_s, u"/restapi/V1/mpr/racknumbers"_s, u"MPRID=abc"_s, {}, 400, {}},
        {u"GET"_s,
         u"/restapi/V1/vms"_s,
         {},
         {},
         405,
         [](const TStandinServiceReply &AReply) { EXPECT_EQ(AReply.Headers.value(0).second, "POST"); }},
        {u"DELETE"_s,
         u"/restapi/V1/mpr/racknumbers"_s,
         {},
         {},
         405,
         [](const TStandinServiceReply &AReply) { EXPECT_EQ(AReply.Headers.value(0).second, "GET, POST"); }},
        {u"HEAD"_s, u"/restapi/V1/version"_s, {}, {}, 200, {}},
        {u"GET"_s, u"/restapi/V1/unknown"_s, {}, {}, 404, {}},
        {u"GET"_s, u"/restapi/version"_s, {}, {}, 404, {}},
    };
    // One service answers every row; among the rows, a non-JSON login body gives 400, an unknown
    // MPRID 404, a missing or non-numeric MPRID 400, and a path without V1 404.
    TStandinFarmService service;
    for (const Row &row : rows) {
        SCOPED_TRACE((row.Method + u' ' + row.Path + u'?' + row.Query).toStdString());
        const TStandinServiceReply reply = service.Handle(Request(row.Method, row.Path, row.Body, row.Query));
        // For the 405 rows, the first reply header must list the methods the path allows.
        EXPECT_EQ(reply.Status, row.Status) << reply.Body.toStdString();
        if (row.Check)
            row.Check(reply);
    }
}

TEST(StandinFarmServiceTest, EveryPathNeedsAlicesBasicCredentials)
{
    // Builds a Basic value from any user:password text, so malformed pairs can be sent.
    const auto basic = [](const QByteArray &AUserPassword) { return "Basic " + AUserPassword.toBase64(); };
    const struct
    {
        QByteArray Authorization;
        bool Authorised;
    } rows[] = {
        {{}, false},
        {basic("alice:wrong"), false},
        {basic("bob:secret"), false},
        {basic("alice:secret:"), false},
        {basic("alice"), false},
        {"Bearer " + QByteArray("alice:secret").toBase64(), false},
        {"Basic !!!", false},
        {"Basic", false},
        {basic("alice:secret"), true},
        {"basic  " + QByteArray("alice:secret").toBase64(), true},
    };
    // Only exactly alice:secret passes; the scheme name is matched regardless of case, and extra
    // spaces before the credentials are accepted.
    TStandinFarmService service;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Authorization.toStdString());
        // Each row is tried on a POST and on a GET path, so both paths must check credentials.
        for (const auto &[method, path] :
             {std::pair{u"POST"_s, u"/restapi/V1/login"_s}, std::pair{u"GET"_s, u"/restapi/V1/version"_s}}) {
            const TStandinServiceReply reply = service.Handle(Request(method, path, "{}", {}, row.Authorization));
            EXPECT_EQ(reply.Status, row.Authorised ? 200 : 401);
            if (!row.Authorised) {
                // Each rejection must carry a WWW-Authenticate challenge as its first header.
                EXPECT_EQ(reply.Headers.value(0),
                          qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"Tallyhaul\"")));
            }
        }
    }
}

TEST(StandinFarmServiceTest, UploadVerdicts)
{
    // 29 bytes: 16 for the header line and 13 for the data line, each counting its CR LF; the
    // accepted rows report this size.
    const QByteArray file = "cow;rack;yield\r\n1187;1;12.4\r\n";
    const struct
    {
        // SetKind and SetMpr go to SetVerdict; Kind is the verdict kind expected back, where the
        // rows use 0 for accepted, 1 for warnings and 4 for rejected.
        const char *Name;
        int SetKind;
        bool SetMpr;
        QByteArray Body;
        int Status;
        int Kind;
        bool HasMprId;
        QString Says;
    } rows[] = {
        {"ok with recording", 0, true, UploadBody(file), 200, 0, true,
         u"Robot file \"robot-0412.csv\" imported: 29 bytes. Milk recording 20417 created with 6 racks."_s},
        {"ok without recording", 0, false, UploadBody(file), 200, 0, false,
         u"Robot file \"robot-0412.csv\" imported: 29 bytes."_s},
        {"warning", 1, true, UploadBody(file), 200, 1, true, u"imported with warnings:\r\nCow 1187"_s},
        {"error", 4, true, UploadBody(file), 200, 4, false, u"rejected"_s},
        {"empty file", 0, true, UploadBody({}), 200, 4, false, u"\"robot-0412.csv\" is empty"_s},
        {"other result type", 0, true, UploadBody(file, 2), 200, 4, false, u"Result type 2 is not"_s},
        {"no file", 0, true, "{}", 400, 4, false, u"holds no result file"_s},
        {"not Base64", 0, true, R"({"Data":{"FileContent":"@@@","ResultType":4}})", 400, 4, false, u"not Base64"_s},
        {"not JSON", 0, true, "robot", 400, 4, false, u"holds no result file"_s},
    };
    // A fresh service per row, so one row's verdict setting cannot leak into the next.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        TStandinFarmService service;
        service.SetVerdict(row.SetKind, row.SetMpr);
        const TStandinServiceReply reply = service.Handle(Request(u"POST"_s, u"/restapi/V1/vms"_s, row.Body));
        // An empty file or a wrong result type is answered 200 with a rejecting verdict, while an
        // unreadable body is answered 400, yet still in the same verdict form.
        EXPECT_EQ(reply.Status, row.Status);
        const TJson verdict = Parse(reply);
        EXPECT_EQ(verdict["ClassName"], "TQORRestValidate<uRestObjects.ResultFile.TResultFile>");
        EXPECT_EQ(verdict["Kind"], row.Kind);
        EXPECT_TRUE(MessageOf(verdict).contains(row.Says)) << MessageOf(verdict).toStdString();
        // The client shows a warning itself only when it has at most 200 characters.
        EXPECT_LE(MessageOf(verdict).size(), 200);
        // Defaults to an empty object, so a verdict without Data fails the presence checks
        // cleanly.
        const TJson data = verdict.value("Data", TJson::object());
        // MPRID appears only when the upload was accepted and a recording was made, and ID only
        // when Kind is below 4.
        EXPECT_EQ(data.contains("MPRID"), row.HasMprId);
        EXPECT_EQ(data.contains("ID"), row.Kind < 4);
        // The file content is never echoed back.
        EXPECT_FALSE(data.contains("FileContent"));
    }
}

TEST(StandinFarmServiceTest, AnAcceptedUploadMakesTheRecordingAfresh)
{
    TStandinFarmService service;
    // Renames rack 1 to 40 in the recording.
    const auto renameFirstRack = [&service] {
        service.Handle(Request(u"POST"_s, u"/restapi/V1/mpr/racknumbers"_s,
                               StandinFixtures::Dump(TJson::array({RackJson(1, 40)}))));
    };
    renameFirstRack();
    service.SetVerdict(4, true);
    service.Handle(Request(u"POST"_s, u"/restapi/V1/vms"_s, UploadBody("data")));
    // A rejected upload (kind 4) keeps the renamed rack.
    EXPECT_EQ(service.Racks(KStandinMprId).first(), 40);
    service.SetVerdict(1, true);
    service.Handle(Request(u"POST"_s, u"/restapi/V1/vms"_s, UploadBody("data")));
    // An accepted upload that makes a recording restores the initial racks, undoing the rename.
    EXPECT_EQ(service.Racks(KStandinMprId), KStandinInitialRacks);
}

TEST(StandinFarmServiceTest, RackSaves)
{
    const QList<qint32> unchanged = KStandinInitialRacks;
    const struct
    {
        const char *Name;
        TJson Body;
        int Status;
        int Kind;
        QString Says;
        // Kind -1 marks rows answered with a plain error body rather than a verdict object.
        QList<qint32> RacksAfter;
    } rows[] = {
        {"rename and delete",
         TJson::array({RackJson(1, 11), RackJson(2, std::nullopt, true), RackJson(3)}),
         200,
         0,
         u"Rack numbers of milk recording 20417 saved: 1 changed, 1 removed."_s,
         {11, 3, 4, 5, 6}},
        {"new number equal to the current one", TJson::array({RackJson(1, 1), RackJson(2)}), 200, 0,
         u"0 changed, 0 removed"_s, unchanged},
        {"swap", TJson::array({RackJson(1, 2), RackJson(2, 1)}), 200, 0, u"2 changed"_s, {2, 1, 3, 4, 5, 6}},
        {"number freed by a deletion",
         TJson::array({RackJson(3, std::nullopt, true), RackJson(1, 3)}),
         200,
         0,
         u"1 changed, 1 removed"_s,
         {3, 2, 4, 5, 6}},
        {"deleted rack with a bad new number",
         TJson::array({RackJson(2, 0, true)}),
         200,
         0,
         u"1 removed"_s,
         {1, 3, 4, 5, 6}},
        {"duplicate", TJson::array({RackJson(1, 3)}), 200, 4, u"Rack number 3 is used twice."_s, unchanged},
        {"unknown rack", TJson::array({RackJson(9, 10)}), 200, 4, u"Rack 9 is not part of milk recording 20417."_s,
         unchanged},
        {"out of range", TJson::array({RackJson(1, 0)}), 200, 4, u"out of range"_s, unchanged},
        {"sent twice", TJson::array({RackJson(1, 7), RackJson(1, 8)}), 200, 4, u"Rack 1 is sent twice."_s, unchanged},
        {"two recordings", TJson::array({RackJson(1), RackJson(2, std::nullopt, false, 5)}), 200, 4, u"more than one"_s,
         unchanged},
        {"nothing sent", TJson::array(), 200, 0, u"nothing changed"_s, unchanged},
        {"unknown recording", TJson::array({RackJson(1, 2, false, 5)}), 404, -1, u"Milk recording 5 not found."_s,
         unchanged},
        {"not an array", TJson::object(), 400, -1, u"not a JSON array"_s, unchanged},
        {"number as text", TJson::array({{{"CurrentNR", "1"}, {"MPRID", KStandinMprId}}}), 400, -1,
         u"Rack 1 of the body"_s, unchanged},
        {"no recording id", TJson::array({{{"CurrentNR", 1}}}), 400, -1, u"lacks MPRID"_s, unchanged},
    };
    // "rename and delete" traces as: 1 becomes 11, 2 is removed and 3 is unchanged, giving {11, 3,
    // 4, 5, 6}; a swap passes because clashes are judged after all changes, and a number freed by
    // a deletion can be reused in the same save.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        // A fresh service per row, so every row starts from KStandinInitialRacks.
        TStandinFarmService service;
        const TStandinServiceReply reply =
            service.Handle(Request(u"POST"_s, u"/restapi/V1/mpr/racknumbers"_s, StandinFixtures::Dump(row.Body)));
        EXPECT_EQ(reply.Status, row.Status);
        const QString text = QString::fromUtf8(reply.Body);
        if (row.Kind >= 0) {
            const TJson verdict = Parse(reply);
            EXPECT_EQ(verdict["ClassName"], "TQORRestValidate<uSOClasses.TSerializableObject>");
            EXPECT_EQ(verdict["Kind"], row.Kind);
            EXPECT_TRUE(MessageOf(verdict).contains(row.Says)) << text.toStdString();
        } else {
            // Error bodies are matched as text, since they are not verdict objects.
            EXPECT_TRUE(text.contains(row.Says)) << text.toStdString();
        }
        // Every rejected row expects the racks unchanged, so a save applies all of its changes or
        // none; for example, "sent twice" renames nothing.
        EXPECT_EQ(service.Racks(KStandinMprId), row.RacksAfter);
    }
}

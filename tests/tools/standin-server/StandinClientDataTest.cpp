#include "DataClassRegistration.h"
#include "Shared.ManagerContainer.h"
#include "Shared.Menu.RestObjects.h"
#include "StandinFarmFixtures.h"
#include "StandinTestSupport.h"
#include "uClient.MenuManager.h"
#include "uClient.RestActionManager.h"
#include "uClient.RightsManager.h"
#include "uQOR.Global.h"
#include "uRestObjects.Company.h"
#include "uRestObjects.MilkYields.h"
#include "uRestObjects.Registration.h"
#include "uRestObjects.ResultFile.h"
#include "uRestObjects.User.h"
#include "uSO.Options.h"
#include "uSO.h"
#include "velMenuActions.h"
#include "velMenuEditorEx.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The client's own data classes and managers read what the stand-in serves, and the stand-in
// reads what they write.
namespace {

class ClientAgainstStandinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetSerializeOptions();
        RegisterDataClasses();
        RegisterRestObjectClasses();
        // The server must be listening before SetPort reads its port below.
        ASSERT_TRUE(Server.Start());
        CreateManagerContainer();
        RegisterRestActionManager(*ManagerContainer());
        ManagerContainer()->Build();
        // As the login dialog configures it.
        auto rest = RestActionManager();
        rest->SetProto(u"http://"_s);
        rest->SetServer(u"127.0.0.1"_s);
        rest->SetPort(Server.Port());
        rest->SetUsername(u"alice"_s);
        rest->SetPassword(u"secret"_s);
        rest->SetRestRootURI(u"/restapi"_s);
        rest->SetLanguageID(1043);
        rest->SetRestVersion(u"V1/"_s);
    }
    void TearDown() override
    {
        FreeManagerContainer();
        ResetSerializeOptions();
    }

    static TRestAction *NewAction(const QString &APath)
    {
        // Builds an action for APath on the manager configured in SetUp, with nothing left from
        // earlier requests.
        return RestActionManager()->CreateRestAction()->SetRestURI(APath);
    }
    // Sends a queued request, as the forms do, and waits for its result.
    static IRestResultPtr Queued(const std::function<void(const TRestResultProc &)> &ASend)
    {
        IRestResultPtr result;
        ASend([&result](const IRestResultPtr &AResult) { result = AResult; });
        // qWaitFor spins the event loop so the reply can arrive; after its default five seconds
        // the result is nullptr and the caller's ASSERT_TRUE fails instead of the test hanging.
        return QTest::qWaitFor([&] { return result != nullptr; }) ? result : nullptr;
    }

    // A member, so the server lives exactly as long as each test; it is started in SetUp.
    TStandinFarmServer Server{QuietOptions()};
};

} // namespace

TEST_F(ClientAgainstStandinTest, TheLoginReplyBuildsTheMenuPagesTree)
{
    TQORLoginRequest request;
    request.SetClientType(1);
    const IRestResultPtr result = Queued(
        [&](const TRestResultProc &AProc) { NewAction(u"/login"_s)->SetContentJson(&request)->PostASync(AProc); });
    ASSERT_TRUE(result);
    ASSERT_EQ(result->GetHTTPStatus(), 200);
    const TStandinRequest sent = Server.Requests().value(0);
    // The body is the request serialized with its class name, and the language ID set in SetUp
    // travels as the query.
    EXPECT_EQ(sent.Body, R"({"ClassName":"TQORLoginRequest","ClientType":1})");
    EXPECT_EQ(sent.Query, u"language=1043");

    const auto response = Deserialize::FromJSon<TQORLoginResponse>(result->GetContent());
    ASSERT_TRUE(response);
    EXPECT_EQ(response->Language().Value(), u"nl");
    TMenuManager menus;
    // Only the main menu from the login reply is passed; the other lists stay empty.
    menus.LoadMenus({}, {}, AsBaseActionMenuItems(response->MainMenu()), {}, {});

    TvelBaseItemEx *root = nullptr;
    // Item 0 is the root page and action 0 its form, TfrmClientMenu.
    ASSERT_TRUE(menus.FindMenuItem(0, root));
    auto *page = dynamic_cast<TvelBaseContainerItemEx *>(root);
    ASSERT_TRUE(page);
    TvelMMAction *action = nullptr;
    ASSERT_TRUE(menus.FindAction(0, action));
    EXPECT_EQ(action->ClassFormName(), u"TfrmClientMenu");
    // The expected tiles in order: "Milk recording" has no form of its own but two sub items, and
    // "Farm settings" is disabled, which IsActionEnabled must also report.
    const struct
    {
        int FormId;
        QString Caption;
        bool Enabled;
        int SubItems;
        QString ClassFormName;
        QString MenuNumber;
    } tiles[] = {
        {12, u"Upload robot file"_s, true, 0, u"TfrmClientUploadRobotResults"_s, u"1"_s},
        {16, u"Milk recording"_s, true, 2, QString(), u"2"_s},
        {18, u"Farm settings"_s, false, 0, u"TfrmClientFarmSettings"_s, u"3"_s},
    };
    ASSERT_EQ(page->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        // Failures inside the loop are labelled with the tile's form id.
        SCOPED_TRACE(tiles[i].FormId);
        TvelBaseItemEx *item = page->GetItem(i);
        EXPECT_EQ(item->Caption(), tiles[i].Caption);
        EXPECT_EQ(item->Enabled(), tiles[i].Enabled);
        EXPECT_TRUE(item->Visible());
        EXPECT_EQ(item->MenuNumber(), tiles[i].MenuNumber);
        auto *subMenu = dynamic_cast<TvelSubMenuItemEx *>(item);
        EXPECT_EQ(subMenu ? subMenu->Count() : 0, tiles[i].SubItems);
        ASSERT_TRUE(menus.FindAction(tiles[i].FormId, action));
        EXPECT_EQ(action->ClassFormName(), tiles[i].ClassFormName);
        EXPECT_EQ(menus.IsActionEnabled(tiles[i].FormId), tiles[i].Enabled);
    }
    ASSERT_TRUE(menus.FindAction(12, action));
    // The upload link from the login reply is kept whole, root and version included.
    EXPECT_EQ(action->Links()->GetHRefByRel(u"upload"_s), u"/restapi/V1/vms");
    // Actions 161 and 162 exist too, though neither is among the three top tiles.
    for (int formId : {161, 162})
        EXPECT_TRUE(menus.FindAction(formId, action)) << formId;
}

TEST_F(ClientAgainstStandinTest, RightsCompanyLayoutAndVersion)
{
    TRightsManager rights;
    EXPECT_EQ(rights.GroupName(), u"Milking staff");
    EXPECT_TRUE(rights.HasRight(7));
    EXPECT_FALSE(rights.HasRight(8));
    EXPECT_TRUE(rights.HasCapability(4));

    IRestResultPtr result;
    NewAction(u"/company/editform"_s)->Get(result);
    ASSERT_TRUE(result && result->GetSuccessful());
    const auto layout = Deserialize::FromJSon<TCompanyEditFormFull>(result->GetContent());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->CompanyName().Value(), u"Hollow Creek Dairy");
    EXPECT_EQ(layout->ValueTypeCodelist().size(), 3);
    for (const auto &[kind, size] : {std::pair{101, QSize(400, 100)}, std::pair{102, QSize(240, 100)}}) {
        TCompanyMetaValue *banner = nullptr;
        ASSERT_TRUE(layout->GetMetaValue(quint8(kind), banner));
        ASSERT_TRUE(banner->Data());
        EXPECT_EQ(banner->Data()->Bytes(), StandinFixtures::BannerPng(kind));
        EXPECT_EQ(QImage::fromData(banner->Data()->Bytes()).size(), size);
    }
    TCompanyMetaValue *colour = nullptr;
    ASSERT_TRUE(layout->GetMetaValue(103, colour));
    EXPECT_EQ(colour->Value().Value(), u"$00385E1E");

    // The synchronous Get reuses result, replacing the edit form reply.
    NewAction(u"/version"_s)->Get(result);
    ASSERT_TRUE(result);
    EXPECT_EQ(QJsonDocument::fromJson(result->GetContent().toUtf8()).object()[u"VERSION"_s], u"6.4.1.207"_s);
}

TEST_F(ClientAgainstStandinTest, UploadVerdictsAsTheUploadFormReadsThem)
{
    const QByteArray line = "1187;4;2025-03-14 05:42:10;12.4\r\n";
    // The line is 33 bytes; 1048576 / 33 + 1 = 31776 copies give 1048608 bytes, cut to exactly
    // 1048576, the size the verdict message reports.
    const QByteArray file = line.repeated(1024 * 1024 / line.size() + 1).left(1024 * 1024);
    const struct
    {
        int Kind;
        bool WithMprId;
        bool Ok;
        bool HasMprId;
        QString Says;
    } rows[] = {
        {0, true, true, true, u"imported: 1048576 bytes. Milk recording 20417"_s},
        {0, false, true, false, u"imported: 1048576 bytes."_s},
        {1, true, true, true, u"with warnings"_s},
        {4, true, false, false, u"rejected"_s},
    };
    for (const auto &row : rows) {
        // E.g. kind 1 with an id traces as 11, kind 0 without as 0.
        SCOPED_TRACE(row.Kind * 10 + row.WithMprId);
        Server.SetVerdict(row.Kind, row.WithMprId);
        TQORRestValidate<TResultFile> upload;
        auto resultFile = std::make_unique<TResultFile>();
        auto content = std::make_unique<TSerializableStream>();
        content->Write(file);
        resultFile->SetFileContent(std::move(content));
        resultFile->SetResultType(4);
        resultFile->SetFilename(u"robot-0412.csv"_s);
        upload.SetData(std::move(resultFile));
        const QString body = Serialize::ToJson(&upload, true, false);
        const IRestResultPtr result =
            Queued([&](const TRestResultProc &AProc) { NewAction(u"/vms"_s)->SetContent(body)->PostASync(AProc); });
        ASSERT_TRUE(result);
        EXPECT_EQ(Server.Requests().last().Body, body.toUtf8());

        const auto verdict = Deserialize::FromJSon<TQORRestValidate<TResultFile>>(result->GetContent());
        ASSERT_TRUE(verdict);
        EXPECT_EQ(verdict->Kind(), TValidateResultKind(row.Kind));
        // Kinds 0 and 1 count as ok and kind 4 does not, as the table expects.
        EXPECT_EQ((TQORValidateResult{verdict->Kind(), verdict->Message()}.IsOk()), row.Ok);
        EXPECT_TRUE(verdict->Message().contains(row.Says)) << verdict->Message().toStdString();
        ASSERT_TRUE(verdict->Data());
        EXPECT_EQ(verdict->Data()->Filename().Value(), u"robot-0412.csv");
        EXPECT_EQ(verdict->Data()->MPRID().HasValue(), row.HasMprId);
        if (row.HasMprId) {
            EXPECT_EQ(verdict->Data()->MPRID().Value(), KStandinMprId);
        }
    }
}

TEST_F(ClientAgainstStandinTest, RacksAreLoadedEditedAndSaved)
{
    const IRestResultPtr loaded = Queued([&](const TRestResultProc &AProc) {
        NewAction(u"/mpr/racknumbers"_s)
            ->SetQueryParams([](IQueryParams &AQuery) { AQuery.Add(u"MPRID"_s, QString::number(KStandinMprId)); })
            ->GetASync(AProc);
    });
    ASSERT_TRUE(loaded && loaded->GetSuccessful());
    const auto racks = Deserialize::FromJSonList<TRackData>(loaded->GetContent());
    ASSERT_TRUE(racks);
    ASSERT_EQ(racks->Count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ((*racks)[i]->CurrentNR().Value(), i + 1);
        EXPECT_EQ((*racks)[i]->MPRID().Value(), KStandinMprId);
        EXPECT_FALSE((*racks)[i]->NewNR().HasValue());
        EXPECT_FALSE((*racks)[i]->Delete().Value());
    }

    (*racks)[0]->SetNewNR(11);
    (*racks)[1]->SetDelete(true);
    IRestResultPtr saved;
    NewAction(u"/mpr/racknumbers"_s)->SetContentJson(Serialize::ToJson(racks->Items()))->Post(saved);
    ASSERT_TRUE(saved && saved->GetSuccessful());
    const auto verdict = Deserialize::FromJSon<TQORRestValidate<TSerializableObject>>(saved->GetContent());
    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict->Kind(), vrkOK);
    EXPECT_EQ(verdict->Message(), u"Rack numbers of milk recording 20417 saved: 1 changed, 1 removed.");
    EXPECT_EQ(Server.Racks(KStandinMprId), QList<qint32>({11, 3, 4, 5, 6}));
}

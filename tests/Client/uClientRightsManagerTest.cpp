/*
 * Tests TRightsManager. It loads its group with a GET on "/restapi/group" through the REST action
 * manager when it is constructed, and HasRight and HasCapability answer from the reply's Rights
 * and Capabilities lists. A check reloads only when the last load attempt is more than 60 s old by
 * the injected clock, and a failed or unreadable reply keeps the previous group. The fixture
 * registers the data classes, builds the container, points the REST manager at the test server and
 * sets the default group reply, so each manager loads that group unless a test changes the reply
 * first. The last test round-trips TQORGroup through JSON.
 */
#include "DataClassRegistration.h"
#include "Shared.ManagerContainer.h"
#include "StandinHttpServer.h"
#include "uClient.RestActionManager.h"
#include "uClient.RightsManager.h"
#include "uRestObjects.Group.h"
#include "uRestObjects.Registration.h"
#include "uSO.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The default group: rights 3, 7 and 200, capabilities 1 and 2, and companies 10 and 20.
const QByteArray MilkersGroup =
    R"({"ID":4,"Enabled":true,"Name":"Milkers","Rights":[3,7,200],"Capabilities":[1,2],"AccessibleCompanies":[10,20]})";

// A global container with the REST action manager pointed at a stand-in server that answers
// "/group"; the clock is the test's.
class RightsManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Serializer options are reset at both ends, so a setting a test changes, such as
        // IgnoreJsonParseErrors, does not carry over into the next test.
        ResetSerializeOptions();
        RegisterDataClasses();
        RegisterRestObjectClasses();
        CreateManagerContainer();
        RegisterRestActionManager(*ManagerContainer());
        RegisterRightsManager(*ManagerContainer());
        ManagerContainer()->Build();
        PointAt(Server.Port());
        Reply(200, MilkersGroup);
    }
    void TearDown() override
    {
        FreeManagerContainer();
        ResetSerializeOptions();
    }

    void PointAt(int APort)
    {
        auto Rest = RestActionManager();
        Rest->SetProto(u"http://"_s);
        Rest->SetServer(u"127.0.0.1"_s);
        Rest->SetPort(APort);
        Rest->SetRestRootURI(u"/restapi"_s);
        Rest->SetUsername(u"milker"_s);
        Rest->SetPassword(u"secret"_s);
    }
    void Reply(int AStatus, const QByteArray &ABody)
    {
        // Tests call this again to change the answer for later requests.
        Server.On(u"GET"_s, u"/restapi/group"_s, TStandinHttpServer::Json(AStatus, ABody));
    }
    // Counts every request the server has recorded since it started or since the last
    // ClearRequests.
    int GroupRequests() const { return static_cast<int>(Server.Requests().size()); }
    std::unique_ptr<TRightsManager> NewManager()
    {
        // The clock lambda reads Now on each call, so a test moves time forward by assigning to
        // Now; the manager must not outlive the fixture.
        return std::make_unique<TRightsManager>([this] { return Now; });
    }

    TStandinHttpServer Server;
    QDateTime Now = QDateTime(QDate(2026, 3, 1), QTime(6, 0));
};

TEST_F(RightsManagerTest, RightsAndCapabilitiesComeFromTheGroupReply)
{
    auto Manager = NewManager();
    // Construction alone has loaded the group once.
    ASSERT_EQ(GroupRequests(), 1);
    EXPECT_EQ(Server.Requests().first().Method, u"GET");
    EXPECT_EQ(Manager->GroupName(), u"Milkers");
    struct Case
    {
        quint8 Code;
        bool Right;
        bool Capability;
    };
    // Code 8 appears in neither list; 0 and 255 are the ends of the quint8 range, and 10 is only a
    // company id.
    const Case Cases[] = {{3, true, false}, {7, true, false},  {200, true, false},  {8, false, false}, {1, false, true},
                          {2, false, true}, {0, false, false}, {255, false, false}, {10, false, false}};
    for (const Case &C : Cases) {
        SCOPED_TRACE(int(C.Code));
        EXPECT_EQ(Manager->HasRight(C.Code), C.Right);
        EXPECT_EQ(Manager->HasCapability(C.Code), C.Capability);
    }
    // Checks inside the interval send no further request.
    EXPECT_EQ(GroupRequests(), 1);
}

TEST_F(RightsManagerTest, EmptyRightsHideTheNameAndAbsentCapabilitiesAreEmpty)
{
    // With an empty Rights list the group name reads as empty, and the missing Capabilities key
    // leaves no capabilities.
    Reply(200, R"({"ID":5,"Name":"Visitors","Rights":[]})");
    auto Manager = NewManager();
    EXPECT_EQ(Manager->GroupName(), QString());
    for (quint8 Code : {quint8(0), quint8(1), quint8(7)}) {
        EXPECT_FALSE(Manager->HasRight(Code));
        EXPECT_FALSE(Manager->HasCapability(Code));
    }
}

TEST_F(RightsManagerTest, ChecksReloadOnlyWhenTheLastLoadIsOlderThanSixtySeconds)
{
    struct Case
    {
        qint64 AfterMs;
        bool Reloads;
    };
    // The bound is strict: exactly 60000 ms still uses the loaded group, and 60001 ms reloads.
    const Case Cases[] = {{59000, false}, {60000, false}, {60001, true}, {61000, true}};
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.AfterMs);
        Reply(200, MilkersGroup);
        auto Manager = NewManager();
        // Drops the constructor's request so that only requests caused by the checks are counted.
        Server.ClearRequests();
        Reply(200, R"({"Name":"Feeders","Rights":[8],"Capabilities":[9]})");
        Now = Now.addMSecs(C.AfterMs);
        EXPECT_EQ(Manager->HasRight(8), C.Reloads);
        // After a reload the old right 7 is gone, replaced by the new group's right 8.
        EXPECT_EQ(Manager->HasRight(7), !C.Reloads);
        EXPECT_EQ(GroupRequests(), C.Reloads ? 1 : 0);
        // The reload restarted the interval, so the next check uses the new group.
        EXPECT_EQ(Manager->HasCapability(9), C.Reloads);
        // The second check at the same Now sends no request.
        EXPECT_EQ(GroupRequests(), C.Reloads ? 1 : 0);
    }
}

TEST_F(RightsManagerTest, FailedOrUnreadableRepliesKeepTheGroup)
{
    struct Case
    {
        const char *Name;
        int Status;
        QByteArray Body;
    };
    // Each case fails differently: an error status, a 2xx body that is not a JSON object, or 204
    // with no content.
    const Case Cases[] = {
        {"not found", 404, R"({"Rights":[1]})"},
        {"forbidden", 403, ""},
        {"server exception", 500, R"({"ExceptionMessage":"boom"})"},
        {"2xx that is no JSON", 200, "<html>maintenance</html>"},
        {"2xx empty", 200, ""},
        {"2xx null", 200, "null"},
        {"2xx array", 200, "[3,7]"},
        {"no content", 204, ""},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        Reply(200, MilkersGroup);
        auto Manager = NewManager();
        Reply(C.Status, C.Body);
        // 61 s is past the interval, so this check tries a reload that fails.
        Now = Now.addSecs(61);
        EXPECT_TRUE(Manager->HasRight(7));
        EXPECT_EQ(Manager->GroupName(), u"Milkers");
        Server.ClearRequests();
        // The failed attempt counts as the last load: no new request within 60 s of it.
        Now = Now.addSecs(60);
        EXPECT_TRUE(Manager->HasCapability(2));
        EXPECT_EQ(GroupRequests(), 0);
    }
}

TEST_F(RightsManagerTest, UnreachableServerLeavesAnEmptyGroup)
{
    int ClosedPort = 0;
    {
        // The server is destroyed at the end of this block, leaving a port with nothing listening.
        TStandinHttpServer Gone;
        ClosedPort = Gone.Port();
    }
    PointAt(ClosedPort);
    auto Manager = NewManager();
    EXPECT_FALSE(Manager->HasRight(7));
    EXPECT_EQ(Manager->GroupName(), QString());
    PointAt(Server.Port());
    // LoadGroup loads at once, regardless of the interval.
    Manager->LoadGroup();
    EXPECT_TRUE(Manager->HasRight(7));
}

TEST_F(RightsManagerTest, ReaderErrorReachesTheCallerAndKeepsTheGroup)
{
    auto Manager = NewManager();
    // With parse errors not ignored, a broken body throws out of LoadGroup; TearDown's
    // ResetSerializeOptions restores the setting.
    IgnoreJsonParseErrors = false;
    Reply(200, "{broken");
    EXPECT_ANY_THROW(Manager->LoadGroup());
    EXPECT_TRUE(Manager->HasRight(200));
    EXPECT_EQ(Manager->GroupName(), u"Milkers");
}

TEST_F(RightsManagerTest, ContainerHoldsOneManagerLoadedOnFirstResolve)
{
    // The first resolve builds the manager and loads the group; later resolves return the same
    // instance without a request.
    auto First = RightsManager();
    EXPECT_EQ(GroupRequests(), 1);
    EXPECT_EQ(RightsManager(), First);
    EXPECT_TRUE(First->HasRight(3));
    First->LoadGroup();
    EXPECT_EQ(GroupRequests(), 2);
}

TEST_F(RightsManagerTest, GroupRoundTripsThroughItsJsonForm)
{
    TQORGroup Group;
    Group.SetID(4);
    Group.SetEnabled(true);
    Group.SetName(u"Milkers"_s);
    Group.SetRights(QList<qint32>{3, 7, 200});
    Group.SetCapabilities(QList<qint32>{1});
    // 5000000000 does not fit in 32 bits, so this checks that company ids keep 64 bits through the
    // round trip.
    Group.SetAccessibleCompanies(QList<qint64>{10, 5000000000});
    const QString Json = Serialize::ToJson(&Group);
    // The serialized form puts ClassName first, then the fields in declaration order.
    EXPECT_EQ(Json, u"{\"ClassName\":\"TQORGroup\",\"ID\":4,\"Enabled\":true,\"Name\":\"Milkers\",\"Rights\":[3,7,200],"
                    u"\"Capabilities\":[1],\"AccessibleCompanies\":[10,5000000000]}"_s);
    const auto Back = Deserialize::FromJSon<TQORGroup>(Json);
    ASSERT_TRUE(Back);
    EXPECT_EQ(Serialize::ToJson(Back.get()), Json);
    // Deserializing works because the class is registered under its name in the RTTI cache.
    EXPECT_EQ(TRttiCacheList::GetClass(u"TQORGroup"_s), &TQORGroup::StaticClassInfo());
}

} // namespace

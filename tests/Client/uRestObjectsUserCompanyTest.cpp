/*
 * Tests the user, login and company data classes. It checks their exact JSON forms and round
 * trips, and reading partial login replies. It also checks looking up company meta values by kind,
 * and building the menu from a login reply through the registered menu manager. The fixture resets
 * serializer options and registers all data and REST classes, so lookups by ClassName succeed.
 * MenuEntry builds an enabled menu item for the cases to add to lists or return.
 */
#include "DataClassRegistration.h"
#include "DataObjectFiller.h"
#include "Shared.Codes.h"
#include "Shared.ManagerContainer.h"
#include "Shared.Menu.RestObjects.h"
#include "uClient.MenuManager.h"
#include "uRestObjects.Company.h"
#include "uRestObjects.Registration.h"
#include "uRestObjects.User.h"
#include "uSO.Options.h"
#include "uSO.h"
#include "velMenuEditorEx.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

class ClientDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetSerializeOptions();
        RegisterDataClasses();
        RegisterRestObjectClasses();
    }
    void TearDown() override { ResetSerializeOptions(); }
};

// Returns a new raw item; callers append it to a list or return it from a maker, whose result the
// round-trip loop wraps in a unique_ptr.
TSOActionMenuItem *MenuEntry(int AFormID, const QString &ACaption)
{
    auto *entry = new TSOActionMenuItem();
    entry->SetFormId(AFormID);
    entry->SetCaption(ACaption);
    entry->SetEnabled(true);
    return entry;
}

} // namespace

TEST_F(ClientDataTest, FixedJsonForms)
{
    TQORLoginRequest request;
    request.SetClientType(1);
    EXPECT_EQ(u"{\"ClassName\":\"TQORLoginRequest\",\"ClientType\":1}"_s, Serialize::ToJson(&request));

    TSOVMCode code;
    // A code beyond 32 bits checks that the field is written as a full 64-bit number.
    code.SetCode(qint64(5000000000));
    code.SetAbbr(u"HF"_s);
    code.SetSort(2);
    code.SetInActive(false);
    // This class writes lower-case JSON keys, unlike the other classes here.
    EXPECT_EQ(u"{\"ClassName\":\"TSOVMCode\",\"code\":5000000000,\"abbr\":\"HF\",\"sort\":2,\"inActive\":false}"_s,
              Serialize::ToJson(&code));

    TCompanyMetaValue meta;
    meta.SetKind(101);
    meta.SetData(std::make_unique<TSerializableStream>());
    meta.Data()->Write(QByteArrayView("PNG"));
    // Stream data is written as Base64 text of its bytes: the three bytes written come out as four
    // characters.
    EXPECT_EQ(u"{\"ClassName\":\"TCompanyMetaValue\",\"Kind\":101,\"Data\":\"UE5H\"}"_s, Serialize::ToJson(&meta));
}

// Filled, written, read back into a new object of the registered class and written again:
// the same text.
TEST_F(ClientDataTest, EveryClassRoundTrips)
{
    using Maker = std::function<TSerializableObject *()>;
    const std::vector<std::pair<const char *, Maker>> cases = {
        {"TQORLoginRequest",
         [] {
             auto *r = new TQORLoginRequest();
             r->SetClientType(0);
             return r;
         }},
        {"TQORLoginResponse",
         [] {
             auto *r = new TQORLoginResponse();
             r->SetLanguage(u"nl"_s);
             TSOActionMenuItem *root = MenuEntry(0, u"Farm"_s);
             root->SetMenuNumber(u"1"_s);
             root->SetResourceId(u"R"_s);
             root->SubMenuItemList().append(MenuEntry(10, u"Cows"_s));
             auto *link = new TSOHATEOASLink();
             link->SetRel(u"self"_s);
             link->SetHRef(u"/cows"_s);
             root->Links().append(link);
             r->MainMenu().append(root);
             r->MainMenu().append(MenuEntry(20, u"Milk"_s));
             return r;
         }},
        {"TCompanyEditFormFull",
         [] {
             auto *c = new TCompanyEditFormFull();
             c->SetID(qint64(4));
             c->SetCompanyName(u"De Hoeve"_s);
             auto *banner = new TCompanyMetaValue();
             banner->SetKind(101);
             banner->SetID(qint64(1));
             banner->SetData(std::make_unique<TSerializableStream>());
             // 200 bytes above 0x7F check that binary stream content survives the Base64 round
             // trip.
             banner->Data()->Write(QByteArray(200, '\x89'));
             auto *colour = new TCompanyMetaValue();
             colour->SetKind(103);
             colour->SetValue(u"clSkyBlue"_s);
             colour->SetIgnore(true);
             // Assigning the list replaces its contents with the two new values.
             c->MetaValues() = {banner, colour};
             auto *code = new TSOVMCode();
             code->SetCode(qint64(101));
             code->SetDescription1(u"Left banner"_s);
             code->SetValue1(3);
             c->ValueTypeCodelist().append(code);
             return c;
         }},
        {"TSOActionMenuItem",
         [] {
             TSOActionMenuItem *e = MenuEntry(7, u"Racks"_s);
             e->SetHint(u"h"_s);
             e->SetKeepOpen(true);
             e->SetHelpContext(3);
             return e;
         }},
    };
    for (const auto &[name, make] : cases) {
        std::unique_ptr<TSerializableObject> original(make());
        ExpectJsonRoundTrip(name, *original);
    }
}

TEST_F(ClientDataTest, LoginResponseWithoutMenuOrLanguage)
{
    // Empty JSON gives an object with an empty menu list and a null language.
    auto empty = Deserialize::FromJSon<TQORLoginResponse>(u"{}"_s);
    ASSERT_NE(nullptr, empty);
    EXPECT_TRUE(empty->MainMenu().isEmpty());
    EXPECT_EQ(QString(), empty->Language().GetValueOrDefault());

    // The top-level item has no ClassName yet still reads as a menu item, while the nested one
    // names its class.
    auto reply = Deserialize::FromJSon<TQORLoginResponse>(
        uR"({"Language":"de","MainMenu":[{"FormId":3,"Caption":"Cows","SubMenuItemList":[
            {"ClassName":"TSOActionMenuItem","FormId":4}]}]})"_s);
    ASSERT_NE(nullptr, reply);
    EXPECT_EQ(u"de"_s, reply->Language().Value());
    ASSERT_EQ(1, reply->MainMenu().size());
    EXPECT_EQ(u"Cows"_s, reply->MainMenu()[0]->Caption().Value());
    ASSERT_EQ(1, reply->MainMenu()[0]->SubMenuItemList().size());
    EXPECT_NE(nullptr, dynamic_cast<TSOActionMenuItem *>(reply->MainMenu()[0]->SubMenuItemList()[0]));
}

TEST_F(ClientDataTest, CompanyMetaValuesByKind)
{
    // Two entries share kind 101 and the first has no Data; kind 357 does not fit in 8 bits.
    auto company = Deserialize::FromJSon<TCompanyEditFormFull>(uR"({"ID":1,"MetaValues":[
        {"Kind":103,"Value":"$00FF8000"},
        {"Kind":101,"ID":11},
        {"Kind":101,"ID":12,"Data":"UE5H"},
        {"Kind":357,"ID":13,"Data":"UE5H"}],
        "ValueTypeCodelist":[{"code":101,"description1":"Left"}]})"_s);
    ASSERT_NE(nullptr, company);
    ASSERT_EQ(4, company->MetaValues().size());
    ASSERT_EQ(1, company->ValueTypeCodelist().size());
    EXPECT_EQ(u"Left"_s, company->ValueTypeCodelist()[0]->Description1().Value());

    struct Row
    {
        quint8 Kind;
        bool Found;
        qint64 ID;
        bool HasData;
    };
    // Kind 102 is not in the list, so its lookup fails.
    const Row rows[] = {
        {101, true, 11, false}, // the first of two, and its absent Data stays nil
        {103, true, 0, false},
        {102, false, 0, false},
    };
    for (const Row &row : rows) {
        // A non-null marker, only ever compared and never dereferenced, shows whether the lookup
        // wrote the out-parameter.
        TCompanyMetaValue *sentinel = reinterpret_cast<TCompanyMetaValue *>(0x1);
        TCompanyMetaValue *found = sentinel;
        EXPECT_EQ(row.Found, company->GetMetaValue(row.Kind, found)) << int(row.Kind);
        if (!row.Found) {
            EXPECT_EQ(sentinel, found) << "written only when found";
            continue;
        }
        EXPECT_EQ(row.ID, found->ID().GetValueOrDefault());
        EXPECT_EQ(row.HasData, found->Data() != nullptr);
    }
    // The second kind-101 entry, at index 2, kept its Data even though the lookup returns the
    // first.
    EXPECT_EQ(QByteArray("PNG"), company->MetaValues()[2]->Data()->Bytes());

    // A kind above 255 never equals the 8-bit argument.
    auto wide = Deserialize::FromJSon<TCompanyEditFormFull>(uR"({"MetaValues":[{"Kind":357}]})"_s);
    ASSERT_NE(nullptr, wide);
    TCompanyMetaValue *found = nullptr;
    // 357 less 256 is 101, so this fails only if the stored kind is not cut to 8 bits before
    // comparing.
    EXPECT_FALSE(wide->GetMetaValue(101, found));
}

TEST_F(ClientDataTest, LoginReplyMenuIsBuiltByTheRegisteredMenuManager)
{
    CreateManagerContainer();
    RegisterMenuManager(*ManagerContainer());
    ManagerContainer()->Build();
    // MenuManager resolves the client interface; the cast below checks that it is the same object
    // as the shared interface.
    std::shared_ptr<IMenuManager> manager = MenuManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(static_cast<ISharedClientMenuManager *>(manager.get()),
              ManagerContainer()->Resolve<ISharedClientMenuManager>().get());

    auto reply = Deserialize::FromJSon<TQORLoginResponse>(uR"({"Language":"nl","MainMenu":[
        {"FormId":0,"Caption":"Tallyhaul","MenuNumber":"1","Enabled":true,"SubMenuItemList":[
          {"ClassName":"TSOActionMenuItem","FormId":501,"Caption":"Upload robot file","MenuNumber":"1",
           "Enabled":true,"ClassFormName":"TfrmUploadRobotFile"},
          {"ClassName":"TSOActionMenuItem","FormId":502,"Caption":"Rack numbers","MenuNumber":"2",
           "Enabled":false,"ClassFormName":"TfrmRackNumbers","Modal":true}]}]})"_s);
    ASSERT_NE(nullptr, reply);
    // Only the main-menu argument is given; the other four lists are empty.
    manager->LoadMenus({}, {}, AsBaseActionMenuItems(reply->MainMenu()), {}, {});
    reply.reset(); // the manager keeps nothing of the reply

    TvelMMAction *upload = nullptr;
    ASSERT_TRUE(manager->FindAction(501, upload));
    EXPECT_EQ(u"TfrmUploadRobotFile"_s, upload->ClassFormName());
    EXPECT_TRUE(manager->IsActionEnabled(501));
    EXPECT_FALSE(manager->IsActionEnabled(502));
    // The title joins the parent's and item's menu numbers with a dot, then adds the parent's
    // caption and the item's caption: numbers 1 and 2 give [1.2].
    EXPECT_EQ(u"[1.2] [Tallyhaul] Rack numbers"_s, manager->GetFormTitle(502));
    TvelBaseItemEx *root = nullptr;
    ASSERT_TRUE(manager->FindMenuItem(0, root));
    // The root item holds its two sub-items.
    EXPECT_EQ(2, dynamic_cast<IMenuItemContainer *>(root)->Count());
    // The root is also item 0 of the side-menu editor.
    EXPECT_EQ(root, manager->GetSideMenuEditor()->GetItem(0));

    // The manager pointer is dropped before the container is freed.
    manager.reset();
    FreeManagerContainer();
}

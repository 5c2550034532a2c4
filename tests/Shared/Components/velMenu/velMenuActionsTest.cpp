/*
 * Tests TvelMMAction: its defaults, how its writers notify attached action links and OnChange, the
 * ResourceID derived from FormID, and the menu number title built from parent actions. It also
 * covers the read events, the link and sub-item collections, the clearing of references to freed
 * actions, and Assign. RecordingLink logs every set operation a link receives. The fixture's
 * OnChange handler writes into that same list, so link calls and change events can be checked as
 * one ordered sequence. Each link is attached with SetAction before the writes it is meant to
 * hear.
 */
#include "velMenuActions.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

#include <functional>
#include <memory>

namespace {

// Records every set operation the action calls, with the form id the action held meanwhile.
class RecordingLink : public TvelMMActionLink
{
public:
    // FLog refers to a list the test owns, which must outlive the link.
    explicit RecordingLink(QStringList &ALog) : TvelMMActionLink(nullptr), FLog(ALog) {}

    void SetCaption(const QString &) override { Log(u"Caption"_s); }
    void SetAvailableInSearch(bool) override { Log(u"AvailableInSearch"_s); }
    void SetClassFormName(const QString &) override { Log(u"ClassFormName"_s); }
    void SetExclusive(bool) override { Log(u"Exclusive"_s); }
    // Logs the action's FormID at the moment of the call; "FormID:0" after writing 12 shows that
    // the link is told before the new value is stored.
    void SetFormID(int) override { Log(u"FormID:"_s + QString::number(MMAction()->FormID())); }
    void SetHasEditForms(bool) override { Log(u"HasEditForms"_s); }
    void SetMenuNumber(const QString &) override { Log(u"MenuNumber"_s); }
    void SetMenuItemStatus(TvelMenuItemStatus) override { Log(u"MenuItemStatus"_s); }
    void SetModal(bool) override { Log(u"Modal"_s); }
    void SetPackageFile(const QString &) override { Log(u"PackageFile"_s); }
    void SetReadOnly(bool) override { Log(u"ReadOnly"_s); }
    void SetResourceID(const QString &) override { Log(u"ResourceID"_s); }
    void SetShowInFormTitle(bool) override { Log(u"ShowInFormTitle"_s); }
    void SetSingleInstance(bool) override { Log(u"SingleInstance"_s); }
    void SetVisibleInToolbar(bool) override { Log(u"VisibleInToolbar"_s); }
    void SetKeepOpen(bool) override { Log(u"KeepOpen"_s); }
    void SetShowCaptionBar(bool) override { Log(u"ShowCaptionBar"_s); }

private:
    void Log(const QString &AText) { FLog.append(AText); }
    QStringList &FLog;
};

// A plain link: hears of platform properties only.
class PlainLink : public TvelActionLink
{
public:
    // Only SetCaption is overridden, so only captions appear in this link's log.
    explicit PlainLink(QStringList &ALog) : TvelActionLink(nullptr), FLog(ALog) {}
    void SetCaption(const QString &) override { FLog.append(u"plain Caption"_s); }

private:
    QStringList &FLog;
};

struct ActionFixture : ::testing::Test
{
    TvelMMAction Action;
    QStringList Log;
    int Changes = 0;

    void SetUp() override
    {
        // Each change appends "Change" to the same log the recording links write to, and counts
        // the calls.
        Action.OnChange = TvelNotifyEvent([this](TvelComponent *) {
            Log.append(u"Change"_s);
            ++Changes;
        });
    }
};

} // namespace

TEST(MMAction, InitialValues)
{
    TvelMMAction a;
    EXPECT_TRUE(a.AvailableIfUpdateServerBusy());
    EXPECT_TRUE(a.AvailableInSearch());
    EXPECT_TRUE(a.DBMustBeOpen());
    EXPECT_TRUE(a.ShowBusyOnStartup());
    EXPECT_TRUE(a.ShowCaptionBar());
    EXPECT_TRUE(a.VisibleInToolbar());
    EXPECT_TRUE(a.Enabled());
    EXPECT_TRUE(a.Visible());
    EXPECT_FALSE(a.AutoNumberSubMenu());
    EXPECT_FALSE(a.Exclusive());
    EXPECT_FALSE(a.Modal());
    EXPECT_EQ(0, a.FormID());
    EXPECT_EQ(-1, a.ImageIndex());
    EXPECT_EQ(umsNormal, a.MenuItemStatus());
    EXPECT_EQ(mcManagement, a.MenuCategory());
    EXPECT_EQ(nullptr, a.ParentAction());
    EXPECT_EQ(0, a.SubItems()->Count());
    // Both collections report the action that holds them as their owner.
    EXPECT_EQ(&a, a.SubItems()->Owner());
    EXPECT_EQ(&a, a.Links()->Owner());
}

TEST_F(ActionFixture, EachNotifyingWriterTellsItsLinkOperationThenStoresThenChanges)
{
    RecordingLink link(Log);
    link.SetAction(&Action);
    struct Row
    {
        QString Operation;
        std::function<void(TvelMMAction &)> Write;
    };
    // For each writer the expected log is its link operation, then one Change. Writing the same
    // value again must produce neither.
    const Row rows[] = {
        {u"AvailableInSearch"_s, [](TvelMMAction &a) { a.SetAvailableInSearch(false); }},
        {u"ClassFormName"_s, [](TvelMMAction &a) { a.SetClassFormName(u"TfrmCows"_s); }},
        {u"Exclusive"_s, [](TvelMMAction &a) { a.SetExclusive(true); }},
        {u"FormID:0"_s, [](TvelMMAction &a) { a.SetFormID(12); }},
        {u"HasEditForms"_s, [](TvelMMAction &a) { a.SetHasEditForms(true); }},
        {u"KeepOpen"_s, [](TvelMMAction &a) { a.SetKeepOpen(true); }},
        {u"MenuItemStatus"_s, [](TvelMMAction &a) { a.SetMenuItemStatus(static_cast<TvelMenuItemStatus>(1)); }},
        {u"MenuNumber"_s, [](TvelMMAction &a) { a.SetMenuNumber(u"3"_s); }},
        {u"PackageFile"_s, [](TvelMMAction &a) { a.SetPackageFile(u"cows.bpl"_s); }},
        {u"SingleInstance"_s, [](TvelMMAction &a) { a.SetSingleInstance(true); }},
        {u"VisibleInToolbar"_s, [](TvelMMAction &a) { a.SetVisibleInToolbar(false); }},
    };
    for (const Row &row : rows) {
        Log.clear();
        row.Write(Action);
        EXPECT_EQ((QStringList{row.Operation, u"Change"_s}), Log) << row.Operation.toStdString();
        Log.clear();
        row.Write(Action); // the same value again
        EXPECT_TRUE(Log.isEmpty()) << row.Operation.toStdString();
    }
    // Only the last FormID is checked directly; the other written values are seen only through the
    // log.
    EXPECT_EQ(12, Action.FormID());
}

TEST_F(ActionFixture, StoredPropertiesTellNoLinkAndDoNotChange)
{
    RecordingLink link(Log);
    link.SetAction(&Action);
    // These writers store their value without calling a link or raising OnChange, so the shared
    // log must stay empty.
    Action.SetModal(true);
    Action.SetReadOnly(true);
    Action.SetResourceID(u"_1"_s);
    Action.SetShowCaptionBar(false);
    Action.SetRoute(u"/cows"_s);
    Action.SetAutoNumberSubMenu(true);
    EXPECT_TRUE(Log.isEmpty()) << Log.join(u',').toStdString();
    EXPECT_TRUE(Action.Modal());
}

TEST_F(ActionFixture, LinksAreToldInClientOrderAndPlainLinksOnlyHearPlatformProperties)
{
    QStringList first, second;
    RecordingLink a(first);
    PlainLink plain(Log);
    RecordingLink b(second);
    a.SetAction(&Action);
    plain.SetAction(&Action);
    b.SetAction(&Action);
    // The links are told in the order they were attached, and the plain link hears the caption but
    // not the FormID.
    Action.SetFormID(4);
    Action.SetCaption(u"Cows"_s);
    EXPECT_EQ((QStringList{u"FormID:0"_s, u"Caption"_s}), first);
    EXPECT_EQ(first, second);
    // The FormID write raises Change. The Caption write then tells the plain link and raises
    // Change, which puts "plain Caption" between the two entries.
    EXPECT_EQ((QStringList{u"Change"_s, u"plain Caption"_s, u"Change"_s}), Log);
    // ClientCount counts all three links, the plain one included.
    EXPECT_EQ(3, Action.ClientCount());
}

TEST(MMAction, ResourceIDReadAndStored)
{
    struct Row
    {
        QString Stored;
        int FormID;
        QString Read;
        bool IsStored;
    };
    // Traced through the rows, ResourceID reads as the stored text. If nothing is stored it reads
    // as "_" plus FormID, unless FormID is 0, in which case it reads empty. IsResourceIDStored is
    // true exactly when that read value differs from "_" plus FormID, so an empty value with
    // FormID 0 counts as stored.
    const Row rows[] = {
        {QString(), 0, QString(), true}, // compared with _0
        {QString(), 7, u"_7"_s, false},  {QString(), -5, u"_-5"_s, false}, {u"_8"_s, 7, u"_8"_s, true},
        {u"_7"_s, 7, u"_7"_s, false},    {u"_0"_s, 0, u"_0"_s, false},
    };
    for (const Row &row : rows) {
        TvelMMAction a;
        a.SetResourceID(row.Stored);
        a.SetFormID(row.FormID);
        EXPECT_EQ(row.Read, a.ResourceID()) << row.FormID;
        EXPECT_EQ(row.IsStored, a.IsResourceIDStored()) << row.Stored.toStdString() << row.FormID;
    }
}

TEST(MMAction, MenuNumberTitleWalksParentsAndStopsAtACycle)
{
    struct Row
    {
        QString Root, Parent, Own, Expected;
    };
    const Row rows[] = {
        {u"1"_s, u"2"_s, u"4"_s, u"[1.2.4]"_s},
        {u"1"_s, QString(), u"4"_s, u"[1.4]"_s},
        {QString(), u"3"_s, QString(), u"[3.]"_s},
        {QString(), QString(), QString(), u"[]"_s},
    };
    // Ancestors with an empty number are left out, but the own number always follows a dot once an
    // ancestor has contributed, hence "[3.]".
    for (const Row &row : rows) {
        TvelMMAction root, parent, own;
        root.SetMenuNumber(row.Root);
        parent.SetMenuNumber(row.Parent);
        own.SetMenuNumber(row.Own);
        parent.SetParentAction(&root);
        own.SetParentAction(&parent);
        EXPECT_EQ(row.Expected, own.MenuNumberTitle());
    }

    TvelMMAction a, b;
    a.SetMenuNumber(u"1"_s);
    b.SetMenuNumber(u"2"_s);
    a.SetParentAction(&b);
    b.SetParentAction(&a);
    // With a and b as each other's parent, the walk from a visits b and stops on reaching a again,
    // giving "[2.1]".
    EXPECT_EQ(u"[2.1]"_s, a.MenuNumberTitle());
    a.SetParentAction(&a);
    // An action that is its own parent shows only its own number.
    EXPECT_EQ(u"[1]"_s, a.MenuNumberTitle());
}

TEST(MMAction, ReadsPassThroughTheirEventsEveryTime)
{
    TvelMMAction a;
    a.SetClassFormName(u"TfrmCows"_s);
    a.SetPackageFile(u"cows.bpl"_s);
    int calls = 0;
    // The event receives the stored name and may change it. It runs on every read, so two reads
    // make two calls.
    a.OnGetClassFormName = TOnGetClassFormName([&calls](TvelMMAction *, QString &name) {
        ++calls;
        name += u"Ex"_s;
    });
    a.OnGetPackageFile = TOnGetPackageFile([](TvelMMAction *, QString &name) { name = u"other.bpl"_s; });
    EXPECT_EQ(u"TfrmCowsEx"_s, a.ClassFormName());
    EXPECT_EQ(u"TfrmCowsEx"_s, a.ClassFormName());
    EXPECT_EQ(2, calls);
    EXPECT_EQ(u"other.bpl"_s, a.PackageFile());
    // The writer compares with the stored text, not with what the event makes of it.
    QStringList log;
    RecordingLink link(log);
    link.SetAction(&a);
    a.SetClassFormName(u"TfrmCowsEx"_s);
    EXPECT_EQ(QStringList{u"ClassFormName"_s}, log);
}

TEST(LinkCollection, GetHRefByRelAndDisplayNames)
{
    TvelMMAction a;
    // With no links the lookup gives an empty string.
    EXPECT_EQ(QString(), a.Links()->GetHRefByRel(u"self"_s));
    auto add = [&a](const QString &rel, const QString &href) {
        TLinkItem *l = a.Links()->Add();
        l->SetRelation(rel);
        l->SetHRef(href);
    };
    add(u"self"_s, u"/x"_s);
    add(u"SELF"_s, u"/second"_s);
    add(QString(), u"/empty"_s);
    add(u"\u00e9dit"_s, u"/accent"_s);
    struct Row
    {
        QString Relation, Expected;
    };
    // The first matching link wins, and only ASCII letters ignore case: "SELF" finds "/x" rather
    // than "/second", and an empty relation finds the link with the empty relation.
    const Row rows[] = {
        {u"SELF"_s, u"/x"_s},           {u"self"_s, u"/x"_s},
        {QString(), u"/empty"_s},       {u"\u00c9DIT"_s, QString()}, // only ASCII letters ignore case
        {u"\u00e9DIT"_s, u"/accent"_s}, {u"other"_s, QString()},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.Expected, a.Links()->GetHRefByRel(row.Relation)) << row.Relation.toStdString();

    // The display name is the relation with the href in parentheses, or the class name when the
    // relation is empty.
    EXPECT_EQ(u"self (/x)"_s, a.Links()->Items(0)->DisplayName());
    EXPECT_EQ(u"TLinkItem"_s, a.Links()->Items(2)->DisplayName());
    // Index 4 is past the four links, so the lookup throws EvelListError.
    EXPECT_THROW(a.Links()->Items(4), EvelListError);
}

TEST(SubItems, DisplayNameAndAssign)
{
    TvelMMAction owner, sub;
    sub.SetName(u"actCows"_s);
    TSubItem *item = owner.SubItems()->Add();
    // With no action the display name is the class name; with one it is the action's name.
    EXPECT_EQ(u"TSubItem"_s, item->DisplayName());
    item->SetAction(&sub);
    EXPECT_EQ(u"actCows"_s, item->DisplayName());
    TSubItem *copy = owner.SubItems()->Add();
    // Assigning item into the existing entry at index 1 copies its action, so copy then reads sub.
    owner.SubItems()->SetItems(1, item);
    EXPECT_EQ(&sub, copy->Action());

    TLinkItem *link = owner.Links()->Add();
    try {
        // Assigning across item classes throws EvelAssignError whose message names both classes;
        // AssignTo fails the same way.
        copy->Assign(link);
        FAIL() << "assigning a link to a sub-item must fail";
    } catch (const EvelAssignError &e) {
        EXPECT_EQ(u"Cannot assign a TLinkItem to a TSubItem"_s, e.Message());
    }
    EXPECT_THROW(link->AssignTo(copy), EvelAssignError);
}

TEST(MMAction, FreedActionsReadAsNone)
{
    TvelComponent form;
    // owner and sibling are both created on form; stranger has no owner.
    auto *owner = new TvelMMAction(&form);
    auto *sibling = new TvelMMAction(&form);
    auto *stranger = new TvelMMAction();
    owner->SubItems()->Add()->SetAction(sibling);
    owner->SubItems()->Add()->SetAction(stranger);
    owner->SubItems()->Add()->SetAction(sibling);
    owner->SetParentAction(stranger);

    // A sibling under the same owner takes its sub-items with it.
    delete sibling;
    // Deleting sibling removes both sub-items that referred to it, which leaves only the one for
    // stranger.
    ASSERT_EQ(1, owner->SubItems()->Count());
    EXPECT_EQ(stranger, owner->SubItems()->Items(0)->Action());

    // One freed elsewhere leaves its sub-item and parent reference reading none.
    delete stranger;
    ASSERT_EQ(1, owner->SubItems()->Count());
    EXPECT_EQ(nullptr, owner->SubItems()->Items(0)->Action());
    EXPECT_EQ(nullptr, owner->ParentAction());
    // With the parent cleared, the title holds only owner's own empty number.
    EXPECT_EQ(u"[]"_s, owner->MenuNumberTitle());
}

TEST(MMAction, AssignToCopiesReadValuesCollectionsAndLeavesTheRest)
{
    TvelMMAction parent, sub;
    TvelMMAction source;
    source.SetCaption(u"Cows"_s);
    source.SetEnabled(false);
    source.SetFormID(12);
    source.SetClassFormName(u"TfrmCows"_s);
    source.OnGetClassFormName = TOnGetClassFormName([](TvelMMAction *, QString &n) { n = u"TfrmHerd"_s; });
    source.SetMenuNumber(u"4"_s);
    source.SetModal(true);
    source.SetKeepOpen(true);
    source.SetParentAction(&parent);
    source.SetRoute(u"/cows"_s);
    source.SetShowBusyOnStartup(false);
    source.SubItems()->Add()->SetAction(&sub);
    TLinkItem *link = source.Links()->Add();
    link->SetRelation(u"self"_s);
    link->SetHRef(u"/cows/12"_s);

    TvelMMAction dest;
    dest.SetRoute(u"/keep"_s);
    dest.Links()->Add()->SetRelation(u"old"_s);
    QStringList log;
    RecordingLink destLink(log);
    // The destination has a link attached, so the log shows which values arrived through notifying
    // writers.
    destLink.SetAction(&dest);
    dest.Assign(&source);

    EXPECT_EQ(u"Cows"_s, dest.Caption());
    EXPECT_FALSE(dest.Enabled());
    EXPECT_EQ(12, dest.FormID());
    // ClassFormName is copied as read through the source's event, which makes it "TfrmHerd" rather
    // than the stored "TfrmCows".
    EXPECT_EQ(u"TfrmHerd"_s, dest.ClassFormName());
    // ResourceID is copied as read, "_12", and from then on is stored, so setting FormID to 13
    // afterwards leaves it at "_12".
    EXPECT_EQ(u"_12"_s, dest.ResourceID());
    dest.SetFormID(13);
    EXPECT_EQ(u"_12"_s, dest.ResourceID()); // stored, no longer computed
    EXPECT_TRUE(dest.Modal());
    EXPECT_TRUE(dest.KeepOpen());
    EXPECT_EQ(&parent, dest.ParentAction());
    // Route keeps the destination's own value and ShowBusyOnStartup stays at its default; the
    // links are replaced by the source's, so the old link is gone.
    EXPECT_EQ(u"/keep"_s, dest.Route());
    EXPECT_TRUE(dest.ShowBusyOnStartup());
    ASSERT_EQ(1, dest.SubItems()->Count());
    EXPECT_EQ(&sub, dest.SubItems()->Items(0)->Action());
    ASSERT_EQ(1, dest.Links()->Count());
    EXPECT_EQ(u"/cows/12"_s, dest.Links()->GetHRefByRel(u"SELF"_s));
    // Copied through the writers: the destination's links heard of it.
    EXPECT_TRUE(log.contains(u"FormID:0"_s));
    EXPECT_TRUE(log.contains(u"ClassFormName"_s));
    // Modal is copied without a link call, because its writer does not notify.
    EXPECT_FALSE(log.contains(u"Modal"_s));

    // Into a plain action only the common part goes; no error.
    TvelCustomAction plain;
    // A TvelCustomAction takes only the properties the two classes share, such as Caption.
    plain.Assign(&source);
    EXPECT_EQ(u"Cows"_s, plain.Caption());
    // Into something that is no action at all: an assignment error.
    TSubItems items(&dest);
    // TSubItems is not an action, so assigning an action to it throws EvelAssignError.
    EXPECT_THROW(items.Assign(&source), EvelAssignError);
}

/*
 * Checks TCallBackManager, the process-wide registry reached through CallBackManager() that keeps,
 * for each channel name, an ordered list of handlers made of an object and a method. TRecorder and
 * TMeddler write what each handler sees into the fixture's Journal, so a test compares the
 * journal, in order, with the calls it expects. The fixture releases the singleton before and
 * after every test, so no registration carries over between tests.
 */
#include "Shared.CallBackManager.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace Qt::StringLiterals;

// Readable texts in failure messages (found by argument-dependent lookup).
static void PrintTo(const QString &AText, std::ostream *AStream)
{
    *AStream << '"' << AText.toStdString() << '"';
}

namespace {

// Handlers that write "<name>.<method>:<channel>=<data>" into a shared journal.
class TRecorder
{
public:
    // FJournal is a reference; the fixture declares Journal before A and B, so the list is built
    // first and destroyed last.
    TRecorder(QString AName, QStringList &AJournal) : FName(std::move(AName)), FJournal(AJournal) {}

    void OnFirst(const QString &AChannel, const QString &AData) { Note(u"first"_s, AChannel, AData); }
    void OnSecond(const QString &AChannel, const QString &AData) { Note(u"second"_s, AChannel, AData); }

    // Each call builds a new handler value; removal still works with such a copy because handlers
    // compare by object and method.
    TWebSocketCallBackProc First() { return {this, &TRecorder::OnFirst}; }
    TWebSocketCallBackProc Second() { return {this, &TRecorder::OnSecond}; }

private:
    void Note(const QString &AMethod, const QString &AChannel, const QString &AData)
    {
        FJournal << FName + u'.' + AMethod + u':' + AChannel + u'=' + AData;
    }

    QString FName;
    QStringList &FJournal;
};

class CallBackManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { TCallBackManager::ReleaseInstance(); }
    void TearDown() override { TCallBackManager::ReleaseInstance(); }

    QStringList Journal;
    TRecorder A{u"a"_s, Journal};
    TRecorder B{u"b"_s, Journal};
};

TEST_F(CallBackManagerTest, HandlersRunInRegistrationOrderAndTheChannelLivesWhileOneIsLeft)
{
    auto registry = CallBackManager();
    // B is registered first and runs first: the order is that of registration, not of the objects.
    registry->RegisterCallBack(u"Milk"_s, B.Second());
    registry->RegisterCallBack(u"Milk"_s, A.First());
    registry->RegisterCallBack(u"Feed"_s, A.Second());

    registry->DoCallBack(u"Milk"_s, u"1"_s);
    EXPECT_EQ(Journal, (QStringList{u"b.second:Milk=1"_s, u"a.first:Milk=1"_s}));

    // A handler is known by object and method: a newly built equal one removes it.
    registry->UnregisterCallBack(u"Milk"_s, TWebSocketCallBackProc(&B, &TRecorder::OnSecond));
    EXPECT_TRUE(registry->HasChannel(u"Milk"_s));
    Journal.clear();
    registry->DoCallBack(u"Milk"_s, u"2"_s);
    EXPECT_EQ(Journal, QStringList{u"a.first:Milk=2"_s});

    registry->UnregisterCallBack(u"Milk"_s, A.First());
    // The channel entry goes once its last handler is removed, and DoCallBack on a channel with no
    // entry calls nothing.
    EXPECT_FALSE(registry->HasChannel(u"Milk"_s));
    EXPECT_EQ(registry->GetChannels(), QStringList{u"Feed"_s});
    Journal.clear();
    registry->DoCallBack(u"Milk"_s, u"3"_s);
    EXPECT_TRUE(Journal.isEmpty());
}

TEST_F(CallBackManagerTest, HandlersDifferByObjectAndByMethod)
{
    auto registry = CallBackManager();
    registry->RegisterCallBack(u"Milk"_s, A.First());
    registry->RegisterCallBack(u"Milk"_s, A.Second());
    registry->RegisterCallBack(u"Milk"_s, B.First());

    // Neither another object's same method nor the same object's other method is removed.
    registry->UnregisterCallBack(u"Milk"_s, A.First());
    registry->DoCallBack(u"Milk"_s, u"x"_s);
    EXPECT_EQ(Journal, (QStringList{u"a.second:Milk=x"_s, u"b.first:Milk=x"_s}));

    // Removing a handler that was never added changes nothing.
    registry->UnregisterCallBack(u"Milk"_s, A.First());
    registry->UnregisterCallBack(u"Other"_s, B.First());
    EXPECT_TRUE(registry->HasChannel(u"Milk"_s));
}

TEST_F(CallBackManagerTest, ChannelNamesAreExactAndEmptyNamesAreIgnored)
{
    auto registry = CallBackManager();
    registry->RegisterCallBack(u"Herd"_s, A.First());
    registry->RegisterCallBack(u"herd"_s, B.First());
    registry->RegisterCallBack(QString(), A.Second());
    registry->RegisterCallBack(u"Unset"_s, TWebSocketCallBackProc());

    // Names are compared exactly, so Herd and herd are two channels; the empty name and the empty
    // handler are not registered, which leaves two.
    EXPECT_EQ(registry->GetChannels().size(), 2);
    EXPECT_FALSE(registry->HasChannel(QString()));
    EXPECT_FALSE(registry->HasChannel(u"HERD"_s));
    EXPECT_FALSE(registry->HasChannel(u"Unset"_s));

    // Only the exact names reach handlers; HERD and the empty name call nothing.
    for (const QString &channel : {u"Herd"_s, u"herd"_s, u"HERD"_s, QString()})
        registry->DoCallBack(channel, u"d"_s);
    EXPECT_EQ(Journal, (QStringList{u"a.first:Herd=d"_s, u"b.first:herd=d"_s}));

    registry->UnregisterCallBack(QString(), A.Second());
    // Removal uses the same exact match, so HERD leaves Herd's handler in place.
    registry->UnregisterCallBack(u"HERD"_s, A.First());
    EXPECT_TRUE(registry->HasChannel(u"Herd"_s));
}

// A handler that changes the registry while its channel's message is being handed out.
class TMeddler
{
public:
    // Action runs inside the dispatch after Calls is counted, so a test can change the registry
    // while its own message is being handed out.
    std::function<void()> Action;
    int Calls = 0;
    void OnMessage(const QString &, const QString &)
    {
        ++Calls;
        if (Action)
            Action();
    }
    TWebSocketCallBackProc Handler() { return {this, &TMeddler::OnMessage}; }
};

TEST_F(CallBackManagerTest, HandlersMayChangeTheRegistryDuringADispatch)
{
    auto registry = CallBackManager();
    TMeddler meddler;

    // Removes the handler after it: that one is not called any more.
    meddler.Action = [&] { registry->UnregisterCallBack(u"Milk"_s, B.First()); };
    registry->RegisterCallBack(u"Milk"_s, meddler.Handler());
    registry->RegisterCallBack(u"Milk"_s, B.First());
    // The meddler is first on Milk and removes B before B's turn, so B never writes.
    registry->DoCallBack(u"Milk"_s, u"1"_s);
    EXPECT_TRUE(Journal.isEmpty());

    // Adds a handler: it waits for the next message.
    meddler.Action = [&] { registry->RegisterCallBack(u"Milk"_s, A.First()); };
    // A is added during this dispatch but is not called for message 2; message 3 runs the meddler,
    // now without an action, and then A.
    registry->DoCallBack(u"Milk"_s, u"2"_s);
    EXPECT_TRUE(Journal.isEmpty());
    meddler.Action = nullptr;
    registry->DoCallBack(u"Milk"_s, u"3"_s);
    EXPECT_EQ(Journal, QStringList{u"a.first:Milk=3"_s});

    // Removes every handler, itself included, so the channel's entry goes mid-dispatch.
    meddler.Action = [&] {
        registry->UnregisterCallBack(u"Milk"_s, meddler.Handler());
        registry->UnregisterCallBack(u"Milk"_s, A.First());
        registry->UnregisterCallBack(u"Milk"_s, meddler.Handler());
    };
    Journal.clear();
    registry->DoCallBack(u"Milk"_s, u"4"_s);
    EXPECT_TRUE(Journal.isEmpty());
    EXPECT_FALSE(registry->HasChannel(u"Milk"_s));
    // The meddler runs once for each of the four messages; its second removal of itself finds
    // nothing and changes nothing.
    EXPECT_EQ(meddler.Calls, 4);
}

// Registered straight in the registry, a QObject's handlers go with it too: every one of them,
// on every channel, while other objects' handlers stay.
TEST_F(CallBackManagerTest, AQObjectsHandlersGoWhenItIsDestroyed)
{
    class TForm : public QObject
    {
    public:
        explicit TForm(QStringList &AJournal) : FJournal(AJournal) {}
        void OnEvent(const QString &AChannel, const QString &) { FJournal << u"form:"_s + AChannel; }
        void OnOther(const QString &AChannel, const QString &) { FJournal << u"other:"_s + AChannel; }

    private:
        QStringList &FJournal;
    };
    auto registry = CallBackManager();
    auto form = std::make_unique<TForm>(Journal);
    registry->RegisterCallBack(u"Milk"_s, {form.get(), &TForm::OnEvent});
    registry->RegisterCallBack(u"Milk"_s, {form.get(), &TForm::OnOther});
    registry->RegisterCallBack(u"Feed"_s, {form.get(), &TForm::OnEvent});
    registry->RegisterCallBack(u"Feed"_s, A.First());
    registry->DoCallBack(u"Milk"_s, u"1"_s);
    EXPECT_EQ(Journal, (QStringList{u"form:Milk"_s, u"other:Milk"_s}));

    // Destroying the form removes its three handlers; Milk had only the form's, so its channel
    // goes, while Feed keeps A.
    form.reset();
    Journal.clear();
    registry->DoCallBack(u"Milk"_s, u"2"_s);
    registry->DoCallBack(u"Feed"_s, u"3"_s);
    EXPECT_EQ(Journal, QStringList{u"a.first:Feed=3"_s});
    EXPECT_EQ(registry->GetChannels(), QStringList{u"Feed"_s});
}

TEST_F(CallBackManagerTest, NewCallBackIdIsAFreshGuidWithoutBraces)
{
    auto registry = CallBackManager();
    // Uppercase hexadecimal in 8-4-4-4-12 groups, with no braces.
    const QRegularExpression guid(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s);
    const QString first = registry->NewCallBackId();
    EXPECT_TRUE(guid.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, registry->NewCallBackId());
}

TEST_F(CallBackManagerTest, TheSingletonIsSharedUntilReleased)
{
    auto first = CallBackManager();
    first->RegisterCallBack(u"Milk"_s, A.First());
    // Until ReleaseInstance every call returns the same pointer; afterwards a new instance starts
    // with no channels.
    EXPECT_EQ(CallBackManager(), first);
    TCallBackManager::ReleaseInstance();
    EXPECT_NE(CallBackManager(), first);
    EXPECT_FALSE(CallBackManager()->HasChannel(u"Milk"_s));
}

} // namespace

#include "Shared.WebSocketManager.h"

#include "StandinChannelServer.h"
#include "TestCertificate.h"

#include <gtest/gtest.h>

#include <QSslConfiguration>

using namespace Qt::StringLiterals;

// Readable texts in failure messages (found by argument-dependent lookup).
static void PrintTo(const QString &AText, std::ostream *AStream)
{
    *AStream << '"' << AText.toStdString() << '"';
}

namespace {

// Adds a trust anchor to the process's default TLS configuration for one test.
class TTrustedCertificate
{
public:
    // The default configuration is copied before it is changed, so the destructor can restore
    // exactly what was there. The guard must stay alive for as long as connection attempts need
    // the trust.
    explicit TTrustedCertificate(const QSslCertificate &ACertificate)
        : FSaved(QSslConfiguration::defaultConfiguration())
    {
        QSslConfiguration configuration = FSaved;
        configuration.addCaCertificate(ACertificate);
        QSslConfiguration::setDefaultConfiguration(configuration);
    }
    // Restoring the saved configuration keeps the added anchor from reaching later tests or later
    // loop cases.
    ~TTrustedCertificate() { QSslConfiguration::setDefaultConfiguration(FSaved); }

private:
    QSslConfiguration FSaved;
};

class WebSocketManagerTlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Releasing both singletons makes WebSocketManager() create a new instance, with no
        // connection or retry left over from an earlier test.
        TWebSocketManager::ReleaseInstance();
        TCallBackManager::ReleaseInstance();
    }
    void TearDown() override
    {
        TWebSocketManager::ReleaseInstance();
        TCallBackManager::ReleaseInstance();
    }

    static void ConnectTls(quint16 APort)
    {
        // The lambda supplies the text the server later receives in the "sgc@message" frame. The
        // final true is what these tests rely on for a TLS connection.
        WebSocketManager()->Connect(
            u"127.0.0.1"_s, APort, u"restapi"_s, [] { return u"hello"_s; }, true);
    }

    static bool WaitFor(const std::function<bool()> &ACondition, int ATimeoutMs = 10000)
    {
        return TStandinChannelServer::WaitFor(ACondition, ATimeoutMs);
    }
};

TEST_F(WebSocketManagerTlsTest, ConnectsOverTls13ToAVerifiedServer)
{
    const TTestCertificate certificate = MakeTestCertificate(u"Stand-in"_s, {u"localhost"_s}, {u"127.0.0.1"_s});
    TTrustedCertificate trust(certificate.Certificate);
    TStandinChannelServer server(certificate.Certificate, certificate.Key);
    ASSERT_TRUE(server.Start());
    ConnectTls(server.Port());
    // The wait asks for exactly one frame, so a duplicate send would fail the test rather than
    // pass early.
    ASSERT_TRUE(WaitFor([&] { return server.FramesOf(u"sgc@message"_s).size() == 1; }));
    EXPECT_EQ(server.FramesOf(u"sgc@message"_s)[0].Message, u"hello"_s);
    EXPECT_EQ(server.RequestPaths(), QStringList{u"/restapi"_s});
    // One entry in the list means one handshake took place, and it used TLS 1.3.
    EXPECT_EQ(server.TlsProtocols(), QList<QSsl::SslProtocol>{QSsl::TlsV1_3});
}

TEST_F(WebSocketManagerTlsTest, RefusesAServerWhoseCertificateDoesNotVerify)
{
    struct TCase
    {
        const char *Name;
        bool Trusted;
        QStringList DnsNames;
        QStringList IpAddresses;
    };
    // The first case has the right names but an untrusted issuer. The second is trusted but lists
    // no IP address and only a different DNS name, so it cannot match 127.0.0.1.
    const TCase cases[] = {
        {"unknown issuer", false, {u"localhost"_s}, {u"127.0.0.1"_s}},
        {"other host name", true, {u"elsewhere.example"_s}, {}},
    };
    for (const TCase &test : cases) {
        SCOPED_TRACE(test.Name);
        const TTestCertificate certificate = MakeTestCertificate(u"Stand-in"_s, test.DnsNames, test.IpAddresses);
        // A std::optional creates the guard only for trusted cases and destroys it at the end of
        // each iteration.
        std::optional<TTrustedCertificate> trust;
        if (test.Trusted)
            trust.emplace(certificate.Certificate);
        TStandinChannelServer server(certificate.Certificate, certificate.Key);
        ASSERT_TRUE(server.Start());
        auto manager = WebSocketManager();
        ConnectTls(server.Port());
        // Failed handshakes are counted on the server side, so a refusal by the client still shows
        // up here.
        ASSERT_TRUE(WaitFor([&] { return server.FailedHandshakes() >= 1; }));
        EXPECT_EQ(server.ConnectionsAccepted(), 0);
        // An empty client GUID shows that no session was set up.
        EXPECT_TRUE(manager->GetClientGuid().isEmpty());
        // Disconnecting stops this case's retries before the next case starts its own server.
        manager->Disconnect();
    }
}

TEST_F(WebSocketManagerTlsTest, ARefusedHandshakeIsRetriedByTheWatchdog)
{
    // The certificate names only the IP address, and it is not yet trusted, so the first handshake
    // must fail.
    const TTestCertificate certificate = MakeTestCertificate(u"Stand-in"_s, {}, {u"127.0.0.1"_s});
    TStandinChannelServer server(certificate.Certificate, certificate.Key);
    ASSERT_TRUE(server.Start());
    ConnectTls(server.Port());
    ASSERT_TRUE(WaitFor([&] { return server.FailedHandshakes() >= 1; }));

    // Once the server's certificate verifies, the next attempt gets through.
    TTrustedCertificate trust(certificate.Certificate);
    // Connect is not called again. The frame can arrive only through the manager's own retry after
    // trust was added.
    ASSERT_TRUE(WaitFor([&] { return server.FramesOf(u"sgc@message"_s).size() == 1; }));
    EXPECT_EQ(server.ConnectionsAccepted(), 1);
}

} // namespace

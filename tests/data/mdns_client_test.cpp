/*
 * Asks MdnsClient for DNS records, first from a responder that publishes one player, then for
 * names nobody publishes. Each coroutine makes its own client on bindLibrarySocket and must start
 * it before asking, since a lookup on an unstarted client throws. resolve() feeds each answer into
 * the next question: PTR gives the instance, SRV its host and port, A the address, TXT the
 * properties. limits() and deletedWhileOpen() check that an unanswered lookup still ends, by time
 * limit, stop or deletion.
 */
#include "data/services/mdns_client.h"
#include "data/services/mdns_socket_factory.h"

#include "mdns_test_network.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtNetwork/QUdpSocket>
#include <QtTest/QtTest>

namespace {

QUdpSocket *bindLibrarySocket(const QHostAddress &address, quint16 port, bool reuseAddress, int ttl, MdnsSocketError *error)
{
    MdnsSocketFactory::Options options;
    options.reuseAddress = reuseAddress;
    options.multicastTtl = ttl;
    return MdnsSocketFactory::bind(address, port, options, error);
}

// The two-argument arg() fills %1 and %2 in one pass, then the port takes %3 and props goes in
// last, so a percent sign inside props is never taken for a marker. Nothing is escaped: name and
// server must hold no quotes, and props must already be a JSON object.
QString player(const QString &name, const QString &server, const QString &props, int port = 5000)
{
    return QStringLiteral(R"({"name":"%1","server":"%2","port":%3,"properties":%4})").arg(name, server).arg(port).arg(props);
}

} // namespace

// The query client against a stock responder on the other end of a veth pair.
class MdnsClientTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A skip raised here makes Qt Test skip all the test functions of the class.
    void initTestCase()
    {
        auto &net = MdnsTestNetwork::instance();
        if (!net.available())
            QSKIP(qPrintable(net.reason()));
    }

    void resolvesAPublishedPlayer()
    {
        QString error;
        auto peer = MdnsTestNetwork::instance().startZeroconfPeer(
            {player(QStringLiteral("Kitchen Player"), QStringLiteral("kitchen-player.local."),
                    QStringLiteral(R"({"device_model":"VX-200","sn":"SN0002","common_ip":"10.77.0.2"})"), 5010)},
            &error);
        QVERIFY2(peer, qPrintable(error));
        VH_RUN_CORO(resolve());
        MdnsTestNetwork::stopPeer(peer.get());
    }

    void lookupsEndAtTheirLimitAndOnStop()
    {
        VH_RUN_CORO(limits());
    }

    // A scanner deletes its client with questions still open; their callers must go on.
    void deletingTheClientEndsOpenLookups()
    {
        VH_RUN_CORO(deletedWhileOpen());
    }

private:
    // Does not touch the client after the co_await, so it can resume once the client is gone. The
    // 60 s limit keeps the lookup open well past the deletion at 50 ms.
    static QCoro::Task<QList<DnsRecord>> askNobody(MdnsClient *client)
    {
        MdnsClient::LookupOptions slow;
        slow.timeLimit = std::chrono::seconds(60);
        co_return co_await client->lookup(QStringLiteral("Nobody._vlmctrl._tcp"), DnsType::SRV, slow);
    }

    QCoro::Task<> deletedWhileOpen()
    {
        auto *client = new MdnsClient(&bindLibrarySocket);
        client->start();
        // Armed before the await, because the coroutine is suspended when the deletion has to
        // happen. The lambda is the client's only owner.
        QTimer::singleShot(50, [client] { delete client; });
        const QList<DnsRecord> answers = co_await askNobody(client);
        VH_CO_VERIFY(answers.isEmpty());
    }

    QCoro::Task<> resolve()
    {
        MdnsClient client(&bindLibrarySocket);
        client.start();
        const auto ptrs = co_await client.lookup(QStringLiteral("_vlmctrl._tcp"), DnsType::PTR);
        VH_CO_COMPARE(ptrs.size(), 1);
        VH_CO_COMPARE(ptrs[0].dataName, QStringLiteral("Kitchen Player._vlmctrl._tcp.local"));

        MdnsClient::LookupOptions first;
        first.firstOnly = true;
        const auto srv = co_await client.lookup(ptrs[0].dataName, DnsType::SRV, first);
        VH_CO_COMPARE(srv.size(), 1);
        VH_CO_COMPARE(srv[0].port, quint16(5010));
        // The peer was given the server name with a trailing dot; the record must come back
        // without it.
        VH_CO_COMPARE(srv[0].dataName, QStringLiteral("kitchen-player.local"));

        const auto a = co_await client.lookup(srv[0].dataName, DnsType::A);
        VH_CO_COMPARE(a.size(), 1);
        VH_CO_COMPARE(a[0].address, QHostAddress(MdnsTestNetwork::peerAddress()));

        const auto txt = co_await client.lookup(ptrs[0].dataName, DnsType::TXT);
        VH_CO_COMPARE(txt.size(), 1);
        VH_CO_VERIFY(txt[0].texts.contains("device_model=VX-200"));
        VH_CO_VERIFY(txt[0].texts.contains("sn=SN0002"));
    }

    QCoro::Task<> limits()
    {
        MdnsClient client(&bindLibrarySocket);
        bool threw = false;
        try {
            co_await client.lookup(QStringLiteral("x"), DnsType::A);
        } catch (const MdnsSocketError &) {
            threw = true;
        }
        VH_CO_VERIFY2(threw, "a lookup before start fails");

        client.start();
        MdnsClient::LookupOptions shortLimit;
        shortLimit.timeLimit = std::chrono::milliseconds(200);
        QElapsedTimer t;
        t.start();
        const auto none = co_await client.lookup(QStringLiteral("nobody._vlmctrl._tcp.local"), DnsType::SRV, shortLimit);
        VH_CO_VERIFY(none.isEmpty());
        // An empty list alone could also mean an immediate return. The elapsed time shows that the
        // lookup waited, with 50 ms of slack below its 200 ms limit for timer inaccuracy.
        VH_CO_VERIFY(t.elapsed() >= 150);

        // A stop ends the open lookups at once.
        QTimer::singleShot(50, &client, [&client] { client.stop(); });
        t.restart();
        MdnsClient::LookupOptions longLimit;
        // Far above the 2000 ms bound below, so a lookup that ignored the stop at 50 ms and ran to
        // its limit would fail the check.
        longLimit.timeLimit = std::chrono::seconds(5);
        co_await client.lookup(QStringLiteral("nobody.local"), DnsType::A, longLimit);
        VH_CO_VERIFY(t.elapsed() < 2000);
    }
};

VH_TEST_CLASS(MdnsClientTest)
#include "mdns_client_test.moc"

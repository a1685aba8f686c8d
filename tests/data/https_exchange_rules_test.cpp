/*
 * Checks how runHttpsExchange treats redirects, cancellation and plain GET requests against a
 * local peer with scripted behaviour. exchangeWith runs one exchange to its end and returns the
 * outcome, and the tests compare that with the requests and connections the peer has seen. A hook
 * may run while the exchange is waiting, which is how a token is cancelled or an owner deleted in
 * the middle of a reply.
 */
#include "data/services/https_exchange.h"
#include "support/coro_test.h"
#include "support/hostile_http_peer.h"
#include "support/test_registry.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkRequest>
#include <QtTest/QtTest>

using namespace std::chrono_literals;
using vhtest::HostileHttpPeer;
using Mode = HostileHttpPeer::Mode;
using Failure = HttpsExchange::Failure;

namespace {

// Two loopback addresses, so that a redirect from one to the other changes the host without
// leaving the machine.
const QString kPeer = QStringLiteral("127.0.213.40");
const QString kElsewhere = QStringLiteral("127.0.213.41");

// Blocks until the exchange is over, which keeps the local client alive for as long as it is used.
// The budget of 20000 ms is larger than the three 5000 ms limits together, so the exchange's own
// limits come first.
HttpsExchange exchangeWith(const QString &url, HttpsRules rules, std::function<void()> whileWaiting = {})
{
    QNetworkAccessManager client;
    HttpsExchange out;
    vhtest::runCoro(
        [&]() -> QCoro::Task<> {
            // A QCoro task starts running when it is called, so the exchange is already under way
            // when the hook runs, before the await.
            QCoro::Task<HttpsExchange> task = runHttpsExchange(client, QNetworkRequest(QUrl(url)), "GET", QByteArray(), nullptr,
                                                               HttpsLimits{5000ms, 5000ms, 5000ms}, HttpsTrust(), std::move(rules));
            if (whileWaiting)
                whileWaiting();
            out = co_await std::move(task);
        },
        vhtest::waitBudget(20000));
    return out;
}

// Calls the action once the peer has read a request head.
void onceRequested(const HostileHttpPeer &peer, std::function<void()> action)
{
    // The timer has no parent and disposes of itself after the first request. It uses deleteLater
    // because it is still inside its own signal at that point. The peer is held by reference and
    // must outlive it.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &peer, action] {
        if (peer.requests().isEmpty())
            return;
        poll->deleteLater();
        action();
    });
    poll->start(10);
}

} // namespace

// The rules an exchange follows besides its limits: where a redirect may lead, how a cancel token
// or the owner going ends it, and the plain GET that some callers send.
class HttpsExchangeRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void redirects_data()
    {
        QTest::addColumn<bool>("sameOrigin");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("message");
        // With the rule off, the 302 is reported as a bad response with its status. With it on,
        // the redirect is refused by host name and no status is given.
        QTest::newRow("manual") << false << int(Failure::badResponse) << QString();
        QTest::newRow("same origin") << true << int(Failure::refusedRedirect) << QStringLiteral("Redirect to another host refused: ") + kElsewhere;
    }
    void redirects()
    {
        QFETCH(bool, sameOrigin);
        QFETCH(int, failure);
        QFETCH(QString, message);
        HostileHttpPeer peer{Mode::redirect};
        QVERIFY(peer.listen(QHostAddress(kPeer)));
        HostileHttpPeer elsewhere{Mode::answer};
        QVERIFY(elsewhere.listen(QHostAddress(kElsewhere)));
        peer.setLocation(elsewhere.baseUrl().toUtf8() + "/next?token=secret");
        HttpsRules rules;
        rules.sameOriginRedirects = sameOrigin;
        const HttpsExchange out = exchangeWith(peer.baseUrl() + QStringLiteral("/first"), std::move(rules));
        QCOMPARE(int(out.failure), failure);
        QVERIFY2(out.clientMessage.startsWith(message), qPrintable(out.clientMessage));
        // The target's query string must not show up in a message that may be displayed.
        QVERIFY(!out.clientMessage.contains(QLatin1String("secret")));
        QVERIFY(out.status == (sameOrigin ? std::nullopt : std::optional<int>(302)));
        QCOMPARE(peer.requests().size(), 1);
        // Under neither rule may the second host be contacted.
        QVERIFY(elsewhere.requests().isEmpty());
    }

    // A token cancelled beforehand sends nothing; one cancelled, or an owner deleted, while the
    // reply drips in ends the exchange at once and closes its connection.
    void cancelling_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("token before") << QStringLiteral("token before");
        QTest::newRow("token during") << QStringLiteral("token during");
        QTest::newRow("owner going") << QStringLiteral("owner");
    }
    void cancelling()
    {
        QFETCH(QString, how);
        HostileHttpPeer peer{Mode::drip};
        QVERIFY(peer.listen(QHostAddress(kPeer)));
        CancelToken token;
        auto *owner = new QObject;
        HttpsRules rules;
        if (how == u"owner")
            rules.owner = owner;
        else
            rules.cancel = token;
        // The rules already hold their copy of the token, so this relies on copies sharing one
        // cancelled state.
        if (how == u"token before")
            token.cancel();
        const HttpsExchange out = exchangeWith(peer.baseUrl() + QStringLiteral("/slow"), std::move(rules), [&] {
            if (how == u"token during")
                onceRequested(peer, [token]() mutable { token.cancel(); });
            if (how == u"owner")
                onceRequested(peer, [owner] { delete owner; });
        });
        // In the owner case the hook has deleted the object already, and a second delete would be
        // an error.
        if (how != u"owner")
            delete owner;
        QCOMPARE(int(out.failure), int(Failure::cancelled));
        QCOMPARE(peer.requests().size(), how == u"token before" ? 0 : 1);
        // The peer notices the closed connection only when its events are handled, hence the wait
        // instead of a direct comparison.
        QTRY_COMPARE_WITH_TIMEOUT(peer.openConnections(), 0, vhtest::waitBudget(5000));
    }

    // A plain GET carries no body and so no length; a custom GET keeps its empty one.
    void plainGet_data()
    {
        QTest::addColumn<bool>("plain");
        QTest::newRow("plain") << true;
        QTest::newRow("custom") << false;
    }
    void plainGet()
    {
        QFETCH(bool, plain);
        HostileHttpPeer peer{Mode::answer};
        QVERIFY(peer.listen(QHostAddress(kPeer)));
        HttpsRules rules;
        rules.plainGet = plain;
        const HttpsExchange out = exchangeWith(peer.baseUrl() + QStringLiteral("/get"), std::move(rules));
        QVERIFY2(out.ok(), qPrintable(out.clientMessage));
        QCOMPARE(peer.requests().size(), 1);
        QVERIFY(peer.requests().first().startsWith("GET /get "));
        // The header is seen exactly when the rule is off, so one comparison covers both rows.
        QCOMPARE(peer.sawHeader("Content-Length"), !plain);
    }
};
VH_TEST_CLASS(HttpsExchangeRulesTest)

#include "https_exchange_rules_test.moc"

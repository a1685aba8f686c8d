/*
 * Runs one web-API call against a loopback peer that misbehaves in four ways and checks that the
 * call ends in the expected error text. Each data row pairs a peer mode with the start of an error
 * message; requests() starts two peers, points the API override at the first, makes the call and
 * then looks at what both peers received. The tokens and the override are set through static
 * calls, so they outlast a single row, and initTestCase has to set the tokens before the first
 * one.
 */
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/data/services/apple_music_service.h"

#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"

#include "support/coro_test.h"
#include "support/hostile_http_peer.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace std::chrono_literals;
using vhtest::HostileHttpPeer;
using Mode = HostileHttpPeer::Mode;

namespace {

// Two different loopback addresses, so that the redirect counts as a move to another host and not
// just to another port.
const QString kPeer = QStringLiteral("127.0.213.21");
const QString kElsewhere = QStringLiteral("127.0.213.22");
const QStringList kLibrary{QStringLiteral("v1"), QStringLiteral("me"), QStringLiteral("library"), QStringLiteral("songs")};

void pointApiAt(const QString &base)
{
    // A failing QVERIFY returns from this helper only; the calling function carries on with the
    // failure already recorded.
    QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, base, PreferencesUtils::instance(), SecretStore::instance()));
}

} // namespace

// The web-API client, with both tokens, against a peer whose body never ends, drips or declares
// a terabyte, and against one that redirects to a second peer on another address: each request
// fails with the client's error, and neither token reaches the second peer.
class AppleMusicTransportBoundsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppleMusicLocalConfig::setRuntimeTokens(QStringLiteral("dev-token"), QStringLiteral("1.0"), QStringLiteral("user-token")); }
    void cleanupTestCase()
    {
        pointApiAt(QString());
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
    }

    void requests_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("error");
        // The limit in the message is 8 * 1024 * 1024 bytes, or 8 MiB.
        QTest::newRow("endless") << int(Mode::endless) << QStringLiteral("Apple Music 请求失败: Reply larger than 8388608 bytes");
        QTest::newRow("drip") << int(Mode::drip) << QStringLiteral("Apple Music 请求超时");
        QTest::newRow("declared") << int(Mode::huge) << QStringLiteral("Apple Music 请求失败: Reply larger than 8388608 bytes");
        QTest::newRow("redirect") << int(Mode::redirect) << QStringLiteral("Apple Music 请求失败: Redirect to another host refused: ") + kElsewhere;
    }
    void requests()
    {
        QFETCH(int, mode);
        QFETCH(QString, error);
        HostileHttpPeer peer{Mode(mode)};
        QVERIFY(peer.listen(QHostAddress(kPeer)));
        HostileHttpPeer elsewhere{Mode::answer};
        QVERIFY(elsewhere.listen(QHostAddress(kElsewhere)));
        peer.setLocation(elsewhere.baseUrl().toUtf8() + "/v1/me/library/songs");
        // Set before the service is built, so the address is in place whether it is read at
        // construction or at the call.
        pointApiAt(peer.baseUrl());
        AppleMusicService service;
        service.setTimeouts({500ms, 500ms, 500ms});
        QString failure;
        vhtest::runCoro(
            [&]() -> QCoro::Task<> {
                try {
                    co_await service._get(kLibrary, {}, false, true);
                } catch (const ServiceError &e) {
                    // Drops the prefix by its length, 15 characters, without checking that it is
                    // there.
                    failure = e.failure().message.mid(QStringLiteral("HttpException: ").size());
                }
            },
            vhtest::waitBudget(20000));
        // A call that succeeds leaves failure empty, which starts with none of the expected texts,
        // so it fails here too.
        QVERIFY2(failure.startsWith(error), qPrintable(failure));
        // The tokens went to the address asked, and nothing to the one it pointed at.
        QCOMPARE(peer.requests().size(), 1);
        // Shows that the request did carry both tokens; without this the empty second peer would
        // prove little.
        QVERIFY(peer.sawHeader("Authorization") && peer.sawHeader("Music-User-Token"));
        QVERIFY(elsewhere.requests().isEmpty());
        // Sockets close through the event loop, so the count is polled instead of read once.
        QTRY_COMPARE_WITH_TIMEOUT(peer.openConnections(), 0, vhtest::waitBudget(5000));
    }
};
VH_TEST_CLASS(AppleMusicTransportBoundsTest)

#include "apple_music_transport_bounds_test.moc"

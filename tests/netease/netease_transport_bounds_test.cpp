#include "netease_support.h"

#include "neteasemusic/data/images/netease_image_fetcher.h"
#include "support/coro_test.h"
#include "support/hostile_http_peer.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace std::chrono_literals;
using vhtest::HostileHttpPeer;
using Mode = HostileHttpPeer::Mode;

namespace {

const QString kNeteaseTransportBoundsPlayer = QStringLiteral("127.0.213.10");
const QString kNeteaseTransportBoundsFake = QStringLiteral("127.0.213.11");
const QString kPeer = QStringLiteral("127.0.213.12");
const QString kElsewhere = QStringLiteral("127.0.213.13");
const QString kNeteaseTransportBoundsProfile = QStringLiteral("/openapi/music/basic/user/profile/get/v2");

} // namespace

// The cloud-music web API and its image fetches against a peer whose body never ends or drips,
// and against one that redirects to another host with the signed query: each fails with the
// client's error, the call ends, and nothing reaches the other host.
class NetEaseTransportBoundsTest : public QObject {
    Q_OBJECT
    vhtest::NetEaseRig rig;
    // One service for every row: its first signed request makes its key pair.
    std::unique_ptr<NetEaseMusicHomeService> m_service;

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(rig.start(kNeteaseTransportBoundsPlayer, kNeteaseTransportBoundsFake, &error), qPrintable(error));
        m_service = std::make_unique<NetEaseMusicHomeService>();
        m_service->setTimeouts({1000ms, 500ms, 1000ms, std::nullopt});
    }
    void cleanupTestCase()
    {
        vhtest::NetEaseRig::setConfig(ConfigKeys::neteaseOpenApiBaseUrl, rig.fake->baseUrl());
        NetEaseImageFetcher::setLimitsForTesting({});
        m_service.reset();
        rig.stop();
    }
    void init() { rig.reset(); }

    void openApi_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("error");
        QTest::newRow("endless") << int(Mode::endless) << QStringLiteral("NetEase OpenAPI Reply larger than 8388608 bytes: ") + kNeteaseTransportBoundsProfile;
        QTest::newRow("drip") << int(Mode::drip) << QStringLiteral("NetEase OpenAPI receive timed out after 500 ms: ") + kNeteaseTransportBoundsProfile;
        QTest::newRow("declared") << int(Mode::huge) << QStringLiteral("NetEase OpenAPI Reply larger than 8388608 bytes: ") + kNeteaseTransportBoundsProfile;
        QTest::newRow("redirect") << int(Mode::redirect) << QStringLiteral("NetEase OpenAPI Redirect to another host refused: ") + kElsewhere;
    }
    void openApi()
    {
        QFETCH(int, mode);
        QFETCH(QString, error);
        HostileHttpPeer peer{Mode(mode)};
        QVERIFY(peer.listen(QHostAddress(kPeer)));
        HostileHttpPeer elsewhere{Mode::answer};
        QVERIFY(elsewhere.listen(QHostAddress(kElsewhere)));
        peer.setLocation(elsewhere.baseUrl().toUtf8() + kNeteaseTransportBoundsProfile.toUtf8() + "?accessToken=user-tok");
        vhtest::NetEaseRig::setConfig(ConfigKeys::neteaseOpenApiBaseUrl, peer.baseUrl());
        QString failure;
        vhtest::runCoro(
            [&]() -> QCoro::Task<> {
                failure = co_await vhtest::failureOf(m_service->_openApiGet(kNeteaseTransportBoundsProfile, QStringLiteral("user-tok"), QStringLiteral("{}"), false));
            },
            vhtest::waitBudget(20000));
        QVERIFY2(failure.startsWith(error), qPrintable(failure));
        QCOMPARE(peer.requests().size(), 1);
        QVERIFY(elsewhere.requests().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(peer.openConnections(), 0, vhtest::waitBudget(5000));
    }

    void images_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("error");
        QTest::newRow("endless") << int(Mode::endless) << QStringLiteral("NetEase image response exceeded 5242880 bytes");
        QTest::newRow("drip") << int(Mode::drip) << QStringLiteral("NetEase image request failed: Request timed out after 1.5s (");
    }
    void images()
    {
        QFETCH(int, mode);
        QFETCH(QString, error);
        HostileHttpPeer peer{Mode(mode)};
        peer.setContentType("image/png");
        QVERIFY(peer.listen(QHostAddress(kPeer)));
        // The phase limit restarts with every chunk of the drip; only the overall one ends it.
        NetEaseImageFetcher::setLimitsForTesting({500, 5242880, 1500});
        QObject context;
        std::optional<NetEaseImageFetcher::Result> result;
        NetEaseImageFetcher::fetch(peer.baseUrl() + QStringLiteral("/cover.png"), &context,
                                   [&](const NetEaseImageFetcher::Result &r) { result = r; });
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), vhtest::waitBudget(10000));
        QVERIFY2(result->error.startsWith(error), qPrintable(result->error));
        QVERIFY(!result->bytes);
        QTRY_COMPARE_WITH_TIMEOUT(peer.openConnections(), 0, vhtest::waitBudget(5000));
    }
};
VH_TEST_CLASS(NetEaseTransportBoundsTest)

#include "netease_transport_bounds_test.moc"

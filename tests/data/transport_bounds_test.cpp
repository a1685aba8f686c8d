#include "core/utils/error_text.h"
#include "data/models/service_info.h"
#include "data/services/device_clients.h"
#include "data/services/api_stream_reply.h"
#include "data/services/multi_room_service.h"
#include "data/services/version_service.h"
#include "support/coro_test.h"
#include "support/hostile_http_peer.h"
#include "support/support_https_fake.h"
#include "support/test_registry.h"

#include <QtNetwork/QSslKey>
#include <QtTest/QtTest>

using namespace std::chrono_literals;
using vhtest::HostileHttpPeer;
using Mode = HostileHttpPeer::Mode;

namespace {

const QString kPeer = QStringLiteral("127.0.213.1");
constexpr qint64 kJsonCap = 8LL * 1024 * 1024;
constexpr qint64 kLibraryCap = 64LL * 1024 * 1024;
// What a peer may have written past the cap by the time the client stops: the client's and the
// kernel's buffers, nowhere near what an unbounded read takes in.
constexpr qint64 kSlack = 32LL * 1024 * 1024;

QString textOf(std::exception_ptr failure)
{
    return failure ? errorText(failure) : QString();
}

// One request of each client kind to the peer; the text it failed with, empty when it succeeded.
QCoro::Task<QString> runClient(QString client, QString base)
{
    std::exception_ptr failure;
    try {
        if (client == u"player") {
            ApiRequest request;
            request.path = base + QStringLiteral("/music/settings");
            request.connectTimeout = 1000ms;
            request.receiveTimeout = 500ms;
            co_await DeviceClients::instance().http().send(std::move(request));
        } else if (client == u"player stream") {
            ApiRequest request;
            request.path = base + QStringLiteral("/music/stream");
            request.replyType = ApiRequest::ReplyType::bytes;
            request.overallTimeout = 1500ms;
            std::unique_ptr<ApiStreamReply> reply = DeviceClients::instance().http().openStream(std::move(request));
            co_await reply->waitForHead(5000ms);
            // Read and dropped, as a reader that stopped waiting does.
            while (co_await reply->readChunk(5000ms, QStringLiteral("no chunk")))
                ;
        } else if (client == u"song list") {
            co_await DeviceClients::instance().library().getMusicListBody(0, 200, std::nullopt, std::nullopt);
        } else if (client == u"multi-room") {
            MultiRoomService service;
            co_await service.getState(kPeer, 1500ms);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    co_return textOf(failure);
}

} // namespace

// Every client against a peer whose body never ends, trickles in a byte at a time or declares a
// length past the cap: the request fails at its cap or its overall deadline with the client's
// error, and the call ends. The HTTPS exchange (Kugou, the update check, support) over TLS.
class TransportBoundsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { DeviceClients::instance().http().clearMdnsDevice(); }

    void playerClients_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("error");
        QTest::addColumn<qint64>("cap");
        const QString tooLarge = QStringLiteral("Reply larger than 8388608 bytes");
        QTest::newRow("player endless") << "player" << int(Mode::endless) << tooLarge << kJsonCap;
        QTest::newRow("player drip") << "player" << int(Mode::drip) << QStringLiteral("Request timed out after 1.5s") << qint64(0);
        QTest::newRow("player declared") << "player" << int(Mode::huge) << tooLarge << qint64(0);
        QTest::newRow("player stream endless") << "player stream" << int(Mode::endless) << tooLarge << kJsonCap;
        QTest::newRow("player stream drip") << "player stream" << int(Mode::drip) << QStringLiteral("Request timed out after 1.5s")
                                            << qint64(0);
        QTest::newRow("song list endless") << "song list" << int(Mode::endless)
                                           << QStringLiteral("获取音乐列表失败: Reply larger than 67108864 bytes") << kLibraryCap;
        QTest::newRow("multi-room endless") << "multi-room" << int(Mode::endless) << QStringLiteral("房间联动响应格式错误") << kJsonCap;
        QTest::newRow("multi-room drip") << "multi-room" << int(Mode::drip) << QStringLiteral("无法连接设备的房间联动服务") << qint64(0);
    }
    void playerClients()
    {
        QFETCH(QString, client);
        QFETCH(int, mode);
        QFETCH(QString, error);
        QFETCH(qint64, cap);
        HostileHttpPeer peer{Mode(mode)};
        // The song list and the multi-room service reach the player at its own port.
        QVERIFY(peer.listen(QHostAddress(kPeer), 5000));
        if (client == u"song list")
            DeviceClients::instance().http().setMdnsDevice(ServiceInfo::fromAddress(kPeer, QStringLiteral("hostile")));
        QString failure;
        vhtest::runCoro(
            [&]() -> QCoro::Task<> {
                failure = co_await runClient(client, peer.baseUrl());
            },
            vhtest::waitBudget(20000));
        QVERIFY2(failure.contains(error), qPrintable(failure));
        if (cap > 0)
            QVERIFY2(peer.bodyBytesSent() < cap + kSlack, qPrintable(QString::number(peer.bodyBytesSent())));
        QTRY_COMPARE_WITH_TIMEOUT(peer.openConnections(), 0, vhtest::waitBudget(5000));
    }

    void httpsExchange_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("error");
        QTest::newRow("endless") << int(Mode::endless) << QStringLiteral("网络请求失败: Reply larger than 8388608 bytes");
        QTest::newRow("drip") << int(Mode::drip) << QStringLiteral("网络请求失败: Request timed out after 2.5s");
        QTest::newRow("declared") << int(Mode::huge) << QStringLiteral("网络请求失败: Reply larger than 8388608 bytes");
    }
    void httpsExchange()
    {
        QFETCH(int, mode);
        QFETCH(QString, error);
        vhtest::TestCertificates certs;
        QVERIFY(certs.make(QStringLiteral("127.0.213.2")));
        QFile keyFile(certs.path(QStringLiteral("server.key")));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        const QSslKey key(&keyFile, QSsl::Ec);
        HostileHttpPeer peer{Mode(mode)};
        QVERIFY(peer.listenTls(QHostAddress(QStringLiteral("127.0.213.2")), certs.certificate(QStringLiteral("server")), key));
        VersionService service;
        VersionService::Options options;
        options.baseUrl = QUrl(peer.baseUrl());
        options.extraAuthorities = {certs.certificate(QStringLiteral("ca"))};
        // Each phase's limit restarts with progress; a drip of a byte every 50 ms never breaks one.
        options.limits = HttpsLimits{1000ms, 1000ms, 500ms};
        service.setOptions(options);
        QString failure;
        vhtest::runCoro(
            [&]() -> QCoro::Task<> {
                std::exception_ptr caught;
                try {
                    co_await service.checkForUpdate();
                } catch (...) {
                    caught = std::current_exception();
                }
                failure = textOf(caught);
            },
            vhtest::waitBudget(20000));
        QVERIFY2(failure == error, qPrintable(failure));
        if (mode == int(Mode::endless))
            QVERIFY2(peer.bodyBytesSent() < kJsonCap + kSlack, qPrintable(QString::number(peer.bodyBytesSent())));
        // The transfer itself ends too, not only the wait for it.
        QTRY_COMPARE_WITH_TIMEOUT(peer.openConnections(), 0, vhtest::waitBudget(5000));
    }
};
VH_TEST_CLASS(TransportBoundsTest)

#include "transport_bounds_test.moc"

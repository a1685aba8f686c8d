#include "core/utils/large_reply.h"
#include "data/services/device_clients.h"
#include "kugoumusic/data/device/kugou_device_commands.h"

#include "device_simulator.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QTimer>
#include <QtTest/QtTest>

using json = nlohmann::ordered_json;

namespace {

const QString kLargeRepliesHost = QStringLiteral("127.0.91.3");

// Counts the ticks of a timer on this thread that came while a reply was read on a worker: the
// thread was free to draw during the read.
struct UiTicksDuringWorkerRead {
    QTimer timer;
    int ticks = 0;
    UiTicksDuringWorkerRead()
    {
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (LargeReply::readsInFlight() > 0)
                ++ticks;
        });
        timer.start();
    }
};

// A bridge reply of about a megabyte: a quality list of the given length.
QByteArray longQualityReply(int entries)
{
    json list = json::array();
    for (int i = 0; i < entries; ++i)
        list.push_back(json{{"key", "q" + std::to_string(i)}, {"label", "Quality " + std::to_string(i)}});
    return QByteArray::fromStdString(json{{"code", 0}, {"data", {{"qualities", std::move(list)}}}}.dump());
}

} // namespace

// A long reply of the player is decoded, logged and normalised on a worker thread and reaches the
// caller whole.
class ApiLargeRepliesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    DeviceClients &api = DeviceClients::instance();
    KugouDeviceCommands &kugouDevice = KugouDeviceCommands::instance();

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kLargeRepliesHost);
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        api.http().clearMdnsDevice();
        m_sim.reset();
    }

    void init()
    {
        m_sim->http().clearFaults();
        api.http().clearBonsoirDevice();
        api.http().setMdnsDevice(ServiceInfo{.name = QStringLiteral("Den"), .hostName = kLargeRepliesHost, .address = kLargeRepliesHost, .port = 5000});
    }

    void longBridgeReplyReadOffTheUiThread()
    {
        vhtest::runCoro([this] { return longBridgeReplyReadOffTheUiThreadBody(); }, vhtest::waitBudget(20000));
    }
    QCoro::Task<> longBridgeReplyReadOffTheUiThreadBody()
    {
        constexpr int kEntries = 25000;
        const QByteArray body = longQualityReply(kEntries);
        VH_CO_VERIFY(LargeReply::isLarge(body.size()));
        m_sim->http().setFault(QStringLiteral("/kugou/music/quality"), devicesim::Fault::withBody(body));
        UiTicksDuringWorkerRead watch;
        QCoro::Task<std::optional<json>> call = kugouDevice.quality(QStringLiteral("kg_vh_quality"), kLargeRepliesHost);
        const std::optional<json> reply = co_await std::move(call);
        VH_CO_VERIFY(reply.has_value());
        const json &qualities = reply->at("data").at("qualities");
        VH_CO_COMPARE(int(qualities.size()), kEntries);
        VH_CO_COMPARE(qualities.back().at("label"), json("Quality " + std::to_string(kEntries - 1)));
        VH_CO_VERIFY2(watch.ticks > 0, "the UI thread never ran while the reply was read");
        VH_CO_COMPARE(LargeReply::readsInFlight(), 0);
    }
};
VH_TEST_CLASS(ApiLargeRepliesTest)

#include "api_large_replies_test.moc"

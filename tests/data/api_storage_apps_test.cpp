#include "data/models/streaming_apps_response.h"
#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "sim_storage_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using json = nlohmann::ordered_json;
using devicesim::Fault;

namespace {

const QString kApiStorageAppsHost = QStringLiteral("127.0.0.191");

ServiceInfo device(const QString &address)
{
    return ServiceInfo{.name = QStringLiteral("Den"), .hostName = address, .address = address, .port = 5000};
}

Fault once(Fault fault)
{
    fault.remaining = 1;
    return fault;
}

QStringList queryKeys(const devicesim::RecordedRequest &r)
{
    QStringList keys;
    for (const auto &item : r.query.queryItems(QUrl::FullyDecoded))
        keys.append(item.first);
    return keys;
}

json entries(std::initializer_list<std::pair<const char *, const char *>> list)
{
    json out = json::array();
    for (const auto &[name, install] : list)
        out.push_back({{"app_name", name}, {"install", install}});
    return out;
}

json entry(const char *name, const char *install)
{
    json out = json::object();
    out["app_name"] = name;
    out["install"] = install;
    return out;
}

} // namespace

// The player's installed apps: the device's mixed group shapes normalised, and app launches.
class ApiStorageAppsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    DeviceClients &api = DeviceClients::instance();

    devicesim::RecordedRequest lastRequest(const QString &path)
    {
        const auto requests = m_sim->requests(path);
        return requests.isEmpty() ? devicesim::RecordedRequest() : requests.last();
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kApiStorageAppsHost);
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
        m_sim->http().clearRequests();
        m_sim->storage() = devicesim::SimStorage();
        api.http().clearBonsoirDevice();
        api.http().setMdnsDevice(device(kApiStorageAppsHost));
    }

    void normalizeGroup_data()
    {
        QTest::addColumn<QByteArray>("group");
        QTest::addColumn<QByteArray>("expected");
        const auto row = [](const char *name, const char *group, const json &expected) {
            QTest::newRow(name) << QByteArray(group) << QByteArray::fromStdString(expected.dump());
        };
        row("trimmed app_name, install in capitals", R"({"k":{"app_name":"  Kugou HiFi ","install":"TRUE"}})",
            entries({{"Kugou HiFi", "true"}}));
        row("object without install", R"({"Tidal":{"app_name":"Tidal"}})", entries({{"Tidal", "false"}}));
        row("boolean and number values", R"({"A":true,"B":1,"C":"Yes "})", entries({{"A", "true"}, {"B", "false"}, {"C", "yes "}}));
        row("null install kept as the source", R"({"A":{"install":null}})", entries({{"A", "false"}}));
        row("blank key named by app_name", R"({"  ":{"app_name":"Named","install":true}})", entries({{"Named", "true"}}));
        row("blank key with a boolean is dropped", R"({"  ":true,"B":false})", entries({{"B", "false"}}));
        row("array skips nameless and non-objects", R"([{"app_name":"A","install":"true"},{"install":"true"},{"app_name":"  "},"x",{"app_name":" B "}])",
            entries({{"A", "true"}, {"B", "false"}}));
        row("text group", R"("stream")", json::array());
        row("number group", "7", json::array());
        row("no group", "null", json::array());
    }
    void normalizeGroup()
    {
        QFETCH(QByteArray, group);
        QFETCH(QByteArray, expected);
        const json normalized = StreamingAppsClient::normalizeStreamingAppsPayload(json::parse(group.toStdString()));
        QCOMPARE(QByteArray::fromStdString(normalized.dump()), expected);
    }

    void appList() { VH_RUN_CORO(appListBody()); }
    QCoro::Task<> appListBody()
    {
        const std::optional<json> apps = co_await api.streamingApps().getStreamingApps();
        VH_CO_VERIFY(apps.has_value());
        VH_CO_COMPARE(queryKeys(lastRequest(QStringLiteral("/apps/search"))), QStringList{QStringLiteral("ip")});
        QStringList groups;
        for (auto it = apps->begin(); it != apps->end(); ++it)
            groups.append(QString::fromStdString(it.key()));
        VH_CO_COMPARE(groups, (QStringList{"stream_app", "vlm_music_app", "netfile_app", "video_app"}));
        VH_CO_COMPARE(apps->at("stream_app").size(), size_t(4));
        VH_CO_COMPARE(apps->at("stream_app").at(0), entry("Kugou HiFi", "true"));
        VH_CO_COMPARE(apps->at("stream_app").at(3), entry("Tidal", "false"));
        VH_CO_COMPARE(apps->at("vlm_music_app").size(), size_t(1));
        VH_CO_VERIFY(apps->at("video_app").empty());
        // The callers' record reads the converted list.
        const StreamingAppsResponse record = StreamingAppsResponse::fromJson(*apps);
        VH_CO_VERIFY(record.streamApp.at(0).isInstalled());
        VH_CO_VERIFY(!record.streamApp.at(2).isInstalled());
    }

    void appListReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("expected");  // empty: no value
        QTest::newRow("no groups") << 200 << QByteArray(R"({"code":200,"data":{}})")
                                   << QByteArray(R"({"stream_app":[],"vlm_music_app":[],"netfile_app":[],"video_app":[]})");
        QTest::newRow("data is a list") << 200 << QByteArray(R"({"code":0,"message":"busy","data":[]})")
                                        << QByteArray(R"({"code":0,"message":"busy","data":[]})");
        QTest::newRow("no data") << 200 << QByteArray(R"({"code":500,"message":"x"})") << QByteArray(R"({"code":500,"message":"x"})");
        QTest::newRow("list body") << 200 << QByteArray("[]") << QByteArray();
        QTest::newRow("server error") << 500 << QByteArray("{}") << QByteArray();
    }
    void appListReplies() { VH_RUN_CORO(appListRepliesBody()); }
    QCoro::Task<> appListRepliesBody()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, expected);
        m_sim->setFault(QStringLiteral("/apps/search"), once(Fault::withStatus(status, body)));
        const std::optional<json> apps = co_await api.streamingApps().getStreamingApps();
        if (expected.isEmpty()) {
            VH_CO_VERIFY(!apps.has_value());
            co_return;
        }
        VH_CO_VERIFY(apps.has_value());
        VH_CO_COMPARE(QByteArray::fromStdString(apps->dump()), expected);
    }

    // A player without the endpoint raises the compatibility event.
    void missingEndpoint() { VH_RUN_CORO(missingEndpointBody()); }
    QCoro::Task<> missingEndpointBody()
    {
        QSignalSpy spy(&api.http(), &DeviceHttpClient::apiCompatibilityEvents);
        m_sim->setFault(QStringLiteral("/apps/search"), once(Fault::withStatus(404, R"({"code":404})")));
        VH_CO_VERIFY(!(co_await api.streamingApps().getStreamingApps()).has_value());
        VH_CO_COMPARE(spy.size(), 1);
        VH_CO_COMPARE(spy.at(0).at(0).value<HttpApiCompatibilityEvent>().path, QStringLiteral("/apps/search"));
    }

    void launch() { VH_RUN_CORO(launchBody()); }
    QCoro::Task<> launchBody()
    {
        VH_CO_VERIFY(co_await api.streamingApps().launchStreamingApp(QString(), QStringLiteral("   ")));
        const auto launcher = lastRequest(QStringLiteral("/music/command"));
        VH_CO_COMPARE(queryKeys(launcher), (QStringList{"action", "ip", "streaming_media_type"}));
        VH_CO_COMPARE(launcher.queryValue(QStringLiteral("streaming_media_type")), QStringLiteral("launcher"));

        VH_CO_VERIFY(co_await api.streamingApps().launchStreamingApp(QStringLiteral(" stream_app"), QStringLiteral(" com.kugou.hifi ")));
        const auto app = lastRequest(QStringLiteral("/music/command"));
        VH_CO_COMPARE(queryKeys(app), (QStringList{"action", "ip", "streaming_media_type", "package_name"}));
        VH_CO_COMPARE(app.queryValue(QStringLiteral("streaming_media_type")), QStringLiteral(" stream_app"));
        VH_CO_COMPARE(m_sim->storage().launched,
                      (QStringList{QStringLiteral("launcher|"), QStringLiteral(" stream_app|com.kugou.hifi")}));

        m_sim->setFault(QStringLiteral("/music/command"), once(Fault::withBody(R"({"code":0,"data":false})")));
        VH_CO_VERIFY(!(co_await api.streamingApps().launchStreamingApp(QStringLiteral("video_app"), std::nullopt)));
    }
};

VH_TEST_CLASS(ApiStorageAppsTest)
#include "api_storage_apps_test.moc"

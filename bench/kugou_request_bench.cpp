// The Kugou open-API envelope: building and signing a typical body (goal under 50 us), reading a
// 200-item nested reply through the value readers (under 2 ms), and one credentials exchange with
// the simulated player, whose key is made on a worker: the largest gap of the UI event loop
// stays under 16 ms. The key generation time is reported beside it.
#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "data/services/device_clients.h"
#include "kugoumusic/data/config/kugou_vip_local_config.h"
#include "kugoumusic/data/services/kugou_credentials_service.h"
#include "kugoumusic/data/services/kugou_open_api_values.h"
#include "kugoumusic/data/services/kugou_signed_request.h"
#include "kugoumusic/data/services/kugou_value_rules.h"

#include "device_simulator.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <benchmark/benchmark.h>

using Json = nlohmann::ordered_json;

namespace {

void prepareConfig()
{
    KugouVipLocalConfig::setRuntimeCredentials(0, QStringLiteral("kg_pid_20431"), QStringLiteral("kgpk_7f3a9c1e5b2d4086af1c3e5b7d9f0a2c"),
                                               QStringLiteral("bench"));
    SecretStore::instance().setValue(QStringLiteral("kugou_anonymous_token"), QStringLiteral("mhqzvrtk"));
}

void BM_BuildAndSignBody(benchmark::State &state)
{
    prepareConfig();
    for (auto _ : state) {
        Json payload = KugouSignedRequest::buildCommonPayload();
        payload["page"] = 1;
        payload["pagesize"] = 30;
        payload["keyword"] = "周杰伦 晴天";
        payload["pid"] = KugouVipLocalConfig::pid().toStdString();
        const QByteArray body = KugouSignedRequest::encodeBody(payload);
        benchmark::DoNotOptimize(KugouSignedRequest::buildSignature(body, KugouVipLocalConfig::pkey()));
    }
}

Json nestedReply()
{
    Json songs = Json::array();
    for (int i = 0; i < 200; ++i) {
        Json song;
        song["songid"] = std::to_string(30000 + i);
        song["songname"] = "曲目 " + std::to_string(i);
        song["singer_name"] = "甲、乙 / 丙";
        song["singer_id"] = 100 + i;
        song["album_img"] = "http://imge.kugou.com/stdmusic/{size}/2023/" + std::to_string(i) + ".jpg";
        song["duration"] = "245";
        song["quality_label"] = "flac";
        song["support_quality"] = "['flac', 'hires', 'tape_192khz']";
        songs.push_back(song);
    }
    return Json{{"data", Json{{"info", Json{{"lists", songs}}}}}};
}

void BM_ReadNestedReply(benchmark::State &state)
{
    using namespace KugouOpenApiValues;
    using namespace KugouValueRules;
    const Json reply = nestedReply();
    for (auto _ : state) {
        const Json list = _extractFirstNonEmptyListOfMaps(reply, {"list", "lists", "data", "info"});
        qint64 total = 0;
        for (const Json &song : list) {
            total += _readInt(song, {"duration", "timelen"});
            benchmark::DoNotOptimize(_readString(song, {"songid", "song_id", "id"}));
            benchmark::DoNotOptimize(_normalizeImage(_readString(song, {"album_img", "img"})));
            benchmark::DoNotOptimize(_resolvePreferredQualityLabel(song));
            benchmark::DoNotOptimize(_songSingerDisplayName(_parseSongSingers(song), QString()));
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["items"] = 200;
}

void BM_CredentialsExchangeEventLoopGap(benchmark::State &state)
{
    const QString host = QStringLiteral("127.0.67.20");
    devicesim::SimConfig config;
    config.address = QHostAddress(host);
    devicesim::DeviceSimulator sim(config);
    if (!sim.start()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    DeviceClients::instance().http().setMdnsDevice(ServiceInfo{.name = QStringLiteral("Bench"), .hostName = host, .address = host, .port = 5000});
    auto keyMs = std::make_shared<std::atomic<qint64>>(0);
    KugouCredentialsService::setKeyGenerator([keyMs] {
        QElapsedTimer t;
        t.start();
        auto key = KugouCredentialsService::_generateRsaKeyPair();
        keyMs->store(t.elapsed());
        return key;
    });
    qint64 worstGap = 0;
    qint64 worstKey = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QElapsedTimer sinceTick;
        qint64 gap = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            gap = std::max(gap, sinceTick.restart());
        });
        bool done = false;
        sinceTick.start();
        tick.start();
        [](bool *finished, QEventLoop *l) -> QCoro::Task<> {
            try {
                co_await KugouCredentialsService::ensureLoaded(true);
            } catch (...) {
            }
            *finished = true;
            l->quit();
        }(&done, &loop);
        if (!done)
            loop.exec();
        tick.stop();
        worstGap = std::max(worstGap, gap);
        worstKey = std::max(worstKey, keyMs->load());
    }
    state.counters["largest_event_loop_gap_ms"] = double(worstGap);
    state.counters["key_generation_ms"] = double(worstKey);
    state.counters["ok"] = KugouVipLocalConfig::canUseVipApi() ? 1 : 0;
    KugouCredentialsService::setKeyGenerator({});
}

} // namespace

BENCHMARK(BM_BuildAndSignBody)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadNestedReply)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CredentialsExchangeEventLoopGap)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("VELMORA_SECRET_STORE", "memory");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

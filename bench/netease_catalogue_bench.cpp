// The cloud-music home catalogue: mapping every section answer of one home bundle, mapping a
// 500-song playlist detail, and one whole bundle read against the loopback fake with 20 ms per
// request, set against the time its sequential calls take (each a signing and a request, the
// chart previews together as one).
// Goals: sections at most 10 ms, the 500-song detail at most 5 ms, the bundle within 1.2 times
// its sequence.

#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "neteasemusic/data/services/netease_music_home_service.h"

#include "fake/netease_openapi_fake.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <optional>
#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;
using Service = NetEaseMusicHomeService;

// Makes one song answer from its number. Artists repeat after 40 and albums after 30, every third
// song is "hires" and every fourth has the vip flag: song 12 has both, with ar_12 and al_12. The
// second artist carries a name but no id.
Json songRecord(int n)
{
    // Adding 1000 keeps the ending at four digits for the numbers used here, 0 to 499, so the ids
    // are distinct and equally long.
    const std::string id = "5A1F0C9E8D7B6A5F4E3D" + std::to_string(1000 + n);
    return {{"id", id},
            {"name", "Song " + std::to_string(n)},
            {"artists", Json::array({{{"id", "ar_" + std::to_string(n % 40)}, {"name", "Artist " + std::to_string(n % 40)}}, {{"name", "Guest"}}})},
            {"album", {{"id", "al_" + std::to_string(n % 30)}, {"name", "Album " + std::to_string(n % 30)},
                       {"picUrl", "https://p1.music.example/al" + std::to_string(n % 30) + ".jpg"}}},
            {"maxBrLevel", n % 3 ? "lossless" : "hires"},
            {"vipFlag", n % 4 == 0},
            {"sq", {{"br", 999}}},
            {"songTag", Json::array({"dolby"})}};
}

// The inputs of the two mapping benchmarks. Playlists, songs and playlistSongs are whole answers
// with code and data around the records; artists, toplists, style and radar are bare arrays, so
// the loops below walk those directly.
struct Answers {
    QList<Json> blocks;
    Json playlists, songs, artists, toplists, style, radar, playlistSongs;
};

// Built on the first call and kept until the program ends, so references into it stay valid.
// Callers fetch it before their timed loop, which keeps the building out of the measurement.
const Answers &answers()
{
    static const Answers a = [] {
        Answers out;
        // Each title joins two names with an ampersand and the subtitle holds a third; the artist
        // fallback gets these blocks as its input.
        for (const char *type : {"fm", "daily_song_rec", "user_like", "artist_fm", "radar"})
            out.blocks.append(Json{{"resourceType", type}, {"title", std::string(type) + " Mira Solen & Tove Aalto"}, {"subTitle", "Kasper Lind"},
                               {"extData", {{"playlist", "pl_1"}, {"songId", "s1"}}}, {"imageInfo", {{"url", "//p1.music.example/b.jpg"}}}});
        Json records = Json::array(), songs = Json::array(), artists = Json::array(), charts = Json::array(), radar = Json::array(),
             style = Json::array(), many = Json::array();
        for (int i = 0; i < 12; ++i) {
            records.push_back({{"id", "pl_" + std::to_string(i)}, {"name", "Playlist " + std::to_string(i)}, {"describe", "Words"},
                               {"coverImgUrl", "https://p1.music.example/pl.jpg"}});
            songs.push_back(songRecord(i));
            artists.push_back({{"id", "ar_" + std::to_string(i)}, {"name", "Artist " + std::to_string(i)}, {"picUrl", "https://p1.music.example/a.jpg"}});
            radar.push_back({{"id", "rd_" + std::to_string(i)}, {"name", "Radar " + std::to_string(i)}, {"describe", "Finds"}});
            style.push_back(songRecord(i));
        }
        for (int i = 0; i < 40; ++i) {
            // Charts 0, 5, 10 and so on up to 35 share one name, eight of the forty, and the two
            // categories alternate. Each chart has three preview tracks.
            charts.push_back({{"id", "tl_" + std::to_string(i)}, {"name", i % 5 ? "Chart " + std::to_string(i) : "Cloud hot songs chart"},
                              {"category", i % 2 ? "OFFICIAL" : "GLOBAL"}, {"updateFrequency", "Updated daily"},
                              {"tracks", Json::array({{{"first", "A"}, {"second", "B"}}, {{"first", "C"}, {"second", "D"}}, {{"first", "E"}, {"second", "F"}}})}});
        }
        for (int i = 0; i < 500; ++i)
            many.push_back(songRecord(i));
        out.playlists = {{"code", 200}, {"data", {{"records", records}}}};
        out.songs = {{"code", 200}, {"data", songs}};
        out.artists = artists;
        out.toplists = charts;
        out.style = style;
        out.radar = radar;
        out.playlistSongs = {{"code", 200}, {"data", {{"records", many}, {"total", 500}}}};
        return out;
    }();
    return a;
}

// Everything a bundle maps once its answers are in: quick cards, playlists, songs, artists with
// the fallback name rules, charts with their preview tracks, albums and radar.
void BM_MapHomeBundleSections(benchmark::State &state)
{
    const Answers &a = answers();
    for (auto _ : state) {
        QList<NetEaseCard> all = Service::_buildQuickCards(a.blocks, QStringLiteral("https://p1.music.example/d.jpg"), QString());
        // The mapped card is dereferenced without a check, so every record in answers() must be
        // one the mapper accepts. The same holds for the chart, style and radar loops below.
        for (const Json &record : a.playlists.at("data").at("records"))
            all.append(*Service::_mapPlaylistRecordToCard(record));
        all.append(Service::mapRecommendSongsResponse(a.songs, 12));
        for (const Json &record : a.artists)
            all.append(NetEaseCard{Service::_asString(record.at("id")), Service::_asString(record.at("name"))});
        QList<NetEaseCard> fallback = Service::_fetchDailyMixArtistFallbackCards(a.blocks);
        // The order of the appends decides what is merged: the first twelve cards are quick cards
        // and playlists, as those were added first.
        Service::_mergeArtistFallbackCards(fallback, all.mid(0, 12));
        for (const Json &record : a.toplists)
            all.append(*Service::_mapToplistRecordToCard(record));
        for (const Json &record : a.style)
            all.append(*Service::_mapSongRecordToCard(record, QStringLiteral("album")));
        for (const Json &record : a.radar)
            all.append(*Service::_mapPlaylistRecordToCard(record));
        benchmark::DoNotOptimize(all);
        benchmark::DoNotOptimize(fallback);
    }
}
BENCHMARK(BM_MapHomeBundleSections)->Unit(benchmark::kMillisecond);

void BM_PlaylistDetail500(benchmark::State &state)
{
    // A reference into the static answers, so the 500 records are not copied.
    const Json &records = answers().playlistSongs.at("data").at("records");
    for (auto _ : state) {
        QList<NetEasePlaylistSong> songs;
        for (const Json &record : records) {
            // A record that does not map gives an empty optional and is left out of the list.
            if (auto song = Service::_mapPlaylistSongRecord(record, QStringLiteral("https://p1.music.example/cover.jpg")))
                songs.append(*song);
        }
        // Deduplication is part of the measured time, and so is growing the list, which starts
        // empty on each pass.
        benchmark::DoNotOptimize(Service::_deduplicatePlaylistSongs(songs));
    }
}
BENCHMARK(BM_PlaylistDetail500)->Unit(benchmark::kMillisecond);

void setConfig(const char *key, const QString &value)
{
    AppConfig::setOverride(key, value, PreferencesUtils::instance(), SecretStore::instance());
}

// Runs a coroutine to its end from ordinary code and returns its value. A small wrapper coroutine
// awaits the task, stores the result and quits the loop, while this function waits in that loop.
// The loop and the value are locals here, so the function must not return while the wrapper can
// still write to them.
template<typename T>
T runLoop(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> value;
    // The lambda captures nothing and takes what it needs as parameters, because parameters are
    // kept in the coroutine's frame. Captures would live in the temporary lambda, which is gone
    // after this statement while the coroutine may still be suspended.
    [](QCoro::Task<T> t, QEventLoop *l, std::optional<T> *out) -> QCoro::Task<> {
        try {
            *out = co_await std::move(t);
        } catch (...) {
        }
        l->quit();
    }(std::move(task), &loop, &value);
    // A task that finished without suspending has already stored its value and called quit(),
    // which has no effect on a loop that is not running. Entering exec() then would wait for a
    // quit that never comes.
    if (!value)
        loop.exec();
    if (!value)
        throw std::runtime_error("the task ended without a value");
    return std::move(*value);
}

// One whole bundle read against the fake, every request answered after 20 ms; no player is
// connected, so each request is signed locally.
void BM_HomeBundleAgainstFake(benchmark::State &state)
{
    // Declared before the key that is made in it, so the directory is removed after the key object
    // is gone.
    QTemporaryDir dir;
    vhtest::ThrowawayRsaKey key;
    if (!key.make(dir.path())) {
        // Returning before the loop leaves the benchmark reported as skipped with this reason and
        // no time measured.
        state.SkipWithError("openssl could not make a key");
        return;
    }
    vhtest::NetEaseOpenApiFake fake;
    if (!fake.listen(QHostAddress(QStringLiteral("127.0.176.40")))) {
        state.SkipWithError("the fake could not listen");
        return;
    }
    // The fake gets the public half of the key and the configuration below the private half. Both
    // must come from the same pair for signatures to match.
    fake.setLocalPublicKey(key.publicPem);
    fake.setCatalogueFixtures();
    fake.setFixture(QStringLiteral("/openapi/music/basic/oauth2/login/anonymous"), QStringLiteral("anonymous_login.json"));
    // These twelve paths serve twice: each gets the delay, and their number sets the length of the
    // sequence below. Adding one raises sequence_ms by 20 ms and a signing, which lowers the ratio
    // even if the bundle is no faster.
    const QStringList paths{QStringLiteral("oauth2/login/anonymous"), QStringLiteral("recommend/daily/mix"), QStringLiteral("recommend/daily/image"),
                            QStringLiteral("private/fm/roaming/song/list"), QStringLiteral("recommend/playlist/get"),
                            QStringLiteral("song/play/intelligence/get"), QStringLiteral("artist/zone/tab/list"), QStringLiteral("artist/zone/get/by/tab"),
                            QStringLiteral("toplist/get/v2"), QStringLiteral("playlist/song/list/get/v3"), QStringLiteral("recommend/style/songlist/get"),
                            QStringLiteral("playlist/radar/get")};
    for (const QString &path : paths)
        fake.setDelay(QStringLiteral("/openapi/music/basic/") + path, 20);
    setConfig(ConfigKeys::neteaseOpenApiBaseUrl, fake.baseUrl());
    setConfig(ConfigKeys::neteaseOpenApiAppId, QStringLiteral("0123456789abcdef0123456789abcdef"));
    setConfig(ConfigKeys::neteaseOpenApiAppSecret, QStringLiteral("fedcba9876543210fedcba9876543210"));
    setConfig(ConfigKeys::neteaseOpenApiSigningKey, QString::fromLatin1(key.pkcs8));

    // The sequence: one signing and one 20 ms answer per sequential call, the previews as one.
    double signMs = 0;
    {
        // Twenty signings are timed together and averaged, which evens out single slow ones: 30 ms
        // in total gives 1.5 ms each. The signer has a block of its own and is gone before the
        // loop starts.
        Service signer;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 20; ++i)
            benchmark::DoNotOptimize(signer._buildLegacyLocalOpenApiQuery(QStringLiteral("token"), QStringLiteral("{}"), true));
        signMs = double(timer.nsecsElapsed()) / 1e6 / 20;
    }
    // With a signing of 1.5 ms this is 12 times 21.5, or 258 ms.
    const double sequenceMs = double(paths.size()) * (20.0 + signMs);
    // Both this and the request count are overwritten on each pass, so the counters report the
    // last one and not a mean.
    double wallMs = 0;
    qsizetype requests = 0;
    for (auto _ : state) {
        // After the clear, the fixtures, the login answer and the delays are set again as they
        // were before the loop. The benchmark's own time includes this work; wall_ms does not,
        // because its timer starts later.
        fake.clear();
        fake.setCatalogueFixtures();
        fake.setFixture(QStringLiteral("/openapi/music/basic/oauth2/login/anonymous"), QStringLiteral("anonymous_login.json"));
        for (const QString &path : paths)
            fake.setDelay(QStringLiteral("/openapi/music/basic/") + path, 20);
        // A new service for each pass, so nothing held in the object by the previous pass can
        // shorten this one.
        Service service;
        QElapsedTimer timer;
        timer.start();
        // An error becomes an empty list, so a failed load and an answer without charts both end
        // in the skip below.
        const QList<NetEaseCard> charts = runLoop(service.getToplists()).valueOr({});
        wallMs = double(timer.nsecsElapsed()) / 1e6;
        requests = fake.calls().size();
        if (charts.isEmpty())
            state.SkipWithError("the bundle did not load");
    }
    state.counters["wall_ms"] = wallMs;
    state.counters["sequence_ms"] = sequenceMs;
    // The figure to hold against the goal of 1.2: a wall time of 300 ms over a sequence of 258 ms
    // gives about 1.16.
    state.counters["ratio_to_sequence"] = wallMs / sequenceMs;
    state.counters["requests"] = double(requests);
}
// Measured by real time because a pass mostly waits for delayed answers, and waiting hardly shows
// in CPU time. Five iterations are fixed, so the run's length does not depend on how fast a pass
// is.
BENCHMARK(BM_HomeBundleAgainstFake)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Created before any benchmark runs, since the event loop in runLoop needs an application
    // object.
    QCoreApplication app(argc, argv);
#ifdef VELMORA_SOURCE_DIR_DEFAULT
    // The fake's fixtures, as the tests find them; a run may name another tree.
    if (qEnvironmentVariableIsEmpty("VELMORA_SOURCE_DIR"))
        qputenv("VELMORA_SOURCE_DIR", VELMORA_SOURCE_DIR_DEFAULT);
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

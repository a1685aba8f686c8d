/*
 * Tests the lyric and karaoke client in two layers. The static helpers are called directly to fix
 * the rules for parameters, track marks and source fields. The network operations then run against
 * a device simulator through run(), and the tests compare the returned JSON with the request or
 * state the simulator kept. An empty optional is the client's one sign of failure, whether a field
 * was missing, no device was set or the reply was unusable. The simulator, its request list and
 * the device setting are shared by all tests, so a test that counts requests clears them first and
 * one that removes the device puts it back.
 */
#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "sim_lyrics_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;
using devicesim::Fault;

namespace {
const QString kHost = QStringLiteral("127.0.0.181");

// Lists the keys in insertion order, which ordered_json keeps, so comparisons with this list also
// check the order in which fields were added.
QStringList keysOf(const Json &map)
{
    QStringList keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    return keys;
}
} // namespace

// Needed at global scope so that the optional track number can travel through a QVariant in the
// data table.
Q_DECLARE_METATYPE(std::optional<qint64>)

// Lyric and karaoke requests: the parameter rules, then each operation against the simulator.
class ApiLyricsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    DeviceClients &api = DeviceClients::instance();

    // Stores the task's result through a pointer, so the target has to live until the coroutine
    // has finished. The task is taken by value and so belongs to this coroutine for its whole run.
    static QCoro::Task<> capture(QCoro::Task<std::optional<Json>> task, std::optional<Json> *out) { *out = co_await std::move(task); }

    // Turns an asynchronous call into a plain value for the test slots. It takes a function that
    // makes the task, so the request is built only when run() is entered. The lambdas capture
    // locals by reference, which holds because run() waits for the result before those locals go
    // away.
    std::optional<Json> run(std::function<QCoro::Task<std::optional<Json>>()> call)
    {
        std::optional<Json> out;
        VH_RUN_CORO(capture(call(), &out));
        return out;
    }

    // At least one request to the path must have been recorded, since last() needs a non-empty
    // list. Parsing does not throw: a malformed body gives a discarded value, which then fails the
    // comparison in the test.
    Json lastBody(const QString &path) const
    {
        return Json::parse(m_sim->requests(path).last().body.toStdString(), nullptr, false);
    }

    // Keeps the pairs in sent order, so tests can check a parameter by its position. It needs a
    // recorded request just as lastBody does.
    QList<std::pair<QString, QString>> lastQuery(const QString &path) const
    {
        return m_sim->requests(path).last().query.queryItems(QUrl::FullyDecoded);
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        config.songs = 30;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        // The device is set once for the whole class and not before each test, so any test that
        // clears it has to set it again.
        api.http().setMdnsDevice(ServiceInfo::fromAddress(kHost, QStringLiteral("Study")));
    }

    void cleanupTestCase()
    {
        api.http().clearMdnsDevice();
        m_sim.reset();
    }

    // Clears only the faults. Recorded requests pile up across tests, which is why the helpers
    // look at the last one.
    void init() { m_sim->http().clearFaults(); }

    void trackSuffix_data()
    {
        // A path that already carries a track mark is returned exactly as given, outer spaces
        // included, whatever track is passed: "#TRACK=3", "%23track%3D3" and "#3" all count as
        // marks. Otherwise a positive track is appended to the trimmed path. A blank path, a
        // missing track and track 0 add nothing.
        QTest::addColumn<QString>("path");
        QTest::addColumn<std::optional<qint64>>("track");
        QTest::addColumn<QString>("expected");
        QTest::newRow("added") << "/music/album.cue" << std::optional<qint64>(3) << "/music/album.cue#track=3";
        QTest::newRow("trimmed") << "  /music/album.cue " << std::optional<qint64>(3) << "/music/album.cue#track=3";
        QTest::newRow("upper-case mark") << "/a.cue#TRACK=3" << std::optional<qint64>(3) << "/a.cue#TRACK=3";
        QTest::newRow("encoded mark kept untrimmed") << "/a.cue%23track%3D3 " << std::optional<qint64>(5) << "/a.cue%23track%3D3 ";
        QTest::newRow("bare number mark") << "/a.cue#3" << std::optional<qint64>(4) << "/a.cue#3";
        QTest::newRow("track 0") << "/a.cue" << std::optional<qint64>(0) << "/a.cue";
        QTest::newRow("no track") << "/a.cue" << std::optional<qint64>() << "/a.cue";
        QTest::newRow("blank path") << "  " << std::optional<qint64>(2) << "  ";
    }

    void trackSuffix()
    {
        QFETCH(QString, path);
        QFETCH(std::optional<qint64>, track);
        QFETCH(QString, expected);
        QCOMPARE(LyricsClient::_withLyricTrackSuffix(path, track), expected);
    }

    void requestParamsAndCompletion()
    {
        // Unset fields are left out altogether instead of being sent as empty values, so a track
        // with only a title gives two keys.
        LyricsClient::LyricTrack titleOnly;
        titleOnly.title = QStringLiteral("Sunrise");
        QCOMPARE(LyricsClient::_buildLyricRequestParams(kHost, titleOnly).dump(), std::string(R"({"ip":"127.0.0.181","title":"Sunrise"})"));

        LyricsClient::LyricTrack full;
        full.album = QStringLiteral("A");
        full.artist = QStringLiteral("B");
        full.durationSec = 200;
        full.musicPath = QStringLiteral("/x.cue");
        full.title = QStringLiteral("T");
        full.trackId = 2;
        full.sourcePlatform = QStringLiteral("kugou");
        full.songId = QStringLiteral("s1");
        full.remoteSourceId = QStringLiteral("r1");
        // The order is fixed by the builder and not by the order of the assignments above. One
        // trackId fills both track_id and cue_track_id.
        QCOMPARE(keysOf(LyricsClient::_buildLyricRequestParams(kHost, full)),
                 QStringList({"ip", "music_path", "title", "artist", "album", "duration_sec", "track_id", "cue_track_id", "source_platform",
                              "song_id", "remote_source_id"}));
        // The track number also goes into the path: "/x.cue" with track 2 is sent as
        // "/x.cue#track=2".
        QCOMPARE(LyricsClient::_buildLyricRequestParams(kHost, full).at("music_path"), Json("/x.cue#track=2"));

        // A remote source id alone satisfies the check, although there is neither a path nor a
        // title. A wholly empty track does not.
        LyricsClient::LyricTrack remoteOnly;
        remoteOnly.remoteSourceId = QStringLiteral("r1");
        QVERIFY(LyricsClient::_hasMusicPathOrTitle(remoteOnly));
        QVERIFY(!LyricsClient::_hasMusicPathOrTitle(LyricsClient::LyricTrack()));

        // The caller's ip stays; a cue path gains its mark; ids are added unless present.
        const Json manual = LyricsClient::_completeManualLyricRequest(Json::parse(R"({"ip":"10.0.0.9","music_path":"/a.cue","track_id":7})"),
                                                                   kHost, QString(), 2, false);
        // Track 2 is passed in while the request already holds track_id 7. The 7 stays, and the 2
        // appears in the path mark and in the added cue_track_id.
        QCOMPARE(manual.dump(), std::string(R"({"ip":"10.0.0.9","music_path":"/a.cue#track=2","track_id":7,"cue_track_id":2})"));
        const Json apply = LyricsClient::_completeManualLyricRequest(Json::parse(R"({"candidate_id":"c1"})"), kHost, QStringLiteral("/b.flac"),
                                                                  std::nullopt, true);
        // With no track number the path gets no mark and no ids are added. The new fields follow
        // the caller's own.
        QCOMPARE(apply.dump(), std::string(R"({"candidate_id":"c1","ip":"127.0.0.181","music_path":"/b.flac"})"));
    }

    void sourceNormalisation_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("fetch");
        QTest::addColumn<QString>("origin");
        // Candidates that are null, empty or blank are passed over, and the chosen text is
        // trimmed. In the third row the blank fetchSource gives way to fetch_source, so the result
        // is "ai". In the fourth the null fetchSource and the empty originSource both fall back to
        // source, "local". With nothing usable both fields become "none".
        QTest::newRow("padded source") << R"({"source":"  network "})" << "network" << "network";
        QTest::newRow("none at all") << R"({"code":200})" << "none" << "none";
        QTest::newRow("snake case, blank camel") << R"({"fetchSource":" ","fetch_source":"ai","origin_source":"web"})" << "ai" << "web";
        QTest::newRow("null skipped") << R"({"fetchSource":null,"source":"local","originSource":""})" << "local" << "local";
    }

    void sourceNormalisation()
    {
        QFETCH(QString, reply);
        QFETCH(QString, fetch);
        QFETCH(QString, origin);
        const std::optional<Json> out = LyricsClient::_normalizeFetchOriginSourceFields(Json::parse(reply.toStdString()));
        QCOMPARE(out->at("fetchSource"), Json(fetch.toStdString()));
        QCOMPARE(out->at("originSource"), Json(origin.toStdString()));
        // An absent reply stays absent: no object with "none" fields is made up for a failed
        // request.
        QVERIFY(!LyricsClient::_normalizeFetchOriginSourceFields(std::nullopt));
    }

    void lyricsOfALibrarySong()
    {
        const devicesim::SimSong &song = m_sim->library().songs().at(3);
        LyricsClient::LyricTrack track;
        track.musicPath = song.path;
        track.title = song.title;
        // The simulator keeps milliseconds while the request wants seconds.
        track.durationSec = song.durationMs / 1000;
        const std::optional<Json> reply = run([&] { return api.lyrics().getLyricsV2(track); });
        QVERIFY(reply);
        QCOMPARE(reply->at("hasData"), Json(true));
        // The simulated lyrics hold the song's title on the line at time zero, which ties the
        // reply to this very song and not just to some lyrics.
        QVERIFY(QString::fromStdString(reply->at("lyrics").get<std::string>()).contains(QStringLiteral("[00:00.00]") + song.title));
        QCOMPARE(reply->at("status"), Json("ready"));
        QCOMPARE(reply->at("fetchSource"), Json("local"));
        QCOMPARE(reply->at("originSource"), Json("local"));
        const auto query = lastQuery(QStringLiteral("/music/getLyrics/v2/json"));
        // The ip parameter is the device's own address here, and the music path follows directly
        // after it. The path comes back unmarked because the track has no number.
        QCOMPARE(query.first(), std::make_pair(QStringLiteral("ip"), kHost));
        QCOMPARE(query.at(1).second, song.path);

        const std::optional<Json> ai = run([&] { return api.lyrics().searchLyricsByAi(track); });
        QVERIFY(ai);
        QCOMPARE(ai->at("code"), Json(0));
        QCOMPARE(ai->at("fetchSource"), Json("ai"));
        // The caller passes no such option; the client adds it to the AI search by itself.
        QCOMPARE(lastBody(QStringLiteral("/music/searchLyricsByAi/json")).at("force_web_search"), Json(true));
    }

    void requiredFieldsDecideWhetherAnythingIsSent()
    {
        // Earlier tests leave their requests in the list, so it is emptied before the count of
        // zero below can mean anything.
        m_sim->http().clearRequests();
        QVERIFY(!run([&] { return api.lyrics().getLyricsV2(LyricsClient::LyricTrack()); }));
        QVERIFY(!run([&] { return api.lyrics().searchLyricsByAi(LyricsClient::LyricTrack()); }));
        // Both calls gave nothing, but a failed request would look the same. The count shows that
        // an empty track is refused before sending.
        QCOMPARE(m_sim->http().requests().size(), 0);

        LyricsClient::LyricTrack remote;
        remote.remoteSourceId = QStringLiteral("qq-889");
        QVERIFY(run([&] { return api.lyrics().getLyricsV2(remote); }));
        QCOMPARE(m_sim->requests(QStringLiteral("/music/getLyrics/v2/json")).last().queryValue(QStringLiteral("remote_source_id")),
                 QStringLiteral("qq-889"));
    }

    void settingsAndCaches()
    {
        // The four flags follow the order of the keys checked below: local off, network on, AI
        // off, automatic scrolling disabled. Mixing true and false lets the later reads notice
        // swapped arguments.
        QVERIFY(run([&] { return api.lyrics().updateLyricSettings(false, true, false, true); }));
        QCOMPARE(keysOf(lastBody(QStringLiteral("/music/updateLyricSettings/json"))),
                 QStringList({"ip", "local_enabled", "network_enabled", "ai_enabled", "ai_disable_auto_scroll"}));
        const std::optional<Json> settings = run([&] { return api.lyrics().getLyricSettings(); });
        QVERIFY(settings);
        QCOMPARE(settings->at("local_enabled"), Json(false));
        // The settings sit at the top level of the result, so callers read them directly and not
        // through a "data" member.
        QVERIFY(!settings->contains("data"));
        QCOMPARE(settings->at("ai_disable_auto_scroll"), Json(true));

        // Compared as a difference, because the simulator's counter lasts for the whole class and
        // may not start at zero here.
        const int clears = m_sim->lyrics().cacheClears;
        QVERIFY(run([&] { return api.lyrics().clearAllLyricCache(); }));
        QCOMPARE(m_sim->lyrics().cacheClears, clears + 1);
        QCOMPARE(lastBody(QStringLiteral("/music/clearAllLyricCache/json")).dump(), std::string(R"({"ip":"127.0.0.181"})"));
        LyricsClient::LyricTrack cue;
        cue.musicPath = QStringLiteral("/m/disc.cue");
        cue.trackId = 4;
        QVERIFY(run([&] { return api.lyrics().clearCurrentLyricCache(cue); }));
        // The single-track clear uses the same track mark as a lyric request: track 4 of the disc
        // reaches the device as "#track=4".
        QCOMPARE(m_sim->lyrics().clearedPaths.last(), QStringLiteral("/m/disc.cue#track=4"));
    }

    void manualSearchAndApply()
    {
        const devicesim::SimSong &song = m_sim->library().songs().at(5);
        // Only the path is filled in, so the title in the seed has to come from the device's
        // library.
        const std::optional<Json> seed = run([&] { return api.lyrics().getManualLyricSearchSeed(QString(), song.path, QString(), std::nullopt); });
        QVERIFY(seed);
        QCOMPARE(seed->at("title"), Json(song.title.toStdString()));
        QCOMPARE(seed->at("supportsSyncSongInfo"), Json(true));

        const std::optional<Json> found = run([&] { return api.lyrics().searchManualLyricCandidates(song.artist, QString(), song.title, std::nullopt); });
        QVERIFY(found);
        QCOMPARE(found->at("code"), Json(0));
        QVERIFY(!found->at("candidates").empty());

        Json aiRequest = Json::object();
        aiRequest["title"] = song.title.toStdString();
        aiRequest["music_path"] = "/m/disc.cue";
        // The request object has an unmarked path and the track number is passed separately. The
        // client merges the two before sending: the path gains "#track=2" and cue_track_id becomes
        // 2.
        QVERIFY(run([&] { return api.lyrics().searchManualLyricsByAi(aiRequest, 2); }));
        const Json sent = lastBody(QStringLiteral("/music/searchManualLyricsByAi/json"));
        QCOMPARE(sent.at("music_path"), Json("/m/disc.cue#track=2"));
        QCOMPARE(sent.at("cue_track_id"), Json(2));

        Json candidate = Json::object();
        candidate["candidate_id"] = "cand-6";
        const std::optional<Json> applied = run([&] { return api.lyrics().applyManualLyricCandidate(song.path, candidate, std::nullopt); });
        QVERIFY(applied);
        QCOMPARE(applied->at("applied"), Json(true));
        // The simulator files the applied candidate under the song's path, which shows that the
        // path argument was joined to the candidate even though the candidate object has none.
        QCOMPARE(m_sim->lyrics().appliedCandidates.value(song.path), QStringLiteral("cand-6"));
    }

    void karaoke()
    {
        const QString package = QStringLiteral("com.velmora.kugouhifi");
        // The mode and volume set here are what the state read further down expects, so these
        // calls must come first and use the same song and package.
        QVERIFY(run([&] { return api.lyrics().setKaraokeMode(QStringLiteral("guide_vocal"), QStringLiteral("song-9"), package); }));
        QCOMPARE(keysOf(lastBody(QStringLiteral("/music/setKaraokeMode/json"))), QStringList({"ip", "source_package", "song_id", "mode"}));
        QVERIFY(run([&] { return api.lyrics().setKaraokeGuideVocalVolume(0.6, QStringLiteral("song-9"), package); }));
        // The JSON writer emits enough digits to restore the same double, so the exact comparison
        // with 0.6 holds.
        QCOMPARE(lastBody(QStringLiteral("/music/setKaraokeGuideVocalVolume/json")).at("guide_vocal_volume"), Json(0.6));

        const std::optional<Json> state = run([&] { return api.lyrics().getKaraokeState(QStringLiteral("song-9"), package); });
        QVERIFY(state);
        const KaraokeState read = KaraokeState::fromJson(*state);
        QCOMPARE(read.code, 0);
        QCOMPARE(read.availability, KaraokeAvailability::available);
        QCOMPARE(read.effectiveMode, KaraokeMode::guideVocal);
        QCOMPARE(read.guideVocalVolume, 0.6);
        // Comparing the whole list checks names, values and order, and also that nothing else was
        // sent.
        QCOMPARE(lastQuery(QStringLiteral("/music/getKaraokeState/json")),
                 (QList<std::pair<QString, QString>>{{"ip", kHost}, {"source_package", package}, {"song_id", "song-9"}}));
    }

    void failuresGiveNothing()
    {
        // An HTTP error and, below, valid JSON that is not an object both end as an empty result
        // instead of an exception. Each setFault call replaces the previous one for the same path.
        m_sim->setFault(QStringLiteral("/music/getLyricSettings/json"), Fault::withStatus(500));
        QVERIFY(!run([&] { return api.lyrics().getLyricSettings(); }));
        m_sim->setFault(QStringLiteral("/music/getLyricSettings/json"), Fault::withBody("[1,2]"));
        QVERIFY(!run([&] { return api.lyrics().getLyricSettings(); }));
        // Here the body is a JSON string whose content is itself JSON. The client decodes it a
        // second time, so the caller still gets an object with code 200.
        m_sim->setFault(QStringLiteral("/music/getLyricSettings/json"), Fault::withBody(QByteArray("\"{\\\"code\\\":200}\"")));
        const std::optional<Json> fromText = run([&] { return api.lyrics().getLyricSettings(); });
        QVERIFY(fromText);
        QCOMPARE(fromText->at("code"), Json(200));
    }

    void withoutADeviceNothingIsSent()
    {
        api.http().clearMdnsDevice();
        m_sim->http().clearRequests();
        LyricsClient::LyricTrack track;
        track.title = QStringLiteral("Any");
        // The results are gathered in one flag instead of being checked one by one. A failed
        // QVERIFY returns from the slot at once, which would skip putting the device back and make
        // later tests fail as well.
        const bool allEmpty = !run([&] { return api.lyrics().getLyricsV2(track); }) && !run([&] { return api.lyrics().getLyricSettings(); })
            && !run([&] { return api.lyrics().clearAllLyricCache(); })
            && !run([&] { return api.lyrics().getKaraokeState(QStringLiteral("1"), QStringLiteral("p")); })
            && !run([&] { return api.lyrics().searchManualLyricsByAi(Json::object(), 1); });
        api.http().setMdnsDevice(ServiceInfo::fromAddress(kHost, QStringLiteral("Study")));
        QVERIFY(allEmpty);
        // Clearing the device must stop the calls before the network, so the simulator, which is
        // still running, may not have seen a single request.
        QCOMPARE(m_sim->http().requests().size(), 0);
    }
};

VH_TEST_CLASS(ApiLyricsTest)
#include "api_lyrics_test.moc"

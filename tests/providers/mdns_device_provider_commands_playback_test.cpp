/*
 * Drives the playback commands of a device provider against an in-process device simulator and
 * checks two things: what the caller gets back, and what reached the simulator over HTTP or the
 * realtime session. The bodies build a fresh Rig, and connect() links it to the one simulator that
 * the test class shares, as a legacy player or one with the now-playing v2 feature. A test notes
 * how many requests or frames the simulator has recorded, runs commands, then examines what came
 * after that mark. Because simulator state outlives a single test, the bodies put back routes,
 * now-playing values and play modes that later tests rely on.
 */
#include "mdns_device_provider_test_support.h"

#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "sim_now_playing_routes.h"
#include "sim_playback_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

// Makes the enum known to Qt's meta-type system, which the test table needs to hold it in a column
// and QFETCH needs to read it back.
Q_DECLARE_METATYPE(DeviceCommand)

using namespace std::chrono_literals;
using namespace mdnstest;

namespace {

// The simulator is started with this address and serial number, and connect() asks for the same
// pair.
const QString kHost = QStringLiteral("127.0.0.101");
const QString kSn = QStringLiteral("SIM-C-1");
// Commands that name no app, or name "local", are expected to resolve to this package in the
// checks below. The cloud package stands for a different app.
const QString kPlayer = QStringLiteral("com.velmora.vlmplayer");
const QString kCloud = QStringLiteral("com.velmora.vlmcloudmusic");
const QString kCommand = QStringLiteral("/music/command");

// Parsing with exceptions off turns malformed text into a discarded value instead of a throw. Such
// a value is not an object, so framesSince() skips it. Calling value() on it would throw, which is
// why the is_object() check comes first there.
nlohmann::ordered_json frame(const QString &text)
{
    return nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
}

} // namespace

// The transport commands go over HTTP while the main path is usable and fall back to the
// realtime session only where the fallback table allows it; on players with the revisioned
// now-playing snapshot they carry the playing app's control context.
class MdnsProviderPlaybackCommandsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    // Brings a rig to the state a test starts from and returns false at the first step that fails.
    // With session false the rig has HTTP alone, so a refused command has nowhere else to go.
    QCoro::Task<bool> connect(Rig &rig, bool nowPlayingV2, bool session)
    {
        QStringList features;
        if (nowPlayingV2)
            features.append(QStringLiteral("httpNowPlayingV2"));
        // The list replaces the one left by the previous connect(), and it is set before
        // connecting because the provider reads the capabilities of the player after that.
        m_sim->setFeatures(features);
        rig.ws->setReconnectGate([] { return false; });
        MdnsDeviceProvider *p = rig.provider.get();
        if (!co_await p->connectToDevice(device(kHost, kSn)))
            co_return false;
        // connectToDevice() can return before the capabilities are known, and they decide between
        // legacy and v2 behaviour. Commands sent earlier could be judged as if for the wrong kind
        // of player.
        if (!co_await waitUntil(p, [p] { return p->serviceCapabilities().has_value(); }, 2s))
            co_return false;
        if (!session)
            co_return true;
        if (!co_await p->realtime().ensureRealtimeSession(QStringLiteral("remote_control_start")))
            co_return false;
        // A successful request for the session does not yet mean an open socket, so the link
        // itself is awaited too, for up to 2 s.
        co_return co_await waitUntil(p, [p] { return p->realtime().isWebSocketConnected(); }, 2s);
    }

    // The frames of one type that the app sent since the mark (they reach the player a turn later).
    QList<nlohmann::ordered_json> framesSince(qsizetype mark, const std::string &type) const
    {
        QList<nlohmann::ordered_json> out;
        // A blocking sleep would not do here: qWait() keeps the event loop turning, so frames
        // still on their way can be delivered and recorded.
        QTest::qWait(50);
        for (const QString &text : m_sim->webSocketMessages().mid(mark)) {
            const nlohmann::ordered_json j = frame(text);
            // A frame without a "type" yields an empty string and so matches none of the types
            // asked for.
            if (j.is_object() && j.value("type", std::string()) == type)
                out.append(j);
        }
        return out;
    }

    // The commands share one URL path and differ in the "action" query value, hence the filter. No
    // wait is needed as in framesSince(), because the callers have already awaited the HTTP
    // answer.
    QList<devicesim::RecordedRequest> commandsSince(qsizetype mark, const QString &action) const
    {
        QList<devicesim::RecordedRequest> out;
        for (const devicesim::RecordedRequest &r : m_sim->requests(kCommand).mid(mark)) {
            if (r.queryValue(QStringLiteral("action")) == action)
                out.append(r);
        }
        return out;
    }

    // The number is an index into the simulator's library, so playSong(4) plays the song that
    // songs().at(4) returns. The queue is replaced rather than extended and holds one entry
    // afterwards.
    void playSong(int song)
    {
        m_sim->playback().queue = {song};
        m_sim->playback().currentIndex = 0;
        m_sim->playback().setPlaying(true);
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        config.sn = kSn;
        // The tests pick songs by index, the highest being 5, so the library has to hold at least
        // six.
        config.songs = 12;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }

    // Qt Test runs this after each test function and each data row, also after a failure. Faults
    // that a body leaves set, as the one in fallbackWhenHttpUnusableBody(), therefore do not reach
    // the next test. The wait adds 200 ms per run, about 3.6 s for the 18 rows of the fallback
    // table.
    void cleanup()
    {
        m_sim->http().clearFaults();
        QTest::qWait(200);
    }

    void cleanupTestCase()
    {
        // The client object is a process-wide singleton that outlives this class, so its device is
        // cleared before the simulator behind it goes away.
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }

    // Every row of the fallback table, for both kinds of player and both session states.
    void fallbackTable_data()
    {
        QTest::addColumn<DeviceCommand>("command");
        QTest::addColumn<bool>("legacyPlayer");
        QTest::addColumn<bool>("nowPlayingV2Player");
        using C = DeviceCommand;
        // The values are streamed in the order of the columns above: command, legacy, v2. Swapping
        // the two flags would still compile, as both are bool.
        auto row = [](const char *name, C c, bool legacy, bool v2) { QTest::newRow(name) << c << legacy << v2; };
        row("play", C::play, true, true);
        // The same play command falls back on a v2 player when it is plain, but not when it has to
        // validate the current session. fallbackWhenHttpUnusableBody() shows the difference in
        // real traffic.
        row("play validated", C::playValidatedSession, true, false);
        row("pause", C::pause, true, false);
        row("next", C::next, true, false);
        row("previous", C::previous, true, false);
        row("play mode", C::setPlayMode, true, false);
        // Seek has no fallback on either kind of player, so a failed HTTP request is final.
        row("seek", C::seek, false, false);
        row("play all", C::playAll, true, true);
        row("song favourite", C::collectSong, true, true);
        row("album favourite", C::collectAlbum, true, true);
        row("artist follow", C::collectArtist, true, true);
        row("queue append", C::addToQueue, true, true);
        row("user playlist", C::customPlaylist, true, true);
        row("remote key", C::remoteKey, true, true);
        row("player display", C::playerDisplay, false, false);
        row("app launch", C::streamingAppLaunch, true, true);
        row("app library", C::streamingAppsLibrary, true, true);
        row("capability gated", C::capabilityGated, false, false);
    }

    void fallbackTable()
    {
        QFETCH(DeviceCommand, command);
        QFETCH(bool, legacyPlayer);
        QFETCH(bool, nowPlayingV2Player);
        // The second argument selects the v2 player and the third says whether a session is there.
        // The last two checks pass false for the session and expect a refusal for every row,
        // whatever its flags say.
        QCOMPARE(mayFallBackToWebSocket(command, false, true), legacyPlayer);
        QCOMPARE(mayFallBackToWebSocket(command, true, true), nowPlayingV2Player);
        QVERIFY(!mayFallBackToWebSocket(command, false, false));
        QVERIFY(!mayFallBackToWebSocket(command, true, false));
    }

    // Qt Test calls slots as plain functions and would not await a coroutine, so each slot runs
    // its body through the macro. The bodies sit below in a plain private section, otherwise they
    // would be picked up as tests themselves.
    void fallbackWhenHttpUnusable() { VH_RUN_CORO(fallbackWhenHttpUnusableBody()); }
    void requestShapesAndContext() { VH_RUN_CORO(requestShapesAndContextBody()); }
    void mixedQueueSkipRouting() { VH_RUN_CORO(mixedQueueSkipRoutingBody()); }
    void playAllIdsAndSkip() { VH_RUN_CORO(playAllIdsAndSkipBody()); }
    void nowPlayingQueries() { VH_RUN_CORO(nowPlayingQueriesBody()); }
    void localPlaybackReady() { VH_RUN_CORO(localPlaybackReadyBody()); }

private:
    // Covers three situations in turn: no usable main path, a main path that refuses the command,
    // and a refusal with no session left.
    QCoro::Task<> fallbackWhenHttpUnusableBody()
    {
        for (const bool v2 : {false, true}) {
            Rig rig;
            MdnsDeviceProvider &p = *rig.provider;
            VH_CO_VERIFY(co_await connect(rig, v2, true));
            // The main path goes down while the session stays up.
            p.setState(p.currentDevice(), false, false, false);
            VH_CO_VERIFY(p.realtime().isWebSocketConnected());
            // Both marks are taken after connecting, so traffic from the connection itself is not
            // counted.
            const qsizetype mark = m_sim->webSocketMessages().size();
            const qsizetype httpMark = m_sim->requests(kCommand).size();
            const QString path = m_sim->library().songs().at(1).path;
            VH_CO_VERIFY(co_await p.playbackCommands().playMusic(QStringLiteral("Song"), path, std::nullopt));
            // The result is expected to be !v2: the legacy player gets the command through the
            // session and reports true, while the v2 player may not fall back and reports false.
            VH_CO_COMPARE(co_await p.playbackCommands().pauseMusic(kPlayer, QStringLiteral("Song"), path), !v2);
            VH_CO_COMPARE(co_await p.playbackCommands().nextTrack(kPlayer), !v2);
            VH_CO_COMPARE(co_await p.playbackCommands().setPlayModeViaWebSocket(2, kPlayer), !v2);
            VH_CO_VERIFY(!co_await p.playbackCommands().sendMusicProgressViaWebSocket(kPlayer, 1000, 10, QStringLiteral("Song")));
            MdnsDeviceProvider::PlayOptions validated;
            validated.validateCurrentSession = true;
            VH_CO_COMPARE(co_await p.playbackCommands().playMusic(QStringLiteral("Song"), path, std::nullopt, validated), !v2);
            // The legacy player receives the plain and the validated play, two frames. The v2
            // player receives the plain one alone, since the validated play is refused there.
            VH_CO_COMPARE(framesSince(mark, "play").size(), v2 ? 1 : 2);
            VH_CO_COMPARE(framesSince(mark, "pause").size(), v2 ? 0 : 1);
            VH_CO_COMPARE(framesSince(mark, "next").size(), v2 ? 0 : 1);
            VH_CO_COMPARE(framesSince(mark, "play_mode").size(), v2 ? 0 : 1);
            VH_CO_COMPARE(m_sim->requests(kCommand).size(), httpMark); // nothing went over HTTP
        }
        // The main path usable but the command refused: a legacy player falls back.
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await connect(rig, false, true));
        // The HTTP status is 200 and the refusal is in the body, code 0. The provider has to read
        // the body to see that the command failed.
        m_sim->setFault(kCommand, devicesim::Fault::withStatus(200, R"({"code":0,"message":"busy"})"));
        const qsizetype mark = m_sim->webSocketMessages().size();
        const qsizetype httpMark = m_sim->requests(kCommand).size();
        VH_CO_VERIFY(co_await p.playbackCommands().pauseMusic(QStringLiteral("local"), QStringLiteral("Song"), QStringLiteral("/m/a.flac#3")));
        // One HTTP request shows that the main path was tried first and that the session frame
        // checked next is a true fallback, not the first choice.
        VH_CO_COMPARE(commandsSince(httpMark, QStringLiteral("pause")).size(), 1);
        const QList<nlohmann::ordered_json> pauses = framesSince(mark, "pause");
        VH_CO_COMPARE(pauses.size(), 1);
        // The session frame carries the path as the caller gave it.
        VH_CO_COMPARE(QString::fromStdString(pauses.first()["song_path"].get<std::string>()), QStringLiteral("/m/a.flac#3"));
        // Seek never falls back.
        VH_CO_VERIFY(!co_await p.playbackCommands().sendMusicProgressViaWebSocket(kPlayer, 1000, 10, QStringLiteral("Song")));
        // No session: nothing to fall back to.
        co_await p.realtime().releaseRealtimeSession(QStringLiteral("remote_control_exit"));
        // The refusal set above has not been lifted in this body, so HTTP fails, and with the
        // session released the command fails as a whole.
        VH_CO_VERIFY(!co_await p.playbackCommands().nextTrack(kPlayer));
    }

    QCoro::Task<> requestShapesAndContextBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await connect(rig, false, false));
        // A split track of a cue sheet on a legacy player: the track travels in the path and the ids.
        qsizetype mark = m_sim->requests(kCommand).size();
        // The track number is joined to the path: "/m/disc.cue" with track 3 goes out as
        // "/m/disc.cue#track3".
        co_await p.playbackCommands().playMusic(QStringLiteral("Track"), QStringLiteral("/m/disc.cue"), 3);
        QList<devicesim::RecordedRequest> plays = commandsSince(mark, QStringLiteral("play"));
        // The count is checked before first() is used, because first() on an empty list is not
        // allowed. The same order is kept wherever a single request or frame is examined.
        VH_CO_COMPARE(plays.size(), 1);
        VH_CO_COMPARE(plays.first().queryValue(QStringLiteral("song_path")), QStringLiteral("/m/disc.cue#track3"));
        VH_CO_COMPARE(plays.first().queryValue(QStringLiteral("metadata_key_source")), kPlayer);
        VH_CO_VERIFY(plays.first().queryValue(QStringLiteral("controlContextId")).isEmpty());
        // A Kugou HiFi play without a path is refused and sends nothing.
        MdnsDeviceProvider::PlayOptions kugou;
        kugou.metadataKeySource = QStringLiteral("com.velmora.kugouhifi");
        VH_CO_VERIFY(!co_await p.playbackCommands().playMusic(QStringLiteral("x"), QString(), std::nullopt, kugou));
        // The count is still the one play from above, so the refusal happened before anything was
        // sent.
        VH_CO_COMPARE(commandsSince(mark, QStringLiteral("play")).size(), 1);

        // A player with the revisioned snapshot: commands carry the playing app's context.
        Rig v2rig;
        MdnsDeviceProvider &q = *v2rig.provider;
        // This connects a second provider to the same simulator, now announcing the v2 feature.
        // The first rig is not used again after this point.
        VH_CO_VERIFY(co_await connect(v2rig, true, false));
        // No accepted snapshot yet: cancelled.
        VH_CO_VERIFY(!co_await q.playbackCommands().pauseMusic(kPlayer, QStringLiteral("Song"), QString()));
        playSong(2);
        m_sim->nowPlaying().packageName = kPlayer;
        m_sim->nowPlaying().controlContextId = QStringLiteral("ctx-7");
        // The simulator's app and context are set before this query, because commands take their
        // context from the last accepted snapshot and not from the player's live state. Without
        // the query the pause below would be cancelled like the one above.
        VH_CO_VERIFY(co_await q.playbackCommands().getNowPlayingV2());
        mark = m_sim->requests(kCommand).size();
        // "local" is not sent as it stands: the request targets the package from the snapshot,
        // kPlayer, together with its context "ctx-7".
        VH_CO_VERIFY(co_await q.playbackCommands().pauseMusic(QStringLiteral("local"), QStringLiteral("Song"), QString()));
        const QList<devicesim::RecordedRequest> pauses = commandsSince(mark, QStringLiteral("pause"));
        VH_CO_COMPARE(pauses.size(), 1);
        VH_CO_COMPARE(pauses.first().queryValue(QStringLiteral("controlContextId")), QStringLiteral("ctx-7"));
        VH_CO_COMPARE(pauses.first().queryValue(QStringLiteral("targetPackage")), kPlayer);
        // Another app's command while this one plays is cancelled rather than sent to the wrong app.
        VH_CO_VERIFY(!co_await q.playbackCommands().pauseMusic(QStringLiteral("com.velmora.kugouhifi"), QStringLiteral("Song"), QString()));
        VH_CO_VERIFY(!co_await q.playbackCommands().setPlayModeViaWebSocket(1, kCloud));
        VH_CO_COMPARE(commandsSince(mark, QStringLiteral("pause")).size(), 1);
        // Play mode with a context must be confirmed as applied.
        VH_CO_VERIFY(co_await q.playbackCommands().setPlayModeViaWebSocket(3, std::nullopt));
        // The simulator now reports mode 0 whatever is set. Asking for 2 therefore gives false,
        // although the request itself was answered. The value -1 ends the override.
        m_sim->playback().reportedModeOverride = 0;
        VH_CO_VERIFY(!co_await q.playbackCommands().setPlayModeViaWebSocket(2, std::nullopt));
        m_sim->playback().reportedModeOverride = -1;
        // Seek sends the position in ms and the percent.
        mark = m_sim->requests(kCommand).size();
        // The position and the percentage go out as given, 12345 and 40. Neither is computed from
        // the other.
        VH_CO_VERIFY(co_await q.playbackCommands().sendMusicProgressViaWebSocket(kPlayer, 12345, 40, QStringLiteral("Song")));
        const QList<devicesim::RecordedRequest> seeks = commandsSince(mark, QStringLiteral("music_progress"));
        VH_CO_COMPARE(seeks.size(), 1);
        VH_CO_COMPARE(seeks.first().queryValue(QStringLiteral("position_ms")), QStringLiteral("12345"));
        VH_CO_COMPARE(seeks.first().queryValue(QStringLiteral("song_progress")), QStringLiteral("40"));
        VH_CO_VERIFY((co_await q.playbackCommands().getPlayMode()).has_value());
    }

    QCoro::Task<> mixedQueueSkipRoutingBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await connect(rig, true, false));
        playSong(0);
        m_sim->nowPlaying().packageName = kCloud;
        m_sim->nowPlaying().controlContextId = QStringLiteral("ctx-cloud");
        // A queue that mixes the cloud app with local files.
        const devicesim::SimHttpServer::Handler queue = m_sim->http().handler("GET", QStringLiteral("/music/current_playlist"));
        int queueReads = 0;
        m_sim->route("GET", QStringLiteral("/music/current_playlist"), [&queueReads](const devicesim::RecordedRequest &) {
            ++queueReads;
            // The first entry names the cloud app as its source and the second is a plain file
            // path with no source. That pair is what makes the queue count as mixed.
            return devicesim::HttpAnswer::json(
                R"({"code":200,"data":[{"id":1,"musicPath":"external_com.velmora.vlmcloudmusic:9","sourcePlatform":"com.velmora.vlmcloudmusic"},)"
                R"({"id":2,"musicPath":"/mnt/sdcard/a.flac"}],"total":2})");
        });
        VH_CO_VERIFY(co_await p.playbackCommands().getNowPlayingV2());
        // The flag is not set yet when getNowPlayingV2() returns: it depends on the queue, which
        // is read separately, so the test waits for it.
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.playbackCommands().isMixedPlaybackSkipQueue(); }, 2s));
        const qsizetype mark = m_sim->requests(kCommand).size();
        VH_CO_VERIFY(co_await p.playbackCommands().nextTrack(kCloud));
        VH_CO_VERIFY(co_await p.playbackCommands().previousTrack(kCloud));
        const QList<devicesim::RecordedRequest> skips = commandsSince(mark, QStringLiteral("next")) + commandsSince(mark, QStringLiteral("previous"));
        VH_CO_COMPARE(skips.size(), 2);
        for (const devicesim::RecordedRequest &r : skips) {
            // The skips name the cloud app, yet they go out under kPlayer with no target package
            // and no context. In a mixed queue the next entry may belong to a different app, so
            // the skip is not tied to the one now playing.
            VH_CO_COMPARE(r.queryValue(QStringLiteral("metadata_key_source")), kPlayer);
            VH_CO_VERIFY(!r.query.hasQueryItem(QStringLiteral("targetPackage")));
            VH_CO_VERIFY(!r.query.hasQueryItem(QStringLiteral("controlContextId")));
        }
        // Both skips and the refresh shared one queue read (the answer is kept for 2 s).
        VH_CO_COMPARE(queueReads, 1);
        // The flag belongs to this player: another one never shows it.
        p.setState(device(QStringLiteral("127.0.0.109"), QStringLiteral("OTHER")), false, true, true);
        VH_CO_VERIFY(!p.playbackCommands().isMixedPlaybackSkipQueue());
        m_sim->nowPlaying().packageName = kPlayer;
        m_sim->nowPlaying().controlContextId = QStringLiteral("ctx-1");
        m_sim->route("GET", QStringLiteral("/music/current_playlist"), queue);
    }

    QCoro::Task<> playAllIdsAndSkipBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await connect(rig, false, true));
        // With the clock frozen, the ids can differ only if the provider counts on from the last
        // one. The ids in this body run ...000, ...001 and ...002.
        p.setEpochClock([] { return qint64(1700000000000000); }); // a clock that stands still
        const QString path = m_sim->library().songs().at(3).path;
        const QString album = m_sim->library().songs().at(3).album;
        qsizetype mark = m_sim->requests(kCommand).size();
        MdnsDeviceProvider::PlayAllOptions at;
        // The suffix is taken apart again for this command: "#track2" leaves the bare path in
        // music_path and puts 2 in trackId.
        at.musicPath = path + QStringLiteral("#track2");
        VH_CO_VERIFY(co_await p.playbackCommands().sendPlayMusicAllViaWebSocket(album, QStringLiteral("album"), at));
        // The HTTP attempt is refused: the session frame carries the same id as the HTTP request.
        m_sim->setFault(kCommand, devicesim::Fault::withStatus(200, R"({"code":0})"));
        const qsizetype wsMark = m_sim->webSocketMessages().size();
        VH_CO_VERIFY(co_await p.playbackCommands().sendPlayMusicAllViaWebSocket(album, QStringLiteral("album"), at));
        // The fault is lifted here and not left to cleanup(), because the direct play and the
        // recent-item play below need HTTP to succeed.
        m_sim->http().clearFaults();
        const QList<devicesim::RecordedRequest> all = commandsSince(mark, QStringLiteral("play_music_all"));
        VH_CO_COMPARE(all.size(), 2);
        VH_CO_COMPARE(all.at(0).queryValue(QStringLiteral("request_id")), QStringLiteral("1700000000000000"));
        VH_CO_COMPARE(all.at(1).queryValue(QStringLiteral("request_id")), QStringLiteral("1700000000000001"));
        VH_CO_COMPARE(all.at(0).queryValue(QStringLiteral("music_path")), path);
        VH_CO_COMPARE(all.at(0).queryValue(QStringLiteral("trackId")), QStringLiteral("2"));
        const QList<nlohmann::ordered_json> frames = framesSince(wsMark, "play_music_all");
        VH_CO_COMPARE(frames.size(), 1);
        VH_CO_COMPARE(QString::fromStdString(frames.first()["request_id"].get<std::string>()), QStringLiteral("1700000000000001"));
        // The session frame has the track as a number under "track_id", while the HTTP query has
        // it as text under "trackId".
        VH_CO_COMPARE(frames.first()["track_id"].get<int>(), 2);

        // The screen's own play of the song just started is answered without sending it.
        mark = m_sim->requests(kCommand).size();
        // The call reports success with no request sent, because the play-all above already
        // started this path. forceDirectPlay switches that shortcut off, and the count goes from 0
        // to 1.
        VH_CO_VERIFY(co_await p.playbackCommands().playMusic(QStringLiteral("Song"), path, std::nullopt));
        VH_CO_COMPARE(commandsSince(mark, QStringLiteral("play")).size(), 0);
        MdnsDeviceProvider::PlayOptions force;
        force.forceDirectPlay = true;
        VH_CO_VERIFY(co_await p.playbackCommands().playMusic(QStringLiteral("Song"), path, std::nullopt, force));
        VH_CO_COMPARE(commandsSince(mark, QStringLiteral("play")).size(), 1);

        // A recent item: refused checks send nothing.
        const qsizetype contextMark = m_sim->requests(QStringLiteral("/music/context/play")).size();
        // The two refusals differ in one input each: id 0 with a good path, then id 4 with a path
        // of blanks. Each has its own message, and the request count shows that neither reached
        // the player.
        VH_CO_COMPARE((co_await p.playbackCommands().playRecentPlayedMusic(path, 0, std::nullopt)).message, QStringLiteral("最近播放记录无效"));
        VH_CO_COMPARE((co_await p.playbackCommands().playRecentPlayedMusic(QStringLiteral("   "), 4, std::nullopt)).message, QStringLiteral("歌曲路径无效"));
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/music/context/play")).size(), contextMark);
        const MdnsDeviceProvider::RecentPlayedPlaybackResult recent = co_await p.playbackCommands().playRecentPlayedMusic(path, 4, std::nullopt);
        VH_CO_VERIFY(recent.success);
        const QList<devicesim::RecordedRequest> contexts = m_sim->requests(QStringLiteral("/music/context/play")).mid(contextMark);
        VH_CO_COMPARE(contexts.size(), 1);
        const nlohmann::ordered_json body = frame(QString::fromUtf8(contexts.first().body));
        VH_CO_COMPARE(body.value("context_type", std::string()), std::string("RecentPlayedV2"));
        VH_CO_COMPARE(body.value("context_id", std::string()), std::string("4"));
        // The id continues the series of the play-all commands, so both kinds of command draw on
        // the same counter. The two playMusic() calls in between used none.
        VH_CO_COMPARE(body.value("request_id", std::string()), std::string("1700000000000002"));
        VH_CO_COMPARE(p.playbackCommands().lastPlayMusicAllType(), std::optional<QString>(QStringLiteral("RecentPlayedV2")));
    }

    QCoro::Task<> nowPlayingQueriesBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        // No current device: nothing is sent anywhere.
        const qsizetype progressMark = m_sim->requests(QStringLiteral("/music/progress")).size();
        // The rig has not been connected yet, so these queries run without a device. They answer
        // with an empty optional, and the playlist query with code 1, no data and a total of 0.
        VH_CO_VERIFY(!(co_await p.playbackCommands().getCurrentPlayingMusic()).has_value());
        VH_CO_VERIFY(!(co_await p.playbackCommands().getMusicProgress()).has_value());
        VH_CO_VERIFY(!(co_await p.playbackCommands().getNowPlayingV2()).has_value());
        const CurrentPlaylistResponse empty = co_await p.playbackCommands().getCurrentPlaylist(0);
        VH_CO_COMPARE(empty.code, qint64(1));
        VH_CO_VERIFY(empty.data.isEmpty());
        VH_CO_COMPARE(empty.total, qint64(0));
        VH_CO_VERIFY(!(co_await p.playbackCommands().getPlayMode()).has_value());
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/music/progress")).size(), progressMark);

        VH_CO_VERIFY(co_await connect(rig, true, false));
        playSong(1);
        // Revisions 5, 7, 6: the late 6 is dropped and the newest one stays; an equal one is taken.
        m_sim->nowPlaying().scriptedRevisions = {5, 7, 6, 7};
        VH_CO_COMPARE((co_await p.playbackCommands().getNowPlayingV2())->snapshotRevision, qint64(5));
        VH_CO_COMPARE((co_await p.playbackCommands().getNowPlayingV2())->snapshotRevision, qint64(7));
        VH_CO_COMPARE((co_await p.playbackCommands().getNowPlayingV2())->snapshotRevision, qint64(7));
        VH_CO_COMPARE(p.playbackCommands().lastNowPlayingRevision(), qint64(7));
        VH_CO_COMPARE((co_await p.playbackCommands().getNowPlayingV2())->snapshotRevision, qint64(7));
        // A restarted now-playing service starts over at a lower revision.
        m_sim->nowPlaying().serviceInstanceId = QStringLiteral("svc-2");
        m_sim->nowPlaying().scriptedRevisions = {3};
        VH_CO_COMPARE((co_await p.playbackCommands().getNowPlayingV2())->snapshotRevision, qint64(3));
        m_sim->nowPlaying().serviceInstanceId = QStringLiteral("svc-1");
        VH_CO_VERIFY((co_await p.playbackCommands().getMusicProgress()).has_value());
        VH_CO_VERIFY((co_await p.playbackCommands().getCurrentPlayingMusic()).has_value());
        VH_CO_COMPARE((co_await p.playbackCommands().getCurrentPlaylist(0)).data.size(), 1);
        // The reset on disconnect forgets the snapshot.
        co_await p.disconnectDevice();
        VH_CO_VERIFY(!p.playbackCommands().lastNowPlayingSnapshot().has_value());
        // A revision of -1 means that no snapshot is held.
        VH_CO_COMPARE(p.playbackCommands().lastNowPlayingRevision(), qint64(-1));
    }

    QCoro::Task<> localPlaybackReadyBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await connect(rig, true, false));
        // Index 4 is the song the waits below ask for. playSong(5) serves as the wrong song and
        // playSong(4) as the right one.
        const devicesim::SimSong song = m_sim->library().songs().at(4);
        m_sim->nowPlaying().packageName = kPlayer;
        m_sim->nowPlaying().controlContextId = QStringLiteral("ctx-1");
        m_sim->playback().setPlaying(false);
        // Nothing plays: a negative limit polls once and gives up.
        const qsizetype reads = m_sim->requests(QStringLiteral("/music/now_playing/v2")).size();
        VH_CO_VERIFY(!co_await p.playbackCommands().waitForLocalPlaybackReady(song.path, song.title, std::nullopt, -5ms));
        // The limit is checked after a poll, not before, so even -5 ms costs one read.
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/music/now_playing/v2")).size(), reads + 1);
        // Another song plays: no match within the limit.
        playSong(5);
        VH_CO_VERIFY(!co_await p.playbackCommands().waitForLocalPlaybackReady(song.path, song.title, std::nullopt, 300ms));
        // The asked-for song plays: two polls in a row with the same context confirm it.
        playSong(4);
        const qsizetype before = m_sim->requests(QStringLiteral("/music/now_playing/v2")).size();
        VH_CO_VERIFY(co_await p.playbackCommands().waitForLocalPlaybackReady(song.path, song.title, std::nullopt, 3s));
        // Two reads are the minimum: the first finds the song and its context, the second confirms
        // them. A third would mean that the match was not accepted when it was repeated.
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/music/now_playing/v2")).size(), before + 2);
        // Shuffle once ready; a snapshot already in shuffle sends nothing more.
        VH_CO_VERIFY(co_await p.playbackCommands().setPlayModeWhenPlaybackReady(song.path, song.title, std::nullopt));
        // No mode is passed in, so 3 is what the provider itself chose for shuffle.
        VH_CO_COMPARE(m_sim->playback().playMode, 3);
        const qsizetype modeMark = m_sim->requests(kCommand).size();
        VH_CO_VERIFY(co_await p.playbackCommands().setPlayModeWhenPlaybackReady(song.path, song.title, std::nullopt));
        VH_CO_COMPARE(commandsSince(modeMark, QStringLiteral("play_mode")).size(), 0);
        // Mode 0 is put back because the simulator is shared with the other tests.
        m_sim->playback().playMode = 0;
    }
};

// Registers the class with the test runner. The moc include that follows is needed because a
// Q_OBJECT class defined in a .cpp file gets its meta-object code from there.
VH_TEST_CLASS(MdnsProviderPlaybackCommandsTest)
#include "mdns_device_provider_commands_playback_test.moc"

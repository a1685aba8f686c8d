#include "mdns_device_provider_test_support.h"

#include "core/utils/preferences_utils.h"
#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "sim_dispatch_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace std::chrono_literals;
using namespace mdnstest;

namespace {

const QString kMdnsDeviceProviderDispatcherHost = QStringLiteral("127.0.0.100");
const QString kMdnsDeviceProviderDispatcherSn = QStringLiteral("SIM-D-1");
const QString kMusicInfoQuery = QStringLiteral(R"({"type":"query_current_music_info"})");

QString playProgress(qint64 current, qint64 duration)
{
    return QStringLiteral(R"({"type":"play_progress","current":%1,"duration":%2,"isPlaying":true})").arg(current).arg(duration);
}

} // namespace

// What the player pushes over the WebSocket reaches the connection manager's handlers: replies
// to its own commands resolve the newest pending request of their kind, and progress, seek,
// device information, the disc drive and the app library reach their state and callbacks.
class MdnsProviderDispatcherTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    // A provider connected over HTTP with its realtime session open.
    QCoro::Task<bool> openSession(Rig &rig)
    {
        rig.ws->setReconnectGate([] { return false; });
        if (!co_await rig.provider->connectToDevice(device(kMdnsDeviceProviderDispatcherHost, kMdnsDeviceProviderDispatcherSn)))
            co_return false;
        if (!co_await rig.provider->realtime().ensureRealtimeSession(QStringLiteral("remote_control_start")))
            co_return false;
        MdnsDeviceProvider *p = rig.provider.get();
        co_return co_await waitUntil(p, [p] { return p->realtime().isWebSocketConnected(); }, 2s);
    }

    // Pushed times out of range (a real no integer holds, a negative or absurd value) read as 0.
    QCoro::Task<> progressTimesOutOfRangeBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await openSession(rig));
        QList<std::pair<qint64, qint64>> seen;
        p.onPlayProgress = [&](qint64 position, qint64 duration, std::optional<bool>, std::optional<QString>, std::optional<QString>,
                               std::optional<QString>, std::optional<QString>) { seen.append({position, duration}); };
        m_sim->broadcast(QStringLiteral(R"({"type":"play_progress","current":1e308,"duration":-5000})"));
        m_sim->broadcast(QStringLiteral(R"({"type":"play_progress","current":9223372036854775807,"duration":604800001})"));
        m_sim->broadcast(playProgress(61000, 245000));
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return seen.size() == 3; }, 2s));
        VH_CO_COMPARE(seen, (QList<std::pair<qint64, qint64>>{{0, 0}, {0, 0}, {61000, 245000}}));
    }

    QCoro::Task<> pushedMessagesBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await openSession(rig));

        std::optional<int> seek;
        p.onSeekProgress = [&](int percent) { seek = percent; };
        struct Progress {
            qint64 position = 0, duration = 0;
            std::optional<bool> playing;
            std::optional<QString> source, mediaId, title, artist;
        };
        std::optional<Progress> progress;
        p.onPlayProgress = [&](qint64 position, qint64 duration, std::optional<bool> playing, std::optional<QString> source,
                               std::optional<QString> mediaId, std::optional<QString> title, std::optional<QString> artist) {
            progress = Progress{position, duration, playing, source, mediaId, title, artist};
        };
        int disconnects = 0;
        p.onDeviceDisconnected = [&] { ++disconnects; };

        m_sim->broadcast(QStringLiteral(R"({"type":"typeSeekFastRewind","progress":42})"));
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return seek.has_value(); }, 2s));
        VH_CO_COMPARE(*seek, 42);

        // A real position is truncated; the source falls back key by key; "null" counts as none.
        m_sim->broadcast(QStringLiteral(R"({"type":"play_progress","current":1500.9,"duration":200000,"sourcePlatform":" com.x ",)"
                                        R"("media_id":"m-1","metadata_key_title":"null","title":"ignored","artist":"Ann"})"));
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return progress.has_value(); }, 2s));
        VH_CO_COMPARE(progress->position, qint64(1500));
        VH_CO_COMPARE(progress->duration, qint64(200000));
        VH_CO_VERIFY(!progress->playing.has_value());
        VH_CO_COMPARE(progress->source, std::optional<QString>(QStringLiteral("com.x")));
        VH_CO_COMPARE(progress->mediaId, std::optional<QString>(QStringLiteral("m-1")));
        VH_CO_VERIFY(!progress->title.has_value());
        VH_CO_COMPARE(progress->artist, std::optional<QString>(QStringLiteral("Ann")));
        VH_CO_COMPARE(p.messageRouter().lastProgressDurationMs(), std::optional<qint64>(200000));

        // Device information: "UNKNOWN" and an absent address keep what the record had.
        const QString modelBefore = p.currentDevice()->model.value_or(QString());
        // An address pushed over the session is not followed without the serial-number check.
        m_sim->broadcast(QStringLiteral(R"({"type":"returnConnectInfo","device_name":"Kitchen","device_model":"UNKNOWN","commonIp":"127.0.0.99"})"));
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.currentDevice()->name == QStringLiteral("Kitchen"); }, 2s));
        VH_CO_COMPARE(p.currentDevice()->address, kMdnsDeviceProviderDispatcherHost);
        VH_CO_COMPARE(p.currentDevice()->model.value_or(QString()), modelBefore);
        VH_CO_COMPARE(p.currentDevice()->sn, std::optional<QString>(kMdnsDeviceProviderDispatcherSn));

        // The disc drive: a refused switch changes nothing; a switch to the CD clears local playback.
        m_sim->broadcast(QStringLiteral(R"({"type":"returnSwitchToOpticalDrive","switchToOpticalDrive":false,"mode":"cd"})"));
        m_sim->broadcast(QStringLiteral(R"({"type":"returnSwitchToOpticalDrive","switchToOpticalDrive":true,"mode":"cd"})"));
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.messageRouter().isCdMode(); }, 2s));
        VH_CO_COMPARE(disconnects, 1);
        m_sim->broadcast(QStringLiteral(R"({"type":"returnSwitchToOpticalDrive","switchToOpticalDrive":true,"mode":"local"})"));
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return !p.messageRouter().isCdMode(); }, 2s));
        VH_CO_COMPARE(disconnects, 1);

        // The app library: a message with only video apps is not one.
        m_sim->broadcast(QStringLiteral(R"({"video_app":[{"app_name":"Films","install":"true"}]})"));
        m_sim->broadcast(QStringLiteral(R"({"stream_app":[{"app_name":"Radio","install":"true"}],"netfile_app":[]})"));
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.remoteCommands().streamingAppsLibrary().has_value(); }, 2s));
        VH_CO_COMPARE(p.remoteCommands().streamingAppsLibrary()->streamApp.size(), 1);
        VH_CO_VERIFY(p.remoteCommands().streamingAppsLibrary()->videoApp.isEmpty());

        // Malformed and unknown messages are dropped without harm.
        m_sim->broadcast(QStringLiteral(R"({"type":7})"));
        m_sim->broadcast(QStringLiteral(R"([1,2])"));
        m_sim->broadcast(QStringLiteral("{not json}"));
        m_sim->broadcast(QStringLiteral("pong "));

        // The device gives up the session: only the session goes, the HTTP main connection stays.
        m_sim->broadcast(QStringLiteral(R"({"type":"reconnect_failed"})"));
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return !p.realtime().isRealtimeSessionRequested(); }, 2s));
        VH_CO_VERIFY(p.isHttpMainPathUsable());
        VH_CO_COMPARE(p.currentDevice()->name, QStringLiteral("Kitchen"));
    }

    QCoro::Task<> favouriteConfirmationsBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await openSession(rig));
        // A device SN without a cache table: the confirmation still reaches the screens.
        rig.prefs->saveDeviceSn(kMdnsDeviceProviderDispatcherSn);
        m_sim->dispatch().manual = true;
        QStringList confirmed;
        QStringList failed;
        int changes = 0;
        p.onSongFavoriteConfirmed = [&](const QString &name, bool on) { confirmed.append(name + (on ? u'+' : u'-')); };
        p.onSongFavoriteFailed = [&](const QString &name, bool restore) { failed.append(name + (restore ? u'+' : u'-')); };
        p.onFavoritesChanged = [&] { ++changes; };

        // One pending record per call: over HTTP when the player takes it, else over the session.
        const QString first = m_sim->library().songs().at(0).path;
        const QString third = m_sim->library().songs().at(1).path;
        VH_CO_VERIFY(co_await p.favorites().collectSongViaWebSocket(1, QStringLiteral("One"), first));
        VH_CO_VERIFY(co_await p.favorites().collectSongViaWebSocket(0, QStringLiteral("Two"), QStringLiteral("/m/two.cue#track2")));
        VH_CO_VERIFY(co_await p.favorites().collectSongViaWebSocket(1, QStringLiteral("Three"), third));
        VH_CO_COMPARE(p.favorites().pendingSongFavoriteRequests().size(), 3);
        VH_CO_COMPARE(p.favorites().pendingSongFavoriteRequests().at(1).second.songPath, QStringLiteral("/m/two.cue#track2"));
        VH_CO_COMPARE(m_sim->webSocketMessages().filter(QStringLiteral("collectSong")).size(), 1);
        VH_CO_VERIFY(co_await p.favorites().collectArtistViaWebSocket(QStringLiteral("Ann"), 1));

        // Text and JSON confirmations each resolve the newest entry of their own kind.
        m_sim->broadcast(QStringLiteral("collectSong success"));
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return confirmed.size() == 1; }, 2s));
        VH_CO_COMPARE(confirmed, QStringList(QStringLiteral("Three+")));
        m_sim->broadcast(QStringLiteral(R"({"type":"collectArtist","status":"success"})"));
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.favorites().pendingArtistFollowRequests().isEmpty(); }, 2s));
        VH_CO_COMPARE(p.favorites().pendingSongFavoriteRequests().size(), 2);
        m_sim->broadcast(QStringLiteral(R"({"type":"collectSong","status":"success"})"));
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return confirmed.size() == 2; }, 2s));
        VH_CO_COMPARE(confirmed.last(), QStringLiteral("Two-"));
        VH_CO_COMPARE(changes, 3);

        // A refusal restores the mark: the opposite of what was asked.
        m_sim->broadcast(QStringLiteral("collectSong fail"));
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return failed.size() == 1; }, 2s));
        VH_CO_COMPARE(failed, QStringList(QStringLiteral("One-")));
        VH_CO_VERIFY(p.favorites().pendingSongFavoriteRequests().isEmpty());

        // A status other than success or fail, and a reply with nothing pending, change nothing.
        m_sim->broadcast(QStringLiteral(R"({"type":"collectSong","status":"later"})"));
        m_sim->broadcast(QStringLiteral("collectSong success"));
        co_await QCoro::sleepFor(100ms);
        VH_CO_COMPARE(confirmed.size(), 2);

        // Requests whose reply never comes stay until disposal, which empties every map.
        VH_CO_VERIFY(co_await p.favorites().collectAlbumViaWebSocket(QStringLiteral("Blue"), std::nullopt, 1));
        VH_CO_COMPARE(p.favorites().pendingAlbumFavoriteRequests().size(), 1);
        p.dispose();
        VH_CO_VERIFY(p.favorites().pendingAlbumFavoriteRequests().isEmpty());
        m_sim->dispatch().manual = false;
    }

    QCoro::Task<> simulatorConfirmsOverWebSocketBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await openSession(rig));
        // The HTTP command is refused: the frame goes over the session and the player confirms it.
        m_sim->setFault(QStringLiteral("/music/command"), devicesim::Fault::withStatus(200, R"({"code":0})"));
        QStringList confirmed;
        p.onSongFavoriteConfirmed = [&](const QString &name, bool) { confirmed.append(name); };
        for (const auto style : {devicesim::SimDispatch::Style::Text, devicesim::SimDispatch::Style::Json}) {
            m_sim->dispatch().style = style;
            const qsizetype before = m_sim->webSocketMessages().size();
            VH_CO_VERIFY(co_await p.favorites().collectSongViaWebSocket(1, QStringLiteral("Song"), QStringLiteral("/m/a.iso#track4"), -5));
            VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.favorites().pendingSongFavoriteRequests().isEmpty(); }, 2s));
            const QStringList sent = m_sim->webSocketMessages().mid(before).filter(QStringLiteral("collectSong"));
            VH_CO_COMPARE(sent.size(), 1);
            VH_CO_COMPARE(sent.first(), QStringLiteral(R"({"type":"collectSong","song_collect":1,"song_name":"Song",)"
                                                       R"("song_path":"/m/a.iso","trackId":4,"startOffset":0,"start_offset":0})"));
        }
        VH_CO_COMPARE(confirmed.size(), 2);
        m_sim->http().clearFault(QStringLiteral("/music/command"));
        m_sim->dispatch().style = devicesim::SimDispatch::Style::Text;
    }

    QCoro::Task<> trackChangeRefreshBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await openSession(rig));
        struct Case {
            qint64 lastPosition, lastDuration, position, duration;
            bool refresh;
        };
        QList<Case> cases;
        cases.append(Case{236000, 240000, 1000, 242000, true});  // well into the old track, durations differ
        cases.append(Case{236000, 240000, 1000, 241000, false}); // exactly 1000 ms apart is the same track
        cases.append(Case{3000, 6000, 1000, 200000, true});      // within 5 s of the old track's end
        cases.append(Case{2000, 200000, 1000, 180000, false});   // early in the old track
        for (const Case &c : cases) {
            m_sim->broadcast(playProgress(c.lastPosition, c.lastDuration));
            VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.messageRouter().lastProgressPositionMs() == std::optional<qint64>(c.lastPosition); }, 2s));
            // A track frame cancels only a refresh that progress started.
            m_sim->broadcast(QStringLiteral(R"({"type":"hirdPartyMusicType"})"));
            co_await QCoro::sleepFor(30ms);
            m_sim->broadcast(playProgress(c.position, c.duration));
            VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.messageRouter().lastProgressPositionMs() == std::optional<qint64>(c.position); }, 2s));
            VH_CO_COMPARE(p.messageRouter().pendingMusicInfoRefreshSteps() == 3, c.refresh);
        }
        // The refresh queries the player three times.
        const qsizetype queries = m_sim->webSocketMessages().count(kMusicInfoQuery);
        m_sim->broadcast(playProgress(236000, 240000));
        m_sim->broadcast(playProgress(1000, 242000));
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return m_sim->webSocketMessages().count(kMusicInfoQuery) == queries + 3; }, 3s));
        VH_CO_VERIFY(!p.messageRouter().musicInfoRefreshReason().has_value());

        // A track frame cancels a progress refresh, not one that a skip command started.
        m_sim->broadcast(playProgress(236000, 240000));
        m_sim->broadcast(playProgress(1000, 242000));
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.messageRouter().pendingMusicInfoRefreshSteps() == 3; }, 2s));
        m_sim->broadcast(QStringLiteral(R"({"type":"hirdPartyMusicTypeVLM"})"));
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.messageRouter().pendingMusicInfoRefreshSteps() == 0; }, 2s));
        VH_CO_VERIFY(co_await p.playbackCommands().nextTrackViaWebSocket(QStringLiteral("com.velmora.vlmplayer")));
        m_sim->broadcast(QStringLiteral(R"({"type":"hirdPartyMusicType"})"));
        co_await QCoro::sleepFor(100ms);
        VH_CO_COMPARE(p.messageRouter().musicInfoRefreshReason(), std::optional<QString>(QStringLiteral("next_track_command")));

        // Without a session when a step fires, nothing is asked and the later steps go too.
        const qsizetype before = m_sim->webSocketMessages().count(kMusicInfoQuery);
        co_await p.realtime().releaseRealtimeSession(QStringLiteral("remote_control_exit"));
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.messageRouter().pendingMusicInfoRefreshSteps() == 0; }, 3s));
        VH_CO_COMPARE(m_sim->webSocketMessages().count(kMusicInfoQuery), before);
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kMdnsDeviceProviderDispatcherHost);
        config.sn = kMdnsDeviceProviderDispatcherSn;
        config.songs = 4;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }

    void cleanup() { QTest::qWait(200); }

    void cleanupTestCase()
    {
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }

    void pushedMessages() { VH_RUN_CORO(pushedMessagesBody()); }
    void progressTimesOutOfRange() { VH_RUN_CORO(progressTimesOutOfRangeBody()); }
    void favouriteConfirmations() { VH_RUN_CORO(favouriteConfirmationsBody()); }
    void simulatorConfirmsOverWebSocket() { VH_RUN_CORO(simulatorConfirmsOverWebSocketBody()); }
    void trackChangeRefresh() { VH_RUN_CORO(trackChangeRefreshBody()); }
};

VH_TEST_CLASS(MdnsProviderDispatcherTest)
#include "mdns_device_provider_dispatcher_test.moc"

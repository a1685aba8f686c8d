/*
 * Sends commands to a simulated player and checks which route each one takes: an HTTP request, a
 * WebSocket frame or nothing at all. Each body builds a Rig, calls connect() with the feature
 * flags it needs and, where frames matter, an open session, then compares the simulator's logs
 * with marks taken before the command. The marks are needed because the tests share one simulator
 * whose request and message logs are not cleared between them. cleanup() resets the faults and the
 * queue reply settings, and connect() sets the features anew for each test.
 */
#include "mdns_device_provider_test_support.h"

#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "sim_dispatch_routes.h"
#include "sim_remote_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

using namespace std::chrono_literals;
using namespace mdnstest;

namespace {

// Differs from the address of the capabilities tests, so the two simulators cannot answer for each
// other.
const QString kMdnsDeviceProviderCommandsLibraryHost = QStringLiteral("127.0.0.102");
const QString kMdnsDeviceProviderCommandsLibrarySn = QStringLiteral("SIM-L-1");
const QString kQueueAdd = QStringLiteral("/music/list/add/local");

// Parses with exceptions turned off: text that is not JSON gives a discarded value, for which
// is_object() is false. Calling value() on such a result would throw, so callers that skip the
// is_object() check must pass text known to be a JSON object.
nlohmann::ordered_json frame(const QString &text)
{
    return nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
}

} // namespace

// Queue, playlist, library, key, display, app and outside-favourite commands: HTTP first, the
// session only where allowed, the capability-gated ones never anything but their own request.
class MdnsProviderLibraryCommandsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    // Brings a rig to a known starting point and returns false at the first step that fails. With
    // session false it stops once the capabilities are known and opens no realtime session itself.
    // The reconnect gate refuses throughout.
    QCoro::Task<bool> connect(Rig &rig, QStringList features, bool session)
    {
        // Set before connecting, since the capability load that follows the connect is what tells
        // the provider which features the player has.
        m_sim->setFeatures(features);
        rig.ws->setReconnectGate([] { return false; });
        MdnsDeviceProvider *p = rig.provider.get();
        if (!co_await p->connectToDevice(device(kMdnsDeviceProviderCommandsLibraryHost, kMdnsDeviceProviderCommandsLibrarySn)))
            co_return false;
        // The connect can finish before the capabilities arrive. Without this wait a gated command
        // could be refused because nothing is known yet, and not because a flag is absent.
        if (!co_await waitUntil(p, [p] { return p->serviceCapabilities().has_value(); }, 2s))
            co_return false;
        if (!session)
            co_return true;
        if (!co_await p->realtime().ensureRealtimeSession(QStringLiteral("remote_control_start")))
            co_return false;
        // A true result from ensureRealtimeSession() is not taken as proof of an open socket; the
        // connection state is polled for up to 2 seconds.
        co_return co_await waitUntil(p, [p] { return p->realtime().isWebSocketConnected(); }, 2s);
    }

    // Returns the frames of one type that arrived after the mark, which is the message count taken
    // before the command. With a mark of 5, the messages from index 5 on are looked at. Messages
    // that are not JSON objects, or carry no type, are passed over.
    QList<nlohmann::ordered_json> framesSince(qsizetype mark, const std::string &type) const
    {
        // qWait keeps the event loop running, so the provider and the simulator, which share this
        // thread's loop, can still move the frame along.
        QTest::qWait(50); // frames reach the player a turn later
        QList<nlohmann::ordered_json> out;
        for (const QString &text : m_sim->webSocketMessages().mid(mark)) {
            const nlohmann::ordered_json j = frame(text);
            if (j.is_object() && j.value("type", std::string()) == type)
                out.append(j);
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kMdnsDeviceProviderCommandsLibraryHost);
        config.sn = kMdnsDeviceProviderCommandsLibrarySn;
        // At least one song is needed, because capabilityGatedCommandsBody() takes the path of the
        // first.
        config.songs = 4;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }

    void cleanup()
    {
        // Faults and reply settings live in the shared simulator, so one left behind would change
        // the route a command takes in the next test.
        m_sim->http().clearFaults();
        m_sim->dispatch().queueAddReply = "true";
        m_sim->dispatch().manual = false;
        // Gives requests and replies still under way time to end before the next test builds its
        // own rig.
        QTest::qWait(200);
    }

    void cleanupTestCase()
    {
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }

    void queueAppendSuccessRule() { VH_RUN_CORO(queueAppendSuccessRuleBody()); }
    void userPlaylistFrames() { VH_RUN_CORO(userPlaylistFramesBody()); }
    void capabilityGatedCommands() { VH_RUN_CORO(capabilityGatedCommandsBody()); }
    void remoteKeysAndDisplay() { VH_RUN_CORO(remoteKeysAndDisplayBody()); }
    void streamingApps() { VH_RUN_CORO(streamingAppsBody()); }
    void externalFavorite() { VH_RUN_CORO(externalFavoriteBody()); }

private:
    // Checks which replies count as a successful append. The call returns true either way, so the
    // route shows in the frames: {"code":0,"data":"true"} is accepted and sends none, while
    // {"code":0} alone is refused and sends one add_music_list frame.
    QCoro::Task<> queueAppendSuccessRuleBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await connect(rig, QStringList(), true));
        m_sim->dispatch().manual = true;
        // Pairs the raw body the player answers with and whether it counts as success; http false
        // means the session has to carry the append.
        struct Case {
            QByteArray reply;
            bool http;
        };
        QList<Case> cases;
        // Surrounding spaces and letter case do not matter in a bare true.
        cases.append({QByteArray(" TRUE "), true});
        cases.append({QByteArray(R"({"code":"200"})"), true});
        cases.append({QByteArray(R"({"code":0,"data":"true"})"), true});
        cases.append({QByteArray("1"), true});
        cases.append({QByteArray(R"({"code":0})"), false});
        cases.append({QByteArray("nope"), false});
        for (const Case &c : cases) {
            m_sim->dispatch().queueAddReply = c.reply;
            // Both marks are taken anew in each round, because frames and records from earlier
            // rounds are still in the lists.
            const qsizetype mark = m_sim->webSocketMessages().size();
            const qsizetype pending = p.libraryCommands().pendingQueueAddRequests().size();
            VH_CO_VERIFY2(co_await p.libraryCommands().addMusicToPlaylistViaWebSocket(QStringLiteral("Song"), QStringLiteral("/m/a.cue#track5")), c.reply.constData());
            // Exactly one record either way; the frame only when HTTP refused.
            VH_CO_COMPARE(p.libraryCommands().pendingQueueAddRequests().size(), pending + 1);
            const QList<nlohmann::ordered_json> frames = framesSince(mark, "add_music_list");
            VH_CO_COMPARE(frames.size(), c.http ? 0 : 1);
            if (!c.http) {
                // The track suffix is split off before sending: "/m/a.cue#track5" becomes the path
                // "/m/a.cue" and the number 5.
                VH_CO_COMPARE(frames.first()["song_path"].get<std::string>(), std::string("/m/a.cue"));
                VH_CO_COMPARE(frames.first()["trackId"].get<int>(), 5);
            }
        }
        // This is the request of the last case, "nope". It shows that the HTTP query carries the
        // same split path and track as the frame.
        const devicesim::RecordedRequest last = m_sim->requests(kQueueAdd).last();
        VH_CO_COMPARE(last.queryValue(QStringLiteral("song_path")), QStringLiteral("/m/a.cue"));
        VH_CO_COMPARE(last.queryValue(QStringLiteral("trackId")), QStringLiteral("5"));
        VH_CO_VERIFY(!last.query.hasQueryItem(QStringLiteral("ip")));
        // The single-song append keeps no record.
        const qsizetype pending = p.libraryCommands().pendingQueueAddRequests().size();
        VH_CO_VERIFY(co_await p.libraryCommands().addSingleMusicToPlaylistViaWebSocket(QStringLiteral("Song"), QStringLiteral("/m/b.flac")));
        VH_CO_COMPARE(p.libraryCommands().pendingQueueAddRequests().size(), pending);
        // A refusal from the device removes the newest record; a success the next.
        m_sim->broadcast(QStringLiteral("songAdd fail"));
        // The broadcast is handled in a later turn of the event loop, so the size is polled. If
        // pending is 6, it goes to 5 here and to 4 after the next reply.
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.libraryCommands().pendingQueueAddRequests().size() == pending - 1; }, 2s));
        // The outcome may come as plain text, as above, or as JSON; both forms settle a record.
        m_sim->broadcast(QStringLiteral(R"({"type":"songAdd","status":"success"})"));
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.libraryCommands().pendingQueueAddRequests().size() == pending - 2; }, 2s));
        // A reply that never comes: the HTTP step gives up and the session carries the append.
        devicesim::Fault silent;
        // Unlike the refusals above, this fault gives no reply at all, so the HTTP step has to end
        // by its own time limit before the fallback can start.
        silent.silence = true;
        m_sim->setFault(kQueueAdd, silent);
        const qsizetype mark = m_sim->webSocketMessages().size();
        VH_CO_VERIFY(co_await p.libraryCommands().addSingleMusicToPlaylistViaWebSocket(QStringLiteral("Late"), QStringLiteral("/m/c.flac")));
        VH_CO_COMPARE(framesSince(mark, "add_music_list").size(), 1);
    }

    // Passing false as the last argument sends a command as a session frame, which lets its fields
    // be read from the message log. Without it the command goes over HTTP.
    QCoro::Task<> userPlaylistFramesBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await connect(rig, QStringList(), true));
        // Other tests send to the same path, so this count is what lets the request of this test
        // be picked out below.
        const qsizetype httpMark = m_sim->requests(QStringLiteral("/music/command")).size();
        // A track id of 0 travels nowhere. The player refuses a playlist it does not have, and its
        // refusal stands: the same command does not go again over the session.
        qsizetype mark = m_sim->webSocketMessages().size();
        // The missing frame below proves something only while the session is open; otherwise there
        // would be no route for a second attempt anyway.
        VH_CO_VERIFY(p.realtime().isWebSocketConnected());
        VH_CO_VERIFY(!co_await p.libraryCommands().addMusicToCustomPlaylist(7, QStringLiteral("/m/a.flac"), 0));
        co_await QCoro::sleepFor(50ms);
        VH_CO_COMPARE(framesSince(mark, "add_playlist").size(), 0);
        const devicesim::RecordedRequest add = m_sim->requests(QStringLiteral("/music/command")).mid(httpMark).first();
        VH_CO_COMPARE(add.queryValue(QStringLiteral("action")), QStringLiteral("add_playlist"));
        VH_CO_VERIFY(!add.query.hasQueryItem(QStringLiteral("trackId")));
        VH_CO_VERIFY(co_await p.libraryCommands().addMusicToCustomPlaylist(7, QStringLiteral("/m/a.flac"), 0, false));
        // The mark from before the refused HTTP attempt still serves, since that attempt added no
        // add_playlist frame.
        const QList<nlohmann::ordered_json> adds = framesSince(mark, "add_playlist");
        VH_CO_COMPARE(adds.size(), 1);
        // The key itself must be absent; a trackId sent as 0 would fail here.
        VH_CO_VERIFY(!adds.first().contains("trackId"));
        VH_CO_COMPARE(adds.first()["playlistId"].get<int>(), 7);
        // A path that is only a track suffix: nothing is sent.
        const qsizetype before = m_sim->requests(QStringLiteral("/music/command")).size();
        // "#track3" splits into an empty path and track 3, and the empty path makes the call
        // return false before it makes a request.
        VH_CO_VERIFY(!co_await p.libraryCommands().removeMusicFromCustomPlaylist(QStringLiteral("#track3")));
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/music/command")).size(), before);
        // The former name only with a rename.
        mark = m_sim->webSocketMessages().size();
        // These three calls differ in the action and the former name: an update without one, a
        // delete with one and an update with one. The frames keep the order of the calls, so
        // indexes 0 to 2 match them.
        VH_CO_VERIFY(co_await p.libraryCommands().updateCustomPlaylist(QStringLiteral("update"), QStringLiteral("3"), QStringLiteral("New"), QString(), false));
        VH_CO_VERIFY(co_await p.libraryCommands().updateCustomPlaylist(QStringLiteral("delete"), QStringLiteral("3"), QStringLiteral("New"), QStringLiteral("Old"), false));
        VH_CO_VERIFY(co_await p.libraryCommands().updateCustomPlaylist(QStringLiteral("update"), QStringLiteral("3"), QStringLiteral("New"), QStringLiteral("Old"), false));
        const QList<nlohmann::ordered_json> updates = framesSince(mark, "playlist_update");
        VH_CO_COMPARE(updates.size(), 3);
        // The key is sent even when there is nothing to say; it then holds an empty string, also
        // for the delete that was given "Old".
        VH_CO_COMPARE(updates.at(0)["playlist_past"].get<std::string>(), std::string());
        VH_CO_COMPARE(updates.at(1)["playlist_past"].get<std::string>(), std::string());
        VH_CO_COMPARE(updates.at(2)["playlist_past"].get<std::string>(), std::string("Old"));
        mark = m_sim->webSocketMessages().size();
        // Without a playlist id the frame carries 0, and the track number again comes from the
        // path: "#track2" gives 2.
        VH_CO_VERIFY(co_await p.libraryCommands().removeMusicFromCustomPlaylist(QStringLiteral("/m/a.cue#track2"), std::nullopt, false));
        const QList<nlohmann::ordered_json> removes = framesSince(mark, "del_playlist");
        VH_CO_COMPARE(removes.size(), 1);
        VH_CO_COMPARE(removes.first()["playlistId"].get<int>(), 0);
        VH_CO_COMPARE(removes.first()["path"].get<std::string>(), std::string("/m/a.cue"));
        VH_CO_COMPARE(removes.first()["trackId"].get<int>(), 2);
    }

    // Runs the gated commands against a player without the flags, then against one with them.
    // Without a flag the answer is a refusal and no request; with it the command has a request of
    // its own.
    QCoro::Task<> capabilityGatedCommandsBody()
    {
        // The path comes from the simulator's own library, so the song is one the player has.
        const MusicModel song(QStringLiteral("Song"), m_sim->library().songs().at(0).path);
        QList<MusicModel> songs;
        songs.append(song);
        {
            // No flags: each refuses without a request, and never falls back.
            Rig rig;
            // The inner scope ends this rig before the second one is built, and connect() then
            // gives the same simulator a different feature list.
            MdnsDeviceProvider &p = *rig.provider;
            // The session is open on purpose, so that a command wrongly falling back would have a
            // route to take.
            VH_CO_VERIFY(co_await connect(rig, QStringList(), true));
            VH_CO_VERIFY(co_await p.libraryCommands().replaceLocalCurrentPlaylist(0, songs) == LocalPlaylistReplaceStatus::unsupported);
            const LocalLibraryActionResult removed = co_await p.libraryCommands().removeLocalLibrarySong(song);
            VH_CO_VERIFY(!removed.success);
            VH_CO_COMPARE(removed.reason, QStringLiteral("unsupported"));
            VH_CO_COMPARE((co_await p.libraryCommands().playLocalLibrarySongNext(song)).reason, QStringLiteral("unsupported"));
            // An item given just a path keeps the id 0, which is not enough to remove it from the
            // queue.
            CurrentPlaylistItem item;
            item.set(CurrentPlaylistItem::Text::musicPath, song.path());
            VH_CO_VERIFY(!co_await p.libraryCommands().removeCurrentPlaylistItem(item)); // id 0
            VH_CO_VERIFY(!co_await p.libraryCommands().clearCurrentPlaylist(std::nullopt, 3));
            VH_CO_VERIFY(!co_await p.libraryCommands().editSongInformation(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), song.path(), QStringLiteral("T")));
            VH_CO_VERIFY(!p.libraryCommands().supportsLocalLibraryActions());
            // These two paths are compared with 0 and not with a mark, because in this class they
            // are requested later in this same body. A test that used them earlier would break
            // both checks.
            VH_CO_COMPARE(m_sim->requests(QStringLiteral("/music/library/remove")).size(), 0);
            VH_CO_COMPARE(m_sim->requests(QStringLiteral("/music/list/replace/local")).size(), 0);
            // The main path down: failed, and the library actions say why.
            p.setState(p.currentDevice(), false, false, false);
            // The player still lacks the flags, yet the answer changes from unsupported to failed,
            // so a lost connection takes precedence over a missing feature.
            VH_CO_VERIFY(co_await p.libraryCommands().replaceLocalCurrentPlaylist(0, songs) == LocalPlaylistReplaceStatus::failed);
            VH_CO_COMPARE((co_await p.libraryCommands().removeLocalLibrarySong(song)).reason, QStringLiteral("device_not_connected"));
        }
        // With the flags the device's own requests go out.
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        const QStringList flags = QStringList() << QStringLiteral("localPlaylistReplaceV1") << QStringLiteral("httpLocalLibraryRemoveV1")
                                                << QStringLiteral("httpLocalLibraryPlayNextV1") << QStringLiteral("httpEditSongInformationV1");
        // No session is opened this time, so what the player receives came over HTTP.
        VH_CO_VERIFY(co_await connect(rig, flags, false));
        VH_CO_VERIFY(p.libraryCommands().supportsLocalLibraryActions());
        VH_CO_VERIFY(p.libraryCommands().supportsEditSongInformation());
        VH_CO_VERIFY(co_await p.libraryCommands().replaceLocalCurrentPlaylist(0, songs) == LocalPlaylistReplaceStatus::success);
        // The outcome is left unchecked; what matters is that exactly one request reaches the
        // player.
        co_await p.libraryCommands().removeLocalLibrarySong(song);
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/music/library/remove")).size(), 1);
        const qsizetype edits = m_sim->requests(QStringLiteral("/music/command")).size();
        // The short suffix form is stripped as well: the song's path followed by "#2" must arrive
        // as the bare path.
        co_await p.libraryCommands().editSongInformation(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), song.path() + QStringLiteral("#2"), QStringLiteral("T"));
        const devicesim::RecordedRequest edit = m_sim->requests(QStringLiteral("/music/command")).mid(edits).last();
        VH_CO_COMPARE(edit.queryValue(QStringLiteral("action")), QStringLiteral("edit_song_info"));
        VH_CO_COMPARE(edit.queryValue(QStringLiteral("song_path")), song.path());
    }

    QCoro::Task<> remoteKeysAndDisplayBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        // Nothing usable at all: nothing is sent.
        VH_CO_VERIFY(!co_await p.remoteCommands().sendUpKeyViaWebSocket());
        VH_CO_VERIFY(co_await connect(rig, QStringList(), true));
        // A reference to the simulator's live record, so keys and display changes made later can
        // be read without fetching it again.
        devicesim::SimRemote &remote = m_sim->remote();
        remote.keys.clear();
        // Whatever the method names say, keys go over HTTP first; the simulator records each as a
        // group and a key, such as "direction:ok".
        VH_CO_VERIFY(co_await p.remoteCommands().sendOkKeyViaWebSocket());
        VH_CO_VERIFY(co_await p.remoteCommands().sendHomeKeyViaWebSocket());
        const QStringList expectedKeys = QStringList() << QStringLiteral("direction:ok") << QStringLiteral("system:home");
        VH_CO_COMPARE(remote.keys, expectedKeys);
        // The player refuses the HTTP key: the session carries it.
        m_sim->setFault(QStringLiteral("/remote/key"), devicesim::Fault::withStatus(500, R"({"code":500})"));
        qsizetype mark = m_sim->webSocketMessages().size();
        // The two kinds of key use different frames: Left travels as direction_key and Back as
        // system_key.
        VH_CO_VERIFY(co_await p.remoteCommands().sendLeftKeyViaWebSocket());
        VH_CO_VERIFY(co_await p.remoteCommands().sendBackKeyViaWebSocket());
        VH_CO_COMPARE(framesSince(mark, "direction_key").size(), 1);
        VH_CO_COMPARE(framesSince(mark, "system_key").first()["key"].get<std::string>(), std::string("back"));
        // The Back key checked further down has to reach the player over HTTP again, which the
        // fault would prevent.
        m_sim->http().clearFaults();

        // Quick switches reach the player one at a time and in order.
        const qsizetype displayMark = m_sim->requests(QStringLiteral("/player/display")).size();
        devicesim::Fault slowDisplay;
        slowDisplay.headDelayMs = 60;
        slowDisplay.remaining = 2;
        m_sim->setFault(QStringLiteral("/player/display"), slowDisplay);
        // The three switches start without waiting for each other, so the second and third are
        // asked for while the first is still being answered. They have to queue for the player to
        // see them in this order.
        auto a = p.remoteCommands().showDevicePlayerDisplay(DevicePlayerDisplayMode::vuMeter);
        auto b = p.remoteCommands().showDevicePlayerDisplay(DevicePlayerDisplayMode::spectrum);
        auto c = p.remoteCommands().showDevicePlayerDisplay(DevicePlayerDisplayMode::artLyrics);
        VH_CO_VERIFY(co_await std::move(a));
        VH_CO_VERIFY(co_await std::move(b));
        VH_CO_VERIFY(co_await std::move(c));
        QStringList targets;
        // The order is read from the request bodies in the simulator's log, since remote.display
        // keeps just the latest mode.
        for (const devicesim::RecordedRequest &r : m_sim->requests(QStringLiteral("/player/display")).mid(displayMark))
            targets.append(QString::fromStdString(frame(QString::fromUtf8(r.body)).value("target", std::string())));
        const QStringList expectedTargets = QStringList() << QStringLiteral("vu_meter") << QStringLiteral("spectrum") << QStringLiteral("art_lyrics");
        VH_CO_COMPARE(targets, expectedTargets);
        // The next step depends on this remembered mode: a Back key is sent because the mode being
        // left is art lyrics.
        VH_CO_COMPARE(p.remoteCommands().lastShownPlayerDisplayMode(), std::optional<DevicePlayerDisplayMode>(DevicePlayerDisplayMode::artLyrics));
        // Leaving art lyrics on a player without the transient page: Back first, then the switch.
        remote.keys.clear();
        VH_CO_VERIFY(co_await p.remoteCommands().showDevicePlayerDisplay(DevicePlayerDisplayMode::lyrics));
        VH_CO_COMPARE(remote.keys, QStringList(QStringLiteral("system:back")));
        VH_CO_COMPARE(remote.display, QStringLiteral("lyrics"));
        // A switch queued before a new connect is dropped when its turn comes.
        slowDisplay.headDelayMs = 150;
        slowDisplay.remaining = 1;
        m_sim->setFault(QStringLiteral("/player/display"), slowDisplay);
        // The first switch is held for 150 ms and the second waits behind it. The new connect
        // comes at about 30 ms, when the first request is already out and the second is not.
        auto slow = p.remoteCommands().showDevicePlayerDisplay(DevicePlayerDisplayMode::player);
        auto stale = p.remoteCommands().showDevicePlayerDisplay(DevicePlayerDisplayMode::spectrum);
        co_await QCoro::sleepFor(30ms);
        VH_CO_VERIFY(co_await p.connectToDevice(device(kMdnsDeviceProviderCommandsLibraryHost, kMdnsDeviceProviderCommandsLibrarySn)));
        // This result is not checked, because its request spans the reconnect; it is awaited so
        // that the queue can move on to the stale switch.
        co_await std::move(slow);
        VH_CO_VERIFY(!co_await std::move(stale));
        // Had the stale switch been sent, the display would now be "spectrum".
        VH_CO_COMPARE(remote.display, QStringLiteral("player"));
        // The display switch never goes over the session.
        p.setState(p.currentDevice(), false, false, false);
        // With the main path down the switch has no other route and must return false.
        VH_CO_VERIFY(!co_await p.remoteCommands().showDevicePlayerDisplay(DevicePlayerDisplayMode::player));
    }

    QCoro::Task<> streamingAppsBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        QStringList results;
        int remoteControls = 0;
        // Joins the name and the outcome into one string, such as "Radio+" for a success, so one
        // list shows which launches were reported, how they ended and how many there were.
        p.onStreamingAppLaunchResult = [&](const QString &app, bool ok) { results.append(app + (ok ? u'+' : u'-')); };
        p.onStartRemoteControl = [&] { ++remoteControls; };
        // Nothing is connected yet, so the library request has no route and returns false.
        VH_CO_VERIFY(!co_await p.remoteCommands().getStreamingAppsLibrary());
        VH_CO_VERIFY(co_await connect(rig, QStringList(), true));
        // Over HTTP the acknowledgement is the answer; an empty name launches the launcher.
        VH_CO_VERIFY(co_await p.remoteCommands().sendStreamingAppLaunchCommand(QString(), QStringLiteral(" com.x "), QStringLiteral("Home"), false));
        VH_CO_COMPARE(results, QStringList(QStringLiteral("Home+")));
        // The count stays 0 with false as the last argument; the launch over the session below
        // leaves that argument out and raises it to 1.
        VH_CO_COMPARE(remoteControls, 0);
        VH_CO_VERIFY(p.remoteCommands().pendingStreamingAppLaunches().isEmpty());
        const devicesim::RecordedRequest launch = m_sim->requests(QStringLiteral("/music/command")).last();
        VH_CO_COMPARE(launch.queryValue(QStringLiteral("streaming_media_type")), QStringLiteral("launcher"));
        VH_CO_COMPARE(launch.queryValue(QStringLiteral("package_name")), QStringLiteral("com.x"));
        VH_CO_VERIFY(co_await p.remoteCommands().getStreamingAppsLibrary());
        VH_CO_VERIFY(p.remoteCommands().streamingAppsLibrary().has_value());
        // Over the session the player's reply completes the launch.
        p.setState(p.currentDevice(), false, false, false);
        // A true result here means that the launch was sent. Its outcome comes later with the
        // player's reply, so the second entry in results is waited for.
        VH_CO_VERIFY(co_await p.remoteCommands().sendStreamingAppLaunchCommand(QStringLiteral("Radio")));
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return results.size() == 2; }, 2s));
        VH_CO_COMPARE(results.last(), QStringLiteral("Radio+"));
        VH_CO_COMPARE(remoteControls, 1);
        VH_CO_VERIFY(p.remoteCommands().pendingStreamingAppLaunches().isEmpty());
        // The library request goes over the session too; the previous library stays meanwhile.
        const qsizetype mark = m_sim->webSocketMessages().size();
        // True again means sent, not answered, so the check for a value below must hold whether or
        // not the new library has arrived.
        VH_CO_VERIFY(co_await p.remoteCommands().getStreamingAppsLibrary());
        VH_CO_COMPARE(framesSince(mark, "search_third_app").size(), 1);
        VH_CO_VERIFY(p.remoteCommands().streamingAppsLibrary().has_value());
    }

    QCoro::Task<> externalFavoriteBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        // Earlier tests leave their device in the shared client, and it has to go before the case
        // without a device can be tried.
        DeviceClients::instance().http().clearMdnsDevice();
        MdnsDeviceProvider::ExternalFavorite favorite;
        favorite.songName = QStringLiteral("Tune");
        favorite.songId = QStringLiteral("42");
        favorite.songPath = QStringLiteral("https://music.example/42");
        favorite.source = QStringLiteral(" com.other.app ");
        // No device and no base address: nothing is sent.
        if (DeviceClients::instance().http().baseUrl().isEmpty()) {
            VH_CO_VERIFY(!co_await p.favorites().externalFavoriteViaHttp(favorite));
            VH_CO_COMPARE(m_sim->dispatch().externalFavoriteBodies.size(), 0);
        }
        VH_CO_VERIFY(co_await connect(rig, QStringList(), false));
        // Read after connecting, so the comparison below covers the sends alone.
        const QString base = DeviceClients::instance().http().baseUrl();
        // Only the number 1 counts as a success code here, never 200.
        QList<std::pair<QByteArray, bool>> cases;
        // The queue append takes a code of "200" as success; here the same number is a refusal.
        cases.append({QByteArray(R"({"code":200})"), false});
        cases.append({QByteArray(R"({"success":true})"), true});
        cases.append({QByteArray(R"({"code":1})"), true});
        cases.append({QByteArray(R"({"data":true})"), true});
        for (const auto &[reply, ok] : cases) {
            m_sim->dispatch().externalFavoriteReply = nlohmann::ordered_json::parse(reply.toStdString());
            VH_CO_COMPARE(co_await p.favorites().externalFavoriteViaHttp(favorite), ok);
        }
        // Sent to the device's own address; the shared client's base address is left as it was.
        VH_CO_COMPARE(DeviceClients::instance().http().baseUrl(), base);
        // Shows how the fields are mapped: the source loses its surrounding spaces and the song
        // path becomes platformURL.
        const nlohmann::ordered_json body = frame(m_sim->dispatch().externalFavoriteBodies.last());
        VH_CO_VERIFY(QString::fromStdString(body.value("requestId", std::string())).startsWith(QStringLiteral("ext_fav_")));
        VH_CO_COMPARE(body.value("sourcePlatform", std::string()), std::string("com.other.app"));
        VH_CO_COMPARE(body.value("platformURL", std::string()), std::string("https://music.example/42"));
        // The artist was not set, and the default "x" would show up if the key were missing, so
        // this proves that an empty string is sent.
        VH_CO_COMPARE(body.value("song_artist", std::string("x")), std::string());
    }
};

VH_TEST_CLASS(MdnsProviderLibraryCommandsTest)
#include "mdns_device_provider_commands_library_test.moc"

#include "sim_demo_state.h"

#include "sim_json_instance.h"
#include "sim_scan_routes.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "sim_library_routes.h"
#include "sim_multiroom_routes.h"
#include "sim_music_routes.h"
#include "sim_now_playing_routes.h"
#include "sim_playback_routes.h"
#include "sim_players.h"
#include "sim_settings_routes.h"
#include "sim_sound_routes.h"
#include "sim_storage_routes.h"

#include <QtCore/QTimer>

#include <utility>

namespace devicesim::demo {

namespace {

// Each flag with the endpoint it opens; the list a later feature extends with its own.
const std::pair<const char *, const char *> kFeatures[] = {
    {"httpControl", "transport commands over HTTP (/music/command)"},
    {"httpProgress", "play progress over HTTP (/music/progress)"},
    {"httpScanProgress", "scan progress over HTTP (/scan/progress)"},
    {"httpCurrentPlaying", "the current queue item (/music/current_playlist/current_playing)"},
    {"httpNowPlayingV2", "the revisioned now-playing snapshot (/music/now_playing/v2)"},
    {"httpPlayerDisplayTransientArtLyricsV1", "display pages switched without waking art lyrics (/player/display)"},
    {"httpAlbumSummaryV1", "every album in one request (/music/albumsagg?all=true)"},
    {"httpArtistSummaryV1", "every artist in one request (/music/artistsagg?all=true)"},
    {"httpEditSongInformationV1", "song information editing (/music/command edit_song_info)"},
    {"httpCurrentPlaylistRemoveV1", "one queue item removed (/music/current_playlist/remove)"},
    {"httpCurrentPlaylistClearV1", "the queue cleared (/music/current_playlist/clear)"},
    {"localPlaylistReplaceV1", "the whole queue replaced (/music/list/replace/local)"},
    {"httpLocalLibraryRemoveV1", "a song removed from the library (/music/library/remove)"},
    {"httpLocalLibraryPlayNextV1", "play next (/music/library/play-next)"},
    {"httpRemoteInput", "remote text-input requests (/remote-input/poll)"},
    {"httpMusicHomeSummaryV1", "the home summary in one request (/music/home_summary)"},
    {"scanSyncV2", "scan and recently-played commands, scan snapshot (/scan/v2/command, /scan/v2/snapshot)"},
    {"neteasePlaylistCurrentIndexV1", "NetEase lists sent with the chosen song's index (/netease/music/list/add)"},
    {"httpFileFavoritesV1", "the file manager's favourite folders (/server/favorites)"},
    {"remoteWebSocketSession", "the WebSocket session on the WebSocket port"},
};

// Listened to before the queue started, most recent first: the start of the queue's album, then
// other albums, so the history shows several covers.
const QList<int> kRecent{13, 12, 57, 88, 121, 160, 33, 3};

struct DemoPlaylist {
    const char *name;
    QList<int> songs;
};

const DemoPlaylist kPlaylists[] = {
    {"Evening Wind-down", {5, 27, 48, 66, 92, 103, 135, 178}},
    {"Weekend Drive", {2, 14, 31, 45, 70, 84, 117, 142, 155, 188, 196, 60}},
};

QString listedPath(const SimLibrary &library, int index)
{
    return QString::fromStdString(musicListEntry(library.songs().at(index), index).value("path", std::string()));
}

} // namespace

QStringList features()
{
    QStringList out;
    for (const auto &[flag, what] : kFeatures)
        out.append(QString::fromLatin1(flag));
    return out;
}

QString featuresHelp()
{
    QString out;
    for (const auto &[flag, what] : kFeatures)
        out += QStringLiteral("\n  ") + QString::fromLatin1(flag).leftJustified(38) + QString::fromLatin1(what);
    return out;
}

QList<int> queueSongs()
{
    // The fifth track of the second album on, through the next three albums.
    QList<int> out;
    for (int i = 0; i < kQueueLength; ++i)
        out.append(14 + i);
    return out;
}

QList<int> recentSongs() { return kRecent; }

namespace {

// Tracks the player's streaming apps played, between the library songs of the history: one
// each of Kugou HiFi, NetEase and Apple Music, named by the recent-play address of their app.
QList<std::pair<int, nlohmann::ordered_json>> recentStreamingRecords()
{
    const auto record = [](qint64 id, const char *path, const char *title, const char *artist, const char *album) {
        return nlohmann::ordered_json{{"id", id},          {"recordId", id},      {"music_id", ""},       {"path", path},
                                      {"name", title},     {"title", title},      {"artist", artist},     {"album", album},
                                      {"coverArt", ""},    {"duration", 245000}, {"isFavorite", 0},     {"format", ""}};
    };
    return {
        {1, record(900001, "vlmmedia://com.velmora.kugouhifi/kugou/song/329618427", "晴天", "周末乐队", "晴天")},
        {3, record(900002, "vlmmedia://com.velmora.vlmcloudmusic/netease/song/ne1b2c3d4e5f60718293a4b5c6d7e8f9a0", "Paper Moon", "Ode Sun",
                   "Quiet Rooms")},
        {5, record(900003, "vlmmedia://com.velmora.vlmapplemusic/apple_music/song/1440857781", "Harbour Lights", "Mira Lune", "Night Ferry")},
    };
}

} // namespace

int recentRecordCount() { return int(kRecent.size() + recentStreamingRecords().size()); }

void apply(DeviceSimulator &sim)
{
    sim.setProfile(CapabilityProfile::V2);
    sim.setFeatures(features());

    SimLibraryState &library = sim.libraryState();
    if (sim.library().size() < kMinimumSongs) {
        sim.library().generate(kMinimumSongs);
        // The favourites the song list marks follow the new library (every seventh id).
        library.favouriteSongs.clear();
        for (int i = 0; i < sim.library().size(); ++i)
            if (sim.library().songs().at(i).id % 7 == 0)
                library.favouriteSongs.insert(listedPath(sim.library(), i));
    }
    library.generatedCovers = true;
    // Favourites are confirmed on the WebSocket as the firmware does.
    library.variants.confirmOverWebSocket = true;
    library.recentPlayed = kRecent;
    library.recentStreaming = recentStreamingRecords();
    library.favouriteAlbums = {QStringLiteral("Album 2"), QStringLiteral("Album 5")};
    library.favouriteArtists = {QStringLiteral("Blue Meridian"), QStringLiteral("Mira Holt")};
    library.playlists.clear();
    for (const DemoPlaylist &list : kPlaylists) {
        SimPlaylist playlist;
        playlist.id = library.nextPlaylistId++;
        playlist.name = QString::fromUtf8(list.name);
        for (const int song : list.songs)
            playlist.paths.append(listedPath(sim.library(), song));
        library.playlists.append(playlist);
    }

    // The apps the demo player has installed, in the firmware's mixed group shapes.
    sim.storage().apps = parseJsonText(R"({
        "vlm_music_app": [{"app_name": "Apple Music", "install": "true"}, {"app_name": "网易云音乐", "install": "true"},
                          {"app_name": "酷狗音乐", "install": "true"}],
        "stream_app": {"Tidal": {"app_name": "Tidal", "install": "true"}, "Qobuz": true, "Spotify": true,
                       "网易云音乐": true, "芒果TV": true, "Deezer": "false"},
        "netfile_app": [{"app_name": "百度网盘", "install": "false"}, {"app_name": "WebDAV", "install": "false"},
                        {"app_name": "OneDrive", "install": "true"}],
        "video_app": {"芒果TV": true, "哔哩哔哩": true}
    })");

    // The qualities the demo players' Kugou HiFi app offers, Dolby among them.
    sim.bridges().kugou.qualityOptions = {{QStringLiteral("dsd"), QStringLiteral("DSD")},
                                          {QStringLiteral("tape_192khz"), QStringLiteral("192kHz母带")},
                                          {QStringLiteral("hires2"), QStringLiteral("Hi-Res")},
                                          {QStringLiteral("flac"), QStringLiteral("无损")},
                                          {QStringLiteral("dolby"), QStringLiteral("杜比全景声")},
                                          {QStringLiteral("high"), QStringLiteral("高品")},
                                          {QStringLiteral("standard"), QStringLiteral("标准")}};

    // A play of the demo players' Kugou HiFi app is announced as pending, then reported as what plays.
    sim.bridges().kugou.reportsPlays = true;

    // The Study player's Kugou HiFi app is signed out: the way to sign in from the app, and then
    // to the membership page, starts there. The player still names its identity.
    if (sim.config().name == QLatin1String("Study")) {
        sim.bridges().kugou.signedIn = false;
        sim.bridges().kugou.token.clear();
        sim.bridges().kugou.userId.clear();
        sim.bridges().kugou.vipType = QStringLiteral("free");
        // Its Kugou HiFi app plays a preview clip (the first 30 s of the song), so now playing
        // offers the membership; each client that connects is told so on its WebSocket.
        SimNowPlaying::AppTrack preview;
        preview.packageName = QStringLiteral("com.velmora.kugouhifi");
        preview.mediaId = QStringLiteral("329618427");
        preview.title = QStringLiteral("晴天（试听）");
        preview.artist = QStringLiteral("周末乐队");
        preview.album = QStringLiteral("晴天");
        preview.durationMs = 245000;
        preview.positionMs = 12000;
        preview.frameFields = nlohmann::ordered_json{{"source", "com.velmora.kugouhifi"}, {"isAudition", true}, {"trialBeginMs", 0},
                                                     {"trialEndMs", 30000}, {"format", "flac"}};
        sim.nowPlaying().appTrack = preview;
        DeviceSimulator *device = &sim;
        QObject::connect(&sim, &DeviceSimulator::webSocketClientConnected, &sim, [device] {
            // A moment after the socket opens, as the player's own push comes.
            QTimer::singleShot(300, device, [device] {
                const auto &track = device->nowPlaying().appTrack;
                if (!track)
                    return;
                // The track frame, then the preview message with the clip's window.
                pushes::send(*device, pushes::appTrackFrame(*track));
                pushes::send(*device, pushes::kugouAudition(nlohmann::ordered_json{{"packageName", track->packageName.toStdString()},
                                                                                   {"title", track->title.toStdString()},
                                                                                   {"isAudition", true},
                                                                                   {"trialBeginMs", 0},
                                                                                   {"trialEndMs", 30000}},
                                                            true));
            });
        });
    }

    // The demo player's Apple Music app reports each song it is sent: preparing, then playing,
    sim.bridges().apple.pushStates = {QStringLiteral("preparing"), QStringLiteral("playing")};
    sim.bridges().apple.pushIntervalMs = 900;
    // and, once it plays, reports it as what the player plays.
    sim.bridges().apple.reportsPlays = true;

    // The demo player stands in China, so the Kugou and NetEase records of its history show.
    nlohmann::ordered_json &common = sim.settings().groups["common"];
    common["time_zone"] = "Shanghai";
    common["time_zone_id"] = "Asia/Shanghai";

    // The demo player has an ambient light to set up from its settings page.
    nlohmann::ordered_json &display = sim.settings().groups["display"];
    display["ambient_light_supported"] = true;
    display["ambient_light_status"] = true;
    display["ambient_light_mode"] = 2;
    display["ambient_light_red"] = 0;
    display["ambient_light_green"] = 170;
    display["ambient_light_blue"] = 255;
    display["ambient_light_brightness"] = 180;

    SimPlayback &playback = sim.playback();
    playback.queue = queueSongs();
    playback.currentIndex = 0;
    playback.playMode = 0;
    playback.playing = false;
    playback.seek(kPausedAtMs);
    library.playingPath = listedPath(sim.library(), playback.currentSong());

    // Room linking: two players on the next addresses to group with (the players that
    // --players starts there, under their names), and one on old firmware that cannot be linked.
    SimMultiRoom &room = multiRoom(sim);
    room.applyDelayMs = 600;
    room.peers.clear();
    const quint32 base = sim.config().address.toIPv4Address();
    const std::tuple<const char *, const char *, int, int> peers[] = {{"DEMO-PEER-2", kExtraPlayers[0].name, 1, 58},
                                                                      {"DEMO-PEER-3", kExtraPlayers[1].name, 2, -1},
                                                                      {"DEMO-PEER-9", "Garage", 8, 40}};
    for (const auto &[id, name, offset, volume] : peers) {
        SimMultiRoom::Peer peer;
        peer.deviceId = QString::fromLatin1(id);
        peer.name = QString::fromLatin1(name);
        peer.host = base ? QHostAddress(base + quint32(offset)).toString() : QStringLiteral("127.0.0.") + QString::number(1 + offset);
        peer.volumePercent = volume;
        room.peers.append(peer);
    }
    room.peers.last().protocolVersion = 5;

    // Sound processing: two room profiles, the first active, and the "rock" equaliser kept off.
    SimSound &sound = sim.sound();
    sound = SimSound();
    sound.bands = {4, 2, -2, 4, -1, 1, 3, 4, 5, 5};
    SimSound::Profile &lounge = sound.addProfile(QStringLiteral("Living room"));
    lounge.createdAtEpochMs = 1772911200000LL;
    SimSound::Profile &chair = sound.addProfile(QStringLiteral("Listening chair"));
    chair.profileId = QStringLiteral("LF4-2");
    chair.createdAtEpochMs = 1773516000000LL;
    chair.report = simRoomReport(chair.profileId, 32, true, 5);
    sound.selectedProfileId = sound.profiles.first().profileId;
    sound.roomEnabled = true;

    // Scan folders in every state: scanned (one with 1,500 songs), failed, interrupted and
    // invalid; a rescan or an added folder takes 20 s and reports its progress live.
    SimScan &scan = sim.scan();
    scan.scanDurationMs = 20000;
    scan.liveRevisions = true;
    scan.pushIntervalMs = 500;
    const QString big = QStringLiteral("/mnt/sata/disk1/Hi-Res");
    if (!scan.find(big)) {
        scan.addFolder(big, false).songCount = 1500;
        scan.generatedSongs.insert(big, 1500);
    }
    if (!scan.find(QStringLiteral("/storage/usb2/华语"))) {
        SimScan::Folder &failed = scan.addFolder(QStringLiteral("/storage/usb2/华语"), false);
        failed.failed = true;
        failed.songCount = 12;
    }
    if (!scan.find(QStringLiteral("/mnt/nfs/192.168.1.30#music"))) {
        SimScan::Folder &interrupted = scan.addFolder(QStringLiteral("/mnt/nfs/192.168.1.30#music"), false);
        interrupted.fixedState = 4;
        interrupted.songCount = 64;
        scan.generatedSongs.insert(interrupted.path, 64);
    }
    if (!scan.find(QStringLiteral("/storage/usb9/Old Records"))) {
        SimScan::Folder &invalid = scan.addFolder(QStringLiteral("/storage/usb9/Old Records"), false);
        invalid.fixedState = 3;
        invalid.statusText = QStringLiteral("已失效");
        invalid.songCount = 230;
    }
}

} // namespace devicesim::demo

#pragma once

#include "sim_http_server.h"

#include <nlohmann/json.hpp>

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

namespace devicesim {

class DeviceSimulator;

struct SimPlaylist {
    int id = 0;
    QString name;
    QStringList paths;
};

// Replies a test (or velmora-devicesim --library-variant) chooses for the library lists.
struct SimLibraryVariants {
    // Song-list pages of this number (songs, album and artist songs) fail at the transport: the
    // device hangs up inside the body, for `failPageTimes` requests (-1: every one).
    std::optional<int> failPage;
    int failPageTimes = 1;
    // The album and artist summaries announce a total this far from their item count.
    int summaryTotalSkew = 0;
    // The album, artist and collect lists and the album and artist song pages leave out "total".
    bool omitTotal = false;
    // Singer photos: every other entry behind a data-URL prefix, one entry far too large.
    bool photoVariants = false;
    // Favourite commands sent over HTTP are confirmed on the WebSocket as the firmware does; with
    // `lateFailMs` above 0 the device reports a "fail" that long after instead.
    bool confirmOverWebSocket = false;
    int lateFailMs = 0;
    // Genre song lists of this many songs by "jsonKey" (made from the library's songs, each
    // with a path of its own); a key not listed keeps the library's own genre.
    QHash<QString, int> genreSizes;
    // How the overview writes its four counts: 0 numbers, 1 texts ("12"), 2 fractions (12.0).
    int overviewCountForm = 0;
    // The overview answers code 0 with a message.
    bool overviewFails = false;
    // The recently-played HELLO lacks removeByRecordId.
    bool recentRemoveUnsupported = false;
    // A recently-played context play answers at once and changes what plays this much later
    // (0: at once); refused: it answers failure.
    int recentContextPlayDelayMs = 0;
    bool recentContextPlayRefused = false;
    // The playlist list: this many requests answer code 0 with a message before it succeeds;
    // with `playlistListOmitCode` the reply carries no "code" at all.
    int playlistListFailures = 0;
    bool playlistListOmitCode = false;
    // The playlist songs: every page number answers the first page, as older firmware does.
    bool playlistDetailsIgnorePage = false;
    // playlist_update (HTTP or WebSocket) is refused; or applied and answered this much later.
    bool playlistUpdateRefused = false;
    int playlistUpdateDelayMs = 0;
};

// A recently-played history served in cursor pages instead of the library's last songs.
struct SimRecentHistory {
    // 1: the older contract (no record ids, one page); 2: cursor pages; 3: a version the app refuses.
    int contract = 2;
    int records = 0;
    // Records of every origin in turn: library, NetEase, Kugou, Apple Music, an unknown service.
    bool mixedOrigins = false;
    // Every n-th record (n > 0) has no path.
    int blankPathEvery = 0;
    // Each later page starts with the last record of the page before.
    bool repeatAcrossPages = false;
    // A page with more records names the same cursor again.
    bool stuckCursor = false;
    // The page at this offset fails with code 0 for `failTimes` requests.
    std::optional<int> failOffset;
    int failTimes = 1;
};

// One song-information edit as the player received it (the trackId text as sent, empty without).
struct SimSongEdit {
    QString path;
    QString title;
    QString artist;
    QString album;
    QString genre;
    QString trackId;
};

// What the app changes in the player's library: favourites, custom playlists, edited song
// information, removed songs, the play-next slot and removed recently-played records.
struct SimLibraryState {
    QSet<QString> favouriteSongs;  // song paths
    // Favourite changes made by collectSong, by song path, over the generated marks of the song lists.
    QHash<QString, bool> songFavouriteChanges;
    // Follow changes made by Collecting_artists, by artist name.
    QHash<QString, bool> artistFollowChanges;
    SimLibraryVariants variants;
    QSet<QString> favouriteAlbums;
    QSet<QString> favouriteArtists;
    QList<SimPlaylist> playlists;
    int nextPlaylistId = 1;
    QSet<QString> removedSongs;
    QStringList playNext;
    QSet<qint64> removedRecentRecords;
    // Edited titles by song path.
    QHash<QString, QString> editedTitles;
    // Every accepted edit_song_info, in order.
    QList<SimSongEdit> songEdits;
    // The song-remove and play-next actions refuse the song that is playing.
    QString playingPath;
    // Other scan-sync commands than the recently-played ones (folder commands) go here.
    SimHttpServer::Handler otherScanCommands;
    // The covers and artist photos are generated pictures (sim_cover_art.h); otherwise each is a
    // short stand-in that only starts and ends like a JPEG.
    bool generatedCovers = false;
    // The play history as library song indices, most recent first, each played `recentSpacingMs`
    // before the one above it; none: the last songs of the library, at fixed old times.
    std::optional<QList<int>> recentPlayed;
    // Streaming apps' tracks in that history: each record at its place (0: the most recent),
    // given its record id and play time there.
    QList<std::pair<int, nlohmann::ordered_json>> recentStreaming;
    qint64 recentSpacingMs = 9 * 60 * 1000;
    std::optional<SimRecentHistory> recentHistory;
};

// The record of history position i, as the recently-played pages list it.
nlohmann::ordered_json recentHistoryEntry(DeviceSimulator &sim, const SimRecentHistory &history, int i);
// Whether a record id belongs to the scripted history.
bool isRecentHistoryRecord(const SimRecentHistory &history, qint64 recordId);

// The library mutations (the /music/command actions, /music/library/*, the recently-played
// resource commands), the favourite, genre and playlist lists, and cover images by path.
// The song-remove and play-next endpoints and the resource commands answer 404 on a player
// whose capabilities lack them.
std::shared_ptr<SimLibraryState> installLibraryRoutes(DeviceSimulator &sim);

// The names velmora-devicesim --library-variant takes, one line each for --help.
QString libraryVariantsHelp();
// Applies a comma-separated list of those names; false with the unknown name in error.
bool applyLibraryVariants(DeviceSimulator &sim, const QStringList &names, QString *error);

} // namespace devicesim

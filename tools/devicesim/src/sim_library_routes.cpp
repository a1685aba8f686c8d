/*
 * Answers the library side of the simulated player over HTTP and WebSocket: favourites, playlists,
 * song edits, genre lists, recently-played records and cover images. installLibraryRoutes makes
 * one shared SimLibraryState, seeds it from the library and hands it to the handlers, so a change
 * made by one request shows in later replies. Songs are addressed by their listed path, which
 * helpers at the top build and look up. Favourite and playlist commands each run through one
 * function for both transports, which differ only in how a field is read. The variants are read
 * when a request arrives, so switches set after installation still take effect.
 */
#include "sim_library_routes.h"

#include "device_simulator.h"
#include "sim_cover_art.h"
#include "sim_dispatch_routes.h"
#include "sim_json_instance.h"
#include "sim_music_routes.h"
#include "sim_playback_routes.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>

#include <algorithm>

namespace devicesim {

namespace {

using Json = nlohmann::ordered_json;

std::string s(const QString &text) { return text.toStdString(); }

// Json::dump throws on text that is not valid UTF-8, which is why Qt strings enter a reply through
// s() and its UTF-8 conversion.
QByteArray dump(const Json &j) { return QByteArray::fromStdString(j.dump()); }

// Text that is no int, including empty text and numbers out of range, gives the fallback. A
// negative number is passed through, so the paging code clamps it itself.
int intQuery(const RecordedRequest &r, const QString &key, int fallback)
{
    bool ok = false;
    const int v = r.queryValue(key).toInt(&ok);
    return ok ? v : fallback;
}

// A failure is told in the body, as code 400 with data false; no HTTP status is passed, unlike in
// notFound.
HttpAnswer commandReply(bool ok, const char *message = nullptr)
{
    Json j;
    j["code"] = ok ? 200 : 400;
    j["message"] = message ? message : (ok ? "success" : "failed");
    j["data"] = ok;
    return HttpAnswer::json(dump(j));
}

HttpAnswer notFound(const RecordedRequest &r)
{
    return HttpAnswer::json(dump({{"code", 404}, {"message", s(QStringLiteral("unknown request path: ") + r.path)}}), 404);
}

// Both conditions count: a flag listed in the configuration has no effect under a profile other
// than V2. The configuration is read on each call.
bool hasFeature(const DeviceSimulator &sim, const char *flag)
{
    return sim.config().profile == CapabilityProfile::V2 && sim.config().features.contains(QString::fromLatin1(flag));
}

// A song's path as the song list writes it: "<image>#track<N>" for tracks of a cue or iso image.
QString listedPath(const SimSong &song, int index)
{
    // The track number comes from the position in the library, not from the song id: position 23
    // gives "#track4". Reordering the library therefore changes these paths.
    if (song.isCueTrack || song.isIsoTrack)
        return song.path + QStringLiteral("#track") + QString::number(index % 10 + 1);
    return song.path;
}

// Position of the song whose listed path equals the text, or -1. The path of a cue or iso track
// has to carry its "#track" suffix to match. Each lookup scans from the start and builds the paths
// anew, and the first match wins.
int songIndex(DeviceSimulator &sim, const QString &path)
{
    const QList<SimSong> &songs = sim.library().songs();
    for (int i = 0; i < songs.size(); ++i)
        if (listedPath(songs[i], i) == path)
            return i;
    return -1;
}

// Lays the app's changes over the generated entry. The lookup key is the path already written into
// the entry, so favouriteSongs and editedTitles have to be keyed by that same text. The index must
// be a valid library position, since at() does not tolerate others.
Json songEntry(DeviceSimulator &sim, const SimLibraryState &state, int index)
{
    Json e = musicListEntry(sim.library().songs().at(index), index);
    const QString path = QString::fromStdString(e.value("path", std::string()));
    e["isFavorite"] = state.favouriteSongs.contains(path) ? 1 : 0;
    if (state.editedTitles.contains(path))
        e["title"] = s(state.editedTitles.value(path));
    return e;
}

// One page of a song selection in the collect-list envelope.
HttpAnswer collectPage(const Json &all, int page, int pageSize)
{
    Json data = Json::array();
    // Pages count from zero: page 2 of size 20 starts at entry 40, and a page past the end gives
    // empty data with the full total. The factors are widened before multiplying so that a large
    // page number does not overflow int. pageSize must be at least 1, as a negative one would turn
    // into a huge unsigned number.
    for (size_t i = size_t(std::max(0, page)) * size_t(pageSize); i < all.size() && data.size() < size_t(pageSize); ++i)
        data.push_back(all[i]);
    return HttpAnswer::json(dump({{"code", 1}, {"message", "success"}, {"data", data}, {"total", all.size()}}));
}

Json jsonBody(const RecordedRequest &r)
{
    // Json::value throws on anything but an object, so an array, a bare number or unparsable text
    // becomes an empty object, whose fields then read as their defaults.
    Json body = parseJsonOrDiscarded(r.body);
    return body.is_object() ? body : Json::object();
}

// Adds the favourite, playlist and edit commands to the playback routes' action table and listens
// for the same favourite and playlist commands on the WebSocket. Inserting a name that the table
// already holds replaces its handler. The handlers hold the state by shared pointer and the
// simulator by plain pointer, so the simulator has to outlive them.
void installCommandActions(DeviceSimulator &sim, const std::shared_ptr<SimLibraryState> &state)
{
    DeviceSimulator *device = &sim;
    QHash<QString, SimHttpServer::Handler> &actions = sim.playback().otherCommandActions;
    // The favourite commands, as the HTTP command or the WebSocket frame carries them (the same
    // keys either way). They answer whether they applied; the confirmation kind is pushed after.
    auto applyFavourite = [device, state](const QString &type, auto value) -> std::optional<QString> {
        // The value argument is a callable that returns one field as text, which lets query
        // strings and JSON frames share these branches.
        if (type == QLatin1String("collectSong")) {
            const QString path = value(QStringLiteral("song_path"));
            if (songIndex(*device, path) < 0)
                return std::nullopt;
            // Only the text "1" switches on; any other value, a missing field included, removes
            // the favourite.
            const bool on = value(QStringLiteral("song_collect")) == QLatin1String("1");
            if (on)
                state->favouriteSongs.insert(path);
            else
                state->favouriteSongs.remove(path);
            // Records switching off as well as on, which the set alone cannot express. A song with
            // id 7 starts as a favourite; after song_collect 0 it is gone from the set and stands
            // here as false, so a reader can tell it from a song that was not touched.
            state->songFavouriteChanges.insert(path, on);
            return QStringLiteral("collectSong");
        }
        // The switch for albums is song_album, not song_collect. The name is only checked for
        // being empty, not looked up in the library.
        if (type == QLatin1String("addalbum")) {
            const QString album = value(QStringLiteral("song_album_name"));
            if (album.isEmpty())
                return std::nullopt;
            if (value(QStringLiteral("song_album")) == QLatin1String("1"))
                state->favouriteAlbums.insert(album);
            else
                state->favouriteAlbums.remove(album);
            return QStringLiteral("addalbum");
        }
        if (type == QLatin1String("Collecting_artists")) {
            const QString artist = value(QStringLiteral("song_artists"));
            if (artist.isEmpty())
                return std::nullopt;
            const bool on = value(QStringLiteral("song_collect")) == QLatin1String("1");
            if (on)
                state->favouriteArtists.insert(artist);
            else
                state->favouriteArtists.remove(artist);
            state->artistFollowChanges.insert(artist, on);
            // The kind to confirm differs from the command name here; the other two commands
            // return their own name.
            return QStringLiteral("collectArtist");
        }
        // WebSocket frames of every type reach this function unfiltered, so an unknown type has to
        // fall through without touching the state.
        return std::nullopt;
    };
    // With the variant on, an HTTP favourite is confirmed on the WebSocket a moment later, or,
    // with a late failure, reported failed well after the HTTP reply accepted it.
    auto confirm = [device, state](const QString &kind) {
        if (!state->variants.confirmOverWebSocket)
            return;
        // Silent is replaced by Text, so the confirmation is built in a speaking style even when
        // the dispatch routes are set to stay silent. Other styles are kept.
        const SimDispatch::Style style = device->dispatch().style == SimDispatch::Style::Silent ? SimDispatch::Style::Text
                                                                                                : device->dispatch().style;
        // A positive lateFailMs turns the message into a failure sent after that time; otherwise a
        // success follows after 5 ms. The favourite stored by the command stays as it is in both
        // cases.
        const bool late = state->variants.lateFailMs > 0;
        const QString reply = confirmationMessage(kind, !late, style);
        // The timer fires from the event loop, so the handler has returned its HTTP reply first.
        // The device is the timer's context, which cancels the broadcast if the device is
        // destroyed in the meantime.
        QTimer::singleShot(late ? state->variants.lateFailMs : 5, device, [device, reply] { device->broadcast(reply); });
    };
    for (const char *type : {"collectSong", "addalbum", "Collecting_artists"}) {
        const QString name = QString::fromLatin1(type);
        actions.insert(name, [applyFavourite, confirm, name](const RecordedRequest &r) {
            const std::optional<QString> kind = applyFavourite(name, [&r](const QString &key) { return r.queryValue(key); });
            if (!kind)
                return commandReply(false, name == QLatin1String("collectSong") ? "song not found" : "name missing");
            confirm(*kind);
            return commandReply(true);
        });
    }
    // The WebSocket frames change the same state; the dispatch routes push their confirmations.
    QObject::connect(&sim, &DeviceSimulator::webSocketMessage, &sim, [applyFavourite](const QString &text) {
        const Json message = parseJsonOrDiscarded(text.toStdString());
        // The order of the tests matters: reading a missing key from a const Json is undefined, so
        // contains() has to come before the index. Text that did not parse is no object and is
        // ignored.
        if (!message.is_object() || !message.contains("type") || !message["type"].is_string())
            return;
        applyFavourite(QString::fromStdString(message["type"].get<std::string>()), [&message](const QString &key) {
            const std::string k = key.toStdString();
            if (!message.contains(k))
                return QString();
            const Json &v = message[k];
            if (v.is_string())
                return QString::fromStdString(v.get<std::string>());
            // A frame may send 1 or "1" with the same result. Booleans, fractions and other kinds
            // read as empty text, which counts as not set.
            if (v.is_number_integer())
                return QString::number(v.get<qint64>());
            return QString();
        });
    });
    // The playlist commands, as the HTTP command or the WebSocket frame carries them.
    auto applyPlaylistCommand = [device, state](const QString &type, auto value) -> std::pair<bool, const char *> {
        // Returns whether the command applied, and a reason when it did not. The song is checked
        // before the playlist, so a request with both unknown reports the song.
        if (type == QLatin1String("add_playlist")) {
            bool ok = false;
            const int id = value(QStringLiteral("playlistId")).toInt(&ok);
            const QString path = value(QStringLiteral("song_path"));
            if (songIndex(*device, path) < 0)
                return {false, "song not found"};
            for (SimPlaylist &list : state->playlists) {
                // An id that is not a number skips every playlist and ends in "playlist not
                // found", rather than matching a list by the 0 that toInt returns.
                if (!ok || list.id != id)
                    continue;
                // A song the list already holds is not added twice, yet the command still
                // succeeds.
                if (!list.paths.contains(path))
                    list.paths.append(path);
                return {true, nullptr};
            }
            return {false, "playlist not found"};
        }
        // The player removes the song from whichever custom playlist holds it; the id is always 0.
        if (type == QLatin1String("del_playlist")) {
            const QString path = value(QStringLiteral("song_path"));
            bool removed = false;
            // removeAll stands left of the || on purpose of order: with removed first, the test
            // would stop short after the first hit and leave the song in the later playlists.
            for (SimPlaylist &list : state->playlists)
                removed = list.paths.removeAll(path) > 0 || removed;
            return {removed, removed ? nullptr : "song not in a playlist"};
        }
        // Whatever is left is handled as playlist_update without looking at the type, so callers
        // must pass only the three known names.
        if (state->variants.playlistUpdateRefused)
            return {false, "playlist update refused"};
        const QString operation = value(QStringLiteral("playlist_operate"));
        const QString name = value(QStringLiteral("playlist_name"));
        bool ok = false;
        const int id = value(QStringLiteral("playlistId")).toInt(&ok);
        if (operation == QLatin1String("add")) {
            if (name.trimmed().isEmpty())
                return {false, "name missing"};
            // The counter only moves forward, so the id of a deleted playlist is not given to a
            // new one.
            state->playlists.append({state->nextPlaylistId++, name, {}});
            return {true, nullptr};
        }
        for (qsizetype i = 0; ok && i < state->playlists.size(); ++i) {
            if (state->playlists[i].id != id)
                continue;
            if (operation == QLatin1String("delete")) {
                // Removing shifts the later playlists down by one, so the loop must end here and
                // not go on with the old index.
                state->playlists.removeAt(i);
                return {true, nullptr};
            }
            if (operation == QLatin1String("update") && !name.trimmed().isEmpty()) {
                state->playlists[i].name = name;
                return {true, nullptr};
            }
            // Reached when the playlist exists but the operation is unknown, or when an update
            // brings a blank name.
            return {false, "bad operation"};
        }
        return {false, "playlist not found"};
    };
    for (const char *type : {"add_playlist", "del_playlist", "playlist_update"}) {
        const QString name = QString::fromLatin1(type);
        actions.insert(name, [applyPlaylistCommand, name, state, device](const RecordedRequest &r) {
            // The request is captured by copy because run may be called from a timer, long after
            // the reference given to the handler has ended.
            auto run = [applyPlaylistCommand, name, r] {
                const auto [ok, reason] = applyPlaylistCommand(name, [&r](const QString &key) { return r.queryValue(key); });
                return commandReply(ok, reason);
            };
            // Only playlist_update can be delayed; the other two commands are answered at once.
            const int delay = name == QLatin1String("playlist_update") ? state->variants.playlistUpdateDelayMs : 0;
            if (delay <= 0)
                return run();
            // Applied and answered later, as a busy player does.
            HttpAnswer later;
            QPointer<DeviceSimulator> guard(device);
            // The command is applied when the timer fires, not when the request arrives. Lists
            // fetched in between show the old playlists, and the refusal switch is read at that
            // later moment too.
            later.deferred = [run, delay, guard](HttpAnswer::Responder respond) {
                QTimer::singleShot(delay, guard.data(), [run, respond] { respond(run()); });
            };
            return later;
        });
    }
    QObject::connect(&sim, &DeviceSimulator::webSocketMessage, &sim, [applyPlaylistCommand](const QString &text) {
        const Json message = parseJsonOrDiscarded(text.toStdString());
        if (!message.is_object() || !message.contains("type") || !message["type"].is_string())
            return;
        const QString type = QString::fromStdString(message["type"].get<std::string>());
        // Needed because applyPlaylistCommand takes any unknown type for playlist_update; without
        // this filter a frame such as collectSong would reach the playlist operations.
        if (type != QLatin1String("add_playlist") && type != QLatin1String("del_playlist") && type != QLatin1String("playlist_update"))
            return;
        applyPlaylistCommand(type, [&message](const QString &key) {
            const std::string k = key.toStdString();
            if (!message.contains(k))
                return QString();
            const Json &v = message[k];
            if (v.is_string())
                return QString::fromStdString(v.get<std::string>());
            if (v.is_number_integer())
                return QString::number(v.get<qint64>());
            return QString();
        });
    });
    // Only a player that declares the capability edits; the record keeps every field it was sent.
    actions.insert(QStringLiteral("edit_song_info"), [device, state](const RecordedRequest &r) {
        if (!hasFeature(*device, "httpEditSongInformationV1"))
            return commandReply(false, "unknown command");
        const QString path = r.queryValue(QStringLiteral("song_path"));
        if (songIndex(*device, path) < 0)
            return commandReply(false, "song not found");
        // Only the title is laid over the entries that songEntry builds; artist, album and genre
        // go into the edit record. An empty title is stored as well and then replaces the
        // generated one.
        state->editedTitles.insert(path, r.queryValue(QStringLiteral("song_title")));
        SimSongEdit edit;
        edit.path = path;
        edit.title = r.queryValue(QStringLiteral("song_title"));
        edit.artist = r.queryValue(QStringLiteral("song_artist"));
        edit.album = r.queryValue(QStringLiteral("album_title"));
        edit.genre = r.queryValue(QStringLiteral("music_style"));
        edit.trackId = r.queryValue(QStringLiteral("trackId"));
        state->songEdits.append(edit);
        return commandReply(true);
    });
}

// The reply of a /music/library action: success only with data.success true.
HttpAnswer libraryActionReply(bool success, const char *reason, int affectedRows)
{
    // The reason key is left out when there is no reason, rather than written as null.
    Json data{{"success", success}, {"affectedRows", affectedRows}};
    if (reason)
        data["reason"] = reason;
    return HttpAnswer::json(dump({{"code", 200}, {"message", success ? "success" : "failed"}, {"data", data}}));
}

// Handles two operations, HELLO to announce what the resource can do and DELETE to remove one
// record. Checks run from form to content: missing identifiers answer 400, an unknown record or an
// empty path answers 409.
HttpAnswer recentPlayedCommand(DeviceSimulator &sim, SimLibraryState &state, const Json &body)
{
    const std::string operation = body.value("operation", std::string());
    Json j{{"code", 200}, {"resourceType", "recent_played"}, {"resourceVersion", 1}, {"complete", true}};
    if (operation == "HELLO") {
        j["message"] = "hello";
        j["identityCheckVersion"] = 1;
        // The variant changes only what HELLO announces; DELETE does not consult it.
        if (state.variants.recentRemoveUnsupported)
            j["capabilities"] = Json::object();
        else
            j["capabilities"] = {{"removeByRecordId", true}};
        return HttpAnswer::json(dump(j));
    }
    if (operation != "DELETE")
        return HttpAnswer::json(dump({{"code", 400}, {"message", "unknown operation"}, {"complete", false}}), 400);
    // A missing recordId reads as 0 and is refused below with the negative ones.
    const qint64 recordId = body.value("recordId", qint64(0));
    const QString path = QString::fromStdString(body.value("musicPath", std::string()));
    if (recordId <= 0 || body.value("clientId", std::string()).empty() || body.value("clientCommandId", std::string()).empty())
        return HttpAnswer::json(dump({{"code", 400}, {"message", "recordId, clientId and clientCommandId are required"}, {"complete", false}}),
                                400);
    // The record of a song is 100000 + its id, as the recently-played list writes it.
    bool known = false;
    // The song with id 42 is known as record 100042. With a scripted history set, its record ids
    // are accepted in addition to these.
    for (const SimSong &song : sim.library().songs())
        known = known || 100000 + song.id == recordId;
    known = known || (state.recentHistory && isRecentHistoryRecord(*state.recentHistory, recordId));
    if (!known || path.isEmpty())
        return HttpAnswer::json(dump({{"code", 409}, {"message", "record identity mismatch"}, {"complete", false}}), 409);
    // Has to be read before the insert, after which it would be true for every record. Deleting
    // the same record twice thus succeeds both times: first with deleted true, then with
    // alreadyAbsent true.
    const bool already = state.removedRecentRecords.contains(recordId);
    state.removedRecentRecords.insert(recordId);
    j["message"] = already ? "already absent" : "deleted";
    j["deleted"] = !already;
    j["alreadyAbsent"] = already;
    return HttpAnswer::json(dump(j));
}

} // namespace

// Registers the routes and returns the state they share, so the caller can change variants and
// contents later. The playback routes must be installed before this call, because it adds to their
// action table and looks up the existing context-play handler.
std::shared_ptr<SimLibraryState> installLibraryRoutes(DeviceSimulator &sim)
{
    auto state = std::make_shared<SimLibraryState>();
    DeviceSimulator *device = &sim;
    // The generated library starts with the favourites the song list marks (every seventh id).
    const QList<SimSong> &songs = sim.library().songs();
    // Ids 7 and 14 are favourites, 8 is not. The listed path is stored, as the plain image path of
    // a cue or iso track would not match in later lookups. This runs once, over the library as it
    // is at installation.
    for (int i = 0; i < songs.size(); ++i)
        if (songs[i].id % 7 == 0)
            state->favouriteSongs.insert(listedPath(songs[i], i));

    installCommandActions(sim, state);

    // Recently-played context plays: answered at once, the player follows after the chosen delay.
    if (const SimHttpServer::Handler contextPlay = sim.http().handler("POST", QStringLiteral("/music/context/play"))) {
        // Takes over the path and keeps the earlier handler in the capture; requests for other
        // contexts go to it unchanged. Without an earlier handler nothing is registered here.
        sim.route("POST", QStringLiteral("/music/context/play"), [state, contextPlay](const RecordedRequest &r) {
            const Json body = jsonBody(r);
            if (body.value("context_type", std::string()) != "RecentPlayedV2")
                return contextPlay(r);
            // Refusal is tested before the delay, so with both set the request fails at once and
            // nothing plays later.
            if (state->variants.recentContextPlayRefused)
                return HttpAnswer::json(dump({{"code", 400}, {"message", "播放失败，请检查设备连接"}, {"data", false}}));
            if (state->variants.recentContextPlayDelayMs <= 0)
                return contextPlay(r);
            // The late call is made for its effect on playback. Its own answer is dropped, because
            // the client has already been told of success by the reply below.
            QTimer::singleShot(state->variants.recentContextPlayDelayMs, [contextPlay, r] { contextPlay(r); });
            return HttpAnswer::json(dump({{"code", 200}, {"message", "success"}, {"data", true}}));
        });
    }

    // Favourite songs ("singleSong", type 0) or the favourite songs of one album (type 1).
    sim.route("GET", QStringLiteral("/music/collect_list"), [device, state](const RecordedRequest &r) {
        const QString detail = r.queryValue(QStringLiteral("detailInfo"));
        const bool albumSongs = r.queryValue(QStringLiteral("type")) == QLatin1String("1");
        Json all = Json::array();
        const QList<SimSong> &songs = device->library().songs();
        for (int i = 0; i < songs.size(); ++i) {
            // The entry is built before filtering because songEntry is what works out isFavorite
            // from the current state. Results keep the order of the library.
            Json e = songEntry(*device, *state, i);
            if (e.value("isFavorite", 0) != 1 || (albumSongs && songs[i].album != detail))
                continue;
            all.push_back(std::move(e));
        }
        // The clamp to 1 to 200 meets collectPage's need for a positive page size.
        return collectPage(all, intQuery(r, QStringLiteral("page"), 0), std::clamp(intQuery(r, QStringLiteral("pageSize"), 20), 1, 200));
    });
    sim.route("GET", QStringLiteral("/music/genrecategory/categorymusiclist"), [device, state](const RecordedRequest &r) {
        const QString genre = r.queryValue(QStringLiteral("jsonKey"));
        const int page = intQuery(r, QStringLiteral("page"), 0);
        // Asked before any entry is built, with the page number as sent, so a scripted failure
        // takes the place of the whole reply.
        if (std::optional<HttpAnswer> failed = failedPage(*state, page))
            return *failed;
        Json all = Json::array();
        const QList<SimSong> &songs = device->library().songs();
        if (const auto sized = state->variants.genreSizes.constFind(genre); sized != state->variants.genreSizes.cend()) {
            // Reuses the library's songs in turn until the size is reached. With 12 songs and a
            // size of 30, i = 12 starts again from song 0 but gets id 500012 and a title ending in
            // 13. The test for an empty library also keeps the modulo from dividing by zero.
            for (int i = 0; i < sized.value() && !songs.isEmpty(); ++i) {
                Json e = songEntry(*device, *state, i % int(songs.size()));
                // A slash in the genre would add a folder level to the path, so "A/B" becomes
                // "A_B" here while the title keeps it. The genre is copied first because replace
                // changes the string in place.
                e["path"] = s(QStringLiteral("/mnt/sdcard/Genres/%1/%2.flac").arg(QString(genre).replace(u'/', u'_')).arg(i + 1));
                e["title"] = s(QStringLiteral("%1 %2").arg(genre).arg(i + 1));
                // Each entry is a song of its own, with its own ids.
                e["id"] = 500000 + i;
                e["music_id"] = s(QStringLiteral("g%1-%2").arg(QString(genre).replace(u'/', u'_')).arg(i + 1));
                all.push_back(std::move(e));
            }
        } else {
            for (int i = 0; i < songs.size(); ++i)
                if (songs[i].genre == genre)
                    all.push_back(songEntry(*device, *state, i));
        }
        const int pageSize = std::clamp(intQuery(r, QStringLiteral("pageSize"), 20), 1, 200);
        // Cuts the page as collectPage does, but separately, since collectPage writes a total
        // every time and this reply may have to omit it.
        Json data = Json::array();
        for (size_t i = size_t(std::max(0, page)) * size_t(pageSize); i < all.size() && data.size() < size_t(pageSize); ++i)
            data.push_back(all[i]);
        Json reply{{"code", 1}, {"message", "success"}, {"data", data}};
        if (!state->variants.omitTotal)
            reply["total"] = all.size();
        return HttpAnswer::json(dump(reply));
    });
    sim.route("GET", QStringLiteral("/music/all/playlists"), [state](const RecordedRequest &) {
        if (state->variants.playlistListFailures > 0) {
            // Counts down with each refused request: a value of 2 gives two busy replies, and the
            // third request gets the lists.
            --state->variants.playlistListFailures;
            return HttpAnswer::json(dump({{"code", 0}, {"message", "playlist service busy"}, {"playlists", Json::array()}}));
        }
        Json lists = Json::array();
        for (const SimPlaylist &list : state->playlists) {
            // Holds at most the first four paths; mid() returns fewer for a shorter playlist, and
            // an empty one gives an empty array. songCount still counts every path.
            Json covers = Json::array();
            // The cover list names song paths; the app builds their cover addresses.
            for (const QString &path : list.paths.mid(0, 4))
                covers.push_back(s(path));
            lists.push_back({{"playListId", list.id}, {"playListName", s(list.name)}, {"songCount", list.paths.size()}, {"coverUrls", covers}});
        }
        if (state->variants.playlistListOmitCode)
            return HttpAnswer::json(dump({{"playlists", lists}}));
        return HttpAnswer::json(dump({{"code", 1}, {"message", "success"}, {"playlists", lists}}));
    });
    sim.route("GET", QStringLiteral("/music/all/playlists/details"), [device, state](const RecordedRequest &r) {
        // A missing or unreadable id becomes -1, which matches no playlist numbered from
        // nextPlaylistId, as that starts at 1.
        const int id = intQuery(r, QStringLiteral("playListId"), -1);
        for (const SimPlaylist &list : state->playlists) {
            if (list.id != id)
                continue;
            // Paths that no longer match a library song are skipped, so the total here can be
            // lower than the songCount in the playlist list.
            Json all = Json::array();
            for (const QString &path : list.paths)
                if (const int index = songIndex(*device, path); index >= 0)
                    all.push_back(songEntry(*device, *state, index));
            // The page size is fixed at 200 whatever the request asks for. With the variant on,
            // page 1 repeats the first 200 songs instead of moving on.
            const int page = state->variants.playlistDetailsIgnorePage ? 0 : intQuery(r, QStringLiteral("page"), 0);
            return collectPage(all, page, 200);
        }
        return HttpAnswer::json(dump({{"code", -1}, {"message", "playlist not found"}, {"data", Json::array()}, {"total", 0}}));
    });

    // Shared checks of the remove and play-next endpoints, which differ in the required feature
    // and in the final step. A song removed earlier counts as not found for both, so a second
    // removal affects 0 rows.
    auto libraryAction = [device, state](const RecordedRequest &r, const char *feature, bool playNext) {
        if (!hasFeature(*device, feature))
            return notFound(r);
        const Json body = jsonBody(r);
        const QString path = QString::fromStdString(body.value("path", std::string()));
        if (path.trimmed().isEmpty() || songIndex(*device, path) < 0 || state->removedSongs.contains(path))
            return libraryActionReply(false, "not_found", 0);
        if (!state->playingPath.isEmpty() && path == state->playingPath)
            return libraryActionReply(false, "currently_playing", 0);
        // Removing only notes the path and leaves the library's song list alone, so positions, and
        // the track numbers listedPath derives from them, stay the same. Play-next keeps request
        // order and accepts a song more than once.
        if (playNext)
            state->playNext.append(path);
        else
            state->removedSongs.insert(path);
        return libraryActionReply(true, nullptr, 1);
    };
    sim.route("POST", QStringLiteral("/music/library/remove"),
              [libraryAction](const RecordedRequest &r) { return libraryAction(r, "httpLocalLibraryRemoveV1", false); });
    sim.route("POST", QStringLiteral("/music/library/play-next"),
              [libraryAction](const RecordedRequest &r) { return libraryAction(r, "httpLocalLibraryPlayNextV1", true); });

    sim.route("POST", QStringLiteral("/scan/v2/command"), [device, state](const RecordedRequest &r) {
        const Json body = jsonBody(r);
        if (body.value("resourceType", std::string()) != "recent_played") {
            // Looked up per request, so the handler may be set after installation; while it is
            // unset, other resource types answer 404. The feature test below applies to
            // recently-played commands only.
            if (state->otherScanCommands)
                return state->otherScanCommands(r);
            return notFound(r);
        }
        if (!hasFeature(*device, "scanSyncV2"))
            return notFound(r);
        return recentPlayedCommand(*device, *state, body);
    });

    // Cover images by the address the song list gives (POST on the same path is the batch request).
    sim.route("GET", QStringLiteral("/music/cover"), [device, state](const RecordedRequest &r) {
        const QString path = r.queryValue(QStringLiteral("path"));
        if (path.isEmpty())
            return HttpAnswer::json(R"({"code":400,"message":"path missing"})", 400);
        HttpAnswer image;
        if (state->generatedCovers) {
            // An artist photo and a song cover arrive through the same query field, so the
            // reference itself decides which generator and key are used.
            const coverart::Encoded picture = coverart::isArtistPhotoReference(path)
                                                  ? coverart::artistPhotoBytes(coverart::artistKeyFor(device->library(), path))
                                                  : coverart::coverBytes(coverart::coverKeyFor(device->library(), path));
            image.contentType = picture.contentType;
            image.body = picture.bytes;
            return image;
        }
        image.contentType = "image/jpeg";
        // Placing the path between the markers gives different paths different bodies, so a client
        // can tell which cover it received.
        image.body = QByteArray::fromHex("ffd8ffe0") + path.toUtf8() + QByteArray::fromHex("ffd9");
        return image;
    });
    return state;
}

namespace {

struct VariantName {
    const char *name;
    const char *help;
};

// Feeds the help text only. applyLibraryVariants compares the names on its own, so a new variant
// has to be entered in both places.
const VariantName kVariants[] = {
    {"spread", "library names over every initial A-Z, \"#\" and Chinese (with --songs, e.g. 100000)"},
    {"page-fault", "page 2 of the song lists fails once at the transport"},
    {"count-mismatch", "the album and artist summaries announce one more than they list"},
    {"no-total", "the album, artist and collect lists and song pages leave out \"total\""},
    {"photo-variants", "singer photos behind data-URL prefixes and one oversized entry"},
    {"ws-confirm", "favourites sent over HTTP are confirmed on the WebSocket"},
    {"late-fail", "favourites sent over HTTP are reported failed on the WebSocket 1.5 s later"},
    {"stand-in-covers", "covers and singer photos are stand-ins that are no picture, as without --demo"},
};

} // namespace

// Each entry begins with a line break, so the text can follow directly after a heading. Names are
// padded to 16 columns; a name of 16 or more characters would run into its help text.
QString libraryVariantsHelp()
{
    QString out;
    for (const VariantName &v : kVariants)
        out += QStringLiteral("\n  ") + QString::fromLatin1(v.name).leftJustified(16) + QString::fromUtf8(v.help);
    return out;
}

// Applies the names in order and stops at the first unknown one; those before it stay in force.
// Names are trimmed but compared with case, and an empty entry counts as unknown. The error
// pointer may be null.
bool applyLibraryVariants(DeviceSimulator &sim, const QStringList &names, QString *error)
{
    SimLibraryVariants &v = sim.libraryState().variants;
    for (const QString &raw : names) {
        const QString name = raw.trimmed();
        // Regenerates with the current number of songs, so a wanted size has to be set before this
        // runs.
        if (name == QLatin1String("spread"))
            sim.library().generate(sim.library().size(), SimLibrary::Names::spread);
        else if (name == QLatin1String("page-fault"))
            v.failPage = 2;
        else if (name == QLatin1String("count-mismatch"))
            v.summaryTotalSkew = 1;
        else if (name == QLatin1String("no-total"))
            v.omitTotal = true;
        else if (name == QLatin1String("photo-variants"))
            v.photoVariants = true;
        else if (name == QLatin1String("ws-confirm"))
            v.confirmOverWebSocket = true;
        else if (name == QLatin1String("late-fail")) {
            // The late failure is sent by the confirmation step, which does nothing while this
            // switch is off, so the variant sets both and works without ws-confirm.
            v.confirmOverWebSocket = true;
            v.lateFailMs = 1500;
        } else if (name == QLatin1String("stand-in-covers")) {
            sim.libraryState().generatedCovers = false;
        } else {
            if (error)
                *error = name;
            return false;
        }
    }
    return true;
}

} // namespace devicesim

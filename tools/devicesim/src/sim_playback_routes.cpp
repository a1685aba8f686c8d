/*
 * Simulates the player's queue and transport over HTTP: a list of library song indexes, a current
 * index, and a clock from which the position is computed on demand. No timer advances the songs;
 * settle() catches up on those that ended, and the current_playing and progress replies call it
 * before reading the queue state. The handlers share one SimPlayback, which the installer also
 * returns so that a caller can script delays, refusals and odd replies. While rawRows is set,
 * ready-made JSON rows stand in for the library queue when the list is served, edited or cleared.
 * Playing a library song by its path also drops the app track of the now-playing state.
 */
#include "sim_playback_routes.h"

#include "sim_json_instance.h"
#include "sim_now_playing_routes.h"
#include "sim_storage_routes.h"

#include "device_simulator.h"
#include "sim_library_routes.h"
#include "sim_music_routes.h"

#include <QtCore/QTimer>

#include <algorithm>

namespace devicesim {

namespace {

QByteArray dump(const nlohmann::ordered_json &j)
{
    return QByteArray::fromStdString(j.dump());
}

// A missing or non-numeric value gives the fallback, so a caller that must tell "absent" from a
// real number passes one outside its range, such as -1.
int intQuery(const RecordedRequest &r, const QString &key, int fallback)
{
    bool ok = false;
    const int v = r.queryValue(key).toInt(&ok);
    return ok ? v : fallback;
}

// The outcome is in the body: "code" is 200 or 400 and "data" repeats it as a boolean. A message
// passed in replaces the default text.
HttpAnswer commandReply(bool ok, const char *message = nullptr)
{
    nlohmann::ordered_json j;
    j["code"] = ok ? 200 : 400;
    j["message"] = message ? message : (ok ? "success" : "failed");
    j["data"] = ok;
    return HttpAnswer::json(dump(j));
}

// Returns the position in the library's song list, which is what the queue stores, or -1.
// "/m/a.iso#track2" matches an entry with that full path or one for "/m/a.iso", whichever comes
// first in the library. For a path without the marker both comparisons are the same.
int songIndexByPath(const SimLibrary &library, const QString &path)
{
    // A track inside a cue or iso image is addressed as "<image>#track<N>".
    const QString image = path.section(QStringLiteral("#track"), 0, 0);
    const QList<SimSong> &songs = library.songs();
    for (int i = 0; i < songs.size(); ++i) {
        if (songs.at(i).path == path || songs.at(i).path == image)
            return i;
    }
    return -1;
}

} // namespace

// The position is derived, not stored: the offset at the last start plus the time since. Paused,
// or before the clock was first started, it is the offset alone. It may run past the song's end
// until settle() is called.
qint64 SimPlayback::positionMs() const
{
    if (!playing || !clock.isValid())
        return positionAtStartMs;
    return positionAtStartMs + clock.elapsed();
}

void SimPlayback::seek(qint64 ms)
{
    // Negative targets become 0, but there is no upper limit here; a target beyond the end is
    // dealt with by the next settle(). The clock restarts so that time already played is not added
    // on top of the new offset.
    positionAtStartMs = std::max<qint64>(0, ms);
    clock.restart();
}

// Fills the scripted queue with n rows whose ids run from 1, while current is an index from 0:
// with n = 3 and current = 0, the row with id 1 is the current one. The rows need no counterpart
// in the library.
void SimPlayback::scriptRawQueue(int n, int current)
{
    QList<nlohmann::ordered_json> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        nlohmann::ordered_json row;
        row["id"] = i + 1;
        row["title"] = "Song " + std::to_string(i + 1);
        row["artist"] = "Artist";
        row["musicPath"] = "/m/song" + std::to_string(i + 1) + ".flac";
        row["playOrder"] = i + 1;
        row["duration"] = 200000;
        rows.append(std::move(row));
    }
    rawRows = std::move(rows);
    rawCurrent = current;
}

void SimPlayback::setPlaying(bool on)
{
    // The elapsed time must be folded in before the flag changes, because positionMs() depends on
    // it. Started at 10000 and paused 3000 ms later, this stores 13000; with the flag cleared
    // first it would store 10000 and lose the time played.
    positionAtStartMs = positionMs();
    playing = on;
    clock.restart();
}

// Gives the library index of the current song, or -1 for an empty queue or an index outside it.
// Other methods rely on this check before they look a song up.
int SimPlayback::currentSong() const
{
    return currentIndex >= 0 && currentIndex < queue.size() ? queue.at(currentIndex) : -1;
}

// Turns time that ran past the end of a song into track changes. With three songs of 200000 ms in
// mode 1, index 0 and a position of 450000, the first pass leaves 250000 at index 1, the second
// 50000 at index 2, and the third returns; trackChanges has grown by 2. Without durationOf it does
// nothing.
void SimPlayback::settle()
{
    if (!durationOf)
        return;
    // Bounded: a long absence skips at most one pass over the queue.
    for (qsizetype guard = 0; guard <= queue.size(); ++guard) {
        const int song = currentSong();
        if (song < 0)
            return;
        const qint64 duration = durationOf(song);
        const qint64 position = positionMs();
        // A song of unknown length, with a duration of 0 or less, is never skipped, as its end
        // cannot be told.
        if (duration <= 0 || position < duration)
            return;
        const qint64 overflow = position - duration;
        // Mode 0 stops at the end of the last song and holds the position there. A later call
        // comes back to this branch and finds the same state, so repeating it is harmless.
        if (playMode == 0 && currentIndex == queue.size() - 1) {
            positionAtStartMs = duration;
            playing = false;
            clock.restart();
            return;
        }
        // Mode 2 stays on the same song and plays it again; the other modes move on, wrapping from
        // the last song to the first. Both count as a track change.
        if (playMode != 2)
            currentIndex = int((currentIndex + 1) % queue.size());
        // The surplus carries over, so the next song starts as far in as it would be had it
        // followed without a gap.
        positionAtStartMs = overflow;
        clock.restart();
        ++trackChanges;
    }
}

std::shared_ptr<SimPlayback> installPlaybackRoutes(DeviceSimulator &sim)
{
    auto state = std::make_shared<SimPlayback>();
    DeviceSimulator *device = &sim;

    // Builds the list entry for a queue position, which must be valid, since at() does not accept
    // an index out of range. The queue position becomes playOrder, while the library index goes to
    // musicListEntry. Capturing the shared pointer keeps the state alive for the handlers that
    // copy this function.
    auto item = [device, state](int queueIndex) {
        const int songIndex = state->queue.at(queueIndex);
        nlohmann::ordered_json j = musicListEntry(device->library().songs().at(songIndex), songIndex);
        j["playOrder"] = queueIndex;
        j["isCurrentPlaying"] = queueIndex == state->currentIndex ? 1 : 0;
        j["playPosition"] = queueIndex == state->currentIndex ? state->positionMs() : 0;
        return j;
    };

    // Captures the simulator and not the state: a shared pointer to the state stored inside the
    // state itself would keep it alive for good.
    state->durationOf = [device](int song) { return qint64(device->library().songs().at(song).durationMs); };

    sim.route("GET", QStringLiteral("/music/current_playlist/current_playing"), [state, item](const RecordedRequest &) {
        state->settle();
        nlohmann::ordered_json j;
        j["code"] = 200;
        j["message"] = "success";
        j["data"] = nlohmann::ordered_json::array();
        if (state->currentSong() >= 0) {
            j["currentItem"] = item(state->currentIndex);
            if (state->currentPlayingWithoutAudio > 0) {
                // Scripts a number of replies without the audio fields, counting down to normal
                // ones. The keys are erased before the item is copied into data, so both places
                // lack them.
                --state->currentPlayingWithoutAudio;
                for (const char *key : {"format", "sample_rate", "bit_depth", "channels", "bit_rate"})
                    j["currentItem"].erase(key);
            }
            j["data"].push_back(j["currentItem"]);
        }
        j["total"] = state->queue.size();
        j["currentIndex"] = state->currentIndex;
        j["isPlaying"] = state->playing;
        return HttpAnswer::json(dump(j));
    });

    sim.route("GET", QStringLiteral("/music/current_playlist"), [state, item](const RecordedRequest &r) {
        // Pages count from 0 and hold 1 to 500 rows. A queue of 1200 with size 500 gives rows 500
        // to 999 on page 1 and 1000 to 1199 on page 2; a page past the end has empty data but
        // still the right total.
        const int page = std::max(0, intQuery(r, QStringLiteral("page"), 0));
        const int size = std::clamp(intQuery(r, QStringLiteral("pageSize"), 500), 1, 500);
        if (state->rawRows) {
            const QList<nlohmann::ordered_json> &rows = *state->rawRows;
            nlohmann::ordered_json j;
            j["code"] = 200;
            j["message"] = "success";
            j["data"] = nlohmann::ordered_json::array();
            // The bounds are computed in 64 bits because a large page number times the size would
            // overflow an int.
            for (qint64 i = qint64(page) * size; i < std::min<qint64>(rows.size(), qint64(page + 1) * size); ++i) {
                nlohmann::ordered_json row = rows.at(i);
                row["isCurrentPlaying"] = i == state->rawCurrent ? 1 : 0;
                j["data"].push_back(std::move(row));
            }
            j["total"] = rows.size();
            // The range check protects the at() below and also covers a scripted queue with no
            // current row. currentPage here is the page that holds the current row, whichever page
            // was asked for: row 730 with size 500 is on page 1.
            if (!state->pagesWithoutCurrent && state->rawCurrent >= 0 && state->rawCurrent < rows.size()) {
                j["currentIndex"] = state->rawCurrent;
                j["currentPage"] = state->rawCurrent / size;
                j["currentItem"] = rows.at(state->rawCurrent);
                j["currentItem"]["isCurrentPlaying"] = 1;
            }
            HttpAnswer answer = HttpAnswer::json(dump(j));
            if (state->pageDelayMs > 0) {
                const int delay = state->pageDelayMs;
                // The finished body is captured by value, so the delayed reply shows the queue as
                // it was when asked, even if it is edited during the wait.
                answer.deferred = [body = answer.body, delay](HttpAnswer::Responder respond) {
                    QTimer::singleShot(delay, [respond, body] { respond(HttpAnswer::json(body)); });
                };
            }
            return answer;
        }
        nlohmann::ordered_json j;
        j["code"] = 200;
        j["message"] = "success";
        j["data"] = nlohmann::ordered_json::array();
        for (qint64 i = qint64(page) * size; i < std::min<qint64>(state->queue.size(), qint64(page + 1) * size); ++i)
            j["data"].push_back(item(int(i)));
        j["total"] = state->queue.size();
        j["currentIndex"] = state->currentIndex;
        j["currentPage"] = page;
        return HttpAnswer::json(dump(j));
    });

    sim.route("GET", QStringLiteral("/music/progress"), [device, state](const RecordedRequest &) {
        // An app's track (a scripted preview clip) is what plays: its package and position.
        if (const SimNowPlaying::AppTrack *app = device->nowPlaying().startedAppTrack()) {
            nlohmann::ordered_json j;
            j["hasActivePlayback"] = true;
            j["current"] = app->positionMs;
            j["duration"] = app->durationMs;
            j["isPlaying"] = app->playing;
            j["packageName"] = app->packageName.toStdString();
            j["mediaId"] = app->mediaId.toStdString();
            j["mediaIdentity"] = app->mediaId.toStdString();
            j["metadata_key_title"] = app->title.toStdString();
            j["metadata_key_artist"] = app->artist.toStdString();
            j["outputSampleRate"] = 48000;
            j["outputChannels"] = 2;
            j["outputBitDepth"] = 24;
            return HttpAnswer::json(dump(j));
        }
        state->settle();
        const int song = state->currentSong();
        nlohmann::ordered_json j;
        j["hasActivePlayback"] = song >= 0;
        j["current"] = state->positionMs();
        j["duration"] = song >= 0 ? device->library().songs().at(song).durationMs : 0;
        j["isPlaying"] = state->playing;
        j["packageName"] = "com.velmora.vlmplayer";
        j["outputSampleRate"] = song >= 0 ? 96000 : 0;
        j["outputChannels"] = 2;
        j["outputBitDepth"] = 24;
        return HttpAnswer::json(dump(j));
    });

    sim.route("GET", QStringLiteral("/music/play_mode"), [state](const RecordedRequest &) {
        nlohmann::ordered_json j;
        j["code"] = 200;
        j["message"] = "success";
        // When scripted to lack a play mode, the reply leaves the key out instead of sending a
        // default value.
        j["hasPlayMode"] = state->hasPlayMode;
        if (state->hasPlayMode)
            j["playMode"] = state->playMode;
        return HttpAnswer::json(dump(j));
    });

    sim.route("GET", QStringLiteral("/music/command"), [device, state](const RecordedRequest &r) {
        const QString action = r.queryValue(QStringLiteral("action"));
        SimPlayback &p = *state;
        // Tested before the actions so that a scripted refusal leaves the queue, position and mode
        // untouched.
        if (p.refusedActions.contains(action))
            return commandReply(false, "refused");
        if (action == QLatin1String("play")) {
            const QString path = r.queryValue(QStringLiteral("song_path"));
            // A path found among the scripted rows returns from this loop, so the library need not
            // know the song. Just rawCurrent moves; the library queue and its index stay as they
            // were.
            if (!path.isEmpty() && p.rawRows) {
                // A row of the scripted queue plays in place.
                for (int i = 0; i < p.rawRows->size(); ++i) {
                    if (QString::fromStdString(p.rawRows->at(i).value("musicPath", std::string())) != path)
                        continue;
                    p.rawCurrent = i;
                    device->nowPlaying().appTrack.reset();
                    p.setPlaying(true);
                    return commandReply(true);
                }
            }
            if (!path.isEmpty()) {
                // Any song of the library plays by its path; a scripted queue gains it as its last row.
                const int song = songIndexByPath(device->library(), path);
                // Refused before anything has changed, so what played before goes on playing.
                if (song < 0)
                    return commandReply(false, "song not found");
                if (p.rawRows) {
                    const SimSong &listed = device->library().songs().at(song);
                    // Rows are removed by their id: the new one takes the next free one.
                    int id = 0;
                    for (const nlohmann::ordered_json &row : std::as_const(*p.rawRows))
                        id = std::max(id, row.value("id", 0));
                    nlohmann::ordered_json row;
                    row["id"] = id + 1;
                    row["title"] = listed.title.toStdString();
                    row["artist"] = listed.artist.toStdString();
                    row["musicPath"] = path.toStdString();
                    // Read before the append, so the fourth row of a queue of three gets 4, in
                    // line with the 1-based order of the scripted rows.
                    row["playOrder"] = p.rawRows->size() + 1;
                    row["duration"] = listed.durationMs;
                    p.rawRows->append(std::move(row));
                    p.rawCurrent = int(p.rawRows->size()) - 1;
                }
                // A song already in the queue is played where it stands, so tapping it twice does
                // not add it twice.
                int at = int(p.queue.indexOf(song));
                if (at < 0) {
                    p.queue.append(song);
                    at = int(p.queue.size()) - 1;
                }
                p.currentIndex = at;
                p.seek(0);
            }
            // After a path was resolved this holds by construction; it is meant for a bare play,
            // which resumes the current song at its position and needs one to exist.
            if (p.currentSong() < 0)
                return commandReply(false, "queue empty");
            // A song of the library takes over from what a streaming app was playing.
            if (!path.isEmpty())
                device->nowPlaying().appTrack.reset();
            p.setPlaying(true);
            return commandReply(true);
        }
        if (action == QLatin1String("pause")) {
            p.setPlaying(false);
            return commandReply(true);
        }
        if (action == QLatin1String("next") || action == QLatin1String("previous")) {
            if (p.queue.isEmpty())
                return commandReply(false, "queue empty");
            const int step = action == QLatin1String("next") ? 1 : -1;
            // Adding the size before the modulo keeps the result from going negative: "previous"
            // at index 0 of three songs gives (0 - 1 + 3) % 3 = 2, the last song. A manual step
            // wraps in this way whatever the play mode.
            p.currentIndex = int((p.currentIndex + step + p.queue.size()) % p.queue.size());
            p.seek(0);
            // Counted so that the now-playing revision moves even in a queue of one song, where
            // the index stays the same.
            ++p.trackChanges;
            return commandReply(true);
        }
        if (action == QLatin1String("music_progress")) {
            const int song = p.currentSong();
            if (song < 0)
                return commandReply(false, "nothing playing");
            bool ok = false;
            const qint64 position = r.queryValue(QStringLiteral("position_ms")).toLongLong(&ok);
            // An exact position in milliseconds wins; a missing, malformed or negative one falls
            // back to a percentage. For a song of 200000 ms, a song_progress of 25 seeks to 50000,
            // and with neither parameter the song goes back to its start.
            if (ok && position >= 0)
                p.seek(position);
            else
                p.seek(qint64(device->library().songs().at(song).durationMs) * intQuery(r, QStringLiteral("song_progress"), 0) / 100);
            if (p.seekReplyDelayMs > 0) {
                HttpAnswer later;
                // The seek has taken effect already and just its reply is late, so a progress
                // request sent in the meantime sees the new position.
                const int delay = p.seekReplyDelayMs;
                later.deferred = [delay](HttpAnswer::Responder respond) {
                    QTimer::singleShot(delay, [respond] { respond(commandReply(true)); });
                };
                return later;
            }
            return commandReply(true);
        }
        if (action == QLatin1String("play_mode")) {
            // The mode arrives in the song_collect parameter. The fallback of -1 makes a missing
            // value fail the range check instead of selecting mode 0.
            const int mode = intQuery(r, QStringLiteral("song_collect"), -1);
            if (mode < 0 || mode > 3)
                return commandReply(false, "bad mode");
            p.playMode = mode;
            nlohmann::ordered_json j;
            j["code"] = 200;
            j["message"] = "success";
            j["data"] = true;
            // The applied and actual modes are reported just to callers that send a control
            // context id; others get the plain success. A scripted override affects this report,
            // while playMode keeps the requested mode: asked for 3 with an override of 1, the
            // reply says applied false and actualMode 1.
            if (!r.queryValue(QStringLiteral("controlContextId")).isEmpty()) {
                const int actual = p.reportedModeOverride >= 0 ? p.reportedModeOverride : mode;
                j["applied"] = actual == mode;
                j["actualMode"] = actual;
                if (actual != mode)
                    j["reason"] = "mode_not_supported";
            }
            return HttpAnswer::json(dump(j));
        }
        if (action == QLatin1String("play_music_all")) {
            const QString kind = r.queryValue(QStringLiteral("music_all_type"));
            const QString value = r.queryValue(QStringLiteral("music_all"));
            if (kind == QLatin1String("fileStorage"))
                return commandReply(queueFileFolder(device->storage(), p, value, r.queryValue(QStringLiteral("music_path"))), "nothing to play");
            const QList<SimSong> &songs = device->library().songs();
            // Collected apart from the live queue, which is replaced only once something was
            // found.
            QList<int> queue;
            for (int i = 0; i < songs.size(); ++i) {
                const SimSong &s = songs.at(i);
                // Albums and genres compare by exact name. The other kinds take the whole library
                // in its order and ignore the value.
                if ((kind == QLatin1String("album") && s.album == value) || (kind == QLatin1String("genre") && s.genre == value)
                    || kind == QLatin1String("scanLibrary") || kind == QLatin1String("single")
                    // The favourite songs start at the tapped one; the library stands for the list.
                    || kind == QLatin1String("FavoriteSongs"))
                    queue.append(i);
            }
            // A user playlist plays its own songs, in its order.
            if (kind == QLatin1String("playlist")) {
                bool ok = false;
                const int id = value.toInt(&ok);
                // Entries whose path the library does not know are left out and the rest still
                // play; a song listed twice is queued twice.
                for (const SimPlaylist &list : device->libraryState().playlists)
                    if (ok && list.id == id)
                        for (const QString &listed : list.paths)
                            if (const int song = songIndexByPath(device->library(), listed); song >= 0)
                                queue.append(song);
            }
            if (queue.isEmpty())
                return commandReply(false, "nothing to play");
            p.queue = queue;
            p.currentIndex = 0;
            const QString path = r.queryValue(QStringLiteral("music_path"));
            if (!path.isEmpty()) {
                // The tapped song sets where to start. If it is unknown or not in this queue,
                // indexOf gives -1 and the maximum turns that into the first song.
                const int at = int(queue.indexOf(songIndexByPath(device->library(), path)));
                p.currentIndex = std::max(0, at);
            }
            device->nowPlaying().appTrack.reset();
            p.seek(0);
            p.setPlaying(true);
            return commandReply(true);
        }
        // Reached after the built-in actions, so a handler registered under one of their names is
        // not called. The handler receives the full request and its answer is returned unchanged.
        if (const auto other = p.otherCommandActions.constFind(action); other != p.otherCommandActions.cend())
            return other.value()(r);
        return commandReply(false, "unknown action");
    });

    sim.route("POST", QStringLiteral("/music/context/play"), [device, state](const RecordedRequest &r) {
        nlohmann::ordered_json body = parseJsonOrDiscarded(r.body.toStdString());
        // The object check must come first: value() throws on JSON that is not an object, which
        // includes the discarded value of a body that did not parse.
        if (!body.is_object() || body.value("type", std::string()) != "play_music_context")
            return commandReply(false, "bad request");
        const QString target = QString::fromStdString(body.value("target_path", std::string()));
        if (!target.isEmpty()) {
            const int song = songIndexByPath(device->library(), target);
            if (song < 0)
                return commandReply(false, "song not found");
            // A target plays alone: the queue shrinks to this one song.
            state->queue = {song};
            state->currentIndex = 0;
            state->seek(0);
            state->setPlaying(true);
        } else if (body.value("context_type", std::string()) == "artist") {
            // An artist's context without a target plays all the artist's songs from the first.
            const QString artist = QString::fromStdString(body.value("context_name", std::string()));
            QList<int> queue;
            const QList<SimSong> &songs = device->library().songs();
            for (int i = 0; i < songs.size(); ++i)
                if (songs[i].artist == artist)
                    queue.append(i);
            if (queue.isEmpty())
                return commandReply(false, "artist not found");
            // Replaced only after the search found a song, so an unknown artist leaves the current
            // queue in place.
            state->queue = queue;
            state->currentIndex = 0;
            state->seek(0);
            state->setPlaying(true);
        }
        // Another context type without a target is answered with success but changes neither the
        // queue nor the app track.
        if (!target.isEmpty() || body.value("context_type", std::string()) == "artist")
            device->nowPlaying().appTrack.reset();
        return commandReply(true);
    });

    // The newer service's queue editing.
    sim.route("POST", QStringLiteral("/music/list/replace/local"), [device, state](const RecordedRequest &r) {
        // An older service has no such path.
        if (device->config().profile != CapabilityProfile::V2)
            return HttpAnswer::json(R"({"code":404,"message":"not found"})", 404);
        const nlohmann::ordered_json tracks = parseJsonOrDiscarded(r.queryValue(QStringLiteral("tracks")).toStdString());
        nlohmann::ordered_json j;
        j["code"] = 200;
        QList<int> queue;
        if (tracks.is_array()) {
            for (const auto &t : tracks) {
                const int song = t.is_object() ? songIndexByPath(device->library(), QString::fromStdString(t.value("musicPath", std::string())))
                                               : -1;
                // All or nothing: one entry that is not an object or not in the library empties
                // the list, which the check below then refuses. Playing a partial list would also
                // shift the songs that currentIndex refers to.
                if (song < 0) {
                    queue.clear();
                    break;
                }
                queue.append(song);
            }
        }
        const int current = intQuery(r, QStringLiteral("currentIndex"), -1);
        // The index is required and must lie inside the new queue; with three tracks, 0 to 2 are
        // accepted. A refusal leaves the old queue playing.
        if (queue.isEmpty() || current < 0 || current >= queue.size()) {
            j["code"] = 400;
            j["message"] = "invalid tracks";
            j["data"] = false;
        } else {
            state->queue = queue;
            state->currentIndex = current;
            state->seek(0);
            state->setPlaying(true);
            j["message"] = "success";
            j["data"] = true;
        }
        HttpAnswer answer = HttpAnswer::json(dump(j));
        // The body is still JSON, but it is labelled as plain text, so a client cannot pick its
        // parser by content type on this path.
        answer.contentType = "text/plain; charset=utf-8";
        return answer;
    });

    sim.route("POST", QStringLiteral("/music/current_playlist/remove"), [device, state](const RecordedRequest &r) {
        const nlohmann::ordered_json body = parseJsonOrDiscarded(r.body.toStdString());
        nlohmann::ordered_json j;
        j["code"] = 200;
        j["message"] = "success";
        // The default outcome, overwritten when a row is found. An unknown id is therefore no
        // error: the code stays 200 and "removed" is false.
        j["data"] = {{"removed", false}, {"reason", "not_found"}};
        if (!body.is_object() || !body.contains("id")) {
            j["code"] = 400;
            j["data"]["reason"] = "bad_request";
            return HttpAnswer::json(dump(j));
        }
        const int id = body.value("id", 0);
        if (state->rawRows) {
            QList<nlohmann::ordered_json> &rows = *state->rawRows;
            for (int i = 0; i < rows.size(); ++i) {
                if (rows.at(i).value("id", 0) != id)
                    continue;
                // Removal ends the loop at once, so one request takes out at most one row and the
                // shifted indexes are not walked further.
                rows.removeAt(i);
                // Rows after the removed one move up by one, so the current index follows its row:
                // with row 4 current, removing row 1 makes it 3.
                if (i < state->rawCurrent)
                    --state->rawCurrent;
                j["data"] = {{"removed", true}};
                break;
            }
            return HttpAnswer::json(dump(j));
        }
        const QList<SimSong> &songs = device->library().songs();
        for (int i = 0; i < state->queue.size(); ++i) {
            // The id is the library song's own, not its queue position. If a song is queued twice,
            // the first occurrence goes.
            if (songs.at(state->queue.at(i)).id != id)
                continue;
            state->queue.removeAt(i);
            if (i < state->currentIndex)
                --state->currentIndex;
            else if (i == state->currentIndex && state->currentIndex >= state->queue.size())
                state->currentIndex = int(state->queue.size()) - 1;
            j["data"] = {{"removed", true}};
            break;
        }
        return HttpAnswer::json(dump(j));
    });

    sim.route("POST", QStringLiteral("/music/current_playlist/clear"), [state](const RecordedRequest &r) {
        const nlohmann::ordered_json body = parseJsonOrDiscarded(r.body.toStdString());
        nlohmann::ordered_json j;
        j["code"] = 200;
        j["message"] = "success";
        // The player clears only the queue the app saw: a changed queue is refused.
        const qint64 size = state->rawRows ? state->rawRows->size() : state->queue.size();
        // A missing total reads as -1 and can match no queue, so a request without it is refused.
        // An empty queue can still be cleared with a total of 0.
        if (!body.is_object() || body.value("expectedPlaylistTotal", qint64(-1)) != size) {
            j["data"] = {{"cleared", false}, {"reason", "playlist_changed"}};
            return HttpAnswer::json(dump(j));
        }
        // Both queues are emptied, so the library queue does not keep a current song behind a
        // cleared scripted one. The scripted list remains in use, now with no rows.
        state->queue.clear();
        if (state->rawRows) {
            state->rawRows->clear();
            state->rawCurrent = -1;
        }
        state->currentIndex = -1;
        state->setPlaying(false);
        // Comes after setPlaying(false), which stores the position reached so far; the seek then
        // sets it back to 0.
        state->seek(0);
        j["data"] = {{"cleared", true}};
        return HttpAnswer::json(dump(j));
    });

    return state;
}

} // namespace devicesim

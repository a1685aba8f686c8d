/*
 * Builds the player's now-playing answers and WebSocket messages as JSON from the simulator's
 * playback state, its library and an optional scripted app track. The snapshot route shares one
 * SimNowPlaying with whoever installed it, so a script can change the state between requests. A
 * reply first settles the playback clock, then compares a signature of what plays with the last
 * one, and a difference moves the revision by one. The functions in pushes build messages without
 * touching the revision, and send() broadcasts them. The route keeps a plain pointer to the
 * simulator, which must therefore outlive the handler.
 */
#include "sim_now_playing_routes.h"

#include "device_simulator.h"
#include "sim_playback_routes.h"

#include <QtCore/QDateTime>
#include <QtCore/QUrl>

namespace devicesim {

namespace {

using Json = nlohmann::ordered_json;

QByteArray dump(const Json &j) { return QByteArray::fromStdString(j.dump()); }

// Converts to UTF-8, the encoding nlohmann::json requires: its dump() throws on strings that are
// not valid UTF-8.
std::string s(const QString &text) { return text.toStdString(); }

// The snapshot of an app's track: the app as the source, its track and its own position.
Json appTrackSnapshot(SimNowPlaying &state, DeviceSimulator &sim)
{
    // The caller must have checked that appTrack is set, since an empty optional must not be
    // dereferenced.
    const SimNowPlaying::AppTrack &t = *state.appTrack;
    // The "app" prefix keeps this signature apart from the library's, which starts with a song
    // number, so switching between the two moves the revision. The position is left out: a track
    // that merely advances keeps its revision, while pausing it counts as a change.
    const QString signature = QStringLiteral("app|%1|%2|%3").arg(t.packageName, t.mediaId).arg(t.playing);
    if (signature != state.lastSignature) {
        state.lastSignature = signature;
        ++state.revision;
    }
    Json j;
    j["code"] = 200;
    j["serviceInstanceId"] = s(state.serviceInstanceId);
    j["controlContextId"] = s(state.controlContextId);
    // A scripted revision is used up by the reply that carries it and leaves the counter alone.
    // With a counter at 5 and scripted values 7 and 6, three replies of an unchanged track report
    // 7, 6 and 5.
    j["snapshotRevision"] = state.scriptedRevisions.isEmpty() ? state.revision : state.scriptedRevisions.takeFirst();
    j["active"] = true;
    j["source"] = Json{{"packageName", s(t.packageName)}, {"kind", "app"}};
    j["track"] = Json{{"mediaId", s(t.mediaId)}, {"identity", s(t.mediaId)}, {"title", s(t.title)}, {"artist", s(t.artist)},
                      {"album", s(t.album)}, {"favorite", false}};
    j["playback"] = Json{{"positionMs", t.positionMs}, {"durationMs", t.durationMs}, {"isPlaying", t.playing}, {"isBuffering", false}, {"speed", 1}};
    j["playMode"] = sim.playback().playMode;
    j["outputAudio"] = Json{{"sampleRateHz", 48000}, {"displaySampleRateHz", 48000}, {"channels", 2}, {"bitDepth", 24}, {"format", "pcm"}};
    j["sourceAudio"] = Json{{"format", "flac"}, {"sampleRateHz", 44100}, {"channels", 2}, {"bitDepth", 16}};
    j["capabilities"] = Json{{"canPlay", true}, {"canPause", true}, {"canPrevious", false}, {"canNext", false}};
    return j;
}

} // namespace

// Starts counting afresh under a new instance id. Clearing the signature matters as much as
// zeroing the counter: no built signature is empty, so the next counted snapshot differs and
// reports revision 1, even if the same song still plays.
void SimNowPlaying::restartService(const QString &instanceId)
{
    serviceInstanceId = instanceId;
    revision = 0;
    lastSignature.clear();
}

// The handler holds its own reference to the state, so the state lives as long as the route or the
// caller's pointer does. The checks run in a fixed order: capability, scripted body, app track
// without a start time, then the library.
std::shared_ptr<SimNowPlaying> installNowPlayingRoutes(DeviceSimulator &sim)
{
    auto state = std::make_shared<SimNowPlaying>();
    DeviceSimulator *device = &sim;

    sim.route("GET", QStringLiteral("/music/now_playing/v2"), [device, state](const RecordedRequest &) {
        // Counted before the checks below, so refused and scripted replies are included.
        ++state->replies;
        // Older firmware, and firmware that does not advertise the feature, knows no such path.
        const Json record = device->capabilitiesJson();
        // The feature must be the JSON value true. A missing record entry, a features value that
        // is not an object, or a number 1 all count as not offered.
        const auto features = record.find("features");
        const bool offered = features != record.end() && features->is_object() && features->contains("httpNowPlayingV2")
                             && features->at("httpNowPlayingV2") == Json(true);
        if (!offered)
            return HttpAnswer::json(R"({"code":404,"message":"unknown request path"})", 404);
        if (state->scriptedBody) {
            // The body is copied before the reset, which destroys the stored one. The reply after
            // this one is computed normally again, and the revision has not moved in between.
            const QByteArray body = *state->scriptedBody;
            state->scriptedBody.reset();
            return HttpAnswer::json(body);
        }
        // A start time of 0 means the app track plays already and replaces the library snapshot
        // entirely. A track with a later start goes on to the merge further down.
        if (state->appTrack && state->appTrack->startsAtMs == 0)
            return HttpAnswer::json(dump(appTrackSnapshot(*state, *device)));
        SimPlayback &p = device->playback();
        // Songs that ended since the last request are skipped first; otherwise the song, position
        // and track count read below would describe a state already past.
        p.settle();
        const int song = p.currentSong();
        const qint64 position = p.positionMs();
        const bool app = state->appTrack && QDateTime::currentMSecsSinceEpoch() >= state->appTrack->startsAtMs;
        // trackChanges makes a repeat visible: in mode 2 the same song starts over with the same
        // index, and only the count differs. The app's media id stays empty until its start time,
        // so the moment it takes over moves the revision too.
        const QString signature = QStringLiteral("%1|%2|%3|%4|%5|%6")
                                      .arg(song)
                                      .arg(p.playing)
                                      .arg(p.playMode)
                                      .arg(p.trackChanges)
                                      .arg(state->packageName)
                                      .arg(app ? state->appTrack->mediaId : QString());
        if (signature != state->lastSignature) {
            state->lastSignature = signature;
            ++state->revision;
        }
        const qint64 revision = state->scriptedRevisions.isEmpty() ? state->revision : state->scriptedRevisions.takeFirst();

        Json j;
        j["code"] = 200;
        j["serviceInstanceId"] = s(state->serviceInstanceId);
        j["controlContextId"] = s(state->controlContextId);
        j["snapshotRevision"] = revision;
        j["active"] = song >= 0;
        // With no current song the snapshot keeps its shape: active is false, the track is an
        // empty object, and the duration and output rates are 0.
        Json source;
        source["packageName"] = s(state->packageName);
        source["kind"] = "local";
        j["source"] = source;
        Json track = Json::object();
        Json playback;
        playback["positionMs"] = position;
        playback["durationMs"] = 0;
        playback["isPlaying"] = p.playing;
        playback["isBuffering"] = false;
        playback["speed"] = 1;
        if (song >= 0) {
            const SimSong &entry = device->library().songs().at(song);
            track["mediaId"] = s(entry.path);
            track["identity"] = s(entry.path);
            track["songPath"] = s(entry.path);
            track["title"] = s(entry.title);
            track["artist"] = s(entry.artist);
            track["album"] = s(entry.album);
            track["genre"] = s(entry.genre);
            // Encoding keeps a path in one query value. "/m/a.cue#track2" becomes
            // "%2Fm%2Fa.cue%23track2"; a bare "#" would start the URL's fragment and cut off the
            // track.
            track["artworkProxyPath"] = s(QStringLiteral("/music/cover?path=") + QString::fromLatin1(QUrl::toPercentEncoding(entry.path)));
            track["favorite"] = false;
            playback["durationMs"] = entry.durationMs;
        }
        if (app) {
            // The app's song plays: its package, its track, playing.
            const SimNowPlaying::AppTrack &t = *state->appTrack;
            j["active"] = true;
            source["packageName"] = s(t.packageName);
            source["kind"] = "app";
            // Assigned again because j holds a copy of the source made earlier, which later edits
            // to the local object do not reach.
            j["source"] = source;
            // Starts from an empty object so that the library song's album, genre and cover path
            // do not remain beside the app's title.
            track = Json::object();
            track["mediaId"] = s(t.mediaId);
            track["identity"] = s(t.mediaId);
            track["songPath"] = s(t.mediaId);
            track["title"] = s(t.title);
            track["artist"] = s(t.artist);
            playback["isPlaying"] = true;
            playback["durationMs"] = 240000;
        }
        j["track"] = track;
        j["playback"] = playback;
        j["playMode"] = p.playMode;
        Json output;
        output["sampleRateHz"] = song >= 0 ? 96000 : 0;
        output["displaySampleRateHz"] = song >= 0 ? 96000 : 0;
        output["channels"] = 2;
        output["bitDepth"] = 24;
        output["format"] = song >= 0 ? "pcm" : "";
        j["outputAudio"] = output;
        Json sourceAudio;
        sourceAudio["format"] = "flac";
        sourceAudio["sampleRateHz"] = 44100;
        sourceAudio["channels"] = 2;
        sourceAudio["bitDepth"] = 16;
        j["sourceAudio"] = sourceAudio;
        Json caps;
        caps["canPlay"] = true;
        caps["canPause"] = true;
        caps["canPrevious"] = true;
        caps["canNext"] = true;
        caps["canChangePlayMode"] = true;
        caps["canBrowseQueue"] = true;
        caps["canFavorite"] = true;
        caps["canUnfavorite"] = true;
        caps["supportedPlayModes"] = Json::array({0, 1, 2, 3});
        j["capabilities"] = caps;
        return HttpAnswer::json(dump(j));
    });
    return state;
}

namespace pushes {

// Settles before reading, as the snapshot route does, so a push and a reply made at the same
// moment agree on the song. Without a current song the duration is 0 and the media id and metadata
// keys are absent.
Json playProgress(DeviceSimulator &sim)
{
    SimPlayback &p = sim.playback();
    p.settle();
    const int song = p.currentSong();
    Json j;
    j["type"] = "play_progress";
    j["current"] = p.positionMs();
    j["duration"] = song >= 0 ? sim.library().songs().at(song).durationMs : 0;
    j["isPlaying"] = p.playing;
    j["packageName"] = "com.velmora.vlmplayer";
    if (song >= 0) {
        const SimSong &entry = sim.library().songs().at(song);
        j["mediaId"] = s(entry.path);
        j["metadata_key_title"] = s(entry.title);
        j["metadata_key_artist"] = s(entry.artist);
    }
    return j;
}

Json seekProgress(int percent)
{
    Json j;
    j["type"] = "typeSeekFastRewind";
    j["progress"] = percent;
    return j;
}

Json pausePlayback(bool isPlaying)
{
    Json j;
    j["type"] = "typePausePlayback";
    j["isPlaying"] = isPlaying;
    return j;
}

// A plain text line rather than JSON: mode 2 gives "vlm_native_player_play_mode:2".
QString playModeLine(int mode) { return QStringLiteral("vlm_native_player_play_mode:%1").arg(mode); }

// The same prefix style as the play mode line, with the payload's compact JSON after the colon.
QString kugouAuditionLine(const Json &payload)
{
    return QStringLiteral("vlm_kugou_audition_info:") + QString::fromStdString(payload.dump());
}

// Two shapes of one message. Wrapped, the payload sits whole under "value" and may be of another
// JSON type; unwrapped, its keys are laid beside "type", and a payload that is not an object adds
// nothing. A payload key named "type" replaces the one set above.
Json kugouAudition(const Json &payload, bool wrapInValue)
{
    Json j;
    j["type"] = "vlm_kugou_audition_info";
    if (wrapInValue) {
        j["value"] = payload;
    } else if (payload.is_object()) {
        for (const auto &[key, value] : payload.items())
            j[key] = value;
    }
    return j;
}

// With an empty queue the frame carries just its type and sources.
Json devicePlayerFrame(DeviceSimulator &sim)
{
    SimPlayback &p = sim.playback();
    p.settle();
    Json j;
    j["type"] = "hirdPartyMusicTypeVLM";
    j["metadata_key_source"] = "com.velmora.vlmplayer";
    j["source"] = "local";
    const int song = p.currentSong();
    if (song >= 0) {
        const SimSong &entry = sim.library().songs().at(song);
        j["metadata_key_title"] = s(entry.title);
        j["metadata_key_artist"] = s(entry.artist);
        j["metadata_key_album"] = s(entry.album);
        j["metadata_key_duration"] = entry.durationMs;
        // Splits the address of a track inside an image: "/m/a.cue#track3" gives the song_path
        // "/m/a.cue" and the trackId 3. A path without the marker is kept whole and gets no
        // trackId.
        j["song_path"] = s(entry.path.section(QStringLiteral("#track"), 0, 0));
        const QString track = entry.path.section(QStringLiteral("#track"), 1, 1);
        if (!track.isEmpty())
            j["trackId"] = track.toInt();
        j["format"] = s(entry.format);
        j["sampleRate"] = 44100;
        j["channels"] = 2;
        j["bitDepth"] = 16;
    }
    return j;
}

// Fields are written last, so they can replace the type or package name set here; a value that is
// not an object is ignored.
Json appTrackFrame(const QString &appId, const Json &fields)
{
    Json j;
    j["type"] = "hirdPartyMusicType";
    j["metadata_key_source"] = s(appId);
    j["packageName"] = s(appId);
    if (fields.is_object()) {
        for (const auto &[key, value] : fields.items())
            j[key] = value;
    }
    return j;
}

Json appTrackFrame(const SimNowPlaying::AppTrack &track)
{
    // Works on a copy and writes the track's own values over frameFields, so extra fields can add
    // keys but not contradict the title, duration or playing state.
    Json fields = track.frameFields.is_object() ? track.frameFields : Json::object();
    fields["metadata_key_title"] = s(track.title);
    fields["metadata_key_artist"] = s(track.artist);
    fields["metadata_key_album"] = s(track.album);
    fields["metadata_key_duration"] = track.durationMs;
    fields["mediaId"] = s(track.mediaId);
    fields["isPlaying"] = track.playing;
    return appTrackFrame(track.packageName, fields);
}

Json kugouHifiPendingFrame(const QString &songId, const QString &title, const QString &artist, qint64 durationMs)
{
    Json j;
    j["type"] = "hirdPartyMusicTypeVLM";
    j["metadata_key_source"] = "com.velmora.kugouhifi";
    j["source"] = "com.velmora.kugouhifi";
    j["metadata_key_title"] = s(title);
    j["metadata_key_artist"] = s(artist);
    j["metadata_key_duration"] = durationMs;
    j["song_path"] = s(QStringLiteral("kugouhifi://song/") + songId);
    j["metadataPending"] = true;
    j["playbackState"] = "pending";
    return j;
}

Json appleMusicState(const QString &state, const QString &songId, const QString &requestId, qint64 positionMs,
                     qint64 durationMs, const QString &title)
{
    Json j;
    j["type"] = "appleMusicPlaybackState";
    j["state"] = s(state);
    j["songId"] = s(songId);
    j["requestId"] = s(requestId);
    j["positionMs"] = positionMs;
    j["durationMs"] = durationMs;
    j["title"] = s(title);
    return j;
}

// Sends the message as one compact JSON text through the simulator's broadcast.
void send(DeviceSimulator &sim, const Json &message) { sim.broadcast(QString::fromStdString(message.dump())); }

} // namespace pushes

} // namespace devicesim

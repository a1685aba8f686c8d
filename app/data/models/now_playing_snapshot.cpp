/*
 * Turns a device's JSON now-playing reply into one NowPlayingSnapshot, then derives from it an
 * identity string, an estimated observation time, a progress map and a MusicModel. Small readers
 * take a pointer that may be null and give a text, number or flag, or nothing when the value has
 * no usable form. Helpers on top of them try several keys in order, mostly a nested object first
 * and the flat top level after it. fromJson does all the JSON reading; the other methods work on
 * the filled fields alone and can be called in any order.
 */
#include "data/models/now_playing_snapshot.h"

#include "core/utils/peer_time.h"
#include "data/models/json_value_readers.h"

#include <QtCore/QUrl>

#include <nlohmann/json.hpp>

#include <cmath>
#include <initializer_list>

using Json = nlohmann::ordered_json;

namespace {

const Json &emptyObject()
{
    // A static, because child and fromJson hand out references to it that outlive this call.
    static const Json empty = Json::object();
    return empty;
}

// A nested object that is missing or not a map counts as empty.
const Json &child(const Json &map, const char *key)
{
    if (!map.is_object())
        return emptyObject();
    const auto it = map.find(key);
    // The result refers into map or to the shared empty object, so map must outlive it; a
    // temporary passed as map would leave the reference dangling.
    return it != map.end() && it->is_object() ? *it : emptyObject();
}

// The readers below take this lookup's result as a pointer and treat null as an absent key.
constexpr auto member = &StrictJson::find;

QString readText(const Json *value)
{
    if (!value || value->is_null())
        return QString();
    const QString text = JsonValueReaders::textForm(*value).trimmed();
    // The word null sent as a string, in any letter case, counts as no value, so firstText goes on
    // to its next candidate instead of showing it as a title.
    if (text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return QString();
    return text;
}

std::optional<qint64> readInteger(const Json *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number_unsigned())
        return qint64(value->get<quint64>());
    if (value->is_number_float())
        return JsonValueReaders::truncateReal(value->get<double>());
    if (value->is_string())
        return JsonValueReaders::parseInteger(JsonValueReaders::fromStd(value->get_ref<const std::string &>()).trimmed());
    // Booleans, arrays and objects give no number, which lets a caller try its next key.
    return std::nullopt;
}

std::optional<double> readReal(const Json *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_number())
        return value->get<double>();
    if (value->is_string()) {
        bool ok = false;
        const double parsed = JsonValueReaders::fromStd(value->get_ref<const std::string &>()).trimmed().toDouble(&ok);
        if (ok && std::isfinite(parsed))
            return parsed;
    }
    return std::nullopt;
}

std::optional<bool> readFlag(const Json *value) { return JsonValueReaders::_readFlag(value); }

// A rate below 1000 is taken as kHz (44.1 gives 44100).
std::optional<qint64> readSampleRate(const Json *value)
{
    const std::optional<double> rate = readReal(value);
    // Zero and negative rates mean unknown, not a real rate.
    if (!rate || *rate <= 0)
        return std::nullopt;
    // The limit itself is already Hz: 96 gives 96000, while 1000 stays 1000.
    const double hz = *rate < 1000 ? *rate * 1000 : *rate;
    // Rounding, not truncating, keeps a product that lands just below a whole number from losing 1
    // Hz.
    return qint64(std::llround(hz));
}

// Borrows the map and the key, so both must stay alive for the firstText or firstInteger call that
// reads them.
struct Candidate {
    const Json *map;
    const char *key;
};

// The list order is the priority. A blank text does not stop the search: a track title of " " with
// "Song" at the top level gives "Song".
QString firstText(std::initializer_list<Candidate> candidates)
{
    for (const Candidate &c : candidates) {
        const QString text = readText(member(*c.map, c.key));
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

// Unlike an empty text in firstText, a 0 counts as found: a trackId of 0 in the track object hides
// a 7 at the top level.
std::optional<qint64> firstInteger(std::initializer_list<Candidate> candidates)
{
    for (const Candidate &c : candidates) {
        if (const auto value = readInteger(member(*c.map, c.key)))
            return value;
    }
    return std::nullopt;
}

// The first key that gives a value decides; the later ones are read only when it gives none.
std::optional<qint64> integerThen(const Json &first, const char *firstKey, const Json &second, const char *secondKey)
{
    if (const auto value = readInteger(member(first, firstKey)))
        return value;
    return readInteger(member(second, secondKey));
}

std::optional<bool> flagThen(const Json &first, const char *firstKey, const Json &second, const char *secondKey)
{
    // A false that was read is a value too and ends the search, so "active": false wins over
    // "hasActivePlayback": true.
    if (const auto value = readFlag(member(first, firstKey)))
        return value;
    return readFlag(member(second, secondKey));
}

// Gives a loadable address or an empty text. Web URLs pass unchanged, a path starting with a slash
// is placed on the device, and other schemes or bare relative names are dropped.
QString resolveArtwork(const QString &text, const QString &deviceIp)
{
    if (text.isEmpty())
        return QString();
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid()) {
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            return text;
    }
    if (text.startsWith(QLatin1Char('/'))) {
        QUrl base;
        base.setScheme(QStringLiteral("http"));
        base.setHost(deviceIp);
        base.setPort(5000);
        // The text is appended as sent rather than through setPath, which would escape a question
        // mark and so turn a query into part of the path. "/art?id=7" keeps its id parameter.
        return base.toString() + text;
    }
    return QString();
}

QList<int> readPlayModes(const Json *value)
{
    QList<int> modes;
    if (!value || !value->is_array())
        return modes;
    for (const Json &element : *value) {
        std::optional<qint64> mode;
        if (element.is_number())
            mode = readInteger(&element);
        else if (element.is_string())
            mode = JsonValueReaders::parseInteger(JsonValueReaders::fromStd(element.get_ref<const std::string &>()));
        // The range is tested on the 64-bit value before the cast; otherwise 4294967296 could wrap
        // to 0 and pass as a mode. The list [2, "1", 2, 5] gives 2, 1.
        if (!mode || *mode < 0 || *mode > 3 || modes.contains(int(*mode)))
            continue;
        modes.append(int(*mode));
    }
    return modes;
}

} // namespace

NowPlayingCapabilities NowPlayingCapabilities::fromJson(const Json &map)
{
    // A flag that is missing or unreadable counts as false, so an action must be granted
    // explicitly.
    NowPlayingCapabilities caps;
    caps.canPlay = readFlag(member(map, "canPlay")).value_or(false);
    caps.canPause = readFlag(member(map, "canPause")).value_or(false);
    caps.canPrevious = readFlag(member(map, "canPrevious")).value_or(false);
    caps.canNext = readFlag(member(map, "canNext")).value_or(false);
    caps.canChangePlayMode = readFlag(member(map, "canChangePlayMode")).value_or(false);
    caps.canBrowseQueue = readFlag(member(map, "canBrowseQueue")).value_or(false);
    caps.canFavorite = readFlag(member(map, "canFavorite")).value_or(false);
    caps.canUnfavorite = readFlag(member(map, "canUnfavorite")).value_or(false);
    caps.supportedPlayModes = readPlayModes(member(map, "supportedPlayModes"));
    return caps;
}

NowPlayingSnapshot NowPlayingSnapshot::fromJson(const Json &reply, qint64 responseReceivedAtElapsedMs,
                                                qint64 requestStartedAtElapsedMs, const QString &deviceIp)
{
    // These short names are references into reply or to the shared empty object, not copies. None
    // can be null, so the lookups below need no checks even when the reply is not an object.
    const Json &r = reply.is_object() ? reply : emptyObject();
    const Json &t = child(r, "track");
    const Json &p = child(r, "playback");
    const Json &s = child(r, "source");
    const Json &o = child(r, "outputAudio");
    const Json &a = child(r, "sourceAudio");
    const Json &w = child(t, "artwork");

    NowPlayingSnapshot snap;
    snap.serviceInstanceId = readText(member(r, "serviceInstanceId"));
    snap.controlContextId = readText(member(r, "controlContextId"));
    snap.snapshotRevision = readInteger(member(r, "snapshotRevision")).value_or(0);
    snap.speed = readReal(member(p, "speed")).value_or(0);
    snap.clientRequestStartedAtElapsedMs = requestStartedAtElapsedMs;
    snap.clientResponseReceivedAtElapsedMs = responseReceivedAtElapsedMs;
    snap.hasActivePlayback = flagThen(r, "active", r, "hasActivePlayback").value_or(false);
    snap.packageName = firstText({{&s, "packageName"}, {&r, "packageName"}});
    snap.sourceKind = readText(member(s, "kind"));
    snap.mediaId = firstText({{&t, "mediaId"}, {&r, "mediaId"}});
    snap.mediaIdentity = firstText({{&t, "identity"}, {&r, "mediaIdentity"}});
    // All spellings in the track object come before those at the top level, so a nested
    // "media_uri" beats a top-level "songPath".
    snap.songPath = firstText({{&t, "songPath"}, {&t, "song_path"}, {&t, "mediaUri"}, {&t, "media_uri"},
                               {&r, "songPath"}, {&r, "song_path"}, {&r, "mediaUri"}, {&r, "media_uri"}});
    snap.trackId = firstInteger({{&t, "trackId"}, {&t, "track_id"}, {&t, "cueTrackId"}, {&t, "cue_track_id"},
                                 {&r, "trackId"}, {&r, "track_id"}, {&r, "cueTrackId"}, {&r, "cue_track_id"}});
    snap.startOffset = firstInteger({{&t, "startOffset"}, {&t, "start_offset"}, {&r, "startOffset"}, {&r, "start_offset"}});
    snap.endOffset = firstInteger({{&t, "endOffset"}, {&t, "end_offset"}, {&r, "endOffset"}, {&r, "end_offset"}});
    snap.title = firstText({{&t, "title"}, {&r, "metadata_key_title"}});
    snap.artist = firstText({{&t, "artist"}, {&r, "metadata_key_artist"}});
    snap.album = firstText({{&t, "album"}, {&r, "metadata_key_album"}});
    snap.genre = firstText({{&t, "genre"}, {&t, "musicStyle"}, {&t, "music_style"}, {&r, "genre"}, {&r, "musicStyle"},
                            {&r, "music_style"}, {&r, "metadata_key_genre"}});
    // One candidate is chosen first and only that one is resolved. If its form is not usable the
    // artwork stays empty, without a try of the later keys.
    snap.artworkUrl = resolveArtwork(firstText({{&t, "artworkProxyPath"}, {&w, "proxyPath"}, {&t, "artworkUrl"}, {&w, "url"},
                                                {&r, "artworkProxyPath"}, {&r, "artworkUrl"}, {&r, "metadata_key_art"},
                                                {&t, "coverUrl"}, {&t, "coverArt"}}),
                                     deviceIp);
    // A time out of range is unknown, as if the device had sent none.
    snap.positionMs = PeerTime::ms(integerThen(p, "positionMs", r, "current")).value_or(0);
    snap.durationMs = PeerTime::ms(integerThen(p, "durationMs", r, "duration")).value_or(0);
    snap.isPlaying = flagThen(p, "isPlaying", r, "isPlaying").value_or(false);
    snap.isBuffering = flagThen(p, "isBuffering", r, "isBuffering").value_or(false);
    // A mode outside 0..3 leaves playMode unset rather than clamped, so it can't be mistaken for a
    // real mode.
    if (const auto mode = readInteger(member(r, "playMode")); mode && *mode >= 0 && *mode <= 3)
        snap.playMode = int(*mode);
    // Stays optional, since "not reported" differs from "not a favorite"; toMusicModel passes that
    // difference on.
    snap.favorite = readFlag(member(t, "favorite"));
    snap.outputSampleRate = integerThen(o, "sampleRateHz", r, "outputSampleRate").value_or(0);
    snap.outputDisplaySampleRate = integerThen(o, "displaySampleRateHz", r, "outputDisplaySampleRate").value_or(0);
    snap.outputChannels = integerThen(o, "channels", r, "outputChannels").value_or(0);
    snap.outputBitDepth = integerThen(o, "bitDepth", r, "outputBitDepth").value_or(0);
    snap.outputFormat = firstText({{&o, "format"}, {&r, "outputFormat"}});
    snap.sourceFormat = readText(member(a, "format"));
    snap.sourceSampleRateHz = readInteger(member(a, "sampleRateHz"));
    // Only the key without a unit goes through the kHz rule. A "sampleRateHz" of 96 stays 96,
    // while a "sampleRate" of 96 becomes 96000.
    if (!snap.sourceSampleRateHz)
        snap.sourceSampleRateHz = readSampleRate(member(a, "sampleRate"));
    snap.sourceChannels = readInteger(member(a, "channels"));
    snap.sourceBitDepth = readInteger(member(a, "bitDepth"));
    snap.sourceBitRate = readInteger(member(a, "bitRate"));

    // Older firmware puts the play modes beside the capabilities rather than inside them.
    Json caps = child(r, "capabilities");
    // Points into caps, so it must not be used after the assignment below: adding a key to an
    // ordered_json object can move its elements. caps is a copy because reply and the shared empty
    // object must not change.
    const Json *modes = member(caps, "supportedPlayModes");
    const Json *topModes = member(r, "supportedPlayModes");
    // Only a missing or null inner list is filled in. An empty list inside the capabilities is an
    // answer and is kept.
    if ((!modes || modes->is_null()) && topModes && !topModes->is_null())
        caps["supportedPlayModes"] = *topModes;
    snap.capabilities = NowPlayingCapabilities::fromJson(caps);
    return snap;
}

QString NowPlayingSnapshot::timelineId() const
{
    // Falls back from mediaIdentity to mediaId to title and artist. With only mediaId "42" the
    // result ends in "|42". Position and revision are left out, so a seek or a new revision does
    // not change the timeline.
    QString identity = mediaIdentity;
    if (identity.isEmpty())
        identity = mediaId;
    if (identity.isEmpty())
        identity = title + QLatin1Char('|') + artist;
    return serviceInstanceId + QLatin1Char('|') + controlContextId + QLatin1Char('|') + packageName + QLatin1Char('|')
           + identity;
}

qint64 NowPlayingSnapshot::clientObservationElapsedMs() const
{
    // Assumes the device read its position midway through the round trip: a request from 1000 to
    // 1080 gives 1040. If the two stamps are equal or reversed, the start time is used.
    const qint64 roundTrip = clientResponseReceivedAtElapsedMs - clientRequestStartedAtElapsedMs;
    return clientRequestStartedAtElapsedMs + (roundTrip > 0 ? roundTrip / 2 : 0);
}

Json NowPlayingSnapshot::toProgressMap() const
{
    // Unknown values go out as 0 or empty strings, not as null, because the fields used here have
    // no separate unknown state. toStdString supplies the UTF-8 that the JSON library expects.
    Json map = Json::object();
    map["hasActivePlayback"] = hasActivePlayback;
    map["current"] = positionMs;
    map["duration"] = durationMs;
    map["isPlaying"] = isPlaying;
    map["isBuffering"] = isBuffering;
    map["packageName"] = packageName.toStdString();
    map["mediaId"] = mediaId.toStdString();
    map["mediaIdentity"] = mediaIdentity.toStdString();
    map["metadata_key_title"] = title.toStdString();
    map["metadata_key_artist"] = artist.toStdString();
    map["metadata_key_album"] = album.toStdString();
    map["genre"] = genre.toStdString();
    map["music_style"] = genre.toStdString();
    map["metadata_key_art"] = artworkUrl.toStdString();
    map["outputSampleRate"] = outputSampleRate;
    map["outputDisplaySampleRate"] = outputDisplaySampleRate;
    map["outputChannels"] = outputChannels;
    map["outputBitDepth"] = outputBitDepth;
    map["outputFormat"] = outputFormat.toStdString();
    map["isNowPlayingV2"] = true;
    return map;
}

std::optional<MusicModel> NowPlayingSnapshot::toMusicModel() const
{
    // An artist alone is not enough: with no title and neither id there is nothing to build a
    // usable id from.
    if (!hasActivePlayback || (title.isEmpty() && mediaId.isEmpty() && mediaIdentity.isEmpty()))
        return std::nullopt;
    // Here mediaId comes before mediaIdentity, the reverse of timelineId, so the two results must
    // not be compared with each other.
    QString id = mediaId;
    if (id.isEmpty())
        id = mediaIdentity;
    if (id.isEmpty())
        id = title + QLatin1Char('|') + artist;
    // A local track keeps its real path, or the id if it has none. Other sources get a made-up
    // path: package "app.x" and id "a/b" give "external_app.x:a%2Fb". Escaping keeps slashes and
    // colons in the id from looking like path or separator characters.
    QString path;
    if (sourceKind == QLatin1String("local"))
        path = songPath.isEmpty() ? id : songPath;
    else
        // Encoded as a URI component: the marks ! * ' ( ) stay as they are.
        path = QStringLiteral("external_") + packageName + QLatin1Char(':')
               + QString::fromLatin1(QUrl::toPercentEncoding(id, "!*'()"));

    // Hands the builder nullopt for an empty text, so an unknown artist is not stored as a known
    // but blank one.
    const auto orNone = [](const QString &text) { return text.isEmpty() ? std::optional<QString>() : std::optional(text); };
    using T = MusicModel::Text;
    using I = MusicModel::Int;
    MusicModel::Builder b(title, path);
    b.set(T::title, orNone(title));
    b.set(T::artist, orNone(artist));
    b.set(T::album, orNone(album));
    b.set(T::genre, orNone(genre));
    b.set(T::coverArt, orNone(artworkUrl));
    b.set(T::format, orNone(sourceFormat));
    b.set(I::duration, durationMs);
    b.set(I::trackId, trackId);
    b.set(I::startOffset, startOffset);
    b.set(I::endOffset, endOffset);
    b.set(I::sampleRate, sourceSampleRateHz);
    b.set(I::channels, sourceChannels);
    b.set(I::bitDepth, sourceBitDepth);
    b.set(I::bitRate, sourceBitRate);
    // Keeps three states: 1 for a favorite, 0 for not, and nullopt when the device did not say.
    b.set(I::isFavorite, favorite ? std::optional<qint64>(*favorite ? 1 : 0) : std::nullopt);
    b.set(I::playPosition, positionMs);
    b.set(T::sourcePlatform, packageName);
    b.set(T::sourceId, id);
    // From here on the source fields are set to a present but empty text, unlike the nullopt that
    // orNone gives.
    b.set(T::sourceCategory, QString());
    b.set(T::sourceTitle, QString());
    b.set(T::sourceSubtitle, QString());
    b.set(T::sourceCoverUrl, QString());
    b.set(T::platformURL, QString());
    return b.build();
}

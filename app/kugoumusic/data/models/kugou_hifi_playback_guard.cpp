/*
 * Decides, from records and times passed in, how far a new frame may change the Kugou song that is
 * shown. The tests rest on a shared idea of the same song: ids decide when both sides have one,
 * and title, artist and duration are weaker evidence for when they don't. Trial clip tests combine
 * the new frame with the previous record, window tests compare times, and frame tests grade how
 * much audio metadata a frame really has. The stale-frame and hand-over decisions build on those
 * grades. No state is kept between calls, so the same input gives the same answer.
 */
#include "kugoumusic/data/models/kugou_hifi_playback_guard.h"

#include "core/utils/json_utils.h"
#include "data/models/track_metadata_merge.h"
#include "core/utils/log_utils.h"
#include "data/models/json_value_readers.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <cmath>

using Info = KugouHifiPlaybackGuard::Info;
using Json = KugouHifiPlaybackGuard::Json;
using M = TrackMetadataMerge;

namespace {

const QString kKugou = QString::fromLatin1(ThirdPartyMusicInfo::kKugouHifiAppId);

// An absent text becomes an empty one, so comparisons with fixed words below simply fail and need
// no separate test.
QString lowerTrimmed(const std::optional<QString> &t) { return t ? t->trimmed().toLower() : QString(); }

std::optional<QString> artistOf(const Info &info) { return info.artist ? info.artist : info.albumArtist; }

// An unknown duration on either side counts as close, so a missing length can't rule out a match.
// With both known, 240000 and 242500 ms are close at a tolerance of 3000 but not at 2000.
bool durationsClose(const Info &a, const Info &b, qint64 tolerance)
{
    const qint64 x = a.durationMs.value_or(0);
    const qint64 y = b.durationMs.value_or(0);
    if (x < 1 || y < 1)
        return true;
    return std::llabs(x - y) <= tolerance;
}

// Either bound is enough: a clip that starts at the very beginning has a begin of 0 and is
// recognised by its end alone.
bool hasTrialWindow(const Info &info)
{
    return info.trialBeginMs.value_or(0) >= 1 || info.trialEndMs.value_or(0) > 0;
}

QString textOr(const std::optional<QString> &t, const char *fallback)
{
    return t ? *t : QString::fromLatin1(fallback);
}

QString numberOr(const std::optional<qint64> &n) { return n ? QString::number(*n) : QStringLiteral("null"); }

} // namespace

// Three kinds of evidence are tried from strong to weak, and the first one present on both sides
// gives the final answer. Two different ids therefore mean different songs even if title and
// artist agree.
bool KugouHifiPlaybackGuard::isSameSong(const Info *a, const Info *b, const Identifier &identifier)
{
    if (!a || !b || !a->isKugouHifi() || !b->isKugouHifi())
        return false;
    const std::optional<QString> idA = a->kugouHifiSongId();
    const std::optional<QString> idB = b->kugouHifiSongId();
    if (!M::isBlank(idA) && !M::isBlank(idB))
        return *idA == *idB;
    // The identifier may be an empty std::function, and calling that would throw, so it is tested
    // before use.
    if (identifier) {
        const QString x = identifier(*a);
        const QString y = identifier(*b);
        if (!x.isEmpty() && !y.isEmpty())
            return x == y;
    }
    if (M::isBlank(a->title) || M::isBlank(b->title))
        return false;
    if (!M::isBlank(artistOf(*a)) && !M::isBlank(artistOf(*b)))
        return M::equalsIgnoreCase(a->title, b->title) && M::artistsMatchLoosely(artistOf(*a), artistOf(*b));
    // Reached when at least one side lacks an artist; the title alone then decides, ignoring case.
    return M::equalsIgnoreCase(a->title, b->title);
}

// Length of the clip in seconds: a trial from 30000 to 90000 ms gives 60.0. A missing bound counts
// as 0, and an empty or reversed window gives no limit at all.
std::optional<double> KugouHifiPlaybackGuard::auditionLimitSeconds(const Info *current)
{
    if (!current || !current->isKugouAudition())
        return std::nullopt;
    const qint64 span = current->trialEndMs.value_or(0) - current->trialBeginMs.value_or(0);
    if (span <= 0)
        return std::nullopt;
    return double(span) / 1000.0;
}

double KugouHifiPlaybackGuard::normalizeAuditionPositionSeconds(const Info *current, double position, double limit)
{
    if (!current || !current->isKugouAudition() || limit <= 0)
        return position;
    const double begin = double(current->trialBeginMs.value_or(0)) / 1000.0;
    const double end = double(current->trialEndMs.value_or(0)) / 1000.0;
    // A clip that begins at 0 has the same time in the clip as in the full track, so there is
    // nothing to shift. A window without a positive length is left alone too.
    if (begin <= 0 || begin >= end)
        return position;
    // The device reports full-track time while the clip plays; map it into the clip.
    if (position < begin - kAuditionEndToleranceSeconds || position > end + kAuditionEndToleranceSeconds)
        return position;
    // For a trial from 30 to 90 s, position 45 becomes 15. The clamp is needed because the
    // tolerance admits positions just outside the window: 29.8 would become -0.2 and 90.2 would
    // become 60.2, past a limit of 60.
    return std::clamp(position - begin, 0.0, limit);
}

// With a limit of 60 the end counts as reached from 59.75 on. The limit comes before the position
// here, the reverse of normalizeAuditionPositionSeconds, and both are doubles, so a swap would
// compile.
bool KugouHifiPlaybackGuard::isAtAuditionProgressLimit(const Info *current, double limit, double position)
{
    return current && current->isKugouAudition() && limit > 0 && position >= limit - kAuditionEndToleranceSeconds;
}

// The old window survives only if the same song's new frame brings no window of its own and is not
// marked final. An absent auditionFinal counts as not final.
bool KugouHifiPlaybackGuard::shouldKeepPreviousTrialWindow(const Info &incoming, const Info *previous,
                                                           const Identifier &identifier)
{
    return previous && previous->isKugouAudition() && isSameSong(&incoming, previous, identifier)
        && incoming.auditionFinal != true && !hasTrialWindow(incoming);
}

bool KugouHifiPlaybackGuard::shouldKeepPreviousAudition(const Info &incoming, const Info *previous,
                                                        const Identifier &identifier)
{
    // A non-final "no audition" of the same song is overruled by an earlier audition.
    return incoming.isAudition == false && shouldKeepPreviousTrialWindow(incoming, previous, identifier);
}

// The order of the tests is the rule. Positive evidence in the new frame wins, then an earlier
// audition of the same song outweighs a non-final "no", then the frame's own flag counts, and last
// the previous flag carries over. So a plain false after an audition gives true, while the same
// false with auditionFinal set gives false.
std::optional<bool> KugouHifiPlaybackGuard::preferAuditionState(const Info &incoming, const Info *previous,
                                                                const Identifier &identifier)
{
    if (incoming.isKugouHifi()
        && (incoming.isAudition == true || incoming.trialBeginMs.value_or(0) > 0 || incoming.trialEndMs.value_or(0) > 0))
        return true;
    if (shouldKeepPreviousAudition(incoming, previous, identifier))
        return true;
    if (incoming.isAudition)
        return incoming.isAudition;
    return previous ? previous->isAudition : std::nullopt;
}

// Accepts three shapes: an object is returned as it is, a string in braces is parsed, and anything
// else is wrapped in a new map. Text that fails to parse is logged and wrapped like a plain value,
// so the result is an object in each case.
Json KugouHifiPlaybackGuard::decodeAuditionPayload(const Json &payload)
{
    if (payload.is_object())
        return payload;
    Json value = payload;
    if (payload.is_string()) {
        const QString text = JsonValueReaders::fromStd(payload.get_ref<const std::string &>()).trimmed();
        value = Json(text.toStdString());
        if (text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}'))) {
            try {
                const QByteArray utf8 = text.toUtf8();
                Json parsed = parseJsonText(utf8);
                if (parsed.is_object())
                    return parsed;
            } catch (const std::exception &e) {
                LogUtils::d(QStringLiteral("[MusicProvider] 酷狗试听消息JSON解析失败: ") + QString::fromUtf8(e.what()));
            }
        }
    }
    Json map = Json::object();
    map["type"] = "vlm_kugou_audition_info";
    map["metadata_key_source"] = ThirdPartyMusicInfo::kKugouHifiAppId;
    // A payload of true stays a boolean here, while the text " true " becomes the string "true",
    // trimmed.
    map["isKugouAudition"] = value;
    return map;
}

KugouHifiPlaybackGuard::Window KugouHifiPlaybackGuard::trackTransitionWindow(
    const std::optional<QDateTime> &until, const std::optional<QString> &guardIdentifier, const QDateTime &now,
    const Info *current, const QString &currentIdentifier)
{
    if (!until)
        return Window::inactive;
    // Expiry is tested before the current song, so a caller learns that the window has run out
    // even when no Kugou song is shown. The moment equal to until still lies inside the window.
    if (now > *until)
        return Window::expired;
    if (!current || !current->isKugouHifi())
        return Window::inactive;
    const QString guarded = guardIdentifier.value_or(QString());
    if (!guarded.isEmpty() && !currentIdentifier.isEmpty())
        return guarded == currentIdentifier ? Window::active : Window::inactive;
    // Without an identifier on one of the sides the songs can't be told apart, and the window
    // stays active for whichever Kugou song is shown.
    return Window::active;
}

// The time limit is inclusive: 15000 ms after pendingAt still counts as waiting, 15001 does not.
bool KugouHifiPlaybackGuard::isAwaitingConfirmation(bool pending, const std::optional<QDateTime> &pendingAt,
                                                    const QDateTime &now, const Info *current)
{
    return pending && pendingAt && current && current->isKugouHifi()
        && pendingAt->msecsTo(now) <= kPendingPlaybackWindowMs;
}

bool KugouHifiPlaybackGuard::isPendingFrame(const Json &message, const Info &frame)
{
    if (!frame.isKugouHifi())
        return false;
    for (const char *key : {"metadataPending", "isPending", "pending"})
        if (M::isTruthyJsonFlag(message, key))
            return true;
    const QString state = M::jsonString(message, "playbackState").value_or(QString()).toLower();
    if (state == QLatin1String("buffering") || state == QLatin1String("pending"))
        return true;
    for (const char *key : {"metadataKeyDisplayDescription", "metadata_key_display_description", "displayDescription"}) {
        const std::optional<QString> description = M::jsonString(message, key);
        if (!description)
            continue;
        // The first description key that holds text decides alone; the spellings after it are read
        // only when it is absent.
        const QString lower = description->toLower();
        return lower.contains(QLatin1String("kugoupending=1")) || lower.contains(QLatin1String("metadatapending=1"));
    }
    return false;
}

// The frame says PCM but has no channels, bit depth or bit rate. A single positive number among
// the three makes it an ordinary frame.
bool KugouHifiPlaybackGuard::isPlaceholderVlmFrame(const Info &frame)
{
    if (!frame.isKugouHifi())
        return false;
    const bool pcm = lowerTrimmed(frame.format) == QLatin1String("pcm") || lowerTrimmed(frame.qualityLabel) == QLatin1String("pcm");
    return pcm && frame.channels.value_or(0) <= 0 && frame.bitDepth.value_or(0) <= 0 && frame.bitRateKbps.value_or(0) <= 0;
}

bool KugouHifiPlaybackGuard::isWeakVlmFrame(const Info &frame)
{
    if (isPlaceholderVlmFrame(frame))
        return true;
    if (!frame.isKugouHifi())
        return false;
    const QString format = lowerTrimmed(frame.format);
    const bool dsd = format == QLatin1String("dsd") || format == QLatin1String("dsf") || format == QLatin1String("dff");
    // DSD is judged more strictly than PCM: one missing number, depth or rate, already makes the
    // frame weak, while a PCM frame must lack all three.
    return dsd && (frame.bitDepth.value_or(0) <= 0 || frame.bitRateKbps.value_or(0) <= 0);
}

// A trial window or a set audition flag keeps a frame from being weak even without audio metadata,
// since it still carries clip information.
bool KugouHifiPlaybackGuard::isWeakThirdPartyFrame(const Info &frame)
{
    return frame.isKugouHifi() && !M::hasReliableAudioMetadata(frame) && frame.trialBeginMs.value_or(0) <= 0
        && frame.trialEndMs.value_or(0) <= 0 && frame.isAudition != true;
}

bool KugouHifiPlaybackGuard::looksLikeDsdMetadata(const Info &frame)
{
    QStringList parts;
    for (const std::optional<QString> *p : {&frame.format, &frame.qualityLabel, &frame.songPath})
        if (*p)
            parts << **p;
    // The parts are joined with spaces, so a marker can't arise by accident from the end of one
    // field and the start of the next. Matching is by substring, so a label like "DSD64" counts.
    const QString text = parts.join(QLatin1Char(' ')).trimmed().toLower();
    for (const char *marker : {"dsd", "dff", "dsf", "qusuper"})
        if (text.contains(QLatin1String(marker)))
            return true;
    return false;
}

bool KugouHifiPlaybackGuard::shouldAnchorWeakFrameToCurrentSong(const Info &frame, const Info *current)
{
    if (!current || !current->isKugouHifi() || !M::hasReliableAudioMetadata(*current) || !isWeakThirdPartyFrame(frame))
        return false;
    const std::optional<QString> a = frame.kugouHifiSongId();
    const std::optional<QString> b = current->kugouHifiSongId();
    // Two known, different ids veto the match at once. If either id is missing, title, artist and
    // duration decide together.
    if (!M::isBlank(a) && !M::isBlank(b) && *a != *b)
        return false;
    if (M::isBlank(frame.title) || M::isBlank(current->title) || !M::equalsIgnoreCase(frame.title, current->title))
        return false;
    return M::artistsMatchLoosely(artistOf(frame), artistOf(*current))
        && durationsClose(frame, *current, kWeakAnchorDurationToleranceMs);
}

// The direct id form is tried first and the cached file name second. ".../mx123_hq.dsf" gives
// "123", while "amx123" and "mx12ab" give nothing, because the mark must start a name part and the
// digits must end one. Titles are passed in as well as paths, so a bare "mx123" also matches.
std::optional<QString> KugouHifiPlaybackGuard::songIdFromD2pPath(const std::optional<QString> &path)
{
    if (!path || path->trimmed().isEmpty())
        return std::nullopt;
    const QString t = path->trimmed();
    if (std::optional<QString> id = ThirdPartyMusicInfo::extractKugouHifiSongId(t))
        return id;
    // The device player decodes a cached file named after the song: ".../mx<id>_<quality>.dsf".
    static const QRegularExpression mx(QStringLiteral("(?:^|[_/])mx(\\d+)(?=_|[./?&#]|$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = mx.match(t);
    return m.hasMatch() ? std::optional<QString>(m.captured(1)) : std::nullopt;
}

// Recognises a local player's frame that is really the shown Kugou song under another source. The
// frame must not itself be a Kugou record, and the current song needs an id.
bool KugouHifiPlaybackGuard::isD2pHandoffFrame(const Info &frame, const Info *current)
{
    if (!current || !current->isKugouHifi() || frame.isKugouHifi())
        return false;
    const std::optional<QString> currentId = current->kugouHifiSongId();
    if (M::isBlank(currentId))
        return false;
    const QString keySource = lowerTrimmed(frame.metadataKeySource);
    const QString source = lowerTrimmed(frame.source);
    const bool local = keySource == QLatin1String("com.velmora.vlmplayer") || keySource == QLatin1String("local")
        || source == QLatin1String("local") || source == QLatin1String("this_device") || source == QLatin1String("local_music");
    if (!local)
        return false;
    std::optional<QString> frameId = songIdFromD2pPath(frame.songPath);
    if (M::isBlank(frameId))
        frameId = songIdFromD2pPath(frame.title);
    // An id found in the path or title settles the question either way; a different id is not
    // rescued by a matching title.
    if (!M::isBlank(frameId))
        return frameId->trimmed() == currentId->trimmed();
    if (M::isBlank(frame.title) || M::isBlank(current->title) || !M::equalsIgnoreCase(frame.title, current->title))
        return false;
    if (!M::artistsMatchLoosely(artistOf(frame), artistOf(*current)) || !durationsClose(frame, *current, kD2pDurationToleranceMs))
        return false;
    // Title, artist and duration could also match the user's own copy of the song, so this path
    // further asks for a Kugou path on the current record or a sign of DSD on either side.
    return lowerTrimmed(current->songPath).startsWith(QLatin1String(ThirdPartyMusicInfo::kKugouHifiPathPrefix))
        || looksLikeDsdMetadata(frame) || looksLikeDsdMetadata(*current);
}

// Starts from the merged record, so audio details that aren't reset below stay as merged, and puts
// back what names the song and its source.
Info KugouHifiPlaybackGuard::keepLogicalSongIdentity(const Info &frame, const Info &current, const Info &merged)
{
    const std::optional<QString> songId = current.kugouHifiSongId();
    Info r = merged;
    // The title is replaced only when the frame's title is really a file name holding this song's
    // id; otherwise the merged title stays.
    const std::optional<QString> titleId = songIdFromD2pPath(frame.title);
    if (titleId && songId && titleId->trimmed() == songId->trimmed())
        r.title = current.title;
    r.source = current.source ? current.source : std::optional<QString>(kKugou);
    r.metadataKeySource = kKugou;
    r.qualityLabel = current.qualityLabel ? current.qualityLabel : merged.qualityLabel;
    r.songPath = current.songPath ? current.songPath
                                  : std::optional<QString>(QLatin1String(ThirdPartyMusicInfo::kKugouHifiPathPrefix) + songId.value_or(QString()));
    // Copied even when empty, so a track id or offsets that came from the local file don't remain
    // on the Kugou song.
    r.trackId = current.trackId;
    r.startOffset = current.startOffset;
    r.endOffset = current.endOffset;
    return r;
}

// True means the frame is to be dropped. Each test before the last lets the frame through as soon
// as it has a good reason to be accepted. Example: song 101 is shown with reliable metadata, and a
// device-player frame for song 100 arrives 3 s after the last track frame as bare PCM; it is
// dropped. At 6 s, without a duration conflict, it is accepted.
bool KugouHifiPlaybackGuard::shouldIgnoreStaleRollback(const Info &frame, const StaleContext &c)
{
    const Info *current = c.current;
    if (!current || !current->isKugouHifi() || !frame.isKugouHifi())
        return false;
    if (M::isBlank(current->title) && !M::isBlank(frame.title))
        return false;
    if (c.currentIdentifier.isEmpty() || c.currentIdentifier == c.frameIdentifier)
        return false;
    if (!M::hasReliableAudioMetadata(*current))
        return false;
    // The absolute difference is used, so a last frame dated slightly after now is judged by its
    // distance too and doesn't count as recent without bound.
    const bool recent = c.lastTrackFrameAt && std::llabs(c.lastTrackFrameAt->msecsTo(c.now)) <= kStaleRollbackRecencyMs;
    if (!recent && !c.durationConflict)
        return false;
    if (c.devicePlayerFrame) {
        // A device-player frame must be weak to be dropped. Other frames are candidates when they
        // score lower than the current record or have no provider path.
        if (!isWeakVlmFrame(frame))
            return false;
    } else if (!(M::audioMetadataScore(frame) < M::audioMetadataScore(*current) || !M::hasProviderSongPath(frame))) {
        return false;
    }
    const std::optional<QString> a = frame.kugouHifiSongId();
    const std::optional<QString> b = current->kugouHifiSongId();
    // Being weak and recent is not enough: there must be two known, different ids or a conflict
    // with the reported duration.
    return (!M::isBlank(a) && !M::isBlank(b) && *a != *b) || c.durationConflict;
}

QString KugouHifiPlaybackGuard::staleRollbackLog(const Info &frame, const Info &current, std::optional<qint64> progressDurationMs)
{
    return QStringLiteral("[MusicProvider] 忽略酷狗HiFi旧元数据回滚包: title=") + textOr(frame.title, "null")
        + QStringLiteral(", current=") + textOr(current.title, "null") + QStringLiteral(", songId=")
        + textOr(frame.kugouHifiSongId(), "null") + QStringLiteral(", currentSongId=") + textOr(current.kugouHifiSongId(), "null")
        + QStringLiteral(", duration=") + numberOr(frame.durationMs) + QStringLiteral("/") + numberOr(progressDurationMs)
        + QStringLiteral(", format=") + textOr(frame.format, "null") + QStringLiteral(", channels=") + numberOr(frame.channels)
        + QStringLiteral(", bitDepth=") + numberOr(frame.bitDepth) + QStringLiteral(", bitRate=") + numberOr(frame.bitRateKbps);
}

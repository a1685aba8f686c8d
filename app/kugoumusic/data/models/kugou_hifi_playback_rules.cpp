/*
 * Applies the Kugou playback tests to the song on screen and keeps the little state they need: a
 * track-change window, a pending playback and recently chosen favourites. The clock, the shown
 * record and the track identifier come from callables given to the constructor, so a method reads
 * them anew when it runs. A new Kugou track opens the window, a confirmed frame ends the pending
 * state, and ending the track change clears both. While they are open, early pauses and HTTP
 * snapshots of another song are held back. Frame, clip and hand-over questions go on to
 * KugouHifiPlaybackGuard with the shown record added, which may be null.
 */
#include "kugoumusic/data/models/kugou_hifi_playback_rules.h"

#include "core/utils/flag_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/optional_text.h"
#include "data/models/music_model.h"
#include "data/models/track_metadata_merge.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace {

using Guard = KugouHifiPlaybackGuard;
using Info = ThirdPartyMusicInfo;

const QString kKugouId = QString::fromLatin1(ThirdPartyMusicInfo::kKugouHifiAppId);

// Lifetime of a remembered favourite. An entry is dropped once its age reaches 300 s, not only
// when it passes it.
constexpr qint64 kFavoriteSeconds = 300;

QString boolText(std::optional<bool> v) { return v ? flagText(*v) : QStringLiteral("null"); }
QString numberText(std::optional<qint64> v) { return v ? QString::number(*v) : QStringLiteral("null"); }
QString orNull(const std::optional<QString> &t) { return t ? *t : QStringLiteral("null"); }
bool isBlank(const std::optional<QString> &t) { return !t || t->trimmed().isEmpty(); }

// An absent text gives an empty one, so callers can test for a missing id with isEmpty alone.
QString trimmedText(const std::optional<QString> &t) { return t ? t->trimmed() : QString(); }

// What the log keeps of a pushed message: its size, never its text.
QString messageSize(const nlohmann::ordered_json &map)
{
    // The replace handler matters: with the default one, dump throws on invalid UTF-8, and a log
    // line would then abort the handling of a message.
    return QStringLiteral("(") + QString::number(map.is_object() ? map.size() : 0) + QStringLiteral(" keys, ")
        + QString::number(qsizetype(map.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).size())) + QStringLiteral(" bytes)");
}

} // namespace

// The three callables are used without a test for emptiness in the methods below, so all of them
// must be set.
KugouHifiPlaybackRules::KugouHifiPlaybackRules(Clock now, Shown shown, Guard::Identifier identifier)
    : m_now(std::move(now))
    , m_shown(std::move(shown))
    , m_identifier(std::move(identifier))
{
}

// The lambdas capture nothing, so the returned identity doesn't depend on a rules object and may
// outlive it.
StreamingRecordIdentity KugouHifiPlaybackRules::recordIdentity()
{
    StreamingRecordIdentity identity;
    identity.appId = ThirdPartyMusicInfo::kKugouHifiAppId;
    identity.ownsRecord = [](const ThirdPartyMusicInfo &record) { return record.isKugouHifi(); };
    identity.ownsSongPath = [](const QString &path) {
        return path.startsWith(QLatin1String(ThirdPartyMusicInfo::kKugouHifiPathPrefix));
    };
    identity.remoteSongPath = [](const ThirdPartyMusicInfo &record) { return record.kugouHifiRemoteSourceId(); };
    // Trimmed and lower-cased, so ids that differ only in case share one key: "AB12" and "ab12"
    // both give "kugou:ab12". Without an id there is no key, rather than a bare "kugou:" that
    // unrelated songs would share.
    identity.identifierKey = [](const ThirdPartyMusicInfo &record) -> std::optional<QString> {
        const QString songId = trimmedText(record.kugouHifiSongId()).toLower();
        if (songId.isEmpty())
            return std::nullopt;
        return QStringLiteral("kugou:") + songId;
    };
    // Rebuilds the path from the id alone, so different paths that hold the same song id compare
    // equal. A path without an id gives no value.
    identity.comparablePath = [](const QString &path) -> std::optional<QString> {
        static const QString prefix = QString::fromLatin1(ThirdPartyMusicInfo::kKugouHifiPathPrefix);
        if (const std::optional<QString> songId = ThirdPartyMusicInfo::extractKugouHifiSongId(path))
            return prefix + songId->toLower();
        return std::nullopt;
    };
    return identity;
}

// A blank identifier is refused because a window without one would count as active for any Kugou
// song. A window that is already open then stays as it was, while a valid identifier replaces it
// and starts the 4000 ms afresh.
void KugouHifiPlaybackRules::openTrackChange(const QString &identifier, const QDateTime &at)
{
    if (identifier.trimmed().isEmpty())
        return;
    m_trackChangeIdentifier = identifier;
    m_trackChangeUntil = at.addMSecs(Guard::kTrackTransitionGuardMs);
    LogUtils::d(QStringLiteral("[MusicProvider] 酷狗HiFi切歌确认窗口已开启: ") + identifier);
}

void KugouHifiPlaybackRules::awaitConfirmation(const QDateTime &at)
{
    m_pendingAt = at;
    m_pending = true;
}

// Flag and time are cleared together; isAwaitingConfirmation needs both to report a wait.
void KugouHifiPlaybackRules::endPending()
{
    m_pending = false;
    m_pendingAt.reset();
}

void KugouHifiPlaybackRules::closeTrackChange()
{
    m_trackChangeUntil.reset();
    m_trackChangeIdentifier.reset();
}

// Not a pure query: finding the window expired also closes it, so this and the methods that call
// it can change state.
bool KugouHifiPlaybackRules::isTrackChangeOpen()
{
    const Info *shown = m_shown();
    const QString shownIdentifier = shown ? m_identifier(*shown) : QString();
    switch (Guard::trackTransitionWindow(m_trackChangeUntil, m_trackChangeIdentifier, m_now(), shown, shownIdentifier)) {
    case Guard::Window::expired:
        closeTrackChange();
        return false;
    case Guard::Window::active:
        return true;
    // The window is kept, not closed, when another song is shown. It can become active again if
    // the guarded song comes back on screen before the time is up.
    case Guard::Window::inactive:
        break;
    }
    return false;
}

// A pause the user just made is never held back. Otherwise the pause must fall in an open window,
// belong to Kugou, and lie near the start of the song.
bool KugouHifiPlaybackRules::isTransientPause(const StreamingPausedReport &report)
{
    if (!isTrackChangeOpen() || report.userPausedRecently)
        return false;
    const Info *shown = m_shown();
    // Any one sign is enough: the report's own source, the shown record or the active package.
    const bool kugou = trimmedText(report.source).toLower() == kKugouId || (shown && shown->isKugouHifi())
        || report.activePackage.value_or(QString()).toLower() == kKugouId;
    if (!kugou)
        return false;
    // A missing position counts as the start. A pause at 800 ms is transient, one at 1600 ms is
    // taken as real.
    return !report.positionMs || *report.positionMs <= Guard::kTransientPausedMaxMs;
}

// Storing again replaces the old choice and restarts its 300 s.
void KugouHifiPlaybackRules::rememberFavorite(const QString &songIdIn, bool isFavorite)
{
    const QString songId = songIdIn.trimmed();
    if (songId.isEmpty())
        return;
    m_favorites.insert(songId, Favorite{isFavorite, m_now()});
}

std::optional<bool> KugouHifiPlaybackRules::rememberedFavorite(const QString &songIdIn)
{
    const QString songId = songIdIn.trimmed();
    if (songId.isEmpty())
        return std::nullopt;
    // Pruning comes before the lookup, so an expired choice is never returned.
    pruneFavorites();
    const auto it = m_favorites.constFind(songId);
    if (it == m_favorites.constEnd())
        return std::nullopt;
    return it->isFavorite;
}

// Takes back a remembered choice only if it is still the expected one. If the user set true and
// then false, a rollback that expects true finds false, changes nothing and returns false. Entries
// are stored under trimmed ids and songId is looked up as given, so it must come in trimmed.
bool KugouHifiPlaybackRules::takeFavorite(const QString &songId, bool expected)
{
    pruneFavorites();
    const auto it = m_favorites.constFind(songId);
    if (it == m_favorites.constEnd() || it->isFavorite != expected) {
        // A newer change by the user is never undone.
        LogUtils::d(QStringLiteral("[MusicProvider] 跳过酷狗HiFi收藏回滚: songId=") + songId + QStringLiteral(" expected=")
                    + flagText(expected) + QStringLiteral(" actual=")
                    + (it == m_favorites.constEnd() ? QStringLiteral("null") : flagText(it->isFavorite)));
        return false;
    }
    m_favorites.remove(songId);
    return true;
}

void KugouHifiPlaybackRules::pruneFavorites()
{
    const QDateTime now = m_now();
    // Expiry has no timer: old entries go away when the favourites are next read or taken back.
    m_favorites.removeIf([&now](const auto &entry) { return entry.value().updatedAt.secsTo(now) >= kFavoriteSeconds; });
}

// A remembered choice outranks the fallback for as long as it lives, so a frame with an older flag
// can't flip the shown heart back.
std::optional<bool> KugouHifiPlaybackRules::favoriteFor(const ThirdPartyMusicInfo &incoming,
                                                        const ThirdPartyMusicInfo *previous, std::optional<bool> fallback)
{
    const bool previousKugou = previous && previous->isKugouHifi();
    if (!incoming.isKugouHifi() && !previousKugou)
        return fallback;
    std::optional<QString> songId = incoming.kugouHifiSongId();
    // A frame without an id borrows the one of the previous Kugou record.
    if (isBlank(songId) && previousKugou)
        songId = previous->kugouHifiSongId();
    if (isBlank(songId))
        return fallback;
    const std::optional<bool> remembered = rememberedFavorite(*songId);
    // Presence is tested, not the value, so a remembered false also wins over a fallback of true.
    return remembered ? remembered : fallback;
}

void KugouHifiPlaybackRules::favoriteSet(const ThirdPartyMusicInfo &shown, bool isFavorite)
{
    if (!shown.isKugouHifi())
        return;
    if (const std::optional<QString> songId = shown.kugouHifiSongId())
        rememberFavorite(*songId, isFavorite);
}

QString KugouHifiPlaybackRules::appId() const { return kKugouId; }

QString KugouHifiPlaybackRules::logName() const { return QStringLiteral("酷狗HiFi"); }

bool KugouHifiPlaybackRules::ownsRecord(const ThirdPartyMusicInfo &record) const { return record.isKugouHifi(); }

bool KugouHifiPlaybackRules::isSameSong(const ThirdPartyMusicInfo &a, const ThirdPartyMusicInfo &b) const
{
    return Guard::isSameSong(&a, &b, m_identifier);
}

// A command names the app's song by its path, which carries the song's id.
bool KugouHifiPlaybackRules::requiresConcreteSongPath() const { return true; }

bool KugouHifiPlaybackRules::pathNamesSong(const QString &comparablePath) const
{
    return comparablePath.startsWith(QLatin1String(ThirdPartyMusicInfo::kKugouHifiPathPrefix));
}

// The two empty answers differ: no value means the record isn't a Kugou one, while an empty text
// means it is, but without a known id.
std::optional<QString> KugouHifiPlaybackRules::progressSongId(const ThirdPartyMusicInfo &shown) const
{
    if (!shown.isKugouHifi())
        return std::nullopt;
    return shown.kugouHifiSongId().value_or(QString());
}

std::optional<QString> KugouHifiPlaybackRules::songIdInPath(const ThirdPartyMusicInfo &record) const
{
    return ThirdPartyMusicInfo::extractKugouHifiSongId(record.songPath);
}

// Needs both an id and a title; without either no record is made and no favourite is stored.
std::optional<ThirdPartyMusicInfo> KugouHifiPlaybackRules::previewTrack(const StreamingPreview &preview)
{
    const QString songId = preview.songId.trimmed();
    const QString title = preview.title.trimmed();
    if (songId.isEmpty() || title.isEmpty())
        return std::nullopt;
    // Remembered at once, so later frames for this song get the same flag through favoriteFor.
    if (preview.isFavorite)
        rememberFavorite(songId, *preview.isFavorite);

    Info record;
    record.title = title;
    record.artist = trimmedNonBlank(preview.artist);
    record.album = trimmedNonBlank(preview.album);
    // Zero and negative lengths are left out, so the record has no duration instead of a false
    // one.
    if (preview.durationMs.value_or(0) >= 1)
        record.durationMs = preview.durationMs;
    record.artworkUrl = trimmedNonBlank(preview.coverUrl);
    record.source = kKugouId;
    record.metadataKeySource = kKugouId;
    record.qualityLabel = trimmedNonBlank(preview.qualityLabel);
    // A preview without a flag takes the choice remembered for the song, if it hasn't expired.
    record.collect = preview.isFavorite ? preview.isFavorite : rememberedFavorite(songId);
    record.songPath = QLatin1String(ThirdPartyMusicInfo::kKugouHifiPathPrefix) + songId;
    return record;
}

bool KugouHifiPlaybackRules::isPendingFrame(const Json &message, const ThirdPartyMusicInfo &frame) const
{
    return Guard::isPendingFrame(message, frame);
}

bool KugouHifiPlaybackRules::isTitleOnlyClipNotice(const ThirdPartyMusicInfo &shown) const
{
    return shown.isKugouAudition();
}

bool KugouHifiPlaybackRules::ownsClipMessage(const std::string &type) const { return type == "vlm_kugou_audition_info"; }

// A text-line payload arrives as a JSON string; the notice names its app or comes while the app plays.
std::optional<ThirdPartyMusicInfo> KugouHifiPlaybackRules::readClipMessage(const Json &payload,
                                                                          const std::optional<QString> &activePackage) const
{
    // Plain values and JSON strings are turned into a map first, so one record parser serves all
    // payload shapes.
    const Json decoded = Guard::decodeAuditionPayload(payload);
    Info record = Info::fromJson(decoded);
    std::optional<QString> source = record.actualSource();
    // The source is looked for in steps: the record's actual source, its key source, its plain
    // source, and then two names in the message itself. A later step counts only when the earlier
    // ones gave nothing.
    if (!source)
        source = record.metadataKeySource ? record.metadataKeySource : record.source;
    if (!source) {
        source = TrackMetadataMerge::jsonString(decoded, "sourcePlatform");
        if (!source)
            source = TrackMetadataMerge::jsonString(decoded, "packageName");
    }
    // Either the message or the active package must name Kugou. The comparison is exact after
    // trimming, so a difference in case fails. Only the size goes to the log.
    if (trimmedText(source) != kKugouId && trimmedText(activePackage) != kKugouId) {
        LogUtils::d(QStringLiteral("[MusicProvider] 酷狗试听消息来源不匹配，忽略: ") + messageSize(decoded));
        return std::nullopt;
    }
    const Info *current = m_shown();
    // Titles are compared only when both are known, and exactly, including case. A notice without
    // a title is taken to mean the shown song.
    if (current && !isBlank(record.title) && !isBlank(current->title) && record.title != current->title) {
        LogUtils::d(QStringLiteral("[MusicProvider] 酷狗试听消息与当前歌曲不一致，忽略: ") + *record.title
                    + QStringLiteral(" != ") + *current->title);
        return std::nullopt;
    }
    // Missing sources are filled from the shown record, or with the Kugou id when that has none
    // either. Sources the message did give are left as they are.
    if (!record.metadataKeySource)
        record.metadataKeySource = current && current->metadataKeySource ? current->metadataKeySource : kKugouId;
    if (!record.source)
        record.source = current && current->source ? current->source : kKugouId;
    // Presence counts here, not value: a notice saying only that the song is no audition still
    // passes, one without any clip field doesn't.
    if (!record.isAudition && !record.trialBeginMs && !record.trialEndMs) {
        LogUtils::d(QStringLiteral("[MusicProvider] 酷狗试听消息没有试听字段，忽略: ") + messageSize(decoded));
        return std::nullopt;
    }
    return record;
}

void KugouHifiPlaybackRules::clipMessageMerged(const ThirdPartyMusicInfo &merged) const
{
    LogUtils::d(QStringLiteral("[MusicProvider] 酷狗试听信息已更新: isAudition=") + boolText(merged.isAudition)
                + QStringLiteral(", trial=") + numberText(merged.trialBeginMs) + QStringLiteral("-")
                + numberText(merged.trialEndMs));
}

// Ignores case, unlike isShowing below. The shown id is trimmed but songId is compared as given.
bool KugouHifiPlaybackRules::isFavoriteTarget(const ThirdPartyMusicInfo &shown, const QString &songId) const
{
    return shown.isKugouHifi() && trimmedText(shown.kugouHifiSongId()).compare(songId, Qt::CaseInsensitive) == 0;
}

// Stays true for at most 15000 ms after awaitConfirmation and only while a Kugou song is shown.
// After that the answer is false even though the pending flag is still set.
bool KugouHifiPlaybackRules::isPreparing() const
{
    return Guard::isAwaitingConfirmation(m_pending, m_pendingAt, m_now(), m_shown());
}

// A blank id is rejected first; otherwise it would match a shown Kugou record that has no id.
bool KugouHifiPlaybackRules::isShowing(const ThirdPartyMusicInfo &shown, const QString &songId) const
{
    const QString id = songId.trimmed();
    return shown.isKugouHifi() && !id.isEmpty() && trimmedText(shown.kugouHifiSongId()) == id;
}

// Holds just the sources and a path built from the id, with no title or artist, so the path is
// what ties it to its song.
ThirdPartyMusicInfo KugouHifiPlaybackRules::placeholderTrack(const QString &songId) const
{
    Info record;
    record.source = kKugouId;
    record.metadataKeySource = kKugouId;
    record.songPath = QLatin1String(ThirdPartyMusicInfo::kKugouHifiPathPrefix) + songId.trimmed();
    return record;
}

// The app's playback reaches the provider as track frames and progress, never as a state message.
bool KugouHifiPlaybackRules::ownsMessage(const std::string &) const { return false; }

std::optional<StreamingPlaybackReport> KugouHifiPlaybackRules::read(const Json &) { return std::nullopt; }

void KugouHifiPlaybackRules::playingReported(const ThirdPartyMusicInfo *) {}

// Only a snapshot with a known id that differs from the shown one is skipped, and only in an open
// window. If either id is missing, the snapshot goes through.
bool KugouHifiPlaybackRules::skipsHttpSnapshot(const ThirdPartyMusicInfo &incoming)
{
    if (!isTrackChangeOpen())
        return false;
    const Info *shown = m_shown();
    const QString currentId = shown ? trimmedText(shown->kugouHifiSongId()) : QString();
    const QString incomingId = trimmedText(incoming.kugouHifiSongId());
    if (currentId.isEmpty() || incomingId.isEmpty() || currentId == incomingId)
        return false;
    LogUtils::d(QStringLiteral("[MusicProvider] 酷狗HiFi切歌期间忽略旧HTTP歌曲: pending=") + currentId
                + QStringLiteral(", incoming=") + incomingId);
    return true;
}

bool KugouHifiPlaybackRules::keepsAgainstInternalPlayback(const ThirdPartyMusicInfo &) const { return false; }

// The cheap answers come first: the same media id keeps the song, and so does a snapshot with no
// track data. What remains is put to the hand-over test as if it were a frame.
bool KugouHifiPlaybackRules::keepsAgainstInternalSnapshot(const ThirdPartyMusicInfo &shown,
                                                          const StreamingInternalSnapshot &snapshot) const
{
    if (!shown.isKugouHifi())
        return false;
    const MusicModel *model = snapshot.model;
    const QString songId = trimmedText(shown.kugouHifiSongId());
    const QString media = trimmedText(snapshot.mediaId);
    if (!songId.isEmpty() && songId == media)
        return true;
    // The snapshot's own title is preferred, and the model's display title fills in when it is
    // blank; the artist is handled the same way.
    std::optional<QString> probeTitle = trimmedNonBlank(snapshot.title);
    if (!probeTitle && model)
        probeTitle = trimmedNonBlank(model->displayTitle());
    std::optional<QString> probeArtist = trimmedNonBlank(snapshot.artist);
    if (!probeArtist && model)
        probeArtist = trimmedNonBlank(model->displayArtist());
    // A poll without any track data does not displace the Kugou song.
    if (media.isEmpty() && !probeTitle && !probeArtist && (!model || model->path().isEmpty()))
        return true;
    // Going through JSON lets the snapshot be read by the same parser as other records. The source
    // "local" is one of those the hand-over test accepts, and unknown texts are sent as null.
    Json probe = Json::object();
    probe["metadataKeySource"] = snapshot.packageName ? Json(snapshot.packageName->toStdString()) : Json();
    probe["source"] = "local";
    probe["title"] = probeTitle ? Json(probeTitle->toStdString()) : Json();
    probe["artist"] = probeArtist ? Json(probeArtist->toStdString()) : Json();
    // An unknown length goes in as 0, which the duration test treats as no objection to a match.
    probe["duration"] = model ? model->duration().value_or(0) : 0;
    probe["musicPath"] = model ? Json(model->path().toStdString()) : Json();
    probe["trackId"] = model && model->trackId() ? Json(*model->trackId()) : Json();
    return Guard::isD2pHandoffFrame(Info::fromJson(probe), &shown);
}

bool KugouHifiPlaybackRules::holdsPausedReport(const StreamingPausedReport &report)
{
    // Progress reports are held only as transient pauses, state reports also while playback awaits
    // confirmation. So 5 s after a command, with no confirmation yet, a paused state at 40000 ms
    // is held, but a paused progress report at the same position is not.
    if (report.isProgress) {
        if (!isTransientPause(report))
            return false;
        LogUtils::d(QStringLiteral("[MusicProvider] 酷狗HiFi切歌确认窗口内，忽略起始暂停进度帧: current=")
                    + QString::number(report.positionMs.value_or(0)) + QStringLiteral(", duration=")
                    + QString::number(report.durationMs));
        return true;
    }
    if (!isPreparing() && !isTransientPause(report))
        return false;
    LogUtils::d(QStringLiteral("[MusicProvider] 酷狗HiFi等待播放确认中，忽略设备暂停态回写"));
    return true;
}

std::optional<double> KugouHifiPlaybackRules::clipLimitSeconds() const { return Guard::auditionLimitSeconds(m_shown()); }

double KugouHifiPlaybackRules::clipPositionSeconds(double positionSeconds, double limitSeconds) const
{
    return Guard::normalizeAuditionPositionSeconds(m_shown(), positionSeconds, limitSeconds);
}

bool KugouHifiPlaybackRules::isAtClipEnd(double limitSeconds, double positionSeconds) const
{
    return Guard::isAtAuditionProgressLimit(m_shown(), limitSeconds, positionSeconds);
}

bool KugouHifiPlaybackRules::isHandoffFrame(const ThirdPartyMusicInfo &frame) const
{
    return Guard::isD2pHandoffFrame(frame, m_shown());
}

// Expects a frame that isHandoffFrame accepted. With no song shown there is no identity to
// restore, and the merged record is returned unchanged.
ThirdPartyMusicInfo KugouHifiPlaybackRules::handedOff(const ThirdPartyMusicInfo &frame, const ThirdPartyMusicInfo &merged) const
{
    const Info *shown = m_shown();
    if (!shown)
        return merged;
    LogUtils::d(QStringLiteral("[MusicProvider] 识别酷狗DSD D2P交接帧，保留逻辑歌曲身份: ") + orNull(shown->kugouHifiSongId())
                + QStringLiteral(" (") + orNull(frame.metadataKeySource) + QStringLiteral(", ") + orNull(frame.source)
                + QStringLiteral(")"));
    return Guard::keepLogicalSongIdentity(frame, *shown, merged);
}

bool KugouHifiPlaybackRules::anchorsToShown(const ThirdPartyMusicInfo &frame) const
{
    return Guard::shouldAnchorWeakFrameToCurrentSong(frame, m_shown());
}

// Sets the frame's duration against the one in recent progress: 240000 against 200000 ms is a
// conflict, a difference of exactly 2000 is not.
bool KugouHifiPlaybackRules::durationConflictsWithProgress(const Info &frame, const StreamingFrameContext &context)
{
    if (!frame.isKugouHifi() || !context.recentProgress)
        return false;
    std::optional<QString> package = frame.actualSource();
    if (!package)
        package = frame.metadataKeySource ? frame.metadataKeySource : frame.source;
    const QString framePackage = trimmedText(package);
    const QString progressPackage = trimmedText(context.progressPackage);
    // Progress of another app says nothing about this frame. If one of the packages is unknown,
    // the comparison still goes ahead.
    if (!framePackage.isEmpty() && !progressPackage.isEmpty() && framePackage != progressPackage)
        return false;
    const qint64 progressDuration = context.progressDurationMs.value_or(0);
    const qint64 frameDuration = frame.durationMs.value_or(0);
    // Both durations must be known, so a missing one never counts as a conflict.
    return progressDuration > 0 && frameDuration > 0
        && std::llabs(progressDuration - frameDuration) > Guard::kProgressDurationConflictMs;
}

bool KugouHifiPlaybackRules::skipsStaleFrame(const ThirdPartyMusicInfo &frame, const StreamingFrameContext &context) const
{
    const Info *shown = m_shown();
    if (!shown)
        return false;
    Guard::StaleContext stale;
    // The context only borrows this pointer, so it must not be kept beyond the call.
    stale.current = shown;
    stale.currentIdentifier = m_identifier(*shown);
    stale.frameIdentifier = context.identifier;
    stale.lastTrackFrameAt = context.lastTrackFrameAt;
    // The frame's own time is used, not the clock, so that it is measured against lastTrackFrameAt
    // from the same context.
    stale.now = context.now;
    stale.durationConflict = durationConflictsWithProgress(frame, context);
    stale.devicePlayerFrame = context.devicePlayerFrame;
    if (!Guard::shouldIgnoreStaleRollback(frame, stale))
        return false;
    LogUtils::d(Guard::staleRollbackLog(frame, *shown, context.progressDurationMs));
    return true;
}

void KugouHifiPlaybackRules::newTrackPlaying(const ThirdPartyMusicInfo &frame, const QString &identifier, const QDateTime &at)
{
    if (frame.isKugouHifi())
        openTrackChange(identifier, at);
}

// Ends the wait for playback but leaves the track-change window open, so early pauses can still be
// held until its 4000 ms are over.
void KugouHifiPlaybackRules::frameConfirmed(const ThirdPartyMusicInfo &frame)
{
    if (frame.isKugouHifi())
        endPending();
}

// The unnamed last argument is ignored; the answer comes from the two records alone.
std::optional<bool> KugouHifiPlaybackRules::clipFlagFor(const ThirdPartyMusicInfo &next, const ThirdPartyMusicInfo *previous,
                                                        std::optional<bool>) const
{
    return Guard::preferAuditionState(next, previous, m_identifier);
}

bool KugouHifiPlaybackRules::keepsPreviousClipWindow(const ThirdPartyMusicInfo &next, const ThirdPartyMusicInfo *previous) const
{
    return Guard::shouldKeepPreviousTrialWindow(next, previous, m_identifier);
}

void KugouHifiPlaybackRules::endTrackChange()
{
    endPending();
    closeTrackChange();
}

// Clears the pending state and the window but not the remembered favourites, which run out by age.
void KugouHifiPlaybackRules::forget() { endTrackChange(); }

void KugouHifiPlaybackRules::dispose() {}

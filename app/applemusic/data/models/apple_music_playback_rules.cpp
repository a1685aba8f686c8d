#include "applemusic/data/models/apple_music_playback_rules.h"

#include "applemusic/data/models/apple_music_playback_state.h"
#include "core/utils/log_utils.h"
#include "core/utils/optional_text.h"
#include "data/models/music_model.h"

#include <QtCore/QTimer>

#include <nlohmann/json.hpp>

namespace {

using Info = ThirdPartyMusicInfo;
using State = StreamingPlaybackReport::State;

const QString kAppleId = QString::fromLatin1(ThirdPartyMusicInfo::kAppleMusicAppId);
const QString kAppleTimeout = QStringLiteral("Apple Music 播放确认超时");
const QString kAppleFailed = QStringLiteral("Apple Music 播放失败");

constexpr int kConfirmationTimeoutMs = 30000;

QString trimmedText(const std::optional<QString> &t) { return t ? t->trimmed() : QString(); }

} // namespace

AppleMusicPlaybackRules::AppleMusicPlaybackRules(QObject *owner)
    : m_owner(owner)
    , m_pendingFailureMessage(kAppleTimeout)
{
}

StreamingRecordIdentity AppleMusicPlaybackRules::recordIdentity()
{
    StreamingRecordIdentity identity;
    identity.appId = ThirdPartyMusicInfo::kAppleMusicAppId;
    identity.ownsRecord = [](const ThirdPartyMusicInfo &record) { return record.isAppleMusic(); };
    identity.ownsSongPath = [](const QString &path) {
        return path.startsWith(QLatin1String(ThirdPartyMusicInfo::kAppleMusicPathPrefix))
            || path.startsWith(QLatin1String("applemusic:song:")) || path.startsWith(QLatin1String("applemusic://song/"));
    };
    identity.remoteSongPath = [](const ThirdPartyMusicInfo &record) { return record.appleMusicRemoteSourceId(); };
    return identity;
}

AppleMusicPlaybackRules::~AppleMusicPlaybackRules() = default;

QString AppleMusicPlaybackRules::appId() const { return kAppleId; }

QString AppleMusicPlaybackRules::logName() const { return QStringLiteral("Apple Music"); }

bool AppleMusicPlaybackRules::ownsRecord(const ThirdPartyMusicInfo &record) const { return record.isAppleMusic(); }

bool AppleMusicPlaybackRules::isPreparing() const { return m_pendingSongId && !m_pendingSongId->isEmpty(); }

bool AppleMusicPlaybackRules::matchesPending(const std::optional<QString> &songId,
                                             const std::optional<QString> &requestId) const
{
    const QString pending = trimmedText(m_pendingSongId);
    if (pending.isEmpty() || pending != trimmedText(songId))
        return false;
    const QString pendingRequest = trimmedText(m_pendingRequestId);
    const QString request = trimmedText(requestId);
    // Without both request ids the song id alone decides.
    return pendingRequest.isEmpty() || request.isEmpty() || pendingRequest == request;
}

void AppleMusicPlaybackRules::clearPending()
{
    if (m_confirmationTimer) {
        m_confirmationTimer->stop();
        m_confirmationTimer->deleteLater();
        m_confirmationTimer = nullptr;
    }
    m_pendingSongId.reset();
    m_pendingRequestId.reset();
    m_pendingAcceptedByDevice = false;
    m_pendingFailureMessage = kAppleTimeout;
}

std::optional<ThirdPartyMusicInfo> AppleMusicPlaybackRules::stage(const MusicModel &music, const QString &songIdIn,
                                                                  const std::optional<QString> &requestId)
{
    const QString songId = songIdIn.trimmed();
    if (songId.isEmpty())
        return std::nullopt;
    if (m_confirmationTimer) {
        m_confirmationTimer->stop();
        m_confirmationTimer->deleteLater();
    }
    m_pendingSongId = songId;
    m_pendingRequestId = trimmedNonBlank(requestId);
    m_pendingAcceptedByDevice = false;
    m_pendingFailureMessage = kAppleTimeout;

    m_confirmationTimer = new QTimer(m_owner);
    m_confirmationTimer->setObjectName(QStringLiteral("appleMusicConfirmation"));
    m_confirmationTimer->setSingleShot(true);
    const std::optional<QString> stagedRequest = m_pendingRequestId;
    QObject::connect(m_confirmationTimer, &QTimer::timeout, m_owner, [this, songId, stagedRequest] {
        // A staging replaced, confirmed or ended meanwhile must not fail the newer request.
        if (m_pendingSongId == songId)
            markPlaybackFailed(songId, m_pendingFailureMessage, stagedRequest);
    });
    m_confirmationTimer->start(kConfirmationTimeoutMs);

    Json track = Json::object();
    track["title"] = music.displayTitle().toStdString();
    track["artist"] = music.displayArtist().toStdString();
    track["album"] = music.displayAlbum().toStdString();
    if (music.coverArt())
        track["coverUrl"] = music.coverArt()->toStdString();
    track["durationMs"] = music.duration().value_or(0);
    track["songId"] = songId.toStdString();
    track["metadata_key_source"] = ThirdPartyMusicInfo::kAppleMusicAppId;
    track["sourcePlatform"] = ThirdPartyMusicInfo::kAppleMusicAppId;
    return Info::fromJson(track);
}

std::optional<QString> AppleMusicPlaybackRules::deferFailure(const QString &songId, const QString &message,
                                                             const std::optional<QString> &requestId)
{
    if (!matchesPending(songId.trimmed(), requestId))
        return std::nullopt;
    const QString text = message.trimmed();
    m_pendingFailureMessage = text.isEmpty() ? kAppleFailed : text;
    return m_pendingFailureMessage;
}

bool AppleMusicPlaybackRules::endStagedPlay(const QString &songId, const std::optional<QString> &requestId)
{
    if (!matchesPending(songId.trimmed(), requestId))
        return false;
    clearPending();
    return true;
}

bool AppleMusicPlaybackRules::isShowing(const ThirdPartyMusicInfo &shown, const QString &songId) const
{
    return shown.isAppleMusic() && trimmedText(shown.appleMusicSongId()) == songId;
}

ThirdPartyMusicInfo AppleMusicPlaybackRules::placeholderTrack(const QString &songId) const
{
    Info placeholder;
    placeholder.title = QStringLiteral("Apple Music");
    placeholder.metadataKeySource = kAppleId;
    placeholder.songPath = QLatin1String(ThirdPartyMusicInfo::kAppleMusicPathPrefix) + songId;
    return placeholder;
}

bool AppleMusicPlaybackRules::ownsMessage(const std::string &type) const { return type == "appleMusicPlaybackState"; }

std::optional<StreamingPlaybackReport> AppleMusicPlaybackRules::read(const Json &object)
{
    const AppleMusicPlaybackState message = AppleMusicPlaybackState::fromJson(object);
    if (!message.isKnownState())
        return std::nullopt;
    const bool pending = isPreparing();
    StreamingPlaybackReport report;
    report.songId = message.songId;
    report.positionMs = message.positionMs;
    report.durationMs = message.durationMs;
    report.track = message.track;

    if (message.state == QLatin1String("stopped")) {
        if (pending && !(!message.songId.isEmpty() && matchesPending(message.songId, message.requestId))) {
            LogUtils::d(QStringLiteral("[MusicProvider] Apple Music准备期间忽略无关联的stopped状态"));
            return std::nullopt;
        }
        clearPending();
        m_confirmedSongId.reset();
        m_confirmedRequestId.reset();
        report.state = State::stopped;
        return report;
    }
    if (message.songId.isEmpty())
        return std::nullopt;
    if (pending && !matchesPending(message.songId, message.requestId)) {
        LogUtils::d(QStringLiteral("[MusicProvider] 忽略旧Apple Music状态: state=") + message.state + QStringLiteral(", songId=")
                    + message.songId + QStringLiteral(", requestId=") + message.requestId);
        return std::nullopt;
    }
    if (!pending && message.isErrorState()) {
        if (m_confirmedSongId && *m_confirmedSongId != message.songId) {
            LogUtils::d(QStringLiteral("[MusicProvider] 忽略非当前歌曲的Apple Music错误: ") + message.songId);
            return std::nullopt;
        }
        const QString confirmedRequest = trimmedText(m_confirmedRequestId);
        if (!confirmedRequest.isEmpty() && !message.requestId.isEmpty() && confirmedRequest != message.requestId) {
            LogUtils::d(QStringLiteral("[MusicProvider] 忽略旧请求的Apple Music错误: ") + message.requestId);
            return std::nullopt;
        }
    }

    if (message.state == QLatin1String("preparing")) {
        m_pendingSongId = message.songId;
        if (!message.requestId.isEmpty())
            m_pendingRequestId = message.requestId;
        m_pendingAcceptedByDevice = true;
        report.state = State::preparing;
    } else if (message.state == QLatin1String("playing")) {
        m_confirmedSongId = message.songId;
        m_confirmedRequestId = trimmedNonBlank(message.requestId);
        clearPending();
        report.state = State::playing;
    } else if (message.isErrorState()) {
        clearPending();
        if (m_confirmedSongId == message.songId) {
            m_confirmedSongId.reset();
            m_confirmedRequestId.reset();
        }
        report.state = State::failed;
        report.errorMessage = message.errorMessage.isEmpty() ? kAppleFailed : message.errorMessage;
    } else {
        clearPending();
        report.state = State::other;
    }
    return report;
}

void AppleMusicPlaybackRules::playingReported(const ThirdPartyMusicInfo *shown)
{
    if (m_pendingAcceptedByDevice && m_pendingSongId && shown && m_pendingSongId == shown->appleMusicSongId()) {
        m_confirmedSongId = m_pendingSongId;
        m_confirmedRequestId = m_pendingRequestId;
        clearPending();
    }
}

bool AppleMusicPlaybackRules::skipsHttpSnapshot(const ThirdPartyMusicInfo &incoming)
{
    if (!m_pendingSongId)
        return false;
    const QString incomingId = trimmedText(incoming.appleMusicSongId());
    if (incomingId != *m_pendingSongId) {
        LogUtils::d(QStringLiteral("[MusicProvider] Apple Music准备期间忽略旧HTTP歌曲: pending=") + *m_pendingSongId
                    + QStringLiteral(", incoming=") + incomingId);
        return true;
    }
    m_pendingAcceptedByDevice = true;
    return false;
}

bool AppleMusicPlaybackRules::keepsAgainstInternalPlayback(const ThirdPartyMusicInfo &shown) const
{
    return shown.isAppleMusic() && isPreparing();
}

void AppleMusicPlaybackRules::forget()
{
    clearPending();
    m_confirmedSongId.reset();
    m_confirmedRequestId.reset();
}

void AppleMusicPlaybackRules::dispose()
{
    if (m_confirmationTimer)
        m_confirmationTimer->stop();
}

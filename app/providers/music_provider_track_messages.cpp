#include "providers/music_provider.h"

#include <nlohmann/json.hpp>

// Pushed track frames, Apple Music staging, Kugou HiFi guards and favourite state.

void MusicProvider::stageAppleMusicPlayback(const MusicModel &, const QString &, const std::optional<QString> &) {}

void MusicProvider::deferAppleMusicPlaybackFailure(const QString &, const QString &, const std::optional<QString> &) {}

void MusicProvider::markAppleMusicPlaybackFailed(const QString &, const QString &, const std::optional<QString> &) {}

void MusicProvider::previewKugouHifiTrack(const QString &, const QString &, const QString &,
                                          const std::optional<QString> &, const QString &, const QString &,
                                          std::optional<qint64>, std::optional<bool>)
{
}

bool MusicProvider::shouldBlockKugouHifiPauseCommand(const std::optional<QString> &) const { return false; }

bool MusicProvider::isKugouHifiPlaybackAwaitingConfirmation() const { return false; }

void MusicProvider::updateCurrentMusicFavoriteStatus(bool, std::optional<qint64>) {}

void MusicProvider::updateThirdPartyMusicFavoriteStatus(bool) {}

void MusicProvider::updateKugouHifiFavoriteStatus(bool, const QString &) {}

bool MusicProvider::rollbackKugouHifiFavoriteStatus(bool, bool, const QString &) { return false; }

void MusicProvider::_handleVLMMusicMessage(const Json &, bool) {}

void MusicProvider::_handleThirdPartyMusicMessage(const Json &) {}

ThirdPartyMusicInfoPtr MusicProvider::_normalizeVlmMetadataSource(const ThirdPartyMusicInfoPtr &frame) const
{
    return frame;
}

std::optional<QString> MusicProvider::_deriveEffectiveThirdPartyMetadataKeySource(const ThirdPartyMusicInfo &) const
{
    return std::nullopt;
}

bool MusicProvider::_clearCurrentLocalMusicIfDifferentFromVlm(const ThirdPartyMusicInfo &) { return false; }

ThirdPartyMusicInfoPtr MusicProvider::_mergeVlmMusicInfo(const ThirdPartyMusicInfoPtr &next, const ThirdPartyMusicInfoPtr &,
                                                         const std::optional<QString> &, bool) const
{
    return next;
}

bool MusicProvider::_shouldApplyArtworkUpdate(const std::optional<QString> &, const std::optional<QString> &) const
{
    return false;
}

bool MusicProvider::_matchesPendingAppleMusicRequest(const std::optional<QString> &, const std::optional<QString> &) const
{
    return false;
}

void MusicProvider::_clearPendingAppleMusicRequest() {}

void MusicProvider::_handleAppleMusicPlaybackState(const Json &) {}

void MusicProvider::_armKugouHifiTrackTransitionGuard(const QString &, const QDateTime &) {}

void MusicProvider::_clearKugouHifiTrackTransitionGuard() {}

void MusicProvider::_clearKugouHifiPendingPlaybackGuard() {}

bool MusicProvider::_isKugouHifiTrackTransitionGuardActive() const { return false; }

bool MusicProvider::_shouldIgnoreKugouHifiTransientPausedState(std::optional<qint64>, const std::optional<QString> &) const
{
    return false;
}

void MusicProvider::_markPlaybackAwaitingConfirmation() {}

bool MusicProvider::_isSameKugouHifiSong(const ThirdPartyMusicInfo *, const ThirdPartyMusicInfo *) { return false; }

std::optional<double> MusicProvider::_kugouAuditionLimitSeconds() const { return std::nullopt; }

double MusicProvider::_normalizeKugouAuditionPositionSeconds(double positionSeconds, double) const
{
    return positionSeconds;
}

bool MusicProvider::_isAtKugouAuditionProgressLimit(double, std::optional<double>) const { return false; }

std::optional<bool> MusicProvider::_preferKugouAuditionState(const ThirdPartyMusicInfo &, const ThirdPartyMusicInfo *) const
{
    return std::nullopt;
}

bool MusicProvider::_shouldKeepPreviousKugouTrialWindow(const ThirdPartyMusicInfo &, const ThirdPartyMusicInfo *) const
{
    return false;
}

bool MusicProvider::_shouldKeepPreviousKugouAudition(const ThirdPartyMusicInfo &, const ThirdPartyMusicInfo *) const
{
    return false;
}

MusicProvider::Json MusicProvider::_decodeKugouAuditionPayload(const Json &) const { return Json::object(); }

void MusicProvider::_handleKugouAuditionInfoMessage(const Json &) {}

ThirdPartyMusicInfoPtr MusicProvider::_reconcileKugouHifiD2pHandoff(const ThirdPartyMusicInfoPtr &frame) const
{
    return frame;
}

bool MusicProvider::_isKugouHifiD2pHandoffFrame(const ThirdPartyMusicInfo &, const ThirdPartyMusicInfo *) const
{
    return false;
}

bool MusicProvider::_shouldPreserveKugouHifiForInternalHttpPlayback(
    const ThirdPartyMusicInfo &, const std::optional<QString> &, const std::optional<MusicModel> &,
    const std::optional<QString> &, const std::optional<QString> &, const std::optional<QString> &) const
{
    return false;
}

bool MusicProvider::_isPendingKugouHifiVlmFrame(const Json &, const ThirdPartyMusicInfo &) const { return false; }

void MusicProvider::_handlePendingKugouHifiVlmFrame(const ThirdPartyMusicInfoPtr &, const QString &, const QDateTime &) {}

bool MusicProvider::_shouldIgnoreStaleKugouHifiVlmRollback(const ThirdPartyMusicInfo &, const QString &,
                                                           const QDateTime &) const
{
    return false;
}

bool MusicProvider::_shouldIgnoreStaleKugouHifiThirdPartyRollback(const ThirdPartyMusicInfo &, const QString &,
                                                                  const QDateTime &) const
{
    return false;
}

bool MusicProvider::_shouldIgnoreStaleKugouHifiMetadataRollback(const ThirdPartyMusicInfo &, const QString &,
                                                                const QDateTime &, bool) const
{
    return false;
}

bool MusicProvider::_shouldAnchorWeakKugouHifiFrameToCurrentSong(const ThirdPartyMusicInfo &) const { return false; }

bool MusicProvider::_kugouHifiDurationConflictsWithRecentProgress(const ThirdPartyMusicInfo &) const { return false; }

bool MusicProvider::_isWeakKugouHifiVlmFrame(const ThirdPartyMusicInfo &) { return false; }

bool MusicProvider::_isWeakKugouHifiThirdPartyFrame(const ThirdPartyMusicInfo &) { return false; }

bool MusicProvider::_isPlaceholderKugouHifiVlmFrame(const ThirdPartyMusicInfo &) { return false; }

bool MusicProvider::_looksLikeDsdMetadata(const ThirdPartyMusicInfo &) { return false; }

std::optional<QString> MusicProvider::_extractKugouHifiSongIdFromValue(const std::optional<QString> &)
{
    return std::nullopt;
}

std::optional<QString> MusicProvider::_extractKugouHifiSongIdFromD2pPath(const std::optional<QString> &)
{
    return std::nullopt;
}

void MusicProvider::_rememberFavoriteStateOverride(const MusicModel &, bool, std::optional<qint64>) {}

std::optional<MusicProvider::_FavoriteStateOverride> MusicProvider::_favoriteStateOverrideFor(const MusicModel &)
{
    return std::nullopt;
}

void MusicProvider::_clearFavoriteStateOverride(const MusicModel &) {}

void MusicProvider::_pruneFavoriteStateOverrides() {}

void MusicProvider::_rememberKugouHifiFavoriteState(const QString &, bool) {}

std::optional<bool> MusicProvider::_kugouHifiFavoriteOverrideFor(const QString &) { return std::nullopt; }

void MusicProvider::_pruneExpiredKugouHifiFavoriteStates() {}

std::optional<bool> MusicProvider::_resolveKugouHifiFavoriteState(const ThirdPartyMusicInfo &, const ThirdPartyMusicInfo *,
                                                                  std::optional<bool> fallback)
{
    return fallback;
}

ThirdPartyMusicInfoPtr MusicProvider::_withResolvedKugouHifiFavoriteState(const ThirdPartyMusicInfoPtr &incoming,
                                                                          const ThirdPartyMusicInfoPtr &)
{
    return incoming;
}

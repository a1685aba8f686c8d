#pragma once

#include "data/models/streaming_playback_host.h"
#include "data/models/streaming_playback_report.h"
#include "data/models/streaming_playback_rules.h"
#include "data/models/streaming_record_identity.h"
#include "kugoumusic/data/models/kugou_hifi_playback_guard.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

// The Kugou HiFi app's play rules: a trial clip of a song plays as a song of the clip's length;
// a play the app asked for, or a frame the device marks as
// pending, waits up to 15 s for the device's word; a track change opens a 4 s window in which
// an old HTTP snapshot of the app and the paused report that starts the new track are held
// back; a snapshot of the device's own player that is the DSD hand-over of the same song keeps
// the song shown, and so does a frame of the device's own player that is the same hand-over;
// weak frames of the app are taken as the song shown and old ones it sends again are skipped;
// the favourite flag the user set holds against the device's for five minutes.
// The window and the pending play end once the device reports playing.
class KugouHifiPlaybackRules : public StreamingPlaybackRules
{
public:
    using Info = ThirdPartyMusicInfo;
    using Clock = std::function<QDateTime()>;
    // The record the provider shows, or none.
    using Shown = std::function<const Info *()>;

    KugouHifiPlaybackRules(Clock now, Shown shown, KugouHifiPlaybackGuard::Identifier identifier);

    // How the app's records name its songs: by the song id in their path, which a track
    // identifier and a comparable path carry in place of the rest.
    static StreamingRecordIdentity recordIdentity();

    // A new song identified so is on its way: the track change window opens at at.
    void openTrackChange(const QString &identifier, const QDateTime &at) override;
    // The play shown waits for the device's word from at.
    void awaitConfirmation(const QDateTime &at) override;
    // A frame of the app's song arrived that is no pending one.
    void endPending();

    // What the user last set for the favourite flag of songId (trimmed) holds for five minutes
    // against what the device reports.
    void rememberFavorite(const QString &songId, bool isFavorite) override;
    std::optional<bool> rememberedFavorite(const QString &songId);
    // Drops the flag remembered for songId when it is expected: false when the user has set
    // another since, or nothing is remembered.
    bool takeFavorite(const QString &songId, bool expected) override;
    bool isFavoriteTarget(const ThirdPartyMusicInfo &shown, const QString &songId) const override;

    // The app's songs: ids, paths, the preview a page shows and the frames the device marks
    // as pending.
    QString appId() const override;
    QString logName() const override;
    bool ownsRecord(const ThirdPartyMusicInfo &record) const override;
    bool isSameSong(const ThirdPartyMusicInfo &a, const ThirdPartyMusicInfo &b) const override;
    bool requiresConcreteSongPath() const override;
    bool pathNamesSong(const QString &comparablePath) const override;
    std::optional<QString> progressSongId(const ThirdPartyMusicInfo &shown) const override;
    std::optional<QString> songIdInPath(const ThirdPartyMusicInfo &record) const override;
    std::optional<ThirdPartyMusicInfo> previewTrack(const StreamingPreview &preview) override;
    bool isPendingFrame(const Json &message, const ThirdPartyMusicInfo &frame) const override;

    // The "vlm_kugou_audition_info" notice of the trial clip.
    bool isTitleOnlyClipNotice(const ThirdPartyMusicInfo &shown) const override;
    bool ownsClipMessage(const std::string &type) const override;
    std::optional<ThirdPartyMusicInfo> readClipMessage(const Json &payload,
                                                       const std::optional<QString> &activePackage) const override;
    void clipMessageMerged(const ThirdPartyMusicInfo &merged) const override;

    // The pending play and the track change window.
    bool isPreparing() const override;
    bool holdsPausedReport(const StreamingPausedReport &report) override;
    bool skipsHttpSnapshot(const ThirdPartyMusicInfo &incoming) override;
    void endTrackChange() override;
    void forget() override;
    void dispose() override;

    // The app sends no playback-state message: these never see one.
    bool ownsMessage(const std::string &type) const override;
    std::optional<StreamingPlaybackReport> read(const Json &object) override;
    bool isShowing(const ThirdPartyMusicInfo &shown, const QString &songId) const override;
    ThirdPartyMusicInfo placeholderTrack(const QString &songId) const override;
    void playingReported(const ThirdPartyMusicInfo *shown) override;

    // The device's own player and the DSD hand-over.
    bool keepsAgainstInternalPlayback(const ThirdPartyMusicInfo &shown) const override;
    bool keepsAgainstInternalSnapshot(const ThirdPartyMusicInfo &shown,
                                      const StreamingInternalSnapshot &snapshot) const override;
    bool isHandoffFrame(const ThirdPartyMusicInfo &frame) const override;
    ThirdPartyMusicInfo handedOff(const ThirdPartyMusicInfo &frame, const ThirdPartyMusicInfo &merged) const override;

    // Track frames.
    bool anchorsToShown(const ThirdPartyMusicInfo &frame) const override;
    bool skipsStaleFrame(const ThirdPartyMusicInfo &frame, const StreamingFrameContext &context) const override;
    void newTrackPlaying(const ThirdPartyMusicInfo &frame, const QString &identifier, const QDateTime &at) override;
    void frameConfirmed(const ThirdPartyMusicInfo &frame) override;

    // Trial clips.
    std::optional<bool> clipFlagFor(const ThirdPartyMusicInfo &next, const ThirdPartyMusicInfo *previous,
                                    std::optional<bool> fallback) const override;
    bool keepsPreviousClipWindow(const ThirdPartyMusicInfo &next, const ThirdPartyMusicInfo *previous) const override;
    std::optional<double> clipLimitSeconds() const override;
    double clipPositionSeconds(double positionSeconds, double limitSeconds) const override;
    bool isAtClipEnd(double limitSeconds, double positionSeconds) const override;

    // Favourites.
    std::optional<bool> favoriteFor(const ThirdPartyMusicInfo &incoming, const ThirdPartyMusicInfo *previous,
                                    std::optional<bool> fallback) override;
    void favoriteSet(const ThirdPartyMusicInfo &shown, bool isFavorite) override;

private:
    // Whether the track change window is open for the record shown; the first check after its
    // end closes it.
    bool isTrackChangeOpen();
    bool isTransientPause(const StreamingPausedReport &report);
    void closeTrackChange();
    void pruneFavorites();
    // Whether frame's length contradicts the one the progress reported a moment ago.
    static bool durationConflictsWithProgress(const Info &frame, const StreamingFrameContext &context);

    struct Favorite {
        bool isFavorite = false;
        QDateTime updatedAt;
    };

    Clock m_now;
    Shown m_shown;
    KugouHifiPlaybackGuard::Identifier m_identifier;
    bool m_pending = false;
    std::optional<QDateTime> m_pendingAt;
    std::optional<QDateTime> m_trackChangeUntil;
    std::optional<QString> m_trackChangeIdentifier;
    QHash<QString, Favorite> m_favorites;
};

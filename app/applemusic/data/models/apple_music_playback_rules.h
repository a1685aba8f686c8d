#pragma once

#include "data/models/streaming_playback_report.h"
#include "data/models/streaming_playback_rules.h"
#include "data/models/streaming_record_identity.h"

#include <QString>

#include <optional>

class MusicModel;
class QObject;
class QTimer;

// The Apple Music app's play rules: a play the app stages waits for the device's
// "appleMusicPlaybackState" (or a report of the song playing) for 30 s and then fails with the
// last failure text deferred to it, through the provider that holds the rules; the state
// messages of another song or another request are old ones while a play waits, and an error
// names the confirmed play or nothing.
class AppleMusicPlaybackRules : public StreamingPlaybackRules
{
public:
    // The confirmation timer is a child of owner, named "appleMusicConfirmation".
    explicit AppleMusicPlaybackRules(QObject *owner);
    ~AppleMusicPlaybackRules() override;

    // How the app's records name its songs.
    static StreamingRecordIdentity recordIdentity();

    const std::optional<QString> &pendingSongId() const override { return m_pendingSongId; }
    // A new play of songId (trimmed): the record shown while the device prepares it; none for
    // an empty id.
    std::optional<ThirdPartyMusicInfo> stage(const MusicModel &music, const QString &songId,
                                             const std::optional<QString> &requestId) override;
    // The text the pending play fails with when its time runs out; none when songId and
    // requestId are not the pending play's.
    std::optional<QString> deferFailure(const QString &songId, const QString &message,
                                        const std::optional<QString> &requestId) override;
    // Ends the pending play when songId and requestId are its own: true when they were.
    bool endStagedPlay(const QString &songId, const std::optional<QString> &requestId) override;

    QString appId() const override;
    QString logName() const override;
    bool ownsRecord(const ThirdPartyMusicInfo &record) const override;
    bool isPreparing() const override;
    bool isShowing(const ThirdPartyMusicInfo &shown, const QString &songId) const override;
    ThirdPartyMusicInfo placeholderTrack(const QString &songId) const override;
    bool ownsMessage(const std::string &type) const override;
    std::optional<StreamingPlaybackReport> read(const Json &object) override;
    void playingReported(const ThirdPartyMusicInfo *shown) override;
    bool skipsHttpSnapshot(const ThirdPartyMusicInfo &incoming) override;
    bool keepsAgainstInternalPlayback(const ThirdPartyMusicInfo &shown) const override;
    void forget() override;
    void dispose() override;

private:
    bool matchesPending(const std::optional<QString> &songId, const std::optional<QString> &requestId) const;
    void clearPending();

    QObject *m_owner;
    std::optional<QString> m_pendingSongId;
    std::optional<QString> m_pendingRequestId;
    std::optional<QString> m_confirmedSongId;
    std::optional<QString> m_confirmedRequestId;
    bool m_pendingAcceptedByDevice = false;
    QTimer *m_confirmationTimer = nullptr;
    QString m_pendingFailureMessage;
};

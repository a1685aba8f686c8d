#pragma once

#include "data/models/streaming_playback_host.h"
#include "data/models/streaming_playback_report.h"
#include "data/models/third_party_music_info.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <functional>
#include <optional>
#include <string>

class MusicModel;
class QObject;

// What a service's rules are given of the provider that asks them.
struct StreamingPlaybackContext {
    // The parent of the rules' timers.
    QObject *owner = nullptr;
    std::function<QDateTime()> now;
    // The record the provider shows, or none.
    std::function<const ThirdPartyMusicInfo *()> shown;
    // The provider's identifier of a track record.
    std::function<QString(const ThirdPartyMusicInfo &)> identify;
};

// What the provider knows around a track frame the rules judge.
struct StreamingFrameContext {
    // The frame's track identifier.
    QString identifier;
    QDateTime now;
    std::optional<QDateTime> lastTrackFrameAt;
    // From the device's own player rather than from the app.
    bool devicePlayerFrame = true;
    // Progress arrived a moment ago, from progressPackage with progressDurationMs.
    bool recentProgress = false;
    std::optional<QString> progressPackage;
    std::optional<qint64> progressDurationMs;
};

// What a streaming service adds to the app's one answer to what the player plays: the play the
// app asked the service's app on the device for and the device has not confirmed yet, and the
// service's own playback messages. MusicProvider keeps what every source shares and asks each
// service's rules, which the service's folder owns, through this.
class StreamingPlaybackRules
{
public:
    using Json = nlohmann::ordered_json;

    virtual ~StreamingPlaybackRules() = default;

    // The provider that asks these rules; it sets itself when it adds them.
    void attach(StreamingPlaybackHost *host) { m_host = host; }

    // What the service's pages ask of the provider that holds these rules; before a provider
    // holds them nothing happens and every answer is no.
    // A play of the service's song songId the app asks the device for, shown while it prepares.
    void stagePlayback(const MusicModel &music, const QString &songId,
                       const std::optional<QString> &requestId = std::nullopt)
    {
        if (m_host)
            m_host->stagePlayback(*this, music, songId, requestId);
    }
    // The text the staged play fails with when its time runs out.
    void deferPlaybackFailure(const QString &songId, const QString &message,
                              const std::optional<QString> &requestId = std::nullopt)
    {
        if (m_host)
            m_host->deferPlaybackFailure(*this, songId, message, requestId);
    }
    // The staged play failed with message.
    void markPlaybackFailed(const QString &songId, const QString &message,
                            const std::optional<QString> &requestId = std::nullopt)
    {
        if (m_host)
            m_host->markPlaybackFailed(*this, songId, message, requestId);
    }
    // The song a page asked the device to play, shown before the device's word.
    void showPreview(const StreamingPreview &preview)
    {
        if (m_host)
            m_host->showPreview(*this, preview);
    }
    // Whether a pause command is held back while the service's play waits for the device.
    bool blocksPauseCommand(const std::optional<QString> &packageName) const
    {
        return m_host && m_host->blocksPauseCommand(*this, packageName);
    }
    // Whether the song a page lists is the one playing; songId is the service's id of it.
    bool isCurrentSong(const std::optional<QString> &artist, const QString &title,
                       const std::optional<QString> &songId = std::nullopt) const
    {
        return m_host && m_host->isCurrentSong(*this, artist, title, songId);
    }
    // The favourite flag of the service's song songId the user set, and its undoing: false when
    // nothing was undone.
    void updateFavoriteStatus(bool isFavorite, const QString &songId)
    {
        if (m_host)
            m_host->updateFavoriteStatus(*this, isFavorite, songId);
    }
    bool rollbackFavoriteStatus(bool expected, bool restore, const QString &songId)
    {
        return m_host && m_host->rollbackFavoriteStatus(*this, expected, restore, songId);
    }

    // The id of the service's app on the device, lower case, as frames and reports name it.
    virtual QString appId() const = 0;
    // The service's name as the operation log writes it.
    virtual QString logName() const = 0;
    // Whether a record is one of the service's songs.
    virtual bool ownsRecord(const ThirdPartyMusicInfo &record) const = 0;
    // A play the app asked for waits for the device's word.
    virtual bool isPreparing() const = 0;
    // Whether the record shown is the service's song songId.
    virtual bool isShowing(const ThirdPartyMusicInfo &shown, const QString &songId) const = 0;
    // What stands for the service's song songId while a message names nothing displayable.
    virtual ThirdPartyMusicInfo placeholderTrack(const QString &songId) const = 0;

    // Whether a pushed message of this type is the service's playback state.
    virtual bool ownsMessage(const std::string &type) const = 0;
    // The service's playback-state message; none when it is to be ignored. Reading it settles
    // what the rules keep of the pending and the confirmed play.
    virtual std::optional<StreamingPlaybackReport> read(const Json &object) = 0;

    // The device reports the service's app playing while shown is on screen.
    virtual void playingReported(const ThirdPartyMusicInfo *shown) = 0;
    // An HTTP snapshot of the service's app showing incoming: true when it is an old one to skip.
    virtual bool skipsHttpSnapshot(const ThirdPartyMusicInfo &incoming) = 0;
    // Whether shown stays when the device reports its own player playing.
    virtual bool keepsAgainstInternalPlayback(const ThirdPartyMusicInfo &shown) const = 0;
    // Whether shown stays when an HTTP snapshot reports the device's own player with snapshot.
    virtual bool keepsAgainstInternalSnapshot(const ThirdPartyMusicInfo & /*shown*/,
                                              const StreamingInternalSnapshot & /*snapshot*/) const
    {
        return false;
    }
    // Whether the device's word that playback paused is held back as the start of a track
    // change the rules still wait out.
    virtual bool holdsPausedReport(const StreamingPausedReport & /*report*/) { return false; }
    // A frame from the device's own player that takes over the song shown from the service's
    // app; handedOff is what shows instead, given the frame merged into the song shown.
    virtual bool isHandoffFrame(const ThirdPartyMusicInfo & /*frame*/) const { return false; }
    virtual ThirdPartyMusicInfo handedOff(const ThirdPartyMusicInfo & /*frame*/, const ThirdPartyMusicInfo &merged) const
    {
        return merged;
    }
    // Whether a frame of the app too weak to name its song is taken as the song shown.
    virtual bool anchorsToShown(const ThirdPartyMusicInfo & /*frame*/) const { return false; }
    // Whether a frame is an old one the app sends again after the song shown replaced it.
    virtual bool skipsStaleFrame(const ThirdPartyMusicInfo & /*frame*/, const StreamingFrameContext & /*context*/) const
    {
        return false;
    }
    // A frame of a new song identified so arrived at at while the player plays.
    virtual void newTrackPlaying(const ThirdPartyMusicInfo & /*frame*/, const QString & /*identifier*/,
                                 const QDateTime & /*at*/)
    {
    }
    // A frame of the device's own player that is no pending one arrived.
    virtual void frameConfirmed(const ThirdPartyMusicInfo & /*frame*/) {}
    // The trial-clip flag of next merged into previous; fallback is next's flag, else previous's.
    virtual std::optional<bool> clipFlagFor(const ThirdPartyMusicInfo & /*next*/, const ThirdPartyMusicInfo * /*previous*/,
                                            std::optional<bool> fallback) const
    {
        return fallback;
    }
    // Whether previous's trial window survives next's missing one.
    virtual bool keepsPreviousClipWindow(const ThirdPartyMusicInfo & /*next*/,
                                         const ThirdPartyMusicInfo * /*previous*/) const
    {
        return false;
    }
    // The favourite flag a record of the service's song gets when it replaces previous (none when
    // nothing was shown); fallback is the record's own flag, else previous's.
    virtual std::optional<bool> favoriteFor(const ThirdPartyMusicInfo & /*incoming*/,
                                            const ThirdPartyMusicInfo * /*previous*/,
                                            std::optional<bool> fallback)
    {
        return fallback;
    }
    // The user marked shown as a favourite or not.
    virtual void favoriteSet(const ThirdPartyMusicInfo & /*shown*/, bool /*isFavorite*/) {}
    // The length of the clip the service's app plays of the song shown in place of the whole
    // song, in seconds; none when it plays the whole song.
    virtual std::optional<double> clipLimitSeconds() const { return std::nullopt; }
    // The position the device reports, in seconds, as a position in the clip of limit seconds.
    virtual double clipPositionSeconds(double positionSeconds, double /*limitSeconds*/) const { return positionSeconds; }
    // Whether position, in seconds, is at the end of the clip of limit seconds.
    virtual bool isAtClipEnd(double /*limitSeconds*/, double /*positionSeconds*/) const { return false; }
    // The track change the rules watch is over: the device reports playing, or what is shown
    // was replaced or cleared.
    virtual void endTrackChange() {}
    // A play of the service's song songId the app stages: the record shown while the device
    // prepares it; none when the service stages no plays or songId names none.
    virtual std::optional<ThirdPartyMusicInfo> stage(const MusicModel & /*music*/, const QString & /*songId*/,
                                                     const std::optional<QString> & /*requestId*/)
    {
        return std::nullopt;
    }
    // The song of the staged play, none when no play waits.
    virtual const std::optional<QString> &pendingSongId() const;
    // The text the staged play fails with when its time runs out; none when songId and
    // requestId are not the staged play's.
    virtual std::optional<QString> deferFailure(const QString & /*songId*/, const QString & /*message*/,
                                                const std::optional<QString> & /*requestId*/)
    {
        return std::nullopt;
    }
    // Ends the staged play when songId and requestId are its own: true when they were.
    virtual bool endStagedPlay(const QString & /*songId*/, const std::optional<QString> & /*requestId*/) { return false; }

    // The record a page shows for a song it asked the device to play; none when the preview
    // names no song.
    virtual std::optional<ThirdPartyMusicInfo> previewTrack(const StreamingPreview & /*preview*/) { return std::nullopt; }
    // Whether a and b are the same song of the service.
    virtual bool isSameSong(const ThirdPartyMusicInfo & /*a*/, const ThirdPartyMusicInfo & /*b*/) const { return false; }
    // A new song identified so is on its way: the track change the rules watch opens at at.
    virtual void openTrackChange(const QString & /*identifier*/, const QDateTime & /*at*/) {}
    // Whether a frame of the device's own player is the service's play the device has not
    // started yet; the song shown then waits for the device's word from at.
    virtual bool isPendingFrame(const Json & /*message*/, const ThirdPartyMusicInfo & /*frame*/) const { return false; }
    virtual void awaitConfirmation(const QDateTime & /*at*/) {}
    // Whether a play of the service is named in a command by a concrete song path.
    virtual bool requiresConcreteSongPath() const { return false; }
    // Whether a comparable playback path names the service's song by itself, whatever track
    // number comes with it.
    virtual bool pathNamesSong(const QString & /*comparablePath*/) const { return false; }
    // The service's song id of shown (empty when it names none) when a progress report of
    // another song is told from it by id, title and artists; none otherwise.
    virtual std::optional<QString> progressSongId(const ThirdPartyMusicInfo & /*shown*/) const { return std::nullopt; }
    // The service's song id in record's song path, none when it names none.
    virtual std::optional<QString> songIdInPath(const ThirdPartyMusicInfo & /*record*/) const { return std::nullopt; }
    // Whether shown is a notice of a trial clip that names its song by title only.
    virtual bool isTitleOnlyClipNotice(const ThirdPartyMusicInfo & /*shown*/) const { return false; }

    // Whether a pushed message of this type (or a text line of this key) is the service's
    // trial-clip notice of the song shown.
    virtual bool ownsClipMessage(const std::string & /*type*/) const { return false; }
    // The notice's record to merge into the song shown; none when it is to be ignored.
    virtual std::optional<ThirdPartyMusicInfo> readClipMessage(const Json & /*payload*/,
                                                               const std::optional<QString> & /*activePackage*/) const
    {
        return std::nullopt;
    }
    // The notice was merged into merged, the song shown now.
    virtual void clipMessageMerged(const ThirdPartyMusicInfo & /*merged*/) const {}

    // What the user last set for the favourite flag of the service's song songId; takeFavorite
    // drops it when it is expected (false when the user has set another since, or nothing is
    // remembered).
    virtual void rememberFavorite(const QString & /*songId*/, bool /*isFavorite*/) {}
    virtual bool takeFavorite(const QString & /*songId*/, bool /*expected*/) { return false; }
    // Whether shown is the service's song songId, for its favourite flag.
    virtual bool isFavoriteTarget(const ThirdPartyMusicInfo & /*shown*/, const QString & /*songId*/) const
    {
        return false;
    }

    // The player left the service's app: nothing of it is pending or confirmed any more.
    virtual void forget() = 0;
    // The provider is going away: nothing fires any more.
    virtual void dispose() = 0;

private:
    StreamingPlaybackHost *m_host = nullptr;
};

inline const std::optional<QString> &StreamingPlaybackRules::pendingSongId() const
{
    static const std::optional<QString> none;
    return none;
}

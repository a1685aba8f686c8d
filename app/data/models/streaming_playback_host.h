#pragma once

#include <QString>

#include <optional>

class MusicModel;
class StreamingPlaybackRules;

// A song a service's page shows as playing before the device's first word of it.
struct StreamingPreview {
    QString album;
    QString artist;
    QString coverUrl;
    std::optional<QString> qualityLabel;
    QString songId;
    QString title;
    std::optional<qint64> durationMs;
    std::optional<bool> isFavorite;
};

// The provider as a service's rules reach it for what the service's pages ask: each call acts
// on the provider's state with the rules given.
class StreamingPlaybackHost
{
public:
    virtual void stagePlayback(StreamingPlaybackRules &rules, const MusicModel &music, const QString &songId,
                               const std::optional<QString> &requestId) = 0;
    virtual void deferPlaybackFailure(StreamingPlaybackRules &rules, const QString &songId, const QString &message,
                                      const std::optional<QString> &requestId) = 0;
    virtual void markPlaybackFailed(StreamingPlaybackRules &rules, const QString &songId, const QString &message,
                                    const std::optional<QString> &requestId) = 0;
    virtual void showPreview(StreamingPlaybackRules &rules, const StreamingPreview &preview) = 0;
    virtual bool blocksPauseCommand(const StreamingPlaybackRules &rules,
                                    const std::optional<QString> &packageName) const = 0;
    virtual bool isCurrentSong(const StreamingPlaybackRules &rules, const std::optional<QString> &artist,
                               const QString &title, const std::optional<QString> &songId) const = 0;
    virtual void updateFavoriteStatus(StreamingPlaybackRules &rules, bool isFavorite, const QString &songId) = 0;
    virtual bool rollbackFavoriteStatus(StreamingPlaybackRules &rules, bool expected, bool restore,
                                        const QString &songId) = 0;

protected:
    ~StreamingPlaybackHost() = default;
};

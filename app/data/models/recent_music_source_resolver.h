#pragma once

#include "data/models/music_model.h"

#include <QString>

enum class RecentMusicOrigin { local, appleMusic, netease, kugou, unsupported };

// Which service a recently played entry came from, and its song id there.
class RecentMusicSourceIdentity
{
public:
    RecentMusicSourceIdentity(RecentMusicOrigin origin = RecentMusicOrigin::local, const QString &id = QString())
        : m_origin(origin), m_id(id)
    {
    }
    static RecentMusicSourceIdentity localIdentity() { return {RecentMusicOrigin::local, QString()}; }
    static RecentMusicSourceIdentity unsupportedIdentity() { return {RecentMusicOrigin::unsupported, QString()}; }

    RecentMusicOrigin origin() const { return m_origin; }
    QString id() const { return m_id; }
    bool operator==(const RecentMusicSourceIdentity &o) const { return m_origin == o.m_origin && m_id == o.m_id; }

    // Whether this entry is the track a streaming app plays now, given that app's service song ids
    // (each empty unless the playing track belongs to that service).
    bool matchesServiceSongIds(const QString &appleMusicSongId, const QString &cloudMusicSongId,
                               const QString &kugouHifiSongId) const;

    // Works with the third-party track record, which exposes the three service ids.
    template <typename Info>
    bool matchesThirdParty(const Info *info) const
    {
        if (!info)
            return false;
        return matchesServiceSongIds(QString(info->appleMusicSongId().value_or(QString())),
                                     QString(info->cloudMusicSongId().value_or(QString())),
                                     QString(info->kugouHifiSongId().value_or(QString())));
    }

private:
    RecentMusicOrigin m_origin;
    QString m_id;
};

class RecentMusicSourceResolver
{
public:
    static RecentMusicSourceIdentity resolve(const MusicModel &entry);
    static std::optional<RecentMusicOrigin> _originOfSource(const QString &sourcePlatform);
    static std::optional<RecentMusicSourceIdentity> _resolveVlmMediaPath(const QString &path);
};

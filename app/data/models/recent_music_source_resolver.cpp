/*
 * Works out which streaming service a recently played entry came from and its song id there, and
 * compares that id with the song playing now. resolve trusts a vlmmedia path first, since it names
 * both service and id, and otherwise uses the entry's source platform and source id. An entry with
 * neither is local.
 */
#include "data/models/recent_music_source_resolver.h"

#include <QUrl>

bool RecentMusicSourceIdentity::matchesServiceSongIds(const QString &appleMusicSongId, const QString &cloudMusicSongId,
                                                      const QString &kugouHifiSongId) const
{
    QString serviceId;
    switch (m_origin) {
    case RecentMusicOrigin::appleMusic:
        serviceId = appleMusicSongId;
        break;
    case RecentMusicOrigin::netease:
        serviceId = cloudMusicSongId;
        break;
    case RecentMusicOrigin::kugou:
        serviceId = kugouHifiSongId;
        break;
    case RecentMusicOrigin::local:
    case RecentMusicOrigin::unsupported:
        return false;
    }
    serviceId = serviceId.trimmed();
    // Two empty ids must not match, or an entry without an id would equal a service that is
    // playing nothing.
    return !m_id.isEmpty() && !serviceId.isEmpty() && serviceId == m_id;
}

std::optional<RecentMusicOrigin> RecentMusicSourceResolver::_originOfSource(const QString &sourcePlatform)
{
    const QString s = sourcePlatform.trimmed().toLower();
    if (s == QLatin1String("com.velmora.vlmapplemusic") || s == QLatin1String("apple_music"))
        return RecentMusicOrigin::appleMusic;
    if (s == QLatin1String("com.velmora.vlmcloudmusic") || s == QLatin1String("netease"))
        return RecentMusicOrigin::netease;
    if (s == QLatin1String("com.velmora.kugouhifi") || s == QLatin1String("kugou") || s == QLatin1String("kugou_hifi")
        || s == QLatin1String("kugouhifi"))
        return RecentMusicOrigin::kugou;
    return std::nullopt;
}

std::optional<RecentMusicSourceIdentity> RecentMusicSourceResolver::_resolveVlmMediaPath(const QString &path)
{
    const QUrl url(path.trimmed(), QUrl::StrictMode);
    // nullopt means "not a vlmmedia URL", so resolve may go on to the platform; an unsupported
    // identity ends the search.
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("vlmmedia"))
        return std::nullopt;
    // The leading slash yields an empty first part, dropped below: "/netease/song/12" becomes
    // netease, song, 12.
    QStringList segments = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'));
    if (!segments.isEmpty() && segments.first().isEmpty())
        segments.removeFirst();
    if (segments.size() < 3 || segments[1].compare(QLatin1String("song"), Qt::CaseInsensitive) != 0)
        return RecentMusicSourceIdentity::unsupportedIdentity();
    // An id may itself contain slashes, so the rest is joined again: "/netease/song/a/b" gives
    // "a/b".
    const QString id = segments.mid(2).join(QLatin1Char('/')).trimmed();
    if (id.isEmpty())
        return RecentMusicSourceIdentity::unsupportedIdentity();
    const QString host = url.host().toLower();
    const QString word = segments[0].toLower();
    if (host == QLatin1String("com.velmora.vlmapplemusic") && word == QLatin1String("apple_music"))
        return RecentMusicSourceIdentity(RecentMusicOrigin::appleMusic, id);
    if (host == QLatin1String("com.velmora.vlmcloudmusic") && word == QLatin1String("netease"))
        return RecentMusicSourceIdentity(RecentMusicOrigin::netease, id);
    if (host == QLatin1String("com.velmora.kugouhifi")
        && (word == QLatin1String("kugou") || word == QLatin1String("kugou_hifi") || word == QLatin1String("kugouhifi")))
        return RecentMusicSourceIdentity(RecentMusicOrigin::kugou, id);
    // Host and first segment must name the same service; a mixed pair keeps its id but matches no
    // song.
    return RecentMusicSourceIdentity(RecentMusicOrigin::unsupported, id);
}

RecentMusicSourceIdentity RecentMusicSourceResolver::resolve(const MusicModel &entry)
{
    const auto origin = _originOfSource(entry.sourcePlatform());
    if (const auto fromPath = _resolveVlmMediaPath(entry.path()))
        return *fromPath;
    // Catches vlmmedia paths that strict URL parsing rejected, which would otherwise be classed by
    // platform or as local.
    if (entry.path().trimmed().toLower().startsWith(QLatin1String("vlmmedia://")))
        return RecentMusicSourceIdentity::unsupportedIdentity();
    if (!origin)
        return RecentMusicSourceIdentity::localIdentity();
    return RecentMusicSourceIdentity(*origin, entry.sourceId().trimmed());
}

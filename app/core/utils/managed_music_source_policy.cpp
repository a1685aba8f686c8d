#include "core/utils/managed_music_source_policy.h"

#include <QSet>
#include <QUrl>

QString ManagedMusicSourcePolicy::appId(ManagedMusicSource source)
{
    switch (source) {
    case ManagedMusicSource::kugouHifi:
        return QStringLiteral("com.velmora.kugouhifi");
    case ManagedMusicSource::vlmCloudMusic:
        return QStringLiteral("com.velmora.vlmcloudmusic");
    case ManagedMusicSource::vlmAppleMusic:
        return QStringLiteral("com.velmora.vlmapplemusic");
    }
    return QString();
}

std::optional<ManagedMusicSource> ManagedMusicSourcePolicy::_fromAppId(const QString &n)
{
    if (n == QLatin1String("com.velmora.kugouhifi"))
        return ManagedMusicSource::kugouHifi;
    if (n == QLatin1String("com.velmora.vlmcloudmusic"))
        return ManagedMusicSource::vlmCloudMusic;
    if (n == QLatin1String("com.velmora.vlmapplemusic") || n == QLatin1String("apple_music"))
        return ManagedMusicSource::vlmAppleMusic;
    return std::nullopt;
}

std::optional<ManagedMusicSource> ManagedMusicSourcePolicy::_fromSongPath(const QString &n)
{
    struct Prefix {
        const char *text;
        ManagedMusicSource source;
    };
    static const Prefix prefixes[] = {
        {"external_com.velmora.kugouhifi:", ManagedMusicSource::kugouHifi},
        {"kugouhifi://", ManagedMusicSource::kugouHifi},
        {"external_com.velmora.vlmcloudmusic:", ManagedMusicSource::vlmCloudMusic},
        {"external_com.velmora.vlmapplemusic:", ManagedMusicSource::vlmAppleMusic},
        {"applemusic:song:", ManagedMusicSource::vlmAppleMusic},
        {"applemusic://song/", ManagedMusicSource::vlmAppleMusic},
    };
    for (const Prefix &p : prefixes)
        if (n.startsWith(QLatin1String(p.text)))
            return p.source;
    return std::nullopt;
}

std::optional<ManagedMusicSource> ManagedMusicSourcePolicy::resolveValue(const QString &value)
{
    const QString n = _normalize(value);
    if (n.isEmpty())
        return std::nullopt;
    if (const auto s = _fromAppId(n))
        return s;
    return _fromSongPath(n);
}

std::optional<ManagedMusicSource> ManagedMusicSourcePolicy::resolve(const QString &activeSource, const QString &actualSource,
                                                                    const QString &metadataKeySource,
                                                                    const QString &songPath, const QString &source)
{
    const QString active = _normalize(activeSource);
    if (!active.isEmpty())
        return _fromAppId(active);
    QSet<int> found;
    for (const QString &raw : {metadataKeySource, actualSource, source}) {
        const QString n = _normalize(raw);
        if (n.isEmpty())
            continue;
        if (const auto s = _fromAppId(n)) {
            found.insert(int(*s));
            continue;
        }
        // Another app's package means the track is not one of ours.
        for (const char *prefix : {"com.", "org.", "net.", "io."})
            if (n.startsWith(QLatin1String(prefix)))
                return std::nullopt;
    }
    if (found.size() == 1)
        return ManagedMusicSource(*found.begin());
    if (found.size() > 1)
        return std::nullopt;
    return _fromSongPath(_normalize(songPath));
}

std::optional<QString> ManagedMusicSourcePolicy::rebindManagedPathToActiveSource(const QString &activeSource,
                                                                                 const std::optional<QString> &songId,
                                                                                 const std::optional<QString> &path)
{
    const QString a = _normalize(activeSource);
    const std::optional<QString> p = path ? std::optional<QString>(path->trimmed()) : std::nullopt;
    if (a.isEmpty() || !p || p->isEmpty())
        return p;
    if (resolve(a))
        return p;
    if (!resolveValue(*p))
        return p;
    const QString id = songId.value_or(QString()).trimmed();
    if (id.isEmpty())
        return std::nullopt;
    return QLatin1String("external_") + a + QLatin1Char(':') + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

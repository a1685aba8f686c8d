#include "core/utils/mixed_playback_skip_control_policy.h"

#include "core/utils/managed_music_source_policy.h"

#include <QSet>

namespace {
const QString kOwnPlayer = QStringLiteral("com.velmora.vlmplayer");
}

std::optional<QString> MixedPlaybackSkipControlPolicy::normalizePlaylistSource(const std::optional<QString> &text)
{
    const QString t = text.value_or(QString()).trimmed().toLower();
    if (t.isEmpty())
        return std::nullopt;
    if (const auto managed = ManagedMusicSourcePolicy::resolveValue(t))
        return ManagedMusicSourcePolicy::appId(*managed);
    if (t == QLatin1String("com.velmora.vlmcloudmusic") || t == QLatin1String("com.netease.cloudmusic.iot")
        || t == QLatin1String("netease"))
        return QStringLiteral("com.velmora.vlmcloudmusic");
    if (t == QLatin1String("com.apple.android.music") || t == QLatin1String("com.apple.android.music.classical")
        || t == QLatin1String("applemusic"))
        return QStringLiteral("com.velmora.vlmapplemusic");
    if (t == QLatin1String("com.kugou.playerhd") || t == QLatin1String("kugou"))
        return QStringLiteral("com.velmora.kugouhifi");
    if (t == QLatin1String("local") || t == QLatin1String("local_music") || t == QLatin1String("this_device"))
        return kOwnPlayer;
    return t;
}

std::optional<QString> MixedPlaybackSkipControlPolicy::resolvePlaylistItemSource(const QString &path,
                                                                                 const std::optional<QString> &source)
{
    if (const auto fromSource = normalizePlaylistSource(source))
        return fromSource;
    const QString p = path.trimmed().toLower();
    if (p.isEmpty())
        return std::nullopt;
    if (const auto managed = ManagedMusicSourcePolicy::resolveValue(p))
        return ManagedMusicSourcePolicy::appId(*managed);
    if (p.startsWith(QLatin1String("external_"))) {
        const qsizetype colon = p.indexOf(QLatin1Char(':'));
        if (colon > 9)
            return normalizePlaylistSource(p.mid(9, colon - 9));
    }
    if (p.startsWith(QLatin1Char('/')) || p.startsWith(QLatin1Char('\\')) || p.startsWith(QLatin1String("file:"))
        || p.startsWith(QLatin1String("content:")))
        return kOwnPlayer;
    if (p.size() >= 3 && p[0] >= QLatin1Char('a') && p[0] <= QLatin1Char('z') && p[1] == QLatin1Char(':')
        && (p[2] == QLatin1Char('/') || p[2] == QLatin1Char('\\')))
        return kOwnPlayer;
    return std::nullopt;
}

bool MixedPlaybackSkipControlPolicy::hasMixedPlaylistSources(const QList<std::optional<QString>> &sources)
{
    std::optional<QString> first;
    for (const auto &s : sources) {
        const auto n = normalizePlaylistSource(s);
        if (!n)
            continue;
        if (!first)
            first = n;
        else if (*first != *n)
            return true;
    }
    return false;
}

bool MixedPlaybackSkipControlPolicy::isManagedSkipSource(const std::optional<QString> &text)
{
    const QString t = text.value_or(QString()).trimmed().toLower();
    if (t.isEmpty())
        return false;
    if (ManagedMusicSourcePolicy::resolveValue(t))
        return true;
    static const QSet<QString> others{QStringLiteral("com.velmora.vlmcloudmusic"), QStringLiteral("com.netease.cloudmusic.iot"),
                                      QStringLiteral("com.apple.android.music"),
                                      QStringLiteral("com.apple.android.music.classical"),
                                      QStringLiteral("com.kugou.playerhd")};
    return others.contains(t);
}

MixedPlaybackSkipCommandRoute MixedPlaybackSkipControlPolicy::resolveCommandRoute(const QString &source, bool mixed)
{
    // In a mixed queue the device's own player moves between tracks, whatever app plays the current one.
    if (mixed && isManagedSkipSource(source))
        return {kOwnPlayer, false};
    return {source, true};
}

bool MixedPlaybackSkipControlPolicy::isSkipControlEnabled(bool usable, bool v2, bool mixed, bool capability,
                                                          const QString &source)
{
    if (!usable)
        return false;
    if (mixed && isManagedSkipSource(source))
        return true;
    if (!v2)
        return true;
    return capability;
}

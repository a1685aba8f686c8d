#pragma once

#include <QString>

#include <optional>

// The streaming apps on the device that the app drives through the device's own control protocol.
enum class ManagedMusicSource { kugouHifi, vlmCloudMusic, vlmAppleMusic };

class ManagedMusicSourcePolicy
{
public:
    static QString appId(ManagedMusicSource source);
    static std::optional<ManagedMusicSource> resolveValue(const QString &value);
    static std::optional<ManagedMusicSource> resolve(const QString &activeSource, const QString &actualSource = QString(),
                                                     const QString &metadataKeySource = QString(),
                                                     const QString &songPath = QString(), const QString &source = QString());
    // Re-addresses a managed provider path to the app that actually plays, for the lyric lookup.
    static std::optional<QString> rebindManagedPathToActiveSource(const QString &activeSource,
                                                                  const std::optional<QString> &songId,
                                                                  const std::optional<QString> &path);

    static QString _normalize(const QString &value) { return value.trimmed().toLower(); }
    static std::optional<ManagedMusicSource> _fromAppId(const QString &normalized);
    static std::optional<ManagedMusicSource> _fromSongPath(const QString &normalized);
};

#pragma once

#include <QString>

#include <optional>

// A path in the form used to recognise the same library track.
struct LocalTrackPlaybackPath {
    QString path; // lower case, without track suffix or play-all part
    std::optional<qint64> trackId; // at least 1 when present
};

// Addresses tracks of the device library, including tracks inside CUE sheets and ISO images,
// in the path forms the device understands.
class LocalTrackPathUtils
{
public:
    static bool isSyntheticPlaybackPath(const QString &path);
    static std::optional<qint64> extractTrackId(const QString &path);
    static std::optional<qint64> resolveTrackId(const QString &path, std::optional<qint64> trackId);
    static QString stripTrackSuffix(const QString &path);
    // The single-play command expects "<file>.cue#track<n>".
    static QString buildLegacyCompatiblePlaybackPath(const QString &path, std::optional<qint64> trackId);
    // The play-all command starts at "<path>||<n>".
    static QString buildPlayMusicAllPath(const QString &path, std::optional<qint64> trackId);
    static LocalTrackPlaybackPath parseComparablePlaybackPath(const QString &path, std::optional<qint64> trackId);

    static const char *const _trackSuffixPattern;
    static const char *const _comparableTrackSuffixPattern;
    static bool _isExternalPath(const QString &trimmedPath);
};

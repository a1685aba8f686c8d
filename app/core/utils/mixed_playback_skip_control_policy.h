#pragma once

#include <QList>
#include <QString>

#include <optional>

struct MixedPlaybackSkipCommandRoute {
    QString packageName; // package to address the next or previous command to
    bool includeControlContext = true; // whether the command carries the current app's control context
};

// Next and previous when the device queue mixes library tracks with tracks of the streaming apps.
class MixedPlaybackSkipControlPolicy
{
public:
    static std::optional<QString> normalizePlaylistSource(const std::optional<QString> &text);
    static std::optional<QString> resolvePlaylistItemSource(const QString &path, const std::optional<QString> &source);
    static bool hasMixedPlaylistSources(const QList<std::optional<QString>> &sources);
    static bool isManagedSkipSource(const std::optional<QString> &text);
    static MixedPlaybackSkipCommandRoute resolveCommandRoute(const QString &source, bool mixed);
    static bool isSkipControlEnabled(bool usable, bool v2, bool mixed, bool capability, const QString &source);
};

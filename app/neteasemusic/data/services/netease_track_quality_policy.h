#pragma once

#include "neteasemusic/data/models/netease_track_quality.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// The best quality a song record offers and its Dolby flag. Ordinary tags come first, then the
// highest bit rate, and a spatial tag becomes the level only when nothing else tells.
class NetEaseTrackQualityPolicy {
public:
    using Json = nlohmann::ordered_json;

    static NetEaseTrackQuality resolve(const Json &record);

    static QStringList _values(const Json *value);
    static bool _matches(const QString &value, QLatin1String token);
    struct Row {
        const char *token;
        NetEaseTrackQualityLevel level;
    };
    static std::optional<NetEaseTrackQualityLevel> _ordinaryLevel(const QStringList &values);
    static std::optional<NetEaseTrackQualityLevel> _spatialLevel(const QStringList &values);
    // Whole kilobits per second; 10000 and above is taken as bits per second.
    static qint64 _normalizedBitrate(const Json *value);
};

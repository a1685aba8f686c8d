#pragma once

#include "applemusic/data/models/apple_music_item.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// A song of an Apple Music track list, read like AppleMusicItem and with the same rules (both are
// read in apple_music_item.cpp), with its artist, album and duration.
struct AppleMusicTrack : AppleMusicPlayability {
    QString id;
    QString type;
    QString title;
    QString subtitle;
    QString artistName;
    QString albumName;
    QString artworkUrl;
    QString targetUrl;
    QString durationText;
    qint64 durationMs = 0;

    static AppleMusicTrack fromApi(const nlohmann::ordered_json &object);
    static QList<AppleMusicTrack> fromApiList(const nlohmann::ordered_json &list);

    // A value left out keeps the old one; id, type, artworkUrl, durationText and durationMs are
    // always copied.
    struct Changes {
        std::optional<QString> title = std::nullopt;
        std::optional<QString> subtitle = std::nullopt;
        std::optional<QString> artistName = std::nullopt;
        std::optional<QString> albumName = std::nullopt;
        std::optional<QString> targetUrl = std::nullopt;
        std::optional<QString> playableSongId = std::nullopt;
        std::optional<bool> playabilityKnown = std::nullopt;
        std::optional<bool> hasPlayParameters = std::nullopt;
        std::optional<bool> isPlayable = std::nullopt;
    };
    AppleMusicTrack copyWith(const Changes &changes) const;

    QString resolvedSongId() const;

    // Milliseconds from a number or a decimal text; 0 when absent, not positive, unreadable or
    // beyond the sane bound of a time (PeerTime).
    static qint64 _parseDurationMs(const nlohmann::ordered_json &value);

    bool operator==(const AppleMusicTrack &) const = default;
};

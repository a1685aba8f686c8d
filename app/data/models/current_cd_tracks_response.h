/*
 * Describes the current disc as the device reports it: an envelope, a payload with state and
 * album, and the tracks in it.
 */
#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>

enum class CurrentCdState { reading, ready, noDisc, unsupportedDisc, error };

struct CurrentCdStateWire {
    // Takes a pointer so that a missing key can be passed as null, which reads as error.
    static CurrentCdState fromWireValue(const nlohmann::ordered_json *value);
};

struct CurrentCdTrack {
    qint64 trackNumber = 0;
    QString title;
    QString artist;
    static CurrentCdTrack fromJson(const nlohmann::ordered_json &map);
};

struct CurrentCdPayload {
    // Starts as error, so a payload that was not filled cannot pass for a ready disc.
    CurrentCdState state = CurrentCdState::error;
    std::optional<QString> discId;
    std::optional<QString> albumTitle;
    std::optional<QString> albumArtist;
    bool metadataPending = false;
    QList<CurrentCdTrack> tracks;
    std::optional<QString> message;
    static CurrentCdPayload fromJson(const nlohmann::ordered_json &map);
};

// The reply of the current disc's track list.
struct CurrentCdTracksResponse {
    qint64 code = 0;
    QString message;
    CurrentCdPayload data;
    static CurrentCdTracksResponse fromJson(const nlohmann::ordered_json &map);
    static CurrentCdTracksResponse error(const QString &message);
};

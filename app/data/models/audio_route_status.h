/*
 * Describes the audio routes as nested records: a status owns an input and an output selection,
 * each selection owns its ports, and the gain stands beside them. Parsing starts at the status and
 * passes each JSON section down to the record it belongs to.
 */
#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>

struct AudioPortCapability {
    QString id;
    QString uiType;
    bool available = false;

    static AudioPortCapability fromJson(const nlohmann::ordered_json &map);
    // Shared by the other records here for their flags; a null pointer reads as false.
    static bool _boolFromDynamic(const nlohmann::ordered_json *value);
};

struct AudioRouteSelection {
    std::optional<QString> current;
    bool confirmed = false;
    // Separate from current, so a route can still be named when no current one was reported.
    std::optional<QString> lastKnown;
    QList<AudioPortCapability> ports;

    static AudioRouteSelection fromJson(const nlohmann::ordered_json &map);
};

struct AudioOutputGainStatus {
    bool visible = false;
    bool supported = false;
    // None means the gain is unknown, which is not the same as 0 dB.
    std::optional<qint64> currentDb;
    qint64 minDb = 0;
    qint64 maxDb = 13;
    bool confirmed = false;
    std::optional<QString> error;

    static AudioOutputGainStatus fromJson(const nlohmann::ordered_json &value);
};

// The device's audio routes: selected input and output, their ports and the output gain.
struct AudioRouteStatus {
    QString deviceModel;
    bool decoderConnected = false;
    AudioRouteSelection input;
    AudioRouteSelection output;
    AudioOutputGainStatus outputGain;

    // None unless both "input" and "output" are objects.
    static std::optional<AudioRouteStatus> tryParse(const nlohmann::ordered_json &map);
};

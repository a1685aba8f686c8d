#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <nlohmann/json_fwd.hpp>

// One reading of the player's sound-processing status.
struct SoundProcessingState {
    static constexpr int kBandCount = 10;
    static constexpr int kMinGainDb = -12;
    static constexpr int kMaxGainDb = 12;

    bool supported = false;
    bool toneEqEnabled = false; // the user's switch
    bool toneEqActive = false;  // applied now
    QList<int> toneEqBands = QList<int>(kBandCount, 0);
    bool roomCorrectionEnabled = false;
    bool roomCorrectionActive = false;
    QString roomCorrectionProfileId;
    qint64 roomCorrectionSampleRate = 0;
    qint64 roomCorrectionTapCount = 0;
    qint64 roomCorrectionPreampMillibels = 0;
    qint64 roomCorrectionLatencyFrames = 0;
    bool roomMeasurementActive = false;
    // 3: DSD/DoP, 4: PCM above 192 kHz; other values mean no bypass.
    qint64 bypassReason = 0;

    static SoundProcessingState fromJson(const nlohmann::ordered_json &map);
    // The first ten of an array, clamped to -12..12 and padded with zeros; ten zeros otherwise.
    static QList<int> readBands(const nlohmann::ordered_json *value);
    bool operator==(const SoundProcessingState &) const = default;
};

// What the entry check found out about the player.
enum class SoundProcessingEntryAvailability { available, unsupported, queryFailed };

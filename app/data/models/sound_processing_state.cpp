/*
 * Builds a status record from the player's JSON with the lenient soundjson readers. A missing or
 * unreadable field becomes false, 0 or empty text, so a partial reply still gives a complete
 * record, and the band list has kBandCount entries whatever was sent.
 */
#include "data/models/sound_processing_state.h"

#include "data/models/sound_processing_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace soundjson;

QList<int> SoundProcessingState::readBands(const Json *value)
{
    QList<int> bands;
    bands.reserve(kBandCount);
    if (value && value->is_array()) {
        for (const Json &element : *value) {
            if (bands.size() == kBandCount)
                break;
            // Clamping happens in 64 bits before narrowing to int: 4294967297 becomes 12, whereas
            // narrowing first would make it 1.
            bands.append(int(std::clamp<qint64>(readInt(&element), kMinGainDb, kMaxGainDb)));
        }
    }
    // Fills a short, missing or non-array value: [3, 20, -15] ends as 3, 12, -12 and seven zeros.
    while (bands.size() < kBandCount)
        bands.append(0);
    return bands;
}

SoundProcessingState SoundProcessingState::fromJson(const Json &map)
{
    SoundProcessingState s;
    s.supported = readBool(map, "supported");
    s.toneEqEnabled = readBool(map, "toneEqEnabled");
    s.toneEqActive = readBool(map, "toneEqActive");
    // Goes through find() because readBands takes a pointer; nullptr for a missing key gives a
    // flat curve.
    s.toneEqBands = readBands(find(map, "toneEqBands"));
    s.roomCorrectionEnabled = readBool(map, "roomCorrectionEnabled");
    s.roomCorrectionActive = readBool(map, "roomCorrectionActive");
    s.roomCorrectionProfileId = readText(map, "roomCorrectionProfileId");
    s.roomCorrectionSampleRate = readInt(map, "roomCorrectionSampleRate");
    s.roomCorrectionTapCount = readInt(map, "roomCorrectionTapCount");
    s.roomCorrectionPreampMillibels = readInt(map, "roomCorrectionPreampMillibels");
    s.roomCorrectionLatencyFrames = readInt(map, "roomCorrectionLatencyFrames");
    s.roomMeasurementActive = readBool(map, "roomMeasurementActive");
    s.bypassReason = readInt(map, "bypassReason");
    return s;
}

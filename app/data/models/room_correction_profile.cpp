/*
 * Builds the profile and candidate summaries from JSON objects, one key per field, through the
 * shared soundjson readers. The candidate reader runs the profile reader on the same map, so one
 * flat object feeds both records.
 */
#include "data/models/room_correction_profile.h"

#include "data/models/sound_processing_json.h"

#include <nlohmann/json.hpp>

using namespace soundjson;

RoomCorrectionProfileSummary RoomCorrectionProfileSummary::fromJson(const Json &map)
{
    RoomCorrectionProfileSummary p;
    p.profileId = readText(map, "profileId");
    // Trimmed on reading, so two names that differ only in outer whitespace compare equal in
    // operator==.
    p.name = readText(map, "name").trimmed();
    p.createdAt = readEpochMs(find(map, "createdAtEpochMs"));
    p.sampleRate = readInt(map, "sampleRate");
    p.preampMillibels = readInt(map, "preampMillibels");
    p.tapCount = readInt(map, "tapCount");
    p.calibratedMicrophone = readBool(map, "calibratedMicrophone");
    p.active = readBool(map, "active");
    p.reportAvailable = readBool(map, "reportAvailable");
    p.measurementPointCount = readInt(map, "measurementPointCount");
    p.correctionStartHz = readInt(map, "correctionStartHz");
    p.correctionEndHz = readInt(map, "correctionEndHz");
    return p;
}

RoomCorrectionCandidateSummary RoomCorrectionCandidateSummary::fromJson(const Json &map)
{
    RoomCorrectionCandidateSummary c;
    // The profile's keys stand beside the candidate's own, not under a nested key, so the whole
    // map is passed on.
    c.profile = RoomCorrectionProfileSummary::fromJson(map);
    c.expiresAt = readEpochMs(find(map, "expiresAtEpochMs"));
    c.previousProfileId = readText(map, "previousProfileId");
    c.previewingCandidate = readBool(map, "previewingCandidate");
    return c;
}

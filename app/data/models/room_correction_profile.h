#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// One room-correction profile stored on the player.
struct RoomCorrectionProfileSummary {
    QString profileId;
    QString name; // trimmed
    std::optional<QDateTime> createdAt;
    qint64 sampleRate = 0;
    qint64 preampMillibels = 0;
    qint64 tapCount = 0;
    bool calibratedMicrophone = false;
    bool active = false;
    bool reportAvailable = false;
    qint64 measurementPointCount = 0;
    qint64 correctionStartHz = 0;
    qint64 correctionEndHz = 0;

    static RoomCorrectionProfileSummary fromJson(const nlohmann::ordered_json &map);
    bool operator==(const RoomCorrectionProfileSummary &) const = default;
};

// The correction staged on the player and not yet kept as a profile.
struct RoomCorrectionCandidateSummary {
    RoomCorrectionProfileSummary profile;
    std::optional<QDateTime> expiresAt;
    QString previousProfileId; // the profile it would take the place of
    bool previewingCandidate = false;

    static RoomCorrectionCandidateSummary fromJson(const nlohmann::ordered_json &map);
    bool operator==(const RoomCorrectionCandidateSummary &) const = default;
};

#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace devicesim {

class DeviceSimulator;

// The player's sound processing: the tone equaliser, room correction with its stored
// profiles and the candidate the app uploads, and the acoustic measurement.
struct SimSound {
    // An older firmware answers every sound-processing path as unknown.
    bool supported = true;
    int unsupportedCode = 404; // 404, or 0 as some builds answer
    // Sub-paths (such as "/profile/candidate/commit") refused once each, the state left unchanged.
    QStringList refuseNext;
    bool eqEnabled = false;
    QList<int> bands = QList<int>(10, 0);
    bool roomEnabled = false;
    // 0 none, 3 DSD/DoP, 4 PCM above 192 kHz.
    int bypassReason = 0;
    int maxProfiles = 5;
    int latencyFrames = 2048;

    struct Profile {
        QString profileId;
        QString name;
        qint64 createdAtEpochMs = 0;
        int sampleRate = 48000;
        int preampMillibels = 0;
        int leftTaps = 0;
        int rightTaps = 0;
        nlohmann::ordered_json report = nlohmann::ordered_json::object();
        // The summary keys, with the point count, microphone and band read from the report.
        nlohmann::ordered_json toJson(bool active) const;
    };
    QList<Profile> profiles;
    QString selectedProfileId;
    std::optional<Profile> candidate;
    QString candidatePreviousProfileId; // the profile active when the candidate was staged
    qint64 candidateExpiresAtEpochMs = 0;
    bool previewingCandidate = false;
    int nextProfileNumber = 1;

    // idle, previewing, measuring, paused, completed, cancelled
    QString measurementState = QStringLiteral("idle");
    QString measurementChannel;
    bool levelApproved = false;
    int measurementDurationMs = 0;
    qint64 measuredMs = 0;          // measured before the current run
    QElapsedTimer measurementClock;  // running while measuring
    // The sweep's timing as /measurement/start answers it; none leaves the key out.
    std::optional<int> startDelayMs = 700;
    std::optional<int> tailSilenceMs = 500;
    // The refusal reason (the reply's error) of every /measurement/start while set, such as one naming the volume.
    QString startRefusal;
    // A failure code carried by /measurement/status while set, such as "SWEEP_VOLUME_CHANGED".
    QString failureCode;

    qint64 measuredSoFar() const;
    Profile &addProfile(const QString &name);
    // The status object every sound-processing reply carries.
    nlohmann::ordered_json statusJson() const;
    const Profile *selectedProfile() const;
};

// A report document for a simulated profile: curves of `points` frequencies over 20-1000 Hz.
nlohmann::ordered_json simRoomReport(const QString &profileId, int points = 24, bool calibrated = false, int measurementPoints = 3);

std::shared_ptr<SimSound> installSoundRoutes(DeviceSimulator &sim);

} // namespace devicesim

#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QString>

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
    bool eqEnabled = false;
    QList<int> bands = QList<int>(10, 0);
    bool roomEnabled = false;

    struct Profile {
        QString profileId;
        QString name;
        qint64 createdAtEpochMs = 0;
        int sampleRate = 48000;
        int preampMillibels = 0;
        int leftTaps = 0;
        int rightTaps = 0;
        nlohmann::ordered_json report = nlohmann::ordered_json::object();
        nlohmann::ordered_json toJson() const;
    };
    QList<Profile> profiles;
    QString selectedProfileId;
    std::optional<Profile> candidate;
    int nextProfileNumber = 1;

    // idle, previewing, measuring, paused, completed, cancelled
    QString measurementState = QStringLiteral("idle");
    QString measurementChannel;
    bool levelApproved = false;
    int measurementDurationMs = 0;
    qint64 measuredMs = 0;          // measured before the current run
    QElapsedTimer measurementClock;  // running while measuring

    qint64 measuredSoFar() const;
    Profile &addProfile(const QString &name);
};

std::shared_ptr<SimSound> installSoundRoutes(DeviceSimulator &sim);

} // namespace devicesim

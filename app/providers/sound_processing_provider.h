#pragma once

#include "data/models/room_correction_profile.h"
#include "data/models/room_correction_report.h"
#include "data/models/sound_processing_state.h"

#include <QtCore/QList>
#include <QtCore/QObject>

#include <QCoro/QCoroTask>

#include <nlohmann/json_fwd.hpp>

#include <optional>

class SoundProcessingClient;

// The player's sound processing as one observable object: its status, the stored room
// profiles, the staged candidate, the report of the active profile and the profile limit.
// Every device reply carries the whole status, which replaces the held one; tone-equaliser
// writes reach the player one at a time, in order. Listeners hear changed().
class SoundProcessingProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultMaxProfiles = 5;

    explicit SoundProcessingProvider(SoundProcessingClient &api, QObject *parent = nullptr);
    ~SoundProcessingProvider() override;

    const SoundProcessingState &state() const { return m_state; }
    const std::optional<RoomCorrectionReport> &report() const { return m_report; }
    const QList<RoomCorrectionProfileSummary> &profiles() const { return m_profiles; }
    const std::optional<RoomCorrectionCandidateSummary> &candidate() const { return m_candidate; }
    int maxProfiles() const { return m_maxProfiles; }
    int pendingToneEqWrites() const { return m_pendingToneEqWrites; }

    // The profile whose id is the status's active one.
    std::optional<RoomCorrectionProfileSummary> activeRoomProfile() const;
    // The first entry without a creation time, else the earliest (the earlier entry on a tie).
    std::optional<RoomCorrectionProfileSummary> oldestRoomProfile() const;

    QCoro::Task<bool> refresh();
    QCoro::Task<SoundProcessingEntryAvailability> checkEntryAvailability();
    QCoro::Task<bool> setToneEq(QList<int> bands, bool enabled);
    QCoro::Task<bool> setRoomCorrectionEnabled(bool enabled);
    QCoro::Task<bool> refreshRoomProfiles();
    QCoro::Task<bool> selectRoomProfile(QString profileId);
    QCoro::Task<bool> renameRoomProfile(QString name, QString profileId);
    QCoro::Task<bool> deleteRoomProfile(QString profileId);
    QCoro::Task<bool> refreshRoomCorrectionReport();
    QCoro::Task<bool> stageCandidate(QList<double> leftTaps, QList<double> rightTaps, int sampleRate, int preampMillibels,
                                     QString profileId, QString profileName, nlohmann::ordered_json report);
    QCoro::Task<bool> commitCandidate(QString mode, QString name);
    QCoro::Task<bool> commitCandidateReplacingOldestWhenFull(QString name);
    QCoro::Task<bool> discardCandidate();
    // "combined" goes out as "both". A refusal raises the player's reason.
    QCoro::Task<std::optional<nlohmann::ordered_json>> startMeasurement(QString channel);
    QCoro::Task<> pauseMeasurement();
    QCoro::Task<> finishMeasurement(bool cancel = false);
    QCoro::Task<std::optional<nlohmann::ordered_json>> getMeasurementStatus();
    QCoro::Task<bool> startMeasurementLevelPreview();
    QCoro::Task<bool> confirmMeasurementLevelPreview();
    QCoro::Task<> cancelMeasurementLevelPreview();

    // Back to the state of creation; the profile limit and the write order stay.
    void clear();
    // The app is closing: nothing is announced any more.
    void dispose() { m_disposed = true; }
    bool isDisposed() const { return m_disposed; }

    void _replaceState(const nlohmann::ordered_json &data);

Q_SIGNALS:
    void changed();
    // The tone-equaliser write queue moved on.
    void _toneEqTurnAdvanced();

private:
    void notify();
    bool _accept(const std::optional<nlohmann::ordered_json> &data);
    // The answer adopted while the provider lives; false for none.
    QCoro::Task<bool> _acceptAnswer(QCoro::Task<std::optional<nlohmann::ordered_json>> request);
    // The same, and then the report of the profile now active read again.
    QCoro::Task<bool> _acceptThenReadReport(QCoro::Task<std::optional<nlohmann::ordered_json>> request);
    QCoro::Task<std::optional<nlohmann::ordered_json>> _readStatus(bool probe, bool *adopted);

    SoundProcessingClient &m_api;
    SoundProcessingState m_state;
    std::optional<RoomCorrectionReport> m_report;
    QList<RoomCorrectionProfileSummary> m_profiles;
    std::optional<RoomCorrectionCandidateSummary> m_candidate;
    int m_maxProfiles = kDefaultMaxProfiles;
    int m_pendingToneEqWrites = 0;
    qint64 m_stateGeneration = 0;
    quint64 m_nextToneEqTicket = 0;
    quint64 m_servingToneEqTicket = 0;
    bool m_disposed = false;
};

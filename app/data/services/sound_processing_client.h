#pragma once

#include "data/services/device_http_client.h"

// Sound processing: the tone EQ, room correction and room measurement.
class SoundProcessingClient : public QObject {
public:
    explicit SoundProcessingClient(DeviceHttpClient &http);
    DeviceHttpClient &http() const { return m_http; }

    // Every sound-processing request goes through _requestSoundProcessing; with exposeError set,
    // failures raise (SoundProcessingApiUnsupportedException, StateError or the client failure).
    struct SoundProcessingRequestOptions {
        std::optional<nlohmann::ordered_json> data;  // the POST body; none sends {}
        bool post = false;
        bool exposeError = false;
        bool detectUnsupportedEndpoint = false;
        bool suppressApiCompatibilityNotification = false;
    };
    QCoro::Task<std::optional<nlohmann::ordered_json>> _requestSoundProcessing(QString subPath, SoundProcessingRequestOptions options);
    static bool isUnsupportedSoundProcessingResponse(const std::optional<nlohmann::ordered_json> &reply);
    QCoro::Task<std::optional<nlohmann::ordered_json>> getSoundProcessingStatus(bool capabilityProbe = false);
    QCoro::Task<std::optional<nlohmann::ordered_json>> updateToneEq(QList<int> bands, bool enabled);
    QCoro::Task<std::optional<nlohmann::ordered_json>> setRoomCorrectionEnabled(bool enabled);
    QCoro::Task<std::optional<nlohmann::ordered_json>> getRoomCorrectionProfiles();
    QCoro::Task<std::optional<nlohmann::ordered_json>> getRoomCorrectionReport();
    QCoro::Task<std::optional<nlohmann::ordered_json>> selectRoomCorrectionProfile(QString profileId);
    QCoro::Task<std::optional<nlohmann::ordered_json>> renameRoomCorrectionProfile(QString profileId, QString name);
    QCoro::Task<std::optional<nlohmann::ordered_json>> deleteRoomCorrectionProfile(QString profileId);
    QCoro::Task<std::optional<nlohmann::ordered_json>> stageRoomCorrectionCandidate(QString profileId, QString name, int sampleRate,
                                                                                    int preampMillibels, QList<double> leftTaps,
                                                                                    QList<double> rightTaps, nlohmann::ordered_json report);
    QCoro::Task<std::optional<nlohmann::ordered_json>> commitRoomCorrectionCandidate(QString mode, QString name);
    QCoro::Task<std::optional<nlohmann::ordered_json>> discardRoomCorrectionCandidate();
    QCoro::Task<std::optional<nlohmann::ordered_json>> startRoomMeasurement(QString channel);
    QCoro::Task<std::optional<nlohmann::ordered_json>> pauseRoomMeasurement();
    QCoro::Task<std::optional<nlohmann::ordered_json>> finishRoomMeasurement(bool cancel = false);
    QCoro::Task<std::optional<nlohmann::ordered_json>> getRoomMeasurementStatus();
    QCoro::Task<std::optional<nlohmann::ordered_json>> startRoomMeasurementLevelPreview();
    QCoro::Task<std::optional<nlohmann::ordered_json>> confirmRoomMeasurementLevelPreview();
    QCoro::Task<std::optional<nlohmann::ordered_json>> cancelRoomMeasurementLevelPreview();

private:
    DeviceHttpClient &m_http;
};

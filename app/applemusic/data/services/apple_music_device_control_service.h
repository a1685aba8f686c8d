#pragma once

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <optional>

// The device-side commands of the Apple Music app on the player. Every command gives the
// device's answer unchanged (or none); callers judge it with isSuccess.
class AppleMusicDeviceControlService {
public:
    static AppleMusicDeviceControlService &instance();

    // Jumps to a song of the Apple Music queue the device already holds; a blank id sends nothing.
    QCoro::Task<std::optional<nlohmann::ordered_json>> selectQueueSong(std::optional<qint64> queueIndex, QString songId);

    // True for a code of 1 or 200, as a number or as a text (trimmed); a missing code or answer is false.
    static bool isSuccess(const std::optional<nlohmann::ordered_json> &answer);

    // "am-" + microseconds since the epoch + "-" + a process-wide counter, raised before each id.
    QString _nextRequestId();

private:
    AppleMusicDeviceControlService() = default;
    qint64 m_requestCounter = 0;
};

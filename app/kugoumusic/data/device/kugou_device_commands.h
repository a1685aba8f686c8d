#pragma once

#include "data/services/api_errors.h"
#include "data/services/device_answer.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <optional>

class DeviceHttpClient;

// The commands of the Kugou app on the player, sent through the device client's transport.
// Each returns the device's reply map or none and never raises. Sign-in replies are logged
// masked; the caller keeps any token it reads in SecretStore.
class KugouDeviceCommands {
public:
    using Json = nlohmann::ordered_json;

    static KugouDeviceCommands &instance();
    // The transport the commands go out on; builds nothing.
    static void handOver(DeviceHttpClient &http);

    QCoro::Task<DeviceAnswer> login(bool forceRefresh, std::optional<QString> ip, QString requestId);
    QCoro::Task<DeviceAnswer> authStatus(bool forceRefresh, QString requestId);
    QCoro::Task<DeviceAnswer> authApply(QString deviceId, qint64 expireTime, QString requestId, QString token, qint64 updatedAt,
                                        QString userId);
    QCoro::Task<DeviceAnswer> logout(QString deviceId, QString requestId, QString userId, QString reason);
    QCoro::Task<DeviceAnswer> credentials(QString exponent, QString modulus, QString requestId);
    QCoro::Task<DeviceAnswer> quality(QString requestId, std::optional<QString> ip = std::nullopt);
    QCoro::Task<DeviceAnswer> setQuality(QString qualityKey, QString requestId, QString selectionMode,
                                         std::optional<QString> ip = std::nullopt);
    // Cards, sources and tracks are the JSON forms of the Kugou device records, sent unchanged.
    struct TracksCommand {
        Json card = Json::object();
        Json source = Json::object();
        Json tracks = Json::array();
        QString defaultAlbum;
        QString defaultCoverUrl;
        std::optional<QString> ip;
        QString requestId;
    };
    QCoro::Task<DeviceAnswer> play(TracksCommand command, int currentIndex, std::optional<CancelToken> cancelToken = std::nullopt);
    QCoro::Task<DeviceAnswer> playResult(QString requestId);
    QCoro::Task<DeviceAnswer> listAdd(QString action, TracksCommand command);
    QCoro::Task<DeviceAnswer> biReport(Json event, QString requestId);

private:
    KugouDeviceCommands() = default;
};

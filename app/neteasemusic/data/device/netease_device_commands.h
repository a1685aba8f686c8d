#pragma once

#include "data/services/device_answer.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <optional>

class DeviceHttpClient;

// The commands of the NetEase app on the player, sent through the device client's transport.
// Each returns the device's reply map or none and never raises. Loose card and track maps are
// rewritten into the device's strict shape; none when one is invalid.
class NetEaseDeviceCommands {
public:
    using Json = nlohmann::ordered_json;

    static NetEaseDeviceCommands &instance();
    // The transport the commands go out on; builds nothing.
    static void handOver(DeviceHttpClient &http);

    QCoro::Task<DeviceAnswer> login(bool forceRefresh = false);
    QCoro::Task<DeviceAnswer> play(Json card, QString defaultCoverUrl, QString requestId, Json tracks, int currentIndex = 0,
                                   QString defaultAlbum = QString(), std::optional<QString> ip = std::nullopt);
    QCoro::Task<DeviceAnswer> listAdd(QString action, std::optional<QString> ip, Json card, QString defaultAlbum, QString defaultCoverUrl,
                                      std::optional<QString> sourceId, std::optional<QString> sourceResourceType, Json tracks);
    QCoro::Task<DeviceAnswer> playbackQuality();
    QCoro::Task<DeviceAnswer> setPlaybackQuality(QString qualityKey);

    static std::optional<Json> _normalizePlayCard(const Json &card);
    static std::optional<Json> _normalizePlayTrack(const Json &track);
    static std::optional<Json> _normalizeListAddCard(const Json &card);
    static std::optional<Json> _normalizeListAddTrack(const Json &track, int position);

private:
    NetEaseDeviceCommands() = default;
};

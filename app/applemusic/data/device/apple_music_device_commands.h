#pragma once

#include "data/services/device_answer.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>

class DeviceHttpClient;

// The commands of the Apple Music app on the player, sent through the device client's
// transport. Each returns the device's reply map or none and never raises. Song data travels
// under extra_ keys. The sign-in read runs on a client of its own under the caller's overall
// limit and gives {code 408, "登录超时"} when the limit ends first.
class AppleMusicDeviceCommands {
public:
    using Json = nlohmann::ordered_json;

    static AppleMusicDeviceCommands &instance();
    // The transport the commands go out on; builds nothing.
    static void handOver(DeviceHttpClient &http);

    QCoro::Task<DeviceAnswer> login(std::optional<QString> ip = std::nullopt, std::optional<std::chrono::milliseconds> timeLimit = std::nullopt,
                                    bool forceRefresh = false);
    struct Song {
        QString songId;
        QString title;
        QString artist;
        QString album;
        QString artworkUrl;
        QString targetUrl;
        QString durationText;
        QString source;
        QString requestId;
        bool playabilityKnown = false;
        bool hasPlayParameters = false;
        bool isPlayable = false;
    };
    // Each list is a JSON array (element i describes song i) or a single text.
    struct SongLists {
        Json songIds;
        Json titles;
        Json artists;
        Json albums;
        Json artworks;
        Json targetUrls;
        Json durations;
        Json playabilityKnown;
        Json hasPlayParameters;
        Json isPlayable;
        std::optional<qint64> songMode;
        QString source;
        QString requestId;
    };
    QCoro::Task<DeviceAnswer> play(Song song);
    QCoro::Task<DeviceAnswer> playlist(SongLists lists, std::optional<qint64> startIndex = std::nullopt);
    QCoro::Task<DeviceAnswer> listAdd(SongLists lists);
    QCoro::Task<DeviceAnswer> queueSelect(std::optional<qint64> queueIndex, QString requestId, QString songId);

private:
    AppleMusicDeviceCommands() = default;
};

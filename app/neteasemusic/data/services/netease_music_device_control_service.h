#pragma once

#include "neteasemusic/data/models/netease_open_api_card.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <optional>

// The commands that make the player's cloud-music app play what the user picked. The form of a
// command follows the version of the device's cloud-music service: from 1.0.6 on, a song of a
// playlist, album or other source is sent as the source's id with the song to start; older
// services get the song itself. The version is asked once and kept.
class NetEaseMusicDeviceControlService {
public:
    using Json = nlohmann::ordered_json;

    static NetEaseMusicDeviceControlService &instance();

    struct SingleOptions {
        bool forceLegacy = false;
        // The card's category when not given.
        std::optional<QString> sourceCategory;
        std::optional<QString> sourceId;
        std::optional<QString> sourceTitle;
        std::optional<QString> sourceSubtitle;
        std::optional<QString> sourceCoverUrl;
    };
    // The device's answer, or none when nothing was sent or the command failed.
    QCoro::Task<std::optional<Json>> playSingleFromCard(NetEaseOpenApiCard card, SingleOptions options);
    QCoro::Task<std::optional<Json>> playSingleFromCard(NetEaseOpenApiCard card);

    QCoro::Task<bool> supportsSourceIdPlayMode();
    QCoro::Task<bool> _supportsSourceIdPlayModeByVersion(bool forceRefresh = false);
    // Forgets the device's service version and the mode it allows.
    void clearDeviceCapabilityCache();
    // The last version text the device reported, or none.
    const std::optional<QString> &deviceServiceVersion() const { return _deviceServiceVersion; }

    // code (or status when code is absent) of 1, 100 or 200, as a number or a trimmed text.
    static bool isSuccess(const std::optional<Json> &answer);
    // extSongId trimmed, else id trimmed.
    static QString resolveSongIdFromCard(const NetEaseOpenApiCard &card);
    // The source categories the device accepts; anything else is none.
    static std::optional<QString> _normalizeSourceCategory(const std::optional<QString> &category);
    static QString _buildRequestId(const QString &songId);

private:
    NetEaseMusicDeviceControlService() = default;
    std::optional<QString> _deviceServiceVersion;
    std::optional<bool> _sourceIdPlayModeSupported;
};

#pragma once

#include <QtCore/QString>

#include <optional>

// A song of another app's catalogue to mark as a favourite on the player.
struct DeviceExternalFavorite {
    std::optional<QString> album;
    std::optional<QString> artist;
    std::optional<QString> coverUrl;
    int flag = 1;
    QString songId;
    QString songName;
    QString songPath;
    QString source;
};

#pragma once

#include "data/models/music_model.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// The home screen's process-wide song preview: the first page of each device's library in name
// order, kept in memory for the life of the app so the songs tab shows it at once.
class HomeScreen {
public:
    // A copy of the songs cached for the device, or none when nothing (or an empty list) is.
    static std::optional<QList<MusicModel>> getCachedSongs(const QString &sn);
    static void setCachedSongs(const QString &sn, const QList<MusicModel> &songs);
    static void clearCachedSongs();
};

#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <utility>

// Requests whose replies come back over the WebSocket without a request key: each kind keeps its
// requests in insertion order and a reply resolves the newest one.
struct DevicePendingSongFavorite {
    QString songName;
    QString songPath; // as the caller gave it, track suffix included
    bool isFavorite = false;
    qint64 timestamp = 0;
};

struct DevicePendingAlbumFavorite {
    QString albumName;
    QString artistName;
    bool isFavorite = false;
    qint64 timestamp = 0;
};

struct DevicePendingArtistFollow {
    QString artistName;
    bool isFollowed = false;
    qint64 timestamp = 0;
};

struct DevicePendingQueueAdd {
    QString songName;
    QString songPath;
    qint64 timestamp = 0;
};

// Keyed by the request's pending key, oldest first.
template <typename T>
using DevicePendingMap = QList<std::pair<QString, T>>;

#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <memory>

namespace devicesim {

class DeviceSimulator;

// What the player can browse and play from besides its library: local and USB storage, the
// network shares it knows, WebDAV, the cloud drive, the file favourites, the CD in its drive,
// and the apps installed on it.
struct SimStorage {
    struct Server {
        QString name;
        QString address;
        QString type = QStringLiteral("SMB");
        QString user;
        QString password;
        bool allowsGuest = false;
        bool loggedIn = false;
    };
    struct Folder {
        QString name;
        QString path;
        QStringList files;  // file names inside the folder
        QString available;  // free and total space of a volume, as the device formats them
        QString total;
        bool omitScanPath = false;  // the listing gives no scan path for this folder
    };
    struct Favorite {
        qint64 id = 0;
        QString sourceType = QStringLiteral("LOCAL");
        QString name;
        QString path;  // the folder the favourite points at
    };
    struct CdTrack {
        int number = 0;
        QString title;
        QString artist;
    };

    QList<Server> servers;
    // Folder trees by parent: "" is the storage root, a server address is that server's root,
    // "webdav" the WebDAV root; every other key is the path of a listed folder.
    QMap<QString, QList<Folder>> folders;
    QString currentPath;  // where "go_back" climbs from (the last listing of any client)
    QMap<QString, QString> currentPathByClient;  // the last listing of each client (its "ip")
    QStringList failingListings;  // listings that answer a failure (folder keys or paths)
    bool bareServerList = false;  // /server/list answers a bare JSON list instead of the envelope
    bool webDavConfigured = true;
    bool cloudSignedIn = true;
    QList<nlohmann::ordered_json> cloudPlays;
    QList<nlohmann::ordered_json> webDavPlays;
    QList<Favorite> favorites;
    int favoritePageSize = 100;  // the device's own page size when smaller than the app's limit
    QList<nlohmann::ordered_json> favoritePlays;
    QString cdState = QStringLiteral("ready");  // reading, ready, no_disc, unsupported_disc
    QString discId = QStringLiteral("cd-7f3a21");
    QString discTitle = QStringLiteral("Kind of Blue");
    QString discArtist = QStringLiteral("Miles Davis");
    QList<CdTrack> cdTracks;
    int cdPlaying = 0;
    // The /apps/search groups as the device sends them, mixed shapes included.
    nlohmann::ordered_json apps;
    QStringList launched;  // "kind|package" of every app launch command
    bool refuseLaunches = false;  // the player answers every app launch with a refusal

    SimStorage();
};

struct SimPlayback;

// A "fileStorage" play-all: the music files of the folder become the player's queue (as raw rows),
// starting at the given file. False when the folder holds no music.
bool queueFileFolder(const SimStorage &storage, SimPlayback &playback, const QString &folder, const QString &startPath);

} // namespace devicesim

/*
 * Declares a coroutine client that groups the player's storage calls behind one borrowed
 * DeviceHttpClient. The request methods return a QCoro task carrying a typed response or a plain
 * bool, so a caller has to co_await the task to see the result. Strings and lists come in by
 * value, which lets a suspended call keep its own copies after the caller's variables are gone.
 */
#pragma once

#include "data/models/current_cd_play_response.h"
#include "data/models/current_cd_tracks_response.h"
#include "data/models/file_favorite_browse_response.h"
#include "data/models/file_favorite_play_response.h"
#include "data/models/file_favorites_response.h"
#include "data/models/folder_list_response.h"
#include "data/models/server_list_response.h"
#include "data/services/device_http_client.h"
#include <QtCore/QStringList>

// Storage: network servers and their folders, cloud and WebDAV playback, file favourites and the CD.
class StorageClient : public QObject {
public:
    explicit StorageClient(DeviceHttpClient &http);
    DeviceHttpClient &http() const { return m_http; }

    // None raises; the share password travels in the query key the device reads and is never logged.
    QCoro::Task<ServerListResponse> getServerList();
    // The arguments default to nullopt, so trailing ones can be left out; nullopt and an empty
    // string remain two different inputs.
    QCoro::Task<FolderListResponse> getFolderList(std::optional<QString> folder = std::nullopt, std::optional<QString> serverIp = std::nullopt,
                                                  std::optional<QString> serverName = std::nullopt,
                                                  std::optional<QString> serverType = std::nullopt);
    QCoro::Task<ServerOperationResponse> loginServerFolder(QString serverAddress, bool anonymous, QString password, QString userName);
    QCoro::Task<ServerOperationResponse> addServerFolder(QString serverAddress, bool anonymous, QString password, QString userName);
    QCoro::Task<bool> checkCloudLogin();
    QCoro::Task<bool> playCloudMusic(QString cloudId, QStringList fileIds, QString songName);
    QCoro::Task<bool> playWebDavMusic(QString filePath, QStringList filePaths, QString songName);
    QCoro::Task<FileFavoritesResponse> getFileFavorites();
    // cursor and nodeRef have no default: a caller with nothing to give passes std::nullopt.
    QCoro::Task<FileFavoriteBrowseResponse> browseFileFavorite(std::optional<QString> cursor, qint64 favoriteId,
                                                               std::optional<QString> nodeRef);
    QCoro::Task<FileFavoritePlayResponse> playFileFavorite(qint64 favoriteId, QString nodeRef);
    QCoro::Task<CurrentCdTracksResponse> getCurrentCdTracks();
    QCoro::Task<CurrentCdPlayResponse> playCurrentCdTrack(QString discId, qint64 trackNumber);

private:
    // Borrowed, not owned: the HTTP client has to outlive this object and its unfinished tasks.
    DeviceHttpClient &m_http;
};

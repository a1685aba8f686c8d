#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

struct FolderItem {
    QString name = QStringLiteral("未知文件夹");
    QString path;
    QString scanPath;
    std::optional<QString> availableString;
    std::optional<QString> totalString;
    std::optional<bool> isScan;
    static FolderItem fromJson(const nlohmann::ordered_json &map);
    QString toString() const;
};

struct FileItem {
    QString name = QStringLiteral("未知文件");
    QString filesPath;
    static FileItem fromJson(const nlohmann::ordered_json &map);
    QString toString() const;
};

// A folder listing of local storage, a mounted server or WebDAV.
struct FolderListResponse {
    QList<FolderItem> folders;
    QList<FileItem> files;
    bool isSuccess = false;
    bool hasExplicitSuccess = false;
    QString message;
    QString errorCode;

    // Never throws: a malformed listing is logged and gives defaultValue().
    static FolderListResponse fromJson(const nlohmann::ordered_json &map);
    static FolderListResponse defaultValue();
    static std::optional<bool> _readExplicitSuccess(const nlohmann::ordered_json &map);
    bool isEmpty() const { return folders.isEmpty() && files.isEmpty(); }
    bool isWebDavNotConfigured() const { return errorCode == QLatin1String("webdav_not_configured"); }
    QString toString() const;
};

struct ServerModel {
    QString servername;
    QString serveradd;
    qint64 isLogin = 0;
    QString serverType = QStringLiteral("NFS");
    static ServerModel fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
    QString toString() const;
};

struct ServerListResponse {
    bool isSuccess = false;
    QString message = QStringLiteral("获取服务器列表失败");
    QList<ServerModel> data;
    static ServerListResponse fromJson(const nlohmann::ordered_json &value);
    static ServerListResponse defaultValue() { return {}; }
};

struct ServerOperationResponse {
    qint64 code = 0;
    QString message = QStringLiteral("操作失败");
    bool data = false;
    bool isSuccess = false;
    static ServerOperationResponse fromJson(const nlohmann::ordered_json &map);
    static ServerOperationResponse defaultValue() { return {}; }
    QString toString() const;
};

struct FileFavorite {
    qint64 id = 0;
    QString sourceType = QStringLiteral("LOCAL");
    QString displayName;
    QString displayPath;
    std::optional<QString> sourceLabel;
    static FileFavorite fromJson(const nlohmann::ordered_json &map);
};

struct FileFavoritesResponse {
    QList<FileFavorite> items;
    bool isSuccess = false;
    bool browseSupported = false;
    bool playSupported = false;
    QString message;
    static FileFavoritesResponse fromJson(const nlohmann::ordered_json &map);
    static FileFavoritesResponse error() { return {}; }
};

struct FileFavoriteNode {
    QString name;
    QString nodeRef;
    QString displayPath;
    static FileFavoriteNode fromJson(const nlohmann::ordered_json &map);
};

struct FileFavoriteBrowseResponse {
    QList<FileFavoriteNode> folders;
    QList<FileFavoriteNode> files;
    bool isSuccess = false;
    QString currentNodeRef;
    bool hasMore = false;
    std::optional<QString> nextCursor;
    QString message;
    static FileFavoriteBrowseResponse fromJson(const nlohmann::ordered_json &map);
    static FileFavoriteBrowseResponse error() { return {}; }
};

struct FileFavoritePlayResponse {
    bool isSuccess = false;
    QString message;
    static FileFavoritePlayResponse fromJson(const nlohmann::ordered_json &map);
    static FileFavoritePlayResponse error() { return {}; }
};

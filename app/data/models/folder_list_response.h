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

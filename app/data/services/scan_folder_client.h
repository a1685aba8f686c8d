#pragma once

#include "data/models/music_model.h"
#include "data/models/music_response.h"
#include "data/models/scan_folder_model.h"
#include "data/services/device_http_client.h"

// Scan folders, their scan-sync commands and progress, and a folder's songs.
class ScanFolderClient : public QObject {
public:
    explicit ScanFolderClient(DeviceHttpClient &http);
    DeviceHttpClient &http() const { return m_http; }

    // None raises: the list reads give ScanFolderListResponse::defaultValue() on any failure.
    QCoro::Task<ScanFolderListResponse> getScanFolderList();
    QCoro::Task<ScanFolderListResponse> getScanFolderListV2();
    QCoro::Task<ScanFolderListResponse> sendScanSyncV2Command(QString operation, QString path,
                                                              std::optional<QString> commandId = std::nullopt,
                                                              std::optional<qint64> expectedGeneration = std::nullopt);
    QCoro::Task<std::optional<nlohmann::ordered_json>> getScanProgress(QString scanPath);
    QCoro::Task<bool> scanFolder(QString path);
    QCoro::Task<bool> scanDelFolder(QString path);
    // One page of 200 songs of a scan folder, within 60 s from the call.
    QCoro::Task<ScanMusicListResponse> getScanMusicList(QString scanFolder, QString scanPath, int page);
    static nlohmann::ordered_json _scanSyncCommandBody(const QString &operation, const QString &path, const QString &clientId,
                                                       const QString &commandId, std::optional<qint64> expectedGeneration);
    // In Chinese mode the device's English scan statuses are shown in Chinese.
    static nlohmann::ordered_json _localizeScanFolderListResponse(const nlohmann::ordered_json &body);
    static nlohmann::ordered_json _localizeScanFolderItem(const nlohmann::ordered_json &item);
    static bool _isChineseMode();
    // The progress record of one folder in a /scan/progress reply, or none.
    static std::optional<nlohmann::ordered_json> _pickScanProgress(const nlohmann::ordered_json &reply, const QString &scanPath);
    // Trim, then drop trailing slashes one at a time while two characters or more are left.
    static QString _normalizeScanPath(const QString &path);

private:
    DeviceHttpClient &m_http;
};

#pragma once

#include "data/models/scan_folder_model.h"
#include "providers/scan_command_result.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>

class MdnsDeviceProvider;
class QTimer;

// The current player's scan folders: the scan, rescan and delete commands, and the progress of
// each folder as the player reports it (pushed or read), keyed by the normalised folder path.
// Reports of an earlier scan, of a deleted folder or out of order are set aside; the provider
// that owns it is notified of every change.
class DeviceScanFolders {
public:
    explicit DeviceScanFolders(MdnsDeviceProvider &provider) : m_provider(provider) {}

    QCoro::Task<ScanCommandResult> scanFolderWithResult(bool isNewFolder, QString path);
    QCoro::Task<bool> scanFolderViaWebSocket(QString path, bool isNewFolder = false);
    QCoro::Task<bool> scanDelFolderViaWebSocket(QString path);
    void beginScanProgressSession(const QString &path);
    void confirmScanProgressSession(const QString &path);
    void cancelScanProgressSession(const QString &path);
    void clearScanProgress(const QString &path);
    int getScanProgress(const QString &path) const;
    std::optional<qint64> getScanNumberOrNull(const QString &path) const;
    std::optional<ScanProgressSnapshot> getScanSnapshot(const QString &path) const;
    bool isScanCommandPending(const QString &path) const;
    bool isScanInProgress(const QString &path) const;
    bool isScanCompleted(const QString &path) const;
    bool supportsScanSyncV2() const;
    QCoro::Task<bool> requestScanProgressViaHttp(QString path);
    QCoro::Task<ScanFolderListResponse> getScanFolderListV2();
    void reconcilePendingScanState(const QString &path, bool stillScanning);
    void reconcileScanFolderPaths(const QStringList &paths);
    std::optional<QString> scanSyncEpoch() const { return m_scanSyncEpoch; }
    qint64 scanListRevision() const { return m_scanListRevision; }
    static QString _normalizeScanPath(const QString &path);

    // A progress report the player pushed.
    void _handleScanProgressUpdate(const nlohmann::ordered_json &message);

private:
    struct PendingScanGeneration {
        QString clientCommandId;
        std::optional<QString> sessionId;
        qint64 revision = 0;
        std::optional<QString> syncEpoch;
        qint64 generation = 0;
        bool isConfirmed = false;
        bool hasDroppedStaleValues = false;
    };
    struct ScanGenerationTombstone {
        std::optional<QString> sessionId;
        qint64 revision = 0;
        std::optional<QString> syncEpoch;
        qint64 generation = 0;
        bool hasNoReference = false;
    };

    QCoro::Task<ScanCommandResult> _sendScanSyncV2Command(std::optional<qint64> expectedGeneration, QString operation, QString path,
                                                          std::optional<QString> clientCommandId);
    void _applyScanSyncV2Response(const ScanFolderListResponse &response);
    bool _applyOrderedScanSnapshot(const ScanProgressSnapshot &snapshot, bool emitCallback = true, bool notify = true);
    void _applyScanProgressUpdate(const QString &path, qint64 percent, const std::optional<QString> &scanFile, std::optional<qint64> count);
    void _scheduleEmptyScanCompletion(const QString &path, const std::optional<QString> &scanFile);
    void _cancelPendingScanCompletion(const QString &path);
    void _clearScanProgressInternal(const QString &path);
    void _clearAllScanProgressInternal();
    void _storeTombstone(const QString &key, std::optional<qint64> expectedGeneration);
    bool _reconcileScanFolderPaths(const QStringList &paths);
    void _emitScanProgress(const QString &path, qint64 percent, const std::optional<QString> &scanFile, std::optional<qint64> count);

    MdnsDeviceProvider &m_provider;
    QHash<QString, qint64> m_scanProgressByPath;
    QSet<QString> m_completedScanPaths;
    QHash<QString, qint64> m_scanNumberByPath;
    QHash<QString, ScanProgressSnapshot> m_scanSnapshots;
    QHash<QString, PendingScanGeneration> m_pendingScanGenerations;
    QHash<QString, ScanGenerationTombstone> m_scanTombstones;
    QHash<QString, qint64> m_scanStartTimes;      // monotonic ms
    QHash<QString, qint64> m_scanCompletionTimes; // monotonic ms
    QHash<QString, QTimer *> m_emptyScanCompletionTimers;
    std::optional<QString> m_scanSyncEpoch;
    qint64 m_scanListRevision = 0;
    std::shared_ptr<struct SharedScanList> m_scanSnapshotRequest;
    int m_scanSessionCounter = 0;
};

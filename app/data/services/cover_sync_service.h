#pragma once

#include "data/models/cover_response.h"
#include "data/models/music_model.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class CoverClient;
class MusicDatabase;

// The device calls of the cover and photo sync: batch requests of text maps.
struct MediaSyncDeviceApi {
    using Items = QList<QMap<QString, QString>>;
    std::function<QCoro::Task<CoverResponse>(Items)> getMusicCovers;
    std::function<QCoro::Task<SingerPhotoResponse>(Items)> getSingerPhotos;

    // The requests through the device client: multipart forms posted to the cover and photo endpoints.
    static MediaSyncDeviceApi deviceClient();
    // The device client these requests go through; builds nothing.
    static void handOver(CoverClient &covers);
    static QCoro::Task<CoverResponse> requestCovers(Items items);
    static QCoro::Task<SingerPhotoResponse> requestSingerPhotos(Items items);
};

// The directory the synced files go under; the application's own data folder on the desktop.
QString mediaSyncBaseDirectory();

// Downloads missing covers of the device's songs in small batches and keeps them as files.
class CoverSyncService : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxSongsPerRun = 200;
    static constexpr int kSongsPerRequest = 5;

    static CoverSyncService &instance();
    CoverSyncService(MusicDatabase *database = nullptr, MediaSyncDeviceApi api = MediaSyncDeviceApi::deviceClient());

    QCoro::Task<> startSync(QString deviceSn);
    void stopSync();
    bool isSyncing() const { return _isSyncing; }
    // Completes when the active run has ended (at once when none runs).
    QCoro::Task<> waitForIdle();

    std::function<void()> onCoversUpdated;
    std::function<void()> onSyncComplete;

    void setBaseDirectory(const QString &dir) { m_baseDirectory = dir; }
    void setBatchPause(std::chrono::milliseconds pause) { m_pause = pause; }

Q_SIGNALS:
    void idle();

private:
    QCoro::Task<> _startSyncProcess();
    QCoro::Task<> _processBatch(QList<MusicModel> songs);
    void _updateLocalPaths(const QList<MusicModel> &songs);

    MusicDatabase *m_database;
    MediaSyncDeviceApi m_api;
    bool _isSyncing = false;
    std::optional<QString> _deviceSn;
    std::optional<QString> _coverDirectoryPath;
    QString m_baseDirectory;
    std::chrono::milliseconds m_pause{300};
};

// Downloads missing artist photos in batches and keeps them as files.
class SingerPhotoSyncService : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxArtistsPerRun = 100;
    static constexpr int kArtistsPerRequest = 10;

    static SingerPhotoSyncService &instance();
    SingerPhotoSyncService(MusicDatabase *database = nullptr, MediaSyncDeviceApi api = MediaSyncDeviceApi::deviceClient());

    QCoro::Task<> startSync(QString deviceSn);
    void stopSync();
    bool isSyncing() const { return _isSyncing; }
    QCoro::Task<> waitForIdle();
    void setBaseDirectory(const QString &dir) { m_baseDirectory = dir; }
    void setBatchPause(std::chrono::milliseconds pause) { m_pause = pause; }

Q_SIGNALS:
    void idle();

private:
    QCoro::Task<> _startSyncProcess();
    void _saveSingerPhotos(const QList<SingerPhotoItem> &items, QMap<QString, QString> *saved);

    MusicDatabase *m_database;
    MediaSyncDeviceApi m_api;
    bool _isSyncing = false;
    std::optional<QString> _deviceSn;
    std::optional<QString> _photoDirectoryPath;
    QString m_baseDirectory;
    std::chrono::milliseconds m_pause{300};
};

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

// What the cover and the artist photo syncs share: one run at a time for one device, its files
// kept in a folder of their own below the base directory.
class MediaSyncService : public QObject
{
    Q_OBJECT
public:
    QCoro::Task<> startSync(QString deviceSn);
    void stopSync();
    bool isSyncing() const { return _isSyncing; }
    // Completes when the active run has ended (at once when none runs).
    QCoro::Task<> waitForIdle();
    void setBaseDirectory(const QString &dir) { m_baseDirectory = dir; }
    void setBatchPause(std::chrono::milliseconds pause) { m_pause = pause; }

Q_SIGNALS:
    void idle();

protected:
    // The log lines and the folder that tell the syncs apart.
    struct Texts {
        QString running, subdirectory, what, listFailed, nothingMissing, starting, stopped;
    };
    MediaSyncService(MusicDatabase *database, MediaSyncDeviceApi api, Texts texts);
    // Whether anything of the device still lacks its file; may throw.
    virtual bool _anyMissing(const QString &deviceSn) = 0;
    virtual QCoro::Task<> _startSyncProcess() = 0;

    MusicDatabase *m_database;
    MediaSyncDeviceApi m_api;
    bool _isSyncing = false;
    std::optional<QString> _deviceSn;
    std::optional<QString> _directoryPath;
    QString m_baseDirectory;
    std::chrono::milliseconds m_pause{300};
    Texts m_texts;
};

// Downloads missing covers of the device's songs in small batches and keeps them as files.
class CoverSyncService : public MediaSyncService
{
public:
    static constexpr int kMaxSongsPerRun = 200;
    static constexpr int kSongsPerRequest = 5;

    static CoverSyncService &instance();
    CoverSyncService(MusicDatabase *database = nullptr, MediaSyncDeviceApi api = MediaSyncDeviceApi::deviceClient());

    std::function<void()> onCoversUpdated;
    std::function<void()> onSyncComplete;

private:
    bool _anyMissing(const QString &deviceSn) override;
    QCoro::Task<> _startSyncProcess() override;
    QCoro::Task<> _processBatch(QList<MusicModel> songs);
    void _updateLocalPaths(const QList<MusicModel> &songs);
};

// Downloads missing artist photos in batches and keeps them as files.
class SingerPhotoSyncService : public MediaSyncService
{
public:
    static constexpr int kMaxArtistsPerRun = 100;
    static constexpr int kArtistsPerRequest = 10;

    static SingerPhotoSyncService &instance();
    SingerPhotoSyncService(MusicDatabase *database = nullptr, MediaSyncDeviceApi api = MediaSyncDeviceApi::deviceClient());

private:
    bool _anyMissing(const QString &deviceSn) override;
    QCoro::Task<> _startSyncProcess() override;
    void _saveSingerPhotos(const QList<SingerPhotoItem> &items, QMap<QString, QString> *saved);
};

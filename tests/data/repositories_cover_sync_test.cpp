/*
 * Runs the cover and singer photo sync services against a simulated device and an in-memory
 * database, then checks the files written, the paths stored and the requests sent. Songs come from
 * the simulator through the real repository, are saved under one serial number, and the services
 * work from what the database still lists as needing a picture. The simulator lives for the whole
 * class, while databases, services and temporary folders belong to single tests. URL building,
 * failed batches and the reading of reply records are checked without the simulator.
 */
#include "core/database/database_helper.h"
#include "core/utils/music_cover_url_builder.h"
#include "data/models/json_value_readers.h"
#include "data/models/service_info.h"
#include "data/repositories/music_database.h"
#include "data/repositories/music_repository.h"
#include "data/services/device_clients.h"
#include "data/services/cover_sync_service.h"

#include "device_simulator.h"
#include "sim_music_routes.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <nlohmann/json.hpp>

#include <QtTest/QtTest>

using namespace std::chrono_literals;

namespace {
// The simulator binds this address and the client is pointed at the same one, so both uses must
// change together.
const QString kAddress = QStringLiteral("127.0.0.153");
const QString kSn = QStringLiteral("VLM0000001");
} // namespace

class RepositoriesCoverSyncTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<devicesim::DeviceSimulator> sim;

    QCoro::Task<> loadLibrary(MusicResponse &out)
    {
        // The repository must be initialized before the list is read; getMusicList raises a
        // StateError otherwise.
        MusicRepository repo;
        co_await repo.initialize();
        out = co_await repo.getMusicList(0, 12);
    }

    // The service is taken by reference and must outlive the coroutine, while the serial number is
    // copied into the coroutine frame. Waiting for idle after the start lets the caller count
    // requests and files once the batches are over.
    QCoro::Task<> runCovers(CoverSyncService &service, QString sn)
    {
        co_await service.startSync(sn);
        co_await service.waitForIdle();
    }

    QCoro::Task<> runPhotos(SingerPhotoSyncService &service, QString sn)
    {
        co_await service.startSync(sn);
        co_await service.waitForIdle();
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kAddress);
        config.songs = 12;
        sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*sim);
        QString error;
        QVERIFY2(sim->start(&error), qPrintable(error));
        // DeviceClients is reached through a shared instance, so the repository and the services
        // built later talk to the simulator without being handed a client.
        DeviceClients::instance().http().init();
        DeviceClients::instance().http().setMdnsDevice(ServiceInfo::fromAddress(kAddress, QStringLiteral("sim")));
    }
    void cleanupTestCase()
    {
        sim->stop();
        sim.reset();
    }

    void coverUrls()
    {
        QVERIFY(!MusicCoverUrlBuilder::build(std::nullopt, QStringLiteral("http://h:5000")));
        QVERIFY(!MusicCoverUrlBuilder::build(QStringLiteral("  "), QStringLiteral("http://h:5000")));
        // A full URL needs no base address: blanks around it are trimmed, the scheme is matched
        // whatever its case, and the text keeps its capitals.
        QCOMPARE(MusicCoverUrlBuilder::build(QStringLiteral(" HTTPS://x/a.jpg "), QString()), std::optional<QString>(QStringLiteral("HTTPS://x/a.jpg")));
        // A device path becomes a query value, so its slashes turn into %2F, the blank into + and
        // the one Chinese character into its three UTF-8 bytes. The slash at the end of the base
        // is not doubled.
        QCOMPARE(MusicCoverUrlBuilder::build(QStringLiteral("/m/a b/封.jpg"), QStringLiteral("http://h:5000/")),
                 std::optional<QString>(QStringLiteral("http://h:5000/music/cover?path=%2Fm%2Fa+b%2F%E5%B0%81.jpg")));
        QVERIFY(!MusicCoverUrlBuilder::build(QStringLiteral("/m/a.jpg"), QString()));
        // The characters /, : and ? each become an underscore, which keeps the artist name from
        // adding folders to the path.
        QCOMPARE(MusicCoverUrlBuilder::singerPhotoFileName(QStringLiteral("A/B:C?")), QStringLiteral("singer_A_B_C_.jpg"));
        QVERIFY(MusicCoverUrlBuilder::coverFileName(QStringLiteral("x"), QStringLiteral("/a.jpg"))
                != MusicCoverUrlBuilder::coverFileName(QStringLiteral("x"), QStringLiteral("/b.jpg")));
    }

    void coversAndPhotosFromTheDevice()
    {
        MusicResponse library;
        VH_RUN_CORO(loadLibrary(library));
        QCOMPARE(library.data.size(), 12);
        // The helper and the database are declared before the services that hold a pointer to the
        // database, so they are destroyed after them.
        DatabaseHelper helper(QStringLiteral(":memory:"));
        MusicDatabase db(helper);
        // Two songs of one name with different covers must keep their own files.
        QList<MusicModel> songs = library.data;
        songs.append(MusicModel::Builder(QStringLiteral("dup.flac"), QStringLiteral("/m/x/dup.flac"))
                         .set(MusicModel::Text::title, songs[0].title()).set(MusicModel::Text::coverArt, QStringLiteral("/cover/other.jpg"))
                         .build());
        db.saveMusicList(kSn, songs);

        QTemporaryDir support;
        CoverSyncService covers(&db);
        covers.setBaseDirectory(support.path());
        covers.setBatchPause(10ms);
        int updates = 0, completes = 0;
        covers.onCoversUpdated = [&updates] { ++updates; };
        covers.onSyncComplete = [&completes] { ++completes; };
        // The library load has already used the simulator, so the log is emptied to count the
        // sync's own requests.
        sim->http().clearRequests();
        VH_RUN_CORO(runCovers(covers, kSn));
        // Thirteen songs, the twelve loaded and the added one, go out in batches of up to five: 5
        // + 5 + 3 makes three requests.
        QCOMPARE(sim->requests(QStringLiteral("/music/cover")).size(), 3);
        QCOMPARE(completes, 1);
        QVERIFY(updates >= 1);
        QVERIFY(!covers.isSyncing());
        QVERIFY(db.songsNeedingCovers(kSn).isEmpty());
        const auto first = db.localCoverPath(kSn, songs[0].name(), songs[0].path());
        const auto dup = db.localCoverPath(kSn, QStringLiteral("dup.flac"), QStringLiteral("/m/x/dup.flac"));
        QVERIFY(first && dup && *first != *dup);
        QFile file(*first);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The picture served for a song contains its cover path, so this shows that the file
        // belongs to this song and not to a neighbour in the batch.
        QVERIFY(file.readAll().contains(songs[0].coverArt()->toUtf8()));
        QVERIFY(first->startsWith(support.path() + QStringLiteral("/covers/")));

        // A second start finds nothing to do and sends nothing.
        sim->http().clearRequests();
        VH_RUN_CORO(runCovers(covers, kSn));
        QCOMPARE(sim->requests(QStringLiteral("/music/cover")).size(), 0);

        // Photos share the base directory with the covers but go to their own subfolder. The
        // request log was last emptied before the second cover run.
        SingerPhotoSyncService photos(&db);
        photos.setBaseDirectory(support.path());
        photos.setBatchPause(10ms);
        VH_RUN_CORO(runPhotos(photos, kSn));
        QVERIFY(!sim->requests(QStringLiteral("/music/singer/photo")).isEmpty());
        QVERIFY(db.artistsNeedingPhotos(kSn).isEmpty());
        // The pair holds the photo path as its second part; a song without a track id is looked up
        // with 0.
        const auto found = db.localPaths(kSn, songs[0].name(), songs[0].path(), songs[0].trackId().value_or(0));
        QVERIFY(found && found->second.startsWith(support.path() + QStringLiteral("/singer_photos/singer_")));
        QVERIFY(QFile::exists(found->second));
    }

    void failedBatchesEndOnlyTheBatch()
    {
        DatabaseHelper helper(QStringLiteral(":memory:"));
        MusicDatabase db(helper);
        QList<MusicModel> songs;
        for (int i = 0; i < 12; ++i)
            songs.append(MusicModel::Builder(QStringLiteral("s%1").arg(i), QStringLiteral("/m/%1.flac").arg(i))
                             .set(MusicModel::Text::coverArt, QStringLiteral("/c/%1.jpg").arg(i)).build());
        db.saveMusicList(kSn, songs);
        QList<int> batchSizes;
        MediaSyncDeviceApi api;
        // Stands in for the device: it notes the size of each batch and returns the default reply,
        // which brings no covers.
        api.getMusicCovers = [&batchSizes](MediaSyncDeviceApi::Items items) -> QCoro::Task<CoverResponse> {
            batchSizes.append(int(items.size()));
            co_return CoverResponse::defaultValue();
        };
        QTemporaryDir support;
        CoverSyncService covers(&db, api);
        covers.setBaseDirectory(support.path());
        covers.setBatchPause(1ms);
        VH_RUN_CORO(runCovers(covers, kSn));
        // Twelve songs split into 5, 5 and 2. The second and third batches are still sent after
        // the first one failed, and the twelve songs stay listed as needing covers, so a later
        // sync can try them again.
        QCOMPARE(batchSizes, (QList<int>{5, 5, 2}));
        QCOMPARE(db.songsNeedingCovers(kSn).size(), 12);
    }

    void replyRecords()
    {
        using Json = nlohmann::ordered_json;
        // Reading is strict about types: a data entry that is a number and a code sent as text
        // both raise RecordReadError. A missing coverContent, as in the third reply, only leaves
        // the field empty.
        QVERIFY_THROWS_EXCEPTION(RecordReadError, CoverResponse::fromJson(Json{{"code", 1}, {"message", "m"}, {"data", Json::array({1})}}));
        QVERIFY_THROWS_EXCEPTION(RecordReadError, SingerPhotoResponse::fromJson(Json{{"code", "1"}, {"message", "m"}, {"data", Json::array()}}));
        const auto photos = SingerPhotoResponse::fromJson(Json{{"code", 1}, {"message", "m"}, {"data", Json::array({Json{{"artistName", "A"}}})}});
        QVERIFY(!photos.data[0].coverContent);
        QCOMPARE(CoverResponse::defaultValue().message, QStringLiteral("获取封面失败"));
    }
};

VH_TEST_CLASS(RepositoriesCoverSyncTest)
#include "repositories_cover_sync_test.moc"

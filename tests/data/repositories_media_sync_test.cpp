/*
 * Checks when singer photos and covers are asked for again, using a clock that the test moves by
 * hand and device calls replaced by lambdas. The photo cache is driven through several preload
 * rounds, and the names it asked for show what it remembered. The sync manager is then run over
 * both sync services and an in-memory database, where the number of cover requests shows whether a
 * sync was let through. No test waits for real time to pass to reach a retry.
 */
#include "core/database/database_helper.h"
#include "data/repositories/music_database.h"
#include "data/services/media_sync_manager.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

namespace {
ArtistItem artist(const QString &name, const QString &photo)
{
    ArtistItem a;
    a.name = name;
    a.singerPhoto = photo;
    return a;
}
} // namespace

class RepositoriesMediaSyncTest : public QObject
{
    Q_OBJECT

private:
    // The result tells whether the round brought a new photo: true when Ana's is stored, false
    // when nothing was asked.
    QCoro::Task<> preload(SingerPhotoCacheService &cache, QList<ArtistItem> artists, bool &result)
    {
        result = co_await cache.preload(artists);
    }

private Q_SLOTS:
    void photoCache()
    {
        qint64 now = 1000;
        int requests = 0;
        QStringList asked;
        // Gives three kinds of answer: a photo for Ana, text that is not base64 for Bo, and no
        // content for Cy. The lambda refers to the counters above it, so they are declared before
        // the cache that calls it.
        auto fetch = [&](MediaSyncDeviceApi::Items items) -> QCoro::Task<SingerPhotoResponse> {
            ++requests;
            SingerPhotoResponse r;
            r.code = 1;
            r.message = QStringLiteral("ok");
            for (const auto &i : items) {
                const QString name = i.value(QStringLiteral("artistName"));
                asked.append(name);
                // The name comes back with blanks and the content has a data URL prefix; the cache
                // must trim the one and strip the other to store the bytes of "ana".
                if (name == QLatin1String("Ana"))
                    r.data.append({QStringLiteral(" Ana "), QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(QByteArray("ana").toBase64())});
                else if (name == QLatin1String("Bo"))
                    r.data.append({name, QStringLiteral("***")});
                else
                    r.data.append({name, std::nullopt});
            }
            co_return r;
        };
        SingerPhotoCacheService cache(fetch, [&now] { return now; });
        bool result = true;
        // An artist with a blank photo path or a blank name is dropped before the fetch, so not
        // even an empty request goes out.
        VH_RUN_CORO(preload(cache, {artist("X", "  "), artist(" ", "/p")}, result));
        QVERIFY(!result);
        QCOMPARE(requests, 0);

        VH_RUN_CORO(preload(cache, {artist(" Ana ", "/a.jpg"), artist("Bo", "/b.jpg"), artist("Cy", "/c.jpg")}, result));
        QVERIFY(result);
        QCOMPARE(cache.get(QStringLiteral("Ana ")), std::optional<QByteArray>(QByteArray("ana")));
        QVERIFY(!cache.get(QStringLiteral("Bo")));
        // The name was given as " Ana " and is asked for as "Ana", so names are trimmed on the way
        // out too.
        QCOMPARE(asked, (QStringList{"Ana", "Bo", "Cy"}));

        // Failed and empty answers wait 30 s; cached ones are never asked again.
        asked.clear();
        now += 10000;
        VH_RUN_CORO(preload(cache, {artist("Ana", "/a.jpg"), artist("Bo", "/b.jpg"), artist("Cy", "/c.jpg")}, result));
        QVERIFY(!result);
        QVERIFY(asked.isEmpty());
        // The clock is now 40 s past the failed round, beyond the 30 s wait, so Bo and Cy are
        // asked for again while Ana comes from the cache.
        now += 30000;
        VH_RUN_CORO(preload(cache, {artist("Ana", "/a.jpg"), artist("Bo", "/b.jpg"), artist("Cy", "/c.jpg")}, result));
        QCOMPARE(asked, (QStringList{"Bo", "Cy"}));
    }

    void smartSyncGate()
    {
        DatabaseHelper helper(QStringLiteral(":memory:"));
        MusicDatabase db(helper);
        qint64 now = 0;
        int coverRequests = 0;
        MediaSyncDeviceApi api;
        // The default reply brings no cover, so the song keeps needing one. That way an unchanged
        // count can only come from the gate and not from finished work.
        api.getMusicCovers = [&coverRequests](MediaSyncDeviceApi::Items) -> QCoro::Task<CoverResponse> {
            ++coverRequests;
            co_return CoverResponse::defaultValue();
        };
        api.getSingerPhotos = [](MediaSyncDeviceApi::Items) -> QCoro::Task<SingerPhotoResponse> { co_return SingerPhotoResponse::defaultValue(); };
        QTemporaryDir dir;
        CoverSyncService covers(&db, api);
        SingerPhotoSyncService photos(&db, api);
        covers.setBaseDirectory(dir.path());
        photos.setBaseDirectory(dir.path());
        covers.setBatchPause(std::chrono::milliseconds(1));
        photos.setBatchPause(std::chrono::milliseconds(1));
        MediaSyncManager manager(&covers, &photos, &db, [&now] { return now; });
        db.saveMusicList(QStringLiteral("SN1"), {MusicModel::Builder(QStringLiteral("a"), QStringLiteral("/a"))
                                                     .set(MusicModel::Text::coverArt, QStringLiteral("/c.jpg")).build()});
        VH_RUN_CORO(manager.startSmartSync(QStringLiteral("SN1")));
        // The batches can outlast startSmartSync, so the count is read once the cover service is
        // idle.
        VH_RUN_CORO(covers.waitForIdle());
        QCOMPARE(coverRequests, 1);
        // Ten minutes after the first sync the gate is still closed. The next step brings the
        // clock to 70 minutes, where a sync is let through and the count becomes 2.
        now += 10 * 60 * 1000;
        VH_RUN_CORO(manager.startSmartSync(QStringLiteral("SN1")));
        VH_RUN_CORO(covers.waitForIdle());
        QCOMPARE(coverRequests, 1);
        now += 60 * 60 * 1000;
        VH_RUN_CORO(manager.startSmartSync(QStringLiteral("SN1")));
        VH_RUN_CORO(covers.waitForIdle());
        QCOMPARE(coverRequests, 2);
        // An unknown device's table does not exist: nothing to do, nothing sent.
        VH_RUN_CORO(manager.startSmartSync(QStringLiteral("SN2")));
        QCOMPARE(coverRequests, 2);
        // Stops the services while the database and the lambdas they use still exist.
        manager.stopAllSync();
    }
};

VH_TEST_CLASS(RepositoriesMediaSyncTest)
#include "repositories_media_sync_test.moc"

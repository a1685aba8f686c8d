/*
 * Runs the per-device music tables through MusicDatabase on an in-memory database, then reads the
 * same tables through the coroutine repositories. song() builds the rows, and its path rule,
 * /m/album/name, is what the cover path calls must repeat to hit a row. Each test creates its own
 * DatabaseHelper and fills it before querying, so no rows pass between tests. Within a test the
 * order matters: later checks count on the flags and paths that earlier calls wrote.
 */
#include "core/database/database_helper.h"
#include "data/repositories/favorite_repository.h"
#include "data/repositories/music_database.h"
#include "data/repositories/music_repository.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <nlohmann/json.hpp>

#include <QtTest/QtTest>

namespace {
MusicModel song(const QString &name, const QString &album, const QString &artist, int favorite = 0, int addalbum = 0,
                int followed = 0, qint64 trackId = 0)
{
    MusicModel::Builder b(name, QStringLiteral("/m/") + album + QLatin1Char('/') + name);
    b.set(MusicModel::Text::album, album).set(MusicModel::Text::artist, artist).set(MusicModel::Text::title, name);
    b.set(MusicModel::Int::isFavorite, favorite).set(MusicModel::Int::addalbum, addalbum);
    b.set(MusicModel::Int::isArtistFollowed, followed);
    // A track id of 0 leaves the field unset on the model instead of storing a zero.
    if (trackId)
        b.set(MusicModel::Int::trackId, trackId);
    return b.build();
}
// The colon and the dash cannot stay in the table name: this serial number maps to
// music_data_AA_BB_01, which tablesAndQueries() checks.
const QString kSn = QStringLiteral("AA:BB-01");
} // namespace

class MusicDbTablesTest : public QObject
{
    Q_OBJECT

private:
    // Results go out through references, because the plain QtTest checks expand to a bare return,
    // which a coroutine may not contain. The serial number is taken by value, so the coroutine
    // frame owns it across the awaits; the referenced locals must outlive the run.
    QCoro::Task<> favourites(FavoriteRepository &repo, QString sn, int &albums, QStringList &artists, int &songs, QString &error)
    {
        try {
            albums = int((co_await repo.getFavoriteAlbums(sn)).size());
            artists = co_await repo.getFavoriteArtists(sn);
            songs = int((co_await repo.getFavoriteSongs(sn)).size());
        } catch (const std::exception &e) {
            // Stops at the first call that throws, so the outputs of later calls keep their
            // earlier values and the message tells which query failed.
            error = QString::fromUtf8(e.what());
        }
    }

    QCoro::Task<> withLocalPaths(MusicRepository &repo, QList<MusicModel> in, QList<MusicModel> &out)
    {
        co_await repo.initialize();
        out = co_await repo.updateMusicListWithLocalPaths(kSn, in);
    }

private Q_SLOTS:
    void tablesAndQueries()
    {
        DatabaseHelper helper(QStringLiteral(":memory:"));
        // Declared after helper and therefore destroyed before it, since it is built on that
        // helper.
        MusicDatabase db(helper);
        // Blue gets two songs with the album and artist flags set, of which just "a" is a
        // favourite. Red gets three songs without those flags, one of them the favourite "100%".
        db.saveMusicList(kSn, {song("a", "Blue", "Ana", 1, 1, 1), song("b", "Blue", "Ana", 0, 1, 1), song("c", "Red", "Bo"),
                               song("100%", "Red", "Bo", 1), song("d", "Red", "Bo", 0, 0, 0, 2)});
        QVERIFY(helper.tableExists(QStringLiteral("music_data_AA_BB_01")).valueOr(false));

        const auto albums = db.getFavoriteAlbums(kSn);
        QCOMPARE(albums.size(), 1);
        QCOMPARE(albums[0].value(QStringLiteral("album")), QStringLiteral("Blue"));
        // songCount covers the album's songs, not its favourites: "a" and "b" give 2 although "b"
        // is not a favourite.
        QCOMPARE(albums[0].value(QStringLiteral("songCount")), QStringLiteral("2"));
        QCOMPARE(db.getFavoriteArtists(kSn), QStringList{QStringLiteral("Ana")});
        QCOMPARE(db.getFavoriteMusicList(kSn).size(), 2);
        QCOMPARE(db.getMusicListByAlbum(kSn, QStringLiteral("Red")).size(), 3);
        // The keyword matches literally: "%" is not a wildcard.
        QCOMPARE(db.searchMusic(kSn, QStringLiteral(" 100% ")).size(), 1);
        QCOMPARE(db.searchMusic(kSn, QStringLiteral("%")).size(), 1);
        // The keyword is trimmed first, as " 100% " above shows, and a blank one finds nothing
        // instead of matching each row.
        QVERIFY(db.searchMusic(kSn, QStringLiteral("  ")).isEmpty());

        // Favourites were "a" and "100%", so adding "c" makes 3. The row is found from a freshly
        // built model, not from one the database returned.
        db.updateMusicFavoriteStatus(kSn, song("c", "Red", "Bo"), true);
        QCOMPARE(db.getFavoriteMusicList(kSn).size(), 3);
        db.updateArtistFollowedStatus(kSn, QStringLiteral("Bo"), true);
        QCOMPARE(db.getFavoriteArtists(kSn), (QStringList{QStringLiteral("Ana"), QStringLiteral("Bo")}));
        db.updateAlbumAddAlbumStatus(kSn, QStringLiteral("Blue"), 0);
        QVERIFY(db.getFavoriteAlbums(kSn).isEmpty());

        // A second save keeps what was found locally.
        db.setLocalCoverPath(kSn, QStringLiteral("a"), QStringLiteral("/m/Blue/a"), QStringLiteral("/covers/a.jpg"));
        db.saveMusicList(kSn, {song("a", "Blue", "Ana")});
        QCOMPARE(db.localCoverPath(kSn, QStringLiteral("a"), QStringLiteral("/m/Blue/a")),
                 std::optional<QString>(QStringLiteral("/covers/a.jpg")));
        // A device that has no table yet reads as an empty list, not as an error.
        QVERIFY(db.getMusicListByAlbum(QStringLiteral("other-device"), QStringLiteral("Red")).isEmpty());
    }

    void hostileSerialNumbersNameNoOtherTable()
    {
        DatabaseHelper helper(QStringLiteral(":memory:"));
        MusicDatabase db(helper);
        db.saveMusicList(QStringLiteral("x\"; DROP TABLE t; --"), {song("a", "A", "B")});
        const auto tables = helper.getAllMusicDataTables().valueOr({});
        // valueOr() turns a failed listing into an empty list, so this size check has to come
        // before first(), which needs at least one element.
        QCOMPARE(tables.size(), 1);
        QVERIFY(tables.first().startsWith(QStringLiteral("music_data_x")));
        // With no letter or digit in it, the serial number is refused by an exception, even though
        // there are no songs to save.
        QVERIFY_THROWS_EXCEPTION(MusicDatabaseError, db.saveMusicList(QStringLiteral("\"';"), {}));
    }

    void repositoriesOnTheCache()
    {
        DatabaseHelper helper(QStringLiteral(":memory:"));
        MusicDatabase db(helper);
        db.saveMusicList(kSn, {song("a", "Blue", "Ana", 1, 1, 1), song("t", "Blue", "Ana", 0, 0, 0, 3)});
        db.setSingerPhotoPath(kSn, QStringLiteral("Ana"), QStringLiteral("/photos/ana.jpg"));
        db.setLocalCoverPath(kSn, QStringLiteral("t"), QStringLiteral("/m/Blue/t"), QStringLiteral("/covers/t.jpg"));

        FavoriteRepository favorites(&db);
        // Starting at -1 keeps a count that was never assigned from passing as a real result.
        int albums = -1, songs = -1;
        QStringList artists;
        QString error;
        VH_RUN_CORO(favourites(favorites, kSn, albums, artists, songs, error));
        QCOMPARE(error, QString());
        QCOMPARE(albums, 1);
        QCOMPARE(songs, 1);
        // The prefix is that of the album query, the first of the three, so the failure surfaced
        // there and the other two were not reached.
        VH_RUN_CORO(favourites(favorites, QStringLiteral("'\""), albums, artists, songs, error));
        QVERIFY2(error.startsWith(QStringLiteral("获取收藏专辑失败: ")), qPrintable(error));

        MusicRepository repo;
        // The database is handed over before the run, because withLocalPaths() begins by awaiting
        // initialize().
        repo.setDatabase(&db);
        QList<MusicModel> out;
        // "t" is stored and has a cover path, and its artist has a photo, so the model gains both.
        // "zz" is not in the table: it stays in the list at its place, without a local path.
        VH_RUN_CORO(withLocalPaths(repo, {song("t", "Blue", "Ana", 0, 0, 0, 3), song("zz", "X", "Y")}, out));
        QCOMPARE(out.size(), 2);
        QCOMPARE(out[0].localPath(), std::optional<QString>(QStringLiteral("/covers/t.jpg")));
        QCOMPARE(out[0].singerPhoto(), std::optional<QString>(QStringLiteral("/photos/ana.jpg")));
        QVERIFY(!out[1].localPath());
    }
};

VH_TEST_CLASS(MusicDbTablesTest)
#include "music_db_tables_test.moc"

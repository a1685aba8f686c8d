/*
 * Loads favourite albums, artists and songs from an in-memory database and checks the lists, the
 * loading flags and the notifications. One provider serves the whole test and the counts in seen
 * add up from step to step, so inserting or moving a load shifts the numbers expected after it.
 */
#include "providers/favorite_provider.h"

#include "core/database/database_helper.h"
#include "data/repositories/music_database.h"

#include "support/test_registry.h"

#include <QCoro/QCoroTask>
#include <QtTest/QtTest>

namespace {

// The three integers mark the song, its album and its artist separately, so one row can count for
// any mix of the three lists.
MusicModel song(const QString &name, const QString &album, const QString &artist, int favorite, int addalbum, int followed)
{
    MusicModel::Builder b(name, QStringLiteral("/m/") + album + QLatin1Char('/') + name);
    b.set(MusicModel::Text::album, album).set(MusicModel::Text::artist, artist).set(MusicModel::Text::title, name);
    b.set(MusicModel::Int::isFavorite, favorite).set(MusicModel::Int::addalbum, addalbum).set(MusicModel::Int::isArtistFollowed, followed);
    return b.build();
}

const QString kSn = QStringLiteral("VLM0000077");

// Each notification with the loading flags seen at that moment.
struct Seen {
    bool albums;
    bool artists;
};

} // namespace

class FavoriteProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadsPerDevice()
    {
        DatabaseHelper helper(QStringLiteral(":memory:"));
        MusicDatabase db(helper);
        // Songs a and b both have addalbum set on Blue, which gives one album with songCount 2
        // although b is not a favourite song. The followed flag on a and c gives Ana and Bo, and
        // isFavorite on a and c gives two songs. Row d has no flag and must appear nowhere.
        db.saveMusicList(kSn, {song("a", "Blue", "Ana", 1, 1, 1), song("b", "Blue", "Ana", 0, 1, 0), song("c", "Red", "Bo", 1, 0, 1),
                               song("d", "Gold", "Cy", 0, 0, 0)});
        FavoriteProvider provider(&db, nullptr);
        QList<Seen> seen;
        // The flags are read inside the signal, because after waitFor returns they are down again.
        // A normal load adds two entries, one with its flag up and one with it down.
        connect(&provider, &FavoriteProvider::changed, this,
                [&] { seen.append({provider.isLoadingAlbums(), provider.isLoadingArtists()}); });

        QCoro::waitFor(provider.loadFavoriteAlbums(kSn));
        QCOMPARE(seen.size(), 2);
        QVERIFY(seen[0].albums && !seen[1].albums);
        QCOMPARE(provider.favoriteAlbums().size(), 1);
        QCOMPARE(provider.favoriteAlbums().first().value(QStringLiteral("album")), QStringLiteral("Blue"));
        QCOMPARE(provider.favoriteAlbums().first().value(QStringLiteral("songCount")), QStringLiteral("2"));

        QCoro::waitFor(provider.loadFavoriteArtists(kSn));
        QCOMPARE(seen.size(), 4);
        QVERIFY(seen[2].artists && !seen[3].artists);
        QCOMPARE(provider.favoriteArtists(), (QStringList{"Ana", "Bo"}));

        QCoro::waitFor(provider.loadFavoriteSongs(kSn));
        QCOMPARE(seen.size(), 6);
        QCOMPARE(provider.favoriteSongs().size(), 2);

        // An empty SN only notifies.
        QCoro::waitFor(provider.loadFavoriteAlbums(QString()));
        QCOMPARE(seen.size(), 7);
        QCOMPARE(provider.favoriteAlbums().size(), 1);

        // A device without a table has no favourites.
        QCoro::waitFor(provider.loadFavoriteArtists(QStringLiteral("VLM0000078")));
        QVERIFY(provider.favoriteArtists().isEmpty());

        // A failed load (an SN that names no table) logs and keeps the last lists.
        QCoro::waitFor(provider.loadFavoriteAlbums(QStringLiteral("\"';")));
        QCoro::waitFor(provider.loadFavoriteSongs(QStringLiteral("\"';")));
        QCOMPARE(provider.favoriteAlbums().size(), 1);
        QCOMPARE(provider.favoriteSongs().size(), 2);
        // The last album load failed, so this shows that the error path lowers the flag as well.
        QVERIFY(!provider.isLoadingAlbums());
    }
};

VH_TEST_CLASS(FavoriteProviderTest)

#include "favorite_provider_test.moc"

#include "applemusic/presentation/widgets/apple_music_song_links.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

// A song's way to its album and artist: the album number and title read from its web address
// (expected values taken from Python's urllib.parse), and the artist's name id.
class AppleMusicSongLinksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void albumFromAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::newRow("slug and number") << "https://music.example.com/cn/album/some-name/512?i=77" << "512" << "some name";
        QTest::newRow("number only") << "https://music.example.com/cn/album/512" << "512" << "512";
        QTest::newRow("no album segment") << "https://music.example.com/cn/song/x/77" << "" << "Fallback";
        QTest::newRow("encoded slug, later segment") << "https://music.example.com/cn/album/%E6%B5%B7%E9%A3%8E-blue/9001/x?i=1" << "9001"
                                                     << QStringLiteral("海风 blue");
        QTest::newRow("no all-digit segment") << "https://music.example.com/album/name/x12?i=3" << "" << "name";
        QTest::newRow("relative") << "/album/caf%C3%A9-au-lait/7" << "7" << QStringLiteral("café au lait");
        QTest::newRow("blank") << "  " << "" << "Fallback";
    }
    void albumFromAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, id);
        QFETCH(QString, title);
        QCOMPARE(AppleMusicSongLinks::_extractAlbumIdFromDeeplink(address), id);
        QCOMPARE(AppleMusicSongLinks::_extractAlbumTitleFromDeeplink(address, QStringLiteral(" Fallback ")), title);
        const std::optional<AppleMusicItem> album = AppleMusicSongLinks::albumItemFor(address, QStringLiteral("Fallback"), QStringLiteral(" Mia "), QString());
        QCOMPARE(album.has_value(), !id.isEmpty());
        if (album) {
            QCOMPARE(album->id, id);
            QCOMPARE(album->type, QStringLiteral("albums"));
            QCOMPARE(album->subtitle, QStringLiteral("Mia"));
            QCOMPARE(album->typeLabel, QStringLiteral("专辑"));
        }
        QCOMPARE(AppleMusicSongLinks::_extractAlbumTitleFromDeeplink(QStringLiteral("x"), QStringLiteral(" ")), QStringLiteral("专辑"));
    }

    void artistFromName()
    {
        QCOMPARE(AppleMusicSongLinks::syntheticArtistId(QStringLiteral("Blue  Harbour"), QStringLiteral("1440")), QStringLiteral("artist_blue_harbour_1440"));
        QCOMPARE(AppleMusicSongLinks::syntheticArtistId(QStringLiteral(" Blue \t Harbour Trio "), QStringLiteral("9")),
                 QStringLiteral("artist_blue_harbour_trio_9"));
        QVERIFY(!AppleMusicSongLinks::artistItemFor(QStringLiteral("  "), QStringLiteral("1"), QString(), QString()));
        const std::optional<AppleMusicItem> artist
            = AppleMusicSongLinks::artistItemFor(QStringLiteral("Mia"), QStringLiteral("1"), QStringLiteral("https://a/1.jpg"), QStringLiteral("https://b"));
        QVERIFY(artist);
        QCOMPARE(artist->type, QStringLiteral("artists"));
        QCOMPARE(artist->subtitle, QStringLiteral("艺人"));
        QCOMPARE(artist->artworkUrl, QStringLiteral("https://a/1.jpg"));
        QVERIFY(artist->isPlayable && !artist->playabilityKnown);
    }
};
VH_TEST_CLASS(AppleMusicSongLinksTest)

#include "apple_music_song_links_test.moc"

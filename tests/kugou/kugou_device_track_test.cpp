/*
 * Builds tracks, cards and sources, turns them into JSON and compares the bytes with a literal.
 * The helper song supplies one track with deliberately awkward fields, and text dumps the ordered
 * JSON, so a moved key fails just like a wrong value. trackJson covers the track's own form and
 * its validity rule. The cards table covers each card factory, the track made from a card, and the
 * source object.
 */
#include "kugoumusic/data/models/kugou_device_track.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

// dump() writes no spaces and leaves non-ASCII text as UTF-8, so the expected literals can hold
// Chinese text directly.
QByteArray text(const json &value) { return QByteArray::fromStdString(value.dump()); }

// The padded id, blank album and zero duration are there on purpose: the expected JSON has a
// trimmed id and neither an album nor a duration key. Tidying these values would remove those
// checks.
KugouDeviceTrack song(bool favourite)
{
    KugouDeviceTrack t;
    t.id = QStringLiteral(" 32041 ");
    t.title = QStringLiteral("So What");
    t.artist = QStringLiteral("Miles Davis");
    t.album = QStringLiteral("  ");
    t.coverUrl = QStringLiteral("http://img/1.jpg");
    t.qualityLabel = QStringLiteral("SQ");
    t.duration = 0;
    t.isFavorite = favourite;
    return t;
}

} // namespace

// The JSON forms the player's Kugou app reads: key order, trimming and the optional keys.
class KugouDeviceTrackTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void trackJson()
    {
        const KugouDeviceTrack t = song(false);
        QVERIFY(t.isValid());
        // A blank resource type is a song: no name key; a favourite flag of false is still written.
        QCOMPARE(text(t.toJson()),
                 QByteArray("{\"id\":\"32041\",\"songId\":\"32041\",\"resourceType\":\"song\",\"title\":\"So What\",\"songName\":\"So What\","
                            "\"artist\":\"Miles Davis\",\"singerName\":\"Miles Davis\",\"coverUrl\":\"http://img/1.jpg\","
                            "\"albumPicUrl\":\"http://img/1.jpg\",\"qualityLabel\":\"SQ\",\"collect\":false,\"isFavorite\":false}"));
        KugouDeviceTrack unknown = song(false);
        // An unset flag differs from false: it drops the key, where false is written out under
        // both collect and isFavorite.
        unknown.isFavorite.reset();
        // A positive duration is written, in contrast to the 0 that song sets.
        unknown.duration = 245;
        const json j = unknown.toJson();
        QVERIFY(!j.contains("collect"));
        QCOMPARE(j.at("duration"), json(245));
        KugouDeviceTrack blank;
        // Validity looks at the trimmed id, so spaces alone don't count as one.
        blank.id = QStringLiteral("  ");
        QVERIFY(!blank.isValid());
    }

    // The conversions run while the table is being filled; the test slot merely compares the
    // finished bytes.
    void cards_data()
    {
        QTest::addColumn<QByteArray>("actual");
        QTest::addColumn<QByteArray>("expected");
        // The track's id serves twice, as id and extSongId, trimmed both times. The cover address
        // becomes imageUrl, and the favourite flag isn't carried over.
        QTest::newRow("song card") << text(KugouDeviceCard::forSong(song(true)).toJson())
                                   << QByteArray("{\"id\":\"32041\",\"title\":\"So What\",\"resourceType\":\"song\",\"imageUrl\":\"http://img/1.jpg\","
                                                 "\"category\":\"song\",\"artist\":\"Miles Davis\",\"extSongId\":\"32041\"}");
        // The factories take several strings in a row, in an order that differs between them. A
        // swap would still compile and would show only in the JSON. Here the order is id, artist,
        // an empty value that leaves no key, then the title, which comes out trimmed.
        QTest::newRow("album card") << text(KugouDeviceCard::forAlbum(QStringLiteral("a7"), QStringLiteral("Miles Davis"), QString(),
                                                                   QStringLiteral(" Kind of Blue "))
                                                .toJson())
                                    << QByteArray("{\"id\":\"a7\",\"title\":\"Kind of Blue\",\"resourceType\":\"album\",\"subtitle\":\"Miles Davis\","
                                                  "\"category\":\"album\",\"artist\":\"Miles Davis\",\"extAlbumId\":\"a7\"}");
        // With a blank third argument there is no subtitle, and artist falls back to the singer's
        // own name. The last argument becomes extSongId.
        QTest::newRow("singer card without artist") << text(KugouDeviceCard::forSinger(QStringLiteral("s3"), QStringLiteral("Miles"), QStringLiteral("  "),
                                                                                    QStringLiteral("32041"))
                                                                .toJson())
                                                    << QByteArray("{\"id\":\"s3\",\"title\":\"Miles\",\"resourceType\":\"singer\",\"category\":\"singer\","
                                                                  "\"artist\":\"Miles\",\"extSingerId\":\"s3\",\"extSongId\":\"32041\"}");
        // The image address comes first here, before id and title. A playlist card has no artist
        // key.
        QTest::newRow("playlist card") << text(KugouDeviceCard::forPlaylist(QStringLiteral("http://img/p.jpg"), QStringLiteral("p1"), QStringLiteral("Late"))
                                                   .toJson())
                                       << QByteArray("{\"id\":\"p1\",\"title\":\"Late\",\"resourceType\":\"playlist\",\"imageUrl\":\"http://img/p.jpg\","
                                                     "\"category\":\"playlist\",\"extPlaylistId\":\"p1\"}");
        // The middle argument is a song id, written as extSongId after the category's own id.
        QTest::newRow("category card") << text(KugouDeviceCard::forCategory(QStringLiteral("c2"), QStringLiteral("9"), QStringLiteral("Jazz")).toJson())
                                       << QByteArray("{\"id\":\"c2\",\"title\":\"Jazz\",\"resourceType\":\"category\",\"category\":\"category\","
                                                     "\"extCategoryId\":\"c2\",\"extSongId\":\"9\"}");
        // The album's resource track carries the artist as album and artist, and the name key.
        QTest::newRow("album resource track") << text(KugouDeviceCard::forAlbum(QStringLiteral("a7"), QStringLiteral("Miles Davis"), QString(),
                                                                             QStringLiteral("Kind of Blue"))
                                                          .toResourceTrack()
                                                          .toJson())
                                              << QByteArray("{\"id\":\"a7\",\"songId\":\"a7\",\"resourceType\":\"album\",\"title\":\"Kind of Blue\","
                                                            "\"songName\":\"Kind of Blue\",\"name\":\"Kind of Blue\",\"artist\":\"Miles Davis\","
                                                            "\"singerName\":\"Miles Davis\",\"album\":\"Miles Davis\",\"albumName\":\"Miles Davis\"}");
        // Blank text is left out like empty text, and the result is still an object: "{}" and not
        // null.
        QTest::newRow("blank source") << text(KugouDeviceSource{QStringLiteral(" "), QString(), QStringLiteral("  "), QString()}.toJson())
                                      << QByteArray("{}");
        // The first value is written as type and the third as name; the two empty ones leave no
        // key.
        QTest::newRow("favourites source") << text(KugouDeviceSource{QStringLiteral("favorite_song"), QString(), QStringLiteral("收藏歌曲"),
                                                                     QString()}
                                                       .toJson())
                                           << QByteArray("{\"type\":\"favorite_song\",\"name\":\"收藏歌曲\"}");
    }
    void cards()
    {
        QFETCH(QByteArray, actual);
        QFETCH(QByteArray, expected);
        // An exact byte comparison, so adding, renaming or moving a key in toJson means changing
        // the expected literals too.
        QCOMPARE(actual, expected);
    }
};

VH_TEST_CLASS(KugouDeviceTrackTest)
#include "kugou_device_track_test.moc"

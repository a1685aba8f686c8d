#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/data/models/apple_music_track.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

json parse(const char *text) { return json::parse(text); }

} // namespace

// The catalogue records: tolerant reading, the song id handed to the player, the playability
// facts, artwork sizes, durations and the copies.
class AppleMusicItemTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void songIdAndPlayability_data()
    {
        QTest::addColumn<QByteArray>("resource");
        QTest::addColumn<QString>("itemType");
        QTest::addColumn<QString>("trackType");
        QTest::addColumn<QString>("playableSongId");
        QTest::addColumn<QString>("resolvedSongId");
        QTest::addColumn<bool>("playabilityKnown");
        QTest::addColumn<bool>("hasPlayParameters");
        QTest::addColumn<bool>("isPlayable");
        QTest::newRow("no type") << QByteArray(R"({"id":" 77 ","attributes":{"playParams":{"id":"77","kind":"song"}}})") << "unknown" << ""
                                 << "" << "77" << false << false << true;
        QTest::newRow("catalogId before id") << QByteArray(R"({"id":"i.lib","type":"library-songs","attributes":{"playParams":{"id":"i.lib","kind":"song","catalogId":" 123 "}}})")
                                             << "library-songs" << "library-songs" << "123" << "123" << true << true << true;
        QTest::newRow("globalId next") << QByteArray(R"({"id":"x","type":"songs","attributes":{"playParams":{"globalId":"g9","id":"p1","kind":"song"}}})")
                                       << "songs" << "songs" << "g9" << "g9" << true << true << true;
        QTest::newRow("song-kind id only") << QByteArray(R"({"id":"own","type":"songs","attributes":{"playParams":{"id":"p5","kind":"Song"}}})")
                                           << "songs" << "songs" << "p5" << "p5" << true << true << true;
        QTest::newRow("other kind gives own id") << QByteArray(R"({"id":" own ","type":"songs","attributes":{"playParams":{"id":"v1","kind":"musicVideo"}}})")
                                                 << "songs" << "songs" << "own" << "own" << true << true << true;
        QTest::newRow("album") << QByteArray(R"({"id":" 55 ","type":"albums","attributes":{"playParams":{"id":"55","kind":"album"}}})") << "albums"
                               << "albums" << "" << "55" << false << false << true;
        QTest::newRow("no playParams") << QByteArray(R"({"id":"s","type":"songs","attributes":{}})") << "songs" << "songs" << "s" << "s" << true
                                       << false << true;
        QTest::newRow("isPlayable no") << QByteArray(R"({"id":"s","type":"songs","attributes":{"isPlayable":"no"}})") << "songs" << "songs" << "s"
                                       << "s" << true << false << false;
        QTest::newRow("isPlayable 0") << QByteArray(R"({"id":"s","type":"songs","attributes":{"isPlayable":0}})") << "songs" << "songs" << "s"
                                      << "s" << true << false << false;
        QTest::newRow("isPlayable maybe") << QByteArray(R"({"id":"s","type":"songs","attributes":{"isPlayable":"maybe"}})") << "songs" << "songs"
                                          << "s" << "s" << true << false << true;
        QTest::newRow("isPlayable YES") << QByteArray(R"({"id":"s","type":"songs","attributes":{"isPlayable":" YES "}})") << "songs" << "songs"
                                        << "s" << "s" << true << false << true;
    }
    void songIdAndPlayability()
    {
        QFETCH(QByteArray, resource);
        const json object = json::parse(resource.toStdString());
        const AppleMusicItem item = AppleMusicItem::fromApi(object);
        const AppleMusicTrack track = AppleMusicTrack::fromApi(object);
        QTEST(item.type, "itemType");
        QTEST(track.type, "trackType");
        QTEST(item.playableSongId, "playableSongId");
        QTEST(track.playableSongId, "playableSongId");
        QTEST(item.resolvedSongId(), "resolvedSongId");
        QTEST(track.resolvedSongId(), "resolvedSongId");
        QTEST(item.playabilityKnown, "playabilityKnown");
        QTEST(track.playabilityKnown, "playabilityKnown");
        QTEST(item.hasPlayParameters, "hasPlayParameters");
        QTEST(track.hasPlayParameters, "hasPlayParameters");
        QTEST(item.isPlayable, "isPlayable");
        QTEST(track.isPlayable, "isPlayable");
    }

    void textsAndArtwork()
    {
        const json song = parse(R"({"id":"1","type":"songs","attributes":{"name":"So What","artistName":"Miles","albumName":"Kind of Blue","url":"https:\/\/music.test/s/1","releaseDate":"1959-08-17","artwork":{"url":"https:\/\/img.test/{w}x{h}bb.{f}"}}})");
        const AppleMusicItem item = AppleMusicItem::fromApi(song);
        QCOMPARE(item.title, QStringLiteral("So What"));
        QCOMPARE(item.subtitle, QStringLiteral("Miles"));
        QCOMPARE(item.artworkUrl, QStringLiteral("https://img.test/360x360bb.jpg"));
        QCOMPARE(item.typeLabel, QStringLiteral("单曲"));
        QCOMPARE(item.url, QStringLiteral("https://music.test/s/1"));
        QCOMPARE(item.releaseDate, QStringLiteral("1959-08-17"));
        const AppleMusicTrack track = AppleMusicTrack::fromApi(song);
        QCOMPARE(track.artworkUrl, QStringLiteral("https://img.test/200x200bb.jpg"));
        QCOMPARE(track.artistName, QStringLiteral("Miles"));
        QCOMPARE(track.albumName, QStringLiteral("Kind of Blue"));
        QCOMPARE(track.targetUrl, QStringLiteral("https://music.test/s/1"));

        const json bare = parse(R"({"id":"2","type":"Albums","attributes":{"artwork":{"width":10},"albumName":"Only Album"}})");
        QCOMPARE(AppleMusicItem::fromApi(bare).title, QStringLiteral("未知标题"));
        QCOMPARE(AppleMusicItem::fromApi(bare).typeLabel, QString());
        QCOMPARE(AppleMusicItem::fromApi(bare).artworkUrl, QString());
        QCOMPARE(AppleMusicTrack::fromApi(bare).title, QStringLiteral("未知曲目"));
        QCOMPARE(AppleMusicTrack::fromApi(bare).subtitle, QStringLiteral("Only Album"));

        // Title and subtitle candidates in their order; a description object adds only its standard text.
        const json playlist = parse(R"({"type":"playlists","attributes":{"playlistName":"Mix","description":{"standard":""},"shortDescription":"x"}})");
        QCOMPARE(AppleMusicItem::fromApi(playlist).title, QStringLiteral("Mix"));
        QCOMPARE(AppleMusicItem::fromApi(playlist).subtitle, QString());
        QCOMPARE(AppleMusicItem::fromApi(parse(R"({"attributes":{"description":"plain","title":"T"}})")).subtitle, QStringLiteral("plain"));
        QCOMPARE(AppleMusicItem::fromApi(parse(R"({"attributes":{"curatorName":"Cur","description":{"standard":"D"}}})")).subtitle, QStringLiteral("Cur"));
        QCOMPARE(AppleMusicItem::fromApi(parse(R"({"attributes":{"shortDescription":{"standard":"S"},"description":{"standard":"D"}}})")).subtitle,
                 QStringLiteral("S"));
        QCOMPARE(AppleMusicItem::fromApi(parse(R"({"id":7,"attributes":{"name":12}})")).id, QStringLiteral("7"));
        QCOMPARE(AppleMusicItem::fromApi(parse(R"({"id":7,"attributes":{"name":12}})")).title, QStringLiteral("12"));
        QCOMPARE(AppleMusicItem::fromApi(parse(R"({"id":7,"attributes":"junk"})")).title, QStringLiteral("未知标题"));
    }

    void artworkPlaceholders_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("filled");
        QTest::newRow("none") << "https://img.test/cover.png" << "https://img.test/cover.png";
        QTest::newRow("repeated and adjacent") << "a/{w}{h}/{w}x{w}.{f}{f}" << "a/200200/200x200.jpgjpg";
        QTest::newRow("at both ends") << "{h}/x/{w}" << "200/x/200";
        QTest::newRow("nested") << "{{w}h}" << "{200h}";
        QTest::newRow("other names and cut ones kept") << "{x}{W}{w" << "{x}{W}{w";
    }
    void artworkPlaceholders()
    {
        QFETCH(QString, address);
        const json attributes = {{"artwork", {{"url", address.toStdString()}}}};
        QTEST(AppleMusicItem::_resolveArtworkUrl(attributes, 200), "filled");
    }

    void durations_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("int") << QByteArray("185000") << qint64(185000) << "3:05";
        QTest::newRow("text") << QByteArray(R"("185000")") << qint64(185000) << "3:05";
        QTest::newRow("over an hour") << QByteArray("3700000") << qint64(3700000) << "61:40";
        QTest::newRow("just under a minute") << QByteArray("59999") << qint64(59999) << "0:59";
        QTest::newRow("real truncated") << QByteArray("1999.9") << qint64(1999) << "0:01";
        QTest::newRow("zero") << QByteArray("0") << qint64(0) << "--:--";
        QTest::newRow("negative") << QByteArray("-5000") << qint64(0) << "--:--";
        QTest::newRow("not a number") << QByteArray(R"("3:05")") << qint64(0) << "--:--";
        QTest::newRow("null") << QByteArray("null") << qint64(0) << "--:--";
        QTest::newRow("1e308") << QByteArray("1e308") << qint64(0) << "--:--";
        QTest::newRow("2^63-1") << QByteArray("9223372036854775807") << qint64(0) << "--:--";
        QTest::newRow("past a week") << QByteArray(R"("604800001")") << qint64(0) << "--:--";
        QTest::newRow("a week") << QByteArray("604800000") << qint64(604800000) << "10080:00";
    }
    void durations()
    {
        QFETCH(QByteArray, value);
        const json resource = {{"type", "songs"}, {"attributes", {{"durationInMillis", json::parse(value.toStdString())}}}};
        const AppleMusicTrack track = AppleMusicTrack::fromApi(resource);
        QTEST(track.durationMs, "ms");
        QTEST(track.durationText, "text");
    }

    void listsDropWhatIsNoResource()
    {
        const json list = parse(R"([null, 5, {}, "text", {"id":"a","type":"songs"}, [], {"id":"b","type":"albums"}])");
        const QList<AppleMusicItem> items = AppleMusicItem::fromApiList(list);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).id, QStringLiteral("a"));
        QCOMPARE(items.at(1).id, QStringLiteral("b"));
        const QList<AppleMusicTrack> tracks = AppleMusicTrack::fromApiList(list);
        QCOMPARE(tracks.size(), 2);
        QCOMPARE(tracks.at(1).type, QStringLiteral("albums"));
        QVERIFY(AppleMusicItem::fromApiList(parse(R"({"data":[]})")).isEmpty());
    }

    void copies()
    {
        const AppleMusicItem item = AppleMusicItem::fromApi(
            parse(R"({"id":" 9 ","type":"albums","attributes":{"name":"Blue","url":"u","releaseDate":"2001","artistName":"A"}})"));
        const AppleMusicItem moved = item.copyWith({.sourceStorefront = QStringLiteral("us")});
        QCOMPARE(moved.sourceStorefront, QStringLiteral("us"));
        QCOMPARE(moved.copyWith({.sourceStorefront = item.sourceStorefront}), item);
        // typeLabel follows no changed type: it is always copied.
        const AppleMusicItem retyped = item.copyWith({.type = QStringLiteral("songs"), .title = QStringLiteral("New"), .isPlayable = false});
        QCOMPARE(retyped.typeLabel, QStringLiteral("专辑"));
        QCOMPARE(retyped.id, QStringLiteral(" 9 "));
        QCOMPARE(retyped.title, QStringLiteral("New"));
        QCOMPARE(retyped.subtitle, QStringLiteral("A"));
        QVERIFY(!retyped.isPlayable);

        const AppleMusicTrack track = AppleMusicTrack::fromApi(parse(R"({"id":"t","type":"songs","attributes":{"durationInMillis":185000}})"));
        const AppleMusicTrack renamed = track.copyWith({.title = QStringLiteral("X"), .playableSongId = QStringLiteral("c1")});
        QCOMPARE(renamed.durationText, QStringLiteral("3:05"));
        QCOMPARE(renamed.resolvedSongId(), QStringLiteral("c1"));
        QCOMPARE(renamed.copyWith({}).title, QStringLiteral("X"));
    }

    void flagRule()
    {
        for (const char *yes : {"true", "1", "2.5", R"(" Yes ")", R"("1")", R"("TRUE")"})
            QCOMPARE(AppleMusicItem::_safeBool(json::parse(yes)), std::optional<bool>(true));
        for (const char *no : {"false", "0", R"("no")", R"(" 0 ")"})
            QCOMPARE(AppleMusicItem::_safeBool(json::parse(no)), std::optional<bool>(false));
        for (const char *none : {"null", R"("")", R"("maybe")", "{}", "[]"})
            QCOMPARE(AppleMusicItem::_safeBool(json::parse(none)), std::nullopt);
    }
};
VH_TEST_CLASS(AppleMusicItemTest)

#include "apple_music_item_test.moc"

/*
 * Feeds small JSON records to the song, reply, playlist, album and lyric readers and checks what
 * they keep, refuse or write back. Data-driven slots fetch their rows by column name from the slot
 * of the same name ending in _data, while the others build their input inline. Fields read
 * strictly fail the whole record with RecordReadError; loosely read ones fall back to an empty
 * optional or a default. Round trips compare dumped text, so key order counts too, since Json is
 * the ordered variant that keeps insertion order.
 */
#include "data/models/json_value_readers.h"
#include "data/models/album_item.h"
#include "data/models/lyric_model.h"
#include "data/models/music_model.h"
#include "data/models/music_response.h"
#include "data/models/playlist_response.h"

#include "support/test_registry.h"

#include <nlohmann/json.hpp>

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;

namespace {
// Lays the extra keys over a minimal valid record. A key already there, such as path, is replaced
// in place, and a new one is appended after the two defaults.
Json track(Json extra = Json::object())
{
    Json j = {{"name", "song.flac"}, {"path", "/m/song.flac"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        j[it.key()] = it.value();
    return j;
}
// JSON written with single quotes, so that fixtures read well inside test macros.
Json jq(const char *text)
{
    // The replacement touches every single quote, so a fixture's text cannot itself hold an
    // apostrophe. Malformed text throws from parse.
    return Json::parse(QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1Char('"')).toStdString());
}
MusicModel read(const Json &j)
{
    return MusicModel::fromJson(j);
}
} // namespace

class ModelsMusicModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void strictFieldsRejectWrongTypes_data()
    {
        // Bodies travel as dumped text and are parsed again in the test, because QByteArray is
        // already a type a QtTest column can hold. QByteArray copies the characters, so the
        // temporary string from dump() may go away.
        QTest::addColumn<QByteArray>("body");
        // A name is required, and a path does not stand in for it.
        QTest::newRow("no name") << QByteArray(jq("{'path':'/a'}").dump().c_str());
        QTest::newRow("null name") << QByteArray(jq("{'name':null}").dump().c_str());
        // Durations are strict: '100' is refused even though it spells a number, unlike a track id
        // given as text.
        QTest::newRow("duration as text") << QByteArray(jq("{'name':'a','duration':'100'}").dump().c_str());
        QTest::newRow("music id as number") << QByteArray(jq("{'name':'a','music_id':12}").dump().c_str());
        QTest::newRow("not an object") << QByteArray(jq("[1,2]").dump().c_str());
    }
    void strictFieldsRejectWrongTypes()
    {
        QFETCH(QByteArray, body);
        // The parse sits inside the checked expression, but a malformed fixture would throw a
        // different exception type and so still fail the test.
        QVERIFY_THROWS_EXCEPTION(RecordReadError, MusicModel::fromJson(Json::parse(body.toStdString())));
    }

    void pathAndTrackId_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("trackId"); // -1 for none
        // An empty path counts as no path, so musicPath is used.
        QTest::newRow("musicPath when path empty") << QByteArray(jq("{'name':'a','path':'','musicPath':'/a/b.flac'}").dump().c_str())
                                                   << "/a/b.flac" << qint64(-1);
        QTest::newRow("no path at all") << QByteArray(jq("{'name':'a'}").dump().c_str()) << "" << qint64(-1);
        QTest::newRow("track id as text") << QByteArray(jq("{'name':'a','trackId':'7'}").dump().c_str()) << "" << qint64(7);
        // A real id is cut, not rounded: 7.9 gives 7.
        QTest::newRow("track id as real") << QByteArray(jq("{'name':'a','track_id':7.9}").dump().c_str()) << "" << qint64(7);
        // An id that is present but unreadable ends the search. The suffix would give 3, yet the
        // result is no track id.
        QTest::newRow("unreadable id ignores path") << QByteArray(jq("{'name':'a','trackId':'x','path':'/m/a.cue#track=3'}").dump().c_str())
                                                    << "/m/a.cue#track=3" << qint64(-1);
        // With no id key the number comes from the path's suffix, and the path itself keeps that
        // suffix.
        QTest::newRow("suffix from path") << QByteArray(jq("{'name':'a','path':'/m/disc.cue#track=3'}").dump().c_str()) << "/m/disc.cue#track=3"
                                          << qint64(3);
        // The escaped %23 is recognised as a hash when looking for the number, but path() returns
        // the text still escaped.
        QTest::newRow("escaped suffix") << QByteArray(jq("{'name':'a','path':'/music/a.cue%23track=12'}").dump().c_str())
                                        << "/music/a.cue%23track=12" << qint64(12);
        QTest::newRow("bare hash") << QByteArray(jq("{'name':'a','path':'/music/a.cue#3'}").dump().c_str()) << "/music/a.cue#3" << qint64(3);
        QTest::newRow("upper TRACK") << QByteArray(jq("{'name':'a','path':'/music/a.iso#TRACK5'}").dump().c_str()) << "/music/a.iso#TRACK5"
                                     << qint64(5);
        // Null is passed over and the next key is tried, in contrast to the unreadable 'x' above,
        // which stops the search.
        QTest::newRow("null key skipped") << QByteArray(jq("{'name':'a','trackId':null,'cueTrackId':4}").dump().c_str()) << "" << qint64(4);
    }
    void pathAndTrackId()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, path);
        QFETCH(qint64, trackId);
        const MusicModel m = MusicModel::fromJson(Json::parse(body.toStdString()));
        QCOMPARE(m.path(), path);
        // A missing id is folded into -1 to match the table, so a row could not tell a real id of
        // -1 from none.
        QCOMPARE(m.trackId().value_or(-1), trackId);
    }

    void looseFields()
    {
        // The flag is kept as text, so true becomes "1".
        QCOMPARE(read(jq("{'name':'a','isCue':true}")).isCue(), std::optional<QString>(QStringLiteral("1")));
        // The word null counts as no value after trimming and ignoring case.
        QVERIFY(!read(jq("{'name':'a','isCue':'  NULL '}")).isCue());
        QVERIFY(read(jq("{'name':'a','is_cue':'yes'}")).hasTrackSegment());
        // The first key is present, so its empty text stands and source is not consulted. QCOMPARE
        // treats a null and an empty QString as equal here.
        QCOMPARE(read(jq("{'name':'a','sourcePlatform':'','source':'com.x'}")).sourcePlatform(), QString());
        QCOMPARE(read(jq("{'name':'a','source':'com.x'}")).sourcePlatform(), QStringLiteral("com.x"));
        QCOMPARE(read(jq("{'name':'a','cover_url':' http://c '}")).sourceCoverUrl(), QStringLiteral("http://c"));
        // This flag has three outcomes: 'TRUE' matches whatever its case, the number 2 reads as a
        // definite false, and ' true' with its leading blank is left unset because the text is not
        // trimmed.
        QCOMPARE(read(jq("{'name':'a','isCurrentPlaying':'TRUE'}")).isCurrentPlaying(), std::optional<bool>(true));
        QCOMPARE(read(jq("{'name':'a','isCurrentPlaying':2}")).isCurrentPlaying(), std::optional<bool>(false));
        QVERIFY(!read(jq("{'name':'a','isCurrentPlaying':' true'}")).isCurrentPlaying());
        QCOMPARE(read(jq("{'name':'a','start_offset':'  15 '}")).startOffset(), std::optional<qint64>(15));
        // Numbers given as reals lose their fraction: 1234.9 becomes 1234.
        QCOMPARE(read(jq("{'name':'a','duration':1234.9}")).duration(), std::optional<qint64>(1234));
        const MusicModel plain = read(jq("{'name':'a'}"));
        QVERIFY(!plain.album());
        // platformURL holds a value even when the record does not mention it, unlike album.
        QVERIFY(plain.text(MusicModel::Text::platformURL).has_value());
    }

    void containerAndIdentity()
    {
        // The format alone marks the record as a container, ignoring case. Being a container does
        // not make it a segment, so the identity stays the bare path.
        const MusicModel sacd = read(jq("{'name':'n','path':'/m/x','format':'SaCd'}"));
        QVERIFY(sacd.isIsoFile());
        QVERIFY(sacd.isCueOrIsoContainer());
        QVERIFY(!sacd.hasTrackSegment());
        QCOMPARE(sacd.playbackIdentity(), QStringLiteral("/m/x"));
        // An end offset is enough to make a segment. The missing track and start are written as 0
        // in the identity.
        const MusicModel withEnd = read(jq("{'name':'n','path':'/m/x','format':'SACD','endOffset':5}"));
        QVERIFY(withEnd.hasTrackSegment());
        QCOMPARE(withEnd.playbackIdentity(), QStringLiteral("/m/x#track=0#start=0#end=5"));
        const MusicModel cue = read(jq("{'name':'n','music_id':'9f2','trackId':4,'isCue':1}"));
        QCOMPARE(cue.playbackIdentity(), QStringLiteral("9f2#track=4#start=0#end=0"));
        // The extension is recognised in upper case and with a track suffix after it.
        QVERIFY(read(jq("{'name':'n','path':'/M/A.CUE#track=2'}")).isCueFile());
        QCOMPARE(read(jq("{'name':'only'}")).playbackIdentity(), QStringLiteral("only"));
        // Identity ignores the name and how the values were written: 4 and '4' both lead to
        // "9f2#track=4#start=0#end=0".
        QVERIFY(cue.hasSamePlaybackIdentity(read(jq("{'name':'other','music_id':'9f2','trackId':'4','isCue':'1'}"))));
        // The id part is compared with case, so 9F2 and 9f2 are different songs.
        QVERIFY(!cue.hasSamePlaybackIdentity(read(jq("{'name':'n','music_id':'9F2','trackId':4,'isCue':1}"))));
    }

    void displayTexts()
    {
        auto withDuration = [](qint64 ms) { return read(Json{{"name", "a"}, {"duration", ms}}); };
        // Part seconds are dropped: 59999 ms is 59 s, not a minute.
        QCOMPARE(withDuration(59999).formattedDuration(), QStringLiteral("00:59"));
        // Minutes do not roll over into hours: 3600000 / 60000 gives 60.
        QCOMPARE(withDuration(3600000).formattedDuration(), QStringLiteral("60:00"));
        // Zero is shown like an unknown duration, not as 00:00.
        QCOMPARE(withDuration(0).formattedDuration(), QStringLiteral("--:--"));
        QCOMPARE(withDuration(187000).formattedDuration(), QStringLiteral("03:07"));
        auto withSize = [](qint64 b) { return read(Json{{"name", "a"}, {"size", b}}); };
        QCOMPARE(withSize(1023).formattedSize(), QStringLiteral("1023B"));
        QCOMPARE(withSize(1536).formattedSize(), QStringLiteral("1.5KB"));
        // The unit is chosen before rounding. 1048575 is one byte short of a megabyte, so it stays
        // in KB, and 1023.999 rounds to 1024.0.
        QCOMPARE(withSize(1048575).formattedSize(), QStringLiteral("1024.0KB"));
        QCOMPARE(withSize(1073741824).formattedSize(), QStringLiteral("1.0GB"));
        QCOMPARE(withSize(5 * 1048576).formattedSize(), QStringLiteral("5.0MB"));
        QCOMPARE(read(jq("{'name':'a'}")).formattedSize(), QStringLiteral("--"));
        QCOMPARE(read(jq("{'name':'a','format':'FLAC'}")).audioQuality(), QStringLiteral("无损音质"));
        // The format is matched without trimming, so a leading blank makes the quality unknown.
        QCOMPARE(read(jq("{'name':'a','format':' flac'}")).audioQuality(), QStringLiteral("--"));
        QCOMPARE(read(jq("{'name':'a','format':'opus'}")).audioQuality(), QStringLiteral("有损音质"));
        // An empty title counts as missing and the name is shown instead.
        QCOMPARE(read(jq("{'name':'file','title':''}")).displayTitle(), QStringLiteral("file"));
        QCOMPARE(read(jq("{'name':'a'}")).displayArtist(), QStringLiteral("未知艺术家"));
        QCOMPARE(read(jq("{'name':'a','album':'专辑'}")).displayAlbum(), QStringLiteral("专辑"));
    }

    void writerRoundTrip()
    {
        // A braced list of pairs that each start with a text becomes a JSON object, which is what
        // track() iterates over. Alternate key spellings and value types are mixed in on purpose
        // to be normalised by the round trip.
        const Json in = track({{"title", "标题"}, {"duration", 1000}, {"is_cue", "1"}, {"track_id", "2"},
                               {"isCurrentPlaying", true}, {"song_id", 55}});
        const MusicModel m = MusicModel::fromJson(in);
        const Json out = m.toJson();
        // The writer emits its full set of keys, not just the ones read, with unset fields such as
        // album as null. Adding a field to the writer changes this count.
        QCOMPARE(int(out.size()), 46);
        QCOMPARE(QString::fromStdString(out.begin().key()), QStringLiteral("id"));
        QCOMPARE(QString::fromStdString((--out.end()).key()), QStringLiteral("platformURL"));
        QVERIFY(out["album"].is_null());
        QCOMPARE(out["trackId"].get<qint64>(), qint64(2));
        // The number 55 under song_id comes back as text under sourceId.
        QCOMPARE(out["sourceId"].get<std::string>(), std::string("55"));
        // Reading the written form must lose nothing, so a second write has to match the first
        // character for character.
        const MusicModel again = MusicModel::fromJson(out);
        QCOMPARE(again.toJson().dump(), out.dump());
        QCOMPARE(again.title(), std::optional<QString>(QStringLiteral("标题")));
    }

    // A record keeps its texts and numbers in one block; texts past 64 KiB in all take wider
    // end marks, and copies share the block and outlive the record they came from.
    void recordsKeepEveryFieldWhateverTheirSize_data()
    {
        QTest::addColumn<int>("titleLength");
        QTest::newRow("short texts") << 5;
        // The title repeats U+00E9, which takes two bytes in UTF-8 and in UTF-16. So 30000
        // characters make 60000 bytes, under 65536, while 40000 make 80000 and cross the limit by
        // themselves.
        QTest::newRow("just below 64 KiB in all") << 30000;
        QTest::newRow("past 64 KiB in all") << 40000;
    }
    void recordsKeepEveryFieldWhateverTheirSize()
    {
        QFETCH(int, titleLength);
        const std::string title = QString(titleLength, QChar(0xE9)).toStdString();
        const Json in = track({{"music_id", "m1"}, {"album", "专辑"}, {"artist", ""}, {"title", title}, {"singerPhoto", "/s.jpg"},
                               {"id", -5}, {"size", 9007199254740993LL}, {"addedTime", 1714557600000LL}, {"isCue", "1"}});
        // Held in an optional so that the original can be destroyed before the copy is read; a
        // copy that merely pointed into it would then fail.
        std::optional<MusicModel> original = MusicModel::fromJson(in);
        const MusicModel copy = *original;
        original.reset();
        QCOMPARE(copy.title()->size(), qsizetype(titleLength));
        QCOMPARE(copy.title()->toStdString(), title);
        QCOMPARE(copy.musicId(), std::optional<QString>(QStringLiteral("m1")));
        QCOMPARE(copy.album(), std::optional<QString>(QStringLiteral("专辑")));
        QCOMPARE(copy.artist(), std::optional<QString>(QStringLiteral("")));
        // QCOMPARE does not tell a null QString from an empty one, so this separate check proves
        // that the empty artist is a present, non-null text.
        QVERIFY(copy.artist()->isEmpty() && !copy.artist()->isNull());
        QCOMPARE(copy.singerPhoto(), std::optional<QString>(QStringLiteral("/s.jpg")));
        QCOMPARE(copy.isCue(), std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(copy.composer(), std::optional<QString>());
        QCOMPARE(copy.sourcePlatform(), QStringLiteral(""));
        QCOMPARE(copy.id(), std::optional<qint64>(-5));
        // This is 2^53 + 1, which a double cannot hold. A detour through floating point would
        // return 9007199254740992.
        QCOMPARE(copy.size(), std::optional<qint64>(9007199254740993LL));
        QCOMPARE(copy.addedTime(), std::optional<qint64>(1714557600000LL));
        QCOMPARE(copy.duration(), std::optional<qint64>());
        QCOMPARE(copy.toJson().dump(), MusicModel::fromJson(copy.toJson()).toJson().dump());
    }

    void copyWithKeepsUnsetFields()
    {
        // isFavorite starts at 0, a value that is set, so the test also shows that replacing it
        // leaves the source record at 0.
        const MusicModel m = MusicModel::fromJson(track({{"album", "A"}, {"isFavorite", 0}, {"genre", "rock"}}));
        MusicModel::Overrides o;
        o.isFavorite = 1;
        o.title = QStringLiteral("T");
        const MusicModel c = m.copyWith(o);
        QCOMPARE(c.isFavorite(), std::optional<qint64>(1));
        QCOMPARE(c.title(), std::optional<QString>(QStringLiteral("T")));
        QCOMPARE(c.album(), m.album());
        QCOMPARE(c.genre(), m.genre());
        QCOMPARE(m.isFavorite(), std::optional<qint64>(0));
    }

    void replies()
    {
        const Json page = jq("{'code':1,'message':'ok','data':[{'name':'a'},{'name':'b'}],'update':true}");
        const MusicResponse r = MusicResponse::fromJson(page);
        QCOMPARE(r.data.size(), 2);
        QCOMPARE(r.update, std::optional<bool>(true));
        QVERIFY(!r.sn);
        QCOMPARE(QString::fromStdString(r.toJson().dump()),
                 QString::fromStdString(MusicResponse::fromJson(r.toJson()).toJson().dump()));
        // One bad row fails the whole reply instead of being skipped.
        QVERIFY_THROWS_EXCEPTION(RecordReadError,
                                 MusicResponse::fromJson(jq("{'code':1,'message':'ok','data':[1]}")));
        QVERIFY_THROWS_EXCEPTION(RecordReadError,
                                 MusicResponse::fromJson(jq("{'code':'1','message':'ok','data':[]}")));
        QCOMPARE(MusicResponse::defaultValue().message, QStringLiteral("操作失败"));

        // A null list is accepted here and read as empty, with the missing total as 0.
        const CollectListResponse c = CollectListResponse::fromJson(jq("{'code':1,'message':'m','data':null}"));
        QVERIFY(c.data.isEmpty());
        QCOMPARE(c.total, qint64(0));
        QCOMPARE(CollectListResponse::defaultValue().message, QStringLiteral("获取收藏列表失败"));

        const PlaylistResponse p = PlaylistResponse::fromJson(jq("{'playlists':[{'playListId':3,'playListName':'x','songCount':2,'coverUrls':['a','b']}]}"));
        QCOMPARE(p.playlists.value(0).coverUrls.value_or(QStringList()), QStringList({"a", "b"}));
        QVERIFY(!p.code);
        // Cover entries must be texts; a number among them is refused, not converted.
        QVERIFY_THROWS_EXCEPTION(RecordReadError, PlaylistItem::fromJson(jq("{'playListId':3,'playListName':'x','songCount':2,'coverUrls':[1]}")));

        const AlbumItem a = AlbumItem::fromJson(jq("{'id':1,'name':'n','path':'/p','trackCount':3,'lastModified':9,'addalbum':1,'firstLetter':'N'}"));
        QCOMPARE(a.toJson().dump(), AlbumItem::fromJson(a.toJson()).toJson().dump());
    }

    void lyricLookup()
    {
        LyricModel l;
        // With no lines at all the answer is -1, in contrast to a time before the first line,
        // which gives 0 further down.
        QCOMPARE(l.getCurrentLyricIndex(5), -1);
        l.lines = {{0, "a"}, {1000, "b"}, {1000, "c"}};
        // Two lines share the time 1000, and the later one wins.
        QCOMPARE(l.getCurrentLyricIndex(1000), 2);
        QCOMPARE(l.getCurrentLyricIndex(999), 0);
        l.lines = {{500, "a"}, {900, "b"}};
        QCOMPARE(l.getCurrentLyricIndex(100), 0);
        QCOMPARE(l.getCurrentLyricIndex(5000), 1);
    }

    void sharedReaders()
    {
        const Json m = jq("{'a':null,'b':'','c':3,'t':' 12 ','x':'12abc','f':' TRUE ','n':2,'y':'yes'}");
        // Compares addresses: the reader returns a pointer into m, so m must outlive it. Null 'a'
        // is skipped, but the empty text 'b' counts as found.
        QCOMPARE(JsonValueReaders::_readFirst(m, {"a", "b", "c"}), &m["b"]);
        QVERIFY(!JsonValueReaders::_readFirst(m, {"a", "zz"}));
        QCOMPARE(JsonValueReaders::_readString(&m["c"]), QStringLiteral("3"));
        QCOMPARE(JsonValueReaders::_readString(nullptr), QString());
        // The text must be a number as a whole: leading digits are not picked out, so '12abc'
        // gives 0.
        QCOMPARE(JsonValueReaders::_asInt(&m["x"]), qint64(0));
        QCOMPARE(JsonValueReaders::_asInt(&m["t"]), qint64(12));
        // This reader trims its text and takes 2 as true, so it differs from the isCurrentPlaying
        // rules checked in looseFields.
        QVERIFY(JsonValueReaders::_readBool(&m["f"]));
        QVERIFY(JsonValueReaders::_readBool(&m["n"]));
        QVERIFY(!JsonValueReaders::_readBool(&m["y"]));
        QVERIFY(!JsonValueReaders::_readBool(nullptr));
    }
};

VH_TEST_CLASS(ModelsMusicModelTest)
#include "models_music_model_test.moc"

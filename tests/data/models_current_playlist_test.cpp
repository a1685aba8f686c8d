/*
 * Checks how playlist entries are read from loosely typed JSON, written back, turned into a
 * MusicModel and stripped of duplicates. Every test slot builds its own input, from quoted JSON
 * text or through a small item builder, so the slots share no state and can run in any order. The
 * duplicate cases are table-driven: a data slot fills rows, and the slot of the matching name
 * fetches them and runs once per row. JSON objects keep their insertion order here, which lets the
 * writer checks rely on key positions.
 */
#include "data/models/current_playlist_response.h"

#include "support/test_registry.h"

#include <nlohmann/json.hpp>

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;

namespace {
// JSON written with single quotes, so that fixtures read well inside test macros.
Json jq(const char *text)
{
    // Each apostrophe becomes a double quote, so a fixture value cannot contain an apostrophe
    // itself. Malformed text makes parse throw.
    return Json::parse(QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1Char('"')).toStdString());
}
CurrentPlaylistItem entry(const QString &path, qint64 trackId, const QString &name = QString())
{
    // Built through the JSON reader, so the duplicate rows go through the same key and cue rules
    // as a real payload. Without a name argument the name key is still present, holding empty
    // text.
    return CurrentPlaylistItem::fromJson(Json{{"musicPath", path.toStdString()}, {"trackId", trackId},
                                              {"name", name.toStdString()}});
}
QStringList labels(const CurrentPlaylistResponse &r)
{
    // Path and track number in one string let a single list comparison cover content and order.
    // Names are left out, so two items with empty paths both read "/0".
    QStringList out;
    for (const CurrentPlaylistItem &i : r.data)
        out.append(i.musicPath() + QLatin1Char('/') + QString::number(i.trackId()));
    return out;
}
} // namespace

class ModelsCurrentPlaylistTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemAliasesAndValueForms()
    {
        const CurrentPlaylistItem i = CurrentPlaylistItem::fromJson(
            jq("{'albumName':'A','singer':' S ','bit_rate':'320.7','durationMs':12.9,'_id':true,"
               "'is_current_playing':'1','favorite':'null','song_id':'/m/a.cue#TRACK4','picUrl':'c',"
               "'actual_source':'com.velmora.kugouhifi','toplist_id':9,'category':'toplist','playUrl':'u'}"));
        QCOMPARE(i.album(), QStringLiteral("A"));
        QCOMPARE(i.artist(), QStringLiteral("S"));
        // A fraction is cut off, not rounded: the text '320.7' gives 320, just as the number 12.9
        // gives 12 for the duration.
        QCOMPARE(i.bitRate(), qint64(320));
        QCOMPARE(i.duration(), qint64(12));
        QCOMPARE(i.id(), qint64(1));
        QCOMPARE(i.isCurrentPlaying(), qint64(1));
        // The text 'null' reads as 0, not as a set flag.
        QCOMPARE(i.isFavorite(), qint64(0));
        // No path key is given, so song_id serves as the path. Its #TRACK4 suffix then supplies
        // track number 4 and the cue mark, and with no name or title in the payload the same text
        // fills both.
        QCOMPARE(i.musicPath(), QStringLiteral("/m/a.cue#TRACK4"));
        QCOMPARE(i.trackId(), qint64(4));
        QCOMPARE(i.isCue(), QStringLiteral("1"));
        QCOMPARE(i.name(), QStringLiteral("/m/a.cue#TRACK4"));
        QCOMPARE(i.title(), QStringLiteral("/m/a.cue#TRACK4"));
        QCOMPARE(i.coverArt(), QStringLiteral("c"));
        QCOMPARE(i.sourcePlatform(), QStringLiteral("com.velmora.kugouhifi"));
        QCOMPARE(i.sourceId(), QStringLiteral("9"));
        QCOMPARE(i.sourceCategory(), QStringLiteral("toplist"));
        QCOMPARE(i.platformURL(), QStringLiteral("u"));
    }

    void nameTitleAndTrackRules()
    {
        const auto a = CurrentPlaylistItem::fromJson(jq("{'filename':'f.flac','songName':'Song'}"));
        // Name takes the file name while title takes songName, so the two getters do not share one
        // order of keys.
        QCOMPARE(a.name(), QStringLiteral("f.flac"));
        QCOMPARE(a.title(), QStringLiteral("Song"));
        const auto b = CurrentPlaylistItem::fromJson(jq("{'title':'T','path':'/x'}"));
        QCOMPARE(b.name(), QStringLiteral("T"));
        // An empty first key decides: later keys are not consulted.
        const auto c = CurrentPlaylistItem::fromJson(jq("{'musicPath':'','path':'/y'}"));
        QCOMPARE(c.musicPath(), QString());
        // The marker matches in either case (#track12 here, #TRACK4 above), but the digits must
        // follow it directly. An equals sign or a percent-encoded # gives no number, and the
        // item's track number then falls back to 0.
        QCOMPARE(CurrentPlaylistItem::_extractTrackIdFromPath(QStringLiteral("/a.cue#track12")), std::optional<qint64>(12));
        QVERIFY(!CurrentPlaylistItem::_extractTrackIdFromPath(QStringLiteral("/a.cue#track=12")));
        QVERIFY(!CurrentPlaylistItem::_extractTrackIdFromPath(QStringLiteral("/a.cue%23track12")));
        QCOMPARE(CurrentPlaylistItem::fromJson(jq("{'path':'/a.cue#track=2'}")).trackId(), qint64(0));
        // An unreadable track id on a bare .cue path leaves the cue mark empty, not "0".
        QCOMPARE(CurrentPlaylistItem::fromJson(jq("{'path':'/a.cue','trackid':'x'}")).isCue(), QString());
    }

    void writerAndMusicModel()
    {
        const auto i = CurrentPlaylistItem::fromJson(jq("{'path':'/m/a.flac','name':'a','isCurrentPlaying':1,'duration':5}"));
        const Json out = i.toJson();
        // Fields missing from the input are written too: four input keys give 35 output keys.
        // Adding or removing a written field changes this count, and displacing the first or last
        // one breaks the next two checks.
        QCOMPARE(int(out.size()), 35);
        QCOMPARE(out.begin().key(), std::string("addedTime"));
        QCOMPARE((--out.end()).key(), std::string("platformURL"));
        // Comparing dumps means that a changed value, or merely a different key order after
        // re-reading, fails.
        QCOMPARE(CurrentPlaylistItem::fromJson(out).toJson().dump(), out.dump());
        const MusicModel m = i.toMusicModel();
        QCOMPARE(m.path(), QStringLiteral("/m/a.flac"));
        QCOMPARE(m.title(), std::optional<QString>(QStringLiteral("a")));
        QCOMPARE(m.isCurrentPlaying(), std::optional<bool>(true));
        // Neither this field, the size nor the music id is in the fixture: they come out as 1, 0
        // and unset, so the model tells zero from absent.
        QCOMPARE(m.addPlay(), std::optional<qint64>(1));
        QCOMPARE(m.size(), std::optional<qint64>(0));
        QVERIFY(!m.musicId());
        QCOMPARE(m.playbackIdentity(), QStringLiteral("/m/a.flac"));
    }

    void pageReader()
    {
        const auto r = CurrentPlaylistResponse::fromJson(
            jq("{'status':'200','data':{'total':7,'current_index':2,'list':{'items':[{'path':'/a'},3,{'path':'/b'}]},"
               "'current_playing':[{'path':'/b'}]}}"));
        // The entries sit under data.list.items. The bare 3 is skipped, leaving two, while total
        // keeps the reported 7 and is not recounted.
        QCOMPARE(r.code, qint64(200));
        QCOMPARE(r.data.size(), 2);
        QCOMPARE(r.total, qint64(7));
        QCOMPARE(r.currentIndex, std::optional<qint64>(2));
        QVERIFY(!r.currentPage);
        QVERIFY(r.currentItem);
        QCOMPARE(r.currentItem->musicPath(), QStringLiteral("/b"));
        // Text in place of the data object gives an empty page instead of an exception, and a
        // message of blanks counts as absent.
        const auto empty = CurrentPlaylistResponse::fromJson(jq("{'data':'nothing','msg':'  '}"));
        QCOMPARE(empty.code, qint64(0));
        QCOMPARE(empty.total, qint64(0));
        QVERIFY(!empty.message);
        const auto counted = CurrentPlaylistResponse::fromJson(jq("{'items':[{'path':'/a'}]}"));
        // Neither document carries a code: the one with an items list yields 1, the one without
        // yields 0. The missing total is filled from the item count.
        QCOMPARE(counted.code, qint64(1));
        QCOMPARE(counted.total, qint64(1));
        QCOMPARE(CurrentPlaylistResponse::fromJson(counted.toJson()).toJson().dump(), counted.toJson().dump());
        const auto d = CurrentPlaylistResponse::defaultValue();
        QCOMPARE(d.message, std::optional<QString>(QStringLiteral("No data available")));
        // The index is set to -1 here, so testing merely whether an index exists does not tell
        // this placeholder from a real page.
        QCOMPARE(d.currentIndex, std::optional<qint64>(-1));
    }

    void deduplicate_data()
    {
        // QFETCH finds columns by name and type, so both must match the fetches in the test slot.
        QTest::addColumn<QList<CurrentPlaylistItem>>("in");
        QTest::addColumn<QStringList>("out");
        // Once numbered tracks of a cue sheet are present, its bare container entry goes, wherever
        // it stands: the first and last of four are dropped.
        QTest::newRow("tracks replace container") << QList<CurrentPlaylistItem>{entry("/m/a.cue", 0), entry("/m/a.cue#track1", 1),
                                                                                entry("/m/a.cue#track2", 2), entry("/m/a.cue", 0)}
                                                  << QStringList{"/m/a.cue#track1/1", "/m/a.cue#track2/2"};
        // Case is ignored in the #track part alone. #Track1 repeats the first entry and goes, but
        // /m/A.cue is another file than /m/a.cue and stays.
        QTest::newRow("repeated track") << QList<CurrentPlaylistItem>{entry("/m/a.cue#track1", 1), entry("/m/A.cue#TRACK1", 1),
                                                                      entry("/m/a.cue#Track1", 1)}
                                        << QStringList{"/m/a.cue#track1/1", "/m/A.cue#TRACK1/1"};
        QTest::newRow("plain files once") << QList<CurrentPlaylistItem>{entry("/m/x.flac", 0), entry("/m/y.flac", 0),
                                                                        entry("/m/x.flac", 0)}
                                          << QStringList{"/m/x.flac/0", "/m/y.flac/0"};
        // An empty path identifies nothing, so these two are not duplicates of each other.
        QTest::newRow("empty paths kept") << QList<CurrentPlaylistItem>{entry("", 0, "a"), entry("", 0, "b")}
                                          << QStringList{"/0", "/0"};
    }
    void deduplicate()
    {
        QFETCH(QList<CurrentPlaylistItem>, in);
        QFETCH(QStringList, out);
        CurrentPlaylistResponse r;
        r.data = in;
        // 99 matches no row's item count, which shows that the total is carried over and not
        // recounted.
        r.total = 99;
        const auto d = r.deduplicate();
        QCOMPARE(labels(d), out);
        QCOMPARE(d.total, qint64(99));
    }
};

// A Q_OBJECT class declared in a .cpp file needs its generated moc source included after the
// class, or its meta-object symbols are missing at link time.
VH_TEST_CLASS(ModelsCurrentPlaylistTest)
#include "models_current_playlist_test.moc"

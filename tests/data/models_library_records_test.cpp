/*
 * Checks the readers for library overviews, artist and album lists, collected items, recently
 * played pages and the home summary, whose tolerance differs widely. The overview and album list
 * skip unusable rows and convert numbers held as text, while artist records refuse wrong types
 * with RecordReadError. Recent pages and the home summary skip single bad rows but reject a reply
 * that breaks their contract. As one exception type covers several causes, those checks compare
 * the failure text, fetched by a helper that runs the read.
 */
#include "data/models/json_value_readers.h"
#include "data/models/music_home_summary.h"
#include "data/models/album_summary_list_response.h"
#include "data/models/artist_list_response.h"
#include "data/models/collect_albums_response.h"
#include "data/models/music_library_overview_response.h"
#include "data/models/recently_collected_artists_response.h"
#include "data/models/recent_played_page.h"

#include "support/test_registry.h"

#include <nlohmann/json.hpp>

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;

namespace {
// JSON written with single quotes, so that fixtures read well inside test macros.
Json jq(const char *text)
{
    return Json::parse(QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1Char('"')).toStdString());
}
// Runs a read and returns the text of its RecordReadError. Other exceptions pass through to the
// caller. A read that succeeds returns a marker unlike the expected texts, so a missing failure
// cannot pass unnoticed.
template <typename F>
QString failureOf(F read)
{
    try {
        read();
    } catch (const RecordReadError &e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<no failure>");
}
} // namespace

class ModelsLibraryRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void overviewIsTolerant()
    {
        // A missing data object gives zero counts and empty lists, not an error.
        const auto empty = MusicLibraryOverviewResponse::fromJson(jq("{'code':1}"));
        QCOMPARE(empty.data.songCount, qint64(0));
        QVERIFY(empty.data.recentSongs.isEmpty());
        const auto r = MusicLibraryOverviewResponse::fromJson(jq(
            "{'code':'1','data':{'songCount':'120','recentSongs':[{'path':'/a','sampleRate':44100},"
            "{'name':'b','sample_rate':96000,'sampleRate':1}],'recentAlbums':['x',{'name':'A','id':'3'}],"
            "'newArtists':[{'name':'N','isArtistFollowed':1}]}}"));
        QCOMPARE(r.code, qint64(1));
        QCOMPARE(r.data.songCount, qint64(120));
        QCOMPARE(r.data.recentSongs.size(), 2);
        QCOMPARE(r.data.recentSongs[0].sampleRate(), std::optional<qint64>(44100));
        // The path does not stand in for a missing name here.
        QCOMPARE(r.data.recentSongs[0].name(), QString());
        // With both spellings present, sample_rate wins: 96000, not 1.
        QCOMPARE(r.data.recentSongs[1].sampleRate(), std::optional<qint64>(96000));
        // The text 'x' is no album and is dropped, while the id '3' is converted.
        QCOMPARE(r.data.recentAlbums.size(), 1);
        QCOMPARE(r.data.recentAlbums[0].id, qint64(3));
        // Inside the overview, 1 is accepted as true. The direct artist read below has the same 1
        // and no singerPhoto, and it throws.
        QVERIFY(r.data.newArtists[0].isArtistFollowed);
        QVERIFY_THROWS_EXCEPTION(RecordReadError, ArtistItem::fromJson(jq(
            "{'id':1,'name':'N','songCount':1,'albumCount':1,'isArtistFollowed':1}")));
    }

    void artistAndAlbumLists()
    {
        QCOMPARE(ArtistListResponse::fromJson(jq("{'code':1,'message':'','data':[]}")).total, qint64(0));
        const Json artist = jq("{'id':1,'name':'N','songCount':1,'albumCount':1,'isArtistFollowed':false,'singerPhoto':''}");
        Json list = {{"code", 1}, {"message", "ok"}, {"data", Json::array({artist, artist})}, {"total", nullptr}};
        // A null total falls back to the two rows received, while 250 is kept although the page
        // holds two, since a page may be part of a longer list.
        QCOMPARE(ArtistListResponse::fromJson(list).total, qint64(2));
        list["total"] = 250;
        QCOMPARE(ArtistListResponse::fromJson(list).total, qint64(250));
        QVERIFY(!ArtistListResponse::fromJson(list).data[0].hasPhoto());
        // The total must be a number or null. Text is refused here, although the overview converts
        // its songCount from '120'.
        list["total"] = "250";
        QVERIFY_THROWS_EXCEPTION(RecordReadError, ArtistListResponse::fromJson(list));
        const Json written = ArtistItem::fromJson(artist).toJson();
        QCOMPARE(ArtistItem::fromJson(written).toJson().dump(), written.dump());

        const auto albums = AlbumSummaryListResponse::fromJson(jq("{'data':[{'name':'A','trackCount':'4'},{'name':'B'},'x']}"));
        // Without a reported total, the kept rows are counted: 2, not the 3 received.
        QCOMPARE(albums.total, qint64(2));
        QCOMPARE(albums.data[0].trackCount, qint64(4));
    }

    void collections()
    {
        const auto blank = CollectAlbumsItem::fromJson(jq("{'albumName':'  ','coverArt':' ','singerPhoto':' /p.jpg ','songNum':12.0}"));
        // Blank names show a placeholder, but the lookup name stays unset, so the placeholder
        // cannot be used to search for an album.
        QCOMPARE(blank.displayAlbumName(), QStringLiteral("未知专辑"));
        QVERIFY(!blank.albumLookupName());
        // A blank cover gives way to the singer photo, with outer blanks removed.
        QCOMPARE(blank.effectiveCoverArt(), std::optional<QString>(QStringLiteral("/p.jpg")));
        // The float 12.0 is not taken as a count, though it is whole, while the text '12' is.
        QVERIFY(!blank.songNum);
        QCOMPARE(CollectAlbumsItem::fromJson(jq("{'songNum':'12'}")).songNum, std::optional<qint64>(12));
        // Blanks decide whether a name counts as empty but are not cut from the lookup name, which
        // has to equal the stored one.
        QCOMPARE(CollectAlbumsItem::fromJson(jq("{'albumName':' A '}")).albumLookupName(), std::optional<QString>(QStringLiteral(" A ")));
        QCOMPARE(RecentlyCollectedArtistItem::fromJson(jq("{'artist':'','singerPhoto':''}")).displayArtist(), QStringLiteral("未知艺术家"));
        // An empty photo text is accepted above; null is not.
        QVERIFY_THROWS_EXCEPTION(RecordReadError, RecentlyCollectedArtistItem::fromJson(jq("{'artist':'a','singerPhoto':null}")));
        const auto page = CollectAlbumsResponse::fromJson(jq("{'code':1,'data':null}"));
        QVERIFY(page.data.isEmpty());
        QCOMPARE(CollectAlbumsResponse::defaultValue().message, std::optional<QString>(QStringLiteral("获取数据失败")));
    }

    void recentPages_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        // For recent pages 200 is no success code, and the reply's own message becomes the failure
        // text. The removal replies further down do use 200.
        QTest::newRow("code 200") << QByteArray(jq("{'code':200,'message':'m','data':[]}").dump().c_str()) << "m";
        QTest::newRow("contract 3") << QByteArray(jq("{'code':1,'contractVersion':3,'data':[]}").dump().c_str())
                                    << "设备端最近播放协议版本不匹配";
        QTest::newRow("no list") << QByteArray(jq("{'code':1}").dump().c_str()) << "最近播放响应缺少数据列表";
        // Single bad rows are skipped, but a list with rows of which none is usable fails the
        // page.
        QTest::newRow("only texts") << QByteArray(jq("{'code':1,'data':['a','b']}").dump().c_str()) << "最近播放数据协议错误";
        // More rows are announced, but a blank cursor gives no way to ask for them, so the page
        // fails despite its valid row.
        QTest::newRow("blank cursor") << QByteArray(jq("{'code':1,'contractVersion':2,'hasMore':true,'nextCursor':' ',"
                                                       "'data':[{'name':'a','path':'/a','recordId':1,'lastPlayTime':5}]}").dump().c_str())
                                      << "最近播放分页游标缺失";
    }
    void recentPages()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        QCOMPARE(failureOf([&] { RecentPlayedPage::fromResponseJson(Json::parse(body.toStdString())); }), failure);
    }

    void recentRecords()
    {
        // One of four rows survives: the second repeats record 42, the third has no recordId and
        // the fourth has a blank path.
        const auto v2 = RecentPlayedPage::fromResponseJson(jq(
            "{'code':'1','contractVersion':2,'hasMore':'true','data':[{'name':'a','path':'/a','recordId':42,'lastPlayTime':5},"
            "{'name':'b','path':'/b','recordId':42,'lastPlayTime':6},{'name':'c','path':'/c','lastPlayTime':6},"
            "{'name':'d','path':' ','recordId':7,'lastPlayTime':6}]}"));
        QCOMPARE(v2.records.size(), 1);
        // The text 'true' does not count as true here, which is also why the missing cursor raises
        // no failure.
        QVERIFY(!v2.hasMore);
        QCOMPARE(v2.records[0].stableKey(), QStringLiteral("记录:42"));
        // Without a contract version the rules are looser: recordId 0 gives way to id 17, the
        // negative time to last_play_time 9, and a row without an id is kept with 0.
        const auto legacy = RecentPlayedPage::fromResponseJson(jq(
            "{'code':1,'hasMore':true,'data':[{'name':'a','path':'/a','recordId':0,'id':17,'lastPlayTime':-5,'last_play_time':9},"
            "{'name':'b','path':'/b'}]}"));
        QCOMPARE(legacy.records.size(), 2);
        // True without a cursor reads as false here, where contract 2 fails the page.
        QVERIFY(!legacy.hasMore);
        QCOMPARE(legacy.records[0].recordId, qint64(17));
        QCOMPARE(legacy.records[0].lastPlayTime, qint64(9));
        QCOMPARE(legacy.records[1].recordId, qint64(0));
        // The key holds the time as well as the id, and its prefix keeps it apart from keys of
        // contract 2 rows. The tail after the time is not pinned.
        QVERIFY(legacy.records[0].stableKey().startsWith(QStringLiteral("旧版:17:9:")));

        // A record that was already gone counts as removed. In the next check a resourceVersion of
        // 2 spoils the result, even though deleted is true.
        QVERIFY(RecentPlayedRemoveResult::fromResponseJson(jq(
            "{'resourceType':'recent_played','resourceVersion':1,'code':200,'complete':true,'deleted':false,'alreadyAbsent':true}")).success);
        QVERIFY(!RecentPlayedRemoveResult::fromResponseJson(jq(
            "{'resourceType':'recent_played','resourceVersion':2,'code':200,'complete':true,'deleted':true}")).success);
        Json caps = jq("{'code':200,'complete':true,'resourceType':'recent_played','resourceVersion':1,'identityCheckVersion':1,"
                       "'capabilities':{'removeByRecordId':'true'}}");
        // Removal has to be offered with a JSON true. The text 'true' leaves it off, and nothing
        // else changes before the second check.
        QVERIFY(!RecentPlayedRemoveCapability::fromResponseJson(caps).removeByRecordId);
        caps["capabilities"]["removeByRecordId"] = true;
        QVERIFY(RecentPlayedRemoveCapability::fromResponseJson(caps).removeByRecordId);
    }

    void homeSummaryReader()
    {
        const auto s = MusicHomeSummary::fromResponseJson(jq(
            "{'code':'200','data':{'recentPlayed':[{'name':'a','path':'/a','recordId':3},'x',{'name':'b','path':''}],"
            "'recentCollected':[{'title':'Hello','path':'/h','bitDepth':24},{'name':'n','bitDepth':24,'bit_depth':16},"
            "{'path':'/none'}],"
            "'favoriteArtists':[{'artist':'A','songNum':'7'},{'songNum':7.8},{'songNum':'x'}]},'meta':{'providerElapsedMs':'12'}}"));
        // The text 'x' and the row with an empty path are dropped, so record 3 remains.
        QCOMPARE(s.recentPlayed.size(), 1);
        // The reply names no contract version, yet the row is marked as V2.
        QVERIFY(s.recentPlayed[0].isContractV2);
        QCOMPARE(s.recentCollected[0].name(), QStringLiteral("Hello"));
        QCOMPARE(s.recentCollected[0].bitDepth(), std::optional<qint64>(24));
        // bit_depth wins over bitDepth when both are present: 16, not 24.
        QCOMPARE(s.recentCollected[1].bitDepth(), std::optional<qint64>(16));
        QCOMPARE(s.recentCollected[2].name(), QString());
        QCOMPARE(s.favoriteArtists[0].songNum, qint64(7));
        // 7.8 is cut to 7, and text that is no number gives 0 instead of failing the summary.
        QCOMPARE(s.favoriteArtists[1].songNum, qint64(7));
        QCOMPARE(s.favoriteArtists[2].songNum, qint64(0));
        QCOMPARE(s.providerElapsedMs, std::optional<qint64>(12));
        QVERIFY(!s.legacyFallback);

        // With no message in the reply, the error code completes the failure text.
        QCOMPARE(failureOf([] { MusicHomeSummary::fromResponseJson(jq("{'code':0,'errorCode':'E1'}")); }),
                 QStringLiteral("首页音乐摘要返回失败: E1"));
        QCOMPARE(failureOf([] { MusicHomeSummary::fromResponseJson(jq("{'code':1}")); }), QStringLiteral("首页音乐摘要缺少 data"));
        // Neither row is usable, as one is a number and the other has nothing but a path, so the
        // summary fails. An empty list, as in the next check, is valid.
        QCOMPARE(failureOf([] { MusicHomeSummary::fromResponseJson(jq("{'code':1,'data':{'recentPlayed':[1,{'path':'/a'}]}}")); }),
                 QStringLiteral("首页最近播放数据协议错误"));
        QCOMPARE(MusicHomeSummary::fromResponseJson(jq("{'code':1,'data':{'recentPlayed':[]}}")).recentPlayed.size(), 0);
        QCOMPARE(QString::fromUtf8(MusicHomeSummaryUnsupportedException(404).what()),
                 QStringLiteral("music_home_summary_unsupported(404)"));
    }
};

VH_TEST_CLASS(ModelsLibraryRecordsTest)
#include "models_library_records_test.moc"

#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_catalogue_fixtures.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/services/kugou_catalogue_parsers.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace kugoutest;
using namespace KugouCatalogueParsers;
using kugoufake::KugouOpenApiFake;
using kugoufake::fixtureExpected;
using kugoufake::fixtureList;
using kugoufake::fixtureRecord;
using kugoufake::fixtureVariantCount;

namespace {

const QHostAddress kFakeHost(QStringLiteral("127.0.68.1"));

using Fields = QMap<QString, QString>;
QString n(qint64 v) { return QString::number(v); }

Fields fieldsOf(const KugouHomeBanner &r)
{
    return {{"title", r.title}, {"imageUrl", r.imageUrl}, {"resourceId", r.resourceId}, {"resourceType", n(r.resourceType)}, {"intro", r.intro}};
}
Fields fieldsOf(const KugouHomeAlbum &r)
{
    return {{"albumId", r.albumId},         {"albumName", r.albumName}, {"singerName", r.singerName},
            {"coverUrl", r.coverUrl},       {"publishTime", r.publishTime}, {"intro", r.intro}};
}
Fields fieldsOf(const KugouHomeEditorPick &r)
{
    return {{"title", r.title}, {"imageUrl", r.imageUrl}, {"intro", r.intro}, {"resourceId", r.resourceId}, {"resourceType", n(r.resourceType)}};
}
Fields fieldsOf(const KugouAlbum &r)
{
    return {{"albumId", r.albumId},         {"albumName", r.albumName},     {"singerName", r.singerName}, {"coverUrl", r.coverUrl},
            {"publishTime", r.publishTime}, {"publishYear", r.publishYear}, {"intro", r.intro}};
}
Fields fieldsOf(const KugouHomePlaylist &r)
{
    return {{"playlistId", r.playlistId}, {"playlistName", r.playlistName}, {"intro", r.intro}, {"coverUrl", r.coverUrl}};
}
Fields fieldsOf(const KugouCategory &r) { return {{"categoryId", r.categoryId}, {"name", r.name}, {"coverUrl", r.coverUrl}}; }
Fields fieldsOf(const KugouSong &r)
{
    return {{"songId", r.songId},       {"songName", r.songName},   {"singerId", r.singerId}, {"singerName", r.singerName},
            {"albumId", r.albumId},     {"albumName", r.albumName}, {"coverUrl", r.coverUrl}, {"duration", n(r.duration)}};
}
Fields fieldsOf(const KugouFeaturedAlbumTagGroup &r) { return {{"groupId", r.groupId}, {"groupName", r.groupName}}; }
Fields fieldsOf(const KugouFeaturedAlbumTag &r) { return {{"tagId", r.tagId}, {"tagName", r.tagName}}; }
Fields fieldsOf(const KugouFeaturedAlbum &r)
{
    return {{"albumId", r.albumId},         {"albumName", r.albumName},     {"singerName", r.singerName}, {"coverUrl", r.coverUrl},
            {"publishTime", r.publishTime}, {"publishYear", r.publishYear}, {"intro", r.intro}};
}
Fields fieldsOf(const KugouAlbumSong &r) { return {{"songId", r.songId}, {"songName", r.songName}, {"singerName", r.singerName}}; }
Fields fieldsOf(const KugouPlaylistSong &r)
{
    return {{"songId", r.songId},     {"songName", r.songName}, {"singerName", r.singerName},  {"albumId", r.albumId},
            {"albumName", r.albumName}, {"coverUrl", r.coverUrl}, {"singerId", r.singerId},      {"duration", n(r.duration)},
            {"songExtraId", r.songExtraId}};
}
Fields fieldsOf(const KugouSingerProfile &r)
{
    return {{"singerName", r.singerName}, {"avatarUrl", r.avatarUrl}, {"intro", r.intro}, {"songCount", n(r.songCount)}};
}
Fields fieldsOf(const KugouSingerSong &r)
{
    return {{"songId", r.songId},   {"songName", r.songName},   {"singerName", r.singerName},
            {"albumId", r.albumId}, {"albumName", r.albumName}, {"coverUrl", r.coverUrl}};
}
Fields fieldsOf(const KugouSearchSinger &r)
{
    return {{"singerId", r.singerId}, {"singerName", r.singerName}, {"avatarUrl", r.avatarUrl}, {"intro", r.intro}, {"shortIntro", r.shortIntro}};
}
Fields fieldsOf(const KugouSearchAlbum &r)
{
    return {{"albumId", r.albumId}, {"albumName", r.albumName},     {"singerName", r.singerName},    {"coverUrl", r.coverUrl},
            {"intro", r.intro},     {"publishTime", r.publishTime}, {"songCount", n(r.songCount)}};
}
Fields fieldsOf(const KugouSearchPlaylist &r)
{
    return {{"playlistId", r.playlistId}, {"playlistName", r.playlistName}, {"coverUrl", r.coverUrl},
            {"intro", r.intro},           {"songCount", n(r.songCount)},    {"authorName", r.authorName}};
}

// Every variant of the record read back as the fixture wrote it; the differences, one a line.
template <class R>
QString differences(const char *name, const QList<R> &records)
{
    const kugoufake::FixtureRecord &record = fixtureRecord(name);
    QStringList out;
    if (records.size() != fixtureVariantCount(record))
        return QStringLiteral("%1: %2 records, %3 variants").arg(QLatin1String(name)).arg(records.size()).arg(fixtureVariantCount(record));
    for (int v = 0; v < records.size(); ++v) {
        const Fields expected = fixtureExpected(record, v);
        const Fields actual = fieldsOf(records.at(v));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            if (actual.value(it.key()) != it.value())
                out << QStringLiteral("%1[%2].%3: %4 != %5").arg(QLatin1String(name)).arg(v).arg(it.key(), actual.value(it.key()), it.value());
        }
    }
    return out.join(QLatin1Char('\n'));
}

template <class R>
QList<R> each(const Json &list, R (*parse)(const Json &))
{
    QList<R> out;
    for (const Json &e : list)
        out.append(parse(e));
    return out;
}

QString path(const char *p) { return QString::fromLatin1(p); }

} // namespace

// The catalogue records as the service reads them: every reply key of every field (the
// fixture writes each record under each of its keys and nestings), the list-reading rule and
// the small rules of the readers.
class KugouCatalogueRecordsTest : public QObject {
    Q_OBJECT
    KugouOpenApiFake m_fake;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_fake.start(kFakeHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
    }

    void init()
    {
        resetRuntime();
        KugouVipLocalConfig::setRuntimeUserAuth(QStringLiteral("884213007"), QStringLiteral("kgUt.0c1d2e3f"));
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        m_fake.clearAnswers();
        m_fake.clearRecords();
    }

    // Each record through the path that serves it, with every key of every field.
    void everyReplyKeyThroughTheService() { VH_RUN_CORO(everyReplyKeyBody()); }
    QCoro::Task<> everyReplyKeyBody()
    {
        KugouMusicHomeService service;
        auto list = [](const char *name) { return fixtureList(fixtureRecord(name)); };

        m_fake.answer(path(KugouOpenApiPaths::recommendHome),
                      KugouOpenApiFake::success(Json{{"banner_list", list("banner")},
                                                     {"hotAlbums", list("homeAlbum")},
                                                     {"editor_picks", list("editorsPick")},
                                                     {"selectedAlbums", list("perfectionAlbum")},
                                                     {"playlistList", list("homePlaylist")}}));
        const KugouHomeRecommendPayload home = co_await service._fetchHomeRecommend();
        QString diff = differences("banner", home.banners) + differences("homeAlbum", home.hotAlbums)
                       + differences("editorsPick", home.editorsPicks) + differences("perfectionAlbum", home.perfectionAlbums)
                       + differences("homePlaylist", home.playlists);
        VH_CO_VERIFY2(diff.isEmpty(), qPrintable(diff));

        m_fake.answer(path(KugouOpenApiPaths::categoryList), KugouOpenApiFake::success(Json{{"categories", list("category")}}));
        diff = differences("category", co_await service._fetchCategoryList());
        VH_CO_VERIFY2(diff.isEmpty(), qPrintable(diff));

        m_fake.answer(path(KugouOpenApiPaths::categorySongs), KugouOpenApiFake::success(Json{{"song_list", list("categorySong")}}));
        diff = differences("categorySong", co_await service._fetchCategorySongs(QStringLiteral("12"), 1, 20));
        VH_CO_VERIFY2(diff.isEmpty(), qPrintable(diff));

        m_fake.answer(path(KugouOpenApiPaths::categoryAlbums), KugouOpenApiFake::success(Json{{"items", list("categoryAlbum")}}));
        diff = differences("categoryAlbum", co_await service._fetchCategoryAlbums(QStringLiteral("12"), 1, 20));
        VH_CO_VERIFY2(diff.isEmpty(), qPrintable(diff));

        // Groups under each of the tag keys, each holding every tag variant.
        Json groups = Json::array();
        const char *tagKeys[] = {"children", "list", "items", "tags"};
        const kugoufake::FixtureRecord &groupRecord = fixtureRecord("tagGroup");
        for (int v = 0; v < fixtureVariantCount(groupRecord); ++v) {
            Json group = kugoufake::fixtureElement(groupRecord, v);
            group[tagKeys[v % 4]] = list("tag");
            groups.push_back(group);
        }
        m_fake.answer(path(KugouOpenApiPaths::perfectionAlbumTags), KugouOpenApiFake::success(Json{{"tag_groups", groups}}));
        const QList<KugouFeaturedAlbumTagGroup> tagGroups = co_await service._fetchFeaturedAlbumTagGroups();
        diff = differences("tagGroup", tagGroups);
        for (const KugouFeaturedAlbumTagGroup &group : tagGroups)
            diff += differences("tag", group.tags);
        VH_CO_VERIFY2(diff.isEmpty(), qPrintable(diff));

        m_fake.answer(path(KugouOpenApiPaths::perfectionAlbumSearch), KugouOpenApiFake::success(Json{{"albumList", list("featuredAlbum")}}));
        diff = differences("featuredAlbum", (co_await service._fetchFeaturedAlbums(1, {})).albums);
        VH_CO_VERIFY2(diff.isEmpty(), qPrintable(diff));

        m_fake.answer(path(KugouOpenApiPaths::albumSongs), KugouOpenApiFake::success(Json{{"album_name", "A"}, {"tracks", list("albumSong")}}));
        diff = differences("albumSong", (co_await service._fetchAlbumDetail(QStringLiteral("99"), 1)).songs);
        VH_CO_VERIFY2(diff.isEmpty(), qPrintable(diff));

        m_fake.answer(path(KugouOpenApiPaths::playlistSongs), KugouOpenApiFake::success(Json{{"songList", list("playlistSong")}}));
        diff = differences("playlistSong", co_await service._fetchPlaylistSongs(0, QStringLiteral("pl1"), 0));
        VH_CO_VERIFY2(diff.isEmpty(), qPrintable(diff));

        m_fake.answer(path(KugouOpenApiPaths::singerSongs), KugouOpenApiFake::success(Json{{"list", list("singerSong")}}));
        diff = differences("singerSong", (co_await service._fetchSingerHotSongsPayload(1, QStringLiteral("7"), 20)).songs);
        VH_CO_VERIFY2(diff.isEmpty(), qPrintable(diff));

        m_fake.answer(path(KugouOpenApiPaths::singerAlbums), KugouOpenApiFake::success(Json{{"album_list", list("categoryAlbum")}}));
        diff = differences("categoryAlbum", co_await service._fetchSingerAlbums(1, QStringLiteral("7"), 20));
        VH_CO_VERIFY2(diff.isEmpty(), qPrintable(diff));

        m_fake.answer(path(KugouOpenApiPaths::searchSong), KugouOpenApiFake::success(Json{{"songList", list("searchSong")}}));
        diff = differences("searchSong", (co_await service._fetchSearchSongs(QStringLiteral("晴天"), 30)).items);
        m_fake.answer(path(KugouOpenApiPaths::searchSinger), KugouOpenApiFake::success(Json{{"singer_list", list("searchSinger")}}));
        diff += differences("searchSinger", (co_await service._fetchSearchSingers(QStringLiteral("晴天"), 30)).items);
        m_fake.answer(path(KugouOpenApiPaths::searchAlbum), KugouOpenApiFake::success(Json{{"albumList", list("searchAlbum")}}));
        diff += differences("searchAlbum", (co_await service._fetchSearchAlbums(QStringLiteral("晴天"), 30)).items);
        m_fake.answer(path(KugouOpenApiPaths::searchPlaylist), KugouOpenApiFake::success(Json{{"playlist_list", list("searchPlaylist")}}));
        diff += differences("searchPlaylist", (co_await service._fetchSearchPlaylists(QStringLiteral("晴天"), 1)).items);
        VH_CO_VERIFY2(diff.isEmpty(), qPrintable(diff));

        m_fake.answer(path(KugouOpenApiPaths::playHistoryGet), KugouOpenApiFake::success(Json{{"records", list("recentSong")}}));
        diff = differences("recentSong", (co_await service._fetchMineRecentPlayedSongs(true)).songs);
        VH_CO_VERIFY2(diff.isEmpty(), qPrintable(diff));

        // The profile is one object a reply: every variant through the reader.
        QList<KugouSingerProfile> singers;
        for (const Json &e : list("singerInfo"))
            singers.append(_parseSingerInfo(e));
        diff = differences("singerInfo", singers);
        VH_CO_VERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // The first present key decides a list; a non-array there gives none; non-object elements
    // become empty records and stay; the element's own keys win over the nested object.
    void listReadingAndMergedItems()
    {
        const KugouHomeRecommendPayload home = _parseHomeRecommend(
            Json::parse(R"({"banners": {"x": 1}, "banner_list": [{"name": "B"}], "playlists": ["text", {"name": "P"}]})"));
        QVERIFY(home.banners.isEmpty());
        QCOMPARE(home.playlists.size(), 2);
        QCOMPARE(home.playlists.at(0).playlistName, QString());
        QCOMPARE(home.playlists.at(1).playlistName, QStringLiteral("P"));

        const KugouSong song =
            _parseCategorySong(Json::parse(R"({"song_name": " Top ", "base": {"song_name": "Base", "song_id": "5", "album_name": "Al"}})"));
        QCOMPARE(song.songName, QStringLiteral("Top"));
        QCOMPARE(song.songId, QStringLiteral("5"));
        QCOMPARE(song.albumName, QStringLiteral("Al"));

        // A text where the singer list should be, and singers with ids: the first id wins.
        const KugouSong withSingers = _parseCategorySong(
            Json::parse(R"({"name": "S", "singer_id": "9", "singers": [{"singer_name": "A"}, {"singer_name": "B", "singer_id": "22"}]})"));
        QCOMPARE(withSingers.singerName, QStringLiteral("A / B"));
        QCOMPARE(withSingers.singerId, QStringLiteral("22"));

        // The curated album's style and rank come from the element itself.
        const KugouFeaturedAlbum featured =
            _parseFeaturedAlbum(Json::parse(R"({"rank_name": "No.1", "base": {"album_name": "Inner", "style_tag": "Jazz"}})"));
        QCOMPARE(featured.albumName, QStringLiteral("Inner"));
        QCOMPARE(featured.styleTag, QString());
        QCOMPARE(featured.rankName, QStringLiteral("No.1"));

        // Only an array counts for the hot album's offered qualities.
        QCOMPARE(_parseAlbum(Json::parse(R"({"support_quality": [" flac ", "", 320]})")).supportQualities, QStringList({"flac", "320"}));
        QVERIFY(_parseAlbum(Json::parse(R"({"support_quality": "flac,hires"})")).supportQualities.isEmpty());
    }

    void publishYear_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("year with blanks") << QStringLiteral(" 2020 ") << QStringLiteral("2019-03-01") << QStringLiteral("2020");
        QTest::newRow("from the date") << QString() << QStringLiteral("2019-03-01") << QStringLiteral("2019");
        QTest::newRow("date too short") << QString() << QStringLiteral("99") << QString();
    }
    void publishYear()
    {
        QFETCH(QString, year);
        QFETCH(QString, time);
        QFETCH(QString, expected);
        QCOMPARE(_buildPublishYear(year, time), expected);
        Json album{{"album_name", "A"}, {"publish_time", time.toStdString()}};
        if (!year.isNull())
            album["publish_year"] = year.toStdString();
        QCOMPARE(_parseCategoryAlbum(album).publishYear, expected);
    }

    void multipleChoice_data()
    {
        QTest::addColumn<QByteArray>("group");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << QByteArray(R"({"is_multiple_choice": 1})") << true;
        QTest::newRow("text 1") << QByteArray(R"({"isMultipleChoice": "1"})") << true;
        QTest::newRow("TRUE") << QByteArray(R"({"multiple_choice": "TRUE"})") << true;
        QTest::newRow("yes") << QByteArray(R"({"multiple": "yes"})") << true;
        QTest::newRow("0") << QByteArray(R"({"multipleChoice": 0})") << false;
        QTest::newRow("no") << QByteArray(R"({"multiple": "no"})") << false;
        QTest::newRow("absent") << QByteArray("{}") << false;
    }
    void multipleChoice()
    {
        QFETCH(QByteArray, group);
        QFETCH(bool, expected);
        QCOMPARE(_parseFeaturedAlbumTagGroup(Json::parse(group.toStdString())).multipleChoice, expected);
    }

    // The category entries: the top level first, then one level down; the first non-empty array wins.
    void categoryMaps()
    {
        QCOMPARE(_extractCategoryMaps(Json::parse(R"({"list": [], "data": {"list": [{"name": "DSD"}]}})")).size(), std::size_t(1));
        QCOMPARE(_extractCategoryMaps(Json::parse(R"({"categorys": [{"name": "A"}, {"name": "B"}]})")).size(), std::size_t(2));
        QVERIFY(_extractCategoryMaps(Json::parse(R"({"list": "none", "result": {"categories": "none"}})")).empty());
    }

    // A song's own label is ranked against the album's; without its own it takes the album's.
    void albumSongQuality()
    {
        const Json album = _albumObject(Json::parse(
            R"({"album": {"album_name": "Inner", "quality_label": "hires", "singers": [{"singer_name": " ", "singer_id": "3"}]},
                "album_name": "Outer", "singer_name_bak": "Bak",
                "songs": [{"song_name": "Lossless", "quality_label": "flac"}, {"song_name": "Plain"}, {"song_name": "Dsd", "highest_quality": "dsd"}, {}]})"));
        const KugouAlbumDetail detail = _parseAlbumDetail(album, _albumSongMaps(album));
        QCOMPARE(detail.albumName, QStringLiteral("Outer"));
        QCOMPARE(detail.singerName, QStringLiteral("Bak"));
        QCOMPARE(detail.singerId, QStringLiteral("3"));
        QCOMPARE(detail.qualityLabel, QStringLiteral("Hi-Res"));
        QCOMPARE(detail.songs.size(), 4);  // the nameless song stays
        QCOMPARE(detail.songs.at(0).qualityLabel, QStringLiteral("Hi-Res"));
        QCOMPARE(detail.songs.at(1).qualityLabel, QStringLiteral("Hi-Res"));
        QCOMPARE(detail.songs.at(2).qualityLabel, QStringLiteral("DSD"));
        const Json log = _albumQualityData(QStringLiteral("99"), 1, album, _albumSongMaps(album));
        QCOMPARE(log.at("raw_album_quality_label"), Json("hires"));
        QCOMPARE(log.at("resolved_album_quality_label"), Json("Hi-Res"));
        QCOMPARE(log.at("songs").at(0).at("resolved_quality_label"), Json("Hi-Res"));
    }

    // The singer object: by the asked id, else the first entry or element, else the reply itself.
    void singerInfoMap_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("name");
        QTest::newRow("by id") << QByteArray(R"({"singer_infos": {"5": {"name": "Other"}, "7": {"name": "Asked"}}})") << QStringLiteral("Asked");
        QTest::newRow("other ids") << QByteArray(R"({"singerInfos": {"5": {"name": "First"}, "6": {"name": "Second"}}})") << QStringLiteral("First");
        QTest::newRow("array") << QByteArray(R"({"infos": [{"name": "Element"}, {"name": "Later"}]})") << QStringLiteral("Element");
        QTest::newRow("absent") << QByteArray(R"({"singer_name": "Itself"})") << QStringLiteral("Itself");
    }
    void singerInfoMap()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, name);
        QCOMPARE(_parseSingerInfo(_resolveSingerInfoMap(Json::parse(reply.toStdString()), QStringLiteral("7"))).singerName, name);
        QCOMPARE(_parseSingerInfo(Json::parse(R"({"song_count": 7, "songsNum": 42})")).songCount, qint64(7));
        QCOMPARE(_parseSingerInfo(Json::parse(R"({"songsNum": 42})")).songCount, qint64(42));
    }

    void searchRules()
    {
        QCOMPARE(_extractSearchTotal(Json::parse(R"({"total": 0, "page_info": {"total": 250}})")), qint64(250));
        QCOMPARE(_extractSearchTotal(Json::parse(R"({"count": "0"})")), qint64(0));
        QCOMPARE(_parseSearchAlbum(Json::parse(R"({"name": "X", "singer_name_bak": "Bak"})")).singerName, QStringLiteral("Bak"));
        QCOMPARE(_parseSearchAlbum(Json::parse(R"({"name": "X", "singer_name": "C", "artists": [{"singer_name": "A"}, {"name": ""}, {"name": "B"}]})"))
                     .singerName,
                 QStringLiteral("A / B"));
    }

    void hints()
    {
        const QStringList once = _extractSearchTipTexts(Json::parse(
            R"({"song_tips": [{"hint_info": "X"}, {"hint_info": "Y"}], "tips": [{"keyword": "X"}], "list": [" plain ", 42, null, ["x"]]})"));
        QCOMPARE(once, QStringList({"X", "Y", "plain", "42", "x"}));
        Json many = Json::array();
        for (int i = 0; i < 30; ++i)
            many.push_back(Json{{"word", "hint " + std::to_string(i)}});
        const QStringList twenty = _extractSearchTipTexts(Json{{"all_tips", many}});
        QCOMPARE(twenty.size(), 20);
        QCOMPARE(twenty.last(), QStringLiteral("hint 19"));
    }

    // The hint walk reaches as deep as a parsed reply can go and no deeper: a document built
    // deeper than any reply is walked to the bound only, without running out of stack.
    void hintsWalkToTheParsersDepth_data()
    {
        QTest::addColumn<int>("lists");
        QTest::addColumn<QStringList>("hints");
        // The top object, the lists and the innermost object: 128 levels in all.
        QTest::newRow("as deep as a reply can be") << 126 << QStringList({"top", "bottom"});
        QTest::newRow("100000 lists") << 100000 << QStringList({"top"});
    }
    void hintsWalkToTheParsersDepth()
    {
        QFETCH(int, lists);
        QFETCH(QStringList, hints);
        Json nested = Json::object();
        nested["word"] = "bottom";
        for (int i = 0; i < lists; ++i) {
            Json list = Json::array();
            list.push_back(std::move(nested));
            nested = std::move(list);
        }
        Json top = Json::object();
        top["word"] = "top";
        top["list"] = std::move(nested);
        QCOMPARE(_extractSearchTipTexts(top), hints);
    }
};

VH_TEST_CLASS(KugouCatalogueRecordsTest)
#include "kugou_catalogue_records_test.moc"

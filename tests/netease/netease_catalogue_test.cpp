#include "netease_support.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using json = nlohmann::ordered_json;
using Service = NetEaseMusicHomeService;
using Call = vhtest::NetEaseOpenApiFake::Call;
using Cards = QList<NetEaseCard>;

namespace {

const QString kNeteaseCataloguePlayer = QStringLiteral("127.0.176.30");
const QString kNeteaseCatalogueFake = QStringLiteral("127.0.176.31");
const QString kNeteaseCatalogueBase = QStringLiteral("/openapi/music/basic/");
const QString kDailyMix = kNeteaseCatalogueBase + QStringLiteral("recommend/daily/mix");
const QString kFm = kNeteaseCatalogueBase + QStringLiteral("private/fm/roaming/song/list");
const QString kToplists = kNeteaseCatalogueBase + QStringLiteral("toplist/get/v2");
const QString kNeteaseCatalogueSongsV3 = kNeteaseCatalogueBase + QStringLiteral("playlist/song/list/get/v3");
const QString kNeteaseCatalogueStyle = kNeteaseCatalogueBase + QStringLiteral("recommend/style/songlist/get");
const QString kRadar = kNeteaseCatalogueBase + QStringLiteral("playlist/radar/get");
const QString kRecommendPlaylists = kNeteaseCatalogueBase + QStringLiteral("recommend/playlist/get");
const QString kNeteaseCatalogueStar = kNeteaseCatalogueBase + QStringLiteral("playlist/star/get/v2");
const QString kIntelligence = kNeteaseCatalogueBase + QStringLiteral("song/play/intelligence/get");
const QString kRecommendSongs = kNeteaseCatalogueBase + QStringLiteral("recommend/songlist/get/v2");
const QString kArtistTabs = kNeteaseCatalogueBase + QStringLiteral("artist/zone/tab/list");
const QString kArtistsByTab = kNeteaseCatalogueBase + QStringLiteral("artist/zone/get/by/tab");

QString ids(const Cards &cards)
{
    QStringList out;
    for (const auto &card : cards)
        out.append(card.id);
    return out.join(u',');
}

QString titles(const Cards &cards)
{
    QStringList out;
    for (const auto &card : cards)
        out.append(card.title);
    return out.join(u',');
}

// The paths asked of the fake, the sign-in excepted.
QStringList catalogueCalls(const vhtest::NetEaseOpenApiFake &fake)
{
    QStringList out;
    for (const Call &call : fake.calls()) {
        if (!call.path.endsWith(QLatin1String("login/anonymous")))
            out.append(call.path.mid(kNeteaseCatalogueBase.size()));
    }
    return out;
}

json chart(int n, const std::string &category = "OFFICIAL")
{
    return {{"id", "tl_" + std::to_string(n)}, {"name", "Chart " + std::to_string(n)}, {"category", category},
            {"coverImgUrl", "https://p1.music.example/tl" + std::to_string(n) + ".jpg"}};
}

json block(const std::string &type, json extra = json::object())
{
    json b = {{"resourceType", type}, {"title", type + " title"}};
    b.update(extra);
    return b;
}

} // namespace

// The home bundle: one read per service object shared by seven getters, sections that fail alone,
// the quick cards, roaming history, charts with their previews, albums and radar.
class NetEaseCatalogueTest : public QObject {
    Q_OBJECT
    vhtest::NetEaseRig rig;

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(rig.start(kNeteaseCataloguePlayer, kNeteaseCatalogueFake, &error), qPrintable(error));
    }
    void cleanupTestCase() { rig.stop(); }
    void init()
    {
        rig.reset();
        rig.fake->setCatalogueFixtures();
    }

    // Two getters share one load, made in the documented order; a failed load stays failed
    // without new requests until the cache is cleared.
    void bundleIsSharedAndKeptUntilCleared() { VH_RUN_CORO(bundleIsSharedBody()); }
    QCoro::Task<> bundleIsSharedBody()
    {
        Service service;
        auto quick = service.getQuickCards();
        auto charts = service.getToplists();
        const Cards quickCards = vhtest::valueOf(co_await std::move(quick));
        const Cards chartCards = vhtest::valueOf(co_await std::move(charts));
        VH_CO_COMPARE(quickCards.size(), 3);
        VH_CO_COMPARE(chartCards.size(), 7);
        VH_CO_COMPARE(rig.fake->calls(kDailyMix).size(), 1);
        VH_CO_COMPARE(rig.fake->calls(kToplists).size(), 1);
        QStringList order = catalogueCalls(*rig.fake);
        // The previews run together, so their place among themselves is not fixed.
        const qsizetype previews = order.removeAll(QStringLiteral("playlist/song/list/get/v3"));
        VH_CO_COMPARE(previews, qsizetype(3));
        VH_CO_COMPARE(order, (QStringList{QStringLiteral("recommend/daily/mix"), QStringLiteral("recommend/daily/image"),
                                          QStringLiteral("private/fm/roaming/song/list"), QStringLiteral("recommend/playlist/get"),
                                          QStringLiteral("song/play/intelligence/get"), QStringLiteral("artist/zone/tab/list"),
                                          QStringLiteral("artist/zone/get/by/tab"), QStringLiteral("toplist/get/v2"),
                                          QStringLiteral("recommend/style/songlist/get"), QStringLiteral("playlist/radar/get")}));
        // The roaming cover lookup does not touch the not-yet-played list.
        VH_CO_COMPARE(rig.fake->calls(kFm).first().biz(), json::parse(R"({"limit":1,"type":"mode","code":"DEFAULT","qualityFlag":true})"));
        VH_CO_VERIFY(service.unplaySongIds().isEmpty());
        // Later getters read the kept bundle.
        vhtest::valueOf(co_await service.getAlbumCards());
        VH_CO_COMPARE(rig.fake->calls(kDailyMix).size(), 1);

        rig.fake->setFailure(kDailyMix);
        service.clearHomeCache();
        VH_CO_COMPARE(co_await vhtest::failureOf(service.getArtists()), QStringLiteral("service unavailable"));
        VH_CO_COMPARE(co_await vhtest::failureOf(service.getRadarCards()), QStringLiteral("service unavailable"));
        VH_CO_COMPARE(rig.fake->calls(kDailyMix).size(), 2);
        rig.fake->setCatalogueFixtures();
        VH_CO_COMPARE(co_await vhtest::failureOf(service.getRadarCards()), QStringLiteral("service unavailable"));
        VH_CO_COMPARE(rig.fake->calls(kDailyMix).size(), 2);
        service.clearHomeCache();
        VH_CO_COMPARE(vhtest::valueOf(co_await service.getRadarCards()).size(), 3);
        VH_CO_COMPARE(rig.fake->calls(kDailyMix).size(), 3);
    }

    // A failing section is empty (no made-up cards) and costs only itself.
    void failingSectionStaysEmpty() { VH_RUN_CORO(failingSectionBody()); }
    QCoro::Task<> failingSectionBody()
    {
        rig.fake->setFailure(kRecommendPlaylists);
        rig.fake->setAnswer(kRadar, json::parse(R"({"code":200,"data":[{"id":"","name":"no id"}]})"));
        Service service;
        VH_CO_VERIFY(vhtest::valueOf(co_await service.getRecommendPlaylists()).isEmpty());
        VH_CO_VERIFY(vhtest::valueOf(co_await service.getRadarCards()).isEmpty());
        VH_CO_COMPARE(ids(vhtest::valueOf(co_await service.getHeartSongs())).split(u',').size(), 4);
        VH_CO_COMPARE(ids(vhtest::valueOf(co_await service.getArtists())), QStringLiteral("ar_101,ar_102,ar_103,ar_104"));
        VH_CO_COMPARE(ids(vhtest::valueOf(co_await service.getAlbumCards())), QStringLiteral("al_501,al_502,al_503"));
    }

    void quickCards_data()
    {
        QTest::addColumn<QList<json>>("blocks");
        QTest::addColumn<QString>("expected"); // id:type per card
        QTest::newRow("fm, daily, other") << QList<json>{block("fm"), block("daily_song_rec", {{"resourceId", "d1"}}), block("artist_fm")}
                                          << QStringLiteral("d1:daily_song_rec,fm:fm,artist_fm:artist_fm");
        QTest::newRow("fm alone") << QList<json>{block("fm", {{"resourceId", "r1"}})}
                                  << QStringLiteral("r1:fm,quick_daily:daily_song_rec,quick_heart:user_like");
        QTest::newRow("two daily and one like")
            << QList<json>{block("user_like", {{"resourceId", "l1"}}), block("daily_song_rec", {{"resourceId", "d1"}}),
                           block("daily_song_rec", {{"resourceId", "d2"}})}
            << QStringLiteral("d1:daily_song_rec,d2:daily_song_rec,l1:user_like");
        QTest::newRow("like playlist id") << QList<json>{block("user_like", {{"resourceId", "l1"}, {"extData", {{"playlist", "pl_9"}}}})}
                                          << QStringLiteral("pl_9:user_like,quick_daily:daily_song_rec,quick_roam:fm");
        QTest::newRow("key from parts, type as id, blank skipped")
            << QList<json>{block("daily_song_rec", {{"extData", {{"songId", "s7"}}}}), block("fm"), block("  ")}
            << QStringLiteral("daily_song_rec_s7:daily_song_rec,fm:fm,quick_heart:user_like");
    }
    void quickCards()
    {
        QFETCH(QList<json>, blocks);
        QFETCH(QString, expected);
        QStringList got;
        for (const auto &card : Service::_buildQuickCards(blocks, QString(), QString()))
            got.append(card.id + u':' + card.resourceType);
        QCOMPARE(got.join(u','), expected);
    }

    // Covers: the daily image and the roaming cover win for their kinds; a block with no image
    // takes its built-in entry's cover; titles and texts follow the block.
    void quickCardTexts()
    {
        const Cards cards = Service::_buildQuickCards(
            {block("daily_song_rec", {{"subTitle", "Daily"}, {"simplifiedTitle", "Fresh"}, {"imageInfo", {{"url", "https://x/own.jpg"}}}}),
             block("fm", {{"imageInfo", {{"url", "//x/fm.jpg"}}}}), block("user_like")},
            QStringLiteral("https://x/daily.jpg"), QString());
        QCOMPARE(cards.at(0).coverUrl, QStringLiteral("https://x/daily.jpg"));
        QCOMPARE(cards.at(0).title, QStringLiteral("Daily"));
        QCOMPARE(cards.at(0).subtitle, std::optional<QString>(QStringLiteral("Fresh")));
        QCOMPARE(cards.at(1).title, QStringLiteral("user_like title"));
        QCOMPARE(cards.at(1).coverUrl, QStringLiteral("assets/images/icon_home_album.png"));
        QCOMPARE(cards.at(2).coverUrl, QStringLiteral("https://x/fm.jpg"));
    }

    // The not-yet-played ids: the last answer's ids but the first, sent as a JSON text.
    void roamingHistory() { VH_RUN_CORO(roamingHistoryBody()); }
    QCoro::Task<> roamingHistoryBody()
    {
        int round = 0;
        rig.fake->setHandler(kFm, [&](const Call &) {
            ++round;
            json data = json::array();
            const int count = round == 2 ? 1 : 3;
            for (int i = 0; i < count; ++i)
                data.push_back({{"id", "r" + std::to_string(round) + "_" + std::to_string(i)}, {"name", "Song " + std::to_string(i)}});
            return json{{"code", 200}, {"data", data}};
        });
        Service service;
        VH_CO_COMPARE(vhtest::valueOf(co_await service.getPrivateRoamSongs()).size(), 3);
        VH_CO_COMPARE(service.unplaySongIds(), (QStringList{QStringLiteral("r1_1"), QStringLiteral("r1_2")}));
        vhtest::valueOf(co_await service.getPrivateRoamSongs());
        const json second = rig.fake->calls(kFm).at(1).biz();
        VH_CO_VERIFY(second.at("unplaySongIds").is_string());
        VH_CO_COMPARE(QString::fromStdString(second.at("unplaySongIds").get<std::string>()), QStringLiteral(R"(["r1_1","r1_2"])"));
        VH_CO_VERIFY(service.unplaySongIds().isEmpty());
        vhtest::valueOf(co_await service.getPrivateRoamSongs());
        VH_CO_VERIFY(!rig.fake->calls(kFm).at(2).biz().contains("unplaySongIds"));
    }

    // Featured charts by case-sensitive keyword, each taken once; the preview budget of eight is
    // claimed in list order; own tracks use no budget; a default-cover preview keeps the chart's cover.
    void chartsAndPreviews() { VH_RUN_CORO(chartsAndPreviewsBody()); }
    QCoro::Task<> chartsAndPreviewsBody()
    {
        json charts = json::array();
        charts.push_back({{"id", "tl_a"}, {"name", "Top hot songs"}, {"category", "GLOBAL"}});
        charts.push_back({{"id", "tl_b"}, {"name", "More hot songs"}, {"category", "GLOBAL"}});
        charts.push_back({{"id", "tl_c"}, {"name", "New Songs"}, {"category", "GLOBAL"}});
        charts.push_back({{"id", "tl_own"}, {"name", "Own tracks"}, {"category", "OFFICIAL"},
                          {"tracks", json::array({{{"first", "T1"}, {"second", "A1"}}})}});
        for (int i = 1; i <= 10; ++i)
            charts.push_back(chart(i, i % 2 ? "OFFICIAL" : " official! "));
        rig.fake->setAnswer(kToplists, json{{"code", 200}, {"data", charts}});
        rig.fake->setDelay(kNeteaseCatalogueSongsV3, 30);
        rig.fake->setHandler(kNeteaseCatalogueSongsV3, [](const Call &call) {
            const std::string id = call.biz().at("playlistId").get<std::string>();
            // Chart 1's only song has no image of its own.
            json song = {{"id", id + "_s"}, {"name", "Top of " + id}, {"artists", json::array({{{"name", "Mira"}}})}};
            if (id != "tl_1")
                song["album"] = {{"picUrl", "https://p1.music.example/" + id + "_s.jpg"}};
            return json{{"code", 200}, {"data", {{"records", json::array({song, song})}}}};
        });
        Service service;
        const Cards cards = vhtest::valueOf(co_await service.getToplists());
        VH_CO_COMPARE(ids(cards), QStringLiteral("tl_a,tl_b,tl_c,tl_own,tl_1,tl_2,tl_3,tl_4,tl_5,tl_6,tl_7,tl_8,tl_9,tl_10"));
        QStringList asked;
        for (const Call &call : rig.fake->calls(kNeteaseCatalogueSongsV3))
            asked.append(QString::fromStdString(call.biz().at("playlistId").get<std::string>()));
        asked.sort();
        // tl_a by keyword, tl_own has its own tracks, tl_b shares the keyword, tl_c has it in
        // other letters: six official charts fill the rest of the budget.
        QStringList expected{QStringLiteral("tl_a"), QStringLiteral("tl_b"), QStringLiteral("tl_1"), QStringLiteral("tl_2"),
                             QStringLiteral("tl_3"), QStringLiteral("tl_4"), QStringLiteral("tl_5"), QStringLiteral("tl_6")};
        expected.sort();
        VH_CO_COMPARE(asked, expected);
        for (const Call &call : rig.fake->calls(kNeteaseCatalogueSongsV3)) {
            json shape = call.biz();
            shape.erase("playlistId");
            VH_CO_COMPARE(shape, json::parse(R"({"limit":3,"offset":0,"qualityFlag":true})"));
        }
        VH_CO_COMPARE(cards.at(3).previewSongs, (QList<NetEaseToplistPreviewSong>{{QStringLiteral("T1"), QStringLiteral("A1"), QString()}}));
        VH_CO_COMPARE(cards.at(4).previewSongs.size(), 1);
        VH_CO_COMPARE(cards.at(4).previewSongs.first().artist, QStringLiteral("Mira"));
        VH_CO_COMPARE(cards.at(4).coverUrl, QStringLiteral("https://p1.music.example/tl1.jpg"));
        VH_CO_COMPARE(cards.at(5).coverUrl, QStringLiteral("https://p1.music.example/tl_2_s.jpg"));
        VH_CO_VERIFY(cards.at(2).previewSongs.isEmpty());
        VH_CO_VERIFY(cards.at(10).previewSongs.isEmpty());
    }

    // A failed preview leaves its chart as it was.
    void failedPreview() { VH_RUN_CORO(failedPreviewBody()); }
    QCoro::Task<> failedPreviewBody()
    {
        rig.fake->setFailure(kNeteaseCatalogueSongsV3);
        Service service;
        const Cards cards = vhtest::valueOf(co_await service.getToplists());
        VH_CO_COMPARE(cards.size(), 7);
        VH_CO_COMPARE(cards.at(0).coverUrl, QStringLiteral("https://p1.music.example/tl1.jpg"));
        VH_CO_VERIFY(cards.at(0).previewSongs.isEmpty());
    }

    void radarAndAlbumLimits() { VH_RUN_CORO(radarAndAlbumLimitsBody()); }
    QCoro::Task<> radarAndAlbumLimitsBody()
    {
        json radar = json::array();
        for (int i = 0; i < 20; ++i)
            radar.push_back({{"id", "rd_" + std::to_string(i)}, {"name", "Radar " + std::to_string(i)}});
        rig.fake->setAnswer(kRadar, json{{"code", 200}, {"data", radar}});
        json rows = json::array();
        for (int i = 0; i < 5; ++i)
            rows.push_back({{"id", "s" + std::to_string(i)}, {"name", "Song " + std::to_string(i)}, {"album", {{"id", "al_1"}, {"name", "One"}}}});
        rig.fake->setAnswer(kNeteaseCatalogueStyle, json{{"code", 200}, {"data", {{"songListVos", rows}}}});
        Service service;
        VH_CO_COMPARE(vhtest::valueOf(co_await service.getRadarCards()).size(), 12);
        const Cards albums = vhtest::valueOf(co_await service.getAlbumCards());
        VH_CO_COMPARE(ids(albums), QStringLiteral("al_1"));
        VH_CO_COMPARE(albums.first().resourceType, QStringLiteral("album"));
    }

    // Heart songs: the user_like block's playlist, else the liked-music playlist; no songs fall
    // to the recommended songs; a failed liked-music lookup fails the section.
    void heartSongSources() { VH_RUN_CORO(heartSongSourcesBody()); }
    QCoro::Task<> heartSongSourcesBody()
    {
        Service service;
        const QList<json> likeBlocks{block("user_like", {{"extData", {{"playlist", "pl_x"}, {"songId", "s1"}}}})};
        const QList<json> noBlocks;
        Cards songs = co_await service._fetchHeartSongs(likeBlocks, 12, QStringLiteral("t"));
        VH_CO_COMPARE(songs.size(), 4);
        VH_CO_COMPARE(rig.fake->calls(kIntelligence).first().biz(),
                      json::parse(R"({"playlistId":"pl_x","songId":"s1","type":"fromPlayAll","count":12})"));
        VH_CO_COMPARE(rig.fake->calls(kNeteaseCatalogueStar).size(), 0);
        rig.fake->setAnswer(kIntelligence, json::parse(R"({"code":200,"data":[]})"));
        songs = co_await service._fetchHeartSongs(noBlocks, 2, QStringLiteral("t"));
        VH_CO_COMPARE(rig.fake->calls(kNeteaseCatalogueStar).size(), 1);
        VH_CO_COMPARE(titles(songs), QStringLiteral("Morning Static,Cedar"));
        rig.fake->setAnswer(kNeteaseCatalogueStar, json::parse(R"({"code":200,"data":{}})"));
        songs = co_await service._fetchHeartSongs(noBlocks, 30, QStringLiteral("t"));
        VH_CO_COMPARE(rig.fake->calls(kIntelligence).size(), 2);
        VH_CO_COMPARE(songs.size(), 3);
        rig.fake->setFailure(kNeteaseCatalogueStar);
        VH_CO_COMPARE(co_await vhtest::failureOf(service._fetchHeartSongs(noBlocks, 30, QStringLiteral("t"))), QStringLiteral("service unavailable"));
        // The daily list is the recommended songs, 30 of them.
        vhtest::valueOf(co_await service.getDailyRecommendSongs());
        VH_CO_COMPARE(rig.fake->calls(kRecommendSongs).last().biz(), json::parse(R"({"limit":30,"qualityFlag":true})"));
    }

    void pickTab_data()
    {
        QTest::addColumn<json>("tabs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all anywhere") << json::parse(R"([{"tab":"cn"},{"tab":" all "}])") << QStringLiteral("all");
        QTest::newRow("first") << json::parse(R"([{"tab":"cn"},{"tab":"jp"}])") << QStringLiteral("cn");
        QTest::newRow("none") << json::array() << QStringLiteral("all");
        QTest::newRow("first blank") << json::parse(R"([{"name":"x"},{"tab":"jp"}])") << QStringLiteral("all");
    }
    void pickTab()
    {
        QFETCH(json, tabs);
        QFETCH(QString, expected);
        QCOMPARE(Service::_pickTab(tabs), expected);
    }

    void splitNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("radar word") << QStringLiteral("Radar Mira") << QStringList{QStringLiteral("Mira")};
        QTest::newRow("separators") << QStringLiteral(" Ada、Juno／x｜Kai&Lu,Mo，No。Pi ")
                                    << QStringList{QStringLiteral("Ada"), QStringLiteral("Juno／x"), QStringLiteral("Kai"), QStringLiteral("Lu"),
                                                   QStringLiteral("Mo"), QStringLiteral("No"), QStringLiteral("Pi")};
        QTest::newRow("25 characters") << QStringLiteral("Abcdefghijklmnopqrstuvwxy Bo") << QStringList{QStringLiteral("Bo")};
        QTest::newRow("24 characters") << QStringLiteral("Abcdefghijklmnopqrstuvwx") << QStringList{QStringLiteral("Abcdefghijklmnopqrstuvwx")};
        QTest::newRow("stop words") << QStringLiteral("Songbird/Playlists/Recommended/Ana") << QStringList{QStringLiteral("Ana")};
        QTest::newRow("blank") << QStringLiteral("   ") << QStringList{};
    }
    void splitNames()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(Service::_splitArtistNames(text), expected);
    }

    // Names merge ignoring case; a later card with a cover takes the place of one without; a
    // card with a cover is never replaced.
    void artistMerge()
    {
        const auto artist = [](const char *id, const char *title, const char *cover) {
            NetEaseCard card;
            card.id = QString::fromLatin1(id);
            card.title = QString::fromLatin1(title);
            card.coverUrl = QString::fromLatin1(cover);
            card.resourceType = QStringLiteral("song");
            return card;
        };
        Cards merged;
        Service::_mergeArtistFallbackCards(merged, {artist("a1", " Mira ", "assets/images/icon_home_album.png"), artist("b1", "Juno", "https://x/j.jpg"),
                                                    artist("e1", "  ", "https://x/e.jpg")});
        Service::_mergeArtistFallbackCards(merged, {artist("a2", "MIRA", "https://x/m.jpg"), artist("b2", "juno", "https://x/j2.jpg")});
        QCOMPARE(ids(merged), QStringLiteral("a2,b1"));
        QCOMPARE(merged.at(0).title, QStringLiteral("MIRA"));
        QCOMPARE(merged.at(0).resourceType, QStringLiteral("artist"));
    }

    // Without zone artists the three fallback sources fill the section: style songs (names split
    // from artistName when the list is empty), daily-mix radar blocks, radar names less "and more".
    void artistFallbackSources() { VH_RUN_CORO(artistFallbackSourcesBody()); }
    QCoro::Task<> artistFallbackSourcesBody()
    {
        rig.fake->setFailure(kArtistTabs);
        rig.fake->setAnswer(kArtistsByTab, json::parse(R"({"code":200,"data":{"artists":[{"id":"","name":"x"}]}})"));
        Service service;
        const Cards artists = vhtest::valueOf(co_await service.getArtists());
        VH_CO_COMPARE(rig.fake->calls(kArtistsByTab).first().biz(), json::parse(R"({"areaTab":"all","bandTab":"all","limit":12,"offset":0})"));
        VH_CO_COMPARE(titles(artists), QStringLiteral("Mira Solen,Tove Aalto,Ada,Voss,Juno,Hale,Mira,Solen,Tove,Aalto,Kasper,Lind"));
        VH_CO_COMPARE(artists.at(0).id, QStringLiteral("ar_101"));
        VH_CO_COMPARE(artists.at(2).id, QStringLiteral("artist_style_text_9E5D4A3C2B1F0E9D8C7B6A5F_3_0"));
        VH_CO_COMPARE(artists.at(6).id, QStringLiteral("artist_fallback_3_0"));
        // The radar source is not asked once twelve names are known.
        VH_CO_COMPARE(rig.fake->calls(kRadar).size(), 1);

        const Cards radar = co_await service._fetchRadarArtistFallbackCards(QStringLiteral("t"));
        VH_CO_COMPARE(titles(radar), QStringLiteral("Mira,Solen,Tove,Aalto"));
        VH_CO_COMPARE(radar.first().id, QStringLiteral("artist_radar_rd_802_1_0"));
    }
};

VH_TEST_CLASS(NetEaseCatalogueTest)
#include "netease_catalogue_test.moc"

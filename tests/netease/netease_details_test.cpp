/*
 * Runs NetEaseMusicHomeService against a fake server on a loopback host and checks both sides: the
 * parameters it sends and the details, cards and words it builds from the answers. A coroutine
 * test is a slot that hands its body to VH_RUN_CORO, while the static helpers are called directly.
 * Before each test the rig is reset and given the catalogue fixtures; a test then replaces the
 * answer, failure or delay of single paths, and that stays in force until replaced or the test
 * ends. Recorded calls add up within a test, so checks with first(), last() and size() depend on
 * the order of the requests.
 */
#include "netease_support.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <ctime>

using json = nlohmann::ordered_json;
using Service = NetEaseMusicHomeService;
using Call = vhtest::NetEaseOpenApiFake::Call;
using Cards = QList<NetEaseCard>;

namespace {

const QString kPlayer = QStringLiteral("127.0.176.32");
const QString kFake = QStringLiteral("127.0.176.33");
// The paths below are built from this at start-up. Objects in one file are initialised in order of
// definition, so kBase has to stay above them.
const QString kBase = QStringLiteral("/openapi/music/basic/");
const QString kSongsV3 = kBase + QStringLiteral("playlist/song/list/get/v3");
const QString kDetail = kBase + QStringLiteral("playlist/detail/get/v2");
const QString kAlbumDetail = kBase + QStringLiteral("album/detail/get/v2");
const QString kAlbumSongs = kBase + QStringLiteral("album/song/list/get/v2");
const QString kStyle = kBase + QStringLiteral("recommend/style/songlist/get");
const QString kSearchAlbum = kBase + QStringLiteral("search/album/get/v2");
const QString kTags = kBase + QStringLiteral("playlist/tag/get/v2");
const QString kByTag = kBase + QStringLiteral("playlist/oftag/get/v2");
const QString kSearchPlaylists = kBase + QStringLiteral("search/playlist/get/v2");
const QString kHot = kBase + QStringLiteral("search/hot/keyword/get/v2");
const QString kGrid = kBase + QStringLiteral("recommend/playlist/get");

// Joining the ids into one string lets a single comparison check order, count and duplicates
// together; ids() does the same for cards.
QString songIds(const QList<NetEasePlaylistSong> &songs)
{
    QStringList out;
    for (const auto &song : songs)
        out.append(song.id);
    return out.join(u',');
}

QString ids(const Cards &cards)
{
    QStringList out;
    for (const auto &card : cards)
        out.append(card.id);
    return out.join(u',');
}

// Sets the process time zone for the local-date rules and puts the old one back.
struct ZoneScope {
    // Saved by the member initialiser, which runs before the constructor body overwrites TZ.
    QByteArray old = qgetenv("TZ");
    explicit ZoneScope(const char *zone)
    {
        qputenv("TZ", zone);
        // The C library keeps its own copy of the zone, so a changed TZ is only sure to count
        // after tzset().
        tzset();
    }
    ~ZoneScope()
    {
        // An unset TZ reads as an empty array. Writing that back would leave TZ set but empty,
        // which the C library does not treat like an unset one, so it is removed instead.
        if (old.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", old);
        tzset();
    }
};

} // namespace

// Playlist pages, metadata and whole details; albums with their fallbacks; the category,
// search, keyword and grid reads.
class NetEaseDetailsTest : public QObject {
    Q_OBJECT
    vhtest::NetEaseRig rig;

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(rig.start(kPlayer, kFake, &error), qPrintable(error));
    }
    void cleanupTestCase() { rig.stop(); }
    void init()
    {
        rig.reset();
        rig.fake->setCatalogueFixtures();
    }

    // Offsets below 0 are sent as 0; pageRecordCount counts every record; a record without an id
    // keeps a stable key but no service id; rows with one id and name collapse.
    void playlistPage() { VH_RUN_CORO(playlistPageBody()); }
    QCoro::Task<> playlistPageBody()
    {
        // Five records become three songs. The second repeats the first one's id and name and is
        // dropped, the third has the same id but another name and stays, the fourth has no id and
        // gets a made one, and the last has a blank name and is dropped.
        rig.fake->setAnswer(kSongsV3, json::parse(R"({"code":200,"data":{"records":[
            {"id":"s1","name":"One","vipFlag":"0","vipPlayFlag":true,"sq":null,"h":{"br":320}},
            {"id":"s1","name":"One"},
            {"id":"s1","name":"One, live"},
            {"name":"abc","artists":[{"name":"A"},{"name":" "},"x",{"name":"A"},{"name":"B"}]},
            {"id":"s3","name":" "}
        ],"more":"1","recordCount":"77"}})"));
        Service service;
        const NetEasePlaylistDetail detail =
            vhtest::valueOf(co_await service.getPlaylistSongsPage(QStringLiteral(" pl_1 "), -3, std::nullopt, QStringLiteral(" cover.png "), std::nullopt, QStringLiteral(" T ")));
        // The id is trimmed. The caller gives no limit, and this read sends 100, where
        // getPlaylistDetail sends 500.
        VH_CO_COMPARE(rig.fake->calls(kSongsV3).first().biz(), json::parse(R"({"playlistId":"pl_1","limit":100,"offset":0,"qualityFlag":true})"));
        // The count is taken before rows are dropped, so it is 5 although three songs remain. It
        // tells how far the server's list was read, which the song count does not.
        VH_CO_COMPARE(detail.pageRecordCount, 5);
        VH_CO_COMPARE(songIds(detail.songs), QStringLiteral("s1,s1,song_440920331"));
        // Loosely typed answers are accepted: the string "1" under "more" means true, and the
        // string "77" becomes the number 77.
        VH_CO_COMPARE(detail.hasMore, std::optional<bool>(true));
        VH_CO_COMPARE(detail.total, std::optional<qint64>(77));
        VH_CO_COMPARE(detail.title, QStringLiteral("T"));
        VH_CO_COMPARE(detail.subtitle, QString());
        VH_CO_VERIFY(!detail.dateText);
        const NetEasePlaylistSong &first = detail.songs.at(0);
        // One set flag is enough: vipFlag is "0" but vipPlayFlag is true. In the same way "sq" is
        // null, and the "h" entry alone makes the song high quality.
        VH_CO_VERIFY(first.vip);
        VH_CO_VERIFY(first.highQuality);
        // The record has neither artists nor cover, so it gets the stock singer name and the
        // trimmed cover given by the caller.
        VH_CO_COMPARE(first.artist, QStringLiteral("Unknown Singer"));
        VH_CO_COMPARE(first.coverUrl, QStringLiteral("cover.png"));
        const NetEasePlaylistSong &made = detail.songs.at(2);
        // The made id serves as a key for the row, but serviceId() stays empty, so the two cannot
        // be mixed up when a real id is needed.
        VH_CO_VERIFY(!made.hasServiceId);
        VH_CO_COMPARE(made.serviceId(), QString());
        // Of the five artist entries the blank name, the bare string and the second "A" are
        // skipped, and the rest are joined with a slash.
        VH_CO_COMPARE(made.artist, QStringLiteral("A/B"));
        VH_CO_VERIFY(first.hasServiceId);

        VH_CO_COMPARE(co_await vhtest::failureOf(service.getPlaylistSongsPage(QStringLiteral("  "), 0, std::nullopt, QString(), std::nullopt, QString())),
                      QStringLiteral("Playlist ID is empty"));
        rig.fake->setAnswer(kSongsV3, json::parse(R"({"code":200,"data":{"nothing":1}})"));
        VH_CO_COMPARE(co_await vhtest::failureOf(service.getPlaylistSongsPage(QStringLiteral("p"), 0, std::nullopt, QString(), std::nullopt, QString())),
                      QStringLiteral("Unable to recognize the NetEase playlist songs response"));
        // One call for the good answer and one for the unrecognised one. The blank id in between
        // added none, so it failed before any request.
        VH_CO_COMPARE(rig.fake->calls(kSongsV3).size(), 2);
    }

    // A page in flight is abandoned through its cancel token.
    void playlistPageCancelled() { VH_RUN_CORO(playlistPageCancelledBody()); }
    QCoro::Task<> playlistPageCancelledBody()
    {
        rig.fake->setDelay(kSongsV3, 2000);
        Service service;
        CancelToken cancel;
        // The lambda holds a copy of the token, so the test relies on copies sharing one state:
        // cancelling the copy has to stop the request that was given the original. At 300 ms the
        // answer, delayed by 2000 ms, is still outstanding.
        QTimer::singleShot(300, [cancel]() mutable { cancel.cancel(QStringLiteral("newer load")); });
        const QString failure = co_await vhtest::failureOf(service.getPlaylistSongsPage(QStringLiteral("p"), 0, cancel, QString(), std::nullopt, QString()));
        // Only the presence of a failure is checked, not its wording. Without the cancel the
        // fixture answer would arrive and the text would be empty.
        VH_CO_VERIFY2(!failure.isEmpty(), "a cancelled page fails");
    }

    void syntheticIdsAreStable()
    {
        // The number is pinned, so a change to the way ids are made shows up here and in
        // playlistPageBody, where the record named "abc" expects the same id.
        QCOMPARE(Service::_syntheticSongId(QStringLiteral("abc")), QStringLiteral("song_440920331"));
        QCOMPARE(Service::_syntheticSongId(QStringLiteral("歌")), Service::_syntheticSongId(QStringLiteral("歌")));
        QVERIFY(Service::_syntheticSongId(QStringLiteral("a")) != Service::_syntheticSongId(QStringLiteral("b")));
    }

    void localDates()
    {
        {
            // This instant is 16:00 UTC on 31 December 2024. Shanghai is eight hours ahead, so
            // there it is exactly midnight on 1 January, and the UTC block below expects the day
            // before.
            ZoneScope zone("Asia/Shanghai");
            QCOMPARE(Service::_formatDateFromMillis(1735660800000), std::optional<QString>(QStringLiteral("2025.01.01")));
        }
        {
            ZoneScope zone("UTC");
            QCOMPARE(Service::_formatDateFromMillis(1735660800000), std::optional<QString>(QStringLiteral("2024.12.31")));
            // Midnight UTC on 1 March of a leap year: an error of one day would give 29 February.
            QCOMPARE(Service::_formatDateFromMillis(1709251200000), std::optional<QString>(QStringLiteral("2024.03.01")));
        }
        // Zero and negative times count as no date instead of giving one around 1970. The zone
        // plays no part, so no ZoneScope is needed.
        QCOMPARE(Service::_formatDateFromMillis(0), std::nullopt);
        QCOMPARE(Service::_formatDateFromMillis(-1), std::nullopt);
    }

    void playlistMetadata() { VH_RUN_CORO(playlistMetadataBody()); }
    QCoro::Task<> playlistMetadataBody()
    {
        // The scope lives in the coroutine frame, so the zone holds across every co_await below.
        // The expected date is a local one and would shift in some other zones.
        ZoneScope zone("UTC");
        Service service;
        NetEasePlaylistDetail detail = vhtest::valueOf(co_await service.getPlaylistMetadata(QStringLiteral("pl_2001"), std::nullopt, QStringLiteral("c.png"), std::nullopt,
                                                                            QStringLiteral("Given")));
        // The answer's own title and cover win over "Given" and "c.png".
        VH_CO_COMPARE(detail.title, QStringLiteral("Late Night Jazz"));
        VH_CO_COMPARE(detail.subtitle, QStringLiteral("Night Owl"));
        VH_CO_COMPARE(detail.coverUrl, QStringLiteral("https://p1.music.example/pl2001.jpg"));
        VH_CO_COMPARE(detail.dateText, std::optional<QString>(QStringLiteral("2025.01.01")));
        VH_CO_VERIFY(detail.songs.isEmpty());
        // Here the playlist sits one level deeper, under "playlist", and has no name or cover, so
        // the given title and cover step in while the creator's nickname becomes the subtitle.
        rig.fake->setAnswer(kDetail, json::parse(R"({"code":200,"data":{"playlist":{"id":"p9","creator":{"nickname":"Ola"}}}})"));
        detail = vhtest::valueOf(co_await service.getPlaylistMetadata(QStringLiteral("p9"), std::nullopt, QStringLiteral("c.png"), std::nullopt, QStringLiteral("Given")));
        VH_CO_COMPARE(detail.title, QStringLiteral("Given"));
        VH_CO_COMPARE(detail.subtitle, QStringLiteral("Ola"));
        VH_CO_COMPARE(detail.coverUrl, QStringLiteral("c.png"));
        rig.fake->setAnswer(kDetail, json::parse(R"({"code":200,"data":{}})"));
        VH_CO_COMPARE(co_await vhtest::failureOf(service.getPlaylistMetadata(QStringLiteral("p9"), std::nullopt, QString(), std::nullopt, QString())),
                      QStringLiteral("Unable to recognize the NetEase playlist detail response"));
    }

    // The whole playlist: a blank id fails before any request; the given texts and the brand fill
    // what the answer lacks; no song list in the answer is a failure.
    void playlistDetail() { VH_RUN_CORO(playlistDetailBody()); }
    QCoro::Task<> playlistDetailBody()
    {
        Service service;
        VH_CO_COMPARE(co_await vhtest::failureOf(service.getPlaylistDetail(QStringLiteral(" "), QString(), QString(), QString())),
                      QStringLiteral("Invalid playlist id"));
        // calls() without a path covers all requests, so the blank id caused none of any kind.
        VH_CO_VERIFY(rig.fake->calls().isEmpty());
        NetEasePlaylistDetail detail = vhtest::valueOf(co_await service.getPlaylistDetail(QStringLiteral("pl_2001"), QStringLiteral("T"), QString(), QStringLiteral("given.png")));
        VH_CO_COMPARE(rig.fake->calls(kSongsV3).first().biz(), json::parse(R"({"playlistId":"pl_2001","limit":500,"offset":0,"qualityFlag":true})"));
        VH_CO_COMPARE(detail.songs.size(), 5);
        VH_CO_COMPARE(detail.pageRecordCount, 5);
        VH_CO_COMPARE(detail.total, std::optional<qint64>(5));
        // The given cover stands here, whereas getPlaylistMetadata prefers the answer's cover for
        // the same playlist. Callers of the two reads get different precedence.
        VH_CO_COMPARE(detail.coverUrl, QStringLiteral("given.png"));
        VH_CO_VERIFY(detail.songs.at(1).liked);
        VH_CO_COMPARE(detail.songs.at(2).isSpatialAudio, true);
        // An answer with nothing but an id: the title comes from the caller, and with no creator
        // the subtitle falls back to the brand.
        rig.fake->setAnswer(kDetail, json::parse(R"({"code":200,"data":{"id":"pl_7"}})"));
        detail = vhtest::valueOf(co_await service.getPlaylistDetail(QStringLiteral("pl_7"), QStringLiteral("Given"), QString(), QString()));
        VH_CO_COMPARE(detail.title, QStringLiteral("Given"));
        VH_CO_COMPARE(detail.subtitle, QStringLiteral("NetEase"));
        // The playlist detail still answers well at this point, so this shows that a missing song
        // list alone fails the whole read.
        rig.fake->setAnswer(kSongsV3, json::parse(R"({"code":200,"data":{"nothing":1}})"));
        VH_CO_COMPARE(co_await vhtest::failureOf(service.getPlaylistDetail(QStringLiteral("pl_7"), QString(), QString(), QString())),
                      QStringLiteral("Unable to recognize the NetEase playlist songs response"));
    }

    // No id and no title: the empty built detail, without a search or a style request.
    void albumWithoutIdentity() { VH_RUN_CORO(albumWithoutIdentityBody()); }
    QCoro::Task<> albumWithoutIdentityBody()
    {
        Service service;
        // A title of spaces counts as no title. The artist still becomes the subtitle, and title
        // and cover come from built-in defaults.
        NetEasePlaylistDetail detail = vhtest::valueOf(co_await service.getAlbumDetail(QString(), QStringLiteral("  "), QStringLiteral("Ada"), QString(), 0));
        VH_CO_COMPARE(detail.title, QStringLiteral("Album"));
        VH_CO_COMPARE(detail.subtitle, QStringLiteral("Ada"));
        VH_CO_COMPARE(detail.coverUrl, QStringLiteral("assets/images/icon_home_album.png"));
        VH_CO_VERIFY(detail.songs.isEmpty());
        VH_CO_VERIFY(rig.fake->calls().isEmpty());
        detail = vhtest::valueOf(co_await service.getAlbumDetail(QString(), QString(), QString(), QString(), 0));
        VH_CO_COMPARE(detail.subtitle, QStringLiteral("NetEase"));
    }

    // An album by id: the style list is read on every call; its songs fill in when the song list
    // fails; title and artist still come from the album.
    void albumDetail() { VH_RUN_CORO(albumDetailBody()); }
    QCoro::Task<> albumDetailBody()
    {
        ZoneScope zone("UTC");
        Service service;
        NetEasePlaylistDetail detail = vhtest::valueOf(co_await service.getAlbumDetail(QStringLiteral("al_501"), QStringLiteral("Coastlines"), QString(), QString(), -4));
        // The song list answers in this first call, yet the style list is read as well; it is not
        // held back until the songs fail.
        VH_CO_COMPARE(rig.fake->calls(kStyle).size(), 1);
        VH_CO_COMPARE(rig.fake->calls(kAlbumDetail).first().method, QByteArray("POST"));
        VH_CO_COMPARE(rig.fake->calls(kAlbumSongs).first().biz(), json::parse(R"({"albumId":"al_501","qualityFlag":true,"limit":80,"offset":0})"));
        VH_CO_COMPARE(detail.id, QStringLiteral("al_501"));
        VH_CO_COMPARE(detail.subtitle, QStringLiteral("Mira Solen"));
        VH_CO_COMPARE(detail.dateText, std::optional<QString>(QStringLiteral("2024.01.01")));
        VH_CO_COMPARE(songIds(detail.songs), QStringLiteral("5A1F0C9E8D7B6A5F4E3D2C1B,1F2E3D4C5B6A7F8E9D0C1B2A"));

        // From here on the song list fails for the rest of the test, so any songs must come from
        // the style list.
        rig.fake->setFailure(kAlbumSongs);
        rig.fake->setAnswer(kAlbumDetail, json::parse(R"j({"code":200,"data":{"id":"al_501","name":"Coastlines (Deluxe)","artists":[{"name":"Mira Solen"},{"name":"Tove"}]}})j"));
        detail = vhtest::valueOf(co_await service.getAlbumDetail(QStringLiteral("al_501"), QStringLiteral("Coastlines"), QString(), QString(), 0));
        VH_CO_COMPARE(rig.fake->calls(kStyle).size(), 2);
        VH_CO_COMPARE(detail.title, QStringLiteral("Coastlines (Deluxe)"));
        VH_CO_COMPARE(detail.subtitle, QStringLiteral("Mira Solen/Tove"));
        // The two songs were found under the given title "Coastlines", although the album now
        // calls itself "Coastlines (Deluxe)". The next call gives "Unknown Album" with the same
        // album answer and finds none, so the match goes by the caller's title.
        VH_CO_COMPARE(detail.songs.size(), 2);
        // No style match either: the album page shows its empty state.
        detail = vhtest::valueOf(co_await service.getAlbumDetail(QStringLiteral("al_501"), QStringLiteral("Unknown Album"), QString(), QString(), 0));
        VH_CO_VERIFY(detail.songs.isEmpty());
        VH_CO_COMPARE(detail.title, QStringLiteral("Coastlines (Deluxe)"));
        // The album's own request failing is passed on.
        rig.fake->setFailure(kAlbumDetail, 500, QStringLiteral("album gone"));
        // A failed song list is made up for, but a failed album request ends the read with the
        // server's message.
        VH_CO_COMPARE(co_await vhtest::failureOf(service.getAlbumDetail(QStringLiteral("al_501"), QString(), QString(), QString(), 0)),
                      QStringLiteral("album gone"));
    }

    // Without an id the album is found by search: the best match, else the first result.
    void albumBySearch() { VH_RUN_CORO(albumBySearchBody()); }
    QCoro::Task<> albumBySearchBody()
    {
        rig.fake->setAnswer(kSearchAlbum, json::parse(R"({"code":200,"data":{"albums":[{"id":"al_x","name":"Other"},{"id":"al_y","name":"Else"}]}})"));
        Service service;
        // Neither "Other" nor "Else" matches "Nowhere", so this takes the fallback to the first
        // result. The returned detail is not looked at; what counts is the album id in the request
        // that follows the search.
        vhtest::valueOf(co_await service.getAlbumDetail(QString(), QStringLiteral("Nowhere"), QString(), QString(), 0));
        VH_CO_COMPARE(rig.fake->calls(kAlbumDetail).first().biz().at("albumId"), json("al_x"));
    }

    void categoryOrder()
    {
        // Seven entries give five: the empty one and the second "流行" are dropped. "流行" moves from
        // first to last, so the order follows the keywords and not the input.
        const QStringList ordered = Service::_orderPlaylistSquareCategoriesForDisplay(
            {QStringLiteral("流行"), QStringLiteral("官方推荐"), QStringLiteral("轻音乐"), QStringLiteral("流行"), QString(), QStringLiteral("华语"),
             QStringLiteral("精品")});
        // "官方推荐" holds two keywords and is taken by the first one that reaches it.
        QCOMPARE(ordered, (QStringList{QStringLiteral("官方推荐"), QStringLiteral("精品"), QStringLiteral("华语"), QStringLiteral("轻音乐"),
                                       QStringLiteral("流行")}));
        QVERIFY(Service::_orderPlaylistSquareCategoriesForDisplay({}).isEmpty());
    }

    void browsingReads() { VH_RUN_CORO(browsingReadsBody()); }
    QCoro::Task<> browsingReadsBody()
    {
        Service service;
        const QStringList categories = vhtest::valueOf(co_await service.getPlaylistSquareCategories());
        VH_CO_COMPARE(categories, (QStringList{QStringLiteral("官方推荐"), QStringLiteral("精品"), QStringLiteral("华语经典"), QStringLiteral("摇滚"),
                                               QStringLiteral("民谣"), QStringLiteral("电子"), QStringLiteral("轻音乐"), QStringLiteral("流行")}));

        // Both "records" and "recoreds" are read and merged, in that order. The id "a" occurs in
        // each and is kept once, which leaves a and b.
        rig.fake->setAnswer(kByTag, json::parse(R"({"code":200,"data":{"records":[{"id":"a","name":"A"}],"recoreds":[{"id":"a","name":"A again"},{"id":"b","name":"B"}]}})"));
        VH_CO_COMPARE(ids(vhtest::valueOf(co_await service.getPlaylistsByTag(40, QStringLiteral("摇滚")))), QStringLiteral("a,b"));
        VH_CO_COMPARE(rig.fake->calls(kByTag).first().biz(), json::parse(R"({"tag":"摇滚","limit":20,"offset":40})"));
        // The answer set above would otherwise serve the next tag as well.
        rig.fake->setCatalogueFixtures();
        VH_CO_COMPARE(ids(vhtest::valueOf(co_await service.getPlaylistsByTag(0, QStringLiteral("民谣")))), QStringLiteral("pl_4001,pl_4002"));

        const Cards found = vhtest::valueOf(co_await service.searchPlaylists(QStringLiteral(" piano "), 20));
        VH_CO_COMPARE(rig.fake->calls(kSearchPlaylists).first().biz(), json::parse(R"({"keyword":"piano","limit":20,"offset":0})"));
        // The three results cover a name, a song count written out as text, and no subtitle at
        // all, which is nullopt and not an empty string.
        VH_CO_COMPARE(found.at(0).subtitle, std::optional<QString>(QStringLiteral("Keys")));
        VH_CO_COMPARE(found.at(1).subtitle, std::optional<QString>(QStringLiteral("25 songs")));
        VH_CO_COMPARE(found.at(2).subtitle, std::nullopt);
        // A blank keyword gives an empty list, not a failure, and the unchanged call count below
        // shows that nothing was sent.
        VH_CO_VERIFY(vhtest::valueOf(co_await service.searchPlaylists(QStringLiteral("  "), 20)).isEmpty());
        VH_CO_COMPARE(rig.fake->calls(kSearchPlaylists).size(), 1);

        const QStringList hot = vhtest::valueOf(co_await service.getHotSearchKeywords());
        VH_CO_COMPARE(hot, (QStringList{QStringLiteral("Mira Solen"), QStringLiteral("Coastlines"), QStringLiteral("Late Night Jazz"), QStringLiteral("Tove Aalto")}));
        // Fourteen words, with even positions as objects holding "showWord" and odd ones as plain
        // strings. Both forms are read, and the list is cut to ten, w0 to w9.
        json many = json::array();
        for (int i = 0; i < 14; ++i)
            many.push_back(i % 2 ? json("w" + std::to_string(i)) : json{{"showWord", "w" + std::to_string(i)}});
        rig.fake->setAnswer(kHot, json{{"code", 200}, {"data", {{"hotWords", many}}}});
        const QStringList ten = vhtest::valueOf(co_await service.getHotSearchKeywords());
        VH_CO_COMPARE(ten.size(), 10);
        VH_CO_COMPARE(ten.last(), QStringLiteral("w9"));
        // Hot words are optional: a failed request gives an empty list, where the playlist and
        // album reads pass their failure on.
        rig.fake->setFailure(kHot);
        VH_CO_VERIFY(vhtest::valueOf(co_await service.getHotSearchKeywords()).isEmpty());

        const Cards grid = vhtest::valueOf(co_await service.getRecommendPlaylistGridCards());
        // The grid asks for up to 200 playlists in a single request from the start of the list.
        VH_CO_COMPARE(rig.fake->calls(kGrid).last().biz(), json::parse(R"({"limit":200,"offset":0})"));
        VH_CO_COMPARE(grid.size(), 4);
    }
};

VH_TEST_CLASS(NetEaseDetailsTest)
#include "netease_details_test.moc"

/*
 * Drives NetEaseMusicHomeService against a local fake of the NetEase open API and checks both what
 * the service returns and what it sends. The rig starts once for the class, and before each test
 * it is reset and a user is signed in. Each test slot runs a coroutine named after it with the
 * suffix Body, which sets answers or handlers on the fake, awaits the service, then reads the
 * fake's call log. An answer has to be in place before the call that needs it, and checks that
 * count calls depend on what the log already holds.
 */
#include "netease_support.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using json = nlohmann::ordered_json;
using Service = NetEaseMusicHomeService;
using Call = vhtest::NetEaseOpenApiFake::Call;

namespace {

const QString kNeteaseLibraryPlayer = QStringLiteral("127.0.176.20");
const QString kNeteaseLibraryFake = QStringLiteral("127.0.176.21");
const QString kNeteaseLibraryCreated = QStringLiteral("/openapi/music/basic/playlist/created/get/v2");
const QString kNeteaseLibraryCollected = QStringLiteral("/openapi/music/basic/playlist/subed/get/v2");
const QString kAlbums = QStringLiteral("/openapi/music/basic/album/subed/get/v2");
const QString kNeteaseLibraryStar = QStringLiteral("/openapi/music/basic/playlist/star/get/v2");

// A page of collected playlists from a library of `total`, ids pl-<n>.
json playlistPage(const Call &call, int total, int idOffset = 0)
{
    const json biz = call.biz();
    const int limit = biz.at("limit").get<int>();
    const int offset = biz.at("offset").get<int>();
    json records = json::array();
    // With total 150, limit 100 and offset 100 this yields 100 to 149, a short page of 50. An
    // offset at or past total yields an empty page that still reports total. idOffset shifts the
    // ids but not the names, so with 7 the first record is pl-7 named "List 0".
    for (int i = offset; i < qMin(total, offset + limit); ++i)
        records.push_back({{"id", "pl-" + std::to_string(i + idOffset)}, {"name", "List " + std::to_string(i)}});
    return {{"code", 200}, {"data", {{"records", records}, {"total", total}}}};
}

// Keeps list order, so one joined string checks which cards came back, how many, and in what
// order.
QStringList ids(const QList<NetEaseCard> &cards)
{
    QStringList out;
    for (const auto &card : cards)
        out.append(card.id);
    return out;
}

} // namespace

// The signed-in user's library: created and collected playlists and albums, songs added to a
// playlist or to liked music, and the collected state with its bounded scan and its toggle.
class NetEaseLibraryTest : public QObject {
    Q_OBJECT
    vhtest::NetEaseRig rig;

private Q_SLOTS:
    void initTestCase()
    {
        // When this check fails, Qt Test runs none of the test functions, so a rig that could not
        // start shows up as one error carrying its message.
        QString error;
        QVERIFY2(rig.start(kNeteaseLibraryPlayer, kNeteaseLibraryFake, &error), qPrintable(error));
    }
    void cleanupTestCase() { rig.stop(); }
    void init()
    {
        // Qt Test calls init before every test function. addingSongs expects an empty call log and
        // then reads entries 0 and 1, so nothing may carry over from an earlier test.
        rig.reset();
        vhtest::signInAs(QStringLiteral("user-tok-5c1e"));
    }

    // Limits and offsets are normalised; records become playlist cards with their counts.
    void createdPlaylists() { VH_RUN_CORO(createdPlaylistsBody()); }
    // Qt Test runs only private slots that return void and take no arguments. A Body coroutine
    // returns a task, so it is not picked up as a test itself and runs only through its wrapper.
    QCoro::Task<> createdPlaylistsBody()
    {
        // Two records survive: p1, and p2 with its alternative key names and a count given as
        // text. p3 is dropped for its blank name, and the second p1 as a duplicate id.
        rig.fake->setAnswer(kNeteaseLibraryCreated, json::parse(R"({"code":200,"data":{"list":[
            {"id":"p1","name":"Mine","trackCount":0,"playCount":"0","creatorNickName":"me"},
            {"playlistId":"p2","playlistName":"Road","songCount":"12","playCount":3400},
            {"id":"p3","name":"  "},
            {"id":"p1","name":"Mine again"}]}})"));
        Service service;
        const QList<NetEaseCard> cards = vhtest::valueOf(co_await service.getMineCreatedPlaylists(0, -5));
        // Limit 0 becomes 20 and offset -5 becomes 0; further down, 5000 is cut to 1000. Two
        // ordered_json objects are equal only if their keys come in the same order, so the
        // expected text lists limit first.
        VH_CO_COMPARE(rig.fake->calls(kNeteaseLibraryCreated).first().biz(), json::parse(R"({"limit":20,"offset":0})"));
        VH_CO_COMPARE(ids(cards).join(u','), QStringLiteral("p1,p2"));
        // A play count of "0" gives a category that is set but empty, not an absent one, whereas a
        // track count of 0 is still shown as "0 songs".
        VH_CO_COMPARE(cards.at(0).category, std::optional<QString>(QString()));
        VH_CO_COMPARE(cards.at(0).artist, std::optional<QString>(QStringLiteral("0 songs")));
        VH_CO_COMPARE(cards.at(0).subtitle, std::optional<QString>(QStringLiteral("me")));
        VH_CO_COMPARE(cards.at(1).category, std::optional<QString>(QStringLiteral("3400")));
        VH_CO_COMPARE(cards.at(1).resourceType, QStringLiteral("playlist"));
        vhtest::valueOf(co_await service.getMineCreatedPlaylists(5000, 10));
        VH_CO_COMPARE(rig.fake->calls(kNeteaseLibraryCreated).last().biz(), json::parse(R"({"limit":1000,"offset":10})"));
        // The token travels as a request parameter of its own, outside the business JSON that
        // biz() returns.
        VH_CO_COMPARE(rig.fake->calls(kNeteaseLibraryCreated).last().value(QStringLiteral("accessToken")), QStringLiteral("user-tok-5c1e"));

        // An object without a known list is a failure here, not an empty library.
        rig.fake->setAnswer(kNeteaseLibraryCreated, json::parse(R"({"code":200,"data":{"nothing":true}})"));
        VH_CO_COMPARE(co_await vhtest::failureOf(service.getMineCreatedPlaylists(20, 0)), QStringLiteral("Unable to recognize the NetEase user playlist response"));
    }

    void heartStrip() { VH_RUN_CORO(heartStripBody()); }
    QCoro::Task<> heartStripBody()
    {
        // The titles are chosen so that the two rules give different results. The star id removes
        // only star-1, whose title says nothing about liked music; the title rule removes p2 and
        // p3 and leaves star-1 and p4.
        rig.fake->setAnswer(kNeteaseLibraryCreated, json::parse(R"({"code":200,"data":{"records":[
            {"id":"star-1","name":"Road trip"},
            {"id":"p2","name":"My LIKED Music"},
            {"id":"p3","name":"Liked songs of 2024"},
            {"id":"p4","name":"我喜欢的音乐"}]}})"));
        Service service;
        // By the star id, whatever the title.
        rig.fake->setAnswer(kNeteaseLibraryStar, json::parse(R"({"code":200,"data":{"id":"star-1"}})"));
        QList<NetEaseCard> kept = vhtest::valueOf(co_await service.getMineCreatedPlaylists(20, 0, true));
        VH_CO_COMPARE(ids(kept).join(u','), QStringLiteral("p2,p3,p4"));
        // A failed lookup is silent and falls back to the titles, in any letter case.
        rig.fake->setAnswer(kNeteaseLibraryStar, json::parse(R"({"code":500,"message":"down"})"));
        kept = vhtest::valueOf(co_await service.getMineCreatedPlaylists(20, 0, true));
        VH_CO_COMPARE(ids(kept).join(u','), QStringLiteral("star-1,p4"));
        // A star id that no card carries also falls back to the titles.
        rig.fake->setAnswer(kNeteaseLibraryStar, json::parse(R"({"code":200,"data":{"id":"elsewhere"}})"));
        kept = vhtest::valueOf(co_await service.getMineCreatedPlaylists(20, 0, true));
        VH_CO_COMPARE(ids(kept).join(u','), QStringLiteral("star-1,p4"));
        // Without the third argument nothing is stripped, so all four cards stay.
        kept = vhtest::valueOf(co_await service.getMineCreatedPlaylists(20, 0));
        VH_CO_COMPARE(kept.size(), 4);
    }

    void collectedAlbums() { VH_RUN_CORO(collectedAlbumsBody()); }
    QCoro::Task<> collectedAlbumsBody()
    {
        // The first album has no id, so its name serves as one; its blank artist is skipped,
        // giving "A/B". The third sits in a list beside data, not inside it, and is appended after
        // those from data.
        rig.fake->setAnswer(kAlbums, json::parse(R"({"code":200,"data":{"albums":[
            {"name":"Only a name","artists":[{"name":"A"},{"name":" "},{"name":"B"}]},
            {"albumId":"al-2","albumName":"Two","singerName":"S"}]},"list":[{"id":"al-3","title":"Three","artist":{"name":"C"}}]})"));
        Service service;
        const QList<NetEaseCard> cards = vhtest::valueOf(co_await service.getMineCollectedAlbums(20, 0));
        VH_CO_COMPARE(ids(cards).join(u','), QStringLiteral("Only a name,al-2,al-3"));
        VH_CO_COMPARE(cards.at(0).artist, std::optional<QString>(QStringLiteral("A/B")));
        VH_CO_COMPARE(cards.at(1).artist, std::optional<QString>(QStringLiteral("S")));
        VH_CO_COMPARE(cards.at(2).subtitle, std::optional<QString>(QStringLiteral("C")));
        // Unlike the created playlists, album data of the wrong type gives an empty list and no
        // failure.
        rig.fake->setAnswer(kAlbums, json::parse(R"({"code":200,"data":"odd"})"));
        VH_CO_VERIFY(vhtest::valueOf(co_await service.getMineCollectedAlbums(20, 0)).isEmpty());
    }

    // Adding songs fails before any request when an id is missing.
    void addingSongs() { VH_RUN_CORO(addingSongsBody()); }
    QCoro::Task<> addingSongsBody()
    {
        Service service;
        // An id of only spaces counts as missing. Each failure names the part that is absent.
        VH_CO_COMPARE(co_await vhtest::failureOf(service.collectSongToPlaylist(QStringLiteral("p1"), QStringLiteral(" "))), QStringLiteral("No song"));
        VH_CO_COMPARE(co_await vhtest::failureOf(service.collectSongToPlaylist(QString(), QStringLiteral("s1"))), QStringLiteral("No playlists"));
        VH_CO_COMPARE(co_await vhtest::failureOf(service.addSongToLikedMusic(QString())), QStringLiteral("No song"));
        VH_CO_COMPARE(rig.fake->calls().size(), 0);
        rig.fake->setAnswer(QStringLiteral("/openapi/music/basic/playlist/song/batch/like"), json::parse(R"({"code":200})"));
        rig.fake->setAnswer(QStringLiteral("/openapi/music/basic/playlist/song/like/v2"), json::parse(R"({"code":200})"));
        vhtest::valueOf(co_await service.collectSongToPlaylist(QStringLiteral(" p1 "), QStringLiteral(" s1 ")));
        vhtest::valueOf(co_await service.addSongToLikedMusic(QStringLiteral("s2")));
        // Ids are trimmed before sending, and the single song is wrapped in a list. Reading the
        // log by position also shows that the first add made exactly one request.
        VH_CO_COMPARE(rig.fake->calls().at(0).biz(), json::parse(R"({"playlistId":"p1","songIdList":["s1"]})"));
        VH_CO_COMPARE(rig.fake->calls().at(1).biz(), json::parse(R"({"songId":"s2","isLike":true})"));
    }

    void collectedScan() { VH_RUN_CORO(collectedScanBody()); }
    QCoro::Task<> collectedScanBody()
    {
        Service service;
        // Exactly 100 collected playlists, none matching: two pages, then false.
        rig.fake->setHandler(kNeteaseLibraryCollected, [](const Call &call) { return playlistPage(call, 100); });
        // The first page is full, so the scan asks again at offset 100 and stops on the empty
        // page. The reported total of 100 does not end it sooner.
        VH_CO_VERIFY(!vhtest::valueOf(co_await service.getDetailCollectedState(QStringLiteral("pl-x"), QStringLiteral("Playlist"), QString())));
        QList<int> offsets;
        for (const Call &call : rig.fake->calls(kNeteaseLibraryCollected))
            offsets.append(call.biz().at("offset").get<int>());
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        VH_CO_COMPARE(offsets, (QList<int>{0, 100}));
        VH_CO_COMPARE(rig.fake->calls(kNeteaseLibraryCollected).first().biz().at("limit"), json(100));
        // Found on the second page, by name ignoring case.
        rig.fake->setHandler(kNeteaseLibraryCollected, [](const Call &call) { return playlistPage(call, 150); });
        // "List 120" is in the page at offset 100, which holds 100 to 149. The name is trimmed
        // before it is compared.
        VH_CO_VERIFY(vhtest::valueOf(co_await service.getDetailCollectedState(QString(), QStringLiteral("playlist"), QStringLiteral(" list 120 "))));
        // A service that returns the same full page for every offset.
        rig.fake->setHandler(kNeteaseLibraryCollected, [](const Call &call) {
            // The call is copied and its query pinned to offset 0, so every request gets pl-0 to
            // pl-99 again, whatever offset the service asked for.
            Call first = call;
            first.query = {{QStringLiteral("bizContent"), QStringLiteral(R"({"limit":100,"offset":0})")}};
            return playlistPage(first, 500);
        });
        VH_CO_COMPARE(co_await vhtest::failureOf(service.getDetailCollectedState(QStringLiteral("pl-x"), QStringLiteral("playlist"), QString())),
                      QStringLiteral("Repeated Playlist collection page detected"));
        // No request for another type or for no id and no name.
        const qsizetype before = rig.fake->calls().size();
        // These give false, not a failure. The log already holds the scans above, so its size is
        // compared with before and not with zero.
        VH_CO_VERIFY(!vhtest::valueOf(co_await service.getDetailCollectedState(QStringLiteral("a"), QStringLiteral("artist"), QString())));
        VH_CO_VERIFY(!vhtest::valueOf(co_await service.getDetailCollectedState(QString(), QStringLiteral("album"), QStringLiteral(" "))));
        VH_CO_COMPARE(rig.fake->calls().size(), before);
    }

    // The 15 s budget is measured on the injected clock; the limit of 20 pages holds.
    void scanBudget() { VH_RUN_CORO(scanBudgetBody()); }
    QCoro::Task<> scanBudgetBody()
    {
        Service service;
        qint64 now = 0;
        // Each reading moves the clock on by 6 s without any real waiting: 0, 6000, 12000, 18000.
        // The fourth is the first beyond 15 s, and two pages have been requested by then.
        service.setMonotonicClock([&now] {
            const qint64 reading = now;
            now += 6000;
            return reading;
        });
        // 5000 entries make 50 full pages, so the scan cannot end by running out of data.
        rig.fake->setHandler(kNeteaseLibraryCollected, [](const Call &call) { return playlistPage(call, 5000); });
        const QString timeout = co_await vhtest::failureOf(service.getDetailCollectedState(QStringLiteral("pl-x"), QStringLiteral("playlist"), QString()));
        VH_CO_COMPARE(timeout, QStringLiteral("TimeoutException: Timed out checking the Playlist collection status (timeout: 15s)"));
        VH_CO_COMPARE(rig.fake->calls(kNeteaseLibraryCollected).size(), 2);

        // This service keeps its default clock, so the stepped readings cannot end the scan and
        // the page limit does, after 20 pages or 2000 entries.
        Service unbounded;
        // The first scan's two calls must be gone from the log, or the count below would be 22.
        rig.fake->clear();
        rig.fake->setHandler(kNeteaseLibraryCollected, [](const Call &call) { return playlistPage(call, 5000); });
        VH_CO_COMPARE(co_await vhtest::failureOf(unbounded.getDetailCollectedState(QStringLiteral("pl-x"), QStringLiteral("playlist"), QString())),
                      QStringLiteral("The Playlist collection page limit was exceeded"));
        VH_CO_COMPARE(rig.fake->calls(kNeteaseLibraryCollected).size(), 20);
    }

    // The toggle reads the state, changes it and returns the state read afterwards.
    void toggle() { VH_RUN_CORO(toggleBody()); }
    QCoro::Task<> toggleBody()
    {
        // Both handlers share this flag. They are stored in the fake, which outlives this
        // coroutine, so they own it jointly and do not refer to a local.
        auto subscribed = std::make_shared<bool>(true);
        // While subscribed, the library is pl-7, pl-8 and pl-9; afterwards it is empty. Either way
        // the page is short, so each state check costs one request and a toggle costs two.
        rig.fake->setHandler(kNeteaseLibraryCollected, [subscribed](const Call &call) { return playlistPage(call, *subscribed ? 3 : 0, 7); });
        rig.fake->setHandler(QStringLiteral("/openapi/music/basic/playlist/unsub/v2"), [subscribed](const Call &) {
            *subscribed = false;
            return json::parse(R"({"code":200})");
        });
        Service service;
        VH_CO_VERIFY(!vhtest::valueOf(co_await service.toggleDetailCollectedState(QStringLiteral("pl-8"), QStringLiteral("PLAYLIST"), QString())));
        VH_CO_COMPARE(rig.fake->calls(QStringLiteral("/openapi/music/basic/playlist/unsub/v2")).first().biz(), json::parse(R"({"id":"pl-8"})"));
        VH_CO_COMPARE(rig.fake->calls(kNeteaseLibraryCollected).size(), 2);
        // With neither id nor name the toggle fails, while the plain state query returns false.
        VH_CO_COMPARE(co_await vhtest::failureOf(service.toggleDetailCollectedState(QString(), QStringLiteral("playlist"), QString())),
                      QStringLiteral("Operation Failed"));
        // An empty album list means al-1 is not collected, so the toggle takes the subscribe path.
        // The list stays empty afterwards, so only the request is checked, not the returned state.
        rig.fake->setAnswer(kAlbums, json::parse(R"({"code":200,"data":{"records":[]}})"));
        rig.fake->setAnswer(QStringLiteral("/openapi/music/basic/album/sub"), json::parse(R"({"code":200})"));
        vhtest::valueOf(co_await service.toggleDetailCollectedState(QStringLiteral("al-1"), QStringLiteral("album"), QString()));
        VH_CO_COMPARE(rig.fake->calls(QStringLiteral("/openapi/music/basic/album/sub")).first().biz(), json::parse(R"({"albumId":"al-1"})"));
    }
};

// The .moc include that follows is needed because a Q_OBJECT class is defined in a .cpp file; it
// has to come after the class, and without it the meta-object code would be missing at link time.
VH_TEST_CLASS(NetEaseLibraryTest)
#include "netease_library_test.moc"

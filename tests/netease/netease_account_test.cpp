#include "netease_support.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <ctime>

using json = nlohmann::ordered_json;
using Service = NetEaseMusicHomeService;
using Cards = QList<NetEaseCard>;

namespace {

const QString kNeteaseAccountPlayer = QStringLiteral("127.0.176.34");
const QString kNeteaseAccountFake = QStringLiteral("127.0.176.35");
const QString kNeteaseAccountBase = QStringLiteral("/openapi/music/basic/");
const QString kNeteaseAccountProfile = kNeteaseAccountBase + QStringLiteral("user/profile/get/v2");
const QString kNeteaseAccountStar = kNeteaseAccountBase + QStringLiteral("playlist/star/get/v2");
const QString kNeteaseAccountSongsV3 = kNeteaseAccountBase + QStringLiteral("playlist/song/list/get/v3");
const QString kRecent = kNeteaseAccountBase + QStringLiteral("song/play/record/list");
const QString kArtists = kNeteaseAccountBase + QStringLiteral("artist/subed/get/v2");
const QString kNeteaseAccountCreated = kNeteaseAccountBase + QStringLiteral("playlist/created/get/v2");

QString ids(const Cards &cards)
{
    QStringList out;
    for (const auto &card : cards)
        out.append(card.id);
    return out.join(u',');
}

} // namespace

// The signed-in user's profile with its membership, the Mine counters, liked songs, recent
// plays and followed artists.
class NetEaseAccountTest : public QObject {
    Q_OBJECT
    vhtest::NetEaseRig rig;
    QByteArray m_zone;

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(rig.start(kNeteaseAccountPlayer, kNeteaseAccountFake, &error), qPrintable(error));
        m_zone = qgetenv("TZ");
        qputenv("TZ", "UTC");
        tzset();
    }
    void cleanupTestCase()
    {
        rig.stop();
        if (m_zone.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_zone);
        tzset();
    }
    void init()
    {
        rig.reset();
        rig.fake->setCatalogueFixtures();
        vhtest::signInAs(QStringLiteral("user-tok-acc"));
    }

    void vipPresentation_data()
    {
        QTest::addColumn<json>("data");
        QTest::addColumn<QString>("serviceText");
        QTest::addColumn<bool>("show");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("expire");
        // 1767225600 is midnight of 1 January 2026 (UTC) in seconds.
        QTest::newRow("type 15 in seconds") << json::parse(R"({"redVipLevel":5,"fullVipDetail":[{"type":15,"expireTime":1767225600}],"vipDetail":[{"type":6,"expireTime":1830297600000}]})")
                                            << QString() << true << QStringLiteral("SVIP 5") << 5 << QStringLiteral("Valid until 2026.01.01");
        QTest::newRow("service text wins") << json::parse(R"({"redVipLevel":5,"fullVipDetail":[{"type":15,"expireTime":"1767225600"}]})")
                                           << QStringLiteral("Ends soon") << true << QStringLiteral("SVIP 5") << 5 << QStringLiteral("Ends soon");
        QTest::newRow("zero expiry, type 6 decides")
            << json::parse(R"({"redVipLevel":2,"vipDetails":[{"type":15,"expireTime":0},{"type":15},{"type":6,"expireTime":1830297600000}]})") << QString()
            << true << QStringLiteral("VIP 2") << 2 << QStringLiteral("Valid until 2028.01.01");
        QTest::newRow("only type 17") << json::parse(R"({"vipInfo":{"vipDetails":[{"type":17,"expireTime":1767225600000}]}})") << QString() << false
                                      << QString() << 0 << QStringLiteral("Valid until 2026.01.01");
        QTest::newRow("level from vipInfo") << json::parse(R"({"redVipLevel":0,"vipInfo":{"redVipLevel":"7","details":[{"type":"15","expireTime":1767225600}]}})")
                                            << QString() << true << QStringLiteral("SVIP 7") << 7 << QStringLiteral("Valid until 2026.01.01");
        QTest::newRow("nothing") << json::parse(R"({"vipDetail":"x"})") << QString() << false << QString() << 0 << QString();
    }
    void vipPresentation()
    {
        QFETCH(json, data);
        QFETCH(QString, serviceText);
        const Service::VipPresentation vip = Service::_resolveVipPresentation(data, serviceText);
        QTEST(vip.show, "show");
        QTEST(vip.badge, "badge");
        QTEST(vip.level, "level");
        QTEST(vip.expireText, "expire");
    }

    void profile() { VH_RUN_CORO(profileBody()); }
    QCoro::Task<> profileBody()
    {
        Service service;
        NetEaseMineProfile profile = vhtest::valueOf(co_await service.getMineProfile());
        VH_CO_COMPARE(rig.fake->calls(kNeteaseAccountProfile).first().value(QStringLiteral("accessToken")), QStringLiteral("user-tok-acc"));
        VH_CO_COMPARE(profile.nickname, QStringLiteral("Lena"));
        VH_CO_COMPARE(profile.avatarUrl, QStringLiteral("https://p1.music.example/avatar.jpg"));
        VH_CO_COMPARE(profile.vipBadgeText, QStringLiteral("SVIP 7"));
        VH_CO_COMPARE(profile.vipExpireText, QStringLiteral("Valid until 2027.01.01"));
        rig.fake->setAnswer(kNeteaseAccountProfile, json::parse(R"({"code":200,"data":{"nickname":" ","nickName":"","vipInfo":{"rights":{"expireDesc":"Renews monthly"}}}})"));
        profile = vhtest::valueOf(co_await service.getMineProfile());
        VH_CO_COMPARE(profile.nickname, QStringLiteral("NetEase"));
        VH_CO_COMPARE(profile.avatarUrl, QString());
        VH_CO_COMPARE(profile.vipExpireText, QStringLiteral("Renews monthly"));
        VH_CO_VERIFY(!profile.showVipBadge);
        // Without the device sign-in the account reads fail at once and raise the flag.
        NetEaseMusicHomeService::clearDeviceLoginAccessToken();
        VH_CO_COMPARE(co_await vhtest::failureOf(service.getMineProfile()), QStringLiteral("Please sign in to NetEase Cloud Music on the device first"));
        VH_CO_VERIFY(NetEaseMusicHomeService::deviceAuthExpiredNotifier().value());
    }

    // The counters in order; a failing count is 0 alone; the liked count failing fails all.
    void summary() { VH_RUN_CORO(summaryBody()); }
    QCoro::Task<> summaryBody()
    {
        Service service;
        NetEaseMineSummaryPayload summary = vhtest::valueOf(co_await service.getMineSummary());
        VH_CO_COMPARE(summary, (NetEaseMineSummaryPayload{128, 42, 2, 1, 2, 1}));
        VH_CO_COMPARE(rig.fake->calls(kNeteaseAccountCreated).first().biz(), json::parse(R"({"limit":200,"offset":0})"));
        VH_CO_COMPARE(rig.fake->calls(kArtists).first().biz(), json::parse(R"({"limit":500,"offset":0})"));

        rig.fake->setFailure(kNeteaseAccountCreated);
        rig.fake->setAnswer(kNeteaseAccountStar, json::parse(R"({"code":200,"data":{"trackCount":"x","songList":[{},{}],"tracks":[{}]}})"));
        summary = vhtest::valueOf(co_await service.getMineSummary());
        VH_CO_COMPARE(summary, (NetEaseMineSummaryPayload{3, 42, 0, 1, 2, 1}));

        rig.fake->setFailure(kNeteaseAccountStar);
        VH_CO_COMPARE(co_await vhtest::failureOf(service.getMineSummary()), QStringLiteral("service unavailable"));
    }

    void recentCounter_data()
    {
        QTest::addColumn<json>("answer");
        QTest::addColumn<int>("expected");
        const json rows = json::array({{{"id", "1"}, {"name", "a"}}, {{"id", "2"}, {"name", "b"}}, {{"id", "3"}, {"name", "c"}}, {{"id", "4"}, {"name", "d"}},
                                       {{"id", "5"}, {"name", "e"}}, {{"id", "6"}, {"name", "f"}}, {{"id", "7"}, {"name", "g"}}, {{"id", "8"}, {"name", "h"}},
                                       {{"id", "9"}, {"name", "i"}}, {{"id", "10"}, {"name", "j"}}});
        QTest::newRow("total 42 beside 10 rows") << json{{"code", 200}, {"data", {{"total", 42}, {"records", rows}}}} << 42;
        QTest::newRow("rows only") << json{{"code", 200}, {"data", {{"records", rows}}}} << 10;
        QTest::newRow("neither") << json{{"code", 200}, {"data", json::object()}} << 0;
        QTest::newRow("top-level count") << json{{"code", 200}, {"count", "7"}, {"data", {{"count", -1}}}} << 7;
        QTest::newRow("failure") << json{{"code", 500}, {"message", "down"}} << 0;
    }
    void recentCounter()
    {
        QFETCH(json, answer);
        QFETCH(int, expected);
        rig.fake->setAnswer(kRecent, answer);
        VH_RUN_CORO(recentCounterBody(expected));
    }
    QCoro::Task<> recentCounterBody(int expected)
    {
        Service service;
        const NetEaseMineSummaryPayload summary = vhtest::valueOf(co_await service.getMineSummary());
        VH_CO_COMPARE(summary.recentPlayCount, expected);
    }

    void likedSongs() { VH_RUN_CORO(likedSongsBody()); }
    QCoro::Task<> likedSongsBody()
    {
        Service service;
        Cards songs = vhtest::valueOf(co_await service.getMineLikedSongs(0, -2));
        VH_CO_COMPARE(rig.fake->calls(kNeteaseAccountSongsV3).last().biz(), json::parse(R"({"playlistId":"pl_star_3001","limit":20,"offset":0,"qualityFlag":true})"));
        VH_CO_COMPARE(songs.size(), 5);
        vhtest::valueOf(co_await service.getMineLikedSongs(1000, 0));
        VH_CO_COMPARE(rig.fake->calls(kNeteaseAccountSongsV3).last().biz().at("limit"), json(500));
        rig.fake->setAnswer(kNeteaseAccountStar, json::parse(R"({"code":200,"data":{"name":"Liked"}})"));
        VH_CO_VERIFY(vhtest::valueOf(co_await service.getMineLikedSongs(20, 0)).isEmpty());
        VH_CO_COMPARE(rig.fake->calls(kNeteaseAccountSongsV3).size(), 2);
    }

    // A row is overlaid by its song; the rows of every candidate key are read.
    void recentSongs() { VH_RUN_CORO(recentSongsBody()); }
    QCoro::Task<> recentSongsBody()
    {
        rig.fake->setAnswer(kRecent, json::parse(R"({"code":200,"data":{"records":[
            {"id":"row1","name":"Row name","song":{"id":"s1","name":"Song one"}},
            {"id":"s2","name":"Plain"}],"list":[{"id":"s1","name":"Song one"}]},
            "result":{"songs":[{"id":"s3","name":"Three","song":{}}]}})"));
        Service service;
        const Cards songs = vhtest::valueOf(co_await service.getMineRecentPlaySongs());
        VH_CO_COMPARE(ids(songs), QStringLiteral("s1,s2,s3"));
        VH_CO_COMPARE(songs.first().title, QStringLiteral("Song one"));
        VH_CO_COMPARE(rig.fake->calls(kRecent).first().biz(), json::parse(R"({"limit":300,"qualityFlag":true})"));
    }

    void followedArtists() { VH_RUN_CORO(followedArtistsBody()); }
    QCoro::Task<> followedArtistsBody()
    {
        Service service;
        const Cards artists = vhtest::valueOf(co_await service.getMineCollectedArtists(100, -1));
        VH_CO_COMPARE(ids(artists), QStringLiteral("ar_101,ar_102"));
        VH_CO_COMPARE(artists.at(1).coverUrl, QStringLiteral("https://p1.music.example/ar102.jpg"));
        VH_CO_COMPARE(artists.at(0).subtitle, std::optional<QString>(QStringLiteral("Artist")));
        VH_CO_COMPARE(rig.fake->calls(kArtists).first().biz(), json::parse(R"({"limit":100,"offset":0})"));
        vhtest::valueOf(co_await service.getMineCollectedArtists(5000, 3));
        VH_CO_COMPARE(rig.fake->calls(kArtists).last().biz(), json::parse(R"({"limit":1000,"offset":3})"));
    }
};

VH_TEST_CLASS(NetEaseAccountTest)
#include "netease_account_test.moc"

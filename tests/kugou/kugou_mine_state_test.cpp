/*
 * Tests how account data travels from a JSON reply to the state that the Mine page shows. Parsing
 * and formatting functions are called directly, the real service is run against the HTTP fake
 * m_fake, and the provider is run over ScriptedService, which Harness wires up. The time zone, the
 * runtime login and the fake's answers outlive a single test. cleanup() resets the zone and the
 * fake but not the login, so a test that uses the real service's login must set it first.
 */
#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugou/support/kugou_search_fixtures.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <ctime>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;
using Provider = KugouMusicHomeProvider;

namespace {

// initTestCase() makes the fake on this loopback address the configured endpoint, so the real
// service sends its requests there.
const QHostAddress kApiHost(QStringLiteral("127.0.81.42"));

// The C library keeps the zone it last read, so changing TZ is not enough without tzset(). The
// change holds for the whole process until the next call, which is why cleanup() goes back to UTC.
void setZone(const char *zone)
{
    qputenv("TZ", zone);
    tzset();
}

// A service whose overview the test decides: a delay, a failure or a user per call.
class ScriptedService : public KugouMusicHomeService {
public:
    // An aggregate, filled by position in the tests: Step{300, "Old"} sets the delay and the name
    // and leaves the rest at the defaults. Changing the field order changes the meaning of those
    // lists.
    struct Step {
        int delayMs = 0;
        QString nickname = QStringLiteral("Ana");
        bool expired = false;
        QString failure;
    };
    // Read by call number and not consumed; calls past the end of the list get a default Step,
    // which succeeds at once as Ana.
    QList<Step> steps;
    // One entry per call, so a test can check both how many loads ran and which of them were
    // forced.
    QList<bool> forcedRecent;
    int calls = 0;

    // Plays one call in a fixed order: record it, hand out the interim payload, wait, then fail or
    // return the full payload. The interim therefore arrives even in calls that fail later.
    QCoro::Task<KugouMineOverviewPayload> _fetchMineOverview(bool forceRecentPlayed, MineBasicReady onBasicReady) override
    {
        // A copy, because the coroutine is suspended below and must not depend on the list staying
        // unchanged until it resumes.
        const Step step = calls < steps.size() ? steps.at(calls) : Step{};
        ++calls;
        forcedRecent << forceRecentPlayed;
        KugouMineOverviewPayload payload;
        payload.user.nickname = step.nickname;
        payload.user.isLoggedIn = true;
        // Spaces and a capital letter test the provider's clean-up; mergedReloads() expects plain
        // "premium".
        payload.user.vipType = QStringLiteral(" Premium ");
        payload.user.vipEndTime = QStringLiteral("2099-12-31 10:00:00");
        payload.favoriteSongs.total = 3;
        payload.selfPlaylists.total = 1;
        // The blank title and the count of -1 must come out as the default title and 0 in the
        // provider's state.
        payload.selfPlaylists.playlists << KugouMinePlaylist{QStringLiteral("p1"), QStringLiteral("  "), QString(), -1, QString(), QStringLiteral("e1")};
        if (onBasicReady)
            onBasicReady(payload);
        co_await QCoro::sleepFor(std::chrono::milliseconds(step.delayMs));
        // Expiry is checked before the general failure and uses a different exception type, as the
        // provider must tell a lost login from any other error.
        if (step.expired)
            throw ServiceError(kugouSignedOutFailure(QStringLiteral("登录已过期")));
        if (!step.failure.isEmpty())
            throw std::runtime_error(step.failure.toStdString());
        // Set only after the interim callback, so the first payload carries both counters at their
        // initial value.
        payload.favoriteSingerCount.count = 4;
        payload.recentPlayedCount.count = 9;
        co_return payload;
    }
};

// The provider owns the service and the raw pointer only observes it, so service is valid as long
// as provider is. It has to be taken before the move, which empties owned.
struct Harness {
    ScriptedService *service;
    std::unique_ptr<Provider> provider;
    Harness()
    {
        auto owned = std::make_unique<ScriptedService>();
        service = owned.get();
        provider = std::make_unique<Provider>(std::move(owned), std::make_unique<KugouAuthService>());
        // Both hooks become coroutines that finish at once, so a load depends on the scripted
        // steps alone. The lambdas capture nothing, so their coroutines hold no reference to a
        // closure.
        provider->setAuthRestore([](bool) -> QCoro::Task<> { co_return; });
        provider->setQualitySync([](QString) -> QCoro::Task<ServiceResult<void>> { co_return ServiceResult<void>(); });
    }
};

} // namespace

// The account overview (profile, membership, the lists and the counters) and the mine state
// that loads it: merged reloads, generations, an expired login, and the display rules.
class KugouMineStateTest : public QObject {
    Q_OBJECT
    KugouOpenApiFake m_fake;

private Q_SLOTS:
    // The configuration is written after resetRuntime(), so that the reset cannot undo it, and
    // after start(), when the fake's address is known.
    void initTestCase()
    {
        QVERIFY(m_fake.start(kApiHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
        resetRuntime();
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
    }
    // QtTest calls this after each data row too. Clearing the records matters to
    // signedOutOverview(), which expects to find none.
    void cleanup()
    {
        setZone("UTC");
        m_fake.clearAnswers();
        m_fake.clearRecords();
    }

    // The replies put the profile at the top level or under "user", and the membership list under
    // one of three keys. The end column expects the text just as it was sent.
    void membership_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("end");
        QTest::newRow("pro flag yes") << QByteArray(R"({"user": {"is_pro_vip": "yes", "pro_vip_end_time": "2030-01-01"}})") << "premium"
                                      << "2030-01-01";
        // The ultra flag outranks the pro flag, and the pro date is not borrowed for it, so the
        // end stays empty.
        QTest::newRow("ultra flag, no ultra end") << QByteArray(R"({"is_pro_vip": "yes", "is_ultra_vip": 1, "pro_vip_end_time": "2030-01-01"})")
                                                  << "ultra" << "";
        // Both entries are active and the higher one wins together with its own end. "B" is no
        // date, which shows that a set flag decides without the end time.
        QTest::newRow("vip then svip") << QByteArray(R"({"vip_info": [{"type": "vip", "status": 1, "end_time": "A"}, {"type": "svip", "is_vip": true, "end_time": "B"}]})")
                                       << "ultra" << "B";
        // An explicit false beats an end time far in the future.
        QTest::newRow("svip inactive") << QByteArray(R"({"vip_info": [{"type": "svip", "is_vip": false, "end_time": "2099-01-01"}]})") << "free"
                                       << "";
        // Neither entry has a flag, so the end time decides: the entry from 2000 is over, and the
        // one for 2099 gives "premium" although its type is "gold".
        QTest::newRow("by end time") << QByteArray(R"({"vipList": [{"type": "x", "end_time": "2000-01-01 10:00"}, {"type": "gold", "end_time": "2099/12/31"}]})")
                                     << "premium" << "2099/12/31";
        // This epoch is the start of 2100 in UTC, so the entry counts as active until then.
        QTest::newRow("bare epoch entry") << QByteArray(R"({"vips": [{"type": "vip", "expire_time": "4102444800"}]})") << "premium" << "4102444800";
        QTest::newRow("no profile keys") << QByteArray(R"({"unrelated": 1})") << "free" << "";
    }
    void membership()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, type);
        QFETCH(QString, end);
        const KugouMineUser user = KugouMusicHomeService::_parseMineUser(nlohmann::ordered_json::parse(reply.constData()));
        QCOMPARE(user.vipType, type);
        QCOMPARE(user.vipEndTime, end);
        // None of the replies holds a nickname, so each row must give the placeholder.
        QCOMPARE(user.nickname, QStringLiteral("USER NAME"));
    }

    // End times in two time zones: dates end at 23:59:59 local time; bare 10- and 13-digit
    // epochs read as epochs.
    void endTimes()
    {
        for (const char *zone : {"UTC", "Asia/Shanghai"}) {
            setZone(zone);
            QVERIFY(KugouMusicHomeService::_isVipEndTimeInFuture(QStringLiteral("2099/12/31")));
            QVERIFY(!KugouMusicHomeService::_isVipEndTimeInFuture(QStringLiteral("2000-01-01 10:00")));
            // The expected value is built in local time too, so it moves with the zone set above.
            QCOMPARE(*KugouMusicHomeService::_vipEndMoment(QStringLiteral("2025.06.30")),
                     QDateTime(QDate(2025, 6, 30), QTime(23, 59, 59), Qt::LocalTime));
            // The spaces around the number must not stop it from being read as an epoch.
            QVERIFY(KugouMusicHomeService::_isVipEndTimeInFuture(QStringLiteral(" 4102444800 ")));
            QVERIFY(KugouMusicHomeService::_isVipEndTimeInFuture(QStringLiteral("4102444800000")));
            // The start of 2000 in UTC. The leading zero brings it to ten digits, the length that
            // marks an epoch in seconds.
            QVERIFY(!KugouMusicHomeService::_isVipEndTimeInFuture(QStringLiteral("0946684800")));
            // Seven digits fit neither a date nor an epoch, and unreadable text counts as not in
            // the future, just like empty text.
            QVERIFY(!KugouMusicHomeService::_isVipEndTimeInFuture(QStringLiteral("1234567")));
            QVERIFY(!KugouMusicHomeService::_isVipEndTimeInFuture(QString()));
        }
    }

    void expireText_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("slashes") << QByteArray("UTC") << "2099/12/31" << "2099.12.31前有效";
        QTest::newRow("eight digits") << QByteArray("UTC") << "20991231" << "2099.12.31前有效";
        // The time of day is dropped. The expected text is fixed whatever day the test runs, so
        // the formatter does not hide dates that have passed.
        QTest::newRow("dashes with time") << QByteArray("UTC") << "2025-06-30 10:00:00" << "2025.06.30前有效";
        // There is no four-digit year here, and the result is empty rather than a guessed date.
        QTest::newRow("six digits") << QByteArray("UTC") << "1/2/25" << "";
        QTest::newRow("empty") << QByteArray("UTC") << "  " << "";
        // The value is 16:00 UTC on 31 December 2025, which is midnight on 1 January 2026 in
        // Shanghai, eight hours ahead. The next row therefore shows a different day for the same
        // number.
        QTest::newRow("epoch utc") << QByteArray("UTC") << "1767196800" << "2025.12.31前有效";
        QTest::newRow("epoch shanghai") << QByteArray("Asia/Shanghai") << "1767196800" << "2026.01.01前有效";
        QTest::newRow("epoch ms") << QByteArray("UTC") << "1767196800000" << "2025.12.31前有效";
    }
    void expireText()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        setZone(zone.constData());
        QCOMPARE(Provider::_formatVipExpireText(text), shown);
    }

    // Each end-time form the service sends, through the signed /user/info request and the whole
    // overview into the Mine state, in two time zones: dates with dots, slashes or dashes and 8
    // digits end that day; bare 10- and 13-digit values are epochs and show the local date.
    void endTimesOverHttp_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("shown");
        const QString until = QStringLiteral("2099.12.31前有效");
        for (const char *zone : {"UTC", "Asia/Shanghai"}) {
            // An epoch is a moment and can fall on another day in another zone, while a written
            // date shows the same day in both. Hence only the two epoch rows use epochDay.
            const QString epochDay = QByteArray(zone) == "UTC" ? until : QStringLiteral("2100.01.01前有效");
            const QList<std::tuple<const char *, const char *, QString>> rows{
                {"vip-dots", "premium", until},          {"vip-slashes", "premium", until},
                {"vip-dashes", "premium", until},        {"vip-dashes-past", "free", QString()},
                {"vip-eight-digits", "premium", until},  {"vip-epoch", "premium", epochDay},
                {"vip-epoch-ms", "premium", epochDay},   {"vip-epoch-past", "free", QString()},
            };
            // The zone is part of the row name, so the eight accounts give sixteen distinct rows.
            for (const auto &[userId, type, shown] : rows)
                QTest::newRow(QByteArray(QByteArray(zone) + ' ' + userId).constData()) << QByteArray(zone) << QString::fromLatin1(userId)
                                                                             << QString::fromLatin1(type) << shown;
        }
    }
    // QtTest takes only private slots that return void and have no parameters as tests. The Body
    // coroutine returns a Task, so it is not run by itself, and this slot drives it.
    void endTimesOverHttp() { VH_RUN_CORO(endTimesOverHttpBody()); }
    QCoro::Task<> endTimesOverHttpBody()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, userId);
        QFETCH(QString, type);
        QFETCH(QString, shown);
        setZone(zone.constData());
        // cleanup() clears the fake's answers after each row, so the routes are set up anew here.
        kugoufake::installVipEndTimeRoutes(m_fake);
        // The user id picks the account, and with it the end time that the fake sends back.
        KugouVipLocalConfig::setRuntimeUserAuth(userId, QStringLiteral("tok"));
        QString endTime;
        for (const auto &account : kugoufake::vipEndTimeAccounts())
            if (userId == QLatin1String(account.userId))
                endTime = QString::fromLatin1(account.endTime);

        auto service = std::make_shared<KugouMusicHomeService>();
        const KugouMineUser user = co_await service->_fetchMineUserInfo();
        VH_CO_COMPARE(user.nickname, userId);
        VH_CO_COMPARE(user.vipType, type);
        // A free account loses its end time even if the reply had one; a premium account keeps the
        // text unformatted.
        VH_CO_COMPARE(user.vipEndTime, type == QLatin1String("free") ? QString() : endTime);

        // The same account again through a provider with its own service, to check the formatted
        // text that the page shows.
        auto home = std::make_unique<Provider>();
        home->setAuthRestore([](bool) -> QCoro::Task<> { co_return; });
        home->setQualitySync([](QString) -> QCoro::Task<ServiceResult<void>> { co_return ServiceResult<void>(); });
        co_await home->loadMineData(true);
        VH_CO_VERIFY(home->mineLoaded);
        VH_CO_COMPARE(home->mineNickname, userId);
        VH_CO_COMPARE(home->mineVipType, type);
        VH_CO_COMPARE(home->mineVipExpireText, shown);
    }

    // Signed out: the empty overview, no request, no callback.
    void signedOutOverview() { VH_RUN_CORO(signedOutOverviewBody()); }
    QCoro::Task<> signedOutOverviewBody()
    {
        // An empty id and token stand for signed out; the login of an earlier test would otherwise
        // still apply.
        KugouVipLocalConfig::setRuntimeUserAuth(QString(), QString());
        KugouMusicHomeService service;
        bool called = false;
        const KugouMusicHomeService::MineBasicReady onBasic = [&](const KugouMineOverviewPayload &) { called = true; };
        const KugouMineOverviewPayload overview = co_await service._fetchMineOverview(false, onBasic);
        VH_CO_VERIFY(!called);
        VH_CO_COMPARE(overview.user.nickname, QStringLiteral("USER NAME"));
        VH_CO_VERIFY(m_fake.records().isEmpty());
    }

    // A counter past its limit gives 0 and the rest keep their data; the interim overview comes
    // first with the counters at 0.
    void overviewCounters() { VH_RUN_CORO(overviewCountersBody()); }
    QCoro::Task<> overviewCountersBody()
    {
        KugouVipLocalConfig::setRuntimeUserAuth(QStringLiteral("884213007"), QStringLiteral("tok"));
        m_fake.answer(QStringLiteral("/user/info"), KugouOpenApiFake::success(Json::parse(R"({"nickname": "Ana", "is_pro_vip": 1})")));
        KugouOpenApiFake::Answer slow = KugouOpenApiFake::success(Json{{"total", 7}, {"list", Json::array()}});
        // The singer counter answers after 1500 ms but may take only 400 ms, so it ends as 0 and
        // not 7. The album counter answers at once and keeps its 5.
        slow.delayMs = 1500;
        m_fake.answer(QStringLiteral("/favorite/singer/list"), slow);
        m_fake.answer(QStringLiteral("/favorite/album/list"), KugouOpenApiFake::success(Json{{"total", 5}, {"list", Json::array()}}));
        KugouMusicHomeService service;
        service.setMineTimeoutsForTesting(std::chrono::seconds(3), std::chrono::milliseconds(400));
        // A list rather than a number, so that comparing it with one 0 also proves that the
        // callback ran exactly once.
        QList<qint64> interimAlbums;
        QString interimName;
        const KugouMusicHomeService::MineBasicReady onBasic = [&](const KugouMineOverviewPayload &p) {
            interimName = p.user.nickname;
            interimAlbums << p.favoriteAlbumCount.count;
        };
        const KugouMineOverviewPayload overview = co_await service._fetchMineOverview(false, onBasic);
        VH_CO_COMPARE(interimName, QStringLiteral("Ana"));
        VH_CO_COMPARE(interimAlbums, QList<qint64>{0});
        VH_CO_COMPARE(overview.user.vipType, QStringLiteral("premium"));
        VH_CO_COMPARE(overview.favoriteSingerCount.count, qint64(0));
        VH_CO_COMPARE(overview.favoriteAlbumCount.count, qint64(5));
    }

    // Two calls during a load give one forced follow-up with all their options; a load with
    // only the device sync after a completed one does nothing.
    void mergedReloads() { VH_RUN_CORO(mergedReloadsBody()); }
    QCoro::Task<> mergedReloadsBody()
    {
        Harness h;
        // The 200 ms keep the first load running while the next two calls arrive.
        h.service->steps = {ScriptedService::Step{200}, ScriptedService::Step{0}};
        // A QCoro task starts running when it is called, so the load is already under way here; it
        // is awaited only after the other two.
        auto first = h.provider->loadMineData();
        co_await h.provider->loadMineData(false, true, false);
        co_await h.provider->loadMineData(false, false, true);
        co_await std::move(first);
        VH_CO_COMPARE(h.service->calls, 2);
        // Three calls end in two fetches. The first was not forced, and the second carries the
        // forced recent flag from the second call.
        VH_CO_COMPARE(h.service->forcedRecent, QList<bool>({false, true}));
        const auto last = h.provider->mineLoadCalls().last();
        // Neither of the merged calls asked for force, yet the follow-up has it; without it the
        // load just completed would make it do nothing.
        VH_CO_VERIFY(last.force && last.forceRecentPlayed && last.syncDeviceAuth);
        VH_CO_VERIFY(h.provider->mineLoaded);
        co_await h.provider->loadMineData(false, false, true);
        VH_CO_COMPARE(h.service->calls, 2);
        // The applied overview.
        VH_CO_COMPARE(h.provider->mineVipType, QStringLiteral("premium"));
        VH_CO_VERIFY(h.provider->mineIsVip);
        VH_CO_COMPARE(h.provider->mineVipExpireText, QStringLiteral("2099.12.31前有效"));
        VH_CO_COMPARE(h.provider->mineFavoriteSingerCount, qint64(4));
        // The scripted payload has a song total of 3 but no songs, so there are no covers to take
        // and the defaults appear.
        VH_CO_COMPARE(h.provider->mineFavoriteSongCovers, Provider::defaultMineCovers());
        VH_CO_COMPARE(h.provider->mineSelfPlaylists.first().title, QStringLiteral("我的歌单"));
        VH_CO_COMPARE(h.provider->mineSelfPlaylists.first().songCount, qint64(0));
    }

    // An account change during a slow overview: the stale answer is logged and dropped, the
    // follow-up shows the new account.
    void staleGeneration() { VH_RUN_CORO(staleGenerationBody()); }
    QCoro::Task<> staleGenerationBody()
    {
        DiagnosticLogScan log;
        Harness h;
        // The first step must outlast the 50 ms pause below, so that the login changes after its
        // interim but before its full answer.
        h.service->steps = {ScriptedService::Step{300, QStringLiteral("Old")}, ScriptedService::Step{0, QStringLiteral("New")}};
        auto first = h.provider->loadMineData();
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        // The interim of the old login came before the change and is cleared by it.
        co_await h.provider->refreshMineAfterAuthChanged();
        // The refresh returns while the old load is still waiting, so the placeholder shows and
        // neither name does.
        VH_CO_COMPARE(h.provider->mineNickname, QStringLiteral("USER NAME"));
        // The first task also covers the follow-up, so the new name is in place as soon as it
        // ends.
        co_await std::move(first);
        VH_CO_COMPARE(h.provider->mineNickname, QStringLiteral("New"));
        VH_CO_VERIFY(log.contains(QStringLiteral("[KugouMineAuth] ignored stale overview response requestGeneration=0 currentGeneration=1")));
    }

    // An expired login: the empty overview, no error, the signal raised for every such load.
    // Another failure keeps the data and names the failure.
    void expiredAndFailed() { VH_RUN_CORO(expiredAndFailedBody()); }
    QCoro::Task<> expiredAndFailedBody()
    {
        Harness h;
        ScriptedService::Step expired;
        expired.expired = true;
        // One step for each of the four loads below, in order: expired, expired, success, failure.
        h.service->steps = {expired, expired, ScriptedService::Step{}, ScriptedService::Step{0, QStringLiteral("Ana"), false, QStringLiteral("网络错误")}};
        co_await h.provider->loadMineData();
        VH_CO_COMPARE(h.provider->mineAuthExpiredSignal, 1);
        VH_CO_COMPARE(h.provider->mineNickname, QStringLiteral("USER NAME"));
        // The interim had already brought 3 songs and the name Ana; the expiry must take both
        // back.
        VH_CO_COMPARE(h.provider->mineFavoriteSongCount, qint64(0));
        VH_CO_VERIFY(!h.provider->mineError);
        VH_CO_VERIFY(h.provider->mineLoaded);
        // An expired load still counts as loaded, so from here on each load needs force to reach
        // the service.
        co_await h.provider->loadMineData(true);
        VH_CO_COMPARE(h.provider->mineAuthExpiredSignal, 2);
        co_await h.provider->loadMineData(true);
        VH_CO_COMPARE(h.provider->mineNickname, QStringLiteral("Ana"));
        co_await h.provider->loadMineData(true);
        // The exception's text appears after a fixed prefix, and the name from the load before is
        // still there.
        VH_CO_COMPARE(h.provider->mineError.value_or(QString()), QStringLiteral("我的页面加载失败：网络错误"));
        VH_CO_COMPARE(h.provider->mineNickname, QStringLiteral("Ana"));
    }

    void playlistMode()
    {
        Harness h;
        QSignalSpy changed(h.provider.get(), &Provider::changed);
        // The mode starts as not favorite, so this sets what is already set and must not emit
        // changed. Only the real switch below does.
        h.provider->setMinePlaylistMode(false);
        QCOMPARE(changed.count(), 0);
        h.provider->setMinePlaylistMode(true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(h.provider->minePlaylistMode, Provider::MinePlaylistMode::favorite);
    }
};

VH_TEST_CLASS(KugouMineStateTest)
#include "kugou_mine_state_test.moc"

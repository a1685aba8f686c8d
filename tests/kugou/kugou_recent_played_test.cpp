#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "core/utils/timeout_exception.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;
using Answer = KugouOpenApiFake::Answer;

namespace {

const QHostAddress kKugouRecentPlayedFakeHost(QStringLiteral("127.0.68.3"));
const QString kHistory = QString::fromLatin1(KugouOpenApiPaths::playHistoryGet);

Json song(const std::string &id, qint64 time, const Json &extra = Json::object())
{
    Json s{{"song_id", id}, {"song_name", "Song " + id}, {"operate_time", time}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        s[it.key()] = it.value();
    return s;
}

Answer page(const Json &songs, bool hasMore, const std::string &next)
{
    return KugouOpenApiFake::success(Json{{"songs", songs}, {"has_more", hasMore}, {"bp", next}});
}

QStringList idsOf(const KugouMineRecentSongsPayload &payload)
{
    QStringList out;
    for (const KugouSong &s : payload.songs)
        out << (s.songId.isEmpty() ? s.songName : s.songId);
    return out;
}

// Pages of n distinct songs each, "p<k>" cursors, always more.
KugouOpenApiFake::Handler endlessPages(int perPage, int delayMs = 0)
{
    return [perPage, delayMs](const Json &payload) {
        const std::string bp = payload.value("bp", std::string());
        const int index = bp.empty() ? 0 : std::stoi(bp.substr(1));
        Json songs = Json::array();
        for (int i = 0; i < perPage; ++i)
            songs.push_back(song(std::to_string(index * 1000 + i), 1000000 - index * 1000 - i));
        Answer a = page(songs, true, "p" + std::to_string(index + 1));
        a.delayMs = delayMs;
        return a;
    };
}

} // namespace

// The recent plays: the cursor read and its limits, the merge of repeated and removed songs,
// and the cache with its shared reads, its freshness on an injected clock and its fallback.
class KugouRecentPlayedTest : public QObject {
    Q_OBJECT
    KugouOpenApiFake m_fake;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_fake.start(kKugouRecentPlayedFakeHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
    }

    void init()
    {
        resetRuntime();
        KugouVipLocalConfig::setRuntimeUserAuth(QStringLiteral("884213007"), QStringLiteral("kgUt.5a6b7c8d"));
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        m_fake.clearAnswers();
        m_fake.clearRecords();
    }

    void mergeAndOrder() { VH_RUN_CORO(mergeAndOrderBody()); }
    QCoro::Task<> mergeAndOrderBody()
    {
        m_fake.handle(kHistory, [](const Json &payload) {
            if (payload.value("bp", std::string()).empty()) {
                return page(Json::array({song("7", 200), song("8", 250), song("5", 100, Json{{"song_name", "First"}}),
                                         song("1", 50), song("2", 40), song("3", 30),
                                         Json{{"base", {{"song_name", "N"}, {"singer_name", "S"}, {"album_id", "A"}}}, {"operate_time", 10}},
                                         Json{{"song_name", ""}, {"operate_time", 999}}}),
                            true, "c2");
            }
            return page(Json::array({song("7", 300), song("9", 250), song("5", 100, Json{{"song_name", "Second"}}),
                                     song("1", 500, Json{{"action_type", 0}}), song("2", 45, Json{{"actionType", "played"}}),
                                     song("3", 20, Json{{"action_type", 0}}),
                                     Json{{"song", {{"song_name", "N"}, {"singer_name", "S"}, {"album_id", "A"}}}, {"operate_time", 20}}}),
                        false, "c3");
        });
        KugouMusicHomeService service;
        const KugouMineRecentSongsPayload payload = co_await service._fetchMineRecentPlayedSongs(false);
        // 7 by its newer time; 8 before 9 at equal times; 5 keeps the record met first; 1 and 2
        // removed by their newest records (a text action counts as 0); 3's older removal changes nothing;
        // the keyless song merged.
        VH_CO_COMPARE(idsOf(payload), QStringList({"7", "8", "9", "5", "3", "N"}));
        VH_CO_COMPARE(payload.count, qint64(6));
        VH_CO_COMPARE(payload.songs.at(3).songName, QStringLiteral("First"));
        const QList<Json> bodies = m_fake.payloadsFor(kHistory);
        VH_CO_COMPARE(bodies.size(), 2);
        VH_CO_COMPARE(bodies.at(0).at("bp"), Json(""));
        VH_CO_COMPARE(bodies.at(1).at("bp"), Json("c2"));
    }

    void cursorLimits() { VH_RUN_CORO(cursorLimitsBody()); }
    QCoro::Task<> cursorLimitsBody()
    {
        KugouMusicHomeService service;
        // The same cursor again stops after that page.
        m_fake.answer(kHistory, page(Json::array({song("1", 1)}), true, ""));
        (void)co_await service._fetchMineRecentPlayedSongs(true);
        VH_CO_COMPARE(m_fake.payloadsFor(kHistory).size(), 1);
        m_fake.clearRecords();
        m_fake.answerSequence(kHistory, {page(Json::array({song("1", 1)}), true, "a"), page(Json::array({song("2", 1)}), true, "")});
        (void)co_await service._fetchMineRecentPlayedSongs(true);
        VH_CO_COMPARE(m_fake.payloadsFor(kHistory).size(), 2);

        // Ten requests at most.
        m_fake.clearRecords();
        m_fake.handle(kHistory, endlessPages(20));
        KugouMineRecentSongsPayload payload = co_await service._fetchMineRecentPlayedSongs(true);
        VH_CO_COMPARE(payload.count, qint64(200));
        VH_CO_COMPARE(m_fake.payloadsFor(kHistory).size(), 10);

        // 500 songs at most: the read stops once it has them and keeps exactly 500, newest first.
        m_fake.clearRecords();
        m_fake.handle(kHistory, endlessPages(300));
        payload = co_await service._fetchMineRecentPlayedSongs(true);
        VH_CO_COMPARE(payload.songs.size(), 500);
        VH_CO_COMPARE(payload.songs.last().songId, QStringLiteral("1199"));
        VH_CO_COMPARE(m_fake.payloadsFor(kHistory).size(), 2);
    }

    void cacheAndSharedReads() { VH_RUN_CORO(cacheAndSharedReadsBody()); }
    QCoro::Task<> cacheAndSharedReadsBody()
    {
        qint64 now = 1000;
        KugouMusicHomeService service;
        service.setClock([&now] { return now; });
        Answer slow = page(Json::array({song("1", 1), song("2", 2)}), false, "");
        slow.delayMs = 150;
        m_fake.answer(kHistory, slow);

        // Two forced calls while one read runs share it.
        QCoro::Task<KugouMineRecentSongsPayload> first = service._fetchMineRecentPlayedSongs(true);
        QCoro::Task<KugouMineRecentSongsPayload> second = service._fetchMineRecentPlayedSongs(true);
        const KugouMineRecentSongsPayload a = co_await std::move(first);
        const KugouMineRecentSongsPayload b = co_await std::move(second);
        VH_CO_COMPARE(a.count, qint64(2));
        VH_CO_COMPARE(b.count, qint64(2));
        VH_CO_COMPARE(m_fake.payloadsFor(kHistory).size(), 1);

        // Fresh below five minutes, stale at five.
        now += 4 * 60 * 1000 + 59 * 1000;
        (void)co_await service._fetchMineRecentPlayedSongs(false);
        VH_CO_COMPARE(m_fake.payloadsFor(kHistory).size(), 1);
        now += 1000;
        (void)co_await service._fetchMineRecentPlayedSongs(false);
        VH_CO_COMPARE(m_fake.payloadsFor(kHistory).size(), 2);

        // Another service has its own cache; another limit is another key.
        KugouMusicHomeService other;
        (void)co_await other._fetchMineRecentPlayedSongs(false);
        VH_CO_COMPARE(m_fake.payloadsFor(kHistory).size(), 3);
        VH_CO_VERIFY(KugouMusicHomeService::_recentPlayedCacheKey(std::chrono::seconds(8))
                         .endsWith(QStringLiteral("|500|8000")));
        VH_CO_VERIFY(KugouMusicHomeService::_recentPlayedCacheKey(std::nullopt).startsWith(QStringLiteral("884213007|")));

        // A failed read gives the key's earlier payload; an expired login never does.
        m_fake.answer(kHistory, KugouOpenApiFake::failure(20010, QStringLiteral("busy")));
        const KugouMineRecentSongsPayload fallback = co_await service._fetchMineRecentPlayedSongs(true);
        VH_CO_COMPARE(fallback.count, qint64(2));
        m_fake.answer(kHistory, KugouOpenApiFake::failure(300003, QStringLiteral("登录已失效")));
        const ServiceResult<KugouMineRecentSongsPayload> expired = co_await service.fetchMineRecentPlayedSongs(true);
        VH_CO_VERIFY(!expired);
        VH_CO_COMPARE(expired.failure().kind, ServiceFailureKind::signedOut);

        // Signed out: empty, nothing sent.
        m_fake.clearRecords();
        VH_CO_VERIFY(!KugouVipLocalConfig::hasUserAuth());
        const KugouMineRecentSongsPayload signedOut = co_await service._fetchMineRecentPlayedSongs(true);
        VH_CO_COMPARE(signedOut.count, qint64(0));
        VH_CO_VERIFY(m_fake.records().isEmpty());
    }

    // The limit covers the whole read: a page slower than it fails with the time-out when the key
    // has nothing cached, and gives the cached payload when it has.
    void timeLimit() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return timeLimitBody(); }, 20000); }
    QCoro::Task<> timeLimitBody()
    {
        KugouMusicHomeService service;
        const std::chrono::milliseconds limit(300);
        Answer slow = page(Json::array({song("1", 1)}), false, "");
        slow.delayMs = 700;
        m_fake.answer(kHistory, slow);
        QString message;
        try {
            (void)co_await service._fetchMineRecentPlayedSongs(false, limit);
        } catch (const TimeoutException &e) {
            message = e.message();
        }
        VH_CO_COMPARE(message, QStringLiteral("最近播放请求超时"));

        // Two fast pages of 200 ms each against a 300 ms limit: the second runs out of the budget.
        Answer paced = page(Json::array({song("2", 1)}), true, "next");
        paced.delayMs = 200;
        m_fake.clearAnswers();
        Answer pacedLast = page(Json::array({song("3", 1)}), false, "");
        pacedLast.delayMs = 200;
        m_fake.answerSequence(kHistory, {paced, pacedLast});
        message.clear();
        try {
            (void)co_await service._fetchMineRecentPlayedSongs(false, std::chrono::milliseconds(300));
        } catch (const TimeoutException &e) {
            message = e.message();
        }
        VH_CO_COMPARE(message, QStringLiteral("最近播放请求超时"));

        m_fake.clearAnswers();
        m_fake.answer(kHistory, page(Json::array({song("4", 1)}), false, ""));
        const KugouMineRecentSongsPayload cached = co_await service._fetchMineRecentPlayedSongs(true, limit);
        VH_CO_COMPARE(idsOf(cached), QStringList({"4"}));
        m_fake.answer(kHistory, slow);
        const KugouMineRecentSongsPayload fallback = co_await service._fetchMineRecentPlayedSongs(true, limit);
        VH_CO_COMPARE(idsOf(fallback), QStringList({"4"}));
        // The counter is the same read with its own 8 s key.
        m_fake.answer(kHistory, page(Json::array({song("5", 1), song("6", 2)}), false, ""));
        VH_CO_COMPARE((co_await service._fetchMineRecentPlayed(false)).count, qint64(2));
    }
};

VH_TEST_CLASS(KugouRecentPlayedTest)
#include "kugou_recent_played_test.moc"

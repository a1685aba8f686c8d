/*
 * Plays Kugou tracks through the real service over HTTP against a simulated player. The service
 * sends the track list to the play route and then polls the result route until a final answer
 * arrives, the deadline passes or another play takes over. The simulator's pendingPolls sets how
 * many polls are answered as pending first, with -1 for no end. The service is a singleton shared
 * by all tests here, so init() resets both sides before each one and cleanupTestCase() puts the
 * timing back.
 */
#include "kugoumusic/data/services/kugou_music_device_control_service.h"

#include "core/utils/task_utils.h"
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "providers/mdns_device_provider.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <QCoro/QCoroTimer>

#include <memory>

using json = nlohmann::ordered_json;
using devicesim::Fault;

namespace {

const QString kKugouMusicDeviceControlServiceHost = QStringLiteral("127.0.158.1");

ServiceInfo player() { return ServiceInfo{.name = QStringLiteral("Den"), .hostName = kKugouMusicDeviceControlServiceHost, .address = kKugouMusicDeviceControlServiceHost, .port = 5000}; }

// The id is kept as given, spaces included, so that a blank one reaches the service and its filter
// is put to the test. Only the title uses the trimmed text.
KugouDeviceTrack song(const QString &id)
{
    KugouDeviceTrack t;
    t.id = id;
    t.title = QStringLiteral("Song ") + id.trimmed();
    t.resourceType = QStringLiteral("song");
    return t;
}

QList<KugouDeviceTrack> one(const QString &id) { return {song(id)}; }

// Six entries of which four have a usable id. The blanks sit at the front and in the middle, so an
// index into this list differs from one into the filtered list.
QList<KugouDeviceTrack> fourSongsAndBlanks()
{
    return {song(QStringLiteral(" ")), song(QStringLiteral("101")), song(QStringLiteral("102")), song(QString()),
            song(QStringLiteral("103")), song(QStringLiteral("104"))};
}

// Polls a condition every few milliseconds up to a generous budget.
QCoro::Task<bool> eventually(std::function<bool()> condition, int ms = 5000)
{
    // Suspends between checks instead of blocking, so the service and the simulator can go on
    // working. The condition is tested before the clock, so a late success still counts.
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > vhtest::waitBudget(ms))
            co_return false;
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    co_return true;
}

} // namespace

// The Kugou HiFi play against the simulated player: the accepted reply, the result poll and its
// re-sends, the 20 s limit (shortened), the stale success of a superseded play, and the hook of
// the connection manager that supersedes it when something else plays.
class KugouMusicDeviceControlServiceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    KugouMusicDeviceControlService &service = KugouMusicDeviceControlService::instance();

    devicesim::SimBridges::Kugou &kugou() { return m_sim->bridges().kugou; }
    // Counts requests on the play route, re-sends included, so 1 means that the play was not
    // repeated.
    qsizetype sends() const { return m_sim->requests(QStringLiteral("/kugou/music/single")).size(); }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kKugouMusicDeviceControlServiceHost);
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        DeviceClients::instance().http().clearBonsoirDevice();
        DeviceClients::instance().http().setMdnsDevice(player());
    }
    void cleanupTestCase()
    {
        // Default timing has to return here, since the service outlives this class and would carry
        // the short limits into other tests.
        service.setTiming({});
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }
    void init()
    {
        m_sim->http().clearFaults();
        m_sim->http().clearRequests();
        // Replaces the whole bridge state, which drops the recorded plays as well as any
        // pendingPolls, finalCode or finalMessage set by the previous test.
        m_sim->bridges() = devicesim::SimBridges();
        KugouMusicDeviceControlService::Timing fast;
        // Polls come 40 ms apart, so a few fit in before the first re-send at 150 ms, and the
        // re-sends fit well inside the 1500 ms deadline.
        fast.pollIntervalMs = 40;
        fast.deadlineMs = 1500;
        fast.firstResendMs = 150;
        fast.nextResendMs = 80;
        service.setTiming(fast);
        // A play left over from an earlier test would otherwise go on polling and add to the
        // request log that was just cleared.
        service.invalidatePendingPlayback();
    }

    // Blank tracks leave before the start index is clamped; the call waits for the final result.
    void playsUntilTheDeviceConfirms() { VH_RUN_CORO(playsUntilTheDeviceConfirmsBody()); }
    QCoro::Task<> playsUntilTheDeviceConfirmsBody()
    {
        kugou().pendingPolls = 2;
        KugouMusicDeviceControlService::PlayOptions options;
        options.card = KugouDeviceCard::forAlbum(QStringLiteral("a7"), QStringLiteral("Miles"), QString(), QStringLiteral("Blue"));
        // Only spaces, so the field has to be left out of the request body, as checked below.
        options.defaultAlbum = QStringLiteral("  ");
        KugouDeviceSource source{QStringLiteral("album"), QStringLiteral("a7"), QStringLiteral("Blue"), QString()};
        // Index 9 lies past the end. After the two blanks are dropped four tracks remain, so it is
        // clamped to 3, which is track 104, and the request id ends with "_104". Clamping against
        // the six unfiltered entries would give 5.
        const std::optional<json> result = co_await service.playTrackList(fourSongsAndBlanks(), 9, source, options);
        VH_CO_VERIFY(result.has_value());
        VH_CO_COMPARE(result->at("code"), json(200));
        VH_CO_VERIFY(KugouMusicDeviceControlService::isSuccess(result));
        VH_CO_VERIFY(!service.pendingRequestId());
        VH_CO_COMPARE(kugou().plays.size(), 1);
        const json body = kugou().plays.first();
        VH_CO_COMPARE(body.at("currentIndex"), json(3));
        VH_CO_COMPARE(body.at("tracks").size(), std::size_t(4));
        VH_CO_VERIFY(!body.contains("defaultAlbum"));
        VH_CO_COMPARE(body.at("card").at("extAlbumId"), json("a7"));
        VH_CO_VERIFY(QString::fromStdString(body.at("requestId").get<std::string>()).endsWith(QLatin1String("_104")));
        // Two pending answers plus the one that confirms.
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/kugou/music/single/result")).size(), 3);

        // A negative index is clamped to the first track left after filtering, which is 101.
        const std::optional<json> front = co_await service.playTrackList(fourSongsAndBlanks(), -3, std::nullopt);
        VH_CO_VERIFY(KugouMusicDeviceControlService::isSuccess(front));
        VH_CO_COMPARE(kugou().plays.last().at("currentIndex"), json(0));
        // Nothing valid: nothing is sent.
        const std::optional<json> none = co_await service.playTrackList(one(QStringLiteral("  ")), 0, std::nullopt);
        VH_CO_VERIFY(!none);
        VH_CO_COMPARE(kugou().plays.size(), 2);
    }

    // Slow answers of a device that confirms after two pending polls: the wait for them is not
    // taken for a lost play, so the play reaches the player once.
    void slowConfirmationIsNotSentAgain() { VH_RUN_CORO(slowConfirmationIsNotSentAgainBody()); }
    QCoro::Task<> slowConfirmationIsNotSentAgainBody()
    {
        kugou().pendingPolls = 2;
        // Three answers held back 120 ms each take at least 360 ms, well past the first re-send
        // time of 150 ms. The play must still be sent once, so time spent waiting for an answer
        // cannot count as silence from the player.
        m_sim->setFault(QStringLiteral("/kugou/music/single/result"), Fault::delayedHead(120));
        const std::optional<json> result = co_await service.playTrackList(one(QStringLiteral("105")), 0, std::nullopt);
        VH_CO_COMPARE(result->at("code"), json(200));
        VH_CO_COMPARE(sends(), 1);
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/kugou/music/single/result")).size(), 3);
    }

    // The accepted reply comes back at once; the poll confirms the result in the background.
    void acceptedAtOnce() { VH_RUN_CORO(acceptedAtOnceBody()); }
    QCoro::Task<> acceptedAtOnceBody()
    {
        kugou().pendingPolls = 3;
        KugouMusicDeviceControlService::PlayOptions options;
        // Makes the call return the player's first reply, code 100, instead of waiting for the
        // result. isSuccess() accepts that code too, so callers need the code itself to tell
        // accepted from confirmed.
        options.returnOnPendingAccepted = true;
        const std::optional<json> reply = co_await service.playTrackList(one(QStringLiteral("201")), 0, std::nullopt, options);
        VH_CO_COMPARE(reply->at("code"), json(100));
        VH_CO_VERIFY(KugouMusicDeviceControlService::isSuccess(reply));
        VH_CO_COMPARE(KugouMusicDeviceControlService::messageOf(reply, QString()), QStringLiteral("正在切换歌曲，请稍候"));
        // The id stays set while the background poll runs and is cleared when it ends, which is
        // the sign that the wait below looks for.
        VH_CO_VERIFY(service.pendingRequestId().has_value());
        const bool reached1 = co_await eventually([this] { return !service.pendingRequestId(); });
        VH_CO_VERIFY(reached1);
        // Three pending answers and the final one.
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/kugou/music/single/result")).size(), 4);
    }

    // A device that stays pending: two re-sends with the same id, then the buffered-timeout reply.
    void staysPending() { VH_RUN_CORO(staysPendingBody()); }
    QCoro::Task<> staysPendingBody()
    {
        // The player never confirms, so the deadline is what ends this call.
        kugou().pendingPolls = -1;
        const std::optional<json> result = co_await service.playTrackList(one(QStringLiteral("301")), 0, std::nullopt);
        VH_CO_COMPARE(result->at("code"), json(100));
        // The code is 100, as in a plain accepted reply; pollTimeout marks that the deadline
        // passed, and the user message differs to match.
        VH_CO_COMPARE(result->at("data").at("pollTimeout"), json(true));
        VH_CO_VERIFY(KugouMusicDeviceControlService::isSuccess(result));
        VH_CO_COMPARE(KugouMusicDeviceControlService::messageOf(result, QString()), QStringLiteral("弱网下歌曲仍在缓冲，请稍候"));
        VH_CO_COMPARE(sends(), 3);
        // Both re-sends carry the id of the first send, so the three requests stand for one play
        // and not for three.
        VH_CO_COMPARE(kugou().plays.at(1).at("requestId"), kugou().plays.at(0).at("requestId"));
        VH_CO_COMPARE(kugou().plays.at(2).at("requestId"), kugou().plays.at(0).at("requestId"));
        VH_CO_VERIFY(!service.pendingRequestId());
    }

    // A cache miss is ignored and the next answer counts; a 404 of an empty queue is final.
    void cacheMissAndFinalFailure() { VH_RUN_CORO(cacheMissAndFinalFailureBody()); }
    QCoro::Task<> cacheMissAndFinalFailureBody()
    {
        kugou().pendingPolls = 0;
        Fault miss = Fault::withBody(R"({"code":404,"message":"cache_miss","data":{"x":1}})");
        // The fault answers one poll and then steps aside. With pendingPolls at 0 the next poll
        // succeeds, which makes the two requests counted below.
        miss.remaining = 1;
        m_sim->setFault(QStringLiteral("/kugou/music/single/result"), miss);
        const std::optional<json> ok = co_await service.playTrackList(one(QStringLiteral("401")), 0, std::nullopt);
        VH_CO_COMPARE(ok->at("code"), json(200));
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/kugou/music/single/result")).size(), 2);

        // This answer has code 404 like the cache miss above, but a different message, and it must
        // end the play as a failure.
        kugou().finalCode = 404;
        kugou().finalMessage = QStringLiteral("empty_queue");
        const std::optional<json> empty = co_await service.playTrackList(one(QStringLiteral("402")), 0, std::nullopt);
        VH_CO_VERIFY(!KugouMusicDeviceControlService::isSuccess(empty));
        VH_CO_COMPARE(KugouMusicDeviceControlService::messageOf(empty, QString()), QStringLiteral("未找到可播放歌曲，请检查设备网络后重试"));
    }

    // A second play supersedes the first; a library play through the connection manager
    // supersedes a pending Kugou play. Each superseded call resolves as a stale success.
    void supersededPlays() { VH_RUN_CORO(supersededPlaysBody()); }
    QCoro::Task<> supersededPlaysBody()
    {
        kugou().pendingPolls = -1;
        KugouMusicDeviceControlService::Timing slow = service.timing();
        // With the deadline and the re-send both 20 seconds away, neither can end or repeat the
        // first play while the test runs, so being superseded is what resolves it.
        slow.deadlineMs = 20000;
        slow.firstResendMs = 20000;
        service.setTiming(slow);

        std::optional<json> first;
        bool firstDone = false;
        // The lambda captures nothing and takes pointers as parameters, because a coroutine copies
        // its parameters into its own frame, while captures would die with the temporary lambda.
        // The pointers lead to locals of this body, which is why it waits for firstDone.
        runDetached([](KugouMusicDeviceControlService *s, std::optional<json> *out, bool *done) -> QCoro::Task<> {
            std::optional<json> r = co_await s->playTrackList(one(QStringLiteral("501")), 0, std::nullopt);
            *out = std::move(r);
            *done = true;
        }(&service, &first, &firstDone), QStringLiteral("first play"));
        // The first play has to be in its polling phase before the second starts; otherwise there
        // would be nothing pending to supersede.
        const bool reached2 = co_await eventually([this] { return m_sim->requests(QStringLiteral("/kugou/music/single/result")).size() >= 1; });
        VH_CO_VERIFY(reached2);
        kugou().pendingPolls = 0;
        const std::optional<json> second = co_await service.playTrackList(one(QStringLiteral("502")), 0, std::nullopt);
        VH_CO_COMPARE(second->at("code"), json(200));
        const bool reached5 = co_await eventually([&firstDone] { return firstDone; });
        VH_CO_VERIFY(reached5);
        VH_CO_VERIFY(reached2);
        VH_CO_COMPARE(first->at("code"), json(200));
        VH_CO_COMPARE(first->at("message"), json("play_success"));
        // A superseded call reports code 200 just like a confirmed one, so stale is the field that
        // tells them apart.
        VH_CO_COMPARE(first->at("data").at("stale"), json(true));

        // A library song played through the connection manager while a Kugou play is polled.
        WebSocketService ws;
        ws.setAutoReconnectEnabled(false);
        MdnsDeviceProvider::Services services;
        services.webSocket = &ws;
        // Declared after ws, which it holds by raw pointer, so it is destroyed first.
        MdnsDeviceProvider connection(services);
        connection.setState(player(), false, true, true);
        // Back to endless pending, since the second play above needed 0 to be confirmed.
        kugou().pendingPolls = -1;
        std::optional<json> pending;
        bool pendingDone = false;
        runDetached([](KugouMusicDeviceControlService *s, std::optional<json> *out, bool *done) -> QCoro::Task<> {
            std::optional<json> r = co_await s->playTrackList(one(QStringLiteral("601")), 0, std::nullopt);
            *out = std::move(r);
            *done = true;
        }(&service, &pending, &pendingDone), QStringLiteral("pending play"));
        // Polls of the two earlier plays are already in the log, so a rise above this number is
        // needed to show that the new play is being polled.
        const qsizetype polled = m_sim->requests(QStringLiteral("/kugou/music/single/result")).size();
        const bool reached3 = co_await eventually(
            [this, polled] { return m_sim->requests(QStringLiteral("/kugou/music/single/result")).size() > polled; });
        VH_CO_VERIFY(reached3);
        const bool played = co_await connection.playbackCommands().playMusic(QStringLiteral("Song 2"), QStringLiteral("/m/song2.flac"), std::nullopt,
                                                          MdnsDeviceProvider::PlayOptions());
        // What the play returns does not matter here; the test needs the command to reach the
        // player and the pending Kugou play to give way.
        Q_UNUSED(played);
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/music/command")).size(), 1);
        const bool reached4 = co_await eventually([&pendingDone] { return pendingDone; });
        VH_CO_VERIFY(reached4);
        VH_CO_COMPARE(pending->at("data").at("stale"), json(true));
        VH_CO_VERIFY(KugouMusicDeviceControlService::isSuccess(pending));
        VH_CO_VERIFY(!service.pendingRequestId());
    }
};

VH_TEST_CLASS(KugouMusicDeviceControlServiceTest)
#include "kugou_music_device_control_service_test.moc"

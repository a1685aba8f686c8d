/*
 * Plays cards through NetEaseMusicDeviceControlService against a simulated device, then reads back
 * the forms and requests that the simulator recorded. The service, the feedback controller and the
 * HTTP client are singletons that outlive a test, so init() clears cached capability, pending
 * feedback, faults and recorded requests before each one. A play first needs the device's service
 * version, which comes from a login request and selects one of two form layouts. The preparing
 * mark is held by the feedback controller and is checked both through the service and on its own.
 */
#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "neteasemusic/data/services/netease_playback_feedback_controller.h"

#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

using json = nlohmann::ordered_json;
using Pairs = QList<std::pair<QString, QString>>;

namespace {

const QString kHost = QStringLiteral("127.0.158.2");

// Gives the first match. A missing key and an empty value both come back as an empty string.
QString valueOf(const Pairs &pairs, const QString &key)
{
    for (const auto &[k, v] : pairs) {
        if (k == key)
            return v;
    }
    return QString();
}

// A missing field reads as empty text, which parse rejects by throwing, so an absent field cannot
// pass as an empty object.
json jsonField(const Pairs &form, const char *key) { return json::parse(valueOf(form, QString::fromLatin1(key)).toStdString()); }

NetEaseCard card()
{
    NetEaseCard c;
    c.id = QStringLiteral("card-1");
    // The blanks around the id and the title are there to show that both are trimmed before they
    // are sent. The id differs from card-1, so the tests can tell which of the two was used.
    c.extSongId = QStringLiteral(" 1A2B3C4D5E6F7A8B9C0D1E2F ");
    c.title = QStringLiteral(" Blue in Green ");
    c.subtitle = QStringLiteral("Miles Davis");
    c.coverUrl = QStringLiteral("https://img/1.jpg");
    // The card's own category, which must not turn up in the form for older devices.
    c.category = QStringLiteral("songlist");
    return c;
}

NetEaseMusicDeviceControlService::SingleOptions fromPlaylist()
{
    NetEaseMusicDeviceControlService::SingleOptions o;
    o.sourceCategory = QStringLiteral("playlist");
    o.sourceId = QStringLiteral(" pl-77 ");
    o.sourceTitle = QStringLiteral("Late Night");
    // Blank on purpose: a subtitle of spaces only has to be left out of the card that is sent.
    o.sourceSubtitle = QStringLiteral("  ");
    o.sourceCoverUrl = QStringLiteral("https://img/pl.jpg");
    return o;
}

} // namespace

// The cloud-music single play against the simulated player: the form that follows the device's
// service version (asked once and kept), the preparing feedback, and the reply rules.
class NetEaseMusicDeviceControlServiceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    NetEaseMusicDeviceControlService &service = NetEaseMusicDeviceControlService::instance();

    devicesim::SimBridges::NetEase &netease() { return m_sim->bridges().netease; }
    // The version is asked through the login route, so this count tells how often the device was
    // asked.
    qsizetype logins() const { return m_sim->requests(QStringLiteral("/netease/music/login")).size(); }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        // The HTTP client is shared by the whole process; from here on its device is the
        // simulator, until cleanupTestCase removes the entry.
        DeviceClients::instance().http().clearBonsoirDevice();
        DeviceClients::instance().http().setMdnsDevice(ServiceInfo{.name = QStringLiteral("Den"), .hostName = kHost, .address = kHost, .port = 5000});
    }
    void cleanupTestCase()
    {
        // The singletons live on after this class, so their state is cleared before the simulator
        // goes away.
        service.clearDeviceCapabilityCache();
        NetEasePlaybackFeedbackController::instance().clear();
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }
    void init()
    {
        m_sim->http().clearFaults();
        m_sim->http().clearRequests();
        // A fresh object drops the recorded plays and any service version set by an earlier test.
        // Clearing the capability cache as well makes the next call ask for the version again.
        m_sim->bridges() = devicesim::SimBridges();
        service.clearDeviceCapabilityCache();
        NetEasePlaybackFeedbackController::instance().clear();
    }

    // 1.0.5 plays the song itself and keeps that answer; after the cache is cleared, 1.0.6 plays
    // the song inside its playlist by the playlist's id.
    void sourceModeFollowsTheVersion() { VH_RUN_CORO(sourceModeFollowsTheVersionBody()); }
    QCoro::Task<> sourceModeFollowsTheVersionBody()
    {
        netease().serviceVersion = QStringLiteral("1.0.5");
        const std::optional<json> legacy = co_await service.playSingleFromCard(card(), fromPlaylist());
        VH_CO_VERIFY(NetEaseMusicDeviceControlService::isSuccess(legacy));
        VH_CO_COMPARE(service.deviceServiceVersion(), std::optional<QString>(QStringLiteral("1.0.5")));
        const Pairs first = netease().plays.last();
        const json legacyCard = jsonField(first, "card");
        // The song id is the trimmed extSongId, not the card's own id.
        VH_CO_COMPARE(legacyCard.at("id"), json("1A2B3C4D5E6F7A8B9C0D1E2F"));
        // In this form the card's subtitle carries the song title, not the Miles Davis of the
        // source card.
        VH_CO_COMPARE(legacyCard.at("subtitle"), json("Blue in Green"));
        VH_CO_VERIFY(!legacyCard.contains("category"));
        VH_CO_COMPARE(jsonField(first, "tracks").at(0).at("id"), json("1A2B3C4D5E6F7A8B9C0D1E2F"));
        VH_CO_COMPARE(valueOf(first, QStringLiteral("defaultCoverUrl")), QStringLiteral("https://img/1.jpg"));
        // The request id ends with the last 12 characters of the 24-character song id.
        VH_CO_VERIFY(valueOf(first, QStringLiteral("requestId")).endsWith(QLatin1String("_7A8B9C0D1E2F")));

        // The answer stays cached: the device is not asked again, even after it was updated.
        netease().serviceVersion = QStringLiteral("1.0.6");
        const std::optional<json> cached = co_await service.playSingleFromCard(card(), fromPlaylist());
        VH_CO_VERIFY(NetEaseMusicDeviceControlService::isSuccess(cached));
        VH_CO_COMPARE(logins(), 1);
        // No category means the older form, which fits the kept 1.0.5. Had the device been asked
        // again, 1.0.6 would have given the playlist form checked next.
        VH_CO_VERIFY(!jsonField(netease().plays.last(), "card").contains("category"));

        service.clearDeviceCapabilityCache();
        const std::optional<json> source = co_await service.playSingleFromCard(card(), fromPlaylist());
        VH_CO_VERIFY(NetEaseMusicDeviceControlService::isSuccess(source));
        VH_CO_COMPARE(logins(), 2);
        const Pairs sent = netease().plays.last();
        const json sourceCard = jsonField(sent, "card");
        // The category comes from the options and replaces the card's songlist, while resourceType
        // still says that a song is wanted.
        VH_CO_COMPARE(sourceCard.at("category"), json("playlist"));
        VH_CO_COMPARE(sourceCard.at("resourceType"), json("song"));
        VH_CO_VERIFY(!sourceCard.contains("subtitle"));
        // The track list names the playlist by its trimmed id, not the song, and holds nothing
        // else.
        VH_CO_COMPARE(jsonField(sent, "tracks"), json::parse(R"([{"id":"pl-77"}])"));
        // Album and cover now describe the playlist; in the older form the cover was the song's.
        VH_CO_COMPARE(valueOf(sent, QStringLiteral("defaultAlbum")), QStringLiteral("Late Night"));
        VH_CO_COMPARE(valueOf(sent, QStringLiteral("defaultCoverUrl")), QStringLiteral("https://img/pl.jpg"));

        // Forced legacy, a category the device does not take, or no source id: the song itself.
        NetEaseMusicDeviceControlService::SingleOptions forced = fromPlaylist();
        // The kept version is still 1.0.6, so the older form here comes from the flag alone, and
        // in the next case from the category alone. The login count of 2 at the end confirms that
        // neither play asked the device again.
        forced.forceLegacy = true;
        const std::optional<json> forcedAnswer = co_await service.playSingleFromCard(card(), forced);
        VH_CO_VERIFY(forcedAnswer.has_value());
        VH_CO_VERIFY(!jsonField(netease().plays.last(), "card").contains("category"));
        NetEaseMusicDeviceControlService::SingleOptions odd = fromPlaylist();
        odd.sourceCategory = QStringLiteral("songlist");
        const std::optional<json> oddAnswer = co_await service.playSingleFromCard(card(), odd);
        VH_CO_VERIFY(oddAnswer.has_value());
        VH_CO_VERIFY(!jsonField(netease().plays.last(), "card").contains("category"));
        VH_CO_COMPARE(logins(), 2);
    }

    void versionGate_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("supported");
        // The cut lies between 1.0.5 and 1.0.6. A short version such as 2 still counts, but four
        // parts or a leading letter fail on their shape although the numbers would be high enough,
        // and an empty version fails as well.
        QTest::newRow("1.0.6") << "1.0.6" << true;
        QTest::newRow("plain 2") << "2" << true;
        QTest::newRow("1.10.0") << "1.10.0" << true;
        QTest::newRow("1.0.5") << "1.0.5" << false;
        QTest::newRow("four parts") << "1.0.6.1" << false;
        QTest::newRow("leading letter") << "v1.0.6" << false;
        QTest::newRow("absent") << "" << false;
    }
    void versionGate()
    {
        QFETCH(QString, version);
        QFETCH(bool, supported);
        netease().serviceVersion = version;
        // Starts as the opposite of the expected value, so the comparison fails if the coroutine
        // never writes its result.
        bool answer = !supported;
        // The service and the target are passed as parameters because a coroutine copies those
        // into its own frame. Captures would stay in the lambda object, which can be gone when the
        // coroutine resumes.
        VH_RUN_CORO([](NetEaseMusicDeviceControlService *s, bool *out) -> QCoro::Task<> {
            const bool v = co_await s->supportsSourceIdPlayMode();
            *out = v;
        }(&service, &answer));
        QCOMPARE(answer, supported);
    }

    // The preparing mark: begun for the song, cleared when the device refuses; none without a song id.
    void feedbackAndRefusal() { VH_RUN_CORO(feedbackAndRefusalBody()); }
    QCoro::Task<> feedbackAndRefusalBody()
    {
        NetEasePlaybackFeedbackController &feedback = NetEasePlaybackFeedbackController::instance();
        QSignalSpy changes(&feedback, &NetEasePlaybackFeedbackController::changed);
        const std::optional<json> ok = co_await service.playSingleFromCard(card());
        VH_CO_VERIFY(NetEaseMusicDeviceControlService::isSuccess(ok));
        // Acceptance by the device does not end the mark; it stays pending after a successful
        // play.
        VH_CO_VERIFY(feedback.pendingPlayback().has_value());
        VH_CO_COMPARE(feedback.pendingPlayback()->songId, QStringLiteral("1A2B3C4D5E6F7A8B9C0D1E2F"));
        // The artist is taken from the card's subtitle.
        VH_CO_COMPARE(feedback.pendingPlayback()->artist, QStringLiteral("Miles Davis"));

        // The refusal is in the body's code, so an answer does arrive and only isSuccess tells it
        // from an accepted play. With remaining at 1, the fault covers just the next request.
        devicesim::Fault refused = devicesim::Fault::withBody(R"({"code":500,"message":"busy"})");
        refused.remaining = 1;
        m_sim->setFault(QStringLiteral("/netease/music/single"), refused);
        const std::optional<json> no = co_await service.playSingleFromCard(card());
        VH_CO_VERIFY(no.has_value());
        VH_CO_VERIFY(!NetEaseMusicDeviceControlService::isSuccess(no));
        VH_CO_VERIFY(!feedback.pendingPlayback());

        const qsizetype before = changes.size();
        // Both sources of a song id have to be emptied, since the card's id is the fallback when
        // extSongId is absent. The unchanged signal count then shows that no mark was begun or
        // cleared.
        NetEaseCard blank = card();
        blank.id = QStringLiteral(" ");
        blank.extSongId.reset();
        const std::optional<json> none = co_await service.playSingleFromCard(blank);
        VH_CO_VERIFY(!none);
        VH_CO_COMPARE(changes.size(), before);
    }

    // An older command's clear leaves a newer pending play alone.
    void feedbackTokens()
    {
        NetEasePlaybackFeedbackController &feedback = NetEasePlaybackFeedbackController::instance();
        // begin returns a token for its mark, and a later begin replaces the pending one, so a is
        // out of date once b exists.
        const int a = feedback.begin(std::nullopt, QStringLiteral("A"), QStringLiteral("Song A"));
        const int b = feedback.begin(QStringLiteral(" Band "), QStringLiteral("B"), QStringLiteral("Song B"));
        // A blank song id starts nothing: the token of the mark already pending comes back and B
        // stays.
        QCOMPARE(feedback.begin(std::nullopt, QStringLiteral("  "), QStringLiteral("x")), b);
        // The outdated token does not match the pending mark, so the call has no effect.
        feedback.clear(a);
        QCOMPARE(feedback.pendingPlayback()->songId, QStringLiteral("B"));
        QCOMPARE(feedback.pendingPlayback()->artist, QStringLiteral("Band"));
        // Created after the earlier calls, so the two signals counted below are the start of C and
        // its removal by the timeout.
        QSignalSpy changes(&feedback, &NetEasePlaybackFeedbackController::changed);
        // Short enough that the mark expires during the test; the wait below keeps the event loop
        // running so that the timer can fire.
        feedback.setTimeoutMs(50);
        feedback.begin(std::nullopt, QStringLiteral("C"), QStringLiteral("Song C"));
        QTRY_VERIFY_WITH_TIMEOUT(!feedback.pendingPlayback(), vhtest::waitBudget(3000));
        QCOMPARE(changes.size(), 2);
        // The controller is shared, so the 50 ms timeout must not stay in force for later tests.
        feedback.setTimeoutMs(30000);
    }

    void successCodes_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("success");
        // Whole numbers 1, 100 and 200 are success codes, also as text in the case of 100. status
        // is looked at only when code is absent, so a code of 500 fails despite status 200. A real
        // number such as 200.5 is not rounded, and an answer with neither key fails.
        QTest::newRow("100 text") << QByteArray(R"({"code":"100"})") << true;
        QTest::newRow("status 100") << QByteArray(R"({"status":100})") << true;
        QTest::newRow("code wins over status") << QByteArray(R"({"code":500,"status":200})") << false;
        QTest::newRow("1") << QByteArray(R"({"code":1})") << true;
        QTest::newRow("real") << QByteArray(R"({"code":200.5})") << false;
        QTest::newRow("none") << QByteArray(R"({"message":"ok"})") << false;
    }
    void successCodes()
    {
        QFETCH(QByteArray, answer);
        QTEST(NetEaseMusicDeviceControlService::isSuccess(json::parse(answer.toStdString())), "success");
        // No answer at all is not a success.
        QVERIFY(!NetEaseMusicDeviceControlService::isSuccess(std::nullopt));
        NetEaseCard c;
        c.id = QStringLiteral(" 42 ");
        // Without an extSongId the trimmed card id is the song id.
        QCOMPARE(NetEaseMusicDeviceControlService::resolveSongIdFromCard(c), QStringLiteral("42"));
    }
};

VH_TEST_CLASS(NetEaseMusicDeviceControlServiceTest)
#include "netease_music_device_control_service_test.moc"

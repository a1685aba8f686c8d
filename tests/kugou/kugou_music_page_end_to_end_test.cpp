/*
 * Runs the whole page once against a simulated player and a fake open API, both on loopback. The
 * setup hands the player's credentials to the fake, points the app's settings at it and selects
 * the player. The single test then follows the data from the loaded recommendation to a tapped
 * play button, and reads the result from the player's recorded events, plays and polls. Most steps
 * are asynchronous, so the checks wait with QTRY macros before reading exact values.
 */
#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_demo_catalogue.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "kugoumusic/presentation/pages/kugou_music_page.h"
#include "kugoumusic/presentation/pages/kugou_recommend_tab.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"
#include "kugoumusic/presentation/widgets/kugou_music_vertical_feature_card.h"

#include "sim_bridge_routes.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;

namespace {

const QString kKugouMusicPageEndToEndPlayerHost = QStringLiteral("127.0.68.21");
const QHostAddress kKugouMusicPageEndToEndApiHost(QStringLiteral("127.0.68.22"));

} // namespace

// The page against the simulated player and the fake open API: credentials from the player's
// key exchange, the recommendation over signed HTTP, tab events relayed by the player, and a
// playlist's play button sent to the player.
class KugouMusicPageEndToEndTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    KugouOpenApiFake m_fake;

    // Reads through m_sim, so it is valid only between a successful start and the cleanup. The
    // reference shows the player's live state.
    devicesim::SimBridges::Kugou &kugou() { return m_sim->bridges().kugou; }

private Q_SLOTS:
    // The order matters: the fake needs the key and pid that the running player holds, and its
    // base URL is written to the settings after it has started. A failed check here keeps QtTest
    // from running the test function.
    void initTestCase()
    {
        QString error;
        m_sim = startPlayer(kKugouMusicPageEndToEndPlayerHost, &error);
        QVERIFY2(m_sim, qPrintable(error));
        QVERIFY(m_fake.start(kKugouMusicPageEndToEndApiHost));
        m_fake.setPkey(kugou().credentials.pkey);
        m_fake.setExpectedPid(kugou().credentials.pid);
        kugoufake::installDemoCatalogue(m_fake, QString());
        selectPlayer(kKugouMusicPageEndToEndPlayerHost);
        KugouVipLocalConfig::reset();
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        setConfig(ConfigKeys::kugouAnonymousToken, QStringLiteral("mhqzvrtk"));
    }

    void cleanupTestCase()
    {
        // The HTTP client lets go of its device before the simulator is destroyed.
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }

    void recommendAndPlay()
    {
        auto page = std::make_unique<KugouMusicPage>();
        page->resize(402, 874);
        page->show();
        KugouMusicHomeProvider *home = page->homeProvider();
        // An error ends the wait too, so a failed load is reported at once with its message and
        // not after 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(home->homeLoaded || home->homeError, 20000);
        QVERIFY2(!home->homeError, qPrintable(home->homeError.value_or(QString())));
        QCOMPARE(home->banners.size(), 6);
        QCOMPARE(home->recommendPlaylists.size(), 3);
        QCOMPARE(home->playlistShowcases.size(), 3);
        QCOMPARE(home->playlistShowcases[0].tracks.size(), 5);
        QCOMPARE(home->playlistShowcases[1].tracks.size(), 1);
        QVERIFY(home->playlistShowcases[2].tracks.isEmpty());
        // A set, because the order in which previews arrive does not matter. dump() writes JSON
        // text, so the expected ids carry their quotes.
        QSet<std::string> previewed;
        for (const Json &p : m_fake.payloadsFor(QStringLiteral("/playlist/songs")))
            previewed.insert(p.value("playlist_id", Json("")).dump());
        QCOMPARE(previewed, (QSet<std::string>{"\"pl404\"", "\"pl405\"", "\"pl406\""}));
        // Categories and curated albums have their own loaded flags, so homeLoaded says nothing
        // about them.
        QTRY_VERIFY_WITH_TIMEOUT(home->categoryLoaded && home->featuredLoaded(), 20000);
        QCOMPARE(home->categories.size(), 8);
        QCOMPARE(home->featuredAlbums.size(), 20);
        QVERIFY(home->featuredHasMore());

        // The first exposure, relayed by the player.
        QTRY_VERIFY_WITH_TIMEOUT(!kugou().events.isEmpty(), 10000);
        QCOMPARE(kugou().events.first().at("eventId"), Json("Page_Exposure"));
        QCOMPARE(kugou().events.first().at("pageId"), Json("RecomTab"));

        // A playlist card's play button sends the playlist to the player.
        QList<KugouMusicVerticalFeatureCard *> cards = page->recommendTab()->findChildren<KugouMusicVerticalFeatureCard *>();
        // Eight cards come before the three playlist cards, so index 8 is the first playlist,
        // checked as pl401 below.
        QCOMPARE(cards.size(), 8 + 3);
        kugou().plays.clear();
        // Polling every 50 ms brings the confirmation quickly, while the first resend after 3
        // seconds leaves time to see exactly one play. The shared service keeps these values.
        KugouMusicDeviceControlService::instance().setTiming({.pollIntervalMs = 50, .deadlineMs = 5000, .firstResendMs = 3000, .nextResendMs = 4000});
        Q_EMIT cards.at(8)->playTapped();
        QTRY_COMPARE_WITH_TIMEOUT(kugou().plays.size(), 1, 10000);
        const Json play = kugou().plays.first();
        // The whole message is searched as text, so the check does not depend on where the fields
        // sit.
        const std::string text = play.dump();
        QVERIFY2(text.find("pl401") != std::string::npos, text.c_str());
        QVERIFY2(text.find("\"playlist\"") != std::string::npos, text.c_str());
        QVERIFY2(text.find("Hi-Res 发烧试音") != std::string::npos, text.c_str());
        // The player confirms; nothing is left waiting when the page goes.
        const QString requestId = QString::fromStdString(play.at("requestId").get<std::string>());
        // The default of -1 keeps "no entry for this request" apart from an entry that has reached
        // 0.
        QTRY_COMPARE_WITH_TIMEOUT(kugou().playPolls.value(requestId, -1), 0, 5000);
        // Gives a late failure hint time to appear before the check that none did.
        QTest::qWait(300);
        QVERIFY(page->recommendTab()->lastHint().isEmpty());
    }
};

VH_TEST_CLASS(KugouMusicPageEndToEndTest)
#include "kugou_music_page_end_to_end_test.moc"

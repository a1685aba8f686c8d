/*
 * Runs a real lyrics page against a simulated player and checks karaoke state, guide volume and
 * mode switching from both ends: what the page shows and which requests the simulator recorded. A
 * test sets the playing track, builds the page, then waits for its settled signal before reading
 * state. The simulator lives for the whole class and its answers are adjusted through shared
 * fields, which init() puts back before each test. Providers and page are rebuilt per test, and
 * the page must go before the providers it points to.
 */
#include "core/platform/lifecycle_source.h"
#include "data/models/third_party_music_info.h"
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "screens/lyrics/karaoke_control_sheet.h"
#include "screens/lyrics/lyrics_button.h"
#include "screens/lyrics/lyrics_page.h"
#include "kit/widgets/common/toast_utils.h"
#include "generated/l10n/app_localizations.h"
#include "providers/music_provider.h"
#include "providers/music_provider_test_support.h"
#include "support/test_registry.h"

#include "device_simulator.h"
#include "sim_lyrics_routes.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

#include <memory>

namespace {
const QString kHost = QStringLiteral("127.0.34.3");
// Serves as the track's source, as the active package and as the left half of the simulator's
// karaoke key, package|id.
const QString kCloud = QStringLiteral("com.velmora.vlmcloudmusic");

// The id ends up after the colon in songPath. Id 73, for example, matches the simulator entry
// stored under kCloud|73.
ThirdPartyMusicInfo cloudTrack(const QString &id)
{
    ThirdPartyMusicInfo info;
    info.title = QStringLiteral("Night Ferry");
    info.artist = QStringLiteral("Orla Quay");
    info.source = kCloud;
    info.metadataKeySource = kCloud;
    info.songPath = QStringLiteral("external_com.velmora.vlmcloudmusic:") + id;
    return info;
}
} // namespace

// Karaoke of the managed apps' tracks against the simulated player: one state request per key,
// the forced refresh, mode switches and guide-volume steps with their reverts, and the sheet.
class LyricsKaraokeTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> sim;
    std::unique_ptr<WebSocketService> ws;
    std::unique_ptr<MusicProvider> music;
    std::unique_ptr<LifecycleSource> lifecycle;
    std::unique_ptr<QWidget> window;
    // Child of window and deleted with it, so the pointer is valid only from makePage() until the
    // next window.reset().
    LyricsPage *page = nullptr;

    // Counts requests recorded since the last clearRequests(), not since the simulator started.
    int stateReads() const { return int(sim->requests(QStringLiteral("/music/getKaraokeState/json")).size()); }
    int modeSends() const { return int(sim->requests(QStringLiteral("/music/setKaraokeMode/json")).size()); }
    // Emits changed only after package and track are both set, so a listener of that signal reads
    // a matching pair. The tests call it before makePage(), so the new page finds the track
    // already playing.
    void play(const ThirdPartyMusicInfo &info)
    {
        MusicProviderTestAccess::setActivePackage(*music, kCloud);
        MusicProviderTestAccess::setThirdParty(*music, info);
        Q_EMIT music->changed();
    }
    void makePage()
    {
        window = std::make_unique<QWidget>();
        window->resize(480, 900);
        LyricsPage::Inputs in;
        in.onClose = [] {};
        page = new LyricsPage(std::move(in), LyricsPage::Services{music.get(), lifecycle.get()}, window.get());
        page->setGeometry(window->rect());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // The spy sees only signals emitted after it is created, so call this right after the action
    // that triggers a request. It returns false when nothing settles within the time budget.
    bool karaokeSettles(int ms = 4000)
    {
        QSignalSpy spy(page, &LyricsPage::karaokeSettled);
        return spy.wait(vhtest::waitBudget(ms));
    }
    // Needs a held state: dereferencing is valid only after karaoke has settled for a managed
    // app's track, not for a library song.
    const KaraokeState &state() const { return *page->karaokeState(); }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        config.songs = 4;
        sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(sim->start(&error), qPrintable(error));
        // The HTTP client is a process-wide singleton, so this redirects it for the whole process
        // until cleanupTestCase() clears it.
        DeviceClients::instance().http().setMdnsDevice(ServiceInfo::fromAddress(kHost, QStringLiteral("Den")));
    }
    void cleanupTestCase()
    {
        // The page goes first because it holds raw pointers to the provider, and music goes before
        // the socket service it was given. The simulator goes last, once no client points to it.
        window.reset();
        music.reset();
        ws.reset();
        DeviceClients::instance().http().clearMdnsDevice();
        sim.reset();
    }
    void init()
    {
        // A page left from an earlier test would otherwise outlive the music and lifecycle objects
        // replaced below.
        window.reset();
        // Counters start at zero and the simulator is back to prompt, successful answers about the
        // requested song, whatever the previous test changed.
        sim->http().clearRequests();
        sim->lyrics().karaoke.clear();
        sim->lyrics().karaokeCode = 0;
        sim->lyrics().karaokeAnswerSongId.reset();
        sim->lyrics().karaokeDelayMs = 0;
        ws = std::make_unique<WebSocketService>();
        ws->setAutoReconnectEnabled(false);
        music = std::make_unique<MusicProvider>(nullptr, ws.get());
        lifecycle = std::make_unique<LifecycleSource>();
    }
    // Also runs after a failed test, so the page is gone while its providers still exist.
    void cleanup() { window.reset(); }

    void libraryTrackHasNoKaraoke()
    {
        play(cloudTrack(QStringLiteral("71")));
        makePage();
        QVERIFY(karaokeSettles());
        QVERIFY(page->karaokeState());
        QVERIFY(page->findChild<LyricsButton *>(QStringLiteral("lyrics_karaoke_button"))->isVisible());
        // A library song: the held state goes, no request is made.
        sim->http().clearRequests();
        MusicProviderTestAccess::setThirdParty(*music, ThirdPartyMusicInfo());
        MusicProviderTestAccess::setActivePackage(*music, QString());
        music->setCurrentPlayingMusic(MusicModel(QStringLiteral("Local"), QStringLiteral("/m/local.flac")));
        // A request that must not happen gives no signal to wait for, so a short fixed wait gives
        // it the chance to show up.
        QTest::qWait(50);
        QVERIFY(!page->karaokeState());
        QVERIFY(!page->findChild<LyricsButton *>(QStringLiteral("lyrics_karaoke_button"))->isVisible());
        QCOMPARE(stateReads(), 0);
    }

    void oneRequestPerKeyAndTheForcedRefreshWaits()
    {
        // Keeps the first answer back for 300 ms, so the change signal and the forced refresh
        // below both arrive while that request is still open.
        sim->lyrics().karaokeDelayMs = 300;
        play(cloudTrack(QStringLiteral("72")));
        makePage();
        QTRY_COMPARE_WITH_TIMEOUT(stateReads(), 1, vhtest::waitBudget(3000));
        Q_EMIT music->changed();
        page->_refreshKaraokeForCurrentPlayback(true);
        QVERIFY(karaokeSettles());
        // Leaves time for a second request to appear after the first has settled; the count must
        // still be 1.
        QTest::qWait(100);
        QCOMPARE(stateReads(), 1);
        // Resuming the app with the page open refreshes once.
        lifecycle->report(AppLifecycleState::hidden);
        lifecycle->report(AppLifecycleState::resumed);
        QVERIFY(karaokeSettles());
        QCOMPARE(stateReads(), 2);
    }

    void guideVolumeSteps()
    {
        devicesim::SimLyrics::Karaoke k;
        k.mode = QStringLiteral("guide_vocal");
        k.guideVocalVolume = 0.25;
        sim->lyrics().karaoke.insert(kCloud + QStringLiteral("|73"), k);
        play(cloudTrack(QStringLiteral("73")));
        makePage();
        QVERIFY(karaokeSettles());
        // Shares the page's state holder, so later refreshes reach the sheet without rebuilding
        // it. As a local it is destroyed before cleanup() deletes the page.
        KaraokeControlSheet sheet(page->karaokeHolder(), [](KaraokeMode) {}, [this](double v) { page->_setKaraokeGuideVocalVolume(v); });
        QCOMPARE(sheet.findChild<QLabel *>(QStringLiteral("karaoke_volume_value"))->text(), QStringLiteral("25%"));
        // Steps land on whole tenths: 0.25 + 0.1 = 0.35 becomes 0.4, and further down 0.25 - 0.1 =
        // 0.15 becomes 0.2.
        page->_setKaraokeGuideVocalVolume(0.25 + 0.1);
        QCOMPARE(state().guideVocalVolume, 0.4);  // shown at once
        QVERIFY(state().localVolumeAdjusting);
        QVERIFY(karaokeSettles());
        QCOMPARE(sim->requests(QStringLiteral("/music/setKaraokeGuideVocalVolume/json")).last().body.contains("0.4"), true);
        // Puts the player back to 0.25 so the minus step has the same start; the page learns of it
        // only through the forced refresh.
        sim->lyrics().karaoke[kCloud + QStringLiteral("|73")].guideVocalVolume = 0.25;
        page->_refreshKaraokeForCurrentPlayback(true);
        QVERIFY(karaokeSettles());
        page->_setKaraokeGuideVocalVolume(0.25 - 0.1);
        QVERIFY(karaokeSettles());
        QCOMPARE(state().guideVocalVolume, 0.2);

        // At 10 % minus and at 80 % plus are disabled.
        sim->lyrics().karaoke[kCloud + QStringLiteral("|73")].guideVocalVolume = 0.1;
        page->_refreshKaraokeForCurrentPlayback(true);
        QVERIFY(karaokeSettles());
        // Retries because the sheet may update a little after the page has settled.
        QTRY_VERIFY(!sheet.findChild<QAbstractButton *>(QStringLiteral("karaoke_volume_decrease"))->isEnabled());
        QVERIFY(sheet.findChild<QAbstractButton *>(QStringLiteral("karaoke_volume_increase"))->isEnabled());
        sim->lyrics().karaoke[kCloud + QStringLiteral("|73")].guideVocalVolume = 0.8;
        page->_refreshKaraokeForCurrentPlayback(true);
        QVERIFY(karaokeSettles());
        QTRY_VERIFY(!sheet.findChild<QAbstractButton *>(QStringLiteral("karaoke_volume_increase"))->isEnabled());

        // A refusal puts the old volume back.
        sim->lyrics().karaokeCode = 500;
        // 0.7 differs from the 0.8 read by the last refresh, so a missing revert would show in the
        // comparison below.
        page->_setKaraokeGuideVocalVolume(0.7);
        QVERIFY(karaokeSettles());
        QCOMPARE(state().guideVocalVolume, 0.8);
        QVERIFY(!state().localVolumeAdjusting);
    }

    void modeSwitches()
    {
        play(cloudTrack(QStringLiteral("74")));
        makePage();
        QVERIFY(karaokeSettles());
        // The effective mode sends nothing.
        page->_setKaraokeMode(KaraokeMode::original);
        QCOMPARE(modeSends(), 0);
        page->_setKaraokeMode(KaraokeMode::instrumental);
        // Read before any answer can arrive: the flag is set within the call itself, and that is
        // what blocks the next switch.
        QVERIFY(state().switching);
        page->_setKaraokeMode(KaraokeMode::guideVocal);  // during a switch: nothing
        QVERIFY(karaokeSettles());
        QCOMPARE(modeSends(), 1);
        QCOMPARE(state().effectiveMode, KaraokeMode::instrumental);
        QVERIFY(!page->findChild<LyricsButton *>(QStringLiteral("lyrics_karaoke_button"))->isHidden());

        // An answer about another song reverts and says so.
        sim->lyrics().karaokeAnswerSongId = QStringLiteral("999");
        // The answer names song 999 while 74 is playing, so the page must drop the switch and stay
        // on instrumental.
        page->_setKaraokeMode(KaraokeMode::original);
        QVERIFY(karaokeSettles());
        QCOMPARE(state().effectiveMode, KaraokeMode::instrumental);
        QVERIFY(!state().switching);
        // Several toasts may hang under the window, so one with the localized failure text is
        // enough.
        bool toasted = false;
        for (_ToastWidget *toast : window->findChildren<_ToastWidget *>())
            toasted = toasted || toast->message() == S::of(page).karaokeSwitchFailed();
        QVERIFY(toasted);

        // An unsupported mode is dimmed and sends nothing.
        sim->lyrics().karaokeAnswerSongId.reset();
        sim->lyrics().karaoke[kCloud + QStringLiteral("|74")].supportedModes = {QStringLiteral("original"), QStringLiteral("instrumental")};
        page->_refreshKaraokeForCurrentPlayback(true);
        QVERIFY(karaokeSettles());
        KaraokeControlSheet sheet(page->karaokeHolder(), [this](KaraokeMode m) { page->_setKaraokeMode(m); }, [](double) {});
        auto *guide = sheet.findChild<LyricsButton *>(QStringLiteral("karaoke_mode_guide_vocal"));
        QVERIFY(!guide->isEnabled());
        QCOMPARE(guide->contentOpacity(), 0.42);
        // Calls the page directly, past the disabled button, to show that the page itself refuses
        // an unsupported mode.
        page->_setKaraokeMode(KaraokeMode::guideVocal);
        // Instrumental was the first send and the reverted original the second; guide vocal adds
        // none.
        QCOMPARE(modeSends(), 2);  // the reverted switch before, nothing now
    }
};

VH_TEST_CLASS(LyricsKaraokeTest)
#include "lyrics_karaoke_test.moc"

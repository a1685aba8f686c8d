/*
 * Drives the now-playing page and the shell's mini player over HTTP against a simulated player
 * that lives for the whole test class. Before each case, init() builds new providers and puts the
 * simulator's playback state back, so a case starts by giving the provider a track and then builds
 * a page on it. Most cases press a control, wait for the page's commandFinished signal, and
 * compare three things: the request the simulator recorded, the simulator's own playback state and
 * what provider and page show. The provider reads its time from two members that the cases move by
 * hand, so time windows are tested without waiting for them.
 */
#include "core/database/database_helper.h"
#include "core/localization/hardcoded_ui_text.h"
#include "data/models/music_model.h"
#include "data/models/third_party_music_info.h"
#include "data/repositories/music_database.h"
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/page_route.h"
#include "kit/navigation/player_navigator.h"
#include "screens/lyrics/lyrics_page.h"
#include "screens/music_screen/music_screen.h"
#include "screens/music_screen/music_screen_cover.h"
#include "screens/music_screen/progress_view.h"
#include "screens/music_screen/song_info_view.h"
#include "screens/music_screen/transport_row.h"
#include "screens/shell/mini_player_binding.h"
#include "screens/shell/mini_player_card.h"
#include "kit/widgets/player/home_audio_stream_volume_bar.h"
#include "kit/widgets/player/player_display_controls_sheet.h"
#include "providers/dac_device_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/music_provider_test_support.h"
#include "support/test_registry.h"

#include "device_simulator.h"
#include "sim_now_playing_routes.h"
#include "sim_playback_routes.h"

#include <QtTest/QtTest>

#include <QCoro/QCoroTask>

#include <memory>

namespace {

// A loopback address of this class's own: the simulator listens on it and player() points the HTTP
// client at it, so both sides must use this one constant.
const QString kNowPlayingPageHost = QStringLiteral("127.0.127.1");

// The simulated player as discovery would report it. The simulator's config is given an address
// but no port, so the port here has to agree with the simulator's default.
ServiceInfo player()
{
    return ServiceInfo{.name = QStringLiteral("Den"), .hostName = kNowPlayingPageHost, .address = kNowPlayingPageHost, .port = 5000};
}

// A library song with every audio figure filled in, so a page showing it has no missing figures to
// ask the device for. It lasts 200000 ms, which the seek cases build on: half the track is 100000
// ms. The path comes from the title, so "Other" becomes /storage/music/Other.flac.
MusicModel song(const QString &title, const QString &artist)
{
    MusicModel::Overrides o;
    o.artist = artist;
    o.format = QStringLiteral("flac");
    o.sampleRate = 44100;
    o.bitDepth = 16;
    o.channels = 2;
    o.duration = 200000;
    return MusicModel(title, QStringLiteral("/storage/music/") + title + QStringLiteral(".flac")).copyWith(o);
}

} // namespace

// The now-playing page against the simulated player: transport, play mode, seeking, the display
// sheet, the lyrics toggle and the background reads; and the mini player through the command front end.
class NowPlayingPageTest : public QObject {
    Q_OBJECT
    DeviceClients &api = DeviceClients::instance();
    // Declared before everything that talks to it. Members are destroyed in reverse order, so the
    // page goes first and the simulator last, the same order cleanupTestCase() spells out.
    std::unique_ptr<devicesim::DeviceSimulator> sim;
    std::unique_ptr<WebSocketService> ws;
    std::unique_ptr<MusicProvider> music;
    std::unique_ptr<MdnsDeviceProvider> connection;
    std::unique_ptr<QWidget> window;
    // Owned by the window as its child, so it is valid only while that window lives. Cases that
    // build no page through it must not use it.
    MusicScreen *screen = nullptr;
    // Wall clock and, below, elapsed milliseconds, both handed to the provider. They stand still
    // until a case moves them, and must be moved together: addSecs(2) goes with += 2000. init()
    // does not set them back, so they run on from case to case.
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    qint64 elapsed = 100'000;

    // A copy of the recorded commands since init() last cleared the log, in the order they came.
    // Check that a command was sent before calling last() or first() on it.
    QList<devicesim::RecordedRequest> commands() const { return sim->requests(QStringLiteral("/music/command")); }
    // Runs the press and waits until the page reports the command as finished. The spy is set up
    // before the press, because a command refused on the spot may signal inside press(); wait()
    // alone would then wait for a second signal. True means finished, not successful: refused and
    // ignored presses count as well.
    bool run(const std::function<void()> &press)
    {
        QSignalSpy finished(screen, &MusicScreen::commandFinished);
        press();
        return finished.count() >= 1 || finished.wait(vhtest::waitBudget(3000));
    }
    // Builds the page on the current providers, so a case sets up its track and link state first.
    // The window has no layout, hence the explicit geometry. Waiting for exposure means the page
    // is on screen before a case sends it mouse events or counts its paints.
    void makeScreen()
    {
        window = std::make_unique<QWidget>();
        window->resize(402, 874);
        screen = new MusicScreen(MusicScreen::Providers{music.get(), connection.get(), nullptr, nullptr}, window.get());
        screen->setGeometry(window->rect());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kNowPlayingPageHost);
        config.profile = devicesim::CapabilityProfile::Legacy;
        config.songs = 12;
        sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(sim->start(&error), qPrintable(error));
        // The HTTP client belongs to a shared instance, so a device left set there is cleared
        // before the simulator becomes its target.
        api.http().clearBonsoirDevice();
        api.http().setMdnsDevice(player());
    }
    void cleanupTestCase()
    {
        // Users go before what they use: the page holds plain pointers to both providers, and both
        // providers hold one to the socket service.
        window.reset();
        connection.reset();
        music.reset();
        ws.reset();
        api.http().clearMdnsDevice();
        sim.reset();
    }
    void init()
    {
        // The old page and providers must be gone before a new socket service replaces the old one
        // further down, since that assignment destroys the object they point to.
        window.reset();
        connection.reset();
        music.reset();
        // The simulator outlives the cases, so whatever a case may have changed in it is put back
        // here: profile, faults, request log, queue, refusals and delays. A case that adds a new
        // simulator setting needs a line here too.
        sim->setProfile(devicesim::CapabilityProfile::Legacy);
        sim->http().clearFaults();
        sim->http().clearRequests();
        sim->playback().queue = {0, 1, 2};
        sim->playback().currentIndex = 0;
        sim->playback().setPlaying(false);
        sim->playback().refusedActions.clear();
        sim->playback().seekReplyDelayMs = 0;
        sim->playback().currentPlayingWithoutAudio = 0;
        ws = std::make_unique<WebSocketService>();
        // No case needs a live socket; frames are handed straight to the provider through
        // MusicProviderTestAccess. Without this the service could keep trying to connect in the
        // background.
        ws->setAutoReconnectEnabled(false);
        // The lambdas read the members at each call, so moving now or elapsed in a case takes
        // effect at once.
        music = std::make_unique<MusicProvider>(nullptr, ws.get(),
                                                MusicProvider::Clocks{[this] { return now; }, [this] { return elapsed; }});
        MdnsDeviceProvider::Services services;
        services.webSocket = ws.get();
        connection = std::make_unique<MdnsDeviceProvider>(services);
        // The usable link most cases rely on. linkDownSendsNothing() repeats this call with the
        // first flag turned to true.
        connection->setState(player(), false, true, true);
    }

    // Play resumes the device's item, pause and both skips follow, and a refusal sets the flag back.
    void transportAgainstTheSimulator()
    {
        music->setCurrentPlayingMusic(song(QStringLiteral("Echo River"), QStringLiteral("Blue Meridian")));
        music->setPlayingState(false);
        makeScreen();
        TransportRow *row = screen->transport();
        QVERIFY(row->playPauseButton()->isEnabled());
        // run() returns after the reply has been dealt with, so the simulator and the provider can
        // both be checked right away.
        QVERIFY(run([row] { row->playPauseButton()->click(); }));
        QVERIFY(sim->playback().playing);
        QVERIFY(music->isPlaying());
        const devicesim::RecordedRequest play = commands().last();
        QCOMPARE(play.queryValue(QStringLiteral("action")), QStringLiteral("play"));
        // An empty song_path is what makes this a resume of the device's current item and not the
        // start of a named file.
        QVERIFY(play.queryValue(QStringLiteral("song_path")).isEmpty());
        // Polled, because the row may take up the new state a little after the command has
        // finished.
        QTRY_COMPARE(row->playPauseButton()->asset(), QStringLiteral("assets/images/icon_zanting_01.png"));

        // Without this the provider would see play and pause at the same instant. Both clocks move
        // by the same 2 s.
        now = now.addSecs(2);
        elapsed += 2000;
        QVERIFY(run([row] { row->playPauseButton()->click(); }));
        QCOMPARE(commands().last().queryValue(QStringLiteral("action")), QStringLiteral("pause"));
        QVERIFY(!music->isPlaying());

        // The queue is {0, 1, 2} and starts at index 0, so next must lead to 1 and previous back
        // to 0.
        QVERIFY(run([row] { row->nextButton()->click(); }));
        QCOMPARE(commands().last().queryValue(QStringLiteral("action")), QStringLiteral("next"));
        QCOMPARE(sim->playback().currentIndex, 1);
        QVERIFY(run([row] { row->previousButton()->click(); }));
        QCOMPARE(commands().last().queryValue(QStringLiteral("action")), QStringLiteral("previous"));
        QCOMPARE(sim->playback().currentIndex, 0);

        // The request itself succeeds and the refusal stands in the body, as code -1. The fault
        // stays in force for the play and the next below, until init() clears the faults.
        sim->setFault(QStringLiteral("/music/command"),
                      devicesim::Fault::withBody(QByteArray(R"({"code":-1,"message":"busy","data":false})")));
        now = now.addSecs(2);
        elapsed += 2000;
        QVERIFY(run([row] { row->playPauseButton()->click(); }));
        QVERIFY(!music->isPlaying());
        // The page passes its texts through the same function before showing them, so the expected
        // text has to go through it as well.
        QCOMPARE(screen->lastMessage(), localizeHardcodedUiText(S::of(screen).playFailed()));
        QCOMPARE(screen->lastMessageColor(), QColor::fromRgba(0xFFE53935));
        // A refused skip has a message of its own, so a text left over from the failed play would
        // not pass here.
        QVERIFY(run([row] { row->nextButton()->click(); }));
        QCOMPARE(screen->lastMessage(), localizeHardcodedUiText(S::of(screen).switchFailedCheckConnection()));
    }

    // Without a usable link nothing is sent and the red bar says so.
    void linkDownSendsNothing()
    {
        music->setCurrentPlayingMusic(song(QStringLiteral("Echo River"), QStringLiteral("Blue Meridian")));
        // Must come before the page is built. Only the first flag differs from the call in init(),
        // and that is enough for the page to treat the link as unusable.
        connection->setState(player(), true, true, true);
        makeScreen();
        // Calls the handler and not the button, so the check does not depend on whether the button
        // is enabled while the link is down.
        QVERIFY(run([this] { screen->_handlePlayPausePress(); }));
        QCOMPARE(screen->lastMessage(), localizeHardcodedUiText(S::of(screen).deviceNotConnectedPleaseConnect()));
        QVERIFY(run([this] { screen->_finishProgressDrag(50); }));
        QVERIFY(commands().isEmpty());
    }

    // The Kugou HiFi guard: a paused track without a target is refused with a message.
    void kugouGuards()
    {
        // A third-party track known from progress figures alone: not playing, and with no song id
        // the device could be asked to play. The link is up, so the missing id is the reason
        // nothing is sent.
        music->updateRealTimeProgress(1000, 200000, false, QStringLiteral("Singer"), std::nullopt,
                                      QStringLiteral("com.velmora.kugouhifi"), QStringLiteral("Song"));
        makeScreen();
        QVERIFY(run([this] { screen->_handlePlayPausePress(); }));
        QCOMPARE(screen->lastMessage(), localizeHardcodedUiText(S::of(screen).neteaseSongIdMissingCannotPlay()));
        QVERIFY(commands().isEmpty());
    }

    // The mode cycles through the modes the source has and goes to the device; legacy devices are
    // asked for the mode once.
    void playModeOnLegacyDevice()
    {
        // Set before the page exists, so that the page's first read finds 2 and not the provider's
        // own starting value.
        sim->playback().playMode = 2;
        music->setCurrentPlayingMusic(song(QStringLiteral("Echo River"), QStringLiteral("Blue Meridian")));
        // A read of the previous case's page may still land; only this page's reads count.
        QTest::qWait(200);
        sim->http().clearRequests();
        makeScreen();
        QTRY_VERIFY_WITH_TIMEOUT(screen->hasSyncedPlayMode(), vhtest::waitBudget(3000));
        QCOMPARE(music->playMode(), 2);
        QCOMPARE(sim->requests(QStringLiteral("/music/play_mode")).size(), 1);
        // A change of track must not cause another read. The short wait gives a wrong second
        // request time to arrive before the count is compared again.
        music->setCurrentPlayingMusic(song(QStringLiteral("Other"), QStringLiteral("Blue Meridian")));
        QTest::qWait(50);
        QCOMPARE(sim->requests(QStringLiteral("/music/play_mode")).size(), 1);
        TransportRow *row = screen->transport();
        QTRY_COMPARE(row->playModeButton()->asset(), QStringLiteral("assets/images/icon_single.png"));
        // One press moves from mode 2 to mode 3. The device, the provider and the message all have
        // to agree on it.
        QVERIFY(run([row] { row->playModeButton()->click(); }));
        QCOMPARE(sim->playback().playMode, 3);
        QCOMPARE(music->playMode(), 3);
        QCOMPARE(screen->lastMessage(),
                 localizeHardcodedUiText(S::of(screen).playModeSwitched(S::of(screen).shuffle())));
    }

    // With a V2 profile the page counts the play mode as synced without asking the device for it.
    void playModeNeverReadFromV2Device()
    {
        sim->setProfile(devicesim::CapabilityProfile::V2);
        sim->setFeatures({QStringLiteral("httpNowPlayingV2")});
        // The capabilities have to be known before the page is built, as they decide whether it
        // sends the read. waitFor keeps the event loop running until the answer is in.
        QVERIFY(QCoro::waitFor(connection->resolveServiceCapabilities(true)).capabilities.has_value());
        music->setCurrentPlayingMusic(song(QStringLiteral("Echo River"), QStringLiteral("Blue Meridian")));
        makeScreen();
        // Waiting for the flag shows that the page has made its decision; an empty request list
        // before that would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(screen->hasSyncedPlayMode(), vhtest::waitBudget(3000));
        QVERIFY(sim->requests(QStringLiteral("/music/play_mode")).isEmpty());
    }

    // One command per finished drag; the shown position stays at the target until the device agrees.
    void seekOneCommandPerDrag()
    {
        music->setCurrentPlayingMusic(song(QStringLiteral("Echo River"), QStringLiteral("Blue Meridian")));
        makeScreen();
        ProgressView *bar = screen->progress();
        QVERIFY(run([bar] {
            const int y = bar->trackRect().center().y();
            QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, y));
            // A move event has no button of its own, so the held left button is passed as the
            // state of the buttons. The bar needs it to see a drag and not a hover.
            QMouseEvent move(QEvent::MouseMove, QPointF(bar->width() * 0.3, y), bar->mapToGlobal(QPointF(bar->width() * 0.3, y)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(bar, &move);
            QVERIFY(bar->isDragging());
            // The release decides the target. Halfway along a 200000 ms track gives about 100000
            // ms, while the move to 30 % would have given about 60000, so the position check below
            // also shows that the last point counts.
            QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, y));
        }));
        const QList<devicesim::RecordedRequest> seeks = commands();
        QCOMPARE(seeks.size(), 1);
        QCOMPARE(seeks.first().queryValue(QStringLiteral("action")), QStringLiteral("music_progress"));
        const qint64 position = seeks.first().queryValue(QStringLiteral("position_ms")).toLongLong();
        // Pixels do not map to exact milliseconds; 2000 ms is 1 % of the track.
        QVERIFY(std::abs(position - 100000) < 2000);
        QVERIFY(std::abs(music->currentPositionMs() - position) < 1500);
        QVERIFY(!bar->isDragging());
    }

    // Checks the figures a seek sends, once from a position in milliseconds and once from a
    // percentage.
    void lyricSeekClampsAndDrag33()
    {
        music->setCurrentPlayingMusic(song(QStringLiteral("Echo River"), QStringLiteral("Blue Meridian")));
        makeScreen();
        // 999999 ms lies beyond the 200000 ms track, so the target is held at the end: 100 % and
        // 200000 ms.
        QVERIFY(QCoro::waitFor(screen->_seekToLyricPosition(999'999)));
        QCOMPARE(commands().last().queryValue(QStringLiteral("song_progress")), QStringLiteral("100"));
        QCOMPARE(commands().last().queryValue(QStringLiteral("position_ms")), QStringLiteral("200000"));
        // The percentage goes out as a whole number, 33.5 becoming 34, but the position comes from
        // the unrounded value: 33.5 % of 200000 is 67000. Taken from the rounded 34 it would be
        // 68000.
        QVERIFY(run([this] { screen->_finishProgressDrag(33.5); }));
        QCOMPARE(commands().last().queryValue(QStringLiteral("song_progress")), QStringLiteral("34"));
        QCOMPARE(commands().last().queryValue(QStringLiteral("position_ms")), QStringLiteral("67000"));
    }

    // The cover switches to the lyrics view and back; the queue button closes it too.
    void lyricsToggle()
    {
        music->setCurrentPlayingMusic(song(QStringLiteral("Echo River"), QStringLiteral("Blue Meridian")));
        makeScreen();
        QTest::mouseClick(screen->cover(), Qt::LeftButton, {}, screen->cover()->rect().center());
        QVERIFY(screen->showsLyrics());
        QVERIFY(screen->lyricsPage() && screen->lyricsPage()->isVisible());
        QVERIFY(screen->lyricsPage()->inputs().seekEnabled);
        // The lyrics page is told where the player's cover lies, which needs a cover that has
        // already been laid out.
        QVERIFY(screen->lyricsPage()->inputs().playerCoverRect.width() > 0);
        // Closes through the callback the page hands to the lyrics view. The view is then opened
        // again, so that the queue button is tested from the open state.
        screen->lyricsPage()->inputs().onClose();
        QVERIFY(!screen->showsLyrics());
        QTest::mouseClick(screen->cover(), Qt::LeftButton, {}, screen->cover()->rect().center());
        QVERIFY(screen->showsLyrics());
        screen->_handleQueuePress();
        QVERIFY(!screen->showsLyrics());
    }

    // The display-mode sheet's choice goes to the device.
    void displayModeReachesTheDevice()
    {
        music->setCurrentPlayingMusic(song(QStringLiteral("Echo River"), QStringLiteral("Blue Meridian")));
        makeScreen();
        QVERIFY(run([this] { screen->_handlePlayerDisplaySelection(DevicePlayerDisplayMode::vuMeter); }));
        // QTRY_COMPARE stops at the first match, so this shows that the request arrived once the
        // choice was made.
        QTRY_COMPARE(sim->requests(QStringLiteral("/player/display")).size(), 1);
        QCOMPARE(PlayerDisplayControlsSheet::items(screen).size(), 5);
        // The sheet's order matters here: the third of its five entries is the mode chosen above.
        QCOMPARE(PlayerDisplayControlsSheet::items(screen).at(2).mode, DevicePlayerDisplayMode::vuMeter);
    }

    // Missing audio figures of a library song are asked for once, 300 ms after it starts.
    void audioParameterRefreshOnce()
    {
        // Title and path only, unlike song(), so the audio figures are missing and the page has a
        // reason to ask.
        MusicModel bare(QStringLiteral("Echo River"), QStringLiteral("/storage/music/Echo River.flac"));
        music->setCurrentPlayingMusic(bare);
        makeScreen();
        QTRY_VERIFY_WITH_TIMEOUT(!sim->requests(QStringLiteral("/music/current_playlist/current_playing")).isEmpty(),
                                 vhtest::waitBudget(3000));
        // Longer than the 300 ms delay, so a second request would have gone out by the time of the
        // count. The change to playing is a likely moment for one, hence the same wait again after
        // it.
        QTest::qWait(400);
        music->setPlayingState(true);
        QTest::qWait(400);
        QCOMPARE(sim->requests(QStringLiteral("/music/current_playlist/current_playing")).size(), 1);
    }

    // Progress ticks repaint the progress row alone.
    void progressTicksRepaintOnlyTheProgressRow()
    {
        music->setCurrentPlayingMusic(song(QStringLiteral("Echo River"), QStringLiteral("Blue Meridian")));
        music->setPlayingState(true);
        makeScreen();
        // Lets the first paints after showing settle, so that the counts taken next are a steady
        // baseline.
        QTest::qWait(100);
        const int info = screen->songInfo()->paintCount();
        const int transport = screen->transport()->paintCount();
        const int volume = screen->volumeRow()->paintCount();
        const int cover = screen->cover()->paintCount();
        const int progress = screen->progress()->paintCount();
        for (int i = 0; i < 5; ++i) {
            // Ticks are triggered by hand and the event loop runs in between, because update()
            // only schedules a paint. Several updates may merge into one, so the progress row is
            // checked for more paints and not for an exact number.
            MusicProviderTestAccess::tick(*music);
            QTest::qWait(20);
        }
        QVERIFY(screen->progress()->paintCount() > progress);
        QCOMPARE(screen->songInfo()->paintCount(), info);
        QCOMPARE(screen->transport()->paintCount(), transport);
        QCOMPARE(screen->volumeRow()->paintCount(), volume);
        QCOMPARE(screen->cover()->paintCount(), cover);
    }

    // The page opens from the navigator with the player motion, and Esc closes it.
    void opensAndClosesThroughTheNavigator()
    {
        music->setCurrentPlayingMusic(song(QStringLiteral("Echo River"), QStringLiteral("Blue Meridian")));
        window = std::make_unique<QWidget>();
        window->resize(1280, 720);
        auto *navigator = new Navigator(window.get());
        navigator->resize(window->size());
        // A root route, so that the player page opens on top of something and has something to
        // return to.
        navigator->push(new PageRoute([] { return new QWidget; }, {QStringLiteral("/"), {}}));
        window->show();
        // Turns null when the page is destroyed, which is how the case sees that Esc has really
        // closed it.
        QPointer<MusicScreen> page;
        MusicProvider *m = music.get();
        MdnsDeviceProvider *c = connection.get();
        // The builder is shared by the whole program, and this one refers to a local variable and
        // to this case's providers. It must not stay in place after the case; the last line of the
        // case registers the page's own builder again.
        PlayerNavigator::setPageBuilder(PlayerNavigator::Page::nowPlaying, [&page, m, c] {
            page = new MusicScreen(MusicScreen::Providers{m, c, nullptr, nullptr});
            return page.data();
        });
        PlayerNavigator::openNowPlaying(navigator);
        QTRY_VERIFY(page);
        // The column is measured after the opening motion has ended, when the page has its final
        // place.
        QTRY_VERIFY_WITH_TIMEOUT(!navigator->isTransitionRunning(), vhtest::waitBudget(2000));
        QCOMPARE(page->columnRect().width(), 402);
        // The 402 pixel column is centred in the 1280 pixel window: (1280 - 402) / 2 = 439.
        QCOMPARE(page->columnRect().left(), (1280 - 402) / 2);
        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!page, vhtest::waitBudget(3000));
        MusicScreen::registerWithPlayerNavigator();
    }

    // The shell's mini player sends through the command front end, and is inert with nothing playing.
    void miniPlayerUsesTheCommandFrontEnd()
    {
        music->setCurrentPlayingMusic(song(QStringLiteral("Echo River"), QStringLiteral("Blue Meridian")));
        music->setPlayingState(false);
        DacDeviceProvider dac;
        window = std::make_unique<QWidget>();
        auto *card = new MiniPlayerCard(window.get());
        card->setGeometry(0, 0, 402, 64);
        // A local that goes away at the end of the case, before the card, which stays in the
        // window until the next init(). It is declared after the DAC provider, so it is destroyed
        // before that as well.
        MiniPlayerBinding binding(card, music.get(), connection.get(), &dac);
        window->show();
        QCOMPARE(card->content().title, std::optional<QString>(QStringLiteral("Echo River")));
        QVERIFY(card->content().enabled);
        // run() listens to the page, and there is none in this case, so the binding's own signal
        // is watched.
        QSignalSpy finished(&binding, &MiniPlayerBinding::commandFinished);
        binding._handleNext();
        QVERIFY(finished.count() == 1 || finished.wait(vhtest::waitBudget(3000)));
        QCOMPARE(commands().last().queryValue(QStringLiteral("action")), QStringLiteral("next"));

        // This is the provider's reset(), which empties its playback state, not the smart
        // pointer's. The provider must stay alive, as the binding still points to it.
        music->reset();
        QCOMPARE(card->content().title, std::optional<QString>(S::of(card).noPlayback()));
        QVERIFY(!card->content().enabled);
    }

    // A pause within 15 s of a Kugou HiFi first play the player has not confirmed is ignored;
    // after the window it goes out.
    void kugouPauseGuardWindow()
    {
        const nlohmann::ordered_json frame = devicesim::pushes::kugouHifiPendingFrame(
            QStringLiteral("4711"), QStringLiteral("Night Ferry"), QStringLiteral("Lumen"), 200000);
        // Hands the frame to the provider as message text, just as if the socket had received it.
        MusicProviderTestAccess::message(*music, QString::fromStdString(frame.dump()));
        QVERIFY(music->thirdPartyMusicInfo() && music->thirdPartyMusicInfo()->isKugouHifi());
        QVERIFY(!music->isPlaying());
        makeScreen();
        // First play: the command goes out and the flag turns to playing, though no frame from the
        // player has confirmed it. That opens the guard window.
        QVERIFY(run([this] { screen->_handlePlayPausePress(); }));
        QCOMPARE(commands().size(), 1);
        QCOMPARE(commands().last().queryValue(QStringLiteral("action")), QStringLiteral("play"));
        QVERIFY(music->isPlaying());

        // 14 s after the play is still inside the 15 s window. The press finishes without a
        // command, so the count stays at 1 and the track still counts as playing.
        now = now.addSecs(14);
        elapsed += 14000;
        QVERIFY(run([this] { screen->_handlePlayPausePress(); }));
        QCOMPARE(commands().size(), 1);
        QVERIFY(music->isPlaying());

        // 14 + 2 = 16 s, past the window, so the same press now sends the pause.
        now = now.addSecs(2);
        elapsed += 2000;
        QVERIFY(run([this] { screen->_handlePlayPausePress(); }));
        QCOMPARE(commands().size(), 2);
        QCOMPARE(commands().last().queryValue(QStringLiteral("action")), QStringLiteral("pause"));
    }

    // Refusals by the player: play and next leave what the page shows, with the red bar; a
    // refused pause keeps the track playing.
    void refusedCommands_data()
    {
        // playingBefore is the starting state and the expected end state in one. Play has to start
        // from paused, since the shared button would otherwise send a pause.
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("playingBefore");
        QTest::newRow("play") << QStringLiteral("play") << false;
        QTest::newRow("pause") << QStringLiteral("pause") << true;
        QTest::newRow("next") << QStringLiteral("next") << true;
    }
    void refusedCommands()
    {
        QFETCH(QString, action);
        QFETCH(bool, playingBefore);
        // The simulator itself refuses this one action, so its own state can be checked as well: a
        // refused next must leave the index at 0.
        sim->playback().refusedActions = {action};
        // Simulator and provider start from the same state, or a difference between them could be
        // taken for the effect of the refusal.
        sim->playback().setPlaying(playingBefore);
        music->setCurrentPlayingMusic(song(QStringLiteral("Echo River"), QStringLiteral("Blue Meridian")));
        music->setPlayingState(playingBefore);
        makeScreen();
        TransportRow *row = screen->transport();
        QVERIFY(run([row, action] { (action == QLatin1String("next") ? row->nextButton() : row->playPauseButton())->click(); }));
        QCOMPARE(commands().last().queryValue(QStringLiteral("action")), action);
        QCOMPARE(music->isPlaying(), playingBefore);
        QCOMPARE(sim->playback().currentIndex, 0);
        QCOMPARE(screen->lastMessageColor(), QColor::fromRgba(0xFFE53935));
        QVERIFY(!screen->lastMessage().isEmpty());
    }

    // A seek the player confirms late: the shown position stays at the target while progress
    // ticks, and the drag's one command is the only one.
    void lateSeekConfirmationHoldsThePosition()
    {
        sim->playback().seekReplyDelayMs = 700;
        music->setCurrentPlayingMusic(song(QStringLiteral("Echo River"), QStringLiteral("Blue Meridian")));
        music->setPlayingState(true);
        makeScreen();
        // run() would wait for the end of the command. This case has to look at the page while the
        // reply is still pending, so it keeps a spy of its own.
        QSignalSpy finished(screen, &MusicScreen::commandFinished);
        ProgressView *bar = screen->progress();
        const int y = bar->trackRect().center().y();
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, y));
        QMouseEvent move(QEvent::MouseMove, QPointF(bar->width() * 0.3, y), bar->mapToGlobal(QPointF(bar->width() * 0.3, y)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &move);
        const int x = bar->trackRect().left() + bar->trackRect().width() / 2;
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(x, y));
        // Read straight after the release, before any reply can have come: the page moves the
        // position to the target at once.
        const qint64 target = music->currentPositionMs();
        QTest::qWait(200);
        // 200 ms have passed and the reply takes 700, so the command must still be open. Otherwise
        // the tick below would not test the holding of the position.
        QCOMPARE(finished.count(), 0);
        QVERIFY(std::abs(target - 100000) < 3000);
        // A tick recomputes the position. While the seek is unconfirmed it must not pull the
        // position back to where the track was before the drag.
        MusicProviderTestAccess::tick(*music);
        QVERIFY(std::abs(music->currentPositionMs() - target) < 1500);
        QVERIFY(finished.count() == 1 || finished.wait(vhtest::waitBudget(3000)));
        // Counted after the late reply, so neither the wait nor the tick may have led to a second
        // command.
        QCOMPARE(commands().size(), 1);
        const qint64 sent = commands().first().queryValue(QStringLiteral("position_ms")).toLongLong();
        QVERIFY(std::abs(sent - target) < 1500);
        QVERIFY(std::abs(music->currentPositionMs() - target) < 1500);
    }

    // The refresh's first answer lacks the figures: the song stays as it was and is not asked
    // for again; the next song is asked for once and takes the figures of its answer.
    void audioParameterRefreshWithoutThenWithFigures()
    {
        // One answer goes out without audio figures; the answers after it carry them again.
        sim->playback().currentPlayingWithoutAudio = 1;
        // Songs from the simulator's own library, so that title and path agree with what the
        // device reports as playing.
        const devicesim::SimSong &first = sim->library().songs().at(0);
        music->setCurrentPlayingMusic(MusicModel(first.title, first.path));
        makeScreen();
        QTRY_COMPARE_WITH_TIMEOUT(sim->requests(QStringLiteral("/music/current_playlist/current_playing")).size(), 1,
                                  vhtest::waitBudget(3000));
        // The request is recorded before its answer has been dealt with. The wait lets the answer
        // reach the provider before the song is checked for being unchanged.
        QTest::qWait(300);
        QVERIFY(music->currentMusic());
        QVERIFY(!music->currentMusic()->format().has_value() || music->currentMusic()->format()->isEmpty());

        // The simulator moves on first, so that its next answer describes the second song and not
        // the first.
        sim->playback().currentIndex = 1;
        const devicesim::SimSong &second = sim->library().songs().at(1);
        music->setCurrentPlayingMusic(MusicModel(second.title, second.path));
        // Two in total means one per song: a repeat for the first song would have raised the count
        // further.
        QTRY_COMPARE_WITH_TIMEOUT(sim->requests(QStringLiteral("/music/current_playlist/current_playing")).size(), 2,
                                  vhtest::waitBudget(3000));
        QTRY_VERIFY_WITH_TIMEOUT(music->currentMusic() && music->currentMusic()->sampleRate().value_or(0) > 0,
                                 vhtest::waitBudget(3000));
        QCOMPARE(music->currentMusic()->format(), std::optional<QString>(second.format));
    }

    // The device's own player reports a library song as app-track info: the page finds it in the
    // device's song cache and shows it as that song only when title and artist match exactly.
    void localSongLookup_data()
    {
        // An empty adopted path means that the page must not take over any song.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("sn");
        QTest::addColumn<QString>("adopted");
        // Surrounding spaces and letter case do not count against an exact match.
        QTest::newRow("exact, any case") << QStringLiteral(" echo river ") << QStringLiteral("BLUE MERIDIAN")
                                         << QStringLiteral("SN-LOOKUP-1") << QStringLiteral("/m/echo.flac");
        QTest::newRow("other artist") << QStringLiteral("Echo River") << QStringLiteral("Someone Else")
                                      << QStringLiteral("SN-LOOKUP-1") << QString();
        QTest::newRow("title only contained") << QStringLiteral("Echo") << QStringLiteral("Blue Meridian")
                                              << QStringLiteral("SN-LOOKUP-1") << QString();
        // In an SQL LIKE pattern a lone % matches every title. It has to be taken as plain text,
        // which matches none of the cached songs.
        QTest::newRow("wildcard title") << QStringLiteral("%") << QStringLiteral("Blue Meridian")
                                        << QStringLiteral("SN-LOOKUP-1") << QString();
        QTest::newRow("no device serial") << QStringLiteral("Echo River") << QStringLiteral("Blue Meridian") << QString()
                                          << QString();
        QTest::newRow("unknown device") << QStringLiteral("Echo River") << QStringLiteral("Blue Meridian")
                                        << QStringLiteral("SN-OTHER") << QString();
    }
    void localSongLookup()
    {
        QFETCH(QString, title);
        QFETCH(QString, artist);
        QFETCH(QString, sn);
        QFETCH(QString, adopted);
        // An in-memory database, gone at the end of the case. The page gets a pointer to the local
        // object, which is why the case destroys the window itself.
        DatabaseHelper helper(QStringLiteral(":memory:"));
        MusicDatabase database(helper);
        const auto cached = [](const char *name, const char *path, const char *artistName, const char *album) {
            MusicModel::Overrides o;
            o.title = QString::fromUtf8(name);
            o.artist = QString::fromUtf8(artistName);
            o.album = QString::fromUtf8(album);
            return MusicModel(QString::fromUtf8(name), QString::fromUtf8(path)).copyWith(o);
        };
        // Each neighbour matches in one respect only: the live version contains the title and has
        // the right artist, the cover version has the exact title but another artist. Only
        // /m/echo.flac fits on both.
        database.saveMusicList(QStringLiteral("SN-LOOKUP-1"),
                               {cached("Echo River (Live)", "/m/echo-live.flac", "Blue Meridian", "Live"),
                                cached("Echo River", "/m/echo.flac", "Blue Meridian", "Tides"),
                                cached("Echo River", "/m/echo-cover.flac", "Other Band", "Tides")});
        window = std::make_unique<QWidget>();
        window->resize(402, 874);
        // Built by hand and not through makeScreen(), because this page also needs the song cache
        // and a device serial. An empty serial in the table is passed on as no value at all.
        MusicScreen::Providers providers{music.get(), connection.get(), nullptr, nullptr};
        providers.database = &database;
        providers.deviceSn = [sn]() -> std::optional<QString> {
            return sn.isEmpty() ? std::nullopt : std::optional<QString>(sn);
        };
        screen = new MusicScreen(providers, window.get());
        screen->setGeometry(window->rect());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        // The frame gives title and artist but no path, so the cache is the only place the page
        // can get the song's path from.
        nlohmann::ordered_json frame;
        frame["type"] = "hirdPartyMusicTypeVLM";
        frame["metadata_key_source"] = "com.velmora.vlmplayer";
        frame["source"] = "local";
        frame["metadata_key_title"] = title.toStdString();
        frame["metadata_key_artist"] = artist.toStdString();
        MusicProviderTestAccess::message(*music, QString::fromStdString(frame.dump()));
        QVERIFY(music->thirdPartyMusicInfo());
        // Time for the lookup to run. The rows that expect no song depend on it, since without the
        // wait they would pass before anything had been looked up.
        QTest::qWait(50);
        if (adopted.isEmpty()) {
            QVERIFY(!music->currentMusic());
        } else {
            QVERIFY(music->currentMusic());
            QCOMPARE(music->currentMusic()->path(), adopted);
        }
        // The page must go while the database and its helper still exist; left to the next init(),
        // it would outlive both.
        window.reset();
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included after it.
VH_TEST_CLASS(NowPlayingPageTest)
#include "now_playing_page_test.moc"

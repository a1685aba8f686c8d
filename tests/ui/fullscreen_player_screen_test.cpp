/*
 * Drives the full-screen remote and checks the commands that reach a simulated player and the
 * messages the page shows. The simulator runs for the whole class, while init() sets it back and
 * rebuilds the WebSocket service and the providers on top of it. A test then calls open(), which
 * pushes the page with those providers, and wraps an action in run(), which waits for the command
 * to end before anything is checked. Page and providers are handed plain pointers to objects built
 * before them, so they are taken down in reverse order. The pad tests use the pad widget alone.
 */
#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/task_utils.h"
#include "data/models/music_model.h"
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "screens/home/fullscreen_player_screen.h"
#include "screens/shell/main_tab_view.h"
#include "kit/widgets/common/marquee_label.h"
#include "kit/widgets/player/horizontal_volume_control.h"
#include "providers/device_provider.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/volume_slider_settings_provider.h"
#include "support/test_registry.h"

#include "bottom_chrome_shell_support.h"
#include "device_simulator.h"
#include "sim_playback_routes.h"
#include "sim_remote_routes.h"
#include "sim_settings_routes.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>

#include <QCoro/QCoroSignal>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The simulator, the player() record and the audio device id are all built from this one host, so
// they change together.
const QString kHost = QStringLiteral("127.0.29.3");

ServiceInfo player()
{
    return ServiceInfo{.name = QStringLiteral("Den"), .hostName = kHost, .address = kHost, .port = 5000};
}

MusicModel song(const QString &title, const QString &artist)
{
    MusicModel::Overrides o;
    o.artist = artist;
    o.duration = 200000;
    return MusicModel(title, QStringLiteral("/storage/music/") + title + QStringLiteral(".flac")).copyWith(o);
}

} // namespace

// The full-screen remote against the simulated player: the pad's zones and gestures, every
// control's command, the WebSocket form after an HTTP failure, standby and the disconnected
// sheet, the keyboard and the song and volume rows.
class FullscreenPlayerScreenTest : public QObject {
    Q_OBJECT
    DeviceClients &api = DeviceClients::instance();
    std::unique_ptr<devicesim::DeviceSimulator> sim;
    std::unique_ptr<WebSocketService> ws;
    std::unique_ptr<MusicProvider> music;
    std::unique_ptr<MdnsDeviceProvider> connection;
    std::unique_ptr<DeviceSettingsProvider> settings;
    std::unique_ptr<DeviceProvider> legacy;
    std::unique_ptr<chrometest::ShellRig> rig;
    // Declared after rig and so destroyed before it, although a page in the rig was given its
    // address. cleanupTestCase() therefore has to drop the rig itself. It is also the one provider
    // that init() does not rebuild.
    VolumeSliderSettingsProvider slider;
    QPointer<FullscreenPlayerScreen> screen;

    // The spy is set up before the press because a command may finish within it. wait() sees only
    // later signals, so the count is looked at first. False means that no command ended in time.
    bool run(const std::function<void()> &press)
    {
        QSignalSpy finished(screen.data(), &FullscreenPlayerScreen::commandFinished);
        press();
        return finished.count() >= 1 || finished.wait(vhtest::waitBudget(3000));
    }
    // Call it after preparing the faults and the playback state that the page should meet on
    // opening. It waits for the transition to end, so that clicks and keys land on a page at rest.
    void open()
    {
        rig = std::make_unique<chrometest::ShellRig>(AppTheme::dark, QSize(402, 874));
        FullscreenPlayerScreen::Providers p{music.get(), connection.get(), settings.get(), &slider, legacy.get()};
        AppNavigator::push(rig->shell, [p] { return new FullscreenPlayerScreen(p); },
                           AppPushOptions().withChrome(AppRouteChrome::immersive).withRootNavigator(true));
        QTRY_VERIFY_WITH_TIMEOUT((screen = qobject_cast<FullscreenPlayerScreen *>(rig->root->currentRoute()->page())),
                                 ::vhtest::waitBudget(3000));
        QTRY_VERIFY_WITH_TIMEOUT(!rig->root->isTransitionRunning(), ::vhtest::waitBudget(3000));
    }
    // Searches the whole window by object name, for buttons that belong to a sheet and not to the
    // page. It gives null while the sheet is not there, so callers can poll with it.
    QWidget *sheetChild(const QString &key) const
    {
        return rig->window->findChild<QWidget *>(key);
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        config.profile = devicesim::CapabilityProfile::Legacy;
        config.songs = 6;
        sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(sim->start(&error), qPrintable(error));
        api.http().clearBonsoirDevice();
        api.http().setMdnsDevice(player());
        S::activate(QStringLiteral("en"));
    }
    void cleanupTestCase()
    {
        // Users go before what they point to: the page in the rig, then the providers, then the
        // WebSocket service they share. The simulator ends last, after the client has let go of
        // the player.
        rig.reset();
        legacy.reset();
        settings.reset();
        connection.reset();
        music.reset();
        ws.reset();
        api.http().clearMdnsDevice();
        sim.reset();
    }
    void init()
    {
        rig.reset();
        legacy.reset();
        settings.reset();
        connection.reset();
        music.reset();
        // A test that goes back to the shell may have cleared the app's player.
        api.http().clearBonsoirDevice();
        api.http().setMdnsDevice(player());
        // standbyConfirmed() leaves the simulator offline, so it is started again for whichever
        // test comes next.
        if (!sim->http().isListening()) {
            QString error;
            QVERIFY2(sim->start(&error), qPrintable(error));
        }
        sim->http().clearFaults();
        sim->http().clearRequests();
        sim->remote().keys.clear();
        sim->remote().webSocketKeys.clear();
        sim->remote().standby = false;
        sim->remote().goOfflineOnShutdown = false;
        sim->remote().refuseShutdown = false;
        sim->settings().reset(devicesim::SimSeries::networkPlayer);
        sim->playback().queue = {0, 1, 2};
        sim->playback().currentIndex = 0;
        sim->playback().setPlaying(false);
        ws = std::make_unique<WebSocketService>();
        // Keeps the service from reconnecting by itself, since httpFailureShowsTheMessage() needs
        // a page that has no WebSocket session to fall back on.
        ws->setAutoReconnectEnabled(false);
        music = std::make_unique<MusicProvider>(nullptr, ws.get());
        MdnsDeviceProvider::Services services;
        services.webSocket = ws.get();
        connection = std::make_unique<MdnsDeviceProvider>(services);
        // With false as the second argument the page counts as connected.
        // disconnectedSheetReconnects() passes true there to get the opposite.
        connection->setState(player(), false, true, true);
        settings = std::make_unique<DeviceSettingsProvider>(&api, ws.get());
        settings->setHttpMainConnectionChecker(DeviceSettingsProvider::httpMainConnectionCheckerFor(connection.get()));
        settings->bindAudioDevice(QStringLiteral("ip:") + kHost);
        legacy = std::make_unique<DeviceProvider>(nullptr, ws.get());
    }

    // The zones of the 255 pad: the disc edge, the centre square's edges and each angle boundary.
    void padZones_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QString>("zone");
        // The centre of the 255 square, and also the disc's radius. A point 80 off on both axes is
        // about 113 from the centre: inside the disc, but beyond the centre square, which reaches
        // 73 each way. So the four diagonal rows test the angle alone.
        const double c = 127.5;
        QTest::newRow("top of the disc") << QPointF(c, 0) << QStringLiteral("up");
        QTest::newRow("outside the disc (corner)") << QPointF(5, 5) << QString();
        // The rim counts as inside: this point is exactly 127.5 from the centre, while the corner
        // row at 5, 5 is about 173 away.
        QTest::newRow("right edge of the disc") << QPointF(255, c) << QStringLiteral("right");
        QTest::newRow("centre") << QPointF(c, c) << QString();
        // The square owns its left and top edges but not the right and bottom ones: x 54.5 still
        // belongs to the centre and gives no direction, while x 200.5 is already right.
        QTest::newRow("centre square left edge is inside") << QPointF(c - 73, c) << QString();
        QTest::newRow("centre square right edge is outside") << QPointF(c + 73, c) << QStringLiteral("right");
        QTest::newRow("centre square top edge is inside") << QPointF(c, c - 73) << QString();
        QTest::newRow("centre square bottom edge is outside") << QPointF(c, c + 73) << QStringLiteral("down");
        // Angles run clockwise from the right because y grows downwards, and each quarter owns the
        // boundary where it starts: right from -45, down from 45, left from 135, up from -135.
        QTest::newRow("-45 degrees is right") << QPointF(c + 80, c - 80) << QStringLiteral("right");
        QTest::newRow("45 degrees is down") << QPointF(c + 80, c + 80) << QStringLiteral("down");
        QTest::newRow("135 degrees is left") << QPointF(c - 80, c + 80) << QStringLiteral("left");
        QTest::newRow("-135 degrees is up") << QPointF(c - 80, c - 80) << QStringLiteral("up");
        QTest::newRow("180 degrees is left") << QPointF(2, c) << QStringLiteral("left");
    }
    void padZones()
    {
        QFETCH(QPointF, point);
        QFETCH(QString, zone);
        QCOMPARE(_DirectionalControlPad::_directionFromOffset(point), zone);
    }

    // One key per release, for the zone where the pointer is lifted; a centre start sends nothing.
    void padGestures()
    {
        _DirectionalControlPad pad;
        QStringList sent;
        pad.onDirection = [&](const QString &d) { sent << d; };
        pad.onOk = [&] { sent << QStringLiteral("ok"); };
        const QPointF up(127.5, 20), left(20, 127.5), right(235, 127.5), centre(127.5, 127.5);
        // The highlighted zone follows the pointer while nothing is sent; what counts is where it
        // is lifted. Moving from up to left gives a single left.
        pad._handlePointerDown(up);
        QCOMPARE(pad.pressedDirection(), QStringLiteral("up"));
        pad._handlePointerMove(left);
        QCOMPARE(pad.pressedDirection(), QStringLiteral("left"));
        QVERIFY(sent.isEmpty());
        pad._handlePointerUp(left);
        QCOMPARE(sent, QStringList{QStringLiteral("left")});
        QVERIFY(pad.pressedDirection().isEmpty());

        // A press that starts in the centre does not turn into a direction. Dragged out to the
        // right it highlights nothing and sends nothing, so the count stays at 1.
        pad._handlePointerDown(centre);
        pad._handlePointerMove(right);
        QVERIFY(pad.pressedDirection().isEmpty());
        pad._handlePointerUp(right);
        QCOMPARE(sent.size(), 1);

        pad._handlePointerDown(right);
        pad._handlePointerUp(QPointF(0, 0)); // lifted outside the disc
        pad._handlePointerDown(right);
        // A cancel gives up the pad without a key. If it kept the pad, the next press would be
        // ignored as a second pointer.
        pad._handlePointerCancel();
        QCOMPARE(sent.size(), 1);

        pad._handlePointerDown(centre);
        pad._handlePointerUp(centre);
        QCOMPARE(sent.last(), QStringLiteral("ok"));
        // A second pointer while one owns the pad is ignored.
        pad._handlePointerDown(up);
        pad._handlePointerDown(right);
        QCOMPARE(pad.pressedDirection(), QStringLiteral("up"));
        pad._handlePointerUp(up);
        QCOMPARE(sent.last(), QStringLiteral("up"));
    }

    // The window losing focus ends a held press without a key.
    void padPressEndsOnFocusLoss()
    {
        QWidget window;
        auto *pad = new _DirectionalControlPad(&window);
        QStringList sent;
        pad->onDirection = [&](const QString &d) { sent << d; };
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The point lies 117.5 above the centre, which is within the disc and beyond the centre
        // square, hence up.
        QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(127, 10));
        QCOMPARE(pad->pressedDirection(), QStringLiteral("up"));
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(&window, &deactivate);
        QVERIFY(!pad->hasActivePointer());
        // The press has already ended, so this release belongs to nothing and must not count as a
        // tap.
        QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(127, 10));
        QVERIFY(sent.isEmpty());
    }

    // Each control reaches the device as its command.
    void controlsReachTheDevice_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("recorded");
        for (const char *d : {"up", "down", "left", "right", "ok"})
            QTest::newRow(d) << QString::fromLatin1(d) << QStringLiteral("direction:") + QLatin1String(d);
        QTest::newRow("home") << QStringLiteral("remote-home") << QStringLiteral("system:home");
        QTest::newRow("back") << QStringLiteral("remote-back") << QStringLiteral("system:back");
        QTest::newRow("next") << QStringLiteral("remote-next") << QStringLiteral("action:next");
        QTest::newRow("previous") << QStringLiteral("remote-previous") << QStringLiteral("action:previous");
        QTest::newRow("play") << QStringLiteral("remote-play-pause") << QStringLiteral("action:play");
    }
    void controlsReachTheDevice()
    {
        QFETCH(QString, control);
        QFETCH(QString, recorded);
        // The transport is dimmed without a track, as songAndVolumeRows() shows, and the paused
        // state makes the play-pause button send play.
        music->setCurrentPlayingMusic(song(QStringLiteral("Echo River"), QStringLiteral("Blue Meridian")));
        music->setPlayingState(false);
        open();
        // Names that start with remote- are real buttons and are clicked; the others are pad
        // directions and go straight to the page's handler.
        QVERIFY(run([&] {
            if (control.startsWith(QLatin1String("remote-")))
                static_cast<QAbstractButton *>(screen->button(control))->click();
            else
                screen->_handleDirectionPress(control);
        }));
        // Transport commands are read from the request log by their action parameter, the other
        // keys from the simulator's own record. Comparing with a list of one also proves that no
        // second key arrived.
        if (recorded.startsWith(QLatin1String("action:"))) {
            const auto commands = sim->requests(QStringLiteral("/music/command"));
            QVERIFY(!commands.isEmpty());
            QCOMPARE(QStringLiteral("action:") + commands.last().queryValue(QStringLiteral("action")), recorded);
        } else {
            QCOMPARE(sim->remote().keys, QStringList{recorded});
        }
        QVERIFY2(screen->lastMessage().isEmpty(), qPrintable(screen->lastMessage()));
    }

    // HTTP refused and no WebSocket session: the red message names the key.
    void httpFailureShowsTheMessage()
    {
        open();
        devicesim::Fault broken = devicesim::Fault::withStatus(500);
        broken.remaining = 10;
        sim->setFault(QStringLiteral("/remote/key"), broken);
        QVERIFY(run([this] { screen->_handleDirectionPress(QStringLiteral("down")); }));
        // A single request: the failed key is not tried again over HTTP.
        QCOMPARE(sim->requests(QStringLiteral("/remote/key")).size(), 1);
        QCOMPARE(screen->lastMessage(), S::of(screen).sendDirectionCommandFailed(QStringLiteral("down")));
        QCOMPARE(screen->lastMessageColor(), QColor::fromRgba(0xFFE53935));
        QVERIFY(run([this] { screen->_handleLeftSideButtonPress(); }));
        QCOMPARE(screen->lastMessage(), S::of(screen).sendHomeCommandFailed());
    }

    // Without a usable link nothing is sent; power opens the disconnected sheet, whose Reconnect
    // leaves the user on the Device tab of a fresh shell.
    void disconnectedSheetReconnects()
    {
        open();
        // Only the provider's state changes. The simulator still runs, so its empty key list shows
        // that the page itself held the key back.
        connection->setState(player(), true, true, true);
        QVERIFY(!screen->statusConnected());
        QVERIFY(run([this] { screen->_handleDirectionPress(QStringLiteral("up")); }));
        QCOMPARE(screen->lastMessage(), S::of(screen).deviceNotConnectedPleaseConnect());
        QVERIFY(sim->remote().keys.isEmpty());
        static_cast<QAbstractButton *>(screen->button(QStringLiteral("remote-power")))->click();
        QTRY_VERIFY_WITH_TIMEOUT(sheetChild(QStringLiteral("remote-reconnect")), ::vhtest::waitBudget(3000));
        QTRY_VERIFY_WITH_TIMEOUT(!rig->root->isTransitionRunning(), ::vhtest::waitBudget(3000));
        MainTabView *oldShell = rig->shell;
        static_cast<QAbstractButton *>(sheetChild(QStringLiteral("remote-reconnect")))->click();
        QTRY_VERIFY_WITH_TIMEOUT(rig->root->routes().size() == 1, ::vhtest::waitBudget(3000));
        auto *shell = qobject_cast<MainTabView *>(rig->root->currentRoute()->page());
        QVERIFY(shell);
        QVERIFY(shell != oldShell);
        QCOMPARE(shell->currentIndex(), int(MainTabView::device));
        // The rig's pointer still names the old shell, which is no longer on the route stack.
        rig->shell = nullptr;
    }

    // Standby confirmed: the player is told, the older provider disconnects, the dot turns red.
    void standbyConfirmed()
    {
        open();
        sim->remote().goOfflineOnShutdown = true;
        QSignalSpy legacyChanged(legacy.get(), &DeviceProvider::changed);
        static_cast<QAbstractButton *>(screen->button(QStringLiteral("remote-power")))->click();
        // While connected, the power button opens the standby sheet; without a link the same
        // button leads to the one with Reconnect.
        QTRY_VERIFY_WITH_TIMEOUT(sheetChild(QStringLiteral("remote-standby-confirm")), ::vhtest::waitBudget(3000));
        QTRY_VERIFY_WITH_TIMEOUT(!rig->root->isTransitionRunning(), ::vhtest::waitBudget(3000));
        QSignalSpy finished(screen.data(), &FullscreenPlayerScreen::commandFinished);
        static_cast<QAbstractButton *>(sheetChild(QStringLiteral("remote-standby-confirm")))->click();
        QVERIFY(finished.count() >= 1 || finished.wait(vhtest::waitBudget(3000)));
        QVERIFY(sim->remote().standby);
        QVERIFY(legacyChanged.count() >= 1);
        QCOMPARE(screen->lastMessage(), S::of(screen).toastShutdownCommandSent());
        QVERIFY(!screen->statusConnected());
        QTRY_VERIFY_WITH_TIMEOUT(!sim->http().isListening(), ::vhtest::waitBudget(3000));
    }

    // Standby answered false: the red message, and the player stays connected.
    void standbyRefused()
    {
        open();
        sim->remote().refuseShutdown = true;
        // Calls the step behind the sheet directly. It is a coroutine, so it is started detached,
        // and run() waits for the signal that reports its end.
        QVERIFY(run([this] { runDetached(screen->_confirmShutdown(), QStringLiteral("standby")); }));
        QCOMPARE(screen->lastMessage(),
                 S::of(screen).toastShutdownCommandFailed());
        QCOMPARE(screen->lastMessageColor(), QColor::fromRgba(0xFFE53935));
        QVERIFY(screen->statusConnected());
    }

    // The keyboard: arrows on release, Enter, Backspace, Home, Space; Esc closes the page.
    void keys()
    {
        music->setCurrentPlayingMusic(song(QStringLiteral("Echo River"), QStringLiteral("Blue Meridian")));
        open();
        screen->setFocus();
        // Waits for the command to end after each key, so the four recorded keys come in the order
        // in which they were pressed.
        const auto key = [this](Qt::Key k) {
            QVERIFY(run([this, k] {
                QTest::keyPress(screen, k);
                QTest::keyRelease(screen, k);
            }));
        };
        key(Qt::Key_Right);
        key(Qt::Key_Return);
        key(Qt::Key_Backspace);
        key(Qt::Key_Home);
        QCOMPARE(sim->remote().keys, (QStringList{QStringLiteral("direction:right"), QStringLiteral("direction:ok"),
                                                  QStringLiteral("system:back"), QStringLiteral("system:home")}));
        const qsizetype before = sim->requests().size();
        key(Qt::Key_Space);
        QVERIFY(sim->requests().size() > before);
        QVERIFY(screen->lastMessage().isEmpty());
        // Esc closes the page instead of sending a command, so it bypasses run(). The page may be
        // deleted by the time of the check, hence the null test first.
        QTest::keyClick(screen, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(screen.isNull() || rig->root->routes().size() == 1, ::vhtest::waitBudget(3000));
    }

    // No track: the placeholders, transport dimmed; the volume at -64 dB; one refusal per press.
    void songAndVolumeRows()
    {
        // The player has nothing to report either.
        devicesim::Fault nothing = devicesim::Fault::withStatus(500);
        nothing.remaining = 10;
        // Set before open(), or the page could pick up the simulator's current song and the
        // placeholders would not be shown.
        sim->setFault(QStringLiteral("/music/current_playlist/current_playing"), nothing);
        open();
        QCOMPARE(screen->titleLabel()->text(), S::of(screen).noMusicPlaying());
        QCOMPARE(screen->artistText(), S::of(screen).threeHyphens());
        QVERIFY(!screen->transportEnabled());
        QCOMPARE(screen->titleLabel()->pauseMs(), 1000);
        nlohmann::ordered_json reported;
        // The level arrives as text. 40 is shown as -24 dB, which is 40 less 64.
        reported["currentVolume"] = "40";
        settings->_applyAudioStatusData(reported);
        QCOMPARE(screen->volumeSlider()->labelText(), QStringLiteral("-24 dB"));

        nlohmann::ordered_json locked;
        locked["currentAudioOutput"] = "COAX";
        locked["canAdjustVolume"] = false;
        locked["volumeLockReason"] = 1;
        // From here the volume is reported as locked, so a drag has to end in a refusal and not in
        // a command.
        settings->_applyAudioStatusData(locked);
        HorizontalVolumeControl *slide = screen->volumeSlider();
        const QPoint at(int(slide->xForValue(-10)), slide->height() / 2);
        QTest::mousePress(slide, Qt::LeftButton, {}, at);
        QVERIFY(!screen->lastMessage().isEmpty());
        const QString first = screen->lastMessage();
        // With the English catalogue active, the refusal must not contain Han characters.
        QVERIFY2(!first.contains(QRegularExpression(QStringLiteral("\\p{Han}"))), qPrintable(first));
        // Clears the text left by the press, so that a second refusal from the move or the release
        // would become visible.
        screen->_showErrorMessage(QString());
        QTest::mouseMove(slide, at + QPoint(20, 0));
        QTest::mouseRelease(slide, Qt::LeftButton, {}, at + QPoint(20, 0));
        QVERIFY(screen->lastMessage().isEmpty());
        // A request sent by the drag would arrive a little later, so the log is given time before
        // it is checked.
        QTest::qWait(50);
        QVERIFY(sim->requests(QStringLiteral("/settings/command")).isEmpty());
    }
};

VH_TEST_CLASS(FullscreenPlayerScreenTest)
#include "fullscreen_player_screen_test.moc"

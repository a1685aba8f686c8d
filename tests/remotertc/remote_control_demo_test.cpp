#include "../ui/root_test_support.h"

#include "generated/l10n/app_localizations.h"
#include "plugins/webrtc/gst_webrtc_plugin.h"
#include "kit/navigation/navigator.h"
#include "screens/device/device_screen.h"
#include "screens/device/device_screen_hooks.h"
#include "screens/discover/discover_screen.h"
#include "screens/home/home_screen.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/home/home_feature_shortcut_grid.h"
#include "screens/shell/main_tab_view.h"
#include "remote_test_support.h"
#include "remotertc/providers/remote_control_provider.h"
#include "remotertc/screens/remote_control_screen.h"
#include "remotertc/screens/volume_control.h"
#include "remotertc/widgets/aligned_rtc_video_view.h"
#include "support/coro_test.h"
#include "support/test_support.h"

#include "sim_music_routes.h"
#include "sim_screen_mirror.h"
#include "sim_ws_behaviour.h"

#include "generated/l10n/app_localizations.h"
#include "sim_storage_routes.h"
#include "support/shot_png.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;
using roottest::waitFor;

// The whole app against the simulated player and its real WebRTC sender, in a network namespace
// of its own: the Device tab's mirroring action opens the player's screen, a click lands at the
// sender at the player's coordinate, the mouse's back button reaches it as the back key, the
// settings dialog's high profile and the panel's volume plus reach the player, and End casting
// stops the player's screen and closes the page.
namespace {

const QString kRemoteControlDemoHost = QStringLiteral("127.0.44.86");
const QString kSn = QStringLiteral("VLMDEMO086");

RemoteControlScreen *remotePage(MyApp *app)
{
    Route *top = app->rootNavigator()->currentRoute();
    if (!top || top->settings().name != QLatin1String("remote_control") || !top->page())
        return nullptr;
    if (auto *page = qobject_cast<RemoteControlScreen *>(top->page()))
        return page;
    return top->page()->findChild<RemoteControlScreen *>();
}

QCoro::Task<> walk()
{
    auto sim = roottest::startSim(kRemoteControlDemoHost, kSn);
    devicesim::installMusicRoutes(*sim); // the library the home tab reads, as the simulator program serves it
    devicesim::SimScreenMirror mirror(sim.get());
    // A player whose touch space is wider than the picture it sends: the click is mapped into it.
    devicesim::SimScreenMirror::Script script;
    script.touchSize = devicesim::SimScreenMirror::TouchSize::Wide2400;
    mirror.setScript(script);
    devicesim::SimWebSocketBehaviour behaviour(sim.get());
    roottest::saveLastDevice(kRemoteControlDemoHost, kSn);
    GstWebRtcPlugin plugin;
    roottest::RootRig rig(roottest::fastTimings(), true);
    rig.window->resize(1280, 720);
    rig.app->remoteControlProvider()->setWebRtcPlugin(&plugin);
    const bool shown = co_await waitFor([&] { return rig.app->rootNavigator()->currentRoute() != nullptr; }, 20s);
    VH_CO_VERIFY(shown);
    const bool connected = co_await waitFor([&] { return rig.app->isHttpMainPathUsable(); }, 20s);
    VH_CO_VERIFY(connected);
    const bool settled = co_await waitFor([&] { return !rig.app->isConnectingDialogVisible(); }, 5s);
    VH_CO_VERIFY(settled);

    // The Device tab's mirroring action, as its option runs it.
    const auto &start = DeviceScreenHooks::startScreenMirroring();
    VH_CO_VERIFY(bool(start));
    // The user taps the Device tab.
    MainTabView *shell = rig.app->findChild<MainTabView *>();
    VH_CO_VERIFY(shell != nullptr);
    shell->handleBottomTabTap(int(shell->visibleTabPageIndices().indexOf(MainTabView::device)));
    DeviceScreen *deviceTab = nullptr;
    const bool tab = co_await waitFor([&] { return (deviceTab = qobject_cast<DeviceScreen *>(shell->tabRootPage(MainTabView::device))); }, 5s);
    VH_CO_VERIFY(tab);
    VH_CO_COMPARE(start(deviceTab), std::nullopt);
    const bool opened = co_await waitFor([&] { return remotePage(rig.app) != nullptr; }, 10s);
    VH_CO_VERIFY(opened);
    QPointer<RemoteControlScreen> page = remotePage(rig.app);
    const bool picture = co_await waitFor([&] {
        return page && page->phaseName() == QLatin1String("video") && page->videoView()->framesRendered() > 2
            && page->provider()->touchReady();
    }, 30s);
    VH_CO_VERIFY(picture);
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/remote"));
    QDir().mkpath(dir);
    vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("demo_walk_mirrored.png")));
    // Every request of the app found its answer: no notice about the player's firmware.
    VH_CO_COMPARE(rig.lines.filter(QStringLiteral("[ApiCompatibility] show firmware")), QStringList());

    // A click in the middle of the picture.
    AlignedRTCVideoView *view = page->videoView();
    const QRectF picRect = view->pictureRect();
    const QPoint middle = picRect.center().toPoint();
    QTest::mousePress(view, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(view, Qt::LeftButton, {}, middle, 60);
    const bool landed = co_await waitFor([&] {
        for (const QString &m : mirror.channelMessages())
            if (m.contains(QStringLiteral("\"touch_stream\"")) && m.contains(QStringLiteral("\"up\"")))
                return true;
        return false;
    }, 10s);
    VH_CO_VERIFY(landed);
    Json down;
    for (const QString &m : mirror.channelMessages())
        if (m.contains(QStringLiteral("\"touch_stream\"")) && m.contains(QStringLiteral("\"down\""))) {
            down = Json::parse(m.toStdString());
            break;
        }
    const double w = page->provider()->deviceTouchWidth();
    const double h = page->provider()->deviceTouchHeight();
    VH_CO_COMPARE(w, 2400.0);
    VH_CO_COMPARE(h, 1080.0);
    VH_CO_VERIFY(std::abs(down.value("x", -1.0) - w / 2) <= w / picRect.width() + 1);
    VH_CO_VERIFY(std::abs(down.value("y", -1.0) - h / 2) <= h / picRect.height() + 1);

    // The mouse's back button.
    QTest::mousePress(view, Qt::BackButton, {}, middle);
    const bool back = co_await waitFor([&] {
        for (const QString &m : mirror.channelMessages())
            if (m.contains(QStringLiteral("\"back_key\"")))
                return true;
        return false;
    }, 10s);
    VH_CO_VERIFY(back);

    // The panel's Menu: the settings dialog, the high profile picked. This player is not an
    // atomic one, so the four commands follow instead of a restart.
    page->_togglePanelMinimized();
    auto *menu = page->findChild<QAbstractButton *>(QStringLiteral("remote-menu"));
    VH_CO_VERIFY(menu && menu->isVisible() && menu->isEnabled());
    const auto updates = [&] { return mirror.operates().filter(QStringLiteral("UpdateDevice")); };
    const QStringList updatesBefore = updates();
    const int startsBefore = int(mirror.operates().count(QStringLiteral("start_webrtc")));
    menu->click();
    QAbstractButton *high = nullptr;
    const bool dialogShown = co_await waitFor([&] {
        high = rig.window->findChild<QAbstractButton *>(QStringLiteral("remote-profile-high"));
        return high && high->isVisible();
    }, 10s);
    VH_CO_VERIFY(dialogShown);
    // The card names its level in the user's words, not by its id.
    VH_CO_COMPARE(high->text(), S::of(high).remoteProfileHigh());
    high->click();
    const bool updated = co_await waitFor([&] { return updates().size() >= updatesBefore.size() + 4; }, 10s);
    VH_CO_VERIFY(updated);
    VH_CO_COMPARE(updates().mid(updatesBefore.size()),
                  QStringList({QStringLiteral("UpdateDeviceResolution"), QStringLiteral("UpdateDeviceFrameRate"),
                               QStringLiteral("UpdateDeviceVideoBitrate"), QStringLiteral("UpdateDeviceVideoQp")}));
    VH_CO_COMPARE(int(mirror.operates().count(QStringLiteral("start_webrtc"))), startsBefore);
    QPointer<QWidget> dialog = rig.window->findChild<QWidget *>(QStringLiteral("remote-settings-dialog"));
    VH_CO_VERIFY(dialog);
    QTest::keyClick(high, Qt::Key_Escape);
    const bool dialogClosed = co_await waitFor([&] { return (!dialog || !dialog->isVisible()) && remotePage(rig.app) == page; }, 10s);
    VH_CO_VERIFY(dialogClosed);

    // The panel's Volume, then plus: the player is told its new volume.
    QStringList volumeCommands;
    const auto recordVolume = [&](const QByteArray &text) {
        const Json m = Json::parse(text.toStdString(), nullptr, false);
        if (m.is_object() && m.value("operate", std::string()) == "changeVolume")
            volumeCommands << QString::fromStdString(m.value("volume_value", std::string()));
    };
    const QMetaObject::Connection overWs = QObject::connect(sim.get(), &devicesim::DeviceSimulator::webSocketMessage, sim.get(),
                                                            [&](const QString &text) { recordVolume(text.toUtf8()); });
    const QMetaObject::Connection overHttp = QObject::connect(&sim->http(), &devicesim::SimHttpServer::requestReceived, sim.get(),
                                                              [&](const devicesim::RecordedRequest &r) {
                                                                  if (r.path == QLatin1String("/settings/command"))
                                                                      recordVolume(r.body);
                                                              });
    auto *volume = page->findChild<QAbstractButton *>(QStringLiteral("remote-volume"));
    VH_CO_VERIFY(volume && volume->isVisible());
    volume->click();
    const bool sliderShown = co_await waitFor([&] { return page->_showVolumeSlider; }, 10s);
    VH_CO_VERIFY(sliderShown);
    auto *slider = page->findChild<remotescreen::VolumeControl *>();
    VH_CO_VERIFY(slider && slider->isVisible());
    const double before = page->_currentVolume;
    slider->plus->click();
    const bool volumeSent = co_await waitFor([&] { return !volumeCommands.isEmpty(); }, 10s);
    QObject::disconnect(overWs);
    QObject::disconnect(overHttp);
    VH_CO_VERIFY(volumeSent);
    VH_CO_VERIFY(volumeCommands.constLast().toDouble() > before);

    // End casting: the player is told with the session's id, the page closes.
    const QString session = mirror.currentSessionId();
    QTest::keyClick(page, Qt::Key_Escape);
    const bool closed = co_await waitFor([&] { return !page; }, 10s);
    VH_CO_VERIFY(closed);
    const bool stopped = co_await waitFor([&] { return mirror.operates().contains(QStringLiteral("stop_screen_controller")); }, 10s);
    VH_CO_VERIFY(stopped);
    bool withId = false;
    for (const Json &m : mirror.received())
        if (m.value("operate", std::string()) == "stop_screen_controller")
            withId = QString::fromStdString(m.value("session_id", std::string())) == session;
    VH_CO_VERIFY(withId);
    // The player's realtime session, asked for by the page, is given back.
    const bool released = co_await waitFor([&] { return !rig.app->mdnsDeviceProvider()->realtime().isRealtimeSessionRequested(); }, 10s);
    VH_CO_VERIFY(released);
}

// The messages shown over the app while the player's screen is up: toasts and snack bars.
QStringList shownNotices(QWidget *window)
{
    QStringList out;
    for (const _ToastWidget *toast : window->findChildren<_ToastWidget *>())
        if (toast->isVisible())
            out << toast->message();
    for (const SnackBar *bar : window->findChildren<SnackBar *>())
        if (bar->isVisible())
            out << bar->message();
    return out;
}

// Waits for the mirrored picture, saves the window, then ends casting with the panel's button.
QCoro::Task<bool> mirroredThenEnded(roottest::RootRig &rig, devicesim::SimScreenMirror &mirror, const QString &shot)
{
    const bool opened = co_await waitFor([&] { return remotePage(rig.app) != nullptr; }, 15s);
    if (!opened)
        co_return false;
    QPointer<RemoteControlScreen> page = remotePage(rig.app);
    const bool picture = co_await waitFor([&] {
        return page && page->phaseName() == QLatin1String("video") && page->videoView()->framesRendered() > 2 && page->provider()->touchReady();
    }, 30s);
    if (!picture)
        co_return false;
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/remote"));
    QDir().mkpath(dir);
    vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(shot));
    // The panel unfolds from its button; End casting closes the page.
    page->_togglePanelMinimized();
    auto *end = page->findChild<QAbstractButton *>(QStringLiteral("remote-end-casting"));
    if (!end || !end->isVisible())
        co_return false;
    end->click();
    const bool closed = co_await waitFor([&] { return !page; }, 10s);
    if (!closed)
        co_return false;
    const bool stopped = co_await waitFor([&] { return mirror.operates().contains(QStringLiteral("stop_screen_controller")); }, 10s);
    if (!stopped)
        co_return false;
    co_return co_await waitFor([&] { return !rig.app->mdnsDeviceProvider()->realtime().isRealtimeSessionRequested(); }, 10s);
}

// Home's Cast shortcut, then a streaming app launched from Discover: each opens the player's
// screen, and leaving gives the player's realtime session back.
QCoro::Task<> castAndLaunch()
{
    auto sim = roottest::startSim(kRemoteControlDemoHost, kSn);
    devicesim::installMusicRoutes(*sim); // the library the home tab reads, as the simulator program serves it
    devicesim::SimScreenMirror mirror(sim.get());
    devicesim::SimWebSocketBehaviour behaviour(sim.get());
    roottest::saveLastDevice(kRemoteControlDemoHost, kSn);
    GstWebRtcPlugin plugin;
    roottest::RootRig rig(roottest::fastTimings(), true);
    rig.window->resize(1280, 720);
    rig.app->remoteControlProvider()->setWebRtcPlugin(&plugin);
    const bool shown = co_await waitFor([&] { return rig.app->rootNavigator()->currentRoute() != nullptr; }, 20s);
    VH_CO_VERIFY(shown);
    const bool connected = co_await waitFor([&] { return rig.app->isHttpMainPathUsable(); }, 20s);
    VH_CO_VERIFY(connected);
    const bool settled = co_await waitFor([&] { return !rig.app->isConnectingDialogVisible(); }, 5s);
    VH_CO_VERIFY(settled);
    MainTabView *shell = rig.app->findChild<MainTabView *>();
    VH_CO_VERIFY(shell != nullptr);

    // Home: the Cast shortcut.
    HomeScreen *home = nullptr;
    const bool homeShown = co_await waitFor([&] { return (home = qobject_cast<HomeScreen *>(shell->tabRootPage(MainTabView::home))); }, 10s);
    VH_CO_VERIFY(homeShown);
    QAbstractButton *cast = nullptr;
    const bool castShown = co_await waitFor([&] {
        for (auto *grid : home->findChildren<HomeFeatureShortcutGrid *>())
            if ((cast = grid->tile(QStringLiteral("screenMirroring"))))
                return true;
        return false;
    }, 10s);
    VH_CO_VERIFY(castShown);
    vhtest::saveShot(rig.window->grab(), QDir(QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/remote"))).filePath(QStringLiteral("demo_home.png")));
    cast->click();
    const bool fromHome = co_await mirroredThenEnded(rig, mirror, QStringLiteral("demo_home_cast_mirrored.png"));
    VH_CO_VERIFY(fromHome);
    // Every request of the app found its answer: no notice about the player's firmware.
    VH_CO_COMPARE(rig.lines.filter(QStringLiteral("[ApiCompatibility] show firmware")), QStringList());
    VH_CO_VERIFY(!shownNotices(rig.window.get()).contains(S::of(home).deviceFirmwareTooOldForFeature()));

    // Discover: a streaming app of the player, launched, then its screen.
    co_await QCoro::sleepFor(std::chrono::milliseconds(600)); // the restore wait after the page closed
    shell->handleBottomTabTap(int(shell->visibleTabPageIndices().indexOf(MainTabView::discover)));
    DiscoverScreen *discover = nullptr;
    const bool discoverShown = co_await waitFor([&] { return (discover = qobject_cast<DiscoverScreen *>(shell->tabRootPage(MainTabView::discover))); }, 10s);
    VH_CO_VERIFY(discoverShown);
    // The player's own music app, first in the streaming list.
    const QString appName = QStringLiteral("Velmora Music");
    QWidget *row = nullptr;
    const bool tile = co_await waitFor([&] {
        row = discover->tileFor(DiscoverScreen::SubTab::streaming, appName);
        return row && row->isVisible();
    }, 15s);
    vhtest::saveShot(rig.window->grab(), QDir(QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/remote"))).filePath(QStringLiteral("demo_discover.png")));
    VH_CO_VERIFY(tile);
    const int stopsBefore = int(mirror.operates().count(QStringLiteral("stop_screen_controller")));
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    const bool launched = co_await waitFor([&] { return !sim->storage().launched.isEmpty(); }, 10s);
    VH_CO_VERIFY(launched);
    VH_CO_VERIFY(sim->storage().launched.constFirst().startsWith(appName + u'|'));
    const bool fromDiscover = co_await mirroredThenEnded(rig, mirror, QStringLiteral("demo_discover_launch_mirrored.png"));
    VH_CO_VERIFY(fromDiscover);
    VH_CO_COMPARE(int(mirror.operates().count(QStringLiteral("stop_screen_controller"))), stopsBefore + 1);
    vhtest::saveShot(rig.window->grab(), QDir(QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/remote"))).filePath(QStringLiteral("demo_discover_after.png")));
}

} // namespace

class RemoteControlDemoTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deviceTabToMirroredScreen()
    {
        if (!remotetest::isolatedNetwork())
            QSKIP("runs only inside a network namespace with loopback alone");
        vhtest::runCoro(walk, vhtest::waitBudget(90000));
    }
    void homeCastAndDiscoverLaunch()
    {
        if (!remotetest::isolatedNetwork())
            QSKIP("runs only inside a network namespace with loopback alone");
        vhtest::runCoro(castAndLaunch, vhtest::waitBudget(120000));
    }
};

VH_TEST_CLASS(RemoteControlDemoTest)

#include "remote_control_demo_test.moc"

#include "../ui/root_test_support.h"

#include "plugins/webrtc/gst_webrtc_plugin.h"
#include "presentation/navigation/navigator.h"
#include "presentation/screens/device/device_screen.h"
#include "presentation/screens/device/device_screen_hooks.h"
#include "presentation/screens/shell/main_tab_view.h"
#include "remote_test_support.h"
#include "remotertc/providers/remote_control_provider.h"
#include "remotertc/screens/remote_control_screen.h"
#include "remotertc/widgets/aligned_rtc_video_view.h"
#include "support/coro_test.h"
#include "support/test_support.h"

#include "sim_screen_mirror.h"
#include "sim_ws_behaviour.h"

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;
using roottest::waitFor;

// The whole app against the simulated player and its real WebRTC sender, in a network namespace
// of its own: the Device tab's mirroring action opens the player's screen, a click lands at the
// sender at the player's coordinate, the mouse's back button reaches it as the back key, and End
// casting stops the player's screen and closes the page.
namespace {

const QString kHost = QStringLiteral("127.0.0.86");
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
    auto sim = roottest::startSim(kHost, kSn);
    devicesim::SimScreenMirror mirror(sim.get());
    devicesim::SimWebSocketBehaviour behaviour(sim.get());
    roottest::saveLastDevice(kHost, kSn);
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
    rig.window->grab().save(QDir(dir).filePath(QStringLiteral("demo_walk_mirrored.png")));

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
    VH_CO_VERIFY(w > 0 && h > 0);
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
    const bool released = co_await waitFor([&] { return !rig.app->mdnsDeviceProvider()->isRealtimeSessionRequested(); }, 10s);
    VH_CO_VERIFY(released);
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
};

VH_TEST_CLASS(RemoteControlDemoTest)

#include "remote_control_demo_test.moc"

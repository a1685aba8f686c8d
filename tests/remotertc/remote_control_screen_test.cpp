#include "remote_page_rig.h"

#include "core/constants/preference_keys.h"
#include "core/utils/preferences_utils.h"
#include "data/services/device_clients.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"
#include "generated/l10n/app_localizations.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "sim_settings_routes.h"

using Json = nlohmann::ordered_json;
using remotetest::PageRig;
using remotetest::waitUntil;

// The remote page against the simulator's WebSocket and the scripted WebRTC stack: the start and
// its configuration, the picture, touch at the player's coordinates, back key, text, the quality
// profiles, ending the session, a failed start and the volume ramp.
namespace {

const QString kRemoteControlScreenHost = QStringLiteral("127.0.146.1");
const QString kAtomicHost = QStringLiteral("127.0.146.2");
quint16 nextPort()
{
    static quint16 port = 5460;
    return port++;
}

QList<Json> operates(const remotetest::ProviderRig &rig, const char *prefix)
{
    QList<Json> out;
    for (const Json &m : rig.received)
        if (QString::fromStdString(m.value("operate", std::string())).startsWith(QLatin1String(prefix)))
            out << m;
    return out;
}

Json parse(const QString &text)
{
    return Json::parse(text.toStdString());
}

QCoro::Task<> startsAndOperates()
{
    PreferencesUtils::instance().setString(QString::fromLatin1(PreferenceKeys::remoteControlAutoProfileId), QStringLiteral("standard"));
    PageRig p(kRemoteControlScreenHost, nextPort());
    const bool live = co_await p.streaming();
    VH_CO_VERIFY(live);
    // The start carried the standard profile fitted to the player; 20 fps on a player that is not atomic.
    VH_CO_COMPARE(p.rig.starts.size(), 1);
    const Json start = p.rig.starts.constFirst().value("config", Json::object());
    VH_CO_COMPARE(start.value("capture_fps", 0), 20);
    VH_CO_COMPARE(start.value("qp", 0), 30);
    VH_CO_COMPARE(start.value("bitrate_bps", qint64(0)), qint64(4500000));
    const bool painted = co_await waitUntil([&] { return p.page->videoView()->framesRendered() >= 1; });
    VH_CO_VERIFY(painted);
    co_await p.rig.advance(2000);
    const bool acked = co_await waitUntil([&] { return p.rig.count("first_frame_rendered") == 3; });
    VH_CO_VERIFY(acked);

    // A click in the middle of the picture lands in the middle of the player's touch space.
    auto *view = p.page->videoView();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(640, 360));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(640, 360), 40);
    const bool touched = co_await waitUntil([&] { return p.sentOnChannel(QStringLiteral("touch_stream")).size() >= 2; });
    VH_CO_VERIFY(touched);
    const Json down = parse(p.sentOnChannel(QStringLiteral("touch_stream")).constFirst());
    VH_CO_COMPARE(down.value("action", std::string()), std::string("down"));
    VH_CO_COMPARE(down.value("x", 0.0), 960.0);
    VH_CO_COMPARE(down.value("y", 0.0), 540.0);

    // The mouse's back button is the player's back key.
    QTest::mousePress(view, Qt::BackButton, {}, QPoint(100, 100));
    const bool back = co_await waitUntil([&] { return !p.sentOnChannel(QStringLiteral("back_key")).isEmpty(); });
    VH_CO_VERIFY(back);

    // Typing reaches the player's focused field as the whole text; a new field starts empty.
    p.rig.deviceChannel(p.channel, {{"type", "input_focus"}, {"field_id", "search"}});
    const bool focused = co_await waitUntil([&] { return p.page->inputField()->hasFocus(); });
    VH_CO_VERIFY(focused);
    QTest::keyClicks(p.page->inputField(), QStringLiteral("ab"));
    const QStringList texts = p.sentOnChannel(QStringLiteral("input_text"));
    VH_CO_COMPARE(texts.size(), 2);
    VH_CO_COMPARE(parse(texts.constLast()).value("text", std::string()), std::string("ab"));
    p.rig.deviceChannel(p.channel, {{"type", "input_focus"}, {"field_id", "title"}});
    VH_CO_VERIFY(p.page->inputField()->text().isEmpty());
    VH_CO_COMPARE(p.sentOnChannel(QStringLiteral("input_text")).size(), 2); // the clear sends nothing

    // Background and back with a healthy stream: the picture is kept and re-attached, nothing restarts.
    p.page->didChangeAppLifecycleState(Qt::ApplicationHidden);
    VH_CO_VERIFY(!p.rig.provider.appInForeground());
    VH_CO_COMPARE(p.page->phaseName(), QStringLiteral("video")); // the kept picture under the badge
    VH_CO_VERIFY(p.page->_isConnecting);
    p.page->didChangeAppLifecycleState(Qt::ApplicationActive);
    p.page->didChangeAppLifecycleState(Qt::ApplicationActive); // a second report queues one more pass
    const bool resumed = co_await waitUntil([&] { return !p.page->_isConnecting && !p.page->_foregroundResumeRunning; });
    VH_CO_VERIFY(resumed);
    VH_CO_VERIFY(p.rig.provider.appInForeground());
    VH_CO_COMPARE(p.rig.starts.size(), 1);

    // The high profile: the four commands, in this order, with the player's shape (once the
    // start's own settings sync is behind).
    const bool synced = co_await waitUntil([&] { return p.page->_initialSettingsSynced && operates(p.rig, "UpdateDevice").size() >= 4; });
    VH_CO_VERIFY(synced);
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    p.rig.received.clear();
    p.page->_applyAutoProfile(remotescreen::findAutoProfileById(QStringLiteral("high")));
    const bool sent = co_await waitUntil([&] { return operates(p.rig, "UpdateDevice").size() == 4; });
    VH_CO_VERIFY(sent);
    const QList<Json> updates = operates(p.rig, "UpdateDevice");
    VH_CO_COMPARE(updates[0].value("operate", std::string()), std::string("UpdateDeviceResolution"));
    VH_CO_COMPARE(updates[0].value("width", 0), 1792);
    VH_CO_COMPARE(updates[0].value("height", 0), 1008);
    VH_CO_COMPARE(updates[0].value("screen_casting", 0), 2);
    VH_CO_COMPARE(updates[1].value("capture_fps", 0), 20);
    VH_CO_COMPARE(updates[2].value("bitrate_bps", qint64(0)), qint64(6000000));
    VH_CO_COMPARE(updates[3].value("qp", 0), 28);
    VH_CO_COMPARE(PreferencesUtils::instance().getString(QString::fromLatin1(PreferenceKeys::remoteControlAutoProfileId)),
                  std::optional<QString>(QStringLiteral("high")));
    VH_CO_COMPARE(p.rig.starts.size(), 1); // no restart on this player

    // End casting: the stop command with the session id, the session stopped, the page gone.
    const QString session = p.rig.session();
    QTest::keyClick(p.page, Qt::Key_Escape);
    const bool closed = co_await waitUntil([&] { return !p.page; });
    VH_CO_VERIFY(closed);
    const QList<Json> stops = operates(p.rig, "stop_screen_controller");
    VH_CO_COMPARE(stops.size(), 1);
    VH_CO_COMPARE(QString::fromStdString(stops.constFirst().value("session_id", std::string())), session);
    const bool stopped = co_await waitUntil([&] { return p.rig.provider.state() == RemoteControlState::disconnected; });
    VH_CO_VERIFY(stopped);
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    VH_CO_COMPARE(operates(p.rig, "stop_screen_controller").size(), 1); // no second one from the page's end
}

// A press released over a bar cancels; a picture of another shape keeps the player's touch space.
QCoro::Task<> touchOverBars()
{
    PageRig p(kRemoteControlScreenHost, nextPort(), QSize(1280, 800));
    const bool live = co_await p.streaming(1280, 576, true, 2400, 1080);
    VH_CO_VERIFY(live);
    auto *view = p.page->videoView();
    // 1280 x 576 in 1280 x 800: bars of 112 above and below.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(640, 400));
    QTest::mouseMove(view, QPoint(640, 790), 40);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(640, 790), 40);
    const bool ended = co_await waitUntil([&] { return p.sentOnChannel(QStringLiteral("touch_stream")).size() >= 2; });
    VH_CO_VERIFY(ended);
    const QStringList events = p.sentOnChannel(QStringLiteral("touch_stream"));
    const Json first = parse(events.constFirst());
    VH_CO_COMPARE(first.value("x", 0.0), 1200.0);
    VH_CO_COMPARE(first.value("y", 0.0), 540.0);
    VH_CO_COMPARE(parse(events.constLast()).value("action", std::string()), std::string("cancel"));
}

// On an atomic player a profile is a restart. The player's touch size, learnt while connecting,
// reshapes the profile: that restart waits for the first picture, then runs once.
QCoro::Task<> atomicProfiles()
{
    PreferencesUtils::instance().setString(QString::fromLatin1(PreferenceKeys::remoteControlAutoProfileId), QStringLiteral("standard"));
    PageRig p(kAtomicHost, nextPort());
    p.rig.behaviour.setProductInfoFields(QStringLiteral("rk3576"), QStringLiteral("Low_Latency"), 2);
    const bool ws = co_await p.rig.connectWebSocket();
    VH_CO_VERIFY(ws);
    const auto info = co_await p.rig.ws.resolveDeviceProductInfo();
    VH_CO_VERIFY(info.has_value());
    VH_CO_VERIFY(p.rig.provider.supportsAtomicScreenMirrorConfig());
    VH_CO_VERIFY(p.open());
    const bool answered = co_await waitUntil([&] { return !p.rig.plugin.connections.isEmpty() && !p.rig.pc().localDescription.isEmpty(); });
    VH_CO_VERIFY(answered);
    VH_CO_COMPARE(p.rig.starts.constFirst()["config"].value("capture_fps", 0), 30); // the profile's own rate
    VH_CO_COMPARE(p.rig.starts.constFirst()["config"].value("height", 0), 640);    // shape not known yet
    p.channel = p.rig.connectMedia();
    const bool attached = co_await waitUntil([&] { return p.page->renderer()->source() != nullptr; });
    VH_CO_VERIFY(attached);
    p.rig.deviceChannel(p.channel, {{"type", "touch_ready"}, {"width", 1920}, {"height", 1080}});
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    VH_CO_COMPARE(p.rig.starts.size(), 1); // nothing restarts while connecting
    p.frames()->deliver(remotetest::testFrame(1280, 640));
    const bool reshaped = co_await waitUntil([&] { return p.rig.starts.size() == 2; });
    VH_CO_VERIFY(reshaped);
    VH_CO_COMPARE(p.rig.lastReason(), QStringLiteral("profile_changed_while_connecting"));
    VH_CO_COMPARE(p.rig.starts.constLast()["config"].value("height", 0), 720);
    const bool rebuilt = co_await waitUntil([&] { return !p.rig.pc().localDescription.isEmpty(); });
    VH_CO_VERIFY(rebuilt);
    p.channel = p.rig.connectMedia();
    const bool attachedAgain = co_await waitUntil([&] { return p.page->renderer()->source() == p.rig.provider.remoteStream(); });
    VH_CO_VERIFY(attachedAgain);
    p.frames()->deliver(remotetest::testFrame(1280, 720));
    const bool live = co_await waitUntil([&] { return p.rig.provider.state() == RemoteControlState::streaming && !p.rig.provider.isRestarting(); });
    VH_CO_VERIFY(live);
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    VH_CO_COMPARE(p.rig.starts.size(), 2);

    p.rig.received.clear();
    p.page->_applyAutoProfile(remotescreen::findAutoProfileById(QStringLiteral("high")));
    const bool restarted = co_await waitUntil([&] { return p.rig.starts.size() == 3; });
    VH_CO_VERIFY(restarted);
    VH_CO_COMPARE(p.rig.lastReason(), QStringLiteral("profile_changed_high"));
    VH_CO_COMPARE(p.rig.starts.constLast()["config"].value("width", 0), 1792);
    VH_CO_COMPARE(p.rig.starts.constLast()["config"].value("height", 0), 1008);
    VH_CO_VERIFY(operates(p.rig, "UpdateDevice").isEmpty());

    // Back from the background on this player: a fresh session even from a healthy stream.
    const bool third = co_await waitUntil([&] { return !p.rig.pc().localDescription.isEmpty(); });
    VH_CO_VERIFY(third);
    p.channel = p.rig.connectMedia();
    const bool attachedThird = co_await waitUntil([&] { return p.page->renderer()->source() == p.rig.provider.remoteStream(); });
    VH_CO_VERIFY(attachedThird);
    p.frames()->deliver(remotetest::testFrame(1792, 1008));
    const bool streamingAgain = co_await waitUntil([&] { return p.rig.provider.state() == RemoteControlState::streaming && !p.rig.provider.isRestarting(); });
    VH_CO_VERIFY(streamingAgain);
    p.page->didChangeAppLifecycleState(Qt::ApplicationHidden);
    p.page->didChangeAppLifecycleState(Qt::ApplicationActive);
    const bool refreshed = co_await waitUntil([&] { return p.rig.starts.size() == 4; });
    VH_CO_VERIFY(refreshed);
    VH_CO_COMPARE(p.rig.lastReason(), QStringLiteral("foreground_surface_refresh"));
}

// A start the player cannot take: the reason in the user's language, the dialog, Retry.
QCoro::Task<> failedStart()
{
    VH_CO_VERIFY(S::activate(QStringLiteral("en")));
    PageRig p(kRemoteControlScreenHost, nextPort());
    VH_CO_VERIFY(p.open()); // no WebSocket
    const bool failed = co_await waitUntil([&] { return p.page && p.page->phaseName() == QLatin1String("error"); });
    VH_CO_VERIFY(failed);
    VH_CO_COMPARE(p.page->_errorMessage, std::optional<QString>(QStringLiteral("设备未连接，请先在主页面连接设备")));
    auto *text = p.page->findChild<QLabel *>(QStringLiteral("remote-status-text"));
    VH_CO_COMPARE(text->text(), QStringLiteral("Device not connected. Please connect the device on the home page first"));
    const bool dialog = co_await waitUntil([&] { return p.window->findChild<QWidget *>(QStringLiteral("remote-troubleshooting-dialog")) != nullptr; });
    VH_CO_VERIFY(dialog);
    auto *info = p.window->findChild<QLabel *>(QStringLiteral("remote-troubleshooting-error"));
    VH_CO_COMPARE(info->text(), QStringLiteral("Error info: Device not connected. Please connect the device on the home page first"));
    // Retry once the player is reachable.
    const bool ws = co_await p.rig.connectWebSocket();
    VH_CO_VERIFY(ws);
    auto *retry = p.window->findChild<QAbstractButton *>(QStringLiteral("remote-troubleshooting-retry"));
    retry->click();
    const bool again = co_await waitUntil([&] { return p.rig.starts.size() == 1; });
    VH_CO_VERIFY(again);
}

// The ramp on an injected frame clock: 14 dB a second while the press is above the level.
QCoro::Task<> volumeRamp()
{
    PageRig p(kRemoteControlScreenHost, nextPort());
    VH_CO_VERIFY(p.open());
    RemoteControlScreen &page = *p.page;
    page._minVolume = -64;
    page._maxVolume = 0;
    page._currentVolume = -40;
    page._handleVolumePointerDown(QPointF(20, 0)); // the top of the track
    VH_CO_COMPARE(page._volumePressPreview, std::optional<double>(0));
    for (qint64 t = 0; t <= 1000; t += 16)
        page._handleVolumeRampTick(t);
    page._handleVolumeRampTick(1000);
    VH_CO_VERIFY(std::abs(page._currentVolume - (-26.0)) < 0.5);
    page._handleVolumePointerUp(QPointF(20, 0));
    VH_CO_VERIFY(std::abs(page._currentVolume - (-26.0)) < 0.5); // released where the ramp got to
    // Below the level: at once, no ramp.
    page._handleVolumePointerDown(QPointF(20, 173));
    VH_CO_COMPARE(page._currentVolume, -64.0);
    VH_CO_COMPARE(page._volumeRampTarget, std::nullopt);
    page._handleVolumePointerUp(QPointF(20, 173));
    // 7 px is not a drag, 8 px is.
    page._currentVolume = -32;
    page._handleVolumePointerDown(QPointF(20, 100));
    page._handleVolumePointerMove(QPointF(20, 107));
    VH_CO_VERIFY(!page._isDraggingVolume);
    page._handleVolumePointerMove(QPointF(20, 108));
    VH_CO_VERIFY(page._isDraggingVolume);
    page._handleVolumePointerUp(QPointF(20, 108));
    // The steps stop at the ends.
    page._currentVolume = 0;
    page._adjustVolumeBy(1);
    VH_CO_COMPARE(page._currentVolume, 0.0);
    page._currentVolume = -64;
    page._adjustVolumeBy(-1);
    VH_CO_COMPARE(page._currentVolume, -64.0);
    page._adjustVolumeBy(1);
    VH_CO_COMPARE(page._currentVolume, -63.0);
}

// A window that never turns: three landscape waits, then the message; no session is started.
QCoro::Task<> neverLandscape()
{
    remotetest::FakeDisplay display;
    remotetest::DisplayScope scope(&display);
    PageRig p(kRemoteControlScreenHost, nextPort());
    const bool ws = co_await p.rig.connectWebSocket();
    VH_CO_VERIFY(ws);
    VH_CO_VERIFY(p.open());
    const bool failed = co_await waitUntil([&] { return p.page->phaseName() == QLatin1String("error"); }, vhtest::waitBudget(25000));
    VH_CO_VERIFY(failed);
    VH_CO_COMPARE(p.page->_errorMessage, std::optional<QString>(QStringLiteral("横屏布局未就绪，请重新进入同屏")));
    VH_CO_COMPARE(display.landscapeRequests, 5); // before each of the three waits, and again after the first two
    VH_CO_VERIFY(p.rig.starts.isEmpty());
}

// Brings a session on the atomic player to its first picture, with no touch size reported, so
// nothing reshapes the profile on its own.
QCoro::Task<bool> atomicStreaming(PageRig &p)
{
    p.rig.behaviour.setProductInfoFields(QStringLiteral("rk3576"), QStringLiteral("Low_Latency"), 2);
    const bool ws = co_await p.rig.connectWebSocket();
    if (!ws)
        co_return false;
    const auto info = co_await p.rig.ws.resolveDeviceProductInfo();
    if (!info || !p.rig.provider.supportsAtomicScreenMirrorConfig() || !p.open())
        co_return false;
    const bool answered = co_await waitUntil([&] { return !p.rig.plugin.connections.isEmpty() && !p.rig.pc().localDescription.isEmpty(); });
    if (!answered)
        co_return false;
    p.channel = p.rig.connectMedia();
    const bool attached = co_await waitUntil([&] { return p.page->renderer()->source() != nullptr; });
    if (!attached)
        co_return false;
    p.frames()->deliver(remotetest::testFrame(1280, 720));
    co_return co_await waitUntil([&] { return p.rig.provider.state() == RemoteControlState::streaming && !p.rig.provider.isRestarting(); });
}

// The session a restart rebuilt (its start the given one, on a connection of its own), to its
// first picture.
QCoro::Task<bool> rebuiltStreaming(PageRig &p, int starts)
{
    const bool started = co_await waitUntil([&] {
        return p.rig.starts.size() == starts && p.rig.plugin.connections.size() == starts && !p.rig.pc().localDescription.isEmpty();
    }, 20000);
    if (!started)
        co_return false;
    p.channel = p.rig.connectMedia();
    const bool attached = co_await waitUntil([&] { return p.page->renderer()->source() && p.page->renderer()->source() == p.rig.provider.remoteStream(); }, 20000);
    if (!attached)
        co_return false;
    p.frames()->deliver(remotetest::testFrame(1280, 720));
    // Its picture is in (a queued profile may restart it at once).
    co_return co_await waitUntil([&] { return p.rig.provider.hasRenderedFirstFrame() || p.rig.starts.size() > starts; }, 20000);
}

// Three profile changes while a profile restart runs on the atomic player: exactly one more
// restart follows, with the last profile's settings.
QCoro::Task<> profilesDuringRestart()
{
    PreferencesUtils::instance().setString(QString::fromLatin1(PreferenceKeys::remoteControlAutoProfileId), QStringLiteral("standard"));
    PageRig p(kAtomicHost, nextPort());
    const bool live = co_await atomicStreaming(p);
    VH_CO_VERIFY(live);
    VH_CO_COMPARE(p.rig.starts.size(), 1);
    RemoteControlScreen &page = *p.page;
    page._applyAutoProfile(remotescreen::findAutoProfileById(QStringLiteral("high")));
    VH_CO_VERIFY(page._isProfileRestartInFlight);
    page._applyAutoProfile(remotescreen::findAutoProfileById(QStringLiteral("standard")));
    page._applyAutoProfile(remotescreen::findAutoProfileById(QStringLiteral("high")));
    page._applyAutoProfile(remotescreen::findAutoProfileById(QStringLiteral("fast")));
    VH_CO_VERIFY(page._profileRestartPending);
    const bool second = co_await rebuiltStreaming(p, 2);
    VH_CO_VERIFY(second);
    VH_CO_COMPARE(p.rig.starts[1].value("restart_reason", std::string()), std::string("profile_changed_high"));
    const bool third = co_await rebuiltStreaming(p, 3);
    VH_CO_VERIFY(third);
    const bool settled = co_await waitUntil([&] { return p.rig.provider.state() == RemoteControlState::streaming && !p.rig.provider.isRestarting(); });
    VH_CO_VERIFY(settled);
    const QString reason = p.rig.lastReason();
    VH_CO_VERIFY2(reason == QLatin1String("profile_changed_while_connecting") || reason == QLatin1String("profile_changed_high_queued"),
                  qPrintable(reason));
    const Json config = p.rig.starts.constLast().value("config", Json::object());
    const remotescreen::AutoProfile fast = remotescreen::findAutoProfileById(QStringLiteral("fast"));
    VH_CO_COMPARE(config.value("capture_fps", 0), fast.captureFps);
    VH_CO_COMPARE(config.value("bitrate_bps", qint64(0)), qint64(2000000));
    VH_CO_COMPARE(config.value("qp", 0), fast.qp);
    co_await QCoro::sleepFor(std::chrono::milliseconds(300));
    VH_CO_COMPARE(p.rig.starts.size(), 3);
    VH_CO_VERIFY(!page._profileRestartPending);
    VH_CO_VERIFY(!page._isProfileRestartInFlight);
}

// A resume that a new background overtakes while it waits for the landscape window ends without
// touching the session; the next resume repairs the view.
QCoro::Task<> resumeSupersededByBackground()
{
    remotetest::FakeDisplay display;
    display.size = QSizeF(1280, 720);
    remotetest::DisplayScope scope(&display);
    PageRig p(kRemoteControlScreenHost, nextPort());
    const bool live = co_await p.streaming();
    VH_CO_VERIFY(live);
    RemoteControlScreen &page = *p.page;
    page.didChangeAppLifecycleState(Qt::ApplicationHidden);
    display.size = QSizeF(720, 1280); // the window turned while the app was away
    page.didChangeAppLifecycleState(Qt::ApplicationActive);
    VH_CO_VERIFY(page._foregroundResumeRunning);
    co_await QCoro::sleepFor(std::chrono::milliseconds(200));
    page.didChangeAppLifecycleState(Qt::ApplicationHidden);
    display.size = QSizeF(1280, 720);
    const bool ended = co_await waitUntil([&] { return !page._foregroundResumeRunning; }, 8000);
    VH_CO_VERIFY(ended);
    VH_CO_VERIFY(page._isConnecting); // still the background's kept picture with its badge
    VH_CO_VERIFY(!p.rig.provider.appInForeground());
    VH_CO_COMPARE(page.phaseName(), QStringLiteral("video"));
    VH_CO_COMPARE(p.rig.starts.size(), 1);
    page.didChangeAppLifecycleState(Qt::ApplicationActive);
    const bool resumed = co_await waitUntil([&] { return !page._foregroundResumeRunning && !page._isConnecting; });
    VH_CO_VERIFY(resumed);
    VH_CO_VERIFY(p.rig.provider.appInForeground());
    VH_CO_COMPARE(p.rig.starts.size(), 1);
}

// Streams that change under the page: a first picture of a stream the provider has already
// replaced does not end the connecting view, and of two attaches waiting for the renderer only
// the newer stream is ever set.
QCoro::Task<> streamsReplaced()
{
    PageRig p(kRemoteControlScreenHost, nextPort());
    const bool ws = co_await p.rig.connectWebSocket();
    VH_CO_VERIFY(ws);
    VH_CO_VERIFY(p.open());
    const bool answered = co_await waitUntil([&] { return !p.rig.plugin.connections.isEmpty() && !p.rig.pc().localDescription.isEmpty(); });
    VH_CO_VERIFY(answered);
    p.channel = p.rig.connectMedia();
    RemoteControlScreen &page = *p.page;
    const bool attached = co_await waitUntil([&] { return page.renderer()->source() != nullptr; });
    VH_CO_VERIFY(attached);
    const auto first = page.renderer()->source();
    fakertc::Frames *firstFrames = p.frames();
    // The first stream's picture arrives as the provider takes a second one.
    firstFrames->deliver(remotetest::testFrame(1280, 720));
    p.rig.pc().addVideoTrack();
    const auto second = p.rig.provider.remoteStream();
    VH_CO_VERIFY(second && second != first);
    co_await QCoro::sleepFor(std::chrono::milliseconds(300));
    VH_CO_COMPARE(page.renderer()->source(), second);
    VH_CO_VERIFY(!p.rig.provider.hasRenderedFirstFrame());
    VH_CO_VERIFY(page._isConnecting);
    VH_CO_COMPARE(page.phaseName(), QStringLiteral("connecting"));
    p.frames()->deliver(remotetest::testFrame(1280, 720));
    const bool live = co_await waitUntil([&] { return p.rig.provider.hasRenderedFirstFrame() && page.phaseName() == QLatin1String("video"); });
    VH_CO_VERIFY(live);

    // The renderer is not ready when two streams follow each other.
    QList<std::shared_ptr<RtcMediaStream>> set;
    QObject::connect(page.renderer(), &RemoteVideoRenderer::frameAvailable, &page, [&] {
        if (const auto s = page.renderer()->source(); s && (set.isEmpty() || set.constLast() != s))
            set << s;
    });
    page.renderer()->dispose();
    p.rig.pc().addVideoTrack();
    const auto third = p.rig.provider.remoteStream();
    co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    p.rig.pc().addVideoTrack();
    const auto fourth = p.rig.provider.remoteStream();
    page.renderer()->initialize();
    const bool newest = co_await waitUntil([&] { return page.renderer()->source() == fourth; });
    VH_CO_VERIFY(newest);
    co_await QCoro::sleepFor(std::chrono::milliseconds(600));
    VH_CO_COMPARE(page.renderer()->source(), fourth);
    VH_CO_VERIFY(!set.contains(third));
}

// The folded panel's button dragged past every edge stays whole inside the page; a click without
// a drag unfolds the panel.
QCoro::Task<> minimizedButtonDrag()
{
    PageRig p(kRemoteControlScreenHost, nextPort());
    VH_CO_VERIFY(p.open());
    RemoteControlScreen &page = *p.page;
    auto *button = page.findChild<QWidget *>(QStringLiteral("remote-panel-minimized"));
    VH_CO_VERIFY(button && button->isVisible());
    VH_CO_COMPARE(button->pos(), QPoint(page.width() - 56, page.height() / 5));
    const auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        const QPointF local = button->mapFromGlobal(QPointF(global));
        QMouseEvent event(type, local, local, QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(button, &event);
    };
    struct Drag {
        QPoint by;
        QPoint expected;
    };
    const QPoint far(5000, 5000);
    const Drag drags[] = {
        {far, QPoint(page.width() - 56, page.height() - 56)},
        {-far, QPoint(0, 0)},
        {QPoint(300, 200), QPoint(300, 200)},
        {QPoint(-5000, 100), QPoint(0, 300)},
    };
    for (const Drag &d : drags) {
        const QPoint grab = button->mapToGlobal(QPoint(20, 30));
        send(QEvent::MouseButtonPress, grab, Qt::LeftButton);
        send(QEvent::MouseMove, grab + QPoint(10, 10), Qt::LeftButton);
        send(QEvent::MouseMove, grab + d.by, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, grab + d.by, Qt::NoButton);
        VH_CO_COMPARE(button->pos(), d.expected);
        VH_CO_VERIFY(page._isPanelMinimized);
    }
    // A click in place unfolds it.
    const QPoint at = button->mapToGlobal(QPoint(28, 28));
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at, Qt::NoButton);
    VH_CO_VERIFY(!page._isPanelMinimized);
}

// The volume control against the player: it opens at the player's level and limit, the ramp and
// the steps reach the player as one command per whole dB, and nothing goes out past either end.
QCoro::Task<> volumeAtThePlayer()
{
    const QString host = QStringLiteral("127.0.146.3");
    PageRig p(host, nextPort());
    p.rig.sim.settings().volume = 32;
    p.rig.sim.settings().maxVolumeLimit = -10;
    const ServiceInfo player{.name = QStringLiteral("Den"), .hostName = host, .address = host, .port = p.rig.sim.config().httpPort};
    DeviceClients::instance().http().setMdnsDevice(player);
    MdnsDeviceProvider::Services services;
    services.webSocket = &p.rig.ws;
    MdnsDeviceProvider connection(services);
    connection.setState(player, false, true, true);
    DeviceSettingsProvider settings(&DeviceClients::instance(), &p.rig.ws);
    settings.setHttpMainConnectionChecker(DeviceSettingsProvider::httpMainConnectionCheckerFor(&connection));
    AppScope::publish(p.window.get(), &settings);
    struct Command {
        int value;
        qint64 at;
    };
    QList<Command> commands;
    QElapsedTimer clock;
    clock.start();
    // The player takes its settings commands over HTTP, and over the WebSocket without it.
    const auto record = [&](const QByteArray &text) {
        const Json m = Json::parse(text.toStdString(), nullptr, false);
        if (m.is_object() && m.value("operate", std::string()) == "changeVolume")
            commands << Command{QString::fromStdString(m.value("volume_value", std::string())).toInt(), clock.elapsed()};
    };
    QObject::connect(&p.rig.sim, &devicesim::DeviceSimulator::webSocketMessage, &p.rig.sim,
                     [&](const QString &text) { record(text.toUtf8()); });
    QObject::connect(&p.rig.sim.http(), &devicesim::SimHttpServer::requestReceived, &p.rig.sim, [&](const devicesim::RecordedRequest &r) {
        if (r.path == QLatin1String("/settings/command"))
            record(r.body);
    });
    const bool live = co_await p.streaming();
    VH_CO_VERIFY(live);
    RemoteControlScreen &page = *p.page;
    co_await page._toggleVolumeSlider();
    VH_CO_VERIFY(page._showVolumeSlider);
    VH_CO_COMPARE(page._currentVolume, -32.0);
    VH_CO_COMPARE(page._maxVolume, -10.0);
    VH_CO_VERIFY(std::abs(page._calculateVolumeFillHeight(-32) - 102.5) < 0.1);

    // Holding the top from -40 for a second, on a frame every 16 ms.
    page._currentVolume = -40;
    page._handleVolumePointerDown(QPointF(20, 0));
    for (qint64 t = 0; t <= 1008; t += 16)
        page._handleVolumeRampTick(t);
    page._handleVolumePointerUp(QPointF(20, 0));
    VH_CO_VERIFY(std::abs(page._currentVolume - (-26.0)) < 0.5);
    const bool arrived = co_await waitUntil([&] { return !commands.isEmpty() && commands.constLast().value == -26; });
    VH_CO_VERIFY(arrived);
    VH_CO_VERIFY2(commands.size() <= 15, qPrintable(QString::number(commands.size())));
    // One volume request is in flight at a time and the newest value goes next, so the values
    // sent rise in order and may skip the steps that a slow reply outlived.
    for (qsizetype i = 1; i < commands.size(); ++i)
        VH_CO_VERIFY2(commands[i].value > commands[i - 1].value,
                      qPrintable(QStringLiteral("%1 after %2").arg(commands[i].value).arg(commands[i - 1].value)));

    // The steps: plus at the limit and minus at -64 send nothing; a step back sends once.
    commands.clear();
    page._currentVolume = -10;
    page._adjustVolumeBy(1);
    page._currentVolume = -64;
    page._adjustVolumeBy(-1);
    co_await QCoro::sleepFor(std::chrono::milliseconds(300));
    VH_CO_VERIFY(commands.isEmpty());
    page._adjustVolumeBy(1);
    page._adjustVolumeBy(0.3); // the same whole dB at once: not sent again
    const bool stepped = co_await waitUntil([&] { return !commands.isEmpty(); });
    VH_CO_VERIFY(stepped);
    co_await QCoro::sleepFor(std::chrono::milliseconds(300));
    VH_CO_COMPARE(commands.size(), 1);
    VH_CO_COMPARE(commands.constFirst().value, -63);
    VH_CO_COMPARE(p.rig.sim.settings().volume, 1);
    DeviceClients::instance().http().clearMdnsDevice();
}

} // namespace

class RemoteControlScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsAndOperatesTest() { vhtest::runCoro(startsAndOperates, vhtest::waitBudget(40000)); }
    void touchOverBarsTest() { vhtest::runCoro(touchOverBars, vhtest::waitBudget(30000)); }
    void atomicProfilesTest() { vhtest::runCoro(atomicProfiles, vhtest::waitBudget(30000)); }
    void failedStartTest() { vhtest::runCoro(failedStart, vhtest::waitBudget(30000)); }
    void neverLandscapeTest() { vhtest::runCoro(neverLandscape, vhtest::waitBudget(40000)); }
    void profilesDuringRestartTest() { vhtest::runCoro(profilesDuringRestart, vhtest::waitBudget(40000)); }
    void resumeSupersededByBackgroundTest() { vhtest::runCoro(resumeSupersededByBackground, vhtest::waitBudget(30000)); }
    void streamsReplacedTest() { vhtest::runCoro(streamsReplaced, vhtest::waitBudget(30000)); }
    void minimizedButtonDragTest() { vhtest::runCoro(minimizedButtonDrag, vhtest::waitBudget(20000)); }
    void volumeAtThePlayerTest() { vhtest::runCoro(volumeAtThePlayer, vhtest::waitBudget(30000)); }
    void volumeRampTest() { vhtest::runCoro(volumeRamp, vhtest::waitBudget(20000)); }
};

VH_TEST_CLASS(RemoteControlScreenTest)

#include "remote_control_screen_test.moc"

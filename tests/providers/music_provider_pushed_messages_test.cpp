/*
 * Runs a simulated device and a real WebSocketService on loopback and checks which pushed messages
 * change a MusicProvider. Each test starts the simulator, builds the provider on the service,
 * connects, sends pushes and then polls the provider. Pushes arrive asynchronously over one
 * ordered connection, so a message that must have no effect is followed by a play mode push that
 * does have one. Once the new mode shows, the earlier messages have been handled too.
 */
#include "music_provider_test_support.h"

#include "data/services/websocket_service.h"
#include "device_simulator.h"
#include "sim_now_playing_routes.h"
#include "sim_playback_routes.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QElapsedTimer>
#include <QtTest/QtTest>

using namespace mptest;
using namespace std::chrono_literals;

namespace {

const QString kHost = QStringLiteral("127.0.0.221");

// Tests done before the clock, so a condition that already holds succeeds at once. Gives false
// when the elapsed time passes the budget that waitBudget makes of timeoutMs.
QCoro::Task<bool> waitUntil(std::function<bool()> done, int timeoutMs = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ::vhtest::waitBudget(timeoutMs))
            co_return false;
        // Yields to the event loop between tries; without this the socket could not deliver the
        // awaited push.
        co_await QCoro::sleepFor(5ms);
    }
    co_return true;
}

QString wsUrl(int port = 5100) { return QStringLiteral("ws://%1:%2").arg(kHost).arg(port); }

} // namespace

// The device's pushes travel the real WebSocket session into the provider.
class MusicProviderPushedMessagesTest : public QObject {
    Q_OBJECT

    QCoro::Task<> pushesReachTheProviderBody()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        config.songs = 6;
        devicesim::DeviceSimulator sim(config);
        QString error;
        VH_CO_VERIFY2(sim.start(&error), qPrintable(error));
        WebSocketService service;
        MusicProvider provider(nullptr, &service);
        VH_CO_VERIFY(co_await service.connect(wsUrl()));

        sim.broadcast(devicesim::pushes::playModeLine(2));
        VH_CO_VERIFY(co_await waitUntil([&] { return provider.playMode() == 2; }));

        // The argument is the playing state, whatever the name suggests: true leads to isPlaying()
        // being true, false to it being false.
        devicesim::pushes::send(sim, devicesim::pushes::pausePlayback(true));
        VH_CO_VERIFY(co_await waitUntil([&] { return provider.isPlaying(); }));
        devicesim::pushes::send(sim, devicesim::pushes::pausePlayback(false));
        VH_CO_VERIFY(co_await waitUntil([&] { return !provider.isPlaying(); }));

        // Messages that are not the provider's change nothing, in any form.
        sim.broadcast(QStringLiteral("{not json"));
        // The provider is paused at this point, so a progress push that started playback would
        // show in the last check. The mode goes from 2 to 1, so the wait cannot succeed on the old
        // value.
        devicesim::pushes::send(sim, devicesim::pushes::seekProgress(40));
        sim.broadcast(devicesim::pushes::playModeLine(1));
        VH_CO_VERIFY(co_await waitUntil([&] { return provider.playMode() == 1; }));
        VH_CO_VERIFY(!provider.isPlaying());
        service.disconnect();
    }

    QCoro::Task<> snapshotRoadDropsLegacyPushesBody()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        // These ports differ from the 5100 that wsUrl assumes, so the connect call has to pass
        // 5101.
        config.webSocketPort = 5101;
        config.httpPort = 5001;
        config.songs = 6;
        devicesim::DeviceSimulator sim(config);
        QString error;
        VH_CO_VERIFY2(sim.start(&error), qPrintable(error));
        WebSocketService service;
        MusicProvider provider(nullptr, &service);
        // Has to precede the pushes: with this mode on, the playing state and app track pushes are
        // dropped.
        provider.configureHttpNowPlayingV2(true);
        VH_CO_VERIFY(co_await service.connect(wsUrl(5101)));

        devicesim::pushes::send(sim, devicesim::pushes::pausePlayback(true));
        devicesim::pushes::send(sim, devicesim::pushes::appTrackFrame(QStringLiteral("com.velmora.vlmcloudmusic"),
                                                                      quoted("{'title':'Cloud'}")));
        sim.broadcast(devicesim::pushes::playModeLine(3)); // still applies, and marks the end of the burst
        VH_CO_VERIFY(co_await waitUntil([&] { return provider.playMode() == 3; }));
        VH_CO_VERIFY(!provider.isPlaying());
        VH_CO_VERIFY(!provider.thirdPartyMusicInfo());
        service.disconnect();
    }

private Q_SLOTS:
    void pushesReachTheProvider() { VH_RUN_CORO(pushesReachTheProviderBody()); }
    void snapshotRoadDropsLegacyPushes() { VH_RUN_CORO(snapshotRoadDropsLegacyPushesBody()); }
};

VH_TEST_CLASS(MusicProviderPushedMessagesTest)
#include "music_provider_pushed_messages_test.moc"

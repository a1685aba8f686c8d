#include "root_test_support.h"

#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "data/services/websocket_service.h"
#include "screens/privacy/privacy_consent_dialog.h"
#include "providers/dac_device_provider.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/quick_apps_provider.h"
#include "providers/search_provider.h"
#include "providers/sound_processing_provider.h"

#include <nlohmann/json.hpp>

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtWidgets/QAbstractButton>

using namespace std::chrono_literals;
using namespace roottest;

// The root's state objects, their wiring and their release.
class RootStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { PreferencesUtils::instance().clearLastConnectedDevice(); }

    void createsNineteenInOrderAndPublishesThem()
    {
        RootRig rig;
        QStringList names;
        for (QObject *object : rig.app->stateObjects())
            names << QString::fromLatin1(object->metaObject()->className());
        const QStringList expected{QStringLiteral("DeviceProvider"),         QStringLiteral("DeviceSettingsProvider"),
                                   QStringLiteral("MdnsDeviceProvider"),     QStringLiteral("FavoriteProvider"),
                                   QStringLiteral("MusicProvider"),          QStringLiteral("NowPlayingVisualProvider"),
                                   QStringLiteral("MultiRoomProvider"),      QStringLiteral("SearchProvider"),
                                   QStringLiteral("ThemeProvider"),          QStringLiteral("LocaleProvider"),
                                   QStringLiteral("RemoteControlProvider"),  QStringLiteral("UpdateDownloadProvider"),
                                   QStringLiteral("DacDeviceProvider"),      QStringLiteral("RootPopupRouteProvider"),
                                   QStringLiteral("VolumeSliderSettingsProvider"), QStringLiteral("SoundProcessingProvider"),
                                   QStringLiteral("QuickAppsProvider"),      QStringLiteral("HomeShortcutsProvider"),
                                   QStringLiteral("HomeSectionsProvider")};
        QCOMPARE(names, expected);
        // The search state is the process-wide one; a screen below the root finds the same objects.
        QCOMPARE(rig.app->searchProvider(), &SearchProvider::instance());
        auto *screen = new QWidget(rig.app->rootNavigator());
        QCOMPARE(AppScope::find<MdnsDeviceProvider>(screen), rig.app->mdnsDeviceProvider());
        QCOMPARE(AppScope::find<MusicProvider>(screen), rig.app->musicProvider());
        QVERIFY(rig.app->quickAppsProvider()->isInitialized());
    }

    void wiredCallbacksReachTheirTargets()
    {
        RootRig rig;
        MdnsDeviceProvider *mdns = rig.app->mdnsDeviceProvider();
        MusicProvider *music = rig.app->musicProvider();
        QVERIFY(mdns->onSeekProgress);

        // A progress line pushed by the player moves the playback timeline.
        QVERIFY(mdns->onPlayProgress);
        mdns->onPlayProgress(61000, 200000, true, QStringLiteral("com.velmora.vlmplayer"), std::nullopt, QStringLiteral("Song"),
                             QStringLiteral("Artist"));
        QCOMPARE(music->duration(), 200.0);
        QVERIFY(qAbs(music->currentPosition() - 61.0) < 1.0);

        // Connection lost: playback, settings binding and sound state are cleared.
        rig.app->deviceSettingsProvider()->bindAudioDevice(QStringLiteral("den"));
        rig.app->soundProcessingProvider()->_replaceState(nlohmann::ordered_json::parse(R"({"toneEqBands":[4],"profiles":[{"profileId":"a"}]})"));
        QSignalSpy soundChanges(rig.app->soundProcessingProvider(), &SoundProcessingProvider::changed);
        QVERIFY(mdns->onDeviceDisconnected);
        mdns->onDeviceDisconnected();
        QVERIFY(!rig.app->deviceSettingsProvider()->audioDeviceKey());
        QCOMPARE(soundChanges.count(), 1);
        QVERIFY(rig.app->soundProcessingProvider()->profiles().isEmpty());
        QCOMPARE(rig.app->soundProcessingProvider()->state().toneEqBands, QList<int>(10, 0));

        // Connection made without a usable path: the poll does not start, the sound state is read.
        QVERIFY(mdns->onHttpMainConnected);
        mdns->onHttpMainConnected(QStringLiteral("connect_to_device"));
        QVERIFY(!rig.app->isForegroundPollRunning());
        // The status read announces itself as it starts.
        QTRY_VERIFY(soundChanges.count() >= 2);
        QVERIFY(rig.logged(QStringLiteral("HTTP前台设备轮询")) == false);

        // The delegated reconnect slot is taken.
        QVERIFY(mdns->onReconnectRequested);

        // The settings object asks the connection manager whether the HTTP main path is usable.
        mdns->setState(ServiceInfo{.name = QStringLiteral("Den"), .address = QStringLiteral("127.0.0.120"), .port = 5000}, false,
                       true, true);
        QVERIFY(rig.app->isHttpMainPathUsable());
    }

    void webSocketReconnectGate()
    {
        RootRig rig;
        WebSocketService &ws = WebSocketService::instance();
        QVERIFY(!ws.autoReconnectEnabled());
        // No realtime session requested: the client may not reconnect on its own.
        QVERIFY(!rig.app->allowsWebSocketReconnect());
        rig.app->dispose();
        QVERIFY(!rig.app->allowsWebSocketReconnect());
        QVERIFY(!rig.app->mdnsDeviceProvider()->onHttpMainConnected);
        QVERIFY(!rig.app->mdnsDeviceProvider()->onPlayProgress);
        QVERIFY(!rig.app->mdnsDeviceProvider()->onReconnectRequested);
    }

    void declinedConsentEndsTheApp()
    {
        RootRig rig(fastTimings(), true);
        // A first set-up without an accepted policy asks for consent.
        rig.app->markUiReady(true);
        QAbstractButton *decline = nullptr;
        QTRY_VERIFY((decline = rig.app->findChild<QAbstractButton *>(QStringLiteral("privacyConsentDecline"))) != nullptr);
        QTest::qWait(400); // the dialog's opening transition
        decline->click();
        QTRY_VERIFY(rig.exitRequested);
        QVERIFY(!rig.app->isUiReady());
        QVERIFY(!rig.logged(QStringLiteral("Deferred startup work started")));
        // A second hand-over after the exit request starts nothing.
        rig.app->markUiReady(true);
        QVERIFY(!rig.app->isUiReady());
    }
};

VH_TEST_CLASS(RootStateTest)
#include "root_state_test.moc"

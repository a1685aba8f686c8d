/*
 * Drives the music screen against a simulated player and compares what the page shows with what
 * the player was asked and now holds. The simulator and the app-wide device address last for the
 * whole class, while init() rebuilds the providers and makeScreen() then builds the page on their
 * raw pointers, so the window has to go before them. Volume figures reach the row either as status
 * JSON handed straight to the settings provider or through HTTP reads of the simulator's settings.
 * Steps and display choices travel the other way, and the simulator's request record shows whether
 * they were sent.
 */
#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/task_utils.h"
#include "data/models/device_settings_info.h"
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "screens/music_screen/music_screen.h"
#include "screens/music_screen/route_icons_row.h"
#include "kit/widgets/player/home_audio_stream_volume_bar.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/volume_slider_settings_provider.h"
#include "support/test_registry.h"

#include "device_simulator.h"
#include "sim_remote_routes.h"
#include "sim_settings_routes.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// The simulator listens on this loopback address and player() names it, so the app finds the
// simulator only while both use the same constant.
const QString kHost = QStringLiteral("127.0.29.1");

ServiceInfo player()
{
    return ServiceInfo{.name = QStringLiteral("Den"), .hostName = kHost, .address = kHost, .port = 5000};
}

// Volume and limit are strings on different scales: "44" is a raw step, "-10" a limit in dB.
// Neither pointer may be null, since a std::string is built from it. Callers add or erase keys
// afterwards for their own case.
nlohmann::ordered_json volumeState(const char *volume, const char *limit)
{
    nlohmann::ordered_json j;
    j["currentAudioOutput"] = "XLR_RCA";
    j["currentVolume"] = volume;
    j["maxVolumeLimit"] = limit;
    return j;
}

} // namespace

// The now-playing page's volume row, its route icons and the display-mode entry against the
// simulated player.
class NowPlayingVolumeRowTest : public QObject {
    Q_OBJECT
    DeviceClients &api = DeviceClients::instance();
    // Members are destroyed in reverse order, so the window goes first, then the providers it
    // points to, and the simulator last.
    std::unique_ptr<devicesim::DeviceSimulator> sim;
    std::unique_ptr<WebSocketService> ws;
    std::unique_ptr<MusicProvider> music;
    std::unique_ptr<MdnsDeviceProvider> connection;
    std::unique_ptr<DeviceSettingsProvider> settings;
    // One object for the whole class: unlike the providers, init() does not rebuild it.
    VolumeSliderSettingsProvider slider;
    std::unique_ptr<QWidget> window;
    // Owned by the window as its Qt child, so it is valid only from makeScreen() until the window
    // is reset.
    MusicScreen *screen = nullptr;

    // Mode 1 is the raw scale, 0 the dB scale. The provider's whole settings record is replaced by
    // a new one holding just this value, so settings read earlier are lost.
    void setScale(bool raw)
    {
        DeviceSettingsInfo info;
        info.data.audio.setValue("volume_show_mode", qint64(raw ? 1 : 0));
        settings->mutableDeviceSettingsInfo() = info;
    }
    // Needs the providers from init(), whose raw pointers the screen is given.
    void makeScreen()
    {
        window = std::make_unique<QWidget>();
        window->resize(402, 874);
        MusicScreen::Providers p{music.get(), connection.get(), settings.get(), nullptr};
        p.slider = &slider;
        screen = new MusicScreen(p, window.get());
        // The window has no layout to size its child, so the screen is fitted by hand before it is
        // shown.
        screen->setGeometry(window->rect());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // Requests are picked by their body, because the path alone does not tell a volume change from
    // another command. The record starts empty in each test, as init() clears it.
    QList<devicesim::RecordedRequest> volumeCommands() const
    {
        QList<devicesim::RecordedRequest> out;
        for (const devicesim::RecordedRequest &r : sim->requests(QStringLiteral("/settings/command")))
            if (r.body.contains("changeVolume"))
                out << r;
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        config.profile = devicesim::CapabilityProfile::Legacy;
        sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(sim->start(&error), qPrintable(error));
        // The HTTP client is shared by the whole app, so a Bonsoir device left in it is cleared
        // before this class sets its own.
        api.http().clearBonsoirDevice();
        api.http().setMdnsDevice(player());
        // refusalPerStep() expects a toast without Han characters, so the language is fixed here.
        S::activate(QStringLiteral("en"));
    }
    // Users go before what they use: the screen points to the providers, settings to the
    // connection and the socket, music and connection to the socket.
    void cleanupTestCase()
    {
        window.reset();
        settings.reset();
        connection.reset();
        music.reset();
        ws.reset();
        api.http().clearMdnsDevice();
        sim.reset();
    }
    // The previous test's objects are taken down in the same order as in cleanupTestCase(). The
    // old socket is freed only when the new one is assigned below, after the holders of its
    // pointer have gone.
    void init()
    {
        window.reset();
        settings.reset();
        connection.reset();
        music.reset();
        // Faults, recorded requests and player settings outlive a test inside the shared
        // simulator; left in place they would upset the next test's counts and starting volume.
        sim->http().clearFaults();
        sim->http().clearRequests();
        sim->settings().reset(devicesim::SimSeries::networkPlayer);
        ws = std::make_unique<WebSocketService>();
        ws->setAutoReconnectEnabled(false);
        music = std::make_unique<MusicProvider>(nullptr, ws.get());
        MdnsDeviceProvider::Services services;
        services.webSocket = ws.get();
        connection = std::make_unique<MdnsDeviceProvider>(services);
        connection->setState(player(), false, true, true);
        settings = std::make_unique<DeviceSettingsProvider>(&api, ws.get());
        // The checker is made from the raw connection pointer, which is why settings is always
        // reset before connection.
        settings->setHttpMainConnectionChecker(DeviceSettingsProvider::httpMainConnectionCheckerFor(connection.get()));
    }

    // The row's figures on both scales, with and past the limit; a volume not reported yet reads
    // "-" on either scale (as the Device tab shows it) and the row takes no input until it comes.
    void labels_data()
    {
        QTest::addColumn<bool>("raw");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("highest");
        // The dB figure is the raw step minus 64: 44 - 64 = -20 dB, which is under the limit and
        // shown as it is.
        QTest::newRow("dB, 44 under -10") << false << QStringLiteral("44") << QStringLiteral("-10") << QStringLiteral("-20 dB") << -10.0;
        // 60 - 64 = -4 dB lies above the limit of -10 dB, so the label shows the limit.
        QTest::newRow("dB, past the limit") << false << QStringLiteral("60") << QStringLiteral("-10") << QStringLiteral("-10 dB") << -10.0;
        QTest::newRow("raw, no volume yet") << true << QString() << QStringLiteral("0") << QStringLiteral("-") << 64.0;
        QTest::newRow("dB, no volume yet") << false << QString() << QStringLiteral("0") << QStringLiteral("-") << 0.0;
        // The limit is in dB even on the raw scale: 64 - 20 = 44 is the highest raw step.
        QTest::newRow("raw, limit -20") << true << QStringLiteral("30") << QStringLiteral("-20") << QStringLiteral("30") << 44.0;
        // An unreadable volume counts as step 0, hence -64 dB, and an unreadable limit as 0 dB,
        // which is no limit.
        QTest::newRow("dB, not a number") << false << QStringLiteral("loud") << QStringLiteral("x") << QStringLiteral("-64 dB") << 0.0;
    }
    void labels()
    {
        QFETCH(bool, raw);
        QFETCH(QString, volume);
        QFETCH(QString, limit);
        QFETCH(QString, label);
        QFETCH(double, highest);
        makeScreen();
        setScale(raw);
        const QByteArray v = volume.toUtf8();
        const QByteArray l = limit.toUtf8();
        nlohmann::ordered_json state = volumeState(v.constData(), l.constData());
        // A volume not yet reported is a missing key, not an empty string.
        if (volume.isEmpty())
            state.erase("currentVolume");
        settings->_applyAudioStatusData(state);
        QCOMPARE(screen->volumeRow()->valueLabel(), label);
        QCOMPARE(screen->volumeRow()->isEnabled(), !volume.isEmpty());
        QCOMPARE(screen->volumeRow()->maxValue(), highest);
        // The end of the scale does not move with the limit: with limit -20 on the raw scale
        // maxValue() is 44 while this stays 64.
        QCOMPARE(screen->volumeRow()->scaleMaxValue(), raw ? 64.0 : 0.0);
        QVERIFY(screen->volumeRow()->showsLeadingIcon());
    }

    // Plus steps to the limit and stops there; the device follows.
    void stepClampedToTheLimit()
    {
        // Set before the screen exists, so that its first read finds them. The limit of -10 dB is
        // raw step 64 - 10 = 54, one step above 53.
        sim->settings().volume = 53;
        sim->settings().maxVolumeLimit = -10;
        makeScreen();
        QTRY_COMPARE_WITH_TIMEOUT(settings->currentVolume().value_or(QString()), QStringLiteral("53"), ::vhtest::waitBudget(3000));
        screen->_stepPlayerVolume(1);
        QTRY_COMPARE_WITH_TIMEOUT(sim->settings().volume, 54, ::vhtest::waitBudget(3000));
        // The player has the step before the app has read its answer.
        QTRY_COMPARE_WITH_TIMEOUT(screen->volumeRow()->valueLabel(), QStringLiteral("-10 dB"), ::vhtest::waitBudget(3000));
        // Counted once the first step has settled, so a further command could come only from the
        // step below.
        const qsizetype sent = volumeCommands().size();
        screen->_stepPlayerVolume(1);
        // Gives a command time to reach the simulator; without the wait the count would match even
        // if one had been sent.
        QTest::qWait(50);
        QCOMPARE(volumeCommands().size(), sent);
    }

    // A read that left before a step answers with the volume from before it: the step's value
    // stays, on screen and in the settings, whether the read was the audio status or the settings.
    void stepOutlivesAnOlderRead_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("audio status") << QStringLiteral("/settings/audio/status");
        QTest::newRow("settings") << QStringLiteral("/settings/get_info");
    }
    // Holds back the answer to one read, steps the volume meanwhile, and checks the value after
    // the old answer has been applied.
    void stepOutlivesAnOlderRead()
    {
        QFETCH(QString, path);
        sim->settings().volume = 40;
        sim->settings().maxVolumeLimit = 0;
        makeScreen();
        QTRY_COMPARE_WITH_TIMEOUT(settings->currentVolume().value_or(QString()), QStringLiteral("40"), ::vhtest::waitBudget(3000));
        const bool status = path.endsWith(QLatin1String("/status"));
        // One read of this kind, its answer in `answered` once applied.
        const auto read = [this, status](std::shared_ptr<bool> answered) {
            // The coroutine takes its values as parameters, which are copied into its frame.
            // Captures would live in the temporary lambda and be gone when the coroutine resumes
            // after its first suspension.
            runDetached([](DeviceSettingsProvider *provider, bool status, std::shared_ptr<bool> answered) -> QCoro::Task<> {
                if (status)
                    co_await provider->requestAudioStatus();
                else
                    co_await provider->refreshSettings(QStringLiteral("test"));
                *answered = true;
            }(settings.get(), status, answered), QStringLiteral("volume read"));
        };
        // The reads the screen started have ended: the next one leaves now.
        const auto settled = std::make_shared<bool>(false);
        read(settled);
        QTRY_VERIFY_WITH_TIMEOUT(*settled && !settings->isLoading(), ::vhtest::waitBudget(3000));
        // The count before the held read; one more request shows that it has reached the player.
        const qsizetype asked = sim->requests(path).size();
        devicesim::Fault late = devicesim::Fault::delayedHead(400);
        // Only one answer is held back, so a later read of the same path is not slowed.
        late.remaining = 1;
        sim->setFault(path, late);
        const auto answered = std::make_shared<bool>(false);
        read(answered);
        // The player has read its volume (40) for the answer it holds back.
        QTRY_VERIFY_WITH_TIMEOUT(sim->requests(path).size() > asked, ::vhtest::waitBudget(3000));
        screen->_stepPlayerVolume(1);
        QTRY_COMPARE_WITH_TIMEOUT(sim->settings().volume, 41, ::vhtest::waitBudget(3000));
        // The check means something only after the late answer, which carries 40, has been
        // handled.
        QTRY_VERIFY_WITH_TIMEOUT(*answered, ::vhtest::waitBudget(3000));
        QCOMPARE(settings->currentVolume().value_or(QString()), QStringLiteral("41"));
        // 41 - 64 = -23 dB; a label of -24 dB would mean that the old 40 had won.
        QCOMPARE(screen->volumeRow()->valueLabel(), QStringLiteral("-23 dB"));
        // The settings read also fills a record with its own copy of the volume, which must not
        // fall back to 40 either.
        if (!status)
            QCOMPARE(settings->deviceSettingsInfo()->data.audio.text("decoder_volume").value_or(QString()), QStringLiteral("41"));
    }

    // A locked volume: one translated toast per step, nothing sent; not yet known: allowed.
    void refusalPerStep()
    {
        makeScreen();
        QVERIFY(screen->_canAdjustVolumeWithToast());
        // The status goes straight to the provider, so the lock is in force before the step below
        // without waiting for a read.
        nlohmann::ordered_json locked = volumeState("30", "0");
        locked["currentAudioOutput"] = "COAX";
        locked["canAdjustVolume"] = false;
        locked["volumeLockReason"] = 1;
        settings->_applyAudioStatusData(locked);
        screen->_stepPlayerVolume(1);
        // The stored message is put through the localizer first, so the checks see the translated
        // text.
        const QString message = localizeHardcodedUiText(screen->lastMessage());
        QVERIFY(!message.isEmpty());
        QVERIFY2(!message.contains(QRegularExpression(QStringLiteral("\\p{Han}"))), qPrintable(message));
        QVERIFY(screen->_isVolumeAdjustToastShown);
        QVERIFY(!screen->_canAdjustVolumeWithToast()); // same interaction: no second toast
        QVERIFY(volumeCommands().isEmpty());
    }

    // The middle icon by output, and its tap opens nothing without the app's scope.
    void routeIconPerOutput_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("shown");
        QTest::newRow("line output") << QStringLiteral("XLR_RCA") << QStringLiteral("assets/images/icon_small_xlr_rca.png");
        QTest::newRow("usb dac") << QStringLiteral("USB_DAC") << QStringLiteral("assets/images/icon_small_usb_dac.png");
        // An output without a picture of its own falls back to the general volume icon.
        QTest::newRow("no picture") << QStringLiteral("AES_OUT") << QStringLiteral("assets/images/svg/icon_player_volume.svg");
        QTest::newRow("nothing reported") << QString() << QString();
    }
    void routeIconPerOutput()
    {
        QFETCH(QString, output);
        QFETCH(QString, shown);
        makeScreen();
        nlohmann::ordered_json status = nlohmann::ordered_json::object();
        if (!output.isEmpty())
            status["currentAudioOutput"] = output.toStdString();
        settings->_applyAudioStatusData(status);
        // The empty status names no output; the device binding is cleared too, and the icon must
        // then be empty.
        if (output.isEmpty())
            settings->clearAudioDeviceBinding();
        QCOMPARE(screen->routeIcons()->outputShown(), shown);
    }

    // The display pages go over HTTP one at a time; a switch queued behind a slow one is dropped
    // when the player changes meanwhile; the WebSocket alone is not enough.
    void displayModeOverHttpOnly()
    {
        makeScreen();
        // Counts finished selections whether they succeeded or were dropped, so two selections
        // give two signals in both halves of the test.
        QSignalSpy finished(screen, &MusicScreen::commandFinished);
        // Both are asked for without waiting; since they run in order, lyrics is the page left on
        // the player.
        screen->_handlePlayerDisplaySelection(DevicePlayerDisplayMode::spectrum);
        screen->_handlePlayerDisplaySelection(DevicePlayerDisplayMode::lyrics);
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 2, ::vhtest::waitBudget(5000));
        QCOMPARE(sim->remote().display, QStringLiteral("lyrics"));
        QCOMPARE(sim->requests(QStringLiteral("/player/display")).size(), 2);
        QCOMPARE(screen->lastMessage(), S::of(screen).deviceNowDisplaying(S::of(screen).lyrics()));

        sim->http().clearRequests();
        devicesim::Fault slow = devicesim::Fault::delayedHead(800);
        slow.remaining = 1;
        sim->setFault(QStringLiteral("/player/display"), slow);
        finished.clear();
        screen->_handlePlayerDisplaySelection(DevicePlayerDisplayMode::spectrum);
        screen->_handlePlayerDisplaySelection(DevicePlayerDisplayMode::vuMeter);
        // The player may change only after the first request has arrived; otherwise the first
        // selection could be dropped as well.
        QTRY_COMPARE_WITH_TIMEOUT(sim->requests(QStringLiteral("/player/display")).size(), 1, ::vhtest::waitBudget(3000));
        ServiceInfo other = player();
        other.address = other.hostName = QStringLiteral("127.0.29.9");
        connection->setState(other, false, true, true);
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 2, ::vhtest::waitBudget(5000));
        QCOMPARE(screen->lastMessage(), S::of(screen).operationFailedRetry());
        // Still one request: vuMeter was never sent, and the display keeps the spectrum from the
        // slow one.
        QCOMPARE(sim->requests(QStringLiteral("/player/display")).size(), 1);
        QCOMPARE(sim->remote().display, QStringLiteral("spectrum"));
        QVERIFY(sim->webSocketMessages().isEmpty());
    }
    // While the volume bar is touched the page's dismiss drag does not start; the release clears
    // the flag after the frame, and a new press in the same frame keeps it.
    void sliderTouchBlocksTheDismissDrag()
    {
        makeScreen();
        screen->_setVolumeSliderInteracting(true);
        screen->_handleDismissDragStart();
        QVERIFY(!screen->isPlayerDismissDragging());
        screen->_setVolumeSliderInteracting(false);
        // Pressed again before the event loop has run, so the clearing put off by the release is
        // still pending.
        screen->_setVolumeSliderInteracting(true);
        // Lets that pending clearing run; the flag must survive it because of the second press.
        QTest::qWait(20);
        QVERIFY(screen->_isVolumeSliderInteracting);
        screen->_setVolumeSliderInteracting(false);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->_isVolumeSliderInteracting, ::vhtest::waitBudget(1000));
        // A real press on the bar's track reports it.
        HorizontalVolumeControl *track = screen->volumeRow()->control();
        // The bar takes input once the player has reported its volume.
        QTRY_VERIFY_WITH_TIMEOUT(track->isEnabled(), ::vhtest::waitBudget(3000));
        // A quarter along and half way down lies well inside the track, so the press cannot miss
        // it at an edge.
        QTest::mousePress(track, Qt::LeftButton, {}, QPoint(track->width() / 4, track->height() / 2));
        QVERIFY(screen->_isVolumeSliderInteracting);
        QTest::mouseRelease(track, Qt::LeftButton, {}, QPoint(track->width() / 4, track->height() / 2));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->_isVolumeSliderInteracting, ::vhtest::waitBudget(1000));
    }
};

VH_TEST_CLASS(NowPlayingVolumeRowTest)
#include "now_playing_volume_row_test.moc"

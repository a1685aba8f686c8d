/*
 * Runs the audio input/output sheet against an in-process simulated player, so taps travel through
 * the provider and HTTP client to the simulator, and the answers come back as tiles, detail texts
 * and gain values. One simulator serves the whole class, while the socket, connection, settings
 * provider and sheet are rebuilt around every test. A test first shapes the simulator's state,
 * then calls openFor(), which loads that state and builds the sheet, and finally compares what the
 * sheet shows with what the simulator received. Because the traffic is asynchronous, checks on the
 * player's side mostly poll with a time budget.
 */
#include "core/utils/task_utils.h"
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/player/audio_io_settings_sheet.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"
#include "support/test_registry.h"

#include "device_simulator.h"
#include "sim_settings_routes.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QSlider>

#include <memory>

namespace {

// A loopback address: the simulator is configured with it and player() names it as the device, so
// the requests stay on this machine.
const QString kHost = QStringLiteral("127.0.29.2");

// The model decides the icon set, and the serial number tells players apart: changing sn alone
// makes the provider treat the device as another one.
ServiceInfo player(const QString &model)
{
    ServiceInfo info{.name = QStringLiteral("Den"), .hostName = kHost, .address = kHost, .port = 5000};
    info.model = model;
    info.sn = QStringLiteral("VLM0000001");
    return info;
}

} // namespace

// The audio input/output sheet against the simulated player: names, icon sets and order, the
// details card of each output kind, the DSD lock, the gain row and route switches that the
// player confirms, refuses or never confirms.
class AudioIoSettingsSheetTest : public QObject {
    Q_OBJECT
    DeviceClients &api = DeviceClients::instance();
    // Members are declared in dependency order. Each later object may hold raw pointers to earlier
    // ones, so the implicit destruction in reverse order takes the sheet down first and the
    // simulator last.
    std::unique_ptr<devicesim::DeviceSimulator> sim;
    std::unique_ptr<WebSocketService> ws;
    std::unique_ptr<MdnsDeviceProvider> connection;
    std::unique_ptr<DeviceSettingsProvider> settings;
    std::unique_ptr<AudioIoSettingsSheet> sheet;

    // The simulator's live settings, used both ways: tests write here what the player will report
    // and read here what the sheet's requests changed.
    devicesim::SimSettings &state() { return sim->settings(); }
    // Reads the player's status and builds the sheet over it.
    void openFor(const QString &model = QStringLiteral("VX-100"))
    {
        connection->setState(player(model), false, true, true);
        QSignalSpy changed(settings.get(), &DeviceSettingsProvider::changed);
        AudioIoSettingsSheet::refreshAudioStatus(settings.get(), connection.get());
        // The status arrives asynchronously, and the sheet is built once the ports are known. The
        // simulator therefore needs at least one output port, or the wait runs out and no sheet is
        // created.
        QTRY_VERIFY_WITH_TIMEOUT(!settings->audioOutputPorts().isEmpty(), ::vhtest::waitBudget(3000));
        sheet = std::make_unique<AudioIoSettingsSheet>(settings.get(), connection.get(), 874);
        sheet->resize(402, 700);
        sheet->show();
    }
    // Looks a tile up by its displayed, localized name rather than the port id. The result is a
    // copy, so call again after a change; nullopt means no tile has that name.
    std::optional<AudioIoSettingsSheet::Tile> tile(bool input, const QString &name) const
    {
        for (const AudioIoSettingsSheet::Tile &t : input ? sheet->inputTiles() : sheet->outputTiles())
            if (t.name == name)
                return t;
        return std::nullopt;
    }
    // Runs an action and waits for the sheet to report its end. True means that the action ended,
    // not that it succeeded: refused and unconfirmed switches finish too, so callers check the
    // outcome themselves.
    bool finish(const std::function<void()> &action)
    {
        // The spy exists before the action runs, so an end reported synchronously is counted. The
        // count is tested first because wait() reacts to a new emission and would miss one that
        // has already happened.
        QSignalSpy done(sheet.get(), &AudioIoSettingsSheet::actionFinished);
        action();
        return done.count() >= 1 || done.wait(vhtest::waitBudget(8000));
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(sim->start(&error), qPrintable(error));
        // DeviceClients is a process-wide singleton, so its HTTP client has to be pointed at the
        // simulated player here and released again in cleanupTestCase().
        api.http().clearBonsoirDevice();
        api.http().setMdnsDevice(player(QStringLiteral("VX-100")));
        // Expected texts come from the same localization object as the sheet's, so the language is
        // fixed before the first data function builds its rows.
        S::activate(QStringLiteral("en"));
    }
    void cleanupTestCase()
    {
        // Users go before what they use: the sheet holds pointers to settings and connection, and
        // settings holds one to the socket. The simulator is stopped last.
        sheet.reset();
        settings.reset();
        connection.reset();
        ws.reset();
        api.http().clearMdnsDevice();
        sim.reset();
    }
    void init()
    {
        // The old sheet and providers go before the socket they point to is replaced below.
        sheet.reset();
        settings.reset();
        connection.reset();
        // Tests count requests by path, so the log of the shared simulator has to start empty.
        sim->http().clearRequests();
        // Tests for the all-in-one series call reset() again with that series before setting
        // anything else, since a later reset would undo their settings.
        state().reset(devicesim::SimSeries::networkPlayer);
        ws = std::make_unique<WebSocketService>();
        ws->setAutoReconnectEnabled(false);
        MdnsDeviceProvider::Services services;
        services.webSocket = ws.get();
        connection = std::make_unique<MdnsDeviceProvider>(services);
        settings = std::make_unique<DeviceSettingsProvider>(&api, ws.get());
        settings->setHttpMainConnectionChecker(DeviceSettingsProvider::httpMainConnectionCheckerFor(connection.get()));
    }

    // Names by port kind, and the icon set by series.
    void rules()
    {
        const S &s = S::of(qApp);
        QCOMPARE(AudioIoSettingsSheet::_displayNameForUiType(s, QStringLiteral("hdmi")), s.audioPortHdmiShort());
        QCOMPARE(AudioIoSettingsSheet::_displayNameForUiType(s, QStringLiteral("aes")), QStringLiteral("AES"));
        // A kind without a known name is shown as the player spelled it.
        QCOMPARE(AudioIoSettingsSheet::_displayNameForUiType(s, QStringLiteral("phono")), QStringLiteral("phono"));
        QVERIFY(AudioIoSettingsSheet::_isUsbDacFamilyOutput(QStringLiteral("USB_DAC_2")));
        // Either the port id or the second argument, the port kind, can put an output in the
        // family; an empty id with no kind does not.
        QVERIFY(AudioIoSettingsSheet::_isUsbDacFamilyOutput(QStringLiteral("DAC_OUT"), QStringLiteral("usb_dac")));
        QVERIFY(!AudioIoSettingsSheet::_isUsbDacFamilyOutput(QStringLiteral("COAXIAL_FIBER")));
        QVERIFY(!AudioIoSettingsSheet::_isUsbDacFamilyOutput(QStringLiteral("COAX"), QStringLiteral("coaxial")));
        QVERIFY(!AudioIoSettingsSheet::_isUsbDacFamilyOutput(QStringLiteral("speaker"), QStringLiteral("speaker")));
        QVERIFY(!AudioIoSettingsSheet::_isUsbDacFamilyOutput(QString()));
        using Set = AudioIoSettingsSheet::IconSet;
        QCOMPARE(AudioIoSettingsSheet::iconSetFor(QStringLiteral("ULVA-200"), QString()), Set::a);
        // A blank model counts as missing, so the second name decides. In the next line the first
        // name is usable and wins, although the second alone would give set a.
        QCOMPARE(AudioIoSettingsSheet::iconSetFor(QStringLiteral(" "), QStringLiteral("CORVI-40 Pro")), Set::a);
        QCOMPARE(AudioIoSettingsSheet::iconSetFor(QStringLiteral("VX-100"), QStringLiteral("ULVA-200")), Set::b);
        QCOMPARE(AudioIoSettingsSheet::iconAsset(Set::b, false, s.audioPortHdmiShort(), false, s),
                 QStringLiteral("assets/images/icon_hdmi_not.png"));
        // AES gets the internal player's picture among the set A inputs.
        QCOMPARE(AudioIoSettingsSheet::iconAsset(Set::a, true, QStringLiteral("AES"), false, s),
                 QStringLiteral("assets/images/svg/audio_io_input_internal_player.svg"));
    }

    // The tiles and details of each output kind, as the player reports them.
    void outputCards_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("outputNames");
        QTest::addColumn<QStringList>("details");
        QTest::addColumn<QStringList>("dsd");
        const S &s = S::of(qApp);
        // Both rows use the same ports and differ in the selected output. The USB DAC offers all
        // three DSD modes, while the coaxial and optical port lacks Native and stops at DOP64 and
        // 192kHz.
        QTest::newRow("USB DAC family")
            << QStringLiteral("VX-100") << QStringLiteral("USB_DAC_1")
            << QStringList{s.audioPortXlrRcaShort(), s.audioPortOpticalShort(), s.audioPortHdmiShort(), s.audioPortUsbDacShort()}
            << QStringList{s.formatLabel() + QStringLiteral(": PCM,DSD512,DOP256"), s.pcmMaxSampleRateLabel() + QStringLiteral(": 768kHz")}
            << QStringList{QStringLiteral("Native"), QStringLiteral("D2P"), QStringLiteral("DOP")};
        QTest::newRow("coaxial and optical")
            << QStringLiteral("VX-100") << QStringLiteral("COAXIAL_FIBER")
            << QStringList{s.audioPortXlrRcaShort(), s.audioPortOpticalShort(), s.audioPortHdmiShort(), s.audioPortUsbDacShort()}
            << QStringList{s.formatLabel() + QStringLiteral(": PCM,DOP64"), s.pcmMaxSampleRateLabel() + QStringLiteral(": 192kHz")}
            << QStringList{QStringLiteral("D2P"), QStringLiteral("DOP")};
    }
    void outputCards()
    {
        QFETCH(QString, model);
        QFETCH(QString, current);
        QFETCH(QStringList, outputNames);
        QFETCH(QStringList, details);
        QFETCH(QStringList, dsd);
        // HDMI comes before the optical port here on purpose, so the expected order can't come
        // from simply copying the device's list. The id COAXIAL_FIBER is shown as optical because
        // the kind beside it says so.
        state().outputPorts = {{QStringLiteral("XLR_RCA"), QStringLiteral("xlr_rca")},
                               {QStringLiteral("HDMI_AUDIO"), QStringLiteral("hdmi_audio")},
                               {QStringLiteral("COAXIAL_FIBER"), QStringLiteral("optical")},
                               {QStringLiteral("USB_DAC_1"), QStringLiteral("usb_dac")}};
        state().output = current;
        state().digitalFixedVolume = true; // digital volume control on
        openFor(model);
        QStringList names;
        QString selected;
        for (const AudioIoSettingsSheet::Tile &t : sheet->outputTiles()) {
            names << t.name;
            if (t.selected)
                selected = t.name;
        }
        // Optical is listed before HDMI, whatever the device's order.
        QCOMPARE(names, outputNames);
        QCOMPARE(selected, current == QLatin1String("USB_DAC_1") ? S::of(qApp).audioPortUsbDacShort()
                                                                 : S::of(qApp).audioPortOpticalShort());
        QCOMPARE(sheet->detailTexts(), details);
        QStringList labels;
        for (const AudioIoSettingsSheet::DsdOption &o : sheet->dsdOptions())
            labels << o.label;
        // Labels follow list order, but an option's index is its mode number. In the coaxial and
        // optical row D2P is first in the list with index 1 and DOP second with index 2, so
        // tapDsdOption(2) means DOP in both rows.
        QCOMPARE(labels, dsd);
        // The simulated player starts on D2P.
        for (const AudioIoSettingsSheet::DsdOption &o : sheet->dsdOptions())
            QCOMPARE(o.selected, o.index == 1);

        // DOP goes to the player and shows at once.
        sheet->tapDsdOption(2);
        // Checked without waiting, because the sheet marks the choice before the player has
        // answered; the poll below then confirms that the request arrived.
        for (const AudioIoSettingsSheet::DsdOption &o : sheet->dsdOptions())
            QCOMPARE(o.selected, o.index == 2);
        QTRY_COMPARE_WITH_TIMEOUT(state().dsdOutputMode, 2, ::vhtest::waitBudget(3000));
    }

    // The simulated player's own ports: each digital output chosen lights its own tile, never
    // USB DAC; an output id of no known kind lights its own name and claims no formats.
    void digitalOutputsLightTheirOwnTile()
    {
        state().digitalFixedVolume = true;
        openFor();
        const S &s = S::of(qApp);
        // Reads the tiles afresh on each call, so it can be polled and also works for the sheet
        // built later in this test. An empty string means that no tile is selected.
        const auto selectedOutput = [this] {
            for (const AudioIoSettingsSheet::Tile &t : sheet->outputTiles())
                if (t.selected)
                    return t.name;
            return QString();
        };
        for (const QString &name : {s.audioPortOpticalShort(), s.audioPortHdmiShort(), s.audioPortUsbDacShort()}) {
            // The tap goes by displayed name, and finish() proves just that the switch ended; the
            // following poll checks that the matching tile is lit.
            QVERIFY2(finish([&] { sheet->tapTile(false, name); }), qPrintable(name));
            QTRY_COMPARE_WITH_TIMEOUT(selectedOutput(), name, ::vhtest::waitBudget(3000));
        }
        // USB DAC is the last name in the loop, so this is the id the player must be left with.
        QCOMPARE(state().output, QStringLiteral("USB_DAC"));

        sheet.reset();
        state().outputPorts = {{QStringLiteral("XLR_RCA"), QStringLiteral("xlr_rca")},
                               {QStringLiteral("USB_DAC"), QStringLiteral("usb_dac")},
                               {QStringLiteral("COAX"), QStringLiteral("coaxial")}};
        // COAX has a displayed name through its kind, but its id is not COAXIAL_FIBER, so neither
        // format lines nor DSD options may appear.
        state().output = QStringLiteral("COAX");
        openFor();
        // The provider may still hold the ports of the first opening, which would satisfy the wait
        // in openFor() at once. The selection is therefore polled until the new status is in.
        QTRY_COMPARE_WITH_TIMEOUT(selectedOutput(), s.audioPortCoaxialShort(), ::vhtest::waitBudget(3000));
        QVERIFY(sheet->detailTexts().isEmpty());
        QVERIFY(sheet->dsdOptions().isEmpty());
    }

    // Digital volume control off: D2P shown, every option greyed and inert, with the hint.
    void dsdLockedWithoutDigitalVolumeControl()
    {
        state().output = QStringLiteral("COAX");
        state().outputPorts = {{QStringLiteral("COAXIAL_FIBER"), QStringLiteral("coaxial")}};
        state().output = QStringLiteral("COAXIAL_FIBER");
        // The player is set to DOP, yet the sheet has to show D2P: the lock overrides the reported
        // mode.
        state().dsdOutputMode = 2;
        state().digitalFixedVolume = false;
        openFor();
        for (const AudioIoSettingsSheet::DsdOption &o : sheet->dsdOptions()) {
            QVERIFY(!o.enabled);
            QCOMPARE(o.selected, o.index == 1);
        }
        QVERIFY(sheet->detailTexts().contains(S::of(qApp).dsdOutputHintMessage()));
        sheet->tapDsdOption(2);
        // There is no signal for a request that is not sent, so the test gives a wrong one 100 ms
        // to reach the simulator before looking at its log.
        QTest::qWait(100);
        QVERIFY(!state().operates.contains(QStringLiteral("setAudioDSDOutput")));
    }

    // The line and headphone outputs: filter name, the gain range texts, a release at 7.6 sends 8.
    void headphoneGainAndFilter()
    {
        state().reset(devicesim::SimSeries::allInOne);
        state().outputPorts = {{QStringLiteral("HEADPHONE_AMP"), QStringLiteral("headphone_amp")},
                               {QStringLiteral("XLR_RCA"), QStringLiteral("xlr_rca")}};
        state().output = QStringLiteral("HEADPHONE_AMP");
        // Filter 3 is the linear fast low ripple one, and its name is the whole details list of
        // this output.
        state().numFilter = 3;
        openFor(QStringLiteral("ULVA-200"));
        QCOMPARE(sheet->detailTexts(), QStringList{S::of(qApp).digitalFilterLinearFastLowRippleShort()});
        _AudioOutputGainSlider *gain = sheet->gainSlider();
        QVERIFY(gain->isVisibleTo(sheet.get()));
        QCOMPARE(gain->titleValueText(), QStringLiteral("6 dB"));
        QCOMPARE(gain->minText(), QStringLiteral("0 dB"));
        QCOMPARE(gain->maxText(), QStringLiteral("13 dB"));
        // The slider value is fractional while the player takes whole decibels: 7.6 is rounded to
        // 8, and both the player and the title must show it.
        QVERIFY(finish([gain] { gain->_commitGain(7.6); }));
        QCOMPARE(state().gainDb, 8);
        QCOMPARE(gain->titleValueText(), QStringLiteral("8 dB"));

        // The filter chosen in the selector reaches the player; a value outside 0..7 names nothing.
        sheet->chooseDigitalFilter(5);
        QTRY_COMPARE_WITH_TIMEOUT(state().numFilter, 5, ::vhtest::waitBudget(3000));
        QCOMPARE(sheet->detailTexts(), QStringList{S::of(qApp).digitalFilterMinimumFastShort()});
        nlohmann::ordered_json odd;
        odd["numFilter"] = "9";
        // Feeds a status straight into the provider, without the player. The number arrives as a
        // string, and 9 is beyond the last filter, so the list keeps one entry whose text is
        // empty.
        settings->_applyAudioStatusData(odd);
        QCOMPARE(sheet->detailTexts(), QStringList{QString()});

        // A gain the player does not take: the row returns to the device's value.
        state().gainSupported = false;
        // The action still finishes when the player rejects it. The title has to fall back from 11
        // to 8, the value confirmed earlier in this test.
        QVERIFY(finish([gain] { gain->_commitGain(11); }));
        QCOMPARE(gain->titleValueText(), QStringLiteral("8 dB"));
    }

    // Set A for the all-in-one series; an unavailable port is dimmed and ignores taps.
    void inputTilesAndUnavailablePorts()
    {
        state().reset(devicesim::SimSeries::allInOne);
        // The third field is the port's availability; the Bluetooth port is listed but can't be
        // used.
        state().inputPorts = {{QStringLiteral("internal"), QStringLiteral("internal_player")},
                              {QStringLiteral("usb_c"), QStringLiteral("usb_c")},
                              {QStringLiteral("bt"), QStringLiteral("bluetooth"), false}};
        state().input = QStringLiteral("internal");
        openFor(QStringLiteral("ULVA-200"));
        const QList<AudioIoSettingsSheet::Tile> tiles = sheet->inputTiles();
        QCOMPARE(tiles.size(), 3);
        QCOMPARE(tiles.at(0).asset, QStringLiteral("assets/images/svg/audio_io_input_internal_player.svg"));
        QVERIFY(tiles.at(0).selected);
        QVERIFY(!tiles.at(2).available);
        // Buttons are found by object name, which is a prefix plus the displayed name.
        auto *bt = sheet->findChild<QAbstractButton *>(QStringLiteral("input_port_") + tiles.at(2).name);
        QVERIFY(bt);
        QVERIFY(!bt->isEnabled());
        // Calls the sheet directly instead of clicking, so the disabled button can't swallow the
        // tap and the sheet's own check is what must stop it.
        sheet->tapTile(true, tiles.at(2).name);
        QTest::qWait(100);
        QVERIFY(sim->requests(QStringLiteral("/settings/audio/input")).isEmpty());
    }

    // A switch confirmed after a delay, refused, and never confirmed.
    void routeSwitches()
    {
        state().reset(devicesim::SimSeries::allInOne);
        // The delay keeps the switch running long enough for the switching layer to appear.
        state().routeApplyDelayMs = 200;
        openFor(QStringLiteral("ULVA-200"));
        const QString coaxial = S::of(qApp).audioPortCoaxialShort();
        QSignalSpy changed(settings.get(), &DeviceSettingsProvider::changed);
        // By the time finish() returns the layer is hidden again, so its visibility is sampled at
        // each provider change and remembered.
        bool sawLayer = false;
        connect(settings.get(), &DeviceSettingsProvider::changed, sheet.get(),
                [&] { sawLayer = sawLayer || sheet->switchingLayer()->isVisibleTo(sheet.get()); });
        QVERIFY(finish([&] { sheet->tapTile(true, coaxial); }));
        QVERIFY(sawLayer);
        QVERIFY(!sheet->switchingLayer()->isVisibleTo(sheet.get()));
        QCOMPARE(state().input, QStringLiteral("coaxial"));
        // The player has switched already, but the sheet may lag behind. The first operand guards
        // against a tile that is missing from the list.
        QTRY_VERIFY_WITH_TIMEOUT(tile(true, coaxial) && tile(true, coaxial)->selected, ::vhtest::waitBudget(3000));

        state().routeApplyDelayMs = 0;
        state().refuseRouteSwitch = true;
        QVERIFY(finish([&] { sheet->tapTile(false, S::of(qApp).audioPortHeadphoneAmpShort()); }));
        // speaker is the output the all-in-one series starts with, so a refused switch must leave
        // it in place.
        QCOMPARE(state().output, QStringLiteral("speaker"));

        state().refuseRouteSwitch = false;
        // Now the switch is never confirmed, so finish() returns when the wait for confirmation is
        // given up. The shown output must go back to speaker with nothing left pending.
        state().unconfirmedRoutes = true;
        QVERIFY(finish([&] { sheet->tapTile(false, S::of(qApp).audioPortHeadphoneAmpShort()); }));
        QCOMPARE(settings->currentAudioOutput().value_or(QString()), QStringLiteral("speaker"));
        QVERIFY(!sheet->switchPending());
    }

    // Opening while a switch runs asks nothing and shows the switching layer.
    void openingDuringASwitch()
    {
        state().reset(devicesim::SimSeries::allInOne);
        state().routeApplyDelayMs = 300;
        openFor(QStringLiteral("ULVA-200"));
        // Starts the switch through the provider, not the sheet. The next line relies on the
        // pending input being set before the call returns, without a turn of the event loop.
        runDetached(settings->updateAudioInputPort(QStringLiteral("usb_b")), QStringLiteral("switch"));
        QVERIFY(settings->pendingAudioInput());
        const int reads = int(sim->requests(QStringLiteral("/settings/audio/status")).size());
        AudioIoSettingsSheet::refreshAudioStatus(settings.get(), connection.get());
        // This sheet is never shown, which is why its layer is tested with isVisibleTo(): that
        // ignores whether the sheet itself is on screen.
        AudioIoSettingsSheet second(settings.get(), connection.get(), 874);
        QVERIFY(second.switchingLayer()->isVisibleTo(&second));
        QCOMPARE(int(sim->requests(QStringLiteral("/settings/audio/status")).size()), reads);
        QTRY_VERIFY_WITH_TIMEOUT(!settings->pendingAudioInput(), ::vhtest::waitBudget(5000));
        // USB-B moves the output to the line output as well.
        QTRY_COMPARE_WITH_TIMEOUT(state().output, QStringLiteral("XLR_RCA"), ::vhtest::waitBudget(5000));
        QVERIFY(!second.switchingLayer()->isVisibleTo(&second));
    }

    // Another player: the old ports are dropped before the new status arrives.
    void anotherPlayerDropsTheOldPorts()
    {
        openFor();
        QVERIFY(!settings->audioOutputPorts().isEmpty());
        ServiceInfo other = player(QStringLiteral("VX-100"));
        // Model, name and address stay the same; the serial number alone marks this as a different
        // player.
        other.sn = QStringLiteral("VLM0000002");
        connection->setState(other, false, true, true);
        AudioIoSettingsSheet::refreshAudioStatus(settings.get(), connection.get());
        // No event loop runs between the refresh and this check, so the new answer can't have been
        // processed yet: the list is empty because the old ports were dropped.
        QVERIFY(settings->audioOutputPorts().isEmpty());
        QVERIFY(sheet->outputTiles().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!settings->audioOutputPorts().isEmpty(), ::vhtest::waitBudget(3000));
    }
};

VH_TEST_CLASS(AudioIoSettingsSheetTest)
#include "audio_io_settings_sheet_test.moc"

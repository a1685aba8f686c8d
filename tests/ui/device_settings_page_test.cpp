/*
 * Checks the device settings screen at two levels: its static formatters and rules called directly
 * with tables, and the whole page driven through PageRig against the simulated player. The page
 * tests share one simulator, started once, while init resets its state and builds a new window for
 * each test. Most of them edit the simulator's groups, open the page, wait for the reply, then
 * compare rows or click switches and watch which operations the player records. Both classes
 * activate English first, because the expected texts are compared literally or through the same
 * localisation object.
 */
#include "device_settings_page_support.h"
#include "screens/device_settings/device_settings_rows.h"
#include "screens/device_settings/settings_switch_row.h"
#include "screens/device_settings/settings_value_row.h"
#include "screens/device_settings/max_volume_sheet.h"

#include "core/localization/hardcoded_ui_text.h"
#include "support/coro_test.h"

using namespace devicesettingstest;
using Screen = CorviDeviceSettingsScreen;

namespace {

// A loopback address of this suite's own, different from the one openPage puts in its default
// device.
const QString kPageHost = QStringLiteral("127.0.135.1");

// Looked up at each call because the text depends on the language that initTestCase activates; a
// constant at namespace scope would be read too early.
QString unknown()
{
    return S::of(nullptr).statusUnknown();
}

DeviceDisplaySettings displayOf(json group)
{
    return DeviceDisplaySettings::fromJson(group);
}

} // namespace

// The row formatters and rules as tables.
class DeviceSettingsFormattersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before the data functions too, which matters for ambientRow_data: it stores localised
    // texts in its rows.
    void initTestCase() { QVERIFY(S::activate(QStringLiteral("en"))); }

    // The sign of the input doesn't matter, since a limit is shown as zero or below: 23 and -23
    // both give -23 dB, and -22.6 rounds to -23. The raw scale shows 64 minus the magnitude, so 23
    // becomes 41 and 0 becomes 64. Text that isn't a number comes back unchanged.
    void maxVolume_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("raw");
        QTest::addColumn<QString>("shown");
        QTest::newRow("positive") << "23" << false << "-23 dB";
        QTest::newRow("negative") << "-23" << false << "-23 dB";
        QTest::newRow("tenths round") << "-22.6" << false << "-23 dB";
        QTest::newRow("zero") << "0" << false << "0 dB";
        QTest::newRow("not a number") << "abc" << false << "abc";
        QTest::newRow("raw scale") << "-23" << true << "41";
        QTest::newRow("raw scale positive") << "23" << true << "41";
        QTest::newRow("raw zero") << "0" << true << "64";
    }
    void maxVolume()
    {
        QFETCH(QString, text);
        QFETCH(bool, raw);
        QFETCH(QString, shown);
        QCOMPARE(Screen::_formatMaxVolume(text, raw), shown);
        // An absent limit gives an empty text on either scale, not 0 dB.
        QCOMPARE(Screen::_formatMaxVolume(std::nullopt, raw), QString());
    }

    // The number after the prefix is divided by 1000 and loses a zero fraction: 48000 gives 48kHz,
    // 44100 gives 44.1kHz. Anything but plain digits there, a minus sign included, leaves the text
    // as it came.
    void sampleRate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("48k") << "PCM_48000" << "48kHz";
        QTest::newRow("44.1k") << "PCM_44100" << "44.1kHz";
        QTest::newRow("352.8k") << "PCM_352800" << "352.8kHz";
        QTest::newRow("DSD") << "DSD" << "DSD";
        QTest::newRow("no number") << "PCM_x" << "PCM_x";
        QTest::newRow("signed") << "PCM_-48000" << "PCM_-48000";
        QTest::newRow("empty") << "" << "";
    }
    void sampleRate()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(Screen::_formatSampleRate(text), shown);
    }

    void textTables()
    {
        const S &s = S::of(nullptr);
        // Only USB reads as Device here; an empty or absent mode falls back to OTG.
        QCOMPARE(Screen::_displayOtgMode(QStringLiteral("USB")), QStringLiteral("Device"));
        QCOMPARE(Screen::_displayOtgMode(QStringLiteral("OTG")), QStringLiteral("OTG"));
        QCOMPARE(Screen::_displayOtgMode(QString()), QStringLiteral("OTG"));
        QCOMPARE(Screen::_displayOtgMode(std::nullopt), QStringLiteral("OTG"));

        // Times are in milliseconds and have to match a listed choice exactly: 45000 lies between
        // choices and reads as unknown instead of being rounded to a neighbour.
        QCOMPARE(Screen::_standbyTimeText(nullptr, 15000), s.time15Seconds());
        QCOMPARE(Screen::_standbyTimeText(nullptr, 3600000), s.time1Hour());
        QCOMPARE(Screen::_standbyTimeText(nullptr, 45000), unknown());
        QCOMPARE(Screen::_standbyTimeText(nullptr, std::nullopt), unknown());
        QCOMPARE(Screen::_standbyMilliseconds(nullptr, s.time2Minutes()), 120000);
        // The way back from label to milliseconds has no unknown: a label it can't match becomes
        // 300000, five minutes.
        QCOMPARE(Screen::_standbyMilliseconds(nullptr, QStringLiteral("soon")), 300000);

        QCOMPARE(Screen::_screensaverStyleText(nullptr, 0), s.screensaverStyleDigitalClock());
        QCOMPARE(Screen::_screensaverStyleText(nullptr, 4), s.screensaverStyleBlackScreen());
        QCOMPARE(Screen::_screensaverStyleText(nullptr, 6), s.screensaverStyleSpatialLyric());
        // Style 6 is the last one known, so 7 is the first value past the end.
        QCOMPARE(Screen::_screensaverStyleText(nullptr, 7), unknown());

        QCOMPARE(Screen::_vuMeterAlgorithmLabel(nullptr, QStringLiteral("analog")), s.vuMeterAlgorithmAnalog());
        // The match is case-sensitive. Analog with a capital isn't recognised and falls back to
        // the realtime label.
        QCOMPARE(Screen::_vuMeterAlgorithmLabel(nullptr, QStringLiteral("Analog")), s.vuMeterAlgorithmRealtime());
        QCOMPARE(Screen::_currentDigitalFilterText(nullptr, QStringLiteral("5")), s.digitalFilterMinimumFastShort());
        QCOMPARE(Screen::_currentDigitalFilterText(nullptr, QStringLiteral("8")), s.digitalFilterMinimumPhaseShort());
        // A filter that isn't a number gets the same label as 8, which is also what the page shows
        // before any reply.
        QCOMPARE(Screen::_currentDigitalFilterText(nullptr, QStringLiteral("x")), s.digitalFilterMinimumPhaseShort());
    }

    // An explicit support flag decides alone whether the row shows. Without the flag the mode
    // decides: 0 to 2 show the row, while 3 or no mode at all hides it.
    void ambientRow_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("summary");
        const S &s = S::of(nullptr);
        QTest::newRow("supported") << R"({"ambient_light_supported":true,"ambient_light_mode":1})" << true << s.ambientLightModeRotate();
        // With support stated, a mode past the known ones keeps the row and only its summary
        // becomes unknown.
        QTest::newRow("supported, mode beyond") << R"({"ambient_light_supported":true,"ambient_light_mode":3})" << true << unknown();
        QTest::newRow("not supported with a mode") << R"({"ambient_light_supported":false,"ambient_light_mode":0})" << false << QString();
        QTest::newRow("absent flag, mode 2") << R"({"ambient_light_mode":2})" << true << s.ambientLightModeBreath();
        // The light being off wins over the name of the mode in the summary.
        QTest::newRow("absent flag, mode 0, off") << R"({"ambient_light_mode":0,"ambient_light_status":false})" << true << s.ambientLightOff();
        QTest::newRow("absent flag, mode 3") << R"({"ambient_light_mode":3})" << false << QString();
        QTest::newRow("nothing") << R"({})" << false << QString();
    }
    void ambientRow()
    {
        QFETCH(QString, display);
        QFETCH(bool, shown);
        QFETCH(QString, summary);
        const DeviceDisplaySettings d = displayOf(json::parse(display.toStdString()));
        QCOMPARE(Screen::_showsAmbientRow(d), shown);
        // Hidden rows carry an empty summary in the table merely as a filler, so it isn't
        // compared.
        if (shown)
            QCOMPARE(Screen::_ambientLightSummary(nullptr, d), summary);
        QVERIFY(!Screen::_showsAmbientRow(std::nullopt));
    }

    void sampleRateLists()
    {
        // The argument is the highest rate the list may reach: 192000 leaves six entries, against
        // ten when no limit is given.
        const QStringList six = Screen::_availableSampleRates(QStringLiteral("PCM_192000"));
        QCOMPARE(six.size(), 6);
        QCOMPARE(six.last(), QStringLiteral("PCM_192000"));
        const QStringList byDefault = Screen::_availableSampleRates(std::nullopt);
        QCOMPARE(byDefault.size(), 10);
        QCOMPARE(byDefault.mid(0, 3), (QStringList{QStringLiteral("PCM_44100"), QStringLiteral("PCM_88200"), QStringLiteral("PCM_176400")}));
        // No limit means the same as a limit of 384000, and only a higher one such as 768000
        // extends the list.
        QCOMPARE(Screen::_availableSampleRates(QStringLiteral("PCM_384000")), byDefault);
        QCOMPARE(Screen::_availableSampleRates(QStringLiteral("PCM_768000")).last(), QStringLiteral("PCM_768000"));
    }

    void deviceDateAndTime()
    {
        // A date needs exactly three parts separated by dots and has to exist in the calendar: 29
        // February passes for 2024 but not for 2023. Dashes, a fourth part and the player's
        // placeholder text are refused.
        QCOMPARE(Screen::_parseDeviceDate(QStringLiteral("2024.2.29")), std::optional<QDate>(QDate(2024, 2, 29)));
        QVERIFY(!Screen::_parseDeviceDate(QStringLiteral("2024-02-29")));
        QVERIFY(!Screen::_parseDeviceDate(QStringLiteral("未知")));
        QVERIFY(!Screen::_parseDeviceDate(QStringLiteral("2023.2.29")));
        QVERIFY(!Screen::_parseDeviceDate(QStringLiteral("2024.2.29.1")));
        // Seconds are dropped, so 7:05:33 equals 7:05, and the hour needs no leading zero. The
        // colon is required.
        QCOMPARE(Screen::_parseDeviceTime(QStringLiteral("7:05:33")), std::optional<QTime>(QTime(7, 5)));
        QVERIFY(!Screen::_parseDeviceTime(QStringLiteral("0705")));
        QVERIFY(!Screen::_parseDeviceTime(QStringLiteral("7:x")));
    }
};
VH_TEST_CLASS(DeviceSettingsFormattersTest)

// The page against the simulated player: defaults, rows from a reply, the enabled rules, the
// switches and the pages it pushes.
class DeviceSettingsPageTest : public QObject {
    Q_OBJECT
    PageRig rig;

    // Dereferences the rig's page pointer, so this and the row helpers below it work only after
    // openPage has succeeded.
    Screen &page() { return *rig.page; }
    QString value(const char *row) { return page().valueRow(QString::fromLatin1(row))->value(); }
    bool enabled(const char *row) { return page().valueRow(QString::fromLatin1(row))->isEnabled(); }
    bool on(const char *row) { return page().switchRow(QString::fromLatin1(row))->value(); }
    // Clicks the real button, so the switch's own input handling and signals run as they would for
    // a user.
    void flip(const char *row) { QTest::mouseClick(page().switchRow(QString::fromLatin1(row))->switchButton(), Qt::LeftButton); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(S::activate(QStringLiteral("en")));
        QVERIFY(rig.start(kPageHost));
    }
    void cleanupTestCase() { rig.shutdown(); }
    void init()
    {
        // The simulator outlives each test, so its settings, faults and request log are put back
        // before the new window exists. Otherwise the next page would read values left by the last
        // test and request counts wouldn't start from zero.
        rig.state().reset(devicesim::SimSeries::networkPlayer);
        rig.sim->http().clearFaults();
        rig.sim->http().clearRequests();
        rig.httpUsable = true;
        rig.makeWindow();
    }

    void firstFrameDefaults()
    {
        // No reply yet: the HTTP main connection is down, so the reads fail.
        rig.httpUsable = false;
        // openPage waits for the transition only, never for settings, so it succeeds with the
        // connection down.
        QVERIFY(rig.openPage());
        const S &s = S::of(nullptr);
        // With no reply to name the player, the title is the name from the device the page was
        // opened with.
        QCOMPARE(page().title(), QStringLiteral("Living room"));
        QCOMPARE(page().pageKey(), QStringLiteral("127.0.0.1:5000:"));
        QVERIFY(!on("folderJump"));
        QVERIFY(!on("rememberPlay"));
        QCOMPARE(value("maxVolume"), QString());
        QCOMPARE(value("fixedSampleRate"), QString());
        QCOMPARE(value("digitalFilter"), s.digitalFilterMinimumPhaseShort());
        QCOMPARE(value("playlistCount"), QStringLiteral("3000"));
        QCOMPARE(value("vuMeter"), s.vuMeterAlgorithmRealtime());
        QVERIFY(!on("pureDigital"));
        QVERIFY(!on("outputMute"));
        QVERIFY(on("jumpToPlay"));
        QVERIFY(on("addOnlyToPlaylist"));
        QVERIFY(!on("digitalVolumeDisplay"));
        QCOMPARE(value("brightness"), QStringLiteral("80"));
        // These rows have no default to fall back on, unlike the playlist count or brightness, so
        // they admit that the value is unknown.
        for (const char *row : {"standbyTime", "screensaver", "language", "timeZone"})
            QCOMPARE(value(row), s.statusUnknown());
        QVERIFY(!enabled("hdmi"));
        QVERIFY(page().valueRow(QStringLiteral("ambientLight"))->isHidden());
        // Date and time are locked only when automatic time is known to be on; with no reply they
        // stay open.
        QVERIFY(enabled("date"));
        QVERIFY(enabled("time"));
        QCOMPARE(value("usbMode"), QStringLiteral("OTG"));
    }

    void rowsFollowTheReply()
    {
        // All edits come before openPage, so the page's first read already carries them.
        rig.group("about")["device_name"] = "Study";
        rig.group("audio")["max_volume_limit"] = "-22.6";
        rig.group("audio")["play_list_max_num"] = "4800";
        rig.group("audio")["volume_show_mode"] = 0;
        rig.group("audio")["vu_meter_algorithm"] = "analog";
        rig.group("dsd")["fix_sampling_output"] = "PCM_352800";
        rig.group("display")["stand_by_time"] = 45000;
        // An empty list of resolutions leaves nothing to choose, which is what disables the HDMI
        // row further down.
        rig.group("display")["hdmi_resolution_list"] = json::array();
        rig.group("common")["otgmode"] = "USB";
        rig.group("common")["auto_time"] = 1;
        rig.state().numFilter = 3;
        QVERIFY(rig.openPage());
        QVERIFY(rig.waitForSettings());
        // The digital filter gets a wait of its own, since the settings being loaded doesn't mean
        // that the filter has arrived.
        QVERIFY(PageRig::waitFor([this] { return value("digitalFilter") == S::of(nullptr).digitalFilterLinearFastLowRippleShort(); }));
        QCOMPARE(page().title(), QStringLiteral("Study"));
        // The audio status names its own limit, which wins over the group's.
        QCOMPARE(value("maxVolume"), QStringLiteral("0 dB"));
        QCOMPARE(value("fixedSampleRate"), QStringLiteral("352.8kHz"));
        QCOMPARE(value("playlistCount"), QStringLiteral("4800"));
        QCOMPARE(value("vuMeter"), S::of(nullptr).vuMeterAlgorithmAnalog());
        // The 45000 set above matches no listed standby time, so the row says unknown though the
        // player did send a value.
        QCOMPARE(value("standbyTime"), unknown());
        QCOMPARE(value("usbMode"), QStringLiteral("Device"));
        QCOMPARE(value("language"), QStringLiteral("English"));
        QCOMPARE(value("timeZone"), QStringLiteral("London"));
        QVERIFY(!enabled("hdmi"));
        // Automatic time disables date and time; switching it off enables them at once.
        QVERIFY(!enabled("date"));
        QVERIFY(!enabled("time"));
        // The rows are checked straight after the click, with no wait, so they have to follow the
        // local change. Only the last check waits, for the player's own value to go from 1 to 0.
        flip("autoTime");
        QVERIFY(enabled("date"));
        QVERIFY(enabled("time"));
        QVERIFY(!on("autoTime"));
        QVERIFY(PageRig::waitFor([this] { return rig.group("common")["auto_time"] == 0; }));
    }

    void absentCommonGroupShowsPlaceholders()
    {
        QVERIFY(rig.openPage());
        QVERIFY(rig.waitForSettings());
        // A reply without the common group reads as that group's placeholders.
        rig.provider->mutableDeviceSettingsInfo()->data.common = DeviceCommonSettings::empty();
        // The cached settings were changed behind the provider's back, so the signal that makes
        // the page reread them has to be sent by hand. waitForSettings came first because there
        // must be cached settings to change.
        Q_EMIT rig.provider->changed();
        // The player's placeholder passes through the hard-coded text translation, which has no row for it yet.
        QCOMPARE(value("language"), localizeHardcodedUiText(QStringLiteral("未知")));
        QCOMPARE(value("timeZone"), localizeHardcodedUiText(QStringLiteral("未知")));
        QCOMPARE(value("usbMode"), localizeHardcodedUiText(QStringLiteral("未知")));
    }

    void maxVolumeDimmedOnPureDigitalWithoutLocalVolume()
    {
        // The row is dimmed by the combination: fixed digital volume, an output to a USB DAC, and
        // the player's flag for volume control on that output. All are set before the page reads
        // them.
        rig.state().digitalFixedVolume = true;
        rig.state().output = QStringLiteral("USB_DAC");
        rig.group("audio")["digital_signal_output_volume_control"] = true;
        QVERIFY(rig.openPage());
        QVERIFY(rig.waitForSettings());
        // The current output is waited for separately, because the enabled state depends on it as
        // well as on the settings.
        QVERIFY(PageRig::waitFor([this] { return rig.provider->currentAudioOutput() == QStringLiteral("USB_DAC"); }));
        QVERIFY(on("pureDigital"));
        QVERIFY(!enabled("maxVolume"));
        QTest::mouseClick(page().valueRow(QStringLiteral("maxVolume")), Qt::LeftButton);
        // That nothing opens can't be polled for, so the test gives a sheet 100 ms to appear
        // before looking for it.
        QTest::qWait(100);
        QVERIFY(!rig.window->findChild<_MaxVolumeSheet *>());
        // Pure digital off: the row opens again whatever the output.
        flip("pureDigital");
        // Nothing is waited for here: the output is still the USB DAC, and the local switch alone
        // reopens the row.
        QVERIFY(enabled("maxVolume"));
    }

    void switchesReachThePlayer()
    {
        QVERIFY(rig.openPage());
        QVERIFY(rig.waitForSettings());
        struct Case {
            // A case names the switch, the operation the player should record, and a check on the
            // player's data, so a command that is sent but has no effect still fails.
            const char *row;
            const char *operate;
            std::function<bool()> applied;
        };
        // The return type is spelled out because plain deduction would drop the reference and copy
        // the value.
        auto audio = [this](const char *key) -> json & { return rig.group("audio")[key]; };
        // Row names and player keys don't always match: outputMute ends up in volume_reset, and
        // digitalVolumeDisplay in volume_show_mode as the number 1, not as true.
        const QList<Case> cases{
            {"folderJump", "changeFileJumpSong", [&] { return audio("jump") == true; }},
            {"rememberPlay", "changeRememberPlay", [&] { return audio("remember") == false; }},
            {"pureDigital", "modifyDigitalSignalVolumeControlStatus", [this] { return rig.state().digitalFixedVolume; }},
            {"outputMute", "changeOutputMute", [&] { return audio("volume_reset") == true; }},
            {"jumpToPlay", "changeJumpWithPlay", [&] { return audio("jump_with_play") == false; }},
            {"addOnlyToPlaylist", "changeAddSingleSongToList", [&] { return audio("add_single_song_to_list") == true; }},
            {"digitalVolumeDisplay", "changeVolumeMode", [&] { return audio("volume_show_mode") == 1; }},
        };
        for (const Case &c : cases) {
            // Comparing with the state before the click spares the table a starting value for each
            // switch.
            const bool before = on(c.row);
            flip(c.row);
            // The switch moves at once; the player follows.
            QVERIFY2(on(c.row) != before, c.row);
            // The list of operations grows over the whole loop. Looking for a name is still
            // enough, because no two cases share an operation.
            QVERIFY2(PageRig::waitFor([&] { return rig.operates().contains(QString::fromLatin1(c.operate)) && c.applied(); }), c.row);
        }
    }

    void switchesWithoutCachedSettings()
    {
        // The page opens while reads fail, so it has no settings cached. The connection then comes
        // back without a reload, which leaves commands able to reach the player.
        rig.httpUsable = false;
        QVERIFY(rig.openPage());
        rig.httpUsable = true;
        flip("folderJump");
        flip("rememberPlay");
        flip("jumpToPlay");
        QVERIFY(PageRig::waitFor([this] {
            return rig.operates().contains(QStringLiteral("changeFileJumpSong")) && rig.operates().contains(QStringLiteral("changeRememberPlay"));
        }));
        // Without cached settings there is nothing to update locally: both commands went out, yet
        // the switches keep their first defaults.
        QVERIFY(!on("folderJump"));
        QVERIFY(!on("rememberPlay"));
        QVERIFY(on("jumpToPlay"));
        // jumpToPlay behaves differently from the other two: with nothing cached it sends no
        // command at all. This is checked after the others have arrived, which gives a stray
        // command time to show up.
        QVERIFY(!rig.operates().contains(QStringLiteral("changeJumpWithPlay")));
    }

    void subPagesAndTheirRefresh()
    {
        QVERIFY(rig.openPage());
        QVERIFY(rig.waitForSettings());
        // The opening read has to be in the count before the loop takes its first baseline, or it
        // would be charged to the first case.
        QVERIFY(PageRig::waitFor([this] { return rig.settingsReads() >= 1; }));
        struct Case {
            const char *row;
            int reads; // the page's own read after its first frame, and this page's on return
        };
        // The ambient light page reads once itself and the settings page once more on return,
        // hence 2. The screensaver costs only the read on return, and the network page none.
        for (const Case &c : {Case{"screensaver", 1}, Case{"network", 0}, Case{"ambientLight", 2}}) {
            const int reads = rig.settingsReads();
            // This player has no ambient light, so its row is hidden; its tap path is the same.
            page().valueRow(QString::fromLatin1(c.row))->click();
            // Settled alone would also hold before the push starts, so the current page must be
            // another one as well.
            QVERIFY(PageRig::waitFor([this] { return rig.settled() && rig.root->currentRoute()->page() != rig.page.data(); }));
            QTest::keyClick(rig.root->currentRoute()->page(), Qt::Key_Escape);
            QVERIFY(PageRig::waitFor([this] { return rig.settled() && rig.root->currentRoute()->page() == rig.page.data(); }));
            if (c.reads > 0)
                QVERIFY2(PageRig::waitFor([&] { return rig.settingsReads() == reads + c.reads; }), c.row);
            else {
                // An unwanted read can only be ruled out by leaving it time to happen, so this
                // branch waits before it compares.
                QTest::qWait(100);
                QCOMPARE(rig.settingsReads(), reads);
            }
        }
        // The about card opens its page, without a refresh.
        const int reads = rig.settingsReads();
        page().findChild<_SettingsSection *>(QStringLiteral("card_about"))->header()->click();
        QVERIFY(PageRig::waitFor([this] { return rig.settled() && rig.root->currentRoute()->page() != rig.page.data(); }));
        rig.root->pop();
        QVERIFY(PageRig::waitFor([this] { return rig.settled(); }));
        QTest::qWait(100);
        QCOMPARE(rig.settingsReads(), reads);

        // A push refused during a transition reads the settings at once.
        AppNavigator::push(rig.page, [] { return new QWidget; });
        // The push just before has started a transition, so the row's own push is refused. Its
        // refresh, normally run on return, then happens immediately and adds exactly one read to
        // the count taken before the about page.
        page().valueRow(QStringLiteral("screensaver"))->click();
        QVERIFY(PageRig::waitFor([&] { return rig.settingsReads() == reads + 1; }));
    }

    void rowsUpdateInPlace()
    {
        QVERIFY(rig.openPage());
        QVERIFY(rig.waitForSettings());
        // Guards against rows being rebuilt on every change, which would lose focus and hover and
        // make frequent updates costly.
        const int rows = page().rowWidgetCount();
        QPointer<_SettingsValueRow> first = page().valueRow(QStringLiteral("maxVolume"));
        for (int i = 0; i < 200; ++i)
            Q_EMIT rig.provider->changed();
        QCOMPARE(page().rowWidgetCount(), rows);
        // The QPointer would be null if the old row had been deleted, so a replacement fails here
        // even when the number of rows is unchanged or the new row lands at the same memory
        // address.
        QCOMPARE(page().valueRow(QStringLiteral("maxVolume")), first.data());
    }
};
VH_TEST_CLASS(DeviceSettingsPageTest)

#include "device_settings_page_test.moc"

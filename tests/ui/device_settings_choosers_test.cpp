/*
 * Drives the settings page's chooser sheets and pickers end to end against a simulated player. A
 * test first puts values into the player's state, then opens the page, taps a row, works the sheet
 * that appears and checks what the simulator received or now holds. All tests share one PageRig,
 * so init() puts the player, the request log and the window back to a known start before each run.
 * Waits the page asks for are recorded in rig.sleeps and held until the test raises
 * rig.releasedSleeps, which lets a test look at the state in between.
 */
#include "device_settings_page_support.h"
#include "screens/device_settings/brightness_sheet.h"
#include "screens/device_settings/date_picker_dialog.h"
#include "screens/device_settings/max_volume_sheet.h"
#include "screens/device_settings/option_sheet.h"
#include "screens/device_settings/playlist_count_sheet.h"
#include "screens/device_settings/settings_value_row.h"
#include "screens/device_settings/settled_slider.h"
#include "screens/device_settings/time_picker_dialog.h"

#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

using namespace devicesettingstest;
using Screen = CorviDeviceSettingsScreen;

namespace {

// A loopback host, so the traffic stays on this machine. The simulator start and the WebSocket
// connection must use the same one.
const QString kChooserHost = QStringLiteral("127.0.135.2");

// Looks at the newest settings command, whatever its operate is. Without any request it returns a
// null json; a body that doesn't parse gives a discarded value instead of an exception, because
// the last argument of parse() is false.
json lastCommand(const devicesim::DeviceSimulator &sim)
{
    const auto r = sim.requests(QStringLiteral("/settings/command"));
    return r.isEmpty() ? json() : json::parse(r.last().body.toStdString(), nullptr, false);
}

// Keeps the order in which the requests arrived, so last() is the newest command of that kind and
// size() tells how often it was sent.
QList<json> commands(const devicesim::DeviceSimulator &sim, const char *operate)
{
    QList<json> out;
    for (const auto &r : sim.requests(QStringLiteral("/settings/command"))) {
        const json j = json::parse(r.body.toStdString(), nullptr, false);
        if (j.value("operate", std::string()) == operate)
            out.append(j);
    }
    return out;
}

} // namespace

// The page's choosers against the simulated player.
class DeviceSettingsChoosersTest : public QObject {
    Q_OBJECT
    PageRig rig;

    Screen &page() { return *rig.page; }
    void tap(const char *row) { page().valueRow(QString::fromLatin1(row))->click(); }
    // Waits until the rig has settled and the page is the current route again. Tests that open
    // several sheets call it in between, so that a closing sheet isn't taken for the next one,
    // above all where both have the same type.
    bool sheetClosed()
    {
        return PageRig::waitFor([this] { return rig.settled() && rig.root->currentRoute()->page() == rig.page.data(); });
    }
    // Call it after the player's state is prepared: it waits for the settings to arrive, and the
    // tests expect that first read to carry their values already.
    bool open()
    {
        return rig.openPage() && rig.waitForSettings();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The tests compare visible texts such as "Unknown" and "Device", so the language has to
        // be fixed.
        QVERIFY(S::activate(QStringLiteral("en")));
        QVERIFY(rig.start(kChooserHost));
    }
    void cleanupTestCase() { rig.shutdown(); }
    // Qt Test runs this before each test function and again before each row of its data table.
    void init()
    {
        rig.state().reset(devicesim::SimSeries::networkPlayer);
        rig.sim->http().clearFaults();
        rig.sim->http().clearRequests();
        rig.state().operates.clear();
        // fixedRateOverWebSocket turns this off; without the reset the runs after it would start
        // with the HTTP path gone.
        rig.httpUsable = true;
        // Several tests end with their sheet still open, so each run starts by making the window
        // anew.
        rig.makeWindow();
    }

    // The rates column is the number of lines expected in the sheet; -1 stands for no sheet at
    // all. An empty maximum leads to the same ten lines as PCM_384000.
    void fixedRateOverHttp_data()
    {
        QTest::addColumn<bool>("can");
        QTest::addColumn<QString>("max");
        QTest::addColumn<int>("rates");
        QTest::newRow("up to 192k") << true << "PCM_192000" << 6;
        QTest::newRow("up to 384k: the default list") << true << "PCM_384000" << 10;
        QTest::newRow("no maximum") << true << "" << 10;
        QTest::newRow("not supported") << false << "PCM_192000" << -1;
    }
    void fixedRateOverHttp()
    {
        QFETCH(bool, can);
        QFETCH(QString, max);
        QFETCH(int, rates);
        rig.state().canFixSampling = can;
        rig.state().maxFixSampling = max;
        rig.group("dsd")["fix_sampling_output"] = "PCM_48000";
        QVERIFY(open());
        tap("fixedSampleRate");
        // The page has asked for its 500 ms wait but doesn't get past it until the counter below
        // is raised, so the test doesn't depend on real time here.
        QVERIFY(PageRig::waitFor([this] { return rig.sleeps.contains(500); }));
        ++rig.releasedSleeps;
        // Without support the page answers with a toast. The toast is awaited first, as looking
        // for a missing sheet any earlier would prove nothing.
        if (rates < 0) {
            QVERIFY(PageRig::waitFor([this] { return rig.toasts().contains(S::of(nullptr).notSupportFixedSampleRate()); }));
            QVERIFY(!rig.window->findChild<_OptionSheet *>());
            return;
        }
        auto *sheet = rig.waitForSheet<_OptionSheet>();
        QVERIFY(sheet);
        const ChoiceListModel *model = sheet->list()->choices();
        QCOMPARE(model->rowCount(), rates);
        // Shows that the list is cut at the maximum and not merely shorter: six lines must end at
        // 192kHz.
        if (rates == 6)
            QCOMPARE(model->labels().last(), QStringLiteral("192kHz"));
        // The current rate is marked through its label.
        QCOMPARE(model->labels().value(model->currentRow()), QStringLiteral("48kHz"));

        // A choice sends the rate, then the settings are read again 300 ms later.
        const int reads = rig.settingsReads();
        chooseRow(sheet->list(), 2);
        QVERIFY(PageRig::waitFor([this] { return rig.operates().contains(QStringLiteral("changeFixSamplingOutput")); }));
        QCOMPARE(rig.sleeps.last(), 300);
        // Leaves real time for a read that comes too early to show up. The 300 ms wait is still
        // held, so the count must not move.
        QTest::qWait(50);
        QCOMPARE(rig.settingsReads(), reads);
        ++rig.releasedSleeps;
        // Waits for one read more than before, which must follow once the held wait is let go.
        QVERIFY(PageRig::waitFor([&] { return rig.settingsReads() == reads + 1; }));
        // The third line: 88.2 kHz in the short list, 176.4 kHz in the default order.
        const QString sentRate = max == QStringLiteral("PCM_192000") ? QStringLiteral("PCM_88200") : QStringLiteral("PCM_176400");
        // Searches the whole command text for the rate, so the check doesn't depend on the key
        // that carries it.
        QVERIFY(QString::fromStdString(lastCommand(*rig.sim).dump()).contains(sentRate));
    }

    // The two delays lie on either side of the page's 500 ms wait: 100 ms is answered in time, 800
    // ms is not.
    void fixedRateOverWebSocket_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("answerBeforeWait");
        QTest::newRow("answer at 100 ms") << 100 << true;
        QTest::newRow("answer at 800 ms") << 800 << false;
    }
    void fixedRateOverWebSocket()
    {
        QFETCH(int, delayMs);
        QFETCH(bool, answerBeforeWait);
        // The support must not be known beforehand, or the page would have no question to ask and
        // the late row could not end in the query toast.
        rig.state().fixSamplingInStatus = false;
        rig.state().fixSamplingWebSocketDelayMs = delayMs;
        // The page opens while httpUsable is still true. It is cleared just before the tap, so
        // that the change bears on the support question and not on loading the settings.
        QVERIFY(open());
        QVERIFY(QCoro::waitFor(rig.ws->connect(QStringLiteral("ws://") + kChooserHost + QStringLiteral(":5100"))));
        // The client side being connected doesn't mean that the simulator has registered the
        // client yet, so its own count is awaited too.
        QVERIFY(PageRig::waitFor([this] { return rig.sim->webSocketClients() == 1; }));
        // Without the HTTP path the question goes out on the WebSocket.
        rig.httpUsable = false;
        tap("fixedSampleRate");
        QVERIFY(PageRig::waitFor([this] { return rig.sleeps.contains(500); }));
        // The 500 ms wait ends before or after the player's WebSocket answer.
        if (answerBeforeWait)
            QVERIFY(PageRig::waitFor([this] { return rig.provider->canSettingsFixSamplingOutput().has_value(); }));
        // In the late row nothing is awaited before this release: the page goes on while the
        // player still holds back its answer for 800 ms, and so finds none.
        ++rig.releasedSleeps;
        if (answerBeforeWait) {
            QVERIFY(rig.waitForSheet<_OptionSheet>());
        } else {
            QVERIFY(PageRig::waitFor([this] { return rig.toasts().contains(S::of(nullptr).queryDeviceSupportFailed()); }));
            QVERIFY(!rig.window->findChild<_OptionSheet *>());
        }
        // The socket belongs to the shared rig, and the next row expects to see exactly one
        // client.
        rig.ws->disconnect();
    }

    void hdmiWithoutListShowsToast()
    {
        rig.group("display")["hdmi_resolution_list"] = json::array();
        QVERIFY(open());
        QVERIFY(!page().valueRow(QStringLiteral("hdmi"))->isEnabled());
        // The row is disabled, so a tap can't get here. Calling the selector directly reaches its
        // own handling of an empty list.
        page()._showHdmiResolutionSelector();
        QVERIFY(PageRig::waitFor([this] { return rig.toasts().contains(S::of(nullptr).hdmiResolutionListEmpty()); }));
        QVERIFY(!rig.window->findChild<_OptionSheet *>());
        QVERIFY(rig.operates().isEmpty());
    }

    void optionSheetsMarkAndSend()
    {
        // Used by the last part of this test; it is set before open() so that the page loads it
        // with the other settings.
        rig.group("display")["stand_by_time"] = 45000;
        QVERIFY(open());
        // The USB mode: the current mode marked; "Device" goes to the player as "USB".
        tap("usbMode");
        auto *sheet = rig.waitForSheet<_OptionSheet>();
        QVERIFY(sheet);
        QCOMPARE(sheet->list()->choices()->labels(), (QStringList{QStringLiteral("OTG"), QStringLiteral("Device")}));
        QCOMPARE(sheet->list()->choices()->currentRow(), 0);
        chooseRow(sheet->list(), 1);
        QVERIFY(PageRig::waitFor([this] { return !commands(*rig.sim, "changeOtgMode").isEmpty(); }));
        QCOMPARE(commands(*rig.sim, "changeOtgMode").last().value("changeOtgMode", std::string()), std::string("USB"));
        QVERIFY(sheetClosed());

        // The language: the player's list, its index sent as text.
        tap("language");
        sheet = rig.waitForSheet<_OptionSheet>();
        QVERIFY(sheet);
        QCOMPARE(sheet->list()->choices()->rowCount(), 4);
        QCOMPARE(sheet->list()->choices()->currentRow(), 1);
        chooseRow(sheet->list(), 3);
        QVERIFY(PageRig::waitFor([this] { return !commands(*rig.sim, "changeLanguage").isEmpty(); }));
        // The string default also checks the type: value() throws if the player was sent the
        // number 3 instead of the text "3".
        QCOMPARE(commands(*rig.sim, "changeLanguage").last().value("changeLanguage", std::string()), std::string("3"));
        QVERIFY(sheetClosed());

        // A standby time outside the offered values opens with nothing marked.
        tap("standbyTime");
        sheet = rig.waitForSheet<_OptionSheet>();
        QVERIFY(sheet);
        // A row of -1 means that no line is current; the sheet must not fall back to marking the
        // first one.
        QCOMPARE(sheet->list()->choices()->currentRow(), -1);
        // Escape leaves the sheet without choosing, so the odd standby time stays as it is.
        QTest::keyClick(sheet->list(), Qt::Key_Escape);
        QVERIFY(sheetClosed());
    }

    void absentCommonGroupOffersTheOnePlaceholder()
    {
        // Removes the whole group and not just the language keys, before the page reads the
        // settings for the first time.
        rig.sim->settings().groups.erase("common");
        QVERIFY(open());
        tap("language");
        auto *sheet = rig.waitForSheet<_OptionSheet>();
        QVERIFY(sheet);
        // The placeholder of the absent group, in the active language.
        QCOMPARE(sheet->list()->choices()->labels(), QStringList{QStringLiteral("Unknown")});
        // The placeholder is the current value as well as the one choice, so it is marked.
        QCOMPARE(sheet->list()->choices()->currentRow(), 0);
    }

    // A step is 500 and is counted from the start value without rounding to a multiple: 1250 goes
    // to 750, not to 1000. The result is held at 5000, so 4800 plus one step sends 5000 rather
    // than 5300.
    void queueLengthSteps_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("taps");
        QTest::addColumn<QList<int>>("sent");
        QTest::newRow("3000 minus five times") << "3000" << -1 << 5 << QList<int>{2500, 2000, 1500, 1000, 500};
        QTest::newRow("4800 plus") << "4800" << 1 << 1 << QList<int>{5000};
        QTest::newRow("1250 minus") << "1250" << -1 << 1 << QList<int>{750};
    }
    void queueLengthSteps()
    {
        QFETCH(QString, start);
        QFETCH(int, delta);
        QFETCH(int, taps);
        QFETCH(QList<int>, sent);
        rig.group("audio")["play_list_max_num"] = start.toStdString();
        QVERIFY(open());
        tap("playlistCount");
        auto *sheet = rig.waitForSheet<_PlaylistCountSheet>();
        QVERIFY(sheet);
        // The clicks follow each other without waiting for the player, so each step has to build
        // on the count the sheet reached before, not on a value read back.
        for (int i = 0; i < taps; ++i)
            QTest::mouseClick(delta < 0 ? sheet->minus() : sheet->plus(), Qt::LeftButton);
        // One command per tap, in order, over the player's HTTP settings command.
        auto sentCounts = [this] {
            QList<int> got;
            for (const json &j : commands(*rig.sim, "playListMaxNum"))
                got.append(j.value("playListMaxNum", 0));
            return got;
        };
        // Waits for the number of commands first and compares afterwards, so a wrong value or
        // order shows up as a readable difference instead of a timeout.
        QVERIFY(PageRig::waitFor([&] { return sentCounts().size() == sent.size(); }));
        QCOMPARE(sentCounts(), sent);
        // At either end of the range the button that would leave it must be disabled.
        if (sent.last() == 500)
            QVERIFY(!sheet->minus()->isEnabled());
        if (sent.last() == 5000)
            QVERIFY(!sheet->plus()->isEnabled());
    }

    // Checks one limit on both scales: -23 dB is shown as 41 on the raw scale, a shift of 64. The
    // scale follows volume_show_mode, 0 for dB and 1 for raw.
    void maxVolumeOnBothScales()
    {
        rig.state().maxVolumeLimit = -23;
        rig.group("audio")["volume_show_mode"] = 0;
        QVERIFY(open());
        // The limit is awaited separately, since open() waits for the settings and says nothing
        // about this value.
        QVERIFY(PageRig::waitFor([this] { return rig.provider->maxVolumeLimit().has_value(); }));
        QCOMPARE(page().valueRow(QStringLiteral("maxVolume"))->value(), QStringLiteral("-23 dB"));
        tap("maxVolume");
        auto *sheet = rig.waitForSheet<_MaxVolumeSheet>();
        QVERIFY(sheet);
        QCOMPARE(sheet->slider()->value(), -23.0);
        QCOMPARE(sheet->valueText(), QStringLiteral("-23 dB"));
        // A drag to -10 sends the attenuation "10".
        QSlider *slider = sheet->slider()->slider();
        // Marks the handle as held, so the value changes count as a drag. The inner slider works
        // in hundredths: -1000 is -10 dB.
        slider->setSliderDown(true);
        slider->setValue(-1000);
        QCOMPARE(sheet->valueText(), QStringLiteral("-10 dB"));
        slider->setSliderDown(false);
        QVERIFY(PageRig::waitFor([this] { return !commands(*rig.sim, "changeMaxVolume").isEmpty(); }));
        // One drag must give one command, sent on release.
        QCOMPARE(commands(*rig.sim, "changeMaxVolume").size(), 1);
        QCOMPARE(QString::fromStdString(commands(*rig.sim, "changeMaxVolume").last().dump()).contains(QStringLiteral("\"10\"")), true);
        QTest::keyClick(slider, Qt::Key_Escape);
        QVERIFY(sheetClosed());

        // The raw scale opens the same limit at 41.
        rig.group("audio")["volume_show_mode"] = 1;
        // The drag above sent a different limit to the player, so -23 is put back before the
        // second half.
        rig.state().maxVolumeLimit = -23;
        // The refresh is part of the condition and is repeated until the provider reports the raw
        // scale.
        QVERIFY(PageRig::waitFor([this] {
            rig.provider->refreshSettings();
            return rig.provider->deviceSettingsInfo()->data.audio.usesRawVolumeScale();
        }));
        // The limit is requested on its own and awaited as well. Opening the sheet earlier could
        // show the limit left by the drag.
        rig.provider->requestAudioStatus();
        QVERIFY(PageRig::waitFor([this] { return rig.provider->maxVolumeLimit() == QStringLiteral("-23"); }));
        tap("maxVolume");
        sheet = rig.waitForSheet<_MaxVolumeSheet>();
        QVERIFY(sheet);
        QCOMPARE(sheet->slider()->value(), 41.0);
        QCOMPARE(sheet->valueText(), QStringLiteral("41"));
    }

    void brightnessSendsOncePerGesture()
    {
        rig.group("display")["brightness"] = 40;
        QVERIFY(open());
        tap("brightness");
        auto *sheet = rig.waitForSheet<_BrightnessSheet>();
        QVERIFY(sheet);
        QCOMPARE(sheet->valueText(), QStringLiteral("40"));
        QSlider *slider = sheet->slider()->slider();
        // A drag: many moves, one command when released.
        slider->setSliderDown(true);
        // Twenty moves, from 41 to 60, that must not send anything by themselves.
        for (int v = 41; v <= 60; ++v)
            slider->setValue(v);
        QCOMPARE(sheet->valueText(), QStringLiteral("60"));
        slider->setSliderDown(false);
        QVERIFY(PageRig::waitFor([this] { return commands(*rig.sim, "changeBrightness").size() == 1; }));
        // A run of key steps counts as one drag that ends 300 ms after the last step.
        slider->setFocus();
        // Five steps of one take the value from 60 to 65, the number checked at the end.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(slider, Qt::Key_Right);
        // The count includes the command from the drag, so 2 means that the key run added one.
        QVERIFY(PageRig::waitFor([this] { return commands(*rig.sim, "changeBrightness").size() == 2; }));
        // Waits longer than the settle time, so that a late extra command would be counted by the
        // next check.
        QTest::qWait(_SettledSlider::kSettleMs + 100);
        QCOMPARE(commands(*rig.sim, "changeBrightness").size(), 2);
        QCOMPARE(commands(*rig.sim, "changeBrightness").last().value("changeBrightness", 0), 65);
    }

    // Only the dotted form is taken over as the opening date. A dashed date or a text that is no
    // date opens on 2025-06-15, and a date before the range is moved to its first day, so 1999.5.1
    // opens on 2007-01-01.
    void datePickerInitialDate_data()
    {
        QTest::addColumn<QString>("deviceDate");
        QTest::addColumn<QDate>("opensOn");
        QTest::newRow("dotted") << "2024.2.29" << QDate(2024, 2, 29);
        QTest::newRow("dashed") << "2024-02-29" << QDate(2025, 6, 15);
        QTest::newRow("unknown") << "未知" << QDate(2025, 6, 15);
        QTest::newRow("before the range") << "1999.5.1" << QDate(2007, 1, 1);
    }
    void datePickerInitialDate()
    {
        QFETCH(QString, deviceDate);
        QFETCH(QDate, opensOn);
        rig.group("common")["auto_time"] = 0;
        rig.group("common")["data_now"] = deviceDate.toStdString();
        QVERIFY(open());
        tap("date");
        auto *picker = rig.waitForSheet<_DatePickerDialog>();
        QVERIFY(picker);
        QCOMPARE(picker->calendar()->selectedDate(), opensOn);
        QCOMPARE(picker->calendar()->minimumDate(), QDate(2007, 1, 1));
        QCOMPARE(picker->calendar()->maximumDate(), QDate(2037, 12, 31));
        picker->calendar()->setSelectedDate(QDate(2026, 4, 9));
        picker->findChild<QAbstractButton *>(QStringLiteral("pickerConfirm"))->click();
        // The chosen date goes out with dashes and two-digit month and day, unlike the dotted form
        // the picker opens from.
        QVERIFY(PageRig::waitFor([this] { return rig.group("common")["data_now"] == "2026-04-09"; }));
    }

    // The calendar names its months in the app's language.
    void datePickerSpeaksTheAppLanguage()
    {
        QVERIFY(S::activate(QStringLiteral("zh")));
        rig.group("common")["auto_time"] = 0;
        QVERIFY(open());
        tap("date");
        auto *picker = rig.waitForSheet<_DatePickerDialog>();
        // Read into a local so that nothing is checked while Chinese is active; a missing picker
        // gives AnyLanguage instead of a null access.
        const QLocale::Language language = picker ? picker->calendar()->locale().language() : QLocale::AnyLanguage;
        // The language outlives this test. It is restored before the first check that could return
        // early, or the following tests would compare English texts with Chinese ones.
        QVERIFY(S::activate(QStringLiteral("en")));
        QVERIFY(picker);
        QCOMPARE(language, QLocale::Chinese);
        picker->findChild<QAbstractButton *>(QStringLiteral("pickerCancel"))->click();
        QVERIFY(sheetClosed());
    }

    void timePicker()
    {
        rig.group("common")["auto_time"] = 0;
        // One-digit hour and seconds on purpose: the picker must open at 7 and 5 and drop the 33
        // seconds.
        rig.group("common")["time_now"] = "7:05:33";
        QVERIFY(open());
        tap("time");
        auto *picker = rig.waitForSheet<_TimePickerDialog>();
        QVERIFY(picker);
        QCOMPARE(picker->hour()->value(), 7);
        QCOMPARE(picker->minute()->value(), 5);
        // Cancelling sends nothing.
        picker->findChild<QAbstractButton *>(QStringLiteral("pickerCancel"))->click();
        QVERIFY(sheetClosed());
        QVERIFY(!rig.operates().contains(QStringLiteral("changeSystemTime")));
        // A text without a colon opens at the current time.
        rig.provider->mutableDeviceSettingsInfo()->data.common.setValue("time_now", QStringLiteral("0705"));
        // The text was written straight into the provider's data, so this tap uses it without
        // another settings read.
        tap("time");
        picker = rig.waitForSheet<_TimePickerDialog>();
        // The expected 18:30 is a fixed time and not the machine's clock, so the result is the
        // same at any hour.
        QCOMPARE(picker->hour()->value(), 18);
        QCOMPARE(picker->minute()->value(), 30);
        picker->hour()->setValue(9);
        picker->findChild<QAbstractButton *>(QStringLiteral("pickerConfirm"))->click();
        // Only the hour was changed, so the minute stays at 30; the hour is sent with two digits,
        // as 09:30.
        QVERIFY(PageRig::waitFor([this] { return rig.group("common")["time_now"] == "09:30"; }));
    }

    void timeZoneSheet()
    {
        rig.group("common")["time_zone"] = "Berlin";
        rig.group("common")["time_zone_id"] = "Europe/Berlin";
        // Entries between dashes are group headings and have an empty id at the same position in
        // the id list. UTC comes last and has no id, as that list is one entry shorter; it must
        // land in the "other" group, not under Europe.
        rig.group("common")["time_zone_list"] = {"--Asia--", "Kabul", "--Europe--", "Berlin", "Oslo", "UTC"};
        rig.group("common")["time_zone_id_list"] = {"", "Asia/Kabul", "", "Europe/Berlin", "Europe/Oslo"};
        QVERIFY(open());
        tap("timeZone");
        auto *sheet = rig.waitForSheet<TimeZoneSelectorSheet>();
        QVERIFY(sheet);
        QStringList chips;
        for (const _GroupChip *chip : sheet->chips())
            chips << chip->objectName();
        QCOMPARE(chips, (QStringList{QStringLiteral("timeZoneChip_favorites"), QStringLiteral("timeZoneChip_asia"),
                                     QStringLiteral("timeZoneChip_europe"), QStringLiteral("timeZoneChip_other")}));
        // It opens on the favourites, which hold the current zone, marked.
        QCOMPARE(sheet->currentGroupKey(), QStringLiteral("favorites"));
        QCOMPARE(sheet->zoneList()->choices()->currentRow(), 0);
        // Chip 2 is Europe, after the favourites and Asia in the order checked above.
        QTest::mouseClick(sheet->chips()[2], Qt::LeftButton);
        QCOMPARE(sheet->currentGroupKey(), QStringLiteral("europe"));
        QCOMPARE(sheet->zoneList()->choices()->labels(), (QStringList{QStringLiteral("Berlin"), QStringLiteral("Oslo")}));
        QVERIFY(sheet->chips()[2]->isSelected());

        // Choosing the current zone closes the sheet; the player hears nothing.
        const int before = int(rig.operates().size());
        chooseRow(sheet->zoneList(), 0);
        QVERIFY(sheetClosed());
        // Gives an unwanted command time to arrive before the count is compared.
        QTest::qWait(100);
        QCOMPARE(int(rig.operates().size()), before);
        // Another zone is sent with its id.
        tap("timeZone");
        sheet = rig.waitForSheet<TimeZoneSelectorSheet>();
        // The sheet was opened again and starts on the favourites, so the group has to be chosen
        // once more.
        sheet->selectGroup(QStringLiteral("europe"));
        // Row 1 of the group is Oslo, which is entry 4 of the full lists. The id must be found
        // through that position and not through the row in the group.
        chooseRow(sheet->zoneList(), 1);
        QVERIFY(PageRig::waitFor([this] { return rig.group("common")["time_zone_id"] == "Europe/Oslo"; }));
        QCOMPARE(page().valueRow(QStringLiteral("timeZone"))->value(), QStringLiteral("Oslo"));
    }
};
VH_TEST_CLASS(DeviceSettingsChoosersTest)

#include "device_settings_choosers_test.moc"

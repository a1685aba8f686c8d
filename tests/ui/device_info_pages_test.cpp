/*
 * Checks the player's information, ambient light, screensaver, firmware, network, About and
 * factory reset pages against a simulated player, one test class for each group of pages. A
 * typical test patches the simulator's settings groups, opens a page through the rig, acts on its
 * widgets and then compares both the page and what the player stored or received. init() calls
 * prepare() before each test, so patches, faults and windows do not carry over. Pages with delayed
 * sends get timers from a FakeClock that the test advances by hand, while HTTP answers still
 * arrive in real time and are polled. The rename and reset tests run as coroutines, as they also
 * need the WebSocket session and the device providers.
 */
#include "device_info_pages_support.h"
#include "screens/device_settings/about_screen.h"
#include "screens/device_settings/device_info_pages_hooks.h"
#include "screens/device_settings/firmware_upgrade_screen.h"
#include "screens/device_settings/network_settings_screen.h"
#include "screens/device_settings/restore_factory_dialog.h"
#include "screens/device_settings/restore_factory_screen.h"

#include "core/config/app_config.h"
#include "core/constants/preference_keys.h"
#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/device_model_image_resolver.h"
#include "core/utils/preferences_utils.h"
#include "device_tab_support.h"
#include "screens/device_settings/settings_switch_row.h"
#include "screens/splash/splash_screen.h"
#include "providers/device_provider.h"
#include "providers/mdns_device_provider.h"
#include "settings_tab_support.h"
#include "sim_device_tab_script.h"
#include "support/coro_test.h"

#include <QtWidgets/QLineEdit>

using namespace deviceinfotest;
using namespace std::chrono_literals;

namespace {

// One loopback address for each test class, so each simulator has its own.
const QString kInfoHost = QStringLiteral("127.0.138.1");
const QString kAmbientHost = QStringLiteral("127.0.138.2");
const QString kSaverHost = QStringLiteral("127.0.138.3");
const QString kAboutHost = QStringLiteral("127.0.138.4");

// True if a UTF-16 unit lies in 4E00 to 9FFF. Kana such as U+30EA are below that range and do not
// count. The tests use it to catch Chinese placeholder text leaking into the English pages.
bool hasHan(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

// Merges a patch into a group: null removes a key; the text "absent" takes the group out.
void patchGroup(json &groups, const char *name, const QString &patch)
{
    // The data rows use an empty patch for an unchanged group; parsing empty text as JSON would
    // throw.
    if (patch.isEmpty())
        return;
    if (patch == QLatin1String("absent")) {
        groups.erase(name);
        return;
    }
    const json p = json::parse(patch.toStdString());
    // For example {"software_version":null,"firmware_version":"1.2"} erases the first key and sets
    // the second, leaving the group's other keys alone. A null is thus never stored: it stands for
    // a key missing from the reply.
    for (auto it = p.begin(); it != p.end(); ++it) {
        if (it->is_null())
            groups[name].erase(it.key());
        else
            groups[name][it.key()] = *it;
    }
}

// The settings the app reads from the simulated player's reply, as the provider holds them.
std::optional<DeviceSettingsInfo> readBack(PageRig &rig)
{
    // No request is made: the simulator's current state is turned into the reply and parsed in
    // place, so a patch shows at once and the text helpers can be tested without a page.
    return DeviceSettingsInfo::fromJson(rig.state().infoJson());
}

} // namespace

// The device information page: the picture table, the values of the cards from the player's
// reply, the rename dialog's checks and the rename outcomes over HTTP and the WebSocket.
class DeviceInfoScreenTest : public QObject {
    Q_OBJECT
    PageRig rig;

private Q_SLOTS:
    void initTestCase()
    {
        // The language has to be set here already, because QtTest runs a _data function before
        // init(), and valuesFromTheReply_data takes its expected text from the catalogue.
        QVERIFY(S::activate(QStringLiteral("en")));
        QVERIFY(rig.start(kInfoHost));
    }
    void cleanupTestCase()
    {
        rig.shutdown();
        DeviceInfoPagesHooks::reset();
        S::activate(QStringLiteral("en"));
    }
    void init()
    {
        // unknownTotalInChinese leaves Chinese active, so English is set again before each test.
        S::activate(QStringLiteral("en"));
        prepare(rig, devicesim::SimSeries::networkPlayer, nullptr);
    }

    void pictureTable_data()
    {
        // The rows fix how models match: case is ignored, but a trailing blank is not trimmed and
        // falls back to the default picture. R5 needs no Pro in its name, while R6 without it gets
        // the default.
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("picture");
        const QString r4 = QStringLiteral("assets/images/icon_corvi_r4.png");
        const QString generic = DeviceModelImageResolver::kDefaultPicture;
        QTest::newRow("R4 Plus") << "CORVI-R4PLUS" << r4;
        QTest::newRow("lower case") << "corvi-r4plus" << r4;
        QTest::newRow("trailing blank") << "CORVI-R4PLUS " << generic;
        QTest::newRow("R5") << "CORVI-R5" << "assets/images/icon_corvi_r5pro.png";
        QTest::newRow("R6 without Pro") << "CORVI-R6" << generic;
        QTest::newRow("R6 Pro") << "CORVI-R6PRO" << "assets/images/icon_corvi-R6pro.png";
        QTest::newRow("ULVA40") << "ULVA40" << "assets/images/icon_ulva40.png";
        QTest::newRow("40 Pro") << "corvi-40pro" << "assets/images/icon_ulva40.png";
        QTest::newRow("unknown") << "VX-100" << generic;
        QTest::newRow("empty") << "" << generic;
    }
    void pictureTable()
    {
        QFETCH(QString, model);
        QFETCH(QString, picture);
        QCOMPARE(DeviceInfoScreen::_getDeviceImagePath(model), picture);
        // A missing model has to behave like an unknown one.
        QCOMPARE(DeviceInfoScreen::_getDeviceImagePath(std::nullopt), DeviceModelImageResolver::kDefaultPicture);
    }

    void valuesFromTheReply_data()
    {
        QTest::addColumn<QString>("about");
        QTest::addColumn<QString>("network");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("storage");
        QTest::addColumn<QString>("ram");
        QTest::addColumn<QString>("networkText");
        const QString notConnected = S::of(nullptr).deviceInfoNotConnected();
        // The colons are the full-width form, as in the page's own text; an ASCII colon would fail
        // the comparison.
        const QString wired = QStringLiteral("IP：192.168.1.20\nMAC：00:11:22:33:44:55");
        QTest::newRow("software version") << R"({"software_version":"3.4.0","use_storage":"12","total_storage":"64"})" << ""
                                          << "3.4.0" << "12G/64GB" << "4GB" << wired;
        // Without a software version the firmware version is shown. The storage and memory figures
        // in this row are the simulator's own, as the patch leaves them alone.
        QTest::newRow("firmware version only") << R"({"software_version":null,"firmware_version":"1.2"})" << "" << "1.2"
                                               << "6G/32GB" << "4GB" << wired;
        QTest::newRow("no version") << R"({"software_version":null,"firmware_version":null})" << "" << "Unknown"
                                    << "6G/32GB" << "4GB" << wired;
        // With no total_storage, the storage field supplies the total: 12 used and 32 in storage
        // give 12G/32GB.
        QTest::newRow("storage from storage") << R"({"use_storage":"12","total_storage":null,"storage":"32"})" << ""
                                              << "3.2.1" << "12G/32GB" << "4GB" << wired;
        // With both totals missing, the translated word for unknown takes the number's place and
        // the unit stays behind it.
        QTest::newRow("no total") << R"({"use_storage":"12","total_storage":null,"storage":null})" << "" << "3.2.1"
                                  << "12G/UnknownGB" << "4GB" << wired;
        // A missing group differs from missing fields: storage and memory read as zero, while the
        // version still reads as unknown.
        QTest::newRow("no about group") << "absent" << "" << "Unknown" << "0G/0GB" << "0GB" << wired;
        // An empty address loses just the address; the MAC line stays. In the next row the whole
        // group is gone and a single text replaces both lines.
        QTest::newRow("empty address") << "" << R"({"ipAddress":""})" << "3.2.1" << "6G/32GB" << "4GB"
                                       << QStringLiteral("IP：") + notConnected + QStringLiteral("\nMAC：00:11:22:33:44:55");
        QTest::newRow("no network group") << "" << "absent" << "3.2.1" << "6G/32GB" << "4GB" << notConnected;
    }
    void valuesFromTheReply()
    {
        QFETCH(QString, about);
        QFETCH(QString, network);
        // init() has reset the groups for this row, so the patches start from the series' values
        // and do not build on the row before.
        patchGroup(rig.state().groups, "about", about);
        patchGroup(rig.state().groups, "network", network);
        const std::optional<DeviceSettingsInfo> info = readBack(rig);
        // The language argument is null in these calls, so the texts come from the language that
        // is active.
        const QString texts[] = {DeviceInfoScreen::_versionText(info, nullptr), DeviceInfoScreen::_storageText(info, nullptr),
                                 DeviceInfoScreen::_ramText(info), DeviceInfoScreen::_networkText(info, nullptr)};
        // QTEST compares with the column of that name in the current row, which saves a QFETCH for
        // each expected text.
        QTEST(texts[0], "version");
        QTEST(texts[1], "storage");
        QTEST(texts[2], "ram");
        QTEST(texts[3], "networkText");
        for (const QString &t : texts)
            QVERIFY2(!hasHan(t), qPrintable(t));
    }

    void unknownTotalInChinese()
    {
        QVERIFY(S::activate(QStringLiteral("zh")));
        patchGroup(rig.state().groups, "about", QStringLiteral(R"({"use_storage":"12","total_storage":null,"storage":null})"));
        // The same patch reads 12G/UnknownGB in English, so the fallback for an unknown total
        // depends on the language.
        QCOMPARE(DeviceInfoScreen::_storageText(readBack(rig), nullptr), QStringLiteral("12G/0GB"));
    }

    void withoutSettings()
    {
        // With HTTP unusable the page has no reading to show, which leaves its fallback texts to
        // be checked.
        rig.httpUsable = false;
        auto *page = openPage<DeviceInfoScreen>(rig);
        QVERIFY(page);
        // The page asks for settings after its first frame; the wait gives a wrong reading the
        // time to appear before the fallbacks are compared.
        QTest::qWait(50);
        QCOMPARE(page->versionLine(), S::of(nullptr).statusUnknown());
        QCOMPARE(page->modelText(), QString());
        QCOMPARE(page->shownPicture(), DeviceModelImageResolver::kDefaultPicture);
        // Five cards, as for a player without a decoder board: with nothing read, the decoder
        // cards stay away.
        QCOMPARE(page->visibleCards().size(), 5);
        QStringList values;
        for (const _DeviceInfoCard *card : page->visibleCards())
            values.append(card->value());
        // The order matters here, as the values are compared card by card; the empty first value
        // is the player's name.
        QCOMPARE(values, (QStringList{QString(), S::of(nullptr).deviceInfoNotConnected(), QString(), QStringLiteral("0G/0GB"),
                                      QStringLiteral("0GB")}));
        QCOMPARE(page->webAddress(), AppConfig::value(ConfigKeys::makerWebsite));
    }

    void cardsFromThePlayer_data()
    {
        QTest::addColumn<QString>("about");
        QTest::addColumn<int>("cards");
        // The decoder board adds two cards, 7 instead of 5, and takes an explicit true: a missing
        // flag counts like false.
        QTest::newRow("decoder board") << R"({"decoder_connect":true,"device_model":"corvi-r4plus"})" << 7;
        QTest::newRow("no decoder flag") << R"({"decoder_connect":null,"device_model":"corvi-r4plus"})" << 5;
        QTest::newRow("no decoder board") << R"({"decoder_connect":false,"device_model":"corvi-r4plus"})" << 5;
    }
    void cardsFromThePlayer()
    {
        QFETCH(QString, about);
        QFETCH(int, cards);
        patchGroup(rig.state().groups, "about", about);
        auto *page = openPage<DeviceInfoScreen>(rig);
        QVERIFY(page);
        // The page reads the settings after its first frame, through the player's HTTP API.
        QVERIFY(PageRig::waitFor([&] { return page->modelText() == QStringLiteral("corvi-r4plus"); }));
        // The wait above has already proved that the reading arrived, so these checks need no
        // polling of their own.
        QCOMPARE(page->visibleCards().size(), cards);
        QCOMPARE(page->visibleCards().first()->value(), QStringLiteral("Velmora Player"));
        // The model is shown in lower case as the player sent it, yet still finds its picture.
        QCOMPARE(page->shownPicture(), QStringLiteral("assets/images/icon_corvi_r4.png"));
        QCOMPARE(page->versionLine(), QStringLiteral("3.2.1"));
    }

    void renameChecks()
    {
        auto *page = openPage<DeviceInfoScreen>(rig);
        QVERIFY(page);
        // The dialog starts with the name on the card, so the name has to be read before the
        // dialog opens.
        QVERIFY(PageRig::waitFor([&] { return page->visibleCards().first()->value() == QStringLiteral("Velmora Player"); }));
        const S &s = S::of(nullptr);
        // Gives null if the sheet does not come up. It serves twice, as cancelling removes the
        // first dialog.
        auto openDialog = [&]() -> DeviceRenameDialog * {
            page->visibleCards().first()->click();
            return rig.waitForSheet<DeviceRenameDialog>();
        };
        DeviceRenameDialog *dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->field()->text(), QStringLiteral("Velmora Player"));
        struct Case {
            QString text;
            QString message;
        };
        // Blanks around a name are dropped before the checks: three blanks count as empty, and the
        // padded current name counts as unchanged. The two ideographs lie at either end of a
        // range, U+4E00 and U+9FA5.
        const Case refused[] = {
            {QStringLiteral("   "), s.validationDeviceNameEmpty()},
            {QStringLiteral("Den ") + QChar(0x4E00), s.validationDeviceNameNoChinese()},
            {QStringLiteral("Room ") + QChar(0x9FA5), s.validationDeviceNameNoChinese()},
            {QStringLiteral("  Velmora Player  "), s.validationDeviceNameSameAsCurrent()},
        };
        for (const Case &c : refused) {
            dialog->field()->setText(c.text);
            // Return in the field has to go through the same checks as the confirm button.
            QTest::keyClick(dialog->field(), Qt::Key_Return);
            QVERIFY2(rig.toasts().contains(c.message), qPrintable(c.text));
            // A refusal leaves the dialog open, so the next text can be typed into the same one.
            QVERIFY(rig.window->findChild<DeviceRenameDialog *>());
        }
        // Esc cancels: nothing is sent.
        QTest::keyClick(dialog->field(), Qt::Key_Escape);
        // Both conditions are needed: the dialog object has to be gone, and the navigator at rest,
        // before another can be opened.
        QVERIFY(PageRig::waitFor([&] { return !rig.window->findChild<DeviceRenameDialog *>() && rig.settled(); }));
        QVERIFY(!rig.operates().contains(QStringLiteral("modifyDeviceName")));
        // Kana are not Chinese ideographs: the name goes to the player.
        dialog = openDialog();
        QVERIFY(dialog);
        const QString kana = QStringLiteral("リビング");
        dialog->field()->setText(kana);
        dialog->confirmButton()->click();
        QVERIFY(PageRig::waitFor([&] { return rig.toasts().contains(s.toastDeviceNameChangedSuccess()); }));
        // The name is read from the simulator's own state, which proves that the player took it
        // and not just that the page shows it.
        QCOMPARE(QString::fromStdString(rig.group("about")["device_name"].get<std::string>()), kana);
        QVERIFY(PageRig::waitFor([&] { return page->visibleCards().first()->value() == kana; }));
    }

    void renameOutcomes() { vhtest::runCoro([this]() -> QCoro::Task<> { return renameBody(); }, 60000); }

private:
    QCoro::Task<> renameBody()
    {
        // The player saved as the last and a recent device, which the older provider takes as current.
        PreferencesUtils &prefs = devicetab::cleanPreferences();
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kInfoHost, 5000, QStringLiteral("VX-100"), QStringLiteral("VLM0000001"));
        prefs.saveRecentDevices({devicetab::record(QStringLiteral("Velmora Player"), kInfoHost, 5000, QStringLiteral("VLM0000001"))});
        DeviceProvider legacy(nullptr, rig.ws.get());
        co_await legacy.initialize();
        // Takes the current device from the saved records; the loop below then checks that a
        // rename reaches this provider too.
        legacy._syncCurrentDeviceFromHistory();
        VH_CO_VERIFY(legacy.currentDevice().has_value());
        // Published on the window, where the page looks it up. The provider is a local, so it is
        // unpublished at the end of the coroutine before it goes.
        AppScope::publish(rig.window.get(), &legacy);
        // The WebSocket session, for the answers that come on it.
        const bool connected = co_await rig.ws->connect(QStringLiteral("ws://") + kInfoHost + QStringLiteral(":5100"));
        VH_CO_VERIFY(connected);
        auto *page = openPage<DeviceInfoScreen>(rig);
        VH_CO_VERIFY(page);
        VH_CO_VERIFY(co_await devicetab::waitFor([&] { return page->visibleCards().first()->value() == QStringLiteral("Velmora Player"); }));
        const QString success = S::of(nullptr).toastDeviceNameChangedSuccess();
        const QString failed = S::of(nullptr).toastDeviceNameChangedFailed();

        // A case is the player's scripted way of answering, its delay in milliseconds, the new
        // name and whether the rename is expected to count.
        struct Case {
            devicesim::RenameScript script;
            QString name;
            bool applied;
        };
        // Two successes come first, then two failures. An answer on the WebSocket after 800 ms is
        // accepted; one after 6000 ms comes too late, and the page has to report failure without
        // it.
        const Case cases[] = {
            {{devicesim::RenameScript::Answer::httpResult, 0}, QStringLiteral("Den 2"), true},
            // A WebSocket answer after the 500 ms the first reading waited still counts.
            {{devicesim::RenameScript::Answer::webSocketReply, 800}, QStringLiteral("Den 3"), true},
            {{devicesim::RenameScript::Answer::fail, 0}, QStringLiteral("Den 4"), false},
            {{devicesim::RenameScript::Answer::webSocketReply, 6000}, QStringLiteral("Den 5"), false},
        };
        // The name expected everywhere. It goes from Velmora Player to Den 2 and Den 3, then stays
        // at Den 3 through both failures.
        QString current = QStringLiteral("Velmora Player");
        for (const Case &c : cases) {
            // The script has to be set before the dialog is confirmed, as it decides how the
            // player answers that command.
            devicesim::scriptRename(*rig.sim, c.script);
            // A new spy for each case, so a size of one means that this rename has finished.
            QSignalSpy finished(page, &DeviceInfoScreen::renameFinished);
            page->visibleCards().first()->click();
            VH_CO_VERIFY(co_await devicetab::waitFor([&] { return rig.window->findChild<DeviceRenameDialog *>() && rig.settled(); }));
            DeviceRenameDialog *dialog = rig.window->findChild<DeviceRenameDialog *>();
            dialog->field()->setText(c.name);
            dialog->confirmButton()->click();
            // The 8000 ms limit leaves room for the page to give up on the answer that is delayed
            // by 6000 ms.
            VH_CO_VERIFY2(co_await devicetab::waitFor([&] { return finished.size() == 1; }, 8000), qPrintable(c.name));
            VH_CO_VERIFY2(rig.toasts().contains(c.applied ? success : failed), qPrintable(c.name));
            if (c.applied)
                current = c.name;
            // Page, last device, recent device and older provider have to agree, after a failure
            // as much as after a success; a name written ahead of the answer and not taken back
            // would show up here.
            VH_CO_COMPARE(page->visibleCards().first()->value(), current);
            VH_CO_COMPARE(prefs.getLastConnectedDevice()->value(QStringLiteral("name")).toString(), current);
            VH_CO_COMPARE(prefs.getRecentDevices().first().value(QStringLiteral("name")).toString(), current);
            VH_CO_COMPARE(legacy.currentDevice()->name, current);
            // No result may stay behind in the provider, or the next case could take it for its
            // own.
            VH_CO_VERIFY(!rig.provider->modifyDeviceNameResult());
            // Neighbouring cases expect the same text, success twice and then failure twice, so an
            // old toast still on screen would satisfy the next check.
            co_await QCoro::sleepFor(2100ms); // the toast goes
        }
        // The late answer lands on the player before the next test.
        co_await QCoro::sleepFor(1500ms);
        // Puts plain HTTP answers back, so a later rename in this class does not meet the delayed
        // script.
        devicesim::scriptRename(*rig.sim, {devicesim::RenameScript::Answer::httpResult, 0});
        AppScope::unpublish(rig.window.get(), &legacy);
        devicetab::cleanPreferences();
    }
};
VH_TEST_CLASS(DeviceInfoScreenTest)

// The ambient-light page on a clock of its own: the readings, the modes and the switch with
// their refusals, the hue bar's ends and the debounced, coalesced colour sends.
class AmbientLightScreenTest : public QObject {
    Q_OBJECT
    PageRig rig;
    // Page timers fire only inside clock.advance(), in order of their due time. Real waits such as
    // qWait() let network answers in but do not move it.
    FakeClock clock;

    // Returns the page only after its first reading has been applied, so the tests act on the
    // player's values and not on the loading state.
    AmbientLightSettingsScreen *open()
    {
        auto *page = openPage<AmbientLightSettingsScreen>(rig);
        if (!page || !PageRig::waitFor([&] { return !page->isLoading(); }))
            return nullptr;
        return page;
    }
    // A reference into the simulator's state, so comparisons see what the player holds at that
    // moment.
    json &display() { return rig.group("display"); }
    // Counts the commands that reached the player, not the times the page meant to send one.
    int colorCommands() { return settingsCommands(*rig.sim, "changeAmbientLightColor"); }
    static QPoint at(_AmbientTrack *track, double x) { return QPoint(int(x), track->height() / 2); }
    // A drag along the track from one x to another in steps, the clock moving 16 ms a step.
    void drag(_AmbientTrack *track, double from, double to, int steps)
    {
        // The number of steps decides how much page time passes: 5 steps take 80 ms of the clock,
        // 40 take 640 ms. Either end may lie outside the track, as when a mouse is dragged past
        // the edge.
        QTest::mousePress(track, Qt::LeftButton, {}, at(track, from));
        for (int i = 1; i <= steps; ++i) {
            // The global position is the same at each step, so the track has to follow the local
            // x. Left is among the held buttons, which makes this a drag and not a hover.
            QMouseEvent move(QEvent::MouseMove, QPointF(from + (to - from) * i / steps, track->height() / 2.0),
                             track->mapToGlobal(QPointF(0, 0)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(track, &move);
            clock.advance(16);
        }
        // The release comes without a further advance, so a send it triggers does not depend on a
        // timer.
        QTest::mouseRelease(track, Qt::LeftButton, {}, at(track, to));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(S::activate(QStringLiteral("en")));
        QVERIFY(rig.start(kAmbientHost, devicesim::SimSeries::allInOne));
    }
    void cleanupTestCase()
    {
        rig.shutdown();
        DeviceInfoPagesHooks::reset();
    }
    // The clock is installed before the page opens, as pages take their timers from the hook.
    void init() { prepare(rig, devicesim::SimSeries::allInOne, &clock); }

    void readings_data()
    {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<double>("hue");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<bool>("on");
        // The two raw strings join into one JSON object; its nulls remove the light's keys from
        // the group.
        const QString none = QStringLiteral(R"({"ambient_light_red":null,"ambient_light_green":null,"ambient_light_blue":null,)"
                                            R"("ambient_light_mode":null,"ambient_light_status":null,"ambient_light_brightness":null})");
        // With nothing stored the page falls back to hue 47.06, mode 0, half brightness and the
        // light on.
        QTest::newRow("nothing stored") << none << 47.06 << 0 << "50%" << true;
        // Grey has no hue and reads as 0. Pink, in the next row, has the hue of red and reads as 0
        // as well; its paleness is not part of the reading.
        QTest::newRow("grey") << R"({"ambient_light_red":128,"ambient_light_green":128,"ambient_light_blue":128})" << 0.0 << 0 << "78%" << true;
        QTest::newRow("pink") << R"({"ambient_light_red":255,"ambient_light_green":128,"ambient_light_blue":128})" << 0.0 << 0 << "78%" << true;
        // A mode the page does not know falls back to 0 and does not leave the buttons without a
        // choice.
        QTest::newRow("mode beyond") << R"({"ambient_light_mode":5})" << 30.12 << 0 << "78%" << true;
        QTest::newRow("breathing, off") << R"({"ambient_light_mode":2,"ambient_light_status":false})" << 30.12 << 2 << "78%" << false;
        // The percentage is rounded from a scale up to 255: 1 is 0.39 percent and shows 0%, 2 is
        // 0.78 and shows 1%, 254 is 99.6 and shows 100%.
        QTest::newRow("brightness 1") << R"({"ambient_light_brightness":1})" << 30.12 << 0 << "0%" << true;
        QTest::newRow("brightness 2") << R"({"ambient_light_brightness":2})" << 30.12 << 0 << "1%" << true;
        QTest::newRow("brightness 254") << R"({"ambient_light_brightness":254})" << 30.12 << 0 << "100%" << true;
    }
    void readings()
    {
        QFETCH(QString, patch);
        patchGroup(rig.state().groups, "display", patch);
        AmbientLightSettingsScreen *page = open();
        QVERIFY(page);
        QFETCH(double, hue);
        // The expected hues are rounded to two decimals, hence the tolerance.
        QVERIFY2(std::abs(page->hue() - hue) < 0.01, qPrintable(QString::number(page->hue())));
        QTEST(page->mode(), "mode");
        QTEST(page->brightnessText(), "percent");
        QTEST(page->lightOn(), "on");
        // The mode button has to agree with the mode, also where an unknown stored mode was
        // replaced by 0.
        QCOMPARE(page->modeButton(page->mode())->isChecked(), true);
    }

    void storedSaturationIsNotKept()
    {
        // Pink: hue 0 at about half saturation. The page keeps the hue but not the saturation, so
        // the same hue goes back as 255, 0, 0.
        patchGroup(rig.state().groups, "display", QStringLiteral(R"({"ambient_light_red":255,"ambient_light_green":128,"ambient_light_blue":128})"));
        AmbientLightSettingsScreen *page = open();
        QVERIFY(page);
        // A tap on the thumb where it stands sends the colour back: pure red.
        QTest::mouseClick(page->hueBar(), Qt::LeftButton, {}, at(page->hueBar(), 0));
        QVERIFY(PageRig::waitFor([&] { return colorCommands() == 1 && display()["ambient_light_green"] == 0; }));
        QCOMPARE(display()["ambient_light_red"], json(255));
        QCOMPARE(display()["ambient_light_blue"], json(0));
        // The colour command must not change the stored brightness while the colour alone was
        // touched.
        QCOMPARE(display()["ambient_light_brightness"], json(200));
    }

    void huebarEnds()
    {
        AmbientLightSettingsScreen *page = open();
        QVERIFY(page);
        _AmbientTrack *bar = page->hueBar();
        const double w = bar->width();
        // Ends 60 pixels beyond the bar, so the value has to stop at 360 and not run on or wrap to
        // 0.
        drag(bar, 40, w + 60, 5);
        QCOMPARE(page->hue(), 360.0);
        // 360 and 0 are the same red, yet they are kept apart as values, because the thumb stands
        // at opposite ends of the bar for them.
        QCOMPARE(page->_selectedColor().rgb(), QColor(255, 0, 0).rgb());
        // The thumb stays inside the bar: at 360 its left edge is the bar's width less the thumb's
        // own width.
        QCOMPARE(_AmbientTrack::thumbLeft(_AmbientTrack::Kind::hue, page->hue(), w), w - _AmbientTrack::kThumb);
        drag(bar, 40, -30, 5);
        QCOMPARE(page->hue(), 0.0);
        QCOMPARE(_AmbientTrack::thumbLeft(_AmbientTrack::Kind::hue, page->hue(), w), 0.0);
        // Keys move it a degree, the wheel five; a run of them ends 300 ms after its last step with one confirmed send.
        page->hueBar()->setFocus();
        // Each drag ends in one send. Both have to arrive before the keys are pressed, as the
        // counts below start from 2.
        QVERIFY(PageRig::waitFor([&] { return colorCommands() == 2; }));
        QTest::keyClick(bar, Qt::Key_Right);
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(page->hue(), 2.0);
        // An angle of 120 is one notch of the wheel, which takes the hue from 2 to 7.
        QWheelEvent wheel(QPointF(10, 10), bar->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(bar, &wheel);
        QCOMPARE(page->hue(), 7.0);
        // 90 ms after the last step nothing may have left. The next 300 ms take the clock to 390,
        // past the end of the run.
        clock.advance(90);
        QCOMPARE(colorCommands(), 2);
        clock.advance(300);
        QVERIFY(PageRig::waitFor([&] { return colorCommands() == 3; }));
        // Real time for a second, unwanted command to arrive before the count is compared again.
        QTest::qWait(150);
        QCOMPARE(colorCommands(), 3);
    }

    void modesAndSwitch()
    {
        AmbientLightSettingsScreen *page = open();
        QVERIFY(page);
        const QString failed = S::of(nullptr).ambientLightSaveFailed();
        // The highlighted mode sends nothing.
        page->modeButton(0)->click();
        QTest::qWait(100);
        QCOMPARE(settingsCommands(*rig.sim, "changeAmbientLightMode"), 0);
        page->modeButton(2)->click();
        // The page is busy within the click itself, before the player has answered.
        QVERIFY(page->isBusy());
        QVERIFY(PageRig::waitFor([&] { return !page->isBusy(); }));
        QCOMPARE(page->mode(), 2);
        QCOMPARE(display()["ambient_light_mode"], json(2));
        // Refusals put the mode and the switch back, each with one red message.
        rig.state().refuseCommands = true;
        page->modeButton(1)->click();
        // The new mode shows at once and is taken back when the refusal arrives, so 1 is seen here
        // and 2 after the wait.
        QCOMPARE(page->mode(), 1);
        QVERIFY(PageRig::waitFor([&] { return !page->isBusy(); }));
        QCOMPARE(page->mode(), 2);
        QCOMPARE(snackBars(rig.window.get()), QStringList{failed});
        QTest::mouseClick(page->powerRow()->switchButton(), Qt::LeftButton);
        QVERIFY(PageRig::waitFor([&] { return !page->isBusy(); }));
        QVERIFY(page->lightOn());
        QVERIFY(PageRig::waitFor([&] { return snackBars(rig.window.get()).count(failed) >= 1; }));
        // Accepted: off dims the group, which then takes no input.
        rig.state().refuseCommands = false;
        // The same click as before, now accepted, so the light goes off and stays off.
        QTest::mouseClick(page->powerRow()->switchButton(), Qt::LeftButton);
        QVERIFY(PageRig::waitFor([&] { return !page->isBusy() && !page->lightOn(); }));
        // The opacity is polled because it may still be on its way to its end value of 0.4.
        QVERIFY(PageRig::waitFor([&] { return std::abs(page->groupOpacity() - 0.4) < 0.01; }));
        QCOMPARE(display()["ambient_light_status"], json(false));
        const double hue = page->hue();
        // With the light off, a click on the middle of the bar and one on another mode have to
        // leave both values alone.
        QTest::mouseClick(page->hueBar(), Qt::LeftButton, {}, at(page->hueBar(), page->hueBar()->width() / 2.0));
        page->modeButton(1)->click();
        QCOMPARE(page->hue(), hue);
        QCOMPARE(page->mode(), 2);
        QTest::qWait(100);
        // Zero for the whole test: neither the mode and switch commands nor the blocked click may
        // send a colour.
        QCOMPARE(colorCommands(), 0);
    }

    void dragSendsOnceConfirmed()
    {
        AmbientLightSettingsScreen *page = open();
        QVERIFY(page);
        // A confirmed send is followed by a new reading of the settings, so a higher count tells
        // it from an unconfirmed one.
        const int reads = rig.settingsReads();
        // 40 steps of 16 ms take 640 ms of page time, but no single gap comes near the 120 ms
        // pause with which the next test lets a send out. The whole drag therefore makes one
        // command.
        drag(page->hueBar(), 10, page->hueBar()->width() * 2.0 / 3.0, 40);
        QVERIFY(PageRig::waitFor([&] { return colorCommands() == 1 && rig.settingsReads() > reads; }));
        const QColor c = page->_selectedColor();
        // The player has to hold exactly the colour on the page, so all three components are
        // compared without a tolerance.
        QCOMPARE(display()["ambient_light_red"], json(c.red()));
        QCOMPARE(display()["ambient_light_green"], json(c.green()));
        QCOMPARE(display()["ambient_light_blue"], json(c.blue()));
        QTest::qWait(150);
        QCOMPARE(colorCommands(), 1);
        QVERIFY(snackBars(rig.window.get()).isEmpty());
    }

    void confirmedSendFollowsTheOneOnItsWay()
    {
        AmbientLightSettingsScreen *page = open();
        QVERIFY(page);
        devicesim::Fault slow = devicesim::Fault::delayedHead(500);
        // Only the first command is slow, so the second can be answered quickly and tells the two
        // apart.
        slow.remaining = 1;
        rig.sim->setFault(QStringLiteral("/settings/command"), slow);
        QTest::mousePress(page->brightnessSlider(), Qt::LeftButton, {}, at(page->brightnessSlider(), 30));
        // A pause past the debounce: an unconfirmed send leaves and waits for its slow answer.
        clock.advance(120);
        QVERIFY(PageRig::waitFor([&] { return colorCommands() == 1; }));
        const int reads = rig.settingsReads();
        // Released where it was pressed, so the value is unchanged. The confirmed send still has
        // to follow, since the first one was not read back.
        QTest::mouseRelease(page->brightnessSlider(), Qt::LeftButton, {}, at(page->brightnessSlider(), 30));
        QTest::qWait(100);
        // 100 ms into an answer that takes 500 ms, the second command has to be waiting and not be
        // sent alongside the first.
        QCOMPARE(colorCommands(), 1);
        // The confirmed send follows as soon as the first is answered, and reads the values back.
        QVERIFY(PageRig::waitFor([&] { return colorCommands() == 2 && rig.settingsReads() > reads; }));
        QTest::qWait(100);
        QVERIFY(snackBars(rig.window.get()).isEmpty());
    }

    void failedConfirmationShowsOnce()
    {
        AmbientLightSettingsScreen *page = open();
        QVERIFY(page);
        // The player answers success but keeps its old values: the re-read shows others.
        rig.state().acceptWithoutApplying = true;
        QTest::mouseClick(page->hueBar(), Qt::LeftButton, {}, at(page->hueBar(), page->hueBar()->width() - 2));
        QVERIFY(PageRig::waitFor([&] { return !snackBars(rig.window.get()).isEmpty(); }));
        // Leaves time for a second message, so the comparison with a list of one proves that it is
        // shown once.
        QTest::qWait(200);
        QCOMPARE(snackBars(rig.window.get()), QStringList{S::of(nullptr).ambientLightSaveFailed()});
        // The page keeps what the user chose.
        QVERIFY(page->hue() > 350);
    }

    void closingDropsAWaitingChange()
    {
        AmbientLightSettingsScreen *page = open();
        QVERIFY(page);
        // A key step waits for the end of its run before it is sent; closing the page on the next
        // line comes before that.
        QTest::keyClick(page->brightnessSlider(), Qt::Key_Right);
        QTest::keyClick(page, Qt::Key_Escape);
        QVERIFY(PageRig::waitFor([&] { return rig.settled() && !rig.window->findChild<AmbientLightSettingsScreen *>(); }));
        // Well past the 300 ms of a run. The page's timers have left the clock's list in their
        // destructors, so advancing after the page has gone finds none of them.
        clock.advance(1000);
        QTest::qWait(100);
        QCOMPARE(colorCommands(), 0);
    }

    void longDragKeepsOneCommandOnItsWay()
    {
        // Real timers, a player that answers slowly, and pauses now and then.
        DeviceInfoPagesHooks::reset();
        // init() has already built a window with the fake clock installed, so a new one is made
        // after the reset.
        rig.makeWindow();
        AmbientLightSettingsScreen *page = open();
        QVERIFY(page);
        constexpr int kAnswerMs = 150;
        rig.sim->setFault(QStringLiteral("/settings/command"), devicesim::Fault::delayedHead(kAnswerMs));
        // Arrival times at the server in milliseconds; the gaps between them show whether commands
        // overlap.
        QList<qint64> arrivals;
        QElapsedTimer since;
        since.start();
        // The connection is kept so that it can be cut before the locals captured by reference go
        // out of scope.
        QMetaObject::Connection watch = connect(&rig.sim->http(), &devicesim::SimHttpServer::requestReceived, this,
                                                [&](const devicesim::RecordedRequest &r) {
                                                    if (r.path == QLatin1String("/settings/command") && r.body.contains("changeAmbientLightColor"))
                                                        arrivals.append(since.elapsed());
                                                });
        _AmbientTrack *bar = page->hueBar();
        QTest::mousePress(bar, Qt::LeftButton, {}, at(bar, 5));
        // A move each 16 ms, with a pause of 130 ms at each twelfth step, ten pauses in 125 steps.
        // The pauses are long enough for sends to leave while the button is still down.
        for (int i = 1; i <= 125; ++i) {
            QMouseEvent move(QEvent::MouseMove, QPointF(5 + (bar->width() - 10) * i / 125.0, bar->height() / 2.0),
                             bar->mapToGlobal(QPointF(0, 0)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(bar, &move);
            QTest::qWait(i % 12 == 0 ? 130 : 16);
        }
        QTest::mouseRelease(bar, Qt::LeftButton, {}, at(bar, bar->width() - 5));
        QVERIFY(PageRig::waitFor([&] { return rig.settingsReads() >= 2 && !arrivals.isEmpty(); }, 5000));
        // 2 * 150 + 200 makes 500 ms, room for a command on its way and one waiting behind it to
        // be counted.
        QTest::qWait(2 * kAnswerMs + 200);
        disconnect(watch);
        // With fewer than two arrivals the loop below would compare nothing. It asks for gaps of
        // at least 150 * 9 / 10 = 135 ms, a little under the answer time to allow for timing
        // jitter.
        QVERIFY2(arrivals.size() >= 2, qPrintable(QString::number(arrivals.size())));
        // The next command leaves only after the answer to the one before: never two on their way.
        for (qsizetype i = 1; i < arrivals.size(); ++i)
            QVERIFY2(arrivals[i] - arrivals[i - 1] >= kAnswerMs * 9 / 10, qPrintable(QString::number(arrivals[i] - arrivals[i - 1])));
    }
};
VH_TEST_CLASS(AmbientLightScreenTest)

// The screensaver page: the mark from the snapshot, the 250 ms apply timer with one send at a
// time, the send on close and the mark put back on a refusal.
class ScreensaverScreenTest : public QObject {
    Q_OBJECT
    PageRig rig;
    FakeClock clock;

    ScreensaverSettingsScreen *open()
    {
        // The provider has to hold a fresh reading before the page opens, because the mark is
        // taken from that snapshot; a patch made by the test would otherwise be missed.
        rig.provider->refreshSettings();
        if (!rig.waitForSettings())
            return nullptr;
        auto *page = openPage<ScreensaverSettingsScreen>(rig);
        // Lets the page's first events run; the fake clock does not move during this wait.
        QTest::qWait(20);
        return page;
    }
    int sends() { return settingsCommands(*rig.sim, "changeScreenSaverStyle"); }
    json style() { return rig.group("display")["screen_saver_style"]; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(S::activate(QStringLiteral("en")));
        QVERIFY(rig.start(kSaverHost));
    }
    void cleanupTestCase()
    {
        rig.shutdown();
        DeviceInfoPagesHooks::reset();
    }
    void init() { prepare(rig, devicesim::SimSeries::networkPlayer, &clock); }

    void optionsInDisplayOrder()
    {
        QList<int> styles;
        for (const auto &o : ScreensaverSettingsScreen::_getScreensaverOptions(nullptr))
            styles.append(o.style);
        // Style 3 is shown before style 2, so position and style number differ. The page's tile()
        // is asked by style: tile(2) is the fourth one shown.
        QCOMPARE(styles, (QList<int>{0, 1, 3, 2, 4, 5, 6}));
    }

    void markFromTheSnapshot_data()
    {
        QTest::addColumn<int>("reported");
        QTest::addColumn<int>("marked");
        QTest::newRow("black screen") << 4 << 4;
        QTest::newRow("vinyl") << 3 << 3;
        // An unknown style leaves all tiles unmarked and does not fall back to the first.
        QTest::newRow("beyond the styles") << 9 << -1;
        // The -2 is this test's sign for a reply without the key; it is never written to the
        // player.
        QTest::newRow("none") << -2 << -1;
    }
    void markFromTheSnapshot()
    {
        QFETCH(int, reported);
        QFETCH(int, marked);
        if (reported == -2)
            rig.group("display").erase("screen_saver_style");
        else
            rig.group("display")["screen_saver_style"] = reported;
        ScreensaverSettingsScreen *page = open();
        QVERIFY(page);
        QStringList inUse;
        for (const _ScreensaverTile *t : page->tiles())
            if (t->isInUse())
                inUse.append(t->name());
        // Comparing whole lists also catches a second marked tile.
        QCOMPARE(inUse, marked < 0 ? QStringList() : QStringList{page->tile(marked)->name()});
        if (marked == 4)
            QCOMPARE(inUse.first(), S::of(nullptr).screensaverBlackScreen());
    }

    void onlyTheLastChoiceIsSent()
    {
        ScreensaverSettingsScreen *page = open();
        QVERIFY(page);
        // The tile in use sends nothing.
        page->tile(1)->click();
        clock.advance(300);
        QTest::qWait(100);
        QCOMPARE(sends(), 0);
        // Clicks at 0, 100 and 200 ms and the loop ends at 300. A timer not restarted by each
        // click would have fired at 250, inside the loop, and sent an earlier choice.
        for (int s : {0, 3, 2}) {
            page->tile(s)->click();
            QVERIFY(page->tile(s)->isInUse());
            clock.advance(100);
        }
        QCOMPARE(sends(), 0);
        // The last click was at 200 ms and the clock stands at 300, so 150 more reaches the 250 ms
        // counted from that click.
        clock.advance(150);
        QVERIFY(PageRig::waitFor([&] { return style() == json(2); }));
        QTest::qWait(100);
        QCOMPARE(sends(), 1);
    }

    void aChoiceSurvivesTheClose()
    {
        ScreensaverSettingsScreen *page = open();
        QVERIFY(page);
        page->tile(3)->click();
        // The clock has not moved since the click, so the command can only come from closing the
        // page.
        QTest::keyClick(page, Qt::Key_Escape);
        QVERIFY(PageRig::waitFor([&] { return style() == json(3); }));
        QCOMPARE(sends(), 1);
    }

    void aChoiceDuringASendWaitsForItAndItsTimer()
    {
        ScreensaverSettingsScreen *page = open();
        QVERIFY(page);
        devicesim::Fault slow = devicesim::Fault::delayedHead(400);
        slow.remaining = 1;
        rig.sim->setFault(QStringLiteral("/settings/command"), slow);
        // Sent once its 250 ms are over and then held by the slow answer, which keeps a send in
        // progress for the next click.
        page->tile(5)->click();
        clock.advance(250);
        QVERIFY(PageRig::waitFor([&] { return sends() == 1; }));
        page->tile(6)->click();
        // The first send is answered and read back; the new choice still waits for its timer.
        QVERIFY(PageRig::waitFor([&] { return style() == json(5) && rig.settingsReads() >= 2; }));
        QTest::qWait(150);
        // The answer to the first send must not set off the second one: the clock has stood still
        // since the click on tile 6.
        QCOMPARE(sends(), 1);
        // Reading back style 5 must not take the mark from the newer choice.
        QVERIFY(page->tile(6)->isInUse());
        clock.advance(250);
        QVERIFY(PageRig::waitFor([&] { return style() == json(6); }));
        // Two choices, two commands: the waiting one was neither dropped nor sent twice.
        QCOMPARE(rig.operates().filter(QStringLiteral("changeScreenSaverStyle")).size(), 2);
    }

    void refusalsMoveTheMark()
    {
        ScreensaverSettingsScreen *page = open();
        QVERIFY(page);
        // An older player answers the new styles without taking them: the re-read shows style 1.
        rig.state().oldFirmware = true;
        devicesim::Fault slow = devicesim::Fault::delayedHead(400);
        slow.remaining = 1;
        rig.sim->setFault(QStringLiteral("/settings/command"), slow);
        page->tile(5)->click();
        clock.advance(250);
        QVERIFY(PageRig::waitFor([&] { return sends() == 1; }));
        page->tile(6)->click();
        // The first fails while the newer one waits: the mark stays on the newer one.
        QVERIFY(PageRig::waitFor([&] { return rig.settingsReads() >= 2; }));
        QTest::qWait(200);
        // Putting the mark back for the failed tile 5 would wipe out the user's later choice of
        // tile 6.
        QVERIFY(page->tile(6)->isInUse());
        clock.advance(250);
        // Then that one fails as well: the mark goes back to the player's style.
        QVERIFY(PageRig::waitFor([&] { return page->tile(1)->isInUse(); }, 5000));
        // The second failure is not tried again; the mark goes back to tile 1 after two commands.
        QCOMPARE(sends(), 2);
    }
};
VH_TEST_CLASS(ScreensaverScreenTest)

// Firmware, network, About and the factory reset against the simulated player.
class AboutScreensTest : public QObject {
    Q_OBJECT
    PageRig rig;
    // Takes the place of the system browser, records the addresses asked for and answers as
    // succeed says.
    settingstab::FakeUrlLauncher launcher;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(S::activate(QStringLiteral("en")));
        QVERIFY(rig.start(kAboutHost));
        PlatformPlugins::set(PluginKind::UrlLauncher, &launcher);
    }
    void cleanupTestCase()
    {
        // The launcher is a member of this class, so the static registry lets go of it before it
        // is destroyed.
        PlatformPlugins::set(PluginKind::UrlLauncher, nullptr);
        rig.shutdown();
        DeviceInfoPagesHooks::reset();
    }
    void init()
    {
        // A reset case that stops early can leave the WebSocket down, which would reach into the
        // next test.
        devicesim::setWebSocketDown(*rig.sim, false);
        prepare(rig, devicesim::SimSeries::networkPlayer, nullptr);
    }

    void firmwareVersions_data()
    {
        QTest::addColumn<QString>("about");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("newer");
        QTest::newRow("newer") << R"({"software_version":null,"firmware_version":"1.2","latest_version":"1.3"})" << "1.2" << true;
        QTest::newRow("equal") << R"({"software_version":null,"firmware_version":"1.2","latest_version":"1.2"})" << "1.2" << false;
        // The versions are compared for being different, not for their order: 1.1 on offer against
        // 1.2 installed still counts as an update.
        QTest::newRow("older counts") << R"({"software_version":null,"firmware_version":"1.2","latest_version":"1.1"})" << "1.2" << true;
        QTest::newRow("software first") << R"({"software_version":"2.0","latest_version":"2.1"})" << "2.0" << true;
        // With no latest version known, no update is offered.
        QTest::newRow("no latest") << R"({"latest_version":null})" << "3.2.1" << false;
        // The reader's placeholder is not the catalogue's text outside Chinese: it shows as the version.
        QTest::newRow("no about group") << "absent" << localizeHardcodedUiText(QStringLiteral("未知")) << false;
    }
    void firmwareVersions()
    {
        QFETCH(QString, about);
        patchGroup(rig.state().groups, "about", about);
        // Asks the helper directly with the parsed reply, so these rows need no page and no
        // request.
        const FirmwareUpgradeScreen::Versions v = FirmwareUpgradeScreen::_versions(readBack(rig), nullptr);
        QTEST(v.current, "current");
        QTEST(v.newer, "newer");
        QVERIFY(!hasHan(v.current));
    }

    void firmwarePage()
    {
        const S &s = S::of(nullptr);
        // Without HTTP the page cannot tell the version, and it then says up to date and shows no
        // red dot.
        rig.httpUsable = false;
        auto *page = openPage<FirmwareUpgradeScreen>(rig);
        QVERIFY(page);
        QCOMPARE(page->currentText(), s.statusUnknown());
        QCOMPARE(page->latestText(), s.firmwareUpgradeAlreadyLatest());
        QVERIFY(!page->showsRedDot());
        // The first page is removed so that the second reading is checked on a newly opened one.
        rig.root->pop();
        QVERIFY(PageRig::waitFor([&] { return rig.settled(); }));
        // The page reads the settings after its first frame.
        rig.httpUsable = true;
        patchGroup(rig.state().groups, "about", QStringLiteral(R"({"software_version":null,"firmware_version":"1.2","latest_version":"1.3"})"));
        page = openPage<FirmwareUpgradeScreen>(rig);
        QVERIFY(page);
        // The red dot appears with the reading, so the texts below can be compared without further
        // waits.
        QVERIFY(PageRig::waitFor([&] { return page->showsRedDot(); }));
        QCOMPARE(page->currentText(), QStringLiteral("1.2"));
        QCOMPARE(page->latestText(), s.versionStatusNewAvailable());
    }

    void networkCards_data()
    {
        QTest::addColumn<QString>("network");
        QTest::addColumn<QStringList>("values");
        const QString no = S::of(nullptr).deviceInfoNotConnected();
        // The four values are the WLAN address and MAC, then the wired address and MAC. The player
        // reports one address, which goes to the link in use; the other link reads as not
        // connected and both keep their MAC.
        QTest::newRow("wired") << "" << QStringList{no, "00:11:22:33:44:56", "192.168.1.20", "00:11:22:33:44:55"};
        QTest::newRow("wifi") << R"({"isWifiConnected":true})" << QStringList{"192.168.1.20", "00:11:22:33:44:56", no, "00:11:22:33:44:55"};
        QTest::newRow("wifi, empty address") << R"({"isWifiConnected":true,"ipAddress":""})"
                                          << QStringList{no, "00:11:22:33:44:56", no, "00:11:22:33:44:55"};
        // With the group missing, the first value is the catalogue's text, while the other three
        // are the reader's own placeholder passed through the table of fixed texts.
        const QString placeholder = localizeHardcodedUiText(QStringLiteral("未连接"));
        QTest::newRow("no network group") << "absent" << QStringList{no, placeholder, placeholder, placeholder};
    }
    void networkCards()
    {
        QFETCH(QString, network);
        QFETCH(QStringList, values);
        patchGroup(rig.state().groups, "network", network);
        QCOMPARE(NetworkSettingsScreen::_networkValues(readBack(rig), nullptr), values);
        for (const QString &v : values)
            QVERIFY(!hasHan(v));
    }

    void networkPageFollowsTheProvider()
    {
        const QString no = S::of(nullptr).deviceInfoNotConnected();
        rig.httpUsable = false;
        auto *page = openPage<NetworkSettingsScreen>(rig);
        QVERIFY(page);
        QCOMPARE(page->values(), (QStringList{no, no, no, no}));
        // The page reads nothing itself; it follows the provider's next reading.
        rig.httpUsable = true;
        rig.group("network")["isWifiConnected"] = true;
        // The refresh comes from the test, as the page does not ask for one.
        rig.provider->refreshSettings();
        QVERIFY(PageRig::waitFor([&] { return page->values().first() == QStringLiteral("192.168.1.20"); }));
        QCOMPARE(page->values().at(3), QStringLiteral("00:11:22:33:44:55"));
    }

    void aboutMenuAndFilingLink()
    {
        auto *page = openPage<AboutScreen>(rig);
        QVERIFY(page);
        // Clicks a menu line, checks the class name of the page that comes up and pops it again.
        // True needs both the right page and a return to this About page, from which the next line
        // is clicked.
        auto opens = [&](int line, const char *type) {
            page->menuLine(line)->click();
            const bool shown = PageRig::waitFor([&] {
                return rig.settled() && rig.root->currentRoute()->page() != page
                       && rig.root->currentRoute()->page()->inherits(type);
            });
            rig.root->pop();
            return shown && PageRig::waitFor([&] { return rig.settled() && rig.root->currentRoute()->page() == page; });
        };
        QVERIFY(opens(0, "DeviceInfoScreen"));
        QVERIFY(opens(1, "FirmwareUpgradeScreen"));
        QVERIFY(opens(2, "RestoreFactoryScreen"));
        const QString url = AppConfig::value(ConfigKeys::websiteFilingLookupUrl);
        // The lists below are compared whole, so entries from before must not remain.
        launcher.launched.clear();
        launcher.succeed = true;
        page->filingLink()->click();
        QCOMPARE(launcher.launched, QStringList{url});
        QVERIFY(rig.toasts().isEmpty());
        launcher.succeed = false;
        // The space key has to open the link as a click does; with the launcher failing, the user
        // gets a message.
        QTest::keyClick(page->filingLink(), Qt::Key_Space);
        QCOMPARE(launcher.launched.size(), 2);
        QVERIFY(rig.toasts().contains(S::of(nullptr).errorCannotOpenBrowser()));
    }

    void factoryReset() { vhtest::runCoro([this]() -> QCoro::Task<> { return resetBody(); }, 60000); }

private:
    // A connection manager connected to the player over HTTP; the WebSocket session opens on demand.
    struct Connection {
        // Declared before the manager, which holds a pointer to it: members are destroyed in
        // reverse order, so the manager goes first.
        devicetab::FakeConnectivity connectivity;
        std::unique_ptr<MdnsDeviceProvider> mdns;
    };
    QCoro::Task<bool> connect(Connection &c)
    {
        MdnsDeviceProvider::Services services;
        services.webSocket = rig.ws.get();
        // The tests open the session themselves; a reconnect still probing at the end would outlive them.
        rig.ws->setReconnectGate([] { return false; });
        services.connectivity = &c.connectivity;
        c.mdns = std::make_unique<MdnsDeviceProvider>(services);
        // Starts from the manager's own timings and shortens the connection waits. Heartbeats of
        // ten minutes lie beyond the 60 seconds given to the test, so none of them mixes into the
        // cases.
        MdnsDeviceProvider::Timings t = c.mdns->timings();
        t.connectTimeout = 3000ms;
        t.matchingDeviceWait = 300ms;
        t.heartbeatForeground = 10min;
        t.heartbeatBackground = 10min;
        c.mdns->setTimings(t);
        // From here on the settings provider asks this manager whether the HTTP path is usable.
        rig.provider->setHttpMainConnectionChecker(DeviceSettingsProvider::httpMainConnectionCheckerFor(c.mdns.get()));
        AppScope::publish(rig.window.get(), c.mdns.get());
        const bool ok = co_await c.mdns->connectToDevice(devicetab::player(kAboutHost, QStringLiteral("VLM0000001"), QStringLiteral("Velmora Player")));
        // True takes both a finished connection and a usable HTTP path, since the page's settings
        // requests depend on the second.
        co_return ok && c.mdns->isHttpMainPathUsable();
    }

    // The page with its confirmation dialog open.
    QCoro::Task<RestoreFactoryScreen *> openResetDialog()
    {
        auto *page = openPage<RestoreFactoryScreen>(rig);
        if (!page)
            co_return nullptr;
        page->resetButton()->click();
        // Waits for the dialog and for the navigator to settle, so the buttons are not clicked
        // while the dialog is still coming in.
        const bool shown = co_await devicetab::waitFor([&] { return rig.window->findChild<_RestoreFactoryDialog *>() && rig.settled(); });
        co_return shown ? page : nullptr;
    }
    void answerResetDialog(bool confirm)
    {
        // Expects an open dialog, which openResetDialog() has made sure of when it returned a
        // page.
        _RestoreFactoryDialog *dialog = rig.window->findChild<_RestoreFactoryDialog *>();
        (confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
    }

    // False as well when there is no route, so it can be polled while the navigator replaces its
    // pages.
    bool splashShown() const { return rig.root->currentRoute() && qobject_cast<SplashScreen *>(rig.root->currentRoute()->page()); }

    QCoro::Task<> resetBody()
    {
        devicetab::cleanPreferences();
        // A case says whether the WebSocket session is opened beforehand, whether the WebSocket is
        // down, and whether the command is expected to go out.
        struct Case {
            const char *what;
            bool sessionFirst;
            bool webSocketDown;
            bool sent;
        };
        // The reset goes over the WebSocket. In the second case the page has to open the session
        // itself; in the third it cannot, and nothing may be sent even though HTTP works.
        const Case cases[] = {
            {"session up", true, false, true},
            {"session opened on demand", false, false, true},
            {"session cannot open", false, true, false},
        };
        // Cancel sends nothing and keeps the page.
        {
            Connection c;
            VH_CO_VERIFY(co_await connect(c));
            RestoreFactoryScreen *page = co_await openResetDialog();
            VH_CO_VERIFY(page);
            answerResetDialog(false);
            // That something does not happen cannot be polled for, so a fixed wait gives a wrong
            // command the time to arrive.
            co_await QCoro::sleepFor(300ms);
            VH_CO_COMPARE(rig.state().factoryResets, 0);
            VH_CO_VERIFY(rig.root->currentRoute()->page() == page);
            // The window drops its reference to the manager before the manager is destroyed. A new
            // window then gives the first case a clean start.
            AppScope::unpublish(rig.window.get(), c.mdns.get());
            c.mdns.reset();
            rig.makeWindow();
        }
        for (const Case &k : cases) {
            Connection c;
            VH_CO_VERIFY2(co_await connect(c), k.what);
            if (k.sessionFirst) {
                // Opens the session ahead of the page, so this case covers a reset on a session
                // that is already up.
                const bool up = co_await c.mdns->realtime().ensureRealtimeSession(QStringLiteral("test"));
                VH_CO_VERIFY2(up, k.what);
            }
            if (k.webSocketDown)
                devicesim::setWebSocketDown(*rig.sim, true);
            // Compared as a difference, so the check holds whatever number of resets earlier cases
            // have added.
            const int before = rig.state().factoryResets;
            RestoreFactoryScreen *page = co_await openResetDialog();
            VH_CO_VERIFY2(page, k.what);
            // Set up before the dialog is confirmed, or a quick finish could be missed.
            QSignalSpy finished(page, &RestoreFactoryScreen::resetFinished);
            answerResetDialog(true);
            VH_CO_VERIFY2(co_await devicetab::waitFor([&] { return finished.size() == 1; }, 8000), k.what);
            // The signal carries whether the command was sent, which has to match the case even
            // where the page stays open.
            VH_CO_COMPARE(finished.first().first().toBool(), k.sent);
            if (k.sent) {
                VH_CO_VERIFY2(co_await devicetab::waitFor([&] { return rig.state().factoryResets == before + 1; }), k.what);
                // After a reset the splash screen is the one route left, so there is no way back
                // to pages of a player that has been wiped.
                VH_CO_VERIFY2(co_await devicetab::waitFor([&] { return splashShown() && rig.root->routes().size() == 1; }), k.what);
            } else {
                // The page has already reported failure; the wait shows that no late command
                // reaches the player after it.
                co_await QCoro::sleepFor(200ms);
                VH_CO_COMPARE(rig.state().factoryResets, before);
                VH_CO_VERIFY2(rig.root->currentRoute()->page() == page, k.what);
                VH_CO_VERIFY2(!rig.toasts().isEmpty(), k.what);
                for (const QString &t : rig.toasts())
                    VH_CO_VERIFY2(!hasHan(t), qPrintable(t));
            }
            // Up again before the next case and before the manager goes, whichever way this case
            // went.
            devicesim::setWebSocketDown(*rig.sim, false);
            AppScope::unpublish(rig.window.get(), c.mdns.get());
            // The manager goes before the WebSocket client it was given.
            c.mdns.reset();
            rig.makeWindow();
        }
    }
};
VH_TEST_CLASS(AboutScreensTest)

#include "device_info_pages_test.moc"

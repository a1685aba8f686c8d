/*
 * Plays the first steps of adding a device with simulated keys and clicks, and checks which page
 * ends up on top of the navigator. A test builds a Screen, pushes a page or calls a
 * DeviceScreenHooks entry, waits for settled() and only then sends input. The preferences, the
 * hooks and the list page's options factory are shared by the whole process. init() therefore
 * clears the preferences and installs a fake search, while cleanup() removes the factory and
 * resets the hooks. The hooks have to be registered before a test calls them.
 */
#include "device_add_test_support.h"

#include "core/constants/preference_keys.h"
#include "core/localization/hardcoded_ui_text.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/page_route.h"
#include "screens/device/device_screen_hooks.h"
#include "screens/ble_setup/ble_device_scan_screen.h"
#include "screens/device_add/connection_diagnostic_bottom_sheet.h"
#include "screens/device_add/network_diagnostic_dialog.h"
#include "screens/device_add/device_add_initial_screen.h"
#include "screens/device_add/device_list_screen.h"
#include "screens/device_add/device_model_selection_screen.h"
#include "screens/privacy/privacy_consent_dialog.h"

#include <QtTest/QtTest>

using namespace deviceaddtest;

namespace {

// Shared by resetPreferences() and the check after Next, so both look at the same entry.
const QString kSeenKey = QString::fromLatin1(PreferenceKeys::hasSeenDeviceAddInitial);

// Gives a test the state of a user with no device who has not seen the introduction. It works on
// the process-wide instance, not on Screen::prefs, which belongs to the connection manager alone.
void resetPreferences()
{
    PreferencesUtils &prefs = PreferencesUtils::instance();
    prefs.init();
    prefs.remove(kSeenKey);
    prefs.saveRecentDevices({});
    // backNeedsADeviceHistory() leaves a saved device behind and also expects none when it starts,
    // so a leftover would break its first half.
    prefs.clearLastConnectedDevice();
}

// A plain page under the pages being tested, as the shell lies under them.
void pushBase(Screen &s)
{
    s.root->push(new PageRoute([] {
        auto *base = new QWidget;
        // Tests recognise this page by its object name once a page above it has gone.
        base->setObjectName(QStringLiteral("base"));
        return base;
    }));
}

// What the Device tab's Add button opens, through the hooks the add pages register.
void openIntroductionFromDeviceTab(QWidget *context)
{
    DeviceAddInitialScreen::registerWithSplash();
    DeviceScreenHooks::openAddIntroduction()(context);
}

// Sends one of four ways of going back, numbered as in firstSetupBackAsksTheAppToClose_data(). The
// event goes to the given page itself, so keyboard focus plays no part.
void back(QWidget *page, int how)
{
    switch (how) {
    case 0:
        QTest::keyClick(page, Qt::Key_Escape);
        break;
    case 1:
        QTest::keyClick(page, Qt::Key_Back);
        break;
    case 2:
        QTest::keyClick(page, Qt::Key_Left, Qt::AltModifier);
        break;
    default:
        // A lone release with no press before it, so this row passes only if the page acts on the
        // release of the button.
        QTest::mouseRelease(page, Qt::BackButton, Qt::NoModifier, QPoint(10, 200));
        break;
    }
}

} // namespace

// The introduction and the model choice: back rules, the seen flag, brand defaults and where Next leads.
class DeviceAddStartTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every data row as well, so rows do not inherit state from one
    // another.
    void init()
    {
        S::activate(QStringLiteral("en"));
        resetPreferences();
        // The search opened by Next scans a fake, never the network.
        DeviceListScreen::setDefaultOptionsFactory([] {
            DeviceListScreen::Options options;
            // A new fake for each call, so two list pages would not share devices or lease
            // numbers.
            options.discovery = std::make_shared<FakeDiscovery>();
            return options;
        });
    }
    // Qt Test runs this after a failed check too, so a broken test does not hand its factory or
    // hooks to the next one.
    void cleanup()
    {
        DeviceListScreen::setDefaultOptionsFactory({});
        DeviceScreenHooks::resetToStandIns();
    }

    void firstSetupBackAsksTheAppToClose_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("escape") << 0;
        QTest::newRow("back key") << 1;
        QTest::newRow("alt+left") << 2;
        QTest::newRow("mouse back") << 3;
    }
    // With no page below, back has to turn into a request to close the app and leave the page
    // where it is. For "escape", exits goes from 0 to 1 with the introduction still on top;
    // willPop() then answers false and raises it to 2.
    void firstSetupBackAsksTheAppToClose()
    {
        QFETCH(int, how);
        Screen s;
        int exits = 0;
        // Context object that ends the connection. AppExitRequests outlives this test and the
        // lambda refers to the local counter; guard is declared after exits, so it is destroyed
        // first and no signal can reach a dead variable.
        QObject guard;
        connect(&AppExitRequests::instance(), &AppExitRequests::exitRequested, &guard, [&] { ++exits; });
        // The start-up's page is the navigator's only route.
        s.root->push(new DeviceAddPageRoute([] { return new DeviceAddInitialScreen(true); }, QStringLiteral("device_add_initial")));
        QTRY_VERIFY(s.settled());
        auto *intro = qobject_cast<DeviceAddInitialScreen *>(s.topPage());
        QVERIFY(intro);
        back(intro, how);
        // Compared without retrying, so the request must be raised while the key or mouse event is
        // being delivered.
        QCOMPARE(exits, 1);
        QCOMPARE(s.topPage(), intro);
        // Asked through the route (a pop the user asks for), it refuses too.
        QVERIFY(!s.root->currentRoute()->willPop());
        QCOMPARE(exits, 2);
    }

    // The same page as in first setup, but opened over another one: back now pops it instead of
    // asking the app to close.
    void fromTheDeviceTabBackLeaves()
    {
        Screen s;
        pushBase(s);
        QTRY_VERIFY(s.settled());
        openIntroductionFromDeviceTab(s.root);
        QTRY_VERIFY(s.settled());
        auto *intro = qobject_cast<DeviceAddInitialScreen *>(s.topPage());
        QVERIFY(intro);
        QVERIFY(!intro->isFirstSetup());
        QTest::keyClick(intro, Qt::Key_Escape);
        // Retried, because the route may leave the top only after the key event has returned.
        QTRY_COMPARE(s.topPage()->objectName(), QStringLiteral("base"));
    }

    void nextRemembersTheIntroductionAndReplacesIt()
    {
        Screen s;
        pushBase(s);
        openIntroductionFromDeviceTab(s.root);
        QTRY_VERIFY(s.settled());
        auto *intro = qobject_cast<DeviceAddInitialScreen *>(s.topPage());
        QVERIFY(intro);
        QTest::mouseClick(intro->nextButton(), Qt::LeftButton);
        // Read with false as the fallback, so a missing entry fails the check. There is no wait
        // before it: Next must store the flag during the click, while the change of page may
        // follow later.
        QVERIFY(PreferencesUtils::instance().getBool(kSeenKey, false));
        // The base and the model choice make the two routes counted next; a push over the
        // introduction would make three.
        QTRY_VERIFY(qobject_cast<DeviceModelSelectionScreen *>(s.topPage()));
        // Replaced, not stacked: back from the model choice lands on the base.
        QCOMPARE(s.root->routes().size(), 2);

        // Once seen, the Device tab opens the model choice directly (its choice is the tab's own
        // test); the page it opens is this one.
        s.root->pop();
        QTRY_VERIFY(s.settled());
        QTest::qWait(400);
        // Still the registered hook, since openIntroductionFromDeviceTab() installed it above and
        // cleanup() has not run yet.
        DeviceScreenHooks::openModelSelection()(s.root);
        QTRY_VERIFY(s.settled());
        QVERIFY(qobject_cast<DeviceModelSelectionScreen *>(s.topPage()));
    }

    // A category choice lasts only until the brand changes. DAC picked under VELMORA is gone after
    // a visit to ORBANA, and CORVI is selected again.
    void brandDefaultsAreNotRemembered()
    {
        Screen s;
        s.root->push(new DeviceAddPageRoute([] { return new DeviceModelSelectionScreen; }, QStringLiteral("m")));
        QTRY_VERIFY(s.settled());
        auto *page = qobject_cast<DeviceModelSelectionScreen *>(s.topPage());
        const S &m = S::of(page);
        QCOMPARE(page->selectedBrand(), DeviceBrand::velmora);
        // Wrapped in an optional so that both sides have the same type; with no selection the
        // check fails instead of reading an empty optional.
        QCOMPARE(page->selectedCategoryName(), std::optional<QString>(m.corviSeries()));
        QCOMPARE(page->nextButton()->text(), m.calibrationNext());
        // Pick DAC, switch to ORBANA (ULVA by default), back to VELMORA: CORVI again.
        QTest::mouseClick(page->categoryRow(m.dacSeries()), Qt::LeftButton);
        QCOMPARE(page->selectedCategoryName(), std::optional<QString>(m.dacSeries()));
        QWidget *tabs = page->findChild<QWidget *>(QStringLiteral("deviceBrandTabs"));
        // The tabs are one widget, so the brand depends on where the click lands. With a width of
        // 400, x = 300 falls in the right half for ORBANA and x = 100, used further down, in the
        // left half for VELMORA.
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, QPoint(tabs->width() * 3 / 4, tabs->height() / 2));
        QCOMPARE(page->selectedBrand(), DeviceBrand::orbana);
        QCOMPARE(page->selectedCategoryName(), std::optional<QString>(m.ulvaSeries()));
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, QPoint(tabs->width() / 4, tabs->height() / 2));
        QCOMPARE(page->selectedCategoryName(), std::optional<QString>(m.corviSeries()));

        // The default rule itself: none without categories, ULVA for ORBANA, else the first.
        QVERIFY(!DeviceModelSelectionScreen::_defaultCategoryForBrand({}, DeviceBrand::orbana));
        const auto groups = DeviceModelSelectionScreen::buildCategoryGroups(page);
        // Dereferenced directly, which relies on the brand having groups; an empty list has no
        // default, as checked just above.
        QCOMPARE(DeviceModelSelectionScreen::_defaultCategoryForBrand(groups.value(DeviceBrand::orbana), DeviceBrand::orbana)->model,
                 QStringLiteral("ULVA40"));
        QCOMPARE(DeviceModelSelectionScreen::_defaultCategoryForBrand(groups.value(DeviceBrand::velmora), DeviceBrand::velmora)->model,
                 QStringLiteral("CORVI-R4"));
    }

    // The first half needs the empty history that init() provides. Its Screen sits in a block of
    // its own, so it is gone before the second one is built.
    void backNeedsADeviceHistory()
    {
        // No history: no arrow, back does nothing even with a page below.
        {
            Screen s;
            pushBase(s);
            QTRY_VERIFY(s.settled());
            pushDeviceAddPage(s.root, [] { return new DeviceModelSelectionScreen; }, QStringLiteral("m"));
            QTRY_VERIFY(s.settled());
            auto *page = qobject_cast<DeviceModelSelectionScreen *>(s.topPage());
            // Whether there is a history may become known only after the page is up, as the wait
            // for hasHistory() below shows. A retried check for a missing arrow would pass at
            // once, so the test pauses first and then looks.
            QTest::qWait(50);
            QVERIFY(!page->appBar()->showsBack());
            QTest::keyClick(page, Qt::Key_Escape);
            // Gives a wrongly started pop time to show before the top page is compared.
            QTest::qWait(50);
            QCOMPARE(s.topPage(), page);
        }
        // A saved device: the arrow shows and back leaves.
        PreferencesUtils::instance().saveLastConnectedDevice(QStringLiteral("Den"), QStringLiteral("127.0.0.9"), 5000);
        Screen s;
        pushBase(s);
        QTRY_VERIFY(s.settled());
        // Pushed after the device was saved, so the page can find it when it looks for a history.
        pushDeviceAddPage(s.root, [] { return new DeviceModelSelectionScreen; }, QStringLiteral("m"));
        QTRY_VERIFY(s.settled());
        auto *page = qobject_cast<DeviceModelSelectionScreen *>(s.topPage());
        // Only this check is retried. Once hasHistory() is true the arrow must already be there,
        // because the next line looks just once.
        QTRY_VERIFY(page->hasHistory());
        QVERIFY(page->appBar()->showsBack());
        QTest::mouseClick(page->appBar()->backButton(), Qt::LeftButton);
        QTRY_COMPARE(s.topPage()->objectName(), QStringLiteral("base"));
    }

    // The Device tab reaches these pages through its hooks once they are registered.
    void registrationInstallsTheDeviceTabHooks()
    {
        DeviceAddInitialScreen::registerWithSplash();
        Screen s;
        pushBase(s);
        QTRY_VERIFY(s.settled());
        DeviceScreenHooks::openAddIntroduction()(s.root);
        QTRY_VERIFY(s.settled());
        auto *intro = qobject_cast<DeviceAddInitialScreen *>(s.topPage());
        // A failed cast stops at the first operand, so the test reports it instead of calling
        // through a null pointer.
        QVERIFY(intro && !intro->isFirstSetup());
        s.root->pop();
        QTRY_VERIFY(s.settled());
        QTest::qWait(350);
        DeviceScreenHooks::openBleDeviceScan()(s.root, QStringLiteral("DAC-R2"));
        QTRY_VERIFY(s.settled());
        // On a machine without a Bluetooth adapter the scan page shows its dialog over itself.
        QTRY_VERIFY(s.root->findChild<BleDeviceScanScreen *>());
        // Found in the widget tree rather than through topPage(), since a dialog may be the top
        // route here. The hook was given the model DAC-R2 and the page must show the name of its
        // series.
        QCOMPARE(s.root->findChild<BleDeviceScanScreen *>()->seriesLabel(), S::of(s.root).dacSeries());
        // Counts calls of the reconnect callback. Showing and dismissing the sheet must not
        // trigger it, so it is still 0 when compared below.
        int reconnects = 0;
        DeviceScreenHooks::showConnectionDiagnostic()(s.root, QStringLiteral("why"), [&] { ++reconnects; });
        QVERIFY(ConnectionDiagnosticBottomSheet::isVisible());
        DeviceScreenHooks::dismissConnectionDiagnostic()();
        QTRY_VERIFY(!ConnectionDiagnosticBottomSheet::isVisible());
        DeviceScreenHooks::showNetworkDiagnostic()(s.root, ServiceInfo::fromAddress(QStringLiteral("127.0.0.1"), QStringLiteral("P")));
        // The dialog may close and be deleted while its checks run. The pointer then turns null,
        // which the wait below accepts as an end just like isRunning() being false.
        QPointer<NetworkDiagnosticDialog> dialog = qobject_cast<NetworkDiagnosticDialog *>(s.topPage());
        QVERIFY(dialog);
        QCOMPARE(reconnects, 0);
        // A device on this computer passes the first step; the checks run to their end.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isRunning(), 20000);
        DeviceScreenHooks::resetToStandIns();
    }

    // The DAC entry "重新配网" reaches no screen in Han characters but the Chinese ones.
    void reconfigureNetworkTextInEveryLanguage_data()
    {
        // The country is left empty where the language alone decides. Chinese with TW or HK
        // expects the traditional text, and Chinese without a country gets the key back unchanged.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en") << "en" << "" << "Set Up Network Again";
        QTest::newRow("zh") << "zh" << "" << QStringLiteral("重新配网");
        QTest::newRow("zh_TW") << "zh" << "TW" << QStringLiteral("重新配網");
        QTest::newRow("zh_HK") << "zh" << "HK" << QStringLiteral("重新配網");
        QTest::newRow("ar") << "ar" << "" << QStringLiteral("إعادة إعداد الشبكة");
        QTest::newRow("de") << "de" << "" << "Netzwerk neu einrichten";
        QTest::newRow("es") << "es" << "" << "Volver a configurar la red";
        QTest::newRow("fr") << "fr" << "" << QStringLiteral("Reconfigurer le réseau");
        QTest::newRow("ja") << "ja" << "" << QStringLiteral("ネットワークを再設定");
        QTest::newRow("ko") << "ko" << "" << QStringLiteral("네트워크 다시 설정");
        QTest::newRow("pl") << "pl" << "" << QStringLiteral("Skonfiguruj sieć ponownie");
        QTest::newRow("pt") << "pt" << "" << "Configurar a rede novamente";
        QTest::newRow("pt_BR") << "pt" << "BR" << "Configurar a rede novamente";
        QTest::newRow("ru") << "ru" << "" << QStringLiteral("Настроить сеть заново");
    }
    void reconfigureNetworkTextInEveryLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, country);
        QFETCH(QString, expected);
        // The Chinese text is itself the lookup key. The locale is passed in directly, so no page
        // is needed and the active language does not matter.
        QCOMPARE(localizeHardcodedUiText(HardcodedUiLocale{language, country}, QStringLiteral("重新配网")), expected);
    }

    // "page" is the object name of the page Next should open, not its route name. "model" is the
    // one preset for the pair of brand and category: CORVI gives CORVI-R4 under VELMORA but
    // CORVI-40 under ORBANA.
    void nextLeadsToTheSeriesSetUp_data()
    {
        QTest::addColumn<bool>("orbana");
        QTest::addColumn<int>("category"); // 0 CORVI, 1 DAC, 2 ULVA
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("model");
        QTest::newRow("velmora corvi") << false << 0 << QStringLiteral("deviceListScreen") << QStringLiteral("CORVI-R4");
        QTest::newRow("velmora dac") << false << 1 << QStringLiteral("bleDeviceScanScreen") << QStringLiteral("DAC-R2");
        QTest::newRow("orbana corvi") << true << 0 << QStringLiteral("deviceListScreen") << QStringLiteral("CORVI-40");
        QTest::newRow("orbana ulva") << true << 2 << QStringLiteral("deviceListScreen") << QStringLiteral("ULVA40");
    }
    // Chooses brand and category, then follows Next. In the row "velmora dac" the DAC row is
    // clicked, the Bluetooth scan page comes up and its model is DAC-R2; the other rows end on the
    // list page.
    void nextLeadsToTheSeriesSetUp()
    {
        QFETCH(bool, orbana);
        QFETCH(int, category);
        QFETCH(QString, page);
        QFETCH(QString, model);
        Screen s;
        s.root->push(new DeviceAddPageRoute([] { return new DeviceModelSelectionScreen; }, QStringLiteral("m")));
        QTRY_VERIFY(s.settled());
        auto *selection = qobject_cast<DeviceModelSelectionScreen *>(s.topPage());
        const S &m = S::of(selection);
        // The brand comes before the category, because a change of brand selects that brand's
        // default and would drop a row chosen earlier.
        if (orbana)
            selection->_selectBrand(DeviceBrand::orbana);
        const QString name = category == 0 ? m.corviSeries() : category == 1 ? m.dacSeries() : m.ulvaSeries();
        QTest::mouseClick(selection->categoryRow(name), Qt::LeftButton);
        QTest::mouseClick(selection->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(s.topPage()->objectName(), page);
        // A normal push: the model choice stays below.
        QCOMPARE(s.root->routes().size(), 2);
        // The two possible pages offer the model differently: the list page as an optional, the
        // scan page as a plain string next to its series label.
        if (auto *list = qobject_cast<DeviceListScreen *>(s.topPage())) {
            QCOMPARE(list->selectedModel(), std::optional<QString>(model));
        } else {
            auto *ble = qobject_cast<BleDeviceScanScreen *>(s.topPage());
            QVERIFY(ble);
            QCOMPARE(ble->model(), model);
            QCOMPARE(ble->seriesLabel(), m.dacSeries());
        }
    }
};

// The generated moc file is included below because the Q_OBJECT class is defined in a .cpp file.
VH_TEST_CLASS(DeviceAddStartTest)

#include "device_add_start_test.moc"

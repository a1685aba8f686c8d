/*
 * Plays through the Wi-Fi set-up pages as a user would, with a mock BlueZ peer as the DAC at the
 * far end of the Bluetooth link. The coroutines build a Rig, open the network list, go on from
 * there, and compare what the page shows with what the peer recorded. The peer and the central
 * plugin are shared by the whole class, and the peer is reset before each test.
 * BleSetupEnvironment is shared state as well: initTestCase shortens its timings, and the clean-up
 * slots put it back.
 */
#include "ui/device_add_test_support.h"

#include "core/platform/platform_plugins.h"
#include "core/utils/preferences_utils.h"
#include "data/services/ble_setup/fsapi_service.h"
#include "generated/l10n/app_localizations.h"
#include "plugins/ble/qt_ble_plugin.h"
#include "screens/ble_setup/wifi_network_list_screen.h"
#include "screens/ble_setup/wifi_password_screen.h"
#include "screens/ble_setup/wifi_setup_completion.h"
#include "screens/device_add/device_add_page.h"
#include "kit/widgets/common/snack_bar.h"

#include "ble_setup_test_support.h"
#include "mock_bluez.h"
#include "support/coro_test.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

using namespace std::chrono_literals;
using deviceaddtest::Screen;
using deviceaddtest::waitFor;

namespace {

// Where the DAC says it joined: nothing listens there, so the readiness check runs out.
constexpr qint64 kSilentIpValue = 0x4400007F; // 127.0.0.68
// The blanks at both ends belong to the passphrase. A page that trimmed its input would send "two
// words", which the peer refuses, so the tests that expect a join would fail.
const QString kPassphrase = QStringLiteral(" two words ");

// Carries the mock's own address, so that the page's connection goes to the simulated DAC.
const BleScanResult kDevice{MockBluez::kDacAddress, MockBluez::kDacName, -50};

// Gives null both when there is no route and when the current page is of another type. Tests use
// it to wait for a page and also to show that a page was not opened.
template <class T>
T *top(Screen &screen)
{
    Route *r = screen.root->currentRoute();
    return r ? qobject_cast<T *>(r->page()) : nullptr;
}

// A missing dialog or label gives an empty string, so a comparison with the expected text fails
// instead of following a null pointer.
QString dialogText(Screen &screen, const QString &name)
{
    auto *dialog = screen.window->findChild<QWidget *>(name);
    auto *message = dialog ? dialog->findChild<QLabel *>(QStringLiteral("bleSetupDialogMessage")) : nullptr;
    return message ? message->text() : QString();
}

bool snackShows(Screen &screen, const QString &text)
{
    for (SnackBar *bar : screen.window->findChildren<SnackBar *>())
        if (bar->message() == text)
            return true;
    return false;
}

} // namespace

// The Wi-Fi network list and passphrase pages over the Qt central and a mock BlueZ: the user's
// confirmation on the DAC, open and protected networks, and the failures after the DAC joined.
class BleSetupWifiPagesTest : public QObject {
    Q_OBJECT
    MockBluez m_bluez;
    // PlatformPlugins is handed a raw pointer to this object, so the registration has to be
    // withdrawn before the plugin is destroyed, as cleanupTestCase() does.
    std::unique_ptr<QtBleCentralPlugin> m_central;

    // One window with the list page in it. The list is held by a QPointer, which turns null if the
    // page is deleted while a coroutine waits.
    struct Rig {
        Screen screen;
        QPointer<WifiNetworkListScreen> list;
        Rig()
        {
            // The discovery of the page's DAC state object finds nothing.
            blesetuptest::discoverNothing(screen.dac);
        }
        // A destructor's body runs before the members are destroyed, so the pages go with the
        // window while the DAC state object in screen still exists.
        ~Rig() { screen.window.reset(); }
        void open()
        {
            // The route's builder writes the new page through this pointer, so the Rig has to stay
            // in place while the route can build. It does, as a local of the waiting coroutine.
            QPointer<WifiNetworkListScreen> *slot = &list;
            screen.root->push(new DeviceAddPageRoute(
                [slot]() -> DeviceAddPage * {
                    *slot = new WifiNetworkListScreen(kDevice, QStringLiteral("DAC-R4"));
                    return slot->data();
                },
                QString::fromLatin1(WifiNetworkListScreen::kRouteName)));
        }
    };

    // Opens the list and confirms on the DAC; true once the networks show.
    QCoro::Task<bool> openList(Rig &rig)
    {
        rig.open();
        // Copied after open(), because a copy of a null QPointer would stay null and the wait
        // below would run out.
        QPointer<WifiNetworkListScreen> list = rig.list;
        const QString confirm = S::of().deviceSetupConfirmInstruction();
        // The key press is sent only once the page shows the instruction, so it answers a request
        // that has been made.
        const bool asked = co_await waitFor([&] { return list && list->statusText() == std::optional<QString>(confirm); }, 20s);
        if (!asked)
            co_return false;
        m_bluez.send({{"cmd", "press_key"}});
        const bool loaded = co_await waitFor([&] { return list && !list->isLoading(); }, 20s);
        // Loading also ends on failure, hence the check of the error text. Two rows are expected
        // because setupPeerConfig() lists "HomeNet" and "Cafe Open".
        co_return loaded && list && !list->errorText() && list->networkRows().size() == 2;
    }

    // Clicking the protected network, which is the first row, opens the passphrase page without a
    // click on Next. The result is null if the list or the page did not come up, so callers check
    // it first.
    QCoro::Task<WifiPasswordScreen *> openPassword(Rig &rig)
    {
        const bool listed = co_await openList(rig);
        if (!listed)
            co_return nullptr;
        rig.list->networkRows().constFirst()->click();
        Screen *screen = &rig.screen;
        const bool pushed = co_await waitFor([&] { return top<WifiPasswordScreen>(*screen) && screen->settled(); }, 5s);
        co_return pushed ? top<WifiPasswordScreen>(rig.screen) : nullptr;
    }

    // Asks the peer what it has seen so far and waits for the answering event. If none comes
    // within the budget, the result is an empty object.
    nlohmann::json record()
    {
        m_bluez.send({{"cmd", "record"}});
        return m_bluez.waitForEvent(QStringLiteral("record"), vhtest::waitBudget(5000)).value_or(nlohmann::json::object());
    }

    // Both the node and op 4 have to match: a frame for the same node with another op does not
    // count. The defaults make a frame that lacks either field a mismatch.
    static bool wrote(const nlohmann::json &record, const std::string &node)
    {
        for (const auto &frame : record.value("frames", nlohmann::json::array()))
            if (frame.value("node", std::string()) == node && frame.value("op", 0) == 4)
                return true;
        return false;
    }

    // Three blanks count as no passphrase, although blanks around other text are kept. The refusal
    // has to happen within the click itself, since the snack bar is looked up without a wait.
    QCoro::Task<> blank()
    {
        Rig rig;
        WifiPasswordScreen *page = co_await openPassword(rig);
        VH_CO_VERIFY(page);
        VH_CO_VERIFY(page->window()->focusWidget() == page->passwordField());
        VH_CO_VERIFY(page->isHidden());
        page->passwordField()->setText(QStringLiteral("   "));
        page->connectButton()->click();
        VH_CO_VERIFY(snackShows(rig.screen, S::of(page).pleaseEnterWifiPassword()));
        VH_CO_VERIFY(!page->isConnecting());
        const nlohmann::json seen = record();
        VH_CO_VERIFY(!wrote(seen, "setPassphrase"));
        VH_CO_VERIFY(!wrote(seen, "setSSID"));
        VH_CO_VERIFY(seen.value("committed", nlohmann::json::array()).empty());
    }

    // The refusal comes from the DAC and not from the page: exactly one commit arrives, and the
    // peer marks its passphrase as wrong. While the attempt runs, the page also refuses to be
    // left.
    QCoro::Task<> wrongPassphrase()
    {
        Rig rig;
        WifiPasswordScreen *page = co_await openPassword(rig);
        VH_CO_VERIFY(page);
        // The passphrase goes as typed: without its blanks it is wrong.
        page->passwordField()->setText(kPassphrase.trimmed());
        page->connectButton()->click();
        VH_CO_VERIFY(page->isConnecting());
        VH_CO_VERIFY(!page->willPop());
        Screen *screen = &rig.screen;
        const bool failed = co_await waitFor([&] { return screen->window->findChild<QWidget *>(QStringLiteral("wifiErrorDialog")); }, 20s);
        VH_CO_VERIFY(failed);
        VH_CO_COMPARE(dialogText(rig.screen, QStringLiteral("wifiErrorDialog")), S::of(page).connectionFailed());
        VH_CO_VERIFY(!page->isConnecting());
        const nlohmann::json seen = record();
        VH_CO_COMPARE(seen["committed"].size(), size_t(1));
        VH_CO_VERIFY(!seen["committed"][0]["passphraseOk"].get<bool>());
    }

    // Common course of the failures that come after the DAC accepted the passphrase. The config is
    // merged over the usual one, so {"ip", 0} replaces just the address; the peer is reset again
    // because init() has already given it the defaults.
    QCoro::Task<> failsAfterJoining(nlohmann::json config, bool breakStore, QString expected)
    {
        const bool reset = m_bluez.reset(blesetuptest::setupPeerConfig(kPassphrase, kSilentIpValue, config));
        VH_CO_VERIFY(reset);
        Rig rig;
        WifiPasswordScreen *page = co_await openPassword(rig);
        VH_CO_VERIFY(page);
        // The saved DAC list cannot be written: the preferences file is a folder.
        const QString prefsPath = PreferencesUtils::instance().filePath();
        // The file has to go first, since a folder cannot be made where a file exists. This
        // happens before Connect is clicked, so the save during set-up meets the folder.
        if (breakStore) {
            QFile::remove(prefsPath);
            VH_CO_VERIFY(QDir().mkpath(prefsPath));
        }
        page->passwordField()->setText(kPassphrase);
        page->connectButton()->click();
        Screen *screen = &rig.screen;
        const bool failed = co_await waitFor([&] { return screen->window->findChild<QWidget *>(QStringLiteral("wifiErrorDialog")); }, 40s);
        // Removed ahead of the checks, so that a failed check does not leave the folder in place
        // for the next test.
        if (breakStore)
            QDir(prefsPath).removeRecursively();
        VH_CO_VERIFY(failed);
        VH_CO_COMPARE(dialogText(rig.screen, QStringLiteral("wifiErrorDialog")), expected);
        VH_CO_VERIFY(!page->isConnecting());
        // A failed set-up must not leave the DAC state object connected or still trying.
        VH_CO_VERIFY(!rig.screen.dac.isConnected());
        VH_CO_VERIFY(!rig.screen.dac.isConnecting());
        const nlohmann::json seen = record();
        // An accepted passphrase and a DAC that left set-up mode show that the failure came after
        // joining.
        VH_CO_VERIFY(seen["committed"][0]["passphraseOk"].get<bool>());
        VH_CO_VERIFY(seen.value("leftSetup", false));
    }

    QCoro::Task<> openNetwork()
    {
        Rig rig;
        const bool listed = co_await openList(rig);
        VH_CO_VERIFY(listed);
        VH_CO_VERIFY(rig.list->showsOpenHotspotStrip());
        VH_CO_VERIFY(!rig.list->nextButton()->isEnabled());
        // This click selects the row, enables Next and also starts the set-up: the commit below
        // arrives without Next being clicked.
        rig.list->networkRows().at(1)->click();
        VH_CO_COMPARE(rig.list->selectedNetwork(), std::optional<QString>(QStringLiteral("Cafe Open")));
        VH_CO_VERIFY(rig.list->nextButton()->isEnabled());
        const auto commit = m_bluez.waitForEvent(QStringLiteral("commit"), vhtest::waitBudget(20000));
        VH_CO_VERIFY(commit.has_value());
        VH_CO_VERIFY(!top<WifiPasswordScreen>(rig.screen));
        const nlohmann::json seen = record();
        VH_CO_VERIFY(wrote(seen, "setSSID"));
        VH_CO_VERIFY(!wrote(seen, "setPassphrase"));
        // Nothing answers where the DAC joined: the red snack bar says why.
        Screen *screen = &rig.screen;
        // The reason follows the colon, so only the start of the message is compared.
        const QString prefix = S::of().networkConfigFailed() + QStringLiteral(": ");
        const bool told = co_await waitFor([&] {
            for (SnackBar *bar : screen->window->findChildren<SnackBar *>())
                if (bar->message().startsWith(prefix))
                    return true;
            return false;
        }, 40s);
        VH_CO_VERIFY(told);
        VH_CO_VERIFY(rig.list);
    }

    QCoro::Task<> unconfirmed()
    {
        // With no key press sent, the first attempt runs out after 1.5 s. The limit is raised
        // again before the retry, so that the second attempt leaves time for the key.
        BleSetupEnvironment::current().confirmLimit = 1500ms;
        Rig rig;
        rig.open();
        QPointer<WifiNetworkListScreen> list = rig.list;
        const bool failed = co_await waitFor([&] { return list && !list->isLoading() && list->errorText(); }, 20s);
        VH_CO_VERIFY(failed);
        VH_CO_COMPARE(list->errorText(), std::optional<QString>(S::of(list).deviceSetupConfirmRequiredRetry()));
        VH_CO_VERIFY(list->retryButton()->isVisible());
        // Frame count of the failed attempt. A higher count after the retry proves that new
        // requests reached the DAC.
        const int linksBefore = int(record()["frames"].size());
        BleSetupEnvironment::current().confirmLimit = 20s;
        list->retryButton()->click();
        VH_CO_VERIFY(list->isLoading());
        VH_CO_VERIFY(!list->errorText());
        const QString confirm = S::of(list).deviceSetupConfirmInstruction();
        const bool asked = co_await waitFor([&] { return list && list->statusText() == std::optional<QString>(confirm); }, 20s);
        VH_CO_VERIFY(asked);
        // Set-up mode was asked again over the new link.
        VH_CO_VERIFY(int(record()["frames"].size()) > linksBefore);
        m_bluez.send({{"cmd", "press_key"}});
        const bool loaded = co_await waitFor([&] { return list && !list->isLoading(); }, 20s);
        VH_CO_VERIFY(loaded);
        VH_CO_VERIFY(!list->errorText());
        VH_CO_COMPARE(list->networkRows().size(), 2);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString reason;
        if (!m_bluez.start(blesetuptest::setupPeerConfig(kPassphrase, kSilentIpValue), &reason))
            QSKIP(qPrintable(QStringLiteral("mock BlueZ unavailable: ") + reason));
        m_central = std::make_unique<QtBleCentralPlugin>();
        PlatformPlugins::set(PluginKind::BluetoothLe, m_central.get());
        BleSetupEnvironment &env = BleSetupEnvironment::current();
        // The limit for the DAC's address drops to 1500 ms; polled every 50 ms, that is about 30
        // reads before the page gives up.
        env.configureService = [](FsapiService &service) { service.setTimings(blesetuptest::fastTimings(1500ms)); };
        env.readyTimings.deadline = 1500ms;
        env.readyTimings.headStart = 100ms;
        env.readyTimings.pause = 200ms;
        env.readyTimings.discovery = 100ms;
        env.readyTimings.session = 500ms;
        QVERIFY(S::activate(QStringLiteral("en")));
    }
    // Puts the default peer back, so an address changed by one test does not reach the next.
    void init() { QVERIFY(m_bluez.reset(blesetuptest::setupPeerConfig(kPassphrase, kSilentIpValue))); }
    // Restores the limit even when unconfirmed() stops at a failed check while it is still
    // shortened.
    void cleanup() { BleSetupEnvironment::current().confirmLimit = 20s; }
    void cleanupTestCase()
    {
        // Replaces the whole environment, which drops the service hook and the short timings for
        // test classes that run later in the same process.
        BleSetupEnvironment::current() = BleSetupEnvironment();
        PlatformPlugins::set(PluginKind::BluetoothLe, nullptr);
        m_central.reset();
        m_bluez.stop();
    }

    void aBlankPassphraseSendsNothing() { vhtest::runCoro([this] { return blank(); }, 90000); }
    void aWrongPassphraseEndsInTheErrorDialog() { vhtest::runCoro([this] { return wrongPassphrase(); }, 90000); }
    void joinedWithoutAnAddressIsNotSaved()
    {
        // The passphrase is accepted but the reported address stays 0, so the wait for an address
        // runs out and there is nothing to save.
        vhtest::runCoro([this] { return failsAfterJoining({{"ip", 0}}, false, S::of().deviceConnectedWifiNoIp()); }, 90000);
    }
    void joinedButTheSaveFails()
    {
        // The empty config keeps the default address, so the page gets as far as saving and the
        // broken store is what it reports.
        vhtest::runCoro([this] { return failsAfterJoining(nlohmann::json::object(), true, S::of().deviceConnectedWifiSaveFailed()); }, 90000);
    }
    void anOpenNetworkIsSetUpWithoutAPassphrase() { vhtest::runCoro([this] { return openNetwork(); }, 90000); }
    void noConfirmationWithinTheLimitThenRetry() { vhtest::runCoro([this] { return unconfirmed(); }, 90000); }
};

VH_TEST_CLASS(BleSetupWifiPagesTest)
#include "ble_setup_wifi_pages_test.moc"

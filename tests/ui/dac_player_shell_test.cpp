/*
 * Walks one DAC from the shell to its player page and its settings page, against a simulated DAC
 * on a loopback address. One SimDac serves the class, while preferences, store and shell rig are
 * locals of the single test. The order matters: pages are registered and the device saved before
 * the provider loads and connects, and the connection has to settle before the mini player is
 * clicked. At the end the connection is dropped and the shared page builders are put back.
 */
#include "bottom_chrome_shell_support.h"

#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"
#include "dac/sim_dac.h"
#include "data/services/dac_netremote_client.h"
#include "kit/navigation/player_navigator.h"
#include "screens/dac_home/dac_home_screen.h"
#include "screens/dac_player_screen/dac_player_screen.h"
#include "screens/device/dac_settings_screen.h"
#include "screens/device/device_screen_hooks.h"
#include "screens/shell/mini_player_card.h"
#include "providers/dac_settings_provider.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLabel>

using namespace chrometest;

namespace {

const QString kDacPlayerShellHost = QStringLiteral("127.0.161.50");
const QString kDacPlayerShellPin = QStringLiteral("6262");

} // namespace

// The DAC pages as the app reaches them: the shell's DAC mini player opens the DAC player,
// whose title follows the DAC's track change, and the Device tab's DAC settings hook opens the
// DAC settings page, which loads from the simulated DAC.
class DacPlayerShellTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Holds secrets in memory for the preferences, which take a pointer to it; as a member it
    // outlives the local preferences object.
    SecretStore m_secrets{SecretStore::Backend::MemoryOnly};
    std::unique_ptr<devicesim::SimDac> m_dac;

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimDacConfig config;
        config.address = QHostAddress(kDacPlayerShellHost);
        config.httpPort = 0;
        config.httpsPort = 7443;
        config.pin = kDacPlayerShellPin;
        config.notifyHoldMs = 500;
        m_dac = std::make_unique<devicesim::SimDac>(config);
        QString error;
        QVERIFY2(m_dac->start(&error), qPrintable(error));
        // The client is a singleton, so this source stays in force after the function returns. The
        // lambda captures nothing and reads the file's constant.
        DacNetRemoteClient::instance().setPinSource([] { return kDacPlayerShellPin; });
    }
    void cleanupTestCase()
    {
        // Clear the source here, because the singleton outlives this class and would go on handing
        // out this PIN.
        DacNetRemoteClient::instance().setPinSource({});
        m_dac.reset();
    }

    void walk()
    {
        DacHomeScreen::registerInShell();
        DacPlayerScreen::registerWithPlayerNavigator();
        DacSettingsScreen::registerInDeviceTab();
        PreferencesUtils prefs(m_dir.filePath(QStringLiteral("prefs.ini")), &m_secrets);
        prefs.init();
        ShellRig rig(AppTheme::dark, QSize(402, 874), false);
        // Host and port have to match the simulator's address and HTTPS port, or the connection
        // finds nothing listening.
        ServiceInfo device{.name = QStringLiteral("Living Room DAC"), .hostName = kDacPlayerShellHost, .address = kDacPlayerShellHost, .port = 7443};
        device.model = QStringLiteral("DAC-R4PRO");
        device.sn = QStringLiteral("DACSN0161");
        DacDeviceStateStore store(&prefs);
        store.saveConfiguredDevice(device, DacSaveOptions());
        rig.dac.setStore(store);
        DacDeviceProvider::Timings timings;
        // With 60 s between polls and a base wait of 8000 ms for the new title further down, the
        // title check does not count on a regular poll to bring the change.
        timings.playbackPoll = std::chrono::seconds(60);
        timings.discovery = std::chrono::milliseconds(30);
        rig.dac.setTimings(timings);
        // Runs the event loop until the saved devices are loaded, so the connect below starts from
        // a filled list.
        QCoro::waitFor(rig.dac.loadConfiguredDevices());
        runDetached(rig.dac.connectToDevice(device), QStringLiteral("test connect"));
        // Connected alone is not enough: the first playback refresh must also be over before the
        // card is examined.
        QTRY_VERIFY_WITH_TIMEOUT(rig.dac.isConnected() && !rig.dac.isRefreshingPlayback(), vhtest::waitBudget(8000));

        // A tap on the DAC mini player opens the DAC player.
        auto *card = rig.window->findChild<MiniPlayerCard *>();
        QVERIFY(card);
        QTRY_VERIFY_WITH_TIMEOUT(card->isVisible() && card->content().dacSource, vhtest::waitBudget(6000));
        QTest::mouseClick(card, Qt::LeftButton, {}, card->coverRect().center());
        DacPlayerScreen *player = nullptr;
        // The assignment sits in the condition, so each retry looks at the current route again and
        // the pointer stays null while another page is on top. Waiting out the transition keeps
        // the next click off a moving page.
        QTRY_VERIFY_WITH_TIMEOUT((player = qobject_cast<DacPlayerScreen *>(rig.root->currentRoute()->page())) && !rig.root->isTransitionRunning(),
                                 vhtest::waitBudget(6000));
        auto *title = player->findChild<QLabel *>(QStringLiteral("dac-player-title"));
        m_dac->changeTrack(QStringLiteral("Walk Song"), QStringLiteral("Walker"), QStringLiteral("Album"), 180000);
        QTRY_COMPARE_WITH_TIMEOUT(title->text(), QStringLiteral("Walk Song"), vhtest::waitBudget(8000));
        QTest::mouseClick(player->findChild<QAbstractButton *>(QStringLiteral("dac-player-close")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MainTabView *>(rig.root->currentRoute()->page()) && !rig.root->isTransitionRunning(),
                                 vhtest::waitBudget(4000));

        // The Device tab's DAC card opens the real settings page of that DAC.
        bool closed = false;
        // The hook is fetched and called at once. It keeps a reference to the local flag, so the
        // test must not leave this scope normally before the callback has run.
        DeviceScreenHooks::openDacSettings()(rig.shell, device, [&closed] { closed = true; });
        DacSettingsScreen *settings = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((settings = qobject_cast<DacSettingsScreen *>(rig.root->currentRoute()->page()))
                                     && !settings->settings()->state().isLoading && !rig.root->isTransitionRunning(),
                                 vhtest::waitBudget(8000));
        QCOMPARE(settings->title(), QStringLiteral("Living Room DAC"));
        QCOMPARE(settings->settings()->state().modelName.isEmpty(), false);
        settings->goBack();
        QTRY_VERIFY_WITH_TIMEOUT(closed, vhtest::waitBudget(4000));

        // Disconnect while the rig and the preferences still exist; both are locals that go when
        // this function returns.
        runDetached(rig.dac.disconnectDevice(), QStringLiteral("test disconnect"));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.dac.isConnected(), vhtest::waitBudget(4000));
        QTest::qWait(50);
        // Page builders and hooks are static and outlast this test, so they are emptied or reset
        // for whatever runs next in the process.
        MainTabView::setRootPageBuilder(MainTabView::RootPage::dacHome, {});
        PlayerNavigator::setPageBuilder(PlayerNavigator::Page::dacPlayer, {});
        DeviceScreenHooks::resetToStandIns();
    }
};

VH_TEST_CLASS(DacPlayerShellTest)

#include "dac_player_shell_test.moc"

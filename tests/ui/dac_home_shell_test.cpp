/*
 * Drives the shell's whole path with one simulated DAC: a saved device is loaded and connected,
 * the Home tab turns into the DAC home, and taps on the sheet and the mini player have to show up
 * in the simulator's own state. The simulator starts once for the class, while the preferences,
 * the shell rig and the connection live inside walk(). The steps of walk() build on each other:
 * each waits for the state the next tap depends on. After the disconnect, Home has to give the DAC
 * page up again.
 */
#include "bottom_chrome_shell_support.h"

#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"
#include "dac/sim_dac.h"
#include "data/services/dac_netremote_client.h"
#include "screens/dac_home/dac_home_screen.h"
#include "screens/dac_home/dac_home_sheets.h"
#include "screens/dac_home/dac_home_widgets.h"
#include "screens/shell/mini_player_card.h"

#include <QtCore/QTemporaryDir>

using namespace chrometest;

namespace {

// The simulator listens on this address and the saved device names the same one, so the two must
// change together.
const QString kDacHomeShellHost = QStringLiteral("127.0.149.40");
const QString kDacHomeShellPin = QStringLiteral("6161");

} // namespace

// The DAC home as the shell shows it: Home switches to it once a DAC is the only device, the
// user switches to Bluetooth in its sheet, and the mini player's play/pause and next reach the
// simulated DAC.
class DacHomeShellTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    SecretStore m_secrets{SecretStore::Backend::MemoryOnly};
    std::unique_ptr<devicesim::SimDac> m_dac;

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimDacConfig config;
        config.address = QHostAddress(kDacHomeShellHost);
        config.httpPort = 0;
        // The port has to equal the one in walk()'s ServiceInfo, or the connect finds nothing
        // listening.
        config.httpsPort = 7443;
        config.pin = kDacHomeShellPin;
        config.notifyHoldMs = 500;
        m_dac = std::make_unique<devicesim::SimDac>(config);
        QString error;
        QVERIFY2(m_dac->start(&error), qPrintable(error));
        DacNetRemoteClient::instance().setPinSource([] { return kDacHomeShellPin; });
    }
    void cleanupTestCase()
    {
        // The client is one shared instance, so a source left here would still answer for test
        // classes that run later.
        DacNetRemoteClient::instance().setPinSource({});
        m_dac.reset();
    }

    void walk()
    {
        DacHomeScreen::registerInShell();
        // Declared before the shell rig and therefore destroyed after it, because the store handed
        // to rig.dac is built on a pointer to these preferences.
        PreferencesUtils prefs(m_dir.filePath(QStringLiteral("prefs.ini")), &m_secrets);
        prefs.init();
        ShellRig rig(AppTheme::dark, QSize(402, 874), false);
        ServiceInfo device{.name = QStringLiteral("Living Room DAC"), .hostName = kDacHomeShellHost, .address = kDacHomeShellHost, .port = 7443};
        device.model = QStringLiteral("DAC-R4PRO");
        device.sn = QStringLiteral("DACSN0149");
        DacDeviceStateStore store(&prefs);
        // The device must be in the store before loadConfiguredDevices() runs below, as that call
        // is what brings it into the provider.
        store.saveConfiguredDevice(device, DacSaveOptions());
        rig.dac.setStore(store);
        DacDeviceProvider::Timings timings;
        // At 60 s the regular poll stays out of the waits below, so changes come from the taps and
        // the DAC's notifications.
        timings.playbackPoll = std::chrono::seconds(60);
        timings.discovery = std::chrono::milliseconds(30);
        rig.dac.setTimings(timings);
        QCoro::waitFor(rig.dac.loadConfiguredDevices());
        // The connect is not awaited; its progress is seen through the timed checks that follow.
        runDetached(rig.dac.connectToDevice(device), QStringLiteral("test connect"));

        // Home becomes the DAC home and shows what the DAC reports.
        DacHomeScreen *home = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((home = qobject_cast<DacHomeScreen *>(rig.shell->tabRootPage(MainTabView::home))), vhtest::waitBudget(8000));
        auto *input = home->findChild<DacHomeControlCard *>(QStringLiteral("dac-home-input"));
        QTRY_COMPARE_WITH_TIMEOUT(input->value(), QStringLiteral("USB-DAC"), vhtest::waitBudget(8000));
        // Waiting for the connect's reads to end keeps an older answer from arriving in the middle
        // of the switch below.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.dac.isRefreshingPlayback() && !rig.dac.isRefreshingSourceModes(), vhtest::waitBudget(8000));

        // Bluetooth chosen in the sheet: the DAC switches and the card follows.
        QTest::mouseClick(input, Qt::LeftButton);
        DacOptionSheet *sheet = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sheet = rig.window->findChild<DacOptionSheet *>(QStringLiteral("dac-input-sheet"))) && sheet->isVisible()
                                     && !rig.root->isTransitionRunning(),
                                 vhtest::waitBudget(4000));
        // Tile 1 is Bluetooth, which the simulator reports as mode 1.
        QTest::mouseClick(sheet->tiles()[1], Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_dac->mode(), 1, vhtest::waitBudget(6000));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.window->findChild<DacOptionSheet *>(QStringLiteral("dac-input-sheet")), vhtest::waitBudget(6000));
        QCOMPARE(input->value(), QStringLiteral("蓝牙"));

        // The mini player's play/pause pauses the DAC, and plays it again; next changes the track.
        auto *card = rig.window->findChild<MiniPlayerCard *>();
        QVERIFY(card);
        QTRY_VERIFY_WITH_TIMEOUT(card->isVisible() && card->content().dacSource, vhtest::waitBudget(4000));
        // The button toggles, so the DAC must be known to be playing first; otherwise this tap
        // would not be a pause.
        QTRY_VERIFY_WITH_TIMEOUT(rig.dac.playback().isPlaying() && !rig.dac.isRefreshingPlayback(), vhtest::waitBudget(6000));
        QTest::mouseClick(card, Qt::LeftButton, {}, card->playPauseRect().center());
        QTRY_COMPARE_WITH_TIMEOUT(m_dac->playStatus(), 3, vhtest::waitBudget(6000));
        // The card has to show the pause before the second tap, which then means play: the
        // simulator's status goes to 3 and back to 2.
        QTRY_VERIFY_WITH_TIMEOUT(!card->content().playing, vhtest::waitBudget(4000));
        QTest::mouseClick(card, Qt::LeftButton, {}, card->playPauseRect().center());
        QTRY_COMPARE_WITH_TIMEOUT(m_dac->playStatus(), 2, vhtest::waitBudget(6000));
        const QString before = m_dac->nodeXml(QStringLiteral("netRemote.play.info.name")).value_or(QString());
        QTest::mouseClick(card, Qt::LeftButton, {}, card->nextRect().center());
        QTRY_VERIFY_WITH_TIMEOUT(m_dac->nodeXml(QStringLiteral("netRemote.play.info.name")).value_or(QString()) != before, vhtest::waitBudget(6000));
        runDetached(rig.dac.disconnectDevice(), QStringLiteral("test disconnect"));
        // Checked while the shell rig is still alive, since the page is swapped by the shell
        // itself.
        QTRY_VERIFY_WITH_TIMEOUT(!qobject_cast<DacHomeScreen *>(rig.shell->tabRootPage(MainTabView::home)), vhtest::waitBudget(4000));
        // The builder table is static, so the DAC home's entry is emptied for tests that run
        // afterwards.
        MainTabView::setRootPageBuilder(MainTabView::RootPage::dacHome, {});
    }
};

VH_TEST_CLASS(DacHomeShellTest)

#include "dac_home_shell_test.moc"

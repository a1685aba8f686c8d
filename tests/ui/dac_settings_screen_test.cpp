/*
 * Drives the DAC settings page by clicks and keys and compares what it shows with the simulated
 * DAC, the provider's state and the saved device list. The rig with its simulator is shared by the
 * class, so the simulator's Bluetooth and firmware answers are reset before each test and the
 * window is closed after it. Tests open the page through a helper that waits until the route has
 * settled and loading is over. A guarded pointer to the page doubles as the check that the page
 * has really been destroyed.
 */
#include "dac_home_support.h"

#include "core/localization/hardcoded_ui_text.h"
#include "screens/device/dac_settings_screen.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/snack_bar.h"
#include "providers/dac_settings_provider.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

using namespace dachometest;
using devicesim::SimDac;

namespace {

const QString kDacSettingsScreenHost = QStringLiteral("127.0.161.30");
// Another DAC, saved but not on the network.
const QString kOtherHost = QStringLiteral("127.0.161.31");

// Reads the message of the last snack bar in child order, so a later sibling wins over an older
// one still in the window. With no snack bar it returns an empty string, which lets the retrying
// comparisons simply try again.
QString snackText(QWidget *window)
{
    const QList<SnackBar *> bars = window->findChildren<SnackBar *>();
    return bars.isEmpty() ? QString() : bars.constLast()->message();
}

} // namespace

// The DAC settings page through its real widgets against the simulated DAC over HTTPS on
// loopback: the pages and back, the rename sheet, the firmware check and the update dialog.
class DacSettingsScreenTest : public QObject {
    Q_OBJECT
    DacHomeRig rig;
    // Turns null by itself when the page is deleted, which is how the tests tell a closed page
    // from a hidden one.
    QPointer<DacSettingsScreen> screen;
    bool closed = false;

    // Builds a fresh service over the rig's preferences, so names saved by the page land in the
    // same store the provider uses. The short timings bound a firmware check that never finishes:
    // polling every 40 ms with a limit of 1500 ms leaves room for at most about 37 polls.
    DacNetRemoteSettingsService service() const
    {
        DacNetRemoteSettingsService s{DacDeviceStateStore(rig.prefs.get())};
        DacNetRemoteSettingsService::Timings t;
        t.firmwarePoll = std::chrono::milliseconds(40);
        t.firmwareLimit = std::chrono::milliseconds(1500);
        s.setTimings(t);
        return s;
    }
    // Opens the rig, then the page for the given entry, and reports whether it finished loading in
    // time. Pass false for connect to see the page before the provider has a link. The closed flag
    // is cleared before opening, so a value left by an earlier page cannot satisfy a later check.
    bool openSettings(const ServiceInfo &entry, bool connect = true)
    {
        if (!rig.open(connect))
            return false;
        closed = false;
        DacSettingsScreen::open(rig.page, entry, [this] { closed = true; }, service());
        return DacHomeRig::waitFor([this] {
            // The route may be missing or still hold another page; both give null, and the wait
            // goes on.
            screen = rig.root->currentRoute() ? qobject_cast<DacSettingsScreen *>(rig.root->currentRoute()->page()) : nullptr;
            return screen && rig.settledNavigator() && !screen->settings()->state().isLoading;
        }, 8000);
    }
    // Finds a widget by object name anywhere in the window. The result is null when nothing of
    // that type and name exists, so callers need the right page to be open.
    template <typename T>
    T *part(const char *name) const
    {
        return rig.window->findChild<T *>(QString::fromLatin1(name));
    }
    QString title() const { return part<QLabel>("dac-settings-title")->toolTip(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(rig.start(kDacSettingsScreenHost));
        // The tests compare with English literals, so the language is fixed first.
        S::activate(QStringLiteral("en"));
    }
    void cleanupTestCase() { rig.shutdown(); }
    void init()
    {
        // The simulator lives as long as the class, so a phone or firmware offer set by one test
        // would otherwise carry over into the next.
        rig.dac->setBluetoothStatus(0);
        rig.dac->setBluetoothDevices({});
        rig.dac->setFirmwareCheck(SimDac::FirmwareCheck::upToDate, 2);
    }
    void cleanup()
    {
        // Let the sheet, dialog and page go before the DAC state does.
        QTest::qWait(50);
        // Only drops the pointer; the page itself goes with the window on the next line.
        screen.clear();
        rig.closeWindow();
    }

    void backOnEveryPage()
    {
        QVERIFY(openSettings(rig.device()));
        QCOMPARE(title(), QStringLiteral("Living Room DAC"));
        const QList<std::pair<const char *, DacSettingsScreen::Page>> rows = {
            {"dac-row-network", DacSettingsScreen::Page::network},
            {"dac-row-bluetooth", DacSettingsScreen::Page::bluetooth},
            {"dac-row-info", DacSettingsScreen::Page::info},
        };
        for (const auto &[row, page] : rows) {
            // The page is compared right after the click without a wait, so switching rows has to
            // happen synchronously.
            QTest::mouseClick(part<QAbstractButton>(row), Qt::LeftButton);
            QCOMPARE(screen->page(), page);
            QVERIFY(title() != QStringLiteral("Living Room DAC"));
            // The same button has two meanings: on a sub-page it returns to the main page and
            // keeps the screen alive, while on the main page it closes the screen, as the end of
            // this test checks.
            QTest::mouseClick(part<QAbstractButton>("dac-settings-back"), Qt::LeftButton);
            QCOMPARE(screen->page(), DacSettingsScreen::Page::main);
            QVERIFY(screen);
        }
        // The network values the simulated DAC reports, with the signal in green.
        QVERIFY(!screen->rowValue(QStringLiteral("dac-info-ip")).isEmpty());
        QCOMPARE(screen->rowValue(QStringLiteral("dac-info-network-type")), QStringLiteral("Wi-Fi"));
        QTest::mouseClick(part<QAbstractButton>("dac-settings-back"), Qt::LeftButton);
        // Both halves count: the page object must be gone and the callback given at opening must
        // have run.
        QTRY_VERIFY_WITH_TIMEOUT(!screen && closed, vhtest::waitBudget(4000));
    }

    void bluetoothAndFirmwareOfThisDacOnly()
    {
        // Not connected yet: the page's own Bluetooth label.
        QVERIFY(openSettings(rig.device(), false));
        // The expected label comes from the page's own state through the same translation, so the
        // check does not depend on the wording.
        const QString own = localizeHardcodedUiText(screen->settings()->state().bluetoothStatus);
        QCOMPARE(screen->rowValue(QStringLiteral("dac-row-bluetooth")), own);
        // Once the DAC state read the link, its value.
        runDetached(rig.provider->connectToDevice(rig.device()), QStringLiteral("test connect"));
        QVERIFY(rig.settle());
        QTRY_COMPARE_WITH_TIMEOUT(screen->rowValue(QStringLiteral("dac-row-bluetooth")), QStringLiteral("Not connected"),
                                  vhtest::waitBudget(4000));
        rig.dac->connectPhone(QStringLiteral("Pixel"));
        // Connecting a phone changes the simulator; this explicit refresh makes the provider read
        // the new state.
        runDetached(rig.provider->refreshBluetoothStatus(QStringLiteral("test")), QStringLiteral("test bluetooth"));
        QTRY_COMPARE_WITH_TIMEOUT(screen->rowValue(QStringLiteral("dac-row-bluetooth")), QStringLiteral("Connected"),
                                  vhtest::waitBudget(6000));
        // Let the running read finish before the phone goes, so it cannot pick up a half-way
        // change.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.provider->isRefreshingBluetooth(), vhtest::waitBudget(6000));
        rig.dac->disconnectPhone();
        QCOMPARE(screen->rowValue(QStringLiteral("dac-row-info")), rig.provider->playback().identity->firmwareVersion);
        screen->goBack();
        QTRY_VERIFY_WITH_TIMEOUT(!screen && rig.settledNavigator(), vhtest::waitBudget(4000));

        // Another DAC's page shows its own values, not the connected DAC's.
        ServiceInfo other = rig.device();
        // Name, addresses and serial number change while the model stays as copied. That is why
        // the model row can still be filled for a DAC that does not answer, while its firmware
        // reads Unknown.
        other.name = QStringLiteral("Study DAC");
        other.address = kOtherHost;
        other.hostName = kOtherHost;
        other.sn = QStringLiteral("DACSN0999");
        DacSettingsScreen::open(rig.page, other, {}, service());
        // Waits here instead of using the helper, which would open the rig again and lose the
        // connected DAC this case compares against.
        QVERIFY(DacHomeRig::waitFor([this] {
            screen = rig.root->currentRoute() ? qobject_cast<DacSettingsScreen *>(rig.root->currentRoute()->page()) : nullptr;
            return screen && rig.settledNavigator() && !screen->settings()->state().isLoading;
        }, 8000));
        QCOMPARE(title(), QStringLiteral("Study DAC"));
        QCOMPARE(screen->rowValue(QStringLiteral("dac-row-info")), QStringLiteral("Unknown"));
        QCOMPARE(screen->rowValue(QStringLiteral("dac-row-bluetooth")), localizeHardcodedUiText(screen->settings()->state().bluetoothStatus));
        QCOMPARE(screen->rowValue(QStringLiteral("dac-info-model")), QStringLiteral("DAC-R4PRO"));
    }

    void renameSheet()
    {
        QVERIFY(openSettings(rig.device()));
        QTest::mouseClick(part<QAbstractButton>("dac-row-rename"), Qt::LeftButton);
        QPointer<DacRenameSheet> sheet;
        // The sheet pointer is fetched again on each try, and the click targets are used only once
        // the sheet is visible and the navigator is at rest.
        QVERIFY(DacHomeRig::waitFor([&] { return (sheet = screen->renameSheet()) && sheet->isVisible() && rig.settledNavigator(); }));
        QCOMPARE(sheet->field()->text(), QStringLiteral("Living Room DAC"));
        QTRY_VERIFY_WITH_TIMEOUT(sheet->field()->hasFocus(), vhtest::waitBudget(2000));
        QVERIFY(sheet->clearButton()->isVisible());
        QTest::mouseClick(sheet->clearButton(), Qt::LeftButton);
        QVERIFY(sheet->field()->text().isEmpty());
        // The clear button shows only while there is text to clear.
        QVERIFY(!sheet->clearButton()->isVisible());

        // An empty name: nothing is sent, the sheet stays and says why.
        sheet->field()->setText(QStringLiteral("   "));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(snackText(rig.window.get()), QStringLiteral("Save failed"), vhtest::waitBudget(3000));
        QVERIFY(sheet);

        // A name with blanks around it: saved trimmed, the title and the saved list follow.
        sheet->field()->setText(QStringLiteral("  Study Corner  "));
        // Return in the field has to save just as the save button does.
        QTest::keyClick(sheet->field(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet, vhtest::waitBudget(4000));
        QCOMPARE(title(), QStringLiteral("Study Corner"));
        QTRY_COMPARE_WITH_TIMEOUT(snackText(rig.window.get()), QStringLiteral("Saved"), vhtest::waitBudget(3000));
        // The emptiness test comes first because constFirst needs an element. The saved list is
        // updated apart from the title, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.provider->configuredDevices().isEmpty()
                                     && rig.provider->configuredDevices().constFirst().value(QStringLiteral("name")).toString()
                                            == QStringLiteral("Study Corner"),
                                 vhtest::waitBudget(4000));
    }

    void firmwareCheck()
    {
        QVERIFY(openSettings(rig.device()));
        QTest::mouseClick(part<QAbstractButton>("dac-row-info"), Qt::LeftButton);
        auto *check = part<QAbstractButton>("dac-firmware-check");
        // Up to date: a message and no dialog; the button cannot be pressed twice meanwhile.
        rig.dac->setFirmwareCheck(SimDac::FirmwareCheck::upToDate, 3);
        QTest::mouseClick(check, Qt::LeftButton);
        // The button must be disabled within the click itself. This also makes the later waits for
        // an enabled button meaningful: they cannot pass before the check has started.
        QVERIFY(!check->isEnabled());
        QCOMPARE(check->text(), QStringLiteral("Checking"));
        QTRY_VERIFY_WITH_TIMEOUT(check->isEnabled(), vhtest::waitBudget(6000));
        QCOMPARE(check->text(), QStringLiteral("Check for Updates"));
        // The Chinese text is the lookup key; the snack bar is compared with its translation.
        QTRY_COMPARE_WITH_TIMEOUT(snackText(rig.window.get()), localizeHardcodedUiText(QStringLiteral("当前已是最新固件")),
                                  vhtest::waitBudget(3000));
        QVERIFY(!rig.window->findChild<AppDialogCard *>());

        // A check that stays checking: the time-out text as the app gives it, translated.
        rig.dac->setFirmwareCheck(SimDac::FirmwareCheck::staysChecking, 2);
        QTest::mouseClick(check, Qt::LeftButton);
        // The service gives up after 1500 ms, well inside the base wait of 8000 ms, so the button
        // comes back through the limit and not through an answer.
        QTRY_VERIFY_WITH_TIMEOUT(check->isEnabled(), vhtest::waitBudget(8000));
        // Only the beginning is fixed; whatever follows in the message is left open.
        QTRY_VERIFY_WITH_TIMEOUT(snackText(rig.window.get()).startsWith(QStringLiteral("TimeoutException: Device firmware check timed out")),
                                 vhtest::waitBudget(3000));

        // An offered mandatory update: the stronger title; a tap outside starts nothing.
        rig.dac->setFirmwareCheck(SimDac::FirmwareCheck::updateAvailable, 1);
        rig.dac->setFirmwareOffer(QStringLiteral("V1.3.0"), QStringLiteral("Fixes <b>playback</b>"), 0, 1);
        QTest::mouseClick(check, Qt::LeftButton);
        AppDialogCard *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = rig.window->findChild<AppDialogCard *>()) && rig.settledNavigator(), vhtest::waitBudget(6000));
        QStringList texts;
        for (QLabel *l : card->findChildren<QLabel *>())
            texts << l->text();
        // The title must be the whole text of one label, whereas the version may stand inside a
        // longer one, so that check searches the joined texts. On failure the labels are printed.
        QVERIFY2(texts.contains(localizeHardcodedUiText(QStringLiteral("发现重要固件更新"))), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.join(u'\n').contains(QStringLiteral("V1.3.0")), qPrintable(texts.join(u'|')));
        // The notes must reach a label with their tags still in the string, neither stripped nor
        // escaped.
        QVERIFY(texts.join(u'\n').contains(QStringLiteral("Fixes <b>playback</b>")));
        // The point lies 3 pixels in from the frame's top left corner, away from the dialog card.
        QTest::mouseClick(rig.root->currentRoute()->frame(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.window->findChild<AppDialogCard *>() && rig.settledNavigator(), vhtest::waitBudget(4000));
        // Gives an upgrade request started by mistake time to reach the simulator; counting at
        // once could read 0 too early.
        QTest::qWait(200);
        QCOMPARE(rig.dac->firmwareUpgrades(), 0);
        QVERIFY(screen);
    }
};

VH_TEST_CLASS(DacSettingsScreenTest)

#include "dac_settings_screen_test.moc"

/*
 * Opens the player's information pages one after another in a rig window and saves a picture of
 * each state, once for each pair of language and theme. A row of shots() resets the simulated
 * player, patches its settings groups, builds a new window and then walks the pages, returning to
 * the base route between them. Most pictures wait until nothing moves; the busy ambient light is
 * taken on purpose while an answer is held back. Apart from the label colours in the reset dialog,
 * the checks cover reaching the states, not how they look.
 */
#include "device_info_pages_support.h"
#include "screens/device_settings/about_screen.h"
#include "screens/device_settings/device_info_pages_hooks.h"
#include "screens/device_settings/firmware_upgrade_screen.h"
#include "screens/device_settings/network_settings_screen.h"
#include "screens/device_settings/restore_factory_dialog.h"
#include "screens/device_settings/restore_factory_screen.h"
#include "app_walk_support.h"

#include "screens/device_settings/settings_switch_row.h"
#include "kit/theme/theme_palette.h"
#include "support/test_support.h"

#include <QtCore/QDir>
#include <QtCore/QSet>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>

using namespace deviceinfotest;

namespace {

const QString kShotsHost = QStringLiteral("127.0.138.5");

// Pictures share one folder, so a name has to carry the language and theme suffix or a later row
// would replace it.
void save(QWidget *widget, const QString &name)
{
    devicesettingstest::saveScreenshot(widget, QStringLiteral("device_info"), name);
}

} // namespace

// The player's information pages in three themes and in English, Chinese, Arabic and German,
// saved under build-test/screenshots/device_info for a look by eye.
class DeviceInfoPagesScreenshotsTest : public QObject {
    Q_OBJECT
    PageRig rig;
    // Nothing here moves this clock on, so page timers made through the hook do not fire in the
    // middle of a picture.
    FakeClock clock;

    // Waits until the navigator and the window are still (see appwalk::movingParts); the limit
    // only bounds a page that never comes to rest.
    void untilStill()
    {
        // Gives work queued by the previous step a moment to start; a page asked too early could
        // look still because its motion had not begun.
        QTest::qWait(10);
        // A timeout only warns and names the moving parts; the caller still saves its picture.
        if (!PageRig::waitFor([this] { return rig.settled() && appwalk::movingParts(rig.window.get()).isEmpty(); }))
            qWarning("not still: %s", qPrintable(appwalk::movingParts(rig.window.get()).join(QStringLiteral(", "))));
    }

    // One remaining route means the base page is on top again, which is where the next show()
    // starts from.
    bool back()
    {
        rig.root->pop();
        return PageRig::waitFor([this] { return rig.settled() && rig.root->routes().size() == 1; });
    }
    template <typename T>
    T *show(const QString &name)
    {
        // Null tells the caller that the page did not open, and then no picture is saved.
        T *page = openPage<T>(rig);
        if (!page)
            return nullptr;
        untilStill();
        save(rig.window.get(), name);
        return page;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(rig.start(kShotsHost, devicesim::SimSeries::allInOne)); }
    void cleanupTestCase()
    {
        rig.shutdown();
        DeviceInfoPagesHooks::reset();
        S::activate(QStringLiteral("en"));
    }

    // Four languages times three themes give 12 rows. The theme travels as an int and is cast back
    // in shots().
    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        for (const char *lang : {"en", "zh", "ar", "de"})
            for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
                QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(t).toLower()))
                    << QString::fromLatin1(lang) << int(t);
    }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        QVERIFY(S::activate(language));
        const QString suffix = u'_' + language + u'_' + ThemeProvider::themeName(AppTheme(theme)).toLower();
        // The reset comes first because it puts the groups back to the series' values and would
        // undo the patches below.
        rig.state().reset(devicesim::SimSeries::allInOne);
        rig.group("about")["device_model"] = "CORVI-R4PLUS";
        rig.group("about")["device_name"] = "Living Room Player";
        rig.group("about")["latest_version"] = "3.3.0";
        rig.group("network")["isWifiConnected"] = true;
        // Reset, then install, then the window: a reset after install() would drop the clock's
        // timer factory, and pages have to be built with it in place.
        DeviceInfoPagesHooks::reset();
        clock.install();
        rig.makeWindow(QSize(402, 874), AppTheme(theme));
        // The direction is set on the window by hand here, with Arabic as the one right-to-left
        // language of the rows.
        rig.window->setLayoutDirection(language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        rig.provider->refreshSettings();
        QVERIFY(rig.waitForSettings());

        QVERIFY(show<AboutScreen>(QStringLiteral("about") + suffix));
        QVERIFY(back());
        auto *info = show<DeviceInfoScreen>(QStringLiteral("device_info") + suffix);
        QVERIFY(info);
        // The first card holds the player's name and opens the rename dialog.
        info->visibleCards().first()->click();
        QVERIFY(rig.waitForSheet<DeviceRenameDialog>());
        untilStill();
        save(rig.window.get(), QStringLiteral("device_info_rename") + suffix);
        // Removes the rename dialog, not the information page, which the scrolling below still
        // uses.
        rig.root->pop();
        QVERIFY(PageRig::waitFor([this] { return rig.settled(); }));
        if (auto *scroll = info->scrollArea()) {
            scroll->ensureWidgetVisible(info->visibleCards().last());
            untilStill();
            save(rig.window.get(), QStringLiteral("device_info_bottom") + suffix);
        }
        QVERIFY(back());
        rig.group("about")["decoder_connect"] = false;
        rig.provider->refreshSettings();
        // The flag has to reach the provider before the page opens, or the picture could show the
        // cards from the previous reading.
        QVERIFY(PageRig::waitFor([this] { return rig.provider->deviceSettingsInfo()->data.about.flag("decoder_connect") == false; }));
        QVERIFY(show<DeviceInfoScreen>(QStringLiteral("device_info_no_decoder") + suffix));
        QVERIFY(back());

        auto *ambient = openPage<AmbientLightSettingsScreen>(rig);
        QVERIFY(ambient);
        QVERIFY(PageRig::waitFor([&] { return !ambient->isLoading(); }));
        untilStill();
        save(rig.window.get(), QStringLiteral("ambient_on") + suffix);
        // Busy: the player answers the switch slowly.
        devicesim::Fault slow = devicesim::Fault::delayedHead(1500);
        // Holds back a single answer by 1500 ms; later commands are answered at the usual speed.
        slow.remaining = 1;
        rig.sim->setFault(QStringLiteral("/settings/command"), slow);
        QTest::mouseClick(ambient->powerRow()->switchButton(), Qt::LeftButton);
        // A fixed 250 ms instead of untilStill(): the picture has to fall within the 1500 ms in
        // which the page is busy.
        QTest::qWait(250);
        save(rig.window.get(), QStringLiteral("ambient_busy") + suffix);
        QVERIFY(PageRig::waitFor([&] { return !ambient->isBusy(); }, 5000));
        untilStill();
        save(rig.window.get(), QStringLiteral("ambient_off") + suffix);
        QVERIFY(back());

        // Brings the provider's snapshot up to date, as the screensaver page takes its mark from
        // there.
        rig.provider->refreshSettings();
        QVERIFY(rig.waitForSettings());
        QVERIFY(show<ScreensaverSettingsScreen>(QStringLiteral("screensaver") + suffix));
        QVERIFY(back());
        QVERIFY(show<NetworkSettingsScreen>(QStringLiteral("network") + suffix));
        QVERIFY(back());
        QVERIFY(show<FirmwareUpgradeScreen>(QStringLiteral("firmware") + suffix));
        QVERIFY(back());
        auto *reset = show<RestoreFactoryScreen>(QStringLiteral("restore_factory") + suffix);
        QVERIFY(reset);
        reset->resetButton()->click();
        QVERIFY(rig.waitForSheet<_RestoreFactoryDialog>());
        untilStill();
        save(rig.window.get(), QStringLiteral("restore_factory_dialog") + suffix);
        // The question reads in the theme's text colour on the theme's card, white theme included.
        auto *dialog = rig.window->findChild<_RestoreFactoryDialog *>();
        for (QLabel *label : dialog->findChildren<QLabel *>())
            QCOMPARE(label->palette().color(QPalette::WindowText), ThemePalette::of(dialog).primaryText);
        dialog->cancelButton()->click();
        // Waits for the dialog object to be gone as well as for the navigator to settle, so that
        // back() then removes the page itself.
        QVERIFY(PageRig::waitFor([this] { return rig.settled() && !rig.window->findChild<_RestoreFactoryDialog *>(); }));
        QVERIFY(back());
    }
};

VH_TEST_CLASS(DeviceInfoPagesScreenshotsTest)
#include "device_info_pages_screenshots_test.moc"

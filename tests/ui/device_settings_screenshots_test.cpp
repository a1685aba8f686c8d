/*
 * Walks a simulated player's settings page through nine language and theme pairs and writes a
 * picture of each state. A row resets the simulator, fills in its time-zone and audio values, then
 * builds two windows: one with HTTP off, one with it on. The second stays open while the choosers
 * are opened from their rows, grabbed and closed in turn. One rig serves all rows, so a row sets
 * its values again instead of relying on the last one's.
 */
#include "device_settings_page_support.h"
#include "screens/device_settings/brightness_sheet.h"
#include "screens/device_settings/date_picker_dialog.h"
#include "screens/device_settings/max_volume_sheet.h"
#include "screens/device_settings/option_sheet.h"
#include "screens/device_settings/playlist_count_sheet.h"
#include "screens/device_settings/time_picker_dialog.h"

#include "support/test_support.h"

#include <QtCore/QDir>
#include <QtCore/QSet>
#include <QtWidgets/QScrollArea>

using namespace devicesettingstest;

namespace {

const QString kShotsHost = QStringLiteral("127.0.135.3");

void save(QWidget *widget, const QString &name)
{
    saveScreenshot(widget, QStringLiteral("device_settings"), name);
}

} // namespace

// The player's settings page and its choosers in three themes and three languages, saved under
// build-test/screenshots/device_settings for a look by eye.
class DeviceSettingsScreenshotsTest : public QObject {
    Q_OBJECT
    PageRig rig;

    // The row is looked up by name and used unchecked, so the name has to be one the page knows.
    void tap(const char *row) { rig.page->valueRow(QString::fromLatin1(row))->click(); }
    bool closeSheet()
    {
        // The pickers close by their own cancel button, the sheets like a route.
        if (auto *cancel = rig.window->findChild<QAbstractButton *>(QStringLiteral("pickerCancel")))
            cancel->click();
        else
            rig.root->pop();
        // True only once the rig has settled and the settings page is the top route again; without
        // the wait the next tap could come while the old sheet is still leaving.
        return PageRig::waitFor([this] { return rig.settled() && rig.root->currentRoute()->page() == rig.page.data(); });
    }
    // T is the class waited for, so a row that opens some other sheet fails here. A failed check
    // returns from this helper only; shots() goes on with its next sheet.
    template <typename T>
    void shootSheet(const char *row, const QString &name)
    {
        tap(row);
        T *sheet = rig.waitForSheet<T>();
        QVERIFY2(sheet, row);
        save(rig.window.get(), name);
        QVERIFY(closeSheet());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(rig.start(kShotsHost)); }
    void cleanupTestCase()
    {
        rig.shutdown();
        // The active language outlives the rig, and the last row leaves it at German.
        S::activate(QStringLiteral("en"));
    }

    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        for (const char *lang : {"en", "zh", "de"})
            for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
                QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(t).toLower()))
                    << QString::fromLatin1(lang) << int(t);
    }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        // Set before a window exists, so that the page is built with this language's texts.
        QVERIFY(S::activate(language));
        const QString suffix = u'_' + language + u'_' + ThemeProvider::themeName(AppTheme(theme)).toLower();
        rig.state().reset(devicesim::SimSeries::networkPlayer);
        rig.group("common")["time_zone"] = "Berlin";
        rig.group("common")["time_zone_id"] = "Europe/Berlin";
        // This list and the id list below pair up by index: Berlin is entry 4 here, Europe/Berlin
        // entry 4 there. Headings such as --Europe-- take up a place in both, so a zone added to
        // one list needs its partner at the same position in the other.
        rig.group("common")["time_zone_list"] = {"--Asia--", "Shanghai", "Tokyo", "--Europe--", "Berlin", "London", "Oslo"};
        rig.group("common")["time_zone_id_list"] = {"", "Asia/Shanghai", "Asia/Tokyo", "", "Europe/Berlin", "Europe/London", "Europe/Oslo"};
        rig.group("common")["auto_time"] = 0;
        rig.group("audio")["play_list_max_num"] = "3000";
        rig.state().maxVolumeLimit = -23;

        // Before any reply: the first frame's defaults.
        rig.httpUsable = false;
        rig.makeWindow(QSize(402, 874), AppTheme(theme));
        QVERIFY(rig.openPage());
        save(rig.window.get(), QStringLiteral("page_defaults") + suffix);

        // With the player's whole reply, at the top and scrolled to the General card.
        rig.httpUsable = true;
        rig.makeWindow(QSize(402, 874), AppTheme(theme));
        QVERIFY(rig.openPage());
        QVERIFY(rig.waitForSettings());
        // Lets the event loop lay out and paint the new values before the grab.
        QTest::qWait(50);
        save(rig.window.get(), QStringLiteral("page_full") + suffix);
        // Without a scroll area the General picture is left out and the row carries on.
        if (auto *scroll = rig.page->findChild<QScrollArea *>()) {
            scroll->ensureWidgetVisible(rig.page->valueRow(QStringLiteral("usbMode")));
            QTest::qWait(20);
            save(rig.window.get(), QStringLiteral("page_general") + suffix);
            scroll->ensureWidgetVisible(rig.page->valueRow(QStringLiteral("maxVolume")));
        }

        shootSheet<_OptionSheet>("digitalFilter", QStringLiteral("sheet_option") + suffix);
        shootSheet<_MaxVolumeSheet>("maxVolume", QStringLiteral("sheet_max_volume") + suffix);
        shootSheet<_PlaylistCountSheet>("playlistCount", QStringLiteral("sheet_queue_length") + suffix);
        if (auto *scroll = rig.page->findChild<QScrollArea *>())
            scroll->ensureWidgetVisible(rig.page->valueRow(QStringLiteral("time")));
        shootSheet<_BrightnessSheet>("brightness", QStringLiteral("sheet_brightness") + suffix);
        shootSheet<TimeZoneSelectorSheet>("timeZone", QStringLiteral("sheet_time_zone") + suffix);
        shootSheet<_DatePickerDialog>("date", QStringLiteral("picker_date") + suffix);
        shootSheet<_TimePickerDialog>("time", QStringLiteral("picker_time") + suffix);
    }
};

VH_TEST_CLASS(DeviceSettingsScreenshotsTest)
#include "device_settings_screenshots_test.moc"

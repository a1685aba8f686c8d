/*
 * Draws the Device tab, its options sheet and its dialogs offscreen and stores them as PNG files,
 * checking the list contents and some clicks on the way. No player has to run: records are seeded,
 * the connection state is set directly and a lambda answers the probes. The list test runs once
 * per language and theme row, and only some rows go on from the list to the sheet and the dialogs.
 * Language and layout direction apply to the whole program, so they are set before a rig is built
 * and put back after each test.
 */
#include "device_tab_support.h"

#include "generated/l10n/app_localizations.h"
#include "screens/device/device_card_delegate.h"
#include "screens/device/device_connecting_dialog.h"
#include "screens/device/device_list_model.h"
#include "screens/device/device_options_sheet.h"
#include "support/coro_test.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QListView>

using namespace devicetab;

namespace {

// Creates the folder, with its missing parents, on each call, so pictures can be saved in whatever
// order the tests run.
QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/ui"));
    QDir().mkpath(dir);
    return dir;
}

// Looks at every seventh pixel in both directions, so a 70 by 70 image gives 100 samples, and
// wants more than two colours among them. A window that painted only its background fails this. A
// failed check returns from save() alone; the caller carries on, with the test marked as failed.
void save(QWidget *window, const QString &name)
{
    const QImage image = window->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    QVERIFY2(colours.size() > 2, qPrintable(name + QStringLiteral(" rendered empty")));
    QVERIFY(vhtest::saveShot(image, QDir(shotDir()).filePath(name + QStringLiteral(".png"))));
}

// Lower case keeps generated row tags and file names in the style of the handwritten ones, such as
// zh_dark.
QString themeName(AppTheme t)
{
    return ThemeProvider::themeName(t).toLower();
}

// Living Room (connected), Kitchen (online), Study (offline) and a saved DAC.
QCoro::Task<bool> fill(DeviceTabRig &rig)
{
    // Only .85 gets a positive verdict, which makes Kitchen online and leaves Study offline.
    // Living Room is online through its connection, set below.
    rig.probeVerdict = [](const QString &host) { return std::optional<bool>(host == QStringLiteral("127.0.0.85")); };
    rig.saveRecent({record(QStringLiteral("Living Room"), QStringLiteral("127.0.0.84"), 5000, QStringLiteral("DT-A"), QStringLiteral("CORVI-R4")),
                    record(QStringLiteral("Kitchen"), QStringLiteral("127.0.0.85"), 5000, QStringLiteral("DT-B"), QStringLiteral("ULVA40")),
                    record(QStringLiteral("Study"), QStringLiteral("127.0.0.86"), 5000, QStringLiteral("DT-C"), QStringLiteral("CORVI-R6PLUS"))});
    DacDeviceStateStore::SaveOptions options;
    // The alias takes the place of the device name in the list, so the tests look for "Desk DAC"
    // and not "DAC-R6 Desk".
    options.displayAlias = QStringLiteral("Desk DAC");
    DacDeviceStateStore().saveConfiguredDevice(
        ServiceInfo{.name = QStringLiteral("DAC-R6 Desk"), .address = QStringLiteral("127.0.0.88"), .port = 80,
                    .model = QStringLiteral("DAC-R6"), .sn = QStringLiteral("DAC-1")},
        options);
    rig.mdns.setState(player(QStringLiteral("127.0.0.84"), QStringLiteral("DT-A"), QStringLiteral("Living Room"), QStringLiteral("CORVI-R4")),
                      false, true, true);
    rig.clockMs += 10000;
    co_await rig.state()->_loadManagedDevices();
    // The verdict may come in after the load has returned. The result is false if Kitchen does not
    // turn online in time, so the caller must check it.
    co_return co_await waitFor([&] { return rig.names().value(1) == QStringLiteral("Kitchen+"); });
}

} // namespace

// The Device tab offscreen in the three themes and in English, Chinese and Arabic: the list with
// a connected, an online and an offline player and a saved DAC, the empty tab, the options sheet,
// the connecting dialog and the rename dialog.
class DeviceTabScreenshotsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { cleanPreferences(); }
    // Without this the Arabic row would leave its language and mirrored layout to the tests after
    // it.
    void cleanup()
    {
        S::activate(QStringLiteral("en"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // Gives five rows: English in three themes, Chinese in dark and Arabic in white. The theme
    // travels as an int, which spares registering the enum as a meta type.
    void list_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
            QTest::newRow(qPrintable(QStringLiteral("en_") + themeName(t))) << QStringLiteral("en") << int(t);
        QTest::newRow("zh_dark") << QStringLiteral("zh") << int(AppTheme::dark);
        QTest::newRow("ar_white") << QStringLiteral("ar") << int(AppTheme::white);
    }
    void list()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        QVERIFY(S::activate(language));
        // Set before listBody builds the rig, so the widgets are laid out in the right direction
        // from the start.
        QGuiApplication::setLayoutDirection(language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        const QString suffix = QLatin1Char('_') + language + QLatin1Char('_') + themeName(AppTheme(theme));
        VH_RUN_CORO(listBody(AppTheme(theme), suffix, language));
    }

    void empty()
    {
        S::activate(QStringLiteral("en"));
        DeviceTabRig rig{AppTheme::blue};
        QTRY_VERIFY_WITH_TIMEOUT(rig.state()->statusRefreshedOnce(), ::vhtest::waitBudget(2000));
        QVERIFY(rig.screen()->isShowingEmptyState());
        QTest::qWait(100);
        save(rig.window.get(), QStringLiteral("device_tab_empty_en_blue"));
        // Add opens the introduction until it was seen, then the model choice.
        rig.screen()->addButton()->click();
        // The preference is what separates the two clicks: the first finds it unset and opens the
        // introduction, the second finds it set and opens the model choice.
        PreferencesUtils::instance().setBool(QString::fromLatin1(PreferenceKeys::hasSeenDeviceAddInitial), true);
        rig.screen()->addButton()->click();
        QCOMPARE(rig.hooks.introductions, 1);
        QCOMPARE(rig.hooks.modelSelections, 1);
    }

private:
    // The strings are taken by value because a coroutine keeps its parameters in its frame; a
    // reference could dangle after a suspension.
    QCoro::Task<> listBody(AppTheme theme, QString suffix, QString language)
    {
        DeviceTabRig rig{theme};
        VH_CO_VERIFY(co_await fill(rig));
        VH_CO_COMPARE(rig.names(), (QStringList{QStringLiteral("Living Room+"), QStringLiteral("Kitchen+"), QStringLiteral("Study-"),
                                                QStringLiteral("Desk DAC-")}));
        co_await QCoro::sleepFor(std::chrono::milliseconds(150));
        save(rig.window.get(), QStringLiteral("device_tab") + suffix);
        // Goes on for en_white, en_dark and ar_white; zh_dark and en_blue end with the list
        // picture.
        if (language == QLatin1String("zh") || theme == AppTheme::blue)
            co_return;

        // The "more" button of the connected card opens its sheet.
        QListView *list = rig.screen()->list();
        const QRect row = list->visualRect(rig.screen()->model()->index(0));
        // Takes the button's place from the delegate's own geometry and the list's direction, so
        // the click also hits the mirrored button in Arabic. The point is in viewport coordinates,
        // which is why the mouse events go to the viewport.
        const QPoint more = DeviceCardDelegate::moreRect(DeviceCardDelegate::cardRect(row), list->layoutDirection()).center();
        QTest::mouseMove(list->viewport(), more);
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, more);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, more);
        VH_CO_VERIFY(co_await waitFor([&] { return rig.window->findChild<DeviceOptionsSheet *>() != nullptr; }));
        DeviceOptionsSheet *sheet = rig.window->findChild<DeviceOptionsSheet *>();
        VH_CO_COMPARE(sheet->rows().size(), 7);
        co_await QCoro::sleepFor(std::chrono::milliseconds(400));
        save(rig.window.get(), QStringLiteral("device_tab_options") + suffix);
        // Screen Mirroring closes the sheet and reports the stand-in's failure.
        sheet->rows().at(2)->click();
        VH_CO_VERIFY(co_await waitFor([&] { return rig.hooks.mirroringStarts == 1; }));
        // The message built with an empty detail serves as the prefix, so the check does not
        // depend on the failure's own text.
        VH_CO_VERIFY(toasts(rig.window.get()).constFirst().startsWith(S::of(rig.screen()).toastScreenMirroringFailed(QString())));
        // Lets the toast disappear so that it does not show in the pictures that follow.
        co_await QCoro::sleepFor(std::chrono::milliseconds(2200));

        // Of the three rows that get this far only en_dark goes on, so the connecting and rename
        // dialogs are drawn once each.
        if (theme != AppTheme::dark)
            co_return;
        rig.state()->connectingDialog()->show();
        co_await QCoro::sleepFor(std::chrono::milliseconds(400));
        save(rig.window.get(), QStringLiteral("device_tab_connecting") + suffix);
        // Waits until the dialog has really closed; otherwise it could still be visible in the
        // rename picture.
        co_await rig.state()->connectingDialog()->hideAndWait();
        rig.state()->_showRenameDeviceDialog(rig.state()->managedDevices().constFirst());
        co_await QCoro::sleepFor(std::chrono::milliseconds(400));
        save(rig.window.get(), QStringLiteral("device_tab_rename") + suffix);
    }
};

VH_TEST_CLASS(DeviceTabScreenshotsTest)

#include "device_tab_screenshots_test.moc"

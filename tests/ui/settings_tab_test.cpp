/*
 * Drives the Settings tab and the update dialog through real widgets: tests that need a window
 * build a SettingsRig, click rows, switches or buttons, and read the outcome from the widgets, the
 * providers, the launcher's record or the device simulator. Results that arrive later are polled
 * within a time budget, while results read straight after a click must come from the click itself.
 * Fixed pauses stand before input that a running transition could swallow, and before checks that
 * nothing happened. The dialog tests feed the dialog parsed update data directly, so they need no
 * update server.
 */
#include "settings_tab_support.h"

#include "core/config/app_config.h"
#include "core/localization/hardcoded_ui_text.h"
#include "kit/navigation/popup_route_chrome.h"
#include "kit/navigation/route.h"
#include "screens/settings/app_version_screen.h"
#include "screens/settings/language_settings_screen.h"
#include "screens/settings/settings_widgets.h"
#include "screens/settings/theme_settings_screen.h"
#include "screens/settings/update_dialog.h"
#include "kit/widgets/common/settings_item_switch.h"
#include "kit/widgets/common/snack_bar.h"
#include "sim_remote_routes.h"
#include "support/coro_test.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <nlohmann/json.hpp>

using namespace settingstab;

namespace {

// Goes through the JSON text and fromJson instead of filling the struct, so the dialog gets the
// data as the parser leaves it: version 1.3.0, build 9, notes in both languages. An empty linuxUrl
// is present in the document as an empty string, not left out.
AppVersionData versionData(const QString &linuxUrl, bool force)
{
    QString json = updateDoc(QStringLiteral("1.3.0"), 9, force, linuxUrl);
    auto doc = nlohmann::ordered_json::parse(json.toStdString());
    return AppVersionData::fromJson(doc["data"]);
}

// Gives null for no navigator, no route, and a top route that is an ordinary page, so the same
// call serves to wait for a dialog to open and to close.
QWidget *dialogPage(Navigator *navigator)
{
    Route *route = navigator ? navigator->currentRoute() : nullptr;
    return route && route->isPopup() ? route->page() : nullptr;
}

void pressEscape(QWidget *w)
{
    QTest::keyClick(w, Qt::Key_Escape);
}

} // namespace

// The Settings tab against the update fake, the URL launcher's recording fake and the simulator:
// the version row and its dot, the gradual-volume warning, the manual by language, the split-screen
// switch, and the language and theme pages.
class SettingsTabTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        S::activate(QStringLiteral("en"));
        // The layout direction belongs to the whole application, so a value left by an earlier
        // test would carry over without this.
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // Takes one rig through a newer version, an equal one, a broken document and a missing one,
    // with the installed version held at 1.1.1 build 1. The steps build on each other: the dot has
    // to be on before it can be seen to clear.
    void versionRowAndDot()
    {
        // Declared before the rig for two reasons: the fake must be serving when the screen makes
        // its first check, and it is then destroyed after the rig.
        UpdateServer server;
        QVERIFY(server.start(QStringLiteral("127.0.17.30")));
        server.serve(updateDoc(QStringLiteral("1.2.0"), 3));
        SettingsRig rig;
        SettingsScreen *screen = rig.screen();
        const S &s = S::of(screen);
        // Nothing is clicked here. The screen checks by itself once it is open, and 1.2.0 build 3
        // is newer than the installed 1.1.1 build 1.
        QTRY_VERIFY_WITH_TIMEOUT(screen->isUpdateAvailable(), vhtest::waitBudget(4000));
        QCOMPARE(screen->versionRow()->value(), s.versionStatusNewAvailable());
        QVERIFY(screen->versionRow()->badge());

        // The version page finds nothing new; closing it clears the dot.
        server.serve(updateDoc(QStringLiteral("1.1.1"), 1));
        screen->versionRow()->click();
        QTRY_VERIFY_WITH_TIMEOUT(rig.top<AppVersionScreen>() != nullptr, vhtest::waitBudget(2000));
        AppVersionScreen *page = rig.top<AppVersionScreen>();
        // The page makes its own check on opening, so this text appears before its update row is
        // first clicked.
        QTRY_COMPARE_WITH_TIMEOUT(page->statusText(), s.appVersionAlreadyLatest(), vhtest::waitBudget(4000));
        // The page shows version and build together, while the row on the Settings screen shows
        // the version alone, v1.1.1.
        QTRY_COMPARE_WITH_TIMEOUT(page->versionText(), QStringLiteral("v1.1.1 (1)"), vhtest::waitBudget(2000));
        // A manual check: the spinner, then the toast with the same text.
        QTest::qWait(300);
        page->updateRow()->click();
        // Read with no wait in between, so the page has to enter the checking state inside the
        // click.
        QVERIFY(page->isChecking());
        QCOMPARE(page->statusText(), s.appVersionChecking());
        QTRY_VERIFY_WITH_TIMEOUT(!page->isChecking(), vhtest::waitBudget(4000));
        // Polled on its own, because the toast may be added a little after isChecking() turns
        // false.
        QTRY_VERIFY_WITH_TIMEOUT(toasts(rig.window.get()).contains(s.appVersionAlreadyLatest()), vhtest::waitBudget(2000));
        // A failed manual check: the failure text without a type prefix.
        server.serve(QStringLiteral("{broken"));
        // The broken body still comes with status 200, so this check fails while reading the
        // document and not on the HTTP status.
        page->updateRow()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isChecking(), vhtest::waitBudget(4000));
        QCOMPARE(page->statusText(), s.appVersionCheckFailed());
        // Kept in a variable so that a failure prints the same list that was searched. Toasts of
        // the earlier check may still be in it, which is why one match anywhere is enough.
        const QStringList shown = toasts(rig.window.get());
        QVERIFY2(std::any_of(shown.begin(), shown.end(), [&](const QString &t) {
                     // Only the start is compared, because details from the parser may follow the
                     // fixed text.
                     return t.startsWith(s.appVersionCheckFailedWithError(QStringLiteral("Failed to read the data: ")));
                 }), qPrintable(shown.join(u'|')));
        // A good answer has to be back before the page closes, so that a check made on the return
        // reads 1.1.1 and not the broken body.
        server.serve(updateDoc(QStringLiteral("1.1.1"), 1));
        QTest::qWait(300);
        pressEscape(page);
        QTRY_VERIFY_WITH_TIMEOUT(rig.top<AppVersionScreen>() == nullptr, vhtest::waitBudget(2000));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isUpdateAvailable(), vhtest::waitBudget(4000));
        QTRY_COMPARE_WITH_TIMEOUT(screen->versionRow()->value(), QStringLiteral("v1.1.1"), vhtest::waitBudget(4000));
        QVERIFY(!screen->versionRow()->badge());

        // No document at all: the installed version, no dot, on every return to the foreground too.
        server.serve(QStringLiteral("gone"), 404);
        // hidden is reported first so that resumed is a real change of state, as on a return from
        // the background.
        rig.lifecycle.report(AppLifecycleState::hidden);
        rig.lifecycle.report(AppLifecycleState::resumed);
        // The spy hears only signals sent from here on, so the check has to finish in the event
        // loop that wait() runs and not inside report().
        QSignalSpy checked(screen, &SettingsScreen::updateCheckFinished);
        QVERIFY(checked.wait(vhtest::waitBudget(4000)) || checked.count() > 0);
        QCOMPARE(screen->versionRow()->value(), QStringLiteral("v1.1.1"));
        QVERIFY(!screen->versionRow()->badge());
    }

    // The warning depends on the direction of the change. The rig starts with the setting on, so
    // the test first sets it off and then uses the switch once for each direction.
    void gradualVolumeWarning()
    {
        SettingsRig rig;
        SettingsScreen *screen = rig.screen();
        QTRY_VERIFY(rig.tab() != nullptr);
        // Turning it on shows nothing.
        rig.slider.setEnableGradualVolumeSliding(false);
        screen->gradualVolumeRow()->switchButton()->click();
        QVERIFY(rig.slider.enableGradualVolumeSliding());
        // A dialog that opened late would slip past an immediate check, so it gets 100 ms to turn
        // up.
        QTest::qWait(100);
        QVERIFY(dialogPage(rig.tab()) == nullptr);
        // Turning it off stores it and shows the warning on the tab's own navigator.
        screen->gradualVolumeRow()->switchButton()->click();
        // The new value is stored at the click, before the warning is answered; the dialog informs
        // and does not ask for consent.
        QVERIFY(!rig.slider.enableGradualVolumeSliding());
        QTRY_VERIFY_WITH_TIMEOUT(dialogPage(rig.tab()) != nullptr, vhtest::waitBudget(2000));
        QWidget *dialog = dialogPage(rig.tab());
        QVERIFY(popupRouteKeepsBottomChrome(rig.tab()->currentRoute()));
        // An attempt to close made during the opening transition might fail for that reason alone,
        // so the transition gets time to end first.
        QTest::qWait(300);
        // Neither Escape nor a tap outside closes it.
        pressEscape(dialog);
        rig.tab()->maybePop();
        QTest::mouseClick(rig.tab(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::qWait(300);
        // Comparing with the saved pointer shows that the same dialog stayed, not that one closed
        // and another opened.
        QCOMPARE(dialogPage(rig.tab()), dialog);
        // Found by object name, so the lookup does not depend on the button's text. Renaming the
        // object breaks it.
        auto *gotIt = dialog->findChild<QAbstractButton *>(QStringLiteral("volumeGradualWarningGotIt"));
        QVERIFY(gotIt);
        gotIt->click();
        QTRY_VERIFY_WITH_TIMEOUT(dialogPage(rig.tab()) == nullptr, vhtest::waitBudget(2000));
    }

    // Covers both sides of the choice: a Chinese locale with a country code opens the Chinese
    // manual, and pl opens the same address as en because there are only these two manuals to
    // choose from here.
    void userManual_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("country");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("zh_HK") << "zh" << "HK" << true;
        QTest::newRow("pl") << "pl" << "" << false;
        QTest::newRow("en") << "en" << "" << false;
    }
    void userManual()
    {
        QFETCH(QString, language);
        QFETCH(QString, country);
        QFETCH(bool, chinese);
        SettingsRig rig;
        // Set after the rig is built, so the row has to follow a locale that changes while the
        // screen is open.
        rig.locale.setLocale(AppLocale{language, country, {}});
        rig.screen()->manualRow()->click();
        // Comparing with a list of one also rules out a second launch from the same click.
        QCOMPARE(rig.launcher.launched,
                 QStringList{AppConfig::value(chinese ? ConfigKeys::userManualUrlZh : ConfigKeys::userManualUrlOther)});
    }

    void userManualFailure()
    {
        SettingsRig rig;
        // canLaunch() still says yes, so the failure shows up only in the result of launch().
        rig.launcher.succeed = false;
        rig.screen()->manualRow()->click();
        // The rig's locale is en, which selects the non-Chinese address.
        const QString url = AppConfig::value(ConfigKeys::userManualUrlOther);
        QTRY_VERIFY_WITH_TIMEOUT(toasts(rig.window.get()).contains(S::of(rig.screen()).errorCannotOpenBrowser()), vhtest::waitBudget(2000));
        // The address goes to the log, not to the user.
        QVERIFY(!toasts(rig.window.get()).join(u'\n').contains(url));
    }

    // The switch against the simulator over HTTP: on while unknown, the player's answer, a change, a refusal.
    void splitScreenSwitch()
    {
        devicesim::SimConfig config;
        // The device entry given to the HTTP client below has to carry this same address, or the
        // requests miss the simulator.
        config.address = QHostAddress(QStringLiteral("127.0.17.20"));
        devicesim::DeviceSimulator sim(config);
        QString error;
        QVERIFY2(sim.start(&error), qPrintable(error));
        // The simulated player starts with the setting on, as the switch shows it while unknown,
        // so the first click asks for off.
        sim.remote().interceptInput = true;
        // The player never answers the first read: the switch shows on.
        sim.setFault(QStringLiteral("/accessibility/intercept-input"), devicesim::Fault::withStatus(500));
        // This changes the shared DeviceClients instance, which outlives the rig, so the end of
        // the test has to clear it again. The fault above is already in place here, because a
        // first read that succeeded would hide the unknown state.
        DeviceClients::instance().http().setMdnsDevice(ServiceInfo{.name = QStringLiteral("Den"), .address = QStringLiteral("127.0.17.20"), .port = 5000});
        SettingsRig rig;
        // Answers that the main connection is up, although this test opens none.
        rig.settings.setHttpMainConnectionChecker([] { return std::optional<bool>(true); });
        SettingsSwitchRow *row = rig.screen()->splitScreenRow();
        // A failed read changes nothing that can be seen, so there is nothing to poll for and the
        // test waits a fixed time.
        QTest::qWait(300);
        QVERIFY(row->value());
        // The provider holds an empty optional at this point, not false; showing it as on is the
        // row's doing.
        QVERIFY(!rig.settings.splitScreenInputMethodEnabled());
        sim.setFault(QStringLiteral("/accessibility/intercept-input"), devicesim::Fault());
        row->switchButton()->click();
        // The row moves at the click, before the player has answered. The two waits below then
        // check that the player took the change and that the provider now holds a known false.
        QVERIFY(!row->value());
        QTRY_VERIFY_WITH_TIMEOUT(!sim.remote().interceptInput, vhtest::waitBudget(3000));
        QTRY_COMPARE_WITH_TIMEOUT(rig.settings.splitScreenInputMethodEnabled(), std::optional<bool>(false), vhtest::waitBudget(3000));
        // A refusal falls back.
        sim.setFault(QStringLiteral("/accessibility/intercept-input"), devicesim::Fault::withBody(R"({"status":0,"message":"busy"})"));
        row->switchButton()->click();
        // The third request counts the failed first read, the change to off and the refused change
        // to on. Waiting for it shows that the click was sent, so the false read next is a
        // fallback and not a click that did nothing.
        QTRY_VERIFY_WITH_TIMEOUT(sim.requests(QStringLiteral("/accessibility/intercept-input")).size() >= 3, vhtest::waitBudget(3000));
        QTRY_VERIFY_WITH_TIMEOUT(!row->value(), vhtest::waitBudget(3000));
        DeviceClients::instance().http().clearMdnsDevice();
    }

    void languagePage()
    {
        SettingsRig rig;
        QCOMPARE(rig.screen()->languageRow()->value(), QStringLiteral("English"));
        rig.screen()->languageRow()->click();
        QTRY_VERIFY_WITH_TIMEOUT(rig.top<LanguageSettingsScreen>() != nullptr, vhtest::waitBudget(2000));
        LanguageSettingsScreen *page = rig.top<LanguageSettingsScreen>();
        // The checks below go by position, with English at 3 and Traditional Chinese for Taiwan at
        // 1, so a new or moved row means changing these indices too.
        QCOMPARE(page->rows().size(), 13);
        QTRY_COMPARE(page->rows().at(3)->trailing(), SettingsNavigationRow::Trailing::check);
        QCOMPARE(page->rows().at(0)->trailing(), SettingsNavigationRow::Trailing::none);
        page->rows().at(1)->click(); // 繁體中文（台灣）
        QCOMPARE(rig.locale.locale().countryCode, QStringLiteral("TW"));
        QCOMPARE(page->rows().at(1)->trailing(), SettingsNavigationRow::Trailing::check);
        QCOMPARE(page->rows().at(3)->trailing(), SettingsNavigationRow::Trailing::none);
        // The Settings screen lies under the language page and still has to follow the change. Its
        // row gives the language's name in its own script.
        QCOMPARE(rig.screen()->languageRow()->value(), QStringLiteral("繁體中文（台灣）"));
        // Choosing a language leaves the page open.
        QVERIFY(rig.top<LanguageSettingsScreen>() == page);
        rig.locale.setLocale(AppLocale{QStringLiteral("en"), {}, {}});
    }

    void themePage()
    {
        // Starts from white and not from the rig's default dark, so that the click on the dark row
        // is a real change.
        SettingsRig rig(AppTheme::white);
        QCOMPARE(rig.screen()->themeRow()->value(), S::of(rig.screen()).themeWhite());
        rig.screen()->themeRow()->click();
        QTRY_VERIFY_WITH_TIMEOUT(rig.top<ThemeSettingsScreen>() != nullptr, vhtest::waitBudget(2000));
        ThemeSettingsScreen *page = rig.top<ThemeSettingsScreen>();
        QTRY_COMPARE(page->selectedThemeName(), QStringLiteral("White"));
        // Each theme is offered, in the stored order, and the current one is marked.
        QCOMPARE(page->whiteRow()->title(), S::of(page).themeWhite());
        QCOMPARE(page->whiteRow()->trailing(), SettingsNavigationRow::Trailing::markerOn);
        // Theme rows that are not selected carry markerOff, where the language page uses none.
        QCOMPARE(page->blueRow()->trailing(), SettingsNavigationRow::Trailing::markerOff);
        QCOMPARE(page->darkRow()->trailing(), SettingsNavigationRow::Trailing::markerOff);
        page->darkRow()->click();
        QCOMPARE(page->whiteRow()->trailing(), SettingsNavigationRow::Trailing::markerOff);
        QCOMPARE(rig.theme.theme(), AppTheme::dark);
        QCOMPARE(page->darkRow()->trailing(), SettingsNavigationRow::Trailing::markerOn);
        // The row on the covered Settings screen is updated while the theme page is still on top.
        QCOMPARE(rig.screen()->themeRow()->value(), S::of(rig.screen()).themeDark());
        page->blueRow()->click();
        QCOMPARE(rig.theme.theme(), AppTheme::blue);
        page->whiteRow()->click();
        QCOMPARE(rig.theme.theme(), AppTheme::white);
        QCOMPARE(rig.screen()->themeRow()->value(), S::of(rig.screen()).themeWhite());
    }
};
VH_TEST_CLASS(SettingsTabTest)

// The update dialog: notes by language, the actions with and without force, the Linux download
// page (opened only when it is a web address), and no lock without one.
class UpdateDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { S::activate(QStringLiteral("en")); }

    // Goes down the fallback step by step: zh takes notes, en takes notesEn, and with notesEn
    // empty or absent the result is notes again, whatever the language.
    void notes()
    {
        AppVersionData data = versionData(QStringLiteral("https://x.invalid"), false);
        QCOMPARE(UpdateDialog::_resolveUpdateNotes(data, QStringLiteral("zh")), data.notes);
        QCOMPARE(UpdateDialog::_resolveUpdateNotes(data, QStringLiteral("en")), *data.notesEn);
        // An empty list that is present differs from the reset() further down, which removes it;
        // both have to lead to notes.
        data.notesEn = QStringList();
        QCOMPARE(UpdateDialog::_resolveUpdateNotes(data, QStringLiteral("en")), data.notes);
        data.notesEn.reset();
        QCOMPARE(UpdateDialog::_resolveUpdateNotes(data, QStringLiteral("de")), data.notes);
    }

    // force is what is asked for and shownForced is what the dialog makes of it. They differ in
    // the third row: with no address to open, a forced dialog could never be completed, so it is
    // shown as an ordinary one.
    void actions_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("shownForced");
        QTest::addColumn<bool>("opens");
        QTest::newRow("plain https") << "https://dl.example.invalid/linux" << false << false << true;
        QTest::newRow("forced https") << "https://dl.example.invalid/linux" << true << true << true;
        QTest::newRow("forced without a linux address") << "" << true << false << false;
        QTest::newRow("file scheme") << "file:///etc/passwd" << false << false << false;
        QTest::newRow("javascript") << "javascript:x" << false << false << false;
    }
    void actions()
    {
        QFETCH(QString, url);
        QFETCH(bool, force);
        QFETCH(bool, shownForced);
        QFETCH(bool, opens);
        SettingsRig rig;
        // The future completes when the dialog closes, with true once the update page was opened
        // and false after Update later.
        RouteFuture result = UpdateDialog::show(rig.screen(), versionData(url, force), force);
        QTRY_VERIFY_WITH_TIMEOUT(rig.window->findChild<UpdateDialog *>() != nullptr, vhtest::waitBudget(2000));
        UpdateDialog *dialog = rig.window->findChild<UpdateDialog *>();
        QCOMPARE(dialog->isForced(), shownForced);
        // A forced dialog has no later button at all: the pointer is null, not a hidden widget.
        QCOMPARE(dialog->laterButton() == nullptr, shownForced);
        QTest::qWait(250);
        if (shownForced) {
            // Neither Escape nor a tap outside leaves a forced dialog.
            pressEscape(dialog);
            QTest::mouseClick(rig.root, Qt::LeftButton, {}, QPoint(4, 4));
            QTest::qWait(250);
            QVERIFY(!result.isCompleted());
        }
        dialog->updateButton()->click();
        if (opens) {
            QCOMPARE(rig.launcher.launched, QStringList{url});
            QTRY_VERIFY_WITH_TIMEOUT(result.isCompleted(), vhtest::waitBudget(2000));
            // This holds for the forced row as well: opening the page is what releases a forced
            // dialog.
            QCOMPARE(result.result().toBool(), true);
            return;
        }
        // The fake launcher would have accepted the address, so an empty record shows that the
        // dialog itself turned it down before launching.
        QVERIFY(rig.launcher.launched.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(rig.window->findChild<SnackBar *>() != nullptr, vhtest::waitBudget(2000));
        QCOMPARE(rig.window->findChild<SnackBar *>()->message(), S::of(dialog).cannotOpenUpdatePage());
        // A page that could not be opened leaves the dialog up, so the user can still choose.
        QVERIFY(!result.isCompleted());
        // Not forced: Update later closes it with false.
        dialog->laterButton()->click();
        // laterButton() is not null on this path, because the rows that open nothing are also the
        // rows shown without force.
        QTRY_VERIFY_WITH_TIMEOUT(result.isCompleted(), vhtest::waitBudget(2000));
        QCOMPARE(result.result().toBool(), false);
    }

    // The notes' scroll bar shows while the notes scroll, and not beside notes that fit.
    void notesBarWhileTheyScroll_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("bar");
        QTest::newRow("two notes") << 2 << false;
        QTest::newRow("forty notes") << 40 << true;
    }
    void notesBarWhileTheyScroll()
    {
        QFETCH(int, lines);
        QFETCH(bool, bar);
        SettingsRig rig;
        AppVersionData data = versionData(QStringLiteral("https://dl.example.invalid/linux"), false);
        data.notes.clear();
        // With notesEn absent the dialog falls back to notes, so the number of lines comes from
        // the loop below alone.
        data.notesEn.reset();
        for (int i = 0; i < lines; ++i)
            data.notes.append(QStringLiteral("Note %1").arg(i + 1));
        UpdateDialog::show(rig.screen(), data, false);
        QTRY_VERIFY_WITH_TIMEOUT(rig.window->findChild<UpdateDialog *>() != nullptr, vhtest::waitBudget(2000));
        auto *notes = rig.window->findChild<UpdateDialog *>()->findChild<QScrollArea *>(QStringLiteral("updateDialogNotes"));
        QVERIFY(notes);
        // Before layout the notes have no height and would need no bar, so a check made too early
        // could pass for the wrong reason.
        QTRY_VERIFY_WITH_TIMEOUT(notes->isVisible() && notes->widget()->height() > 0, vhtest::waitBudget(2000));
        QTRY_COMPARE_WITH_TIMEOUT(notes->verticalScrollBar()->isVisible(), bar, vhtest::waitBudget(2000));
        // A maximum above zero means that the notes overflow their area, so the bar is checked
        // against the content as well as by its visibility.
        QCOMPARE(notes->verticalScrollBar()->maximum() > 0, bar);
    }

    // The support service's Chinese messages read in the active language, numbers kept.
    void supportMessagesTranslated()
    {
        // The locale is passed in with each call, so these results do not depend on what init()
        // activates.
        const HardcodedUiLocale de{QStringLiteral("de"), QString()};
        // The 15 has to come through into the German sentence, so this message cannot be matched
        // as one fixed string.
        QCOMPARE(localizeHardcodedUiText(de, QStringLiteral("操作过于频繁，请在 15 秒后重试")),
                 QStringLiteral("Zu viele Anfragen. Bitte versuchen Sie es in 15 Sekunden erneut"));
        QCOMPARE(localizeHardcodedUiText(HardcodedUiLocale{QStringLiteral("en"), QString()}, QStringLiteral("请先连接支持问题反馈的维摩拉设备")),
                 QStringLiteral("Please connect a Velmora device that supports feedback first"));
        QCOMPARE(localizeHardcodedUiText(HardcodedUiLocale{QStringLiteral("ar"), QString()}, QStringLiteral("网络请求失败")),
                 QStringLiteral("فشل طلب الشبكة"));
    }
};
VH_TEST_CLASS(UpdateDialogTest)

#include "settings_tab_test.moc"

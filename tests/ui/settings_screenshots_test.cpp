/*
 * Takes a row through the Settings tab, its pages, the update dialogs and the feedback page, and
 * saves a picture at each stop. Each row has its own window, update server and support fake, and
 * the order of the steps carries the state: the update mark is pictured first, then a later check
 * removes it. Answers are delayed where a picture has to catch the page at work. Language and
 * layout direction belong to the whole process, so cleanup() puts them back after each row.
 */
#include "settings_tab_support.h"

#include "kit/navigation/app_navigator.h"
#include "screens/settings/app_version_screen.h"
#include "screens/settings/language_settings_screen.h"
#include "screens/settings/mobile_feedback_screen.h"
#include "screens/settings/settings_widgets.h"
#include "screens/settings/theme_settings_screen.h"
#include "screens/settings/update_dialog.h"
#include "core/services/diagnostic_log_service.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/settings_item_switch.h"
#include "support/still_window.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QPlainTextEdit>

#include <nlohmann/json.hpp>

using namespace settingstab;

namespace {

// Without a binary directory the pictures go below the system's temporary directory. An existing
// folder is fine for mkpath().
QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir().isEmpty() ? QDir::tempPath() : vhtest::binaryDir()).filePath(QStringLiteral("screenshots/ui"));
    QDir().mkpath(dir);
    return dir;
}

// Takes the picture once the window is still (see vhtest::untilStill); a picture of a page at work
// keeps its spinner.
void save(QWidget *window, const QString &name, vhtest::Spinners spinners = vhtest::Spinners::move)
{
    vhtest::untilStill(window, {}, spinners);
    const QImage image = window->grab().toImage();
    // A failed check here marks the test as failed but returns only from this helper, so pages()
    // goes on to its next step.
    QVERIFY(vhtest::saveShot(image, QDir(shotDir()).filePath(name + QStringLiteral(".png"))));
}

// Takes the data from the same kind of document that the update server serves, so the dialogs are
// filled through the normal parsing. The flag chooses between a plain and a forced update.
AppVersionData data(bool force)
{
    auto doc = nlohmann::ordered_json::parse(updateDoc(QStringLiteral("1.3.0"), 9, force).toStdString());
    return AppVersionData::fromJson(doc["data"]);
}

} // namespace

// The Settings tab and its pages, sheets and dialogs offscreen, in the three themes and in
// English, Chinese, Arabic and German.
class SettingsScreenshotsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after each row, also after a failed one, so an Arabic row cannot leave its direction to
    // the next.
    void cleanup()
    {
        S::activate(QStringLiteral("en"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    void pages_data()
    {
        // The rows are a selection, not every combination: English in all three themes and each
        // other language in one. The column order must match the values in each row.
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        QTest::newRow("en_blue") << "en" << int(AppTheme::blue);
        QTest::newRow("en_white") << "en" << int(AppTheme::white);
        QTest::newRow("en_dark") << "en" << int(AppTheme::dark);
        QTest::newRow("zh_dark") << "zh" << int(AppTheme::dark);
        QTest::newRow("ar_white") << "ar" << int(AppTheme::white);
        QTest::newRow("de_blue") << "de" << int(AppTheme::blue);
    }
    void pages()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        // Starts with an underscore so that it can be put straight after each picture name.
        const QString suffix = QLatin1Char('_') + language + QLatin1Char('_') + ThemeProvider::themeName(AppTheme(theme)).toLower();
        UpdateServer server;
        QVERIFY(server.start(QStringLiteral("127.0.17.50")));
        // Served before the rig exists, because the tab finds the update without a click and the
        // mark is waited for below.
        server.serve(updateDoc(QStringLiteral("1.3.0"), 9));
        QVERIFY(S::activate(language));
        SettingsRig rig{AppTheme(theme)};
        // The rig's locale provider is set as well as the active language, so both agree for the
        // widgets of this row.
        rig.locale.setLocale(AppLocale{language, {}, {}});
        QTRY_VERIFY_WITH_TIMEOUT(rig.screen()->isUpdateAvailable(), vhtest::waitBudget(4000));
        save(rig.window.get(), QStringLiteral("settings_tab_dot") + suffix);
        // The blue and white English rows skip these two pages; the dark English, Chinese, Arabic
        // and German rows take them.
        if (language != QLatin1String("en") || theme == int(AppTheme::dark)) {
            // The pages.
            rig.screen()->languageRow()->click();
            QTRY_VERIFY(rig.top<LanguageSettingsScreen>());
            save(rig.window.get(), QStringLiteral("settings_language") + suffix);
            rig.tab()->pop();
            // The page has to finish leaving before the next row of the tab is clicked.
            vhtest::untilStill(rig.window.get());
            rig.screen()->themeRow()->click();
            QTRY_VERIFY(rig.top<ThemeSettingsScreen>());
            save(rig.window.get(), QStringLiteral("settings_theme") + suffix);
            rig.tab()->pop();
            vhtest::untilStill(rig.window.get());
        }
        // The version page while it checks.
        server.fake.answer(QString::fromLatin1(VersionService::kDocumentPath), 200, updateDoc(QStringLiteral("1.1.1"), 1), 3000);
        rig.screen()->versionRow()->click();
        QTRY_VERIFY(rig.top<AppVersionScreen>());
        vhtest::untilStill(rig.window.get());
        rig.top<AppVersionScreen>()->updateRow()->click();
        // The answer set above is held back for 3000 ms, and the picture has to be taken within
        // that time. The spinner is part of it.
        save(rig.window.get(), QStringLiteral("settings_version_checking") + suffix, vhtest::Spinners::stay);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.top<AppVersionScreen>()->isChecking(), vhtest::waitBudget(8000));
        rig.tab()->pop();
        // The server now offers 1.1.1 in place of 1.3.0, so the finished check takes the mark away
        // and the tab can be pictured without it.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.screen()->isUpdateAvailable(), vhtest::waitBudget(8000));
        save(rig.window.get(), QStringLiteral("settings_tab") + suffix);

        // The update dialog, plain and forced.
        RouteFuture plain = UpdateDialog::show(rig.screen(), data(false), false);
        QTRY_VERIFY(rig.window->findChild<UpdateDialog *>());
        save(rig.window.get(), QStringLiteral("settings_update_dialog") + suffix);
        rig.window->findChild<UpdateDialog *>()->laterButton()->click();
        // The route completes when the dialog is dismissed. Waiting for this and for a still
        // window keeps the search for the forced dialog from finding the plain one.
        QTRY_VERIFY(plain.isCompleted());
        vhtest::untilStill(rig.window.get());
        UpdateDialog::show(rig.screen(), data(true), true);
        QTRY_VERIFY(rig.window->findChild<UpdateDialog *>());
        save(rig.window.get(), QStringLiteral("settings_update_forced") + suffix);
        // The forced dialog is closed through the root navigator, not with a button as the plain
        // one was.
        rig.root->pop();
        vhtest::untilStill(rig.window.get());

        // The feedback page: idle, sending, counting down.
        QTemporaryDir dir;
        // A new file for each row, so a cooldown stored by an earlier row cannot keep Submit
        // disabled.
        PreferencesUtils prefs(dir.filePath(QStringLiteral("p.ini")));
        DiagnosticLogService logs;
        logs.initialize(dir.filePath(QStringLiteral("logs")));
        logs.record(QStringLiteral("INFO"), QStringLiteral("shot"));
        vhtest::TestCertificates certs;
        vhtest::SupportHttpsFake support;
        QVERIFY(certs.make(QStringLiteral("127.0.17.51")));
        QVERIFY(support.start(QStringLiteral("127.0.17.51"), certs.path(QStringLiteral("selfa.pem")), certs.path(QStringLiteral("selfa.key"))));
        // The delay of 1500 ms keeps the page in its sending state long enough for the picture
        // below.
        support.answer(QStringLiteral("/api/mobile-app/feedback"), 200, QStringLiteral(R"({"success":true,"feedback_id":"1","ticket_no":"VH-7"})"), 1500);
        MobileFeedbackDependencies deps;
        deps.service.host = support.address();
        deps.service.port = support.port();
        deps.service.pinnedCertificate = certs.writePin(QStringLiteral("selfa"));
        deps.service.preferences = &prefs;
        deps.service.logs = &logs;
        deps.preferences = &prefs;
        rig.mdns.setState(ServiceInfo{.name = QStringLiteral("Den"), .address = QStringLiteral("127.0.17.52"), .port = 5000, .sn = QStringLiteral("SHOT-1")},
                          false, true, true);
        AppNavigator::push(rig.screen(), [deps] { return new MobileFeedbackScreen(deps); },
                           AppPushOptions().withBottomBarBehavior(BottomBarBehavior::hidden));
        QTRY_VERIFY(rig.top<MobileFeedbackScreen>());
        MobileFeedbackScreen *page = rig.top<MobileFeedbackScreen>();
        save(rig.window.get(), QStringLiteral("settings_feedback") + suffix);
        // The fake is given an answer for the feedback path only, so attaching logs is switched
        // off before sending.
        page->attachLogsRow()->switchButton()->click();
        page->contentField()->setPlainText(QStringLiteral("The player stops after every second song in the queue."));
        page->submitButton()->click();
        // Makes sure that sending has begun; the picture then has to come before the delayed
        // answer.
        QTRY_VERIFY(page->isSubmitting());
        save(rig.window.get(), QStringLiteral("settings_feedback_sending") + suffix, vhtest::Spinners::stay);
        // The countdown begins only after the answer, so the last picture waits for the end of
        // sending.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isSubmitting(), vhtest::waitBudget(8000));
        save(rig.window.get(), QStringLiteral("settings_feedback_countdown") + suffix);
    }
};
VH_TEST_CLASS(SettingsScreenshotsTest)

#include "settings_screenshots_test.moc"

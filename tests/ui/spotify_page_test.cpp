/*
 * Checks how the user's own music apps are opened and how the Spotify page reacts, with a fake URL
 * launcher in place of the desktop. The fake and the DacExternalAppLauncher on top of it serve the
 * whole class, while init() empties the fake's lists and cleanup() destroys the window. A page
 * test first decides which addresses open, then calls openPage(), which returns once the page's
 * first check has ended. It then clicks buttons and compares the recorded addresses and the snack
 * bar text.
 */
#include "blesetup/services/dac_external_app_launcher.h"
#include "core/config/app_config.h"
#include "core/platform/lifecycle_source.h"
#include "core/platform/platform_plugins.h"
#include "core/platform/url_launcher_plugin.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "screens/discover/spotify_authorization_screen.h"
#include "kit/widgets/common/snack_bar.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

// A desktop whose handlers the test decides: the addresses it can open and those it opens.
class SchemeLauncherFake : public UrlLauncherPlugin {
public:
    bool isAvailable() const override { return true; }
    // Records the question even when the answer is no, so a test can compare the order in which
    // forms were tried. The refusing list is not consulted here: an address on both lists is
    // reported as openable and still fails in launch().
    bool canLaunch(const QUrl &url) const override
    {
        asked << url.toString();
        return openable.contains(url.toString());
    }
    bool launch(const QUrl &url) override
    {
        launched << url.toString();
        return openable.contains(url.toString()) && !refusing.contains(url.toString());
    }
    void reset()
    {
        openable.clear();
        refusing.clear();
        asked.clear();
        launched.clear();
    }
    QStringList openable;
    QStringList refusing;
    // Mutable because canLaunch() is const and still has to record.
    mutable QStringList asked;
    QStringList launched;
};

// Runs a nested event loop until the task ends, so a plain test function can use its result at
// once.
bool await(QCoro::Task<bool> task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace

// Opening the user's own Spotify and TIDAL apps from the DAC pages, and the Spotify page.
class SpotifyPageTest : public QObject {
    Q_OBJECT
    SchemeLauncherFake fake;
    std::unique_ptr<DacExternalAppLauncher> launcher;
    std::unique_ptr<QWidget> window;
    LifecycleSource lifecycle;
    QPointer<SpotifyAuthorizationScreen> page;
    int backs = 0;

    // Empty when there is no snack bar at all; with several, the last child found counts.
    QString barText() const
    {
        const QList<SnackBar *> bars = window->findChildren<SnackBar *>();
        return bars.isEmpty() ? QString() : bars.constLast()->message();
    }
    // The fake's lists must be set before this call, since the page's first check reads them.
    void openPage(int width = 402)
    {
        window = std::make_unique<QWidget>();
        window->resize(width, 800);
        AppScope::publish(window.get(), &lifecycle);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page = new SpotifyAuthorizationScreen([this] { ++backs; }, launcher.get(), window.get());
        layout->addWidget(page);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Until the check ends, the main button's text is not settled.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isCheckPending(), vhtest::waitBudget(2000));
    }

private Q_SLOTS:
    // The locale is fixed to English because the tests compare button texts as literals.
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        PlatformPlugins::set(PluginKind::UrlLauncher, &fake);
        launcher = std::make_unique<DacExternalAppLauncher>(&fake);
    }
    // The registered pointer leads to a member of this object, so it is withdrawn before the
    // object goes.
    void cleanupTestCase() { PlatformPlugins::set(PluginKind::UrlLauncher, nullptr); }
    void init()
    {
        fake.reset();
        backs = 0;
    }
    // The page goes with its window here, while the launcher and the lifecycle source it was given
    // still exist.
    void cleanup() { window.reset(); }

    void launcherTriesEachForm()
    {
        // Spotify known only under its bare form: both operations succeed on the second try.
        fake.openable = {QStringLiteral("spotify:")};
        QVERIFY(await(launcher->isSpotifyInstalled()));
        QCOMPARE(fake.asked, (QStringList{QStringLiteral("spotify://"), QStringLiteral("spotify:")}));
        QVERIFY(await(launcher->openSpotify()));
        QCOMPARE(fake.launched, (QStringList{QStringLiteral("spotify://"), QStringLiteral("spotify:")}));
        // No TIDAL: false after both forms.
        fake.launched.clear();
        // Neither TIDAL form is openable, so both are tried before the answer is false.
        QVERIFY(!await(launcher->openTidal()));
        QCOMPARE(fake.launched, (QStringList{QStringLiteral("tidal://"), QStringLiteral("tidal:")}));
        // The download page comes from its setting: a web page whose path is /download/.
        const QUrl store(AppConfig::value(ConfigKeys::spotifyDownloadUrl));
        QCOMPARE(store.scheme(), QStringLiteral("https"));
        QCOMPARE(store.path(), QStringLiteral("/download/"));
        fake.launched.clear();
        QVERIFY(!await(launcher->openSpotifyStore()));
        fake.openable = {store.toString()};
        QVERIFY(await(launcher->openSpotifyStore()));
        // The address appears twice because launch() also records the attempt that failed.
        QCOMPARE(fake.launched, (QStringList{store.toString(), store.toString()}));
    }

    void withoutSpotifyTheButtonGetsIt()
    {
        const QString store = AppConfig::value(ConfigKeys::spotifyDownloadUrl);
        // With only the store page openable, both Spotify forms fail the check and the button
        // offers the download.
        fake.openable = {store};
        openPage();
        QCOMPARE(page->mainButton()->text(), QStringLiteral("GET SPOTIFY FREE"));
        QVERIFY(page->mainButton()->isEnabled());
        page->mainButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(fake.launched.contains(store), vhtest::waitBudget(2000));
        QVERIFY(barText().isEmpty());
        // A store page that does not open says so.
        fake.refusing = {store};
        page->mainButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(barText(), S::of(page).spotifyOpenStoreFailed(), vhtest::waitBudget(2000));
    }

    void installedMeanwhileIsFoundOnReturn()
    {
        openPage();
        // value_or(true) makes a missing result fail as well: the check must have finished and
        // answered no.
        QVERIFY(!page->spotifyInstalled().value_or(true));
        fake.openable = {QStringLiteral("spotify://")};
        // The app appears while the page is hidden; coming back to the front is what must trigger
        // a new check, as nothing is clicked before the text changes.
        lifecycle.report(AppLifecycleState::hidden);
        lifecycle.report(AppLifecycleState::resumed);
        QTRY_COMPARE_WITH_TIMEOUT(page->mainButton()->text(), QStringLiteral("OPEN SPOTIFY APP"), vhtest::waitBudget(2000));
        page->mainButton()->click();
        // The whole list is compared, so the bare form must not be tried once the first form has
        // opened.
        QTRY_COMPARE_WITH_TIMEOUT(fake.launched, QStringList{QStringLiteral("spotify://")}, vhtest::waitBudget(2000));
        // Found but refusing to open: checked again, and the message says so.
        fake.refusing = {QStringLiteral("spotify://")};
        // The first form is still found but now refuses to launch, and the bare form is not
        // openable, so both attempts fail.
        fake.openable = {QStringLiteral("spotify://")};
        page->mainButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(barText(), S::of(page).spotifyNotInstalled(), vhtest::waitBudget(2000));
        // Leaves no check pending when cleanup() destroys the window.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isCheckPending(), vhtest::waitBudget(2000));
    }

    void connectPageAndBack()
    {
        openPage();
        const QString connect = AppConfig::value(ConfigKeys::spotifyConnectUrl);
        page->learnMoreButton()->click();
        // Compared without waiting, so the launch has to happen within the click itself; only the
        // message may come later. Nothing is openable in this test, hence the failure text.
        QCOMPARE(fake.launched, QStringList{connect});
        QTRY_COMPARE_WITH_TIMEOUT(barText(), S::of(page).spotifyOpenDetailsFailed(), vhtest::waitBudget(2000));
        page->backButton()->click();
        QCOMPARE(backs, 1);
    }

    void descriptionLinesAreSpacedOneAndAHalf()
    {
        openPage();
        auto *description = page->findChild<QLabel *>(QStringLiteral("spotify-description"));
        QVERIFY(description);
        const QString text = S::of(page).spotifyAuthorizationDescription();
        // A single line break means two lines, which the height check below counts on. At 1.5 each
        // they give 3; a wrapped third line would give about 4.5 and fail.
        QCOMPARE(text.count(u'\n'), 1);
        QCOMPARE(description->accessibleName(), text);
        // Two lines at 1.5 times the font's line height; single spacing would give about 2.
        const double lines = double(description->height()) / description->fontMetrics().height();
        QVERIFY2(lines > 2.7 && lines < 3.4, qPrintable(QString::number(lines)));
    }

    // The scale is width / 402 held between 0.84 and 1: 300 would give 0.75 and is raised to 0.84,
    // 500 is cut to 1, and 350 gives about 0.87. The logo does not simply follow that scale, since
    // 270 x 0.87 is about 235 while 262 is expected.
    void scaleAndLogo_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("logo");
        QTest::newRow("narrow") << 300.0 << 0.84 << 232.0;
        QTest::newRow("design") << 402.0 << 1.0 << 270.0;
        QTest::newRow("wide") << 500.0 << 1.0 << 270.0;
        QTest::newRow("between") << 350.0 << 350.0 / 402 << 262.0;
    }
    void scaleAndLogo()
    {
        QFETCH(double, width);
        QFETCH(double, scale);
        QFETCH(double, logo);
        // QCOMPARE compares doubles with a tolerance, so the quotient in the table need not match
        // to the last bit.
        QCOMPARE(SpotifyAuthorizationScreen::scaleFor(width), scale);
        QCOMPARE(SpotifyAuthorizationScreen::logoWidthFor(width), logo);
    }
};

VH_TEST_CLASS(SpotifyPageTest)
#include "spotify_page_test.moc"

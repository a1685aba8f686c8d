/*
 * Photographs the Discover screen and the pages reached from it in a real window, one PNG per
 * language, theme and state. Both test classes take their rows from the same table, open a fresh
 * window with a root navigator, push the page as a route, wait for it to settle and then save the
 * picture. The first class talks to a simulated player over HTTP, while the second hands its pages
 * prepared providers. The pictures are not compared with references; a shot fails when the page
 * misses its expected state or comes out nearly blank. The active language outlives a test, so
 * both classes put English back at the end.
 */
#include "blesetup/services/dac_external_app_launcher.h"
#include "core/platform/platform_plugins.h"
#include "core/platform/url_launcher_plugin.h"
#include "generated/l10n/app_localizations.h"
#include "kugoumusic/data/services/kugou_entry_content_service.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/discover/discover_app_tile.h"
#include "screens/discover/discover_screen.h"
#include "screens/discover/spotify_authorization_screen.h"
#include "screens/home/quick_apps_management_screen.h"
#include "screens/library/music_library_recent_lists_screen.h"
#include "kit/widgets/common/segmented_tab_bar.h"
#include "providers/dac_device_provider.h"
#include "providers/quick_apps_provider.h"
#include "providers/theme_provider.h"

#include "support/coro_test.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include "device_simulator.h"
#include "now_playing_sim_rig.h"
#include "sim_storage_routes.h"
#include "support/shot_png.h"

#include <QtGui/QPainter>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {

// Serves both classes: as the simulated player's app storage and as the list behind the quick-apps
// provider. "install" is the text "true" or "false", not a JSON boolean. Tidal has to stay
// installed under stream_app, because the launch shots click its tile and the stored quick app
// refers to it by name.
const char *kApps = R"({
    "vlm_music_app": [{"app_name": "Velmora Radio", "install": "true"}, {"app_name": "Apple Music", "install": "true"},
                      {"app_name": "网易云音乐", "install": "true"}, {"app_name": "酷狗音乐", "install": "true"}],
    "stream_app": [{"app_name": "网易云音乐", "install": "true"}, {"app_name": "Tidal", "install": "true"},
                   {"app_name": "Qobuz", "install": "false"}, {"app_name": "QQ音乐HD", "install": "true"},
                   {"app_name": "芒果TV", "install": "true"}],
    "netfile_app": [{"app_name": "百度网盘", "install": "false"}, {"app_name": "WebDAV", "install": "false"},
                    {"app_name": "OneDrive", "install": "false"}],
    "video_app": []
})";

// The shell's home picture behind a tab page, as the app shows it.
class Backdrop : public QWidget {
protected:
    // Qt paints child widgets after their parent, so the picture shows through wherever the page
    // on top leaves its background transparent.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintHomeBackground(painter, this);
    }
};

class LabelService : public KugouEntryContentService {
public:
    // Finishes without a network request. The text must not be empty, since shots() waits for a
    // non-empty entry label before its first picture.
    QCoro::Task<QString> fetchEntryContent() override { co_return QStringLiteral("Hi-Res"); }
};

// A launcher that works but finds nothing to open: it reports itself available and then refuses
// every URL. That differs from a platform with no launcher, where isAvailable() would be false.
class NoApps : public UrlLauncherPlugin {
public:
    bool isAvailable() const override { return true; }
    bool canLaunch(const QUrl &) const override { return false; }
    bool launch(const QUrl &) override { return false; }
};

// Samples every seventh pixel in both directions and wants at least three different colours, so a
// plain or two-coloured picture fails. At 402 x 800 pixels that is 58 columns by 115 rows, 6670
// samples. A failing QVERIFY returns from this helper, not from the calling test, which carries on
// with its next step although it is already marked as failed.
void save(QWidget *widget, const QString &name)
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/discover"));
    QDir().mkpath(dir);
    const QImage image = widget->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    QVERIFY2(colours.size() > 2, qPrintable(name + QStringLiteral(" rendered empty")));
    QVERIFY(vhtest::saveShot(image, QDir(dir).filePath(name + QStringLiteral(".png"))));
}

// Three languages times three themes give nine rows. The theme travels as an int and is cast back
// to AppTheme in the tests, which build their file suffix from the same language and theme pair as
// the row name.
void addShotRows()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("theme");
    for (const char *lang : {"en", "zh", "ar"})
        for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
            QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(t).toLower()))
                << QString::fromLatin1(lang) << int(t);
}

// One window per shot: the theme published, the language's direction, a root navigator.
struct ShotWindow {
    std::unique_ptr<Backdrop> window = std::make_unique<Backdrop>();
    ThemeProvider theme;
    // Owned by the window through Qt parentage; null until open() has run.
    Navigator *root = nullptr;

    // Call it once per ShotWindow: it creates a layout on the window, and a widget accepts just
    // one. Returns false when the window is not exposed in time, and a grab after that would prove
    // nothing.
    bool open(AppTheme t, const QString &language)
    {
        theme.setTheme(t);
        window->setLayoutDirection(language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        // Published before a page exists, so that pages pushed later can find the theme through
        // their ancestors.
        AppScope::publish(window.get(), &theme);
        window->resize(402, 800);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }
};

} // namespace

// The Discover tab's three lists, with a launching tile, an entry badge and apps that are not
// installed, in three themes and in English, Chinese and Arabic.
class DiscoverScreenshotsTest : public QObject {
    Q_OBJECT
    NowPlayingSimRig rig{QStringLiteral("127.0.230.3")};

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(rig.start(devicesim::SimConfig(), &error), qPrintable(error));
        // The hook is shared state, so cleanupTestCase() resets it; otherwise screens built by
        // later test classes would get this label too.
        DiscoverScreenHooks::kugouEntryContent() = [] { return std::make_unique<LabelService>(); };
    }
    void cleanupTestCase()
    {
        rig.stop();
        DiscoverScreenHooks::resetToStandIns();
        S::activate(QStringLiteral("en"));
    }

    void shots_data() { addShotRows(); }
    // One screen walks through its three sub-tabs in order, and the app launch has to be over
    // before the third is chosen. Every shot follows a wait on the screen's own state, in most
    // cases with a short pause after it for repainting.
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        QVERIFY(S::activate(language));
        const QString suffix = u'_' + language + u'_' + ThemeProvider::themeName(AppTheme(theme)).toLower();
        rig.fresh();
        // Replacing the whole storage drops what the previous row left behind. It must come before
        // the app list is set, as it would wipe that too.
        rig.sim->storage() = devicesim::SimStorage();
        rig.sim->storage().apps = Json::parse(kApps);
        ShotWindow shot;
        QVERIFY(shot.open(AppTheme(theme), language));
        // Null until the route's builder has run, and null again if the page is deleted. The waits
        // therefore test the pointer before they call anything on it.
        QPointer<DiscoverScreen> screen;
        MdnsDeviceProvider *c = rig.connection.get();
        shot.root->push(new AppPageRoute([&screen, c]() -> QWidget * {
            screen = new DiscoverScreen(c, nullptr);
            return screen;
        }));
        QTRY_VERIFY_WITH_TIMEOUT(screen && screen->library() && !screen->isLoading() && !shot.root->isTransitionRunning(),
                                 vhtest::waitBudget(5000));
        // The entry label comes from its own coroutine and is not covered by isLoading(), hence a
        // second wait.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->kugouEntryLabel().isEmpty(), vhtest::waitBudget(2000));
        QTest::qWait(30);
        save(shot.window.get(), QStringLiteral("discover_streaming") + suffix);

        screen->_selectDiscoverTab(1);
        QTRY_COMPARE_WITH_TIMEOUT(screen->currentSubTab(), 1, vhtest::waitBudget(2000));
        QTest::qWait(400);
        // A launch the player takes its time over: the tile's veil, then the loading dialog.
        rig.sim->http().setFault(QStringLiteral("/music/command"), devicesim::Fault::delayedHead(1500));
        static_cast<DiscoverAppTile *>(screen->tileFor(DiscoverScreen::SubTab::apps, QStringLiteral("Tidal")))->click();
        QTRY_VERIFY_WITH_TIMEOUT(screen->isLaunching(QStringLiteral("Tidal")), vhtest::waitBudget(2000));
        save(shot.window.get(), QStringLiteral("discover_apps_launching") + suffix);
        QTest::qWait(250);
        save(shot.window.get(), QStringLiteral("discover_launch_dialog") + suffix);
        // Launch flag, dialog and route transition end separately. Waiting for all three keeps the
        // dialog out of the next tab's picture, and the longer budget covers the delayed answer.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLaunching(QStringLiteral("Tidal")) && !screen->isLoadingDialogOpen()
                                     && !shot.root->isTransitionRunning(),
                                 vhtest::waitBudget(6000));
        rig.sim->http().clearFaults();

        screen->_selectDiscoverTab(2);
        QTRY_COMPARE_WITH_TIMEOUT(screen->currentSubTab(), 2, vhtest::waitBudget(2000));
        QTest::qWait(400);
        save(shot.window.get(), QStringLiteral("discover_cloud") + suffix);
    }
};

// The DAC page, the Spotify page and the quick-apps page in three themes and three languages.
class DiscoverPagesScreenshotsTest : public QObject {
    Q_OBJECT
    NoApps noApps;

private Q_SLOTS:
    void initTestCase() { PlatformPlugins::set(PluginKind::UrlLauncher, &noApps); }
    void cleanupTestCase()
    {
        // The registry was given the address of a member of this object, so it has to let go
        // before the object is destroyed.
        PlatformPlugins::set(PluginKind::UrlLauncher, nullptr);
        S::activate(QStringLiteral("en"));
    }

    void shots_data() { addShotRows(); }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        QVERIFY(S::activate(language));
        const QString suffix = u'_' + language + u'_' + ThemeProvider::themeName(AppTheme(theme)).toLower();
        {
            // Declared before the window, so it is destroyed after it: the page keeps a plain
            // pointer to the provider. The enclosing block also closes this window before the
            // quick-apps one opens.
            DacDeviceProvider dac;
            dac.setState(false, std::nullopt, true);
            ShotWindow shot;
            QVERIFY(shot.open(AppTheme(theme), language));
            QPointer<DiscoverScreen> screen;
            DacDeviceProvider *d = &dac;
            shot.root->push(new AppPageRoute([&screen, d]() -> QWidget * {
                // With no player connection and a DAC provider the screen goes into its DAC mode;
                // the other class passes the opposite pair.
                screen = new DiscoverScreen(nullptr, d);
                return screen;
            }));
            QTRY_VERIFY_WITH_TIMEOUT(screen && screen->mode() == DiscoverScreen::Mode::dac && !shot.root->isTransitionRunning(),
                                     vhtest::waitBudget(3000));
            QTest::qWait(30);
            save(shot.window.get(), QStringLiteral("dac_page") + suffix);
            screen->_openSpotifyAuthorization();
            // The page starts with a check still running, so the picture waits for the answer
            // instead of catching the pending state.
            QTRY_VERIFY_WITH_TIMEOUT(screen->spotifyPage() && !screen->spotifyPage()->isCheckPending(), vhtest::waitBudget(3000));
            QTest::qWait(30);
            save(shot.window.get(), QStringLiteral("spotify_page") + suffix);
        }
        {
            // One saved quick app, matching an installed entry of the list. The provider reads it
            // by reference, so it is declared first and outlives the provider.
            QStringList stored{QStringLiteral(R"({"category":"apps","appName":"Tidal"})")};
            const Json list = Json::parse(kApps);
            // The inner lambda is the coroutine and takes the list as a parameter, because
            // parameters are kept in the coroutine frame while captures stay in the lambda object,
            // which may be gone before the body ends. The last callback accepts a save and stores
            // nothing.
            QuickAppsProvider provider([list]() -> QCoro::Task<std::optional<Json>> { return [](Json l) -> QCoro::Task<std::optional<Json>> { co_return l; }(list); },
                                       [&stored]() { return stored; }, [](const QStringList &) { return true; });
            ShotWindow shot;
            QVERIFY(shot.open(AppTheme(theme), language));
            QPointer<QuickAppsManagementScreen> page;
            QuickAppsProvider *p = &provider;
            shot.root->push(new AppPageRoute([&page, p]() -> QWidget * {
                page = new QuickAppsManagementScreen(p);
                return page;
            }));
            QTRY_VERIFY_WITH_TIMEOUT(page && page->body() == QuickAppsManagementScreen::Body::list && !shot.root->isTransitionRunning(),
                                     vhtest::waitBudget(3000));
            QTest::qWait(30);
            save(shot.window.get(), QStringLiteral("quick_apps") + suffix);
        }
    }
};

VH_TEST_CLASS(DiscoverScreenshotsTest)
VH_TEST_CLASS(DiscoverPagesScreenshotsTest)
#include "discover_screenshots_test.moc"

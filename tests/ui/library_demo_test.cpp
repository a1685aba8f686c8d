#include "root_test_support.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/navigator.h"
#include "presentation/screens/library/genre_list_screen.h"
#include "presentation/screens/library/horizontal_snap_row.h"
#include "presentation/screens/library/library_home_entry.h"
#include "presentation/screens/library/music_library_overview_tab.h"
#include "presentation/screens/library/music_management_page.h"
#include "presentation/screens/library/recent_played_list_screen.h"
#include "presentation/screens/shell/main_tab_view.h"
#include "presentation/widgets/music/smooth_list_view.h"
#include "presentation/widgets/music/song_list_model.h"
#include "sim_demo_state.h"
#include "sim_music_routes.h"
#include "support/coro_test.h"
#include "support/test_support.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>

using namespace std::chrono_literals;
using namespace roottest;

namespace {

const QString kDemoHost = QStringLiteral("127.0.0.91");

MainTabView *shellOf(MyApp *app)
{
    Route *top = app->rootNavigator()->currentRoute();
    if (!top || !top->page())
        return nullptr;
    if (auto *shell = qobject_cast<MainTabView *>(top->page()))
        return shell;
    return top->page()->findChild<MainTabView *>();
}

// The page on top of the navigator that holds the widget.
template <class Page>
Page *topPage(QWidget *inside)
{
    Navigator *navigator = Navigator::of(inside);
    if (!navigator || navigator->isTransitionRunning() || !navigator->currentRoute())
        return nullptr;
    return qobject_cast<Page *>(navigator->currentRoute()->page());
}

} // namespace

// The library as the demo shows it: the whole app started against the demo's player, the user
// opens the music library from Home, sees the overview, the genres and one genre's songs, goes
// back and opens the recently played list.
class LibraryDemoTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    QCoro::Task<> demoBody()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kDemoHost, 5000, QStringLiteral("VX-100"),
                                      QStringLiteral("VLM0000091"));
        RootRig rig(fastTimings(), true);
        MyApp *app = rig.app;
        MainTabView *shell = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (shell = shellOf(app)) != nullptr; }, 20s));
        VH_CO_VERIFY(co_await waitFor([&] { return app->isHttpMainPathUsable(); }, 15s));
        VH_CO_VERIFY(co_await waitFor([&] { return !app->isConnectingDialogVisible(); }, 5s));
        LibraryHomeEntry *home = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (home = qobject_cast<LibraryHomeEntry *>(shell->tabRootPage(MainTabView::home))); }, 5s));

        // Home → the music library, which opens on its overview.
        home->libraryCard()->click();
        MusicManagementPage *library = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (library = topPage<MusicManagementPage>(home)) != nullptr; }, 5s));
        VH_CO_VERIFY(co_await waitFor([&] {
            MusicLibraryOverviewTab *tab = library->overviewTab();
            return tab && tab->hasLoadedOnce() && tab->shownView() == MusicLibraryOverviewTab::View::content;
        }, 10s));
        VH_CO_VERIFY(library->overviewTab()->statValue(0) == QString::number(m_sim->library().size()));
        VH_CO_VERIFY(library->overviewTab()->shelf(0)->count() > 0);

        // The genres tab, and a tap on its first card opens that genre's songs.
        library->selectTab(MusicManagementPage::genres);
        GenreListScreen *genres = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (genres = library->genresTab()) && genres->isVisible(); }, 5s));
        co_await QCoro::sleepFor(200ms);
        QTest::mouseClick(genres->grid()->viewport(), Qt::LeftButton, {}, genres->cardRect(0).center());
        GenreSongsScreen *genre = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (genre = topPage<GenreSongsScreen>(home)) != nullptr; }, 5s));
        VH_CO_VERIFY(co_await waitFor([&] { return genre->shownView() == LibrarySongPage::View::content && !genre->isPrefetching(); }, 10s));
        VH_CO_COMPARE(genre->params().jsonKey, QStringLiteral("Pop"));
        VH_CO_VERIFY(genre->songs()->rowCount() > 0);

        // Back twice to Home, then the recently played list.
        Navigator::of(genre)->maybePop();
        VH_CO_VERIFY(co_await waitFor([&] { return topPage<MusicManagementPage>(home) == library; }, 5s));
        // Back off the genres tab returns to the overview first; the next back leaves the page.
        QPointer<MusicManagementPage> leaving(library);
        Navigator::of(library)->maybePop();
        VH_CO_VERIFY(co_await waitFor([&] { return library->overviewTab()->isVisible(); }, 5s));
        Navigator::of(library)->maybePop();
        VH_CO_VERIFY(co_await waitFor([&] { return !leaving || !leaving->isVisible(); }, 5s));
        co_await QCoro::sleepFor(400ms);
        home->recentPlayedCard()->click();
        RecentPlayedListScreen *recent = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (recent = topPage<RecentPlayedListScreen>(home)) != nullptr; }, 5s));
        VH_CO_VERIFY(co_await waitFor([&] { return recent->shownView() == RecentPlayedListScreen::View::list; }, 10s));
        VH_CO_COMPARE(int(recent->records().size()), int(devicesim::demo::recentSongs().size()));
        co_await QCoro::sleepFor(300ms);
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/ui"));
        QDir().mkpath(dir);
        VH_CO_VERIFY(rig.window->grab().save(QDir(dir).filePath(QStringLiteral("library_demo_recent_played.png"))));
        // The removal probe runs after the first page; let it end before the window goes.
        co_await QCoro::sleepFor(500ms);
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kDemoHost);
        config.name = QStringLiteral("Velmora Player");
        config.model = QStringLiteral("VX-100");
        config.sn = QStringLiteral("VLM0000091");
        config.songs = 200;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        devicesim::demo::apply(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }
    void cleanupTestCase() { m_sim.reset(); }

    void demoWalkToLibrary() { vhtest::runCoro([this]() -> QCoro::Task<> { return demoBody(); }, 60000); }
};

VH_TEST_CLASS(LibraryDemoTest)

#include "library_demo_test.moc"

/*
 * Walks the complete app through the library against a simulated player on a loopback address.
 * initTestCase starts the simulator with the demo data, and demoBody then stores that player as
 * the last connected one, builds the app and drives one long session. Each step starts from the
 * page the previous step left on the navigator, so the order of the steps matters. After an
 * action, the body polls with waitFor until the app reaches the expected state before it reads
 * from or clicks on a page. The last step checks the new section order in the provider, in the
 * stored preferences and on Home.
 */
#include "root_test_support.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "screens/library/genre_list_screen.h"
#include "screens/library/horizontal_snap_row.h"
#include "screens/home/home_screen.h"
#include "screens/home/home_section_editor_screen.h"
#include "screens/library/music_library_overview_tab.h"
#include "screens/library/music_management_page.h"
#include "screens/library/recent_played_list_screen.h"
#include "screens/shell/main_tab_view.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "kit/widgets/music/song_list_model.h"
#include "providers/home_sections_provider.h"
#include "kit/widgets/common/common_app_bar.h"
#include "kit/widgets/home/home_music_library_card.h"
#include "sim_demo_state.h"
#include "sim_music_routes.h"
#include "support/coro_test.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>

using namespace std::chrono_literals;
using namespace roottest;

namespace {

// The simulator listens on this address and the saved device points to it, so both uses must stay
// the same for the app to connect.
const QString kDemoHost = QStringLiteral("127.0.0.91");

// The page on top of the navigator that holds the widget.
template <class Page>
Page *topPage(QWidget *inside)
{
    // Returns null during a transition, without a current route, or when the top page has another
    // type. Callers can therefore poll it, and a non-null result means that the wanted page has
    // settled on top.
    Navigator *navigator = Navigator::of(inside);
    if (!navigator || navigator->isTransitionRunning() || !navigator->currentRoute())
        return nullptr;
    return qobject_cast<Page *>(navigator->currentRoute()->page());
}

} // namespace

// The library as the demo shows it: the whole app started against the demo's player lands on
// Home with the player's summary; the user opens the music library from Home's library card, sees
// the overview, the genres and one genre's songs, goes back, opens the recently played list, and
// moves a section in the section editor, which is stored.
class LibraryDemoTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    QCoro::Task<> demoBody()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        // Saved before the rig is built, so the app finds the record when it starts. Name,
        // address, model and serial number repeat the values initTestCase gives the simulator.
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kDemoHost, 5000, QStringLiteral("VX-100"),
                                      QStringLiteral("VLM0000091"));
        RootRig rig(fastTimings(), true);
        MyApp *app = rig.app;
        MainTabView *shell = nullptr;
        const bool ok1 = co_await waitFor([&] { return (shell = shellOf(app)) != nullptr; }, 20s);
        VH_CO_VERIFY(ok1);
        const bool ok2 = co_await waitFor([&] { return app->isHttpMainPathUsable(); }, 15s);
        VH_CO_VERIFY(ok2);
        // The dialog has to be gone before the clicks that follow, even if the HTTP path is
        // already usable.
        const bool ok3 = co_await waitFor([&] { return !app->isConnectingDialogVisible(); }, 5s);
        VH_CO_VERIFY(ok3);
        HomeScreen *home = nullptr;
        const bool ok4 = co_await waitFor([&] { return (home = qobject_cast<HomeScreen *>(shell->tabRootPage(MainTabView::home))); }, 5s);
        VH_CO_VERIFY(ok4);
        // Home shows the player's summary.
        const bool ok5 = co_await waitFor([&] { return home->hasLoadedOnce() && !home->recentRecords().isEmpty() && !home->isRefreshRunning(); }, 15s);
        VH_CO_VERIFY(ok5);

        // Home → the music library, which opens on its overview.
        HomeMusicLibraryCard *card = nullptr;
        // The lookup is repeated on each poll because the card may not exist yet when the wait
        // begins.
        const bool ok6 = co_await waitFor([&] { return (card = home->findChild<HomeMusicLibraryCard *>()) && card->isVisible(); }, 5s);
        VH_CO_VERIFY(ok6);
        card->click();
        MusicManagementPage *library = nullptr;
        // Home stays on the same navigator as the pages opened from it, so it serves as the anchor
        // for looking up the top page throughout the walk.
        const bool ok7 = co_await waitFor([&] { return (library = topPage<MusicManagementPage>(home)) != nullptr; }, 5s);
        VH_CO_VERIFY(ok7);
        const bool ok8 = co_await waitFor([&] {
            MusicLibraryOverviewTab *tab = library->overviewTab();
            return tab && tab->hasLoadedOnce() && tab->shownView() == MusicLibraryOverviewTab::View::content;
        }, 10s);
        VH_CO_VERIFY(ok8);
        // Compared with the simulator's current library size rather than a number, so the check
        // follows whatever the demo setup put there.
        VH_CO_VERIFY(library->overviewTab()->statValue(0) == QString::number(m_sim->library().size()));
        VH_CO_VERIFY(library->overviewTab()->shelf(0)->count() > 0);

        // The genres tab, and a tap on its first card opens that genre's songs.
        library->selectTab(MusicManagementPage::genres);
        GenreListScreen *genres = nullptr;
        const bool ok9 = co_await waitFor([&] { return (genres = library->genresTab()) && genres->isVisible(); }, 5s);
        VH_CO_VERIFY(ok9);
        // Gives the tab time to lay out its grid, since the next click takes its position from the
        // first card's rectangle.
        co_await QCoro::sleepFor(200ms);
        QTest::mouseClick(genres->grid()->viewport(), Qt::LeftButton, {}, genres->cardRect(0).center());
        GenreSongsScreen *genre = nullptr;
        const bool ok10 = co_await waitFor([&] { return (genre = topPage<GenreSongsScreen>(home)) != nullptr; }, 5s);
        VH_CO_VERIFY(ok10);
        // Content can be on show while further pages are still being fetched, so the wait also
        // covers the prefetch.
        const bool ok11 = co_await waitFor([&] { return genre->shownView() == LibrarySongPage::View::content && !genre->isPrefetching(); }, 10s);
        VH_CO_VERIFY(ok11);
        VH_CO_COMPARE(genre->params().jsonKey, QStringLiteral("Pop"));
        VH_CO_VERIFY(genre->songs()->rowCount() > 0);

        // Back twice to Home, then the recently played list.
        Navigator::of(genre)->maybePop();
        // Compares with the earlier pointer, so the pop must uncover the same library page and not
        // a new one.
        const bool ok12 = co_await waitFor([&] { return topPage<MusicManagementPage>(home) == library; }, 5s);
        VH_CO_VERIFY(ok12);
        // Back off the genres tab returns to the overview first; the next back leaves the page.
        QPointer<MusicManagementPage> leaving(library);
        Navigator::of(library)->maybePop();
        const bool ok13 = co_await waitFor([&] { return library->overviewTab()->isVisible(); }, 5s);
        VH_CO_VERIFY(ok13);
        Navigator::of(library)->maybePop();
        // The page may be deleted or merely hidden after the pop. The QPointer turns null on
        // deletion, so the poll never touches a dead page.
        const bool ok14 = co_await waitFor([&] { return !leaving || !leaving->isVisible(); }, 5s);
        VH_CO_VERIFY(ok14);
        co_await QCoro::sleepFor(400ms);
        // The header button is looked up by its object name within the recent section, which keeps
        // other sections' headers out of the search.
        QAbstractButton *recentHeader = home->section(HomeSectionId::recent)->findChild<QAbstractButton *>(QStringLiteral("home-section-header"));
        VH_CO_VERIFY(recentHeader);
        recentHeader->click();
        RecentPlayedListScreen *recent = nullptr;
        const bool ok15 = co_await waitFor([&] { return (recent = topPage<RecentPlayedListScreen>(home)) != nullptr; }, 5s);
        VH_CO_VERIFY(ok15);
        // The page is on top before its records have arrived, so the list view is awaited
        // separately before the records are counted.
        const bool ok16 = co_await waitFor([&] { return recent->shownView() == RecentPlayedListScreen::View::list; }, 10s);
        VH_CO_VERIFY(ok16);
        VH_CO_COMPARE(int(recent->records().size()), devicesim::demo::recentRecordCount());
        co_await QCoro::sleepFor(300ms);
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/ui"));
        // The folder is created first, because saving a picture does not create missing folders.
        QDir().mkpath(dir);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("library_demo_recent_played.png"))));
        // The removal probe runs after the first page; let it end before the window goes.
        co_await QCoro::sleepFor(500ms);

        // Back to Home, then the section editor: recently played moves below the albums.
        QPointer<RecentPlayedListScreen> leavingRecent(recent);
        Navigator::of(recent)->maybePop();
        const bool ok17 = co_await waitFor([&] { return !leavingRecent || !leavingRecent->isVisible(); }, 5s);
        VH_CO_VERIFY(ok17);
        co_await QCoro::sleepFor(400ms);
        CommonAppBar *bar = home->findChild<CommonAppBar *>();
        VH_CO_VERIFY(bar && bar->editButton());
        bar->editButton()->click();
        HomeSectionEditorScreen *editor = nullptr;
        // Waits for the rows as well as the page, since moveRow below needs them to be there.
        const bool ok18 = co_await waitFor([&] { return (editor = topPage<HomeSectionEditorScreen>(home)) && editor->rowCount() == 5; }, 5s);
        VH_CO_VERIFY(ok18);
        // The second argument is a step, not a target row: row 2 moved by 1 ends at index 3, which
        // is where the checks below look for the recent section.
        editor->moveRow(2, 1);
        HomeSectionsProvider *sections = app->homeSectionsProvider();
        const bool ok19 = co_await waitFor([&] { return sections->items().at(3).id == HomeSectionId::recent; }, 5s);
        VH_CO_VERIFY(ok19);
        // The preferences keep one JSON text per section, and the comparison is on the exact text,
        // so key order and spacing count too.
        VH_CO_COMPARE(PreferencesUtils::instance().getHomeSectionsConfig().at(3), QStringLiteral("{\"id\":\"recent\",\"visible\":true}"));
        VH_CO_COMPARE(home->shownSections().at(3), HomeSectionId::recent);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("home_demo_section_editor.png"))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Fixes the language to English before any window is built.
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kDemoHost);
        config.name = QStringLiteral("Velmora Player");
        config.model = QStringLiteral("VX-100");
        config.sn = QStringLiteral("VLM0000091");
        config.songs = 200;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        // Routes and demo data are installed before start, so the player is complete when the
        // first request arrives.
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

/*
 * Runs the app against an in-process simulated player and walks it through one long coroutine,
 * demoBody(). The remembered device is saved before the app is built, and the walk then waits for
 * the HTTP path to come up without asking for a connection itself. Each step acts through a page's
 * own handler or button, polls with waitFor until the result shows, and stops the walk if it does
 * not. The steps depend on their order: the library page and its tab are found once and reused to
 * the end. Adding and deleting a folder are checked both in the tab and in the simulator.
 */
#include "root_test_support.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "screens/home/home_screen.h"
#include "screens/library/music_management_page.h"
#include "screens/scan_folders/add_folder_screen.h"
#include "screens/scan_folders/folder_music_list_screen.h"
#include "screens/scan_folders/scan_library_tab.h"
#include "screens/shell/main_tab_view.h"
#include "kit/widgets/home/home_music_library_card.h"
#include "kit/widgets/music/song_list_model.h"
#include "sim_demo_state.h"
#include "sim_music_routes.h"
#include "sim_scan_routes.h"
#include "support/coro_test.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>

using namespace std::chrono_literals;
using namespace roottest;

namespace {

const QString kScanFoldersDemoHost = QStringLiteral("127.0.62.5");

// Gives the page on top of the navigator that holds the widget, or null when the page has another
// type. It also gives null while a transition runs or the navigator is locked, so polling it waits
// for the page to arrive and for the navigator to come to rest.
template <class Page>
Page *topPage(QWidget *inside)
{
    Navigator *navigator = Navigator::of(inside);
    if (!navigator || navigator->isTransitionRunning() || AppNavigator::isTransitionLocked(navigator) || !navigator->currentRoute())
        return nullptr;
    return qobject_cast<Page *>(navigator->currentRoute()->page());
}

// Rows are looked up by path each time because a refresh, an added folder or a deleted one can
// shift them. The result is -1 when the path is not listed, so it has to be checked before it is
// used as an index.
int rowOfPath(const ScanLibraryTab *tab, const QString &path)
{
    for (int i = 0; i < tab->scanFolders().size(); ++i)
        if (tab->scanFolders().at(i).folderPath == path)
            return i;
    return -1;
}

} // namespace

// The scan folders as the demo shows them: the whole app against the demo's player, Home → the
// library → its Sources tab with folders in every state; a rescan that progresses live, a
// folder's songs, a local folder added through the pickers, and that folder deleted again.
class ScanFoldersDemoTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    QCoro::Task<> demoBody()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        // Host, model and serial match the simulator's config in initTestCase(). This has to come
        // before the RootRig below, which starts the app.
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kScanFoldersDemoHost, 5000, QStringLiteral("VX-100"),
                                      QStringLiteral("VLM0000625"));
        RootRig rig(fastTimings(), true);
        MyApp *app = rig.app;
        MainTabView *shell = nullptr;
        // The condition assigns the pointer it tests, so shell is set once the wait succeeds. The
        // later waits fill their page pointers the same way.
        const bool ok1 = co_await waitFor([&] { return (shell = shellOf(app)) != nullptr; }, 20s);
        VH_CO_VERIFY(ok1);
        const bool ok2 = co_await waitFor([&] { return app->isHttpMainPathUsable() && !app->isConnectingDialogVisible(); }, 15s);
        VH_CO_VERIFY(ok2);
        HomeScreen *home = nullptr;
        const bool ok3 = co_await waitFor([&] { return (home = qobject_cast<HomeScreen *>(shell->tabRootPage(MainTabView::home))); }, 5s);
        VH_CO_VERIFY(ok3);
        HomeMusicLibraryCard *card = nullptr;
        const bool ok4 = co_await waitFor([&] { return (card = home->findChild<HomeMusicLibraryCard *>()) && card->isVisible(); }, 10s);
        VH_CO_VERIFY(ok4);
        card->click();
        MusicManagementPage *library = nullptr;
        const bool ok5 = co_await waitFor([&] { return (library = topPage<MusicManagementPage>(home)) != nullptr; }, 5s);
        VH_CO_VERIFY(ok5);

        // The Sources tab lists the player's folders and its title counts them.
        library->selectTab(MusicManagementPage::sources);
        ScanLibraryTab *tab = nullptr;
        // The tab is searched for again on each poll, as it may not exist right after the
        // selection. Waiting for the refresh to end keeps the count below from being taken from a
        // half-loaded list.
        const bool ok6 = co_await waitFor([&] {
            tab = library->findChild<ScanLibraryTab *>();
            return tab && tab->isVisible() && !tab->isRefreshing() && tab->scanFolders().size() >= 4;
        }, 10s);
        VH_CO_VERIFY(ok6);
        // The expected number comes from the tab itself, so the title check holds however many
        // folders the demo state has.
        const int count = int(tab->scanFolders().size());
        VH_CO_VERIFY(library->_buildPageTitle().contains(QString::number(count)));
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/ui"));
        QDir().mkpath(dir);
        co_await QCoro::sleepFor(200ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("scan_demo_sources.png"))));

        // A rescan from the folder's options: the card scans with a growing bar.
        const int hiRes = rowOfPath(tab, QStringLiteral("/mnt/sata/disk1/Hi-Res"));
        VH_CO_VERIFY(hiRes >= 0);
        tab->_handleFolderOption(QStringLiteral("scan"), tab->scanFolders().at(hiRes));
        // The row is found afresh on each poll, and the test for -1 comes first so that
        // displayAt() gets a listed row. A shown progress above 5 proves that the bar has moved
        // and not merely appeared.
        const bool ok7 = co_await waitFor([&] {
            const int row = rowOfPath(tab, QStringLiteral("/mnt/sata/disk1/Hi-Res"));
            return row >= 0 && tab->model()->displayAt(row)->scanning && tab->model()->shownProgress(row) > 5;
        }, 10s);
        VH_CO_VERIFY(ok7);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("scan_demo_rescanning.png"))));

        // A scanned folder opens its songs, 1,000 of them fetched ahead.
        const int failed = rowOfPath(tab, QStringLiteral("/storage/usb2/华语"));
        VH_CO_VERIFY(failed >= 0);
        tab->tapCard(rowOfPath(tab, QStringLiteral("/mnt/nfs/192.168.1.30#music")));
        FolderMusicListScreen *songs = nullptr;
        // The wait ends only at exactly 64 rows, the number of songs this folder has, so an empty
        // or partly filled list does not pass.
        const bool ok8 = co_await waitFor([&] { return (songs = topPage<FolderMusicListScreen>(home)) && songs->songs()->rowCount() == 64; }, 10s);
        VH_CO_VERIFY(ok8);
        Navigator::of(songs)->maybePop();
        // Compares with the earlier pointer: the same library page must come back, which keeps tab
        // usable for the steps below.
        const bool ok9 = co_await waitFor([&] { return topPage<MusicManagementPage>(home) == library; }, 5s);
        VH_CO_VERIFY(ok9);

        // Add a folder from the player's storage; it appears in the list without a reload by hand.
        library->actionButton(QStringLiteral("music-library-add-source"))->click();
        AddFolderScreen *add = nullptr;
        const bool ok10 = co_await waitFor([&] { return (add = topPage<AddFolderScreen>(home)) != nullptr; }, 5s);
        VH_CO_VERIFY(ok10);
        add->_handleLocalStorage();
        LocalStorageScreen *picker = nullptr;
        const bool ok11 = co_await waitFor([&] { return (picker = topPage<LocalStorageScreen>(home)) && !picker->isLoading(); }, 5s);
        VH_CO_VERIFY(ok11);
        // Each tap opens the first entry and is awaited, because the next index refers to the
        // listing that the tap loads. Two levels down, row 0 is the Jazz folder, which is then
        // marked without being opened.
        co_await picker->_onFolderTap(0);
        co_await picker->_onFolderTap(0);
        picker->_onSelectTap(0);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("scan_demo_local_picker.png"))));
        picker->addButton()->click();
        const QString jazz = QStringLiteral("/storage/internal/Music/Jazz");
        // Both the picker and the add page must have closed, and the new folder must be listed,
        // before the walk goes on.
        const bool ok12 = co_await waitFor([&] { return topPage<MusicManagementPage>(home) == library && rowOfPath(tab, jazz) >= 0; }, 10s);
        VH_CO_VERIFY(ok12);
        // Asks the simulator as well, so a row that exists only in the app's list is not enough.
        VH_CO_VERIFY(m_sim->scan().find(jazz));

        // And delete it again.
        tab->_handleFolderOption(QStringLiteral("delete"), tab->scanFolders().at(rowOfPath(tab, jazz)));
        const bool ok13 = co_await waitFor([&] { return rowOfPath(tab, jazz) < 0 && !m_sim->scan().find(jazz); }, 5s);
        VH_CO_VERIFY(ok13);
        co_await QCoro::sleepFor(300ms);
    }

private Q_SLOTS:
    // The routes and the demo state are in place before start(), so the first request already
    // meets the full set of folders.
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kScanFoldersDemoHost);
        config.name = QStringLiteral("Velmora Player");
        config.model = QStringLiteral("VX-100");
        config.sn = QStringLiteral("VLM0000625");
        config.songs = 200;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        devicesim::demo::apply(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }
    void cleanupTestCase() { m_sim.reset(); }

    // The 90000 ms limit covers the whole walk; the waits inside it have shorter limits of their
    // own.
    void demoWalkToTheSources() { vhtest::runCoro([this]() -> QCoro::Task<> { return demoBody(); }, 90000); }
};

VH_TEST_CLASS(ScanFoldersDemoTest)

#include "scan_folders_demo_test.moc"

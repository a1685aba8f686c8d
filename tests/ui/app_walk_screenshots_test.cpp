/*
 * Runs the app in a RootRig against a device simulator on a loopback address and drives it page by
 * page, saving and checking a picture at each stop. The simulator is started once and shared by
 * the data rows, while each row builds its own app inside the walk coroutine. Each step polls for
 * the state it needs and then waits for the window to come to rest, because the pictures and
 * pointer lookups that follow depend on a settled page. The English walk ends with a second round
 * of the tabs after a change to Chinese.
 */
#include "app_walk_support.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "screens/home/home_screen.h"
#include "screens/library/albums_tab.h"
#include "screens/library/genre_list_screen.h"
#include "screens/library/songs_tab_screen.h"
#include "kit/widgets/home/home_direction_locked_horizontal_list.h"
#include "kit/widgets/home/home_quick_apps_section.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "screens/library/music_management_page.h"
#include "screens/settings/settings_widgets.h"
#include "screens/shell/main_tab_view.h"
#include "screens/shell/mini_player_card.h"
#include "kit/widgets/common/kit_style.h"
#include "kit/widgets/common/settings_item_switch.h"
#include "providers/locale_provider.h"
#include "providers/theme_provider.h"
#include "sim_demo_state.h"
#include "sim_music_routes.h"
#include "support/coro_test.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>

using namespace std::chrono_literals;
using namespace roottest;
using namespace appwalk;

namespace {

// The simulator listens here and the walk saves the same address as the last connected device, so
// the two must stay equal for the app to reach it.
const QString kWalkHost = QStringLiteral("127.0.0.92");

// The current page of the navigator around a widget, or null when that page is of another type or
// a transition runs. Null means "not yet", which suits it to a waitFor condition.
template <class Page>
Page *topPage(QWidget *inside)
{
    Navigator *navigator = Navigator::of(inside);
    if (!navigator || navigator->isTransitionRunning() || !navigator->currentRoute())
        return nullptr;
    return qobject_cast<Page *>(navigator->currentRoute()->page());
}

} // namespace

// The whole app as the demo shows it, in one theme, language and window size: Home, the music
// library's tabs, Discover, the Device tab and the Settings tab with its theme page. Every
// page it passes draws its controls in the kit's look. The pictures are kept for a person to
// look at (VH_APP_SHOTS names a folder for them).
class AppWalkBase : public QObject {
    Q_OBJECT
protected:
    // Set in initTestCase and released in cleanupTestCase, so its state carries over from one data
    // row to the next.
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    // The look is taken by value: a coroutine can outlive its caller's arguments, and its frame
    // keeps this copy across each co_await.
    QCoro::Task<> walk(Look look)
    {
        // Declared before the rig, so it is destroyed after it: warnings given while the app is
        // torn down still pass through the counting handler.
        const auto restore = watchFontWarnings();
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kWalkHost, 5000, QStringLiteral("VX-100"), QStringLiteral("VLM0000092"));
        // A walk starts in its own language, whatever the walk before it left behind.
        S::activate(look.language);
        // The direction belongs to the whole application, so it is set for left to right too;
        // otherwise a row after an Arabic one would start mirrored.
        QGuiApplication::setLayoutDirection(look.language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        RootRig rig(fastTimings(), true);
        rig.window->resize(look.size);
        MyApp *app = rig.app;
        app->themeProvider()->setTheme(look.theme);
        app->localeProvider()->setLocale({look.language, {}, {}});
        const QString suffix = lookSuffix(look);
        // QVERIFY2 returns from this lambda only. A page with problems marks the row as failed,
        // and the walk still goes on to picture the next pages.
        const auto shoot = [&](const QString &name) {
            const QStringList problems = shootAndCheck(rig.window.get(), app, look, name);
            QVERIFY2(problems.isEmpty(), qPrintable(name + QStringLiteral(": ") + problems.join(QStringLiteral("; "))));
        };

        MainTabView *shell = nullptr;
        // The condition also stores what it finds, so the pointer is ready once the wait succeeds.
        // The waits for the home page, the library and the tiles work the same way.
        const bool ok1 = co_await waitFor([&] { return (shell = shellUnderDialogs(app)) != nullptr; }, 20s);
        VH_CO_VERIFY(ok1);
        const bool ok2 = co_await waitFor([&] { return app->isHttpMainPathUsable() && !app->isConnectingDialogVisible(); }, 30s);
        VH_CO_VERIFY(ok2);
        HomeScreen *home = nullptr;
        const bool ok3 = co_await waitFor([&] { return (home = qobject_cast<HomeScreen *>(shell->tabRootPage(MainTabView::home))); }, 20s);
        VH_CO_VERIFY(ok3);
        const bool ok4 = co_await waitFor([&] { return home->hasLoadedOnce() && !home->isRefreshRunning(); }, 30s);
        VH_CO_VERIFY(ok4);
        co_await untilStill(app, rig.window.get());
        shoot(QStringLiteral("home"));
        {
            // The tile that adds quick apps (the last) stands out from the page as the app tiles
            // do: its mark reads at 3:1 at least, the measure for the parts of a control.
            // Home may rebuild its sections as the player's answers come: the section is looked
            // up once it shows its tiles.
            HomeQuickAppsSection *apps = nullptr;
            QAbstractButton *add = nullptr;
            co_await waitFor([&] {
                apps = home->findChild<HomeQuickAppsSection *>();
                // The last tile is at count - 1: with 8 tiles, tile(7). An empty list gives null
                // and the wait goes on.
                add = apps && apps->list()->count() > 0 ? apps->tile(apps->list()->count() - 1) : nullptr;
                return add && add->isVisible();
            }, 30s);
            VH_CO_VERIFY(apps);
            VH_CO_VERIFY(add && add->isVisible());
            // Only the kTile square at the widget's top left is measured. Its best colour is
            // compared with the commonest colour in the band just outside it.
            const double contrast = markContrast(rig.window->grab().toImage(), rig.window.get(), add,
                                                 QRect(0, 0, HomeQuickAppsSection::kTile, HomeQuickAppsSection::kTile));
            VH_CO_VERIFY2(contrast >= 3.0, qPrintable(QString::number(contrast)));
        }

        MusicManagementPage::open(home, MusicManagementPage::overview);
        MusicManagementPage *library = nullptr;
        const bool ok5 = co_await waitFor([&] { return (library = topPage<MusicManagementPage>(home)) != nullptr; }, 20s);
        VH_CO_VERIFY(ok5);
        // Where the bottom chrome starts: a list runs at least down to it.
        const int chromeTop = shell->bottomChrome() ? shell->bottomChrome()->mapTo(rig.window.get(), QPoint(0, 0)).y() : look.size.height();
        // The viewport's height, mapped to the window, is the first row below the list. With the
        // chrome starting at 600, a list ending at 600 passes and one ending at 590 does not.
        const auto reachesChrome = [&](QAbstractScrollArea *area) {
            return area->viewport()->mapTo(rig.window.get(), QPoint(0, area->viewport()->height())).y() >= chromeTop;
        };
        for (int tab : {int(MusicManagementPage::overview), int(MusicManagementPage::songs), int(MusicManagementPage::albums),
                        int(MusicManagementPage::artists), int(MusicManagementPage::genres)}) {
            library->selectTab(tab);
            co_await untilStill(app, rig.window.get());
            shoot(QStringLiteral("library%1").arg(tab));
            if (tab == MusicManagementPage::songs)
                VH_CO_VERIFY(reachesChrome(library->songsTab()->findChild<SmoothListView *>(QStringLiteral("songsList"))));
            if (tab == MusicManagementPage::albums) {
                VH_CO_VERIFY(reachesChrome(library->albumsTab()->listView()));
                // The grid fills its columns and adds more in a wide window.
                library->_toggleCurrentTabView();
                co_await untilStill(app, rig.window.get());
                shoot(QStringLiteral("library%1_grid").arg(tab));
                SmoothListView *grid = library->albumsTab()->listView();
                // A window 1280 wide needs at least 3 columns, one 1920 wide at least 5.
                VH_CO_VERIFY(grid->shownColumns() >= (look.size.width() >= 1920 ? 5 : 3));
                // Rows 0 and 2 of the model having the same top shows that the first three albums
                // really lie side by side, beyond what the column count says.
                const QRect first = grid->visualRect(grid->model()->index(0, 0));
                const QRect third = grid->visualRect(grid->model()->index(2, 0));
                VH_CO_COMPARE(third.top(), first.top());
                VH_CO_VERIFY(reachesChrome(grid));
                // Undoes the toggle above, so the tab is left in the view it was found in. The
                // next round of the loop does the waiting.
                library->_toggleCurrentTabView();
            }
            if (tab == MusicManagementPage::genres) {
                SmoothListView *grid = library->genresTab()->grid();
                VH_CO_VERIFY(grid->shownColumns() >= (look.size.width() >= 1920 ? 3 : 2));
                // A card fills its cell.
                VH_CO_VERIFY(grid->visualRect(grid->model()->index(0, 0)).width() >= grid->cellSize().width() - 1);
            }
        }
        // A popped page may be deleted while the loop waits. The QPointer then turns null, and it
        // has to be tested before library is used again.
        QPointer<MusicManagementPage> leaving(library);
        while (leaving && Navigator::of(library)->currentRoute()->page() == library) {
            // The first Back may only return the page to its overview.
            Navigator::of(library)->maybePop();
            co_await untilStill(app, rig.window.get());
        }

        // Taps go by position among the visible tabs, not by page index. If the visible pages were
        // 0, 2 and 3, page 2 would be tapped at position 1.
        const QList<int> tabs = shell->visibleTabPageIndices();
        for (const auto &[index, name] : {std::pair{int(MainTabView::discover), QStringLiteral("discover")},
                                          std::pair{int(MainTabView::device), QStringLiteral("device")},
                                          std::pair{int(MainTabView::settings), QStringLiteral("settings")}}) {
            shell->handleBottomTabTap(int(tabs.indexOf(index)));
            // The copy into tab is needed because a structured binding cannot be captured by a
            // lambda before C++20.
            co_await waitFor([&, tab = index] { return shell->currentIndex() == tab; }, 20s);
            co_await untilStill(app, rig.window.get());
            shoot(name);
        }
        if (look.language == QLatin1String("en")) {
            // A change of language reaches every page built before it: each tab in Chinese.
            const QSet<QString> english = englishOnlyTexts();
            // A catalogue that could not be read would give an empty set, and staleTexts would
            // then find nothing on any page. The floor keeps the check from passing without data.
            VH_CO_VERIFY(english.size() > 500);
            app->localeProvider()->setLocale({QStringLiteral("zh"), {}, {}});
            for (const auto &[index, name] : {std::pair{int(MainTabView::home), QStringLiteral("home")},
                                              std::pair{int(MainTabView::discover), QStringLiteral("discover")},
                                              std::pair{int(MainTabView::device), QStringLiteral("device")},
                                              std::pair{int(MainTabView::settings), QStringLiteral("settings")}}) {
                shell->handleBottomTabTap(int(shell->visibleTabPageIndices().indexOf(index)));
                co_await waitFor([&, tab = index] { return shell->currentIndex() == tab; }, 20s);
                co_await untilStill(app, rig.window.get());
                // The suffix still names the starting look, so a file ends in "_en_1280x720.png"
                // although it shows Chinese. The added words keep it from overwriting the earlier
                // picture of the same tab.
                VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(shotDir()).filePath(name + QStringLiteral("_after_switch_to_zh") + suffix + QStringLiteral(".png"))));
                const QStringList stale = staleTexts(rig.window.get(), english);
                VH_CO_VERIFY2(stale.isEmpty(), qPrintable(name + QStringLiteral(": ") + stale.join(QStringLiteral(", "))));
            }
        }
        // No font on the way was given a size of zero or less.
        VH_CO_VERIFY2(fontWarnings().isEmpty(), qPrintable(fontWarnings().join(QLatin1Char('\n'))));
    }
};

// The walk slot here hides the base's coroutine of the same name, which is why the call below is
// qualified. The base's is no slot, so Qt Test does not run it by itself.
class AppWalkShotsTest : public AppWalkBase {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kWalkHost);
        config.name = QStringLiteral("Velmora Player");
        config.model = QStringLiteral("VX-100");
        config.sn = QStringLiteral("VLM0000092");
        config.songs = 200;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        // Routes and demo content are put in place before start, so the first request already
        // finds them.
        devicesim::installMusicRoutes(*m_sim);
        devicesim::demo::apply(*m_sim);
        QString error;
        // A failure here makes Qt Test skip the walks.
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }
    void cleanupTestCase() { m_sim.reset(); }

    // Qt Test runs walk once for each row: 3 by default, or 3 themes x 3 languages x 2 sizes = 18
    // with VH_APP_WALK set to "all".
    void walk_data() { addLookRows(); }
    void walk()
    {
        // The fetched types must match the columns exactly. The theme travels as an int and is
        // cast back below.
        QFETCH(int, theme);
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const Look look{AppTheme(theme), language, size};
        vhtest::runCoro([this, look]() -> QCoro::Task<> { return AppWalkBase::walk(look); }, 120000);
    }
};

VH_TEST_CLASS(AppWalkShotsTest)

#include "app_walk_screenshots_test.moc"

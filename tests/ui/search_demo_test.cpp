/*
 * Walks one user journey through the whole app against a simulated player and saves two
 * screenshots on the way. initTestCase() starts the player with its songs and switches off the
 * device scan; demoBody() saves that player as the last connected device, starts the app, searches
 * from the shell and clicks a row. The check runs from the click through the player's recorded
 * replace request to the song the music provider reports as current.
 */
#include "root_test_support.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "providers/music_provider.h"
#include "screens/device/device_screen_state.h"
#include "screens/search/search_results_screen.h"
#include "screens/search/search_screen.h"
#include "screens/shell/main_tab_view.h"
#include "sim_demo_state.h"
#include "sim_music_routes.h"

#include "search/streaming_loopback.h"
#include "support/coro_test.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

using namespace std::chrono_literals;
using namespace roottest;

namespace {

const QString kSearchDemoHost = QStringLiteral("127.0.201.4");

} // namespace

// Search as the demo shows it: the Search tab of the shell, a query typed and submitted, the
// results grouped by source, and a library song tapped, which the player then plays with the
// library results as its queue.
class SearchDemoTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    QCoro::Task<> demoBody()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        // Saved before RootRig starts the app, because the test picks no player itself and just
        // waits for the connection. Address and serial number match the simulator's configuration.
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kSearchDemoHost, 5000, QStringLiteral("VX-100"),
                                      QStringLiteral("VLM0002014"));
        RootRig rig(fastTimings(), true);
        MyApp *app = rig.app;
        MainTabView *shell = nullptr;
        // The condition also stores the pointer, so shell is set once the wait succeeds.
        VH_CO_VERIFY(co_await waitFor([&] { return (shell = shellOf(app)) != nullptr; }, 20s));
        VH_CO_VERIFY(co_await waitFor([&] { return app->isHttpMainPathUsable(); }, 15s));
        VH_CO_VERIFY(co_await waitFor([&] { return !app->isConnectingDialogVisible(); }, 5s));
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/search"));
        QDir().mkpath(dir);

        // The tap handler takes a position in the visible bar, not a page index, so the search
        // page is looked up among the visible tabs first.
        shell->handleBottomTabTap(shell->visibleTabPageIndices().indexOf(MainTabView::search));
        SearchScreen *tab = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] {
            tab = qobject_cast<SearchScreen *>(shell->tabRootPage(MainTabView::search));
            return tab && tab->isVisible() && !tab->isLoading();
        }, 10s));
        tab->_enterSearchMode();
        tab->field()->setText(QStringLiteral("Album 2"));
        QTest::keyClick(tab->field(), Qt::Key_Return);
        SearchHistoryScreen *results = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] {
            results = rig.window->findChild<SearchHistoryScreen *>();
            return results && results->isVisible() && results->tabBody(0) == SearchHistoryScreen::TabBody::results;
        }, 15s));
        SearchResultModel *model = results->tabModel(0);
        // Rows include group headers as well as songs, so more than two are needed before a second
        // song can be there.
        VH_CO_VERIFY(co_await waitFor([&] { return model->rowCount() > 2; }, 10s));
        co_await QCoro::sleepFor(500ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("search_demo_results.png"))));

        // The second library song, tapped in the list.
        int row = -1;
        int songs = 0;
        // Counts song rows and skips the others: with a header at 0 and songs at 1 and 2, the loop
        // ends with row 2.
        for (int i = 0; i < model->rowCount() && row < 0; ++i)
            if (model->rowAt(i)->kind == SearchResultRow::Kind::song && ++songs == 2)
                row = i;
        VH_CO_VERIFY(row >= 0);
        const QString path = model->rowAt(row)->song.path();
        // Emptied just before the click, so the first replace request found below is the one this
        // click caused.
        m_sim->http().clearRequests();
        QListView *list = results->tabList(0);
        const QRect rect = list->visualRect(model->index(row));
        // visualRect() gives viewport coordinates, so the click goes to the viewport and not to
        // the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 120, rect.center().y()));
        VH_CO_VERIFY(co_await waitFor([&] { return !m_sim->http().requests(QStringLiteral("/music/list/replace/local")).isEmpty(); }, 8s));
        const auto replace = m_sim->http().requests(QStringLiteral("/music/list/replace/local")).first();
        // The index counts from zero, so the second library song is sent as 1.
        VH_CO_COMPARE(replace.queryValue(QStringLiteral("currentIndex")), QStringLiteral("1"));
        // The provider learns of the new song after the request was recorded, hence a second wait
        // that compares paths.
        VH_CO_VERIFY(co_await waitFor([&] {
            const std::optional<MusicModel> &current = app->musicProvider()->currentMusic();
            return current && current->path() == path;
        }, 8s));
        co_await QCoro::sleepFor(500ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("search_demo_playing.png"))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        vhtest::keepStreamingServicesOnLoopback();
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kSearchDemoHost);
        config.name = QStringLiteral("Velmora Player");
        config.model = QStringLiteral("VX-100");
        config.sn = QStringLiteral("VLM0002014");
        config.songs = 30;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        devicesim::demo::apply(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        DeviceScreenState::Services services;
        // Ends at once without a value, so the device screen starts no real scan during the test.
        services.startScanIfIdle = []() -> QCoro::Task<std::optional<int>> { co_return std::nullopt; };
        DeviceScreenState::setDefaultServices(services);
    }
    void cleanupTestCase()
    {
        // The default services are static and outlive this class, so the replacement is taken out
        // again.
        DeviceScreenState::setDefaultServices({});
        m_sim.reset();
    }

    // The limit spans the whole journey; the waits inside have shorter ones of 5 to 20 seconds.
    void searchFromTheShell() { vhtest::runCoro([this]() -> QCoro::Task<> { return demoBody(); }, 90000); }
};

VH_TEST_CLASS(SearchDemoTest)

#include "search_demo_test.moc"

/*
 * Walks one signed-in page through its ranking, genres and home lists and writes a picture at each
 * stop, once per language and theme. A simulated player supplies the login and a fake server
 * answers the requests; both live for the whole class and are set up afresh before each row. The
 * body moves on mostly by conditions, not fixed times: it waits for data, then for the navigator's
 * transition, and the picture is taken once the window is still. Each stop starts from the state
 * the last one left, so the order of the steps matters.
 */
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/presentation/pages/apple_music_genres_tab.h"
#include "applemusic/presentation/pages/apple_music_home_collection_page.h"
#include "applemusic/presentation/pages/apple_music_page.h"
#include "applemusic/presentation/pages/apple_music_signed_in_view.h"
#include "applemusic/presentation/pages/apple_music_ranking_collection_page.h"
#include "applemusic/presentation/pages/apple_music_ranking_song_list_page.h"
#include "applemusic/presentation/pages/apple_music_ranking_tab.h"
#include "applemusic/presentation/state/apple_music_genres_provider.h"
#include "applemusic/presentation/state/apple_music_ranking_provider.h"
#include "applemusic/presentation/widgets/apple_music_playback_scope.h"

#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "providers/theme_provider.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/apple_player.h"
#include "support/apple_ranking_fixtures.h"
#include "support/coro_test.h"
#include "support/still_window.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;
using vhtest::FakeAppleMusicApi;
namespace fx = vhtest::applefix;

namespace {

const QString kAppleMusicRankingShotsPlayer = QStringLiteral("127.0.175.87");
const QString kAppleMusicRankingShotsApi = QStringLiteral("127.0.175.88");

// Polls the condition and gives false when the time is up, leaving it to the caller to fail the
// test. The condition is tested before the first pause, so one that already holds costs no wait.
QCoro::Task<bool> waitUntil(std::function<bool()> done, int ms = 8000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ::vhtest::waitBudget(ms))
            co_return false;
        // Suspending gives control back to the event loop; without it no reply or timer could run
        // here and the condition could not change.
        co_await QCoro::sleepFor(10ms);
    }
    co_return true;
}

QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/velmora-apple-shots"));
    QDir().mkpath(dir);
    return dir;
}

// Takes the picture once nothing on the window moves any more (see vhtest::untilStill); a picture
// of a page loading more keeps its spinner.
bool save(QWidget *widget, const QString &name, vhtest::Spinners spinners = vhtest::Spinners::move)
{
    vhtest::untilStill(widget, {}, spinners);
    const QImage image = widget->grab().toImage();
    // Samples every seventh pixel both ways, 109 by 129 points for a 760 by 900 window at scale 1.
    // Two colours or fewer count as an empty page: the result is false and no picture is written.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    return colours.size() > 2 && vhtest::saveShot(image, QDir(shotDir()).filePath(name + QStringLiteral(".png")));
}

// The placeholders take the state, the request id and the song id in that order, while the
// parameters have the song before the request. The three-argument arg fills them in one pass, so a
// percent sign inside a value is left alone.
QString report(const QString &state, const QString &songId, const QString &requestId)
{
    return QStringLiteral(R"({"type":"appleMusicPlaybackState","state":"%1","requestId":"%2","songId":"%3"})").arg(state, requestId, songId);
}

} // namespace

// The ranking tab, the genres tab and the full lists offscreen in three themes and in English,
// Chinese and Arabic; the pictures are written under the temporary folder to be looked at.
class AppleMusicRankingShotsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    std::unique_ptr<FakeAppleMusicApi> m_api;
    // Steers the ranking replies while a page is open: the body changes the delay, the failing
    // offsets and the total failure through it.
    std::shared_ptr<fx::RankingFixtureState> m_state;

    // A host window with its own theme and navigator. The theme is declared after the host and so
    // is destroyed before it, which is why the destructor takes it out of the scope first.
    struct Window {
        QWidget host;
        ThemeProvider theme;
        Navigator *navigator;
        explicit Window(AppTheme t, bool rtl)
        {
            theme.setTheme(t);
            // Published before the navigator and its pages exist, so the theme is in the scope
            // when they are built.
            AppScope::publish(&host, &theme);
            host.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
            host.resize(760, 900);
            auto *layout = new QVBoxLayout(&host);
            layout->setContentsMargins(0, 0, 0, 0);
            navigator = new Navigator(&host);
            layout->addWidget(navigator);
            host.show();
        }
        ~Window() { AppScope::unpublish(&host, &theme); }
        QWidget *top() const { return navigator->currentRoute() ? navigator->currentRoute()->page() : nullptr; }
        QCoro::Task<bool> settled()
        {
            co_return co_await waitUntil([this] { return !navigator->isTransitionRunning(); });
        }
    };

    void arrange()
    {
        m_api->clearRoutes();
        fx::HomeFixtureOptions options;
        options.genreCount = 9;
        options.imageBase = m_api->baseUrl();
        fx::installHomeFixtures(*m_api, options);
        fx::installCoverPictures(*m_api);
        m_state = fx::installRankingFixtures(*m_api, options);
        // Genres without artwork keep their colour pair: the search finds nothing for them.
        m_api->route(QStringLiteral("/v1/catalog/cn/search"), [](const FakeAppleMusicApi::Request &) { return FakeAppleMusicApi::Reply{200, fx::search({})}; });
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_sim = vhtest::startApplePlayer(kAppleMusicRankingShotsPlayer);
        m_api = std::make_unique<FakeAppleMusicApi>();
        QVERIFY(m_api->start(QHostAddress(kAppleMusicRankingShotsApi)));
        QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, m_api->baseUrl(), PreferencesUtils::instance(), SecretStore::instance()));
    }
    // The override is withdrawn while the server still exists. The language is set through a
    // static call and the last rows are Arabic, so English is put back for whatever runs next.
    void cleanupTestCase()
    {
        AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, QString(), PreferencesUtils::instance(), SecretStore::instance());
        m_api.reset();
        vhtest::stopApplePlayer(m_sim);
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
        S::activate(QStringLiteral("en"));
    }
    // The fake server is given the same tokens as the simulated player holds, so that both sides
    // agree once the page has signed in.
    void init()
    {
        vhtest::resetApplePlayer(*m_sim);
        m_sim->bridges().apple.login = devicesim::SimBridges::Apple::Login::tokensInData;
        m_api->developerToken = m_sim->bridges().apple.developerToken;
        m_api->userToken = m_sim->bridges().apple.userToken;
        arrange();
    }

    // Three languages by three themes give nine rows. The row name goes into the file names, so it
    // has to be unique or pictures would overwrite each other.
    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        for (const char *lang : {"en", "zh", "ar"})
            for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
                QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(t).toLower())) << QString::fromLatin1(lang) << int(t);
    }
    // The limit is 90 seconds for a whole row, because the body visits many pages in turn and
    // waits at each.
    void shots() { vhtest::runCoro([this] { return shotsBody(); }, 90000); }
    QCoro::Task<> shotsBody()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        VH_CO_VERIFY(S::activate(language));
        const QString tag = QStringLiteral("ranking_") + QString::fromLatin1(QTest::currentDataTag());
        const bool rtl = language == QLatin1String("ar");
        Window w(AppTheme(theme), rtl);
        // Stays null until the route builds the page, so the wait below checks it before asking
        // anything of it.
        QPointer<AppleMusicPage> page;
        w.navigator->push(new AppPageRoute([&page]() -> QWidget * {
            page = new AppleMusicPage;
            return page;
        }));
        // Waits for the sign-in, the ten hot songs and the genres together, since later steps use
        // them without waiting again.
        VH_CO_VERIFY(co_await waitUntil([&] {
            return page && page->view() == AppleMusicPage::View::signedIn && !page->rankingProvider()->isLoading()
                && page->rankingProvider()->hotSongs().size() == 10 && !page->genresProvider()->isLoading()
                && !page->genresProvider()->genres().isEmpty();
        }));
        AppleMusicSignedInView *view = page->signedInView();
        view->tabs()->setCurrentIndex(1);
        AppleMusicRankingTab *ranking = view->rankingTab();
        vhtest::untilStill(&w.host);
        view->playbackScope()->provider()->_handleMessage(report(QStringLiteral("playing"), QStringLiteral("s2"), QStringLiteral("am-1")));
        VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_tab")));
        ranking->scrollArea()->verticalScrollBar()->setValue(ranking->scrollArea()->verticalScrollBar()->maximum());
        VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_tab_end")));
        ranking->scrollArea()->verticalScrollBar()->setValue(0);

        // The pager on its last page: two tiles over two empty slots.
        ranking->songSection()->pager()->setCurrentPage(2, false);
        // Ten songs with four to a page put 4, 4 and 2 tiles on pages 0, 1 and 2.
        VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_pager_last")));
        ranking->songSection()->pager()->setCurrentPage(0, false);

        // The weekly grid and the numbered list.
        ranking->sectionByKey(QStringLiteral("ranking_weekly"))->_tapTitle();
        // Another page may still be on top right after the tap. The cast gives null until the grid
        // arrives, and isLoading is asked only then.
        VH_CO_VERIFY(co_await waitUntil([&] {
            auto *grid = qobject_cast<AppleMusicRankingCollectionPage *>(w.top());
            return grid && !grid->isLoading();
        }));
        VH_CO_VERIFY(co_await w.settled());
        VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_collection")));
        w.navigator->pop();
        VH_CO_VERIFY(co_await w.settled());
        ranking->songSection()->_tapTitle();
        VH_CO_VERIFY(co_await waitUntil([&] { return qobject_cast<AppleMusicRankingSongListPage *>(w.top()) != nullptr; }));
        VH_CO_VERIFY(co_await w.settled());
        VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_song_list")));
        w.navigator->pop();
        VH_CO_VERIFY(co_await w.settled());

        // Genres, and a genre's page.
        view->tabs()->setCurrentIndex(2);
        VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_genres")));
        AppleMusicGenresTab::_openGenreDetail(view->genresTab(), page->genresProvider()->genres().at(1));
        VH_CO_VERIFY(co_await waitUntil([&] {
            auto *genre = qobject_cast<AppleMusicGenreCollectionPage *>(w.top());
            return genre && !genre->isLoading();
        }));
        VH_CO_VERIFY(co_await w.settled());
        VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_genre_page")));
        w.navigator->pop();
        VH_CO_VERIFY(co_await w.settled());

        // Home's paged grid loading more, then after a failed further page.
        m_state->delayMs = 1500;
        auto *home = new AppleMusicHomeCollectionPage(QStringLiteral("home_new_publish"), QStringLiteral("最新发布"));
        w.navigator->push(new AppPageRoute([home]() -> QWidget * { return home; }));
        m_state->delayMs = 0;
        VH_CO_VERIFY(co_await waitUntil([&] { return !home->isLoading() && home->items().size() == 25; }));
        VH_CO_VERIFY(co_await w.settled());
        vhtest::untilStill(&w.host);
        // Holds the next page back for 3 seconds, which leaves time to picture the spinner and
        // stays within the 8 seconds that waitUntil allows by default.
        m_state->delayMs = 3000;
        home->scrollArea()->verticalScrollBar()->setValue(home->scrollArea()->verticalScrollBar()->maximum());
        VH_CO_VERIFY(co_await waitUntil([&] { return home->isLoadingMore(); }));
        co_await QCoro::sleepFor(200ms);
        // The content may have grown since the first scroll, so the maximum is read again to bring
        // the end into view.
        home->scrollArea()->verticalScrollBar()->setValue(home->scrollArea()->verticalScrollBar()->maximum());
        VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_home_more"), vhtest::Spinners::stay));
        VH_CO_VERIFY(co_await waitUntil([&] { return !home->isLoadingMore(); }));
        m_state->delayMs = 0;
        // Two pages of 25 cover offsets 0 to 49, so the third request starts at 50 and is the one
        // that fails.
        m_state->failingOffsets = {50};
        co_await QCoro::sleepFor(100ms);
        home->scrollArea()->verticalScrollBar()->setValue(home->scrollArea()->verticalScrollBar()->maximum());
        // A scroll bar signals a change only when its value differs, so setting the maximum again
        // could start nothing; the direct call does not depend on that signal.
        home->loadMoreIfNearEnd();
        // Here a failed page ends the paging, so hasMore turning false shows that the failure has
        // arrived.
        VH_CO_VERIFY(co_await waitUntil([&] { return !home->hasMore(); }));
        VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_home_more_failed")));
        m_state->failingOffsets.clear();
        w.navigator->pop();
        VH_CO_VERIFY(co_await w.settled());

        // The inline error over the failed charts, then the configuration view.
        view->tabs()->setCurrentIndex(1);
        m_state->failAll = true;
        co_await page->rankingProvider()->loadAll();
        VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_failed")));
        // The replies work again before the tokens are blanked, so the last picture comes from the
        // absent tokens and not from the failing server.
        m_state->failAll = false;
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
        co_await page->rankingProvider()->loadAll();
        VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_config")));
    }
};
VH_TEST_CLASS(AppleMusicRankingShotsTest)

#include "apple_music_ranking_shots_test.moc"

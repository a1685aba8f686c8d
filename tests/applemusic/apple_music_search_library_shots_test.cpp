/*
 * Walks the search page, the Library tab and the library pages through their states against a fake
 * web API and a simulated player, and saves a PNG of each state. A data row picks a language and a
 * theme, and its tag goes into the file names. init() renews tokens, routes, fixture data and
 * recent keywords before a row, so shotsBody() may replace routes, edit the fixture and change the
 * login state as it goes. Later pictures build on the state earlier steps left, so the order of
 * steps matters. A picture passes when it is not flat and could be saved; it is not compared with
 * a reference image.
 */
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/presentation/pages/apple_music_library_collection_page.h"
#include "applemusic/presentation/pages/apple_music_library_songs_page.h"
#include "applemusic/presentation/pages/apple_music_library_tab.h"
#include "applemusic/presentation/pages/apple_music_search_page.h"

#include "core/config/app_config.h"
#include "core/constants/preference_keys.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "data/models/music_model.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"

#include "support/apple_home_fixtures.h"
#include "support/apple_library_fixtures.h"
#include "support/apple_player.h"
#include "support/coro_test.h"
#include "support/still_window.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;
using vhtest::FakeAppleMusicApi;
using Reply = FakeAppleMusicApi::Reply;
using Request = FakeAppleMusicApi::Request;
namespace fx = vhtest::applefix;

namespace {

// Both are loopback addresses, one for the simulated player and one for the fake web API, so the
// test talks to this machine.
const QString kAppleMusicSearchLibraryShotsPlayer = QStringLiteral("127.0.175.124");
const QString kAppleMusicSearchLibraryShotsApi = QStringLiteral("127.0.175.125");

// Polls the condition every 10 ms and gives false once the time budget is spent. The condition is
// tested before the clock, so one that already holds returns true without waiting. The function
// object is taken by value and lives in the coroutine frame, but whatever a lambda captured by
// reference must outlive the wait.
QCoro::Task<bool> waitUntil(std::function<bool()> done, int ms = 8000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ::vhtest::waitBudget(ms))
            co_return false;
        co_await QCoro::sleepFor(10ms);
    }
    co_return true;
}

QString shotDir()
{
    // The pictures sit in a fixed folder under vhtest::binaryDir(), so a new run writes to the
    // same paths as the last. mkpath() creates missing parents and accepts a folder that is
    // already there.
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
    // Guards against a blank page: a picture with one or two flat colours fails. Sampling every
    // seventh pixel both ways keeps this cheap; an image of 760 by 900 pixels gives 109 x 129 =
    // 14061 samples.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    // The colour check comes first, so a flat picture fails before anything is written for it.
    return colours.size() > 2 && vhtest::saveShot(image, QDir(shotDir()).filePath(name + QStringLiteral(".png")));
}

// Stands in for the typing pause. The delay is ignored and the callback is kept until the test
// calls it, so the moment the hints are asked for does not depend on the clock.
class ManualTimer : public AppleMusicHintTimer {
public:
    // Empty until the page first calls start(), and calling an empty std::function throws. The
    // test must therefore type something before it fires.
    std::function<void()> fire;
    bool active = false;
    void start(int, std::function<void()> f) override
    {
        fire = std::move(f);
        active = true;
    }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
};

} // namespace

// The search page, the Library tab and the library pages offscreen in three themes and in
// English, Chinese and Arabic (and German and Russian for the tab underline); the pictures are
// written under the temporary folder to be looked at.
class AppleMusicSearchLibraryShotsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // Lives for the whole class; arrange() swaps its routes between rows.
    std::unique_ptr<FakeAppleMusicApi> m_api;
    // Shared with the route handlers. Changing it after install() changes what later replies
    // contain, which is how shotsBody() gets a tab without a display name.
    std::shared_ptr<fx::LibraryFixture> m_library;

    // A small host for the pages: a widget that publishes the theme and music providers to its
    // children and holds a Navigator. One instance serves a whole data row.
    struct Window {
        QWidget host;
        ThemeProvider theme;
        MusicProvider music;
        // Created with host as its parent, so host deletes it.
        Navigator *navigator;
        explicit Window(AppTheme t, bool rtl)
        {
            // The theme is set before it is published and before the window is shown, so the pages
            // are built in their final colours.
            theme.setTheme(t);
            AppScope::publish(&host, &theme);
            AppScope::publish(&host, &music);
            host.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
            // One fixed size for all rows keeps the pictures of different languages and themes
            // comparable.
            host.resize(760, 900);
            auto *layout = new QVBoxLayout(&host);
            layout->setContentsMargins(0, 0, 0, 0);
            navigator = new Navigator(&host);
            layout->addWidget(navigator);
            host.show();
        }
        // Members are destroyed in reverse order, so music and theme go before host. They are
        // unpublished here first, while they are still alive, so that host's scope does not keep
        // pointers to dead providers.
        ~Window()
        {
            AppScope::unpublish(&host, &music);
            AppScope::unpublish(&host, &theme);
        }
        QWidget *top() const { return navigator->currentRoute() ? navigator->currentRoute()->page() : nullptr; }
        // Needed after a pop, when there is no new page to wait for: the next push or picture
        // should not meet a transition that is still running.
        QCoro::Task<bool> settled()
        {
            co_return co_await waitUntil([this] { return !navigator->isTransitionRunning(); });
        }
        // Pushes a page and returns it once it exists and the transition has ended. The page is
        // made inside the route's builder, which the navigator calls, so the pointer is filled in
        // from there. The builder writes to a local of this coroutine, which stays alive through
        // the wait. QPointer turns null should the page be deleted meanwhile.
        template<typename Page>
        QCoro::Task<Page *> push(std::function<Page *()> make)
        {
            QPointer<Page> page;
            navigator->push(new AppPageRoute([&page, make]() -> QWidget * {
                page = make();
                return page;
            }));
            co_await waitUntil([&] { return page && !navigator->isTransitionRunning(); });
            co_return page.data();
        }
    };

    // Points at the fake API, so covers come from the pictures installed there. The {w}x{h} part
    // is kept as literal text, a size template inside the URL.
    QString art(const QString &id) const { return m_api->baseUrl() + QStringLiteral("/art/") + id + QStringLiteral("/{w}x{h}bb.jpg"); }

    void arrange()
    {
        // A full row ends with a failing catalogue search and a slow songs list in place. Clearing
        // the routes first keeps both out of the next row.
        m_api->clearRoutes();
        fx::installCoverPictures(*m_api);
        m_library = std::make_shared<fx::LibraryFixture>();
        m_library->displayName = QStringLiteral("Mina Okafor");
        m_library->hints = {QStringLiteral("blue in green"), QStringLiteral("blue train"), QStringLiteral("blue monk"), QStringLiteral("kind of blue")};
        // Mixes items with and without artwork, and Latin with Chinese titles, so one results
        // picture shows these cases together. There is no playlists group, and the "_empty"
        // picture depends on that.
        m_library->catalogSearch = fx::search(
            {{QStringLiteral("songs"),
              {fx::song(QStringLiteral("s1"), QStringLiteral("Blue in Green"), QStringLiteral("Miles Davis"), art(QStringLiteral("s1"))),
               fx::song(QStringLiteral("s2"), QStringLiteral("Blue Train"), QStringLiteral("John Coltrane")),
               fx::song(QStringLiteral("s3"), QStringLiteral("蓝色"), QStringLiteral("王菲"))}},
             {QStringLiteral("artists"), {fx::resource(QStringLiteral("a1"), QStringLiteral("artists"), QStringLiteral("Blue Note Quartet"), QString(), art(QStringLiteral("a1")))}},
             {QStringLiteral("albums"), {fx::resource(QStringLiteral("b1"), QStringLiteral("albums"), QStringLiteral("Kind of Blue"), QStringLiteral("Miles Davis"), art(QStringLiteral("b1")))}},
             {QStringLiteral("music-videos"), {fx::resource(QStringLiteral("v1"), QStringLiteral("music-videos"), QStringLiteral("Blue (Live)"), QStringLiteral("Band"))}}});
        // Sixty songs are more than the 25 the songs page holds after its first load, so there is
        // something left to load on scrolling. The modulo repeats artists and albums: songs 7 and
        // 14 both get "Artist 0".
        for (int i = 1; i <= 60; ++i)
            m_library->songs.append(fx::librarySong(QStringLiteral("i.%1").arg(i), QStringLiteral("Library Song %1").arg(i), QStringLiteral("Artist %1").arg(i % 7),
                                                    QStringLiteral("Album %1").arg(i % 5)));
        for (int i = 1; i <= 9; ++i) {
            fx::json album = fx::libraryItem(QStringLiteral("l.%1").arg(i), QStringLiteral("library-albums"), QStringLiteral("Blue Album %1").arg(i),
                                             QStringLiteral("Band %1").arg(i));
            // Odd albums get artwork and even ones do not, so the grid shows five covers and four
            // albums without one.
            if (i % 2)
                album["attributes"]["artwork"] = {{"url", art(QStringLiteral("l%1").arg(i)).toStdString()}, {"width", 600}, {"height", 600}};
            m_library->albums.append(album);
        }
        m_library->recentlyAdded = m_library->albums;
        fx::LibraryFixture::install(*m_api, m_library);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_sim = vhtest::startApplePlayer(kAppleMusicSearchLibraryShotsPlayer);
        m_api = std::make_unique<FakeAppleMusicApi>();
        QVERIFY(m_api->start(QHostAddress(kAppleMusicSearchLibraryShotsApi)));
        // Redirects the Apple Music code to the fake API. The server has to be started first,
        // because its base URL is what gets stored.
        QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, m_api->baseUrl(), PreferencesUtils::instance(), SecretStore::instance()));
    }
    void cleanupTestCase()
    {
        // The override is kept in shared preferences, and the tokens and language are set through
        // static calls. They would outlast this object, so they are written once more at the end.
        AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, QString(), PreferencesUtils::instance(), SecretStore::instance());
        m_api.reset();
        vhtest::stopApplePlayer(m_sim);
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
        S::activate(QStringLiteral("en"));
    }
    void init()
    {
        // The player is reset before its tokens are read. The same pair then goes to the fake API
        // and to the app's configuration, so all three sides agree on it.
        vhtest::resetApplePlayer(*m_sim);
        m_api->developerToken = m_sim->bridges().apple.developerToken;
        m_api->userToken = m_sim->bridges().apple.userToken;
        AppleMusicLocalConfig::setRuntimeTokens(m_api->developerToken, QStringLiteral("1.6.0"), m_api->userToken);
        arrange();
        // Stored before the page is built, because shotsBody() first waits for the recent keywords
        // to appear. The list mixes scripts and lengths to show how the landing page lays them
        // out.
        PreferencesUtils::instance().setStringList(QString::fromLatin1(PreferenceKeys::appleMusicRecentSearchKeywords),
                                                   {QStringLiteral("blue"), QStringLiteral("周杰伦"), QStringLiteral("Miles Davis"), QStringLiteral("bossa nova"),
                                                    QStringLiteral("ambient"), QStringLiteral("Nils Frahm"), QStringLiteral("city pop")});
    }

    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        // Three languages by three themes give nine rows, and the two below make eleven.
        for (const char *lang : {"en", "zh", "ar"})
            for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
                QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(t).toLower())) << QString::fromLatin1(lang) << int(t);
        // These two rows leave shotsBody() early, after the music videos tab.
        QTest::newRow("de_dark") << QStringLiteral("de") << int(AppTheme::dark);
        QTest::newRow("ru_dark") << QStringLiteral("ru") << int(AppTheme::dark);
    }
    // Qt Test calls plain void slots, so the coroutine is run to its end through runCoro(), here
    // with a limit of its own because one row takes many pictures.
    void shots() { vhtest::runCoro([this] { return shotsBody(); }, 90000); }
    QCoro::Task<> shotsBody()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        // The language must be active before the window and pages are built, since they take their
        // texts while being built.
        VH_CO_VERIFY(S::activate(language));
        // For the row "de_dark" the first picture is named search_de_dark_landing.png.
        const QString tag = QStringLiteral("search_") + QString::fromLatin1(QTest::currentDataTag());
        Window w(AppTheme(theme), language == QLatin1String("ar"));
        ManualTimer *timer = nullptr;
        AppleMusicSearchPage *page = co_await w.push<AppleMusicSearchPage>([&timer] {
            auto t = std::make_unique<ManualTimer>();
            // The page owns the timer from the next line on. This plain pointer is kept for firing
            // it by hand and may be used only while the page lives, so not after the pop below.
            timer = t.get();
            return new AppleMusicSearchPage(nullptr, std::move(t));
        });
        // The stored keywords are read asynchronously, so the landing body may not be there when
        // the push returns.
        VH_CO_VERIFY(co_await waitUntil([&] { return page->body() == AppleMusicSearchPage::Body::recentKeywords; }));
        VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_landing")));

        // Real key events go through the field, so the page itself starts the timer that is fired
        // below.
        QTest::keyClicks(page->field(), QStringLiteral("blu"));
        // A pause that has run out is no longer active, so the flag is cleared before the callback
        // runs, which may check it or start the timer again.
        timer->active = false;
        timer->fire();
        VH_CO_VERIFY(co_await waitUntil([&] { return page->body() == AppleMusicSearchPage::Body::hints; }));
        VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_hints")));

        page->_submitSearch(QStringLiteral("blue"));
        VH_CO_VERIFY(co_await waitUntil([&] { return page->body() == AppleMusicSearchPage::Body::results; }));
        // Built from a path, then taken through JSON to set title and artist. Both equal those of
        // result "s2", so the picture is taken while one of the listed songs is playing.
        nlohmann::ordered_json playing = MusicModel(QStringLiteral("x.flac"), QStringLiteral("/m/x.flac")).toJson();
        playing["title"] = "Blue Train";
        playing["artist"] = "John Coltrane";
        w.music.setCurrentPlayingMusic(MusicModel::fromJson(playing));
        w.music.setPlayingState(true);
        VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_results")));
        // German and Russian need just the row of type tabs with the last one chosen, so these
        // rows end here with four pictures.
        if (language == QLatin1String("de") || language == QLatin1String("ru")) {
            page->provider()->selectType(AppleMusicSearchType::musicVideos);
            VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_videos")));
            co_return;
        }
        // The catalogue fixture holds no playlists, so this type shows the empty message.
        page->provider()->selectType(AppleMusicSearchType::playlists);
        VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_empty")));
        // Goes back to the best match before the domain changes. Awaiting selectDomain() means the
        // library search for "blue" has finished by the time the picture is taken.
        page->provider()->selectType(AppleMusicSearchType::bestMatch);
        co_await page->provider()->selectDomain(AppleMusicSearchDomain::library);
        VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_library")));
        // Replaced only now, after the good catalogue pictures. Going back to the catalogue
        // searches again and so meets the 500 answer.
        m_api->route(QStringLiteral("/v1/catalog/cn/search"), [](const Request &) { return Reply{500, "{}"}; });
        co_await page->provider()->selectDomain(AppleMusicSearchDomain::appleMusic);
        VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_error")));
        w.navigator->pop();
        VH_CO_VERIFY(co_await w.settled());

        // The Library tab, the songs page loading more and a collection grid.
        auto *tab = co_await w.push<AppleMusicLibraryTab>([] { return new AppleMusicLibraryTab(); });
        VH_CO_VERIFY(co_await waitUntil([&] { return !tab->userDisplayName().isEmpty(); }));
        VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_library_tab")));
        // The route handlers share this fixture, so the next tab gets an empty name while the
        // first one, already loaded, stays below it in the navigator.
        m_library->displayName.clear();
        auto *nameless = co_await w.push<AppleMusicLibraryTab>([] { return new AppleMusicLibraryTab(); });
        // A name that does not come cannot be waited for, so the tab gets a fixed time to load
        // before the check that its name is still empty.
        co_await QCoro::sleepFor(300ms);
        VH_CO_VERIFY(nameless->userDisplayName().isEmpty());
        VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_library_tab_nameless")));

        // The first page of songs is answered at once; later ones, with an offset above 0, take
        // 2.5 seconds. That holds the loading-more state long enough for a picture. The handler
        // keeps its own shared pointer to the fixture.
        m_api->route(QStringLiteral("/v1/me/library/songs"), [state = m_library](const Request &request) {
            Reply reply = fx::LibraryFixture::page(state->songs, request);
            if (request.queryValue(QStringLiteral("offset")).toInt() > 0)
                reply.delayMs = 2500;
            return reply;
        });
        auto *songs = co_await w.push<AppleMusicLibrarySongsPage>([] { return new AppleMusicLibrarySongsPage(); });
        VH_CO_VERIFY(co_await waitUntil([&] { return !songs->isLoading() && songs->tracks().size() == 25; }));
        QScrollBar *bar = songs->scrollArea()->verticalScrollBar();
        // The maximum stays 0 until the list is laid out taller than its viewport. Scrolling
        // before that would move nothing and load nothing.
        VH_CO_VERIFY(co_await waitUntil([&] { return bar->maximum() > 0; }));
        // Reaching the end is what makes the page ask for more.
        bar->setValue(bar->maximum());
        VH_CO_VERIFY(co_await waitUntil([&] { return songs->isLoadingMore(); }));
        co_await QCoro::sleepFor(100ms);
        // The range may have grown while loading began, so the maximum is read afresh to bring the
        // very end of the list into view.
        bar->setValue(bar->maximum());
        // The spinner turns until the delayed answer comes, so Spinners::stay is passed here
        // instead of the default.
        VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_library_songs_more"), vhtest::Spinners::stay));
        // Lets the delayed answer arrive before the page is popped, so it does not come in during
        // the next pictures.
        VH_CO_VERIFY(co_await waitUntil([&] { return !songs->isLoadingMore(); }));
        w.navigator->pop();
        VH_CO_VERIFY(co_await w.settled());

        auto *grid = co_await w.push<AppleMusicLibraryCollectionPage>(
            [] { return new AppleMusicLibraryCollectionPage(QStringLiteral("专辑"), AppleMusicLibraryCollectionType::albums); });
        VH_CO_VERIFY(co_await waitUntil([&] { return !grid->isLoading() && !grid->items().isEmpty(); }));
        VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_library_albums")));

        // The page's own sign-in check and the configuration message.
        m_sim->bridges().apple.login = devicesim::SimBridges::Apple::Login::noUserToken;
        auto *failed = co_await w.push<AppleMusicLibraryCollectionPage>(
            [] { return new AppleMusicLibraryCollectionPage(QStringLiteral("艺人"), AppleMusicLibraryCollectionType::artists); });
        // No items are expected here, so the wait is for the end of loading alone.
        VH_CO_VERIFY(co_await waitUntil([&] { return !failed->isLoading(); }));
        VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_library_error")));
        // Login is restored before the tokens are replaced, so the last picture comes from the
        // configuration and not from the failed sign-in.
        m_sim->bridges().apple.login = devicesim::SimBridges::Apple::Login::tokensInData;
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
        // No typing happens on this page, so it is built with its default timer.
        auto *config = co_await w.push<AppleMusicSearchPage>([] { return new AppleMusicSearchPage(); });
        VH_CO_VERIFY(co_await waitUntil([&] { return config->body() == AppleMusicSearchPage::Body::configMessage; }));
        VH_CO_VERIFY(save(&w.host, tag + QStringLiteral("_config")));
    }
};
VH_TEST_CLASS(AppleMusicSearchLibraryShotsTest)

#include "apple_music_search_library_shots_test.moc"

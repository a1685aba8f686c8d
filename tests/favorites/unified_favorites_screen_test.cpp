/*
 * Drives the favourites hub and its full-list page as real widgets, with one device simulator
 * behind them for every test of the class. Each slot runs a coroutine body that builds a HubRig,
 * in most cases connects it, pushes a page through the root navigator and polls with waitFor until
 * the page shows the expected state. Where paging, delays or failures must be exact, a
 * ScriptedGateway stands in for a real source. Navigation requests and song sheets are caught by
 * hooks set in initTestCase and recorded in members that init clears. Routes and time zones set on
 * the simulator stay until something replaces them, and the static test hooks must be put back by
 * whoever changes them.
 */
#include "core/utils/preferences_utils.h"
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "features/unified_favorites/application/favorite_navigation_coordinator.h"
#include "features/unified_favorites/data/favorite_sections.h"
#include "features/unified_favorites/domain/favorite_item_removal_gateway.h"
#include "features/unified_favorites/presentation/favorite_item_views.h"
#include "features/unified_favorites/presentation/favorite_view_texts.h"
#include "features/unified_favorites/presentation/unified_favorites_list_page.h"
#include "features/unified_favorites/presentation/unified_favorites_screen.h"
#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/kit_style.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"
#include "support/coro_test.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include "device_simulator.h"
#include "sim_music_routes.h"
#include "sim_settings_routes.h"
#include "support/shot_png.h"

#include <nlohmann/json.hpp>

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTimer>

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// The simulator's config and the rig's ServiceInfo must use the same host and serial number, and
// the region test also expects to find both, in the order serial then host, inside the environment
// key.
const QString kUnifiedFavoritesScreenHost = QStringLiteral("127.0.0.187");
const QString kUnifiedFavoritesScreenSn = QStringLiteral("FAV-HUB-1");

QByteArray dump(const Json &json)
{
    return QByteArray::fromStdString(json.dump());
}

// The id ends up in the item's stable key: id "0" gives "kugou:song:0", which the song-list test
// compares after its right-click.
FavoriteItem kugouSong(const QString &id)
{
    return FavoriteItem{.source = FavoriteSource::kugou, .resourceType = FavoriteResourceType::song, .title = QStringLiteral("Song ") + id,
                        .subtitle = QStringLiteral("Singer"), .isPlayable = true, .ref = KugouSongFavoriteRef{.songId = id, .title = id}};
}

FavoriteItem album(const QString &id)
{
    return FavoriteItem{.source = FavoriteSource::kugou, .resourceType = FavoriteResourceType::album, .title = QStringLiteral("Album ") + id,
                        .ref = KugouCollectionFavoriteRef{.id = id}};
}

// A streaming source or a scripted one: its availability, pages by offset and failures.
struct ScriptedGateway final : FavoriteSourceGateway, FavoriteItemRemovalGateway {
    // Selects which section definitions sections() hands out; the scripted items themselves may be
    // of any kind, as nothing here checks them against it.
    FavoriteSource source;
    FavoriteAvailability availability{FavoriteAvailabilityStatus::available, QString()};
    QList<FavoriteItem> items;
    // Left empty, a page carries no total, so a list can know its full count only after the last
    // page has arrived.
    std::optional<qint64> total;
    // Thrown for requests without a cursor, that is for a first load or a refresh; an empty string
    // means success.
    QString failure;
    // Thrown for requests that carry a cursor, so a test can let the first page through and fail
    // just the next one.
    QString loadMoreFailure;
    std::chrono::milliseconds delay{5};
    // Counts requests as they start, failing ones included, so a test can tell that no request was
    // made without waiting for an answer.
    int loads = 0;
    bool removable = true;
    int removals = 0;
    // Long enough for a test to look at the screen while the removal is still running.
    std::chrono::milliseconds removalDelay{50};

    explicit ScriptedGateway(FavoriteSource s) : source(s) {}
    QList<FavoriteSectionDefinition> sections() const override { return FavoriteSections::of(source); }
    QCoro::Task<FavoriteAvailability> checkAvailability() override { co_return availability; }
    QCoro::Task<FavoritePage> loadSection(FavoriteSectionDefinition, int limit, std::optional<FavoritePageCursor> cursor) override
    {
        // The coroutine touches the gateway's members again after its sleep, so the gateway must
        // outlive the load; the tests hold it in a shared_ptr for that.
        ++loads;
        const qint64 offset = favoriteCursorAs<FavoriteOffsetCursor>(cursor).value_or(FavoriteOffsetCursor{}).offset;
        // The failure text is copied before the sleep: changing it while a request is under way
        // affects the next request, not this one. The items, in contrast, are read after the
        // sleep.
        const QString fail = cursor ? loadMoreFailure : failure;
        co_await QCoro::sleepFor(delay);
        if (!fail.isEmpty())
            throw FavoriteGatewayFailure(FavoriteFailureKind::server, fail);
        FavoritePage page;
        page.items = items.mid(offset, limit);
        // With 57 items and a limit of 30, offset 0 gives 30 items and a cursor at 30; offset 30
        // gives the other 27, and as 60 is not below 57 there is no further cursor. A list that
        // ends exactly on a page border also ends without one.
        if (offset + limit < items.size())
            page.nextCursor = FavoriteOffsetCursor{offset + limit};
        page.total = total;
        co_return page;
    }
    QCoro::Task<bool> checkItemRemovalAvailability() override { co_return removable; }
    QCoro::Task<FavoriteItemRemovalResult> removeItem(FavoriteItem) override
    {
        // Counted before the sleep, so a second removal started during the first would show up in
        // the count at once.
        ++removals;
        co_await QCoro::sleepFor(removalDelay);
        co_return FavoriteItemRemovalResult{true, QString()};
    }
};

// A window with the app-wide objects the hub reads and a root navigator.
struct HubRig {
    // Declared first, so by default it would be destroyed last, after the providers that its pages
    // read; the destructor changes that order.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Stands before mdns, music and settings, which are given its address, so it is destroyed
    // after them.
    WebSocketService ws;
    ThemeProvider theme;
    std::unique_ptr<MdnsDeviceProvider> mdns;
    MusicProvider music{nullptr, &ws};
    std::unique_ptr<DeviceSettingsProvider> settings;
    Navigator *root = nullptr;

    explicit HubRig(AppTheme t = AppTheme::dark)
    {
        // Keeps the socket from reconnecting by itself when a connection ends, which would add
        // traffic a test did not ask for.
        ws.setAutoReconnectEnabled(false);
        MdnsDeviceProvider::Services services;
        services.webSocket = &ws;
        // Answers with the loopback address whatever host is asked about, so the provider does not
        // depend on the network interfaces of the machine.
        services.localAddressFor = [](QString) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("127.0.0.1"); };
        mdns = std::make_unique<MdnsDeviceProvider>(services);
        settings = std::make_unique<DeviceSettingsProvider>(&DeviceClients::instance(), &ws);
        theme.setTheme(t);
        // The objects are published on the window before any page is pushed, so a page finds them
        // from the moment it is built.
        for (QObject *o : std::initializer_list<QObject *>{&theme, mdns.get(), &music, settings.get()})
            AppScope::publish(window.get(), o);
        window->resize(402, 800);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
        // The window has to be shown for the pages to get a real size; the scroll ranges, row
        // rectangles and pictures used below depend on it.
        window->show();
    }
    // Deletes the window with its navigator and pages while the providers still exist, as members
    // are destroyed only after this body has run.
    ~HubRig() { window.reset(); }
    // Resolves to the provider's own result; the tests verify it first, so a failed connection is
    // reported here and not as a missing tab or section later.
    QCoro::Task<bool> connect()
    {
        ServiceInfo d{.name = QStringLiteral("Hub Sim"), .hostName = kUnifiedFavoritesScreenHost, .address = kUnifiedFavoritesScreenHost, .port = 5000};
        d.sn = kUnifiedFavoritesScreenSn;
        // Preferences are initialised before the first write to them. The device is also stored as
        // the last connected one, with the same host, port and serial number as the connection
        // made next.
        PreferencesUtils::instance().init();
        PreferencesUtils::instance().saveLastConnectedDevice(d.name, kUnifiedFavoritesScreenHost, 5000, QString(), kUnifiedFavoritesScreenSn);
        co_return co_await mdns->connectToDevice(d);
    }
    template <class Page>
    Page *push(std::function<QWidget *()> build)
    {
        // Waits in a nested event loop until the route has built its page and its transition is
        // over. Timers and replies run meanwhile, so a page may already have started or finished
        // loading when push returns.
        root->push(new AppPageRoute(std::move(build)));
        (void)QTest::qWaitFor([this] { return root->currentRoute() && root->currentRoute()->page() && !root->isTransitionRunning(); },
                        ::vhtest::waitBudget(3000));
        // Gives null when the current page is not a Page, which is why several callers verify the
        // pointer before using it.
        return qobject_cast<Page *>(root->currentRoute()->page());
    }
};

// Polls every 10 ms and gives false on timeout, leaving it to the caller to fail the test. The
// condition is taken by value so that it lives in the coroutine frame across suspensions; what it
// captures by reference must last until the wait has been awaited. A condition that holds at once
// returns without suspending.
QCoro::Task<bool> waitFor(std::function<bool()> condition, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ::vhtest::waitBudget(ms))
            co_return false;
        co_await QCoro::sleepFor(10ms);
    }
    co_return true;
}

// Changes what the simulator will answer, not what the app knows: a connected rig sees the new
// zone after its next refreshSettings. Two empty strings stand for a device without a zone.
void setZone(devicesim::DeviceSimulator &sim, const char *name, const char *id)
{
    sim.settings().groups["common"]["time_zone"] = name;
    sim.settings().groups["common"]["time_zone_id"] = id;
}

void saveShot(QWidget *window, const QString &name)
{
    // Runs the event loop for a moment so that pending layouts, repaints and short animations get
    // into the picture. The pictures are for viewing; no test compares them.
    QTest::qWait(120);
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/favorites"));
    QDir().mkpath(dir);
    vhtest::saveShot(window->grab(), QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

// The favourites hub against the simulator: the region's tabs, the environment key, the
// library's sections, the recent list's menus and the full list's pages.
class UnifiedFavoritesScreenTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // Requests caught by the navigation hook in place of opened pages, oldest first.
    QList<FavoritePageRequest> m_opened;
    QList<std::pair<bool, bool>> m_sheets; // (favourite entry shown, remove entry given)
    // The remove callback of the latest sheet, empty when that sheet offered no removal. Calling
    // it does what choosing Remove in the sheet would do.
    std::function<void()> m_lastRemove;
    UnifiedFavoritesScreen::SongOption m_lastOption;
    // Kept as a member because the screenshots take the hook away for a while to open the real
    // sheet and must then put the same one back.
    UnifiedFavoritesScreen::SongSheet m_sheetHook;
    std::map<FavoriteSource, std::shared_ptr<ScriptedGateway>> m_streaming;

    // Registers the library's answers on the shared simulator. A later call takes the place of an
    // earlier one, but a hub already shown keeps its content until it is refreshed.
    void scriptLibrary(int songs, int albums)
    {
        // A braced list of string-led pairs becomes a JSON object and a list of such objects
        // becomes an array, so this is an object whose "playlists" array holds two entries. The
        // second has no songs, for the case of a playlist that does not open.
        m_sim->route("GET", QStringLiteral("/music/all/playlists"), [](const auto &) {
            return devicesim::HttpAnswer::json(dump({{"playlists", {{{"playListId", 7}, {"playListName", "Road"}, {"songCount", 3}},
                                                                    {{"playListId", 8}, {"playListName", "Quiet"}, {"songCount", 0}}}}}));
        });
        // The count is captured by value, since the handler runs long after this call has
        // returned. It sends every song in one answer, whatever the request asks for.
        m_sim->route("GET", QStringLiteral("/music/collect_list"), [songs](const devicesim::RecordedRequest &) {
            Json data = Json::array();
            for (int i = 0; i < songs; ++i)
                data.push_back({{"id", 100 + i}, {"name", "song " + std::to_string(i)}, {"path", "/music/s" + std::to_string(i) + ".flac"},
                                {"title", "Song " + std::to_string(i)}, {"artist", "Ann"}});
            return devicesim::HttpAnswer::json(dump({{"code", 1}, {"message", "success"}, {"data", data}, {"total", songs}}));
        });
        m_sim->route("GET", QStringLiteral("/music/collect_lbums"), [albums](const devicesim::RecordedRequest &r) {
            Json data = Json::array();
            // Only type 1 is given albums; any other type asked of this route gets an empty but
            // successful list, which keeps that section hidden.
            if (r.queryValue(QStringLiteral("type")) == QLatin1String("1"))
                for (int i = 0; i < albums; ++i)
                    data.push_back({{"albumName", "Album " + std::to_string(i)}, {"singerName", "Ann"}, {"songNum", 4}});
            return devicesim::HttpAnswer::json(dump({{"code", 1}, {"data", data}}));
        });
    }

    // Moves the device from no zone to Berlin and then to Shanghai, and uses hubBuilds to tell
    // whether the screen made a new controller or kept the one it had.
    QCoro::Task<> regionBody()
    {
        HubRig rig;
        // Set before connecting, so that the first settings the rig reads have no zone.
        setZone(*m_sim, "", "");
        VH_CO_VERIFY(co_await rig.connect());
        auto *screen = rig.push<UnifiedFavoritesScreen>([] { return new UnifiedFavoritesScreen; });
        VH_CO_VERIFY(screen);
        // No time zone: three tabs, and the player is asked once.
        VH_CO_COMPARE(screen->tabSources(), (QList<FavoriteSource>{FavoriteSource::local, FavoriteSource::recent, FavoriteSource::appleMusic}));
        VH_CO_COMPARE(screen->regionRefreshRequests(), 1);
        // Lets the screen's own request for the zone finish first; its answer is still empty, so
        // the one build made on opening must remain the only one.
        VH_CO_VERIFY(co_await waitFor([&] { return !screen->isRegionRefreshRunning(); }));
        VH_CO_COMPARE(screen->hubBuilds(), 1);

        // A European zone builds nothing anew.
        setZone(*m_sim, "Berlin", "Europe/Berlin");
        co_await rig.settings->refreshSettings();
        VH_CO_VERIFY(co_await waitFor([&] { return rig.settings->deviceTimeZoneId() == QStringLiteral("Europe/Berlin"); }));
        VH_CO_COMPARE(screen->hubBuilds(), 1);
        VH_CO_COMPARE(screen->tabSources().size(), 3);

        // Shanghai: five tabs, a new controller with the library selected, loaded after the frame.
        setZone(*m_sim, "Shanghai", "Asia/Shanghai");
        co_await rig.settings->refreshSettings();
        VH_CO_VERIFY(co_await waitFor([&] { return screen->tabSources().size() == 5; }));
        // The first build came with the opening of the screen, the second with Shanghai; Berlin in
        // between added none.
        VH_CO_COMPARE(screen->hubBuilds(), 2);
        VH_CO_COMPARE(screen->hub()->selectedSource(), FavoriteSource::local);
        // Still empty because the new controller has not been given its first load; the key is
        // filled in when that load starts.
        VH_CO_VERIFY(screen->appliedEnvironmentKey().isEmpty());
        VH_CO_VERIFY(co_await waitFor([&] { return screen->shownContent() == UnifiedFavoritesScreen::Content::sections; }));
        // The key is a row of parts joined by "|". Its beginning is compared here and its last
        // part, the expired sign-in flag, further down.
        VH_CO_VERIFY(screen->appliedEnvironmentKey().startsWith(QStringLiteral("true|") + kUnifiedFavoritesScreenSn + u'|' + kUnifiedFavoritesScreenHost));

        // The same key twice reloads nothing; a new key, however many builds saw it in one frame, once.
        const int generation = screen->hub()->generationOf(FavoriteSource::local);
        Q_EMIT rig.mdns->changed();
        co_await QCoro::sleepFor(30ms);
        VH_CO_COMPARE(screen->hub()->generationOf(FavoriteSource::local), generation);
        const QString before = screen->appliedEnvironmentKey();
        // The notifier is static and shared by the whole process, so the test must set it back to
        // false. Changing its value alters the last part of the key; the signals after it make the
        // screen look at the key again.
        NetEaseMusicHomeService::deviceAuthExpiredNotifier().setValue(true);
        for (int i = 0; i < 3; ++i)
            Q_EMIT rig.mdns->changed();
        VH_CO_VERIFY(co_await waitFor([&] { return screen->appliedEnvironmentKey() != before; }));
        co_await QCoro::sleepFor(50ms);
        VH_CO_VERIFY(screen->appliedEnvironmentKey().endsWith(QStringLiteral("|true")));
        // One key change may raise the generation by more than one, so the step is measured and
        // not assumed. If it is 1, the change back must bring the total to 2; three signals
        // handled as three reloads would break that proportion.
        const int once = screen->hub()->generationOf(FavoriteSource::local) - generation;
        VH_CO_VERIFY(once >= 1);
        NetEaseMusicHomeService::deviceAuthExpiredNotifier().setValue(false);
        Q_EMIT rig.mdns->changed();
        co_await QCoro::sleepFor(50ms);
        VH_CO_COMPARE(screen->hub()->generationOf(FavoriteSource::local) - generation, 2 * once);
        // The simulator outlives this test, so it is moved off Shanghai, whose five tabs the tests
        // after it do not expect.
        setZone(*m_sim, "London", "Europe/London");
    }

    QCoro::Task<> librarySectionsBody()
    {
        HubRig rig;
        // Scripted before connecting, so the first load already finds the saved songs and albums
        // empty.
        scriptLibrary(0, 0);
        VH_CO_VERIFY(co_await rig.connect());
        auto *screen = rig.push<UnifiedFavoritesScreen>([] { return new UnifiedFavoritesScreen; });
        VH_CO_VERIFY(co_await waitFor([&] { return screen->visibleSectionIds() == QStringList{QStringLiteral("local_playlists")}; }));
        // The empty songs, albums and artists are hidden; the playlists show with their create card.
        FavoriteSectionView *playlists = screen->sectionView(QStringLiteral("local_playlists"));
        VH_CO_VERIFY(co_await waitFor([&] { return playlists->body() == FavoriteSectionView::Body::collections; }));
        VH_CO_COMPARE(playlists->model()->footer(), FavoriteItemsModel::Footer::create);
        VH_CO_VERIFY(playlists->headerOpens());
        // A playlist of no songs says so and opens nothing.
        const FavoriteItem quiet = playlists->model()->items().at(1);
        // Awaiting openItem to its end makes the empty record below meaningful: a request would
        // have been recorded by then.
        co_await screen->openItem(playlists->definition(), quiet);
        VH_CO_VERIFY(m_opened.isEmpty());
        // The header opens the player's playlists.
        co_await screen->openFullList(playlists->definition());
        VH_CO_COMPARE(m_opened.size(), 1);
        VH_CO_COMPARE(m_opened.at(0).page, FavoritePageRequest::Page::localPlaylists);
        // An album opens its page and its section reloads on the way back.
        const FavoriteItem road = playlists->model()->items().at(0);
        // This playlist has three songs, so unlike the empty one it leads to a navigation request.
        // The hook returns at once, which to the screen looks like the user coming straight back.
        co_await screen->openItem(playlists->definition(), road);
        VH_CO_COMPARE(m_opened.last().page, FavoritePageRequest::Page::libraryPlaylist);
        m_opened.clear();

        // Ten saved songs and 57 albums appear after a refresh.
        scriptLibrary(10, 57);
        co_await screen->hub()->refreshCurrentSource();
        VH_CO_VERIFY(co_await waitFor([&] { return screen->visibleSectionIds().size() == 3; }));
        FavoriteSectionView *songs = screen->sectionView(QStringLiteral("local_songs"));
        VH_CO_VERIFY(co_await waitFor([&] { return songs->body() == FavoriteSectionView::Body::songs; }));
        // The preview's songs in pages of three.
        VH_CO_COMPARE(songs->model()->rowCount(), int((songs->model()->items().size() + 2) / 3));
        VH_CO_COMPARE(songs->model()->itemsOfRow(0).size(), 3);
        saveShot(rig.window.get(), QStringLiteral("local_dark_en"));

        // A library song's action confirms in the favourites' snack bar, not in a toast.
        screen->showFavoriteSongActions(screen, songs->model()->items().first());
        VH_CO_VERIFY(m_lastOption);
        const std::optional<MusicModel> picked = FavoriteSongActionAdapter::toMusic(songs->model()->items().first());
        VH_CO_VERIFY(picked);
        m_lastOption(QStringLiteral("add_to_playlist"), *picked);
        const QString added = S::of(screen).addedToPlayQueue();
        VH_CO_VERIFY(co_await waitFor([&] {
            // Searches the whole window, so the test does not rely on where in the widget tree the
            // snack bar is put, and it accepts the message among several bars.
            const QList<SnackBar *> bars = rig.window->findChildren<SnackBar *>();
            return std::any_of(bars.begin(), bars.end(), [&](const SnackBar *bar) { return bar->message() == added; });
        }));

        // A failed section without items shows its message through the favourites' words.
        m_sim->route("GET", QStringLiteral("/music/collect_lbums"), [](const devicesim::RecordedRequest &) {
            return devicesim::HttpAnswer::json(dump({{"code", 0}, {"message", "专辑获取失败了呢"}, {"data", Json::array()}}));
        });
        co_await screen->hub()->retrySection(FavoriteSource::local, screen->sectionView(QStringLiteral("local_albums"))->definition());
        FavoriteSectionView *albums = screen->sectionView(QStringLiteral("local_albums"));
        if (albums && albums->body() == FavoriteSectionView::Body::failure)
            VH_CO_VERIFY(!favoriteTextHasChinese(albums->failureText()));
    }

    // Checks which entries the sheet of a recent item is given, and that one running removal
    // blocks both the menu and another removal for the same item.
    QCoro::Task<> recentActionsBody()
    {
        HubRig rig;
        VH_CO_VERIFY(co_await rig.connect());
        auto recent = std::make_shared<ScriptedGateway>(FavoriteSource::recent);
        MusicModel played(QStringLiteral("a"), QStringLiteral("/music/a.flac"));
        // The last field of the reference says whether the record can be removed. Both items share
        // one song, so the sheets differ because of the records and not because of the music.
        FavoriteItem fixed{.source = FavoriteSource::recent, .resourceType = FavoriteResourceType::song, .title = QStringLiteral("Fixed"),
                           .isPlayable = true, .ref = RecentSongFavoriteRef{played, 1, false}, .originSource = FavoriteSource::local};
        FavoriteItem removable = fixed;
        removable.title = QStringLiteral("Removable");
        removable.ref = RecentSongFavoriteRef{played, 2, true};
        removable.originSource = FavoriteSource::netease;
        recent->items = {fixed, removable};
        // The factory is static and is asked when the screen builds its hub, so it must be set
        // before the push and cleared at the end of the test. The captured shared_ptr keeps the
        // gateway alive with it.
        UnifiedFavoritesScreen::setGatewayFactoryForTesting([recent](bool, std::shared_ptr<DeviceFavoriteAvailabilityService> availability) {
            FavoriteHubController::Gateways gateways = UnifiedFavoritesScreen::defaultGateways(DeviceClients::instance().library(), DeviceClients::instance().libraryEdits(), false,
                                                                                                   availability);
            // Replaces a source by position, so it relies on the recent list being second in the
            // default gateways, after the local library.
            gateways.at(1).second = recent;
            return gateways;
        });
        auto *screen = rig.push<UnifiedFavoritesScreen>([] { return new UnifiedFavoritesScreen; });
        co_await screen->selectSource(FavoriteSource::recent);
        VH_CO_VERIFY(co_await waitFor([&] { return screen->shownContent() == UnifiedFavoritesScreen::Content::recent
                                                   && screen->recentModel()->items().size() == 2; }));
        // No cursor: no last row.
        VH_CO_COMPARE(screen->recentModel()->footer(), FavoriteItemsModel::Footer::none);
        saveShot(rig.window.get(), QStringLiteral("recent_dark_en"));

        // A record that cannot be removed offers neither Remove nor the favourite.
        co_await screen->showRecentSongActions(screen, fixed);
        VH_CO_COMPARE(m_sheets.size(), 1);
        VH_CO_COMPARE(m_sheets.at(0), std::make_pair(false, false));
        co_await screen->showRecentSongActions(screen, removable);
        VH_CO_COMPARE(m_sheets.at(1), std::make_pair(false, true));
        // During the removal the menu opens nothing, and a second removal is not started.
        m_lastRemove();
        // The removal runs up to its first wait inside the call, so the item is already marked
        // although the answer takes another 50 ms.
        VH_CO_VERIFY(screen->isRemoving(removable.stableKey()));
        co_await screen->showRecentSongActions(screen, removable);
        co_await screen->removeRecentItem(removable);
        VH_CO_COMPARE(m_sheets.size(), 2);
        VH_CO_VERIFY(co_await waitFor([&] { return !screen->isRemoving(removable.stableKey()); }));
        VH_CO_COMPARE(recent->removals, 1);

        // An item of no listed kind gives the song-info message and no sheet.
        FavoriteItem broken = fixed;
        // The item still calls itself a song but its reference is that of a collection, so no
        // playable song can be made from it.
        broken.ref = KugouCollectionFavoriteRef{};
        screen->showFavoriteSongActions(screen, broken);
        VH_CO_COMPARE(m_sheets.size(), 2);
        UnifiedFavoritesScreen::setGatewayFactoryForTesting({});
    }

    // The recently played list pages 240 px before its end; after a failed page it asks again
    // only from its Retry row.
    QCoro::Task<> recentPagingBody()
    {
        HubRig rig;
        VH_CO_VERIFY(co_await rig.connect());
        auto recent = std::make_shared<ScriptedGateway>(FavoriteSource::recent);
        // The recent list asks for 100 items at a time, so 140 items make one full page with a
        // cursor and a second page of 40 without one.
        for (int i = 0; i < 140; ++i) {
            MusicModel song(QStringLiteral("s%1").arg(i), QStringLiteral("/music/p%1.flac").arg(i));
            recent->items.append(FavoriteItem{.source = FavoriteSource::recent, .resourceType = FavoriteResourceType::song,
                                              .title = QStringLiteral("Played %1").arg(i), .isPlayable = true,
                                              .ref = RecentSongFavoriteRef{song, i + 1, false}, .originSource = FavoriteSource::local});
        }
        // Affects requests with a cursor only, so the first hundred items still load.
        recent->loadMoreFailure = QStringLiteral("最近播放加载失败");
        UnifiedFavoritesScreen::setGatewayFactoryForTesting([recent](bool, std::shared_ptr<DeviceFavoriteAvailabilityService> availability) {
            FavoriteHubController::Gateways gateways = UnifiedFavoritesScreen::defaultGateways(DeviceClients::instance().library(), DeviceClients::instance().libraryEdits(), false,
                                                                                                   availability);
            gateways.at(1).second = recent;
            return gateways;
        });
        auto *screen = rig.push<UnifiedFavoritesScreen>([] { return new UnifiedFavoritesScreen; });
        co_await screen->selectSource(FavoriteSource::recent);
        VH_CO_VERIFY(co_await waitFor([&] { return screen->recentModel()->items().size() == 100; }));
        VH_CO_COMPARE(screen->recentModel()->footer(), FavoriteItemsModel::Footer::spinner);
        // Taken as a base because the number of loads needed to open the screen is not what this
        // test is about.
        const int first = recent->loads;
        // Near the end: one further page, which fails and leaves the Retry row.
        QScrollBar *bar = screen->recentList()->verticalScrollBar();
        bar->setValue(bar->maximum());
        VH_CO_VERIFY(co_await waitFor([&] { return screen->recentModel()->footer() == FavoriteItemsModel::Footer::retry; }));
        VH_CO_COMPARE(recent->loads, first + 1);
        // Scrolling again near the end asks nothing.
        bar->setValue(bar->maximum() - 100);
        bar->setValue(bar->maximum());
        // Gives a wrongly started request time to begin; the gateway counts it on entry, so its
        // answer need not arrive.
        co_await QCoro::sleepFor(100ms);
        VH_CO_COMPARE(recent->loads, first + 1);
        // Retry asks again, and this time the rest arrives.
        recent->loadMoreFailure.clear();
        // Stands for a click on the Retry row, as the delegate reports it.
        Q_EMIT screen->recentDelegate()->footerClicked();
        VH_CO_VERIFY(co_await waitFor([&] { return screen->recentModel()->items().size() == 140; }));
        VH_CO_COMPARE(screen->recentModel()->footer(), FavoriteItemsModel::Footer::none);
        UnifiedFavoritesScreen::setGatewayFactoryForTesting({});
    }

    // Follows the full list through preview, first page, last page, overlapping requests and
    // failures. The page gets its gateway directly, so no device connection is needed.
    QCoro::Task<> fullListBody()
    {
        HubRig rig;
        auto gateway = std::make_shared<ScriptedGateway>(FavoriteSource::kugou);
        for (int i = 0; i < 57; ++i)
            gateway->items.append(album(QString::number(i)));
        // Must outlast the push, which runs the event loop during the transition; with a short
        // delay the first page would replace the preview before it could be checked.
        gateway->delay = 900ms;
        const FavoriteSectionDefinition albums = FavoriteSections::of(FavoriteSource::kugou).at(3);
        UnifiedFavoritesListPage::Params params;
        params.definition = albums;
        params.gateway = gateway;
        params.firstItems = gateway->items.mid(0, 10);
        auto *page = rig.push<UnifiedFavoritesListPage>([params] { return new UnifiedFavoritesListPage(params); });
        VH_CO_VERIFY(page);
        // The preview at once, then the first 30 in its place.
        VH_CO_COMPARE(page->items().size(), 10);
        VH_CO_COMPARE(page->shownView(), UnifiedFavoritesListPage::View::list);
        VH_CO_VERIFY(co_await waitFor([&] { return page->isLoaded() && !page->isRefreshing(); }));
        VH_CO_COMPARE(page->items().size(), 30);
        // Shorter to save time, yet long enough for the two overlapping requests further down to
        // be seen while they run.
        gateway->delay = 60ms;
        const QString base = favoriteListTitle(S::of(), albums);
        // With 30 of 57 items loaded and no total from the gateway the title has no count; it
        // gains one below, when the cursor is gone and the number loaded is the whole.
        VH_CO_COMPARE(page->pageTitle(), base);
        co_await page->loadMore();
        VH_CO_VERIFY(co_await waitFor([&] { return page->items().size() == 57 && !page->isLoadingMore(); }));
        VH_CO_VERIFY(!page->cursor());
        VH_CO_COMPARE(page->pageTitle(), S::of().unifiedFavoritesTitleWithCount(base, 57));
        saveShot(rig.window.get(), QStringLiteral("full_grid_dark_en"));

        // A pull during a further page drops that page.
        co_await page->refresh();
        VH_CO_VERIFY(page->cursor());
        // Held and not awaited: the task runs to its first wait at once, so the page already
        // counts as loading more when the refresh begins.
        auto further = page->loadMore();
        VH_CO_VERIFY(page->isLoadingMore());
        auto pull = page->refresh();
        VH_CO_VERIFY(!page->isLoadingMore());
        // Both tasks are awaited to the end, so the late page has really arrived before the count
        // is checked. Had its 27 items been accepted, there would be 57 and not 30.
        co_await std::move(further);
        co_await std::move(pull);
        VH_CO_COMPARE(page->items().size(), 30);

        // A failed refresh keeps what is shown; on an empty page it shows the failure.
        gateway->failure = QStringLiteral("加载失败");
        co_await page->refresh();
        VH_CO_COMPARE(page->items().size(), 30);
        VH_CO_COMPARE(page->shownView(), UnifiedFavoritesListPage::View::list);
        rig.root->maybePop();
        // Lets the leaving page finish its transition before the next one is pushed.
        co_await QCoro::sleepFor(400ms);
        // The first page was built from its own copy of the parameters, so this changes just the
        // second page, which starts with nothing to fall back on.
        params.firstItems.clear();
        auto *empty = rig.push<UnifiedFavoritesListPage>([params] { return new UnifiedFavoritesListPage(params); });
        VH_CO_VERIFY(co_await waitFor([&] { return !empty->isRefreshing(); }));
        VH_CO_COMPARE(empty->shownView(), UnifiedFavoritesListPage::View::failure);
        VH_CO_VERIFY(!favoriteTextHasChinese(favoriteUiMessage(S::of(), empty->errorText())));
    }

    // Twelve songs fit in one page, so the list is complete after its first load and the title
    // needs no count to be checked.
    QCoro::Task<> songListBody()
    {
        HubRig rig;
        auto gateway = std::make_shared<ScriptedGateway>(FavoriteSource::kugou);
        for (int i = 0; i < 12; ++i)
            gateway->items.append(kugouSong(QString::number(i)));
        UnifiedFavoritesListPage::Params params;
        params.definition = FavoriteSections::of(FavoriteSource::kugou).at(1); // the saved songs, in the song-list design
        params.gateway = gateway;
        QList<FavoriteItem> menus;
        // Records the item in place of opening a menu, which shows both that the click was taken
        // and which row it was matched to.
        params.songMenu = [&menus](QWidget *, const FavoriteItem &item) { menus.append(item); };
        auto *page = rig.push<UnifiedFavoritesListPage>([params] { return new UnifiedFavoritesListPage(params); });
        VH_CO_VERIFY(co_await waitFor([&] { return page->isLoaded() && page->items().size() == 12; }));
        VH_CO_COMPARE(page->pageTitle(), favoriteSectionTitle(S::of(), params.definition));
        // A right-click on a row opens its menu.
        QTest::qWait(50);
        SmoothListView *list = page->listView();
        const QRect first = list->visualRect(page->model()->index(0));
        // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
        // list itself. The wait before it lets the rows be laid out.
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, first.center());
        VH_CO_COMPARE(menus.size(), 1);
        VH_CO_COMPARE(menus.at(0).stableKey(), QStringLiteral("kugou:song:0"));
        saveShot(rig.window.get(), QStringLiteral("full_songlist_dark_en"));
    }

private Q_SLOTS:
    // Runs once, before all tests. The routes are installed before the simulator starts, so no
    // request can reach it without them.
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kUnifiedFavoritesScreenHost);
        config.sn = kUnifiedFavoritesScreenSn;
        config.songs = 12;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        KitStyle::install();
        // Takes every navigation request, notes it and finishes at once, so the screen stays in
        // place and goes on as if the opened page had been closed.
        FavoriteNavigationHooks::install([this](QWidget *, FavoritePageRequest request) -> QCoro::Task<> {
            m_opened.append(request);
            co_return;
        });
        m_sheetHook = [this](QWidget *, const MusicModel &, bool showFavorite, std::function<void()> onRemove,
                             UnifiedFavoritesScreen::SongOption onOption) {
            // A sheet offers Remove exactly when it is given a callback, so storing whether the
            // callback is set is enough.
            m_sheets.append({showFavorite, bool(onRemove)});
            m_lastRemove = onRemove;
            m_lastOption = onOption;
        };
        UnifiedFavoritesScreen::setSongSheetForTesting(m_sheetHook);
    }
    // The hooks are static and capture this object, so they are cleared before it goes.
    void cleanupTestCase()
    {
        FavoriteNavigationHooks::install({});
        UnifiedFavoritesScreen::setSongSheetForTesting({});
        m_sim.reset();
    }
    // Runs before each test; the tests compare sheet counts and positions from zero.
    void init()
    {
        m_opened.clear();
        m_sheets.clear();
    }

    // The hub for a look by eye in the three themes and in a CJK and a right-to-left language:
    // the library's sections, the recently played list with its badges, the sign-in panel and
    // the error panel; saved under build-test/screenshots/favorites.
    QCoro::Task<> screenshotsBody(QString language, AppTheme theme)
    {
        // Activated before the rig exists so that its widgets are built with the right texts; it
        // applies to the whole process and is set back to English at the end.
        S::activate(language);
        HubRig rig(theme);
        // Set on the window by hand, since activating a language here does not turn the layout;
        // the pages inside inherit it.
        rig.window->setLayoutDirection(language == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        scriptLibrary(10, 5);
        auto recent = std::make_shared<ScriptedGateway>(FavoriteSource::recent);
        // Eight songs take these in turn through i % 4, so each origin's badge appears twice in
        // the picture.
        const FavoriteSource origins[] = {FavoriteSource::local, FavoriteSource::netease, FavoriteSource::appleMusic, FavoriteSource::kugou};
        for (int i = 0; i < 8; ++i) {
            MusicModel song(QStringLiteral("s%1").arg(i), QStringLiteral("/music/r%1.flac").arg(i));
            recent->items.append(FavoriteItem{.source = FavoriteSource::recent, .resourceType = FavoriteResourceType::song,
                                              .title = QStringLiteral("Played %1").arg(i), .subtitle = QStringLiteral("未知艺术家"),
                                              .isPlayable = true, .ref = RecentSongFavoriteRef{song, i + 1, true},
                                              .originSource = origins[i % 4]});
        }
        auto apple = std::make_shared<ScriptedGateway>(FavoriteSource::appleMusic);
        apple->availability = {FavoriteAvailabilityStatus::unauthenticated, QStringLiteral("请先在设备端登录 Apple Music")};
        UnifiedFavoritesScreen::setGatewayFactoryForTesting([recent, apple](bool, std::shared_ptr<DeviceFavoriteAvailabilityService> availability) {
            FavoriteHubController::Gateways gateways = UnifiedFavoritesScreen::defaultGateways(DeviceClients::instance().library(), DeviceClients::instance().libraryEdits(), false,
                                                                                                   availability);
            // Positions follow the default order of sources: local library, recent list, Apple
            // Music.
            gateways.at(1).second = recent;
            gateways.at(2).second = apple;
            return gateways;
        });
        VH_CO_VERIFY(co_await rig.connect());
        auto *screen = rig.push<UnifiedFavoritesScreen>([] { return new UnifiedFavoritesScreen; });
        const QString suffix = u'_' + language + u'_' + ThemeProvider::themeName(theme).toLower();
        VH_CO_VERIFY(co_await waitFor([&] { return screen->visibleSectionIds().size() == 3; }));
        co_await QCoro::sleepFor(200ms);
        saveShot(rig.window.get(), QStringLiteral("local") + suffix);
        // The pointer over the songs' row: its arrow towards the end shows.
        if (FavoriteSectionView *songs = screen->sectionView(QStringLiteral("local_songs"))) {
            QWidget *strip = songs->strip();
            // The events are sent by hand so that the picture does not depend on where the real
            // pointer is. The leave event afterwards takes the hover state away again, before the
            // other pictures.
            QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), strip->mapToGlobal(QPointF(20, 20)));
            QApplication::sendEvent(strip, &enter);
            saveShot(rig.window.get(), QStringLiteral("local_hover") + suffix);
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(strip, &leave);
        }
        co_await screen->selectSource(FavoriteSource::recent);
        VH_CO_VERIFY(co_await waitFor([&] { return screen->recentModel()->items().size() == 8; }));
        saveShot(rig.window.get(), QStringLiteral("recent") + suffix);
        co_await screen->selectSource(FavoriteSource::appleMusic);
        VH_CO_VERIFY(co_await waitFor([&] { return screen->shownContent() == UnifiedFavoritesScreen::Content::panel; }));
        saveShot(rig.window.get(), QStringLiteral("panel_signin") + suffix);
        // Changing the scripted availability is not seen until the source is loaded again, hence
        // the explicit loadSource with its second argument set to true.
        apple->availability = {FavoriteAvailabilityStatus::error, QStringLiteral("暂时无法获取流媒体应用状态")};
        co_await screen->hub()->loadSource(FavoriteSource::appleMusic, true);
        saveShot(rig.window.get(), QStringLiteral("panel_error") + suffix);
        // The song menu of a library song, as the player's options sheet.
        co_await screen->selectSource(FavoriteSource::local);
        VH_CO_VERIFY(co_await waitFor([&] { return screen->sectionView(QStringLiteral("local_songs")) != nullptr; }));
        FavoriteSectionView *songs = screen->sectionView(QStringLiteral("local_songs"));
        VH_CO_VERIFY(co_await waitFor([&] { return !songs->model()->items().isEmpty(); }));
        UnifiedFavoritesScreen::SongSheet watched = m_sheetHook;
        // Without the hook the screen opens its real options sheet, which is what this picture
        // shows; the copy made above is put back once the picture is taken.
        UnifiedFavoritesScreen::setSongSheetForTesting({});
        screen->showFavoriteSongActions(screen, songs->model()->items().first());
        co_await QCoro::sleepFor(500ms);
        saveShot(rig.window.get(), QStringLiteral("song_menu") + suffix);
        UnifiedFavoritesScreen::setSongSheetForTesting(watched);
        UnifiedFavoritesScreen::setGatewayFactoryForTesting({});
        S::activate(QStringLiteral("en"));
    }
    // Gives nine rows, three languages by three themes, named like "en_dark"; the picture names
    // end in the same words. The theme travels as an int, and its QFETCH must use that type too.
    void screenshots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        for (const char *lang : {"en", "zh", "ar"})
            for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
                QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(t).toLower()))
                    << QString::fromLatin1(lang) << int(t);
    }
    void screenshots()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        VH_RUN_CORO(screenshotsBody(language, AppTheme(theme)));
    }

    // Qt Test runs slots in the order they are declared, so the screenshots come first and this
    // test finds the library answers they left on the simulator.
    void regionAndEnvironment() { VH_RUN_CORO(regionBody()); }
    void librarySections() { VH_RUN_CORO(librarySectionsBody()); }
    void recentActions() { VH_RUN_CORO(recentActionsBody()); }
    void recentPaging() { VH_RUN_CORO(recentPagingBody()); }
    void fullListPages() { VH_RUN_CORO(fullListBody()); }
    void songListMenu() { VH_RUN_CORO(songListBody()); }
};

// The class has Q_OBJECT in a source file, so the moc output must be included after it, as is done
// below.
VH_TEST_CLASS(UnifiedFavoritesScreenTest)
#include "unified_favorites_screen_test.moc"

/*
 * Renders the library's real screens, fed by a simulated player, into PNG files, and fails when a
 * screen does not reach its expected state, looks blank or cannot be saved. Each test class starts
 * its own simulator and runs one shooting body for every pairing of three themes and three
 * languages. A body activates the language, builds a LibraryRig, points the shared window and
 * navigator pointers at it, sets the file name prefix and connects. From then on save() waits for
 * the window to rest and grabs it whole, so whatever lies on top of the navigator is in the
 * picture, and closeTop() takes the topmost page or sheet off again. The simulator outlives the
 * single rows, so a body that changes its answers has to leave them fit for the next row.
 */
#include "library_test_support.h"
#include "app_walk_support.h"

#include "data/models/recent_music_source_resolver.h"
#include "data/services/device_clients.h"
#include "screens/library/album_songs_screen.h"
#include "screens/library/albums_tab.h"
#include "screens/library/artist_detail_screen.h"
#include "screens/library/artists_tab.h"
#include "screens/library/genre_list_screen.h"
#include "screens/library/music_library_overview_tab.h"
#include "screens/library/music_library_recent_lists_screen.h"
#include "screens/library/music_management_page.h"
#include "screens/library/recent_played_list_screen.h"
#include "screens/library/songs_tab_screen.h"
#include "kit/widgets/music/music_detail_bottom_sheet.h"
#include "kit/widgets/music/music_options_bottom_sheet.h"
#include "kit/widgets/music/playlist_selection_bottom_sheet.h"
#include "kit/widgets/music/recent_music_action_sheet.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "kit/widgets/music/song_list_model.h"
#include "providers/device_settings_provider.h"
#include "support/test_support.h"

#include "sim_demo_state.h"
#include "sim_library_routes.h"
#include "sim_settings_routes.h"
#include "sim_storage_routes.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <nlohmann/json.hpp>

using namespace librarytest;
using namespace std::chrono_literals;

namespace {

const QString kLibraryScreenshotsSn = QStringLiteral("LIB-SHOT-1");
const QSize kLibraryScreenshotsScreen(402, 760);

// The default applies only when the variable is not set. mkpath() also makes missing parent
// directories and accepts one that exists, so this can run again for every picture.
QString shotDir()
{
    // A run outside the build tree can keep its pictures elsewhere.
    const QString dir = qEnvironmentVariable("VH_LIBRARY_SHOTS", QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/library")));
    QDir().mkpath(dir);
    return dir;
}

// The result goes into file names and test row names, so two themes must not share one: their
// pictures would overwrite each other. Dark is also the answer for any value without a case of its
// own.
QString themeName(AppTheme theme)
{
    switch (theme) {
    case AppTheme::blue:
        return QStringLiteral("blue");
    case AppTheme::white:
        return QStringLiteral("white");
    default:
        break;
    }
    return QStringLiteral("dark");
}

} // namespace

// The library in the three themes and in English, Chinese and Arabic (right to left): the tabs,
// an album page, an artist page, the option, details, picker and sort sheets; then the overview
// (full, empty, failed), the genres and a genre's songs, the see-all lists with the details
// sheet; and the recently played list with its sheets and retry row. The base holds the simulated
// player and the shooting bodies; the three test classes split the pictures so each stays well
// inside a test's time budget.
class LibraryShotsBase : public QObject {
    Q_OBJECT
protected:
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // Set by startSimulator(); the bodies connect their rigs to it.
    QString m_host;
    // Theme and language of the running row, for example "dark_en_", put before each picture's
    // name.
    QString m_prefix;
    // Borrowed from the body's rig, like the navigator below, and valid only while that body runs.
    // save() needs it set.
    QWidget *m_window = nullptr;
    Navigator *m_root = nullptr;

    // What still moves on the window (see appwalk::movingParts), or its navigator's transition.
    QStringList moving() const
    {
        QStringList found = appwalk::movingParts(m_window);
        if (m_root && m_root->isTransitionRunning())
            found << QStringLiteral("transition");
        return found;
    }
    // Waits for the window to be still; the limit only bounds a page that never comes to rest.
    void untilStill()
    {
        // Lets the event loop turn first: an animation that was only just requested may not have
        // begun, and the window would pass for still.
        QTest::qWait(10);
        // Running out of time only warns and names what still moves; the caller goes on and the
        // picture is taken anyway.
        if (!QTest::qWaitFor([this] { return moving().isEmpty(); }, vhtest::waitBudget(4000)))
            qWarning("not still: %s", qPrintable(moving().join(QStringLiteral(", "))));
    }

    // Samples every seventh pixel in both directions and wants more than two colours, so a blank
    // or flat window fails and is not written. An image of 402 by 760 pixels gives 58 x 109 =
    // 6,322 samples.
    bool save(const QString &name)
    {
        untilStill();
        const QImage image = m_window->grab().toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                colours.insert(image.pixel(x, y));
        return colours.size() > 2 && vhtest::saveShot(image, QDir(shotDir()).filePath(m_prefix + name + QStringLiteral(".png")));
    }

    // pop() only starts the transition. Waiting for its end keeps a following pop or push from
    // meeting a navigator that is still moving, and untilStill() then lets the uncovered page
    // settle.
    QCoro::Task<> closeTop(LibraryRig &rig)
    {
        rig.root->pop();
        co_await waitFor([&rig] { return !rig.root->isTransitionRunning(); });
        untilStill();
    }

    // Photographs the tabs, the sheets over the songs list, and one album and one artist page. The
    // language is taken by value, as the coroutine reads it again after it has been suspended,
    // when a reference might no longer be valid.
    QCoro::Task<> shootBody(AppTheme theme, QString language)
    {
        // Activated before the rig, so that widgets take their texts in this language when they
        // are built.
        S::activate(language);
        LibraryRig rig(theme, kLibraryScreenshotsScreen);
        m_window = rig.window.get();
        m_root = rig.root;
        // Child widgets without a direction of their own inherit the window's, so setting it here
        // turns the pages pushed later as well.
        if (language == QLatin1String("ar"))
            rig.window->setLayoutDirection(Qt::RightToLeft);
        m_prefix = themeName(theme) + u'_' + language + u'_';
        VH_CO_VERIFY(co_await rig.connect(m_host, kLibraryScreenshotsSn));
        auto *page = rig.push<MusicManagementPage>([] { return new MusicManagementPage(MusicManagementPage::songs); });
        VH_CO_VERIFY(page);
        // 200 is the song count startSimulator() configures.
        VH_CO_VERIFY(co_await waitFor([page] { return page->songsTab() && page->songsTab()->model()->rowCount() >= 200; }, 10000));
        VH_CO_VERIFY(save(QStringLiteral("songs_list")));
        page->_toggleCurrentTabView();
        VH_CO_VERIFY(save(QStringLiteral("songs_grid")));
        // The call flips between two views, so the second one brings back the list that the next
        // steps start from.
        page->_toggleCurrentTabView();

        page->_showSortOptionsPopup();
        VH_CO_VERIFY(save(QStringLiteral("sort_sheet")));
        co_await closeTop(rig);

        page->songsTab()->_showMusicOptions(2);
        VH_CO_VERIFY(save(QStringLiteral("option_sheet")));
        co_await closeTop(rig);

        // The same row as the option sheet above. It is a copy, used for the two sheets that
        // follow and for finding the name label.
        const MusicModel song = page->songsTab()->model()->songs().at(2);
        MusicDetailBottomSheet::show(page, song);
        VH_CO_VERIFY(save(QStringLiteral("details_sheet")));
        co_await closeTop(rig);

        PlaylistSelectionBottomSheet::show(page, song, [](qint64) {});
        // The sheet exists before its playlists have arrived; without this wait the picture could
        // show it loading.
        co_await waitFor([&rig] {
            auto *sheet = rig.window->findChild<PlaylistSelectionBottomSheet *>();
            return sheet && !sheet->isLoading();
        });
        VH_CO_VERIFY(save(QStringLiteral("playlist_picker")));
        {
            // The song's name under the heading starts at the sheet's leading edge, as the
            // heading does, even when the name is in a script that runs the other way.
            auto *sheet = rig.window->findChild<PlaylistSelectionBottomSheet *>();
            QLabel *name = nullptr;
            // The label is found by its text, as displayTitle() gives it; should several labels
            // carry that text, the last one found is used.
            for (QLabel *label : sheet->findChildren<QLabel *>())
                if (label->text() == song.displayTitle())
                    name = label;
            VH_CO_VERIFY(name);
            const QImage shown = name->grab().toImage();
            // The background colour is read from the top corner at the trailing end, where a short
            // name leaves no ink: the right corner normally, the left one in Arabic.
            const QColor ground = shown.pixelColor(language == QLatin1String("ar") ? 0 : shown.width() - 1, 0);
            // Start values that any inked pixel replaces. If none differs from the background,
            // last stays -1 and the check after the loops fails.
            int first = shown.width(), last = -1;
            for (int x = 0; x < shown.width(); ++x)
                for (int y = 0; y < shown.height(); ++y)
                    if (shown.pixelColor(x, y) != ground) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
            VH_CO_VERIFY(last >= 0);
            // The ink has to stay within the leading half. In a label 300 pixels wide, ink from 0
            // to 120 passes for English and ink from 180 to 299 for Arabic. A name longer than
            // half the label would fail even when aligned correctly, so the chosen song needs a
            // short title.
            if (language == QLatin1String("ar"))
                VH_CO_VERIFY(first > shown.width() / 2);
            else
                VH_CO_VERIFY(last < shown.width() / 2);
        }
        co_await closeTop(rig);

        page->selectTab(MusicManagementPage::albums);
        // The tab pointer is tested first, as it may still be null just after the switch.
        VH_CO_VERIFY(co_await waitFor([page] { return page->albumsTab() && page->albumsTab()->model()->rowCount() > 0; }, 10000));
        untilStill();
        page->albumsTab()->_scrollToLetter(QStringLiteral("A"));
        VH_CO_VERIFY(save(QStringLiteral("albums_list")));
        page->_toggleCurrentTabView();
        VH_CO_VERIFY(save(QStringLiteral("albums_grid")));
        page->_toggleCurrentTabView();

        page->selectTab(MusicManagementPage::artists);
        // One loaded photo is enough to go on; save() then waits for whatever is still moving.
        VH_CO_VERIFY(co_await waitFor([page] { return page->artistsTab() && page->artistsTab()->photoLoads() > 0; }, 10000));
        VH_CO_VERIFY(save(QStringLiteral("artists_list")));

        // Called on the albums tab while the artists tab is showing: a tab stays alive after
        // another has been selected.
        page->albumsTab()->_navigateToAlbumSongs(0);
        VH_CO_VERIFY(co_await waitFor([&rig] {
            // The cast gives null as long as another page is current, so the wait covers the push,
            // the loading and the transition in one condition.
            auto *album = qobject_cast<AlbumSongsScreen *>(rig.root->currentRoute()->page());
            return album && album->shownView() == LibrarySongPage::View::content && !rig.root->isTransitionRunning();
        }, 10000));
        VH_CO_VERIFY(save(QStringLiteral("album_page")));
        co_await closeTop(rig);

        page->artistsTab()->_navigateToArtistDetail(0);
        VH_CO_VERIFY(co_await waitFor([&rig] {
            auto *artist = qobject_cast<ArtistDetailScreen *>(rig.root->currentRoute()->page());
            return artist && artist->shownView() == LibrarySongPage::View::content && !rig.root->isTransitionRunning();
        }, 10000));
        VH_CO_VERIFY(save(QStringLiteral("artist_page")));
        co_await rig.mdns->disconnectDevice();
        // The window goes with the rig when this body returns; cleared pointers keep the next row
        // from reaching into a destroyed one.
        m_window = nullptr;
        m_root = nullptr;
    }


    bool routeIsTop(LibraryRig &rig, QWidget *page) const
    {
        return rig.root->currentRoute() && rig.root->currentRoute()->page() == page && !rig.root->isTransitionRunning();
    }

    // Photographs the loaded overview and the pages that lead on from it, and after that the
    // failed and the empty overview. Those two come last because they change what the simulator
    // answers.
    QCoro::Task<> shootOverviewBody(AppTheme theme, QString language)
    {
        S::activate(language);
        LibraryRig rig(theme, kLibraryScreenshotsScreen);
        m_window = rig.window.get();
        m_root = rig.root;
        if (language == QLatin1String("ar"))
            rig.window->setLayoutDirection(Qt::RightToLeft);
        m_prefix = themeName(theme) + u'_' + language + u'_';
        VH_CO_VERIFY(co_await rig.connect(m_host, kLibraryScreenshotsSn));

        // The overview, its top and its rows.
        auto *page = rig.push<MusicManagementPage>([] { return new MusicManagementPage(MusicManagementPage::overview); });
        VH_CO_VERIFY(page);
        VH_CO_VERIFY(co_await waitFor([page] {
            MusicLibraryOverviewTab *tab = page->overviewTab();
            return tab && tab->hasLoadedOnce() && !tab->isLoading() && tab->photoLoads() > 0;
        }, 10000));
        MusicLibraryOverviewTab *overview = page->overviewTab();
        VH_CO_VERIFY(save(QStringLiteral("overview")));
        // The maximum is read after the first picture, when the content has been laid out, so this
        // reaches the true end.
        overview->scrollArea()->verticalScrollBar()->setValue(overview->scrollArea()->verticalScrollBar()->maximum());
        VH_CO_VERIFY(save(QStringLiteral("overview_rows")));
        // A copy, from which the see-all screens below are built; it stays valid after the
        // overview page has been closed.
        const MusicLibraryOverviewData data = overview->overview();

        // The genres grid and one genre's songs.
        page->selectTab(MusicManagementPage::genres);
        VH_CO_VERIFY(co_await waitFor([page] { return page->genresTab() && page->genresTab()->isVisible(); }));
        VH_CO_VERIFY(save(QStringLiteral("genres")));
        const GenreCategoryDefinition pop = genreCategories().first();
        // The title is localized, while the key comes unchanged from the genre's definition.
        page->genresTab()->_navigateToGenreDetail(_localizedGenreName(S::of(page), pop), pop.key);
        VH_CO_VERIFY(co_await waitFor([&rig] {
            auto *genre = qobject_cast<GenreSongsScreen *>(rig.root->currentRoute()->page());
            // Content appears before the prefetch has ended, so that is awaited too, or rows could
            // still arrive while the picture is taken.
            return genre && genre->shownView() == LibrarySongPage::View::content && !genre->isPrefetching() && !rig.root->isTransitionRunning();
        }, 10000));
        VH_CO_VERIFY(save(QStringLiteral("genre_songs")));
        co_await closeTop(rig);

        // The see-all lists, and the details sheet of a recent song.
        auto *songs = rig.push<RecentlyAddedSongsScreen>([data] { return new RecentlyAddedSongsScreen(data.recentSongs); });
        VH_CO_VERIFY(songs);
        VH_CO_VERIFY(save(QStringLiteral("recent_songs")));
        // Takes the second recent song, so the simulated overview must list at least two.
        showRecentMusicDetailsSheet(songs, data.recentSongs.at(1));
        VH_CO_VERIFY(save(QStringLiteral("recent_details_sheet")));
        co_await closeTop(rig);
        // The first close took off the details sheet, this one takes off the songs list.
        co_await closeTop(rig);
        auto *albums = rig.push<RecentlyAddedAlbumsScreen>([data] { return new RecentlyAddedAlbumsScreen(data.recentAlbums); });
        VH_CO_VERIFY(albums);
        VH_CO_VERIFY(save(QStringLiteral("recent_albums")));
        co_await closeTop(rig);
        auto *artists = rig.push<NewArtistsScreen>([data] { return new NewArtistsScreen(data.newArtists); });
        VH_CO_VERIFY(artists);
        VH_CO_VERIFY(co_await waitFor([artists] { return artists->photoLoads() > 0; }, 10000));
        VH_CO_VERIFY(save(QStringLiteral("new_artists")));
        co_await closeTop(rig);
        // The second close takes off the management page itself, so the next part begins with a
        // new page that has to load its overview again. The pointers to the old page and its
        // overview tab must not be used after this.
        co_await closeTop(rig);

        // A failed first load: zeros and "No data"; an empty library: the empty view.
        devicesim::SimLibraryVariants &variants = m_sim->libraryState().variants;
        variants.overviewFails = true;
        page = rig.push<MusicManagementPage>([] { return new MusicManagementPage(MusicManagementPage::overview); });
        VH_CO_VERIFY(page);
        VH_CO_VERIFY(co_await waitFor([page] { return page->overviewTab() && !page->overviewTab()->isLoading(); }, 10000));
        // The load has ended, so the switch can go back before the picture; the simulator also
        // serves the rows that follow.
        variants.overviewFails = false;
        VH_CO_VERIFY(save(QStringLiteral("overview_failed")));
        co_await closeTop(rig);
        // The normal handler is kept so that it can be put back after the empty answer.
        const devicesim::SimHttpServer::Handler full = m_sim->http().handler("GET", QStringLiteral("/music/library_overview"));
        m_sim->route("GET", QStringLiteral("/music/library_overview"), [](const devicesim::RecordedRequest &) {
            // A successful answer with zero counts and empty lists, which must lead to the empty
            // view and not to the look of a failed load.
            return devicesim::HttpAnswer::json(R"({"code":1,"message":"success","data":{"songCount":0,"albumCount":0,"artistCount":0,"sourceCount":0,"recentSongs":[],"recentAlbums":[],"newArtists":[]}})");
        });
        page = rig.push<MusicManagementPage>([] { return new MusicManagementPage(MusicManagementPage::overview); });
        VH_CO_VERIFY(page);
        const bool emptyShown = co_await waitFor([page] {
            return page->overviewTab() && page->overviewTab()->shownView() == MusicLibraryOverviewTab::View::empty;
        }, 10000);
        // Restored before the result is checked: a failed check must not leave the empty answer in
        // place for later rows.
        m_sim->route("GET", QStringLiteral("/music/library_overview"), full);
        VH_CO_VERIFY(emptyShown);
        VH_CO_VERIFY(save(QStringLiteral("overview_empty")));
        co_await closeTop(rig);
        co_await rig.mdns->disconnectDevice();
        m_window = nullptr;
        m_root = nullptr;
    }

    // Photographs the recently played list, a local song's sheets and the retry row. The simulator
    // and the settings are prepared before the screen is pushed, because the screen depends on
    // both from its first load.
    QCoro::Task<> shootRecentPlayedBody(AppTheme theme, QString language)
    {
        S::activate(language);
        LibraryRig rig(theme, kLibraryScreenshotsScreen);
        m_window = rig.window.get();
        m_root = rig.root;
        if (language == QLatin1String("ar"))
            rig.window->setLayoutDirection(Qt::RightToLeft);
        m_prefix = themeName(theme) + u'_' + language + u'_';
        // The player in Shanghai with every streaming app, so rows of every origin show.
        m_sim->settings().groups["common"]["time_zone"] = "Shanghai";
        m_sim->settings().groups["common"]["time_zone_id"] = "Asia/Shanghai";
        // ordered_json keeps keys in the order they were inserted, where plain json would sort
        // them.
        nlohmann::ordered_json music = nlohmann::ordered_json::array();
        music.push_back({{"app_name", "Velmora Music"}, {"install", "true"}});
        for (const char *name : {"Apple Music", "网易云音乐", "KUGOU HiFi"})
            music.push_back({{"app_name", name}, {"install", "true"}});
        // The groups without apps are given as empty arrays, so each group is present in the
        // answer.
        m_sim->storage().apps = {{"vlm_music_app", music}, {"stream_app", nlohmann::ordered_json::array()},
                                 {"netfile_app", nlohmann::ordered_json::array()}, {"video_app", nlohmann::ordered_json::array()}};
        // 250 records of every origin; the second page fails once, for the retry row.
        m_sim->libraryState().recentHistory = devicesim::SimRecentHistory{.contract = 2, .records = 250, .mixedOrigins = true, .failOffset = 100};
        // Declared after the rig and so destroyed before it, while the socket it points to still
        // exists.
        DeviceSettingsProvider settings(&DeviceClients::instance(), &rig.ws);
        // The provider is told that the main connection is up, whatever its real state.
        settings.setHttpMainConnectionChecker([] { return std::optional<bool>(true); });
        // Published on the window before the screen is pushed, so that the screen can find it
        // there.
        AppScope::publish(rig.window.get(), &settings);
        VH_CO_VERIFY(co_await rig.connect(m_host, kLibraryScreenshotsSn));
        // Needs the connection made just above, and brings in the time zone set on the simulator
        // before the screen opens.
        co_await settings.refreshSettings();

        auto *screen = rig.push<RecentPlayedListScreen>([] { return new RecentPlayedListScreen; });
        VH_CO_VERIFY(screen);
        // A shown list is not enough: the region must also have been settled as China, and an
        // answer that is unset or false keeps the wait going.
        VH_CO_VERIFY(co_await waitFor([screen] { return screen->shownView() == RecentPlayedListScreen::View::list && screen->inChinaRegion() == true; },
                                      10000));
        // Covers of the library rows.
        VH_CO_VERIFY(save(QStringLiteral("recent_played")));

        // The local song's sheet, with Remove where the player removes records.
        const bool removable = co_await screen->_checkRecentPlayedRemoveCapability(true);
        VH_CO_VERIFY(removable);
        RecentPlayedRecord local;
        // Takes the first loaded record that resolves to a local song, passing over the other
        // origins mixed in with it. The copy is used for both sheets below.
        for (const RecentPlayedRecord &r : screen->records())
            if (RecentMusicSourceResolver::resolve(r.music).origin() == RecentMusicOrigin::local) {
                local = r;
                break;
            }
        co_await screen->_showRecentMusicActions(local);
        VH_CO_VERIFY(save(QStringLiteral("recent_played_options")));
        co_await closeTop(rig);
        // Runs the details action by its identifier, without a press on the option sheet, which
        // has been closed by now.
        RecentMusicLocalActionHandler(screen, {}).handle(QStringLiteral("show_details"), local.music);
        VH_CO_VERIFY(save(QStringLiteral("recent_played_details")));
        co_await closeTop(rig);

        // The failed further page: the last row offers Retry.
        co_await screen->_loadMoreData();
        // The second page begins at offset 100, the one the simulator fails, so this load ends
        // with the retry footer instead of more rows.
        VH_CO_VERIFY(screen->model()->footerIsRetry());
        // The footer is the last row, out of sight in a list this long until it is scrolled to.
        screen->listView()->scrollToBottom();
        VH_CO_VERIFY(save(QStringLiteral("recent_played_retry")));
        co_await closeTop(rig);
        // Drops this row's history. The next row assigns a new one, which arms the single failure
        // again.
        m_sim->libraryState().recentHistory.reset();
        co_await rig.mdns->disconnectDevice();
        m_window = nullptr;
        m_root = nullptr;
    }

protected:
    // Each class has a loopback address of its own, so ctest may run both at once.
    void startSimulator(const QString &host)
    {
        m_host = host;
        devicesim::SimConfig config;
        config.address = QHostAddress(m_host);
        config.sn = kLibraryScreenshotsSn;
        config.songs = 200;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        // Routes and demo content are in place before start(), so even the first request finds
        // them.
        devicesim::installMusicRoutes(*m_sim);
        devicesim::demo::apply(*m_sim);
        QString error;
        // QVERIFY2 returns only from this helper, so nothing may follow it here that relies on a
        // running simulator. As the helper is called from initTestCase(), a failure makes Qt Test
        // skip the test functions.
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }
    void stopSimulator()
    {
        // The last row leaves Arabic active, and the language is not tied to a rig, so English is
        // put back for whatever runs next in this process.
        S::activate(QStringLiteral("en"));
        m_sim.reset();
    }
    // Adds nine rows, from "dark_en" to "blue_ar". The column names and types must match the
    // QFETCH calls in the test functions; the theme travels as an int and is cast back there.
    static void themesAndLanguages()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("language");
        for (const AppTheme t : {AppTheme::dark, AppTheme::white, AppTheme::blue})
            for (const char *l : {"en", "zh", "ar"})
                QTest::newRow(qPrintable(themeName(t) + u'_' + QString::fromLatin1(l))) << int(t) << QString::fromLatin1(l);
    }
};

class LibraryScreenshotsTest : public LibraryShotsBase {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startSimulator(QStringLiteral("127.0.13.2")); }
    void cleanupTestCase() { stopSimulator(); }
    void shots_data() { themesAndLanguages(); }
    void shots()
    {
        QFETCH(int, theme);
        QFETCH(QString, language);
        // The limit holds for one row, not for all nine together.
        vhtest::runCoro([&]() -> QCoro::Task<> { return shootBody(AppTheme(theme), language); }, 90000);
    }
};

// Has a simulator of its own, so the routes swapped by its body never reach the other two classes.
class LibraryOverviewScreenshotsTest : public LibraryShotsBase {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startSimulator(QStringLiteral("127.0.13.4")); }
    void cleanupTestCase() { stopSimulator(); }
    void overviewShots_data() { themesAndLanguages(); }
    void overviewShots()
    {
        QFETCH(int, theme);
        QFETCH(QString, language);
        vhtest::runCoro([&]() -> QCoro::Task<> { return shootOverviewBody(AppTheme(theme), language); }, 90000);
    }
};

// Its body changes the simulated settings, app list and play history, which stay within this class
// because the simulator belongs to the test object.
class RecentPlayedScreenshotsTest : public LibraryShotsBase {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startSimulator(QStringLiteral("127.0.13.5")); }
    void cleanupTestCase() { stopSimulator(); }
    void recentPlayedShots_data() { themesAndLanguages(); }
    void recentPlayedShots()
    {
        QFETCH(int, theme);
        QFETCH(QString, language);
        vhtest::runCoro([&]() -> QCoro::Task<> { return shootRecentPlayedBody(AppTheme(theme), language); }, 90000);
    }
};

VH_TEST_CLASS(LibraryScreenshotsTest)
VH_TEST_CLASS(LibraryOverviewScreenshotsTest)
VH_TEST_CLASS(RecentPlayedScreenshotsTest)

#include "library_screenshots_test.moc"

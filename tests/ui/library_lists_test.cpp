/*
 * Drives the library's list widgets against two simulated players and checks both what the lists
 * show and what the players were asked. One simulator is treated as a current player and the other
 * as a legacy one; both start once and are shared by the tests. Each slot hands a coroutine body
 * to vhtest::runCoro with a time limit. The body refills the simulated library, connects a new
 * LibraryRig, shows a tab or page, waits for its rows and then calls the widget's own methods.
 * Failures are switched on in the simulator's variants, which outlive a test, so they have to be
 * put back after use.
 */
#include "library_test_support.h"

#include "data/repositories/music_database.h"
#include "screens/library/album_card_widget.h"
#include "screens/library/albums_tab.h"
#include "screens/library/artists_tab.h"
#include "screens/library/artist_detail_screen.h"
#include "screens/library/songs_tab_screen.h"
#include "kit/widgets/music/music_options_bottom_sheet.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "kit/widgets/music/song_list_model.h"
#include "support/test_support.h"

#include <QtCore/QTimer>

#include "sim_dispatch_routes.h"
#include "sim_library_routes.h"

#include <QtWidgets/QScrollBar>

using namespace librarytest;
using namespace std::chrono_literals;

namespace {

// Two loopback addresses let both simulators listen at the same time in this process.
const QString kLibraryListsHost = QStringLiteral("127.0.125.1");
const QString kLegacyHost = QStringLiteral("127.0.125.2");
const QString kLibraryListsSn = QStringLiteral("LIB-LISTS-1");
const QString kLegacySn = QStringLiteral("LIB-LISTS-2");

// Returns the page values in the order they were asked, repeats included, so comparing the whole
// list also catches a page asked twice or out of turn. The log has to be cleared first, or pages
// of earlier loads count too.
QStringList pagesAsked(devicesim::DeviceSimulator &sim, const QString &path)
{
    QStringList out;
    for (const devicesim::RecordedRequest &r : sim.requests(path))
        out.append(r.queryValue(QStringLiteral("page")));
    return out;
}

// The match is exact: a song whose artist text merely contains the name is not counted.
int songsOf(const devicesim::SimLibrary &library, const QString &artist)
{
    int n = 0;
    for (const devicesim::SimSong &s : library.songs())
        n += s.artist == artist ? 1 : 0;
    return n;
}

} // namespace

// The whole-library lists by the player's capabilities, follow from an artist row, favourites
// confirmed or failed later over the WebSocket, and the artist pages' prefetch and a transport
// failure on one page.
class LibraryListsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    std::unique_ptr<devicesim::DeviceSimulator> m_legacy;

    // A live reference into the current player's state: a change takes effect without a restart,
    // and assigning a default-made value puts every switch back at once.
    devicesim::SimLibraryVariants &variants() { return m_sim->libraryState().variants; }

    // The tab is a child of the rig's window, so the returned pointer must not be used once the
    // rig is gone.
    template <class Tab, class Params>
    static Tab *addTab(LibraryRig &rig, const Params &params)
    {
        auto *tab = new Tab(params, rig.window.get());
        rig.window->layout()->addWidget(tab);
        tab->show();
        return tab;
    }

    // The flag picks the player, the query parameters expected of the tabs and the expected
    // outcome of a miscounted answer.
    QCoro::Task<> summariesByCapabilityBody(bool current)
    {
        devicesim::DeviceSimulator &sim = current ? *m_sim : *m_legacy;
        sim.library().generate(300);
        // Cleared before the rig connects, so that the requests read below belong to this row.
        sim.http().clearRequests();
        LibraryRig rig;
        VH_CO_VERIFY(co_await rig.connect(current ? kLibraryListsHost : kLegacyHost, current ? kLibraryListsSn : kLegacySn));
        auto *albums = addTab<AlbumsTab>(rig, AlbumsTab::Params{current ? kLibraryListsSn : kLegacySn, 0, false});
        auto *artists = addTab<ArtistsTab>(rig, ArtistsTab::Params{0, false});
        VH_CO_VERIFY(co_await waitFor([&] { return albums->model()->rowCount() > 0 && artists->model()->rowCount() > 0; }));
        VH_CO_COMPARE(albums->model()->rowCount(), int(sim.library().albums().size()));
        VH_CO_COMPARE(artists->model()->rowCount(), int(sim.library().artists().size()));
        // Both tabs have rows by now, so each path has been asked at least once; last() needs a
        // list that is not empty.
        const devicesim::RecordedRequest albumAsk = sim.requests(QStringLiteral("/music/albumsagg")).last();
        const devicesim::RecordedRequest artistAsk = sim.requests(QStringLiteral("/music/artistsagg")).last();
        // QString() expects the parameter to be absent. Qt compares null and empty strings as
        // equal, so an empty value would pass as well.
        VH_CO_COMPARE(albumAsk.queryValue(QStringLiteral("compact")), current ? QStringLiteral("true") : QString());
        VH_CO_COMPARE(artistAsk.queryValue(QStringLiteral("all")), current ? QStringLiteral("true") : QString());
        VH_CO_COMPARE(artistAsk.queryValue(QStringLiteral("page")), current ? QString() : QStringLiteral("0"));

        // A whole-list answer that lists fewer artists than it counts is a failure on the current
        // protocol; the old single page has no count to hold it to.
        sim.libraryState().variants.summaryTotalSkew = 1;
        // The skew is on for this one refresh. It goes back to 0 before the checks, so no outcome
        // of theirs can leave it on for what runs next.
        co_await artists->_refreshArtistList();
        sim.libraryState().variants.summaryTotalSkew = 0;
        if (current) {
            VH_CO_VERIFY(artists->errorMessage().has_value());
            VH_CO_VERIFY(artists->errorMessage()->contains(QStringLiteral("获取艺人列表失败")));
            // The rows loaded earlier must be gone too: a failed refresh does not keep the old
            // list under the error.
            VH_CO_COMPARE(artists->model()->rowCount(), 0);
        } else {
            VH_CO_VERIFY(!artists->errorMessage().has_value());
            VH_CO_COMPARE(artists->model()->rowCount(), int(sim.library().artists().size()));
        }
    }

    QCoro::Task<> followFromRowBody()
    {
        m_sim->library().generate(300);
        LibraryRig rig;
        VH_CO_VERIFY(co_await rig.connect(kLibraryListsHost, kLibraryListsSn));
        auto *artists = addTab<ArtistsTab>(rig, ArtistsTab::Params{0, false});
        // Row 1 is addressed by its index from here on, so the list must have finished loading.
        VH_CO_VERIFY(co_await waitFor([&] { return artists->model()->rowCount() > 0 && !artists->isLoading(); }));
        const QString name = artists->model()->entryAt(1)->name;
        const int before = artists->model()->entryAt(1)->isFollowed;
        co_await artists->_toggleArtistFollow(1);
        VH_CO_COMPARE(artists->model()->entryAt(1)->isFollowed, before == 1 ? 0 : 1);
        // The fallback is the state before the toggle, so a change that never reached the player
        // fails here. With before at 0, a missing entry gives false where true is expected.
        VH_CO_COMPARE(m_sim->libraryState().artistFollowChanges.value(name, before == 1), before != 1);
    }

    // Toggles two songs: the first is confirmed, the second is accepted and then reported failed,
    // which must undo the row without another library notification.
    QCoro::Task<> favouriteOverWebSocketBody()
    {
        m_sim->library().generate(60);
        variants().confirmOverWebSocket = true;
        LibraryRig rig;
        VH_CO_VERIFY(co_await rig.connect(kLibraryListsHost, kLibraryListsSn));
        // The realtime session opens on demand; the confirmations come on it.
        VH_CO_VERIFY(co_await rig.mdns->realtime().ensureRealtimeSession(QStringLiteral("library favourites")));
        VH_CO_VERIFY(co_await waitFor([&rig] { return rig.mdns->realtime().isWebSocketConnected(); }));
        int libraryChanges = 0;
        auto *tab = addTab<SongsTab>(rig, SongsTab::Params{kLibraryListsSn, true, QStringLiteral("nameAZ"), 0, false});
        VH_CO_VERIFY(co_await waitFor([tab] { return tab->model()->rowCount() == 60 && !tab->isLoading(); }));
        // Set after the first load, so that only what the toggles cause is counted.
        rig.mdns->onLibraryDataChanged = [&libraryChanges] { ++libraryChanges; };
        // The per-device cache mirrors the library, as the sync leaves it.
        MusicDatabase::instance().saveMusicList(kLibraryListsSn, tab->model()->songs());
        const S &s = S::of(tab);
        // Every toast shown from here on, so that one which has come and gone on a slow machine is still seen.
        QStringList seen;
        // The timer shares the thread with this body, so it ticks while the body is waiting. It is
        // declared after the list it fills and is therefore destroyed before it.
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (const QString &t : toasts(rig.window.get()))
                if (!seen.contains(t))
                    seen.append(t);
        });
        watch.start();

        // Confirmed: the success slot speaks, the cache is written and the library hears of it.
        int row = -1;
        // Stops at the first song that is not a favourite; an unset value counts as not favourite.
        // If there is none, row stays -1 and the check below fails.
        for (int i = 0; i < tab->model()->rowCount() && row < 0; ++i)
            if (tab->model()->songs().at(i).isFavorite().value_or(0) == 0)
                row = i;
        VH_CO_VERIFY(row >= 0);
        // A copy, because the toggle changes the model's own entry.
        const MusicModel target = tab->model()->songs().at(row);
        co_await tab->_toggleFavorite(target);
        VH_CO_COMPARE(tab->model()->songs().at(row).isFavorite().value_or(0), qint64(1));
        VH_CO_VERIFY(co_await waitFor([&] { return seen.contains(s.favoriteAdded()); }, 10000));
        VH_CO_VERIFY(co_await waitFor([&] { return libraryChanges == 1; }));
        VH_CO_COMPARE(m_sim->libraryState().songFavouriteChanges.value(target.path()), true);

        // Accepted over HTTP, then reported failed: the row goes back and says so.
        variants().lateFailMs = 400;
        // Any row but the one just confirmed: row 0 gives 1, row 3 gives 0. When row is above 0,
        // the search passed over row 0 as a favourite, so the failing toggle is then a removal.
        const MusicModel other = tab->model()->songs().at(row == 0 ? 1 : 0);
        const qint64 was = other.isFavorite().value_or(0);
        const int otherRow = tab->model()->indexOfIdentity(other.playbackIdentity());
        co_await tab->_toggleFavorite(other);
        // Read before the failure arrives: the row already shows the new value, and the check
        // after the toast expects the old one again.
        VH_CO_COMPARE(tab->model()->songs().at(otherRow).isFavorite().value_or(0), was == 1 ? qint64(0) : qint64(1));
        VH_CO_VERIFY(co_await waitFor([&] { return seen.contains(s.favoriteFailed()); }));
        VH_CO_COMPARE(tab->model()->songs().at(otherRow).isFavorite().value_or(0), was);
        // Still the one change from the first song: a failed toggle must not be announced to the
        // library.
        VH_CO_COMPARE(libraryChanges, 1);
        variants() = devicesim::SimLibraryVariants();
        // The callback refers to a local of this body, so it is detached before that local goes.
        rig.mdns->onLibraryDataChanged = nullptr;
    }

    QCoro::Task<> artistPrefetchAndPageFailureBody()
    {
        // "The Lanterns" hold over 1,200 songs of these: six pages and more.
        m_sim->library().generate(9300);
        const QString artist = QStringLiteral("The Lanterns");
        const int total = songsOf(m_sim->library(), artist);
        // With 200 songs a page, more than 1,200 means that a seventh page exists, and at most
        // 1,400 means that it is the last.
        VH_CO_VERIFY(total > 1200 && total <= 1400);
        LibraryRig rig;
        VH_CO_VERIFY(co_await rig.connect(kLibraryListsHost, kLibraryListsSn));
        const QString path = QStringLiteral("/music/artistsagg/artist");
        m_sim->http().clearRequests();
        auto *page = rig.push<ArtistDetailScreen>([artist] {
            ArtistDetailScreen::Params p;
            p.artistName = artist;
            return new ArtistDetailScreen(p);
        });
        VH_CO_VERIFY(page);
        // Pages 0 to 4 come without a scroll, and no more.
        VH_CO_VERIFY(co_await waitFor([page] { return page->shownView() == LibrarySongPage::View::content && !page->isPrefetching(); }, 15000));
        // Gives an unwanted sixth request time to show up before the log is compared.
        co_await QCoro::sleepFor(200ms);
        VH_CO_COMPARE(pagesAsked(*m_sim, path), (QStringList{u"0"_qs, u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs}));
        VH_CO_COMPARE(page->songs()->rowCount(), 1000);
        // Near the end the next page follows.
        QScrollBar *bar = page->listView()->verticalScrollBar();
        bar->setValue(bar->maximum());
        VH_CO_VERIFY(co_await waitFor([&] { return pagesAsked(*m_sim, path).contains(u"5"_qs) && !page->isLoadingMore(); }));
        VH_CO_COMPARE(page->songs()->rowCount(), 1200);

        // The device hangs up inside page 2 of a fresh load: paging does not end, the retry
        // brings the page, and the list completes with every song.
        variants().failPage = 2;
        // One failure only, so the next request for the same page is answered.
        variants().failPageTimes = 1;
        auto *again = rig.push<ArtistDetailScreen>([artist] {
            ArtistDetailScreen::Params p;
            p.artistName = artist;
            return new ArtistDetailScreen(p);
        });
        VH_CO_VERIFY(again);
        VH_CO_VERIFY(co_await waitFor([again] { return again->shownView() == LibrarySongPage::View::content && !again->isPrefetching(); }, 15000));
        // Pages 0 and 1, 2 x 200 songs: the prefetch stops at the failed page instead of skipping
        // it.
        VH_CO_COMPARE(again->songs()->rowCount(), 400);
        VH_CO_VERIFY(again->hasMoreData());
        VH_CO_VERIFY(again->loadMoreFailed());
        // From 400 songs, five loads of 200 reach the upper limit of 1,400. The bound of ten keeps
        // a list that never reports its end from looping until the time limit.
        for (int i = 0; i < 10 && again->hasMoreData(); ++i)
            co_await again->_loadMore();
        VH_CO_VERIFY(!again->loadMoreFailed());
        VH_CO_COMPARE(again->songs()->rowCount(), total);
        VH_CO_COMPARE(again->footerText(), S::of(again).noMoreData());
        variants() = devicesim::SimLibraryVariants();
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        m_sim = startSim(kLibraryListsHost, 200, kLibraryListsSn);
        // Only address, serial number and song count are set; the rest of the configuration keeps
        // its defaults.
        devicesim::SimConfig legacy;
        legacy.address = QHostAddress(kLegacyHost);
        legacy.sn = kLegacySn;
        legacy.songs = 200;
        m_legacy = std::make_unique<devicesim::DeviceSimulator>(legacy);
        devicesim::installMusicRoutes(*m_legacy);
        QVERIFY(m_legacy->start());
    }
    void cleanupTestCase()
    {
        m_sim.reset();
        m_legacy.reset();
    }

    void summariesByCapability_data()
    {
        QTest::addColumn<bool>("current");
        QTest::newRow("compact and all-v1") << true;
        QTest::newRow("legacy lists") << false;
    }
    void summariesByCapability()
    {
        QFETCH(bool, current);
        vhtest::runCoro([&]() -> QCoro::Task<> { return summariesByCapabilityBody(current); }, 30000);
    }
    void followFromRow() { vhtest::runCoro([&]() -> QCoro::Task<> { return followFromRowBody(); }, 30000); }
    void favouriteOverWebSocket() { vhtest::runCoro([&]() -> QCoro::Task<> { return favouriteOverWebSocketBody(); }, 30000); }
    // Twice the limit of the other tests, as this body alone has two waits of up to 15 seconds
    // each.
    void artistPrefetchAndPageFailure() { vhtest::runCoro([&]() -> QCoro::Task<> { return artistPrefetchAndPageFailureBody(); }, 60000); }
};

VH_TEST_CLASS(LibraryListsTest)

#include "library_lists_test.moc"

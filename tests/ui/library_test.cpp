/*
 * Runs library screens in a test window against a simulated player and compares what they show
 * with the requests the player recorded. The slots that need a device hand a coroutine body to
 * vhtest::runCoro; the body sizes the simulator's library, connects a LibraryRig, shows a screen
 * and waits on its state before it checks anything. One simulator, made in initTestCase, serves
 * these bodies except the album reload, so its library, recorded requests and faults carry over
 * from one body to the next until they are replaced or cleared. The remaining slots check
 * SongListModel and static helpers directly, with no device.
 */
#include "library_test_support.h"

#include "core/utils/pinyin_utils.h"
#include "data/services/device_clients.h"
#include "screens/library/album_songs_screen.h"
#include "screens/library/alphabet_navigation.h"
#include "screens/library/artist_detail_screen.h"
#include "screens/library/list_position_strip.h"
#include "screens/library/songs_tab_screen.h"
#include "kit/widgets/common/artwork_resolver.h"
#include "kit/widgets/music/music_detail_bottom_sheet.h"
#include "kit/widgets/music/music_options_bottom_sheet.h"
#include "kit/widgets/music/playlist_selection_bottom_sheet.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "kit/widgets/music/song_list_model.h"
#include "support/paged_list_utils.h"
#include "support/test_support.h"

#include "sim_library_routes.h"
#include "sim_music_routes.h"
#include "sim_playback_routes.h"

#include <QtCore/QProcess>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include <limits>

using namespace librarytest;
using namespace std::chrono_literals;

namespace {

const QString kLibraryHost = QStringLiteral("127.0.13.1");
const QString kLibrarySn = QStringLiteral("LIB-SIM-1");

// Without a title, song(7) has the name "s7", the path "/m/7.flac" and the title "Song 7"; a given
// title serves as both name and title. The path comes from the id alone, so songs with different
// ids never share a file.
MusicModel song(int id, const QString &title = QString())
{
    MusicModel::Builder b(title.isEmpty() ? QStringLiteral("s%1").arg(id) : title, QStringLiteral("/m/%1.flac").arg(id));
    b.set(MusicModel::Text::title, title.isEmpty() ? QStringLiteral("Song %1").arg(id) : title);
    b.set(MusicModel::Int::id, id);
    return b.build();
}

// Ids run upwards without gaps: songs(200, 3) holds 200, 201 and 202. Tests pick ranges that do
// not overlap to tell old rows from new ones.
QList<MusicModel> songs(int from, int count)
{
    QList<MusicModel> out;
    for (int i = 0; i < count; ++i)
        out.append(song(from + i));
    return out;
}

// Reduces a list to its ids so that two lists compare in content and order. A song without an id
// counts as -1 instead of being skipped, which keeps the lengths comparable.
QList<int> ids(const QList<MusicModel> &list)
{
    QList<int> out;
    for (const MusicModel &m : list)
        out.append(int(m.id().value_or(-1)));
    return out;
}

// Gives the page numbers as the strings the screen sent, one for each recorded request on the path
// since the record was last cleared. A page asked twice appears twice, so comparing whole lists
// also catches repeated reads.
QStringList pagesAsked(devicesim::DeviceSimulator &sim, const QString &path)
{
    QStringList out;
    for (const devicesim::RecordedRequest &r : sim.requests(path))
        out.append(r.queryValue(QStringLiteral("page")));
    return out;
}

} // namespace

// The library lists against the simulator on loopback: paging of the songs tab, the album and
// artist pages with their prefetch and the mended load-more failure, the artist's confirmed
// context play, and the shared pieces (in-place page merge, index letters, sheet rows, covers).
class LibraryTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    // Reads a library of the given size to its end and checks which pages that took. The
    // parameters are taken by value because a coroutine keeps them in its frame across
    // suspensions, where a reference could outlive its target.
    QCoro::Task<> songsTabPagingBody(int size, QStringList expectedPages)
    {
        m_sim->library().generate(size);
        // The simulator still holds the requests of earlier tests, which would otherwise count as
        // pages here.
        m_sim->http().clearRequests();
        LibraryRig rig;
        VH_CO_VERIFY(co_await rig.connect(kLibraryHost, kLibrarySn));
        QString resolved;
        // No sort order is given, so the tab has to learn it from the device and report it through
        // onSortTypeResolved.
        auto *tab = new SongsTab({kLibrarySn, true, std::nullopt, 0, false}, rig.window.get());
        tab->onSortTypeResolved = [&resolved](const QString &s) { resolved = s; };
        rig.window->layout()->addWidget(tab);
        tab->show();
        VH_CO_VERIFY(co_await waitFor([tab] { return tab->hasLoaded() && !tab->isLoading(); }));
        // Scroll to the end until the tab says the list is complete.
        for (int i = 0; i < 20 && tab->hasMore(); ++i) {
            // Moving the scroll bar can itself start a read, so each round first waits until none
            // is running. The limit of 20 rounds ends the loop even if hasMore() stays true; 450
            // songs need only two further pages.
            VH_CO_VERIFY(co_await waitFor([tab] { return !tab->isLoadingMore() && !tab->hasActiveRequest(); }));
            tab->listView()->verticalScrollBar()->setValue(tab->listView()->verticalScrollBar()->maximum());
            co_await tab->_loadMusicList(true);
        }
        VH_CO_COMPARE(tab->model()->rowCount(), size);
        VH_CO_VERIFY(!tab->hasMore());
        // Scrolling and the direct _loadMusicList call may both ask for the same page. The exact
        // list shows that only one request went out for it.
        VH_CO_COMPARE(pagesAsked(*m_sim, QStringLiteral("/music/music_list")), expectedPages);
        // The device's own order became the page's choice, and asked for no second load.
        VH_CO_COMPARE(resolved, QStringLiteral("addedTimeAsc"));
        VH_CO_COMPARE(tab->sortType(), std::optional<QString>(QStringLiteral("addedTimeAsc")));
        VH_CO_COMPARE(tab->shownView(), size > 0 ? SongsTab::View::content : SongsTab::View::empty);
    }

    // Goes through playing, favourites, hiding and a device change on one tab. The steps build on
    // each other: the rows left by one are the start of the next.
    QCoro::Task<> songsTabActionsBody()
    {
        m_sim->library().generate(60);
        LibraryRig rig;
        VH_CO_VERIFY(co_await rig.connect(kLibraryHost, kLibrarySn));
        auto *tab = new SongsTab({kLibrarySn, true, QStringLiteral("nameAZ"), 0, false}, rig.window.get());
        rig.window->layout()->addWidget(tab);
        tab->show();
        VH_CO_VERIFY(co_await waitFor([tab] { return tab->model()->rowCount() == 60; }));
        // Name order was asked for and sent.
        const devicesim::RecordedRequest first = m_sim->requests(QStringLiteral("/music/music_list")).last();
        VH_CO_COMPARE(first.queryValue(QStringLiteral("sortType")), QStringLiteral("NAME_ASC"));

        // Two quick taps: only the second song ends up playing.
        const MusicModel a = tab->model()->songs().at(3);
        const MusicModel b = tab->model()->songs().at(7);
        // A QCoro::Task runs at once up to its first suspension, so both plays are under way
        // before either is awaited. Awaiting the first before starting the second would test two
        // separate taps instead of a race.
        QCoro::Task<> one = tab->_playMusic(a);
        QCoro::Task<> two = tab->_playMusic(b);
        co_await one;
        co_await two;
        VH_CO_VERIFY(rig.music.currentMusic().has_value());
        VH_CO_COMPARE(rig.music.currentMusic()->playbackIdentity(), b.playbackIdentity());
        // The overtaken play must not leave its mark behind either, or a row would go on looking
        // as if it were about to start.
        VH_CO_VERIFY(!tab->pendingPlayIdentity());

        // A refused favourite rolls back with a toast.
        const MusicModel target = tab->model()->songs().at(1);
        // The favourite flag is an optional number; a missing one counts as not favourite, both
        // here and in the comparison after the rollback.
        const bool before = target.isFavorite().value_or(0) == 1;
        // The HTTP status is 200 and only the code 0 in the body says no, so the tab has to read
        // the body to notice the refusal.
        m_sim->setFault(QStringLiteral("/music/command"), devicesim::Fault::withStatus(200, R"({"code":0,"message":"no"})"));
        co_await tab->_toggleFavorite(target);
        m_sim->http().clearFault(QStringLiteral("/music/command"));
        VH_CO_COMPARE(tab->model()->songs().at(1).isFavorite().value_or(0) == 1, before);
        VH_CO_VERIFY(toasts(rig.window.get()).contains(S::of(tab).operationFailedCheckConnection()));

        // A later failure report naming a title two songs share rolls back both.
        QList<MusicModel> twins = tab->model()->songs();
        MusicModel::Overrides fav;
        fav.isFavorite = 1;
        fav.title = QStringLiteral("Twin");
        // Rows 0 and 5 now have the same title and are both marked favourite, while the rest of
        // each record stays as it was.
        twins[0] = twins[0].copyWith(fav);
        twins[5] = twins[5].copyWith(fav);
        tab->model()->setSongs(twins);
        // The tab has to have installed this hook, as the next line calls it directly in place of
        // a real report.
        VH_CO_VERIFY(bool(rig.mdns->onSongFavoriteFailed));
        rig.mdns->onSongFavoriteFailed(QStringLiteral("Twin"), false);
        VH_CO_COMPARE(tab->model()->songs().at(0).isFavorite().value_or(0), qint64(0));
        VH_CO_COMPARE(tab->model()->songs().at(5).isFavorite().value_or(0), qint64(0));
        // No row has this title; the call only has to cope with finding nothing.
        rig.mdns->onSongFavoriteFailed(QStringLiteral("Not listed"), true);

        // Hiding the tab during a load cancels it and ends the loading state.
        tab->update({kLibrarySn, true, QStringLiteral("nameAZ"), 1, false});
        VH_CO_VERIFY(tab->hasActiveRequest());
        // The second value turns false to hide the tab. The checks follow without a suspension, so
        // the cancelling must be complete when update() returns, not on a later turn of the event
        // loop.
        tab->update({kLibrarySn, false, QStringLiteral("nameAZ"), 1, false});
        VH_CO_VERIFY(!tab->hasActiveRequest());
        VH_CO_VERIFY(!tab->isLoading());

        // A device change to an empty serial number shows the empty view without a request.
        // The cancelled request may still reach the player: count from after it.
        co_await QCoro::sleepFor(300ms);
        const qsizetype asked = m_sim->requests(QStringLiteral("/music/music_list")).size();
        // The serial number is a single space: blank text has to count as empty, too.
        tab->update({QStringLiteral(" "), false, QStringLiteral("nameAZ"), 1, false});
        // Leaves time for a wrongly sent request to reach the simulator before the count is
        // compared.
        co_await QCoro::sleepFor(100ms);
        VH_CO_COMPARE(tab->shownView(), SongsTab::View::empty);
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/music/music_list")).size(), asked);
    }

    QCoro::Task<> songsTabEndReachedDuringFirstReadBody()
    {
        // A second visit shows the rows kept from the first while it reads the first page again. A
        // scroll to their end meanwhile is turned away (a read runs); the next page is read as soon
        // as the first page is in, with no further scroll.
        m_sim->library().generate(600);
        // 600 songs make three pages of 200, so there is still a page to read after the first.
        LibraryRig rig;
        VH_CO_VERIFY(co_await rig.connect(kLibraryHost, kLibrarySn));
        const QString path = QStringLiteral("/music/music_list");
        auto *visit = new SongsTab({kLibrarySn, true, QStringLiteral("nameAZ"), 0, false}, rig.window.get());
        rig.window->layout()->addWidget(visit);
        visit->show();
        // The first visit has to finish its read before it is deleted, because the second visit
        // starts from the rows it leaves.
        VH_CO_VERIFY(co_await waitFor([visit] { return visit->hasLoaded() && !visit->isLoading() && !visit->hasActiveRequest(); }));
        // The rows outlive the widget: the new tab below shows them although it has not received a
        // reply yet.
        delete visit;
        m_sim->http().clearRequests();
        // Holding back the reply opens the gap in which the test scrolls. With remaining at 1 only
        // the next request is slowed, so page 1 comes at normal speed.
        devicesim::Fault slow = devicesim::Fault::delayedHead(800);
        slow.remaining = 1;
        m_sim->setFault(path, slow);
        auto *tab = new SongsTab({kLibrarySn, true, QStringLiteral("nameAZ"), 0, false}, rig.window.get());
        rig.window->layout()->addWidget(tab);
        tab->show();
        // 200 rows together with a running request prove that the rows are the kept ones and that
        // the first page is still being read.
        VH_CO_VERIFY(co_await waitFor([tab] { return tab->model()->rowCount() == 200 && tab->hasActiveRequest(); }));
        QScrollBar *bar = tab->listView()->verticalScrollBar();
        VH_CO_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        // This one scroll has to be remembered through the delay. Page 1 must come after page 0
        // and no page may be asked twice.
        VH_CO_VERIFY(co_await waitFor([this, &path] { return pagesAsked(*m_sim, path) == QStringList{u"0"_qs, u"1"_qs}; }, 6000));
        m_sim->http().clearFault(path);
        VH_CO_VERIFY(co_await waitFor([tab] { return tab->model()->rowCount() == 400 && !tab->hasActiveRequest(); }));
    }

    QCoro::Task<> songsTabKeepsNearPagesBody()
    {
        // Ten pages: scrolled to the end, the first pages let their records go; back at the top,
        // the first page is read again (once the player failed the first read, by the retry).
        m_sim->library().generate(2000);
        LibraryRig rig;
        VH_CO_VERIFY(co_await rig.connect(kLibraryHost, kLibrarySn));
        auto *tab = new SongsTab({kLibrarySn, true, QStringLiteral("nameAZ"), 0, false}, rig.window.get());
        rig.window->layout()->addWidget(tab);
        tab->show();
        VH_CO_VERIFY(co_await waitFor([tab] { return tab->hasLoaded() && !tab->isLoading(); }));
        SongListModel *model = tab->model();
        VH_CO_VERIFY(model->songAt(0));
        // A copy, not the pointer: the model lets go of this record further down, and the copy is
        // needed to recognise the song when it returns.
        const MusicModel first = *model->songAt(0);
        QScrollBar *bar = tab->listView()->verticalScrollBar();
        for (int i = 0; i < 20 && tab->hasMore(); ++i) {
            VH_CO_VERIFY(co_await waitFor([tab] { return !tab->isLoadingMore() && !tab->hasActiveRequest(); }));
            bar->setValue(bar->maximum());
            co_await tab->_loadMusicList(true);
        }
        VH_CO_VERIFY(!tab->hasMore());
        // The last page made the list longer, so the earlier maximum is no longer its end.
        bar->setValue(bar->maximum());
        VH_CO_COMPARE(model->rowCount(), 2000);
        // Rows 1800 to 1999 are the last page, the one in view. At least 1400 of the 2000 records
        // must be gone, which leaves at most 600, or three pages, while rowCount() stays at 2000
        // so that the scroll position keeps its meaning.
        VH_CO_VERIFY(model->isRangePresent(1800, 200));
        VH_CO_VERIFY(!model->songAt(0));
        VH_CO_VERIFY(model->absentRowCount() >= 1400);
        VH_CO_COMPARE(tab->shownView(), SongsTab::View::content);
        // A report naming a song whose record is away still finds it in the list.
        VH_CO_VERIFY(tab->_containsSongName(first.displayTitle()));
        VH_CO_VERIFY(!tab->_containsSongName(QStringLiteral("Not listed")));

        const QString path = QStringLiteral("/music/music_list");
        m_sim->http().clearRequests();
        // Only the first read of the page fails; the retry finds the simulator answering normally
        // again.
        devicesim::Fault refused = devicesim::Fault::withStatus(500, R"({"code":0})");
        refused.remaining = 1;
        m_sim->setFault(path, refused);
        bar->setValue(0);
        // One request recorded and no page being refilled means that the failed read is over and
        // the retry has not begun. Checking for the request alone could look at the row too early.
        VH_CO_VERIFY(co_await waitFor([&] { return pagesAsked(*m_sim, path).size() == 1 && tab->refillingPages().isEmpty(); }));
        VH_CO_VERIFY(!model->songAt(0));
        VH_CO_COMPARE(model->rowCount(), 2000);
        // Nothing scrolls here, so the row can only come back by the tab's own retry.
        VH_CO_VERIFY(co_await waitFor([model] { return model->songAt(0) != nullptr; }, 6000));
        m_sim->http().clearFault(path);
        VH_CO_COMPARE(model->songAt(0)->playbackIdentity(), first.playbackIdentity());
        VH_CO_VERIFY(model->isRangePresent(0, 200));
        // The window of kept pages has moved along with the view: with the top in sight, the end
        // of the list is let go in turn.
        VH_CO_VERIFY(!model->isRowPresent(1999));
        // Page 0 twice is the refused read and its retry; the neighbouring pages were not asked
        // for.
        VH_CO_COMPARE(pagesAsked(*m_sim, path), (QStringList{u"0"_qs, u"0"_qs}));
        VH_CO_COMPARE(model->rowCount(), 2000);
    }

    QCoro::Task<> artistPagesAndConfirmedPlayBody()
    {
        // 3000 songs: "The Lanterns" has 400 of them, two pages.
        m_sim->library().generate(3000);
        LibraryRig rig;
        VH_CO_VERIFY(co_await rig.connect(kLibraryHost, kLibrarySn));
        const QString path = QStringLiteral("/music/artistsagg/artist");
        m_sim->http().clearRequests();
        // The first page is held back a little; the page after it fails once.
        devicesim::Fault slow = devicesim::Fault::delayedHead(300);
        slow.remaining = 1;
        m_sim->setFault(path, slow);
        auto *page = rig.push<ArtistDetailScreen>([] {
            ArtistDetailScreen::Params p;
            p.artistName = QStringLiteral("The Lanterns");
            return new ArtistDetailScreen(p);
        });
        VH_CO_VERIFY(page);
        // The first request has to take the slow fault before the next one replaces it on the same
        // path. The delay of 300 then leaves time to set the failure before the prefetch of the
        // second page goes out.
        VH_CO_VERIFY(co_await waitFor([this, &path] { return m_sim->requests(path).size() == 1; }));
        devicesim::Fault broken = devicesim::Fault::withStatus(500, R"({"code":500})");
        broken.remaining = 1;
        m_sim->setFault(path, broken);
        // isPrefetching() also turns false when the prefetch fails, so this wait ends although the
        // second page never arrived.
        VH_CO_VERIFY(co_await waitFor([page] { return page->shownView() == LibrarySongPage::View::content && !page->isPrefetching(); }));
        // The failed page ended nothing: paging goes on from it.
        VH_CO_COMPARE(page->songs()->rowCount(), 200);
        VH_CO_VERIFY(page->hasMoreData());
        // Pages count from 0, so 1 is the page that failed and is next in turn. Had the failure
        // moved it on to 2, songs 200 to 399 would be missing from the list.
        VH_CO_COMPARE(page->currentPage(), 1);
        co_await page->_loadMore();
        VH_CO_COMPARE(page->songs()->rowCount(), 400);
        // Both pages are full, so the end cannot be told here from a page that came back short.
        VH_CO_VERIFY(!page->hasMoreData());
        VH_CO_COMPARE(page->footerText(), S::of(page).noMoreData());

        // Play all goes as the artist's context and the device confirms it.
        co_await page->_playAll();
        VH_CO_COMPARE(page->confirmations(), 1);
        // The body is read back from the recorded request, which shows what was really sent; the
        // checks after it look at what the simulator and the app's player made of it.
        const nlohmann::ordered_json body = nlohmann::ordered_json::parse(m_sim->requests(QStringLiteral("/music/context/play")).last().body.toStdString());
        VH_CO_COMPARE(body.value("context_type", std::string()), std::string("artist"));
        VH_CO_COMPARE(body.value("context_name", std::string()), std::string("The Lanterns"));
        VH_CO_VERIFY(m_sim->playback().playing);
        VH_CO_COMPARE(m_sim->library().songs().at(m_sim->playback().currentSong()).artist, QStringLiteral("The Lanterns"));
        VH_CO_VERIFY(rig.music.isPlaying());
    }

    QCoro::Task<> albumPageBody()
    {
        m_sim->library().generate(450);
        LibraryRig rig;
        VH_CO_VERIFY(co_await rig.connect(kLibraryHost, kLibrarySn));
        const QString album = m_sim->library().songs().at(0).album;
        int inAlbum = 0;
        // The expected number is counted in the simulator's own library, independent of the
        // songCount handed to the screen.
        for (const devicesim::SimSong &s : m_sim->library().songs())
            inAlbum += s.album == album ? 1 : 0;
        auto *page = rig.push<AlbumSongsScreen>([album] {
            AlbumSongsScreen::Params p;
            p.album = album;
            p.artist = QStringLiteral("The Lanterns");
            p.songCount = 10;
            return new AlbumSongsScreen(p);
        });
        VH_CO_VERIFY(page);
        VH_CO_VERIFY(co_await waitFor([page] { return page->shownView() == LibrarySongPage::View::content && !page->isPrefetching(); }));
        VH_CO_COMPARE(page->songs()->rowCount(), inAlbum);
        VH_CO_VERIFY(!page->hasMoreData());
        VH_CO_COMPARE(page->footerText(), S::of(page).loadedAllSongs(inAlbum));
        // A song plays as a one-song start of the album.
        co_await page->_playSong(page->songs()->songs().at(2));
        // Although one song was tapped, the command is the one for playing a whole collection,
        // with the album named as its kind.
        const devicesim::RecordedRequest playAll = m_sim->requests(QStringLiteral("/music/command")).first();
        VH_CO_COMPARE(playAll.queryValue(QStringLiteral("action")), QStringLiteral("play_music_all"));
        VH_CO_COMPARE(playAll.queryValue(QStringLiteral("music_all_type")), QStringLiteral("album"));
        VH_CO_VERIFY(rig.music.isPlaying());
    }

    // A library change reloads an album as far as it was read: every page, the short last one
    // included, so that the list keeps every song.
    QCoro::Task<> albumReloadBody()
    {
        // A player of its own whose one album holds the whole library, in pages of its "pagesize".
        const QString host = QStringLiteral("127.0.13.3");
        // The replaced album route stays on this simulator and cannot affect the tests that share
        // m_sim. It is declared before the rig, so it is destroyed after it and is there for as
        // long as the rig is connected.
        std::unique_ptr<devicesim::DeviceSimulator> sim = startSim(host, 450, QStringLiteral("LIB-SIM-2"));
        const QString album = QStringLiteral("Long Album");
        // The route's handler keeps a plain pointer to the simulator that owns it; capturing the
        // unique_ptr itself is not possible by copy.
        devicesim::DeviceSimulator *device = sim.get();
        sim->route("GET", QStringLiteral("/music/artistsagg/album"), [device, album](const devicesim::RecordedRequest &r) {
            const int page = r.queryValue(QStringLiteral("page")).toInt();
            const int size = r.queryValue(QStringLiteral("pagesize")).toInt();
            const QList<devicesim::SimSong> &all = device->library().songs();
            nlohmann::ordered_json data = nlohmann::ordered_json::array();
            // Serves the songs from page * size up to the next page's start, cut off at the end of
            // the library. With 200 a page, page 2 covers 400 to 449 and returns 50 entries; a
            // page beyond the end returns an empty array.
            for (qsizetype i = qsizetype(page) * size; i < all.size() && i < qsizetype(page + 1) * size; ++i) {
                nlohmann::ordered_json entry = devicesim::musicListEntry(all[i], int(i));
                // The generated songs belong to various albums; giving each entry the same name
                // makes the reply one long album.
                entry["album"] = album.toStdString();
                data.push_back(std::move(entry));
            }
            const nlohmann::ordered_json reply{{"code", 1}, {"message", "success"}, {"data", std::move(data)}, {"total", all.size()}};
            return devicesim::HttpAnswer::json(QByteArray::fromStdString(reply.dump()));
        });
        LibraryRig rig;
        VH_CO_VERIFY(co_await rig.connect(host, QStringLiteral("LIB-SIM-2")));
        auto *page = rig.push<AlbumSongsScreen>([album] {
            AlbumSongsScreen::Params p;
            p.album = album;
            return new AlbumSongsScreen(p);
        });
        VH_CO_VERIFY(page);
        VH_CO_VERIFY(co_await waitFor([&] {
            // The hook is part of the condition because the test calls it next; until the screen
            // has set it there is nothing to call.
            return page->shownView() == LibrarySongPage::View::content && !page->isPrefetching() && rig.mdns->onLibraryDataChanged;
        }));
        VH_CO_COMPARE(page->songs()->rowCount(), 450);
        const QString path = QStringLiteral("/music/artistsagg/album");
        sim->http().clearRequests();
        rig.mdns->onLibraryDataChanged();
        // 450 songs are pages of 200, 200 and 50. A reload that stopped after the full pages would
        // leave 400 rows.
        VH_CO_VERIFY(co_await waitFor([&] { return pagesAsked(*sim, path).size() == 3; }));
        // Gives a surplus fourth request time to show up, and the last reply time to reach the
        // list.
        co_await QCoro::sleepFor(100ms);
        VH_CO_COMPARE(pagesAsked(*sim, path), (QStringList{u"0"_qs, u"1"_qs, u"2"_qs}));
        VH_CO_COMPARE(page->songs()->rowCount(), 450);
    }

    QCoro::Task<> pickerAndCreatorBody()
    {
        m_sim->library().generate(40);
        LibraryRig rig;
        VH_CO_VERIFY(co_await rig.connect(kLibraryHost, kLibrarySn));
        auto *host = rig.push<QWidget>([] { return new QWidget; });
        VH_CO_VERIFY(host);
        // The creator adds a playlist on the device.
        QCoro::Task<bool> creating = LocalPlaylistCreator::show(host);
        VH_CO_VERIFY(co_await waitFor([&rig] { return rig.window->findChild<QLineEdit *>(QStringLiteral("localPlaylistName")) != nullptr; }));
        auto *field = rig.window->findChild<QLineEdit *>(QStringLiteral("localPlaylistName"));
        // The blanks around the name must be gone when it reaches the device, since the search
        // below compares with the bare "Road trip".
        field->setText(QStringLiteral("  Road trip  "));
        QTest::keyClick(field, Qt::Key_Return);
        VH_CO_VERIFY(co_await creating);
        bool listed = false;
        for (const devicesim::SimPlaylist &list : m_sim->libraryState().playlists)
            listed = listed || list.name == QStringLiteral("Road trip");
        VH_CO_VERIFY(listed);

        // The picker lists it and hands back its id once the sheet has closed.
        std::optional<qint64> chosen;
        const MusicModel s = song(1, QStringLiteral("Morning River"));
        PlaylistSelectionBottomSheet::show(host, s, [&chosen](qint64 id) { chosen = id; });
        PlaylistSelectionBottomSheet *sheet = nullptr;
        // The sheet first appears and then loads its playlists, so the condition looks it up again
        // on each try and waits for both.
        VH_CO_VERIFY(co_await waitFor([&] {
            sheet = rig.window->findChild<PlaylistSelectionBottomSheet *>();
            return sheet && !sheet->isLoading();
        }));
        VH_CO_VERIFY(sheet->errorMessage().isEmpty());
        // Stays at -1 if the list does not contain the new playlist, which the check after the
        // loop turns into a failure.
        qint64 roadTrip = -1;
        for (const PlaylistItem &item : sheet->playlists())
            if (item.playListName == QStringLiteral("Road trip"))
                roadTrip = item.playListId;
        VH_CO_VERIFY(roadTrip >= 0);
        // Emits the signal a choice would give instead of clicking a row. The callback runs later,
        // hence the wait for it.
        Q_EMIT sheet->chosen(roadTrip);
        VH_CO_VERIFY(co_await waitFor([&] { return chosen.has_value(); }));
        VH_CO_COMPARE(*chosen, roadTrip);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The texts compared in the tests come from S, so the language has to be set before a
        // screen is built.
        S::activate(QStringLiteral("en"));
        m_sim = startSim(kLibraryHost, 200, kLibrarySn);
    }
    void cleanupTestCase() { m_sim.reset(); }

    void songsTabPaging_data()
    {
        // A page holds 200 songs, and a shorter one marks the end. 199 songs therefore end with
        // page 0, while exactly 200 fill it and take one more read, which comes back empty. 450
        // songs end with the 50 on page 2.
        QTest::addColumn<int>("size");
        QTest::addColumn<QStringList>("pages");
        QTest::newRow("199: one page") << 199 << QStringList{u"0"_qs};
        QTest::newRow("200: an empty page 1") << 200 << QStringList{u"0"_qs, u"1"_qs};
        QTest::newRow("450: a short last page") << 450 << QStringList{u"0"_qs, u"1"_qs, u"2"_qs};
    }
    void songsTabPaging()
    {
        QFETCH(int, size);
        QFETCH(QStringList, pages);
        // The local values captured by reference have to last until the coroutine ends, which
        // holds as long as runCoro returns only then.
        vhtest::runCoro([&]() -> QCoro::Task<> { return songsTabPagingBody(size, pages); }, 30000);
    }
    void songsTabActions() { vhtest::runCoro([&]() -> QCoro::Task<> { return songsTabActionsBody(); }, 30000); }
    void songsTabEndReachedDuringFirstRead() { vhtest::runCoro([&]() -> QCoro::Task<> { return songsTabEndReachedDuringFirstReadBody(); }, 30000); }
    void songsTabKeepsNearPages() { vhtest::runCoro([&]() -> QCoro::Task<> { return songsTabKeepsNearPagesBody(); }, 30000); }
    void artistPagesAndConfirmedPlay() { vhtest::runCoro([&]() -> QCoro::Task<> { return artistPagesAndConfirmedPlayBody(); }, 30000); }
    void albumPage() { vhtest::runCoro([&]() -> QCoro::Task<> { return albumPageBody(); }, 30000); }
    void albumReload() { vhtest::runCoro([&]() -> QCoro::Task<> { return albumReloadBody(); }, 30000); }
    void pickerAndCreator() { vhtest::runCoro([&]() -> QCoro::Task<> { return pickerAndCreatorBody(); }, 30000); }

    // The in-place page application gives what merging into a copy gives.
    void applyPageMatchesMerge_data()
    {
        // A page of 200 starts at row page * 200. With 300 rows, page 1 replaces rows 200 to 299
        // and adds 100 more, giving 400. With 450 rows, a last page 2 of 30 replaces rows 400 to
        // 429 and drops the 20 behind them, giving 430.
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("last");
        QTest::newRow("append after the list") << 200 << 1 << 200 << false;
        QTest::newRow("overlap and grow") << 300 << 1 << 200 << false;
        QTest::newRow("short last page drops the tail") << 450 << 2 << 30 << true;
        QTest::newRow("past the end, no gap") << 500 << 3 << 50 << false;
        QTest::newRow("first page replaces") << 450 << 0 << 199 << true;
        QTest::newRow("repeated page") << 400 << 1 << 200 << false;
    }
    void applyPageMatchesMerge()
    {
        QFETCH(int, existing);
        QFETCH(int, page);
        QFETCH(int, count);
        QFETCH(bool, last);
        const QList<MusicModel> current = songs(0, existing);
        // Ids from 10000 up cannot occur in the current list, so the comparison shows for each row
        // whether it was kept or replaced.
        const QList<MusicModel> items = songs(10000, count);
        SongListModel model;
        model.setSongs(current);
        model.applyPage(page, items, last);
        QCOMPARE(ids(model.songs()), ids(PagedListUtils::mergePage(current, items, page, last)));
        // The one reset is from setSongs. applyPage has to change rows in place, because a reset
        // makes the attached views start over.
        QCOMPARE(model.resets(), 1);
    }

    // Rows whose records went keep their place; the lookups skip them or find them by title.
    void droppedRowsStayInPlace()
    {
        SongListModel model;
        model.setSongs(songs(0, 600));
        // Drops the records of rows 200 to 399; the arguments are the first row and a count.
        model.dropRows(200, 200);
        QCOMPARE(model.rowCount(), 600);
        QCOMPARE(model.absentRowCount(), 200);
        QVERIFY(!model.songAt(250));
        QVERIFY(!model.data(model.index(250), SongListModel::TitleRole).isValid());
        // The range of 100 from row 150 reaches into the dropped rows and fails. The one of 900
        // from row 400 runs far past the end at 600 and still counts as present, since only
        // existing rows are looked at.
        QVERIFY(model.isRangePresent(0, 200) && !model.isRangePresent(150, 100) && model.isRangePresent(400, 900));
        // A search by identity does not find a row whose record is away, while the title search
        // below still does.
        QCOMPARE(model.indexOfIdentity(song(250).playbackIdentity()), -1);
        QVERIFY(model.containsTitle(QStringLiteral("Song 250")));
        QVERIFY(!model.containsTitle(QStringLiteral("Song 9999")));
        QCOMPARE(ids(model.presentSongs()), ids(songs(0, 200) + songs(400, 200)));
        // A change to a row away waits for its record.
        model.replaceSong(250, song(7777));
        QVERIFY(!model.songAt(250));

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.fillRows(200, songs(200, 200));
        // Filling 200 rows must give a single change signal from row 200 to row 399, not one for
        // each row.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 200);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 399);
        QVERIFY(!model.hasAbsentRows());
        // The ids are 0 to 599 again: row 250 holds the record that fillRows brought, not song
        // 7777.
        QCOMPARE(ids(model.songs()), ids(songs(0, 600)));

        // A page read over rows away puts them back; a short last page drops the marks behind it.
        model.dropRows(0, 600);
        model.applyPage(1, songs(200, 200), false);
        // Page 1 restores rows 200 to 399, so 400 of the 600 rows are still away.
        QCOMPARE(model.absentRowCount(), 400);
        QVERIFY(model.isRangePresent(200, 200));
        // The last page fills rows 400 to 409 and cuts off 410 to 599. Only rows 0 to 199 remain
        // away, which gives 410 rows with 200 absent.
        model.applyPage(2, songs(400, 10), true);
        QCOMPARE(model.rowCount(), 410);
        QCOMPARE(model.absentRowCount(), 200);
        // Appending starts at row 410, behind the absent rows as well as the present ones, so the
        // fifth new song is row 414.
        model.appendSongs(songs(410, 5));
        QVERIFY(model.isRowPresent(414));
        QCOMPARE(model.resets(), 1);
    }

    void indexLetters_data()
    {
        // Leading blanks are skipped and case is ignored. A Chinese name goes under the first
        // letter of its pinyin, and a name that starts with a digit or a sign, or is blank, goes
        // under "#".
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::newRow("latin") << u"  apple"_qs << u"A"_qs;
        QTest::newRow("upper") << u"Zed"_qs << u"Z"_qs;
        QTest::newRow("digit") << u"9 Lives"_qs << u"#"_qs;
        QTest::newRow("symbol") << u"!Bang"_qs << u"#"_qs;
        QTest::newRow("blank") << u"   "_qs << u"#"_qs;
        QTest::newRow("zhou") << u"周杰"_qs << u"Z"_qs;
        QTest::newRow("liu") << u"刘德华"_qs << u"L"_qs;
        QTest::newRow("chen") << u"陈奕迅"_qs << u"C"_qs;
        QTest::newRow("punctuation") << u"《夜曲》"_qs << u"#"_qs;
    }
    void indexLetters()
    {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        QCOMPARE(AlphabetNavigation::getFirstLetter(name), letter);
        // A second ask of the same text converts nothing again.
        const int before = PinyinUtils::conversions();
        AlphabetNavigation::getFirstLetter(name);
        QCOMPARE(PinyinUtils::conversions(), before);
    }

    void optionRows_data()
    {
        // The three flags add rows to a common set: library brings play_next and
        // remove_from_library, queue brings add_to_playlist, recent brings remove_recent. Order
        // matters too: show_details closes the list except where remove_recent follows it.
        QTest::addColumn<bool>("library");
        QTest::addColumn<bool>("queue");
        QTest::addColumn<bool>("recent");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("plain") << false << true << false
                               << QStringList{u"add_to_playlist"_qs, u"add_to_custom_playlist"_qs, u"toggle_favorite"_qs, u"show_details"_qs};
        QTest::newRow("library actions: details last")
            << true << true << false
            << QStringList{u"play_next"_qs, u"add_to_playlist"_qs, u"add_to_custom_playlist"_qs, u"toggle_favorite"_qs,
                           u"remove_from_library"_qs, u"show_details"_qs};
        QTest::newRow("recent without queue") << false << false << true
                                              << QStringList{u"add_to_custom_playlist"_qs, u"toggle_favorite"_qs, u"show_details"_qs, u"remove_recent"_qs};
    }
    void optionRows()
    {
        QFETCH(bool, library);
        QFETCH(bool, queue);
        QFETCH(bool, recent);
        QFETCH(QStringList, keys);
        // Flags not set here keep their defaults, so the expected keys depend on those as well.
        MusicOptionsBottomSheet::Flags f;
        f.showLibraryActions = library;
        f.showAddToPlaylist = queue;
        f.showRemoveRecent = recent;
        QCOMPARE(MusicOptionsBottomSheet::optionKeys(f), keys);
    }

    void quadGridCover_data()
    {
        // One path fills the whole cover as a single cell. From two paths on there are always four
        // cells: two paths leave two of them empty, three leave one, and five lose the last.
        QTest::addColumn<int>("paths");
        QTest::addColumn<int>("cells");
        QTest::addColumn<int>("empty");
        QTest::newRow("none") << 0 << 0 << 0;
        QTest::newRow("one") << 1 << 1 << 0;
        QTest::newRow("two") << 2 << 4 << 2;
        QTest::newRow("three") << 3 << 4 << 1;
        QTest::newRow("five: the first four") << 5 << 4 << 0;
    }
    void quadGridCover()
    {
        QFETCH(int, paths);
        QFETCH(int, cells);
        QFETCH(int, empty);
        QStringList list;
        for (int i = 0; i < paths; ++i)
            list << QStringLiteral("/mnt/Music/a b/%1.flac").arg(i);
        const QStringList shown = PlaylistCoverWidget::cellUrls(list, QStringLiteral("http://h:5000"));
        QCOMPARE(shown.size(), cells);
        // An empty cell is an empty string in the list, so the grid keeps its four places.
        QCOMPARE(shown.count(QString()), empty);
        // Without a device address no cover can be addressed, and the result is no cells at all
        // rather than empty ones.
        QVERIFY(PlaylistCoverWidget::cellUrls(list, QString()).isEmpty());
    }

    // The cover address encodes a path as Python's quote(path, safe='') does.
    void coverUrlEncoding()
    {
        // Mixes characters that would break a query if left bare: slash, blank, ampersand,
        // question mark, hash, percent sign and non-Latin letters. With safe='' even the slash is
        // encoded, as %2F.
        const QString path = QStringLiteral("/mnt/sdcard/Music/林晓/专辑 1/01 a&b?#%.flac");
        QProcess python;
        // The path goes as an argument of its own and not inside the script text, so neither a
        // shell nor Python's string syntax can alter it.
        python.start(vhtest::systemPython(), {QStringLiteral("-c"), QStringLiteral("import sys,urllib.parse;print(urllib.parse.quote(sys.argv[1], safe=''))"), path});
        QVERIFY(python.waitForFinished(10000));
        const QString expected = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
        // If Python failed, the output would be empty; stopping here shows that as the cause
        // rather than a wrong address.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(ArtworkResolver::coverUrlAt(QStringLiteral("http://h:5000"), path), std::optional<QString>(QStringLiteral("http://h:5000/music/cover?path=") + expected));
    }

    void detailDurations()
    {
        // 3725000 ms are 3725 s, or 62 minutes and 5 seconds: minutes run on past 59 instead of
        // turning into hours.
        QCOMPARE(MusicDetailBottomSheet::formatDuration(3725000), QStringLiteral("62:05"));
        QCOMPARE(MusicDetailBottomSheet::formatDuration(65000), QStringLiteral("01:05"));
        QCOMPARE(MusicDetailBottomSheet::formatDuration(0), QStringLiteral("00:00"));
        // A negative length is shown as unknown, unlike zero, which is a valid time. The short
        // form does the same for a value too large to be a length.
        QCOMPARE(MusicDetailBottomSheet::formatDuration(-5000), QStringLiteral("--:--"));
        QCOMPARE(MusicDetailBottomSheet::formatShortDuration(std::numeric_limits<qint64>::max()), QStringLiteral("--:--"));
        QCOMPARE(SongsTab::_toBackendSortType(QStringLiteral("Name Z-A")), std::optional<QString>(QStringLiteral("NAME_DESC")));
        // An unknown label falls back to name order on the way to the device, but an unknown order
        // from the device gives no value instead of a guess.
        QCOMPARE(SongsTab::_toBackendSortType(QStringLiteral("other")), std::optional<QString>(QStringLiteral("NAME_ASC")));
        QCOMPARE(SongsTab::_fromBackendSortType(QStringLiteral("title")), std::optional<QString>());
        // Position 50 on a strip of 100 is half of the range 0 to 1000, hence 500. Position 150
        // lies beyond the strip and is held at the end, 1000. A range from 0 to 0 has nothing to
        // scroll and gives no offset.
        QCOMPARE(ListPositionStrip::offsetFor(50, 100, 0, 1000), std::optional<int>(500));
        QCOMPARE(ListPositionStrip::offsetFor(150, 100, 0, 1000), std::optional<int>(1000));
        QCOMPARE(ListPositionStrip::offsetFor(10, 100, 0, 0), std::optional<int>());
    }
};

VH_TEST_CLASS(LibraryTest)

#include "library_test.moc"

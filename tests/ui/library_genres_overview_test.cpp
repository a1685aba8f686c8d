/*
 * Runs the genre pages, the library overview tab and its see-all lists against one simulated
 * player shared by the whole class. Each test slot runs a coroutine body that sets the simulator's
 * variants, connects a new LibraryRig, drives the widgets and compares both what they show and
 * which requests the player recorded. Because the simulator outlives each case, a body sets the
 * library state it depends on at its start and clears the request log just before the action it
 * counts. Changes to features, scan folders or the reported player are put back at the end of the
 * body that made them.
 */
#include "library_test_support.h"

#include "core/localization/hardcoded_ui_text.h"
#include "data/services/device_clients.h"
#include "screens/library/album_card_widget.h"
#include "screens/library/genre_list_screen.h"
#include "screens/library/horizontal_snap_row.h"
#include "screens/library/music_library_overview_tab.h"
#include "screens/library/music_library_recent_lists_screen.h"
#include "screens/library/music_management_page.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "kit/widgets/music/song_list_model.h"
#include "support/test_support.h"

#include "sim_playback_routes.h"
#include "sim_library_routes.h"
#include "sim_now_playing_routes.h"
#include "sim_scan_routes.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QScrollBar>

using namespace librarytest;
using namespace std::chrono_literals;

namespace {

// Address and serial number are used both to start the simulator and to connect each rig, so the
// two sides have to agree.
const QString kLibraryGenresOverviewHost = QStringLiteral("127.0.126.1");
const QString kLibraryGenresOverviewSn = QStringLiteral("LIB-GENRE-1");
const QString kGenres = QStringLiteral("/music/genrecategory/categorymusiclist");

// Lists the page parameter of each recorded request to the path, in recorded order. Repeats are
// kept, so a page asked for twice shows up twice and fails a comparison with the expected list.
QStringList pagesAsked(devicesim::DeviceSimulator &sim, const QString &path)
{
    QStringList out;
    for (const devicesim::RecordedRequest &r : sim.requests(path))
        out.append(r.queryValue(QStringLiteral("page")));
    return out;
}

// Counts only commands whose action is play_music_all. Other commands sent to the same path do not
// change the result.
int playAllsSent(devicesim::DeviceSimulator &sim)
{
    int n = 0;
    for (const devicesim::RecordedRequest &r : sim.requests(QStringLiteral("/music/command")))
        n += r.queryValue(QStringLiteral("action")) == QLatin1String("play_music_all") ? 1 : 0;
    return n;
}

} // namespace

// The genre table and genre pages against the simulated player's genre lists, and the overview
// tab with its counts, plays and see-all lists.
class LibraryGenresOverviewTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // Returns a reference into the simulator's own state, so a write takes effect for the requests
    // that follow, and assigning a default-constructed value clears every variant at once.
    devicesim::SimLibraryVariants &variants() { return m_sim->libraryState().variants; }

    // Opens a genre of the given size, checks which pages were fetched without scrolling and how
    // many songs they gave, then loads the rest by hand. The parameters are taken by value so that
    // they live in the coroutine frame across its suspensions.
    QCoro::Task<> genrePagingBody(QString key, int size, bool omitTotal, std::optional<int> failPage, QStringList prefetched, int afterPrefetch,
                                  int complete)
    {
        variants() = devicesim::SimLibraryVariants();
        variants().genreSizes.insert(key, size);
        variants().omitTotal = omitTotal;
        if (failPage) {
            variants().failPage = failPage;
            // The page fails a single time, so the same page succeeds when _loadMore asks for it
            // again.
            variants().failPageTimes = 1;
        }
        LibraryRig rig;
        VH_CO_VERIFY(co_await rig.connect(kLibraryGenresOverviewHost, kLibraryGenresOverviewSn));
        // Drops the requests made while connecting, so that the log holds only what the genre page
        // sends.
        m_sim->http().clearRequests();
        auto *page = rig.push<GenreSongsScreen>([key] { return new GenreSongsScreen({key, key, kLibraryGenresOverviewSn}); });
        VH_CO_VERIFY(page);
        VH_CO_VERIFY(co_await waitFor([page] { return page->shownView() != LibrarySongPage::View::loading && !page->isPrefetching(); }, 15000));
        // A short extra wait, so that a surplus page request would be in the log before it is
        // compared.
        co_await QCoro::sleepFor(100ms);
        VH_CO_COMPARE(pagesAsked(*m_sim, kGenres), prefetched);
        // The key reaches the player unchanged ("/" and "&" query-encoded on the way).
        VH_CO_COMPARE(m_sim->requests(kGenres).first().queryValue(QStringLiteral("jsonKey")), key);
        VH_CO_COMPARE(page->songs()->rowCount(), afterPrefetch);
        // An empty genre has nothing more to load. The variants stay set on this early return,
        // which is harmless because each body resets them at its start.
        if (size == 0) {
            VH_CO_COMPARE(page->shownView(), LibrarySongPage::View::empty);
            co_return;
        }
        // The limit of ten ends the loop even if a load makes no progress. For 1,200 songs the
        // prefetch leaves 1,000 rows, and the remaining 200 come from here.
        for (int i = 0; i < 10 && page->hasMoreData(); ++i)
            co_await page->_loadMore();
        VH_CO_COMPARE(page->songs()->rowCount(), complete);
        // Also holds for the row whose page failed once: a later successful load has to clear the
        // failure.
        VH_CO_VERIFY(!page->loadMoreFailed());
        VH_CO_COMPARE(page->footerText(), S::of(page).noMoreData());
        variants() = devicesim::SimLibraryVariants();
    }

    QCoro::Task<> genreGridAndPlayBody()
    {
        variants() = devicesim::SimLibraryVariants();
        // Both genres get three songs, so that the loop below can play the second one of each.
        variants().genreSizes.insert(QStringLiteral("Unknown"), 3);
        variants().genreSizes.insert(QStringLiteral("Jazz"), 3);
        LibraryRig rig;
        VH_CO_VERIFY(co_await rig.connect(kLibraryGenresOverviewHost, kLibraryGenresOverviewSn));
        // Fourteen genres, every name in English without Han characters.
        VH_CO_COMPARE(int(genreCategories().size()), 14);
        // Checks every entry of the table, and a failure names the key of the genre that still has
        // Han characters.
        for (const GenreCategoryDefinition &row : genreCategories())
            VH_CO_VERIFY2(!_localizedGenreName(S::of(rig.window.get()), row).contains(QRegularExpression(u"\\p{Han}"_qs)), qPrintable(row.key));
        // These are messages the code holds in Chinese. The ones ending in ": x" stand for
        // messages with a variable tail, which need matching by their beginning. Only the absence
        // of Han characters is checked, not the English wording.
        for (const QString &text : {u"该风格下没有歌曲"_qs, u"发送播放全部指令失败"_qs, u"已添加到播放列表"_qs, u"添加失败，请检查设备连接"_qs,
                                    u"已添加到歌单"_qs, u"已添加到收藏"_qs, u"已取消收藏"_qs, u"暂不支持此来源的歌曲操作"_qs, u"获取音乐库概览失败"_qs,
                                    u"设备未返回最近播放移除结果"_qs, u"最近播放移除请求失败"_qs, u"WebSocket操作失败: x"_qs, u"初始化失败: x"_qs,
                                    u"设备未连接，请先连接设备"_qs, u"播放失败，请检查设备连接"_qs, u"操作失败，请检查设备连接"_qs, u"未知艺术家"_qs,
                                    u"未知来源"_qs, u"操作失败: x"_qs, u"最近播放分页游标没有推进"_qs, u"设备端最近播放协议版本不匹配"_qs})
            VH_CO_VERIFY2(!localizeHardcodedUiText(text).contains(QRegularExpression(u"\\p{Han}"_qs)), qPrintable(text));

        // A song of the unknown genre plays as itself; of any other genre inside the genre.
        for (const QString &key : {u"Unknown"_qs, u"Jazz"_qs}) {
            auto *page = rig.push<GenreSongsScreen>([key] { return new GenreSongsScreen({key, key, kLibraryGenresOverviewSn}); });
            VH_CO_VERIFY(page);
            VH_CO_VERIFY(co_await waitFor([page] { return page->shownView() == LibrarySongPage::View::content; }));
            // Cleared once the songs are shown, so that only the commands of this play are
            // searched below.
            m_sim->http().clearRequests();
            const MusicModel song = page->songs()->songs().at(1);
            co_await page->_playSong(song);
            // Picks the first play-all command from the log, as other commands may have been sent
            // around it. If there is none, a default-constructed request is returned.
            const devicesim::RecordedRequest sent = [&] {
                for (const devicesim::RecordedRequest &r : m_sim->requests(QStringLiteral("/music/command")))
                    if (r.queryValue(QStringLiteral("action")) == QLatin1String("play_music_all"))
                        return r;
                return devicesim::RecordedRequest();
            }();
            const bool unknown = key == QLatin1String("Unknown");
            // For Unknown the type is single and the value is the song's own title. For Jazz the
            // type is genre and the value is Jazz.
            VH_CO_COMPARE(sent.queryValue(QStringLiteral("music_all_type")), unknown ? u"single"_qs : u"genre"_qs);
            VH_CO_COMPARE(sent.queryValue(QStringLiteral("music_all")), unknown ? song.displayTitle() : u"Jazz"_qs);
            // Leaves the genre page, so that the next genre is pushed from the root again.
            rig.root->pop();
            co_await QCoro::sleepFor(50ms);
        }
        variants() = devicesim::SimLibraryVariants();
    }

    QCoro::Task<> overviewStatesBody()
    {
        variants() = devicesim::SimLibraryVariants();
        LibraryRig rig;
        VH_CO_VERIFY(co_await rig.connect(kLibraryGenresOverviewHost, kLibraryGenresOverviewSn));
        QList<int> switched;
        // Builds a tab directly in the window's layout, without a route. Its first callback
        // records the tab indexes it asks to switch to, which is how the checks below see a
        // switch.
        auto make = [&] {
            auto *tab = new MusicLibraryOverviewTab({[&switched](int i) { switched.append(i); }, 0, {}}, rig.window.get());
            rig.window->layout()->addWidget(tab);
            tab->show();
            return tab;
        };
        // A failed first load: the content with zeros and "No data".
        variants().overviewFails = true;
        auto *failed = make();
        // Waits for the load to end rather than for hasLoadedOnce, which stays false when the
        // first load fails.
        VH_CO_VERIFY(co_await waitFor([failed] { return !failed->isLoading(); }));
        VH_CO_COMPARE(failed->shownView(), MusicLibraryOverviewTab::View::content);
        VH_CO_COMPARE(failed->statValue(0), u"0"_qs);
        VH_CO_VERIFY(!failed->hasLoadedOnce());
        // Play All with no recent songs switches to the songs tab and sends nothing.
        m_sim->http().clearRequests();
        co_await failed->_playLibrary(false);
        // Index 1 is the songs tab. The exact list also shows that the switch was asked for once
        // only.
        VH_CO_COMPARE(switched, QList<int>{1});
        VH_CO_COMPARE(playAllsSent(*m_sim), 0);
        variants().overviewFails = false;
        // The pull retries.
        failed->pull()->setPullDistance(PullToRefresh::kThresholdPx + 10);
        // The distance was set 10 beyond the threshold, so letting go starts a reload. It can
        // succeed because the failure was switched off before.
        failed->pull()->release();
        VH_CO_VERIFY(co_await waitFor([failed] { return failed->hasLoadedOnce() && !failed->isLoading(); }));
        // Removed before the next tab is made, so the window holds one overview at a time.
        delete failed;

        // An empty library with no scan folders shows the empty view.
        m_sim->library().generate(0);
        // This is a copy, so the folders can be put back after the simulator's own list is
        // cleared. Both the songs and the folders must be gone for the empty view to appear.
        const auto folders = m_sim->scan().folders;
        m_sim->scan().folders.clear();
        auto *empty = make();
        VH_CO_VERIFY(co_await waitFor([empty] { return empty->hasLoadedOnce() && !empty->isLoading(); }));
        VH_CO_COMPARE(empty->shownView(), MusicLibraryOverviewTab::View::empty);
        delete empty;
        m_sim->scan().folders = folders;
        // The library is filled again with 120 songs, the number the page title is checked for
        // below.
        m_sim->library().generate(120);

        // The library page takes the counts into its titles.
        auto *page = rig.push<MusicManagementPage>([] { return new MusicManagementPage(0); });
        VH_CO_VERIFY(page);
        // The title can show a count only after the overview has delivered it, so the load is
        // awaited before the tabs are switched.
        VH_CO_VERIFY(co_await waitFor([page] { return page->overviewTab() && page->overviewTab()->hasLoadedOnce(); }));
        page->selectTab(MusicManagementPage::songs);
        VH_CO_VERIFY(page->_buildPageTitle().contains(u"(120)"_qs));
        page->selectTab(MusicManagementPage::genres);
        VH_CO_VERIFY(page->genresTab());
    }

    QCoro::Task<> overviewBody()
    {
        // Other cases leave the shared library at other sizes, and the counts below rely on 120
        // songs.
        m_sim->library().generate(120);
        variants() = devicesim::SimLibraryVariants();
        LibraryRig rig;
        VH_CO_VERIFY(co_await rig.connect(kLibraryGenresOverviewHost, kLibraryGenresOverviewSn));
        QList<int> switched;
        QList<MusicLibraryOverviewData> loaded;
        // On a page of the root navigator, so its see-all lists open over it.
        MusicLibraryOverviewTab *tab = nullptr;
        // The factory sets tab as a side effect while it builds the page, so tab is valid only
        // once push has run it. Both pointers are checked before use.
        QWidget *host = rig.push<QWidget>([&] {
            auto *page = new QWidget;
            auto *column = new QVBoxLayout(page);
            column->setContentsMargins(0, 0, 0, 0);
            tab = new MusicLibraryOverviewTab({[&switched](int i) { switched.append(i); }, 0,
                                               [&loaded](const MusicLibraryOverviewData &d) { loaded.append(d); }},
                                              page);
            column->addWidget(tab);
            return page;
        });
        VH_CO_VERIFY(host && tab);
        VH_CO_VERIFY(co_await waitFor([tab] { return tab->hasLoadedOnce() && !tab->isLoading(); }));
        VH_CO_COMPARE(tab->shownView(), MusicLibraryOverviewTab::View::content);
        VH_CO_COMPARE(tab->statValue(0), u"120"_qs);
        // The data callback has run once, for the first load. The total is checked again at the
        // end of the case.
        VH_CO_COMPARE(loaded.size(), 1);
        // Nine recent songs in three columns of three.
        VH_CO_COMPARE(tab->shelf(0)->count(), 3);
        // The overview data keeps 20 recent songs although the shelf shows only nine of them. The
        // see-all list opened later shows all 20.
        VH_CO_COMPARE(tab->overview().recentSongs.size(), qsizetype(20));
        // Photos of the new artists that have one, decoded off the UI thread.
        VH_CO_VERIFY(co_await waitFor([tab] { return tab->photoLoads() > 0; }));
        VH_CO_VERIFY(!tab->artistPhotos().isEmpty());

        // Counts written as texts or fractions read the same.
        for (const int form : {1, 2}) {
            // Each form changes how the player writes its numbers and is followed by a full
            // reload, so the values compared below come from a fresh answer.
            variants().overviewCountForm = form;
            co_await tab->_loadOverview();
            VH_CO_COMPARE(tab->statValue(0), u"120"_qs);
            VH_CO_COMPARE(tab->statValue(3), u"1"_qs);
        }
        variants().overviewCountForm = 0;

        // Two quick taps on Play All send one play-all; the song plays.
        m_sim->http().clearRequests();
        // A QCoro task starts running when it is called, not when it is awaited. Both calls are
        // therefore under way before the first await, which is what makes the second one overlap
        // the first.
        QCoro::Task<> first = tab->_playLibrary(false);
        QCoro::Task<> second = tab->_playLibrary(false);
        co_await std::move(first);
        co_await std::move(second);
        VH_CO_COMPARE(playAllsSent(*m_sim), 1);
        // Play All without shuffle starts with the first recent song, so that song's path must be
        // the current one.
        VH_CO_COMPARE(rig.music.currentMusic()->path(), tab->overview().recentSongs.first().path());
        VH_CO_VERIFY(!tab->isStartingPlayback());

        // Concurrent loads share one request.
        m_sim->http().clearRequests();
        // Started back to back for the same reason as the two taps above. Awaiting the first
        // before calling the second would give two separate loads and two requests.
        QCoro::Task<> a = tab->_loadOverview();
        QCoro::Task<> b = tab->_loadOverview();
        co_await std::move(a);
        co_await std::move(b);
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/music/library_overview")).size(), qsizetype(1));

        // A failed reload keeps the last good data.
        variants().overviewFails = true;
        // The count stays at 120 here, whereas a failed first load shows 0, because there is
        // earlier data to keep.
        co_await tab->_loadOverview();
        VH_CO_COMPARE(tab->statValue(0), u"120"_qs);
        variants().overviewFails = false;

        // Returning from a see-all list reloads the overview once.
        m_sim->http().clearRequests();
        // Gives null while a transition runs or when another page is on top, so a non-null result
        // means that the list has fully opened.
        auto topList = [&rig]() -> RecentlyAddedSongsScreen * {
            if (!rig.root->currentRoute() || rig.root->isTransitionRunning())
                return nullptr;
            return qobject_cast<RecentlyAddedSongsScreen *>(rig.root->currentRoute()->page());
        };
        tab->_openRecentSongsList();
        VH_CO_VERIFY(co_await waitFor([&] { return topList() != nullptr; }));
        VH_CO_COMPARE(topList()->songs()->rowCount(), 20);
        // Opening the list asks for no overview, so the one request counted after the pop comes
        // from the return.
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/music/library_overview")).size(), qsizetype(0));
        rig.root->pop();
        VH_CO_VERIFY(co_await waitFor([&] { return m_sim->requests(QStringLiteral("/music/library_overview")).size() == 1 && !tab->isLoading(); }));
        // Leaves time for a second reload to show up before the count is checked again.
        co_await QCoro::sleepFor(200ms);
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/music/library_overview")).size(), qsizetype(1));
        // The five loads are the first one, one for each of the two count forms, one for the two
        // concurrent calls together, and the one after returning. The failed reload reports
        // nothing.
        VH_CO_COMPARE(loaded.size(), 5);
    }

    QCoro::Task<> seeAllListsBody()
    {
        m_sim->library().generate(120);
        variants() = devicesim::SimLibraryVariants();
        LibraryRig rig;
        VH_CO_VERIFY(co_await rig.connect(kLibraryGenresOverviewHost, kLibraryGenresOverviewSn));
        // Read straight from the client, so that the lists below can be built from real songs and
        // artists without an overview tab.
        const MusicLibraryOverviewResponse reply = co_await DeviceClients::instance().library().getMusicLibraryOverview();
        QStringList seen;
        // Messages disappear by themselves, so a timer samples them every 5 ms and keeps each
        // distinct text in seen. The timer is declared after rig and seen, which its callback
        // refers to, and is therefore destroyed before them.
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (const QString &t : toasts(rig.window.get()))
                if (!seen.contains(t))
                    seen.append(t);
        });
        watch.start();
        // The songs list: a refresh answered with a failure keeps the list and shows the message.
        QList<MusicModel> thirty = reply.data.recentSongs;
        // Pads the list to 30 with copies of the first song. The screen must cut it to 20 rows,
        // and the duplicates need no special care because only the row count is compared.
        while (thirty.size() < 30)
            thirty.append(reply.data.recentSongs.first());
        auto *songs = rig.push<RecentlyAddedSongsScreen>([thirty] { return new RecentlyAddedSongsScreen(thirty); });
        VH_CO_VERIFY(songs);
        VH_CO_COMPARE(songs->songs()->rowCount(), 20);
        variants().overviewFails = true;
        co_await songs->_refresh();
        VH_CO_VERIFY(co_await waitFor([&] { return seen.contains(u"library is being rebuilt"_qs); }));
        // The row count is unchanged after the failed refresh, so the songs handed to the
        // constructor are still shown.
        VH_CO_COMPARE(songs->songs()->rowCount(), 20);
        variants().overviewFails = false;

        // New artists: photos behind a data-URL prefix decode; artists without photo paths send no request.
        variants().photoVariants = true;
        auto *artists = rig.push<NewArtistsScreen>([&reply] { return new NewArtistsScreen(reply.data.newArtists); });
        VH_CO_VERIFY(artists);
        VH_CO_VERIFY(co_await waitFor([artists] { return artists->photoLoads() > 0; }));
        VH_CO_VERIFY(!artists->model()->photos().isEmpty());
        variants().photoVariants = false;
        // A copy of the same artists with the photo path removed, which leaves the reply itself
        // unchanged.
        QList<ArtistItem> bare = reply.data.newArtists;
        for (ArtistItem &a : bare)
            a.singerPhoto.reset();
        m_sim->http().clearRequests();
        auto *plain = rig.push<NewArtistsScreen>([bare] { return new NewArtistsScreen(bare); });
        VH_CO_VERIFY(plain);
        // photoLoads goes up even when there is nothing to fetch, so it tells that the loading
        // pass has run. Without this wait, the check for zero requests could pass before the page
        // had tried anything.
        VH_CO_VERIFY(co_await waitFor([plain] { return plain->photoLoads() > 0; }));
        VH_CO_VERIFY(plain->model()->photos().isEmpty());
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/music/singer/photo")).size(), qsizetype(0));

        // An empty list shows the empty view.
        auto *albums = rig.push<RecentlyAddedAlbumsScreen>([] { return new RecentlyAddedAlbumsScreen({}); });
        VH_CO_VERIFY(albums);
        VH_CO_VERIFY(albums->showsEmpty());
    }

    // Covers a play command that is accepted but never followed by playback: both Play All and
    // shuffle must report the failure, leave no current song and keep the play mode.
    QCoro::Task<> playTimeoutBody()
    {
        // A player with the now-playing snapshot whose own player never starts the song, and is
        // not still playing what an earlier case started.
        m_sim->playback().playing = false;
        const QStringList features{QStringLiteral("httpLocalLibraryPlayNextV1"), QStringLiteral("httpLocalLibraryRemoveV1"),
                                   QStringLiteral("httpAlbumSummaryV1"), QStringLiteral("httpArtistSummaryV1")};
        // Adds the snapshot feature on top of the base list, which is kept in its own variable so
        // that it can be restored at the end.
        m_sim->setFeatures(features + QStringList{QStringLiteral("httpNowPlayingV2")});
        // The snapshot names another player's package, so the app never sees its own player start
        // the song.
        m_sim->nowPlaying().packageName = QStringLiteral("com.example.otherplayer");
        m_sim->library().generate(120);
        variants() = devicesim::SimLibraryVariants();
        LibraryRig rig;
        // The result is kept and checked only at the end, so that a failed connection does not
        // skip the lines that restore the simulator for the next case.
        const bool connected = co_await rig.connect(kLibraryGenresOverviewHost, kLibraryGenresOverviewSn);
        QStringList seen;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (const QString &t : toasts(rig.window.get()))
                if (!seen.contains(t))
                    seen.append(t);
        });
        watch.start();
        auto *tab = new MusicLibraryOverviewTab({[](int) {}, 0, {}}, rig.window.get());
        rig.window->layout()->addWidget(tab);
        tab->show();
        const bool loaded = co_await waitFor([tab] { return tab->hasLoadedOnce() && !tab->isLoading(); });
        // The wait for the player's own start needs the snapshot capability, which the
        // capabilities read after connecting brings.
        MdnsDeviceProvider *mdns = rig.mdns.get();
        // Connecting does not wait for the capabilities, so the feature is awaited on its own
        // before anything is played.
        const bool capable = co_await waitFor([mdns] { return mdns->playbackCommands().supportsHttpNowPlayingV2(); }, 10000);
        VH_CO_VERIFY(capable);
        // The wait is ten seconds on the device; shortened here, the outcome is the same.
        tab->setPlaybackReadyTimeout(600ms);
        // Taken before the first attempt, because a shuffled start that fails must leave the play
        // mode as it was.
        const int modeBefore = rig.music.playMode();
        for (const bool shuffle : {false, true}) {
            // Leaves the loop instead of the body, so the restoring lines after it still run.
            if (!connected || !loaded)
                break;
            // Without this, the message collected in the first pass would satisfy the wait in the
            // second one.
            seen.clear();
            co_await tab->_playLibrary(shuffle);
            VH_CO_VERIFY2(co_await waitFor([&] { return seen.contains(S::of(tab).playFailed()); }, 15000), shuffle ? "shuffle" : "play all");
            VH_CO_VERIFY(!rig.music.currentMusic().has_value());
            VH_CO_COMPARE(rig.music.playMode(), modeBefore);
            // The starting flag must be released after a failure, or later taps would count as
            // repeats of one still running.
            VH_CO_VERIFY(!tab->isStartingPlayback());
        }
        // Puts back the package name and the base features for the cases that share this
        // simulator.
        m_sim->nowPlaying().packageName = QStringLiteral("com.velmora.vlmplayer");
        m_sim->setFeatures(features);
        VH_CO_VERIFY(connected);
        VH_CO_VERIFY(loaded);
    }

    QCoro::Task<> playBeforeCapabilitiesBody()
    {
        // The same player whose own player never starts the song, but its capabilities answer
        // comes late: a Play All tapped before it arrives still waits for the player's own start.
        m_sim->playback().playing = false;
        const QStringList features{QStringLiteral("httpLocalLibraryPlayNextV1"), QStringLiteral("httpLocalLibraryRemoveV1"),
                                   QStringLiteral("httpAlbumSummaryV1"), QStringLiteral("httpArtistSummaryV1")};
        m_sim->setFeatures(features + QStringList{QStringLiteral("httpNowPlayingV2")});
        m_sim->nowPlaying().packageName = QStringLiteral("com.example.otherplayer");
        m_sim->library().generate(120);
        variants() = devicesim::SimLibraryVariants();
        // Set before the rig connects, so that the first capabilities request is already held back
        // by 1500 ms.
        m_sim->setFault(QStringLiteral("/service/capabilities"), devicesim::Fault::delayedHead(1500));
        LibraryRig rig;
        const bool connected = co_await rig.connect(kLibraryGenresOverviewHost, kLibraryGenresOverviewSn);
        QStringList seen;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (const QString &t : toasts(rig.window.get()))
                if (!seen.contains(t))
                    seen.append(t);
        });
        watch.start();
        auto *tab = new MusicLibraryOverviewTab({[](int) {}, 0, {}}, rig.window.get());
        rig.window->layout()->addWidget(tab);
        tab->show();
        const bool loaded = co_await waitFor([tab] { return tab->hasLoadedOnce() && !tab->isLoading(); });
        MdnsDeviceProvider *mdns = rig.mdns.get();
        // Recorded just before the tap. If the capabilities were already there, the case would not
        // exercise the early tap, so this is checked below with its own message.
        const bool earlyTap = !mdns->serviceCapabilities().has_value();
        // Longer than the 1500 ms delay, so that the capabilities can arrive while Play All is
        // still waiting.
        tab->setPlaybackReadyTimeout(4000ms);
        if (connected && loaded)
            co_await tab->_playLibrary(false);
        m_sim->http().clearFault(QStringLiteral("/service/capabilities"));
        const bool failed = co_await waitFor([&] { return seen.contains(S::of(tab).playFailed()); }, 15000);
        const bool nothingPlays = !rig.music.currentMusic().has_value();
        // Results are read into locals before the simulator is restored, and the checks follow
        // afterwards. At least one snapshot read shows that the app really looked at the player's
        // state instead of giving up or assuming success.
        const qsizetype snapshotReads = m_sim->requests(QStringLiteral("/music/now_playing/v2")).size();
        m_sim->nowPlaying().packageName = QStringLiteral("com.velmora.vlmplayer");
        m_sim->setFeatures(features);
        VH_CO_VERIFY(connected);
        VH_CO_VERIFY(loaded);
        VH_CO_VERIFY2(earlyTap, "the capabilities answer came before the tap");
        // By now the late answer must have arrived, which shows that the feature was found after
        // the tap.
        VH_CO_VERIFY(mdns->playbackCommands().supportsHttpNowPlayingV2());
        VH_CO_VERIFY(snapshotReads > 0);
        VH_CO_VERIFY(failed);
        VH_CO_VERIFY(nothingPlays);
        VH_CO_VERIFY(!tab->isStartingPlayback());
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        // Starts with 200 songs. Cases that compare exact counts generate their own library of
        // 120.
        m_sim = startSim(kLibraryGenresOverviewHost, 200, kLibraryGenresOverviewSn);
        // Real pictures, so the artist photos decode.
        m_sim->libraryState().generatedCovers = true;
    }
    void cleanupTestCase() { m_sim.reset(); }

    void genrePaging_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("omitTotal");
        // A value of -1 means that no page fails, since a test column of type int cannot be left
        // out.
        QTest::addColumn<int>("failPage");
        QTest::addColumn<QStringList>("prefetched");
        QTest::addColumn<int>("afterPrefetch");
        QTest::addColumn<int>("complete");
        // The first page is enough to learn that the genre is empty, so no second one is asked
        // for.
        QTest::newRow("no songs") << u"Folk"_qs << 0 << false << -1 << QStringList{u"0"_qs} << 0 << 0;
        // A page holds 200 songs, so 450 songs take three pages: 200, 200 and 50.
        QTest::newRow("total 450") << u"Hip-Hop/Rap"_qs << 450 << false << -1 << QStringList{u"0"_qs, u"1"_qs, u"2"_qs} << 450 << 450;
        // Without a total, a full first page of 200 does not tell whether more follow. Page 1 is
        // asked for as well, and it adds no songs.
        QTest::newRow("no total, 200 songs") << u"R&B/Soul"_qs << 200 << true << -1 << QStringList{u"0"_qs, u"1"_qs} << 200 << 200;
        // The prefetch stops after five pages, which is 1,000 songs. The last 200 come only when
        // more are loaded.
        QTest::newRow("1,200 songs") << u"Pop"_qs << 1200 << false << -1
                                     << QStringList{u"0"_qs, u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs} << 1000 << 1200;
        // Pages 0 and 1 give 400 songs and page 2 fails, though it still counts as asked for.
        // Loading more then brings the missing 50.
        QTest::newRow("page 2 fails once") << u"Rock"_qs << 450 << false << 2 << QStringList{u"0"_qs, u"1"_qs, u"2"_qs} << 400 << 450;
    }
    void genrePaging()
    {
        QFETCH(QString, key);
        QFETCH(int, size);
        QFETCH(bool, omitTotal);
        QFETCH(int, failPage);
        QFETCH(QStringList, prefetched);
        QFETCH(int, afterPrefetch);
        QFETCH(int, complete);
        vhtest::runCoro([&]() -> QCoro::Task<> {
            // Turns the -1 of the table into an empty optional, which is how genrePagingBody tells
            // that no page should fail.
            return genrePagingBody(key, size, omitTotal, failPage < 0 ? std::nullopt : std::optional<int>(failPage), prefetched, afterPrefetch,
                                   complete);
        }, 40000);
    }
    void genreGridAndPlay() { vhtest::runCoro([&]() -> QCoro::Task<> { return genreGridAndPlayBody(); }, 30000); }
    void overviewStates() { vhtest::runCoro([&]() -> QCoro::Task<> { return overviewStatesBody(); }, 40000); }
    void overview() { vhtest::runCoro([&]() -> QCoro::Task<> { return overviewBody(); }, 40000); }
    void seeAllLists() { vhtest::runCoro([&]() -> QCoro::Task<> { return seeAllListsBody(); }, 30000); }
    void playWaitTimesOut() { vhtest::runCoro([&]() -> QCoro::Task<> { return playTimeoutBody(); }, 30000); }
    void playAllBeforeCapabilitiesWaits() { vhtest::runCoro([&]() -> QCoro::Task<> { return playBeforeCapabilitiesBody(); }, 40000); }
};

VH_TEST_CLASS(LibraryGenresOverviewTest)

#include "library_genres_overview_test.moc"

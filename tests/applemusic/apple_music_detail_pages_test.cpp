/*
 * Opens the detail pages in a small window and checks both ends of their work: the requests that
 * reach a fake web API and the commands that reach a simulated player. Both servers live as long
 * as the test class; init() resets them before each test and cleanup() destroys the window after
 * it. A test slot runs a coroutine that usually opens a page through openPage(), then taps rows or
 * calls the page's methods directly. Results are read from the recorded playlists and requests,
 * and from the snack bars and toasts found in the window. Chinese is activated once for the class,
 * because the expected messages are literal texts. Opening another page replaces m_window, so page
 * pointers from before that call must not be used again.
 */
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/data/services/apple_music_device_control_service.h"
#include "applemusic/presentation/pages/apple_music_album_detail_page.h"
#include "applemusic/presentation/pages/apple_music_artist_detail_page.h"
#include "applemusic/presentation/pages/apple_music_playlist_detail_page.h"
#include "applemusic/presentation/widgets/apple_music_module_section.h"
#include "applemusic/presentation/widgets/apple_music_rows.h"
#include "applemusic/presentation/widgets/apple_music_song_action_sheet.h"

#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "data/models/music_model.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/track_row_painter.h"
#include "providers/music_provider.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/apple_detail_fixtures.h"
#include "support/apple_player.h"
#include "support/coro_test.h"
#include "support/fake_apple_music_api.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;
using devicesim::Fault;
using vhtest::FakeAppleMusicApi;
using Reply = FakeAppleMusicApi::Reply;
namespace fx = vhtest::applefix;
using Pairs = QList<std::pair<QString, QString>>;

namespace {

const QString kAppleMusicDetailPagesPlayer = QStringLiteral("127.0.175.44");
const QString kAppleMusicDetailPagesApi = QStringLiteral("127.0.175.45");

// Polls every 5 ms and lets the event loop run in between. The condition is tested before the
// clock: one that already holds returns true without suspending, and one that comes true during
// the last sleep still counts. The function is taken by value, so the coroutine frame keeps it
// alive across the sleeps.
QCoro::Task<bool> waitUntil(std::function<bool()> done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ::vhtest::waitBudget(ms))
            co_return false;
        co_await QCoro::sleepFor(5ms);
    }
    co_return true;
}

AppleMusicItem record(const QString &id, const QString &type, const QString &title, const QString &subtitle = QString())
{
    AppleMusicItem item;
    item.id = id;
    item.type = type;
    item.title = title;
    item.subtitle = subtitle;
    return item;
}

// The player's parameters may repeat a key, so a map would lose values. The order of sending is
// kept: for the fifth row of pl.9 the key extra_song_ids gives two entries, first "pl.9.t4", then
// "pl.9|storefront=us".
QStringList valuesOf(const Pairs &pairs, const char *key)
{
    QStringList values;
    for (const auto &[k, v] : pairs) {
        if (k == QLatin1String(key))
            values.append(v);
    }
    return values;
}

// Ids count from 0, so the row number equals the suffix: tracksOf("pl.9", 6) gives pl.9.t0 to
// pl.9.t5, and row 4 holds pl.9.t4.
QByteArray tracksOf(const QString &playlist, int count, bool playable = true)
{
    QList<fx::json> tracks;
    for (int i = 0; i < count; ++i) {
        fx::json track = fx::playlistTrack(QStringLiteral("%1.t%2").arg(playlist).arg(i), QStringLiteral("Wave %1").arg(i), QStringLiteral("Blue Harbour"),
                                           QStringLiteral("Tides"), QStringLiteral("512"), QString());
        // The track stays in the answer but loses its play parameters and is flagged as not
        // playable. The page can therefore list it, and only playing or adding it fails.
        if (!playable) {
            track["attributes"].erase("playParams");
            track["attributes"]["isPlayable"] = false;
        }
        tracks.append(track);
    }
    return fx::dataList(tracks);
}

} // namespace

// The playlist and artist pages against the simulated player and the fake web API: what each
// loads and from where, which rows it shows, what a tap sends to the player, and the messages of
// empty lists, refused commands and failed loads.
class AppleMusicDetailPagesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    std::unique_ptr<FakeAppleMusicApi> m_api;
    // Owns the widget tree of the current test: the provider, the navigator and, through the
    // navigator's routes, the pages.
    std::unique_ptr<QWidget> m_window;
    // This pointer and m_root refer to children of the window that openPage() built. They are
    // valid only while that window lives.
    MusicProvider *m_music = nullptr;
    Navigator *m_root = nullptr;

    devicesim::SimBridges::Apple &apple() { return m_sim->bridges().apple; }
    // init() gives the fake API the same two tokens, so loads succeed after this call. Tests that
    // clear the tokens to make a load fail use it to bring them back.
    void holdPlayerTokens(const QString &version) { AppleMusicLocalConfig::setRuntimeTokens(apple().developerToken, version, apple().userToken); }

    // Replaces the window, pushes the page as a route and returns once it has loaded and the
    // transition is over. The result of the wait is not checked: after the limit the page comes
    // back as it is, and the caller's own checks fail on it. The pointer is null if the page was
    // never built or is already gone.
    template<typename Page>
    QCoro::Task<Page *> openPage(const AppleMusicItem &item)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(420, 860);
        m_music = new MusicProvider(m_window.get());
        // The provider is published before the push, so it can be found from the moment the page
        // is built.
        AppScope::publish(m_window.get(), m_music);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_root = new Navigator(m_window.get());
        layout->addWidget(m_root);
        m_window->show();
        // The route's builder writes to this local through a reference, which the frame of the
        // waiting coroutine keeps valid. As a QPointer it turns null if the page is destroyed
        // during the wait.
        QPointer<Page> page;
        m_root->push(new AppPageRoute([&page, item]() -> QWidget * {
            page = new Page(item);
            return page;
        }));
        co_await waitUntil([&] { return page && !page->isLoading() && !m_root->isTransitionRunning(); });
        co_return page.data();
    }
    // Takes the last bar in child order as the newest. An empty string means that the window holds
    // no bar, which tests use as proof that nothing was reported.
    QString lastSnack() const
    {
        const QList<SnackBar *> bars = m_window->findChildren<SnackBar *>();
        return bars.isEmpty() ? QString() : bars.last()->message();
    }
    // Lists every toast that is still a child of the window, so comparing with a list of one entry
    // also proves that there was no second toast.
    QStringList toasts() const
    {
        QStringList out;
        for (const _ToastWidget *toast : m_window->findChildren<_ToastWidget *>())
            out.append(toast->message());
        return out;
    }
    // Looks only below the page of the top route, so a match on a covered route does not count.
    // Null if there is no route, no page or no match.
    template<typename T>
    T *topOf() const
    {
        Route *top = m_root ? m_root->currentRoute() : nullptr;
        return top && top->page() ? top->page()->findChild<T *>() : nullptr;
    }
    // The page of the top route.
    template<typename T>
    T *currentPage() const
    {
        Route *top = m_root ? m_root->currentRoute() : nullptr;
        if (!top || !top->page())
            return nullptr;
        // findChild() searches descendants and leaves out the object it starts from, so the
        // route's page itself has to be tried first.
        if (auto *page = qobject_cast<T *>(top->page()))
            return page;
        return top->page()->findChild<T *>();
    }
    // Names the state that is showing. The widget called content is one page of a stacked layout
    // on its parent; the current page of that layout gives the answer. For an empty playlist,
    // asking with "apple-playlist-tracks" returns "apple-playlist-empty". The content widget must
    // exist and sit directly in such a parent, since neither the lookup nor the cast is checked.
    static QString stateOf(QWidget *page, const QString &content)
    {
        auto *states = page->findChild<QWidget *>(content)->parentWidget();
        return static_cast<QStackedLayout *>(states->layout())->currentWidget()->objectName();
    }
    // visualRect() answers in viewport coordinates, so the click goes to the viewport and not to
    // the view. Rows count from 0, and the click lands 60 pixels left of the row's centre.
    static void tapRow(QListView *view, int row)
    {
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center() - QPoint(60, 0));
    }
    // Counts the rows of an action sheet whose task is already running. The task ends when the
    // sheet closes, so the sheet is popped first and the task awaited after that; the other way
    // round would wait for ever. If no sheet appears the count is -1, which no expected number
    // matches.
    QCoro::Task<int> sheetRows(QCoro::Task<> sheetDone)
    {
        _AppleMusicSongActionSheet *sheet = nullptr;
        co_await waitUntil([&] { return (sheet = topOf<_AppleMusicSongActionSheet>()) && !m_root->isTransitionRunning(); });
        const int rows = sheet ? sheet->rowCount() : -1;
        m_root->maybePop();
        co_await std::move(sheetDone);
        co_return rows;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(S::activate(QStringLiteral("zh")));
        m_sim = vhtest::startApplePlayer(kAppleMusicDetailPagesPlayer);
        m_api = std::make_unique<FakeAppleMusicApi>();
        QVERIFY(m_api->start(QHostAddress(kAppleMusicDetailPagesApi)));
        QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, m_api->baseUrl(), PreferencesUtils::instance(), SecretStore::instance()));
    }
    void cleanupTestCase()
    {
        // The window goes first, so no page is alive when the base address changes and the servers
        // stop.
        m_window.reset();
        AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, QString(), PreferencesUtils::instance(), SecretStore::instance());
        m_api.reset();
        vhtest::stopApplePlayer(m_sim);
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
    }
    void init()
    {
        // The player is reset before its switches are set and its tokens copied, so the reset
        // cannot undo them and the fake API expects the tokens that the player holds now.
        vhtest::resetApplePlayer(*m_sim);
        apple().checkCommands = true;
        apple().appVersion = QStringLiteral("1.0.4");
        m_api->developerToken = apple().developerToken;
        m_api->userToken = apple().userToken;
        m_api->requests.clear();
        // Routes that a test added, such as the empty search in artistStates, would otherwise
        // still answer in the next test. The standard fixtures are installed on the cleared table.
        m_api->clearRoutes();
        fx::HomeFixtureOptions options;
        fx::installDetailFixtures(*m_api, options, 9);
        holdPlayerTokens(QStringLiteral("1.0.4"));
    }
    // Runs after a failed test too, so no page with a pending load lives on into the next init().
    void cleanup() { m_window.reset(); }

    // A playlist of another storefront loads detail and tracks there, shows the detail's header,
    // and a tap on the fifth row sends the whole list from it as that storefront's container;
    // the page's plays wait for no sign-in.
    void playlistStorefrontAndPlay() { VH_RUN_CORO(playlistStorefrontAndPlayBody()); }
    QCoro::Task<> playlistStorefrontAndPlayBody()
    {
        // The answers are registered for the us paths, so the name Night Drive and the six rows
        // show that the page read both detail and tracks from there.
        m_api->answer(QStringLiteral("/v1/catalog/us/playlists/pl.9"),
                      {Reply{200, fx::dataList({fx::resource(QStringLiteral("pl.9"), QStringLiteral("playlists"), QStringLiteral("Night Drive"))})}});
        m_api->answer(QStringLiteral("/v1/catalog/us/playlists/pl.9/tracks"), {Reply{200, tracksOf(QStringLiteral("pl.9"), 6)}});
        // The blank subtitle and the spaces around the storefront are intended: the curator line
        // has to fall back to its text for an unknown playlist, and the storefront has to be
        // trimmed to "us".
        AppleMusicItem opening = record(QStringLiteral("pl.9"), QStringLiteral("playlists"), QStringLiteral("Opening"), QStringLiteral("  "));
        opening.sourceStorefront = QStringLiteral(" us ");
        auto *page = co_await openPage<AppleMusicPlaylistDetailPage>(opening);
        VH_CO_COMPARE(page->tracks().size(), qsizetype(6));
        VH_CO_COMPARE(page->headerTitle(), QStringLiteral("Night Drive"));
        VH_CO_COMPARE(page->_resolvePlaylistContentStorefront(), QStringLiteral("us"));
        VH_CO_COMPARE(page->findChild<QLabel *>(QStringLiteral("apple-playlist-curator"))->text(), QStringLiteral("未知歌单"));
        VH_CO_COMPARE(page->sheetSubtitle(), QStringLiteral("歌单"));
        VH_CO_VERIFY(page->showsShuffle());
        auto *list = page->findChild<QListView *>(QStringLiteral("apple-playlist-tracks"));
        // The list is as tall as its six rows together, so the fifth row can be tapped without
        // scrolling the list.
        VH_CO_COMPARE(list->height(), 6 * AppleMusicPlaylistRow::kRowHeight);
        VH_CO_COMPARE(list->model()->index(0, 0).data(TrackListModel::SubtitleRole).toString(), QStringLiteral("Tides · Blue Harbour"));

        tapRow(list, 4);
        // The tap returns before the command has reached the player, so the test waits for the
        // recorded playlist before it reads last().
        VH_CO_VERIFY(co_await waitUntil([&] { return !apple().playlists.isEmpty(); }));
        VH_CO_VERIFY(m_sim->http().requests(QStringLiteral("/apple/music/login")).isEmpty());
        VH_CO_COMPARE(valuesOf(apple().playlists.last(), "extra_song_ids"), (QStringList{"pl.9.t4", "pl.9|storefront=us"}));
        VH_CO_COMPARE(valuesOf(apple().playlists.last(), "extra_source"), QStringList{"playlist"});
        // Awaited directly, so the second command has arrived when the call returns and no polling
        // is needed.
        co_await page->_shufflePlayTracks();
        VH_CO_COMPARE(apple().playlists.size(), qsizetype(2));
        VH_CO_COMPARE(valuesOf(apple().playlists.last(), "extra_song_mode"), QStringList{"1"});
        // This has to stand before the click on the add button, whose success message stays behind
        // as a snack bar.
        VH_CO_VERIFY(lastSnack().isEmpty());

        // The header's add button puts the playlist in the library after fresh tokens.
        page->findChild<QToolButton *>(QStringLiteral("apple-playlist-add"))->click();
        // The message comes after the library request was answered, so the request list read next
        // has a first entry.
        VH_CO_VERIFY(co_await waitUntil([&] { return lastSnack() == QStringLiteral("已添加到资料库"); }));
        VH_CO_COMPARE(m_api->requestsTo(QStringLiteral("/v1/me/library")).first().queryValue(QStringLiteral("ids[playlists]")), QStringLiteral("pl.9"));
    }

    // Empty, blank and failing playlists, and one whose tracks the player cannot play.
    void playlistStates() { VH_RUN_CORO(playlistStatesBody()); }
    QCoro::Task<> playlistStatesBody()
    {
        auto *empty = co_await openPage<AppleMusicPlaylistDetailPage>(record(QStringLiteral("pl.none"), QStringLiteral("playlists"), QStringLiteral("None")));
        // An empty track list is a valid answer: no error text, and the empty state in place of
        // the error state.
        VH_CO_VERIFY(empty->errorText().isEmpty());
        VH_CO_COMPARE(stateOf(empty, QStringLiteral("apple-playlist-tracks")), QStringLiteral("apple-playlist-empty"));
        // The opening record stays the header when the detail answers nothing.
        VH_CO_COMPARE(empty->headerTitle(), QStringLiteral("None"));
        // With nothing to play, play all and shuffle are offered disabled.
        const auto playButtonsEnabled = [](QWidget *page) {
            auto *playAll = page->findChild<QPushButton *>(QStringLiteral("apple-playlist-play-all"));
            auto *shuffle = page->findChild<QToolButton *>(QStringLiteral("apple-playlist-shuffle"));
            return std::pair{playAll && playAll->isEnabled(), shuffle && shuffle->isEnabled()};
        };
        VH_CO_VERIFY(empty->showsShuffle());
        VH_CO_COMPARE(playButtonsEnabled(empty), std::pair(false, false));
        // The disabled buttons take no clicks, so the methods are called directly. Each has its
        // own guard for an empty list, with its own message for playing, for adding to the current
        // list and for adding to a playlist.
        co_await empty->_playAllTracks();
        VH_CO_COMPARE(lastSnack(), QStringLiteral("当前歌单暂无可播放曲目"));
        co_await empty->_addAllTracksToCurrentPlaylist();
        VH_CO_COMPARE(lastSnack(), QStringLiteral("当前歌单暂无可添加曲目"));
        co_await empty->_addSongIdsToMyPlaylist(QString(), {}, QString(), QStringLiteral("None"));
        VH_CO_COMPARE(lastSnack(), QStringLiteral("当前内容暂无可添加曲目"));
        // The refused actions must stop before they reach the player: no sign-in check and no
        // playlist.
        VH_CO_VERIFY(m_sim->http().requests(QStringLiteral("/apple/music/login")).isEmpty());
        VH_CO_VERIFY(apple().playlists.isEmpty());

        // Cleared so that the list shows just what the blank page asks for. An id of one space
        // counts as empty, and the page reports it without sending a request.
        m_api->requests.clear();
        auto *blank = co_await openPage<AppleMusicPlaylistDetailPage>(record(QStringLiteral(" "), QStringLiteral("playlists"), QStringLiteral("Blank")));
        VH_CO_COMPARE(blank->errorText(), QStringLiteral("歌单ID为空，无法加载曲目"));
        VH_CO_VERIFY(m_api->requests.isEmpty());
        co_await blank->_addPlaylistToLibrary();
        VH_CO_COMPARE(lastSnack(), QStringLiteral("歌单ID为空，无法添加到资料库"));

        // Without tokens the load fails, although p1 is in the fixtures. That is why the same page
        // can succeed later by its retry button.
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
        auto *failing = co_await openPage<AppleMusicPlaylistDetailPage>(record(QStringLiteral("p1"), QStringLiteral("playlists"), QStringLiteral("P")));
        VH_CO_VERIFY(failing->errorText().startsWith(QStringLiteral("歌单曲目加载失败: ")));
        VH_CO_COMPARE(stateOf(failing, QStringLiteral("apple-playlist-tracks")), QStringLiteral("apple-playlist-error"));
        // The tokens have to be back before the click, since the retry starts a new load at once.
        // The header then changes from the opening "P" to "Playlist 1" from the detail.
        holdPlayerTokens(QStringLiteral("1.0.4"));
        failing->findChild<QPushButton *>(QStringLiteral("apple-playlist-retry"))->click();
        VH_CO_VERIFY(co_await waitUntil([&] { return !failing->tracks().isEmpty(); }));
        VH_CO_COMPARE(failing->headerTitle(), QStringLiteral("Playlist 1"));
        VH_CO_VERIFY(playButtonsEnabled(failing).first);

        m_api->answer(QStringLiteral("/v1/catalog/cn/playlists/pl.locked/tracks"), {Reply{200, tracksOf(QStringLiteral("pl.locked"), 3, false)}});
        auto *locked = co_await openPage<AppleMusicPlaylistDetailPage>(record(QStringLiteral("pl.locked"), QStringLiteral("playlists"), QStringLiteral("L")));
        // The three locked tracks are listed like others, so the messages below differ from those
        // for an empty playlist: playing or adding has failed, not that there is nothing to play.
        // No playlist may reach the player either.
        VH_CO_COMPARE(locked->tracks().size(), qsizetype(3));
        co_await locked->_playTrackAtIndex(1);
        VH_CO_COMPARE(lastSnack(), QStringLiteral("播放失败，请稍后重试"));
        co_await locked->_addAllTracksToCurrentPlaylist();
        VH_CO_COMPARE(lastSnack(), QStringLiteral("添加到当前播放列表失败"));
        VH_CO_VERIFY(apple().playlists.isEmpty());
    }

    // An artist known only by name: found by the search, no catalogue read of the name id; 12 of
    // its 16 songs as rows; the latest release's date; a row tap waits for the sign-in and sends
    // all 16 from the row.
    void artistByName() { VH_RUN_CORO(artistByNameBody()); }
    QCoro::Task<> artistByNameBody()
    {
        AppleMusicItem opening = record(QStringLiteral("artist_artist_3_s1"), QStringLiteral("artists"), QStringLiteral("Artist 3"));
        auto *page = co_await openPage<AppleMusicArtistDetailPage>(opening);
        // The id in the opening record is made from a name. The checks below show that the page
        // reached the catalogue artist ar3 by the search and took over its id.
        VH_CO_VERIFY(page->detail().has_value());
        VH_CO_VERIFY(m_api->requestsTo(QStringLiteral("/v1/catalog/cn/artists/artist_artist_3_s1")).isEmpty());
        VH_CO_COMPARE(page->_artist().id, QStringLiteral("ar3"));
        VH_CO_COMPARE(page->topSongs().size(), qsizetype(16));
        // The model shows fewer rows than topSongs() holds, so a tap has to be resolved against
        // the full list and not against the visible rows.
        VH_CO_COMPARE(page->songList()->model()->rowCount(), AppleMusicArtistSongModel::kShownRows);
        VH_CO_COMPARE(m_api->requestsTo(QStringLiteral("/v1/catalog/cn/artists/ar3/playlists")).first().queryValue(QStringLiteral("limit")), QStringLiteral("10"));
        // The label may hold the invisible left-to-right mark U+200E, which would break a plain
        // text comparison, so it is removed first.
        VH_CO_COMPARE(page->findChild<QLabel *>(QStringLiteral("apple-artist-latest-date"))->text().remove(QChar(0x200E)), QStringLiteral("2024-4-1"));
        VH_CO_VERIFY(page->albumsSection()->isVisibleTo(page));
        VH_CO_VERIFY(page->worksSection()->isVisibleTo(page));
        VH_CO_COMPARE(stateOf(page, QStringLiteral("apple-artist-sections")), QStringLiteral("apple-artist-sections"));

        // Rows count from 0 and the fixture's song ids from 1: row 5 is ar3.s6, and the start
        // index sent is "5".
        tapRow(page->songList(), 5);
        // Waiting for the command alone is not enough. While the page is busy it refuses another
        // play, and the next step would be lost.
        VH_CO_VERIFY(co_await waitUntil([&] { return !apple().playlists.isEmpty() && !page->isPlaybackBusy(); }));
        VH_CO_COMPARE(m_sim->http().requests(QStringLiteral("/apple/music/login")).size(), qsizetype(1));
        VH_CO_COMPARE(valuesOf(apple().playlists.last(), "extra_song_ids"), (QStringList{"ar3.s6", "ar3"}));
        VH_CO_COMPARE(valuesOf(apple().playlists.last(), "extra_start_index"), QStringList{"5"});

        // A song card among the top songs plays from its place; one that is not plays alone.
        AppleMusicItem known = page->topSongs()[14];
        page->_openItem(known);
        VH_CO_VERIFY(co_await waitUntil([&] { return apple().playlists.size() == 2 && !page->isPlaybackBusy(); }));
        VH_CO_COMPARE(valuesOf(apple().playlists.last(), "extra_song_ids").first(), QStringLiteral("ar3.s15"));
        // Both ids are replaced. With one of them left, the copy could still be taken for a song
        // in the list.
        AppleMusicItem stranger = known;
        stranger.id = QStringLiteral("other.1");
        stranger.playableSongId = QStringLiteral("other.1");
        page->_openItem(stranger);
        VH_CO_VERIFY(co_await waitUntil([&] { return apple().playlists.size() == 3 && !page->isPlaybackBusy(); }));
        VH_CO_COMPARE(valuesOf(apple().playlists.last(), "extra_song_ids").first(), QStringLiteral("other.1"));
        page->_openItem(record(QStringLiteral("x"), QStringLiteral("stations"), QStringLiteral("Radio")));
        VH_CO_COMPARE(apple().playlists.size(), qsizetype(3));

        // With a latest release the artist sheet has four rows.
        VH_CO_COMPARE(co_await sheetRows(page->_showArtistActionSheet()), 4);
        // An album card opens the album page.
        page->_openItem(page->detail()->albums.first());
        VH_CO_VERIFY(co_await waitUntil([&] { return currentPage<AppleMusicAlbumDetailPage>() != nullptr; }));
    }

    // The header and the latest release show while the ranked songs are still being read.
    void artistShowsPartsAsTheyArrive() { VH_RUN_CORO(artistShowsPartsAsTheyArriveBody()); }
    QCoro::Task<> artistShowsPartsAsTheyArriveBody()
    {
        // The 800 holds back the answer with the top songs. This opens the gap in which the detail
        // is there while the page is still loading.
        m_api->route(QStringLiteral("/v1/catalog/cn/artists/ar6/view/top-songs"), [](const FakeAppleMusicApi::Request &) {
            return Reply{200, fx::dataList({fx::song(QStringLiteral("late.1"), QStringLiteral("Late"), QStringLiteral("Artist 6"))}), 800};
        });
        // The window is built by hand, because openPage() returns only when loading is over and
        // the state under test would be gone.
        m_window = std::make_unique<QWidget>();
        m_window->resize(420, 860);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto *page = new AppleMusicArtistDetailPage(record(QStringLiteral("ar6"), QStringLiteral("artists"), QStringLiteral("Artist 6")));
        layout->addWidget(page);
        m_window->show();
        VH_CO_VERIFY(co_await waitUntil([&] { return page->detail().has_value(); }));
        // Nothing is awaited between the wait above and these checks, so the late songs cannot
        // arrive in between.
        VH_CO_VERIFY(page->isLoading());
        VH_CO_VERIFY(page->detail()->latestRelease.has_value());
        VH_CO_COMPARE(page->_artist().id, QStringLiteral("ar6"));
        VH_CO_COMPARE(stateOf(page, QStringLiteral("apple-artist-sections")), QStringLiteral("apple-artist-sections"));
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isLoading(); }));
        VH_CO_COMPARE(page->topSongs().first().id, QStringLiteral("late.1"));
    }

    // A second tap while the sign-in is checked; a signed-out player; a failing reload after a
    // detail was shown; an artist with nothing to play; neither id nor name.
    void artistStates() { VH_RUN_CORO(artistStatesBody()); }
    QCoro::Task<> artistStatesBody()
    {
        auto *page = co_await openPage<AppleMusicArtistDetailPage>(record(QStringLiteral("ar2"), QStringLiteral("artists"), QStringLiteral("Artist 2")));
        VH_CO_COMPARE(page->topSongs().size(), qsizetype(16));
        // Just one sign-in check is slowed by 400 ms. That leaves time for the second tap, and
        // later checks run at normal speed.
        Fault slow = Fault::delayedHead(400);
        slow.remaining = 1;
        m_sim->setFault(QStringLiteral("/apple/music/login"), slow);
        tapRow(page->songList(), 0);
        // The page is busy as soon as the tap returns, before the player has answered. The second
        // tap is dropped with a toast and not queued, so one playlist arrives in the end.
        VH_CO_VERIFY(page->isPlaybackBusy());
        tapRow(page->songList(), 1);
        VH_CO_COMPARE(toasts(), QStringList{"Apple Music 正在处理播放，请稍候"});
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isPlaybackBusy(); }));
        VH_CO_COMPARE(apple().playlists.size(), qsizetype(1));

        // With a signed-out player the tap ends in a message, and the number of playlists stays at
        // one.
        apple().login = devicesim::SimBridges::Apple::Login::signedOutFlag;
        tapRow(page->songList(), 1);
        // Tests for contains() and not for equality, because the toast of the dropped tap may
        // still be in the window.
        VH_CO_VERIFY(co_await waitUntil([&] { return toasts().contains(S::of(page).appleMusicLoginRequired()); }));
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isPlaybackBusy(); }));
        VH_CO_COMPARE(apple().playlists.size(), qsizetype(1));
        holdPlayerTokens(QStringLiteral("1.0.4"));

        // A failed reload sets the error text but keeps what was loaded before: 16 songs, and the
        // sections stay in front instead of an error state.
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
        co_await page->_loadDetail();
        VH_CO_VERIFY(page->errorText().startsWith(QStringLiteral("艺人详情加载失败: ")));
        VH_CO_COMPARE(page->topSongs().size(), qsizetype(16));
        VH_CO_COMPARE(stateOf(page, QStringLiteral("apple-artist-sections")), QStringLiteral("apple-artist-sections"));
        holdPlayerTokens(QStringLiteral("1.0.4"));

        // An unknown name that the search does not find: no songs, no release, three sheet rows.
        m_api->route(QStringLiteral("/v1/catalog/cn/search"), [](const FakeAppleMusicApi::Request &) { return Reply{200, fx::search({})}; });
        auto *unknown = co_await openPage<AppleMusicArtistDetailPage>(record(QStringLiteral("artist_nobody_1"), QStringLiteral("artists"), QStringLiteral("Nobody")));
        // A search without a hit is no failure. The page still gets a detail, with an empty song
        // list and no latest release.
        VH_CO_VERIFY(unknown->detail().has_value());
        VH_CO_VERIFY(unknown->topSongs().isEmpty());
        VH_CO_VERIFY(unknown->findChild<QLabel *>(QStringLiteral("apple-artist-no-songs"))->isVisibleTo(unknown));
        co_await unknown->_playAllSongs();
        VH_CO_COMPARE(lastSnack(), QStringLiteral("当前艺人暂无可播放曲目"));
        // Index 0 is already out of range in an empty list; the call has to answer with a message
        // and must not read the song.
        co_await unknown->_playSongAtIndex(0);
        VH_CO_COMPARE(lastSnack(), QStringLiteral("当前艺人暂无可播放曲目"));
        co_await unknown->_addAllSongsToCurrentPlaylist();
        VH_CO_COMPARE(lastSnack(), QStringLiteral("当前艺人暂无可添加曲目"));
        VH_CO_COMPARE(co_await sheetRows(unknown->_showArtistActionSheet()), 3);

        // With a blank id and a blank name there is nothing to look up, so the page reports the
        // error without a request and the header shows its text for an unknown artist.
        m_api->requests.clear();
        auto *nothing = co_await openPage<AppleMusicArtistDetailPage>(record(QStringLiteral(" "), QStringLiteral("artists"), QStringLiteral(" ")));
        VH_CO_COMPARE(nothing->errorText(), QStringLiteral("艺人信息为空，无法加载详情"));
        VH_CO_COMPARE(nothing->headerTitle(), QStringLiteral("未知艺人"));
        VH_CO_VERIFY(m_api->requests.isEmpty());
    }

    // The song sheet's five rows; "查看艺人" by the song's name or the page artist's, "查看专辑" by
    // the song's address.
    void artistSongActions() { VH_RUN_CORO(artistSongActionsBody()); }
    QCoro::Task<> artistSongActionsBody()
    {
        auto *page = co_await openPage<AppleMusicArtistDetailPage>(record(QStringLiteral("ar4"), QStringLiteral("artists"), QStringLiteral("Artist 4")));
        VH_CO_COMPARE(co_await sheetRows(page->_showSongActionSheet(0)), 5);
        AppleMusicItem song = page->topSongs().first();
        // A subtitle of one space counts as missing, so the page artist's name stands in for it,
        // both in songArtist() and in the page opened next.
        song.subtitle = QStringLiteral(" ");
        VH_CO_COMPARE(page->songArtist(song), QStringLiteral("Artist 4"));
        page->_openArtistDetailFromSong(song);
        AppleMusicArtistDetailPage *next = nullptr;
        // Both pages are of the same type, so until the push is done currentPage() can still
        // return the old one. Hence the comparison with page.
        VH_CO_VERIFY(co_await waitUntil([&] { return (next = currentPage<AppleMusicArtistDetailPage>()) && next != page && !next->isLoading(); }));
        // The new id joins "artist", the name in lower case with underscores, and the song's id:
        // "Artist 4" and ar4.s1 give artist_artist_4_ar4.s1.
        VH_CO_COMPARE(next->openingArtist().id, QStringLiteral("artist_artist_4_ar4.s1"));
        m_root->maybePop();
        // The pop is animated; the test goes on once the first page is on top again.
        VH_CO_VERIFY(co_await waitUntil([&] { return !m_root->isTransitionRunning(); }));

        // This address names a song and no album, so there is no album page to open. The message
        // is read without a wait and has to come within the call.
        song.url = QStringLiteral("https://music.example/cn/song/wave");
        page->_openAlbumDetailFromSong(song);
        VH_CO_COMPARE(lastSnack(), QStringLiteral("暂无专辑信息"));

        // A date is trimmed, and with three parts each number loses its leading zeros: "
        // 2024-03-05 " becomes 2024-3-5. Two parts stay as they are, blank gives an empty text,
        // and a part that is no number is kept, so 2024-x-007 becomes 2024-x-7.
        const QList<std::pair<QString, QString>> dates{{QStringLiteral(" 2024-03-05 "), QStringLiteral("2024-3-5")},
                                                       {QStringLiteral("2024-03"), QStringLiteral("2024-03")},
                                                       {QStringLiteral("  "), QString()},
                                                       {QStringLiteral("2024-x-007"), QStringLiteral("2024-x-7")}};
        for (const auto &[in, out] : dates)
            VH_CO_COMPARE(AppleMusicArtistDetailPage::_formatReleaseDate(in), out);
    }

    // The tint follows the newest cover only; a cover whose palette equals the tint shown changes
    // nothing; no cover gives the page's default.
    void coverTint() { VH_RUN_CORO(coverTintBody()); }
    QCoro::Task<> coverTintBody()
    {
        fx::installCoverPictures(*m_api);
        // Every address below /same/ returns the same picture, which gives two different addresses
        // with one palette.
        m_api->routePrefix(QStringLiteral("/same/"), [](const FakeAppleMusicApi::Request &) {
            FakeAppleMusicApi::Reply reply;
            reply.body = fx::coverPicture(QStringLiteral("/one-picture"));
            reply.contentType = "image/png";
            return reply;
        });
        const QString art = m_api->baseUrl();
        // This page loads the second cover alone and so supplies the colour to compare with. The
        // playlist pl.none brings no tint of its own into the test.
        auto *alone = co_await openPage<AppleMusicPlaylistDetailPage>(record(QStringLiteral("pl.none"), QStringLiteral("playlists"), QStringLiteral("T")));
        co_await alone->_syncCoverBackground(art + QStringLiteral("/art/second.png"));
        const QRgb second = alone->baseColor();
        VH_CO_VERIFY(second != AppleMusicPlaylistDetailPage::kDefaultBase);

        auto *page = co_await openPage<AppleMusicPlaylistDetailPage>(record(QStringLiteral("pl.none"), QStringLiteral("playlists"), QStringLiteral("T")));
        // Both calls start before either is awaited, so the two loads overlap. The first result
        // has to be dropped even if it arrives last.
        auto first = page->_syncCoverBackground(art + QStringLiteral("/art/first.png"));
        auto latest = page->_syncCoverBackground(art + QStringLiteral("/art/second.png"));
        // Both tasks are finished before the colour is read, so a late first cover has had its
        // chance to overwrite the tint.
        co_await std::move(first);
        co_await std::move(latest);
        VH_CO_COMPARE(page->baseColor(), second);

        // The tint of a.png is set before the signal is connected, so the counter sees just the
        // changes after it. The cover b.png has another address but equal colours, and the count
        // stays 0.
        co_await page->_syncCoverBackground(art + QStringLiteral("/same/a.png"));
        int changes = 0;
        connect(page, &AppleMusicDetailFrame::tintChanged, this, [&] { ++changes; });
        co_await page->_syncCoverBackground(art + QStringLiteral("/same/b.png"));
        VH_CO_COMPARE(changes, 0);
        // A blank address counts as no cover. Going from the tint of a.png to the default is the
        // single change counted, and both ends of the gradient return to their defaults.
        co_await page->_syncCoverBackground(QStringLiteral("  "));
        VH_CO_COMPARE(changes, 1);
        VH_CO_COMPARE(page->gradientColors(), (QList<QRgb>{AppleMusicPlaylistDetailPage::kDefaultBase, AppleMusicPlaylistDetailPage::kDefaultBottom}));
    }

    // The cover rows and the playlist rows mark what the player plays, by the row's artist.
    void playingRows() { VH_RUN_CORO(playingRowsBody()); }
    QCoro::Task<> playingRowsBody()
    {
        auto *page = co_await openPage<AppleMusicArtistDetailPage>(record(QStringLiteral("ar5"), QStringLiteral("artists"), QStringLiteral("Artist 5")));
        QAbstractItemModel *model = page->songList()->model();
        nlohmann::ordered_json song = MusicModel(QStringLiteral("hit.flac"), QStringLiteral("/m/hit.flac")).toJson();
        // Title and artist differ from the row in upper and lower case, and the file is a local
        // one, so the match must ignore case and cannot rest on an id or path.
        song["title"] = "HIT 2";
        song["artist"] = "artist 5";
        m_music->setCurrentPlayingMusic(MusicModel::fromJson(song));
        m_music->setPlayingState(true);
        // Rows count from 0, so row 1 is the second song. Row 0 has the same artist and must stay
        // unmarked, which shows that the title counts too.
        VH_CO_VERIFY(model->index(1, 0).data(TrackListModel::MarkRole).toInt() == int(TrackMark::playing));
        VH_CO_VERIFY(model->index(0, 0).data(TrackListModel::MarkRole).toInt() != int(TrackMark::playing));
        // The song is still the current one, but a paused player must not leave the playing mark.
        // The check allows any other mark.
        m_music->setPlayingState(false);
        VH_CO_VERIFY(model->index(1, 0).data(TrackListModel::MarkRole).toInt() != int(TrackMark::playing));
    }
};

VH_TEST_CLASS(AppleMusicDetailPagesTest)

#include "apple_music_detail_pages_test.moc"

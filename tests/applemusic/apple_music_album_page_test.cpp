/*
 * Drives the album detail page inside a real Navigator window, while a simulated player on one
 * loopback address records play and queue commands and a fake web API on another serves tracks,
 * playlists and library writes. The test slots hand coroutine bodies to VH_RUN_CORO, because loads
 * and commands finish after the event loop has turned. Simulator, API and tokens outlive a single
 * test, so init puts them into a known state and sets the four-track answer first. A body may then
 * change answers, login state or tokens, opens the page with openPage, acts by clicks or direct
 * calls, and compares what the two servers recorded with what toasts and snack bars say.
 */
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/data/services/apple_music_device_control_service.h"
#include "applemusic/presentation/pages/apple_music_album_detail_page.h"
#include "applemusic/presentation/widgets/apple_music_rows.h"

#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "data/models/music_model.h"
#include "generated/l10n/app_localizations.h"
#include "applemusic/presentation/widgets/apple_music_song_action_sheet.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/track_row_painter.h"
#include "providers/music_provider.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/apple_catalog_fixtures.h"
#include "support/apple_player.h"
#include "support/coro_test.h"
#include "support/fake_apple_music_api.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QListView>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;
using devicesim::Fault;
using Login = devicesim::SimBridges::Apple::Login;
using vhtest::FakeAppleMusicApi;
using Reply = FakeAppleMusicApi::Reply;
namespace fx = vhtest::applefix;
using Pairs = QList<std::pair<QString, QString>>;

namespace {

const QString kAppleMusicAlbumPagePlayer = QStringLiteral("127.0.175.40");
const QString kAppleMusicAlbumPageApi = QStringLiteral("127.0.175.41");
// The 512 here must stay equal to the default id in album(); a page opened for another id asks for
// a path that this answer does not cover.
const QString kAppleMusicAlbumPageTracks = QStringLiteral("/v1/catalog/cn/albums/512/tracks");

// Polls the condition every 5 ms and gives false once the budget is used up. The limit is what
// waitBudget makes of ms, not ms itself. A condition that already holds returns without a sleep.
// The callables capture locals by reference, so await the result where it is made and do not store
// it beyond those locals.
QCoro::Task<bool> waitUntil(std::function<bool()> done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        // Tested after done(), so a condition that came true during the last sleep still counts as
        // met even if the time has run out.
        if (t.elapsed() > ::vhtest::waitBudget(ms))
            co_return false;
        co_await QCoro::sleepFor(5ms);
    }
    co_return true;
}

// The default artist has two spaces between its words on purpose: libraryAndArtist expects the run
// to become one underscore in the built id. The url keeps 512 whatever id is passed.
AppleMusicItem album(const QString &id = QStringLiteral("512"), const QString &artist = QStringLiteral("Blue  Harbour"))
{
    AppleMusicItem item;
    item.id = id;
    item.type = QStringLiteral("albums");
    item.title = QStringLiteral("Tides");
    item.subtitle = artist;
    item.url = QStringLiteral("https://music.example/cn/album/tides/512");
    return item;
}

// Track i gets the id "s<i>" and the title "Wave <i>", which the tests use to tell rows apart.
// Track 2 has no artist, so a count below 3 gives no such row; a count of 0 gives a valid answer
// with an empty list.
QByteArray albumTracks(int count)
{
    QList<fx::json> songs;
    for (int i = 0; i < count; ++i)
        songs.append(fx::song(QStringLiteral("s%1").arg(i), QStringLiteral("Wave %1").arg(i), i == 2 ? QString() : QStringLiteral("Blue Harbour")));
    return fx::dataList(songs);
}

// Collects the values of a key that may occur several times, in the order sent. For a tap on row
// 2, extra_song_ids occurs twice and gives {"s2", "512"}. A missing key gives an empty list, so
// first() on the result needs the key to be there.
QStringList valuesOf(const Pairs &pairs, const char *key)
{
    QStringList values;
    for (const auto &[k, v] : pairs) {
        if (k == QLatin1String(key))
            values.append(v);
    }
    return values;
}

} // namespace

// The album page against the simulated player and the fake web API: its tracks and their
// states, the row play that waits for the player's sign-in, play all and shuffle, the library
// write, the artist link and the playing mark.
class AppleMusicAlbumPageTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    std::unique_ptr<FakeAppleMusicApi> m_api;
    // Holds the widget tree of the running test. m_root sits in its layout and m_music is created
    // on it, so use neither pointer after the window is reset, until openPage has set them again.
    std::unique_ptr<QWidget> m_window;
    MusicProvider *m_music = nullptr;
    Navigator *m_root = nullptr;

    devicesim::SimBridges::Apple &apple() { return m_sim->bridges().apple; }
    // Puts the simulator's own tokens into the app's configuration, along with a player version
    // chosen by the test. That version is separate from apple().appVersion, so a test about an
    // older player has to change both.
    void holdPlayerTokens(const QString &version)
    {
        AppleMusicLocalConfig::setRuntimeTokens(apple().developerToken, version, apple().userToken);
    }
    // Builds a fresh window with provider and navigator, pushes the page and waits for it to
    // settle. Replacing m_window destroys the previous window, so a page pointer from an earlier
    // call is dead after the next one. The wait's result is not passed on: after a time-out the
    // caller gets the page as it stands, or null if it was never built.
    QCoro::Task<AppleMusicAlbumDetailPage *> openPage(const AppleMusicItem &item)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(420, 860);
        m_music = new MusicProvider(m_window.get());
        // Published before the page is pushed, so that a lookup made while the page is being built
        // already finds this provider. playingMark relies on the page following the same object.
        AppScope::publish(m_window.get(), m_music);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_root = new Navigator(m_window.get());
        layout->addWidget(m_root);
        m_window->show();
        // A QPointer, so that the condition below reads null instead of a dangling pointer should
        // the page be deleted during the wait.
        QPointer<AppleMusicAlbumDetailPage> page;
        m_root->push(new AppPageRoute([&page, item]() -> QWidget * {
            page = new AppleMusicAlbumDetailPage(item);
            return page;
        }));
        // isLoading() ends on an error as well as on success, so tests of failed loads come
        // through here too. The transition has to be over as well, because tapRow aims at
        // positions that must no longer move.
        co_await waitUntil([&] { return page && !page->isLoading() && !m_root->isTransitionRunning(); });
        co_return page.data();
    }
    // Reads the toast widgets still alive under the window, shown or fading, in child order. An
    // older toast can therefore appear beside a new one.
    QStringList toasts() const
    {
        QStringList out;
        for (const _ToastWidget *toast : m_window->findChildren<_ToastWidget *>())
            out.append(toast->message());
        return out;
    }
    // Takes the last snack bar in child order as the newest. With no bar the result is a null
    // string, which differs from any expected text and so keeps a waitUntil going.
    QString lastSnack() const
    {
        const QList<SnackBar *> bars = m_window->findChildren<SnackBar *>();
        return bars.isEmpty() ? QString() : bars.last()->message();
    }
    // The sheet of the top route (popped sheets may linger until they are deleted).
    template<typename T>
    T *topOf() const
    {
        // A missing navigator, route or page gives null, which lets the lookup serve as a
        // waitUntil condition while a sheet is still on its way.
        Route *top = m_root ? m_root->currentRoute() : nullptr;
        return top && top->page() ? top->page()->findChild<T *>() : nullptr;
    }
    static QListView *list(AppleMusicAlbumDetailPage *page) { return page->findChild<QListView *>(QStringLiteral("apple-album-tracks")); }
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
    // view. The click is delivered synchronously: when this returns the page has handled the tap,
    // which lets guardedPlay check the busy state on the next line.
    static void tapRow(AppleMusicAlbumDetailPage *page, int row)
    {
        QListView *view = list(page);
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center() - QPoint(60, 0));
    }

private Q_SLOTS:
    // Chinese is activated because the tests compare toasts and snack bars with Chinese literals.
    // The base URL override comes after start, so that it names a server that is already
    // listening.
    void initTestCase()
    {
        QVERIFY(S::activate(QStringLiteral("zh")));
        m_sim = vhtest::startApplePlayer(kAppleMusicAlbumPagePlayer);
        m_api = std::make_unique<FakeAppleMusicApi>();
        QVERIFY(m_api->start(QHostAddress(kAppleMusicAlbumPageApi)));
        QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, m_api->baseUrl(), PreferencesUtils::instance(), SecretStore::instance()));
    }
    // The window goes first, while the API and the player that its page talks to still exist. The
    // override and the runtime tokens are static state outside this class, so they are replaced
    // here rather than left for other test classes in the same process.
    void cleanupTestCase()
    {
        m_window.reset();
        AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, QString(), PreferencesUtils::instance(), SecretStore::instance());
        m_api.reset();
        vhtest::stopApplePlayer(m_sim);
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
    }
    // The order matters. The player is reset before its tokens are read, and the API gets the same
    // tokens, so what the app sends is what the API expects. Routes are cleared before the default
    // track answer is set; the other way round would drop it.
    void init()
    {
        vhtest::resetApplePlayer(*m_sim);
        apple().checkCommands = true;
        apple().appVersion = QStringLiteral("1.0.4");
        m_api->developerToken = apple().developerToken;
        m_api->userToken = apple().userToken;
        m_api->requests.clear();
        m_api->clearRoutes();
        m_api->answer(kAppleMusicAlbumPageTracks, {Reply{200, albumTracks(4)}});
        holdPlayerTokens(QStringLiteral("1.0.4"));
    }
    // Qt Test runs this after a failed test too, so the page is gone before the next init resets
    // the player under it.
    void cleanup() { m_window.reset(); }

    // Tracks load into numbered rows; a row tap waits for the sign-in and then sends the album
    // from that row, as a container reference on a 1.0.4 player app.
    void rowPlaysAfterSignIn() { VH_RUN_CORO(rowPlaysAfterSignInBody()); }
    QCoro::Task<> rowPlaysAfterSignInBody()
    {
        AppleMusicAlbumDetailPage *page = co_await openPage(album());
        VH_CO_COMPARE(page->tracks().size(), qsizetype(4));
        VH_CO_VERIFY(page->errorText().isEmpty());
        VH_CO_VERIFY(page->showsShuffle());
        // The list is exactly as tall as its four rows, so it has nothing to scroll by itself.
        VH_CO_COMPARE(list(page)->height(), 4 * AppleMusicIndexRow::kRowHeight);
        // A track without an artist name shows its subtitle; here both are empty.
        VH_CO_VERIFY(list(page)->model()->index(2, 0).data(TrackListModel::SubtitleRole).toString().isEmpty());

        tapRow(page, 2);
        // The simulator may record the command before the page has seen the reply, so the end of
        // the busy state is awaited as well.
        VH_CO_VERIFY(co_await waitUntil([&] { return !apple().playlists.isEmpty() && !page->isPlaybackBusy(); }));
        // The tap caused exactly one sign-in check, and opening the page caused none, because init
        // had already supplied tokens.
        VH_CO_COMPARE(m_sim->http().requests(QStringLiteral("/apple/music/login")).size(), qsizetype(1));
        // The container form holds the tapped track first and the album second: row 2 gives "s2"
        // and then "512", not the four song ids that olderPlayerApp expects.
        VH_CO_COMPARE(valuesOf(apple().playlists.last(), "extra_song_ids"), (QStringList{"s2", "512"}));
        VH_CO_COMPARE(valuesOf(apple().playlists.last(), "extra_source"), QStringList{"album"});
        VH_CO_VERIFY(toasts().isEmpty());
    }

    // A second tap while the sign-in is checked gives the busy toast and no second command; a
    // player that is signed out gets the sign-in toast and nothing, while play all still sends.
    void guardedPlay() { VH_RUN_CORO(guardedPlayBody()); }
    QCoro::Task<> guardedPlayBody()
    {
        AppleMusicAlbumDetailPage *page = co_await openPage(album());
        Fault slow = Fault::delayedHead(400);
        // The delay applies to a single login request. The first tap is held for 400 ms while the
        // later sign-in check is answered without it.
        slow.remaining = 1;
        m_sim->setFault(QStringLiteral("/apple/music/login"), slow);
        tapRow(page, 0);
        // Nothing is awaited between the two taps, so the delayed login cannot have been answered
        // yet and the second tap surely meets a busy page.
        VH_CO_VERIFY(page->isPlaybackBusy());
        tapRow(page, 1);
        VH_CO_COMPARE(toasts(), QStringList{"Apple Music 正在处理播放，请稍候"});
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isPlaybackBusy(); }));
        // One command, starting at s0: the first tap went through and the second was dropped, not
        // queued.
        VH_CO_COMPARE(apple().playlists.size(), qsizetype(1));
        VH_CO_COMPARE(valuesOf(apple().playlists.last(), "extra_song_ids").first(), QStringLiteral("s0"));

        apple().login = Login::signedOutFlag;
        tapRow(page, 1);
        // Looks for the sign-in text among the toasts instead of comparing the whole list, since
        // the earlier busy toast may still be alive.
        VH_CO_VERIFY(co_await waitUntil([&] { return toasts().contains(S::of(page).appleMusicLoginRequired()); }));
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isPlaybackBusy(); }));
        VH_CO_COMPARE(apple().playlists.size(), qsizetype(1));

        // Play all and shuffle are not guarded.
        holdPlayerTokens(QStringLiteral("1.0.4"));
        // The simulator is still signed out here, so a second recorded command shows that play all
        // did not depend on the sign-in check.
        page->findChild<QPushButton *>(QStringLiteral("apple-album-play-all"))->click();
        VH_CO_VERIFY(co_await waitUntil([&] { return apple().playlists.size() == 2; }));
        co_await page->_shufflePlayTracks();
        VH_CO_VERIFY(co_await waitUntil([&] { return apple().playlists.size() == 3; }));
        // The third command is told to be a shuffle by its extra_song_mode of 1.
        VH_CO_COMPARE(valuesOf(apple().playlists.last(), "extra_song_mode"), QStringList{"1"});
    }

    // The page closed while the sign-in is checked: nothing shown, nothing crashes.
    void closedWhilePending() { VH_RUN_CORO(closedWhilePendingBody()); }
    QCoro::Task<> closedWhilePendingBody()
    {
        AppleMusicAlbumDetailPage *page = co_await openPage(album());
        Fault slow = Fault::delayedHead(300);
        // One login answer is held for 300 ms, long enough for the page to be popped before it
        // arrives.
        slow.remaining = 1;
        m_sim->setFault(QStringLiteral("/apple/music/login"), slow);
        tapRow(page, 0);
        // Turns null when the page is deleted, which happens some time after pop() and not within
        // it.
        QPointer<AppleMusicAlbumDetailPage> watched(page);
        m_root->pop();
        co_await waitUntil([&] { return watched.isNull(); });
        // The 500 ms are longer than the 300 ms delay, so the late login answer arrives within
        // this pause, when there is no page left to receive it. The toasts are then looked up
        // under the window, which has outlived the page.
        co_await QCoro::sleepFor(500ms);
        VH_CO_VERIFY(toasts().isEmpty());
    }

    // Below 1.0.4 there is no shuffle button, and a row goes as a flat window of songs.
    void olderPlayerApp() { VH_RUN_CORO(olderPlayerAppBody()); }
    QCoro::Task<> olderPlayerAppBody()
    {
        // Set before the page is opened, in both places that hold a version: the app's tokens and
        // the simulated player.
        holdPlayerTokens(QStringLiteral("1.0.3"));
        apple().appVersion = QStringLiteral("1.0.3");
        AppleMusicAlbumDetailPage *page = co_await openPage(album());
        VH_CO_VERIFY(!page->showsShuffle());
        tapRow(page, 1);
        VH_CO_VERIFY(co_await waitUntil([&] { return !apple().playlists.isEmpty(); }));
        // Row 1 was tapped, yet the list starts at s0: the command carries the songs around the
        // tapped row as well, and the album id 512 is not among them.
        VH_CO_COMPARE(valuesOf(apple().playlists.last(), "extra_song_ids"), (QStringList{"s0", "s1", "s2", "s3"}));
    }

    // Blank id, empty album, and a refresh that fails after rows were shown.
    void loadStates() { VH_RUN_CORO(loadStatesBody()); }
    QCoro::Task<> loadStatesBody()
    {
        // An id of two spaces is not an empty string, so this checks that the page treats a blank
        // id as missing. It must give the error without sending a request.
        AppleMusicAlbumDetailPage *blank = co_await openPage(album(QStringLiteral("  ")));
        VH_CO_COMPARE(blank->errorText(), QStringLiteral("专辑ID为空，无法加载曲目"));
        VH_CO_VERIFY(m_api->requests.isEmpty());
        co_await blank->_addAlbumToLibrary();
        VH_CO_COMPARE(lastSnack(), QStringLiteral("专辑ID为空，无法添加到资料库"));

        m_api->answer(kAppleMusicAlbumPageTracks, {Reply{200, albumTracks(0)}});
        // Destroys the window of the blank page; that pointer must not be used below this line.
        AppleMusicAlbumDetailPage *empty = co_await openPage(album());
        VH_CO_VERIFY(empty->tracks().isEmpty());
        VH_CO_VERIFY(empty->errorText().isEmpty());
        auto *states = empty->findChild<QListView *>(QStringLiteral("apple-album-tracks"))->parentWidget();
        // The list shares a stacked layout with the page's other states, so the object name of the
        // current widget tells which state is showing. The cast relies on the list's parent having
        // that layout.
        VH_CO_COMPARE(static_cast<QStackedLayout *>(states->layout())->currentWidget()->objectName(), QStringLiteral("apple-album-empty"));
        co_await empty->_playAllTracks();
        VH_CO_COMPARE(lastSnack(), QStringLiteral("当前专辑暂无可播放曲目"));
        // With no tracks the shuffle must not send an empty playlist either; the check below
        // covers both play calls.
        co_await empty->_shufflePlayTracks();
        VH_CO_VERIFY(apple().playlists.isEmpty());

        m_api->answer(kAppleMusicAlbumPageTracks, {Reply{200, albumTracks(3)}});
        AppleMusicAlbumDetailPage *page = co_await openPage(album());
        VH_CO_COMPARE(page->tracks().size(), qsizetype(3));
        // The reload fails because of the tokens alone, as the API's answer is unchanged. Once
        // they are back, the retry button by itself must bring the three rows.
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
        co_await page->_loadTracks();
        // A failed refresh removes the rows shown before, so the error does not sit beside old
        // tracks.
        VH_CO_VERIFY(page->tracks().isEmpty());
        // Only the beginning is compared, because the rest of the text comes from the failure
        // itself.
        VH_CO_VERIFY(page->errorText().startsWith(QStringLiteral("专辑曲目加载失败: ")));
        holdPlayerTokens(QStringLiteral("1.0.4"));
        page->findChild<QPushButton *>(QStringLiteral("apple-album-retry"))->click();
        VH_CO_VERIFY(co_await waitUntil([&] { return page->tracks().size() == 3; }));
    }

    // The album goes to the library after fresh tokens; the artist link builds the name id.
    void libraryAndArtist() { VH_RUN_CORO(libraryAndArtistBody()); }
    QCoro::Task<> libraryAndArtistBody()
    {
        AppleMusicAlbumDetailPage *page = co_await openPage(album());
        // Counted before the call, so the check is about the logins that the library write adds
        // and not about those made while opening the page.
        const qsizetype loginsBefore = m_sim->http().requests(QStringLiteral("/apple/music/login")).size();
        co_await page->_addAlbumToLibrary();
        VH_CO_COMPARE(m_sim->http().requests(QStringLiteral("/apple/music/login")).size(), loginsBefore + 1);
        const QList<FakeAppleMusicApi::Request> writes = m_api->requestsTo(QStringLiteral("/v1/me/library"));
        VH_CO_COMPARE(writes.size(), qsizetype(1));
        VH_CO_COMPARE(writes[0].queryValue(QStringLiteral("ids[albums]")), QStringLiteral("512"));
        VH_CO_COMPARE(lastSnack(), QStringLiteral("已添加到资料库"));

        // Until here the path had no answer set by this test and the write succeeded; from now on
        // the same write is turned down with status 500.
        m_api->answer(QStringLiteral("/v1/me/library"), {Reply{500, "{}"}});
        co_await page->_addAlbumToLibrary();
        VH_CO_COMPARE(lastSnack(), QStringLiteral("添加到资料库失败"));

        const std::optional<AppleMusicItem> artist = page->_artistItemFromAlbum();
        VH_CO_VERIFY(artist);
        // The name is put in lower case, its run of two spaces becomes one underscore, and the
        // album id is added: "Blue  Harbour" with 512 gives artist_blue_harbour_512.
        VH_CO_COMPARE(artist->id, QStringLiteral("artist_blue_harbour_512"));
        VH_CO_COMPARE(artist->type, QStringLiteral("artists"));

        // An artist of two spaces counts as no name: the link shows the fallback text, and a click
        // reports the lack of an artist in place of opening a page.
        AppleMusicAlbumDetailPage *unnamed = co_await openPage(album(QStringLiteral("512"), QStringLiteral("  ")));
        auto *link = unnamed->findChild<QPushButton *>(QStringLiteral("apple-album-artist"));
        VH_CO_COMPARE(link->text(), QStringLiteral("未知艺人"));
        link->click();
        VH_CO_COMPARE(lastSnack(), QStringLiteral("暂无艺人信息"));
    }

    // A row's more button opens the three-row sheet; "添加到我的歌单" opens the picker of the
    // user's playlists (blank ids left out) and adds the song to the one chosen; the snack bar
    // lands on the page once the sheet has gone. Closing the picker adds nothing.
    void songSheetAndPicker() { VH_RUN_CORO(songSheetAndPickerBody()); }
    QCoro::Task<> songSheetAndPickerBody()
    {
        const QString playlists = QStringLiteral("/v1/me/library/playlists");
        // Three playlists are sent and two must remain: the one with a blank id is dropped, while
        // p.2 is kept although it has no name. That puts p.2 at index 1.
        m_api->answer(playlists, {Reply{200, fx::dataList({fx::resource(QStringLiteral("p.1"), QStringLiteral("library-playlists"), QStringLiteral("Road")),
                                                           fx::resource(QStringLiteral(" "), QStringLiteral("library-playlists"), QStringLiteral("Blank")),
                                                           fx::resource(QStringLiteral("p.2"), QStringLiteral("library-playlists"), QString())})}});
        AppleMusicAlbumDetailPage *page = co_await openPage(album());
        // Held without co_await, because the task ends only after the sheet has closed, and the
        // click that closes it comes further down. Awaiting here would wait for that click for
        // ever.
        auto sheetDone = page->_showTrackActionSheet(1);
        _AppleMusicSongActionSheet *sheet = nullptr;
        VH_CO_VERIFY(co_await waitUntil([&] { return (sheet = topOf<_AppleMusicSongActionSheet>()) && !m_root->isTransitionRunning(); }));
        VH_CO_COMPARE(sheet->rowCount(), 3);
        // The sheet may be deleted once its route is popped. isAncestorOf gives false for a null
        // pointer, so the later check holds whether the sheet lingers or is gone.
        QPointer<_AppleMusicSongActionSheet> sheetGuard(sheet);
        static_cast<QPushButton *>(sheet->row(1))->click();
        // Completes when the action sheet is done; the picker is then awaited on its own below.
        co_await std::move(sheetDone);

        _AppleMusicPlaylistPickerSheet *picker = nullptr;
        VH_CO_VERIFY(co_await waitUntil([&] { return (picker = topOf<_AppleMusicPlaylistPickerSheet>()) && !picker->isLoading(); }));
        VH_CO_COMPARE(m_api->requestsTo(playlists).first().queryValue(QStringLiteral("limit")), QStringLiteral("25"));
        VH_CO_COMPARE(picker->playlists().size(), qsizetype(2));
        VH_CO_COMPARE(picker->playlists()[1].id, QStringLiteral("p.2"));
        VH_CO_COMPARE(int(picker->rows().size()), 2);
        // The sheet's route is gone: the picker is the top route now.
        VH_CO_VERIFY(m_root->currentRoute()->page()->isAncestorOf(picker));
        VH_CO_VERIFY(!m_root->currentRoute()->page()->isAncestorOf(sheetGuard.data()));
        picker->rows().at(0)->click();
        const QString tracksPath = QStringLiteral("/v1/me/library/playlists/p.1/tracks");
        // The text is polled, as the snack bar appears after both the write and the closing of the
        // picker.
        VH_CO_VERIFY(co_await waitUntil([&] { return lastSnack() == QStringLiteral("已添加到我的歌单"); }));
        VH_CO_COMPARE(m_api->requestsTo(tracksPath).size(), qsizetype(1));
        // The quotes are part of the search, so that an id such as s10 could not pass for s1.
        VH_CO_VERIFY(m_api->requestsTo(tracksPath).first().body.contains("\"s1\""));

        // The cross closes the picker with nothing added and nothing said.
        m_api->requests.clear();
        // Bars are counted because the one from the successful add may still be alive; looking at
        // its text would not show whether a new bar had come.
        const int snacks = int(m_window->findChildren<SnackBar *>().size());
        auto again = page->_addSongIdsToMyPlaylist(QString(), {QStringLiteral("s2")}, QString(), QStringLiteral("Wave 2"));
        // Assigns picker anew on each poll. The value from the first picker belongs to a closed
        // route and must not be read before this succeeds.
        VH_CO_VERIFY(co_await waitUntil([&] { return (picker = topOf<_AppleMusicPlaylistPickerSheet>()) && !picker->isLoading(); }));
        picker->findChild<QToolButton *>(QStringLiteral("apple-picker-close"))->click();
        co_await std::move(again);
        VH_CO_VERIFY(m_api->requestsTo(tracksPath).isEmpty());
        VH_CO_COMPARE(int(m_window->findChildren<SnackBar *>().size()), snacks);
    }

    // The picker's empty and error states; the queue action reports the player's answer.
    void pickerStatesAndQueue() { VH_RUN_CORO(pickerStatesAndQueueBody()); }
    QCoro::Task<> pickerStatesAndQueueBody()
    {
        m_api->answer(QStringLiteral("/v1/me/library/playlists"), {Reply{200, fx::dataList({})}});
        AppleMusicAlbumDetailPage *page = co_await openPage(album());
        // Started without co_await, like the action sheet above: it completes after the pop below
        // has closed the picker.
        auto empty = page->_addSongIdsToMyPlaylist(QString(), {QStringLiteral("s1")}, QString(), QStringLiteral("Wave 1"));
        _AppleMusicPlaylistPickerSheet *picker = nullptr;
        VH_CO_VERIFY(co_await waitUntil([&] { return (picker = topOf<_AppleMusicPlaylistPickerSheet>()) && !picker->isLoading(); }));
        // An empty playlist answer is a state of its own, with neither rows nor an error text.
        VH_CO_VERIFY(picker->playlists().isEmpty());
        VH_CO_VERIFY(picker->errorText().isEmpty());
        m_root->maybePop();
        co_await std::move(empty);

        // No user token: the picker shows the read's error with "重试".
        auto *service = page->service();
        // This sheet is never pushed on a route, so its load can be awaited directly. It has no
        // parent to delete it, hence the unique_ptr.
        auto failing = std::make_unique<_AppleMusicPlaylistPickerSheet>(service, QStringLiteral("T"), QString(), QString(), 400);
        // Replaces the user token alone and keeps the developer token and version, so the failure
        // comes from the user's side of the request.
        AppleMusicLocalConfig::setRuntimeTokens(apple().developerToken, QStringLiteral("1.0.4"), QString());
        co_await failing->_loadPlaylists();
        VH_CO_VERIFY(failing->errorText().startsWith(QStringLiteral("加载我的歌单失败: ")));
        holdPlayerTokens(QStringLiteral("1.0.4"));

        co_await page->_addTrackToCurrentPlaylist(page->tracks().first());
        VH_CO_COMPARE(apple().queueAdds.size(), qsizetype(1));
        VH_CO_VERIFY(!lastSnack().isEmpty());
        // The success text follows the player's answer and is not fixed here, so the test asks for
        // some text other than the failure one.
        VH_CO_VERIFY(lastSnack() != QStringLiteral("添加到当前播放列表失败"));
        co_await page->_addAllTracksToCurrentPlaylist();
        // Adding the four tracks is one command, so the count goes from 1 to 2 and not to 5.
        VH_CO_COMPARE(apple().queueAdds.size(), qsizetype(2));
    }

    // On a right-to-left page Play All's glyph and label sit together in the pill's middle, clear
    // of its rounded ends, as they do left to right.
    void playAllRightToLeft() { VH_RUN_CORO(playAllRightToLeftBody()); }
    QCoro::Task<> playAllRightToLeftBody()
    {
        // Language and layout direction apply to the whole process, so they are set before the
        // page is built and must be undone for later tests.
        S::activate(QStringLiteral("ar"));
        QApplication::setLayoutDirection(Qt::RightToLeft);
        // A guard rather than lines at the end, because a failing check leaves the coroutine body
        // early and would skip them.
        const auto restore = qScopeGuard([] {
            QApplication::setLayoutDirection(Qt::LeftToRight);
            S::activate(QStringLiteral("zh"));
        });
        AppleMusicAlbumDetailPage *page = co_await openPage(album());
        auto *playAll = page->findChild<QPushButton *>(QStringLiteral("apple-album-play-all"));
        VH_CO_VERIFY(playAll);
        // The columns of the white glyph and label, as the window shows the pill.
        const QImage image = m_window->grab().toImage().copy(QRect(playAll->mapTo(m_window.get(), QPoint()), playAll->size()));
        // Both start outside the image on the far side, so the first match sets both. Without a
        // match last stays at -1.
        int first = image.width(), last = -1;
        // A pixel counts when its lowest channel is above 200, so red, green and blue must all be
        // light. A strong colour with one low channel is left out. The result is the leftmost and
        // rightmost column of the white content.
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qMin(qRed(image.pixel(x, y)), qMin(qGreen(image.pixel(x, y)), qBlue(image.pixel(x, y)))) > 200) {
                    first = qMin(first, x);
                    last = qMax(last, x);
                }
        // Has to come before the range checks: with nothing found, first is the image width and
        // last is -1, and both would pass them.
        VH_CO_VERIFY(last >= 0);
        VH_CO_VERIFY(first >= 12);
        VH_CO_VERIFY(last <= image.width() - 12);
        // The middle of the content may be 3 px off the middle of the pill. With a width of 200,
        // columns 60 to 141 give 100 against 100.
        VH_CO_VERIFY(qAbs((first + last) / 2 - image.width() / 2) <= 3);
    }

    // The row the player plays is marked, and follows the provider.
    void playingMark() { VH_RUN_CORO(playingMarkBody()); }
    QCoro::Task<> playingMarkBody()
    {
        AppleMusicAlbumDetailPage *page = co_await openPage(album());
        QAbstractItemModel *model = list(page)->model();
        // Reads the role from the model on each call, so the same lambda shows the mark before and
        // after a change in the provider.
        auto playing = [&](int row) { return model->index(row, 0).data(TrackListModel::MarkRole).toInt() == int(TrackMark::playing); };
        VH_CO_VERIFY(!playing(1));
        // Goes through JSON so that title and artist can differ from the file name. The song is a
        // local file without the catalogue id s1, so the row has to be found by its texts.
        nlohmann::ordered_json song = MusicModel(QStringLiteral("wave-1.flac"), QStringLiteral("/m/wave-1.flac")).toJson();
        // Spaces around the title and the different case must not prevent the match with "Wave 1"
        // by "Blue Harbour" in row 1.
        song["title"] = " wave 1 ";
        song["artist"] = "BLUE HARBOUR";
        m_music->setCurrentPlayingMusic(MusicModel::fromJson(song));
        m_music->setPlayingState(true);
        // Nothing is awaited after the provider's setters, so the model has to follow them
        // synchronously.
        VH_CO_VERIFY(playing(1));
        VH_CO_VERIFY(!playing(0));
        // The current song stays set; the mark goes because playback has stopped.
        m_music->setPlayingState(false);
        VH_CO_VERIFY(!playing(1));
    }
};

VH_TEST_CLASS(AppleMusicAlbumPageTest)

#include "apple_music_album_page_test.moc"

/*
 * Drives the playlist list page and the playlist songs page against one simulated player and
 * compares three things: what the page shows, what the player was asked and what the player holds
 * afterwards. The simulator lives for the whole class, and init puts its faults, variants,
 * recorded requests and playlists back before every test and data row. Each test body is a
 * coroutine that builds its own rig, connects it, clears the requests made by connecting where it
 * counts them, and then opens a page. Failures are staged either as HTTP faults on a path or as
 * variants of the simulator's library state.
 */
#include "library_test_support.h"

#include "screens/playlist/my_playlist_screen.h"
#include "screens/playlist/playlist_model.h"
#include "screens/playlist/playlist_songs_screen.h"
#include "kit/widgets/common/snack_bar.h"

#include "sim_library_routes.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>

using namespace librarytest;
using namespace std::chrono_literals;

namespace {

const QString kPlaylistScreensHost = QStringLiteral("127.0.201.1");
// The simulator is started with this serial number and every connect names it again, so the two
// must stay equal.
const QString kPlaylistScreensSn = QStringLiteral("PLAYLIST-UI-1");
const QString kLists = QStringLiteral("/music/all/playlists");
const QString kDetails = QStringLiteral("/music/all/playlists/details");
const QString kCommand = QStringLiteral("/music/command");

// Returns the messages of all bars that still exist under the window, older ones included. A
// contains check on it therefore can't tell a new bar from an earlier one with the same text.
QStringList snackBars(QWidget *window)
{
    QStringList out;
    for (const SnackBar *bar : window->findChildren<SnackBar *>())
        out.append(bar->message());
    return out;
}

} // namespace

// The playlist list and a playlist's songs against the simulated player on loopback.
class PlaylistScreensTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // The delays the list page asked for between tries, in order; filled by the replacement wait
    // set in initTestCase.
    QList<int> m_waits;

    // Hands out the simulator's live state, so a write through it changes what the player answers
    // next.
    devicesim::SimLibraryState &library() { return m_sim->libraryState(); }

    // Replaces the player's playlists with lists of the given names and lengths. Songs are dealt
    // out in one run across the lists: lengths 6, 1, 2, 0 take paths 0 to 5, 6, 7 to 8 and none.
    // At least one plain file must exist when a length is above 0, since the index is taken modulo
    // their number.
    void setPlaylists(const QList<std::pair<QString, int>> &lists)
    {
        // Plain files only: a track of a cue image leaves the playlist by its image's path.
        QStringList paths;
        const QList<devicesim::SimSong> &songs = m_sim->library().songs();
        for (const devicesim::SimSong &song : songs)
            if (!song.isCueTrack && !song.isIsoTrack)
                paths.append(song.path);
        library().playlists.clear();
        int next = 0;
        for (const auto &[name, count] : lists) {
            devicesim::SimPlaylist list;
            // Ids keep counting up from one call to the next, so tests read an id from the library
            // and don't assume it.
            list.id = library().nextPlaylistId++;
            list.name = name;
            // A list longer than the number of plain files starts over at the first path and so
            // holds some songs twice.
            for (int i = 0; i < count; ++i)
                list.paths.append(paths.at(next++ % paths.size()));
            library().playlists.append(list);
        }
    }

    // Picks the requests with one action out of the shared command path, in the order they were
    // recorded.
    QList<devicesim::RecordedRequest> commands(const QString &action) const
    {
        QList<devicesim::RecordedRequest> out;
        for (const auto &r : m_sim->http().requests(kCommand))
            if (r.queryValue(QStringLiteral("action")) == action)
                out.append(r);
        return out;
    }

    // Gives null when the page could not be pushed. The result of the wait is dropped, so a page
    // that is still loading after 8 s is returned too; callers check the view themselves.
    QCoro::Task<MyPlaylistScreen *> openList(LibraryRig &rig)
    {
        auto *screen = rig.push<MyPlaylistScreen>([] { return new MyPlaylistScreen; });
        if (!screen)
            co_return nullptr;
        co_await waitFor([&] { return screen && !screen->isLoading(); }, 8000);
        co_return screen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        m_sim = startSim(kPlaylistScreensHost, 1000, kPlaylistScreensSn);
        // The replacement notes the delay and returns at once, so the retry rows run without
        // really waiting between tries.
        MyPlaylistScreen::setRetryWaitForTesting([this](int ms) -> QCoro::Task<> {
            m_waits.append(ms);
            co_return;
        });
    }
    void cleanupTestCase()
    {
        // The replacement captures this object and is set through a static call, so it must not
        // outlive the class.
        MyPlaylistScreen::setRetryWaitForTesting({});
        m_sim.reset();
    }
    void init()
    {
        m_sim->http().clearFaults();
        m_sim->http().clearRequests();
        // Assigning a fresh value resets every variant at once, so a test that stops halfway
        // leaves no refusal or delay to the next.
        library().variants = devicesim::SimLibraryVariants();
        m_waits.clear();
        // Two lists share the name Night, which lets a test tell a change made by id from one made
        // by name. The last list is empty for the case of a playlist that must not open.
        setPlaylists({{QStringLiteral("Road trip"), 6}, {QStringLiteral("Night"), 1}, {QStringLiteral("Night"), 2}, {QStringLiteral("Empty"), 0}});
    }

    // Up to three tries 1 s apart; a reply without code counts; the serial-number gate asks
    // for no list; three refusals show the last message, and Reload tries again.
    void listLoads_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("omitCode");
        QTest::addColumn<bool>("noSn");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("waits");
        QTest::addColumn<QString>("error");
        QTest::newRow("first try") << 0 << false << false << 1 << 0 << QString();
        QTest::newRow("second try") << 1 << false << false << 2 << 1 << QString();
        QTest::newRow("third try") << 2 << false << false << 3 << 2 << QString();
        // Three requests need only 2 waits: none follows the last refusal.
        QTest::newRow("three refusals") << 3 << false << false << 3 << 2 << QStringLiteral("playlist service busy");
        QTest::newRow("no code") << 0 << true << false << 1 << 0 << QString();
        QTest::newRow("no serial number") << 0 << false << true << 0 << 0 << QStringLiteral("Device not connected or unable to get device information");
    }
    void listLoads() { VH_RUN_CORO(listLoadsBody()); }
    QCoro::Task<> listLoadsBody()
    {
        QFETCH(int, failures);
        QFETCH(bool, omitCode);
        QFETCH(bool, noSn);
        QFETCH(int, requests);
        QFETCH(int, waits);
        QFETCH(QString, error);
        LibraryRig rig;
        const bool connected = co_await rig.connect(kPlaylistScreensHost, kPlaylistScreensSn);
        VH_CO_VERIFY(connected);
        // Drops what connecting asked for, so the counts below belong to the page alone.
        m_sim->http().clearRequests();
        library().variants.playlistListFailures = failures;
        library().variants.playlistListOmitCode = omitCode;
        // Set after connecting, so the connection itself still succeeds and the empty data meets
        // only what is asked from here on.
        if (noSn)
            m_sim->http().setFault(QStringLiteral("/music/music_list"), devicesim::Fault::withBody(R"({"code":1,"data":[]})"));
        MyPlaylistScreen *screen = co_await openList(rig);
        VH_CO_VERIFY(screen);
        VH_CO_COMPARE(int(m_sim->http().requests(kLists).size()), requests);
        VH_CO_COMPARE(int(m_waits.size()), waits);
        for (int w : std::as_const(m_waits))
            VH_CO_COMPARE(w, MyPlaylistScreen::kRetryDelayMs);
        if (error.isEmpty()) {
            VH_CO_COMPARE(screen->view(), MyPlaylistScreen::View::list);
            // The empty playlist gets a row as well, hence 4.
            VH_CO_COMPARE(screen->rows().size(), 4);
            VH_CO_COMPARE(screen->playlists().at(0).name, QStringLiteral("Road trip"));
            VH_CO_COMPARE(screen->playlists().at(0).songCount, 6);
            // Six songs still give 4 cover addresses, while the single cover stays the default
            // one.
            VH_CO_COMPARE(screen->playlists().at(0).coverUrls.size(), 4);
            VH_CO_COMPARE(screen->playlists().at(0).coverUrl, PlaylistModel::kDefaultCover);
            co_return;
        }
        VH_CO_COMPARE(screen->view(), MyPlaylistScreen::View::error);
        VH_CO_COMPARE(screen->errorMessage().value_or(QString()), error);
        // Reload, with the player answering again.
        m_sim->http().clearFaults();
        auto *reload = screen->findChild<QAbstractButton *>(QStringLiteral("playlistStateButton"));
        VH_CO_VERIFY(reload);
        // After three refusals the staged failures are used up, so the fourth request is answered;
        // without a serial number it is the cleared fault that lets the reload through.
        reload->click();
        VH_CO_VERIFY(co_await waitFor([&] { return screen->view() == MyPlaylistScreen::View::list; }));
    }

    // A playlist without songs does not open; one with songs opens its page.
    void openingAPlaylist() { VH_RUN_CORO(openingAPlaylistBody()); }
    QCoro::Task<> openingAPlaylistBody()
    {
        LibraryRig rig;
        const bool connected = co_await rig.connect(kPlaylistScreensHost, kPlaylistScreensSn);
        VH_CO_VERIFY(connected);
        MyPlaylistScreen *screen = co_await openList(rig);
        VH_CO_VERIFY(screen && screen->view() == MyPlaylistScreen::View::list);
        // Row 3 is the playlist named Empty. The click is handled before it returns, so the
        // message can be checked without a wait.
        screen->rows().at(3)->click();
        VH_CO_VERIFY(toasts(rig.window.get()).contains(QStringLiteral("Playlist has no songs")));
        // The list is still the top page, so nothing was pushed for the empty playlist.
        VH_CO_COMPARE(rig.root->currentRoute()->page(), screen);
        screen->rows().at(0)->click();
        // The top page is cast on each poll, as it is the list until the new route is in place.
        VH_CO_VERIFY(co_await waitFor([&] { return qobject_cast<PlaylistSongsScreen *>(rig.root->currentRoute()->page()); }));
        auto *songs = qobject_cast<PlaylistSongsScreen *>(rig.root->currentRoute()->page());
        VH_CO_COMPARE(songs->params().playlistName, QStringLiteral("Road trip"));
        VH_CO_VERIFY(co_await waitFor([&] { return songs->view() == PlaylistSongsScreen::View::songs; }));
        VH_CO_COMPARE(songs->songs().size(), 6);
    }

    // Rename and delete change the list only once the player accepted them: over HTTP, over the
    // WebSocket when HTTP fails, a delayed answer, a refusal (the row keeps its name), and no
    // player at all.
    void renameAndDelete() { vhtest::runCoro([this] { return renameAndDeleteBody(); }, 30000); }
    // The steps share one rig and each starts from the list the step before it left: 4 playlists,
    // 5 after the create, and 4 again once the delete over the socket is through. Adding or moving
    // a step shifts the indexes and counts after it.
    QCoro::Task<> renameAndDeleteBody()
    {
        LibraryRig rig;
        const bool connected = co_await rig.connect(kPlaylistScreensHost, kPlaylistScreensSn);
        VH_CO_VERIFY(connected);
        MyPlaylistScreen *screen = co_await openList(rig);
        VH_CO_VERIFY(screen && screen->view() == MyPlaylistScreen::View::list);
        QWidget *window = rig.window.get();

        // Create through the shared creator: the list is read again and holds the new one.
        screen->addButton()->click();
        QLineEdit *field = nullptr;
        // The field can be visible while its route is still moving in, so the wait also asks for
        // the transition to end.
        VH_CO_VERIFY(co_await waitFor([&] {
            field = window->findChild<QLineEdit *>(QStringLiteral("localPlaylistName"));
            return field && field->isVisible() && !rig.root->isTransitionRunning();
        }));
        field->setText(QStringLiteral("  Fresh "));
        window->findChild<QAbstractButton *>(QStringLiteral("localPlaylistDone"))->click();
        // Waiting for the view as well as the size makes sure the page has finished reading the
        // list again.
        VH_CO_VERIFY(co_await waitFor([&] { return screen->playlists().size() == 5 && screen->view() == MyPlaylistScreen::View::list; }));
        // The name was typed with spaces around it and arrives without them.
        VH_CO_COMPARE(screen->playlists().last().name, QStringLiteral("Fresh"));
        const auto creates = commands(QStringLiteral("playlist_update"));
        VH_CO_COMPARE(creates.size(), 1);
        VH_CO_COMPARE(creates.first().queryValue(QStringLiteral("playlist_operate")), QStringLiteral("add"));
        // A new playlist has no id and no former name, so both fields must be empty or absent.
        VH_CO_COMPARE(creates.first().queryValue(QStringLiteral("playlistId")), QString());
        VH_CO_COMPARE(creates.first().queryValue(QStringLiteral("playlist_past")), QString());

        // Two playlists named alike: the second one's id goes out and only its row changes.
        const PlaylistModel second = screen->playlists().at(2);
        // The create used the same playlist_update action and would otherwise be counted with the
        // rename.
        m_sim->http().clearRequests();
        co_await screen->_renamePlaylist(second, QStringLiteral("Late night"));
        const auto renames = commands(QStringLiteral("playlist_update"));
        VH_CO_COMPARE(renames.size(), 1);
        VH_CO_COMPARE(renames.first().queryValue(QStringLiteral("playlist_operate")), QStringLiteral("update"));
        // Name and former name would fit both Night lists; the id is what picks the second one.
        VH_CO_COMPARE(renames.first().queryValue(QStringLiteral("playlistId")), second.id);
        VH_CO_COMPARE(renames.first().queryValue(QStringLiteral("playlist_name")), QStringLiteral("Late night"));
        VH_CO_COMPARE(renames.first().queryValue(QStringLiteral("playlist_past")), QStringLiteral("Night"));
        VH_CO_COMPARE(screen->playlists().at(1).name, QStringLiteral("Night"));
        VH_CO_COMPARE(screen->playlists().at(2).name, QStringLiteral("Late night"));
        // Read from the simulator's own state, so the rename is proven on the player and not just
        // in the page.
        VH_CO_COMPARE(library().playlists.at(2).name, QStringLiteral("Late night"));
        VH_CO_COMPARE(screen->rows().at(2)->text(), QStringLiteral("Late night"));
        VH_CO_VERIFY(toasts(window).contains(QStringLiteral("Playlist updated")));

        // A refusal keeps the row and its name, and says so.
        library().variants.playlistUpdateRefused = true;
        co_await screen->_renamePlaylist(screen->playlists().at(0), QStringLiteral("Refused"));
        VH_CO_COMPARE(screen->playlists().at(0).name, QStringLiteral("Road trip"));
        VH_CO_VERIFY(snackBars(window).contains(QStringLiteral("Playlist operation sync failed")));
        // The same variant refuses a delete too: the list keeps its 5 playlists.
        co_await screen->_removePlaylist(screen->playlists().at(0));
        VH_CO_COMPARE(screen->playlists().size(), 5);
        library().variants.playlistUpdateRefused = false;

        // A slow player: the row changes when the answer comes, not before.
        library().variants.playlistUpdateDelayMs = 400;
        bool done = false;
        // Started without being awaited, so the test can look at the row while the request is
        // under way. The page is the context object of the callback, which sets done once the
        // rename has returned.
        QCoro::connect(screen->_renamePlaylist(screen->playlists().at(0), QStringLiteral("Road trip 2")), screen, [&done] { done = true; });
        // At 100 ms of the 400 ms delay the answer can't have come, so the old name must still
        // stand.
        co_await QCoro::sleepFor(100ms);
        VH_CO_COMPARE(screen->playlists().at(0).name, QStringLiteral("Road trip"));
        VH_CO_VERIFY(co_await waitFor([&] { return done; }));
        VH_CO_COMPARE(screen->playlists().at(0).name, QStringLiteral("Road trip 2"));
        library().variants.playlistUpdateDelayMs = 0;

        {
            QCoro::Task<bool> realtime = rig.mdns->realtime().ensureRealtimeSession(QStringLiteral("playlist test"));
            const bool up = co_await std::move(realtime);
            VH_CO_VERIFY(up);
        }
        VH_CO_VERIFY(co_await waitFor([&] { return rig.mdns->realtime().isWebSocketConnected(); }));
        // Counts the update frames the player has received so far. The recorded messages are not
        // cleared here, so a test compares the count before and after a step.
        const auto playlistFrames = [this] {
            int n = 0;
            for (const QString &text : m_sim->webSocketMessages())
                n += text.contains(QStringLiteral("\"playlist_update\"")) ? 1 : 0;
            return n;
        };

        // With the WebSocket up, the player's refusal over HTTP stays a refusal: nothing goes
        // over the socket, the rows stay and the red bar says so.
        library().variants.playlistUpdateRefused = true;
        // The newest bar, and whether it is a red one saying the change did not reach the player.
        const auto newestBar = [window] {
            // Takes the last of the window's bars as the newest, which relies on findChildren
            // listing children in their order under the parent.
            const QList<SnackBar *> bars = window->findChildren<SnackBar *>();
            return bars.isEmpty() ? nullptr : bars.last();
        };
        // The text alone would also fit a bar of another kind, so the error property is checked
        // with it.
        const auto isRedRefusal = [](const SnackBar *bar) {
            return bar && bar->message() == QStringLiteral("Playlist operation sync failed") && bar->property("error").toBool();
        };
        const int framesBefore = playlistFrames();
        // The refusal earlier in this test left the same text, so a new bar is recognised by being
        // a different object. A QPointer turns null if the old bar is deleted in the meantime and
        // never dangles.
        QPointer<SnackBar> before = newestBar();
        co_await screen->_renamePlaylist(screen->playlists().at(0), QStringLiteral("Refused again"));
        VH_CO_VERIFY(newestBar() != before.data() && isRedRefusal(newestBar()));
        before = newestBar();
        co_await screen->_removePlaylist(screen->playlists().at(1));
        VH_CO_VERIFY(newestBar() != before.data() && isRedRefusal(newestBar()));
        VH_CO_COMPARE(screen->playlists().at(0).name, QStringLiteral("Road trip 2"));
        VH_CO_COMPARE(screen->playlists().size(), 5);
        // An equal count shows that neither the refused rename nor the refused delete was tried
        // again over the socket.
        VH_CO_COMPARE(playlistFrames(), framesBefore);
        library().variants.playlistUpdateRefused = false;

        // HTTP down for the command: the same fields go over the WebSocket.
        m_sim->http().setFault(kCommand, devicesim::Fault::hangUp());
        // Index 1 is the Night that kept its name; the list is now Road trip 2, Night, Late night,
        // Empty, Fresh. It is copied because its row goes away in the next step.
        const PlaylistModel night = screen->playlists().at(1);
        co_await screen->_removePlaylist(night);
        // The frame reaches the player on its own time, so the player's list is polled until it is
        // down from 5 to 4.
        VH_CO_VERIFY(co_await waitFor([&] { return library().playlists.size() == 4; }));
        bool overSocket = false;
        // Both words must be in the same frame. No delete went over the socket before this point,
        // as the unchanged count above showed, so a match can only be this one.
        for (const QString &text : m_sim->webSocketMessages())
            overSocket = overSocket || (text.contains(QStringLiteral("\"playlist_update\"")) && text.contains(QStringLiteral("\"delete\"")));
        VH_CO_VERIFY(overSocket);
        VH_CO_COMPARE(screen->playlists().size(), 4);
        VH_CO_VERIFY(toasts(window).contains(QStringLiteral("Playlist deleted")));
        m_sim->http().clearFaults();

        // No player: nothing changes, and the page says the player is not connected.
        co_await rig.mdns->disconnectDevice();
        // Both ways to the player must be down, or the delete below could still get through on the
        // other one.
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.mdns->realtime().isWebSocketConnected() && !rig.mdns->isHttpMainPathUsable(); }));
        co_await screen->_removePlaylist(screen->playlists().at(0));
        VH_CO_COMPARE(screen->playlists().size(), 4);
        VH_CO_VERIFY(snackBars(window).contains(QStringLiteral("Device not connected, please connect first")));
    }

    // A long playlist reads every page; a player that ignores the page number is asked once more
    // and the read stops on the repeated page.
    void longPlaylists_data()
    {
        QTest::addColumn<bool>("ignorePage");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("requests");
        // Pages hold 200 songs: 200 + 200 + 50 makes 450 rows in 3 requests.
        QTest::newRow("450 songs") << false << 450 << 3;
        // The second request brings the first page again, so the rows stay at 200 and no third
        // request is made.
        QTest::newRow("page ignored") << true << 200 << 2;
    }
    void longPlaylists() { VH_RUN_CORO(longPlaylistsBody()); }
    QCoro::Task<> longPlaylistsBody()
    {
        QFETCH(bool, ignorePage);
        QFETCH(int, rows);
        QFETCH(int, requests);
        setPlaylists({{QStringLiteral("Everything"), 450}});
        library().variants.playlistDetailsIgnorePage = ignorePage;
        LibraryRig rig;
        const bool connected = co_await rig.connect(kPlaylistScreensHost, kPlaylistScreensSn);
        VH_CO_VERIFY(connected);
        m_sim->http().clearRequests();
        // Built by hand with the id the player gave the list, since this test opens the songs page
        // directly and never shows the list page.
        const PlaylistModel list{QString::number(library().playlists.first().id), QStringLiteral("Everything"), 450, PlaylistModel::kDefaultCover, {}};
        auto *screen = rig.push<PlaylistSongsScreen>([list] {
            return new PlaylistSongsScreen({list.id, list.name, list.songCount, list.coverUrl, list.coverUrls});
        });
        VH_CO_VERIFY(screen);
        // The songs view can show while further pages are being read, so the wait ends only when
        // loading more is over too.
        VH_CO_VERIFY(co_await waitFor([&] { return screen->view() == PlaylistSongsScreen::View::songs && !screen->isLoadingMore(); }, 8000));
        VH_CO_COMPARE(int(screen->songs().size()), rows);
        VH_CO_COMPARE(screen->songList()->rowCount(), rows);
        VH_CO_COMPARE(int(m_sim->http().requests(kDetails).size()), requests);
        // The count stays at the playlist's total of 450 even in the row where just 200 songs were
        // read.
        VH_CO_COMPARE(screen->songCount(), 450);
        const auto asked = m_sim->http().requests(kDetails);
        // Page numbers start at 0 and go up by one; a player that ignores them is still asked for
        // 0 and then 1.
        for (int i = 0; i < asked.size(); ++i)
            VH_CO_COMPARE(asked.at(i).queryValue(QStringLiteral("page")), QString::number(i));
    }

    // What the page shows for a bad id, a refusal, an empty list, and a total of 0.
    void songPageStates_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        // Twelve songs under a total of 0: the reply contradicts itself, and the row below expects
        // the count to follow the 12 songs.
        QByteArray twelve(R"({"code":1,"message":"ok","total":0,"data":[)");
        for (int i = 0; i < 12; ++i) {
            if (i > 0)
                twelve += ',';
            twelve += QStringLiteral(R"({"name":"s%1","path":"/m/s%1.flac"})").arg(i).toUtf8();
        }
        twelve += "]}";
        // The page is opened with a count of 3, and this row and the refused one expect it to
        // survive the error; the empty reply brings it to 0.
        QTest::newRow("not a number") << QStringLiteral("x1") << QByteArray() << int(PlaylistSongsScreen::View::error)
                                      << QStringLiteral("Invalid playlist ID") << 3;
        QTest::newRow("refused") << QStringLiteral("1") << QByteArray(R"({"code":-2,"message":"歌单不存在","data":[]})")
                                 << int(PlaylistSongsScreen::View::error) << QStringLiteral("歌单不存在") << 3;
        QTest::newRow("empty") << QStringLiteral("1") << QByteArray(R"({"code":1,"message":"ok","data":[],"total":0})")
                               << int(PlaylistSongsScreen::View::empty) << QString() << 0;
        QTest::newRow("total 0") << QStringLiteral("1") << twelve << int(PlaylistSongsScreen::View::songs) << QString() << 12;
    }
    void songPageStates() { VH_RUN_CORO(songPageStatesBody()); }
    QCoro::Task<> songPageStatesBody()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, body);
        QFETCH(int, view);
        QFETCH(QString, text);
        QFETCH(int, count);
        LibraryRig rig;
        const bool connected = co_await rig.connect(kPlaylistScreensHost, kPlaylistScreensSn);
        VH_CO_VERIFY(connected);
        m_sim->http().clearRequests();
        // Only the row with a bad id has no body; it needs no staged reply because it must never
        // reach the player.
        if (!body.isEmpty())
            m_sim->http().setFault(kDetails, devicesim::Fault::withBody(body));
        auto *screen = rig.push<PlaylistSongsScreen>([id] { return new PlaylistSongsScreen({id, QStringLiteral("P"), 3, {}, {}}); });
        VH_CO_VERIFY(screen);
        // Waits for any view but loading, so a wrong outcome fails in the comparisons below with
        // its value and not as a timeout.
        VH_CO_VERIFY(co_await waitFor([&] { return screen->view() != PlaylistSongsScreen::View::loading && !screen->isLoadingMore(); }));
        VH_CO_COMPARE(screen->errorMessage().value_or(QString()), text);
        VH_CO_COMPARE(int(screen->view()), view);
        VH_CO_COMPARE(screen->songCount(), count);
        // The id is turned down before anything is sent, so the details path must not have been
        // asked at all.
        if (id == QLatin1String("x1"))
            VH_CO_COMPARE(int(m_sim->http().requests(kDetails).size()), 0);
    }

    // Playing from a song, Play All (the play-all command, then the first song), and removing a
    // song: del_playlist with id 0, the count and the header cover follow; one removal at a time.
    void songActions() { vhtest::runCoro([this] { return songActionsBody(); }, 30000); }
    QCoro::Task<> songActionsBody()
    {
        LibraryRig rig;
        const bool connected = co_await rig.connect(kPlaylistScreensHost, kPlaylistScreensSn);
        VH_CO_VERIFY(connected);
        PreferencesUtils::instance().saveDeviceSn(kPlaylistScreensSn);
        // A copy, so its id, name and paths stay as they were when the player's list loses a song
        // further down.
        const devicesim::SimPlaylist road = library().playlists.first();
        auto *screen = rig.push<PlaylistSongsScreen>([road] {
            // The header covers are the first four of the six songs, so removing the first song
            // has to change them.
            QStringList covers = road.paths.mid(0, 4);
            return new PlaylistSongsScreen({QString::number(road.id), road.name, road.paths.size(), {}, covers});
        });
        VH_CO_VERIFY(screen);
        VH_CO_VERIFY(co_await waitFor([&] { return screen->view() == PlaylistSongsScreen::View::songs; }));
        QWidget *window = rig.window.get();

        m_sim->http().clearRequests();
        co_await screen->_playSong(screen->songs().at(2));
        const auto plays = commands(QStringLiteral("play_music_all"));
        VH_CO_COMPARE(plays.size(), 1);
        VH_CO_COMPARE(plays.first().queryValue(QStringLiteral("music_all_type")), QStringLiteral("playlist"));
        VH_CO_COMPARE(plays.first().queryValue(QStringLiteral("music_all")), QString::number(road.id));
        // The query is decoded first, since the path may be percent-encoded in the request.
        VH_CO_VERIFY(plays.first().query.toString(QUrl::FullyDecoded).contains(screen->songs().at(2).path()));
        // On failure this prints every toast and bar, so the message shown in place of Playing can
        // be read from the log.
        VH_CO_VERIFY2(toasts(window).contains(QStringLiteral("Playing")), qPrintable((toasts(window) + snackBars(window)).join(u'|')));

        m_sim->http().clearRequests();
        co_await screen->_playAll();
        // Gathers the actions in the order they arrived; the check asks only that the play-all
        // command is among them.
        QStringList order;
        for (const auto &r : m_sim->http().requests(kCommand))
            order.append(r.queryValue(QStringLiteral("action")));
        VH_CO_VERIFY(order.indexOf(QStringLiteral("play_music_all")) >= 0);
        VH_CO_VERIFY(toasts(window).contains(QStringLiteral("Playing playlist: ") + road.name));

        // Remove the first song, whose path is a header cover.
        m_sim->http().clearRequests();
        // Copied before the removal, because its path is compared after the song has left the
        // list.
        const MusicModel first = screen->songs().first();
        bool done = false;
        // Not awaited, so that the second removal below can be made while this one is still
        // running.
        QCoro::connect(screen->_removeMusicFromCustomPlaylist(first), screen, [&done] { done = true; });
        // The removal runs up to its first suspension inside the call above, so the flag is
        // already set here.
        VH_CO_VERIFY(screen->isRemoving());
        // Returns without sending anything because the first removal holds the flag; that is why
        // one command is counted below and 5 songs are left, not 4.
        co_await screen->_removeMusicFromCustomPlaylist(screen->songs().at(1));
        VH_CO_VERIFY(co_await waitFor([&] { return done; }));
        const auto removals = commands(QStringLiteral("del_playlist"));
        VH_CO_COMPARE(removals.size(), 1);
        VH_CO_COMPARE(removals.first().queryValue(QStringLiteral("playlistId")), QStringLiteral("0"));
        // With the id sent as 0, the path is the field that names the song.
        VH_CO_COMPARE(removals.first().queryValue(QStringLiteral("song_path")), first.path());
        VH_CO_COMPARE(screen->songs().size(), 5);
        VH_CO_COMPARE(screen->songCount(), 5);
        QStringList expected;
        // The expected covers are read from the songs that are left: the old ones were songs 0 to
        // 3, the new ones are the former songs 1 to 4.
        for (int i = 0; i < 4; ++i)
            expected.append(screen->songs().at(i).path());
        VH_CO_COMPARE(screen->coverUrls(), expected);
        VH_CO_VERIFY(toasts(window).contains(QStringLiteral("Removed from playlist")));
    }
};

VH_TEST_CLASS(PlaylistScreensTest)
#include "playlist_screens_test.moc"

/*
 * Drives SongListActions, bound to a SongListModel on a page in a test window, against one
 * in-process player simulator, and checks both ends: the commands and state the player recorded,
 * and the rows, toasts and current song on the app's side. Each slot hands a coroutine body to
 * runCoro. A body builds its own LibraryRig, so the app side starts fresh, while the simulator and
 * its request log live from initTestCase to cleanupTestCase. Bodies that count commands therefore
 * clear that log just before the action they measure.
 */
#include "library_test_support.h"

#include "core/localization/hardcoded_ui_text.h"

#include "kit/widgets/music/song_list_actions.h"
#include "kit/widgets/music/song_list_model.h"
#include "sim_library_routes.h"
#include "sim_playback_routes.h"

#include <nlohmann/json.hpp>

using namespace librarytest;

namespace {

// The simulator is started with this address and serial, and the rigs connect with the same pair,
// so the two constants have to change together with neither side using its own copy.
const QString kSongListActionsHost = QStringLiteral("127.0.166.1");
const QString kSongListActionsSn = QStringLiteral("SONG-ACTIONS-1");

// The simulator's first songs as the rows of a list.
QList<MusicModel> rowsOf(const devicesim::SimLibrary &library, int count)
{
    // The count must not exceed the number of songs in the library, because at(i) does no
    // clamping. Row i keeps the same index as song i, which the tests use to look up a row's song
    // in the simulator.
    QList<MusicModel> out;
    for (int i = 0; i < count; ++i) {
        const devicesim::SimSong &s = library.songs().at(i);
        MusicModel::Builder b(s.title, s.path);
        b.set(MusicModel::Text::title, s.title);
        b.set(MusicModel::Int::id, s.id);
        // An explicit 0 gives the favourite tests a known start: the first toggle has to show 1.
        b.set(MusicModel::Int::isFavorite, 0);
        out.append(b.build());
    }
    return out;
}

// Collects every toast shown while it lives, so one that came and went on a slow machine is seen.
struct ToastLog {
    // Holds each text once, in the order first seen, so it can tell that a toast appeared but not
    // how many times.
    QStringList seen;
    QTimer watch;
    explicit ToastLog(QWidget *window)
    {
        // Polling needs a running event loop, so toasts are collected while a test awaits
        // something, not while it blocks.
        watch.setInterval(5);
        // The lambda keeps a bare window pointer. The connection ends with the timer, so a log
        // declared after its rig is destroyed first and never looks at a window that is gone.
        QObject::connect(&watch, &QTimer::timeout, [this, window] {
            for (const QString &t : toasts(window))
                if (!seen.contains(t))
                    seen.append(t);
        });
        watch.start();
    }
};

} // namespace

// The shared song-list actions against the simulator: the row's play request, the favourite shown
// at once and taken back on a refusal, and the guard that stops every action while no player is
// connected.
class SongListActionsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    // If the host page can't be pushed, all three pointers stay null; the bodies check actions
    // before they use the rest.
    struct Page {
        QWidget *host = nullptr;
        SongListModel *model = nullptr;
        SongListActions *actions = nullptr;
    };
    // Takes the config by value and moves it into the actions, so a caller's own config stays
    // intact. The model has its rows before it is bound.
    static Page page(LibraryRig &rig, const QList<MusicModel> &rows, SongListActions::Config config)
    {
        Page p;
        p.host = rig.push<QWidget>([] { return new QWidget; });
        if (!p.host)
            return p;
        p.model = new SongListModel(p.host);
        p.model->setSongs(rows);
        p.actions = new SongListActions(p.host, std::move(config));
        p.actions->bindModel(p.model);
        return p;
    }

    QCoro::Task<> playFromRowBody()
    {
        LibraryRig rig;
        // QVERIFY and QCOMPARE leave a function with a plain return, which a coroutine can't
        // contain, so the bodies use the VH_CO_ forms.
        VH_CO_VERIFY(co_await rig.connect(kSongListActionsHost, kSongListActionsSn));
        const QList<MusicModel> rows = rowsOf(m_sim->library(), 5);
        // rowsOf puts no album on a row, so the expected album comes from the simulator's song at
        // the same index, 3, and rowSource hands it out for whichever row is asked about.
        const QString album = m_sim->library().songs().at(3).album;
        SongListActions::Config config;
        config.rowSource = [album](const MusicModel &) { return album; };
        config.rowSourceType = [](const MusicModel &) { return QStringLiteral("album"); };
        config.started = [] { return SongListActions::Started::songThenPlaying; };
        Page p = page(rig, rows, config);
        VH_CO_VERIFY(p.actions);
        // Connecting and building the page may have sent commands of their own; after this the
        // first one logged belongs to the row play.
        m_sim->http().clearRequests();
        co_await p.actions->playFromRow(rows.at(3));
        // The row's list is queued starting at the row, then the row plays.
        const QList<devicesim::RecordedRequest> commands = m_sim->requests(QStringLiteral("/music/command"));
        VH_CO_VERIFY(!commands.isEmpty());
        // Only the first command is pinned down. The play that follows is checked by its effect on
        // the player, not by the form of its request.
        const devicesim::RecordedRequest queued = commands.first();
        VH_CO_COMPARE(queued.queryValue(QStringLiteral("action")), QStringLiteral("play_music_all"));
        VH_CO_COMPARE(queued.queryValue(QStringLiteral("music_all_type")), QStringLiteral("album"));
        VH_CO_COMPARE(queued.queryValue(QStringLiteral("music_all")), album);
        VH_CO_COMPARE(queued.queryValue(QStringLiteral("music_path")), rows.at(3).path());
        VH_CO_VERIFY(m_sim->playback().playing);
        // currentSong is an index into the simulator's library, so it is turned into a path before
        // it is compared with the row.
        VH_CO_COMPARE(m_sim->library().songs().at(m_sim->playback().currentSong()).path, rows.at(3).path());
        VH_CO_VERIFY(rig.music.isPlaying());
        VH_CO_VERIFY(rig.music.currentMusic().has_value());
        VH_CO_COMPARE(rig.music.currentMusic()->path(), rows.at(3).path());
    }

    QCoro::Task<> favoriteRolledBackBody()
    {
        LibraryRig rig;
        VH_CO_VERIFY(co_await rig.connect(kSongListActionsHost, kSongListActionsSn));
        const QList<MusicModel> rows = rowsOf(m_sim->library(), 3);
        Page p = page(rig, rows, SongListActions::Config());
        VH_CO_VERIFY(p.actions);
        // Without the WebSocket a favourite the player refuses over HTTP has no second way to go,
        // so the refusal reaches the list.
        rig.ws.disconnect();
        // The disconnect is awaited rather than assumed, since a socket still open would give the
        // toggle its second way.
        VH_CO_VERIFY(co_await waitFor([&rig] { return !rig.mdns->realtime().isWebSocketConnected(); }));
        // HTTP must still be usable here, or the toggle could fail for want of a connection and
        // never meet the refusal under test.
        VH_CO_VERIFY(rig.mdns->isHttpMainPathUsable());
        ToastLog log(rig.window.get());
        QList<qint64> shown;
        // Reads row 1 on each dataChanged, whichever row the signal names. Comparing the whole
        // list therefore also counts the signals: one needless repaint would add an entry.
        QObject::connect(p.model, &QAbstractItemModel::dataChanged, p.model,
                         [&] { shown.append(p.model->songAt(1)->isFavorite().value_or(0)); });

        // Refused: the heart shows at once and goes back when the player says no.
        devicesim::Fault refuse = devicesim::Fault::withStatus(500, R"({"code":500,"message":"refused"})");
        // The fault is used up by one request, so the second toggle below gets through without
        // clearing anything.
        refuse.remaining = 1;
        m_sim->setFault(QStringLiteral("/music/command"), refuse);
        co_await p.actions->toggleFavorite(rows.at(1));
        // Row 1 starts at 0, turns 1 before the player has answered, and returns to 0 on the 500.
        VH_CO_COMPARE(shown, (QList<qint64>{1, 0}));
        VH_CO_COMPARE(p.model->songAt(1)->isFavorite().value_or(0), qint64(0));
        const bool told = co_await waitFor([&] { return log.seen.contains(localizeHardcodedUiText(QStringLiteral("操作失败，请检查设备连接"))); });
        VH_CO_VERIFY2(told, qPrintable(log.seen.join(u'|')));

        // Accepted: it stays, the player holds it, and the confirmation speaks.
        shown.clear();
        co_await p.actions->toggleFavorite(rows.at(1));
        // One entry means the accepted answer caused no further change: the value shown early was
        // already right.
        VH_CO_COMPARE(shown, QList<qint64>{1});
        VH_CO_COMPARE(p.model->songAt(1)->isFavorite().value_or(0), qint64(1));
        // value() gives false for a path with no entry, so true proves that the player recorded a
        // change for this song.
        VH_CO_COMPARE(m_sim->libraryState().songFavouriteChanges.value(rows.at(1).path()), true);
        VH_CO_VERIFY(co_await waitFor([&] { return log.seen.contains(localizeHardcodedUiText(QStringLiteral("已添加到收藏"))); }));
        // The other rows never changed.
        VH_CO_COMPARE(p.model->songAt(0)->isFavorite().value_or(0), qint64(0));
    }

    // The plays whose queue does the starting: a row queued from its own start (no second play
    // follows, and a row without a start is refused), a play all of a place the player reads
    // itself (no rows needed), and a newer row play that quietly overtakes an older one.
    QCoro::Task<> queueStartedPlaysBody()
    {
        LibraryRig rig;
        VH_CO_VERIFY(co_await rig.connect(kSongListActionsHost, kSongListActionsSn));
        const QList<MusicModel> rows = rowsOf(m_sim->library(), 5);
        ToastLog log(rig.window.get());
        QList<std::pair<QString, bool>> ended;
        SongListActions::Config config;
        // Own short texts make each outcome recognisable in the toast log, whatever the language's
        // wording is.
        config.texts = [](SongListActions::Texts &texts, const S &) {
            texts.rowWithoutStart = QStringLiteral("no start");
            texts.rowStarted = QStringLiteral("row started");
            texts.playAllStarted = QStringLiteral("place started");
        };
        config.rowPlayType.clear();
        config.rowSource = [](const MusicModel &) { return QStringLiteral("PL-1"); };
        config.rowSourceType = [](const MusicModel &) { return QStringLiteral("scanLibrary"); };
        // Row 4 is the one row given an empty start, so the same config serves both the accepted
        // and the refused play.
        config.rowQueueStart = [&rows](const MusicModel &song) { return song.path() == rows.at(4).path() ? QString() : song.path(); };
        config.rowQueueStartsSong = true;
        config.started = [] { return SongListActions::Started::songOnly; };
        config.playAllType = QStringLiteral("scanLibrary");
        config.savesPlayAllType = false;
        config.playAllSource = [] { return QStringLiteral("Folder"); };
        config.playAllQueueStart = [] { return QStringLiteral("/storage/Folder"); };
        config.playAllStarts = SongListActions::Started::nothing;
        config.latestRowPlayWins = true;
        config.rowPlayEnded = [&ended](const MusicModel &song, bool latest) { ended.append({song.path(), latest}); };
        Page p = page(rig, rows, config);
        VH_CO_VERIFY(p.actions);
        // Reduces each logged command to its action and path. Comparing with a list of one pair
        // then proves the content and also that no second command followed.
        const auto commands = [this] {
            QList<std::pair<QString, QString>> out;
            for (const devicesim::RecordedRequest &r : m_sim->requests(QStringLiteral("/music/command")))
                out.append({r.queryValue(QStringLiteral("action")), r.queryValue(QStringLiteral("music_path"))});
            return out;
        };

        m_sim->http().clearRequests();
        co_await p.actions->playFromRow(rows.at(2));
        const QList<std::pair<QString, QString>> queuedOnly{{QStringLiteral("play_music_all"), rows.at(2).path()}};
        VH_CO_COMPARE(commands(), queuedOnly);
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/music/command")).first().queryValue(QStringLiteral("music_all")), QStringLiteral("PL-1"));
        // No separate play command was sent, yet the app must already hold the queued row as its
        // current song.
        VH_CO_VERIFY(rig.music.currentMusic().has_value());
        VH_CO_COMPARE(rig.music.currentMusic()->path(), rows.at(2).path());
        VH_CO_VERIFY(co_await waitFor([&log] { return log.seen.contains(QStringLiteral("row started")); }));

        m_sim->http().clearRequests();
        co_await p.actions->playFromRow(rows.at(4));
        VH_CO_VERIFY(commands().isEmpty());
        VH_CO_VERIFY(co_await waitFor([&log] { return log.seen.contains(QStringLiteral("no start")); }));

        m_sim->http().clearRequests();
        // Empties the model only; rows keeps its own songs, so the row plays further down still
        // have something to pass.
        p.model->setSongs({});
        co_await p.actions->playAll();
        const QList<std::pair<QString, QString>> place{{QStringLiteral("play_music_all"), QStringLiteral("/storage/Folder")}};
        VH_CO_COMPARE(commands(), place);
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/music/command")).first().queryValue(QStringLiteral("music_all_type")),
                      QStringLiteral("scanLibrary"));
        VH_CO_VERIFY(co_await waitFor([&log] { return log.seen.contains(QStringLiteral("place started")); }));

        // Two quick taps: the first stops once the second began, and only the second is marked.
        ended.clear();
        // A QCoro task starts running when it is created, so the first play is already under way
        // when the second call is made. Awaiting them one after the other does not serialise them.
        QCoro::Task<> one = p.actions->playFromRow(rows.at(0));
        QCoro::Task<> two = p.actions->playFromRow(rows.at(1));
        co_await one;
        co_await two;
        // The replies may come back in either order.
        VH_CO_COMPARE(ended.size(), qsizetype(2));
        VH_CO_VERIFY(ended.contains(std::pair<QString, bool>(rows.at(0).path(), false)));
        VH_CO_VERIFY(ended.contains(std::pair<QString, bool>(rows.at(1).path(), true)));
        // The overtaken play must not put its song back, even if its reply is the last to arrive.
        VH_CO_COMPARE(rig.music.currentMusic()->path(), rows.at(1).path());
    }

    QCoro::Task<> guardWhenNotConnectedBody()
    {
        // There is no connect call here on purpose. The simulator is running and could record a
        // command, so an empty log is the guard's doing.
        LibraryRig rig;
        const QList<MusicModel> rows = rowsOf(m_sim->library(), 3);
        // Each action says its own name when it is stopped.
        QString label;
        SongListActions::Config config;
        // label is captured by reference and read when the texts are asked for, so setting it
        // before an action decides what that action's toast says.
        config.texts = [&label](SongListActions::Texts &texts, const S &) { texts.notConnected = label; };
        config.playAllType = QStringLiteral("album");
        config.playAllSource = [] { return QStringLiteral("Any"); };
        Page p = page(rig, rows, config);
        VH_CO_VERIFY(p.actions);
        m_sim->http().clearRequests();
        ToastLog log(rig.window.get());
        // The actions are kept as functions, not tasks: tasks would all start while the list is
        // being built, before their labels are set.
        const QList<std::pair<QString, std::function<QCoro::Task<>()>>> actions{
            {QStringLiteral("play all"), [&] { return p.actions->playAll(); }},
            {QStringLiteral("play from a row"), [&] { return p.actions->playFromRow(rows.at(1)); }},
            {QStringLiteral("add to the queue"), [&] { return p.actions->addToQueue(rows.at(1)); }},
            {QStringLiteral("add to a playlist"), [&] { return p.actions->addToPlaylist(rows.at(1), 7); }},
            {QStringLiteral("favourite"), [&] { return p.actions->toggleFavorite(rows.at(1)); }},
        };
        for (const auto &action : actions) {
            const QString name = action.first;
            label = name;
            co_await action.second();
            // The log keeps earlier texts, so the names must differ; otherwise one action's toast
            // would pass for the next one's.
            VH_CO_VERIFY2(co_await waitFor([&log, name] { return log.seen.contains(name); }), qPrintable(name));
        }
        // Nothing reached the player, and no row changed.
        VH_CO_VERIFY(m_sim->requests(QStringLiteral("/music/command")).isEmpty());
        VH_CO_COMPARE(p.model->songAt(1)->isFavorite().value_or(0), qint64(0));
        VH_CO_VERIFY(!rig.music.isPlaying());
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        m_sim = startSim(kSongListActionsHost, 40, kSongListActionsSn);
    }
    void cleanupTestCase() { m_sim.reset(); }

    // The lambda is not a coroutine itself, it only returns the member's task, so its captures
    // need not outlive the call. The other slots follow the same pattern.
    void playFromRow() { vhtest::runCoro([&]() -> QCoro::Task<> { return playFromRowBody(); }, 30000); }
    void favoriteRolledBack() { vhtest::runCoro([&]() -> QCoro::Task<> { return favoriteRolledBackBody(); }, 30000); }
    void queueStartedPlays() { vhtest::runCoro([&]() -> QCoro::Task<> { return queueStartedPlaysBody(); }, 30000); }
    void guardWhenNotConnected() { vhtest::runCoro([&]() -> QCoro::Task<> { return guardWhenNotConnectedBody(); }, 30000); }
};

// The moc include below is needed because a Q_OBJECT class defined in a .cpp gets its meta-object
// code from there.
VH_TEST_CLASS(SongListActionsTest)

#include "song_list_actions_test.moc"

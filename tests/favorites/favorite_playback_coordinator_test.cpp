/*
 * Plays favourites through a coordinator against a simulated device and checks which commands
 * reach that device, what the callers are answered and which entry counts as preparing. The
 * simulator, the socket service and the two providers are made once and shared, so the coroutine
 * bodies begin with connect() and the tap test compares differences between request counts, not
 * totals. Queue rotation is checked apart from this, on plain lists without a device.
 */
#include "core/utils/preferences_utils.h"
#include "data/services/websocket_service.h"
#include "features/unified_favorites/application/favorite_playback_coordinator.h"
#include "features/unified_favorites/data/favorite_sections.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include "device_simulator.h"
#include "sim_library.h"

#include <QtTest/QtTest>

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;

namespace {

// The simulator binds to this host and connect() dials it, so both must use the same constant. The
// sources test also dials port 5000 but on another loopback address, which keeps the two endpoints
// distinct.
const QString kHost = QStringLiteral("127.0.171.7");
const QString kSn = QStringLiteral("FAV-SIM-4");

// A recently played library song with its record id: played by a context play.
FavoriteItem recentSong(int recordId, const QString &path)
{
    // The path matters most here: the tap test looks for it in the recorded request body and in
    // currentMusic().
    const MusicModel song = MusicModel::Builder(QStringLiteral("fav %1").arg(recordId), path)
                                .set(MusicModel::Text::title, QStringLiteral("Fav %1").arg(recordId))
                                .set(MusicModel::Text::artist, QStringLiteral("Ann"))
                                .build();
    return FavoriteItem{.source = FavoriteSource::recent, .resourceType = FavoriteResourceType::song,
                        .role = FavoriteMembershipRole::recent, .title = QStringLiteral("Fav %1").arg(recordId),
                        .subtitle = QStringLiteral("Ann"), .isPlayable = true,
                        .ref = RecentSongFavoriteRef{song, recordId, true}, .originSource = FavoriteSource::local};
}

FavoriteItem named(const char *id)
{
    // The id is both title and song id, so titles() shows the resulting order and two separately
    // built items with one id stand for the same song.
    return FavoriteItem{.source = FavoriteSource::kugou, .resourceType = FavoriteResourceType::song,
                        .title = QString::fromLatin1(id), .isPlayable = true, .ref = KugouSongFavoriteRef{.songId = QString::fromLatin1(id)}};
}

QStringList titles(const QList<FavoriteItem> &items)
{
    QStringList out;
    for (const FavoriteItem &item : items)
        out.append(item.title);
    return out;
}

} // namespace

// Plays of favourites against the simulator: one command at a time, the newest waiting tap
// wins, and the preparing mark follows the newest tap.
class FavoritePlaybackCoordinatorTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // Declared before the providers that hold its address, so it is destroyed after them.
    WebSocketService m_ws;
    std::unique_ptr<MdnsDeviceProvider> m_mdns;
    std::unique_ptr<MusicProvider> m_music;

    QCoro::Task<bool> connect()
    {
        // Whichever body runs first makes the connection; a later one finds it usable and skips
        // the rest.
        if (m_mdns->isHttpMainPathUsable())
            co_return true;
        ServiceInfo d{.name = QStringLiteral("Favourites Sim"), .hostName = kHost, .address = kHost, .port = 5000};
        d.sn = kSn;
        PreferencesUtils::instance().init();
        PreferencesUtils::instance().saveLastConnectedDevice(d.name, kHost, 5000, QString(), kSn);
        co_return co_await m_mdns->connectToDevice(d);
    }

    // Counts every context play recorded so far, which is why callers subtract a count taken
    // earlier.
    int contextPlays() const { return int(m_sim->requests(QStringLiteral("/music/context/play")).size()); }

    QCoro::Task<> newestTapWinsBody()
    {
        VH_CO_VERIFY(co_await connect());
        devicesim::Fault slow;
        // Holding back the answer for 300 ms keeps A's command outstanding while the next taps
        // arrive.
        slow.headDelayMs = 300;
        m_sim->setFault(QStringLiteral("/music/context/play"), slow);
        FavoritePlaybackCoordinator coordinator(m_mdns.get(), m_music.get());
        // The three limits add up to 300 ms, the length of the sleep at the end of this body.
        coordinator.setConfirmationLimits(100ms, 100ms, 100ms);
        const FavoriteSectionDefinition recent = FavoriteSections::of(FavoriteSource::recent).first();
        const QList<devicesim::SimSong> &library = m_sim->library().songs();
        const FavoriteItem a = recentSong(1, library.at(0).path), b = recentSong(2, library.at(1).path), c = recentSong(3, library.at(2).path);
        const QList<FavoriteItem> section{a, b, c};
        const int before = contextPlays();

        // A, B and C while A plays: B ends quietly, C plays after A, A's own answer is quiet too.
        QCoro::Task<FavoritePlaybackResult> first = coordinator.play(a, section, recent);
        // A QCoro task starts running when it is called, so the mark is already set before
        // anything is awaited. The three taps follow without returning to the event loop, so A
        // cannot finish between them.
        VH_CO_COMPARE(coordinator.stateFor(a, *m_music), FavoritePlaybackState::preparing);
        QCoro::Task<FavoritePlaybackResult> second = coordinator.play(b, section, recent);
        QCoro::Task<FavoritePlaybackResult> third = coordinator.play(c, section, recent);
        // The mark has moved on to C although A's command is the one still running.
        VH_CO_COMPARE(coordinator.preparingKey(), c.stableKey());
        VH_CO_COMPARE(co_await std::move(second), (FavoritePlaybackResult{true, QString()}));
        VH_CO_COMPARE(co_await std::move(first), (FavoritePlaybackResult{true, QString()}));
        VH_CO_COMPARE(co_await std::move(third), (FavoritePlaybackResult{true, QString()}));
        // Three taps give two commands, A and C. B was replaced while waiting and was never sent,
        // yet its caller got a success with no message.
        VH_CO_COMPARE(contextPlays() - before, 2);
        const auto plays = m_sim->requests(QStringLiteral("/music/context/play"));
        VH_CO_VERIFY(QString::fromUtf8(plays.last().body).contains(library.at(2).path));
        // Only the newest play set what plays now.
        VH_CO_VERIFY(m_music->currentMusic() && m_music->currentMusic()->path() == library.at(2).path);

        // A twice while A runs and nothing waits: one command.
        const int twiceBefore = contextPlays();
        // The delay is still in force, so the second tap falls inside the first command and joins
        // it.
        QCoro::Task<FavoritePlaybackResult> again1 = coordinator.play(a, section, recent);
        QCoro::Task<FavoritePlaybackResult> again2 = coordinator.play(a, section, recent);
        co_await std::move(again1);
        co_await std::move(again2);
        VH_CO_COMPARE(contextPlays() - twiceBefore, 1);

        // A, B, A: B ends quietly and A plays a second time afterwards.
        const int abaBefore = contextPlays();
        QCoro::Task<FavoritePlaybackResult> p1 = coordinator.play(a, section, recent);
        QCoro::Task<FavoritePlaybackResult> p2 = coordinator.play(b, section, recent);
        // Here A is tapped while A runs, as in the case above, but B is waiting. The tap therefore
        // takes B's place in the queue, and the count is 2, not 1 or 3.
        QCoro::Task<FavoritePlaybackResult> p3 = coordinator.play(a, section, recent);
        co_await std::move(p1);
        VH_CO_COMPARE(co_await std::move(p2), (FavoritePlaybackResult{true, QString()}));
        co_await std::move(p3);
        VH_CO_COMPARE(contextPlays() - abaBefore, 2);
        // The simulator is shared, so the delay would otherwise stay on for the tests that follow.
        m_sim->http().clearFaults();
        // The confirmation waits end before the test does.
        co_await QCoro::sleepFor(300ms);
        VH_CO_VERIFY(coordinator.preparingKey().isEmpty());
    }

    QCoro::Task<> refusalsBody()
    {
        VH_CO_VERIFY(co_await connect());
        FavoritePlaybackCoordinator coordinator(m_mdns.get(), m_music.get());
        const FavoriteSectionDefinition recent = FavoriteSections::of(FavoriteSource::recent).first();
        FavoriteItem closed = recentSong(4, m_sim->library().songs().at(3).path);
        // The song itself is a valid library entry; this flag alone makes the difference to a
        // playable one.
        closed.isPlayable = false;
        VH_CO_COMPARE(co_await coordinator.play(closed, {closed}, recent), (FavoritePlaybackResult{false, QStringLiteral("当前内容暂不可播放")}));
        FavoriteItem radio = recentSong(5, m_sim->library().songs().at(4).path);
        // Still marked playable, so the refusal comes from the path, which names a media source
        // and not a library file.
        std::get<RecentSongFavoriteRef>(radio.ref).music =
            MusicModel(QStringLiteral("radio"), QStringLiteral("vlmmedia://com.example.radio/radio/song/1"));
        VH_CO_COMPARE(co_await coordinator.play(radio, {radio}, recent), (FavoritePlaybackResult{false, QStringLiteral("暂不支持此歌曲来源")}));
        // A local entry without a song record.
        FavoriteItem broken{.source = FavoriteSource::local, .resourceType = FavoriteResourceType::song, .isPlayable = true,
                            .ref = LocalCollectionFavoriteRef{.id = QStringLiteral("x")}};
        // The entry says it is a playable song, but its ref holds a collection, so there is no
        // song to send.
        VH_CO_COMPARE(co_await coordinator.play(broken, {broken}, FavoriteSections::of(FavoriteSource::local).at(1)),
                      (FavoritePlaybackResult{false, QStringLiteral("歌曲信息无效")}));
        // A playlist entry is always idle.
        const FavoriteItem playlist{.source = FavoriteSource::local, .resourceType = FavoriteResourceType::playlist,
                                    .ref = LocalCollectionFavoriteRef{.id = QStringLiteral("7")}};
        // The tap test uses the same music provider and may have left a song current; the playlist
        // entry reads as idle all the same.
        VH_CO_COMPARE(coordinator.stateFor(playlist, *m_music), FavoritePlaybackState::idle);
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        config.sn = kSn;
        // The bodies index songs 0 to 4, so at least five are needed.
        config.songs = 8;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        m_ws.setAutoReconnectEnabled(false);
        MdnsDeviceProvider::Services services;
        services.webSocket = &m_ws;
        // Answers with a fixed loopback address whatever host is asked about.
        services.localAddressFor = [](QString) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("127.0.0.1"); };
        m_mdns = std::make_unique<MdnsDeviceProvider>(services);
        m_music = std::make_unique<MusicProvider>(nullptr, &m_ws);
    }
    void cleanupTestCase()
    {
        // Torn down in reverse order of creation, with the simulator last so that the providers go
        // while their device still exists.
        m_music.reset();
        m_mdns.reset();
        m_sim.reset();
    }

    void rotation()
    {
        const QList<FavoriteItem> queue{named("A"), named("B"), named("C"), named("D")};
        // The list is cut at index 2: C and D come first, then A and B from before the cut.
        QCOMPARE(titles(rotateFavoriteQueueFromSelection(queue, queue.at(2))), (QStringList{"C", "D", "A", "B"}));
        // This C is a separate object, so the match goes by identity of the song and not by
        // address.
        QCOMPARE(titles(rotateFavoriteQueueFromSelection(queue, named("C"))), (QStringList{"C", "D", "A", "B"}));
        QCOMPARE(titles(rotateFavoriteQueueFromSelection(queue, queue.at(0))), (QStringList{"A", "B", "C", "D"}));
        // Missing from the list (filtered away): the tapped song first, then every other.
        QCOMPARE(titles(rotateFavoriteQueueFromSelection(queue, named("X"))), (QStringList{"X", "A", "B", "C", "D"}));
        // Even an empty list gives a queue of one, the tapped song.
        QCOMPARE(titles(rotateFavoriteQueueFromSelection({}, named("X"))), QStringList{"X"});
    }
    void newestTapWins() { VH_RUN_CORO(newestTapWinsBody()); }
    void refusals() { VH_RUN_CORO(refusalsBody()); }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output has to be included after the class
// definition.
VH_TEST_CLASS(FavoritePlaybackCoordinatorTest)
#include "favorite_playback_coordinator_test.moc"

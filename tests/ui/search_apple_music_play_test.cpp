/*
 * Taps Apple Music results on the results screen and checks what the simulated player on loopback
 * recorded. The coroutine tests build a Rig, which connects, pushes the screen and hands the
 * twelve songs to the engine; they then call the screen's play method and wait for its in-flight
 * flag or a toast. The simulator lives for the whole class, so init() renews its bridges, faults
 * and request log before a test. The queue test calls the builder directly and needs no screen.
 */
#include "search/streaming_loopback.h"
#include "library_test_support.h"
#include "core/localization/hardcoded_ui_text.h"

#include "applemusic/data/services/apple_music_device_control_service.h"
#include "generated/l10n/app_localizations.h"
#include "screens/search/search_results_screen.h"
#include "screens/search/search_result_playback.h"
#include "providers/search_provider.h"

#include "sim_bridge_routes.h"

using namespace librarytest;
using namespace std::chrono_literals;
using json = nlohmann::ordered_json;
using Pairs = QList<std::pair<QString, QString>>;
using Login = devicesim::SimBridges::Apple::Login;

namespace {

const QString kHost = QStringLiteral("127.0.169.7");
const QString kSn = QStringLiteral("SEARCH-APPLE-1");

// The id under test sits in the i= parameter of the platform URL, while musicId holds another
// value, so a queue built from musicId would show "other-am5" where the tests expect "am5".
MusicModel appleSong(int i, const QString &id)
{
    MusicModel::Builder b(QStringLiteral("Song %1").arg(i), QStringLiteral("https://music.test/album/%1").arg(i));
    b.set(MusicModel::Text::title, QStringLiteral("Song %1").arg(i));
    b.set(MusicModel::Text::artist, QStringLiteral("Artist"));
    b.set(MusicModel::Text::platformURL, QStringLiteral("https://music.test/album/x?i=") + id);
    b.set(MusicModel::Text::musicId, QStringLiteral("other-") + id);
    return b.build();
}

// Twelve results; the fifth names the same song as the second.
QList<MusicModel> results()
{
    QList<MusicModel> songs;
    for (int i = 0; i < 12; ++i)
        songs.append(appleSong(i, QStringLiteral("am%1").arg(i == 4 ? 1 : i)));
    return songs;
}

QStringList valuesOf(const Pairs &pairs, const char *key)
{
    // A repeated key gives several values, which is how the ten song ids of one play are counted.
    QStringList values;
    for (const auto &[k, v] : pairs) {
        if (k == QLatin1String(key))
            values.append(v);
    }
    return values;
}

// The callable runs inside the coroutine, so one that throws surfaces where the guard awaits the
// task, like a request that failed.
AppleMusicPlaybackLoginGuard guardAnswering(std::function<AppleMusicDeviceControlService::Answer()> answer)
{
    return AppleMusicPlaybackLoginGuard(
        [answer](std::optional<QString>, std::optional<std::chrono::milliseconds>) -> QCoro::Task<AppleMusicDeviceControlService::Answer> {
            co_return answer();
        });
}

} // namespace

// A tap on an Apple Music song of the search results: the first ten distinct results go to the
// player's Apple Music app with the tapped one as the start, behind the sign-in check; a tap
// while one runs, a song outside the ten and each sign-in status answer with their messages.
class SearchAppleMusicPlayTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    devicesim::SimBridges::Apple &apple() { return m_sim->bridges().apple; }

    struct Rig {
        LibraryRig base;
        SearchProvider engine;
        SearchHistoryScreen *screen = nullptr;
        Rig() { AppScope::publish(base.window.get(), &engine); }
        // Members go in reverse order, so the engine would be destroyed before base; dropping the
        // window first lets its widgets go while the engine published to them still exists.
        ~Rig() { base.window.reset(); }
        QCoro::Task<bool> open()
        {
            if (!co_await base.connect(kHost, kSn))
                co_return false;
            screen = base.push<SearchHistoryScreen>([] { return new SearchHistoryScreen(); });
            engine.setAppleSingles(results());
            co_return screen != nullptr;
        }
        bool toasted(const QString &text) const { return toasts(base.window.get()).contains(text); }
    };

private Q_SLOTS:
    void initTestCase() { vhtest::keepStreamingServicesOnLoopback(); m_sim = startSim(kHost, 4, kSn); }
    void cleanupTestCase() { m_sim.reset(); }
    void init()
    {
        m_sim->http().clearFaults();
        m_sim->http().clearRequests();
        m_sim->bridges() = devicesim::SimBridges();
        // Has to follow the new SimBridges, which would otherwise put the flag back to its
        // default.
        apple().checkCommands = true;
    }

    void queueOfTheFirstTenDistinct()
    {
        // Twelve songs hold eleven ids, because index 4 repeats am1. The queue is therefore am0 to
        // am3 and then am5 to am10, and am11 is cut off.
        const QList<AppleMusicTrack> queue = SearchResultPlayback::_buildAppleMusicSearchQueue(results());
        QCOMPARE(queue.size(), 10);
        QCOMPARE(queue.at(4).id, QStringLiteral("am5"));
        QCOMPARE(queue.last().resolvedSongId(), QStringLiteral("am10"));
        // The target comes from the song's path, not from its platform URL, which ends in
        // "x?i=am0".
        QCOMPARE(queue.first().targetUrl, QStringLiteral("https://music.test/album/0"));
        QCOMPARE(queue.first().albumName, QStringLiteral("未知专辑"));
        // Unknown playability still counts as playable, so such a song stays in the queue.
        QVERIFY(!queue.first().playabilityKnown && queue.first().isPlayable);
    }

    // Qt Test runs private slots that return void, so this wrapper is the test; the body beside it
    // returns a task and is not picked up by itself.
    void tapPlaysTheFirstTenFromTheTappedSong() { VH_RUN_CORO(tapPlaysTheFirstTenFromTheTappedSongBody()); }
    QCoro::Task<> tapPlaysTheFirstTenFromTheTappedSongBody()
    {
        Rig rig;
        VH_CO_VERIFY(co_await rig.open());
        // The copy of the second song starts at the first copy.
        rig.screen->_playAppleMusicSong(results().at(4));
        // The flag must be up as soon as the tap returns; without this check the wait below could
        // pass before the play had begun.
        VH_CO_VERIFY(rig.screen->isAppleMusicPlaybackInFlight());
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.screen->isAppleMusicPlaybackInFlight(); }));
        VH_CO_COMPARE(apple().playlists.size(), 1);
        const Pairs sent = apple().playlists.first();
        VH_CO_COMPARE(valuesOf(sent, "extra_song_ids").size(), 10);
        // The tapped song is at index 4 of the results but has the id am1, which the queue holds
        // at index 1.
        VH_CO_COMPARE(valuesOf(sent, "extra_start_index"), QStringList{QStringLiteral("1")});
        VH_CO_COMPARE(valuesOf(sent, "extra_source"), QStringList{QString::fromLatin1(AppleMusicDeviceControlService::kDefaultSource)});
        VH_CO_COMPARE(rig.base.music.streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId).pendingSongId(),
                      std::optional<QString>(QStringLiteral("am1")));
        VH_CO_COMPARE(apple().loginForced, QList<bool>{false});

        // The eleventh distinct song is outside the queue: nothing is sent.
        rig.screen->_playAppleMusicSong(results().at(11));
        VH_CO_VERIFY(rig.toasted(localizeHardcodedUiText(QStringLiteral("无法播放：当前歌曲不在 Apple Music 搜索结果中"))));
        // The count still stands at one from the first tap: the song is refused before a sign-in
        // check goes out.
        VH_CO_COMPARE(apple().loginForced.size(), 1);
        VH_CO_COMPARE(apple().playlists.size(), 1);
    }

    // A second tap while the first one's sign-in check runs sends nothing.
    void secondTapWhileOneRuns() { VH_RUN_CORO(secondTapWhileOneRunsBody()); }
    QCoro::Task<> secondTapWhileOneRunsBody()
    {
        Rig rig;
        VH_CO_VERIFY(co_await rig.open());
        devicesim::Fault slow = devicesim::Fault::delayedHead(500);
        // Limits the delay to one request, the check of the first tap.
        slow.remaining = 1;
        m_sim->setFault(QStringLiteral("/apple/music/login"), slow);
        rig.screen->_playAppleMusicSong(results().at(0));
        // Follows without a return to the event loop, so it finds the first tap's flag already
        // set.
        rig.screen->_playAppleMusicSong(results().at(3));
        VH_CO_VERIFY(rig.toasted(localizeHardcodedUiText(QStringLiteral("Apple Music 正在处理播放，请稍候"))));
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.screen->isAppleMusicPlaybackInFlight(); }));
        VH_CO_COMPARE(apple().loginForced.size(), 1);
        VH_CO_COMPARE(apple().playlists.size(), 1);
        // Index 0 belongs to the first tap; the second would have sent 3.
        VH_CO_COMPARE(valuesOf(apple().playlists.first(), "extra_start_index"), QStringList{QStringLiteral("0")});
    }

    void signInStatusesTellTheUser() { VH_RUN_CORO(signInStatusesTellTheUserBody()); }
    QCoro::Task<> signInStatusesTellTheUserBody()
    {
        Rig rig;
        VH_CO_VERIFY(co_await rig.open());
        const S &s = S::of(rig.screen);

        apple().login = Login::signedOutFlag;
        rig.screen->_playAppleMusicSong(results().at(0));
        VH_CO_VERIFY(co_await waitFor([&] { return rig.toasted(s.appleMusicLoginRequired()); }));

        // An error inside the guard clears the flag and shows the failure.
        rig.screen->setAppleMusicPlaybackLoginGuard(guardAnswering([]() -> AppleMusicDeviceControlService::Answer { throw std::runtime_error("socket gone"); }));
        rig.screen->_playAppleMusicSong(results().at(0));
        VH_CO_VERIFY(co_await waitFor([&] { return rig.toasted(s.appleMusicLoginCheckFailed()); }));
        // The flag is down by the time the message shows; if it stayed up, the next tap would be
        // turned away as still running.
        VH_CO_VERIFY(!rig.screen->isAppleMusicPlaybackInFlight());
        rig.screen->setAppleMusicPlaybackLoginGuard(guardAnswering([] { return json{{"code", 408}, {"message", "登录超时"}, {"data", false}}; }));
        rig.screen->_playAppleMusicSong(results().at(0));
        VH_CO_VERIFY(co_await waitFor([&] { return rig.toasted(s.appleMusicLoginCheckTimeout()); }));

        // A failed check through the player: undetermined, nothing sent.
        rig.screen->setAppleMusicPlaybackLoginGuard(AppleMusicPlaybackLoginGuard::forDevice());
        // With the device guard back in place the check reaches the simulator again, so this fault
        // now decides its answer.
        m_sim->setFault(QStringLiteral("/apple/music/login"), devicesim::Fault::withStatus(500, "{}"));
        rig.screen->_playAppleMusicSong(results().at(0));
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.screen->isAppleMusicPlaybackInFlight(); }));
        m_sim->http().clearFaults();
        // Covers the four taps above, since the bridges were last renewed in init().
        VH_CO_VERIFY(apple().playlists.isEmpty());
    }
};
VH_TEST_CLASS(SearchAppleMusicPlayTest)

#include "search_apple_music_play_test.moc"

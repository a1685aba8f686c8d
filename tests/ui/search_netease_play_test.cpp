/*
 * Taps NetEase results and reads the plays recorded by the simulated player on loopback. A Rig
 * connects, pushes the results screen and gives the engine seventy songs directly, without a
 * search. The screen sends its queue as several plays, and the tests check their size and order,
 * or that a refusal ends them. init() renews the bridges, so recorded plays and a set refusal
 * don't reach the next test.
 */
#include "search/streaming_loopback.h"
#include "library_test_support.h"

#include "screens/search/search_results_screen.h"
#include "providers/search_provider.h"

#include "sim_bridge_routes.h"

#include <nlohmann/json.hpp>

using namespace librarytest;
using namespace std::chrono_literals;

namespace {

const QString kNeteaseHost = QStringLiteral("127.0.169.9");
const QString kNeteaseSn = QStringLiteral("SEARCH-NETEASE-1");

// Seventy NetEase results, song i with the id "ne-<i>" (1-based).
QList<MusicModel> neteaseResults()
{
    QList<MusicModel> songs;
    for (int i = 1; i <= 70; ++i) {
        MusicModel::Builder b(QStringLiteral("Cloud Song %1").arg(i), QStringLiteral("netease://song/%1").arg(i));
        b.set(MusicModel::Text::title, QStringLiteral("Cloud Song %1").arg(i));
        b.set(MusicModel::Text::artist, QStringLiteral("Cloud Artist"));
        b.set(MusicModel::Text::musicId, QStringLiteral("ne-%1").arg(i));
        songs.append(b.build());
    }
    return songs;
}

// The track ids of a recorded play, in the order sent.
QStringList trackIdsOf(const QList<std::pair<QString, QString>> &form)
{
    QStringList ids;
    for (const auto &[key, value] : form) {
        if (key != QLatin1String("tracks"))
            continue;
        // Parsing without exceptions turns bad JSON into a discarded value, which is no array and
        // is skipped below.
        const nlohmann::ordered_json tracks = nlohmann::ordered_json::parse(value.toStdString(), nullptr, false);
        if (!tracks.is_array())
            continue;
        // A track without an id adds an empty string, so the list is as long as the number of
        // tracks sent.
        for (const auto &track : tracks)
            ids.append(QString::fromStdString(track.value("id", std::string())));
    }
    return ids;
}

} // namespace

// A tap on a NetEase song of the search results: the results go to the player's NetEase app from
// the tapped song on, however far down the list it lies, and a refusal shows the player's message.
class SearchNeteasePlayTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    devicesim::SimBridges::NetEase &netease() { return m_sim->bridges().netease; }

    struct Rig {
        LibraryRig base;
        SearchProvider engine;
        SearchHistoryScreen *screen = nullptr;
        Rig() { AppScope::publish(base.window.get(), &engine); }
        // The window goes first, while the engine its widgets use still exists; member order alone
        // would destroy the engine before base.
        ~Rig() { base.window.reset(); }
        QCoro::Task<bool> open()
        {
            if (!co_await base.connect(kNeteaseHost, kNeteaseSn))
                co_return false;
            screen = base.push<SearchHistoryScreen>([] { return new SearchHistoryScreen(); });
            engine.setNeteaseSingles(neteaseResults());
            co_return screen != nullptr;
        }
    };

private Q_SLOTS:
    void initTestCase() { vhtest::keepStreamingServicesOnLoopback(); m_sim = startSim(kNeteaseHost, 4, kNeteaseSn); }
    void cleanupTestCase() { m_sim.reset(); }
    void init()
    {
        m_sim->http().clearRequests();
        m_sim->bridges() = devicesim::SimBridges();
    }

    void tapFarDownStartsAtTheTappedSong() { VH_RUN_CORO(tapFarDownStartsAtTheTappedSongBody()); }
    QCoro::Task<> tapFarDownStartsAtTheTappedSongBody()
    {
        Rig rig;
        VH_CO_VERIFY(co_await rig.open());
        // The list counts from 0 and the ids from 1, so index 39 is "ne-40".
        rig.screen->_playNeteaseSong(neteaseResults().at(39));
        VH_CO_VERIFY(co_await waitFor([&] { return !netease().plays.isEmpty(); }, 5000));
        const QStringList first = trackIdsOf(netease().plays.first());
        VH_CO_VERIFY2(!first.isEmpty() && first.first() == QStringLiteral("ne-40"), qPrintable(first.mid(0, 3).join(u',')));
        // Seventy songs make four plays: 25, 20, 20 and 5. The first holds ne-40 to ne-64, the
        // second runs past ne-70 on to ne-14, and the last is ne-35 to ne-39.
        VH_CO_COMPARE(first.size(), 25);
        // The rest follow in batches of 20; the last one ends the play before the test does.
        VH_CO_VERIFY(co_await waitFor([&] { return netease().plays.size() == 4; }, 10000));
        VH_CO_COMPARE(trackIdsOf(netease().plays.last()).last(), QStringLiteral("ne-39"));
    }

    void refusalShowsItsMessage() { VH_RUN_CORO(refusalShowsItsMessageBody()); }
    QCoro::Task<> refusalShowsItsMessageBody()
    {
        Rig rig;
        VH_CO_VERIFY(co_await rig.open());
        // Refuses the very first play, so the message has to come from the opening batch.
        netease().refusePlayAt = 1;
        rig.screen->_playNeteaseSong(neteaseResults().at(2));
        const bool told = co_await waitFor([&] { return toasts(rig.base.window.get()).contains(QStringLiteral("play refused")); }, 5000);
        VH_CO_VERIFY2(told, qPrintable(toasts(rig.base.window.get()).join(u'|')));
        // The refused play is recorded too, so a count of one means that no further batch followed
        // it.
        VH_CO_COMPARE(netease().plays.size(), 1);
    }
};

VH_TEST_CLASS(SearchNeteasePlayTest)
#include "search_netease_play_test.moc"

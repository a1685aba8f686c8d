/*
 * Asks the control service to play one song of a section, then checks the form fields that the
 * simulated player recorded in its plays list. One simulator serves the whole class and is
 * registered as the device before the first test. The control service and the feedback controller
 * are singletons, so init clears their state along with the simulator's before each run. A test
 * sets serviceVersion first, because that decides between a snapshot queue and a single song, then
 * awaits the play call and reads the newest entry of plays.
 */
#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "neteasemusic/data/services/netease_playback_feedback_controller.h"

#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <memory>

using json = nlohmann::ordered_json;
using Pairs = QList<std::pair<QString, QString>>;
using Control = NetEaseMusicDeviceControlService;
using Cards = QList<NetEaseCard>;

namespace {

const QString kHost = QStringLiteral("127.0.176.36");

// Scans in order and returns the first match. A key that is absent gives a null string, which
// compares equal to an empty one, so callers can't tell the two apart.
QString valueOf(const Pairs &pairs, const QString &key)
{
    for (const auto &[k, v] : pairs) {
        if (k == key)
            return v;
    }
    return QString();
}

// Parses with exceptions off: a field that is absent or not JSON comes back as a discarded value
// instead of throwing from the parse.
json field(const Pairs &form, const char *key) { return json::parse(valueOf(form, QString::fromLatin1(key)).toStdString(), nullptr, false); }

// The title is padded with spaces on purpose: song(2) carries " Song 2 ", and the shape test
// expects "Song 2" in the request, which proves the trimming.
NetEaseCard song(int n, const QString &type = QStringLiteral("song"))
{
    NetEaseCard c;
    c.id = QStringLiteral("s%1").arg(n);
    c.title = QStringLiteral(" Song %1 ").arg(n);
    c.subtitle = QStringLiteral("Album %1").arg(n);
    c.coverUrl = QStringLiteral("img/%1.jpg").arg(n);
    c.resourceType = type;
    return c;
}

// Numbers start at 0, so section.at(i) has the id "s" plus i until a test inserts other cards.
Cards songs(int count)
{
    Cards out;
    for (int n = 0; n < count; ++n)
        out.append(song(n));
    return out;
}

// Keeps the order of the tracks, so a joined result checks order and count at once. A track
// without an id shows up as an empty entry.
QStringList trackIds(const json &tracks)
{
    QStringList out;
    for (const json &t : tracks)
        out.append(QString::fromStdString(t.value("id", std::string())));
    return out;
}

} // namespace

// Heart-mode and HiFi songs start as one snapshot queue on new enough players and alone on
// older ones; checked against the simulated player's play route.
class NetEaseSnapshotTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    Control &control = Control::instance();

    // Looked up on each call because m_sim is still null when this object is constructed;
    // initTestCase creates it.
    devicesim::SimBridges::NetEase &netease() { return m_sim->bridges().netease; }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        // Clears the Bonsoir device before naming the simulator as the mDNS one, so that of these
        // two entries only the simulator is left.
        DeviceClients::instance().http().clearBonsoirDevice();
        DeviceClients::instance().http().setMdnsDevice(ServiceInfo{.name = QStringLiteral("Den"), .hostName = kHost, .address = kHost, .port = 5000});
    }
    void cleanupTestCase()
    {
        // The device entry goes before the simulator does, so nothing stays registered that points
        // at a stopped server.
        control.clearDeviceCapabilityCache();
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }
    void init()
    {
        m_sim->http().clearRequests();
        // Replaces the whole bridge state, which drops recorded plays, the version and
        // refusePlayAt. Checks such as plays.size() being 2 count from this point.
        m_sim->bridges() = devicesim::SimBridges();
        // Qt Test runs init before each data row as well. Without this, the capabilities cached
        // for one version could answer for the next row's version.
        control.clearDeviceCapabilityCache();
        NetEasePlaybackFeedbackController::instance().clear();
    }

    // Heart snapshots begin at 1.0.7 and HiFi snapshots one step later at 1.0.8, so the 1.0.7 row
    // is the one where the two flags differ.
    void versions_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("heartSnapshot");
        QTest::addColumn<bool>("hifiSnapshot");
        QTest::newRow("1.0.7") << QStringLiteral("1.0.7") << true << false;
        QTest::newRow("1.0.8") << QStringLiteral("1.0.8") << true << true;
        // Guards against comparing versions as text, where "1.0.10" would sort before "1.0.7" and
        // lose both snapshots.
        QTest::newRow("1.0.10") << QStringLiteral("1.0.10") << true << true;
        QTest::newRow("1.0.6") << QStringLiteral("1.0.6") << false << false;
        QTest::newRow("1.0") << QStringLiteral("1.0") << false << false;
        QTest::newRow("empty") << QString(QLatin1String("")) << false << false;
        // A part that is not a plain number turns snapshots off, even though the text begins with
        // 1.0.8.
        QTest::newRow("letter") << QStringLiteral("1.0.8b") << false << false;
    }
    void versions()
    {
        QFETCH(QString, version);
        QFETCH(bool, heartSnapshot);
        QFETCH(bool, hifiSnapshot);
        VH_RUN_CORO(versionsBody(version, heartSnapshot, hifiSnapshot));
    }
    // The parameters are taken by value so that they live in the coroutine frame across each
    // co_await.
    QCoro::Task<> versionsBody(QString version, bool heartSnapshot, bool hifiSnapshot)
    {
        netease().serviceVersion = version;
        const Cards section = songs(5);
        const std::optional<json> heart = co_await control.playHeartSongFromSnapshot(section.at(2), section, QStringLiteral("pl_star"), QStringLiteral("Hearted"));
        VH_CO_VERIFY(Control::isSuccess(heart));
        std::optional<json> hifi = co_await control.playHifiSongFromSnapshot(section.at(2), section, QStringLiteral("hires"), QStringLiteral("Hi-Res"));
        VH_CO_VERIFY(Control::isSuccess(hifi));
        VH_CO_COMPARE(netease().plays.size(), 2);
        const Pairs heartPlay = netease().plays.at(0);
        const Pairs hifiPlay = netease().plays.at(1);
        // Compares a yes or no with the expected flag. A card without queueMode reads as an empty
        // string and so counts as not being a snapshot.
        VH_CO_COMPARE(field(heartPlay, "card").value("queueMode", std::string()) == "snapshot", heartSnapshot);
        VH_CO_COMPARE(field(hifiPlay, "card").value("queueMode", std::string()) == "snapshot", hifiSnapshot);
        // A snapshot carries the whole section of five; otherwise only the tapped song is sent.
        VH_CO_COMPARE(int(field(heartPlay, "tracks").size()), heartSnapshot ? 5 : 1);
        VH_CO_COMPARE(int(field(hifiPlay, "tracks").size()), hifiSnapshot ? 5 : 1);
        // The version is asked once for both tests.
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/netease/music/login")).size(), qsizetype(1));
    }

    // The shapes of the heart snapshot: the tapped track selected, start at 0, the source
    // playlist or "love_song", the album text and the tapped card's cover.
    void heartSnapshotShape() { VH_RUN_CORO(heartSnapshotShapeBody()); }
    QCoro::Task<> heartSnapshotShapeBody()
    {
        netease().serviceVersion = QStringLiteral("1.0.8");
        Cards section = songs(4);
        section.insert(2, song(1)); // a duplicate keeps the first place
        // The insert made the section s0, s1, s1, s2, s3, so position 3 is s2. The empty playlist
        // id leads to "love_song", and the padded name must arrive trimmed.
        co_await control.playHeartSongFromSnapshot(section.at(3), section, QString(), QStringLiteral(" Hearted "));
        const Pairs play = netease().plays.last();
        const json card = field(play, "card");
        // Equality of ordered_json objects also depends on key order, so this literal fixes the
        // order of the fields as well as their values.
        const json expectedCard = json::parse(R"({"id":"s2","title":"Song 2","extSongId":"s2","subtitle":"Album 2","imageUrl":"img/2.jpg","artist":"Album 2","resourceType":"song","category":"love_song","extPlaylistId":"love_song","queueMode":"snapshot"})");
        VH_CO_COMPARE(card, expectedCard);
        const json tracks = field(play, "tracks");
        VH_CO_COMPARE(trackIds(tracks).join(u','), QStringLiteral("s0,s1,s2,s3"));
        VH_CO_COMPARE(tracks.at(2), json::parse(R"({"id":"s2","title":"Song 2","artist":"Album 2","album":"Album 2","coverUrl":"img/2.jpg","selected":true})"));
        VH_CO_VERIFY(!tracks.at(0).contains("selected"));
        // Stays 0 although s2 is third in the queue; the tapped song is marked by its selected
        // flag instead.
        VH_CO_COMPARE(valueOf(play, QStringLiteral("currentIndex")), QStringLiteral("0"));
        VH_CO_COMPARE(valueOf(play, QStringLiteral("defaultAlbum")), QStringLiteral("Hearted"));
        VH_CO_COMPARE(valueOf(play, QStringLiteral("defaultCoverUrl")), QStringLiteral("img/2.jpg"));
        VH_CO_VERIFY(valueOf(play, QStringLiteral("requestId")).startsWith(QStringLiteral("req_")));

        // A playlist id that is given replaces "love_song", and its spaces are trimmed.
        co_await control.playHeartSongFromSnapshot(section.at(0), section, QStringLiteral(" pl_9 "), QString());
        VH_CO_COMPARE(field(netease().plays.last(), "card").at("extPlaylistId"), json("pl_9"));
    }

    // Twenty songs with the tap at 15: the twelve taken do not hold it, so it plays alone.
    void tapOutsideTheQueue() { VH_RUN_CORO(tapOutsideTheQueueBody()); }
    QCoro::Task<> tapOutsideTheQueueBody()
    {
        // This version supports snapshots, so the missing queueMode below can only come from the
        // position of the tap.
        netease().serviceVersion = QStringLiteral("1.0.10");
        const Cards section = songs(20);
        co_await control.playHeartSongFromSnapshot(section.at(15), section, QStringLiteral("pl"), QString());
        const Pairs play = netease().plays.last();
        VH_CO_VERIFY(!field(play, "card").contains("queueMode"));
        VH_CO_COMPARE(trackIds(field(play, "tracks")).join(u','), QStringLiteral("s15"));
    }

    // HiFi: a playlist card between songs is skipped and the index counts the songs kept; the
    // playlist category goes straight to the single request; an empty id sends nothing.
    void hifiQueue() { VH_RUN_CORO(hifiQueueBody()); }
    QCoro::Task<> hifiQueueBody()
    {
        netease().serviceVersion = QStringLiteral("1.0.8");
        Cards section = songs(4);
        NetEaseCard playlist = song(99, QStringLiteral("playlist"));
        section.insert(1, playlist);
        NetEaseCard track = song(50, QStringLiteral("TRACK"));
        section.insert(3, track);
        // After both inserts the section is s0, the playlist s99, s1, s50, s2, s3, so position 4
        // is s2. With s99 dropped, s2 moves to index 3, the value expected below. Keeping s50
        // shows that "TRACK" counts as a song type whatever its case.
        co_await control.playHifiSongFromSnapshot(section.at(4), section, QStringLiteral(" master_quality "), QStringLiteral("Master"));
        Pairs play = netease().plays.last();
        VH_CO_COMPARE(trackIds(field(play, "tracks")).join(u','), QStringLiteral("s0,s1,s50,s2,s3"));
        VH_CO_COMPARE(valueOf(play, QStringLiteral("currentIndex")), QStringLiteral("3"));
        VH_CO_COMPARE(field(play, "card").at("category"), json("master_quality"));
        VH_CO_VERIFY(!field(play, "card").contains("extPlaylistId"));

        co_await control.playHifiSongFromSnapshot(section.at(0), section, QStringLiteral("playlist"), QStringLiteral("List"));
        play = netease().plays.last();
        VH_CO_COMPARE(trackIds(field(play, "tracks")).join(u','), QStringLiteral("s0"));

        const qsizetype before = netease().plays.size();
        // The plays above may have left a pending mark. Clearing it first makes the last check
        // speak for the blank id alone.
        NetEasePlaybackFeedbackController::instance().clear();
        NetEaseCard blank = song(7);
        // Spaces only, so the id must be trimmed before it is tested for being empty.
        blank.id = QStringLiteral("  ");
        VH_CO_VERIFY(!(co_await control.playHifiSongFromSnapshot(blank, section, QStringLiteral("hires"), QString())));
        VH_CO_VERIFY(!(co_await control.playHeartSongFromSnapshot(blank, section, QString(), QString())));
        VH_CO_COMPARE(netease().plays.size(), before);
        VH_CO_VERIFY(!NetEasePlaybackFeedbackController::instance().pendingPlayback().has_value());
    }

    // A refused snapshot clears the song's pending mark.
    void refusedSnapshotClearsPending() { VH_RUN_CORO(refusedSnapshotBody()); }
    QCoro::Task<> refusedSnapshotBody()
    {
        netease().serviceVersion = QStringLiteral("1.0.8");
        // Aimed at the first play after init, so the same tap sent again further down can go
        // through.
        netease().refusePlayAt = 1;
        const Cards section = songs(3);
        const std::optional<json> answer = co_await control.playHeartSongFromSnapshot(section.at(1), section, QString(), QString());
        VH_CO_VERIFY(!Control::isSuccess(answer));
        VH_CO_VERIFY(!NetEasePlaybackFeedbackController::instance().pendingPlayback().has_value());
        // Repeats the same tap and expects a mark, which shows that the refusal removed the
        // earlier one and that marks are set at all.
        co_await control.playHeartSongFromSnapshot(section.at(1), section, QString(), QString());
        VH_CO_VERIFY(NetEasePlaybackFeedbackController::instance().pendingPlayback().has_value());
    }
};

VH_TEST_CLASS(NetEaseSnapshotTest)
#include "netease_snapshot_test.moc"

/*
 * Drives the device-control service against a player simulated in this process and checks both
 * sides: the form fields the player received and the answer the caller got. Each asynchronous test
 * is a void slot that runs a coroutine body. The service and the feedback controller are
 * singletons, so their state outlives a test and init has to reset it. Sleeps and expiry timers go
 * to hooks that record them instead of waiting, so a test can compare the exact delays and fire an
 * expiry by hand.
 */
#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "neteasemusic/data/services/netease_playback_feedback_controller.h"

#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

using json = nlohmann::ordered_json;
using Pairs = QList<std::pair<QString, QString>>;
using Control = NetEaseMusicDeviceControlService;

namespace {

// The simulator listens here and the client's device record names the same address, so both must
// come from this constant.
const QString kHost = QStringLiteral("127.0.176.10");

// The first pair with the key wins. A missing key gives a null string, which compares equal to an
// empty one, so a check against empty text can't tell the two apart.
QString valueOf(const Pairs &pairs, const QString &key)
{
    for (const auto &[k, v] : pairs) {
        if (k == key)
            return v;
    }
    return QString();
}

// json::parse throws on empty text, so a form without the key ends the test with an exception. Ask
// for fields the request must carry.
json field(const Pairs &form, const char *key) { return json::parse(valueOf(form, QString::fromLatin1(key)).toStdString()); }

// Pads the number on the left with the letter a to 24 characters: 4 becomes 23 letters and "4", 40
// becomes 22 letters and "40".
QString songId(int n) { return QStringLiteral("%1").arg(n, 24, 10, QLatin1Char('a')); }

// Numbers start at 1 while list indexes start at 0, so the card at index 3 carries songId(4).
QList<NetEaseCard> cards(int count)
{
    QList<NetEaseCard> out;
    for (int n = 1; n <= count; ++n) {
        NetEaseCard c;
        c.id = QStringLiteral("card-%1").arg(n);
        c.extSongId = songId(n);
        c.title = QStringLiteral("Song %1").arg(n);
        c.artist = QStringLiteral("Band");
        c.coverUrl = QStringLiteral("https://img/%1.jpg").arg(n);
        out.append(c);
    }
    return out;
}

} // namespace

// The cloud-music list, collection and queue commands against the simulated player, and the
// preparing feedback they begin and end.
class NetEaseDevicePlayTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    Control &control = Control::instance();
    NetEasePlaybackFeedbackController &feedback = NetEasePlaybackFeedbackController::instance();
    // Takes the service's sleeps and the feedback's timer delays in one list, so a comparison also
    // fixes the order between the two.
    QList<std::chrono::milliseconds> m_pauses;
    // A cancelled action leaves an empty function in its slot and isn't removed, because the
    // cancel functions hold indexes into this list.
    QList<std::function<void()>> m_timers;

    devicesim::SimBridges::NetEase &netease() { return m_sim->bridges().netease; }
    // One size per play request, in order of arrival. A refused request counts too, which
    // refusedBatch relies on.
    QList<int> batchSizes()
    {
        QList<int> sizes;
        for (const Pairs &play : netease().plays)
            sizes.append(int(field(play, "tracks").size()));
        return sizes;
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        DeviceClients::instance().http().clearBonsoirDevice();
        // The simulator's configuration above names no port, so 5000 has to agree with the one it
        // listens on by default.
        DeviceClients::instance().http().setMdnsDevice(ServiceInfo{.name = QStringLiteral("Den"), .hostName = kHost, .address = kHost, .port = 5000});
        // Finishes at once. With real sleeps the 70-card list would take 3.6 s for its three
        // pauses.
        control.setSleeper([this](std::chrono::milliseconds pause) -> QCoro::Task<> {
            m_pauses.append(pause);
            co_return;
        });
        // Stands in for a timer: the action is kept for the test to fire, and the returned
        // function cancels it.
        feedback.setScheduler([this](std::chrono::milliseconds delay, std::function<void()> action) -> std::function<void()> {
            m_pauses.append(delay);
            // Read before the append, so it is the index the new action is about to get.
            const qsizetype slot = m_timers.size();
            m_timers.append(std::move(action));
            return [this, slot] { m_timers[slot] = nullptr; };
        });
    }
    void cleanupTestCase()
    {
        // The controller outlives this object and its scheduler captures this, so the hook is
        // removed before the object goes.
        feedback.setScheduler({});
        control.clearDeviceCapabilityCache();
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }
    void init()
    {
        m_sim->http().clearRequests();
        // A fresh value drops the recorded requests, the refusal positions and the service version
        // a previous test had set.
        m_sim->bridges() = devicesim::SimBridges();
        // The device's version is remembered after the first question, so without this a row of
        // versionTable would see the version of the row before.
        control.clearDeviceCapabilityCache();
        // Must come before m_timers is emptied: clearing a pending mark may run its cancel
        // function, which writes to m_timers by index.
        feedback.clear();
        m_pauses.clear();
        m_timers.clear();
    }

    // The first batch takes up to 25 songs and later ones up to 20: 70 is 25 + 20 + 20 + 5. With
    // 26, the single song left over still gets a batch of its own.
    void batches_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("25") << 25 << QList<int>{25};
        QTest::newRow("26") << 26 << QList<int>{25, 1};
        QTest::newRow("70") << 70 << QList<int>{25, 20, 20, 5};
    }
    // Qt Test runs private slots that return void and take no arguments. The body returns a task,
    // so it isn't taken for a test although it stands in the same section.
    void batches() { VH_RUN_CORO(batchesBody()); }
    QCoro::Task<> batchesBody()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, sizes);
        Control::ListOptions options;
        // Index 3 lies inside the first batch, so the list keeps its order. rotatedList covers an
        // index beyond it.
        options.currentIndex = 3;
        const std::optional<json> answer = co_await control.playListFromCards(cards(count), options);
        VH_CO_VERIFY(Control::isSuccess(answer));
        VH_CO_COMPARE(batchSizes(), sizes);
        // The feedback's 30 s expiry, then one 1200 ms pause before each later batch.
        QList<std::chrono::milliseconds> pauses{std::chrono::milliseconds(30000)};
        // Starts at 1 because no pause comes before the first batch: four batches give the expiry
        // and three pauses.
        for (int i = 1; i < sizes.size(); ++i)
            pauses.append(std::chrono::milliseconds(1200));
        VH_CO_COMPARE(m_pauses, pauses);
        const Pairs first = netease().plays.first();
        VH_CO_COMPARE(valueOf(first, QStringLiteral("currentIndex")), QStringLiteral("3"));
        // The card field names the song to start with, the fourth, while the tracks still begin
        // with the first.
        VH_CO_COMPARE(field(first, "card").at("id"), json(songId(4).toStdString()));
        VH_CO_COMPARE(field(first, "tracks").at(0).at("id"), json(songId(1).toStdString()));
        VH_CO_VERIFY(valueOf(first, QStringLiteral("requestId")).startsWith(QLatin1String("req_vlmdesktop_")));
        // The start position belongs to the first batch; the next one carries 0 and not 3.
        if (sizes.size() > 1)
            VH_CO_COMPARE(valueOf(netease().plays.at(1), QStringLiteral("currentIndex")), QStringLiteral("0"));
        // A successful answer doesn't end the preparing mark. It still names the song that was
        // asked for.
        VH_CO_COMPARE(feedback.pendingPlayback()->songId, songId(4));
    }

    // A refused second batch stops the rest and ends the preparing mark.
    void refusedBatch() { VH_RUN_CORO(refusedBatchBody()); }
    QCoro::Task<> refusedBatchBody()
    {
        // Positions count from 1, so the batch of 25 is accepted and the following one of 20 is
        // refused.
        netease().refusePlayAt = 2;
        const std::optional<json> answer = co_await control.playListFromCards(cards(70));
        VH_CO_VERIFY(!Control::isSuccess(answer));
        // The text comes from the player's refusal; the fallback would show that the answer had
        // been lost on the way.
        VH_CO_COMPARE(Control::messageOf(answer, QStringLiteral("fallback")), QStringLiteral("play refused"));
        VH_CO_COMPARE(batchSizes(), (QList<int>{25, 20}));
        VH_CO_VERIFY(!feedback.pendingPlayback());
    }

    // A tap past the first batch sends the list from the tapped song on, the earlier songs last.
    void rotatedList() { VH_RUN_CORO(rotatedListBody()); }
    QCoro::Task<> rotatedListBody()
    {
        Control::ListOptions options;
        // Index 39 is the 40th song, beyond the 25 of the first batch. Songs 40 to 70 go first,
        // then 1 to 39, and the tapped song ends up at index 0.
        options.currentIndex = 39;
        co_await control.playListFromCards(cards(70), options);
        VH_CO_COMPARE(batchSizes(), (QList<int>{25, 20, 20, 5}));
        const Pairs first = netease().plays.first();
        VH_CO_COMPARE(valueOf(first, QStringLiteral("currentIndex")), QStringLiteral("0"));
        VH_CO_COMPARE(field(first, "tracks").at(0).at("id"), json(songId(40).toStdString()));
        VH_CO_COMPARE(field(netease().plays.last(), "tracks").back().at("id"), json(songId(39).toStdString()));
    }

    // Cards without a song id or title are left out; a list of none plays nothing.
    void unplayableCards() { VH_RUN_CORO(unplayableCardsBody()); }
    QCoro::Task<> unplayableCardsBody()
    {
        QList<NetEaseCard> list = cards(3);
        // A title of blanks counts as no title.
        list[0].title = QStringLiteral("  ");
        // This card still plays: without extSongId its own id is sent, so the two tracks are
        // card-2 and the third song.
        list[1].extSongId.reset();
        const std::optional<json> answer = co_await control.playListFromCards(list);
        VH_CO_VERIFY(Control::isSuccess(answer));
        const json tracks = field(netease().plays.first(), "tracks");
        VH_CO_COMPARE(tracks.size(), size_t(2));
        VH_CO_COMPARE(tracks.at(0).at("id"), json("card-2"));
        list[1].title.clear();
        list[2].title.clear();
        // No answer at all, as opposed to a refusal, which would be an answer that isn't a
        // success.
        VH_CO_VERIFY(!(co_await control.playListFromCards(list)));
        VH_CO_VERIFY(!(co_await control.playListFromCards({})));
        VH_CO_VERIFY(!feedback.pendingPlayback());
        // Just the first call of this test reached the player; the two lists with nothing to play
        // sent no request.
        VH_CO_COMPARE(netease().plays.size(), 1);
    }

    void queueAdditions() { VH_RUN_CORO(queueAdditionsBody()); }
    QCoro::Task<> queueAdditionsBody()
    {
        // Queue additions go in batches of 10, so 23 songs make 10, 10 and 3.
        const std::optional<json> answer = co_await control.addListToCurrentPlaylistFromCards(cards(23));
        VH_CO_VERIFY(Control::isSuccess(answer));
        VH_CO_COMPARE(netease().queueAdds.size(), 3);
        QList<int> indexes;
        QList<int> sizes;
        for (const Pairs &add : netease().queueAdds) {
            VH_CO_COMPARE(valueOf(add, QStringLiteral("action")), QStringLiteral("add_list_to_current_playlist"));
            const json tracks = field(add, "tracks");
            sizes.append(int(tracks.size()));
            // The index starts at 1 and runs on across batches: the second batch begins with 11,
            // not with 1 again.
            for (const json &track : tracks)
                indexes.append(track.at("index").get<int>());
        }
        VH_CO_COMPARE(sizes, (QList<int>{10, 10, 3}));
        QList<int> expected;
        for (int i = 1; i <= 23; ++i)
            expected.append(i);
        VH_CO_COMPARE(indexes, expected);
        // No sleep between these batches, and no 30 s expiry either, so adding to the queue begins
        // no preparing mark.
        VH_CO_COMPARE(m_pauses.size(), 0);

        netease().queueAdds.clear();
        // The records were just emptied, and the first request of the next call is refused. The
        // other two batches must then stay unsent.
        netease().refuseListAddAt = 1;
        VH_CO_VERIFY(!Control::isSuccess(co_await control.addListToCurrentPlaylistFromCards(cards(23))));
        VH_CO_COMPARE(netease().queueAdds.size(), 1);

        netease().refuseListAddAt = 0;
        NetEaseCard untitled = cards(1).first();
        untitled.title.clear();
        VH_CO_VERIFY(!(co_await control.addSingleToCurrentPlaylistFromCard(untitled)));
        VH_CO_VERIFY(Control::isSuccess(co_await control.addSingleToCurrentPlaylistFromCard(cards(1).first())));
        VH_CO_COMPARE(valueOf(netease().queueAdds.last(), QStringLiteral("action")), QStringLiteral("add_song_to_current_playlist"));
        VH_CO_VERIFY(!(co_await control.addCollectionToCurrentPlaylistFromSource(std::nullopt, std::nullopt, QStringLiteral("p1"), QStringLiteral("songlist"))));
        // With a title and the category playlist the request goes out, and the blanks around the
        // source id are trimmed off.
        VH_CO_VERIFY(Control::isSuccess(co_await control.addCollectionToCurrentPlaylistFromSource(
            QStringLiteral("Mix"), std::nullopt, QStringLiteral(" p1 "), QStringLiteral("playlist"))));
        VH_CO_COMPARE(valueOf(netease().queueAdds.last(), QStringLiteral("sourceId")), QStringLiteral("p1"));
    }

    // Source mode starts at 1.0.6, snapshot queues at 1.0.7 and hifi snapshots at 1.0.8, and each
    // stays on for later versions.
    void versionTable_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("sourceMode");
        QTest::addColumn<bool>("snapshot");
        QTest::addColumn<bool>("hifi");
        QTest::newRow("1.0.6") << "1.0.6" << true << false << false;
        QTest::newRow("1.0.7") << "1.0.7" << true << true << false;
        QTest::newRow("1.0.8") << "1.0.8" << true << true << true;
        // Parts compare as numbers. As text, 1.0.10 would sort before 1.0.6 and lose every mode.
        QTest::newRow("1.0.10") << "1.0.10" << true << true << true;
        QTest::newRow("2") << "2" << true << true << true;
        // The first is too old. The other two, with a fourth part and with a leading letter,
        // switch every mode off although the digits in them would be high enough.
        for (const char *v : {"1.0.5", "1.0.6.1", "v1.0.7"})
            QTest::newRow(v) << QString::fromLatin1(v) << false << false << false;
        QTest::newRow("absent") << QString() << false << false << false;
    }
    void versionTable() { VH_RUN_CORO(versionTableBody()); }
    QCoro::Task<> versionTableBody()
    {
        QFETCH(QString, version);
        QFETCH(bool, sourceMode);
        netease().serviceVersion = version;
        Control::CollectionOptions options;
        options.sourceCategory = QStringLiteral("playlist");
        options.sourceId = QStringLiteral("pl-9");
        options.sourceTitle = QStringLiteral("Mix");
        const std::optional<json> answer = co_await control.playCollectionFromSourceWithVersionMode(cards(3), options);
        VH_CO_VERIFY(Control::isSuccess(answer));
        const json tracks = field(netease().plays.last(), "tracks");
        if (sourceMode) {
            // In source mode the three cards are not sent. The single track holds the collection's
            // id and nothing else.
            VH_CO_COMPARE(tracks, json::parse(R"([{"id":"pl-9"}])"));
            VH_CO_COMPARE(field(netease().plays.last(), "card").at("category"), json("playlist"));
        } else {
            VH_CO_COMPARE(tracks.size(), size_t(3));
        }
        // The collection's title goes along in both modes.
        VH_CO_COMPARE(valueOf(netease().plays.last(), QStringLiteral("defaultAlbum")), QStringLiteral("Mix"));
        VH_CO_COMPARE(co_await control.supportsSourceIdPlayMode(), sourceMode);
        QFETCH(bool, snapshot);
        QFETCH(bool, hifi);
        VH_CO_COMPARE(co_await control.supportsSnapshotQueueMode(), snapshot);
        VH_CO_COMPARE(co_await control.supportsHifiSnapshotQueueMode(), hifi);
        // One version question served all three.
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/netease/music/login")).size(), 1);
    }

    // A category the device does not take, or no source id, plays the songs as a list.
    void collectionFallbacks() { VH_RUN_CORO(collectionFallbacksBody()); }
    QCoro::Task<> collectionFallbacksBody()
    {
        Control::CollectionOptions options;
        // Here an id is given but the category isn't taken; further down the category is fine and
        // the id is empty. Both must send the two cards.
        options.sourceCategory = QStringLiteral("songlist");
        options.sourceId = QStringLiteral("pl-9");
        co_await control.playCollectionFromSourceWithVersionMode(cards(2), options);
        VH_CO_COMPARE(field(netease().plays.last(), "tracks").size(), size_t(2));
        options.sourceCategory = QStringLiteral("album");
        options.sourceId.clear();
        co_await control.playCollectionFromSourceWithVersionMode(cards(2), options);
        VH_CO_COMPARE(field(netease().plays.last(), "tracks").size(), size_t(2));
        VH_CO_VERIFY(!(co_await control.playCollectionFromSourceWithVersionMode({}, options)));
        bool asked = false;
        // Two plays have been recorded above and the empty list sent none, so position 3 is the
        // next request.
        netease().refusePlayAt = 3;
        options.sourceId = QStringLiteral("al-1");
        // Asked once the player has refused. Answering false keeps the songs from being appended,
        // and the caller gets the refusal.
        options.shouldAppendOnPlayFailure = [&asked](NetEaseCard) -> QCoro::Task<bool> {
            asked = true;
            co_return false;
        };
        VH_CO_VERIFY(!Control::isSuccess(co_await control.playCollectionFromSourceWithVersionMode(cards(2), options)));
        VH_CO_VERIFY(asked);
        VH_CO_VERIFY(!feedback.pendingPlayback());
    }

    // The code may be text or a number, may have blanks around it, and may sit in code or status.
    // 201 fails, so this isn't a range check.
    void successCodes()
    {
        QVERIFY(Control::isSuccess(json::parse(R"({"code":"100"})")));
        QVERIFY(Control::isSuccess(json::parse(R"({"status":100})")));
        QVERIFY(Control::isSuccess(json::parse(R"({"code":" 200 "})")));
        QVERIFY(!Control::isSuccess(json::parse(R"({"code":201})")));
        QVERIFY(!Control::isSuccess(std::nullopt));
        QCOMPARE(Control::messageOf(json::parse(R"({"error_msg":"busy"})"), QStringLiteral("x")), QStringLiteral("busy"));
        QCOMPARE(Control::messageOf(std::nullopt, QStringLiteral("x")), QStringLiteral("x"));
    }

    // A then B then A's clear leaves B; a blank id changes nothing; the expiry notifies once.
    void feedbackTokens()
    {
        QSignalSpy changes(&feedback, &NetEasePlaybackFeedbackController::changed);
        const int a = feedback.begin(QStringLiteral("Ann"), QStringLiteral("song-a"), QStringLiteral("A"));
        const int b = feedback.begin(std::nullopt, QStringLiteral(" song-b "), QStringLiteral(" B "));
        // A token from an earlier begin no longer ends anything once a newer one has replaced it.
        feedback.clear(a);
        QCOMPARE(feedback.pendingPlayback()->songId, QStringLiteral("song-b"));
        // A blank song id begins nothing and hands back the token still in force.
        QCOMPARE(feedback.begin(QStringLiteral("x"), QStringLiteral("  "), QStringLiteral("t")), b);
        // One notice for each begin that took effect; the stale clear and the blank begin gave
        // none.
        QCOMPARE(changes.size(), 2);
        QVERIFY(feedback.matches(std::nullopt, QStringLiteral("song-b"), QString()));
        // Without a song id the title decides, trimmed and in any case: "b" matches " B ".
        QVERIFY(feedback.matches(QStringLiteral("Anyone"), QString(), QStringLiteral("b")));
        // When a song id is given it decides alone, so a matching title doesn't help.
        QVERIFY(!feedback.matches(std::nullopt, QStringLiteral("song-a"), QStringLiteral("B")));
        QVERIFY(!feedback.matches(std::nullopt, QString(), QString()));

        // Only B's timer is live; firing it clears B and notifies once.
        QCOMPARE(m_timers.size(), 2);
        QVERIFY(!m_timers.at(0));
        // A copy, because firing may empty the slot and the action has to stay alive meanwhile. It
        // also allows the second call below.
        const std::function<void()> expire = m_timers.at(1);
        expire();
        QVERIFY(!feedback.pendingPlayback());
        QCOMPARE(changes.size(), 3);
        expire();
        QCOMPARE(changes.size(), 3);
        QCOMPARE(m_pauses, (QList<std::chrono::milliseconds>{std::chrono::milliseconds(30000), std::chrono::milliseconds(30000)}));
    }
};

VH_TEST_CLASS(NetEaseDevicePlayTest)
#include "netease_device_play_test.moc"

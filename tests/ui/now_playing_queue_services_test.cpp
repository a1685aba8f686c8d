/*
 * Checks how queue rows of streaming apps are read and how a tap on one is sent to the device. The
 * first class feeds JSON rows straight to the resolving functions for songs, sources and
 * categories. The second loads a scripted queue of eight rows into a PlaylistSheetController,
 * plays rows by index and reads what the simulator's bridges recorded. init() rebuilds the queue,
 * the bridges and the controller before each slot, and cleanup() waits for background work to end
 * before the next one begins.
 */
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "screens/music_screen/music_screen_queue_services.h"
#include "screens/music_screen/music_screen_queue_sheet.h"

#include "core/utils/task_utils.h"
#include "data/models/service_capabilities.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include "now_playing_sim_rig.h"
#include "sim_bridge_routes.h"
#include "sim_playback_routes.h"

#include <QtTest/QtTest>

using namespace MusicScreenQueue;
using json = nlohmann::ordered_json;
using Pairs = QList<std::pair<QString, QString>>;

namespace {

const QString kNowPlayingQueueServicesHost = QStringLiteral("127.0.158.3");

// Parsing text lets a case leave keys out altogether, which is different from setting them to
// empty values.
CurrentPlaylistItem row(const char *text) { return CurrentPlaylistItem::fromJson(json::parse(text)); }

// The first pair with the key wins. A missing key gives a null string, which fails a comparison
// with any text and makes json::parse() throw.
QString valueOf(const Pairs &pairs, const QString &key)
{
    for (const std::pair<QString, QString> &pair : pairs) {
        if (pair.first == key)
            return pair.second;
    }
    return QString();
}

} // namespace

// The row rules of the streaming apps' queue rows: song ids, source ids and categories.
class NowPlayingQueueServiceRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void netEaseValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("songId");
        QTest::newRow("plain id") << "1A2B3C" << "1A2B3C";
        // The source id stands first in the query, but the song key decides, so the answer is 77
        // and not "pl1".
        QTest::newRow("song key") << "cloud://play?sourceId=pl1&songId=77" << "77";
        // Decodes to "x?songId=88" before the keys are looked for.
        QTest::newRow("encoded key") << "x%3FsongId%3D88" << "88";
        // In "pl9#track=55" the part before the mark is the source and the part behind it the
        // song.
        QTest::newRow("track after source") << "pl9#track=55" << "55";
        QTest::newRow("source id only") << "x?playlistId=pl1" << "";
        // A plain "id" key is taken as the song even when its value equals the source id; the row
        // above shows that playlistId alone is not.
        QTest::newRow("plain id key beside a source id") << "x?playlistId=pl1&id=pl1" << "pl1";
        // This function does not unpack the "external_" form and reports no song for it.
        QTest::newRow("external path alone") << "external_com.velmora.vlmcloudmusic:555" << "";
        QTest::newRow("local file") << "/m/song1.flac" << "";
    }
    void netEaseValues()
    {
        QFETCH(QString, value);
        QFETCH(QString, songId);
        QCOMPARE(_resolveNetEaseSongIdFromPlaylistValue(value).value_or(QString()), songId);
    }

    void netEaseRows()
    {
        // Path and category are all the row has: 55 and pl9 both come out of "pl9#track=55". "
        // SongList " is trimmed and compared without regard to case, which makes it "playlist".
        const CurrentPlaylistItem inList = row("{\"musicPath\":\"pl9#track=55\",\"sourceCategory\":\" SongList \",\"title\":\"T\"}");
        QCOMPARE(_resolveNetEasePlaylistItemSongId(inList), std::optional<QString>(QStringLiteral("55")));
        QCOMPARE(_resolveNetEasePlaylistSourceId(inList, QStringLiteral("55")), std::optional<QString>(QStringLiteral("pl9")));
        QCOMPARE(_resolveNetEasePlaylistSourceCategory(inList), std::optional<QString>(QStringLiteral("playlist")));
        // With source context, the source's own id is no song id.
        const CurrentPlaylistItem sourceOnly = row(R"({"musicPath":"pl9","sourceId":"pl9","sourceTitle":"Mix"})");
        QCOMPARE(_resolveNetEasePlaylistItemSongId(sourceOnly), std::nullopt);
        // The category is read from the query of the path here: "rank" becomes "toplist", and
        // albumId supplies the source id al3.
        const CurrentPlaylistItem byQuery = row(R"({"musicPath":"n?songId=5&source_type=rank&albumId=al3"})");
        QCOMPARE(_resolveNetEasePlaylistSourceCategory(byQuery), std::optional<QString>(QStringLiteral("toplist")));
        QCOMPARE(_resolveNetEasePlaylistSourceId(byQuery, QStringLiteral("5")), std::optional<QString>(QStringLiteral("al3")));
        // The name of an id key is accepted as a category, so "singerId" gives "artist". A word
        // outside the known ones gives none and is not passed on as it is.
        QCOMPARE(_normalizeNetEaseSingleSourceCategory(QStringLiteral("singerId")), std::optional<QString>(QStringLiteral("artist")));
        QCOMPARE(_normalizeNetEaseSingleSourceCategory(QStringLiteral("love_song")), std::nullopt);
    }

    void kugouRows()
    {
        // A "collection:" path names a group of songs, so "alb9" must not be taken for a song id.
        const CurrentPlaylistItem collection = row(R"({"musicPath":"external_com.velmora.kugouhifi:collection:alb9"})");
        QCOMPARE(_resolveKugouHifiPlaylistItemSongId(collection), std::nullopt);
        // The source id is not taken for the song when the row has a category.
        const CurrentPlaylistItem sourcePath = row(R"({"musicPath":"external_com.velmora.kugouhifi:alb9","sourceId":"alb9","sourceCategory":"rank"})");
        QCOMPARE(_resolveKugouHifiPlaylistItemSongId(sourcePath), std::nullopt);
        // With no path and no category the source id may serve as the song id, unlike in the row
        // before.
        const CurrentPlaylistItem byId = row(R"({"musicPath":"","sourceId":"kg321"})");
        QCOMPARE(_resolveKugouHifiPlaylistItemSongId(byId), std::optional<QString>(QStringLiteral("kg321")));
        // The category makes this a card for the list and not for the song: "RankList" becomes
        // "toplist", r1 fills the playlist id, and 3002 stays as the song within it. The title
        // loses its outer spaces.
        const CurrentPlaylistItem ranked = row(
            R"({"musicPath":"external_com.velmora.kugouhifi:3002","sourceId":"r1","sourceCategory":"RankList","title":" Tune ","coverArt":"c.jpg"})");
        const KugouDeviceTrack track = _buildKugouPlaylistTrack(ranked, QStringLiteral("3002"));
        const KugouDeviceCard card = _buildKugouPlaylistPlaybackCard(ranked, track, QStringLiteral("3002"));
        QCOMPARE(card.resourceType, QStringLiteral("toplist"));
        QCOMPARE(card.extPlaylistId, QStringLiteral("r1"));
        QCOMPARE(card.extSongId, QStringLiteral("3002"));
        QCOMPARE(card.title, QStringLiteral("Tune"));
        // A row without a category or a source id is its own source, of type "song". The track
        // passed is still the one of the ranked row, so kg7 must come from the row or the id
        // argument.
        const KugouDeviceSource source = _buildKugouPlaylistPlaybackSource(row(R"({"musicPath":"kg7","title":"X"})"), track,
                                                                           QStringLiteral("kg7"));
        QCOMPARE(source.type, QStringLiteral("song"));
        QCOMPARE(source.id, QStringLiteral("kg7"));
    }
};

// A tap on a queue row of a streaming app plays it through that app's device service against
// the simulated player: Kugou HiFi rows as a queue of their loaded neighbours with the context
// card, cloud-music rows as a song card (in source mode with their playlist), Apple Music rows as
// a selection the device checks against the queue it holds.
class NowPlayingQueueServicesTest : public QObject {
    Q_OBJECT
    NowPlayingSimRig rig{kNowPlayingQueueServicesHost};
    // Holds raw pointers to the rig's providers, so init() and cleanupTestCase() destroy it before
    // the rig replaces or stops them.
    std::unique_ptr<PlaylistSheetController> sheet;

    devicesim::SimPlayback &playback() { return rig.sim->playback(); }
    devicesim::SimBridges &bridges() { return rig.sim->bridges(); }
    // Says only that the action ended in time, not that a song plays: a row without a song and a
    // refused selection return true as well. The count is checked before wait() because the action
    // may finish before runDetached() returns.
    bool play(qsizetype index)
    {
        QSignalSpy done(sheet.get(), &PlaylistSheetController::actionFinished);
        runDetached(sheet->_playPlaylistSongWithoutClosing(sheet->items().at(index)), QStringLiteral("test"));
        return done.count() >= 1 || done.wait(vhtest::waitBudget(8000));
    }
    bool load()
    {
        QSignalSpy done(sheet.get(), &PlaylistSheetController::actionFinished);
        sheet->open();
        runDetached(sheet->loadPlaylistPage(true), QStringLiteral("test"));
        return QTest::qWaitFor([this] { return sheet->hasLoaded() && !sheet->isLoading(); }, vhtest::waitBudget(8000));
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.profile = devicesim::CapabilityProfile::V2;
        QString error;
        QVERIFY2(rig.start(config, &error), qPrintable(error));
    }
    void cleanupTestCase()
    {
        sheet.reset();
        rig.stop();
    }
    void init()
    {
        sheet.reset();
        rig.fresh();
        // A new set of bridges drops the plays and selections recorded by earlier slots, so the
        // counts in each slot start from zero.
        bridges() = devicesim::SimBridges();
        // Has to come before the rows are edited, because it creates the list that rawRows is
        // dereferenced to below.
        playback().scriptRawQueue(8, 0);
        QList<json> &rows = *playback().rawRows;
        // Rows 1 to 3 become songs 3001 to 3003 of one album, which makes them neighbours that can
        // be sent as one queue.
        for (int i = 1; i <= 3; ++i) {
            rows[i]["musicPath"] = "external_com.velmora.kugouhifi:300" + std::to_string(i);
            rows[i]["sourceCategory"] = "album";
            rows[i]["sourceId"] = "alb9";
            rows[i]["sourceTitle"] = "Kind of Blue";
        }
        rows[4]["musicPath"] = "external_com.velmora.kugouhifi:collection:alb9";
        // A bare number does not tell which app it belongs to, so rows 5 and 6 name it in
        // sourcePlatform. Only row 5 also has a playlist as its source.
        rows[5]["musicPath"] = "7001";
        rows[5]["sourcePlatform"] = "com.velmora.vlmcloudmusic";
        rows[5]["sourceCategory"] = "songlist";
        rows[5]["sourceId"] = "pl5";
        rows[6]["musicPath"] = "7002";
        rows[6]["sourcePlatform"] = "com.velmora.vlmcloudmusic";
        rows[7]["musicPath"] = "applemusic:song:a2";
        // Play order counts from 1, so 3 is index 2 in the app's own queue, which is what the
        // selection has to send.
        rows[7]["playOrder"] = 3;
        sheet = std::make_unique<PlaylistSheetController>(PlaylistSheetController::Deps{rig.music.get(), rig.connection.get(), {}, 18000});
        QVERIFY(load());
        QCOMPARE(sheet->items().size(), 8);
    }
    // The Kugou service is a single instance for the process, so a request still pending would
    // carry over into the next slot. QtTest calls this after a failed slot too.
    void cleanup()
    {
        // The background confirmation of a Kugou play ends before the providers go.
        QVERIFY2(QTest::qWaitFor([] { return !KugouMusicDeviceControlService::instance().pendingRequestId(); }, vhtest::waitBudget(8000)),
                 "the background confirmation of a Kugou play never ended");
    }

    // The loaded Kugou rows go as the queue, starting at the tapped one, in the album's context;
    // the page shows the track at once. A collection row has no song: nothing is sent.
    void kugouRowWithNeighbours()
    {
        // Row 2 is song 3002. Only rows 1 to 3 go along, so its place among the tracks sent is 1
        // and not the 2 it has in the whole queue.
        QVERIFY(play(2));
        QCOMPARE(bridges().kugou.plays.size(), 1);
        const json body = bridges().kugou.plays.first();
        // QCOMPARE wants the same type on both sides, and size() of the JSON array is a
        // std::size_t.
        QCOMPARE(body.at("tracks").size(), std::size_t(3));
        QCOMPARE(body.at("tracks").at(0).at("id"), json("3001"));
        QCOMPARE(body.at("currentIndex"), json(1));
        QCOMPARE(body.at("card").at("id"), json("alb9"));
        QCOMPARE(body.at("card").at("extAlbumId"), json("alb9"));
        QCOMPARE(body.at("card").at("extSongId"), json("3002"));
        QCOMPARE(body.at("source").at("type"), json("album"));
        // The album name comes from the row's sourceTitle.
        QCOMPARE(body.at("defaultAlbum"), json("Kind of Blue"));
        QVERIFY(rig.music->isPlaying());

        // Row 4 is the collection. The action ends, yet the number of plays stays at 1, and the
        // check on the command route shows that the row was not sent that way either.
        QVERIFY(play(4));
        QCOMPARE(bridges().kugou.plays.size(), 1);
        QVERIFY(rig.sim->requests(QStringLiteral("/music/command")).isEmpty());
    }

    // A cloud-music row with its playlist plays in source mode; one without plays the song itself.
    void cloudMusicRows()
    {
        QVERIFY(play(5));
        QCOMPARE(bridges().netease.plays.size(), 1);
        // The card arrives as JSON text inside a form value, so it is parsed before its fields are
        // compared. The row's "songlist" has become "playlist".
        const json sourceCard = json::parse(valueOf(bridges().netease.plays.last(), QStringLiteral("card")).toStdString());
        QCOMPARE(sourceCard.at("category"), json("playlist"));
        // In source mode the one entry is the playlist pl5 and not the song 7001 that was tapped.
        QCOMPARE(json::parse(valueOf(bridges().netease.plays.last(), QStringLiteral("tracks")).toStdString()),
                 json::parse(R"([{"id":"pl5"}])"));
        QVERIFY(play(6));
        QCOMPARE(bridges().netease.plays.size(), 2);
        const json legacyCard = json::parse(valueOf(bridges().netease.plays.last(), QStringLiteral("card")).toStdString());
        QCOMPARE(legacyCard.at("id"), json("7002"));
        // A card for the song itself carries no category, and that is what sets it apart from
        // source mode.
        QVERIFY(!legacyCard.contains("category"));
        QVERIFY(rig.sim->requests(QStringLiteral("/music/command")).isEmpty());
    }

    // The device checks the selected index against its Apple Music queue.
    void appleMusicSelection()
    {
        // The row asks for a2 and its play order leads to index 2, so song and index agree and the
        // device accepts.
        bridges().apple.queue = {QStringLiteral("a0"), QStringLiteral("a1"), QStringLiteral("a2")};
        QVERIFY(play(7));
        QCOMPARE(bridges().apple.selects.size(), 1);
        QCOMPARE(valueOf(bridges().apple.selects.last(), QStringLiteral("extra_queue_index")), QStringLiteral("2"));
        QVERIFY(rig.music->isPlaying());
        // A queue where that index holds another song refuses the selection.
        rig.music->setPlayingState(false);
        // Index 2 now holds b2 while the row still asks for a2. The state was set to not playing
        // first, because the accepted selection had left it playing and the last check would
        // otherwise tell nothing. A refused selection is not recorded, so the count stays at 1.
        bridges().apple.queue = {QStringLiteral("a0"), QStringLiteral("a1"), QStringLiteral("b2")};
        QVERIFY(play(7));
        QCOMPARE(bridges().apple.selects.size(), 1);
        QVERIFY(!rig.music->isPlaying());
    }
};

// Both classes are declared in this one source, so the single .moc include below serves the two of
// them.
VH_TEST_CLASS(NowPlayingQueueServiceRulesTest)
VH_TEST_CLASS(NowPlayingQueueServicesTest)
#include "now_playing_queue_services_test.moc"

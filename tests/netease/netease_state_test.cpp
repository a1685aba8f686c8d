/*
 * Checks the home and Mine state objects through their getters while a fake service and a
 * simulated player answer them, and feeds the playback-quality readers plain JSON. The rig starts
 * once and is reset before each test, which then gets the catalogue fixtures and a signed-in user.
 * A test sets answers, failures or delays first and calls a load or a change afterwards. Overlap
 * tests keep the first task unawaited while a second one runs, then check that the late result
 * changes nothing. Failure tests check which of the earlier values survive.
 */
#include "netease_support.h"

#include "neteasemusic/presentation/state/netease_mine_provider.h"
#include "neteasemusic/presentation/state/netease_music_home_provider.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <QCoro/QCoroTimer>

using json = nlohmann::ordered_json;
using Call = vhtest::NetEaseOpenApiFake::Call;
using Pref = NetEasePlaybackQualityPreference;
using Prefs = QList<NetEasePlaybackQualityPreference>;
namespace Quality = NetEasePlaybackQuality;

namespace {

const QString kPlayer = QStringLiteral("127.0.176.38");
const QString kFake = QStringLiteral("127.0.176.39");
const QString kBase = QStringLiteral("/openapi/music/basic/");
// Built from kBase when the program starts. Initialisation runs from top to bottom within a source
// file, so kBase has to stay above the paths that use it.
const QString kDailyMix = kBase + QStringLiteral("recommend/daily/mix");
const QString kRadar = kBase + QStringLiteral("playlist/radar/get");
const QString kProfile = kBase + QStringLiteral("user/profile/get/v2");

// Joins the ids so that one comparison covers membership, order and count; an empty list gives an
// empty string.
QString ids(const QList<NetEaseCard> &cards)
{
    QStringList out;
    for (const auto &card : cards)
        out.append(card.id);
    return out.join(u',');
}

} // namespace

// The home and Mine state objects over the fake service and the simulated player, and the
// playback-quality readers.
class NetEaseStateTest : public QObject {
    Q_OBJECT
    vhtest::NetEaseRig rig;

    // Returns a reference, so assigning to qualityKey or qualitySet changes what the simulated
    // player answers next.
    devicesim::SimBridges::NetEase &player() { return rig.sim->bridges().netease; }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(rig.start(kPlayer, kFake, &error), qPrintable(error));
    }
    void cleanupTestCase() { rig.stop(); }
    // Qt Test calls this before each test function and each data row. The reset comes first, and
    // the fixtures and the sign-in are then put in place anew, so a test can override single
    // answers without affecting the next.
    void init()
    {
        rig.reset();
        rig.fake->setCatalogueFixtures();
        vhtest::signInAs(QStringLiteral("user-tok-state"));
    }

    // The name is trimmed before it is judged. The service's default user name counts as no name,
    // but only as a whole: with " 2" added it is treated as a real nickname.
    void radarTitle_data()
    {
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name") << QStringLiteral("  Lena ") << QStringLiteral("Playlists for Lena");
        QTest::newRow("blank") << QStringLiteral("   ") << QStringLiteral("My Playlist");
        QTest::newRow("default user") << QStringLiteral("NetEase Cloud Music User") << QStringLiteral("My Playlist");
        QTest::newRow("near default") << QStringLiteral("NetEase Cloud Music User 2") << QStringLiteral("Playlists for NetEase Cloud Music User 2");
    }
    void radarTitle()
    {
        QFETCH(QString, nickname);
        QTEST(NetEaseMusicHomeProvider::radarTitleFor(nickname), "expected");
    }

    void homeLoad() { VH_RUN_CORO(homeLoadBody()); }
    QCoro::Task<> homeLoadBody()
    {
        NetEaseMusicHomeProvider home;
        // Attached before the load so that signals sent at its start are counted too. One load
        // must emit exactly two.
        QSignalSpy changes(&home, &NetEaseMusicHomeProvider::changed);
        co_await home.loadHomeData();
        VH_CO_COMPARE(changes.size(), 2);
        VH_CO_VERIFY(!home.isLoading());
        VH_CO_COMPARE(home.errorMessage(), std::nullopt);
        VH_CO_COMPARE(home.radarTitle(), QStringLiteral("Playlists for Lena"));
        VH_CO_COMPARE(home.quickCards().size(), 3);
        VH_CO_COMPARE(home.recommendPlaylists().size(), 4);
        VH_CO_COMPARE(home.toplists().size(), 7);
        VH_CO_COMPARE(ids(home.radarCards()), QStringLiteral("rd_801,rd_802,rd_803"));

        // A reload reads the catalogue again; the profile failing keeps the fresh sections.
        rig.fake->setFailure(kProfile, 500, QStringLiteral("profile down"));
        // One entry replaces the three from the first load, so rd_9 alone proves that a reload
        // overwrites the list and does not append to it.
        rig.fake->setAnswer(kRadar, json::parse(R"({"code":200,"data":[{"id":"rd_9","name":"Nine"}]})"));
        co_await home.loadHomeData();
        VH_CO_COMPARE(ids(home.radarCards()), QStringLiteral("rd_9"));
        // The title does not keep "Playlists for Lena" from the first load; without a profile it
        // falls back to the text for a missing name.
        VH_CO_COMPARE(home.radarTitle(), QStringLiteral("My Playlist"));
        VH_CO_COMPARE(home.errorMessage(), std::optional<QString>(QStringLiteral("Failed to load playlist: profile down")));
        // One request for each of the two loads, so the second was not answered from a cache.
        VH_CO_COMPARE(rig.fake->calls(kDailyMix).size(), 2);

        // The whole bundle failing keeps what the lists held.
        rig.fake->setFailure(kDailyMix, 500, QStringLiteral("mix down"));
        // rd_9 must still be there from the load before, and isLoading must return to false on the
        // failing path too.
        co_await home.loadHomeData();
        VH_CO_COMPARE(ids(home.radarCards()), QStringLiteral("rd_9"));
        VH_CO_COMPARE(home.errorMessage(), std::optional<QString>(QStringLiteral("Failed to load playlist: mix down")));
        VH_CO_VERIFY(!home.isLoading());
    }

    // Every section empty and only the built-in quick entries: the retry text.
    void emptyCatalogue() { VH_RUN_CORO(emptyCatalogueBody()); }
    QCoro::Task<> emptyCatalogueBody()
    {
        const json empty = json::parse(R"({"code":200,"data":[]})");
        for (const char *path : {"recommend/playlist/get", "song/play/intelligence/get", "recommend/songlist/get/v2", "artist/zone/get/by/tab",
                                 "toplist/get/v2", "recommend/style/songlist/get", "playlist/radar/get"})
            rig.fake->setAnswer(kBase + QString::fromLatin1(path), empty);
        // The daily mix answers with an object holding blocks, not with a bare array, so it needs
        // its own empty form.
        rig.fake->setAnswer(kDailyMix, json::parse(R"({"code":200,"data":{"blocks":[]}})"));
        NetEaseMusicHomeProvider home;
        co_await home.loadHomeData();
        VH_CO_VERIFY(home.recommendPlaylists().isEmpty());
        VH_CO_VERIFY(home.heartSongs().isEmpty());
        VH_CO_VERIFY(home.artists().isEmpty());
        VH_CO_VERIFY(home.toplists().isEmpty());
        VH_CO_VERIFY(home.albumCards().isEmpty());
        VH_CO_VERIFY(home.radarCards().isEmpty());
        // The built-in entries remain even now, so a filled quick list alone must not count as
        // content.
        VH_CO_COMPARE(home.quickCards().size(), 3);
        VH_CO_COMPARE(home.errorMessage(), std::optional<QString>(QStringLiteral("No content to display, please try again later")));
        VH_CO_VERIFY(!home.isLoading());
        // One quick card of the service's own is content.
        rig.fake->setAnswer(kDailyMix, json::parse(R"({"code":200,"data":{"blocks":[{"resourceType":"fm","resourceId":"r1"}]}})"));
        // The other sections are still empty, so the single fm block is what removes the error
        // text.
        co_await home.loadHomeData();
        VH_CO_COMPARE(home.errorMessage(), std::nullopt);
    }

    // Two loads overlapping: the newer one's results stay, the older one's are dropped.
    void overlappingHomeLoads() { VH_RUN_CORO(overlappingHomeLoadsBody()); }
    QCoro::Task<> overlappingHomeLoadsBody()
    {
        int radarCalls = 0;
        // Numbers the answers in the order they are given. The lambda holds radarCalls by
        // reference, so both loads have to finish inside this body.
        rig.fake->setHandler(kRadar, [&](const Call &) {
            ++radarCalls;
            return json{{"code", 200}, {"data", json::array({{{"id", "rd_call" + std::to_string(radarCalls)}, {"name", "R"}}})}};
        });
        // The first daily mix request is held back and the second is not, which lets the newer
        // load overtake the older one.
        rig.fake->setDelays(kDailyMix, {900, 0});
        NetEaseMusicHomeProvider home;
        QSignalSpy changes(&home, &NetEaseMusicHomeProvider::changed);
        // A QCoro task starts running when it is called, so this load is already under way while
        // the loop below polls for its request.
        auto older = home.loadHomeData();
        // The newer load starts once the older one's first request is held at the service.
        while (rig.fake->calls(kDailyMix).isEmpty())
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        auto newer = home.loadHomeData();
        co_await std::move(newer);
        // The older load is still waiting for its daily mix, so the newer one is first to ask for
        // the radar and gets rd_call1.
        VH_CO_COMPARE(ids(home.radarCards()), QStringLiteral("rd_call1"));
        // Remembers the signal count so that the end of the older load can be shown to emit
        // nothing.
        const qsizetype seen = changes.size();
        co_await std::move(older);
        // The older load did go on and fetch rd_call2. Its answer is thrown away on arrival, not
        // prevented, which is why the list must still read rd_call1.
        VH_CO_COMPARE(radarCalls, 2);
        VH_CO_COMPARE(ids(home.radarCards()), QStringLiteral("rd_call1"));
        VH_CO_COMPARE(changes.size(), seen);
        VH_CO_VERIFY(!home.isLoading());
    }

    // Each row is a whole answer, because the readers must find the value both inside data and
    // beside it, under either qualityKey or preference.
    void qualityReaders_data()
    {
        QTest::addColumn<json>("answer");
        QTest::addColumn<QString>("expected"); // wire value or empty for none
        QTest::newRow("dolby_first") << json::parse(R"({"data":{"qualityKey":"dolby_first"}})") << QStringLiteral("dolby");
        // A qualityKey of spaces counts as absent, so the search goes on to the preference outside
        // data.
        QTest::newRow("preference at top") << json::parse(R"({"data":{"qualityKey":" "},"preference":"master_first"})") << QStringLiteral("jymaster");
        // Case and the hyphen are both ignored when names are matched.
        QTest::newRow("hi-res") << json::parse(R"({"qualityKey":"Hi-Res"})") << QStringLiteral("hires");
        QTest::newRow("MASTER") << json::parse(R"({"data":{"preference":"MASTER"}})") << QStringLiteral("jymaster");
        // A name that is present but unknown ends the search with no result; the valid preference
        // beside data is not used in its place.
        QTest::newRow("unknown") << json::parse(R"({"data":{"qualityKey":"ultra"},"preference":"dolby_first"})") << QString();
        QTest::newRow("not a map") << json::parse(R"([1,2])") << QString();
    }
    void qualityReaders()
    {
        QFETCH(json, answer);
        QFETCH(QString, expected);
        const std::optional<Pref> got = Quality::fromResponse(answer);
        // No preference is written as an empty string, so both outcomes fit one text column.
        QCOMPARE(got ? Quality::wireValue(*got) : QString(), expected);
    }

    // The result keeps the order of the answer and holds each quality once. In the first case
    // "ultra" and null are skipped and "DOLBY" repeats dolby, so five entries become two.
    void supportedReader()
    {
        QCOMPARE(Quality::supportedFromResponse(json::parse(R"({"data":{"supportedQualities":["dolby","jymaster","ultra",null,"DOLBY"]}})")),
                 (Prefs{Pref::dolby, Pref::jymaster}));
        // The list beside data is read when data has none.
        QCOMPARE(Quality::supportedFromResponse(json::parse(R"({"data":{},"supportedQualities":["sky"]})")), (Prefs{Pref::sky}));
        QVERIFY(Quality::supportedFromResponse(json::parse(R"({"data":{"supportedQualities":[]}})")).isEmpty());
        // A single string is not accepted as a list of one.
        QVERIFY(Quality::supportedFromResponse(json::parse(R"({"data":{"supportedQualities":"dolby"}})")).isEmpty());
        QVERIFY(Quality::supportedFromResponse(std::nullopt).isEmpty());
        QCOMPARE(Quality::toString(Pref::jyeffect), QStringLiteral("NetEasePlaybackQualityPreference.jyeffect"));
        // Pins the enumerator's number, so adding or moving a value ahead of jymaster fails here.
        QCOMPARE(int(Pref::jymaster), 8);
    }

    // The Mine load reads the profile, the counters and the player's quality together.
    void mineLoad() { VH_RUN_CORO(mineLoadBody()); }
    QCoro::Task<> mineLoadBody()
    {
        player().qualityKey = QStringLiteral("hires");
        // Includes a name and a null that the reader must drop, which leaves hires and dolby in
        // that order.
        player().supportedQualities = json::parse(R"(["hires","dolby","ultra",null])");
        NetEaseMineProvider mine;
        co_await mine.loadMineData();
        VH_CO_COMPARE(mine.errorMessage(), std::nullopt);
        VH_CO_COMPARE(mine.profile().nickname, QStringLiteral("Lena"));
        VH_CO_COMPARE(mine.summary().likedSongCount, 128);
        VH_CO_COMPARE(mine.playbackQualityPreference(), Pref::hires);
        VH_CO_COMPARE(mine.supportedPlaybackQualities(), (Prefs{Pref::hires, Pref::dolby}));

        // An empty list keeps the set; the answer beside code reads the same.
        player().qualityAtTopLevel = true;
        player().qualityKey = QStringLiteral("dolby");
        player().supportedQualities = json::array();
        co_await mine.loadMineData();
        // The preference moves to dolby while the supported set stays, so the two values from one
        // answer are stored independently.
        VH_CO_COMPARE(mine.playbackQualityPreference(), Pref::dolby);
        VH_CO_COMPARE(mine.supportedPlaybackQualities(), (Prefs{Pref::hires, Pref::dolby}));
        // Sends JSON null instead of an empty array; it must keep the held set in the same way.
        player().supportedQualities = nullptr;
        co_await mine.loadMineData();
        VH_CO_COMPARE(mine.supportedPlaybackQualities(), (Prefs{Pref::hires, Pref::dolby}));

        // One read failing stores nothing.
        rig.fake->setFailure(kProfile, 500, QStringLiteral("profile down"));
        // The player now offers hires, yet dolby must remain. This shows that nothing from the
        // player is stored when the profile read fails.
        player().qualityKey = QStringLiteral("hires");
        co_await mine.loadMineData();
        VH_CO_COMPARE(mine.errorMessage(), std::optional<QString>(QStringLiteral("Failed to load playlist: profile down")));
        VH_CO_COMPARE(mine.playbackQualityPreference(), Pref::dolby);
        VH_CO_COMPARE(mine.profile().nickname, QStringLiteral("Lena"));
    }

    void overlappingMineLoads() { VH_RUN_CORO(overlappingMineLoadsBody()); }
    // The older load's profile request is delayed, so the newer load finishes first and sets
    // "Newer". When the older answer arrives with "Older", it must be dropped.
    QCoro::Task<> overlappingMineLoadsBody()
    {
        // Answered after the delay, so the request is told apart by its own signature.
        rig.fake->setHandler(kProfile, [this](const Call &call) {
            // A counter would number the calls in the order they are answered, and here the second
            // request is answered first. Comparing signatures with the first recorded call
            // identifies the older request whatever the order.
            const bool first = call.value(QStringLiteral("sign")) == rig.fake->calls(kProfile).first().value(QStringLiteral("sign"));
            return json{{"code", 200}, {"data", {{"nickname", first ? "Older" : "Newer"}}}};
        });
        rig.fake->setDelays(kProfile, {900, 0});
        NetEaseMineProvider mine;
        auto older = mine.loadMineData();
        // Waits until the older request is recorded at the service; otherwise the two could arrive
        // in either order and the delays would fall on the wrong load.
        while (rig.fake->calls(kProfile).isEmpty())
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        co_await mine.loadMineData();
        VH_CO_COMPARE(mine.profile().nickname, QStringLiteral("Newer"));
        co_await std::move(older);
        VH_CO_COMPARE(mine.profile().nickname, QStringLiteral("Newer"));
    }

    // The change counts only when the player echoes it; guards answer without a request.
    void qualityChange() { VH_RUN_CORO(qualityChangeBody()); }
    // Walks one provider through a sequence in which each step depends on the preference left by
    // the step before, so the order of the blocks matters.
    QCoro::Task<> qualityChangeBody()
    {
        // No load runs here, so the test rests on the provider's initial values: dolby is current,
        // jymaster may be chosen and sky may not.
        NetEaseMineProvider mine;
        // The current preference and one outside the set: no request.
        VH_CO_VERIFY(co_await mine.setPlaybackQualityPreference(Pref::dolby));
        // A quality outside the set answers false, whereas choosing the current one answers true;
        // neither reaches the player.
        VH_CO_VERIFY(!(co_await mine.setPlaybackQualityPreference(Pref::sky)));
        VH_CO_VERIFY(player().qualitySets.isEmpty());

        // Not awaited yet, so the request is still open while the next checks run. The updating
        // flag must already be set by the time the call returns.
        auto first = mine.setPlaybackQualityPreference(Pref::jymaster);
        VH_CO_VERIFY(mine.isUpdatingPlaybackQuality());
        // A second choice while one is being sent is ignored.
        VH_CO_VERIFY(co_await mine.setPlaybackQualityPreference(Pref::dolby));
        VH_CO_VERIFY(co_await std::move(first));
        VH_CO_COMPARE(mine.playbackQualityPreference(), Pref::jymaster);
        VH_CO_VERIFY(!mine.isUpdatingPlaybackQuality());
        // One recorded change in total shows that the choice of dolby made in between was never
        // sent, even though it answered true.
        VH_CO_COMPARE(player().qualitySets.size(), 1);
        VH_CO_COMPARE(player().qualitySets.first().at("qualityKey"), json("jymaster"));

        using Mode = devicesim::SimBridges::NetEase::QualitySet;
        player().qualitySet = Mode::noEcho;
        // An answer without the echo is a failure, and jymaster stays: the new value is not shown
        // before the player confirms it.
        VH_CO_VERIFY(!(co_await mine.setPlaybackQualityPreference(Pref::dolby)));
        VH_CO_COMPARE(mine.playbackQualityPreference(), Pref::jymaster);
        player().qualitySet = Mode::refuse;
        VH_CO_VERIFY(!(co_await mine.setPlaybackQualityPreference(Pref::dolby)));
        VH_CO_COMPARE(mine.playbackQualityPreference(), Pref::jymaster);
        // This form of answer counts as success, so dolby, which failed twice above, is now
        // stored.
        player().qualitySet = Mode::codeOne;
        VH_CO_VERIFY(co_await mine.setPlaybackQualityPreference(Pref::dolby));
        VH_CO_COMPARE(mine.playbackQualityPreference(), Pref::dolby);
    }
};

VH_TEST_CLASS(NetEaseStateTest)
#include "netease_state_test.moc"

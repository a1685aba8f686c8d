/*
 * Checks the now playing snapshot in three steps: reading it from JSON, fetching it over HTTP from
 * a simulated device, and applying it to a MusicProvider. The pure reader tests go through read(),
 * which supplies fixed request times and a device address. The HTTP tests share one simulator for
 * the whole class, so playback state carries over from test to test and each sets what it relies
 * on. applyPoll() feeds a fetched snapshot to the provider in a fixed order of calls.
 */
#include "music_provider_test_support.h"

#include "data/models/now_playing_snapshot.h"
#include "data/services/device_clients.h"
#include "device_simulator.h"
#include "sim_now_playing_routes.h"
#include "sim_playback_routes.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace mptest;

namespace {

const QString kMusicProviderSnapshotHost = QStringLiteral("127.0.0.220");

NowPlayingSnapshot read(const char *json, const QString &ip = QStringLiteral("10.0.0.9"))
{
    // The times 1300 and 1000 are fixed so that derived values can be checked exactly, and ip is
    // the host that root-relative artwork paths are completed with.
    return NowPlayingSnapshot::fromJson(quoted(json), 1300, 1000, ip);
}

// What the root state's poll does with one snapshot.
void applyPoll(MusicProvider &p, const NowPlayingSnapshot &s)
{
    // The order matters to the outcome: the contract and the audio format go in first, then the
    // source is prepared, then one of the two syncs takes the track, and progress comes last, when
    // the provider already knows which song it belongs to.
    p.applyNowPlayingV2Contract(s);
    p.updateOutputAudioInfo(int(s.outputSampleRate), int(s.outputChannels), int(s.outputBitDepth), s.outputFormat);
    const Json progress = s.toProgressMap();
    // The progress map has to hold packageName as a string: operator[] on a const map adds no
    // missing key, and get throws for another type.
    const QString package = QString::fromStdString(progress["packageName"].get<std::string>());
    p.prepareForAuthoritativeHttpPlaybackSource(s.artist, s.toMusicModel(), s.mediaId, package, s.title);
    const std::optional<MusicModel> model = s.toMusicModel();
    // The third-party sync is offered the snapshot first. The local sync runs only when that call
    // returns false and the snapshot yields a model, so an inactive snapshot without a model never
    // reaches it.
    if (!p.syncThirdPartyPlaybackSnapshotFromHttp(s.album, s.artist, model, s.durationMs, s.mediaId, s.mediaIdentity,
                                                  package, s.title)
        && model)
        p.syncCurrentPlayingMusicFromHttp(*model, s.clientRequestStartedAtElapsedMs);
    p.updateRealTimeProgress(s.positionMs, s.durationMs, s.isPlaying, s.artist, s.mediaId, package, s.title, true);
}

} // namespace

class MusicProviderSnapshotTest : public QObject {
    Q_OBJECT

    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    DeviceClients &api = DeviceClients::instance();

    QCoro::Task<> readsTheSimulatorsSnapshotBody()
    {
        devicesim::SimPlayback &p = m_sim->playback();
        p.queue = {0, 1, 2};
        p.currentIndex = 0;
        p.seek(4000);
        p.setPlaying(true);
        // The padded host has to be trimmed by the client; the artwork check below expects the
        // address without spaces.
        const std::optional<NowPlayingSnapshot> first = co_await api.playback().getNowPlayingV2(QStringLiteral(" 127.0.0.220 "));
        VH_CO_VERIFY(first.has_value());
        VH_CO_COMPARE(first->title, m_sim->library().songs().at(0).title);
        // The player is running, so the position may have moved past 4000 by the time of the
        // reply; only a lower bound holds.
        VH_CO_VERIFY(first->positionMs >= 4000);
        VH_CO_VERIFY(first->clientResponseReceivedAtElapsedMs >= first->clientRequestStartedAtElapsedMs);
        VH_CO_VERIFY(first->artworkUrl.startsWith(QStringLiteral("http://127.0.0.220:5000/music/cover")));
        VH_CO_COMPARE(first->capabilities.supportedPlayModes, QList<int>({0, 1, 2, 3}));

        // A change of what plays moves the revision; the same state keeps it.
        const std::optional<NowPlayingSnapshot> same = co_await api.playback().getNowPlayingV2(kMusicProviderSnapshotHost);
        // Playback went on between the two requests, so an equal revision shows that a moving
        // position alone does not raise it.
        VH_CO_COMPARE(same->snapshotRevision, first->snapshotRevision);
        p.setPlaying(false);
        const std::optional<NowPlayingSnapshot> paused = co_await api.playback().getNowPlayingV2(kMusicProviderSnapshotHost);
        VH_CO_COMPARE(paused->snapshotRevision, first->snapshotRevision + 1);
        VH_CO_VERIFY(!paused->isPlaying);

        // The end of a track moves the player on to the next entry.
        p.seek(m_sim->library().songs().at(0).durationMs + 1500);
        p.setPlaying(true);
        const std::optional<NowPlayingSnapshot> next = co_await api.playback().getNowPlayingV2(kMusicProviderSnapshotHost);
        VH_CO_COMPARE(next->title, m_sim->library().songs().at(1).title);
        VH_CO_VERIFY(next->positionMs >= 1500 && next->positionMs < 3000);
    }

    QCoro::Task<> failedRepliesGiveNoneBody()
    {
        // A host of blanks only gives no snapshot.
        VH_CO_VERIFY(!(co_await api.playback().getNowPlayingV2(QStringLiteral("  "))).has_value());
        // A code of 0 is refused even though the body carries a track; the next body is valid JSON
        // but an array instead of an object, and is refused too.
        m_sim->nowPlaying().scriptedBody = QByteArray(R"({"code":0,"track":{"title":"x"}})");
        VH_CO_VERIFY(!(co_await api.playback().getNowPlayingV2(kMusicProviderSnapshotHost)).has_value());
        m_sim->nowPlaying().scriptedBody = QByteArray("[1,2]");
        VH_CO_VERIFY(!(co_await api.playback().getNowPlayingV2(kMusicProviderSnapshotHost)).has_value());
        // A code sent as text counts like the number 200, so this reply is read and its position
        // of 7 arrives.
        m_sim->nowPlaying().scriptedBody = QByteArray(R"({"code":"200","playback":{"positionMs":7}})");
        const auto textCode = co_await api.playback().getNowPlayingV2(kMusicProviderSnapshotHost);
        VH_CO_VERIFY(textCode.has_value());
        VH_CO_COMPARE(textCode->positionMs, qint64(7));
        m_sim->setProfile(devicesim::CapabilityProfile::Legacy);
        VH_CO_VERIFY(!(co_await api.playback().getNowPlayingV2(kMusicProviderSnapshotHost)).has_value());
        // The simulator is shared with the other tests, so the V2 profile has to be put back after
        // the legacy case.
        m_sim->setProfile(devicesim::CapabilityProfile::V2);
        devicesim::Fault broken = devicesim::Fault::withStatus(503, "{}");
        // Limits the fault to one request, so it is used up here and does not reach later tests.
        broken.remaining = 1;
        m_sim->setFault(QStringLiteral("/music/now_playing/v2"), broken);
        VH_CO_VERIFY(!(co_await api.playback().getNowPlayingV2(kMusicProviderSnapshotHost)).has_value());
    }

    // Scripted revisions arrive out of order; a restarted service counts from the start again.
    QCoro::Task<> revisionsPerServiceInstanceBody()
    {
        devicesim::SimNowPlaying &np = m_sim->nowPlaying();
        // The client hands on each revision as it came, 9 then 7 then 7; it neither sorts nor
        // drops a reply that is older than or equal to the last one.
        np.scriptedRevisions = {9, 7, 7};
        const auto a = co_await api.playback().getNowPlayingV2(kMusicProviderSnapshotHost);
        const auto b = co_await api.playback().getNowPlayingV2(kMusicProviderSnapshotHost);
        const auto c = co_await api.playback().getNowPlayingV2(kMusicProviderSnapshotHost);
        VH_CO_COMPARE(a->snapshotRevision, qint64(9));
        VH_CO_COMPARE(b->snapshotRevision, qint64(7));
        VH_CO_COMPARE(c->snapshotRevision, qint64(7));
        np.restartService(QStringLiteral("svc-2"));
        // Toggles from whatever state earlier tests left, so that something does change after the
        // restart. The revision is then 1 under the new instance id, which means revisions can
        // only be compared within one serviceInstanceId.
        m_sim->playback().setPlaying(!m_sim->playback().playing);
        const auto d = co_await api.playback().getNowPlayingV2(kMusicProviderSnapshotHost);
        VH_CO_COMPARE(d->serviceInstanceId, QStringLiteral("svc-2"));
        VH_CO_COMPARE(d->snapshotRevision, qint64(1));
    }

    // Poll, apply, and see the provider follow the player's track change.
    QCoro::Task<> providerFollowsThePlayerBody()
    {
        devicesim::SimPlayback &p = m_sim->playback();
        // Queue entries are indexes into the song library, while currentIndex is a position in the
        // queue. Position 0 is therefore library song 3 and position 1 is song 4, and mixing up
        // the two would show as a wrong title.
        p.queue = {3, 4};
        p.currentIndex = 0;
        p.seek(10000);
        p.setPlaying(true);
        MusicProvider provider;
        std::optional<NowPlayingSnapshot> s = co_await api.playback().getNowPlayingV2(kMusicProviderSnapshotHost);
        VH_CO_VERIFY(s.has_value());
        applyPoll(provider, *s);
        VH_CO_VERIFY(provider.currentMusic().has_value());
        VH_CO_COMPARE(provider.currentMusic()->displayTitle(), m_sim->library().songs().at(3).title);
        VH_CO_VERIFY(provider.isPlaying());
        VH_CO_VERIFY(provider.currentPositionMs() >= 10000);
        VH_CO_COMPARE(provider.controlMetadataKeySource(), QStringLiteral("com.velmora.vlmplayer"));

        p.currentIndex = 1;
        p.seek(0);
        // The index was written directly, so the track change is counted by hand as well.
        ++p.trackChanges;
        s = co_await api.playback().getNowPlayingV2(kMusicProviderSnapshotHost);
        applyPoll(provider, *s);
        VH_CO_COMPARE(provider.currentMusic()->displayTitle(), m_sim->library().songs().at(4).title);
        // The first snapshot left the position at 10000 or more, so a value below 5000 proves that
        // the old song's position was not kept.
        VH_CO_VERIFY(provider.currentPositionMs() < 5000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kMusicProviderSnapshotHost);
        config.songs = 12;
        // Switches the simulated device to offering the V2 snapshot that the HTTP tests ask for.
        config.features = {QStringLiteral("httpNowPlayingV2")};
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }
    void cleanupTestCase() { m_sim.reset(); }

    void readerFallbacks()
    {
        // The top-level current is a fallback for playback.positionMs: it is used when the nested
        // value is missing, loses to a readable one (2000 over 1000), and steps in again when the
        // nested one is no number. Padded text such as '  300 ' still reads as 300.
        QCOMPARE(read("{'current':1000}").positionMs, qint64(1000));
        QCOMPARE(read("{'current':1000,'playback':{'positionMs':2000}}").positionMs, qint64(2000));
        QCOMPARE(read("{'playback':{'positionMs':'x'},'current':'  300 '}").positionMs, qint64(300));
        // A mode outside the known range gives no value instead of being clamped, while the text
        // '2' is read as 2.
        QCOMPARE(read("{'playMode':5}").playMode, std::optional<int>());
        QCOMPARE(read("{'playMode':'2'}").playMode, std::optional<int>(2));
        // A readable active decides alone, so '0' beats hasActivePlayback being true. Text such as
        // 'maybe' is skipped and the next key decides.
        QVERIFY(!read("{'active':'0','hasActivePlayback':true}").hasActivePlayback);
        QVERIFY(read("{'active':'maybe','hasActivePlayback':1}").hasActivePlayback);
        // The word null, once trimmed, counts as no title, so the metadata key supplies it.
        QCOMPARE(read("{'track':{'title':'  null '},'metadata_key_title':'Real'}").title, QStringLiteral("Real"));
        // A track that is not an object is passed over, and the media id comes from the top level.
        QCOMPARE(read("{'track':'not a map','mediaId':'m1'}").mediaId, QStringLiteral("m1"));
        // The unreadable trackId gives way to cue_track_id, whose fraction is cut off: 4.9 becomes
        // 4.
        QCOMPARE(read("{'track':{'trackId':'x','cue_track_id':4.9}}").trackId, std::optional<qint64>(4));
    }

    void readerAudioAndArtwork_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("rate");
        QTest::addColumn<QString>("artwork");
        // A small rate is taken as kHz, so 44.1 becomes 44100. An absolute artwork address is left
        // as it is.
        QTest::newRow("khz") << "{'sourceAudio':{'sampleRate':44.1},'track':{'artworkUrl':'https://c.example/a.jpg'}}"
                             << qint64(44100) << "https://c.example/a.jpg";
        // Rates in text are read too, and 96000 is already in Hz. A path that starts with a slash
        // is completed with the device address and port 5000.
        QTest::newRow("hz text") << "{'sourceAudio':{'sampleRate':'96000'},'artworkUrl':'/music/cover?path=a'}"
                                 << qint64(96000) << "http://10.0.0.9:5000/music/cover?path=a";
        // A rate of zero means no rate, which the test shows as -1. A bare file name is no usable
        // artwork address and gives an empty string.
        QTest::newRow("zero") << "{'sourceAudio':{'sampleRate':0},'metadata_key_art':'cover.jpg'}" << qint64(-1) << "";
        QTest::newRow("integer hz wins") << "{'sourceAudio':{'sampleRateHz':48000,'sampleRate':44.1}}" << qint64(48000) << "";
    }
    void readerAudioAndArtwork()
    {
        QFETCH(QString, json);
        QFETCH(qint64, rate);
        QFETCH(QString, artwork);
        const NowPlayingSnapshot s = read(json.toUtf8().constData());
        QCOMPARE(s.sourceSampleRateHz.value_or(-1), rate);
        QCOMPARE(s.artworkUrl, artwork);
    }

    void capabilitiesAndDerivedValues()
    {
        // Of the list, 3 and '1' are kept in the order given, the second 1 is dropped as a
        // duplicate, and 7 and 'x' are not accepted. Capability flags may be text or numbers, and
        // one that is absent, like canPlay, is false.
        const NowPlayingSnapshot s = read("{'supportedPlayModes':[3,'1',1,7,'x'],'capabilities':{'canNext':'true','canFavorite':1}}");
        QCOMPARE(s.capabilities.supportedPlayModes, QList<int>({3, 1}));
        QVERIFY(s.capabilities.canNext && s.capabilities.canFavorite && !s.capabilities.canPlay);
        // The observation time is the midpoint between request and response: 1000 + (1300 - 1000)
        // / 2 = 1150.
        QCOMPARE(s.clientObservationElapsedMs(), qint64(1150));

        const NowPlayingSnapshot a = read("{'serviceInstanceId':'s','controlContextId':'c1','track':{'title':'T','artist':'A'}}");
        const NowPlayingSnapshot b = read("{'serviceInstanceId':'s','controlContextId':'c2','track':{'title':'T','artist':'A'}}");
        // An absent part stays as an empty slot between its separators. The control context is
        // part of the id, so the same song in another context is a different timeline.
        QCOMPARE(a.timelineId(), QStringLiteral("s|c1||T|A"));
        QVERIFY(a.timelineId() != b.timelineId());
        const Json map = a.toProgressMap();
        QCOMPARE(map["metadata_key_title"].get<std::string>(), std::string("T"));
        QVERIFY(map["isNowPlayingV2"].get<bool>());
    }

    void toMusicModelBuildsProviderPaths()
    {
        // An inactive snapshot yields no model, even with a title.
        QVERIFY(!read("{'active':false,'track':{'title':'T'}}").toMusicModel());
        const auto kugou = read("{'active':true,'source':{'packageName':'com.velmora.kugouhifi'},'track':{'mediaId':'a b','title':'T','favorite':true}}")
                               .toMusicModel();
        // For another app the path is built from the package and the percent-encoded media id, so
        // 'a b' becomes a%20b, while sourceId keeps the raw text.
        QCOMPARE(kugou->path(), QStringLiteral("external_com.velmora.kugouhifi:a%20b"));
        QCOMPARE(kugou->sourceId(), QStringLiteral("a b"));
        QCOMPARE(kugou->isFavorite(), std::optional<qint64>(1));
        const auto local = read("{'active':true,'source':{'kind':'local'},'track':{'mediaId':'/m/x.flac','title':'X','trackId':2}}")
                               .toMusicModel();
        // For a local source the media id is itself the file path and is used unchanged.
        QCOMPARE(local->path(), QStringLiteral("/m/x.flac"));
        QCOMPARE(local->trackId(), std::optional<qint64>(2));
        // An absent favorite stays unset, which is distinct from a stored value; true was stored
        // as 1 above.
        QVERIFY(!local->isFavorite());
    }

    void readsTheSimulatorsSnapshot() { VH_RUN_CORO(readsTheSimulatorsSnapshotBody()); }
    void failedRepliesGiveNone() { VH_RUN_CORO(failedRepliesGiveNoneBody()); }
    void providerFollowsThePlayer() { VH_RUN_CORO(providerFollowsThePlayerBody()); }
    void revisionsPerServiceInstance() { VH_RUN_CORO(revisionsPerServiceInstanceBody()); }
};

VH_TEST_CLASS(MusicProviderSnapshotTest)
#include "music_provider_snapshot_test.moc"

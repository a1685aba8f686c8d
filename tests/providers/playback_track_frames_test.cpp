/*
 * Drives a MusicProvider through a simulated device and checks what it then shows as the current
 * track. Frames are built as JSON by the helper functions, broadcast by the simulator, received by
 * a WebSocketService on a loopback connection and read back through the provider's getters. The
 * connection is opened once and shared, while the provider is built anew for each test, so
 * displayed tracks, favourites and timers do not carry over. Time rules are exercised with two
 * hand-moved clocks instead of sleeping; the one real timer, for the Apple Music confirmation, is
 * shortened in its test.
 */
#include "data/models/third_party_music_info.h"
#include "data/services/websocket_service.h"
#include "providers/music_provider.h"

#include "device_simulator.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimer>
#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

#include <memory>

using Json = nlohmann::ordered_json;

namespace {

// The simulator binds to this address and the client connects to the same one, so the two uses
// must change together.
const QString kPlaybackTrackFramesHost = QStringLiteral("127.0.0.230");

// Builds a frame in the device player's own form. Keys in extra are merged last, so they replace
// defaults of the same name as well as adding new ones. Tests that pass no duration rely on the
// 200000 ms here, which the provider reports as 200.0 s.
Json vlm(const char *title, Json extra = Json::object())
{
    Json j = {{"type", "hirdPartyMusicTypeVLM"}, {"title", title}, {"artist", "Singer"}, {"durationMs", 200000}};
    j.update(extra);
    return j;
}

// Same merge rule as vlm(), but with the message type used for app frames. The provider treats the
// two types differently, so a test has to pick the builder by the path it wants to exercise.
Json app(const char *title, Json extra = Json::object())
{
    Json j = {{"type", "hirdPartyMusicType"}, {"title", title}, {"artist", "Singer"}, {"durationMs", 180000}};
    j.update(extra);
    return j;
}

// An app-type frame that names its source app and song id. The id is what ties the frame to
// favourite flags set for that song, so tests on favourites vary it and the title together.
Json kugouFrame(const char *title, const char *songId, Json extra = Json::object())
{
    Json j = {{"type", "hirdPartyMusicType"}, {"title", title},           {"artist", "Singer"},
              {"durationMs", 200000},        {"metadata_key_source", "com.velmora.kugouhifi"},
              {"songId", songId},            {"format", "flac"},          {"bitDepth", 24}};
    j.update(extra);
    return j;
}

// Carries just a state and a song id by default, with no title or artist, so a test can check what
// the provider does when a state message brings nothing to display.
Json appleState(const char *state, const char *songId, Json extra = Json::object())
{
    Json j = {{"type", "appleMusicPlaybackState"}, {"state", state}, {"songId", songId}};
    j.update(extra);
    return j;
}

} // namespace

// Track frames, Apple Music states and trial-clip messages pushed by the simulator over the real WebSocket.
class PlaybackTrackFramesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // Lives for the whole run. Each provider is given it as a raw pointer, so it has to outlive
    // every m_music.
    std::unique_ptr<WebSocketService> m_service;
    std::unique_ptr<MusicProvider> m_music;
    // The wall clock and the monotonic clock handed to the provider. They stand still unless
    // advance() moves them, so pushes without an advance in between happen at the same instant for
    // the provider, however long the socket takes.
    QDateTime m_now;
    qint64 m_elapsed = 0;

    // Sends one message and waits until the provider has handled it.
    bool push(const QString &text)
    {
        // The spy must exist before the broadcast. The reply to the push comes through the event
        // loop that wait() runs, and the wait gives up after 3 s and returns false, which is why
        // callers wrap push() in QVERIFY.
        QSignalSpy received(m_service.get(), &WebSocketService::messageReceived);
        m_sim->broadcast(text);
        return received.wait(3000);
    }
    // dump() yields UTF-8, which fromStdString expects, so non-ASCII titles survive the trip.
    bool push(const Json &message) { return push(QString::fromStdString(message.dump())); }
    // Moves both clocks by the same amount, so a rule holds whichever clock the provider measures
    // it with. It does not run the event loop and does not make a QTimer fire.
    void advance(qint64 ms)
    {
        m_now = m_now.addMSecs(ms);
        m_elapsed += ms;
    }
    // Dereferences without a check, so it may only be used once the provider has a track. Tests
    // that expect none ask thirdPartyMusicInfo() directly.
    const ThirdPartyMusicInfo &info() const { return *m_music->thirdPartyMusicInfo(); }

private Q_SLOTS:
    void initTestCase() { VH_RUN_CORO(connectTask()); }
    // A coroutine because connecting is awaited; initTestCase() runs it to its end before the
    // first test. The simulator has to be listening before the client connects.
    QCoro::Task<> connectTask()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kPlaybackTrackFramesHost);
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        VH_CO_VERIFY2(m_sim->start(&error), qPrintable(error));
        m_service = std::make_unique<WebSocketService>();
        // Without this a lost connection could come back by itself in the middle of a test instead
        // of showing up as a failed push.
        m_service->setAutoReconnectEnabled(false);
        VH_CO_VERIFY(co_await m_service->connect(QStringLiteral("ws://%1:5100").arg(kPlaybackTrackFramesHost)));
    }
    void cleanupTestCase()
    {
        // Teardown runs against the order of dependence: the provider uses the service and the
        // service talks to the simulator, so the provider goes first and the simulator last.
        m_music.reset();
        m_service->dispose();
        m_service.reset();
        m_sim.reset();
    }
    void init()
    {
        // Fixed start values make each test independent of the real time and of the tests before
        // it. The monotonic clock starts well above zero so that tests can pass earlier moments,
        // such as m_elapsed - 60'000, without going negative.
        m_now = QDateTime::fromMSecsSinceEpoch(1'750'000'000'000);
        m_elapsed = 1'000'000;
        MusicProvider::Clocks clocks;
        // The lambdas read the members when called, not when created, so a later advance() is
        // visible to the provider at once.
        clocks.now = [this] { return m_now; };
        clocks.elapsedMs = [this] { return m_elapsed; };
        m_music = std::make_unique<MusicProvider>(nullptr, m_service.get(), clocks);
    }
    // Dropping the provider here keeps it from reacting to messages that the next test sends over
    // the shared service.
    void cleanup() { m_music.reset(); }

    void devicePlayerSourcesAndCdDefaults()
    {
        QVERIFY(push(vlm("Renderer", {{"source", "dlna"}, {"metadata_key_source", "DLNA"}})));
        QVERIFY(m_music->thirdPartyMusicInfo());
        // The reported source is kept as sent, while the metadata key "DLNA" is mapped to the
        // device player's app id. Both are checked because actualSource() must still name dlna.
        QCOMPARE(*info().source, QStringLiteral("dlna"));
        QCOMPARE(*info().metadataKeySource, QStringLiteral("com.velmora.vlmplayer"));
        QCOMPARE(*info().actualSource(), QStringLiteral("dlna"));
        QVERIFY(m_music->isPlaying());
        QCOMPARE(m_music->duration(), 200.0);

        advance(3000);
        // This frame has no metadata_key_source at all; the key is taken from source, since that
        // names the Kugou app.
        QVERIFY(push(vlm("Kugou on the player", {{"source", "com.velmora.kugouhifi"}})));
        QCOMPARE(*info().metadataKeySource, QStringLiteral("com.velmora.kugouhifi"));

        advance(3000);
        // A CD frame with a bit depth of 0 is shown as 16 bit. The sample rate 44.1 is already in
        // kHz and is printed unchanged.
        QVERIFY(push(vlm("Disc", {{"format", "CD"}, {"sampleRate", 44.1}, {"channels", 2}, {"bitDepth", 0}})));
        QCOMPARE(info().formattedAudioInfo(), QStringLiteral("16bit 44.1kHz 2ch"));
    }

    void repeatsAreThrottledUnlessAtTheEnd()
    {
        const Json frame = vlm("Song", {{"song_path", "/usb/song.flac"}, {"format", "flac"}, {"channels", 2}});
        QVERIFY(push(frame));
        // 20 s of the 200 s track is 10 %. If a repeat were taken for a new start, the percentage
        // would drop to 0, so an unchanged 10.0 after 300 ms and again 2500 ms later shows that
        // the position was left alone.
        m_music->setCurrentPosition(20);
        QCOMPARE(m_music->progressPercentage(), 10.0);
        advance(300);
        QVERIFY(push(frame));
        QCOMPARE(m_music->progressPercentage(), 10.0);
        advance(2500);
        QVERIFY(push(frame));
        QCOMPARE(m_music->progressPercentage(), 10.0);
        // At 96 % the same frame is the track starting again.
        m_music->setCurrentPosition(192);
        // The same 300 ms gap as the first repeat, so only the position explains the different
        // outcome: 192 s of 200 s is near enough to the end for the repeat to count as a restart.
        advance(300);
        QVERIFY(push(frame));
        QCOMPARE(m_music->progressPercentage(), 0.0);
        QCOMPARE(*info().title, QStringLiteral("Song"));
    }

    // Frames for one song differ in how much they carry. What a repeat adds is taken over, here
    // collect and then the trial range, while fields it lacks or describes more poorly must not
    // wipe out what is already known.
    void repeatMergesFavouriteAndKeepsRicherFormat()
    {
        QVERIFY(push(vlm("Song", {{"song_path", "/usb/s.flac"}, {"format", "flac"}, {"channels", 2}, {"bitDepth", 24}})));
        advance(100);
        QVERIFY(push(vlm("Song", {{"song_path", "/usb/s.flac"}, {"format", "flac"}, {"channels", 2}, {"bitDepth", 24},
                                  {"collect", true}})));
        QCOMPARE(info().collect, std::optional<bool>(true));
        advance(100);
        // This repeat has no format, channels or bit depth. The trial end arrives and flac stays.
        QVERIFY(push(vlm("Song", {{"song_path", "/usb/s.flac"}, {"trialBeginMs", 1000}, {"trialEndMs", 31000}})));
        QCOMPARE(info().trialEndMs.value_or(0), 31000);
        QCOMPARE(*info().format, QStringLiteral("flac"));
        advance(2500);
        // Sent 2.5 s after the previous frame, so the richer format is shown to hold beyond quick
        // repeats: "stream" does not replace flac, and the missing bit depth leaves 24 in place.
        QVERIFY(push(vlm("Song", {{"song_path", "/usb/s.flac"}, {"format", "stream"}})));
        QCOMPARE(*info().format, QStringLiteral("flac"));
        QCOMPARE(info().bitDepth.value_or(0), 24);
    }

    void explicitPauseKeepsNewTrackPaused()
    {
        QVERIFY(push(vlm("First")));
        // A pause made through the provider, not reported by the device. The next frame changes
        // the title but must not start playback, so the pause outlives the track change.
        m_music->setPlayingState(false);
        advance(1000);
        QVERIFY(push(vlm("Second")));
        QCOMPARE(*info().title, QStringLiteral("Second"));
        QVERIFY(!m_music->isPlaying());
    }

    // Qt Test runs the test of the same name once for each row, with init() and cleanup() around
    // each run, so every row begins with a fresh provider and no local track.
    void localTrackClearedWhenDevicePlaysAnother_data()
    {
        QTest::addColumn<QString>("localPath");
        QTest::addColumn<int>("localTrack");
        QTest::addColumn<QString>("framePath");
        QTest::addColumn<int>("frameTrack");
        QTest::addColumn<QString>("frameTitle");
        QTest::addColumn<bool>("cleared");
        // Path and title both differ, so the device is playing something else and the local track
        // goes.
        QTest::newRow("other path") << "/usb/a.flac" << 0 << "/usb/b.flac" << 0 << "Other" << true;
        // The path differs but title and artist match, which is enough to keep the local track.
        QTest::newRow("same title other path") << "/usb/a.flac" << 0 << "/usb/b.flac" << 0 << "Song" << false;
        // Tracks of one cue sheet share a file, so the number decides: the local path carries a
        // "#track3" suffix that the frame's path lacks, and 3 against 4 clears the local track
        // although the title is the same.
        QTest::newRow("same cue other track") << "/usb/a.cue#track3" << 3 << "/usb/a.cue" << 4 << "Song" << true;
        // For a Kugou path the track number carries no such weight; 3 against 4 with the same path
        // and title keeps the track.
        QTest::newRow("kugou path other track")
            << "external_com.velmora.kugouhifi:77" << 3 << "external_com.velmora.kugouhifi:77" << 4 << "Song" << false;
    }
    void localTrackClearedWhenDevicePlaysAnother()
    {
        QFETCH(QString, localPath);
        QFETCH(int, localTrack);
        QFETCH(QString, framePath);
        QFETCH(int, frameTrack);
        QFETCH(QString, frameTitle);
        QFETCH(bool, cleared);
        // Title and artist equal the defaults of vlm(), so in rows titled "Song" only path and
        // track number can make the frame look like another track.
        MusicModel::Overrides o;
        o.title = QStringLiteral("Song");
        o.artist = QStringLiteral("Singer");
        o.trackId = localTrack;
        m_music->setCurrentPlayingMusic(MusicModel(QStringLiteral("song"), localPath).copyWith(o));
        // The temporary QByteArray behind constData() lives to the end of this full expression,
        // long enough for vlm() to copy the title into the JSON. Storing the pointer first would
        // leave it dangling.
        QVERIFY(push(vlm(frameTitle.toUtf8().constData(), {{"song_path", framePath.toStdString()}, {"trackId", frameTrack}})));
        QCOMPARE(!m_music->currentMusic().has_value(), cleared);
    }

    void genericDevicePlayerFrameYieldsToRecentAppFrame()
    {
        // An app frame with only a cover still counts as a recent app description.
        QVERIFY(push(Json{{"type", "hirdPartyMusicType"}, {"metadata_key_source", "com.example.radio"},
                          {"coverUrl", "http://h/radio.jpg"}}));
        QVERIFY(!m_music->thirdPartyMusicInfo());
        advance(500);
        // An app-type frame whose metadata key names the device player. It says nothing about
        // which app is playing, so it ranks below the app frame received 500 ms earlier and is not
        // shown.
        const Json generic = app("Generic", {{"metadata_key_source", "com.velmora.vlmplayer"}, {"format", "pcm"}});
        QVERIFY(push(generic));
        QVERIFY(!m_music->thirdPartyMusicInfo());
        // Later, with no detailed device-player frame, the generic frame stands in as a device-player frame.
        advance(2000);
        // Now 2.5 s after the app frame, the identical message is accepted. Only the clock has
        // changed, so it is the age of the app frame that held it back before.
        QVERIFY(push(generic));
        QCOMPARE(*info().title, QStringLiteral("Generic"));
        QCOMPARE(*info().metadataKeySource, QStringLiteral("com.velmora.vlmplayer"));
    }

    void placeholderAppFramesNeedAUsableCover()
    {
        QVERIFY(push(Json{{"type", "hirdPartyMusicType"}, {"title", "Cover only"}}));
        QVERIFY(!m_music->thirdPartyMusicInfo());
        QVERIFY(push(Json{{"type", "hirdPartyMusicType"}, {"title", "Cover"}, {"coverUrl", "external://cover/1"}}));
        QVERIFY(!m_music->thirdPartyMusicInfo());
        QVERIFY(push(Json{{"type", "hirdPartyMusicType"}, {"title", "Cover"}, {"coverUrl", "http://h/1.jpg"}}));
        QCOMPARE(*info().title, QStringLiteral("Cover"));
        // A shown usable cover stays; a better one only replaces an unusable one.
        QVERIFY(push(Json{{"type", "hirdPartyMusicType"}, {"title", "Cover"}, {"coverUrl", "http://h/2.jpg"}}));
        QCOMPARE(*info().artworkUrl, QStringLiteral("http://h/1.jpg"));
        // A different title is another track, so this cover is taken although the one shown was
        // usable.
        QVERIFY(push(Json{{"type", "hirdPartyMusicType"}, {"title", "Next"}, {"coverUrl", "http://h/3.jpg"}}));
        QCOMPARE(*info().title, QStringLiteral("Next"));
    }

    void appFrameWithoutContentClearsTheTrack()
    {
        QVERIFY(push(app("Song", {{"metadata_key_source", "com.example.radio"}})));
        advance(3000);
        // The frame has a source and a song id but no title, artist or cover. It therefore removes
        // the shown track instead of leaving the old one up.
        QVERIFY(push(Json{{"type", "hirdPartyMusicType"}, {"metadata_key_source", "com.example.radio"}, {"songId", "x"}}));
        QVERIFY(!m_music->thirdPartyMusicInfo());
        // A frame without a source of its own takes the last app's, so it is not a placeholder.
        QVERIFY(push(Json{{"type", "hirdPartyMusicType"}, {"title", "Keyed"}}));
        // The same kind of title-only frame shows nothing in
        // placeholderAppFramesNeedAUsableCover(). Here the source remembered from the earlier
        // frames makes the difference, even though the track itself was cleared just before.
        QCOMPARE(*info().metadataKeySource, QStringLiteral("com.example.radio"));
    }

    void kugouFavouriteSurvivesStaleFrames()
    {
        // The flag is set for song 55 before any frame names it. The frame then reports collect as
        // false, and the stored choice wins because the ids match; song 56 has no stored choice,
        // so its own false is shown.
        m_music->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId).updateFavoriteStatus(true, QStringLiteral("55"));
        QVERIFY(push(kugouFrame("Liked", "55", {{"collect", false}})));
        QCOMPARE(info().collect, std::optional<bool>(true));
        advance(3000);
        QVERIFY(push(kugouFrame("Other", "56", {{"collect", false}})));
        QCOMPARE(info().collect, std::optional<bool>(false));

        // A rollback for a flag the user changed again is refused.
        QVERIFY(!m_music->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
            .rollbackFavoriteStatus(false, true, QStringLiteral("55")));
        // The flag held for song 55 is true. A rollback whose first argument is false does not
        // match it and returns false; this one, starting from true, matches and is carried out.
        QVERIFY(m_music->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
            .rollbackFavoriteStatus(true, false, QStringLiteral("55")));
        // After 300 s a snapshot no longer applies.
        m_music->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId).updateFavoriteStatus(true, QStringLiteral("56"));
        advance(300'000);
        // The age is exactly 300 000 ms, and the stored true no longer overrides the frame, so the
        // limit itself already counts as expired. kugouSnapshotAppliesToALaterPreview() covers the
        // other side with 299 000 ms.
        QVERIFY(push(kugouFrame("Other", "56", {{"collect", false}, {"format", "wav"}})));
        QCOMPARE(info().collect, std::optional<bool>(false));
    }

    void kugouTransitionGuardHoldsEarlyPausedReports()
    {
        const QString kugou = QStringLiteral("com.velmora.kugouhifi");
        QVERIFY(push(kugouFrame("First", "1")));
        QVERIFY(m_music->isPlaying());
        advance(3000);
        // A new Kugou track while playing arms the 4 s guard.
        QVERIFY(push(kugouFrame("Second", "2")));
        // One second into the 4 s guard. Both progress reports that follow are made at this same
        // moment, so the second is not let through by the guard running out.
        advance(1000);
        m_music->updateRealTimeProgress(1200, 200000, false, QStringLiteral("Singer"), QStringLiteral("2"), kugou,
                                        QStringLiteral("Second"));
        QVERIFY(m_music->isPlaying());
        // Same song and same paused flag as before, but the position has moved from 1200 to 1600
        // ms. This report is believed and playback stops, although the guard has 3 s left.
        m_music->updateRealTimeProgress(1600, 200000, false, QStringLiteral("Singer"), QStringLiteral("2"), kugou,
                                        QStringLiteral("Second"));
        QVERIFY(!m_music->isPlaying());
    }

    void kugouHandOverAndRollbackFrames()
    {
        // The preview supplies the logical song: id 12345, title and quality. The frame that
        // follows describes the same song only by a cache file whose name contains that id.
        m_music->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
            .showPreview({QStringLiteral("Album"), QStringLiteral("Singer"), QString(), QStringLiteral("DSD"),
                          QStringLiteral("12345"), QStringLiteral("Kugou Title"), 300000});
        // The device player decodes the DSD file of the same song: the logical song stays.
        advance(500);
        QVERIFY(push(vlm("mx12345_hq.dsf", {{"metadata_key_source", "com.velmora.vlmplayer"}, {"source", "local"},
                                            {"song_path", "/cache/mx12345_hq.dsf"}, {"format", "dsd"}, {"bitDepth", 1},
                                            {"bitRate", 5644}, {"sampleRate", 2822400}, {"channels", 2}})));
        // Identity and audio data come from different places after the hand-over. Title, path and
        // source stay those of the Kugou song, while the sample rate is taken from the decoded
        // file, 2822400 Hz becoming 2822.4 kHz.
        QCOMPARE(*info().title, QStringLiteral("Kugou Title"));
        QCOMPARE(*info().songPath, QStringLiteral("external_com.velmora.kugouhifi:12345"));
        QCOMPARE(*info().metadataKeySource, QStringLiteral("com.velmora.kugouhifi"));
        QCOMPARE(info().sampleRateKhz.value_or(0), 2822.4);

        // A late placeholder frame of the previous song, within 5 s, does not roll the display back.
        advance(1000);
        QVERIFY(push(vlm("Previous", {{"metadata_key_source", "com.velmora.kugouhifi"}, {"songId", "999"}, {"format", "pcm"}})));
        QCOMPARE(*info().title, QStringLiteral("Kugou Title"));
        advance(6000);
        // The same message as before, now 7 s after the hand-over and so outside the 5 s window,
        // is accepted as a real change of song.
        QVERIFY(push(vlm("Previous", {{"metadata_key_source", "com.velmora.kugouhifi"}, {"songId", "999"}, {"format", "pcm"}})));
        QCOMPARE(*info().title, QStringLiteral("Previous"));
    }

    void kugouSnapshotAppliesToALaterPreview()
    {
        // The id is given with blanks and no track is shown yet. The flag must be kept under the
        // trimmed id, or the preview for "77" would not find it; 299 s later it is still within
        // its 300 s life.
        m_music->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
            .updateFavoriteStatus(true, QStringLiteral(" 77 "));
        QVERIFY(!m_music->thirdPartyMusicInfo());
        advance(299'000);
        m_music->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
            .showPreview({QString(), QStringLiteral("Singer"), QString(), std::nullopt, QStringLiteral("77"),
                          QStringLiteral("Later")});
        QCOMPARE(info().collect, std::optional<bool>(true));
        // Changing the flag on the shown song must also replace the remembered one. Otherwise the
        // next frame, which still reports true for song 77, would bring the old state back.
        m_music->updateThirdPartyMusicFavoriteStatus(false);
        QCOMPARE(info().collect, std::optional<bool>(false));
        QVERIFY(push(kugouFrame("Later", "77", {{"collect", true}, {"format", "wav"}})));
        QCOMPARE(info().collect, std::optional<bool>(false));
    }

    void libraryFavouriteOverrideOutlivesStaleReports()
    {
        MusicModel::Overrides o;
        o.isFavorite = 0;
        const MusicModel track = MusicModel(QStringLiteral("a"), QStringLiteral("/usb/a.flac")).copyWith(o);
        m_music->setCurrentPlayingMusic(track);
        // The second argument is the moment of the change on the monotonic clock, and the reports
        // below pass the moment their request was sent. Comparing the two decides which side is
        // newer.
        m_music->updateCurrentMusicFavoriteStatus(true, m_elapsed);
        MusicModel::Overrides stale;
        stale.isFavorite = 0;
        // A report whose request left before the change shows the user's flag.
        m_music->updateCurrentMusicAudioMetadata(track.copyWith(stale), m_elapsed - 500);
        // value_or(-1) keeps an absent flag apart from an explicit 0, so a lost flag fails the
        // check too.
        QCOMPARE(m_music->currentMusic()->isFavorite().value_or(-1), 1);
        advance(59'900);
        // The clock stands at 1 059 900 and the change was made at 1 000 000. This request left at
        // 999 900, 100 ms before the change, so the user's flag still holds after 59.9 s.
        m_music->updateCurrentMusicAudioMetadata(track.copyWith(stale), m_elapsed - 60'000);
        QCOMPARE(m_music->currentMusic()->isFavorite().value_or(-1), 1);
        // One that left after it wins and ends the override.
        m_music->updateCurrentMusicAudioMetadata(track.copyWith(stale), m_elapsed - 10);
        QCOMPARE(m_music->currentMusic()->isFavorite().value_or(-1), 0);

        // Kept in a variable because the clock moves on before the report. Exactly 60 000 ms later
        // the override has ended, so the report's 0 is shown although its request left 500 ms
        // before the change.
        const qint64 changedAt = m_elapsed;
        m_music->updateCurrentMusicFavoriteStatus(true, changedAt);
        advance(60'000);
        // 60 s on, the change is forgotten: even a report that left before it is shown.
        m_music->updateCurrentMusicAudioMetadata(track.copyWith(stale), changedAt - 500);
        QCOMPARE(m_music->currentMusic()->isFavorite().value_or(-1), 0);
    }

    void kugouPreviewPendingAndAudition()
    {
        m_music->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
            .showPreview({QStringLiteral("Album"), QStringLiteral("Singer"), QStringLiteral("http://h/c.jpg"),
                          QStringLiteral("Hi-Res"), QStringLiteral("900"), QStringLiteral("Preview"), 240000});
        // The path is made up of "external_", the app id, a colon and the song id. A preview fills
        // in the track but claims neither playing nor preparing, as nothing has come from the
        // device yet.
        QCOMPARE(*info().songPath, QStringLiteral("external_com.velmora.kugouhifi:900"));
        QVERIFY(!m_music->isPlaying());
        QVERIFY(!m_music->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId).isPreparing());
        // A song id made only of blanks is no id, so this call leaves the preview already shown
        // untouched.
        m_music->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
            .showPreview({QString(), QString(), QString(), std::nullopt, QStringLiteral(" "), QStringLiteral("X")});
        QCOMPARE(*info().title, QStringLiteral("Preview"));

        QVERIFY(push(vlm("Preview", {{"metadata_key_source", "com.velmora.kugouhifi"}, {"songId", "900"},
                                     {"playbackState", "buffering"}})));
        QVERIFY(m_music->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId).isPreparing());
        // Preparing lasts through 15 000 ms inclusive and ends at 15 001, without a further
        // message from the device. The state is worked out from the clock when asked.
        advance(15000);
        QVERIFY(m_music->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId).isPreparing());
        advance(1);
        QVERIFY(!m_music->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId).isPreparing());

        // A bare flag in the text-line form marks the current Kugou track as a trial clip.
        QVERIFY(push(QStringLiteral("vlm_kugou_audition_info:true")));
        QCOMPARE(info().isAudition, std::optional<bool>(true));
        // The clip range sits inside value and names another title, so it must not be put on the
        // current song. The next message has its range at the top level and no title, and is
        // applied to the song shown.
        QVERIFY(push(Json{{"type", "vlm_kugou_audition_info"}, {"value", {{"title", "Another"}, {"trialEndMs", 30000}}}}));
        QVERIFY(!info().trialEndMs);
        QVERIFY(push(Json{{"type", "vlm_kugou_audition_info"}, {"trialBeginMs", 60000}, {"trialEndMs", 90000}}));
        QCOMPARE(info().trialEndMs.value_or(0), 90000);
        QVERIFY(info().isKugouAudition());
    }

    void appleMusicStagingAndStates()
    {
        MusicModel::Overrides o;
        o.title = QStringLiteral("Staged");
        o.duration = 180000;
        const MusicModel song = MusicModel(QStringLiteral("staged"), QString()).copyWith(o);
        // The song id is trimmed before it goes into the path. The model has no artist, so the
        // provider fills in its own placeholder text instead of leaving the field empty.
        m_music->streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId)
            .stagePlayback(song, QStringLiteral(" 111 "), QStringLiteral("r1"));
        QVERIFY(m_music->streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId).isPreparing());
        QCOMPARE(*info().songPath, QStringLiteral("external_com.velmora.vlmapplemusic:111"));
        QCOMPARE(*info().artist, QStringLiteral("未知艺术家"));

        m_music->streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId)
            .deferPlaybackFailure(QStringLiteral("222"), QStringLiteral("other"));
        m_music->streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId)
            .deferPlaybackFailure(QStringLiteral("111"), QStringLiteral("x"), QStringLiteral("r9"));
        // While song 111 is awaited, a state for 222 must not take over the display, and a stop
        // without a song id must not end the preparing phase.
        QVERIFY(push(appleState("preparing", "222")));
        QCOMPARE(*info().title, QStringLiteral("Staged"));
        QVERIFY(push(appleState("stopped", "")));
        QVERIFY(m_music->streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId).isPreparing());
        QVERIFY(push(appleState("preparing", "111")));
        QVERIFY(m_music->streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId).isPreparing());
        QCOMPARE(*info().title, QStringLiteral("Staged")); // nothing displayable: the shown song is kept

        m_music->setPlayingState(false); // a local pause does not hold back the device's "playing"
        // Confirms the staged request: the song id and the request id r1 both match, so preparing
        // ends and playback starts.
        QVERIFY(push(appleState("playing", "111", {{"requestId", "r1"}, {"positionMs", 4000}})));
        QVERIFY(m_music->isPlaying());
        QVERIFY(!m_music->streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId).isPreparing());

        // A late error of another song or an older request is ignored; one without a request id applies.
        QVERIFY(push(appleState("failed", "333")));
        QVERIFY(m_music->isPlaying());
        QVERIFY(push(appleState("failed", "111", {{"requestId", "r0"}})));
        QVERIFY(m_music->isPlaying());
        // The text is trimmed before it is shown. Unlike the message with r0, this one carries no
        // request id, so the matching song is enough for it to stop playback.
        QVERIFY(push(appleState("network_error", "111", {{"errorMessage", " offline "}})));
        QVERIFY(!m_music->isPlaying());
        QCOMPARE(*m_music->errorMessage(), QStringLiteral("offline"));

        // Another song with only a cover: the title falls back to "Apple Music", and the 4000 ms
        // reached by song 111 must not carry over.
        QVERIFY(push(appleState("paused", "444", {{"artworkUrl", "http://h/a.jpg"}})));
        QCOMPARE(*info().title, QStringLiteral("Apple Music"));
        QCOMPARE(m_music->currentPosition(), 0.0);
        // With only a duration the track is replaced too, but no title is made up, not even the
        // fallback. The unknown state after it is dropped whole, including the title it carries.
        QVERIFY(push(appleState("paused", "555", {{"durationMs", 61000}})));
        QVERIFY(!m_music->thirdPartyMusicInfo()->title);
        QCOMPARE(m_music->duration(), 61.0);
        QVERIFY(push(appleState("bogus", "555", {{"title", "Ignored"}})));
        QVERIFY(!m_music->thirdPartyMusicInfo()->title);
    }

    void appleMusicConfirmationTimeout()
    {
        const MusicModel song(QStringLiteral("a"), QString());
        m_music->streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId)
            .stagePlayback(song, QStringLiteral("9"), QStringLiteral("r1"));
        // The timer is a child of the provider and is found by its object name, so renaming it
        // breaks this test. It runs in real time; advance() has no effect on it.
        auto *timer = m_music->findChild<QTimer *>(QStringLiteral("appleMusicConfirmation"));
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 30000);
        // Deferred texts of another song or another request change nothing; a matching one waits for the timer.
        m_music->streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId)
            .deferPlaybackFailure(QStringLiteral("8"), QStringLiteral("wrong song"));
        m_music->streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId)
            .deferPlaybackFailure(QStringLiteral("9"), QStringLiteral("wrong request"), QStringLiteral("r2"));
        // No request id is given and the song matches, so the text is kept for later. Until the
        // timer fires there must be no error and the song must still count as preparing.
        m_music->streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId)
            .deferPlaybackFailure(QStringLiteral("9"), QStringLiteral(" 设备未响应 "));
        QVERIFY(!m_music->errorMessage());
        QVERIFY(m_music->streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId).isPreparing());
        // Changing the interval of a running timer restarts it with the new one. QTRY_VERIFY then
        // runs the event loop so that it can fire.
        timer->setInterval(10); // the 30 s, shortened
        QTRY_VERIFY(m_music->errorMessage().has_value());
        QCOMPARE(*m_music->errorMessage(), QStringLiteral("设备未响应"));
        QVERIFY(!m_music->streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId).isPreparing());
        QVERIFY(!m_music->isPlaying());

        // A confirmation in time stops the timer.
        m_music->streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId).stagePlayback(song, QStringLiteral("10"));
        // Staging a new song clears the error left by the previous timeout.
        QVERIFY(!m_music->errorMessage());
        QVERIFY(push(appleState("playing", "10")));
        // Looked up again instead of reusing the earlier pointer, since the provider may delete or
        // replace its timer between attempts. A missing timer is as good as a stopped one here.
        const auto *stopped = m_music->findChild<QTimer *>(QStringLiteral("appleMusicConfirmation"));
        QVERIFY(!stopped || !stopped->isActive());
        QVERIFY(m_music->isPlaying());
        QVERIFY(!m_music->errorMessage());
    }
};

// Makes the class known to the shared test runner. The .moc include after it is needed because a
// class with Q_OBJECT is declared in a .cpp file.
VH_TEST_CLASS(PlaybackTrackFramesTest)
#include "playback_track_frames_test.moc"

/*
 * Tests LyricsPage against a simulated player on a loopback address, with a MusicProvider whose
 * time comes from clocks the test moves by hand. A case normally sets the current track first,
 * then builds the page, waits for the load to settle and looks at the page's state. Lyrics reach
 * the page in two ways: as simulator answers, where loading and retries matter, or handed straight
 * to _adoptResolvedLyric, where exact line times matter. The simulator serves the whole class,
 * while its scripts and request log, the provider and the window start afresh for each test
 * function. Timers are checked for their interval and then restarted with 0, so the cases don't
 * sit through the real delays.
 */
#include "data/models/lyric_model.h"
#include "data/models/music_model.h"
#include "data/models/third_party_music_info.h"
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "screens/lyrics/lyrics_button.h"
#include "screens/lyrics/lyrics_list.h"
#include "screens/lyrics/lyrics_page.h"
#include "providers/music_provider.h"
#include "providers/music_provider_test_support.h"
#include "support/test_registry.h"

#include "device_simulator.h"
#include "sim_lyrics_routes.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

#include <nlohmann/json.hpp>

#include <memory>

using Json = nlohmann::ordered_json;
using State = LyricsPage::_LyricInteractionState;

namespace {
// Used both as the address the simulator listens on and as the device the HTTP client talks to.
// The two must stay equal, or the page's requests never reach the simulator.
const QString kLyricsPageHost = QStringLiteral("127.0.34.2");

// Builds a track whose 240000 ms duration matches the total that at() reports. A track id is given
// just for CUE tracks, where several tracks share one title and path and differ in that id alone.
MusicModel song(const QString &title, const QString &path, std::optional<qint64> trackId = std::nullopt)
{
    MusicModel::Overrides o;
    o.artist = QStringLiteral("Mira Vale");
    o.duration = 240000;
    o.trackId = trackId;
    return MusicModel(title, path).copyWith(o);
}

// Makes one line per time, in the order given, so a line's index is its position in the list.
// Callers pass ascending times: with {0, 10000, 20000}, index 1 is the line at 10000 ms.
LyricModel lyricOf(const QList<qint64> &times)
{
    LyricModel m;
    for (qint64 t : times)
        m.lines.append(LyricLine{t, QStringLiteral("line at ") + QString::number(t)});
    return m;
}
} // namespace

// The lyrics view against the simulated player: loading and its identity, the retries, the
// timeline and the preview with its seek, and the clicks that close the view.
class LyricsPageTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> sim;
    // The order of these members matters: music keeps a raw pointer to ws, and the page in window
    // one to music. Members are destroyed in reverse order, so the window goes first and the
    // service last.
    std::unique_ptr<WebSocketService> ws;
    std::unique_ptr<MusicProvider> music;
    std::unique_ptr<QWidget> window;
    // Owned by window as its child. The pointer is good from makePage() until the next
    // window.reset(), and dangles after that.
    LyricsPage *page = nullptr;
    // Read by the provider through the lambdas passed in init(). Time stands still here unless a
    // case advances it, so a playback position stays exact however slow the machine is.
    mptest::FakeClocks clocks;
    // The result that the page's seek callback reports. When false, the callback also leaves the
    // playback position alone, as a player that refused the seek would.
    bool seekAnswer = true;
    // Positions the page asked to seek to, refused ones included, since the callback records
    // before it looks at seekAnswer.
    QList<qint64> seeks;

    int closes = 0;
    // Reports a playback position to the provider, as a progress update from the player would. The
    // page isn't called here, so a case that needs the result at once calls
    // _synchronizeLyricsWithTimeline() afterwards.
    void at(qint64 ms, bool playing)
    {
        music->updateRealTimeProgress(ms, 240000, playing, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    }
    // Counts the lyrics requests that reached the simulator since init() cleared its log, so it
    // measures real traffic and not what the page believes it has sent.
    int lyricRequests() const { return int(sim->requests(QStringLiteral("/music/getLyrics/v2/json")).size()); }
    void makePage(bool seekEnabled = true)
    {
        // Assigning the new window deletes an earlier one together with its page, so a case never
        // has two pages listening to the same provider.
        window = std::make_unique<QWidget>();
        window->resize(480, 900);
        LyricsPage::Inputs in;
        in.onClose = [this] { ++closes; };
        in.coverBuilder = [] { return new QWidget; };
        in.seekEnabled = seekEnabled;
        // The outer lambda is not a coroutine itself: it records the seek and moves the position
        // while the page is still in the call. The page therefore finds the new position in place
        // when it awaits the result.
        in.onSeekToPosition = [this](qint64 ms) -> QCoro::Task<bool> {
            seeks.append(ms);
            if (seekAnswer)
                at(ms, false);  // the page's own seek moves the playback position
            // The inner lambda is the coroutine. It captures nothing and takes the answer as a
            // parameter, which is copied into the coroutine frame, so the task doesn't depend on
            // the lifetime of either lambda or on later changes to seekAnswer.
            return [](bool ok) -> QCoro::Task<bool> { co_return ok; }(seekAnswer);
        };
        // Where the cover sits in the player. The closing motion has to end on this same
        // rectangle, which clicksAndTheClosingMotion() checks.
        in.playerCoverRect = QRectF(40, 80, 400, 400);
        page = new LyricsPage(std::move(in), LyricsPage::Services{music.get(), nullptr}, window.get());
        page->setGeometry(window->rect());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    bool settle(int ms = 5000)
    {
        // The spy starts with this call, so an earlier signal doesn't count: each call waits for
        // one further load to end. Ending covers failure, not found and still loading as well as
        // success, so callers check the state themselves.
        QSignalSpy spy(page, &LyricsPage::lyricsSettled);
        return spy.wait(vhtest::waitBudget(ms));
    }
    // Runs the armed retry now instead of after its second.
    bool fireRetry()
    {
        // Returns false when no retry is armed, so a QVERIFY around this call also proves that the
        // page had planned one.
        QTimer *t = page->emptyLyricRetryTimer();
        if (!t->isActive())
            return false;
        // start(0) overwrites the timer's interval. A case that checks the planned delay must read
        // interval() before it calls this helper.
        t->start(0);
        return settle();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // One simulator serves the whole class. The cases take library songs by index up to 4, so
        // the library needs at least five of them.
        devicesim::SimConfig config;
        config.address = QHostAddress(kLyricsPageHost);
        config.songs = 6;
        sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        // The simulator has to be listening before the HTTP client is pointed at it in the next
        // step.
        QVERIFY2(sim->start(&error), qPrintable(error));
        DeviceClients::instance().http().setMdnsDevice(ServiceInfo::fromAddress(kLyricsPageHost, QStringLiteral("Den")));
    }
    void cleanupTestCase()
    {
        // Users go before what they use: the page before the provider, the provider before the
        // socket service. The client forgets the device before the simulator behind it disappears.
        window.reset();
        music.reset();
        ws.reset();
        DeviceClients::instance().http().clearMdnsDevice();
        sim.reset();
    }
    void init()
    {
        // The old page holds a raw pointer to the old provider, and that provider one to the old
        // service. So the window goes first, then the provider, and ws is replaced further down
        // once nothing refers to it.
        window.reset();
        music.reset();
        sim->http().clearRequests();
        sim->lyrics().lyricScripts.clear();
        sim->lyrics().extraLyrics.clear();
        // A delay or flag left over from an earlier case would change how the next one loads, so
        // each of these is put back to its neutral value.
        sim->lyrics().lyricDelayMs = 0;
        sim->lyrics().aiDisableAutoScroll = false;
        seekAnswer = true;
        seeks.clear();
        closes = 0;
        ws = std::make_unique<WebSocketService>();
        // Without this the service could try to reconnect in the background during a case that
        // exercises HTTP alone.
        ws->setAutoReconnectEnabled(false);
        // The lambdas read the members at each call instead of copying the values, so
        // clocks.advance() takes effect on a provider that already exists.
        music = std::make_unique<MusicProvider>(nullptr, ws.get(),
                                                MusicProvider::Clocks{[this] { return clocks.now; }, [this] { return clocks.elapsed; }});
    }
    // Removes the page after each case while its provider still exists, so no timer or pending
    // answer of that page runs on into the next one.
    void cleanup() { window.reset(); }

    void formatPreviewTime_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        // 65432 ms is 65 whole seconds, so 1:05 with the rest dropped. 754000 ms is 754 s, or 12 *
        // 60 + 34. The last row would be 16666:39 without a limit, and stops at 5999:59; minutes
        // are never turned into hours.
        QTest::newRow("1:05") << qint64(65432) << "1:05";
        QTest::newRow("negative") << qint64(-5) << "0:00";
        QTest::newRow("12:34") << qint64(754000) << "12:34";
        QTest::newRow("cap") << qint64(999'999'999) << "5999:59";
    }
    void formatPreviewTime()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(LyricsPage::_formatLyricPreviewTime(ms), text);
    }

    void guideVocalSteps_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<double>("target");
        // Targets lie on steps of 0.1 between 0.1 and 0.8. A value halfway between two steps goes
        // up (0.35 gives 0.4), while 0.9 and 0.0 are pulled back to the ends of the range.
        QTest::newRow("0.25+0.1") << 0.35 << 0.4;
        QTest::newRow("0.25-0.1") << 0.25 - 0.1 << 0.2;
        // Left as a subtraction on purpose: in double arithmetic 0.35 - 0.1 comes out just below
        // 0.25, and it still has to round up to 0.3. The literal 0.25 would not exercise that.
        QTest::newRow("0.35-0.1") << 0.35 - 0.1 << 0.3;
        QTest::newRow("0.8+0.1") << 0.9 << 0.8;
        QTest::newRow("0.1-0.1") << 0.0 << 0.1;
    }
    void guideVocalSteps()
    {
        QFETCH(double, volume);
        QFETCH(double, target);
        QCOMPARE(LyricsPage::_guideVocalTarget(volume), target);
    }

    // One request per track; a change of letter case keeps it; CUE tracks of one file differ.
    void loadsOncePerTrack()
    {
        const devicesim::SimSong &s = sim->library().songs().at(1);
        music->setCurrentPlayingMusic(song(s.title, s.path));
        makePage();
        QVERIFY(settle());
        QVERIFY(page->lyric() && !page->lyric()->lines.isEmpty());
        QCOMPARE(page->lyricLoadState(), LyricLoadState::ready);
        // The provider announces changes that don't concern the track too. The page must compare
        // the track's identity and leave its finished load alone, or each announcement would cost
        // a request.
        Q_EMIT music->changed();
        Q_EMIT music->changed();
        QCOMPARE(lyricRequests(), 1);
        music->setCurrentPlayingMusic(song(s.title.toUpper(), s.path.toUpper()));
        // A wrong second request would be sent a little later, so the count is read after a short
        // wait. Checked at once it would pass whatever the page did.
        QTest::qWait(50);
        QCOMPARE(lyricRequests(), 1);
        // Both CUE tracks share title and path, so only the track id can tell them apart. The
        // count goes from 1 to 3, and the id shows up in the requested path as "#track=2".
        music->setCurrentPlayingMusic(song(QStringLiteral("Side A"), QStringLiteral("/m/disc.cue"), 1));
        QVERIFY(settle());
        music->setCurrentPlayingMusic(song(QStringLiteral("Side A"), QStringLiteral("/m/disc.cue"), 2));
        QVERIFY(settle());
        QCOMPARE(lyricRequests(), 3);
        QCOMPARE(sim->requests(QStringLiteral("/music/getLyrics/v2/json")).last().queryValue(QStringLiteral("music_path")),
                 QStringLiteral("/m/disc.cue#track=2"));
        // Nothing is registered for the disc, so its load ends as not found. That is a settled
        // result too, which is why settle() succeeded above.
        QCOMPARE(page->lyricLoadState(), LyricLoadState::notFound);
    }

    void nothingPlayingAsksNothing()
    {
        makePage();
        // No load starts here, so there is no signal to wait for. The pause gives an unwanted
        // request time to show up in the log.
        QTest::qWait(100);
        QCOMPARE(lyricRequests(), 0);
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("lyrics-empty-text"))->text(), S::of(page).noLyrics());
    }

    void trackChangeDropsTheLateResult()
    {
        const devicesim::SimSong &a = sim->library().songs().at(2);
        const devicesim::SimSong &b = sim->library().songs().at(3);
        // Holds back the answer for the first track by 400 ms, so that the second track's
        // undelayed answer overtakes it.
        sim->lyrics().lyricDelayMs = 400;
        music->setCurrentPlayingMusic(song(a.title, a.path));
        makePage();
        // The first request has to be at the simulator before the delay goes back to 0, or it
        // could be answered without delay and there would be no late result to drop.
        QTRY_COMPARE_WITH_TIMEOUT(lyricRequests(), 1, vhtest::waitBudget(3000));
        sim->lyrics().lyricDelayMs = 0;
        music->setCurrentPlayingMusic(song(b.title, b.path));
        QVERIFY(settle());
        // 600 ms is longer than the 400 ms delay, so the first track's answer has come in by now.
        // The lines must still be those of the second track.
        QTest::qWait(600);
        QVERIFY(page->lyric()->lines.first().text.startsWith(b.title));
    }

    void loadingThreeTimesThenLyrics()
    {
        const devicesim::SimSong &s = sim->library().songs().at(4);
        // The scripted answers are used up one per request. Code 202 and the status "loading" both
        // mean that the lyrics aren't ready yet, and the mix checks that the page treats them
        // alike.
        sim->lyrics().lyricScripts[s.path] = {Json::parse(R"({"code":202})"), Json::parse(R"({"code":202})"),
                                              Json::parse(R"({"status":"loading"})"), Json::parse(R"({"code":202})")};
        music->setCurrentPlayingMusic(song(s.title, s.path));
        makePage();
        QVERIFY(settle());
        // The waits grow with each try: 1000, 2000 and 3000 ms. The interval is read before
        // fireRetry(), which sets it to 0.
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(page->isLoadingLyric());
            QCOMPARE(page->emptyLyricRetryTimer()->interval(), i * 1000);
            QVERIFY(fireRetry());
        }
        // The fourth answer was loading too: the indicator stays, no fifth try.
        QVERIFY(page->isLoadingLyric());
        QVERIFY(!page->emptyLyricRetryTimer()->isActive());
        QCOMPARE(lyricRequests(), 4);

        // One loading answer fewer than before: the first request and two retries use them up, and
        // the third retry gets the song's real lyrics.
        sim->lyrics().lyricScripts[s.path] = {Json::parse(R"({"code":202})"), Json::parse(R"({"code":202})"), Json::parse(R"({"code":202})")};
        // The path stays the same, but the changed title makes this a different track for the
        // page. It loads again and starts with a full set of retries.
        music->setCurrentPlayingMusic(song(s.title + QStringLiteral(" (live)"), s.path));
        QVERIFY(settle());
        for (int i = 0; i < 3; ++i)
            QVERIFY(fireRetry());
        QVERIFY(!page->isLoadingLyric());
        QVERIFY(!page->lyric()->lines.isEmpty());
    }

    void errorsThenNotFound()
    {
        // An error arms a retry just as a loading answer does, whereas not_found is final. So
        // three requests use up the script, and no timer is left running after the last.
        sim->lyrics().lyricScripts[QStringLiteral("/m/x.flac")] = {Json::parse(R"({"status":"error"})"), Json::parse(R"({"status":"error"})"),
                                                                  Json::parse(R"({"status":"not_found"})")};
        music->setCurrentPlayingMusic(song(QStringLiteral("X"), QStringLiteral("/m/x.flac")));
        makePage();
        QVERIFY(settle());
        // The text tells the two empty states apart: a failed search announces another try, while
        // a finished search without a result says that there are no lyrics.
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("lyrics-empty-text"))->text(), S::of(page).lyricsSearchFailedRetry());
        QVERIFY(fireRetry());
        QVERIFY(fireRetry());
        QCOMPARE(page->lyricLoadState(), LyricLoadState::notFound);
        QVERIFY(!page->emptyLyricRetryTimer()->isActive());
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("lyrics-empty-text"))->text(), S::of(page).noLyrics());
    }

    void kugouHifiTrackIsKeyedBySongId()
    {
        ThirdPartyMusicInfo info;
        info.title = QStringLiteral("Harbour Lights");
        info.artist = QStringLiteral("Mira Vale");
        info.source = QStringLiteral("com.velmora.kugouhifi");
        info.metadataKeySource = QStringLiteral("com.velmora.kugouhifi");
        // The page derives its key from this path: "external_com.velmora.kugouhifi:556" becomes
        // "external:com.velmora.kugouhifi:556". The title isn't part of it, so the renaming
        // further down must not cause a second request.
        info.songPath = QStringLiteral("external_com.velmora.kugouhifi:556");
        // Extra lyrics are stored under the path that the page will ask for, so the key here has
        // to be the track's song path.
        sim->lyrics().extraLyrics.insert(*info.songPath, {devicesim::SimLyrics::lrcFixture(QStringLiteral("credits")), QStringLiteral("network")});
        MusicProviderTestAccess::setActivePackage(*music, QStringLiteral("com.velmora.kugouhifi"));
        MusicProviderTestAccess::setThirdParty(*music, info);
        makePage();
        QVERIFY(settle());
        QCOMPARE(page->currentLyricKey(), QStringLiteral("external:com.velmora.kugouhifi:556"));
        QCOMPARE(page->lyric()->lines.size(), 3);
        // No credits for a track without a library song.
        QVERIFY(!page->findChild<QLabel *>(QStringLiteral("lyrics-lyricist"))->isVisible());
        // More is hidden for Kugou HiFi.
        QVERIFY(!page->findChild<LyricsButton *>(QStringLiteral("lyrics_more_button"))->isVisible());
        info.title = QStringLiteral("Harbour Lights (Remastered)");
        MusicProviderTestAccess::setThirdParty(*music, info);
        Q_EMIT music->changed();
        QTest::qWait(50);
        QCOMPARE(lyricRequests(), 1);

        // An adoption for a track no longer playing changes nothing.
        const LyricModel found = lyricOf({0, 1000});
        // The key names the track that the lyric was found for. It differs from the current one,
        // so the three loaded lines stay; the next call passes the current key and its two lines
        // replace them.
        page->_adoptResolvedLyric(found, false, QStringLiteral("external:com.velmora.kugouhifi:1"));
        QCOMPARE(page->lyric()->lines.size(), 3);
        // The second argument marks the lyric as AI made, which isAiLyric() reports afterwards.
        page->_adoptResolvedLyric(found, true, page->currentLyricKey());
        QCOMPARE(page->lyric()->lines.size(), 2);
        QVERIFY(page->isAiLyric());
    }

    void creditsForLibrarySongs()
    {
        sim->lyrics().extraLyrics.insert(QStringLiteral("/m/credits.flac"),
                                         {devicesim::SimLyrics::lrcFixture(QStringLiteral("credits")), QStringLiteral("local")});
        music->setCurrentPlayingMusic(song(QStringLiteral("Harbour Lights"), QStringLiteral("/m/credits.flac")));
        makePage();
        QVERIFY(settle());
        auto *lyricist = page->findChild<QLabel *>(QStringLiteral("lyrics-lyricist"));
        QVERIFY(lyricist->isVisible());
        // Compares just the end of the text, because the word before the colon is translated and
        // may change with the language.
        QVERIFY(lyricist->text().endsWith(QStringLiteral(": Ben Ode")));
        QVERIFY(page->findChild<QLabel *>(QStringLiteral("lyrics-composer"))->text().endsWith(QStringLiteral(": Chen Lu")));
    }

    // The line timer, the pre-scroll and the paused and last-line cases.
    void timeline()
    {
        music->setCurrentPlayingMusic(song(QStringLiteral("T"), QStringLiteral("/m/t.flac")));
        music->setPlayingState(true);
        at(1000, true);
        makePage();
        QVERIFY(settle());
        // At 1000 ms the line that starts at exactly 1000 is already the current one, index 1. The
        // next starts at 1300, so the line timer is set to the 300 ms between them.
        page->_adoptResolvedLyric(lyricOf({500, 1000, 1300, 5000}), false);
        QCOMPARE(page->currentLyricIndex(), 1);
        QVERIFY(page->lineTimer()->isActive());
        QCOMPARE(page->lineTimer()->interval(), 300);
        QVERIFY(page->preScrollTimer()->isActive());
        // The scroll towards the next line starts ahead of that line. With 300 ms left it is
        // already due, hence no delay.
        QCOMPARE(page->preScrollTimer()->interval(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!page->preScrollTimer()->isActive(), vhtest::waitBudget(2000));
        const int scrolls = page->scrollAnimationCount();
        QCOMPARE(page->lastScrollTarget(), 2 * page->listView()->lineHeight());
        // Firing the timer alone isn't enough, since the page works out the line from the
        // provider's position. The clock moves 300 ms, from 1000 to 1300, and then the timer is
        // made to run at once.
        clocks.advance(300);
        page->lineTimer()->start(0);
        QTRY_COMPARE_WITH_TIMEOUT(page->currentLyricIndex(), 2, vhtest::waitBudget(2000));
        QCOMPARE(page->scrollAnimationCount(), scrolls);  // the pre-scroll already moved there

        // Before the first line: index 0. Past two lines at once: the timer has no delay.
        at(0, true);
        page->_synchronizeLyricsWithTimeline();
        QCOMPARE(page->currentLyricIndex(), 0);
        // Paused and at the last line: no timers.
        at(6000, false);
        page->_synchronizeLyricsWithTimeline();
        QCOMPARE(page->currentLyricIndex(), 3);
        QVERIFY(!page->lineTimer()->isActive());
        // 2000 ms lies between the lines at 1300 and 5000, so a next line does exist. The timers
        // stay off here because playback is paused, not because the lyrics have ended.
        at(2000, false);
        page->_synchronizeLyricsWithTimeline();
        QVERIFY(!page->lineTimer()->isActive() && !page->preScrollTimer()->isActive());
    }

    // Preview rounding, the snap, the hold and the return; a failed seek toasts and holds.
    void previewAndSeek()
    {
        music->setCurrentPlayingMusic(song(QStringLiteral("P"), QStringLiteral("/m/p.flac")));
        makePage();
        QVERIFY(settle());
        page->_adoptResolvedLyric(lyricOf({0, 10000, 20000}), false);
        QTest::qWait(50);
        LyricsListView *list = page->listView();
        // Offsets are set in line heights, which keeps the case independent of font and screen
        // scaling.
        const double lh = list->lineHeight();
        page->_beginLyricPreview();
        QCOMPARE(page->interactionState(), State::previewDragging);
        // The preview takes the line nearest to the offset: 1.4 lines gives index 1 and 1.6 gives
        // index 2. An offset of 10 lines lies past the end and is held at the last index, 2.
        list->setOffset(1.4 * lh);
        page->_updatePreviewLyricIndex();
        QCOMPARE(page->previewLyricIndex(), 1);
        list->setOffset(1.6 * lh);
        page->_updatePreviewLyricIndex();
        QCOMPARE(page->previewLyricIndex(), 2);
        list->setOffset(10 * lh);
        page->_updatePreviewLyricIndex();
        QCOMPARE(page->previewLyricIndex(), 2);
        list->setOffset(1.4 * lh);
        page->_finishLyricPreviewDrag();
        QCOMPARE(page->interactionState(), State::previewHold);
        QCOMPARE(page->lastScrollDurationMs(), LyricsPage::kSnapMs);
        // The return timer doesn't run yet when the drag ends, so the case waits for it to start
        // and doesn't check at once.
        QTRY_VERIFY_WITH_TIMEOUT(page->previewReturnTimer()->isActive(), vhtest::waitBudget(2000));
        QCOMPARE(page->previewReturnTimer()->interval(), LyricsPage::kPreviewReturnMs);
        // The snap is an animation of its own: on a loaded machine it can still be running.
        QTRY_COMPARE_WITH_TIMEOUT(list->offset(), int(std::lround(lh)), vhtest::waitBudget(1000));
        QVERIFY(page->seekButton()->isVisible());

        seekAnswer = false;
        QSignalSpy settled(page, &LyricsPage::seekSettled);
        QTest::mouseClick(page->seekButton(), Qt::LeftButton);
        // The signal may already have come during the click, and wait() would then wait for a
        // second one. So the count is looked at first.
        QVERIFY(settled.count() >= 1 || settled.wait(vhtest::waitBudget(2000)));
        QCOMPARE(seeks, QList<qint64>{10000});
        QCOMPARE(page->interactionState(), State::previewHold);
        QVERIFY(page->previewReturnTimer()->isActive());
        QVERIFY(!page->isClosing());

        seekAnswer = true;
        // Confirms the same preview again, now with a player that agrees. The callback moves
        // playback to 10000 ms, so following resumes at index 1.
        page->_confirmLyricPreviewSeek();
        QTRY_COMPARE_WITH_TIMEOUT(page->interactionState(), State::autoFollow, vhtest::waitBudget(2000));
        QCOMPARE(page->currentLyricIndex(), 1);

        // The return: 5 s later the view animates back over 360 ms and follows again.
        page->_beginLyricPreview();
        list->setOffset(2 * lh);
        page->_finishLyricPreviewDrag();
        QTRY_VERIFY_WITH_TIMEOUT(page->previewReturnTimer()->isActive(), vhtest::waitBudget(2000));
        page->previewReturnTimer()->start(0);
        QTRY_COMPARE_WITH_TIMEOUT(page->interactionState(), State::autoFollow, vhtest::waitBudget(3000));
        // -1 stands for no previewed line.
        QCOMPARE(page->previewLyricIndex(), -1);

        // A track change during a preview resets it.
        page->_beginLyricPreview();
        music->setCurrentPlayingMusic(song(QStringLiteral("Q"), QStringLiteral("/m/q.flac")));
        // Checked with no wait in between, so the reset has to happen within the track change
        // itself and not when the new lyrics arrive.
        QCOMPARE(page->interactionState(), State::autoFollow);
        QVERIFY(settle());
    }

    void aiStaticDisplayNeverScrolls()
    {
        sim->lyrics().aiDisableAutoScroll = true;
        sim->lyrics().extraLyrics.insert(QStringLiteral("/m/ai.flac"), {devicesim::SimLyrics::lrcFixture(QStringLiteral("ai")), QStringLiteral("ai")});
        music->setCurrentPlayingMusic(song(QStringLiteral("AI"), QStringLiteral("/m/ai.flac")));
        at(3500, true);
        makePage();
        QVERIFY(settle());
        QVERIFY(page->isAiLyric());
        // The flag may arrive later than the lyrics, so this waits for it even though the load has
        // settled.
        QTRY_VERIFY_WITH_TIMEOUT(page->aiDisableAutoScroll(), vhtest::waitBudget(2000));
        QVERIFY(!page->lyric()->lyricist);
        QVERIFY(page->findChild<LyricsButton *>(QStringLiteral("lyrics-song-info-ai-button"))->isVisible());
        // Scrolls made before this point don't matter. What counts is that moving from 3500 to
        // 6500 ms changes the current line and adds no scroll.
        const int scrolls = page->scrollAnimationCount();
        at(6500, true);
        page->_synchronizeLyricsWithTimeline();
        QCOMPARE(page->currentLyricIndex(), 2);
        QCOMPARE(page->scrollAnimationCount(), scrolls);
        QVERIFY(!page->preScrollTimer()->isActive());
        // A drag moves the lines but previews nothing.
        QWidget *viewport = page->listView()->viewport();
        // A drag of 60 pixels, which for ordinary lyrics starts a preview, as
        // clicksAndTheClosingMotion() shows. It must not be taken for a click either, because a
        // click closes the view.
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(viewport, QPoint(100, 40));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(100, 40));
        QCOMPARE(page->interactionState(), State::autoFollow);
        QVERIFY(!page->isClosing());
    }

    // A click on a line closes; a button or a drag does not; a second click while closing does nothing.
    void clicksAndTheClosingMotion()
    {
        music->setCurrentPlayingMusic(song(QStringLiteral("C"), QStringLiteral("/m/c.flac")));
        makePage();
        QVERIFY(settle());
        // The opening motion has to be over first, since the cover reaches its small size of 82 by
        // 82 at the value 1.
        QTRY_COMPARE_WITH_TIMEOUT(page->transitionValue(), 1.0, vhtest::waitBudget(3000));
        QCOMPARE(page->coverRect().size(), QSizeF(82, 82));
        page->_adoptResolvedLyric(lyricOf({0, 1000, 2000, 3000}), false);
        QWidget *viewport = page->listView()->viewport();
        // Press, move and release by 60 pixels count as a drag, so the view stays open and holds a
        // preview.
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(viewport, QPoint(100, 160));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(100, 160));
        QVERIFY(!page->isClosing());
        QCOMPARE(page->interactionState(), State::previewHold);
        QTest::mouseClick(page->findChild<LyricsButton *>(QStringLiteral("lyrics-song-info-settings-button")), Qt::LeftButton);
        QVERIFY(!page->isClosing());
        QTest::mouseClick(page->findChild<LyricsButton *>(QStringLiteral("lyrics_favorite_button")), Qt::LeftButton);
        QVERIFY(!page->isClosing());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(100, viewport->height() / 2));
        // The view is closing as soon as the click is handled, while onClose follows after the
        // motion. The second click falls into that gap and must not start another close.
        QVERIFY(page->isClosing());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(100, viewport->height() / 2));
        QTRY_COMPARE_WITH_TIMEOUT(closes, 1, vhtest::waitBudget(3000));
        // Back at t = 0 the cover lies exactly on the player's.
        QCOMPARE(page->coverRect(), QRectF(40, 80, 400, 400));
        // A second onClose would come a little late, so the count is read again after a pause.
        QTest::qWait(50);
        QCOMPARE(closes, 1);
    }
};

// The .moc include below has to stay after the class: Q_OBJECT in a .cpp file needs moc's output
// compiled into that same file.
VH_TEST_CLASS(LyricsPageTest)
#include "lyrics_page_test.moc"

/*
 * Drives the lyrics page through its search, apply, AI, settings and cache actions and checks both
 * what the simulated player received and what the page then shows. Scripted replies stand in for
 * the player's normal answers, and request counts and bodies prove what was sent. The simulator
 * lives for the whole class, while the provider, the navigator and the page are rebuilt for each
 * test. A test calls makePage() first, then queues its replies before the action that uses them.
 * Most actions end with the page's lyricActionSettled signal, which actionSettles() waits for.
 */
#include "data/models/lyric_model.h"
#include "data/models/music_model.h"
#include "data/models/third_party_music_info.h"
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/page_route.h"
#include "screens/lyrics/lyric_loading_overlay.h"
#include "screens/lyrics/ai_search_button.h"
#include "screens/lyrics/lyric_candidate_card.h"
#include "screens/lyrics/lyric_search_sheets.h"
#include "screens/lyrics/lyric_settings_sheet.h"
#include "screens/lyrics/lyrics_page.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/music_provider.h"
#include "providers/music_provider_test_support.h"
#include "support/test_registry.h"

#include "device_simulator.h"
#include "sim_lyrics_routes.h"

#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {
const QString kLyricSearchHost = QStringLiteral("127.0.36.1");
const QString kSeed = QStringLiteral("/music/getManualLyricSearchSeed/json");
const QString kCandidates = QStringLiteral("/music/searchManualLyricCandidates/json");
const QString kApply = QStringLiteral("/music/applyManualLyricCandidate/json");
const QString kAiManual = QStringLiteral("/music/searchManualLyricsByAi/json");
const QString kDeep = QStringLiteral("/music/searchLyricsByAi/json");
const QString kLyricSearchSettings = QStringLiteral("/music/getLyricSettings/json");
const QString kUpdateSettings = QStringLiteral("/music/updateLyricSettings/json");
const QString kClearAll = QStringLiteral("/music/clearAllLyricCache/json");
const QString kClearCurrent = QStringLiteral("/music/clearCurrentLyricCache/json");
const QString kLyrics = QStringLiteral("/music/getLyrics/v2/json");
// Two timed lines for a candidate that brings its own lyrics. Its first text, "picked one", shows
// later that these were the lines adopted.
const char *kLrc = "[00:00.50]picked one\n[00:03.00]picked two\n";

// The default artist is a real name. Tests that need a placeholder artist, which the search sheet
// leaves out, pass their own.
MusicModel song(const QString &title, const QString &path, const QString &artist = QStringLiteral("Mira Vale"))
{
    MusicModel::Overrides o;
    o.artist = artist;
    o.duration = 240500;
    return MusicModel(title, path).copyWith(o);
}

QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    return keys;
}
} // namespace

// Finding lyrics from the lyrics page against the simulated player: the search sheet, its
// candidates and the apply, the not-found sheet with the AI search, the deep search, the lyric
// settings sheet and the cache clears.
class LyricSearchTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> sim;
    // music keeps a plain pointer to ws, and the page uses music, so they are taken down in the
    // order root, music, ws.
    std::unique_ptr<WebSocketService> ws;
    std::unique_ptr<MusicProvider> music;
    std::unique_ptr<Navigator> root;
    // Points into the tree under root and does not own the page. It is set when the route builds
    // its page and cleared in cleanup() once root is gone.
    LyricsPage *page = nullptr;

    devicesim::SimLyrics &lyrics() { return sim->lyrics(); }
    // Counts since the last clearRequests(), which init() calls. Tests that check for one more
    // request take a reading first and compare the difference.
    int count(const QString &path) const { return int(sim->requests(path).size()); }
    // Needs at least one recorded request, since last() must not be called on an empty list. A
    // body that is not JSON gives a discarded value instead of an exception.
    Json lastBody(const QString &path) const
    {
        return Json::parse(sim->requests(path).last().body.toStdString(), nullptr, false);
    }
    // Adds to the queue of replies for a path, so call it once per expected request. init()
    // empties the queues, so a reply left over from one test does not reach the next.
    void script(const QString &path, const char *reply) { lyrics().replyScripts[path].append(Json::parse(reply)); }
    const devicesim::SimSong &libSong(int i) const { return sim->library().songs().at(i); }

    // Shows the page for the track in a new window and returns when its first lyrics load is over,
    // so that load does not disturb later counts. The provider is handed in directly here, with no
    // scope published on the navigator. A failed check leaves only this helper and the test goes
    // on.
    void makePage(const MusicModel &track)
    {
        music->setCurrentPlayingMusic(track);
        root = std::make_unique<Navigator>();
        root->resize(480, 900);
        root->push(new PageRoute([this] {
            LyricsPage::Inputs in;
            in.coverBuilder = [] { return new QWidget; };
            in.playerCoverRect = QRectF(40, 80, 400, 400);
            page = new LyricsPage(std::move(in), LyricsPage::Services{music.get(), nullptr});
            return page;
        }));
        root->show();
        QVERIFY(QTest::qWaitForWindowExposed(root.get()));
        QTRY_VERIFY(page && !page->isLoadingLyric());
    }
    // Finds a T on the topmost route: the route's page itself, or its first descendant of that
    // type. It returns null until the route is active, so waiting on it also waits for the sheet
    // to open. A sheet covered by another is not found.
    template <class T>
    T *top() const
    {
        Route *route = root ? root->currentRoute() : nullptr;
        QWidget *p = route ? route->page() : nullptr;
        if (!p || !route->isActive())
            return nullptr;
        if (auto *self = qobject_cast<T *>(p))
            return self;
        return p->findChild<T *>();
    }
    QWidget *topSheet(const char *name) const
    {
        Route *route = root ? root->currentRoute() : nullptr;
        QWidget *p = route ? route->page() : nullptr;
        return p ? p->findChild<QWidget *>(QString::fromLatin1(name)) : nullptr;
    }
    // Searches the toasts that still exist under root, so a message from an earlier step matches
    // as long as its toast has not been removed.
    bool toasted(const QString &text) const
    {
        for (_ToastWidget *toast : root->findChildren<_ToastWidget *>())
            if (toast->message() == text)
                return true;
        return false;
    }
    bool snacked(const QString &text) const
    {
        for (SnackBar *bar : root->findChildren<SnackBar *>())
            if (bar->message() == text)
                return true;
        return false;
    }
    // Polls by hand because the QTRY macros return without a value on failure, which a function
    // returning a pointer cannot do. It gives null when the sheet does not open in time.
    NetworkLyricSearchSheet *openSearch()
    {
        page->_openSearchFromSongCard();
        NetworkLyricSearchSheet *sheet = nullptr;
        QElapsedTimer clock;
        clock.start();
        while ((sheet = top<NetworkLyricSearchSheet>()) == nullptr && clock.elapsed() < vhtest::waitBudget(5000))
            QTest::qWait(10);
        return sheet;
    }
    // Runs the action and reports whether it settled within the time allowed. The spy exists
    // before start() because an action may settle at once, as one that sends no request can.
    bool actionSettles(const std::function<void()> &start, int ms = 8000)
    {
        QSignalSpy spy(page, &LyricsPage::lyricActionSettled);
        start();
        // wait() looks for a further emission, so a signal that came during start() has to be
        // caught by the count first.
        return spy.count() > 0 || spy.wait(vhtest::waitBudget(ms));
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kLyricSearchHost);
        // The tests take library songs up to index 4, so six are enough.
        config.songs = 6;
        sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(sim->start(&error), qPrintable(error));
        DeviceClients::instance().http().setMdnsDevice(ServiceInfo::fromAddress(kLyricSearchHost, QStringLiteral("Den")));
    }
    void cleanupTestCase()
    {
        // The window goes before the provider and the provider before its socket service. The
        // device is then taken from the shared client before the simulator stops.
        root.reset();
        music.reset();
        ws.reset();
        DeviceClients::instance().http().clearMdnsDevice();
        sim.reset();
    }
    void init()
    {
        // The old page and provider go first, so that they cannot add a request after the record
        // is cleared or use up a reply meant for the new test.
        root.reset();
        music.reset();
        sim->http().clearRequests();
        sim->http().clearFaults();
        lyrics().replyScripts.clear();
        // The player's settings outlive a test. One test switches AI lyrics off and another
        // changes the static display, so both are put back here.
        lyrics().aiEnabled = true;
        lyrics().aiDisableAutoScroll = false;
        lyrics().appliedCandidates.clear();
        ws = std::make_unique<WebSocketService>();
        // These tests need no socket connection, and without reconnect attempts the service stays
        // quiet in the background.
        ws->setAutoReconnectEnabled(false);
        music = std::make_unique<MusicProvider>(nullptr, ws.get());
    }
    // QtTest calls this after a failed test as well, so no window remains open between tests.
    void cleanup()
    {
        root.reset();
        page = nullptr;
    }

    // The sheet opens with what plays; an unknown artist is left out, and only typed fields go.
    void searchSendsWhatWasTypedAndAppliesThePick()
    {
        // "Unknown" is one of the placeholder artists, so the field opens empty while the title is
        // filled in.
        makePage(song(libSong(2).title, libSong(2).path, QStringLiteral("Unknown")));
        NetworkLyricSearchSheet *sheet = openSearch();
        QVERIFY(sheet);
        QCOMPARE(sheet->songField()->text(), libSong(2).title);
        QCOMPARE(sheet->artistField()->text(), QString());
        QTRY_VERIFY(count(kSeed) == 1);
        QTRY_VERIFY(sheet->syncBox()->isVisible());  // the library song's seed supports it
        // The tick is followed to the end: it must come back as sync_song_info in the body of the
        // apply request.
        sheet->syncBox()->setChecked(true);
        // Two quick searches make one.
        sheet->_doSearch();
        sheet->_doSearch();
        LyricCandidateCard *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = top<LyricCandidateCard>()) != nullptr, 8000);
        QCOMPARE(count(kCandidates), 1);
        const devicesim::RecordedRequest search = sim->requests(kCandidates).last();
        QCOMPARE(search.queryValue(QStringLiteral("title")), libSong(2).title);
        // An empty field is left out of the query entirely, not sent as an empty value.
        QVERIFY(!search.query.hasQueryItem(QStringLiteral("artist")));

        // The card shows the artist the player found, as none was typed.
        QCOMPARE(card->artistText(), libSong(2).artist);
        // Copied before the click, so the check afterwards does not need the card, whose sheet may
        // be gone by then.
        const QString picked = card->candidate().candidateId;
        QVERIFY(actionSettles([card] { card->click(); }));
        // The simulator notes the applied candidate under the song's path, which proves that both
        // the path and the id arrived.
        QCOMPARE(lyrics().appliedCandidates.value(libSong(2).path), picked);
        const Json body = lastBody(kApply);
        QCOMPARE(body.at("sync_song_info"), Json(true));
        QCOMPARE(body.at("title"), Json(libSong(2).title.toStdString()));
        // The lines come from the player after the apply, and a picked candidate does not mark the
        // page's lyrics as AI.
        QVERIFY(page->lyric() && !page->lyric()->lines.isEmpty());
        QVERIFY(page->lyric()->lines.first().text.contains(libSong(2).title));
        QVERIFY(!page->isAiLyric());

        // Only an artist: no title goes.
        sheet = openSearch();
        sheet->songField()->clear();
        sheet->artistField()->setText(libSong(3).artist);
        sheet->_doSearch();
        // The count includes the search above, so 2 means one new request.
        QTRY_VERIFY_WITH_TIMEOUT(count(kCandidates) == 2, 5000);
        QVERIFY(!sim->requests(kCandidates).last().query.hasQueryItem(QStringLiteral("title")));
        QCOMPARE(sim->requests(kCandidates).last().queryValue(QStringLiteral("artist")), libSong(3).artist);
        QTRY_VERIFY(top<LyricCandidateCard>() != nullptr);
    }

    // Covers the applies that must not change the page, and the one that needs no request.
    void emptyFieldsAndRefusedApplies()
    {
        makePage(song(libSong(1).title, libSong(1).path));
        NetworkLyricSearchSheet *sheet = openSearch();
        sheet->songField()->clear();
        // Trimming and the placeholder rule reduce this text to nothing. With the title cleared
        // too, nothing is left to search for, so the message appears at once and no request goes
        // out.
        sheet->artistField()->setText(QStringLiteral("  unknown artist "));
        sheet->_doSearch();
        QVERIFY(snacked(S::of(page).lyricsPleaseInputSongOrArtist()));
        QCOMPARE(count(kCandidates), 0);

        // A refused apply shows the player's message and keeps the page's lyrics.
        const int lines = page->lyric()->lines.size();
        LyricCandidate c;
        c.candidateId = QStringLiteral("c1");
        c.lrcText = QString::fromLatin1(kLrc);
        // Two forms of refusal. The first has code 0 but applied false, and its msg is shown. The
        // second has no code, gives applied as the text "false" and brings no message, so the
        // general retry text is shown. The candidate has usable lyrics both times, yet they must
        // not be adopted.
        for (const char *reply : {R"({"code":0,"applied":false,"msg":"storage full"})", R"({"applied":"false"})"}) {
            script(kApply, reply);
            QVERIFY(actionSettles([&] { page->_applyLyricCandidateAndRefresh(true, false, libSong(1).path, c, false, std::nullopt); }));
        }
        QVERIFY(toasted(QStringLiteral("storage full")));
        QVERIFY(toasted(S::of(page).lyricsSearchFailedRetry()));
        QCOMPARE(page->lyric()->lines.size(), lines);

        // No candidate id: adopted without a request.
        c.candidateId.clear();
        // Read after the two refused applies, so an unchanged count shows that this one stayed
        // local.
        const int applies = count(kApply);
        QVERIFY(actionSettles([&] { page->_applyLyricCandidateAndRefresh(true, false, libSong(1).path, c, false, std::nullopt); }));
        QCOMPARE(count(kApply), applies);
        // The line comes from the candidate's own lrcText, parsed on the spot.
        QCOMPARE(page->lyric()->lines.first().text, QStringLiteral("picked one"));
    }

    // Code 200 is no answer: with AI lyrics on, the not-found sheet; off, "no lyrics".
    void nothingFoundLeadsToTheAiSearchOrSaysSo()
    {
        // The scripted reply does contain a candidate, but code 200 is not zero, so the list is
        // dropped and the search counts as empty.
        makePage(song(libSong(1).title, libSong(1).path));
        script(kCandidates, R"({"code":200,"candidates":[{"title":"x"}]})");
        NetworkLyricSearchSheet *sheet = openSearch();
        sheet->_doSearch();
        AiSearchButton *ai = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((ai = top<AiSearchButton>()) != nullptr, 8000);
        QVERIFY(!sheet || !sheet->isVisible() || top<NetworkLyricSearchSheet>() == nullptr);

        // Back to modify: a new search sheet with the typed values.
        top<QWidget>()->findChild<AppButton *>(QStringLiteral("lyric-back-to-modify"))->click();
        // The pointer is taken anew, because going back opens another sheet and the earlier one
        // must not be used again.
        QTRY_VERIFY_WITH_TIMEOUT((sheet = top<NetworkLyricSearchSheet>()) != nullptr, 5000);
        QCOMPARE(sheet->songField()->text(), libSong(1).title);

        // The switch is changed in the player while the sheet is open. The next empty result must
        // follow the new value and show the message in place of the not-found sheet.
        lyrics().aiEnabled = false;
        script(kCandidates, R"({"candidates":[]})");
        sheet->_doSearch();
        QTRY_VERIFY_WITH_TIMEOUT(snacked(S::of(page).noLyrics()), 5000);
        QCOMPARE(top<NetworkLyricSearchSheet>(), sheet);  // the sheet stays
    }

    void aiSearchAdoptsOnlyForTheSameTrack()
    {
        // This path is not in the simulated library, so the lyrics checked below can come only
        // from the scripted AI replies.
        makePage(song(QStringLiteral("Nowhere Song"), QStringLiteral("/m/nowhere.flac")));
        page->_showLyricNotFoundSheet(QStringLiteral("Someone"), 181, QStringLiteral("/m/nowhere.flac"), true, QStringLiteral("Nowhere Song"), 4);
        AiSearchButton *ai = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((ai = top<AiSearchButton>()) != nullptr, 5000);
        // Top-level lyrics without candidates, a web source and no lyric type: adopted as AI lyrics.
        script(kAiManual, R"({"code":0,"sourceType":"web","lyrics":"[00:00.50]from the web\n[00:02.00]second"})");
        // The page marks these lyrics as AI because they came through the AI search. Read as a
        // candidate, a reply with a web source carries no AI flag of its own.
        QVERIFY(actionSettles([ai] { ai->click(); }));
        QVERIFY(page->isAiLyric());
        QCOMPARE(page->lyric()->lines.first().text, QStringLiteral("from the web"));
        QTRY_VERIFY(top<AiSearchButton>() == nullptr);
        const Json body = lastBody(kAiManual);
        // Compares the first seven keys and leaves room for others after them.
        QCOMPARE(keysOf(body).mid(0, 7), QStringList({"title", "artist", "music_path", "track_id", "cue_track_id", "duration_sec",
                                                      "sync_song_info"}));

        // hasData with empty lyrics: "no lyrics" and the sheet closes.
        page->_showLyricNotFoundSheet(QStringLiteral("Someone"), 181, QStringLiteral("/m/nowhere.flac"), false, QStringLiteral("Nowhere Song"), 4);
        QTRY_VERIFY_WITH_TIMEOUT((ai = top<AiSearchButton>()) != nullptr, 5000);
        // A reply that claims to have data but holds no text gives no candidate, so it ends like
        // an empty answer.
        script(kAiManual, R"({"code":0,"hasData":true,"lyrics":""})");
        ai->click();
        QTRY_VERIFY_WITH_TIMEOUT(toasted(S::of(page).noLyrics()), 8000);
        QTRY_VERIFY(top<AiSearchButton>() == nullptr);

        // A track change during the request: the answer is dropped.
        page->_showLyricNotFoundSheet(QStringLiteral("Someone"), 181, QStringLiteral("/m/nowhere.flac"), false, QStringLiteral("Nowhere Song"), 4);
        QTRY_VERIFY_WITH_TIMEOUT((ai = top<AiSearchButton>()) != nullptr, 5000);
        // The 600 ms delay keeps the reply on its way while the track is changed right after the
        // click. Without it the answer could arrive before the change.
        sim->setFault(kAiManual, devicesim::Fault::delayedHead(600));
        script(kAiManual, R"({"code":0,"lyrics":"[00:00.50]too late\n"})");
        // Watches the button's own signal, not the page's, because a dropped answer gives the page
        // nothing to adopt.
        QSignalSpy settled(ai, &AiSearchButton::searchSettled);
        ai->click();
        music->setCurrentPlayingMusic(song(libSong(4).title, libSong(4).path));
        QVERIFY(settled.wait(vhtest::waitBudget(8000)));
        QTRY_VERIFY(!page->isLoadingLyric());
        // The new track may or may not have lyrics, so either result is accepted as long as the
        // late text is not among them.
        QVERIFY(page->lyric()->lines.isEmpty() || page->lyric()->lines.first().text != QStringLiteral("too late"));
        // The loading overlay has to close for a dropped answer too, or it would keep covering the
        // sheet.
        QVERIFY(!ai->overlay()->isShown());
    }

    // Stricter than the candidate search, which accepts a reply without a code.
    void deepSearchNeedsCodeZero()
    {
        makePage(song(libSong(2).title, libSong(2).path));
        // Usable lyrics but no code: the reply is refused with the retry message, and the page
        // must leave its loading state.
        script(kDeep, R"({"lyrics":"[00:00.50]deep\n","fetchSource":"ai"})");
        QVERIFY(actionSettles([this] { page->_triggerAiDeepSearch(); }));
        QVERIFY(toasted(S::of(page).lyricsSearchFailedRetry()));
        QVERIFY(!page->isLoadingLyric());

        // "AI_LIVE" reads the static display again before the lines show; "web" does not.
        script(kDeep, R"({"code":"0","lyrics":"[00:00.50]live\n","fetchSource":"AI_LIVE"})");
        // Taken just before the action, because earlier steps may have read the settings already.
        // The "0" in the reply is text and still counts as zero.
        int reads = count(kLyricSearchSettings);
        QVERIFY(actionSettles([this] { page->_triggerAiDeepSearch(); }));
        QCOMPARE(count(kLyricSearchSettings), reads + 1);
        QVERIFY(page->isAiLyric());
        QCOMPARE(page->lyric()->lines.first().text, QStringLiteral("live"));
        script(kDeep, R"({"code":0,"lyrics":"[00:00.50]web\n","fetchSource":"web"})");
        reads = count(kLyricSearchSettings);
        QVERIFY(actionSettles([this] { page->_triggerAiDeepSearch(); }));
        // A web result leaves the settings unread and clears the AI mark that the previous result
        // had set.
        QCOMPARE(count(kLyricSearchSettings), reads);
        QVERIFY(!page->isAiLyric());
        QCOMPARE(lastBody(kDeep).at("force_web_search"), Json(true));

        // A streaming app's track with an external identity goes without its track ids.
        const QString cloud = QStringLiteral("com.velmora.vlmcloudmusic");
        ThirdPartyMusicInfo info;
        info.title = QStringLiteral("Night Ferry");
        info.artist = QStringLiteral("Orla Quay");
        info.source = cloud;
        info.metadataKeySource = cloud;
        // The track has an id, 12, as well as an external path, so the missing keys in the body
        // show that the id was held back and not simply absent.
        info.songPath = QStringLiteral("external_com.velmora.vlmcloudmusic:88");
        info.trackId = 12;
        // The current track is removed first so that the external one takes its place. The signal
        // is then sent by hand, so the page follows the new state before the search starts.
        MusicProviderTestAccess::clearCurrentMusic(*music);
        MusicProviderTestAccess::setActivePackage(*music, cloud);
        MusicProviderTestAccess::setThirdParty(*music, info);
        Q_EMIT music->changed();
        QVERIFY(actionSettles([this] { page->_triggerAiDeepSearch(); }));
        // No reply is scripted for this search, so what it finds does not matter; the check
        // concerns the request alone.
        const Json sent = lastBody(kDeep);
        QVERIFY(!sent.contains("track_id"));
        QVERIFY(!sent.contains("cue_track_id"));
    }

    void settingsSheetReadsCamelFirstAndSendsAllFour_data()
    {
        QTest::addColumn<QString>("reply");
        // The four values are local, network, AI and static display, in the order of the switches.
        QTest::addColumn<QList<bool>>("shown");
        // The text "1" reads as on and the number 0 as off. The static display is not mentioned
        // and falls back to off.
        QTest::newRow("mixed spellings") << R"({"code":0,"local_enabled":"1","networkEnabled":0,"ai_enabled":true})"
                                         << QList<bool>{true, false, true, false};
        // The camel spelling decides even when its value is false, so the snake-case true is
        // ignored. Network and AI are absent and therefore off. The reply has no code and is still
        // read.
        QTest::newRow("camel wins") << R"({"aiDisableAutoScroll":false,"ai_disable_auto_scroll":true,"localEnabled":true})"
                                    << QList<bool>{true, false, false, false};
        // An empty reply text stands for a failed request here, not for an empty body. The
        // defaults then leave local lyrics on and the rest off.
        QTest::newRow("no reply: defaults") << "" << QList<bool>{true, false, false, false};
    }
    void settingsSheetReadsCamelFirstAndSendsAllFour()
    {
        QFETCH(QString, reply);
        QFETCH(QList<bool>, shown);
        makePage(song(libSong(1).title, libSong(1).path));
        if (reply.isEmpty())
            sim->setFault(kLyricSearchSettings, devicesim::Fault::withStatus(500));
        else
            script(kLyricSearchSettings, qPrintable(reply));
        page->_showAiLyricsSettingsSheet();
        AiLyricsSettingsSheet *sheet = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sheet = top<AiLyricsSettingsSheet>()) != nullptr && sheet->isLoaded(), 5000);
        // The extra brackets keep the commas in the list from being read as separate macro
        // arguments.
        QCOMPARE((QList<bool>{sheet->localEnabled(), sheet->networkEnabled(), sheet->aiEnabled(), sheet->staticDisplay()}), shown);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(sheet->switchAt(i)->value(), shown[i]);
        QSignalSpy saved(sheet, &AiLyricsSettingsSheet::saved);
        // Only the network switch is touched, yet the request must carry all four values. In the
        // first row network goes from false to true while local and AI are sent as true and static
        // display as false.
        sheet->switchAt(1)->click();
        QVERIFY(saved.wait(vhtest::waitBudget(5000)));
        const Json body = lastBody(kUpdateSettings);
        QCOMPARE(body.at("local_enabled"), Json(shown[0]));
        QCOMPARE(body.at("network_enabled"), Json(!shown[1]));
        QCOMPARE(body.at("ai_enabled"), Json(shown[2]));
        QCOMPARE(body.at("ai_disable_auto_scroll"), Json(shown[3]));
        QVERIFY(sheet->networkEnabled() == !shown[1]);
        sim->http().clearFaults();
    }

    // Static display on while AI lyrics show: the page stops scrolling at once; other lyrics scroll.
    void staticDisplayStopsScrollingOfAiLyrics()
    {
        makePage(song(libSong(1).title, libSong(1).path));
        page->_showAiLyricsSettingsSheet();
        AiLyricsSettingsSheet *sheet = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sheet = top<AiLyricsSettingsSheet>()) != nullptr && sheet->isLoaded(), 5000);
        // Four lines one second apart, so a position of 2500 ms lies in the third line, which has
        // index 2.
        LyricModel ai = LyricService::_parseLrcContent(QStringLiteral("[00:00.00]a\n[00:01.00]b\n[00:02.00]c\n[00:03.00]d\n"));
        page->_adoptResolvedLyric(ai, true);
        sheet->switchAt(3)->click();
        QVERIFY(page->aiDisableAutoScroll());  // before the player answers
        // Read after the switch is flipped, so scrolling done while the lyrics were adopted does
        // not count.
        const int scrolls = page->scrollAnimationCount();
        music->updateRealTimeProgress(2500, 240000, true, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        page->_synchronizeLyricsWithTimeline(true);
        QCOMPARE(page->currentLyricIndex(), 2);
        // The current line moves on to index 2, but the number of scrolls stays the same: static
        // display stops the movement, not the tracking.
        QCOMPARE(page->scrollAnimationCount(), scrolls);
        // The same lines adopted as ordinary lyrics scroll again although the switch is still on,
        // so the setting applies to AI lyrics alone.
        page->_adoptResolvedLyric(ai, false);
        QVERIFY(page->scrollAnimationCount() > scrolls);
    }

    void cacheClearsReloadOnlyOnSuccess_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("reloads");
        QTest::addColumn<QString>("message");
        // The player's own message is shown when there is one. An empty message column stands for
        // the general retry text.
        QTest::newRow("0, cleared false, message") << R"({"code":0,"cleared":false,"message":"busy"})" << false << "busy";
        QTest::newRow("0, cleared false") << R"({"code":0,"cleared":false})" << false << "";
        QTest::newRow("0") << R"({"code":0})" << true << "";
        // A msg of one space counts as no message, so the user does not see a blank toast.
        QTest::newRow("1") << R"({"code":1,"msg":" "})" << false << "";
    }
    void cacheClearsReloadOnlyOnSuccess()
    {
        QFETCH(QString, reply);
        QFETCH(bool, reloads);
        QFETCH(QString, message);
        makePage(song(libSong(3).title, libSong(3).path));
        const S &s = S::of(page);
        // Both clears follow the same rules and run one after the other on the same page.
        for (const QString &path : {kClearAll, kClearCurrent}) {
            script(path, qPrintable(reply));
            const int loads = count(kLyrics);
            QVERIFY(actionSettles([&] {
                if (path == kClearAll)
                    page->_clearAllLyricCacheAndReload();
                else
                    page->_clearCurrentLyricCacheAndReload();
            }));
            // A successful clear loads the lyrics exactly once more, and a refused one does not
            // load them at all.
            QCOMPARE(count(kLyrics), loads + (reloads ? 1 : 0));
            const QString expected = reloads ? (path == kClearAll ? s.lyricsClearAllCacheDone() : s.lyricsClearCurrentCacheDone())
                                             : (message.isEmpty() ? s.lyricsSearchFailedRetry() : message);
            QVERIFY2(toasted(expected), qPrintable(expected));
        }
        // Lyrics are on the page in all rows: kept after a refusal, fetched again after a success.
        QVERIFY(page->lyric() && !page->lyric()->lines.isEmpty());
    }

    void reloadAfterAClearShowsWhatComesBack()
    {
        makePage(song(libSong(3).title, libSong(3).path));
        // The reload concerns the same track, so neither the load state nor the key may differ
        // afterwards, even though the lines do.
        const LyricLoadState state = page->lyricLoadState();
        const std::optional<QString> key = page->currentLyricKey();
        // The lyrics come under lrc_text only.
        lyrics().lyricScripts[QString()].append(Json::parse(R"({"code":0,"lrc_text":"[00:00.50]under lrc_text\n"})"));
        QVERIFY(actionSettles([this] { page->_clearCurrentLyricCacheAndReload(); }));
        QCOMPARE(page->lyric()->lines.first().text, QStringLiteral("under lrc_text"));
        QCOMPARE(page->lyricLoadState(), state);
        QCOMPARE(page->currentLyricKey(), key);
        // Nothing after the clear: an empty list, and still the confirmation.
        lyrics().lyricScripts[QString()].append(Json::parse(R"({"code":404,"hasData":false,"lyrics":""})"));
        QVERIFY(actionSettles([this] { page->_clearAllLyricCacheAndReload(); }));
        // The clear itself succeeded, so the old lines must go and the confirmation appears
        // although the player has nothing to send back.
        QVERIFY(page->lyric()->lines.isEmpty());
        QVERIFY(toasted(S::of(page).lyricsClearAllCacheDone()));
    }

    void restoreTakesTheSeed()
    {
        // The path is not in the library, so the opening title and the seed's title can be told
        // apart from what the player knows.
        makePage(song(QStringLiteral("Opened Title"), QStringLiteral("/m/not-in-library.flac"), QStringLiteral("Ann")));
        script(kSeed, R"({"code":0,"title":"Seed","artist":"未知歌手","supportsSyncSongInfo":"true"})");
        NetworkLyricSearchSheet *sheet = openSearch();
        QSignalSpy seeded(sheet, &NetworkLyricSearchSheet::seedSettled);
        QVERIFY(seeded.count() > 0 || seeded.wait(vhtest::waitBudget(5000)));
        // Stricter than the flags of a candidate, where the text "true" is accepted.
        QVERIFY(!sheet->supportsSyncSongInfo());  // the text "true" is not the JSON true
        sheet->songField()->setText(QStringLiteral("typed"));
        // No seed: nothing changes.
        sim->setFault(kSeed, devicesim::Fault::withStatus(500));
        // Emptied before each restore, so that the wait below belongs to the new request.
        seeded.clear();
        sheet->_doRestoreSeed();
        QVERIFY(seeded.wait(vhtest::waitBudget(5000)));
        // A failed restore must not wipe out what the user has typed.
        QCOMPARE(sheet->songField()->text(), QStringLiteral("typed"));
        sim->http().clearFaults();
        // A seed without a title: the title the sheet opened with.
        script(kSeed, R"({"code":0,"artist":"Bo","supportsSyncSongInfo":true})");
        seeded.clear();
        sheet->_doRestoreSeed();
        QVERIFY(seeded.wait(vhtest::waitBudget(5000)));
        // Neither the typed text nor the title of the first seed comes back: the sheet falls back
        // to the title it was opened with, while the artist is taken from the new seed.
        QCOMPARE(sheet->songField()->text(), QStringLiteral("Opened Title"));
        QCOMPARE(sheet->artistField()->text(), QStringLiteral("Bo"));
        QVERIFY(sheet->supportsSyncSongInfo());
    }
};

VH_TEST_CLASS(LyricSearchTest)
#include "lyric_search_test.moc"

/*
 * Drives the encyclopedia page through a navigator and the HTTP client against a simulated player
 * on a loopback address. One simulator serves the whole class, so init() wipes its scripts, faults
 * and counters before each test. A test sets the player's replies, calls open() to show a page and
 * wait for its first load, then starts actions through settles() and compares the page with the
 * requests the simulator recorded. Replies have to be in place before open(), because loading the
 * page already sends requests.
 */
#include "data/services/device_clients.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/page_route.h"
#include "screens/lyrics/lyric_loading_overlay.h"
#include "screens/music_ai_encyclopedia/music_ai_encyclopedia_screen.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/snack_bar.h"
#include "support/test_registry.h"

#include "device_simulator.h"
#include "sim_lyrics_routes.h"

#include <QtTest/QtTest>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextEdit>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {
const QString kHost = QStringLiteral("127.0.36.2");
const QString kEntry = QStringLiteral("/music/getEncyclopedia/json");
const QString kSettings = QStringLiteral("/music/getAiEncyclopediaSettings/json");
const QString kUpdate = QStringLiteral("/music/updateAiEncyclopediaSettings/json");
const QString kStream = QStringLiteral("/music/searchEncyclopediaByAi/stream");

// The last line ends in a newline too: n = 2 with stem "a" gives "a0", newline, "a1", newline. The
// page shows trimmed text, so the tests compare with trimmed().
QString lines(const QString &stem, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += stem + QString::number(i) + u'\n';
    return out;
}

// A streamed answer: one event per chunk, a pause before each.
devicesim::HttpAnswer ndjson(const QList<Json> &events, int delayMs)
{
    devicesim::HttpAnswer answer;
    answer.contentType = "application/x-ndjson; charset=utf-8";
    // dump() without an indent writes a single line and escapes newlines inside strings, so the
    // one added here marks the end of the event.
    for (const Json &event : events)
        answer.chunks.append(QByteArray::fromStdString(event.dump()) + '\n');
    answer.chunkDelayMs = delayMs;
    return answer;
}

// content holds the whole text so far, not just the new part: "A" followed by "AB" leaves "AB" on
// the page.
Json growing(const QString &text) { return Json{{"event", "delta"}, {"content", text.toStdString()}, {"done", false}}; }
} // namespace

// The encyclopedia page against the simulated player: the cached entry and its fallbacks, the
// streamed exploration and its replacement, the automatic switch and leaving the page.
class MusicAiEncyclopediaTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> sim;
    // Owns the window and its routes, so resetting it takes the page down and the QPointer below
    // turns null.
    std::unique_ptr<Navigator> root;
    QPointer<MusicAiEncyclopediaScreen> screen;
    QStringList shownTexts;

    devicesim::SimLyrics &lyrics() { return sim->lyrics(); }
    int count(const QString &path) const { return int(sim->requests(path).size()); }
    void autoParse(bool on) { lyrics().aiAutoParseEnabled = on; }

    // Returns once the first load is over, so tests may check request counts and content right
    // away. With the automatic switch on, that load includes the exploration.
    void open(const QString &title, const QString &artist = QStringLiteral("Lin"))
    {
        root = std::make_unique<Navigator>();
        root->resize(480, 800);
        // A blank first route gives the page something to go back to when the leaving test pops
        // it.
        root->push(new PageRoute([]() -> QWidget * { return new QWidget; }));
        root->push(new PageRoute([this, title, artist] {
            screen = new MusicAiEncyclopediaScreen(title, artist, 0xFF204060);
            connect(screen->textView(), &QTextEdit::textChanged, screen, [this] { shownTexts.append(screen->textView()->toPlainText()); });
            return screen.data();
        }));
        root->show();
        QVERIFY(QTest::qWaitForWindowExposed(root.get()));
        QTRY_VERIFY_WITH_TIMEOUT(screen && screen->isInitialized(), 8000);
    }
    // The spy exists before start() so that a signal sent during the call counts as well. wait()
    // alone would miss that one, since it looks only for a further signal.
    bool settles(const std::function<void()> &start, int ms = 8000)
    {
        QSignalSpy spy(screen.data(), &MusicAiEncyclopediaScreen::settled);
        start();
        return spy.count() > 0 || spy.wait(vhtest::waitBudget(ms));
    }
    bool snacked(const QString &text) const
    {
        for (SnackBar *bar : root->findChildren<SnackBar *>())
            if (bar->message() == text)
                return true;
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(sim->start(&error), qPrintable(error));
        DeviceClients::instance().http().setMdnsDevice(ServiceInfo::fromAddress(kHost, QStringLiteral("Den")));
    }
    // The window goes first, so no page is left that could still use the client or the simulator.
    void cleanupTestCase()
    {
        root.reset();
        DeviceClients::instance().http().clearMdnsDevice();
        sim.reset();
    }
    void init()
    {
        sim->http().clearRequests();
        sim->http().clearFaults();
        lyrics().replyScripts.clear();
        lyrics().encyclopediaMissing.clear();
        lyrics().streamScript.reset();
        lyrics().abandonedStreams = 0;
        // Left on, a page with a missing entry would start a stream during open() and upset the
        // stream counts.
        autoParse(false);
        shownTexts.clear();
    }
    void cleanup() { root.reset(); }

    // A file name gives two titles to try: "03 - Hello.flac" is asked for as "Hello" first and,
    // once that is reported missing, unchanged. The placeholder artist is kept out of the query,
    // here even in mixed case.
    void onlyA404MovesToTheNextTitle()
    {
        lyrics().encyclopediaMissing = {QStringLiteral("Hello")};
        open(QStringLiteral("03 - Hello.flac"), QStringLiteral("unknown SINGER"));
        QCOMPARE(count(kEntry), 2);
        QCOMPARE(sim->requests(kEntry).at(0).queryValue(QStringLiteral("title")), QStringLiteral("Hello"));
        QCOMPARE(sim->requests(kEntry).at(1).queryValue(QStringLiteral("title")), QStringLiteral("03 - Hello.flac"));
        QVERIFY(!sim->requests(kEntry).at(0).query.hasQueryItem(QStringLiteral("artist")));
        QCOMPARE(screen->content(), devicesim::SimLyrics::encyclopediaText(QStringLiteral("03 - Hello.flac"), QString()));
        QVERIFY(!screen->canExplore());
        QCOMPARE(screen->textView()->toPlainText(), screen->content());

        // 500 stops at once, with the player's message.
        root.reset();
        // Drops the first page's two requests, so the count of 1 below belongs to the second page
        // alone.
        sim->http().clearRequests();
        lyrics().replyScripts[kEntry] = {Json::parse(R"({"code":500,"message":"db down"})")};
        open(QStringLiteral("Song (2)"));
        QCOMPARE(count(kEntry), 1);
        QCOMPARE(screen->status(), QStringLiteral("db down"));
        QVERIFY(!screen->canExplore());
    }

    // The placeholder title counts as no title: no entry request goes out and the button stays
    // hidden. A forced search, called directly for that reason, only shows a message and opens no
    // stream.
    void anUnknownSongAsksNothing()
    {
        open(S::of(nullptr).defaultUnknownSong());
        QCOMPARE(count(kEntry), 0);
        QCOMPARE(screen->status(), S::of(nullptr).aiEncyclopediaSongTitleEmptyNoContent());
        QVERIFY(!screen->exploreButton()->isVisible());
        screen->_triggerForceWebSearch();
        QVERIFY(snacked(S::of(nullptr).aiEncyclopediaNoSong()));
        QCOMPARE(count(kStream), 0);
    }

    // The text grows in place and follows its end; a final event without content keeps it.
    void theStreamGrowsAndScrolls()
    {
        lyrics().encyclopediaMissing = {QStringLiteral("Harbour")};
        open(QStringLiteral("Harbour"));
        QCOMPARE(screen->status(), S::of(nullptr).aiEncyclopediaNoCacheClickExplore());
        QVERIFY(screen->exploreButton()->isVisible());
        // The steps are long so that following the end means scrolling. The lone "c" comes only
        // with the final event and shows that its content replaces the text grown so far.
        const QString a = lines(QStringLiteral("a"), 60), ab = a + lines(QStringLiteral("b"), 60), abc = ab + QStringLiteral("c");
        lyrics().streamScript = ndjson({growing(a), growing(ab),
                                        Json{{"event", "done"}, {"done", true}, {"hasData", true}, {"content", abc.toStdString()}}},
                                       150);
        QVERIFY(settles([this] { screen->exploreButton()->click(); }));
        QCOMPARE(screen->content(), abc.trimmed());
        QVERIFY(shownTexts.contains(a.trimmed()));
        QVERIFY(shownTexts.contains(ab.trimmed()));
        QVERIFY(screen->scrollsToEnd() >= 2);
        QScrollBar *bar = screen->textView()->verticalScrollBar();
        QTRY_COMPARE(bar->value(), bar->maximum());
        QVERIFY(!screen->canExplore());
        QVERIFY(!screen->overlay()->isShown());

        // A final event without content keeps what grew, with the button.
        lyrics().streamScript = ndjson({growing(QStringLiteral("A")), growing(QStringLiteral("AB")), Json{{"done", "1"}}}, 60);
        // The view still holds the first run's text, so "AB" also shows that a new run replaces
        // it. The string "1" is accepted as a done flag. click() needs the button enabled, not
        // visible.
        QVERIFY(settles([this] { screen->exploreButton()->click(); }));
        QCOMPARE(screen->content(), QStringLiteral("AB"));
        QVERIFY(screen->canExplore());
        QCOMPARE(screen->status(), S::of(nullptr).aiEncyclopediaExploreNoContent());
    }

    void aSingleJsonAnswerShowsWithoutScrolling()
    {
        lyrics().encyclopediaMissing = {QStringLiteral("Harbour")};
        open(QStringLiteral("Harbour"));
        // One JSON object instead of a series of events. Its 80 lines are long too, yet
        // scrollsToEnd() stays 0: text that arrives in one piece is not followed.
        devicesim::HttpAnswer plain = devicesim::HttpAnswer::json(
            QByteArray::fromStdString(Json{{"code", 0}, {"hasData", true}, {"content", lines(QStringLiteral("x"), 80).toStdString()}}.dump()));
        lyrics().streamScript = plain;
        QVERIFY(settles([this] { screen->_exploreByAi(); }));
        QCOMPARE(screen->content(), lines(QStringLiteral("x"), 80).trimmed());
        QCOMPARE(screen->scrollsToEnd(), 0);
    }

    // A second exploration replaces the first silently; leaving the page hangs up.
    void newerExplorationsAndLeavingCancel()
    {
        lyrics().encyclopediaMissing = {QStringLiteral("Harbour")};
        open(QStringLiteral("Harbour"));
        lyrics().streamScript = ndjson({growing(QStringLiteral("one")), growing(QStringLiteral("one two")),
                                        Json{{"done", true}, {"hasData", true}, {"content", "one two three"}}},
                                       250);
        // The script above answers all three explorations of this test. Each needs about 750 ms,
        // three chunks at 250 ms, so this one is still running when the next starts.
        screen->_exploreByAi(false, false, false);
        const int first = screen->generation();
        QVERIFY(settles([this] { screen->_exploreByAi(false, false, false); }, 10000));
        QCOMPARE(screen->generation(), first + 1);
        QCOMPARE(screen->content(), QStringLiteral("one two three"));
        QVERIFY(!screen->status().contains(QStringLiteral("fail"), Qt::CaseInsensitive));
        QVERIFY(!snacked(S::of(nullptr).aiEncyclopediaExploreFailedRetry()));
        QTRY_VERIFY_WITH_TIMEOUT(lyrics().abandonedStreams >= 1, 5000);
        QCOMPARE(count(kStream), 2);

        lyrics().abandonedStreams = 0;
        screen->_exploreByAi(false, false, false);
        // The request has to reach the player before the page is popped, or there would be no
        // stream to abandon.
        QTRY_VERIFY_WITH_TIMEOUT(screen->hasRunningExploration() && count(kStream) == 3, 5000);
        root->maybePop();
        QTRY_VERIFY_WITH_TIMEOUT(screen.isNull(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(lyrics().abandonedStreams >= 1, 5000);
    }

    void automaticExplorationAndItsSwitch()
    {
        // Set before open(), because the page reads the switch and explores by itself while it
        // loads.
        autoParse(true);
        lyrics().encyclopediaMissing = {QStringLiteral("Harbour")};
        lyrics().streamScript = ndjson({growing(QStringLiteral("auto")), Json{{"done", true}, {"hasData", true}, {"content", "auto text"}}}, 30);
        open(QStringLiteral("Harbour"));
        QCOMPARE(screen->content(), QStringLiteral("auto text"));
        QVERIFY(screen->autoParseOn());
        QVERIFY(!screen->overlay()->isShown());

        // The player cannot be reached: the switch goes back, with a message.
        sim->setFault(kUpdate, devicesim::Fault::withStatus(500));
        QVERIFY(settles([this] { screen->_toggleAutoParse(); }));
        QVERIFY(screen->autoParseOn());
        QVERIFY(snacked(S::of(nullptr).aiEncyclopediaAutoParseUpdateFailedRetry()));
        sim->http().clearFaults();
        // A refusal by code, then a success that names the value.
        lyrics().replyScripts[kUpdate] = {Json::parse(R"({"code":1})"), Json::parse(R"({"code":"0","autoParseEnabled":false})")};
        // The two replies are used up in order, one per toggle. Code 1 is a refusal and leaves the
        // switch on; code "0", though a string, is a success, and autoParseEnabled in that reply
        // turns the switch off.
        QVERIFY(settles([this] { screen->_toggleAutoParse(); }));
        QVERIFY(screen->autoParseOn());
        QVERIFY(settles([this] { screen->_toggleAutoParse(); }));
        QVERIFY(!screen->autoParseOn());
    }
};

VH_TEST_CLASS(MusicAiEncyclopediaTest)
#include "music_ai_encyclopedia_test.moc"

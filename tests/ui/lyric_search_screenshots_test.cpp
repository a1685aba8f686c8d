/*
 * Renders the lyric search sheets and the encyclopedia page for a grid of themes, languages and
 * states, and saves each as a PNG. Both classes start a simulated player, point the shared device
 * client at it and build a fresh window per row. A row activates its language, prepares the
 * player's replies, pushes the page, waits until the wanted state is reached and then grabs the
 * window. No pixels are compared: a row fails when a state is not reached or the image cannot be
 * saved. The client and the language outlive a class, so each class restores them at its end.
 */
#include "data/models/music_model.h"
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/page_route.h"
#include "screens/lyrics/lyric_settings_sheet.h"
#include "screens/lyrics/lyrics_button.h"
#include "screens/lyrics/lyrics_page.h"
#include "screens/music_ai_encyclopedia/music_ai_encyclopedia_screen.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include "device_simulator.h"
#include "sim_lyrics_routes.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {

// Creates the folder on first use. mkpath also succeeds when the folder is already there, so
// calling this for each shot does no harm.
QString shotDir(const char *area)
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/") + QString::fromLatin1(area));
    QDir().mkpath(dir);
    return dir;
}

// A failed QVERIFY returns from this helper only. The failure is recorded, but the calling test
// goes on, so its own clean-up after the shot still runs.
void save(QWidget *w, const char *area, const QString &name)
{
    QVERIFY(vhtest::saveShot(w->grab().toImage(), QDir(shotDir(area)).filePath(name + QStringLiteral(".png"))));
}

// Builds the full grid of 3 themes, 3 languages and n states: 5 states give 45 rows and 6 give 54.
// n must equal the length of the array, as nothing else marks its end.
void themeRows(const char *const *states, int n)
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("state");
    for (AppTheme t : {AppTheme::dark, AppTheme::blue, AppTheme::white})
        for (const char *lang : {"en", "zh", "ru"})
            for (int i = 0; i < n; ++i)
                QTest::newRow(qPrintable(ThemeProvider::themeName(t) + u'_' + QString::fromLatin1(lang) + u'_' + QString::fromLatin1(states[i])))
                    << int(t) << QString::fromLatin1(lang) << QString::fromLatin1(states[i]);
}

// A root navigator in a window with a theme, as the app has it.
struct Stage {
    // Declaration order matters: music holds a plain pointer to ws, and members are destroyed in
    // reverse, so ws must come before music, and both before root.
    ThemeProvider theme;
    std::unique_ptr<WebSocketService> ws = std::make_unique<WebSocketService>();
    std::unique_ptr<MusicProvider> music = std::make_unique<MusicProvider>(nullptr, ws.get());
    std::unique_ptr<Navigator> root = std::make_unique<Navigator>();
    explicit Stage(AppTheme t)
    {
        theme.setTheme(t);
        root->resize(480, 900);
        // The theme and the provider are published on the navigator before a page is pushed, so
        // they are in place when the page builders run.
        AppScope::publish(root.get(), &theme);
        AppScope::publish(root.get(), music.get());
    }
    // The window goes first, while the theme and the provider its pages use still exist.
    ~Stage() { root.reset(); }
    // True when a route is on top, active and no transition runs. It is false with no route at
    // all, so it can be polled from the start.
    bool settled() const
    {
        Route *top = root->currentRoute();
        return top && top->isActive() && !root->isTransitionRunning();
    }
};

} // namespace

// The lyric search sheets over the lyrics page: search, results, not found, the AI notice and
// the settings sheet with its hint, in the three themes and in English, Chinese and Russian.
class LyricSearchScreenshotsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> sim;

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(QStringLiteral("127.0.36.4"));
        // The sheets use the song at index 1, so the library needs at least two.
        config.songs = 4;
        sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(sim->start(&error), qPrintable(error));
        // The client gets the address the simulator listens on, which is what leads the pages'
        // requests to it.
        DeviceClients::instance().http().setMdnsDevice(ServiceInfo::fromAddress(QStringLiteral("127.0.36.4"), QStringLiteral("Den")));
    }
    void cleanupTestCase()
    {
        S::activate(QStringLiteral("en"));
        // The client is a shared instance, so the device is removed before the simulator behind it
        // goes away. Otherwise later tests would start with a player that no longer answers.
        DeviceClients::instance().http().clearMdnsDevice();
        sim.reset();
    }

    void sheets_data()
    {
        // These names select the branch in sheets(), where "settings" is whatever is left after
        // the other four. A new name needs its own branch and a higher count below.
        static const char *const states[] = {"search", "results", "not_found", "ai_notice", "settings"};
        themeRows(states, 5);
    }
    void sheets()
    {
        QFETCH(int, theme);
        QFETCH(QString, language);
        QFETCH(QString, state);
        // Has to come before the page is built, so that its texts are created in the row's
        // language.
        QVERIFY(S::activate(language));
        Stage stage{AppTheme(theme)};
        const devicesim::SimSong &song = sim->library().songs().at(1);
        MusicModel::Overrides o;
        o.artist = song.artist;
        o.duration = song.durationMs;
        // The track is set before the page is pushed, so the page opens on it.
        stage.music->setCurrentPlayingMusic(MusicModel(song.title, song.path).copyWith(o));
        // Filled in by the builder below, which may run later than push(). The wait therefore
        // tests the pointer before it uses it.
        LyricsPage *page = nullptr;
        stage.root->push(new PageRoute([&page] {
            LyricsPage::Inputs in;
            in.coverBuilder = [] { return new QWidget; };
            in.playerCoverRect = QRectF(40, 80, 400, 400);
            page = new LyricsPage(std::move(in));
            return page;
        }));
        stage.root->show();
        QVERIFY(QTest::qWaitForWindowExposed(stage.root.get()));
        QTRY_VERIFY(page && !page->isLoadingLyric());
        QList<LyricCandidate> candidates;
        // Three candidates with ids c1, c2 and c3. The first has no label, a plain title and no
        // description; the other two carry a label, a longer title and the album as description.
        // The id and the description look at the list before the append, so the first pass sees it
        // empty.
        for (const char *label : {"", "静态", "AI"}) {
            LyricCandidate c;
            c.title = song.title + (label[0] ? QStringLiteral(" (live at the harbour, extended)") : QString());
            c.artist = song.artist;
            c.candidateId = QStringLiteral("c") + QString::number(candidates.size() + 1);
            c.sourceLabel = QString::fromUtf8(label);
            c.lyricType = QStringLiteral("synced");
            c.album = song.album;
            c.description = candidates.isEmpty() ? QString() : song.album;
            candidates.append(c);
        }
        if (state == QLatin1String("search"))
            page->_openSearchFromSongCard();
        else if (state == QLatin1String("results"))
            page->_showNetworkLyricSearchResultSheet(song.artist, song.path, candidates, false, song.title, std::nullopt);
        else if (state == QLatin1String("not_found"))
            page->_showLyricNotFoundSheet(song.artist, 200, song.path, false, song.title, std::nullopt);
        else if (state == QLatin1String("ai_notice"))
            page->_showAiLyricsDisclaimerSheet();
        else
            page->_showAiLyricsSettingsSheet();
        // Two routes mean the page and the sheet over it. Waiting for the transition as well keeps
        // a half-open sheet out of the picture.
        QTRY_VERIFY(stage.root->routes().size() == 2 && stage.settled());
        if (state == QLatin1String("search")) {
            // The seed decides whether the sync box shows.
            QTRY_VERIFY(sim->requests(QStringLiteral("/music/getManualLyricSearchSeed/json")).size() > 0);
            // The simulator has recorded the request, but the reply still has to travel back and
            // change the sheet.
            QTest::qWait(150);
        }
        if (state == QLatin1String("settings")) {
            auto *sheet = stage.root->findChild<AiLyricsSettingsSheet *>();
            // The hint is opened once the settings have been read, so the picture shows the loaded
            // switches behind it.
            QTRY_VERIFY(sheet->isLoaded());
            QTest::qWait(250);
            sheet->hintButton()->click();
        }
        QTest::qWait(300);
        // File names begin with the state, unlike the row names, which begin with the theme.
        // Pictures of one state therefore sort together.
        save(stage.root.get(), "lyric_search", state + u'_' + language + u'_' + ThemeProvider::themeName(AppTheme(theme)).toLower());
    }
};

// The encyclopedia page: loading, streaming, the final text, without a cached entry, failed, and
// its settings sheet.
class EncyclopediaScreenshotsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> sim;

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(QStringLiteral("127.0.36.5"));
        sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(sim->start(&error), qPrintable(error));
        DeviceClients::instance().http().setMdnsDevice(ServiceInfo::fromAddress(QStringLiteral("127.0.36.5"), QStringLiteral("Den")));
    }
    void cleanupTestCase()
    {
        S::activate(QStringLiteral("en"));
        DeviceClients::instance().http().clearMdnsDevice();
        sim.reset();
    }

    void states_data()
    {
        static const char *const states[] = {"loading", "streaming", "final", "no_cache", "failed", "settings"};
        themeRows(states, 6);
    }
    void states()
    {
        QFETCH(int, theme);
        QFETCH(QString, language);
        QFETCH(QString, state);
        QVERIFY(S::activate(language));
        // One simulator serves every row, so the scripts, the missing titles and the faults of the
        // previous row are cleared before this row sets its own.
        devicesim::SimLyrics &lyrics = sim->lyrics();
        lyrics.encyclopediaMissing.clear();
        lyrics.replyScripts.clear();
        lyrics.streamScript.reset();
        lyrics.aiAutoParseEnabled = state == QLatin1String("streaming");
        sim->http().clearFaults();
        const QString title = QStringLiteral("Harbour Lights");
        // The reply is held back for 3 seconds, far longer than the quarter second waited before
        // the shot, so the page is still loading when it is grabbed.
        if (state == QLatin1String("loading"))
            sim->setFault(QStringLiteral("/music/getEncyclopedia/json"), devicesim::Fault::delayedHead(3000));
        // Both states start without a stored entry. They differ in the automatic AI parsing set
        // above, which is on for "streaming" alone.
        if (state == QLatin1String("streaming") || state == QLatin1String("no_cache"))
            lyrics.encyclopediaMissing = {title};
        if (state == QLatin1String("streaming")) {
            devicesim::HttpAnswer answer;
            answer.contentType = "application/x-ndjson";
            const QString first = devicesim::SimLyrics::encyclopediaText(title, QStringLiteral("Mira Vale")).repeated(3);
            // Each chunk is one JSON object ended by a line break, as the ndjson type requires.
            // The inner braces are key and value pairs, which nlohmann turns into an object. The
            // second chunk, 1.5 seconds after the first, carries the end mark, so the shot falls
            // between the two.
            answer.chunks = {QByteArray::fromStdString(Json{{"event", "delta"}, {"content", first.toStdString()}}.dump()) + '\n',
                             QByteArray::fromStdString(Json{{"done", true}, {"hasData", true}, {"content", "end"}}.dump()) + '\n'};
            answer.chunkDelayMs = 1500;
            lyrics.streamScript = answer;
        }
        if (state == QLatin1String("failed"))
            lyrics.replyScripts[QStringLiteral("/music/getEncyclopedia/json")] = {Json::parse(R"({"code":500})")};
        Stage stage{AppTheme(theme)};
        // An empty page lies underneath, so the encyclopedia is the second route and its settings
        // sheet the third, which is the count awaited below.
        stage.root->push(new PageRoute([] { return new QWidget; }));
        MusicAiEncyclopediaScreen *screen = nullptr;
        stage.root->push(new PageRoute([&screen, title] {
            screen = new MusicAiEncyclopediaScreen(title, QStringLiteral("Mira Vale"), 0xFF2B4A6F);
            return screen;
        }));
        stage.root->show();
        QVERIFY(QTest::qWaitForWindowExposed(stage.root.get()));
        QTRY_VERIFY(screen && stage.settled());
        // The sign of readiness depends on the state: still loading, some text received, or
        // initialised. The failed and the uncached page are also expected to reach the initialised
        // state.
        if (state == QLatin1String("loading"))
            QTRY_VERIFY(screen->isLoading());
        else if (state == QLatin1String("streaming"))
            QTRY_VERIFY_WITH_TIMEOUT(!screen->content().isEmpty(), vhtest::waitBudget(5000));
        else
            QTRY_VERIFY_WITH_TIMEOUT(screen->isInitialized(), vhtest::waitBudget(5000));
        if (state == QLatin1String("settings")) {
            screen->_showSettingsSheet();
            QTRY_VERIFY(stage.root->routes().size() == 3 && stage.settled());
        }
        QTest::qWait(250);
        save(stage.root.get(), "encyclopedia", state + u'_' + language + u'_' + ThemeProvider::themeName(AppTheme(theme)).toLower());
        // The page is removed before the faults are cleared, so a request still held back, as in
        // the loading state, no longer has a page waiting for it.
        stage.root.reset();
        sim->http().clearFaults();
    }
};

VH_TEST_CLASS(LyricSearchScreenshotsTest)
VH_TEST_CLASS(EncyclopediaScreenshotsTest)
#include "lyric_search_screenshots_test.moc"

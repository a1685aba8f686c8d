/*
 * Takes pictures of the lyrics view and of the karaoke sheet across themes and languages, and
 * saves them as PNG files under the test binary's directory. For a lyrics picture, the data row
 * first prepares the simulator's answers, then a World builds the providers and a window, and
 * open() brings up the now-playing screen with its lyrics view. The picture is taken after the
 * load has settled and the opening motion has ended. Nothing compares the pictures here; the
 * checks cover that each state is reached and that fallback texts contain no Chinese in English.
 */
#include "core/localization/hardcoded_ui_text.h"
#include "data/models/music_model.h"
#include "data/models/third_party_music_info.h"
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "screens/lyrics/karaoke_control_sheet.h"
#include "screens/lyrics/lyrics_list.h"
#include "screens/lyrics/lyrics_page.h"
#include "screens/music_screen/music_screen.h"
#include "kit/theme/theme_palette.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/music_provider_test_support.h"
#include "providers/now_playing_visual_provider.h"
#include "providers/theme_provider.h"
#include "support/still_window.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include "device_simulator.h"
#include "sim_lyrics_routes.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

#include <nlohmann/json.hpp>

namespace {

const QString kLyricsScreenshotsHost = QStringLiteral("127.0.34.4");

// mkpath creates missing parent directories and also succeeds when the path already exists, so
// this can run before each picture.
QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/lyrics"));
    QDir().mkpath(dir);
    return dir;
}

void save(QWidget *w, const QString &name)
{
    // grab() renders the widget with its children straight into a pixmap, so other windows on the
    // screen don't show up in the picture.
    QVERIFY(vhtest::saveShot(w->grab().toImage(), QDir(shotDir()).filePath(name + QStringLiteral(".png"))));
}

// Looks for one character in U+4E00 to U+9FFF, the main block of Chinese characters; 未 (U+672A),
// for example, is found. An empty text gives false, so callers check for that separately.
bool hasHan(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

} // namespace

// The lyrics view inside the now-playing page, opened from its cover: its states in the three
// themes and in English, Chinese and Arabic (German for the long empty text), and the karaoke sheet.
class LyricsScreenshotsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> sim;

    // What one picture needs, built afresh for each row. Members are initialised in the order
    // written, which lets music use ws and visual use music. They are destroyed in reverse, so the
    // window and its screen go before the providers that they point to.
    struct World {
        std::unique_ptr<WebSocketService> ws = std::make_unique<WebSocketService>();
        std::unique_ptr<MusicProvider> music = std::make_unique<MusicProvider>(nullptr, ws.get());
        std::unique_ptr<NowPlayingVisualProvider> visual = std::make_unique<NowPlayingVisualProvider>(music.get());
        DeviceSettingsProvider settings{&DeviceClients::instance()};
        MdnsDeviceProvider connection;
        ThemeProvider theme;
        std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
        // Stays null until open(), and belongs to the window after that.
        MusicScreen *screen = nullptr;
        World(AppTheme t, Qt::LayoutDirection direction)
        {
            theme.setTheme(t);
            window->setLayoutDirection(direction);
            window->resize(480, 1040);
            // The providers are published on the window before open() creates the screen inside
            // it, so they are in place by the time its widgets are built.
            AppScope::publish(window.get(), &theme);
            AppScope::publish(window.get(), music.get());
            AppScope::publish(window.get(), visual.get());
            AppScope::publish(window.get(), &connection);
        }
        // Set the track and position before this call, because the lyrics view starts from what
        // the provider holds at that moment. The result can be null, so states() checks it before
        // use.
        LyricsPage *open()
        {
            screen = new MusicScreen(MusicScreen::Providers{music.get(), &connection, &settings, visual.get()}, window.get());
            screen->setGeometry(window->rect());
            window->show();
            screen->_toggleLyrics();
            return screen->lyricsPage();
        }
    };

    // Travels through the data table as an int, which Qt Test can store without a registered
    // metatype; states() casts it back.
    enum class State { loading, noLyrics, failed, midSong, preview, ai };
    static QString stateName(State s)
    {
        switch (s) {
        case State::loading: return QStringLiteral("loading");
        case State::noLyrics: return QStringLiteral("no_lyrics");
        case State::failed: return QStringLiteral("failed");
        case State::midSong: return QStringLiteral("mid_song");
        case State::preview: return QStringLiteral("preview");
        case State::ai: return QStringLiteral("ai");
        }
        // Reached just for a value outside the enum. The switch has no default, so a compiler can
        // warn when a new state lacks a name.
        return QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kLyricsScreenshotsHost);
        config.songs = 4;
        sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(sim->start(&error), qPrintable(error));
        DeviceClients::instance().http().setMdnsDevice(ServiceInfo::fromAddress(kLyricsScreenshotsHost, QStringLiteral("Den")));
        // Eight lines, 5 s apart. states() relies on that spacing: its position of 11000 ms falls
        // on the third line, which starts at 10 s, and its preview at offset 4 shows the fifth, at
        // 20 s.
        const QString lrc = QStringLiteral("[au:Ben Ode]\n[co:Chen Lu]\n[00:00.00]Harbour lights are calling\n[00:05.00]Over the quiet water\n"
                                           "[00:10.00]We sail home tonight\n[00:15.00]With the tide behind us\n[00:20.00]Every lantern burning\n"
                                           "[00:25.00]For the ones who wait\n[00:30.00]Harbour lights, harbour lights\n[00:35.00]Bring us home\n");
        sim->lyrics().extraLyrics.insert(QStringLiteral("/m/harbour.flac"), {lrc, QStringLiteral("local")});
        sim->lyrics().extraLyrics.insert(QStringLiteral("/m/ai.flac"), {devicesim::SimLyrics::lrcFixture(QStringLiteral("ai")), QStringLiteral("ai")});
    }
    void cleanupTestCase()
    {
        // The active language belongs to the whole process, so it goes back to English for the
        // test classes that run afterwards.
        S::activate(QStringLiteral("en"));
        DeviceClients::instance().http().clearMdnsDevice();
        sim.reset();
    }

    void states_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("state");
        // Three themes, three languages and six states give 54 rows, and the German row below
        // makes 55. Each row name has to be unique to be picked out on the command line.
        for (AppTheme t : {AppTheme::dark, AppTheme::blue, AppTheme::white})
            for (const char *lang : {"en", "zh", "ar"})
                for (State s : {State::loading, State::noLyrics, State::failed, State::midSong, State::preview, State::ai})
                    QTest::newRow(qPrintable(ThemeProvider::themeName(t) + u'_' + QString::fromLatin1(lang) + u'_' + stateName(s)))
                        << int(t) << QString::fromLatin1(lang) << int(s);
        QTest::newRow("de_no_lyrics") << int(AppTheme::dark) << QStringLiteral("de") << int(State::noLyrics);
    }
    void states()
    {
        QFETCH(int, theme);
        QFETCH(QString, language);
        QFETCH(int, state);
        // The language is set before a widget exists, so no picture depends on texts being changed
        // in a live window.
        QVERIFY(S::activate(language));
        // The simulator is shared by the rows, so answers scripted for an earlier state must be
        // gone before this one sets its own.
        sim->lyrics().lyricScripts.clear();
        sim->lyrics().aiDisableAutoScroll = false;
        World w(AppTheme(theme), language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        const State st = State(state);
        QString path = QStringLiteral("/m/harbour.flac");
        if (st == State::loading)
            sim->lyrics().lyricScripts[path] = {nlohmann::ordered_json::parse(R"({"code":202})")};
        // No lyrics are registered under this path, so the search ends without a result.
        if (st == State::noLyrics)
            path = QStringLiteral("/m/none.flac");
        if (st == State::failed)
            sim->lyrics().lyricScripts[path] = {nlohmann::ordered_json::parse(R"({"status":"error"})")};
        if (st == State::ai) {
            path = QStringLiteral("/m/ai.flac");
            sim->lyrics().aiDisableAutoScroll = true;
        }
        MusicModel::Overrides o;
        o.artist = QStringLiteral("Mira Vale");
        o.duration = 240000;
        w.music->setCurrentPlayingMusic(MusicModel(QStringLiteral("Harbour Lights"), path).copyWith(o));
        // Reported as paused, so the position doesn't move on while the picture is prepared and
        // the same line is highlighted each time. The AI song uses its own lyrics and therefore
        // its own position.
        w.music->updateRealTimeProgress(st == State::ai ? 3200 : 11000, 240000, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        LyricsPage *page = w.open();
        QVERIFY(page);
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QSignalSpy settled(page, &LyricsPage::lyricsSettled);
        QVERIFY(settled.count() > 0 || settled.wait(vhtest::waitBudget(4000)));
        // The lyrics may be there before the opening motion is over. Without this wait the picture
        // could show the cover halfway.
        QTRY_COMPARE_WITH_TIMEOUT(page->transitionValue(), 1.0, vhtest::waitBudget(3000));
        if (st == State::preview) {
            page->_beginLyricPreview();
            // Four line heights put the fifth line in the middle. Finishing the drag keeps the
            // preview in its hold state, with the seek button visible.
            page->listView()->setOffset(4 * page->listView()->lineHeight());
            page->_finishLyricPreviewDrag();
        }
        // The list's scroll and line styles come to rest; the loading mark turns for ever, so that
        // picture is taken at a fixed time.
        if (st == State::loading)
            QTest::qWait(600);
        else
            vhtest::untilStill(w.window.get());
        // State, language and theme form the file name, so rows don't overwrite one another; a
        // later run replaces the files of an earlier one.
        save(w.window.get(), stateName(st) + u'_' + language + u'_' + ThemeProvider::themeName(AppTheme(theme)).toLower());
    }

    void unknownSongTextsAreTranslated()
    {
        S::activate(QStringLiteral("en"));
        World w(AppTheme::dark, Qt::LeftToRight);
        ThirdPartyMusicInfo info;
        // Only the source is set, with no title or artist, so the page has to fall back on its own
        // placeholder text.
        info.source = QStringLiteral("com.other.app");
        MusicProviderTestAccess::setThirdParty(*w.music, info);
        LyricsPage *page = w.open();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QTest::qWait(100);
        const QString title = page->findChild<QLabel *>(QStringLiteral("lyrics-song-title"))->property("fullText").toString();
        QVERIFY2(!title.isEmpty() && !hasHan(title), qPrintable(title));
        // The literal means "unknown artist" and is itself the key that gets translated. With
        // English active, the result must not contain Chinese characters.
        QVERIFY(!hasHan(localizeHardcodedUiText(QStringLiteral("未知艺术家"))));
    }

    void karaokeSheet_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("language");
        for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
            for (const char *lang : {"en", "zh", "ar"})
                QTest::newRow(qPrintable(ThemeProvider::themeName(t) + u'_' + QString::fromLatin1(lang))) << int(t) << QString::fromLatin1(lang);
    }
    void karaokeSheet()
    {
        QFETCH(int, theme);
        QFETCH(QString, language);
        QVERIFY(S::activate(language));
        // Declared before host, so it outlives the widget that it is published on.
        ThemeProvider provider;
        provider.setTheme(AppTheme(theme));
        QWidget host;
        host.setLayoutDirection(language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        AppScope::publish(&host, &provider);
        host.resize(480, 320);
        QPalette pal = host.palette();
        // The sheet is shown on the theme's card colour. A widget paints its palette's window
        // colour by itself only with autoFillBackground set, so both calls are needed.
        pal.setColor(QPalette::Window, ThemePalette::forTheme(AppTheme(theme)).card);
        host.setPalette(pal);
        host.setAutoFillBackground(true);
        KaraokeStateHolder holder;
        KaraokeState state;
        state.code = 0;
        state.availability = KaraokeAvailability::available;
        // Guide vocal has to be supported, in effect and adjustable at once for the sheet to have
        // a volume to show. 0.3 lies on one of the 0.1 steps.
        state.supportedModes = {KaraokeMode::original, KaraokeMode::guideVocal};
        state.effectiveMode = KaraokeMode::guideVocal;
        state.guideVocalVolumeAdjustable = true;
        state.guideVocalVolume = 0.3;
        holder.setValue(state);
        // The callbacks do nothing, because the picture needs no player behind it. The host owns
        // the sheet and deletes it.
        auto *sheet = new KaraokeControlSheet(&holder, [](KaraokeMode) {}, [](double) {}, &host);
        sheet->setGeometry(0, 0, 480, 320);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        save(&host, QStringLiteral("karaoke_guide_") + language + u'_' + ThemeProvider::themeName(AppTheme(theme)).toLower());
    }
};

VH_TEST_CLASS(LyricsScreenshotsTest)
#include "lyrics_screenshots_test.moc"

/*
 * Renders the now-playing page, the display-mode sheet and both mini players into real windows and
 * stores each as a PNG. Every case builds a World, which holds the providers and a themed window,
 * then fill() puts one of four playback states into the providers, and save() grabs the window.
 * The pictures are not compared with references; the checks cover exposed windows, loaded covers,
 * and images that are not blank. initTestCase must have written the cover files before fill() uses
 * them.
 */
#include "data/models/music_model.h"
#include "data/models/third_party_music_info.h"
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "screens/music_screen/music_screen.h"
#include "screens/music_screen/music_screen_cover.h"
#include "screens/shell/mini_player.h"
#include "screens/shell/mini_player_binding.h"
#include "screens/shell/mini_player_card.h"
#include "kit/widgets/player/player_display_controls_sheet.h"
#include "providers/dac_device_provider.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/music_provider_test_support.h"
#include "providers/now_playing_visual_provider.h"
#include "providers/theme_provider.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

namespace {

// Creates the folder below the test binary on demand. mkpath also succeeds when the folder is
// already there, so calling this for each picture does no harm.
QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/now_playing"));
    QDir().mkpath(dir);
    return dir;
}

// Samples every ninth pixel in both directions and wants more than three colours, which a window
// with nothing but its background would not reach. At 402 x 874 and a pixel ratio of 1 that is 45
// * 98 = 4410 samples. A failed QVERIFY returns from this helper alone: the test is marked as
// failed, but the calling slot runs on.
void save(QWidget *w, const QString &name)
{
    const QImage image = w->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 9)
        for (int x = 0; x < image.width(); x += 9)
            colours.insert(image.pixel(x, y));
    QVERIFY2(colours.size() > 3, qPrintable(name + QStringLiteral(" rendered empty")));
    QVERIFY(vhtest::saveShot(image, QDir(shotDir()).filePath(name + QStringLiteral(".png"))));
}

// A cover picture: a diagonal gradient with a ring, so palette and crop are visible.
QImage coverPicture(QRgb a, QRgb b)
{
    QImage image(600, 600, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 600, 600);
    g.setColorAt(0, QColor::fromRgba(a));
    g.setColorAt(1, QColor::fromRgba(b));
    // A new QImage has undefined contents, so the gradient has to cover the full rectangle before
    // the ring and the dot are drawn.
    p.fillRect(image.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 150), 18));
    p.drawEllipse(QPointF(300, 300), 170, 170);
    p.setBrush(QColor(255, 255, 255, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(300, 300), 40, 40);
    return image;
}

// The path is put together from title and format, so different titles give different paths. An
// empty cover leaves localPath unset, and the page then has no cover file to show.
MusicModel librarySong(const QString &title, const QString &format, qint64 rate, qint64 bits, const QString &cover)
{
    MusicModel::Overrides o;
    o.artist = QStringLiteral("Blue Meridian");
    o.album = QStringLiteral("Tidal Lines");
    o.format = format;
    o.sampleRate = rate;
    o.bitDepth = bits;
    o.channels = 2;
    o.duration = 254000;
    if (!cover.isEmpty())
        o.localPath = cover;
    return MusicModel(title, QStringLiteral("/storage/music/") + title + QLatin1Char('.') + format).copyWith(o);
}

} // namespace

// The now-playing page, its display-mode sheet and the mini player, docked and floating, in the
// three themes and in English, Chinese and Arabic.
class NowPlayingScreenshotsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString coverA;
    QString coverB;

    // Member order matters here. Members are destroyed in reverse, so the window goes first and
    // takes its child widgets with it while the providers they point to still exist. Then visual
    // goes before music, and music before ws, each ahead of the object it was given.
    struct World {
        std::unique_ptr<WebSocketService> ws = std::make_unique<WebSocketService>();
        std::unique_ptr<MusicProvider> music = std::make_unique<MusicProvider>(nullptr, ws.get());
        std::unique_ptr<NowPlayingVisualProvider> visual = std::make_unique<NowPlayingVisualProvider>(music.get());
        DeviceSettingsProvider settings{&DeviceClients::instance()};
        MdnsDeviceProvider connection;
        ThemeProvider theme;
        DacDeviceProvider dac;
        std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
        World(AppTheme t, Qt::LayoutDirection direction, QSize size)
        {
            // The theme must be set before the palette is filled, because pageBackgroundColor() is
            // read from it. Auto fill then paints that colour behind the child widgets, and
            // children inherit the layout direction set on the window.
            theme.setTheme(t);
            window->setLayoutDirection(direction);
            window->resize(size);
            AppScope::publish(window.get(), &theme);
            AppScope::publish(window.get(), music.get());
            AppScope::publish(window.get(), visual.get());
            AppScope::publish(window.get(), &connection);
            QPalette pal = window->palette();
            pal.setColor(QPalette::Window, theme.pageBackgroundColor());
            window->setPalette(pal);
            window->setAutoFillBackground(true);
        }
        // The window owns the returned screen, so the caller must not delete it. Its geometry is
        // copied once and no layout keeps it up to date: a later window resize has to be repeated
        // on the screen.
        MusicScreen *page()
        {
            auto *screen = new MusicScreen(MusicScreen::Providers{music.get(), &connection, &settings, visual.get()}, window.get());
            screen->setGeometry(window->rect());
            window->show();
            return screen;
        }
    };

    // The values are stored as int in the data tables and cast back in page(), while stateName()
    // supplies the part used in row and file names.
    enum class State { hiRes, dsdCoaxial, streaming, nothing };

    // Brings the providers into one of the states and is meant to run on a fresh World.
    // State::nothing changes nothing, so the page is then seen with its defaults.
    void fill(World &w, State state)
    {
        switch (state) {
        case State::hiRes:
            w.music->setCurrentPlayingMusic(librarySong(QStringLiteral("Echo River"), QStringLiteral("flac"), 192000, 24, coverA));
            w.music->setCurrentPosition(72);
            w.music->setPlayingState(false);
            break;
        case State::dsdCoaxial: {
            w.music->setCurrentPlayingMusic(librarySong(QStringLiteral("Northern Glass (Live at the Harbour Hall, Extended)"),
                                                        QStringLiteral("dsf"), 2822400, 1, coverB));
            w.music->setCurrentPosition(131);
            w.music->setPlayingState(false);
            // Feeds the settings through the same kind of keyed data a status message holds. The
            // inner pairs each start with a string, which makes nlohmann build an object from them
            // and not an array.
            w.settings._applyAudioStatusData(nlohmann::ordered_json{{"currentAudioOutput", "COAXIAL_FIBER"},
                                                                    {"dsdOutputMode", "2"},
                                                                    {"digitalFixedVolumeEnabled", true}});
            break;
        }
        // The braces are needed: without them the jump to the next case would skip the
        // initialisation of png and buffer, which C++ does not allow.
        case State::streaming: {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            coverPicture(0xFF8E2DE2, 0xFF4A00E0).save(&buffer, "PNG");
            ThirdPartyMusicInfo info;
            info.title = QStringLiteral("夜空中最亮的星");
            info.artist = QStringLiteral("逃跑计划");
            info.album = QStringLiteral("世界");
            info.format = QStringLiteral("flac");
            info.qualityLabel = QStringLiteral("hires");
            info.sampleRateKhz = 96.0;
            info.bitDepth = 24;
            info.channels = 2;
            info.durationMs = 252000;
            info.source = QStringLiteral("com.velmora.vlmcloudmusic");
            info.metadataKeySource = QStringLiteral("com.velmora.vlmcloudmusic");
            info.songPath = QStringLiteral("external_com.velmora.vlmcloudmusic:25706282");
            // The picture travels inside the address as base64, so this state needs neither a
            // network nor a file on disk.
            info.artworkUrl = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
            info.collect = true;
            // The progress call carries just the times, artist, source and title. The complete
            // record is written after it, so that format, quality and artwork are in place before
            // playback is switched on.
            w.music->updateRealTimeProgress(61000, 252000, true, info.artist, std::nullopt, info.source, info.title);
            MusicProviderTestAccess::setThirdParty(*w.music, info);
            MusicProviderTestAccess::setActivePackage(*w.music, QStringLiteral("com.velmora.vlmcloudmusic"));
            w.music->setPlayingState(true);
            break;
        }
        case State::nothing:
            break;
        }
    }

    static QString stateName(State s)
    {
        switch (s) {
        case State::hiRes: return QStringLiteral("hires");
        case State::dsdCoaxial: return QStringLiteral("dsd_coaxial");
        case State::streaming: return QStringLiteral("streaming");
        case State::nothing: return QStringLiteral("nothing");
        }
        // Not reached for the four listed states. The switch has no default, so compilers can warn
        // when a new state is missing.
        return QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        coverA = dir.filePath(QStringLiteral("a.png"));
        coverB = dir.filePath(QStringLiteral("b.png"));
        // Written once before all cases into the temporary folder, which is removed together with
        // the test object. Without these files the library states would have no picture, and the
        // wait for a real cover would run out.
        QVERIFY(coverPicture(0xFF0F4C75, 0xFF3282B8).save(coverA));
        QVERIFY(coverPicture(0xFFB24592, 0xFFF15F79).save(coverB));
    }
    void cleanupTestCase() { S::activate(QStringLiteral("en")); }

    void page_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("state");
        // Three languages times four states in the dark theme give 12 rows. The other two themes
        // add one row each, 14 in all, and theme, language and state together keep the file names
        // apart.
        for (const char *lang : {"en", "zh", "ar"})
            for (State s : {State::hiRes, State::dsdCoaxial, State::streaming, State::nothing})
                QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + stateName(s))) << int(AppTheme::dark)
                                                                                           << QString::fromLatin1(lang) << int(s);
        for (AppTheme t : {AppTheme::blue, AppTheme::white})
            QTest::newRow(qPrintable(ThemeProvider::themeName(t) + QStringLiteral("_en_hires"))) << int(t) << QStringLiteral("en")
                                                                                                << int(State::hiRes);
    }
    void page()
    {
        QFETCH(int, theme);
        QFETCH(QString, language);
        QFETCH(int, state);
        QVERIFY(S::activate(language));
        const Qt::LayoutDirection direction = language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
        World w(AppTheme(theme), direction, QSize(402, 874));
        fill(w, State(state));
        MusicScreen *screen = w.page();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        // The empty state has no cover to wait for and would run into the time limit. In the other
        // states the wait ends once the default picture has been replaced.
        if (State(state) != State::nothing)
            QTRY_VERIFY_WITH_TIMEOUT(!screen->cover()->showsDefault(), vhtest::waitBudget(3000));
        // Keeps the event loop running for a while after the cover has arrived, so that later
        // updates and repaints can still reach the picture.
        QTest::qWait(700);
        const QString name = stateName(State(state)) + u'_' + language + u'_' + ThemeProvider::themeName(AppTheme(theme)).toLower();
        save(w.window.get(), name);
    }

    void desktopWindow()
    {
        S::activate(QStringLiteral("en"));
        World w(AppTheme::dark, Qt::LeftToRight, QSize(1280, 720));
        fill(w, State::streaming);
        MusicScreen *screen = w.page();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->cover()->showsDefault(), vhtest::waitBudget(3000));
        QTest::qWait(700);
        save(w.window.get(), QStringLiteral("desktop_1280x720"));
        w.window->resize(402, 420);
        // The screen was placed by hand in page(), so it does not follow the window by itself. At
        // a height of 420 the gaps must already be shrinking, which the check on gapFactor
        // confirms before the second picture.
        screen->resize(w.window->size());
        QTest::qWait(100);
        QVERIFY(screen->layoutMetrics().gapFactor < 1);
        save(w.window.get(), QStringLiteral("short_402x420"));
    }

    void displaySheetAndMiniPlayers_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("language");
        // Three themes times three languages make nine rows, and each row saves two pictures: the
        // sheet and the pair of mini players.
        for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
            for (const char *lang : {"en", "zh", "ar"})
                QTest::newRow(qPrintable(ThemeProvider::themeName(t) + u'_' + QString::fromLatin1(lang))) << int(t)
                                                                                                         << QString::fromLatin1(lang);
    }
    void displaySheetAndMiniPlayers()
    {
        QFETCH(int, theme);
        QFETCH(QString, language);
        QVERIFY(S::activate(language));
        const Qt::LayoutDirection direction = language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
        const QString suffix = language + u'_' + ThemeProvider::themeName(AppTheme(theme)).toLower();
        {
            // The inner blocks end this World before the next is built, so the two windows and
            // their providers do not exist at the same time.
            World w(AppTheme(theme), direction, QSize(402, 460));
            auto *sheet = new PlayerDisplayControlsSheet([](DevicePlayerDisplayMode) {}, w.window.get());
            sheet->setGeometry(0, 28, 402, 420);
            w.window->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
            save(w.window.get(), QStringLiteral("display_sheet_") + suffix);
        }
        {
            World w(AppTheme(theme), direction, QSize(402, 200));
            fill(w, State::hiRes);
            auto *docked = new MiniPlayerCard(w.window.get());
            docked->setGeometry(0, 16, 402, 64);
            // The binding is declared after w and is therefore destroyed first, while the card and
            // the providers it was given are still alive. The floating player below is handed no
            // providers, just its options and the window on which World published them.
            MiniPlayerBinding binding(docked, w.music.get(), &w.connection, &w.dac);
            binding.setVisualProvider(w.visual.get());
            binding.setSurfaceColor(w.theme.pageBackgroundColor());
            auto *floating = new MiniPlayer(MiniPlayer::Options(), w.window.get());
            floating->setGeometry(12, 110, 378, 64);
            w.window->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
            // Both players have to show artwork before the grab, since they share one picture and
            // one may be ready ahead of the other.
            QTRY_VERIFY_WITH_TIMEOUT(docked->showsArtwork() && floating->card()->showsArtwork(), vhtest::waitBudget(3000));
            QTest::qWait(400);
            save(w.window.get(), QStringLiteral("mini_player_") + suffix);
        }
    }
};

VH_TEST_CLASS(NowPlayingScreenshotsTest)
#include "now_playing_screenshots_test.moc"

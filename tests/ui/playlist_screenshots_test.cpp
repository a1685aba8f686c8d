/*
 * Walks the playlist screens through their states against a simulated device and saves an image of
 * each one, for nine pairings of theme and language. shoot_data builds the rows and shoot passes
 * each to shootBody, a coroutine that drives one window from the empty list to a song's options in
 * a fixed order. One simulator serves all rows, so shootBody sets the playlists it needs through
 * setPlaylists before it pushes a list screen. save depends on the window and file prefix that
 * shootBody stores at the start of a row. The images are not compared with references; the checks
 * are on screen states, on the saving, and on where a song's name is drawn.
 */
#include "library_test_support.h"

#include "kit/widgets/common/kit_style.h"
#include "screens/playlist/my_playlist_screen.h"
#include "screens/playlist/playlist_songs_screen.h"
#include "support/test_support.h"

#include "sim_library_routes.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtWidgets/QLabel>

using namespace librarytest;
using namespace std::chrono_literals;

namespace {

const QString kPlaylistScreenshotsHost = QStringLiteral("127.0.201.2");
const QString kPlaylistScreenshotsSn = QStringLiteral("PLAYLIST-SHOT-1");
const QSize kPlaylistScreenshotsScreen(402, 760);

QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/playlists"));
    // mkpath also succeeds when the folder is already there, so save can come through here for
    // each image.
    QDir().mkpath(dir);
    return dir;
}

QString themeName(AppTheme theme)
{
    // Any value other than blue and white comes out as "dark". The result goes into file names and
    // row names, so two themes must not share one.
    return theme == AppTheme::blue ? QStringLiteral("blue") : theme == AppTheme::white ? QStringLiteral("white") : QStringLiteral("dark");
}

} // namespace

// The playlist list (rows, empty, the options sheet, the rename dialog) and a playlist's songs
// in the three themes and in English, Chinese and Arabic.
class PlaylistScreenshotsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // Borrowed from the rig that lives inside shootBody, so it may be used only while that
    // coroutine is running.
    QWidget *m_window = nullptr;
    QString m_prefix;

    bool save(const QString &name)
    {
        // qWait runs the event loop, so pending layout and paint work is handled before the window
        // is grabbed.
        QTest::qWait(200);
        const QImage image = m_window->grab().toImage();
        // For the dark theme in English, the name "list" gives dark_en_list.png.
        return vhtest::saveShot(image, QDir(shotDir()).filePath(m_prefix + name + QStringLiteral(".png")));
    }

    // Writes straight into the simulator's state, replacing what was there, so call it before
    // pushing the screen that is to load the lists.
    void setPlaylists(bool withLists)
    {
        devicesim::SimLibraryState &library = m_sim->libraryState();
        library.playlists.clear();
        if (!withLists)
            return;
        QStringList paths;
        // At least one song must pass this filter, because the index below is taken modulo
        // paths.size().
        for (const devicesim::SimSong &song : m_sim->library().songs())
            if (!song.isCueTrack && !song.isIsoTrack)
                paths.append(song.path);
        const QList<std::pair<QString, int>> lists{{QStringLiteral("Road trip"), 14}, {QStringLiteral("深夜电台"), 3},
                                                   {QStringLiteral("One cover"), 1}, {QStringLiteral("Nothing yet"), 0}};
        // Runs on across the lists instead of restarting, so they begin at different songs: the
        // first takes 0 to 13, the second 14 to 16, the third 17. With only 10 paths, 14 wraps
        // round to 4.
        int next = 0;
        for (const auto &[name, count] : lists) {
            devicesim::SimPlaylist list;
            // The counter is not reset with the lists, so a later row gets new ids and not those
            // of the cleared playlists.
            list.id = library.nextPlaylistId++;
            list.name = name;
            for (int i = 0; i < count; ++i)
                list.paths.append(paths.at(next++ % paths.size()));
            library.playlists.append(list);
        }
    }

    // language is taken by value so that the coroutine frame keeps its own copy across the
    // suspensions.
    QCoro::Task<> shootBody(AppTheme theme, QString language)
    {
        S::activate(language);
        LibraryRig rig(theme, kPlaylistScreenshotsScreen);
        m_window = rig.window.get();
        if (language == QLatin1String("ar"))
            rig.window->setLayoutDirection(Qt::RightToLeft);
        m_prefix = themeName(theme) + u'_' + language + u'_';
        const bool connected = co_await rig.connect(kPlaylistScreenshotsHost, kPlaylistScreenshotsSn);
        VH_CO_VERIFY(connected);

        setPlaylists(false);
        auto *empty = rig.push<MyPlaylistScreen>([] { return new MyPlaylistScreen; });
        VH_CO_VERIFY(empty);
        // The view is compared only after loading has ended, since a screen still waiting for its
        // lists has not settled on one.
        VH_CO_VERIFY(co_await waitFor([&] { return empty && !empty->isLoading(); }));
        VH_CO_COMPARE(empty->view(), MyPlaylistScreen::View::empty);
        VH_CO_VERIFY(save(QStringLiteral("list_empty")));
        // The empty screen is closed so that a new one, pushed after the lists are in place, does
        // its own load.
        rig.root->maybePop();
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.root->isTransitionRunning(); }));

        setPlaylists(true);
        auto *screen = rig.push<MyPlaylistScreen>([] { return new MyPlaylistScreen; });
        VH_CO_VERIFY(screen);
        VH_CO_VERIFY(co_await waitFor([&] { return screen && screen->view() == MyPlaylistScreen::View::list; }));
        co_await QCoro::sleepFor(400ms);
        VH_CO_VERIFY(save(QStringLiteral("list")));
        screen->_showPlaylistOptions(screen->playlists().at(0));
        // Both conditions are needed: before the sheet's route starts there may be no transition
        // running either, and only the changed page shows that the sheet is on top.
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.root->isTransitionRunning() && rig.root->currentRoute()->page() != screen; }));
        co_await QCoro::sleepFor(300ms);
        VH_CO_VERIFY(save(QStringLiteral("list_options")));
        rig.root->maybePop();
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.root->isTransitionRunning() && rig.root->currentRoute()->page() == screen; }));
        screen->_showEditPlaylistDialog(screen->playlists().at(1));
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.root->isTransitionRunning() && rig.root->currentRoute()->page() != screen; }));
        co_await QCoro::sleepFor(300ms);
        VH_CO_VERIFY(save(QStringLiteral("list_rename")));
        rig.root->maybePop();
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.root->isTransitionRunning() && rig.root->currentRoute()->page() == screen; }));

        screen->_openPlaylist(screen->playlists().at(0));
        PlaylistSongsScreen *songs = nullptr;
        // The songs screen is looked up again on each poll; the cast gives null as long as a page
        // of another type is on top.
        VH_CO_VERIFY(co_await waitFor([&] {
            songs = qobject_cast<PlaylistSongsScreen *>(rig.root->currentRoute()->page());
            return songs && songs->view() == PlaylistSongsScreen::View::songs && !rig.root->isTransitionRunning();
        }));
        // The same song is made current here and has its options opened below, so the first
        // playlist must hold at least two songs.
        rig.music.setCurrentPlayingMusic(songs->songs().at(1));
        co_await QCoro::sleepFor(500ms);
        VH_CO_VERIFY(save(QStringLiteral("songs")));
        songs->_showSongOptions(songs->songs().at(1));
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.root->isTransitionRunning() && rig.root->currentRoute()->page() != songs; }));
        co_await QCoro::sleepFor(300ms);
        VH_CO_VERIFY(save(QStringLiteral("songs_options")));
        {
            // The song's name beside the cover starts at the sheet's leading edge, whatever
            // script the name is in.
            QLabel *name = nullptr;
            // The search covers the whole sheet; if several labels show the title, the last one
            // found is used.
            for (QLabel *label : rig.root->currentRoute()->page()->findChildren<QLabel *>())
                if (label->text() == songs->songs().at(1).displayTitle())
                    name = label;
            VH_CO_VERIFY(name);
            const QImage shown = name->grab().toImage();
            const bool rtl = language == QLatin1String("ar");
            // The background colour is read from the top corner at the trailing edge, which the
            // name should not reach: x = 0 for Arabic, the last column otherwise.
            const QColor ground = shown.pixelColor(rtl ? 0 : shown.width() - 1, 0);
            // The bounds start inside out, so a label with no differing pixel leaves last at -1
            // and is caught before the halves are compared.
            int first = shown.width(), last = -1;
            for (int x = 0; x < shown.width(); ++x)
                for (int y = 0; y < shown.height(); ++y)
                    if (shown.pixelColor(x, y) != ground) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
            VH_CO_VERIFY(last >= 0);
            // In a label 200 pixels wide, left-to-right text must end before column 100 and
            // right-to-left text must begin after it. This holds only for a title narrower than
            // half the label.
            VH_CO_VERIFY(rtl ? first > shown.width() / 2 : last < shown.width() / 2);
        }
        S::activate(QStringLiteral("en"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The app's own style, as the app runs.
        KitStyle::install();
        m_sim = startSim(kPlaylistScreenshotsHost, 60, kPlaylistScreenshotsSn);
    }
    void cleanupTestCase()
    {
        S::activate(QStringLiteral("en"));
        m_sim.reset();
    }
    void shoot_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("language");
        for (AppTheme theme : {AppTheme::dark, AppTheme::white, AppTheme::blue})
            for (const char *language : {"en", "zh", "ar"})
                QTest::newRow(qPrintable(themeName(theme) + u' ' + QLatin1String(language))) << int(theme) << QString::fromLatin1(language);
    }
    void shoot()
    {
        QFETCH(int, theme);
        QFETCH(QString, language);
        vhtest::runCoro([&] { return shootBody(AppTheme(theme), language); }, 60000);
    }
};

VH_TEST_CLASS(PlaylistScreenshotsTest)
#include "playlist_screenshots_test.moc"

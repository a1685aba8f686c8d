/*
 * Drives the storage pages against a simulated device and saves a picture of each state, once for
 * every pairing of language and theme. Each of the three test classes keeps one simulator for its
 * whole run, while each row of the table builds its own window, connects it and opens the pages
 * anew. Because the simulator outlives the rows, its contents are reset before a row uses them. A
 * test fails when a state is not reached or a picture is nearly blank; no picture is compared here
 * with a stored one.
 */
#include "library_test_support.h"

#include "data/models/now_playing_snapshot.h"
#include "data/services/device_clients.h"
#include "screens/storage/cd_track_list_screen.h"
#include "screens/storage/cloud_storage_browse_screen.h"
#include "screens/storage/file_favorite_browse_screen.h"
#include "screens/storage/file_favorites_screen.h"
#include "screens/storage/file_storage_list_screen.h"
#include "screens/storage/local_storage_browse_screen.h"
#include "screens/storage/server_credentials_dialog.h"
#include "screens/storage/server_file_browser_screen.h"
#include "screens/storage/server_list_screen.h"
#include "screens/storage/storage_body_stack.h"
#include "screens/storage/storage_file_list_model.h"
#include "screens/storage/storage_file_list_view.h"
#include "kit/widgets/common/placeholder_page.h"
#include "support/test_support.h"

#include "sim_cd_routes.h"
#include "sim_storage_routes.h"
#include "support/shot_png.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QLineEdit>

using namespace librarytest;

namespace {

using Folder = devicesim::SimStorage::Folder;

// Looks for a blank page by sampling every seventh pixel in both directions, about 58 by 115
// points for an image of 402 by 800. More than two colours must turn up, so a bare background
// fails. A failed check returns from this function only: the test is marked as failed, but the
// caller carries on with its next step.
void save(QWidget *widget, const QString &name)
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/storage_pages"));
    QDir().mkpath(dir);
    const QImage image = widget->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    QVERIFY2(colours.size() > 2, qPrintable(name + QStringLiteral(" rendered empty")));
    QVERIFY(vhtest::saveShot(image, QDir(dir).filePath(name + QStringLiteral(".png"))));
}

// Makes nine rows, three languages by three themes. The theme travels as an int and is cast back
// to AppTheme by the test that fetches it.
void addShotRows()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("theme");
    for (const char *lang : {"en", "zh", "ar"})
        for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
            QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(t).toLower()))
                << QString::fromLatin1(lang) << int(t);
}

// Gives each row its own file name ending, an underscore and the language, then another and the
// theme in lower case. Without it the nine rows would overwrite each other's pictures.
QString suffixOf(const QString &language, int theme)
{
    return u'_' + language + u'_' + ThemeProvider::themeName(AppTheme(theme)).toLower();
}

// The page on top once its push has settled; null, with the test failed, when that page never
// settles on top.
template <class Page>
Page *waitForTop(LibraryRig &rig)
{
    // Both conditions must hold in the same poll: the right page is on top and no transition is
    // running, so neither a later click nor a grab meets a page that is still moving.
    if (!QTest::qWaitFor([&rig] { return qobject_cast<Page *>(rig.root->currentRoute()->page()) && !rig.root->isTransitionRunning(); },
                         vhtest::waitBudget(4000))) {
        // Called directly because the QVERIFY and QFAIL macros return without a value, which a
        // function returning a pointer cannot do. Callers still have to check for null, since a
        // recorded failure does not stop them.
        QTest::qFail(qPrintable(QStringLiteral("no %1 settled on top").arg(QString::fromLatin1(Page::staticMetaObject.className()))), __FILE__,
                     __LINE__);
        return nullptr;
    }
    return qobject_cast<Page *>(rig.root->currentRoute()->page());
}

bool connectRig(LibraryRig &rig, const QString &host, const QString &sn, const QString &language)
{
    // The direction is set on the window before a page is pushed, so the pages are laid out from
    // right to left for Arabic from the start.
    rig.window->setLayoutDirection(language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    // Stays false unless connect() finishes and says otherwise, so a run that breaks off early is
    // reported as not connected.
    bool ok = false;
    vhtest::runCoro([&]() -> QCoro::Task<> { ok = co_await rig.connect(host, sn); });
    return ok;
}

} // namespace

// The file favourites, a favourite's browser and the WebDAV browser in three themes and in
// English, Chinese and Arabic.
class FileBrowsersScreenshotsTest : public QObject {
    Q_OBJECT
    const QString kHost = QStringLiteral("127.0.172.4");
    // Shared by all rows of shots(), so whatever one row changes in it is still there for the next
    // one unless it is reset.
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

private Q_SLOTS:
    void initTestCase() { m_sim = startSim(kHost, 0, QStringLiteral("SHOT-FILES")); }
    void cleanupTestCase()
    {
        m_sim.reset();
        // The active language belongs to the whole program, so it is put back for test classes
        // that run afterwards.
        S::activate(QStringLiteral("en"));
    }

    void shots_data() { addShotRows(); }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        // Switched before any page is created, so the pages build their texts in this language.
        QVERIFY(S::activate(language));
        const QString suffix = suffixOf(language, theme);
        // The fresh storage must come first: assigning it later would throw away the favourite
        // sources and folders added below.
        m_sim->storage() = devicesim::SimStorage();
        devicesim::useEveryFavoriteSource(m_sim->storage());
        m_sim->storage().folders.insert(QStringLiteral("/storage/internal/Music"),
                                        {Folder{QStringLiteral("Jazz"), QStringLiteral("/storage/internal/Music/Jazz"), {}},
                                         Folder{QStringLiteral("古典"), QStringLiteral("/storage/internal/Music/Classical"), {}}});
        // A folder here is a name, a path and the files in it. The four files are a song, a photo,
        // a text and a disc image, so the listing has different kinds of rows to show.
        m_sim->storage().folders.insert(QStringLiteral("/storage"),
                                        {Folder{QStringLiteral("Music"), QStringLiteral("/storage/internal/Music"),
                                                {QStringLiteral("intro.flac"), QStringLiteral("cover.jpg"), QStringLiteral("notes.txt"),
                                                 QStringLiteral("Disc 1.iso")}}});
        // This key is the name of the source, not a path; the same word is passed to getFolderList
        // further down. The folder that holds files stands last, because that is the entry the
        // test taps.
        m_sim->storage().folders.insert(QStringLiteral("webdav"),
                                        {Folder{QStringLiteral("Albums"), QStringLiteral("/dav/Albums"), {}},
                                         Folder{QStringLiteral("Podcasts"), QStringLiteral("/dav/Podcasts"), {}},
                                         Folder{QStringLiteral("dav"), QStringLiteral("/webdav"), {QStringLiteral("a.flac"), QStringLiteral("歌曲.mp3"), QStringLiteral("readme.md")}}});

        LibraryRig rig(AppTheme(theme), QSize(402, 800));
        QVERIFY(connectRig(rig, kHost, QStringLiteral("SHOT-FILES"), language));
        auto *list = rig.push<FileFavoritesScreen>([] { return new FileFavoritesScreen; });
        QVERIFY(list);
        QTRY_VERIFY_WITH_TIMEOUT(list->shownView() == FileFavoritesScreen::View::list && !list->favorites().isEmpty(), vhtest::waitBudget(5000));
        // Lets the event loop run a little, so that pending layout and paint work is done before
        // the window is grabbed.
        QTest::qWait(30);
        save(rig.window.get(), QStringLiteral("file_favorites") + suffix);

        list->_open(list->favorites().first());
        auto *browser = waitForTop<FileFavoriteBrowseScreen>(rig);
        QVERIFY(browser);
        QTRY_VERIFY_WITH_TIMEOUT(browser->shownView() == FileFavoriteBrowseScreen::View::list && !browser->folders().isEmpty(), vhtest::waitBudget(5000));
        // Turns true only after _openFolder has run to its end, so the check fails if the
        // coroutine stops halfway.
        bool opened = false;
        vhtest::runCoro([&]() -> QCoro::Task<> { co_await browser->_openFolder(browser->folders().first()); opened = true; });
        QVERIFY(opened);
        // Goes back up again, so the picture shows the level at which the favourite opened, after
        // a trip into its first folder and out.
        vhtest::runCoro([&]() -> QCoro::Task<> { co_await browser->_goBack(); });
        QTest::qWait(30);
        save(rig.window.get(), QStringLiteral("file_favorite_browser") + suffix);

        // The WebDAV browser is opened from a page and with a first listing already in hand. A
        // placeholder page serves as the one it opens from, and the root listing is fetched
        // directly just below.
        auto *host = rig.push<PlaceholderPage>([] { return new PlaceholderPage(QStringLiteral("discover"), QStringLiteral("Discover")); });
        QVERIFY(host);
        FolderListResponse first;
        vhtest::runCoro([&]() -> QCoro::Task<> {
            first = co_await DeviceClients::instance().storage().getFolderList(QStringLiteral("/"), std::nullopt, std::nullopt, QStringLiteral("webdav"));
        });
        CloudStorageBrowseScreen::open(host, QStringLiteral("WebDAV"), CloudStorageSource::webdav, first);
        auto *dav = waitForTop<CloudStorageBrowseScreen>(rig);
        QVERIFY(dav);
        // Opens the last entry, the one folder of this source that has files in it, so the picture
        // shows files and not just folders.
        vhtest::runCoro([&]() -> QCoro::Task<> { co_await dav->_onFolderTap(dav->entries().last()); });
        QTRY_VERIFY_WITH_TIMEOUT(dav->shownView() == CloudStorageBrowseScreen::View::list, vhtest::waitBudget(5000));
        QTest::qWait(30);
        save(rig.window.get(), QStringLiteral("webdav_browser") + suffix);
    }
};

// The CD page reading, ready with a playing track, and without a disc, in three themes and in
// English, Chinese and Arabic.
class CdScreenshotsTest : public QObject {
    Q_OBJECT
    const QString kHost = QStringLiteral("127.0.172.5");
    // Keeps its CD script and its recorded requests from one state to the next, which is why
    // shots() resets the first and clears the second.
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

private Q_SLOTS:
    void initTestCase() { m_sim = startSim(kHost, 0, QStringLiteral("SHOT-CD")); }
    void cleanupTestCase()
    {
        m_sim.reset();
        S::activate(QStringLiteral("en"));
    }

    void shots_data() { addShotRows(); }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        QVERIFY(S::activate(language));
        const QString suffix = suffixOf(language, theme);
        m_sim->storage() = devicesim::SimStorage();
        m_sim->cdScript() = devicesim::SimCdScript();
        using Step = devicesim::SimCdScript::Step;
        for (const char *state : {"reading", "ready", "no_disc"}) {
            // The script is cut down to a single step before the page is opened, so the device is
            // in this state from the first request on.
            m_sim->cdScript().steps = {Step{QString::fromLatin1(state), false, 0}};
            // Built inside the loop, so each state gets a new window and connection, and the page
            // of the state before is gone.
            LibraryRig rig(AppTheme(theme), QSize(402, 800));
            QVERIFY(connectRig(rig, kHost, QStringLiteral("SHOT-CD"), language));
            auto *screen = rig.push<CdTrackListScreen>([] { return new CdTrackListScreen; });
            QVERIFY(screen);
            // "No load in flight" is also true before the page has asked for anything, so the wait
            // first wants to see the request arrive. That works only because the recorded requests
            // are cleared at the end of each turn.
            QTRY_VERIFY_WITH_TIMEOUT(!m_sim->requests(QStringLiteral("/music/cd/current-tracks")).isEmpty() && !screen->isLoadInFlight(),
                                     vhtest::waitBudget(5000));
            if (QLatin1String(state) == QLatin1String("ready")) {
                QTRY_VERIFY_WITH_TIMEOUT(screen->isShowingList(), vhtest::waitBudget(5000));
                // Set up before the track is played, so the answer cannot slip past unseen.
                QSignalSpy answered(screen, &CdTrackListScreen::playAnswered);
                screen->_playTrack(screen->model()->tracks().at(1));
                QTRY_VERIFY_WITH_TIMEOUT(answered.size() == 1, vhtest::waitBudget(5000));
                vhtest::runCoro([&]() -> QCoro::Task<> {
                    // The test fetches the now-playing state itself and hands it to the music
                    // state, so the mark on the track does not depend on when a poll happens to
                    // come round. The newer form is switched on before its snapshot is applied.
                    rig.music.configureHttpNowPlayingV2(true);
                    const std::optional<NowPlayingSnapshot> snapshot = co_await DeviceClients::instance().playback().getNowPlayingV2(kHost);
                    if (snapshot) {
                        rig.music.applyNowPlayingV2Contract(*snapshot);
                        // The playing flag comes with the same poll, as the app's own poll sets it.
                        rig.music.setPlayingState(snapshot->isPlaying);
                    }
                });
                // Index 1 in the list is track number 2. The pending track must be cleared as
                // well, so the picture shows the track as playing and not as still waiting for its
                // start.
                QTRY_VERIFY_WITH_TIMEOUT(screen->playingTrack() == std::optional<qint64>(2) && !screen->pendingTrack(),
                                         vhtest::waitBudget(3000));
            }
            QTest::qWait(60);
            save(rig.window.get(), QStringLiteral("cd_") + QString::fromLatin1(state) + suffix);
            // Without this, the request left by this state would satisfy the wait of the next one
            // before its page had asked for anything.
            m_sim->http().clearRequests();
        }
    }
};


// The storage hub, a volume with a playing file, the network servers with the sign-in dialog
// open, and a share's folder, in three themes and in English, Chinese and Arabic.
class StorageHubScreenshotsTest : public QObject {
    Q_OBJECT
    const QString kHost = QStringLiteral("127.0.172.7");
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    // Finds the first row with exactly this name, case included, or gives -1. Looking up by name
    // keeps the test independent of the order of the rows.
    static int rowNamed(const StorageFileListView *list, const QString &name)
    {
        const QList<StorageFileRow> &rows = list->model()->rows();
        for (int i = 0; i < rows.size(); ++i)
            if (rows.at(i).name == name)
                return i;
        return -1;
    }
    // Does for the list of servers what rowNamed does for files: the first exact match, or -1.
    static int serverNamed(const ServerListScreen *page, const QString &name)
    {
        for (int i = 0; i < page->servers().size(); ++i)
            if (page->servers().at(i).servername == name)
                return i;
        return -1;
    }

private Q_SLOTS:
    void initTestCase() { m_sim = startSim(kHost, 0, QStringLiteral("SHOT-HUB")); }
    void cleanupTestCase()
    {
        m_sim.reset();
        S::activate(QStringLiteral("en"));
    }

    void shots_data() { addShotRows(); }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        QVERIFY(S::activate(language));
        const QString suffix = suffixOf(language, theme);
        // Back to the default contents before the rig connects, so every row of the table sees the
        // same volumes and servers.
        m_sim->storage() = devicesim::SimStorage();
        LibraryRig rig(AppTheme(theme), QSize(402, 800));
        QVERIFY(connectRig(rig, kHost, QStringLiteral("SHOT-HUB"), language));

        auto *hub = rig.push<FileStorageListScreen>([] { return new FileStorageListScreen; });
        QVERIFY(hub);
        // Both parts are needed: the end of loading alone would also accept a hub without any
        // storage, and the next step opens the one at index 1.
        QTRY_VERIFY_WITH_TIMEOUT(!hub->isLoading() && !hub->storages().isEmpty(), vhtest::waitBudget(5000));
        QTest::qWait(30);
        save(rig.window.get(), QStringLiteral("storage_hub") + suffix);

        // The USB drive, its music file marked as just played.
        hub->_openStorage(1);
        auto *volume = waitForTop<LocalStorageBrowseScreen>(rig);
        QVERIFY(volume);
        QTRY_VERIFY_WITH_TIMEOUT(!volume->isLoading() && volume->body()->view() == StorageBodyStack::View::content, vhtest::waitBudget(5000));
        const int song = rowNamed(volume->list(), QStringLiteral("Top Track.MP3"));
        QVERIFY(song >= 0);
        volume->tapRow(song);
        // The mark follows the tap with a delay, so it is waited for; a grab right after the tap
        // could show the row unmarked.
        QTRY_VERIFY_WITH_TIMEOUT(volume->list()->model()->isHighlighted(song), vhtest::waitBudget(5000));
        QTest::qWait(30);
        save(rig.window.get(), QStringLiteral("volume_browser") + suffix);
        rig.root->pop();
        // The hub must be on top and at rest again before it is asked to open the next page.
        QVERIFY(waitForTop<FileStorageListScreen>(rig));

        // The network servers, then the sign-in of the share that asks for one.
        hub->_openServers();
        auto *servers = waitForTop<ServerListScreen>(rig);
        QVERIFY(servers);
        QTRY_VERIFY_WITH_TIMEOUT(!servers->isLoading() && !servers->servers().isEmpty(), vhtest::waitBudget(5000));
        QTest::qWait(30);
        save(rig.window.get(), QStringLiteral("server_list") + suffix);
        servers->_openServer(serverNamed(servers, QStringLiteral("Study NAS")));
        QTRY_VERIFY_WITH_TIMEOUT(servers->openDialog() && servers->openDialog()->isVisible(), vhtest::waitBudget(3000));
        // A QPointer turns null by itself when the dialog is destroyed, so it never points at a
        // dialog that is gone.
        QPointer<ServerCredentialsDialog> dialog = servers->openDialog();
        // The fields are filled only for the picture: the dialog is closed below without being
        // submitted here.
        dialog->accountField()->setText(QStringLiteral("music"));
        dialog->passwordField()->setText(QStringLiteral("secret"));
        // A longer pause than for the pages, giving the dialog time to settle after it has opened
        // and its fields have changed.
        QTest::qWait(250);
        save(rig.window.get(), QStringLiteral("server_sign_in") + suffix);
        dialog->close();
        // The dialog has to be gone before another server is opened, or it could still lie over
        // the page that follows.
        QTRY_VERIFY_WITH_TIMEOUT(!servers->openDialog(), vhtest::waitBudget(3000));

        // The share that lets guests in, one folder down.
        servers->_openServer(serverNamed(servers, QStringLiteral("Media box")));
        auto *browser = waitForTop<ServerFileBrowserScreen>(rig);
        QVERIFY(browser);
        QTRY_VERIFY_WITH_TIMEOUT(!browser->isLoading() && !browser->folders().isEmpty(), vhtest::waitBudget(5000));
        bool shown = false;
        // Takes the answer of _navigateToFolder itself, so the check below fails both when the
        // folder cannot be shown and when the coroutine never finishes.
        vhtest::runCoro([&]() -> QCoro::Task<> { shown = co_await browser->_navigateToFolder(browser->folders().first()); });
        QVERIFY(shown);
        QTest::qWait(30);
        save(rig.window.get(), QStringLiteral("server_browser") + suffix);
    }
};

// Each class is registered on its own and brings its own simulator address, so none relies on
// another having run.
VH_TEST_CLASS(FileBrowsersScreenshotsTest)
VH_TEST_CLASS(CdScreenshotsTest)
VH_TEST_CLASS(StorageHubScreenshotsTest)
#include "storage_pages_screenshots_test.moc"

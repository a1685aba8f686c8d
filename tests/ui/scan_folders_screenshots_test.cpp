/*
 * Drives the scan folder pages through one fixed tour per language and theme and saves a PNG at
 * each stop. All runs share one simulator, so script() resets its scan and storage state at the
 * start of a run and again after the empty picture. Within a run the pages stay stacked on one
 * navigator, and each push or pop must settle before the next. The pictures are not compared with
 * references: a run fails when a page does not arrive, an action does not finish, or a picture is
 * blank or cannot be written.
 */
#include "library_test_support.h"
#include "storage_browsers_support.h"

#include "screens/library/music_management_page.h"
#include "screens/scan_folders/add_folder_screen.h"
#include "screens/scan_folders/folder_music_list_screen.h"
#include "screens/scan_folders/network_folder_picker.h"
#include "screens/scan_folders/scan_library_tab.h"
#include "kit/widgets/music/song_list_model.h"
#include "support/test_support.h"

#include "sim_scan_routes.h"
#include "sim_storage_routes.h"
#include "support/shot_png.h"

using namespace librarytest;

namespace {

// Writes the widget as a PNG below the test binary's directory. A failed check leaves only this
// function: the run counts as failed, but shots() carries on to the next picture.
void save(QWidget *widget, const QString &name)
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/scan_folders"));
    QDir().mkpath(dir);
    const QImage image = widget->grab().toImage();
    QSet<QRgb> colours;
    // Every seventh pixel in both directions is enough to tell a drawn page from a blank one: a
    // 402 by 800 image gives 58 × 115 = 6670 samples. Two colours or fewer count as empty.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    QVERIFY2(colours.size() > 2, qPrintable(name + QStringLiteral(" rendered empty")));
    QVERIFY(vhtest::saveShot(image, QDir(dir).filePath(name + QStringLiteral(".png"))));
}

// The page on top once its push has settled and the navigator takes pushes again; null, with the
// test failed, when that page never settles on top.
template <class Page>
Page *waitForTop(LibraryRig &rig)
{
    // The navigator must already have a route, since currentRoute() is dereferenced on each poll.
    if (!QTest::qWaitFor([&rig] {
            return qobject_cast<Page *>(rig.root->currentRoute()->page()) && !rig.root->isTransitionRunning()
                   && !AppNavigator::isTransitionLocked(rig.root);
        }, vhtest::waitBudget(4000))) {
        // qFail() records the failure but does not leave the function, so the null return has to
        // follow, and callers check for it.
        QTest::qFail(qPrintable(QStringLiteral("no %1 settled on top").arg(QString::fromLatin1(Page::staticMetaObject.className()))), __FILE__,
                     __LINE__);
        return nullptr;
    }
    return qobject_cast<Page *>(rig.root->currentRoute()->page());
}

// The counterpart of waitForTop() for use after a pop, when the page underneath is already known.
// Without it the next push could meet a navigator that is still locked.
bool settle(LibraryRig &rig)
{
    return QTest::qWaitFor([&rig] { return !rig.root->isTransitionRunning() && !AppNavigator::isTransitionLocked(rig.root); },
                           vhtest::waitBudget(3000));
}

} // namespace

// The sources tab with folders in every state and empty, the add-folder page, both pickers with a
// folder marked, and a folder's songs, in three themes and in English, Chinese and Arabic.
class ScanFoldersScreenshotsTest : public QObject {
    Q_OBJECT
    const QString kHost = QStringLiteral("127.0.62.4");
    // Serves both as the simulator's serial and as the end of the cache key that shots() clears,
    // so the two have to stay the same.
    const QString kSn = QStringLiteral("SHOT-SCAN");
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    // Puts the simulator back to a bare state and, if asked, adds five folders. Their order
    // matters: shots() waits for progress on row 0 and opens row 1.
    void script(bool withFolders)
    {
        devicesim::SimScan &scan = m_sim->scan();
        // A fresh script keeps the hook that pushes progress over the WebSocket.
        const std::function<void()> pushHook = scan.onScanStarted;
        scan = devicesim::SimScan();
        scan.onScanStarted = pushHook;
        scan.liveRevisions = true;
        scan.scanDurationMs = 6000;
        m_sim->storage() = devicesim::SimStorage();
        if (!withFolders)
            return;
        scan.addFolder(QStringLiteral("/storage/usb1/All formats"), true).songCount = 31;
        scan.addFolder(QStringLiteral("/mnt/sata/disk1/Hi-Res"), false).songCount = 1500;
        // The count above belongs to the folder, while this entry provides the songs its page
        // lists. 1500 is more than the 1000 that the page fetches ahead.
        scan.generatedSongs.insert(QStringLiteral("/mnt/sata/disk1/Hi-Res"), 1500);
        scan.addFolder(QStringLiteral("/storage/usb2/华语"), false).failed = true;
        devicesim::SimScan::Folder &stopped = scan.addFolder(QStringLiteral("/mnt/nfs/192.168.1.30#music"), false);
        stopped.fixedState = 4;
        stopped.songCount = 64;
        devicesim::SimScan::Folder &old = scan.addFolder(QStringLiteral("/storage/usb9/Old Records"), false);
        old.fixedState = 3;
        old.statusText = QStringLiteral("已失效");
        old.songCount = 230;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_sim = startSim(kHost, 30, kSn);
        m_sim->setFeatures({QStringLiteral("scanSyncV2"), QStringLiteral("httpScanProgress")});
    }
    // The active language outlives the test object and the last rows leave Arabic active, so
    // English is put back.
    void cleanupTestCase()
    {
        m_sim.reset();
        S::activate(QStringLiteral("en"));
    }

    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        // Three languages by three themes make nine rows. The theme travels as an int and is cast
        // back in shots().
        for (const char *lang : {"en", "zh", "ar"})
            for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
                QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(t).toLower()))
                    << QString::fromLatin1(lang) << int(t);
    }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        QVERIFY(S::activate(language));
        const QString suffix = u'_' + language + u'_' + ThemeProvider::themeName(AppTheme(theme)).toLower();
        PreferencesUtils::instance().init();
        // The cache is kept under the serial, which all rows share. Without this, folders stored
        // by the previous row could appear in the empty picture.
        PreferencesUtils::instance().setString(QStringLiteral("scan_folders_cache_") + kSn, QString());

        // Empty first.
        script(false);
        LibraryRig rig(AppTheme(theme), QSize(402, 800));
        // Set on the window so that the pages inside inherit it; only Arabic is mirrored.
        rig.window->setLayoutDirection(language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        bool connected = false;
        // The result is carried out through a variable because QVERIFY uses a plain return, which
        // a coroutine does not allow.
        vhtest::runCoro([&]() -> QCoro::Task<> { connected = co_await rig.connect(kHost, kSn); });
        QVERIFY(connected);
        // Capabilities are resolved before the page is built, so its first refresh already runs
        // with the features set in initTestCase().
        vhtest::runCoro([&]() -> QCoro::Task<> { co_await rig.mdns->resolveServiceCapabilities(true); });
        auto *page = rig.push<MusicManagementPage>([] { return new MusicManagementPage(MusicManagementPage::sources); });
        QVERIFY(page);
        QVERIFY(settle(rig));
        ScanLibraryTab *tab = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (tab = page->findChild<ScanLibraryTab *>()) && !tab->isRefreshing(); }, vhtest::waitBudget(5000)));
        QTest::qWait(50);
        save(rig.window.get(), QStringLiteral("sources_empty") + suffix);

        script(true);
        // script() changes only the simulator, so the open tab needs a refresh to pick up the
        // folders.
        QVERIFY(finish(tab->_refreshScanFolders(), tab));
        // Five rows match the five scripted folders, and 25 on row 0 gives the picture a visibly
        // filled bar.
        QVERIFY(QTest::qWaitFor([&] { return tab->model()->rowCount() == 5 && tab->model()->shownProgress(0) >= 25; }, vhtest::waitBudget(8000)));
        QTest::qWait(60);
        save(rig.window.get(), QStringLiteral("sources_folders") + suffix);

        tab->tapCard(1);
        auto *songs = waitForTop<FolderMusicListScreen>(rig);
        QVERIFY(songs);
        // Of the 1500 songs only the first 1000 are fetched ahead, so the wait is for that number
        // and for the prefetch to stop, not for the whole folder.
        QVERIFY(QTest::qWaitFor([&] { return songs->songs()->rowCount() >= 1000 && !songs->isPrefetching(); }, vhtest::waitBudget(8000)));
        QTest::qWait(60);
        save(rig.window.get(), QStringLiteral("folder_songs") + suffix);
        rig.root->pop();
        QVERIFY(settle(rig));

        tab->addFolder();
        auto *add = waitForTop<AddFolderScreen>(rig);
        QVERIFY(add);
        QTest::qWait(40);
        save(rig.window.get(), QStringLiteral("add_folder") + suffix);

        add->_handleLocalStorage();
        auto *local = waitForTop<LocalStorageScreen>(rig);
        QVERIFY(local);
        QVERIFY(QTest::qWaitFor([&] { return !local->isLoading(); }, vhtest::waitBudget(4000)));
        // Goes down two levels, finishing each load before the next tap, and then marks the first
        // folder so that the picture shows a selection.
        QVERIFY(finish(local->_onFolderTap(0), local));
        QVERIFY(finish(local->_onFolderTap(0), local));
        local->_onSelectTap(0);
        QTest::qWait(40);
        save(rig.window.get(), QStringLiteral("local_picker") + suffix);
        // Only the picker is popped. The add-folder page is still underneath, so add can be used
        // again for the network branch.
        rig.root->pop();
        QVERIFY(settle(rig));

        add->_navigateToNetworkServerScreen();
        auto *servers = waitForTop<NetworkServerScreen>(rig);
        QVERIFY(servers);
        QVERIFY(QTest::qWaitFor([&] { return !servers->isLoading(); }, vhtest::waitBudget(4000)));
        QTest::qWait(40);
        save(rig.window.get(), QStringLiteral("network_servers") + suffix);
        servers->_openServer(1);
        auto *browser = waitForTop<NetworkServerBrowserScreen>(rig);
        QVERIFY(browser);
        QVERIFY(QTest::qWaitFor([&] { return !browser->isLoading(); }, vhtest::waitBudget(4000)));
        // One level into the share is enough here before its first folder is marked.
        QVERIFY(finish(browser->_navigateToFolder(0), browser));
        browser->_onSelectFolder(0);
        QTest::qWait(40);
        save(rig.window.get(), QStringLiteral("network_browser") + suffix);
    }
};

VH_TEST_CLASS(ScanFoldersScreenshotsTest)

#include "scan_folders_screenshots_test.moc"

/*
 * Runs the storage pages against a simulated player over HTTP and checks both what they show and
 * what they ask for. One StorageBrowserRig serves the whole class: it is started once, init()
 * refreshes it and gives the simulator a new storage tree, and cleanup() destroys the window. A
 * test opens a window, pushes a page and waits for its first listing, then either awaits the
 * page's own tasks through finish() or sends clicks and keys and polls for the outcome. The
 * requests recorded by the simulator show which folder or command was really sent.
 */
#include "storage_browsers_support.h"

#include "generated/l10n/app_localizations.h"
#include "screens/storage/file_storage_list_screen.h"
#include "screens/storage/local_storage_browse_screen.h"
#include "screens/storage/storage_body_stack.h"
#include "screens/storage/storage_file_list_model.h"
#include "screens/storage/storage_file_list_view.h"
#include "screens/storage/storage_navigation.h"
#include "kit/widgets/music/smooth_list_view.h"

#include "sim_storage_routes.h"

#include <QtCore/QScopeGuard>
#include <QtWidgets/QAbstractButton>

namespace {

const QString kHost = QStringLiteral("127.0.31.1");

QStringList rowNames(const StorageFileListView *list)
{
    QStringList out;
    for (const StorageFileRow &row : list->model()->rows())
        out.append(row.name);
    return out;
}

// Gives -1 when the current listing has no such name, and the first match when a name occurs
// twice.
int rowOf(const StorageFileListView *list, const QString &name)
{
    return int(rowNames(list).indexOf(name));
}

} // namespace

// The storage hub and the volume browser against the simulated player's storage tree.
class StorageBrowsersTest : public QObject {
    Q_OBJECT
    StorageBrowserRig t{kHost};
    // Counts calls of the opener that init() installs in place of a real favourites page.
    int favoritesOpened = 0;

    // Returns null with the test already marked as failed, so callers verify the pointer before
    // using it. Two waits are needed: push() ends when the transition has settled, while the first
    // listing may still be loading.
    LocalStorageBrowseScreen *openVolume(const QString &name, const QString &path)
    {
        if (!t.openWindow())
            return nullptr;
        auto *page = t.push<LocalStorageBrowseScreen>([name, path] { return new LocalStorageBrowseScreen(name, path); });
        if (page && !QTest::qWaitFor([page] { return !page->isLoading(); }, vhtest::waitBudget(5000))) {
            QTest::qFail("the volume browser never finished its first listing", __FILE__, __LINE__);
            return nullptr;
        }
        return page;
    }
    // Looks the row up by name in the folder shown now, so the page must already be in the right
    // one. True means that the tap's task has ended, not that it succeeded: a folder that cannot
    // be read also gives true. After it, rows and breadcrumb can be compared without polling.
    bool tapAndWait(LocalStorageBrowseScreen *page, const QString &name)
    {
        const int row = rowOf(page->list(), name);
        if (row < 0)
            return false;
        return finish(page->_onFolderTap(page->list()->model()->rows().at(row)), page);
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        QString error;
        QVERIFY2(t.rig.start(devicesim::SimConfig(), &error), qPrintable(error));
    }
    void cleanupTestCase()
    {
        t.rig.stop();
        // Drops the opener installed by init(), which captures this object.
        StorageNavigation::resetToDefaults();
    }
    void init()
    {
        t.rig.fresh();
        // A new tree for each test, so nothing a test changed in the storage reaches the next one.
        t.rig.sim->storage() = devicesim::SimStorage();
        favoritesOpened = 0;
        // Must come before the next line, since the reset would otherwise remove the counting
        // opener again.
        StorageNavigation::resetToDefaults();
        StorageNavigation::fileFavoritesOpener() = [this](QWidget *) { ++favoritesOpened; };
    }
    // The window goes after each test, so the next init() refreshes the rig with no page left on
    // it.
    void cleanup() { t.rig.window.reset(); }

    void hubWithoutPlayerShowsTheFixedEntries()
    {
        // With false, neither the connection nor the playback object is published, which is how
        // the pages come to have no player.
        QVERIFY(t.openWindow(false));
        auto *hub = t.push<FileStorageListScreen>([] { return new FileStorageListScreen; });
        QVERIFY(hub);
        QTRY_VERIFY_WITH_TIMEOUT(!hub->isLoading(), vhtest::waitBudget(3000));
        QStringList names;
        for (QWidget *entry : hub->entries())
            names.append(entry->objectName());
        QCOMPARE(names, (QStringList{"file-storage-favorite-icon", "file-storage-servers", "file-storage-cd"}));
        // Without a player the hub must not even try to list the volumes.
        QVERIFY(t.requests(QStringLiteral("/server/list/folder")).isEmpty());
        // The servers, the CD and the favourites each ask for a player first.
        for (QWidget *entry : hub->entries())
            static_cast<QAbstractButton *>(entry)->click();
        // One matching toast is enough here; the two checks that follow catch an entry that went
        // on regardless, by the opener count and by the page on top.
        QVERIFY(t.waitToast(S::of(hub).pleaseConnectDeviceFirst()));
        QCOMPARE(favoritesOpened, 0);
        QCOMPARE(t.topName(), QStringLiteral("fileStorageListScreen"));
    }

    void hubListsTheVolumesWithTheirSpace()
    {
        QVERIFY(t.openWindow());
        auto *hub = t.push<FileStorageListScreen>([] { return new FileStorageListScreen; });
        QVERIFY(hub);
        QTRY_VERIFY_WITH_TIMEOUT(!hub->isLoading(), vhtest::waitBudget(5000));
        QCOMPARE(hub->storages().size(), 4);
        // first() needs at least one recorded request, which the four volumes just loaded
        // guarantee.
        const devicesim::RecordedRequest asked = t.requests(QStringLiteral("/server/list/folder")).first();
        QCOMPARE(asked.queryValue(QStringLiteral("serverType")), QStringLiteral("local"));
        // The list of volumes is asked for without a folder; only the server type tells the player
        // what is meant.
        QVERIFY(!asked.query.hasQueryItem(QStringLiteral("folder")));
        const QList<QWidget *> entries = hub->entries();
        // The four volumes plus the three fixed entries from the test without a player.
        QCOMPARE(entries.size(), 7);
        QCOMPARE(static_cast<QAbstractButton *>(entries.at(2))->text(), QStringLiteral("USB"));
        // Both space texts make the capacity line; a volume without its free space has none.
        QCOMPARE(FileStorageListScreen::_storageSubtitle(hub->storages().at(1)), QStringLiteral("12.4 GB / 64 GB"));
        // The missing free space gives an empty subtitle rather than half a capacity line.
        QCOMPARE(FileStorageListScreen::_storageSubtitle(hub->storages().at(3)), QString());
        // Built by hand with spaces around the name, to show that they do not stop it from being
        // recognised and replaced by the translated label.
        FolderItem internal;
        internal.name = QStringLiteral(" Internal Shared Storage ");
        internal.path = QStringLiteral("/storage/x");
        QCOMPARE(FileStorageListScreen::_storageDisplayName(hub, internal), S::of(hub).internalSharedStorage());
        // A volume opens its browser with its display name and path.
        hub->_openStorage(1);
        QVERIFY(t.waitTop(QStringLiteral("localStorageBrowseScreen")));
        auto *browser = t.root->findChild<LocalStorageBrowseScreen *>();
        QCOMPARE(browser->breadcrumb().last().path, QStringLiteral("/storage/usb1"));
    }

    // The favourites entry opens the favourites only where the player's capability record holds
    // "httpFileFavoritesV1"; elsewhere it says why, and a failed probe asks to try again.
    void favouritesFollowTheCapabilities_data()
    {
        // The profile travels as an int and is cast back in the test, so the enum needs no
        // metatype registration.
        QTest::addColumn<int>("profile");
        QTest::addColumn<QStringList>("features");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("toast");
        // Qt Test runs initTestCase() before any data function, so the English texts are already
        // active here.
        const QString unsupported = S::of().fileFavoritesBrowseUnsupported();
        QTest::newRow("flag set") << int(devicesim::CapabilityProfile::V2) << QStringList{"httpFileFavoritesV1"} << 0 << true << QString();
        QTest::newRow("flag missing") << int(devicesim::CapabilityProfile::V2) << QStringList{"httpNowPlayingV2"} << 0 << false << unsupported;
        // The feature is set in the simulator, yet the Legacy record does not carry it, so the
        // outcome is the same as for a missing flag.
        QTest::newRow("record without flags") << int(devicesim::CapabilityProfile::Legacy) << QStringList{"httpFileFavoritesV1"} << 0
                                              << false << unsupported;
        QTest::newRow("endpoint missing (404)") << int(devicesim::CapabilityProfile::None) << QStringList{} << 0 << false << unsupported;
        // The flag would be there, but the 500 hides it: the user is told that the check failed,
        // not that the player lacks the feature. A status of 0 in the other rows means no fault is
        // set.
        QTest::newRow("probe failed (500)") << int(devicesim::CapabilityProfile::V2) << QStringList{"httpFileFavoritesV1"} << 500 << false
                                            << S::of().fileFavoritesCapabilityCheckFailed();
    }
    void favouritesFollowTheCapabilities()
    {
        QFETCH(int, profile);
        QFETCH(QStringList, features);
        QFETCH(int, status);
        QFETCH(bool, opens);
        QFETCH(QString, toast);
        // Set before the window opens, so even the earliest probe meets this profile.
        t.rig.sim->setProfile(devicesim::CapabilityProfile(profile));
        t.rig.sim->setFeatures(features);
        // A failing check returns from the test early; the guard still puts the profile, the
        // features and the faults back for the next row.
        auto restore = qScopeGuard([this] {
            t.rig.sim->setProfile(devicesim::CapabilityProfile::V2);
            t.rig.sim->setFeatures({});
            t.rig.sim->http().clearFaults();
        });
        if (status)
            t.rig.sim->setFault(QStringLiteral("/service/capabilities"), devicesim::Fault::withStatus(status));
        QVERIFY(t.openWindow());
        auto *hub = t.push<FileStorageListScreen>([] { return new FileStorageListScreen; });
        QVERIFY(hub);
        QTRY_VERIFY_WITH_TIMEOUT(!hub->isLoading(), vhtest::waitBudget(5000));
        // Waits for the whole opening task including its probe, so the counter can be read
        // straight afterwards.
        QVERIFY(finish(hub->_openFavorites(), hub));
        QCOMPARE(favoritesOpened, opens ? 1 : 0);
        if (!toast.isEmpty())
            QVERIFY2(t.waitToast(toast), qPrintable(t.toasts().join(u'|')));
        else
            QVERIFY(t.toasts().isEmpty());
        // Proves that the outcome came from asking the player and not from a shortcut.
        QVERIFY(!t.requests(QStringLiteral("/service/capabilities")).isEmpty());
    }

    void volumeRowsAndIcons()
    {
        auto *page = openVolume(QStringLiteral("USB"), QStringLiteral("/storage/usb1"));
        QVERIFY(page);
        QCOMPARE(rowNames(page->list()),
                 (QStringList{"All formats", "album.mp3", "Broken", "Top Track.MP3", "photo.png"}));
        const QList<StorageFileRow> &rows = page->list()->model()->rows();
        // "album.mp3" is a folder and gets the folder icon despite its ending, while "Top
        // Track.MP3" counts as music with its ending in capitals.
        QCOMPARE(rows.at(1).icon, StorageFileIcon::folder);
        QCOMPARE(rows.at(3).icon, StorageFileIcon::music);
        QCOMPARE(rows.at(4).icon, StorageFileIcon::photo);
        // The name is joined to the folder currently shown.
        QCOMPARE(page->_buildFullPath(QStringLiteral("a.mp3")), QStringLiteral("/storage/usb1/a.mp3"));
        // A folder named like a music file opens.
        QVERIFY(tapAndWait(page, QStringLiteral("album.mp3")));
        QCOMPARE(rowNames(page->list()), QStringList{"inside.flac"});
        QCOMPARE(page->breadcrumbBar()->crumbs(), (QStringList{"Root Directory", "USB", "album.mp3"}));
        // Back to the top of the volume, because the next tap looks for "All formats" among the
        // rows shown there.
        QVERIFY(finish(page->_goBack(), page));
        QVERIFY(tapAndWait(page, QStringLiteral("All formats")));
        int music = 0;
        for (const StorageFileRow &row : page->list()->model()->rows())
            music += row.icon == StorageFileIcon::music ? 1 : 0;
        QCOMPARE(music, 31);
        // A file that is not music tells so and sends nothing.
        t.rig.sim->http().clearRequests();
        // This file lies in "All formats", the folder still open from the count above.
        QVERIFY(tapAndWait(page, QStringLiteral("booklet.pdf")));
        QVERIFY(t.waitToast(S::of(page).unsupportedFileType()));
        QVERIFY(t.requests(QStringLiteral("/music/command")).isEmpty());
    }

    // The breadcrumb only grows when a folder has been read. After the failure it still holds two
    // entries, the root and the volume, so the retry has the volume as its current folder and
    // lists that again.
    void failedFolderKeepsTheBreadcrumbAndRetryReloadsTheFolderAbove()
    {
        auto *page = openVolume(QStringLiteral("USB"), QStringLiteral("/storage/usb1"));
        QVERIFY(page);
        QVERIFY(tapAndWait(page, QStringLiteral("Broken")));
        QCOMPARE(page->body()->view(), StorageBodyStack::View::error);
        QCOMPARE(page->breadcrumb().size(), 2);
        // The error is this fixed text, although the test runs in English.
        QCOMPARE(page->error(), QStringLiteral("读取文件夹失败"));
        t.rig.sim->http().clearRequests();
        auto *retry = page->body()->findChild<QAbstractButton *>(QStringLiteral("stateRetry"));
        QVERIFY(retry);
        retry->click();
        QTRY_VERIFY_WITH_TIMEOUT(page->body()->view() == StorageBodyStack::View::content, vhtest::waitBudget(5000));
        // The list was cleared after the failure, so this single entry is the request sent by the
        // retry button.
        QCOMPARE(t.folderRequests(), QStringList{"/storage/usb1"});
    }

    void breadcrumbBackspaceAndRootClose()
    {
        auto *page = openVolume(QStringLiteral("Disk"), QStringLiteral("/storage/usb2"));
        QVERIFY(page);
        QVERIFY(tapAndWait(page, QStringLiteral("华语")));
        QVERIFY(tapAndWait(page, QStringLiteral("经典")));
        // The root, the volume and the two folders opened above.
        QCOMPARE(page->breadcrumb().size(), 4);
        // The label of the volume climbs two levels at once; the last label does nothing.
        QVERIFY(finish(page->_handleBreadcrumbTap(3), page));
        // Index 3 is the label of the current folder, so the depth is unchanged.
        QCOMPARE(page->breadcrumb().size(), 4);
        // Index 1 is the volume: the two folders below it are dropped and the depth falls from 4
        // to 2.
        QVERIFY(finish(page->_handleBreadcrumbTap(1), page));
        QCOMPARE(page->breadcrumb().size(), 2);
        QCOMPARE(rowNames(page->list()), QStringList{"华语"});
        // Backspace climbs one level; at the top it stays.
        QVERIFY(tapAndWait(page, QStringLiteral("华语")));
        page->list()->view()->setFocus();
        QTest::keyClick(page->list()->view(), Qt::Key_Backspace);
        // A key press returns no task to await, unlike the direct calls above, so the depth is
        // polled.
        QTRY_COMPARE_WITH_TIMEOUT(page->breadcrumb().size(), 2, vhtest::waitBudget(4000));
        // "Root Directory" closes the browser.
        QTest::mouseClick(page->breadcrumbBar(), Qt::LeftButton, {}, page->breadcrumbBar()->crumbRect(0).center());
        // openWindow() put this page underneath, which gives the browser something to close onto.
        QVERIFY(t.waitTop(QStringLiteral("belowPage")));
    }

    void playQueuesTheFolderAndHighlightsForFiveSeconds()
    {
        auto *page = openVolume(QStringLiteral("USB"), QStringLiteral("/storage/usb1"));
        QVERIFY(page);
        qint64 now = 1000;
        // The highlight's age is measured with this variable, so five seconds can pass without
        // waiting.
        page->pending()->setClock([&now] { return now; });
        t.rig.sim->http().clearRequests();
        QVERIFY(tapAndWait(page, QStringLiteral("Top Track.MP3")));
        const auto playAlls = t.commands(QStringLiteral("play_music_all"));
        QCOMPARE(playAlls.size(), 1);
        // The command names the folder, not the tapped file: the whole folder is queued, while the
        // pending mark below holds the path of the single track.
        QCOMPARE(playAlls.first().queryValue(QStringLiteral("music_all")), QStringLiteral("/storage/usb1"));
        QCOMPARE(playAlls.first().queryValue(QStringLiteral("music_all_type")), QStringLiteral("fileStorage"));
        const int row = rowOf(page->list(), QStringLiteral("Top Track.MP3"));
        QVERIFY(page->list()->model()->isHighlighted(row));
        QCOMPARE(page->pending()->path(), QStringLiteral("/storage/usb1/Top Track.MP3"));
        // The mark holds until 5 s have passed by the clock.
        now += 4999;
        // At 4999 ms the mark must survive the call; one more millisecond makes exactly 5000, and
        // it goes. The limit itself therefore already counts as expired.
        page->pending()->expireIfDue();
        QVERIFY(page->list()->model()->isHighlighted(row));
        now += 1;
        page->pending()->expireIfDue();
        QVERIFY(!page->pending()->isActive());
        QVERIFY(!page->list()->model()->isHighlighted(row));
    }

    // The mark must follow the second tap alone, even though the first task also runs to its end.
    void onlyTheLatestOfTwoQuickTapsReports()
    {
        auto *page = openVolume(QStringLiteral("Jazz"), QStringLiteral("/storage/internal/Music/Jazz"));
        QVERIFY(page);
        // A delay of 300 ms on each command keeps the first tap's request under way when the
        // second tap starts.
        t.rig.sim->http().setFault(QStringLiteral("/music/command"), devicesim::Fault::delayedHead(300));
        // A copy of the list, so both taps work on the same rows whatever the model does in
        // between.
        const QList<StorageFileRow> rows = page->list()->model()->rows();
        // Shared with the callback, which could still run after a failed check has ended this
        // function.
        auto first = std::make_shared<bool>(false);
        // Started but not awaited, so that the second tap overlaps it.
        QCoro::connect(page->_onFolderTap(rows.at(0)), page, [first] { *first = true; });
        QVERIFY(finish(page->_onFolderTap(rows.at(1)), page));
        // The overtaken tap must finish as well; checking the mark before that could miss a late
        // overwrite.
        QTRY_VERIFY_WITH_TIMEOUT(*first, vhtest::waitBudget(4000));
        t.rig.sim->http().clearFaults();
        QCOMPARE(page->pending()->path(), QStringLiteral("/storage/internal/Music/Jazz/") + rows.at(1).name);
        QVERIFY(!page->list()->model()->isHighlighted(0));
        QVERIFY(page->list()->model()->isHighlighted(1));
        // The overtaken tap ends silently, with no error shown for it.
        QVERIFY(t.toasts().isEmpty());
    }

    void playWithoutAPlayerSendsNothing()
    {
        auto *page = openVolume(QStringLiteral("Jazz"), QStringLiteral("/storage/internal/Music/Jazz"));
        QVERIFY(page);
        // The player is dropped only after the volume has loaded, so there is a row to tap and the
        // tap itself has to notice the missing connection.
        t.rig.connection->setState(t.rig.player(), false, false, false);
        t.rig.sim->http().clearRequests();
        QVERIFY(finish(page->_onFolderTap(page->list()->model()->rows().at(0)), page));
        QVERIFY(t.waitToast(S::of(page).deviceNotConnectedPleaseConnect()));
        // The refusal comes before any command: the list was emptied just before the tap and must
        // still be empty.
        QVERIFY(t.requests(QStringLiteral("/music/command")).isEmpty());
    }
};

VH_TEST_CLASS(StorageBrowsersTest)
#include "storage_browsers_test.moc"

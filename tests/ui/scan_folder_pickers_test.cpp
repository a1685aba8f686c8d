/*
 * Drives the folder screens through their own handlers and through clicks, and compares what the
 * simulated player recorded with what the screens show. A test opens the window, pushes a page,
 * waits until isLoading() falls, then walks with the coroutine handlers run through finish. The
 * results are read from the breadcrumbs, the request log, the snack bars and the value the route
 * returns. The simulator starts once for the class, while the window is dropped after each test,
 * so pages must be pushed anew. The last test clicks on a FolderPickerList of its own and uses
 * neither page nor player.
 */
#include "scan_folders_support.h"

#include "generated/l10n/app_localizations.h"
#include "screens/scan_folders/add_folder_screen.h"
#include "screens/scan_folders/folder_picker_widgets.h"
#include "screens/scan_folders/network_folder_picker.h"
#include "screens/storage/storage_breadcrumb_bar.h"
#include "kit/widgets/music/smooth_list_view.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

namespace {

const QString kScanFolderPickersHost = QStringLiteral("127.0.62.2");
const QString kArchive = QStringLiteral("10.0.0.5");

int rowOf(const FolderPickerModel *model, const QString &name)
{
    // The first row with the name wins; -1 means the current level has no such row.
    for (int i = 0; i < model->rows().size(); ++i)
        if (model->rows().at(i).name == name)
            return i;
    return -1;
}

} // namespace

// The add-folder pickers over the simulated player's storage and shares: walking, going up,
// the breadcrumbs, marking, the add of a local and of an NFS folder, the lock while an add runs
// and the music file sheet's real commands.
class ScanFolderPickersTest : public QObject {
    Q_OBJECT
    ScanFoldersRig r{kScanFolderPickersHost};

    devicesim::SimStorage &storage() { return r.t.rig.sim->storage(); }

    // An NFS server whose folders the player names by export path.
    void addArchive()
    {
        devicesim::SimStorage::Server archive;
        archive.name = QStringLiteral("Archive");
        archive.address = kArchive;
        archive.type = QStringLiteral("NFS");
        archive.allowsGuest = true;
        storage().servers.append(archive);
        devicesim::SimStorage::Folder music{QStringLiteral("music"), QStringLiteral("music"), {}};
        devicesim::SimStorage::Folder jazz{QStringLiteral("jazz"), QStringLiteral("music/jazz"), {QStringLiteral("Take Five.flac")}};
        // With the scan path left out, the picker has to form the mount path itself from the
        // server and the export path.
        music.omitScanPath = true;
        jazz.omitScanPath = true;
        // The key is what a listing request asks for: the server address for the top level, then
        // the folder's path. So the address leads to music, "music" leads to jazz, and
        // "music/jazz" holds no further folders. The entries are inserted by value, so the flags
        // above must be set first.
        storage().folders.insert(kArchive, {music});
        storage().folders.insert(QStringLiteral("music"), {jazz});
        storage().folders.insert(QStringLiteral("music/jazz"), {});
    }

    NetworkServerBrowserScreen *openArchive()
    {
        // A window that does not open gives null, which the caller has to check before using the
        // page.
        if (!r.t.openWindow())
            return nullptr;
        auto *page = r.t.push<NetworkServerBrowserScreen>([] {
            return new NetworkServerBrowserScreen(QStringLiteral("Archive"), kArchive, QStringLiteral("NFS"));
        });
        if (page && !QTest::qWaitFor([page] { return !page->isLoading(); }, vhtest::waitBudget(4000))) {
            // Records the reason here, since the null returned next would only tell the caller
            // that there is no page.
            QTest::qFail("the share browser never finished its first listing", __FILE__, __LINE__);
            return nullptr;
        }
        return page;
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        QString error;
        QVERIFY2(r.start(&error), qPrintable(error));
    }
    void cleanupTestCase() { r.t.rig.stop(); }
    void init() { QVERIFY(r.fresh(true)); }
    // Drops the window with its pages after each test, so no screen of one test is still there in
    // the next.
    void cleanup() { r.t.rig.window.reset(); }

    void localPickerWalksAndAdds()
    {
        QVERIFY(r.t.openWindow());
        auto *picker = r.t.push<LocalStorageScreen>([] { return new LocalStorageScreen; });
        QVERIFY(picker);
        QVERIFY(QTest::qWaitFor([&] { return !picker->isLoading(); }, vhtest::waitBudget(4000)));
        // The opening request names the server type "local" and carries no folder parameter at
        // all.
        const devicesim::RecordedRequest first = r.t.requests(QStringLiteral("/server/list/folder")).first();
        QCOMPARE(first.queryValue(QStringLiteral("serverType")), QStringLiteral("local"));
        QVERIFY(!first.query.hasQueryItem(QStringLiteral("folder")));
        QCOMPARE(picker->breadcrumbBar()->crumbs(), (QStringList{"Root Directory", "Local Storage"}));
        // Into the internal storage and Music; the crumbs follow, the last one does not react.
        QVERIFY(finish(picker->_onFolderTap(0), picker));
        // One level down, the listing is asked for with a different server type than at the top.
        QCOMPARE(r.t.requests(QStringLiteral("/server/list/folder")).last().queryValue(QStringLiteral("serverType")), QStringLiteral("local_twe"));
        QVERIFY(finish(picker->_onFolderTap(0), picker));
        // The first two crumbs are the app's own labels in the active language, the other two are
        // folder names from the player, shown as they come.
        QCOMPARE(picker->breadcrumbBar()->crumbs(), (QStringList{"Root Directory", "Local Storage", QStringLiteral("内部存储"), "Music"}));
        // Crumb 3 is the last of the four (0 to 3), the level already on screen, so tapping it
        // must leave the request count as it was.
        const int asked = int(r.t.requests(QStringLiteral("/server/list/folder")).size());
        QVERIFY(finish(picker->_handleBreadcrumbTap(3), picker));
        QCOMPARE(r.t.requests(QStringLiteral("/server/list/folder")).size(), asked);
        // Up one level, then down again; every level load clears the mark.
        QVERIFY(finish(picker->_goBack(), picker));
        // Going up takes the four crumbs to three; tapping folder 0 afterwards opens Music again.
        QCOMPARE(picker->breadcrumbs().size(), 3);
        QVERIFY(finish(picker->_onFolderTap(0), picker));
        const int jazz = rowOf(picker->list()->model(), QStringLiteral("Jazz"));
        QVERIFY(jazz >= 0);
        // A tap on the marked row takes the mark off again, and the add button follows it. Three
        // taps therefore end with Jazz marked, as the add below needs.
        picker->_onSelectTap(jazz);
        QVERIFY(picker->addButton()->isVisible());
        picker->_onSelectTap(jazz);
        QVERIFY(!picker->addButton()->isVisible());
        picker->_onSelectTap(jazz);
        // A second tap while the first add runs sends nothing.
        devicesim::Fault slow = devicesim::Fault::delayedHead(500);
        // The delay hits one request. Its 500 ms hold the first add open long enough for the
        // second press to arrive while it runs.
        slow.remaining = 1;
        r.t.rig.sim->http().setFault(QStringLiteral("/scan/v2/command"), slow);
        QVariant result;
        // Taken before the add, because a successful add closes the picker and another route is
        // then the current one.
        r.t.root->currentRoute()->popped().then(picker, [&result](const QVariant &v) { result = v; });
        // Starts the first add without waiting for it. The button must be busy as soon as control
        // returns, which means the lock is set before the coroutine first suspends.
        QCoro::connect(picker->_onAddButtonPressed(), picker, [] {});
        QVERIFY(picker->addButton()->isBusy());
        // The second press runs to its end here while the first is held up; the single recorded
        // command below shows that it sent nothing.
        QVERIFY(finish(picker->_onAddButtonPressed(), picker));
        QVERIFY(QTest::qWaitFor([&] { return result.isValid(); }, vhtest::waitBudget(4000)));
        QCOMPARE(r.t.requests(QStringLiteral("/scan/v2/command")).size(), 1);
        QCOMPARE(result.toMap().value(QStringLiteral("folderPath")).toString(), QStringLiteral("/storage/internal/Music/Jazz"));
        QCOMPARE(result.toMap().value(QStringLiteral("folderName")).toString(), QStringLiteral("Jazz"));
        // The returned path is not enough: the simulator's scan list must hold the folder too.
        QVERIFY(r.t.rig.sim->scan().find(QStringLiteral("/storage/internal/Music/Jazz")));
        // The picker wrote the folder into the cache of the saved device.
        const QList<ScanFolderModel> cached = r.cache(r.sn);
        QCOMPARE(cached.size(), 1);
        // The cached status is the translated text, not a code, so it is compared with the string
        // of the active language.
        QCOMPARE(cached.first().folderScanStatus, S::of(picker).scanStatusScanning());
        QVERIFY(AddFolderScreen::isAddedFolderResult(result));
        // A picker closed without an add can leave false or an empty value, and neither may count
        // as an added folder.
        QVERIFY(!AddFolderScreen::isAddedFolderResult(QVariant(false)));
        QVERIFY(!AddFolderScreen::isAddedFolderResult(QVariant()));
    }

    void localPickerRefusalsAndRoot()
    {
        QVERIFY(r.t.openWindow());
        auto *picker = r.t.push<LocalStorageScreen>([] { return new LocalStorageScreen; });
        QVERIFY(picker);
        QVERIFY(QTest::qWaitFor([&] { return !picker->isLoading(); }, vhtest::waitBudget(4000)));
        QVERIFY(finish(picker->_onFolderTap(0), picker));
        // Row 0 of the internal storage is Music, the folder the simulator is told below that it
        // already scans.
        picker->_onSelectTap(0);
        // Already scanned: the player refuses, the picker stays with its mark.
        r.t.rig.sim->scan().addFolder(QStringLiteral("/storage/internal/Music"), false);
        QVERIFY(finish(picker->_onAddButtonPressed(), picker));
        QVERIFY(r.t.waitSnack(S::of(picker).addFolderFailed()));
        QCOMPARE(r.snackColour(S::of(picker).addFolderFailed()), QColor::fromRgba(0xFFE53935));
        QCOMPARE(r.t.topName(), QStringLiteral("localStorageScreen"));
        QVERIFY(picker->list()->model()->selected().has_value());
        // Without a usable player nothing is sent.
        r.t.rig.connection->setState(std::nullopt, false, false, false);
        // Compared as a count rather than with zero, because the refused add above has already
        // sent a command.
        const int sent = int(r.t.requests(QStringLiteral("/scan/v2/command")).size());
        QVERIFY(finish(picker->_onAddButtonPressed(), picker));
        QVERIFY(r.t.waitSnack(S::of(picker).deviceNotConnectedPleaseConnect()));
        QCOMPARE(r.t.requests(QStringLiteral("/scan/v2/command")).size(), sent);
        // "Root Directory" closes the picker.
        QVERIFY(finish(picker->_handleBreadcrumbTap(0), picker));
        QVERIFY(r.t.waitTop(QStringLiteral("belowPage")));
    }

    void serverListAndBrowserCrumbs()
    {
        // Must come before the server screen is pushed, or its listing would not contain the
        // archive.
        addArchive();
        QVERIFY(r.t.openWindow());
        auto *servers = r.t.push<NetworkServerScreen>([] { return new NetworkServerScreen; });
        QVERIFY(servers);
        QVERIFY(QTest::qWaitFor([&] { return !servers->isLoading(); }, vhtest::waitBudget(4000)));
        // The simulator's own two servers plus the archive, which was appended and so stands at
        // index 2, the one opened below.
        QCOMPARE(servers->servers().size(), 3);
        QCOMPARE(servers->servers().last().serverType, QStringLiteral("NFS"));
        servers->_openServer(2);
        QVERIFY(r.t.waitTop(QStringLiteral("networkServerBrowserScreen")));
        // The browser was pushed by the server screen, not by the test, so it has to be looked up
        // under the root.
        auto *browser = r.t.root->findChild<NetworkServerBrowserScreen *>();
        QVERIFY(QTest::qWaitFor([&] { return !browser->isLoading(); }, vhtest::waitBudget(4000)));
        QCOMPARE(r.t.folderRequests().last(), kArchive);
        QCOMPARE(browser->breadcrumbBar()->crumbs(), (QStringList{"Root Directory", "Archive"}));
        QVERIFY(finish(browser->_navigateToFolder(0), browser));
        QVERIFY(finish(browser->_navigateToFolder(0), browser));
        QCOMPARE(browser->breadcrumbBar()->crumbs(), (QStringList{"Root Directory", "Archive", "music", "jazz"}));
        // The stack holds the levels above the current one: from jazz these are the root marker
        // and music, while jazz itself is not in it.
        QCOMPARE(browser->pathStack(), (QStringList{NetworkServerBrowserScreen::kRoot, QStringLiteral("music")}));
        // The server crumb from two levels down: "go_back", then the server's top level.
        QVERIFY(finish(browser->_handleBreadcrumbTap(1), browser));
        // The last two requests are compared in order: the step back has to go out before the top
        // level is asked for by address.
        QCOMPARE(r.t.folderRequests().mid(r.t.folderRequests().size() - 2), (QStringList{"go_back", kArchive}));
        QCOMPARE(browser->crumbs().size(), 2);
        QVERIFY(!browser->currentFolder());
        // A server with neither name nor address: the crumb reads "Network Server", no folder is sent.
        auto bare = std::make_unique<NetworkServerBrowserScreen>(QString(), QString(), QStringLiteral("NFS"));
        QCOMPARE(bare->breadcrumbLabel(bare->crumbs().at(1).label), S::of(bare.get()).networkServerTitle());
        QCOMPARE(bare->rootFolderParam(), QString());
        QCOMPARE(bare->titleLabel()->text(), S::of(bare.get()).networkServerTitle());
    }

    // The NFS add: the marked folder becomes the path the player mounts it at.
    void nfsFolderAddedUnderItsMount()
    {
        addArchive();
        NetworkServerBrowserScreen *browser = openArchive();
        QVERIFY(browser);
        QVERIFY(finish(browser->_navigateToFolder(0), browser));
        // Row 0 inside music is jazz; it is marked, not opened, and the add button appears for it.
        browser->_onSelectFolder(0);
        QVERIFY(browser->addButton()->isVisible());
        QVariant result;
        r.t.root->currentRoute()->popped().then(browser, [&result](const QVariant &v) { result = v; });
        devicesim::Fault slow = devicesim::Fault::delayedHead(400);
        slow.remaining = 1;
        r.t.rig.sim->http().setFault(QStringLiteral("/scan/v2/command"), slow);
        QCoro::connect(browser->_onAddButtonPressed(), browser, [] {});
        // The first add is held up for 400 ms, and the screen must already say that it is adding.
        QVERIFY(browser->isAdding());
        // The second press goes through the real button here, where the local picker's test calls
        // the handler.
        browser->addButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return result.isValid(); }, vhtest::waitBudget(4000)));
        QCOMPARE(r.t.requests(QStringLiteral("/scan/v2/command")).size(), 1);
        // The path is /mnt/nfs/, the server address, a # and then the export path, here
        // music/jazz.
        QCOMPARE(result.toMap().value(QStringLiteral("folderPath")).toString(), QStringLiteral("/mnt/nfs/10.0.0.5#music/jazz"));
        QVERIFY(r.t.rig.sim->scan().find(QStringLiteral("/mnt/nfs/10.0.0.5#music/jazz")));
    }

    // The music file sheet plays, queues and favourites on the player and says how it went.
    void fileSheetSendsRealCommands()
    {
        NetworkServerBrowserScreen *browser = nullptr;
        QVERIFY(r.t.openWindow());
        browser = r.t.push<NetworkServerBrowserScreen>([] {
            return new NetworkServerBrowserScreen(QStringLiteral("Media box"), QStringLiteral("192.168.1.30"), QStringLiteral("NFS"));
        });
        QVERIFY(browser);
        QVERIFY(QTest::qWaitFor([&] { return !browser->isLoading(); }, vhtest::waitBudget(4000)));
        QVERIFY(finish(browser->_navigateToFolder(0), browser));
        const int theme = rowOf(browser->list()->model(), QStringLiteral("Albums"));
        QVERIFY(theme >= 0);
        QVERIFY(finish(browser->_navigateToFolder(theme), browser));
        QVERIFY(finish(browser->_navigateToFolder(0), browser));
        const int river = rowOf(browser->list()->model(), QStringLiteral("River.FLAC"));
        QVERIFY(river >= 0);
        const QString path = browser->list()->model()->rows().at(river).path;
        QVERIFY(!path.isEmpty());
        QVERIFY(finish(browser->_runFileOption(QStringLiteral("play"), path, QStringLiteral("River.FLAC")), browser));
        // The handler having finished does not show that the player was told, so the command is
        // looked up in the simulator's record.
        QVERIFY(!r.t.commands(QStringLiteral("play_music_all")).isEmpty());
        QCOMPARE(r.t.commands(QStringLiteral("play_music_all")).last().queryValue(QStringLiteral("music_all_type")), QStringLiteral("fileStorage"));
        QVERIFY(r.t.waitSnack(S::of(browser).nowPlaying(QStringLiteral("River.FLAC"))));
        // A success is shown in green; the refused add in the local picker's test expects red.
        QCOMPARE(r.snackColour(S::of(browser).nowPlaying(QStringLiteral("River.FLAC"))), QColor::fromRgba(0xFF43A047));
        QVERIFY(finish(browser->_runFileOption(QStringLiteral("queue"), path, QStringLiteral("River.FLAC")), browser));
        QVERIFY(r.t.waitSnack(S::of(browser).addedToPlaylistSuccess(QStringLiteral("River.FLAC"))));
        QVERIFY(finish(browser->_runFileOption(QStringLiteral("favorite"), path, QStringLiteral("River.FLAC")), browser));
        // The player favourites only songs of its library: the sheet says it did not apply.
        QVERIFY2(QTest::qWaitFor([&] {
            // The text may come in either language, so both are accepted although the class runs
            // in English.
            const QStringList shown = r.t.toasts();
            return shown.contains(QStringLiteral("操作失败，请检查设备连接")) || shown.contains(QStringLiteral("Operation failed, please check device connection"));
        }, vhtest::waitBudget(3000)), qPrintable(r.t.toasts().join(u'|')));
        // A file that is not music is refused.
        const int cover = rowOf(browser->list()->model(), QStringLiteral("cover.jpg"));
        // Goes through the tap handler rather than _runFileOption, because the refusal belongs to
        // the tap, before an option is chosen.
        browser->_handleFileTap(cover);
        QVERIFY(r.t.waitSnack(S::of(browser).unsupportedFileType()));
    }

    // A tap on a folder's check marks it, a tap elsewhere on a card opens the row, a tap in the
    // gap under a card does nothing; the check stands at the trailing end in either direction.
    void pickerTapsLandWhereTheRowIsDrawn()
    {
        // The same taps run in both directions, with a new list and new spies each time, so the
        // counts start at zero.
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            FolderPickerList list;
            list.setLayoutDirection(direction);
            list.resize(360, 400);
            FolderPickerRow folder;
            folder.name = QStringLiteral("Music");
            folder.path = QStringLiteral("/mnt/sdcard/Music");
            folder.isFolder = true;
            folder.icon = StorageFileIcon::folder;
            FolderPickerRow file;
            file.name = QStringLiteral("River.flac");
            list.model()->setRows({folder, file});
            list.show();
            QVERIFY(QTest::qWaitForWindowExposed(&list));
            QSignalSpy marks(&list, &FolderPickerList::markTapped);
            QSignalSpy rows(&list, &FolderPickerList::rowTapped);
            const bool rtl = direction == Qt::RightToLeft;
            auto tap = [&](int row, int fromTrailing, int fromTop) {
                // The cell is taken from the view, so the taps follow the real layout and the
                // offsets stay relative to the row.
                const QRect cell = list.view()->visualRect(list.model()->index(row, 0));
                // The trailing end is the right edge in left-to-right and the left edge in
                // right-to-left. For a cell from x 0 to 359, an offset of 26 gives 333 and 26.
                const int x = rtl ? cell.left() + fromTrailing : cell.right() - fromTrailing;
                QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, {}, QPoint(x, cell.top() + fromTop));
            };
            tap(0, 26, 32);
            QCOMPARE(marks.size(), 1);
            // takeFirst also empties the spy, so the mark count further down covers later taps
            // alone.
            QCOMPARE(marks.takeFirst().at(0).toInt(), 0);
            QCOMPARE(rows.size(), 0);
            tap(0, 200, 32);
            QCOMPARE(rows.size(), 1);
            // At 68 from the top this lands in the gap under the card, in the check's column; the
            // totals below show that it had no effect.
            tap(0, 26, 68);
            // A file has no check: its trailing end opens it.
            tap(1, 26, 32);
            QCOMPARE(marks.size(), 0);
            // Two row taps in all: the folder's card and the file's trailing end. A reaction to
            // the gap would have made it three, or left a mark.
            QCOMPARE(rows.size(), 2);
            QCOMPARE(rows.at(1).at(0).toInt(), 1);
        }
    }
};

VH_TEST_CLASS(ScanFolderPickersTest)

#include "scan_folder_pickers_test.moc"

#include "scan_folders_support.h"

#include "generated/l10n/app_localizations.h"
#include "screens/scan_folders/folder_music_list_screen.h"
#include "screens/storage/storage_body_stack.h"
#include "kit/widgets/music/music_options_bottom_sheet.h"
#include "kit/widgets/music/song_list_model.h"

#include <QtWidgets/QLabel>

namespace {

const QString kScanFolderSongsHost = QStringLiteral("127.0.62.3");
const QString kFolder = QStringLiteral("/mnt/sata/disk1/Hi-Res");

} // namespace

// A scan folder's songs from the simulated player: the first page, the prefetch of pages 1 to 4,
// more near the end, and the pages that end it or fail.
class ScanFolderSongsTest : public QObject {
    Q_OBJECT
    ScanFoldersRig r{kScanFolderSongsHost};

    devicesim::SimScan &scan() { return r.t.rig.sim->scan(); }

    FolderMusicListScreen *open(int songs)
    {
        scan().addFolder(kFolder, false).songCount = songs;
        scan().generatedSongs.insert(kFolder, songs);
        if (!r.t.openWindow())
            return nullptr;
        auto *page = r.t.push<FolderMusicListScreen>([] { return new FolderMusicListScreen(kFolder, QStringLiteral("Hi-Res")); });
        return page;
    }
    static bool settled(FolderMusicListScreen *page)
    {
        return page && QTest::qWaitFor([page] { return !page->isLoading() && !page->isPrefetching() && !page->isLoadingMore(); },
                               vhtest::waitBudget(8000));
    }
    // The option sheet on top of the navigator, once it stands still.
    MusicOptionsBottomSheet *sheetOnTop() const
    {
        const Route *top = r.t.root->currentRoute();
        if (!top || !top->page() || r.t.root->isTransitionRunning())
            return nullptr;
        if (auto *sheet = qobject_cast<MusicOptionsBottomSheet *>(top->page()))
            return sheet;
        return top->page()->findChild<MusicOptionsBottomSheet *>();
    }
    // Chooses an entry of a row's option sheet, as a tap on the row's more button and then on the entry does.
    bool chooseOption(FolderMusicListScreen *page, int row, const QString &key)
    {
        page->_showMusicOptionsBottomSheet(row);
        QAbstractButton *entry = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            MusicOptionsBottomSheet *sheet = sheetOnTop();
            entry = sheet ? sheet->findChild<QAbstractButton *>(QStringLiteral("musicOption_") + key) : nullptr;
            return entry != nullptr;
        }, vhtest::waitBudget(3000));
        if (!shown)
            return false;
        entry->click();
        // The sheet has closed before the next step looks at the page.
        return QTest::qWaitFor([&] { return !r.t.root->isTransitionRunning() && !sheetOnTop() && r.t.root->currentRoute(); },
                               vhtest::waitBudget(3000));
    }
    QStringList pagesAsked() const
    {
        QStringList out;
        for (const devicesim::RecordedRequest &req : r.t.requests(QStringLiteral("/scan/music/list")))
            out.append(req.queryValue(QStringLiteral("page")));
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        QString error;
        QVERIFY2(r.start(&error), qPrintable(error));
    }
    void cleanupTestCase() { r.t.rig.stop(); }
    void init() { QVERIFY(r.fresh(false)); }
    void cleanup() { r.t.rig.window.reset(); }

    void paging_data()
    {
        QTest::addColumn<int>("songs");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<bool>("more");
        QTest::newRow("0") << 0 << 0 << QStringList{"0"} << false;
        QTest::newRow("200") << 200 << 200 << QStringList{"0", "1"} << false;
        QTest::newRow("450") << 450 << 450 << QStringList{"0", "1", "2"} << false;
        QTest::newRow("1500") << 1500 << 1000 << QStringList{"0", "1", "2", "3", "4"} << true;
    }
    void paging()
    {
        QFETCH(int, songs);
        QFETCH(int, shown);
        QFETCH(QStringList, pages);
        QFETCH(bool, more);
        FolderMusicListScreen *page = open(songs);
        QVERIFY(page);
        QVERIFY(settled(page));
        QCOMPARE(page->songs()->rowCount(), shown);
        QCOMPARE(pagesAsked(), pages);
        QCOMPARE(page->hasMore(), more);
        QCOMPARE(page->footer()->isVisible(), more);
        if (songs == 0)
            QCOMPARE(page->body()->view(), StorageBodyStack::View::empty);
        const devicesim::RecordedRequest first = r.t.requests(QStringLiteral("/scan/music/list")).first();
        QCOMPARE(first.queryValue(QStringLiteral("scan_folder")), QStringLiteral("Hi-Res"));
        QCOMPARE(first.queryValue(QStringLiteral("scan_path")), kFolder);
        if (songs == 1500) {
            // Pages are merged at their own offsets: song 801 is the 801st.
            QCOMPARE(page->songs()->songAt(800)->title().value_or(QString()), QStringLiteral("Track 0801"));
            QVERIFY(finish(page->_loadMoreMusic(), page));
            QCOMPARE(page->songs()->rowCount(), 1200);
            QCOMPARE(page->nextPage(), 6);
        }
    }

    // A player that ignores the page number cannot make the list loop.
    void repeatedPageEndsTheList()
    {
        scan().musicListRepeatsPages = true;
        FolderMusicListScreen *page = open(450);
        QVERIFY(settled(page));
        QCOMPARE(page->songs()->rowCount(), 200);
        QVERIFY(!page->hasMore());
        QCOMPARE(pagesAsked(), (QStringList{"0", "1"}));
    }

    // A cut-off body is the default reply: the error view with Retry, never an empty folder.
    void truncatedBodyAndCodes()
    {
        r.t.rig.sim->http().setFault(QStringLiteral("/scan/music/list"), devicesim::Fault::contentLength(devicesim::Fault::Length::Longer));
        FolderMusicListScreen *page = open(450);
        QVERIFY(settled(page));
        QCOMPARE(page->body()->view(), StorageBodyStack::View::error);
        QCOMPARE(page->errorMessage(), std::optional<QString>(QStringLiteral("获取音乐列表失败")));
        r.t.rig.sim->http().clearFaults();
        scan().musicListCode = 0;
        QVERIFY(finish(page->_loadFolderMusic(), page));
        QVERIFY(settled(page));
        QCOMPARE(page->songs()->rowCount(), 450);
        QCOMPARE(page->body()->view(), StorageBodyStack::View::content);
        // Codes other than 1 and 0 fail, even an HTTP-like 200.
        scan().musicListCode = 200;
        QVERIFY(finish(page->_loadFolderMusic(), page));
        QVERIFY(settled(page));
        QCOMPARE(page->body()->view(), StorageBodyStack::View::error);
        // A later page cut off is retried by the next scroll, not taken as the end.
        scan().musicListCode = 1;
        scan().generatedSongs.insert(kFolder, 1500);
        QVERIFY(finish(page->_loadFolderMusic(), page));
        QVERIFY(settled(page));
        devicesim::Fault cut = devicesim::Fault::contentLength(devicesim::Fault::Length::Longer);
        cut.remaining = 1;
        r.t.rig.sim->http().setFault(QStringLiteral("/scan/music/list"), cut);
        QVERIFY(finish(page->_loadMoreMusic(), page));
        QCOMPARE(page->songs()->rowCount(), 1000);
        QVERIFY(page->hasMore());
        QVERIFY(finish(page->_loadMoreMusic(), page));
        QCOMPARE(page->songs()->rowCount(), 1200);
    }

    // One song plays with its title as the queue's name; the folder plays whole; favourite and queue.
    void playAndOptions()
    {
        FolderMusicListScreen *page = open(450);
        QVERIFY(settled(page));
        const MusicModel song = *page->songs()->songAt(3);
        QVERIFY(finish(page->_playMusic(song), page));
        const devicesim::RecordedRequest queued = r.t.commands(QStringLiteral("play_music_all")).last();
        QCOMPARE(queued.queryValue(QStringLiteral("music_all")), QStringLiteral("Track 0004"));
        QCOMPARE(queued.queryValue(QStringLiteral("music_all_type")), QStringLiteral("scanLibrary"));
        QCOMPARE(queued.queryValue(QStringLiteral("music_path")), song.path());
        QVERIFY(finish(page->_playAllMusic(), page));
        const devicesim::RecordedRequest all = r.t.commands(QStringLiteral("play_music_all")).last();
        QCOMPARE(all.queryValue(QStringLiteral("music_all")), QStringLiteral("Hi-Res"));
        QCOMPARE(all.queryValue(QStringLiteral("music_path")), kFolder);
        QVERIFY(r.t.waitToast(QStringLiteral("Playing all songs in the folder")));
        QVERIFY(chooseOption(page, 3, QStringLiteral("add_to_playlist")));
        QVERIFY(r.t.waitToast(QStringLiteral("Added to play queue")));
        // The player favourites only songs of its library: the optimistic heart is taken back.
        QVERIFY(chooseOption(page, 3, QStringLiteral("toggle_favorite")));
        QVERIFY(r.t.waitSnack(QStringLiteral("Operation failed, please check device connection")));
        QTRY_COMPARE_WITH_TIMEOUT(page->songs()->songAt(3)->isFavorite().value_or(0), 0, vhtest::waitBudget(3000));
        // Without a player nothing is sent.
        r.t.rig.connection->setState(std::nullopt, false, false, false);
        const qsizetype sent = r.t.commands(QStringLiteral("play_music_all")).size();
        QVERIFY(finish(page->_playAllMusic(), page));
        QVERIFY(r.t.waitSnack(QStringLiteral("Device not connected, please connect first")));
        QCOMPARE(r.t.commands(QStringLiteral("play_music_all")).size(), sent);
    }
};

VH_TEST_CLASS(ScanFolderSongsTest)

#include "scan_folder_songs_test.moc"

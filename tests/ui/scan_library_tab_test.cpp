#include "scan_folders_support.h"

#include "core/localization/hardcoded_ui_text.h"
#include "generated/l10n/app_localizations.h"
#include "screens/scan_folders/add_folder_screen.h"
#include "screens/scan_folders/folder_music_list_screen.h"
#include "screens/scan_folders/scan_folder_rules.h"

#include <QtWidgets/QAbstractItemView>

namespace {

const QString kScanLibraryTabHost = QStringLiteral("127.0.62.1");
const QString kUsb = QStringLiteral("/storage/usb1/All formats");
const QString kJazz = QStringLiteral("/storage/internal/Music/Jazz");

ScanFolderModel folder(const QString &path, const QString &status, qint64 songs = 0)
{
    ScanFolderModel f;
    f.folderName = ScanFolderRules::lastPathSegment(path);
    f.folderPath = path;
    f.folderScanStatus = status;
    f.songCount = songs;
    return f;
}

ScanProgressSnapshot ordered(const QString &path, int state, int progress, qint64 revision = 5)
{
    ScanProgressSnapshot s;
    s.path = path;
    s.syncEpoch = QStringLiteral("epoch-1");
    s.generation = 1;
    s.revision = revision;
    s.state = state;
    s.progress = progress;
    s.scanNumber = progress;
    return s;
}

} // namespace

// The sources tab over the simulated player: the list from the cache and the player, the quiet
// reconciliation, the live scan state, the commands and the add flow.
class ScanLibraryTabTest : public QObject {
    Q_OBJECT
    ScanFoldersRig r{kScanLibraryTabHost};
    ScanLibraryTabController controller;

    devicesim::SimScan &scan() { return r.t.rig.sim->scan(); }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        QString error;
        QVERIFY2(r.start(&error), qPrintable(error));
    }
    void cleanupTestCase() { r.t.rig.stop(); }
    void cleanup() { r.t.rig.window.reset(); }

    // Status texts of the phases, the texts that count as scanning or invalid, the badges.
    void statusRules()
    {
        QWidget context;
        const S &s = S::of(&context);
        using P = ScanTaskPhase;
        const QList<std::tuple<P, QString, QString>> phases{
            {P::stopping, s.scanned(), QStringLiteral("停止中")},
            {P::preparing, s.scanned(), s.scanStatusScanning()},
            {P::scanning, QString(), s.scanStatusScanning()},
            {P::completed, QStringLiteral("已失效"), s.scanStatusInvalid()},
            {P::completed, QStringLiteral(" invalid "), s.scanStatusInvalid()},
            {P::completed, s.scanStatusScanning(), s.scanned()},
            {P::interrupted, s.scanned(), QStringLiteral("扫描中断")},
            {P::failed, s.scanned(), s.scanFailed()},
            {P::invalid, s.scanned(), s.scanStatusInvalid()},
            {P::idle, QStringLiteral("已扫描"), QStringLiteral("已扫描")},
            {P::deleted, QStringLiteral("x"), QStringLiteral("x")},
        };
        for (const auto &[phase, current, expected] : phases)
            QCOMPARE(ScanFolderRules::statusForPhase(&context, phase, current), expected);
        for (const QString &text : {QStringLiteral(" Scanning "), QStringLiteral("扫描中"), QStringLiteral("停止中")})
            QVERIFY(ScanFolderRules::isScanningStatus(&context, text));
        QVERIFY(!ScanFolderRules::isScanningStatus(&context, QStringLiteral("Scanned")));
        QCOMPARE(ScanFolderRules::lastPathSegment(QStringLiteral("/mnt/usb/Music/")), QStringLiteral("Music"));
        QCOMPARE(ScanFolderRules::lastPathSegment(QStringLiteral("///")), QStringLiteral("///"));
        QCOMPARE(ScanFolderRules::resolveFolderName(QStringLiteral("  "), QStringLiteral("/a/b/")), QStringLiteral("b"));
        // Each meaning has its colour whichever wording the player used; others are grey.
        const QList<std::tuple<QString, QString, QRgb>> badges{
            {QStringLiteral("已扫描"), s.scanned(), 0xFF52C8FF},       {QStringLiteral("Scanned"), s.scanned(), 0xFF52C8FF},
            {QStringLiteral("扫描中"), s.scanStatusScanning(), 0xFF66BB6A}, {QStringLiteral("扫描中断"), s.scanFailed(), 0xFFEF5350},
            {QStringLiteral("扫描失败"), s.scanFailed(), 0xFFEF5350},   {QStringLiteral("已失效"), s.scanStatusInvalid(), 0xFFBDBDBD},
            {QStringLiteral("停止中"), QStringLiteral("Stopping"), 0xFFBDBDBD},
        };
        for (const auto &[status, text, colour] : badges) {
            const ScanFolderRules::Badge badge = ScanFolderRules::badgeFor(&context, status);
            QCOMPARE(badge.text, text);
            QCOMPARE(badge.color.rgba(), colour);
        }
    }

    // The texts the folder pages write in Chinese have their rows in every language.
    void chineseTextsHaveRows()
    {
        const QRegularExpression han(QStringLiteral("\\p{Han}"));
        for (const char *code : {"en", "ar", "de", "es", "fr", "ja", "ko", "pl", "pt", "ru"}) {
            for (const QString &text : {QStringLiteral("播放时长"), QStringLiteral("文件音质"), QStringLiteral("文件大小"), QStringLiteral("文件路径"),
                                        QStringLiteral("停止中"), QStringLiteral("未知艺术家"), QStringLiteral("开始播放文件夹全部歌曲"),
                                        QStringLiteral("获取文件夹列表失败")}) {
                const QString shown = localizeHardcodedUiText(HardcodedUiLocale{QString::fromLatin1(code), {}}, text);
                QVERIFY2(shown != text && (qstrcmp(code, "ja") == 0 || !shown.contains(han)), qPrintable(QString::fromLatin1(code) + u' ' + text));
            }
        }
    }

    // What a card shows: the live state over the listed folder.
    void displayState()
    {
        QWidget context;
        const S &s = S::of(&context);
        const ScanFolderModel listed = folder(kUsb, QStringLiteral("已扫描"), 10);
        ScanFolderLiveState live;
        // A pending command hides every snapshot: scanning with the live count.
        live.commandPending = true;
        live.snapshot = ordered(kUsb, 1, 100);
        live.scanNumber = 3;
        live.progress = 30;
        ScanFolderDisplay d = ScanFolderRules::display(&context, listed, live);
        QVERIFY(d.scanning);
        QCOMPARE(d.folder.folderScanStatus, s.scanStatusScanning());
        QCOMPARE(d.folder.songCount, 3);
        QCOMPARE(d.progress, 30);
        // A stopping snapshot shows "停止中" and still counts as scanning.
        live = ScanFolderLiveState();
        live.snapshot = ordered(kUsb, 5, 80);
        d = ScanFolderRules::display(&context, listed, live);
        QVERIFY(d.scanning);
        QCOMPARE(d.folder.folderScanStatus, QStringLiteral("停止中"));
        QCOMPARE(d.progress, 80);
        // A completed scan of a folder the player calls invalid is invalid.
        live.snapshot = ordered(kUsb, 1, 100);
        d = ScanFolderRules::display(&context, folder(kUsb, QStringLiteral("已失效")), live);
        QVERIFY(!d.scanning);
        QCOMPARE(d.folder.folderScanStatus, s.scanStatusInvalid());
        QCOMPARE(d.progress, 0);
    }

    // The per-device cache: the tab's round trip, the picker's entry, unreadable values.
    void cacheRoundTrip()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        QCOMPARE(ScanFolderRules::cacheKey(std::nullopt), QStringLiteral("scan_folders_cache"));
        QCOMPARE(ScanFolderRules::cacheKey(QString()), QStringLiteral("scan_folders_cache"));
        QCOMPARE(ScanFolderRules::cacheKey(QStringLiteral(" Ab ")), QStringLiteral("scan_folders_cache_ Ab "));
        const QString key = ScanFolderRules::cacheKey(QStringLiteral("CACHE-T"));
        ScanFolderModel a = folder(kUsb, QStringLiteral("已扫描"), 31);
        a.folderId = 4;
        a.scanState = 1;
        a.scanGeneration = 2;
        QVERIFY(ScanFolderRules::writeCache(prefs, key, {a, folder(kJazz, QStringLiteral("扫描中"))}));
        const QList<ScanFolderModel> back = ScanFolderRules::readCache(prefs, key);
        QCOMPARE(back.size(), 2);
        QCOMPARE(back.first(), a);
        // The picker keeps a known folder's count in place; a trailing slash is another folder.
        ScanFolderRules::addPickedFolderToCache(prefs, key, QStringLiteral(" USB "), kUsb, QStringLiteral("Scanning"));
        ScanFolderRules::addPickedFolderToCache(prefs, key, QString(), kJazz + u'/', QStringLiteral("Scanning"));
        const QList<ScanFolderModel> picked = ScanFolderRules::readCache(prefs, key);
        QCOMPARE(picked.size(), 3);
        QCOMPARE(picked.at(0).folderName, QStringLiteral("USB"));
        QCOMPARE(picked.at(0).songCount, 31);
        QCOMPARE(picked.at(0).folderScanStatus, QStringLiteral("Scanning"));
        QCOMPARE(picked.at(2).folderName, kJazz + u'/');
        QCOMPARE(picked.at(2).songCount, 0);
        for (const QString &bad : {QStringLiteral("{\"a\":1}"), QStringLiteral("not json"), QString()}) {
            prefs.setString(key, bad);
            QVERIFY(ScanFolderRules::readCache(prefs, key).isEmpty());
        }
    }

    // The cached list shows at once, the player's list replaces it and is cached; a quiet reload
    // with an equal list neither rebuilds nor writes; a normal one writes.
    void cacheThenPlayerThenQuietReload_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::newRow("v2") << true;
        QTest::newRow("legacy") << false;
    }
    void cacheThenPlayerThenQuietReload()
    {
        QFETCH(bool, v2);
        QVERIFY(r.fresh(v2));
        scan().addFolder(kUsb, false).songCount = 31;
        ScanFolderRules::writeCache(PreferencesUtils::instance(), ScanFolderRules::cacheKey(r.sn), {folder(kJazz, QStringLiteral("已扫描"), 3)});
        r.t.rig.sim->http().setFault(v2 ? QStringLiteral("/scan/v2/snapshot") : QStringLiteral("/scan/list"), [] {
            devicesim::Fault f = devicesim::Fault::delayedHead(600);
            f.remaining = 1;
            return f;
        }());
        QList<int> counts;
        ScanLibraryTab *tab = r.openTab(&controller, 1, &counts);
        QVERIFY(tab);
        QTRY_COMPARE_WITH_TIMEOUT(ScanFoldersRig::paths(tab), QStringList{kJazz}, vhtest::waitBudget(2000));
        QVERIFY(tab->isRefreshing());
        QCOMPARE(tab->shownView(), ScanLibraryTab::View::list);
        QVERIFY(ScanFoldersRig::waitIdle(tab));
        QCOMPARE(ScanFoldersRig::paths(tab), QStringList{kUsb});
        QCOMPARE(counts.last(), 1);
        QCOMPARE(r.cache(r.sn).size(), 1);
        QCOMPARE(r.cache(r.sn).first().folderPath, kUsb);
        QVERIFY(controller.isBound());

        const int rebuilds = tab->listRebuilds();
        const int writes = tab->cacheWrites();
        const int resets = tab->model()->resets();
        QVERIFY(finish(tab->_loadScanFolders(true), tab));
        QCOMPARE(tab->listRebuilds(), rebuilds);
        QCOMPARE(tab->cacheWrites(), writes);
        QCOMPARE(tab->model()->resets(), resets);
        QVERIFY(finish(tab->_loadScanFolders(false), tab));
        QCOMPARE(tab->cacheWrites(), writes + 1);
    }

    // A reload that finds a folder's song count changed updates that card in place; an added or
    // a removed folder builds the list anew.
    void reloadUpdatesChangedCardsInPlace_data() { cacheThenPlayerThenQuietReload_data(); }
    void reloadUpdatesChangedCardsInPlace()
    {
        QFETCH(bool, v2);
        QVERIFY(r.fresh(v2));
        scan().addFolder(kUsb, false).songCount = 31;
        scan().addFolder(kJazz, false).songCount = 3;
        ScanLibraryTab *tab = r.openTab(&controller, 2);
        QVERIFY(ScanFoldersRig::waitIdle(tab));
        QCOMPARE(ScanFoldersRig::paths(tab), (QStringList{kUsb, kJazz}));
        QList<int> changedRows;
        connect(tab->model(), &ScanFolderListModel::rowChanged, tab, [&changedRows](int row) { changedRows.append(row); });
        const int rebuilds = tab->listRebuilds();
        const int resets = tab->model()->resets();
        const int writes = tab->cacheWrites();

        // The player counts the folder's songs again, as a new revision of its scan state.
        scan().folders[1].songCount = 12;
        ++scan().folders[1].revision;
        QVERIFY(finish(tab->_loadScanFolders(true), tab));
        QCOMPARE(tab->model()->displayAt(1)->folder.songCount, 12);
        QCOMPARE(tab->listRebuilds(), rebuilds);
        QCOMPARE(tab->model()->resets(), resets);
        QVERIFY(!changedRows.isEmpty() && !changedRows.contains(0));
        QCOMPARE(tab->cacheWrites(), writes + 1);
        QCOMPARE(r.cache(r.sn).at(1).songCount, 12);
        QCOMPARE(tab->shownView(), ScanLibraryTab::View::list);

        scan().addFolder(QStringLiteral("/mnt/sdcard/Music"), false);
        QVERIFY(finish(tab->_loadScanFolders(true), tab));
        QCOMPARE(tab->model()->rowCount(), 3);
        QCOMPARE(tab->listRebuilds(), rebuilds + 1);
        scan().folders.removeFirst();
        QVERIFY(finish(tab->_loadScanFolders(true), tab));
        QCOMPARE(ScanFoldersRig::paths(tab), (QStringList{kJazz, QStringLiteral("/mnt/sdcard/Music")}));
        QCOMPARE(tab->listRebuilds(), rebuilds + 2);
        QCOMPARE(tab->model()->displayAt(0)->folder.songCount, 12);
    }

    // A snapshot that is not complete is a failure: shown folders stay, else the error view.
    void incompleteSnapshotFails()
    {
        QVERIFY(r.fresh(true));
        scan().addFolder(kUsb, false);
        scan().incompleteSnapshot = true;
        ScanLibraryTab *tab = r.openTab(&controller, 2);
        QVERIFY(ScanFoldersRig::waitIdle(tab));
        QTRY_COMPARE_WITH_TIMEOUT(tab->shownView(), ScanLibraryTab::View::error, vhtest::waitBudget(2000));
        QVERIFY(tab->scanFolders().isEmpty());
        ScanFolderRules::writeCache(PreferencesUtils::instance(), ScanFolderRules::cacheKey(r.sn), {folder(kJazz, QStringLiteral("已扫描"))});
        QVERIFY(finish(tab->_refreshScanFolders(), tab));
        QCOMPARE(ScanFoldersRig::paths(tab), QStringList{kJazz});
        QCOMPARE(tab->shownView(), ScanLibraryTab::View::list);
        QVERIFY(r.t.waitSnack(S::of(tab).refreshFailedShowCache()));
    }

    // Two loads overlap: the older one's late answer is dropped.
    void lateReplyOfOlderLoadDropped()
    {
        QVERIFY(r.fresh(false));
        scan().addFolder(kUsb, false);
        ScanLibraryTab *tab = r.openTab(&controller, 1);
        QVERIFY(ScanFoldersRig::waitIdle(tab));
        devicesim::Fault slow = devicesim::Fault::delayedHead(1200);
        slow.remaining = 1;
        r.t.rig.sim->http().setFault(QStringLiteral("/scan/list"), slow);
        bool olderDone = false;
        QCoro::connect(tab->_loadScanFolders(true), tab, [&] { olderDone = true; });
        QTest::qWait(150);
        scan().addFolder(kJazz, false);
        QVERIFY(finish(tab->_loadScanFolders(false), tab));
        QCOMPARE(ScanFoldersRig::paths(tab), (QStringList{kUsb, kJazz}));
        scan().folders.removeLast();
        QVERIFY(QTest::qWaitFor([&] { return olderDone; }, vhtest::waitBudget(4000)));
        QVERIFY(tab->staleRepliesDropped() >= 1);
        QCOMPARE(ScanFoldersRig::paths(tab), (QStringList{kUsb, kJazz}));
    }

    // A new device empties the list at once and shows its own cache before its answer.
    void deviceSwitchShowsTheNewCache()
    {
        QVERIFY(r.fresh(false));
        scan().addFolder(kUsb, false);
        ScanFolderRules::writeCache(PreferencesUtils::instance(), ScanFolderRules::cacheKey(QStringLiteral("OTHER")),
                                    {folder(QStringLiteral("/mnt/other"), QStringLiteral("已扫描"))});
        ScanLibraryTab *tab = r.openTab(&controller, 1);
        QVERIFY(ScanFoldersRig::waitIdle(tab));
        QCOMPARE(ScanFoldersRig::paths(tab), QStringList{kUsb});
        devicesim::Fault slow = devicesim::Fault::delayedHead(500);
        slow.remaining = 1;
        r.t.rig.sim->http().setFault(QStringLiteral("/scan/list"), slow);
        tab->update({QStringLiteral("OTHER"), 0, 1});
        QCOMPARE(ScanFoldersRig::paths(tab), QStringList{QStringLiteral("/mnt/other")});
        QVERIFY(ScanFoldersRig::waitIdle(tab));
        QCOMPARE(ScanFoldersRig::paths(tab), QStringList{kUsb});
        // The page's counter: its own bump does not reload, another one does.
        int refreshes = 0;
        tab->onRefresh = [&refreshes] { ++refreshes; };
        const int before = int(r.t.requests(QStringLiteral("/scan/list")).size());
        QVERIFY(finish(tab->_refreshScanFolders(), tab));
        QCOMPARE(refreshes, 1);
        tab->update({QStringLiteral("OTHER"), 1, 1});
        QTest::qWait(100);
        QCOMPARE(r.t.requests(QStringLiteral("/scan/list")).size(), before + 1);
        tab->update({QStringLiteral("OTHER"), 2, 1});
        QVERIFY(QTest::qWaitFor([&] { return r.t.requests(QStringLiteral("/scan/list")).size() == before + 2; }, vhtest::waitBudget(3000)));
    }

    // With no cache and no known sources the empty view shows while the first load runs.
    void emptyViewWhileFirstLoadRuns()
    {
        QVERIFY(r.fresh(true));
        devicesim::Fault slow = devicesim::Fault::delayedHead(500);
        slow.remaining = 1;
        r.t.rig.sim->http().setFault(QStringLiteral("/scan/v2/snapshot"), slow);
        ScanLibraryTab *tab = r.openTab(&controller, 0);
        QVERIFY(tab);
        QVERIFY(tab->isRefreshing());
        QCOMPARE(tab->shownView(), ScanLibraryTab::View::empty);
        QVERIFY(ScanFoldersRig::waitIdle(tab));
        QCOMPARE(tab->shownView(), ScanLibraryTab::View::empty);
    }

    // A scan started here stays polled for 15 s while the player has not listed it.
    void ownPendingWindow()
    {
        QVERIFY(r.fresh(false));
        scan().addFolder(kUsb, false);
        scan().scanDurationMs = 600000;
        ScanLibraryTab *tab = r.openTab(&controller, 1);
        QVERIFY(ScanFoldersRig::waitIdle(tab));
        qint64 now = 1000;
        tab->setClock([&now] { return now; });
        QVERIFY(finish(tab->_scanFolder(tab->scanFolders().first()), tab));
        r.t.rig.connection->scanFolders().cancelScanProgressSession(kUsb);
        QCOMPARE(tab->pendingScanPath(), std::optional<QString>(kUsb));
        now += 14000;
        QVERIFY(tab->_isCurrentScanPending(kUsb));
        QVERIFY(tab->_scanProgressPollingPaths().contains(kUsb));
        now += 1001;
        QVERIFY(!tab->_isCurrentScanPending(kUsb));
        QVERIFY(!tab->pendingScanPath());
        QCOMPARE(scan().legacyCommands, QStringList{QStringLiteral("scan_folder:") + kUsb});
    }

    // Away from the foreground the quiet reconciliation pauses while the poll of a scanning folder
    // goes on; back in front it restarts and reconciles at once.
    void reconciliationFollowsTheAppLifecycle()
    {
        QVERIFY(r.fresh(true));
        scan().scanDurationMs = 600000;
        scan().addFolder(kUsb, true);
        ScanLibraryTab *tab = r.openTab(&controller, 1);
        QVERIFY(ScanFoldersRig::waitIdle(tab));
        QVERIFY(QTest::qWaitFor([&] { return tab->isReconcileTimerActive() && tab->isPollingTimerActive(); }, vhtest::waitBudget(3000)));
        r.lifecycle.report(AppLifecycleState::inactive);
        QVERIFY(!tab->isReconcileTimerActive());
        r.lifecycle.report(AppLifecycleState::hidden);
        QVERIFY(!tab->isReconcileTimerActive());
        QVERIFY(tab->isPollingTimerActive());
        const qsizetype asked = r.t.requests(QStringLiteral("/scan/v2/snapshot")).size();
        r.lifecycle.report(AppLifecycleState::resumed);
        QVERIFY(tab->isReconcileTimerActive());
        QVERIFY(QTest::qWaitFor([&] { return r.t.requests(QStringLiteral("/scan/v2/snapshot")).size() > asked; }, vhtest::waitBudget(3000)));
        // A tab opened while the app is away waits for its return.
        r.lifecycle.report(AppLifecycleState::paused);
        ScanLibraryTab *away = r.t.push<ScanLibraryTab>([this] { return new ScanLibraryTab({r.sn, 0, 1}, nullptr, {}); });
        QVERIFY(ScanFoldersRig::waitIdle(away));
        QTest::qWait(50);
        QVERIFY(!away->isReconcileTimerActive());
        r.lifecycle.report(AppLifecycleState::resumed);
        QVERIFY(away->isReconcileTimerActive());
    }

    // A legacy 100 % for a folder the tab does not list adds it and reloads everything.
    void legacyCompletionOfUnlistedFolder()
    {
        QVERIFY(r.fresh(false));
        scan().addFolder(kUsb, false);
        QVERIFY(r.openSession());
        ScanLibraryTab *tab = r.openTab(&controller, 1);
        QVERIFY(ScanFoldersRig::waitIdle(tab));
        int refreshes = 0;
        tab->onRefresh = [&refreshes] { ++refreshes; };
        scan().addFolder(kJazz, false).songCount = 3;
        r.t.rig.sim->broadcast(QStringLiteral(R"({"type":"scan_progress","scanPath":"%1","scanProgress":100,"scanNumber":3})").arg(kJazz));
        QVERIFY(QTest::qWaitFor([&] { return refreshes == 1; }, vhtest::waitBudget(4000)));
        QCOMPARE(ScanFoldersRig::paths(tab), (QStringList{kUsb, kJazz}));
    }

    // Progress pushed over the session moves only that card, out-of-order and stale events are
    // dropped, the poll runs while it scans and stops after the terminal report.
    void liveProgressOverTheSession()
    {
        QVERIFY(r.fresh(true));
        scan().addFolder(kJazz, false).songCount = 3;
        // The library's own folder: a rescan counts its 40 songs as it goes.
        scan().addFolder(QStringLiteral("/mnt/sdcard/Music"), false).songCount = 40;
        scan().scanDurationMs = 2500;
        scan().pushIntervalMs = 150;
        scan().pushStale = true;
        QVERIFY(r.openSession());
        ScanLibraryTab *tab = r.openTab(&controller, 2);
        QVERIFY(ScanFoldersRig::waitIdle(tab));
        QList<int> changedRows;
        QList<double> progress;
        connect(tab->model(), &ScanFolderListModel::rowChanged, tab, [&](int row) {
            changedRows.append(row);
            if (row == 1 && tab->model()->displayAt(1)->progress > 0)
                progress.append(tab->model()->displayAt(1)->progress);
        });
        const int resets = tab->model()->resets();
        QVERIFY(finish(tab->_scanFolder(tab->scanFolders().at(1)), tab));
        QVERIFY(r.t.waitSnack(S::of(tab).startScanning(QStringLiteral("Music"))));
        QVERIFY(tab->isPollingTimerActive());
        QVERIFY(QTest::qWaitFor([&] { return progress.size() >= 3; }, vhtest::waitBudget(4000)));
        QVERIFY(QTest::qWaitFor([&] { return tab->model()->displayAt(1)->folder.folderScanStatus == S::of(tab).scanned(); },
                                vhtest::waitBudget(6000)));
        QVERIFY(!changedRows.contains(0));
        for (qsizetype i = 1; i < progress.size(); ++i)
            QVERIFY2(progress.at(i) >= progress.at(i - 1), "the bar never goes back");
        // The card follows the connection manager: the final count without waiting for a reload.
        QCOMPARE(tab->model()->displayAt(1)->folder.songCount, scan().folders.at(1).songCount);
        QVERIFY(tab->model()->displayAt(1)->folder.songCount > 0);
        QVERIFY(QTest::qWaitFor([&] { return !tab->isPollingTimerActive(); }, vhtest::waitBudget(6000)));
        // The rescan and the reloads while it ran updated that row, never the whole list.
        QCOMPARE(tab->model()->resets(), resets);
        QVERIFY(!scan().pushedEvents.isEmpty());
    }

    // Rescan, delete by normalised path, play all, and the taps on scanning and invalid cards.
    // A tap on a card's more button opens the folder's options, in either direction; the button
    // stands at the card's trailing end.
    void moreButtonOpensTheOptions_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("ltr") << Qt::LeftToRight;
        QTest::newRow("rtl") << Qt::RightToLeft;
    }
    void moreButtonOpensTheOptions()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QVERIFY(r.fresh(true));
        scan().addFolder(kUsb, false).songCount = 31;
        ScanLibraryTab *tab = r.openTab(&controller, 1);
        QVERIFY(ScanFoldersRig::waitIdle(tab));
        tab->setLayoutDirection(direction);
        auto *list = tab->findChild<QAbstractItemView *>(QStringLiteral("scanFolderList"));
        QVERIFY(list);
        const QRect cell = list->visualRect(list->model()->index(0, 0));
        const int x = direction == Qt::RightToLeft ? cell.left() + 24 : cell.right() - 24;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(x, cell.top() + 34));
        QVERIFY(QTest::qWaitFor([&] { return r.t.rig.window->findChild<QWidget *>(QStringLiteral("scanFolderOptionsSheet")); },
                                vhtest::waitBudget(3000)));
    }
    void commands_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::newRow("v2") << true;
        QTest::newRow("legacy") << false;
    }
    void commands()
    {
        QFETCH(bool, v2);
        QVERIFY(r.fresh(v2));
        scan().addFolder(kUsb, false).songCount = 31;
        {
            devicesim::SimScan::Folder &old = scan().addFolder(QStringLiteral("/storage/usb9/Old"), false);
            old.fixedState = 3;
            old.statusText = QStringLiteral("已失效");
        }
        ScanLibraryTab *tab = r.openTab(&controller, 2);
        QVERIFY(ScanFoldersRig::waitIdle(tab));
        QCOMPARE(tab->scanFolders().size(), 2);
        const S &s = S::of(tab);

        tab->tapCard(1);
        QVERIFY(r.t.waitToast(s.musicFileInvalid()));

        QVERIFY(finish(tab->_playAllSongs(tab->scanFolders().first()), tab));
        const QList<devicesim::RecordedRequest> plays = r.t.commands(QStringLiteral("play_music_all"));
        QVERIFY(!plays.isEmpty());
        QCOMPARE(plays.last().queryValue(QStringLiteral("music_all_type")), QStringLiteral("scanLibrary"));
        QCOMPARE(plays.last().queryValue(QStringLiteral("music_all")), QStringLiteral("All formats"));
        QVERIFY(r.t.waitSnack(s.startPlayingAllSongs()));
        QCOMPARE(r.snackColour(s.startPlayingAllSongs()), QColor::fromRgba(0xFF43A047));

        scan().scanDurationMs = 60000;
        QVERIFY(finish(tab->_scanFolder(tab->scanFolders().first()), tab));
        if (v2)
            QVERIFY(r.t.requests(QStringLiteral("/scan/v2/command")).last().body.contains("RESCAN"));
        else
            QCOMPARE(scan().legacyCommands.last(), QStringLiteral("scan_folder:") + kUsb);
        QVERIFY(tab->model()->displayAt(0)->scanning);
        tab->tapCard(0);
        QVERIFY(r.t.waitToast(s.folderScanning()));

        // A rescan the player refuses puts the folder back as it was.
        const ScanFolderModel before = tab->scanFolders().at(1);
        if (v2) {
            QVERIFY(finish(tab->_scanFolder(folder(QStringLiteral("/nowhere"), QStringLiteral("已扫描"))), tab));
            QVERIFY(r.t.waitSnack(s.scanCommandFailed()));
            QCOMPARE(r.snackColour(s.scanCommandFailed()), QColor::fromRgba(0xFFE53935));
            QVERIFY(!tab->pendingScanPath());
        }

        // Delete matches the listed folder by its normalised path.
        QVERIFY(finish(tab->_deleteFolder(folder(u' ' + kUsb + QStringLiteral("// "), QStringLiteral("已扫描"))), tab));
        QVERIFY(!ScanFoldersRig::paths(tab).contains(kUsb));
        QVERIFY(!scan().find(kUsb));
        QVERIFY(r.t.waitSnack(s.deletedFolder(QStringLiteral("All formats"))));
        QCOMPARE(tab->scanFolders().at(0).folderPath, before.folderPath);
    }

    // The add flow: the picker's result travels back through the add-folder page and the tab reloads.
    void addFlowReloadsTheTab()
    {
        QVERIFY(r.fresh(true));
        ScanLibraryTab *tab = r.openTab(&controller, 0);
        QVERIFY(ScanFoldersRig::waitIdle(tab));
        int refreshes = 0;
        tab->onRefresh = [&refreshes] { ++refreshes; };
        controller.addFolder();
        QVERIFY(r.t.waitTop(QStringLiteral("addFolderScreen")));
        auto *add = r.t.root->findChild<AddFolderScreen *>();
        QVERIFY(r.waitPushable());
        add->_handleLocalStorage();
        QVERIFY(r.t.waitTop(QStringLiteral("localStorageScreen")));
        auto *picker = r.t.root->findChild<LocalStorageScreen *>();
        QVERIFY(QTest::qWaitFor([&] { return !picker->isLoading(); }, vhtest::waitBudget(4000)));
        // The player's own name of its storage stays, since it is not the internal shared one.
        QCOMPARE(picker->list()->model()->rows().first().name, QStringLiteral("内部存储"));
        QVERIFY(picker->list()->model()->rows().first().displayName.isEmpty());
        QVERIFY(finish(picker->_onFolderTap(0), picker));
        QVERIFY(finish(picker->_onFolderTap(0), picker));
        QCOMPARE(picker->breadcrumbs().size(), 4);
        picker->_onSelectTap(0);
        QVERIFY(picker->addButton()->isVisible());
        QCoro::connect(picker->_onAddButtonPressed(), picker, [] {});
        QVERIFY(r.t.waitTop(QStringLiteral("scanLibraryTab")));
        QVERIFY(QTest::qWaitFor([&] { return refreshes == 1; }, vhtest::waitBudget(4000)));
        QCOMPARE(ScanFoldersRig::paths(tab), QStringList{kJazz});
    }
};

VH_TEST_CLASS(ScanLibraryTabTest)

#include "scan_library_tab_test.moc"

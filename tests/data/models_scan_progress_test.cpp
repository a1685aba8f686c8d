/*
 * Checks how scan progress readings are turned into phases, cleaned up and ordered against each
 * other, and how folder records and their list replies are read. Readings enter as single-quoted
 * JSON through jq and become snapshots in fromMap. The reduce rows then pair a held snapshot with
 * an incoming one and state whether the incoming one may replace it. Table rows carry fixtures as
 * text, which the test slots parse.
 */
#include "data/models/json_value_readers.h"
#include "data/models/scan_folder_model.h"

#include "support/test_registry.h"

#include <nlohmann/json.hpp>

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;

namespace {
Json jq(const char *text)
{
    return Json::parse(QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1Char('"')).toStdString());
}
} // namespace

class ModelsScanProgressTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void phases_data()
    {
        QTest::addColumn<QByteArray>("reading");
        // The phase travels as int, which spares declaring the enum as a metatype.
        QTest::addColumn<int>("phase");
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<bool>("inProgress");
        // A known state decides by itself, so a progress of 3 does not stop it from being
        // completed.
        QTest::newRow("state 1 wins") << QByteArray("{'scanState':1,'progress':3}") << int(ScanTaskPhase::completed) << true << false;
        // An unknown state is dropped and the phase is worked out from the progress, here 10.
        QTest::newRow("state 7 ignored") << QByteArray("{'state':7,'progress':10}") << int(ScanTaskPhase::scanning) << false << true;
        QTest::newRow("state -1 ignored") << QByteArray("{'state':-1,'terminal':true,'progress':100}") << int(ScanTaskPhase::completed) << true << false;
        // Without a state, a terminal reading counts as completed at 100 and as failed below it.
        QTest::newRow("terminal at 40") << QByteArray("{'terminal':true,'progress':40}") << int(ScanTaskPhase::failed) << true << false;
        // Reaching 100 without the terminal flag is not an end: the phase is idle, neither
        // terminal nor in progress.
        QTest::newRow("idle at 100") << QByteArray("{'progress':100}") << int(ScanTaskPhase::idle) << false << false;
        QTest::newRow("scanning at 0") << QByteArray("{}") << int(ScanTaskPhase::scanning) << false << true;
        QTest::newRow("stopping") << QByteArray("{'state':5}") << int(ScanTaskPhase::stopping) << false << true;
        // The text '1' does not count as true here, so this row ends up the same as "idle at 100".
        QTest::newRow("terminal text 1 is false") << QByteArray("{'terminal':'1','progress':100}") << int(ScanTaskPhase::idle) << false << false;
    }
    void phases()
    {
        QFETCH(QByteArray, reading);
        QFETCH(int, phase);
        QFETCH(bool, terminal);
        QFETCH(bool, inProgress);
        const auto s = ScanProgressSnapshot::fromMap(jq(reading.constData()));
        QCOMPARE(int(s.phase()), phase);
        QCOMPARE(s.isTerminal(), terminal);
        QCOMPARE(s.isInProgress(), inProgress);
    }

    void readerConversions()
    {
        auto progress = [](const char *t) { return ScanProgressSnapshot::fromMap(jq(t)).progress; };
        // Progress is clamped to 0..100.
        QCOMPARE(progress("{'scanProgress':150}"), qint64(100));
        QCOMPARE(progress("{'scanProgress':-5}"), qint64(0));
        // A real number is rounded, 37.6 to 38, but the same value as text is not a whole number
        // and reads as 0.
        QCOMPARE(progress("{'scanProgress':37.6}"), qint64(38));
        QCOMPARE(progress("{'scanProgress':'37.6'}"), qint64(0));
        // Null lets the next key answer with 20, whereas the unreadable 'x' below counts as
        // present and gives 0.
        QCOMPARE(progress("{'scanProgress':null,'progress':20}"), qint64(20));
        QCOMPARE(progress("{'scanProgress':'x','progress':20}"), qint64(0));
        const auto s = ScanProgressSnapshot::fromMap(jq("{'scanPath':'  /mnt/usb/ ','musicCount':99999999999,'itemId':'4'}"));
        // The reader trims blanks but keeps the trailing slash; _normalizePath deals with slashes,
        // and it must leave the root as "/" instead of emptying it.
        QCOMPARE(s.path, QStringLiteral("/mnt/usb/"));
        // A count above the limit is capped, not refused or wrapped.
        QCOMPARE(s.scanNumber, ScanProgressSnapshot::kMaxScanNumber);
        QCOMPARE(s.folderId, std::optional<qint64>(4));
        QCOMPARE(ScanProgressSnapshot::_normalizePath(QStringLiteral("//")), QStringLiteral("/"));
        QCOMPARE(ScanProgressSnapshot::_normalizePath(QStringLiteral("/")), QStringLiteral("/"));
    }

    void reduce_data()
    {
        QTest::addColumn<QByteArray>("current"); // empty: none held
        QTest::addColumn<QByteArray>("incoming");
        QTest::addColumn<bool>("kept");
        // Shared middle part of the epoch-stamped fixtures; each row adds the braces and its own
        // generation and revision.
        const QByteArray v2 = "'path':'/mnt/usb','syncEpoch':'e1','state':0";
        QTest::newRow("nothing held") << QByteArray() << QByteArray("{'path':'/a'}") << true;
        QTest::newRow("other folder") << QByteArray("{'path':'/a'}") << QByteArray("{'path':'/b'}") << false;
        // Folders are compared by normalised path, so '/mnt/usb/' and ' /mnt/usb' are the same
        // one.
        QTest::newRow("trailing slash same folder") << QByteArray("{'path':'/mnt/usb/'}") << QByteArray("{'path':' /mnt/usb'}") << true;
        // Generation ranks above revision: 2 loses to 3 even though revision 9 beats 1.
        QTest::newRow("older generation") << "{" + v2 + ",'generation':3,'revision':1}" << "{" + v2 + ",'generation':2,'revision':9}" << false;
        QTest::newRow("newer generation") << "{" + v2 + ",'generation':3,'revision':9}" << "{" + v2 + ",'generation':4,'revision':1}" << true;
        // An equal revision is not newer, so a repeated delivery is dropped.
        QTest::newRow("duplicate revision") << "{" + v2 + ",'generation':3,'revision':5}" << "{" + v2 + ",'generation':3,'revision':5}" << false;
        QTest::newRow("next revision") << "{" + v2 + ",'generation':3,'revision':5}" << "{" + v2 + ",'generation':3,'revision':6}" << true;
        // Generation and revision only compare within one epoch. A new epoch is taken although
        // both its numbers are lower.
        QTest::newRow("new epoch wins") << "{" + v2 + ",'generation':9,'revision':9}"
                                        << QByteArray("{'path':'/mnt/usb','syncEpoch':'e2','state':0,'generation':1,'revision':1}") << true;
        // Once an epoch-stamped reading is held, one that has just a sessionId cannot replace it,
        // even with a higher revision. The next row shows that the other direction is allowed.
        QTest::newRow("legacy after v2") << "{" + v2 + ",'generation':1,'revision':1}"
                                         << QByteArray("{'path':'/mnt/usb','sessionId':'s','state':0,'revision':7}") << false;
        QTest::newRow("v2 after legacy") << QByteArray("{'path':'/mnt/usb','sessionId':'s','state':0,'revision':7}")
                                         << "{" + v2 + ",'generation':1,'revision':1}" << true;
        // A reading with neither session nor revision cannot be ordered, and it is accepted even
        // over a completed one.
        QTest::newRow("unordered reading kept") << QByteArray("{'path':'/a','sessionId':'s','state':1,'revision':4}")
                                                << QByteArray("{'path':'/a','progress':3}") << true;
        QTest::newRow("old revision") << QByteArray("{'path':'/a','sessionId':'s','state':0,'revision':4}")
                                      << QByteArray("{'path':'/a','sessionId':'s','state':0,'revision':4}") << false;
        // A newer revision is not enough: within one session a finished scan does not go back to
        // scanning.
        QTest::newRow("terminal not undone") << QByteArray("{'path':'/a','sessionId':'s','state':1,'revision':4}")
                                             << QByteArray("{'path':'/a','sessionId':'s','state':0,'revision':5}") << false;
        QTest::newRow("terminal repeated") << QByteArray("{'path':'/a','sessionId':'s','state':1,'revision':4}")
                                           << QByteArray("{'path':'/a','sessionId':'s','state':1,'revision':5}") << true;
        QTest::newRow("stopping not back to scanning") << QByteArray("{'path':'/a','sessionId':'s','state':5,'revision':4}")
                                                       << QByteArray("{'path':'/a','sessionId':'s','state':0,'revision':5}") << false;
        // State 6 may follow stopping, while state 0 in the row above may not.
        QTest::newRow("stopping to preparing") << QByteArray("{'path':'/a','sessionId':'s','state':5,'revision':4}")
                                               << QByteArray("{'path':'/a','sessionId':'s','state':6,'revision':5}") << true;
        // The ban on leaving a finished state holds per session, so session t may start again at
        // state 0.
        QTest::newRow("other session") << QByteArray("{'path':'/a','sessionId':'s','state':1,'revision':4}")
                                       << QByteArray("{'path':'/a','sessionId':'t','state':0,'revision':5}") << true;
    }
    void reduce()
    {
        QFETCH(QByteArray, current);
        QFETCH(QByteArray, incoming);
        QFETCH(bool, kept);
        std::optional<ScanProgressSnapshot> held;
        // An empty column leaves the optional unset, which stands for nothing held.
        if (!current.isEmpty())
            held = ScanProgressSnapshot::fromMap(jq(current.constData()));
        const auto in = ScanProgressSnapshot::fromMap(jq(incoming.constData()));
        const auto result = ScanProgressSnapshot::reduce(held, in);
        QCOMPARE(result.has_value(), kept);
        // The guard matters because a refused reading gives an empty optional, which must not be
        // dereferenced. The equal revision shows that the incoming reading was the one returned.
        if (kept)
            QCOMPARE(result->revision, in.revision);
    }

    void folderRecordsAndLists()
    {
        // The record uses alternate key names such as scanFile and itemId. A song count of 12.5
        // rounds up to 13.
        const Json item = jq("{'scanFile':'Music','scanPath':'/mnt/usb/Music','folderScanStatus':'已扫描','songCount':12.5,"
                             "'itemId':3,'sessionId':'s1','generation':2,'eventVersion':4,'state':1,'progress':100,'terminal':true}");
        const ScanFolderModel f = ScanFolderModel::fromJson(item);
        QCOMPARE(f.folderName, QStringLiteral("Music"));
        QCOMPARE(f.songCount, qint64(13));
        QCOMPARE(f.folderId, std::optional<qint64>(3));
        QCOMPARE(ScanFolderModel::fromJson(f.toJson()), f);
        // An unset field is left out of the written form, not written as null.
        QVERIFY(!f.toJson().contains("sourcePath"));
        // The status is a separate argument, and the designated initialiser names just the
        // override to apply; the path is carried over.
        const auto copy = f.copyWith(QStringLiteral("扫描中"), {.scanProgress = 5});
        QCOMPARE(copy.scanProgress, qint64(5));
        QCOMPARE(copy.folderPath, f.folderPath);
        QCOMPARE(f.progressSnapshot().phase(), ScanTaskPhase::completed);
        QCOMPARE(f.toString(), QStringLiteral("ScanFolderModel(folderName: Music, folderPath: /mnt/usb/Music, scanStatus: 已扫描, songCount: 13)"));

        // A code given as text does not make a success, but it does not throw either.
        QVERIFY(!ScanFolderListResponse::fromJson(jq("{'code':'200','data':[]}")).isSuccess);
        QVERIFY(ScanFolderListResponse::fromJson(jq("{'code':202}")).isSuccess);
        // A bare array is taken as a complete, successful reply and is given the code 200.
        const auto bare = ScanFolderListResponse::fromJson(jq("[{'folderPath':'/a'}]"));
        QVERIFY(bare.isSuccess && bare.complete);
        QCOMPARE(bare.code, std::optional<qint64>(200));
        // The reply's epoch is handed down to rows without the key. Row b keeps its own, and in
        // row c the explicit null counts as present, so nothing is filled in.
        const auto epochs = ScanFolderListResponse::fromJson(
            jq("{'code':1,'syncEpoch':'e','data':[{'folderPath':'/a'},{'folderPath':'/b','syncEpoch':'own'},{'folderPath':'/c','syncEpoch':null}]}"));
        QCOMPARE(epochs.data[0].syncEpoch, std::optional<QString>(QStringLiteral("e")));
        QCOMPARE(epochs.data[1].syncEpoch, std::optional<QString>(QStringLiteral("own")));
        QVERIFY(!epochs.data[2].syncEpoch);
        QVERIFY_THROWS_EXCEPTION(RecordReadError, ScanFolderListResponse::fromJson(jq("{'code':1,'data':[{'folderName':3}]}")));
        QVERIFY_THROWS_EXCEPTION(RecordReadError, ScanFolderListResponse::fromJson(jq("{'code':1,'data':['x']}")));
        // A reply that is neither object nor array gives an unsuccessful result, while bad rows
        // inside a list throw.
        QVERIFY(!ScanFolderListResponse::fromJson(Json("text")).isSuccess);
    }
};

VH_TEST_CLASS(ModelsScanProgressTest)
#include "models_scan_progress_test.moc"

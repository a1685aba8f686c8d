/*
 * Drives the diagnostic log from single lines up to zip archives and checks what lands on disk and
 * on the console. The tests of format, truncation, rotation and threads each use their own service
 * and temporary folder. Those of message capture and detached tasks go through the process-wide
 * instance, so they share one log file and look for markers of their own in it. The archive tests
 * run as coroutines, and finished archives are read back by unzip and Python, independently of the
 * library that wrote them.
 */
#include "core/services/diagnostic_log_service.h"
#include "core/utils/app_logger.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"

#include <QCoro/QCoroTimer>

#include "support/coro_test.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <thread>

#include <unistd.h>

namespace {

// Whether a library whose file name contains fileName is mapped into this process.
bool mapped(const QString &fileName)
{
    // The kernel lists mapped files here with their paths, so a plain byte search is enough. A
    // failed open reads as not mapped.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(fileName.toUtf8());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The message part of a line: after "<time> [LEVEL] ".
QString messageOf(const QByteArray &line)
{
    const QString text = QString::fromUtf8(line);
    // The first "] " closes the level, since the time before it has no bracket; later brackets
    // stay in the message.
    return text.mid(text.indexOf(QStringLiteral("] ")) + 2);
}

// Reads the archive with Python's zipfile: names, manifest text, UTF-8 flags and file modes.
const char kZipReader[] = R"PY(
import json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
out = {"names": z.namelist(), "manifest": z.read("manifest.json").decode("utf-8"),
       "utf8": all(i.flag_bits & 0x800 for i in z.infolist()),
       "modes": [(i.external_attr >> 16) & 0o777 for i in z.infolist()]}
print(json.dumps(out))
)PY";

// One way of writing a log line.
using Writer = std::function<void(const QString &)>;

// Everything the process writes to its standard output and error while it lives.
class ConsoleCapture {
public:
    // Both descriptors are pointed at one temporary file and share a single write position, so
    // output and error text follow each other in it instead of overwriting. Working on descriptors
    // also catches writes that bypass stdio.
    ConsoleCapture()
    {
        // Text already buffered goes to the old destination first, so it cannot turn up in the
        // capture.
        std::fflush(stdout);
        std::fflush(stderr);
        m_file = std::tmpfile();
        m_savedOut = ::dup(STDOUT_FILENO);
        m_savedErr = ::dup(STDERR_FILENO);
        ::dup2(::fileno(m_file), STDOUT_FILENO);
        ::dup2(::fileno(m_file), STDERR_FILENO);
    }
    ~ConsoleCapture() { finish(); }

    QByteArray finish()
    {
        // A null m_file marks a finished capture: the destructor can call this again after an
        // explicit finish without touching the descriptors a second time.
        if (!m_file)
            return m_text;
        // Buffered text must reach the file while the descriptors still point to it; after the
        // switch back it would appear on the real console and be missing from the capture.
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(m_savedOut, STDOUT_FILENO);
        ::dup2(m_savedErr, STDERR_FILENO);
        ::close(m_savedOut);
        ::close(m_savedErr);
        // The writes moved the shared position to the end, so reading has to start over from the
        // beginning.
        std::rewind(m_file);
        char buffer[4096];
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
            m_text.append(buffer, qsizetype(read));
        std::fclose(m_file);
        m_file = nullptr;
        return m_text;
    }

private:
    std::FILE *m_file = nullptr;
    int m_savedOut = -1;
    int m_savedErr = -1;
    QByteArray m_text;
};

} // namespace

class DiagnosticLogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lineFormat()
    {
        QTemporaryDir dir;
        DiagnosticLogService log;
        QVERIFY(log.initialize(dir.path()));
        // One record with an embedded line feed: the token is masked in the first half, and the
        // second half continues as a bare line without time or level.
        QVERIFY(log.record(QStringLiteral("WARN"), QStringLiteral("[ApiService] access_token=abc\nsecond line")));
        const QList<QByteArray> lines = readFile(log.logPath(0)).split('\n');
        QCOMPARE(lines.size(), 4); // init line, message (two physical lines), trailing empty
        QVERIFY(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} \[INFO\] \[DiagnosticLog\] logging initialized$)"))
                    .match(QString::fromUtf8(lines[0])).hasMatch());
        QVERIFY(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} \[WARN\] \[ApiService\] access_token=\*\*\*$)"))
                    .match(QString::fromUtf8(lines[1])).hasMatch());
        QCOMPARE(lines[2], QByteArray("second line"));
    }

    void dropsLinesBeforeInitialize()
    {
        DiagnosticLogService log;
        // Without a folder a record is refused with false, while asking for a path throws.
        QVERIFY(!log.record(QStringLiteral("DEBUG"), QStringLiteral("early")));
        QVERIFY_THROWS_EXCEPTION(StateError, log.logPath(0));
    }

    void truncatesAtByteLimit_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("expectedKept");
        const QString exact(65536, u'a');
        QTest::newRow("exactly the limit") << exact << false << exact;
        QTest::newRow("one byte over") << QString(65537, u'b') << true << QString(65536, u'b');
        // A three-byte character starts at byte 65535: two of its bytes are kept and decode as U+FFFD.
        const QString straddling = QString(65534, u'c') + QStringLiteral("中中");
        // The text has 65534 + 6 = 65540 bytes; the cut at 65536 falls inside the first of the two
        // characters and drops the second one entirely.
        QTest::newRow("character across the cut") << straddling << true << QString(65534, u'c') + QChar(0xFFFD);
    }

    void truncatesAtByteLimit()
    {
        QFETCH(QString, message);
        QFETCH(bool, cut);
        QFETCH(QString, expectedKept);
        const QString result = DiagnosticLogService::truncateLogEntry(message);
        const QString marker = QStringLiteral("\n[DiagnosticLog] entry truncated");
        QCOMPARE(result.endsWith(marker), cut);
        // The marker comes on top of the kept bytes and does not count towards the limit, so it is
        // removed before comparing.
        QCOMPARE(cut ? result.chopped(marker.size()) : result, expectedKept);

        QTemporaryDir dir;
        DiagnosticLogService log;
        QVERIFY(log.initialize(dir.path()));
        QVERIFY(log.record(QStringLiteral("DEBUG"), message));
        const QByteArray bytes = readFile(log.logPath(0));
        QVERIFY(bytes.endsWith(cut ? QByteArray("\n[DiagnosticLog] entry truncated\n") : QByteArray("\n")));
    }

    void rotatesIntoOneOlderGeneration()
    {
        QTemporaryDir dir;
        QFile older(QDir(dir.path()).filePath(QStringLiteral("app.log.1")));
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("stale generation\n");
        older.close();
        // app.log holds 2,097,100 bytes once the log's own first line is in.
        const qsizetype initLine = DiagnosticLogService::formatLine(QDateTime::currentDateTime(), QStringLiteral("INFO"),
            QStringLiteral("[DiagnosticLog] logging initialized")).toUtf8().size();
        QFile current(QDir(dir.path()).filePath(QStringLiteral("app.log")));
        QVERIFY(current.open(QIODevice::WriteOnly));
        // Timestamps have a fixed width, so the length measured above also fits the opening line
        // that initialize writes later. The filler leaves exactly that much room.
        current.write(QByteArray(2097100 - initLine, 'x'));
        current.close();

        DiagnosticLogService log;
        QVERIFY(log.initialize(dir.path()));
        QCOMPARE(QFileInfo(log.logPath(0)).size(), qint64(2097100));
        // A line's prefix is "yyyy-MM-ddTHH:mm:ss.zzz [DEBUG] " (32 bytes) and it ends in a line feed.
        const auto lineOf = [](int totalBytes) { return QString(totalBytes - 33, u'm'); };
        // 2,097,100 + 52 = 2,097,152 bytes, exactly 2 MiB. Reaching the limit does not rotate, so
        // the stale older file is still in place.
        QVERIFY(log.record(QStringLiteral("DEBUG"), lineOf(52)));
        QCOMPARE(QFileInfo(log.logPath(0)).size(), qint64(2097152));
        QCOMPARE(readFile(log.logPath(1)), QByteArray("stale generation\n"));

        // Now the line no longer fits, so app.log becomes app.log.1, replacing the stale file, and
        // the new app.log holds just these 53 bytes, without another opening line.
        QVERIFY(log.record(QStringLiteral("DEBUG"), lineOf(53)));
        QCOMPARE(QFileInfo(log.logPath(1)).size(), qint64(2097152));
        QCOMPARE(QFileInfo(log.logPath(0)).size(), qint64(53));
        QVERIFY(!QFile::exists(QDir(dir.path()).filePath(QStringLiteral("app.log.2"))));
    }

    void concurrentAppendsKeepWholeLines()
    {
        QTemporaryDir dir;
        DiagnosticLogService log;
        QVERIFY(log.initialize(dir.path()));
        constexpr int kPerThread = 2000;
        const auto writer = [&log](QChar letter) {
            // Each line is 200 equal letters and a running number, so a torn line shows as mixed
            // letters and a lost or reordered one as a wrong number.
            for (int n = 0; n < kPerThread; ++n)
                log.record(QStringLiteral("DEBUG"), QString(200, letter) + QString::number(n));
        };
        std::thread a(writer, u'a');
        std::thread b(writer, u'b');
        a.join();
        b.join();
        QList<QByteArray> lines = readFile(log.logPath(0)).split('\n');
        // The final line feed leaves an empty last element. Without it there are 2 * 2000 + 1 =
        // 4001 lines, the extra one being the opening line at index 0, which the loop below skips.
        lines.removeLast();
        QCOMPARE(lines.size(), 2 * kPerThread + 1);
        int nextA = 0;
        int nextB = 0;
        for (int n = 1; n < lines.size(); ++n) {
            const QString message = messageOf(lines[n]);
            const QChar letter = message.at(0);
            QCOMPARE(message.left(200), QString(200, letter));
            // The threads may interleave in any order, so each letter has a counter of its own.
            int &next = letter == u'a' ? nextA : nextB;
            // Each source's lines stay whole and in call order.
            QCOMPARE(message.mid(200), QString::number(next));
            ++next;
        }
        QCOMPARE(nextA, kPerThread);
        QCOMPARE(nextB, kPerThread);
    }

    void archiveOpensWithStandardTools()
    {
        // Test slots run in declaration order, and archiveBody expects the zip library not to be
        // loaded yet, so nothing earlier in the process may build an archive.
        VH_RUN_CORO(archiveBody());
    }

    void archiveBeforeInitializeFails()
    {
        VH_RUN_CORO(uninitialisedArchiveBody());
    }

    void captureRecordsQtMessagesOnce()
    {
        DiagnosticLogService &log = processLog();
        log.installDebugPrintCapture();
        // A second installation must not add a second recorder, or the count of one below would
        // become two.
        log.installDebugPrintCapture();
        qDebug("[Probe] debug line sn:VLM9");
        qWarning("[Probe] warning line");
        const QString text = QString::fromUtf8(readFile(log.logPath(0)));
        QCOMPARE(text.count(QStringLiteral("[Probe] debug line")), 1);
        QVERIFY(text.contains(QStringLiteral("[DEBUG] [Probe] debug line sn=***")));
        QVERIFY(text.contains(QStringLiteral("[WARN] [Probe] warning line")));
    }

    // Each way a line reaches the console: the previous message handler gets the masked line,
    // and so does the level functions' own console line.
    void consoleGetsMaskedLines_data()
    {
        QTest::addColumn<Writer>("write");
        // Without noquote, QDebug would escape the quotes of the JSON sample, and the masked form
        // could not be found as written.
        QTest::newRow("debug print") << Writer([](const QString &m) { qDebug().noquote() << m; });
        QTest::newRow("warning") << Writer([](const QString &m) { qWarning().noquote() << m; });
        QTest::newRow("level function") << Writer([](const QString &m) { LogUtils::i(m); });
        QTest::newRow("tagged logger") << Writer([](const QString &m) { AppLogger::info(m, QStringLiteral("Probe")); });
    }

    void consoleGetsMaskedLines()
    {
        QFETCH(Writer, write);
        DiagnosticLogService &log = processLog();
        log.installDebugPrintCapture();
        // The log file is shared by all rows, so the row's name goes into the marker and the count
        // below sees just this row's line.
        const QString marker = QStringLiteral("[ConsoleProbe-") + QString::fromLatin1(QTest::currentDataTag()) + u']';
        ConsoleCapture console;
        write(marker + QStringLiteral(" 当前连接设备SN: VLM5521 reply {\"token\":\"tok-5521\",\"sn\":\"VLM5522\"}"));
        // The console is restored before the checks, so a failure message reaches the real output.
        const QString printed = QString::fromUtf8(console.finish());
        QVERIFY2(printed.contains(marker), qPrintable(printed));
        for (const QString &secret : {QStringLiteral("VLM5521"), QStringLiteral("tok-5521"), QStringLiteral("VLM5522")})
            QVERIFY2(!printed.contains(secret), qPrintable(printed));
        QVERIFY2(printed.contains(QStringLiteral("SN=***")) && printed.contains(QStringLiteral(R"("token":"***")")), qPrintable(printed));
        // The file gets the same masked line, once.
        const QString text = QString::fromUtf8(readFile(log.logPath(0)));
        QCOMPARE(text.count(marker), 1);
        QVERIFY(!text.contains(QStringLiteral("VLM552")) && !text.contains(QStringLiteral("tok-5521")));
    }

    void failedDetachedTasksAreLogged()
    {
        DiagnosticLogService &log = processLog();
        // The lambda captures nothing, so the coroutine does not depend on the temporary lambda
        // object after it suspends. The short sleep moves the throw into the event loop, where no
        // caller is left to catch it.
        runDetached([]() -> QCoro::Task<int> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            throw std::runtime_error("cover sync failed for sn:VLM7");
        }(), QStringLiteral("CoverSync"));
        // QTRY_VERIFY runs the event loop while it polls, which the sleeping task needs to resume.
        // The error text must come out masked too.
        QTRY_VERIFY(QString::fromUtf8(readFile(log.logPath(0)))
                        .contains(QStringLiteral("[ERROR] [DiagnosticLog] uncaught error (CoverSync): cover sync failed for sn=***")));
    }

private:
    // Held as a member because the process-wide log writes here across several tests; a local
    // folder would be deleted after the first.
    QTemporaryDir m_processDir;

    // The process-wide sink, pointed once at this class's folder.
    DiagnosticLogService &processLog()
    {
        DiagnosticLogService &log = DiagnosticLogService::instance();
        log.initialize(m_processDir.path());
        return log;
    }

    // The checks use the VH_CO_ macros because QVERIFY leaves by a plain return, which a coroutine
    // may not contain. Three archives are built: from one log file, from both, and from emptied
    // ones.
    QCoro::Task<> archiveBody()
    {
        QTemporaryDir dir;
        DiagnosticLogService log;
        VH_CO_VERIFY(log.initialize(dir.path()));
        log.record(QStringLiteral("INFO"), QStringLiteral("第一行 line"));
        // Ordered JSON keeps the keys as inserted, so the manifest can later be compared as text.
        nlohmann::ordered_json metadata = nlohmann::ordered_json::object();
        metadata["app"] = "velmorahome";
        metadata["notes"]["device"] = "客厅";

        // The zip library comes with the first archive, not with the log.
        VH_CO_VERIFY(!mapped(QStringLiteral("libquazip")));
        const QString onlyCurrent = co_await log.buildArchive(metadata);
        VH_CO_VERIFY(mapped(QStringLiteral("libquazip")));
        VH_CO_VERIFY(QFile::exists(onlyCurrent));
        VH_CO_VERIFY(QFileInfo(onlyCurrent).fileName().startsWith(QStringLiteral("velmora-home-")));
        // checkArchive is a coroutine that takes its arguments by reference, so they must outlive
        // the await; named locals do.
        const QStringList currentNames{QStringLiteral("app.log"), QStringLiteral("manifest.json")};
        co_await checkArchive(onlyCurrent, currentNames, metadata);
        VH_CO_VERIFY(co_await log.deleteArchive(onlyCurrent));
        VH_CO_VERIFY(!QFile::exists(onlyCurrent));

        QFile older(log.logPath(1));
        VH_CO_VERIFY(older.open(QIODevice::WriteOnly));
        older.write("older line\n");
        older.close();
        const QString both = co_await log.buildArchive(metadata);
        const QStringList allNames{QStringLiteral("app.log.1"), QStringLiteral("app.log"), QStringLiteral("manifest.json")};
        co_await checkArchive(both, allNames, metadata);
        co_await log.deleteArchive(both);

        // Emptied logs still exist as files but must be left out, which leaves the manifest alone
        // in the archive.
        QFile::resize(log.logPath(0), 0);
        QFile::resize(log.logPath(1), 0);
        const QString manifestOnly = co_await log.buildArchive(metadata);
        const QStringList manifestName{QStringLiteral("manifest.json")};
        co_await checkArchive(manifestOnly, manifestName, metadata);
        co_await log.deleteArchive(manifestOnly);
    }

    // unzip tests the stored data first, then Python reports names, manifest, flags and modes as
    // JSON. Entry order counts, since the name lists are compared as they stand, with the older
    // log ahead of the current one.
    QCoro::Task<> checkArchive(const QString &zip, const QStringList &names, const nlohmann::ordered_json &metadata)
    {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), zip});
        VH_CO_VERIFY(unzip.waitForFinished(30000));
        VH_CO_VERIFY2(unzip.exitCode() == 0, unzip.readAllStandardOutput().constData());


        QProcess python;
        python.start(vhtest::systemPython(), {QStringLiteral("-c"), QString::fromUtf8(kZipReader), zip});
        VH_CO_VERIFY(python.waitForFinished(30000));
        VH_CO_VERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        const auto result = nlohmann::ordered_json::parse(python.readAllStandardOutput().toStdString());
        QStringList actualNames;
        for (const auto &n : result["names"])
            actualNames << QString::fromStdString(n.get<std::string>());
        VH_CO_COMPARE(actualNames, names);
        VH_CO_COMPARE(QString::fromStdString(result["manifest"].get<std::string>()), QString::fromStdString(metadata.dump(2)));
        VH_CO_VERIFY(result["manifest"].get<std::string>().find("\n  \"app\"") != std::string::npos);
        VH_CO_VERIFY(result["utf8"].get<bool>());
        for (const auto &mode : result["modes"])
            VH_CO_COMPARE(mode.get<int>(), 0644);
    }

    QCoro::Task<> uninitialisedArchiveBody()
    {
        DiagnosticLogService log;
        try {
            co_await log.buildArchive(nlohmann::ordered_json::object());
            // Reached when the await returns normally, so a missing exception fails the test.
            VH_CO_FAIL("an archive was built without a log folder");
        } catch (const StateError &error) {
            VH_CO_COMPARE(errorText(error), QStringLiteral("Diagnostic logging is not initialized"));
        }
    }
};

VH_TEST_CLASS(DiagnosticLogTest)
#include "diagnostic_log_test.moc"

#include "core/services/diagnostic_log_service.h"

#include "core/platform/archive_module.h"
#include "core/utils/error_text.h"
#include "core/utils/log_redaction.h"
#include "core/utils/monotonic_clock.h"
#include "core/utils/worker_pool.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QMutexLocker>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstring>
#include <limits>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#include <cstdio>

namespace {

const QString kTruncationMarker = QStringLiteral("\n[DiagnosticLog] entry truncated");
const QString kNotInitialized = QStringLiteral("Diagnostic logging is not initialized");
constexpr QStringView kStampFormat = u"yyyy-MM-ddTHH:mm:ss.zzz";

QtMessageHandler g_previousHandler = nullptr;
std::terminate_handler g_previousTerminate = nullptr;
std::atomic<bool> g_terminating{false};

// A message raised while this thread writes a line (a warning from the file layer) is not
// recorded: it would recurse, or wait on the lock this thread holds.
thread_local bool t_writing = false;

QString levelForMessageType(QtMsgType type)
{
    switch (type) {
    case QtInfoMsg:
        return QStringLiteral("INFO");
    case QtWarningMsg:
        return QStringLiteral("WARN");
    case QtCriticalMsg:
    case QtFatalMsg:
        return QStringLiteral("ERROR");
    case QtDebugMsg:
        break;
    }
    return QStringLiteral("DEBUG");
}

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Masked once, before anything prints it: the previous handler (the console, the journal)
    // sees the line the file gets.
    QString masked;
    try {
        masked = redactSensitiveLogText(message);
    } catch (...) {
        // Masking cannot fail on valid text; an allocation failure loses only this line.
        return;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, masked);
    else
        std::fprintf(stderr, "%s\n", masked.toLocal8Bit().constData());
    if (t_writing)
        return;
    DiagnosticLogService::instance().recordMasked(levelForMessageType(type), masked);
}

[[noreturn]] void onTerminate()
{
    if (!g_terminating.exchange(true)) {
        const std::exception_ptr current = std::current_exception();
        DiagnosticLogService::instance().reportUncaughtError(QStringLiteral("terminate"), current);
    }
    if (g_previousTerminate)
        g_previousTerminate();
    std::abort();
}

bool sameFileOnDisk(const QFile &open, const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat onDisk {};
    struct stat held {};
    if (::stat(QFile::encodeName(path).constData(), &onDisk) != 0 || ::fstat(open.handle(), &held) != 0)
        return false;
    return onDisk.st_ino == held.st_ino && onDisk.st_dev == held.st_dev;
#else
    Q_UNUSED(open);
    Q_UNUSED(path);
    return false;
#endif
}

} // namespace

DiagnosticLogService &DiagnosticLogService::instance()
{
    // Never destroyed: messages can arrive while static objects are torn down.
    static DiagnosticLogService *service = new DiagnosticLogService;
    return *service;
}

DiagnosticLogService::DiagnosticLogService() = default;

DiagnosticLogService::~DiagnosticLogService() = default;

bool DiagnosticLogService::initialize()
{
    if (isInitialized())
        return true;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty()) {
        std::fprintf(stderr, "[DiagnosticLog] application-support folder not found\n");
        return false;
    }
    return initialize(QDir(base).filePath(QStringLiteral("diagnostic_logs")));
}

bool DiagnosticLogService::initialize(const QString &directory)
{
    {
        QMutexLocker lock(&m_mutex);
        if (!m_directory.isEmpty())
            return true;
        if (!QDir().mkpath(directory)) {
            std::fprintf(stderr, "[DiagnosticLog] cannot create %s\n", directory.toLocal8Bit().constData());
            return false;
        }
        m_directory = QDir(directory).absolutePath();
    }
    record(QStringLiteral("INFO"), QStringLiteral("[DiagnosticLog] logging initialized"));
    return true;
}

bool DiagnosticLogService::isInitialized() const
{
    QMutexLocker lock(&m_mutex);
    return !m_directory.isEmpty();
}

QString DiagnosticLogService::logDirectory() const
{
    QMutexLocker lock(&m_mutex);
    return m_directory;
}

void DiagnosticLogService::installDebugPrintCapture()
{
    if (m_captureInstalled)
        return;
    m_captureInstalled = true;
    // Only the process-wide sink owns the handler; a test's own sink installs nothing.
    if (this != &instance())
        return;
    g_previousHandler = qInstallMessageHandler(&captureMessage);
}

void DiagnosticLogService::installUncaughtErrorCapture()
{
    static bool installed = false;
    if (installed || this != &instance())
        return;
    installed = true;
    g_previousTerminate = std::set_terminate(&onTerminate);
}

QString DiagnosticLogService::truncateLogEntry(const QString &message)
{
    // Cheap bound first: a UTF-16 unit never needs more than 3 UTF-8 bytes.
    if (message.size() * 3 <= kMaxEntryBytes)
        return message;
    const QByteArray utf8 = message.toUtf8();
    if (utf8.size() <= kMaxEntryBytes)
        return message;
    // A character cut in the middle becomes one U+FFFD (the decoder would give one per stray byte).
    qsizetype keep = kMaxEntryBytes;
    for (qsizetype back = 1; back <= 3; ++back) {
        const auto byte = static_cast<unsigned char>(utf8[kMaxEntryBytes - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for the lead byte
        const qsizetype needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (needed > back)
            keep = kMaxEntryBytes - back;
        break;
    }
    QString kept = QString::fromUtf8(utf8.first(keep));
    if (keep < kMaxEntryBytes)
        kept += QChar(QChar::ReplacementCharacter);
    return kept + kTruncationMarker;
}

QString DiagnosticLogService::formatLine(const QDateTime &time, const QString &level, const QString &message)
{
    // Qt keeps milliseconds only, so the microsecond digits (written when not zero) never appear.
    return time.toString(kStampFormat) + QStringLiteral(" [") + level
        + QStringLiteral("] ") + message + u'\n';
}

namespace {

// The stamp of the current second, "yyyy-MM-ddTHH:mm:ss.", as formatLine writes it. Turning a
// time into local time consults the time-zone rules each call (the zone file is checked on disk
// every time), and a long song listing logs thousands of lines: each thread that logs keeps the
// local date and time of the second it last stamped, and only the milliseconds are written per
// line. A zone's offset never changes within a second, so the stamp is the one formatLine writes;
// a change of the system zone shows from the next second on. The cache is plain bytes, so a line
// recorded while static objects are torn down finds it intact.
struct SecondStamp {
    static constexpr int kCapacity = 48;
    qint64 second = std::numeric_limits<qint64>::min();
    int size = 0;
    char text[kCapacity] = {};
};
thread_local SecondStamp t_stamp;

// Appends the local time of now, to the millisecond.
void appendStampOfNow(QByteArray &line)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 second = now / 1000;
    qint64 millis = now % 1000;
    if (millis < 0) {
        millis += 1000;
        --second;
    }
    if (second != t_stamp.second) {
        // The whole format at the start of the second, its three millisecond digits dropped.
        const QByteArray whole = QDateTime::fromMSecsSinceEpoch(second * 1000).toString(kStampFormat).toUtf8();
        const qsizetype size = whole.size() - 3;
        if (size <= 0 || size > SecondStamp::kCapacity) {
            line.append(QDateTime::fromMSecsSinceEpoch(now).toString(kStampFormat).toUtf8());
            return;
        }
        std::memcpy(t_stamp.text, whole.constData(), size_t(size));
        t_stamp.size = int(size);
        t_stamp.second = second;
    }
    const char digits[3] = {char('0' + millis / 100), char('0' + millis / 10 % 10), char('0' + millis % 10)};
    line.append(t_stamp.text, t_stamp.size).append(digits, 3);
}

} // namespace

bool DiagnosticLogService::record(const QString &level, const QString &message)
{
    QString masked;
    try {
        masked = redactSensitiveLogText(message);
    } catch (...) {
        return false;
    }
    return recordMasked(level, masked);
}

bool DiagnosticLogService::recordMasked(const QString &level, const QString &maskedMessage)
{
    QByteArray bytes;
    try {
        // The bytes of formatLine(now, level, message): the stamp is ASCII, and the level and the
        // message stand between ASCII text, so each converts to UTF-8 on its own.
        const QByteArray masked = truncateLogEntry(maskedMessage).toUtf8();
        const QByteArray levelText = level.toUtf8();
        bytes.reserve(SecondStamp::kCapacity + levelText.size() + masked.size() + 5);
        appendStampOfNow(bytes);
        bytes.append(" [", 2).append(levelText).append("] ", 2).append(masked).append('\n');
    } catch (...) {
        // Masking cannot fail on valid text; an allocation failure loses only this line.
        return false;
    }
    if (t_writing)
        return false;
    t_writing = true;
    bool ok = false;
    {
        QMutexLocker lock(&m_mutex);
        ok = appendLocked(bytes);
    }
    t_writing = false;
    return ok;
}

void DiagnosticLogService::reportUncaughtError(const QString &where, const std::exception_ptr &error)
{
    const QString text = error ? errorText(error) : QStringLiteral("no active exception");
    record(QStringLiteral("ERROR"), QStringLiteral("[DiagnosticLog] uncaught error (") + where + QStringLiteral("): ") + text);
}

QString DiagnosticLogService::logPath(int generation) const
{
    QMutexLocker lock(&m_mutex);
    if (m_directory.isEmpty())
        throw StateError(kNotInitialized);
    const QString name = generation == 0 ? QStringLiteral("app.log") : QStringLiteral("app.log.") + QString::number(generation);
    return QDir(m_directory).filePath(name);
}

bool DiagnosticLogService::appendLocked(const QByteArray &bytes)
{
    if (m_directory.isEmpty())
        return false;
    const QString path = QDir(m_directory).filePath(QStringLiteral("app.log"));
    // The handle stays open between lines. At most every 250 ms it is checked against the file
    // on disk and reopened when that was moved, replaced or removed behind our back, so the
    // size used for rotation follows the file without a system call per line.
    if (m_file.isOpen()) {
        const qint64 now = MonotonicClock::elapsedMilliseconds();
        if (now - m_lastIdentityCheckMs >= kIdentityCheckIntervalMs) {
            m_lastIdentityCheckMs = now;
            if (!sameFileOnDisk(m_file, path))
                m_file.close();
        }
    }
    if (!m_file.isOpen()) {
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            m_lastAppendError = m_file.errorString();
            return false;
        }
        m_fileSize = m_file.size();
        m_lastIdentityCheckMs = MonotonicClock::elapsedMilliseconds();
    }
    if (m_fileSize + bytes.size() > kMaxFileBytes) {
        rotateLocked();
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            m_lastAppendError = m_file.errorString();
            return false;
        }
        m_fileSize = m_file.size();
    }
    const qint64 written = m_file.write(bytes);
    if (written != bytes.size()) {
        m_lastAppendError = m_file.errorString();
        // Reopen next time: the size we track no longer matches the file.
        m_file.close();
        return false;
    }
    m_fileSize += written;
    m_lastAppendError.clear();
    return true;
}

void DiagnosticLogService::rotateLocked()
{
    m_file.close();
    const QDir dir(m_directory);
    const QString current = dir.filePath(QStringLiteral("app.log"));
    const QString older = dir.filePath(QStringLiteral("app.log.1"));
    if (QFile::exists(older))
        QFile::remove(older);
    if (QFile::exists(current))
        QFile::rename(current, older);
}

namespace {

struct ArchiveOutcome {
    QString path;
    QString error;
};

// Packs the archive; runs on a worker thread, so it reports failures as text.
ArchiveOutcome writeArchive(const QString &directory, const QByteArray &previous, const QByteArray &current,
    const QByteArray &manifest)
{
    QString error;
    ArchiveModule *module = ArchiveModule::instance(&error);
    if (!module)
        return {QString(), error};
    QList<ArchiveEntry> entries;
    if (!previous.isEmpty())
        entries.append({QStringLiteral("app.log.1"), previous});
    if (!current.isEmpty())
        entries.append({QStringLiteral("app.log"), current});
    entries.append({QStringLiteral("manifest.json"), manifest});
    QByteArray archive;
    const ZipOutcome written = module->writeZip(entries, &archive);
    switch (written.step) {
    case ZipOutcome::Step::done:
        break;
    case ZipOutcome::Step::create:
        return {QString(), QStringLiteral("cannot create the diagnostic archive")};
    case ZipOutcome::Step::entry:
        return {QString(), QStringLiteral("cannot write %1 into the diagnostic archive").arg(entries.value(written.entry).name)};
    case ZipOutcome::Step::finish:
        return {QString(), QStringLiteral("cannot finish the diagnostic archive")};
    }
    const QString path = QDir(directory).filePath(
        QStringLiteral("velmora-home-") + QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".zip"));
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(archive) != archive.size() || !out.commit())
        return {QString(), out.errorString()};
    return {path, QString()};
}

} // namespace

QCoro::Task<QString> DiagnosticLogService::buildArchive(const nlohmann::ordered_json &metadata)
{
    QString directory;
    QByteArray previous;
    QByteArray current;
    {
        // Every line recorded before this call is on disk: appends are written under this lock.
        QMutexLocker lock(&m_mutex);
        if (m_directory.isEmpty())
            throw StateError(kNotInitialized);
        if (!m_lastAppendError.isEmpty())
            throw std::runtime_error(m_lastAppendError.toStdString());
        directory = m_directory;
        const auto readAll = [&](const QString &name) {
            QFile file(QDir(directory).filePath(name));
            if (!file.exists() || !file.open(QIODevice::ReadOnly))
                return QByteArray();
            return file.readAll();
        };
        previous = readAll(QStringLiteral("app.log.1"));
        current = readAll(QStringLiteral("app.log"));
    }
    const QByteArray manifest = QByteArray::fromStdString(metadata.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));

    // Compressing up to two 2 MiB generations would stall the window; it runs on a worker.
    const ArchiveOutcome outcome =
        co_await QtConcurrent::run(WorkerPool::instance(), &writeArchive, directory, previous, current, manifest);
    if (!outcome.error.isEmpty())
        throw std::runtime_error(outcome.error.toStdString());
    co_return outcome.path;
}

QCoro::Task<bool> DiagnosticLogService::deleteArchive(const QString &file)
{
    if (!QFile::exists(file))
        co_return true;
    co_return QFile::remove(file);
}

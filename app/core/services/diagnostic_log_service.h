#pragma once

#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <QCoro/QCoroTask>
#include <nlohmann/json_fwd.hpp>

#include <exception>

class QDateTime;

// The app's one log sink on disk: diagnostic_logs/app.log in the application-support folder.
// Every line is masked (redactSensitiveLogText) and cut in the caller's turn, then appended
// under one lock, so lines from any thread land whole and in call order.
// The file rotates at 2 MiB into app.log.1; one older generation is kept.
class DiagnosticLogService {
public:
    static constexpr qsizetype kMaxEntryBytes = 65536;
    static constexpr qint64 kMaxFileBytes = 2097152;

    static DiagnosticLogService &instance();

    // A separate sink, for tests that point it at their own folder.
    DiagnosticLogService();
    ~DiagnosticLogService();
    DiagnosticLogService(const DiagnosticLogService &) = delete;
    DiagnosticLogService &operator=(const DiagnosticLogService &) = delete;

    // Prepares diagnostic_logs under the application-support folder (or the given folder) and
    // records "[DiagnosticLog] logging initialized". Later calls return at once.
    // False when the folder cannot be made: lines are then dropped.
    bool initialize();
    bool initialize(const QString &directory);
    bool isInitialized() const;
    QString logDirectory() const;

    // Routes every Qt message into this log. Each message is masked first, and the previous
    // handler prints the masked line. Idempotent.
    void installDebugPrintCapture();
    // Records uncaught exceptions (std::terminate) as ERROR lines before the process ends. Idempotent.
    void installUncaughtErrorCapture();

    // Masks, cuts and appends one line. Returns whether the append reached the file;
    // a line recorded before initialize is dropped (false). Never throws.
    bool record(const QString &level, const QString &message);
    // The same for a message that redactSensitiveLogText has already masked, for callers that
    // print the masked line elsewhere too: it is cut and appended as it is.
    bool recordMasked(const QString &level, const QString &maskedMessage);

    // Logs an error that nothing caught (a failed detached coroutine, an escaped exception).
    void reportUncaughtError(const QString &where, const std::exception_ptr &error);

    // Packs app.log.1, app.log (each when present and not empty) and manifest.json (the metadata,
    // two-space JSON) into "velmora-home-<ms since epoch>.zip" in the log folder.
    // Throws StateError "Diagnostic logging is not initialized" before initialize, and the
    // latest append's error if that append failed.
    QCoro::Task<QString> buildArchive(const nlohmann::ordered_json &metadata);
    QCoro::Task<bool> deleteArchive(const QString &file);

    // app.log for generation 0, app.log.N for generation N.
    QString logPath(int generation) const;

    // The message cut at 65536 UTF-8 bytes, followed by the truncation marker when it was cut.
    static QString truncateLogEntry(const QString &message);
    static QString formatLine(const QDateTime &time, const QString &level, const QString &message);

private:
    bool appendLocked(const QByteArray &bytes);
    void rotateLocked();

    mutable QMutex m_mutex;
    QString m_directory;
    QFile m_file;
    static constexpr qint64 kIdentityCheckIntervalMs = 250;
    qint64 m_fileSize = 0;
    qint64 m_lastIdentityCheckMs = 0;
    QString m_lastAppendError;
    bool m_captureInstalled = false;
};

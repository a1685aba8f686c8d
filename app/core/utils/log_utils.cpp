#include "core/utils/log_utils.h"

#include "core/services/diagnostic_log_service.h"
#include "core/utils/log_redaction.h"

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

#include <cstdio>

namespace {

// The console logger: level-prefixed lines on stderr, written directly so that the
// debug-print capture does not record the message a second time. A line is made whole first and
// written in one piece; like a printed C string, the text ends at a NUL character.
void toConsole(const char *level, const QString &message)
{
    static QMutex consoleMutex;
    const QByteArray text = message.toLocal8Bit();
    const qsizetype levelSize = qsizetype(qstrlen(level));
    const qsizetype textSize = qsizetype(qstrlen(text.constData()));
    QByteArray line;
    line.reserve(levelSize + textSize + 4);
    line.append('[').append(level, levelSize).append("] ", 2).append(text.constData(), textSize).append('\n');
    QMutexLocker lock(&consoleMutex);
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

void log(const char *level, const QString &message)
{
    // Masked once: the console gets the line the diagnostic log gets.
    QString masked;
    try {
        masked = redactSensitiveLogText(message);
    } catch (...) {
        return;
    }
    DiagnosticLogService::instance().recordMasked(QString::fromLatin1(level), masked);
    toConsole(level, masked);
}

} // namespace

namespace LogUtils {

void d(const QString &message) { log("DEBUG", message); }
void i(const QString &message) { log("INFO", message); }
void w(const QString &message) { log("WARN", message); }
void e(const QString &message) { log("ERROR", message); }

} // namespace LogUtils

#include "core/utils/log_utils.h"

#include "core/services/diagnostic_log_service.h"

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

#include <cstdio>

namespace {

// The console logger: level-prefixed lines on stderr, written directly so that the
// debug-print capture does not record the message a second time.
void toConsole(const char *level, const QString &message)
{
    static QMutex consoleMutex;
    const QByteArray text = message.toLocal8Bit();
    QMutexLocker lock(&consoleMutex);
    std::fprintf(stderr, "[%s] %s\n", level, text.constData());
}

void log(const char *level, const QString &message)
{
    DiagnosticLogService::instance().record(QString::fromLatin1(level), message);
    toConsole(level, message);
}

} // namespace

namespace LogUtils {

void d(const QString &message) { log("DEBUG", message); }
void i(const QString &message) { log("INFO", message); }
void w(const QString &message) { log("WARN", message); }
void e(const QString &message) { log("ERROR", message); }

} // namespace LogUtils

#pragma once

#include <QtCore/QString>

// Tagged, time-stamped lines with a level emoji, handed to the debug print hook:
// "[14:05:09.007] [INFO] [FsapiService] ✅ message". Every level is printed.
class AppLogger {
public:
    static void debug(const QString &message, const QString &tag);
    static void info(const QString &message, const QString &tag);
    static void warning(const QString &message, const QString &tag);
    // One line, plus "Error: …" when an error text is given and "StackTrace:\n…" when a trace is given.
    static void error(const QString &message, const QString &tag, const QString &error = QString(),
        const QString &stackTrace = QString());

    // The text of one line, without printing it.
    static QString format(const QString &level, const QString &message, const QString &emoji, const QString &tag);

private:
    static void _log(const QString &level, const QString &message, const QString &emoji, const QString &tag);
};

#pragma once

#include <QtCore/QString>

// The level functions of the service code: each masks the message and writes it to the
// diagnostic log (cut there) and to the console. They never fail.
namespace LogUtils {

void d(const QString &message); // "DEBUG"
void i(const QString &message); // "INFO"
void w(const QString &message); // "WARN"
void e(const QString &message); // "ERROR"

} // namespace LogUtils

#pragma once

#include <QtCore/QString>

// The level functions of the service code: each writes the message to the diagnostic log
// (masked and cut there) and, as it is, to the console. They never fail.
namespace LogUtils {

void d(const QString &message); // "DEBUG"
void i(const QString &message); // "INFO"
void w(const QString &message); // "WARN"
void e(const QString &message); // "ERROR"

} // namespace LogUtils

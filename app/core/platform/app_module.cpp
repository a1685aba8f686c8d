#include "core/platform/app_module.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QLibrary>

QFunctionPointer resolveAppModuleEntry(const QString &name, const char *symbol, QString *error)
{
    const QString path = QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral("data/modules/velmora_%1.so").arg(name));
    // QLibrary leaves the library loaded when it goes: the module lives until the process ends.
    QLibrary library(path);
    QString reason;
    QFunctionPointer entry = nullptr;
    if (!library.load())
        reason = QStringLiteral("Failed to load the %1 module %2: %3").arg(name, path, library.errorString());
    else if (!(entry = library.resolve(symbol)))
        reason = QStringLiteral("The %1 module %2 has no entry routine").arg(name, path);
    if (!entry) {
        qWarning().noquote() << reason;
        if (error)
            *error = reason;
    }
    return entry;
}

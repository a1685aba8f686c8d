#include "core/platform/media_module.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QLibrary>

namespace {

struct LoadedModule {
    MediaModule *module = nullptr;
    QString error;
};

LoadedModule load()
{
    LoadedModule loaded;
    const QString path = QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral("data/modules/velmora_media.so"));
    // QLibrary leaves the library loaded when it goes: the module lives until the process ends.
    QLibrary library(path);
    if (!library.load()) {
        loaded.error = QStringLiteral("Failed to load the media module %1: %2").arg(path, library.errorString());
    } else if (auto entry = reinterpret_cast<VhMediaModuleEntry>(library.resolve(kVhMediaModuleSymbol))) {
        loaded.module = entry();
    }
    if (!loaded.module && loaded.error.isEmpty())
        loaded.error = QStringLiteral("The media module %1 has no entry routine").arg(path);
    if (!loaded.module)
        qWarning().noquote() << loaded.error;
    return loaded;
}

} // namespace

MediaModule *MediaModule::instance(QString *error)
{
    static const LoadedModule loaded = load();
    if (!loaded.module && error)
        *error = loaded.error;
    return loaded.module;
}

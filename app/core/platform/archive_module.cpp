#include "core/platform/archive_module.h"

#include "core/platform/app_module.h"

ArchiveModule *ArchiveModule::instance(QString *error)
{
    return loadAppModule<ArchiveModule>(QStringLiteral("archive"), kVhArchiveModuleSymbol, error);
}

/*
 * Fetches the media module through loadAppModule, by name and entry symbol.
 */
#include "core/platform/media_module.h"

#include "core/platform/app_module.h"

MediaModule *MediaModule::instance(QString *error)
{
    return loadAppModule<MediaModule>(QStringLiteral("media"), kVhMediaModuleSymbol, error);
}

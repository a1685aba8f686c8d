#pragma once

#include "applemusic/data/config/apple_music_local_config.h"
#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"

namespace vhtest {

// Points the streaming services' web APIs at a loopback port nobody listens on, so that a
// search against a signed-in simulated player never leaves the machine.
inline void keepStreamingServicesOnLoopback()
{
    const QString nowhere = QStringLiteral("http://127.0.0.1:9");
    for (const char *key : {ConfigKeys::kugouOpenApiEndpoint, ConfigKeys::neteaseOpenApiBaseUrl, AppleMusicLocalConfig::kApiBaseUrlKey})
        AppConfig::setOverride(key, nowhere, PreferencesUtils::instance(), SecretStore::instance());
}

} // namespace vhtest

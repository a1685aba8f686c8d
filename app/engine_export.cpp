/*
 * Exposes the `appEngineApi()` pointer under an unmangled C symbol with default visibility.
 */
#include "app_engine.h"

extern "C" __attribute__((visibility("default"))) const VhEngineApi *velmora_engine_api()
{
    return appEngineApi();
}

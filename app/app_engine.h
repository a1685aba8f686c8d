#pragma once

#include "core/platform/engine_api.h"

// The engine table the application library exports to the host.
const VhEngineApi *appEngineApi();

#pragma once

#include "data/models/streaming_apps_response.h"

#include <QString>

// The device's built-in file-manager entries count as installed.
class StreamingAppAvailability
{
public:
    static StreamingApp normalizeNetfileApp(const StreamingApp &app);
    static bool _isBuiltInFileManagerEntry(const QString &name);
};

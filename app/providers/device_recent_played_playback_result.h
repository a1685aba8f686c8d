#pragma once

#include <QtCore/QString>

// The answer to playing a song again from the recent plays, with the device's message.
struct DeviceRecentPlayedPlaybackResult {
    bool success = false;
    QString message;
};

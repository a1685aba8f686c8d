#pragma once

#include <QtCore/QString>

// The device's answer to removing a song from its library or queueing it to play next.
// Reasons: "ok", "operation_failed", "invalid_target", "invalid_response", "unsupported"
// (the player lacks the endpoint), or the device's own (such as "currently_playing").
struct LocalLibraryActionResult {
    bool success = false;
    QString reason;
};

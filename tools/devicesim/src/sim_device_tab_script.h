#pragma once

#include <QtCore/QString>

namespace devicesim {

class DeviceSimulator;

// How the player answers a rename ("modifyDeviceName"), for the Device tab's tests and the demo.
struct RenameScript {
    enum class Answer {
        httpResult,     // the HTTP result says success, after delayMs
        webSocketReply, // HTTP refuses for now; the command sent on the WebSocket is answered after delayMs
        fail,           // refused on HTTP, "modifyDeviceName fail" on the WebSocket
    };
    Answer answer = Answer::httpResult;
    int delayMs = 0;
};

// Installs the script over the settings routes; other settings commands are answered as before.
// A successful rename shows in /settings/get_info and in the connection replies.
void scriptRename(DeviceSimulator &sim, RenameScript script);

// One player's links on or off: nothing listens on its HTTP port, on its WebSocket port, or both.
// Open sessions are dropped when a link goes down; the listener comes back at the same port.
bool setHttpDown(DeviceSimulator &sim, bool down);
bool setWebSocketDown(DeviceSimulator &sim, bool down);

} // namespace devicesim

#pragma once

#include <QtCore/QString>

// The DAC's set-up state (netRemote.sys.setup.state).
enum class SetupState { notDone = 0, waitForKeyPress = 1, waitForWifi = 2, wifiFailInvalidKey = 3, wifiFailRetry = 4, wifiDone = 5 };

namespace SetupStates {
// The member with that wire value; notDone for any other number.
SetupState fromValue(qint64 value);
// Ready for the Wi-Fi settings: waitForWifi, wifiDone and the two failed attempts.
bool isReadyForWifi(SetupState state);
// "SetupState." followed by the member name.
QString toString(SetupState state);
} // namespace SetupStates

// The DAC's Wi-Fi connection status (netRemote.sys.net.wlan.connectionstatus).
enum class WifiConnectionStatus { idle = 0, connecting = 1, connected = 2, failed = 3 };

namespace WifiConnectionStatuses {
// The member with that wire value; idle for any other number.
WifiConnectionStatus fromValue(qint64 value);
// "空闲", "正在连接", "已连接", "连接失败".
QString logLabel(WifiConnectionStatus status);
// "WifiConnectionStatus." followed by the member name.
QString toString(WifiConnectionStatus status);
} // namespace WifiConnectionStatuses

struct WifiConnectionState {
    WifiConnectionStatus status = WifiConnectionStatus::idle;

    // "WifiConnectionState(status: " + the status's log label + ")".
    QString toString() const;
    friend bool operator==(const WifiConnectionState &, const WifiConnectionState &) = default;
};

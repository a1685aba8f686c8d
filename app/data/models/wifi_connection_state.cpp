/*
 * Turns the device's numeric set-up and Wi-Fi codes into enum values, and those into texts.
 * Numbers outside the known range become the first member, so callers always get a named state.
 */
#include "data/models/wifi_connection_state.h"

SetupState SetupStates::fromValue(qint64 value)
{
    // The check precedes the cast and relies on the members being numbered 0 to 5 without gaps. A
    // new member needs a wider bound here and a case in toString.
    if (value >= 0 && value <= 5)
        return SetupState(value);
    return SetupState::notDone;
}

bool SetupStates::isReadyForWifi(SetupState state)
{
    // Both failures count as ready, so a wrong key leaves the Wi-Fi settings open to another
    // attempt.
    return state == SetupState::waitForWifi || state == SetupState::wifiDone || state == SetupState::wifiFailInvalidKey
        || state == SetupState::wifiFailRetry;
}

QString SetupStates::toString(SetupState state)
{
    switch (state) {
    case SetupState::notDone: return QStringLiteral("SetupState.notDone");
    case SetupState::waitForKeyPress: return QStringLiteral("SetupState.waitForKeyPress");
    case SetupState::waitForWifi: return QStringLiteral("SetupState.waitForWifi");
    case SetupState::wifiFailInvalidKey: return QStringLiteral("SetupState.wifiFailInvalidKey");
    case SetupState::wifiFailRetry: return QStringLiteral("SetupState.wifiFailRetry");
    case SetupState::wifiDone: return QStringLiteral("SetupState.wifiDone");
    }
    return QStringLiteral("SetupState.notDone");
}

WifiConnectionStatus WifiConnectionStatuses::fromValue(qint64 value)
{
    // The bound differs from the set-up states: 4 gives idle here, but wifiFailRetry there.
    if (value >= 0 && value <= 3)
        return WifiConnectionStatus(value);
    return WifiConnectionStatus::idle;
}

QString WifiConnectionStatuses::logLabel(WifiConnectionStatus status)
{
    switch (status) {
    case WifiConnectionStatus::idle: return QStringLiteral("空闲");
    case WifiConnectionStatus::connecting: return QStringLiteral("正在连接");
    case WifiConnectionStatus::connected: return QStringLiteral("已连接");
    case WifiConnectionStatus::failed: return QStringLiteral("连接失败");
    }
    // Reached just by a value outside the enum, since every member returns above.
    return QStringLiteral("空闲");
}

QString WifiConnectionStatuses::toString(WifiConnectionStatus status)
{
    switch (status) {
    case WifiConnectionStatus::idle: return QStringLiteral("WifiConnectionStatus.idle");
    case WifiConnectionStatus::connecting: return QStringLiteral("WifiConnectionStatus.connecting");
    case WifiConnectionStatus::connected: return QStringLiteral("WifiConnectionStatus.connected");
    case WifiConnectionStatus::failed: return QStringLiteral("WifiConnectionStatus.failed");
    }
    return QStringLiteral("WifiConnectionStatus.idle");
}

QString WifiConnectionState::toString() const
{
    // Uses the Chinese label, not the member name: connected gives "WifiConnectionState(status:
    // 已连接)".
    return QStringLiteral("WifiConnectionState(status: ") + WifiConnectionStatuses::logLabel(status) + u')';
}

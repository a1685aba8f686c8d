/*
 * Turns a status message into display text: one switch maps the message code to a text of the
 * localisation object found for the context, and a small lambda pulls numbers out of the message's
 * optional parameters. Codes that show a count or a remaining time ask the lambda for it; the
 * others ignore the parameters. Nothing is kept between calls, so a caller that wants the text in
 * another language has to ask again.
 */
#include "providers/device_status_message_extension.h"

#include "generated/l10n/app_localizations.h"

namespace DeviceStatusMessageExtension {

QString toLocalizedString(const DeviceStatusMessageData &value, const QObject *context)
{
    const S &s = S::of(context);
    // Gives a number only when the parameters exist, hold the key and the value converts: "12"
    // yields 12, "abc" yields none. The cases below thus need a single fallback for all three
    // failures.
    auto param = [&value](const char *key) -> std::optional<qint64> {
        if (!value.params())
            return std::nullopt;
        const auto it = value.params()->constFind(QLatin1String(key));
        if (it == value.params()->constEnd())
            return std::nullopt;
        bool ok = false;
        const qint64 n = it->toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    };
    using M = DeviceStatusMessage;
    // With no default label, a compiler that warns about switches can point out an enumerator
    // added without a text.
    switch (value.message()) {
    case M::scanningDevices: return s.deviceScanningDevices();
    // Without a readable count the text shows 0.
    case M::scanningDevicesWithCount: return s.deviceScanningDevicesWithCount(param("count").value_or(0));
    case M::targetDeviceFound: return s.deviceTargetDeviceFound();
    case M::targetDeviceSearching: {
        // The optional is tested, not the number, so 0 seconds still gives the timed text, which
        // is built around the plain one.
        const auto seconds = param("remainingSeconds");
        return seconds ? s.deviceTargetDeviceSearchingWithTime(s.deviceTargetDeviceSearching(), *seconds)
                       : s.deviceTargetDeviceSearching();
    }
    case M::targetDeviceNotFound: return s.deviceTargetDeviceNotFound();
    case M::targetDeviceNotFoundWithCount: return s.deviceTargetDeviceNotFoundWithCount(param("count").value_or(0));
    case M::scanDevicesFailed: return s.deviceScanDevicesFailed();
    case M::networkSubnetMismatch: return s.deviceNetworkSubnetMismatch();
    case M::networkSubnetMismatchShort: return s.deviceNetworkSubnetMismatchShort();
    case M::deviceUnreachable: return s.deviceUnreachable();
    case M::checkingDeviceIp: return s.deviceCheckingDeviceIp();
    case M::checkingLocalIp: return s.deviceCheckingLocalIp();
    case M::verifyingSubnet: return s.deviceVerifyingSubnet();
    case M::subnetMismatch: return s.deviceSubnetMismatch();
    case M::connectingToDevice: return s.deviceConnectingToDevice();
    case M::connectionFailed: return s.deviceConnectionFailed();
    case M::deviceNetworkUnreachable: return s.deviceNetworkUnreachable();
    case M::reconnecting: return s.deviceReconnecting();
    case M::reconnectSuccess: return s.deviceReconnectSuccess();
    case M::reconnectFailed: return s.deviceReconnectFailed();
    case M::webSocketConnected: return s.deviceWebSocketConnected();
    case M::webSocketDisconnected: return s.deviceWebSocketDisconnected();
    case M::webSocketFailed: return s.deviceWebSocketFailed();
    case M::webSocketReconnecting: return s.deviceWebSocketReconnecting();
    case M::loadingHistory: return s.deviceLoadingHistory();
    case M::restoringConnection: return s.deviceRestoringConnection();
    case M::quickConnectFailed: return s.deviceQuickConnectFailed();
    case M::autoConnectFailed: return s.deviceAutoConnectFailed();
    case M::autoConnectFailedManual: return s.deviceAutoConnectFailedManual();
    case M::connected: return s.deviceConnected();
    case M::notConnected: return s.deviceNotConnected();
    case M::connecting: return s.deviceConnecting();
    case M::pleaseConnectManually: return s.devicePleaseConnectManually();
    }
    // Reached only by a value that matches no case; the caller gets a null string.
    return {};
}

} // namespace DeviceStatusMessageExtension

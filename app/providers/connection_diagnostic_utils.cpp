/*
 * Builds a two-line text: why the connection failed, then the retry count. The reason is chosen in
 * order: a failed probe, the client's last error key, the caller's fallback, and last a general
 * failure key. The key that wins is turned into the locale's message, and the address is named
 * when it is known.
 */
#include "providers/connection_diagnostic_utils.h"

#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"

QString ConnectionDiagnosticUtils::buildDescription(const QObject *context, const WebSocketService &webSocket,
                                                    const std::optional<QString> &fallbackReason)
{
    return buildDescription(S::of(context), webSocket, fallbackReason);
}

QString ConnectionDiagnosticUtils::buildDescription(const S &messages, const WebSocketService &webSocket,
                                                    const std::optional<QString> &fallbackReason)
{
    const QString address = webSocket.serverHost().value_or(QString());
    const bool addressKnown = !address.isEmpty();
    QString main;
    // An unset probe result does not equal false, so a probe that never ran falls through to the
    // error keys. The probe message only has to exist; its text is not shown.
    if (webSocket.lastProbeReachable() == std::optional<bool>(false) && webSocket.probeMessage()) {
        main = addressKnown ? messages.diagnosticCannotConnectIp(address) : messages.diagnosticCannotConnectDevice();
    } else {
        QString key = webSocket.lastErrorKey().value_or(QString());
        // An empty key counts as no key here and below, so an error key that is set but blank
        // still gives way to the fallback.
        if (key.isEmpty())
            key = fallbackReason.value_or(QString());
        if (key.isEmpty())
            key = QStringLiteral("wsErrorConnectionFailed");
        const QString reason = _translateErrorKey(messages, key);
        main = addressKnown ? messages.diagnosticConnectionFailedWithReasonAndIp(reason, address)
                            : messages.diagnosticConnectionFailedWithReason(reason);
    }
    return main + u'\n' + messages.retryCount(webSocket.reconnectAttempts(), kMaxRetries);
}

QString ConnectionDiagnosticUtils::_translateErrorKey(const S &messages, const QString &text)
{
    using Getter = QString (S::*)() const;
    // The table is built once but holds member pointers, not texts, so a later call in another
    // language still reads from the messages it was given.
    static const std::pair<const char16_t *, Getter> table[] = {
        {u"wsErrorConnectionTimeout", &S::wsErrorConnectionTimeout},
        {u"wsErrorDeviceServiceNotStarted", &S::wsErrorDeviceServiceNotStarted},
        {u"wsErrorDeviceServiceAbnormal", &S::wsErrorDeviceServiceAbnormal},
        {u"wsErrorDeviceUnreachable", &S::wsErrorDeviceUnreachable},
        {u"wsErrorNetworkUnreachable", &S::wsErrorNetworkUnreachable},
        {u"wsErrorConnectionInterrupted", &S::wsErrorConnectionInterrupted},
        {u"wsErrorConnectionDisconnected", &S::wsErrorConnectionDisconnected},
        {u"wsErrorNetworkResourceConflict", &S::wsErrorNetworkResourceConflict},
        {u"wsErrorNetworkConfigAbnormal", &S::wsErrorNetworkConfigAbnormal},
        {u"wsErrorNetworkError", &S::wsErrorNetworkError},
        {u"wsErrorConnectionFailed", &S::wsErrorConnectionFailed},
        {u"wsErrorStoppedRetrying", &S::wsErrorStoppedRetrying},
        {u"wsErrorRetryLimitReached", &S::wsErrorRetryLimitReached},
        {u"wsErrorDifferentSubnet", &S::wsErrorDifferentSubnet},
        {u"wsErrorCannotConnectIp", &S::wsErrorCannotConnectIp},
    };
    for (const auto &[key, getter] : table) {
        if (text == QStringView(key))
            return (messages.*getter)();
    }
    return text;
}

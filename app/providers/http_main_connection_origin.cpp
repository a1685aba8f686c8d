/*
 * Names the origins of a connection, tells automatic from manual ones, and carries out the cancel
 * step of the cancellation handle.
 */
#include "providers/http_main_connection_origin.h"

#include "providers/http_main_connection_cancellation_handle.h"

QString httpMainConnectionOriginName(HttpMainConnectionOrigin origin)
{
    switch (origin) {
    case HttpMainConnectionOrigin::startupAuto: return QStringLiteral("startupAuto");
    case HttpMainConnectionOrigin::resumeAuto: return QStringLiteral("resumeAuto");
    case HttpMainConnectionOrigin::restartAuto: return QStringLiteral("restartAuto");
    case HttpMainConnectionOrigin::recoveryAuto: return QStringLiteral("recoveryAuto");
    case HttpMainConnectionOrigin::manualReconnect: return QStringLiteral("manualReconnect");
    case HttpMainConnectionOrigin::manualDeviceList: return QStringLiteral("manualDeviceList");
    case HttpMainConnectionOrigin::manualIp: return QStringLiteral("manualIp");
    case HttpMainConnectionOrigin::qrScanner: return QStringLiteral("qrScanner");
    }
    // A value outside the enum gets a null name, and toString then ends at the dot.
    return QString();
}

QString toString(HttpMainConnectionOrigin origin)
{
    return QStringLiteral("HttpMainConnectionOrigin.") + httpMainConnectionOriginName(origin);
}

// An origin added to the enum counts as not automatic until it is listed here.
bool isAutomaticOrigin(HttpMainConnectionOrigin origin)
{
    return origin == HttpMainConnectionOrigin::startupAuto || origin == HttpMainConnectionOrigin::resumeAuto
        || origin == HttpMainConnectionOrigin::restartAuto || origin == HttpMainConnectionOrigin::recoveryAuto;
}

void HttpMainConnectionCancellationHandle::cancel(const QString &reason)
{
    // The first call wins: later reasons are dropped and the signal goes out at most once.
    if (m_cancelled)
        return;
    m_cancelled = true;
    // Stored before the signal so that slots can read it. An empty reason is kept as none.
    m_reason = reason.isEmpty() ? std::nullopt : std::optional<QString>(reason);
    Q_EMIT cancelled(reason);
}

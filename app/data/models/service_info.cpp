/*
 * Turns an address into a player record and a record into one line of log-style text.
 */
#include "data/models/service_info.h"

#include "core/utils/optional_text.h"

ServiceInfo ServiceInfo::fromAddress(const QString &address, const QString &name, qint64 port)
{
    // Fields not named here keep their defaults: type is kServiceType, isOnline is true and
    // lastSeen is the moment of the call. A port of 0 is stored as 0; effectivePort() turns it
    // into 5000.
    return ServiceInfo{.name = name, .hostName = address, .address = address, .port = port};
}

std::optional<QString> ServiceInfo::trimmedSn() const
{
    return trimmedNonBlank(sn);
}

QString ServiceInfo::toString() const
{
    return QStringLiteral("Name: ") + name + QStringLiteral(", Type: ") + type + QStringLiteral(", HostName: ") + hostName
        + QStringLiteral(", Address: ") + address + QStringLiteral(", Port: ") + QString::number(port)
        + QStringLiteral(", Model: ") + model.value_or(QStringLiteral("null")) + QStringLiteral(", Sn: ")
        + sn.value_or(QStringLiteral("null")) + QStringLiteral(", Online: ")
        + (isOnline ? QStringLiteral("true") : QStringLiteral("false"));
}

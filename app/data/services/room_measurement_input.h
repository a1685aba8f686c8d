#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>


// One recording input (route) as the recording channel describes it.
class RoomMeasurementInput {
public:
    // Never fails: missing keys give their defaults; a flag is set only by the boolean true.
    static RoomMeasurementInput fromMap(const QVariantMap &map);

    QString routeKey;
    QString name;
    QString type = QStringLiteral("unknown");
    bool builtIn = false;
    bool external = false;
    bool usb = false;
    bool bluetooth = false;
    bool umik1 = false;

    bool operator==(const RoomMeasurementInput &) const = default;
};

#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <memory>

namespace devicesim {

class DeviceSimulator;

// The player's own screen as the app drives it: keys, display page, standby, the text-input
// requests of its input fields, and the switch that routes its input method to the app.
struct SimRemote {
    QStringList keys;          // "direction:up", "system:back", in order of arrival
    QString display = QStringLiteral("player");
    bool standby = false;
    bool interceptInput = false;
    // Text-input requests by id; a poll hands out those after the client's cursor.
    struct InputRequest {
        QString requestId;
        QString fieldToken;
        int fieldRevision = 1;
        QString currentText;
        QString claimedBy;
        QString submittedText;
        bool closed = false;
        qint64 cursor = 0;
    };
    QList<InputRequest> inputs;
    qint64 nextCursor = 1;
    // Registered controllers only; the poll of an unknown client is refused as the device does.
    bool requireConnection = false;

    InputRequest &addInputRequest(const QString &requestId, const QString &currentText = QString());
};

std::shared_ptr<SimRemote> installRemoteRoutes(DeviceSimulator &sim);

} // namespace devicesim

#include "sim_legacy_routes.h"

#include "device_simulator.h"

#include <QtCore/QTimer>
#include <QtWebSockets/QWebSocket>

namespace devicesim {

void DeviceSimulator::closeWebSocketSessions(QWebSocketProtocol::CloseCode code)
{
    // The sessions leave the list through their own disconnected handler.
    const QList<QWebSocket *> sessions = m_sockets;
    for (QWebSocket *socket : sessions)
        socket->close(code);
}

void installLegacyRoutes(DeviceSimulator &sim)
{
    sim.route("GET", QStringLiteral("/device/restartApp"), [&sim](const RecordedRequest &) {
        ++sim.m_restartAppRequests;
        // The app goes down after it answered.
        QTimer::singleShot(0, &sim, [&sim] { sim.closeWebSocketSessions(QWebSocketProtocol::CloseCodeGoingAway); });
        return HttpAnswer::json(R"({"code":200,"message":"restarting"})");
    });
}

} // namespace devicesim

/*
 * Scripts the player's side of the WebSocket: one class reads each incoming text message, counts
 * the known requests and broadcasts a reply according to its current mode, the other accepts TCP
 * connections and leaves them unanswered. Modes and reply fields are read when a message arrives,
 * so a change affects later requests only.
 */
#include "sim_ws_behaviour.h"

#include "device_simulator.h"
#include "sim_json_instance.h"

#include <QtNetwork/QTcpSocket>

#include <nlohmann/json.hpp>

namespace devicesim {

SimWebSocketBehaviour::SimWebSocketBehaviour(DeviceSimulator *sim, QObject *parent)
    : QObject(parent)
    , m_sim(sim)
{
    connect(sim, &DeviceSimulator::webSocketMessage, this, &SimWebSocketBehaviour::onMessage);
}

void SimWebSocketBehaviour::setProductInfoFields(const QString &senderPlatform, const QString &latencyProfile, int protocolVersion)
{
    m_senderPlatform = senderPlatform;
    m_latencyProfile = latencyProfile;
    m_protocolVersion = protocolVersion;
}

// Needs no instance, so the expected text can be built elsewhere with the same code.
QString SimWebSocketBehaviour::productInfoReply(const QString &senderPlatform, const QString &latencyProfile, int protocolVersion)
{
    nlohmann::ordered_json j;
    j["type"] = "device_product_info";
    j["schema_version"] = 1;
    j["screen_mirroring"] = {{"sender_platform", senderPlatform.toStdString()},
                             {"receiver_latency_profile", latencyProfile.toStdString()},
                             {"protocol_version", protocolVersion}};
    return QString::fromStdString(j.dump());
}

void SimWebSocketBehaviour::onMessage(const QString &text)
{
    nlohmann::ordered_json j;
    try {
        j = parseJsonText(text.toStdString());
    } catch (const std::exception &) {
        return;
    }
    // The type is checked before it is read, since get<std::string>() throws on any other JSON
    // type.
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
        return;
    const std::string type = j["type"].get<std::string>();
    if (type == "ping") {
        // Counted before the silent check, so requests that get no answer still show in the
        // counters.
        ++m_pings;
        if (!m_silent)
            m_sim->broadcast(QStringLiteral("{\"type\":\"pong\"}"));
    } else if (type == "get_device_product_info") {
        ++m_productInfoRequests;
        if (m_silent || m_productInfo == ProductInfo::Off)
            return;
        // Still valid JSON, but the schema version is a string, the platform is empty and the
        // latency profile is absent.
        if (m_productInfo == ProductInfo::Malformed)
            m_sim->broadcast(QStringLiteral(R"({"type":"device_product_info","schema_version":"1","screen_mirroring":{"sender_platform":"","protocol_version":0}})"));
        else
            m_sim->broadcast(productInfoReply(m_senderPlatform, m_latencyProfile, m_protocolVersion));
    }
}

SimStalledWebSocketListener::SimStalledWebSocketListener(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied until it
        // returns null.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            // Entries are never removed, so connections() also counts sockets the peer has closed
            // since.
            m_sockets.append(socket);
        }
    });
}

// False when the server can't listen there, for example because the port is taken.
bool SimStalledWebSocketListener::listen(const QHostAddress &address, quint16 port)
{
    return m_server.listen(address, port);
}

} // namespace devicesim

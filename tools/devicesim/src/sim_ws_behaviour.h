#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>

#include <QtCore/QList>

class QTcpSocket;

namespace devicesim {

class DeviceSimulator;

// How the player answers on its WebSocket: pongs, product info, scripted pushes.
class SimWebSocketBehaviour : public QObject {
    Q_OBJECT
public:
    enum class ProductInfo { On, Off, Malformed };

    explicit SimWebSocketBehaviour(DeviceSimulator *sim, QObject *parent = nullptr);

    // A silent player answers nothing at all, pings included.
    void setSilent(bool silent) { m_silent = silent; }
    void setProductInfo(ProductInfo mode) { m_productInfo = mode; }
    void setProductInfoFields(const QString &senderPlatform, const QString &latencyProfile, int protocolVersion);

    int pingsReceived() const { return m_pings; }
    int productInfoRequests() const { return m_productInfoRequests; }

    static QString productInfoReply(const QString &senderPlatform, const QString &latencyProfile, int protocolVersion);

private:
    void onMessage(const QString &text);

    DeviceSimulator *m_sim;
    bool m_silent = false;
    ProductInfo m_productInfo = ProductInfo::On;
    QString m_senderPlatform = QStringLiteral("GStreamer");
    QString m_latencyProfile = QStringLiteral("Low_Latency");
    int m_protocolVersion = 2;
    int m_pings = 0;
    int m_productInfoRequests = 0;
};

// Accepts TCP on the WebSocket port and never answers the opening handshake.
class SimStalledWebSocketListener : public QObject {
    Q_OBJECT
public:
    explicit SimStalledWebSocketListener(QObject *parent = nullptr);
    bool listen(const QHostAddress &address, quint16 port);
    int connections() const { return int(m_sockets.size()); }

private:
    QTcpServer m_server;
    QList<QTcpSocket *> m_sockets;
};

} // namespace devicesim

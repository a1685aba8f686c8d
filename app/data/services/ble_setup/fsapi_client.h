#pragma once

#include "data/services/ble_setup/fsapi_protocol.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QObject>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

class FsapiPendingRequest;

// Sends FSAPI request frames over the link and matches each reply to its request by frame id.
// Frames with id 0 are the DAC's notifications, emitted as `notification`.
class FsapiClient : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRequestTimeout{10000};
    using SendCallback = std::function<QCoro::Task<>(QByteArray frame)>;

    explicit FsapiClient(QObject *parent = nullptr);
    ~FsapiClient() override;

    void setSendCallback(SendCallback callback) { sendCallback = std::move(callback); }
    // The limit each request gets after its write (tests shorten it).
    void setRequestTimeout(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }

    // The parsed reply. Throws FsapiException ("发送回调未设置", "发送请求失败", "连接已断开")
    // or TimeoutException ("请求超时 frameId=" + id).
    QCoro::Task<FsapiResponse> sendRequest(QByteArray frame);
    // One value from the link.
    void handleResponse(const QByteArray &bytes);
    // Fails every open request with "连接已断开".
    void clearPendingRequests();
    void dispose();
    bool isDisposed() const { return m_disposed; }
    int pendingCount() const { return int(pendingRequests.size()); }

    SendCallback sendCallback;

Q_SIGNALS:
    // The notification stream; nothing is kept when nobody listens.
    void notification(const FsapiResponse &record);

private:
    void _handleNotification(const FsapiResponse &record);

    QHash<int, std::shared_ptr<FsapiPendingRequest>> pendingRequests;
    std::chrono::milliseconds m_requestTimeout = kRequestTimeout;
    bool m_disposed = false;
};

#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <chrono>
#include <optional>

// Asks a player whose HTTP service answers but whose WebSocket keeps failing to restart its
// app, and carries the reachability changes the legacy provider reacts to.
class DeviceReachabilityService : public QObject {
    Q_OBJECT

public:
    struct Timings {
        std::chrono::milliseconds connect{5000};
        std::chrono::milliseconds responseHead{5000};
    };

    static DeviceReachabilityService &instance();
    explicit DeviceReachabilityService(QObject *parent = nullptr);

    void setTimings(const Timings &timings) { m_timings = timings; }

    void stopMonitoring();
    // True when the player answered GET /device/restartApp on port 5000 with a 2xx status.
    QCoro::Task<bool> restartDeviceService(QString ip);

    static constexpr quint16 kDevicePort = 5000;

Q_SIGNALS:
    // The reachability stream: true when the monitored device became reachable.
    void reachabilityChanged(bool reachable);

private:
    std::optional<QString> m_target;
    Timings m_timings;
};

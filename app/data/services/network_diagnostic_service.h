#pragma once

#include "data/models/service_info.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <chrono>
#include <optional>

struct NetworkDiagnosticResult {
    bool success = false;
    QString step;
    QString message;
    std::optional<QVariantMap> data;

    QString toString() const;
};

// Checks step by step why the app cannot reach a device: the computer's own network,
// TCP connects to the device address (three, timed), and the service port.
class NetworkDiagnosticService {
public:
    struct Timings {
        std::chrono::milliseconds pingLimit{2000};
        std::chrono::milliseconds pingPause{500};
        std::chrono::milliseconds portLimit{3000};
    };

    static NetworkDiagnosticService &instance();

    void setTimings(const Timings &timings) { m_timings = timings; }

    QCoro::Task<QList<NetworkDiagnosticResult>> runFullDiagnostic(ServiceInfo device);
    QCoro::Task<NetworkDiagnosticResult> checkLocalNetwork(QString deviceAddress = QString());
    QCoro::Task<NetworkDiagnosticResult> checkIpConnectivity(QString address, qint64 port);
    QCoro::Task<NetworkDiagnosticResult> checkPortAndProtocol(QString address, qint64 port);

private:
    Timings m_timings;
};

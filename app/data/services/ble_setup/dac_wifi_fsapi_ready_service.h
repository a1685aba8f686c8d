#pragma once

#include "data/models/service_info.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class DacNetRemoteClient;

// Where a freshly set-up DAC answered its control protocol. The certificate fingerprint is the
// one its HTTPS endpoint presented (none over HTTP): the first contact with the DAC is where
// the app learns it.
struct DacWifiFsapiReadyResult {
    QString host;
    int port = 0;
    QString scheme;
    std::optional<QByteArray> certificateFingerprint;
};

// The DAC discovery the set-up uses: the DACs announced on the network within the limit.
using DacSetupDiscover = std::function<QCoro::Task<QList<ServiceInfo>>(std::chrono::milliseconds limit)>;

// Every wait of the readiness check; tests shorten them.
struct DacWifiFsapiReadyTimings {
    std::chrono::milliseconds deadline{20000};
    std::chrono::milliseconds headStart{2000};
    std::chrono::milliseconds discovery{1800};
    std::chrono::milliseconds pause{2000};
    std::chrono::milliseconds session{2000};
};

// Waits until a DAC that just joined the Wi-Fi answers a netRemote session on the network, at
// the address it reported over Bluetooth LE or among the DACs discovery finds. Never throws.
class DacWifiFsapiReadyService {
public:
    using Timings = DacWifiFsapiReadyTimings;
    using Clock = std::function<qint64()>;

    DacWifiFsapiReadyService(const DacNetRemoteClient *client, DacSetupDiscover discover, Timings timings = Timings());
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // The address, port and scheme at which the DAC answered, or none after the deadline.
    QCoro::Task<std::optional<DacWifiFsapiReadyResult>> waitUntilReady(std::optional<QString> host, QString bluetoothName) const;

    // A leading "Control" (8 characters or more) dropped when a maker word follows it; none for
    // an empty result.
    static std::optional<QString> _normalizeName(const QString &name);
    // The devices at the host first, then those matching the name, then the rest, each group in
    // discovery order; discovery order when there is neither.
    static QList<ServiceInfo> _prioritizeDevices(const QList<ServiceInfo> &devices, const std::optional<QString> &host,
                                                 const std::optional<QString> &wantedName);
    static bool _matchesName(const ServiceInfo &device, const std::optional<QString> &wantedName);
    static bool _isLikelyDacDiscoveryCandidate(const ServiceInfo &device);

private:
    QCoro::Task<QList<ServiceInfo>> _discoverDevices() const;
    QCoro::Task<std::optional<DacWifiFsapiReadyResult>> _tryCreateSession(QString host, int port) const;
    qint64 now() const;

    const DacNetRemoteClient *m_client;
    DacSetupDiscover m_discover;
    Timings m_timings;
    Clock m_clock;
};

/*
 * Polls the network until a DAC opens a control session or the deadline passes. Each round of
 * waitUntilReady runs a discovery, sorts the finds so the likeliest come first, and tries a
 * session at each plausible one, then at the reported host directly. Failed discoveries and
 * sessions are logged and turned into empty results, so the loop simply goes on to the next try.
 * The first session that opens decides the answer.
 */
#include "data/services/ble_setup/dac_wifi_fsapi_ready_service.h"

#include "core/utils/app_logger.h"
#include "core/utils/error_text.h"
#include "core/utils/monotonic_clock.h"
#include "data/services/dac_netremote_client.h"
#include "data/services/dac_netremote_session.h"

#include <QCoro/QCoroTimer>

#include <algorithm>

namespace {

const QString kTag = QStringLiteral("DacWifiFsapiReadyService");
const QString kFsapiPath = QStringLiteral("/fsapi");

// Lower-casing comes after _normalizeName, whose prefix test is case-sensitive and would miss
// "control".
std::optional<QString> normalizedLower(const QString &text)
{
    const std::optional<QString> normalized = DacWifiFsapiReadyService::_normalizeName(text);
    if (!normalized)
        return std::nullopt;
    return normalized->toLower();
}

bool overlaps(const QString &a, const QString &b) { return a == b || a.contains(b) || b.contains(a); }

} // namespace

DacWifiFsapiReadyService::DacWifiFsapiReadyService(const DacNetRemoteClient *client, DacSetupDiscover discover, Timings timings)
    : m_client(client)
    , m_discover(std::move(discover))
    , m_timings(timings)
{
}

// Only the deadline arithmetic follows a clock given through setClock; the sleeps still run on
// real timers.
qint64 DacWifiFsapiReadyService::now() const { return m_clock ? m_clock() : MonotonicClock::elapsedMilliseconds(); }

std::optional<QString> DacWifiFsapiReadyService::_normalizeName(const QString &name)
{
    QString text = name.trimmed();
    // "Control" has 7 characters, so a size of 8 guarantees something after it. "Control DAC-R4"
    // becomes "DAC-R4", while "Control Room" stays whole because "Room" is no maker word.
    if (text.startsWith(QLatin1String("Control")) && text.size() >= 8) {
        const QString rest = text.mid(7).trimmed();
        if (rest.startsWith(QLatin1String("Velmora")) || rest.startsWith(QLatin1String("DAC")))
            text = rest;
    }
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool DacWifiFsapiReadyService::_matchesName(const ServiceInfo &device, const std::optional<QString> &wantedName)
{
    // wantedName must already be normalized and lower-case. An empty one is refused because every
    // text contains the empty text, and every device would match.
    if (!wantedName || wantedName->isEmpty())
        return false;
    if (const auto name = normalizedLower(device.name); name && overlaps(*name, *wantedName))
        return true;
    if (const auto model = normalizedLower(device.model.value_or(QString())); model && overlaps(*model, *wantedName))
        return true;
    return false;
}

// Admits a DAC whose announced name has nothing in common with its Bluetooth name; without it such
// a device would be skipped when its address is not the host.
bool DacWifiFsapiReadyService::_isLikelyDacDiscoveryCandidate(const ServiceInfo &device)
{
    const QString name = normalizedLower(device.name).value_or(QString());
    const QString model = normalizedLower(device.model.value_or(QString())).value_or(QString());
    return name.contains(QLatin1String("dac")) || model.contains(QLatin1String("dac"))
        || name.contains(QLatin1String("velmora wifi"));
}

QList<ServiceInfo> DacWifiFsapiReadyService::_prioritizeDevices(const QList<ServiceInfo> &devices, const std::optional<QString> &host,
                                                                const std::optional<QString> &wantedName)
{
    if (!host && !wantedName)
        return devices;
    QList<ServiceInfo> atHost;
    QList<ServiceInfo> named;
    QList<ServiceInfo> rest;
    for (const ServiceInfo &device : devices) {
        // The host is compared exactly, so the caller must pass it trimmed. A device that fits
        // both host and name lands only in the host group and is not tried twice from this list.
        if (host && device.address.trimmed() == *host)
            atHost.append(device);
        else if (_matchesName(device, wantedName))
            named.append(device);
        else
            rest.append(device);
    }
    return atHost + named + rest;
}

QCoro::Task<QList<ServiceInfo>> DacWifiFsapiReadyService::_discoverDevices() const
{
    if (!m_discover)
        co_return QList<ServiceInfo>();
    try {
        QList<ServiceInfo> found = co_await m_discover(m_timings.discovery);
        co_return found;
    } catch (const std::exception &e) {
        AppLogger::warning(QStringLiteral("DAC发现失败: ") + errorText(e), kTag);
    }
    co_return QList<ServiceInfo>();
}

QCoro::Task<std::optional<DacWifiFsapiReadyResult>> DacWifiFsapiReadyService::_tryCreateSession(QString host, int port) const
{
    // A null client selects the shared instance.
    const DacNetRemoteClient &client = m_client ? *m_client : DacNetRemoteClient::instance();
    DacNetRemoteCallOptions options;
    options.timeout = m_timings.session;
    std::optional<DacWifiFsapiReadyResult> result;
    try {
        const DacNetRemoteSession session = co_await client.createSessionEndpoint(kFsapiPath, host, port, options);
        // The result reports the session's own host, port and scheme rather than the arguments
        // tried, and copies them out because the session ends with this block.
        result = DacWifiFsapiReadyResult{session.host, session.port, session.scheme, session.certificateFingerprint};
    } catch (const std::exception &e) {
        AppLogger::info(QStringLiteral("DAC尚未就绪 ") + host + u':' + QString::number(port) + QStringLiteral(": ") + errorText(e), kTag);
    }
    if (result)
        AppLogger::info(QStringLiteral("DAC已就绪: ") + result->scheme + QStringLiteral("://") + result->host + u':' + QString::number(result->port), kTag);
    co_return result;
}

QCoro::Task<std::optional<DacWifiFsapiReadyResult>> DacWifiFsapiReadyService::waitUntilReady(std::optional<QString> host,
                                                                                            QString bluetoothName) const
{
    // The deadline is fixed before the head start, so that wait counts against it: with the
    // defaults, 2000 of the 20000 ms are gone before the first discovery.
    const qint64 deadline = now() + m_timings.deadline.count();
    if (host) {
        host = host->trimmed();
        if (host->isEmpty())
            host.reset();
    }
    // Normalize first, then lower-case, to give the form _matchesName expects.
    std::optional<QString> wantedName = _normalizeName(bluetoothName);
    if (wantedName)
        wantedName = wantedName->toLower();

    // The head start is cut to the time left and never falls below zero.
    const qint64 headStart = std::min<qint64>(m_timings.headStart.count(), std::max<qint64>(0, deadline - now()));
    if (headStart > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(headStart));

    // The deadline is checked between rounds, so a round that has begun tries all its devices
    // before the time is looked at again.
    while (now() < deadline) {
        const QList<ServiceInfo> discovered = co_await _discoverDevices();
        const QList<ServiceInfo> ordered = _prioritizeDevices(discovered, host, wantedName);
        for (const ServiceInfo &device : ordered) {
            const QString address = device.address.trimmed();
            if (address.isEmpty())
                continue;
            const bool atHost = host && address == *host;
            // Unrelated devices on the network are passed over, so no session timeout is spent on
            // them.
            if (!atHost && !_matchesName(device, wantedName) && !_isLikelyDacDiscoveryCandidate(device))
                continue;
            // An announcement without a positive port is tried on 80.
            const int port = device.port > 0 ? int(device.port) : 80;
            std::optional<DacWifiFsapiReadyResult> ready = co_await _tryCreateSession(address, port);
            if (ready)
                co_return ready;
        }
        // Covers a DAC that already answers at its reported address but has not shown up in
        // discovery.
        if (host) {
            std::optional<DacWifiFsapiReadyResult> ready = co_await _tryCreateSession(*host, 80);
            if (ready)
                co_return ready;
        }
        const qint64 left = deadline - now();
        if (left <= 0)
            break;
        // The last pause is shortened to the time left: with 700 ms remaining it sleeps 700, not
        // 2000, and the loop condition then ends the wait.
        co_await QCoro::sleepFor(std::chrono::milliseconds(std::min<qint64>(m_timings.pause.count(), left)));
    }
    AppLogger::warning(QStringLiteral("等待DAC就绪超时"), kTag);
    co_return std::nullopt;
}

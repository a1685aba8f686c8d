/*
 * Fetches what the connected device can do and keeps the last confirmed answer in
 * m_serviceCapabilities. Callers with the same address and endpoint generation share one request:
 * _loadServiceCapabilities registers a SharedProbe, _performServiceCapabilitiesProbe sends the
 * request and judges the reply, and waitShared hands the outcome to those who joined. A reply
 * counts if the device, the endpoint and m_capabilitiesGeneration are the same as when the request
 * left, so _resetServiceCapabilities has to run before a new device is published. A confirmed
 * reply may also correct the name and serial number of the device.
 */
#include "providers/mdns_device_provider.h"

#include "providers/mdns_device_provider_p.h"

#include "core/utils/async_once.h"
#include "core/utils/coro_copy.h"
#include "core/utils/error_text.h"
#include "core/utils/flag_text.h"
#include "core/utils/preferences_utils.h"

using namespace mdnsprovider;

namespace {

// Absent versions are written as "null", which keeps them apart from an empty text or a zero.
QString summaryLine(const ServiceCapabilities &c)
{
    return cat(QStringLiteral("[MdnsDeviceProvider] 服务能力集: protocol="),
               c.protocolVersion ? QString::number(*c.protocolVersion) : QStringLiteral("null"), QStringLiteral(", version="),
               c.serviceVersion.value_or(QStringLiteral("null")), QStringLiteral(", httpControl="), flagText(c.supportsHttpControl()),
               QStringLiteral(", httpProgress="), flagText(c.supportsHttpProgress()), QStringLiteral(", httpScanProgress="),
               flagText(c.supportsHttpScanProgress()), QStringLiteral(", httpCurrentPlaying="), flagText(c.supportsHttpCurrentPlaying()),
               QStringLiteral(", httpCurrentPlaylistRemoveV1="), flagText(c.supportsHttpCurrentPlaylistRemoveV1()),
               QStringLiteral(", httpEditSongInformationV1="), flagText(c.supportsHttpEditSongInformationV1()),
               QStringLiteral(", httpNowPlayingV2="), flagText(c.supportsHttpNowPlayingV2()),
               QStringLiteral(", httpPlayerDisplayTransientArtLyricsV1="), flagText(c.supportsHttpPlayerDisplayTransientArtLyricsV1()),
               QStringLiteral(", httpAlbumSummaryV1="), flagText(c.supportsHttpAlbumSummaryV1()), QStringLiteral(", httpArtistSummaryV1="),
               flagText(c.supportsHttpArtistSummaryV1()), QStringLiteral(", remoteWs="), flagText(c.supportsRemoteWebSocketSession()),
               QStringLiteral(", globalWsRequired="), flagText(c.requiresGlobalWebSocket()));
}

// A reply needs three things: status available, a body, and code 1 or 200. A body with code 500 is
// handled like a failed probe, so capabilities confirmed earlier stay in place.
bool isConfirmed(const ServiceCapabilitiesProbeResult &result)
{
    return result.status == ServiceCapabilitiesProbeStatus::available && result.capabilities
        && (result.capabilities->code == 1 || result.capabilities->code == 200);
}

QCoro::Task<ServiceCapabilitiesProbeResult> waitShared(std::shared_ptr<SharedProbe> probe)
{
    // The aliasing shared_ptr points at done but owns the whole probe, so the probe outlives this
    // wait even after the provider has dropped it.
    co_await awaitCompletion(std::shared_ptr<AsyncOnce>(probe, &probe->done));
    if (probe->error)
        std::rethrow_exception(probe->error);
    co_return copyOf(probe->result);
}

} // namespace

QCoro::Task<ServiceCapabilitiesProbeResult> MdnsDeviceProvider::resolveServiceCapabilities(bool forceRefresh)
{
    if (!forceRefresh && m_serviceCapabilities)
        co_return ServiceCapabilitiesProbeResult::available(*m_serviceCapabilities);
    // forceRefresh also sets the failure rule: a forced call that fails reports the failure
    // instead of the older cached set.
    const ServiceCapabilitiesProbeResult result = co_await _loadServiceCapabilities(!forceRefresh);
    co_return result;
}

// nullopt means there is nothing to join: no probe is running, no device is set, or the probe was
// started for another address or endpoint generation.
std::optional<QCoro::Task<ServiceCapabilitiesProbeResult>> MdnsDeviceProvider::runningCapabilitiesProbeForCurrentDevice()
{
    if (!m_capabilitiesProbeInFlight || !m_currentDevice || m_capabilitiesProbeAddress != m_currentDevice->address
        || m_capabilitiesProbeEndpointGeneration != api().http().deviceEndpointGeneration())
        return std::nullopt;
    return waitShared(m_capabilitiesProbeInFlight);
}

QCoro::Task<bool> MdnsDeviceProvider::awaitRunningCapabilitiesProbe(std::chrono::milliseconds bound)
{
    if (m_serviceCapabilities)
        co_return true;
    if (!m_capabilitiesProbeInFlight || !m_currentDevice || m_capabilitiesProbeAddress != m_currentDevice->address
        || m_capabilitiesProbeEndpointGeneration != api().http().deviceEndpointGeneration())
        co_return false;
    const std::shared_ptr<SharedProbe> probe = m_capabilitiesProbeInFlight;
    QPointer<MdnsDeviceProvider> self(this);
    // A finished probe will not signal again, so waiting on it would use up the whole bound. A
    // zero or negative bound turns the call into a plain check.
    if (!probe->done.isDone() && bound.count() > 0)
        co_await qCoro(&probe->done, &AsyncOnce::finished, bound);
    co_return self && m_serviceCapabilities.has_value();
}

QCoro::Task<> MdnsDeviceProvider::_refreshServiceCapabilities()
{
    co_await _loadServiceCapabilities(true);
}

QCoro::Task<ServiceCapabilitiesProbeResult> MdnsDeviceProvider::_loadServiceCapabilities(bool allowCachedOnFailure)
{
    if (!m_currentDevice)
        co_return ServiceCapabilitiesProbeResult::failed();
    // These three values are taken before the first await; they tell later whether the reply still
    // belongs to the current connection.
    const int capabilitiesGeneration = m_capabilitiesGeneration;
    const QString address = m_currentDevice->address;
    const int endpointGeneration = api().http().deviceEndpointGeneration();
    if (std::shared_ptr<SharedProbe> running = m_capabilitiesProbeInFlight;
        running && m_capabilitiesProbeAddress == address && m_capabilitiesProbeEndpointGeneration == endpointGeneration) {
        if (allowCachedOnFailure || !running->allowsCachedOnFailure) {
            const ServiceCapabilitiesProbeResult shared = co_await waitShared(running);
            co_return shared;
        }
        // A strict caller never takes the cached fallback of a lenient probe: wait, then ask again.
        QPointer<MdnsDeviceProvider> self(this);
        // An error of the lenient probe is dropped here, because the strict caller gets its answer
        // from the call it makes next.
        try {
            co_await waitShared(running);
        } catch (...) {
        }
        if (!self)
            co_return ServiceCapabilitiesProbeResult::failed();
        // The call starts over and reads device and endpoint again. If several strict callers
        // waited, the first to resume registers a probe that the others can join.
        const ServiceCapabilitiesProbeResult fresh = co_await _loadServiceCapabilities(false);
        co_return fresh;
    }
    auto probe = std::make_shared<SharedProbe>();
    probe->allowsCachedOnFailure = allowCachedOnFailure;
    // The slot is filled before the await below; otherwise a caller arriving meanwhile would send
    // a second request.
    m_capabilitiesProbeInFlight = probe;
    m_capabilitiesProbeAddress = address;
    m_capabilitiesProbeEndpointGeneration = endpointGeneration;
    QPointer<MdnsDeviceProvider> self(this);
    const ServiceInfo device = *m_currentDevice;
    try {
        probe->result = co_await _performServiceCapabilitiesProbe(allowCachedOnFailure, endpointGeneration, capabilitiesGeneration,
                                                                   address, device);
    } catch (...) {
        probe->error = std::current_exception();
    }
    // A reset or a newer probe may have changed the slot during the await, and a newer entry must
    // stay.
    if (self && m_capabilitiesProbeInFlight == probe) {
        m_capabilitiesProbeInFlight.reset();
        m_capabilitiesProbeAddress.reset();
        m_capabilitiesProbeEndpointGeneration.reset();
    }
    // Waiters are released after the outcome is stored and the slot is cleared. A strict waiter
    // that came back to find this lenient probe still registered would wait on it again. The call
    // is made even if the provider is gone, so that waiters do not hang.
    probe->done.finish();
    if (probe->error)
        std::rethrow_exception(probe->error);
    co_return copyOf(probe->result);
}

QCoro::Task<ServiceCapabilitiesProbeResult> MdnsDeviceProvider::_performServiceCapabilitiesProbe(bool allowCachedOnFailure,
                                                                                               int endpointGeneration,
                                                                                               int capabilitiesGeneration,
                                                                                               QString address, ServiceInfo device)
{
    QPointer<MdnsDeviceProvider> self(this);
    ServiceCapabilitiesProbeResult result;
    QString failure;
    bool threw = false;
    try {
        result = co_await api().connection().probeServiceCapabilities();
    } catch (const std::exception &error) {
        failure = errorText(error);
        threw = true;
    }
    if (!self)
        co_return ServiceCapabilitiesProbeResult::failed();
    // The generation catches what address and identity cannot: after a disconnect and a reconnect
    // to the same device both of those match, but the counter has moved on.
    const bool stale = m_isDisposed || !m_currentDevice || m_currentDevice->address != address || !_isSameIdentity(*m_currentDevice, device)
        || m_capabilitiesGeneration != capabilitiesGeneration || api().http().deviceEndpointGeneration() != endpointGeneration;
    if (!threw && stale) {
        logInfo(QStringLiteral("[MdnsDeviceProvider] 丢弃过期的服务能力集响应"));
        co_return ServiceCapabilitiesProbeResult::failed();
    }
    if (!threw && isConfirmed(result)) {
        m_serviceCapabilities = result.capabilities;
        m_lastCapabilitiesProbe = result;
        logInfo(summaryLine(*result.capabilities));
        try {
            _refreshDeviceIdentityViaHttp(*result.capabilities);
        } catch (const std::exception &error) {
            failure = errorText(error);
            threw = true;
        }
        if (!threw) {
            _notify();
            co_return result;
        }
    }
    // Unlike a failed request this is a definite answer, so an older confirmed set is dropped as
    // well.
    if (!threw && result.status == ServiceCapabilitiesProbeStatus::unsupported) {
        m_serviceCapabilities.reset();
        m_lastCapabilitiesProbe = result;
        logInfo(QStringLiteral("[MdnsDeviceProvider] 服务能力接口不受支持，按旧固件处理"));
        co_return result;
    }
    if (threw)
        logWarn(cat(QStringLiteral("[MdnsDeviceProvider] 获取服务能力集失败: "), failure));
    else
        logWarn(QStringLiteral("[MdnsDeviceProvider] 未获取到服务能力集，保留已确认能力状态"));
    // m_lastCapabilitiesProbe keeps its value on this path; it turns to failed when no cached set
    // can be returned.
    if (allowCachedOnFailure && m_serviceCapabilities)
        co_return ServiceCapabilitiesProbeResult::available(*m_serviceCapabilities);
    m_lastCapabilitiesProbe = ServiceCapabilitiesProbeResult::failed();
    co_return ServiceCapabilitiesProbeResult::failed();
}

void MdnsDeviceProvider::_resetServiceCapabilities()
{
    // A request already under way is not stopped. The new generation makes its reply stale, and
    // callers already waiting on it still get an outcome.
    ++m_capabilitiesGeneration;
    m_serviceCapabilities.reset();
    m_lastCapabilitiesProbe = ServiceCapabilitiesProbeResult::failed();
    m_capabilitiesProbeInFlight.reset();
    m_capabilitiesProbeAddress.reset();
    m_capabilitiesProbeEndpointGeneration.reset();
}

// Missing, empty and blank values leave the known ones alone. With deviceName " Hall " and no sn,
// the name becomes "Hall" and the serial number stays as it was.
void MdnsDeviceProvider::_refreshDeviceIdentityViaHttp(const ServiceCapabilities &capabilities)
{
    if (!m_currentDevice)
        return;
    const QString name = capabilities.deviceName ? capabilities.deviceName->trimmed() : QString();
    const QString sn = capabilities.sn ? capabilities.sn->trimmed() : QString();
    if (name.isEmpty() && sn.isEmpty())
        return;
    ServiceInfo updated = *m_currentDevice;
    if (!name.isEmpty())
        updated.name = name;
    if (!sn.isEmpty())
        updated.sn = sn;
    if (updated.name == m_currentDevice->name && updated.sn == m_currentDevice->sn) {
        // The serial number is saved even when the record did not change, so the store catches up
        // if it lacks it.
        if (!sn.isEmpty() && m_preferences)
            m_preferences->saveDeviceSn(sn);
        return;
    }
    m_currentDevice = updated;
    api().http().setMdnsDevice(updated);
    if (m_preferences) {
        m_preferences->saveLastConnectedDevice(updated.name, updated.address, int(updated.port), updated.model.value_or(QString()),
                                               updated.sn.value_or(QString()));
        if (!sn.isEmpty())
            m_preferences->saveDeviceSn(sn);
    }
    logInfo(cat(QStringLiteral("[MdnsDeviceProvider] HTTP设备信息已更新: "), updated.name, QStringLiteral(" ("), updated.address,
                QStringLiteral(") sn="), updated.sn.value_or(QString())));
}

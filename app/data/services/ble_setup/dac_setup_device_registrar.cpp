/*
 * Turns what a finished set-up knows about a DAC into one stored record. registerDevice settles
 * the model first, because discovery matching needs it, then the address, port and scheme, and
 * only then writes to the store. Discovery runs only when the caller brings no usable address, so
 * a reported host wins and costs no network wait. The static helpers keep no state and hold the
 * matching and fallback rules.
 */
#include "data/services/ble_setup/dac_setup_device_registrar.h"

#include "core/utils/app_logger.h"
#include "core/utils/error_text.h"

#include <QtCore/QDateTime>

namespace {

const QString kTag = QStringLiteral("DacSetupDeviceRegistrar");

// Qt's contains() is true for an empty argument, so an empty text would overlap everything.
// Callers must rule out empty texts first.
bool overlaps(const QString &a, const QString &b) { return a == b || a.contains(b) || b.contains(a); }

} // namespace

DacSetupDeviceRegistrar::DacSetupDeviceRegistrar(DacDeviceStateStore store, DacSetupDiscover discover)
    : m_store(store)
    , m_discover(std::move(discover))
{
}

QString DacSetupDeviceRegistrar::_normalizeName(const QString &name)
{
    return DacWifiFsapiReadyService::_normalizeName(name).value_or(QString());
}

std::optional<QString> DacSetupDeviceRegistrar::_readUsableAddress(const std::optional<QString> &address)
{
    if (!address)
        return std::nullopt;
    const QString trimmed = address->trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("0.0.0.0"))
        return std::nullopt;
    return trimmed;
}

QString DacSetupDeviceRegistrar::_resolveModel(const QString &deviceModel, const QString &bluetoothName)
{
    const QString given = deviceModel.trimmed().toUpper();
    if (!given.isEmpty())
        return given;
    // Order matters: the longer codes stand before the short ones they contain. "Velmora R4Pro"
    // upper-cased holds both "R4PRO" and "R4"; with "R4" first it would resolve to DAC-R4 instead
    // of DAC-R4PRO.
    static const std::pair<const char *, const char *> kTable[] = {
        {"R4PLUS", "DAC-R4PLUS"}, {"R4PRO", "DAC-R4PRO"}, {"R6PRO", "DAC-R6PRO"},
        {"R4", "DAC-R4"},         {"R6", "DAC-R6"},       {"R2", "DAC-R2"},
    };
    const QString upper = bluetoothName.toUpper();
    for (const auto &[code, model] : kTable) {
        if (upper.contains(QLatin1String(code)))
            return QString::fromLatin1(model);
    }
    return kDefaultModel;
}

QString DacSetupDeviceRegistrar::_resolveName(const QString &bluetoothName, const QString &model)
{
    const QString name = _normalizeName(bluetoothName);
    // The model stands in for a blank advertised name, so the saved entry still has something to
    // show.
    return name.isEmpty() ? model : name;
}

QString DacSetupDeviceRegistrar::_normalizeMatchText(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed().toLower();
}

std::optional<ServiceInfo> DacSetupDeviceRegistrar::_pickDiscoveredDevice(const QList<ServiceInfo> &devices, const QString &model,
                                                                          const QString &bluetoothName)
{
    // Both wanted texts are lower-cased here because the device texts are too, and overlaps() is
    // case-sensitive.
    const QString wantedModel = model.trimmed().toLower();
    const QString wantedName = _normalizeName(bluetoothName).trimmed().toLower();
    QList<ServiceInfo> candidates;
    for (const ServiceInfo &device : devices) {
        const QString name = _normalizeMatchText(device.name);
        const QString deviceModel = _normalizeMatchText(device.model);
        if (!wantedModel.isEmpty()) {
            // The first device in discovery order that matches by model or by name ends the
            // search. An announced "DAC-R4 Kitchen" matches the model "DAC-R4" because the
            // lower-cased name contains it.
            if (!name.isEmpty() && overlaps(name, wantedModel))
                return device;
            if (!deviceModel.isEmpty() && overlaps(deviceModel, wantedModel))
                return device;
        }
        if (!name.isEmpty() && !wantedName.isEmpty() && overlaps(name, wantedName))
            return device;
        if (name.contains(QLatin1String("dac")) || deviceModel.contains(QLatin1String("dac"))
            || name.contains(QLatin1String("velmora wifi")))
            candidates.append(device);
    }
    // A weak match is accepted only when it is unambiguous. With two DAC-like devices and no real
    // match the result is none, since saving the neighbour's address would be worse than saving
    // nothing.
    if (candidates.size() == 1)
        return candidates.constFirst();
    return std::nullopt;
}

// The parameters are taken by value because the coroutine suspends during discovery, and
// references to the caller's temporaries could dangle by then.
QCoro::Task<std::optional<ServiceInfo>> DacSetupDeviceRegistrar::_resolveDiscoveredDevice(QString bluetoothName, QString model,
                                                                                          std::optional<QString> host) const
{
    if (_readUsableAddress(host) || !m_discover)
        co_return std::nullopt;
    QList<ServiceInfo> found;
    try {
        found = co_await m_discover(kDiscoveryLimit);
    } catch (const std::exception &e) {
        // A failed discovery is treated like one that found nothing, so the caller sees a missing
        // address and not an exception.
        AppLogger::warning(QStringLiteral("DAC发现失败: ") + errorText(e), kTag);
        co_return std::nullopt;
    }
    // Devices without a usable address are dropped before matching; otherwise one could win the
    // match, or spoil the single-candidate rule, and still give nothing to save.
    QList<ServiceInfo> usable;
    for (const ServiceInfo &device : found) {
        if (_readUsableAddress(device.address))
            usable.append(device);
    }
    if (usable.isEmpty())
        co_return std::nullopt;
    co_return _pickDiscoveredDevice(usable, model, bluetoothName);
}

QCoro::Task<std::optional<ServiceInfo>> DacSetupDeviceRegistrar::registerDevice(BleScanResult device, std::optional<QString> host,
                                                                                QString deviceModel, std::optional<int> port,
                                                                                std::optional<QString> scheme, QString ssid,
                                                                                std::optional<QByteArray> certificateFingerprint) const
{
    const QString model = _resolveModel(deviceModel, device.name);
    const std::optional<ServiceInfo> discovered = co_await _resolveDiscoveredDevice(device.name, model, host);
    std::optional<QString> address = _readUsableAddress(host);
    if (!address && discovered)
        address = _readUsableAddress(discovered->address);
    if (!address) {
        AppLogger::warning(QStringLiteral("DAC没有可用地址，未保存"), kTag);
        co_return std::nullopt;
    }
    // The caller's port comes first, then the discovered one if it is at least 1, then 443. A
    // usable host without a port therefore gets 443, because discovery was skipped.
    int resolvedPort = 443;
    if (port)
        resolvedPort = *port;
    else if (discovered && discovered->port >= 1)
        resolvedPort = int(discovered->port);
    // A blank scheme counts as not given. Port 80 then implies http, while for other ports the
    // scheme stays unset and is passed to the store that way.
    std::optional<QString> resolvedScheme = scheme;
    if (resolvedScheme && resolvedScheme->trimmed().isEmpty())
        resolvedScheme.reset();
    if (!resolvedScheme && resolvedPort == 80)
        resolvedScheme = QStringLiteral("http");

    ServiceInfo entry{
        .attributes = {},
        .name = _resolveName(device.name, model),
        .type = ServiceInfo::kServiceType,
        .hostName = *address,
        .address = *address,
        .port = resolvedPort,
        .model = model,
        .sn = std::nullopt,
        .lastSeen = QDateTime::currentDateTime(),
        .isOnline = true,
    };
    DacSaveOptions options;
    options.fsapiPath = QStringLiteral("/fsapi");
    options.netRemoteScheme = resolvedScheme;
    options.bleRemoteId = device.remoteId;
    options.bluetoothName = device.name;
    options.ssid = ssid;
    if (!m_store.saveConfiguredDevice(entry, options)) {
        AppLogger::warning(QStringLiteral("DAC保存失败: ") + m_store.lastError().value_or(QString()), kTag);
        co_return std::nullopt;
    }
    // Runs only after the entry itself was saved. An absent or empty fingerprint skips the call,
    // so this step leaves a stored one alone.
    if (certificateFingerprint && !certificateFingerprint->isEmpty())
        m_store.saveCertificateFingerprint(entry, QString::fromLatin1(*certificateFingerprint));
    AppLogger::info(QStringLiteral("DAC已保存: ") + entry.name + QStringLiteral(" ") + *address + u':' + QString::number(resolvedPort), kTag);
    co_return entry;
}

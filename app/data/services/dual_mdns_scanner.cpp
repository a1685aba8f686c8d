#include "data/services/dual_mdns_scanner.h"

#include "core/utils/log_utils.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QAtomicInteger>
#include <QtCore/QDateTime>
#include <QtCore/QTimer>

#include <algorithm>
#include <exception>

namespace {

QAtomicInteger<quint64> g_lockCounter;

} // namespace

MdnsMulticastLock::MdnsMulticastLock()
{
    const qint64 micros = QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000;
    m_identifier = QStringLiteral("mdns-%1-%2").arg(micros).arg(g_lockCounter.fetchAndAddRelaxed(1) + 1);
}

DualMdnsScanner::DualMdnsScanner(DeviceCallback onDeviceFound, DeviceCallback onDeviceLost, ListCallback onDevicesChanged,
                                 ErrorCallback onPermissionError, QObject *parent)
    : QObject(parent)
    , m_onDeviceFound(std::move(onDeviceFound))
    , m_onDeviceLost(std::move(onDeviceLost))
    , m_onDevicesChanged(std::move(onDevicesChanged))
    , m_onPermissionError(std::move(onPermissionError))
{
    // Child events only schedule a merge; the merge reads both lists itself.
    auto onDevice = [this](const ServiceInfo &) { _scheduleMerge(); };
    auto onList = [this](const QList<ServiceInfo> &) { _scheduleMerge(); };
    const QString type = ServiceInfo::kServiceType;
    m_libraryScanner = std::make_unique<MdnsDeviceScanner>(onDevice, onList, type, onDevice);
    const QString rawType = type.endsWith(QLatin1String(".local")) ? type : type + QStringLiteral(".local");
    m_multicastScanner = std::make_unique<CustomMdnsScanner>(onDevice, onDevice, onList, rawType);
}

DualMdnsScanner::~DualMdnsScanner()
{
    cancelTimer(m_mergeTimer);
    cancelTimer(m_autoStopTimer);
    ++m_scanGeneration;
    m_isScanning = false;
    m_activeGeneration.reset();
}

void DualMdnsScanner::cancelTimer(QTimer *&timer)
{
    if (timer) {
        timer->stop();
        timer->deleteLater();
        timer = nullptr;
    }
}

bool DualMdnsScanner::_isPermissionError(const QString &error)
{
    const QString lower = error.toLower();
    for (const char *needle : {"errno = 65", "no route to host", "permission denied", "local network", "bonjour", "permission"}) {
        if (lower.contains(QLatin1String(needle)))
            return true;
    }
    return false;
}

std::optional<QString> DualMdnsScanner::_deviceKey(const ServiceInfo &record)
{
    const QString sn = record.sn.value_or(QString()).trimmed();
    if (!sn.isEmpty())
        return QStringLiteral("sn:") + sn;
    const QString address = record.address.trimmed();
    if (!address.isEmpty())
        return QStringLiteral("ip:") + address;
    return std::nullopt;
}

ServiceInfo DualMdnsScanner::_mergeDeviceInfo(const ServiceInfo &existing, const ServiceInfo &incoming)
{
    const bool incomingNewer = incoming.lastSeen > existing.lastSeen;
    const ServiceInfo &newer = incomingNewer ? incoming : existing;
    const ServiceInfo &older = incomingNewer ? existing : incoming;
    auto text = [](const QString &a, const QString &b) { return a.isEmpty() ? b : a; };
    return ServiceInfo{
        .attributes = newer.attributes.isEmpty() ? older.attributes : newer.attributes,
        .name = text(newer.name, older.name),
        .type = text(newer.type, older.type),
        .hostName = text(newer.hostName, older.hostName),
        .address = text(newer.address, older.address),
        .port = newer.port != 0 ? newer.port : older.port,
        .model = newer.model ? newer.model : older.model,
        .sn = newer.sn ? newer.sn : older.sn,
        .lastSeen = std::max(newer.lastSeen, older.lastSeen),
        .isOnline = newer.isOnline || older.isOnline,
    };
}

void DualMdnsScanner::_addOrMergeDevice(MergeMap &map, const ServiceInfo &record)
{
    const auto key = _deviceKey(record);
    if (!key)
        return;
    auto findKey = [&map](const QString &k) {
        return std::find_if(map.begin(), map.end(), [&k](const auto &e) { return e.first == k; });
    };
    auto findAddress = [&map](const QString &address) {
        return std::find_if(map.begin(), map.end(), [&address](const auto &e) { return e.second.address == address; });
    };
    const bool hasSn = !record.sn.value_or(QString()).trimmed().isEmpty();
    if (hasSn) {
        ServiceInfo merged = record;
        auto it = findKey(*key);
        if (it != map.end()) {
            merged = _mergeDeviceInfo(it->second, record);
            it->second = merged;
            return;
        }
        if (!record.address.isEmpty()) {
            auto byAddress = findAddress(record.address);
            if (byAddress != map.end()) {
                merged = _mergeDeviceInfo(byAddress->second, record);
                map.erase(byAddress);
            }
        }
        map.emplace_back(*key, merged);
        return;
    }
    auto byAddress = findAddress(record.address);
    if (byAddress != map.end()) {
        byAddress->second = _mergeDeviceInfo(byAddress->second, record);
        return;
    }
    auto it = findKey(*key);
    if (it != map.end())
        it->second = record;
    else
        map.emplace_back(*key, record);
}

bool DualMdnsScanner::_hasDeviceListChanged(const MergeMap &before, const MergeMap &after)
{
    if (before.size() != after.size())
        return true;
    for (const auto &[key, b] : after) {
        const auto it = std::find_if(before.begin(), before.end(), [&key = key](const auto &e) { return e.first == key; });
        if (it == before.end())
            return true;
        const ServiceInfo &a = it->second;
        if (a.isOnline != b.isOnline || a.address != b.address || a.name != b.name || a.port != b.port || a.hostName != b.hostName
            || a.model != b.model || a.sn != b.sn || a.attributes != b.attributes)
            return true;
    }
    return false;
}

DualMdnsScanner::MergeMap DualMdnsScanner::mergeLists(const QList<ServiceInfo> &library, const QList<ServiceInfo> &raw)
{
    MergeMap map;
    for (const ServiceInfo &r : library) {
        if (!r.address.isEmpty())
            _addOrMergeDevice(map, r);
    }
    for (const ServiceInfo &r : raw) {
        if (_deviceKey(r) && !r.address.isEmpty())
            _addOrMergeDevice(map, r);
    }
    return map;
}

QCoro::Task<> DualMdnsScanner::waitForTail(quint64 ticket)
{
    QPointer<DualMdnsScanner> self(this);
    while (self && m_doneTicket < ticket)
        co_await qCoro(this, &DualMdnsScanner::lifecycleStepEnded);
}

QCoro::Task<> DualMdnsScanner::_enqueueLifecycle(std::function<QCoro::Task<>()> step)
{
    QPointer<DualMdnsScanner> self(this);
    const quint64 ticket = ++m_nextTicket;
    co_await waitForTail(ticket - 1);
    if (!self)
        co_return;
    std::exception_ptr failure;
    try {
        co_await step();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        m_doneTicket = ticket;
        Q_EMIT lifecycleStepEnded();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> DualMdnsScanner::startScanning()
{
    if (m_isScanning) {
        co_await waitForTail(m_nextTicket);
        co_return;
    }
    const int generation = ++m_scanGeneration;
    m_isScanning = true;
    m_activeGeneration.reset();
    m_merged.clear();
    m_mergedList.clear();
    co_await _enqueueLifecycle([this, generation]() { return _startScanning(generation); });
}

QCoro::Task<> DualMdnsScanner::stopScanning()
{
    ++m_scanGeneration;
    m_isScanning = false;
    m_activeGeneration.reset();
    cancelTimer(m_mergeTimer);
    cancelTimer(m_autoStopTimer);
    co_await _enqueueLifecycle([this]() { return _stopScanning(); });
}

void DualMdnsScanner::dispose()
{
    cancelTimer(m_mergeTimer);
    cancelTimer(m_autoStopTimer);
    stopScanning();
}

QCoro::Task<> DualMdnsScanner::_stopChildScanners()
{
    try {
        auto a = m_libraryScanner->stopScanning();
        auto b = m_multicastScanner->stopScanning();
        co_await a;
        co_await b;
    } catch (const std::exception &e) {
        LogUtils::w(QStringLiteral("[DualMdnsScanner] 子扫描器清理异常: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> DualMdnsScanner::_startScanning(int generation)
{
    QPointer<DualMdnsScanner> self(this);
    if (!m_isScanning || generation != m_scanGeneration)
        co_return;
    m_activeGeneration = generation;

    std::optional<MdnsSocketError> error;
    auto library = m_libraryScanner->startScanning();
    auto raw = m_multicastScanner->startScanning();
    try {
        co_await library;
    } catch (const MdnsSocketError &e) {
        error = e;
    }
    try {
        co_await raw;
    } catch (const MdnsSocketError &e) {
        if (!error)
            error = e;
    }
    if (!self)
        co_return;

    if (!error) {
        m_lastStartFailure.clear();
        m_startFailureRepeated = false;
        if (m_isScanning && generation == m_scanGeneration) {
            _mergeDevices(generation);
            cancelTimer(m_autoStopTimer);
            m_autoStopTimer = new QTimer(this);
            m_autoStopTimer->setSingleShot(true);
            connect(m_autoStopTimer, &QTimer::timeout, this, [this, generation] {
                if (_isCurrentActiveGeneration(generation))
                    stopScanning();
            });
            m_autoStopTimer->start(m_timings.autoStop);
        }
        co_return;
    }

    // Detail of the failure its caller reports.
    LogUtils::i(QStringLiteral("[DualMdnsScanner] 启动扫描失败: ") + error->toString());
    m_startFailureRepeated = error->message == m_lastStartFailure;
    m_lastStartFailure = error->message;
    co_await _stopChildScanners();
    if (!self)
        co_return;
    m_merged.clear();
    m_mergedList.clear();
    if (generation != m_scanGeneration)
        co_return;
    m_isScanning = false;
    m_activeGeneration.reset();
    if (m_onPermissionError && _isPermissionError(error->toString()))
        m_onPermissionError(error->toString());
    throw *error;
}

QCoro::Task<> DualMdnsScanner::_stopScanning()
{
    co_await _stopChildScanners();
    m_merged.clear();
    m_mergedList.clear();
}

bool DualMdnsScanner::_isCurrentActiveGeneration(int generation) const
{
    return m_isScanning && generation == m_scanGeneration && m_activeGeneration == generation;
}

bool DualMdnsScanner::_hasUnlistedDevice() const
{
    const MergeMap now = mergeLists(m_libraryScanner->discoveredDevices(), m_multicastScanner->discoveredDevices());
    // Listed already: by its key, or at its address (a first answer without a serial number).
    return std::any_of(now.begin(), now.end(), [this](const auto &entry) {
        return std::none_of(m_merged.begin(), m_merged.end(), [&entry](const auto &e) {
            return e.first == entry.first || (!entry.second.address.isEmpty() && e.second.address == entry.second.address);
        });
    });
}

void DualMdnsScanner::_scheduleMerge()
{
    if (!m_activeGeneration || !_isCurrentActiveGeneration(*m_activeGeneration))
        return;
    // A device that is not listed yet is listed in the next turn of the event loop, as soon as a
    // scanner holds its first complete answer; later answers are merged into its row after the delay.
    const std::chrono::milliseconds delay = _hasUnlistedDevice() ? std::chrono::milliseconds(0) : m_timings.mergeDelay;
    if (m_mergeTimer) {
        if (delay.count() == 0 && m_mergeTimer->interval() != 0)
            m_mergeTimer->start(delay);
        return;
    }
    const int generation = *m_activeGeneration;
    m_mergeTimer = new QTimer(this);
    m_mergeTimer->setSingleShot(true);
    connect(m_mergeTimer, &QTimer::timeout, this, [this, generation] {
        cancelTimer(m_mergeTimer);
        _mergeDevices(generation);
    });
    m_mergeTimer->start(delay);
}

void DualMdnsScanner::_mergeDevices(int generation)
{
    if (!_isCurrentActiveGeneration(generation))
        return;
    const MergeMap before = m_merged;
    MergeMap after = mergeLists(m_libraryScanner->discoveredDevices(), m_multicastScanner->discoveredDevices());
    auto has = [](const MergeMap &m, const QString &k) {
        return std::any_of(m.begin(), m.end(), [&k](const auto &e) { return e.first == k; });
    };
    const bool changed = _hasDeviceListChanged(before, after);
    m_merged = after;
    m_mergedList.clear();
    for (const auto &e : m_merged)
        m_mergedList.append(e.second);
    std::stable_sort(m_mergedList.begin(), m_mergedList.end(),
                     [](const ServiceInfo &a, const ServiceInfo &b) { return a.lastSeen > b.lastSeen; });
    // Callbacks last: a callback may stop the scan.
    for (const auto &e : after) {
        if (!has(before, e.first) && m_onDeviceFound)
            m_onDeviceFound(e.second);
    }
    for (const auto &e : before) {
        if (!has(after, e.first) && m_onDeviceLost)
            m_onDeviceLost(e.second);
    }
    if (changed) {
        LogUtils::i(QStringLiteral("[DualMdnsScanner] 设备合并完成，共 %1 个设备").arg(m_mergedList.size()));
        if (m_onDevicesChanged)
            m_onDevicesChanged(m_mergedList);
    }
}

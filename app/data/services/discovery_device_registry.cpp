#include "data/services/discovery_device_registry.h"

#include <algorithm>

QString DiscoveryDeviceRegistry::endpointKey(const ServiceInfo &record)
{
    return record.address.trimmed() + QLatin1Char(':') + QString::number(record.port);
}

QString DiscoveryDeviceRegistry::identityKey(const ServiceInfo &record)
{
    const QString sn = record.sn.value_or(QString()).trimmed();
    if (!sn.isEmpty())
        return QStringLiteral("sn:") + sn.toUpper();
    return QStringLiteral("endpoint:") + endpointKey(record);
}

QString DiscoveryDeviceRegistry::_sessionDeviceKey(const ServiceInfo &record)
{
    return identityKey(record) + QLatin1Char('|') + endpointKey(record);
}

int DiscoveryDeviceRegistry::indexOf(const std::vector<Entry> &map, const QString &key)
{
    for (size_t i = 0; i < map.size(); ++i) {
        if (map[i].first == key)
            return int(i);
    }
    return -1;
}

bool DiscoveryDeviceRegistry::removeKey(std::vector<Entry> &map, const QString &key)
{
    const int i = indexOf(map, key);
    if (i < 0)
        return false;
    map.erase(map.begin() + i);
    return true;
}

void DiscoveryDeviceRegistry::remember(const ServiceInfo &record)
{
    const QString key = identityKey(record);
    removeKey(m_candidates, key);
    m_candidates.emplace_back(key, record);
    while (int(m_candidates.size()) > maxCandidates)
        m_candidates.erase(m_candidates.begin());
}

void DiscoveryDeviceRegistry::rememberAll(const QList<ServiceInfo> &records)
{
    for (const ServiceInfo &r : records)
        remember(r);
}

int DiscoveryDeviceRegistry::beginSession(const QList<ServiceInfo> &records)
{
    rememberAll(records);
    m_verified.clear();
    m_discoveredInSession.clear();
    return ++m_sessionId;
}

void DiscoveryDeviceRegistry::invalidateSession()
{
    m_verified.clear();
    m_discoveredInSession.clear();
    ++m_sessionId;
}

bool DiscoveryDeviceRegistry::rememberDiscovered(int session, const ServiceInfo &record)
{
    if (session != m_sessionId)
        return false;
    const QString identity = identityKey(record);
    const QString endpoint = endpointKey(record);
    bool displacedVerified = false;
    const auto snapshot = m_candidates;
    for (const Entry &candidate : snapshot) {
        // Another identity now answers at this address and port: the old one is gone.
        if (candidate.first != identity && endpointKey(candidate.second) == endpoint) {
            removeKey(m_candidates, candidate.first);
            displacedVerified |= removeKey(m_verified, candidate.first);
            m_discoveredInSession.remove(_sessionDeviceKey(candidate.second));
        }
    }
    remember(record);
    m_discoveredInSession.insert(_sessionDeviceKey(record));
    return displacedVerified;
}

bool DiscoveryDeviceRegistry::recordVerified(int session, ServiceInfo record)
{
    if (session != m_sessionId || !isLatestCandidate(record))
        return false;
    record.isOnline = true;
    record.lastSeen = QDateTime::currentDateTime();
    remember(record);
    const QString key = identityKey(record);
    const int i = indexOf(m_verified, key);
    if (i >= 0)
        m_verified[size_t(i)].second = record;
    else
        m_verified.emplace_back(key, record);
    return true;
}

bool DiscoveryDeviceRegistry::removeVerified(int session, const ServiceInfo &record)
{
    if (session != m_sessionId)
        return false;
    const QString key = identityKey(record);
    const int i = indexOf(m_verified, key);
    if (i < 0 || endpointKey(m_verified[size_t(i)].second) != endpointKey(record))
        return false;
    m_verified.erase(m_verified.begin() + i);
    return true;
}

bool DiscoveryDeviceRegistry::discardCandidate(int session, const ServiceInfo &record)
{
    if (session != m_sessionId || !isLatestCandidate(record))
        return false;
    const QString key = identityKey(record);
    removeKey(m_candidates, key);
    m_discoveredInSession.remove(_sessionDeviceKey(record));
    return removeKey(m_verified, key);
}

bool DiscoveryDeviceRegistry::isLatestCandidate(const ServiceInfo &record) const
{
    const int i = indexOf(m_candidates, identityKey(record));
    return i >= 0 && endpointKey(m_candidates[size_t(i)].second) == endpointKey(record);
}

bool DiscoveryDeviceRegistry::wasDiscoveredInSession(int session, const ServiceInfo &record) const
{
    return session == m_sessionId && m_discoveredInSession.contains(_sessionDeviceKey(record));
}

std::optional<QString> DiscoveryDeviceRegistry::verifiedEndpoint(int session, const ServiceInfo &record) const
{
    if (session != m_sessionId)
        return std::nullopt;
    const int i = indexOf(m_verified, identityKey(record));
    if (i < 0)
        return std::nullopt;
    return endpointKey(m_verified[size_t(i)].second);
}

QList<ServiceInfo> DiscoveryDeviceRegistry::verifiedDevices() const
{
    QList<ServiceInfo> out;
    for (const Entry &e : m_verified)
        out.append(e.second);
    std::stable_sort(out.begin(), out.end(), [](const ServiceInfo &a, const ServiceInfo &b) { return a.lastSeen > b.lastSeen; });
    return out;
}

QList<ServiceInfo> DiscoveryDeviceRegistry::candidates() const
{
    QList<ServiceInfo> out;
    for (const Entry &e : m_candidates)
        out.append(e.second);
    return out;
}

#pragma once

#include "data/models/service_info.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>
#include <vector>

// What discovery has offered (candidates by identity), what was verified reachable in the
// current session, and which identity-and-endpoint pairs the session discovered.
// Per-session operations take the session number their caller read; an old one does nothing.
class DiscoveryDeviceRegistry {
public:
    static constexpr int maxCandidates = 64;

    static QString endpointKey(const ServiceInfo &record);
    static QString identityKey(const ServiceInfo &record);

    int sessionId() const { return m_sessionId; }

    void remember(const ServiceInfo &record);
    void rememberAll(const QList<ServiceInfo> &records);
    int beginSession(const QList<ServiceInfo> &records);
    void invalidateSession();
    bool rememberDiscovered(int session, const ServiceInfo &record);
    bool recordVerified(int session, ServiceInfo record);
    bool removeVerified(int session, const ServiceInfo &record);
    bool discardCandidate(int session, const ServiceInfo &record);
    bool isLatestCandidate(const ServiceInfo &record) const;
    bool wasDiscoveredInSession(int session, const ServiceInfo &record) const;
    std::optional<QString> verifiedEndpoint(int session, const ServiceInfo &record) const;
    QList<ServiceInfo> verifiedDevices() const;
    QList<ServiceInfo> candidates() const;

private:
    using Entry = std::pair<QString, ServiceInfo>;
    static QString _sessionDeviceKey(const ServiceInfo &record);
    static int indexOf(const std::vector<Entry> &map, const QString &key);
    static bool removeKey(std::vector<Entry> &map, const QString &key);

    // Insertion-ordered maps, oldest first.
    std::vector<Entry> m_candidates;
    std::vector<Entry> m_verified;
    QSet<QString> m_discoveredInSession;
    int m_sessionId = 0;
};

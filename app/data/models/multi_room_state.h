#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// One device that the connected device knows for room linking, as the device reports it.
// Created only by its JSON reader; the reader never fails (unreadable values take defaults).
struct MultiRoomPeer {
    QString deviceId;
    QString name;
    QString host;
    qint64 port = 0;
    qint64 protocolVersion = 0;
    bool selected = false;
    bool ready = false;
    // -1..100; -1: the device did not report it.
    qint64 volumePercent = -1;
    QString lastError;

    static MultiRoomPeer fromJson(const nlohmann::ordered_json &json);

    // May be offered for a group: an id, an address and a port, protocol 6 and no fault.
    bool isSelectable() const;
    // Selectable and ready for synchronised playback.
    bool isJoinable() const { return ready && isSelectable(); }
};

// The room-link state of the connected device, as every room-link reply carries it.
struct MultiRoomState {
    // Bit 0: the leader may stop the session.
    static constexpr qint64 kStopAction = qint64(1);
    // Bit 40: the group and member volumes may be set.
    static constexpr qint64 kVolumeAction = qint64(1) << 40;

    bool available = false;
    bool featureEnabled = false;
    // 0 none, 1 leader, 2 follower.
    qint64 role = 0;
    QString activeSessionId;
    // 0..100.
    qint64 groupVolumePercent = 0;
    qint64 controlActions = 0;
    QList<MultiRoomPeer> peers;

    static MultiRoomState fromJson(const nlohmann::ordered_json &json);

    QList<MultiRoomPeer> selectedPeers() const;
    // In list order, without repeats.
    QStringList selectedPeerIds() const;
    // The same count of ids, each of a in b (the order does not count).
    static bool sameIdSet(const QStringList &a, const QStringList &b);
    bool hasActiveSession() const { return !activeSessionId.trimmed().isEmpty(); }
    bool isActiveLeader() const { return hasActiveSession() && role == 1; }
    bool isActiveFollower() const { return hasActiveSession() && role == 2; }
    std::optional<MultiRoomPeer> peerById(const QString &id) const;
};

// The coercions of the room-link records, public for their tests.
namespace MultiRoomJson {
QString text(const nlohmann::ordered_json &object, const char *key);
qint64 integer(const nlohmann::ordered_json &object, const char *key);
bool boolean(const nlohmann::ordered_json &object, const char *key);
qint64 volumePercent(const nlohmann::ordered_json &object, const char *key);
} // namespace MultiRoomJson

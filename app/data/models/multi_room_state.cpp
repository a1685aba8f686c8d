#include "data/models/multi_room_state.h"

#include "data/models/json_value_readers.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using Json = nlohmann::ordered_json;

namespace {

constexpr auto valueOf = &StrictJson::present;

} // namespace

namespace MultiRoomJson {

QString text(const Json &object, const char *key)
{
    return JsonValueReaders::_readString(valueOf(object, key));
}

qint64 integer(const Json &object, const char *key)
{
    return JsonValueReaders::_asInt(valueOf(object, key));
}

bool boolean(const Json &object, const char *key)
{
    return JsonValueReaders::_readBool(valueOf(object, key));
}

qint64 volumePercent(const Json &object, const char *key)
{
    const Json *value = valueOf(object, key);
    if (!value)
        return -1;
    qint64 percent = -1;
    if (value->is_number_float())
        percent = JsonValueReaders::truncateReal(value->get<double>());
    else if (value->is_number_unsigned())
        percent = qint64(std::min<quint64>(value->get<quint64>(), 1000));
    else if (value->is_number_integer())
        percent = value->get<qint64>();
    else
        percent = JsonValueReaders::parseInteger(JsonValueReaders::textForm(*value)).value_or(-1);
    return std::clamp<qint64>(percent, -1, 100);
}

} // namespace MultiRoomJson

MultiRoomPeer MultiRoomPeer::fromJson(const Json &json)
{
    using namespace MultiRoomJson;
    MultiRoomPeer peer;
    peer.deviceId = text(json, "deviceId");
    peer.name = text(json, "name");
    peer.host = text(json, "host");
    peer.port = integer(json, "port");
    peer.protocolVersion = integer(json, "protocolVersion");
    peer.selected = boolean(json, "selected");
    peer.ready = boolean(json, "ready");
    peer.volumePercent = MultiRoomJson::volumePercent(json, "volumePercent");
    peer.lastError = text(json, "lastError");
    return peer;
}

bool MultiRoomPeer::isSelectable() const
{
    return !deviceId.trimmed().isEmpty() && !host.trimmed().isEmpty() && port > 0 && protocolVersion == 6
           && lastError.trimmed().isEmpty();
}

MultiRoomState MultiRoomState::fromJson(const Json &json)
{
    using namespace MultiRoomJson;
    MultiRoomState state;
    if (const Json *peers = valueOf(json, "peers"); peers && peers->is_array()) {
        for (const Json &element : *peers)
            if (element.is_object())
                state.peers.append(MultiRoomPeer::fromJson(element));
    }
    state.available = boolean(json, "available");
    state.featureEnabled = boolean(json, "featureEnabled");
    state.role = integer(json, "role");
    state.activeSessionId = text(json, "activeSessionId");
    state.groupVolumePercent = std::clamp<qint64>(integer(json, "groupVolumePercent"), 0, 100);
    state.controlActions = integer(json, "controlActions");
    return state;
}

QList<MultiRoomPeer> MultiRoomState::selectedPeers() const
{
    QList<MultiRoomPeer> out;
    for (const MultiRoomPeer &peer : peers)
        if (peer.selected)
            out.append(peer);
    return out;
}

QStringList MultiRoomState::selectedPeerIds() const
{
    QStringList out;
    for (const MultiRoomPeer &peer : peers)
        if (peer.selected && !out.contains(peer.deviceId))
            out.append(peer.deviceId);
    return out;
}

bool MultiRoomState::sameIdSet(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (const QString &id : a)
        if (!b.contains(id))
            return false;
    return true;
}

std::optional<MultiRoomPeer> MultiRoomState::peerById(const QString &id) const
{
    for (const MultiRoomPeer &peer : peers)
        if (peer.deviceId == id)
            return peer;
    return std::nullopt;
}

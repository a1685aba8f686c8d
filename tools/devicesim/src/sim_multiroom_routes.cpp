#include "sim_multiroom_routes.h"

#include "device_simulator.h"
#include "sim_json_instance.h"

#include <QtCore/QTimer>

#include <algorithm>

namespace devicesim {

namespace {

using Json = nlohmann::ordered_json;

// Owns the state for the player's life; found again by multiRoom().
class MultiRoomHolder : public QObject {
public:
    explicit MultiRoomHolder(QObject *parent)
        : QObject(parent)
    {
        setObjectName(QStringLiteral("devicesim_multiroom"));
    }
    std::shared_ptr<SimMultiRoom> state = std::make_shared<SimMultiRoom>();
};

QByteArray dump(const Json &j)
{
    return QByteArray::fromStdString(j.dump());
}

HttpAnswer answerWith(const SimMultiRoom &room, const DeviceSimulator &self, const QString &path)
{
    if (const auto refusal = room.refusals.constFind(path); refusal != room.refusals.cend())
        return HttpAnswer::json(dump(Json{{"code", 0}, {"message", refusal->toStdString()}, {"data", nullptr}}));
    const Json state = room.stateJson(self);
    Json reply{{"code", 200}, {"message", "success"}, {"data", state}};
    switch (room.shape) {
    case SimMultiRoom::Shape::object:
        break;
    case SimMultiRoom::Shape::dataAsText:
        reply["data"] = state.dump();
        break;
    case SimMultiRoom::Shape::codeAsText:
        reply["code"] = "200";
        break;
    case SimMultiRoom::Shape::bodyAsText:
        return HttpAnswer::json(dump(Json(reply.dump())));
    case SimMultiRoom::Shape::nonObjectData:
        reply["data"] = Json::array({state});
        break;
    }
    return HttpAnswer::json(dump(reply));
}

// Runs a change now or after the room's delay.
void later(DeviceSimulator &sim, const std::shared_ptr<SimMultiRoom> &room, std::function<void()> change)
{
    if (room->applyDelayMs <= 0) {
        change();
        return;
    }
    QTimer::singleShot(room->applyDelayMs, &sim, std::move(change));
}

std::optional<Json> bodyObject(const RecordedRequest &request)
{
    Json body = parseJsonOrDiscarded(request.body);
    if (body.is_discarded() || !body.is_object())
        return std::nullopt;
    return body;
}

HttpAnswer badRequest(const char *message)
{
    return HttpAnswer::json(dump(Json{{"code", 400}, {"message", message}, {"data", nullptr}}));
}

int percentOf(const Json &value)
{
    return value.is_number() ? std::clamp(int(value.get<double>()), 0, 100) : -1;
}

void install(DeviceSimulator &sim, const std::shared_ptr<SimMultiRoom> &room)
{
    DeviceSimulator *self = &sim;
    sim.route("GET", QStringLiteral("/multiroom/state"), [self, room](const RecordedRequest &request) {
        return answerWith(*room, *self, request.path);
    });
    sim.route("POST", QStringLiteral("/multiroom/refresh"), [self, room](const RecordedRequest &request) {
        return answerWith(*room, *self, request.path);
    });
    sim.route("POST", QStringLiteral("/multiroom/members"), [self, room](const RecordedRequest &request) {
        if (room->refusals.contains(request.path))
            return answerWith(*room, *self, request.path);
        const std::optional<Json> body = bodyObject(request);
        if (!body || !body->contains("deviceIds") || !(*body)["deviceIds"].is_array())
            return badRequest("deviceIds is required");
        QStringList ids;
        for (const Json &id : (*body)["deviceIds"]) {
            if (!id.is_string())
                return badRequest("deviceIds must be texts");
            const QString text = QString::fromStdString(id.get<std::string>());
            const SimMultiRoom::Peer *peer = room->peer(text);
            if (!peer || peer->protocolVersion != 6 || !peer->lastError.isEmpty())
                return HttpAnswer::json(dump(Json{{"code", 0}, {"message", "设备不可联动"}, {"data", room->stateJson(*self)}}));
            ids.append(text);
        }
        const HttpAnswer answer = answerWith(*room, *self, request.path);
        later(*self, room, [self, room, ids] { room->applyMembers(*self, ids); });
        return answer;
    });
    sim.route("POST", QStringLiteral("/multiroom/stop"), [self, room](const RecordedRequest &request) {
        const HttpAnswer answer = answerWith(*room, *self, request.path);
        if (!room->refusals.contains(request.path))
            later(*self, room, [self, room] { room->applyMembers(*self, {}); });
        return answer;
    });
    sim.route("POST", QStringLiteral("/multiroom/volume"), [self, room](const RecordedRequest &request) {
        if (room->refusals.contains(request.path))
            return answerWith(*room, *self, request.path);
        const std::optional<Json> body = bodyObject(request);
        const int percent = body ? percentOf(body->value("volumePercent", Json())) : -1;
        if (percent < 0)
            return badRequest("volumePercent is required");
        const HttpAnswer answer = answerWith(*room, *self, request.path);
        later(*self, room, [room, percent] {
            // The members move by the same step as the group.
            const int step = percent - room->groupVolumePercent;
            room->groupVolumePercent = percent;
            for (SimMultiRoom::Peer &peer : room->peers)
                if (peer.selected && peer.volumePercent >= 0)
                    peer.volumePercent = std::clamp(peer.volumePercent + step, 0, 100);
        });
        return answer;
    });
    sim.route("POST", QStringLiteral("/multiroom/peer-volume"), [self, room](const RecordedRequest &request) {
        if (room->refusals.contains(request.path))
            return answerWith(*room, *self, request.path);
        const std::optional<Json> body = bodyObject(request);
        const int percent = body ? percentOf(body->value("volumePercent", Json())) : -1;
        const Json id = body ? body->value("deviceId", Json()) : Json();
        if (percent < 0 || !id.is_string())
            return badRequest("deviceId and volumePercent are required");
        const QString deviceId = QString::fromStdString(id.get<std::string>());
        const SimMultiRoom::Peer *peer = room->peer(deviceId);
        if (!peer || !peer->selected)
            return HttpAnswer::json(dump(Json{{"code", 0}, {"message", "设备未联动"}, {"data", room->stateJson(*self)}}));
        const HttpAnswer answer = answerWith(*room, *self, request.path);
        later(*self, room, [room, deviceId, percent] {
            // A peer that does not report its volume keeps not reporting it.
            if (SimMultiRoom::Peer *target = room->peer(deviceId); target && target->volumePercent >= 0)
                target->volumePercent = percent;
        });
        return answer;
    });
}

} // namespace

SimMultiRoom::Peer *SimMultiRoom::peer(const QString &deviceId)
{
    for (Peer &p : peers)
        if (p.deviceId == deviceId)
            return &p;
    return nullptr;
}

Json SimMultiRoom::stateJson(const DeviceSimulator &self) const
{
    Json list = Json::array();
    if (listSelf)
        list.push_back(Json{{"deviceId", self.config().sn.toStdString()},
                            {"name", self.config().name.toStdString()},
                            {"host", self.config().address.toString().toStdString()},
                            {"port", self.config().httpPort},
                            {"protocolVersion", 6},
                            {"lastSeenElapsedMs", 0},
                            {"selected", false},
                            {"ready", true},
                            {"clockOffsetNs", 0},
                            {"roundTripNs", 0},
                            {"driftMs", 0},
                            {"volumePercent", groupVolumePercent},
                            {"lastError", ""}});
    for (const Peer &p : peers) {
        Json peer{{"deviceId", p.deviceId.toStdString()},
                  {"name", p.name.toStdString()},
                  {"host", p.host.toStdString()},
                  {"port", p.port},
                  {"protocolVersion", p.protocolVersion},
                  {"lastSeenElapsedMs", 1200},
                  {"selected", p.selected},
                  {"ready", p.ready},
                  {"clockOffsetNs", 41000},
                  {"roundTripNs", 830000},
                  {"driftMs", 0},
                  {"lastError", p.lastError.toStdString()}};
        // Firmware that cannot read a peer's volume leaves the key out.
        if (p.volumePercent >= 0)
            peer["volumePercent"] = p.volumePercent;
        list.push_back(peer);
    }
    return Json{{"peers", list},
                {"available", available},
                {"featureEnabled", featureEnabled},
                {"role", role},
                {"activeSessionId", activeSessionId.toStdString()},
                {"leaderName", leaderName.toStdString()},
                {"currentTrackTitle", currentTrackTitle.toStdString()},
                {"statusMessage", ""},
                {"groupVolumePercent", groupVolumePercent},
                {"controlActions", controlActions}};
}

void SimMultiRoom::applyMembers(const DeviceSimulator &self, const QStringList &ids)
{
    const bool grouped = !ids.isEmpty();
    if (grouped && activeSessionId.isEmpty())
        activeSessionId = QStringLiteral("session-") + QString::number(++sessionCounter);
    if (!grouped)
        activeSessionId.clear();
    role = grouped ? 1 : 0;
    leaderName = grouped ? self.config().name : QString();
    for (Peer &p : peers) {
        p.selected = ids.contains(p.deviceId);
        if (!p.simulator)
            continue;
        SimMultiRoom &member = multiRoom(*p.simulator);
        member.role = p.selected ? 2 : 0;
        member.activeSessionId = p.selected ? activeSessionId : QString();
        member.leaderName = p.selected ? self.config().name : QString();
    }
}

SimMultiRoom &multiRoom(DeviceSimulator &sim)
{
    if (auto *holder = sim.findChild<MultiRoomHolder *>(QStringLiteral("devicesim_multiroom"), Qt::FindDirectChildrenOnly))
        return *holder->state;
    auto *holder = new MultiRoomHolder(&sim);
    install(sim, holder->state);
    return *holder->state;
}

} // namespace devicesim

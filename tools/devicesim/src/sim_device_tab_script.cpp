/*
 * Scripts how the simulated player answers a rename and takes its HTTP or WebSocket listener down
 * and up. The first scriptRename wraps the POST handler already routed for the settings command
 * and sets the WebSocket rename callback; both read one holder object owned by the simulator, so
 * later calls only swap its script. The settings routes therefore have to be in place before that
 * first call. Whichever link accepts the rename, the name is applied through the same helper.
 */
#include "sim_device_tab_script.h"

#include "device_simulator.h"
#include "sim_json_instance.h"
#include "sim_settings_routes.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWebSockets/QWebSocketServer>

#include <memory>

namespace devicesim {

namespace {

using Json = nlohmann::ordered_json;

const QString kCommandPath = QStringLiteral("/settings/command");

Json parse(const QByteArray &body) { return parseJsonOrDiscarded(body.toStdString()); }

// An absent or non-string "operate" simply compares unequal. The is_object test must come first,
// because value() throws on anything but an object.
bool isRename(const Json &command)
{
    return command.is_object() && command.value("operate", Json()) == Json("modifyDeviceName");
}

QString nameOf(const Json &command)
{
    // Relies on isRename having accepted the command, so it is an object here. A missing or
    // non-string name becomes an empty string, which both links refuse.
    const Json name = command.value("modifyDeviceName", Json());
    return name.is_string() ? QString::fromStdString(name.get<std::string>()) : QString();
}

QByteArray answer(int code, const char *message, bool data)
{
    Json j;
    j["code"] = code;
    j["message"] = message;
    j["data"] = data;
    return QByteArray::fromStdString(j.dump());
}

// The player takes the name: its settings and the name it gives in its connection replies.
void applyName(DeviceSimulator &sim, const QString &name)
{
    sim.settings().groups["about"]["device_name"] = name.toStdString();
    sim.setIdentity(name, sim.config().model, sim.config().sn);
}

// The script a player follows now; a later scriptRename only changes it.
class RenameScriptHolder : public QObject {
public:
    explicit RenameScriptHolder(QObject *parent)
        : QObject(parent)
    {
        // The class has no Q_OBJECT, so findChild tells it from the simulator's other children by
        // this name alone; it must equal the one scriptRename looks up.
        setObjectName(QStringLiteral("devicesimRenameScript"));
    }
    RenameScript script;
};

} // namespace

void scriptRename(DeviceSimulator &sim, RenameScript next)
{
    if (auto *holder = sim.findChild<RenameScriptHolder *>(QStringLiteral("devicesimRenameScript"), Qt::FindDirectChildrenOnly)) {
        holder->script = next;
        return;
    }
    auto *holder = new RenameScriptHolder(&sim);
    holder->script = next;
    QPointer<RenameScriptHolder> current(holder);
    QPointer<DeviceSimulator> device(&sim);
    // Taken before the route below replaces it. Read later, it would return the new handler, which
    // would then call itself for every other command.
    const SimHttpServer::Handler previous = sim.http().handler("POST", kCommandPath);

    // The HTTP result comes late: the answer's head waits.
    QObject::connect(&sim.http(), &SimHttpServer::requestReceived, &sim, [device, current](const RecordedRequest &r) {
        if (!current)
            return;
        const RenameScript script = current->script;
        if (!device || r.path != kCommandPath || script.answer != RenameScript::Answer::httpResult || script.delayMs <= 0)
            return;
        if (!isRename(parse(r.body)))
            return;
        // The server emits requestReceived before it looks for a fault, so this one meets the very
        // request that caused it, and remaining = 1 uses it up there. The handler still runs at
        // once: with delayMs 300 the name changes immediately and the answer's head follows 300 ms
        // later.
        Fault fault = Fault::delayedHead(script.delayMs);
        fault.remaining = 1;
        device->setFault(kCommandPath, fault);
    });

    sim.route("POST", kCommandPath, [device, previous, current](const RecordedRequest &r) {
        const Json command = parse(r.body);
        const RenameScript script = current ? current->script : RenameScript();
        if (!isRename(command))
            return previous ? previous(r) : HttpAnswer::json(answer(0, "unknown command", false));
        if (!device)
            return HttpAnswer::json(answer(0, "gone", false));
        // Recorded before the outcome is decided, so refused renames are listed too.
        device->settings().operates.append(QStringLiteral("modifyDeviceName"));
        const QString name = nameOf(command);
        if (script.answer != RenameScript::Answer::httpResult || name.trimmed().isEmpty())
            return HttpAnswer::json(answer(0, "modifyDeviceName not applied", false));
        applyName(*device, name);
        return HttpAnswer::json(answer(1, "success", true));
    });

    sim.settings().scriptedWebSocketRename = [device, current](const QString &name) {
        // Copied when the command arrives; a scriptRename during the delay does not change the
        // reply already under way. Only Answer::fail or a blank name is refused here, so
        // httpResult confirms on this link as well.
        const RenameScript script = current ? current->script : RenameScript();
        QTimer::singleShot(std::max(0, script.delayMs), device, [device, script, name] {
            if (!device)
                return;
            if (script.answer == RenameScript::Answer::fail || name.trimmed().isEmpty()) {
                device->broadcast(QStringLiteral("modifyDeviceName fail"));
                return;
            }
            applyName(*device, name);
            device->broadcast(QStringLiteral("modifyDeviceName success"));
        });
    };
}

bool setHttpDown(DeviceSimulator &sim, bool down)
{
    if (down) {
        sim.http().close();
        return true;
    }
    if (sim.http().isListening())
        return true;
    return sim.http().listen(sim.config().address, sim.config().httpPort);
}

bool setWebSocketDown(DeviceSimulator &sim, bool down)
{
    auto *server = sim.findChild<QWebSocketServer *>();
    if (!server)
        return false;
    if (down) {
        // Closing the server only stops new connections; the sessions already open have to be
        // closed separately.
        server->close();
        sim.closeWebSocketSessions(QWebSocketProtocol::CloseCodeGoingAway);
        return true;
    }
    if (server->isListening())
        return true;
    return server->listen(sim.config().address, sim.config().webSocketPort);
}

} // namespace devicesim

/*
 * Simulates the player's remote-control endpoints: keys, display page, shutdown, text input and
 * the input-interception switch. The handlers installed on the simulator share one SimRemote,
 * which is also returned, so a caller can script refusals and read back what arrived. Text input
 * runs as a sequence: a request is queued with a rising cursor, a client polls past its own cursor
 * to learn of it, claims it, then submits or cancels. Withdrawal and expiry feed the same queue,
 * so a poll reports them as further events.
 */
#include "sim_remote_routes.h"

#include "device_simulator.h"
#include "sim_json_instance.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>

namespace devicesim {

namespace {

QByteArray dump(const nlohmann::ordered_json &j)
{
    return QByteArray::fromStdString(j.dump());
}

// The code goes into the JSON body only, with no HTTP status handed to HttpAnswer::json. Data
// defaults to JSON null.
HttpAnswer reply(int code, const char *message, nlohmann::ordered_json data = nullptr)
{
    nlohmann::ordered_json j;
    j["code"] = code;
    j["message"] = message;
    j["data"] = std::move(data);
    return HttpAnswer::json(dump(j));
}

nlohmann::ordered_json parseBody(const RecordedRequest &r)
{
    return parseJsonOrDiscarded(r.body.toStdString());
}

// A body that is no object, a missing key and a non-string value all read as an empty string, so
// callers need no checks of their own but cannot tell these cases from an empty value.
QString text(const nlohmann::ordered_json &body, const char *key)
{
    if (!body.is_object() || !body.contains(key) || !body.at(key).is_string())
        return QString();
    return QString::fromStdString(body.at(key).get<std::string>());
}

const QStringList kDirections{QStringLiteral("up"), QStringLiteral("down"), QStringLiteral("left"), QStringLiteral("right"),
                              QStringLiteral("ok")};
const QStringList kSystemKeys{QStringLiteral("back"), QStringLiteral("home")};
const QStringList kDisplays{QStringLiteral("player"), QStringLiteral("lyrics"), QStringLiteral("art_lyrics"),
                            QStringLiteral("spectrum"), QStringLiteral("vu_meter")};

} // namespace

// Appending with a rising cursor keeps the list in cursor order, which the poll relies on. The
// returned reference points into the list, so it must not be kept across a later append, including
// the one in closeInputRequest.
SimRemote::InputRequest &SimRemote::addInputRequest(const QString &requestId, const QString &currentText)
{
    InputRequest request;
    request.requestId = requestId;
    request.fieldToken = QStringLiteral("field-") + requestId;
    request.currentText = currentText;
    request.cursor = nextCursor++;
    inputs.append(request);
    return inputs.last();
}

SimRemote::InputRequest &SimRemote::addScriptedInputRequest(const QString &requestId, const QString &currentText,
                                                            qint64 selectionStart, qint64 selectionEnd, bool multiline)
{
    InputRequest &request = addInputRequest(requestId, currentText);
    request.selectionStart = selectionStart;
    request.selectionEnd = selectionEnd;
    request.multiline = multiline;
    return request;
}

// Closes the first open entry with this id and returns false if there is none. With requests at
// cursors 1 and 2, closing the first marks it closed and appends a copy at cursor 3, so a client
// that has already polled up to 2 still learns of it.
bool SimRemote::closeInputRequest(const QString &requestId)
{
    for (const InputRequest &input : std::as_const(inputs)) {
        if (input.requestId != requestId || input.closed)
            continue;
        // The withdrawal is an event of its own, after every client's cursor.
        InputRequest closing = input;
        closing.closed = true;
        closing.cursor = nextCursor++;
        for (InputRequest &same : inputs)
            if (same.requestId == requestId)
                same.closed = true;
        // The append may move the list's storage under the running loop, so the function has to
        // return right after it.
        inputs.append(closing);
        return true;
    }
    return false;
}

// Ids are collected first because closeInputRequest appends to the list being walked. A deadline
// equal to nowMs counts as passed, and the closing copy, though it keeps its deadline, is skipped
// later because it is closed.
void SimRemote::expireInputRequests(qint64 nowMs)
{
    QStringList expired;
    for (const InputRequest &input : std::as_const(inputs))
        if (!input.closed && input.expiresAtMs && *input.expiresAtMs <= nowMs && !expired.contains(input.requestId))
            expired.append(input.requestId);
    for (const QString &id : std::as_const(expired))
        closeInputRequest(id);
}

std::shared_ptr<SimRemote> installRemoteRoutes(DeviceSimulator &sim)
{
    // The handlers hold this state by shared pointer, so it lives on even if the caller drops the
    // returned one.
    auto state = std::make_shared<SimRemote>();
    DeviceSimulator *device = &sim;

    sim.route("POST", QStringLiteral("/remote/key"), [state](const RecordedRequest &r) {
        const nlohmann::ordered_json body = parseBody(r);
        const QString type = text(body, "type");
        if (type == QLatin1String("direction_key") && kDirections.contains(text(body, "direction"))) {
            state->keys.append(QStringLiteral("direction:") + text(body, "direction"));
            return reply(200, "success", true);
        }
        if (type == QLatin1String("system_key") && kSystemKeys.contains(text(body, "key"))) {
            state->keys.append(QStringLiteral("system:") + text(body, "key"));
            return reply(200, "success", true);
        }
        return reply(400, "unknown key", false);
    });

    sim.route("POST", QStringLiteral("/player/display"), [state](const RecordedRequest &r) {
        const QString target = text(parseBody(r), "target");
        if (!kDisplays.contains(target))
            return reply(400, "unknown display target", false);
        state->display = target;
        return reply(200, "success", true);
    });

    sim.route("POST", QStringLiteral("/device/shutdown"), [state, device](const RecordedRequest &r) {
        if (text(parseBody(r), "type") != QLatin1String("shutdownDevice"))
            return reply(400, "bad request", false);
        // The scripted refusal comes before any change, so a refused shutdown leaves standby as it
        // was.
        if (state->refuseShutdown)
            return reply(0, "shutdown refused", false);
        state->standby = true;
        if (state->goOfflineOnShutdown) {
            // The answer leaves first; then the player is gone from the network.
            QPointer<DeviceSimulator> guard(device);
            // With the simulator as the timer's context, the call is dropped if the simulator is
            // destroyed within the 100 ms.
            QTimer::singleShot(100, device, [guard] {
                if (guard)
                    guard->stop();
            });
        }
        return reply(200, "success", true);
    });

    // The WebSocket form of the keys: the same JSON object as the HTTP body.
    QObject::connect(&sim, &DeviceSimulator::webSocketMessage, &sim, [state](const QString &message) {
        // These keys go to a list apart from the HTTP ones, which shows the route each took. An
        // unknown message is dropped without an answer.
        const nlohmann::ordered_json body = parseJsonOrDiscarded(message.toStdString());
        const QString type = text(body, "type");
        if (type == QLatin1String("direction_key") && kDirections.contains(text(body, "direction")))
            state->webSocketKeys.append(QStringLiteral("direction:") + text(body, "direction"));
        else if (type == QLatin1String("system_key") && kSystemKeys.contains(text(body, "key")))
            state->webSocketKeys.append(QStringLiteral("system:") + text(body, "key"));
    });

    sim.route("POST", QStringLiteral("/remote-input/poll"), [device, state](const RecordedRequest &r) {
        const nlohmann::ordered_json body = parseBody(r);
        const QString clientId = text(body, "clientId");
        // The check goes by the peer's address, not by the clientId in the body, and a refused
        // poll returns before expiry runs.
        if (state->requireConnection && !device->connectedClients().contains(r.peer.toString())) {
            nlohmann::ordered_json j;
            j["code"] = 401;
            j["message"] = "当前手机未连接设备";
            j["errorCode"] = "phone_not_connected";
            return HttpAnswer::json(dump(j));
        }
        state->expireInputRequests(QDateTime::currentMSecsSinceEpoch());
        // A missing or non-integer cursor counts as 0, which starts the client at the oldest
        // entry.
        const qint64 cursor = body.is_object() && body.contains("cursor") && body.at("cursor").is_number_integer()
                                  ? body.at("cursor").get<qint64>()
                                  : 0;
        nlohmann::ordered_json j;
        j["code"] = 200;
        j["message"] = "success";
        // This echoes the client's own cursor when nothing is new; an event below overwrites it.
        j["cursor"] = cursor;
        for (const SimRemote::InputRequest &input : state->inputs) {
            // One poll yields at most one event, the oldest past the cursor. With entries 1, 2 and
            // 3, a client at 0 gets 1 and must poll again with cursor 1 to get 2.
            if (input.cursor <= cursor)
                continue;
            nlohmann::ordered_json e;
            // The type reflects the state at poll time: a request closed before the client first
            // saw it goes out as a close.
            e["type"] = input.closed ? "remote_input_close" : "remote_input_request";
            e["requestId"] = input.requestId.toStdString();
            e["fieldToken"] = input.fieldToken.toStdString();
            e["fieldRevision"] = input.fieldRevision;
            e["currentText"] = input.currentText.toStdString();
            // Without a scripted selection both ends equal the text length in UTF-16 units, so
            // "abc" reports 3 and 3.
            e["selectionStart"] = input.selectionStart.value_or(input.currentText.size());
            e["selectionEnd"] = input.selectionEnd.value_or(input.currentText.size());
            e["inputType"] = input.multiline ? "multiline" : "text";
            e["multiline"] = input.multiline;
            j["cursor"] = input.cursor;
            j["event"] = e;
            break;
        }
        Q_UNUSED(clientId);
        return HttpAnswer::json(dump(j));
    });

    // /remote-input/<requestId>/<action>: the id is one percent-encoded segment of the raw target.
    sim.http().setFallback([state](const RecordedRequest &r) {
        // The split comes before decoding, so an encoded slash stays inside the id:
        // "/remote-input/a%2Fb/claim" gives four parts, the first empty, and the id becomes "a/b".
        const QByteArray rawPath = r.target.split('?').first();
        const QList<QByteArray> parts = rawPath.split('/');
        if (r.method != "POST" || parts.size() != 4 || parts.at(1) != "remote-input")
            return HttpAnswer::json(R"({"code":404,"message":"unknown request path"})", 404);
        const QString requestId = QUrl::fromPercentEncoding(parts.at(2));
        const QByteArray action = parts.at(3);
        const nlohmann::ordered_json body = parseBody(r);
        const QString clientId = text(body, "clientId");
        // Expiring first makes an overdue request answer 410 even if no poll has run since its
        // deadline.
        state->expireInputRequests(QDateTime::currentMSecsSinceEpoch());
        for (SimRemote::InputRequest &input : state->inputs) {
            // The first entry with this id decides the answer, since every path below returns.
            if (input.requestId != requestId)
                continue;
            if (input.closed)
                return reply(410, "request closed", false);
            if (action == "claim" && state->refuseClaims)
                return reply(409, "claimed by another client", false);
            // Only the claiming client meets this scripted refusal; others fall through to the 403
            // below.
            if (action == "submit" && state->refuseSubmits && input.claimedBy == clientId)
                return reply(409, "field changed", false);
            if (action == "claim") {
                // An empty claimedBy means unclaimed. A repeated claim by the same client
                // succeeds, so a retry does no harm.
                if (!input.claimedBy.isEmpty() && input.claimedBy != clientId)
                    return reply(409, "claimed by another client", false);
                input.claimedBy = clientId;
                return reply(200, "success", true);
            }
            // Everything but a claim needs ownership, so an unknown action gets 403 from other
            // clients and 404 from the claiming one.
            if (input.claimedBy != clientId)
                return reply(403, "not the claiming client", false);
            if (action == "cancel") {
                // Cancel and submit close the entry in place without a new cursor, unlike a
                // withdrawal by the device, so they add no event to the queue.
                input.closed = true;
                return reply(200, "success", true);
            }
            if (action == "submit") {
                // Token and revision must both match what the poll handed out, such as "field-r1"
                // and 1 for id "r1". The token is compared first because value() throws on a body
                // that is not an object.
                if (text(body, "fieldToken") != input.fieldToken || body.value("fieldRevision", -1) != input.fieldRevision)
                    return reply(409, "field changed", false);
                input.submittedText = text(body, "text");
                input.currentText = input.submittedText;
                input.closed = true;
                return reply(200, "success", true);
            }
            return HttpAnswer::json(R"({"code":404,"message":"unknown request path"})", 404);
        }
        return reply(404, "no such request", false);
    });

    sim.route("GET", QStringLiteral("/accessibility/intercept-input"), [state](const RecordedRequest &) {
        nlohmann::ordered_json j;
        j["status"] = 1;
        j["interceptInput"] = state->interceptInput;
        j["message"] = "success";
        return HttpAnswer::json(dump(j));
    });

    sim.route("POST", QStringLiteral("/accessibility/intercept-input"), [state](const RecordedRequest &r) {
        const QString enabled = r.queryValue(QStringLiteral("enabled"));
        nlohmann::ordered_json j;
        // Only the exact words "true" and "false" are accepted; anything else answers status 0 and
        // leaves the switch unchanged.
        if (enabled != QLatin1String("true") && enabled != QLatin1String("false")) {
            j["status"] = 0;
            j["message"] = "enabled must be true or false";
            return HttpAnswer::json(dump(j));
        }
        state->interceptInput = enabled == QLatin1String("true");
        j["status"] = 1;
        j["interceptInput"] = state->interceptInput;
        j["message"] = "success";
        return HttpAnswer::json(dump(j));
    });

    return state;
}

} // namespace devicesim

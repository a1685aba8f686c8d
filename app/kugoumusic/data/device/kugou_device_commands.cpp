/*
 * Builds the player's Kugou bridge requests and turns the replies into a DeviceAnswer. A command
 * trims and checks its arguments, fills a KugouCall and passes it to sendKugouCall, which resolves
 * the address, builds the JSON body, posts it, then logs and normalises the reply. playResult
 * builds its own request, because it sends a query and no body. Refused arguments, a missing
 * address and a failed request all end as nullopt, so only the log tells them apart. handOver
 * supplies the transport and has to come before the first command.
 */
#include "kugoumusic/data/device/kugou_device_commands.h"

#include "data/services/api_client_support.h"
#include "data/services/device_command.h"
#include "data/services/device_http_client.h"
#include "data/services/handed_client.h"

#include "core/utils/json_utils.h"
#include "core/utils/large_reply.h"
#include "core/utils/log_redaction.h"

using namespace apisupport;
using DeviceCommand::line;
const auto bridgeLog = DeviceCommand::log;
using Json = nlohmann::ordered_json;

namespace {

// The transport the commands go out on, handed over by the app root.
HandedClient<DeviceHttpClient> deviceHttp;

const QString kSource = QStringLiteral("tune_deck");

// One bridge call as the shared steps need it.
struct KugouCall {
    QString name;
    QString path;
    // Not tied to sign-in data: biReport sets it too, without redacted.
    bool signInStatusRule = false;  // every status below 500 is a reply
    bool redacted = false;          // sign-in data: tokens and keys are masked in the log
    QString requestId;
    Json fields = Json::object();  // the operation's keys after ip and requestId
    bool eventMap = false;          // the request id is set again after the event's own keys
    std::optional<CancelToken> cancelToken;
};

// Takes the trimmed request id; a blank one is refused with the call's "requestId 为空" line.
bool refusedWithoutRequestId(KugouCall &call, const QString &requestId)
{
    // On true the caller must return at once. On false the call holds the trimmed id that bodyFor
    // sends.
    call.requestId = requestId.trimmed();
    if (!call.requestId.isEmpty())
        return false;
    logLine(line(call.name, QStringLiteral(" requestId 为空")));
    return true;
}

// The device hands wrapped credentials back; they stay out of the log like tokens do. Past the
// parser's depth nothing is walked: the whole value is masked.
Json maskWrappedCredentials(const Json &value, int depth = 0)
{
    // Limits the recursion. Only objects and arrays are cut off here; a plain value at the limit
    // is returned as it is, since it leads no deeper.
    if ((value.is_object() || value.is_array()) && depth >= kJsonNestingLimit)
        return Json("***");
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            // Both spellings are matched exactly, and the whole value is replaced whatever its
            // type. The result is a copy, so the caller's answer keeps the real payload.
            const bool wrapped = it.key() == "encryptedPayload" || it.key() == "encrypted_payload";
            out[it.key()] = wrapped ? Json("***") : maskWrappedCredentials(it.value(), depth + 1);
        }
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json &element : value)
            out.push_back(maskWrappedCredentials(element, depth + 1));
        return out;
    }
    return value;
}

// Wrapped payloads are masked first, then redactSensitiveJson handles the rest. Without the flag
// the JSON is logged in full, so a call that carries tokens or keys must set redacted.
QString logForm(const Json &value, bool redacted) { return redacted ? redactSensitiveJson(maskWrappedCredentials(value)) : jsonText(value); }

// ip, requestId, then the operation's keys; a later key equal to an earlier one replaces it in place.
Json bodyFor(const KugouCall &call, const QString &ip)
{
    Json body = Json::object();
    body["ip"] = ip.trimmed().toStdString();
    body["requestId"] = call.requestId.toStdString();
    // Fields {"ip": "x", "a": 1} give ip "x", requestId, a: the ordered object keeps the place of
    // ip and takes the later value.
    for (auto it = call.fields.begin(); it != call.fields.end(); ++it)
        body[it.key()] = it.value();
    // A usage event may bring its own requestId, which the loop has just written over the
    // caller's; this puts the caller's back.
    if (call.eventMap)
        body["requestId"] = call.requestId.toStdString();
    return body;
}

ApiRequest postRequestFor(const KugouCall &call, const Json &body)
{
    ApiRequest request;
    request.method = "POST";
    request.path = call.path;
    request.jsonBody = body;
    request.contentType = "application/json";
    request.persistentConnection = false;
    // With below500 a 403 still comes back as a reply whose body can be read.
    request.statusRule = call.signInStatusRule ? ApiRequest::StatusRule::below500 : ApiRequest::StatusRule::success2xx;
    request.cancelToken = call.cancelToken;
    return request;
}

bool blank(const QString &text) { return text.trimmed().isEmpty(); }

// Null, a string or an array counts as empty here, so the key is left out or the call refused.
bool nonEmptyMap(const Json &value) { return value.is_object() && !value.empty(); }

bool nonEmptyList(const Json &value) { return value.is_array() && !value.empty(); }

// Optional parts that are empty are left out of the body, not sent as null or "".
void putTracksCommand(Json &fields, const KugouDeviceCommands::TracksCommand &command)
{
    if (nonEmptyMap(command.source))
        fields["source"] = command.source;
    if (nonEmptyMap(command.card))
        fields["card"] = command.card;
    // Written unchecked; play and listAdd refuse an empty or non-array tracks value before they
    // get here.
    fields["tracks"] = command.tracks;
    if (!blank(command.defaultAlbum))
        fields["defaultAlbum"] = command.defaultAlbum.trimmed().toStdString();
    if (!blank(command.defaultCoverUrl))
        fields["defaultCoverUrl"] = command.defaultCoverUrl.trimmed().toStdString();
}

// Both ways the device spells a device id and a user id.
void putIds(Json &fields, const QString &deviceId, const QString &userId)
{
    // Expects trimmed ids, since only a truly empty one is skipped. The second spellings differ in
    // form: device_id, but userid.
    if (!deviceId.isEmpty()) {
        fields["deviceId"] = deviceId.toStdString();
        fields["device_id"] = deviceId.toStdString();
    }
    if (!userId.isEmpty()) {
        fields["userId"] = userId.toStdString();
        fields["userid"] = userId.toStdString();
    }
}

// The raw-response line of a reply and its normalised map. A long reply is logged and read on a
// worker thread, as it was decoded: writing tens of megabytes of log text would hold the window as
// long as the decode did.
QCoro::Task<std::optional<Json>> logAndNormalize(QString name, ApiResponse response, bool redacted)
{
    const qsizetype size = response.rawBody.size();
    // This function is no coroutine itself: its parameters end when it returns the task, so the
    // lambda has to own the name and the data.
    return LargeReply::read(size, [name = std::move(name), data = std::move(response.data), redacted]() mutable {
        // The log line must be written first, because the next statement moves the data away.
        bridgeLog(line(name, QStringLiteral(" raw response <- "), logForm(data, redacted)));
        return DeviceHttpClient::_normalizeMapResponse(std::move(data), name);
    });
}

// Sends the call to the caller's address or the player's.
QCoro::Task<DeviceAnswer> sendKugouCall(std::optional<QString> ip, KugouCall call)
{
    try {
        // Parameters are taken by value, so they live in the coroutine's frame across this and the
        // later suspensions.
        const std::optional<QString> address = co_await DeviceCommand::address(deviceHttp(), call.name, ip);
        // Without an address nothing is sent.
        if (!address)
            co_return std::nullopt;
        const Json body = bodyFor(call, *address);
        bridgeLog(line(call.name, QStringLiteral(" request -> path=")) + call.path + QStringLiteral(", body=") + logForm(body, call.redacted));
        ApiResponse response = co_await deviceHttp().send(postRequestFor(call, body));
        // Awaited inside the try, so an exception while reading the reply is also logged and ends
        // as nullopt.
        co_return co_await logAndNormalize(call.name, std::move(response), call.redacted);
    } catch (const std::exception &error) {
        bridgeLog(line(call.name, QStringLiteral(" 失败: "), errorText(error)));
    }
    co_return std::nullopt;
}

// The sign-in read and its status read.
QCoro::Task<DeviceAnswer> readSignIn(QString name, QString path, bool forceRefresh, std::optional<QString> ip, QString requestId)
{
    // The two flags are signInStatusRule and redacted.
    KugouCall call{name, path, true, true};
    if (refusedWithoutRequestId(call, requestId))
        co_return std::nullopt;
    // Sent only when asked for; the body has no forceRefresh: false.
    if (forceRefresh)
        call.fields["forceRefresh"] = true;
    co_return co_await sendKugouCall(std::move(ip), std::move(call));
}

} // namespace

KugouDeviceCommands &KugouDeviceCommands::instance()
{
    static KugouDeviceCommands commands;
    return commands;
}

void KugouDeviceCommands::handOver(DeviceHttpClient &http) { deviceHttp.handOver(http); }

QCoro::Task<DeviceAnswer> KugouDeviceCommands::login(bool forceRefresh, std::optional<QString> ip, QString requestId)
{
    co_return co_await readSignIn(QStringLiteral("kugouMusicLogin"), QStringLiteral("/kugou/music/login"), forceRefresh, std::move(ip), requestId);
}

QCoro::Task<DeviceAnswer> KugouDeviceCommands::authStatus(bool forceRefresh, QString requestId)
{
    // Takes no address from the caller; nullopt leaves the choice to DeviceCommand::address.
    co_return co_await readSignIn(QStringLiteral("kugouMusicAuthStatus"), QStringLiteral("/kugou/music/auth/status"), forceRefresh, std::nullopt,
                                  requestId);
}

QCoro::Task<DeviceAnswer> KugouDeviceCommands::authApply(QString deviceIdArg, qint64 expireTime, QString requestId, QString tokenArg,
                                                         qint64 updatedAt, QString userIdArg)
{
    const QString deviceId = deviceIdArg.trimmed();
    const QString userId = userIdArg.trimmed();
    const QString token = tokenArg.trimmed();
    KugouCall call{QStringLiteral("kugouMusicAuthApply"), QStringLiteral("/kugou/music/auth/apply"), true, true, requestId.trimmed()};
    // All or nothing: one blank value or an expireTime of 0 or less refuses the call before
    // anything is sent.
    if (call.requestId.isEmpty() || deviceId.isEmpty() || userId.isEmpty() || token.isEmpty() || expireTime <= 0) {
        logLine(QStringLiteral("[ApiService] kugouMusicAuthApply 参数不完整"));
        co_return std::nullopt;
    }
    Json auth = Json::object();
    putIds(auth, deviceId, userId);
    auth["token"] = token.toStdString();
    auth["expireTime"] = expireTime;
    // An unknown time is left out, not sent as 0.
    if (updatedAt > 0)
        auth["updatedAt"] = updatedAt;
    // The sign-in goes out twice, flat in the body and nested under "auth". The copy is taken
    // before force and source are added, so the nested object holds only the ids, token and times.
    // auth is moved last, when nothing reads it any more.
    call.fields = auth;
    call.fields["force"] = true;
    call.fields["source"] = kSource.toStdString();
    call.fields["auth"] = std::move(auth);
    co_return co_await sendKugouCall(std::nullopt, std::move(call));
}

QCoro::Task<DeviceAnswer> KugouDeviceCommands::logout(QString deviceId, QString requestId, QString userId, QString reason)
{
    KugouCall call{QStringLiteral("kugouMusicLogout"), QStringLiteral("/kugou/music/logout"), true, true};
    if (refusedWithoutRequestId(call, requestId))
        co_return std::nullopt;
    // Unlike in authApply the ids are optional: a blank one is dropped and the logout still goes
    // out.
    putIds(call.fields, deviceId.trimmed(), userId.trimmed());
    call.fields["force"] = true;
    // A blank reason goes out as "remote_logout".
    call.fields["reason"] = blank(reason) ? std::string("remote_logout") : reason.trimmed().toStdString();
    call.fields["source"] = kSource.toStdString();
    co_return co_await sendKugouCall(std::nullopt, std::move(call));
}

QCoro::Task<DeviceAnswer> KugouDeviceCommands::credentials(QString exponentArg, QString modulusArg, QString requestId)
{
    KugouCall call{QStringLiteral("kugouMusicCredentials"), QStringLiteral("/kugou/music/credentials"), true, true, requestId.trimmed()};
    const QString exponent = exponentArg.trimmed();
    const QString modulus = modulusArg.trimmed();
    // Both halves of the public key are needed, so one alone is refused.
    if (call.requestId.isEmpty() || exponent.isEmpty() || modulus.isEmpty()) {
        logLine(QStringLiteral("[ApiService] kugouMusicCredentials 参数不完整"));
        co_return std::nullopt;
    }
    // Nested as {"publicKey": {"modulus": ..., "exponent": ...}}. A wrapped payload in the reply
    // is masked in the log only; the caller gets it whole.
    call.fields["publicKey"] = Json{{"modulus", modulus.toStdString()}, {"exponent", exponent.toStdString()}};
    co_return co_await sendKugouCall(std::nullopt, std::move(call));
}

QCoro::Task<DeviceAnswer> KugouDeviceCommands::quality(QString requestId, std::optional<QString> ip)
{
    // Both flags stay false: only a 2xx status is a reply, and the log shows the JSON in full.
    KugouCall call{QStringLiteral("kugouMusicQuality"), QStringLiteral("/kugou/music/quality")};
    if (refusedWithoutRequestId(call, requestId))
        co_return std::nullopt;
    co_return co_await sendKugouCall(std::move(ip), std::move(call));
}

QCoro::Task<DeviceAnswer> KugouDeviceCommands::setQuality(QString qualityKeyArg, QString requestId, QString selectionMode,
                                                          std::optional<QString> ip)
{
    KugouCall call{QStringLiteral("kugouMusicSetQuality"), QStringLiteral("/kugou/music/quality/set"), false, false, requestId.trimmed()};
    const QString qualityKey = qualityKeyArg.trimmed();
    // Case and outer spaces do not matter, and any other text, blank included, means manual. So "
    // AUTO " without a key sends only selectionMode "auto", while "manual" without a key is
    // refused.
    const bool automatic = selectionMode.trimmed().toLower() == QLatin1String("auto");
    if (call.requestId.isEmpty() || (qualityKey.isEmpty() && !automatic)) {
        logLine(QStringLiteral("[ApiService] kugouMusicSetQuality 参数为空"));
        co_return std::nullopt;
    }
    // A key given together with auto is still sent.
    if (!qualityKey.isEmpty())
        call.fields["qualityKey"] = qualityKey.toStdString();
    call.fields["selectionMode"] = automatic ? "auto" : "manual";
    co_return co_await sendKugouCall(std::move(ip), std::move(call));
}

QCoro::Task<DeviceAnswer> KugouDeviceCommands::play(TracksCommand command, int currentIndex, std::optional<CancelToken> cancelToken)
{
    KugouCall call{QStringLiteral("kugouMusicPlay"), QStringLiteral("/kugou/music/single")};
    if (refusedWithoutRequestId(call, command.requestId))
        co_return std::nullopt;
    // tracks must be a JSON array with at least one element; null or an object is refused as well.
    if (!nonEmptyList(command.tracks)) {
        logLine(QStringLiteral("[ApiService] kugouMusicPlay tracks 为空"));
        co_return std::nullopt;
    }
    call.fields["action"] = "play";
    // An index of -1 goes out as 0.
    call.fields["currentIndex"] = qMax(0, currentIndex);
    putTracksCommand(call.fields, command);
    // play is the only command here that can be cancelled by its caller.
    call.cancelToken = std::move(cancelToken);
    co_return co_await sendKugouCall(command.ip, std::move(call));
}

QCoro::Task<DeviceAnswer> KugouDeviceCommands::listAdd(QString actionArg, TracksCommand command)
{
    KugouCall call{QStringLiteral("kugouMusicListAdd"), QStringLiteral("/kugou/music/list/add"), false, false, command.requestId.trimmed()};
    const QString action = actionArg.trimmed();
    // The action comes from the caller and must not be blank, whereas play sends a fixed one.
    if (action.isEmpty() || call.requestId.isEmpty()) {
        logLine(QStringLiteral("[ApiService] kugouMusicListAdd 参数为空"));
        co_return std::nullopt;
    }
    if (!nonEmptyList(command.tracks)) {
        logLine(QStringLiteral("[ApiService] kugouMusicListAdd tracks 为空"));
        co_return std::nullopt;
    }
    call.fields["action"] = action.toStdString();
    putTracksCommand(call.fields, command);
    co_return co_await sendKugouCall(command.ip, std::move(call));
}

QCoro::Task<DeviceAnswer> KugouDeviceCommands::biReport(Json event, QString requestId)
{
    KugouCall call{QStringLiteral("kugouMusicBiReport"), QStringLiteral("/kugou/music/bi"), true};
    if (refusedWithoutRequestId(call, requestId))
        co_return std::nullopt;
    // Checked before the event is moved into the call below.
    if (!nonEmptyMap(event)) {
        logLine(QStringLiteral("[ApiService] kugouMusicBiReport event 为空"));
        co_return std::nullopt;
    }
    // Makes bodyFor write the request id again after the event's keys, so an id inside the event
    // cannot replace it.
    call.eventMap = true;
    // The event's keys land at the top level of the body, not under a key of their own.
    call.fields = std::move(event);
    co_return co_await sendKugouCall(std::nullopt, std::move(call));
}

// Repeats the steps of sendKugouCall for a request without a body: log, send, normalise, and
// nullopt on an exception. It takes no address and looks none up.
QCoro::Task<DeviceAnswer> KugouDeviceCommands::playResult(QString requestId)
{
    const QString name = QStringLiteral("kugouMusicPlayResult");
    const QString id = requestId.trimmed();
    if (id.isEmpty()) {
        logLine(line(name, QStringLiteral(" requestId 为空")));
        co_return std::nullopt;
    }
    try {
        bridgeLog(line(name, QStringLiteral(" request -> path=/kugou/music/single/result, requestId=")) + id);
        ApiRequest request;
        request.path = QStringLiteral("/kugou/music/single/result");
        // The id travels as a query parameter, trimmed like the ids in the posted bodies.
        request.addQuery(QStringLiteral("requestId"), id);
        request.persistentConnection = false;
        request.statusRule = ApiRequest::StatusRule::below500;
        ApiResponse response = co_await deviceHttp().send(std::move(request));
        // The reply is logged unmasked, as redacted is false.
        co_return co_await logAndNormalize(name, std::move(response), false);
    } catch (const std::exception &error) {
        bridgeLog(line(name, QStringLiteral(" 失败: "), errorText(error)));
    }
    co_return std::nullopt;
}

#include "kugoumusic/data/device/kugou_device_commands.h"

#include "data/services/api_service.h"
#include "data/services/api_service_support.h"
#include "data/services/device_command.h"

#include "core/utils/json_utils.h"
#include "core/utils/large_reply.h"
#include "core/utils/log_redaction.h"

using namespace apisupport;
using DeviceCommand::line;
const auto bridgeLog = DeviceCommand::log;
using Json = nlohmann::ordered_json;

namespace {

const QString kSource = QStringLiteral("tune_deck");

// One bridge call as the shared steps need it.
struct KugouCall {
    QString name;
    QString path;
    Json fields = Json::object();  // the operation's keys after ip and requestId
    QString requestId;
    bool signInStatusRule = false;  // every status below 500 is a reply
    bool redacted = false;          // sign-in data: tokens and keys are masked in the log
    bool eventMap = false;          // the request id is set again after the event's own keys
    std::optional<CancelToken> cancelToken;
};

KugouCall newCall(const QString &name, const QString &path)
{
    KugouCall call;
    call.name = name;
    call.path = path;
    return call;
}

// Takes the trimmed request id; a blank one is refused with the call's "requestId 为空" line.
bool refusedWithoutRequestId(KugouCall &call, const QString &requestId)
{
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
    if ((value.is_object() || value.is_array()) && depth >= kJsonNestingLimit)
        return Json("***");
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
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

QString logForm(const Json &value, bool redacted)
{
    if (!redacted)
        return jsonText(value);
    return redactSensitiveJson(maskWrappedCredentials(value));
}

QString requestLine(const KugouCall &call, const Json &body)
{
    return line(call.name, QStringLiteral(" request -> path=")) + call.path + QStringLiteral(", body=") + logForm(body, call.redacted);
}

QString resultRequestLine(const QString &name, const QString &path, const QString &requestId)
{
    return line(name, QStringLiteral(" request -> path=")) + path + QStringLiteral(", requestId=") + requestId;
}

QString rawResponseLine(const QString &name, const Json &body, bool redacted)
{
    return line(name, QStringLiteral(" raw response <- ")) + logForm(body, redacted);
}

QString failureLine(const QString &name, const std::exception &error) { return line(name, QStringLiteral(" 失败: ")) + errorText(error); }

Json bodyFor(const KugouCall &call, const QString &ip)
{
    Json body = KugouDeviceCommands::buildJsonBody(ip.trimmed(), call.requestId, call.fields);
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
    request.statusRule = call.signInStatusRule ? ApiRequest::StatusRule::below500 : ApiRequest::StatusRule::success2xx;
    request.cancelToken = call.cancelToken;
    return request;
}

bool blank(const QString &text) { return text.trimmed().isEmpty(); }

bool nonEmptyMap(const Json &value) { return value.is_object() && !value.empty(); }

bool nonEmptyList(const Json &value) { return value.is_array() && !value.empty(); }

void putDefaults(Json &fields, const QString &defaultAlbum, const QString &defaultCoverUrl)
{
    if (!blank(defaultAlbum))
        fields["defaultAlbum"] = defaultAlbum.trimmed().toStdString();
    if (!blank(defaultCoverUrl))
        fields["defaultCoverUrl"] = defaultCoverUrl.trimmed().toStdString();
}

void putTracksCommand(Json &fields, const KugouDeviceCommands::TracksCommand &command)
{
    if (nonEmptyMap(command.source))
        fields["source"] = command.source;
    if (nonEmptyMap(command.card))
        fields["card"] = command.card;
    fields["tracks"] = command.tracks;
    putDefaults(fields, command.defaultAlbum, command.defaultCoverUrl);
}

Json authFields(const QString &deviceId, const QString &userId, const QString &token, qint64 expireTime, qint64 updatedAt)
{
    Json auth = Json::object();
    auth["deviceId"] = deviceId.toStdString();
    auth["device_id"] = deviceId.toStdString();
    auth["userId"] = userId.toStdString();
    auth["userid"] = userId.toStdString();
    auth["token"] = token.toStdString();
    auth["expireTime"] = expireTime;
    if (updatedAt > 0)
        auth["updatedAt"] = updatedAt;
    return auth;
}

KugouCall loginCall(const QString &name, const QString &path, bool forceRefresh, const QString &requestId)
{
    KugouCall call = newCall(name, path);
    call.requestId = requestId.trimmed();
    call.signInStatusRule = true;
    call.redacted = true;
    if (forceRefresh)
        call.fields["forceRefresh"] = true;
    return call;
}

// The raw-response line of a reply and its normalised map. A long reply is logged and read on a
// worker thread, as it was decoded: writing tens of megabytes of log text would hold the window as
// long as the decode did.
QCoro::Task<std::optional<Json>> logAndNormalize(QString name, ApiResponse response, bool redacted)
{
    const qsizetype size = response.rawBody.size();
    return LargeReply::read(size, [name = std::move(name), data = std::move(response.data), redacted]() mutable {
        bridgeLog(rawResponseLine(name, data, redacted));
        return ApiService::_normalizeMapResponse(std::move(data), name);
    });
}

// Sends the call (none when its arguments were refused) to the caller's address or the player's.
QCoro::Task<DeviceAnswer> sendKugouCall(std::optional<QString> ip, std::optional<KugouCall> made)
{
    if (!made)
        co_return std::nullopt;
    const KugouCall &call = *made;
    ApiService &api = ApiService::instance();
    try {
        const std::optional<QString> address = co_await DeviceCommand::address(call.name, ip);
        if (!address)
            co_return std::nullopt;
        const Json body = bodyFor(call, *address);
        bridgeLog(requestLine(call, body));
        ApiResponse response = co_await api.send(postRequestFor(call, body));
        co_return co_await logAndNormalize(call.name, std::move(response), call.redacted);
    } catch (const std::exception &error) {
        bridgeLog(failureLine(call.name, error));
    }
    co_return std::nullopt;
}

ApiRequest playResultRequest(const QString &requestId)
{
    ApiRequest request;
    request.path = QStringLiteral("/kugou/music/single/result");
    request.addQuery(QStringLiteral("requestId"), requestId);
    request.persistentConnection = false;
    request.statusRule = ApiRequest::StatusRule::below500;
    return request;
}

} // namespace

KugouDeviceCommands &KugouDeviceCommands::instance()
{
    static KugouDeviceCommands commands;
    return commands;
}

Json KugouDeviceCommands::buildJsonBody(const QString &ip, const QString &requestId, const Json &fields)
{
    Json body = Json::object();
    body["ip"] = ip.trimmed().toStdString();
    body["requestId"] = requestId.trimmed().toStdString();
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it)
            body[it.key()] = it.value();
    }
    return body;
}

QCoro::Task<DeviceAnswer> KugouDeviceCommands::login(bool forceRefresh, std::optional<QString> ip, QString requestId)
{
    KugouCall call = loginCall(QStringLiteral("kugouMusicLogin"), QStringLiteral("/kugou/music/login"), forceRefresh, requestId);
    if (refusedWithoutRequestId(call, requestId))
        co_return std::nullopt;
    co_return co_await sendKugouCall(std::move(ip), std::move(call));
}

QCoro::Task<DeviceAnswer> KugouDeviceCommands::authStatus(bool forceRefresh, QString requestId)
{
    KugouCall call =
        loginCall(QStringLiteral("kugouMusicAuthStatus"), QStringLiteral("/kugou/music/auth/status"), forceRefresh, requestId);
    if (refusedWithoutRequestId(call, requestId))
        co_return std::nullopt;
    co_return co_await sendKugouCall(std::nullopt, std::move(call));
}

namespace {

std::optional<KugouCall> authApplyCall(const QString &deviceIdArg, qint64 expireTime, const QString &requestId, const QString &tokenArg,
                                       qint64 updatedAt, const QString &userIdArg)
{
    const QString deviceId = deviceIdArg.trimmed();
    const QString userId = userIdArg.trimmed();
    const QString token = tokenArg.trimmed();
    KugouCall call = newCall(QStringLiteral("kugouMusicAuthApply"), QStringLiteral("/kugou/music/auth/apply"));
    call.requestId = requestId.trimmed();
    if (call.requestId.isEmpty() || deviceId.isEmpty() || userId.isEmpty() || token.isEmpty() || expireTime <= 0) {
        logLine(QStringLiteral("[ApiService] kugouMusicAuthApply 参数不完整"));
        return std::nullopt;
    }
    call.signInStatusRule = true;
    call.redacted = true;
    Json auth = authFields(deviceId, userId, token, expireTime, updatedAt);
    call.fields = auth;
    call.fields["force"] = true;
    call.fields["source"] = kSource.toStdString();
    call.fields["auth"] = std::move(auth);
    return call;
}

std::optional<KugouCall> logoutCall(const QString &deviceIdArg, const QString &requestId, const QString &userIdArg, const QString &reason)
{
    KugouCall call = newCall(QStringLiteral("kugouMusicLogout"), QStringLiteral("/kugou/music/logout"));
    if (refusedWithoutRequestId(call, requestId))
        return std::nullopt;
    call.signInStatusRule = true;
    call.redacted = true;
    const QString deviceId = deviceIdArg.trimmed();
    const QString userId = userIdArg.trimmed();
    if (!deviceId.isEmpty()) {
        call.fields["deviceId"] = deviceId.toStdString();
        call.fields["device_id"] = deviceId.toStdString();
    }
    if (!userId.isEmpty()) {
        call.fields["userId"] = userId.toStdString();
        call.fields["userid"] = userId.toStdString();
    }
    call.fields["force"] = true;
    call.fields["reason"] = blank(reason) ? std::string("remote_logout") : reason.trimmed().toStdString();
    call.fields["source"] = kSource.toStdString();
    return call;
}

std::optional<KugouCall> credentialsCall(const QString &exponentArg, const QString &modulusArg, const QString &requestId)
{
    KugouCall call = newCall(QStringLiteral("kugouMusicCredentials"), QStringLiteral("/kugou/music/credentials"));
    call.requestId = requestId.trimmed();
    const QString exponent = exponentArg.trimmed();
    const QString modulus = modulusArg.trimmed();
    if (call.requestId.isEmpty() || exponent.isEmpty() || modulus.isEmpty()) {
        logLine(QStringLiteral("[ApiService] kugouMusicCredentials 参数不完整"));
        return std::nullopt;
    }
    call.signInStatusRule = true;
    call.redacted = true;
    Json key = Json::object();
    key["modulus"] = modulus.toStdString();
    key["exponent"] = exponent.toStdString();
    call.fields["publicKey"] = std::move(key);
    return call;
}

std::optional<KugouCall> qualityCall(const QString &requestId)
{
    KugouCall call = newCall(QStringLiteral("kugouMusicQuality"), QStringLiteral("/kugou/music/quality"));
    if (refusedWithoutRequestId(call, requestId))
        return std::nullopt;
    return call;
}

std::optional<KugouCall> setQualityCall(const QString &qualityKeyArg, const QString &requestId, const QString &selectionMode)
{
    KugouCall call = newCall(QStringLiteral("kugouMusicSetQuality"), QStringLiteral("/kugou/music/quality/set"));
    call.requestId = requestId.trimmed();
    const QString qualityKey = qualityKeyArg.trimmed();
    const bool automatic = selectionMode.trimmed().toLower() == QLatin1String("auto");
    if (call.requestId.isEmpty() || (qualityKey.isEmpty() && !automatic)) {
        logLine(QStringLiteral("[ApiService] kugouMusicSetQuality 参数为空"));
        return std::nullopt;
    }
    if (!qualityKey.isEmpty())
        call.fields["qualityKey"] = qualityKey.toStdString();
    call.fields["selectionMode"] = automatic ? "auto" : "manual";
    return call;
}

std::optional<KugouCall> playCall(const KugouDeviceCommands::TracksCommand &command, int currentIndex,
                                  const std::optional<CancelToken> &cancelToken)
{
    KugouCall call = newCall(QStringLiteral("kugouMusicPlay"), QStringLiteral("/kugou/music/single"));
    if (refusedWithoutRequestId(call, command.requestId))
        return std::nullopt;
    if (!nonEmptyList(command.tracks)) {
        logLine(QStringLiteral("[ApiService] kugouMusicPlay tracks 为空"));
        return std::nullopt;
    }
    call.fields["action"] = "play";
    call.fields["currentIndex"] = qMax(0, currentIndex);
    putTracksCommand(call.fields, command);
    call.cancelToken = cancelToken;
    return call;
}

std::optional<KugouCall> listAddCall(const QString &actionArg, const KugouDeviceCommands::TracksCommand &command)
{
    KugouCall call = newCall(QStringLiteral("kugouMusicListAdd"), QStringLiteral("/kugou/music/list/add"));
    call.requestId = command.requestId.trimmed();
    const QString action = actionArg.trimmed();
    if (action.isEmpty() || call.requestId.isEmpty()) {
        logLine(QStringLiteral("[ApiService] kugouMusicListAdd 参数为空"));
        return std::nullopt;
    }
    if (!nonEmptyList(command.tracks)) {
        logLine(QStringLiteral("[ApiService] kugouMusicListAdd tracks 为空"));
        return std::nullopt;
    }
    call.fields["action"] = action.toStdString();
    putTracksCommand(call.fields, command);
    return call;
}

std::optional<KugouCall> biReportCall(const Json &event, const QString &requestId)
{
    KugouCall call = newCall(QStringLiteral("kugouMusicBiReport"), QStringLiteral("/kugou/music/bi"));
    if (refusedWithoutRequestId(call, requestId))
        return std::nullopt;
    if (!nonEmptyMap(event)) {
        logLine(QStringLiteral("[ApiService] kugouMusicBiReport event 为空"));
        return std::nullopt;
    }
    call.signInStatusRule = true;
    call.eventMap = true;
    call.fields = event;
    return call;
}

} // namespace

QCoro::Task<DeviceAnswer> KugouDeviceCommands::authApply(QString deviceId, qint64 expireTime, QString requestId, QString token,
                                                         qint64 updatedAt, QString userId)
{
    co_return co_await sendKugouCall(std::nullopt, authApplyCall(deviceId, expireTime, requestId, token, updatedAt, userId));
}

QCoro::Task<DeviceAnswer> KugouDeviceCommands::logout(QString deviceId, QString requestId, QString userId, QString reason)
{
    co_return co_await sendKugouCall(std::nullopt, logoutCall(deviceId, requestId, userId, reason));
}

QCoro::Task<DeviceAnswer> KugouDeviceCommands::credentials(QString exponent, QString modulus, QString requestId)
{
    co_return co_await sendKugouCall(std::nullopt, credentialsCall(exponent, modulus, requestId));
}

QCoro::Task<DeviceAnswer> KugouDeviceCommands::quality(QString requestId, std::optional<QString> ip)
{
    co_return co_await sendKugouCall(std::move(ip), qualityCall(requestId));
}

QCoro::Task<DeviceAnswer> KugouDeviceCommands::setQuality(QString qualityKey, QString requestId, QString selectionMode,
                                                          std::optional<QString> ip)
{
    co_return co_await sendKugouCall(std::move(ip), setQualityCall(qualityKey, requestId, selectionMode));
}

QCoro::Task<DeviceAnswer> KugouDeviceCommands::play(TracksCommand command, int currentIndex, std::optional<CancelToken> cancelToken)
{
    co_return co_await sendKugouCall(command.ip, playCall(command, currentIndex, cancelToken));
}

QCoro::Task<DeviceAnswer> KugouDeviceCommands::listAdd(QString action, TracksCommand command)
{
    co_return co_await sendKugouCall(command.ip, listAddCall(action, command));
}

QCoro::Task<DeviceAnswer> KugouDeviceCommands::biReport(Json event, QString requestId)
{
    co_return co_await sendKugouCall(std::nullopt, biReportCall(event, requestId));
}

QCoro::Task<DeviceAnswer> KugouDeviceCommands::playResult(QString requestId)
{
    const QString name = QStringLiteral("kugouMusicPlayResult");
    const QString id = requestId.trimmed();
    if (id.isEmpty()) {
        logLine(line(name, QStringLiteral(" requestId 为空")));
        co_return std::nullopt;
    }
    try {
        bridgeLog(resultRequestLine(name, QStringLiteral("/kugou/music/single/result"), id));
        ApiResponse response = co_await ApiService::instance().send(playResultRequest(id));
        co_return co_await logAndNormalize(name, std::move(response), false);
    } catch (const std::exception &error) {
        bridgeLog(failureLine(name, error));
    }
    co_return std::nullopt;
}

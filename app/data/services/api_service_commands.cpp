/*
 * Builds control commands for the selected player and sends them over HTTP, then judges the reply.
 * Most public methods fill a field list with a helper of the anonymous namespace and pass it to
 * _sendMusicCommand, which puts the fields in the query of /music/command; playMusicContext posts
 * a JSON body to /music/context/play instead. Both senders look up the device address first, then
 * the local one, and turn a std::exception into a failed result. The helpers share no state: what
 * a command needs travels in its arguments and its field list.
 */
#include "core/utils/local_track_path_utils.h"
#include "core/utils/managed_music_source_policy.h"
#include "data/models/json_value_readers.h"
#include "data/services/api_service.h"
#include "data/services/api_service_support.h"

using namespace apisupport;
using Json = nlohmann::ordered_json;

namespace {

using Fields = ApiService::CommandFields;

// An empty value drops the key altogether, so the device sees no parameter rather than a blank
// one. Nothing is trimmed here: a value of spaces counts as set.
void addIfSet(Fields &fields, const char *key, const QString &value)
{
    if (!value.isEmpty())
        fields.append({QString::fromLatin1(key), value});
}

// A track inside a CUE or ISO image: firmware generations read one of three keys.
void addTrackIds(Fields &fields, std::optional<qint64> trackId)
{
    // Track numbers start at 1, so 0 or a negative number is treated like no track. For track 3
    // the query gets track_id=3, trackId=3 and cue_track_id=3.
    if (!trackId || *trackId < 1)
        return;
    const QString id = QString::number(*trackId);
    for (const char *key : {"track_id", "trackId", "cue_track_id"})
        fields.append({QString::fromLatin1(key), id});
}

// The order here is source, target, context id, while the field builders take the context id
// first. All three are QString, so swapped arguments would still compile.
void addControlContext(Fields &fields, const QString &metadataSource, const QString &targetPackage, const QString &controlContextId)
{
    addIfSet(fields, "metadata_key_source", metadataSource);
    addIfSet(fields, "targetPackage", targetPackage);
    addIfSet(fields, "controlContextId", controlContextId);
}

// Matching is exact: true, 1, 1.0, "1" and "true" count, while 2, "TRUE", " 1", null, arrays and
// objects do not.
bool isTruthyFlag(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() == 1;
    if (value.is_string())
        return value.get<std::string>() == "1" || value.get<std::string>() == "true";
    return false;
}

// Accepts a number in whatever JSON form the device uses. The string " 2 " gives 2 after trimming,
// but "2.0" gives none, because toLongLong takes whole numbers only.
std::optional<qint64> intOrDecimal(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float())
        return JsonValueReaders::truncateReal(value.get<double>());
    if (value.is_string()) {
        bool ok = false;
        const qint64 v = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return v;
    }
    return std::nullopt;
}

// Prints actual=null when the reply had no readable mode, which tells that case apart from a
// player that reports a different mode.
QString modeCheckLine(const QString &action, int expected, std::optional<qint64> actual, bool applied, const Json &body)
{
    return QStringLiteral("[ApiService] ") + action + QStringLiteral(" 设备实际状态校验失败: requested=") + QString::number(expected)
           + QStringLiteral(", actual=") + (actual ? QString::number(*actual) : QStringLiteral("null"))
           + QStringLiteral(", applied=") + (applied ? QStringLiteral("true") : QStringLiteral("false"))
           + QStringLiteral(", code=") + fieldText(body, "code") + QStringLiteral(", reason=") + fieldText(body, "reason");
}

// The v2 confirmation: the reply must say the mode was applied and which mode the player has now.
bool confirmsMode(const QString &action, int expected, const Json &body)
{
    // The contains() tests must come before at(), which throws on a missing key. A missing flag
    // thus reads as not applied.
    const bool applied = body.contains("applied") && isTruthyFlag(body.at("applied"));
    const std::optional<qint64> actual = body.contains("actualMode") ? intOrDecimal(body.at("actualMode")) : std::nullopt;
    // An empty optional is unequal to any number, so a missing actualMode fails here without a
    // test of its own. With mode 2 requested, a success code, applied "1" and actualMode "2"
    // confirm; actualMode 1 fails and is logged.
    const bool ok = body.contains("code") && ApiService::isSuccessCode(body.at("code")) && applied && actual == expected;
    if (!ok)
        logLine(modeCheckLine(action, expected, actual, applied, body));
    return ok;
}

// The suffixes hold non-ASCII text, hence fromUtf8 here where the field keys use fromLatin1.
QString withTag(const QString &action, const char *suffix) { return QStringLiteral("[ApiService] ") + action + QString::fromUtf8(suffix); }

Fields playFields(const QString &controlContextId, const QString &metadataSource, const QString &songName, const QString &songPath,
                  const QString &targetPackage, std::optional<qint64> trackId, const QString &typePlay)
{
    Fields f;
    // Keeps the path conversion from running on an empty path. The converted path depends on the
    // track as well, and an empty result is dropped by addIfSet.
    if (!songPath.isEmpty())
        addIfSet(f, "song_path", LocalTrackPathUtils::buildLegacyCompatiblePlaybackPath(songPath, trackId));
    addIfSet(f, "song_name", songName);
    addIfSet(f, "type_play", typePlay);
    addControlContext(f, metadataSource, targetPackage, controlContextId);
    addTrackIds(f, trackId);
    return f;
}

// Unlike playFields, this sends the path exactly as given, without the conversion for playback.
Fields pauseFields(const QString &controlContextId, const QString &metadataSource, const QString &songName, const QString &songPath,
                   const QString &targetPackage, std::optional<qint64> trackId)
{
    Fields f;
    addIfSet(f, "song_path", songPath);
    addIfSet(f, "song_name", songName);
    addControlContext(f, metadataSource, targetPackage, controlContextId);
    addTrackIds(f, trackId);
    return f;
}

// The list may come back empty; the request then carries just the action and, when known, the
// local address.
Fields skipFields(const QString &controlContextId, const QString &metadataSource, const QString &targetPackage)
{
    Fields f;
    addControlContext(f, metadataSource, targetPackage, controlContextId);
    return f;
}

Fields progressFields(const QString &controlContextId, const QString &metadataSource, qint64 positionMs, int progressPercent,
                      const QString &songName, const QString &targetPackage)
{
    Fields f;
    // The percentage goes out even when it is 0, so it is not subject to the rule that empty
    // values are dropped.
    f.append({QStringLiteral("song_progress"), QString::number(progressPercent)});
    // A negative position means that none is known. Position 0 is a real one and is sent: 0 ms at
    // 0 percent gives song_progress=0 and position_ms=0, while -1 gives song_progress=0 alone.
    if (positionMs >= 0)
        f.append({QStringLiteral("position_ms"), QString::number(positionMs)});
    addIfSet(f, "song_name", songName);
    addControlContext(f, metadataSource, targetPackage, controlContextId);
    return f;
}

// Carries the choice of protocol along with the fields, because the sender must judge the reply by
// the same protocol the request was built for.
struct PlayModeRequest {
    Fields fields;
    bool v2 = false;
};

PlayModeRequest playModeFields(const QString &rawContextId, int mode, const QString &rawSource, const QString &rawTarget)
{
    // Trimming comes before the choice below, so a target or context id made of spaces counts as
    // empty and cannot select v2.
    const QString source = rawSource.trimmed();
    const QString target = rawTarget.trimmed();
    const QString contextId = rawContextId.trimmed();
    PlayModeRequest r;
    // Both values are needed. With just one of them the request falls back to the scalar form, and
    // neither is sent.
    r.v2 = !target.isEmpty() && !contextId.isEmpty();
    const bool managed = ManagedMusicSourcePolicy::resolveValue(source).has_value();
    if (r.v2)
        logLine(QStringLiteral("[ApiService] 自有适配应用播放模式使用HTTP v2控制上下文: source=") + source + QStringLiteral(", target=")
                + target + QStringLiteral(", mode=") + QString::number(mode));
    else if (managed)
        logLine(QStringLiteral("[ApiService] 自有适配应用播放模式使用兼容标量协议: source=") + source + QStringLiteral(", mode=")
                + QString::number(mode));
    // The mode travels under this key in each form of the request; the branches below add only
    // what identifies the player app.
    r.fields.append({QStringLiteral("song_collect"), QString::number(mode)});
    if (r.v2) {
        r.fields.append({QStringLiteral("targetPackage"), target});
        r.fields.append({QStringLiteral("controlContextId"), contextId});
        // In v2 the source keys repeat the target package; the caller's source shows up in the log
        // only.
        for (const char *key : {"sourcePlatform", "metadata_key_source", "packageName"})
            r.fields.append({QString::fromLatin1(key), target});
    } else if (!managed && !source.isEmpty()) {
        // Reached only for a non-empty source that the policy does not resolve. A managed source
        // without v2 sends nothing but song_collect.
        for (const char *key : {"sourcePlatform", "metadata_key_source", "packageName"})
            r.fields.append({QString::fromLatin1(key), source});
    }
    return r;
}

Fields playAllFields(const QString &collectionValue, const QString &collectionKind, const QString &musicPath, const QString &requestId,
                     std::optional<qint64> trackId)
{
    Fields f;
    // Kind and value are sent even when empty, unlike the optional fields after them.
    f.append({QStringLiteral("music_all_type"), collectionKind});
    f.append({QStringLiteral("music_all"), collectionValue});
    addIfSet(f, "music_path", musicPath);
    addIfSet(f, "request_id", requestId);
    addTrackIds(f, trackId);
    return f;
}

// Builds the JSON counterpart of the query fields. Json is the ordered variant, so the keys keep
// the order in which they are set here.
Json contextFields(const QString &contextId, const QString &contextName, const QString &contextType, const QString &requestId,
                   const QString &targetMusicId, const QString &targetPath, const QString &targetTitle, std::optional<qint64> trackId)
{
    Json body = Json::object();
    auto put = [&body](const char *key, const QString &value) {
        if (!value.isEmpty())
            body[key] = value.toStdString();
    };
    // Type and name are always present and go out untrimmed. The optional texts below are trimmed
    // first, so one made of spaces is left out.
    body["context_type"] = contextType.toStdString();
    body["context_name"] = contextName.toStdString();
    put("context_id", contextId.trimmed());
    put("target_path", targetPath.trimmed());
    put("target_title", targetTitle.trimmed());
    put("target_music_id", targetMusicId.trimmed());
    body["play_mode"] = "sequence";
    put("request_id", requestId.trimmed());
    // Here the track is a JSON number under a single key, not the three text keys of addTrackIds,
    // but the lower limit of 1 is the same.
    if (trackId && *trackId >= 1)
        body["track_id"] = *trackId;
    return body;
}

Json contextEnvelope(const Json &fields, const std::optional<QString> &localIp)
{
    Json body = Json::object();
    body["type"] = "play_music_context";
    if (localIp && !localIp->isEmpty())
        body["ip"] = localIp->toStdString();
    // The fields are copied last, so one named "type" or "ip" would replace the envelope's own
    // value. contextFields sets neither.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        body[it.key()] = it.value();
    return body;
}

} // namespace

// Takes the first non-empty address in the order caller, Bonsoir device, mDNS device. The result
// is either none or a non-empty string.
std::optional<QString> apisupport::selectedDeviceIp(const ApiService &api, const std::optional<QString> &callerIp)
{
    if (callerIp && !callerIp->isEmpty())
        return callerIp;
    if (api.bonsoirDevice()) {
        // The converted host can be empty even though a device is set; the search then goes on to
        // the mDNS device.
        const QString address = ApiService::convertDnsSdHost(api.bonsoirDevice()->address);
        if (!address.isEmpty())
            return address;
    }
    if (api.mdnsDevice() && !api.mdnsDevice()->address.isEmpty())
        return api.mdnsDevice()->address;
    return std::nullopt;
}

// Reduces the result to code 1 or -1, so a caller of play, pause or skip cannot tell a refusal
// from a device that gave no answer.
MusicResponse ApiService::_musicCommandResponse(bool ok)
{
    MusicResponse r;
    r.code = ok ? 1 : -1;
    r.message = ok ? QStringLiteral("命令已提交") : QStringLiteral("操作失败");
    return r;
}

// Arguments are taken by value because the coroutine can suspend and outlive the caller's
// temporaries; a reference could dangle after the first co_await.
QCoro::Task<bool> ApiService::_sendMusicCommand(QString action, CommandFields fields, std::optional<int> expectedActualMode)
{
    co_return co_await _sendMusicCommandOutcome(std::move(action), std::move(fields), expectedActualMode) == CommandOutcome::accepted;
}

// The outcome is unanswered when there is no device address or the request failed without an error
// status. It is refused when the device answered but the reply does not pass, and also for other
// exceptions caught here.
QCoro::Task<ApiService::CommandOutcome> ApiService::_sendMusicCommandOutcome(QString action, CommandFields fields,
                                                                             std::optional<int> expectedActualMode)
{
    try {
        // Fixed before the first suspension: if another device is selected while the local address
        // is looked up, this command still goes to the one chosen at the start.
        const std::optional<QString> deviceIp = selectedDeviceIp(*this);
        if (!deviceIp || deviceIp->isEmpty()) {
            logLine(withTag(action, " 无法获取设备IP地址"));
            co_return CommandOutcome::unanswered;
        }
        const std::optional<QString> localIp = co_await _getLocalIP();
        ApiRequest request;
        request.path = *absoluteFallbackUrl(QStringLiteral("/music/command"), deviceIp);
        request.addQuery(QStringLiteral("action"), action);
        if (localIp && !localIp->isEmpty())
            request.addQuery(QStringLiteral("ip"), *localIp);
        // Appended after action and ip, in the order the builder set them.
        request.query.append(fields);
        // Declared outside the inner try so that the reply can be read after it. That try covers
        // send alone: an exception thrown later, while the reply is read, goes to the outer catch
        // and counts as refused.
        std::optional<ApiResponse> response;
        try {
            response = co_await send(std::move(request));
        } catch (const ApiClientError &error) {
            logJoined(withTag(action, " 失败: "), errorText(error));
            // An error status is the device's own answer; anything else never got one.
            co_return error.kind() == ApiClientError::Kind::badResponse ? CommandOutcome::refused : CommandOutcome::unanswered;
        }
        const std::optional<Json> body = _normalizeMapResponse(_handleResponse(std::move(*response)), action);
        if (!body)
            co_return CommandOutcome::refused;
        // With an expected mode, a success code is not enough: the reply must also report that
        // mode. Other commands pass on isCommandSuccess alone.
        const bool taken = expectedActualMode ? confirmsMode(action, *expectedActualMode, *body) : isCommandSuccess(*body);
        co_return taken ? CommandOutcome::accepted : CommandOutcome::refused;
    } catch (const std::exception &error) {
        logJoined(withTag(action, " 失败: "), errorText(error));
    }
    co_return CommandOutcome::refused;
}

QCoro::Task<MusicResponse> ApiService::playMusic(QString controlContextId, QString metadataSource, QString songName, QString songPath,
                                                 QString targetPackage, std::optional<qint64> trackId, QString typePlay)
{
    Fields fields;
    // Building the fields has its own guard because the sender's try does not cover it. A path
    // conversion that throws gives the failed response, and no request is made.
    try {
        fields = playFields(controlContextId, metadataSource, songName, songPath, targetPackage, trackId, typePlay);
    } catch (const std::exception &error) {
        logJoined(QStringLiteral("播放音乐失败: "), errorText(error));
        co_return _musicCommandResponse(false);
    }
    co_return _musicCommandResponse(co_await _sendMusicCommand(QStringLiteral("play"), std::move(fields)));
}

QCoro::Task<MusicResponse> ApiService::pauseMusic(QString controlContextId, QString metadataSource, QString songName, QString songPath,
                                                  QString targetPackage, std::optional<qint64> trackId)
{
    Fields fields = pauseFields(controlContextId, metadataSource, songName, songPath, targetPackage, trackId);
    co_return _musicCommandResponse(co_await _sendMusicCommand(QStringLiteral("pause"), std::move(fields)));
}

QCoro::Task<MusicResponse> ApiService::nextTrack(QString controlContextId, QString metadataSource, QString targetPackage)
{
    Fields fields = skipFields(controlContextId, metadataSource, targetPackage);
    co_return _musicCommandResponse(co_await _sendMusicCommand(QStringLiteral("next"), std::move(fields)));
}

QCoro::Task<MusicResponse> ApiService::previousTrack(QString controlContextId, QString metadataSource, QString targetPackage)
{
    Fields fields = skipFields(controlContextId, metadataSource, targetPackage);
    co_return _musicCommandResponse(co_await _sendMusicCommand(QStringLiteral("previous"), std::move(fields)));
}

QCoro::Task<bool> ApiService::sendMusicProgress(QString controlContextId, QString metadataSource, qint64 positionMs, int progressPercent,
                                                QString songName, QString targetPackage)
{
    Fields fields = progressFields(controlContextId, metadataSource, positionMs, progressPercent, songName, targetPackage);
    co_return co_await _sendMusicCommand(QStringLiteral("music_progress"), std::move(fields));
}

QCoro::Task<bool> ApiService::setPlayMode(QString controlContextId, int mode, QString source, QString targetPackage)
{
    PlayModeRequest r = playModeFields(controlContextId, mode, source, targetPackage);
    // Stays empty for the scalar form, so the reply is then judged by isCommandSuccess. With mode
    // 3 and both target and context id set, it is 3 and the reply must report 3.
    std::optional<int> expected;
    if (r.v2)
        expected = mode;
    co_return co_await _sendMusicCommand(QStringLiteral("play_mode"), std::move(r.fields), expected);
}

QCoro::Task<bool> ApiService::playMusicAll(QString collectionValue, QString collectionKind, QString musicPath, QString requestId,
                                           std::optional<qint64> trackId)
{
    Fields fields = playAllFields(collectionValue, collectionKind, musicPath, requestId, trackId);
    co_return co_await _sendMusicCommand(QStringLiteral("play_music_all"), std::move(fields));
}

QCoro::Task<bool> ApiService::playMusicContext(QString contextId, QString contextName, QString contextType, QString requestId,
                                               QString targetMusicId, QString targetPath, QString targetTitle,
                                               std::optional<qint64> trackId)
{
    Json fields = contextFields(contextId, contextName, contextType, requestId, targetMusicId, targetPath, targetTitle, trackId);
    co_return co_await _postMusicContextCommand(std::move(fields));
}

// Follows the same steps as _sendMusicCommandOutcome but returns a plain bool, so a missing
// address, a failed request and a refusal look alike to the caller.
QCoro::Task<bool> ApiService::_postMusicContextCommand(nlohmann::ordered_json fields)
{
    const QString tag = QStringLiteral("play_music_context");
    try {
        const std::optional<QString> deviceIp = selectedDeviceIp(*this);
        if (!deviceIp || deviceIp->isEmpty()) {
            logLine(QStringLiteral("[ApiService] play_music_context 无法获取设备IP地址"));
            co_return false;
        }
        const std::optional<QString> localIp = co_await _getLocalIP();
        ApiRequest request;
        request.method = "POST";
        request.path = *absoluteFallbackUrl(QStringLiteral("/music/context/play"), deviceIp);
        // The envelope is built here rather than in contextFields because the local address is
        // known only after the wait above.
        request.jsonBody = contextEnvelope(fields, localIp);
        request.contentType = "application/json; charset=utf-8";
        ApiResponse response = co_await send(std::move(request));
        const std::optional<Json> body = _normalizeMapResponse(_handleResponse(std::move(response)), tag);
        if (!body)
            co_return false;
        co_return isCommandSuccess(*body);
    } catch (const std::exception &error) {
        logJoined(QStringLiteral("[ApiService] play_music_context 失败: "), errorText(error));
    }
    co_return false;
}

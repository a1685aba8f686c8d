#include "kugoumusic/data/models/kugou_device_reply.h"

#include "data/models/json_value_readers.h"

namespace KugouDeviceReply {

namespace {

const QString kSwitching = QStringLiteral("正在切换歌曲，请稍候");
const QString kEmptyQueue = QStringLiteral("未找到可播放歌曲，请检查设备网络后重试");

QString lowerTrimmed(const QString &text) { return text.trimmed().toLower(); }

} // namespace

const Json *member(const Json &map, const char *key) { return StrictJson::find(map, key); }

Json _asMap(const Json *value)
{
    return value && value->is_object() ? *value : Json::object();
}

Json _asMap(const Json &value) { return _asMap(&value); }

const Json *_readFirst(const Json &map, std::initializer_list<const char *> keys)
{
    if (!map.is_object())
        return nullptr;
    return JsonValueReaders::_readFirst(map, keys);
}

QString _textOf(const Json *value)
{
    if (!value || value->is_null())
        return QString();
    return JsonValueReaders::textForm(*value).trimmed();
}

QString _firstNonEmptyString(std::initializer_list<const Json *> candidates)
{
    for (const Json *candidate : candidates) {
        const QString text = _textOf(candidate);
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

bool _asBool(const Json *value)
{
    if (!value || value->is_null())
        return false;
    if (const std::optional<bool> flag = JsonValueReaders::_flagOrNumber(value))
        return *flag;
    const QString text = lowerTrimmed(_textOf(value));
    return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes");
}

std::optional<qint64> _asNullableInt(const Json *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number())
        return JsonValueReaders::truncateReal(value->get<double>());
    const QString text = _textOf(value);
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 parsed = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

bool _isSuccessCode(const Json *value)
{
    if (!value || value->is_null())
        return false;
    if (value->is_number_integer()) {
        const qint64 code = value->get<qint64>();
        return code == 1 || code == 200;
    }
    // A real is never a success code, whatever its text form.
    if (value->is_number_float())
        return false;
    const QString text = _textOf(value);
    return text == QLatin1String("1") || text == QLatin1String("200");
}

QString playbackStateOf(const Json &reply)
{
    const Json data = _asMap(member(reply, "data"));
    return _firstNonEmptyString({member(data, "playbackState"), member(data, "playback_state"), member(reply, "playbackState"),
                                 member(reply, "playback_state")})
        .toLower();
}

QString messageTextOf(const Json &reply)
{
    return _firstNonEmptyString({member(reply, "message"), member(reply, "msg"), member(reply, "error_msg")});
}

QString _extractResponseRequestId(const Json &reply, const QString &fallback)
{
    const Json data = _asMap(member(reply, "data"));
    const QString id = _firstNonEmptyString(
        {member(data, "requestId"), member(data, "request_id"), member(reply, "requestId"), member(reply, "request_id")});
    return id.isEmpty() ? fallback.trimmed() : id;
}

bool _isPlaybackPendingResponse(const std::optional<Json> &reply)
{
    if (!reply)
        return false;
    const QString state = playbackStateOf(*reply);
    if (state == QLatin1String("buffering") || state == QLatin1String("pending") || state == QLatin1String("preparing"))
        return true;
    const Json data = _asMap(member(*reply, "data"));
    for (const char *key : {"isPending", "pending", "metadataPending", "isBuffering"}) {
        if (_asBool(member(data, key)))
            return true;
    }
    if (_textOf(member(*reply, "code")) == QLatin1String("100"))
        return true;
    return lowerTrimmed(messageTextOf(*reply)) == QLatin1String("accepted") && !_extractResponseRequestId(*reply, QString()).isEmpty();
}

bool _isResultCacheMiss(const Json &result)
{
    if (_textOf(member(result, "code")) != QLatin1String("404"))
        return false;
    if (playbackStateOf(result) == QLatin1String("error"))
        return false;
    const QString message = lowerTrimmed(messageTextOf(result));
    if (message == QLatin1String("empty_queue"))
        return false;
    const Json data = _asMap(member(result, "data"));
    static const QStringList misses{QStringLiteral("not_found"), QStringLiteral("result_not_found"), QStringLiteral("request_not_found"),
                                    QStringLiteral("cache_miss")};
    return data.empty() || message.isEmpty() || misses.contains(message);
}

bool isSuccess(const std::optional<Json> &reply)
{
    if (!reply)
        return false;
    if (_isPlaybackPendingResponse(reply))
        return true;
    return _isSuccessCode(member(*reply, "code"));
}

QString messageOf(const std::optional<Json> &reply, const QString &fallback)
{
    if (!reply)
        return fallback;
    const bool pending = _isPlaybackPendingResponse(reply);
    const QString text = messageTextOf(*reply);
    if (!text.isEmpty()) {
        const QString lower = text.toLower();
        if (pending && (lower == QLatin1String("accepted") || lower == QLatin1String("pending")))
            return kSwitching;
        if (lower == QLatin1String("empty_queue"))
            return kEmptyQueue;
        return text;
    }
    if (pending)
        return kSwitching;
    const Json *data = member(*reply, "data");
    if (data && data->is_string()) {
        const QString trimmed = QString::fromStdString(data->get<std::string>()).trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return fallback;
}

} // namespace KugouDeviceReply

using namespace KugouDeviceReply;

KugouMusicQualityOption KugouMusicQualityOption::fromJson(const Json &value)
{
    const Json map = _asMap(value);
    KugouMusicQualityOption option;
    option.key = _firstNonEmptyString({member(map, "key"), member(map, "qualityKey"), member(map, "quality")});
    option.label = _firstNonEmptyString({member(map, "label"), member(map, "title"), member(map, "name")});
    return option;
}

KugouMusicQualityState KugouMusicQualityState::fromReply(const Json &reply)
{
    const Json data = _asMap(member(reply, "data"));
    Json block = _asMap(member(reply, "quality"));
    if (data.contains("quality"))
        block = _asMap(member(data, "quality"));
    else if (block.empty())
        block = data;
    KugouMusicQualityState state;
    if (const Json *options = member(block, "options"); options && options->is_array()) {
        for (const Json &element : *options) {
            KugouMusicQualityOption option = KugouMusicQualityOption::fromJson(element);
            if (!option.key.isEmpty())
                state.options.append(std::move(option));
        }
    }
    const KugouMusicQualityOption current = KugouMusicQualityOption::fromJson(_asMap(member(block, "current")));
    state.defaultQualityKey = _firstNonEmptyString({member(block, "defaultQualityKey"), member(data, "defaultQualityKey")});
    if (state.defaultQualityKey.isEmpty())
        state.defaultQualityKey = current.key;
    state.defaultQualityLabel = _firstNonEmptyString({member(block, "defaultQualityLabel"), member(data, "defaultQualityLabel")});
    if (state.defaultQualityLabel.isEmpty())
        state.defaultQualityLabel = current.label;
    return state;
}

KugouDeviceLoginState KugouDeviceLoginState::noAnswer()
{
    KugouDeviceLoginState state;
    state.message = QStringLiteral("登录状态未知");
    return state;
}

const Json *KugouDeviceLoginState::loginFlagOf(const Json &reply)
{
    static const auto keys = {"isLogin", "is_login", "login", "loggedIn", "logged_in"};
    const Json *data = member(reply, "data");
    if (data && data->is_object()) {
        if (const Json *flag = _readFirst(*data, keys))
            return flag;
    }
    return _readFirst(reply, keys);
}

namespace {

// The integer of the first map (in order) that holds one of the keys; 0 when none does or it is no number.
qint64 integerIn(std::initializer_list<const Json *> maps, std::initializer_list<const char *> keys)
{
    for (const Json *map : maps) {
        if (const Json *value = _readFirst(*map, keys))
            return _asNullableInt(value).value_or(0);
    }
    return 0;
}

} // namespace

KugouDeviceLoginState KugouDeviceLoginState::fromReply(const Json &reply)
{
    const Json data = _asMap(member(reply, "data"));
    const Json auth = _asMap(member(data, "auth"));
    const Json *flag = loginFlagOf(reply);
    const Json *installed = _readFirst(reply, {"installed"});
    if (!installed)
        installed = _readFirst(data, {"installed"});
    const Json *code = _readFirst(reply, {"code", "status"});

    KugouDeviceLoginState state;
    state.sourcePlatform = _firstNonEmptyString({member(data, "sourcePlatform"), member(data, "source_platform"),
                                                 member(reply, "sourcePlatform"), member(reply, "source_platform")});
    state.message = messageOf(reply, QString());
    state.deviceId = _firstNonEmptyString({member(auth, "deviceId"), member(auth, "device_id"), member(data, "deviceId"),
                                           member(data, "device_id"), member(reply, "deviceId"), member(reply, "device_id")});
    state.userId = _firstNonEmptyString({member(auth, "userId"), member(auth, "userid"), member(data, "userId"), member(data, "userid"),
                                         member(reply, "userId"), member(reply, "userid")});
    state.token = _firstNonEmptyString({member(auth, "token"), member(data, "token"), member(reply, "token")});
    state.expireTime = integerIn({&auth, &data, &reply}, {"expireTime", "expire_time"});
    state.updatedAt = integerIn({&auth, &data}, {"updatedAt", "updated_at", "authVersion", "auth_version"});
    state.loggedIn = flag ? _asBool(flag)
                          : (!state.userId.isEmpty() && !state.token.isEmpty() && _isSuccessCode(code));
    state.installed = installed ? _asBool(installed) : true;
    if (data.contains("quality") || (reply.is_object() && reply.contains("quality")))
        state.quality = KugouMusicQualityState::fromReply(reply);
    return state;
}

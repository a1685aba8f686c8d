#include "kugoumusic/data/services/kugou_auth_service.h"

#include "core/utils/async_once.h"
#include "core/utils/json_utils.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/device/kugou_device_commands.h"
#include "kugoumusic/data/services/kugou_credentials_service.h"

#include "core/config/app_config.h"
#include "core/constants/preference_keys.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "kugoumusic/data/config/kugou_vip_local_config.h"
#include "data/services/api_errors.h"
#include "data/services/device_http_client.h"
#include "data/services/handed_client.h"
#include "kugoumusic/data/services/kugou_open_api_values.h"
#include "kugoumusic/data/services/kugou_signed_request.h"
#include "kugoumusic/data/services/kugou_vip_quality_policy.h"

#include <QtCore/QDateTime>
#include <QtNetwork/QNetworkAccessManager>

struct KugouAuthService::State {
    std::shared_ptr<QNetworkAccessManager> client;
    HttpsLimits limits{std::chrono::seconds(20), std::chrono::seconds(20), std::chrono::seconds(20)};
    PreferencesUtils *prefs = nullptr;
    SecretStore *secrets = nullptr;
    bool restored = false;
    std::shared_ptr<AsyncOnce> restoreInFlight;
};

namespace {

// The device's transport, asked whether a player is selected; handed over by the app root.
HandedClient<DeviceHttpClient> deviceHttp;

QString key(const char *name) { return QString::fromLatin1(name); }

QCoro::Task<std::optional<KugouAuthState>> readStoredAuth(PreferencesUtils *prefs, SecretStore *secrets)
{
    prefs->init();
    const std::optional<QString> token = co_await secrets->read(key(PreferenceKeys::kugouUserToken));
    KugouAuthState state;
    state.userId = prefs->getString(key(PreferenceKeys::kugouUserId), QString()).trimmed();
    state.token = token.value_or(QString()).trimmed();
    state.deviceId = prefs->getString(key(PreferenceKeys::kugouSharedDeviceId), QString()).trimmed();
    state.expireEpochSeconds = prefs->getInt(key(PreferenceKeys::kugouUserExpireEpochSeconds), 0);
    state.updatedAt = prefs->getInt(key(PreferenceKeys::kugouAuthUpdatedAt), 0);
    if (state.userId.isEmpty() || state.token.isEmpty())
        co_return std::nullopt;
    co_return state;
}

void restoreDeviceIdentity(PreferencesUtils *prefs)
{
    prefs->init();
    const QString id = prefs->getString(key(PreferenceKeys::kugouSharedDeviceId), QString()).trimmed();
    if (!id.isEmpty())
        KugouVipLocalConfig::setRuntimeDeviceIdentity(id);
}

} // namespace

bool KugouAuthState::isExpired() const { return isExpiredAt(KugouVipLocalConfig::nowSeconds()); }

KugouAuthService::KugouAuthService()
    : KugouAuthService(PreferencesUtils::instance(), SecretStore::instance())
{
}

KugouAuthService::KugouAuthService(PreferencesUtils &prefs, SecretStore &secrets)
    : m_state(std::make_shared<State>())
{
    m_state->prefs = &prefs;
    m_state->secrets = &secrets;
}

KugouAuthService::KugouAuthService(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

KugouAuthService::~KugouAuthService() = default;

void KugouAuthService::handOver(DeviceHttpClient &http) { deviceHttp.handOver(http); }

bool KugouAuthService::isRestored() const { return m_state->restored; }

void KugouAuthService::setLimits(HttpsLimits limits) { m_state->limits = limits; }

QCoro::Task<> KugouAuthService::restoreRuntimeAuthIfPossible()
{
    co_await _restoreAuthFromStorageIfNeeded();
}

QCoro::Task<ServiceResult<void>> KugouAuthService::restoreRuntimeAuthFor(QPointer<QObject> page, bool &ready)
{
    if (ready)
        co_return ServiceResult<void>();
    const ServiceResult<void> restored = co_await serviceResultOf(restoreRuntimeAuthIfPossible());
    if (page && restored)
        ready = true;
    co_return restored;
}

QCoro::Task<std::optional<KugouAuthState>> KugouAuthService::getStoredAuthState()
{
    const std::shared_ptr<State> state = m_state;
    co_return co_await readStoredAuth(state->prefs, state->secrets);
}

QCoro::Task<> KugouAuthService::_saveAuth(KugouAuthState auth)
{
    const std::shared_ptr<State> state = m_state;
    PreferencesUtils *prefs = state->prefs;
    prefs->init();
    prefs->setString(key(PreferenceKeys::kugouUserId), auth.userId.trimmed());
    prefs->setInt(key(PreferenceKeys::kugouUserExpireEpochSeconds), auth.expireEpochSeconds);
    if (auth.updatedAt > 0)
        prefs->setInt(key(PreferenceKeys::kugouAuthUpdatedAt), auth.updatedAt);
    if (!auth.deviceId.trimmed().isEmpty())
        prefs->setString(key(PreferenceKeys::kugouSharedDeviceId), auth.deviceId.trimmed());
    const bool kept = co_await state->secrets->write(key(PreferenceKeys::kugouUserToken), auth.token.trimmed());
    static bool told = false;
    if (!kept && !told) {
        told = true;
        qDebug().noquote() << QStringLiteral("[KugouAuthService] 系统钥匙串不可用，酷狗登录只保留到应用退出");
    }
}

QCoro::Task<> KugouAuthService::_saveDeviceIdentity(QString deviceId)
{
    const QString id = deviceId.trimmed();
    if (id.isEmpty())
        co_return;
    m_state->prefs->init();
    m_state->prefs->setString(key(PreferenceKeys::kugouSharedDeviceId), id);
}

QCoro::Task<> KugouAuthService::_restoreAuthFromStorageIfNeeded()
{
    const std::shared_ptr<State> state = m_state;
    if (state->restored)
        co_return;
    std::shared_ptr<AsyncOnce> flight = state->restoreInFlight;
    if (!flight || flight->isDone()) {
        flight = AsyncOnce::start([state]() -> QCoro::Task<> {
            return [](std::shared_ptr<State> s) -> QCoro::Task<> {
                restoreDeviceIdentity(s->prefs);
                // The anonymous token of the settings comes from the keychain too, before the first signed call.
                co_await s->secrets->read(key(ConfigKeys::kugouAnonymousToken));
                const std::optional<KugouAuthState> stored = co_await readStoredAuth(s->prefs, s->secrets);
                if (!stored || stored->isExpired()) {
                    KugouVipLocalConfig::setRuntimeUserAuth(QString(), QString());
                } else {
                    if (!stored->deviceId.isEmpty())
                        KugouVipLocalConfig::setRuntimeDeviceIdentity(stored->deviceId);
                    KugouVipLocalConfig::setRuntimeUserAuth(stored->userId, stored->token);
                }
                s->restored = true;
            }(state);
        });
        if (!flight->isDone())
            state->restoreInFlight = flight;
    }
    std::exception_ptr error;
    try {
        co_await flight->wait();
    } catch (...) {
        error = std::current_exception();
    }
    if (state->restoreInFlight == flight)
        state->restoreInFlight.reset();
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<> KugouAuthService::clearAuth()
{
    State &state = *m_state;
    PreferencesUtils *prefs = state.prefs;
    prefs->init();
    prefs->remove(key(PreferenceKeys::kugouUserId));
    state.secrets->remove(key(PreferenceKeys::kugouUserToken));
    prefs->remove(key(PreferenceKeys::kugouUserExpireEpochSeconds));
    prefs->remove(key(PreferenceKeys::kugouAuthUpdatedAt));
    KugouVipLocalConfig::setRuntimeUserAuth(QString(), QString());
    state.restored = true;
    state.restoreInFlight.reset();
    co_return;
}

QString KugouAuthService::_buildSignature(const QByteArray &body, const QString &key)
{
    return KugouSignedRequest::buildSignature(body, key);
}

// The player's side of the shared login.

namespace {

using Json = nlohmann::ordered_json;
using namespace KugouOpenApiValues;

// The auth service's reading of a flag also takes "ok".
bool authFlag(const Json *value) { return _asBool(value, true); }

const Json *firstIn(std::initializer_list<const Json *> maps, std::initializer_list<const char *> keys)
{
    for (const Json *map : maps) {
        if (const Json *value = _firstValue(*map, keys))
            return value;
    }
    return nullptr;
}

QString firstNonEmpty(std::initializer_list<std::pair<const Json *, const char *>> places)
{
    for (const auto &[map, name] : places) {
        const QString text = _readString(*map, {name});
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

bool usable(const KugouDeviceAuthState &snapshot)
{
    return snapshot.loggedIn && snapshot.auth && !snapshot.auth->isExpired();
}

} // namespace

bool KugouAuthService::_isSuccessCode(const Json *value)
{
    if (!value || value->is_null())
        return false;
    if (value->is_number()) {
        const qint64 code = _asInt(value);
        return code == 1 || code == 200;
    }
    if (value->is_string()) {
        const QString text = _asString(value);
        return text == QLatin1String("1") || text == QLatin1String("200");
    }
    return false;
}

bool KugouAuthService::_isSuccessResponse(const std::optional<Json> &reply)
{
    if (!reply || !reply->is_object())
        return false;
    const Json *code = _firstValue(*reply, {"code"});
    return _isSuccessCode(code ? code : _firstValue(*reply, {"status"}));
}

QString KugouAuthService::_messageOf(const std::optional<Json> &reply, const QString &fallback)
{
    if (!reply || !reply->is_object())
        return fallback;
    for (const char *key : {"message", "msg", "error_msg"}) {
        const QString text = _readString(*reply, {key});
        if (!text.isEmpty())
            return text;
    }
    const Json *data = _firstValue(*reply, {"data"});
    if (data && data->is_string() && !_asString(data).isEmpty())
        return _asString(data);
    return fallback;
}

std::optional<QString> KugouAuthService::_extractVipType(const Json &reply)
{
    const Json data = _asMap(_firstValue(reply, {"data"}));
    const Json user = _asMap(_firstValue(data, {"user"}));
    for (const Json *map : {&user, &data}) {
        const Json *type = _firstValue(*map, {"vipType", "vip_type"});
        if (type) {
            const QString text = _asString(type);
            if (!text.isEmpty())
                return text;
            break;
        }
    }
    const bool hasFlags = user.contains("isProVip") || user.contains("isUltraVip") || data.contains("isProVip") || data.contains("isUltraVip");
    if (!hasFlags)
        return std::nullopt;
    const Json *ultraValue = _firstValue(user, {"isUltraVip"});
    const Json *proValue = _firstValue(user, {"isProVip"});
    const bool ultra = authFlag(ultraValue ? ultraValue : _firstValue(data, {"isUltraVip"}));
    const bool pro = authFlag(proValue ? proValue : _firstValue(data, {"isProVip"}));
    return ultra ? QStringLiteral("ultra") : pro ? QStringLiteral("pro") : QStringLiteral("free");
}

KugouDeviceAuthState KugouAuthService::_parseDeviceAuthSnapshot(const Json &reply)
{
    const Json top = _asMap(reply);
    const Json data = _asMap(_firstValue(top, {"data"}));
    const Json auth = _asMap(_firstValue(data, {"auth"}));
    KugouDeviceAuthState out;
    out.deviceId = firstNonEmpty({{&auth, "deviceId"}, {&auth, "device_id"}, {&data, "deviceId"}, {&data, "device_id"}, {&top, "deviceId"},
                                  {&top, "device_id"}});
    const QString userId =
        firstNonEmpty({{&auth, "userId"}, {&auth, "userid"}, {&data, "userId"}, {&data, "userid"}, {&top, "userId"}, {&top, "userid"}});
    const QString token = firstNonEmpty({{&auth, "token"}, {&data, "token"}, {&top, "token"}});
    const qint64 expiry = _asInt(firstIn({&auth, &data, &top}, {"expireTime", "expire_time"}));
    const qint64 updatedAt = _asInt(firstIn({&auth, &data}, {"updatedAt", "updated_at", "authVersion", "auth_version"}));
    out.loggedIn = authFlag(firstIn({&data, &top}, {"isLogin", "is_login", "login"}));
    const bool hasLogin = !userId.isEmpty() && !token.isEmpty();
    if (!out.loggedIn && hasLogin && _isSuccessCode(_firstValue(top, {"code"})))
        out.loggedIn = true;
    if (hasLogin)
        out.auth = KugouAuthState{userId, token, expiry, out.deviceId, updatedAt};
    out.message = _messageOf(top, QString());
    return out;
}

QString KugouAuthService::_buildRequestId(const QString &purpose)
{
    const QString word = AppConfig::value(ConfigKeys::kugouPlaceholderPlatform).trimmed().toLower();
    const QString trimmed = purpose.trimmed();
    return QStringLiteral("kg_") + word + QLatin1Char('_') + QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('_')
           + (trimmed.isEmpty() ? QStringLiteral("auth") : trimmed);
}

QCoro::Task<std::optional<KugouDeviceAuthState>> KugouAuthService::syncAuthFromDevice(bool forceRefresh)
{
    const std::shared_ptr<State> state = m_state;
    const std::optional<Json> reply = co_await KugouDeviceCommands::instance().authStatus(forceRefresh, _buildRequestId(QStringLiteral("status")));
    if (!reply) {
        restoreDeviceIdentity(state->prefs);
        co_return std::nullopt;
    }
    KugouDeviceAuthState snapshot = _parseDeviceAuthSnapshot(*reply);
    KugouAuthService worker(state);
    if (!snapshot.deviceId.isEmpty()) {
        co_await worker._saveDeviceIdentity(snapshot.deviceId);
        KugouVipLocalConfig::setRuntimeDeviceIdentity(snapshot.deviceId);
    }
    if (usable(snapshot)) {
        co_await worker._saveAuth(*snapshot.auth);
        KugouVipLocalConfig::setRuntimeUserAuth(snapshot.auth->userId, snapshot.auth->token);
        co_return snapshot;
    }
    if (!snapshot.deviceId.isEmpty())
        co_await worker.clearAuth();
    co_return snapshot;
}

QCoro::Task<bool> KugouAuthService::isLoggedIn()
{
    const std::shared_ptr<State> state = m_state;
    const std::optional<KugouDeviceAuthState> snapshot = co_await syncAuthFromDevice();
    KugouAuthService worker(state);
    if (snapshot && usable(*snapshot))
        co_return true;
    if (snapshot && !snapshot->deviceId.isEmpty()) {
        co_await worker.clearAuth();
        co_return false;
    }
    co_await worker._restoreAuthFromStorageIfNeeded();
    const std::optional<KugouAuthState> stored = co_await readStoredAuth(state->prefs, state->secrets);
    if (stored && !stored->isExpired()) {
        if (!stored->deviceId.isEmpty())
            KugouVipLocalConfig::setRuntimeDeviceIdentity(stored->deviceId);
        KugouVipLocalConfig::setRuntimeUserAuth(stored->userId, stored->token);
        co_return true;
    }
    co_await worker.clearAuth();
    co_return false;
}

QCoro::Task<ServiceResult<KugouRuntimeAuthRestoreResult>> KugouAuthService::restoreRuntimeAuthIfPossible(bool syncDevice)
{
    return serviceResultOf(_restoreRuntimeAuthIfPossible(syncDevice));
}

QCoro::Task<KugouRuntimeAuthRestoreResult> KugouAuthService::_restoreRuntimeAuthIfPossible(bool syncDevice)
{
    co_await _restoreAuthFromStorageIfNeeded();
    if (!syncDevice)
        co_return KugouRuntimeAuthRestoreResult{KugouVipLocalConfig::hasUserAuth(), false, false};
    bool succeeded = false;
    try {
        const std::optional<KugouDeviceAuthState> snapshot = co_await syncAuthFromDevice(true);
        succeeded = snapshot && (usable(*snapshot) || !snapshot->deviceId.isEmpty());
    } catch (...) {
        succeeded = false;
    }
    co_return KugouRuntimeAuthRestoreResult{KugouVipLocalConfig::hasUserAuth(), true, succeeded};
}

QCoro::Task<QString> KugouAuthService::ensureSharedDeviceIdentity()
{
    const std::shared_ptr<State> state = m_state;
    if (deviceHttp().hasActiveDeviceEndpoint()) {
        const std::optional<KugouDeviceAuthState> snapshot = co_await syncAuthFromDevice(true);
        const QString id = snapshot ? snapshot->deviceId.trimmed() : QString();
        if (!id.isEmpty() && id != KugouVipLocalConfig::placeholderDeviceId())
            co_return id;
    }
    restoreDeviceIdentity(state->prefs);
    if (KugouVipLocalConfig::hasSharedDeviceIdentity())
        co_return KugouVipLocalConfig::deviceId();
    throw HttpException(QStringLiteral("请先连接横屏设备后再登录酷狗"));
}

QCoro::Task<ServiceResult<void>> KugouAuthService::logoutSharedAuth()
{
    return serviceResultOf(_logoutSharedAuth());
}

QCoro::Task<> KugouAuthService::_logoutSharedAuth()
{
    const std::shared_ptr<State> state = m_state;
    restoreDeviceIdentity(state->prefs);
    const std::optional<KugouAuthState> stored = co_await readStoredAuth(state->prefs, state->secrets);
    KugouAuthService worker(state);
    QString deviceId = stored ? stored->deviceId.trimmed() : QString();
    if (deviceId.isEmpty())
        deviceId = KugouVipLocalConfig::deviceId().trimmed();
    const QString userId = stored ? stored->userId : KugouVipLocalConfig::userId();
    if (deviceId.isEmpty() || deviceId == KugouVipLocalConfig::placeholderDeviceId()) {
        co_await worker.clearAuth();
        co_return;
    }
    // The one caller is the account switch, which the player records as the reason.
    const std::optional<Json> reply = co_await KugouDeviceCommands::instance().logout(
        deviceId, _buildRequestId(QStringLiteral("logout")), userId, QStringLiteral("switch_account"));
    if (_isSuccessResponse(reply)) {
        const Json data = _asMap(_firstValue(*reply, {"data"}));
        const Json *flag = _firstValue(data, {"loggedOut"});
        if (authFlag(flag ? flag : _firstValue(data, {"logged_out"}))) {
            co_await worker.clearAuth();
            co_return;
        }
    }
    throw HttpException(_messageOf(reply, QStringLiteral("横屏设备退出登录失败")));
}

QCoro::Task<> KugouAuthService::applyRemoteAuth(RemoteAuth remote)
{
    const std::shared_ptr<State> state = m_state;
    KugouAuthService worker(state);
    const QString deviceId = remote.deviceId.trimmed();
    if (!deviceId.isEmpty()) {
        co_await worker._saveDeviceIdentity(deviceId);
        KugouVipLocalConfig::setRuntimeDeviceIdentity(deviceId);
    }
    const QString userId = remote.userId.trimmed();
    const QString token = remote.token.trimmed();
    if (remote.loggedIn && !userId.isEmpty() && !token.isEmpty()) {
        co_await worker._saveAuth(KugouAuthState{userId, token, remote.expireTime, deviceId, remote.updatedAt});
        KugouVipLocalConfig::setRuntimeUserAuth(userId, token);
        co_return;
    }
    co_await worker.clearAuth();
}

QCoro::Task<ServiceResult<void>> KugouAuthService::syncAutomaticQualityForVipType(QString vipType, QString userId)
{
    return serviceResultOf(_syncAutomaticQualityForVipType(std::move(vipType), std::move(userId)));
}

QCoro::Task<> KugouAuthService::_syncAutomaticQualityForVipType(QString vipType, QString userId)
{
    const std::shared_ptr<State> state = m_state;
    const QString account = userId.trimmed().isEmpty() ? KugouVipLocalConfig::userId() : userId;
    const std::optional<QString> manual = co_await KugouVipQualityPolicy(*state->prefs).loadManualQuality(account);
    const std::optional<Json> reply = co_await KugouDeviceCommands::instance().quality(_buildRequestId(QStringLiteral("quality_status")));
    if (!_isSuccessResponse(reply))
        co_return;
    const Json data = _asMap(_firstValue(*reply, {"data"}));
    Json quality = _asMap(_firstValue(data, {"quality"}));
    if (quality.empty())
        quality = data;
    const Json *mode = _firstValue(quality, {"selectionMode"});
    if (_asString(mode ? mode : _firstValue(quality, {"selection_mode"})).toLower() == QLatin1String("manual") || manual)
        co_return;
    const QString automatic = KugouVipQualityPolicy::automaticQualityForVipType(vipType);
    const Json *current = _firstValue(quality, {"defaultQualityKey"});
    if (_asString(current ? current : _firstValue(quality, {"default_quality_key"})).toLower() == automatic)
        co_return;
    (void)co_await KugouDeviceCommands::instance().setQuality(automatic, _buildRequestId(QStringLiteral("quality_auto")), QStringLiteral("auto"));
}

QCoro::Task<> KugouAuthService::_applyAuthToDevice(KugouAuthState auth)
{
    const std::optional<Json> reply = co_await KugouDeviceCommands::instance().authApply(
        auth.deviceId, auth.expireEpochSeconds, _buildRequestId(QStringLiteral("apply")), auth.token, auth.updatedAt, auth.userId);
    if (!_isSuccessResponse(reply))
        throw HttpException(_messageOf(reply, QStringLiteral("登录态同步到横屏设备失败")));
    const std::optional<QString> vipType = _extractVipType(*reply);
    if (vipType)
        co_await _syncAutomaticQualityForVipType(*vipType, auth.userId);
}

// Sign-in by SMS code against the open API.

namespace {

void requireUsableCredentials()
{
    if (!KugouVipLocalConfig::canUseVipApi())
        throw HttpException(QStringLiteral("酷狗配置不完整，请先配置 pid/pkey"));
}

} // namespace

QCoro::Task<KugouAuthService::Json> KugouAuthService::_postSigned(QString path, Json payload, QString fallbackMessage)
{
    const std::shared_ptr<State> state = m_state;
    if (!state->client)
        state->client = webServicesClient();
    const std::shared_ptr<QNetworkAccessManager> client = state->client;
    const HttpsLimits limits = state->limits;
    co_await KugouCredentialsService::ensureLoaded();
    requireUsableCredentials();
    const QUrl url = KugouSignedRequest::endpointUrl(path);
    payload["pid"] = KugouVipLocalConfig::pid().toStdString();
    const QByteArray body = KugouSignedRequest::encodeBody(payload);
    const QString signature = KugouSignedRequest::buildSignature(body, KugouVipLocalConfig::pkey());
    const HttpsExchange exchange = co_await KugouSignedRequest::post(client, url, body, signature, limits);
    if (!exchange.ok()) {
        qDebug().noquote() << QStringLiteral("[KugouAuthService] request failed path=") + path + QStringLiteral(" ")
                                  + HttpsExchange::failureName(exchange.failure)
                                  + (exchange.status ? QStringLiteral(" status=") + QString::number(*exchange.status) : QString());
        const Json parsed = parseJsonOrDiscarded(exchange.body);
        const QString message = parsed.is_discarded() ? QString() : _readString(_asMap(parsed), {"error_msg"});
        throw HttpException(message.isEmpty() ? fallbackMessage : message);
    }
    const KugouSignedRequest::Reply reply = KugouSignedRequest::readReply(exchange.body);
    if (!reply.ok())
        throw HttpException(reply.message.isEmpty() ? fallbackMessage : reply.message);
    co_return _asMap(_firstValue(reply.map, {"data"}));
}

QCoro::Task<ServiceResult<void>> KugouAuthService::requestSmsCode(QString mobile)
{
    return serviceResultOf(_requestSmsCode(std::move(mobile)));
}

QCoro::Task<ServiceResult<KugouAuthState>> KugouAuthService::loginWithSmsCode(QString mobile, QString code)
{
    return serviceResultOf(_loginWithSmsCode(std::move(mobile), std::move(code)));
}

QCoro::Task<> KugouAuthService::_requestSmsCode(QString mobile)
{
    const std::shared_ptr<State> state = m_state;
    co_await KugouCredentialsService::ensureLoaded();
    requireUsableCredentials();
    KugouAuthService worker(state);
    (void)co_await worker.ensureSharedDeviceIdentity();
    if (mobile.trimmed().isEmpty())
        throw HttpException(QStringLiteral("请输入手机号"));
    Json payload = KugouSignedRequest::buildCommonPayload(true);
    payload["mobile"] = mobile.toStdString();
    (void)co_await worker._postSigned(QString::fromLatin1(KugouOpenApiPaths::userMobileCode), std::move(payload),
                                      QStringLiteral("验证码发送失败"));
}

QCoro::Task<KugouAuthState> KugouAuthService::_loginWithSmsCode(QString mobile, QString code)
{
    const std::shared_ptr<State> state = m_state;
    co_await KugouCredentialsService::ensureLoaded();
    requireUsableCredentials();
    KugouAuthService worker(state);
    const QString identity = co_await worker.ensureSharedDeviceIdentity();
    if (mobile.trimmed().isEmpty())
        throw HttpException(QStringLiteral("请输入手机号"));
    if (code.trimmed().isEmpty())
        throw HttpException(QStringLiteral("请输入验证码"));
    Json payload = KugouSignedRequest::buildCommonPayload(true);
    payload["account_type"] = 87;
    payload["openid"] = mobile.toStdString();
    payload["access_token"] = code.toStdString();
    const Json data =
        co_await worker._postSigned(QString::fromLatin1(KugouOpenApiPaths::userLogin), std::move(payload), QStringLiteral("登录失败"));
    KugouAuthState auth;
    auth.userId = _readString(data, {"userid"});
    auth.token = _readString(data, {"token"});
    auth.expireEpochSeconds = _readInt(data, {"expire"});
    if (auth.userId.isEmpty() || auth.token.isEmpty())
        throw HttpException(QStringLiteral("登录返回缺少 userid/token"));
    auth.deviceId = identity;
    auth.updatedAt = QDateTime::currentMSecsSinceEpoch();
    // The player takes the login first; only then is it kept and used here.
    co_await worker._applyAuthToDevice(auth);
    co_await worker._saveAuth(auth);
    KugouVipLocalConfig::setRuntimeDeviceIdentity(identity);
    KugouVipLocalConfig::setRuntimeUserAuth(auth.userId, auth.token);
    qDebug().noquote() << QStringLiteral("[KugouAuthService] SMS sign-in completed and handed to the player");
    co_return auth;
}

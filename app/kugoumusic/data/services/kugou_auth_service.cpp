#include "kugoumusic/data/services/kugou_auth_service.h"

#include "core/config/app_config.h"
#include "core/constants/preference_keys.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "kugoumusic/data/config/kugou_vip_local_config.h"
#include "kugoumusic/data/services/kugou_shared_flight.h"
#include "kugoumusic/data/services/kugou_signed_request.h"

#include <QtCore/QDebug>

struct KugouAuthService::State {
    PreferencesUtils *prefs = nullptr;
    SecretStore *secrets = nullptr;
    bool restored = false;
    std::shared_ptr<KugouSharedFlight> restoreInFlight;
};

namespace {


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

KugouAuthService::~KugouAuthService() = default;

bool KugouAuthService::isRestored() const { return m_state->restored; }

QCoro::Task<bool> KugouAuthService::isLoggedIn()
{
    co_return false;
}

QCoro::Task<> KugouAuthService::restoreRuntimeAuthIfPossible()
{
    co_await _restoreAuthFromStorageIfNeeded();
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
    std::shared_ptr<KugouSharedFlight> flight = state->restoreInFlight;
    if (!flight) {
        flight = KugouSharedFlight::start([state]() -> QCoro::Task<> {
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

QCoro::Task<> KugouAuthService::_restoreDeviceIdentityFromStorage()
{
    restoreDeviceIdentity(m_state->prefs);
    co_return;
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

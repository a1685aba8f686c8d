#pragma once

#include "data/services/https_exchange.h"
#include "data/services/service_result.h"
#include "kugoumusic/data/models/kugou_auth_state.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

class AsyncOnce;
class DeviceHttpClient;
class PreferencesUtils;
class SecretStore;

// What the player says about its Kugou login.
struct KugouDeviceAuthState {
    bool loggedIn = false;
    QString deviceId;  // empty when the player gave none
    QString message;
    std::optional<KugouAuthState> auth;
};

struct KugouRuntimeAuthRestoreResult {
    bool hasUserAuth = false;
    bool deviceSyncAttempted = false;
    bool deviceSyncSucceeded = false;
};

// The Kugou login the app keeps between runs, shared by every instance: the user id, expiry,
// version stamp and shared device identity are preferences, the token lives in SecretStore
// under "kugou_user_token". Each instance puts the stored login into the runtime configuration
// once, before its first signed call; concurrent callers share that one restore.
class KugouAuthService {
public:
    KugouAuthService();
    // A service over other stores, for tests.
    KugouAuthService(PreferencesUtils &prefs, SecretStore &secrets);
    virtual ~KugouAuthService();
    // The device's transport, asked whether a player is selected; builds nothing.
    static void handOver(DeviceHttpClient &http);
    KugouAuthService(const KugouAuthService &) = delete;
    KugouAuthService &operator=(const KugouAuthService &) = delete;

    using Json = nlohmann::ordered_json;

    // Connect, send and receive limits of the open-API client (20 s each); tests shorten them.
    void setLimits(HttpsLimits limits);

    // The sign-in calls pages make. Each gives its answer or how it failed, with the service's or
    // the player's message. Each runs the implementation of the same name with a leading
    // underscore, which raises; what it raises becomes the failure here and nowhere else.

    // Asks Kugou to text a sign-in code to the number; fails with the service's text (or
    // "验证码发送失败") when it does not.
    QCoro::Task<ServiceResult<void>> requestSmsCode(QString mobile);
    // Signs in with the number and the texted code: the new login goes to the player first, and
    // only once the player took it is it stored and used here. A failure otherwise, with nothing
    // stored.
    QCoro::Task<ServiceResult<KugouAuthState>> loginWithSmsCode(QString mobile, QString code);
    // Logs the shared account out on the player, then here; without a shared identity only here.
    QCoro::Task<ServiceResult<void>> logoutSharedAuth();

    // The implementations; a test's fake replaces the first two.
    virtual QCoro::Task<> _requestSmsCode(QString mobile);
    virtual QCoro::Task<KugouAuthState> _loginWithSmsCode(QString mobile, QString code);
    QCoro::Task<> _logoutSharedAuth();
    // The auth service's own signed request: the anonymous payload, no login test. The reply's
    // data as a map.
    QCoro::Task<Json> _postSigned(QString path, Json payload, QString fallbackMessage);

    // True when the device's Kugou sign-in, else the stored one, is present and unexpired. A
    // player that answers with its identity and no usable login clears the app's login.
    virtual QCoro::Task<bool> isLoggedIn();
    // Puts the stored sign-in into the running configuration (once per instance).
    virtual QCoro::Task<> restoreRuntimeAuthIfPossible();
    // The same for a page that keeps in ready whether it has restored: nothing more once ready is
    // set; a restore that succeeds sets it while the page lives.
    QCoro::Task<ServiceResult<void>> restoreRuntimeAuthFor(QPointer<QObject> page, bool &ready);
    // The same, then, with syncDevice, the player's login read with authority; a failure when the
    // stored sign-in could not be read.
    QCoro::Task<ServiceResult<KugouRuntimeAuthRestoreResult>> restoreRuntimeAuthIfPossible(bool syncDevice);
    QCoro::Task<KugouRuntimeAuthRestoreResult> _restoreRuntimeAuthIfPossible(bool syncDevice);

    // The player's login: an identity it names is taken over, a usable login stored and used,
    // an answer without one clears the app's login. None when the player did not answer.
    QCoro::Task<std::optional<KugouDeviceAuthState>> syncAuthFromDevice(bool forceRefresh = false);
    // The identity the player and the app share toward Kugou: the player's, else the stored one;
    // a request error "请先连接横屏设备后再登录酷狗" without either.
    QCoro::Task<QString> ensureSharedDeviceIdentity();
    // The player's login as its login check read it.
    struct RemoteAuth {
        QString deviceId;
        qint64 expireTime = 0;
        bool loggedIn = false;
        QString token;
        qint64 updatedAt = 0;
        QString userId;
    };
    QCoro::Task<> applyRemoteAuth(RemoteAuth remote);
    // Sets the player's default quality from the membership unless a quality was chosen by hand
    // (on the player, or stored for the account); a failure when that could not be read.
    QCoro::Task<ServiceResult<void>> syncAutomaticQualityForVipType(QString vipType, QString userId = QString());
    QCoro::Task<> _syncAutomaticQualityForVipType(QString vipType, QString userId = QString());

    // Device replies: code, else status, 1 or 200 (200.0 counts too; "200.0" does not).
    static bool _isSuccessCode(const Json *value);
    static bool _isSuccessResponse(const std::optional<Json> &reply);
    static QString _messageOf(const std::optional<Json> &reply, const QString &fallback);
    static std::optional<QString> _extractVipType(const Json &reply);
    static KugouDeviceAuthState _parseDeviceAuthSnapshot(const Json &reply);
    // "kg_", the platform word, "_", epoch milliseconds, "_" and the purpose ("auth" when blank).
    static QString _buildRequestId(const QString &purpose);
    // Hands a login to the player; a request error with the player's message when it refuses.
    QCoro::Task<> _applyAuthToDevice(KugouAuthState auth);

    // The stored login, or none unless both user id and token are stored.
    QCoro::Task<std::optional<KugouAuthState>> getStoredAuthState();
    // Removes the stored login and empties the runtime user; the shared device identity stays.
    QCoro::Task<> clearAuth();

    QCoro::Task<> _saveAuth(KugouAuthState state);
    QCoro::Task<> _saveDeviceIdentity(QString deviceId);
    QCoro::Task<> _restoreAuthFromStorageIfNeeded();

    // The signature routine of every Kugou request: MD5 of body + key in lower-case hex.
    static QString _buildSignature(const QByteArray &body, const QString &key);

    bool isRestored() const;

private:
    // Everything a call in flight touches after an await, so it may outlive the service.
    struct State;
    // Another handle on the same state, for the steps after an await.
    explicit KugouAuthService(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

#pragma once

#include "kugoumusic/data/models/kugou_auth_state.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class KugouSharedFlight;
class PreferencesUtils;
class SecretStore;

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
    KugouAuthService(const KugouAuthService &) = delete;
    KugouAuthService &operator=(const KugouAuthService &) = delete;

    // True when the device's Kugou sign-in, else the stored one, is present and unexpired.
    virtual QCoro::Task<bool> isLoggedIn();
    // Puts the stored sign-in into the running configuration (once per instance).
    virtual QCoro::Task<> restoreRuntimeAuthIfPossible();

    // The stored login, or none unless both user id and token are stored.
    QCoro::Task<std::optional<KugouAuthState>> getStoredAuthState();
    // Removes the stored login and empties the runtime user; the shared device identity stays.
    QCoro::Task<> clearAuth();

    QCoro::Task<> _saveAuth(KugouAuthState state);
    QCoro::Task<> _saveDeviceIdentity(QString deviceId);
    QCoro::Task<> _restoreAuthFromStorageIfNeeded();
    QCoro::Task<> _restoreDeviceIdentityFromStorage();

    // The signature routine of every Kugou request: MD5 of body + key in lower-case hex.
    static QString _buildSignature(const QByteArray &body, const QString &key);

    bool isRestored() const;

private:
    // Everything a call in flight touches after an await, so it may outlive the service.
    struct State;
    std::shared_ptr<State> m_state;
};

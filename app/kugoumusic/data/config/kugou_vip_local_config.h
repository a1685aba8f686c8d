#pragma once

#include <QtCore/QString>

#include <functional>

// What every signed Kugou open-API request needs at run time, for the whole app: the
// credentials the player hands over (pid, the signing key pkey, their profile and expiry), the
// shared device identity, the client IP and the signed-in user. Nothing here is stored; it is
// lost when the app ends.
class KugouVipLocalConfig {
public:
    // pid and pkey, trimmed, are both set.
    static bool canUseVipApi();
    // Usable credentials with more than 30 s left, or with no known expiry (expiresAt <= 0).
    static bool hasValidRuntimeCredentials();
    static void setRuntimeCredentials(qint64 expiresAt, const QString &pid, const QString &pkey, const QString &profile);

    static bool hasUserAuth();
    static void setRuntimeUserAuth(const QString &userId, const QString &token);
    // The identity the player and the app share toward Kugou; the client IP is emptied with it.
    static void setRuntimeDeviceIdentity(const QString &deviceId);

    // "vlmtunedeck_" and the platform word of the settings.
    static QString placeholderDeviceId();
    // The shared identity, or the placeholder when none is set.
    static QString deviceId();
    static bool hasSharedDeviceIdentity();
    // The runtime client IP, or "127.0.0.1".
    static QString clientIp();

    static QString pid();
    static QString pkey();
    static QString profile();
    static qint64 expiresAt();
    static QString userId();
    static QString token();

    // Seconds since the Unix epoch for the expiry tests; tests put their own clock here.
    static void setClock(std::function<qint64()> epochSeconds);
    static qint64 nowSeconds();
    // Back to the state of a fresh start, for tests.
    static void reset();
};

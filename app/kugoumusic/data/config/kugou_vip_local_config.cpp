/*
 * Keeps the Kugou credentials, device identity and user sign-in in one process-wide record behind
 * static functions. Setters trim what they store and replace the earlier values; the checks tell
 * whether enough is set for a request. Only the device id and the client IP have a fallback when
 * empty.
 */
#include "kugoumusic/data/config/kugou_vip_local_config.h"

#include "core/config/app_config.h"

#include <QtCore/QDateTime>

namespace {

struct RuntimeValues {
    QString pid;
    QString pkey;
    QString profile;
    qint64 expiresAt = 0;
    QString deviceId;
    QString clientIp;
    QString userId;
    QString token;
};

// Created on first use, so it does not depend on the initialisation order of other statics.
RuntimeValues &runtime()
{
    static RuntimeValues values;
    return values;
}

// Kept apart from RuntimeValues, so reset() leaves it in place. An empty function means the system
// clock.
std::function<qint64()> &testClock()
{
    static std::function<qint64()> c;
    return c;
}

} // namespace

bool KugouVipLocalConfig::canUseVipApi()
{
    return !runtime().pid.trimmed().isEmpty() && !runtime().pkey.trimmed().isEmpty();
}

bool KugouVipLocalConfig::hasValidRuntimeCredentials()
{
    if (!canUseVipApi())
        return false;
    const qint64 expires = runtime().expiresAt;
    // At second 1000 an expiry of 1030 is already refused and 1031 still passes.
    return expires <= 0 || expires - nowSeconds() > 30;
}

// Replaces all four values together; a blank pid or pkey turns canUseVipApi() off. The user
// sign-in is left alone.
void KugouVipLocalConfig::setRuntimeCredentials(qint64 expiresAt, const QString &pid, const QString &pkey, const QString &profile)
{
    RuntimeValues &v = runtime();
    v.expiresAt = expiresAt;
    v.pid = pid.trimmed();
    v.pkey = pkey.trimmed();
    v.profile = profile.trimmed();
}

bool KugouVipLocalConfig::hasUserAuth()
{
    return !runtime().userId.trimmed().isEmpty() && !runtime().token.trimmed().isEmpty();
}

// Blank values sign the user out, as hasUserAuth() needs both.
void KugouVipLocalConfig::setRuntimeUserAuth(const QString &userId, const QString &token)
{
    runtime().userId = userId.trimmed();
    runtime().token = token.trimmed();
}

void KugouVipLocalConfig::setRuntimeDeviceIdentity(const QString &deviceId)
{
    runtime().deviceId = deviceId.trimmed();
    runtime().clientIp.clear();
}

QString KugouVipLocalConfig::placeholderDeviceId()
{
    // Read from the settings on each call, so it is not frozen at start.
    return QStringLiteral("vlmtunedeck_") + AppConfig::value(ConfigKeys::kugouPlaceholderPlatform).trimmed().toLower();
}

QString KugouVipLocalConfig::deviceId()
{
    const QString id = runtime().deviceId;
    return id.isEmpty() ? placeholderDeviceId() : id;
}

bool KugouVipLocalConfig::hasSharedDeviceIdentity()
{
    const QString id = runtime().deviceId.trimmed();
    // A stored id equal to the placeholder does not count as shared.
    return !id.isEmpty() && id != placeholderDeviceId();
}

QString KugouVipLocalConfig::clientIp()
{
    const QString ip = runtime().clientIp;
    return ip.isEmpty() ? QStringLiteral("127.0.0.1") : ip;
}

QString KugouVipLocalConfig::pid() { return runtime().pid; }
QString KugouVipLocalConfig::pkey() { return runtime().pkey; }
QString KugouVipLocalConfig::profile() { return runtime().profile; }
qint64 KugouVipLocalConfig::expiresAt() { return runtime().expiresAt; }
QString KugouVipLocalConfig::userId() { return runtime().userId; }
QString KugouVipLocalConfig::token() { return runtime().token; }

void KugouVipLocalConfig::setClock(std::function<qint64()> epochSeconds) { testClock() = std::move(epochSeconds); }

qint64 KugouVipLocalConfig::nowSeconds()
{
    return testClock() ? testClock()() : QDateTime::currentSecsSinceEpoch();
}

void KugouVipLocalConfig::reset()
{
    runtime() = RuntimeValues();
}

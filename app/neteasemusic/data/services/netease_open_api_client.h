#pragma once

#include "data/services/api_errors.h"
#include "data/services/service_result.h"
#include "neteasemusic/data/models/netease_card.h"
#include "neteasemusic/data/services/netease_device_auth_expired_notifier.h"
#include "neteasemusic/data/services/netease_open_api_crypto.h"

#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class DeviceHttpClient;
class S;
class QObject;

// The cloud-music OpenAPI's request layer that every part of the service sends through. Every
// request carries a signed query: the connected player signs it; only when no player can sign
// does the app sign locally, with credentials someone configured. The sign-in state is
// process-wide and lives in memory only.
class NetEaseOpenApiClient {
public:
    using Json = nlohmann::ordered_json;
    using Card = NetEaseCard;
    using Cards = QList<NetEaseCard>;

    NetEaseOpenApiClient();
    virtual ~NetEaseOpenApiClient();
    // The device's transport the player signs requests through; builds nothing.
    static void handOver(DeviceHttpClient &http);
    NetEaseOpenApiClient(const NetEaseOpenApiClient &) = delete;
    NetEaseOpenApiClient &operator=(const NetEaseOpenApiClient &) = delete;

    // The client's own deadlines (20 s each); tests shorten them.
    struct Timeouts {
        std::chrono::milliseconds connect{20000};
        std::chrono::milliseconds receive{20000};
        std::chrono::milliseconds send{20000};
        // The sign request to the player keeps the device client's own limits unless set.
        std::optional<std::chrono::milliseconds> deviceSign;
    };
    void setTimeouts(Timeouts timeouts) { m_timeouts = timeouts; }
    // The monotonic milliseconds the collected-state scan measures its budget with.
    void setMonotonicClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    // ---- Process-wide sign-in state ----
    static QString deviceLoginAccessToken();
    static qint64 deviceLoginExpiresAtMs();
    static QString deviceLoginIdentity();
    static NetEaseDeviceAuthExpiredNotifier &deviceAuthExpiredNotifier();
    // Empties the token and its identity; the flag and the bound device stay.
    static void clearDeviceLoginAccessToken();
    static void bindControlDeviceIdentity(const QString &identity);
    static void clearDeviceAuthExpiredFlag();
    // Takes the device's sign-in answer; true when it held a token.
    static bool updateDeviceLoginAccessTokenFromResponse(const std::optional<Json> &answer);
    static bool _hasValidDeviceToken();

    // ---- Service locale ----
    static void setAppLocale(const QLocale &locale);
    // One of ar, de, en, es, fr, ja, ko, pl, pt, pt_BR, ru, zh, zh_HK, zh_TW.
    static QString _resolveSupportedLocale(const QLocale &locale);
    // The same for a locale tag ("pt", "pt_BR", "zh-Hant-TW"); a tag without a country matches
    // only an entry without one.
    static QString _resolveSupportedLocale(const QString &tag);
    static const S &_s();

    // ---- Transport and signing ----
    QCoro::Task<Json> _openApiGet(QString path, std::optional<QString> accessToken, QString bizContent, bool includeAppSecret,
                                  std::optional<CancelToken> cancelToken = std::nullopt);
    QCoro::Task<Json> _openApiPost(QString path, std::optional<QString> accessToken, QString bizContent);
    QCoro::Task<Json> _requestSignedOpenApiQuery(std::optional<QString> accessToken, QString bizContent, bool includeAppSecret,
                                                 QString method, QString path, std::optional<CancelToken> cancelToken);
    QCoro::Task<Json> _requestDeviceSignedOpenApiQuery(std::optional<QString> accessToken, QString bizContent,
                                                       std::optional<CancelToken> cancelToken, bool includeAppSecret, QString method,
                                                       QString path);
    Json _buildLegacyLocalOpenApiQuery(const std::optional<QString> &accessToken, const QString &bizContent, bool includeAppSecret);
    void _ensureOpenApiSuccess(const Json &answer, const QString &path);
    static bool _isTokenExpiredMessage(const QString &text);
    static bool _shouldFallbackToLegacyLocalSign(const std::exception_ptr &error);
    static QString _buildDevicePayload();

    // ---- Readers ----
    static QString _asString(const Json *value);
    static QString _asString(const Json &value) { return _asString(&value); }
    static qint64 _asInt(const Json *value);
    static qint64 _asInt(const Json &value) { return _asInt(&value); }
    static bool _asBool(const Json *value);
    static bool _asBool(const Json &value) { return _asBool(&value); }
    static Json _toMap(const Json *value);
    static Json _toMap(const Json &value) { return _toMap(&value); }
    // The same without a copy: the value itself, or one shared empty object.
    static const Json &_mapRef(const Json *value);
    static Json _toList(const Json *value);
    static Json _toList(const Json &value) { return _toList(&value); }
    static QString _firstNonEmptyString(std::initializer_list<const Json *> values);
    // The member or nullptr; for any JSON value.
    static const Json *_at(const Json &map, const char *key);

    // ---- Tokens ----
    QCoro::Task<QString> _resolveMusicAccessToken();
    QString _resolveAuthorizedAccessToken();
    QCoro::Task<QString> _loginAnonymous();
    const std::optional<QString> &anonymousAccessToken() const { return _anonymousAccessToken; }

protected:
    // The object whose lifetime every operation follows: an operation that finds it gone while
    // it waited stops there.
    virtual QObject *lifetimeOwner() = 0;

    Timeouts m_timeouts;
    std::function<qint64()> m_clock;

private:
    QCoro::Task<Json> _sendOpenApi(QByteArray method, QString path, Json query, std::optional<CancelToken> cancelToken);
    NetEaseOpenApiCrypto::RsaKey _loadPrivateKey();
    QCoro::Task<NetEaseOpenApiCrypto::RsaKey> _ensurePackageKeyPair();
    std::optional<QString> _anonymousAccessToken;
    // The anonymous login in progress; callers that arrive meanwhile wait for it.
    struct AnonymousLogin;
    std::shared_ptr<AnonymousLogin> _anonymousLoginFuture;
    NetEaseOpenApiCrypto::RsaKey _signingPrivateKey;
    NetEaseOpenApiCrypto::RsaKey _packageKeyPair;
    // The key pair being made on the worker; a second first signing waits for the same one.
    struct PendingKeyPair;
    std::shared_ptr<PendingKeyPair> m_pendingKeyPair;
};

/*
 * Signs, sends and checks requests to the NetEase OpenAPI and looks after the tokens they carry. A
 * GET or POST first obtains a signed query, from the connected device or, when the device cannot
 * sign, from a locally configured key; _sendOpenApi then does the exchange and
 * _ensureOpenApiSuccess turns any code but 200 into an exception. The device sign-in is shared by
 * the whole process, while the anonymous token, the keys and the logins in progress belong to one
 * client object. A QPointer to lifetimeOwner() tells a resumed coroutine whether that object still
 * exists. An expired sign-in is cleared and reported through one shared notifier.
 */
#include "neteasemusic/data/services/netease_music_home_service.h"

#include "core/config/app_config.h"
#include "core/utils/async_once.h"
#include "core/utils/coro_copy.h"
#include "core/utils/error_text.h"
#include "core/utils/json_utils.h"
#include "core/utils/large_reply.h"
#include "core/utils/log_utils.h"
#include "core/utils/reply_bounds.h"
#include "data/models/json_value_readers.h"
#include "data/services/device_http_client.h"
#include "data/services/handed_client.h"
#include "data/services/https_exchange.h"
#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/services/netease_home_service_support.h"
#include "data/services/service_result.h"

#include <QtCore/QDateTime>
#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroSignal>

#include <map>

using Json = nlohmann::ordered_json;
namespace Crypto = NetEaseOpenApiCrypto;

namespace {

// The device's transport the player signs requests through, handed over by the app root.
HandedClient<DeviceHttpClient> deviceHttp;

// Also used by _shouldFallbackToLegacyLocalSign, which takes an error text naming this path as a
// sign that the device has no signing route; it must stay in lower case for that comparison.
const QString kSignPath = QStringLiteral("/netease/openapi/sign");
// Order matters: when no country matches, the first entry of the language wins, so "pt" must stand
// before "pt_BR" and "zh" before "zh_HK".
const QStringList kSupportedLocales{QStringLiteral("ar"), QStringLiteral("de"), QStringLiteral("en"),    QStringLiteral("es"),
                                    QStringLiteral("fr"), QStringLiteral("ja"), QStringLiteral("ko"),    QStringLiteral("pl"),
                                    QStringLiteral("pt"), QStringLiteral("pt_BR"), QStringLiteral("ru"), QStringLiteral("zh"),
                                    QStringLiteral("zh_HK"), QStringLiteral("zh_TW")};

// The process-wide sign-in state: memory only, never stored.
struct SignInState {
    QString accessToken;
    // 0 means that no end is known, and _hasValidDeviceToken then treats the token as valid until
    // it is cleared.
    qint64 expiresAtMs = 0;
    // Device id and user id joined by a colon; just ":" when the sign-in reply named neither.
    QString identity;
    // The player the sign-in belongs to. It survives clearDeviceLoginAccessToken, so binding the
    // same player again is still recognised.
    QString controlDeviceIdentity;
};

// Created on first use and shared by all clients. Access is not locked, so callers have to stay on
// one thread.
SignInState &signIn()
{
    static SignInState state;
    return state;
}

// Starts from the system's language and holds a name from kSupportedLocales from then on, which is
// what catalogueFor expects.
QString &appLocaleName()
{
    static QString name = NetEaseOpenApiClient::_resolveSupportedLocale(QLocale::system());
    return name;
}

// "pt_BR" is split into language "pt" and country "BR"; a name without an underscore, such as
// "de", is looked up by language alone.
std::unique_ptr<S> catalogueFor(const QString &localeName)
{
    const qsizetype bar = localeName.indexOf(u'_');
    return bar < 0 ? lookupS(localeName) : lookupS(localeName.left(bar), localeName.mid(bar + 1));
}

void log(const QString &line) { LogUtils::d(line); }

// "NetEase OpenAPI <what>: <path>".
QString openApiFailureText(const QString &what, const QString &path) { return QStringLiteral("NetEase OpenAPI ") + what + QStringLiteral(": ") + path; }

// Wall-clock time, because token and package expiry are given as points in time; m_clock measures
// elapsed time instead and cannot be compared with them.
qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

std::string std8(const QString &text) { return text.toStdString(); }

// A whole number written as text or as an integer; none for anything else (7200.0 included).
std::optional<qint64> wholeNumber(const QString &text) { return JsonValueReaders::parseInteger(text); }

// Empty when the body is not a JSON object or has no message, which lets the caller go on to the
// raw body text.
QString errorMessageOfBody(const QByteArray &body)
{
    const Json decoded = parseJsonOrDiscarded(body);
    if (!decoded.is_object())
        return QString();
    return NetEaseOpenApiClient::_firstNonEmptyString({NetEaseOpenApiClient::_at(decoded, "message"),
                                                          NetEaseOpenApiClient::_at(decoded, "msg")});
}

// A loopback host may be reached over plain http (tests, the demo's fakes); anything else needs https.
bool isAllowedBase(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    // Only a literal address parses here. Any other host name gives a null address and is refused
    // without a name lookup.
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

// The reply as a map (anything else reads as an empty one); a long reply is decoded on a worker
// thread (LargeReply).
QCoro::Task<Json> decodeOpenApiBody(QByteArray body)
{
    // Read before the body is moved into the lambda: both are arguments of one call, and their
    // order of evaluation is not fixed.
    const qsizetype size = body.size();
    return LargeReply::read(size, [body = std::move(body)] {
        Json decoded = parseJsonOrDiscarded(body);
        // An empty object carries no code, so _ensureOpenApiSuccess later reports a broken or
        // non-object reply as a failed call.
        return decoded.is_object() ? std::move(decoded) : Json::object();
    });
}

} // namespace

// ---- construction ----

struct NetEaseOpenApiClient::AnonymousLogin {
    // Finished after token or error has been set, so whoever waits for it finds the outcome in
    // place when it resumes.
    AsyncOnce completion;
    std::optional<QString> token;
    // Kept so that every caller waiting for this login gets the same exception as the one that
    // started it.
    std::exception_ptr error;
};

// One key generation in progress, shared by the calls that need the pair meanwhile. The shared
// pointer keeps it alive even if the client object goes away during the wait.
struct NetEaseOpenApiClient::PendingKeyPair {
    AsyncOnce completion;
    Crypto::RsaKey key;
    std::exception_ptr error;
};

NetEaseOpenApiClient::NetEaseOpenApiClient()
{
    // Milliseconds since the first reading. The timer is static inside the lambda, so all clients
    // share one starting point, and a change of the system time does not shift it.
    m_clock = [] {
        static QElapsedTimer timer = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return timer.elapsed();
    };
}

NetEaseOpenApiClient::~NetEaseOpenApiClient() = default;

// The transport is process-wide: every client signs through the one handed over here, which must
// happen before the first device signing.
void NetEaseOpenApiClient::handOver(DeviceHttpClient &http) { deviceHttp.handOver(http); }

NetEaseMusicHomeService::NetEaseMusicHomeService(QObject *parent)
    : QObject(parent)
{
}

NetEaseMusicHomeService::~NetEaseMusicHomeService() = default;

// ---- readers ----

const Json *NetEaseOpenApiClient::_at(const Json &map, const char *key) { return JsonValueReaders::_member(map, key); }

QString NetEaseOpenApiClient::_asString(const Json *value) { return JsonValueReaders::_readString(value).trimmed(); }

// Gives -1 for anything that is not a number or whole-number text, so a missing value and a real
// -1 look the same. The text "200" gives 200 and the real number 200.9 is cut to 200.
qint64 NetEaseOpenApiClient::_asInt(const Json *value)
{
    // An unsigned value above the signed range is held at INT64_MAX; a plain cast would make it
    // negative.
    if (value && value->is_number_integer())
        return value->is_number_unsigned() ? qint64(qMin<quint64>(value->get<quint64>(), quint64(INT64_MAX))) : value->get<qint64>();
    if (value && value->is_number())
        return JsonValueReaders::truncateReal(value->get<double>());
    return wholeNumber(_asString(value)).value_or(-1);
}

// Besides real booleans, the texts "1" and "true" count as true, in any case and with spaces
// around them; everything else, "yes" included, is false.
bool NetEaseOpenApiClient::_asBool(const Json *value)
{
    if (value && value->is_boolean())
        return value->get<bool>();
    const QString text = _asString(value).toLower();
    return text == QLatin1String("1") || text == QLatin1String("true");
}

Json NetEaseOpenApiClient::_toMap(const Json *value)
{
    return value && value->is_object() ? *value : Json::object();
}

// Returns a reference into the given value without copying, so it is valid only as long as that
// value; _toMap makes a copy instead. The shared empty object stands in for a missing or
// non-object value.
const Json &NetEaseOpenApiClient::_mapRef(const Json *value)
{
    static const Json empty = Json::object();
    return value && value->is_object() ? *value : empty;
}

Json NetEaseOpenApiClient::_toList(const Json *value)
{
    return value && value->is_array() ? *value : Json::array();
}

// The order of the arguments is the order of preference. Texts are trimmed first, so a field of
// spaces is passed over.
QString NetEaseOpenApiClient::_firstNonEmptyString(std::initializer_list<const Json *> values)
{
    for (const Json *value : values) {
        const QString text = _asString(value);
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

// ---- sign-in state ----

QString NetEaseOpenApiClient::deviceLoginAccessToken() { return signIn().accessToken; }
qint64 NetEaseOpenApiClient::deviceLoginExpiresAtMs() { return signIn().expiresAtMs; }
QString NetEaseOpenApiClient::deviceLoginIdentity() { return signIn().identity; }

NetEaseDeviceAuthExpiredNotifier &NetEaseOpenApiClient::deviceAuthExpiredNotifier()
{
    // Allocated once and never deleted, so the reference stays usable even while static objects
    // are destroyed at exit.
    static NetEaseDeviceAuthExpiredNotifier *notifier = new NetEaseDeviceAuthExpiredNotifier();
    return *notifier;
}

// Leaves the notifier alone: callers that clear because of an expiry raise the flag themselves,
// while a change of player clears without reporting one.
void NetEaseOpenApiClient::clearDeviceLoginAccessToken()
{
    signIn().accessToken.clear();
    signIn().identity.clear();
    signIn().expiresAtMs = 0;
}

void NetEaseOpenApiClient::bindControlDeviceIdentity(const QString &identity)
{
    // Trimmed before the comparison, so stray spaces do not look like another player and cost the
    // user the sign-in.
    const QString trimmed = identity.trimmed();
    if (trimmed == signIn().controlDeviceIdentity)
        return;
    signIn().controlDeviceIdentity = trimmed;
    // The token was obtained for the previous player and must not be used with the new one.
    clearDeviceLoginAccessToken();
}

void NetEaseOpenApiClient::clearDeviceAuthExpiredFlag() { deviceAuthExpiredNotifier().setValue(false); }

// Takes over a sign-in reply and returns whether it held a token. Without one, nothing is changed
// and the previous sign-in stays in force.
bool NetEaseOpenApiClient::updateDeviceLoginAccessTokenFromResponse(const std::optional<Json> &answer)
{
    if (!answer)
        return false;
    const Json data = _toMap(_at(*answer, "data"));
    const Json &a = *answer;
    // The token is looked for at the top level first and then in data; the times and ids below are
    // looked for the other way round.
    const QString token = _firstNonEmptyString({_at(a, "access_token"), _at(a, "accessToken"), _at(data, "access_token"), _at(data, "accessToken")});
    if (token.isEmpty())
        return false;
    SignInState &state = signIn();
    state.accessToken = token;
    // Missing or unreadable times become 0, which the steps below take as unknown.
    qint64 issued = wholeNumber(_firstNonEmptyString({_at(data, "issued_at"), _at(data, "issuedAt"), _at(a, "issued_at"), _at(a, "issuedAt")})).value_or(0);
    const qint64 lifetime =
        wholeNumber(_firstNonEmptyString({_at(data, "expires_in"), _at(data, "expiresIn"), _at(a, "expires_in"), _at(a, "expiresIn")})).value_or(0);
    // Up to 10^12 the issue time is in seconds; above it, already in milliseconds.
    if (issued <= 1000000000000LL)
        issued *= 1000;
    // With no usable lifetime the token is kept without an end instead of being treated as already
    // expired.
    if (lifetime < 1) {
        state.expiresAtMs = 0;
    } else {
        // Tested after the scaling, since 0 stays 0: an unknown issue time is replaced by the
        // present moment.
        if (issued < 1)
            issued = nowMs();
        // With issued 1700000000 and a lifetime of 7200 seconds this is 1700000000000 + 7200000 =
        // 1700007200000.
        state.expiresAtMs = issued + lifetime * 1000;
    }
    const QString deviceId = _firstNonEmptyString({_at(data, "device_id"), _at(data, "deviceId"), _at(a, "device_id"), _at(a, "deviceId")});
    const QString userId = _firstNonEmptyString({_at(data, "user_id"), _at(data, "userId"), _at(a, "user_id"), _at(a, "userId")});
    state.identity = deviceId + u':' + userId;
    // A fresh token ends the expired state, so the flag raised by an earlier failure is lowered
    // here.
    deviceAuthExpiredNotifier().setValue(false);
    return true;
}

bool NetEaseOpenApiClient::_hasValidDeviceToken()
{
    const SignInState &state = signIn();
    // At the exact expiry moment the token is no longer valid; an expiry below 1 means there is
    // none to check.
    return !state.accessToken.trimmed().isEmpty() && (state.expiresAtMs < 1 || nowMs() < state.expiresAtMs);
}

// ---- locale ----

QString NetEaseOpenApiClient::_resolveSupportedLocale(const QLocale &locale) { return _resolveSupportedLocale(locale.name()); }

// Maps any language tag to a name in kSupportedLocales. "zh-Hant-TW" gives "zh_TW"; "es-419" has
// no entry of its own and gives "es"; an unknown or empty language gives "en".
QString NetEaseOpenApiClient::_resolveSupportedLocale(const QString &tag)
{
    const QStringList parts = QString(tag).replace(u'-', u'_').split(u'_', Qt::SkipEmptyParts);
    const QString language = parts.value(0).toLower();
    QString country;
    // A script subtag (four letters) is skipped; the country is two letters or three digits.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (parts.at(i).size() == 2 || parts.at(i).size() == 3) {
            country = parts.at(i).toUpper();
            break;
        }
    }
    // First pass: language and country must both match, and an entry without a country matches
    // only a tag without one.
    for (const QString &supported : kSupportedLocales) {
        const QStringList s = supported.split(u'_');
        if (s.value(0) == language && (s.size() > 1 ? s.value(1) : QString()) == country)
            return supported;
    }
    // Second pass: the language alone decides, so "fr_CA" still gets "fr".
    for (const QString &supported : kSupportedLocales) {
        if (supported.split(u'_').value(0) == language)
            return supported;
    }
    return QStringLiteral("en");
}

// Takes effect with the next call of _s, which looks the name up each time; catalogues already
// loaded are kept.
void NetEaseOpenApiClient::setAppLocale(const QLocale &locale) { appLocaleName() = _resolveSupportedLocale(locale); }

const S &NetEaseOpenApiClient::_s()
{
    // Catalogues are loaded on first need and never removed, so a reference returned earlier stays
    // valid after the language changes.
    static std::map<QString, std::unique_ptr<S>> loaded;
    const QString name = appLocaleName();
    auto it = loaded.find(name);
    if (it == loaded.end())
        it = loaded.emplace(name, catalogueFor(name)).first;
    return *it->second;
}

// ---- success check ----

bool NetEaseOpenApiClient::_isTokenExpiredMessage(const QString &text)
{
    if (text.isEmpty())
        return false;
    // The words come from the Chinese and English catalogues whatever the app's language is, so
    // recognition of an expired token does not change with it. The list is built once.
    static const QStringList keywords = [] {
        QStringList words;
        for (const char *locale : {"zh", "en"}) {
            const std::unique_ptr<S> s = lookupS(QString::fromLatin1(locale));
            words << s->neteaseAccessTokenExpiredKeyword().toLower() << s->neteaseTokenExpiredKeyword().toLower()
                  << s->neteaseReauthorizeLoginKeyword().toLower();
        }
        return words;
    }();
    const QString lower = text.toLower();
    for (const QString &word : keywords) {
        // Every text contains the empty string, so an untranslated, empty keyword would otherwise
        // make each failure look like an expired token.
        if (!word.isEmpty() && lower.contains(word))
            return true;
    }
    return false;
}

// Returns quietly for code 200, as a number or as text, and throws a ServiceError otherwise.
// Callers must make sure the object still exists, as an expired token also changes its state.
void NetEaseOpenApiClient::_ensureOpenApiSuccess(const Json &answer, const QString &path)
{
    const Json *codeValue = _at(answer, "code");
    const qint64 code = _asInt(codeValue);
    if (code == 200)
        return;
    const QString message = _firstNonEmptyString({_at(answer, "message"), _at(answer, "msg")});
    // Expiry is recognised by the message, not by the code. The check does not know which token
    // the request carried, so both the device's and the anonymous one are dropped and the next
    // request has to obtain a new one.
    if (_isTokenExpiredMessage(message)) {
        clearDeviceLoginAccessToken();
        _anonymousAccessToken.reset();
        deviceAuthExpiredNotifier().setValue(true);
    }
    if (!message.isEmpty())
        throw ServiceError(ServiceFailureKind::api, message);
    // Used when the reply gives no reason; the code reads -1 if it was missing or not a number.
    throw ServiceError(ServiceFailureKind::api, QStringLiteral("NetEase API failed: ") + path + QStringLiteral(" (code=") + QString::number(code) + u')');
}

// ---- transport ----

QCoro::Task<Json> NetEaseOpenApiClient::_sendOpenApi(QByteArray method, QString path, Json query, std::optional<CancelToken> cancelToken)
{
    const QString baseText = AppConfig::value(ConfigKeys::neteaseOpenApiBaseUrl).trimmed();
    const QUrl base(baseText, QUrl::StrictMode);
    // Checked on every request, before the query with its secret and token is attached. The error
    // text leaves out the query and any user name or password of the configured address.
    if (!isAllowedBase(base))
        throw ServiceError(ServiceFailureKind::config, QStringLiteral("NetEase OpenAPI address must be an https address: ")
                                 + base.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString());
    QString root = base.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    // The paths begin with a slash, so a base ending in "/api//" must lose its own slashes to give
    // "/api/" and not "/api///" at the join.
    while (root.endsWith(u'/'))
        root.chop(1);
    QUrl url(root + path, QUrl::StrictMode);
    QStringList pairs;
    for (auto it = query.begin(); it != query.end(); ++it) {
        // Strings are taken as they are and other values through textForm, so the integer
        // timestamp becomes plain digits as in the signed text.
        const QString value = it->is_string() ? QString::fromStdString(it->get<std::string>()) : JsonValueReaders::textForm(*it);
        // Keys and values are encoded on their own, because a signature may contain characters
        // with a meaning in a query: "a+b=" becomes "a%2Bb%3D".
        pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(it.key()))) + u'='
                     + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    if (!pairs.isEmpty())
        url.setQuery(pairs.join(u'&'), QUrl::StrictMode);
    // Errors name the address without its query: the query carries the secret and the token.
    const QUrl shown = url.adjusted(QUrl::RemoveQuery);
    const QString methodText = QString::fromLatin1(method);
    // A request cancelled while it was being signed ends here, before anything is sent.
    if (cancelToken && cancelToken->isCancelled())
        throw cancelToken->cancellationError();

    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    // The connect limit holds until the connection is up, the receive limit from there, each
    // restarted by progress; together they are the overall deadline. The query carries the secret
    // and the token: a redirect stays on the same host or fails.
    const std::chrono::milliseconds connectLimit = m_timeouts.connect;
    const std::chrono::milliseconds receiveLimit = m_timeouts.receive;
    HttpsRules rules;
    rules.sameOriginRedirects = true;
    rules.cancel = cancelToken;
    const std::shared_ptr<QNetworkAccessManager> client = webServicesClient();
    // The body is empty for POST too; all parameters travel in the query.
    const HttpsExchange exchange = co_await runHttpsExchange(*client, request, method, QByteArray(), nullptr,
                                                             HttpsLimits{connectLimit, std::chrono::milliseconds(0), receiveLimit,
                                                                         ReplyBounds::kJsonBytes},
                                                             HttpsTrust(), std::move(rules));

    switch (exchange.failure) {
    case HttpsExchange::Failure::none: break;
    // Reading the token here relies on this failure being reported only for requests that were
    // given one.
    case HttpsExchange::Failure::cancelled: throw cancelToken->cancellationError();
    case HttpsExchange::Failure::connectionTimeout:
    case HttpsExchange::Failure::sendTimeout:
    case HttpsExchange::Failure::receiveTimeout: {
        // A send time-out is reported as a receive time-out with the receive limit, since no
        // separate send limit is set.
        const bool connecting = exchange.failure == HttpsExchange::Failure::connectionTimeout;
        throw ApiClientError(connecting ? ApiClientError::Kind::connectTimeout : ApiClientError::Kind::receiveTimeout,
                             QStringLiteral("NetEase OpenAPI ") + (connecting ? QStringLiteral("connect") : QStringLiteral("receive"))
                                 + QStringLiteral(" timed out after ") + QString::number((connecting ? connectLimit : receiveLimit).count())
                                 + QStringLiteral(" ms: ") + path,
                             methodText, shown);
    }
    case HttpsExchange::Failure::refusedRedirect:
        throw ApiClientError(ApiClientError::Kind::connectionError, openApiFailureText(exchange.clientMessage, path), methodText, shown);
    case HttpsExchange::Failure::badResponse:
        // The status and body go along with the error, so the caller can look at what the server
        // said.
        throw ApiClientError(ApiClientError::Kind::badResponse,
                             QStringLiteral("The request returned an invalid status code of ") + QString::number(exchange.status.value_or(0)),
                             methodText, shown, exchange.status, exchange.body);
    case HttpsExchange::Failure::connectionError:
        // A reply over the size bound has its own explanation and is reported with it; other
        // connection errors fall through to the text with the network error number.
        if (exchange.tooLarge)
            throw ApiClientError(ApiClientError::Kind::connectionError, openApiFailureText(exchange.clientMessage, path), methodText, shown);
        [[fallthrough]];
    case HttpsExchange::Failure::badCertificate:
    case HttpsExchange::Failure::unknown:
        throw ApiClientError(exchange.failure == HttpsExchange::Failure::badCertificate ? ApiClientError::Kind::badCertificate
                                                                                         : ApiClientError::Kind::connectionError,
                             QStringLiteral("NetEase OpenAPI request failed (") + QString::number(int(exchange.networkError))
                                 + QStringLiteral("): ") + path,
                             methodText, shown);
    }
    const QByteArray &body = exchange.body;
    QCoro::Task<Json> decoding = decodeOpenApiBody(body);
    co_return co_await std::move(decoding);
}

// Signs, sends and checks in that order, and returns the whole reply, not just its data. The log
// gives the path and the time taken, but not the query.
QCoro::Task<Json> NetEaseOpenApiClient::_openApiGet(QString path, std::optional<QString> accessToken, QString bizContent,
                                                      bool includeAppSecret, std::optional<CancelToken> cancelToken)
{
    log(QStringLiteral("[网易云服务] 请求开始：") + path);
    QElapsedTimer stopwatch;
    stopwatch.start();
    QPointer<QObject> self(lifetimeOwner());
    const Json query = co_await _requestSignedOpenApiQuery(accessToken, bizContent, includeAppSecret, QStringLiteral("GET"), path, cancelToken);
    // The object may have been destroyed during the wait. _sendOpenApi reads its time limits and
    // _ensureOpenApiSuccess may reset its token, so neither may run without it.
    if (!self)
        throw StateError(QStringLiteral("NetEase service was released"));
    const Json answer = co_await _sendOpenApi("GET", path, query, cancelToken);
    if (!self)
        throw StateError(QStringLiteral("NetEase service was released"));
    _ensureOpenApiSuccess(answer, path);
    log(QStringLiteral("[网易云服务] 请求成功：") + path + QStringLiteral("，耗时=") + QString::number(stopwatch.elapsed()) + QStringLiteral("毫秒"));
    co_return answer;
}

// Same course as _openApiGet, but the app secret is always included and the request cannot be
// cancelled.
QCoro::Task<Json> NetEaseOpenApiClient::_openApiPost(QString path, std::optional<QString> accessToken, QString bizContent)
{
    QPointer<QObject> self(lifetimeOwner());
    const Json query = co_await _requestSignedOpenApiQuery(accessToken, bizContent, true, QStringLiteral("POST"), path, std::nullopt);
    if (!self)
        throw StateError(QStringLiteral("NetEase service was released"));
    const Json answer = co_await _sendOpenApi("POST", path, query, std::nullopt);
    if (!self)
        throw StateError(QStringLiteral("NetEase service was released"));
    _ensureOpenApiSuccess(answer, path);
    co_return answer;
}

// ---- signing ----

QCoro::Task<Json> NetEaseOpenApiClient::_requestSignedOpenApiQuery(std::optional<QString> accessToken, QString bizContent,
                                                                     bool includeAppSecret, QString method, QString path,
                                                                     std::optional<CancelToken> cancelToken)
{
    QPointer<QObject> self(lifetimeOwner());
    // The exception is kept so that the decision and the local signing run after the handler has
    // ended, and an error that does not allow the fallback is rethrown unchanged.
    std::exception_ptr failure;
    try {
        co_return co_await _requestDeviceSignedOpenApiQuery(accessToken, bizContent, cancelToken, includeAppSecret, method, path);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!_shouldFallbackToLegacyLocalSign(failure))
        std::rethrow_exception(failure);
    // Local signing stores its parsed key in the object, so it must still exist at this point.
    if (!self)
        throw StateError(QStringLiteral("NetEase service was released"));
    log(QStringLiteral("[NetEaseMusicHomeService] device sign unavailable, fallback to legacy local sign: ") + errorText(failure));
    co_return _buildLegacyLocalOpenApiQuery(accessToken, bizContent, includeAppSecret);
}

QCoro::Task<Crypto::RsaKey> NetEaseOpenApiClient::_ensurePackageKeyPair()
{
    // Callers get a copy from copyOf, so the cached pair itself stays with the object.
    if (_packageKeyPair)
        co_return copyOf(_packageKeyPair);
    // Generation runs on a worker; a second first signing of this object waits for the same pair.
    std::shared_ptr<PendingKeyPair> pending = m_pendingKeyPair;
    if (!pending) {
        pending = std::make_shared<PendingKeyPair>();
        // Stored before the first wait; a call that arrives during the generation then finds it
        // and does not start a second one.
        m_pendingKeyPair = pending;
        QPointer<QObject> self(lifetimeOwner());
        try {
            pending->key = co_await Crypto::generatePackageKeyPairOffThread();
        } catch (...) {
            pending->error = std::current_exception();
        }
        // If the object is gone, its members must not be touched; the shared record is still
        // completed below for those who wait on it.
        if (self) {
            if (pending->key)
                _packageKeyPair = pending->key;
            // The record is removed after a failure as well, so the next signing tries again
            // instead of meeting the old error.
            if (m_pendingKeyPair == pending)
                m_pendingKeyPair.reset();
        }
        pending->completion.finish();
    } else if (!pending->completion.isDone()) {
        // Waiting is right only while the work is unfinished, since the signal of a completed one
        // has already been sent.
        co_await qCoro(&pending->completion, &AsyncOnce::finished);
    }
    if (pending->error)
        std::rethrow_exception(pending->error);
    co_return copyOf(pending->key);
}

// Asks the player to sign: it sends the request's description with a public key, decrypts the
// returned package with the private half, and accepts it only if it matches the request and has
// not expired. The result is the finished query for _sendOpenApi.
QCoro::Task<Json> NetEaseOpenApiClient::_requestDeviceSignedOpenApiQuery(std::optional<QString> accessToken, QString bizContent,
                                                                           std::optional<CancelToken> cancelToken, bool includeAppSecret,
                                                                           QString method, QString path)
{
    DeviceHttpClient &device = deviceHttp();
    // The words "Device is not connected" in this text are what _shouldFallbackToLegacyLocalSign
    // looks for; changing them would stop local signing from taking over without a player.
    if (device.baseUrl().trimmed().isEmpty())
        throw StateError(QStringLiteral("Device is not connected, cannot sign NetEase OpenAPI request"));
    const Crypto::RsaKey key = co_await _ensurePackageKeyPair();

    Json body = Json::object();
    body["requestId"] = std8(QStringLiteral("netease-openapi-") + QString::number(QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000));
    body["method"] = std8(method);
    body["path"] = std8(path);
    body["bizContent"] = std8(bizContent);
    body["includeAppSecret"] = includeAppSecret;
    body["clientPublicKey"] = std8(Crypto::_encodeClientPublicKey(key.get()));
    const QString token = accessToken.value_or(QString()).trimmed();
    // A blank token is left out entirely, so an anonymous login request is signed without the
    // field.
    if (!token.isEmpty())
        body["accessToken"] = std8(token);

    ApiRequest request;
    request.method = "POST";
    request.path = kSignPath;
    request.jsonBody = std::move(body);
    request.cancelToken = cancelToken;
    // When a signing limit is set, it applies to connecting and receiving separately; otherwise
    // the request keeps its own defaults.
    if (m_timeouts.deviceSign) {
        request.connectTimeout = m_timeouts.deviceSign;
        request.sendTimeout = std::chrono::milliseconds(0);
        request.receiveTimeout = m_timeouts.deviceSign;
    }
    const ApiResponse response = co_await device.send(std::move(request));
    const Json reply = _toMap(&response.data);
    const qint64 code = _asInt(_at(reply, "code"));
    if (code != 200) {
        const QString message = _firstNonEmptyString({_at(reply, "message"), _at(reply, "msg")});
        throw ServiceError(ServiceFailureKind::api, message.isEmpty() ? QStringLiteral("NetEase sign package failed: ") + path + QStringLiteral(" (code=")
                                                      + QString::number(code) + u')'
                                                : message);
    }
    const Json data = _toMap(_at(reply, "data"));
    const Json package = Crypto::_decryptOpenApiSignPackage(data, key.get());
    // Keeps a query signed for one request from being used for another. The method may differ in
    // case, the path may not differ at all.
    if (_asString(_at(package, "method")).toUpper() != method.toUpper() || _asString(_at(package, "path")) != path)
        throw ServiceError(ServiceFailureKind::format, QStringLiteral("NetEase sign package does not match request"));
    const qint64 expiresAt = _asInt(_at(package, "expiresAt"));
    // Compared in milliseconds. A missing expiry reads as -1 and, like 0, means that the package
    // has no end.
    if (expiresAt > 0 && expiresAt < nowMs())
        throw ServiceError(ServiceFailureKind::format, QStringLiteral("NetEase sign package expired"));
    const Json query = _toMap(_at(package, "query"));
    if (query.empty())
        throw ServiceError(ServiceFailureKind::format, QStringLiteral("NetEase sign package missing query"));
    co_return query;
}

// Decides whether a failed device signing means that the player cannot sign at all, in which case
// local signing may take over. Anything else, such as a refusal with its own message, goes back to
// the caller.
bool NetEaseOpenApiClient::_shouldFallbackToLegacyLocalSign(const std::exception_ptr &error)
{
    if (!error)
        return false;
    // HTTP errors need only contain "no handler"; for other exceptions the longer "no handler for"
    // is required, as their text may come from anywhere.
    const auto mentionsMissingRoute = [](const QString &lower, bool noHandlerAlone) {
        return lower.contains(QLatin1String("unknown request path"))
            || lower.contains(noHandlerAlone ? QLatin1String("no handler") : QLatin1String("no handler for"));
    };
    try {
        std::rethrow_exception(error);
    } catch (const StateError &e) {
        const QString text = e.message();
        if (text.contains(QLatin1String("Device is not connected")))
            return true;
        const QString lower = text.toLower();
        return mentionsMissingRoute(lower, false) || lower.contains(kSignPath);
    } catch (const ApiClientError &e) {
        // An error with no reply (time-out, refused connection) has status 0 and no body.
        const QString body = QString::fromUtf8(e.body()).trimmed();
        // The message inside a JSON body is offered first, then the raw body, then the error's own
        // text.
        const QString lower = NetEaseHomeSupport::firstText({errorMessageOfBody(e.body()), body, e.message()}).toLower();
        const int status = e.statusCode().value_or(0);
        // These three statuses suffice whatever the text says. A 500 with the text "busy" does not
        // match and is passed on, while one saying "unknown request path" leads to local signing.
        return mentionsMissingRoute(lower, true) || lower.contains(QLatin1String("not found")) || status == 400 || status == 404
            || status == 405;
    } catch (const std::exception &e) {
        const QString lower = errorText(e).toLower();
        return mentionsMissingRoute(lower, false) || lower.contains(kSignPath);
    } catch (...) {
        return false;
    }
}

// Describes the client as JSON text. The ordered JSON type keeps the fields in the order they are
// added here, so equal settings give equal text.
QString NetEaseOpenApiClient::_buildDevicePayload()
{
    Json payload = Json::object();
    payload["flowFlag"] = "init";
    payload["channel"] = "velmora";
    payload["deviceId"] = std8(QStringLiteral("vlmtunedeck_") + AppConfig::value(ConfigKeys::neteaseOpenApiClientTag));
    payload["deviceType"] = "soundbox";
    payload["appVer"] = "1.0.0";
    payload["os"] = "soundbox";
    payload["osVer"] = "android";
    payload["brand"] = "velmora";
    payload["model"] = "vlmtunedeck";
    payload["clientIp"] = "127.0.0.1";
    return QString::fromStdString(payload.dump());
}

// Parsed on first use and kept; once it is there, the setting is not read again.
Crypto::RsaKey NetEaseOpenApiClient::_loadPrivateKey()
{
    if (_signingPrivateKey)
        return _signingPrivateKey;
    _signingPrivateKey = Crypto::_parseRsaPrivateKeyFromPem(AppConfig::value(ConfigKeys::neteaseOpenApiSigningKey));
    return _signingPrivateKey;
}

// Builds the query from the local app id, secret and key. What is signed and what is sent are put
// together separately, so a field added to one must be added to the other with the same value.
Json NetEaseOpenApiClient::_buildLegacyLocalOpenApiQuery(const std::optional<QString> &accessToken, const QString &bizContent,
                                                            bool includeAppSecret)
{
    const QString appId = AppConfig::value(ConfigKeys::neteaseOpenApiAppId).trimmed();
    const QString appSecret = AppConfig::value(ConfigKeys::neteaseOpenApiAppSecret).trimmed();
    // All three settings are needed. This error replaces the device's own failure for the caller,
    // which by now is only in the log.
    if (appId.isEmpty() || appSecret.isEmpty() || AppConfig::value(ConfigKeys::neteaseOpenApiSigningKey).trimmed().isEmpty())
        throw ServiceError(ServiceFailureKind::config, QStringLiteral("NetEase local signing is not configured"));
    const Crypto::RsaKey key = _loadPrivateKey();
    const qint64 now = nowMs();
    // Built once and used both in the signature and in the query, since the two texts must be
    // identical.
    const QString device = _buildDevicePayload();
    const QString token = accessToken.value_or(QString()).trimmed();
    Crypto::Fields fields{{QStringLiteral("appId"), appId},
                          {QStringLiteral("bizContent"), bizContent},
                          {QStringLiteral("device"), device},
                          {QStringLiteral("signType"), QStringLiteral("RSA_SHA256")},
                          {QStringLiteral("timestamp"), QString::number(now)}};
    // The secret is signed under the same condition as it is sent further down; the token is
    // handled the same way.
    if (includeAppSecret)
        fields.append({QStringLiteral("appSecret"), appSecret});
    if (!token.isEmpty())
        fields.append({QStringLiteral("accessToken"), token});
    const QString sign = Crypto::_buildSign(fields, key.get());
    Json query = Json::object();
    query["bizContent"] = std8(bizContent);
    query["appId"] = std8(appId);
    query["signType"] = "RSA_SHA256";
    query["device"] = std8(device);
    // Stored as a number; _sendOpenApi writes it out as text, matching the digits signed above.
    query["timestamp"] = now;
    query["sign"] = std8(sign);
    if (includeAppSecret)
        query["appSecret"] = std8(appSecret);
    if (!token.isEmpty())
        query["accessToken"] = std8(token);
    return query;
}

// ---- tokens ----

QCoro::Task<QString> NetEaseOpenApiClient::_resolveMusicAccessToken()
{
    // Order of preference: the device's sign-in, the anonymous token already held, an anonymous
    // login in progress, and last a new one.
    if (_hasValidDeviceToken())
        co_return signIn().accessToken.trimmed();
    // A token that is present but not valid has run out. The user is told through the notifier,
    // and this request goes on with anonymous access.
    if (!signIn().accessToken.trimmed().isEmpty()) {
        clearDeviceLoginAccessToken();
        deviceAuthExpiredNotifier().setValue(true);
    }
    if (_anonymousAccessToken && !_anonymousAccessToken->trimmed().isEmpty())
        co_return _anonymousAccessToken->trimmed();
    // The local copy keeps the login record alive during the wait, because the call that started
    // it removes it from the object. After the wait only this copy is used, so no lifetime check
    // is needed.
    if (std::shared_ptr<AnonymousLogin> running = _anonymousLoginFuture) {
        if (!running->completion.isDone())
            co_await qCoro(&running->completion, &AsyncOnce::finished);
        if (running->error)
            std::rethrow_exception(running->error);
        co_return running->token.value_or(QString());
    }
    auto login = std::make_shared<AnonymousLogin>();
    // Set before waiting, so that calls arriving meanwhile join this login instead of starting
    // their own.
    _anonymousLoginFuture = login;
    QPointer<QObject> self(lifetimeOwner());
    try {
        login->token = co_await _loginAnonymous();
    } catch (...) {
        login->error = std::current_exception();
    }
    if (self) {
        if (login->token)
            _anonymousAccessToken = login->token;
        // Removed on success and on failure: later calls use the stored token, or try a new login
        // if there is none.
        if (_anonymousLoginFuture == login)
            _anonymousLoginFuture.reset();
    }
    // Comes after the result is stored and happens even if the object is gone; otherwise the
    // waiting calls would never resume.
    login->completion.finish();
    if (login->error)
        std::rethrow_exception(login->error);
    co_return copyOf(*login->token);
}

// For requests that need the user's own sign-in: there is no anonymous substitute. Without a valid
// token the flag is raised, even if there never was one, and the thrown text is in the app's
// language.
QString NetEaseOpenApiClient::_resolveAuthorizedAccessToken()
{
    if (_hasValidDeviceToken())
        return signIn().accessToken.trimmed();
    clearDeviceLoginAccessToken();
    deviceAuthExpiredNotifier().setValue(true);
    throw StateError(_s().neteaseDeviceLoginRequired());
}

// Runs without an access token and must not call _resolveMusicAccessToken, which would wait for
// this very login. The app secret is left out of this request.
QCoro::Task<QString> NetEaseOpenApiClient::_loginAnonymous()
{
    Json biz = Json::object();
    biz["clientId"] = std8(AppConfig::value(ConfigKeys::neteaseOpenApiAppId).trimmed());
    const Json answer =
        co_await _openApiGet(QStringLiteral("/openapi/music/basic/oauth2/login/anonymous"), std::nullopt, QString::fromStdString(biz.dump()), false);
    const Json data = _toMap(_at(answer, "data"));
    const QString token = _asString(_at(data, "accessToken"));
    // A reply with code 200 can still lack the token; throwing here keeps an empty one from being
    // stored as the anonymous token.
    if (token.isEmpty())
        throw ServiceError(ServiceFailureKind::format, QStringLiteral("Missing access token"));
    co_return token;
}

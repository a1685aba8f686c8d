/*
 * Sends HTTP requests to the selected device or an absolute URL and turns replies into JSON,
 * streams or exceptions. Selecting a device sets the base URL put before relative paths; send then
 * tags the request, waits for the reply under several limits, decodes it and signals a valid
 * answer or a missing API. get and post wrap send and raise HttpException instead of
 * ApiClientError, while openStream returns at once and settles its bookkeeping in an end callback.
 * The in-flight count drives the idle timer that replaces the network client, and the endpoint
 * generation ties a request to the device selected when it left.
 */
#include "data/services/device_http_client.h"

#include "core/utils/coro_copy.h"
#include "core/utils/json_utils.h"
#include "core/utils/monotonic_clock.h"
#include "core/utils/network_utils.h"
#include "core/utils/reply_bounds.h"
#include "data/services/api_json_reply.h"
#include "data/services/direct_http_reply.h"

#include <QtCore/QMetaEnum>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroSignal>

#include <chrono>
#include <typeinfo>
#include <utility>

using namespace std::chrono;

namespace {

// Defaults for a request that sets no limits of its own. In send a body adds the send limit to the
// receive limit, so 60000 + 30000 gives 90000 ms, and the default overall limit is then 30000 +
// 90000 = 120000 ms.
constexpr milliseconds kConnectTimeout{30000};
constexpr milliseconds kSendTimeout{30000};
constexpr milliseconds kReceiveTimeout{60000};
constexpr int kIdleConnectionMs = 5000;
// In microseconds, the unit m_clock returns, so this is five seconds.
constexpr qint64 kCompatibilityThrottleUs = 5'000'000;

// Log lines go to Qt's message handler, which the diagnostic log captures.
void logLine(const QString &line) { qDebug().noquote() << line; }

// Coroutine bodies build no strings themselves: GCC 12 mishandles the lifetime of
// string-builder temporaries there. They call these plain functions instead.
void logJoined(const QString &prefix, const QString &text) { logLine(prefix + text); }

QString joined(const QString &a, const QString &b, const QString &c = QString()) { return a + b + c; }

QString networkErrorName(QNetworkReply::NetworkError error)
{
    // A value without a name in the enum gives a null key and so an empty string.
    return QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
}

QString jsonTypeName(const nlohmann::ordered_json &value)
{
    switch (value.type()) {
    case nlohmann::ordered_json::value_t::null: return QStringLiteral("Null");
    case nlohmann::ordered_json::value_t::object: return QStringLiteral("Map");
    case nlohmann::ordered_json::value_t::array: return QStringLiteral("List");
    case nlohmann::ordered_json::value_t::string: return QStringLiteral("String");
    case nlohmann::ordered_json::value_t::boolean: return QStringLiteral("bool");
    case nlohmann::ordered_json::value_t::number_float: return QStringLiteral("double");
    // Signed and unsigned integers both end up here.
    default: return QStringLiteral("int");
    }
}

// Watches one reply and its cancel handle. The HTTP client reports neither when a
// connection is made nor (for requests without a body) when the request has left, so:
// the connect limit runs from the moment a new socket starts connecting until the first
// sign of a reply; the receive limit runs from the start (the wait for the head, the
// connection and the upload included) and then restarts with every chunk of the body,
// so a large body that keeps flowing is not cut off.
class PendingRequest : public QObject {
    Q_OBJECT
public:
    // The reply is borrowed, not owned. It has to outlive this watcher, which send ensures by
    // declaring the watcher after the reply.
    PendingRequest(QNetworkReply *reply, milliseconds connectLimit, milliseconds receive, const std::optional<CancelToken> &token)
        : m_reply(reply)
        , m_receive(receive)
    {
        m_connectTimer.setSingleShot(true);
        m_connectTimer.setInterval(connectLimit);
        m_receiveTimer.setSingleShot(true);
        connect(&m_connectTimer, &QTimer::timeout, this, [this] { abortWith(ApiClientError::Kind::connectTimeout); });
        connect(&m_receiveTimer, &QTimer::timeout, this, [this] {
            // One timer covers both the upload and the wait for the reply, so the flag decides
            // which of the two is blamed when it runs out.
            abortWith(m_uploading ? ApiClientError::Kind::sendTimeout : ApiClientError::Kind::receiveTimeout);
        });
        connect(reply, &QNetworkReply::socketStartedConnecting, this, [this] {
            // Once the reply has begun or ended, a connect limit could only abort a request that
            // already got through, so the timer stays off.
            if (!m_done && !m_replying)
                m_connectTimer.start();
        });
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
            m_connectTimer.stop();
            // True only part-way through the body: 4 of 10 bytes counts as uploading, 0 of 10 and
            // 10 of 10 do not. With the whole body handed over, what remains is the wait for the
            // reply.
            m_uploading = sent > 0 && sent < total;
        });
        connect(reply, &QNetworkReply::requestSent, this, [this] {
            m_connectTimer.stop();
            m_uploading = false;
        });
        connect(reply, &QNetworkReply::metaDataChanged, this, &PendingRequest::dataArrived);
        connect(reply, &QNetworkReply::downloadProgress, this, &PendingRequest::dataArrived);
        connect(reply, &QNetworkReply::finished, this, [this] {
            m_connectTimer.stop();
            m_receiveTimer.stop();
            // Set at once, ahead of the queued signal, so isDone() is already right and a cancel
            // arriving in between aborts nothing.
            m_done = true;
            // Resume the waiting request from the event loop, not from inside the reply's own
            // signal, so the reply and this watcher can be destroyed safely afterwards.
            QMetaObject::invokeMethod(this, &PendingRequest::done, Qt::QueuedConnection);
        });
        if (token) {
            // With this watcher as the context object, the connection ends with it even if the
            // token lives on and is cancelled later.
            connect(token->state(), &CancelTokenState::cancelledSignal, this, [this](const QString &reason) {
                // Stored even when a timeout came first; abortMessage uses it for the cancelled
                // kind alone.
                m_cancelReason = reason;
                abortWith(ApiClientError::Kind::cancelled);
            });
        }
        m_receiveTimer.start(receive);
    }

    bool isDone() const { return m_done; }
    std::optional<ApiClientError::Kind> abortKind() const { return m_abortKind; }
    QString cancelReason() const { return m_cancelReason; }

Q_SIGNALS:
    void done();

private:
    // The first cause wins: a cancel after a timeout changes nothing. The kind is stored before
    // abort(), because that call makes the reply emit finished, whose handler marks the request
    // done.
    void abortWith(ApiClientError::Kind kind)
    {
        if (m_done || m_abortKind)
            return;
        m_abortKind = kind;
        m_reply->abort();
    }

    // Runs for the head as well as for each chunk of the body. It also ends the upload state, so a
    // later expiry is reported as receiveTimeout even when the device answered before taking the
    // whole body.
    void dataArrived()
    {
        if (m_done)
            return;
        m_replying = true;
        m_uploading = false;
        m_connectTimer.stop();
        m_receiveTimer.start(m_receive);
    }

    QNetworkReply *m_reply;
    milliseconds m_receive;
    QTimer m_connectTimer;
    QTimer m_receiveTimer;
    bool m_uploading = false;
    bool m_replying = false;
    // Empty unless this watcher ended the request itself, which is how send tells its own abort
    // from a network failure.
    std::optional<ApiClientError::Kind> m_abortKind;
    QString m_cancelReason;
    bool m_done = false;
};

// Serves query strings and form bodies alike. Keys and values are escaped separately, so a
// separator inside a value cannot split a pair: (a, x&y) and (b, 1 2) give a=x%26y&b=1%202. A
// space becomes %20, not a plus sign.
QByteArray encodePairs(const QList<std::pair<QString, QString>> &pairs)
{
    QByteArray out;
    for (const auto &[key, value] : pairs) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

// receive is the sum worked out in send, so for a request with a body the number shown includes
// the send allowance.
QString abortMessage(ApiClientError::Kind kind, const QString &cancelReason, milliseconds connect, milliseconds receive)
{
    switch (kind) {
    case ApiClientError::Kind::cancelled:
        return cancelReason.isEmpty() ? QStringLiteral("The request was cancelled") : cancelReason;
    case ApiClientError::Kind::connectTimeout:
        return QStringLiteral("The request connection took longer than ") + QString::number(connect.count()) + QStringLiteral(" ms");
    case ApiClientError::Kind::sendTimeout:
        return QStringLiteral("The request took longer than ") + QString::number(receive.count()) + QStringLiteral(" ms to send data");
    // receiveTimeout is worded here.
    default:
        return QStringLiteral("The request took longer than ") + QString::number(receive.count()) + QStringLiteral(" ms to receive data");
    }
}

QString incompleteBodyMessage(const QString &message, qint64 received, qint64 expected)
{
    return message + QStringLiteral(": received=") + QString::number(received) + QStringLiteral(", expected=")
        + QString::number(expected);
}

// Decides whether a status is an ordinary reply or a badResponse error. The two looser rules have
// no lower bound: below500 lets 404 and 302 through to the caller, below600 also lets 503 through,
// and success2xx refuses all three.
bool statusAccepted(ApiRequest::StatusRule rule, int status)
{
    switch (rule) {
    case ApiRequest::StatusRule::success2xx: return status >= 200 && status <= 299;
    case ApiRequest::StatusRule::below500: return status < 500;
    case ApiRequest::StatusRule::below600: return status < 600;
    }
    return false;
}

} // namespace

QByteArray ApiResponse::header(const QByteArray &name) const
{
    // Header names are compared without regard to case. The first match wins when a name occurs
    // twice, and an absent header gives a null array.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QByteArray();
}

DeviceHttpClient::DeviceHttpClient()
{
    // Milliseconds scaled to microseconds, so the value moves in steps of 1000.
    m_clock = [] { return MonotonicClock::elapsedMilliseconds() * 1000; };
    init();
}

void DeviceHttpClient::init()
{
    // A second run would create another timer and drop the current client with its connections, so
    // it stops here.
    if (_initialized) {
        logLine(QStringLiteral("ApiService already initialized"));
        return;
    }
    m_idleTimer = new QTimer(this);
    m_idleTimer->setSingleShot(true);
    m_idleTimer->setInterval(kIdleConnectionMs);
    // The HTTP client keeps idle connections far longer than a device tolerates; after 5 s
    // without a request a fresh client drops them.
    connect(m_idleTimer, &QTimer::timeout, this, [this] {
        // Swapped only while no request is counted as running; the end of the last one starts the
        // timer again.
        if (m_inFlight == 0)
            m_client = makeClient();
    });
    m_client = makeClient();
    _initialized = true;
}

// The manager is shared, not owned by m_client alone: send keeps its own pointer while it waits,
// so replacing m_client does not destroy the manager under a running request.
std::shared_ptr<QNetworkAccessManager> DeviceHttpClient::makeClient()
{
    auto client = std::make_shared<QNetworkAccessManager>();
    // A redirect is not followed; its 3xx status comes back and is judged by the request's status
    // rule.
    client->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // send deletes its reply through a unique_ptr and connectAhead through deleteLater, so a
    // manager that deleted replies as well would free them twice.
    client->setAutoDeleteReplies(false);
    return client;
}

// The selected device, the base URL and the in-flight count stay as they are; only the connections
// are renewed.
void DeviceHttpClient::resetHttpClient()
{
    // Requests already running keep the old client until they end; idle connections close with it.
    m_client = makeClient();
    logLine(QStringLiteral("[ApiService] HttpClient已完全重置"));
}

// An empty address changes nothing. Any other one results in a fresh client, and the address
// itself goes only into the log.
void DeviceHttpClient::_bindHttpClientToLocal(const QString &localIp)
{
    if (localIp.isEmpty())
        return;
    logLine(QStringLiteral("准备绑定新的HttpClient到本地IP: ") + localIp);
    m_client = makeClient();
    // The HTTP client opens its own sockets and cannot give them a source address, so every
    // connection takes the default route, the fallback a failed binding takes.
    logLine(QStringLiteral("绑定本地IP失败，降级默认连接: source address binding is not available"));
    logLine(QStringLiteral("HttpClient已配置完成（支持优雅降级）"));
}

// The clock has to return microseconds that do not run backwards, since the throttle subtracts two
// readings, and it must be callable because it is called without a test.
void DeviceHttpClient::setMonotonicClock(MonotonicMicros clock)
{
    m_clock = std::move(clock);
}

// Has to be matched by exactly one requestEnded. A missed end would keep the count above zero, and
// the idle timer would never start again.
void DeviceHttpClient::requestStarted()
{
    ++m_inFlight;
    m_idleTimer->stop();
}

void DeviceHttpClient::requestEnded()
{
    // Only the last of several overlapping requests starts the idle time; with two running, the
    // first end takes the count from 2 to 1 and leaves the timer stopped.
    if (--m_inFlight == 0)
        m_idleTimer->start();
}

// ---- device selection ----

void DeviceHttpClient::setMdnsDevice(const ServiceInfo &device)
{
    // Raised on every selection, even of the same device. Requests tagged before it then no longer
    // count as active ones and their replies raise no success event.
    ++_deviceEndpointGeneration;
    _mdnsDevice = device;
    const qint64 port = device.effectivePort();
    // Both kinds of device write this one base URL, so the setter called last decides where
    // relative paths go, and either clear method empties it.
    m_baseUrl = QStringLiteral("http://") + device.address + u':' + QString::number(port);
    logLine(QStringLiteral("设置mDNS设备: ") + device.name + QStringLiteral(" at ") + device.address + u':' + QString::number(port));
}

void DeviceHttpClient::clearMdnsDevice()
{
    // Raised here too, so a reply still under way to the device just cleared cannot pass for one
    // from a later selection.
    ++_deviceEndpointGeneration;
    _mdnsDevice.reset();
    m_baseUrl.clear();
}

// Turns a host that spells an IP address with hyphens into the address: a-b-c-d.local. becomes
// a.b.c.d. The closing dot is part of the test, so a-b.local comes back unchanged.
QString DeviceHttpClient::convertDnsSdHost(const QString &address)
{
    if (!address.contains(QStringLiteral(".local.")))
        return address;
    QString converted = address;
    converted.remove(QStringLiteral(".local."));
    converted.replace(u'-', u'.');
    return converted;
}

void DeviceHttpClient::setBonsoirDevice(const ServiceInfo &device)
{
    // Kept with its address unconverted; _resolveTargetDeviceIp runs the conversion again when it
    // needs the address.
    _bonsoirDevice = device;
    QString address = device.address;
    if (address.contains(QStringLiteral(".local."))) {
        const QString before = address;
        address = convertDnsSdHost(address);
        logLine(QStringLiteral("转换Bonsoir地址: ") + before + QStringLiteral(" -> ") + address);
    }
    // The port is 5000 whatever the ServiceInfo holds, unlike the mDNS setter, which asks for
    // effectivePort(). The generation stays as it is; tagging and success events look at the mDNS
    // device alone.
    m_baseUrl = QStringLiteral("http://") + address + QStringLiteral(":5000");
    logLine(QStringLiteral("设置Bonsoir设备: ") + device.name + QStringLiteral(" at ") + address + QStringLiteral(":5000"));
}

void DeviceHttpClient::clearBonsoirDevice()
{
    _bonsoirDevice.reset();
    m_baseUrl.clear();
}

bool DeviceHttpClient::hasActiveDeviceEndpoint() const
{
    // A base URL of nothing but spaces counts as none, as it does in resolveRequestUrl.
    return !m_baseUrl.trimmed().isEmpty() || _mdnsDevice.has_value() || _bonsoirDevice.has_value();
}

std::optional<QDateTime> DeviceHttpClient::oldestActiveDeviceHttpRequestStartedAt() const
{
    std::optional<QDateTime> oldest;
    for (const DeviceHttpRequestActivity &activity : _activeDeviceHttpRequests) {
        // Requests to an earlier selection stay in the map until they end, so they are passed over
        // here. With no tagged request of the current generation the answer is none.
        if (activity.generation != _deviceEndpointGeneration)
            continue;
        if (!oldest || activity.startedAt < *oldest)
            oldest = activity.startedAt;
    }
    return oldest;
}

// ---- success rules ----

bool DeviceHttpClient::isSuccessCode(const nlohmann::ordered_json &code)
{
    // Compared as double, so 200 and 200.0 both pass. Text has to match exactly: "200" passes,
    // "200.0" and " 200" do not. A boolean is not a number to this JSON library and fails.
    if (code.is_number()) {
        const double value = code.get<double>();
        return value == 1.0 || value == 200.0;
    }
    if (code.is_string()) {
        const std::string &text = code.get_ref<const std::string &>();
        return text == "1" || text == "200";
    }
    return false;
}

bool DeviceHttpClient::isTruthyData(const nlohmann::ordered_json &data)
{
    // Accepted are true, 1, 1.0, "1" and "true". The number 2, "True", null, arrays and objects
    // are not.
    if (data.is_boolean())
        return data.get<bool>();
    if (data.is_number())
        return data.get<double>() == 1.0;
    if (data.is_string()) {
        const std::string &text = data.get_ref<const std::string &>();
        return text == "1" || text == "true";
    }
    return false;
}

// Either field is enough: code 0 with data true is a success, and so is code 200 with data false.
// A body that is not an object fails before any lookup.
bool DeviceHttpClient::isCommandSuccess(const nlohmann::ordered_json &body)
{
    if (!body.is_object())
        return false;
    const auto code = body.find("code");
    const auto data = body.find("data");
    return (code != body.end() && isSuccessCode(*code)) || (data != body.end() && isTruthyData(*data));
}

bool DeviceHttpClient::_isValidDeviceBusinessPayload(const QString &path, const nlohmann::ordered_json &body)
{
    if (!body.is_object())
        return false;
    // A code that is present and not null decides alone, whatever the path: code 500 fails even
    // when the fields expected below are there. Only without one does the path choose which fields
    // are looked for, and a path not listed gives false.
    if (const auto code = body.find("code"); code != body.end() && !code->is_null())
        return isSuccessCode(*code);
    if (path == u"/service/capabilities")
        return body.contains("protocolVersion") || body.contains("features");
    if (path == u"/music/current_playlist/current_playing")
        return body.contains("data") || body.contains("currentIndex") || body.contains("isPlaying");
    // Needs three things: the playback flag, a position under either of its two names, and the
    // duration. Only presence is tested, so a field holding null counts.
    if (path == u"/music/progress")
        return body.contains("hasActivePlayback") && (body.contains("current") || body.contains("playPosition"))
            && body.contains("duration");
    if (path == u"/music/now_playing/v2")
        return body.contains("serviceInstanceId") && body.contains("snapshotRevision");
    return false;
}

// ---- hooks ----

void DeviceHttpClient::_tagCurrentDeviceRequest(const QUrl &url, RequestMetadata &metadata)
{
    if (!_mdnsDevice)
        return;
    // Host and port must both match, so an absolute URL to another machine or port stays untagged.
    // port(80) supplies 80 when the URL names none, which makes it comparable with
    // effectivePort().
    if (url.host() != _mdnsDevice->address || url.port(80) != _mdnsDevice->effectivePort())
        return;
    metadata.deviceEndpointGeneration = _deviceEndpointGeneration;
    // A fresh number for each tagged request, so two requests to the same URL have separate
    // entries in the map and the end of one leaves the other listed.
    metadata.deviceRequestToken = ++_deviceRequestTokenCounter;
    // In UTC: a local time would consult the time-zone rules for every request; ages are read
    // with msecsTo, which is the same in either.
    _activeDeviceHttpRequests.insert(*metadata.deviceRequestToken,
                                     DeviceHttpRequestActivity{_deviceEndpointGeneration, QDateTime::currentDateTimeUtc()});
}

// Without a token, or with one already removed, this does nothing. An entry that was never removed
// would go on being reported as the oldest running request until another mDNS device is set or
// cleared.
void DeviceHttpClient::_finishCurrentDeviceRequest(const RequestMetadata &metadata)
{
    if (metadata.deviceRequestToken)
        _activeDeviceHttpRequests.remove(*metadata.deviceRequestToken);
}

// Emits only when the status is 2xx, the body fits the path, the request was tagged, and the
// device is still the one it was tagged for. Any other reply is dropped without a log line.
void DeviceHttpClient::_notifyDeviceHttpSuccessIfValid(const ApiResponse &reply)
{
    if (reply.statusCode < 200 || reply.statusCode > 299)
        return;
    const QString path = reply.url.path();
    if (!_isValidDeviceBusinessPayload(path, reply.data))
        return;
    if (!reply.metadata.deviceEndpointGeneration)
        return;
    // The selection may change while a reply is under way: a request tagged with generation 3 that
    // ends under generation 4 says nothing about the present device.
    if (!_mdnsDevice || *reply.metadata.deviceEndpointGeneration != _deviceEndpointGeneration)
        return;
    if (reply.url.host() != _mdnsDevice->address || reply.url.port(80) != _mdnsDevice->effectivePort())
        return;
    Q_EMIT deviceHttpSuccessEvents(
        DeviceHttpSuccessEvent{reply.url.host(), reply.url.port(80), path, *reply.metadata.deviceEndpointGeneration});
}

void DeviceHttpClient::_notifyMissingApiIfNeeded(const std::optional<ApiResponse> &reply)
{
    // None comes from failures that hand over no reply, such as a timeout or a refused URL. The
    // flag lets a request probe for an API without raising the event.
    if (!reply || reply->metadata.suppressApiCompatibilityNotification)
        return;
    // Only these two statuses are read as an API the device lacks; a 500 or 403 raises no event.
    if (reply->statusCode != 404 && reply->statusCode != 405)
        return;
    _emitApiCompatibilityEvent(QString::fromLatin1(reply->method), reply->requestPath, reply->statusCode);
}

// Emits at most one event per method and path in five seconds. The key leaves the status out, so a
// 404 and then a 405 for the same call share one window.
void DeviceHttpClient::_emitApiCompatibilityEvent(const QString &method, const QString &path, std::optional<int> statusCode)
{
    const QString upper = method.toUpper();
    const QString shownPath = path.isEmpty() ? QStringLiteral("/") : path;
    const QString key = upper + u' ' + shownPath;
    const qint64 now = m_clock();
    // The window runs from the last event emitted, as a dropped one does not renew it: with calls
    // at 0, 3 and 6 seconds, the first and the last are emitted. One at exactly five seconds is
    // emitted too.
    if (const auto it = _lastApiCompatibilityEventAt.constFind(key);
        it != _lastApiCompatibilityEventAt.cend() && now - it.value() < kCompatibilityThrottleUs)
        return;
    _lastApiCompatibilityEventAt.insert(key, now);
    logLine(QStringLiteral("[ApiCompatibility] missing api: ") + key + QStringLiteral(" status=")
            + (statusCode ? QString::number(*statusCode) : QStringLiteral("-")));
    Q_EMIT apiCompatibilityEvents(HttpApiCompatibilityEvent{upper, shownPath, statusCode});
}

// Reported as a missing POST /settings/command without a status, which is logged as "-". It shares
// its throttle window with a real 404 for that same call.
void DeviceHttpClient::notifyDeviceFirmwareTooOld()
{
    _emitApiCompatibilityEvent(QStringLiteral("POST"), QStringLiteral("/settings/command"), std::nullopt);
}

// ---- the client ----

QUrl DeviceHttpClient::resolveRequestUrl(const ApiRequest &request) const
{
    // An absolute path skips the base URL and so works with no device selected. A relative one is
    // joined as plain text and has to bring its own leading slash. The empty QUrl stands for no
    // device, and send and openStream refuse it before any traffic.
    QString text = request.path;
    if (!text.startsWith(QStringLiteral("http://")) && !text.startsWith(QStringLiteral("https://"))) {
        if (m_baseUrl.trimmed().isEmpty())
            return QUrl();
        text = m_baseUrl + text;
    }
    // Strict parsing makes malformed text an invalid URL, which the callers refuse, instead of a
    // silently corrected one.
    QUrl url(text, QUrl::StrictMode);
    // The pairs are already encoded, so they are set strictly and not encoded again. They replace
    // a query written in the path; with no pairs, that one stays.
    if (!request.query.isEmpty())
        url.setQuery(QString::fromLatin1(encodePairs(request.query)), QUrl::StrictMode);
    return url;
}

// The request is taken by value, so the coroutine owns it across its waits and can write the tag
// into its metadata. On success the whole reply is returned; the failures thrown below are
// ApiClientError.
QCoro::Task<ApiResponse> DeviceHttpClient::send(ApiRequest request)
{
    const QByteArray method = request.method.toUpper();
    const QUrl url = resolveRequestUrl(request);

    // The throws below pass through here: it takes the request off the active list, logs the
    // error, reports a missing API if a reply is given, and returns the error to be thrown. The
    // capture is by reference, so it sees the tag that is written into the metadata only later.
    auto fail = [&](const ApiClientError &error, const std::optional<ApiResponse> &reply) {
        _finishCurrentDeviceRequest(request.metadata);
        logLine(QStringLiteral("请求错误: ") + error.message());
        _notifyMissingApiIfNeeded(reply);
        return error;
    };

    if (!url.isValid() || url.host().isEmpty()) {
        // No device selected: nothing is sent.
        throw fail(ApiClientError(ApiClientError::Kind::unknown,
                                  joined(QStringLiteral("No host specified in URI "), request.path), QString::fromLatin1(method)),
                   std::nullopt);
    }
    // A token cancelled beforehand ends the request before it is tagged, counted or sent.
    if (request.cancelToken && request.cancelToken->isCancelled())
        throw fail(request.cancelToken->cancellationError(), std::nullopt);

    _tagCurrentDeviceRequest(url, request.metadata);

    QNetworkRequest netRequest(url);
    netRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QByteArray body;
    QByteArray contentType = request.contentType;
    // If a request carries several bodies, JSON wins over form and form over raw; the others are
    // ignored.
    if (request.jsonBody) {
        body = QByteArray::fromStdString(request.jsonBody->dump());
        if (contentType.isEmpty())
            contentType = "application/json";
    } else if (request.formBody) {
        body = encodePairs(*request.formBody);
        if (contentType.isEmpty())
            contentType = "application/x-www-form-urlencoded";
    } else if (request.rawBody) {
        body = *request.rawBody;
    }
    // A raw body without a type, or no body at all, is labelled JSON as well.
    if (contentType.isEmpty())
        contentType = "application/json";
    netRequest.setRawHeader("Content-Type", contentType);
    // Set after the content type, so a header of that name in the request replaces it. The
    // Connection header follows, and for a non-persistent request its "close" overrides one given
    // here.
    for (const auto &[name, value] : request.headers)
        netRequest.setRawHeader(name, value);
    if (!request.persistentConnection)
        netRequest.setRawHeader("Connection", "close");

    const bool hasBody = request.jsonBody || request.formBody || request.rawBody;
    const milliseconds connectLimit = request.connectTimeout.value_or(kConnectTimeout);
    // The receive timer also runs during the upload, so a body brings its send allowance along: a
    // receiveTimeout of 5000 ms with a body and no sendTimeout gives 35000 ms.
    const milliseconds receiveLimit = request.receiveTimeout.value_or(kReceiveTimeout)
        + (hasBody ? request.sendTimeout.value_or(kSendTimeout) : milliseconds(0));

    // Keeps this manager alive through the wait, in which resetHttpClient or
    // _bindHttpClientToLocal may replace m_client.
    const std::shared_ptr<QNetworkAccessManager> client = m_client;
    requestStarted();
    // The order of these locals matters, as they are destroyed in reverse: first the two watchers
    // that point at the reply, then the reply, then this hold on the manager that made it.
    std::unique_ptr<QNetworkReply> reply(client->sendCustomRequest(netRequest, method, body));
    PendingRequest pending(reply.get(), connectLimit, receiveLimit, request.cancelToken);
    // The receive limit restarts with every chunk; a body that never ends still ends here.
    ReplyBounds bounds(reply.get(), request.overallTimeout.value_or(connectLimit + receiveLimit),
                       request.maxReplyBytes.value_or(ReplyBounds::kJsonBytes));
    // A reply that has already finished needs no wait.
    if (!pending.isDone())
        co_await qCoro(&pending, &PendingRequest::done);
    // Called before the outcome is looked at, so the failures thrown below leave the count settled
    // as well.
    requestEnded();

    const QString methodText = QString::fromLatin1(method);
    // The watcher's own abort is looked at first. abort() also leaves an error on the reply, and
    // the code further down would take a timeout for a cancellation.
    if (const auto kind = pending.abortKind()) {
        const QString message = abortMessage(*kind, pending.cancelReason(), connectLimit, receiveLimit);
        throw fail(ApiClientError(*kind, message, methodText, url), std::nullopt);
    }
    if (bounds.breached()) {
        // An expired overall limit is a timeout to the caller; another breach, such as too many
        // bytes, is a connection error that carries its own text.
        const auto kind = bounds.breach() == ReplyBounds::Breach::deadline ? ApiClientError::Kind::receiveTimeout
                                                                            : ApiClientError::Kind::connectionError;
        throw fail(ApiClientError(kind, bounds.failureText(), methodText, url), std::nullopt);
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no reply head arrived, so the failure belongs to the connection. With one,
    // the code goes on even though Qt also sets an error for a 404 or 500, and the status rule
    // decides.
    if (!status.isValid()) {
        const QNetworkReply::NetworkError error = reply->error();
        ApiClientError::Kind kind = ApiClientError::Kind::connectionError;
        // A cancellation that reaches this point did not come from PendingRequest, whose aborts
        // were handled above. No error and no status together fit no known case and become
        // unknown.
        if (error == QNetworkReply::OperationCanceledError)
            kind = ApiClientError::Kind::cancelled;
        else if (error == QNetworkReply::SslHandshakeFailedError)
            kind = ApiClientError::Kind::badCertificate;
        else if (error == QNetworkReply::NoError)
            kind = ApiClientError::Kind::unknown;
        // errorString() carries the whole URL, query included: name the error instead.
        const QString message = joined(networkErrorName(error), QStringLiteral(" "), url.adjusted(QUrl::RemoveQuery).toString());
        throw fail(ApiClientError(kind, message, methodText, url), std::nullopt);
    }

    ApiResponse response;
    response.statusCode = status.toInt();
    response.method = method;
    response.requestPath = request.path;
    response.url = url;
    response.metadata = request.metadata;
    const auto rawHeaders = reply->rawHeaderPairs();
    for (const auto &pair : rawHeaders)
        response.headers.append({pair.first, pair.second});
    response.rawBody = reply->readAll();
    // A body shorter than its declared length arrives with an error and a status.
    if (reply->error() == QNetworkReply::RemoteHostClosedError && statusAccepted(request.statusRule, response.statusCode)) {
        // Raised only for a status the rule accepts. With a refused status the short body is
        // passed on in the badResponse error below.
        throw fail(ApiClientError(ApiClientError::Kind::connectionError,
                                  QStringLiteral("Connection closed before full body was received"), methodText, url),
                   std::nullopt);
    }
    // An empty body is not parsed, so data keeps its initial value instead of failing as bad JSON.
    // For bytes the content is in rawBody alone.
    switch (request.replyType) {
    case ApiRequest::ReplyType::json:
        if (!response.rawBody.isEmpty())
            response.data = co_await decodeJsonReply(response.rawBody);
        break;
    case ApiRequest::ReplyType::plainText:
        // The text is stored as one JSON string; _normalizeMapResponse can still parse an object
        // out of it.
        response.data = QString::fromUtf8(response.rawBody).toStdString();
        break;
    case ApiRequest::ReplyType::bytes:
        break;
    }

    // Checked after the reply is filled in, so the error can carry the status and body, and fail
    // gets a reply from which it can report a 404 or 405.
    if (!statusAccepted(request.statusRule, response.statusCode)) {
        throw fail(ApiClientError(ApiClientError::Kind::badResponse,
                                  joined(QStringLiteral("The request returned an invalid status code of "), QString::number(response.statusCode)),
                                  methodText, url, response.statusCode, response.rawBody),
                   response);
    }

    _notifyDeviceHttpSuccessIfValid(response);
    _finishCurrentDeviceRequest(response.metadata);
    co_return response;
}

void DeviceHttpClient::connectAhead(const QUrl &url)
{
    // Only plain http is opened ahead; another scheme or an empty host is ignored without an
    // error.
    if (!m_client || url.scheme() != QLatin1String("http") || url.host().isEmpty())
        return;
    // A request that goes out on a connection of its own takes the one made here for it.
    if (DirectHttpReply::carries(QNetworkRequest(url))) {
        DirectHttpReply::connectAhead(m_client.get(), url, kConnectTimeout);
        return;
    }
    // The network manager opens a connection for this scheme without sending a request, as its own
    // connectToHost does. A request built by hand can carry a timeout as well.
    QUrl target;
    target.setScheme(QStringLiteral("preconnect-http"));
    target.setHost(url.host());
    target.setPort(url.port(80));
    QNetworkRequest request(target);
    // A host that does not answer is given up as a request's connection would be.
    request.setTransferTimeout(int(kConnectTimeout.count()));
    // Not counted as running, so the idle timer is left alone. Nobody waits for this reply, and
    // since automatic deletion is off it is set to delete itself when it finishes.
    QNetworkReply *reply = m_client->get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

// Returns as soon as the request is handed over. A missing host or an already cancelled token is
// thrown here as ApiClientError. statusRule and replyType are not read, so the caller has to judge
// the status and decode the body.
std::unique_ptr<ApiStreamReply> DeviceHttpClient::openStream(ApiRequest request)
{
    const QByteArray method = request.method.toUpper();
    const QString methodText = QString::fromLatin1(method);
    const QUrl url = resolveRequestUrl(request);
    auto refuse = [&](const ApiClientError &error) {
        logLine(QStringLiteral("请求错误: ") + error.message());
        return error;
    };
    if (!url.isValid() || url.host().isEmpty())
        throw refuse(ApiClientError(ApiClientError::Kind::unknown, QStringLiteral("No host specified in URI ") + request.path, methodText));
    if (request.cancelToken && request.cancelToken->isCancelled())
        throw refuse(request.cancelToken->cancellationError());

    // Tagged only after both refusals, so a refused stream leaves no entry on the active list.
    _tagCurrentDeviceRequest(url, request.metadata);
    QNetworkRequest netRequest(url);
    netRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QByteArray body;
    if (request.jsonBody)
        body = QByteArray::fromStdString(request.jsonBody->dump());
    else if (request.formBody)
        body = encodePairs(*request.formBody);
    else if (request.rawBody)
        body = *request.rawBody;
    netRequest.setRawHeader("Content-Type", request.contentType.isEmpty() ? QByteArray("application/json") : request.contentType);
    for (const auto &[name, value] : request.headers)
        netRequest.setRawHeader(name, value);
    if (!request.persistentConnection)
        netRequest.setRawHeader("Connection", "close");

    const bool hasBody = request.jsonBody || request.formBody || request.rawBody;
    // Without an overallTimeout the single limits are added up: 30000 + 60000 = 90000 ms for a
    // request without a body, 120000 ms with one.
    const milliseconds overall = request.overallTimeout.value_or(
        request.connectTimeout.value_or(kConnectTimeout) + request.receiveTimeout.value_or(kReceiveTimeout)
        + (hasBody ? request.sendTimeout.value_or(kSendTimeout) : milliseconds(0)));
    const std::shared_ptr<QNetworkAccessManager> client = m_client;
    // The matching requestEnded is in onEnd, so the client counts as busy for as long as the
    // stream is open.
    requestStarted();
    // A GET without a body goes out as a plain GET: a body of no bytes would still be handed to
    // the client's network thread as an upload, one more round trip before each request leaves.
    const bool plainGet = method == "GET" && body.isEmpty();
    const qint64 maxBytes = request.maxReplyBytes.value_or(ReplyBounds::kJsonBytes);
    QNetworkReply *reply = nullptr;
    // The direct reply needs a plain GET, the request's own flag and the consent of carries();
    // otherwise the request goes through the network manager.
    if (plainGet && request.directConnection && DirectHttpReply::carries(netRequest))
        reply = new DirectHttpReply(client.get(), netRequest, maxBytes);
    else
        reply = plainGet ? client->get(netRequest) : client->sendCustomRequest(netRequest, method, body);
    ApiResponse shape;
    shape.method = method;
    shape.requestPath = request.path;
    shape.url = url;
    shape.metadata = request.metadata;
    // Has to run once per stream, since it lowers the in-flight count. It outlives this method,
    // hence its own copy of shape, mutable so that the status can be filled in. It also holds a
    // bare this, so the DeviceHttpClient must still exist when the stream ends.
    auto onEnd = [this, shape](int status) mutable {
        requestEnded();
        _finishCurrentDeviceRequest(shape.metadata);
        // A stream reports a missing API as send does. It raises no success event, as there is no
        // decoded body to check.
        if (status == 404 || status == 405) {
            shape.statusCode = status;
            _notifyMissingApiIfNeeded(shape);
        }
    };
    return std::unique_ptr<ApiStreamReply>(new ApiStreamReply(client, reply, url, methodText, request.cancelToken, onEnd, overall, maxBytes));
}

// Never gives zero or less: a total of 1000 ms with 1200 ms gone gives 1 ms, not -200.
milliseconds DeviceHttpClient::_remainingRequestTimeout(const QElapsedTimer &stopwatch, milliseconds total)
{
    return qMax(milliseconds(1), total - milliseconds(stopwatch.elapsed()));
}

namespace {
// The most room a body is given up front for its declared length.
constexpr qint64 kBodyRoomLimit = 64 * 1024 * 1024;

// The body of a 2xx reply to the request; a failure raised as the HttpException it stands for.
QCoro::Task<nlohmann::ordered_json> bodyOf(DeviceHttpClient &client, ApiRequest request)
{
    // Held outside the handler, so the HttpException is raised after the catch block has ended and
    // not while the first exception is still being handled.
    std::optional<ApiClientError> failure;
    try {
        ApiResponse response = co_await client.send(std::move(request));
        co_return client._handleResponse(std::move(response));
    } catch (const ApiClientError &error) {
        failure = error;
    }
    // Throws on every path, so the coroutine does not run off its end here.
    client._handleError(*failure);
}
} // namespace

QCoro::Task<QByteArray> DeviceHttpClient::_readResponseBodyStream(ApiStreamReply &body, QString incompleteMessage,
                                                            std::function<void(qint64)> onProgress, milliseconds timeLeft,
                                                            QString timeoutMessage, std::function<void(const QByteArray &body)> onBody)
{
    // A value of zero or less counts as unknown: the body is then read until the stream ends, and
    // its length is not checked.
    const qint64 expected = body.declaredLength();
    QElapsedTimer clock;
    clock.start();
    // Each chunk is read straight into the body. Room for the declared length is made once the
    // body starts, so a body of many chunks is not copied again each time the buffer grows; a
    // length past the limit is not trusted with the room up front.
    const qsizetype room = expected > 0 && expected <= kBodyRoomLimit ? qsizetype(expected) : 0;
    QByteArray buffer;
    while (true) {
        // timeLeft covers the whole body, so each wait gets only what remains of it: of 10000 ms,
        // a chunk asked for after 4000 ms may take 6000.
        if (!co_await body.appendChunk(buffer, _remainingRequestTimeout(clock, timeLeft), timeoutMessage, room))
            break;
        // Both callbacks get everything received so far, not the last chunk. The surplus is cut
        // only after the loop, so they can see more than the declared length.
        if (onProgress)
            onProgress(buffer.size());
        if (onBody)
            onBody(buffer);
        // A device may keep the connection open after the body: stop at the declared length.
        if (expected >= 1 && buffer.size() >= expected) {
            body.abort();
            break;
        }
    }
    // With 100 bytes declared, 80 raise an HttpException that names both numbers, and 120 are cut
    // to 100 below.
    if (expected > 0 && buffer.size() < expected)
        throw HttpException(incompleteBodyMessage(incompleteMessage, buffer.size(), expected));
    if (expected > 0 && buffer.size() > expected)
        buffer.truncate(expected);
    co_return buffer;
}

// The reference points into reply and is good only as long as reply lives; the overload for
// temporaries moves the data out instead.
const nlohmann::ordered_json &DeviceHttpClient::_handleResponse(const ApiResponse &reply)
{
    if (reply.statusCode >= 200 && reply.statusCode <= 299)
        return reply.data;
    // Reached when the request's status rule let a status outside 2xx through. send took that
    // reply as accepted and reported nothing, so a 404 is reported here.
    _notifyMissingApiIfNeeded(reply);
    throw HttpException(QStringLiteral("HTTP错误: ") + QString::number(reply.statusCode));
}

nlohmann::ordered_json DeviceHttpClient::_handleResponse(ApiResponse &&reply)
{
    // The status check comes first, so a refused reply throws before its data is moved.
    _handleResponse(std::as_const(reply));
    return std::move(reply.data);
}

// Does not return: it logs the failure and raises the HttpException for its kind. It sends no
// missing-API event, because send has already reported a refused 404 or 405.
void DeviceHttpClient::_handleError(const ApiClientError &failure)
{
    logLine(QStringLiteral("网络错误: ") + ApiClientError::kindName(failure.kind()) + QStringLiteral(" - ") + failure.message());
    if (failure.statusCode())
        logLine(QStringLiteral("响应状态码: ") + QString::number(*failure.statusCode()));
    switch (failure.kind()) {
    // The three timeouts share one text, so which limit ran out can be seen only in the log line
    // above.
    case ApiClientError::Kind::connectTimeout:
    case ApiClientError::Kind::sendTimeout:
    case ApiClientError::Kind::receiveTimeout:
        throw HttpException(QStringLiteral("连接超时"));
    case ApiClientError::Kind::badResponse:
        throw HttpException(QStringLiteral("HTTP错误: ")
                            + (failure.statusCode() ? QString::number(*failure.statusCode()) : QStringLiteral("null")));
    case ApiClientError::Kind::connectionError:
        throw HttpException(QStringLiteral("连接错误: ") + failure.message());
    case ApiClientError::Kind::cancelled:
        throw HttpException(QStringLiteral("请求被取消"));
    case ApiClientError::Kind::badCertificate:
        throw HttpException(QStringLiteral("证书错误: ") + failure.message());
    case ApiClientError::Kind::unknown:
        throw HttpException(QStringLiteral("未知错误: ") + failure.message());
    }
    // Covers a kind not handled above, so the function throws whatever it is given. An empty
    // message is replaced by the name of the kind.
    throw HttpException(QStringLiteral("网络错误: ")
                        + (failure.message().isEmpty() ? ApiClientError::kindName(failure.kind()) : failure.message()));
}

// Not a coroutine itself: it hands on the task of bodyOf, which owns the moved request. That task
// refers to this client, which must outlive it.
QCoro::Task<nlohmann::ordered_json> DeviceHttpClient::get(QString path, QList<std::pair<QString, QString>> queryParameters)
{
    ApiRequest request;
    request.path = path;
    request.query = std::move(queryParameters);
    return bodyOf(*this, std::move(request));
}

QCoro::Task<nlohmann::ordered_json> DeviceHttpClient::post(QString path, nlohmann::ordered_json data)
{
    ApiRequest request;
    request.method = "POST";
    request.path = path;
    // Setting the JSON body makes send label it application/json unless told otherwise and add the
    // send allowance to the receive limit.
    request.jsonBody = std::move(data);
    return bodyOf(*this, std::move(request));
}

std::optional<nlohmann::ordered_json> DeviceHttpClient::_normalizeMapResponse(nlohmann::ordered_json &&value, const QString &tag)
{
    // An object is moved through without a copy; everything else takes the const overload, which
    // parses or logs it.
    if (value.is_object())
        return std::move(value);
    return _normalizeMapResponse(std::as_const(value), tag);
}

std::optional<nlohmann::ordered_json> DeviceHttpClient::_normalizeMapResponse(const nlohmann::ordered_json &value, const QString &tag)
{
    if (value.is_object())
        return value;
    // A string is taken as JSON text and opened once: one holding {"a":1} gives that object, one
    // holding [1] is logged as List and gives none. An empty string is not parsed and is logged as
    // String below.
    if (value.is_string() && !value.get_ref<const std::string &>().empty()) {
        try {
            auto decoded = parseJsonText(value.get_ref<const std::string &>());
            if (decoded.is_object())
                return decoded;
            logLine(u'[' + tag + QStringLiteral("] 响应格式异常: ") + jsonTypeName(decoded));
            return std::nullopt;
        } catch (const std::exception &error) {
            logLine(u'[' + tag + QStringLiteral("] 解析响应失败: ") + QString::fromUtf8(error.what()));
            return std::nullopt;
        }
    }
    logLine(u'[' + tag + QStringLiteral("] 响应格式异常: ") + jsonTypeName(value));
    return std::nullopt;
}

// ---- addresses ----

QCoro::Task<std::optional<QString>> DeviceHttpClient::_resolveTargetDeviceIp(std::optional<QString> deviceIp)
{
    // The caller's address comes first, then the Bonsoir device, then the mDNS one. It is used as
    // given, without the host conversion applied to the Bonsoir address.
    if (deviceIp && !deviceIp->isEmpty())
        co_return deviceIp;
    if (_bonsoirDevice) {
        const QString address = convertDnsSdHost(_bonsoirDevice->address);
        if (!address.isEmpty())
            co_return address;
    }
    // The copyOf result, not the member itself, goes into the answer.
    if (_mdnsDevice && !_mdnsDevice->address.isEmpty())
        co_return copyOf(_mdnsDevice->address);
    // Without a selected device there is no target: the app never asks its own machine.
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> DeviceHttpClient::_getLocalIP()
{
    try {
        std::optional<QString> target;
        // With no device address set, the lookup runs without a target.
        if (!m_baseUrl.isEmpty())
            target = QUrl(m_baseUrl).host();
        // Awaited inside the try on purpose of the catch below: a failure in the lookup surfaces
        // at this await, is logged and becomes none.
        co_return co_await NetworkUtils::getLocalIPAddress(target);
    } catch (const std::exception &error) {
        logJoined(QStringLiteral("[ApiService] 获取本地IP失败: "), QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
}

// With a base URL the path is returned unchanged and resolveRequestUrl completes it later. Without
// one the resolved address gives a full URL on the default port, and with neither the answer is
// none.
std::optional<QString> DeviceHttpClient::absoluteFallbackUrl(const QString &path, const std::optional<QString> &resolvedIp) const
{
    if (!m_baseUrl.isEmpty())
        return path;
    if (!resolvedIp || resolvedIp->isEmpty())
        return std::nullopt;
    return directUrl(*resolvedIp, path);
}

// Unlike absoluteFallbackUrl, an address from the caller beats the base URL. With both present the
// result is a full URL to resolvedIp; with a base URL alone it is the bare path.
std::optional<QString> DeviceHttpClient::explicitIpUrl(const QString &path, const std::optional<QString> &callerIp,
                                                 const std::optional<QString> &resolvedIp) const
{
    const bool callerGaveIp = callerIp && !callerIp->isEmpty();
    if (m_baseUrl.trimmed().isEmpty() || callerGaveIp) {
        // The caller gave an address but none was resolved: the base URL still serves if there is
        // one, otherwise there is no target.
        if (!resolvedIp || resolvedIp->isEmpty())
            return m_baseUrl.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(path);
        return directUrl(*resolvedIp, path);
    }
    return path;
}

// A port of zero or less is replaced by the default one. The path is appended as it stands, so it
// has to begin with a slash.
QString DeviceHttpClient::directUrl(const QString &address, const QString &path, qint64 port)
{
    return QStringLiteral("http://") + address + u':' + QString::number(port > 0 ? port : ServiceInfo::kDefaultPort) + path;
}

#include "device_http_client.moc"

#pragma once

#include "data/models/music_model.h"
#include "data/models/music_response.h"
#include "data/models/service_info.h"
#include "data/services/api_errors.h"
#include "data/services/api_request.h"
#include "data/services/api_stream_reply.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QTimer;

// A 2xx reply of the selected device under the current endpoint generation: proof of life.
struct DeviceHttpSuccessEvent {
    QString host;
    int port = 0;
    QString path;
    int deviceEndpointGeneration = 0;
};

// A device that does not know a request (404/405), or a firmware that is too old.
struct HttpApiCompatibilityEvent {
    QString method;
    QString path;
    std::optional<int> statusCode;
};

Q_DECLARE_METATYPE(DeviceHttpSuccessEvent)
Q_DECLARE_METATYPE(HttpApiCompatibilityEvent)

struct DeviceHttpRequestActivity {
    int generation = 0;
    QDateTime startedAt;
};

// The transport every device client shares: one HTTP client, the selected device and its base
// address, the timeouts, the status and error rules, the reply helpers and the /music/command
// envelope. The domain clients build their requests and send them through it.
class DeviceHttpClient : public QObject {
    Q_OBJECT
public:
    using MonotonicMicros = std::function<qint64()>;

    DeviceHttpClient();

    void init();
    void resetHttpClient();

    // Device selection: the connection manager's road bumps the endpoint generation,
    // the older DNS-SD road does not.
    void setMdnsDevice(const ServiceInfo &device);
    void clearMdnsDevice();
    void setBonsoirDevice(const ServiceInfo &device);
    void clearBonsoirDevice();
    const std::optional<ServiceInfo> &mdnsDevice() const { return _mdnsDevice; }
    const std::optional<ServiceInfo> &bonsoirDevice() const { return _bonsoirDevice; }

    QString baseUrl() const { return m_baseUrl; }
    bool hasActiveDeviceEndpoint() const;
    int deviceEndpointGeneration() const { return _deviceEndpointGeneration; }
    std::optional<QDateTime> oldestActiveDeviceHttpRequestStartedAt() const;
    int activeDeviceHttpRequestCount() const { return int(_activeDeviceHttpRequests.size()); }

    // Library list downloads in flight; now-playing reads pause while it is above 0.
    int musicListLoadingCount() const { return _musicListLoadingCount; }
    void beginMusicListLoading() { ++_musicListLoadingCount; }
    void endMusicListLoading() { _musicListLoadingCount = qMax(0, _musicListLoadingCount - 1); }

    void notifyDeviceFirmwareTooOld();
    void _bindHttpClientToLocal(const QString &localIp);

    // The /music/command envelope: action, then the host's ip, then the fields in order.
    using CommandFields = QList<std::pair<QString, QString>>;
    QCoro::Task<bool> _sendMusicCommand(QString action, CommandFields fields, std::optional<int> expectedActualMode = std::nullopt);
    // How a command went: the device took it, the device answered without taking it, or no
    // answer came (no address, no connection, no reply in time), so it may never have arrived.
    enum class CommandOutcome { accepted, refused, unanswered };
    QCoro::Task<CommandOutcome> _sendMusicCommandOutcome(QString action, CommandFields fields,
                                                         std::optional<int> expectedActualMode = std::nullopt);
    static MusicResponse _musicCommandResponse(bool ok);

    // Generic requests through the base URL; failures raise HttpException.
    QCoro::Task<nlohmann::ordered_json> get(QString path, QList<std::pair<QString, QString>> queryParameters = {});
    QCoro::Task<nlohmann::ordered_json> post(QString path, nlohmann::ordered_json data);

    // The client every endpoint operation uses: runs the hooks, applies the status rule and
    // the timeouts; raises ApiClientError.
    QCoro::Task<ApiResponse> send(ApiRequest request);
    // The same request with its reply read as a stream; the hooks run when the stream ends.
    // Throws ApiClientError when nothing can be sent.
    std::unique_ptr<ApiStreamReply> openStream(ApiRequest request);
    // Opens a connection to the host and port of an http address, for the client's next request
    // there; nothing is sent on it until that request.
    void connectAhead(const QUrl &url);

    // One overall deadline over the head and the body: the time left, never below 1 ms.
    static std::chrono::milliseconds _remainingRequestTimeout(const QElapsedTimer &stopwatch, std::chrono::milliseconds total);
    // Reads the body to its end or to its declared length within the time left; fails with
    // HttpException(incompleteMessage + counts) when fewer bytes than declared arrived and with
    // TimeoutException(timeoutMessage) when the time runs out.
    static QCoro::Task<QByteArray> _readResponseBodyStream(ApiStreamReply &body, QString incompleteMessage,
                                                           std::function<void(qint64)> onProgress,
                                                           std::chrono::milliseconds timeLeft, QString timeoutMessage,
                                                           std::function<void(const QByteArray &body)> onBody = {});

    // Reply handling shared by the endpoint operations: the body of a 2xx reply, else HttpException.
    // A reply handed over whole gives its body up without a copy, as does a body to normalize.
    const nlohmann::ordered_json &_handleResponse(const ApiResponse &reply);
    nlohmann::ordered_json _handleResponse(ApiResponse &&reply);
    [[noreturn]] void _handleError(const ApiClientError &failure);
    static std::optional<nlohmann::ordered_json> _normalizeMapResponse(const nlohmann::ordered_json &value, const QString &tag);
    static std::optional<nlohmann::ordered_json> _normalizeMapResponse(nlohmann::ordered_json &&value, const QString &tag);

    // Success rules of the reply envelope.
    static bool isSuccessCode(const nlohmann::ordered_json &code);
    static bool isTruthyData(const nlohmann::ordered_json &data);
    static bool isCommandSuccess(const nlohmann::ordered_json &body);
    static bool _isValidDeviceBusinessPayload(const QString &path, const nlohmann::ordered_json &body);

    // Address rules.
    QCoro::Task<std::optional<QString>> _resolveTargetDeviceIp(std::optional<QString> deviceIp = std::nullopt);
    QCoro::Task<std::optional<QString>> _getLocalIP();
    // "a-b-c-d.local." becomes "a.b.c.d"; other addresses stay as they are.
    static QString convertDnsSdHost(const QString &address);
    // URL forms; a nullopt result means the operation has nothing to send to.
    std::optional<QString> absoluteFallbackUrl(const QString &path, const std::optional<QString> &resolvedIp) const;
    std::optional<QString> explicitIpUrl(const QString &path, const std::optional<QString> &callerIp,
                                         const std::optional<QString> &resolvedIp) const;
    static QString directUrl(const QString &address, const QString &path, qint64 port = ServiceInfo::kDefaultPort);

    // Tests point the throttle at a fake clock.
    void setMonotonicClock(MonotonicMicros clock);

Q_SIGNALS:
    void deviceHttpSuccessEvents(const DeviceHttpSuccessEvent &event);
    void apiCompatibilityEvents(const HttpApiCompatibilityEvent &event);

private:
    void _emitApiCompatibilityEvent(const QString &method, const QString &path, std::optional<int> statusCode);
    void _notifyMissingApiIfNeeded(const std::optional<ApiResponse> &reply);
    void _tagCurrentDeviceRequest(const QUrl &url, RequestMetadata &metadata);
    void _finishCurrentDeviceRequest(const RequestMetadata &metadata);
    void _notifyDeviceHttpSuccessIfValid(const ApiResponse &reply);
    QUrl resolveRequestUrl(const ApiRequest &request) const;
    std::shared_ptr<QNetworkAccessManager> makeClient();
    void requestStarted();
    void requestEnded();

    bool _initialized = false;
    QString m_baseUrl;
    std::shared_ptr<QNetworkAccessManager> m_client;
    QTimer *m_idleTimer = nullptr;
    int m_inFlight = 0;
    QHash<QString, qint64> _lastApiCompatibilityEventAt;
    int _musicListLoadingCount = 0;
    int _deviceEndpointGeneration = 0;
    int _deviceRequestTokenCounter = 0;
    QMap<int, DeviceHttpRequestActivity> _activeDeviceHttpRequests;
    std::optional<ServiceInfo> _bonsoirDevice;
    std::optional<ServiceInfo> _mdnsDevice;
    MonotonicMicros m_clock;
};

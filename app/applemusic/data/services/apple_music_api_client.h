#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/data/models/apple_music_track.h"
#include "data/services/service_result.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

template <typename T>
class AsyncOnceValue;
template <typename T>
class QPointer;
class QNetworkAccessManager;
class QObject;

// The request layer of Apple's web API that every part of the service sends through: the two
// tokens the player hands over go on each request, and after one unauthorised answer they are
// renewed from the player once and the request repeated once. A failure's text is
// "HttpException: " and the message.
class AppleMusicApiClient {
public:
    using Json = nlohmann::ordered_json;
    using Query = QList<std::pair<QString, QString>>;

    AppleMusicApiClient();
    virtual ~AppleMusicApiClient();
    AppleMusicApiClient(const AppleMusicApiClient &) = delete;
    AppleMusicApiClient &operator=(const AppleMusicApiClient &) = delete;

    struct Timeouts {
        std::chrono::milliseconds connect{20000};
        std::chrono::milliseconds send{20000};
        std::chrono::milliseconds receive{20000};
    };
    void setTimeouts(Timeouts timeouts) { m_timeouts = timeouts; }
    QUrl baseUrl() const { return m_baseUrl; }

    // The request layer of the operations. A path is given as its segments; each is refused
    // when empty, "." or "..", or holding "/", "?" or "#", and percent-encoded otherwise.
    QCoro::Task<Json> _get(QStringList path, Query queryParameters = {}, bool retryOnUnauthorized = true, bool withUserToken = false);
    QCoro::Task<> _post(QStringList path, Json body, Query queryParameters = {}, bool retryOnUnauthorized = true);
    // "Authorization" always; "Music-User-Token" when asked, raising "缺少 Music-User-Token" without one.
    static QList<std::pair<QByteArray, QByteArray>> _buildHeaders(bool withUserToken);
    static void _ensureDeveloperToken();
    static void _ensureMusicUserToken();
    // Raises the failure of the given kind, its text "HttpException: " and the message.
    [[noreturn]] static void _raise(ServiceFailureKind kind, const QString &message, std::optional<int> httpStatus = std::nullopt);
    // An operation whose client went away while it waited ends there, as its requests would.
    static void _throwIfReleased(const QPointer<QObject> &self);
    // A failure of the request itself (transport, status, cancellation or a refused base address),
    // as opposed to the client's own checks before sending and the reading of the answer.
    static bool _isRequestFailure(const ServiceFailure &failure);

    // Shared readers.
    static QString _normalizeStorefront(const QString &storefront);
    static Json _toMap(const Json &value);
    static Json _extractData(const Json &answer);
    static Json _extractSearchDataByType(const Json &answer, const QString &type);
    static QString _previewResponseData(const std::optional<QByteArray> &body);
    // The trimmed id, else type, title and subtitle joined by "_".
    static QString _identityKey(const AppleMusicItem &item);
    static QList<AppleMusicItem> _buildBestMatchItems(const QList<AppleMusicItem> &items, int limit);
    // Across the lists in order, each identity once, at most limit of them.
    static QList<AppleMusicItem> _buildBestMatchItems(const QList<QList<AppleMusicItem>> &lists, int limit);
    static QList<AppleMusicItem> _dedupeItemsById(const QList<AppleMusicItem> &items);
    // The encoded path, or the refusal (logged) when a segment could change what it names.
    static QString _encodePath(const QStringList &segments);

    // The storefront of every catalogue request that names none.
    static constexpr char kStorefront[] = "cn";

    // Pages of tracks (1..300 in all) until a page comes back short; failures pass on. The path
    // is given as its segments.
    QCoro::Task<QList<AppleMusicTrack>> _getTrackCollection(int most, int pageSize, int offset, QStringList path, bool withUserToken = false);

protected:
    // The object whose lifetime every operation follows: an operation that finds it gone while
    // it waited ends as cancelled, and its requests end with it.
    virtual QObject *lifetimeOwner() = 0;

    // The streaming services' one web client.
    std::shared_ptr<QNetworkAccessManager> m_client;
    QUrl m_baseUrl;
    Timeouts m_timeouts;

private:
    struct Outcome;
    QCoro::Task<Outcome> _send(QByteArray method, QString path, Query query, QList<std::pair<QByteArray, QByteArray>> headers,
                               std::optional<QByteArray> body);
    QCoro::Task<bool> _refreshTokensAfterUnauthorized(bool userKind);
    static QCoro::Task<bool> _executeTokenRefresh(bool userKind);
    std::shared_ptr<AsyncOnceValue<bool>> m_catalogRefresh;
    std::shared_ptr<AsyncOnceValue<bool>> m_userRefresh;
};

/*
 * Reads and changes a device's multi-room state over plain HTTP. The public calls each choose a
 * path and a body and hand them to _stateRequest, which runs the exchange under a deadline and a
 * size limit. A reply passes two stages: first its transport and basic shape are checked, then
 * _stateFromBody looks at its code and turns its data into a MultiRoomState. Failures found in
 * these checks leave as MultiRoomServiceException, with the device's own message where it sent
 * one. The calls share one network manager.
 */
#include "data/services/multi_room_service.h"

#include "core/utils/json_utils.h"
#include "core/utils/log_utils.h"
#include "core/utils/reply_bounds.h"
#include "data/models/json_value_readers.h"
#include "data/services/device_http_client.h"

#include <QtCore/QMetaEnum>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

#include <nlohmann/json.hpp>

#include <algorithm>

using Json = nlohmann::ordered_json;
using namespace std::chrono;

namespace {

const QString kEmptyAddress = QStringLiteral("设备地址为空");
// This text also serves as a marker: _stateRequest compares a caught message with it to decide
// whether to log.
const QString kBadReply = QStringLiteral("房间联动响应格式错误");
const QString kBadState = QStringLiteral("房间联动状态格式错误");
const QString kRequestFailed = QStringLiteral("房间联动请求失败");
const QString kUnreachable = QStringLiteral("无法连接设备的房间联动服务");

// The reply body as a JSON object: an object as is, or the text of one; none otherwise.
std::optional<Json> normalizeRoot(const QByteArray &body)
{
    if (body.trimmed().isEmpty())
        return std::nullopt;
    Json parsed = parseJsonOrDiscarded(body);
    if (parsed.is_discarded())
        return std::nullopt;
    // Unwraps one level of double encoding: a reply that is the JSON string "{...}" is parsed
    // again from its content. A string inside that string is still no object and is refused below.
    if (parsed.is_string()) {
        const std::string &inner = parsed.get_ref<const std::string &>();
        if (QString::fromStdString(inner).trimmed().isEmpty())
            return std::nullopt;
        // inner refers to memory inside parsed. The parse is complete before the assignment
        // replaces parsed, so the reference must not be used after this line.
        parsed = parseJsonOrDiscarded(inner);
        if (parsed.is_discarded())
            return std::nullopt;
    }
    if (!parsed.is_object())
        return std::nullopt;
    return parsed;
}

// The URL of one request, put together from parts: none when the address is no host.
std::optional<QUrl> endpoint(const QString &address, const QString &path)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // Strict mode refuses text that is not purely a host, such as "device/path", and leaves the
    // host empty, which the check below turns into no URL.
    url.setHost(address, QUrl::StrictMode);
    url.setPort(5000);
    url.setPath(path);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QString failureKind(const QNetworkReply *reply, bool timedOut)
{
    // Tested first because aborting the reply on a timeout sets an error of its own, which would
    // hide the real reason in the log.
    if (timedOut)
        return QStringLiteral("timeout");
    return QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error()));
}

void logTransportFailure(const QByteArray &method, const QUrl &url, const QString &kind, const QVariant &status,
                         const QString &message, const QByteArray &body)
{
    LogUtils::w(QStringLiteral("[MultiRoomService] ") + QString::fromLatin1(method) + u' ' + url.toString() + QStringLiteral(" failed: type=")
                + kind + QStringLiteral(", status=") + (status.isValid() ? QString::number(status.toInt()) : QStringLiteral("null"))
                + QStringLiteral(", message=") + message + QStringLiteral(", response=") + QString::fromUtf8(body));
}

void logOtherFailure(const QString &path, const QString &text)
{
    LogUtils::d(QStringLiteral("[MultiRoomService] ") + path + QStringLiteral(" failed: ") + text);
}

QByteArray bodyOf(const Json &object)
{
    return QByteArray::fromStdString(object.dump());
}

} // namespace

MultiRoomService::MultiRoomService()
    : m_client(std::make_shared<QNetworkAccessManager>())
{
    // This timeout concerns a transfer that stalls. _stateRequest adds a deadline for the whole
    // exchange.
    m_client->setTransferTimeout(int(kReceiveTimeout.count()));
}

MultiRoomService::~MultiRoomService() = default;

MultiRoomState MultiRoomService::_stateFromBody(const QByteArray &body)
{
    const std::optional<Json> root = normalizeRoot(body);
    if (!root)
        throw MultiRoomServiceException(kBadReply);
    // The code in the body decides, not the HTTP status: a reply with status 200 and a failure
    // code goes on to the message below and throws it.
    if (const auto code = root->find("code"); code != root->end() && DeviceHttpClient::isSuccessCode(*code)) {
        const auto data = root->find("data");
        // A success code without a data object is an error of its own, so that a missing state is
        // not taken for an empty one.
        if (data == root->end() || !data->is_object())
            throw MultiRoomServiceException(kBadState);
        return MultiRoomState::fromJson(*data);
    }
    const auto message = root->find("message");
    if (message == root->end() || message->is_null())
        throw MultiRoomServiceException(kRequestFailed);
    throw MultiRoomServiceException(JsonValueReaders::textForm(*message));
}

// Returns an empty text when the body holds no usable message. The caller takes that as the sign
// to use its own wording.
QString MultiRoomService::_errorBodyMessage(const QByteArray &body)
{
    const std::optional<Json> root = normalizeRoot(body);
    if (!root)
        return {};
    const auto message = root->find("message");
    if (message == root->end() || message->is_null())
        return {};
    return JsonValueReaders::textForm(*message).trimmed();
}

QCoro::Task<MultiRoomState> MultiRoomService::_stateRequest(QByteArray method, QString deviceIp, QString path,
                                                           std::optional<QByteArray> body, std::optional<milliseconds> limit)
{
    const QString address = deviceIp.trimmed();
    if (address.isEmpty())
        throw MultiRoomServiceException(kEmptyAddress);
    const std::optional<QUrl> url = endpoint(address, path);
    if (!url)
        throw MultiRoomServiceException(kEmptyAddress);

    // Replies are children of their manager in Qt. This extra share keeps the manager alive while
    // the coroutine is suspended, even if the service is destroyed meanwhile.
    const std::shared_ptr<QNetworkAccessManager> client = m_client;
    QByteArray replyBody;
    try {
        QNetworkRequest request(*url);
        // Redirects are not followed; the redirect reply itself has to pass the same checks as
        // other replies.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        std::unique_ptr<QNetworkReply> reply;
        if (method == "GET") {
            request.setRawHeader("Accept", "application/json");
            reply.reset(client->get(request));
        } else {
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=UTF-8"));
            reply.reset(client->post(request, body.value_or(QByteArray())));
        }
        // The deadline is at least 1 ms, so a limit of 0 or -200 ms ends almost at once and is
        // never passed on as zero or negative.
        const milliseconds deadline = std::max(limit.value_or(kConnectTimeout + kReceiveTimeout), milliseconds(1));
        const ReplyBounds bounds(reply.get(), deadline, ReplyBounds::kJsonBytes);
        const bool finished = co_await qCoro(reply.get()).waitForFinished(deadline);
        if (!finished)
            reply->abort();
        // Tested before the other failures, so that an oversized reply is reported as a bad reply
        // and not as an unreachable device. Its body is left out of the log.
        if (bounds.breach() == ReplyBounds::Breach::tooLarge) {
            logTransportFailure(method, *url, QStringLiteral("tooLarge"), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute),
                                bounds.failureText(), QByteArray());
            throw MultiRoomServiceException(kBadReply);
        }
        // The wait and the bounds run with the same deadline and either may notice it first, so
        // both count as a timeout.
        const bool timedOut = !finished || bounds.breach() == ReplyBounds::Breach::deadline;
        if (timedOut || reply->error() != QNetworkReply::NoError) {
            // After a timeout the body may be incomplete, so it is not read and the user gets the
            // fixed text. With an HTTP error, a body such as {"message":"busy"} makes "busy" the
            // error shown.
            const QByteArray errorBody = timedOut ? QByteArray() : reply->readAll();
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            logTransportFailure(method, *url, failureKind(reply.get(), timedOut), status,
                                timedOut ? QStringLiteral("time limit reached") : reply->errorString(), errorBody);
            const QString message = _errorBodyMessage(errorBody);
            throw MultiRoomServiceException(message.isEmpty() ? kUnreachable : message);
        }
        replyBody = reply->readAll();
        // Parsed here only to check the shape while the try block can still log a failure with its
        // path. _stateFromBody parses the bytes again for their content.
        if (!normalizeRoot(replyBody))
            throw MultiRoomServiceException(kBadReply);
    } catch (const MultiRoomServiceException &error) {
        // Other messages caught here were already logged where they were thrown.
        if (error.message() == kBadReply)
            logOtherFailure(path, error.message());
        throw;
    } catch (const std::exception &error) {
        // The technical text goes to the log, and the caller gets the general request error
        // instead.
        logOtherFailure(path, QString::fromUtf8(error.what()));
        throw MultiRoomServiceException(kRequestFailed);
    }
    co_return _stateFromBody(replyBody);
}

QCoro::Task<MultiRoomState> MultiRoomService::getState(QString deviceIp, std::optional<milliseconds> limit)
{
    // A plain function that hands on the task, with its arguments moved into _stateRequest's own
    // parameters. This is the one call that lets the caller set the time limit.
    return _stateRequest("GET", std::move(deviceIp), QStringLiteral("/multiroom/state"), std::nullopt, limit);
}

QCoro::Task<MultiRoomState> MultiRoomService::setMembers(QString deviceIp, QStringList deviceIds)
{
    // Starting from an explicit array makes an empty list go out as {"deviceIds":[]} and not as
    // null.
    Json ids = Json::array();
    for (const QString &id : deviceIds)
        ids.push_back(id.toStdString());
    return _stateRequest("POST", std::move(deviceIp), QStringLiteral("/multiroom/members"), bodyOf(Json{{"deviceIds", ids}}),
                         std::nullopt);
}

QCoro::Task<MultiRoomState> MultiRoomService::unlink(QString deviceIp)
{
    return _stateRequest("POST", std::move(deviceIp), QStringLiteral("/multiroom/stop"), QByteArray(), std::nullopt);
}

QCoro::Task<MultiRoomState> MultiRoomService::refreshPeers(QString deviceIp)
{
    return _stateRequest("POST", std::move(deviceIp), QStringLiteral("/multiroom/refresh"), QByteArray(), std::nullopt);
}

QCoro::Task<MultiRoomState> MultiRoomService::setPeerVolume(QString deviceIp, QString deviceId, qint64 volumePercent)
{
    // The volume is forced into 0 to 100 before sending: 130 becomes 100 and -5 becomes 0.
    const Json body{{"deviceId", deviceId.toStdString()}, {"volumePercent", std::clamp<qint64>(volumePercent, 0, 100)}};
    return _stateRequest("POST", std::move(deviceIp), QStringLiteral("/multiroom/peer-volume"), bodyOf(body), std::nullopt);
}

QCoro::Task<MultiRoomState> MultiRoomService::setGroupVolume(QString deviceIp, qint64 volumePercent)
{
    const Json body{{"volumePercent", std::clamp<qint64>(volumePercent, 0, 100)}};
    return _stateRequest("POST", std::move(deviceIp), QStringLiteral("/multiroom/volume"), bodyOf(body), std::nullopt);
}

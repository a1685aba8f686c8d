#include "data/services/playback_client.h"
#include "core/utils/async_once.h"
#include "core/utils/json_utils.h"
#include "core/utils/reply_bounds.h"
#include "data/services/api_client_support.h"

#include <QtCore/QTimer>

#include <QCoro/QCoroSignal>

using namespace std::chrono;
using namespace apisupport;
using Json = nlohmann::ordered_json;

namespace {

constexpr milliseconds kReadOverallLimit{15000};
constexpr milliseconds kReadReceiveTimeout{12000};
constexpr milliseconds kReadSendTimeout{10000};
const QString kCurrentPlayingTimeoutReason = QStringLiteral("current playing request timeout");
const QString kCurrentPlaylistTimeoutReason = QStringLiteral("current playlist request timeout");

QString currentPlayingLine(const CurrentPlaylistItem &item)
{
    return QStringLiteral("获取当前播放歌曲成功 -> title: ") + item.displayTitle() + QStringLiteral(", artist: ") + item.displayArtist()
           + QStringLiteral(", coverArt: ") + (item.coverArt().isEmpty() ? QStringLiteral("no") : QStringLiteral("yes"))
           + QStringLiteral(", format: ") + item.format() + QStringLiteral(", sampleRate: ") + num(item.sampleRate())
           + QStringLiteral(", channels: ") + num(item.channels()) + QStringLiteral(", bitDepth: ") + num(item.bitDepth())
           + QStringLiteral(", duration: ") + num(item.duration()) + QStringLiteral(", playPosition: ") + num(item.playPosition())
           + QStringLiteral(", isCurrentPlaying: ") + num(item.isCurrentPlaying());
}

QString progressLine(const Json &map)
{
    return QStringLiteral("[ApiService] 播放进度请求成功 -> hasActivePlayback=") + fieldText(map, "hasActivePlayback")
           + QStringLiteral(", current=") + fieldText(map, "current") + QStringLiteral(", duration=") + fieldText(map, "duration")
           + QStringLiteral(", isPlaying=") + fieldText(map, "isPlaying") + QStringLiteral(", packageName=")
           + fieldText(map, "packageName");
}

QString playlistLine(const QString &typePlay, int page, const CurrentPlaylistResponse &r)
{
    return QStringLiteral("获取当前播放列表成功 -> typePlay: ") + typePlay + QStringLiteral(", page: ") + num(page)
           + QStringLiteral(", pageSize: 500, pageItems: ") + num(r.data.size()) + QStringLiteral(", total: ") + num(r.total);
}

// One read under the overall limit. When the limit passes first, the request is cancelled with
// the reason and the read fails as a timeout, not as a cancellation; other failures raise the
// client's HttpException.
QCoro::Task<ApiResponse> sendWithinLimit(DeviceHttpClient &http, ApiRequest request, QString reason, QString timeoutMessage)
{
    CancelToken token;
    request.cancelToken = token;
    request.receiveTimeout = kReadReceiveTimeout;
    request.sendTimeout = kReadSendTimeout;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [token, reason]() mutable {
        if (!token.isCancelled())
            token.cancel(reason);
    });
    limit.start(kReadOverallLimit);
    std::optional<ApiClientError> failure;
    try {
        co_return co_await http.send(std::move(request));
    } catch (const ApiClientError &error) {
        failure = error;
    }
    if (failure->kind() == ApiClientError::Kind::cancelled && token.reason() == reason)
        throw TimeoutException(timeoutMessage, kReadOverallLimit);
    http._handleError(*failure);
}

QString badFormat(const Json &body) { return QStringLiteral("响应格式异常: ") + jsonText(body); }

std::optional<int> decimalOrInt(const Json &value)
{
    if (value.is_number_integer())
        return int(value.get<qint64>());
    if (value.is_string()) {
        bool ok = false;
        const int v = QString::fromStdString(value.get<std::string>()).trimmed().toInt(&ok);
        if (ok)
            return v;
    }
    return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<CurrentPlaylistItem>> PlaybackClient::getCurrentPlayingMusic(QString ip)
{
    if (m_http.musicListLoadingCount() >= 1) {
        logLine(QStringLiteral("单曲列表正在加载，跳过当前播放歌曲请求"));
        co_return std::nullopt;
    }
    if (_currentPlayingRequest) {
        logLine(QStringLiteral("当前播放歌曲请求已在进行，跳过重复请求"));
        co_return std::nullopt;
    }
    // Check and store happen without a suspension point between them: the read is single-flight.
    auto handle = std::make_shared<AsyncOnce>();
    _currentPlayingRequest = handle;
    QPointer<PlaybackClient> self(this);
    std::optional<CurrentPlaylistItem> result;
    try {
        ApiRequest request;
        request.path = QStringLiteral("/music/current_playlist/current_playing");
        if (!ip.isEmpty())
            request.addQuery(QStringLiteral("ip"), ip);
        const QString uri = urlWithQuery(m_http.baseUrl(), request.path, request.query);
        logJoined(QStringLiteral("当前播放歌曲请求 -> uri: "), uri);
        QElapsedTimer stopwatch;
        stopwatch.start();
        const ApiResponse response = co_await sendWithinLimit(m_http, std::move(request), kCurrentPlayingTimeoutReason,
                                                              QStringLiteral("获取当前播放歌曲超时(15s)"));
        const Json &body = m_http._handleResponse(response);
        logJoined(QStringLiteral("当前播放歌曲请求完成 -> elapsedMs: "), num(stopwatch.elapsed()), QStringLiteral(", uri: "), uri);
        if (!body.is_object())
            throw HttpException(badFormat(body));
        const CurrentPlaylistResponse reply = CurrentPlaylistResponse::fromJson(body);
        if (reply.currentItem)
            result = reply.currentItem;
        else if (!reply.data.isEmpty())
            result = reply.data.first();
        if (result)
            logLine(currentPlayingLine(*result));
        else
            logLine(QStringLiteral("获取当前播放歌曲成功，但设备未返回当前歌曲"));
    } catch (const std::exception &error) {
        logJoined(QStringLiteral("获取当前播放歌曲失败: "), errorText(error));
        result.reset();
    }
    if (self && self->_currentPlayingRequest == handle)
        self->_currentPlayingRequest.reset();
    handle->finish();
    co_return result;
}

QCoro::Task<void> PlaybackClient::_waitForCurrentPlayingRequestBeforeMusicList(std::optional<CancelToken> cancelToken)
{
    const std::shared_ptr<AsyncOnce> running = _currentPlayingRequest;
    if (!running || running->isDone())
        co_return;
    if (cancelToken && cancelToken->isCancelled())
        throw cancelToken->cancellationError();
    logLine(QStringLiteral("[MusicList] 等待已发起的当前播放请求结束"));
    // One waker turns "read ended", "cancelled" and "limit passed" into one signal.
    AsyncOnce waker;
    bool cancelled = false;
    bool timedOut = false;
    QObject::connect(running.get(), &AsyncOnce::finished, &waker, [&waker] { waker.finish(); });
    if (cancelToken) {
        QObject::connect(cancelToken->state(), &CancelTokenState::cancelledSignal, &waker, [&waker, &cancelled] {
            cancelled = true;
            waker.finish();
        });
    }
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &waker, [&waker, &timedOut] {
        timedOut = true;
        waker.finish();
    });
    limit.start(kReadOverallLimit);
    co_await qCoro(&waker, &AsyncOnce::finished);
    if (cancelled)
        throw cancelToken->cancellationError();
    if (timedOut)
        logLine(QStringLiteral("[MusicList] 当前播放请求等待超时，继续加载单曲列表"));
}

QCoro::Task<std::optional<Json>> PlaybackClient::getMusicProgress(QString deviceIp)
{
    try {
        ApiRequest request;
        request.path = DeviceHttpClient::directUrl(deviceIp, QStringLiteral("/music/progress"));
        logJoined(QStringLiteral("[ApiService] 播放进度请求 -> uri: "), request.path);
        ApiResponse response = co_await m_http.send(std::move(request));
        Json body = m_http._handleResponse(std::move(response));
        if (body.is_object()) {
            logLine(progressLine(body));
            co_return body;
        }
        logJoined(QStringLiteral("[ApiService] 播放进度响应格式异常: "), jsonText(body));
    } catch (const std::exception &error) {
        logJoined(QStringLiteral("[ApiService] 获取播放进度失败: "), errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<CurrentPlaylistResponse> PlaybackClient::getCurrentPlaylist(std::optional<QString> ip, int page, QString typePlay)
{
    logJoined(QStringLiteral("开始获取当前播放列表 - typePlay: "), typePlay, QStringLiteral(", page: "), num(page));
    try {
        ApiRequest request;
        request.path = QStringLiteral("/music/current_playlist");
        request.addQuery(QStringLiteral("type_play"), typePlay);
        request.addQuery(QStringLiteral("page"), num(page));
        request.addQuery(QStringLiteral("pageSize"), QStringLiteral("500"));
        if (ip && !ip->isEmpty())
            request.addQuery(QStringLiteral("ip"), *ip);
        const QString uri = urlWithQuery(m_http.baseUrl(), request.path, request.query);
        logJoined(QStringLiteral("当前播放列表请求 -> uri: "), uri);
        QElapsedTimer stopwatch;
        stopwatch.start();
        // The queue holds names from every source: the body is decoded as strict UTF-8 here.
        request.replyType = ApiRequest::ReplyType::bytes;
        request.maxReplyBytes = ReplyBounds::kLibraryBytes;
        const ApiResponse response = co_await sendWithinLimit(m_http, std::move(request), kCurrentPlaylistTimeoutReason,
                                                              QStringLiteral("获取当前播放列表超时(15s)"));
        m_http._handleResponse(response);
        // nlohmann's parser refuses malformed UTF-8, which fails the read as the decoder must.
        const Json body = parseJsonText(response.rawBody);
        logJoined(QStringLiteral("当前播放列表请求完成 -> elapsedMs: "), num(stopwatch.elapsed()), QStringLiteral(", uri: "), uri);
        if (!body.is_object())
            throw HttpException(badFormat(body));
        CurrentPlaylistResponse reply = CurrentPlaylistResponse::fromJson(body);
        logLine(playlistLine(typePlay, page, reply));
        co_return reply;
    } catch (const std::exception &error) {
        logJoined(QStringLiteral("获取当前播放列表失败: "), errorText(error));
    }
    co_return CurrentPlaylistResponse::defaultValue();
}

QCoro::Task<std::optional<int>> PlaybackClient::getPlayMode(QString deviceIp)
{
    try {
        const QString ip = deviceIp.trimmed();
        ApiRequest request;
        if (m_http.baseUrl().isEmpty() || !ip.isEmpty()) {
            if (ip.isEmpty()) {
                logLine(QStringLiteral("[ApiService] 获取播放模式失败: 缺少设备IP"));
                co_return std::nullopt;
            }
            request.path = DeviceHttpClient::directUrl(ip, QStringLiteral("/music/play_mode"));
        } else {
            request.path = QStringLiteral("/music/play_mode");
        }
        const ApiResponse response = co_await m_http.send(std::move(request));
        const Json &body = m_http._handleResponse(response);
        if (!body.is_object()) {
            logJoined(QStringLiteral("[ApiService] 获取播放模式返回格式异常: "), jsonText(body));
            co_return std::nullopt;
        }
        const auto has = body.find("hasPlayMode");
        if (has != body.end() && ((has->is_boolean() && !has->get<bool>()) || (has->is_string() && has->get<std::string>() == "false"))) {
            logLine(QStringLiteral("[ApiService] 设备暂未返回播放模式"));
            co_return std::nullopt;
        }
        Json value;
        for (const char *key : {"playMode", "play_mode", "mode"}) {
            const auto it = body.find(key);
            if (it != body.end() && !it->is_null()) {
                value = *it;
                break;
            }
        }
        const std::optional<int> mode = decimalOrInt(value);
        if (mode && *mode >= 0 && *mode <= 3) {
            logJoined(QStringLiteral("[ApiService] 获取播放模式成功: "), num(*mode));
            co_return mode;
        }
        logJoined(QStringLiteral("[ApiService] 播放模式值无效: "), jsonText(value));
    } catch (const std::exception &error) {
        logJoined(QStringLiteral("[ApiService] 获取播放模式失败: "), errorText(error));
    }
    co_return std::nullopt;
}

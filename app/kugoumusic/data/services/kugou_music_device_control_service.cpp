#include "kugoumusic/data/services/kugou_music_device_control_service.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/monotonic_clock.h"
#include "core/utils/task_utils.h"
#include "data/models/json_value_readers.h"

#include <QtCore/QDateTime>

#include <QCoro/QCoroTimer>

#include <chrono>

using Json = nlohmann::ordered_json;
using namespace KugouDeviceReply;

namespace {

// The app names itself to the device by this prefix; the device reports the id back unchanged.
const QString kRequestIdPrefix = QStringLiteral("kg_desktop_");
const QString kSuperseded = QStringLiteral("播放请求已失效");

void log(const QString &text) { LogUtils::d(QStringLiteral("[KugouMusicDeviceControlService] ") + text); }

QString dumpOf(const std::optional<Json> &value)
{
    if (!value)
        return QStringLiteral("null");
    return QString::fromStdString(value->dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<QString> trimmedOrNone(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

// A copy of the base with its data object extended; keys the base has keep their place.
Json withData(const Json &base, int code, const char *message, const QString &requestId,
              std::initializer_list<std::pair<const char *, Json>> data)
{
    Json out = base.is_object() ? base : Json::object();
    out["code"] = code;
    out["message"] = message;
    Json copied = _asMap(member(out, "data"));
    copied["requestId"] = requestId.toStdString();
    for (const auto &[key, value] : data)
        copied[key] = value;
    out["data"] = std::move(copied);
    return out;
}

} // namespace

KugouMusicDeviceControlService &KugouMusicDeviceControlService::instance()
{
    static KugouMusicDeviceControlService service;
    return service;
}

void KugouMusicDeviceControlService::setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

qint64 KugouMusicDeviceControlService::now() const
{
    return m_clock ? m_clock() : MonotonicClock::elapsedMilliseconds();
}

QString KugouMusicDeviceControlService::_buildRequestId(const QString &seed)
{
    const QString trimmed = seed.trimmed();
    return kRequestIdPrefix + QString::number(QDateTime::currentMSecsSinceEpoch()) + u'_'
           + (trimmed.size() > 12 ? trimmed.right(12) : trimmed);
}

Json KugouMusicDeviceControlService::_createBufferedTimeoutResponse(const QString &requestId, const Json &base)
{
    return withData(base, 100, "弱网下歌曲仍在缓冲，请稍候", requestId,
                    {{"playbackState", "buffering"}, {"isPending", true}, {"isBuffering", true}, {"pollTimeout", true}});
}

Json KugouMusicDeviceControlService::_createStalePlaybackSuccessResponse(const QString &requestId, const Json &base)
{
    return withData(base, 200, "play_success", requestId,
                    {{"playbackState", "stale"}, {"isPending", false}, {"isBuffering", false}, {"stale", true}});
}

bool KugouMusicDeviceControlService::_isPlayRequestCurrent(const PlayRequest &request) const
{
    return m_playGeneration == request.generation && m_pendingRequestId == request.effectiveId;
}

void KugouMusicDeviceControlService::clearPendingIfCurrent(const PlayRequest &request)
{
    if (!_isPlayRequestCurrent(request))
        return;
    m_pendingRequestId.reset();
    m_pendingCancelToken.reset();
}

void KugouMusicDeviceControlService::invalidatePendingPlayback()
{
    ++m_playGeneration;
    m_pendingRequestId.reset();
    if (m_pendingCancelToken)
        m_pendingCancelToken->cancel(kSuperseded);
    m_pendingCancelToken.reset();
}

QCoro::Task<std::optional<Json>> KugouMusicDeviceControlService::playTrackList(QList<KugouDeviceTrack> tracks, int startIndex,
                                                                               std::optional<KugouDeviceSource> source)
{
    co_return co_await playTrackList(std::move(tracks), startIndex, std::move(source), PlayOptions());
}

QCoro::Task<std::optional<Json>> KugouMusicDeviceControlService::playSingleTrack(KugouDeviceTrack track,
                                                                                 std::optional<KugouDeviceSource> source)
{
    QList<KugouDeviceTrack> tracks{std::move(track)};
    co_return co_await playTrackList(std::move(tracks), 0, std::move(source));
}

QCoro::Task<std::optional<Json>> KugouMusicDeviceControlService::playContextTrack(KugouDeviceCard card, std::optional<QString> defaultAlbum,
                                                                                  std::optional<KugouDeviceSource> source,
                                                                                  KugouDeviceTrack track,
                                                                                  std::optional<QString> defaultCoverUrl)
{
    PlayOptions options;
    options.card = std::move(card);
    options.defaultAlbum = std::move(defaultAlbum);
    options.defaultCoverUrl = std::move(defaultCoverUrl);
    QList<KugouDeviceTrack> tracks{std::move(track)};
    co_return co_await playTrackList(std::move(tracks), 0, std::move(source), std::move(options));
}

QCoro::Task<std::optional<Json>> KugouMusicDeviceControlService::playCollection(KugouDeviceCard card, std::optional<QString> defaultAlbum,
                                                                                std::optional<QString> defaultCoverUrl,
                                                                                std::optional<KugouDeviceSource> source)
{
    // The device expands the collection from its resource track.
    const KugouDeviceTrack resource = card.toResourceTrack();
    PlayOptions options;
    options.card = std::move(card);
    options.defaultAlbum = std::move(defaultAlbum);
    options.defaultCoverUrl = std::move(defaultCoverUrl);
    QList<KugouDeviceTrack> tracks{resource};
    co_return co_await playTrackList(std::move(tracks), 0, std::move(source), std::move(options));
}

QCoro::Task<std::optional<Json>> KugouMusicDeviceControlService::playTrackList(QList<KugouDeviceTrack> tracks, int startIndex,
                                                                               std::optional<KugouDeviceSource> source,
                                                                               PlayOptions options)
{
    QList<KugouDeviceTrack> valid;
    for (const KugouDeviceTrack &track : tracks) {
        if (track.isValid())
            valid.append(track);
    }
    if (valid.isEmpty()) {
        log(QStringLiteral("play aborted: empty tracks"));
        co_return std::nullopt;
    }
    const int index = qBound(0, startIndex, int(valid.size()) - 1);

    auto request = std::make_shared<PlayRequest>();
    request->requestId = _buildRequestId(valid.at(index).id);
    request->effectiveId = request->requestId;
    request->generation = ++m_playGeneration;
    request->index = index;
    if (m_pendingCancelToken)
        m_pendingCancelToken->cancel(kSuperseded);
    m_pendingCancelToken = request->cancelToken;
    m_pendingRequestId = request->requestId;

    // Serialised once; every re-send carries the same body and the first request id.
    ApiService::KugouMusicTracksCommand &command = request->command;
    command.requestId = request->requestId;
    if (source)
        command.source = source->toJson();
    if (options.card)
        command.card = options.card->toJson();
    for (const KugouDeviceTrack &track : valid)
        command.tracks.push_back(track.toJson());
    command.defaultAlbum = trimmedOrNone(options.defaultAlbum).value_or(QString());
    command.defaultCoverUrl = trimmedOrNone(options.defaultCoverUrl).value_or(QString());

    const std::optional<Json> reply = co_await sendPlayRequest(request, QStringLiteral("initial"));
    if (m_playGeneration != request->generation)
        co_return _createStalePlaybackSuccessResponse(request->requestId, Json::object());
    const QString effectiveId = reply ? _extractResponseRequestId(*reply, request->requestId) : request->requestId;
    if (!_isPlaybackPendingResponse(reply) || effectiveId.isEmpty()) {
        m_pendingRequestId.reset();
        m_pendingCancelToken.reset();
        co_return reply;
    }
    request->effectiveId = effectiveId;
    request->initialReply = *reply;
    m_pendingRequestId = effectiveId;
    if (options.returnOnPendingAccepted) {
        runDetached(_pollPlaybackResultInBackground(request), QStringLiteral("Kugou play result poll"));
        co_return reply;
    }
    std::optional<Json> result;
    QString failure;
    try {
        Json polled = co_await _pollPlaybackResult(request);
        result = std::move(polled);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!result) {
        log(QStringLiteral("poll play result failed: ") + failure + u'\n');
        clearPendingIfCurrent(*request);
        co_return _createBufferedTimeoutResponse(request->effectiveId, *reply);
    }
    log(QStringLiteral("kugouMusicPlay final result: ") + dumpOf(result));
    clearPendingIfCurrent(*request);
    co_return result;
}

QCoro::Task<std::optional<Json>> KugouMusicDeviceControlService::sendPlayRequest(RequestPtr request, QString reason)
{
    if (request->generation != m_playGeneration)
        co_return std::nullopt;
    if (reason != QLatin1String("initial"))
        log(QStringLiteral("resend pending play request requestId=") + request->requestId + QStringLiteral(" reason=") + reason);
    std::optional<Json> reply = co_await ApiService::instance().kugouMusicPlay(request->command, request->index, request->cancelToken);
    if (request->generation != m_playGeneration)
        co_return std::nullopt;
    log(QStringLiteral("kugouMusicPlay result(") + reason + QStringLiteral("): ") + dumpOf(reply));
    co_return reply;
}

QCoro::Task<Json> KugouMusicDeviceControlService::_pollPlaybackResult(RequestPtr request)
{
    const qint64 deadline = now() + m_timing.deadlineMs;
    // The re-send waits count the pauses between answers of the device, not the time its replies
    // take: a slow reply (a busy player or machine) is no sign that the play was lost, and a play
    // sent again reaches the player again.
    qint64 pendingFor = 0;
    qint64 nextResendAt = m_timing.firstResendMs;
    int resendCount = 0;
    Json latest = request->initialReply;
    const auto stale = [&request] { return _createStalePlaybackSuccessResponse(request->effectiveId, request->initialReply); };
    while (now() < deadline) {
        if (!_isPlayRequestCurrent(*request))
            co_return stale();
        co_await QCoro::sleepFor(std::chrono::milliseconds(m_timing.pollIntervalMs));
        pendingFor += m_timing.pollIntervalMs;
        if (!_isPlayRequestCurrent(*request))
            co_return stale();
        const std::optional<Json> result = co_await ApiService::instance().kugouMusicPlayResult(request->effectiveId);
        if (!_isPlayRequestCurrent(*request))
            co_return stale();
        if (result && !_isResultCacheMiss(*result)) {
            log(QStringLiteral("poll play result: ") + dumpOf(result));
            if (!_isPlaybackPendingResponse(result)) {
                clearPendingIfCurrent(*request);
                co_return *result;
            }
            latest = *result;
        }
        if (resendCount < 2 && pendingFor > nextResendAt && _isPlaybackPendingResponse(latest)) {
            ++resendCount;
            nextResendAt = pendingFor + m_timing.nextResendMs;
            const std::optional<Json> resent = co_await sendPlayRequest(request, QStringLiteral("pending_retry_") + QString::number(resendCount));
            if (!_isPlayRequestCurrent(*request))
                co_return stale();
            if (resent && !_isResultCacheMiss(*resent)) {
                if (!_isPlaybackPendingResponse(resent)) {
                    clearPendingIfCurrent(*request);
                    co_return *resent;
                }
                latest = *resent;
            }
        }
    }
    clearPendingIfCurrent(*request);
    co_return _createBufferedTimeoutResponse(request->effectiveId, latest);
}

QCoro::Task<> KugouMusicDeviceControlService::_pollPlaybackResultInBackground(RequestPtr request)
{
    try {
        const Json result = co_await _pollPlaybackResult(request);
        log(QStringLiteral("kugouMusicPlay final result(background): ") + dumpOf(result));
    } catch (...) {
        log(QStringLiteral("background poll play result failed: ") + errorText(std::current_exception()) + u'\n');
        clearPendingIfCurrent(*request);
    }
}

QCoro::Task<std::optional<Json>> KugouMusicDeviceControlService::addSingleToCurrentPlaylist(KugouDeviceTrack track)
{
    if (!track.isValid())
        co_return std::nullopt;
    ApiService::KugouMusicTracksCommand command;
    command.card = KugouDeviceCard::forSong(track).toJson();
    command.requestId = _buildRequestId(track.id);
    command.tracks.push_back(track.toJson());
    const QString requestId = command.requestId;
    const std::optional<Json> reply =
        co_await ApiService::instance().kugouMusicListAdd(QStringLiteral("add_song_to_current_playlist"), std::move(command));
    log(QStringLiteral("kugouMusicListAdd(single) result: ") + dumpOf(reply));
    co_return _normalizeListAddResponse(reply, requestId);
}

QCoro::Task<std::optional<Json>> KugouMusicDeviceControlService::addCollectionToCurrentPlaylist(KugouDeviceCard card,
                                                                                               std::optional<QString> defaultAlbum,
                                                                                               std::optional<QString> defaultCoverUrl,
                                                                                               KugouDeviceSource source)
{
    const KugouDeviceTrack resource = card.toResourceTrack();
    if (!resource.isValid())
        co_return std::nullopt;
    ApiService::KugouMusicTracksCommand command;
    command.requestId = _buildRequestId(resource.id);
    // An all-blank source serialises to an empty object, which the client leaves out.
    command.source = source.toJson();
    command.card = card.toJson();
    command.tracks.push_back(resource.toJson());
    command.defaultAlbum = trimmedOrNone(defaultAlbum).value_or(QString());
    command.defaultCoverUrl = trimmedOrNone(defaultCoverUrl).value_or(QString());
    const QString requestId = command.requestId;
    const std::optional<Json> reply =
        co_await ApiService::instance().kugouMusicListAdd(QStringLiteral("add_list_to_current_playlist"), std::move(command));
    log(QStringLiteral("kugouMusicListAdd(collection) result: ") + dumpOf(reply));
    co_return _normalizeListAddResponse(reply, requestId);
}

bool KugouMusicDeviceControlService::_isListAddTimeoutResponse(const std::optional<Json> &reply)
{
    if (!reply || !reply->is_object())
        return false;
    const auto code = reply->find("code");
    if (code == reply->end() || JsonValueReaders::textForm(*code).trimmed() != QLatin1String("408"))
        return false;
    for (const char *key : {"message", "msg", "error_msg"}) {
        const auto it = reply->find(key);
        if (it == reply->end() || it->is_null())
            continue;
        const QString message = JsonValueReaders::textForm(*it).trimmed();
        if (!message.isEmpty())
            return message.contains(QStringLiteral("添加超时"));
    }
    return false;
}

std::optional<Json> KugouMusicDeviceControlService::_normalizeListAddResponse(const std::optional<Json> &reply, const QString &requestId)
{
    if (!_isListAddTimeoutResponse(reply))
        return reply;
    log(QStringLiteral("kugouMusicListAdd timeout treated as pending success requestId=") + requestId + QStringLiteral(" response=")
        + dumpOf(reply));
    return withData(*reply, 100, "添加指令已发送，请稍候", requestId,
                    {{"listAddState", "pending"}, {"isPending", true}, {"timeoutTreatedAsPending", true}});
}

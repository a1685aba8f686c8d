#include "kugoumusic/data/services/kugou_music_device_control_service.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "data/models/json_value_readers.h"
#include "data/services/device_command.h"
#include "kugoumusic/data/device/kugou_device_commands.h"

#include <QtCore/QDateTime>

using Json = nlohmann::ordered_json;
using namespace KugouDeviceReply;
using DeviceCommand::compact;

namespace {

// The app names itself to the device by this prefix; the device reports the id back unchanged.
const QString kRequestIdPrefix = QStringLiteral("kg_desktop_");
const QString kSuperseded = QStringLiteral("播放请求已失效");

void log(const QString &text) { LogUtils::d(QStringLiteral("[KugouMusicDeviceControlService] ") + text); }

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

void KugouMusicDeviceControlService::invalidatePendingPlayback() { m_run.invalidate(kSuperseded); }

QCoro::Task<DeviceAnswer> KugouMusicDeviceControlService::playTrackList(QList<KugouDeviceTrack> tracks, int startIndex,
                                                                        std::optional<KugouDeviceSource> source)
{
    co_return co_await playTrackList(std::move(tracks), startIndex, std::move(source), PlayOptions());
}

QCoro::Task<DeviceAnswer> KugouMusicDeviceControlService::playSingleTrack(KugouDeviceTrack track,
                                                                          std::optional<KugouDeviceSource> source)
{
    QList<KugouDeviceTrack> tracks{std::move(track)};
    co_return co_await playTrackList(std::move(tracks), 0, std::move(source));
}

QCoro::Task<DeviceAnswer> KugouMusicDeviceControlService::playContextTrack(KugouDeviceCard card, std::optional<QString> defaultAlbum,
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

QCoro::Task<DeviceAnswer> KugouMusicDeviceControlService::playCollection(KugouDeviceCard card, std::optional<QString> defaultAlbum,
                                                                         std::optional<QString> defaultCoverUrl,
                                                                         std::optional<KugouDeviceSource> source)
{
    // The device expands the collection from its resource track.
    const KugouDeviceTrack resource = card.toResourceTrack();
    co_return co_await playContextTrack(std::move(card), std::move(defaultAlbum), std::move(source), resource, std::move(defaultCoverUrl));
}

QCoro::Task<DeviceAnswer> KugouMusicDeviceControlService::playTrackList(QList<KugouDeviceTrack> tracks, int startIndex,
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
    request->index = index;
    m_run.begin(*request, kSuperseded);

    KugouDeviceCommands::TracksCommand &command = request->command;
    command.requestId = request->requestId;
    if (source)
        command.source = source->toJson();
    if (options.card)
        command.card = options.card->toJson();
    for (const KugouDeviceTrack &track : valid)
        command.tracks.push_back(track.toJson());
    command.defaultAlbum = options.defaultAlbum.value_or(QString()).trimmed();
    command.defaultCoverUrl = options.defaultCoverUrl.value_or(QString()).trimmed();

    const DeviceAnswer reply = co_await sendPlayRequest(request, QStringLiteral("initial"));
    if (!m_run.isLatest(*request))
        co_return _createStalePlaybackSuccessResponse(request->requestId, Json::object());
    const QString effectiveId = reply ? _extractResponseRequestId(*reply, request->requestId) : request->requestId;
    if (!_isPlaybackPendingResponse(reply) || effectiveId.isEmpty()) {
        m_run.finish(*request);
        co_return reply;
    }
    m_run.awaitConfirmation(*request, effectiveId, *reply);
    if (options.returnOnPendingAccepted) {
        runDetached(_pollPlaybackResultInBackground(request), QStringLiteral("Kugou play result poll"));
        co_return reply;
    }
    DeviceAnswer result;
    QString failure;
    try {
        Json polled = co_await m_run.pollUntilConfirmed(request, *this);
        result = std::move(polled);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!result) {
        log(QStringLiteral("poll play result failed: ") + failure + u'\n');
        m_run.finish(*request);
        co_return _createBufferedTimeoutResponse(request->effectiveId, *reply);
    }
    log(QStringLiteral("kugouMusicPlay final result: ") + compact(result));
    m_run.finish(*request);
    co_return result;
}

QCoro::Task<DeviceAnswer> KugouMusicDeviceControlService::sendPlayRequest(std::shared_ptr<PlayRequest> request, QString reason)
{
    if (!m_run.isLatest(*request))
        co_return std::nullopt;
    if (reason != QLatin1String("initial"))
        log(QStringLiteral("resend pending play request requestId=") + request->requestId + QStringLiteral(" reason=") + reason);
    DeviceAnswer reply = co_await KugouDeviceCommands::instance().play(request->command, request->index, request->cancelToken);
    if (!m_run.isLatest(*request))
        co_return std::nullopt;
    log(QStringLiteral("kugouMusicPlay result(") + reason + QStringLiteral("): ") + compact(reply));
    co_return reply;
}

QCoro::Task<DeviceAnswer> KugouMusicDeviceControlService::askResult(std::shared_ptr<DevicePlay> play)
{
    co_return co_await KugouDeviceCommands::instance().playResult(play->effectiveId);
}

QCoro::Task<DeviceAnswer> KugouMusicDeviceControlService::resend(std::shared_ptr<DevicePlay> play, QString reason)
{
    co_return co_await sendPlayRequest(std::static_pointer_cast<PlayRequest>(std::move(play)), std::move(reason));
}

bool KugouMusicDeviceControlService::isPending(const DeviceAnswer &answer) const { return _isPlaybackPendingResponse(answer); }

bool KugouMusicDeviceControlService::saysNothing(const Json &answer) const { return _isResultCacheMiss(answer); }

void KugouMusicDeviceControlService::polled(const Json &answer) { log(QStringLiteral("poll play result: ") + compact(answer)); }

Json KugouMusicDeviceControlService::superseded(const DevicePlay &play) const
{
    return _createStalePlaybackSuccessResponse(play.effectiveId, play.initialReply);
}

Json KugouMusicDeviceControlService::timedOut(const DevicePlay &play, const Json &latest) const
{
    return _createBufferedTimeoutResponse(play.effectiveId, latest);
}

QCoro::Task<> KugouMusicDeviceControlService::_pollPlaybackResultInBackground(std::shared_ptr<PlayRequest> request)
{
    try {
        const Json result = co_await m_run.pollUntilConfirmed(request, *this);
        log(QStringLiteral("kugouMusicPlay final result(background): ") + compact(result));
    } catch (...) {
        log(QStringLiteral("background poll play result failed: ") + errorText(std::current_exception()) + u'\n');
        m_run.finish(*request);
    }
}

namespace {

QCoro::Task<DeviceAnswer> sendListAdd(QString action, KugouDeviceCommands::TracksCommand command, QString kind)
{
    const QString requestId = command.requestId;
    const DeviceAnswer reply = co_await KugouDeviceCommands::instance().listAdd(std::move(action), std::move(command));
    log(QStringLiteral("kugouMusicListAdd(") + kind + QStringLiteral(") result: ") + compact(reply));
    co_return KugouMusicDeviceControlService::_normalizeListAddResponse(reply, requestId);
}

} // namespace

QCoro::Task<DeviceAnswer> KugouMusicDeviceControlService::addSingleToCurrentPlaylist(KugouDeviceTrack track)
{
    if (!track.isValid())
        co_return std::nullopt;
    KugouDeviceCommands::TracksCommand command;
    command.card = KugouDeviceCard::forSong(track).toJson();
    command.requestId = _buildRequestId(track.id);
    command.tracks.push_back(track.toJson());
    co_return co_await sendListAdd(QStringLiteral("add_song_to_current_playlist"), std::move(command), QStringLiteral("single"));
}

QCoro::Task<DeviceAnswer> KugouMusicDeviceControlService::addCollectionToCurrentPlaylist(KugouDeviceCard card,
                                                                                         std::optional<QString> defaultAlbum,
                                                                                         std::optional<QString> defaultCoverUrl,
                                                                                         KugouDeviceSource source)
{
    const KugouDeviceTrack resource = card.toResourceTrack();
    if (!resource.isValid())
        co_return std::nullopt;
    KugouDeviceCommands::TracksCommand command;
    command.requestId = _buildRequestId(resource.id);
    // An all-blank source serialises to an empty object, which the client leaves out.
    command.source = source.toJson();
    command.card = card.toJson();
    command.tracks.push_back(resource.toJson());
    command.defaultAlbum = defaultAlbum.value_or(QString()).trimmed();
    command.defaultCoverUrl = defaultCoverUrl.value_or(QString()).trimmed();
    co_return co_await sendListAdd(QStringLiteral("add_list_to_current_playlist"), std::move(command), QStringLiteral("collection"));
}

bool KugouMusicDeviceControlService::_isListAddTimeoutResponse(const DeviceAnswer &reply)
{
    if (!reply || !reply->is_object())
        return false;
    const auto code = reply->find("code");
    if (code == reply->end() || JsonValueReaders::textForm(*code).trimmed() != QLatin1String("408"))
        return false;
    const std::optional<QString> message = DeviceCommand::firstText(*reply, {"message", "msg", "error_msg"});
    return message && message->contains(QStringLiteral("添加超时"));
}

DeviceAnswer KugouMusicDeviceControlService::_normalizeListAddResponse(const DeviceAnswer &reply, const QString &requestId)
{
    if (!_isListAddTimeoutResponse(reply))
        return reply;
    log(QStringLiteral("kugouMusicListAdd timeout treated as pending success requestId=") + requestId + QStringLiteral(" response=")
        + compact(reply));
    return withData(*reply, 100, "添加指令已发送，请稍候", requestId,
                    {{"listAddState", "pending"}, {"isPending", true}, {"timeoutTreatedAsPending", true}});
}

#include "core/utils/local_track_path_utils.h"
#include "core/utils/managed_music_source_policy.h"
#include "data/services/playback_client.h"
#include "data/services/api_client_support.h"

using namespace apisupport;
using Json = nlohmann::ordered_json;

namespace {

using Fields = DeviceHttpClient::CommandFields;

void addIfSet(Fields &fields, const char *key, const QString &value)
{
    if (!value.isEmpty())
        fields.append({QString::fromLatin1(key), value});
}

// A track inside a CUE or ISO image: firmware generations read one of three keys.
void addTrackIds(Fields &fields, std::optional<qint64> trackId)
{
    if (!trackId || *trackId < 1)
        return;
    const QString id = QString::number(*trackId);
    for (const char *key : {"track_id", "trackId", "cue_track_id"})
        fields.append({QString::fromLatin1(key), id});
}

void addControlContext(Fields &fields, const QString &metadataSource, const QString &targetPackage, const QString &controlContextId)
{
    addIfSet(fields, "metadata_key_source", metadataSource);
    addIfSet(fields, "targetPackage", targetPackage);
    addIfSet(fields, "controlContextId", controlContextId);
}

Fields playFields(const QString &controlContextId, const QString &metadataSource, const QString &songName, const QString &songPath,
                  const QString &targetPackage, std::optional<qint64> trackId, const QString &typePlay)
{
    Fields f;
    if (!songPath.isEmpty())
        addIfSet(f, "song_path", LocalTrackPathUtils::buildLegacyCompatiblePlaybackPath(songPath, trackId));
    addIfSet(f, "song_name", songName);
    addIfSet(f, "type_play", typePlay);
    addControlContext(f, metadataSource, targetPackage, controlContextId);
    addTrackIds(f, trackId);
    return f;
}

Fields pauseFields(const QString &controlContextId, const QString &metadataSource, const QString &songName, const QString &songPath,
                   const QString &targetPackage, std::optional<qint64> trackId)
{
    Fields f;
    addIfSet(f, "song_path", songPath);
    addIfSet(f, "song_name", songName);
    addControlContext(f, metadataSource, targetPackage, controlContextId);
    addTrackIds(f, trackId);
    return f;
}

Fields skipFields(const QString &controlContextId, const QString &metadataSource, const QString &targetPackage)
{
    Fields f;
    addControlContext(f, metadataSource, targetPackage, controlContextId);
    return f;
}

Fields progressFields(const QString &controlContextId, const QString &metadataSource, qint64 positionMs, int progressPercent,
                      const QString &songName, const QString &targetPackage)
{
    Fields f;
    f.append({QStringLiteral("song_progress"), QString::number(progressPercent)});
    if (positionMs >= 0)
        f.append({QStringLiteral("position_ms"), QString::number(positionMs)});
    addIfSet(f, "song_name", songName);
    addControlContext(f, metadataSource, targetPackage, controlContextId);
    return f;
}

struct PlayModeRequest {
    Fields fields;
    bool v2 = false;
};

PlayModeRequest playModeFields(const QString &rawContextId, int mode, const QString &rawSource, const QString &rawTarget)
{
    const QString source = rawSource.trimmed();
    const QString target = rawTarget.trimmed();
    const QString contextId = rawContextId.trimmed();
    PlayModeRequest r;
    r.v2 = !target.isEmpty() && !contextId.isEmpty();
    const bool managed = ManagedMusicSourcePolicy::resolveValue(source).has_value();
    if (r.v2)
        logLine(QStringLiteral("[ApiService] 自有适配应用播放模式使用HTTP v2控制上下文: source=") + source + QStringLiteral(", target=")
                + target + QStringLiteral(", mode=") + QString::number(mode));
    else if (managed)
        logLine(QStringLiteral("[ApiService] 自有适配应用播放模式使用兼容标量协议: source=") + source + QStringLiteral(", mode=")
                + QString::number(mode));
    r.fields.append({QStringLiteral("song_collect"), QString::number(mode)});
    if (r.v2) {
        r.fields.append({QStringLiteral("targetPackage"), target});
        r.fields.append({QStringLiteral("controlContextId"), contextId});
        for (const char *key : {"sourcePlatform", "metadata_key_source", "packageName"})
            r.fields.append({QString::fromLatin1(key), target});
    } else if (!managed && !source.isEmpty()) {
        for (const char *key : {"sourcePlatform", "metadata_key_source", "packageName"})
            r.fields.append({QString::fromLatin1(key), source});
    }
    return r;
}

Fields playAllFields(const QString &collectionValue, const QString &collectionKind, const QString &musicPath, const QString &requestId,
                     std::optional<qint64> trackId)
{
    Fields f;
    f.append({QStringLiteral("music_all_type"), collectionKind});
    f.append({QStringLiteral("music_all"), collectionValue});
    addIfSet(f, "music_path", musicPath);
    addIfSet(f, "request_id", requestId);
    addTrackIds(f, trackId);
    return f;
}

Json contextFields(const QString &contextId, const QString &contextName, const QString &contextType, const QString &requestId,
                   const QString &targetMusicId, const QString &targetPath, const QString &targetTitle, std::optional<qint64> trackId)
{
    Json body = Json::object();
    auto put = [&body](const char *key, const QString &value) {
        if (!value.isEmpty())
            body[key] = value.toStdString();
    };
    body["context_type"] = contextType.toStdString();
    body["context_name"] = contextName.toStdString();
    put("context_id", contextId.trimmed());
    put("target_path", targetPath.trimmed());
    put("target_title", targetTitle.trimmed());
    put("target_music_id", targetMusicId.trimmed());
    body["play_mode"] = "sequence";
    put("request_id", requestId.trimmed());
    if (trackId && *trackId >= 1)
        body["track_id"] = *trackId;
    return body;
}

Json contextEnvelope(const Json &fields, const std::optional<QString> &localIp)
{
    Json body = Json::object();
    body["type"] = "play_music_context";
    if (localIp && !localIp->isEmpty())
        body["ip"] = localIp->toStdString();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        body[it.key()] = it.value();
    return body;
}

} // namespace

QCoro::Task<MusicResponse> PlaybackClient::playMusic(QString controlContextId, QString metadataSource, QString songName, QString songPath,
                                                 QString targetPackage, std::optional<qint64> trackId, QString typePlay)
{
    Fields fields;
    try {
        fields = playFields(controlContextId, metadataSource, songName, songPath, targetPackage, trackId, typePlay);
    } catch (const std::exception &error) {
        logJoined(QStringLiteral("播放音乐失败: "), errorText(error));
        co_return DeviceHttpClient::_musicCommandResponse(false);
    }
    co_return DeviceHttpClient::_musicCommandResponse(co_await m_http._sendMusicCommand(QStringLiteral("play"), std::move(fields)));
}

QCoro::Task<MusicResponse> PlaybackClient::pauseMusic(QString controlContextId, QString metadataSource, QString songName, QString songPath,
                                                  QString targetPackage, std::optional<qint64> trackId)
{
    Fields fields = pauseFields(controlContextId, metadataSource, songName, songPath, targetPackage, trackId);
    co_return DeviceHttpClient::_musicCommandResponse(co_await m_http._sendMusicCommand(QStringLiteral("pause"), std::move(fields)));
}

QCoro::Task<MusicResponse> PlaybackClient::nextTrack(QString controlContextId, QString metadataSource, QString targetPackage)
{
    Fields fields = skipFields(controlContextId, metadataSource, targetPackage);
    co_return DeviceHttpClient::_musicCommandResponse(co_await m_http._sendMusicCommand(QStringLiteral("next"), std::move(fields)));
}

QCoro::Task<MusicResponse> PlaybackClient::previousTrack(QString controlContextId, QString metadataSource, QString targetPackage)
{
    Fields fields = skipFields(controlContextId, metadataSource, targetPackage);
    co_return DeviceHttpClient::_musicCommandResponse(co_await m_http._sendMusicCommand(QStringLiteral("previous"), std::move(fields)));
}

QCoro::Task<bool> PlaybackClient::sendMusicProgress(QString controlContextId, QString metadataSource, qint64 positionMs, int progressPercent,
                                                QString songName, QString targetPackage)
{
    Fields fields = progressFields(controlContextId, metadataSource, positionMs, progressPercent, songName, targetPackage);
    co_return co_await m_http._sendMusicCommand(QStringLiteral("music_progress"), std::move(fields));
}

QCoro::Task<bool> PlaybackClient::setPlayMode(QString controlContextId, int mode, QString source, QString targetPackage)
{
    PlayModeRequest r = playModeFields(controlContextId, mode, source, targetPackage);
    std::optional<int> expected;
    if (r.v2)
        expected = mode;
    co_return co_await m_http._sendMusicCommand(QStringLiteral("play_mode"), std::move(r.fields), expected);
}

QCoro::Task<bool> PlaybackClient::playMusicAll(QString collectionValue, QString collectionKind, QString musicPath, QString requestId,
                                           std::optional<qint64> trackId)
{
    Fields fields = playAllFields(collectionValue, collectionKind, musicPath, requestId, trackId);
    co_return co_await m_http._sendMusicCommand(QStringLiteral("play_music_all"), std::move(fields));
}

QCoro::Task<bool> PlaybackClient::playMusicContext(QString contextId, QString contextName, QString contextType, QString requestId,
                                               QString targetMusicId, QString targetPath, QString targetTitle,
                                               std::optional<qint64> trackId)
{
    Json fields = contextFields(contextId, contextName, contextType, requestId, targetMusicId, targetPath, targetTitle, trackId);
    co_return co_await _postMusicContextCommand(std::move(fields));
}

QCoro::Task<bool> PlaybackClient::_postMusicContextCommand(nlohmann::ordered_json fields)
{
    const QString tag = QStringLiteral("play_music_context");
    try {
        const std::optional<QString> deviceIp = selectedDeviceIp(m_http);
        if (!deviceIp || deviceIp->isEmpty()) {
            logLine(QStringLiteral("[ApiService] play_music_context 无法获取设备IP地址"));
            co_return false;
        }
        const std::optional<QString> localIp = co_await m_http._getLocalIP();
        ApiRequest request;
        request.method = "POST";
        request.path = *m_http.absoluteFallbackUrl(QStringLiteral("/music/context/play"), deviceIp);
        request.jsonBody = contextEnvelope(fields, localIp);
        request.contentType = "application/json; charset=utf-8";
        ApiResponse response = co_await m_http.send(std::move(request));
        const std::optional<Json> body = DeviceHttpClient::_normalizeMapResponse(m_http._handleResponse(std::move(response)), tag);
        if (!body)
            co_return false;
        co_return DeviceHttpClient::isCommandSuccess(*body);
    } catch (const std::exception &error) {
        logJoined(QStringLiteral("[ApiService] play_music_context 失败: "), errorText(error));
    }
    co_return false;
}

PlaybackClient::PlaybackClient(DeviceHttpClient &http)
    : m_http(http)
{
}

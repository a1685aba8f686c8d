#include "data/services/lyrics_client.h"
#include "data/services/api_client_support.h"

#include <QtCore/QRegularExpression>

using namespace std::chrono;
using namespace apisupport;
using Json = nlohmann::ordered_json;

namespace {

constexpr milliseconds kLyricsTimeout{35000};
constexpr milliseconds kAiSearchTimeout{60000};
constexpr milliseconds kKaraokeTimeout{22000};

QList<std::pair<QString, QString>> toQuery(const Json &params)
{
    QList<std::pair<QString, QString>> query;
    for (auto it = params.begin(); it != params.end(); ++it)
        query.append({QString::fromStdString(it.key()), textOrEmpty(it.value())});
    return query;
}

LyricsClient::Call getCall(const char *name, const char *path, Json params)
{
    LyricsClient::Call call;
    call.name = QString::fromLatin1(name);
    call.path = QString::fromLatin1(path);
    call.query = toQuery(params);
    return call;
}

LyricsClient::Call postCall(const char *name, const char *path, Json body)
{
    LyricsClient::Call call;
    call.name = QString::fromLatin1(name);
    call.method = "POST";
    call.path = QString::fromLatin1(path);
    call.body = std::move(body);
    return call;
}

Json karaokeBase(const QString &ip, const QString &sourcePackage, const QString &songId)
{
    Json body = Json::object();
    body["ip"] = ip.toStdString();
    body["source_package"] = sourcePackage.toStdString();
    body["song_id"] = songId.toStdString();
    return body;
}

LyricsClient::LyricTrack manualTrack(const QString &artist, const QString &musicPath, const QString &title, std::optional<qint64> trackId)
{
    LyricsClient::LyricTrack track;
    track.artist = artist;
    track.musicPath = musicPath;
    track.title = title;
    track.trackId = trackId;
    return track;
}

void missingFieldsLine(const char *name)
{
    logLine(QStringLiteral("[ApiService] ") + QString::fromLatin1(name) + QStringLiteral(" 缺少必要参数（需要 musicPath、title 或 songId）"));
}

} // namespace

QString LyricsClient::_withLyricTrackSuffix(const QString &path, std::optional<qint64> trackId)
{
    if (!trackId || *trackId < 1)
        return path;
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return path;
    static const QRegularExpression trackMark(QStringLiteral("(?:#|%23)(?:track(?:=|%3D)?)?[0-9]+$"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (trackMark.match(trimmed).hasMatch())
        return path;
    return trimmed + QStringLiteral("#track=") + QString::number(*trackId);
}

bool LyricsClient::_hasMusicPathOrTitle(const LyricTrack &track)
{
    return !track.musicPath.isEmpty() || !track.title.isEmpty() || !track.songId.isEmpty() || !track.remoteSourceId.isEmpty();
}

Json LyricsClient::_buildLyricRequestParams(const QString &deviceIp, const LyricTrack &track)
{
    Json params = Json::object();
    params["ip"] = deviceIp.toStdString();
    if (!track.musicPath.isEmpty())
        params["music_path"] = _withLyricTrackSuffix(track.musicPath, track.trackId).toStdString();
    if (!track.title.isEmpty())
        params["title"] = track.title.toStdString();
    if (!track.artist.isEmpty())
        params["artist"] = track.artist.toStdString();
    if (!track.album.isEmpty())
        params["album"] = track.album.toStdString();
    if (track.durationSec > 0)
        params["duration_sec"] = track.durationSec;
    if (track.trackId && *track.trackId > 0) {
        params["track_id"] = *track.trackId;
        params["cue_track_id"] = *track.trackId;
    }
    if (!track.sourcePlatform.isEmpty())
        params["source_platform"] = track.sourcePlatform.toStdString();
    if (!track.songId.isEmpty())
        params["song_id"] = track.songId.toStdString();
    if (!track.remoteSourceId.isEmpty())
        params["remote_source_id"] = track.remoteSourceId.toStdString();
    return params;
}

Json LyricsClient::_completeManualLyricRequest(Json request, const QString &deviceIp, const QString &musicPath,
                                             std::optional<qint64> trackId, bool applyCandidate)
{
    if (!request.is_object())
        request = Json::object();
    if (!request.contains("ip"))
        request["ip"] = deviceIp.toStdString();
    if (applyCandidate && !musicPath.isEmpty() && !request.contains("music_path"))
        request["music_path"] = _withLyricTrackSuffix(musicPath, trackId).toStdString();
    if (trackId && *trackId > 0) {
        if (request.contains("music_path")) {
            const QString path = textOrEmpty(request.at("music_path"));
            if (!path.isEmpty())
                request["music_path"] = _withLyricTrackSuffix(path, trackId).toStdString();
        }
        if (!request.contains("track_id"))
            request["track_id"] = *trackId;
        if (!request.contains("cue_track_id"))
            request["cue_track_id"] = *trackId;
    }
    return request;
}

QCoro::Task<std::optional<Json>> LyricsClient::_runCall(DeviceHttpClient &http, Call call)
{
    std::optional<ApiClientError> cancellation;
    try {
        ApiRequest request;
        request.method = call.method;
        request.path = call.path;
        request.query = call.query;
        request.jsonBody = call.body;
        request.cancelToken = call.cancelToken;
        request.receiveTimeout = call.receiveTimeout;
        ApiResponse response = co_await http.send(std::move(request));
        const std::optional<Json> map = DeviceHttpClient::_normalizeMapResponse(http._handleResponse(std::move(response)), call.name);
        if (call.normalizeSource)
            co_return _normalizeFetchOriginSourceFields(map);
        co_return map;
    } catch (const ApiClientError &error) {
        if (call.raiseCancellation && error.kind() == ApiClientError::Kind::cancelled)
            cancellation = error;
        else
            logLine(failedLine(call.name, error.message()));
    } catch (const std::exception &error) {
        logLine(failedLine(call.name, errorText(error)));
    }
    if (cancellation)
        throw *cancellation;
    co_return std::nullopt;
}

std::optional<Json> LyricsClient::_normalizeFetchOriginSourceFields(std::optional<Json> reply)
{
    if (!reply || !reply->is_object())
        return reply;
    auto firstFilled = [&](std::initializer_list<const char *> keys) -> QString {
        for (const char *key : keys) {
            if (!reply->contains(key))
                continue;
            const QString text = textOrEmpty(reply->at(key)).trimmed();
            if (!text.isEmpty())
                return text;
        }
        return QString();
    };
    QString fetch = firstFilled({"fetchSource", "fetch_source", "source"});
    if (fetch.isEmpty())
        fetch = QStringLiteral("none");
    QString origin = firstFilled({"originSource", "origin_source"});
    if (origin.isEmpty())
        origin = fetch;
    (*reply)["fetchSource"] = fetch.toStdString();
    (*reply)["originSource"] = origin.toStdString();
    return reply;
}

QCoro::Task<std::optional<Json>> LyricsClient::getLyricsV2(LyricTrack track)
{
    const std::optional<QString> ip = deviceIpOrLog(m_http, "getLyricsV2");
    if (!ip)
        return nothing();
    if (!_hasMusicPathOrTitle(track)) {
        missingFieldsLine("getLyricsV2");
        return nothing();
    }
    Call call = getCall("getLyricsV2", "/music/getLyrics/v2/json", _buildLyricRequestParams(*ip, track));
    call.receiveTimeout = kLyricsTimeout;
    call.normalizeSource = true;
    return _runCall(m_http, std::move(call));
}

QCoro::Task<std::optional<Json>> LyricsClient::searchLyricsByAi(LyricTrack track)
{
    const std::optional<QString> ip = deviceIpOrLog(m_http, "searchLyricsByAi");
    if (!ip)
        return nothing();
    if (!_hasMusicPathOrTitle(track)) {
        missingFieldsLine("searchLyricsByAi");
        return nothing();
    }
    Json body = _buildLyricRequestParams(*ip, track);
    body["force_web_search"] = true;
    Call call = postCall("searchLyricsByAi", "/music/searchLyricsByAi/json", std::move(body));
    call.receiveTimeout = kAiSearchTimeout;
    return _runCall(m_http, std::move(call));
}

QCoro::Task<std::optional<Json>> LyricsClient::getLyricSettings()
{
    const std::optional<QString> ip = deviceIpOrLog(m_http, "getLyricSettings");
    if (!ip)
        return nothing();
    Json params = Json::object();
    params["ip"] = ip->toStdString();
    return _runCall(m_http, getCall("getLyricSettings", "/music/getLyricSettings/json", std::move(params)));
}

QCoro::Task<std::optional<Json>> LyricsClient::updateLyricSettings(bool localEnabled, bool networkEnabled, bool aiEnabled,
                                                                 bool aiDisableAutoScroll)
{
    const std::optional<QString> ip = deviceIpOrLog(m_http, "updateLyricSettings");
    if (!ip)
        return nothing();
    Json body = Json::object();
    body["ip"] = ip->toStdString();
    body["local_enabled"] = localEnabled;
    body["network_enabled"] = networkEnabled;
    body["ai_enabled"] = aiEnabled;
    body["ai_disable_auto_scroll"] = aiDisableAutoScroll;
    return _runCall(m_http, postCall("updateLyricSettings", "/music/updateLyricSettings/json", std::move(body)));
}

QCoro::Task<std::optional<Json>> LyricsClient::clearAllLyricCache()
{
    const std::optional<QString> ip = deviceIpOrLog(m_http, "clearAllLyricCache");
    if (!ip)
        return nothing();
    Json body = Json::object();
    body["ip"] = ip->toStdString();
    return _runCall(m_http, postCall("clearAllLyricCache", "/music/clearAllLyricCache/json", std::move(body)));
}

QCoro::Task<std::optional<Json>> LyricsClient::clearCurrentLyricCache(LyricTrack track)
{
    const std::optional<QString> ip = deviceIpOrLog(m_http, "clearCurrentLyricCache");
    if (!ip)
        return nothing();
    return _runCall(m_http, postCall("clearCurrentLyricCache", "/music/clearCurrentLyricCache/json", _buildLyricRequestParams(*ip, track)));
}

QCoro::Task<std::optional<Json>> LyricsClient::getManualLyricSearchSeed(QString artist, QString musicPath, QString title,
                                                                      std::optional<qint64> trackId)
{
    const std::optional<QString> ip = deviceIpOrLog(m_http, "getManualLyricSearchSeed");
    if (!ip)
        return nothing();
    return _runCall(m_http, getCall("getManualLyricSearchSeed", "/music/getManualLyricSearchSeed/json",
                                    _buildLyricRequestParams(*ip, manualTrack(artist, musicPath, title, trackId))));
}

QCoro::Task<std::optional<Json>> LyricsClient::searchManualLyricCandidates(QString artist, QString musicPath, QString title,
                                                                         std::optional<qint64> trackId)
{
    const std::optional<QString> ip = deviceIpOrLog(m_http, "searchManualLyricCandidates");
    if (!ip)
        return nothing();
    return _runCall(m_http, getCall("searchManualLyricCandidates", "/music/searchManualLyricCandidates/json",
                                    _buildLyricRequestParams(*ip, manualTrack(artist, musicPath, title, trackId))));
}

QCoro::Task<std::optional<Json>> LyricsClient::searchManualLyricsByAi(Json request, std::optional<qint64> trackId)
{
    const std::optional<QString> ip = deviceIpOrLog(m_http, "searchManualLyricsByAi");
    if (!ip)
        return nothing();
    Call call = postCall("searchManualLyricsByAi", "/music/searchManualLyricsByAi/json",
                         _completeManualLyricRequest(std::move(request), *ip, QString(), trackId, false));
    call.receiveTimeout = kAiSearchTimeout;
    return _runCall(m_http, std::move(call));
}

QCoro::Task<std::optional<Json>> LyricsClient::applyManualLyricCandidate(QString musicPath, Json request, std::optional<qint64> trackId)
{
    const std::optional<QString> ip = deviceIpOrLog(m_http, "applyManualLyricCandidate");
    if (!ip)
        return nothing();
    return _runCall(m_http, postCall("applyManualLyricCandidate", "/music/applyManualLyricCandidate/json",
                                     _completeManualLyricRequest(std::move(request), *ip, musicPath, trackId, true)));
}

QCoro::Task<std::optional<Json>> LyricsClient::getKaraokeState(QString songId, QString sourcePackage)
{
    const std::optional<QString> ip = deviceIpOrLog(m_http, "getKaraokeState");
    if (!ip)
        return nothing();
    Call call = getCall("getKaraokeState", "/music/getKaraokeState/json", karaokeBase(*ip, sourcePackage, songId));
    call.receiveTimeout = kKaraokeTimeout;
    return _runCall(m_http, std::move(call));
}

QCoro::Task<std::optional<Json>> LyricsClient::setKaraokeMode(QString mode, QString songId, QString sourcePackage)
{
    const std::optional<QString> ip = deviceIpOrLog(m_http, "setKaraokeMode");
    if (!ip)
        return nothing();
    Json body = karaokeBase(*ip, sourcePackage, songId);
    body["mode"] = mode.toStdString();
    Call call = postCall("setKaraokeMode", "/music/setKaraokeMode/json", std::move(body));
    call.receiveTimeout = kKaraokeTimeout;
    return _runCall(m_http, std::move(call));
}

QCoro::Task<std::optional<Json>> LyricsClient::setKaraokeGuideVocalVolume(double volume, QString songId, QString sourcePackage)
{
    const std::optional<QString> ip = deviceIpOrLog(m_http, "setKaraokeGuideVocalVolume");
    if (!ip)
        return nothing();
    Json body = karaokeBase(*ip, sourcePackage, songId);
    body["guide_vocal_volume"] = volume;
    Call call = postCall("setKaraokeGuideVocalVolume", "/music/setKaraokeGuideVocalVolume/json", std::move(body));
    call.receiveTimeout = kKaraokeTimeout;
    return _runCall(m_http, std::move(call));
}

LyricsClient::LyricsClient(DeviceHttpClient &http)
    : m_http(http)
{
}

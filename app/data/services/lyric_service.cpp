#include "data/services/lyric_service.h"

#include "core/utils/log_utils.h"
#include "data/services/api_client_support.h"
#include "data/services/lyrics_client.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

using Json = nlohmann::ordered_json;

namespace {

using apisupport::textOrEmpty;

QString field(const std::optional<Json> &reply, const char *key)
{
    if (!reply || !reply->is_object() || !reply->contains(key))
        return QString();
    return textOrEmpty(reply->at(key));
}

std::optional<qint64> codeOf(const std::optional<Json> &reply)
{
    if (!reply || !reply->is_object() || !reply->contains("code"))
        return std::nullopt;
    const Json &code = reply->at("code");
    if (code.is_number_integer())
        return code.get<qint64>();
    if (code.is_number_float())
        return qint64(std::trunc(code.get<double>()));
    bool ok = false;
    const qint64 value = textOrEmpty(code).toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Group 1 of the first "[tag:...]" match, trimmed; none when the line has no closing bracket.
std::optional<QString> headerValue(const QString &line, const QString &tag)
{
    const QRegularExpression pattern(QStringLiteral("\\[") + QRegularExpression::escape(tag) + QStringLiteral(":(.*?)\\]"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).trimmed();
}

// A time tag "[m:ss]", "[mm:ss.f]" ... "[mm:ss.fff]" at position at; its end and time in ms.
bool timeTagAt(const QString &line, qsizetype at, qsizetype *end, qint64 *ms)
{
    const qsizetype n = line.size();
    const auto digit = [&](qsizetype i) { return i < n && line.at(i).unicode() >= u'0' && line.at(i).unicode() <= u'9'; };
    const auto value = [&](qsizetype i) { return qint64(line.at(i).unicode() - u'0'); };
    if (at >= n || line.at(at) != u'[')
        return false;
    qsizetype i = at + 1;
    qint64 minutes = 0;
    int md = 0;
    while (md < 2 && digit(i)) {
        minutes = minutes * 10 + value(i++);
        ++md;
    }
    if (md == 0 || i >= n || line.at(i) != u':')
        return false;
    ++i;
    if (!digit(i) || !digit(i + 1))
        return false;
    const qint64 seconds = value(i) * 10 + value(i + 1);
    i += 2;
    qint64 fraction = 0;
    if (i < n && line.at(i) == u'.') {
        ++i;
        int fd = 0;
        qint64 f = 0;
        while (fd < 3 && digit(i)) {
            f = f * 10 + value(i++);
            ++fd;
        }
        if (fd == 0)
            return false;
        fraction = fd == 1 ? f * 100 : fd == 2 ? f * 10 : f;
    }
    if (i >= n || line.at(i) != u']')
        return false;
    *end = i + 1;
    *ms = minutes * 60000 + seconds * 1000 + fraction;
    return true;
}

QString startLine(const QString &title, const LyricService::Query &q)
{
    return QStringLiteral("[LyricService] 开始请求歌词: songName=") + title + QStringLiteral(", artist=") + q.artist
        + QStringLiteral(", musicPath=") + q.musicPath + QStringLiteral(", trackId=")
        + (q.trackId ? QString::number(*q.trackId) : QStringLiteral("null")) + QStringLiteral(", sourcePlatform=") + q.sourcePlatform
        + QStringLiteral(", songId=") + q.songId + QStringLiteral(", remoteSourceId=") + q.remoteSourceId;
}

LyricsClient::LyricTrack trackOf(const LyricService::Query &q)
{
    LyricsClient::LyricTrack track;
    track.album = q.album;
    track.artist = q.artist;
    track.durationSec = q.durationSec.value_or(0);
    track.musicPath = q.musicPath;
    track.title = q.songName;
    track.trackId = q.trackId;
    track.sourcePlatform = q.sourcePlatform;
    track.songId = q.songId;
    track.remoteSourceId = q.remoteSourceId;
    return track;
}

LyricsClient::LyricTrack fallbackTrackOf(const LyricService::Query &q, const LyricService::FallbackQuery &f)
{
    LyricsClient::LyricTrack track = trackOf(q);
    track.musicPath = f.musicPath;
    track.remoteSourceId = f.remoteSourceId;
    track.songId = f.songId;
    track.sourcePlatform = QString::fromLatin1(LyricService::kKugouHifiPlatform);
    track.trackId = std::nullopt;
    return track;
}

void logText(const QString &prefix, const QString &text) { LogUtils::d(prefix + text); }

LyricLoadResult finishFetch(const std::optional<Json> &reply)
{
    const QString text = LyricService::_lyricsContent(reply);
    const LyricLoadState state = LyricService::_resolveLoadState(reply);
    if (state == LyricLoadState::ready && !text.isEmpty()) {
        const QString fetch = field(reply, "fetchSource");
        const bool hasFetch = reply && reply->is_object() && reply->contains("fetchSource") && !reply->at("fetchSource").is_null();
        LyricModel model = LyricService::_parseLrcContent(text);
        if (model.lines.isEmpty())
            return LyricLoadResult::errorResult();
        return LyricLoadResult{LyricLoadState::ready, std::move(model), hasFetch ? std::optional<QString>(fetch) : std::nullopt};
    }
    logText(QStringLiteral("[LyricService] 歌词请求状态: "), lyricLoadStateName(state));
    return LyricLoadResult{state, std::nullopt, std::nullopt};
}

} // namespace

QString lyricLoadStateName(LyricLoadState state)
{
    switch (state) {
    case LyricLoadState::ready: return QStringLiteral("LyricLoadState.ready");
    case LyricLoadState::loading: return QStringLiteral("LyricLoadState.loading");
    case LyricLoadState::notFound: return QStringLiteral("LyricLoadState.notFound");
    case LyricLoadState::error: return QStringLiteral("LyricLoadState.error");
    }
    return QString();
}

QString LyricService::_cleanSongName(const QString &songName)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    static const QRegularExpression extension(
        QStringLiteral("\\.(mp3|flac|wav|cue|ape|wv|m4a|aac|ogg|opus|dsf|dff|iso|dts|ac3|lrc|txt)$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression trackNumber(QStringLiteral("^\\s*\\d{1,3}\\s*[-._、]+\\s*"));
    const QStringList pieces = songName.split(separators);
    QString name = pieces.isEmpty() ? QString() : pieces.last();
    const QRegularExpressionMatch ext = extension.match(name);
    if (ext.hasMatch())
        name.truncate(ext.capturedStart());
    const QRegularExpressionMatch number = trackNumber.match(name);
    if (number.hasMatch())
        name.remove(number.capturedStart(), number.capturedLength());
    return name.trimmed();
}

bool LyricService::_hasLyricData(const std::optional<Json> &reply)
{
    return reply && reply->is_object() && reply->contains("hasData") && reply->at("hasData").is_boolean()
        && reply->at("hasData").get<bool>();
}

QString LyricService::_lyricsContent(const std::optional<Json> &reply) { return field(reply, "lyrics"); }

LyricLoadState LyricService::_resolveLoadState(const std::optional<Json> &reply)
{
    if (_hasLyricData(reply) || !_lyricsContent(reply).isEmpty())
        return LyricLoadState::ready;
    const QString status = field(reply, "status").trimmed().toLower();
    if (status == QLatin1String("loading") || status == QLatin1String("pending"))
        return LyricLoadState::loading;
    if (status == QLatin1String("not_found") || status == QLatin1String("notfound"))
        return LyricLoadState::notFound;
    if (status == QLatin1String("error"))
        return LyricLoadState::error;
    const std::optional<qint64> code = codeOf(reply);
    if (code == 202)
        return LyricLoadState::loading;
    if (code == 404)
        return LyricLoadState::notFound;
    return LyricLoadState::error;
}

QString LyricService::_stripTrackSuffix(const QString &value)
{
    static const QRegularExpression suffix(QStringLiteral("(?:#|%23)(?:track(?:=|%3D)?)?\\d+$"), QRegularExpression::CaseInsensitiveOption);
    QString text = value.trimmed();
    if (text.isEmpty())
        return text;
    const QRegularExpressionMatch match = suffix.match(text);
    if (match.hasMatch())
        text.truncate(match.capturedStart());
    return text;
}

std::optional<QString> LyricService::_extractKugouHifiSongId(const QString &value)
{
    static const QRegularExpression bareId(QStringLiteral("^(?:kg)?\\d+$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression notIdChar(QStringLiteral("[^0-9A-Za-z_-]"));
    static const QRegularExpression param(QStringLiteral("(?:songId|song_id|id)=([^&]+)"), QRegularExpression::CaseInsensitiveOption);
    const QString text = _stripTrackSuffix(value);
    if (text.isEmpty())
        return std::nullopt;
    const QString prefix = QString::fromLatin1(kKugouHifiExternalPrefix);
    if (text.toLower().startsWith(prefix)) {
        QString rest = text.mid(prefix.size()).trimmed();
        const qsizetype cut = rest.indexOf(notIdChar);
        if (cut >= 0)
            rest.truncate(cut);
        if (!rest.isEmpty())
            return rest;
        return std::nullopt;
    }
    if (bareId.match(text).hasMatch())
        return text;
    const QRegularExpressionMatch found = param.match(text);
    if (found.hasMatch()) {
        const QString id = QUrl::fromPercentEncoding(found.captured(1).toUtf8()).trimmed();
        if (!id.isEmpty())
            return id;
    }
    const QUrl url(text);
    if (url.isValid()) {
        const QUrlQuery query(url);
        for (const char *key : {"songId", "song_id", "id"}) {
            const QString id = query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded).trimmed();
            if (!id.isEmpty())
                return id;
        }
        const QStringList segments = url.path().split(u'/', Qt::SkipEmptyParts);
        if (!segments.isEmpty()) {
            const QString last = segments.last().trimmed();
            if (bareId.match(last).hasMatch())
                return last;
        }
    }
    return std::nullopt;
}

std::optional<LyricService::FallbackQuery> LyricService::_buildKugouHifiFallbackQuery(const QString &musicPath,
                                                                                       const QString &remoteSourceId,
                                                                                       const QString &songId,
                                                                                       const QString &sourcePlatform,
                                                                                       std::optional<qint64> trackId)
{
    const bool isKugouPlatform = sourcePlatform.trimmed().toLower() == QLatin1String(kKugouHifiPlatform);
    const std::optional<QString> fromRemote = _extractKugouHifiSongId(remoteSourceId);
    const std::optional<QString> fromPath = _extractKugouHifiSongId(musicPath);
    std::optional<QString> id = _extractKugouHifiSongId(songId);
    if (!id)
        id = fromRemote ? fromRemote : fromPath;
    if (!id || id->isEmpty())
        return std::nullopt;
    // Another platform needs the Kugou HiFi id from its paths, never from a bare song id alone.
    if (!isKugouPlatform && !fromRemote && !fromPath)
        return std::nullopt;
    const QString external = QString::fromLatin1(kKugouHifiExternalPrefix) + *id;
    if (isKugouPlatform && (!trackId || *trackId < 1) && _stripTrackSuffix(musicPath).toLower() == external.toLower())
        return std::nullopt;
    return FallbackQuery{external, external, *id};
}

QList<LyricLine> LyricService::_parseTimedLine(const QString &line)
{
    QList<LyricLine> out;
    qsizetype end = 0;
    qint64 ms = 0;
    // The first time tag anywhere in the line.
    qsizetype at = line.indexOf(u'[');
    while (at >= 0 && !timeTagAt(line, at, &end, &ms))
        at = line.indexOf(u'[', at + 1);
    if (at < 0)
        return out;
    QList<qint64> times{ms};
    // The compressed form: several time tags in a row share the text after the last one.
    while (timeTagAt(line, end, &end, &ms))
        times.append(ms);
    const QString text = line.mid(end).trimmed();
    for (qint64 time : times)
        out.append(LyricLine{time, text});
    return out;
}

LyricModel LyricService::_parseLrcContent(const QString &text)
{
    LyricModel model;
    const QString au = QStringLiteral("[au:"), ly = QStringLiteral("[ly:"), by = QStringLiteral("[by:"), co = QStringLiteral("[co:");
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("[ti:")) || line.startsWith(QLatin1String("[ar:")) || line.startsWith(QLatin1String("[al:")))
            continue;
        if (line.startsWith(au) || line.startsWith(ly)) {
            model.lyricist = headerValue(line, line.left(3).mid(1));
            continue;
        }
        if (line.startsWith(by)) {
            if (!model.lyricist) {
                const std::optional<QString> value = headerValue(line, QStringLiteral("by"));
                if (value && !value->startsWith(QLatin1String(kAiInfoMarker)))
                    model.lyricist = value;
            }
            continue;
        }
        if (line.startsWith(co)) {
            model.composer = headerValue(line, QStringLiteral("co"));
            continue;
        }
        if (!line.startsWith(u'[') || !line.contains(u']'))
            continue;
        const QList<LyricLine> lines = _parseTimedLine(line);
        if (lines.isEmpty()) {
            LogUtils::d(QStringLiteral("无法解析的行: ") + line);
            continue;
        }
        model.lines.append(lines);
    }
    std::stable_sort(model.lines.begin(), model.lines.end(), [](const LyricLine &a, const LyricLine &b) { return a.timeMs < b.timeMs; });
    return model;
}

QCoro::Task<LyricLoadResult> LyricService::loadLyricForSong(LyricsClient &lyrics, Query query)
{
    try {
        query.songName = _cleanSongName(query.songName);
        if (query.musicPath.isEmpty() && query.songName.isEmpty() && query.songId.isEmpty() && query.remoteSourceId.isEmpty()) {
            LogUtils::d(QStringLiteral("[LyricService] 缺少歌词查询参数"));
            co_return LyricLoadResult::errorResult();
        }
        LyricLoadResult result = co_await _fetchLyricFromNetwork(lyrics, std::move(query));
        co_return result;
    } catch (const std::exception &error) {
        logText(QStringLiteral("[LyricService] 加载歌词失败: "), QString::fromUtf8(error.what()));
    }
    co_return LyricLoadResult::errorResult();
}

QCoro::Task<LyricLoadResult> LyricService::_fetchLyricFromNetwork(LyricsClient &lyrics, Query query)
{
    try {
        LogUtils::d(startLine(query.songName, query));
        std::optional<Json> reply = co_await lyrics.getLyricsV2(trackOf(query));
        // A missing reply resolves to error, so it never tries the fallback.
        if (_resolveLoadState(reply) == LyricLoadState::notFound) {
            const std::optional<FallbackQuery> fallback = _buildKugouHifiFallbackQuery(query.musicPath, query.remoteSourceId, query.songId,
                                                                                       query.sourcePlatform, query.trackId);
            if (fallback) {
                logText(QStringLiteral("[LyricService] 酷狗歌词首查未命中，使用外部路径重试: musicPath="), fallback->musicPath);
                std::optional<Json> second = co_await lyrics.getLyricsV2(fallbackTrackOf(query, *fallback));
                reply = std::move(second);
            }
        }
        co_return finishFetch(reply);
    } catch (const std::exception &error) {
        logText(QStringLiteral("[LyricService] 请求歌词失败: "), QString::fromUtf8(error.what()));
    }
    co_return LyricLoadResult::errorResult();
}

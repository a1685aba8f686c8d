#include "data/models/music_home_summary.h"

#include "core/utils/log_utils.h"
#include "data/models/json_value_readers.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using R = JsonValueReaders;

namespace {
constexpr auto field = &StrictJson::present;
template <typename T>
QList<T> firstN(const QList<T> &list, int limit)
{
    return list.mid(0, qMax(0, limit));
}
} // namespace

MusicHomeSummaryUnsupportedException::MusicHomeSummaryUnsupportedException(std::optional<int> statusCode)
    : std::runtime_error("music_home_summary_unsupported(" + (statusCode ? std::to_string(*statusCode) : std::string("null"))
                         + ")"),
      m_statusCode(statusCode)
{
}

MusicModel MusicHomeSummary::_musicFromJson(const Json &map)
{
    Json copy = map;
    static const std::pair<const char *, const char *> aliases[] = {
        {"bitDepth", "bit_depth"},       {"bitRate", "bit_rate"},   {"isArtistFollowed", "is_artist_followed"},
        {"lastModified", "last_modified"}, {"addPlay", "add_play"}, {"releaseYear", "release_year"},
        {"sampleRate", "sample_rate"},
    };
    for (const auto &[summaryKey, trackKey] : aliases)
        if (!copy.contains(trackKey) && copy.contains(summaryKey))
            copy[trackKey] = copy[summaryKey];
    const Json *name = field(copy, "name");
    if (!name || R::textForm(*name).trimmed().isEmpty())
        copy["name"] = R::_readString(field(copy, "title")).toStdString();
    return MusicModel::fromJson(copy);
}

QList<RecentPlayedRecord> MusicHomeSummary::_parseRecentPlayed(const Json *value)
{
    QList<RecentPlayedRecord> out;
    if (!value || !value->is_array())
        return out;
    for (const Json &e : *value) {
        if (!e.is_object())
            continue;
        try {
            out.append(RecentPlayedRecord::fromHomeSummaryJson(e));
        } catch (const std::exception &error) {
            LogUtils::d(QStringLiteral("首页最近播放数据项无效：") + QString::fromUtf8(error.what()));
        }
    }
    if (!value->empty() && out.isEmpty())
        throw RecordReadError("首页最近播放数据协议错误");
    return out;
}

QList<MusicModel> MusicHomeSummary::_parseSongs(const Json *value)
{
    QList<MusicModel> out;
    if (!value || !value->is_array())
        return out;
    for (const Json &e : *value)
        if (e.is_object())
            out.append(_musicFromJson(e));
    return out;
}

QList<RecentlyCollectedArtistItem> MusicHomeSummary::_parseArtists(const Json *value)
{
    QList<RecentlyCollectedArtistItem> out;
    if (!value || !value->is_array())
        return out;
    for (const Json &e : *value) {
        if (!e.is_object())
            continue;
        RecentlyCollectedArtistItem a;
        a.artist = R::_readString(field(e, "artist"));
        a.singerPhoto = R::_readString(field(e, "singerPhoto"));
        a.songNum = R::_readWholeNumber(field(e, "songNum")).value_or(0);
        out.append(a);
    }
    return out;
}

MusicHomeSummary MusicHomeSummary::fromResponseJson(const Json &map)
{
    StrictJson::requireObject(map, "home summary");
    const auto code = R::_readWholeNumber(field(map, "code"));
    if (code != 1 && code != 200) {
        QString detail;
        if (const Json *m = field(map, "message"))
            detail = R::textForm(*m);
        else if (const Json *e = field(map, "errorCode"))
            detail = R::textForm(*e);
        else
            detail = code ? QString::number(*code) : QStringLiteral("null");
        throw RecordReadError(QString(QStringLiteral("首页音乐摘要返回失败: ") + detail).toStdString());
    }
    const Json *data = field(map, "data");
    if (!data || !data->is_object())
        throw RecordReadError("首页音乐摘要缺少 data");
    const Json *metaValue = field(map, "meta");
    const Json meta = metaValue && metaValue->is_object() ? *metaValue : Json::object();
    MusicHomeSummary s;
    s.recentPlayed = _parseRecentPlayed(field(*data, "recentPlayed"));
    s.recentCollected = _parseSongs(field(*data, "recentCollected"));
    s.favoriteArtists = _parseArtists(field(*data, "favoriteArtists"));
    s.providerElapsedMs = R::_readWholeNumber(field(meta, "providerElapsedMs"));
    s.legacyFallback = false;
    return s;
}

MusicHomeSummary MusicHomeSummary::legacy(const QList<RecentlyCollectedArtistItem> &favoriteArtists, int limit,
                                          const QList<MusicModel> &recentCollected,
                                          const QList<RecentPlayedRecord> &recentPlayed)
{
    MusicHomeSummary s;
    s.favoriteArtists = firstN(favoriteArtists, limit);
    s.recentCollected = firstN(recentCollected, limit);
    s.recentPlayed = firstN(recentPlayed, limit);
    s.legacyFallback = true;
    return s;
}

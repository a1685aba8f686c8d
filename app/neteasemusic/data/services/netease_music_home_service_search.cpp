#include "neteasemusic/data/services/netease_search_catalog.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/services/netease_home_service_support.h"
#include "neteasemusic/data/services/netease_track_quality_policy.h"

#include <QtCore/QSet>

using Json = nlohmann::ordered_json;

namespace {

using Service = NetEaseSearchCatalog;
using NetEaseHomeSupport::optionalText;

// Names in order, blanks and repeats dropped, joined with "/".
QString joinNames(const QStringList &names)
{
    QStringList kept;
    for (const QString &name : names) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty() && !kept.contains(trimmed))
            kept.append(trimmed);
    }
    return kept.join(u'/');
}

QStringList namesOf(const Json *list)
{
    QStringList names;
    if (!list || !list->is_array())
        return names;
    for (const Json &item : *list)
        names.append(Service::_asString(Service::_at(Service::_mapRef(&item), "name")));
    return names;
}

bool looksEncrypted(const QString &id)
{
    if (id.size() < 24)
        return false;
    bool letter = false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool digit = u >= u'0' && u <= u'9';
        const bool hexLetter = (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!digit && !hexLetter)
            return false;
        letter = letter || hexLetter;
    }
    return letter;
}

} // namespace

QString NetEaseSearchCatalog::_resolveOpenApiSongId(const Json &record, const Json &extData)
{
    // The first encrypted-looking candidate, else the first one given.
    QString first;
    for (const Json *value : {_at(record, "extSongId"), _at(extData, "songId"), _at(extData, "extSongId"), _at(record, "resourceId"),
                              _at(record, "songId"), _at(record, "songID"), _at(record, "song_id"), _at(record, "trackId"), _at(record, "id")}) {
        QString text = _asString(value);
        if (text.isEmpty())
            continue;
        if (looksEncrypted(text))
            return text;
        if (first.isEmpty())
            first = std::move(text);
    }
    return first;
}

QString NetEaseSearchCatalog::_extractUrlText(const Json *value)
{
    if (!value || value->is_null())
        return QString();
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>()).trimmed();
    if (value->is_object())
        return _firstNonEmptyString({_at(*value, "url"), _at(*value, "imgUrl"), _at(*value, "coverImgUrl"), _at(*value, "picUrl"),
                                     _at(*value, "imageUrl"), _at(*value, "image")});
    return QString();
}

QString NetEaseSearchCatalog::_normalizeImageUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1String("//")))
        return QStringLiteral("https:") + trimmed;
    return trimmed;
}

QString NetEaseSearchCatalog::_resolveImageUrl(const Json &record, const QList<const Json *> &extraCandidates)
{
    // The candidates in order, each looked up only when the ones before it gave nothing.
    QString text;
    const auto found = [&text](const Json *candidate) {
        text = _extractUrlText(candidate);
        return !text.isEmpty();
    };
    for (const Json *candidate : extraCandidates) {
        if (found(candidate))
            return _normalizeImageUrl(text);
    }
    const Json &imageInfo = _mapRef(_at(record, "imageInfo"));
    const Json &cover = _mapRef(_at(record, "cover"));
    const Json &album = _mapRef(_at(record, "album"));
    const Json &albumImageInfo = _mapRef(_at(album, "imageInfo"));
    if (found(_at(record, "coverImgUrl")) || found(_at(record, "picUrl")) || found(_at(record, "imgUrl")) || found(_at(record, "imageUrl"))
        || found(_at(record, "image")) || found(_at(record, "cover")) || found(_at(imageInfo, "url")) || found(_at(cover, "url"))
        || found(_at(cover, "imgUrl")) || found(_at(cover, "coverImgUrl")) || found(_at(album, "picUrl")) || found(_at(album, "coverImgUrl"))
        || found(_at(album, "imgUrl")) || found(_at(albumImageInfo, "url")))
        return _normalizeImageUrl(text);
    return QString::fromLatin1(NetEaseCard::kPlaceholderCover);
}

QString NetEaseSearchCatalog::_resolveAlbumArtistName(const Json &record)
{
    const QString artistName = _asString(_at(record, "artistName"));
    if (!artistName.isEmpty())
        return artistName;
    const Json &artist = _mapRef(_at(record, "artist"));
    return joinNames(QStringList{_asString(_at(artist, "name"))} + namesOf(_at(record, "artists")));
}

std::optional<NetEaseCard> NetEaseSearchCatalog::_mapSongRecordToCard(const Json &record, const QString &resourceType)
{
    const Json &extData = _mapRef(_at(record, "extData"));
    const QString songId = _resolveOpenApiSongId(record, extData);
    const Json &album = _mapRef(_at(record, "album"));
    const bool asAlbum = resourceType == QLatin1String("album");
    QString id;
    QString title;
    if (asAlbum) {
        id = _asString(_at(album, "id"));
        if (id.isEmpty())
            id = songId;
        title = _firstNonEmptyString({_at(album, "name"), _at(record, "name")});
    } else {
        id = songId;
        title = _asString(_at(record, "name"));
    }
    if (id.isEmpty() || title.isEmpty())
        return std::nullopt;
    const QString artistLine = joinNames(QStringList{_asString(_at(record, "artistName"))} + namesOf(_at(record, "artists")));
    NetEaseCard card;
    card.id = id;
    card.title = title;
    card.subtitle = optionalText(artistLine);
    card.coverUrl = asAlbum ? _resolveImageUrl(record, {_at(album, "coverImgUrl"), _at(album, "picUrl"), _at(album, "imageUrl")})
                            : _resolveImageUrl(record);
    card.resourceType = asAlbum ? QStringLiteral("album") : QStringLiteral("song");
    card.extSongId = optionalText(songId);
    card.artist = optionalText(artistLine);
    card.vipPlayFlag = _asBool(_at(record, "vipFlag")) || _asBool(_at(record, "vipPlayFlag"));
    const NetEaseTrackQuality quality = NetEaseTrackQualityPolicy::resolve(record);
    card.qualityLevel = quality.qualityLevel;
    card.isSpatialAudio = quality.isSpatialAudio;
    return card;
}

std::optional<NetEaseCard> NetEaseSearchCatalog::_namedCard(const Json &record)
{
    const QString id = _asString(_at(record, "id"));
    const QString name = _asString(_at(record, "name"));
    if (id.isEmpty() || name.isEmpty())
        return std::nullopt;
    NetEaseCard card;
    card.id = id;
    card.title = name;
    return card;
}

std::optional<NetEaseCard> NetEaseSearchCatalog::_mapSearchArtistToCard(const Json &record)
{
    std::optional<NetEaseCard> card = _namedCard(record);
    if (!card)
        return std::nullopt;
    card->subtitle = _s().neteaseArtistLabel();
    card->coverUrl = _resolveImageUrl(record, {_at(record, "coverImgUrl"), _at(record, "picUrl"), _at(record, "img1v1Url")});
    card->resourceType = QStringLiteral("artist");
    return card;
}

std::optional<NetEaseCard> NetEaseSearchCatalog::_mapSearchAlbumToCard(const Json &record)
{
    std::optional<NetEaseCard> card = _namedCard(record);
    if (!card)
        return std::nullopt;
    const QString artistLine = _resolveAlbumArtistName(record);
    card->subtitle = optionalText(artistLine);
    card->coverUrl = _resolveImageUrl(record, {_at(record, "coverImgUrl"), _at(record, "picUrl")});
    card->resourceType = QStringLiteral("album");
    card->artist = optionalText(artistLine);
    return card;
}

QList<NetEaseCard> NetEaseSearchCatalog::_deduplicateCards(const QList<NetEaseCard> &cards, int limit)
{
    QList<NetEaseCard> out;
    QSet<QString> taken;
    for (const NetEaseCard &card : cards) {
        if (out.size() >= limit)
            break;
        const QString key = card.resourceType + u':' + card.id;
        if (taken.contains(key))
            continue;
        taken.insert(key);
        out.append(card);
    }
    return out;
}

QCoro::Task<QList<NetEaseCard>> NetEaseSearchCatalog::_search(QString what, QString path, QString keyword, int limit, int offset)
{
    const QString trimmed = keyword.trimmed();
    if (trimmed.isEmpty())
        co_return {};
    try {
        const QString token = co_await _resolveMusicAccessToken();
        Json biz = Json::object();
        biz["keyword"] = trimmed.toStdString();
        biz["limit"] = limit;
        biz["offset"] = offset;
        const Json answer = co_await _openApiGet(path, token, QString::fromStdString(biz.dump()), true);
        const Json &data = _mapRef(_at(answer, "data"));
        const Json &result = _mapRef(_at(answer, "result"));
        QList<const Json *> sources;
        if (what == QLatin1String("songs"))
            sources = {_at(data, "records"), _at(data, "songs"), _at(data, "list"), _at(data, "songListVos"),
                       _at(answer, "records"), _at(answer, "songs"), _at(answer, "list"), _at(result, "songs")};
        else if (what == QLatin1String("artists"))
            sources = {_at(data, "records"), _at(data, "artists"), _at(data, "list"), _at(answer, "records"),
                       _at(answer, "artists"), _at(answer, "list"), _at(result, "artists")};
        else
            sources = {_at(data, "records"), _at(data, "albums"), _at(data, "list"), _at(answer, "records"),
                       _at(answer, "albums"), _at(answer, "list"), _at(result, "albums")};
        QList<NetEaseCard> cards;
        for (const Json *source : std::as_const(sources)) {
            if (!source || !source->is_array())
                continue;
            for (const Json &element : *source) {
                const Json &record = _mapRef(&element);
                std::optional<NetEaseCard> card;
                if (what == QLatin1String("songs"))
                    card = _mapSongRecordToCard(record, QStringLiteral("song"));
                else if (what == QLatin1String("artists"))
                    card = _mapSearchArtistToCard(record);
                else
                    card = _mapSearchAlbumToCard(record);
                if (card)
                    cards.append(*card);
            }
        }
        co_return _deduplicateCards(cards, limit);
    } catch (...) {
        LogUtils::d(QStringLiteral("[NetEaseMusicHomeService] search ") + what + QStringLiteral(" failed: ") + errorText(std::current_exception()));
        throw;
    }
}

QCoro::Task<QList<NetEaseCard>> NetEaseSearchCatalog::_searchSongs(QString keyword, int limit)
{
    co_return co_await _search(QStringLiteral("songs"), QStringLiteral("/openapi/music/basic/search/song/get/v3"), keyword, limit, 0);
}

QCoro::Task<QList<NetEaseCard>> NetEaseSearchCatalog::_searchArtists(QString keyword, int limit)
{
    co_return co_await _search(QStringLiteral("artists"), QStringLiteral("/openapi/music/basic/search/artists/get/v2"), keyword, limit, 0);
}

QCoro::Task<QList<NetEaseCard>> NetEaseSearchCatalog::_searchAlbums(QString keyword, int limit, int offset)
{
    co_return co_await _search(QStringLiteral("albums"), QStringLiteral("/openapi/music/basic/search/album/get/v2"), keyword, limit, offset);
}

QString NetEaseSearchCatalog::_normalizeForMatch(const QString &text)
{
    static const QString removed = QStringLiteral("-_.,!?:;'\"/\\|()[]{}<>@#$%^&*+=~`·，。！？、；：“”‘’【】（）《》");
    QString out;
    const QString lower = text.trimmed().toLower();
    out.reserve(lower.size());
    for (const QChar c : lower) {
        if (c.isSpace() || removed.contains(c))
            continue;
        out.append(c);
    }
    return out;
}

QCoro::Task<QString> NetEaseSearchCatalog::_resolveAlbumIdBySearch(QString albumName, QString artistName)
{
    const QString name = albumName.trimmed();
    if (name.isEmpty())
        co_return QString();
    QList<NetEaseCard> cards;
    try {
        cards = co_await _searchAlbums(name, 20, 0);
    } catch (...) {
        co_return QString();
    }
    const QString wanted = _normalizeForMatch(name);
    const QString wantedArtist = _normalizeForMatch(artistName);
    int bestScore = -1;
    QString bestId;
    for (const NetEaseCard &card : std::as_const(cards)) {
        const QString id = card.id.trimmed();
        if (id.isEmpty())
            continue;
        const QString t = _normalizeForMatch(card.title);
        const QString a = _normalizeForMatch(card.artist ? *card.artist : card.subtitle.value_or(QString()));
        int score = 0;
        if (t == wanted)
            score += 8;
        if (t.contains(wanted) || wanted.contains(t))
            score += 4;
        if (!wantedArtist.isEmpty() && a.contains(wantedArtist))
            score += 3;
        // Equal scores keep the earlier card; score 0 still yields the first card with an id.
        if (score > bestScore) {
            bestScore = score;
            bestId = id;
        }
    }
    co_return bestId;
}

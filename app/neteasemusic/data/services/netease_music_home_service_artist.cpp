/*
 * Finds an artist's songs and albums and gathers them into one detail record. The artist may be
 * known by id or only by name, and answers are read in several shapes, so requests are tried in
 * one form after another until one yields usable entries. _getArtistDetail runs the steps in
 * order: access token, artist id, songs, albums, cover, description. _getArtistSongs serves
 * further pages through the same song lookup.
 */
#include "neteasemusic/data/services/netease_artist_catalog.h"
#include "neteasemusic/data/services/netease_home_service_support.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "generated/l10n/app_localizations.h"

using Json = nlohmann::ordered_json;

namespace {

const QString kArtistAlbumsPath = QStringLiteral("/openapi/music/basic/search/song/by/album/artist/get/v2");
const QString kArtistSongListPath = QStringLiteral("/openapi/music/basic/artists/song/list/get");
const QString kArtistSongSearchPath = QStringLiteral("/openapi/music/basic/search/song/by/artist/song/get/v2");
const QString kArtistSongSearchOtherPath = QStringLiteral("/openapi/music/basic/search/song/byartist/get/v2");
constexpr int kArtistPage = 30;

// The payloads of an artist query: the id ones, then four per name variant, each with the
// extra keys after its own, repeats dropped.
QStringList artistPayloads(const QString &id, const QStringList &variants, const Json &extra)
{
    // Id 12 with the name A/B gives ten payloads: artistId and id, then four keys for A/B and four
    // for A. The callers send them in this order, so an id match is tried before the looser name
    // matches.
    QList<Json> bases;
    const QString trimmed = id.trimmed();
    if (!trimmed.isEmpty()) {
        bases.append(Json{{"artistId", trimmed.toStdString()}});
        bases.append(Json{{"id", trimmed.toStdString()}});
    }
    for (const QString &variant : variants)
        for (const char *key : {"artistName", "artist", "keyword", "name"})
            bases.append(Json{{key, variant.toStdString()}});
    QStringList out;
    // Taken by value because the extra keys are written into it. Repeats are compared afterwards,
    // on the final text.
    for (Json payload : bases) {
        for (const auto &[key, value] : extra.items())
            payload[key] = value;
        const QString text = NetEaseHomeSupport::dumped(payload);
        if (!out.contains(text))
            out.append(text);
    }
    return out;
}

} // namespace

// Gives the whole name, then the part before the first slash, then the part before the first
// ideographic comma (U+3001). section() returns the whole text when the separator is absent, hence
// the check for repeats: Foo gives one variant, Foo/Bar gives two. A blank name gives none, which
// leaves artistPayloads with the id forms only.
QStringList NetEaseArtistCatalog::_artistNameVariants(const QString &name)
{
    const QString trimmed = name.trimmed();
    QStringList out;
    for (const QString &variant : {trimmed, trimmed.section(QLatin1Char('/'), 0, 0).trimmed(), trimmed.section(QChar(0x3001), 0, 0).trimmed()})
        if (!variant.isEmpty() && !out.contains(variant))
            out.append(variant);
    return out;
}

QStringList NetEaseArtistCatalog::_buildArtistQueryPayloads(const QString &id, const QString &name)
{
    Json extra;
    extra["limit"] = kArtistPage;
    extra["offset"] = 0;
    return artistPayloads(id, _artistNameVariants(name), extra);
}

QStringList NetEaseArtistCatalog::_buildArtistSongQueryPayloads(const QString &id, const QString &name, int limit, int offset)
{
    Json extra;
    extra["limit"] = limit;
    extra["offset"] = offset;
    extra["qualityFlag"] = true;
    return artistPayloads(id, _artistNameVariants(name), extra);
}

// The seven places where a list may sit are all read and joined, not just the first that has
// entries. An album found in two of them is left to _deduplicateCards.
QList<NetEaseCard> NetEaseArtistCatalog::_parseArtistAlbumCardsFromResponse(const Json &answer, const QString &name)
{
    const Json &data = _mapRef(_at(answer, "data"));
    const Json &result = _mapRef(_at(answer, "result"));
    QList<NetEaseCard> cards;
    for (const Json *list : {_at(data, "records"), _at(data, "albums"), _at(data, "list"), _at(answer, "records"), _at(answer, "albums"),
                             _at(answer, "list"), _at(result, "albums")}) {
        for (const Json &item : _toList(list)) {
            std::optional<NetEaseCard> card = _mapSearchAlbumToCard(_mapRef(&item));
            if (!card)
                continue;
            if (card->subtitle.value_or(QString()).trimmed().isEmpty())
                card->subtitle = name;
            cards.append(*card);
        }
    }
    return _deduplicateCards(cards, kArtistPage);
}

// Records that cannot be mapped are skipped, so an empty result means no usable song, and
// _fetchArtistSongs takes it as the sign to try its next request.
QList<NetEasePlaylistSong> NetEaseArtistCatalog::_extractArtistSongsFromResponse(const Json &answer)
{
    const Json &data = _mapRef(_at(answer, "data"));
    const Json &result = _mapRef(_at(answer, "result"));
    QList<NetEasePlaylistSong> songs;
    for (const Json *list : {_at(data, "records"), _at(data, "songs"), _at(data, "list"), _at(data, "songListVos"), _at(answer, "records"),
                             _at(answer, "songs"), _at(answer, "list"), _at(result, "songs")}) {
        for (const Json &item : _toList(list))
            if (auto song = _mapPlaylistSongRecord(_mapRef(&item), QString::fromLatin1(NetEaseCard::kPlaceholderCover)))
                songs.append(*song);
    }
    return _deduplicatePlaylistSongs(songs);
}

// The counts are the sizes of the lists _getArtistDetail has loaded, not totals reported by the
// service.
QString NetEaseArtistCatalog::_buildArtistDescriptionFallback(int albumCount, const QString &name, int songCount)
{
    const S &s = _s();
    return name + QStringLiteral(" · ") + s.songCount(songCount) + QStringLiteral(" · ") + s.neteaseAlbumLabel() + QString::number(albumCount);
}

// An empty string means that no id was found. A failed search ends the same way, so the caller can
// go on with the name alone.
QCoro::Task<QString> NetEaseArtistCatalog::_resolveArtistIdBySearch(QString name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        co_return QString();
    try {
        const QList<NetEaseCard> found = co_await _searchArtists(wanted, 10);
        if (found.isEmpty())
            co_return QString();
        // A title equal to the wanted name after normalising wins over the search order. Without
        // one the first hit is taken, so the id can belong to an artist with a merely similar
        // name.
        const QString key = _normalizeForMatch(wanted);
        for (const NetEaseCard &card : found)
            if (_normalizeForMatch(card.title) == key)
                co_return card.id.trimmed();
        co_return found.first().id.trimmed();
    } catch (...) {
        co_return QString();
    }
}

// Tries the song list by id, then each payload on both search paths, and returns the first
// non-empty list. With an id and a name of one variant that is at most 1 + 6 * 2 = 13 requests,
// sent one at a time. An empty list can mean the end of the songs as well as failed requests.
QCoro::Task<QList<NetEasePlaylistSong>> NetEaseArtistCatalog::_fetchArtistSongs(QString id, QString name, int offset, QString accessToken)
{
    const QString artistId = id.trimmed();
    const QString artistName = name.trimmed();
    if (artistId.isEmpty() && artistName.isEmpty())
        co_return {};
    const int from = qMax(0, offset);
    if (!artistId.isEmpty()) {
        Json biz;
        biz["artistId"] = artistId.toStdString();
        biz["type"] = 1;
        biz["limit"] = kArtistPage;
        biz["offset"] = from;
        biz["qualityFlag"] = true;
        const std::optional<Json> answer = co_await _tryOpenApiGet(accessToken, NetEaseHomeSupport::dumped(biz), kArtistSongListPath);
        if (answer) {
            const QList<NetEasePlaylistSong> songs = _extractArtistSongsFromResponse(*answer);
            if (!songs.isEmpty())
                co_return songs;
        }
    }
    for (const QString &payload : _buildArtistSongQueryPayloads(artistId, artistName, kArtistPage, from)) {
        for (const QString &path : {kArtistSongSearchPath, kArtistSongSearchOtherPath}) {
            const std::optional<Json> answer = co_await _tryOpenApiGet(accessToken, payload, path);
            if (!answer)
                continue;
            const QList<NetEasePlaylistSong> songs = _extractArtistSongsFromResponse(*answer);
            if (!songs.isEmpty())
                co_return songs;
        }
    }
    co_return {};
}

// An exception or an answer without albums moves on to the next payload. The last resort is an
// album search by name, and if that throws the list is empty, so the songs of a detail record
// survive trouble here.
QCoro::Task<QList<NetEaseCard>> NetEaseArtistCatalog::_fetchArtistAlbums(QString id, QString name, QString accessToken)
{
    for (const QString &payload : _buildArtistQueryPayloads(id, name)) {
        try {
            const Json answer = co_await _openApiGet(kArtistAlbumsPath, accessToken, payload, true);
            const QList<NetEaseCard> cards = _parseArtistAlbumCardsFromResponse(answer, name);
            if (!cards.isEmpty())
                co_return cards;
        } catch (...) {
            // The next shape of the query.
        }
    }
    try {
        co_return co_await _searchAlbums(name, kArtistPage, 0);
    } catch (...) {
        co_return {};
    }
}

QCoro::Task<NetEaseArtistDetail> NetEaseArtistCatalog::_getArtistDetail(QString id, QString name, QString coverUrl)
{
    QString artistId = id.trimmed();
    QString artistName = name.trimmed();
    if (artistName.isEmpty())
        artistName = _s().neteaseArtistLabel();
    const QString cover = coverUrl.trimmed();
    try {
        const QString token = co_await _resolveMusicAccessToken();
        // The id is looked up before the fetches, since both put it into their first requests. If
        // it stays empty they work from the name.
        if (artistId.isEmpty())
            artistId = co_await _resolveArtistIdBySearch(artistName);
        NetEaseArtistDetail detail;
        detail.id = artistId;
        detail.name = artistName;
        detail.songs = co_await _fetchArtistSongs(artistId, artistName, 0, token);
        detail.albums = co_await _fetchArtistAlbums(artistId, artistName, token);
        detail.coverUrl = cover;
        // The caller's cover comes first, then the first album's, then the first song's.
        if (detail.coverUrl.isEmpty() && !detail.albums.isEmpty())
            detail.coverUrl = detail.albums.first().coverUrl.trimmed();
        if (detail.coverUrl.isEmpty() && !detail.songs.isEmpty())
            detail.coverUrl = detail.songs.first().coverUrl.trimmed();
        detail.description = _buildArtistDescriptionFallback(int(detail.albums.size()), artistName, int(detail.songs.size()));
        co_return detail;
    } catch (...) {
        NetEaseHomeSupport::logFailure(QStringLiteral("artist detail"));
        throw;
    }
}

// A missing id is not looked up here, unlike in _getArtistDetail: with a blank id only the name
// queries run, and with both blank the list is empty.
QCoro::Task<QList<NetEasePlaylistSong>> NetEaseArtistCatalog::_getArtistSongs(QString id, QString name, int offset)
{
    const QString token = co_await _resolveMusicAccessToken();
    co_return co_await _fetchArtistSongs(id, name, offset, token);
}

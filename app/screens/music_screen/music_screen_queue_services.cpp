#include "screens/music_screen/music_screen_queue_services.h"

#include "data/models/third_party_music_info.h"
#include "screens/music_screen/music_screen_queue_rules.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

namespace MusicScreenQueue {

namespace {

std::optional<QString> nonBlank(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

QString firstNonBlank(std::initializer_list<QString> texts)
{
    for (const QString &text : texts) {
        const QString t = text.trimmed();
        if (!t.isEmpty())
            return t;
    }
    return QString();
}

QString decoded(const QString &value) { return _decodePlaylistPathComponent(value).trimmed(); }

} // namespace

// ---- Kugou HiFi rows.

std::optional<QString> _resolveKugouPlaylistSourceCategory(const CurrentPlaylistItem &row)
{
    static const QHash<QString, QString> table{
        {QStringLiteral("playlist"), QStringLiteral("playlist")},        {QStringLiteral("songlist"), QStringLiteral("songlist")},
        {QStringLiteral("toplist"), QStringLiteral("toplist")},          {QStringLiteral("album"), QStringLiteral("album")},
        {QStringLiteral("artist"), QStringLiteral("artist")},            {QStringLiteral("singer"), QStringLiteral("singer")},
        {QStringLiteral("category"), QStringLiteral("category")},        {QStringLiteral("favorite_song"), QStringLiteral("favorite_song")},
        {QStringLiteral("favorites"), QStringLiteral("favorites")},      {QStringLiteral("user_like"), QStringLiteral("user_like")},
        {QStringLiteral("play_list"), QStringLiteral("playlist")},       {QStringLiteral("rank"), QStringLiteral("toplist")},
        {QStringLiteral("ranklist"), QStringLiteral("toplist")},         {QStringLiteral("top_list"), QStringLiteral("toplist")},
        {QStringLiteral("favorite"), QStringLiteral("favorite_song")},   {QStringLiteral("favorite_music"), QStringLiteral("favorite_song")},
        {QStringLiteral("mine_favorite"), QStringLiteral("favorite_song")},
    };
    const auto it = table.constFind(row.sourceCategory().trimmed().toLower());
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> _resolveKugouHifiPlaylistValueSongId(const QString &value)
{
    if (value.isEmpty())
        return std::nullopt;
    static const QString prefix = QStringLiteral("external_com.velmora.kugouhifi:");
    // A collection's own path names no song.
    if (value.toLower().startsWith(prefix) && value.mid(prefix.size()).trimmed().toLower().startsWith(QLatin1String("collection:")))
        return std::nullopt;
    return _resolveKugouHifiSongIdFromRaw(value);
}

std::optional<QString> _resolveKugouHifiPlaylistItemSongId(const CurrentPlaylistItem &row)
{
    const std::optional<QString> k = _resolveKugouPlaylistSourceCategory(row);
    const std::optional<QString> s = nonBlank(row.sourceId());
    for (const QString &value : {row.musicPath(), row.platformURL()}) {
        const std::optional<QString> v = _resolveKugouHifiPlaylistValueSongId(value);
        if (!v || v->isEmpty())
            continue;
        // With a source context, the source's own id is no song id.
        if (k && s && *v == *s)
            continue;
        return v;
    }
    if (!k && s)
        return _resolveKugouHifiPlaylistValueSongId(*s);
    return std::nullopt;
}

bool _isKugouHifiPlaylistItem(const CurrentPlaylistItem &row, const QString &controlSource, const ThirdPartyMusicInfo *info)
{
    if (controlSource == kKugouHifiPackage || _resolveManagedPlaylistSourceFromValue(row.musicPath()) == kKugouHifiPackage
        || _resolveManagedPlaylistSourceFromValue(row.platformURL()) == kKugouHifiPackage)
        return true;
    return _isKugouHifiInfo(info) && _resolveKugouHifiPlaylistItemSongId(row).has_value();
}

KugouDeviceTrack _buildKugouPlaylistTrack(const CurrentPlaylistItem &row, const QString &songId)
{
    KugouDeviceTrack track;
    track.id = songId;
    track.title = firstNonBlank({rowTitle(row), songId});
    track.artist = row.artist().trimmed();
    track.album = firstNonBlank({row.album(), row.sourceTitle()});
    track.coverUrl = firstNonBlank({row.coverArt(), row.sourceCoverUrl()});
    track.resourceType = QStringLiteral("song");
    track.qualityLabel = row.format().trimmed();
    track.duration = row.duration() >= 1 ? row.duration() : 0;
    return track;
}

bool _isSameKugouPlaylistQueueItem(const CurrentPlaylistItem &a, const CurrentPlaylistItem &b, const QString &idA, const QString &idB)
{
    if ((a.id() >= 1 && a.id() == b.id()) || (a.trackId() >= 1 && a.trackId() == b.trackId())
        || (a.playOrder() >= 1 && a.playOrder() == b.playOrder()) || _playlistItemStableKey(a) == _playlistItemStableKey(b))
        return true;
    if (idA != idB)
        return false;
    const std::optional<QString> ta = nonBlank(rowTitle(a));
    const std::optional<QString> tb = nonBlank(rowTitle(b));
    return ta == tb;
}

KugouPlaybackQueue _buildKugouPlaylistPlaybackQueue(const QList<CurrentPlaylistItem> &rows, const CurrentPlaylistItem &row,
                                                    const QString &songId, const KugouDeviceTrack &track)
{
    KugouPlaybackQueue queue;
    std::optional<int> start;
    for (const CurrentPlaylistItem &other : rows) {
        // A row of another app can carry a plain number too; it is no Kugou song.
        const QString source = _resolvePlaylistItemControlSource(other);
        if (!source.isEmpty() && source != kKugouHifiPackage)
            continue;
        const std::optional<QString> id = _resolveKugouHifiPlaylistItemSongId(other);
        if (!id)
            continue;
        if (!start && _isSameKugouPlaylistQueueItem(other, row, *id, songId))
            start = int(queue.tracks.size());
        queue.tracks.append(_buildKugouPlaylistTrack(other, *id));
    }
    if (queue.tracks.isEmpty()) {
        queue.tracks = {track};
        queue.start = 0;
        return queue;
    }
    if (!start) {
        for (int i = 0; i < queue.tracks.size(); ++i) {
            if (queue.tracks.at(i).id.trimmed() == songId) {
                start = i;
                break;
            }
        }
    }
    if (!start) {
        queue.tracks.prepend(track);
        start = 0;
    }
    queue.start = *start;
    return queue;
}

std::optional<QString> _resolveKugouPlaylistSourceId(const CurrentPlaylistItem &row, const QString &songId)
{
    if (!_resolveKugouPlaylistSourceCategory(row))
        return std::nullopt;
    const std::optional<QString> s = nonBlank(row.sourceId());
    if (!s || *s == songId)
        return std::nullopt;
    return s;
}

KugouDeviceCard _buildKugouPlaylistPlaybackCard(const CurrentPlaylistItem &row, const KugouDeviceTrack &track, const QString &songId)
{
    const std::optional<QString> k = _resolveKugouPlaylistSourceCategory(row);
    const std::optional<QString> s = _resolveKugouPlaylistSourceId(row, songId);
    if (!k || !s)
        return KugouDeviceCard::forSong(track);
    KugouDeviceCard card;
    card.id = *s;
    card.title = firstNonBlank({row.sourceTitle(), row.album(), track.title});
    card.resourceType = *k;
    card.category = *k;
    card.subtitle = firstNonBlank({row.sourceSubtitle(), track.artist});
    card.imageUrl = firstNonBlank({row.sourceCoverUrl(), track.coverUrl});
    card.artist = track.artist;
    if (*k == QLatin1String("playlist") || *k == QLatin1String("songlist") || *k == QLatin1String("toplist"))
        card.extPlaylistId = *s;
    if (*k == QLatin1String("album"))
        card.extAlbumId = *s;
    if (*k == QLatin1String("artist") || *k == QLatin1String("singer"))
        card.extSingerId = *s;
    if (*k == QLatin1String("category"))
        card.extCategoryId = *s;
    card.extSongId = songId;
    return card;
}

KugouDeviceSource _buildKugouPlaylistPlaybackSource(const CurrentPlaylistItem &row, const KugouDeviceTrack &track, const QString &songId)
{
    const std::optional<QString> k = _resolveKugouPlaylistSourceCategory(row);
    const std::optional<QString> s = _resolveKugouPlaylistSourceId(row, songId);
    KugouDeviceSource source;
    source.type = k && s ? *k : QStringLiteral("song");
    source.id = k && s ? *s : songId;
    source.name = firstNonBlank({row.sourceTitle(), row.album(), track.title});
    return source;
}

// ---- Cloud-music rows.

const QStringList kNetEaseSongIdKeys{QStringLiteral("songId"),         QStringLiteral("song_id"),         QStringLiteral("songid"),
                                     QStringLiteral("extSongId"),      QStringLiteral("ext_song_id"),     QStringLiteral("mediaId"),
                                     QStringLiteral("media_id"),       QStringLiteral("playingTrackId"),  QStringLiteral("playing_track_id"),
                                     QStringLiteral("id")};
const QStringList kNetEaseSourceIdKeys{QStringLiteral("sourceId"),   QStringLiteral("source_id"),   QStringLiteral("sourceResourceId"),
                                       QStringLiteral("source_resource_id"), QStringLiteral("resourceId"), QStringLiteral("resource_id"),
                                       QStringLiteral("playlistId"), QStringLiteral("playlist_id"), QStringLiteral("albumId"),
                                       QStringLiteral("album_id"),   QStringLiteral("artistId"),    QStringLiteral("artist_id"),
                                       QStringLiteral("toplistId"),  QStringLiteral("toplist_id")};
const QStringList kNetEaseSourceCategoryKeys{QStringLiteral("sourceCategory"),     QStringLiteral("source_category"),
                                             QStringLiteral("sourceResourceType"), QStringLiteral("source_resource_type"),
                                             QStringLiteral("sourceType"),         QStringLiteral("source_type")};
const QStringList kNetEaseTrackKeys{QStringLiteral("track"), QStringLiteral("trackId"), QStringLiteral("track_id")};

std::optional<QString> _readNetEaseValueByKeys(const QString &value, const QStringList &keys)
{
    const QString v = decoded(value);
    if (v.isEmpty())
        return std::nullopt;
    const QUrl url(v, QUrl::StrictMode);
    if (url.isValid() && url.hasQuery()) {
        const QUrlQuery query(url);
        for (const QString &key : keys) {
            const QString found = query.queryItemValue(key, QUrl::FullyDecoded).trimmed();
            if (!found.isEmpty())
                return found;
        }
    }
    // One compiled pattern per key list, as the same lists are read for every row.
    static QHash<QString, QList<QRegularExpression>> compiled;
    const QString listKey = keys.join(u',');
    auto it = compiled.find(listKey);
    if (it == compiled.end()) {
        QList<QRegularExpression> patterns;
        for (const QString &key : keys)
            patterns.append(QRegularExpression(QStringLiteral("(?:^|[?&#;])") + QRegularExpression::escape(key) + QStringLiteral("=([^?&#;]+)"),
                                               QRegularExpression::CaseInsensitiveOption));
        it = compiled.insert(listKey, patterns);
    }
    for (const QRegularExpression &pattern : *it) {
        const QRegularExpressionMatch m = pattern.match(v);
        if (!m.hasMatch())
            continue;
        const QString found = _decodePlaylistPathComponent(m.captured(1)).trimmed();
        if (!found.isEmpty())
            return found;
    }
    return std::nullopt;
}

std::optional<QString> _resolveNetEaseTrackPrefixSourceId(const QString &value)
{
    static const QRegularExpression marker(QStringLiteral("[#?&](?:track|trackId|track_id)="), QRegularExpression::CaseInsensitiveOption);
    const QString v = decoded(value);
    const QRegularExpressionMatch m = marker.match(v);
    if (!m.hasMatch())
        return std::nullopt;
    return _resolveCloudMusicSongIdFromRaw(v.left(m.capturedStart()));
}

std::optional<QString> _resolveNetEaseTrackValueSongId(const QString &value)
{
    const std::optional<QString> prefix = _resolveNetEaseTrackPrefixSourceId(value);
    if (!prefix)
        return std::nullopt;
    const std::optional<QString> track = _readNetEaseValueByKeys(value, kNetEaseTrackKeys);
    if (!track || *track == *prefix || !_isCloudMusicSongIdCandidate(*track))
        return std::nullopt;
    return track;
}

bool _containsNetEaseSourceIdOnly(const QString &value)
{
    static const QRegularExpression sourceKey(
        QStringLiteral("(?:^|[?&#;])(?:sourceid|source_id|sourceresourceid|source_resource_id|resourceid|resource_id|playlistid|"
                       "playlist_id|albumid|album_id|artistid|artist_id|toplistid|toplist_id)="),
        QRegularExpression::CaseInsensitiveOption);
    const QString v = decoded(value);
    if (!sourceKey.match(v).hasMatch())
        return false;
    static const QStringList songKeysButId = [] {
        QStringList keys = kNetEaseSongIdKeys;
        keys.removeAll(QStringLiteral("id"));
        return keys;
    }();
    return !_readNetEaseValueByKeys(v, songKeysButId);
}

bool _isCloudMusicExternalPlaylistPath(const QString &value)
{
    return decoded(value).toLower().startsWith(QLatin1String("external_com.velmora.vlmcloudmusic:"));
}

std::optional<QString> _resolveNetEaseSongIdFromPlaylistValue(const QString &value)
{
    const QString v = decoded(value);
    if (const std::optional<QString> byKey = _readNetEaseValueByKeys(v, kNetEaseSongIdKeys); byKey && _isCloudMusicSongIdCandidate(*byKey))
        return byKey;
    if (v.isEmpty())
        return std::nullopt;
    if (const std::optional<QString> track = _resolveNetEaseTrackValueSongId(v))
        return track;
    if (!_containsNetEaseSourceIdOnly(v) && !_isCloudMusicExternalPlaylistPath(v))
        return _resolveCloudMusicSongIdFromRaw(v);
    return std::nullopt;
}

bool _hasNetEaseSourceContext(const CurrentPlaylistItem &row)
{
    return !row.sourceCategory().trimmed().isEmpty() || !row.sourceTitle().trimmed().isEmpty()
           || !row.sourceSubtitle().trimmed().isEmpty() || !row.sourceCoverUrl().trimmed().isEmpty();
}

std::optional<QString> _resolveNetEasePlaylistItemSongId(const CurrentPlaylistItem &row)
{
    const std::optional<QString> s0 = nonBlank(row.sourceId());
    const bool context = _hasNetEaseSourceContext(row);
    for (const QString &value : {row.musicPath(), row.platformURL()}) {
        const std::optional<QString> id = _resolveNetEaseSongIdFromPlaylistValue(value);
        if (!id || id->isEmpty())
            continue;
        if (context && s0 && *id == *s0)
            continue;
        return id;
    }
    return std::nullopt;
}

bool _isNetEasePlaylistItem(const CurrentPlaylistItem &row, const QString &controlSource, const ThirdPartyMusicInfo *info)
{
    if (controlSource == kCloudMusicPackage || _resolveManagedPlaylistSourceFromValue(row.musicPath()) == kCloudMusicPackage
        || _resolveManagedPlaylistSourceFromValue(row.platformURL()) == kCloudMusicPackage)
        return true;
    return _resolveCurrentExternalPlaylistSource(info) == kCloudMusicPackage && _resolveNetEasePlaylistItemSongId(row).has_value();
}

std::optional<QString> _resolveNetEasePlaylistSourceId(const CurrentPlaylistItem &row, const QString &songId)
{
    if (const std::optional<QString> s = nonBlank(row.sourceId()); s && *s != songId)
        return s;
    for (const QString &value : {row.musicPath(), row.platformURL()}) {
        if (const std::optional<QString> byKey = _readNetEaseValueByKeys(value, kNetEaseSourceIdKeys); byKey && *byKey != songId)
            return byKey;
        if (const std::optional<QString> prefix = _resolveNetEaseTrackPrefixSourceId(value); prefix && *prefix != songId)
            return prefix;
    }
    return std::nullopt;
}

std::optional<QString> _normalizeNetEaseSingleSourceCategory(const QString &category)
{
    const QString c = category.trimmed().toLower();
    if (c.isEmpty() || c == QLatin1String("song"))
        return std::nullopt;
    if (c == QLatin1String("play_list") || c == QLatin1String("songlist") || c == QLatin1String("song_list"))
        return QStringLiteral("playlist");
    if (c == QLatin1String("singer") || c == QLatin1String("singerid"))
        return QStringLiteral("artist");
    if (c == QLatin1String("rank") || c == QLatin1String("ranking"))
        return QStringLiteral("toplist");
    static const QStringList kept{QStringLiteral("playlist"),       QStringLiteral("album"),           QStringLiteral("artist"),
                                  QStringLiteral("toplist"),        QStringLiteral("daily_recommend"), QStringLiteral("favorite_music"),
                                  QStringLiteral("recently_played"), QStringLiteral("hires"),          QStringLiteral("surround_sound"),
                                  QStringLiteral("master_quality"), QStringLiteral("high_def_audio")};
    if (kept.contains(c))
        return c;
    return std::nullopt;
}

std::optional<QString> _resolveNetEasePlaylistSourceCategory(const CurrentPlaylistItem &row)
{
    if (const std::optional<QString> k = _normalizeNetEaseSingleSourceCategory(row.sourceCategory()))
        return k;
    for (const QString &value : {row.musicPath(), row.platformURL()}) {
        if (const std::optional<QString> raw = _readNetEaseValueByKeys(value, kNetEaseSourceCategoryKeys)) {
            if (const std::optional<QString> k = _normalizeNetEaseSingleSourceCategory(*raw))
                return k;
        }
    }
    return std::nullopt;
}

NetEaseCard _buildNetEasePlaylistCard(const CurrentPlaylistItem &row, const QString &songId,
                                      const std::optional<QString> &sourceCategory)
{
    NetEaseCard card;
    card.id = songId;
    card.extSongId = songId;
    card.title = firstNonBlank({rowTitle(row), songId});
    card.subtitle = nonBlank(row.artist());
    card.artist = card.subtitle;
    card.coverUrl = row.coverArt().trimmed();
    card.resourceType = QStringLiteral("song");
    card.category = sourceCategory;
    return card;
}

} // namespace MusicScreenQueue

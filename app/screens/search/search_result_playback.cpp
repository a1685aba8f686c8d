/*
 * Turns a list of search results into the play queue of one source and works out the id each song
 * goes by there. The queue builders each hand an id function and an entry maker to uniqueSongs,
 * which walks the songs in order and keeps the first one for each id. An empty string is how an id
 * function says that a song has no id, and such a song does not reach the queue. No state is kept
 * between calls, so the result depends on the songs passed in alone.
 */
#include "screens/search/search_result_playback.h"
#include "kit/widgets/music/song_list_model.h"

#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

namespace SearchResultPlayback {

namespace {

// A missing value and one of nothing but spaces both come out empty, so callers need only one
// isEmpty test.
QString trimmedText(const std::optional<QString> &value) { return value.value_or(QString()).trimmed(); }

QString trackIdText(const MusicModel &song)
{
    const std::optional<qint64> id = song.trackId();
    return id ? QString::number(*id) : QString();
}

// The text is tested without trimming, so the replacement is used for a missing or empty value,
// while spaces count as text.
QString orUnknown(const std::optional<QString> &value, const QString &unknown)
{
    const QString text = value.value_or(QString());
    return text.isEmpty() ? unknown : text;
}

// Each song once, under the id idOf gives it, made into a queue entry by make; a song without an
// id is left out, and the queue stops at `most` entries when a limit is given.
template <typename Entry, typename IdOf, typename Make>
QList<Entry> uniqueSongs(const QList<MusicModel> &songs, IdOf idOf, Make make, qsizetype most = -1)
{
    QList<Entry> queue;
    QSet<QString> taken;
    for (const MusicModel &song : songs) {
        // With the default of -1 this is never true and the queue has no limit. The test counts
        // entries made, not songs looked at.
        if (queue.size() == most)
            break;
        const QString id = idOf(song);
        if (id.isEmpty() || taken.contains(id))
            continue;
        // The id goes on to make as well, so an entry carries exactly the text that was compared
        // for duplicates.
        taken.insert(id);
        queue.append(make(song, id));
    }
    return queue;
}

} // namespace

// The song's own ids win over its path. A path is read in two forms: kKugouPathPrefix followed by
// 123 gives 123, and a kugouhifi address with the query songId=123 gives 123 too.
QString _resolveKugouHifiSongId(const MusicModel &song)
{
    if (const QString id = trimmedText(song.musicId()); !id.isEmpty())
        return id;
    if (const QString id = trackIdText(song).trimmed(); !id.isEmpty())
        return id;
    const QString path = song.path().trimmed();
    if (path.startsWith(kKugouPathPrefix))
        return path.mid(kKugouPathPrefix.size()).trimmed();
    if (path.startsWith(QLatin1String("kugouhifi://"))) {
        const QUrl url(path);
        if (!url.isValid())
            return QString();
        // Full decoding turns percent sequences back into plain characters. An address without
        // songId gives an empty string here.
        return QUrlQuery(url).queryItemValue(QStringLiteral("songId"), QUrl::FullyDecoded).trimmed();
    }
    return QString();
}

// The path is not consulted, so a song with neither a music id nor a track id stays out of the
// queue.
QString _resolveNeteaseSongId(const MusicModel &song)
{
    if (const QString id = trimmedText(song.musicId()); !id.isEmpty())
        return id;
    return trackIdText(song).trimmed();
}

// Unlike the other id functions, this one asks the addresses first and the stored ids after them.
// The keys are tried in the order written, so a query of id=100&i=200 gives 200.
QString _resolveAppleMusicSongId(const MusicModel &song)
{
    for (const QString &text : {song.path().trimmed(), trimmedText(song.platformURL())}) {
        const QUrl url(text);
        if (text.isEmpty() || !url.isValid())
            continue;
        const QUrlQuery query(url);
        for (const QString &key : {QStringLiteral("i"), QStringLiteral("songId"), QStringLiteral("song_id"), QStringLiteral("id")}) {
            if (!query.hasQueryItem(key))
                continue;
            const QString value = query.queryItemValue(key, QUrl::FullyDecoded).trimmed();
            if (!value.isEmpty())
                return value;
            // The first key present settles the matter for this address: if its value is blank,
            // the later keys are skipped and the next address is tried.
            break;
        }
    }
    if (const QString id = trimmedText(song.musicId()); !id.isEmpty())
        return id;
    if (const QString id = trackIdText(song); !id.isEmpty())
        return id;
    const QString path = song.path().trimmed();
    if (path.isEmpty())
        return QString();
    // Last resort: the final segment of the path, so /album/name/123 gives 123. A path without a
    // usable segment is returned whole.
    const QUrl url(path);
    if (url.isValid()) {
        const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!segments.isEmpty() && !segments.last().trimmed().isEmpty())
            return segments.last().trimmed();
    }
    return path;
}

QString _resolveAppleMusicTargetUrl(const MusicModel &song)
{
    for (const QString &text : {song.path().trimmed(), trimmedText(song.platformURL())}) {
        const QUrl url(text);
        // QUrl also accepts relative text such as a bare number as valid, hence the tests for
        // scheme and host. The trimmed text is returned as it was, not as QUrl would write it.
        if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) && !url.host().isEmpty())
            return text;
    }
    return QString();
}

QList<MusicModel> _buildLocalSearchQueue(const QList<MusicModel> &songs)
{
    // A song with a path always has a playback identity.
    auto identity = [](const MusicModel &song) { return song.path().trimmed().isEmpty() ? QString() : song.playbackIdentity(); };
    // The identity serves only to find duplicates; the entry is the song itself.
    return uniqueSongs<MusicModel>(songs, identity, [](const MusicModel &song, const QString &) { return song; });
}

QList<KugouDeviceTrack> _buildKugouHifiSearchQueue(const QList<MusicModel> &songs)
{
    return uniqueSongs<KugouDeviceTrack>(songs, _resolveKugouHifiSongId, [](const MusicModel &song, const QString &id) {
        KugouDeviceTrack track;
        track.id = id;
        track.title = songTitleOrName(song);
        track.artist = orUnknown(song.artist(), QStringLiteral("未知艺术家"));
        track.album = orUnknown(song.album(), QStringLiteral("未知专辑"));
        track.coverUrl = trimmedText(song.coverArt());
        track.resourceType = QStringLiteral("song");
        track.qualityLabel = trimmedText(song.format());
        track.duration = song.duration().value_or(0);
        return track;
    });
}

QList<NetEaseCard> _buildNeteaseSearchQueue(const QList<MusicModel> &songs)
{
    return uniqueSongs<NetEaseCard>(songs, _resolveNeteaseSongId, [](const MusicModel &song, const QString &id) {
        NetEaseCard card;
        card.id = id;
        card.extSongId = id;
        card.title = songTitleOrName(song);
        const QString artist = orUnknown(song.artist(), QStringLiteral("未知艺术家"));
        card.subtitle = artist;
        card.artist = artist;
        card.coverUrl = trimmedText(song.coverArt());
        card.resourceType = QStringLiteral("song");
        return card;
    });
}

QList<AppleMusicTrack> _buildAppleMusicSearchQueue(const QList<MusicModel> &songs)
{
    auto entryOf = [](const MusicModel &song, const QString &id) {
        AppleMusicTrack track;
        track.id = id;
        track.playableSongId = id;
        track.type = QStringLiteral("songs");
        track.title = songTitleOrName(song);
        track.artistName = orUnknown(song.artist(), QStringLiteral("未知艺术家"));
        track.subtitle = track.artistName;
        track.albumName = orUnknown(song.album(), QStringLiteral("未知专辑"));
        track.artworkUrl = trimmedText(song.coverArt());
        track.targetUrl = _resolveAppleMusicTargetUrl(song);
        track.durationText = song.formattedDuration();
        track.durationMs = song.duration().value_or(0);
        return track;
    };
    // The limit applies to entries: twelve songs of which three have no id give nine tracks, not
    // seven.
    return uniqueSongs<AppleMusicTrack>(songs, _resolveAppleMusicSongId, entryOf, 10);
}

} // namespace SearchResultPlayback

#include "kugoumusic/presentation/pages/kugou_search_results.h"

#include "kit/widgets/common/artwork_resolver.h"
#include "kugoumusic/presentation/pages/kugou_mine_lists.h"
#include "providers/mark_rules.h"
#include "providers/playback_mark.h"
#include "providers/playback_marks.h"

#include "core/utils/error_text.h"
#include "kugoumusic/data/services/kugou_value_rules.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

namespace KugouSearchRules {

namespace {

using KugouMineLists::joinNonEmpty;

QString countPart(qint64 count) { return count >= 1 ? QString::number(count) + QStringLiteral("首歌曲") : QString(); }

QString singerOr(const QString &name) { return name.trimmed().isEmpty() ? QStringLiteral("未知歌手") : name.trimmed(); }

// A result of the type: its title the name ("-" when blank), its id the one given or else one
// made from the prefix and the title.
KugouSearchResultItem resultItem(KugouSearchResultType type, const QString &name, const QString &subtitle, const QString &imageUrl,
                                 const QString &id, const QString &idPrefix)
{
    KugouSearchResultItem item;
    item.type = type;
    item.title = name.trimmed().isEmpty() ? QStringLiteral("-") : name.trimmed();
    item.subtitle = subtitle;
    item.imageUrl = imageUrl;
    item.id = id.trimmed().isEmpty() ? placeholderId(idPrefix, item.title) : id.trimmed();
    return item;
}

QString badge(const QString &label) { return KugouValueRules::_normalizeQualityLabel(label, KugouValueRules::QualityLabelMode::list); }

} // namespace

quint32 stableHash(const QString &text) { return ArtworkResolver::stableHash(text); }

QString placeholderId(const QString &prefix, const QString &title) { return prefix + QString::number(stableHash(title)); }

KugouSearchResultItem mapSong(const KugouSong &song)
{
    KugouSearchResultItem item =
        resultItem(KugouSearchResultType::song, song.songName, joinNonEmpty({QStringLiteral("歌曲"), singerOr(song.singerName)}),
                   song.coverUrl, song.songId, QStringLiteral("song_"));
    item.qualityLabel = badge(song.qualityLabel);
    item.song = song;
    return item;
}

KugouSearchResultItem mapAlbum(const KugouSearchAlbum &album)
{
    KugouSearchResultItem item = resultItem(KugouSearchResultType::album, album.albumName,
                                            joinNonEmpty({QStringLiteral("专辑"), singerOr(album.singerName), countPart(album.songCount)}),
                                            album.coverUrl, album.albumId, QStringLiteral("album_"));
    item.qualityLabel = badge(album.qualityLabel);
    item.album = album;
    return item;
}

KugouSearchResultItem mapPlaylist(const KugouSearchPlaylist &playlist)
{
    KugouSearchResultItem item = resultItem(KugouSearchResultType::playlist, playlist.playlistName,
                                            joinNonEmpty({QStringLiteral("歌单"), playlist.authorName, countPart(playlist.songCount)}),
                                            playlist.coverUrl, playlist.playlistId, QStringLiteral("playlist_"));
    item.playlist = playlist;
    return item;
}

KugouSearchResultItem mapSinger(const KugouSearchSinger &singer)
{
    KugouSearchResultItem item =
        resultItem(KugouSearchResultType::singer, singer.singerName,
                   joinNonEmpty({QStringLiteral("歌手"), singer.shortIntro.trimmed().isEmpty() ? singer.intro : singer.shortIntro}),
                   singer.avatarUrl, singer.singerId, QStringLiteral("singer_"));
    item.singer = singer;
    return item;
}

void appendCompositeSection(QList<KugouSearchListItem> &rows, const QString &label, const QList<KugouSearchResultItem> &results,
                            KugouSearchResultType type)
{
    if (results.isEmpty())
        return;
    for (int i = 0; i < results.size() && i < kCompositeSectionSize; ++i)
        rows << KugouSearchListItem::ofResult(results.at(i));
    if (results.size() > kCompositeSectionSize)
        rows << KugouSearchListItem::ofMore(type, label);
}

KugouSearchPageResult compositePage(const KugouSearchCompositePayload &composite, const QList<KugouSearchSinger> &singers)
{
    QList<KugouSearchResultItem> songs, albums, playlists, singerRows;
    for (const auto &s : composite.songs)
        songs << mapSong(s);
    for (const auto &a : composite.albums)
        albums << mapAlbum(a);
    for (const auto &p : composite.playlists)
        playlists << mapPlaylist(p);
    for (const auto &s : singers)
        singerRows << mapSinger(s);
    KugouSearchPageResult page;
    appendCompositeSection(page.items, moreLabel(KugouSearchResultType::song), songs, KugouSearchResultType::song);
    appendCompositeSection(page.items, moreLabel(KugouSearchResultType::album), albums, KugouSearchResultType::album);
    appendCompositeSection(page.items, moreLabel(KugouSearchResultType::playlist), playlists, KugouSearchResultType::playlist);
    appendCompositeSection(page.items, moreLabel(KugouSearchResultType::singer), singerRows, KugouSearchResultType::singer);
    return page;
}

bool tabPageHasMore(int page, qint64 total, qint64 rawReturned)
{
    if (total > 0)
        return qint64(page) * kPageSize < total;
    return rawReturned >= kPageSize;
}

QString moreLabel(KugouSearchResultType type)
{
    switch (type) {
    case KugouSearchResultType::song: return QStringLiteral("查看更多歌曲");
    case KugouSearchResultType::album: return QStringLiteral("查看更多专辑");
    case KugouSearchResultType::playlist: return QStringLiteral("查看更多歌单");
    case KugouSearchResultType::singer: return QStringLiteral("查看更多歌手");
    }
    return QString();
}

KugouSearchTab tabForType(KugouSearchResultType type)
{
    switch (type) {
    case KugouSearchResultType::song: return KugouSearchTab::songs;
    case KugouSearchResultType::album: return KugouSearchTab::albums;
    case KugouSearchResultType::playlist: return KugouSearchTab::playlists;
    case KugouSearchResultType::singer: return KugouSearchTab::singers;
    }
    return KugouSearchTab::composite;
}

QString typeName(KugouSearchResultType type)
{
    switch (type) {
    case KugouSearchResultType::song: return QStringLiteral("song");
    case KugouSearchResultType::album: return QStringLiteral("album");
    case KugouSearchResultType::playlist: return QStringLiteral("playlist");
    case KugouSearchResultType::singer: return QStringLiteral("singer");
    }
    return QString();
}

QString tabLogLabel(KugouSearchTab tab)
{
    switch (tab) {
    case KugouSearchTab::composite: return QStringLiteral("综合");
    case KugouSearchTab::songs: return QStringLiteral("歌曲");
    case KugouSearchTab::albums: return QStringLiteral("专辑");
    case KugouSearchTab::playlists: return QStringLiteral("歌单");
    case KugouSearchTab::singers: return QStringLiteral("歌手");
    }
    return QString();
}

QString tabUrl(KugouSearchTab tab)
{
    switch (tab) {
    case KugouSearchTab::composite: return QStringLiteral("/search/composite");
    case KugouSearchTab::songs: return QStringLiteral("/search/song");
    case KugouSearchTab::albums: return QStringLiteral("/search/album");
    case KugouSearchTab::playlists: return QStringLiteral("/search/playlist");
    case KugouSearchTab::singers: return QStringLiteral("/search/singer");
    }
    return QString();
}

KugouBiElement tabElement(KugouSearchTab tab)
{
    switch (tab) {
    case KugouSearchTab::composite: return KugouBiElements::comprehensive;
    case KugouSearchTab::songs: return KugouBiElements::song;
    case KugouSearchTab::albums: return KugouBiElements::album;
    case KugouSearchTab::playlists: return KugouBiElements::playlist;
    case KugouSearchTab::singers: return KugouBiElements::singer;
    }
    return KugouBiElements::none;
}

KugouBiElement typeElement(KugouSearchResultType type) { return tabElement(tabForType(type)); }

QString normalizeError(const QString &textForm, const QString &fallback)
{
    static const QRegularExpression prefix(QStringLiteral("^\\s*[A-Za-z_][A-Za-z0-9_]*(Exception|Error):\\s*"));
    QString text = textForm;
    text.remove(prefix);
    text = text.trimmed();
    return text.isEmpty() ? fallback : text;
}

QString normalizeError(std::exception_ptr error, const QString &fallback)
{
    return error ? normalizeError(errorText(error), fallback) : fallback;
}

QString normalizeError(const ServiceFailure &failure, const QString &fallback) { return normalizeError(failure.message, fallback); }

QList<KugouHighlightSpan> highlightText(const QString &hint, const QString &query)
{
    if (query.isEmpty())
        return {KugouHighlightSpan{hint, false}};
    QList<KugouHighlightSpan> spans;
    qsizetype from = 0;
    while (from <= hint.size()) {
        const qsizetype at = hint.indexOf(query, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        if (at > from)
            spans << KugouHighlightSpan{hint.mid(from, at - from), false};
        spans << KugouHighlightSpan{hint.mid(at, query.size()), true};
        from = at + query.size();
    }
    if (from < hint.size())
        spans << KugouHighlightSpan{hint.mid(from), false};
    if (spans.isEmpty())
        spans << KugouHighlightSpan{hint, false};
    return spans;
}

QStringList parseHistory(const QString &stored)
{
    QStringList out;
    for (const QString &part : stored.split(kHistorySeparator)) {
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty())
            continue;
        out << trimmed;
        if (out.size() == kHistoryLimit)
            break;
    }
    return out;
}

QStringList pushHistory(const QStringList &history, const QString &keyword)
{
    const QString text = keyword.trimmed();
    if (text.isEmpty())
        return history;
    const QString lower = text.toLower();
    QStringList out{text};
    for (const QString &entry : history) {
        if (out.size() == kHistoryLimit)
            break;
        if (entry.toLower() != lower)
            out << entry;
    }
    return out;
}

QString joinHistory(const QStringList &history) { return history.join(kHistorySeparator); }

QString searchResultLogId(const KugouSearchListItem &item)
{
    if (!item.result || item.result->id.trimmed().isEmpty())
        return QString();
    return typeName(item.result->type) + QLatin1Char(':') + item.result->id.trimmed();
}

QString pageDataLine(KugouSearchTab tab, const QString &keyword, const QString &requestId, int page, const KugouSearchPageResult &result,
                     const QList<KugouSearchListItem> &shownBefore, bool firstPage, bool hasMore)
{
    const qsizetype returned = result.items.size();
    const qsizetype before = firstPage ? 0 : shownBefore.size();
    const qsizetype after = firstPage ? returned : before + returned;
    QStringList ids;
    QHash<QString, int> counts;
    QStringList order;
    for (const auto &item : result.items) {
        const QString id = searchResultLogId(item);
        if (id.isEmpty())
            continue;
        ids << id;
        if (counts[id]++ == 0)
            order << id;
    }
    QStringList duplicates;
    for (const QString &id : order)
        if (counts.value(id) > 1)
            duplicates << id + QLatin1Char('x') + QString::number(counts.value(id));
    QStringList overlap;
    if (!firstPage) {
        QSet<QString> previous;
        for (const auto &item : shownBefore)
            previous.insert(searchResultLogId(item));
        for (const QString &id : order)
            if (previous.contains(id))
                overlap << id;
    }
    return QStringLiteral("[KugouSearch][PageData] tab=") + tabLogLabel(tab) + QStringLiteral(", keyword=") + keyword
        + QStringLiteral(", requestId=") + requestId + QStringLiteral(", page=") + QString::number(page)
        + QStringLiteral(", requestedSize=") + QString::number(kPageSize) + QStringLiteral(", rawReturned=")
        + QString::number(result.rawReturned) + QStringLiteral(", returned=") + QString::number(returned) + QStringLiteral(", total=")
        + QString::number(result.total) + QStringLiteral(", before=") + QString::number(before) + QStringLiteral(", after=")
        + QString::number(after) + QStringLiteral(", hasMore=") + (hasMore ? QStringLiteral("true") : QStringLiteral("false"))
        + QStringLiteral(", ids=") + ids.join(QLatin1Char('|')) + QStringLiteral(", duplicatesInPage=") + duplicates.join(QLatin1Char('|'))
        + QStringLiteral(", overlapPreviousPages=") + overlap.join(QLatin1Char('|'));
}

KugouBiSearchResultIds searchIds(const QList<KugouSearchListItem> &rows)
{
    KugouBiSearchResultIds ids;
    for (const auto &row : rows) {
        if (!row.result)
            continue;
        ++ids.num;
        switch (row.result->type) {
        case KugouSearchResultType::song: ids.songIds << row.result->id; break;
        case KugouSearchResultType::album: ids.albumIds << row.result->id; break;
        case KugouSearchResultType::playlist: ids.playlistIds << row.result->id; break;
        case KugouSearchResultType::singer: ids.singerIds << row.result->id; break;
        }
    }
    return ids;
}

RowMarks rowMarks(const QString &songId, const QString &preparingId, const QString &currentId, bool awaiting, bool match)
{
    MarkFacts facts;
    if (!preparingId.isEmpty())
        facts.pending = MarkPending{preparingId, {}, {}, 0};
    facts.player.songId = currentId;
    facts.player.awaiting = awaiting;
    facts.player.isShown = [match](const MarkSong &) { return match; };
    const PlaybackMark mark = PlaybackMarks::decide(MarkSource::kugou, facts, {songId, {}, {}}).mark;
    return {mark == PlaybackMark::preparing, mark == PlaybackMark::playing};
}

QColor coverStartColor(const QString &id)
{
    static const quint32 colours[] = {0xFF6C86EA, 0xFFDB6FA5, 0xFF8DD3A6, 0xFF7F5C55, 0xFF74B8E5, 0xFFB7C7D9};
    return QColor::fromRgba(colours[stableHash(id) % 6]);
}

PlayQueue playQueue(const QList<KugouSearchListItem> &rows, const KugouSong &played)
{
    PlayQueue queue;
    const QString playedId = played.songId.trimmed();
    bool found = false;
    for (const auto &row : rows) {
        if (!row.result || row.result->type != KugouSearchResultType::song || !row.result->song)
            continue;
        const QString id = row.result->song->songId.trimmed();
        if (id.isEmpty())
            continue;
        if (!found && id == playedId) {
            queue.startIndex = int(queue.tracks.size());
            found = true;
        }
        queue.tracks << KugouDeviceTrack::fromSong(*row.result->song);
    }
    if (queue.tracks.isEmpty())
        queue.tracks << KugouDeviceTrack::fromSong(played);
    return queue;
}

} // namespace KugouSearchRules

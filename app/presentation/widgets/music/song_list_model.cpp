/*
 * Holds the songs of a device list and changes them row by row so that attached views can follow.
 * Readers go through data() or the bounds-checked songAt(). Writers bracket a change of the row
 * count with the matching begin and end calls; applyPage() combines overwriting, appending and
 * truncate(), and uses sameInList() to tell whether overwritten rows look different. The busy song
 * is held by identity, not by row, so the mark stays with its song when rows move.
 */
#include "presentation/widgets/music/song_list_model.h"

namespace {

QString artistOf(const MusicModel &song)
{
    const QString artist = song.artist().value_or(QString());
    return artist.isEmpty() ? QStringLiteral("未知艺术家") : artist;
}

} // namespace

QString songTitleOrName(const MusicModel &song)
{
    const QString title = song.title().value_or(QString());
    return title.isEmpty() ? song.name() : title;
}

SongListModel::SongListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int SongListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_songs.size());
}

QVariant SongListModel::data(const QModelIndex &index, int role) const
{
    const MusicModel *song = songAt(index.row());
    if (!song || !index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case TitleRole:
        return song->displayTitle();
    // An empty artist stays empty here; the unknown-artist fallback serves only the comparison in
    // sameInList().
    case ArtistRole:
        return song->artist().value_or(QString());
    case AlbumRole:
        return song->album().value_or(QString());
    case IdentityRole:
        return song->playbackIdentity();
    case FavoriteRole:
        return song->isFavorite().value_or(0) == 1;
    default:
        return {};
    }
}

// The pointer refers into m_songs and must not be kept across a change of the list.
const MusicModel *SongListModel::songAt(int row) const
{
    if (row < 0 || row >= m_songs.size())
        return nullptr;
    return &m_songs.at(row);
}

int SongListModel::indexOfIdentity(const QString &identity) const
{
    for (int i = 0; i < m_songs.size(); ++i)
        if (m_songs.at(i).playbackIdentity() == identity)
            return i;
    return -1;
}

void SongListModel::setSongs(const QList<MusicModel> &songs)
{
    beginResetModel();
    m_songs = songs;
    ++m_resets;
    endResetModel();
}

void SongListModel::replaceAll(const QList<MusicModel> &songs)
{
    truncate(0);
    appendSongs(songs);
}

bool SongListModel::sameInList(const MusicModel &a, const MusicModel &b)
{
    return a.hasSamePlaybackIdentity(b) && (a.isFavorite().value_or(0) == 1) == (b.isFavorite().value_or(0) == 1)
        && a.isCue() == b.isCue() && songTitleOrName(a) == songTitleOrName(b) && artistOf(a) == artistOf(b);
}

bool SongListModel::hasMusicListChanges(const QList<MusicModel> &before, const QList<MusicModel> &after)
{
    if (before.size() != after.size())
        return true;
    for (qsizetype i = 0; i < before.size(); ++i)
        if (!sameInList(before.at(i), after.at(i)))
            return true;
    return false;
}

// Take 450 songs. Page 1 with 200 items as the last page overwrites rows 200 to 399, end is 400,
// and rows 400 to 449 are dropped. Page 2 with 200 items starts at 400, overwrites 50 rows and
// inserts the other 150 behind them.
bool SongListModel::applyPage(int pageIndex, const QList<MusicModel> &items, bool isLastPage)
{
    const qsizetype offset = qsizetype(pageIndex) * kPageSize;
    bool changed = false;
    // A page that starts at or beyond the end goes directly behind the last row; no gap is kept
    // for pages in between.
    if (offset >= m_songs.size()) {
        if (!items.isEmpty()) {
            beginInsertRows({}, int(m_songs.size()), int(m_songs.size() + items.size() - 1));
            m_songs.append(items);
            endInsertRows();
            changed = true;
        }
    } else {
        const qsizetype overlap = std::min(m_songs.size() - offset, items.size());
        for (qsizetype n = 0; n < overlap; ++n) {
            // Once changed is true the comparison is skipped, but the songs are still stored and
            // signalled, since fields that sameInList() ignores may differ.
            changed = changed || !sameInList(m_songs.at(offset + n), items.at(n));
            m_songs[offset + n] = items.at(n);
        }
        if (overlap > 0)
            Q_EMIT dataChanged(index(int(offset)), index(int(offset + overlap - 1)));
        if (overlap < items.size()) {
            // The overlap reached the list's end: the rest goes behind it.
            beginInsertRows({}, int(m_songs.size()), int(m_songs.size() + items.size() - overlap - 1));
            for (qsizetype n = overlap; n < items.size(); ++n)
                m_songs.append(items.at(n));
            endInsertRows();
            changed = true;
        }
    }
    const qsizetype end = offset + items.size();
    // An empty last page cuts too: page 1 without items gives end = 200.
    if (isLastPage && end < m_songs.size()) {
        truncate(int(end));
        changed = true;
    }
    return changed;
}

void SongListModel::appendSongs(const QList<MusicModel> &items)
{
    if (items.isEmpty())
        return;
    beginInsertRows({}, int(m_songs.size()), int(m_songs.size() + items.size() - 1));
    m_songs.append(items);
    endInsertRows();
}

void SongListModel::truncate(int count)
{
    count = std::max(0, count);
    if (count >= m_songs.size())
        return;
    beginRemoveRows({}, count, int(m_songs.size() - 1));
    m_songs.erase(m_songs.begin() + count, m_songs.end());
    endRemoveRows();
}

void SongListModel::replaceSong(int row, const MusicModel &song)
{
    if (row < 0 || row >= m_songs.size())
        return;
    m_songs[row] = song;
    Q_EMIT dataChanged(index(row), index(row));
}

void SongListModel::setBusyIdentity(const std::optional<QString> &identity)
{
    if (identity == m_busy)
        return;
    // Two rows may need a repaint, the one that stops being busy and the one that starts. m_busy
    // is set before the signals so that a view reading busyIdentity() in response sees the new
    // value. An identity not in the list is skipped.
    const std::optional<QString> before = m_busy;
    m_busy = identity;
    for (const std::optional<QString> &id : {before, identity}) {
        if (!id)
            continue;
        const int row = indexOfIdentity(*id);
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row));
    }
}

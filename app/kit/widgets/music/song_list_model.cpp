/*
 * Keeps a flat list of songs for item views and applies loaded pages to it in place, so that only
 * setSongs resets the model. dropRows takes records out of memory, and fillRows or a page puts
 * them back. The songs, the absent bits, the title hashes and the absent count describe the same
 * rows and must change together. An empty bit array means that no record is away, so a change of
 * length goes through _resizeAbsent before the row signal is closed.
 */
#include "kit/widgets/music/song_list_model.h"

namespace {

// A missing artist and an empty one give the same text, so sameInList does not count them as a
// difference.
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
    // An invalid index has row -1, for which songAt answers none. A row whose record is away also
    // ends here, so it gives an empty value for every role.
    const MusicModel *song = songAt(index.row());
    if (!song || !index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case TitleRole:
        return song->displayTitle();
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

const MusicModel *SongListModel::songAt(int row) const
{
    if (!isRowPresent(row))
        return nullptr;
    // The pointer leads into m_songs itself: use it before the list changes next and do not store
    // it.
    return &m_songs.at(row);
}

int SongListModel::indexOfIdentity(const QString &identity) const
{
    for (int i = 0; i < m_songs.size(); ++i)
        if (isRowPresent(i) && m_songs.at(i).playbackIdentity() == identity)
            return i;
    return -1;
}

bool SongListModel::isRangePresent(int first, int count) const
{
    // The sum is clipped to the list at both ends: first -5 with count 10 gives end 5, and rows 0
    // to 4 are tested. A range without rows counts as present.
    const int end = int(std::min<qsizetype>(m_songs.size(), qsizetype(first) + std::max(0, count)));
    if (m_absentCount == 0)
        return true;
    for (int row = std::max(0, first); row < end; ++row)
        if (m_absent.testBit(row))
            return false;
    return true;
}

quint32 SongListModel::_titleHash(const QString &title)
{
    // The fixed seed gives a title the same hash on every call, which later comparisons rely on.
    // The upper half is folded into the lower: 0x0000000100000002 becomes 3. The widening to 64
    // bits keeps the shift by 32 valid where size_t has 32 bits.
    const size_t h = qHash(title, size_t(0));
    return quint32(h ^ (quint64(h) >> 32));
}

void SongListModel::_resizeAbsent(qsizetype size)
{
    if (m_absent.isEmpty())
        return;
    if (size < m_absent.size())
        for (qsizetype row = size; row < m_absent.size(); ++row)
            m_absentCount -= m_absent.testBit(row) ? 1 : 0;
    m_absent.resize(size);
    m_absentTitles.resize(size_t(size));
    if (m_absentCount == 0) {
        // Nothing is away: the marks go too.
        m_absent = QBitArray();
        m_absentTitles = {};
    }
}

void SongListModel::dropRows(int first, int count)
{
    const int begin = std::max(0, first);
    const int end = int(std::min<qsizetype>(m_songs.size(), qsizetype(first) + std::max(0, count)));
    if (begin >= end)
        return;
    if (m_absent.isEmpty()) {
        m_absent.resize(m_songs.size());
        m_absentTitles.assign(size_t(m_songs.size()), 0);
    }
    for (int row = begin; row < end; ++row) {
        // A row already away must be skipped: its record is empty now, so hashing again would
        // overwrite the real title's hash, and the row would be counted twice.
        if (m_absent.testBit(row))
            continue;
        // The hash has to be taken before the next statement empties the record.
        m_absentTitles[size_t(row)] = _titleHash(m_songs.at(row).displayTitle());
        // The shared empty record: the row's own block goes with its last holder.
        m_songs[row] = MusicModel();
        m_absent.setBit(row);
        ++m_absentCount;
    }
}

void SongListModel::fillRows(int first, const QList<MusicModel> &items)
{
    if (first < 0 || first >= m_songs.size() || items.isEmpty())
        return;
    // The list never grows here: with 400 rows, first 390 and 200 items, only 10 are used. Rows
    // that still have their record are overwritten too.
    const qsizetype n = std::min(m_songs.size() - first, items.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype row = first + i;
        m_songs[row] = items.at(i);
        if (!m_absent.isEmpty() && m_absent.testBit(row)) {
            m_absent.clearBit(row);
            --m_absentCount;
        }
    }
    // The length is unchanged; the call frees the marks once the last absent row is back.
    _resizeAbsent(m_songs.size());
    Q_EMIT dataChanged(index(first), index(int(first + n - 1)));
}

QList<MusicModel> SongListModel::presentSongs() const
{
    if (m_absentCount == 0)
        return m_songs;
    QList<MusicModel> out;
    out.reserve(m_songs.size() - m_absentCount);
    for (qsizetype row = 0; row < m_songs.size(); ++row)
        if (!m_absent.testBit(row))
            out.append(m_songs.at(row));
    return out;
}

bool SongListModel::containsTitle(const QString &title) const
{
    const quint32 hash = m_absentCount > 0 ? _titleHash(title) : 0;
    for (qsizetype row = 0; row < m_songs.size(); ++row) {
        if (m_absentCount > 0 && m_absent.testBit(row)) {
            // For an absent row equal hashes count as the same title, as the text itself is gone.
            if (m_absentTitles[size_t(row)] == hash)
                return true;
        } else if (m_songs.at(row).displayTitle() == title) {
            return true;
        }
    }
    return false;
}

void SongListModel::setSongs(const QList<MusicModel> &songs)
{
    beginResetModel();
    m_songs = songs;
    m_absent = QBitArray();
    m_absentTitles = {};
    m_absentCount = 0;
    ++m_resets;
    endResetModel();
}

void SongListModel::replaceAll(const QList<MusicModel> &songs)
{
    // Cutting to zero also clears the absent marks, so the new rows start as present.
    truncate(0);
    appendSongs(songs);
}

bool SongListModel::sameInList(const MusicModel &a, const MusicModel &b)
{
    // A favourite state that is not set equals 0. The album is not compared, although data() hands
    // it out.
    return a.hasSamePlaybackIdentity(b) && (a.isFavorite().value_or(0) == 1) == (b.isFavorite().value_or(0) == 1)
        && a.isCue() == b.isCue() && songTitleOrName(a) == songTitleOrName(b) && artistOf(a) == artistOf(b);
}

bool SongListModel::applyPage(int pageIndex, const QList<MusicModel> &items, bool isLastPage)
{
    const qsizetype offset = qsizetype(pageIndex) * kPageSize;
    bool changed = false;
    // A page that starts at or beyond the end goes directly behind the last row, without filler
    // rows. Rows therefore match the device's positions only when pages arrive without gaps.
    if (offset >= m_songs.size()) {
        if (!items.isEmpty()) {
            beginInsertRows({}, int(m_songs.size()), int(m_songs.size() + items.size() - 1));
            m_songs.append(items);
            // The marks must fit the new length before endInsertRows, because views may read the
            // rows as soon as it is sent.
            _resizeAbsent(m_songs.size());
            endInsertRows();
            changed = true;
        }
    } else {
        // With 250 rows, page 1 of 200 items starts at 200 and overlaps 50 rows; the other 150 are
        // inserted below as rows 250 to 399.
        const qsizetype overlap = std::min(m_songs.size() - offset, items.size());
        for (qsizetype n = 0; n < overlap; ++n) {
            // A row whose record was away is compared as it was last shown: by its title alone.
            const bool away = !isRowPresent(int(offset + n));
            // Once a difference is found the comparison is skipped, but the loop goes on, as every
            // record still has to be stored.
            changed = changed || (away ? m_absentTitles[size_t(offset + n)] != _titleHash(items.at(n).displayTitle())
                                       : !sameInList(m_songs.at(offset + n), items.at(n)));
            if (away) {
                m_absent.clearBit(offset + n);
                --m_absentCount;
            }
            m_songs[offset + n] = items.at(n);
        }
        _resizeAbsent(m_songs.size());
        // Sent even when changed is false, since fields outside the comparison may differ and
        // placeholders need repainting.
        if (overlap > 0)
            Q_EMIT dataChanged(index(int(offset)), index(int(offset + overlap - 1)));
        if (overlap < items.size()) {
            // The overlap reached the list's end: the rest goes behind it.
            beginInsertRows({}, int(m_songs.size()), int(m_songs.size() + items.size() - overlap - 1));
            for (qsizetype n = overlap; n < items.size(); ++n)
                m_songs.append(items.at(n));
            _resizeAbsent(m_songs.size());
            endInsertRows();
            changed = true;
        }
    }
    // With 450 rows, a last page 1 of 120 items ends at 320, so rows 320 to 449 go. An empty last
    // page 2 cuts the list to 400.
    const qsizetype end = offset + items.size();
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
    _resizeAbsent(m_songs.size());
    endInsertRows();
}

void SongListModel::truncate(int count)
{
    count = std::max(0, count);
    if (count >= m_songs.size())
        return;
    beginRemoveRows({}, count, int(m_songs.size() - 1));
    m_songs.erase(m_songs.begin() + count, m_songs.end());
    _resizeAbsent(m_songs.size());
    endRemoveRows();
}

void SongListModel::replaceSong(int row, const MusicModel &song)
{
    // A row whose record is away takes its record when it is read again.
    if (!isRowPresent(row))
        return;
    m_songs[row] = song;
    Q_EMIT dataChanged(index(row), index(row));
}

void SongListModel::setBusyIdentity(const std::optional<QString> &identity)
{
    if (identity == m_busy)
        return;
    const std::optional<QString> before = m_busy;
    // Set before the signals, so that a view asking busyIdentity() while repainting gets the new
    // value. Both the old and the new row are repainted; an identity with no row in memory sends
    // nothing.
    m_busy = identity;
    for (const std::optional<QString> &id : {before, identity}) {
        if (!id)
            continue;
        const int row = indexOfIdentity(*id);
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row));
    }
}

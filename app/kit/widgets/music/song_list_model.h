#pragma once

#include "data/models/music_model.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QBitArray>
#include <QtCore/QList>

#include <optional>
#include <vector>

// The name a song goes by in the device lists and on the wire: its title, else its file name.
QString songTitleOrName(const MusicModel &song);

// The songs of a device list, in the device's order. Pages of 200 are applied in place: a page
// replaces the rows at its offset, appends what lies beyond them and, when it is the last page,
// drops the rows behind it, with the same result as merging it into a copy of the list, at the
// cost of the page alone.
//
// A long list may let the records of rows far from the view go (dropRows) and put them back once
// they were read again (fillRows): the rows keep their place and count, songAt answers none for
// a row whose record is away, and the row paints as a placeholder. Such a row keeps only a hash
// of its title, so that the list can still tell whether it holds a song of a given title.
class SongListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kPageSize = 200;
    enum Role { TitleRole = Qt::UserRole + 1, ArtistRole, AlbumRole, IdentityRole, FavoriteRole };

    explicit SongListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Every row; a row whose record is away holds the empty record.
    const QList<MusicModel> &songs() const { return m_songs; }
    // The row's song; none past the end or while its record is away.
    const MusicModel *songAt(int row) const;
    // The first row in memory with this playback identity, or -1.
    int indexOfIdentity(const QString &identity) const;

    // Records away from memory: their rows stay, as placeholders.
    bool isRowPresent(int row) const { return row >= 0 && row < m_songs.size() && (m_absent.isEmpty() || !m_absent.testBit(row)); }
    // Whether every row of the range (clipped to the list) has its record.
    bool isRangePresent(int first, int count) const;
    bool hasAbsentRows() const { return m_absentCount > 0; }
    int absentRowCount() const { return m_absentCount; }
    void dropRows(int first, int count);
    // Puts records back into rows from first on (as far as the list reaches) and repaints them.
    void fillRows(int first, const QList<MusicModel> &items);
    // The rows in memory with their records, in order.
    QList<MusicModel> presentSongs() const;
    // Whether a row (in memory or away) shows this title.
    bool containsTitle(const QString &title) const;

    void setSongs(const QList<MusicModel> &songs);
    void clear() { setSongs({}); }
    // The same list as setSongs, by removing and inserting rows: views keep their row widgets.
    void replaceAll(const QList<MusicModel> &songs);
    // Applies one page; answers whether the shown list changed by the list's own test.
    bool applyPage(int pageIndex, const QList<MusicModel> &items, bool isLastPage);
    void appendSongs(const QList<MusicModel> &items);
    void truncate(int count);
    void replaceSong(int row, const MusicModel &song);

    // The song whose play request runs shows busy.
    std::optional<QString> busyIdentity() const { return m_busy; }
    void setBusyIdentity(const std::optional<QString> &identity);

    // Two songs look the same in a list: same playback identity, favourite state, cue flag,
    // title (or name) and artist (an empty one read as unknown).
    static bool sameInList(const MusicModel &a, const MusicModel &b);

    // Model signals sent, for the checks that paging stays in place.
    int resets() const { return m_resets; }

private:
    void _resizeAbsent(qsizetype size);
    static quint32 _titleHash(const QString &title);

    QList<MusicModel> m_songs;
    // Set bits mark rows whose record is away (empty until a row was dropped), with the hash of
    // each such row's title.
    QBitArray m_absent;
    std::vector<quint32> m_absentTitles;
    int m_absentCount = 0;
    std::optional<QString> m_busy;
    int m_resets = 0;
};

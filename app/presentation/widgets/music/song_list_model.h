#pragma once

#include "data/models/music_model.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>

#include <optional>

// The name a song goes by in the device lists and on the wire: its title, else its file name.
QString songTitleOrName(const MusicModel &song);

// The songs of a device list, in the device's order. Pages of 200 are applied in place: a page
// replaces the rows at its offset, appends what lies beyond them and, when it is the last page,
// drops the rows behind it, with the same result as merging it into a copy of the list, at the
// cost of the page alone.
class SongListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kPageSize = 200;
    enum Role { TitleRole = Qt::UserRole + 1, ArtistRole, AlbumRole, IdentityRole, FavoriteRole };

    explicit SongListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const QList<MusicModel> &songs() const { return m_songs; }
    const MusicModel *songAt(int row) const;
    int indexOfIdentity(const QString &identity) const;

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
    // The list test of a whole list against another.
    static bool hasMusicListChanges(const QList<MusicModel> &before, const QList<MusicModel> &after);

    // Model signals sent, for the checks that paging stays in place.
    int resets() const { return m_resets; }

private:
    QList<MusicModel> m_songs;
    std::optional<QString> m_busy;
    int m_resets = 0;
};

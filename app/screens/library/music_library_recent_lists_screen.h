#pragma once

#include "data/models/album_item.h"
#include "data/models/artist_list_response.h"
#include "data/models/music_library_overview_response.h"
#include "data/models/music_model.h"
#include "kit/widgets/music/song_list_actions.h"
#include "kit/widgets/music/track_list_model.h"

#include <QtCore/QHash>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

class LibraryEntryModel;
class QPainter;
class TrackRowDelegate;
class PullToRefresh;
class QStackedLayout;
class SmoothListView;
class SongListModel;

// The song details sheet of a recent library song.
void showRecentMusicDetailsSheet(QWidget *context, const MusicModel &song);
// The actions of a recent library song (the overview's shelf and its see-all list): single-song
// play that announces the song, and the favourite shown at once that also marks the playing song.
SongListActions::Config recentSongActionsConfig(QWidget *screen);
// The theme's home background, filling the widget.
void paintHomeBackground(QPainter &painter, const QWidget *widget);
// Opens a recently added album's songs (the play type "album" is stored first).
void openRecentAlbum(QWidget *context, const AlbumItem &album);
// Opens a new artist's page with its photo where one was loaded (the play type "artist" is stored first).
void openRecentArtist(QWidget *context, const ArtistItem &artist, const QImage &photo);

// Artist photos of an overview list: the artists with a photo path are asked for in one request
// and decoded off the UI thread (a data-URL prefix is dropped); an empty map on any failure.
QCoro::Task<QHash<QString, QImage>> loadOverviewArtistPhotos(QWidget *context, QList<ArtistItem> artists, QString logName);

// The frame of the three see-all lists: the theme's home background, a top bar with a back
// arrow and the centred title, and the body (the list with pull-to-refresh, or the empty view).
class _SecondaryListScaffold : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxShown = 20;
    SmoothListView *listView() const { return m_list; }
    PullToRefresh *pull() const { return m_pull; }
    bool showsEmpty() const;

protected:
    _SecondaryListScaffold(const QString &title, QWidget *emptyView, QWidget *parent);
    void setEmpty(bool empty);
    // The pull's refresh; the indicator spins until it ends.
    virtual QCoro::Task<> _refresh() = 0;
    // The overview reply of a refresh, or none after a failure (its message was toasted).
    QCoro::Task<std::optional<MusicLibraryOverviewPayload>> fetchOverview();
    bool mainPathUsable() const;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

    SmoothListView *m_list;

private:
    QWidget *m_column;
    QStackedLayout *m_stack;
    PullToRefresh *m_pull;
};

class RecentlyAddedSongsScreen : public _SecondaryListScaffold {
    Q_OBJECT
public:
    explicit RecentlyAddedSongsScreen(const QList<MusicModel> &songs, QWidget *parent = nullptr);
    static QWidget *build(const QList<MusicModel> &songs) { return new RecentlyAddedSongsScreen(songs); }
    SongListModel *songs() const { return m_songs; }

    QCoro::Task<> _refresh() override;

private:
    TrackListModel *m_songs;
    TrackRowDelegate *m_delegate;
    SongListActions *m_actions;
};

class RecentlyAddedAlbumsScreen : public _SecondaryListScaffold {
    Q_OBJECT
public:
    explicit RecentlyAddedAlbumsScreen(const QList<AlbumItem> &albums, QWidget *parent = nullptr);
    const QList<AlbumItem> &albums() const { return m_albums; }
    QCoro::Task<> _refresh() override;

private:
    void apply(const QList<AlbumItem> &albums);
    QList<AlbumItem> m_albums;
    LibraryEntryModel *m_model;
};

class NewArtistsScreen : public _SecondaryListScaffold {
    Q_OBJECT
public:
    explicit NewArtistsScreen(const QList<ArtistItem> &artists, QWidget *parent = nullptr);
    const QList<ArtistItem> &artists() const { return m_artists; }
    LibraryEntryModel *model() const { return m_model; }
    QCoro::Task<> _refresh() override;
    QCoro::Task<> _loadArtistPhotos();
    QCoro::Task<> _toggleArtistFollow(ArtistItem artist);
    int photoLoads() const { return m_photoLoads; }

private:
    void apply(const QList<ArtistItem> &artists);
    void _replaceArtist(const QString &name, bool followed);
    QList<ArtistItem> m_artists;
    LibraryEntryModel *m_model;
    int m_photoLoads = 0;
};

#pragma once

#include "data/models/music_model.h"
#include "data/repositories/paged_loader.h"
#include "screens/playlist/playlist_model.h"
#include "screens/storage/storage_page_frame.h"
#include "kit/widgets/music/song_list_actions.h"

#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <optional>

class MusicProvider;
class QScrollArea;
class QStackedLayout;
class PlaylistSongListView;

// The songs of one user playlist on the player: a header (cover, name, count), Play All and the
// songs; a tap plays the playlist from that song; per song: add to the play queue, remove from
// the playlist, favourite, details. A playlist longer than one page is read page by page.
class PlaylistSongsScreen : public StoragePageFrame {
    Q_OBJECT
public:
    struct Params {
        QString playlistId;
        QString playlistName;
        qint64 songCount = 0;
        QString coverUrl;
        QStringList coverUrls;
    };

    explicit PlaylistSongsScreen(const Params &params, QWidget *parent = nullptr);
    static void open(QWidget *context, const PlaylistModel &playlist);
    static void open(QWidget *context, const Params &params);

    enum class View { loading, error, empty, songs };
    View view() const;
    const Params &params() const { return m_params; }
    const QList<MusicModel> &songs() const { return m_songs; }
    qint64 songCount() const { return _songCount; }
    QStringList coverUrls() const { return _coverUrls; }
    std::optional<QString> errorMessage() const { return m_load.error(); }
    bool isLoadingMore() const { return m_load.isLoadingMore(); }
    bool isRemoving() const { return m_removing; }
    PlaylistSongListView *songList() const { return m_listView; }
    QAbstractButton *playAllButton() const { return m_playAll; }
    // The row the player is on, or -1.
    int highlightedIndex() const;

    QCoro::Task<> _loadPlaylistSongs();
    QCoro::Task<> _playSong(MusicModel song);
    QCoro::Task<> _playAll();
    void _showSongOptions(const MusicModel &song);
    void _showRemoveFromPlaylistConfirmation(const MusicModel &song);
    QCoro::Task<> _removeMusicFromCustomPlaylist(MusicModel song);
    void _showMusicDetailBottomSheet(const MusicModel &song);

protected:
    void insetsChanged() override;

private:
    QCoro::Task<> _start();
    void rebuild();
    // The read ended in a failure: the message shows in place of the songs.
    void showLoadFailure(const QString &message);
    void rebuildHeader();
    void fail(const QString &text);
    SongListActions::Config _actionsConfig();

    Params m_params;
    QList<MusicModel> m_songs;
    // The reads of the playlist's pages.
    PagedLoader m_load;
    qint64 _songCount;
    QStringList _coverUrls;
    SongListActions *m_actions;
    bool m_removing = false;
    QPointer<MusicProvider> m_music;
    QStackedLayout *m_stack;
    QWidget *m_loadingView;
    QWidget *m_stateView = nullptr;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QWidget *m_header;
    QAbstractButton *m_playAll;
    PlaylistSongListView *m_listView;
};

// The painted song rows of a playlist: number, title (accent while it plays), a format badge
// and the artist, the "more" button; only the rows in view are painted.
class PlaylistSongListView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 60;

    explicit PlaylistSongListView(QWidget *parent = nullptr);
    void setSongs(const QList<MusicModel> &songs);
    void setHighlighted(int index);
    int highlighted() const { return m_highlight; }
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    int rowCount() const { return int(m_songs.size()); }
    QRect rowRect(int row) const;
    QRect moreRect(int row) const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void rowTapped(int row);
    void moreTapped(int row);
    void currentRowChanged(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int rowAt(const QPoint &pos) const;
    QList<MusicModel> m_songs;
    int m_highlight = -1;
    int m_hover = -1;
    int m_pressed = -1;
    int m_current = -1;
};

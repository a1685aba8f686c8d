#pragma once

#include "data/repositories/paged_loader.h"
#include "screens/playlist/playlist_model.h"
#include "screens/storage/storage_page_frame.h"

#include <QtCore/QList>
#include <QtWidgets/QAbstractButton>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class PullToRefresh;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

// The user playlists stored on the player: create (the shared creator), rename and delete from
// a row's options, open one for its songs; pull to refresh; empty and error views with Reload.
// The list changes only once the player has accepted a rename or a delete.
class MyPlaylistScreen : public StoragePageFrame {
    Q_OBJECT
public:
    static constexpr int kListTries = 3;
    static constexpr int kRetryDelayMs = 1000;

    explicit MyPlaylistScreen(QWidget *parent = nullptr);
    static void open(QWidget *context);

    // The pause between two tries of the list; tests replace it (empty: the real one).
    using Wait = std::function<QCoro::Task<>(int ms)>;
    static void setRetryWaitForTesting(Wait wait);

    enum class View { loading, error, list, empty };
    View view() const;
    bool isLoading() const { return m_load.isLoading(); }
    std::optional<QString> errorMessage() const { return m_load.error(); }
    const QList<PlaylistModel> &playlists() const { return m_playlists; }
    // The playlist rows in list order, and the add button of the bar.
    QList<QAbstractButton *> rows() const;
    QAbstractButton *addButton() const { return m_add; }
    PullToRefresh *refresher() const { return m_refresh; }

    QCoro::Task<> _loadPlaylists();
    void _openPlaylist(const PlaylistModel &playlist);
    void _showPlaylistOptions(const PlaylistModel &playlist);
    void _showEditPlaylistDialog(const PlaylistModel &playlist);
    void _deletePlaylist(const PlaylistModel &playlist);
    // Sends one change and waits for the player; true once it accepted it.
    QCoro::Task<bool> _sendPlaylistUpdateMessage(QString name, QString playlistId, QString operate, std::optional<QString> oldName);
    QCoro::Task<> _renamePlaylist(PlaylistModel playlist, QString newName);
    QCoro::Task<> _removePlaylist(PlaylistModel playlist);

protected:
    void insetsChanged() override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QCoro::Task<> _start();
    QCoro::Task<> _create();
    void rebuild();
    // The read ended in a failure: the message shows in place of the list.
    void showLoadFailure(const QString &message);
    void rebuildRows();

    // The list's read (one page: the player sends every playlist at once).
    PagedLoader m_load;
    QList<PlaylistModel> m_playlists;
    QStackedLayout *m_stack;
    QWidget *m_loadingView = nullptr;
    QWidget *m_stateView = nullptr;
    QScrollArea *m_scroll;
    QWidget *m_listHost;
    QVBoxLayout *m_list;
    PullToRefresh *m_refresh;
    QAbstractButton *m_add;
};

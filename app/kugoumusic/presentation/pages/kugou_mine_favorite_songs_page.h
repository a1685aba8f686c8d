#pragma once

#include "data/repositories/paged_loader.h"
#include "kugoumusic/data/models/kugou_device_track.h"
#include "kugoumusic/data/models/kugou_playlist_song_models.h"
#include "kugoumusic/data/models/kugou_search_result_models.h"
#include "kugoumusic/presentation/pages/kugou_mine_list_page_base.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet_args.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class KugouMusicHomeService;
class KugouSongRowsView;
class MusicProvider;

// The favourite songs, 30 a page: a tap plays the whole list on the player from that song; the
// sheet unfavourites, queues, adds to a playlist and opens the singer or the album. A song
// unfavourited here or on the now-playing page leaves the list.
class KugouMineFavoriteSongsPage : public KugouMineListPageBase {
    Q_OBJECT
public:
    explicit KugouMineFavoriteSongsPage(std::shared_ptr<KugouMusicHomeService> service = {}, QWidget *parent = nullptr);
    ~KugouMineFavoriteSongsPage() override;

    static constexpr int kPageSize = 30;
    const QList<KugouPlaylistSong> &songs() const { return m_songs; }
    bool isLoading() const { return m_load.isLoading(); }
    bool isLoadingMore() const { return m_load.isLoadingMore(); }
    bool hasMore() const { return m_load.hasMore(); }
    // The service's pages count from 1.
    int nextPage() const { return m_load.nextPage() + 1; }
    std::optional<QString> errorMessage() const { return m_load.error(); }
    KugouSongRowsView *rows() const { return m_rows; }

    QCoro::Task<> _loadSongs(bool refresh);
    QCoro::Task<> _playSong(KugouPlaylistSong song, int index);
    static KugouDeviceSource source();
    KugouSongActionSheetArgs _sheetArgs(const KugouPlaylistSong &song);
    void _showSongActionSheet(const KugouPlaylistSong &song);
    QCoro::Task<> _setSongFavorite(KugouPlaylistSong song, bool favorite);
    void _removeSongLocally(const QString &songId);
    void _handleMusicProviderChanged();
    QCoro::Task<> _openAlbumDetail(KugouPlaylistSong song);
    QCoro::Task<> _openSingerDetail(KugouPlaylistSong song, std::optional<KugouSongSinger> selectedSinger = std::nullopt);
    static std::optional<KugouSearchAlbum> _pickSearchAlbum(const QList<KugouSearchAlbum> &results, const KugouPlaylistSong &song);
    static std::optional<KugouSearchSinger> _pickSearchSinger(const QList<KugouSearchSinger> &results, const QString &name);
    static bool _isSameText(const QString &a, const QString &b);

protected:
    QCoro::Task<> refresh() override { return _loadSongs(true); }
    void loadMore() override;

private:
    void refreshView();
    MusicProvider *music() const;

    std::shared_ptr<KugouMusicHomeService> m_service;
    QPointer<MusicProvider> m_musicProvider;
    QList<KugouPlaylistSong> m_songs;
    PagedLoader m_load;
    KugouSongRowsView *m_rows = nullptr;
};

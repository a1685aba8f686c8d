#pragma once

#include "neteasemusic/presentation/pages/netease_detail_page_kit.h"

#include <memory>
#include <optional>

class NetEaseMusicHomeService;

// One cloud-music playlist: cover, title and creator, play all and collect, and its songs 100 a
// page as the list scrolls. A row plays the playlist on the player from that song.
class NetEasePlaylistDetailPage : public NetEaseDetailPageBase {
    Q_OBJECT
public:
    NetEasePlaylistDetailPage(const NetEaseCard &card, std::optional<bool> initialCollected, bool isCreatedByUser,
                              QWidget *parent = nullptr);
    ~NetEasePlaylistDetailPage() override;

    void reload() override { _loadPlaylistDetail(); }
    int nextOffset() const { return m_load.nextOffset(); }
    bool hasMore() const { return m_load.hasMore(); }
    QString playlistId() const { return m_playlistId; }
    QString title() const { return m_title; }
    bool isCreatedByUser() const { return m_isCreatedByUser; }
    // The top sheet's rows (labels), as the more button would show them.
    QList<QString> topSheetLabels() const;

    void _loadPlaylistDetail();
    void _loadMoreSongs();
    void _playSong(int index);
    void _playAllSongs();
    void _addAllSongsToCurrentPlaylist();
    void _togglePlaylistCollect();
    void _showPlaylistTopActionSheet();
    // Empties the palette and byte caches, and the decoded covers when asked.
    static void _releaseImageCaches(bool clearDecodedImageCache);

protected:
    void nearEnd() override { _loadMoreSongs(); }
    void playRow(int index) override { _playSong(index); }
    void moreTapped() override { _showPlaylistTopActionSheet(); }
    void playAllTapped() override { _playAllSongs(); }
    void collectTapped() override { _togglePlaylistCollect(); }
    void showEvent(QShowEvent *event) override;

private:
    QString sourceId() const;
    QString subtitleLine() const;
    void redrawAll() override;
    QCoro::Task<> _runFirstLoad(PagedLoader::Request request, CancelToken songs, QString playlistId, KeptPaging kept);
    QCoro::Task<> _loadPlaylistMetadata(CancelToken handle, PagedLoader::Request request, QString playlistId);
    QCoro::Task<> _runMore(PagedLoader::Request request, CancelToken handle, int offset, QString playlistId);
    QCoro::Task<> _refreshCollectedState(PagedLoader::Request request, QString playlistId, QString title);
    void _play(const QList<NetEaseCard> &cards, const QString &subtitle, const QString &what);

    std::optional<bool> m_initialCollected;
    bool m_isCreatedByUser;
    std::shared_ptr<NetEaseMusicHomeService> m_service;
    QString m_subtitle;
    QString m_playlistId;
    bool m_didStartLoad = false;
    // The running read of songs (a first page or a further one; one at a time) and of the metadata.
    std::optional<CancelToken> m_readCancelToken;
    std::optional<CancelToken> m_metadataCancelToken;
};

#pragma once

#include "neteasemusic/data/models/netease_artist_detail.h"
#include "neteasemusic/presentation/pages/netease_detail_page_kit.h"
#include "neteasemusic/presentation/pages/netease_detail_song_list.h"

#include <memory>

class NetEaseMusicHomeService;
class QGridLayout;

// One artist: a round portrait, the name, play all, and two tabs, songs and albums, each
// paging 30 at a time. A row plays that one song with the artist as its source.
class NetEaseArtistDetailPage : public NetEaseDetailPageBase {
    Q_OBJECT
public:
    enum class Tab { songs, albums };
    explicit NetEaseArtistDetailPage(const NetEaseCard &card, QWidget *parent = nullptr);
    ~NetEaseArtistDetailPage() override;

    void reload() override { _loadArtistDetail(); }
    const std::optional<NetEaseArtistDetail> &detail() const { return m_detail; }
    Tab tab() const { return m_tab; }
    void setTab(Tab tab);
    int songOffset() const { return m_load.nextOffset(); }
    int albumOffset() const { return m_albumLoad.nextOffset(); }
    bool hasMoreSongs() const { return m_load.hasMore(); }
    bool hasMoreAlbums() const { return m_albumLoad.hasMore(); }
    // The open tab's list.
    bool isLoadingMore() const override { return (m_tab == Tab::songs ? m_load : m_albumLoad).isLoadingMore(); }
    QString sourceId() const;
    int albumCells() const;

    void _loadArtistDetail();
    void _loadMoreSongs();
    void _loadMoreAlbums();
    void _playSong(int index);
    void _playAllSongs();
    void _addAllSongsToCurrentPlaylist();

protected:
    void nearEnd() override;
    void playRow(int index) override { _playSong(index); }
    QString loadFailureText(const ServiceFailure &failure) const override;
    void moreTapped() override;
    void playAllTapped() override { _playAllSongs(); }
    QColor pinnedColor() const override;
    NetEaseDetailSongList::Options tileOptions(int index) const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString shownName() const;
    QString shownCover() const override;
    void redrawAll() override;
    void rebuildAlbums();
    QCoro::Task<> _runLoad(PagedLoader::Request songs, PagedLoader::Request albums, KeptPaging keptSongs, KeptPaging keptAlbums);
    QCoro::Task<> _runMoreSongs(PagedLoader::Request request, int offset, QString id, QString name);
    QCoro::Task<> _runMoreAlbums(PagedLoader::Request request, int offset, QString name);

    std::shared_ptr<NetEaseMusicHomeService> m_service;
    std::optional<NetEaseArtistDetail> m_detail;
    Tab m_tab = Tab::songs;
    // The albums' further pages; the first comes with the artist, as the songs' does.
    PagedLoader m_albumLoad;
    QWidget *m_tabs;
    QWidget *m_albumGrid;
    QGridLayout *m_albumLayout;
    int m_albumsShown = -1;
};

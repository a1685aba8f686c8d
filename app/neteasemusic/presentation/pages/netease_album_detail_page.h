#pragma once

#include "neteasemusic/presentation/pages/netease_detail_page_kit.h"

#include <memory>

class NetEaseMusicHomeService;

// One album: cover, title, the artist line that opens the artist, play all with the count,
// collect, and its songs 80 a page. In the daily mode it shows the day's picks on one page,
// without collect or the more button, played as the daily list.
class NetEaseAlbumDetailPage : public NetEaseDetailPageBase {
    Q_OBJECT
public:
    NetEaseAlbumDetailPage(const NetEaseCard &card, bool isDailyRecommendEntry, QWidget *parent = nullptr);
    ~NetEaseAlbumDetailPage() override;

    // The daily mode: asked for, or a card of the daily-picks kind in any case with blanks.
    static bool isDailyCard(const NetEaseCard &card, bool isDailyRecommendEntry);
    bool isDailyRecommendEntry() const { return m_daily; }
    void reload() override { _loadAlbumDetail(); }
    int nextOffset() const { return m_load.nextOffset(); }
    bool hasMore() const { return m_load.hasMore(); }
    QString albumId() const { return m_albumId; }
    QString artistText() const { return m_artist; }
    QString sourceCategory() const;
    QString sourceId() const;
    QList<QString> topSheetLabels() const;
    QLabel *artistLine() const { return m_subtitleLabel; }

    void _loadAlbumDetail();
    void _loadMoreSongs();
    void _playSong(int index);
    void _playAllSongs();
    void _addAllSongsToCurrentPlaylist();
    void _toggleAlbumCollect();
    void _showAlbumTopActionSheet();
    void _openArtistDetailFromAlbum();

protected:
    void nearEnd() override { _loadMoreSongs(); }
    void playRow(int index) override { _playSong(index); }
    QString loadFailureText(const ServiceFailure &failure) const override;
    void moreTapped() override { _showAlbumTopActionSheet(); }
    void playAllTapped() override { _playAllSongs(); }
    void collectTapped() override { _toggleAlbumCollect(); }
    std::pair<QString, QString> rowSheetAlbum(const NetEasePlaylistSong &song) const override;
    QColor pinnedColor() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString artistLineText() const;
    QString cardArtist() const;
    void redrawAll() override;
    QCoro::Task<> _runLoad(PagedLoader::Request request, KeptPaging kept);
    QCoro::Task<ServiceResult<NetEasePlaylistDetail>> _loadDailyRecommendDetail();
    QCoro::Task<> _runMore(PagedLoader::Request request, int offset, QString id);
    void _play(const QList<NetEaseCard> &cards, const QString &title, const QString &subtitle, const QString &what);

    bool m_daily;
    std::shared_ptr<NetEaseMusicHomeService> m_service;
    QString m_artist;
    QString m_albumId;
    bool m_didStartLoad = false;
};

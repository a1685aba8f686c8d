#pragma once

#include "neteasemusic/presentation/pages/netease_detail_page_kit.h"
#include "neteasemusic/presentation/pages/netease_detail_song_list.h"

#include <memory>

class NetEaseMusicHomeService;

// One chart: up to 500 ranked songs at once on a blurred cover, with the chart's date. A row
// plays that one song with the chart as its source; play all sends the ranked list. When the
// chart cannot be read, the songs of a search by its title stand in.
class NetEaseToplistDetailPage : public NetEaseDetailPageBase {
    Q_OBJECT
public:
    explicit NetEaseToplistDetailPage(const NetEaseCard &card, QWidget *parent = nullptr);
    ~NetEaseToplistDetailPage() override;

    void reload() override { _loadToplistDetail(); }
    QString dateText() const { return m_dateText; }
    QString playlistId() const { return m_playlistId; }
    QList<QString> topSheetLabels() const;
    int loadsFinished() const { return m_loadsFinished; }

    void _loadToplistDetail();
    void _playSong(int index);
    void _playAllSongs();
    void _addAllSongsToCurrentPlaylist();
    void _toggleToplistCollect();
    void _showToplistTopActionSheet();

protected:
    void playRow(int index) override { _playSong(index); }
    void moreTapped() override { _showToplistTopActionSheet(); }
    void playAllTapped() override { _playAllSongs(); }
    void collectTapped() override { _toggleToplistCollect(); }
    NetEaseDetailSongList::Options tileOptions(int index) const override;
    QColor pinnedColor() const override;
    void coloursChanged() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString sourceId() const;
    QString subtitleLine() const;
    void redrawAll() override;
    QCoro::Task<> _runLoad(PagedLoader::Request request);

    std::shared_ptr<NetEaseMusicHomeService> m_service;
    QWidget *m_blurred;
    QString m_subtitle;
    QString m_playlistId;
    QString m_dateText;
    int m_loadsFinished = 0;
};

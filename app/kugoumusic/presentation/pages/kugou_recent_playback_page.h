#pragma once

#include "data/repositories/paged_loader.h"
#include "kugoumusic/data/models/kugou_device_track.h"
#include "kugoumusic/data/models/kugou_mine_recent_song_models.h"
#include "kugoumusic/presentation/pages/kugou_mine_list_page_base.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet_args.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class KugouMusicHomeService;
class KugouSongRowsView;
class MusicProvider;
class QLabel;

// The recent plays: up to 500 songs in one list from the Mine tab's own service (and so its
// five-minute cache); only a pull reads afresh. A failed reload with songs shown stays silent.
class KugouRecentPlaybackPage : public KugouMineListPageBase {
    Q_OBJECT
public:
    KugouRecentPlaybackPage(qint64 initialTotal, std::shared_ptr<KugouMusicHomeService> homeService, QWidget *parent = nullptr);
    ~KugouRecentPlaybackPage() override;

    const QList<KugouSong> &songs() const { return m_songs; }
    bool isLoading() const { return m_load.isLoading(); }
    std::optional<QString> errorMessage() const { return m_load.error(); }
    qint64 total() const { return m_total; }
    QString title() const;
    KugouSongRowsView *rows() const { return m_rows; }

    QCoro::Task<> _loadSongs(bool forceRefresh = false);
    QCoro::Task<> _playSong(KugouSong song, int index);
    static KugouDeviceSource source();
    KugouSongActionSheetArgs _sheetArgs(const KugouSong &song);
    void _showSongActionSheet(const KugouSong &song);
    QCoro::Task<> _openSingerDetail(KugouSong song, std::optional<KugouSongSinger> selectedSinger = std::nullopt);
    void _openAlbumDetail(const KugouSong &song);
    // Marks the playing row; one pass over the list per playback change.
    void refreshPlaying();

protected:
    QCoro::Task<> refresh() override { return _loadSongs(true); }
    void loadMore() override {}
    void changeEvent(QEvent *event) override;

private:
    void refreshView();
    MusicProvider *music() const;

    std::shared_ptr<KugouMusicHomeService> m_service;
    QList<KugouSong> m_songs;
    // One list in one read; whichever read answers last is shown.
    PagedLoader m_load;
    qint64 m_total = 0;
    QLabel *m_title = nullptr;
    KugouSongRowsView *m_rows = nullptr;
};

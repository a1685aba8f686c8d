#pragma once

#include "data/services/service_result.h"
#include "kugoumusic/data/models/kugou_category_models.h"
#include "kugoumusic/data/models/kugou_device_track.h"
#include "kugoumusic/presentation/pages/kugou_detail_frame.h"
#include "kugoumusic/presentation/pages/kugou_song_list_page.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet_args.h"
#include "kit/widgets/music/streaming_detail_page.h"

#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class KugouMusicHomeService;

// All hot songs of a category, 20 a page; a tap plays the loaded list from that song.
class KugouCategorySongsPage : public KugouSongListPage {
    Q_OBJECT
public:
    KugouCategorySongsPage(const QString &categoryId, const QString &categoryName, QWidget *parent = nullptr);
    ~KugouCategorySongsPage() override;

    QString displayName() const;
    const QList<KugouSong> &songs() const { return m_songs; }

    QCoro::Task<> _loadSongs(bool reset);
    // The start index for a tapped row: its position among the songs that are sent (those with
    // an id).
    static int startIndexFor(const QList<KugouSong> &songs, int row);
    QCoro::Task<> _playSong(KugouSong song, int index);
    KugouSongActionSheetArgs _songActionArgs(const KugouSong &song);
    QCoro::Task<> _openSingerDetail(KugouSong song, std::optional<KugouSongSinger> selectedSinger = std::nullopt);
    void _openAlbumDetail(const KugouSong &song);

protected:
    QCoro::Task<> loadPage(bool refresh) override { return _loadSongs(refresh); }
    bool hasSongs() const override { return !m_songs.isEmpty(); }

private:
    QString m_categoryId;
    QString m_categoryName;
    QList<KugouSong> m_songs;
    std::shared_ptr<KugouMusicHomeService> m_homeService;
};

#pragma once

#include "data/services/service_result.h"
#include "kugoumusic/data/models/kugou_category_models.h"
#include "kugoumusic/data/models/kugou_device_track.h"
#include "kugoumusic/presentation/pages/kugou_detail_frame.h"
#include "kugoumusic/presentation/pages/kugou_song_list_page.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet_args.h"
#include "kit/widgets/common/service_failure_route.h"
#include "kit/widgets/music/streaming_detail_page.h"

#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class KugouBrowseAlbumCard;
class KugouBrowseHero;
class StateView;
class KugouMusicHomeService;
class KugouSongColumnsStrip;

// The category page: the tall picture header with the category's name, six hot songs in columns
// of three and a grid of twelve albums; the section headers open the full lists.
class KugouCategoryDetailPage : public KugouDetailFrame {
    Q_OBJECT
public:
    KugouCategoryDetailPage(const QString &categoryId, const QString &categoryName, const QString &imagePath, QWidget *parent = nullptr);
    ~KugouCategoryDetailPage() override;

    QString categoryId() const { return _categoryId; }
    QString _displayCategoryName() const;
    const QList<KugouSong> &songs() const { return m_songs; }
    const QList<KugouAlbum> &albums() const { return m_albums; }
    bool isLoading() const { return m_loading; }
    std::optional<QString> failureText() const { return m_failure; }
    KugouBrowseHero *hero() const { return m_hero; }
    StateView *statusView() const { return m_browse.status; }
    QWidget *sectionsView() const { return m_browse.view; }
    KugouSongColumnsStrip *songStrip() const { return m_browse.songStrip; }
    StateView *songsEmptyView() const { return m_browse.songsEmpty; }
    StateView *albumsEmptyView() const { return m_browse.albumsEmpty; }
    QList<KugouBrowseAlbumCard *> albumCards() const { return m_albumCards; }

    QCoro::Task<> _loadDetail();
    QCoro::Task<> _playSong(KugouSong song);
    KugouSongActionSheetArgs _songActionArgs(const KugouSong &song);
    void _showSongActionSheet(const KugouSong &song);
    QCoro::Task<> _openSingerDetail(KugouSong song, std::optional<KugouSongSinger> selectedSinger = std::nullopt);
    void _openSongAlbumDetail(const KugouSong &song);
    void _openCategorySongsPage();
    void _openCategoryAlbumsPage();

protected:
    void resizeEvent(QResizeEvent *event) override;
    QCoro::Task<> refreshContent() override;

private:
    void refreshView();
    void layoutAlbumGrid();

    QString _categoryId;
    QString _categoryName;
    QString _categoryImagePath;
    QList<KugouSong> m_songs;
    QList<KugouAlbum> m_albums;
    bool m_loading = true;
    std::optional<QString> m_failure;
    std::shared_ptr<KugouMusicHomeService> m_homeService;

    KugouBrowseHero *m_hero = nullptr;
    BrowseSections m_browse{};
    QWidget *m_albumGrid = nullptr;
    QList<KugouBrowseAlbumCard *> m_albumCards;
};

// Pushes the category page (or the test's opener).
void openKugouCategoryDetailPage(QWidget *context, const QString &id, const QString &name, const QString &imagePath);
using KugouCategoryOpener = std::function<void(QWidget *, const QString &, const QString &, const QString &)>;
void setKugouCategoryOpenerForTesting(KugouCategoryOpener opener);

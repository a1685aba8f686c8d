#pragma once

#include "data/services/service_result.h"
#include "kugoumusic/data/models/kugou_category_models.h"
#include "kugoumusic/data/models/kugou_device_track.h"
#include "kugoumusic/data/models/kugou_search_result_models.h"
#include "kugoumusic/presentation/pages/kugou_detail_frame.h"
#include "kugoumusic/presentation/pages/kugou_song_list_page.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet_args.h"
#include "kit/widgets/common/service_failure_route.h"
#include "kit/widgets/music/streaming_detail_page.h"

#include <QtCore/QPointer>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class KugouBrowseAlbumCard;
class KugouBrowseHero;
class KugouBrowseSectionHeader;
class StateView;
class KugouListPageFrame;
class KugouMusicCategoryCard;
class KugouMusicHomeService;
class KugouSongColumnsStrip;
class KugouSongRowsView;
class MusicProvider;
class QGridLayout;
class QLabel;

// The category page: the tall picture header with the category's name, six hot songs in columns
// of three and a grid of twelve albums; the section headers open the full lists.
class KugouCategoryDetailPage : public KugouDetailFrame {
    Q_OBJECT
public:
    KugouCategoryDetailPage(const QString &categoryId, const QString &categoryName, const QString &imagePath, QWidget *parent = nullptr);
    ~KugouCategoryDetailPage() override;

    QString categoryId() const { return _categoryId; }
    QString _displayCategoryName() const;
    const QList<KugouCategorySong> &songs() const { return m_songs; }
    const QList<KugouCategoryAlbum> &albums() const { return m_albums; }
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
    QCoro::Task<> _playSong(KugouCategorySong song);
    KugouSongActionSheetArgs _songActionArgs(const KugouCategorySong &song);
    void _showSongActionSheet(const KugouCategorySong &song);
    QCoro::Task<> _openSingerDetail(KugouCategorySong song, std::optional<KugouSongSinger> selectedSinger = std::nullopt);
    void _openSongAlbumDetail(const KugouCategorySong &song);
    void _openAlbumDetail(const KugouCategoryAlbum &album);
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
    QList<KugouCategorySong> m_songs;
    QList<KugouCategoryAlbum> m_albums;
    bool m_loading = true;
    std::optional<QString> m_failure;
    std::shared_ptr<KugouMusicHomeService> m_homeService;

    KugouBrowseHero *m_hero = nullptr;
    BrowseSections m_browse{};
    QWidget *m_albumGrid = nullptr;
    QList<KugouBrowseAlbumCard *> m_albumCards;
};

// All hot songs of a category, 20 a page; a tap plays the loaded list from that song.
class KugouCategorySongsPage : public KugouSongListPage, public FailureStateView {
    Q_OBJECT
public:
    KugouCategorySongsPage(const QString &categoryId, const QString &categoryName, QWidget *parent = nullptr);
    ~KugouCategorySongsPage() override;

    QString displayName() const;
    const QList<KugouCategorySong> &songs() const { return m_songs; }
    bool isLoading() const { return m_paging.loading(); }
    bool isLoadingMore() const { return m_paging.loadingMore(); }
    bool hasMore() const { return m_paging.hasMore(); }
    int nextPage() const { return m_paging.nextPage(); }
    std::optional<QString> failureText() const { return m_paging.failure(); }

    QCoro::Task<> _loadSongs(bool reset);
    // The start index for a tapped row: its position among the songs that are sent (those with
    // an id).
    static int startIndexFor(const QList<KugouCategorySong> &songs, int row);
    QCoro::Task<> _playSong(KugouCategorySong song, int index);
    KugouSongActionSheetArgs _songActionArgs(const KugouCategorySong &song);
    QCoro::Task<> _openSingerDetail(KugouCategorySong song, std::optional<KugouSongSinger> selectedSinger = std::nullopt);
    void _openAlbumDetail(const KugouCategorySong &song);

    // A failed load: its text in the status view, with the retry.
    void showLoadFailure(const ServiceFailure &failure) override;

protected:
    QCoro::Task<> loadPage(bool refresh) override { return _loadSongs(refresh); }

private:
    void refreshView();

    QString m_categoryId;
    QString m_categoryName;
    QList<KugouCategorySong> m_songs;
    TrackListPaging m_paging;
    std::shared_ptr<KugouMusicHomeService> m_homeService;
};

// The category library tab: a two-column grid of the categories of the page's home state (the
// spacing widens from a 700 px column); a card opens its category page.
class KugouCategoryLibraryTab : public QScrollArea {
    Q_OBJECT
public:
    explicit KugouCategoryLibraryTab(KugouMusicHomeProvider *home, QWidget *parent = nullptr);

    enum class State { loading, error, content, empty };
    State state() const;
    // 12 between cells, 20 from a 700 px column.
    static int spacingFor(int columnWidth) { return columnWidth >= 700 ? 20 : 12; }
    int spacing() const { return m_spacing; }
    QList<KugouMusicCategoryCard *> cards() const { return m_cards; }
    StateView *statusView() const { return m_status; }
    void _openCategory(const KugouCategoryItem &category);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void layoutGrid();
    KugouMusicHomeProvider *m_home;
    QWidget *m_content;
    StateView *m_status;
    QWidget *m_grid;
    QList<KugouMusicCategoryCard *> m_cards;
    PullToRefresh *m_pull;
    int m_spacing = 12;
};

// Pushes the category page (or the test's opener).
void openKugouCategoryDetailPage(QWidget *context, const QString &id, const QString &name, const QString &imagePath);
using KugouCategoryOpener = std::function<void(QWidget *, const QString &, const QString &, const QString &)>;
void setKugouCategoryOpenerForTesting(KugouCategoryOpener opener);

#pragma once

#include "kugoumusic/data/models/kugou_device_track.h"
#include "kugoumusic/data/models/kugou_music_home_models.h"
#include "kugoumusic/presentation/providers/kugou_music_home_provider.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet.h"
#include "presentation/widgets/common/service_failure_route.h"

#include <QtCore/QPointer>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class KugouBrowseAlbumCard;
class KugouBrowseHero;
class KugouBrowseSectionHeader;
class KugouDetailPinnedBar;
class KugouDetailStatusView;
class KugouInlineEmptyView;
class KugouListPageFrame;
class KugouMusicCategoryCard;
class KugouMusicHomeService;
class KugouSongColumnsStrip;
class KugouSongRowsView;
class MusicProvider;
class PullToRefresh;
class QGridLayout;
class QLabel;

// The category page: the tall picture header with the category's name, six hot songs in columns
// of three and a grid of twelve albums; the section headers open the full lists.
class KugouCategoryDetailPage : public QWidget {
    Q_OBJECT
public:
    KugouCategoryDetailPage(const QString &categoryId, const QString &categoryName, const QString &imagePath, QWidget *parent = nullptr);
    ~KugouCategoryDetailPage() override;

    QString categoryId() const { return _categoryId; }
    QString _displayCategoryName() const;
    const QList<KugouCategorySongDto> &songs() const { return m_songs; }
    const QList<KugouCategoryAlbumDto> &albums() const { return m_albums; }
    bool isLoading() const { return m_loading; }
    std::optional<QString> failureText() const { return m_failure; }
    bool pinnedHeaderVisible() const { return m_pinned; }
    KugouBrowseHero *hero() const { return m_hero; }
    KugouDetailStatusView *statusView() const { return m_status; }
    QWidget *sectionsView() const { return m_sections; }
    KugouSongColumnsStrip *songStrip() const { return m_songStrip; }
    KugouInlineEmptyView *songsEmptyView() const { return m_songsEmpty; }
    KugouInlineEmptyView *albumsEmptyView() const { return m_albumsEmpty; }
    QList<KugouBrowseAlbumCard *> albumCards() const { return m_albumCards; }
    QScrollArea *scrollArea() const { return m_scroll; }
    KugouDetailPinnedBar *pinnedBar() const { return m_bar; }

    QCoro::Task<> _loadDetail();
    QCoro::Task<> _playSong(KugouCategorySongDto song);
    KugouSongActionSheetArgs _songActionArgs(const KugouCategorySongDto &song);
    void _showSongActionSheet(const KugouCategorySongDto &song);
    QCoro::Task<> _openSingerDetail(KugouCategorySongDto song, std::optional<KugouSongSingerDto> selectedSinger = std::nullopt);
    void _openSongAlbumDetail(const KugouCategorySongDto &song);
    void _openAlbumDetail(const KugouCategoryAlbumDto &album);
    void _openCategorySongsPage();
    void _openCategoryAlbumsPage();
    void _updatePinnedHeaderVisibility();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refreshView();
    void layoutColumns();
    void layoutAlbumGrid();
    MusicProvider *music() const;
    void closePage();
    void showHint(const QString &text);

    QString _categoryId;
    QString _categoryName;
    QString _categoryImagePath;
    QList<KugouCategorySongDto> m_songs;
    QList<KugouCategoryAlbumDto> m_albums;
    bool m_loading = true;
    std::optional<QString> m_failure;
    bool m_pinned = false;
    std::shared_ptr<KugouMusicHomeService> m_homeService;

    QScrollArea *m_scroll = nullptr;
    PullToRefresh *m_pull = nullptr;
    QWidget *m_bodyColumn = nullptr;
    KugouBrowseHero *m_hero = nullptr;
    QWidget *m_spinner = nullptr;
    KugouDetailStatusView *m_status = nullptr;
    QWidget *m_sections = nullptr;
    KugouSongColumnsStrip *m_songStrip = nullptr;
    KugouInlineEmptyView *m_songsEmpty = nullptr;
    QWidget *m_albumGrid = nullptr;
    QList<KugouBrowseAlbumCard *> m_albumCards;
    KugouInlineEmptyView *m_albumsEmpty = nullptr;
    KugouDetailPinnedBar *m_bar = nullptr;
    QWidget *m_miniPlayer = nullptr;
};

// All hot songs of a category, 20 a page; a tap plays the loaded list from that song.
class KugouCategorySongsPage : public QWidget, public FailureStateView {
    Q_OBJECT
public:
    KugouCategorySongsPage(const QString &categoryId, const QString &categoryName, QWidget *parent = nullptr);
    ~KugouCategorySongsPage() override;

    QString displayName() const;
    const QList<KugouCategorySongDto> &songs() const { return m_songs; }
    bool isLoading() const { return m_loading; }
    bool isLoadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_hasMore; }
    int nextPage() const { return m_nextPage; }
    std::optional<QString> failureText() const { return m_failure; }
    KugouListPageFrame *frame() const { return m_frame; }
    KugouSongRowsView *rows() const { return m_rows; }

    QCoro::Task<> _loadSongs(bool reset);
    // The start index for a tapped row: its position among the songs that are sent (those with
    // an id).
    static int startIndexFor(const QList<KugouCategorySongDto> &songs, int row);
    QCoro::Task<> _playSong(KugouCategorySongDto song, int index);
    KugouSongActionSheetArgs _songActionArgs(const KugouCategorySongDto &song);
    QCoro::Task<> _openSingerDetail(KugouCategorySongDto song, std::optional<KugouSongSingerDto> selectedSinger = std::nullopt);
    void _openAlbumDetail(const KugouCategorySongDto &song);

    // A failed load: its text in the status view, with the retry.
    void showLoadFailure(const ServiceFailure &failure) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refreshView();
    MusicProvider *music() const;
    void closePage();
    void showHint(const QString &text);

    QString m_categoryId;
    QString m_categoryName;
    QList<KugouCategorySongDto> m_songs;
    bool m_loading = true;
    bool m_loadingMore = false;
    bool m_hasMore = true;
    int m_nextPage = 1;
    int m_generation = 0;
    std::optional<QString> m_failure;
    std::shared_ptr<KugouMusicHomeService> m_homeService;
    KugouListPageFrame *m_frame = nullptr;
    KugouSongRowsView *m_rows = nullptr;
    QWidget *m_miniPlayer = nullptr;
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
    KugouDetailStatusView *statusView() const { return m_status; }
    void _openCategory(const KugouCategoryItem &category);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void layoutGrid();
    KugouMusicHomeProvider *m_home;
    QWidget *m_content;
    QWidget *m_spinner;
    KugouDetailStatusView *m_status;
    QWidget *m_grid;
    QList<KugouMusicCategoryCard *> m_cards;
    PullToRefresh *m_pull;
    int m_spacing = 12;
};

// Pushes the category page (or the test's opener).
void openKugouCategoryDetailPage(QWidget *context, const QString &id, const QString &name, const QString &imagePath);
using KugouCategoryOpener = std::function<void(QWidget *, const QString &, const QString &, const QString &)>;
void setKugouCategoryOpenerForTesting(KugouCategoryOpener opener);

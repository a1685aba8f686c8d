#pragma once

#include "data/models/music_model.h"
#include "data/models/music_response.h"
#include "data/repositories/paged_loader.h"
#include "kit/widgets/music/music_detail_bottom_sheet.h"
#include "kit/widgets/music/song_list_actions.h"
#include "kit/widgets/music/track_list_model.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class ListMoreFooter;
class MdnsDeviceProvider;
class MusicProvider;
class PullToRefresh;
class QAbstractButton;
class QConcatenateTablesProxyModel;
class QPainter;
class QStackedLayout;
class QStandardItemModel;
class SmoothListView;
class SongListModel;
class TrackRowDelegate;
struct ThemePalette;

// The header above a library page's songs: its name and fixed height, painted from the theme
// with smooth edges and pictures.
class LibraryPageHeader : public QWidget {
public:
    LibraryPageHeader(const QString &objectName, int height);

protected:
    void paintEvent(QPaintEvent *event) final;
    virtual void paintHeader(QPainter &painter, const ThemePalette &p) = 0;
};

// The frame of the album and artist pages: a back arrow and a centred title over the theme's
// page colour, then the body: loading, error, empty, or the list with its header and a play-all
// bar that stays pinned at the top once the header has scrolled away.
class LibrarySongPage : public QWidget {
    Q_OBJECT
public:
    enum class View { loading, error, empty, content };

    TrackListModel *songs() const { return m_songs; }
    SmoothListView *listView() const { return m_list; }
    View shownView() const { return m_view; }
    QAbstractButton *playAllButton() const { return m_playAll; }
    QString footerText() const;

    // Paging state, for the checks.
    int currentPage() const { return m_load.pagesRead(); }
    bool hasMoreData() const { return m_load.hasMore(); }
    bool isLoadingMore() const { return m_load.isLoadingMore(); }
    bool isPrefetching() const { return m_isPrefetching; }
    bool loadMoreFailed() const { return m_loadMoreFailed; }
    std::optional<QString> errorMessage() const { return m_load.error(); }
    static constexpr int kPageSize = 200;
    static constexpr int kPrefetchUntilPage = 5;

    ~LibrarySongPage() override;

    QCoro::Task<> _loadFirstPage(bool showLoading = true);
    QCoro::Task<> _loadMore();
    // Play all and a row's play through the page's song list actions.
    QCoro::Task<> _playAll();
    QCoro::Task<> _playSong(MusicModel song);

protected:
    LibrarySongPage(const QString &title, QWidget *parent);
    // A page's set-up: the song actions of its rows, bound to its list, its name, and the header
    // widget that scrolls with the list above the play-all bar.
    void setUp(SongListActions::Config actions, const QString &objectName, QWidget *header, int headerHeight);
    void setView(View view);
    void setErrorView(const QString &message, const QString &buttonLabel, std::function<void()> retry);
    void setEmptyView(const QString &title, const QString &subtitle, const QString &buttonLabel, std::function<void()> action);
    MdnsDeviceProvider *mdns();
    MusicProvider *music();
    bool mainPathUsable();

    // One page of the list's source; never raises for a device failure (code -1).
    virtual QCoro::Task<CollectListResponse> fetchPage(int page) = 0;
    // Whether more pages follow, after a good page.
    virtual bool moreAfter(const CollectListResponse &reply, int loaded, int pageSongs) const = 0;
    // The error of a first page that failed.
    virtual QString firstPageError(const CollectListResponse &reply) const = 0;
    // Whether a failed first page shows the empty view instead of the error view.
    virtual bool firstPageFailureIsEmpty() const { return false; }
    // A round icon button at the trailing end of the app bar, in place of the balancing space.
    QAbstractButton *addAppBarAction(int icon, const QString &name);
    virtual QString logName() const = 0;
    // The footer once the list is complete (empty for none).
    virtual QString completeFooterText() const = 0;
    // After each change of the list.
    virtual void listChanged() {}
    void updateFooter();
    void showContentOrEmpty();
    // The reads of the list's pages. A read of the songs that is not paged (an album from the
    // local cache) cancels through it, so that the answers of the reads before are stale.
    PagedLoader m_load;
    std::optional<qint64> m_total;

    // The device's library data changed (a confirmed favourite): reload runs, quietly. Installed once
    // the page sits under the app-wide objects, taken out with the page.
    void reloadOnLibraryChange(std::function<void()> reload);
    // The library pages' option sheet: the details in variant, the library entries where offered,
    // a pull refresh after a removal.
    SongListActions::Config libraryActions(MusicDetailBottomSheet::Variant variant, std::function<bool()> offersLibraryActions);
    SongListActions *m_actions = nullptr;

    virtual void playAll();
    virtual void playSong(int row);
    virtual void showSongOptions(int row);
    virtual QCoro::Task<> pullRefresh() = 0;

    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    TrackListModel *m_songs;
    SmoothListView *m_list = nullptr;

private:
    void layoutPinned();
    QCoro::Task<> _prefetch();
    bool _bringsOnlyKnownRows(const QList<MusicModel> &page) const;

    bool m_reloadsOnLibraryChange = false;
    // The first pages are read ahead without a scroll, one after another, as one load of more.
    bool m_isPrefetching = false;
    bool m_loadMoreFailed = false;

    QWidget *m_column;
    class QHBoxLayout *m_appBar = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_errorView = nullptr;
    QWidget *m_emptyView = nullptr;
    QWidget *m_contentView = nullptr;
    QStandardItemModel *m_leadingModel;
    QStandardItemModel *m_footerModel;
    QConcatenateTablesProxyModel *m_rows;
    TrackRowDelegate *m_delegate;
    QWidget *m_header = nullptr;
    int m_headerHeight = 0;
    QWidget *m_bar = nullptr;
    QAbstractButton *m_playAll = nullptr;
    QWidget *m_pinnedBar = nullptr;
    QAbstractButton *m_pinnedPlayAll = nullptr;
    ListMoreFooter *m_footer = nullptr;
    PullToRefresh *m_pull = nullptr;
    View m_view = View::loading;
    QPointer<MdnsDeviceProvider> m_mdns;
    QPointer<MusicProvider> m_music;
};

#pragma once

#include "data/repositories/paged_loader.h"
#include "neteasemusic/data/models/netease_card.h"
#include "neteasemusic/presentation/pages/netease_refreshable_tab.h"

#include <QtCore/QHash>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class NetEaseGridBox;
class NetEaseMusicHomeService;
class PullToRefresh;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class StateView;

// The playlist square: the service's categories as chips and the chosen category's playlists
// in a three-column grid that loads further pages near its end. Each category's pages stay
// cached while the tab lives.
class NetEasePlaylistTab : public NetEaseRefreshableTab {
    Q_OBJECT
public:
    using Cards = QList<NetEaseCard>;
    // A category's pages read so far and where its paging stood after them.
    struct CategoryCache {
        Cards playlists;
        PagedLoader paging;
    };

    // The tab's own service, or the given one (tests).
    explicit NetEasePlaylistTab(QWidget *parent = nullptr, std::shared_ptr<NetEaseMusicHomeService> service = {});
    ~NetEasePlaylistTab() override;

    // Existing cards, then the page's cards whose id is new; the first card of an id wins.
    static Cards _mergePlaylists(const Cards &existing, const Cards &page);
    // The height of a grid cell for a screen this wide.
    static double cellHeight(double screenWidth);

    QCoro::Task<> _loadInitialData();
    QCoro::Task<> _loadPlaylistsForSelected(bool forceRefresh = false);
    QCoro::Task<> _loadMorePlaylistsForSelected();
    void _onCategoryTap(const QString &name);
    void refresh() override;

    const QStringList &categories() const { return _categories; }
    const QString &selectedCategory() const { return _selectedCategory; }
    const Cards &playlists() const { return _playlists; }
    bool hasMore() const { return m_load.hasMore(); }
    bool isLoadingPlaylists() const { return m_load.isLoading(); }
    bool isLoadingMore() const { return m_load.isLoadingMore(); }
    bool isLoadingCategories() const { return m_categoryLoad.isLoading(); }
    const std::optional<QString> &errorText() const { return m_load.error(); }
    int requestGeneration() const { return m_load.generation(); }
    const QHash<QString, CategoryCache> &categoryCache() const { return _categoryCache; }
    // What the content area shows: "loading", "spinner", "error", "empty" or "grid".
    QString shownState() const { return m_shown; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *chipRow() const { return m_chips; }
    NetEaseGridBox *grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void redraw();
    void rebuildChips();
    void rebuildGrid();
    void _onScroll();
    void openPlaylist(int index);

    std::shared_ptr<NetEaseMusicHomeService> _homeService;
    QHash<QString, CategoryCache> _categoryCache;
    QStringList _categories;
    QString _selectedCategory;
    Cards _playlists;
    // The chips' read, and the selected category's pages (with the message the content shows).
    PagedLoader m_categoryLoad;
    PagedLoader m_load;

    bool m_started = false;
    QString m_shown;
    StateView *m_tabState;
    QScrollArea *m_chipScroll;
    QWidget *m_chips;
    QHBoxLayout *m_chipLine;
    StateView *m_bodyState;
    QWidget *m_gridHolder;
    NetEaseGridBox *m_grid;
    QWidget *m_moreSpinner;
    Cards m_gridCards;
};

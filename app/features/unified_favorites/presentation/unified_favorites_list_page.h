#pragma once

#include "features/unified_favorites/application/favorite_playback_coordinator.h"
#include "data/repositories/paged_loader.h"
#include "features/unified_favorites/domain/favorite_source_gateway.h"
#include "kit/navigation/route.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class FavoriteItemsDelegate;
class FavoriteItemsModel;
class FavoritesHeader;
class PullToRefresh;
class QLabel;
class QStackedWidget;
class SmoothListView;

// The whole of one favourites section: the entries the hub showed at once, then the first page
// afresh and further pages of 30 while scrolling. Songs are a list (four sections in the dark
// song-list design), collections a two-column grid. Every refresh starts a generation; results
// of an older one, and further pages asked with another cursor, are dropped.
class UnifiedFavoritesListPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSize = 30;
    static constexpr int kPagingDistance = 320;
    enum class View { spinner, failure, empty, list };

    struct Params {
        FavoriteSectionDefinition definition;
        std::shared_ptr<FavoriteSourceGateway> gateway;
        QPointer<FavoritePlaybackCoordinator> playback;
        QList<FavoriteItem> firstItems;
        std::optional<qint64> firstTotal;
        std::function<void(QWidget *context, const FavoriteItem &item)> songMenu;
    };

    explicit UnifiedFavoritesListPage(Params params, QWidget *parent = nullptr);
    ~UnifiedFavoritesListPage() override;
    static RouteFuture open(QWidget *context, Params params);

    const QList<FavoriteItem> &items() const { return m_items; }
    const std::optional<FavoritePageCursor> &cursor() const { return m_cursor; }
    std::optional<qint64> total() const { return m_total; }
    // The first page is being read afresh (the entries shown stay until it answers).
    bool isRefreshing() const { return m_load.hasActiveRequest() && !m_load.isLoadingMore(); }
    bool isLoadingMore() const { return m_load.isLoadingMore(); }
    bool isLoaded() const { return m_loaded; }
    QString errorText() const { return m_load.error().value_or(QString()); }
    QString pageTitle() const;
    View shownView() const;
    SmoothListView *listView() const { return m_list; }
    FavoriteItemsModel *model() const { return m_model; }
    FavoriteItemsDelegate *delegate() const { return m_delegate; }

    QCoro::Task<> refresh();
    QCoro::Task<> loadMore();
    QCoro::Task<> handleItemTap(FavoriteItem item);
    // A failure in the user's words: a gateway failure's message, else the text without its
    // "Exception: " prefix; empty gives the load-retry text.
    static QString messageOf(const std::exception_ptr &error, const QString &fallback);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _update();
    void _layoutGrid();
    void _handleScroll();

    Params m_params;
    bool m_songListDesign;
    QList<FavoriteItem> m_items;
    std::optional<FavoritePageCursor> m_cursor;
    std::optional<qint64> m_total;
    // The reads: the refresh of the first page and the pages after it, by cursor.
    PagedLoader m_load;
    bool m_loaded = false;

    QWidget *m_column;
    FavoritesHeader *m_header;
    QLabel *m_title;
    QStackedWidget *m_stack;
    QWidget *m_spinner;
    QWidget *m_failure;
    QLabel *m_failureText;
    QWidget *m_empty;
    SmoothListView *m_list;
    FavoriteItemsModel *m_model;
    FavoriteItemsDelegate *m_delegate;
    PullToRefresh *m_pull;
};

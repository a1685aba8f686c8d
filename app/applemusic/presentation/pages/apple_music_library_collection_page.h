/*
 * Shows one of four library collections as a grid that grows as the user scrolls. The constructor
 * starts the first load; _loadData and _loadMoreData both work on one paging state, and render
 * draws the state view and the small spinner from it.
 */
#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/pages/apple_music_collection_frame.h"
#include "applemusic/presentation/pages/apple_music_pull_refresh.h"
#include "applemusic/presentation/pages/apple_music_library_paging.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AppleMusicGridView;
class AppleMusicService;

enum class AppleMusicLibraryCollectionType { recentAdded, playlists, albums, artists };

// One collection of the user's library as a two-column grid, 25 at a time.
class AppleMusicLibraryCollectionPage : public AppleMusicCollectionFrame {
    Q_OBJECT
public:
    // Sent as the limit when playlists, albums and artists are read; the recently-added read
    // passes the offset alone.
    static constexpr int kPageSize = 25;
    static constexpr int kLoadMoreExtent = 220;

    AppleMusicLibraryCollectionPage(const QString &title, AppleMusicLibraryCollectionType type, QWidget *parent = nullptr);
    ~AppleMusicLibraryCollectionPage() override;

    QString title() const { return m_title; }
    AppleMusicLibraryCollectionType collectionType() const { return m_type; }
    const QList<AppleMusicItem> &items() const { return m_paging.rows; }
    bool isLoading() const { return m_paging.load.isLoading(); }
    bool isLoadingMore() const { return m_paging.load.isLoadingMore(); }
    bool hasMore() const { return m_paging.load.hasMore(); }
    int pageIndex() const { return m_paging.pageIndex(); }
    // The failed load as the page shows it.
    std::optional<QString> errorMessage() const;
    StateView *states() const { return m_states; }
    AppleMusicGridView *grid() const { return m_grid; }

    // offset counts rows, not pages: at 25 rows a page, page index 2 is read with offset 50.
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> _fetchPage(int offset);
    QCoro::Task<> _loadData();
    QCoro::Task<> _loadMoreData();
    void _handleItemTap(const AppleMusicItem &item);

private:
    void render();
    QString m_title;
    AppleMusicLibraryCollectionType m_type;
    std::shared_ptr<AppleMusicService> m_service;
    // Holds the rows, the load state and the failure that the accessors above report. The loaders
    // keep a bare pointer to it across waits, so they check that the page still exists before
    // using it.
    AppleMusicLibraryPaging<AppleMusicItem> m_paging;
    AppleMusicGridView *m_grid;
    StateView *m_states;
    QWidget *m_moreSpinner;
};

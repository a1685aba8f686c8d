#pragma once

#include "data/repositories/paged_loader.h"
#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/pages/apple_music_collection_frame.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AppleMusicGridView;
class AppleMusicService;
class AppleMusicTrackListModel;
class PullToRefresh;
class QLabel;
class QListView;

enum class AppleMusicLibraryCollectionType { recentAdded, playlists, albums, artists };

// The Library tab: the user's name from the social profile over the five doors into the library.
class AppleMusicLibraryTab : public QWidget {
    Q_OBJECT
public:
    enum class EntryType { recentAdded, playlists, albums, songs, artists };
    struct Entry {
        QString label;
        QString iconAsset;
        EntryType type;
    };
    static const QList<Entry> &entries();
    // An entry's heading on its card and over the page it opens, from the catalogue: the
    // library's parts read as lists ("Playlists", "Albums"), not as one item's kind.
    static QString heading(const QWidget *context, EntryType type);

    explicit AppleMusicLibraryTab(std::shared_ptr<AppleMusicService> service = nullptr, QWidget *parent = nullptr);
    ~AppleMusicLibraryTab() override;

    QString userDisplayName() const { return m_userDisplayName; }
    QLabel *nameLabel() const { return m_name; }
    QList<QWidget *> entryCards() const { return m_cards; }
    // Whether the card drew its fallback icon (its asset could not be had).
    static bool cardUsesFallbackIcon(QWidget *card);
    // One entry's card: icon (or its fallback in the accent red), label, chevron.
    static QWidget *makeEntryCard(const Entry &entry, std::function<void()> onTap, QWidget *parent);

    QCoro::Task<> _loadUserDisplayName();
    void _openEntry(const Entry &entry);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *_buildProfileHeader();

    std::shared_ptr<AppleMusicService> m_service;
    QString m_userDisplayName;
    QLabel *m_name = nullptr;
    QList<QWidget *> m_cards;
};

// What the library's paged pages share: a sign-in then the first page, pages of 25 as the user
// nears the end (220 px), the ids kept across pages, the loading, error and empty states.
template <typename Row>
struct AppleMusicLibraryPaging {
    static constexpr int kPageSize = 25;
    AppleMusicLibraryPaging() { load.reset(false); }
    QList<Row> rows;
    // Loading, loading more, more to come and the next page; nothing loads before the first read.
    PagedLoader load;
    std::optional<ServiceFailure> failure;
    // The last page that brought rows.
    int pageIndex() const { return std::max(0, load.pagesRead() - 1); }
};

// The songs of the user's library, 25 at a time; a row plays its song alone, its more button
// opens the five standard actions.
class AppleMusicLibrarySongsPage : public AppleMusicCollectionFrame {
    Q_OBJECT
public:
    static constexpr int kPageSize = 25;
    static constexpr int kLoadMoreExtent = 220;

    explicit AppleMusicLibrarySongsPage(QWidget *parent = nullptr);
    ~AppleMusicLibrarySongsPage() override;

    // In order, the first of each trimmed id; blank ids dropped.
    static QList<AppleMusicTrackItem> _distinctTracksById(const QList<AppleMusicTrackItem> &tracks);

    const QList<AppleMusicTrackItem> &tracks() const { return m_paging.rows; }
    bool isLoading() const { return m_paging.load.isLoading(); }
    bool isLoadingMore() const { return m_paging.load.isLoadingMore(); }
    bool hasMore() const { return m_paging.load.hasMore(); }
    int pageIndex() const { return m_paging.pageIndex(); }
    // The failed load as the page shows it.
    std::optional<QString> errorMessage() const;
    StateView *states() const { return m_states; }
    QListView *list() const { return m_list; }
    QWidget *loadMoreSpinner() const { return m_moreSpinner; }

    QCoro::Task<> _loadSongs();
    QCoro::Task<> _loadMoreSongs();
    void _handleScroll();
    void _playTrack(int row);
    QCoro::Task<> _showTrackActionSheet(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void showTracks();
    std::shared_ptr<AppleMusicService> m_service;
    AppleMusicLibraryPaging<AppleMusicTrackItem> m_paging;
    AppleMusicTrackListModel *m_model;
    QListView *m_list;
    StateView *m_states;
    QWidget *m_moreSpinner;
    AppleMusicPullRefresh *m_pull;
};

// One collection of the user's library as a two-column grid, 25 at a time.
class AppleMusicLibraryCollectionPage : public AppleMusicCollectionFrame {
    Q_OBJECT
public:
    static constexpr int kPageSize = 25;
    static constexpr int kLoadMoreExtent = 220;

    AppleMusicLibraryCollectionPage(const QString &title, AppleMusicLibraryCollectionType type, QWidget *parent = nullptr);
    ~AppleMusicLibraryCollectionPage() override;

    static QList<AppleMusicItem> _distinctItemsById(const QList<AppleMusicItem> &items);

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

    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> _fetchPage(int offset);
    QCoro::Task<> _loadData();
    QCoro::Task<> _loadMoreData();
    void _handleScroll();
    void _handleItemTap(const AppleMusicItem &item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    QString m_title;
    AppleMusicLibraryCollectionType m_type;
    std::shared_ptr<AppleMusicService> m_service;
    AppleMusicLibraryPaging<AppleMusicItem> m_paging;
    AppleMusicGridView *m_grid;
    StateView *m_states;
    QWidget *m_moreSpinner;
    AppleMusicPullRefresh *m_pull;
};

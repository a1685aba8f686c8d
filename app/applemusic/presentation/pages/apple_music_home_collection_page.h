#pragma once

#include "data/repositories/paged_loader.h"
#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/pages/apple_music_collection_frame.h"
#include "applemusic/presentation/pages/apple_music_pull_refresh.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppleMusicGridView;
class AppleMusicService;
class PullToRefresh;
class SnackBar;

// All of one Home row as a grid, 25 items a page as the user scrolls, pulled down to refresh.
class AppleMusicHomeCollectionPage : public AppleMusicCollectionFrame {
    Q_OBJECT
public:
    static constexpr int kPageSize = 25;
    static constexpr int kLoadMoreExtent = 180;

    AppleMusicHomeCollectionPage(const QString &sectionKey, const QString &title, QWidget *parent = nullptr);
    ~AppleMusicHomeCollectionPage() override;
    static void open(QWidget *context, const QString &sectionKey, const QString &title);

    // The title, else "二级页面".
    static QString titleFor(const QString &title);
    // "home_style_14" and "home_style_14_2" give 14; "home_style_pop_rock" gives pop_rock.
    static QString _extractStyleGenreId(const QString &sectionKey);
    // In order, the first of each key: the trimmed id, else type_title_subtitle. A name-made
    // artist ("artist_…") counts by its name, so one artist met through two songs is listed once.
    // Given seen, the keys in it are left out too and the kept items' keys join it.
    static QList<AppleMusicItem> _dedupeItems(const QList<AppleMusicItem> &items, QSet<QString> *seen = nullptr);
    static QString dedupeKey(const AppleMusicItem &item);

    const QList<AppleMusicItem> &items() const { return m_items; }
    bool isLoading() const { return m_load.isLoading(); }
    bool isLoadingMore() const { return m_load.isLoadingMore(); }
    bool hasMore() const { return m_load.hasMore(); }
    // Where the last page that brought items starts.
    int offset() const { return std::max(0, m_load.pagesRead() - 1) * kPageSize; }
    // The failed load as the page shows it.
    std::optional<QString> errorMessage() const;
    AppleMusicGridView *grid() const { return m_grid; }
    StateView *states() const { return m_states; }
    PullToRefresh *pullToRefresh() const;
    QWidget *loadMoreSpinner() const { return m_moreSpinner; }
    SnackBar *snackBar() const;

    QCoro::Task<> _loadData(bool reset);
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> _fetchSectionData(int offset);
    // The pull-to-refresh action: a reset, the indicator kept until it ends.
    void refresh();
    void _handleItemTap(const AppleMusicItem &item);

private:
    void render();
    void showLoadMoreFailure(const QString &failure);

    QString m_sectionKey;
    QString m_title;
    std::shared_ptr<AppleMusicService> m_service;
    PagedLoader m_load;
    std::optional<ServiceFailure> m_failure;
    QList<AppleMusicItem> m_items;
    // The dedupe keys of m_items, so a further page is weighed against them alone.
    QSet<QString> m_keys;
    AppleMusicGridView *m_grid;
    StateView *m_states;
    QWidget *m_moreSpinner;
    AppleMusicPullRefresh *m_pull;
    QPointer<QWidget> m_snackBar;
};

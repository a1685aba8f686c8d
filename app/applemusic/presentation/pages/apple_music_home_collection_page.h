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
class AppleMusicHomeCollectionPage : public AppleMusicGridCollectionPage {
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

    bool isLoadingMore() const { return m_load.isLoadingMore(); }
    bool hasMore() const { return m_load.hasMore(); }
    // Where the last page that brought items starts.
    int offset() const { return std::max(0, m_load.pagesRead() - 1) * kPageSize; }
    PullToRefresh *pullToRefresh() const;
    QWidget *loadMoreSpinner() const { return m_moreSpinner; }
    SnackBar *snackBar() const;

    QCoro::Task<> _loadData(bool reset);
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> _fetchSectionData(int offset);
    // The pull-to-refresh action: a reset, the indicator kept until it ends.
    void refresh();

private:
    void render();
    void showLoadMoreFailure(const QString &failure);

    QString m_sectionKey;
    QString m_title;
    // The dedupe keys of m_items, so a further page is weighed against them alone.
    QSet<QString> m_keys;
    QWidget *m_moreSpinner;
    AppleMusicPullRefresh *m_pull;
    QPointer<QWidget> m_snackBar;
};

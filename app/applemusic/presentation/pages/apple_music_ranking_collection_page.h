#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/pages/apple_music_collection_frame.h"
#include "data/repositories/paged_loader.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppleMusicGridView;
class AppleMusicService;

// One chart of the ranking tab as a grid: the row's items at once, then the chart again with
// up to 25 items. A failed reload keeps what is shown.
class AppleMusicRankingCollectionPage : public AppleMusicCollectionFrame {
    Q_OBJECT
public:
    static constexpr int kLimit = 25;

    AppleMusicRankingCollectionPage(const QString &title, const QList<AppleMusicItem> &items, const QString &sectionKey,
                                    QWidget *parent = nullptr);
    ~AppleMusicRankingCollectionPage() override;
    static void open(QWidget *context, const QString &title, const QList<AppleMusicItem> &items, const QString &sectionKey);

    const QList<AppleMusicItem> &items() const { return m_items; }
    bool isLoading() const { return m_load.isLoading(); }
    // The failed load as the page shows it.
    std::optional<QString> errorMessage() const;
    AppleMusicGridView *grid() const { return m_grid; }
    StateView *states() const { return m_states; }

    QCoro::Task<> _loadItems();
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> _loadItemsBySectionKey(QString sectionKey);
    void _handleItemTap(const AppleMusicItem &item);

private:
    void render();

    QString m_sectionKey;
    QList<AppleMusicItem> m_inputItems;
    QList<AppleMusicItem> m_items;
    std::shared_ptr<AppleMusicService> m_service;
    // A reload supersedes the one running: its answer is dropped.
    PagedLoader m_load;
    std::optional<ServiceFailure> m_failure;
    AppleMusicGridView *m_grid;
    StateView *m_states;
};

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
class AppleMusicRankingCollectionPage : public AppleMusicGridCollectionPage {
    Q_OBJECT
public:
    static constexpr int kLimit = 25;

    AppleMusicRankingCollectionPage(const QString &title, const QList<AppleMusicItem> &items, const QString &sectionKey,
                                    QWidget *parent = nullptr);
    ~AppleMusicRankingCollectionPage() override;
    static void open(QWidget *context, const QString &title, const QList<AppleMusicItem> &items, const QString &sectionKey);

    QCoro::Task<> _loadItems();
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> _loadItemsBySectionKey(QString sectionKey);

private:
    void render();

    QString m_sectionKey;
    QList<AppleMusicItem> m_inputItems;
};

#pragma once

#include "data/models/recent_music_source_resolver.h"
#include "data/models/recent_played_page.h"
#include "features/unified_favorites/favorite_availability.h"

#include <QtCore/QHash>
#include <QtCore/QList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class DeviceFavoriteAvailabilityService;

// Hides recently played records that cannot be used here: NetEase and Kugou outside the
// Greater-China region, and a streaming service that is not installed or not signed in on the
// device. Per-origin answers are asked once and shared until reset().
class RecentPlayedVisibilityFilter {
public:
    using Loader = std::function<QCoro::Task<FavoriteAvailability>()>;
    using PageLoader = std::function<QCoro::Task<RecentPlayedPage>(std::optional<QString> cursor)>;

    // The loaders are the three streaming gateways' availability checks on that service.
    explicit RecentPlayedVisibilityFilter(std::shared_ptr<DeviceFavoriteAvailabilityService> availability);
    static RecentPlayedVisibilityFilter fromLoaders(Loader appleMusic, Loader netease, Loader kugou);

    // Outside the region (or with no answer yet) the NetEase and Kugou records go; the order stays.
    static QList<RecentPlayedRecord> filterByRegion(const QList<RecentPlayedRecord> &records, std::optional<bool> inGreaterChina);
    QCoro::Task<QList<RecentPlayedRecord>> filterRecords(QList<RecentPlayedRecord> records, std::optional<bool> inGreaterChina);
    QList<RecentPlayedRecord> filterUsingCachedAvailability(const QList<RecentPlayedRecord> &records, std::optional<bool> inGreaterChina) const;
    // Reads pages from the cursor until at least targetCount visible records are held or the
    // history ends. Raises std::invalid_argument for a targetCount below 1, and RecordReadError
    // "最近播放分页游标没有推进" when a page with more has no new cursor; loader errors pass through.
    QCoro::Task<RecentPlayedPage> loadVisiblePage(std::optional<QString> cursor, PageLoader loader, std::optional<bool> inGreaterChina,
                                                  int targetCount);
    void reset();

    static RecentMusicOrigin originOf(const RecentPlayedRecord &record);

    struct Check;

private:
    RecentPlayedVisibilityFilter() = default;
    struct State {
        QHash<int, Loader> loaders;
        QHash<int, std::shared_ptr<Check>> checks;
        QHash<int, bool> visibility;
    };
    static QList<std::shared_ptr<Check>> startChecks(const std::shared_ptr<State> &state, const QList<int> &origins);
    static QList<RecentPlayedRecord> keepVisible(const std::shared_ptr<State> &state, const QList<RecentPlayedRecord> &regional);
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

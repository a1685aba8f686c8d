/*
 * Hides recently played records whose streaming service the user cannot use, first by region and
 * then by asking each service whether it is installed and signed in. Page loading runs every
 * fetched page through the record filter, which starts or joins one check per origin, waits for
 * the answers and stores them as visibility flags. Checks, flags and loaders sit in one shared
 * state, so later calls reuse earlier answers until a reset. The synchronous cached filter reads
 * only those flags, so it shows streaming records only after an asynchronous pass has stored an
 * answer for their origin.
 */
#include "features/unified_favorites/recent_played_visibility_filter.h"

#include "core/utils/task_utils.h"
#include "data/models/json_value_readers.h"
#include "features/unified_favorites/data/apple_favorite_source_gateway.h"
#include "features/unified_favorites/data/kugou_favorite_source_gateway.h"
#include "features/unified_favorites/data/netease_favorite_source_gateway.h"
#include "features/unified_favorites/device_favorite_availability_service.h"

#include <QtCore/QSet>

#include <QCoro/QCoroTimer>

#include <stdexcept>

// Shared by the detached run that fills it and by every caller waiting on it. The separate done
// flag is needed because an empty answer means both "still running" and "failed".
struct RecentPlayedVisibilityFilter::Check {
    bool done = false;
    std::optional<FavoriteAvailability> answer; // none: the check failed
};

namespace {

// Origins outside these three are never checked, and both filters keep their records
// unconditionally.
bool hasLoader(RecentMusicOrigin origin)
{
    return origin == RecentMusicOrigin::appleMusic || origin == RecentMusicOrigin::netease || origin == RecentMusicOrigin::kugou;
}

bool visibleBy(const std::optional<FavoriteAvailability> &answer)
{
    // Only a clear "not installed" or "not signed in" hides; a failed check hides nothing.
    return !answer
        || (answer->status != FavoriteAvailabilityStatus::uninstalled && answer->status != FavoriteAvailabilityStatus::unauthenticated);
}

} // namespace

RecentPlayedVisibilityFilter::RecentPlayedVisibilityFilter(std::shared_ptr<DeviceFavoriteAvailabilityService> availability)
{
    // Each service's favourites gateway answers for its records: installed on the player, then
    // signed in. A gateway (and the service client it holds) is made when its origin is first
    // asked, so a filter that only meets library records costs nothing.
    auto loaderOf = [availability](auto make) -> Loader {
        // The outer shared pointer lets the lambda be copied, which a captured unique pointer
        // would forbid, and makes all copies use the same gateway once one has created it.
        auto gateway = std::make_shared<std::unique_ptr<FavoriteSourceGateway>>();
        return [availability, gateway, make]() -> QCoro::Task<FavoriteAvailability> {
            if (!*gateway)
                *gateway = make(*availability);
            // Both stay alive while the check runs, whatever happens to the filter.
            const auto keepAvailability = availability;
            const auto keepGateway = gateway;
            co_return co_await (*keepGateway)->checkAvailability();
        };
    };
    m_state->loaders.insert(int(RecentMusicOrigin::appleMusic), loaderOf([](DeviceFavoriteAvailabilityService &a) {
        return std::unique_ptr<FavoriteSourceGateway>(std::make_unique<AppleFavoriteSourceGateway>(a));
    }));
    m_state->loaders.insert(int(RecentMusicOrigin::netease), loaderOf([](DeviceFavoriteAvailabilityService &a) {
        return std::unique_ptr<FavoriteSourceGateway>(std::make_unique<NetEaseFavoriteSourceGateway>(a));
    }));
    m_state->loaders.insert(int(RecentMusicOrigin::kugou), loaderOf([](DeviceFavoriteAvailabilityService &a) {
        return std::unique_ptr<FavoriteSourceGateway>(std::make_unique<KugouFavoriteSourceGateway>(a));
    }));
}

RecentPlayedVisibilityFilter RecentPlayedVisibilityFilter::fromLoaders(Loader appleMusic, Loader netease, Loader kugou)
{
    RecentPlayedVisibilityFilter filter;
    filter.m_state->loaders.insert(int(RecentMusicOrigin::appleMusic), std::move(appleMusic));
    filter.m_state->loaders.insert(int(RecentMusicOrigin::netease), std::move(netease));
    filter.m_state->loaders.insert(int(RecentMusicOrigin::kugou), std::move(kugou));
    return filter;
}

RecentMusicOrigin RecentPlayedVisibilityFilter::originOf(const RecentPlayedRecord &record)
{
    return RecentMusicSourceResolver::resolve(record.music).origin();
}

QList<RecentPlayedRecord> RecentPlayedVisibilityFilter::filterByRegion(const QList<RecentPlayedRecord> &records, std::optional<bool> inGreaterChina)
{
    // An unknown region is treated like one outside Greater China, so NetEase and Kugou records
    // are dropped before their services are ever asked.
    if (inGreaterChina.value_or(false))
        return records;
    QList<RecentPlayedRecord> out;
    out.reserve(records.size());
    for (const RecentPlayedRecord &r : records) {
        const RecentMusicOrigin origin = originOf(r);
        if (origin != RecentMusicOrigin::netease && origin != RecentMusicOrigin::kugou)
            out.append(r);
    }
    return out;
}

namespace {

QCoro::Task<> runCheck(std::shared_ptr<RecentPlayedVisibilityFilter::Check> check, RecentPlayedVisibilityFilter::Loader loader)
{
    std::optional<FavoriteAvailability> answer;
    // A loader's exception must end here: if it escaped, done would stay false and waitCheck would
    // poll forever. The answer then stays empty, which visibleBy reads as visible.
    try {
        answer = co_await loader();
    } catch (...) {
    }
    check->answer = answer;
    // Set last, because waiters read the answer as soon as they see this flag.
    check->done = true;
}

QCoro::Task<> waitCheck(std::shared_ptr<RecentPlayedVisibilityFilter::Check> check)
{
    // Polling lets any number of callers wait on one check. A check that has already finished
    // returns at once without sleeping.
    while (!check->done)
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
}

} // namespace

// The result has one entry per origin in the same order, and filterRecords relies on this when it
// pairs the two lists by index. A failed check is shared like a successful one, so it is not
// retried until reset.
QList<std::shared_ptr<RecentPlayedVisibilityFilter::Check>> RecentPlayedVisibilityFilter::startChecks(const std::shared_ptr<State> &state,
                                                                                                      const QList<int> &origins)
{
    // Every origin is asked at once; an origin already asked since the reset shares its check.
    QList<std::shared_ptr<Check>> checks;
    for (const int origin : origins) {
        std::shared_ptr<Check> check = state->checks.value(origin);
        if (!check) {
            check = std::make_shared<Check>();
            state->checks.insert(origin, check);
            runDetached(runCheck(check, state->loaders.value(origin)), QStringLiteral("RecentPlayedVisibilityFilter check"));
        }
        checks.append(check);
    }
    return checks;
}

QCoro::Task<QList<RecentPlayedRecord>> RecentPlayedVisibilityFilter::filterRecords(QList<RecentPlayedRecord> records,
                                                                                   std::optional<bool> inGreaterChina)
{
    // The coroutine holds its own reference to the state, so nothing after a suspension has to go
    // through the filter object.
    std::shared_ptr<State> state = m_state;
    const QList<RecentPlayedRecord> regional = filterByRegion(records, inGreaterChina);
    QList<int> origins;
    for (const RecentPlayedRecord &r : regional) {
        const int origin = int(originOf(r));
        // Each origin is listed once however many records it has. An origin without a registered
        // loader is skipped here and stays visible through the default in keepVisible.
        if (hasLoader(RecentMusicOrigin(origin)) && state->loaders.contains(origin) && !origins.contains(origin))
            origins.append(origin);
    }
    const QList<std::shared_ptr<Check>> checks = startChecks(state, origins);
    // The waits run one after another, but the checks are already running side by side, so the
    // total wait is roughly that of the slowest one.
    for (qsizetype i = 0; i < checks.size(); ++i) {
        co_await waitCheck(checks.at(i));
        state->visibility.insert(origins.at(i), visibleBy(checks.at(i)->answer));
    }
    co_return keepVisible(state, regional);
}

QList<RecentPlayedRecord> RecentPlayedVisibilityFilter::keepVisible(const std::shared_ptr<State> &state, const QList<RecentPlayedRecord> &regional)
{
    QList<RecentPlayedRecord> out;
    for (const RecentPlayedRecord &r : regional) {
        const int origin = int(originOf(r));
        // The default is true here but false in filterUsingCachedAvailability: after the checks, a
        // missing flag means nobody could be asked, while there it means nobody has been asked
        // yet.
        if (!hasLoader(RecentMusicOrigin(origin)) || state->visibility.value(origin, true))
            out.append(r);
    }
    return out;
}

QList<RecentPlayedRecord> RecentPlayedVisibilityFilter::filterUsingCachedAvailability(const QList<RecentPlayedRecord> &records,
                                                                                      std::optional<bool> inGreaterChina) const
{
    QList<RecentPlayedRecord> out;
    for (const RecentPlayedRecord &r : filterByRegion(records, inGreaterChina)) {
        const int origin = int(originOf(r));
        // An origin not asked yet counts as hidden.
        if (!hasLoader(RecentMusicOrigin(origin)) || m_state->visibility.value(origin, false))
            out.append(r);
    }
    return out;
}

// Collects whole pages until at least targetCount visible records are found or the source ends.
// With a target of 5 and pages that leave 3 visible records each, the first gives 3 and the second
// 6, so 6 records are returned with the second page's cursor. The surplus is not cut, since that
// cursor already points past it. The filter must outlive this coroutine, which calls filterRecords
// on it after each load.
QCoro::Task<RecentPlayedPage> RecentPlayedVisibilityFilter::loadVisiblePage(std::optional<QString> cursor, PageLoader loader,
                                                                            std::optional<bool> inGreaterChina, int targetCount)
{
    if (targetCount < 1)
        throw std::invalid_argument("targetCount: 分页数量必须大于零");
    RecentPlayedPage result;
    QSet<QString> seen;
    std::optional<QString> current = cursor;
    while (true) {
        const RecentPlayedPage page = co_await loader(current);
        const QList<RecentPlayedRecord> visible = co_await filterRecords(page.records, inGreaterChina);
        for (const RecentPlayedRecord &r : visible) {
            // Only contract V2 records are deduplicated by stable key, and only within this call;
            // the others are appended even when repeated.
            if (r.isContractV2) {
                const QString key = r.stableKey();
                if (seen.contains(key))
                    continue;
                seen.insert(key);
            }
            result.records.append(r);
        }
        if (!page.hasMore) {
            result.hasMore = false;
            result.nextCursor.reset();
            co_return result;
        }
        // A missing, empty or unchanged cursor while more pages are promised would load the same
        // data again without end. The exception also discards the records gathered so far, even if
        // the target was already met.
        if (!page.nextCursor || page.nextCursor->isEmpty() || page.nextCursor == current)
            throw RecordReadError("最近播放分页游标没有推进");
        current = page.nextCursor;
        if (result.records.size() >= targetCount) {
            result.hasMore = true;
            result.nextCursor = current;
            co_return result;
        }
    }
}

void RecentPlayedVisibilityFilter::reset()
{
    // Both maps must go together: with only the flags cleared, the next filterRecords would find
    // the finished checks and store their old answers again. The loaders stay, and with them any
    // gateway already made.
    m_state->checks.clear();
    m_state->visibility.clear();
}

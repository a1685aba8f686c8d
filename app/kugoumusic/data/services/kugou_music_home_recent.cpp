// The signed-in user's recent plays: a cursor read over the play history, merged to the newest
// record of each song, kept five minutes per service instance.
#include "kugoumusic/data/services/kugou_recent_plays.h"

#include "core/utils/async_once.h"
#include "core/utils/monotonic_clock.h"
#include "kugoumusic/data/config/kugou_vip_local_config.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/services/kugou_open_api_values.h"
#include "kugoumusic/data/services/kugou_recent_played_merge.h"

#include <QtCore/QSet>

using namespace KugouOpenApiValues;
using Json = nlohmann::ordered_json;

namespace {

constexpr int kRecentLimit = 500;
constexpr int kMaxRequests = 10;

} // namespace

// The read in flight under one key and, once it ended, what it gave.
struct KugouRecentPlays::RecentPlayedRead {
    std::shared_ptr<AsyncOnce> flight;
    std::optional<KugouMineRecentSongsPayload> payload;
};

qint64 KugouRecentPlays::RecentPlayedState::now() const { return clock ? clock() : MonotonicClock::elapsedMilliseconds(); }

void KugouRecentPlays::setClock(std::function<qint64()> monotonicMs) { m_recentPlayed->clock = std::move(monotonicMs); }

QString KugouRecentPlays::_recentPlayedCacheKey(std::optional<std::chrono::milliseconds> requestTimeout)
{
    const qint64 limitMs = requestTimeout ? requestTimeout->count() : 0;
    return KugouVipLocalConfig::userId().trimmed() + QLatin1Char('|') + KugouVipLocalConfig::deviceId().trimmed() + QLatin1Char('|')
           + QString::number(kRecentLimit) + QLatin1Char('|') + QString::number(limitMs);
}

QCoro::Task<KugouMineCounterPayload> KugouRecentPlays::_fetchMineRecentPlayed(bool forceRefresh)
{
    const auto keepAlive = weak_from_this().lock();
    const KugouMineRecentSongsPayload payload = co_await _fetchMineRecentPlayedSongs(forceRefresh, std::chrono::seconds(8));
    co_return KugouMineCounterPayload{payload.count};
}

QCoro::Task<KugouMineRecentSongsPayload> KugouRecentPlays::_fetchMineRecentPlayedSongs(
    bool forceRefresh, std::optional<std::chrono::milliseconds> requestTimeout)
{
    const auto keepAlive = weak_from_this().lock();
    if (!KugouVipLocalConfig::hasUserAuth())
        co_return KugouMineRecentSongsPayload();
    // Everything the read needs is held here: the page that asked may close while it runs.
    const std::shared_ptr<RecentPlayedState> state = m_recentPlayed;
    const std::shared_ptr<QNetworkAccessManager> client = m_client;
    const HttpsLimits limits = m_limits;
    const QString key = _recentPlayedCacheKey(requestTimeout);

    const auto cached = state->cache.constFind(key);
    const bool hadEntry = cached != state->cache.constEnd();
    const std::optional<KugouMineRecentSongsPayload> previous = hadEntry ? std::optional(cached->payload) : std::nullopt;
    if (!forceRefresh && hadEntry && cached->isFreshAt(state->now()))
        co_return cached->payload;

    std::shared_ptr<RecentPlayedRead> read = state->inFlight.value(key);
    const bool joined = static_cast<bool>(read);
    if (!read) {
        read = std::make_shared<RecentPlayedRead>();
        RecentPlayedRead *raw = read.get();
        state->inFlight.insert(key, read);
        read->flight = AsyncOnce::start([raw, state, key, client, limits, requestTimeout]() -> QCoro::Task<> {
            std::exception_ptr failure;
            try {
                KugouMineRecentSongsPayload payload =
                    co_await _fetchMineRecentPlayedSongsByCursor(client, limits, kRecentLimit, requestTimeout);
                state->cache.insert(key, RecentPlayedCacheEntry{payload, state->now()});
                raw->payload = std::move(payload);
            } catch (...) {
                failure = std::current_exception();
            }
            if (state->inFlight.value(key).get() == raw)
                state->inFlight.remove(key);
            if (failure)
                std::rethrow_exception(failure);
        });
    }
    const std::shared_ptr<RecentPlayedRead> keep = read;
    if (joined) {
        // A caller that joined a read gets its outcome unchanged.
        co_await keep->flight->wait();
        co_return *keep->payload;
    }
    std::exception_ptr failure;
    try {
        co_await keep->flight->wait();
        co_return *keep->payload;
    } catch (const ServiceError &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!previous)
        std::rethrow_exception(failure);
    co_return *previous;
}

QCoro::Task<KugouMineRecentSongsPayload> KugouRecentPlays::_fetchMineRecentPlayedSongsByCursor(
    std::shared_ptr<QNetworkAccessManager> client, HttpsLimits limits, int limit, std::optional<std::chrono::milliseconds> timeLimit)
{
    QElapsedTimer watch;
    watch.start();
    KugouRecentPlayedMerge merge;
    QSet<QString> requested;
    QString cursor;
    for (int request = 0; request < kMaxRequests; ++request) {
        if (requested.contains(cursor))
            break;
        requested.insert(cursor);
        Json body = _buildCommonPayload();
        body["bp"] = cursor.toStdString();
        const QString fallback = QStringLiteral("最近播放加载失败");
        Json data;
        if (timeLimit) {
            const auto remaining = *timeLimit - std::chrono::milliseconds(watch.elapsed());
            if (remaining < std::chrono::milliseconds(1))
                throw TimeoutException(QStringLiteral("最近播放请求超时"), *timeLimit);
            // Named first: a closure that lives only inside the awaited expression is not safe here.
            const std::function<QCoro::Task<Json>()> request = [client, limits, body, fallback]() {
                return _post(client, limits, QLatin1String(KugouOpenApiPaths::playHistoryGet), body, fallback);
            };
            const QString label = QStringLiteral("recent played");
            try {
                QCoro::Task<Json> bounded = _bounded<Json>(label, request, remaining);
                data = co_await std::move(bounded);
            } catch (const TimeoutException &) {
                throw TimeoutException(QStringLiteral("最近播放请求超时"), *timeLimit);
            }
        } else {
            data = co_await _post(client, limits, QLatin1String(KugouOpenApiPaths::playHistoryGet), std::move(body), fallback);
        }

        merge.addPage(data);
        if (merge.listedCount() >= limit)
            break;
        const bool hasMore = _readBool(data, {"has_more", "hasMore"});
        const QString next = _readString(data, {"bp", "next_bp", "nextBp"});
        if (!hasMore || next.isEmpty() || next == cursor || requested.contains(next))
            break;
        cursor = next;
    }

    KugouMineRecentSongsPayload out;
    out.songs = merge.newestFirst(limit);
    out.count = out.songs.size();
    LogUtils::i(QStringLiteral("[KugouMine][RecentPlayed] loaded=") + QString::number(out.count) + QStringLiteral(" pages=")
                + QString::number(requested.size()));
    co_return out;
}

#pragma once

#include "kugoumusic/data/models/kugou_mine_counter_payload.h"
#include "kugoumusic/data/models/kugou_mine_recent_song_models.h"
#include "kugoumusic/data/services/kugou_signed_client.h"

#include <QtCore/QHash>

#include <chrono>
#include <functional>
#include <memory>

#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

// The signed-in user's recent plays, cached per instance and key.
class KugouRecentPlays : public virtual KugouSignedClient {
public:
    // The calls pages make. Each gives the reply's data or how the call failed: an expired login
    // as signedOut (its text "KugouAuthExpiredException: " and the message), a refused or unusable
    // reply with the message the service answered. Each runs the implementation of the same name
    // with a leading underscore, below, which raises; what it raises becomes the failure here and
    // nowhere else. The implementations raise ServiceError (signedOut for an expired login) or the
    // HTTP client's errors; a test's fake replaces them.
    QCoro::Task<ServiceResult<KugouMineRecentSongsPayload>> fetchMineRecentPlayedSongs(
        bool forceRefresh, std::optional<std::chrono::milliseconds> requestTimeout = std::nullopt);

    // The signed-in user's recent plays: at most 500, newest first, kept five minutes per
    // instance and key, one read in flight per key. Signed out: empty, nothing sent. A failed
    // read gives the key's earlier payload when there is one, except for an expired login.
    virtual QCoro::Task<KugouMineRecentSongsPayload> _fetchMineRecentPlayedSongs(
        bool forceRefresh, std::optional<std::chrono::milliseconds> requestTimeout = std::nullopt);
    // The account overview's counter: the same read, limited to 8 s.
    virtual QCoro::Task<KugouMineCounterPayload> _fetchMineRecentPlayed(bool forceRefresh);
    // user | device | 500 | the limit in ms (0 without one).
    static QString _recentPlayedCacheKey(std::optional<std::chrono::milliseconds> requestTimeout);
    // The monotonic milliseconds the cache's freshness is measured on; tests put their own here.
    void setClock(std::function<qint64()> monotonicMs);

private:
    struct RecentPlayedCacheEntry {
        KugouMineRecentSongsPayload payload;
        qint64 fetchedAt = 0;
        bool isFreshAt(qint64 now) const { return now - fetchedAt >= 0 && now - fetchedAt < 300000; }
    };
    struct RecentPlayedRead;
    struct RecentPlayedState {
        QHash<QString, RecentPlayedCacheEntry> cache;
        QHash<QString, std::shared_ptr<RecentPlayedRead>> inFlight;
        std::function<qint64()> clock;
        qint64 now() const;
    };
    static QCoro::Task<KugouMineRecentSongsPayload> _fetchMineRecentPlayedSongsByCursor(std::shared_ptr<QNetworkAccessManager> client,
                                                                                       HttpsLimits limits, int limit,
                                                                                       std::optional<std::chrono::milliseconds> timeLimit);

    std::shared_ptr<RecentPlayedState> m_recentPlayed = std::make_shared<RecentPlayedState>();
};

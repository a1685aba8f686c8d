#pragma once

#include "data/models/music_home_summary.h"
#include "data/models/music_response.h"
#include "data/models/service_capabilities.h"
#include "data/services/api_errors.h"

#include <QCoro/QCoroTask>

#include <optional>

class LibraryClient;

// The four device calls behind the home summary.
class DeviceMusicHomeSummaryApi
{
public:
    explicit DeviceMusicHomeSummaryApi(LibraryClient &library) : m_library(library) {}
    virtual ~DeviceMusicHomeSummaryApi() = default;
    // Raises MusicHomeSummaryUnsupportedException when the device lacks the one-call summary.
    virtual QCoro::Task<MusicHomeSummary> loadSummary(std::optional<CancelToken> cancelToken, int limit);
    virtual QCoro::Task<RecentPlayedPage> loadRecentPlayed(std::optional<CancelToken> cancelToken);
    virtual QCoro::Task<CollectListResponse> loadRecentCollected(std::optional<CancelToken> cancelToken, int limit);
    virtual QCoro::Task<RecentlyCollectedArtistsResponse> loadFavoriteArtists(std::optional<CancelToken> cancelToken, int limit);

private:
    LibraryClient &m_library;
};

// Asks for the one-call summary where the device may have it, and falls back to three calls.
class MusicHomeSummaryRepository
{
public:
    static constexpr int kLimit = 10;

    // The calls go to the library client unless other calls are given.
    explicit MusicHomeSummaryRepository(LibraryClient &library, std::unique_ptr<DeviceMusicHomeSummaryApi> api = nullptr);

    QCoro::Task<MusicHomeSummary> load(std::optional<CancelToken> cancelToken,
                                       std::optional<ServiceCapabilities> capabilities);

private:
    QCoro::Task<MusicHomeSummary> _loadLegacySequential(std::optional<CancelToken> cancelToken, int limit);

    std::unique_ptr<DeviceMusicHomeSummaryApi> m_api;
};

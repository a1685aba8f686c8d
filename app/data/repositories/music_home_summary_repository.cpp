/*
 * Loads the music home summary, by one device call where possible and otherwise by three calls
 * whose results are merged. The repository decides which way to go, and DeviceMusicHomeSummaryApi
 * forwards each call to LibraryClient. Its methods are virtual, so another implementation can be
 * passed in.
 */
#include "data/repositories/music_home_summary_repository.h"

#include "core/utils/error_text.h"
#include "data/services/library_client.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

QCoro::Task<MusicHomeSummary> DeviceMusicHomeSummaryApi::loadSummary(std::optional<CancelToken> cancelToken, int limit)
{
    co_return co_await m_library.getMusicHomeSummary(cancelToken, limit);
}

QCoro::Task<RecentPlayedPage> DeviceMusicHomeSummaryApi::loadRecentPlayed(std::optional<CancelToken> cancelToken)
{
    // Asks for 20 records whatever limit the summary uses; the other calls are given theirs.
    co_return co_await m_library.getRecentlyPlayedPage(20, cancelToken);
}

QCoro::Task<CollectListResponse> DeviceMusicHomeSummaryApi::loadRecentCollected(std::optional<CancelToken> cancelToken, int limit)
{
    co_return co_await m_library.getRecentlyCollected(QString(), 0, limit, cancelToken, true);
}

QCoro::Task<RecentlyCollectedArtistsResponse> DeviceMusicHomeSummaryApi::loadFavoriteArtists(std::optional<CancelToken> cancelToken,
                                                                                           int limit)
{
    co_return co_await m_library.getRecentlyCollectedArtists(cancelToken, limit);
}

// Without a given api, the default one keeps a reference to the library, which must then outlive
// this repository.
MusicHomeSummaryRepository::MusicHomeSummaryRepository(LibraryClient &library, std::unique_ptr<DeviceMusicHomeSummaryApi> api)
    : m_api(api ? std::move(api) : std::make_unique<DeviceMusicHomeSummaryApi>(library))
{
}

QCoro::Task<MusicHomeSummary> MusicHomeSummaryRepository::load(std::optional<CancelToken> cancelToken,
                                                               std::optional<ServiceCapabilities> capabilities)
{
    // Unknown capabilities count as a reason to try the single call. Only the unsupported
    // exception leads to the fallback; other failures, cancellation included, reach the caller.
    if (!capabilities || capabilities->supportsHttpMusicHomeSummaryV1()) {
        std::optional<MusicHomeSummary> summary;
        try {
            summary = co_await m_api->loadSummary(cancelToken, kLimit);
        } catch (const MusicHomeSummaryUnsupportedException &) {
            // Older firmware: the three separate calls below.
        }
        if (summary)
            co_return *summary;
    }
    // Placed after the try because C++ does not allow co_await inside a catch handler.
    co_return co_await _loadLegacySequential(cancelToken, kLimit);
}

QCoro::Task<MusicHomeSummary> MusicHomeSummaryRepository::_loadLegacySequential(std::optional<CancelToken> cancelToken, int limit)
{
    const RecentPlayedPage played = co_await m_api->loadRecentPlayed(cancelToken);
    const CollectListResponse collected = co_await m_api->loadRecentCollected(cancelToken, limit);
    // Both 1 and 200 count as success. Any other code throws with the device's message, so the
    // artists are not requested and no partial summary is returned.
    if (collected.code != 1 && collected.code != 200)
        throw StateError(collected.message);
    const RecentlyCollectedArtistsResponse artists = co_await m_api->loadFavoriteArtists(cancelToken, limit);
    if (artists.code != 1 && artists.code != 200)
        throw StateError(artists.message);
    co_return MusicHomeSummary::legacy(artists.data, limit, collected.data, played.records);
}

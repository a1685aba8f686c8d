#pragma once

#include "data/models/recently_collected_artists_response.h"
#include "data/models/music_model.h"
#include "data/models/recent_played_page.h"

#include <QList>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <stdexcept>

// The device does not offer the one-call home summary.
class MusicHomeSummaryUnsupportedException : public std::runtime_error
{
public:
    explicit MusicHomeSummaryUnsupportedException(std::optional<int> statusCode);
    std::optional<int> statusCode() const { return m_statusCode; }

private:
    std::optional<int> m_statusCode;
};

// The three short lists of the home screen, from one summary reply or from three separate calls.
struct MusicHomeSummary {
    QList<RecentPlayedRecord> recentPlayed;
    QList<MusicModel> recentCollected;
    QList<RecentlyCollectedArtistItem> favoriteArtists;
    std::optional<qint64> providerElapsedMs;
    bool legacyFallback = false;

    // Throws RecordReadError with the device-facing message.
    static MusicHomeSummary fromResponseJson(const nlohmann::ordered_json &map);
    static MusicHomeSummary legacy(const QList<RecentlyCollectedArtistItem> &favoriteArtists, int limit,
                                   const QList<MusicModel> &recentCollected, const QList<RecentPlayedRecord> &recentPlayed);

    static MusicModel _musicFromJson(const nlohmann::ordered_json &map);
    static QList<RecentPlayedRecord> _parseRecentPlayed(const nlohmann::ordered_json *value);
    static QList<MusicModel> _parseSongs(const nlohmann::ordered_json *value);
    static QList<RecentlyCollectedArtistItem> _parseArtists(const nlohmann::ordered_json *value);
};

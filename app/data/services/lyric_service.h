#pragma once

#include "data/models/lyric_model.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json_fwd.hpp>

#include <optional>

class LyricsClient;

enum class LyricLoadState { ready, loading, notFound, error };

QString lyricLoadStateName(LyricLoadState state);

// The outcome of one lyric load; only a ready result may carry lines.
struct LyricLoadResult {
    LyricLoadState state = LyricLoadState::error;
    std::optional<LyricModel> lyric;
    std::optional<QString> fetchSource;

    static LyricLoadResult errorResult() { return {}; }
};

// Asks the connected player for the lyrics of what it plays and turns the LRC answer into timed
// lines. The player does every search; nothing is cached here, each call asks again.
class LyricService {
public:
    struct Query {
        QString songName;
        QString album;
        QString artist;
        std::optional<int> durationSec;
        QString musicPath;
        QString remoteSourceId;
        QString songId;
        QString sourcePlatform;
        std::optional<qint64> trackId;
    };

    // A second query for a Kugou HiFi track that was first asked for under a file path.
    struct FallbackQuery {
        QString musicPath;
        QString remoteSourceId;
        QString songId;
    };

    // Never fails: every failure ends in the error result with a log line.
    static QCoro::Task<LyricLoadResult> loadLyricForSong(LyricsClient &lyrics, Query query);
    static LyricModel createEmptyLyric() { return LyricModel(); }

    static LyricModel _parseLrcContent(const QString &text);
    static QString _cleanSongName(const QString &songName);
    static LyricLoadState _resolveLoadState(const std::optional<nlohmann::ordered_json> &reply);
    static bool _hasLyricData(const std::optional<nlohmann::ordered_json> &reply);
    static QString _lyricsContent(const std::optional<nlohmann::ordered_json> &reply);
    static std::optional<FallbackQuery> _buildKugouHifiFallbackQuery(const QString &musicPath, const QString &remoteSourceId,
                                                                     const QString &songId, const QString &sourcePlatform,
                                                                     std::optional<qint64> trackId);
    static std::optional<QString> _extractKugouHifiSongId(const QString &value);
    static QString _stripTrackSuffix(const QString &value);
    // The lines one timed LRC line gives: one per leading time tag, all with the text after the last tag.
    static QList<LyricLine> _parseTimedLine(const QString &line);

    static constexpr const char *kKugouHifiPlatform = "com.velmora.kugouhifi";
    static constexpr const char *kKugouHifiExternalPrefix = "external_com.velmora.kugouhifi:";
    static constexpr const char *kAiInfoMarker = "VLM_AI_INFO::";

private:
    static QCoro::Task<LyricLoadResult> _fetchLyricFromNetwork(LyricsClient &lyrics, Query query);
};

#pragma once

#include "data/models/music_model.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// What a snapshot says the current source allows; read from the reply's "capabilities" map.
struct NowPlayingCapabilities {
    bool canPlay = false;
    bool canPause = false;
    bool canPrevious = false;
    bool canNext = false;
    bool canChangePlayMode = false;
    bool canBrowseQueue = false;
    bool canFavorite = false;
    bool canUnfavorite = false;
    // Play modes 0..3 in the device's order, without duplicates.
    QList<int> supportedPlayModes;

    static NowPlayingCapabilities fromJson(const nlohmann::ordered_json &map);
    bool operator==(const NowPlayingCapabilities &) const = default;
};

// One revisioned reading of the whole now-playing state of the newer players
// (GET /music/now_playing/v2). The reply carries "code" and the snapshot side by side.
struct NowPlayingSnapshot {
    QString serviceInstanceId;
    QString controlContextId;
    qint64 snapshotRevision = 0;
    double speed = 0;
    // Monotonic times the client stamped around the request.
    qint64 clientRequestStartedAtElapsedMs = 0;
    qint64 clientResponseReceivedAtElapsedMs = 0;
    bool hasActivePlayback = false;
    QString packageName;
    QString sourceKind;
    QString mediaId;
    QString mediaIdentity;
    QString songPath;
    std::optional<qint64> trackId;
    std::optional<qint64> startOffset;
    std::optional<qint64> endOffset;
    QString title;
    QString artist;
    QString album;
    QString genre;
    QString artworkUrl;
    qint64 positionMs = 0;
    qint64 durationMs = 0;
    bool isPlaying = false;
    bool isBuffering = false;
    std::optional<int> playMode;
    std::optional<bool> favorite;
    qint64 outputSampleRate = 0;
    qint64 outputDisplaySampleRate = 0;
    qint64 outputChannels = 0;
    qint64 outputBitDepth = 0;
    QString outputFormat;
    QString sourceFormat;
    std::optional<qint64> sourceSampleRateHz;
    std::optional<qint64> sourceChannels;
    std::optional<qint64> sourceBitDepth;
    std::optional<qint64> sourceBitRate;
    NowPlayingCapabilities capabilities;

    // Never fails: malformed values fall back to the defaults. deviceIp resolves relative artwork paths.
    static NowPlayingSnapshot fromJson(const nlohmann::ordered_json &reply, qint64 responseReceivedAtElapsedMs,
                                       qint64 requestStartedAtElapsedMs, const QString &deviceIp);

    // Same track in the same playback context of the same service instance: same timeline.
    QString timelineId() const;
    // Best guess of the monotonic time at which the reported position was true.
    qint64 clientObservationElapsedMs() const;

    // The snapshot in the shape of the older progress reply.
    nlohmann::ordered_json toProgressMap() const;
    std::optional<MusicModel> toMusicModel() const;
};

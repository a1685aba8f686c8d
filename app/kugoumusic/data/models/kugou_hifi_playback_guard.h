#pragma once

#include "data/models/third_party_music_info.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>

// The rules that keep a Kugou HiFi track on screen stable while the app, the device player, the
// progress reports and the poll disagree around a track change: the transition and pending windows,
// trial clips (auditions), the DSD hand-over to the device player (D2P), and weak, placeholder and
// stale frames. Pure tests on records; the caller owns the state and passes the times in.
class KugouHifiPlaybackGuard
{
public:
    using Info = ThirdPartyMusicInfo;
    using Json = nlohmann::ordered_json;
    // The track identifier the caller compares tracks by.
    using Identifier = std::function<QString(const Info &)>;

    static constexpr qint64 kTrackTransitionGuardMs = 4000;
    static constexpr qint64 kPendingPlaybackWindowMs = 15000;
    static constexpr qint64 kTransientPausedMaxMs = 1500;
    static constexpr double kAuditionEndToleranceSeconds = 0.25;
    static constexpr qint64 kStaleRollbackRecencyMs = 5000;
    static constexpr qint64 kProgressDurationConflictMs = 2000;
    static constexpr qint64 kWeakAnchorDurationToleranceMs = 2000;
    static constexpr qint64 kD2pDurationToleranceMs = 3000;

    static bool isSameSong(const Info *a, const Info *b, const Identifier &identifier);

    // Trial clips.
    static std::optional<double> auditionLimitSeconds(const Info *current);
    static double normalizeAuditionPositionSeconds(const Info *current, double positionSeconds, double limitSeconds);
    static bool isAtAuditionProgressLimit(const Info *current, double limitSeconds, double positionSeconds);
    static std::optional<bool> preferAuditionState(const Info &incoming, const Info *previous, const Identifier &identifier);
    static bool shouldKeepPreviousAudition(const Info &incoming, const Info *previous, const Identifier &identifier);
    static bool shouldKeepPreviousTrialWindow(const Info &incoming, const Info *previous, const Identifier &identifier);
    // The payload of an audition-info message as a map; a plain value becomes the audition flag.
    static Json decodeAuditionPayload(const Json &payload);

    // Windows.
    enum class Window { inactive, expired, active };
    static Window trackTransitionWindow(const std::optional<QDateTime> &until, const std::optional<QString> &guardIdentifier,
                                        const QDateTime &now, const Info *current, const QString &currentIdentifier);
    static bool isAwaitingConfirmation(bool pending, const std::optional<QDateTime> &pendingAt, const QDateTime &now,
                                       const Info *current);
    static bool isPendingFrame(const Json &message, const Info &frame);

    // Frame classes.
    static bool isPlaceholderVlmFrame(const Info &frame);
    static bool isWeakVlmFrame(const Info &frame);
    static bool isWeakThirdPartyFrame(const Info &frame);
    static bool looksLikeDsdMetadata(const Info &frame);
    static bool shouldAnchorWeakFrameToCurrentSong(const Info &frame, const Info *current);

    // DSD hand-over to the device player.
    static std::optional<QString> songIdFromD2pPath(const std::optional<QString> &path);
    static bool isD2pHandoffFrame(const Info &frame, const Info *current);
    // The merged frame with the logical song identity of current put back.
    static Info keepLogicalSongIdentity(const Info &frame, const Info &current, const Info &merged);

    struct StaleContext {
        const Info *current = nullptr;
        QString currentIdentifier;
        QString frameIdentifier;
        std::optional<QDateTime> lastTrackFrameAt;
        QDateTime now;
        bool durationConflict = false;
        bool devicePlayerFrame = true;
    };
    static bool shouldIgnoreStaleRollback(const Info &frame, const StaleContext &context);
    static QString staleRollbackLog(const Info &frame, const Info &current, std::optional<qint64> progressDurationMs);
};

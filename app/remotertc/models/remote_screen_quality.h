#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <optional>

// Times here are milliseconds since the Unix epoch.

enum class RemoteScreenQualityLevel { unknown, good, fair, poor };

const char *remoteScreenQualityLevelName(RemoteScreenQualityLevel level);
int remoteScreenQualityRank(RemoteScreenQualityLevel level);

struct RemoteScreenQualityInput {
    qint64 sampledAt = 0;
    std::optional<double> fps;
    std::optional<double> jitterMs;
    std::optional<qint64> droppedFramesDelta;
    std::optional<qint64> freezeCountDelta;
    std::optional<qint64> lastVideoFrameAt;
};

struct RemoteScreenQualitySnapshot {
    RemoteScreenQualityLevel level = RemoteScreenQualityLevel::unknown;
    std::optional<double> fps;
    std::optional<double> jitterMs;
    std::optional<qint64> droppedFramesDelta;
    std::optional<qint64> freezeCountDelta;
    bool stalled = false;

    static RemoteScreenQualitySnapshot unknown() { return {}; }
    // The indicator's tooltip, its parts joined with " · " (shown through the hard-coded text tables).
    QString tooltipText() const;
};

class RemoteScreenQualityEstimator {
public:
    static constexpr qint64 stallThresholdMs = 6000;

    RemoteScreenQualitySnapshot update(const RemoteScreenQualityInput &input);
    RemoteScreenQualitySnapshot reset();
    RemoteScreenQualityLevel currentLevel() const { return _currentLevel; }

    static bool _isStalled(const RemoteScreenQualityInput &input);
    static RemoteScreenQualityLevel _classify(const RemoteScreenQualityInput &input);

private:
    RemoteScreenQualityLevel _applyUpgradeDebounce(RemoteScreenQualityLevel level);

    RemoteScreenQualityLevel _currentLevel = RemoteScreenQualityLevel::unknown;
    std::optional<RemoteScreenQualityLevel> _pendingUpgrade;
    int _pendingUpgradeCount = 0;
};

#include "remotertc/models/remote_screen_quality.h"

#include <QtCore/QStringList>


const char *remoteScreenQualityLevelName(RemoteScreenQualityLevel level)
{
    switch (level) {
    case RemoteScreenQualityLevel::unknown: return "unknown";
    case RemoteScreenQualityLevel::good: return "good";
    case RemoteScreenQualityLevel::fair: return "fair";
    case RemoteScreenQualityLevel::poor: return "poor";
    }
    return "unknown";
}

int remoteScreenQualityRank(RemoteScreenQualityLevel level)
{
    switch (level) {
    case RemoteScreenQualityLevel::good: return 3;
    case RemoteScreenQualityLevel::fair: return 2;
    case RemoteScreenQualityLevel::poor: return 1;
    case RemoteScreenQualityLevel::unknown: return 0;
    }
    return 0;
}

bool RemoteScreenQualityEstimator::_isStalled(const RemoteScreenQualityInput &input)
{
    return input.lastVideoFrameAt && input.sampledAt - *input.lastVideoFrameAt > stallThresholdMs;
}

RemoteScreenQualityLevel RemoteScreenQualityEstimator::_classify(const RemoteScreenQualityInput &input)
{
    using L = RemoteScreenQualityLevel;
    if (_isStalled(input))
        return L::poor;
    if (!input.fps && !input.jitterMs)
        return L::unknown;
    const qint64 freezes = input.freezeCountDelta.value_or(0);
    const qint64 drops = input.droppedFramesDelta.value_or(0);
    // Comparisons are written so that NaN fails the "good" tests and passes the "poor" ones.
    const bool fpsGood = !input.fps || *input.fps >= 18;
    const bool jitterGood = !input.jitterMs || *input.jitterMs < 40;
    if (freezes < 1 && drops <= 2 && fpsGood && jitterGood)
        return L::good;
    if (freezes > 1 || drops > 8)
        return L::poor;
    if (input.fps && !(*input.fps >= 14))
        return L::poor;
    if (input.jitterMs && !(*input.jitterMs < 70))
        return L::poor;
    return L::fair;
}

RemoteScreenQualityLevel RemoteScreenQualityEstimator::_applyUpgradeDebounce(RemoteScreenQualityLevel level)
{
    using L = RemoteScreenQualityLevel;
    if (level == L::poor) {
        _currentLevel = L::poor;
        _pendingUpgrade.reset();
        _pendingUpgradeCount = 0;
        return _currentLevel;
    }
    if (level != L::unknown && remoteScreenQualityRank(level) > remoteScreenQualityRank(_currentLevel)) {
        if (_pendingUpgrade == level) {
            ++_pendingUpgradeCount;
        } else {
            _pendingUpgrade = level;
            _pendingUpgradeCount = 1;
        }
        if (_pendingUpgradeCount >= 2) {
            _currentLevel = level;
            _pendingUpgrade.reset();
            _pendingUpgradeCount = 0;
        }
        return _currentLevel;
    }
    _currentLevel = level;
    _pendingUpgrade.reset();
    _pendingUpgradeCount = 0;
    return _currentLevel;
}

RemoteScreenQualitySnapshot RemoteScreenQualityEstimator::update(const RemoteScreenQualityInput &input)
{
    RemoteScreenQualitySnapshot s;
    s.level = _applyUpgradeDebounce(_classify(input));
    s.fps = input.fps;
    s.jitterMs = input.jitterMs;
    s.droppedFramesDelta = input.droppedFramesDelta;
    s.freezeCountDelta = input.freezeCountDelta;
    s.stalled = _isStalled(input);
    return s;
}

RemoteScreenQualitySnapshot RemoteScreenQualityEstimator::reset()
{
    _currentLevel = RemoteScreenQualityLevel::unknown;
    _pendingUpgrade.reset();
    _pendingUpgradeCount = 0;
    return RemoteScreenQualitySnapshot::unknown();
}

QString RemoteScreenQualitySnapshot::tooltipText() const
{
    QString word;
    switch (level) {
    case RemoteScreenQualityLevel::unknown: word = QStringLiteral("检测中"); break;
    case RemoteScreenQualityLevel::good: word = QStringLiteral("流畅"); break;
    case RemoteScreenQualityLevel::fair: word = QStringLiteral("一般"); break;
    case RemoteScreenQualityLevel::poor: word = QStringLiteral("较差"); break;
    }
    QStringList parts{QStringLiteral("同屏质量：") + word};
    if (fps)
        parts << QStringLiteral("FPS ") + QString::number(*fps, 'f', 1);
    if (jitterMs)
        parts << QStringLiteral("抖动 ") + QString::number(*jitterMs, 'f', 0) + QStringLiteral("ms");
    if (droppedFramesDelta)
        parts << QStringLiteral("丢帧 +") + QString::number(*droppedFramesDelta);
    if (freezeCountDelta && *freezeCountDelta > 0)
        parts << QStringLiteral("卡顿 +") + QString::number(*freezeCountDelta);
    if (stalled)
        parts << QStringLiteral("画面停滞");
    return parts.join(QStringLiteral(" · "));
}

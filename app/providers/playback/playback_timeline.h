#pragma once

#include <QtCore/QString>

#include <functional>

// Interpolates the position of the playing track between revisioned device samples.
// The position is computed on every read from the clock, so nothing runs between samples.
class PlaybackTimeline {
public:
    using Clock = std::function<qint64()>;

    // The app's monotonic clock in milliseconds unless a test hands in its own.
    explicit PlaybackTimeline(Clock clock = {});

    qint64 positionMs() const { return positionAt(clock()); }
    qint64 positionAt(qint64 elapsedMs) const;
    void applyHttpSample(qint64 observedAt, qint64 durationMs, bool isPlaying, qint64 positionMs,
                         const QString &timelineId, double speed);
    void seekTo(qint64 ms);
    void setPlaying(bool playing);
    void clear();

    bool hasSample() const { return m_hasSample; }
    double anchorPositionMs() const { return m_anchorPositionMs; }
    qint64 anchorElapsedMs() const { return m_anchorElapsedMs; }
    double playbackRate() const { return m_playbackRate; }
    const QString &timelineId() const { return m_timelineId; }
    qint64 clock() const { return m_clock(); }

private:
    Clock m_clock;
    bool m_hasSample = false;
    double m_anchorPositionMs = 0;
    qint64 m_anchorElapsedMs = 0;
    qint64 m_trackDurationMs = 0;
    double m_playbackRate = 0;
    QString m_timelineId;
};

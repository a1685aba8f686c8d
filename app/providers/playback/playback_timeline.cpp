/*
 * Estimates the track position from an anchor, a position paired with the clock time at which it
 * held, moved on at the playback rate. Samples, seeks and play changes rewrite the anchor, while
 * reads leave it alone. Times passed in must come from the same clock as m_clock, or the elapsed
 * time is meaningless.
 */
#include "providers/playback/playback_timeline.h"

#include "core/utils/monotonic_clock.h"

#include <algorithm>
#include <cmath>

namespace {
// Interpolation stops after ten minutes without a sample: a lost device must not run on forever.
constexpr qint64 kMaxInterpolationMs = 600000;
constexpr double kSmallCorrectionMs = 250;
constexpr double kMediumCorrectionMs = 1000;
} // namespace

PlaybackTimeline::PlaybackTimeline(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return MonotonicClock::elapsedMilliseconds(); }))
{
}

qint64 PlaybackTimeline::positionAt(qint64 elapsedMs) const
{
    if (!m_hasSample)
        return 0;
    // A time before the anchor counts as no time elapsed, so the position never runs backwards
    // from it.
    const qint64 elapsed = std::clamp<qint64>(elapsedMs - m_anchorElapsedMs, 0, kMaxInterpolationMs);
    double position = m_anchorPositionMs + double(elapsed) * m_playbackRate;
    position = std::max(0.0, position);
    if (m_trackDurationMs >= 1)
        position = std::min(position, double(m_trackDurationMs));
    return qint64(std::round(position)); // std::round rounds half away from zero
}

void PlaybackTimeline::applyHttpSample(qint64 observedAt, qint64 durationMs, bool isPlaying, qint64 positionMs,
                                       const QString &timelineId, double speed)
{
    const qint64 duration = std::max<qint64>(0, durationMs);
    // Without a duration the sample is its own upper bound, so only negative positions are
    // changed.
    const qint64 upper = duration >= 1 ? duration : (positionMs >= 1 ? positionMs : 0);
    const qint64 sample = std::clamp<qint64>(positionMs, 0, upper);
    const double rate = !isPlaying ? 0.0 : (speed > 0 ? speed : 1.0);

    double next = double(sample);
    // Small differences on the same timeline are blended in to avoid visible jumps. With 10000
    // predicted, a sample of 10200 gives 10050, 10800 gives 10400, and 12000 is taken as it is.
    // This must precede the assignments below, because positionAt reads the old anchor.
    if (m_hasSample && !timelineId.isEmpty() && timelineId == m_timelineId) {
        const double predicted = double(positionAt(observedAt));
        const double delta = double(sample) - predicted;
        if (std::abs(delta) <= kSmallCorrectionMs)
            next = predicted + 0.25 * delta;
        else if (std::abs(delta) <= kMediumCorrectionMs)
            next = predicted + 0.5 * delta;
    }
    m_hasSample = true;
    m_anchorPositionMs = next;
    m_anchorElapsedMs = observedAt;
    m_trackDurationMs = duration;
    m_playbackRate = rate;
    m_timelineId = timelineId;
}

void PlaybackTimeline::seekTo(qint64 ms)
{
    if (!m_hasSample)
        return;
    const qint64 upper = m_trackDurationMs >= 1 ? m_trackDurationMs : std::max<qint64>(0, ms);
    m_anchorPositionMs = double(std::clamp<qint64>(ms, 0, upper));
    m_anchorElapsedMs = m_clock();
}

void PlaybackTimeline::setPlaying(bool playing)
{
    if (!m_hasSample)
        return;
    const qint64 now = m_clock();
    // The position is fixed under the old rate before the rate changes; otherwise the time already
    // played would be recalculated at the new one.
    m_anchorPositionMs = double(positionAt(now));
    m_anchorElapsedMs = now;
    m_playbackRate = playing ? 1.0 : 0.0;
}

void PlaybackTimeline::clear()
{
    m_hasSample = false;
    m_anchorPositionMs = 0;
    m_anchorElapsedMs = 0;
    m_trackDurationMs = 0;
    m_playbackRate = 0;
    m_timelineId.clear();
}

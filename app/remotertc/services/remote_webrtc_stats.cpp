#include "remotertc/services/remote_webrtc_service.h"

#include "core/utils/flag_text.h"
#include "core/utils/log_utils.h"

#include <cmath>

namespace {

// Statistics values: integers as they are, reals to the nearest (halves away from zero), texts parsed.
std::optional<qint64> statInt(const QVariantMap &values, const QString &key)
{
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        return std::nullopt;
    const QVariant &v = it.value();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        return std::isfinite(d) ? std::optional<qint64>(qint64(std::round(d))) : std::nullopt;
    }
    case QMetaType::QString: {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> statDouble(const QVariantMap &values, const QString &key)
{
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        return std::nullopt;
    const QVariant &v = it.value();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

bool isVideoInbound(const RtcStatsReport &report)
{
    if (report.type != QLatin1String("inbound-rtp"))
        return false;
    const auto it = report.values.constFind(QStringLiteral("mediaType"));
    return it == report.values.constEnd() || it.value().toString().toLower() == QLatin1String("video");
}

template <typename T>
std::optional<T> delta(const std::optional<T> &current, const std::optional<T> &baseline)
{
    if (current && baseline)
        return *current - *baseline;
    return std::nullopt;
}

struct StatsResult {
    QList<RtcStatsReport> reports;
    QString error;
};

struct StatsAwaiter {
    std::function<void(RtcPeerConnection::StatsDone)> start;
    StatsResult result;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        start([this, handle](const QList<RtcStatsReport> &reports, const QString &error) {
            result = {reports, error};
            handle.resume();
        });
    }
    StatsResult await_resume() { return std::move(result); }
};

// Statistics of one receiver, or of the whole connection without one. The awaiter is a named
// local: GCC 12 mishandles awaiter temporaries that hold closures.
QCoro::Task<StatsResult> readStats(const std::shared_ptr<RtcPeerConnection> &pc, const std::shared_ptr<RtcRtpReceiver> &r)
{
    const std::shared_ptr<RtcPeerConnection> connection = pc;
    const std::shared_ptr<RtcRtpReceiver> receiver = r;
    StatsAwaiter awaiter{[connection, receiver](RtcPeerConnection::StatsDone done) {
        if (receiver)
            connection->getReceiverStats(receiver, std::move(done));
        else
            connection->getStats(std::move(done));
    }, {}};
    co_return co_await awaiter;
}

} // namespace

void RemoteWebRTCService::_startStatsLogging()
{
    if (_statsTimer.isActive() || !_peerConnection)
        return;
    const std::weak_ptr<RtcPeerConnection> weak = _peerConnection;
    const qint64 generation = _peerConnectionGeneration;
    _statsTimer.disconnect();
    connect(&_statsTimer, &QTimer::timeout, this, [this, weak, generation] {
        _collectStats(weak.lock(), generation);
    });
    _statsTimer.start(m_timings.statsIntervalMs);
}

void RemoteWebRTCService::_stopStatsLogging()
{
    _statsTimer.stop();
    _statsReadInProgress = false;
    _baselines = {};
    _resetRuntimeVideoFrameTelemetry();
    _resetQuality();
}

void RemoteWebRTCService::_resetRuntimeVideoFrameTelemetry()
{
    _lastDecodedFrameAt.reset();
    _lastRenderedFrameAt.reset();
    _lastDecodedStatsAt.reset();
    _lastRenderedStatsAt.reset();
    _hasDecodedFrameProgress = false;
    _hasRenderedFrameProgress = false;
}

void RemoteWebRTCService::_resetQuality()
{
    const auto snapshot = _qualityEstimator.reset();
    if (!_isDisposed)
        Q_EMIT qualityChanged(snapshot);
}

void RemoteWebRTCService::_publishQuality(const RemoteScreenQualityInput &input)
{
    const auto snapshot = _qualityEstimator.update(input);
    if (!_isDisposed)
        Q_EMIT qualityChanged(snapshot);
}

QCoro::Task<> RemoteWebRTCService::_collectStats(std::shared_ptr<RtcPeerConnection> connection, qint64 generation)
{
    if (!_isCurrentPeerConnection(connection, generation) || _statsReadInProgress)
        co_return;
    _statsReadInProgress = true;
    QPointer<RemoteWebRTCService> self(this);
    auto current = [&] { return self && _isCurrentPeerConnection(connection, generation); };
    auto finish = [&] {
        if (current())
            _statsReadInProgress = false;
    };
    try {
        std::optional<RtcStatsReport> inbound;
        QList<RtcStatsReport> reportSet;
        // Each video receiver in turn, then, when none of them has the inbound video, the whole connection.
        QList<std::shared_ptr<RtcRtpReceiver>> sources;
        for (const auto &receiver : connection->receivers())
            if (receiver && receiver->trackKind() == QLatin1String("video"))
                sources.append(receiver);
        sources.append(nullptr);
        for (const auto &source : sources) {
            const StatsResult read = co_await readStats(connection, source);
            if (!current())
                co_return;
            if (!read.error.isEmpty())
                throw std::runtime_error(read.error.toStdString());
            for (const auto &report : read.reports)
                if (isVideoInbound(report)) {
                    inbound = report;
                    break;
                }
            if (inbound || !source) {
                reportSet = read.reports;
                break;
            }
        }
        if (!inbound) {
            _resetQuality();
            finish();
            co_return;
        }

        const QVariantMap &v = inbound->values;
        const auto framesDecoded = statInt(v, QStringLiteral("framesDecoded"));
        const auto framesReceived = statInt(v, QStringLiteral("framesReceived"));
        const auto framesDropped = statInt(v, QStringLiteral("framesDropped"));
        auto framesRendered = statInt(v, QStringLiteral("framesRendered"));
        const auto emitted = statInt(v, QStringLiteral("jitterBufferEmittedCount"));
        const auto freezeCount = statInt(v, QStringLiteral("freezeCount"));
        const auto framesPerSecond = statDouble(v, QStringLiteral("framesPerSecond"));
        const auto jitterBufferDelay = statDouble(v, QStringLiteral("jitterBufferDelay"));
        const auto jitter = statDouble(v, QStringLiteral("jitter"));

        if (!framesRendered) {
            const auto trackId = v.value(QStringLiteral("trackIdentifier"));
            for (const auto &report : std::as_const(reportSet)) {
                if (report.type != QLatin1String("track"))
                    continue;
                const auto kind = report.values.value(QStringLiteral("kind"));
                if (kind.isValid() && kind.toString().toLower() != QLatin1String("video"))
                    continue;
                const auto id = report.values.value(QStringLiteral("trackIdentifier"));
                if (trackId.isValid() && id.isValid() && id.toString() != trackId.toString())
                    continue;
                if (const auto rendered = statInt(report.values, QStringLiteral("framesRendered"))) {
                    framesRendered = rendered;
                    break;
                }
            }
        }

        const qint64 t = now();
        const auto decodedDelta = delta(framesDecoded, _baselines.framesDecoded);
        const auto receivedDelta = delta(framesReceived, _baselines.framesReceived);
        const auto renderedDelta = delta(framesRendered, _baselines.framesRendered);
        const auto droppedDelta = delta(framesDropped, _baselines.framesDropped);
        const auto freezeDelta = delta(freezeCount, _baselines.freezeCount);
        const auto emittedDelta = delta(emitted, _baselines.jitterBufferEmittedCount);
        const auto delayDelta = delta(jitterBufferDelay, _baselines.jitterBufferDelay);

        if (framesDecoded)
            _lastDecodedStatsAt = t;
        if (framesRendered)
            _lastRenderedStatsAt = t;

        auto firstReading = [](const std::optional<qint64> &value, const std::optional<qint64> &baseline) {
            return value && *value >= 1 && !baseline;
        };
        const bool progress = firstReading(framesDecoded, _baselines.framesDecoded)
            || firstReading(framesReceived, _baselines.framesReceived)
            || firstReading(framesRendered, _baselines.framesRendered)
            || firstReading(emitted, _baselines.jitterBufferEmittedCount)
            || (decodedDelta && *decodedDelta >= 1) || (receivedDelta && *receivedDelta >= 1)
            || (renderedDelta && *renderedDelta > 0) || (framesPerSecond && *framesPerSecond > 0);
        if (progress)
            _lastVideoFrameAt = t;
        if (firstReading(framesDecoded, _baselines.framesDecoded) || (decodedDelta && *decodedDelta >= 1)) {
            _hasDecodedFrameProgress = true;
            _lastDecodedFrameAt = t;
        }
        if ((framesRendered && *framesRendered > 0 && !_baselines.framesRendered) || (renderedDelta && *renderedDelta > 0)) {
            _hasRenderedFrameProgress = true;
            _lastRenderedFrameAt = t;
        }

        std::optional<double> fps = framesPerSecond;
        if (!fps && decodedDelta && _baselines.at) {
            const qint64 elapsed = t - *_baselines.at;
            if (elapsed > 0)
                fps = double(*decodedDelta) * 1000.0 / double(elapsed);
        }

        std::optional<double> networkMs;
        if (jitter)
            networkMs = *jitter * 1000.0;
        std::optional<double> bufferMs;
        if (delayDelta && emittedDelta && *delayDelta >= 0 && *emittedDelta >= 1)
            bufferMs = *delayDelta * 1000.0 / double(*emittedDelta);
        else if (jitterBufferDelay && emitted && *emitted >= 1)
            bufferMs = *jitterBufferDelay * 1000.0 / double(*emitted);
        std::optional<double> jitterMs;
        if (networkMs && bufferMs)
            jitterMs = std::max(*networkMs, *bufferMs);
        else
            jitterMs = networkMs ? networkMs : bufferMs;

        _baselines.framesDecoded = framesDecoded;
        _baselines.framesReceived = framesReceived;
        _baselines.framesRendered = framesRendered;
        _baselines.framesDropped = framesDropped;
        _baselines.jitterBufferEmittedCount = emitted;
        _baselines.freezeCount = freezeCount;
        _baselines.jitterBufferDelay = jitterBufferDelay;
        _baselines.at = t;

        RemoteScreenQualityInput input;
        input.sampledAt = t;
        input.fps = fps;
        input.jitterMs = jitterMs;
        input.droppedFramesDelta = droppedDelta;
        input.freezeCountDelta = freezeDelta;
        input.lastVideoFrameAt = _lastVideoFrameAt;
        _publishQuality(input);
        finish();
    } catch (const std::exception &e) {
        if (current()) {
            LogUtils::w(QStringLiteral("⚠️ ") + tag(QStringLiteral("获取统计失败: ")) + QString::fromUtf8(e.what()));
            _statsReadInProgress = false;
        }
    }
}

// ---- health ----

bool RemoteWebRTCService::hasVideoStream() const
{
    return _remoteStream && !_remoteStream->videoTracks().isEmpty();
}

bool RemoteWebRTCService::hasRecentVideoFrame() const
{
    return _lastVideoFrameAt && now() - *_lastVideoFrameAt <= 6000;
}

bool RemoteWebRTCService::_isStatsObservationFresh(const std::optional<qint64> &time) const
{
    return time && now() - *time <= 8000;
}

bool RemoteWebRTCService::hasReliableRuntimeVideoFrameStats() const
{
    return (_hasRenderedFrameProgress && _isStatsObservationFresh(_lastRenderedStatsAt))
        || (_hasDecodedFrameProgress && _isStatsObservationFresh(_lastDecodedStatsAt));
}

bool RemoteWebRTCService::hasRecentDecodedVideoFrame() const
{
    std::optional<qint64> reference;
    if (_hasRenderedFrameProgress && _isStatsObservationFresh(_lastRenderedStatsAt))
        reference = _lastRenderedFrameAt;
    else if (_hasDecodedFrameProgress && _isStatsObservationFresh(_lastDecodedStatsAt))
        reference = _lastDecodedFrameAt;
    return reference && now() - *reference <= 6000;
}

bool RemoteWebRTCService::_hasRecentEffectiveVideoFrame() const
{
    return hasReliableRuntimeVideoFrameStats() ? hasRecentDecodedVideoFrame() : hasRecentVideoFrame();
}

bool RemoteWebRTCService::isSessionHealthy() const
{
    const auto ice = _iceStateNow();
    return _peerConnection && _connectionStateNow() == RtcPeerConnectionState::Connected
        && (ice == RtcIceConnectionState::Connected || ice == RtcIceConnectionState::Completed)
        && _dataChannelStateNow() == RtcDataChannelState::Open && hasVideoStream() && _hasRecentEffectiveVideoFrame();
}

QString RemoteWebRTCService::healthSummary() const
{
    auto n = [](auto s) { return s ? QString::fromLatin1(rtcStateName(*s)) : QStringLiteral("none"); };
    return QStringLiteral("peer=") + n(_connectionStateNow()) + QStringLiteral(", ice=") + n(_iceStateNow())
        + QStringLiteral(", data=") + n(_dataChannelStateNow()) + QStringLiteral(", stream=") + flagText(hasVideoStream())
        + QStringLiteral(", recentFrame=") + flagText(hasRecentVideoFrame()) + QStringLiteral(", recentDecodedFrame=")
        + flagText(hasRecentDecodedVideoFrame()) + QStringLiteral(", codec=") + activeVideoCodec
        + QStringLiteral(", lastFrameAgeMs=")
        + (_lastVideoFrameAt ? QString::number(now() - *_lastVideoFrameAt) : QStringLiteral("none"));
}

void RemoteWebRTCService::markVideoFrameRendered()
{
    if (_isDisposed || !_peerConnection)
        return;
    const qint64 t = now();
    _lastVideoFrameAt = t;
    _lastDecodedFrameAt = t;
    _lastRenderedFrameAt = t;
}

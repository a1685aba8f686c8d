#pragma once

#include "remotertc/models/touch_stream_event.h"

#include <QtCore/QPointF>

#include <functional>
#include <optional>

// Numbers and stamps the pointer samples of one view and hands them to a sink.
class TouchStreamController {
public:
    using Sink = std::function<void(const TouchStreamEvent &)>;
    using Clock = std::function<qint64()>; // milliseconds since the Unix epoch

    explicit TouchStreamController(Sink sink, int minMoveIntervalMs = 16, Clock clock = {});

    void handlePointerDown(QPointF position);
    void handlePointerMove(QPointF position);
    void handlePointerUp(QPointF position);
    void cancelActiveGesture();

    void _send(TouchStreamAction action, QPointF position);

private:
    qint64 now() const;

    Sink _sink;
    int _minMoveInterval;
    Clock _clock;
    bool _gestureActive = false;
    std::optional<QPointF> _lastPosition;
    std::optional<qint64> _lastSentAt;
    int _sequence = 0;
};

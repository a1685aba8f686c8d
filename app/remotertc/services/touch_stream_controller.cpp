#include "remotertc/services/touch_stream_controller.h"

#include <QtCore/QDateTime>
#include <QtCore/QLineF>

TouchStreamController::TouchStreamController(Sink sink, int minMoveIntervalMs, Clock clock)
    : _sink(std::move(sink)), _minMoveInterval(minMoveIntervalMs), _clock(std::move(clock))
{
}

qint64 TouchStreamController::now() const
{
    return _clock ? _clock() : QDateTime::currentMSecsSinceEpoch();
}

void TouchStreamController::handlePointerDown(QPointF position)
{
    _gestureActive = true;
    _lastPosition = position;
    _lastSentAt = now();
    _send(TouchStreamAction::down, position);
}

void TouchStreamController::handlePointerMove(QPointF position)
{
    if (!_gestureActive)
        return;
    if (_lastPosition && QLineF(*_lastPosition, position).length() < 0.5)
        return;
    const qint64 t = now();
    if (_lastSentAt && t - *_lastSentAt < _minMoveInterval)
        return;
    _lastPosition = position;
    _lastSentAt = t;
    _send(TouchStreamAction::move, position);
}

void TouchStreamController::handlePointerUp(QPointF position)
{
    if (!_gestureActive)
        return;
    _send(TouchStreamAction::up, position);
    _gestureActive = false;
    _lastPosition.reset();
    _lastSentAt.reset();
}

void TouchStreamController::cancelActiveGesture()
{
    if (!_gestureActive)
        return;
    _send(TouchStreamAction::cancel, _lastPosition.value_or(QPointF(0, 0)));
    _gestureActive = false;
    _lastPosition.reset();
    _lastSentAt.reset();
}

void TouchStreamController::_send(TouchStreamAction action, QPointF position)
{
    TouchStreamEvent event;
    event.seq = ++_sequence;
    event.action = action;
    event.x = position.x();
    event.y = position.y();
    event.timestamp = now(); // whole milliseconds; the epoch clock never gives fractions
    if (_sink)
        _sink(event);
}

/*
 * Moves a value between 0 and 1 over time and reports each change of value and status. Every
 * motion goes through run(), which stops the previous one and either jumps or starts the Qt
 * animation; its ticks update the value and its end settles the status. Where both change at an
 * end point, the value is announced before the status.
 */
#include "animation_controller.h"

#include <QtCore/QVariantAnimation>

#include <algorithm>
#include <cmath>

// A negative reverse duration means the same length as forward, and a negative forward duration
// counts as 0, which makes runs jump.
AnimationController::AnimationController(int durationMs, int reverseDurationMs, QObject *parent)
    : QObject(parent)
    , m_animation(new QVariantAnimation(this))
    , m_duration(std::max(0, durationMs))
    , m_reverseDuration(reverseDurationMs < 0 ? m_duration : reverseDurationMs)
{
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        // run() sets new end points while the animation is stopped, and changes reported then must
        // not move the value.
        if (m_animation->state() != QAbstractAnimation::Running)
            return;
        const double next = v.toDouble();
        if (next == m_value)
            return;
        m_value = next;
        Q_EMIT valueChanged(m_value);
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        const double end = m_animation->endValue().toDouble();
        // Makes the value land exactly on the target even if the last tick did not.
        if (m_value != end) {
            m_value = end;
            Q_EMIT valueChanged(m_value);
        }
        settle();
    });
}

AnimationController::~AnimationController() = default;

bool AnimationController::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void AnimationController::setValue(double value)
{
    m_animation->stop();
    value = std::clamp(value, 0.0, 1.0);
    const bool changed = value != m_value;
    m_value = value;
    if (changed)
        Q_EMIT valueChanged(m_value);
    settle();
}

// With a duration of 300 ms and a value of 0.4, the remaining 0.6 takes 180 ms.
void AnimationController::forward()
{
    m_forward = true;
    run(1.0, static_cast<int>(std::lround(m_duration * (1.0 - m_value))), QEasingCurve::Linear);
}

void AnimationController::reverse()
{
    m_forward = false;
    run(0.0, static_cast<int>(std::lround(m_reverseDuration * m_value)), QEasingCurve::Linear);
}

void AnimationController::animateTo(double target, int durationMs, const QEasingCurve &curve)
{
    target = std::clamp(target, 0.0, 1.0);
    // A target equal to the current value counts as forward.
    m_forward = target >= m_value;
    run(target, durationMs, curve);
}

void AnimationController::stop()
{
    if (!isAnimating())
        return;
    m_animation->stop();
    // A stopped run keeps its direction: Flutter-style listeners see it neither completed nor dismissed.
}

void AnimationController::run(double target, int durationMs, const QEasingCurve &curve)
{
    m_animation->stop();
    m_lastRunDuration = std::max(0, durationMs);
    m_lastRunCurve = curve;
    // Nothing to animate: the value jumps and the status settles before the call returns.
    if (m_lastRunDuration == 0 || target == m_value) {
        const bool changed = target != m_value;
        m_value = target;
        if (changed)
            Q_EMIT valueChanged(m_value);
        settle();
        return;
    }
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(target);
    m_animation->setDuration(m_lastRunDuration);
    m_animation->setEasingCurve(curve);
    // Announced before the start, so listeners to this status still see isAnimating() as false.
    setStatus(m_forward ? Status::forward : Status::reverse);
    m_animation->start();
}

// Between the ends the status follows the last direction, even when nothing is running.
void AnimationController::settle()
{
    if (m_value >= 1.0)
        setStatus(Status::completed);
    else if (m_value <= 0.0)
        setStatus(Status::dismissed);
    else
        setStatus(m_forward ? Status::forward : Status::reverse);
}

void AnimationController::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged(m_status);
}

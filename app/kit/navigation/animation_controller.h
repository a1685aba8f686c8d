#pragma once

#include <QtCore/QEasingCurve>
#include <QtCore/QObject>

class QVariantAnimation;

// A value between 0 and 1 driven by Qt's animation timer, with a direction and a status.
// Routes, sheets, toasts and switches run their motion through one of these.
class AnimationController : public QObject {
    Q_OBJECT
public:
    enum class Status { dismissed, forward, reverse, completed };
    Q_ENUM(Status)

    explicit AnimationController(int durationMs, int reverseDurationMs = -1, QObject *parent = nullptr);
    ~AnimationController() override;

    double value() const { return m_value; }
    Status status() const { return m_status; }
    bool isAnimating() const;

    // Stops a running animation and jumps to the value.
    void setValue(double value);
    // Run to 1 (or 0) linearly, over the part of the duration that remains.
    void forward();
    void reverse();
    // Run to the target in exactly durationMs along the curve.
    void animateTo(double target, int durationMs, const QEasingCurve &curve = QEasingCurve::Linear);
    void stop();

    // What the last started run used; for callers that check a settle's timing.
    int lastRunDurationMs() const { return m_lastRunDuration; }
    QEasingCurve lastRunCurve() const { return m_lastRunCurve; }

Q_SIGNALS:
    void valueChanged(double value);
    void statusChanged(AnimationController::Status status);

private:
    void run(double target, int durationMs, const QEasingCurve &curve);
    void setStatus(Status status);
    void settle();

    QVariantAnimation *m_animation = nullptr;
    double m_value = 0.0;
    Status m_status = Status::dismissed;
    bool m_forward = true;
    int m_duration = 0;
    int m_reverseDuration = 0;
    int m_lastRunDuration = 0;
    QEasingCurve m_lastRunCurve;
};

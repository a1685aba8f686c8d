#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <functional>

// The step progress under the header: six nodes on a line filled up to the step, the current
// node popping in, breathing and sending out rings, a glint along the filled part.
class CalibrationStepProgress : public QWidget {
    Q_OBJECT
public:
    explicit CalibrationStepProgress(int step, double overallProgress, QWidget *parent = nullptr);
    void setStep(int step);
    void setOverallProgress(double progress);
    int step() const { return m_step; }
    double fillFrom() const { return m_fillFrom; }
    double fillTo() const { return m_fillTo; }
    // The fill drawn now, 0..1 of the track.
    double currentFill() const;
    bool shimmerRunning() const { return m_shimmer.isValid(); }
    qint64 shimmerElapsedMs() const { return m_shimmer.isValid() ? m_shimmer.elapsed() : -1; }
    // The eased fill after t ms of the fill motion (tests).
    double fillAt(qint64 ms) const;
    void setMotionClockForTesting(std::function<qint64()> now) { m_now = std::move(now); }
    int paintCount() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void startMotion(bool initial);
    void stopMotion();
    qint64 now() const;
    void updateAccessibleValue();

    int m_step;
    double m_overall;
    double m_fillFrom;
    double m_fillTo;
    bool m_reduced = false;
    bool m_motionStarted = false;
    qint64 m_motionStartMs = 0;
    QElapsedTimer m_clock;
    QElapsedTimer m_shimmer;
    QTimer m_frame;
    std::function<qint64()> m_now;
    int m_paints = 0;
};

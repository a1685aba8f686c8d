#pragma once

#include <QtCore/QObject>

#include <optional>

// Drives a volume control's ramp from outside the bar (a plus button held down): while it holds,
// the control rises towards the hold's target at the ramp rate.
class HorizontalVolumeControlController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool isHolding() const { return m_holding; }
    std::optional<double> holdTarget() const { return m_target; }
    // Starts a hold, or re-targets the running one.
    void startHold(double target);
    // Ends the hold; without one it does nothing.
    void stopHold();

Q_SIGNALS:
    void changed();

private:
    bool m_holding = false;
    std::optional<double> m_target;
};

#pragma once

#include <QtWidgets/QWidget>

class QSlider;
class QTimer;

// A slider that reports a finished change once: when a drag is released, or 300 ms after the
// last wheel or key step (a run of steps counts as one drag).
class _SettledSlider : public QWidget {
    Q_OBJECT
public:
    // Positions in hundredths when fine; minimum and maximum in shown units.
    _SettledSlider(double minimum, double maximum, double value, bool fine, QWidget *parent = nullptr);
    double value() const;
    QSlider *slider() const { return m_slider; }
    static constexpr int kSettleMs = 300;

Q_SIGNALS:
    void moved(double value);
    void settled(double value);

private:
    QSlider *m_slider;
    QTimer *m_settle;
    double m_scale;
};

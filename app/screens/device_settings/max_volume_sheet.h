/*
 * Declares a sheet that pairs a slider, which reports a change once it has settled, with a label;
 * valueText() returns whatever that label shows, so the class keeps no second copy of the text.
 */
#pragma once

#include "screens/device_settings/settled_slider.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <functional>

// The maximum-volume sheet on the player's own scale (dB -64..0 or raw 0..64).
class _MaxVolumeSheet : public QWidget {
    Q_OBJECT
public:
    _MaxVolumeSheet(const QString &title, double attenuation, bool rawScale, std::function<void(QString)> onSettled,
                    QWidget *parent = nullptr);
    _SettledSlider *slider() const { return m_slider; }
    QString valueText() const { return m_label->text(); }
    double attenuation() const { return m_attenuation; }

private:
    _SettledSlider *m_slider;
    QLabel *m_label;
    double m_attenuation;
    bool m_raw;
};

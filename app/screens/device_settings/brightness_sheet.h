#pragma once

#include "screens/device_settings/settled_slider.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <functional>

// The brightness sheet: sun, slider 0..100 and the rounded value; sends when a change settles.
class _BrightnessSheet : public QWidget {
    Q_OBJECT
public:
    _BrightnessSheet(const QString &title, double brightness, std::function<void(int)> onSettled, QWidget *parent = nullptr);
    _SettledSlider *slider() const { return m_slider; }
    QString valueText() const { return m_label->text(); }

private:
    _SettledSlider *m_slider;
    QLabel *m_label;
};

/*
 * Declares a sheet that holds the count itself and has a private step taking a signed delta; the
 * forward declaration of QLabel is enough here because no inline method looks inside the label.
 */
#pragma once

#include "screens/device_settings/step_button.h"

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;

// The queue-length stepper: minus, the count, plus; every step sends at once.
class _PlaylistCountSheet : public QWidget {
    Q_OBJECT
public:
    _PlaylistCountSheet(const QString &title, int count, std::function<void(int)> onStep, QWidget *parent = nullptr);
    int count() const { return m_count; }
    _StepButton *minus() const { return m_minus; }
    _StepButton *plus() const { return m_plus; }

private:
    void updateCount(int delta);
    int m_count;
    std::function<void(int)> m_onStep;
    QLabel *m_label;
    _StepButton *m_minus;
    _StepButton *m_plus;
};

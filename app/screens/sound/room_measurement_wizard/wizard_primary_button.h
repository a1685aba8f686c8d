#pragma once

#include <QtCore/QTimer>
#include "screens/sound/enter_click_button.h"

// The wizard's primary button: 54 px, radius 16, 15 pt bold, white on the accent; dim without an
// action. Shows a small spinner instead of its label while busy.
class WizardPrimaryButton : public EnterClickButton {
    Q_OBJECT
public:
    explicit WizardPrimaryButton(const QString &text, QWidget *parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    QSize sizeHint() const override { return QSize(240, 54); }
    QSize minimumSizeHint() const override { return QSize(120, 54); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_busy = false;
    QTimer m_spin;
    int m_angle = 0;
};

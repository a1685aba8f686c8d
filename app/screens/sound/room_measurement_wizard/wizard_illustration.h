#pragma once

#include "screens/sound/room_measurement_wizard/room_measurement_wizard_views.h"

#include <QtWidgets/QWidget>

// A picture of the wizard in a box of fixed height, scaled to fit.
class WizardIllustration : public QWidget {
    Q_OBJECT
public:
    WizardIllustration(WizardArt::Picture picture, QWidget *parent = nullptr, int height = 226);
    WizardArt::Picture picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WizardArt::Picture m_picture;
};

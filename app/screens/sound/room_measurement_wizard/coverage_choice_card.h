/*
 * Declares a WizardChoice that paints itself from a title and a description, with a preferred size
 * of 320 by 104 px.
 */
#pragma once

#include "screens/sound/room_measurement_wizard/wizard_choice.h"

class CoverageChoiceCard : public WizardChoice {
    Q_OBJECT
public:
    CoverageChoiceCard(bool selected, const QString &title, const QString &description, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(320, 104); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QString m_description;
};

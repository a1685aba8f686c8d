/*
 * Declares a WizardChoice that paints itself from two stored texts, with a preferred size of 160
 * by 96 px.
 */
#pragma once

#include "screens/sound/room_measurement_wizard/wizard_choice.h"

class ChannelChoiceCard : public WizardChoice {
    Q_OBJECT
public:
    ChannelChoiceCard(bool selected, const QString &label, const QString &title, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(160, 96); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    QString m_title;
};

/*
 * Declares a WizardChoice for one microphone, which may be selected, disabled or both, with a USB
 * flag and two texts, at a preferred size of 320 by 72 px.
 */
#pragma once

#include "screens/sound/room_measurement_wizard/wizard_choice.h"

class MicrophoneChoiceRow : public WizardChoice {
    Q_OBJECT
public:
    MicrophoneChoiceRow(bool selected, bool enabled, bool usbGlyph, const QString &title, const QString &subtitle,
                        QWidget *parent = nullptr);
    QString subtitle() const { return m_subtitle; }
    QSize sizeHint() const override { return QSize(320, 72); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_usb;
    QString m_title;
    QString m_subtitle;
};

/*
 * Declares a button that paints itself from its text, one colour, an optional icon and an outline
 * flag. Only the icon has a setter here, and it schedules the repaint itself, so callers need no
 * update call.
 */
#pragma once

#include "screens/sound/room_measurement_wizard/room_measurement_wizard_views.h"

#include <QtGui/QColor>
#include "screens/sound/enter_click_button.h"

#include <optional>

// A text or outlined button with an optional icon.
class WizardTextButton : public EnterClickHoverButton {
    Q_OBJECT
public:
    WizardTextButton(const QString &text, std::optional<WizardArt::Icon> icon, QColor color, bool outlined = false,
                     QWidget *parent = nullptr);
    void setIcon(std::optional<WizardArt::Icon> icon)
    {
        m_icon = icon;
        update();
    }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<WizardArt::Icon> m_icon;
    QColor m_color;
    bool m_outlined;
};

#pragma once

#include "screens/sound/room_measurement_wizard/room_measurement_wizard_views.h"

#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>

#include <optional>

// A text or outlined button with an optional icon.
class WizardTextButton : public QAbstractButton {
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
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::optional<WizardArt::Icon> m_icon;
    QColor m_color;
    bool m_outlined;
    bool m_hover = false;
};

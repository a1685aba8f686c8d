#pragma once

#include <QtWidgets/QAbstractButton>

// A painted button of the add-device pages whose look follows the pointer: it repaints as the
// pointer comes and goes.
class DeviceAddHoverButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void enterEvent(QEnterEvent *e) override
    {
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent *e) override
    {
        update();
        QAbstractButton::leaveEvent(e);
    }
};

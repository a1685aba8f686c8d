#pragma once

#include "kit/widgets/common/focus_frame.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>

// A button of the sound pages that Return and Enter click as Space does.
class EnterClickButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!FocusFrame::clickOnEnter(this, event))
            QAbstractButton::keyPressEvent(event);
    }
};

// One that also keeps whether the pointer is over it, and repaints as that changes.
class EnterClickHoverButton : public EnterClickButton {
public:
    using EnterClickButton::EnterClickButton;

protected:
    void enterEvent(QEnterEvent *event) override
    {
        QAbstractButton::enterEvent(event);
        m_hover = true;
        update();
    }
    void leaveEvent(QEvent *event) override
    {
        QAbstractButton::leaveEvent(event);
        m_hover = false;
        update();
    }
    bool m_hover = false;
};

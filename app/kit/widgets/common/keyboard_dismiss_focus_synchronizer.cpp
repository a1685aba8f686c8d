/*
 * Clears one widget's focus when the on-screen keyboard goes from open to closed. attach() stores
 * the present state and connects two input method signals to didChangeMetrics(), which compares
 * the new state with the stored one; detach() breaks both connections.
 */
#include "keyboard_dismiss_focus_synchronizer.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethod>
#include <QtWidgets/QWidget>

KeyboardDismissFocusSynchronizer::KeyboardDismissFocusSynchronizer(QWidget *focusNode, QObject *parent)
    : QObject(parent)
    , m_focusNode(focusNode)
{
}

KeyboardDismissFocusSynchronizer::~KeyboardDismissFocusSynchronizer()
{
    detach();
}

bool KeyboardDismissFocusSynchronizer::keyboardOpen() const
{
    if (m_probe)
        return m_probe();
    const QInputMethod *input = QGuiApplication::inputMethod();
    // A visible input method with an empty rectangle counts as closed, since it covers nothing.
    return input && input->isVisible() && input->keyboardRectangle().height() > 0;
}

void KeyboardDismissFocusSynchronizer::attach()
{
    if (m_attached)
        return;
    m_attached = true;
    // The starting state matters: a keyboard already open at this point still counts when it
    // closes later.
    m_keyboardWasOpen = keyboardOpen();
    if (QInputMethod *input = QGuiApplication::inputMethod()) {
        m_visibleConnection = connect(input, &QInputMethod::visibleChanged, this, &KeyboardDismissFocusSynchronizer::didChangeMetrics);
        m_rectangleConnection =
            connect(input, &QInputMethod::keyboardRectangleChanged, this, &KeyboardDismissFocusSynchronizer::didChangeMetrics);
    }
}

void KeyboardDismissFocusSynchronizer::detach()
{
    if (!m_attached)
        return;
    m_attached = false;
    disconnect(m_visibleConnection);
    disconnect(m_rectangleConnection);
}

void KeyboardDismissFocusSynchronizer::didChangeMetrics()
{
    if (!m_attached)
        return;
    const bool open = keyboardOpen();
    if (m_keyboardWasOpen && !open && m_focusNode && m_focusNode->hasFocus())
        m_focusNode->clearFocus();
    // Stored on every call, so when both signals report one closing, only the first clears the
    // focus.
    m_keyboardWasOpen = open;
}

#pragma once

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class QWidget;

// Drops a text field's focus when the on-screen keyboard closes by itself, so the field does
// not keep a caret that no keyboard serves. Desktop windows without an on-screen keyboard never
// see it open, and the field keeps its focus.
class KeyboardDismissFocusSynchronizer : public QObject {
    Q_OBJECT
public:
    // Whether the on-screen keyboard covers part of a view (its bottom inset is above 0).
    using KeyboardOpenProbe = std::function<bool()>;

    explicit KeyboardDismissFocusSynchronizer(QWidget *focusNode, QObject *parent = nullptr);
    ~KeyboardDismissFocusSynchronizer() override;

    // Idempotent: only the first call registers. Records whether the keyboard is open now.
    void attach();
    // Stops watching; only when attached.
    void detach();
    bool isAttached() const { return m_attached; }

    // The window metrics changed: a shown-to-hidden keyboard takes the focus from the field.
    void didChangeMetrics();

    // Tests replace the input method's answer.
    void setKeyboardOpenProbe(KeyboardOpenProbe probe) { m_probe = std::move(probe); }

private:
    bool keyboardOpen() const;

    QPointer<QWidget> m_focusNode;
    KeyboardOpenProbe m_probe;
    bool m_attached = false;
    bool m_keyboardWasOpen = false;
    QMetaObject::Connection m_visibleConnection;
    QMetaObject::Connection m_rectangleConnection;
};

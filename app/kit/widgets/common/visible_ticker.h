#pragma once

#include <QtCore/QObject>

#include <functional>

class QTimer;
class QWidget;

// A repeating tick for a widget's own animation (a spinner's turn) that runs only while the
// widget is shown: a hidden page, a covered tab or a minimised window costs no wake-ups, and the
// animation resumes when the widget shows again.
class VisibleTicker : public QObject {
public:
    VisibleTicker(QWidget *widget, int intervalMs, std::function<void()> tick);

    // Whether the animation wants to run; it ticks while this holds and the widget is visible.
    void setActive(bool active);
    bool isActive() const { return m_active; }
    bool isTicking() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();

    QWidget *m_widget;
    QTimer *m_timer;
    bool m_active = false;
};

#pragma once

#include "core/platform/lifecycle_source.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <chrono>
#include <functional>

class QTimer;
class QWidget;

// Follows the top-level window that a widget is in: minimised or hidden is "hidden", shown and
// not minimised is "resumed", closing the window (or quitting) is "detached". Losing focus is not
// a state change, so a covered window keeps its polls.
//
// The widget may move into another window later (the host re-parents the engine view into its
// own window after the app has been built): the source then follows the new top-level window.
class WindowLifecycleSource : public LifecycleSource {
    Q_OBJECT
public:
    explicit WindowLifecycleSource(QWidget *widget, QObject *parent = nullptr);
    ~WindowLifecycleSource() override;

    // The top-level window followed now.
    QWidget *window() const { return m_window; }

    // What closing the window waits for once "detached" has been reported: `hold` is called with
    // a completion to call when the work is done. Meanwhile the window is hidden and its close is
    // held; the close goes on when the work is done or after `limit`, whichever comes first.
    using CloseHold = std::function<void(std::function<void()> done)>;
    void setCloseHold(CloseHold hold, std::chrono::milliseconds limit);
    bool isHoldingClose() const { return m_holding; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    void evaluate();
    bool holdClose();
    void releaseClose();

    QPointer<QWidget> m_widget;
    // The widget and its ancestors: any of them may be re-parented.
    QList<QPointer<QWidget>> m_chain;
    QPointer<QWidget> m_window;
    CloseHold m_closeHold;
    std::chrono::milliseconds m_closeHoldLimit{0};
    QTimer *m_closeHoldTimer = nullptr;
    bool m_holding = false;
    bool m_closeReleased = false;
};

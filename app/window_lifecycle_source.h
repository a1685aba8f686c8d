#pragma once

#include "core/platform/lifecycle_source.h"

#include <QtCore/QPointer>

class QWidget;

// Follows the top-level window: minimised or hidden is "hidden", shown and not minimised is
// "resumed", application quit is "detached". Losing focus is not a state change, so a covered
// window keeps its polls.
class WindowLifecycleSource : public LifecycleSource {
    Q_OBJECT
public:
    explicit WindowLifecycleSource(QWidget *window, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void evaluate();

    QPointer<QWidget> m_window;
};

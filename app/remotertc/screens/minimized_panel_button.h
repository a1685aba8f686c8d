#pragma once

#include <QtCore/QPointF>
#include <QtWidgets/QWidget>

class RemoteControlScreen;

namespace remotescreen {

// The folded panel: a 56 px round button that opens the panel and can be dragged.
class MinimizedPanelButton : public QWidget {
    Q_OBJECT
public:
    explicit MinimizedPanelButton(RemoteControlScreen *screen);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    RemoteControlScreen *m_screen;
    QPointF m_grab;
    QPointF m_pressGlobal;
    bool m_dragging = false;
};

} // namespace remotescreen

#pragma once

#include <QtCore/QRectF>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

class RemoteControlScreen;

namespace remotescreen {

// The volume column: plus, the 42 x 173 track, minus.
class VolumeControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 76;
    static constexpr int kHeight = 265;
    explicit VolumeControl(RemoteControlScreen *screen);
    QRectF trackHitArea() const; // 76 x 173 under the plus button
    QAbstractButton *plus = nullptr;
    QAbstractButton *minus = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    RemoteControlScreen *m_screen;
};

} // namespace remotescreen

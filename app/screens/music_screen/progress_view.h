#pragma once


#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class MusicProvider;

// The progress bar and its two times. Drags move the shown position; the end of a drag seeks.
class ProgressView : public QWidget {
    Q_OBJECT
public:
    ProgressView(QWidget *parent = nullptr);
    void bind(MusicProvider *music);
    void setMetrics(double s, double hitHeight);
    void setSeekEnabled(bool enabled);
    bool isDragging() const { return m_dragging; }
    int paintCount() const { return m_paints; }
    QRect trackRect() const;
    // The slider value (0..100) at a point.
    double valueAt(double x) const;

Q_SIGNALS:
    // The end of a drag at slider value v (0..100).
    void seekRequested(double value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void dragTo(double x);
    // The provider's progress ticks redraw the bar while it shows; hidden, it leaves them to rest.
    void listenToTicks(bool listen);

    QPointer<MusicProvider> m_music;
    QMetaObject::Connection m_ticks;
    double m_s = 1;
    double m_hit = 39;
    bool m_seekEnabled = false;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_hover = false;
    double m_dragValue = 0;
    int m_paints = 0;
};

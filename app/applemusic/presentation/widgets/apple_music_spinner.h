#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

class QPainter;

// A small turning arc: the loading mark of rows and pages.
class AppleMusicSpinner : public QWidget {
    Q_OBJECT
public:
    explicit AppleMusicSpinner(int size = 28, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(m_size, m_size); }
    // The arc's colour (white unless set).
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }
    // Paints the arc at an angle (degrees) into a square.
    static void paintArc(QPainter &painter, const QRectF &rect, double angle, const QColor &color, double width);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_size;
    std::optional<QColor> m_color;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

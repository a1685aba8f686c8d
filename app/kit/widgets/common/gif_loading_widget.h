#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class QVariantAnimation;

// Paints the four bars of the audio-wave loading indicator at an animation value.
class _AudioWaveLoadingPainter {
public:
    _AudioWaveLoadingPainter(double t, QColor color)
        : m_t(t)
        , m_color(std::move(color))
    {
    }
    // Height of bar k (0..3, left to right) on a canvas of height h at value t.
    static double barHeight(int k, double t, double h);
    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const _AudioWaveLoadingPainter &old) const { return old.m_t != m_t || old.m_color != m_color; }

private:
    double m_t;
    QColor m_color;
};

// The animated loading indicator: four bars whose tallest moves right to left once per period.
class GifLoadingWidget : public QWidget {
    Q_OBJECT
public:
    explicit GifLoadingWidget(int size = 45, QColor color = QColor::fromRgba(0xFF00BCD4), int periodMs = 800,
                              QWidget *parent = nullptr);

    double value() const { return m_value; }
    bool isAnimating() const;
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_size;
    QColor m_color;
    double m_value = 0.0;
    QVariantAnimation *_controller;
};

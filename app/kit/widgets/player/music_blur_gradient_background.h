#pragma once

#include <QtCore/QList>
#include <QtGui/QRgb>
#include <QtWidgets/QWidget>

#include <optional>

class QVariantAnimation;

// The vertical colour gradient behind the player pages, from the cover's palette, darkened
// towards the player's overlay colour. A change of colours cross-fades over 450 ms.
// A backdrop blur would soften only the gradient behind the child, which a smooth vertical
// gradient already is, so there is none.
class MusicBlurGradientBackground : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCrossFadeMs = 450;

    explicit MusicBlurGradientBackground(QWidget *parent = nullptr);

    void setColors(std::optional<QRgb> baseColor, std::optional<QList<QRgb>> gradientColors);

    // The gradient's colours: the first two of the palette, else base / base lightened by 0.08 /
    // #0A0A0A, each blended with the dark overlay; else the three fixed greys.
    static QList<QRgb> colorsFor(std::optional<QRgb> baseColor, const std::optional<QList<QRgb>> &gradientColors);
    // Paints the gradient top to bottom over the rectangle (stops spread evenly).
    static void paintGradient(QPainter &painter, const QRectF &rect, const QList<QRgb> &colors, double opacity = 1.0);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QRgb> m_colors;
    QList<QRgb> m_previous;
    double m_fade = 1.0;
    QVariantAnimation *m_animation;
};

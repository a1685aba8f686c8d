/*
 * Turns a cover's palette into a short list of colours and paints it as a vertical gradient,
 * fading from the old list to the new one on a change. setColors derives the list, keeps the
 * outgoing one and restarts the animation. Each animation step stores the fade and asks for a
 * repaint, and paintEvent reads both lists and the fade. The fade rests at 1.0, where the current
 * list alone is drawn.
 */
#include "kit/widgets/player/music_blur_gradient_background.h"

#include "providers/now_playing_visual_provider.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <algorithm>

MusicBlurGradientBackground::MusicBlurGradientBackground(QWidget *parent)
    : QWidget(parent)
    , m_colors(colorsFor(std::nullopt, std::nullopt))
    , m_animation(new QVariantAnimation(this))
{
    // Qt does not erase the background under this attribute, so paintEvent has to cover the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_animation->setDuration(kCrossFadeMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_fade = v.toDouble();
        update();
    });
}

QList<QRgb> MusicBlurGradientBackground::colorsFor(std::optional<QRgb> base, const std::optional<QList<QRgb>> &gradient)
{
    // A palette with fewer than two colours is ignored and the base colour decides.
    if (gradient && gradient->size() >= 2)
        return {NowPlayingVisualProvider::blendWithDarkOverlay(gradient->at(0)),
                NowPlayingVisualProvider::blendWithDarkOverlay(gradient->at(1))};
    if (base) {
        QColor lighter = QColor::fromRgba(*base).toHsl();
        // The clamp keeps lightness in range: 0.95 + 0.08 gives 1.0, not 1.03.
        lighter.setHslF(lighter.hslHueF(), lighter.hslSaturationF(), std::clamp(lighter.lightnessF() + 0.08, 0.0, 1.0),
                        lighter.alphaF());
        return {NowPlayingVisualProvider::blendWithDarkOverlay(*base),
                NowPlayingVisualProvider::blendWithDarkOverlay(lighter.rgba()),
                NowPlayingVisualProvider::blendWithDarkOverlay(0xFF0A0A0A)};
    }
    return {0xFF2E2E2E, 0xFF3A3A3A, 0xFF121212};
}

void MusicBlurGradientBackground::setColors(std::optional<QRgb> base, std::optional<QList<QRgb>> gradient)
{
    const QList<QRgb> next = colorsFor(base, gradient);
    // Equal colours leave a running fade undisturbed instead of restarting it.
    if (next == m_colors)
        return;
    m_previous = m_colors;
    m_colors = next;
    if (!isVisible()) {
        m_fade = 1.0;
        update();
        return;
    }
    m_fade = 0.0;
    // start() does nothing on a running animation, so it is stopped first to begin again from 0.
    m_animation->stop();
    m_animation->start();
}

void MusicBlurGradientBackground::paintGradient(QPainter &p, const QRectF &r, const QList<QRgb> &colors, double opacity)
{
    if (colors.isEmpty())
        return;
    QLinearGradient g(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    const int n = int(colors.size());
    // Three colours land at 0, 0.5 and 1; a single one takes 0, which avoids dividing by zero.
    for (int i = 0; i < n; ++i)
        g.setColorAt(n == 1 ? 0.0 : double(i) / (n - 1), QColor::fromRgba(colors.at(i)));
    p.save();
    p.setOpacity(opacity);
    p.fillRect(r, g);
    p.restore();
}

void MusicBlurGradientBackground::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The old gradient goes down at full opacity and the new one over it, so at a fade of 0.25 the
    // new one counts for a quarter.
    if (m_fade < 1.0 && !m_previous.isEmpty())
        paintGradient(p, QRectF(rect()), m_previous);
    paintGradient(p, QRectF(rect()), m_colors, m_fade < 1.0 && !m_previous.isEmpty() ? m_fade : 1.0);
}

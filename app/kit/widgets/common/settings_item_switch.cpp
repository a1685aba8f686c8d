/*
 * Paints two switches through the shared paintSwitch(), neither of which changes its own value on
 * a click. The click handler restores the checked state from m_value and passes the opposite value
 * to the callback; what is drawn changes through setValue(). The first switch jumps between its
 * states, while the second takes knob position and track colour from an AnimationController.
 */
#include "kit/widgets/common/settings_item_switch.h"

#include "kit/navigation/animation_controller.h"
#include "kit/theme/theme_palette.h"

#include <QtGui/QPainter>

namespace {

QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

void paintSwitch(QPainter &p, const QRectF &box, const QColor &track, const QColor &knob, double position)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The track is at most 0.6 of the width high and centred in the box. A box of 50 x 30 gives h
    // = 30 and a knob of 24, which travels from 3 to 23 px off the left edge.
    const double h = std::min(box.height(), box.width() * 0.6);
    const QRectF trackRect(box.left(), box.center().y() - h / 2, box.width(), h);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(trackRect, h / 2, h / 2);
    const double inset = 3.0;
    const double d = h - 2 * inset;
    const double x = trackRect.left() + inset + (trackRect.width() - 2 * inset - d) * position;
    // The shadow is the knob's circle 1 px lower, painted first so that only its lower rim shows.
    p.setBrush(QColor::fromRgba(0x33000000));
    p.drawEllipse(QRectF(x, trackRect.top() + inset + 1, d, d));
    p.setBrush(knob);
    p.drawEllipse(QRectF(x, trackRect.top() + inset, d, d));
}

} // namespace

SettingsItemSwitch::SettingsItemSwitch(bool value, std::function<void(bool)> onChanged, const QString &label,
                                       QWidget *parent)
    : QAbstractButton(parent)
    , m_value(value)
    , m_onChanged(std::move(onChanged))
{
    setCheckable(true);
    setChecked(value);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The owner decides; without a rebuild from it the switch stays as it is.
        setChecked(m_value);
        // Called last, so a setValue() made inside the callback has the final word.
        if (m_onChanged)
            m_onChanged(!m_value);
    });
}

void SettingsItemSwitch::setValue(bool value)
{
    m_value = value;
    setChecked(value);
    update();
}

void SettingsItemSwitch::paintEvent(QPaintEvent *)
{
    const ThemePalette palette = ThemePalette::of(this);
    QPainter p(this);
    paintSwitch(p, QRectF(rect()).adjusted(1, 1, -1, -1), m_value ? palette.accent : palette.surface, Qt::white,
                m_value ? 1.0 : 0.0);
}

_CorviSwitch::_CorviSwitch(bool value, std::function<void(bool)> onChanged, QWidget *parent)
    : QAbstractButton(parent)
    , m_value(value)
    , m_onChanged(std::move(onChanged))
    , m_animation(new AnimationController(160, 160, this))
{
    setCheckable(true);
    setChecked(value);
    setCursor(Qt::PointingHandCursor);
    // Starts at the end state, so a switch created as on does not slide there when first shown.
    m_animation->setValue(value ? 1.0 : 0.0);
    // The empty qOverload picks update() without arguments, dropping the signal's value.
    connect(m_animation, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this, [this] {
        setChecked(m_value);
        if (m_onChanged)
            m_onChanged(!m_value);
    });
}

double _CorviSwitch::position() const
{
    return m_animation->value();
}

void _CorviSwitch::setValue(bool value)
{
    // The same value again leaves a running animation alone.
    if (value == m_value)
        return;
    m_value = value;
    setChecked(value);
    if (value)
        m_animation->forward();
    else
        m_animation->reverse();
}

void _CorviSwitch::paintEvent(QPaintEvent *)
{
    const ThemePalette palette = ThemePalette::of(this);
    QPainter p(this);
    // Knob and track colour use the same t, so they move in step.
    const double t = m_animation->value();
    paintSwitch(p, QRectF(rect()).adjusted(1, 1, -1, -1), mix(palette.iconDisabled, palette.corviSwitchOn, t),
                Qt::white, t);
}

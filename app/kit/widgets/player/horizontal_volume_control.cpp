/*
 * Draws a volume track and turns presses, drags, wheel notches and holds from a controller into
 * volume reports; a press or hold raises the volume by a timed ramp and lowers it at once. Presses
 * and holds meet in _updateVolumeTarget(), which picks ramp or jump; the ticker then moves the
 * shown volume and _notifyDeviceVolumeSafely() tells the caller. Two volumes are kept apart:
 * m_value is the caller's last report and m_displayVolume is what is painted, and during a ramp or
 * drag a report does not move the display. A preview marks where a press aims and fades if the
 * press ends early. Positions are worked out as widths from the leading end and mirrored
 * afterwards, so both layout directions share the same sums.
 */
#include "kit/widgets/player/horizontal_volume_control.h"
#include "kit/widgets/player/horizontal_volume_control_controller.h"

#include "core/utils/volume_display_utils.h"
#include "kit/widgets/common/ui_text.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// A depth and not a flag, because scopes can nest: when a resize inside a paint ends, the count
// drops from 2 to 1 and the paint still counts as a frame.
thread_local int frameDepth = 0;

double easeOutCubic(double t)
{
    const double u = 1.0 - std::clamp(t, 0.0, 1.0);
    return 1.0 - u * u * u;
}

double easeOut(double t)
{
    const double u = 1.0 - std::clamp(t, 0.0, 1.0);
    return 1.0 - u * u;
}

qint64 steadyNs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.nsecsElapsed();
}

} // namespace

// ---- Controller.

void HorizontalVolumeControlController::startHold(double target)
{
    // Signals even when a hold is on already, so that a new target reaches the control; the fields
    // are set first because the listener reads them back.
    m_holding = true;
    m_target = target;
    Q_EMIT changed();
}

void HorizontalVolumeControlController::stopHold()
{
    if (!m_holding)
        return;
    m_holding = false;
    m_target.reset();
    Q_EMIT changed();
}

// ---- Frame scope.

HorizontalVolumeControl::FrameScope::FrameScope()
{
    ++frameDepth;
}

HorizontalVolumeControl::FrameScope::~FrameScope()
{
    --frameDepth;
}

bool HorizontalVolumeControl::insideFrame()
{
    return frameDepth > 0;
}

// ---- Control.

HorizontalVolumeControl::HorizontalVolumeControl(QWidget *parent)
    : QWidget(parent)
    , m_ticker(new QTimer(this))
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    m_ticker->setTimerType(Qt::PreciseTimer);
    m_ticker->setInterval(kTickIntervalMs);
    connect(m_ticker, &QTimer::timeout, this, &HorizontalVolumeControl::_handleTick);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

HorizontalVolumeControl::~HorizontalVolumeControl()
{
    if (m_controllerConnection)
        disconnect(m_controllerConnection);
    // A caller told true is told false as well, even if the control is destroyed in mid-press.
    if (m_pressed && m_callbacks.onInteractionChanged)
        m_callbacks.onInteractionChanged(false);
}

qint64 HorizontalVolumeControl::_nowNs() const
{
    return m_clock ? m_clock() : steadyNs();
}

bool HorizontalVolumeControl::isTicking() const
{
    return m_ticker->isActive();
}

void HorizontalVolumeControl::setStyle(const Style &style)
{
    m_style = style;
    // Clamped again from m_value, not from the shown volume, so nothing is lost: -10 shows as -20
    // under a maximum of -20 and as -10 again once the maximum is back at 0.
    if (!m_rampTarget && !m_dragging)
        m_displayVolume = _clamp(m_value);
    setFixedHeight(int(std::ceil(style.height)));
    updateGeometry();
    update();
}

void HorizontalVolumeControl::setValue(double value)
{
    // The value is stored in every case. After a gesture the display stays where the gesture left
    // it until the next report, style change or gesture.
    m_value = value;
    // A device report during a gesture must not fight the pointer.
    if (m_rampTarget || m_dragging)
        return;
    const double next = _clamp(value);
    if (m_displayVolume && std::abs(*m_displayVolume - next) < 1e-9)
        return;
    m_displayVolume = next;
    update();
}

void HorizontalVolumeControl::setController(HorizontalVolumeControlController *controller)
{
    if (controller == m_controller)
        return;
    if (m_controllerConnection)
        disconnect(m_controllerConnection);
    m_controller = controller;
    if (controller)
        m_controllerConnection = connect(controller, &HorizontalVolumeControlController::changed, this,
                                         &HorizontalVolumeControl::_handleControllerChanged);
}

double HorizontalVolumeControl::_clamp(double v) const
{
    // std::clamp needs a lower bound that is not above the upper one; with a minimum above the
    // maximum, every value becomes the maximum.
    const double lo = std::min(m_style.minValue, m_style.maxValue);
    return std::clamp(v, lo, m_style.maxValue);
}

double HorizontalVolumeControl::currentDisplayVolume() const
{
    return _clamp(m_displayVolume.value_or(m_value));
}

QString HorizontalVolumeControl::labelText() const
{
    const double v = currentDisplayVolume();
    if (m_callbacks.labelFormatter) {
        const QString text = m_callbacks.labelFormatter(v);
        if (!text.isEmpty())
            return text;
    }
    return VolumeDisplayUtils::formatDisplayValue(false, v);
}

QSize HorizontalVolumeControl::sizeHint() const
{
    return QSize(240, int(std::ceil(m_style.height)));
}

QSize HorizontalVolumeControl::minimumSizeHint() const
{
    return QSize(80, int(std::ceil(m_style.height)));
}

QRectF HorizontalVolumeControl::trackArea() const
{
    double left = 0;
    double right = width();
    if (!m_style.leading.isNull())
        left += m_style.leadingSize.width() + m_style.leadingGap;
    if (m_style.labelWidth > 0)
        right -= m_style.labelWidth + m_style.labelGap;
    const double top = (height() - m_style.height) / 2.0;
    QRectF area(left, top, std::max(0.0, right - left), m_style.height);
    if (layoutDirection() == Qt::RightToLeft)
        area.moveLeft(width() - area.right());
    return area;
}

double HorizontalVolumeControl::_effectiveThumbEdgeInset(double w) const
{
    if (w <= 0)
        return 0;
    // At most half the width, so the thumb's travel does not turn negative: an inset of 16 on 20
    // px becomes 10 and leaves 0.
    return std::clamp(m_style.thumbEdgeInset, 0.0, w / 2.0);
}

// Position follows scaleMaxValue, not maxValue, so a lower limit stops the thumb part of the way:
// on a scale of -64 to 0, -16 gives 48 / 64 = 0.75 and a limit of -20 ends at 0.6875.
double HorizontalVolumeControl::_calculateVolumeRatio(double v) const
{
    const double span = m_style.scaleMaxValue - m_style.minValue;
    if (std::abs(span) < 0.0001)
        return 0;
    return std::clamp((v - m_style.minValue) / span, 0.0, 1.0);
}

double HorizontalVolumeControl::_calculateFillWidth(double v, double w) const
{
    const double inset = _effectiveThumbEdgeInset(w);
    // For w = 300, inset 16 and ratio 0.75 this is 16 + 0.75 * 268 = 217, the thumb's centre.
    return inset + _calculateVolumeRatio(v) * (w - 2 * inset);
}

double HorizontalVolumeControl::_calculateVisualFillWidth(double v, double w) const
{
    if (m_style.fillWholeTrackAtScaleMax && v >= m_style.scaleMaxValue - 0.001)
        return w;
    return _calculateFillWidth(v, w);
}

double HorizontalVolumeControl::xForValue(double v) const
{
    const QRectF area = trackArea();
    const double fill = _calculateFillWidth(v, area.width());
    return layoutDirection() == Qt::RightToLeft ? area.right() - fill : area.left() + fill;
}

std::optional<double> HorizontalVolumeControl::_calculateVolume(const QPointF &position) const
{
    const QRectF area = trackArea();
    const double w = area.width();
    if (w <= 0)
        return std::nullopt;
    const double inset = _effectiveThumbEdgeInset(w);
    double x = layoutDirection() == Qt::RightToLeft ? area.right() - position.x() : position.x() - area.left();
    // The inverse of _calculateFillWidth(): x = 217 of 300 with inset 16 gives 201 / 268 * 64 - 64
    // = -16. Points within the inset count as the end itself, and the result is held to maxValue
    // even where the scale goes higher.
    x = std::clamp(x, inset, std::max(inset, w - inset));
    const double span = m_style.scaleMaxValue - m_style.minValue;
    if (std::abs(span) < 0.0001 || w - 2 * inset <= 0)
        return m_style.maxValue;
    return _clamp(m_style.minValue + (x - inset) / (w - 2 * inset) * span);
}

bool HorizontalVolumeControl::_canChange() const
{
    return !m_callbacks.canChangeVolume || m_callbacks.canChangeVolume();
}

// ---- Gestures.

void HorizontalVolumeControl::_handlePointerDown(const QPointF &position)
{
    if (m_pointerDown)
        _stopInteraction();
    // Comes before the permission check, so the caller hears of a refused press too. A refused
    // press leaves m_pointerDown empty, and its moves and release are then ignored.
    if (m_callbacks.onPressStart)
        m_callbacks.onPressStart();
    if (!_canChange())
        return;
    const std::optional<double> v = _calculateVolume(position);
    if (!v)
        return;
    // Pressed is reported before the first volume, so the caller knows an interaction is open when
    // the value comes.
    _setPressed(true);
    m_pointerDown = position;
    m_dragging = false;
    _updateVolumeTarget(*v);
}

void HorizontalVolumeControl::_handlePointerMove(const QPointF &position)
{
    if (!m_pointerDown)
        return;
    if (!m_dragging) {
        if (std::abs(position.x() - m_pointerDown->x()) < kDragThresholdPx)
            return;
        // Until the threshold is passed the press goes on ramping; from here on the pointer sets
        // the target and the threshold is not tested again.
        m_dragging = true;
        _stopRamp();
    }
    if (const std::optional<double> v = _calculateVolume(position))
        _updateDragVolumeTarget(*v);
}

void HorizontalVolumeControl::_handlePointerUp(const QPointF &position)
{
    if (!m_pointerDown)
        return;
    if (m_dragging) {
        const std::optional<double> v = _calculateVolume(position);
        // A release may lower the volume but not raise it: let go at -10 with the ramp at -25 and
        // the volume stays at -25.
        if (v && *v <= currentDisplayVolume())
            _updateDragVolumeTarget(*v);
    }
    _stopInteraction();
}

// Common end for a release, a hide, a finished hold and lost permission. Stopping the ramp leaves
// the volume at the point reached, and the empty preview starts a fade if it was still well ahead.
void HorizontalVolumeControl::_stopInteraction()
{
    m_pointerDown.reset();
    m_dragging = false;
    _setPressed(false);
    _stopRamp();
    _setPressPreviewVolume(std::nullopt);
}

// Louder takes time, quieter does not: from -30 a press at -10 shows a preview and ramps, while
// one at -40 sets -40 at once.
void HorizontalVolumeControl::_updateVolumeTarget(double v)
{
    if (!_canChange())
        return;
    const double target = _clamp(v);
    _setPressPreviewVolume(target);
    if (target > currentDisplayVolume()) {
        _startRamp(target);
    } else {
        _stopRamp();
        _setDisplayVolume(target);
        _clearPressPreview();
    }
}

void HorizontalVolumeControl::_updateDragVolumeTarget(double v)
{
    if (!_canChange()) {
        _stopInteraction();
        return;
    }
    const double target = _clamp(v);
    if (m_gradual) {
        _updateVolumeTarget(target);
        return;
    }
    _stopRamp();
    _clearPressPreview();
    _setDisplayVolume(target);
}

// ---- Preview.

void HorizontalVolumeControl::_setPressPreviewVolume(std::optional<double> v)
{
    if (!v) {
        if (m_pressPreview) {
            const double preview = *m_pressPreview;
            m_pressPreview.reset();
            _startPressPreviewDismiss(preview);
            update();
        }
        return;
    }
    m_dismissStartNs.reset();
    m_dismissingPreview.reset();
    if (m_pressPreview && std::abs(*m_pressPreview - *v) < 1e-9)
        return;
    m_pressPreview = v;
    _updateTicker();
    update();
}

void HorizontalVolumeControl::_startPressPreviewDismiss(double preview)
{
    // Fades only if the preview is more than 1% of the scale ahead: over 64 units, 2 ahead is
    // 0.031 and fades, while 0.5 ahead is 0.008 and just goes.
    if (_calculateVolumeRatio(preview) - _calculateVolumeRatio(currentDisplayVolume()) > 0.01) {
        m_dismissingPreview = preview;
        m_dismissStartNs = _nowNs();
    } else {
        m_dismissingPreview.reset();
        m_dismissStartNs.reset();
    }
    _updateTicker();
}

void HorizontalVolumeControl::_clearPressPreview()
{
    if (!m_pressPreview && !m_dismissingPreview)
        return;
    m_pressPreview.reset();
    m_dismissingPreview.reset();
    m_dismissStartNs.reset();
    _updateTicker();
    update();
}

// ---- Ramp.

void HorizontalVolumeControl::_startRamp(double v)
{
    // A new target in mid-ramp keeps the last tick's time, so the time since that tick still
    // counts when drag moves come faster than ticks.
    m_rampTarget = _clamp(v);
    if (std::abs(*m_rampTarget - currentDisplayVolume()) < 0.001)
        return;
    // Time counts from the start, so every tick rate reaches the same value at the same moment.
    if (!m_lastRampTickNs)
        m_lastRampTickNs = _nowNs();
    _updateTicker();
}

void HorizontalVolumeControl::_stopRamp()
{
    m_lastRampTickNs.reset();
    m_rampTarget.reset();
    _updateTicker();
}

void HorizontalVolumeControl::_updateTicker()
{
    // Runs only for a ramp or a fade. start() on a running QTimer begins its interval anew, so
    // without the isActive() test frequent moves could keep putting off the tick.
    const bool needed = (m_rampTarget && m_lastRampTickNs) || m_dismissingPreview;
    if (needed && !m_ticker->isActive())
        m_ticker->start();
    else if (!needed && m_ticker->isActive())
        m_ticker->stop();
}

void HorizontalVolumeControl::_handleTick()
{
    const qint64 now = _nowNs();
    if (m_dismissingPreview && m_dismissStartNs) {
        if (now - *m_dismissStartNs >= qint64(kDismissMs) * 1000000) {
            m_dismissingPreview.reset();
            m_dismissStartNs.reset();
        }
        update();
    }
    if (m_rampTarget && m_lastRampTickNs) {
        // The step follows real time: 0.1 s since the last tick adds a tenth of
        // kRampUnitsPerSecond, and std::min() keeps a late tick from passing the target.
        const double dt = double(now - *m_lastRampTickNs) / 1e9;
        if (dt > 0) {
            m_lastRampTickNs = now;
            const double target = *m_rampTarget;
            const double shown = currentDisplayVolume();
            if (target - shown > 0.0001) {
                double next = std::min(target, shown + kRampUnitsPerSecond * dt);
                const bool reached = std::abs(target - next) < 0.0001;
                // Snaps to the target, so the last report is the exact value and not one a
                // rounding error short.
                if (reached)
                    next = target;
                m_displayVolume = next;
                if (reached) {
                    m_pressPreview.reset();
                    m_dismissingPreview.reset();
                }
                update();
                _notifyDeviceVolumeSafely(next);
                if (reached)
                    _stopRamp();
            } else {
                m_displayVolume = target;
                m_pressPreview.reset();
                update();
                _notifyDeviceVolumeSafely(target);
                _stopRamp();
            }
        }
    } else if (m_rampTarget) {
        _stopRamp();
    }
    _updateTicker();
}

void HorizontalVolumeControl::_setDisplayVolume(double v)
{
    const double next = _clamp(v);
    m_displayVolume = next;
    update();
    _notifyDeviceVolumeSafely(next);
}

void HorizontalVolumeControl::_notifyDeviceVolumeSafely(double v)
{
    if (!m_callbacks.onVolumeChanged)
        return;
    if (insideFrame()) {
        // Queued to run after the frame; with this as context a destroyed control drops the call,
        // and the callback is looked up again because it may have been replaced meanwhile.
        QMetaObject::invokeMethod(
            this,
            [this, v] {
                if (m_callbacks.onVolumeChanged)
                    m_callbacks.onVolumeChanged(v, true);
            },
            Qt::QueuedConnection);
        return;
    }
    m_callbacks.onVolumeChanged(v, true);
}

void HorizontalVolumeControl::_setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    update();
    if (m_callbacks.onInteractionChanged)
        m_callbacks.onInteractionChanged(pressed);
}

// A hold acts like a press without a pointer: m_pointerDown is not set here, so hovering does not
// steer it. m_heldByController makes sure that a stop ends only an interaction the controller
// began, not a drag by the user.
void HorizontalVolumeControl::_handleControllerChanged()
{
    if (!m_controller)
        return;
    if (m_controller->isHolding() && m_controller->holdTarget()) {
        m_heldByController = true;
        if (m_callbacks.onPressStart)
            m_callbacks.onPressStart();
        _setPressed(true);
        _updateVolumeTarget(*m_controller->holdTarget());
    } else if (m_heldByController) {
        m_heldByController = false;
        _stopInteraction();
    }
}

// ---- Events.

void HorizontalVolumeControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    _handlePointerDown(event->position());
}

void HorizontalVolumeControl::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pointerDown && (event->buttons() & Qt::LeftButton))
        _handlePointerMove(event->position());
    event->accept();
}

void HorizontalVolumeControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    _handlePointerUp(event->position());
}

void HorizontalVolumeControl::wheelEvent(QWheelEvent *event)
{
    // Qt gives 120 per notch, so 240 is 2 steps; sideways steps are reversed right to left, as the
    // track is.
    const int steps = event->angleDelta().y() / 120 + (layoutDirection() == Qt::RightToLeft ? -1 : 1) * event->angleDelta().x() / 120;
    if (steps == 0 || m_pointerDown) {
        event->accept();
        return;
    }
    event->accept();
    const qint64 now = _nowNs();
    // A run of wheel notches is one gesture: the refusal message is shown once for it.
    if (now - m_lastWheelNs > 400000000LL && m_callbacks.onPressStart)
        m_callbacks.onPressStart();
    // Noted before the permission check, so a refused run of notches also counts as one gesture as
    // long as the gaps stay within 400 ms.
    m_lastWheelNs = now;
    if (!_canChange())
        return;
    _stopRamp();
    _clearPressPreview();
    // Rounds first, so notches land on whole values: -30.4 and one step up gives -29. The wheel
    // jumps both ways, without a ramp.
    const double next = _clamp(std::round(currentDisplayVolume()) + steps);
    if (std::abs(next - currentDisplayVolume()) < 1e-9)
        return;
    _setDisplayVolume(next);
}

void HorizontalVolumeControl::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void HorizontalVolumeControl::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void HorizontalVolumeControl::hideEvent(QHideEvent *event)
{
    if (m_pointerDown || m_pressed)
        _stopInteraction();
    QWidget::hideEvent(event);
}

void HorizontalVolumeControl::resizeEvent(QResizeEvent *event)
{
    FrameScope frame;
    QWidget::resizeEvent(event);
}

void HorizontalVolumeControl::paintEvent(QPaintEvent *)
{
    FrameScope frame;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const Style &s = m_style;

    if (!s.leading.isNull()) {
        const QSize size = s.leadingSize;
        const double x = rtl ? width() - size.width() : 0;
        const QRectF box(x, (height() - size.height()) / 2.0, size.width(), size.height());
        painter.drawPixmap(box, s.leading, QRectF(QPointF(0, 0), QSizeF(s.leading.size())));
    }
    if (s.labelWidth > 0) {
        painter.setFont(s.labelFont);
        painter.setPen(s.labelColor);
        const double x = rtl ? 0 : width() - s.labelWidth;
        painter.drawText(QRectF(x, 0, s.labelWidth, height()), Qt::AlignVCenter | (Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight)),
                         leftToRightRun(labelText()));
    }

    const QRectF area = trackArea();
    const double w = area.width();
    if (w <= 0)
        return;
    const double thickness = m_pressed ? s.pressedTrackHeight : s.trackHeight;
    const QRectF bar(area.left(), area.center().y() - thickness / 2.0, w, thickness);
    const double radius = thickness / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(s.inactiveColor);
    painter.drawRoundedRect(bar, radius, radius);

    auto span = [&](double from, double to) {
        // A segment of the bar from..to (widths from the leading end), mirrored right to left.
        const double a = rtl ? area.right() - to : area.left() + from;
        return QRectF(a, bar.top(), std::max(0.0, to - from), bar.height());
    };
    QPainterPath clip;
    clip.addRoundedRect(bar, radius, radius);
    painter.save();
    // The fills are plain rectangles; the clip gives them the bar's round ends, and restore()
    // lifts it before the thumb is drawn.
    painter.setClipPath(clip);
    const double shown = currentDisplayVolume();
    const double fill = _calculateVisualFillWidth(shown, w);
    // At the scale maximum the two can differ: with inset 16 the fill covers all 300 px while the
    // thumb's centre and the preview's start stay at 284.
    const double fillForPreview = _calculateFillWidth(shown, w);
    painter.setBrush(s.activeColor);
    painter.drawRect(span(0, fill));
    double previewEnd = fillForPreview;
    double previewOpacity = 0;
    if (m_pressPreview) {
        previewEnd = _calculateVisualFillWidth(*m_pressPreview, w);
        previewOpacity = 1;
    } else if (m_dismissingPreview && m_dismissStartNs) {
        // Halfway through the fade t is 0.875: a preview that ended at 217 over a fill at 150 has
        // drawn back to about 158, with its opacity down to 0.016, so it is gone from sight well
        // before the end.
        const double t = easeOutCubic(double(_nowNs() - *m_dismissStartNs) / (kDismissMs * 1e6));
        const double from = _calculateVisualFillWidth(*m_dismissingPreview, w);
        previewEnd = from + (fillForPreview - from) * t;
        previewOpacity = std::clamp(1.0 - easeOut(t), 0.0, 1.0);
    }
    if (previewEnd - fillForPreview > 1 && previewOpacity > 0) {
        painter.setOpacity(previewOpacity);
        painter.setBrush(s.previewColor);
        painter.drawRect(span(fillForPreview, previewEnd));
        painter.setOpacity(1);
    }
    painter.restore();

    // The thumb shows under the pointer and while the control is in use.
    if (m_hovered || m_pressed || m_rampTarget) {
        const double cx = rtl ? area.right() - fillForPreview : area.left() + fillForPreview;
        painter.setBrush(s.thumbColor);
        painter.drawEllipse(QPointF(cx, area.center().y()), s.thumbRadius, s.thumbRadius);
    }
}

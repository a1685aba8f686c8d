/*
 * Turns taps, long presses and keys on two step buttons, and the gestures of the slider under
 * them, into the caller's callbacks, and paints the icon and text beside them. A press on a button
 * starts a fast poll; _tick() compares the clock with the press time and goes over to repeating or
 * to a hold, and the ways of losing the press meet in _cancelPress(). A hold on plus goes through
 * the controller, which the slider listens to. The bar keeps range, scale and label and pushes
 * them down through applyStyle() and relayout(), so a change to one of them has to end in one of
 * those calls. The route indicator stands apart: it picks a picture for an output and runs one
 * action on a tap.
 */
#include "kit/widgets/player/home_audio_stream_volume_bar.h"

#include "generated/l10n/app_localizations.h"
#include "kit/theme/pixel_font.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/focus_frame.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QStyleHints>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPollMs = 10;
const QColor kFill = QColor::fromRgba(0xFF2F75F6);
const QColor kBar = QColor::fromRgba(0xFF444956);
const QColor kThumb = QColor::fromRgba(0xFFF7F7F7);
const QColor kPreview = QColor::fromRgba(0xFF76A3FF);
const QString kSpeakerIcon = QStringLiteral("assets/images/icon_yinliang.png");
const QString kVolumeIcon = QStringLiteral("assets/images/svg/icon_player_volume.svg");

qint64 steadyMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

} // namespace

// ---- Step button.

_HomeVolumeStepButton::_HomeVolumeStepButton(Glyph glyph, const QString &tooltip, QWidget *parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_longPressMs(QGuiApplication::styleHints()->mousePressAndHoldInterval())
    , m_poll(new QTimer(this))
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    m_poll->setInterval(kPollMs);
    connect(m_poll, &QTimer::timeout, this, &_HomeVolumeStepButton::_tick);
    // Loss of the whole application is heard here, loss of the window alone in eventFilter(); the
    // button as context object drops this connection when it is destroyed.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            _cancelPress();
    });
    setScale(1);
}

_HomeVolumeStepButton::~_HomeVolumeStepButton()
{
    m_poll->stop();
}

qint64 _HomeVolumeStepButton::_nowMs() const
{
    return m_clock ? m_clock() : steadyMs();
}

void _HomeVolumeStepButton::setScale(double k)
{
    m_k = k;
    setFixedSize(int(std::lround(40 * k)), int(std::lround(32 * k)));
    update();
}

// Run at each press, since the button may sit in another top-level window by then; the filter
// moves along, so one window is watched at a time.
void _HomeVolumeStepButton::_watchWindow()
{
    QWidget *w = window();
    if (w == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = w;
    if (w && w != this)
        w->installEventFilter(this);
}

// Works in stages: waits for the long-press delay, switches once to repeating or to a hold, then
// sends the steps that are due. A hold given to onHoldStart has no repeat start time, so no steps
// are sent, but the poll goes on so that a pointer taken by another widget is still noticed.
void _HomeVolumeStepButton::_tick()
{
    if (!m_pressed && !m_repeatStartMs) {
        m_poll->stop();
        return;
    }
    // A popup or another widget took the pointer: its release will never reach this button.
    if (QWidget *grabber = QWidget::mouseGrabber(); grabber && grabber != this) {
        _cancelPress();
        return;
    }
    const qint64 now = _nowMs();
    if (m_pressed && !m_longPress && now - m_pressStartMs >= m_longPressMs) {
        _startRepeating();
        return;
    }
    if (!m_repeatStartMs)
        return;
    // Due steps are counted from the start of the repeat: 400 ms in, 400 / 180 gives 2, so a late
    // first tick sends both. The loop tests the start time again because onStep may end the press,
    // for example by disabling the button.
    const qint64 due = (now - *m_repeatStartMs) / kRepeatIntervalMs;
    while (m_repeatStartMs && m_stepsSent < due) {
        ++m_stepsSent;
        if (onStep)
            onStep();
    }
}

// Without onHoldStart the first step comes at the moment the press turns long, and the next ones
// 180 ms, 360 ms and so on after it.
void _HomeVolumeStepButton::_startRepeating()
{
    m_longPress = true;
    m_holding = true;
    if (onHoldStart) {
        onHoldStart();
        return;
    }
    if (onStep)
        onStep();
    m_repeatStartMs = _nowMs();
    m_stepsSent = 0;
    if (!m_poll->isActive())
        m_poll->start();
}

void _HomeVolumeStepButton::_stopRepeating()
{
    m_repeatStartMs.reset();
    m_stepsSent = 0;
    // The flag is cleared before onHoldEnd runs, so one hold gets one end even if the callback
    // leads back here.
    if (m_holding) {
        m_holding = false;
        if (onHoldEnd)
            onHoldEnd();
    }
}

// Ends the press without a step. It may be called with no press on, since _stopRepeating() reports
// an end only if a hold was running.
void _HomeVolumeStepButton::_cancelPress()
{
    m_pressed = false;
    m_poll->stop();
    _stopRepeating();
    update();
}

void _HomeVolumeStepButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    m_longPress = false;
    // Closes whatever an earlier press left running, so its hold gets an end before the new press
    // time is taken.
    _stopRepeating();
    _watchWindow();
    m_pressed = true;
    m_pressStartMs = _nowMs();
    m_poll->start();
    update();
}

void _HomeVolumeStepButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // Sliding off the button before the release gives no step, and a press already cancelled never
    // gets here because m_pressed is false.
    const bool tap = !m_longPress && rect().contains(event->position().toPoint());
    _cancelPress();
    // The tap that ends a long press is swallowed.
    if (tap && onStep)
        onStep();
}

// Keys step at once and have no long press; a key held down steps at the keyboard's repeat rate,
// as repeated key events are not told apart.
void _HomeVolumeStepButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (onStep)
            onStep();
        return;
    }
    QWidget::keyPressEvent(event);
}

void _HomeVolumeStepButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void _HomeVolumeStepButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void _HomeVolumeStepButton::hideEvent(QHideEvent *event)
{
    _cancelPress();
    QWidget::hideEvent(event);
}

void _HomeVolumeStepButton::changeEvent(QEvent *event)
{
    // A disabled widget gets no mouse events, so the release would be missed and the repeat would
    // run on.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        _cancelPress();
    QWidget::changeEvent(event);
}

bool _HomeVolumeStepButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide))
        _cancelPress();
    return QWidget::eventFilter(watched, event);
}

void _HomeVolumeStepButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    if (m_pressed || m_hovered || FocusFrame::shows(this)) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, m_pressed ? 56 : 30));
        p.drawEllipse(c, 16 * m_k, 16 * m_k);
    }
    // The glyph: a 24k icon box with a stroke of 2k, white.
    const double half = 6.5 * m_k;
    QPen pen(Qt::white, 2 * m_k, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(c + QPointF(-half, 0), c + QPointF(half, 0));
    if (m_glyph == Glyph::plus)
        p.drawLine(c + QPointF(0, -half), c + QPointF(0, half));
}

// ---- Bar.

HomeAudioStreamVolumeBar::HomeAudioStreamVolumeBar(QWidget *parent)
    : QWidget(parent)
    , m_controller(new HorizontalVolumeControlController(this))
    , m_control(new HorizontalVolumeControl(this))
    , m_minus(new _HomeVolumeStepButton(_HomeVolumeStepButton::Glyph::minus, S::of(this).homeDecreaseVolume(), m_control))
    , m_plus(new _HomeVolumeStepButton(_HomeVolumeStepButton::Glyph::plus, S::of(this).homeIncreaseVolume(), m_control))
{
    // The buttons are children of the slider and lie over its ends, so m_control must be declared,
    // and so built, before them.
    setObjectName(QStringLiteral("home-audio-stream-volume-bar"));
    m_control->setObjectName(QStringLiteral("home-audio-stream-volume-control"));
    m_minus->setObjectName(QStringLiteral("home-volume-decrease"));
    m_plus->setObjectName(QStringLiteral("home-volume-increase"));
    m_control->setController(m_controller);
    m_minus->onStep = [this] {
        if (m_callbacks.onDecrease)
            m_callbacks.onDecrease();
    };
    m_plus->onStep = [this] {
        if (m_callbacks.onIncrease)
            m_callbacks.onIncrease();
    };
    // Only plus hands its hold on: the controller makes the slider ramp up to m_max. Minus has no
    // hold callbacks, so a long press on it repeats single decrease steps.
    m_plus->onHoldStart = [this] { m_controller->startHold(m_max); };
    m_plus->onHoldEnd = [this] { m_controller->stopHold(); };
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    applyStyle();
}

void HomeAudioStreamVolumeBar::setCallbacks(Callbacks callbacks)
{
    m_callbacks = std::move(callbacks);
    HorizontalVolumeControl::Callbacks c;
    c.canChangeVolume = [this] { return !m_callbacks.canChangeVolume || m_callbacks.canChangeVolume(); };
    c.onPressStart = [this] {
        if (m_callbacks.onPressStart)
            m_callbacks.onPressStart();
    };
    c.onInteractionChanged = [this](bool pressed) {
        if (m_callbacks.onInteractionChanged)
            m_callbacks.onInteractionChanged(pressed);
    };
    c.onVolumeChanged = [this](double v, bool send) {
        if (m_callbacks.onVolumeChanged)
            m_callbacks.onVolumeChanged(v, send);
    };
    m_control->setCallbacks(std::move(c));
}

void HomeAudioStreamVolumeBar::setRange(double minValue, double maxValue, double scaleMaxValue)
{
    if (minValue == m_min && maxValue == m_max && scaleMaxValue == m_scaleMax)
        return;
    m_min = minValue;
    m_max = maxValue;
    m_scaleMax = scaleMaxValue;
    // The style goes first: a hold restarted below is clamped to the slider's own maximum, so with
    // the old style a limit raised from -20 to -10 would still stop at -20.
    applyStyle();
    // A hold in progress follows the new limit.
    if (m_controller->isHolding())
        m_controller->startHold(m_max);
}

void HomeAudioStreamVolumeBar::setValue(double value)
{
    m_control->setValue(value);
}

void HomeAudioStreamVolumeBar::setValueLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    relayout();
    update();
}

void HomeAudioStreamVolumeBar::setGradualRampEnabled(bool enabled)
{
    m_control->setGradualRampEnabled(enabled);
}

void HomeAudioStreamVolumeBar::setShowLeadingIcon(bool show)
{
    m_showIcon = show;
    relayout();
    update();
}

void HomeAudioStreamVolumeBar::setShowValueLabel(bool show)
{
    m_showLabel = show;
    relayout();
    update();
}

void HomeAudioStreamVolumeBar::setScale(double k)
{
    if (k <= 0 || k == m_k)
        return;
    m_k = k;
    applyStyle();
}

void HomeAudioStreamVolumeBar::applyStyle()
{
    const double k = m_k;
    HorizontalVolumeControl::Style s;
    s.minValue = m_min;
    s.maxValue = m_max;
    s.scaleMaxValue = m_scaleMax;
    s.leadingGap = 8;
    // Zero label width tells the slider to draw no text; the bar paints its own in paintEvent().
    s.labelWidth = 0;
    s.labelGap = 0;
    s.trackHeight = 32 * k;
    s.pressedTrackHeight = 32 * k;
    s.height = 32 * k;
    s.thumbRadius = 16 * k;
    // The inset equals the thumb's radius, so the thumb stays within the track: at scale 1 and 300
    // px its centre can run from 16 to 284. The fill still reaches 300 at the scale maximum
    // through the flag below.
    s.thumbEdgeInset = 16 * k;
    s.fillWholeTrackAtScaleMax = true;
    s.activeColor = kFill;
    s.inactiveColor = kBar;
    s.thumbColor = kThumb;
    s.previewColor = kPreview;
    m_control->setStyle(s);
    m_minus->setScale(k);
    m_plus->setScale(k);
    setFixedHeight(int(std::ceil(32 * k)));
    relayout();
    updateGeometry();
}

QSize HomeAudioStreamVolumeBar::sizeHint() const
{
    return QSize(int(300 * m_k), int(std::ceil(32 * m_k)));
}

QFont HomeAudioStreamVolumeBar::labelFont() const
{
    QFont f = pixelFont(font(), std::max(1, int(std::lround(16 * m_k))), QFont::DemiBold);
    return f;
}

double HomeAudioStreamVolumeBar::labelWidth() const
{
    // At least 46k, and wide enough for the longest volume text, so the bar does not jump.
    const QFontMetricsF metrics(labelFont());
    const double widest = std::max(metrics.horizontalAdvance(QStringLiteral("-64 dB")), metrics.horizontalAdvance(m_label));
    // At scale 1 a text 30 px wide gets the minimum of 46, and one 50.3 px wide gets 51 + 1 = 52.
    // relayout() and paintEvent() both use this width, so the room left and the box drawn agree.
    return std::max(46 * m_k, std::ceil(widest) + 1);
}

// At scale 1 and width 400, with the icon and a 46 px label, 34 on the left and 54 on the right
// leave 312 for the slider at x = 34, or at x = 54 right to left.
void HomeAudioStreamVolumeBar::relayout()
{
    const double k = m_k;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double left = m_showIcon ? 24 * k + 10 * k : 0;
    double right = m_showLabel ? 8 * k + labelWidth() : 0;
    if (rtl)
        std::swap(left, right);
    const int x = int(std::lround(left));
    const int w = std::max(0, width() - x - int(std::lround(right)));
    m_control->setGeometry(x, (height() - m_control->height()) / 2, w, m_control->height());
    // Minus over the low end, plus over the high end, as the track runs.
    _HomeVolumeStepButton *leading = rtl ? m_plus : m_minus;
    _HomeVolumeStepButton *trailing = rtl ? m_minus : m_plus;
    leading->move(0, (m_control->height() - leading->height()) / 2);
    trailing->move(w - trailing->width(), (m_control->height() - trailing->height()) / 2);
}

void HomeAudioStreamVolumeBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void HomeAudioStreamVolumeBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        relayout();
    QWidget::changeEvent(event);
}

void HomeAudioStreamVolumeBar::paintEvent(QPaintEvent *)
{
    ++m_paints;
    if (!m_showIcon && !m_showLabel)
        return;
    // While the scope lives, volume reports from the slider are queued rather than run in the
    // middle of painting.
    HorizontalVolumeControl::FrameScope frame;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double k = m_k;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (m_showIcon) {
        const double size = 24 * k;
        const QRectF box(rtl ? width() - size : 0, (height() - size) / 2, size, size);
        p.drawPixmap(box.topLeft(), AppAssets::pixmap(kSpeakerIcon, box.size().toSize(), devicePixelRatioF(), Qt::white));
    }
    if (m_showLabel) {
        p.setFont(labelFont());
        p.setPen(Qt::white);
        const double w = labelWidth();
        const QRectF box(rtl ? 0 : width() - w, 0, w, height());
        // A level reads "-64 dB" in every language: the figure and its unit keep their order, and
        // the alignment below is already the visual one.
        p.setLayoutDirection(Qt::LeftToRight);
        p.drawText(box, Qt::AlignVCenter | (Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight)),
                   p.fontMetrics().elidedText(m_label, Qt::ElideRight, int(w)));
        p.setLayoutDirection(layoutDirection());
    }
}

// ---- Route indicator.

HomeAudioRouteIndicator::HomeAudioRouteIndicator(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("home-audio-route-indicator"));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

void HomeAudioRouteIndicator::setRoute(const std::optional<QString> &asset, bool outputKnown)
{
    if (asset == m_asset && outputKnown == m_outputKnown)
        return;
    m_asset = asset;
    m_outputKnown = outputKnown;
    // The size depends on the picture, so a change between wide and narrow resizes the widget: 43
    // x 28 or 28 x 28 with the 2 px border.
    setFixedSize(sizeHint());
    update();
}

QSize HomeAudioRouteIndicator::iconSize() const
{
    if (!m_asset)
        return QSize(24, 24);
    // The width follows from the asset's name, so a wide picture whose name has neither part gets
    // the 24 x 24 box.
    const bool wide = m_asset->contains(QLatin1String("local")) || m_asset->contains(QLatin1String("xlr_rca"));
    return QSize(wide ? 39 : 24, 24);
}

QSize HomeAudioRouteIndicator::sizeHint() const
{
    const QSize icon = iconSize();
    return QSize(icon.width() + 4, icon.height() + 4);
}

QColor HomeAudioRouteIndicator::tint() const
{
    // White on the dark themes; on the light page of the white theme the theme's text colour.
    const ThemePalette palette = ThemePalette::of(this);
    return palette.isWhite ? palette.primaryText : QColor(Qt::white);
}

QPixmap HomeAudioRouteIndicator::routePixmap() const
{
    if (!m_asset)
        return QPixmap();
    return AppAssets::pixmap(*m_asset, iconSize(), devicePixelRatioF(), tint());
}

// A route whose picture comes back null falls back to the volume icon, as does a known output
// without an asset; only no asset and an unknown output shows nothing. paintEvent() makes the same
// choice on its own, so change both together.
HomeAudioRouteIndicator::Shows HomeAudioRouteIndicator::shows() const
{
    if (m_asset)
        return routePixmap().isNull() ? Shows::volumeIcon : Shows::routePicture;
    return m_outputKnown ? Shows::volumeIcon : Shows::nothing;
}

void HomeAudioRouteIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_hovered || FocusFrame::shows(this)) {
        p.setPen(Qt::NoPen);
        p.setBrush(ThemePalette::of(this).isWhite ? QColor(0, 0, 0, 20) : QColor(255, 255, 255, 28));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    const QSize icon = iconSize();
    const QRectF box((width() - icon.width()) / 2.0, (height() - icon.height()) / 2.0, icon.width(), icon.height());
    QPixmap pixmap = routePixmap();
    if (pixmap.isNull() && (m_asset || m_outputKnown)) {
        const QRectF small(box.center().x() - 10, box.center().y() - 10, 20, 20);
        p.drawPixmap(small.topLeft(), AppAssets::pixmap(kVolumeIcon, QSize(20, 20), devicePixelRatioF(), tint()));
        return;
    }
    if (!pixmap.isNull())
        p.drawPixmap(box.topLeft(), pixmap);
}

void HomeAudioRouteIndicator::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the icon is no tap, so a press can be taken back by sliding off.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

void HomeAudioRouteIndicator::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && m_onTap)
        return m_onTap();
    QWidget::keyPressEvent(event);
}

void HomeAudioRouteIndicator::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void HomeAudioRouteIndicator::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

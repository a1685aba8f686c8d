/*
 * Shows the device volume in a pill that slides out from behind a round toggle, and turns bar and
 * step input into volume updates. Data flows one way: a provider's changed signal runs
 * syncFromProviders, which derives a fresh HomeVolumeState and fills the label and bar. User input
 * passes through _canAdjustHomeVolume and _updateHomeDeviceVolume to the settings provider and
 * does not touch the label here. Separately, setExpanded drives an animation whose value relayout
 * turns into the geometry, mask and shape signal.
 */
#include "screens/shell/home_volume_control.h"

#include "kit/navigation/animation_controller.h"
#include "core/utils/volume_display_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/theme/pixel_font.h"
#include "screens/shell/bottom_chrome_tab_icons.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/player/home_audio_stream_volume_bar.h"
#include "kit/widgets/player/player_volume_rules.h"
#include "providers/device_settings_provider.h"
#include "providers/volume_slider_settings_provider.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr QRgb kPanelColor = 0xE61C1D21;

// Absent, non-numeric, infinite and NaN text all become 0, so the later arithmetic and clamping
// see a finite number: " -24.5 " gives -24.5 and "abc" gives 0.
double numberOr0(const std::optional<QString> &text)
{
    if (!text)
        return 0;
    bool ok = false;
    const double v = text->trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

// The round toggle with a chevron that points where the panel goes: towards the trailing edge
// when expanded, towards the leading edge when collapsed. Collapsed it also carries the volume
// mark, so the round button says what it opens.
class ToggleButton : public QWidget {
public:
    std::function<void()> onTap;
    bool expanded = false;

    explicit ToggleButton(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("home-volume-toggle"));
        setFixedSize(HomeVolumeControl::kToggleSize, HomeVolumeControl::kToggleSize);
        setCursor(Qt::PointingHandCursor);
        // Reached with the Tab key, while a click leaves the focus where it was.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // fromRgba keeps the alpha byte E6 (230 of 255); the plain QColor(QRgb) constructor would
        // drop it and paint the disc opaque.
        p.setBrush(QColor::fromRgba(kPanelColor));
        // Inset by one pixel so the smoothed edge is not cut off by the widget's border.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        QPen pen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // +1 points right, -1 left.
        const double d = (expanded ? 1 : -1) * (rtl ? -1 : 1);
        QPointF c = QRectF(rect()).center();
        double half = 3.5;
        if (!expanded) {
            // The chevron on the side it opens to, the volume mark beside it.
            const QSize mark(16, 16);
            // Collapsed in a left-to-right layout d is -1 and the centre is (22, 22): the mark is
            // centred at x 26 and covers 18 to 34, while the chevron moves to x 12 and covers 9.5
            // to 14.5, so the two do not touch.
            const QPointF markCentre = c + QPointF(-d * 4, 0);
            p.drawPixmap(QRectF(markCentre - QPointF(mark.width() / 2.0, mark.height() / 2.0), QSizeF(mark)).toRect(),
                         BottomChromeTabIcons::pixmap(QLatin1String(BottomChromeTabIcons::kVolumeIcon), mark, devicePixelRatioF(), Qt::white));
            c += QPointF(d * 10, 0);
            half = 2.5;
            pen.setWidthF(2.0);
            // The painter keeps its own copy of the pen, so the thinner width counts only after
            // setting it again.
            p.setPen(pen);
        }
        QPainterPath chevron;
        chevron.moveTo(c + QPointF(-half * d, -2 * half + 0.5));
        chevron.lineTo(c + QPointF(half * d, 0));
        chevron.lineTo(c + QPointF(-half * d, 2 * half - 0.5));
        // The disc's brush is still set here and would fill the open chevron as a triangle.
        p.setBrush(Qt::NoBrush);
        p.drawPath(chevron);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acting on release inside the button lets the user cancel a press by sliding off it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && onTap)
            return onTap();
        // Other keys go to the base class, which leaves them unaccepted for the parent to handle.
        QWidget::keyPressEvent(event);
    }
};

class Panel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(kPanelColor));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
};

} // namespace

// Takes one consistent snapshot of the provider. The order matters: the scale flag and the limit
// feed shownLimit, and the scale's ends must be set before shownValue is clamped to them.
HomeVolumeState HomeVolumeState::from(const DeviceSettingsProvider &settings)
{
    HomeVolumeState s;
    s.rawScale = settings.usesRawVolumeScale();
    const std::optional<QString> current = settings.currentVolume();
    // Depends on text being present, not on its value, so a reported "0" counts as known while
    // blank text does not.
    s.known = current && !current->trimmed().isEmpty();
    s.rawVolume = numberOr0(current);
    s.limitDb = numberOr0(settings.maxVolumeLimit());
    // The limit is held in dB on either scale, hence a different conversion from the one for the
    // current volume.
    s.shownLimit = VolumeDisplayUtils::displayValueFromDbValue(s.rawScale, s.limitDb);
    s.scaleMin = s.rawScale ? 0 : -64;
    s.scaleMax = s.rawScale ? 64 : 0;
    // With a shown limit of -20 on the -64 to 0 scale, -10 becomes -20 and -70 becomes -64. The
    // inner max keeps the upper bound from falling below the lower one, which std::clamp does not
    // allow.
    s.shownValue = std::clamp(VolumeDisplayUtils::displayValueFromRawVolume(s.rawScale, s.rawVolume), s.scaleMin,
                              std::max(s.scaleMin, s.shownLimit));
    return s;
}

// The control.

HomeVolumeControl::HomeVolumeControl(DeviceSettingsProvider *settings, VolumeSliderSettingsProvider *slider, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_slider(slider)
    , m_expansion(new AnimationController(kExpandDurationMs, kExpandDurationMs, this))
    , m_panel(new Panel(this))
    , m_content(new QWidget(m_panel))
    , m_icon(new QLabel(m_content))
    , m_label(new QLabel(m_content))
    , m_bar(new HomeAudioStreamVolumeBar(m_content))
    , m_toggle(new ToggleButton(this))
{
    // The children are created in the header's member order, so m_panel exists before m_content
    // takes it as parent, and m_content before the icon, label and bar.
    setObjectName(QStringLiteral("home-volume-control"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_label->setObjectName(QStringLiteral("home-volume-label"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    // "-24 dB" reads left to right in every language.
    m_label->setLayoutDirection(Qt::LeftToRight);
    setPixelFont(m_label, 11, QFont::DemiBold);
    setTextColour(m_label, Qt::white);
    m_icon->setAlignment(Qt::AlignCenter);

    auto *row = new QHBoxLayout(m_content);
    // The right margin keeps the row clear of the toggle, which lies over the panel's end: 44 + 6
    // = 50 pixels. relayout swaps the margins for right-to-left.
    row->setContentsMargins(16, 4, kToggleSize + 6, 4);
    row->setSpacing(10);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(m_icon);
    column->addWidget(m_label);
    row->addLayout(column);
    row->addWidget(m_bar, 1);

    auto *toggle = static_cast<ToggleButton *>(m_toggle);
    toggle->onTap = [this] { setExpanded(!m_expanded); };
    // The bar draws neither icon nor text: the control shows its own beside it.
    m_bar->setShowLeadingIcon(false);
    m_bar->setShowValueLabel(false);
    m_bar->setScale(1);
    HomeAudioStreamVolumeBar::Callbacks callbacks;
    callbacks.canChangeVolume = [this] { return _canAdjustHomeVolume(); };
    // A new press is a new interaction, so a refusal may show its message again.
    callbacks.onPressStart = [this] { clearRefusalGuard(); };
    callbacks.onVolumeChanged = [this](double v, bool send) { _updateHomeDeviceVolume(v, send); };
    callbacks.onDecrease = [this] { _stepHomeVolume(-1); };
    callbacks.onIncrease = [this] { _stepHomeVolume(1); };
    m_bar->setCallbacks(std::move(callbacks));

    connect(m_expansion, &AnimationController::valueChanged, this, &HomeVolumeControl::relayout);
    if (m_settings)
        connect(m_settings, &DeviceSettingsProvider::changed, this, &HomeVolumeControl::syncFromProviders);
    if (m_slider)
        connect(m_slider, &VolumeSliderSettingsProvider::changed, this, &HomeVolumeControl::syncFromProviders);
    // m_expanded is already false, so this call sets the tooltip and mouse handling but skips its
    // own sync; the explicit one below fills the label and bar.
    setExpanded(false);
    syncFromProviders();
}

// Records the target state at once, while the geometry follows through the animation's
// valueChanged signal and relayout. isExpanded can therefore be true while the panel is still
// sliding out.
void HomeVolumeControl::setExpanded(bool expanded)
{
    const bool changed = expanded != m_expanded;
    m_expanded = expanded;
    auto *toggle = static_cast<ToggleButton *>(m_toggle);
    toggle->expanded = expanded;
    toggle->setToolTip(expanded ? S::of(this).lessMore() : S::of(this).expand());
    toggle->setAccessibleName(toggle->toolTip());
    toggle->update();
    // While collapsing, the content is still partly visible; this stops it from taking clicks
    // during the slide.
    m_content->setAttribute(Qt::WA_TransparentForMouseEvents, !expanded);
    m_expansion->animateTo(expanded ? 1.0 : 0.0, kExpandDurationMs, QEasingCurve::InOutCubic);
    if (changed) {
        // Re-expanding shows the volume as it is now.
        syncFromProviders();
    }
}

// Without a settings provider, or after it is destroyed, the default state applies: not known, on
// the -64 to 0 scale.
HomeVolumeState HomeVolumeControl::state() const
{
    return m_settings ? HomeVolumeState::from(*m_settings) : HomeVolumeState{};
}

QString HomeVolumeControl::labelText() const
{
    return m_label->text();
}

// Truncates towards zero for display only: -24.7 is shown as -24 while the state keeps the
// fraction.
QString HomeVolumeControl::_formatHomeVolumeLabel(const HomeVolumeState &state)
{
    return VolumeDisplayUtils::formatDisplayValue(state.rawScale,
                                                  state.known ? std::optional<double>(std::trunc(state.shownValue)) : std::nullopt);
}

// Pulls everything afresh from the providers, so it can run at any time and repeated calls do no
// harm.
void HomeVolumeControl::syncFromProviders()
{
    const HomeVolumeState s = state();
    m_label->setText(_formatHomeVolumeLabel(s));
    // The bar gets both the device's limit and the end of the scale, since the reachable range can
    // stop short of the full one. The max mirrors the clamp in HomeVolumeState::from.
    m_bar->setRange(s.scaleMin, std::max(s.scaleMin, s.shownLimit), s.scaleMax);
    m_bar->setValue(s.shownValue);
    m_bar->setValueLabel(m_label->text());
    m_bar->setEnabled(s.known);
    // Without a slider settings provider the gradual ramp stays on.
    m_bar->setGradualRampEnabled(!m_slider || m_slider->enableGradualVolumeSliding());
    m_icon->setPixmap(BottomChromeTabIcons::pixmap(QLatin1String(BottomChromeTabIcons::kVolumeIcon), QSize(18, 18),
                                                   devicePixelRatioF(), Qt::white));
}

// Asks the provider before a change. A refusal returns false every time, but the guard limits the
// toast and the signal to the first one until clearRefusalGuard runs, so a long drag does not
// stack up messages.
bool HomeVolumeControl::_canAdjustHomeVolume()
{
    if (!m_settings)
        return false;
    const std::optional<QString> refusal =
        volumeRefusalText(m_settings->checkCanAdjustVolumeSync(), S::of(this).dataNotReady(), S::of(this).volumeAdjustNotAllowed());
    if (!refusal)
        return true;
    if (!m_refusalShown) {
        m_refusalShown = true;
        ToastUtils::show(this, *refusal, 2000);
        Q_EMIT refusalShown(*refusal);
    }
    return false;
}

void HomeVolumeControl::_stepHomeVolume(int step)
{
    // Each step counts as its own interaction, so its refusal is shown even if the previous step's
    // was.
    clearRefusalGuard();
    if (!_canAdjustHomeVolume())
        return;
    const HomeVolumeState s = state();
    // Steps from the untruncated value: -24.7 goes to -23.7, so the label moves from -24 to -23.
    // At a limit of -20, stepping up from -20 clamps back to -20 and nothing is sent.
    const double next = std::clamp(s.shownValue + step, s.scaleMin, std::max(s.scaleMin, s.shownLimit));
    if (std::abs(next - s.shownValue) >= 0.001)
        _updateHomeDeviceVolume(next, true);
}

// Takes a value on the shown scale and converts it with the scale in use now. The label and bar
// follow when the provider signals a change.
void HomeVolumeControl::_updateHomeDeviceVolume(double shownValue, bool send)
{
    if (!m_settings)
        return;
    const HomeVolumeState s = state();
    m_settings->updateDeviceVolume(send, VolumeDisplayUtils::rawVolumeFromDisplayValue(s.rawScale, shownValue));
}

void HomeVolumeControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}


void HomeVolumeControl::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        relayout();
}

// Places the panel and toggle by hand, since neither is in a layout; it therefore has to run on
// every resize, direction change and animation step.
void HomeVolumeControl::relayout()
{
    const int w = width();
    const double t = m_expansion->value();
    // With a width of 344 and t at 0.5 this is 44 + 0.5 * 300 = 194, so a left-to-right panel
    // starts at x 150 and its content at -150, which keeps the content still at x 0 of the control
    // while the panel's edge moves.
    const int panelWidth = int(std::lround(kToggleSize + t * (w - kToggleSize)));
    const int y = (height() - kToggleSize) / 2;
    // Anchored at the trailing edge (the right, the left in a right-to-left language); the
    // content keeps the full width and is uncovered from that edge.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_panel->setGeometry(rtl ? 0 : w - panelWidth, y, panelWidth, kToggleSize);
    m_content->setGeometry(rtl ? 0 : panelWidth - w, 0, w, kToggleSize);
    // Layout margins are physical sides and are not mirrored by Qt, so the room for the toggle is
    // moved to the left by hand.
    if (QLayout *row = m_content->layout())
        row->setContentsMargins(rtl ? kToggleSize + 6 : 16, 4, rtl ? 16 : kToggleSize + 6, 4);
    // Hidden rather than merely covered when collapsed, so the bar cannot take keyboard focus and
    // visibleShape leaves the panel out.
    m_panel->setVisible(t > 0.001);
    m_toggle->move(rtl ? 0 : w - kToggleSize, y);
    m_toggle->raise();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, panelWidth, kToggleSize), kToggleSize / 2.0, kToggleSize / 2.0);
    // The panel paints round ends itself, but its children are rectangular; the mask cuts them to
    // the same pill.
    m_panel->setMask(QRegion(clip.toFillPolygon().toPolygon()));
    // Sent last, so a listener that calls visibleShape gets the finished geometry and mask.
    Q_EMIT shapeChanged();
}

QRegion HomeVolumeControl::visibleShape() const
{
    QRegion shape(m_toggle->geometry().adjusted(-1, -1, 1, 1), QRegion::Ellipse);
    // isVisibleTo ignores whether the control itself is on screen, so the shape is right before
    // the first show too. The mask is in panel coordinates and has to be moved into the control's.
    if (m_panel->isVisibleTo(this))
        shape += m_panel->mask().translated(m_panel->pos());
    return shape;
}

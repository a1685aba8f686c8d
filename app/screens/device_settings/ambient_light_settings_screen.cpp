/*
 * Builds the page for the player's ambient light and the track widget it uses twice, for hue and
 * for brightness. The page reads the provider's snapshot after its first show; from then on its
 * own fields hold the state, and render() copies them into the widgets. A track move updates a
 * field and schedules a debounced send, a release sends at once, and both end in sendColorLoop(),
 * which keeps one colour command in flight. The switch and mode buttons go through runUpdate(),
 * which shows the new value first and restores the old one on failure. Coroutines recheck the page
 * after each wait, since it may have closed.
 */
#include "screens/device_settings/ambient_light_settings_screen.h"
#include "screens/device_settings/info_card_frame.h"
#include "screens/device_settings/tap_area.h"

#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "screens/device_settings/device_settings_rows.h"
#include "screens/device_settings/settings_switch_row.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/settings_item_switch.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/themed_label.h"
#include "providers/device_settings_provider.h"

#include <QtCore/QPropertyAnimation>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

constexpr int kDebounceMs = 100;
constexpr int kRunEndMs = 300;
constexpr int kFadeMs = 150;
// Track units per wheel notch: degrees on the hue bar, raw steps on the brightness slider, where 5
// of 255 come to about 2 %.
constexpr int kWheelSteps = 5;

// A missing value takes the fallback. The clamp runs on the 64-bit value before it is narrowed, so
// an oversized number ends at the limit instead of wrapping: 300 gives 255 and -5 gives 0. The
// brightness uses it too, as it has the same 0..255 range.
int clampChannel(std::optional<qint64> v, int fallback)
{
    return int(std::clamp<qint64>(v.value_or(fallback), 0, 255));
}

// A mode button: the three share the row equally; the current one is filled with the accent.
class ModeButton : public _TapArea {
public:
    ModeButton(const QString &text, QWidget *parent)
        : _TapArea(parent)
    {
        setText(text);
        setAccessibleName(text);
        setCheckable(true);
        setFixedHeight(36);
        setWashRadius(18, 18);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(isChecked() ? Qt::NoPen : QPen(p.divider, 1));
        painter.setBrush(isChecked() ? p.accent : p.surface);
        // The half-pixel inset centres the 1 px outline on the pixel grid and keeps it inside the
        // widget. A radius of 18 is half the fixed height of 36, which makes the ends full half
        // circles.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
        paintWash(painter);
        painter.setFont(infoPageFont(p, 14, isChecked() ? QFont::Medium : QFont::Normal));
        painter.setPen(isChecked() ? p.onAccent : p.primaryText);
        // The elision width of width() - 12 must match the 6 px margins on both sides, or a long
        // label would be cut off instead of getting its dots.
        painter.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignCenter,
                         painter.fontMetrics().elidedText(text(), Qt::ElideRight, width() - 12));
    }
    // Left empty so that a click does not toggle the checked state. Only render() sets it, from
    // m_mode; with the default behaviour a click on the current mode would uncheck it before
    // _setMode() runs.
    void nextCheckState() override {}
};

// A sun: the small one outlined, the large one filled.
class SunIcon : public QWidget {
public:
    SunIcon(int size, bool filled, QWidget *parent)
        : QWidget(parent)
        , m_filled(filled)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        device_settings_icons::paint(painter, device_settings_icons::Icon::sun, QRectF(rect()), p.iconSecondary);
        if (m_filled) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(p.iconSecondary);
            // The two sizes are radii, 4 units on a 24-unit grid, so the disc scales with the
            // icon: in the 26 px sun the radius is about 4.3 px.
            painter.drawEllipse(QRectF(rect()).center(), width() * 4.0 / 24, height() * 4.0 / 24);
        }
    }

private:
    bool m_filled;
};

} // namespace

// ---- The track.

_AmbientTrack::_AmbientTrack(Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_runEnd(makePageTimer())
{
    setObjectName(kind == Kind::hue ? QStringLiteral("ambientHueBar") : QStringLiteral("ambientBrightnessSlider"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The 4 extra pixels leave 2 above and 2 below the thumb, the room into which paintEvent()
    // draws the focus ring.
    setFixedHeight(kThumb + 4);
    setMinimumWidth(120);
}

QSize _AmbientTrack::sizeHint() const
{
    return QSize(300, kThumb + 4);
}

// Maps the value range onto 0..width - kThumb, so the thumb stays inside the track at both ends:
// hue 180 in a track 300 wide gives 0.5 * 278 = 139. The inner max keeps the upper bound from
// falling below the lower one in a track narrower than the thumb, which std::clamp does not allow.
double _AmbientTrack::thumbLeft(Kind kind, double value, double width)
{
    const double span = kind == Kind::hue ? 360.0 : 255.0;
    return std::clamp(value / span * (width - kThumb), 0.0, std::max(0.0, width - kThumb));
}

double _AmbientTrack::valueAt(Kind kind, double x, double width)
{
    if (width <= 0)
        return 0;
    if (kind == Kind::hue)
        return std::clamp(x, 0.0, width) / width * 360.0;
    // The slider's 255 steps: the thumb's centre follows the pointer.
    const double usable = std::max(1.0, width - kThumb);
    return std::round(std::clamp((x - kThumb / 2.0) / usable, 0.0, 1.0) * 255.0);
}

// The path for values set by the page. It does not emit moved, so render() can call it from within
// a moved handler without starting a loop.
void _AmbientTrack::setValue(double value)
{
    m_value = value;
    update();
}

void _AmbientTrack::setThumbColor(const QColor &color)
{
    m_thumbColor = color;
    update();
}

// The path for user input. The value is stored before the signal goes out, so a slot that reads
// value() already sees the new one.
void _AmbientTrack::moveTo(double value)
{
    m_value = value;
    update();
    Q_EMIT moved(value);
}

// Stops at the ends and does not wrap: hue 358 plus 5 gives 360. Keys and wheel have no release
// event, so the timer supplies the released signal that makes the page send its confirming
// command.
void _AmbientTrack::step(double delta)
{
    const double span = m_kind == Kind::hue ? 360.0 : 255.0;
    moveTo(std::clamp(m_value + delta, 0.0, span));
    QPointer<_AmbientTrack> self(this);
    m_runEnd->start(kRunEndMs, [self] {
        if (self)
            Q_EMIT self->released();
    });
}

void _AmbientTrack::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragging = true;
    setFocus(Qt::MouseFocusReason);
    moveTo(valueAt(m_kind, event->position().x(), width()));
}

void _AmbientTrack::mouseMoveEvent(QMouseEvent *event)
{
    // Moves count only between a left press and its release. Qt keeps sending them to this widget
    // when the pointer leaves it during the drag, and valueAt() clamps those positions.
    if (m_dragging)
        moveTo(valueAt(m_kind, event->position().x(), width()));
}

void _AmbientTrack::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing another button during a drag does not end it, so released() goes out once, for the
    // left button that started it.
    if (!m_dragging || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    Q_EMIT released();
}

void _AmbientTrack::keyPressEvent(QKeyEvent *event)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        const bool up = (event->key() == Qt::Key_Right) != rtl;
        step(up ? 1 : -1);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void _AmbientTrack::wheelEvent(QWheelEvent *event)
{
    // One notch is 120 units, and the integer division drops partial notches: -240 gives -2 and
    // thus a step of -10, while 60 gives 0 and is passed on to the base class, which leaves it for
    // the parent to scroll with.
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0)
        return QWidget::wheelEvent(event);
    step(double(notches * kWheelSteps));
    event->accept();
}

void _AmbientTrack::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double top = (height() - kThumb) / 2.0;
    if (m_kind == Kind::hue) {
        // The spectrum is computed from HSV at evenly spaced stops.
        QLinearGradient g(0, 0, width(), 0);
        // Seven stops lie 60 degrees apart. At full saturation and value each RGB channel changes
        // linearly between them, so the gradient shows the true hues in between as well. The fmod
        // turns the last stop's 1.0 into 0, so both ends are red.
        for (int i = 0; i <= 6; ++i)
            g.setColorAt(i / 6.0, QColor::fromHsvF(std::fmod(i / 6.0, 1.0), 1.0, 1.0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(g);
        painter.drawRoundedRect(QRectF(0, top, width(), kThumb), kThumb / 2.0, kThumb / 2.0);
    } else {
        // The groove is inset by half a thumb on each side and so runs between the two outermost
        // positions of the thumb's centre. The filled part, scaled by the same value, therefore
        // ends under that centre.
        const QRectF track(kThumb / 2.0, height() / 2.0 - 2, width() - kThumb, 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.surface);
        painter.drawRoundedRect(track, 2, 2);
        QRectF filled = track;
        filled.setWidth(track.width() * m_value / 255.0);
        if (layoutDirection() == Qt::RightToLeft)
            filled.moveRight(track.right());
        painter.setBrush(p.accent);
        painter.drawRoundedRect(filled, 2, 2);
    }
    double left = thumbLeft(m_kind, m_value, width());
    if (m_kind == Kind::brightness && layoutDirection() == Qt::RightToLeft)
        left = width() - kThumb - left;
    const QRectF thumb(left, top, kThumb, kThumb);
    painter.setPen(QPen(Qt::white, 2));
    // The hue thumb shows the chosen colour once setThumbColor() has given it one; until then, and
    // on the brightness slider, it takes the accent.
    painter.setBrush(m_kind == Kind::hue && m_thumbColor.isValid() ? m_thumbColor : p.accent);
    painter.drawEllipse(thumb.adjusted(1, 1, -1, -1));
    if (FocusFrame::shows(this)) {
        painter.setPen(QPen(p.accent, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(thumb.adjusted(-2, -2, 2, 2));
    }
}

// ---- The page.

AmbientLightSettingsScreen::AmbientLightSettingsScreen(QWidget *parent)
    : _InfoPage(QStringLiteral("ambientLightSettingsScreen"), S::of(nullptr).ambientLightSettings(), parent)
    , m_debounce(makePageTimer())
{
    const S &s = S::of(this);
    setTitle(s.ambientLightSettings());
    QVBoxLayout *column = content();
    m_spinner = new GifLoadingWidget(45, QColor(), 800, this);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);

    m_card = new _InfoCardFrame(this);
    m_card->setObjectName(QStringLiteral("ambientLightCard"));
    auto *card = new QVBoxLayout(m_card);
    card->setContentsMargins(16, 12, 16, 20);
    card->setSpacing(12);
    QPointer<AmbientLightSettingsScreen> self(this);
    m_power = new _SettingsSwitchRow(s.ambientLightPower(), [self](bool v) {
        if (self)
            self->_setEnabled(v);
    }, m_card);
    m_power->setObjectName(QStringLiteral("ambientLightPower"));
    card->addWidget(m_power);

    m_group = new QWidget(m_card);
    m_group->setObjectName(QStringLiteral("ambientLightGroup"));
    auto *group = new QVBoxLayout(m_group);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(12);
    group->addWidget(new ThemedLabel(s.ambientLightMode(), ThemedLabel::Role::secondary, m_group));
    auto *modes = new QHBoxLayout;
    modes->setSpacing(10);
    // Default, Breathing, Rotate: modes 0, 2 and 1.
    const std::pair<QString, int> modeSpecs[] = {{s.ambientLightModeDefault(), 0}, {s.ambientLightModeBreath(), 2}, {s.ambientLightModeRotate(), 1}};
    // The slots exist before the loop because the buttons are made in display order but stored
    // under their mode number. render() and modeButton() rely on the index being the mode.
    m_modeButtons = {nullptr, nullptr, nullptr};
    for (const auto &[label, mode] : modeSpecs) {
        auto *button = new ModeButton(label, m_group);
        button->setObjectName(QStringLiteral("ambientMode") + QString::number(mode));
        // The init-capture copies the value out of the structured binding, which a plain capture
        // cannot take in C++17.
        connect(button, &QAbstractButton::clicked, this, [this, mode = mode] { _setMode(mode); });
        modes->addWidget(button, 1);
        m_modeButtons[mode] = button;
    }
    group->addLayout(modes);
    group->addSpacing(4);
    group->addWidget(new ThemedLabel(s.ambientLightColorSettings(), ThemedLabel::Role::secondary, m_group));
    m_hueBar = new _AmbientTrack(_AmbientTrack::Kind::hue, m_group);
    group->addWidget(m_hueBar);
    group->addSpacing(4);
    auto *brightnessHead = new QHBoxLayout;
    brightnessHead->addWidget(new ThemedLabel(s.ambientLightBrightnessSettings(), ThemedLabel::Role::secondary, m_group), 1);
    m_percent = new ThemedLabel(QString(), ThemedLabel::Role::primary, m_group);
    m_percent->setObjectName(QStringLiteral("ambientBrightnessPercent"));
    brightnessHead->addWidget(m_percent);
    group->addLayout(brightnessHead);
    auto *sliderRow = new QHBoxLayout;
    sliderRow->setSpacing(10);
    sliderRow->addWidget(new SunIcon(16, false, m_group), 0, Qt::AlignVCenter);
    m_brightnessBar = new _AmbientTrack(_AmbientTrack::Kind::brightness, m_group);
    sliderRow->addWidget(m_brightnessBar, 1);
    sliderRow->addWidget(new SunIcon(26, true, m_group), 0, Qt::AlignVCenter);
    group->addLayout(sliderRow);
    card->addWidget(m_group);
    column->addWidget(m_card);
    column->addStretch(1);

    m_groupEffect = new QGraphicsOpacityEffect(m_group);
    m_groupEffect->setOpacity(1.0);
    m_group->setGraphicsEffect(m_groupEffect);
    // The card dims while busy: its two parts carry the factor, as effects do not nest well.
    m_cardEffect = new QGraphicsOpacityEffect(m_power);
    m_cardEffect->setOpacity(1.0);
    m_power->setGraphicsEffect(m_cardEffect);

    // The field changes first, so that render() and the later send both work from the new hue; the
    // percent text and the thumb colour then match what goes out.
    connect(m_hueBar, &_AmbientTrack::moved, this, [this](double v) {
        m_hue = v;
        render();
        _scheduleColorUpdate();
    });
    connect(m_brightnessBar, &_AmbientTrack::moved, this, [this](double v) {
        m_brightness = std::round(v);
        render();
        _scheduleColorUpdate();
    });
    connect(m_hueBar, &_AmbientTrack::released, this, [this] { _sendColor(true); });
    connect(m_brightnessBar, &_AmbientTrack::released, this, [this] { _sendColor(true); });
    // Puts the initial state on screen: the spinner is visible and the card stays hidden until
    // _syncFromProvider() clears m_loading.
    render();
}

AmbientLightSettingsScreen::~AmbientLightSettingsScreen()
{
    // A change still waiting in the debounce is not sent.
    m_debounce->stop();
}

void AmbientLightSettingsScreen::onClosed()
{
    m_debounce->stop();
}

void AmbientLightSettingsScreen::showEvent(QShowEvent *event)
{
    _InfoPage::showEvent(event);
    // Runs once per page. A second read on a later show would overwrite what the user has changed
    // here since.
    if (m_started)
        return;
    m_started = true;
    m_provider = AppScope::find<DeviceSettingsProvider>(this);
    // Defers the read until control is back in the event loop, so the page is not changed from
    // inside its own show event. With this as context, the call is dropped if the page is
    // destroyed first.
    QTimer::singleShot(0, this, [this] { runDetached(start(), QStringLiteral("AmbientLightSettingsScreen start")); });
}

QCoro::Task<> AmbientLightSettingsScreen::start()
{
    QPointer<AmbientLightSettingsScreen> self(this);
    QPointer<DeviceSettingsProvider> provider = m_provider;
    if (provider)
        co_await provider->refreshSettings();
    // Whether or not the read succeeded: the cached snapshot is used then.
    if (self && !self->isClosed())
        self->_syncFromProvider(provider);
}

// Fills the fields from the snapshot, with a default for each missing value. With no snapshot at
// all the colour is 255, 200, 0, which is a hue of about 47 degrees, the brightness is 128, the
// mode 0 and the light on.
void AmbientLightSettingsScreen::_syncFromProvider(DeviceSettingsProvider *provider)
{
    const std::optional<DeviceSettingsInfo> none;
    const std::optional<DeviceSettingsInfo> &info = provider ? provider->deviceSettingsInfo() : none;
    std::optional<DeviceDisplaySettings> display;
    if (info)
        display = info->data.display;
    auto number = [&](const char *key) { return display ? display->number(key) : std::nullopt; };
    const int red = clampChannel(number("ambient_light_red"), 255);
    const int green = clampChannel(number("ambient_light_green"), 200);
    const int blue = clampChannel(number("ambient_light_blue"), 0);
    // Only the hue is kept; equal channels have none and read as 0.
    const double h = QColor(red, green, blue).hsvHueF();
    m_hue = h < 0 ? 0.0 : h * 360.0;
    const std::optional<qint64> mode = number("ambient_light_mode");
    // An unknown mode becomes 0, so m_mode stays within the three buttons.
    m_mode = mode && *mode >= 0 && *mode <= 2 ? int(*mode) : 0;
    m_lightOn = display ? display->flag("ambient_light_status").value_or(true) : true;
    m_brightness = clampChannel(number("ambient_light_brightness"), 128);
    m_loading = false;
    render();
}

// Rebuilds the colour at full saturation and value: hue 120 gives 0, 255, 0. The fmod folds 360
// onto 0, both of them red.
QColor AmbientLightSettingsScreen::_selectedColor() const
{
    return QColor::fromHsvF(std::fmod(m_hue, 360.0) / 360.0, 1.0, 1.0);
}

// Rounds to the nearest percent: 128 gives 50.2 and shows as 50, while 1 gives 0.4 and shows as 0.
int AmbientLightSettingsScreen::brightnessPercent(double brightness)
{
    return int(std::lround(brightness / 255.0 * 100.0));
}

QString AmbientLightSettingsScreen::brightnessText() const
{
    return QString::number(brightnessPercent(m_brightness)) + u'%';
}

QAbstractButton *AmbientLightSettingsScreen::modeButton(int mode) const
{
    return mode >= 0 && mode < m_modeButtons.size() ? m_modeButtons[mode] : nullptr;
}

// With the light off and an update running, the effect stands at 0.4 * 0.75 = 0.3, and dividing by
// 0.75 gives 0.4 back. The lower bound of 0.01 prevents a division by zero.
double AmbientLightSettingsScreen::groupOpacity() const
{
    // Without the busy factor, which the card's effect carries.
    return m_groupEffect->opacity() / std::max(0.01, m_cardEffect->opacity());
}

// Copies the fields into the widgets and can be called at any time. Callers change the fields
// first; _setEnabled() and _setMode() also call it with nothing changed, to put back a control
// that a refused click may have moved.
void AmbientLightSettingsScreen::render()
{
    m_spinner->setVisible(m_loading);
    m_card->setVisible(!m_loading);
    m_power->setValue(m_lightOn);
    m_power->switchButton()->setEnabled(!m_busy);
    for (int mode = 0; mode < m_modeButtons.size(); ++mode)
        m_modeButtons[mode]->setChecked(mode == m_mode);
    m_hueBar->setValue(m_hue);
    m_hueBar->setThumbColor(_selectedColor());
    m_brightnessBar->setValue(m_brightness);
    m_percent->setText(brightnessText());
    // Off or busy: the group takes no input.
    m_group->setEnabled(m_lightOn && !m_busy);
    // Starts a fade only for a new target. render() runs on each step of a drag, and without the
    // two early returns each step would begin another animation. No start value is set, so a fade
    // begins at the current opacity, even in the middle of another.
    auto fade = [](QGraphicsOpacityEffect *effect, double target) {
        if (qFuzzyCompare(effect->opacity(), target) && !effect->property("fading").toBool())
            return;
        if (qFuzzyCompare(effect->property("target").toDouble(), target) && effect->property("fading").toBool())
            return;
        auto *animation = new QPropertyAnimation(effect, "opacity", effect);
        animation->setDuration(kFadeMs);
        animation->setEndValue(target);
        effect->setProperty("target", target);
        effect->setProperty("fading", true);
        QObject::connect(animation, &QPropertyAnimation::finished, effect, [effect] { effect->setProperty("fading", false); });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    };
    const double busy = m_busy ? 0.75 : 1.0;
    fade(m_groupEffect, (m_lightOn ? 1.0 : 0.4) * busy);
    fade(m_cardEffect, busy);
}

// Hue and brightness share one timer. The send reads both fields when it fires, so intermediate
// values are skipped. It does not ask for confirmation, so a failure during a drag stays silent.
void AmbientLightSettingsScreen::_scheduleColorUpdate()
{
    QPointer<AmbientLightSettingsScreen> self(this);
    m_debounce->start(kDebounceMs, [self] {
        if (self)
            self->_sendColor(false);
    });
}

void AmbientLightSettingsScreen::_sendColor(bool confirm)
{
    // This send carries the current values, so a debounced one still waiting would only repeat
    // them.
    m_debounce->stop();
    if (!m_lightOn || isClosed())
        return;
    if (m_colorSending) {
        // Collapsed into the one pending send, which confirms when any of them asked to.
        m_colorPending = true;
        // A request to confirm is kept: a release followed by a plain debounced send still leads
        // to a confirming one.
        m_pendingConfirm = m_pendingConfirm || confirm;
        return;
    }
    runDetached(sendColorLoop(confirm), QStringLiteral("AmbientLightSettingsScreen colour"));
}

QCoro::Task<> AmbientLightSettingsScreen::sendColorLoop(bool confirm)
{
    QPointer<AmbientLightSettingsScreen> self(this);
    bool flag = confirm;
    while (true) {
        QPointer<DeviceSettingsProvider> provider = m_provider;
        // A QCoro task runs at once up to its first wait, so the flag is set before _sendColor()
        // returns and the next call takes the pending path.
        m_colorSending = true;
        // Read again in each round, so a pending send carries the newest colour and not the one
        // that was current when it was asked for.
        const QColor c = _selectedColor();
        bool ok = false;
        if (provider) {
            const bool sent = co_await provider->updateAmbientLightColor(c.red(), c.green(), c.blue(), int(std::lround(m_brightness)), flag);
            ok = sent;
        }
        // A page closed meanwhile drops the result and any pending send.
        if (!self || self->isClosed())
            co_return;
        m_colorSending = false;
        if (!ok && flag)
            _showSaveFailed();
        if (!m_colorPending)
            co_return;
        flag = m_pendingConfirm;
        m_colorPending = false;
        m_pendingConfirm = false;
        m_debounce->stop();
        // The light may have been switched off while the last command was under way; the pending
        // colour is then dropped.
        if (!m_lightOn)
            co_return;
    }
}

void AmbientLightSettingsScreen::_setEnabled(bool value)
{
    // One update at a time: the click is ignored, and render() sets the switch back to m_lightOn.
    if (m_busy) {
        render();
        return;
    }
    runDetached(runUpdate(m_lightOn, value, &DeviceSettingsProvider::updateAmbientLightEnabled), QStringLiteral("AmbientLightSettingsScreen switch"));
}

// Shows the new value at once and puts the old one back when the player did not take it.
template <typename T>
QCoro::Task<> AmbientLightSettingsScreen::runUpdate(T &field, T value, QCoro::Task<bool> (DeviceSettingsProvider::*send)(T))
{
    QPointer<AmbientLightSettingsScreen> self(this);
    QPointer<DeviceSettingsProvider> provider = m_provider;
    const T old = field;
    field = value;
    m_busy = true;
    render();
    bool ok = false;
    if (provider)
        ok = co_await (provider->*send)(value);
    // This check must come before field is touched, because field refers to a member of the page
    // and is gone with it.
    if (!self || self->isClosed())
        co_return;
    field = ok ? value : old;
    m_busy = false;
    render();
    if (!ok)
        _showSaveFailed();
}

void AmbientLightSettingsScreen::_setMode(int mode)
{
    // Sends nothing when the light is off, an update is running or the mode is already current;
    // render() then only restores the buttons.
    if (!m_lightOn || m_busy || mode == m_mode) {
        render();
        return;
    }
    runDetached(runUpdate(m_mode, mode, &DeviceSettingsProvider::updateAmbientLightMode), QStringLiteral("AmbientLightSettingsScreen mode"));
}

void AmbientLightSettingsScreen::_showSaveFailed()
{
    // A new snack bar replaces the one on show; the failure is red.
    if (SnackBar *bar = SnackBar::show(this, S::of(this).ambientLightSaveFailed())) {
        // The flag is set after the bar has been shown, hence the explicit repaint.
        bar->setProperty("error", true);
        bar->update();
    }
}

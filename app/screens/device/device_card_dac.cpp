/*
 * Builds a DAC's card once in the constructor and then redraws its state through _update(), which
 * derives texts, colours and visibility from the stored entry, the connected flag, the drag state
 * and the provider. setEntry(), the provider's changed signal, and language and palette changes
 * all lead there. User input runs the other way: the mute button and the slider call
 * _setDacMuted() and _setDacVolume(), whose asynchronous answer is used only to report a refusal.
 * While a drag lasts, m_dragValue stands in for the provider's volume.
 */
#include "screens/device/device_card_dac.h"

#include "core/utils/task_utils.h"
#include "core/utils/volume_display_utils.h"
#include "generated/l10n/app_localizations.h"
#include "screens/device/device_card_delegate.h"
#include "screens/device/device_card_icon_button.h"
#include "screens/device/device_card_label.h"
#include "screens/device/device_card_slider.h"
#include "screens/device/device_model_picture.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/common/ui_text.h"
#include "providers/dac_device_provider.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

constexpr QSize kDacPictureSize{76, 30};
// The minimum height of the card while not connected; the connected state lifts it again.
constexpr int kIdleHeight = 104;
const QColor kOnline = QColor::fromRgb(0x34C759);
const QColor kConfigured = QColor::fromRgb(0x2F80ED);

// The order of the list is the order of preference. Null and whitespace-only values are skipped,
// so {"  ", null, " Desk "} gives "Desk".
std::optional<QString> firstNonEmptyText(std::initializer_list<std::optional<QString>> values)
{
    for (const std::optional<QString> &v : values)
        if (v && !v->trimmed().isEmpty())
            return v->trimmed();
    return std::nullopt;
}

// A missing key gives null and a key with an empty value gives an empty string;
// firstNonEmptyText() passes over both.
std::optional<QString> attribute(const ServiceInfo &entry, const char *key)
{
    const auto found = entry.attributes.constFind(QString::fromLatin1(key));
    if (found == entry.attributes.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace

DeviceDacCard::DeviceDacCard(const ServiceInfo &entry, DacDeviceProvider *dac, bool connected, QWidget *parent)
    : QWidget(parent)
    , m_entry(entry)
    , m_dac(dac)
    , m_connected(connected)
{
    setObjectName(QStringLiteral("deviceDacCard"));
    const ThemePalette p = ThemePalette::of(this);
    const S &s = S::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 12);
    column->setSpacing(2);

    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    m_picture = new DeviceModelPicture(kDacPictureSize, this);
    top->addWidget(m_picture, 0, Qt::AlignVCenter);
    top->addStretch(1);
    m_settingsButton = new DeviceCardIconButton(QStringLiteral("assets/images/svg/icon_device_settings.svg"), 20, s.deviceSettings(), this);
    m_settingsButton->setObjectName(QStringLiteral("dacSettingsButton"));
    connect(m_settingsButton, &QAbstractButton::clicked, this, &DeviceDacCard::settingsClicked);
    top->addWidget(m_settingsButton, 0, Qt::AlignVCenter);
    m_more = new DeviceCardIconButton(QStringLiteral("assets/images/icon_more.png"), 22, s.more(), this);
    connect(m_more, &QAbstractButton::clicked, this, &DeviceDacCard::moreClicked);
    top->addWidget(m_more, 0, Qt::AlignVCenter);
    column->addLayout(top);
    column->addStretch(1);

    QFont bold = p.bodyFont();
    bold.setBold(true);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    m_name = new DeviceCardLabel(bold, this);
    // Only the name has a stretch factor, so spare width in the row goes to it and not to the
    // status.
    nameRow->addWidget(m_name, 1);
    m_status = new DeviceCardLabel(p.captionFont(), this);
    m_status->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    nameRow->addWidget(m_status, 0);
    column->addLayout(nameRow);
    m_model = new DeviceCardLabel(p.captionFont(), this);
    column->addWidget(m_model);
    m_connectedLabel = new DeviceCardLabel(p.captionFont(), this);
    m_connectedLabel->setColor(kOnline);
    column->addWidget(m_connectedLabel);

    // The volume controls share this parent, so _update() can show or hide them with one call.
    m_volumeRow = new QWidget(this);
    auto *volume = new QHBoxLayout(m_volumeRow);
    volume->setContentsMargins(0, 6, 0, 0);
    volume->setSpacing(8);
    m_mute = new DeviceCardIconButton(QStringLiteral("assets/images/icon_volume_simple.png"), 20, QString(), m_volumeRow);
    m_mute->setObjectName(QStringLiteral("dacMuteButton"));
    // The new state is the opposite of what the provider reports at the click, not of the icon.
    // m_dac is a QPointer, so the check also covers a provider that was destroyed after the card
    // was built.
    connect(m_mute, &QAbstractButton::clicked, this, [this] {
        if (m_dac)
            _setDacMuted(!m_dac->isMuted());
    });
    volume->addWidget(m_mute);
    m_slider = new DeviceCardSlider(0, 100, m_volumeRow);
    m_slider->setObjectName(QStringLiteral("dacVolumeSlider"));
    volume->addWidget(m_slider, 1);
    m_volumeLabel = new DeviceCardLabel(p.captionFont(), m_volumeRow);
    // A fixed width keeps the slider from changing its length as the text goes from short to long
    // values.
    m_volumeLabel->setFixedWidth(56);
    volume->addWidget(m_volumeLabel);
    column->addWidget(m_volumeRow);

    // The flag and the value must be set before _update(), which then shows the drag's value in
    // place of the provider's.
    connect(m_slider, &QSlider::sliderPressed, this, [this] {
        m_dragging = true;
        m_dragValue = m_slider->sliderPosition();
        _update();
    });
    // Only the label follows the handle; no command goes to the DAC until the release.
    connect(m_slider, &QSlider::sliderMoved, this, [this](int value) {
        m_dragValue = std::clamp(double(value), 0.0, 100.0);
        m_volumeLabel->setText(_formatDacVolumeDbLabel(m_dragValue));
    });
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        if (!m_dragging)
            return;
        // Cleared before _update(), so the card goes back to the provider's volume and follows its
        // reports again.
        m_dragging = false;
        m_dragValue = m_slider->sliderPosition();
        _setDacVolume(m_dragValue);
        _update();
    });
    // Keys and the wheel change the value without a drag: each step is sent as it comes.
    connect(m_slider, &QSlider::actionTriggered, this, [this](int action) {
        // actionTriggered is emitted before the slider takes over its new value, so a direct call
        // would send the old one. The queued call reads value() afterwards, and is dropped if the
        // card is gone by then.
        if (action != QAbstractSlider::SliderMove && !m_slider->isSliderDown())
            QMetaObject::invokeMethod(this, [this] { _setDacVolume(m_slider->value()); }, Qt::QueuedConnection);
    });
    if (m_dac)
        connect(m_dac, &DacDeviceProvider::changed, this, &DeviceDacCard::_update);
    // The labels and icons have no content until this first call.
    _update();
}

// Refreshes an existing card in place. A drag in progress is left alone, so the user keeps hold of
// the handle.
void DeviceDacCard::setEntry(const ServiceInfo &entry, bool connected)
{
    m_entry = entry;
    m_connected = connected;
    _update();
}

// The alias wins over the entry's own name, then come the model name and the model. With all four
// blank the card is still titled "DAC".
QString DeviceDacCard::_dacDisplayName(const ServiceInfo &entry)
{
    return firstNonEmptyText({attribute(entry, "dacDisplayAlias"), entry.name, attribute(entry, "dacModelName"), entry.model})
        .value_or(QStringLiteral("DAC"));
}

// Null when both sources are blank, which makes _update() hide the model line.
std::optional<QString> DeviceDacCard::_dacModelName(const ServiceInfo &entry)
{
    return firstNonEmptyText({attribute(entry, "dacModelName"), entry.model});
}

// The family comes first here, unlike in _dacModelName(), because _update() uses the result to
// choose a picture and not as text.
std::optional<QString> DeviceDacCard::_dacIconModel(const ServiceInfo &entry)
{
    return firstNonEmptyText({attribute(entry, "dacModelFamily"), entry.model, attribute(entry, "dacModelName")});
}

QString DeviceDacCard::_formatDacVolumeDbLabel(double percent)
{
    // A value that is not finite counts as 0 %, since clamping would let NaN through. 50 % gives
    // -30, and 33 % gives -40.2, rounded to -40; 34 % also gives -40, so neighbouring slider steps
    // can share a label.
    const double p = std::isfinite(percent) ? std::clamp(percent, 0.0, 100.0) : 0.0;
    return VolumeDisplayUtils::formatDisplayValue(false, std::round(p / 100.0 * 60.0 - 60.0));
}

// isVisibleTo() asks whether the label would show if the card did, so the answer also holds while
// the card itself is hidden.
QString DeviceDacCard::modelText() const { return m_model->isVisibleTo(this) ? m_model->text() : QString(); }
// Two labels carry the status and only one is shown at a time, so the connected flag picks the
// right one.
QString DeviceDacCard::statusText() const { return m_connected ? m_connectedLabel->text() : m_status->text(); }
QString DeviceDacCard::volumeLabel() const { return m_volumeLabel->text(); }
QAbstractButton *DeviceDacCard::muteButton() const { return m_mute; }
QAbstractButton *DeviceDacCard::settingsButton() const { return m_settingsButton; }
QAbstractButton *DeviceDacCard::moreButton() const { return m_more; }

// One card can move between the connected and idle states, so each branch has to set or undo
// whatever the other one changes, down to the minimum height.
void DeviceDacCard::_update()
{
    const ThemePalette p = ThemePalette::of(this);
    const S &s = S::of(this);
    const QColor primary = p.primaryText;
    const QColor grey = p.secondaryText;
    m_picture->setAsset(DeviceCardDelegate::_getDeviceIcon(_dacIconModel(m_entry)), grey);
    m_settingsButton->setTint(primary);
    m_more->setTint(primary);
    // This asks the provider and not m_connected: while a player is connected, DeviceCardHost
    // treats the DAC as idle even if the provider still holds its connection, and the settings
    // stay reachable.
    m_settingsButton->setVisible(m_dac && m_dac->isConnectedTo(m_entry));

    const QString name = _dacDisplayName(m_entry);
    const std::optional<QString> model = _dacModelName(m_entry);
    m_name->setText(name);
    m_model->setColor(grey);
    m_model->setText(model.value_or(QString()));
    if (m_connected) {
        m_name->setColor(primary);
        m_status->hide();
        m_model->setVisible(model.has_value());
        m_connectedLabel->setText(s.deviceConnected());
        m_connectedLabel->show();
        m_volumeRow->show();
        setMinimumHeight(0);
    } else {
        // Either source is enough, but the attribute has to be exactly "true".
        const bool saved = (m_dac && m_dac->isConfiguredDevice(m_entry))
                           || m_entry.attributes.value(QStringLiteral("dacConfigured")) == QLatin1String("true");
        m_name->setColor(m_entry.isOnline || saved ? primary : grey);
        // Being saved comes before being online, so a saved DAC shows the same status whether or
        // not it is online.
        if (saved) {
            m_status->setText(localizedUiText(this, QStringLiteral("已配网")));
            m_status->setColor(kConfigured);
        } else if (m_entry.isOnline) {
            m_status->setText(s.deviceStatusOnline());
            m_status->setColor(kOnline);
        } else {
            m_status->setText(s.deviceStatusOffline());
            m_status->setColor(grey);
        }
        m_status->show();
        m_status->updateGeometry();
        // The idle card drops a model line that would repeat the title, as when the name itself
        // fell back to the model. The connected card shows it even then.
        m_model->setVisible(model.has_value() && *model != name);
        m_connectedLabel->hide();
        m_volumeRow->hide();
        setMinimumHeight(kIdleHeight);
    }
    if (m_connected && m_dac) {
        const bool connecting = m_dac->isConnecting();
        // A drag outranks the provider's reports, which may keep arriving while the handle is
        // held.
        const double shown = std::clamp(m_dragging ? m_dragValue : m_dac->volumePercent(), 0.0, 100.0);
        const bool muted = m_dac->isMuted();
        m_mute->setAsset(muted ? QStringLiteral("assets/images/icon_volume_off.png") : QStringLiteral("assets/images/icon_volume_simple.png"));
        m_mute->setTint(primary);
        m_mute->setAccessibleName(muted ? QStringLiteral("unmute") : QStringLiteral("mute"));
        m_mute->setEnabled(!connecting);
        m_slider->setEnabled(!connecting);
        // A handle held by the user is not moved. Otherwise the slider takes the rounded value
        // while the label uses the exact one: 42.6 % puts the handle at 43 and reads -34. Blocked
        // signals keep this from looking like a change made on the slider.
        if (!m_slider->isSliderDown()) {
            const QSignalBlocker block(m_slider);
            m_slider->setValue(int(std::lround(shown)));
        }
        m_volumeLabel->setColor(primary);
        m_volumeLabel->setText(_formatDacVolumeDbLabel(shown));
    }
    // The background is painted by the card itself, so it has to be asked for a repaint.
    update();
}

namespace {
// A refused command is told with the DAC's own error, or else with the fallback.
void toastIfRefused(DeviceDacCard *card, DacDeviceProvider *provider, QCoro::Task<bool> command, const QString &fallback)
{
    // The answer may come after the card or the provider has been destroyed, so both are held
    // weakly.
    QPointer<DeviceDacCard> self(card);
    QPointer<DacDeviceProvider> dac(provider);
    QCoro::connect(std::move(command), card, [self, dac, fallback](bool ok) {
        // A hidden card stays silent, so a late refusal does not pop up over another page.
        if (ok || !self || !self->isVisible())
            return;
        const std::optional<QString> error = dac ? dac->lastError() : std::nullopt;
        ToastUtils::show(self, error && !error->isEmpty() ? *error : localizedUiText(self, fallback), 2000);
    });
}
} // namespace

// Takes a percentage, not decibels. Without a provider nothing is sent and nothing is reported.
void DeviceDacCard::_setDacVolume(double percent)
{
    if (m_dac)
        toastIfRefused(this, m_dac, m_dac->setVolume(m_entry, percent), QStringLiteral("DAC音量控制失败"));
}

void DeviceDacCard::_setDacMuted(bool muted)
{
    if (m_dac)
        toastIfRefused(this, m_dac, m_dac->setMuted(m_entry, muted), QStringLiteral("DAC静音控制失败"));
}

void DeviceDacCard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // _update() looks up the strings and the palette anew each time, so running it again is enough
    // for both changes.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        _update();
}

// Draws only the rounded background; the child widgets paint themselves on top.
void DeviceDacCard::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.surfaceAlt);
    painter.drawRoundedRect(QRectF(rect()), 14, 14);
}

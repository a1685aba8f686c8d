/*
 * Builds and runs a player card that mirrors the state of optional app-wide providers. The
 * constructor lays out the child widgets, subscribes to the providers' changed signals and then
 * runs the refresh methods once; after that, signals and Qt events call the same methods. Colours
 * flow through m_primary and m_secondary, which _applyColors sets and the volume style reads, so a
 * recolouring ends by restyling the slider. Volume goes both ways: raw device text becomes a
 * display value for the slider, and slider moves are converted back before they reach the settings
 * provider.
 */
#include "screens/device/device_card_player.h"

#include "core/utils/volume_display_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "screens/device/device_card_delegate.h"
#include "screens/device/device_card_background.h"
#include "screens/device/device_card_icon_button.h"
#include "screens/device/device_card_label.h"
#include "screens/device/device_card_pill_button.h"
#include "screens/device/device_model_picture.h"
#include "screens/device/device_now_playing_cover.h"
#include "screens/device/device_now_playing_text.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/player/horizontal_volume_control.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/now_playing_visual_provider.h"
#include "providers/volume_slider_settings_provider.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

constexpr int kPadding = 16;
constexpr int kCoverSize = 48;

// The row shown while the player reports no volume: a grey speaker, a thin line and "-".
class DisabledVolumeRow : public QWidget {
public:
    explicit DisabledVolumeRow(QWidget *parent)
        : QWidget(parent)
    {
        // The height equals style.height in _updateVolume, so the card does not change height when
        // the two volume rows are swapped.
        setFixedHeight(28);
        // Presses on this row fall through to the card beneath, since there is no volume to change
        // here.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The palette is read on each paint, so the row stores no colour that a theme change could
        // leave stale.
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QColor grey = p.iconDisabled;
        const QPixmap icon = AppAssets::pixmap(QStringLiteral("assets/images/icon_volume_simple.png"), QSize(20, 20), devicePixelRatioF(), grey);
        // The 20 px icon sits at y = 4 to be centred in the 28 px row, and moves to the right edge
        // in right-to-left layouts.
        painter.drawPixmap(rtl ? width() - 20 : 0, 4, icon);
        // The line leaves 28 px for the icon and its gap (20 + 8) and 52 px for the label and its
        // gap (44 + 8), mirrored for right-to-left. With a width of 300 it runs from 28 to 248, or
        // from 52 to 272 when mirrored. The same sizes are in the slider style set by
        // _updateVolume; change them together or the content jumps when the rows swap.
        const double left = rtl ? 44 + 8 : 28;
        const double right = rtl ? width() - 28 : width() - 44 - 8;
        painter.setPen(QPen(grey, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(left, height() / 2.0), QPointF(right, height() / 2.0));
        painter.setFont(p.captionFont());
        // Qt swaps left and right alignment in right-to-left layouts. The side is already chosen
        // by hand here, so AlignAbsolute keeps it from being flipped a second time.
        painter.drawText(QRectF(rtl ? 0 : width() - 44, 0, 44, height()), Qt::AlignVCenter | (Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight)),
                         VolumeDisplayUtils::unknownVolumeLabel());
    }
};

// Joins the track and third-party fields into one string that can be compared cheaply. The
// separators keep field borders apart: title "ab" with artist "c" differs from "a" with "bc". A
// missing optional field and an empty one give the same text, while a missing track still differs
// from a track whose fields are all empty, because the latter leaves its separators behind.
QString signatureOf(const std::optional<MusicModel> &track, const ThirdPartyMusicInfoPtr &info)
{
    QString out;
    if (track)
        out += track->displayTitle() + u'\x1f' + track->artist().value_or(QString()) + u'\x1f' + track->coverArt().value_or(QString())
               + u'\x1f' + track->localPath().value_or(QString()) + u'\x1f' + track->path();
    out += u'\x1e';
    if (info)
        out += info->title.value_or(QString()) + u'\x1f' + info->artist.value_or(QString()) + u'\x1f'
               + info->albumArtist.value_or(QString()) + u'\x1f' + info->artworkUrl.value_or(QString()) + u'\x1f'
               + info->artworkThumbnailUrl.value_or(QString());
    return out;
}

} // namespace

DeviceCardProviders DeviceCardProviders::find(const QWidget *context)
{
    // The values are matched to the struct's fields by position, so this order must follow the
    // declaration order in DeviceCardProviders.
    return {AppScope::find<MdnsDeviceProvider>(context), AppScope::find<DeviceSettingsProvider>(context),
            AppScope::find<MusicProvider>(context), AppScope::find<NowPlayingVisualProvider>(context),
            AppScope::find<VolumeSliderSettingsProvider>(context)};
}

DevicePlayerCard::DevicePlayerCard(const ServiceInfo &entry, const DeviceCardProviders &providers, QWidget *parent)
    : QWidget(parent)
    , m_entry(entry)
    , m_providers(providers)
    , m_background(new DeviceCardBackground(this))
{
    setObjectName(QStringLiteral("devicePlayerCard"));
    setAttribute(Qt::WA_Hover);
    const ThemePalette p = ThemePalette::of(this);
    const S &s = S::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, 10, kPadding, 14);
    column->setSpacing(4);

    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    m_picture = new DeviceModelPicture(DeviceCardDelegate::kPictureSize, this);
    top->addWidget(m_picture, 0, Qt::AlignVCenter);
    top->addStretch(1);
    m_link = new DeviceCardPillButton(QStringLiteral("assets/images/svg/icon_multi_room_link.svg"), this);
    m_link->setObjectName(QStringLiteral("deviceLinkButton"));
    connect(m_link, &QAbstractButton::clicked, this, &DevicePlayerCard::linkClicked);
    top->addWidget(m_link, 0, Qt::AlignVCenter);
    m_settingsButton = new DeviceCardIconButton(QStringLiteral("assets/images/svg/icon_device_settings.svg"), 20, s.deviceSettings(), this);
    connect(m_settingsButton, &QAbstractButton::clicked, this, &DevicePlayerCard::settingsClicked);
    top->addWidget(m_settingsButton, 0, Qt::AlignVCenter);
    m_more = new DeviceCardIconButton(QStringLiteral("assets/images/icon_more.png"), 22, s.more(), this);
    connect(m_more, &QAbstractButton::clicked, this, &DevicePlayerCard::moreClicked);
    top->addWidget(m_more, 0, Qt::AlignVCenter);
    column->addLayout(top);
    column->addSpacing(4);

    QFont bold = p.titleFont();
    bold.setBold(true);
    m_name = new DeviceCardLabel(bold, this);
    column->addWidget(m_name);
    m_address = new DeviceCardLabel(p.captionFont(), this);
    column->addWidget(m_address);

    // The cover and both text lines share one holder widget, so the whole row can be hidden with a
    // single call when nothing is playing.
    m_nowPlaying = new QWidget(this);
    auto *track = new QHBoxLayout(m_nowPlaying);
    track->setContentsMargins(0, 8, 0, 4);
    track->setSpacing(12);
    m_cover = new DeviceNowPlayingCover(kCoverSize, 8, m_nowPlaying);
    track->addWidget(m_cover);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new DeviceCardLabel(p.bodyFont(), m_nowPlaying);
    m_artist = new DeviceCardLabel(p.captionFont(), m_nowPlaying);
    // Equal stretches above and below keep the two lines vertically centred beside the cover.
    texts->addStretch(1);
    texts->addWidget(m_title);
    texts->addWidget(m_artist);
    texts->addStretch(1);
    track->addLayout(texts, 1);
    column->addWidget(m_nowPlaying);

    m_volume = new HorizontalVolumeControl(this);
    m_volume->setObjectName(QStringLiteral("devicePlayerVolume"));
    HorizontalVolumeControl::Callbacks callbacks;
    callbacks.canChangeVolume = [this] { return _canAdjustVolumeWithToast(); };
    // Clearing the flag lets the next refusal show its toast; until then _canAdjustVolumeWithToast
    // refuses silently.
    callbacks.onPressStart = [this] { m_volumeToastShown = false; };
    // The slider works in display units, so the value is turned back into the raw scale before it
    // is written, the reverse of what _updateVolume does. The scale is asked for on each call, so
    // a device that switches scale needs no new callbacks.
    callbacks.onVolumeChanged = [this](double value, bool send) {
        if (!m_providers.settings)
            return;
        const bool raw = m_providers.settings->usesRawVolumeScale();
        m_providers.settings->updateDeviceVolume(send, VolumeDisplayUtils::rawVolumeFromDisplayValue(raw, value));
    };
    callbacks.labelFormatter = [this](double value) {
        const bool raw = m_providers.settings && m_providers.settings->usesRawVolumeScale();
        return VolumeDisplayUtils::formatDisplayValue(raw, value);
    };
    m_volume->setCallbacks(std::move(callbacks));
    column->addSpacing(6);
    column->addWidget(m_volume);
    // Both volume rows stay in the layout for good; _updateVolume shows one and hides the other.
    m_disabledVolume = new DisabledVolumeRow(this);
    column->addWidget(m_disabledVolume);

    if (m_providers.mdns)
        connect(m_providers.mdns, &MdnsDeviceProvider::changed, this, &DevicePlayerCard::_updateTexts);
    // The cover is rebuilt directly here because the visual provider's state is not part of the
    // track signature: _rebuildNowPlayingIfChanged would return early for an unchanged track.
    if (m_providers.visual)
        connect(m_providers.visual, &NowPlayingVisualProvider::changed, this, [this] {
            _applyColors(true);
            _buildCoverImage();
        });
    if (m_providers.music)
        connect(m_providers.music, &MusicProvider::changed, this, &DevicePlayerCard::_rebuildNowPlayingIfChanged);
    if (m_providers.settings)
        connect(m_providers.settings, &DeviceSettingsProvider::changed, this, &DevicePlayerCard::_updateVolume);
    if (m_providers.slider)
        connect(m_providers.slider, &VolumeSliderSettingsProvider::changed, this, &DevicePlayerCard::_updateVolume);
    // This must come after the child widgets are made: _applyColors touches the picture, labels
    // and buttons and ends in _updateVolume, which needs both volume rows. The first colours are
    // set without animation.
    _applyColors(false);
    _updateTexts();
    _rebuildNowPlayingIfChanged();
    _updateVolume();
}

void DevicePlayerCard::setEntry(const ServiceInfo &entry)
{
    m_entry = entry;
    // Besides the name and address, this decides again whether the settings button shows, since
    // that depends on the entry's address.
    _updateTexts();
}

QAbstractButton *DevicePlayerCard::linkButton() const { return m_link; }
QAbstractButton *DevicePlayerCard::settingsButton() const { return m_settingsButton; }
QAbstractButton *DevicePlayerCard::moreButton() const { return m_more; }
QString DevicePlayerCard::titleText() const { return m_title->text(); }
QString DevicePlayerCard::artistText() const { return m_artist->text(); }
QColor DevicePlayerCard::backgroundColor() const { return m_background->color(); }
// isVisibleTo asks whether the row would show if the card did, so the answer also holds while the
// card itself is still hidden; isVisible would then be false.
bool DevicePlayerCard::showsDisabledVolume() const { return m_disabledVolume->isVisibleTo(this); }
QString DevicePlayerCard::volumeLabel() const { return showsDisabledVolume() ? VolumeDisplayUtils::unknownVolumeLabel() : m_volume->labelText(); }

// Picks the colours from the visual provider when it has both a gradient and a base colour,
// otherwise from the theme. The animate flag is passed only to the background.
void DevicePlayerCard::_applyColors(bool animate)
{
    const ThemePalette p = ThemePalette::of(this);
    NowPlayingVisualProvider *visual = m_providers.visual;
    if (visual && visual->gradientColors() && visual->baseColor()) {
        m_background->setColor(QColor::fromRgba(NowPlayingVisualProvider::blendWithDarkOverlay(*visual->baseColor())), animate);
        // A palette without content colours falls back to opaque white for primary text and white
        // at about 70% alpha (0xB3 is 179 of 255) for secondary text.
        m_primary = QColor::fromRgba(visual->primaryContentColor().value_or(0xFFFFFFFF));
        m_secondary = QColor::fromRgba(visual->secondaryContentColor().value_or(0xB3FFFFFF));
    } else {
        m_background->setColor(p.surfaceAlt, animate);
        m_primary = p.isWhite ? QColor(Qt::black) : QColor(Qt::white);
        m_secondary = p.isWhite ? QColor::fromRgba(0x8A000000) : QColor::fromRgba(0xFFB0B0B0);
    }
    m_picture->setAsset(DeviceCardDelegate::_getDeviceIcon(m_entry.model), m_secondary);
    m_name->setColor(m_primary);
    m_address->setColor(m_secondary);
    m_title->setColor(m_primary);
    m_artist->setColor(m_secondary);
    // The pill's fill is the text colour at 12% opacity, so it follows both light and dark
    // backgrounds.
    QColor pill = m_primary;
    pill.setAlphaF(0.12);
    m_link->setColors(m_primary, pill);
    m_settingsButton->setTint(m_primary);
    m_more->setTint(m_primary);
    // The slider's style holds its own copies of m_primary, so it has to be built again after the
    // colours change.
    _updateVolume();
}

void DevicePlayerCard::_updateTexts()
{
    const S &s = S::of(this);
    m_name->setText(m_entry.name);
    m_address->setText(m_entry.address);
    m_link->setText(s.multiRoomLinkDevice(m_entry.name));
    m_link->setAccessibleName(m_link->text());
    m_link->updateGeometry();
    // The settings button is there only for the connected current device.
    const bool current = m_providers.mdns && m_providers.mdns->isHttpMainPathUsable()
                         && m_providers.mdns->currentDevice()->address == m_entry.address;
    // currentDevice() is read only once isHttpMainPathUsable() has returned true, so the order of
    // those tests matters. Without an mDNS provider the button stays hidden.
    m_settingsButton->setVisible(current);
}

void DevicePlayerCard::_rebuildNowPlayingIfChanged()
{
    std::optional<MusicModel> track;
    ThirdPartyMusicInfoPtr info;
    if (m_providers.music) {
        track = m_providers.music->currentMusic();
        info = m_providers.music->thirdPartyMusicInfo();
    }
    const QString signature = signatureOf(track, info);
    // The provider's signal can arrive with the same track, and then the texts and cover are left
    // alone. The counter makes the first call go through whatever the signature is.
    if (signature == m_trackSignature && m_nowPlayingRebuilds > 0)
        return;
    m_trackSignature = signature;
    ++m_nowPlayingRebuilds;
    const S &s = S::of(this);
    const DeviceNowPlayingText text = DeviceNowPlayingText::of(track, info, s.defaultUnknownSong(), s.defaultUnknownArtist());
    m_nowPlaying->setVisible(text.present);
    // Only fallback texts go through localizedUiText; a real title or artist is shown as the track
    // gives it.
    m_title->setText(text.titleIsFallback ? localizedUiText(this, text.title) : text.title);
    m_artist->setText(text.artistIsFallback ? localizedUiText(this, text.artist) : text.artist);
    m_cover->setDefaultFor(text.coverTitle);
    _buildCoverImage();
}

void DevicePlayerCard::_buildCoverImage()
{
    // Track and info are read afresh because this also runs on a visual change, with no new track
    // at hand. The local info pointer keeps hold of the object whose raw pointer is passed on
    // below.
    const std::optional<MusicModel> track = m_providers.music ? m_providers.music->currentMusic() : std::nullopt;
    const ThirdPartyMusicInfoPtr info = m_providers.music ? m_providers.music->thirdPartyMusicInfo() : nullptr;
    m_cover->load(deviceNowPlayingCoverSources(m_providers.visual, track, info.get()));
}

DevicePlayerCard::VolumeRange DevicePlayerCard::_volumeRange(bool rawScale, const std::optional<QString> &maxVolumeLimit)
{
    double limitDb = 0;
    if (maxVolumeLimit) {
        bool ok = false;
        limitDb = maxVolumeLimit->trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(limitDb))
            limitDb = 0;
    }
    // The limit is in dB on both scales, so the upper end goes through the conversion. A limit of
    // "-10" on the dB scale gives a range from -64 to the display value of -10 dB.
    return {rawScale ? 0.0 : -64.0, VolumeDisplayUtils::displayValueFromDbValue(rawScale, limitDb)};
}

bool DevicePlayerCard::_canAdjustVolumeWithToast()
{
    // A hidden card or a missing settings provider refuses without a toast.
    if (!isVisible() || !m_providers.settings)
        return false;
    const VolumeAdjustCheck check = m_providers.settings->checkCanAdjustVolumeSync();
    const S &s = S::of(this);
    // A refusal that only says the data is not ready counts as permission. The match is on
    // localized text, so it relies on the provider's message being in the same language as this
    // widget's strings.
    if (check.canAdjust || (check.message && check.message->contains(s.dataNotReady())))
        return true;
    // The flag stays set until the next press starts, so a drag that is refused five times shows
    // one toast.
    if (!m_volumeToastShown) {
        m_volumeToastShown = true;
        ToastUtils::show(this, check.message.value_or(s.errorAudioPassthroughMode()), 2000);
    }
    return false;
}

void DevicePlayerCard::_updateVolume()
{
    DeviceSettingsProvider *settings = m_providers.settings;
    const std::optional<QString> current = settings ? settings->currentVolume() : std::nullopt;
    if (!current || current->trimmed().isEmpty()) {
        m_volume->hide();
        m_disabledVolume->show();
        return;
    }
    // settings cannot be null from here on: without it current would be empty and the method would
    // have returned above.
    const bool raw = settings->usesRawVolumeScale();
    bool ok = false;
    double rawValue = current->trimmed().toDouble(&ok);
    // Text that is present but is not a number counts as raw volume 0 and still shows the slider;
    // only missing or blank text brings up the disabled row.
    if (!ok)
        rawValue = 0;
    const double shown = VolumeDisplayUtils::displayValueFromRawVolume(raw, rawValue);
    const VolumeRange range = _volumeRange(raw, settings->maxVolumeLimit());
    const double lowest = range.lowest;
    const double highest = range.highest;
    const ThemePalette p = ThemePalette::of(this);
    HorizontalVolumeControl::Style style;
    style.minValue = lowest;
    style.maxValue = highest;
    // The end of the full scale is given apart from maxValue, which follows the volume limit. Both
    // scales span 64 units: 0 to 64 raw, or -64 to 0 in dB.
    style.scaleMaxValue = raw ? 64 : 0;
    style.leading = AppAssets::pixmap(QStringLiteral("assets/images/icon_volume_simple.png"), QSize(20, 20), devicePixelRatioF(), m_primary);
    style.leadingSize = QSize(20, 20);
    style.leadingGap = 8;
    style.labelFont = p.captionFont();
    style.labelColor = m_primary;
    style.labelWidth = 44;
    style.labelGap = 8;
    style.trackHeight = 2;
    style.pressedTrackHeight = 8;
    style.height = 28;
    style.thumbRadius = 6;
    style.thumbEdgeInset = 0;
    style.activeColor = m_primary;
    QColor inactive = m_primary;
    inactive.setAlphaF(0.22);
    style.inactiveColor = inactive;
    style.thumbColor = m_primary;
    QColor preview = m_primary;
    preview.setAlphaF(0.4);
    style.previewColor = preview;
    m_volume->setStyle(style);
    // Without a slider settings provider the gradual ramp is on.
    m_volume->setGradualRampEnabled(!m_providers.slider || m_providers.slider->enableGradualVolumeSliding());
    // A reported volume may lie outside the range: a display value of 50 with an upper end of 40
    // puts the thumb at 40. This changes only what is shown; nothing is sent to the device here.
    m_volume->setValue(std::clamp(shown, lowest, highest));
    m_disabledVolume->hide();
    m_volume->show();
}

void DevicePlayerCard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        _updateTexts();
    // Theme changes are applied at once, without easing. _applyColors also restyles the slider, so
    // no separate volume refresh is needed.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        _applyColors(false);
}

void DevicePlayerCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The card is made before it is placed under the app's theme, so it read the default (dark)
    // colours then: it reads them again once it shows.
    _applyColors(false);
}

void DevicePlayerCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Qt paints a parent before its children, so this fill lies beneath the card's widgets. The
    // colour is asked for on each paint and not kept in the card.
    painter.setBrush(m_background->color());
    painter.drawRoundedRect(QRectF(rect()), 14, 14);
}

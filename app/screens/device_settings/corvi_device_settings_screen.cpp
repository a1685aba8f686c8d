/*
 * Builds the player's settings page, a scrolling column of cards whose rows show the provider's
 * snapshot and open sheets, dialogs or sub-pages. buildCards() creates the rows and files them by
 * name in two maps; refreshRows() finds them by the same names and rewrites them when the provider
 * reports a change. Edits go straight to the provider, so the page keeps no copy of the settings.
 * Static formatters turn the player's raw texts and numbers into labels, and several choosers use
 * them to find the current option. Callbacks and coroutines that outlast a call hold QPointers, as
 * page and provider can go first.
 */
#include "screens/device_settings/corvi_device_settings_screen.h"
#include "kit/widgets/common/content_column.h"
#include "screens/shell/back_key_dispatcher.h"
#include "screens/shell/bottom_chrome_scope.h"
#include "screens/sound/sound_optimization_screen.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/task_utils.h"
#include "core/utils/volume_display_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/device_settings/about_screen.h"
#include "screens/device_settings/network_settings_screen.h"
#include "screens/device_settings/ambient_light_settings_screen.h"
#include "screens/device_settings/device_settings_rows.h"
#include "screens/device_settings/settings_switch_row.h"
#include "screens/device_settings/settings_value_row.h"
#include "screens/device_settings/brightness_sheet.h"
#include "screens/device_settings/date_picker_dialog.h"
#include "screens/device_settings/max_volume_sheet.h"
#include "screens/device_settings/option_sheet.h"
#include "screens/device_settings/playlist_count_sheet.h"
#include "screens/device_settings/time_picker_dialog.h"
#include "screens/device_settings/screensaver_settings_screen.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/choice_list_view.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/time_zone_selector_sheet.h"
#include "providers/device_settings_provider.h"

#include <QCoro/QCoroTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollArea>

#include <algorithm>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using device_settings_icons::Icon;
using std::chrono::milliseconds;

namespace {

constexpr int kMaxColumnWidth = ContentColumn::kMaxWidth;
// Share of the root navigator's height that an option sheet may take at most.
constexpr double kOptionSheetHeightFraction = 0.65;

// A page another screen will fill: its title, a back chevron and the shared empty state.
class SubPagePlaceholder : public QWidget {
public:
    explicit SubPagePlaceholder(const QString &title)
    {
        setObjectName(QStringLiteral("deviceSettingsSubPagePlaceholder"));
        setFocusPolicy(Qt::StrongFocus);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 14, 0, 0);
        auto *header = new _Header([this] { back(); }, this);
        header->setTitle(title);
        column->addWidget(header);
        column->addWidget(CommonStateWidgets::buildEmptyState(this, title, QString()), 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ThemePalette::of(this).pageBackground);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
            back();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    void back()
    {
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
    }
};

// The title is captured by value because the builder may run after this call's arguments are gone.
void pushPlaceholder(QWidget *context, const QString &title, const QString &route)
{
    AppNavigator::push(context, [title] { return new SubPagePlaceholder(title); },
                       AppPushOptions().withBottomBarBehavior(BottomBarBehavior::hideOnScroll).withSettings({route, title}));
}

// A function and not a constant, so that resetHooks() can build a fresh set after entries have
// been replaced.
CorviDeviceSettingsScreen::Hooks defaultHooks()
{
    CorviDeviceSettingsScreen::Hooks h;
    h.openAudioIoSettings = [](QWidget *context) {
        pushPlaceholder(context, S::of(context).audioInputOutputSettingsTitle(), QStringLiteral("/audio_io_settings"));
    };
    h.openSoundOptimization = [](QWidget *context) {
        runDetached(SoundOptimizationScreen::openIfSupported(context), QStringLiteral("sound optimisation entry"));
    };
    h.buildSubPage = [](CorviDeviceSettingsScreen::SubPage page, const QString &) -> QWidget * {
        switch (page) {
        case CorviDeviceSettingsScreen::SubPage::screensaver:
            return new ScreensaverSettingsScreen;
        case CorviDeviceSettingsScreen::SubPage::ambientLight:
            return new AmbientLightSettingsScreen;
        case CorviDeviceSettingsScreen::SubPage::network:
            return new NetworkSettingsScreen;
        case CorviDeviceSettingsScreen::SubPage::about:
            return new AboutScreen;
        }
        // Reached only for a value outside the cases above; the caller then gets no widget.
        return nullptr;
    };
    h.sleep = [](milliseconds d) -> QCoro::Task<> { co_await QCoro::sleepFor(d); };
    h.today = [] { return QDate::currentDate(); };
    h.now = [] { return QTime::currentTime(); };
    return h;
}

std::optional<double> parseReal(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Stricter than toLongLong() alone: no sign, no spaces, ASCII digits only. "07" gives 7, while
// "+7" and "7a" give nothing. isDigit() also accepts the digits of other scripts, hence the second
// test. A number too large for 64 bits fails the conversion and gives nothing as well.
std::optional<qint64> parseDecimal(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (QChar c : text)
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// Looser than parseDecimal(): spaces and a sign are allowed, so "-1" comes through as -1 and a
// caller that uses the result as an index has to check its range.
std::optional<int> parseInteger(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int v = text->trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

// Built on first use and shared by all pages. The reference lets callers replace single entries;
// the page reads them at the moment of use, so a replacement also affects pages already open.
CorviDeviceSettingsScreen::Hooks &CorviDeviceSettingsScreen::hooks()
{
    static Hooks h = defaultHooks();
    return h;
}

void CorviDeviceSettingsScreen::resetHooks()
{
    hooks() = defaultHooks();
}

// Joins address, port and serial number with colons. A device without a serial number keeps the
// trailing colon, so the key has the same shape either way.
QString CorviDeviceSettingsScreen::pageKeyFor(const ServiceInfo &device)
{
    return device.address + QLatin1Char(':') + QString::number(device.port) + QLatin1Char(':')
           + device.trimmedSn().value_or(QString());
}

// The page gets an empty onBack and therefore closes through the navigator. The same key goes to
// the page and into the route settings, and the caller's callback is attached to the route's
// future, so it runs however the page is closed.
RouteFuture CorviDeviceSettingsScreen::open(QWidget *context, const ServiceInfo &device, std::function<void()> onClosed)
{
    const QString key = pageKeyFor(device);
    RouteFuture closed = AppNavigator::push(
        context,
        [device, key]() -> QWidget * { return new CorviDeviceSettingsScreen(device, {}, key); },
        AppPushOptions().withBottomBarBehavior(BottomBarBehavior::hideOnScroll).withSettings({QString::fromLatin1(kRouteName), key}));
    if (onClosed)
        closed.then(context, [onClosed = std::move(onClosed)](const QVariant &) { onClosed(); });
    return closed;
}

CorviDeviceSettingsScreen::CorviDeviceSettingsScreen(ServiceInfo device, std::function<void()> onBack, QString pageKey,
                                                     QWidget *parent)
    : QWidget(parent)
    , m_device(std::move(device))
    , m_onBack(std::move(onBack))
    , m_pageKey(std::move(pageKey))
{
    setObjectName(QStringLiteral("corviDeviceSettingsScreen"));
    setFocusPolicy(Qt::StrongFocus);
    // Not placed in a layout: resizeEvent() positions this column by hand, to centre it and limit
    // its width.
    m_column = new QWidget(this);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 14, 0, 0);
    column->setSpacing(0);
    // A given onBack replaces navigation altogether; without one the nearest navigator is asked to
    // pop the page. The back key reaches this through the button too.
    m_header = new _Header([this] {
        if (m_onBack)
            m_onBack();
        else if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
    }, m_column);
    column->addWidget(m_header);
    m_scroll = new QScrollArea(m_column);
    m_scroll->setObjectName(QStringLiteral("deviceSettingsScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the page background painted in paintEvent() show through; the body widget in
    // buildCards() is left unfilled for the same reason.
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    buildCards();
}

bool CorviDeviceSettingsScreen::isShown() const
{
    return isVisible() && window() && window()->isVisible();
}

void CorviDeviceSettingsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The lookup is repeated on later shows until it finds a provider. Once found, the signal is
    // connected a single time, and the rows are refreshed because buildCards() filled them without
    // any data.
    if (!m_provider) {
        m_provider = AppScope::find<DeviceSettingsProvider>(this);
        if (m_provider)
            connect(m_provider, &DeviceSettingsProvider::changed, this, &CorviDeviceSettingsScreen::refreshRows);
        refreshRows();
    }
    // The first queries go out once per page. Without a provider m_started stays false, so a later
    // show can still send them.
    if (m_started || !m_provider)
        return;
    m_started = true;
    // After the first frame: the settings, the audio path and the volume, without waiting.
    QPointer<DeviceSettingsProvider> provider(m_provider);
    QTimer::singleShot(0, this, [provider] {
        if (!provider)
            return;
        provider->refreshSettings();
        provider->requestAudioOutput();
        provider->queryCurrentVolumeAboutInfo();
    });
}

// Waits through the hook when one is set, so that the delays can be replaced; with an empty hook
// it falls back to the real timer.
QCoro::Task<> CorviDeviceSettingsScreen::sleep(milliseconds duration)
{
    if (hooks().sleep)
        co_await hooks().sleep(duration);
    else
        co_await QCoro::sleepFor(duration);
}

void CorviDeviceSettingsScreen::buildCards()
{
    const S &s = S::of(this);
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *cards = new QVBoxLayout(body);
    // The bottom margin is at least 160 and otherwise 24 more than the reported inset: an inset of
    // 150 gives 174, one of 100 stays at 160.
    cards->setContentsMargins(20, 20, 20, 160);
    // The last card scrolls above the shell's bottom chrome, however tall it is.
    BottomChromeScope::followContentBottomInset(body, [cards](int inset) {
        cards->setContentsMargins(20, 20, 20, std::max(160, inset + 24));
    });
    cards->setSpacing(24);

    // Makes a tappable value row. The name serves twice, as the key in m_values and, with the
    // "row_" prefix, as the object name; refreshRows() must use exactly the same key.
    auto value = [this](_SettingsSection *card, const QString &name, const QString &title, std::function<void()> onTap) {
        auto *row = new _SettingsValueRow(title);
        row->setObjectName(QStringLiteral("row_") + name);
        connect(row, &QAbstractButton::clicked, this, [onTap] { onTap(); });
        card->addRow(row);
        m_values.insert(name, row);
    };
    // The switch counterpart, filed in m_switches. The callback only informs the provider;
    // refreshRows() later sets the switch from the snapshot.
    auto toggle = [this](_SettingsSection *card, const QString &name, const QString &title, std::function<void(bool)> onChanged) {
        auto *row = new _SettingsSwitchRow(title, std::move(onChanged));
        row->setObjectName(QStringLiteral("row_") + name);
        card->addRow(row);
        m_switches.insert(name, row);
    };
    // Reads m_provider when a row is used, not when it is built. The cards are made in the
    // constructor, before showEvent() has looked the provider up, so a copied pointer would stay
    // null.
    auto provider = [this] { return m_provider; };

    // Given a callback of its own, this card is an entry in itself and gets no rows. Cards with {}
    // in that place carry rows instead.
    auto *io = new _SettingsSection(Icon::compareArrows, s.audioInputOutputSettingsTitle(), [this] {
        if (hooks().openAudioIoSettings)
            hooks().openAudioIoSettings(this);
    }, body);
    io->setObjectName(QStringLiteral("card_audioIo"));
    cards->addWidget(io);

    auto *room = new _SettingsSection(Icon::graphicEq, s.roomCalibrationTitle(), [this] {
        if (hooks().openSoundOptimization)
            hooks().openSoundOptimization(this);
    }, body);
    room->setObjectName(QStringLiteral("card_roomCalibration"));
    cards->addWidget(room);

    auto *playback = new _SettingsSection(Icon::playCircle, s.settingsPlayback(), {}, body);
    playback->setObjectName(QStringLiteral("card_playback"));
    toggle(playback, QStringLiteral("folderJump"), s.folderJumpSong(), [provider](bool v) {
        if (provider())
            provider()->updateFileJumpSong(v);
    });
    toggle(playback, QStringLiteral("rememberPlay"), s.rememberPlay(), [provider](bool v) {
        if (provider())
            provider()->updateRememberPlay(v);
    });
    cards->addWidget(playback);

    auto *audio = new _SettingsSection(Icon::speaker, s.settingsAudio(), {}, body);
    audio->setObjectName(QStringLiteral("card_audio"));
    value(audio, QStringLiteral("maxVolume"), s.maxVolumeSettings(), [this] { _showMaxVolumeSheet(); });
    value(audio, QStringLiteral("fixedSampleRate"), s.dsdFixedSampleRate(), [this] { _showSampleRateSelector(); });
    value(audio, QStringLiteral("digitalFilter"), s.digitalFilterLabel(), [this] { _showDigitalFilterSelector(); });
    value(audio, QStringLiteral("playlistCount"), s.playlistCount(), [this] { _showPlaylistCountSheet(); });
    value(audio, QStringLiteral("vuMeter"), s.vuMeterAlgorithm(), [this] { _showVuMeterAlgorithmSelector(); });
    toggle(audio, QStringLiteral("pureDigital"), s.pureDigitalVolumeControl(), [provider](bool v) {
        if (provider())
            provider()->modifyDigitalSignalVolumeControlStatus(v);
    });
    toggle(audio, QStringLiteral("outputMute"), s.outputMuteWhenSwitching(), [provider](bool v) {
        if (provider())
            provider()->updateOutputMute(v);
    });
    toggle(audio, QStringLiteral("jumpToPlay"), s.jumpToPlayInterface(), [provider](bool v) {
        if (provider())
            provider()->updateJumpWithPlay(v);
    });
    toggle(audio, QStringLiteral("addOnlyToPlaylist"), s.addOnlyToPlaylist(), [provider](bool v) {
        if (provider())
            provider()->updateAddSingleSongToList(v);
    });
    // The provider takes a number here: 1 for on, 0 for off. refreshRows() sets this switch from
    // usesRawVolumeScale(), which also decides how the maximum volume is written.
    toggle(audio, QStringLiteral("digitalVolumeDisplay"), s.audioDigitalVolumeDisplay(), [provider](bool v) {
        if (provider())
            provider()->updateVolumeDisplayMode(v ? 1 : 0);
    });
    cards->addWidget(audio);

    auto *display = new _SettingsSection(Icon::monitor, s.settingsDisplay(), {}, body);
    display->setObjectName(QStringLiteral("card_display"));
    value(display, QStringLiteral("brightness"), s.screenBrightness(), [this] { _showBrightnessSheet(); });
    value(display, QStringLiteral("standbyTime"), s.screenStandbyTime(), [this] { _showStandbyTimeSelector(); });
    // The last argument asks for a new read of the settings when the sub-page closes, because this
    // row shows a value that belongs to it. The ambient light row does the same; network and about
    // show no such value and pass false.
    value(display, QStringLiteral("screensaver"), s.screensaverSettingsTitle(), [this] {
        pushSubPage(SubPage::screensaver, S::of(this).screensaverSettingsTitle(), true);
    });
    value(display, QStringLiteral("hdmi"), s.hdmiResolution(), [this] { _showHdmiResolutionSelector(); });
    value(display, QStringLiteral("ambientLight"), s.ambientLightSettings(), [this] {
        pushSubPage(SubPage::ambientLight, S::of(this).ambientLightSettings(), true);
    });
    cards->addWidget(display);

    auto *general = new _SettingsSection(Icon::menu, s.settingsGeneral(), {}, body);
    general->setObjectName(QStringLiteral("card_general"));
    value(general, QStringLiteral("language"), s.language(), [this] { _showLanguageSelector(); });
    value(general, QStringLiteral("timeZone"), s.timezone(), [this] { _showTimezoneSelector(); });
    toggle(general, QStringLiteral("autoTime"), s.autoSetTime(), [provider](bool v) {
        if (provider())
            provider()->updateAutoSetTime(v);
    });
    value(general, QStringLiteral("date"), s.dateLabel(), [this] { _showDatePicker(); });
    value(general, QStringLiteral("time"), s.timeLabel(), [this] { _showTimePicker(); });
    value(general, QStringLiteral("network"), s.deviceInfoNetworkInfo(), [this] {
        pushSubPage(SubPage::network, S::of(this).deviceInfoNetworkInfo(), false);
    });
    value(general, QStringLiteral("usbMode"), s.usbFunctionSwitch(), [this] { _showOtgModeSelector(); });
    cards->addWidget(general);

    auto *about = new _SettingsSection(Icon::info, s.settingsAbout(), [this] {
        pushSubPage(SubPage::about, S::of(this).settingsAbout(), false);
    }, body);
    about->setObjectName(QStringLiteral("card_about"));
    cards->addWidget(about);
    cards->addStretch(1);

    // The scroll area takes ownership of the body and with it of the cards and rows.
    m_scroll->setWidget(body);
    // Comes last because refreshRows() expects the rows to be in the maps. There is no provider
    // yet, so this pass shows the defaults.
    refreshRows();
}

int CorviDeviceSettingsScreen::rowWidgetCount() const
{
    return int(findChildren<_SettingsValueRow *>().size() + findChildren<_SettingsSwitchRow *>().size()
               + findChildren<_SettingsSection *>().size());
}

// Gives null for an unknown name and, unlike operator[], adds no entry to the map.
_SettingsValueRow *CorviDeviceSettingsScreen::valueRow(const QString &name) const
{
    return m_values.value(name);
}

_SettingsSwitchRow *CorviDeviceSettingsScreen::switchRow(const QString &name) const
{
    return m_switches.value(name);
}

QString CorviDeviceSettingsScreen::title() const
{
    return m_header->title();
}

// Rewrites the rows from the snapshot, with a default for what is missing. The names used here
// must have been added by buildCards(): operator[] would insert a null pointer for an unknown one,
// and the call on it would crash. Runs after building, on the show that looks for the provider and
// on each changed signal.
void CorviDeviceSettingsScreen::refreshRows()
{
    const S &s = S::of(this);
    const DeviceSettingsProvider *p = m_provider;
    const std::optional<DeviceSettingsInfo> none;
    const std::optional<DeviceSettingsInfo> &info = p ? p->deviceSettingsInfo() : none;
    // Points into the snapshot held by info, so it must not be kept beyond this call. Null means
    // that nothing has been read, and each use below tests for it.
    const DeviceInfoData *d = info ? &info->data : nullptr;

    // The name the player gives itself, else the record's; the placeholder of an absent group is translated.
    QString title = m_device.name;
    if (d) {
        const QString name = d->about.text("device_name").value_or(QString());
        if (!name.isEmpty())
            title = localizeHardcodedUiText(name);
    }
    m_header->setTitle(title);

    auto audioFlag = [d](const char *key, bool fallback) {
        return d ? d->audio.flag(key).value_or(fallback) : fallback;
    };
    // The snapshot's flag wins, even when it is false; the provider's separate value counts only
    // when the snapshot has none. With neither, the switch shows off.
    bool pureDigital = false;
    if (d && d->audio.flag("digital_signal_output_volume_control"))
        pureDigital = *d->audio.flag("digital_signal_output_volume_control");
    else if (p && p->digitalFixedVolumeEnabled())
        pureDigital = *p->digitalFixedVolumeEnabled();
    // Comparing the optional with 1 covers the missing case too: no value is not equal to 1, so
    // automatic time counts as off.
    const bool autoTime = d && d->common.number("auto_time") == 1;
    const bool rawScale = d && d->audio.usesRawVolumeScale();

    m_switches[QStringLiteral("folderJump")]->setValue(audioFlag("jump", false));
    m_switches[QStringLiteral("rememberPlay")]->setValue(audioFlag("remember", false));

    // The provider's own limit comes before the one in the snapshot. _showMaxVolumeSheet() uses
    // the same order, so the row and the sheet start from the same value.
    std::optional<QString> limit = p ? p->maxVolumeLimit() : std::nullopt;
    if (!limit && d)
        limit = d->audio.text("max_volume_limit");
    _SettingsValueRow *maxVolume = m_values[QStringLiteral("maxVolume")];
    maxVolume->setValue(_formatMaxVolume(limit, rawScale));
    // With pure digital output on, the limit can be changed only if the current output has a local
    // volume; with it off, the row is always enabled.
    maxVolume->setEnabled(!pureDigital || (p && p->currentOutputSupportsLocalVolume()));
    m_values[QStringLiteral("fixedSampleRate")]->setValue(_formatSampleRate(d ? d->dsd.text("fix_sampling_output") : std::nullopt));
    m_values[QStringLiteral("digitalFilter")]->setValue(_currentDigitalFilterText(this, p ? p->numFilter() : std::nullopt));
    // The fallback of 3000 must match the one in _showPlaylistCountSheet(), or the row and the
    // sheet would disagree.
    m_values[QStringLiteral("playlistCount")]->setValue(
        d && d->audio.text("play_list_max_num") ? *d->audio.text("play_list_max_num") : QStringLiteral("3000"));
    m_values[QStringLiteral("vuMeter")]->setValue(_vuMeterAlgorithmLabel(this, d ? d->audio.text("vu_meter_algorithm") : std::nullopt));
    m_switches[QStringLiteral("pureDigital")]->setValue(pureDigital);
    m_switches[QStringLiteral("outputMute")]->setValue(audioFlag("volume_reset", false));
    m_switches[QStringLiteral("jumpToPlay")]->setValue(audioFlag("jump_with_play", true));
    m_switches[QStringLiteral("addOnlyToPlaylist")]->setValue(audioFlag("add_single_song_to_list", true));
    m_switches[QStringLiteral("digitalVolumeDisplay")]->setValue(rawScale);

    const std::optional<qint64> brightness = d ? d->display.number("brightness") : std::nullopt;
    // The 80 shown for a missing value is also where _showBrightnessSheet() starts.
    m_values[QStringLiteral("brightness")]->setValue(brightness ? QString::number(*brightness) : QStringLiteral("80"));
    m_values[QStringLiteral("standbyTime")]->setValue(_standbyTimeText(this, d ? d->display.number("stand_by_time") : std::nullopt));
    m_values[QStringLiteral("screensaver")]->setValue(
        _screensaverStyleText(this, d ? d->display.number("screen_saver_style") : std::nullopt));
    _SettingsValueRow *hdmi = m_values[QStringLiteral("hdmi")];
    hdmi->setValue(d ? localizeHardcodedUiText(d->display.text("current_hdmi_resolution").value_or(QString())) : QString());
    // Without a list there is nothing to choose from, so a missing list and an empty one both
    // disable the row.
    const std::optional<QStringList> hdmiList = d ? d->display.textList("hdmi_resolution_list") : std::nullopt;
    hdmi->setEnabled(hdmiList && !hdmiList->isEmpty());
    _SettingsValueRow *ambient = m_values[QStringLiteral("ambientLight")];
    // True is only possible with a snapshot, as _showsAmbientRow() returns false for an empty
    // optional. That is why d can be dereferenced below without another test.
    const bool showsAmbient = _showsAmbientRow(d ? std::optional<DeviceDisplaySettings>(d->display) : std::nullopt);
    ambient->setVisible(showsAmbient);
    if (showsAmbient)
        ambient->setValue(_ambientLightSummary(this, d->display));

    // A missing text becomes the translated "unknown"; one that is present goes through the
    // localisation of the player's fixed texts.
    auto commonText = [d, &s](const char *key) {
        const std::optional<QString> v = d ? d->common.text(key) : std::nullopt;
        return v ? localizeHardcodedUiText(*v) : s.statusUnknown();
    };
    m_values[QStringLiteral("language")]->setValue(commonText("language"));
    m_values[QStringLiteral("timeZone")]->setValue(commonText("time_zone"));
    m_switches[QStringLiteral("autoTime")]->setValue(autoTime);
    // While the player sets its clock itself, date and time cannot be set by hand.
    m_values[QStringLiteral("date")]->setEnabled(!autoTime);
    m_values[QStringLiteral("time")]->setEnabled(!autoTime);
    m_values[QStringLiteral("usbMode")]->setValue(_displayOtgMode(d ? d->common.text("otgmode") : std::nullopt));
}

// Centres the column and caps its width: a page 200 px wider than the cap leaves 100 px on each
// side. The value rows are told the column's width, not the page's, so they lay out for the space
// they really have.
void CorviDeviceSettingsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int width = std::min(kMaxColumnWidth, this->width());
    m_column->setGeometry((this->width() - width) / 2, 0, width, height());
    for (_SettingsValueRow *row : std::as_const(m_values))
        row->setColumnWidth(width);
}

void CorviDeviceSettingsScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemePalette::of(this).pageBackground);
}

void CorviDeviceSettingsScreen::keyPressEvent(QKeyEvent *event)
{
    // Clicks the header's button instead of popping directly, so that key and button share one
    // path, including a custom m_onBack.
    if (BackKeyDispatcher::isBackKey(event)) {
        event->accept();
        m_header->backButton()->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CorviDeviceSettingsScreen::pushSubPage(SubPage page, const QString &title, bool refreshOnReturn)
{
    // Indexed by the numeric value of SubPage, so the order must follow that of the enumerators; a
    // new page needs its entry here at the same position.
    static const char *const routes[] = {"/screensaver_settings", "/ambient_light_settings", "/network_settings", "/about"};
    RouteFuture closed = AppNavigator::push(
        this,
        [page, title]() -> QWidget * {
            if (hooks().buildSubPage)
                return hooks().buildSubPage(page, title);
            return new SubPagePlaceholder(title);
        },
        AppPushOptions()
            .withBottomBarBehavior(BottomBarBehavior::hideOnScroll)
            .withSettings({QString::fromLatin1(routes[int(page)]), title}));
    if (!refreshOnReturn)
        return;
    // Closed, or refused during a transition (a completed future): the settings are read again.
    closed.then(this, [this](const QVariant &) {
        if (m_provider)
            m_provider->refreshSettings();
    });
}

// ---- Formatters ----

QString CorviDeviceSettingsScreen::_formatMaxVolume(const std::optional<QString> &text)
{
    return _formatMaxVolume(text, false);
}

QString CorviDeviceSettingsScreen::_formatMaxVolume(const std::optional<QString> &text, bool rawScale)
{
    if (!text)
        return QString();
    // Text that is not a number is shown just as the player sent it.
    const std::optional<double> v = parseReal(*text);
    if (!v)
        return *text;
    // Either sign is the attenuation below full scale.
    const double db = -std::abs(*v);
    // Rounds twice, first the decibels and then the converted value, so the label has no fraction.
    // "22.6" and "-22.6" both become -23 before the conversion.
    return VolumeDisplayUtils::formatDisplayValue(
        rawScale, double(std::lround(VolumeDisplayUtils::displayValueFromDbValue(rawScale, double(std::lround(db))))));
}

// "PCM_48000" becomes "48kHz" and "PCM_44100" becomes "44.1kHz". One decimal is exact for the
// rates that _availableSampleRates() offers. Text without the prefix, or with something other than
// digits after it, is returned unchanged; missing or empty text gives an empty string.
QString CorviDeviceSettingsScreen::_formatSampleRate(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return QString();
    if (!text->startsWith(QLatin1String("PCM_")))
        return *text;
    const std::optional<qint64> hz = parseDecimal(text->mid(4));
    if (!hz)
        return *text;
    if (*hz % 1000 == 0)
        return QString::number(*hz / 1000) + QLatin1String("kHz");
    return QString::number(double(*hz) / 1000.0, 'f', 1) + QLatin1String("kHz");
}

// The result has to match an option of _showOtgModeSelector(), which offers "OTG" and "Device": a
// reported "USB" therefore reads "Device", and a missing or empty mode counts as "OTG".
QString CorviDeviceSettingsScreen::_displayOtgMode(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return QStringLiteral("OTG");
    if (*text == QLatin1String("USB"))
        return QStringLiteral("Device");
    return localizeHardcodedUiText(*text);
}

// The position in this list is the filter's number, both when numFilter is read and when a choice
// is sent. Reordering it would select the wrong filters.
QStringList CorviDeviceSettingsScreen::_digitalFilterModes(const QWidget *context)
{
    const S &s = S::of(context);
    return {s.digitalFilterMinimumPhaseShort(),    s.digitalFilterLinearFastSharpShort(),
            s.digitalFilterLinearFastRolloff(),    s.digitalFilterLinearFastLowRippleShort(),
            s.digitalFilterLinearSlowShort(),      s.digitalFilterMinimumFastShort(),
            s.digitalFilterMinimumSlowShort(),     s.digitalFilterMinimumSlowLowDispersionShort()};
}

// "3" gives the fourth entry. Missing text, text that is not a number and an index outside the
// list all give the first.
QString CorviDeviceSettingsScreen::_currentDigitalFilterText(const QWidget *context, const std::optional<QString> &numFilter)
{
    const QStringList modes = _digitalFilterModes(context);
    const std::optional<int> index = parseInteger(numFilter);
    if (index && *index >= 0 && *index < modes.size())
        return modes[*index];
    return modes.first();
}

// Only "analog" has a label of its own; any other text and a missing one read as realtime, the
// default the chooser also uses.
QString CorviDeviceSettingsScreen::_vuMeterAlgorithmLabel(const QWidget *context, const std::optional<QString> &text)
{
    const S &s = S::of(context);
    return text == QStringLiteral("analog") ? s.vuMeterAlgorithmAnalog() : s.vuMeterAlgorithmRealtime();
}

namespace {
// Runs parallel to _standbyLabels(): both have nine entries in the same order, and the conversions
// in both directions go by position. A change to one needs the same change in the other.
constexpr qint64 kStandbyMs[] = {15000, 30000, 60000, 120000, 300000, 600000, 900000, 1800000, 3600000};
}

QStringList CorviDeviceSettingsScreen::_standbyLabels(const QWidget *context)
{
    const S &s = S::of(context);
    return {s.time15Seconds(), s.time30Seconds(), s.time1Minute(),   s.time2Minutes(), s.time5Minutes(),
            s.time10Minutes(), s.time15Minutes(), s.time30Minutes(), s.time1Hour()};
}

// Looks for an exact match: 60000 gives the third label, while 45000 or a missing value reads as
// unknown and leaves the chooser without a marked row.
QString CorviDeviceSettingsScreen::_standbyTimeText(const QWidget *context, std::optional<qint64> milliseconds)
{
    if (milliseconds) {
        const QStringList labels = _standbyLabels(context);
        for (int i = 0; i < 9; ++i)
            if (kStandbyMs[i] == *milliseconds)
                return labels[i];
    }
    return S::of(context).statusUnknown();
}

// Turns a label back into its time, so it must be in the language now active. A label not in the
// list gives 300000, five minutes.
qint64 CorviDeviceSettingsScreen::_standbyMilliseconds(const QWidget *context, const QString &label)
{
    const qsizetype i = _standbyLabels(context).indexOf(label);
    return i >= 0 ? kStandbyMs[i] : 300000;
}

QString CorviDeviceSettingsScreen::_screensaverStyleText(const QWidget *context, std::optional<qint64> style)
{
    const S &s = S::of(context);
    // A missing style becomes -1 and so takes the default case, like an unknown number.
    switch (style.value_or(-1)) {
    case 0: return s.screensaverStyleDigitalClock();
    case 1: return s.screensaverStyleSpectrumJump();
    case 2: return s.screensaverStyleVuMeter();
    case 3: return s.screensaverStyleVinylRecord();
    case 4: return s.screensaverStyleBlackScreen();
    case 5: return s.screensaverStyleFloatingLyric();
    case 6: return s.screensaverStyleSpatialLyric();
    default: return s.statusUnknown();
    }
}

QString CorviDeviceSettingsScreen::_ambientLightSummary(const QWidget *context, const DeviceDisplaySettings &display)
{
    const S &s = S::of(context);
    // Only an explicit false reads as off. A missing status does not equal false, so the mode
    // decides the text.
    if (display.flag("ambient_light_status") == false)
        return s.ambientLightOff();
    switch (display.number("ambient_light_mode").value_or(-1)) {
    case 0: return s.ambientLightModeDefault();
    case 1: return s.ambientLightModeRotate();
    case 2: return s.ambientLightModeBreath();
    default: return s.statusUnknown();
    }
}

// An explicit support flag settles it, even when it is false. Without one, a mode within 0..2 is
// taken as the sign that the player has the light; a missing or other mode hides the row.
bool CorviDeviceSettingsScreen::_showsAmbientRow(const std::optional<DeviceDisplaySettings> &display)
{
    if (!display)
        return false;
    if (const std::optional<bool> supported = display->flag("ambient_light_supported"))
        return *supported;
    const std::optional<qint64> mode = display->number("ambient_light_mode");
    return mode && *mode >= 0 && *mode <= 2;
}

// The two known limits give ascending lists, ten rates up to 768000 and six up to 192000. A
// missing or different limit gives all ten, grouped as multiples of 44100 followed by multiples of
// 48000.
QStringList CorviDeviceSettingsScreen::_availableSampleRates(const std::optional<QString> &maxFixSampling)
{
    QList<int> rates;
    if (maxFixSampling == QStringLiteral("PCM_768000"))
        rates = {44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000, 705600, 768000};
    else if (maxFixSampling == QStringLiteral("PCM_192000"))
        rates = {44100, 48000, 88200, 96000, 176400, 192000};
    else
        rates = {44100, 88200, 176400, 352800, 705600, 48000, 96000, 192000, 384000, 768000};
    QStringList out;
    for (int r : rates)
        out.append(QStringLiteral("PCM_") + QString::number(r));
    return out;
}

// Expects year, month and day separated by dots, with spaces allowed around each part. Any other
// number of parts, a part that is not plain digits or an impossible date such as month 13 gives
// nothing, and the caller falls back to today.
std::optional<QDate> CorviDeviceSettingsScreen::_parseDeviceDate(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QStringList parts = text->split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    std::optional<qint64> v[3];
    for (int i = 0; i < 3; ++i)
        if (!(v[i] = parseDecimal(parts[i].trimmed())))
            return std::nullopt;
    const QDate date{int(*v[0]), int(*v[1]), int(*v[2])};
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// Needs at least hours and minutes and ignores the rest: "7:05:30" gives 07:05. An hour of 24
// makes the time invalid and gives nothing.
std::optional<QTime> CorviDeviceSettingsScreen::_parseDeviceTime(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QStringList parts = text->split(QLatin1Char(':'));
    if (parts.size() < 2)
        return std::nullopt;
    const std::optional<qint64> hour = parseDecimal(parts[0].trimmed());
    const std::optional<qint64> minute = parseDecimal(parts[1].trimmed());
    if (!hour || !minute)
        return std::nullopt;
    const QTime time{int(*hour), int(*minute)};
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

QDate CorviDeviceSettingsScreen::_currentDeviceDate() const
{
    // The conditional yields a temporary, which the reference keeps alive to the end of the
    // method.
    const std::optional<DeviceSettingsInfo> &info = m_provider ? m_provider->deviceSettingsInfo() : std::optional<DeviceSettingsInfo>();
    std::optional<QString> text = info ? info->data.common.text("data_now") : std::nullopt;
    // The placeholder for "unknown" counts as no date, which leads to the current one from the
    // hook or the system.
    if (text == S::of(this).statusUnknown())
        text.reset();
    if (const std::optional<QDate> d = _parseDeviceDate(text))
        return *d;
    return hooks().today ? hooks().today() : QDate::currentDate();
}

QTime CorviDeviceSettingsScreen::_currentDeviceTime() const
{
    const std::optional<DeviceSettingsInfo> &info = m_provider ? m_provider->deviceSettingsInfo() : std::optional<DeviceSettingsInfo>();
    std::optional<QString> text = info ? info->data.common.text("time_now") : std::nullopt;
    if (text == S::of(this).statusUnknown())
        text.reset();
    // The same fallback as for the date: the player's time if it can be read, else the hook's,
    // else the system's.
    if (const std::optional<QTime> t = _parseDeviceTime(text))
        return *t;
    return hooks().now ? hooks().now() : QTime::currentTime();
}

// ---- Choosers ----

RouteFuture CorviDeviceSettingsScreen::_showOptionSheet(std::function<void(int, const QString &)> onChoice,
                                                        const QStringList &options, const std::optional<QString> &current,
                                                        const QString &title, Labeler labelBuilder)
{
    // The label builder may be absent or decline an option; the raw option is then its own label.
    auto labelOf = [labelBuilder](const QString &option) {
        if (labelBuilder)
            if (const std::optional<QString> l = labelBuilder(option))
                return *l;
        return option;
    };
    QStringList labels;
    int currentRow = -1;
    const std::optional<QString> currentLabel =
        current && labelBuilder ? std::optional<QString>(labelOf(*current)) : std::nullopt;
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QString label = labelOf(options[i]);
        // Names from the player are shown as they are; its Chinese placeholders in the active language.
        labels.append(localizeHardcodedUiText(label));
        // Marks the first row that equals the current value or, with a label builder, has the same
        // label. So an unknown meter algorithm, which is labelled as realtime, still marks the
        // realtime row. If nothing matches, currentRow stays at -1.
        if (currentRow < 0 && ((current && options[i] == *current) || (currentLabel && *currentLabel == label)))
            currentRow = int(i);
    }
    Navigator *root = Navigator::rootOf(this);
    const int maxHeight = root ? int(root->height() * kOptionSheetHeightFraction) : 0;
    // Shared between the sheet and the handler below, because the sheet is gone when the choice is
    // delivered. It stays at -1 when the sheet is dismissed without one.
    auto picked = std::make_shared<int>(-1);
    RouteFuture closed = showAppBottomSheet(
        this,
        [title, labels, currentRow, maxHeight, picked]() -> QWidget * {
            auto *sheet = new _OptionSheet(title, labels, currentRow, maxHeight);
            QObject::connect(sheet, &_OptionSheet::chosen, sheet, [sheet, picked](int row) {
                // Only the first choice counts. A second tap while the sheet is closing would
                // otherwise pop the route underneath.
                if (*picked >= 0)
                    return;
                *picked = row;
                if (Navigator *owner = Navigator::of(sheet))
                    owner->pop(row);
            });
            return sheet;
        },
        true, RouteSettings{QStringLiteral("/settings_option_sheet"), title});
    // The sheet closes first; then the choice is handed over.
    closed.then(this, [picked, options, onChoice](const QVariant &) {
        // Hands over the raw option and not its label, so callers can send it to the player as it
        // is.
        if (*picked >= 0 && *picked < options.size() && onChoice)
            onChoice(*picked, options[*picked]);
    });
    return closed;
}

void CorviDeviceSettingsScreen::_showOtgModeSelector()
{
    const auto &info = m_provider ? m_provider->deviceSettingsInfo() : std::optional<DeviceSettingsInfo>();
    const std::optional<QString> otg = info ? info->data.common.text("otgmode") : std::nullopt;
    QPointer<DeviceSettingsProvider> p(m_provider);
    // Sends the option's text, not its position.
    _showOptionSheet([p](int, const QString &option) { if (p) p->updateOtgMode(option); },
                     {QStringLiteral("OTG"), QStringLiteral("Device")}, _displayOtgMode(otg), S::of(this).usbFunctionSwitch());
}

void CorviDeviceSettingsScreen::_showLanguageSelector()
{
    const auto &info = m_provider ? m_provider->deviceSettingsInfo() : std::optional<DeviceSettingsInfo>();
    const std::optional<QStringList> list = info ? info->data.common.textList("language_list") : std::nullopt;
    const QStringList options = list ? *list : QStringList{S::of(this).statusUnknown()};
    QPointer<DeviceSettingsProvider> p(m_provider);
    // The index refers to the player's own list, so the options are passed in the order received,
    // and both index and text are sent.
    _showOptionSheet([p](int index, const QString &option) { if (p) p->updateLanguage(index, option); }, options,
                     info ? info->data.common.text("language") : std::nullopt, S::of(this).selectLanguage());
}

void CorviDeviceSettingsScreen::_showHdmiResolutionSelector()
{
    const auto &info = m_provider ? m_provider->deviceSettingsInfo() : std::optional<DeviceSettingsInfo>();
    const std::optional<QStringList> list = info ? info->data.display.textList("hdmi_resolution_list") : std::nullopt;
    // refreshRows() disables the row in this case; the check here also keeps the use of info
    // further down valid, since a list can only come from an existing snapshot.
    if (!list || list->isEmpty()) {
        ToastUtils::show(this, S::of(this).hdmiResolutionListEmpty(), 2000);
        return;
    }
    QPointer<DeviceSettingsProvider> p(m_provider);
    _showOptionSheet([p](int index, const QString &option) { if (p) p->updateHdmiResolution(index, option); }, *list,
                     info->data.display.text("current_hdmi_resolution"), S::of(this).selectHdmiResolution());
}

void CorviDeviceSettingsScreen::_showStandbyTimeSelector()
{
    const auto &info = m_provider ? m_provider->deviceSettingsInfo() : std::optional<DeviceSettingsInfo>();
    QPointer<DeviceSettingsProvider> p(m_provider);
    QPointer<CorviDeviceSettingsScreen> self(this);
    // Needs the page as well as the provider, because the label is turned back into milliseconds
    // through the page's language.
    _showOptionSheet([p, self](int, const QString &option) {
        if (p && self)
            p->updateScreenTimeOut(_standbyMilliseconds(self, option));
    }, _standbyLabels(this), _standbyTimeText(this, info ? info->data.display.number("stand_by_time") : std::nullopt),
                     S::of(this).selectScreenStandbyTime());
}

void CorviDeviceSettingsScreen::_showVuMeterAlgorithmSelector()
{
    const auto &info = m_provider ? m_provider->deviceSettingsInfo() : std::optional<DeviceSettingsInfo>();
    const QString current = (info ? info->data.audio.text("vu_meter_algorithm") : std::nullopt).value_or(QStringLiteral("realtime"));
    QPointer<DeviceSettingsProvider> p(m_provider);
    QPointer<CorviDeviceSettingsScreen> self(this);
    // The options are the player's own words and the label builder supplies the visible text, so
    // the choice can be sent without translating it back.
    _showOptionSheet([p](int, const QString &option) { if (p) p->updateVuMeterAlgorithm(option); },
                     {QStringLiteral("realtime"), QStringLiteral("analog")}, current, S::of(this).selectVuMeterAlgorithm(),
                     [self](const QString &option) -> std::optional<QString> {
                         if (!self)
                             return std::nullopt;
                         return _vuMeterAlgorithmLabel(self, option);
                     });
}

void CorviDeviceSettingsScreen::_showDigitalFilterSelector()
{
    QPointer<DeviceSettingsProvider> p(m_provider);
    // The position is what gets sent; the translated names serve only for display and for finding
    // the current row.
    _showOptionSheet([p](int index, const QString &) { if (p) p->updateDigitalFilterMode(index); }, _digitalFilterModes(this),
                     _currentDigitalFilterText(this, m_provider ? m_provider->numFilter() : std::nullopt),
                     S::of(this).selectDigitalFilterTitle());
}

// Asks the player whether a fixed rate is possible, waits, and then reads the answer from the
// provider. Page and provider can both disappear during the waits, so everything after them goes
// through the QPointers and not through this.
QCoro::Task<> CorviDeviceSettingsScreen::_showSampleRateSelector()
{
    QPointer<CorviDeviceSettingsScreen> self(this);
    QPointer<DeviceSettingsProvider> p(m_provider);
    if (!p)
        co_return;
    co_await p->queryCanSettingsFixSamplingOutput();
    if (!self)
        co_return;
    co_await self->sleep(milliseconds(500));
    // If the user has left the page during the wait, neither a message nor the sheet appears over
    // whatever is shown now.
    if (!self || !p || !self->isShown())
        co_return;
    const S &s = S::of(self);
    const std::optional<bool> can = p->canSettingsFixSamplingOutput();
    // Three outcomes: no value means the query brought no answer, false that the player cannot do
    // it, and only true leads on to the sheet.
    if (!can) {
        ToastUtils::show(self, s.queryDeviceSupportFailed(), 2000);
        co_return;
    }
    if (!*can) {
        ToastUtils::show(self, s.notSupportFixedSampleRate(), 2000);
        co_return;
    }
    const auto &info = p->deviceSettingsInfo();
    self->_showOptionSheet(
        [self, p](int, const QString &rate) {
            if (!p)
                return;
            // The lambda below is a coroutine and takes its pointers as parameters on purpose:
            // these are copied into the coroutine's frame, whereas captures would vanish with the
            // temporary lambda at the first wait.
            p->updateDecoderNumFilterMode(rate);
            // The player applies the rate, then its settings are read again.
            [](QPointer<CorviDeviceSettingsScreen> self, QPointer<DeviceSettingsProvider> p) -> QCoro::Task<> {
                // The page may be gone by the time the rate is chosen. The read then still takes
                // place, after the plain timer.
                if (self)
                    co_await self->sleep(milliseconds(300));
                else
                    co_await QCoro::sleepFor(milliseconds(300));
                if (p)
                    co_await p->refreshSettings();
            }(self, p);
        },
        _availableSampleRates(p->maxFixSampling()), info ? info->data.dsd.text("fix_sampling_output") : std::nullopt,
        s.selectFixedSampleRate(), [](const QString &rate) -> std::optional<QString> { return _formatSampleRate(rate); });
}

void CorviDeviceSettingsScreen::_showBrightnessSheet()
{
    const auto &info = m_provider ? m_provider->deviceSettingsInfo() : std::optional<DeviceSettingsInfo>();
    const std::optional<qint64> b = info ? info->data.display.number("brightness") : std::nullopt;
    const double value = b ? double(*b) : 80.0;
    QPointer<DeviceSettingsProvider> p(m_provider);
    const QString title = S::of(this).screenBrightness();
    showAppBottomSheet(this, [title, value, p]() -> QWidget * {
        // The callback holds only the provider, so the sheet does not depend on the page that
        // opened it.
        return new _BrightnessSheet(title, value, [p](int v) { if (p) p->updateDeviceBrightness(v); });
    }, true, RouteSettings{QStringLiteral("/brightness_sheet"), {}});
}

void CorviDeviceSettingsScreen::_showMaxVolumeSheet()
{
    const auto &info = m_provider ? m_provider->deviceSettingsInfo() : std::optional<DeviceSettingsInfo>();
    std::optional<QString> limit = m_provider ? m_provider->maxVolumeLimit() : std::nullopt;
    if (!limit && info)
        limit = info->data.audio.text("max_volume_limit");
    // The sheet works with a positive attenuation from 0 to 64: "-23" gives 23 and "-80" is
    // limited to 64. A missing limit and one that cannot be read both start at 23.
    const double parsed = parseReal(limit.value_or(QStringLiteral("-23"))).value_or(23.0);
    const double attenuation = std::clamp(parsed == 0 ? 0.0 : std::abs(parsed), 0.0, 64.0);
    const bool raw = info && info->data.audio.usesRawVolumeScale();
    QPointer<DeviceSettingsProvider> p(m_provider);
    const QString title = S::of(this).maxVolumeSettings();
    showAppBottomSheet(this, [title, attenuation, raw, p]() -> QWidget * {
        return new _MaxVolumeSheet(title, attenuation, raw, [p](const QString &v) { if (p) p->updateMaxVolume(v); });
    }, true, RouteSettings{QStringLiteral("/max_volume_sheet"), {}});
}

void CorviDeviceSettingsScreen::_showPlaylistCountSheet()
{
    const auto &info = m_provider ? m_provider->deviceSettingsInfo() : std::optional<DeviceSettingsInfo>();
    // A missing count, or text that is not a whole number, starts the sheet at 3000.
    const int count = parseInteger(info ? info->data.audio.text("play_list_max_num") : std::nullopt).value_or(3000);
    QPointer<DeviceSettingsProvider> p(m_provider);
    const QString title = S::of(this).playlistCount();
    showAppBottomSheet(this, [title, count, p]() -> QWidget * {
        return new _PlaylistCountSheet(title, count, [p](int v) { if (p) p->updatePlayListMaxNum(v); });
    }, true, RouteSettings{QStringLiteral("/playlist_count_sheet"), {}});
}

namespace {
// Shows a picker dialog and gives back what it confirmed, or nothing when it closes otherwise.
template <typename Dialog, typename Value>
QCoro::Task<std::optional<Value>> pickInDialog(QPointer<QWidget> owner, Value initial, QString route)
{
    // Shared with the dialog's handler and still empty after a cancel or any other way of closing,
    // which is how the caller tells them from a confirmed value.
    auto chosen = std::make_shared<std::optional<Value>>();
    const RouteFuture closed = showAppDialogWith(owner, [owner, initial, chosen]() -> QWidget * {
        auto *dialog = new Dialog(initial, owner);
        // The owner is the parent only while the constructor runs; the dialog is handed on without
        // one.
        dialog->setParent(nullptr);
        auto close = [dialog] {
            if (Navigator *nav = Navigator::of(dialog))
                nav->pop();
        };
        // Stores the value before closing, because the pop completes the future awaited below and
        // the result is read right after that.
        QObject::connect(dialog, &Dialog::confirmed, dialog, [chosen, close](const Value &value) {
            *chosen = value;
            close();
        });
        QObject::connect(dialog, &Dialog::cancelled, dialog, close);
        return dialog;
    }, true, RouteSettings{route, {}});
    co_await closed;
    co_return *chosen;
}
} // namespace

QCoro::Task<> CorviDeviceSettingsScreen::_showDatePicker()
{
    QPointer<CorviDeviceSettingsScreen> self(this);
    const auto chosen = co_await pickInDialog<_DatePickerDialog>(this, _currentDeviceDate(), QStringLiteral("/date_picker"));
    // Nothing is sent when the dialog was cancelled or when page or provider went away while it
    // was open. The page is checked first, since m_provider is one of its members.
    if (!self || !chosen || !self->m_provider)
        co_return;
    self->m_provider->updateSystemDate(chosen->year(), chosen->month(), chosen->day());
}

QCoro::Task<> CorviDeviceSettingsScreen::_showTimePicker()
{
    // Taken before the wait; afterwards only self may be used. Just the hour and the minute are
    // sent, as for a time read from the player.
    QPointer<CorviDeviceSettingsScreen> self(this);
    const auto chosen = co_await pickInDialog<_TimePickerDialog>(this, _currentDeviceTime(), QStringLiteral("/time_picker"));
    if (!self || !chosen || !self->m_provider)
        co_return;
    self->m_provider->updateSystemTime(chosen->hour(), chosen->minute());
}

void CorviDeviceSettingsScreen::_showTimezoneSelector()
{
    const auto &info = m_provider ? m_provider->deviceSettingsInfo() : std::optional<DeviceSettingsInfo>();
    QPointer<DeviceSettingsProvider> p(m_provider);
    // The sheet gets a copy of the common settings, or nothing without a snapshot, and the
    // provider receives both the label and the id of the chosen zone.
    TimeZoneSelectorSheet::show(info ? std::optional<DeviceCommonSettings>(info->data.common) : std::nullopt, this,
                                [p](const TimeZoneOption &option) {
                                    if (p)
                                        p->updateTimeZone(option.label, option.id);
                                },
                                S::of(this).selectTimezone());
}

/*
 * Builds the DAC player page and keeps it in step with the providers. Provider changes, slider
 * drags and resizes all end in one rebuild, which decides the display and writes it to the
 * widgets. The providers are looked up after the first show; until then, or if there is no DAC
 * provider, placeholders are shown. While a slider is dragged, a preview value stands in for the
 * DAC's own, and the command goes out on release. Work that outlives a call runs as a detached
 * task, so a coroutine must check that the page still exists when it resumes.
 */
#include "screens/dac_player_screen/dac_player_screen.h"

#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "data/models/dac_tunnel_message.h"
#include "data/services/device_http_client.h"
#include "kit/navigation/device_scope.h"
#include "kit/theme/pixel_font.h"
#include "neteasemusic/presentation/netease_native_image.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/player_navigator.h"
#include "screens/dac_player_screen/dac_player_widgets.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/player/player_layout_metrics.h"
#include "providers/dac_device_provider.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

// The layout margins, the artwork width and the room for the texts all count on this value, so it
// must stay shared.
constexpr int kSide = 20;
constexpr int kHeaderHeight = 48;

void logLine(const QString &line) { LogUtils::i(QStringLiteral("[DacPlayerScreen] ") + line); }

QLabel *playerLabel(QWidget *parent, const QString &name, int pixelSize, bool bold, int alpha)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // Titles and artists come from outside; as plain text, any markup in them is shown literally.
    label->setTextFormat(Qt::PlainText);
    setPixelFont(label, pixelSize, bold ? QFont::Bold : QFont::Normal);
    setTextColour(label, QColor(255, 255, 255, alpha));
    return label;
}

// The dark player ground of each theme: top and bottom of the gradient.
std::pair<QColor, QColor> playerGround(AppTheme theme)
{
    // The dark theme leaves the switch and takes the last return, which also serves as the
    // default.
    switch (theme) {
    case AppTheme::blue: return {QColor::fromRgb(0x21456B), QColor::fromRgb(0x0B1727)};
    case AppTheme::white: return {QColor::fromRgb(0x4A525E), QColor::fromRgb(0x16191E)};
    case AppTheme::dark: break;
    }
    return {QColor::fromRgb(0x2C323B), QColor::fromRgb(0x0D0F12)};
}

} // namespace

void DacPlayerScreen::registerWithPlayerNavigator()
{
    // The page is made without a parent, so whoever calls the builder has to take ownership of it.
    PlayerNavigator::setPageBuilder(PlayerNavigator::Page::dacPlayer, [] { return new DacPlayerScreen; });
}

// The column starts without a parent and passes to the scroll area in setWidget(). Members are
// initialised in the order they are declared in the class, so m_column must be declared before the
// widgets that take it as parent.
DacPlayerScreen::DacPlayerScreen(QWidget *parent)
    : QWidget(parent)
    , m_scroll(new QScrollArea(this))
    , m_column(new QWidget)
    , m_layout(new QVBoxLayout(m_column))
    , m_closeButton(new DacPlayerGlyphButton(DacPlayerGlyph::close, 40, m_column))
    , m_logo(new DacProviderLogo(m_column))
    , m_headerText(playerLabel(m_column, QStringLiteral("dac-player-header-text"), 16, true, 255))
    , m_artworkFrame(new QWidget(m_column))
    , m_artwork(new NetEaseNativeImage(m_artworkFrame))
    , m_title(playerLabel(m_column, QStringLiteral("dac-player-title"), 22, true, 255))
    , m_artist(playerLabel(m_column, QStringLiteral("dac-player-artist"), 15, false, 178))
    , m_favorite(new DacPlayerGlyphButton(DacPlayerGlyph::favorite, 36, m_column))
    , m_more(new DacPlayerGlyphButton(DacPlayerGlyph::more, 36, m_column))
    , m_quality(new DacQualityRow(m_column))
    , m_qualityGap(new QWidget(m_column))
    , m_progress(new DacPlayerSlider(0.01, false, m_column))
    , m_position(playerLabel(m_column, QStringLiteral("dac-player-position"), 12, false, 153))
    , m_duration(playerLabel(m_column, QStringLiteral("dac-player-duration"), 12, false, 153))
    , m_previousButton(new DacPlayerGlyphButton(DacPlayerGlyph::previous, 52, m_column))
    , m_playButton(new DacPlayerGlyphButton(DacPlayerGlyph::play, 72, m_column))
    , m_nextButton(new DacPlayerGlyphButton(DacPlayerGlyph::next, 52, m_column))
    , m_muteButton(new DacPlayerGlyphButton(DacPlayerGlyph::speaker, 36, m_column))
    , m_volume(new DacPlayerSlider(0.05, true, m_column))
    , m_volumeLabel(playerLabel(m_column, QStringLiteral("dac-player-volume-label"), 12, false, 178))
{
    setObjectName(QStringLiteral("dacPlayerScreen"));
    // The page itself takes the focus, so that keyPressEvent() receives the media keys, Space and
    // Escape.
    setFocusPolicy(Qt::StrongFocus);
    // The gradient covers the whole page: what lies under it is never painted.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_scroll->setObjectName(QStringLiteral("dac-player-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The column follows the width of the viewport; with the horizontal bar off, nothing could be
    // reached sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAttribute(Qt::WA_TranslucentBackground);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Keeps the scroll area from taking the focus, and with it the keys, away from the page.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidget(m_column);
    // Set after setWidget, which turns it on: the gradient shows through.
    m_column->setAutoFillBackground(false);

    m_closeButton->setObjectName(QStringLiteral("dac-player-close"));
    m_logo->setObjectName(QStringLiteral("dac-player-logo"));
    m_artworkFrame->setObjectName(QStringLiteral("dac-player-artwork"));
    m_artwork->setObjectName(QStringLiteral("dac-player-artwork-image"));
    m_favorite->setObjectName(QStringLiteral("dac-player-favorite"));
    m_more->setObjectName(QStringLiteral("dac-player-more"));
    m_favorite->setInert(true);
    m_more->setInert(true);
    m_quality->setObjectName(QStringLiteral("dac-player-quality"));
    m_progress->setObjectName(QStringLiteral("dac-player-progress"));
    m_previousButton->setObjectName(QStringLiteral("dac-player-previous"));
    m_playButton->setObjectName(QStringLiteral("dac-player-play"));
    m_playButton->setFilled(true);
    m_nextButton->setObjectName(QStringLiteral("dac-player-next"));
    m_muteButton->setObjectName(QStringLiteral("dac-player-mute"));
    m_volume->setObjectName(QStringLiteral("dac-player-volume"));
    // A fixed width keeps the volume slider from changing length as the label's text changes.
    m_volumeLabel->setFixedWidth(56);
    m_volumeLabel->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
    m_headerText->setAlignment(Qt::AlignCenter);
    // Room for the longest time ("10:00:00"), so a track of an hour or more is never cut.
    for (QLabel *time : {m_position, m_duration})
        time->setMinimumWidth(time->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 4);
    m_duration->setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);

    NetEaseNativeImage::Style style;
    style.background = QColor::fromRgb(0x1A1D22);
    style.iconColor = QColor(255, 255, 255, 110);
    style.iconSize = 72;
    style.radius = 16;
    m_artwork->setStyle(style);

    m_layout->setContentsMargins(kSide, 0, kSide, 24);
    m_layout->setSpacing(0);

    // Header: the close button at the start, the logo or the header text centred.
    auto *header = new QWidget(m_column);
    header->setFixedHeight(kHeaderHeight);
    auto *headerGrid = new QGridLayout(header);
    headerGrid->setContentsMargins(0, 0, 0, 0);
    // All three widgets share one grid cell, so the logo or text is centred on the full width and
    // not pushed aside by the close button. _rebuild() shows at most one of the two.
    headerGrid->addWidget(m_closeButton, 0, 0, Qt::AlignLeading | Qt::AlignVCenter);
    headerGrid->addWidget(m_logo, 0, 0, Qt::AlignCenter);
    headerGrid->addWidget(m_headerText, 0, 0, Qt::AlignCenter);
    m_layout->addWidget(header);
    m_layout->addSpacing(16);
    m_layout->addWidget(m_artworkFrame, 0, Qt::AlignHCenter);
    m_layout->addSpacing(24);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_title);
    texts->addWidget(m_artist);
    titleRow->addLayout(texts, 1);
    titleRow->addWidget(m_favorite, 0, Qt::AlignVCenter);
    titleRow->addWidget(m_more, 0, Qt::AlignVCenter);
    m_layout->addLayout(titleRow);
    m_layout->addSpacing(12);
    m_layout->addWidget(m_quality);
    // This gap is a widget and not layout spacing so that it can be hidden when there is no
    // quality information.
    m_qualityGap->setFixedHeight(12);
    m_layout->addWidget(m_qualityGap);
    m_layout->addSpacing(8);

    m_layout->addWidget(m_progress);
    auto *times = new QHBoxLayout;
    times->addWidget(m_position);
    times->addStretch(1);
    times->addWidget(m_duration);
    m_layout->addLayout(times);
    m_layout->addSpacing(16);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(28);
    controls->addStretch(1);
    controls->addWidget(m_previousButton);
    controls->addWidget(m_playButton);
    controls->addWidget(m_nextButton);
    controls->addStretch(1);
    m_layout->addLayout(controls);
    m_layout->addSpacing(24);

    auto *volumeRow = new QHBoxLayout;
    volumeRow->setSpacing(8);
    volumeRow->addWidget(m_muteButton);
    volumeRow->addWidget(m_volume, 1);
    volumeRow->addWidget(m_volumeLabel);
    m_layout->addLayout(volumeRow);
    // Takes up the height that is left over, which keeps the content together at the top.
    m_layout->addStretch(1);

    connect(m_closeButton, &QAbstractButton::clicked, this, &DacPlayerScreen::_close);
    connect(m_previousButton, &QAbstractButton::clicked, this, &DacPlayerScreen::_previous);
    connect(m_playButton, &QAbstractButton::clicked, this, &DacPlayerScreen::_togglePlayPause);
    connect(m_nextButton, &QAbstractButton::clicked, this, &DacPlayerScreen::_next);
    connect(m_muteButton, &QAbstractButton::clicked, this, &DacPlayerScreen::_toggleMuted);
    // A drag only moves the preview; nothing is sent to the DAC before the release.
    connect(m_progress, &DacPlayerSlider::changed, this, [this](double v) {
        m_previewProgress = v;
        _rebuild();
    });
    // The session or the seek capability may have gone during the drag, so both are checked again
    // at release. The preview is dropped in either case, and the rebuild then shows the DAC's own
    // progress.
    connect(m_progress, &DacPlayerSlider::finished, this, [this](double v) {
        m_previewProgress.reset();
        if (m_dac && DacPlayerRules::_canSeek(m_dac->hasNetRemoteSession(), m_dac->playback()))
            runDetached(m_dac->seekToProgress(v), QStringLiteral("DAC player seek"));
        _rebuild();
    });
    connect(m_volume, &DacPlayerSlider::changed, this, [this](double v) {
        m_previewVolume = v;
        _rebuild();
    });
    // Unlike the progress preview, the volume preview is kept here. _commitVolume() drops it once
    // the DAC has answered, so the slider does not jump back to the old level in between.
    connect(m_volume, &DacPlayerSlider::finished, this,
            [this](double v) { runDetached(_commitVolume(v), QStringLiteral("DAC player volume commit")); });

    // No provider has been looked up yet, so this fills in the placeholders.
    _rebuild();
}

void DacPlayerScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Done at each show, so the keys work again when the page comes back.
    setFocus(Qt::OtherFocusReason);
    // A page can be shown many times; the flag keeps the lookups and connections to one run, as a
    // second would make each change rebuild the page twice. The timer is bound to the page and
    // does not fire after its destruction.
    if (!m_started) {
        m_started = true;
        // The app-wide objects are found once the page sits on its navigator; the refresh waits
        // for the first frame.
        QTimer::singleShot(0, this, &DacPlayerScreen::_firstShown);
    }
}

// Any of the three lookups may find nothing, and the page then works without that object. The
// rebuild shows what the providers already hold, before the refresh asks the DAC for its current
// state.
void DacPlayerScreen::_firstShown()
{
    m_dac = AppScope::find<DacDeviceProvider>(this);
    m_music = AppScope::find<MusicProvider>(this);
    // A repaint is enough here, because paintEvent() reads the theme afresh.
    if (auto *theme = AppScope::find<ThemeProvider>(this))
        connect(theme, &ThemeProvider::changed, this, [this] { update(); });
    if (m_dac)
        connect(m_dac, &DacDeviceProvider::changed, this, &DacPlayerScreen::_rebuild);
    if (m_music)
        connect(m_music, &MusicProvider::changed, this, &DacPlayerScreen::_rebuild);
    _rebuild();
    if (m_dac)
        runDetached(m_dac->refreshPlayback(), QStringLiteral("DAC player refresh"));
}

void DacPlayerScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _layoutColumn();
}

// The scroll area is placed first because the rebuild cuts the texts and sizes the artwork by the
// new dimensions.
void DacPlayerScreen::_layoutColumn()
{
    const QRectF column = PlayerLayoutMetrics::columnRectFor(QSizeF(size()));
    m_scroll->setGeometry(column.toAlignedRect());
    _rebuild();
}

void DacPlayerScreen::_fitArtwork()
{
    // The artwork spans the column, or in a short window gives up height (down to 120 px) so
    // the controls stay on screen without scrolling.
    const int widest = std::max(120, m_scroll->width() - 2 * kSide);
    // The size hint includes the artwork at its present size, so taking that off leaves the height
    // of everything else. With a 390 x 700 scroll area, a 350 px artwork and a hint of 750, the
    // rest is 400 and the new side 300.
    const int rest = m_layout->sizeHint().height() - m_artworkFrame->height();
    // std::clamp needs its lower bound to be no greater than its upper one; the floor of 120 on
    // the widest side ensures that.
    const int side = std::clamp(m_scroll->height() - rest, 120, widest);
    // Most rebuilds leave the size alone, and returning here spares them another layout pass.
    if (side == m_artworkFrame->width() && side == m_artworkFrame->height())
        return;
    m_artworkFrame->setFixedSize(side, side);
    // The image sits in no layout, so it has to be resized by hand along with its frame.
    m_artwork->setGeometry(0, 0, side, side);
}

// Must fill the whole rectangle, since the opaque attribute tells Qt not to clear what was there
// before.
void DacPlayerScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const auto [top, bottom] = playerGround(ThemePalette::of(this).theme);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.fillRect(rect(), gradient);
}

void DacPlayerScreen::_setElided(QLabel *label, ElidedText &last, const QString &text)
{
    // A column of 390 px leaves 390 - 40 - 84 = 266 px for the text. The floor of 40 keeps the
    // width positive while the column is still narrow or not laid out.
    const int width = std::max(40, m_column->width() - 2 * kSide - 84);
    // Every position tick rebuilds the page; the texts shown are measured again only when they,
    // the room for them or the label's font changed.
    if (last.width == width && last.text == text && last.font == label->font())
        return;
    // Remembers the full text and not the cut one, so that a wider column can show more of it
    // again.
    last = {text, width, label->font()};
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, width);
    label->setText(shown);
    // Only a text that was cut gets a tooltip, which holds it in full.
    label->setToolTip(shown == text ? QString() : text);
}

// The one place that writes state to the widgets, so a handler changes its member first and then
// calls this. It runs often, and must stay cheap when nothing has changed.
void DacPlayerScreen::_rebuild()
{
    ++m_rebuilds;
    // Texts and rows shown or hidden change what the artwork leaves room for.
    const auto fit = qScopeGuard([this] { _fitArtwork(); });
    // The artwork and the quality row are left as they are here. The scope guard above runs on
    // this early return too, so the artwork is still fitted.
    if (!m_dac) {
        _setElided(m_title, m_titleShown, QStringLiteral("DAC"));
        m_artist->setVisible(false);
        m_logo->setVisible(false);
        m_headerText->setVisible(false);
        m_progress->setInteractive(false);
        m_position->setText(DacPlayerRules::_formatTime(std::nullopt));
        m_duration->setText(DacPlayerRules::_formatTime(std::nullopt));
        // With neither a DAC nor a preview, the label is worked out for half volume.
        m_volumeLabel->setText(DacPlaybackState::volumeDbLabelForPercent(m_previewVolume.value_or(0.5)));
        return;
    }
    const DacPlaybackState &playback = m_dac->playback();
    // An override replaces the app's music state as a whole; it is not merged with what the
    // provider knows.
    m_display = DacPlayerRules::decide(playback, m_dac->connectedDevice(),
                                       m_musicOverride ? *m_musicOverride : DacPlayerMusicState::of(m_music),
                                       DeviceScope::of(this).http().baseUrl());
    _logDisplayDecision();

    m_logo->setAsset(m_display.logoAsset);
    m_logo->setVisible(m_display.logoAsset.has_value());
    // The logo wins over the header text: a Tidal source may set both, and only the logo is then
    // shown.
    const QString headerText = m_display.logoAsset ? QString() : m_display.headerText.value_or(QString());
    m_headerText->setText(headerText);
    m_headerText->setVisible(!headerText.isEmpty());

    const QString url = m_display.artworkUrl.value_or(QString());
    // Position ticks come through here as well, so the address is set only when it differs and the
    // same cover is not requested again.
    if (m_artwork->url() != url)
        m_artwork->setUrl(url);

    _setElided(m_title, m_titleShown, m_display.title);
    _setElided(m_artist, m_artistShown, m_display.artist);
    m_artist->setVisible(!m_display.artist.isEmpty());

    m_quality->setContent(m_display.badge, m_display.detail);
    m_qualityGap->setVisible(m_display.hasAudioQualityInfo);

    // Progress: the finger's value while dragging, else the DAC's.
    const double progress = std::clamp(m_previewProgress.value_or(playback.progress()), 0.0, 1.0);
    // During a drag the slider holds the finger's value; writing to it here would work against the
    // drag.
    if (!m_progress->isDragging())
        m_progress->setValue(progress);
    m_progress->setInteractive(DacPlayerRules::_canSeek(m_dac->hasNetRemoteSession(), m_dac->playback()));
    // While dragging, the time is worked out from the preview: 0.25 of 240000 ms is 60000 ms and
    // reads "01:00". Without a duration the DAC's position stays.
    std::optional<qint64> shownPosition = playback.positionMs;
    if (m_previewProgress && playback.durationMs)
        shownPosition = std::llround(double(*playback.durationMs) * progress);
    m_position->setText(DacPlayerRules::_formatTime(shownPosition));
    m_duration->setText(DacPlayerRules::_formatTime(playback.durationMs));

    m_playButton->setGlyph(playback.isPlaying() ? DacPlayerGlyph::pause : DacPlayerGlyph::play);

    // The slider and its label use the same value, so the two agree during a drag and while a
    // commit is running.
    const double volume = m_previewVolume.value_or(playback.volumePercent());
    if (!m_volume->isDragging())
        m_volume->setValue(volume);
    m_volumeLabel->setText(DacPlaybackState::volumeDbLabelForPercent(volume));
    m_muteButton->setGlyph(playback.muted ? DacPlayerGlyph::speakerOff : DacPlayerGlyph::speaker);
}

// The override holds through provider changes until this is called again with an empty value.
void DacPlayerScreen::_setMusicOverride(std::optional<DacPlayerMusicState> music)
{
    m_musicOverride = std::move(music);
    _rebuild();
}

// Needs a DAC provider and a fresh m_display, so _rebuild() calls it only after it has both.
void DacPlayerScreen::_logDisplayDecision()
{
    const QString line = m_display.decisionLine(m_dac->playback());
    if (m_lastDisplayDecision == line)
        return;
    m_lastDisplayDecision = line;
    logLine(DacPlayerRules::kDecisionPrefix + line);
}

// A running coroutine does not keep its object alive, so the page and the provider are held
// through guarded pointers that turn null when either is destroyed. The fraction is passed by
// value and therefore survives the wait.
QCoro::Task<> DacPlayerScreen::_commitVolume(double fraction)
{
    QPointer<DacPlayerScreen> self(this);
    QPointer<DacDeviceProvider> provider = m_dac;
    if (!provider)
        co_return;
    // The raw value is for the log only; the provider is given the fraction.
    const int raw = DacTunnelMessage::protocolVolumeFromPercent(fraction);
    logLine(QStringLiteral("volume commit: fraction=%1, raw=%2, label=%3")
                .arg(QString::number(fraction, 'f', 4))
                .arg(raw)
                .arg(DacPlaybackState::dbLabelOfRaw(raw)));
    // Both the page and the provider may be gone after this wait. The outcome is only logged, so a
    // failed commit also ends the preview and returns the slider to the volume the DAC reported.
    const bool ok = co_await provider->setNetRemoteVolumePercent(fraction);
    if (provider)
        logLine(QStringLiteral("volume commit result: success=%1, raw=%2, label=%3")
                    .arg(ok ? QStringLiteral("true") : QStringLiteral("false"))
                    .arg(provider->playback().volumeRaw ? QString::number(*provider->playback().volumeRaw) : QStringLiteral("<空>"))
                    .arg(provider->playback().volumeDbLabel()));
    // Members may be touched only after this check. The log lines above do not need the page,
    // because logLine() is a free function.
    if (!self)
        co_return;
    // Any finishing commit lets the preview go; the slider then shows the DAC's volume.
    m_previewVolume.reset();
    _rebuild();
}

void DacPlayerScreen::_close()
{
    // A page that sits on no navigator has nothing to close, and the call does nothing.
    if (Navigator *navigator = Navigator::of(this))
        navigator->maybePop();
}

void DacPlayerScreen::_togglePlayPause()
{
    if (m_dac)
        m_dac->togglePlayPause();
}

void DacPlayerScreen::_previous()
{
    if (m_dac)
        runDetached(m_dac->previousTrack(), QStringLiteral("DAC player previous"));
}

void DacPlayerScreen::_next()
{
    if (m_dac)
        m_dac->nextTrack();
}

// Asks for the opposite of the last reported mute state and needs the device to address. The icon
// is not changed here; it follows when the provider signals a change.
void DacPlayerScreen::_toggleMuted()
{
    if (!m_dac || !m_dac->connectedDevice())
        return;
    runDetached(m_dac->setMuted(*m_dac->connectedDevice(), !m_dac->playback().muted), QStringLiteral("DAC player mute"));
}

void DacPlayerScreen::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaPause:
    case Qt::Key_MediaTogglePlayPause:
        // Holding the key down must not switch between play and pause over and over. The repeats
        // are still consumed, not passed on.
        if (!event->isAutoRepeat())
            _togglePlayPause();
        return;
    case Qt::Key_MediaNext:
        _next();
        return;
    case Qt::Key_MediaPrevious:
        _previous();
        return;
    case Qt::Key_Escape:
    case Qt::Key_Back:
        _close();
        return;
    default:
        // Other keys go to the base class, which ignores them so that a parent widget can handle
        // them.
        QWidget::keyPressEvent(event);
    }
}

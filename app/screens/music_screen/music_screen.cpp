/*
 * Builds the now-playing page and ties its widgets to the playback, connection and settings
 * providers. Provider change signals flow in and refresh the source icon, volume, route icons and
 * seek permission; transport clicks and seeks flow out as coroutines that send a device command
 * and emit commandFinished while the page still exists. _startUp has to run before the page is
 * live, either from the constructor when a music provider is passed in or just after the first
 * show. The coroutines hold QPointers because the page or a provider can be destroyed while a
 * command is in flight. Geometry is worked out by hand in relayout, and one event filter turns
 * vertical drags into the dismiss gesture.
 */
#include "screens/music_screen/music_screen.h"
#include "screens/music_screen/control_button_state.h"

#include "core/utils/task_utils.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/volume_display_utils.h"
#include "data/models/audio_route_icon_resolver.h"
#include "data/models/current_playlist_response.h"
#include "data/models/music_model.h"
#include "data/models/third_party_music_info.h"
#include "data/repositories/music_database.h"
#include "generated/l10n/app_localizations.h"
#include "kugoumusic/presentation/widgets/kugou_audition_vip.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/player_navigator.h"
#include "screens/lyrics/lyrics_page.h"
#include "screens/music_ai_encyclopedia/music_ai_encyclopedia_screen.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_vip_service.h"
#include "screens/music_screen/music_screen_cover.h"
#include "screens/music_screen/music_screen_queue_sheet.h"
#include "screens/music_screen/music_source_icon_view.h"
#include "screens/music_screen/player_icon_button.h"
#include "screens/music_screen/progress_view.h"
#include "screens/music_screen/route_icons_row.h"
#include "screens/music_screen/song_info_view.h"
#include "screens/music_screen/transport_row.h"
#include "screens/sound/sound_optimization_screen.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/player/audio_io_settings_sheet.h"
#include "kit/widgets/player/home_audio_stream_volume_bar.h"
#include "kit/widgets/player/music_blur_gradient_background.h"
#include "kit/widgets/player/player_display_controls_sheet.h"
#include "kit/widgets/player/player_layout_metrics.h"
#include "kit/widgets/player/player_volume_rules.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/now_playing_visual_provider.h"
#include "providers/theme_provider.h"
#include "providers/volume_slider_settings_provider.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollArea>

#include <QCoro/QCoroTimer>

#include <cmath>

using namespace MusicScreenRules;

namespace {

constexpr QRgb kErrorRed = 0xFFE53935;
constexpr QRgb kWarningOrange = 0xFFF57C00;
// Vertical pointer travel, in pixels, at which a press becomes a drag: 5 pixels still count as a
// click, 6 start the dismiss gesture.
constexpr int kDragSlop = 6;

// The drag handle: a 36 x 4 bar in 30 % white, centred in a 72 x 28 touch area.
class DragHandle : public QWidget {
public:
    explicit DragHandle(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("player-drag-handle-control"));
        setFixedSize(72, 28);
        setCursor(Qt::OpenHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Alpha 77 is the 30 % white (0.3 * 255 = 76.5); under the pointer it rises to 110, about
        // 43 %.
        p.setBrush(QColor(255, 255, 255, underMouse() ? 110 : 77));
        p.drawRoundedRect(QRectF((width() - 36) / 2.0, (height() - 4) / 2.0, 36, 4), 2, 2);
    }
};

// Halves go away from zero whatever rounding mode is set: 37.5 gives 38 and -2.5 gives -3. Seek
// positions and percentages both pass through here, so they round alike.
qint64 roundHalfAway(double v)
{
    return qint64(std::llround(v));
}

// A mode number outside 0 to 3 gets the "unknown" text instead of failing.
QString playModeName(const S &s, int mode)
{
    switch (mode) {
    case 0: return s.playModeSequence();
    case 1: return s.repeatAll();
    case 2: return s.repeatOne();
    case 3: return s.shuffle();
    default: return s.playModeUnknown();
    }
}

// One missing figure is enough to ask the device again. Unset, blank, zero and negative values
// count as missing, so a song with a format, 44100 Hz and 2 channels but no bit depth gives true.
// The bit rate is not looked at here.
bool needsAudioMetadataRefresh(const MusicModel &song)
{
    return song.format().value_or(QString()).trimmed().isEmpty() || song.sampleRate().value_or(0) <= 0
           || song.channels().value_or(0) <= 0 || song.bitDepth().value_or(0) <= 0;
}

// The looser counterpart of needsAudioMetadataRefresh: a single known figure makes a fetched song
// worth merging, and here the bit rate counts too, so an answer holding just a bit rate passes.
bool hasAnyAudioMetadata(const MusicModel &song)
{
    return !song.format().value_or(QString()).trimmed().isEmpty() || song.sampleRate().value_or(0) >= 1
           || song.channels().value_or(0) >= 1 || song.bitDepth().value_or(0) >= 1 || song.bitRate().value_or(0) >= 1;
}

// Unset, empty and blank texts all become the empty string, so callers can test isEmpty for a
// missing value. " Local " becomes "local".
QString norm(const std::optional<QString> &t)
{
    return t.value_or(QString()).trimmed().toLower();
}

// Decides whether a fetched answer describes the song on screen, from the strongest evidence to
// the weakest: playback identity, then file path, then title together with artist. Without this
// test the figures of one song could be merged into another.
bool isSameAudioMetadataSong(const MusicModel &current, const MusicModel &fetched)
{
    if (current.hasSamePlaybackIdentity(fetched))
        return true;
    const QString a = norm(current.path());
    const QString b = norm(fetched.path());
    if (!a.isEmpty() && a == b) {
        // Track ids can overrule an equal path only when both are known and differ. Ids 0 and 7
        // still match; ids 5 and 7 do not, and the decision falls to the title comparison below.
        const qint64 ta = current.trackId().value_or(0);
        const qint64 tb = fetched.trackId().value_or(0);
        if (ta < 1 || tb < 1 || ta == tb)
            return true;
    }
    const QString ca = norm(current.displayTitle());
    const QString cb = norm(fetched.displayTitle());
    if (ca.isEmpty() || cb.isEmpty() || ca != cb)
        return false;
    // A missing artist takes the placeholder text on both sides, so two songs without an artist
    // compare equal, and one without an artist also equals one that literally carries the
    // placeholder.
    const auto artist = [](const MusicModel &m) {
        const QString v = norm(m.artist());
        return v.isEmpty() ? QStringLiteral("未知艺术家") : v;
    };
    return artist(current) == artist(fetched);
}

} // namespace

MusicScreen::MusicScreen(Providers providers, QWidget *parent)
    : QWidget(parent)
    , m_p(providers)
    , m_background(new MusicBlurGradientBackground(this))
    , m_column(new QWidget(this))
    , m_sourceIcon(new MusicSourceIconView(m_column))
    , m_handle(new DragHandle(m_column))
    , m_displayButton(new PlayerIconButton(QStringLiteral("assets/images/svg/icon_player_display_controls.svg"), m_column))
    , m_scroll(new QScrollArea(m_column))
    , m_content(new QWidget)
    , m_cover(new MusicScreenCover(m_content))
    , m_songInfo(new SongInfoView(m_content))
    , m_progress(new ProgressView(m_content))
    , m_transport(new TransportRow(m_content))
    , m_volume(new HomeAudioStreamVolumeBar(m_content))
    , m_routes(new RouteIconsRow(m_content))
    , m_vipButton(new KugouAuditionVipButton(m_content))
    , _kugouAuthService(std::make_unique<KugouAuthService>())
    , _kugouVipService(std::make_unique<KugouVipService>())
    , m_kugouPages(KugouMembershipPages::standard())
{
    setObjectName(QStringLiteral("music-screen"));
    // Key events reach keyPressEvent only while the page or a child that passes them on has the
    // focus, so the page must accept focus; showEvent then requests it.
    setFocusPolicy(Qt::StrongFocus);
    m_column->setObjectName(QStringLiteral("player-column"));
    m_column->setAttribute(Qt::WA_TranslucentBackground);
    m_displayButton->setObjectName(QStringLiteral("player-display-controls-button"));
    m_displayButton->setToolTip(S::of(this).playbackInfo());
    m_displayButton->setAccessibleName(S::of(this).playbackInfo());
    m_scroll->setObjectName(QStringLiteral("player-vertical-scroll-view"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // relayout sizes m_content itself. With a resizable widget the scroll area would stretch the
    // content to its viewport and undo the height set for scrolling layouts.
    m_scroll->setWidgetResizable(false);
    // The scroll area, its viewport and the content all leave their backgrounds unpainted; if one
    // of them filled itself, it would cover m_background.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_content->setAttribute(Qt::WA_TranslucentBackground);
    m_content->setObjectName(QStringLiteral("player-content"));
    // m_content was created without a parent; the scroll area takes ownership of it here.
    m_scroll->setWidget(m_content);
    m_volume->setObjectName(QStringLiteral("player-volume-section"));
    m_volume->setShowLeadingIcon(true);
    m_volume->setShowValueLabel(true);
    {
        HomeAudioStreamVolumeBar::Callbacks callbacks;
        callbacks.canChangeVolume = [this] { return _canAdjustVolumeWithToast(); };
        // Each new press re-arms the refusal toast, so a long drag on a locked volume shows it
        // once and the next press shows it again.
        callbacks.onPressStart = [this] { _isVolumeAdjustToastShown = false; };
        callbacks.onInteractionChanged = [this](bool pressed) { _setVolumeSliderInteracting(pressed); };
        // The bar works in display units. The value is converted to the device's raw scale before
        // it reaches the settings provider, and the send flag is passed on as the bar gave it.
        callbacks.onVolumeChanged = [this](double value, bool send) {
            if (m_p.settings)
                m_p.settings->updateDeviceVolume(
                    send, VolumeDisplayUtils::rawVolumeFromDisplayValue(m_p.settings->usesRawVolumeScale(), value));
        };
        callbacks.onDecrease = [this] { _stepPlayerVolume(-1); };
        callbacks.onIncrease = [this] { _stepPlayerVolume(1); };
        m_volume->setCallbacks(std::move(callbacks));
    }
    // Drags on the player content close the page; the handle closes it in lyrics mode too.
    m_handle->installEventFilter(this);
    // The pointer may be over the content or over viewport space the content doesn't cover, so
    // both are watched to let a drag start from either.
    m_scroll->viewport()->installEventFilter(this);
    m_content->installEventFilter(this);

    connect(m_displayButton, &QAbstractButton::clicked, this, &MusicScreen::_showPlayerDisplayControls);
    connect(m_cover, &MusicScreenCover::tapped, this, &MusicScreen::_toggleLyrics);
    connect(m_songInfo, &SongInfoView::moreClicked, this, &MusicScreen::_handleMorePress);
    m_vipButton->hide();
    connect(m_vipButton, &QAbstractButton::clicked, this,
            [this] { runDetached(_openKugouVipCashierFromAudition(), QStringLiteral("kugou membership entry")); });
    connect(m_songInfo, &SongInfoView::cdChipClicked, this,
            [this] { ToastUtils::show(this, localizeHardcodedUiText(S::of(this).cdRippingTip())); });
    connect(m_progress, &ProgressView::seekRequested, this, &MusicScreen::_finishProgressDrag);
    connect(m_transport, &TransportRow::playModeClicked, this,
            [this](bool appleMusic, bool cloudMusic, bool kugouHifi) { playMode(appleMusic, cloudMusic, kugouHifi); });
    connect(m_transport, &TransportRow::previousClicked, this, [this] { skip(false); });
    connect(m_transport, &TransportRow::playPauseClicked, this, &MusicScreen::_handlePlayPausePress);
    connect(m_transport, &TransportRow::nextClicked, this, [this] { skip(true); });
    connect(m_transport, &TransportRow::queueClicked, this, &MusicScreen::_handleQueuePress);
    connect(m_routes, &RouteIconsRow::encyclopediaClicked, this, &MusicScreen::_openAiEncyclopediaScreen);
    connect(m_routes, &RouteIconsRow::outputClicked, this, [this] { AudioIoSettingsSheet::show(this); });
    connect(m_routes, &RouteIconsRow::soundOptimizationClicked, this,
            [this] { runDetached(SoundOptimizationScreen::openIfSupported(this), QStringLiteral("sound optimisation entry")); });
    // With a music provider passed in, the page starts at once. Otherwise the start waits for
    // showEvent, when the page has its place in the widget tree for the AppScope lookups.
    if (m_p.music)
        _startUp();
}

MusicScreen::MusicScreen(QWidget *parent)
    : MusicScreen(Providers{}, parent)
{
}

MusicScreen::~MusicScreen()
{
    // QObject's own destructor would drop these connections as well, but only after the
    // MusicScreen members are gone. Cutting them here keeps a provider signal from reaching a
    // half-destroyed page.
    if (m_p.music) {
        disconnect(m_p.music, nullptr, this, nullptr);
        LogUtils::d(QStringLiteral("MusicProvider监听器已安全移除"));
    }
}

void MusicScreen::registerWithPlayerNavigator()
{
    // The page is built without providers or a parent, so its start is left to the first show.
    PlayerNavigator::setPageBuilder(PlayerNavigator::Page::nowPlaying, [] { return new MusicScreen; });
}

void MusicScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
    // The zero timer postpones the start to the next turn of the event loop, after the show has
    // been handled. With the page as its context, the timer does nothing if the page is destroyed
    // first.
    if (!m_started)
        QTimer::singleShot(0, this, [this] { _startUp(); });
}

void MusicScreen::_startUp()
{
    // Two shows before the timer fires queue two calls. The flag lets the first one through and
    // turns later ones away, which would otherwise connect the provider signals twice.
    if (m_started)
        return;
    m_started = true;
    // Providers handed to the constructor stay as they are; the lookups are for the unset ones.
    // They must come before the bind calls, which pass these pointers on to the child widgets.
    AppScope::findIfUnset(this, m_p.music);
    AppScope::findIfUnset(this, m_p.connection);
    AppScope::findIfUnset(this, m_p.settings);
    AppScope::findIfUnset(this, m_p.visual);
    AppScope::findIfUnset(this, m_p.slider);
    m_cover->bind(m_p.music, m_p.visual);
    m_songInfo->bind(m_p.music, m_p.settings);
    m_progress->bind(m_p.music);
    m_transport->bind(m_p.music, m_p.connection);
    if (m_p.connection) {
        // The callbacks are stored in the connection provider, which can outlive this page, so
        // they hold a guarded pointer and do nothing once the page is gone.
        QPointer<MusicScreen> page(this);
        m_p.connection->onSongFavoriteFailed = [page](const QString &name, bool restore) {
            if (page)
                page->_onCollectFailure(name, restore);
        };
        m_p.connection->onSongFavoriteConfirmed = [page](const QString &name, bool favorite) {
            if (page)
                page->_onCollectSuccess(name, favorite);
        };
    }
    connect(m_songInfo, &SongInfoView::favoriteClicked, this, &MusicScreen::_toggleFavorite, Qt::UniqueConnection);
    if (!m_queue) {
        m_queue = new PlaylistSheetController(PlaylistSheetController::Deps{m_p.music, m_p.connection, {}, 18000}, this);
        // The queue controller reports texts with a tone and leaves the drawing to the page:
        // errors in red, warnings in orange and the rest in the theme's card colour.
        connect(m_queue, &PlaylistSheetController::message, this,
                [this](const QString &text, PlaylistSheetController::Tone tone, int durationMs) {
                    const QColor background = tone == PlaylistSheetController::Tone::error     ? QColor::fromRgba(kErrorRed)
                                              : tone == PlaylistSheetController::Tone::warning ? QColor::fromRgba(kWarningOrange)
                                                                                               : _popupBackgroundColor();
                    m_lastMessage = localizeHardcodedUiText(text);
                    m_lastMessageColor = background;
                    // Over the open sheet the bar sits at the sheet's foot, above its rows.
                    QWidget *sheet = m_queueSheet && m_queueSheet->isVisible() ? m_queueSheet.data() : nullptr;
                    showPlayerMessageBar(sheet ? sheet : this, sheet ? sheet->rect() : columnRect(), text, background,
                                         QStringLiteral("player-message-bar"), durationMs, sheet != nullptr);
                });
        QPointer<MusicScreen> page(this);
        // The controller gets its yes or no as a future. If the page is gone, the future is
        // already completed with an empty QVariant, which toBool reads as false just like the
        // cancel action's value, so the controller isn't left waiting.
        m_queue->confirmClear = [page]() -> RouteFuture {
            if (!page)
                return RouteFuture::completed(QVariant());
            const S &s = S::of(page);
            AppDialogSpec spec;
            spec.title = s.clearPlaylistDeleteConfirmation();
            spec.message = s.clearPlaylistConfirm();
            spec.actions = {AppDialogAction{s.cancel(), false, AppDialogAction::Kind::secondary},
                            AppDialogAction{s.confirm(), true, AppDialogAction::Kind::primary}};
            return showAppDialog(page, spec);
        };
    }
    if (m_p.music)
        connect(m_p.music, &MusicProvider::changed, this, &MusicScreen::_onMusicChanged);
    if (m_p.visual)
        connect(m_p.visual, &NowPlayingVisualProvider::changed, this, &MusicScreen::_updateBackground);
    if (m_p.settings) {
        connect(m_p.settings, &DeviceSettingsProvider::changed, this, &MusicScreen::_updateSourceIcon);
        connect(m_p.settings, &DeviceSettingsProvider::changed, this, &MusicScreen::_buildVolumeControl);
        connect(m_p.settings, &DeviceSettingsProvider::changed, this, &MusicScreen::_buildAudioInputOutputIcons);
    }
    if (m_p.slider)
        connect(m_p.slider, &VolumeSliderSettingsProvider::changed, this, &MusicScreen::_buildVolumeControl);
    // The signals connected above report later changes. The present state is therefore drawn once
    // by hand, here for volume and output, and at the end of this method for the other parts.
    _buildVolumeControl();
    _buildAudioInputOutputIcons();
    if (m_p.connection)
        connect(m_p.connection, &MdnsDeviceProvider::changed, this, &MusicScreen::_updateSourceIcon);
    _scheduleCurrentPlayingAudioMetadataRefresh();
    if (m_p.settings) {
        QPointer<DeviceSettingsProvider> settings = m_p.settings;
        // The pointer is passed as a parameter, not captured: a coroutine copies its parameters
        // into its frame, while captures live in the lambda object, which is destroyed at the end
        // of this statement. The output is asked for first, then the volume, with the provider
        // checked again after the wait.
        [](QPointer<DeviceSettingsProvider> s) -> QCoro::Task<> {
            if (s)
                co_await s->requestAudioOutput();
            if (s)
                co_await s->queryCurrentVolumeAboutInfo();
        }(settings);
    }
    _refreshPlayModeFromDevice();
    _updateSourceIcon();
    _updateBackground();
    _updateKugouVipButton();
    m_progress->setSeekEnabled(_canSeekCurrentPlayback());
}

void MusicScreen::_updateKugouVipButton()
{
    // The raw pointer is borrowed from the provider for this call and isn't kept. With no provider
    // or no app-track info the button is hidden.
    const ThirdPartyMusicInfo *info = m_p.music ? m_p.music->thirdPartyMusicInfo().get() : nullptr;
    m_vipButton->setVisible(info && info->isKugouAudition());
}

QRect MusicScreen::columnRect() const
{
    // The metrics are fractional; toAlignedRect gives the smallest whole-pixel rectangle that
    // contains them. relayout rounds the same way, so message bars placed by this rectangle line
    // up with m_column.
    return PlayerLayoutMetrics::columnRectFor(QSizeF(size())).toAlignedRect();
}

void MusicScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Places everything from the current size in one pass. The app bar has fixed heights; below it the
// variable y runs down the content, each section adding its own height plus a gap. Showing the
// lyrics calls this too, because a newly built lyrics page has no geometry yet.
void MusicScreen::relayout()
{
    m_background->setGeometry(rect());
    m_background->lower();
    const QRectF colF = PlayerLayoutMetrics::columnRectFor(QSizeF(size()));
    const QRect col = colF.toAlignedRect();
    m_column->setGeometry(col);
    m_layout = resolvePlayerLayout(colF.width(), colF.height());
    const PlayerLayout &l = m_layout;
    const double s = l.s;
    const double w = l.w;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // App bar: source icon leading, handle centred, display button trailing.
    const int inset = int(std::lround(20 * w));
    // Icon and button swap sides in right-to-left layouts. For a 400 wide column with w = 1 the
    // inset is 20: left to right, the icon starts at 20 and the button at 400 - 20 - 48 = 332;
    // mirrored, the icon starts at 400 - 20 - 52 = 328 and the button at 20.
    const QRect leading(rtl ? col.width() - inset - 52 : inset, 0, 52, 56);
    m_sourceIcon->setGeometry(leading);
    m_sourceIcon->setLayoutDirection(layoutDirection());
    m_handle->move((col.width() - m_handle->width()) / 2, 0);
    m_displayButton->setGeometry(rtl ? inset : col.width() - inset - 48, 4, 48, 48);
    m_displayButton->setIconSize(28);
    // The content column below the bar.
    const int top = 56;
    m_scroll->setGeometry(0, top, col.width(), std::max(0, col.height() - top));
    const double H = col.height() - top;
    // A layout that scrolls takes its natural height, the cover plus everything reserved around
    // it. One that fits takes exactly the height below the bar, and its scroll bar is switched off
    // so that rounding up by a pixel can't make one appear.
    const double contentH = l.scrolls ? l.coverSize + l.reservedWithoutCover : H;
    m_content->resize(col.width(), int(std::ceil(contentH)));
    m_scroll->setVerticalScrollBarPolicy(l.scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const double padX = 16 * w;
    const double W = col.width() - 2 * padX;
    const double g = l.gapFactor;
    // The text and slider sections sit a little further in than the cover and transport row: 16w
    // of padding plus this 4w makes 20w, the same inset as the app bar.
    const double i = std::max(0.0, 20 * w - 16 * w);
    // From here s scales sizes and g stretches or shrinks the gaps. With s = 1, g = 1 and a cover
    // of 300, the cover starts at 24 and the song info at 24 + 300 + 34 = 358.
    double y = 24 * s;
    const auto rectAt = [](double x, double yy, double ww, double hh) {
        return QRect(int(std::lround(x)), int(std::lround(yy)), int(std::lround(ww)), int(std::lround(hh)));
    };
    m_cover->setGeometry(rectAt(padX + (W - l.coverSize) / 2, y, l.coverSize, l.coverSize));
    m_cover->setRadius(4 * s);
    // The membership button of a preview clip: over the cover, centred, 18s above its bottom.
    m_vipButton->setScale(s);
    {
        const QSize hint = m_vipButton->sizeHint();
        const QRect cover = m_cover->geometry();
        // However long its text, the button keeps at least 12 pixels of cover free on either side;
        // the inner max stops a tiny cover from giving a negative width.
        const int w = std::min(hint.width(), std::max(0, cover.width() - 24));
        // QRect::bottom() is top + height - 1, hence the + 1. A cover from 24 with height 300 ends
        // at 324; with s = 1 and a button 40 high, the button starts at 324 - 18 - 40 = 266.
        m_vipButton->setGeometry(cover.left() + (cover.width() - w) / 2, cover.bottom() + 1 - int(std::lround(18 * s)) - hint.height(),
                                 w, hint.height());
        m_vipButton->raise();
    }
    y += l.coverSize + 34 * s * g;
    m_songInfo->setScale(s);
    m_songInfo->setGeometry(rectAt(padX + i, y, W - 2 * i, l.songInfoSectionHeight()));
    y += l.songInfoSectionHeight() + l.audioParametersToProgressSpacingFor(g);
    m_progress->setMetrics(s, l.progressSliderHitHeight);
    m_progress->setGeometry(rectAt(padX + i, y, W - 2 * i, l.progressSectionHeight()));
    y += l.progressSectionHeight() + 16 * s * g;
    m_transport->setMetrics(s, l.controlRowInnerHorizontalPadding);
    m_transport->setGeometry(rectAt(padX, y, W, 60 * s));
    y += 60 * s + 32 * s * g;
    m_volume->setScale(s);
    // The volume bar is inset by another 6s on each side, so its width loses 12s.
    m_volume->setGeometry(rectAt(padX + i + 6 * s, y, W - 2 * i - 12 * s, 32 * s));
    y += 32 * s + 28 * s * g;
    m_routes->setScale(s);
    m_routes->setGeometry(rectAt(padX + i, y, W - 2 * i, 24 * s));
    // The lyrics page fills the area of the scroll view below the app bar, so the handle and the
    // bar's buttons stay reachable. It is also told where the player's cover lies, which changes
    // with the size.
    if (m_lyrics) {
        m_lyrics->setGeometry(0, top, col.width(), std::max(0, col.height() - top));
        m_lyrics->setPlayerCoverRect(PlayerLayoutMetrics::coverRectFor(PlayerLayoutMetrics::mediaFor(QSizeF(col.size())), l.coverSize));
    }
}

// Left empty because m_background, stretched over the whole page, does the painting.
void MusicScreen::paintEvent(QPaintEvent *)
{
}

QColor MusicScreen::_popupBackgroundColor() const
{
    ThemeProvider *theme = ThemePalette::providerOf(this);
    // Where no theme provider is found, the dark card colour is used.
    return ThemeProvider::cardColorFor(theme ? theme->theme() : AppTheme::dark);
}

// ---- Background duties.

void MusicScreen::_onMusicChanged()
{
    if (!m_p.music)
        return;
    // Repeated on every music change because the connection may not have been usable at the start.
    // The method's own flags make the repeats cheap and stop them once the mode has been read.
    _refreshPlayModeFromDevice();
    _scheduleCurrentPlayingAudioMetadataRefresh();
    _updateSourceIcon();
    _updateKugouVipButton();
    m_progress->setSeekEnabled(_canSeekCurrentPlayback());
    const ThirdPartyMusicInfo *info = m_p.music->thirdPartyMusicInfo().get();
    // A library song needs no lookup. The search is for app-track info whose source is one of the
    // three names for the device's own storage, compared after trimming and lower-casing.
    if (!m_p.music->currentMusic() && info) {
        const QString source = norm(info->actualSource());
        if (source == QLatin1String("local") || source == QLatin1String("this_device") || source == QLatin1String("local_music")) {
            const QString title = _trimToNull(info->title).value_or(QStringLiteral("未知歌曲"));
            const QString artist = _trimToNull(info->artist).value_or(info->albumArtist.value_or(QString()));
            // The change signal can come many times for one song. The title and artist are
            // remembered before the search, so a song that isn't found doesn't hit the database
            // again until another one has been reported.
            if (title != _lastLocalResolveTitle || artist != _lastLocalResolveArtist) {
                _lastLocalResolveTitle = title;
                _lastLocalResolveArtist = artist;
                // The query keeps artist and album artist apart, unlike the combined value used
                // above to notice a change, because the matching rules treat the two differently.
                _attemptResolveLocalFromThirdParty(LocalLookupQuery{title, info->artist.value_or(QString()),
                                                                    info->albumArtist.value_or(QString()),
                                                                    info->album.value_or(QString())});
            }
        }
    }
}

// The device's own player reports a library song as app-track info: find it in the device's song
// cache and, when title and artist match exactly, show it as the library song it is.
void MusicScreen::_attemptResolveLocalFromThirdParty(const LocalLookupQuery &query)
{
    try {
        // A lookup function or database given in the providers takes precedence over the shared
        // instances. Without a serial number there is no song cache to search, so the app track
        // stays as it is.
        const std::optional<QString> sn = m_p.deviceSn ? m_p.deviceSn() : PreferencesUtils::instance().getDeviceSn();
        if (!sn || sn->trimmed().isEmpty())
            return;
        MusicDatabase &database = m_p.database ? *m_p.database : MusicDatabase::instance();
        const QList<MusicModel> candidates = database.searchMusic(*sn, query.title);
        const std::optional<qsizetype> best = bestLocalCandidate(candidates, query);
        if (!best || !m_p.music)
            return;
        const MusicModel &candidate = candidates.at(*best);
        // Being the best candidate isn't enough: a lone song whose title merely contains the
        // queried one also comes out on top. The exact test keeps such a near match from replacing
        // the track.
        if (!isExactLocalMatch(candidate, query))
            return;
        // The app track may have moved on while the cache was read.
        const ThirdPartyMusicInfo *info = m_p.music->thirdPartyMusicInfo().get();
        // The placeholder must be the same text that _onMusicChanged puts into the query, or an
        // untitled track would never compare equal to itself here.
        if (m_p.music->currentMusic() || !info || _trimToNull(info->title).value_or(QStringLiteral("未知歌曲")) != query.title)
            return;
        LogUtils::d(QStringLiteral("MusicScreen: 第三方信息匹配到本地歌曲: ") + candidate.displayTitle());
        m_p.music->adoptLocalMusicFromThirdParty(candidate);
    } catch (const std::exception &error) {
        LogUtils::d(QStringLiteral("根据第三方信息解析本地歌曲失败: ") + errorText(error));
    }
}

// Asks for missing audio figures at most once in a row for the same song. Songs from other
// sources, complete songs and songs without an identity to remember are left alone.
void MusicScreen::_scheduleCurrentPlayingAudioMetadataRefresh()
{
    if (!m_p.music || !m_p.music->currentMusic() || !m_p.music->isLocalSource())
        return;
    const MusicModel &song = *m_p.music->currentMusic();
    if (!needsAudioMetadataRefresh(song))
        return;
    const QString identity = song.playbackIdentity();
    // While a refresh is running the new song isn't recorded, so a later change signal can still
    // schedule it. Recording it before this test would lose its turn.
    if (identity.isEmpty() || identity == _lastAudioMetadataRefreshIdentity || _isRefreshingAudioMetadata)
        return;
    _lastAudioMetadataRefreshIdentity = identity;
    QTimer::singleShot(0, this, [this, identity] { _refreshCurrentPlayingAudioMetadata(identity); });
}

// The identity is taken by value because the coroutine goes on after its caller has returned; a
// reference could dangle across the waits.
QCoro::Task<> MusicScreen::_refreshCurrentPlayingAudioMetadata(QString identity)
{
    if (_isRefreshingAudioMetadata)
        co_return;
    QPointer<MusicScreen> self(this);
    _isRefreshingAudioMetadata = true;
    // The timer lives in the coroutine's frame and is awaited for 300 ms. The song is compared
    // with the identity afterwards, so one that was skipped within that time costs no request.
    QTimer delay;
    delay.setSingleShot(true);
    delay.start(300);
    co_await delay;
    if (!self)
        co_return;
    // Each exit from here on has to go through this while the page exists. A path that left the
    // flag set would block every later refresh.
    const auto finish = [self] {
        if (self)
            self->_isRefreshingAudioMetadata = false;
    };
    QPointer<MusicProvider> music = m_p.music;
    QPointer<MdnsDeviceProvider> connection = m_p.connection;
    if (!music || !music->currentMusic() || music->currentMusic()->playbackIdentity() != identity
        || !needsAudioMetadataRefresh(*music->currentMusic()) || !connection || !connection->isHttpMainPathUsable()) {
        finish();
        co_return;
    }
    try {
        const std::optional<CurrentPlaylistItem> item = co_await connection->playbackCommands().getCurrentPlayingMusic();
        if (!self || !item || !music || !music->currentMusic()) {
            finish();
            co_return;
        }
        // Both songs are held as copies. The request took time and either side may have moved on,
        // so the answer is checked against the song playing now, not the one that prompted the
        // request.
        const MusicModel fetched = item->toMusicModel();
        const MusicModel current = *music->currentMusic();
        if (!isSameAudioMetadataSong(current, fetched))
            LogUtils::d(QStringLiteral("当前播放音频参数忽略：返回歌曲与当前UI歌曲不一致，current=") + current.displayTitle()
                        + QStringLiteral(", fetched=") + fetched.displayTitle());
        else if (!hasAnyAudioMetadata(fetched))
            LogUtils::d(QStringLiteral("当前播放音频参数为空，跳过合并"));
        else
            music->updateCurrentMusicAudioMetadata(fetched);
    } catch (const std::exception &error) {
        LogUtils::w(QStringLiteral("主动刷新当前播放音频参数失败: ") + errorText(error));
    }
    finish();
}

QCoro::Task<> MusicScreen::_refreshPlayModeFromDevice()
{
    if (_hasSyncedPlayMode || _isRefreshingPlayMode || !m_p.connection || !m_p.connection->isHttpMainPathUsable())
        co_return;
    const auto &caps = m_p.connection->serviceCapabilities();
    // With this capability no request is made; the mode is marked as synced so that later changes
    // return at the first test.
    if (caps && caps->supportsHttpNowPlayingV2()) {
        _hasSyncedPlayMode = true;
        co_return;
    }
    QPointer<MusicScreen> self(this);
    QPointer<MusicProvider> music = m_p.music;
    // Set before the wait, because music changes call this method again while the answer is still
    // on its way.
    _isRefreshingPlayMode = true;
    try {
        const std::optional<int> mode = co_await m_p.connection->playbackCommands().getPlayMode();
        if (!self)
            co_return;
        _isRefreshingPlayMode = false;
        // An empty answer leaves _hasSyncedPlayMode false, as does an exception, so the next music
        // change tries again.
        if (!mode || !music)
            co_return;
        // Marked first: the mode's own change notification must not read it again.
        _hasSyncedPlayMode = true;
        music->setPlayMode(*mode);
        LogUtils::d(QStringLiteral("MusicScreen: 已主动同步播放模式: ") + QString::number(*mode));
    } catch (const std::exception &error) {
        LogUtils::w(QStringLiteral("MusicScreen: 主动同步播放模式失败: ") + errorText(error));
        if (self)
            _isRefreshingPlayMode = false;
    }
}

// Works out the source from the most direct evidence down. A named source decides alone; CD mode,
// a library song and the audio input are consulted, in that order, only when no source is named
// and there is no app-track info.
void MusicScreen::_updateSourceIcon()
{
    if (!m_p.music)
        return;
    const MusicProvider &music = *m_p.music;
    const ThirdPartyMusicInfo *info = music.thirdPartyMusicInfo().get();
    QString s = music.isHttpNowPlayingV2Active() ? music.controlMetadataKeySource().trimmed() : QString();
    if (s.isEmpty())
        s = _resolveActiveSourceForDisplay(music.activePlaybackPackageName(), info ? info->actualSource() : std::nullopt)
                .value_or(QString());
    if (!s.isEmpty()) {
        _lastSourceType = _resolveMusicSourceFromString(s);
        // The package name is kept for third-party sources alone. Clearing it otherwise prevents
        // the last app's name from staying with a local or CD source.
        _lastSourcePackageName = _lastSourceType == MusicSourceType::thirdParty ? std::optional<QString>(s) : std::nullopt;
    } else if (!info) {
        // If app-track info exists but names no source, this branch is skipped and the previous
        // icon stays. The same happens when none of the three tests below succeeds.
        const std::optional<QString> input = m_p.settings ? m_p.settings->currentAudioInput() : std::nullopt;
        if (m_p.connection && m_p.connection->messageRouter().isCdMode()) {
            _lastSourceType = MusicSourceType::cd;
            _lastSourcePackageName.reset();
        } else if (music.currentMusic()) {
            _lastSourceType = MusicSourceType::local;
            _lastSourcePackageName.reset();
        } else if (input) {
            _lastSourceType = _resolveCurrentMusicSource(input);
            _lastSourcePackageName.reset();
        }
    }
    m_sourceIcon->setSource(_lastSourceType,
                            _lastSourceType == MusicSourceType::thirdParty ? _lastSourcePackageName : std::nullopt);
}

void MusicScreen::_updateBackground()
{
    if (m_p.visual)
        m_background->setColors(m_p.visual->baseColor(), m_p.visual->gradientColors());
    else
        m_background->setColors(std::nullopt, std::nullopt);
}

// ---- Lyrics and encyclopedia.

void MusicScreen::_buildLyricsPage()
{
    // The page is built on the first request and from then on just shown and hidden, so it keeps
    // its state between visits.
    if (m_lyrics)
        return;
    LyricsPage::Inputs in;
    QPointer<MusicScreen> self(this);
    // These handlers may hold a plain this: the lyrics page is a descendant of this screen through
    // m_column and is destroyed with it.
    in.onClose = [this] { _closeLyrics(); };
    in.onToggleFavorite = [this] { _toggleFavorite(); };
    in.onMusicOption = [this](const QString &key, const MusicModel &song) { _handleMusicOption(key, song); };
    in.coverBuilder = [self]() -> QWidget * {
        auto *cover = new MusicScreenCover;
        if (self)
            cover->bind(self->m_p.music, self->m_p.visual);
        return cover;
    };
    in.usePlayerPalette = true;
    in.seekEnabled = _canSeekCurrentPlayback();
    // The inner lambda captures nothing and gets its values as parameters, which the coroutine
    // frame copies. The seek thus doesn't depend on the handler object staying alive, and a
    // vanished screen answers false.
    in.onSeekToPosition = [self](qint64 ms) -> QCoro::Task<bool> {
        return [](QPointer<MusicScreen> screen, qint64 position) -> QCoro::Task<bool> {
            if (!screen)
                co_return false;
            const bool ok = co_await screen->_seekToLyricPosition(position);
            co_return ok;
        }(self, ms);
    };
    const PlayerLayoutMetrics::Media media = PlayerLayoutMetrics::mediaFor(QSizeF(columnRect().size()));
    in.playerCoverRect = PlayerLayoutMetrics::coverRectFor(media, m_layout.coverSize);
    m_lyrics = new LyricsPage(std::move(in), m_column);
    m_lyrics->installEventFilter(this);
}

void MusicScreen::_toggleLyrics()
{
    m_showLyrics = !m_showLyrics;
    if (m_showLyrics)
        _buildLyricsPage();
    if (m_lyrics) {
        m_lyrics->setVisible(m_showLyrics);
        // A new lyrics page gets its rectangle here, and one that was hidden during a resize is
        // brought up to date. It needs the flag and visibility changes above to be done first.
        relayout();
    }
    m_scroll->setVisible(!m_showLyrics);
}

void MusicScreen::_closeLyrics()
{
    if (m_showLyrics)
        _toggleLyrics();
}

void MusicScreen::_openAiEncyclopediaScreen()
{
    // Both pointers look into the provider's own data and are used up before this method returns.
    // What the new page needs is copied into the builder below, which can then run later.
    const MusicModel *song = m_p.music && m_p.music->currentMusic() ? &*m_p.music->currentMusic() : nullptr;
    const ThirdPartyMusicInfo *info = m_p.music ? m_p.music->thirdPartyMusicInfo().get() : nullptr;
    const EncyclopediaInputs in = resolveAiEncyclopediaInputs(song, info);
    const QString source = info ? info->metadataKeySource.value_or(info->source.value_or(QString())) : QString();
    LogUtils::d(QStringLiteral("[MusicScreen] 打开AI百科: title=\"") + in.title + QStringLiteral("\", artist=\"") + in.artist
                + QStringLiteral("\", source=") + source);
    const std::optional<QRgb> accent = m_p.visual ? m_p.visual->baseColor() : std::nullopt;
    AppNavigator::push(this, [in, accent] { return new MusicAiEncyclopediaScreen(in.title, in.artist, accent); },
                       AppPushOptions().withRootNavigator(true));
}

// ---- Volume and routes.

void MusicScreen::_buildVolumeControl()
{
    const PlayerVolumeFigures f = PlayerVolumeFigures::from(m_p.settings);
    m_volume->setRange(f.lowest, f.highest, f.scaleMax);
    m_volume->setValue(f.value);
    m_volume->setValueLabel(VolumeDisplayUtils::formatDisplayValue(f.rawScale, f.knownValue()));
    // The slider stays disabled until a volume is known, so a placeholder position can't be
    // dragged and sent as if it were real.
    m_volume->setEnabled(f.known);
    // Without a slider settings provider, gradual ramping is on.
    m_volume->setGradualRampEnabled(!m_p.slider || m_p.slider->enableGradualVolumeSliding());
}

void MusicScreen::_stepPlayerVolume(int step)
{
    // Each step counts as a press of its own, so a refused step shows the toast again even if the
    // last one already did.
    _isVolumeAdjustToastShown = false;
    if (!_canAdjustVolumeWithToast() || !m_p.settings)
        return;
    const double current = m_volume->control()->currentDisplayVolume();
    // At the end of the range the step changes nothing and no command goes out: with a maximum of
    // 100, stepping up from 100 clamps back to 100 and the difference is 0. The small tolerance
    // absorbs floating-point noise.
    const double next = std::clamp(current + step, m_volume->minValue(), m_volume->maxValue());
    if (std::abs(next - current) >= 0.001)
        m_p.settings->updateDeviceVolume(
            true, VolumeDisplayUtils::rawVolumeFromDisplayValue(m_p.settings->usesRawVolumeScale(), next));
}

bool MusicScreen::_canAdjustVolumeWithToast()
{
    if (!m_p.settings)
        return false;
    const S &s = S::of(this);
    const std::optional<QString> refusal = volumeRefusalText(m_p.settings->checkCanAdjustVolumeSync(), s.dataNotReady(), s.volumeAdjustNotAllowed());
    if (!refusal)
        return true;
    // A drag asks for permission again and again. Past the first refusal the answer is still no,
    // but without another toast until the flag is cleared by a new press or step.
    if (_isVolumeAdjustToastShown)
        return false;
    _isVolumeAdjustToastShown = true;
    m_lastMessage = *refusal;
    ToastUtils::show(this, m_lastMessage, 2000);
    return false;
}

void MusicScreen::_setVolumeSliderInteracting(bool pressed)
{
    // Presses and releases both raise the serial, and a queued clear acts only if its number is
    // still the latest. Press 1, release 2, press 3: the clear carries 2, finds 3 and leaves the
    // flag set. _handleDismissDragStart reads that flag to keep a volume drag from moving the
    // page.
    const int serial = ++_volumeSliderInteractionSerial;
    if (pressed) {
        _isVolumeSliderInteracting = true;
        return;
    }
    // Cleared after the frame: a release followed by a new press in the same frame keeps it set.
    QTimer::singleShot(0, this, [this, serial] {
        if (_volumeSliderInteractionSerial == serial)
            _isVolumeSliderInteracting = false;
    });
}

void MusicScreen::_buildAudioInputOutputIcons()
{
    if (!m_p.settings) {
        m_routes->setOutput(std::nullopt, false);
        return;
    }
    const std::optional<QString> &output = m_p.settings->currentAudioOutput();
    // A blank output name counts as unknown, the same as an unset one: the row then gets no icon
    // and a false flag.
    const bool known = output && !output->trimmed().isEmpty();
    m_routes->setOutput(known ? AudioRouteIconResolver::outputAsset(*output, m_p.settings->audioOutputPorts()) : std::nullopt,
                        known);
}

// ---- Display mode.

void MusicScreen::_showPlayerDisplayControls()
{
    QPointer<MusicScreen> self(this);
    PlayerDisplayControlsSheet::show(this, [self](DevicePlayerDisplayMode mode) {
        if (self)
            self->_handlePlayerDisplaySelection(mode);
    });
}

void MusicScreen::_handlePlayerDisplaySelection(DevicePlayerDisplayMode mode)
{
    display(mode);
}

QCoro::Task<> MusicScreen::display(DevicePlayerDisplayMode mode)
{
    QPointer<MusicScreen> self(this);
    QPointer<MdnsDeviceProvider> connection = m_p.connection;
    // Unlike the playback commands, this one can also go ahead with just an open web socket, so it
    // is refused only when both links are down.
    if (!connection || (!connection->isHttpMainPathUsable() && !connection->realtime().isWebSocketConnected())) {
        ToastUtils::show(this, localizeHardcodedUiText(S::of(this).deviceNotConnectedPleaseConnect()));
        m_lastMessage = S::of(this).deviceNotConnectedPleaseConnect();
        Q_EMIT commandFinished();
        co_return;
    }
    const bool ok = co_await connection->remoteCommands().showDevicePlayerDisplay(mode);
    if (!self)
        co_return;
    const S &s = S::of(this);
    m_lastMessage = ok ? PlayerDisplayControlsSheet::nowShowingText(s, mode) : s.operationFailedRetry();
    ToastUtils::show(this, localizeHardcodedUiText(m_lastMessage));
    Q_EMIT commandFinished();
}

// ---- Transport.

void MusicScreen::_handlePlayPausePress()
{
    playPause();
}

QCoro::Task<> MusicScreen::playPause()
{
    QPointer<MusicScreen> self(this);
    QPointer<MusicProvider> music = m_p.music;
    QPointer<MdnsDeviceProvider> connection = m_p.connection;
    const S &s = S::of(this);
    if (!connection || !connection->isHttpMainPathUsable() || !music) {
        _showErrorMessage(s.deviceNotConnectedPleaseConnect());
        Q_EMIT commandFinished();
        co_return;
    }
    // The command's values are read into locals before the first wait, because the provider can
    // move to another song while the answer is pending.
    const QString keySource = music->controlMetadataKeySource();
    const std::optional<QString> songPath = music->controlSongPath();
    const std::optional<QString> songName = music->controlSongName();
    const ThirdPartyMusicInfo *info = music->thirdPartyMusicInfo().get();
    std::optional<qint64> trackId;
    if (info && info->trackId.value_or(0) >= 1)
        trackId = info->trackId;
    else if (music->currentMusic() && music->currentMusic()->trackId().value_or(0) >= 1)
        trackId = music->currentMusic()->trackId();
    // One reading serves two purposes: it chooses between pause and play, and it is the state put
    // back if the command fails. Reading it again later could give a different answer.
    const bool wasPlaying = music->isPlaying();
    // A resume counts as Kugou HiFi if either the app-track info or the key source says so, since
    // either of them may be missing. It later allows playing without a song path.
    const bool kugouResume = !wasPlaying
                             && ((info && info->isKugouHifi())
                                 || keySource.trimmed().toLower() == QLatin1String(kKugouHifiPackage));
    bool ok = false;
    try {
        // For sources that need a concrete song, a play command without a path is stopped here
        // with a message. Pausing isn't affected.
        if (!wasPlaying && music->requiresConcreteControlSongPath() && !songPath) {
            LogUtils::d(QStringLiteral("MusicScreen: 酷狗 HiFi 播放目标缺失，已拦截空播放指令 (metadataKeySource=") + keySource
                        + QStringLiteral(")"));
            _showErrorMessage(s.neteaseSongIdMissingCannotPlay());
            Q_EMIT commandFinished();
            co_return;
        }
        if (wasPlaying) {
            // While the streaming rules block a pause, the press is dropped without a message, but
            // commandFinished is still emitted so that a listener isn't left waiting.
            if (music->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId).blocksPauseCommand(keySource)) {
                LogUtils::d(QStringLiteral("MusicScreen: 酷狗 HiFi 首播等待确认中，忽略暂停指令"));
                Q_EMIT commandFinished();
                co_return;
            }
            ok = co_await connection->playbackCommands().pauseMusic(keySource, songName, songPath);
            // The local state follows the accepted command at once, so the button doesn't have to
            // wait for the next state report. music is checked again because the provider may have
            // gone during the wait.
            if (ok && music)
                music->setPlayingState(false);
        } else {
            // Play always resumes the device's current item.
            MdnsDeviceProvider::PlayOptions options;
            // No song is named in the call, so these options carry what identifies the session:
            // its source, whether a resume without a path is allowed, and a check that the session
            // is still current.
            options.metadataKeySource = keySource;
            options.allowKugouResumeWithoutSongPath = kugouResume;
            options.validateCurrentSession = true;
            ok = co_await connection->playbackCommands().playMusic(std::nullopt, std::nullopt, std::nullopt, options);
            if (ok && music) {
                music->prepareForPlaybackCommand();
                music->setPlayingState(true);
            }
        }
    } catch (const std::exception &error) {
        if (self)
            _showErrorMessage(s.webSocketError(errorText(error)));
        if (self)
            Q_EMIT commandFinished();
        co_return;
    }
    // Puts back the state from before the press, in case it changed during the wait. This comes
    // before the page check because the provider can outlive the page.
    if (!ok && music)
        music->setPlayingState(wasPlaying);
    if (!self)
        co_return;
    if (!ok)
        _showErrorMessage(S::of(this).playFailed());
    Q_EMIT commandFinished();
}

QCoro::Task<> MusicScreen::skip(bool next)
{
    QPointer<MusicScreen> self(this);
    QPointer<MdnsDeviceProvider> connection = m_p.connection;
    if (!connection || !connection->isHttpMainPathUsable() || !m_p.music) {
        _showErrorMessage(S::of(this).deviceNotConnectedPleaseConnect());
        Q_EMIT commandFinished();
        co_return;
    }
    const QString keySource = m_p.music->controlMetadataKeySource();
    // The conditional starts just one of the two commands. _answerOf turns an exception into a
    // value, which lets the page check below cover both outcomes.
    const auto [ok, failure]
        = co_await _answerOf(next ? connection->playbackCommands().nextTrack(keySource) : connection->playbackCommands().previousTrack(keySource));
    if (!self)
        co_return;
    // An exception carries its own text; a plain false gets the general hint to check the
    // connection. Success shows nothing here.
    if (failure)
        _showErrorMessage(S::of(this).webSocketError(*failure));
    else if (!ok)
        _showErrorMessage(S::of(this).switchFailedCheckConnection());
    Q_EMIT commandFinished();
}

// Awaits a command and returns either its answer or the text of the exception it threw. It uses no
// member of the page, so the page may disappear during the wait; the caller must check for that
// afterwards.
QCoro::Task<MusicScreen::CommandAnswer> MusicScreen::_answerOf(QCoro::Task<bool> command)
{
    CommandAnswer answer;
    try {
        answer.ok = co_await std::move(command);
    } catch (const std::exception &error) {
        answer.failure = errorText(error);
    }
    co_return answer;
}

QCoro::Task<> MusicScreen::playMode(bool appleMusic, bool cloudMusic, bool kugouHifi)
{
    QPointer<MusicScreen> self(this);
    QPointer<MdnsDeviceProvider> connection = m_p.connection;
    QPointer<MusicProvider> music = m_p.music;
    if (!connection || !connection->isHttpMainPathUsable() || !music) {
        _showErrorMessage(S::of(this).deviceNotConnectedPleaseConnect());
        Q_EMIT commandFinished();
        co_return;
    }
    // The list stays empty unless the device reports its capabilities, so nextPlayMode has to cope
    // with an empty list.
    QList<int> supported;
    if (music->isHttpNowPlayingV2Active() && music->nowPlayingCapabilities())
        supported = music->nowPlayingCapabilities()->supportedPlayModes;
    const int target = nextPlayMode(music->playMode(), supported, kugouHifi);
    std::optional<QString> package;
    // If more than one flag is set, the first in this order wins. With none set, the current key
    // source is used, and a blank one becomes unset instead of being sent as an empty name.
    if (kugouHifi)
        package = QLatin1String(kKugouHifiPackage);
    else if (cloudMusic)
        package = QLatin1String(kCloudMusicPackage);
    else if (appleMusic)
        package = QLatin1String(kAppleMusicPackage);
    else
        package = _trimToNull(music->controlMetadataKeySource());
    const auto [ok, failure] = co_await _answerOf(connection->playbackCommands().setPlayModeViaWebSocket(target, package));
    if (!self)
        co_return;
    const S &s = S::of(this);
    if (failure) {
        _showErrorMessage(s.playModeSwitchError(*failure));
    } else if (ok) {
        // The local mode changes only after the device has accepted it. A refused switch therefore
        // leaves the icon on the old mode, and the next click works out the same target again.
        if (music)
            music->setPlayMode(target);
        _showInfoMessage(s.playModeSwitched(playModeName(s, target)));
    } else {
        _showErrorMessage(s.playModeSwitchFailed());
    }
    Q_EMIT commandFinished();
}

void MusicScreen::_handleQueuePress()
{
    // The lyrics close first, so that the sheet opens over the player content and closing it leads
    // back there.
    _closeLyrics();
    _showPlaylistBottomSheet();
}

PlaylistSheet *MusicScreen::queueSheet() const
{
    // Null when no sheet has been shown or the last one has been destroyed.
    return qobject_cast<PlaylistSheet *>(m_queueSheet.data());
}

void MusicScreen::_showPlaylistBottomSheet()
{
    // The open flag stops a second click from stacking another sheet while the first is up.
    if (!m_p.music || !m_queue || m_queue->isSheetOpen())
        return;
    if (!m_p.music->isLocalSource()) {
        // A queue from another app needs a source that resolves. Without one the click does
        // nothing, since there would be no list to load. Local playback skips this test.
        const std::optional<QString> source = MusicScreenQueue::_resolveCurrentExternalPlaylistSource(
            m_p.music->thirdPartyMusicInfo().get(), m_p.music->activePlaybackPackageName(), m_p.music->controlMetadataKeySource());
        if (!source)
            return;
    }
    // Marked open before the sheet exists, because the builder hands the controller to the sheet
    // and the delayed load below runs only for an open one.
    m_queue->open();
    QPointer<MusicScreen> self(this);
    RouteFuture closed = showAppBottomSheet(this, [self]() -> QWidget * {
        if (!self)
            return new QWidget;
        auto *sheet = new PlaylistSheet(self->m_queue, self);
        // The sheet takes 70 % of the window height: 560 pixels in an 800 pixel window.
        sheet->setFixedHeight(int(self->window()->height() * 0.7));
        self->m_queueSheet = sheet;
        sheet->list()->setFocus();
        return sheet;
    });
    // Resets the open flag however the sheet was closed; without it the queue button would stay
    // dead after the first use. The page is the context, so nothing runs once it is gone.
    closed.then(this, [this](const QVariant &) { m_queue->close(); });
    // The first page loads one turn of the event loop later, after this method has returned, and
    // is skipped if the sheet has been closed by then.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_queue->isSheetOpen())
            runDetached(self->m_queue->loadPlaylistPage(true), QStringLiteral("queue first page"));
    });
}

// ---- Progress and seeking.

bool MusicScreen::_canSeekCurrentPlayback() const
{
    // Seeking needs a track, from the library or from an app, and isn't offered for DLNA or
    // AirPlay playback.
    return m_p.music && (m_p.music->currentMusic() || m_p.music->thirdPartyMusicInfo()) && !m_p.music->isDlnaOrAirPlay();
}

void MusicScreen::_finishProgressDrag(double value)
{
    if (!m_p.music)
        return;
    const double duration = m_p.music->duration();
    // The slider value is a percentage and the duration is in seconds. A value of 25 in a song of
    // 200 s gives 0.25 * 200 * 1000 = 50000 ms. With a duration of 0 the position is 0.
    const qint64 positionMs = roundHalfAway(value / 100.0 * duration * 1000.0);
    const int percent = int(roundHalfAway(value));
    _sendProgressToServer(percent, positionMs);
}

// Sends a seek and reports whether the device took it. As long as the music provider exists, every
// path settles the pending seek with true or false; a path that didn't would leave it open.
QCoro::Task<bool> MusicScreen::_sendProgressToServer(int percent, qint64 positionMs)
{
    QPointer<MusicScreen> self(this);
    QPointer<MusicProvider> music = m_p.music;
    QPointer<MdnsDeviceProvider> connection = m_p.connection;
    if (!connection || !connection->isHttpMainPathUsable()) {
        LogUtils::d(QStringLiteral("主控制链路不可用，无法发送音乐进度"));
        if (music)
            music->confirmPendingSeekCommand(false);
        Q_EMIT commandFinished();
        co_return false;
    }
    if (!music || (!music->currentMusic() && !music->thirdPartyMusicInfo())) {
        LogUtils::d(QStringLiteral("当前没有播放的音乐，无法发送进度"));
        if (music)
            music->confirmPendingSeekCommand(false);
        Q_EMIT commandFinished();
        co_return false;
    }
    const QString keySource = music->controlMetadataKeySource();
    // The title comes from the library song, then from the app-track info, and falls back to a
    // placeholder, so the command doesn't go out with an empty one.
    QString title = music->currentMusic() ? music->currentMusic()->displayTitle() : QString();
    if (title.isEmpty())
        title = music->thirdPartyMusicInfo() ? music->thirdPartyMusicInfo()->title.value_or(QString()) : QString();
    if (title.isEmpty())
        title = QStringLiteral("未知歌曲");
    bool ok = false;
    try {
        ok = co_await connection->playbackCommands().sendMusicProgressViaWebSocket(keySource, positionMs, percent, title);
    } catch (const std::exception &error) {
        // Done without asking whether the page still exists: the pending seek belongs to the
        // provider, which can outlive it. The signal below does need the page.
        if (music)
            music->confirmPendingSeekCommand(false);
        LogUtils::w(QStringLiteral("发送音乐进度异常: ") + errorText(error));
        if (self)
            Q_EMIT commandFinished();
        co_return false;
    }
    if (music)
        music->confirmPendingSeekCommand(ok);
    LogUtils::d(ok ? QStringLiteral("音乐进度发送成功: ") + QString::number(percent) + QStringLiteral("%, position=")
                         + QString::number(positionMs) + QStringLiteral("ms")
                   : QStringLiteral("音乐进度发送失败"));
    if (self)
        Q_EMIT commandFinished();
    co_return ok;
}

QCoro::Task<bool> MusicScreen::_seekToLyricPosition(qint64 positionMs)
{
    if (!_canSeekCurrentPlayback())
        co_return false;
    const qint64 durationMs = roundHalfAway(m_p.music->duration() * 1000.0);
    // The percentage below divides by the duration, so an unknown length ends the seek here.
    if (durationMs <= 0)
        co_return false;
    const qint64 clamped = std::clamp<qint64>(positionMs, 0, durationMs);
    // The shown position moves before the device has answered, so the lyrics follow the tap at
    // once. The result is settled in _sendProgressToServer.
    m_p.music->setCurrentPosition(clamped / 1000.0);
    // For a position of 90000 ms in a song of 240000 ms this is 37.5, sent as 38. A position of
    // 250000 ms has already been clamped to 240000 and gives 100.
    const int percent = int(roundHalfAway(std::clamp(double(clamped) / double(durationMs) * 100.0, 0.0, 100.0)));
    co_return co_await _sendProgressToServer(percent, clamped);
}

void MusicScreen::_seekByKeys(int seconds)
{
    if (!_canSeekCurrentPlayback() || !m_p.music)
        return;
    // Key presses move just the local position and add up here; a nonzero sum tells
    // keyReleaseEvent that there is a seek to send. Holding a key therefore doesn't flood the
    // device with commands.
    m_keySeekSeconds += seconds;
    // std::clamp needs its lower bound not to exceed the upper one, so a negative duration is
    // raised to 0. Going back 10 s from 5 s stops at 0.
    const double target = std::clamp(m_p.music->currentPosition() + seconds, 0.0, std::max(0.0, m_p.music->duration()));
    m_p.music->setCurrentPosition(target);
}

// ---- Messages.

void MusicScreen::_showErrorMessage(const QString &text)
{
    showMessage(text, QColor::fromRgba(kErrorRed));
}

void MusicScreen::_showInfoMessage(const QString &text)
{
    showMessage(text, _popupBackgroundColor());
}

void MusicScreen::showMessage(const QString &text, const QColor &background)
{
    m_lastMessage = localizeHardcodedUiText(text);
    m_lastMessageColor = background;
    showPlayerMessageBar(this, columnRect(), text, background, QStringLiteral("player-message-bar"));
}

// ---- Closing.

AppPageRoute *MusicScreen::playerRoute() const
{
    // Looks for the route that shows this very page and was opened with the player motion. Any
    // other way of showing the page gives null, and the drag gesture then does nothing.
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return nullptr;
    for (Route *r : navigator->routes())
        if (r->page() == this)
            if (auto *page = qobject_cast<AppPageRoute *>(r); page && page->motion() == AppRouteMotion::player)
                return page;
    return nullptr;
}

void MusicScreen::_closePlayerPage()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // Pops only while this page is on top; otherwise the call would close a page or sheet that
    // lies above it.
    const Route *top = navigator->currentRoute();
    if (top && top->page() == this && navigator->canPop())
        navigator->maybePop();
}

void MusicScreen::_handleDismissDragStart()
{
    // A finger on the volume slider may wander vertically without dragging the page along, and a
    // running gesture isn't begun twice.
    if (_isPlayerDismissDragging || _isVolumeSliderInteracting)
        return;
    AppPageRoute *route = playerRoute();
    // Leaving the flag false here makes the update and end handlers return at once, so they don't
    // act on a gesture that never began.
    if (!route)
        return;
    route->beginPlayerDismissGesture();
    _isPlayerDismissDragging = true;
}

void MusicScreen::_handleDismissDragUpdate(double deltaPixels)
{
    if (!_isPlayerDismissDragging)
        return;
    // The route wants a share of the page height: 80 pixels on an 800 pixel page are 0.1. Moving
    // back up gives a negative share. The max avoids dividing by zero before the page has a size.
    if (AppPageRoute *route = playerRoute())
        route->updatePlayerDismissGesture(deltaPixels / std::max(1, height()));
}

void MusicScreen::_handleDismissDragEnd(double velocity)
{
    if (!_isPlayerDismissDragging)
        return;
    // The flag is cleared first, so the gesture counts as over even if the route can't be found
    // any more. Progress and release speed together decide between closing and springing back.
    _isPlayerDismissDragging = false;
    if (AppPageRoute *route = playerRoute())
        route->endPlayerDismissGesture(_shouldDismiss(route->playerDismissProgress(), velocity));
}

// Follows a press through moves to its release for the handle and the content. Returning true
// consumes the event; anything that isn't part of a drag or a handle click goes on to its widget,
// so scrolling and clicks keep working.
bool MusicScreen::eventFilter(QObject *watched, QEvent *event)
{
    const bool handle = watched == m_handle;
    const bool content = watched == m_scroll->viewport() || watched == m_content;
    // While the lyrics are shown the content is out of the gesture, but the handle still works.
    if (!handle && !(content && !m_showLyrics))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() == Qt::LeftButton) {
            m_pagePressed = true;
            // Global coordinates are used because the watched widget moves with the page during a
            // drag, which would distort positions measured inside it.
            m_dragStartY = m_lastDragY = e->globalPosition().y();
            m_lastDragMs = QDateTime::currentMSecsSinceEpoch();
            m_dragVelocity = 0;
        }
        // A press on the handle is consumed; one on the content passes on after its position has
        // been noted.
        return handle;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (!m_pagePressed)
            break;
        const double y = e->globalPosition().y();
        if (!_isPlayerDismissDragging && std::fabs(y - m_dragStartY) >= kDragSlop) {
            _handleDismissDragStart();
            // The first update is measured from the press point, so the page catches up with the
            // slop. A press at 100 and a move to 107 give a first step of 7 pixels, not 0.
            m_lastDragY = m_dragStartY;
        }
        if (_isPlayerDismissDragging) {
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            // The speed is in pixels per second from the latest two events: 12 pixels in 8 ms are
            // 1500. Two moves in the same millisecond keep the earlier value, which avoids
            // dividing by zero.
            if (now > m_lastDragMs)
                m_dragVelocity = (y - m_lastDragY) * 1000.0 / double(now - m_lastDragMs);
            _handleDismissDragUpdate(y - m_lastDragY);
            m_lastDragY = y;
            m_lastDragMs = now;
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton || !m_pagePressed)
            break;
        m_pagePressed = false;
        if (_isPlayerDismissDragging) {
            _handleDismissDragEnd(m_dragVelocity);
            return true;
        }
        // A release without a drag is a click, and on the handle that closes the page. On the
        // content it is left to the widget below.
        if (handle) {
            _closePlayerPage();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void MusicScreen::mousePressEvent(QMouseEvent *event)
{
    // Presses that no child has taken, such as those beside the column, arrive at the page itself.
    // Passing them off as events of m_content gives them the same drag handling, including the
    // exception for lyrics mode.
    eventFilter(m_content, event);
}

void MusicScreen::mouseMoveEvent(QMouseEvent *event)
{
    eventFilter(m_content, event);
}

void MusicScreen::mouseReleaseEvent(QMouseEvent *event)
{
    eventFilter(m_content, event);
}

// ---- Keys.

void MusicScreen::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Back:
        // The key steps back one level at a time: the first press closes open lyrics, the next one
        // the page.
        if (m_showLyrics)
            _closeLyrics();
        else
            _closePlayerPage();
        return;
    case Qt::Key_Space:
        // A held space bar repeats its press event; without this test, playback would flip between
        // play and pause for as long as it is down.
        if (!event->isAutoRepeat())
            _handlePlayPausePress();
        return;
    case Qt::Key_Left:
        // Repeats are welcome here: each one moves the position by another 10 s, and the device
        // hears of it on release.
        _seekByKeys(-10);
        return;
    case Qt::Key_Right:
        _seekByKeys(10);
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void MusicScreen::keyReleaseEvent(QKeyEvent *event)
{
    // Some platforms also send release events while a key repeats. Skipping those leaves one
    // command for the real release, and the sum shows that a seek took place.
    if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && !event->isAutoRepeat() && m_keySeekSeconds != 0) {
        m_keySeekSeconds = 0;
        // Without a known duration there is no percentage to send, so the seek isn't passed on. At
        // 60 s of 240 s this sends 25 percent and 60000 ms.
        if (m_p.music && m_p.music->duration() > 0) {
            const double position = m_p.music->currentPosition();
            _sendProgressToServer(int(roundHalfAway(position / m_p.music->duration() * 100.0)),
                                  roundHalfAway(position * 1000.0));
        }
        return;
    }
    QWidget::keyReleaseEvent(event);
}

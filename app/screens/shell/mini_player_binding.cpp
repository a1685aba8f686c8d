/*
 * Gathers what the mini player bar shows from the DAC, the network player and the now-playing
 * visuals, and turns the bar's clicks into device commands. A change signal from a provider leads
 * to rebuild(), which computes a complete new Content and hands it to the card; nothing is patched
 * in place. Both directions share one switch, showsDac(): it picks the source in content() and the
 * target of a click. Play/pause and next run as coroutines that copy what they need from the
 * providers before their first co_await and check guarded pointers after it, because the binding
 * may be destroyed in between.
 */
#include "screens/shell/mini_player_binding.h"

#include "core/localization/hardcoded_ui_text.h"
#include "data/models/third_party_music_info.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/music_cover_url_builder.h"
#include "data/models/music_model.h"
#include "data/models/track_metadata_merge.h"
#include "data/services/device_http_client.h"
#include "kit/navigation/device_scope.h"
#include "screens/music_screen/music_screen_cover.h"
#include "screens/music_screen/music_screen_rules.h"
#include "kit/widgets/common/shared_music_cover_widget.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/now_playing_visual_provider.h"
#include "providers/theme_provider.h"
#include "kit/theme/theme_palette.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/player_navigator.h"
#include "providers/dac_device_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>

namespace {

// Lifetime of the label that showMessage() draws in the shell; the toasts of the built-in handlers
// don't use it.
constexpr int kMessageMs = 2000;
constexpr QRgb kConnectionOrange = 0xFFF08C00;
constexpr QRgb kOperationRed = 0xFFD93B3B;

// Absent, empty and whitespace-only text all count as blank, so a field holding " " doesn't stop
// the search for a subtitle.
bool blank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

// What one play/pause press sends, collected before the first await.
struct PlayPausePlan {
    QString package;
    QString songName;
    QString songPath;
    // Holds a value only when an id of 1 or more was found.
    std::optional<qint64> trackId;
    bool wasPlaying = false;
    bool needsPath = false;
    bool hasPath = false;
    // Needs wasPlaying to be false, while blockPause needs it to be true, so the two are never set
    // together.
    bool kugouResume = false;
    bool blockPause = false;
};

// Reads the provider once, without suspending, so that the fields belong to the same moment. The
// app track's id goes before the song's, and an id below 1 counts as missing: a streaming id of 0
// with a song id of 57 gives 57, and with no usable id on either side trackId stays empty.
PlayPausePlan planFor(const MusicProvider &music)
{
    PlayPausePlan plan;
    plan.package = music.controlMetadataKeySource();
    plan.songPath = music.controlSongPath().value_or(QString());
    plan.songName = music.controlSongName().value_or(QString());
    const ThirdPartyMusicInfo *streaming = music.thirdPartyMusicInfo().get();
    if (streaming && streaming->trackId && *streaming->trackId >= 1)
        plan.trackId = streaming->trackId;
    else if (music.currentMusic() && music.currentMusic()->trackId() && *music.currentMusic()->trackId() >= 1)
        plan.trackId = music.currentMusic()->trackId();
    plan.wasPlaying = music.isPlaying();
    plan.needsPath = music.requiresConcreteControlSongPath();
    plan.hasPath = music.hasRequiredControlSongPath();
    // The source is recognised by the app track or, when there is none, by the package alone,
    // compared without case or outer spaces.
    plan.kugouResume = !plan.wasPlaying
                       && ((streaming && streaming->isKugouHifi())
                           || plan.package.trimmed().toLower() == QLatin1String(ThirdPartyMusicInfo::kKugouHifiAppId));
    plan.blockPause = plan.wasPlaying && music.streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
        .blocksPauseCommand(plan.package);
    return plan;
}

// The device's cover address of a song; none for covers that live outside the device.
std::optional<QString> deviceCoverUrl(const MusicModel &song, const QString &deviceBaseUrl)
{
    const std::optional<QString> url = MusicCoverUrlBuilder::build(song.coverArt(), deviceBaseUrl);
    // Returning nothing here leaves the artwork unset in content(), and the card then paints its
    // default cover.
    if (!url || !MusicCoverUrlBuilder::_isRemoteUrl(*url) || TrackMetadataMerge::isUnreachableExternalCoverArtwork(url))
        return std::nullopt;
    return url;
}

QString missingPathLine(const QString &package)
{
    return QStringLiteral("MainTabView: 酷狗 HiFi 播放目标缺失，已拦截空播放指令 (metadataKeySource=") + package + QStringLiteral(")");
}

// The play command's arguments: a concrete target only when the source needs one and is not
// resumed; otherwise none, which asks the device to resume what it has.
struct PlayArguments {
    QString name;
    QString path;
    std::optional<qint64> trackId;
};

PlayArguments playArgumentsFor(const PlayPausePlan &plan)
{
    PlayArguments a;
    // Strings left empty here become absent arguments in connectionCommands(). With needsPath and
    // kugouResume both true, the result is the same as for a source that needs no path: no name,
    // no path, no id.
    if (plan.needsPath && !plan.kugouResume) {
        a.name = plan.songName;
        a.path = plan.songPath;
        a.trackId = plan.trackId;
    }
    return a;
}

QString playPauseFailureLine(const std::exception &error)
{
    return QStringLiteral("MainTabView: 播放/暂停失败: ") + errorText(error);
}

// The floating bar's own colour by theme, when neither its creator nor the cover gives one.
QColor fallbackBackground(const QWidget *context)
{
    ThemeProvider *theme = context ? ThemePalette::providerOf(context) : nullptr;
    // A missing widget or provider counts as the dark theme, whose colour is the return after the
    // switch.
    switch (theme ? theme->theme() : AppTheme::dark) {
    case AppTheme::blue: return QColor::fromRgba(0xFF0A1524);
    case AppTheme::white: return QColor::fromRgba(0xFFF2F4F7);
    case AppTheme::dark: break;
    }
    return QColor::fromRgba(0xFF141414);
}

QString nextErrorText(const QString &error)
{
    return QStringLiteral("操作失败: ") + error;
}

} // namespace

// Each provider may be null and is then not connected; content() and the handlers check for it.
// The closing rebuild() fills the card at once instead of waiting for the first change signal.
MiniPlayerBinding::MiniPlayerBinding(MiniPlayerCard *card, MusicProvider *music, MdnsDeviceProvider *connection,
                                     DacDeviceProvider *dac, QObject *parent)
    : QObject(parent)
    , m_card(card)
    , m_music(music)
    , m_connection(connection)
    , m_dac(dac)
    , m_commands(connectionCommands(connection))
{
    if (m_music)
        connect(m_music, &MusicProvider::changed, this, &MiniPlayerBinding::rebuild);
    if (m_connection)
        connect(m_connection, &MdnsDeviceProvider::changed, this, &MiniPlayerBinding::rebuild);
    if (m_dac)
        connect(m_dac, &DacDeviceProvider::changed, this, &MiniPlayerBinding::rebuild);
    if (m_card) {
        connect(m_card, &MiniPlayerCard::playPauseClicked, this, &MiniPlayerBinding::_handlePlayPause);
        connect(m_card, &MiniPlayerCard::nextClicked, this, &MiniPlayerBinding::_handleNext);
        connect(m_card, &MiniPlayerCard::tapped, this, &MiniPlayerBinding::_openPlayer);
    }
    rebuild();
}

MiniPlayerBinding::Commands MiniPlayerBinding::connectionCommands(MdnsDeviceProvider *connection)
{
    // The lambdas hold a guarded pointer because the std::functions may outlive the provider.
    // Their parameters are taken by value, since a coroutine keeps copies of those in its frame,
    // whereas a reference could dangle once the caller has gone on. The captured pointer lives in
    // the function object and not in the frame, so it is read before the co_await and not after
    // it.
    QPointer<MdnsDeviceProvider> guarded(connection);
    Commands c;
    // The device resumes what it has when name, path and track id are left out.
    c.play = [guarded](QString package, QString songName, QString songPath, std::optional<qint64> trackId,
                       bool allowKugouResumeWithoutSongPath) -> QCoro::Task<bool> {
        // A provider that is gone looks to the caller like a device that refused: false, no
        // exception.
        if (!guarded)
            co_return false;
        MdnsDeviceProvider::PlayOptions options;
        options.metadataKeySource = package;
        options.allowKugouResumeWithoutSongPath = allowKugouResumeWithoutSongPath;
        const auto text = [](const QString &t) { return t.isEmpty() ? std::nullopt : std::optional<QString>(t); };
        co_return co_await guarded->playbackCommands().playMusic(text(songName), text(songPath), trackId, options);
    };
    c.pause = [guarded](QString package, QString songName, QString songPath) -> QCoro::Task<bool> {
        if (!guarded)
            co_return false;
        const auto text = [](const QString &t) { return t.isEmpty() ? std::nullopt : std::optional<QString>(t); };
        co_return co_await guarded->playbackCommands().pauseMusic(package, text(songName), text(songPath));
    };
    c.next = [guarded](QString package) -> QCoro::Task<bool> {
        if (!guarded)
            co_return false;
        co_return co_await guarded->playbackCommands().nextTrack(package);
    };
    return c;
}

// Only the content is wired here. Unlike in the constructor no click signal is connected, so the
// owner calls the _handle methods itself. A null card is allowed and makes rebuild() do nothing.
void MiniPlayerBinding::attachCard(MiniPlayerCard *card)
{
    m_card = card;
    rebuild();
}

void MiniPlayerBinding::setVisualProvider(NowPlayingVisualProvider *visual)
{
    // The old provider is dropped first; otherwise it would go on triggering rebuilds, and setting
    // the same provider twice would run each rebuild twice.
    if (m_visual)
        disconnect(m_visual, nullptr, this, nullptr);
    m_visual = visual;
    if (visual)
        connect(visual, &NowPlayingVisualProvider::changed, this, &MiniPlayerBinding::rebuild);
    rebuild();
}

// Without info the answer is false even when there is no song either; without a song, info is the
// one source left. With both, the names decide after trimming and lower-casing, so " Local "
// matches. "this_device" and "local_music" count as a source but not as a metadata key.
bool MiniPlayerBinding::_shouldPreferRealtimeInfo(const MusicModel *song, const ThirdPartyMusicInfo *info)
{
    if (!info)
        return false;
    if (!song)
        return true;
    const QString source = info->source.value_or(QString()).trimmed().toLower();
    const QString key = info->metadataKeySource.value_or(QString()).trimmed().toLower();
    return source == QLatin1String("local") || source == QLatin1String("this_device") || source == QLatin1String("local_music")
           || key == QLatin1String("local") || key == QLatin1String("com.velmora.vlmplayer");
}

// Title and subtitle are chosen separately, so they may come from different sources. If info is
// preferred but has neither artist nor album artist, the title is info's and the subtitle the
// song's artist.
MiniPlayerBinding::SongText MiniPlayerBinding::_songText(const MusicModel *song, const ThirdPartyMusicInfo *info)
{
    using MusicScreenRules::_trimToNull;
    SongText t;
    const auto songArtist = [song]() -> std::optional<QString> {
        if (!song)
            return std::nullopt;
        // A song with a blank artist yields the placeholder and not nothing. infoArtist() has no
        // placeholder, which is what lets the song's artist step in when info is preferred.
        return _trimToNull(song->artist()).value_or(QStringLiteral("未知艺术家"));
    };
    const auto infoTitle = [info]() -> std::optional<QString> {
        if (!info)
            return std::nullopt;
        return _trimToNull(info->title).value_or(QStringLiteral("未知歌曲"));
    };
    const auto infoArtist = [info]() -> std::optional<QString> {
        if (!info)
            return std::nullopt;
        if (auto a = _trimToNull(info->artist))
            return a;
        return _trimToNull(info->albumArtist);
    };
    const std::optional<QString> songTitle = song ? std::optional<QString>(song->displayTitle()) : std::nullopt;
    if (_shouldPreferRealtimeInfo(song, info)) {
        t.title = infoTitle() ? infoTitle() : songTitle;
        t.subtitle = infoArtist() ? infoArtist() : songArtist();
    } else {
        // An empty display title counts as missing here, so info's title is used when there is
        // info.
        t.title = songTitle && !songTitle->isEmpty() ? songTitle : infoTitle();
        t.subtitle = songArtist() ? songArtist() : infoArtist();
    }
    return t;
}

// References that aren't web addresses can be long inline image data, so the key takes the first
// 48 characters and the length instead of the whole text: 5000 characters give "mem:", the 48, ":"
// and "5000". Two pictures with the same start and length share this key; the track texts added by
// _thirdPartyArtworkIdentity() help to tell them apart.
QString MiniPlayerBinding::_normalizeArtworkIdentity(const QString &reference)
{
    if (!reference.startsWith(QLatin1String("http")))
        return QStringLiteral("mem:") + reference.left(48) + QLatin1Char(':') + QString::number(reference.size());
    // A web cover keys as the now-playing visuals key it (renumbered device covers included).
    return NowPlayingVisualProvider::_normalizeArtworkIdentity(reference);
}

// Title, artist and album belong to the key, so a new track counts as new artwork even if its
// address stays the same. Missing fields become empty but keep their separators.
QString MiniPlayerBinding::_thirdPartyArtworkIdentity(const QString &reference, const ThirdPartyMusicInfo *info)
{
    return _normalizeArtworkIdentity(reference) + QLatin1Char('|') + (info ? info->title.value_or(QString()) : QString())
           + QLatin1Char('|') + (info ? info->artist.value_or(QString()) : QString()) + QLatin1Char('|')
           + (info ? info->album.value_or(QString()) : QString());
}

QString MiniPlayerBinding::_resolveDefaultCoverAssetPath(const std::optional<QString> &title)
{
    // The bar's empty-title picture differs from the home screen's on purpose.
    if (!title || title->isEmpty())
        return QStringLiteral("assets/images/icon_yinyue.png");
    return SharedMusicCoverWidget::defaultPictureFor(*title);
}

// The network player wins whenever its path is usable, even with a DAC connected. A true result
// also guarantees that m_dac isn't null, and content() and the click handlers use it without a
// check of their own.
bool MiniPlayerBinding::showsDac() const
{
    const bool usable = m_connection && m_connection->isHttpMainPathUsable();
    return m_dac && m_dac->isConnected() && !usable;
}

// Const, yet it updates the mutable artwork cache. Covers are tried in a fixed order: the visuals'
// artwork, the visuals' plain picture, a local file, the app track's live artwork, then the
// device's cover of the song.
MiniPlayerCard::Content MiniPlayerBinding::content() const
{
    MiniPlayerCard::Content c;
    c.cardStyle = m_handlers == Handlers::shell;
    c.background = m_surfaceGiven ? m_surface : fallbackBackground(m_card);
    if (showsDac()) {
        const DacPlaybackState &state = m_dac->playback();
        const std::optional<ServiceInfo> &device = m_dac->connectedDevice();
        c.dacSource = true;
        // Each fallback below runs only while its field is still unset, so the order of the
        // statements is the order of preference: what is playing first, then what the device says
        // about itself.
        c.title = DacPlaybackState::_firstText(state.title, state.text, state.description);
        if (!c.title && device)
            c.title = device->name;
        c.subtitle = DacPlaybackState::_firstText(state.artist, state.album, state.providerName);
        if (!c.subtitle && state.identity && !state.identity->modelName.trimmed().isEmpty())
            c.subtitle = state.identity->modelName;
        if (!c.subtitle && device && !blank(device->attributes.value(QStringLiteral("dacModelName"))))
            c.subtitle = device->attributes.value(QStringLiteral("dacModelName"));
        if (!c.subtitle && device && !blank(device->attributes.value(QStringLiteral("model"))))
            c.subtitle = device->attributes.value(QStringLiteral("model"));
        c.artworkUrl = state.artworkUrl;
        c.playing = state.isPlaying();
        // Leaves before the network player's part, so fields not set above, such as the default
        // cover and the text colours, keep Content's own defaults.
        return c;
    }
    // Both pointers look into data the provider owns. They hold for this call only and must not be
    // kept, as the next change may replace what they point to.
    const MusicModel *song = m_music && m_music->currentMusic() ? &*m_music->currentMusic() : nullptr;
    const ThirdPartyMusicInfo *info = m_music ? m_music->thirdPartyMusicInfo().get() : nullptr;
    const SongText text = _songText(song, info);
    c.title = text.title ? localizeHardcodedUiText(*text.title) : S::of(m_card).noPlayback();
    if (text.subtitle && !text.subtitle->isEmpty())
        c.subtitle = localizeHardcodedUiText(*text.subtitle);
    // Something to control: a song, an app track, or an app the device reports as playing (the
    // page's transport row counts the same three).
    c.enabled = song || info || (m_music && m_music->activePlaybackPackageName());
    // The default picture follows the app track's title even where the bar shows the song's. An
    // absent title becomes the placeholder and gets a picture by that name; a title that is
    // present but empty gets the empty-title picture.
    const std::optional<QString> infoTitle = info ? std::optional<QString>(info->title.value_or(QStringLiteral("未知歌曲")))
                                                  : text.title;
    c.defaultCover = _resolveDefaultCoverAssetPath(infoTitle);
    // The identities carry a prefix for their route ("visual:", "file:", "realtime:", "device:").
    // The card reloads when the identity changes, so a switch of route counts as a new cover even
    // for the same address.
    if (m_visual && m_visual->artworkProvider()) {
        c.artwork = m_visual->artworkProvider();
        c.artworkIdentity = QStringLiteral("visual:") + m_visual->artworkIdentity().value_or(c.artwork->location);
    } else if (m_visual && m_visual->hasNowPlaying()) {
        // The visuals know a track but have no artwork for it: only the picture is set, and the
        // file, live and device covers below aren't tried.
        c.defaultCover = QStringLiteral("assets/images/icon_music_cover.webp");
    } else {
        const QString local = song ? song->localPath().value_or(QString()) : QString();
        if (!local.isEmpty() && QFileInfo::exists(local)) {
            // With another kind of cover on show the kept live artwork is dropped, so it can't
            // come back for a later track.
            m_cachedArtworkIdentity.clear();
            m_cachedArtwork.reset();
            c.artwork = CoverImageSource::fromFile(local);
            c.artworkIdentity = QStringLiteral("file:") + local;
        } else {
            if (!local.isEmpty())
                LogUtils::d(QStringLiteral("MiniPlayer: 本地封面文件不存在: ") + local + QStringLiteral("，尝试使用实时封面"));
            std::optional<QString> preferred;
            if (info) {
                preferred = MusicScreenCover::_mainArtwork(*info);
                if (!preferred)
                    preferred = MusicScreenCover::_thumbnailArtwork(*info);
            }
            if (preferred) {
                const QString identity = _thirdPartyArtworkIdentity(*preferred, info);
                // An unchanged identity reuses the kept source, which spares decoding inline data
                // again on each rebuild.
                if (identity == m_cachedArtworkIdentity && m_cachedArtwork) {
                    c.artwork = m_cachedArtwork;
                } else if (preferred->startsWith(QLatin1String("http"))) {
                    c.artwork = NowPlayingVisualProvider::networkCover(*preferred);
                } else if (const std::optional<QByteArray> bytes = MusicScreenCover::decodeInlineArtwork(*preferred)) {
                    c.artwork = CoverImageSource::fromBytes(*bytes);
                }
                // Only a usable source replaces the cache. A reference that is neither a web
                // address nor decodable leaves c.artwork unset, and the device's cover below gets
                // its turn.
                if (c.artwork) {
                    m_cachedArtworkIdentity = identity;
                    m_cachedArtwork = c.artwork;
                    c.artworkIdentity = QStringLiteral("realtime:") + identity;
                }
            } else {
                m_cachedArtworkIdentity.clear();
                m_cachedArtwork.reset();
            }
            if (!c.artwork && song) {
                if (const std::optional<QString> url = deviceCoverUrl(*song, DeviceScope::of(m_card).http().baseUrl())) {
                    c.artwork = CoverImageSource::fromNetwork(*url);
                    c.artworkIdentity = QStringLiteral("device:") + *url;
                }
            }
        }
    }
    // Colours taken from the cover would clash with a surface the owner has set, so they apply
    // only without one. Each is optional by itself; a text colour left unset is chosen by the card
    // from its background.
    if (m_visual && !m_surfaceGiven) {
        if (const std::optional<QRgb> bg = m_visual->cardBackgroundColor())
            c.background = QColor::fromRgba(*bg);
        if (const std::optional<QRgb> pc = m_visual->primaryContentColor())
            c.primary = QColor::fromRgba(*pc);
        if (const std::optional<QRgb> sc = m_visual->secondaryContentColor())
            c.secondary = QColor::fromRgba(*sc);
    }
    c.playing = m_music && m_music->isPlaying();
    return c;
}

void MiniPlayerBinding::setSurfaceColor(const QColor &color)
{
    // The flag is part of the test because m_surface starts with a real colour: a first call with
    // exactly that colour must still mark the surface as given and rebuild.
    if (color == m_surface && m_surfaceGiven)
        return;
    m_surface = color;
    m_surfaceGiven = true;
    rebuild();
}

// Cheap to call often: the card compares the new content with the old and skips the repaint when
// they are equal.
void MiniPlayerBinding::rebuild()
{
    if (m_card)
        m_card->setContent(content());
}

void MiniPlayerBinding::_openPlayer()
{
    // Read once, so the signal and the page opened below agree even if a slot changes the
    // connection. The card is checked after the signal because a slot may have destroyed it.
    const bool dac = showsDac();
    Q_EMIT openPlayerRequested(dac);
    if (!m_card)
        return;
    if (dac)
        PlayerNavigator::openDacPlayer(m_card);
    else
        PlayerNavigator::openNowPlaying(m_card);
}

void MiniPlayerBinding::_handlePlayPause()
{
    if (showsDac()) {
        m_dac->togglePlayPause();
        // The DAC path isn't awaited: commandFinished here means the command was handed over, not
        // that the device carried it out.
        Q_EMIT commandFinished();
        return;
    }
    // The task is dropped, so its outcome shows only through messages, the provider's state and
    // commandFinished.
    playPause();
}

void MiniPlayerBinding::_handleNext()
{
    if (showsDac()) {
        m_dac->nextTrack();
        Q_EMIT commandFinished();
        return;
    }
    next();
}

// Checks, shows the new state, sends the command, then confirms or takes back the state. Each way
// out emits commandFinished, except when the binding or the music provider was destroyed during
// the wait.
QCoro::Task<> MiniPlayerBinding::playPause()
{
    QPointer<MiniPlayerBinding> self(this);
    if (!m_connection || !m_connection->isHttpMainPathUsable() || !m_music) {
        _showConnectionError();
        Q_EMIT commandFinished();
        co_return;
    }
    // Guarded apart from the binding, since the provider can be destroyed on its own while the
    // command is pending.
    QPointer<MusicProvider> music = m_music;
    const PlayPausePlan plan = planFor(*music);
    // Refused before the state is touched, so there is nothing to set back.
    if (!plan.wasPlaying && plan.needsPath && !plan.hasPath) {
        LogUtils::d(missingPathLine(plan.package));
        _showOperationError(S::of(m_card).neteaseSongIdMissingCannotPlay());
        Q_EMIT commandFinished();
        co_return;
    }
    if (plan.blockPause) {
        // Only logged: the user gets no message, and the bar goes on showing the track as playing.
        LogUtils::d(QStringLiteral("MainTabView: 酷狗 HiFi 首播等待确认中，忽略暂停指令"));
        Q_EMIT commandFinished();
        co_return;
    }
    // Shown at once; set back when the device refuses, corrected by the next poll otherwise.
    music->setPlayingState(!plan.wasPlaying);
    // A refusal (ok stays false) and an exception (raised) are kept apart because they are
    // reported differently below.
    bool ok = false;
    bool raised = false;
    QString failureText;
    try {
        if (plan.wasPlaying) {
            ok = co_await m_commands.pause(plan.package, plan.songName, plan.songPath);
        } else {
            const PlayArguments a = playArgumentsFor(plan);
            ok = co_await m_commands.play(plan.package, a.name, a.path, a.trackId, plan.kugouResume);
        }
    } catch (const std::exception &error) {
        // The binding may already be gone at this point, so the handler writes to locals only and
        // leaves the reporting to the code after the check.
        raised = true;
        LogUtils::w(playPauseFailureLine(error));
        failureText = errorText(error);
    }
    // Has to come before any member is used; it can't emit commandFinished, as the sender may no
    // longer exist.
    if (!self || !music)
        co_return;
    if (ok) {
        if (!plan.wasPlaying)
            music->prepareForPlaybackCommand();
        // Set again because a poll may have overwritten the state while the command was pending.
        music->setPlayingState(!plan.wasPlaying);
    } else {
        // Back to the state before the press: a refused pause showed "paused" during the wait and
        // returns to playing.
        music->setPlayingState(plan.wasPlaying);
        // The built-in handlers report both kinds of failure. In the shell an exception is left to
        // the log line above, and only a refusal shows a message.
        if (m_handlers == Handlers::builtIn)
            _showOperationError(raised ? S::of(m_card).webSocketError(failureText) : S::of(m_card).playFailed());
        else if (!raised)
            _showOperationError(QStringLiteral("操作失败"));
    }
    Q_EMIT commandFinished();
}

// Shows nothing ahead of the answer, so a failure needs no setting back. The package is read
// before the wait and the binding is checked after it, as in playPause().
QCoro::Task<> MiniPlayerBinding::next()
{
    QPointer<MiniPlayerBinding> self(this);
    if (!m_connection || !m_connection->isHttpMainPathUsable() || !m_music) {
        _showConnectionError();
        Q_EMIT commandFinished();
        co_return;
    }
    const QString package = m_music->controlMetadataKeySource();
    bool ok = false;
    std::optional<QString> failure;
    try {
        ok = co_await m_commands.next(package);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return;
    if (m_handlers == Handlers::builtIn) {
        if (failure)
            _showOperationError(S::of(m_card).webSocketError(*failure));
        else if (!ok)
            _showOperationError(S::of(m_card).playFailed());
    } else if (failure) {
        // Here the shell shows an exception's text too, unlike playPause(), which only logs it.
        _showOperationError(nextErrorText(*failure));
    } else if (!ok) {
        _showOperationError(QStringLiteral("切换失败"));
    }
    Q_EMIT commandFinished();
}

void MiniPlayerBinding::_showConnectionError()
{
    if (m_handlers == Handlers::builtIn) {
        // Passes through _showOperationError(), so lastMessageColor() is the red one here; the
        // orange belongs to the shell's label.
        _showOperationError(S::of(m_card).deviceNotConnectedPleaseConnect());
        return;
    }
    showMessage(localizeHardcodedUiText(QStringLiteral("设备未连接，请先连接设备")), QColor::fromRgba(kConnectionOrange));
}

void MiniPlayerBinding::_showOperationError(const QString &text)
{
    showMessage(localizeHardcodedUiText(text), QColor::fromRgba(kOperationRed));
}

void MiniPlayerBinding::showMessage(const QString &text, const QColor &background)
{
    // Recorded before anything is drawn, so lastMessage() is right even when there is no card or
    // host to draw on.
    m_lastMessage = text;
    m_lastMessageColor = background;
    if (m_handlers == Handlers::builtIn) {
        // List screens' bars speak in toasts, only while the bar exists.
        if (m_card)
            ToastUtils::show(m_card, text);
        return;
    }
    QWidget *host = m_host ? m_host.data() : (m_card ? m_card->window() : nullptr);
    if (!host)
        return;
    // The host owns the label, and the timer below has the label as its context: if the host is
    // destroyed earlier, the label goes with it and the timer has no effect.
    auto *bar = new QLabel(text, host);
    bar->setObjectName(QStringLiteral("mini-player-message"));
    // Messages can contain error text from elsewhere, which must not be read as markup.
    bar->setTextFormat(Qt::PlainText);
    bar->setWordWrap(true);
    bar->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
    // Lets clicks through to the widgets the label covers.
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    bar->setStyleSheet(QStringLiteral("QLabel { color: white; border-radius: 12px; padding: 12px 16px; background: %1; }")
                           .arg(background.name(QColor::HexArgb)));
    // 16 pixels stay free on each side, up to a width of 560: a host 400 wide gives 368, one 1000
    // wide gives 560. The lower bound of 120 wins on very narrow hosts. The width is fixed before
    // adjustSize() so that the height fits the wrapped text, and the position needs that height.
    const int width = std::min(host->width() - 32, 560);
    bar->setFixedWidth(std::max(120, width));
    bar->adjustSize();
    bar->move((host->width() - bar->width()) / 2, host->height() - bar->height() - 24);
    // A child created after its parent became visible stays hidden until shown; raise() puts it
    // above its siblings.
    bar->show();
    bar->raise();
    // Removed after two seconds whether or not the user acts.
    QTimer::singleShot(kMessageMs, bar, &QObject::deleteLater);
}

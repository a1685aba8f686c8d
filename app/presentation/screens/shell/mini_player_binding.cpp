/*
 * Feeds the mini player card from the music, connection and DAC providers and turns its clicks
 * into playback commands. A change in any of them rebuilds the card's whole content. One test, a
 * connected DAC while the HTTP path is unusable, picks both what the card shows and where clicks
 * go, so the two agree. HTTP commands run as coroutines that copy what they need before awaiting
 * and check afterwards that their objects still exist. Refusals appear as a short-lived label over
 * the host widget.
 */
#include "presentation/screens/shell/mini_player_binding.h"

#include "core/localization/hardcoded_ui_text.h"
#include "data/models/third_party_music_info.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/music_cover_url_builder.h"
#include "data/models/music_model.h"
#include "data/models/track_metadata_merge.h"
#include "data/services/api_service.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/player_navigator.h"
#include "providers/dac_device_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>

namespace {

constexpr int kMessageMs = 2000;
constexpr QRgb kConnectionOrange = 0xFFF08C00;
constexpr QRgb kOperationRed = 0xFFD93B3B;

bool isSuccess(const MusicResponse &r)
{
    // Two codes count as success; a reply with any other code is handled as a refusal even though
    // nothing was thrown.
    return r.code == 1 || r.code == 200;
}

bool blank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

// What one play/pause press sends, collected before the first await.
struct PlayPausePlan {
    QString package;
    QString songName;
    QString songPath;
    std::optional<qint64> trackId;
    bool wasPlaying = false;
    bool needsPath = false;
    bool hasPath = false;
    bool kugouResume = false;
    bool blockPause = false;
};

PlayPausePlan planFor(const MusicProvider &music)
{
    PlayPausePlan plan;
    plan.package = music.controlMetadataKeySource();
    plan.songPath = music.controlSongPath().value_or(QString());
    plan.songName = music.controlSongName().value_or(QString());
    // The streaming track id wins over the current song's, and an id below 1 counts as absent: a
    // streaming id of 0 with a song id of 42 gives 42. When neither qualifies, trackId stays
    // empty.
    const ThirdPartyMusicInfo *streaming = music.thirdPartyMusicInfo().get();
    if (streaming && streaming->trackId && *streaming->trackId >= 1)
        plan.trackId = streaming->trackId;
    else if (music.currentMusic() && music.currentMusic()->trackId() && *music.currentMusic()->trackId() >= 1)
        plan.trackId = music.currentMusic()->trackId();
    plan.wasPlaying = music.isPlaying();
    plan.needsPath = music.requiresConcreteControlSongPath();
    plan.hasPath = music.hasRequiredControlSongPath();
    // A resume applies only when nothing is playing. Either the streaming info or the package name
    // is enough to mark it; the name is trimmed and lowercased before the comparison.
    plan.kugouResume = !plan.wasPlaying
                       && ((streaming && streaming->isKugouHifi())
                           || plan.package.trimmed().toLower() == QLatin1String(ThirdPartyMusicInfo::kKugouHifiAppId));
    plan.blockPause = plan.wasPlaying && music.shouldBlockKugouHifiPauseCommand(plan.package);
    return plan;
}

// The device's cover address of a song; none for covers that live outside the device.
std::optional<QString> deviceCoverUrl(const MusicModel &song)
{
    const std::optional<QString> url = MusicCoverUrlBuilder::build(song.coverArt(), ApiService::instance().baseUrl());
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

QString nextErrorText(const QString &error)
{
    return QStringLiteral("操作失败: ") + error;
}

} // namespace

MiniPlayerBinding::MiniPlayerBinding(MiniPlayerCard *card, MusicProvider *music, MdnsDeviceProvider *connection,
                                     DacDeviceProvider *dac, QObject *parent)
    : QObject(parent)
    , m_card(card)
    , m_music(music)
    , m_connection(connection)
    , m_dac(dac)
    , m_commands(apiCommands(ApiService::instance()))
{
    // Each collaborator may be null, so each is checked before connecting. The rebuild at the end
    // fills the card without waiting for a first change signal.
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

MiniPlayerBinding::Commands MiniPlayerBinding::apiCommands(ApiService &api)
{
    // The lambdas keep this raw pointer, so the service has to outlive every copy of the returned
    // commands.
    ApiService *client = &api;
    Commands c;
    // The device resumes what it has when name, path and track id are left out.
    c.play = [client](QString package, QString songName, QString songPath, std::optional<qint64> trackId,
                      bool /*allowKugouResumeWithoutSongPath*/) {
        return client->playMusic(QString(), package, songName, songPath, package, trackId, QString());
    };
    c.pause = [client](QString package, QString songName, QString songPath) {
        return client->pauseMusic(QString(), package, songName, songPath, package, std::nullopt);
    };
    c.next = [client](QString package) { return client->nextTrack(QString(), package, package); };
    return c;
}

bool MiniPlayerBinding::showsDac() const
{
    // A missing connection provider counts as not usable, so a connected DAC takes over in that
    // case too.
    const bool usable = m_connection && m_connection->isHttpMainPathUsable();
    return m_dac && m_dac->isConnected() && !usable;
}

MiniPlayerCard::Content MiniPlayerBinding::content() const
{
    MiniPlayerCard::Content c;
    c.cardStyle = true;
    c.background = m_surface;
    if (showsDac()) {
        const DacPlaybackState &state = m_dac->playback();
        const std::optional<ServiceInfo> &device = m_dac->connectedDevice();
        c.dacSource = true;
        c.title = DacPlaybackState::_firstText(state.title, state.text, state.description);
        // Fallbacks run from what is playing to what is connected: the device name stands in only
        // for a missing title. The subtitle tries the identity's model name, then the dacModelName
        // attribute, then model, skipping values that are only spaces.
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
        // Returning here keeps fields of the HTTP song from mixing with DAC content.
        return c;
    }
    if (m_music && m_music->currentMusic()) {
        const MusicModel &song = *m_music->currentMusic();
        c.title = song.displayTitle();
        const std::optional<QString> artist = song.artist();
        // An artist of only spaces is treated like a missing one and gets the localized
        // placeholder.
        c.subtitle = blank(artist) ? localizeHardcodedUiText(QStringLiteral("未知艺术家")) : *artist;
        // The card has no cover chain of its own yet (the one artwork resolver comes with the
        // now-playing page): it shows the device's cover of the current song.
        c.artworkUrl = deviceCoverUrl(song);
    }
    // Read even without a current song, so the card can show a playing state while title and
    // subtitle are unset.
    c.playing = m_music && m_music->isPlaying();
    return c;
}

void MiniPlayerBinding::setSurfaceColor(const QColor &color)
{
    if (color == m_surface)
        return;
    m_surface = color;
    rebuild();
}

void MiniPlayerBinding::rebuild()
{
    if (m_card)
        m_card->setContent(content());
}

void MiniPlayerBinding::_openPlayer()
{
    // Read once before the signal, so the signal and the navigation below name the same player
    // even if a slot changes the connection.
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
        Q_EMIT commandFinished();
        return;
    }
    // The pointer is a parameter, not a capture: parameters are copied into the coroutine frame,
    // while captures would live in the temporary lambda, which is gone once this statement ends.
    // The same holds for the next command.
    [](QPointer<MiniPlayerBinding> self) -> QCoro::Task<> {
        if (self)
            co_await self->playPause();
    }(QPointer<MiniPlayerBinding>(this));
}

void MiniPlayerBinding::_handleNext()
{
    if (showsDac()) {
        m_dac->nextTrack();
        Q_EMIT commandFinished();
        return;
    }
    [](QPointer<MiniPlayerBinding> self) -> QCoro::Task<> {
        if (self)
            co_await self->next();
    }(QPointer<MiniPlayerBinding>(this));
}

QCoro::Task<> MiniPlayerBinding::playPause()
{
    QPointer<MiniPlayerBinding> self(this);
    if (!m_connection || !m_connection->isHttpMainPathUsable() || !m_music) {
        _showConnectionError();
        Q_EMIT commandFinished();
        co_return;
    }
    QPointer<MusicProvider> music = m_music;
    // Taken before any await, so the command, its rollback and the final state all work from the
    // same wasPlaying, whatever the provider reports meanwhile.
    const PlayPausePlan plan = planFor(*music);
    // A missing path stops only a start; a pause goes ahead without one.
    if (!plan.wasPlaying && plan.needsPath && !plan.hasPath) {
        LogUtils::d(missingPathLine(plan.package));
        _showOperationError(S::of(m_card).neteaseSongIdMissingCannotPlay());
        Q_EMIT commandFinished();
        co_return;
    }
    // This has to come before the state is flipped below, so that an ignored pause leaves the card
    // showing playback.
    if (plan.blockPause) {
        LogUtils::d(QStringLiteral("MainTabView: 酷狗 HiFi 首播等待确认中，忽略暂停指令"));
        Q_EMIT commandFinished();
        co_return;
    }
    // Shown at once; set back when the device refuses, corrected by the next poll otherwise.
    music->setPlayingState(!plan.wasPlaying);
    bool ok = false;
    // Tells a thrown error from a refusal. Both restore the old state, but a thrown one is only
    // logged, while a refusal shows a message.
    bool raised = false;
    try {
        if (plan.wasPlaying) {
            const MusicResponse r = co_await m_commands.pause(plan.package, plan.songName, plan.songPath);
            ok = isSuccess(r);
        } else {
            const PlayArguments a = playArgumentsFor(plan);
            const MusicResponse r = co_await m_commands.play(plan.package, a.name, a.path, a.trackId, plan.kugouResume);
            ok = isSuccess(r);
        }
    } catch (const std::exception &error) {
        raised = true;
        LogUtils::w(playPauseFailureLine(error));
    }
    // Either object may be destroyed during the await. Nothing of this binding may be touched
    // then, and commandFinished is not emitted.
    if (!self || !music)
        co_return;
    if (ok) {
        if (!plan.wasPlaying)
            music->prepareForPlaybackCommand();
        // Set again because the provider's state may have changed while the command was in flight.
        // If wasPlaying was true, success ends in false and failure goes back to true.
        music->setPlayingState(!plan.wasPlaying);
    } else {
        music->setPlayingState(plan.wasPlaying);
        if (!raised)
            _showOperationError(QStringLiteral("操作失败"));
    }
    Q_EMIT commandFinished();
}

QCoro::Task<> MiniPlayerBinding::next()
{
    QPointer<MiniPlayerBinding> self(this);
    if (!m_connection || !m_connection->isHttpMainPathUsable() || !m_music) {
        _showConnectionError();
        Q_EMIT commandFinished();
        co_return;
    }
    // Copied before the await, so the music provider isn't needed afterwards and only the binding
    // itself is checked.
    const QString package = m_music->controlMetadataKeySource();
    bool ok = false;
    std::optional<QString> failure;
    try {
        const MusicResponse r = co_await m_commands.next(package);
        ok = isSuccess(r);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return;
    // A thrown error is shown with its own text, unlike in playPause(); a refusal gets a fixed
    // message. The playing state isn't touched here, so there is nothing to roll back.
    if (failure)
        _showOperationError(nextErrorText(*failure));
    else if (!ok)
        _showOperationError(QStringLiteral("切换失败"));
    Q_EMIT commandFinished();
}

void MiniPlayerBinding::_showConnectionError()
{
    showMessage(localizeHardcodedUiText(QStringLiteral("设备未连接，请先连接设备")), QColor::fromRgba(kConnectionOrange));
}

void MiniPlayerBinding::_showOperationError(const QString &text)
{
    showMessage(localizeHardcodedUiText(text), QColor::fromRgba(kOperationRed));
}

void MiniPlayerBinding::showMessage(const QString &text, const QColor &background)
{
    // Recorded before the host is looked up, so the last message and colour are kept even when
    // there is no widget to show them on.
    m_lastMessage = text;
    m_lastMessageColor = background;
    // An explicitly set host wins; otherwise the window holding the card is used.
    QWidget *host = m_host ? m_host.data() : (m_card ? m_card->window() : nullptr);
    if (!host)
        return;
    // The host owns the label as its parent. The label is also the timer's context, so if the host
    // is destroyed first, the pending removal is dropped with it.
    auto *bar = new QLabel(text, host);
    bar->setObjectName(QStringLiteral("mini-player-message"));
    // Error texts can contain markup characters; plain text keeps the label from interpreting them
    // as rich text.
    bar->setTextFormat(Qt::PlainText);
    bar->setWordWrap(true);
    bar->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
    // Clicks pass through to the widgets the message covers.
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    bar->setStyleSheet(QStringLiteral("QLabel { color: white; border-radius: 12px; padding: 12px 16px; background: %1; }")
                           .arg(background.name(QColor::HexArgb)));
    // Leaves 16 px on each side, up to 560 px wide and never below 120: a host of 400 gives 368,
    // one of 1000 gives 560, and one of 140 gives 120 instead of 108.
    const int width = std::min(host->width() - 32, 560);
    bar->setFixedWidth(std::max(120, width));
    // The width must be fixed first, since the height depends on where the text wraps, and the
    // move below needs the final height to leave 24 px under the label.
    bar->adjustSize();
    bar->move((host->width() - bar->width()) / 2, host->height() - bar->height() - 24);
    // A child added to a visible parent stays hidden until shown. Raising it puts it above its
    // siblings, including an earlier message still on screen.
    bar->show();
    bar->raise();
    // Removed after two seconds whether or not the user acts.
    QTimer::singleShot(kMessageMs, bar, &QObject::deleteLater);
}

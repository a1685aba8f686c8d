/*
 * Hosts a player card and feeds it from one of two sources. With external playback on, the options
 * are copied into the card at construction and on every setOptions call. Otherwise a binding is
 * created on the first show that is not suppressed, and it feeds the card from the app-wide
 * providers. Clicks go to the option callbacks first, then to the binding or the player navigator.
 */
#include "screens/shell/mini_player.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/player_navigator.h"
#include "screens/shell/bottom_chrome_scope.h"
#include "screens/shell/mini_player_binding.h"
#include "screens/shell/mini_player_card.h"
#include "kit/widgets/player/floating_mini_player.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/now_playing_visual_provider.h"

void MiniPlayer::registerFloatingFactory()
{
    FloatingMiniPlayer::setFactory([](QWidget *parent) -> QWidget * { return new MiniPlayer(Options(), parent); });
}

MiniPlayer::MiniPlayer(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_card(new MiniPlayerCard(this))
{
    setObjectName(QStringLiteral("floating-mini-player"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Options are read at click time, so callbacks replaced through setOptions apply without
    // reconnecting. With neither a callback nor a binding, the click does nothing.
    connect(m_card, &MiniPlayerCard::playPauseClicked, this, [this] {
        if (m_options.onPlayPause)
            m_options.onPlayPause();
        else if (m_binding)
            m_binding->_handlePlayPause();
    });
    connect(m_card, &MiniPlayerCard::nextClicked, this, [this] {
        if (m_options.onNext)
            m_options.onNext();
        else if (m_binding)
            m_binding->_handleNext();
    });
    connect(m_card, &MiniPlayerCard::tapped, this, [this] {
        if (m_options.onTap)
            m_options.onTap();
        else
            PlayerNavigator::openNowPlaying(this);
    });
    applyExternal();
}

void MiniPlayer::setOptions(Options options)
{
    m_options = std::move(options);
    applyExternal();
    if (m_binding && m_options.backgroundColor)
        m_binding->setSurfaceColor(*m_options.backgroundColor);
}

QSize MiniPlayer::sizeHint() const
{
    return m_suppressed ? QSize(0, 0) : QSize(360, MiniPlayerCard::kHeight);
}

void MiniPlayer::applyExternal()
{
    if (!m_options.showsExternalPlayback)
        return;
    MiniPlayerCard::Content c;
    c.cardStyle = m_options.isDocked;
    c.title = m_options.title && !m_options.title->trimmed().isEmpty() ? m_options.title : std::optional<QString>(S::of(this).noPlayback());
    c.subtitle = m_options.artist;
    c.artworkUrl = m_options.artworkUrl;
    c.playing = m_options.isPlaying;
    // Artwork alone is enough to enable the card: a title of "  " with an artwork URL shows the
    // no-playback text on an enabled card.
    c.enabled = (m_options.title && !m_options.title->trimmed().isEmpty())
                || (m_options.artworkUrl && !m_options.artworkUrl->trimmed().isEmpty());
    c.defaultCover = MiniPlayerBinding::_resolveDefaultCoverAssetPath(m_options.title);
    c.background = m_options.backgroundColor.value_or(QColor::fromRgba(0xFF141414));
    m_card->setContent(c);
}

void MiniPlayer::bindProviders()
{
    // Every unsuppressed show gets here, so this check keeps it to one binding.
    if (m_binding || m_options.showsExternalPlayback)
        return;
    // The card's own clicks are routed above, so the binding only feeds it.
    m_binding = new MiniPlayerBinding(nullptr, AppScope::find<MusicProvider>(this), AppScope::find<MdnsDeviceProvider>(this),
                                      nullptr, this);
    m_binding->setHandlers(MiniPlayerBinding::Handlers::builtIn);
    m_binding->setVisualProvider(AppScope::find<NowPlayingVisualProvider>(this));
    m_binding->attachCard(m_card);
    // setOptions forwards the colour only to an existing binding, so one chosen earlier is handed
    // over here.
    if (m_options.backgroundColor)
        m_binding->setSurfaceColor(*m_options.backgroundColor);
}

void MiniPlayer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const bool suppressed = BottomChromeScope::suppressesInlineMiniPlayersOf(this);
    // Only the card is hidden and the height set to 0; this widget is not hidden itself, so a
    // later show event can check again and restore it.
    if (suppressed != m_suppressed) {
        m_suppressed = suppressed;
        m_card->setVisible(!suppressed);
        setFixedHeight(suppressed ? 0 : MiniPlayerCard::kHeight);
        updateGeometry();
    }
    if (!m_suppressed)
        bindProviders();
}

void MiniPlayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the card, so it has to follow the size here.
    m_card->setGeometry(rect());
}

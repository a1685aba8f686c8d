/*
 * Turns the player's report and the pending play into one mark for a row, and draws that mark over
 * covers. deviceOf takes a snapshot of the player, playerOf reduces it to a song id and a
 * title-and-artist test, and resolve gets the decision from them. The overlay resolves again on
 * each refresh and swaps its child indicator when the mark changes. Pictures for icons and the
 * vinyl disc come through one shared pixmap cache.
 */
#include "neteasemusic/presentation/widgets/netease_playback_marks.h"
#include "neteasemusic/presentation/widgets/netease_playback_cover_overlay.h"
#include "neteasemusic/presentation/widgets/netease_vinyl_disc.h"

#include "neteasemusic/presentation/widgets/netease_style.h"
#include "kit/navigation/app_scope.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/playing_marks.h"
#include "core/utils/optional_text.h"
#include "providers/mark_rules.h"
#include "providers/music_provider.h"
#include "providers/playback_marks.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>

QString toString(NetEasePlaybackVisualState state)
{
    return QStringLiteral("NetEasePlaybackVisualState.") + markName(state);
}

namespace {
std::function<NetEasePlaybackVisualStateBuilder::Device()> &deviceOverride()
{
    static std::function<NetEasePlaybackVisualStateBuilder::Device()> fn;
    return fn;
}
} // namespace

void NetEasePlaybackVisualStateBuilder::setDeviceForTesting(std::function<Device()> device) { deviceOverride() = std::move(device); }

NetEasePlaybackVisualStateBuilder::Device NetEasePlaybackVisualStateBuilder::deviceOf(const MusicProvider *music)
{
    // Tested before the null check, so an override also works for rows that have no provider.
    if (deviceOverride())
        return deviceOverride()();
    Device device;
    // Without a provider the defaults stand: not playing, no track, and no match function for
    // playerOf to use.
    if (!music)
        return device;
    device.isPlaying = music->isPlaying();
    device.appTrack = music->thirdPartyMusicInfo();
    device.packageName = music->activePlaybackPackageName();
    // The match function is copied into the MarkPlayer and may outlive the provider; the guard
    // then makes it answer false instead of reading a deleted object.
    QPointer<const MusicProvider> guard(music);
    device.currentSongMatch = [guard](const std::optional<QString> &artist, const QString &title) {
        return guard && guard->isCurrentSongMatch(artist, title);
    };
    return device;
}

MarkPlayer NetEasePlaybackVisualStateBuilder::playerOf(const Device &device)
{
    MarkPlayer player;
    player.playing = device.isPlaying;
    const bool cloudTrack = device.appTrack && device.appTrack->isCloudMusic();
    // A path that yields no id leaves songId empty, and the song can then be told by isShown
    // below.
    if (cloudTrack)
        player.songId = ThirdPartyMusicInfo::extractCloudMusicSongId(device.appTrack->songPath).value_or(QString()).trimmed();
    // Without the song's id the player's track is told by title and artist, when it is a
    // cloud-music one or the player names no app.
    const QString package = device.packageName.value_or(QString()).trimmed();
    // A track that is not cloud music, from a player naming some other app, gets no isShown, so an
    // equal title there does not mark a row here. With a blank package name the test is still
    // installed.
    if (device.currentSongMatch && (cloudTrack || package.isEmpty() || ThirdPartyMusicInfo::isCloudMusicAppId(package))) {
        player.isShown = [match = device.currentSongMatch](const MarkSong &song) {
            return match(trimmedNonBlank(song.artist), song.title);
        };
    }
    return player;
}

NetEasePlaybackVisualStateBuilder::Decision NetEasePlaybackVisualStateBuilder::decide(const NetEasePlaybackRow &row, const Device &device,
                                                                                     const NetEasePlaybackFeedbackController &feedback)
{
    MarkFacts facts;
    if (const std::optional<NetEasePendingPlayback> &play = feedback.pendingPlayback())
        facts.pending = MarkPending{play->songId, play->title, play->artist, play->token};
    facts.player = playerOf(device);
    const MarkDecision mark = PlaybackMarks::decide(MarkSource::netease, facts, {row.songId, row.title, row.artist});
    return {mark.mark, mark.settledToken};
}

NetEasePlaybackVisualState NetEasePlaybackVisualStateBuilder::resolve(const NetEasePlaybackRow &row, const MusicProvider *music, QObject *context)
{
    const Device device = deviceOf(music);
    MarkDecision decision;
    if (music) {
        // The provider's own marks receive the row and the player's report; the other branch has
        // to gather the pending play from the feedback controller itself.
        decision = music->marks().decide(MarkSource::netease, {row.songId, row.title, row.artist}, playerOf(device));
    } else {
        const Decision own = decide(row, device, NetEasePlaybackFeedbackController::instance());
        decision = {own.state, own.clearToken};
    }
    if (decision.settledToken) {
        // The token is copied because the decision is gone when the timer fires. The zero delay
        // lets the caller finish before the feedback changes, and the timer is dropped if context
        // is destroyed first.
        const int token = *decision.settledToken;
        // After the frame: a newer pending play (another token) is left alone.
        QTimer::singleShot(0, context, [token] { NetEasePlaybackFeedbackController::instance().clear(token); });
    }
    return decision.mark;
}

// Cover overlay

NetEasePlaybackCoverOverlay::NetEasePlaybackCoverOverlay(QWidget *parent, int indicatorSize)
    : QWidget(parent)
    , m_indicatorSize(indicatorSize)
{
    // Clicks reach the cover underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&NetEasePlaybackFeedbackController::instance(), &NetEasePlaybackFeedbackController::changed, this,
            &NetEasePlaybackCoverOverlay::refresh);
}

void NetEasePlaybackCoverOverlay::setRow(const NetEasePlaybackRow &row)
{
    m_row = row;
    refresh();
}

void NetEasePlaybackCoverOverlay::setRadius(double radius)
{
    m_radius = radius;
    update();
}

void NetEasePlaybackCoverOverlay::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The provider may not have been found when the row was set, so showing the overlay tries
    // again.
    refresh();
}

void NetEasePlaybackCoverOverlay::refresh()
{
    // The lookup repeats until it succeeds, and again if the provider is destroyed, as the
    // QPointer then turns null.
    if (!m_music) {
        m_music = AppScope::find<MusicProvider>(this);
        if (m_music)
            connect(m_music, &MusicProvider::changed, this, &NetEasePlaybackCoverOverlay::refresh, Qt::UniqueConnection);
    }
    const NetEasePlaybackVisualState state = NetEasePlaybackVisualStateBuilder::resolve(m_row, m_music, this);
    // Changes that leave the mark alone end here, so a running indicator is kept rather than
    // rebuilt. A first refresh that finds idle also stops here and emits nothing.
    if (state == m_state && (state == NetEasePlaybackVisualState::idle || m_bars || m_ring))
        return;
    m_state = state;
    const NetEaseStyle &style = NetEaseStyle::current();
    // Both go before a new one is made, so at most one indicator exists; the pointers are nulled
    // because place() and the test above read them.
    delete m_bars;
    m_bars = nullptr;
    delete m_ring;
    m_ring = nullptr;
    if (state == NetEasePlaybackVisualState::playing) {
        m_bars = new PlayingBarsIndicator(style.playing, this);
        m_bars->show();
    } else if (state == NetEasePlaybackVisualState::preparing) {
        m_ring = new PreparingRingIndicator(style.accent, this);
        m_ring->show();
    }
    // The new child has no geometry yet, and no resize need follow to give it one.
    place();
    update();
    // Emitted last, so a slot that calls state() already gets the new mark.
    Q_EMIT stateChanged(state);
}

void NetEasePlaybackCoverOverlay::place()
{
    // In a cover of 48 an indicator of 20 starts at (14, 14).
    const QRect box((width() - m_indicatorSize) / 2, (height() - m_indicatorSize) / 2, m_indicatorSize, m_indicatorSize);
    if (m_bars)
        m_bars->setGeometry(box);
    if (m_ring)
        m_ring->setGeometry(box);
}

void NetEasePlaybackCoverOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void NetEasePlaybackCoverOverlay::paintPlaying(QPainter &painter, const QRectF &frame, double side, qint64 nowMs)
{
    painter.save();
    painter.translate(frame.center().x() - side / 2, frame.center().y() - side / 2);
    // The phase runs from 0 up to but not including 1 and comes from the clock alone, so rows
    // painted with the same nowMs show their bars in step.
    const double phase = double(nowMs % PlayingMarks::barsCycleMs) / PlayingMarks::barsCycleMs;
    PlayingMarks::paintBars(painter, QSizeF(side, side), NetEaseStyle::current().playing, PlayingMarks::frameForValue(phase));
    painter.restore();
}

void NetEasePlaybackCoverOverlay::paintEvent(QPaintEvent *)
{
    if (m_state == NetEasePlaybackVisualState::idle)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(box, NetEaseStyle::current().scrim);
}

// Bundled pictures

QPixmap neteaseCachedAsset(const QString &asset, const QSize &logicalSize, qreal dpr, const QColor &tint)
{
    // The key holds everything that changes the pixels, so a new tint or pixel ratio makes a new
    // entry instead of returning a stale picture. An untinted 20 x 20 icon at ratio 2 ends in
    // "20x20@2:0".
    const QString key = QStringLiteral("netease-asset:%1:%2x%3@%4:%5")
                            .arg(asset)
                            .arg(logicalSize.width())
                            .arg(logicalSize.height())
                            .arg(dpr)
                            .arg(tint.isValid() ? tint.rgba() : 0u, 0, 16);
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    picture = AppAssets::pixmap(asset, logicalSize, dpr, tint);
    QPixmapCache::insert(key, picture);
    return picture;
}

// Vinyl

NetEaseVinylDisc::NetEaseVinylDisc(int size, QWidget *parent, const QString &asset)
    : QWidget(parent)
    , m_asset(asset)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Looked up once here, so painting does not search for the asset on every frame.
    m_fallback = !AppAssets::exists(asset);
}

void NetEaseVinylDisc::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_fallback) {
        painter.drawPixmap(rect(), neteaseCachedAsset(m_asset, size(), devicePixelRatioF()));
        return;
    }
    // Half a pixel in on each side keeps the 1 wide outline inside the widget: at size 100 the
    // ellipse spans 0.5 to 99.5 and its stroke 0 to 100.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QRadialGradient gradient(box.center(), box.width() / 2);
    // Within 0.32 of the radius the colour stays flat, then it darkens towards the rim.
    gradient.setColorAt(0.32, QColor::fromRgba(0xFF2E3238));
    gradient.setColorAt(1.0, QColor::fromRgba(0xFF14171A));
    painter.setBrush(gradient);
    painter.setPen(QPen(QColor::fromRgba(0x332D3137), 1));
    painter.drawEllipse(box);
}

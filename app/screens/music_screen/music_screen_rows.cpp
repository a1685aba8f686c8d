/*
 * Draws and lays out the song title block, seek bar, transport buttons, source picture and
 * sound/output icons of a player page. SongInfoView and TransportRow answer a provider's changed
 * signal by building a value snapshot, comparing it with the last one and pushing it into their
 * child buttons only on a difference. ProgressView instead repaints straight from the provider,
 * also on playback ticks while it is visible. RouteIconsRow and MusicSourceIconView know no
 * provider and show what they are told. Clicks leave as signals; the one direct write back is the
 * seek bar moving the provider's position during a drag. Geometry is set by hand from a scale
 * factor, so a change of scale, size or button visibility has to run the layout code again.
 */
#include "screens/music_screen/music_source_icon_view.h"
#include "screens/music_screen/control_button_state.h"
#include "screens/music_screen/player_icon_button.h"
#include "screens/music_screen/progress_view.h"
#include "screens/music_screen/route_icons_row.h"
#include "screens/music_screen/song_info_view.h"
#include "screens/music_screen/transport_row.h"

#include "core/localization/hardcoded_ui_text.h"
#include "data/models/favorite_action_policy.h"
#include "data/models/music_model.h"
#include "data/models/third_party_music_info.h"
#include "core/utils/log_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kugoumusic/presentation/widgets/kugou_audition_vip.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/marquee_label.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/playback/playback_progress_tick_notifier.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

using namespace MusicScreenRules;

namespace {

// Opaque ARGB for highlighted quality: the format label and the quality icon take it when
// labelGold is set, and translucent white otherwise.
constexpr QRgb kGold = 0xFFF3C18A;

// White at the given opacity, 0 to 1; the texts, chips and hover circles here differ only in this
// alpha.
QColor white(double alpha)
{
    QColor c(Qt::white);
    c.setAlphaF(alpha);
    return c;
}

// Takes scaled, fractional sizes: 12 px at scale 0.9 gives 10.8 and becomes 11. The floor of 1 is
// needed because Qt rejects a pixel size of zero. The leading :: reaches the global function;
// without it this one would call itself.
QFont pixelFont(const QFont &base, double px, QFont::Weight weight = QFont::Normal)
{
    return ::pixelFont(base, std::max(1, int(std::lround(px))), weight);
}

// The current playback is of one managed service (the Apple Music and cloud-music rules).
bool isCurrentPlaybackOf(const MusicProvider &music, const MusicModel *song, const char *package)
{
    // The evidence is tried from the most specific to the vaguest, and the first test that can
    // decide returns. The song's own source comes first, so a match here wins over whatever the
    // provider reports as active.
    if (song && _resolveMusicModelSource(*song) == QLatin1String(package))
        return true;
    // A local file is a definite no, so the provider-wide hints below are not consulted for it. A
    // path that also looks like a remote URL stays undecided and goes on.
    if (song && _looksLikeLocalAudioFilePath(song->path()) && !_looksLikeRemoteAudioUrl(song->path()))
        return false;
    // A resolved active package decides both ways: when it names another service the answer is
    // false, even if the metadata key source below would have matched.
    const QString active = _resolvePlaylistSourceFromValue(music.activePlaybackPackageName());
    if (!active.isEmpty())
        return active == QLatin1String(package);
    // This hint can only confirm. A mismatch falls through to the third-party info.
    if (_resolvePlaylistSourceFromValue(music.controlMetadataKeySource()) == QLatin1String(package))
        return true;
    const ThirdPartyMusicInfo *info = music.thirdPartyMusicInfo().get();
    if (!info)
        return false;
    // Any package other than the Apple Music one is tested as cloud music here, so callers may
    // pass only those two constants.
    return QLatin1String(package) == QLatin1String(kAppleMusicPackage) ? info->isAppleMusic() : info->isCloudMusic();
}

// Copies the device settings that the DSD label rules need into a plain value. Without settings
// the defaults of DsdOutputSettings are returned, so callers need no null check.
DsdOutputSettings dsdSettingsOf(const DeviceSettingsProvider *settings)
{
    DsdOutputSettings s;
    if (!settings)
        return s;
    s.currentAudioOutput = settings->currentAudioOutput();
    s.digitalFixedVolumeEnabled = settings->digitalFixedVolumeEnabled();
    s.dsdOutputMode = settings->dsdOutputMode();
    // The flag is read only once the device's settings have arrived; until then the default stays
    // in place.
    if (settings->deviceSettingsInfo())
        s.digitalVolumeControl = settings->deviceSettingsInfo()->data.audio.flag("digital_signal_output_volume_control");
    return s;
}

// A neutral letter mark for an app whose own picture the app does not carry.
void paintLetterMark(QPainter &p, const QRectF &r, const QString &iconName)
{
    // Keeps the file name only: "assets/app_icon_demo.png" becomes "app_icon_demo.png", then
    // "demo.png", and the mark shows "D". The longer prefix must go first; removing "icon_" first
    // would leave "app_demo.png" and the letter "A".
    QString base = iconName.section(QLatin1Char('/'), -1);
    base.remove(QStringLiteral("app_icon_"));
    base.remove(QStringLiteral("icon_"));
    const QString letter = base.isEmpty() ? QStringLiteral("?") : base.left(1).toUpper();
    // Pen, brush, font and render hint are changed below, so the caller's painter state is saved
    // and given back at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(white(0.85), 1.4));
    p.setBrush(white(0.12));
    // The inset of 1 px keeps the 1.4 px outline, half of which lies outside the path, within r.
    // The corner radius follows the height: 22 px gives 5.72.
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), r.height() * 0.26, r.height() * 0.26);
    p.setFont(pixelFont(QFont(), std::max(1, int(r.height() * 0.58)), QFont::Bold));
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, letter);
    p.restore();
}

} // namespace

// ---- PlayerIconButton.

PlayerIconButton::PlayerIconButton(const QString &asset, QWidget *parent)
    : QAbstractButton(parent)
    , m_asset(asset)
{
    setCursor(Qt::PointingHandCursor);
    // Hover tracking makes Qt repaint on enter and leave, which paintEvent relies on as it reads
    // underMouse() afresh.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
}

void PlayerIconButton::setAsset(const QString &asset)
{
    // Owners may set the same asset repeatedly; an equal one costs no repaint.
    if (asset == m_asset)
        return;
    m_asset = asset;
    update();
}

void PlayerIconButton::setIconOpacity(double opacity)
{
    // Opacities are compared with a tolerance, so rounding noise in a double does not trigger a
    // repaint.
    if (std::fabs(opacity - m_opacity) < 1e-6)
        return;
    m_opacity = opacity;
    update();
}

// Changes only the picture's size within the button. The button's own geometry, and with it the
// clickable area, is set by the row that owns it.
void PlayerIconButton::setIconSize(double size)
{
    m_iconSize = size;
    update();
}

void PlayerIconButton::paintEvent(QPaintEvent *)
{
    ++m_paints;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    // The background is the largest circle that fits, centred, so a button that is not square
    // still shows a true circle.
    const double d = std::min(r.width(), r.height());
    const QRectF circle(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
    // A button with a permanent fill strengthens it: an alpha of 0.098 rises to about 0.158 under
    // the mouse and 0.218 when pressed, capped at 1. One without a fill shows a circle only while
    // hovered or pressed. Neither reacts when disabled.
    if (m_fill.isValid()) {
        QColor fill = m_fill;
        if (isEnabled() && isDown())
            fill.setAlphaF(std::min(1.0, fill.alphaF() + 0.12));
        else if (isEnabled() && underMouse())
            fill.setAlphaF(std::min(1.0, fill.alphaF() + 0.06));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(circle);
    } else if (isEnabled() && (isDown() || underMouse())) {
        p.setPen(Qt::NoPen);
        p.setBrush(white(isDown() ? 0.14 : 0.07));
        p.drawEllipse(circle);
    }
    const QSizeF icon(m_iconSize, m_iconSize);
    const QRectF target(r.center().x() - icon.width() / 2, r.center().y() - icon.height() / 2, icon.width(), icon.height());
    // The size is raised to at least 1 by 1, so an icon size that rounds to zero still asks for a
    // valid pixmap.
    const QPixmap pix = AppAssets::pixmap(m_asset, target.size().toSize().expandedTo(QSize(1, 1)), devicePixelRatioF(), Qt::white);
    // Set after the circle is painted, so it fades the icon alone. A press multiplies it by 0.8; a
    // disabled button keeps its plain opacity.
    p.setOpacity(m_opacity * (isEnabled() && isDown() ? 0.8 : 1.0));
    if (!pix.isNull())
        p.drawPixmap(target.topLeft(), pix);
}

// ---- MusicSourceIconView.

MusicSourceIconView::MusicSourceIconView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("player-source-icon"));
    // Mouse events pass through to whatever lies beneath, so the picture never takes a click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MusicSourceIconView::setSource(MusicSourceType type, const std::optional<QString> &package)
{
    // Both parts are compared, because two apps share the third-party type and differ only in
    // their package.
    if (type == m_type && package == m_package)
        return;
    m_type = type;
    m_package = package;
    setAccessibleName(package.value_or(QString()));
    update();
}

void MusicSourceIconView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The picture stays 22 px whatever the widget's size: at the left edge and centred vertically,
    // so a height of 30 puts its top at 4.
    const QRectF r(0, (height() - 22) / 2.0, 22, 22);
    const QString path = asset();
    const QPixmap pix = AppAssets::pixmap(path, QSize(22, 22), devicePixelRatioF());
    // Three choices in order: the source's own picture, a letter mark for a third-party app that
    // has an icon name, and the local-source picture as the last resort.
    if (!pix.isNull()) {
        p.drawPixmap(r.topLeft(), pix);
        return;
    }
    if (m_type == MusicSourceType::thirdParty && m_package && appIconFor(*m_package)) {
        paintLetterMark(p, r, *appIconFor(*m_package));
        return;
    }
    p.drawPixmap(r.topLeft(), AppAssets::pixmap(sourceIconPath(MusicSourceType::local), QSize(22, 22), devicePixelRatioF()));
}

// ---- SongInfoView.

SongInfoView::SongInfoView(QWidget *parent)
    : QWidget(parent)
    , m_title(new MarqueeLabel(QString(), this))
    , m_favorite(new PlayerIconButton(QStringLiteral("assets/images/svg/icon_favorite.svg"), this))
    , m_more(new PlayerIconButton(QStringLiteral("assets/images/icon_more.png"), this))
{
    setObjectName(QStringLiteral("player-song-info"));
    m_title->setObjectName(QStringLiteral("player-song-title"));
    m_title->setColor(Qt::white);
    m_favorite->setObjectName(QStringLiteral("player-favorite-button"));
    m_more->setObjectName(QStringLiteral("player-more-button"));
    connect(m_favorite, &QAbstractButton::clicked, this, &SongInfoView::favoriteClicked);
    connect(m_more, &QAbstractButton::clicked, this, &SongInfoView::moreClicked);
    // Runs last because it sets the title's font and lays out the children created in the
    // initialiser list.
    setScale(1);
}

// Either pointer may be null. Without a provider compute() returns an empty Content; without
// settings the DSD options and the audio input count as unknown.
void SongInfoView::bind(MusicProvider *music, DeviceSettingsProvider *settings)
{
    m_music = music;
    m_settings = settings;
    if (music)
        connect(music, &MusicProvider::changed, this, &SongInfoView::refresh);
    if (settings)
        connect(settings, &DeviceSettingsProvider::changed, this, &SongInfoView::refresh);
    refresh();
}

void SongInfoView::setScale(double s)
{
    m_s = s;
    // The title font stays at 20 px for every scale; s drives the geometry, so it must be stored
    // before relayout() reads it.
    m_title->setFont(pixelFont(font(), 20, QFont::Medium));
    relayout();
    update();
}

// Builds the whole snapshot from the providers without touching a widget, which lets refresh()
// compare it with the shown one. It ends in one of three ways: the song's layout, the third-party
// app's layout, or a Content still marked as nothing.
SongInfoView::Content SongInfoView::compute() const
{
    Content c;
    if (!m_music)
        return c;
    const MusicProvider &music = *m_music;
    const MusicModel *song = music.currentMusic() ? &*music.currentMusic() : nullptr;
    const ThirdPartyMusicInfo *info = music.thirdPartyMusicInfo().get();
    const DsdOutputSettings dsd = dsdSettingsOf(m_settings);
    const std::optional<QString> input = m_settings ? m_settings->currentAudioInput() : std::nullopt;
    // A non-empty actual source decides alone, even when it says the track is not from a CD. The
    // device's audio input is consulted only when that source is missing or empty.
    const auto cdFor = [&](const std::optional<QString> &actualSource) {
        if (actualSource && !actualSource->isEmpty())
            return _resolveMusicSourceFromString(actualSource) == MusicSourceType::cd;
        return input.has_value() && _resolveCurrentMusicSource(input) == MusicSourceType::cd;
    };
    bool appLayout = false;
    if (info) {
        // TrackAudio gives the song and the third-party info one common form, so the same label,
        // quality and badge rules serve both layouts. Any usable audio detail selects the app
        // layout: a local song whose info holds just a bit depth of 24 is shown from the info. If
        // the info has no such detail, the song's own data wins, provided that the source is local
        // and a song exists.
        const TrackAudio audio = TrackAudio::of(*info);
        appLayout = _buildThirdPartyFormatLabel(audio).has_value() || info->bitRateKbps.value_or(0) > 0
                    || info->sampleRateKhz.value_or(0) > 0 || info->channels.value_or(0) > 0
                    || info->bitDepth.value_or(0) > 0 || !music.isLocalSource() || !song;
    }
    if (!appLayout && song) {
        c.nothing = false;
        c.title = song->displayTitle();
        const QString artist = song->artist().value_or(QString()).trimmed();
        // This fallback is a Chinese literal that paintEvent localises when it draws the line, so
        // the snapshot does not depend on the language here.
        c.artist = artist.isEmpty() ? QStringLiteral("未知艺术家") : artist;
        c.favorite = song->isFavorite().value_or(0) == 1;
        if (music.isHttpNowPlayingV2Active()) {
            // The permission depends on the direction: a favourite track needs canUnfavorite,
            // another needs canFavorite. If no capabilities have arrived, the button is disabled.
            const auto &caps = music.nowPlayingCapabilities();
            c.favoriteAllowed = caps && (c.favorite ? caps->canUnfavorite : caps->canFavorite);
        } else {
            c.favoriteAllowed = music.isLocalSource();
        }
        c.moreEnabled = music.isLocalSource();
        const TrackAudio audio = TrackAudio::of(*song);
        const QString text = _buildOutputAwareAudioInfoText(audio, dsd, music.outputSampleRate(), music.outputChannels(),
                                                            music.outputBitDepth(), music.outputFormat());
        // Both services count here because the choice between a sample-rate badge and a format
        // name treats them alike.
        const bool cloudOrApple = isCurrentPlaybackOf(music, song, kAppleMusicPackage)
                                  || isCurrentPlaybackOf(music, song, kCloudMusicPackage);
        c.label = _currentMusicFormatLabel(audio, dsd, _shouldUseSampleRateQualityBadge(*song, cloudOrApple));
        c.labelGold = _isHighlightQuality(audio);
        // The quality icon goes with the audio text; without text there is nothing for it to
        // introduce.
        if (!text.isEmpty())
            c.qualityIcon = _getQualityIcon(audio);
        c.badges = badgesOf(text);
        c.cdChip = cdFor(info ? info->actualSource() : std::nullopt);
        return c;
    }
    // A missing song with info present has already chosen the app layout, so a null info here
    // means that neither exists and nothing is playing.
    if (!info)
        return c;
    c.nothing = false;
    const TrackAudio audio = TrackAudio::of(*info);
    c.title = _trimToNull(info->title).value_or(QStringLiteral("未知歌曲"));
    // Blank names count as missing: the artist is tried first, then the album artist, then the
    // localised text for an unknown artist.
    c.artist = _trimToNull(info->artist)
                   .value_or(_trimToNull(info->albumArtist).value_or(S::of(this).defaultUnknownArtist()));
    c.favorite = info->collect.value_or(false);
    // Needs c.favorite from the line above, since adding and removing a favourite can be allowed
    // separately.
    c.favoriteAllowed = FavoriteActionPolicy::isEnabled(music.activePlaybackPackageName(), music.nowPlayingCapabilities(),
                                                        c.favorite, music.isHttpNowPlayingV2Active(), music.isLocalSource(),
                                                        info);
    // Hidden and disabled are separate states: a Kugou hi-fi track removes the button and frees
    // its space for the title, while a source that is not local only dims it.
    c.moreShown = !info->isKugouHifi();
    c.moreEnabled = music.isLocalSource();
    c.audition = info->isKugouAudition();
    c.label = _buildThirdPartyFormatLabel(audio);
    // When the app reports no usable format, the label is derived from what the output hardware is
    // running at.
    if (!c.label)
        c.label = _hardwareOutputQualityBadgeLabel(music.outputSampleRate(), music.outputFormat());
    c.labelGold = _isHighlightQuality(audio);
    // For an audition track the label is bare text behind the audition badge, and the quality icon
    // is left out below.
    c.labelPlain = c.audition;
    const QString text = _buildOutputAwareAudioInfoText(audio, dsd, music.outputSampleRate(), music.outputChannels(),
                                                        music.outputBitDepth(), music.outputFormat());
    if (!text.isEmpty() && !c.audition)
        c.qualityIcon = _getQualityIcon(audio);
    c.badges = badgesOf(text);
    c.cdChip = cdFor(info->actualSource());
    return c;
}

void SongInfoView::refresh()
{
    const Content next = compute();
    if (next == m_content && !m_title->text().isEmpty() == !next.title.isEmpty())
        return;
    m_content = next;
    m_title->setText(next.nothing ? S::of(this).noPlayback() : next.title);
    m_title->setAccessibleName(m_title->text());
    m_favorite->setAsset(next.favorite ? QStringLiteral("assets/images/svg/icon_favorite_filled.svg")
                                       : QStringLiteral("assets/images/svg/icon_favorite.svg"));
    m_favorite->setIconOpacity(next.favoriteAllowed ? 1.0 : 0.3);
    m_favorite->setEnabled(next.favoriteAllowed);
    m_favorite->setVisible(!next.nothing);
    m_more->setIconOpacity(next.moreEnabled ? 1.0 : 0.3);
    m_more->setEnabled(next.moreEnabled);
    m_more->setVisible(!next.nothing && next.moreShown);
    // Must follow the setVisible calls, because the title's width depends on which buttons are
    // shown.
    relayout();
    update();
}

// Places the title at the leading end and the buttons at the trailing end. At scale 1 and a width
// of 360, two buttons of 36 and a gap of 4 leave 284 for the title, with the buttons at 288 and
// 324. Right to left, the title starts at 76, the favourite button at 36 and the other at 0.
void SongInfoView::relayout()
{
    const double s = m_s;
    const int titleH = int(std::lround(29 * s));
    const int button = int(std::lround(36 * s));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int buttons = 0;
    // isVisibleTo asks whether the button would show once this widget does. Plain isVisible()
    // would be false before the page is first shown and would give the title the whole width.
    if (m_favorite->isVisibleTo(this))
        buttons += button;
    if (m_more->isVisibleTo(this))
        buttons += button;
    const int gap = buttons > 0 ? int(std::lround(4 * s)) : 0;
    // Never negative, so a row narrower than its buttons gives an empty title.
    const int titleW = std::max(0, width() - buttons - gap);
    m_title->setGeometry(rtl ? width() - titleW : 0, 0, titleW, titleH);
    // The leading end: the label mirrors it right to left.
    m_title->setAlignment(Qt::AlignLeading);
    int x = rtl ? buttons - button : titleW + gap;
    for (PlayerIconButton *b : {m_favorite, m_more}) {
        if (!b->isVisibleTo(this))
            continue;
        b->setGeometry(x, 0, button, titleH);
        b->setIconSize(24 * s);
        x += rtl ? -button : button;
    }
}

void SongInfoView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Painting and hit testing both use this rectangle, so the clickable area matches the drawn chip.
// Without a chip it is empty and contains no point, which is why the mouse handler needs no check
// of its own.
QRect SongInfoView::cdChipRect() const
{
    if (!m_content.cdChip)
        return QRect();
    const double s = m_s;
    const QFont f = pixelFont(font(), 12 * s, QFont::Medium);
    const QString text = S::of(this).cdRipping();
    const int w = QFontMetrics(f).horizontalAdvance(text) + int(20 * s);
    const int h = QFontMetrics(f).height() + int(8 * s);
    // The offsets stack up as title 29, gap 3, artist 20, gap 13.5: at scale 1 that is 65.5, cut
    // to 65. paintEvent adds up the same terms for its parameter row, so the two must change
    // together.
    const int top = int(29 * s + 3 * s + 20 * s + 13.5 * s);
    const int rowH = int(24 * s);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    return QRect(rtl ? 0 : width() - w, top + (rowH - h) / 2, w, h);
}

void SongInfoView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && cdChipRect().contains(event->position().toPoint()))
        Q_EMIT cdChipClicked();
}

void SongInfoView::paintEvent(QPaintEvent *)
{
    ++m_paints;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = m_s;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The side is already chosen by hand; AlignAbsolute stops Qt from mirroring it a second time
    // in a right-to-left layout.
    const Qt::Alignment lead = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    // The title is a child label that paints itself, so with nothing playing there is nothing more
    // to draw.
    if (m_content.nothing)
        return;
    // Artist line.
    const QFont artistFont = pixelFont(font(), 14);
    p.setFont(artistFont);
    p.setPen(white(0.7));
    const QRectF artistRect(0, 29 * s + 3 * s, width(), 20 * s);
    p.drawText(artistRect, Qt::AlignVCenter | lead,
               QFontMetrics(artistFont).elidedText(localizeHardcodedUiText(m_content.artist), Qt::ElideRight, width()));
    // Audio-parameter row.
    const double rowTop = 29 * s + 3 * s + 20 * s + 13.5 * s;
    const double rowH = 24 * s;
    const QRect chip = cdChipRect();
    const double limit = chip.isValid() ? (rtl ? width() - chip.right() - 1 + 8 : chip.left() - 8) : width();
    // x is the distance already used from the leading edge, in either direction. Items are drawn
    // in reading order and advance it by their own width plus a gap.
    double x = 0;
    // Turns that distance into a rectangle of width w, counted from the right edge when the layout
    // is right to left. It has no height yet; callers set the top and height.
    const auto place = [&](double w) {
        return rtl ? QRectF(width() - x - w, 0, w, 0) : QRectF(x, 0, w, 0);
    };
    if (m_content.qualityIcon) {
        QRectF r = place(24 * s);
        r.setTop(rowTop);
        r.setHeight(24 * s);
        p.drawPixmap(r.topLeft(), AppAssets::pixmap(qualityIconAsset(*m_content.qualityIcon), r.size().toSize(),
                                                    devicePixelRatioF(), m_content.labelGold ? QColor::fromRgba(kGold) : white(0.85)));
        x += 24 * s + 8 * s;
    }
    if (m_content.audition) {
        const QString text = S::of(this).audition();
        const QSizeF box = KugouAuditionBadge::sizeFor(font(), text, s);
        const QRectF r = place(box.width());
        KugouAuditionBadge::paint(p, QPointF(r.left(), rowTop + (rowH - box.height()) / 2), font(), text, s);
        x += box.width() + 6 * s;
    }
    const QFont small = pixelFont(font(), 12 * s, QFont::Medium);
    const QFontMetricsF fm(small);
    p.setFont(small);
    // Draws one boxed text if it ends within the limit. Otherwise it returns false, draws nothing
    // and leaves x alone. On success x moves by the box only; the gap after it is the caller's.
    const auto chipBox = [&](const QString &text, const QColor &textColour) {
        const double w = fm.horizontalAdvance(text) + 8 * s;
        const double h = fm.height() + 4 * s;
        if (x + w > limit)
            return false;
        QRectF r = place(w);
        r.setTop(rowTop + (rowH - h) / 2);
        r.setHeight(h);
        p.setPen(Qt::NoPen);
        p.setBrush(white(0.1));
        p.drawRoundedRect(r, 3, 3);
        p.setPen(textColour);
        p.drawText(r, Qt::AlignCenter, text);
        x += w;
        return true;
    };
    if (m_content.label) {
        const QString label = localizeHardcodedUiText(*m_content.label);
        if (m_content.labelPlain) {
            const double w = fm.horizontalAdvance(label);
            QRectF r = place(w);
            r.setTop(rowTop);
            r.setHeight(rowH);
            p.setPen(white(0.7));
            p.drawText(r, Qt::AlignVCenter | lead, label);
            x += w + 6 * s;
        } else {
            chipBox(label, m_content.labelGold ? QColor::fromRgba(kGold) : white(0.7));
            x += 8 * s;
        }
    }
    // Badges in one line; what does not fit is cut off.
    for (int i = 0; i < m_content.badges.size(); ++i) {
        // Stopping at the first badge that does not fit keeps the order: a shorter one further on
        // is not pulled forward into the gap.
        if (!chipBox(m_content.badges.at(i), white(0.7)))
            break;
        x += 6 * s;
    }
    if (chip.isValid()) {
        const QFont f = pixelFont(font(), 12 * s, QFont::Medium);
        p.setFont(f);
        p.setPen(Qt::NoPen);
        p.setBrush(white(0.1));
        p.drawRoundedRect(chip, 6, 6);
        p.setPen(white(0.7));
        p.drawText(chip, Qt::AlignCenter, S::of(this).cdRipping());
    }
}

// ---- ProgressView.

ProgressView::ProgressView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("player-progress-section"));
    // The bar and its times run left to right in every language.
    setLayoutDirection(Qt::LeftToRight);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
}

void ProgressView::bind(MusicProvider *music)
{
    m_music = music;
    if (!music)
        return;
    // QWidget::update has several overloads; qOverload<>() selects the one without arguments.
    connect(music, &MusicProvider::changed, this, qOverload<>(&QWidget::update));
    // A view that is still hidden does not subscribe here; showEvent does it later.
    listenToTicks(isVisible());
    update();
}

// Ticks are followed only while the bar is visible, so a hidden one causes no repaints.
void ProgressView::listenToTicks(bool listen)
{
    if (!listen) {
        disconnect(m_ticks);
        // The handle is emptied as well, because whether it is set is what marks the view as
        // subscribed.
        m_ticks = {};
        return;
    }
    // Binding a visible bar and a later show event may both ask to listen; the check keeps that to
    // one connection.
    if (m_ticks || !m_music)
        return;
    m_ticks = connect(m_music->progressTickNotifier(), &PlaybackProgressTickNotifier::valueChanged, this,
                      qOverload<>(&QWidget::update));
}

void ProgressView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    listenToTicks(true);
    // The position moved on while the bar was hidden.
    update();
}

void ProgressView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    listenToTicks(false);
}

// hitHeight is the band that holds the bar, much taller than the bar itself; the times are drawn
// directly below it.
void ProgressView::setMetrics(double s, double hitHeight)
{
    m_s = s;
    m_hit = hitHeight;
    update();
}

void ProgressView::setSeekEnabled(bool enabled)
{
    if (enabled == m_seekEnabled)
        return;
    m_seekEnabled = enabled;
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

// Returns the full band, not the thin painted line.
QRect ProgressView::trackRect() const
{
    return QRect(0, 0, width(), int(std::lround(m_hit)));
}

// Percent of the width, from 0 to 100: x = 100 on a bar 400 wide gives 25. A drag past either end
// is held at 0 or 100, and the width test avoids dividing by zero.
double ProgressView::valueAt(double x) const
{
    // The bar keeps running left to right in every language.
    if (width() <= 0)
        return 0;
    return std::clamp(x / width(), 0.0, 1.0) * 100.0;
}

// Moves the provider's position at once, so the bar and the time, both painted from the provider,
// follow the pointer: 25 percent of a duration of 240 sets 60. This requests no seek; the release
// handler emits that from the stored m_dragValue.
void ProgressView::dragTo(double x)
{
    m_dragValue = valueAt(x);
    if (m_music)
        m_music->setCurrentPosition(m_dragValue / 100.0 * m_music->duration());
    update();
}

void ProgressView::mousePressEvent(QMouseEvent *event)
{
    // A press moves nothing by itself; the position is taken from the first move or from the
    // release.
    if (event->button() != Qt::LeftButton || m_pressed)
        return;
    m_pressed = true;
    event->accept();
}

void ProgressView::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking also delivers moves with no button down; those are ignored.
    if (!m_pressed)
        return;
    if (!m_dragging) {
        m_dragging = true;
        update();
    }
    if (m_seekEnabled)
        dragTo(event->position().x());
}

void ProgressView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    // The press and drag flags are cleared before the seek test, so a bar whose seeking was
    // disabled halfway through does not stay in its dragging look.
    m_pressed = false;
    const bool wasDragging = m_dragging;
    m_dragging = false;
    update();
    if (!m_seekEnabled)
        return;
    // A tap seeks as a one-step drag does.
    dragTo(event->position().x());
    Q_UNUSED(wasDragging)
    Q_EMIT seekRequested(m_dragValue);
}

void ProgressView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hover = true;
    update();
}

void ProgressView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hover = false;
    update();
}

void ProgressView::paintEvent(QPaintEvent *)
{
    ++m_paints;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = m_s;
    const double percent = m_music ? m_music->progressPercentage() : 0;
    // The bar is 3 units thick at rest, 4.5 when hovered with seeking enabled and 8 while dragged.
    // It is centred in the band and grows evenly both ways: a band of 24 puts the resting bar at
    // 10.5.
    const double thick = m_dragging ? 8 * s : (m_hover && m_seekEnabled ? 4.5 * s : 3 * s);
    const double top = (m_hit - thick) / 2;
    const QRectF track(0, top, width(), thick);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0x40FFFFFF));
    p.drawRoundedRect(track, thick / 2, thick / 2);
    QRectF active = track;
    active.setWidth(track.width() * std::clamp(percent, 0.0, 100.0) / 100.0);
    p.setBrush(m_seekEnabled ? QColor(Qt::white) : white(0.38));
    if (active.width() > 0) {
        // The played part is a plain rectangle clipped to the rounded track: its left end is
        // round, its right edge straight, and a very short one keeps the track's outline. The clip
        // is lifted before the times are drawn, as they lie outside it.
        QPainterPath clip;
        clip.addRoundedRect(track, thick / 2, thick / 2);
        p.setClipPath(clip);
        p.drawRect(active);
        p.setClipping(false);
    }
    // The times: position left, duration right.
    const QFont f = pixelFont(font(), 12);
    p.setFont(f);
    p.setPen(white(0.7));
    const QRectF times(0, m_hit, width(), 17 * s);
    QString current = m_music ? m_music->currentTimeFormatted() : QStringLiteral("00:00");
    QString total = m_music ? m_music->totalTimeFormatted() : QStringLiteral("00:00");
    // A duration formatted by the third-party info replaces the provider's total.
    if (m_music && m_music->thirdPartyMusicInfo())
        if (const std::optional<QString> d = m_music->thirdPartyMusicInfo()->formattedDuration())
            total = *d;
    p.drawText(times, Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute, current);
    p.drawText(times, Qt::AlignVCenter | Qt::AlignRight | Qt::AlignAbsolute, total);
}

// ---- TransportRow.

TransportRow::TransportRow(QWidget *parent)
    : QWidget(parent)
    , m_playMode(new PlayerIconButton(playModeAsset(1), this))
    , m_previous(new PlayerIconButton(QStringLiteral("assets/images/icon_xiayishou.png"), this))
    , m_playPause(new PlayerIconButton(QStringLiteral("assets/images/icon_bofang_01.png"), this))
    , m_next(new PlayerIconButton(QStringLiteral("assets/images/icon_shangyishou.png"), this))
    , m_queue(new PlayerIconButton(QStringLiteral("assets/images/icon_xuanxiang.png"), this))
{
    setObjectName(QStringLiteral("player-control-buttons-section"));
    // The transport row keeps its order in every language.
    setLayoutDirection(Qt::LeftToRight);
    m_playMode->setObjectName(QStringLiteral("player-play-mode-button"));
    m_previous->setObjectName(QStringLiteral("player-previous-button"));
    m_playPause->setObjectName(QStringLiteral("player-play-pause-button"));
    m_next->setObjectName(QStringLiteral("player-next-button"));
    m_queue->setObjectName(QStringLiteral("player-queue-button"));
    m_playPause->setFilledCircle(QColor::fromRgba(0x19FFFFFF));
    // The flags are read at the moment of the click, so the signal carries the service found by
    // the latest refresh().
    connect(m_playMode, &QAbstractButton::clicked, this, [this] {
        Q_EMIT playModeClicked(m_enablement.appleMusic, m_enablement.cloudMusic, m_enablement.kugouHifi);
    });
    connect(m_previous, &QAbstractButton::clicked, this, &TransportRow::previousClicked);
    connect(m_playPause, &QAbstractButton::clicked, this, &TransportRow::playPauseClicked);
    connect(m_next, &QAbstractButton::clicked, this, &TransportRow::nextClicked);
    connect(m_queue, &QAbstractButton::clicked, this, &TransportRow::queueClicked);
    // No provider is bound yet, so this disables and dims the five buttons until bind() is called.
    refresh();
}

void TransportRow::bind(MusicProvider *music, MdnsDeviceProvider *connection)
{
    m_music = music;
    m_connection = connection;
    if (music)
        connect(music, &MusicProvider::changed, this, &TransportRow::refresh);
    if (connection)
        connect(connection, &MdnsDeviceProvider::changed, this, &TransportRow::refresh);
    // Forces the next refresh to push its state, even if the new provider's state equals the one
    // left by the old.
    m_initialised = false;
    refresh();
}

// Flattens the provider and the connection into one comparable value, so refresh() can detect a
// change with a single comparison and enablementFor() needs no provider.
ControlButtonState TransportRow::stateOf(const MusicProvider &music, const MdnsDeviceProvider *connection)
{
    ControlButtonState st;
    const ThirdPartyMusicInfo *info = music.thirdPartyMusicInfo().get();
    // Lower case lets the rules compare packages and paths without regard to case, while a missing
    // value stays distinct from an empty one.
    const auto lowerOpt = [](const std::optional<QString> &t) {
        return t ? std::optional<QString>(t->toLower()) : std::nullopt;
    };
    st.hasTrack = music.currentMusic() || info || music.activePlaybackPackageName();
    st.dlnaOrAirPlay = music.isDlnaOrAirPlay();
    st.metadataKeySource = info ? lowerOpt(info->metadataKeySource) : std::nullopt;
    st.activePackage = lowerOpt(music.activePlaybackPackageName());
    st.songPath = info ? lowerOpt(info->songPath) : std::nullopt;
    st.isLocalSource = music.isLocalSource();
    st.isPlaying = music.isPlaying();
    const auto &caps = music.nowPlayingCapabilities();
    // True only when the V2 source is active and its capabilities have arrived. The individual
    // permissions below are copied whenever capabilities exist; otherwise they keep their
    // defaults.
    st.hasV2Capabilities = music.isHttpNowPlayingV2Active() && caps.has_value();
    if (caps) {
        st.canPlay = caps->canPlay;
        st.canPause = caps->canPause;
        st.canPrevious = caps->canPrevious;
        st.canNext = caps->canNext;
        st.canChangePlayMode = caps->canChangePlayMode;
        st.canBrowseQueue = caps->canBrowseQueue;
    }
    st.mixedSkipQueue = connection && connection->playbackCommands().isMixedPlaybackSkipQueue();
    return st;
}

void TransportRow::refresh()
{
    if (m_music) {
        const ControlButtonState next = stateOf(*m_music, m_connection);
        // The changed signal also fires for things this row does not show, so the buttons are
        // touched only when the state differs or nothing has been pushed yet.
        if (!m_initialised || !(next == m_state)) {
            m_initialised = true;
            m_state = next;
            // Kept as a member because the play-mode click and the play-mode icon below need its
            // service flags too.
            m_enablement = enablementFor(next);
            const ControlEnablement &e = m_enablement;
            m_playMode->setEnabled(e.playMode);
            m_playMode->setIconOpacity(e.playModeOpacity);
            m_previous->setEnabled(e.previous);
            m_previous->setIconOpacity(e.previousOpacity);
            m_next->setEnabled(e.next);
            m_next->setIconOpacity(e.nextOpacity);
            m_queue->setEnabled(e.queue);
            m_queue->setIconOpacity(e.queueOpacity);
            m_playPause->setEnabled(e.playPause);
            m_playPause->setIconOpacity(e.playPauseOpacity);
            m_playPause->setAsset(next.isPlaying ? QStringLiteral("assets/images/icon_zanting_01.png")
                                                 : QStringLiteral("assets/images/icon_bofang_01.png"));
        }
        // The play-mode icon follows the mode alone.
        const int shown = shownPlayMode(m_music->playMode(), m_enablement.kugouHifi);
        // Compared separately from the state, so a new mode reaches the icon while the rest is
        // unchanged. It has to follow the block above, which updates the kugouHifi flag it depends
        // on.
        if (shown != m_shownMode) {
            m_shownMode = shown;
            m_playMode->setAsset(playModeAsset(shown));
        }
    } else {
        // Without a provider, the default state supplies the service flags, while the buttons are
        // disabled directly rather than by the rules.
        const ControlEnablement e = enablementFor(ControlButtonState{});
        for (PlayerIconButton *b : {m_playMode, m_previous, m_playPause, m_next, m_queue}) {
            b->setEnabled(false);
            b->setIconOpacity(0.3);
        }
        m_enablement = e;
    }
}

void TransportRow::setMetrics(double s, double innerPadding)
{
    m_s = s;
    m_inner = innerPadding;
    relayout();
}

// At scale 1, with an inset of 20 and a width of 400, 360 is usable and the slots take 4 * 48 + 60
// = 252. That leaves a gap of 27 and puts the buttons at 20, 95, 170, 257 and 332, the last ending
// at 380.
void TransportRow::relayout()
{
    const double s = m_s;
    const int slot = int(std::lround(48 * s));
    const int play = int(std::lround(60 * s));
    const int left = int(std::lround(m_inner));
    const int usable = std::max(0, width() - 2 * left);
    // Five slots spread with equal space between them.
    const int total = 4 * slot + play;
    // On a row that is too narrow the gap stops at zero, so the buttons touch but never overlap.
    const double gap = std::max(0.0, (usable - total) / 4.0);
    // Kept as a double and rounded for each button, so fractions of the gap do not add up along
    // the row.
    double x = left;
    for (PlayerIconButton *b : {m_playMode, m_previous, m_playPause, m_next, m_queue}) {
        const int size = b == m_playPause ? play : slot;
        b->setGeometry(int(std::lround(x)), (height() - size) / 2, size, size);
        b->setIconSize(b == m_playPause ? 0.53 * 60 * s : 28 * s);
        x += size + gap;
    }
}

void TransportRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Sums the children's counters, since the row itself paints nothing.
int TransportRow::paintCount() const
{
    return m_playMode->paintCount() + m_previous->paintCount() + m_playPause->paintCount() + m_next->paintCount()
           + m_queue->paintCount();
}

// ---- RouteIconsRow.

namespace {

const QString kGenericVolumeIcon = QStringLiteral("assets/images/svg/icon_player_volume.svg");
const QColor kOutputTint = QColor::fromRgba(0xFF8D8E91);

// The middle icon: the output's picture 24s high, fitted, in the route grey.
class OutputRouteButton : public QAbstractButton {
public:
    explicit OutputRouteButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        // Tab can reach this button, but a click does not give it the focus. The hover background
        // doubles as its focus mark.
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
    }
    // known separates an output that simply has no picture, which gets the generic volume icon,
    // from no known output, which leaves the button blank.
    void setOutput(const std::optional<QString> &asset, bool known)
    {
        if (asset == m_asset && known == m_known)
            return;
        m_asset = asset;
        m_known = known;
        // A changed output may log a loading failure of its own.
        m_failedLogged = false;
        update();
    }
    void setIconHeight(double h)
    {
        m_h = h;
        update();
    }
    // Pictures whose path names these outputs are drawn 40 wide for 24 high, others square. The
    // row reserves a width for the wide case.
    QSizeF iconBox() const
    {
        const bool wide = m_asset && (m_asset->contains(QLatin1String("xlr_rca")) || m_asset->contains(QLatin1String("local")));
        return QSizeF(wide ? m_h * 40.0 / 24.0 : m_h, m_h);
    }
    QPixmap routePixmap() const
    {
        return m_asset ? AppAssets::pixmap(*m_asset, iconBox().toSize(), devicePixelRatioF(), kOutputTint) : QPixmap();
    }
    // Names the picture that paintEvent would draw, or returns an empty string if it would draw
    // none. Both make the same choice, so a new fallback has to be added to both.
    QString shown() const
    {
        if (!m_asset)
            return m_known ? kGenericVolumeIcon : QString();
        return routePixmap().isNull() ? kGenericVolumeIcon : *m_asset;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || FocusFrame::shows(this)) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, isDown() ? 40 : 22));
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        QPixmap pixmap = routePixmap();
        QSizeF box = iconBox();
        // Painting repeats often, so a picture that fails to load is logged once until the output
        // changes.
        if (pixmap.isNull() && m_asset && !m_failedLogged) {
            m_failedLogged = true;
            LogUtils::w(QStringLiteral("[MusicScreen] 输出图标加载失败: ") + *m_asset);
        }
        if (pixmap.isNull()) {
            if (!m_asset && !m_known)
                return;
            // The generic icon is square, so the box must be reset; it may still have the wide
            // shape of the picture that failed.
            box = QSizeF(m_h, m_h);
            pixmap = AppAssets::pixmap(kGenericVolumeIcon, box.toSize(), devicePixelRatioF(), kOutputTint);
        }
        p.drawPixmap(QPointF((width() - box.width()) / 2.0, (height() - box.height()) / 2.0), pixmap);
    }

private:
    std::optional<QString> m_asset;
    bool m_known = false;
    double m_h = 24;
    mutable bool m_failedLogged = false;
};

} // namespace

RouteIconsRow::RouteIconsRow(QWidget *parent)
    : QWidget(parent)
    , m_sound(new PlayerIconButton(QStringLiteral("assets/images/svg/icon_player_sound_optimization.svg"), this))
    , m_output(new OutputRouteButton(this))
    , m_encyclopedia(new PlayerIconButton(QStringLiteral("assets/images/svg/icon_player_ai_encyclopedia.svg"), this))
{
    setObjectName(QStringLiteral("player-route-icons"));
    m_sound->setObjectName(QStringLiteral("player-sound-optimization-icon"));
    m_output->setObjectName(QStringLiteral("player-output-port-control"));
    m_encyclopedia->setObjectName(QStringLiteral("player-ai-encyclopedia-icon"));
    connect(m_sound, &QAbstractButton::clicked, this, &RouteIconsRow::soundOptimizationClicked);
    connect(m_output, &QAbstractButton::clicked, this, &RouteIconsRow::outputClicked);
    connect(m_encyclopedia, &QAbstractButton::clicked, this, &RouteIconsRow::encyclopediaClicked);
}

void RouteIconsRow::setOutput(const std::optional<QString> &asset, bool outputKnown)
{
    // The cast holds because the constructor creates m_output as an OutputRouteButton, a class
    // known only within this source file.
    static_cast<OutputRouteButton *>(m_output)->setOutput(asset, outputKnown);
}

QString RouteIconsRow::outputShown() const
{
    return static_cast<OutputRouteButton *>(m_output)->shown();
}

void RouteIconsRow::setScale(double s)
{
    m_s = s;
    for (PlayerIconButton *b : {m_sound, m_encyclopedia})
        b->setIconSize(24 * s);
    static_cast<OutputRouteButton *>(m_output)->setIconHeight(24 * s);
    // resizeEvent serves as the layout routine here. It gets a null event, so it must never read
    // its argument.
    resizeEvent(nullptr);
}

void RouteIconsRow::resizeEvent(QResizeEvent *)
{
    // The icon plus 6 px on either side, which enlarges the clickable area: 36 at scale 1.
    const int box = int(std::lround(24 * m_s + 12));
    const int top = (height() - box) / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Shifting the box 6 px past the row's edge cancels that margin, so the icon itself lines up
    // with the edge. Right to left in a width of 300, the box starts at 270 and the icon spans 276
    // to 300.
    m_sound->setGeometry(rtl ? width() - box + 6 : -6, top, box, box);
    // The output picture may be wider than tall (the line outputs): its box grows to fit it.
    const int outputWidth = int(std::lround(40 * m_s + 12));
    m_output->setGeometry((width() - outputWidth) / 2, top, outputWidth, box);
    m_encyclopedia->setGeometry(rtl ? -6 : width() - box + 6, top, box, box);
}

/*
 * Works out which track is playing, loads its lyrics, keeps the list in step with the playback
 * position and lets the user preview a line and seek to it, with a song card, karaoke and an
 * action bar around the list. Nothing is loaded until _afterFirstFrame has found the music
 * provider; from then on its notifications rerun the load, karaoke, timeline and card steps, which
 * return early when their key or signature is unchanged. The view moves through autoFollow,
 * previewDragging, previewHold and returning, and the timeline may scroll the list in autoFollow
 * alone. Slow calls are coroutines that hold a QPointer to the page and compare a key or a
 * generation after waiting, since the page or the track may have gone meanwhile.
 */
#include "screens/lyrics/lyrics_page.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/platform/lifecycle_source.h"
#include "core/utils/log_utils.h"
#include "core/utils/managed_music_source_policy.h"
#include "data/models/favorite_action_policy.h"
#include "data/models/third_party_music_info.h"
#include "data/services/lyrics_client.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/device_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/pixel_font.h"
#include "screens/lyrics/karaoke_control_sheet.h"
#include "screens/lyrics/lyric_candidate.h"
#include "screens/lyrics/lyrics_button.h"
#include "screens/lyrics/lyrics_icons.h"
#include "screens/lyrics/lyrics_list.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/music_item_widget.h"
#include "kit/widgets/music/music_options_bottom_sheet.h"
#include "kit/widgets/player/player_layout_metrics.h"
#include "providers/music_provider.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>

#include <QCoro/QCoroSignal>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

using Json = nlohmann::ordered_json;

namespace {

// A missing value and one made of spaces both become the empty string, so callers have one case to
// test.
QString trimmed(const std::optional<QString> &text) { return text.value_or(QString()).trimmed(); }

bool blank(const std::optional<QString> &text) { return trimmed(text).isEmpty(); }

// Makes two spellings of one name compare equal: " Local " and "local" both give "local". The
// source rules and the lyric request key rely on it.
QString normKey(const QString &text) { return text.trimmed().toLower(); }

// Rounds up to whole seconds: 1 ms gives 1, 1000 ms gives 1 and 1001 ms gives 2. A missing, zero
// or negative length counts as unknown, not as 0 seconds.
std::optional<int> secondsUp(std::optional<qint64> ms)
{
    if (!ms || *ms <= 0)
        return std::nullopt;
    return int((*ms + 999) / 1000);
}

QString loadLine(const QString &name, const QString &artist, const QString &path, const QString &platform, const QString &songId)
{
    return QStringLiteral("[LyricsPage] 加载歌词 - 歌曲名: ") + name + QStringLiteral(", 歌手: ") + artist + QStringLiteral(", 路径: ") + path
        + QStringLiteral(", sourcePlatform: ") + platform + QStringLiteral(", songId: ") + songId;
}

QString timelineLine(qint64 position, int index, bool force)
{
    return QStringLiteral("[LyricsPage] 歌词时间线定位: position=") + QString::number(position) + QStringLiteral("ms, index=")
        + QString::number(index) + QStringLiteral(", forceScroll=") + (force ? QStringLiteral("true") : QStringLiteral("false"));
}

// The player's karaoke answer when it counts: present, code 0, and about this song.
std::optional<KaraokeState> acceptedKaraoke(const std::optional<Json> &reply, const QString &package, const QString &songId)
{
    if (!reply)
        return std::nullopt;
    KaraokeState state = KaraokeState::fromJson(*reply);
    // A reply about another song is treated like no reply at all. A refresh then leaves the held
    // state as it is, while a mode or volume change goes back to the state from before the
    // request.
    if (state.code != 0 || !state.matches(package, songId))
        return std::nullopt;
    return state;
}

void logWith(const QString &prefix, const QString &text) { LogUtils::d(prefix + text); }

QLabel *plainLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // Titles and artists come from song metadata, so a text such as "<b>" must appear as typed and
    // not be read as rich text.
    label->setTextFormat(Qt::PlainText);
    // Lets a click on the text fall through to the page, which closes on it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void setLabelColor(QLabel *label, const QColor &color)
{
    setTextColour(label, color);
}

// Cuts the text to the label's present font and width, so both should be set first. When they
// change later, relayout calls this again.
void setElided(QLabel *label, const QString &text)
{
    label->setToolTip(text);
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, label->width())));
    // Keeps the uncut text. Eliding what the label shows would start from an already shortened
    // string and could not grow back when the page gets wider.
    label->setProperty("fullText", text);
}

} // namespace

// The previewed line's start time, its guide lines and the seek button, over the list.
class LyricsPreviewOverlay : public QWidget {
public:
    explicit LyricsPreviewOverlay(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("lyrics-preview-overlay"));
        setAttribute(Qt::WA_TranslucentBackground);
        // The painter runs at paint time, after the constructor has set m_spinner, which paintSeek
        // reads.
        m_seek = new LyricsButton([this](QPainter &p, LyricsButton *b) { paintSeek(p, b); }, this);
        m_seek->setObjectName(QStringLiteral("lyrics_preview_seek_button"));
        // The spinner is a child of the button, so it is placed in the button's coordinates and
        // disappears whenever the button is hidden.
        m_spinner = new LyricsSpinner(PlayerPalette().seekIcon, m_seek);
        m_spinner->hide();
    }
    LyricsButton *seekButton() const { return m_seek; }
    // The button needs its own repaint because paintSeek leaves out the arrow while the spinner is
    // visible.
    void setSeeking(bool seeking)
    {
        m_spinner->setVisible(seeking);
        m_seek->update();
    }
    // Takes the distance from the view's centre to the previewed line's centre and stores what
    // paintEvent needs. The button is a real widget, so it is moved here and not while painting.
    void refresh(int index, double lineOffset, double lineHeight, double scale, const QString &time, bool seekEnabled)
    {
        m_index = index;
        // The previewed line is the nearest one to the centre, so half a line height is the
        // furthest it should be. The limit also holds at the ends of the list.
        m_lineOffset = std::clamp(lineOffset, -lineHeight / 2, lineHeight / 2);
        m_scale = scale;
        m_time = time;
        m_seekEnabled = seekEnabled;
        const int side = int(std::lround(32 * scale));
        // Top edge of the button, so that its middle lies on the guide line. With height 400,
        // offset 20 and scale 1 this is 200 + 20 - 16 = 204, and the middle of the 32 px button is
        // at 220.
        const double y = height() / 2.0 + m_lineOffset - side / 2.0;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        m_seek->setGeometry(rtl ? int(12 * scale) : width() - side - int(12 * scale), int(std::lround(y)), side, side);
        // Integer division insets the spinner by a fifth on each side: a 32 px button gives 6 px
        // margins and a 20 px spinner.
        m_spinner->setGeometry(m_seek->rect().adjusted(side / 5, side / 5, -side / 5, -side / 5));
        m_seek->setVisible(seekEnabled && index >= 0);
        update();
    }

protected:
    // Draws the time at the leading edge and a guide line on each side of the centre. The gap
    // between the guides leaves room for the lyric text of the previewed line.
    void paintEvent(QPaintEvent *) override
    {
        if (m_index < 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const PlayerPalette palette;
        const double cy = height() / 2.0 + m_lineOffset;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const double pad = 12 * m_scale;
        const double timeW = 46 * m_scale;
        // The gap grows with the scale but stops at 180: scale 1 gives 132, while scale 2 would
        // give 264 and is cut to 180.
        const double gap = std::clamp(132 * m_scale, 112.0, 180.0);
        // Room for the 32 px button and 8 px of space before it. Without seeking, the guide runs
        // on to the edge padding.
        const double seekRoom = m_seekEnabled ? 32 * m_scale + 8 * m_scale : 0;
        QFont f = font();
        f.setPixelSize(std::max(1, int(std::lround(12 * m_scale))));
        p.setFont(f);
        p.setPen(palette.highlightedText);
        const QRectF timeBox(rtl ? width() - pad - timeW : pad, cy - 10 * m_scale, timeW, 20 * m_scale);
        // AlignAbsolute stops Qt from swapping left and right in a right-to-left layout. The side
        // has already been chosen by hand here, so a second swap would undo it.
        p.drawText(timeBox, Qt::AlignVCenter | (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)), m_time);
        const double leftEnd = rtl ? width() - pad - timeW : pad + timeW;
        const double rightStart = rtl ? pad + seekRoom : width() - pad - seekRoom;
        const double centre = width() / 2.0;
        // Draws one guide whose transparent end has the same colour as its solid end, so just the
        // opacity changes along it. Both calls put the solid end next to the centre gap.
        const auto guide = [&](double from, double to, bool fadeIn) {
            // Uses the absolute distance because in a right-to-left layout a guide runs from a
            // larger x to a smaller one. Pieces under 2 px are left out.
            if (std::fabs(to - from) < 2)
                return;
            QLinearGradient g(QPointF(from, cy), QPointF(to, cy));
            QColor solid = palette.highlightedText;
            solid.setAlphaF(0.45);
            QColor clear = solid;
            clear.setAlphaF(0);
            g.setColorAt(0, fadeIn ? clear : solid);
            g.setColorAt(1, fadeIn ? solid : clear);
            p.setPen(QPen(QBrush(g), 1));
            p.drawLine(QPointF(from, cy), QPointF(to, cy));
        };
        if (!rtl) {
            // With width 375, scale 1 and seeking on, the time ends at 58 and the gap reaches 66
            // px each way from 187.5. The left guide then runs from 64 to 121.5 and the right one
            // from 253.5 to 317.
            guide(leftEnd + 6, centre - gap / 2, true);
            guide(centre + gap / 2, rightStart - 6, false);
        } else {
            guide(leftEnd - 6, centre + gap / 2, true);
            guide(centre - gap / 2, rightStart + 6, false);
        }
    }

private:
    void paintSeek(QPainter &p, LyricsButton *b)
    {
        const PlayerPalette palette;
        p.setPen(Qt::NoPen);
        p.setBrush(b->isDown() ? palette.seekButton.darker(115) : palette.seekButton);
        // The 1 px inset keeps the smoothed edge of the circle inside the widget, where it would
        // otherwise be clipped.
        p.drawEllipse(QRectF(b->rect()).adjusted(1, 1, -1, -1));
        if (!m_spinner->isVisible()) {
            const QRectF r = QRectF(b->rect()).adjusted(b->width() * 0.2, b->height() * 0.2, -b->width() * 0.2, -b->height() * 0.2);
            LyricsIcons::paint(p, LyricsIcons::Icon::seekArrow, r, palette.seekIcon);
        }
    }

    LyricsButton *m_seek;
    LyricsSpinner *m_spinner;
    // -1 means that no line is previewed; paintEvent then draws nothing.
    int m_index = -1;
    // Distance in pixels of the guide from the vertical centre, already limited to half a line
    // height.
    double m_lineOffset = 0;
    double m_scale = 1;
    QString m_time;
    bool m_seekEnabled = false;
};

// ---- Identity rules.

bool LyricsPage::_shouldPreferRealtimeLyricInfo(const MusicModel *song, const ThirdPartyMusicInfo *info)
{
    // Without realtime info there is nothing to prefer, and without a library song the info is all
    // there is. When both exist, the realtime side wins for a local source and for the device
    // player's own metadata key; in other cases the library record wins.
    if (!info)
        return false;
    if (!song)
        return true;
    const QString source = normKey(info->source.value_or(QString()));
    const QString keySource = normKey(info->metadataKeySource.value_or(QString()));
    return source == QLatin1String("local") || keySource == QLatin1String("local")
        || keySource == QLatin1String(ThirdPartyMusicInfo::kDevicePlayerAppId);
}

// The order of the arguments is the order of preference. The result is trimmed, and it is absent
// when both sides are blank, so callers choose their own fallback.
std::optional<QString> LyricsPage::_firstNonEmpty(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (!blank(a))
        return trimmed(a);
    if (!blank(b))
        return trimmed(b);
    return std::nullopt;
}

// Tries the preferred realtime title, then the library title, then the realtime title even when it
// was not preferred. An empty result means the track can't be named, and the callers then load
// nothing.
QString LyricsPage::_resolveLyricSongName(const MusicModel *song, const ThirdPartyMusicInfo *info)
{
    if (_shouldPreferRealtimeLyricInfo(song, info) && info && !blank(info->title))
        return trimmed(info->title);
    if (song && !song->displayTitle().trimmed().isEmpty())
        return song->displayTitle().trimmed();
    return info ? trimmed(info->title) : QString();
}

// Merges the library record and the realtime info field by field, so a gap on the preferred side
// can be filled from the other. Both sides are read first, which leaves the two branches differing
// in order alone.
LyricsPage::TrackDescription LyricsPage::_describeTrack(const MusicModel *song, const ThirdPartyMusicInfo *info, const QString &sourcePackage)
{
    TrackDescription d;
    d.preferRealtime = _shouldPreferRealtimeLyricInfo(song, info);
    d.songName = _resolveLyricSongName(song, info);
    d.sourcePackage = sourcePackage;
    std::optional<QString> libArtist;
    if (song)
        libArtist = song->artist().value_or(QString()).isEmpty() ? QStringLiteral("未知艺术家") : *song->artist();
    const std::optional<QString> rtArtist = info ? info->artist : std::nullopt;
    const std::optional<QString> libPath = song ? std::optional<QString>(song->path()) : std::nullopt;
    const std::optional<QString> rtPath = info ? info->songPath : std::nullopt;
    const std::optional<QString> libAlbum = song ? song->album() : std::nullopt;
    const std::optional<QString> rtAlbum = info ? info->album : std::nullopt;
    const std::optional<qint64> libDuration = song ? song->duration() : std::nullopt;
    const std::optional<qint64> rtDuration = info ? info->durationMs : std::nullopt;
    // Ids below 1 count as missing, so a 0 on one side doesn't hide a real id on the other.
    const auto id = [](std::optional<qint64> v) { return v && *v >= 1 ? v : std::nullopt; };
    const std::optional<qint64> libTrack = song ? id(song->trackId()) : std::nullopt;
    const std::optional<qint64> rtTrack = info ? id(info->trackId) : std::nullopt;
    if (d.preferRealtime) {
        d.artist = _firstNonEmpty(rtArtist, libArtist).value_or(QString());
        d.path = _firstNonEmpty(rtPath, libPath).value_or(QString());
        d.album = _firstNonEmpty(rtAlbum, libAlbum).value_or(QString());
        d.durationSec = secondsUp(rtDuration ? rtDuration : libDuration);
        d.trackId = rtTrack ? rtTrack : libTrack;
    } else {
        d.artist = _firstNonEmpty(libArtist, rtArtist).value_or(QString());
        d.path = _firstNonEmpty(libPath, rtPath).value_or(QString());
        d.album = _firstNonEmpty(libAlbum, rtAlbum).value_or(QString());
        d.durationSec = secondsUp(libDuration ? libDuration : rtDuration);
        d.trackId = libTrack ? libTrack : rtTrack;
    }
    return d;
}

// The package that is playing takes precedence over the metadata key's source. The result is empty
// when neither is known.
QString LyricsPage::_sourcePackageOf(const MusicProvider &music)
{
    return _firstNonEmpty(music.activePlaybackPackageName(), music.controlMetadataKeySource()).value_or(QString());
}

// Finds the service and song id that name a streamed track exactly. The policy must pick a source,
// the info must agree with it and an id must be readable from the song path; if one of these
// fails, the search goes on and may end with no identity.
std::optional<LyricsPage::ExternalIdentity> LyricsPage::_resolveExternalLyricIdentity(const ThirdPartyMusicInfo *info,
                                                                                       const QString &sourcePackage, const QString &path)
{
    // A track description without a path falls back to the info's own path, so the policy still
    // has something to judge.
    const QString songPath = path.isEmpty() && info ? info->songPath.value_or(QString()) : path;
    const std::optional<ManagedMusicSource> managed = ManagedMusicSourcePolicy::resolve(
        sourcePackage, info ? info->actualSource().value_or(QString()) : QString(), info ? info->metadataKeySource.value_or(QString()) : QString(),
        songPath, info ? info->source.value_or(QString()) : QString());
    if (info) {
        if (managed == ManagedMusicSource::kugouHifi && info->isKugouHifi()) {
            // The id comes from the song path. The remote id reported by the info is used when
            // there is one, and otherwise it is put together from the path prefix and this id.
            const QString id = ThirdPartyMusicInfo::extractKugouHifiSongId(info->songPath).value_or(QString());
            if (!id.isEmpty())
                return ExternalIdentity{info->kugouHifiRemoteSourceId().value_or(QLatin1String(ThirdPartyMusicInfo::kKugouHifiPathPrefix) + id), id,
                                        info->kugouHifiSourcePlatform().value_or(QLatin1String(ThirdPartyMusicInfo::kKugouHifiAppId))};
        }
        if (managed == ManagedMusicSource::vlmCloudMusic && info->isCloudMusic()) {
            const QString id = ThirdPartyMusicInfo::extractCloudMusicSongId(info->songPath).value_or(QString());
            if (!id.isEmpty())
                return ExternalIdentity{info->cloudMusicRemoteSourceId().value_or(QLatin1String(ThirdPartyMusicInfo::kCloudMusicPathPrefix) + id), id,
                                        info->cloudMusicSourcePlatform().value_or(QLatin1String(ThirdPartyMusicInfo::kCloudMusicAppId))};
        }
        if (managed == ManagedMusicSource::vlmAppleMusic && info->isAppleMusic()) {
            const QString id = ThirdPartyMusicInfo::extractAppleMusicSongId(info->songPath).value_or(QString());
            if (!id.isEmpty())
                return ExternalIdentity{info->appleMusicRemoteSourceId().value_or(QLatin1String(ThirdPartyMusicInfo::kAppleMusicPathPrefix) + id), id,
                                        info->appleMusicSourcePlatform().value_or(QLatin1String(ThirdPartyMusicInfo::kAppleMusicAppId))};
        }
    }
    // Cloud music can also be recognised from the path alone, which covers a track without info or
    // with info that gave no id. The other two sources have no such fallback.
    if (managed == ManagedMusicSource::vlmCloudMusic) {
        const std::optional<QString> id = ThirdPartyMusicInfo::extractCloudMusicSongId(songPath);
        const std::optional<QString> remote = ThirdPartyMusicInfo::buildCloudMusicRemoteSourceId(id);
        if (id && remote)
            return ExternalIdentity{*remote, *id, QString::fromLatin1(ThirdPartyMusicInfo::kCloudMusicAppId)};
    }
    // Without an identity, lyrics are looked up by name, artist, path and track id, and the
    // karaoke state is cleared.
    return std::nullopt;
}

// A remote source id serves as the path itself. Otherwise the policy gets the plain path together
// with whatever song id the info yields, and a missing answer becomes an empty path.
QString LyricsPage::_resolveLyricMusicPath(const QString &sourcePackage, const QString &remoteSourceId, const QString &path,
                                           const ThirdPartyMusicInfo *info)
{
    if (!remoteSourceId.isEmpty())
        return remoteSourceId;
    // The first source that yields an id wins; the !songId tests keep a later source from
    // replacing it.
    std::optional<QString> songId;
    if (info) {
        if (info->isKugouHifi())
            songId = ThirdPartyMusicInfo::extractKugouHifiSongId(info->songPath);
        if (!songId && info->isCloudMusic())
            songId = ThirdPartyMusicInfo::extractCloudMusicSongId(info->songPath);
        if (!songId && info->isAppleMusic())
            songId = ThirdPartyMusicInfo::extractAppleMusicSongId(info->songPath);
    }
    return ManagedMusicSourcePolicy::rebindManagedPathToActiveSource(sourcePackage, songId, path).value_or(QString());
}

// Takes one snapshot of the playing track. The steps build on each other: the identity needs the
// package and path of the description, and the music path needs the identity. _musicProvider must
// be set, which the callers check first.
LyricsPage::CurrentTrack LyricsPage::_currentTrack() const
{
    CurrentTrack c;
    // Points into the provider's own data, so it is good just until the provider changes. Don't
    // use it after a co_await.
    c.song = _musicProvider->currentMusic() ? &*_musicProvider->currentMusic() : nullptr;
    c.info = _musicProvider->thirdPartyMusicInfo();
    c.track = _describeTrack(c.song, c.info.get(), _sourcePackageOf(*_musicProvider));
    c.identity = _resolveExternalLyricIdentity(c.info.get(), c.track.sourcePackage, c.track.path);
    c.musicPath = _resolveLyricMusicPath(c.track.sourcePackage, c.identity ? c.identity->remoteSourceId : QString(), c.track.path, c.info.get());
    return c;
}

// This key decides whether two requests are about the same song, for loading, retrying and
// adopting. With an identity it is "external:platform:id", so changed title text doesn't cause a
// reload. Otherwise " Song ", "Band" and "/m/a.mp3" without a track id give
// "song|band|/m/a.mp3|0".
QString LyricsPage::_buildLyricRequestKey(const TrackDescription &track, const std::optional<ExternalIdentity> &identity)
{
    if (identity)
        return QStringLiteral("external:") + identity->sourcePlatform + u':' + identity->songId;
    return normKey(track.songName) + u'|' + normKey(track.artist) + u'|' + normKey(track.path) + u'|'
        + QString::number(track.trackId && *track.trackId >= 1 ? *track.trackId : 0);
}

// Minutes are neither padded nor split into hours: 83,500 ms gives "1:23" and an hour gives
// "60:00". Negative times show "0:00", and the upper limit of 359,999,000 ms shows "5999:59".
QString LyricsPage::_formatLyricPreviewTime(qint64 ms)
{
    const qint64 clamped = std::clamp<qint64>(ms, 0, 359'999'000);
    const qint64 seconds = clamped / 1000;
    return QString::number(seconds / 60) + u':' + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// A column of 375 px or less gives 1, 562.5 px gives 1.5, and 750 px or more gives 2. The layout
// code can therefore rely on a scale of at least 1.
double LyricsPage::_scaleFor(double columnWidth) { return std::clamp(columnWidth / 375.0, 1.0, 2.0); }

double LyricsPage::_guideVocalTarget(double volume)
{
    // Rounded on the decimal value: 0.25 - 0.1 is 0.1499... in binary and must still give 0.2.
    const double tenths = volume * 10;
    const double rounded = std::round(tenths + (tenths >= 0 ? 1e-9 : -1e-9));
    // Limits the result to 0.1 through 0.8 in steps of a tenth: 0 becomes 0.1 and 1.0 becomes 0.8.
    return std::clamp(rounded, 1.0, 8.0) / 10.0;
}

// ---- Construction and lifecycle.

LyricsPage::LyricsPage(Inputs inputs, QWidget *parent)
    : LyricsPage(std::move(inputs), Services{}, parent)
{
}

// Builds the widgets, timers and animations while the music provider is still unset. Painters and
// slots created here must therefore cope with a null provider until _afterFirstFrame has run.
LyricsPage::LyricsPage(Inputs inputs, Services services, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_services(services)
    , _emptyLyricRetryTimer(new QTimer(this))
    , _lyricLineTimer(new QTimer(this))
    , _lyricPreScrollTimer(new QTimer(this))
    , _lyricPreviewReturnTimer(new QTimer(this))
    , m_wheelHoldTimer(new QTimer(this))
    , _karaokeState(new KaraokeStateHolder(this))
    , _pageTransitionController(new QVariantAnimation(this))
    , m_scrollAnimation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("player-lyrics-page"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    // Each timer stands for one pending event. The code that handles the event arms it again from
    // fresh data, so a delay can't drift over a song.
    for (QTimer *t : {_emptyLyricRetryTimer, _lyricLineTimer, _lyricPreScrollTimer, _lyricPreviewReturnTimer, m_wheelHoldTimer})
        t->setSingleShot(true);
    m_wheelHoldTimer->setInterval(kWheelHoldMs);
    // Fires when the next line is due. The synchronisation arms this timer again, and that chain
    // carries the highlight through the song between provider notifications.
    connect(_lyricLineTimer, &QTimer::timeout, this, [this] { _synchronizeLyricsWithTimeline(false); });
    connect(_lyricPreScrollTimer, &QTimer::timeout, this, [this] {
        // Playback may have paused or a drag may have begun since the timer was armed, so both are
        // tested again before the list moves.
        if (!_musicProvider || !_musicProvider->isPlaying() || _lyricInteractionState != _LyricInteractionState::autoFollow)
            return;
        // Recorded so that _synchronizeLyricsWithTimeline doesn't scroll a second time when this
        // line becomes the current one.
        _preScrolledLyricIndex = m_preScrollTarget;
        _scrollToLyricIndex(m_preScrollTarget);
    });
    connect(_lyricPreviewReturnTimer, &QTimer::timeout, this, &LyricsPage::_returnToCurrentLyric);
    // A wheel has no release event, so a pause after the last step ends the preview drag in its
    // place.
    connect(m_wheelHoldTimer, &QTimer::timeout, this, &LyricsPage::_finishLyricPreviewDrag);
    connect(_emptyLyricRetryTimer, &QTimer::timeout, this, [this] {
        // The key is taken out before the request, because the request may schedule the next retry
        // and store its own key.
        const std::optional<QString> key = _emptyLyricRetryKey;
        _emptyLyricRetryKey.reset();
        // A retry counts just for the song it was planned for, and just while that song still has
        // no lines.
        if (_currentLyricKey == key && !_hasLyricContent) {
            ++_emptyLyricRetryCount;
            // Forced, because the empty lyric already held for this key would otherwise make the
            // request return early.
            _requestLyricsForCurrentPlayback(true);
        }
    });

    // The cover and the card.
    if (m_inputs.coverBuilder) {
        m_cover = m_inputs.coverBuilder();
        if (m_cover) {
            // The page becomes the owner of the cover, which is therefore deleted with it.
            m_cover->setParent(this);
            m_cover->setObjectName(QStringLiteral("lyrics-page-cover"));
            m_cover->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
    m_title = plainLabel(this, QStringLiteral("lyrics-song-title"));
    m_artist = plainLabel(this, QStringLiteral("lyrics-song-artist"));
    const auto iconButton = [this](LyricsIcons::Icon icon, const QString &name) {
        auto *b = new LyricsButton([icon](QPainter &p, LyricsButton *btn) {
            LyricsIcons::paint(p, icon, QRectF(btn->rect()).adjusted(2, 2, -2, -2), QColor(Qt::white));
        }, this);
        b->setObjectName(name);
        return b;
    };
    m_aiButton = iconButton(LyricsIcons::Icon::ai, QStringLiteral("lyrics-song-info-ai-button"));
    m_searchButton = iconButton(LyricsIcons::Icon::search, QStringLiteral("lyrics-song-info-search-button"));
    m_settingsButton = iconButton(LyricsIcons::Icon::settings, QStringLiteral("lyrics-song-info-settings-button"));
    connect(m_aiButton, &QAbstractButton::clicked, this, &LyricsPage::_showAiLyricsDisclaimerSheet);
    connect(m_searchButton, &QAbstractButton::clicked, this, &LyricsPage::_openSearchFromSongCard);
    connect(m_settingsButton, &QAbstractButton::clicked, this, &LyricsPage::_showAiLyricsSettingsSheet);
    m_lyricist = plainLabel(this, QStringLiteral("lyrics-lyricist"));
    m_composer = plainLabel(this, QStringLiteral("lyrics-composer"));

    // The list, its overlay and its empty and loading states.
    m_list = new LyricsListView(this);
    m_list->onDragStart = [this] {
        // While automatic scrolling is off for AI lyrics, a drag simply scrolls the list and no
        // preview starts. The other input handlers test the same condition.
        if (_autoScrollSuppressed() || !_lyric || _lyric->lines.isEmpty())
            return;
        _beginLyricPreview();
    };
    m_list->onDragUpdate = [this] {
        if (_autoScrollSuppressed())
            return;
        // The list also moves during animations. Those movements must not be taken for a change of
        // the user's chosen line.
        if (_lyricInteractionState == _LyricInteractionState::previewDragging && !_isProgrammaticLyricScroll)
            _updatePreviewLyricIndex();
    };
    m_list->onRelease = [this] {
        // When wheel steps are still being collected, their timer will end the preview, so the
        // release leaves it alone.
        if (!m_wheelHoldTimer->isActive())
            _finishLyricPreviewDrag();
    };
    m_list->onTap = [this] { _closePage(); };
    m_list->allowsPreview = [this] { return !_autoScrollSuppressed(); };
    m_list->onWheelStep = [this] {
        if (_lyricInteractionState != _LyricInteractionState::previewDragging)
            _beginLyricPreview();
        // Each step restarts the wait, so a row of quick steps is one preview and the snap comes
        // after the last of them.
        m_wheelHoldTimer->start();
    };
    // Drags, wheel steps and animations all change the scroll bar value, so this one connection
    // keeps the overlay on its line while the list moves.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _applyHighlight(); });
    m_overlay = new LyricsPreviewOverlay(this);
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_overlay->hide();
    connect(m_overlay->seekButton(), &QAbstractButton::clicked, this, &LyricsPage::_onSeekButton);
    m_overlay->seekButton()->setToolTip(S::of(this).lyricsSeekToSelected());
    m_emptyState = new QWidget(this);
    m_emptyState->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner = new LyricsSpinner(palette().emptyText, m_emptyState);
    m_emptyText = plainLabel(m_emptyState, QStringLiteral("lyrics-empty-text"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);

    // The action bar.
    m_favorite = new LyricsButton([this](QPainter &p, LyricsButton *b) {
        bool favorite = false;
        if (_musicProvider) {
            // Realtime info decides the heart when there is any, and the library flag otherwise.
            // _rebuildActionBar follows the same rule to decide when to repaint, so the two must
            // change together.
            if (const ThirdPartyMusicInfo *info = _musicProvider->thirdPartyMusicInfo().get())
                favorite = info->collect.value_or(false);
            else if (_musicProvider->currentMusic())
                favorite = _musicProvider->currentMusic()->isFavorite().value_or(0) == 1;
        }
        FavoriteStateIcon::paint(p, QRectF((b->width() - 24) / 2.0, (b->height() - 24) / 2.0, 24, 24), favorite, QColor(Qt::white));
    }, this);
    m_favorite->setObjectName(QStringLiteral("lyrics_favorite_button"));
    connect(m_favorite, &QAbstractButton::clicked, this, [this] {
        // The favourite button stays clickable when dimmed. This opacity test is what turns a
        // click on a dimmed button into nothing.
        if (m_favorite->contentOpacity() >= 1 && m_inputs.onToggleFavorite)
            m_inputs.onToggleFavorite();
    });
    m_karaoke = new LyricsButton([this](QPainter &p, LyricsButton *b) {
        const std::optional<KaraokeState> &state = _karaokeState->value();
        // An unknown state is drawn like the original mode; the accent colour marks another mode
        // in effect.
        const bool original = !state || state->effectiveMode == KaraokeMode::original;
        LyricsIcons::paint(p, LyricsIcons::Icon::karaoke, QRectF((b->width() - 24) / 2.0, (b->height() - 24) / 2.0, 24, 24),
                           original ? QColor(Qt::white) : palette().accent);
    }, this);
    m_karaoke->setObjectName(QStringLiteral("lyrics_karaoke_button"));
    m_karaoke->hide();
    connect(m_karaoke, &QAbstractButton::clicked, this, [this] { _showKaraokeControls(); });
    m_more = new LyricsButton([](QPainter &p, LyricsButton *b) {
        LyricsIcons::paint(p, LyricsIcons::Icon::more, QRectF((b->width() - 24) / 2.0, (b->height() - 24) / 2.0, 24, 24), QColor(Qt::white));
    }, this);
    m_more->setObjectName(QStringLiteral("lyrics_more_button"));
    connect(m_more, &QAbstractButton::clicked, this, &LyricsPage::_openMusicOptions);
    connect(_karaokeState, &KaraokeStateHolder::changed, this, &LyricsPage::_rebuildActionBar);

    m_fading = {m_title, m_artist, m_aiButton, m_searchButton, m_settingsButton, m_lyricist, m_composer,
                m_list,  m_emptyState, m_favorite, m_karaoke, m_more};
    // Each widget needs its own effect, since a QGraphicsEffect can belong to one widget at a
    // time. _applyTransition finds these effects again through m_fading.
    for (QWidget *w : m_fading)
        w->setGraphicsEffect(new QGraphicsOpacityEffect(w));
    // The cover starts at the size it has on the player page, so it must lie above the content it
    // shrinks away from.
    if (m_cover)
        m_cover->raise();

    // The page fades in and the cover shrinks into the card.
    _pageTransitionController->setDuration(kTransitionMs);
    _pageTransitionController->setStartValue(0.0);
    _pageTransitionController->setEndValue(1.0);
    connect(_pageTransitionController, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_transition = v.toDouble();
        _applyTransition();
    });
    connect(_pageTransitionController, &QVariantAnimation::finished, this, [this] {
        // The animation finishes after opening as well as after closing. The flag tells the two
        // apart, so onClose runs at the end of a close.
        if (_isClosing && m_inputs.onClose)
            m_inputs.onClose();
    });
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { m_list->setOffset(v.toDouble()); });
    connect(m_scrollAnimation, &QVariantAnimation::finished, this, [this] {
        // Moved out before the call, because the continuation may start another scroll that stores
        // its own continuation in m_scrollThen.
        std::function<void()> then = std::move(m_scrollThen);
        m_scrollThen = nullptr;
        if (then)
            then();
    });
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    _rebuildListState();
    _applyTransition();
    _pageTransitionController->start();
    // Waits for the event loop, so the provider lookup and the first load happen after the
    // constructor has returned.
    QTimer::singleShot(0, this, &LyricsPage::_afterFirstFrame);
}

LyricsPage::~LyricsPage()
{
    // The base class would also cut the connection, but not until this class's members are gone.
    // Doing it here keeps a late notification from reaching a half-destroyed page.
    if (_musicProvider)
        disconnect(_musicProvider, nullptr, this, nullptr);
}

void LyricsPage::_afterFirstFrame()
{
    // The start-up work runs once per page, even if this is called again.
    if (m_started)
        return;
    m_started = true;
    // A service handed to the constructor takes precedence over the one found through AppScope.
    _musicProvider = m_services.music ? m_services.music : AppScope::find<MusicProvider>(this);
    LifecycleSource *lifecycle = m_services.lifecycle ? m_services.lifecycle : AppScope::find<LifecycleSource>(this);
    if (lifecycle)
        connect(lifecycle, &LifecycleSource::stateChanged, this, &LyricsPage::_onLifecycle);
    if (_musicProvider) {
        // Removing the connection first makes sure there is exactly one, so a notification is
        // handled once.
        disconnect(_musicProvider, &MusicProvider::changed, this, &LyricsPage::_handleMusicProviderChanged);
        connect(_musicProvider, &MusicProvider::changed, this, &LyricsPage::_handleMusicProviderChanged);
    }
    // The load comes before the synchronisation. Its coroutine runs at once up to its first wait
    // and marks the page as loading, so the synchronisation doesn't work with the lines of the
    // previous song.
    _requestLyricsForCurrentPlayback(false);
    _refreshKaraokeForCurrentPlayback(false);
    _refreshAiDisableAutoScrollSetting();
    _synchronizeLyricsWithTimeline(false);
    _rebuildCard();
    _rebuildActionBar();
}

// Runs on each provider notification, progress ticks included, so it must stay cheap. The load and
// karaoke steps stop on an unchanged key, and the card and bar stop on an unchanged signature.
void LyricsPage::_handleMusicProviderChanged()
{
    _requestLyricsForCurrentPlayback(false);
    _refreshKaraokeForCurrentPlayback(false);
    _synchronizeLyricsWithTimeline(false);
    _rebuildCard();
    _rebuildActionBar();
}

void LyricsPage::_onLifecycle(AppLifecycleState state)
{
    // The karaoke state may have changed while the app was in the background. The song key may be
    // the same as before, so the refresh has to be forced.
    if (state == AppLifecycleState::resumed)
        _refreshKaraokeForCurrentPlayback(true);
}

// The rectangle is in the coordinates of the page's parent; relayout and _applyTransition subtract
// the page's position.
void LyricsPage::setPlayerCoverRect(const QRectF &rect)
{
    m_inputs.playerCoverRect = rect;
    relayout();
}

void LyricsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
    // Shown again after a close: the opening plays once more.
    if (_isClosing) {
        _isClosing = false;
        _pageTransitionController->stop();
        // The close left the animation running backwards, so the direction must be restored before
        // it starts again.
        _pageTransitionController->setDirection(QAbstractAnimation::Forward);
        m_transition = 0;
        _applyTransition();
        _pageTransitionController->start();
    }
}

void LyricsPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) {
        m_overlay->seekButton()->setToolTip(S::of(this).lyricsSeekToSelected());
        // The signature doesn't cover all that a language or direction change affects, so it is
        // cleared to force a full rebuild of the card.
        m_cardSignature.clear();
        _rebuildCard();
        _rebuildListState();
        relayout();
    }
}

const std::optional<KaraokeState> &LyricsPage::karaokeState() const { return _karaokeState->value(); }

LyricsButton *LyricsPage::seekButton() const { return m_overlay->seekButton(); }

// ---- Loading.

void LyricsPage::_requestLyricsForCurrentPlayback(bool force)
{
    if (!_musicProvider)
        return;
    const MusicModel *song = _musicProvider->currentMusic() ? &*_musicProvider->currentMusic() : nullptr;
    const QString name = _resolveLyricSongName(song, _musicProvider->thirdPartyMusicInfo().get());
    // A track without a name can't be looked up. The lyrics already on screen stay until a named
    // track arrives.
    if (name.trimmed().isEmpty())
        return;
    // The task is not awaited: it goes on by itself. The name is passed by value so that it
    // outlives this call.
    _loadLyricsForCurrentSong(name, force);
}

// Also used after a wait to ask which song is playing now. With no provider or no name it returns
// nothing, which differs from the key of a running load and so drops that load's result.
std::optional<QString> LyricsPage::_resolveCurrentLyricKey() const
{
    if (!_musicProvider)
        return std::nullopt;
    const CurrentTrack current = _currentTrack();
    if (current.track.songName.trimmed().isEmpty())
        return std::nullopt;
    return _buildLyricRequestKey(current.track, current.identity);
}

// Loads the lyrics of the current track, at most one load at a time for a key. After the wait, the
// result is used when the page still exists, no lyric was adopted meanwhile and the same song is
// playing. A failure shows the error state and plans a retry.
QCoro::Task<> LyricsPage::_loadLyricsForCurrentSong(QString songName, bool force)
{
    QPointer<LyricsPage> self(this);
    QString key;
    try {
        const auto &[song, info, track, identity, musicPath] = _currentTrack();
        key = _buildLyricRequestKey(track, identity);
        // Tested before the force flag, so even a forced request joins a load of the same song
        // that is already running.
        if (_inFlightLyricKey == key)
            co_return;
        // This song has already settled, so a progress tick ends here. A retry is planned when the
        // result was empty and the state is loading or error; a settled answer without lyrics is
        // not asked for again.
        if (!force && _currentLyricKey == key && _lyric) {
            if (!_hasLyricContent && (_lyricLoadState == LyricLoadState::loading || _lyricLoadState == LyricLoadState::error))
                _scheduleEmptyLyricRetry(key);
            co_return;
        }
        // A different song starts clean: a preview or retry count left from the last one must not
        // affect it.
        if (_currentLyricKey != key) {
            _resetLyricPreviewState();
            _emptyLyricRetryTimer->stop();
            _emptyLyricRetryKey.reset();
            _emptyLyricRetryCount = 0;
            _hasLyricContent = false;
        }
        // All of this state is set before the first wait, so calls made in the meantime see the
        // load and neither repeat it nor follow the old lines.
        _inFlightLyricKey = key;
        _isLoadingLyric = true;
        _lyricLoadState = LyricLoadState::loading;
        _currentLyricKey = key;
        _cancelLyricTimelineTimers();
        _rebuildListState();
        LogUtils::d(loadLine(songName, track.artist, musicPath, identity ? identity->sourcePlatform : QString(),
                             identity ? identity->songId : QString()));
        // _adoptResolvedLyric raises this number. Comparing it after the wait keeps a slower load
        // from overwriting a lyric adopted meanwhile.
        const int generation = _lyricGeneration;
        LyricService::Query query;
        query.songName = songName;
        query.album = track.album;
        query.artist = track.artist;
        query.durationSec = track.durationSec;
        query.musicPath = musicPath;
        // A streamed song is asked for by its service id, and the track id is sent just for songs
        // without one.
        if (identity) {
            query.remoteSourceId = identity->remoteSourceId;
            query.songId = identity->songId;
            query.sourcePlatform = identity->sourcePlatform;
        } else {
            query.trackId = track.trackId;
        }
        LyricLoadResult result = co_await LyricService::loadLyricForSong(DeviceScope::of(this).lyrics(), std::move(query));
        const bool isAi = result.fetchSource == QStringLiteral("ai");
        // Whether AI lyrics scroll by themselves depends on this setting. It is read before the
        // lyric is shown, so the first synchronisation already knows whether it may move the list.
        if (isAi && self)
            co_await self->_refreshAiDisableAutoScrollSetting();
        if (!self)
            co_return;
        if (_lyricGeneration != generation || _resolveCurrentLyricKey() != key) {
            // Frees the slot if it is still this load's own. A newer load may have stored its key
            // there, and clearing that would allow a duplicate request.
            if (_inFlightLyricKey == key)
                _inFlightLyricKey.reset();
            co_return;
        }
        // A result without a lyric becomes an empty model. _lyric is then set, which is how a
        // later request knows that this song was already tried.
        _lyric = result.lyric ? *result.lyric : LyricService::createEmptyLyric();
        _isAiLyric = isAi;
        _lyricLoadState = result.state;
        _isLoadingLyric = result.state == LyricLoadState::loading;
        _hasLyricContent = !_lyric->lines.isEmpty();
        _currentLyricIndex = 0;
        // The list gets its rows before the synchronisation below, because the scroll range
        // depends on them.
        _rebuildListState();
        // A line scrolled to early in the old lyric could have the same number in the new one and
        // suppress its scroll.
        _preScrolledLyricIndex.reset();
        _synchronizeLyricsWithTimeline(true);
        _inFlightLyricKey.reset();
        if (!_hasLyricContent) {
            if (result.state == LyricLoadState::loading || result.state == LyricLoadState::error)
                _scheduleEmptyLyricRetry(key);
        } else {
            _emptyLyricRetryTimer->stop();
            _emptyLyricRetryKey.reset();
            _emptyLyricRetryCount = 0;
        }
        Q_EMIT lyricsSettled();
        co_return;
    } catch (const std::exception &error) {
        logWith(QStringLiteral("加载歌词失败: "), QString::fromUtf8(error.what()));
    }
    // The error path continues after the catch block and checks the page first, because an
    // exception can arrive after the page was deleted.
    if (!self)
        co_return;
    if (_resolveCurrentLyricKey() != key) {
        if (_inFlightLyricKey == key)
            _inFlightLyricKey.reset();
        co_return;
    }
    // A failed load also leaves an empty lyric behind, so later ticks for this song go through the
    // retry limit and don't start a load each time.
    _lyric = LyricService::createEmptyLyric();
    _isLoadingLyric = false;
    _lyricLoadState = LyricLoadState::error;
    _hasLyricContent = false;
    _rebuildListState();
    _inFlightLyricKey.reset();
    _scheduleEmptyLyricRetry(key);
    Q_EMIT lyricsSettled();
}

// Plans up to three retries per song, after waits of 1, 2 and 3 seconds. The count goes up when
// the timer fires, not here, so calling this repeatedly uses up no attempts.
void LyricsPage::_scheduleEmptyLyricRetry(const QString &key)
{
    if (key.isEmpty() || _hasLyricContent || _emptyLyricRetryCount >= 3)
        return;
    // Provider notifications come here many times while a retry is waiting. Restarting the timer
    // each time would push the retry back again and again.
    if (_emptyLyricRetryKey == key && _emptyLyricRetryTimer->isActive())
        return;
    _emptyLyricRetryTimer->stop();
    _emptyLyricRetryKey = key;
    _emptyLyricRetryTimer->start((_emptyLyricRetryCount + 1) * 1000);
}

// Replaces the lyric with one found elsewhere. The caller can pass the key of the song it was
// chosen for, and the lyric is then refused if another song is playing by now. A lyric without
// lines is ignored and the present one stays.
void LyricsPage::_adoptResolvedLyric(const LyricModel &lyric, bool isAi, const std::optional<QString> &expectedLyricKey)
{
    if (lyric.lines.isEmpty())
        return;
    const std::optional<QString> key = _resolveCurrentLyricKey();
    if (expectedLyricKey && *expectedLyricKey != key)
        return;
    // Makes a load that is still running discard its result, which would otherwise replace the
    // adopted lyric.
    ++_lyricGeneration;
    _emptyLyricRetryTimer->stop();
    _emptyLyricRetryKey.reset();
    _emptyLyricRetryCount = 0;
    _inFlightLyricKey.reset();
    _lyric = lyric;
    _isAiLyric = isAi;
    _currentLyricIndex = 0;
    _isLoadingLyric = false;
    _lyricLoadState = LyricLoadState::ready;
    _hasLyricContent = true;
    if (key && !key->isEmpty())
        _currentLyricKey = key;
    _rebuildListState();
    _preScrolledLyricIndex.reset();
    _synchronizeLyricsWithTimeline(true);
}

QCoro::Task<> LyricsPage::_refreshAiDisableAutoScrollSetting()
{
    QPointer<LyricsPage> self(this);
    const std::optional<Json> reply = co_await DeviceScope::of(this).lyrics().getLyricSettings();
    // A missing or malformed reply keeps the last known setting.
    if (!self || !reply || !reply->is_object())
        co_return;
    bool value = false;
    // The setting is accepted under either spelling, with the first taking precedence. An object
    // with neither key turns it off.
    if (reply->contains("aiDisableAutoScroll"))
        value = LyricReplyRules::_parseBool(reply->at("aiDisableAutoScroll"));
    else if (reply->contains("ai_disable_auto_scroll"))
        value = LyricReplyRules::_parseBool(reply->at("ai_disable_auto_scroll"));
    if (value != self->_aiDisableAutoScroll) {
        self->_aiDisableAutoScroll = value;
        self->update();
    }
}

void LyricsPage::_showPageSnackBar(const QString &text) { SnackBar::show(this, localizeHardcodedUiText(text)); }

// ---- Timeline.

bool LyricsPage::_autoScrollSuppressed() const { return _isAiLyric && _aiDisableAutoScroll; }

bool LyricsPage::_usesPreviewLyricIndex() const { return _lyricInteractionState != _LyricInteractionState::autoFollow; }

void LyricsPage::_cancelLyricTimelineTimers()
{
    _lyricLineTimer->stop();
    _lyricPreScrollTimer->stop();
}

// Brings the highlight, the scroll position and the timers in line with the playback position. It
// can be called at any time: it first cancels what was planned, then plans the next line again
// from the current position. Loading, an empty lyric or a negative index leaves the timers
// stopped.
void LyricsPage::_synchronizeLyricsWithTimeline(bool forceScroll)
{
    _cancelLyricTimelineTimers();
    if (_isLoadingLyric || !_lyric || _lyric->lines.isEmpty() || !_musicProvider)
        return;
    const qint64 position = _musicProvider->currentPositionMs();
    const int index = _lyric->getCurrentLyricIndex(position);
    if (index < 0)
        return;
    const bool changed = index != _currentLyricIndex;
    if (changed || forceScroll)
        LogUtils::d(timelineLine(position, index, forceScroll));
    // The highlight follows playback in any state, but the list is scrolled just when the user is
    // not previewing and automatic scrolling is allowed.
    const bool follow = _lyricInteractionState == _LyricInteractionState::autoFollow && !_autoScrollSuppressed();
    if (changed) {
        const std::optional<int> preScrolled = _preScrolledLyricIndex;
        _currentLyricIndex = index;
        _applyHighlight();
        if (_preScrolledLyricIndex && index >= *_preScrolledLyricIndex)
            _preScrolledLyricIndex.reset();
        if (follow && preScrolled != index)
            _scrollToLyricIndex(index);
    }
    // The rows may have been replaced just now, so this scroll waits until the layout has run.
    if (forceScroll && follow)
        _scrollToLyricIndex(index, true);
    // When paused, or on the last line, there is no next line to wait for. The next provider
    // notification starts the timers again if need be.
    if (!_musicProvider->isPlaying() || index >= _lyric->lines.size() - 1)
        return;
    const qint64 wait = _lyric->lines.at(index + 1).timeMs - position;
    // The next line is already due. A zero timer tries again from the event loop, without
    // recursion.
    if (wait <= 0) {
        _lyricLineTimer->start(0);
        return;
    }
    // The time is 64-bit but QTimer takes an int, so a very distant line is limited and not
    // wrapped to a negative delay.
    _lyricLineTimer->start(int(std::min<qint64>(wait, std::numeric_limits<int>::max())));
    // Starts the scroll kPreScrollLeadMs before the line begins, or at once when less time is
    // left. It is skipped if the list already went there, because provider ticks pass through here
    // many times per line.
    if (follow && _preScrolledLyricIndex != index + 1) {
        m_preScrollTarget = index + 1;
        _lyricPreScrollTimer->start(int(std::max<qint64>(0, wait - kPreScrollLeadMs)));
    }
}

void LyricsPage::_scrollToLyricIndex(int index, bool afterLayout)
{
    if (afterLayout) {
        QTimer::singleShot(0, this, [this, index] {
            // A drag that began before the layout ran keeps the view.
            if (_currentLyricIndex == index && _lyricInteractionState == _LyricInteractionState::autoFollow)
                _scrollToLyricIndex(index);
        });
        return;
    }
    if (!_lyric || _lyric->lines.isEmpty() || index < 0 || index >= _lyric->lines.size())
        return;
    _animateLyricScrollTo(kScrollMs, index * m_list->lineHeight());
}

// QAbstractAnimation::stop doesn't emit finished when it cuts an animation short, so the waiting
// continuation is run here. Without it, a return to the current line could remain in the returning
// state.
void LyricsPage::_stopScrollAnimation()
{
    if (m_scrollAnimation->state() == QAbstractAnimation::Running)
        m_scrollAnimation->stop();
    std::function<void()> then = std::move(m_scrollThen);
    m_scrollThen = nullptr;
    if (then)
        then();
}

// All animated scrolls go through this method. A new scroll ends the previous one first, and the
// continuation runs once the target is reached or the scroll is cut short by another.
void LyricsPage::_animateLyricScrollTo(int durationMs, double offset, std::function<void()> then)
{
    _stopScrollAnimation();
    // Ties the continuation to this scroll, so that one replaced meanwhile doesn't clear the
    // programmatic flag of its successor.
    const int generation = ++_lyricScrollGeneration;
    _isProgrammaticLyricScroll = true;
    const double target = std::clamp(offset, 0.0, double(m_list->maxOffset()));
    ++m_scrollAnimations;
    m_lastScrollDurationMs = durationMs;
    m_lastScrollTarget = target;
    QPointer<LyricsPage> self(this);
    m_scrollThen = [self, generation, then = std::move(then)] {
        if (!self)
            return;
        if (self->_lyricScrollGeneration == generation)
            self->_isProgrammaticLyricScroll = false;
        if (then)
            then();
    };
    // When there is less than half a pixel to go, or the page is hidden, the list jumps. The
    // continuation still runs later from the event loop, so callers see the same order as with an
    // animation.
    if (std::fabs(target - m_list->offset()) < 0.5 || !isVisible()) {
        m_list->setOffset(target);
        QTimer::singleShot(0, this, [this] {
            std::function<void()> next = std::move(m_scrollThen);
            m_scrollThen = nullptr;
            if (next)
                next();
        });
        return;
    }
    m_scrollAnimation->setDuration(durationMs);
    m_scrollAnimation->setStartValue(double(m_list->offset()));
    m_scrollAnimation->setEndValue(target);
    m_scrollAnimation->start();
}

// The highlight and the overlay depend on the state, so each change made here refreshes them at
// once.
void LyricsPage::_setInteraction(_LyricInteractionState state)
{
    _lyricInteractionState = state;
    _applyHighlight();
}

// Hands the list over to the user: pending returns, line timers and scroll animations are all
// ended before the state changes.
void LyricsPage::_beginLyricPreview()
{
    _lyricPreviewReturnTimer->stop();
    _cancelLyricTimelineTimers();
    ++_lyricScrollGeneration;
    _isProgrammaticLyricScroll = false;
    // The drag takes over from a running animation.
    m_scrollAnimation->stop();
    // Dropped and not run, unlike in _stopScrollAnimation. The continuation of a return would
    // switch to autoFollow in the middle of the drag.
    m_scrollThen = nullptr;
    // The line is chosen before the state changes, so the overlay appears on the line under the
    // centre and not on an old one.
    _updatePreviewLyricIndex();
    if (_lyricInteractionState != _LyricInteractionState::previewDragging)
        _setInteraction(_LyricInteractionState::previewDragging);
}

void LyricsPage::_updatePreviewLyricIndex()
{
    if (!_lyric || _lyric->lines.isEmpty())
        return;
    const int n = int(_lyric->lines.size());
    const int index = std::clamp(int(std::floor(m_list->offset() / m_list->lineHeight() + 0.5)), 0, n - 1);
    if (index != _previewLyricIndex) {
        _previewLyricIndex = index;
        _applyHighlight();
    }
}

void LyricsPage::_finishLyricPreviewDrag()
{
    // Both a release and the wheel timer can call this. Whichever comes second finds another state
    // and does nothing.
    if (_lyricInteractionState != _LyricInteractionState::previewDragging || _isProgrammaticLyricScroll)
        return;
    _updatePreviewLyricIndex();
    _holdLyricPreview();
}

// Snaps the chosen line to the centre, then starts the countdown back to the current line. The
// state changes first, so the snap is not taken for a drag.
void LyricsPage::_holdLyricPreview()
{
    if (_previewLyricIndex < 0 || _lyricInteractionState != _LyricInteractionState::previewDragging)
        return;
    _setInteraction(_LyricInteractionState::previewHold);
    QPointer<LyricsPage> self(this);
    _animateLyricScrollTo(kSnapMs, _previewLyricIndex * m_list->lineHeight(), [self] {
        // A new drag or a seek may have ended the hold during the snap; the countdown must not
        // start then.
        if (self && self->_lyricInteractionState == _LyricInteractionState::previewHold)
            self->_scheduleLyricPreviewReturn();
    });
}

void LyricsPage::_scheduleLyricPreviewReturn()
{
    _lyricPreviewReturnTimer->stop();
    _lyricPreviewReturnTimer->start(kPreviewReturnMs);
}

// Scrolls back to the playing line and resumes following on arrival. Until then the previewed line
// stays highlighted, since its index is still set, but the overlay is already hidden.
void LyricsPage::_returnToCurrentLyric()
{
    if (_lyricInteractionState == _LyricInteractionState::autoFollow)
        return;
    _lyricPreviewReturnTimer->stop();
    _setInteraction(_LyricInteractionState::returning);
    QPointer<LyricsPage> self(this);
    _animateLyricScrollTo(kScrollMs, _currentLyricIndex * m_list->lineHeight(), [self] {
        if (!self || self->_lyricInteractionState != _LyricInteractionState::returning)
            return;
        self->_previewLyricIndex = -1;
        self->_setInteraction(_LyricInteractionState::autoFollow);
        // The song went on during the preview. This forced pass catches up with it and starts the
        // line timers again.
        self->_synchronizeLyricsWithTimeline(true);
    });
}

// Ends a preview without animation when the song changes. The state is set directly, as the load
// refreshes the highlight right afterwards in _rebuildListState.
void LyricsPage::_resetLyricPreviewState()
{
    _lyricPreviewReturnTimer->stop();
    m_wheelHoldTimer->stop();
    ++_lyricScrollGeneration;
    _isProgrammaticLyricScroll = false;
    _isLyricPreviewSeeking = false;
    _previewLyricIndex = -1;
    _lyricInteractionState = _LyricInteractionState::autoFollow;
}

// Moves the preview by whole lines for the arrow keys. It goes through the same begin, update and
// hold steps as a drag, so the overlay, the snap and the automatic return work alike.
void LyricsPage::_stepPreview(int lines)
{
    if (!_lyric || _lyric->lines.isEmpty() || _autoScrollSuppressed())
        return;
    const int from = _usesPreviewLyricIndex() && _previewLyricIndex >= 0 ? _previewLyricIndex : _currentLyricIndex;
    const int target = std::clamp(from + lines, 0, int(_lyric->lines.size()) - 1);
    _beginLyricPreview();
    m_list->setOffset(target * m_list->lineHeight());
    _updatePreviewLyricIndex();
    _holdLyricPreview();
}

void LyricsPage::_onSeekButton() { _confirmLyricPreviewSeek(); }

QCoro::Task<> LyricsPage::_confirmLyricPreviewSeek()
{
    // A second click while a seek is running is ignored, as is a click when no valid line is
    // previewed.
    if (_isLyricPreviewSeeking || !m_inputs.seekEnabled || !_lyric || _previewLyricIndex < 0 || _previewLyricIndex >= _lyric->lines.size())
        co_return;
    QPointer<LyricsPage> self(this);
    // The list must not return to the playing line while the answer is awaited.
    _lyricPreviewReturnTimer->stop();
    _isLyricPreviewSeeking = true;
    _applyHighlight();
    // The index is copied because the previewed line can change during the wait, while the seek is
    // about the line chosen at the click.
    const int index = _previewLyricIndex;
    const qint64 target = _lyric->lines.at(index).timeMs;
    bool ok = false;
    if (m_inputs.onSeekToPosition) {
        // A local copy of the callback stays alive in the coroutine even if the page, and m_inputs
        // with it, is deleted during the wait.
        std::function<QCoro::Task<bool>(qint64)> seek = m_inputs.onSeekToPosition;
        const bool result = co_await seek(target);
        ok = result;
    } else {
        logWith(QStringLiteral("[LyricsPage] 跳转到歌词时间失败: "), QStringLiteral("no seek callback"));
    }
    if (!self)
        co_return;
    if (ok) {
        // The target becomes the current line at once, so the highlight doesn't jump to the old
        // line when the preview ends. The synchronisation then goes by the provider's position.
        _currentLyricIndex = index;
        _isLyricPreviewSeeking = false;
        _previewLyricIndex = -1;
        _setInteraction(_LyricInteractionState::autoFollow);
        _synchronizeLyricsWithTimeline(true);
    } else {
        if (m_inputs.onSeekToPosition)
            logWith(QStringLiteral("[LyricsPage] 跳转到歌词时间失败: "), QStringLiteral("seek refused"));
        _isLyricPreviewSeeking = false;
        _applyHighlight();
        // After a refused seek the preview stays on its line for another try, and the interrupted
        // countdown starts afresh.
        _scheduleLyricPreviewReturn();
        ToastUtils::show(this, S::of(this).lyricsSeekFailed());
    }
    Q_EMIT seekSettled();
}

// ---- Karaoke.

std::optional<std::pair<QString, QString>> LyricsPage::_resolveCurrentKaraokeIdentity() const
{
    if (!_musicProvider)
        return std::nullopt;
    const std::optional<ExternalIdentity> identity = _currentTrack().identity;
    // Karaoke needs a song id of a streaming service, so a song without an identity has no karaoke
    // state.
    if (!identity)
        return std::nullopt;
    // The song id comes first and the platform second. KaraokeState::matches takes them the other
    // way round.
    return std::make_pair(identity->songId, identity->sourcePlatform);
}

// Keeps the karaoke state on the playing song. A new song clears it and asks the player; the same
// song asks again just when forced. Replies are checked against the generation, so one that
// belongs to an earlier song is dropped.
QCoro::Task<> LyricsPage::_refreshKaraokeForCurrentPlayback(bool force)
{
    QPointer<LyricsPage> self(this);
    const std::optional<std::pair<QString, QString>> identity = _resolveCurrentKaraokeIdentity();
    if (!identity) {
        // The state is cleared when there is something to clear, so ticks of songs without karaoke
        // don't signal a change each time.
        if (_karaokeKey || _karaokeState->value()) {
            ++_karaokeGeneration;
            _karaokeKey.reset();
            _karaokeState->setValue(std::nullopt);
        }
        co_return;
    }
    const QString songId = identity->first, package = identity->second;
    const QString key = package + u'|' + songId;
    if (_karaokeKey != key) {
        ++_karaokeGeneration;
        _karaokeKey = key;
        // The old song's state goes at once, which hides the karaoke button until the new song's
        // answer is in.
        _karaokeState->setValue(std::nullopt);
    } else if (!force) {
        co_return;
    }
    if (_karaokeRequestKey == key) {
        // A request for this key is running: wait for it rather than sending a second one.
        const int serial = _karaokeRequestSerial;
        // The signal is also emitted after mode and volume changes, so a wake-up alone proves
        // nothing; the key and serial show whether the awaited request is still running. After 30
        // seconds without a signal the wait is given up.
        while (self && self->_karaokeRequestKey == key && self->_karaokeRequestSerial == serial) {
            const auto settled = co_await qCoro(self.data(), &LyricsPage::karaokeSettled, std::chrono::seconds(30));
            if (!settled)
                break;
        }
        co_return;
    }
    const int generation = _karaokeGeneration;
    // The generation says whether the reply still fits the song, and the serial says whether this
    // request still owns _karaokeRequestKey. A later request for the same key differs in the
    // serial.
    const int serial = ++_karaokeRequestSerial;
    _karaokeRequestKey = key;
    const std::optional<Json> reply = co_await DeviceScope::of(this).lyrics().getKaraokeState(songId, package);
    if (!self)
        co_return;
    if (_karaokeGeneration == generation && _karaokeKey == key) {
        if (std::optional<KaraokeState> state = acceptedKaraoke(reply, package, songId))
            _karaokeState->setValue(std::move(state));
    }
    if (_karaokeRequestSerial == serial)
        _karaokeRequestKey.reset();
    // Emitted even when the reply was dropped, so that callers waiting for this request go on.
    Q_EMIT karaokeSettled();
}

// Asks for the latest state before opening, so the sheet doesn't start from an old one, and opens
// nothing when karaoke is not available.
QCoro::Task<> LyricsPage::_showKaraokeControls()
{
    QPointer<LyricsPage> self(this);
    co_await _refreshKaraokeForCurrentPlayback(true);
    if (!self)
        co_return;
    const std::optional<KaraokeState> &state = _karaokeState->value();
    if (!state || state->availability != KaraokeAvailability::available)
        co_return;
    KaraokeStateHolder *holder = _karaokeState;
    showAppBottomSheet(this, [self, holder]() -> QWidget * {
        return new KaraokeControlSheet(
            holder,
            [self](KaraokeMode mode) {
                // The sheet's callbacks run long after this coroutine has ended, so each checks
                // that the page still exists.
                if (self)
                    self->_setKaraokeMode(mode);
            },
            [self](double volume) {
                if (self)
                    self->_setKaraokeGuideVocalVolume(volume);
            });
    });
}

QCoro::Task<> LyricsPage::_setKaraokeMode(KaraokeMode mode)
{
    QPointer<LyricsPage> self(this);
    // A copy and not a reference: the held state changes below, and this one is needed to go back
    // after a failure.
    const std::optional<KaraokeState> before = _karaokeState->value();
    const std::optional<std::pair<QString, QString>> identity = _resolveCurrentKaraokeIdentity();
    // Nothing is sent while another change is running, when the mode is already in effect or not
    // supported, or when the held state is about a different song.
    if (!before || !identity || before->switching || before->localVolumeAdjusting || mode == before->effectiveMode
        || !before->supportedModes.contains(mode) || !before->matches(identity->second, identity->first))
        co_return;
    const std::optional<QString> key = _karaokeKey;
    const int generation = _karaokeGeneration;
    // Marks the switch as running, which disables the karaoke button through _rebuildActionBar and
    // blocks further changes until the answer is in.
    _karaokeState->setValue(before->copyWith(std::nullopt, std::nullopt, true));
    const std::optional<Json> reply
        = co_await DeviceScope::of(this).lyrics().setKaraokeMode(KaraokeModeWire::toWire(mode), identity->first, identity->second);
    // Another song has taken over during the wait. Its state must stay untouched, so neither the
    // reply nor the old state is written.
    if (!self || self->_karaokeGeneration != generation || self->_karaokeKey != key)
        co_return;
    const std::optional<KaraokeState> accepted = acceptedKaraoke(reply, identity->second, identity->first);
    if (accepted) {
        _karaokeState->setValue(accepted);
    } else {
        _karaokeState->setValue(before->copyWith(std::nullopt, std::nullopt, false));
        ToastUtils::show(this, S::of(this).karaokeSwitchFailed());
    }
    Q_EMIT karaokeSettled();
}

QCoro::Task<> LyricsPage::_setKaraokeGuideVocalVolume(double volume)
{
    QPointer<LyricsPage> self(this);
    // The value is rounded first, so small slider moves can come to nothing: 0.42 becomes 0.4, and
    // if 0.4 is already set no request is sent.
    const double target = _guideVocalTarget(volume);
    const std::optional<KaraokeState> before = _karaokeState->value();
    const std::optional<std::pair<QString, QString>> identity = _resolveCurrentKaraokeIdentity();
    if (!before || !identity || before->switching || before->localVolumeAdjusting || before->effectiveMode != KaraokeMode::guideVocal
        || !before->guideVocalVolumeAdjustable || std::fabs(target - before->guideVocalVolume) < 1e-9
        || !before->matches(identity->second, identity->first))
        co_return;
    const std::optional<QString> key = _karaokeKey;
    const int generation = _karaokeGeneration;
    // Shows the new volume before the player has confirmed it, so the control doesn't jump back
    // while waiting. A refused change restores the old value below.
    _karaokeState->setValue(before->copyWith(target, true));
    const std::optional<Json> reply = co_await DeviceScope::of(this).lyrics().setKaraokeGuideVocalVolume(target, identity->first, identity->second);
    if (!self || self->_karaokeGeneration != generation || self->_karaokeKey != key)
        co_return;
    const std::optional<KaraokeState> accepted = acceptedKaraoke(reply, identity->second, identity->first);
    if (accepted) {
        _karaokeState->setValue(accepted);
    } else {
        _karaokeState->setValue(before->copyWith(before->guideVocalVolume, false));
        ToastUtils::show(this, S::of(this).karaokeVolumeFailed());
    }
    Q_EMIT karaokeSettled();
}

// ---- Layout and look.

QRectF LyricsPage::coverRect() const { return m_cover ? QRectF(m_cover->geometry()) : QRectF(); }

// Plays the opening backwards; onClose is called when that animation has finished. Further calls
// during the close are ignored.
void LyricsPage::_closePage()
{
    if (_isClosing)
        return;
    _isClosing = true;
    // If the opening is still running, it turns round from where it is. Otherwise the animation
    // has to be started again, and a backward run begins at its end.
    _pageTransitionController->setDirection(QAbstractAnimation::Backward);
    if (_pageTransitionController->state() != QAbstractAnimation::Running)
        _pageTransitionController->start();
}

void LyricsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Places everything from top to bottom: the card, the credits that are shown, the action bar at
// the lower edge and the list in what is left. Showing or hiding a button or credit line moves its
// neighbours, so the rebuild methods call this too.
void LyricsPage::relayout()
{
    const double columnWidth = width();
    const double scale = _scaleFor(columnWidth);
    const PlayerLayoutMetrics::Media media = PlayerLayoutMetrics::mediaFor(QSizeF(size()));
    const double inset = PlayerLayoutMetrics::horizontalInsetFor(media);
    const QRectF player = m_inputs.playerCoverRect.translated(-QPointF(pos()));
    const double top = std::max(0.0, player.top());
    // Without a known player cover the card starts at the page's usual inset.
    const double left = player.isEmpty() ? inset : player.left();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Positions are worked out for left-to-right and mirrored here. On a page 375 px wide, a box
    // from 10 to 50 moves to x = 375 - 50 = 325 with its width unchanged.
    const auto mirror = [&](const QRectF &r) { return rtl ? QRectF(width() - r.right(), r.top(), r.width(), r.height()) : r; };

    // The card: the cover slot, then the title, the artist and the card's buttons.
    const double textLeft = left + kCardCover + 12 * scale;
    const double textW = std::max(0.0, width() - inset - textLeft);
    QFont titleFont = pixelFont(font(), int(std::lround(17 * scale)), QFont::Bold);
    m_title->setFont(titleFont);
    QFont artistFont = font();
    artistFont.setPixelSize(int(std::lround(13 * scale)));
    m_artist->setFont(artistFont);
    m_title->setGeometry(mirror(QRectF(textLeft, top + 4, textW, 24 * scale)).toRect());
    m_artist->setGeometry(mirror(QRectF(textLeft, top + 6 + 24 * scale, textW, 18 * scale)).toRect());
    m_title->setAlignment(Qt::AlignVCenter | (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)));
    m_artist->setAlignment(Qt::AlignVCenter | (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)));
    double bx = width() - inset - 24;
    for (LyricsButton *b : {m_settingsButton, m_searchButton, m_aiButton}) {
        // isVisibleTo asks whether the button would show along with the page. isVisible would be
        // false for all of them until the page itself is on screen.
        if (!b->isVisibleTo(this) && b == m_aiButton)
            continue;
        b->setGeometry(mirror(QRectF(bx, top + kCardCover - 24, 24, 24)).toRect());
        bx -= 24 + 25;
    }
    double y = top + kCardCover + 12 * scale;

    // The lyricist and composer lines.
    QFont meta = font();
    meta.setPixelSize(int(std::lround(12 * scale)));
    for (QLabel *l : {m_lyricist, m_composer}) {
        l->setFont(meta);
        l->setAlignment(Qt::AlignVCenter | (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)));
        // A hidden credit line takes no height, so the list moves up into its place.
        if (l->isVisibleTo(this)) {
            l->setGeometry(mirror(QRectF(left, y, width() - inset - left, 18 * scale)).toRect());
            y += 20 * scale;
        }
    }
    y += 8 * scale;

    // The action bar at the bottom, then the list between.
    const double barH = 56 * scale;
    const double barTop = height() - barH - 8;
    double ax = width() - inset - 40;
    // Filled from the trailing edge, so a hidden button leaves no gap and the next one takes its
    // slot.
    for (LyricsButton *b : {m_more, m_karaoke, m_favorite}) {
        if (!b->isVisibleTo(this))
            continue;
        b->setGeometry(mirror(QRectF(ax, barTop + (barH - 40) / 2, 40, 40)).toRect());
        ax -= 40 + 16 * scale;
    }
    const QRect listRect(0, int(std::lround(y)), width(), std::max(0, int(std::lround(barTop - y))));
    m_list->setGeometry(listRect);
    m_list->setMetrics(scale, 0.75 * columnWidth);
    m_list->setPalette(palette());
    m_overlay->setGeometry(listRect);
    m_emptyState->setGeometry(listRect);
    const int spin = int(28 * scale);
    m_spinner->setGeometry((listRect.width() - spin) / 2, listRect.height() / 2 - spin - 8, spin, spin);
    // With the spinner above it the text starts at the middle. Alone, its 60 px box starts 30 px
    // higher and is centred.
    m_emptyText->setGeometry(24, m_spinner->isVisibleTo(m_emptyState) ? listRect.height() / 2 : listRect.height() / 2 - 30,
                             listRect.width() - 48, 60);
    QFont emptyFont = font();
    emptyFont.setPixelSize(int(std::lround(15 * scale)));
    m_emptyText->setFont(emptyFont);
    // The fonts and widths are final at this point, so the full texts are cut anew to fit.
    if (const QVariant full = m_title->property("fullText"); full.isValid())
        setElided(m_title, full.toString());
    if (const QVariant full = m_artist->property("fullText"); full.isValid())
        setElided(m_artist, full.toString());
    _applyTransition();
    _applyHighlight();
}

void LyricsPage::_applyTransition()
{
    const double t = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(m_transition);
    // The content stays hidden for the first 18 % and then fades in over the rest. At 0.59 the
    // remaining part is (0.59 - 0.18) / 0.82 = 0.5, which the curve turns into an opacity of
    // 0.875. On closing, the content is gone before the cover is back in place.
    const double contentT = m_transition <= 0.18 ? 0 : QEasingCurve(QEasingCurve::OutCubic).valueForProgress((m_transition - 0.18) / 0.82);
    for (QWidget *w : m_fading) {
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(w->graphicsEffect())) {
            effect->setOpacity(contentT);
            // A fully shown widget paints straight, without the effect's off-screen pass.
            effect->setEnabled(contentT < 0.999);
        }
    }
    if (m_cover) {
        const QRectF player = m_inputs.playerCoverRect.translated(-QPointF(pos()));
        // Without a player cover the start size equals the card size, so the cover keeps its size
        // during the transition.
        const double W = player.isEmpty() ? kCardCover : player.width();
        const PlayerLayoutMetrics::Media media = PlayerLayoutMetrics::mediaFor(QSizeF(size()));
        const double left = player.isEmpty() ? PlayerLayoutMetrics::horizontalInsetFor(media) : player.left();
        const double top = std::max(0.0, player.top());
        // Goes from the player's cover size at t = 0 to the card's size at t = 1; halfway it is
        // the mean of the two. The corner radius is blended in the same way.
        const double side = W + (kCardCover - W) * t;
        const double r0 = 4 * PlayerLayoutMetrics::scaleFor(media);
        const double radius = r0 + (6 * _scaleFor(width()) - r0) * t;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF r(rtl ? width() - left - side : left, top, side, side);
        m_cover->setGeometry(r.toRect());
        // The builder returns a plain QWidget, so the radius is set by name. A cover without an
        // invokable setRadius(double) keeps its corners, and Qt logs a warning.
        QMetaObject::invokeMethod(m_cover, "setRadius", Qt::DirectConnection, Q_ARG(double, radius));
    }
}

void LyricsPage::_rebuildCard()
{
    const S &s = S::of(this);
    const MusicModel *song = _musicProvider && _musicProvider->currentMusic() ? &*_musicProvider->currentMusic() : nullptr;
    const ThirdPartyMusicInfo *info = _musicProvider ? _musicProvider->thirdPartyMusicInfo().get() : nullptr;
    QString title, artist;
    // A library song comes before realtime info, also where the lyric request prefers the realtime
    // title. The card and the lookup can therefore use different texts.
    if (song) {
        title = song->displayTitle();
        artist = song->artist().value_or(QString()).isEmpty() ? localizeHardcodedUiText(QStringLiteral("未知艺术家")) : *song->artist();
    } else if (info) {
        title = blank(info->title) ? localizeHardcodedUiText(QStringLiteral("未知歌曲")) : *info->title;
        artist = blank(info->artist) ? s.defaultUnknownArtist() : *info->artist;
    } else {
        title = s.noSong();
        artist = s.defaultUnknownArtist();
    }
    const bool local = _musicProvider && _musicProvider->isLocalSource();
    const bool credits = song && _lyric && !_lyric->lines.isEmpty() && !_isLoadingLyric;
    const QString lyricist = credits ? trimmed(_lyric->lyricist) : QString();
    const QString composer = credits ? trimmed(_lyric->composer) : QString();
    // Progress ticks notify many times a second; the card changes far less often.
    const QString signature = title + u'\x1f' + artist + u'\x1f' + lyricist + u'\x1f' + composer + u'\x1f'
        + QString::number(int(local) | int(_isAiLyric) << 1) + s.lyricist();
    // The signature has to contain whatever the code below depends on. A new input that is left
    // out of it would not reach the screen until something else changed.
    if (signature == m_cardSignature)
        return;
    m_cardSignature = signature;
    setLabelColor(m_title, palette().highlightedText);
    setLabelColor(m_artist, QColor(255, 255, 255, 179));
    // The label may still have its old width here. The relayout at the end cuts the text again
    // from the stored full version.
    setElided(m_title, title);
    setElided(m_artist, artist);
    m_searchButton->setContentOpacity(local ? 1.0 : 0.3);
    m_aiButton->setVisible(_isAiLyric);
    // Credits show for library songs with a lyric that names them.
    m_lyricist->setVisible(!lyricist.isEmpty());
    m_composer->setVisible(!composer.isEmpty());
    m_lyricist->setText(s.lyricist() + QStringLiteral(": ") + lyricist);
    m_composer->setText(s.composer() + QStringLiteral(": ") + composer);
    setLabelColor(m_lyricist, palette().metadataText);
    setLabelColor(m_composer, palette().metadataText);
    relayout();
}

void LyricsPage::_rebuildActionBar()
{
    const ThirdPartyMusicInfo *info = _musicProvider ? _musicProvider->thirdPartyMusicInfo().get() : nullptr;
    bool favorite = false;
    bool enabled = false;
    bool local = false;
    if (_musicProvider) {
        if (info)
            favorite = info->collect.value_or(false);
        else if (_musicProvider->currentMusic())
            favorite = _musicProvider->currentMusic()->isFavorite().value_or(0) == 1;
        local = _musicProvider->isLocalSource();
        enabled = FavoriteActionPolicy::isEnabled(_musicProvider->activePlaybackPackageName(), _musicProvider->nowPlayingCapabilities(),
                                                  favorite, _musicProvider->isHttpNowPlayingV2Active(), local, info);
    }
    const std::optional<KaraokeState> &k = _karaokeState->value();
    const bool karaoke = k && k->availability == KaraokeAvailability::available;
    // Packs the visible state into one number: one bit each for favourite, enabled, local, karaoke
    // and busy, then bits 5 to 7 for the mode and bit 8 for the source. A further flag has to
    // start at bit 9.
    const int signature = int(favorite) | int(enabled) << 1 | int(local) << 2 | int(karaoke) << 3
        | int(karaoke && (k->switching || k->localVolumeAdjusting)) << 4 | int(karaoke ? k->effectiveMode : KaraokeMode::original) << 5
        | int(info && info->isKugouHifi()) << 8;
    if (signature == m_barSignature)
        return;
    m_barSignature = signature;
    m_favorite->setContentOpacity(enabled ? 1.0 : 0.3);
    m_favorite->update();
    m_karaoke->setVisible(karaoke);
    // The state is read just when karaoke is true, which also means that k holds a value.
    m_karaoke->setEnabled(karaoke && !k->switching && !k->localVolumeAdjusting);
    m_karaoke->update();
    m_more->setVisible(!(info && info->isKugouHifi()));
    m_more->setContentOpacity(local ? 1.0 : 0.3);
    relayout();
}

void LyricsPage::_rebuildListState()
{
    const bool hasLines = _lyric && !_lyric->lines.isEmpty() && !_isLoadingLyric;
    // Existing lines are set again each time, because another lyric can have the same number of
    // lines. Going from empty to empty is skipped.
    if (m_list->lyricsModel()->lineCount() != (hasLines ? _lyric->lines.size() : 0) || hasLines) {
        m_list->lyricsModel()->setLines(hasLines ? _lyric->lines : QList<LyricLine>());
        // Lays the rows out at once, so the scroll range fits the new lines before a scroll is
        // worked out from it.
        m_list->doItemsLayout();
    }
    m_list->setVisible(hasLines);
    m_emptyState->setVisible(!hasLines);
    const S &s = S::of(this);
    m_spinner->setVisible(_isLoadingLyric);
    if (_isLoadingLyric)
        m_emptyText->setText(s.lyricsLoading());
    else
        m_emptyText->setText(_lyricLoadState == LyricLoadState::error ? s.lyricsSearchFailedRetry() : s.noLyrics());
    setLabelColor(m_emptyText, palette().emptyText);
    // The constructor creates m_spinner as a LyricsSpinner, which is what makes this cast valid.
    static_cast<LyricsSpinner *>(m_spinner)->setColor(palette().emptyText);
    // The credits and the AI button on the card come from the lyric, so the card must follow a
    // change of lines.
    _rebuildCard();
    _applyHighlight();
}

// The one place that derives the highlighted line and the overlay from the state. It runs on each
// scroll step, so it should stay light.
void LyricsPage::_applyHighlight()
{
    const bool hasLines = _lyric && !_lyric->lines.isEmpty() && !_isLoadingLyric;
    // During a preview, and on the way back from it, the chosen line is highlighted in place of
    // the playing one.
    const int highlighted = _usesPreviewLyricIndex() && _previewLyricIndex >= 0 ? _previewLyricIndex : _currentLyricIndex;
    m_list->setHighlightedLine(hasLines ? highlighted : -1);
    // The range test protects the lookup of the line's time below, should the index not fit the
    // present lyric.
    const bool preview = hasLines
        && (_lyricInteractionState == _LyricInteractionState::previewDragging || _lyricInteractionState == _LyricInteractionState::previewHold)
        && _previewLyricIndex >= 0 && _previewLyricIndex < _lyric->lines.size();
    m_overlay->setVisible(preview);
    if (preview) {
        const double lh = m_list->lineHeight();
        m_overlay->refresh(_previewLyricIndex, _previewLyricIndex * lh - m_list->offset(), lh, m_list->scale(),
                           _formatLyricPreviewTime(_lyric->lines.at(_previewLyricIndex).timeMs), m_inputs.seekEnabled);
        m_overlay->setSeeking(_isLyricPreviewSeeking);
        m_overlay->raise();
    }
}

// ---- Sheets.

MusicModel LyricsPage::_buildActionMusicModel() const
{
    // The options sheet needs a song even when the library has none. One is then built from the
    // realtime info, or from a placeholder name with an empty path.
    if (_musicProvider && _musicProvider->currentMusic())
        return *_musicProvider->currentMusic();
    const ThirdPartyMusicInfo *info = _musicProvider ? _musicProvider->thirdPartyMusicInfo().get() : nullptr;
    if (!info)
        return MusicModel(S::of(this).defaultUnknownSong(), QString());
    const QString name = blank(info->title) ? S::of(this).defaultUnknownSong() : *info->title;
    MusicModel::Overrides o;
    o.title = info->title.value_or(QString());
    o.artist = info->artist.value_or(QString());
    o.album = info->album.value_or(QString());
    o.duration = info->durationMs;
    o.format = info->format.value_or(QString());
    o.isFavorite = info->collect.value_or(false) ? 1 : 0;
    return MusicModel(name, info->songPath.value_or(QString())).copyWith(o);
}

void LyricsPage::_openMusicOptions()
{
    // The button is merely dimmed for other sources and still sends clicks, so this test is what
    // keeps the sheet closed.
    if (!_musicProvider || !_musicProvider->isLocalSource())
        return;
    MusicOptionsBottomSheet::Flags flags;
    flags.showAddToPlaylist = false;
    if (const ThirdPartyMusicInfo *info = _musicProvider->thirdPartyMusicInfo().get())
        flags.thirdPartyArtwork = info->artworkUrl;
    QPointer<LyricsPage> self(this);
    MusicOptionsBottomSheet::show(this, _buildActionMusicModel(), [self](const QString &key, const MusicModel &music) {
        if (self && self->m_inputs.onMusicOption)
            self->m_inputs.onMusicOption(key, music);
    }, flags);
}

// ---- Input.

void LyricsPage::mousePressEvent(QMouseEvent *event) { event->accept(); }

// The release arrives here because mousePressEvent accepted the press.
void LyricsPage::mouseReleaseEvent(QMouseEvent *event)
{
    // A click on any free spot plays the opening backwards.
    if (event->button() == Qt::LeftButton)
        _closePage();
}

void LyricsPage::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        _stepPreview(-1);
        return;
    case Qt::Key_Down:
        _stepPreview(1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter acts on a previewed line; without a preview there is no target, and the key is
        // swallowed.
        if (_usesPreviewLyricIndex())
            _confirmLyricPreviewSeek();
        return;
    case Qt::Key_Escape:
        // Escape works in two steps: the first press leaves the preview and goes back to the
        // playing line, and a press while following closes the page.
        if (_usesPreviewLyricIndex())
            _returnToCurrentLyric();
        else
            _closePage();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

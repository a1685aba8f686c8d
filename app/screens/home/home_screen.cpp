/*
 * Shows the home page: a scrolling column with an app bar, an audio strip and the sections chosen
 * by the user, filled from a summary loaded for the connected device. Showing the page binds it to
 * the providers of its scope, whose change signals update the strip or ask for sections to be
 * rebuilt. refreshRecentPlayed loads the summary, keeps it in a process-wide cache keyed by device
 * and stores the parts in members that the section builders read. Section rebuilds are gathered
 * and run on the next turn of the event loop. Coroutines hold the page by QPointer and check
 * generation, token or device again after an await, so a late reply changes nothing. Refreshes
 * start only while m_visible is set, so handleBecameVisible sets it before asking for one.
 */
#include "screens/home/home_screen.h"

#include "kit/navigation/device_scope.h"
#include "screens/shell/main_tab_view.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/content_column.h"
#include "kit/widgets/common/scroll_end_inset.h"

#include "applemusic/presentation/pages/apple_music_page.h"
#include "core/localization/hardcoded_ui_text.h"
#include "core/localization/active_locale.h"
#include "core/platform/lifecycle_source.h"
#include "core/utils/async_once.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "data/models/audio_route_icon_resolver.h"
#include "data/models/third_party_music_info.h"
#include "data/repositories/music_home_summary_repository.h"
#include "data/repositories/music_repository.h"
#include "features/unified_favorites/device_favorite_availability_service.h"
#include "features/unified_favorites/presentation/unified_favorites_screen.h"
#include "features/unified_favorites/recent_played_visibility_filter.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/widgets/common/focus_frame.h"
#include "remotertc/screen_mirroring_manager.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/presentation/pages/kugou_account_pages.h"
#include "kugoumusic/presentation/pages/kugou_music_page.h"
#include "neteasemusic/presentation/pages/netease_music_page.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/player_navigator.h"
#include "screens/device/device_screen_hooks.h"
#include "screens/home/home_section_editor_screen.h"
#include "screens/home/quick_apps_management_screen.h"
#include "screens/home/home_shortcut_editor_screen.h"
#include "screens/library/album_card_widget.h"
#include "screens/library/album_songs_screen.h"
#include "screens/library/artist_detail_screen.h"
#include "screens/library/music_library_recent_lists_screen.h"
#include "screens/library/music_management_page.h"
#include "screens/library/recent_played_list_screen.h"
#include "screens/playlist/my_playlist_screen.h"
#include "screens/shell/bottom_chrome_scope.h"
#include "screens/sound/sound_optimization_screen.h"
#include "screens/storage/file_storage_list_screen.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/artwork_resolver.h"
#include "kit/widgets/common/common_app_bar.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/shared_music_cover_widget.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/common/visible_ticker.h"
#include "kit/widgets/home/home_audio_signal_strip.h"
#include "kit/widgets/home/home_card_style.h"
#include "kit/widgets/home/home_labels.h"
#include "kit/widgets/home/home_direction_locked_horizontal_list.h"
#include "kit/widgets/home/home_empty_music_shelf.h"
#include "kit/widgets/home/home_feature_shortcut_grid.h"
#include "kit/widgets/home/home_music_library_card.h"
#include "kit/widgets/home/home_player_display_rail.h"
#include "kit/widgets/home/home_quick_apps_section.h"
#include "kit/widgets/home/home_recent_music_shelf.h"
#include "kit/widgets/player/audio_io_settings_sheet.h"
#include "kit/widgets/player/home_audio_stream_volume_bar.h"
#include "kit/widgets/player/player_display_controls_sheet.h"
#include "providers/device_settings_provider.h"
#include "providers/favorite_provider.h"
#include "providers/home_shortcuts_provider.h"
#include "providers/music_provider.h"
#include "providers/playback/playback_confirmation_waiter.h"
#include "providers/quick_apps_provider.h"
#include "providers/theme_provider.h"
#include "data/models/streaming_app_region_policy.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;

namespace {

// Stands above each section and also between the rail, the library card and the shortcut grid
// inside the shortcuts section, so those three blocks are spaced like sections of their own.
constexpr int kSectionGap = 20;
constexpr int kMaxColumn = ContentColumn::kMaxWidth;
constexpr int kMaxWideColumn = ContentColumn::kWideMaxWidth;

void log(const QString &line)
{
    LogUtils::i(line);
}

// The switch has no default case, so a compiler that warns about unhandled enumerators can point
// here when an id is added. A value that matches no case yields an empty path.
QString shortcutIcon(HomeShortcutId id)
{
    switch (id) {
    case HomeShortcutId::favorite: return QStringLiteral("assets/images/svg/icon_home_feature_favorite.svg");
    case HomeShortcutId::playlist: return QStringLiteral("assets/images/svg/icon_home_feature_playlist.svg");
    case HomeShortcutId::files: return QStringLiteral("assets/images/svg/icon_home_feature_files.svg");
    case HomeShortcutId::screenMirroring: return QStringLiteral("assets/images/svg/icon_home_feature_screen_mirroring.svg");
    case HomeShortcutId::roomCalibration: return QStringLiteral("assets/images/svg/icon_home_sound_optimization.svg");
    case HomeShortcutId::playbackDisplay: return QStringLiteral("assets/images/svg/home_shortcut_playback_display.svg");
    case HomeShortcutId::remote: return QStringLiteral("assets/images/svg/icon_home_remote_control.svg");
    }
    return {};
}

// A cancelled load can surface as the client's own cancelled error or as some other exception
// thrown after the token was cancelled. Both count as cancellation, so a network error that
// arrives after the cancel is logged as cancelled and not shown to the user.
bool isCancellation(const std::exception &error, const CancelToken &token)
{
    if (const auto *client = dynamic_cast<const ApiClientError *>(&error))
        if (client->kind() == ApiClientError::Kind::cancelled)
            return true;
    return token.isCancelled();
}

QLabel *plainLabel(const QString &text, int px, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // QLabel guesses the format by default and would render a text that looks like markup. Plain
    // text keeps an error message with tags in it readable as it is.
    label->setTextFormat(Qt::PlainText);
    label->setFont(HomeCardStyle::font(parent, px, weight));
    setTextColour(label, color);
    return label;
}

// A whole-width header that is one tap target when it has an action.
class SectionHeader : public QAbstractButton {
public:
    // The tappable flag decides focus, cursor, hover and the trailing action text together.
    // _buildSectionHeader sets it from whether a handler was given, so a header without a handler
    // looks and behaves like a plain title and stays out of the tab order.
    SectionHeader(const QString &title, bool tappable, QWidget *parent)
        : QAbstractButton(parent)
        , m_tappable(tappable)
    {
        setText(title);
        setAccessibleName(title);
        setFixedHeight(28);
        setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
        if (tappable) {
            setCursor(Qt::PointingHandCursor);
            // Makes Qt repaint the header when the pointer enters or leaves. paintEvent picks the
            // colour of the action text from underMouse(), which would otherwise stay stale until
            // some other repaint.
            setAttribute(Qt::WA_Hover);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const HomeCardStyle s = HomeCardStyle::of(this);
        QPainter p(this);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Qt mirrors AlignLeft and AlignRight in a right-to-left layout. The side is already
        // chosen here from rtl, so AlignAbsolute is needed to stop a second flip that would put
        // the title back on the wrong side.
        const Qt::Alignment lead = Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
        const Qt::Alignment trail = Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight);
        int viewAllWidth = 0;
        if (m_tappable) {
            const QString viewAll = S::of(this).viewAll();
            p.setFont(HomeCardStyle::font(this, 14));
            // The 8 px are the gap between title and action. With an action text 52 px wide in a
            // header of 340 px, viewAllWidth is 60 and the title is elided at 280 px. Without an
            // action the width stays 0 and the title gets the whole row.
            viewAllWidth = p.fontMetrics().horizontalAdvance(viewAll) + 8;
            p.setPen(underMouse() || FocusFrame::shows(this) ? s.text : s.secondaryText);
            p.drawText(rect(), trail, viewAll);
        }
        p.setFont(HomeCardStyle::font(this, 20, QFont::Bold));
        p.setPen(s.text);
        const QRect title = rect().adjusted(rtl ? viewAllWidth : 0, 0, rtl ? 0 : -viewAllWidth, 0);
        p.drawText(title, lead, p.fontMetrics().elidedText(text(), Qt::ElideRight, title.width()));
    }

private:
    bool m_tappable;
};

// An arc of three quarters of a circle, turned by 30 degrees at each tick, so 12 ticks make a full
// turn. The modulo keeps m_angle between 0 and 330, so it can't grow without bound on a page that
// loads for a long time.
class Spinner : public QWidget {
public:
    explicit Spinner(int height, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("home-section-spinner"));
        setFixedHeight(height);
        auto *ticker = new VisibleTicker(this, 80, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        });
        ticker->setActive(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(HomeCardStyle::of(this).text, 2.5, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = QRectF(rect()).center();
        // drawArc counts in sixteenths of a degree and runs counter-clockwise for positive values.
        // The minus sign therefore makes the arc turn clockwise: an m_angle of 30 starts it at
        // -480, and the span of 270 * 16 = 4320 leaves a gap of 90 degrees.
        p.drawArc(QRectF(c.x() - 14, c.y() - 14, 28, 28), -m_angle * 16, 270 * 16);
    }

private:
    int m_angle = 0;
};

// The card shown in place of the recent shelf after a failed load.
class RecentErrorCard : public QWidget {
public:
    RecentErrorCard(const QString &error, std::function<void()> onRetry, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("home-recent-error-card"));
        const HomeCardStyle s = HomeCardStyle::of(parent);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 12, 14);
        row->setSpacing(12);
        auto *icon = new QWidget(this);
        icon->setFixedSize(28, 28);
        // The icon is a plain QWidget; its picture is painted by eventFilter below, which saves a
        // subclass for one small drawing.
        icon->installEventFilter(this);
        m_icon = icon;
        row->addWidget(icon, 0, Qt::AlignVCenter);
        m_text = plainLabel(error, 12, QFont::Normal, s.text, this);
        m_text->setObjectName(QStringLiteral("home-recent-error-text"));
        m_text->setWordWrap(true);
        // Caps the message at two lines: with a line spacing of 15 px the limit is 32 px. A longer
        // error text is cut there, so it can't stretch the card and push the sections below it
        // down.
        m_text->setMaximumHeight(m_text->fontMetrics().lineSpacing() * 2 + 2);
        row->addWidget(m_text, 1);
        auto *retry = new QAbstractButtonImpl(S::of(parent).retry(), this);
        retry->setObjectName(QStringLiteral("home-recent-retry"));
        // The lambda holds its own copy of onRetry, because the constructor's parameter is gone by
        // the time of a click. An empty function is skipped, since calling one would throw
        // std::bad_function_call.
        connect(retry, &QAbstractButton::clicked, this, [onRetry] {
            if (onRetry)
                onRetry();
        });
        row->addWidget(retry, 0, Qt::AlignVCenter);
    }
    QString errorText() const { return m_text->text(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning true ends the event here, so the icon's own paint handler does not run after
        // the cloud is drawn. Events of other kinds, or for other widgets, go on to the base
        // class.
        if (watched == m_icon && event->type() == QEvent::Paint) {
            QPainter p(m_icon);
            p.setRenderHint(QPainter::Antialiasing);
            const QColor c = HomeCardStyle::of(this).secondaryText;
            p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath cloud;
            cloud.moveTo(7, 20);
            cloud.cubicTo(2, 20, 2, 12, 8, 12);
            cloud.cubicTo(9, 6, 18, 5, 20, 11);
            cloud.cubicTo(26, 11, 27, 20, 21, 20);
            cloud.closeSubpath();
            p.drawPath(cloud);
            p.drawLine(QPointF(4, 4), QPointF(24, 24));
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(HomeCardStyle::of(this).surface);
        p.drawRoundedRect(QRectF(rect()), 14, 14);
    }

private:
    // Has no Q_OBJECT because it adds no signals or slots: the card connects to the clicked signal
    // inherited from QAbstractButton.
    class QAbstractButtonImpl : public QAbstractButton {
    public:
        QAbstractButtonImpl(const QString &text, QWidget *parent)
            : QAbstractButton(parent)
        {
            setText(text);
            setAccessibleName(text);
            setCursor(Qt::PointingHandCursor);
            setFocusPolicy(Qt::StrongFocus);
            setAttribute(Qt::WA_Hover);
        }
        // The text width plus 20 leaves 10 px at each side. The height of 32 goes with the corner
        // radius of 16 in paintEvent, which turns the hover background into a pill; change the two
        // together.
        QSize sizeHint() const override
        {
            return {QFontMetrics(HomeCardStyle::font(this, 14, QFont::DemiBold)).horizontalAdvance(text()) + 20, 32};
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            const HomeCardStyle s = HomeCardStyle::of(this);
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            if (underMouse() || FocusFrame::shows(this)) {
                p.setPen(Qt::NoPen);
                p.setBrush(s.surface);
                p.drawRoundedRect(QRectF(rect()), 16, 16);
            }
            p.setFont(HomeCardStyle::font(this, 14, QFont::DemiBold));
            p.setPen(s.accent);
            p.drawText(rect(), Qt::AlignCenter, text());
        }
    };
    QWidget *m_icon;
    QLabel *m_text;
};

// A 94 px tile of a favourite album or artist.
class ShelfTile : public QAbstractButton {
public:
    // The kind picks the whole look: an album is a rounded square with two lines of text at the
    // leading edge, an artist a circle with one centred name and no subtitle on screen.
    enum class Kind { album, artist };
    ShelfTile(Kind kind, const QString &title, const QString &subtitle, const QString &coverPath, QWidget *parent)
        : QAbstractButton(parent)
        , m_kind(kind)
        , m_subtitle(subtitle)
    {
        setText(title);
        // Screen readers get title and subtitle joined, as in "Title, Artist". With an empty
        // subtitle, which is what artist tiles pass, the name stands alone without a trailing
        // comma.
        setAccessibleName(subtitle.isEmpty() ? title : title + QStringLiteral(", ") + subtitle);
        setToolTip(title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        // The heights 140 and 122 are repeated as spec.height in _buildAlbums and _buildArtists.
        // If a tile grows and the list does not, the tile's lower text no longer fits in the row.
        setFixedSize(94, kind == Kind::album ? 140 : 122);
        // An empty path is passed on as no path at all. When no URL comes back, m_sources stays
        // empty and paintEvent draws the default cover or avatar without asking the resolver for
        // an image.
        if (const std::optional<QString> url = ArtworkResolver::deviceCoverUrl(coverPath.isEmpty() ? std::nullopt : std::optional<QString>(coverPath)))
            m_sources = {{ArtworkResolver::Source::Kind::network, *url, {}}};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const HomeCardStyle s = HomeCardStyle::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF cover(0, 0, 94, 94);
        QPainterPath clip;
        if (m_kind == Kind::album)
            clip.addRoundedRect(cover, 8, 8);
        else
            clip.addEllipse(cover);
        QImage image;
        // The image is asked for at 282 px, three times the drawn 94 px, so it stays sharp on
        // screens scaled up to 3. A null image means the default artwork is drawn for now; the
        // callback triggers a new paint, which asks again.
        if (!m_sources.isEmpty())
            image = ArtworkResolver::imageFor(m_sources, QSize(282, 282), this, [this] { update(); });
        p.save();
        p.setClipPath(clip);
        if (!image.isNull())
            p.drawImage(cover, image);
        else if (m_kind == Kind::album)
            LibraryCards::buildDefaultCover(p, text(), cover);
        else
            LibraryCards::buildDefaultAvatar(p, text(), cover);
        if (underMouse() || isDown())
            p.fillRect(cover, QColor(255, 255, 255, 24));
        // Drops the clip path set for the cover. Without this the text below the cover would lie
        // outside the clip and not be painted, and the focus ring would lose its outer half.
        p.restore();
        if (FocusFrame::shows(this)) {
            p.setPen(QPen(s.accent, 2));
            p.setBrush(Qt::NoBrush);
            p.drawPath(clip);
        }
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        if (m_kind == Kind::album) {
            const Qt::Alignment align = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
            p.setFont(HomeCardStyle::font(this, 14));
            p.setPen(s.text);
            const QFontMetrics tm = p.fontMetrics();
            p.drawText(QRect(0, 100, 94, tm.height()), align, tm.elidedText(text(), Qt::ElideRight, 94));
            p.setFont(HomeCardStyle::font(this, 12));
            p.setPen(s.secondaryText);
            // The subtitle starts 2 px below the title's line. With a title line of 18 px it
            // starts at 100 + 18 + 2 = 120 and its 20 px end exactly at the tile's height of 140;
            // a taller font moves it past the lower edge.
            p.drawText(QRect(0, 100 + tm.height() + 2, 94, 20), align, p.fontMetrics().elidedText(m_subtitle, Qt::ElideRight, 94));
        } else {
            p.setFont(HomeCardStyle::font(this, 14));
            p.setPen(s.text);
            p.drawText(QRect(0, 101, 94, 20), Qt::AlignHCenter | Qt::AlignTop, p.fontMetrics().elidedText(text(), Qt::ElideRight, 94));
        }
    }

private:
    Kind m_kind;
    QString m_subtitle;
    QList<ArtworkResolver::Source> m_sources;
};

} // namespace

// ---- Process-wide caches.

HomeScreen::Timings &HomeScreen::timings()
{
    // One instance for the whole process, handed out by reference. A changed value applies from
    // the next resume or the next play request on, since both delays are read at the moment they
    // are used.
    static Timings t;
    return t;
}

// Outlives the pages, so a new home page can show the last summary of a device before its own
// request has answered. Entries have no age limit: they stay until replaced by a newer load or
// dropped by clearHomeSummaryCache. There is no lock, so access has to stay on one thread.
QHash<QString, HomeScreen::CacheEntry> &HomeScreen::_homeSummaryCache()
{
    static QHash<QString, CacheEntry> cache;
    return cache;
}

void HomeScreen::clearHomeSummaryCache()
{
    _homeSummaryCache().clear();
}

bool HomeScreen::hasCachedHomeSummary(const QString &cacheKey)
{
    return _homeSummaryCache().contains(cacheKey);
}

void HomeScreen::registerInShell()
{
    // Hands over a function that makes the page, not a page, so nothing of HomeScreen is created
    // by the registration itself.
    MainTabView::setRootPageBuilder(MainTabView::RootPage::home, [] { return new HomeScreen; });
}

// ---- Rules.

QString HomeScreen::_homeSampleRate(qint64 rate)
{
    // Takes hertz and gives a short number without a unit: 48000 becomes "48", 44100 becomes
    // "44.1" and 800 stays "800". Zero or a negative value means the rate is unknown and gives
    // "--".
    if (rate <= 0)
        return QStringLiteral("--");
    if (rate < 1000)
        return QString::number(rate);
    if (rate % 1000 == 0)
        return QString::number(rate / 1000);
    return QString::number(rate / 1000.0, 'f', 1);
}

// What the device reports as its output wins over the format stored with the song, as the output
// may differ from the file. Both are trimmed and upper-cased, so " flac " is shown as "FLAC"; when
// both are blank the result is "--".
QString HomeScreen::_homeAudioFormat(const QString &outputFormat, const std::optional<MusicModel> &song)
{
    const QString reported = outputFormat.trimmed().toUpper();
    if (!reported.isEmpty())
        return reported;
    const QString own = song ? song->format().value_or(QString()).trimmed().toUpper() : QString();
    return own.isEmpty() ? QStringLiteral("--") : own;
}

// Lets two spellings of one identity give the same key: "Abc1 " and "abc1" both become "abc1". An
// identity made only of blanks becomes empty, which the key builders take as not present.
QString HomeScreen::_normalizedHomeIdentity(const QString &text)
{
    return text.trimmed().toLower();
}

// Names the endpoint a request is sent to, to tell later whether a reply still belongs to the
// connected device. The address comes first, then the serial number, then the name: the address
// "Host-A " with port 8080 gives "endpoint:host-a:8080". The prefixes keep a name from matching an
// equal serial number. Without a usable identity there is no key, and refreshRecentPlayed does not
// start.
std::optional<QString> HomeScreen::_homeSummaryRequestTargetKey(const std::optional<ServiceInfo> &device,
                                                                const std::optional<ServiceCapabilities> &capabilities)
{
    if (!device)
        return std::nullopt;
    const QString address = _normalizedHomeIdentity(device->address);
    if (!address.isEmpty())
        return QStringLiteral("endpoint:") + address + QLatin1Char(':') + QString::number(device->effectivePort());
    QString sn = capabilities && capabilities->sn ? _normalizedHomeIdentity(*capabilities->sn) : QString();
    if (sn.isEmpty())
        sn = _normalizedHomeIdentity(device->sn.value_or(QString()));
    if (!sn.isEmpty())
        return QStringLiteral("sn:") + sn;
    const QString name = _normalizedHomeIdentity(device->name);
    if (!name.isEmpty())
        return QStringLiteral("name:") + name;
    return std::nullopt;
}

// Prefers the serial number to the address, the reverse of the request key. A device that comes
// back under another address thus finds its cached summary again, while a request already running
// to the old address counts as stale. Without a serial number both keys are the same.
std::optional<QString> HomeScreen::_homeSummaryCacheKey(const std::optional<ServiceInfo> &device,
                                                        const std::optional<ServiceCapabilities> &capabilities)
{
    if (!device)
        return std::nullopt;
    // The serial number reported in the capabilities goes first; the one from the device entry is
    // used when that is absent or blank.
    QString sn = capabilities && capabilities->sn ? _normalizedHomeIdentity(*capabilities->sn) : QString();
    if (sn.isEmpty())
        sn = _normalizedHomeIdentity(device->sn.value_or(QString()));
    if (!sn.isEmpty())
        return QStringLiteral("sn:") + sn;
    return _homeSummaryRequestTargetKey(device, capabilities);
}

// The order of the three steps matters. The region filter goes first, so a hidden record is not
// brought to the front. The playing song is moved before the list is cut, so a song beyond the
// limit still gets into the shelf.
QList<RecentPlayedRecord> HomeScreen::_recentPlayedForDisplay(const QList<RecentPlayedRecord> &records, const std::optional<MusicModel> &current,
                                                              bool chinaRegion)
{
    QList<RecentPlayedRecord> shown = RecentPlayedVisibilityFilter::filterByRegion(records, chinaRegion);
    if (current && !current->displayTitle().trimmed().isEmpty()) {
        const QString identity = current->playbackIdentity();
        for (qsizetype i = 0; i < shown.size(); ++i) {
            // Moves the first record that matches and stops. A playing song that is not in the
            // list is not added, and a second record with the same identity stays where it is.
            if (shown.at(i).music.playbackIdentity() == identity) {
                shown.move(i, 0);
                break;
            }
        }
    }
    return shown.mid(0, HomeRecentMusicShelf::kMaxRecords);
}

QList<QMap<QString, QString>> HomeScreen::_homeFavoriteAlbums(const QList<QMap<QString, QString>> &favoriteAlbums,
                                                              const QList<MusicModel> &collected)
{
    // The user's own favourites win as a whole; the two sources are not mixed. Only when that list
    // is empty are albums derived from the collected songs.
    if (!favoriteAlbums.isEmpty())
        return favoriteAlbums.mid(0, 10);
    QList<QMap<QString, QString>> albums;
    QSet<QString> seen;
    for (const MusicModel &song : collected) {
        const QString album = song.album().value_or(QString()).trimmed();
        if (album.isEmpty())
            continue;
        const QString artist = song.artist().value_or(QString()).trimmed();
        // The NUL character keeps the two parts apart. Without a separator, album "AB" by "C" and
        // album "A" by "BC" would give the same key and one of them would be dropped.
        const QString key = album + QChar(u'\0') + artist;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // Builds the same keys a favourite album has, so the tiles and _openFavoriteAlbum need not
        // know the source. The number of songs isn't known from a single collected song, hence
        // "0".
        albums.append({{QStringLiteral("album"), album},
                       {QStringLiteral("artist"), artist},
                       {QStringLiteral("coverArt"), song.coverArt().value_or(QString())},
                       {QStringLiteral("songCount"), QStringLiteral("0")}});
        if (albums.size() == 10)
            break;
    }
    return albums;
}

// Artists from the summary win; the followed names are the fallback. A followed name brings no
// other data, so the remaining fields are filled with an empty string and zero. Either list is cut
// to 10.
QList<RecentlyCollectedArtistItem> HomeScreen::_homeFavoriteArtists(const QList<RecentlyCollectedArtistItem> &summaryArtists,
                                                                    const QStringList &followed)
{
    if (!summaryArtists.isEmpty())
        return summaryArtists.mid(0, 10);
    QList<RecentlyCollectedArtistItem> artists;
    for (const QString &name : followed.mid(0, 10))
        artists.append({name, QString(), 0});
    return artists;
}

// ---- Page.

HomeScreen::HomeScreen(QWidget *parent)
    : QWidget(parent)
    , m_repository(std::make_shared<MusicHomeSummaryRepository>(DeviceScope::of(parent).library()))
{
    setObjectName(QStringLiteral("homeScreen"));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("home-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    m_column = new QWidget;
    m_column->setObjectName(QStringLiteral("home-column"));
    m_column->setAutoFillBackground(false);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setSpacing(0);
    // The scroll area takes ownership of m_column, which is why the column was created without a
    // parent.
    m_scroll->setWidget(m_column);
    // The scroll area fills its widget by default; the page's picture shows through instead.
    m_column->setAutoFillBackground(false);
    m_pull = new PullToRefresh(m_scroll);
    // The indicator is switched off when the coroutine ends, also when it returned early because
    // the device is not connected or another refresh was joined. Passing false lets the sections
    // show their loading state.
    connect(m_pull, &PullToRefresh::refreshRequested, this, [this] {
        QCoro::connect(refreshRecentPlayed(false), this, [this] { m_pull->setRefreshing(false); });
    });
    MainTabView::watchScrollArea(m_scroll);
    // The providers are bound later, in showEvent, so this first build works with the default
    // sections and shortcuts. _bindProviders rebuilds the page once it has found the real ones.
    _rebuildAll();
    // The last row ends at the top of the bottom chrome, also when the chrome changes after
    // the page was laid out.
    ScrollEndInset::follow(this, [this](int) { _layoutColumn(); });
}

HomeScreen::~HomeScreen()
{
    // Set before the request is cancelled: a handler or coroutine that runs as a result finds the
    // flag and returns, and does not build widgets on a page that is going away.
    m_disposed = true;
    _cancelHomeSummaryRequest(QStringLiteral("HomeScreen disposed"));
    // Makes a play request in progress stale. Its generation no longer matches, so the check
    // passed to the confirmation waiter turns false as well.
    ++m_playRequestGeneration;
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
}

// A true result also means that m_deviceProvider is set. _playMusic and _loadMusicLibraryPreview
// rely on this and use the pointer after this check without one of their own.
bool HomeScreen::_isConnected() const
{
    return m_deviceProvider && m_deviceProvider->isHttpMainPathUsable();
}

std::optional<QString> HomeScreen::_requestTargetKey() const
{
    if (!m_deviceProvider)
        return std::nullopt;
    return _homeSummaryRequestTargetKey(m_deviceProvider->currentDevice(), m_deviceProvider->serviceCapabilities());
}

std::optional<QString> HomeScreen::_cacheKey() const
{
    if (!m_deviceProvider)
        return std::nullopt;
    return _homeSummaryCacheKey(m_deviceProvider->currentDevice(), m_deviceProvider->serviceCapabilities());
}

void HomeScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs at each show, because a page can be shown under another scope than before. Providers
    // that are still the same are left connected as they are.
    _bindProviders();
    if (!m_setUp) {
        // Set before the timer fires, so a second show in the meantime does not schedule the
        // set-up twice. The zero timer lets the show event finish first.
        m_setUp = true;
        QTimer::singleShot(0, this, [this] { _firstSetUp(); });
    }
}

void HomeScreen::_firstSetUp()
{
    if (!_isConnected())
        return;
    _applyCachedHomeSummary();
    // m_loadedOnce has just been set by _applyCachedHomeSummary if a cached summary was found. The
    // refresh is then silent and replaces the shown records without a spinner; with nothing cached
    // it is a loud one.
    QCoro::connect(refreshRecentPlayed(m_loadedOnce), this, [] {});
}

void HomeScreen::paintEvent(QPaintEvent *)
{
    // The theme's picture, full-bleed behind the content column.
    QPainter painter(this);
    paintHomeBackground(painter, this);
}

void HomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_scroll->setGeometry(rect());
    _layoutColumn();
}

void HomeScreen::_layoutColumn()
{
    // The shelves widen with the window up to 1200 px; everything else stays in the content
    // column, at most 720 px wide, centred in the window.
    const int w = std::min(width(), kMaxWideColumn);
    // For a window 1400 px wide and the limits of 1200 and 720, w is 1200, side is 100 and narrow
    // is 720 - 31 = 689. For 375 px, side is 0 and narrow is 344.
    const int side = (width() - w) / 2;
    const int bottom = ScrollEndInset::of(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The leading margin is 20 and the trailing one 11, swapped for right-to-left. Their sum is
    // the 31 subtracted for narrow here and in _buildFeatureBlock, so a change to the margins has
    // to reach those places too.
    m_columnLayout->setContentsMargins(side + (rtl ? 11 : 20), 12, side + (rtl ? 20 : 11), bottom);
    const int narrow = std::min(w, kMaxColumn) - 31;
    for (const QPointer<QWidget> &widget : std::as_const(m_narrow)) {
        if (!widget)
            continue;
        // Setting the width only when it differs avoids asking for another layout pass on each
        // resize beyond the column's limit, where narrow no longer changes.
        if (widget->width() != narrow)
            widget->setFixedWidth(narrow);
        // Also for a widget kept across a rebuild, which comes back into the layout unaligned.
        m_columnLayout->setAlignment(widget, Qt::AlignHCenter);
    }
}

void HomeScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // _rebuildAll deletes child widgets that Qt may still be about to notify of the same change.
    // Waiting for the next turn lets that delivery finish.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        QTimer::singleShot(0, this, [this] { _rebuildAll(); });
}

void HomeScreen::_bindProviders()
{
    if (!m_coversPrecached)
        m_coversPrecached = true;
    // Replaces the provider in a slot and moves the connections along: the old one is cut off
    // first, so it can't trigger rebuilds any more. The result tells whether the provider changed,
    // so that one rebuild can follow after several replacements. A provider that is no longer
    // found leaves the slot null, and that counts as a change too.
    auto follow = [this](auto &slot, auto *found, auto connectFn) {
        if (slot == found)
            return false;
        if (slot)
            disconnect(slot, nullptr, this, nullptr);
        slot = found;
        if (found)
            connectFn(found);
        return true;
    };
    // Bound before the others because the region is worked out from it directly below.
    follow(m_settingsProvider, AppScope::find<DeviceSettingsProvider>(this), [this](DeviceSettingsProvider *p) {
        connect(p, &DeviceSettingsProvider::changed, this, &HomeScreen::_handleDeviceSettingsChanged);
    });
    const std::optional<bool> region = _isChinaMusicRegion();
    // Only a switch between two known regions counts. Going from unknown to known, as on the first
    // show, does not cancel a request or start another one.
    const bool regionChanged = m_chinaRegion && region && *m_chinaRegion != *region;
    m_chinaRegion = region;
    MdnsDeviceProvider *mdns = AppScope::find<MdnsDeviceProvider>(this);
    if (mdns != m_deviceProvider) {
        if (m_deviceProvider)
            disconnect(m_deviceProvider, nullptr, this, nullptr);
        m_deviceProvider = mdns;
        // Takes the state of the new provider as the starting point. With the values of the old
        // one, the next change signal could look like a new connection or another device and clear
        // the shown summary.
        m_wasConnected = _isConnected();
        m_storedKey = _requestTargetKey();
        // The availability checks go through the device provider, so the filter is made anew with
        // it. A refresh already running keeps the old filter alive through its own shared pointer.
        m_filter = std::make_shared<RecentPlayedVisibilityFilter>(std::make_shared<DeviceFavoriteAvailabilityService>(mdns));
        if (mdns)
            connect(mdns, &MdnsDeviceProvider::changed, this, &HomeScreen::_handleDeviceConnectionChange);
    }
    bool rebuild = false;
    // The operator |= evaluates its right side in any case. Written as rebuild || follow(...), the
    // first change found would skip binding the providers after it.
    rebuild |= follow(m_musicProvider, AppScope::find<MusicProvider>(this), [this](MusicProvider *p) {
        connect(p, &MusicProvider::changed, this, &HomeScreen::_handleMusicChanged);
    });
    rebuild |= follow(m_favoriteProvider, AppScope::find<FavoriteProvider>(this), [this](FavoriteProvider *p) {
        connect(p, &FavoriteProvider::changed, this, [this] { _rebuildSections({HomeSectionId::albums, HomeSectionId::artists}); });
    });
    rebuild |= follow(m_sectionsProvider, AppScope::find<HomeSectionsProvider>(this), [this](HomeSectionsProvider *p) {
        connect(p, &HomeSectionsProvider::changed, this, &HomeScreen::_rebuildAll);
    });
    rebuild |= follow(m_shortcutsProvider, AppScope::find<HomeShortcutsProvider>(this), [this](HomeShortcutsProvider *p) {
        connect(p, &HomeShortcutsProvider::changed, this, [this] { _rebuildSection(HomeSectionId::shortcuts); });
    });
    rebuild |= follow(m_quickAppsProvider, AppScope::find<QuickAppsProvider>(this), [this](QuickAppsProvider *p) {
        connect(p, &QuickAppsProvider::changed, this, [this] { _rebuildSection(HomeSectionId::apps); });
    });
    rebuild |= follow(m_themeProvider, AppScope::find<ThemeProvider>(this), [this](ThemeProvider *p) {
        connect(p, &ThemeProvider::changed, this, &HomeScreen::_rebuildAll);
    });
    // Nothing on the page is drawn from the lifecycle source, so a new one does not ask for a
    // rebuild.
    follow(m_lifecycle, AppScope::find<LifecycleSource>(this), [this](LifecycleSource *p) {
        connect(p, &LifecycleSource::stateChanged, this, &HomeScreen::_handleLifecycle);
    });
    if (rebuild)
        _rebuildAll();
    if (regionChanged)
        _refreshRecentPlayedAfterRegionChange();
}

// Three answers: inside the region, outside it, or not known because there is no settings provider
// or the time zone gives no answer. The loading code treats unknown like outside through
// value_or(false).
std::optional<bool> HomeScreen::_isChinaMusicRegion() const
{
    if (!m_settingsProvider)
        return std::nullopt;
    return StreamingAppRegionPolicy::isGreaterChinaTimeZone(m_settingsProvider->deviceTimeZone(), m_settingsProvider->deviceTimeZoneId());
}

void HomeScreen::_handleDeviceSettingsChanged()
{
    if (m_disposed)
        return;
    // Comes before the region check, because the route indicator follows the audio output, which
    // can change while the region stays the same.
    _updateStrip();
    const std::optional<bool> region = _isChinaMusicRegion();
    if (region == m_chinaRegion)
        return;
    m_chinaRegion = region;
    // Filters the records already loaded by the new region at once; the refresh started below then
    // brings a list that was also checked for availability.
    _rebuildSection(HomeSectionId::recent);
    if (m_deviceProvider)
        _refreshRecentPlayedAfterRegionChange();
}

void HomeScreen::_refreshRecentPlayedAfterRegionChange()
{
    if (m_filter)
        m_filter->reset();
    // The running refresh captured the old region when it started. If it were left in place, the
    // refresh below would join it and show records filtered for the wrong region.
    _cancelHomeSummaryRequest(QStringLiteral("首页最近播放区域可见性已更新"));
    QTimer::singleShot(0, this, [this] {
        // Checked when the timer fires and not when it is set, as the page may have been hidden or
        // the device lost in between.
        if (m_visible && _isConnected())
            QCoro::connect(refreshRecentPlayed(true), this, [] {});
    });
}

void HomeScreen::_handleDeviceConnectionChange()
{
    if (m_disposed)
        return;
    const bool connected = _isConnected();
    const std::optional<QString> key = _requestTargetKey();
    // While disconnected the target can't count as changed. A lost connection takes the second
    // branch below, and a return is caught by m_wasConnected even if the key is the same.
    const bool targetChanged = connected && key != m_storedKey;
    if (connected && (!m_wasConnected || targetChanged)) {
        // A device can be swapped without a disconnect in between. The request to the old one is
        // given up first, so that the refresh below starts anew and does not join it.
        if (targetChanged)
            _cancelHomeSummaryRequest(QStringLiteral("connected device changed"));
        m_wasConnected = connected;
        m_storedKey = key;
        // Either the summary cached for this device is shown, or the sections are emptied and set
        // to loading. In both cases the songs of the previous device leave the page before the new
        // reply arrives.
        if (!_applyCachedHomeSummary())
            _clearHomeSummaryForDeviceChange();
        if (m_visible)
            QCoro::connect(refreshRecentPlayed(false), this, [] {});
    } else if (!connected && m_wasConnected) {
        _cancelHomeSummaryRequest(QStringLiteral("device disconnected"));
        // Only the library card is reset on a disconnect, since its play button needs the device.
        // The recent records, albums and artists stay on the page until another device replaces
        // them.
        m_libraryPreview.reset();
        m_playAllBusy = false;
        _rebuildSection(HomeSectionId::shortcuts);
    }
    // Stored also when no branch applied, so the next signal is compared with the latest state and
    // not with the last one that caused an action.
    m_wasConnected = connected;
    m_storedKey = key;
}

void HomeScreen::_handleMusicChanged()
{
    if (m_disposed)
        return;
    _updateStrip();
    // The recent shelf follows the playing pair only, not every progress tick.
    QString pair;
    if (m_musicProvider) {
        if (const auto &song = m_musicProvider->currentMusic())
            pair = song->playbackIdentity();
        // The control characters mark where each field ends, so text moving from one field to the
        // next still changes the string. Title "A" with artist "BC" and title "AB" with artist "C"
        // give different values.
        pair += QChar(u'\u0001');
        if (const auto &info = m_musicProvider->thirdPartyMusicInfo())
            pair += info->title.value_or(QString()) + QChar(u'\u0002') + info->artist.value_or(QString()) + QChar(u'\u0002')
                    + info->source.value_or(QString());
    }
    // Most progress ticks end here. Without this check the shelf would be torn down and built
    // again at each tick, taking hover, focus and scroll position with it.
    if (pair == m_playingPair)
        return;
    m_playingPair = pair;
    _rebuildSection(HomeSectionId::recent);
}

void HomeScreen::_handleLifecycle(AppLifecycleState state)
{
    if (state == AppLifecycleState::resumed) {
        // Each change of state raises the counter, so a timer from an earlier resume finds itself
        // outdated. If resume takes 5, going to the background 6 and the next resume 7, the timer
        // that holds 5 does nothing and just one refresh runs.
        const int generation = ++m_resumeGeneration;
        QTimer::singleShot(timings().resumeDelay, this, [this, generation] {
            if (generation == m_resumeGeneration && m_visible && _isConnected())
                QCoro::connect(refreshRecentPlayed(true), this, [] {});
        });
        return;
    }
    ++m_resumeGeneration;
    _cancelHomeSummaryRequest(QStringLiteral("app moved to background"));
}

void HomeScreen::handleBecameVisible()
{
    // Has to come first: refreshRecentPlayed returns at once while m_visible is false.
    m_visible = true;
    // Looks for installed apps again each time the page appears, unless a load is already running.
    if (m_quickAppsProvider && !m_quickAppsProvider->isLoading())
        QCoro::connect(m_quickAppsProvider->refreshInstalledApps(), this, [] {});
    QCoro::connect(refreshRecentPlayed(true), this, [] {});
}

void HomeScreen::handleBecameHidden()
{
    // Cleared before the cancel, so a coroutine that resumes because of it already fails
    // _isCurrentHomeRequest.
    m_visible = false;
    _cancelHomeSummaryRequest(QStringLiteral("home hidden"));
}

// ---- Summary.

QCoro::Task<> HomeScreen::refreshRecentPlayed(bool silent)
{
    if (!m_visible)
        co_return;
    if (m_refreshFlight) {
        // A second call joins the first, whatever its silent flag.
        std::shared_ptr<AsyncOnce> flight = m_refreshFlight;
        // The local shared pointer keeps the flight alive while this call waits on it, even if
        // _cancelHomeSummaryRequest drops the member in the meantime. The body passed here is
        // empty, since the work belongs to the call that started the flight.
        co_await flight->run([]() -> QCoro::Task<> { co_return; });
        co_return;
    }
    // The page can be told that it is visible before its first show event has bound the providers.
    if (!m_deviceProvider)
        _bindProviders();
    const std::optional<QString> key = _requestTargetKey();
    if (!_isConnected() || !key)
        co_return;
    // Starts a new generation with its own token. Both travel with the request and are compared
    // with the loader's current state after each wait.
    const PagedLoader::Request request = m_summaryLoad.startFirst();
    const int generation = request.generation;
    const CancelToken token = request.token;
    auto flight = std::make_shared<AsyncOnce>();
    // Stored before the work starts, so a call that comes in while it runs finds the flight and
    // joins it.
    m_refreshFlight = flight;
    QPointer<HomeScreen> self(this);
    const QString target = *key;
    // Tasks are made first and awaited by name: no argument temporaries live across an await.
    QCoro::Task<> running = flight->run([self, token, target, generation, silent] { return _runHomeRefresh(self, token, target, generation, silent); });
    co_await std::move(running);
    // The page may have been destroyed during the wait, so from here on members are reached
    // through self only after this check.
    if (!self)
        co_return;
    // The flight may have been cancelled and replaced by a newer one meanwhile. Resetting without
    // the comparison would drop the newer flight, and a further call would start a second request
    // beside it.
    if (self->m_refreshFlight == flight)
        self->m_refreshFlight.reset();
    self->m_summaryLoad.release(request);
}

// Takes its arguments by value, so the coroutine frame owns copies that last through the await.
// References could point into the caller's frame after it is gone. The page is passed as a
// QPointer for the same reason.
QCoro::Task<> HomeScreen::_runHomeRefresh(QPointer<HomeScreen> self, CancelToken token, QString key, int generation, bool silent)
{
    if (self) {
        QCoro::Task<> refresh = self->_performHomeRefresh(token, key, generation, silent);
        co_await std::move(refresh);
    }
}

// Tells whether a reply may still change the page. The device key is worked out anew each time, so
// a swapped device is noticed even before its change signal has been handled. Hiding,
// disconnecting, cancelling or starting a newer request also makes the answer false.
bool HomeScreen::_isCurrentHomeRequest(int generation, const CancelToken &token, const QString &key) const
{
    return !m_disposed && m_visible && _isConnected() && _requestTargetKey() == key && m_summaryLoad.hasActiveRequest()
           && !m_summaryLoad.isStale(PagedLoader::Request{generation, token});
}

QCoro::Task<> HomeScreen::_performHomeRefresh(CancelToken token, QString key, int generation, bool silent)
{
    QPointer<HomeScreen> self(this);
    if (!_isConnected() || !m_visible)
        co_return;
    const bool cacheApplied = _applyCachedHomeSummary();
    // The spinner state is set only for a loud refresh with nothing cached. A silent one, or one
    // with a cached summary on screen, keeps the present content until the reply replaces it.
    if (!silent && !cacheApplied) {
        m_recentLoading = m_collectedLoading = m_artistsLoading = true;
        m_recentError.reset();
        _rebuildSections({HomeSectionId::recent, HomeSectionId::albums, HomeSectionId::artists});
    }
    // QCoro tasks start running when they are created, so the favourites and the library preview
    // load side by side with the summary requested below.
    QCoro::Task<> favorites = _refreshLocalFavorites();
    QCoro::Task<> preview = _loadMusicLibraryPreview();
    const std::optional<ServiceCapabilities> capabilities = m_deviceProvider ? m_deviceProvider->serviceCapabilities() : std::nullopt;
    // Held by the request, so a page that goes meanwhile leaves the repository to finish.
    std::shared_ptr<MusicHomeSummaryRepository> repository = m_repository;
    std::shared_ptr<RecentPlayedVisibilityFilter> filter = m_filter;
    // Fixed for the whole request, so all records of one reply are filtered by the same region. A
    // change of region meanwhile cancels this request and starts another.
    const bool china = m_chinaRegion.value_or(false);
    QString failure;
    bool cancelled = false;
    try {
        QCoro::Task<MusicHomeSummary> loading = repository->load(token, capabilities);
        MusicHomeSummary summary = co_await std::move(loading);
        if (self && self->_isCurrentHomeRequest(generation, token, key)) {
            QList<RecentPlayedRecord> visible;
            if (filter) {
                // Forgets the availability found earlier, so a loaded summary is checked against
                // the present state of the device.
                filter->reset();
                QCoro::Task<QList<RecentPlayedRecord>> filtering = filter->filterRecords(summary.recentPlayed, china);
                visible = co_await std::move(filtering);
            } else {
                visible = RecentPlayedVisibilityFilter::filterByRegion(summary.recentPlayed, china);
            }
            // The filter has waited too, so the first check no longer proves anything: the page
            // may be hidden, gone or on another device by now.
            if (self && self->_isCurrentHomeRequest(generation, token, key)) {
                // The summary is cached unfiltered, while the page gets the filtered list.
                // _applyCachedHomeSummary filters when it reads, so an entry stays usable after
                // the region has changed.
                if (const std::optional<QString> cacheKey = self->_cacheKey())
                    _homeSummaryCache().insert(*cacheKey, {summary, QDateTime::currentDateTime()});
                self->m_recentRecords = visible;
                self->m_collected = summary.recentCollected;
                self->m_summaryArtists = summary.favoriteArtists;
                self->m_recentLoading = self->m_collectedLoading = self->m_artistsLoading = false;
                self->m_recentError.reset();
                self->m_loadedOnce = true;
                self->_rebuildSections({HomeSectionId::recent, HomeSectionId::albums, HomeSectionId::artists});
                log(QStringLiteral("HomeScreen: 首页摘要加载完成，最近播放=") + QString::number(summary.recentPlayed.size())
                    + QStringLiteral("，最近收藏=") + QString::number(summary.recentCollected.size()) + QStringLiteral("，收藏艺人=")
                    + QString::number(summary.favoriteArtists.size()) + QStringLiteral("，legacyFallback=")
                    + (summary.legacyFallback ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral("，providerElapsedMs=")
                    + (summary.providerElapsedMs ? QString::number(*summary.providerElapsedMs) : QStringLiteral("null")));
            }
        }
    } catch (const std::exception &error) {
        // A cancelled request is logged and leaves the page as it is; whatever cancelled it takes
        // care of the page's state. Other errors go on to _handleHomeSummaryFailure.
        cancelled = isCancellation(error, token);
        failure = errorText(error);
    }
    if (cancelled)
        log(QStringLiteral("HomeScreen: 首页摘要请求已取消"));
    else if (!failure.isEmpty() && self)
        self->_handleHomeSummaryFailure(failure, cacheApplied, generation, token, key);
    // Awaited also after a failed or cancelled summary, so the refresh, and with it the pull
    // indicator, ends when the two side loads have ended as well.
    co_await std::move(favorites);
    co_await std::move(preview);
}

void HomeScreen::_handleHomeSummaryFailure(const QString &error, bool cacheApplied, int generation, const CancelToken &token,
                                           const QString &key)
{
    if (!_isCurrentHomeRequest(generation, token, key))
        return;
    log(QStringLiteral("HomeScreen: 首页摘要加载失败: ") + error);
    m_recentLoading = m_collectedLoading = m_artistsLoading = false;
    // The error card is kept for a page with nothing to show. If a cached summary was applied or
    // older records are still there, they stay and the failure goes only to the log.
    if (!cacheApplied && m_recentRecords.isEmpty())
        m_recentError = S::of(this).loadRecentPlayedFailed(localizeHardcodedUiText(error));
    // A failure counts as a finished first load too. _buildRecent stops showing its spinner from
    // here on and picks the error card, the records or the empty shelf.
    m_loadedOnce = true;
    _rebuildSections({HomeSectionId::recent, HomeSectionId::albums, HomeSectionId::artists});
}

// Returns true only if a cached summary was put on the page. Callers use that to choose between a
// silent and a loud refresh, and to decide whether the old device's data has to be cleared.
bool HomeScreen::_applyCachedHomeSummary()
{
    const std::optional<QString> key = _cacheKey();
    if (!key)
        return false;
    const auto entry = _homeSummaryCache().constFind(*key);
    if (entry == _homeSummaryCache().constEnd())
        return false;
    const bool china = m_chinaRegion.value_or(false);
    // This variant answers at once from availability already known, so no await is needed and the
    // page can be filled in the same turn. Without a filter the region alone decides.
    m_recentRecords = m_filter ? m_filter->filterUsingCachedAvailability(entry->summary.recentPlayed, china)
                               : RecentPlayedVisibilityFilter::filterByRegion(entry->summary.recentPlayed, china);
    m_collected = entry->summary.recentCollected;
    m_summaryArtists = entry->summary.favoriteArtists;
    m_recentLoading = m_collectedLoading = m_artistsLoading = false;
    m_recentError.reset();
    m_loadedOnce = true;
    _rebuildSections({HomeSectionId::recent, HomeSectionId::albums, HomeSectionId::artists});
    // The age is written to the log only; an old entry is shown like a fresh one until the refresh
    // replaces it.
    log(QStringLiteral("HomeScreen: 使用设备级首页摘要缓存，age=") + QString::number(entry->arrived.secsTo(QDateTime::currentDateTime()))
        + QStringLiteral("s"));
    return true;
}

void HomeScreen::_clearHomeSummaryForDeviceChange()
{
    m_recentRecords.clear();
    m_collected.clear();
    m_summaryArtists.clear();
    // Together with m_loadedOnce = false below, this makes the three shelves show spinners for the
    // new device and not their empty texts, which would claim that it has no music.
    m_recentLoading = m_collectedLoading = m_artistsLoading = true;
    m_recentError.reset();
    m_loadedOnce = false;
    _rebuildSections({HomeSectionId::recent, HomeSectionId::albums, HomeSectionId::artists});
}

void HomeScreen::_cancelHomeSummaryRequest(const QString &reason)
{
    // Dropped even if there is no active request to cancel. A refresh started next must not join a
    // flight whose result would be thrown away.
    m_refreshFlight.reset();
    if (m_summaryLoad.cancel(reason))
        log(QStringLiteral("HomeScreen: 取消首页摘要请求: ") + reason);
}

QCoro::Task<> HomeScreen::_loadMusicLibraryPreview()
{
    QPointer<HomeScreen> self(this);
    if (!_isConnected())
        co_return;
    // Remembered to recognise the device after the waits. A reply that comes in after a switch to
    // a device with another name is dropped, so its song can't land on the wrong library card.
    const QString name = m_deviceProvider->currentDevice()->name.trimmed();
    if (name.isEmpty())
        co_return;
    const QString sn = PreferencesUtils::instance().getDeviceSn().value_or(QString());
    // The first song of the list cached for this device fills the card while the request below is
    // still running.
    if (!sn.isEmpty())
        if (const std::optional<QList<MusicModel>> cached = MusicRepository::instance().firstScreenSongs(sn)) {
            m_libraryPreview = cached->first();
            _rebuildSection(HomeSectionId::shortcuts);
        }
    try {
        MusicRepository &repository = MusicRepository::instance();
        co_await repository.initialize();
        QCoro::Task<MusicResponse> listing = repository.getMusicList(0, 1, QStringLiteral("NAME_ASC"));
        const MusicResponse reply = co_await std::move(listing);
        if (!self || !self->m_deviceProvider || !self->m_deviceProvider->currentDevice()
            || self->m_deviceProvider->currentDevice()->name.trimmed() != name)
            co_return;
        // An empty library clears the preview, and the card's play button then opens the music
        // page. A reply with another code is logged and keeps the present preview.
        if (reply.code == 1) {
            self->m_libraryPreview = reply.data.isEmpty() ? std::nullopt : std::optional<MusicModel>(reply.data.first());
            self->_rebuildSection(HomeSectionId::shortcuts);
        } else {
            log(QStringLiteral("HomeScreen: 音乐库预览加载失败: ") + reply.message);
        }
    } catch (const std::exception &error) {
        log(QStringLiteral("HomeScreen: 音乐库预览加载异常: ") + errorText(error));
    }
}

QCoro::Task<> HomeScreen::_refreshLocalFavorites()
{
    QPointer<FavoriteProvider> favorites = m_favoriteProvider;
    if (!favorites || !_isConnected())
        co_return;
    const QString sn = PreferencesUtils::instance().getDeviceSn().value_or(QString());
    // All three loads are under way before the first is awaited, so they take about as long as the
    // slowest one. Their results are not returned here: they reach the page through
    // FavoriteProvider::changed, which rebuilds the albums and artists.
    QCoro::Task<> songs = favorites->loadFavoriteSongs(sn);
    QCoro::Task<> artists = favorites->loadFavoriteArtists(sn);
    QCoro::Task<> albums = favorites->loadFavoriteAlbums(sn);
    try {
        co_await std::move(songs);
        co_await std::move(artists);
        co_await std::move(albums);
    } catch (const std::exception &error) {
        // An error in one load ends the waiting for those after it and is only logged, so it does
        // not disturb the summary refresh that awaits this task.
        log(QStringLiteral("HomeScreen: 本地收藏摘要刷新失败: ") + errorText(error));
    }
}

// ---- Actions.

bool HomeScreen::_isCurrentRecentPlayedPlayRequest(int generation) const
{
    return !m_disposed && generation == m_playRequestGeneration;
}

// The record is taken by value, because it is used after an await, when the shelf that held it may
// have been rebuilt.
QCoro::Task<> HomeScreen::_playMusic(RecentPlayedRecord record)
{
    QPointer<HomeScreen> self(this);
    // A newer tap makes the earlier request stale: with generation 4 running, a second tap sets 5,
    // and the first one then neither updates the player state nor clears the mark of the second.
    const int generation = ++m_playRequestGeneration;
    if (!_isConnected() || m_deviceProvider->currentDevice()->name.trimmed().isEmpty())
        co_return;
    const QString path = record.music.path().trimmed();
    if (path.isEmpty())
        co_return;
    const QString identity = record.music.playbackIdentity();
    // Marks the tapped tile as pending. The rebuild is needed because the shelf captures this
    // value when it is built.
    m_pendingPlayIdentity = identity;
    _rebuildSection(HomeSectionId::recent);
    QPointer<MdnsDeviceProvider> mdns = m_deviceProvider;
    QPointer<MusicProvider> music = m_musicProvider;
    const std::chrono::milliseconds confirmTimeout = timings().playConfirmTimeout;
    try {
        PreferencesUtils::instance().init();
        if (self && self->_isCurrentRecentPlayedPlayRequest(generation)) {
            PreferencesUtils::instance().savePlayType(QStringLiteral("single"));
            if (mdns && self && self->_isCurrentRecentPlayedPlayRequest(generation)) {
                QCoro::Task<MdnsDeviceProvider::RecentPlayedPlaybackResult> playing =
                    mdns->playbackCommands().playRecentPlayedMusic(path, record.recordId, record.music.trackId());
                const MdnsDeviceProvider::RecentPlayedPlaybackResult result = co_await std::move(playing);
                if (self && self->_isCurrentRecentPlayedPlayRequest(generation) && result.success) {
                    const RecentMusicSourceIdentity origin = RecentMusicSourceResolver::resolve(record.music);
                    // For these origins the music provider is told directly what is playing. For
                    // the others the player has to report the track itself, so the code waits
                    // until the third-party info matches or the time runs out.
                    if (origin.origin() == RecentMusicOrigin::local || origin.origin() == RecentMusicOrigin::unsupported) {
                        if (music) {
                            music->setCurrentPlayingMusic(record.music);
                            music->setPlayingState(true);
                        }
                    } else {
                        QCoro::Task<bool> confirming = PlaybackConfirmationWaiter::wait(
                            [self, generation] { return self && self->_isCurrentRecentPlayedPlayRequest(generation); },
                            [music, origin] { return music && origin.matchesThirdParty(music->thirdPartyMusicInfo().get()); }, music,
                            confirmTimeout);
                        co_await std::move(confirming);
                    }
                }
            }
        }
    } catch (const std::exception &error) {
        log(QStringLiteral("HomeScreen: 播放最近播放失败: ") + errorText(error));
    }
    // Reached after success, failure and timeout alike, so the pending mark does not stay on the
    // tile. The generation and identity checks keep an older request from removing the mark of a
    // newer tap.
    if (self && self->_isCurrentRecentPlayedPlayRequest(generation) && self->m_pendingPlayIdentity == identity) {
        self->m_pendingPlayIdentity.clear();
        self->_rebuildSection(HomeSectionId::recent);
    }
}

QCoro::Task<> HomeScreen::_playAllMusicLibrary()
{
    QPointer<HomeScreen> self(this);
    if (m_playAllBusy || !m_libraryPreview || !_isConnected())
        co_return;
    // A copy, because a refresh can replace or clear m_libraryPreview while the command is on its
    // way. The song reported as playing is then still the one that was sent.
    const MusicModel song = *m_libraryPreview;
    // Blocks a second tap until the answer is in; the rebuild hands the busy state to the card. A
    // disconnect clears the flag too.
    m_playAllBusy = true;
    _rebuildSection(HomeSectionId::shortcuts);
    QPointer<MdnsDeviceProvider> mdns = m_deviceProvider;
    QPointer<MusicProvider> music = m_musicProvider;
    bool ok = false;
    try {
        PreferencesUtils::instance().savePlayType(QStringLiteral("single"));
        MdnsDeviceProvider::PlayAllOptions options;
        options.musicPath = song.path();
        options.trackId = song.trackId();
        // Uses the name when the title is absent or empty, so the command does not go out with an
        // empty title.
        const QString title = song.title().value_or(QString()).isEmpty() ? song.name() : *song.title();
        if (mdns) {
            QCoro::Task<bool> sending = mdns->playbackCommands().sendPlayMusicAllViaWebSocket(title, QStringLiteral("single"), options);
            ok = co_await std::move(sending);
        }
    } catch (const std::exception &error) {
        log(QStringLiteral("HomeScreen: 播放全部失败: ") + errorText(error));
    }
    if (!self)
        co_return;
    if (ok && music) {
        // Set only after the device has accepted the command. A failed start leaves the shown song
        // and its playing state unchanged.
        music->setCurrentPlayingMusic(song);
        music->setPlayingState(true);
    }
    self->m_playAllBusy = false;
    self->_rebuildSection(HomeSectionId::shortcuts);
}

QCoro::Task<> HomeScreen::_handlePlayerDisplaySelection(DevicePlayerDisplayMode mode)
{
    QPointer<HomeScreen> self(this);
    const S &s = S::of(this);
    // Either way to the device is enough: the HTTP path or an open WebSocket. The message about a
    // lost device appears only when both are down.
    if (!_isConnected() && !(m_deviceProvider && m_deviceProvider->realtime().isWebSocketConnected())) {
        ToastUtils::show(this, s.deviceNotConnectedPleaseConnect());
        co_return;
    }
    QPointer<MdnsDeviceProvider> mdns = m_deviceProvider;
    bool ok = false;
    try {
        if (mdns)
            ok = co_await mdns->remoteCommands().showDevicePlayerDisplay(mode);
    } catch (const std::exception &error) {
        log(QStringLiteral("HomeScreen: 切换设备显示失败: ") + errorText(error));
    }
    if (!self)
        co_return;
    // The texts are looked up again and not taken from s, as the language may have changed during
    // the await.
    const S &now = S::of(self.data());
    ToastUtils::show(self.data(), ok ? PlayerDisplayControlsSheet::nowShowingText(now, mode) : now.operationFailedRetry());
}

void HomeScreen::_openFavoriteAlbum(const QString &album, const QString &artist, const QString &coverArt, const QString &songCount)
{
    if (album.isEmpty())
        return;
    AlbumSongsScreen::Params params;
    params.album = album;
    params.artist = artist;
    params.deviceSn = PreferencesUtils::instance().getDeviceSn();
    if (!coverArt.isEmpty())
        params.coverArt = coverArt;
    params.dataSource = AlbumDataSource::local;
    bool ok = false;
    // The count arrives as text: "12" gives 12, while an empty or non-numeric value gives 0.
    const qint64 count = songCount.toLongLong(&ok);
    params.songCount = ok ? count : 0;
    AlbumSongsScreen::open(this, params);
}

void HomeScreen::_openFavoriteArtist(const RecentlyCollectedArtistItem &artist)
{
    const QString name = artist.displayArtist().trimmed();
    if (name.isEmpty())
        return;
    ArtistDetailScreen::Params params;
    params.artistName = name;
    params.dataSource = ArtistDataSource::collectApi;
    ArtistDetailScreen::open(this, params);
}

void HomeScreen::_openQuickApp(const QuickAppOption &option)
{
    // Three streaming services have pages of their own here and return early. A streaming app with
    // another name falls through and is opened by screen mirroring, like an app of any other
    // category.
    if (option.category() == QuickAppCategory::streaming) {
        const QString name = option.canonicalName();
        if (name == QLatin1String("applemusic")) {
            AppleMusicPage::open(this);
            return;
        }
        if (name == QStringLiteral("网易云音乐")) {
            NetEaseMusicPage::open(this);
            return;
        }
        if (name == QLatin1String("kugou_hifi")) {
            QCoro::connect(_openQuickKugouMusic(), this, [] {});
            return;
        }
    }
    const QString language = ActiveLocale::instance().languageCode();
    log(QStringLiteral("[HomeQuickApps] 启动设备应用并进入同屏: ") + option.appName() + QStringLiteral(" (")
        + quickAppCategoryWireName(option.category()) + QStringLiteral(")"));
    _startScreenMirroring(option.appName(), option.displayName(language));
}

QCoro::Task<> HomeScreen::_openQuickKugouMusic()
{
    QPointer<HomeScreen> self(this);
    if (!_isConnected())
        co_return;
    // A local of the coroutine, so it lives in the frame and stays valid through the await on it.
    KugouAuthService auth;
    const bool signedIn = co_await auth.isLoggedIn();
    if (!self)
        co_return;
    if (signedIn) {
        KugouMusicPage::open(self.data());
        co_return;
    }
    QCoro::Task<bool> login = KugouLoginPage::open(self.data());
    const bool result = co_await std::move(login);
    // Opens the music page only after a successful login; a login that was given up leaves the
    // user on the home page.
    if (self && result)
        KugouMusicPage::open(self.data());
}

void HomeScreen::_startScreenMirroring(const QString &appName, const QString &displayName)
{
    if (!appName.isEmpty()) {
        // A quick-app tile: the player launches the app first, then its screen opens here.
        runDetached(ScreenMirroringManager::instance().startScreenMirroring(
                        this, appName, displayName.isEmpty() ? std::nullopt : std::optional<QString>(displayName)),
                    QStringLiteral("HomeScreen screen mirroring"));
        return;
    }
    // Without a registered hook the fixed unavailable text serves as the error, so the tap still
    // gets an answer. No error means that mirroring has started, and nothing more is shown.
    const std::optional<QString> error = DeviceScreenHooks::startScreenMirroring() ? DeviceScreenHooks::startScreenMirroring()(this)
                                                                                   : std::optional<QString>(DeviceScreenHooks::kMirroringUnavailable);
    if (!error)
        return;
    log(QStringLiteral("直接同屏启动失败: ") + *error);
    ToastUtils::show(this, S::of(this).toastScreenMirroringFailed(localizeHardcodedUiText(*error)));
}

void HomeScreen::_openShortcut(int shortcutId)
{
    switch (HomeShortcutId(shortcutId)) {
    case HomeShortcutId::favorite: UnifiedFavoritesScreen::open(this); break;
    case HomeShortcutId::playlist: MyPlaylistScreen::open(this); break;
    case HomeShortcutId::files: FileStorageListScreen::open(this); break;
    case HomeShortcutId::screenMirroring: _startScreenMirroring(QString(), QString()); break;
    case HomeShortcutId::roomCalibration: QCoro::connect(SoundOptimizationScreen::openIfSupported(this), this, [] {}); break;
    case HomeShortcutId::playbackDisplay: {
        // The sheet calls back later, when the page may be gone. The QPointer turns such a choice
        // into a no-op.
        QPointer<HomeScreen> self(this);
        PlayerDisplayControlsSheet::show(this, [self](DevicePlayerDisplayMode mode) {
            if (self)
                QCoro::connect(self->_handlePlayerDisplaySelection(mode), self.data(), [] {});
        });
        break;
    }
    case HomeShortcutId::remote: PlayerNavigator::openFullscreenPlayer(this); break;
    }
}

// ---- Building.

QList<RecentPlayedRecord> HomeScreen::recentForDisplay() const
{
    // m_recentRecords itself stays in the loaded order. The playing song is moved to the front of
    // a copy, so when the song changes, the earlier one goes back to its place.
    return _recentPlayedForDisplay(m_recentRecords, m_musicProvider ? m_musicProvider->currentMusic() : std::nullopt, inChinaRegion());
}

QList<QMap<QString, QString>> HomeScreen::favoriteAlbums() const
{
    return _homeFavoriteAlbums(m_favoriteProvider ? m_favoriteProvider->favoriteAlbums() : QList<QMap<QString, QString>>(), m_collected);
}

QList<RecentlyCollectedArtistItem> HomeScreen::favoriteArtists() const
{
    return _homeFavoriteArtists(m_summaryArtists, m_favoriteProvider ? m_favoriteProvider->favoriteArtists() : QStringList());
}

void HomeScreen::_rebuildAll()
{
    if (m_disposed)
        return;
    // Everything below the header is rebuilt from the providers.
    while (QLayoutItem *item = m_columnLayout->takeAt(0)) {
        // takeAt passes the item to the caller but leaves the widget with its parent, so both have
        // to be deleted. The strip is spared: it is created once and put back below together with
        // its route indicator.
        if (QWidget *w = item->widget(); w && w != m_strip)
            delete w;
        delete item;
    }
    m_sections.clear();
    // Everything is built below, so rebuilds asked for earlier are no longer needed. A flush
    // already scheduled then finds an empty set and does nothing.
    m_pendingSections.clear();
    m_sectionOrder.clear();
    m_narrow.clear();
    QPointer<HomeScreen> self(this);
    auto *appBar = new CommonAppBar(std::nullopt, CommonAppBar::kDefaultHeight, [self] {
        if (self)
            AppNavigator::push(self.data(), [] { return new HomeSectionEditorScreen; },
                               AppPushOptions().withBottomBarBehavior(BottomBarBehavior::fixed));
    }, m_column);
    m_appBar = appBar;
    m_columnLayout->addWidget(appBar);
    m_narrow.append(appBar);
    if (!m_strip) {
        m_strip = new HomeAudioSignalStrip(m_column);
        m_routeIndicator = new HomeAudioRouteIndicator;
        m_routeIndicator->setOnTap([this] { AudioIoSettingsSheet::show(this); });
        m_strip->setRouteIndicator(m_routeIndicator);
        m_strip->setOnTap([this] { AudioIoSettingsSheet::show(this); });
    }
    m_columnLayout->addSpacing(12);
    m_columnLayout->addWidget(m_strip);
    m_narrow.append(m_strip);
    _updateStrip();
    const QList<HomeSectionPreference> shown = m_sectionsProvider ? m_sectionsProvider->visibleItems() : HomeSectionsProvider::defaults();
    for (const HomeSectionPreference &entry : shown) {
        m_columnLayout->addSpacing(kSectionGap);
        auto *container = new QWidget(m_column);
        container->setObjectName(QStringLiteral("home-section-") + homeSectionIdName(entry.id));
        auto *box = new QVBoxLayout(container);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        m_sections.insert(int(entry.id), container);
        m_sectionOrder.append(entry.id);
        m_columnLayout->addWidget(container);
        // The sideways shelves use a wide window; the feature cards stay in the column.
        if (entry.id == HomeSectionId::shortcuts)
            m_narrow.append(container);
        _buildSectionNow(entry.id);
    }
    // Takes up spare height, so a few short sections stay at the top and are not spread over the
    // window.
    m_columnLayout->addStretch(1);
    _layoutColumn();
}

void HomeScreen::_rebuildSections(std::initializer_list<HomeSectionId> ids)
{
    for (HomeSectionId id : ids)
        _rebuildSection(id);
}

void HomeScreen::_rebuildSection(HomeSectionId id)
{
    // Rebuilt after the current event: a tap inside a section may be what asked for it.
    m_pendingSections.insert(int(id));
    // Requests before the flush share one timer. If a summary reply asks for recent, albums and
    // artists and a music change asks for recent again, each of the three is still built once.
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_flushScheduled = false;
        // Emptied before building, and the flag above is cleared first too. A rebuild asked for
        // while a section is being built is therefore kept for a new flush and not lost.
        const QSet<int> pending = std::exchange(m_pendingSections, {});
        // Goes by the order on the page, since a QSet has none. Ids of sections the user has
        // hidden are not in this list and are skipped.
        for (HomeSectionId section : std::as_const(m_sectionOrder))
            if (pending.contains(int(section)))
                _buildSectionNow(section);
    });
}

void HomeScreen::_buildSectionNow(HomeSectionId id)
{
    // Null for a section that is not on the page, which ends the call in the next check.
    QWidget *container = m_sections.value(int(id));
    if (!container || m_disposed)
        return;
    // The cast holds because _rebuildAll gives each container a QVBoxLayout. Only the content is
    // replaced; the container keeps its place in the column.
    auto *box = static_cast<QVBoxLayout *>(container->layout());
    CommonStateWidgets::clearLayout(box);
    QWidget *content = _buildSectionContent(id, container);
    box->addWidget(content);
    // A layout shows a widget added to a visible parent only on the next turn of the event loop;
    // a paint in between would lay the page out without this section, and the sections below
    // would stand higher for a frame (painting rows the page never shows where it settles).
    if (container->isVisible() && !(content->isHidden() && content->testAttribute(Qt::WA_WState_ExplicitShowHide)))
        content->show();
    // Counts how often this section was built.
    m_sectionBuilds[int(id)] += 1;
}

void HomeScreen::_updateStrip()
{
    if (!m_strip)
        return;
    const S &s = S::of(this);
    QString format = QStringLiteral("--");
    QString rate = QStringLiteral("--");
    bool hasAudio = false;
    if (m_musicProvider) {
        const std::optional<MusicModel> &song = m_musicProvider->currentMusic();
        format = _homeAudioFormat(m_musicProvider->outputFormat(), song);
        const qint64 reported = m_musicProvider->outputSampleRate();
        // The rate reported by the device wins, then the song's own. If neither is known the value
        // is 0, which _homeSampleRate turns into "--".
        rate = _homeSampleRate(reported > 0 ? reported : (song ? song->sampleRate().value_or(0) : 0));
        // A track from a third-party service counts as audio too, even when there is no current
        // song from the library.
        hasAudio = song.has_value() || m_musicProvider->thirdPartyMusicInfo() != nullptr;
    }
    m_strip->setAudio(format, rate, hasAudio, s.homeNoAudioInfo());
    if (m_routeIndicator && m_settingsProvider) {
        const QString output = m_settingsProvider->currentAudioOutput().value_or(QString());
        m_routeIndicator->setRoute(AudioRouteIconResolver::outputAsset(output, m_settingsProvider->audioOutputPorts()), !output.isEmpty());
    }
}

QWidget *HomeScreen::_buildSectionContent(HomeSectionId id, QWidget *parent)
{
    switch (id) {
    case HomeSectionId::shortcuts: return _buildFeatureBlock(parent);
    case HomeSectionId::apps: return _buildQuickApps(parent);
    case HomeSectionId::recent: return _buildRecent(parent);
    case HomeSectionId::albums: return _buildAlbums(parent);
    case HomeSectionId::artists: return _buildArtists(parent);
    }
    // Reached for an id without a case. An empty widget keeps _buildSectionNow working, which uses
    // the result without a null check.
    return new QWidget(parent);
}

QWidget *HomeScreen::_buildSectionHeader(const QString &title, std::function<void()> onTap, QWidget *parent)
{
    auto *header = new SectionHeader(title, bool(onTap), parent);
    header->setObjectName(QStringLiteral("home-section-header"));
    // The header is both sender and context, so the connection ends with it when the section is
    // rebuilt.
    if (onTap)
        connect(header, &QAbstractButton::clicked, header, onTap);
    return header;
}

QWidget *HomeScreen::_buildSpinner(int height, QWidget *parent)
{
    return new Spinner(height, parent);
}

QWidget *HomeScreen::_buildFeatureBlock(QWidget *parent)
{
    const S &s = S::of(this);
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSectionGap);
    const QList<HomePlayerDisplayItem> modes{
        {DevicePlayerDisplayMode::spectrum, QStringLiteral("assets/images/svg/icon_player_show_spectrum.svg"), s.spectrumOnDevice()},
        {DevicePlayerDisplayMode::player, QStringLiteral("assets/images/svg/icon_player_open_device_screen.svg"), s.settingsPlayback()},
        {DevicePlayerDisplayMode::vuMeter, QStringLiteral("assets/images/svg/icon_player_show_vu_meter.svg"), s.vuMeter()},
        {DevicePlayerDisplayMode::lyrics, QStringLiteral("assets/images/svg/icon_player_lyrics.svg"), s.lyricsOnDevice()},
        {DevicePlayerDisplayMode::artLyrics, QStringLiteral("assets/images/svg/icon_player_show_art_lyrics.svg"), s.artLyricsOnDevice()},
    };
    column->addWidget(new HomePlayerDisplayRail(modes, [this](DevicePlayerDisplayMode mode) {
        QCoro::connect(_handlePlayerDisplaySelection(mode), this, [] {});
    }, block));

    QList<QWidget *> covers;
    // The same width _layoutColumn gives this section, worked out here because the cover size is
    // needed before the layout has run. A window of 375 px gives 344.
    const int width = m_column ? std::min(this->width(), kMaxColumn) - 31 : 360;
    if (m_libraryPreview)
        covers.append(new SharedMusicCoverWidget(*m_libraryPreview, HomeMusicLibraryCard::coverSizeFor(width), 14));
    // Captured as a value when the card is built. The methods that change m_libraryPreview rebuild
    // this section, which keeps the button's action in step with the cover.
    const bool hasPreview = m_libraryPreview.has_value();
    column->addWidget(new HomeMusicLibraryCard(covers, [this] { MusicManagementPage::open(this, 0); }, [this, hasPreview] {
        if (hasPreview)
            QCoro::connect(_playAllMusicLibrary(), this, [] {});
        else
            MusicManagementPage::open(this, 5);
    }, m_playAllBusy, block));

    QList<HomeFeatureShortcutItem> items;
    // Until a provider is bound the defaults are used, reduced to the visible ones so that the
    // grid matches what visibleItems would offer.
    const QList<HomeShortcutPreference> shortcuts = m_shortcutsProvider ? m_shortcutsProvider->visibleItems() : [] {
        QList<HomeShortcutPreference> d;
        for (const HomeShortcutPreference &e : HomeShortcutsProvider::defaults())
            if (e.visible)
                d.append(e);
        return d;
    }();
    for (const HomeShortcutPreference &entry : shortcuts) {
        const int id = int(entry.id);
        items.append({homeShortcutIdName(entry.id), shortcutIcon(entry.id), homeShortcutLabel(s, entry.id), [this, id] { _openShortcut(id); }});
    }
    column->addWidget(new HomeFeatureShortcutGrid(s.homeFunctionEntry(), items, s.homeCustomize(), [this] {
        AppNavigator::push(this, [] { return new HomeShortcutEditorScreen; }, AppPushOptions().withBottomBarBehavior(BottomBarBehavior::fixed));
    }, block));
    return block;
}

QWidget *HomeScreen::_buildQuickApps(QWidget *parent)
{
    const S &s = S::of(this);
    QList<HomeQuickAppItem> items;
    const QString language = ActiveLocale::instance().languageCode();
    if (m_quickAppsProvider) {
        // The click handler holds a copy of the option, because the list returned here does not
        // outlive this loop.
        for (const QuickAppOption &option : m_quickAppsProvider->visibleSelectedApps())
            items.append({option.homeIconAsset(), option.displayName(language), [this, option] { _openQuickApp(option); }});
    }
    // The add tile opens the quick-apps page, where the user picks the apps of the home row.
    items.append({QStringLiteral("assets/images/svg/icon_home_quick_app_add.svg"), s.add(), [this] {
        AppNavigator::push(this, [] { return new QuickAppsManagementScreen; }, AppPushOptions().withBottomBarBehavior(BottomBarBehavior::fixed));
    }, true});
    return new HomeQuickAppsSection(s.quickApps(), items, parent);
}

QWidget *HomeScreen::_buildRecent(QWidget *parent)
{
    const S &s = S::of(this);
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    const QList<RecentPlayedRecord> shown = recentForDisplay();
    // Tests the displayed list and not m_recentRecords, so the card also appears when the region
    // filter leaves nothing to show.
    if (m_recentError && shown.isEmpty()) {
        column->addWidget(_buildSectionHeader(s.homeSectionRecent(), {}, block));
        column->addWidget(new RecentErrorCard(*m_recentError, [this] { QCoro::connect(refreshRecentPlayed(false), this, [] {}); }, block));
        return block;
    }
    // An empty function makes the header a plain title, so there is no way into a list that has
    // nothing to show.
    column->addWidget(_buildSectionHeader(s.homeSectionRecent(), shown.isEmpty() ? std::function<void()>() : [this] {
        RecentPlayedListScreen::open(this);
    }, block));
    // The spinner belongs to the first load for a device. Later refreshes keep the records or the
    // empty text in place, so the page does not flicker.
    if (_isConnected() && m_recentLoading && !m_loadedOnce) {
        column->addWidget(_buildSpinner(190, block));
    } else if (!shown.isEmpty()) {
        QPointer<MusicProvider> music = m_musicProvider;
        // Copied when the shelf is built, unlike the music pointer, which is read at each call. A
        // change of the pending song therefore needs a rebuild, while the playing mark can follow
        // the provider.
        const QString pending = m_pendingPlayIdentity;
        auto *shelf = new HomeRecentMusicShelf(
            shown, [](const MusicModel &song, int size) -> QWidget * { return new SharedMusicCoverWidget(song, size, 5); },
            [this](const RecentPlayedRecord &record) { QCoro::connect(_playMusic(record), this, [] {}); },
            [pending](const MusicModel &song) { return !pending.isEmpty() && song.playbackIdentity() == pending; },
            [music](const MusicModel &song) {
                if (!music)
                    return false;
                const std::optional<MusicModel> &current = music->currentMusic();
                return RecentPlaybackSelectionMatcher::matches(current ? &*current : nullptr, music->thirdPartyMusicInfo().get(), song,
                                                               RecentMusicSourceResolver::resolve(song));
            },
            block);
        column->addWidget(shelf);
    } else {
        column->addWidget(new HomeEmptyMusicShelf(s.homeEmptyRecentDescription(), QStringLiteral("assets/images/svg/home_empty_recent.svg"), block));
    }
    return block;
}

QWidget *HomeScreen::_buildShelfSection(const ShelfSpec &spec, QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // With no entries the header gets no action, as in the recent section. Otherwise a tap opens
    // the favourites page for albums and artists alike.
    column->addWidget(_buildSectionHeader(spec.title, spec.count == 0 ? std::function<void()>() : [this] {
        UnifiedFavoritesScreen::open(this);
    }, block));
    // Loading goes before the empty check, because both builders set it only while their list is
    // empty. Otherwise the empty text would show during the first load.
    if (spec.loading) {
        column->addWidget(_buildSpinner(140, block));
    } else if (spec.count == 0) {
        column->addWidget(new HomeEmptyMusicShelf(spec.emptyText, spec.emptyIcon, block));
    } else {
        auto *list = new HomeDirectionLockedHorizontalList(spec.listKey, block);
        list->setFixedHeight(spec.height);
        list->setItems(spec.count, spec.tile, spec.gap);
        column->addWidget(list);
    }
    return block;
}

QWidget *HomeScreen::_buildAlbums(QWidget *parent)
{
    const S &s = S::of(this);
    const QList<QMap<QString, QString>> albums = favoriteAlbums();
    ShelfSpec spec;
    spec.title = s.homeSectionAlbums();
    spec.emptyText = s.homeEmptyAlbumsDescription();
    spec.emptyIcon = QStringLiteral("assets/images/svg/home_empty_album.svg");
    spec.listKey = QStringLiteral("home-favorite-albums-list");
    spec.count = int(albums.size());
    spec.height = 140;
    spec.gap = 12;
    // Two sources can fill this shelf, so the spinner stays while either the summary or the
    // favourites provider is still loading. Once there is an album, it is shown and later loads
    // run unseen.
    spec.loading = _isConnected() && albums.isEmpty() && (m_collectedLoading || (m_favoriteProvider && m_favoriteProvider->isLoadingAlbums()));
    // The list of albums is captured by value, so the function can still be called after this
    // method has returned, and an index refers to the same album even if the favourites change.
    spec.tile = [this, albums](int i) -> QWidget * {
        const QMap<QString, QString> &a = albums.at(i);
        auto *tile = new ShelfTile(ShelfTile::Kind::album, a.value(QStringLiteral("album")), a.value(QStringLiteral("artist")),
                                   a.value(QStringLiteral("coverArt")), nullptr);
        tile->setObjectName(QStringLiteral("home-favorite-album-") + QString::number(i));
        QObject::connect(tile, &QAbstractButton::clicked, tile, [this, a] {
            _openFavoriteAlbum(a.value(QStringLiteral("album")), a.value(QStringLiteral("artist")), a.value(QStringLiteral("coverArt")),
                               a.value(QStringLiteral("songCount")));
        });
        return tile;
    };
    return _buildShelfSection(spec, parent);
}

QWidget *HomeScreen::_buildArtists(QWidget *parent)
{
    const S &s = S::of(this);
    const QList<RecentlyCollectedArtistItem> artists = favoriteArtists();
    ShelfSpec spec;
    spec.title = s.homeSectionArtists();
    spec.emptyText = s.homeEmptyArtistsDescription();
    spec.emptyIcon = QStringLiteral("assets/images/svg/home_empty_artist.svg");
    spec.listKey = QStringLiteral("home-favorite-artists-list");
    spec.count = int(artists.size());
    spec.height = 122;
    spec.gap = 16;
    // The same rule as for albums, with the summary's artists and the provider's followed artists
    // as the two sources.
    spec.loading = _isConnected() && artists.isEmpty() && (m_artistsLoading || (m_favoriteProvider && m_favoriteProvider->isLoadingArtists()));
    spec.tile = [this, artists](int i) -> QWidget * {
        const RecentlyCollectedArtistItem &a = artists.at(i);
        auto *tile = new ShelfTile(ShelfTile::Kind::artist, a.displayArtist(), QString(), a.singerPhoto, nullptr);
        tile->setObjectName(QStringLiteral("home-favorite-artist-") + QString::number(i));
        // Holds a copy of the artist, so the tile still opens the right page if the shelf's data
        // is replaced before the tap.
        QObject::connect(tile, &QAbstractButton::clicked, tile, [this, a] { _openFavoriteArtist(a); });
        return tile;
    };
    return _buildShelfSection(spec, parent);
}

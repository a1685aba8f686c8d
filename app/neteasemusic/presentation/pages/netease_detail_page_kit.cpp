/*
 * Builds the frame that detail pages share (background, pinned bar, cover, titles, actions, a
 * state block and a painted song list) together with the small rules for tags, paging and colours
 * that they lean on. Songs enter through setRows or appendRows, which keep m_songs and the list's
 * model at the same indexes, and redraw then chooses the visible block from the loader and
 * m_songs. Taps and keys come back as row indexes to playRow and openRowSheet. Cover colours run
 * on their own numbered path, where a result is dropped once a newer number or a closed page has
 * overtaken it. Coroutines hold the page by QPointer and test it after waiting, before they touch
 * it again.
 */
#include "neteasemusic/presentation/pages/netease_detail_page_kit.h"
#include "kit/theme/pixel_font.h"
#include "neteasemusic/presentation/pages/memory_pressure_source.h"
#include "neteasemusic/presentation/pages/netease_page_kit.h"
#include "neteasemusic/presentation/pages/netease_detail_actions_row.h"
#include "neteasemusic/presentation/pages/netease_detail_rules.h"
#include "neteasemusic/presentation/pages/netease_detail_song_list.h"
#include "neteasemusic/presentation/pages/netease_detail_top_bar.h"
#include "neteasemusic/presentation/pages/netease_painted_rows.h"
#include "neteasemusic/presentation/pages/netease_track_list_model.h"
#include "neteasemusic/presentation/widgets/netease_back_button.h"
#include "neteasemusic/presentation/widgets/netease_more_icon.h"
#include "kit/widgets/common/content_column.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "data/services/api_errors.h"
#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/images/netease_native_image_cache.h"
#include "neteasemusic/data/netease_image_resolver.h"
#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "neteasemusic/presentation/netease_native_image.h"
#include "neteasemusic/presentation/pages/netease_detail_pages.h"
#include "neteasemusic/presentation/pages/netease_tab_support.h"
#include "neteasemusic/presentation/widgets/netease_card_strip.h"
#include "neteasemusic/presentation/pages/netease_song_routes.h"
#include "neteasemusic/presentation/widgets/netease_song_action_sheet.h"
#include "neteasemusic/presentation/widgets/netease_song_actions.h"
#include "neteasemusic/presentation/widgets/netease_style.h"
#include "kit/navigation/app_scope.h"
#include "kit/widgets/common/cover_image_cache.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/playing_marks.h"
#include "kit/widgets/music/track_list_model.h"
#include "kit/widgets/music/track_row_delegate.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/player/music_blur_gradient_background.h"
#include "kit/widgets/music/streaming_service_page.h"
#include "providers/music_provider.h"
#include "providers/playback/cover_palette_extractor.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QTimer>
#include <QtGui/QAccessible>
#include <QtGui/QCursor>
#include <QtWidgets/QAccessibleWidget>
#include <algorithm>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTimer>

namespace {

// The values are 0xAARRGGBB, so the leading FF means opaque. They are turned into colours with
// QColor::fromRgba, which keeps the alpha; constructing a QColor directly from a QRgb would ignore
// it.
constexpr QRgb kAccent = 0xFFE5484D;
constexpr QRgb kPlaying = 0xFFFF3A3A;
constexpr QRgb kNameIdle = 0xFFEDEDED;
constexpr QRgb kGrey = 0xFF8E8E93;
constexpr QRgb kErrorText = 0xFFFF7A7A;
constexpr QRgb kLoadingBox = 0xFF242824;
constexpr int kColumnMax = ContentColumn::kMaxWidth;

// Returns the pointer by reference, so the same function serves to read the slot and to assign it.
// The static sits inside the function and is therefore ready at the first call, whatever order
// other statics start in.
MemoryPressureSource *&pressureOverride()
{
    static MemoryPressureSource *source = nullptr;
    return source;
}

// Source-over blending on colours that are not premultiplied: each channel is weighted by its
// layer's share of the resulting alpha. Black at alpha 0x26 (0.149) over an opaque colour gives a
// = 0.149, b = 0.851 and out = 1, so a channel of 200 becomes about 170.
QColor blendOver(const QColor &top, const QColor &bottom)
{
    const double a = top.alphaF();
    const double b = bottom.alphaF() * (1 - a);
    const double out = a + b;
    // Two fully transparent layers give out = 0, which mix would divide by.
    if (out <= 0)
        return QColor(0, 0, 0, 0);
    const auto mix = [&](double t, double u) { return (t * a + u * b) / out; };
    QColor c;
    c.setRgbF(float(mix(top.redF(), bottom.redF())), float(mix(top.greenF(), bottom.greenF())), float(mix(top.blueF(), bottom.blueF())),
              float(out));
    return c;
}

QLabel *textLabel(const QString &text, int px, QFont::Weight weight, QRgb colour, QWidget *parent)
{
    return StreamingServicePage::label(text, px, weight, QColor::fromRgba(colour), parent);
}

} // namespace

// Memory pressure

MemoryPressureSource &MemoryPressureSource::instance()
{
    // The override is looked up on every call, but a NetEaseTrackListModel connects only once, in
    // its constructor. A source set afterwards does not reach models that already exist.
    if (pressureOverride())
        return *pressureOverride();
    static MemoryPressureSource idle;
    return idle;
}

// Stores the bare pointer without taking ownership, so the source has to outlive its time as the
// override. Passing null brings back the idle source.
void MemoryPressureSource::setInstanceForTesting(MemoryPressureSource *source) { pressureOverride() = source; }

// Rules

namespace NetEaseDetailRules {

// The switch has no default, so a compiler that checks enum switches can point out a level added
// later. Until it gets its own case, such a level would fall through to the HQ label at the end,
// as high and standard do.
QString qualityLabel(NetEaseTrackQualityLevel level, const S &s)
{
    switch (level) {
    case NetEaseTrackQualityLevel::dolby:
        return s.neteaseQualityDolby();
    case NetEaseTrackQualityLevel::vivid:
    case NetEaseTrackQualityLevel::sky:
        return s.neteaseQualityImmersive();
    case NetEaseTrackQualityLevel::master:
        return s.neteaseQualityMaster();
    case NetEaseTrackQualityLevel::hifi:
        return s.neteaseQualityHiFi();
    case NetEaseTrackQualityLevel::hires:
        return QStringLiteral("Hi-Res");
    case NetEaseTrackQualityLevel::lossless:
        return QStringLiteral("SQ");
    case NetEaseTrackQualityLevel::high:
    case NetEaseTrackQualityLevel::standard:
        break;
    }
    return QStringLiteral("HQ");
}

// Tags come out in a fixed order: VIP, then quality, then the spatial label. A VIP song at master
// level that is also spatial gets three tags. A known level wins over the highQuality flag, which
// counts only when the row asks for the fallback and no level is present.
QStringList rowTags(const NetEasePlaylistSong &song, const S &s, bool hqFallback)
{
    QStringList tags;
    if (song.vip)
        tags.append(QStringLiteral("VIP"));
    if (song.qualityLevel)
        tags.append(qualityLabel(*song.qualityLevel, s));
    else if (hqFallback && song.highQuality)
        tags.append(QStringLiteral("HQ"));
    // A song at dolby level already has this label from qualityLabel, so it is not added twice. An
    // empty level also compares unequal to dolby, so a spatial song with no level still gets the
    // tag.
    if (song.isSpatialAudio && song.qualityLevel != NetEaseTrackQualityLevel::dolby)
        tags.append(s.neteaseQualityDolby());
    return tags;
}

// The service id fills both id fields. Assigning the artist sets card.artist even when the name is
// empty, so playCheck compares with that field and does not move on to the subtitle for cards made
// here.
NetEaseCard songCard(const NetEasePlaylistSong &song)
{
    NetEaseCard card;
    card.id = song.serviceId();
    card.title = song.name;
    card.subtitle = song.artist;
    card.coverUrl = song.coverUrl;
    card.resourceType = QStringLiteral("song");
    card.extSongId = song.serviceId();
    card.artist = song.artist;
    card.vipPlayFlag = song.vip;
    return card;
}

// Starts the list at index and wraps the earlier songs to the end: five songs with index 2 come
// out as 2, 3, 4, 0, 1. Index 0, a negative index or one past the end returns the list unchanged.
QList<NetEasePlaylistSong> rotatedFrom(const QList<NetEasePlaylistSong> &songs, int index)
{
    if (index <= 0 || index >= songs.size())
        return songs;
    return songs.mid(index) + songs.mid(0, index);
}

// Songs with a blank service id are left out, so the result can be shorter than the input. An
// index into the songs must not be used as an index into these cards.
QList<NetEaseCard> playableCards(const QList<NetEasePlaylistSong> &songs)
{
    QList<NetEaseCard> cards;
    cards.reserve(songs.size());
    for (const NetEasePlaylistSong &song : songs)
        if (!song.serviceId().trimmed().isEmpty())
            cards.append(songCard(song));
    return cards;
}

// Keeps the rows of next whose id is neither on screen nor already taken from next itself. With a
// and b shown, a page of b, c, c and one empty id yields just c. Works on both row types because
// each has an id member.
template <class Row>
QList<Row> newRowsOf(const QList<Row> &shown, const QList<Row> &next)
{
    QSet<QString> seen;
    for (const Row &row : shown)
        seen.insert(row.id);
    QList<Row> out;
    for (const Row &row : next) {
        if (row.id.isEmpty() || seen.contains(row.id))
            continue;
        seen.insert(row.id);
        out.append(row);
    }
    return out;
}

QList<NetEasePlaylistSong> newRows(const QList<NetEasePlaylistSong> &shown, const QList<NetEasePlaylistSong> &next) { return newRowsOf(shown, next); }

QList<NetEaseCard> newRows(const QList<NetEaseCard> &shown, const QList<NetEaseCard> &next) { return newRowsOf(shown, next); }

// Decides whether another page should be asked for. Without a flag, a page of 100 or more records
// counts as a sign of more, and 37 does not. A known total overrules a true flag: offset 100 plus
// 100 records against a total of 200 ends the paging.
bool playlistHasMore(std::optional<bool> flag, int offset, int recordCount, std::optional<qint64> total, bool firstPage, int newRowCount)
{
    bool more = flag.value_or(recordCount >= 100);
    if (total && offset + recordCount >= *total)
        more = false;
    // A later page that brings no records, or only rows already shown, ends the paging, since
    // otherwise scrolling could keep asking for the same page. The first page is exempt and
    // follows the flag and the total alone.
    if (!firstPage && (recordCount == 0 || newRowCount == 0))
        more = false;
    return more;
}

// Removes a single leading prefix, not repeated ones and not one in the middle of the text.
QString stripException(const QString &text)
{
    static const QString prefix = QStringLiteral("Exception: ");
    return text.startsWith(prefix) ? text.mid(prefix.size()) : text;
}

bool isCancelled(const ServiceFailure &failure) { return failure.kind == ServiceFailureKind::cancelled; }

// Lays two translucent layers over the cover colour, first the tinted one and then a thin black
// one, so the order matters. Over opaque black the red channel goes 0, then 48, then 41. Without a
// base colour a fixed opaque tone is used.
QColor toplistPinnedColor(std::optional<QRgb> base)
{
    if (!base)
        return QColor::fromRgba(0xFF394236);
    const QColor first = blendOver(QColor::fromRgba(0xB1455135), QColor::fromRgba(*base));
    return blendOver(QColor::fromRgba(0x26000000), first);
}

QColor albumPinnedColor(std::optional<QRgb> firstColour)
{
    if (!firstColour)
        return QColor::fromRgba(0xFF15191D);
    const QColor from = QColor::fromRgba(*firstColour);
    const QColor to = QColor::fromRgba(0xFF0B0D10);
    // Moves each channel 38% of the way towards the dark end colour and rounds to the nearest
    // step: red 200 towards 11 gives 200 - 71.82, which is 128.
    const auto lerp = [](int a, int b) { return int(std::lround(a + (b - a) * 0.38)); };
    return QColor(lerp(from.red(), to.red()), lerp(from.green(), to.green()), lerp(from.blue(), to.blue()), lerp(from.alpha(), to.alpha()));
}

// Two missing gradients count as equal, but a missing one and an empty list do not.
// _refreshColours uses this to leave the screen alone when an extraction brings the same colours
// again.
bool sameGradient(const std::optional<QList<QRgb>> &a, const std::optional<QList<QRgb>> &b)
{
    if (!a && !b)
        return true;
    if (!a || !b || a->size() != b->size())
        return false;
    return *a == *b;
}

// The returned function is a coroutine lambda whose captures live in the function object, not in
// the coroutine's frame. Whoever calls it must keep that object alive until the task has finished,
// because page and artistOf are read after the wait.
std::function<QCoro::Task<bool>(NetEaseCard)> playCheck(QPointer<QWidget> page, std::function<std::optional<QString>(const NetEaseCard &)> artistOf)
{
    return [page, artistOf](NetEaseCard card) -> QCoro::Task<bool> {
        // The player is asked 800 ms after the call, so the answer reflects what is current then.
        // The page may have been destroyed in the meantime, and the provider is looked up through
        // it, so a missing page ends the check with false.
        co_await QCoro::sleepFor(std::chrono::milliseconds(800));
        if (!page)
            co_return false;
        MusicProvider *music = AppScope::find<MusicProvider>(page.data());
        // A supplied artistOf decides alone, even if it returns nothing. Without it, the card's
        // artist is used if set, and the subtitle otherwise.
        const std::optional<QString> artist = artistOf ? artistOf(card) : card.artist ? card.artist : card.subtitle;
        co_return music && music->isCurrentSongMatch(artist, card.title);
    };
}

// Hands out a mutable reference to one shared value, so a change made through it applies to every
// page in the process.
Limits &limits()
{
    static Limits value;
    return value;
}

} // namespace NetEaseDetailRules

// Song rows

namespace {

// These sizes feed both rowLook, which tells the painter where to draw, and the rectangles used
// for hits and partial repaints. Replacing one with a literal in either place would separate what
// is drawn from what reacts.
constexpr int kCover = NetEaseTrackListModel::kCover;
constexpr int kRankColumn = 30;
constexpr int kMoreBox = 36;

// The cover rounded to its corner radius at the pixel ratio, centre-cropped to fill the box.
QImage roundedCover(const QImage &image, int radius, qreal dpr)
{
    // All the work here is in device pixels: at a ratio of 1.5, a radius of 8 becomes 12. That
    // keeps the corners sharp on dense screens.
    const QSize pixels = (QSizeF(kCover, kCover) * dpr).toSize();
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixels)), radius * dpr, radius * dpr);
    painter.setClipPath(clip);
    // Scales so that the shorter side fills the box, then centres the overflow. A 200x100 image in
    // a 100x100 box stays 200 wide and is drawn from x = -50, so 50 pixels are clipped away on
    // each side.
    const QSize scaled = image.size().scaled(pixels, Qt::KeepAspectRatioByExpanding);
    const QRect target((pixels.width() - scaled.width()) / 2, (pixels.height() - scaled.height()) / 2, scaled.width(), scaled.height());
    painter.drawImage(target, image);
    painter.end();
    // The ratio is set only after painting. A painter opened on an image that already had it would
    // scale the device-pixel coordinates above a second time.
    out.setDevicePixelRatio(dpr);
    return out;
}

// The radius is part of the key because the cached image already has its corners cut. The same
// cover used with two radii is two different images.
QString coverKey(const NetEaseTrackListModel::Row &row)
{
    return row.song.coverUrl + QLatin1Char('#') + QString::number(row.options.coverRadius);
}

// A row to assistive tools: a list item named by its song, the artist line as its description.
class SongRowAccessible : public QAccessibleInterface {
public:
    SongRowAccessible(NetEaseDetailSongList *list, int row)
        : m_list(list)
        , m_row(row)
    {
    }
    int row() const { return m_row; }
    // An assistive tool can keep this object after the list has been destroyed or shortened. The
    // list is therefore held by QPointer, and a row index past the end makes the object invalid
    // instead of reading a song that is gone.
    bool isValid() const override { return m_list && m_row < m_list->count(); }
    // A painted row has no QObject of its own, which is why accessibleRow registers this interface
    // by id rather than letting Qt look it up from an object.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return m_list ? QAccessible::queryAccessibleInterface(m_list.data()) : nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        const NetEasePlaylistSong &song = m_list->song(m_row);
        if (kind == QAccessible::Name)
            return song.name;
        if (kind == QAccessible::Description)
            return song.artist.trimmed();
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect box = m_list->rowRect(m_row);
        // The rectangle goes out in screen coordinates, as accessibility clients expect, while
        // rowRect answers in the list's own.
        return QRect(m_list->mapToGlobal(box.topLeft()), box.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        state.selectable = true;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focused = m_list->focusedRow() == m_row;
        // The list has a single lit row, so focus and selection are reported as the same thing.
        state.selected = state.focused;
        state.invisible = !m_list->isVisible();
        return state;
    }

private:
    QPointer<NetEaseDetailSongList> m_list;
    int m_row;
};

// Presents the painted rows as children of the list, although no child widgets exist. Each child
// is made by accessibleRow the first time it is asked for, so long lists cost nothing until a tool
// walks them.
class SongListAccessible : public QAccessibleWidget {
public:
    explicit SongListAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::List)
    {
    }
    // The unchecked cast relies on songListAccessibleFactory, which creates this class only for
    // objects matched by the list's class name.
    NetEaseDetailSongList *list() const { return static_cast<NetEaseDetailSongList *>(widget()); }
    int childCount() const override { return list()->count(); }
    QAccessibleInterface *child(int index) const override { return list()->accessibleRow(index); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // These tests come before the cast below: only a list item whose parent is this very
        // interface is taken for a SongRowAccessible. Comparing pointers works because Qt caches
        // one interface per widget.
        if (!child || child->role() != QAccessible::ListItem || child->parent() != this)
            return -1;
        return static_cast<const SongRowAccessible *>(child)->row();
    }
    // A point between rows gives -1 from rowAt, and accessibleRow turns that into null. focusChild
    // relies on the same path when no row has focus.
    QAccessibleInterface *childAt(int x, int y) const override { return child(list()->rowAt(list()->mapFromGlobal(QPoint(x, y)))); }
    QAccessibleInterface *focusChild() const override { return child(list()->focusedRow()); }
};

QAccessibleInterface *songListAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("NetEaseDetailSongList") && object && object->isWidgetType())
        return new SongListAccessible(static_cast<QWidget *>(object));
    // Null tells Qt that this factory does not handle the class, so it goes on to the others.
    return nullptr;
}

} // namespace

NetEaseTrackListModel::NetEaseTrackListModel(QObject *parent)
    : QAbstractListModel(parent)
{
    watchCovers();
    // Short of memory: the decoded covers go, and rows still shown ask again when painted.
    connect(&MemoryPressureSource::instance(), &MemoryPressureSource::memoryPressure, this, [this] {
        // The rounded copies and the decoded originals both go. Deleting the cache also ends its
        // coverReady connection, so watchCovers must follow to make a new cache and connect it;
        // without that, later covers would arrive unnoticed.
        m_rounded.clear();
        delete m_covers;
        watchCovers();
        // With no rows the last index would be -1, which is not a valid range to announce.
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {TrackListModel::CoverRole});
    });
}

// Overwrites m_covers without freeing what it held, so a caller that replaces a cache has to
// delete the old one first, as the memory pressure handler does.
void NetEaseTrackListModel::watchCovers()
{
    m_covers = new NetEaseCoverCache(this);
    connect(m_covers, &NetEaseCoverCache::coverReady, this, [this](const QString &url) {
        // The loop runs through all rows instead of stopping at the first match, because several
        // songs can share one cover address.
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows.at(i).song.coverUrl == url)
                Q_EMIT dataChanged(index(i), index(i), {TrackListModel::CoverRole});
    });
}

int NetEaseTrackListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant NetEaseTrackListModel::data(const QModelIndex &index, int role) const
{
    // The upper bound is tested as well because an index made before a clear() can still look
    // valid while its row is gone.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TrackListModel::TitleRole:
        return row.song.name;
    case TrackListModel::SubtitleRole:
        return row.song.artist.trimmed();
    case TrackListModel::CoverRole:
        return row.song.coverUrl;
    case TrackListModel::QualityBadgesRole:
        return row.tags;
    case TrackListModel::MarkRole:
        return int(trackMark(row.state));
    case TrackListModel::AvailabilityRole:
        return true;
    case TrackListModel::PositionRole:
        return row.options.rank;
    case TrackListModel::FavoriteRole:
        return row.options.showLiked && row.song.liked;
    default:
        return {};
    }
}

void NetEaseTrackListModel::clear()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

// An unplayable row draws no mark, just like an idle one. The list's m_active set still treats it
// as not idle, so the two views of the state should not be mixed.
TrackMark NetEaseTrackListModel::trackMark(NetEasePlaybackVisualState state)
{
    switch (state) {
    case NetEasePlaybackVisualState::playing:
        return TrackMark::playing;
    case NetEasePlaybackVisualState::preparing:
        return TrackMark::busy;
    case NetEasePlaybackVisualState::idle:
    case NetEasePlaybackVisualState::unplayable:
        break;
    }
    return TrackMark::none;
}

// The one place the rows' marks are read.
NetEasePlaybackVisualState NetEaseTrackListModel::markOf(const Row &row, const MusicProvider *music, QObject *context)
{
    return NetEasePlaybackVisualStateBuilder::resolve(row.mark, music, context);
}

// The steps inside the loop depend on each other: options first, because the tags need hqFallback,
// and the mark before the state, because markOf reads it. Tags are stored as finished text in the
// language of s at this moment.
void NetEaseTrackListModel::append(const QList<NetEasePlaylistSong> &songs, const std::function<Options(int)> &options, const S &s,
                                   const MusicProvider *music, QObject *context)
{
    if (songs.isEmpty())
        return;
    const int first = int(m_rows.size());
    // The last row of the range is inclusive, hence the -1: 30 songs added to 30 rows announce
    // rows 30 to 59.
    beginInsertRows(QModelIndex(), first, first + int(songs.size()) - 1);
    m_rows.reserve(m_rows.size() + songs.size());
    for (const NetEasePlaylistSong &song : songs) {
        Row row;
        row.song = song;
        // The row is not in m_rows yet, so the current size is its own index in the whole list.
        // The callback gets 30 for the first song of a second page of 30, not 0, which matters for
        // ranks.
        row.options = options ? options(int(m_rows.size())) : Options();
        row.tags = NetEaseDetailRules::rowTags(song, s, row.options.hqFallback);
        row.mark = {song.serviceId(), song.name, song.artist.trimmed()};
        row.state = markOf(row, music, context);
        m_rows.append(std::move(row));
    }
    endInsertRows();
}

// Announces and returns only the rows whose state really changed. The list widget ignores these
// announcements and uses the returned indexes instead, to repaint and to update its active set.
QList<int> NetEaseTrackListModel::refreshMarks(const MusicProvider *music, QObject *context)
{
    QList<int> changed;
    for (int i = 0; i < m_rows.size(); ++i) {
        Row &row = m_rows[i];
        const NetEasePlaybackVisualState state = markOf(row, music, context);
        if (state == row.state)
            continue;
        row.state = state;
        changed.append(i);
        Q_EMIT dataChanged(index(i), index(i), {TrackListModel::MarkRole});
    }
    return changed;
}

// Expects an index within the rows. Gives the rounded cover if it is ready and a null image
// otherwise. A null result is not stored, so every later paint asks the cover cache again;
// coverReady is what brings about that repaint.
QImage NetEaseTrackListModel::cover(int index, qreal dpr) const
{
    const Row &row = m_rows.at(index);
    const QString key = coverKey(row);
    auto rounded = m_rounded.constFind(key);
    if (rounded == m_rounded.constEnd() && !row.song.coverUrl.isEmpty()) {
        const QImage image = m_covers->cover(row.song.coverUrl, (QSizeF(kCover, kCover) * dpr).toSize());
        if (!image.isNull())
            rounded = m_rounded.insert(key, roundedCover(image, row.options.coverRadius, dpr));
    }
    return rounded != m_rounded.constEnd() ? *rounded : QImage();
}

// Counts rows, not distinct images: two songs sharing one cached cover count as two.
int NetEaseTrackListModel::loadedCovers() const
{
    int n = 0;
    for (const Row &row : m_rows)
        n += m_rounded.contains(coverKey(row));
    return n;
}

// Rows are keyed by index, so an interface stays right while songs are appended, but clear() must
// drop them all. Registering passes ownership to Qt's cache; the id kept here is the handle used
// to delete the interface later.
QAccessibleInterface *NetEaseDetailSongList::accessibleRow(int row) const
{
    if (row < 0 || row >= count())
        return nullptr;
    const auto known = m_accessibleRows.constFind(row);
    if (known != m_accessibleRows.constEnd())
        return QAccessible::accessibleInterface(*known);
    auto *made = new SongRowAccessible(const_cast<NetEaseDetailSongList *>(this), row);
    m_accessibleRows.insert(row, QAccessible::registerAccessibleInterface(made));
    return made;
}

NetEaseDetailSongList::NetEaseDetailSongList(QWidget *parent)
    : NetEasePaintedRows(parent)
    , m_model(new NetEaseTrackListModel(this))
{
    static const bool accessible = [] {
        // Runs inside the initialiser of a static, so the factory is installed once per process
        // however many lists are made.
        QAccessible::installFactory(songListAccessibleFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("netease-detail-rows"));
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
        // A mark repaints through refreshMarks; a cover that arrived repaints its rows.
        if (roles.size() == 1 && roles.first() == TrackListModel::MarkRole)
            return;
        // A change over the whole list, such as the one sent under memory pressure, becomes one
        // full update instead of a separate rectangle for each row.
        if (from.row() == 0 && to.row() == count() - 1 && count() > 1) {
            update();
            return;
        }
        for (int i = from.row(); i <= to.row(); ++i)
            update(rowRect(i));
    });
}

NetEaseDetailSongList::~NetEaseDetailSongList()
{
    // Qt's cache owns the row interfaces and does not know that they belong to this widget, so
    // they are removed by id here.
    for (unsigned id : std::as_const(m_accessibleRows))
        QAccessible::deleteAccessibleInterface(id);
}

// Ranks 1 to 3 are highlighted and everything else is grey, including 0, which stands for no rank.
// rowLook samples both colours by passing 1 and 0.
QColor NetEaseDetailSongList::rankColor(int rank) { return QColor::fromRgba(rank >= 1 && rank <= 3 ? kPlaying : kGrey); }

TrackRowLook NetEaseDetailSongList::rowLook(int coverRadius)
{
    const NetEaseStyle &style = NetEaseStyle::current();
    TrackRowLook look;
    look.cover = kCover;
    look.coverRadius = coverRadius;
    look.rankColumn = kRankColumn;
    look.moreBox = kMoreBox;
    look.moreIcon = 24;
    look.title = QColor::fromRgba(kNameIdle);
    look.activeTitle = QColor::fromRgba(kPlaying);
    look.subtitle = QColor::fromRgba(kGrey);
    look.tag = QColor::fromRgba(kPlaying);
    look.heart = QColor::fromRgba(kPlaying);
    look.placeholder = QColor::fromRgba(kLoadingBox);
    look.scrim = style.scrim;
    look.bars = style.playing;
    look.ring = style.accent;
    look.rankBars = QColor::fromRgba(kPlaying);
    look.rankRing = QColor::fromRgba(kAccent);
    look.leadRank = rankColor(1);
    look.rank = rankColor(0);
    look.hover = QColor(255, 255, 255, 14);
    look.focus = QColor(255, 255, 255, 26);
    look.lightOutset = QMargins(6, 4, 6, 4);
    // The tint is copied and captured by value, because the pixmap callback is called later, after
    // this function and its style reference are gone.
    const QColor tint = style.grey;
    look.moreIconPixmap = [tint](const QSize &size, qreal dpr) {
        return neteaseCachedAsset(QStringLiteral("assets/images/icon_more.png"), size, dpr, tint);
    };
    return look;
}

// Every top depends on the gaps above it, so all of them are computed again. With rows 60 high and
// a spacing of 4, the tops are 0, 64 and 128.
void NetEaseDetailSongList::setSpacing(int spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    int top = 0;
    for (int i = 0; i < m_tops.size(); ++i) {
        m_tops[i] = top;
        top += rowHeight(i) + m_spacing;
    }
    updateHeight();
    update();
}

void NetEaseDetailSongList::clear()
{
    // Interfaces go first, while the rows they describe still exist. The focus, the hover and the
    // active set are indexes too and would point at wrong songs after the next append, so all of
    // them are reset before the driver and the height are updated.
    for (unsigned id : std::as_const(m_accessibleRows))
        QAccessible::deleteAccessibleInterface(id);
    m_accessibleRows.clear();
    m_model->clear();
    m_tops.clear();
    m_active.clear();
    m_focused = -1;
    m_hovered = -1;
    updateDriver();
    updateHeight();
    update();
}

void NetEaseDetailSongList::append(const QList<NetEasePlaylistSong> &songs, const std::function<Options(int)> &options)
{
    if (songs.isEmpty())
        return;
    // Comes before the model's append, which reads m_music to work out each new row's playing
    // state.
    bindMusic();
    const int first = count();
    m_model->append(songs, options, S::of(this), m_music, this);
    // Continues below the last existing row, gap included: a last top of 128 with height 60 and
    // spacing 4 puts the first new row at 192. An empty list starts at 0 with no gap above it.
    int top = first == 0 ? 0 : m_tops.last() + rowHeight(first - 1) + m_spacing;
    m_tops.reserve(m_model->rowCount());
    for (int i = first; i < m_model->rowCount(); ++i) {
        m_tops.append(top);
        top += rowHeight(i) + m_spacing;
        if (m_model->row(i).state != NetEasePlaybackVisualState::idle)
            m_active.insert(i);
    }
    updateDriver();
    updateHeight();
    update();
}

// No gap follows the last row, so tops 0, 64 and 128 with rows of 60 give a height of 188. The
// size is set only when it differs, which spares the surrounding layout needless passes.
void NetEaseDetailSongList::updateHeight()
{
    const int height = m_tops.isEmpty() ? 0 : m_tops.last() + rowHeight(count() - 1);
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}

QRect NetEaseDetailSongList::rowRect(int row) const
{
    if (row < 0 || row >= count())
        return {};
    return QRect(0, m_tops.at(row), width(), rowHeight(row));
}

// Works out the box for left-to-right and lets visualRect mirror it. In a list 400 wide the
// 36-pixel box starts at x = 364, or at x = 0 in a right-to-left layout.
QRect NetEaseDetailSongList::moreRect(int row) const
{
    const QRect box = rowRect(row);
    if (box.isEmpty())
        return {};
    const QRect local(box.width() - kMoreBox, box.top() + (box.height() - kMoreBox) / 2, kMoreBox, kMoreBox);
    return QStyle::visualRect(layoutDirection(), rect(), local);
}

QRect NetEaseDetailSongList::markRect(int row) const
{
    const QRect box = rowRect(row);
    if (box.isEmpty())
        return {};
    // A ranked row has its mark in the rank column, as an 18-pixel square, and other rows have it
    // over the cover. Animation ticks repaint just this rectangle, so it has to cover wherever the
    // mark is drawn.
    const QRect local = m_model->row(row).options.rank > 0 ? QRect(2, box.top() + (box.height() - 18) / 2, 18, 18)
                                                           : QRect(0, box.top() + (box.height() - kCover) / 2, kCover, kCover);
    return QStyle::visualRect(layoutDirection(), rect(), local);
}

// Expects a valid row. Unlike rowRect, the top is 0, relative to the row itself. The 44 kept free
// at the end is the 36-pixel button box plus 8 of air.
QRect NetEaseDetailSongList::textRect(int row) const
{
    const int left = (m_model->row(row).options.rank > 0 ? kRankColumn : 0) + kCover + 12;
    return QRect(left, 0, qMax(0, width() - left - 44), rowHeight(row));
}

int NetEaseDetailSongList::rowAt(const QPoint &pos) const
{
    if (m_tops.isEmpty() || pos.x() < 0 || pos.x() >= width())
        return -1;
    // Finds the first top below the point by binary search and steps back one row. With tops 0, 64
    // and 128 and rows of 60, y = 70 gives row 1, while y = 62 steps back to row 0, lies past its
    // end at 60 and so is in a gap, which returns -1.
    const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cend(), pos.y());
    if (after == m_tops.cbegin())
        return -1;
    const int index = int(std::distance(m_tops.cbegin(), after)) - 1;
    return pos.y() < m_tops.at(index) + rowHeight(index) ? index : -1;
}

void NetEaseDetailSongList::setFocusedRow(int row)
{
    // An index past the end clears the focus instead of lighting a row that does not exist.
    if (row >= count())
        row = -1;
    // Assistive tools are told only when moveFocus returns true, a row is lit and such a tool is
    // active. The child number is the row index, the same one SongListAccessible::child takes.
    if (moveFocus(row) && row >= 0 && QAccessible::isActive()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(row);
        QAccessible::updateAccessibility(&focus);
    }
}

void NetEaseDetailSongList::syncHover()
{
    setHovered(underMouse() ? rowAt(mapFromGlobal(QCursor::pos())) : -1);
}

void NetEaseDetailSongList::refreshMarks()
{
    if (!m_music)
        bindMusic();
    // m_active holds exactly the rows that are not idle, so the animation ticks need not walk the
    // whole list. The driver is updated once after the loop, when the set is final.
    for (int i : m_model->refreshMarks(m_music, this)) {
        if (m_model->row(i).state == NetEasePlaybackVisualState::idle)
            m_active.remove(i);
        else
            m_active.insert(i);
        update(rowRect(i));
    }
    updateDriver();
}

// A preparing row is repainted on every call, and other active rows only when the bars have moved.
// Just the mark's rectangle is marked dirty, so the text and the more button are left alone.
void NetEaseDetailSongList::repaintMarks(bool barsMoved)
{
    for (int i : std::as_const(m_active)) {
        const bool preparing = m_model->row(i).state == NetEasePlaybackVisualState::preparing;
        if (preparing || barsMoved)
            update(markRect(i));
    }
}

void NetEaseDetailSongList::paintEvent(QPaintEvent *event)
{
    if (m_tops.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect exposed = event->rect();
    int first = rowAt(QPoint(0, exposed.top()));
    // The exposed area can begin in a gap, where rowAt finds nothing. The search then takes the
    // row above it, and the intersects test in the loop skips that row if it is not needed: y = 62
    // starts at row 0, which is skipped, and paints from row 1.
    if (first < 0) {
        const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cend(), exposed.top());
        first = qMax(0, int(std::distance(m_tops.cbegin(), after)) - 1);
    }
    RowPaintContext context;
    context.direction = layoutDirection();
    context.devicePixelRatio = devicePixelRatioF();
    context.nowMs = m_tickMs;
    context.view = this;
    // The painter is kept from row to row and rebuilt only when the cover radius changes, so a
    // list with one radius builds it once per paint.
    std::optional<TrackRowPainter> rows;
    for (int i = first; i < count() && m_tops.at(i) <= exposed.bottom(); ++i) {
        const QRect box = rowRect(i);
        if (!box.intersects(exposed))
            continue;
        const QModelIndex index = m_model->index(i);
        const int radius = m_model->row(i).options.coverRadius;
        if (!rows || rows->look()->coverRadius != radius)
            rows.emplace(rowLook(radius));
        TrackRow row = TrackRowDelegate::rowAt(index, this, context.devicePixelRatio, false);
        row.showFavorite = row.favorite;
        row.cover = m_model->cover(i, context.devicePixelRatio);
        // Each row is painted in its own coordinates from 0,0 and moved into place by the
        // translate below. save and restore keep these shifts and clips from adding up over the
        // rows.
        context.rect = QRect(0, 0, box.width(), box.height());
        context.hovered = i == m_hovered;
        context.selected = i == m_focused;
        painter.save();
        painter.setClipRect(box);
        painter.translate(0, box.top());
        rows->paint(painter, context, row);
        painter.restore();
    }
}

// Gives the full title only when it is wider than the text area, and an empty string when it fits.
QString NetEaseDetailSongList::cutTitle(int row) const
{
    const QString &name = song(row).name;
    return QFontMetrics(pixelFont(font(), 15, QFont::Medium)).horizontalAdvance(name) > textRect(row).width() ? name : QString();
}

// Actions row

namespace {

// A group that taps as a whole.
class TapGroup : public QWidget {
public:
    TapGroup(std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        // Tab can reach the group, but a click does not move the focus to it, so the page keeps
        // the arrow keys after a mouse tap.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The tap counts on release and only inside the group, so pressing and then dragging away
        // cancels it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // These keys stop here. Handing them to QWidget would pass them up to the page, whose own
        // handler would also play the focused row on Return.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
            m_onTap();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> m_onTap;
};

// The red round play button of play all.
class PlayAllIcon : public QWidget {
public:
    explicit PlayAllIcon(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(40, 40);
        // Clicks go through the icon to the TapGroup around it, which makes the icon part of the
        // tap area.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(kAccent));
        p.drawEllipse(rect());
        QPainterPath tri;
        // The corners average to x = (16 + 28 + 16) / 3 = 20 and y = 20, so the triangle's centre
        // of mass sits in the middle of the 40-pixel circle, although its bounding box lies 2 to
        // the right.
        tri.moveTo(16, 12);
        tri.lineTo(28, 20);
        tri.lineTo(16, 28);
        tri.closeSubpath();
        p.fillPath(tri, Qt::white);
    }
};

} // namespace

NetEaseDetailActionsRow::NetEaseDetailActionsRow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("netease-detail-actions"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_playAll = new TapGroup([this] { Q_EMIT playAllTapped(); }, this);
    m_playAll->setObjectName(QStringLiteral("netease-play-all"));
    auto *playRow = new QHBoxLayout(m_playAll);
    playRow->setContentsMargins(0, 0, 0, 0);
    playRow->setSpacing(10);
    playRow->addWidget(new PlayAllIcon(m_playAll));
    m_playAllText = textLabel(S::of(parent).playAll(), 16, QFont::DemiBold, 0xFFFFFFFF, m_playAll);
    playRow->addWidget(m_playAllText);
    row->addWidget(m_playAll);
    row->addStretch(1);
    // The group starts with empty text and no icon. setCollected fills in both, so a page that
    // shows the group has to call it first.
    m_collect = new TapGroup([this] { Q_EMIT collectTapped(); }, this);
    m_collect->setObjectName(QStringLiteral("netease-collect"));
    auto *collectRow = new QHBoxLayout(m_collect);
    collectRow->setContentsMargins(0, 0, 0, 0);
    collectRow->setSpacing(6);
    m_collectText = textLabel(QString(), 14, QFont::Medium, 0xFFEDEDED, m_collect);
    collectRow->addWidget(m_collectText);
    row->addWidget(m_collect);
}

void NetEaseDetailActionsRow::setCollectShown(bool shown) { m_collect->setVisible(shown); }
// Uses isHidden rather than isVisible, which would also be false whenever the page itself is not
// on screen.
bool NetEaseDetailActionsRow::collectShown() const { return !m_collect->isHidden(); }
QString NetEaseDetailActionsRow::collectText() const { return m_collectText->text(); }
void NetEaseDetailActionsRow::setPlayAllText(const QString &text) { m_playAllText->setText(text); }

void NetEaseDetailActionsRow::setCollected(bool collected, const QString &collectedIcon, const QString &plainIcon)
{
    m_collectText->setText(collected ? S::of(this).favoriteAdded() : S::of(this).favoriteAction());
    const QString icon = collected ? collectedIcon : plainIcon;
    // The text is set on every call, but the icon is rebuilt only when its path changes or none
    // exists yet, since a collected state can change while the icon stays the same.
    if (icon == m_icon && m_collectIcon)
        return;
    m_icon = icon;
    delete m_collectIcon;
    m_collectIcon = new NetEaseMoreIcon(24, icon, false, m_collect);
    m_collectIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The new icon goes in at position 0 to stay ahead of the text; adding it at the end would put
    // it after the label. The cast relies on the layout the constructor gave this group.
    static_cast<QHBoxLayout *>(m_collect->layout())->insertWidget(0, m_collectIcon);
}

// Top bar

NetEaseDetailTopBar::NetEaseDetailTopBar(QWidget *parent)
    : QWidget(parent)
    , m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("netease-detail-top-bar"));
    m_fade->setDuration(kFadeMs);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    // The animation writes its progress into m_opacity, which is also where setPinned starts the
    // next fade from.
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toDouble();
        update();
    });
    m_back = new NetEaseBackButton(this);
    m_back->setObjectName(QStringLiteral("netease-back"));
    connect(m_back, &NetEaseBackButton::tapped, this, &NetEaseDetailTopBar::backTapped);
    m_more = new NetEaseMoreIcon(20, QStringLiteral("assets/images/svg/icon_neatese_dot.svg"), true, this);
    m_more->setObjectName(QStringLiteral("netease-detail-more"));
    connect(m_more, &NetEaseMoreIcon::tapped, this, &NetEaseDetailTopBar::moreTapped);
    setFixedHeight(kHeight);
}

void NetEaseDetailTopBar::setTitle(const QString &title)
{
    m_title = title;
    update();
}

void NetEaseDetailTopBar::setBackgroundColor(const QColor &color)
{
    m_color = color;
    update();
}

void NetEaseDetailTopBar::setMoreShown(bool shown) { m_more->setVisible(shown); }

void NetEaseDetailTopBar::setPinned(bool pinned)
{
    if (pinned == m_pinned)
        return;
    m_pinned = pinned;
    // Stopping first and starting from the current opacity lets a fade turn round halfway:
    // unpinning at 0.4 runs from 0.4 to 0 instead of jumping to 1.
    m_fade->stop();
    m_fade->setStartValue(m_opacity);
    m_fade->setEndValue(pinned ? 1.0 : 0.0);
    m_fade->start();
}

void NetEaseDetailTopBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const Qt::LayoutDirection dir = layoutDirection();
    const QSize back = m_back->size();
    // Each button is centred in a slot 58 wide at its end of the bar. A back button 32 wide sits
    // at x = 13, and the more button in a bar 400 wide sits at 355. visualRect swaps the ends in
    // right-to-left layouts.
    m_back->move(QStyle::visualRect(dir, rect(), QRect((58 - back.width()) / 2, (kHeight - back.height()) / 2, back.width(), back.height())).topLeft());
    const QSize more = m_more->sizeHint().isValid() ? m_more->sizeHint() : QSize(32, 32);
    m_more->setGeometry(QStyle::visualRect(dir, rect(), QRect(width() - 58 + (58 - 32) / 2, (kHeight - 32) / 2, 32, 32)));
    Q_UNUSED(more);
}

// Only the colour and the title fade here. The two buttons are child widgets and paint themselves,
// so they stay visible while the bar is clear.
void NetEaseDetailTopBar::paintEvent(QPaintEvent *)
{
    if (m_opacity <= 0.001)
        return;
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.fillRect(rect(), m_color);
    const QFont font = pixelFont(this->font(), 17, QFont::Bold);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(0xFFFFFFFF));
    // Both ends leave out the 58-wide button slots, which keeps the title centred in the bar and
    // clear of the buttons; a longer title is cut with an ellipsis.
    const QRect text = rect().adjusted(58, 0, -58, 0);
    painter.drawText(text, Qt::AlignCenter, QFontMetrics(font).elidedText(m_title, Qt::ElideRight, text.width()));
}

// Page frame

NetEaseDetailPageBase::NetEaseDetailPageBase(const QString &objectName, const NetEaseCard &card, QWidget *parent)
    : StreamingDetailPage(Look{Qt::black, kColumnMax, QString(), QStringLiteral("[NetEaseDetailPage]"), 260, true}, parent)
    , m_card(card)
{
    setObjectName(objectName);
    // Qt will not clear the page before painting, so the page and its background have to cover all
    // of it. layoutOverlays keeps the background at the full page size for this.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_load.showLoaded();
    m_gradient = new MusicBlurGradientBackground(this);
    m_gradient->setObjectName(QStringLiteral("netease-detail-background"));
    m_gradient->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The background is a sibling of the scroll area and must lie beneath it, or it would cover
    // the content.
    m_gradient->stackUnder(scrollArea());
    m_background = m_gradient;

    // The content clears the top bar and the mini player.
    content()->layout()->setContentsMargins(0, NetEaseDetailTopBar::kHeight, 0, 112);
    scrollArea()->setObjectName(QStringLiteral("netease-detail-scroll"));
    NetEaseTabSupport::styleScrollArea(scrollArea());
    // The page keeps the keyboard: Up and Down move between rows rather than scroll.
    scrollArea()->setFocusPolicy(Qt::NoFocus);
    m_column = contentColumn();
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(20, 0, 20, 0);
    m_columnLayout->setSpacing(0);

    m_cover = new NetEaseNativeImage(m_column);
    m_cover->setObjectName(QStringLiteral("netease-detail-cover"));
    NetEaseNativeImage::Style coverStyle;
    coverStyle.background = QColor::fromRgba(kLoadingBox);
    coverStyle.iconSize = 30;
    coverStyle.radius = 30;
    m_cover->setStyle(coverStyle);
    m_columnLayout->addSpacing(8);
    m_columnLayout->addWidget(m_cover, 0, Qt::AlignHCenter);
    m_columnLayout->addSpacing(18);
    m_titleLabel = textLabel(QString(), 24, QFont::Bold, 0xFFFFFFFF, m_column);
    m_titleLabel->setObjectName(QStringLiteral("netease-detail-title"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_columnLayout->addWidget(m_titleLabel);
    m_columnLayout->addSpacing(6);
    m_subtitleLabel = textLabel(QString(), 14, QFont::Normal, kGrey, m_column);
    m_subtitleLabel->setObjectName(QStringLiteral("netease-detail-subtitle"));
    m_subtitleLabel->setAlignment(Qt::AlignCenter);
    m_columnLayout->addWidget(m_subtitleLabel);
    m_extraLabel = textLabel(QString(), 13, QFont::Normal, kGrey, m_column);
    m_extraLabel->setObjectName(QStringLiteral("netease-detail-extra"));
    m_extraLabel->setAlignment(Qt::AlignCenter);
    m_extraLabel->hide();
    m_columnLayout->addWidget(m_extraLabel);
    m_columnLayout->addSpacing(18);
    m_actions = new NetEaseDetailActionsRow(m_column);
    // The handlers are lambdas calling virtual methods, so the subclass's version is chosen at the
    // time of the tap, even though the connection is made while only the base part of the page
    // exists.
    connect(m_actions, &NetEaseDetailActionsRow::playAllTapped, this, [this] { playAllTapped(); });
    connect(m_actions, &NetEaseDetailActionsRow::collectTapped, this, [this] { collectTapped(); });
    m_columnLayout->addWidget(m_actions);
    m_columnLayout->addSpacing(18);

    m_stateBlock = new QWidget(m_column);
    m_stateBlock->setObjectName(QStringLiteral("netease-detail-state"));
    auto *stateColumn = new QVBoxLayout(m_stateBlock);
    stateColumn->setContentsMargins(0, 46, 0, 46);
    stateColumn->setSpacing(10);
    m_spinner = new GifLoadingWidget(44, QColor::fromRgba(kAccent), 800, m_stateBlock);
    m_spinner->setFixedSize(44, 44);
    stateColumn->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_stateText = textLabel(QString(), 14, QFont::Normal, kGrey, m_stateBlock);
    m_stateText->setObjectName(QStringLiteral("netease-detail-state-text"));
    // The text can contain a message from a failure, so any markup in it is shown as written and
    // not rendered.
    m_stateText->setTextFormat(Qt::PlainText);
    m_stateText->setAlignment(Qt::AlignCenter);
    m_stateText->setWordWrap(true);
    stateColumn->addWidget(m_stateText);
    auto *retry = new QPushButton(m_stateBlock);
    retry->setObjectName(QStringLiteral("netease-detail-retry"));
    retry->setCursor(Qt::PointingHandCursor);
    retry->setFlat(true);
    retry->setStyleSheet(QStringLiteral("QPushButton { color: #E5484D; background: transparent; border: none; font-size: 15px; padding: 6px 14px; }"
                                        "QPushButton:hover, QPushButton[keyboardFocus=\"true\"] { background: rgba(255,255,255,0.08); border-radius: 8px; }"));
    connect(retry, &QPushButton::clicked, this, [this] { reload(); });
    m_retry = retry;
    stateColumn->addWidget(m_retry, 0, Qt::AlignHCenter);
    m_columnLayout->addWidget(m_stateBlock);

    m_rowsBox = new NetEaseDetailSongList(m_column);
    m_rowsBox->setSpacing(m_rowSpacing);
    connect(m_rowsBox, &NetEaseDetailSongList::activated, this, [this](int row) {
        // The row is lit and scrolled into view before playing starts, so the arrow keys continue
        // from the row that was tapped.
        focusRow(row);
        playRow(row);
    });
    connect(m_rowsBox, &NetEaseDetailSongList::menuRequested, this, [this](int row) { openRowSheet(row); });
    m_columnLayout->addWidget(m_rowsBox);
    m_moreSpinner = new GifLoadingWidget(20, QColor::fromRgba(kAccent), 800, m_column);
    m_moreSpinner->setObjectName(QStringLiteral("netease-detail-more-spinner"));
    m_moreSpinner->setFixedSize(20, 20);
    m_moreSpinner->hide();
    m_columnLayout->addSpacing(12);
    m_columnLayout->addWidget(m_moreSpinner, 0, Qt::AlignHCenter);
    // The column is as tall as the page's content; the rows stand at its top.
    m_columnLayout->addStretch(1);

    placeContent();
    // The lit row follows the rows scrolled under a still mouse; content that grows or shrinks
    // under the scroll is measured again like a scroll.
    connect(scrollArea()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!m_closed)
            m_rowsBox->syncHover();
    });
    connect(scrollArea()->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (m_closed)
            return;
        updatePinnedHeaderVisibility();
        m_rowsBox->syncHover();
        checkNearEnd();
    });

    // Created after the background and the scroll area, so it is stacked above both and the
    // content scrolls beneath it.
    m_topBar = new NetEaseDetailTopBar(this);
    connect(m_topBar, &NetEaseDetailTopBar::backTapped, this, [this] { closePage(); });
    connect(m_topBar, &NetEaseDetailTopBar::moreTapped, this, [this] { moreTapped(); });
    setPinnedBar(m_topBar);
    setPinnedTitle(m_titleLabel);

    // Has to follow the creation of the top bar, since setHeader also writes the bar's title. It
    // shows what the card already knows until a load brings more.
    setHeader(card.title, card.subtitle.value_or(QString()).trimmed(), card.coverUrl);
}

// The scroll handlers and the palette callback test this flag before acting.
NetEaseDetailPageBase::~NetEaseDetailPageBase() { m_closed = true; }

void NetEaseDetailPageBase::markClosed() { m_closed = true; }

QString NetEaseDetailPageBase::loadFailureText(const ServiceFailure &failure) const
{
    return S::of(this).neteasePlaylistLoadFailed(NetEasePageKit::userErrorText(failure));
}

// The loaded id comes first, then the card's while nothing is loaded, then the caller's fallback
// if the chosen one is blank.
QString NetEaseDetailPageBase::sourceIdFrom(const QString &loadedId, const QString &fallback) const
{
    const QString id = (loadedId.isEmpty() ? m_card.id : loadedId).trimmed();
    return id.isEmpty() ? fallback : id;
}

QString NetEaseDetailPageBase::shownTitle() const { return m_title.trimmed().isEmpty() ? m_card.title : m_title; }
QString NetEaseDetailPageBase::shownCover() const { return m_coverUrl.trimmed().isEmpty() ? m_card.coverUrl : m_coverUrl; }

// Songs on screen win over everything: after a failed refresh with rows still present the answer
// is "rows", so the error block does not replace them. Loading is tested before the error, so a
// retry shows the spinner and not the old message.
QString NetEaseDetailPageBase::shownState() const
{
    if (m_load.isLoading() && m_songs.isEmpty())
        return QStringLiteral("loading");
    if (m_load.error() && m_songs.isEmpty())
        return QStringLiteral("error");
    if (m_songs.isEmpty())
        return QStringLiteral("empty");
    return QStringLiteral("rows");
}

void NetEaseDetailPageBase::setHeader(const QString &title, const QString &subtitle, const QString &coverUrl)
{
    m_titleLabel->setText(title);
    m_subtitleLabel->setText(subtitle);
    m_topBar->setTitle(title);
    // The cover is set only when its address changes, so a refresh with the same cover does not
    // start the image again.
    if (m_cover->url() != coverUrl)
        m_cover->setUrl(coverUrl);
}

void NetEaseDetailPageBase::setExtraLine(const QString &text)
{
    m_extraLabel->setText(text);
    m_extraLabel->setVisible(!text.isEmpty());
}

void NetEaseDetailPageBase::redraw()
{
    const QString state = shownState();
    const bool rows = state == QLatin1String("rows");
    m_stateBlock->setVisible(!rows);
    m_spinner->setVisible(state == QLatin1String("loading"));
    m_retry->setVisible(state == QLatin1String("error"));
    m_stateText->setVisible(state != QLatin1String("loading"));
    if (const bool failed = state == QLatin1String("error"); failed || state == QLatin1String("empty")) {
        // Reading the error without a check is valid here, because shownState answers "error" only
        // when one is set. For an empty list the page's own m_emptyText is preferred to the
        // general text.
        m_stateText->setText(failed ? *m_load.error() : m_emptyText.isEmpty() ? S::of(this).playlistNoSongs() : m_emptyText);
        setTextColour(m_stateText, QColor::fromRgba(failed ? kErrorText : kGrey));
        if (failed)
            static_cast<QPushButton *>(m_retry)->setText(S::of(this).retry());
    }
    m_rowsBox->setVisible(rows);
    m_moreSpinner->setVisible(isLoadingMore());
    m_topBar->setBackgroundColor(pinnedColor());
    // The pull spinner stays while the loader is busy, so a redraw in the middle of a refresh does
    // not end it early.
    if (!m_load.isLoading())
        finishRefreshSpinner();
}

void NetEaseDetailPageBase::finishRefreshSpinner()
{
    if (pullToRefresh()->isRefreshing())
        pullToRefresh()->setRefreshing(false);
}

NetEaseDetailSongList::Options NetEaseDetailPageBase::tileOptions(int) const { return {}; }

void NetEaseDetailPageBase::setRows(const QList<NetEasePlaylistSong> &rows)
{
    // Both lists are emptied together, because a row index is used for the widget and for m_songs
    // alike.
    m_rowsBox->clear();
    m_songs.clear();
    appendRows(rows);
}

void NetEaseDetailPageBase::appendRows(const QList<NetEasePlaylistSong> &rows)
{
    // The spacing is applied again here because a subclass can change m_rowSpacing after this
    // class's constructor has run.
    m_rowsBox->setSpacing(m_rowSpacing);
    // m_songs grows first, so a tileOptions override can look up the index it is given while the
    // widget builds the rows.
    m_songs.append(rows);
    m_rowsBox->append(rows, [this](int index) { return tileOptions(index); });
}

void NetEaseDetailPageBase::openRowSheet(int index)
{
    if (index < 0 || index >= m_songs.size())
        return;
    // The song is copied, since the sheet's callbacks can run after a reload has replaced or
    // shortened m_songs.
    const NetEasePlaylistSong song = m_songs.at(index);
    const QString artist = song.artist.trimmed();
    NetEaseSongActionSheetArgs args;
    args.title = song.name;
    args.subtitle = artist;
    args.coverUrl = song.coverUrl;
    args.songId = song.serviceId();
    args.isLiked = song.liked;
    QPointer<NetEaseDetailPageBase> self(this);
    // A song without an artist leaves this handler unset, as there is no name to open a page with.
    if (!artist.isEmpty())
        args.onViewArtistTap = [self, artist, song] {
            if (self)
                NetEaseSongRoutes::openArtist(self, artist, song.coverUrl);
        };
    const std::pair<QString, QString> album = rowSheetAlbum(song);
    args.onViewAlbumTap = [self, album, song] {
        if (self)
            NetEaseSongRoutes::openAlbum(self, album.first, album.second, song.coverUrl);
    };
    showNetEaseSongActionSheet(this, args);
}

// By default the album is looked for under the song's own name and artist. A page that knows the
// real album overrides this.
std::pair<QString, QString> NetEaseDetailPageBase::rowSheetAlbum(const NetEasePlaylistSong &song) const
{
    return {song.name, song.artist.trimmed()};
}

// The arguments are taken by value because the coroutine keeps running after the caller's own
// variables are gone. The toast needs a page that is still open, but the failure is logged either
// way.
QCoro::Task<> NetEaseDetailPageBase::sendSinglePlay(NetEaseCard card, NetEaseMusicDeviceControlService::SingleOptions options,
                                                    QString logTag)
{
    QPointer<NetEaseDetailPageBase> self(this);
    try {
        auto play = NetEaseMusicDeviceControlService::instance().playSingleFromCard(card, options);
        co_await std::move(play);
    } catch (const std::exception &error) {
        // A failed send is logged and shown as a refusal.
        LogUtils::e(logTag + QStringLiteral(" play failed: ") + QString::fromUtf8(error.what()));
        if (self && !self->isClosed())
            ToastUtils::show(self, S::of(self).neteaseSinglePlayFailed());
    }
}

QCoro::Task<> NetEaseDetailPageBase::sendCollectionPlay(QList<NetEaseCard> cards, QString category, QString cover, QString id,
                                                        QString title, std::optional<QString> subtitle, QString logTag, QString what)
{
    // Being a local, options stays in the coroutine's frame until the play call has finished, and
    // with it the playCheck function, whose captures must live that long. No artistOf is given, so
    // the check uses the artist on each card.
    const NetEaseMusicDeviceControlService::CollectionOptions options{.shouldAppendOnPlayFailure = NetEaseDetailRules::playCheck(QPointer<QWidget>(this)),
                                                                      .sourceCategory = category,
                                                                      .sourceCoverUrl = cover,
                                                                      .sourceId = id,
                                                                      .sourceTitle = title,
                                                                      .sourceSubtitle = subtitle};
    QPointer<NetEaseDetailPageBase> self(this);
    try {
        auto play = NetEaseMusicDeviceControlService::instance().playCollectionFromSourceWithVersionMode(cards, options);
        co_await std::move(play);
    } catch (const std::exception &error) {
        // A failed send is logged and shown as a refusal.
        LogUtils::e(logTag + QLatin1Char(' ') + what + QStringLiteral(" failed: ") + QString::fromUtf8(error.what()));
        if (self && !self->isClosed())
            ToastUtils::show(self, S::of(self).neteasePlayFailed());
    }
}

void NetEaseDetailPageBase::addAllToCurrentList(const QList<NetEasePlaylistSong> &songs, const QString &title, const QString &id,
                                                const QString &category, const QString &logTag)
{
    if (songs.isEmpty()) {
        ToastUtils::show(this, S::of(this).noPlaylistsAvailable());
        return;
    }
    // The cover and the cards are worked out now, before the task runs, so a later change to the
    // page does not alter what is added.
    runDetached(_addAll(NetEaseDetailRules::playableCards(songs), title, shownCover(), id, category, logTag), logTag + QStringLiteral(" add all"));
}

void NetEaseDetailPageBase::showTopSheet(const QList<NetEaseSongActionSheetOption> &options, const QString &title, const QString &subtitle)
{
    NetEaseSongActionSheetArgs args;
    args.title = title;
    args.subtitle = subtitle;
    args.coverUrl = shownCover();
    args.options = options;
    showNetEaseSongActionSheet(this, args);
}

QCoro::Task<> NetEaseDetailPageBase::_addAll(QList<NetEaseCard> cards, QString title, QString cover, QString id, QString category,
                                             QString logTag)
{
    using Device = NetEaseMusicDeviceControlService;
    QPointer<NetEaseDetailPageBase> self(this);
    std::optional<Device::Json> answer;
    try {
        auto supports = Device::instance().supportsSourceIdPlayMode();
        const bool sourceMode = co_await std::move(supports);
        // In source mode the collection is named by its id and category and the cards go unused.
        // Otherwise the songs themselves are sent, which leaves out those without a service id.
        if (sourceMode) {
            auto add = Device::instance().addCollectionToCurrentPlaylistFromSource(title, cover, id, category);
            answer = co_await std::move(add);
        } else {
            auto add = Device::instance().addListToCurrentPlaylistFromCards(cards);
            answer = co_await std::move(add);
        }
    } catch (const std::exception &error) {
        // A failure leaves answer empty and does not end the coroutine, so the toast below still
        // tells the user how it went.
        LogUtils::e(logTag + QStringLiteral(" add all failed: ") + QString::fromUtf8(error.what()));
    }
    if (!self || self->isClosed())
        co_return;
    const S &s = S::of(this);
    ToastUtils::show(this, Device::messageOf(answer, Device::isSuccess(answer) ? s.operationSuccess() : s.addToPlaylistFailed()));
}

// Claims the toggle for one request at a time. A caller should start toggleCollected only after
// true, because that is what releases the flag; a refused call for an empty id never sets it.
bool NetEaseDetailPageBase::beginCollectToggle(const QString &id)
{
    if (id.isEmpty()) {
        ToastUtils::show(this, S::of(this).favoriteOperationFailed());
        return false;
    }
    if (m_isTogglingCollect)
        return false;
    m_isTogglingCollect = true;
    return true;
}

QCoro::Task<> NetEaseDetailPageBase::toggleCollected(std::shared_ptr<NetEaseMusicHomeService> service, QString id, QString type,
                                                     QString title, bool successText)
{
    // The service outlives the page while its requests run.
    QPointer<NetEaseDetailPageBase> self(this);
    // The result tests true when the request succeeded, whatever the new state is. The state
    // itself is in value(), so a successful removal enters the first branch with value() false.
    const ServiceResult<bool> state = co_await service->toggleDetailCollectedState(id, type, title);
    if (!self || self->isClosed())
        co_return;
    const S &s = S::of(this);
    if (state) {
        m_isCollected = state.value();
        ToastUtils::show(this, state.value() ? (successText ? s.operationSuccess() : s.favoriteAdded()) : s.unfavoriteAction());
    } else {
        ServiceFailureRoute::showActionFailure(this, state.failure(), NetEasePageKit::userErrorText(state.failure()));
    }
    // Released after success and failure alike, and before redrawAll, so the redraw already sees
    // the toggle as free.
    m_isTogglingCollect = false;
    redrawAll();
}

QColor NetEaseDetailPageBase::pinnedColor() const { return m_coverBaseColor ? QColor::fromRgba(*m_coverBaseColor) : QColor::fromRgba(0xFF050505); }

void NetEaseDetailPageBase::coloursChanged()
{
    if (m_gradient)
        m_gradient->setColors(m_coverBaseColor, m_coverGradientColors);
    m_topBar->setBackgroundColor(pinnedColor());
}

void NetEaseDetailPageBase::updateCoverColours(const QString &coverUrl)
{
    const std::optional<QString> key = NetEaseImageResolver::buildCacheKey(coverUrl);
    const bool held = m_coverBaseColor.has_value() || m_coverGradientColors.has_value();
    // The same image is skipped only while colours from it are held, so a cover whose colours
    // never came is tried again at the next call.
    if (key && key == m_paletteCacheKey && held)
        return;
    // An address that yields no cache key is compared as plain text and tried once. A blank
    // address passes both tests, so the load can run and clear the colours of the previous cover.
    if (!key && !coverUrl.trimmed().isEmpty() && coverUrl == m_paletteSource)
        return;
    m_paletteCacheKey = key;
    m_paletteSource = coverUrl;
    // The number goes with the request through both waiting stages. If covers 1 and 2 are
    // requested quickly and 1 answers last, its number no longer matches and it cannot overwrite
    // the colours of 2.
    const int generation = ++m_paletteGeneration;
    _loadPalette(coverUrl, key, generation);
}

void NetEaseDetailPageBase::_loadPalette(QString coverUrl, std::optional<QString> key, int generation)
{
    // The palette image comes through the byte cache; the extraction decodes off the UI thread.
    NetEaseImageResolver::loadPaletteImage(coverUrl, this, [this, key, generation](const std::optional<NetEaseDisplayImage> &found) {
        if (m_closed || m_paletteGeneration != generation)
            return;
        // Without an image the old colours are dropped too, since they belong to another cover.
        // The repaint is skipped when there were none.
        if (!found) {
            if (m_coverBaseColor || m_coverGradientColors) {
                m_coverBaseColor.reset();
                m_coverGradientColors.reset();
                coloursChanged();
            }
            return;
        }
        runDetached(_refreshColours(*found, key, generation), QStringLiteral("[NetEaseDetailPage] cover colours"));
    });
}

QCoro::Task<> NetEaseDetailPageBase::_refreshColours(NetEaseDisplayImage found, std::optional<QString> key, int generation)
{
    QPointer<NetEaseDetailPageBase> self(this);
    CoverImageSource source;
    if (found.kind == NetEaseDisplayImage::Kind::memory)
        source = CoverImageSource::fromBytes(found.bytes);
    else if (found.kind == NetEaseDisplayImage::Kind::network)
        source = CoverImageSource::fromNetwork(found.location, found.headers);
    else
        source = CoverImageSource::fromFile(found.location);
    auto extract = CoverPaletteExtractor::extractGradientColors(source, key);
    const std::optional<QList<QRgb>> colours = co_await std::move(extract);
    // The extraction took time as well, so the page and the number are tested a second time.
    if (!self || self->m_closed || self->m_paletteGeneration != generation)
        co_return;
    // The first two colours form the gradient and the first is the base. Five colours give a
    // gradient of two, a single colour gives a base without a gradient, and none clears both.
    std::optional<QList<QRgb>> gradient;
    if (colours && colours->size() >= 2)
        gradient = colours->mid(0, 2);
    std::optional<QRgb> base = gradient ? std::optional<QRgb>(gradient->first()) : std::nullopt;
    if (!gradient && colours && !colours->isEmpty())
        base = colours->first();
    if (base == self->m_coverBaseColor && NetEaseDetailRules::sameGradient(gradient, self->m_coverGradientColors))
        co_return;
    self->m_coverBaseColor = base;
    self->m_coverGradientColors = gradient;
    self->coloursChanged();
}

void NetEaseDetailPageBase::scrolledNearEnd()
{
    // A list shorter than the page asks for nothing more.
    if (!m_closed && scrollArea()->verticalScrollBar()->maximum() > 0)
        nearEnd();
}

void NetEaseDetailPageBase::pinnedChanged(bool pinned)
{
    if (!m_closed)
        m_topBar->setPinned(pinned);
}

void NetEaseDetailPageBase::layoutCover()
{
    const int columnWidth = qMin(width(), kColumnMax);
    // The 40 is the column's left and right margin of 20 each: a column 360 wide offers 320 for
    // the cover before the limits apply. m_coverMin must not exceed m_coverMax, or std::clamp is
    // undefined.
    const int side = std::clamp(columnWidth - 40, m_coverMin, m_coverMax);
    m_cover->setFixedSize(side, side);
    m_cover->setLogicalSize(side, side);
}

void NetEaseDetailPageBase::layoutOverlays()
{
    m_background->setGeometry(rect());
    layoutCover();
    // The column is as wide as the page allows, whether or not the scroll bar takes its room.
    m_column->setFixedWidth(qMin(width(), kColumnMax));
}

void NetEaseDetailPageBase::resizeEvent(QResizeEvent *event)
{
    StreamingDetailPage::resizeEvent(event);
    // Waits for the next turn of the event loop, when the layout has settled and the title is in
    // its new place. With the page as context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { updatePinnedHeaderVisibility(); });
}

void NetEaseDetailPageBase::focusRow(int row)
{
    m_rowsBox->setFocusedRow(row);
    const QRect box = m_rowsBox->rowRect(row);
    if (!box.isEmpty()) {
        const QPoint centre = m_rowsBox->mapTo(content(), box.center());
        // The vertical margin is measured from the row's centre, so half the row's height is added
        // to leave 60 pixels clear above and below: 90 for a row 60 high. An invalid row has an
        // empty rectangle and does not scroll.
        scrollArea()->ensureVisible(centre.x(), centre.y(), 0, box.height() / 2 + 60);
    }
}

void NetEaseDetailPageBase::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton) {
        closePage();
        return;
    }
    StreamingDetailPage::mousePressEvent(event);
}

void NetEaseDetailPageBase::keyPressEvent(QKeyEvent *event)
{
    // The & binds tighter than &&, so this reads as the Left key with Alt held. It is tested
    // first, so it works in every state of the page, with or without rows.
    if (event->key() == Qt::Key_Left && event->modifiers() & Qt::AltModifier) {
        closePage();
        return;
    }
    if (NetEaseTabSupport::isRefreshKey(event)) {
        // No pull took place, so the spinner is switched on by hand; redraw switches it off once
        // the loader is done.
        pullToRefresh()->setRefreshing(true);
        reload();
        return;
    }
    // Without visible rows the keys below go on to the base page instead of moving an unseen
    // focus.
    if (m_rowsBox->count() > 0 && !m_rowsBox->isHidden()) {
        const int focused = m_rowsBox->focusedRow();
        if (event->key() == Qt::Key_Down) {
            // With nothing focused the index is -1, so Down lights row 0, and Up does the same
            // through its lower limit. At either end the focus stays where it is and does not
            // wrap.
            focusRow(qMin(m_rowsBox->count() - 1, focused + 1));
            return;
        }
        if (event->key() == Qt::Key_Up) {
            focusRow(qMax(0, focused - 1));
            return;
        }
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focused >= 0) {
            playRow(focused);
            return;
        }
        if (event->key() == Qt::Key_Menu && focused >= 0) {
            openRowSheet(focused);
            return;
        }
    }
    StreamingDetailPage::keyPressEvent(event);
}

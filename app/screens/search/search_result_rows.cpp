#include "screens/search/search_result_rows.h"

#include "kit/theme/pixel_font.h"
#include "kugoumusic/presentation/widgets/kugou_music_generated_cover.h"
#include "kugoumusic/presentation/widgets/kugou_music_singer_default_avatar.h"
#include "neteasemusic/data/images/netease_native_image_cache.h"
#include "neteasemusic/data/netease_image_resolver.h"
#include "screens/library/album_card_widget.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/artwork_resolver.h"
#include "kit/widgets/music/music_icons.h"
#include "kit/widgets/music/music_item_widget.h"
#include "kit/widgets/music/track_list_model.h"
#include "kit/widgets/music/track_row_painter.h"

#include <QtCore/QCache>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractItemView>

#include <algorithm>

// Both flags choose the artist; with neither set the album is shown. A missing or empty value gets
// the matching "unknown" text.
QString resolveSearchSongSubtitle(const MusicModel &song, bool isAppleMusic, bool isKugouHifi)
{
    if (isAppleMusic || isKugouHifi) {
        const QString artist = song.artist().value_or(QString());
        return artist.isEmpty() ? QStringLiteral("未知艺术家") : artist;
    }
    const QString album = song.album().value_or(QString());
    return album.isEmpty() ? QStringLiteral("未知专辑") : album;
}

// ---- Model.

SearchResultModel::SearchResultModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

// A valid parent is a row of this flat list, and rows have no children, so the answer there must
// be 0.
int SearchResultModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant SearchResultModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, for which rowAt answers null, so the roles below can rely on a
    // row.
    const SearchResultRow *row = rowAt(index.row());
    if (!row)
        return {};
    const bool song = row->kind == SearchResultRow::Kind::song;
    const bool library = row->source == SearchResultSource::library;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case TrackListModel::TitleRole:
        return song ? row->song.displayTitle() : row->title;
    case TrackListModel::SubtitleRole:
        return row->subtitle;
    case TrackListModel::AvailabilityRole:
        return true;
    case TrackListModel::CoverRole: // the look paints each source's cover from the row
        return index.row();
    case TrackListModel::KindRole: {
        // Picked by the numeric value of the kind, so the texts must stay in the order of that
        // enumeration. The text "header" must also equal look.headerKind in searchResultDelegate,
        // or headers would be laid out as ordinary rows.
        static const QString kinds[] = {QStringLiteral("header"), QString(), QStringLiteral("album"), QStringLiteral("artist")};
        return kinds[int(row->kind)];
    }
    case TrackListModel::ActionsRole:
        // Only songs of the library offer actions; rows of the services, albums, artists and
        // headers do not.
        return song && library;
    case TrackListModel::FavoriteRole:
        return song && row->song.isFavorite().value_or(0) == 1;
    case TrackListModel::MarkRole:
        // The callback may be unset, so it is tested before the call. It is asked anew at each
        // read and its answer is not stored in the row, so a change of the playing song shows once
        // the view reads the role again.
        return int(song && m_isPlaying && m_isPlaying(row->song) ? TrackMark::playing : TrackMark::none);
    case TrackListModel::QualityBadgesRole: {
        // The format is trimmed and lower-cased for the badge, so " FLAC " becomes flac. Rows that
        // are not songs, and songs from kugou, get an empty list.
        const QString format = row->song.format().value_or(QString()).trimmed().toLower();
        if (!song || row->source == SearchResultSource::kugou || format.isEmpty())
            return QStringList();
        return QStringList{format};
    }
    default:
        return {};
    }
}

// Headers stay enabled but cannot be selected. A row outside the list gets the same answer.
Qt::ItemFlags SearchResultModel::flags(const QModelIndex &index) const
{
    const SearchResultRow *row = rowAt(index.row());
    if (!row || row->kind == SearchResultRow::Kind::header)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// A reset makes views drop their selection and persistent indexes. To add a group while keeping
// those, use insertRowsAt.
void SearchResultModel::setRows(QList<SearchResultRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void SearchResultModel::insertRowsAt(int at, QList<SearchResultRow> rows)
{
    if (rows.isEmpty())
        return;
    // A position outside the list is moved to its nearer end: with 3 rows, 9 becomes 3 and the new
    // rows are appended.
    at = std::clamp(at, 0, int(m_rows.size()));
    // The last row number is inclusive: two rows put in at 3 are announced as 3 to 4. An empty
    // list would give an end before the start, which is why it returns early above.
    beginInsertRows(QModelIndex(), at, at + int(rows.size()) - 1);
    // Opens a gap of blank rows first and then moves the new ones into it, so their texts and
    // pictures are not copied. Both steps must stay between the begin and end calls.
    m_rows.insert(at, rows.size(), SearchResultRow());
    std::move(rows.begin(), rows.end(), m_rows.begin() + at);
    endInsertRows();
}

// The pointer leads into m_rows and holds only until the next setRows or insertRowsAt; look the
// row up again rather than keeping it.
const SearchResultRow *SearchResultModel::rowAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

QStringList SearchResultModel::groupTitles() const
{
    QStringList titles;
    for (const SearchResultRow &row : m_rows)
        if (row.kind == SearchResultRow::Kind::header)
            titles.append(row.title);
    return titles;
}

// ---- Rows.

namespace {

using namespace search_result_rows;

// Turns a logical side length into device pixels, dropping any fraction: 50 at a ratio of 1.25 is
// 62.5 and becomes 62.
QSize decodeSize(int logical, qreal dpr) { return QSize(int(logical * dpr), int(logical * dpr)); }

// Reflects r inside outer for right-to-left layouts. QRect's right edge is left + width - 1, so in
// an outer rect from 0 to 99 a box from 0 to 23 moves to 76 to 99 and keeps its width.
QRect mirrored(const QRect &r, const QRect &outer, Qt::LayoutDirection direction)
{
    if (direction != Qt::RightToLeft)
        return r;
    return QRect(outer.left() + outer.right() - r.right(), r.top(), r.width(), r.height());
}

// Fills the box completely, keeps the picture's proportions and crops what sticks out. A picture
// of 200x100 in a box of 50x50 is scaled to 100x50 and loses 25 at the left and at the right.
void drawImageIn(QPainter &p, const QRectF &r, const QImage &image, bool circle)
{
    QPainterPath clip;
    if (circle)
        clip.addEllipse(r);
    else
        clip.addRoundedRect(r, 8, 8);
    // The clip must not outlast this picture, or whatever is painted next would be cut to the same
    // shape.
    p.save();
    p.setClipPath(clip);
    const QSizeF scaled = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(r.center().x() - scaled.width() / 2, r.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
    p.drawImage(target, image);
    p.restore();
}

void paintPlaceholder(QPainter &p, const QRectF &r, bool circle, MusicIcons::Icon icon)
{
    QPainterPath clip;
    if (circle)
        clip.addEllipse(r);
    else
        clip.addRoundedRect(r, 8, 8);
    p.fillPath(clip, QColor::fromRgba(0xFF424242));
    const QRectF glyph(r.center().x() - 12, r.center().y() - 12, 24, 24);
    MusicIcons::paint(p, icon, glyph, Qt::white);
}

bool isNetworkAddress(const QString &address)
{
    return address.startsWith(QLatin1String("http://")) || address.startsWith(QLatin1String("https://"));
}

// A cloud-music cover through the service's own image cache (its loader sends the headers the
// image host wants): the decoded picture, or null while it loads or after it failed.
struct NetEaseRowImage {
    QImage image;
    bool failed = false;
};

// Runs during painting, so it looks in the cheapest place first: decoded pictures, known failures,
// bytes already in the service's cache, and only then a load. The tables are keyed by the url as
// given, not by the candidate address that answered.
NetEaseRowImage neteaseRowImage(const QString &url, QWidget *view)
{
    // Each picture counts as 1, so at most 24 decoded ones are kept. A dropped one is decoded
    // again from the cached bytes if these are still there.
    static QCache<QString, QImage> decoded(24);
    static QSet<QString> pending;
    // Entries are not taken out again, so a failed address is not retried for as long as the
    // program runs. This keeps every repaint from starting another load.
    static QSet<QString> failed;
    if (const QImage *hit = decoded.object(url))
        return {*hit, false};
    if (failed.contains(url))
        return {QImage(), true};
    // The service's candidate addresses (cleaned up, the image host's secure form first), as
    // every other cover of the service is asked for.
    const QStringList candidates = NetEaseImageResolver::buildNetworkCandidates(url);
    if (candidates.isEmpty()) {
        failed.insert(url);
        return {QImage(), true};
    }
    for (const QString &candidate : candidates) {
        // The first candidate with cached bytes decides: if those cannot be decoded, the url
        // counts as failed and later candidates are not tried.
        const std::optional<QByteArray> bytes = NetEaseNativeImageCache::peek(candidate);
        if (!bytes)
            continue;
        QImage image = QImage::fromData(*bytes);
        if (image.isNull()) {
            failed.insert(url);
            return {QImage(), true};
        }
        // The cache owns the object it is given and may delete it at a later insert, so the caller
        // gets its own QImage, which shares the pixels without copying them.
        decoded.insert(url, new QImage(image));
        return {image, false};
    }
    // A row may be painted many times during one load; pending lets only the first paint start it.
    // The url is entered before the call, so a callback that ran at once would still find it to
    // remove. Without a view no load starts and the answer stays "loading".
    if (!pending.contains(url) && view) {
        pending.insert(url);
        // The view may be destroyed before the load ends; the guarded pointer is then null and no
        // repaint is asked for.
        QPointer<QWidget> target(view);
        // The callback only notes a failure and asks for a repaint. The picture itself is decoded
        // by that next paint, which comes back through peek.
        NetEaseNativeImageCache::loadFirst(candidates, view, [url, target](int, const std::optional<QByteArray> &bytes) {
            pending.remove(url);
            if (!bytes || QImage::fromData(*bytes).isNull())
                failed.insert(url);
            // An item view draws its rows on its viewport, so updating the view itself would not
            // repaint them.
            if (auto *list = qobject_cast<QAbstractItemView *>(target.data()))
                list->viewport()->update();
            else if (target)
                target->update();
        });
    }
    return {QImage(), false};
}

// The cloud-music placeholder: a dark box with the service's red note, while a cover loads.
void paintNetEaseLoading(QPainter &p, const QRectF &r, bool circle, const QColor &background, const QColor &note, double noteSize)
{
    QPainterPath clip;
    if (circle)
        clip.addEllipse(r);
    else
        clip.addRoundedRect(r, 8, 8);
    p.fillPath(clip, background);
    const QRectF glyph(r.center().x() - noteSize / 2, r.center().y() - noteSize / 2, noteSize, noteSize);
    MusicIcons::paint(p, MusicIcons::Icon::musicNote, glyph, note);
}

// Neutral source marks of our own: a tinted disc with a note for the library and the first
// letter of the service otherwise.
void paintSourceIcon(QPainter &p, const QRectF &r, SearchResultSource source)
{
    // Both tables are read by the numeric value of the source and must keep its order. A new
    // source needs an entry in each, or the read goes past the end. The library's letter is empty
    // because it gets a note instead.
    static const QRgb tints[] = {0xFF52C8FF, 0xFF8E8E93, 0xFF6FBF73, 0xFFB0706F, 0xFF5B8DEF};
    static const char *letters[] = {"", "A", "S", "N", "K"};
    const int i = int(source);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(tints[i]));
    p.drawEllipse(r);
    if (source == SearchResultSource::library) {
        MusicIcons::paint(p, MusicIcons::Icon::musicNote, r.adjusted(5, 5, -5, -5), Qt::white);
    } else {
        // The letter takes 55 percent of the height: 24 gives 13. The lower bound keeps a tiny box
        // from asking for a font of size 0.
        QFont font = pixelFont(p.font(), std::max(1, int(r.height() * 0.55)), QFont::Bold);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, QString::fromLatin1(letters[i]));
    }
    p.restore();
}

void paintHeader(QPainter &p, const RowPaintContext &c, const SearchResultRow &row)
{
    const QRect r = c.rect;
    const Qt::LayoutDirection dir = c.direction;
    const QRect icon = mirrored(QRect(r.left(), r.top() + 8, 24, 24), r, dir);
    // The row's own icon comes first; the drawn source mark stands in when no pixmap can be had
    // for it.
    const QPixmap pixmap = AppAssets::pixmap(row.icon, QSize(24, 24), c.devicePixelRatio);
    if (!pixmap.isNull())
        p.drawPixmap(icon, pixmap);
    else
        paintSourceIcon(p, icon, row.source);
    QFont font = pixelFont(p.font(), 16, QFont::DemiBold);
    p.setFont(font);
    p.setPen(c.palette.primaryText);
    const QRect text = mirrored(QRect(r.left() + 32, r.top() + 8, r.width() - 32, 24), r, dir);
    // The side is already chosen from the direction here. Without AlignAbsolute, Qt would swap
    // left and right once more in a right-to-left painter.
    p.drawText(text, Qt::AlignVCenter | Qt::AlignAbsolute | (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft), row.title);
}

// A song's cover: the library's from the device, a cloud-music one through the service's cache,
// another service's from its address, else the default picture of the title.
void paintSongCover(QPainter &p, const QRectF &cover, const SearchResultRow &row, QWidget *view, qreal dpr)
{
    const MusicModel &song = row.song;
    QImage image;
    const QString coverArt = song.coverArt().value_or(QString()).trimmed();
    bool neteaseLoading = false;
    if (row.source == SearchResultSource::library) {
        image = ArtworkResolver::imageFor(ArtworkResolver::candidates(song), decodeSize(kCover, dpr), view, {});
    } else if (row.source == SearchResultSource::netease && !coverArt.isEmpty()) {
        const NetEaseRowImage loaded = neteaseRowImage(coverArt, view);
        image = loaded.image;
        // Only a load still under way shows the note; after a failure the song falls through to
        // the default cover of its title.
        neteaseLoading = image.isNull() && !loaded.failed;
    } else if (isNetworkAddress(coverArt))
        image = ArtworkResolver::imageFor({ArtworkResolver::Source{ArtworkResolver::Source::Kind::network, coverArt, {}}},
                                          decodeSize(kCover, dpr), view, {});
    if (!image.isNull()) {
        drawImageIn(p, cover, image, false);
    } else if (neteaseLoading) {
        paintNetEaseLoading(p, cover, false, QColor::fromRgba(0xFF424242), Qt::white, 20);
    } else {
        QPainterPath clip;
        clip.addRoundedRect(cover, 8, 8);
        p.save();
        // The default cover is clipped to the same rounded corners as a loaded picture, so the
        // shape does not change when the picture arrives.
        p.setClipPath(clip);
        MusicItemWidget::paintDefaultCover(p, cover, song.displayTitle());
        p.restore();
    }
}

// An album's cover or an artist's avatar, each source's own.
void paintEntityCover(QPainter &p, const QRectF &cover, const SearchResultRow &row, QWidget *view, qreal dpr)
{
    const bool isArtist = row.kind == SearchResultRow::Kind::artist;
    const bool library = row.source == SearchResultSource::library;
    QImage image;
    if (library && !isArtist) {
        // Without a device address nothing is asked for, the image stays null and the cover is
        // drawn from the album's name.
        if (const auto url = ArtworkResolver::deviceCoverUrl(row.album.coverArt))
            image = ArtworkResolver::imageFor({ArtworkResolver::Source{ArtworkResolver::Source::Kind::network, *url, {}}},
                                              decodeSize(kCover, dpr), view, {});
        if (!image.isNull())
            drawImageIn(p, cover, image, false);
        else
            LibraryCards::buildDefaultCover(p, row.album.name, cover);
    } else if (library) {
        // A library artist's picture has to be in the row already; no load is started from here.
        if (!row.artwork.isNull())
            drawImageIn(p, cover, row.artwork, true);
        else
            LibraryCards::buildDefaultAvatar(p, row.artist.name, cover);
    } else if (row.source == SearchResultSource::kugou) {
        const QString url = row.artworkUrl.trimmed();
        if (isNetworkAddress(url))
            image = ArtworkResolver::imageFor({ArtworkResolver::Source{ArtworkResolver::Source::Kind::network, url, {}}},
                                              decodeSize(kCover, dpr), view, {});
        if (isArtist) {
            // The singer avatar: the picture in a circle, else the service's default avatar.
            if (!image.isNull())
                drawImageIn(p, cover, image, true);
            else
                KugouMusicSingerDefaultAvatar::paint(p, cover);
        } else {
            // The generated album cover: the picture, else drawn artwork with the album's name.
            KugouCoverSpec spec;
            spec.title = row.title;
            spec.imageSource = url;
            spec.startColor = 0xFF3F4B56;
            spec.endColor = 0xFF171D23;
            spec.labelColor = 0xFFF7F2EB;
            spec.radius = 8;
            spec.labelInset = 5;
            KugouMusicGeneratedCover::paint(p, cover, spec, image, dpr);
        }
    } else if (row.source == SearchResultSource::netease) {
        const QString url = row.artworkUrl.trimmed();
        NetEaseRowImage loaded;
        if (!url.isEmpty())
            loaded = neteaseRowImage(url, view);
        // Three outcomes: the picture, the note while an address is still loading, and the plain
        // placeholder when there is no address or its load failed.
        if (!loaded.image.isNull())
            drawImageIn(p, cover, loaded.image, isArtist);
        else if (!url.isEmpty() && !loaded.failed)
            paintNetEaseLoading(p, cover, isArtist, QColor::fromRgba(0xFF1C1C1E), QColor::fromRgba(0xFFE5484D), 22);
        else
            paintPlaceholder(p, cover, isArtist, isArtist ? MusicIcons::Icon::person : MusicIcons::Icon::album);
    } else {
        // The remaining sources have no loading look of their own: the placeholder shows until an
        // image is there.
        if (!row.artworkUrl.trimmed().isEmpty())
            image = ArtworkResolver::imageFor({ArtworkResolver::Source{ArtworkResolver::Source::Kind::network, row.artworkUrl.trimmed(), {}}},
                                              decodeSize(kCover, dpr), view, {});
        if (!image.isNull())
            drawImageIn(p, cover, image, isArtist);
        else
            paintPlaceholder(p, cover, isArtist, isArtist ? MusicIcons::Icon::person : MusicIcons::Icon::album);
    }
}

} // namespace

// Builds the delegate that ties the model's rows to the painters above. The look must be complete
// before it is moved into the painter, and the delegate is owned by parent.
TrackRowDelegate *searchResultDelegate(SearchResultModel *model, TrackRowPressFade *fade, QObject *parent)
{
    TrackRowLook look;
    look.layout = TrackRowLook::Layout::mixed;
    look.height = kRowHeight;
    look.cover = kCover;
    look.headerKind = QStringLiteral("header");
    look.headerHeight = kHeaderHeight;
    // The callbacks live as long as the delegate, which may be longer than the model. Once the
    // model is gone, the header callback draws nothing and the cover callback answers 0.
    QPointer<SearchResultModel> rows(model);
    look.paintHeader = [rows](QPainter &p, const RowPaintContext &c, const TrackRow &track) {
        // coverSource carries the row number that the model gave for CoverRole, so that role and
        // both callbacks must change together.
        if (const SearchResultRow *row = rows ? rows->rowAt(track.coverSource.toInt()) : nullptr)
            paintHeader(p, c, *row);
    };
    look.paintCover = [rows](QPainter &p, const QRectF &cover, const TrackRow &track, const RowPaintContext &c) {
        const SearchResultRow *row = rows ? rows->rowAt(track.coverSource.toInt()) : nullptr;
        if (!row)
            return 0;
        // The image loaders take a non-const widget because they ask it to repaint later, while
        // the paint context holds a const one.
        auto *view = const_cast<QWidget *>(c.view);
        if (row->kind == SearchResultRow::Kind::song)
            paintSongCover(p, cover, *row, view, c.devicePixelRatio);
        else
            paintEntityCover(p, cover, *row, view, c.devicePixelRatio);
        return kCover;
    };
    auto *delegate = new TrackRowDelegate(TrackRowPainter(std::move(look)), parent);
    delegate->setHintWidth(TrackRowDelegate::kViewWidth);
    delegate->setPressFade(fade);
    delegate->setTapsSameRow(true);
    return delegate;
}

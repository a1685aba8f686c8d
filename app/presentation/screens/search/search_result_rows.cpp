/*
 * Turns a flat list of search results, with group headers and result rows mixed, into painted and
 * tappable rows. The delegate reads rows from the model, asks the tap feedback how far a row's
 * pressed look has come, and picks the cover by source: a picture already at hand, a loading look
 * or a drawn substitute. Painting a cloud-music cover may start a load, and the end of that load
 * asks for a repaint. In editorEvent() a press is remembered, and the matching release emits
 * moreTapped or activated.
 */
#include "presentation/screens/search/search_result_rows.h"

#include "kugoumusic/presentation/widgets/kugou_music_artwork.h"
#include "kugoumusic/presentation/widgets/kugou_music_widgets.h"
#include "neteasemusic/data/images/netease_native_image_cache.h"
#include "neteasemusic/data/netease_image_resolver.h"
#include "presentation/screens/library/album_card_widget.h"
#include "presentation/theme/theme_palette.h"
#include "presentation/widgets/common/app_assets.h"
#include "presentation/widgets/common/artwork_resolver.h"
#include "presentation/widgets/music/music_icons.h"
#include "presentation/widgets/music/music_item_widget.h"
#include "presentation/widgets/music/track_row_painter.h"

#include <QtCore/QCache>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractItemView>

#include <algorithm>

// Either flag chooses the artist, otherwise the album is shown. A missing value and an empty one
// are treated alike and give a fixed Chinese text for unknown artist or unknown album.
QString resolveSearchSongSubtitle(const MusicModel &song, bool isAppleMusic, bool isKugouHifi)
{
    if (isAppleMusic || isKugouHifi) {
        const QString artist = song.artist().value_or(QString());
        return artist.isEmpty() ? QStringLiteral("未知艺术家") : artist;
    }
    const QString album = song.album().value_or(QString());
    return album.isEmpty() ? QStringLiteral("未知专辑") : album;
}

// ---- Tap feedback.

SearchResultTapFeedback::SearchResultTapFeedback(QObject *parent)
    : QObject(parent)
    , _releaseTimer(new QTimer(this))
    , m_animation(new QVariantAnimation(this))
{
    _releaseTimer->setSingleShot(true);
    // Fires when the minimum pressed time has run out after an early release.
    connect(_releaseTimer, &QTimer::timeout, this, [this] { _setPressed(false); });
    m_animation->setDuration(kAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(0.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, &SearchResultTapFeedback::changed);
}

SearchResultTapFeedback::~SearchResultTapFeedback() { _releaseTimer->stop(); }

void SearchResultTapFeedback::press(const QPersistentModelIndex &row)
{
    // A release still waiting from the previous tap must not end this one.
    _releaseTimer->stop();
    _pressedAt.emplace();
    _pressedAt->start();
    // _setPressed() ignores an unchanged state, so a move to another row goes through false first
    // and the animation starts again.
    if (m_row != row && m_isPressed)
        _setPressed(false);
    m_row = row;
    _setPressed(true);
}

void SearchResultTapFeedback::release()
{
    // Keeps a quick tap visible: a release 30 ms after the press waits another kMinimumPressedMs -
    // 30 ms, while one that comes after the minimum ends the look at once. Without a press on
    // record the full minimum is used.
    const qint64 remaining = _pressedAt ? kMinimumPressedMs - _pressedAt->elapsed() : kMinimumPressedMs;
    _releaseTimer->stop();
    if (remaining > 0)
        _releaseTimer->start(int(remaining));
    else
        _setPressed(false);
}

// Unlike release(), this drops the minimum time; the delegate uses it for a press that did not
// become a tap.
void SearchResultTapFeedback::cancel()
{
    _releaseTimer->stop();
    _setPressed(false);
}

void SearchResultTapFeedback::_setPressed(bool pressed)
{
    if (m_isPressed == pressed)
        return;
    m_isPressed = pressed;
    // Starts from wherever the running animation is, so a release halfway through fades back from
    // there instead of jumping to 1 first.
    const double from = m_animation->currentValue().toDouble();
    m_animation->stop();
    m_animation->setStartValue(from);
    m_animation->setEndValue(pressed ? 1.0 : 0.0);
    m_animation->start();
    Q_EMIT changed();
}

double SearchResultTapFeedback::amount(const QModelIndex &row) const
{
    // m_row is kept after the release, so the same row still shows the fade back; every other row
    // gets 0.
    if (!m_row.isValid() || m_row != row)
        return 0.0;
    if (m_animation->state() != QAbstractAnimation::Running)
        return m_isPressed ? 1.0 : 0.0;
    return m_animation->currentValue().toDouble();
}

// ---- Model.

SearchResultModel::SearchResultModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int SearchResultModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant SearchResultModel::data(const QModelIndex &index, int role) const
{
    const SearchResultRow *row = rowAt(index.row());
    if (!row)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return row->kind == SearchResultRow::Kind::song ? row->song.displayTitle() : row->title;
    return {};
}

Qt::ItemFlags SearchResultModel::flags(const QModelIndex &index) const
{
    const SearchResultRow *row = rowAt(index.row());
    if (!row || row->kind == SearchResultRow::Kind::header)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void SearchResultModel::setRows(QList<SearchResultRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void SearchResultModel::insertRowsAt(int at, QList<SearchResultRow> rows)
{
    // An empty list would give beginInsertRows() a last row before the first.
    if (rows.isEmpty())
        return;
    // With 10 rows, 3 new ones at 4 are announced as rows 4 to 6; a position of 99 is clamped to
    // 10 and appends.
    at = std::clamp(at, 0, int(m_rows.size()));
    beginInsertRows(QModelIndex(), at, at + int(rows.size()) - 1);
    // Opens the gap with default rows first, so the new ones, which can carry images, are moved in
    // and not copied. begin() has to be taken after insert(), which can reallocate.
    m_rows.insert(at, rows.size(), SearchResultRow());
    std::move(rows.begin(), rows.end(), m_rows.begin() + at);
    endInsertRows();
}

// The pointer is valid only until setRows() or insertRowsAt() changes the list.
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

// ---- Delegate.

namespace {

// From layout units to device pixels, rounded down: 50 at a ratio of 1.25 becomes 62.
QSize decodeSize(int logical, qreal dpr) { return QSize(int(logical * dpr), int(logical * dpr)); }

QRect mirrored(const QRect &r, const QRect &outer, Qt::LayoutDirection direction)
{
    if (direction != Qt::RightToLeft)
        return r;
    // Reflects the box inside outer: with outer from 0 to 299, a box from 0 to 23 moves to 276 to
    // 299. Callers lay out for left-to-right and pass the result through here.
    return QRect(outer.left() + outer.right() - r.right(), r.top(), r.width(), r.height());
}

void drawImageIn(QPainter &p, const QRectF &r, const QImage &image, bool circle)
{
    QPainterPath clip;
    if (circle)
        clip.addEllipse(r);
    else
        clip.addRoundedRect(r, 8, 8);
    // The clip must end with the picture, or it would also cut the text painted afterwards.
    p.save();
    p.setClipPath(clip);
    // Fills the box and cuts the surplus: a 200 x 100 picture in a 50 x 50 box is scaled to 100 x
    // 50 and loses 25 on the left and on the right.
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

// Looks in three places in turn: decoded pictures, addresses known to fail, and the bytes the
// service's cache already holds. Only then does it start a load. A null image with failed false
// means there is no picture yet. The three containers are shared by all rows and views and are not
// locked, so calls belong on one thread.
NetEaseRowImage neteaseRowImage(const QString &url, QWidget *view)
{
    // Each picture costs 1 by default, so at most 24 stay decoded and the least recently used goes
    // first; an evicted one is decoded again from the service's cache if its bytes are still
    // there.
    static QCache<QString, QImage> decoded(24);
    static QSet<QString> pending;
    static QSet<QString> failed;
    // The cache owns the object and may delete it on a later insert, so a copy is returned.
    if (const QImage *hit = decoded.object(url))
        return {*hit, false};
    // Nothing takes an address out of failed, so it is not asked for again while the program runs.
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
        const std::optional<QByteArray> bytes = NetEaseNativeImageCache::peek(candidate);
        if (!bytes)
            continue;
        QImage image = QImage::fromData(*bytes);
        if (image.isNull()) {
            failed.insert(url);
            return {QImage(), true};
        }
        decoded.insert(url, new QImage(image));
        return {image, false};
    }
    // Repaints come through here again and again, so pending keeps one address from being
    // requested twice while its load runs. Without a view no load starts.
    if (!pending.contains(url) && view) {
        pending.insert(url);
        QPointer<QWidget> target(view);
        NetEaseNativeImageCache::loadFirst(candidates, view, [url, target](int, const std::optional<QByteArray> &bytes) {
            // The bytes are only checked here, not stored: the repaint runs this function again,
            // and that call looks for them with peek() and decodes them.
            pending.remove(url);
            if (!bytes || QImage::fromData(*bytes).isNull())
                failed.insert(url);
            // An item view paints its rows on the viewport, so update() on the view itself would
            // not redraw them.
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
    // Both tables are indexed by the enum's number, so a new or moved source needs its entry at
    // the same position in each.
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
        QFont font = p.font();
        // A mark 24 high gives 13 pixel letters; setPixelSize() accepts only sizes above 0, hence
        // the lower bound.
        font.setPixelSize(std::max(1, int(r.height() * 0.55)));
        font.setWeight(QFont::Bold);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, QString::fromLatin1(letters[i]));
    }
    p.restore();
}

} // namespace

SearchResultDelegate::SearchResultDelegate(SearchResultModel *model, SearchResultTapFeedback *feedback, QObject *parent)
    : PaintedListDelegate(parent)
    , m_model(model)
    , m_feedback(feedback)
{
}

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const SearchResultRow *row = m_model->rowAt(index.row());
    const int height = row && row->kind == SearchResultRow::Kind::header ? kHeaderHeight : kRowHeight;
    return QSize(option.rect.width(), height);
}

QRect SearchResultDelegate::moreRect(const QRect &rect, Qt::LayoutDirection direction)
{
    // Taken from the row painter, so the tap area used in editorEvent() follows its layout.
    return TrackRowPainter::resultMoreRect(rect, direction);
}

void SearchResultDelegate::paintRow(QPainter &p, const RowPaintContext &c, const QModelIndex &index) const
{
    const SearchResultRow *row = m_model->rowAt(index.row());
    if (!row)
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (row->kind == SearchResultRow::Kind::header) {
        paintHeader(p, c, *row);
        return;
    }
    const QRect r = c.rect;
    // The pressed look: faded and a little smaller, eased.
    const double pressed = m_feedback ? m_feedback->amount(index) : 0.0;
    // amount() runs from 0 to 1, and opacity and scale follow it linearly: at 0.5 each is halfway
    // between 1 and its pressed constant.
    if (pressed > 0) {
        p.setOpacity(1.0 - (1.0 - SearchResultTapFeedback::kPressedOpacity) * pressed);
        const double scale = 1.0 - (1.0 - SearchResultTapFeedback::kPressedScale) * pressed;
        // Moving the centre to the origin and back makes the row shrink around its middle, not
        // towards the painter's origin.
        p.translate(r.center());
        p.scale(scale, scale);
        p.translate(-r.center());
    }
    if ((c.focused && c.viewHasFocus) || c.hovered)
        p.fillRect(r, c.palette.rowHover);
    const QRectF cover = mirrored(QRect(r.left(), r.top() + (r.height() - kCover) / 2, kCover, kCover), r, c.direction);
    if (row->kind == SearchResultRow::Kind::song)
        paintSong(p, c, *row, cover);
    else
        paintEntity(p, c, *row, cover);
}

void SearchResultDelegate::paintHeader(QPainter &p, const RowPaintContext &c, const SearchResultRow &header) const
{
    const SearchResultRow *row = &header;
    const QRect r = c.rect;
    const Qt::LayoutDirection dir = c.direction;
    const ThemePalette &pal = c.palette;
    const qreal dpr = c.devicePixelRatio;
    const QRect icon = mirrored(QRect(r.left(), r.top() + 8, 24, 24), r, dir);
    // A header whose icon asset gives no pixmap gets the drawn source mark instead.
    const QPixmap pixmap = AppAssets::pixmap(row->icon, QSize(24, 24), dpr);
    if (!pixmap.isNull())
        p.drawPixmap(icon, pixmap);
    else
        paintSourceIcon(p, icon, row->source);
    QFont font = p.font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(pal.primaryText);
    const QRect text = mirrored(QRect(r.left() + 32, r.top() + 8, r.width() - 32, 24), r, dir);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignAbsolute | (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft), row->title);
}

// A song: its cover here, the rest by the track row painter.
void SearchResultDelegate::paintSong(QPainter &p, const RowPaintContext &c, const SearchResultRow &songRow, const QRectF &cover) const
{
    const SearchResultRow *row = &songRow;
    const qreal dpr = c.devicePixelRatio;
    auto *viewObject = const_cast<QWidget *>(c.view);
    const bool library = row->source == SearchResultSource::library;
    const MusicModel &song = row->song;
    // Stays null when the source has no usable address or the picture is not there yet; the
    // branches further down then pick the substitute.
    QImage image;
    const QString coverArt = song.coverArt().value_or(QString()).trimmed();
    bool neteaseLoading = false;
    if (library) {
        image = ArtworkResolver::imageFor(ArtworkResolver::candidates(song), decodeSize(kCover, dpr), viewObject, {});
    } else if (row->source == SearchResultSource::netease && !coverArt.isEmpty()) {
        const NetEaseRowImage loaded = neteaseRowImage(coverArt, viewObject);
        image = loaded.image;
        neteaseLoading = image.isNull() && !loaded.failed;
    } else if (isNetworkAddress(coverArt))
        image = ArtworkResolver::imageFor({ArtworkResolver::Source{ArtworkResolver::Source::Kind::network, coverArt, {}}},
                                          decodeSize(kCover, dpr), viewObject, {});
    if (!image.isNull()) {
        drawImageIn(p, cover, image, false);
    } else if (neteaseLoading) {
        paintNetEaseLoading(p, cover, false, QColor::fromRgba(0xFF424242), Qt::white, 20);
    } else {
        // The clip gives the default cover the same 8 pixel corners as a real one from
        // drawImageIn().
        QPainterPath clip;
        clip.addRoundedRect(cover, 8, 8);
        p.save();
        p.setClipPath(clip);
        MusicItemWidget::paintDefaultCover(p, cover, song.displayTitle());
        p.restore();
    }
    // Pressed, hover and focus are not passed on, since paintRow() has already drawn them for the
    // whole row.
    RowPaintContext context;
    context.rect = c.rect;
    context.direction = c.direction;
    context.devicePixelRatio = dpr;
    context.palette = c.palette;
    context.view = c.view;
    TrackRow track;
    track.title = song.displayTitle();
    track.subtitle = row->subtitle;
    const QString format = song.format().value_or(QString()).trimmed().toLower();
    if (row->source != SearchResultSource::kugou && !format.isEmpty())
        track.badges = {format};
    track.mark = m_isPlaying && m_isPlaying(song) ? TrackMark::playing : TrackMark::none;
    track.showFavorite = library;
    track.favorite = song.isFavorite().value_or(0) == 1;
    // The more button goes to library songs only, and offersMore in editorEvent() uses the same
    // condition, so the two have to change together.
    track.showMore = library;
    TrackRowPainter(TrackRowPainter::Style::searchResult).paint(p, context, track);
}

// An album or an artist: cover or avatar, name, subtitle and a chevron.
void SearchResultDelegate::paintEntity(QPainter &p, const RowPaintContext &c, const SearchResultRow &entity, const QRectF &cover) const
{
    const SearchResultRow *row = &entity;
    const QRect r = c.rect;
    const Qt::LayoutDirection dir = c.direction;
    const ThemePalette &pal = c.palette;
    const qreal dpr = c.devicePixelRatio;
    auto *viewObject = const_cast<QWidget *>(c.view);
    const bool isArtist = row->kind == SearchResultRow::Kind::artist;
    const bool library = row->source == SearchResultSource::library;
    const int textLeft = kCover + 12;
    // The 44 left out on the far side are for the chevron: in a row from 0 to 359 the text ends at
    // 315 and the chevron covers 335 to 354.
    const QRect textBox(r.left() + textLeft, r.top(), r.width() - textLeft - 44, r.height());
    // Absolute: the painter of a right-to-left view would mirror a plain right alignment back to the left.
    const Qt::Alignment side = Qt::AlignAbsolute | (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);

    QImage image;
    if (library && !isArtist) {
        if (const auto url = ArtworkResolver::deviceCoverUrl(row->album.coverArt))
            image = ArtworkResolver::imageFor({ArtworkResolver::Source{ArtworkResolver::Source::Kind::network, *url, {}}},
                                              decodeSize(kCover, dpr), viewObject, {});
        if (!image.isNull())
            drawImageIn(p, cover, image, false);
        else
            LibraryCards::buildDefaultCover(p, row->album.name, cover);
    } else if (library) {
        // The artist photo comes ready in the row; nothing is loaded here.
        const QImage photo = row->artwork;
        if (!photo.isNull())
            drawImageIn(p, cover, photo, true);
        else
            LibraryCards::buildDefaultAvatar(p, row->artist.name, cover);
    } else if (row->source == SearchResultSource::kugou) {
        const QString url = row->artworkUrl.trimmed();
        if (isNetworkAddress(url))
            image = ArtworkResolver::imageFor({ArtworkResolver::Source{ArtworkResolver::Source::Kind::network, url, {}}},
                                              decodeSize(kCover, dpr), viewObject, {});
        if (isArtist) {
            // The singer avatar: the picture in a circle, else the service's default avatar.
            if (!image.isNull())
                drawImageIn(p, cover, image, true);
            else
                KugouMusicSingerDefaultAvatar::paint(p, cover);
        } else {
            // The generated album cover: the picture, else drawn artwork with the album's name.
            KugouCoverSpec spec;
            spec.title = row->title;
            spec.imageSource = url;
            spec.startColor = 0xFF3F4B56;
            spec.endColor = 0xFF171D23;
            spec.labelColor = 0xFFF7F2EB;
            spec.radius = 8;
            spec.labelInset = 5;
            KugouMusicGeneratedCover::paint(p, cover, spec, image, dpr);
        }
    } else if (row->source == SearchResultSource::netease) {
        const QString url = row->artworkUrl.trimmed();
        // Starts with a null image and failed false, which is also how a running load looks, so
        // the branches below test for an empty address as well.
        NetEaseRowImage loaded;
        if (!url.isEmpty())
            loaded = neteaseRowImage(url, viewObject);
        if (!loaded.image.isNull())
            drawImageIn(p, cover, loaded.image, isArtist);
        else if (!url.isEmpty() && !loaded.failed)
            paintNetEaseLoading(p, cover, isArtist, QColor::fromRgba(0xFF1C1C1E), QColor::fromRgba(0xFFE5484D), 22);
        else
            paintPlaceholder(p, cover, isArtist, isArtist ? MusicIcons::Icon::person : MusicIcons::Icon::album);
    } else {
        // These sources have no loading look: the placeholder stays until the picture arrives.
        if (!row->artworkUrl.trimmed().isEmpty())
            image = ArtworkResolver::imageFor({ArtworkResolver::Source{ArtworkResolver::Source::Kind::network, row->artworkUrl.trimmed(), {}}},
                                              decodeSize(kCover, dpr), viewObject, {});
        if (!image.isNull())
            drawImageIn(p, cover, image, isArtist);
        else
            paintPlaceholder(p, cover, isArtist, isArtist ? MusicIcons::Icon::person : MusicIcons::Icon::album);
    }
    QFont title = p.font();
    title.setPixelSize(16);
    title.setWeight(QFont::Medium);
    p.setFont(title);
    p.setPen(pal.primaryText);
    const bool hasSubtitle = !row->subtitle.trimmed().isEmpty();
    // With a subtitle, the title takes 10 to 32 and the subtitle 36 to 54 below the row's top;
    // without one the 22 high title is centred.
    const int titleTop = hasSubtitle ? r.top() + 10 : r.top() + (r.height() - 22) / 2;
    const QRect titleBox = mirrored(QRect(textBox.left(), titleTop, textBox.width(), 22), r, dir);
    p.drawText(titleBox, Qt::AlignVCenter | side, QFontMetrics(title).elidedText(row->title, Qt::ElideRight, titleBox.width()));
    if (hasSubtitle) {
        // p.font() is the title font by now, so size and weight are both set again.
        QFont small = p.font();
        small.setPixelSize(14);
        small.setWeight(QFont::Normal);
        p.setFont(small);
        p.setPen(pal.secondaryText);
        const QRect sub = mirrored(QRect(textBox.left(), titleTop + 26, textBox.width(), 18), r, dir);
        p.drawText(sub, Qt::AlignVCenter | side, QFontMetrics(small).elidedText(row->subtitle.trimmed(), Qt::ElideRight, sub.width()));
    }
    const QRect chevron = mirrored(QRect(r.right() - 24, r.center().y() - 10, 20, 20), r, dir);
    // Mirrors the chevron in place: x becomes twice its centre minus x, so with the centre at 14 a
    // point at 10 lands on 18. The flip stays on the painter, so this has to be the last thing
    // drawn.
    if (dir == Qt::RightToLeft) {
        p.translate(chevron.center().x() * 2.0, 0);
        p.scale(-1, 1);
    }
    MusicIcons::paint(p, MusicIcons::Icon::chevron, chevron, pal.secondaryText);
}

bool SearchResultDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const SearchResultRow *row = m_model->rowAt(index.row());
    if (!row || row->kind == SearchResultRow::Kind::header)
        return false;
    const bool songRow = row->kind == SearchResultRow::Kind::song;
    const bool offersMore = songRow && row->source == SearchResultSource::library;
    // Records where the tap began. The press returns false so that the view goes on with its own
    // handling. A press on the more button, or on an album or artist, starts no pressed look.
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_pressed = index;
        m_pressedMore = offersMore && moreRect(option.rect, option.direction).contains(mouse->position().toPoint());
        if (songRow && !m_pressedMore && m_feedback)
            m_feedback->press(index);
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const bool inside = option.rect.contains(mouse->position().toPoint());
        // A drag to another row or out of the row, or a release of another button, is no tap.
        const bool same = m_pressed == index && inside && mouse->button() == Qt::LeftButton;
        // The press decides between the two signals, so a pointer that slides off the more button
        // but stays within the row still means more.
        const bool more = m_pressedMore;
        // Cleared before the signals, so a slot that rebuilds the list finds no press left over.
        m_pressed = QPersistentModelIndex();
        m_pressedMore = false;
        if (m_feedback && m_feedback->isPressed()) {
            if (same)
                m_feedback->release();
            else
                m_feedback->cancel();
        }
        if (!same)
            return false;
        if (more)
            Q_EMIT moreTapped(index.row());
        else
            Q_EMIT activated(index.row());
        return true;
    }
    return false;
}

/*
 * Paints the hub's song rows, collection cards, create card and spinner, and holds the list model
 * and delegate that use them. The view asks the delegate for a row; paintRow takes that row's
 * entries from the model, places each with _cellRect and hands it to FavoriteRowPainter, which
 * draws the cover through FavoriteArtwork::paint. Clicks go the same way back: editorEvent calls
 * hitTest, which must use the same rectangles as the painting. Pictures are requested while
 * painting, so a first paint often shows a placeholder and a finished load asks the widget to
 * paint again. NetEase lookups share one static record for the whole process, so covers of the
 * same address share one walk.
 */
#include "features/unified_favorites/presentation/favorite_item_views.h"

#include "core/localization/hardcoded_ui_text.h"
#include "features/unified_favorites/presentation/favorite_artwork_hooks.h"
#include "features/unified_favorites/presentation/favorite_view_texts.h"
#include "generated/l10n/app_localizations.h"
#include "kit/theme/pixel_font.h"
#include "neteasemusic/data/netease_image_resolver.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/artwork_resolver.h"
#include "kit/widgets/common/cover_image_cache.h"
#include "kit/widgets/common/cover_label_layout.h"
#include "kit/widgets/common/playing_marks.h"
#include "kit/widgets/music/music_icons.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractItemView>

#include <algorithm>
#include <cmath>

namespace {

MusicIcons::Icon placeholderIconOf(FavoriteResourceType type)
{
    switch (type) {
    case FavoriteResourceType::song: return MusicIcons::Icon::musicNote;
    case FavoriteResourceType::playlist: return MusicIcons::Icon::playlist;
    case FavoriteResourceType::album: return MusicIcons::Icon::album;
    case FavoriteResourceType::artist: return MusicIcons::Icon::person;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new type is added.
    return MusicIcons::Icon::musicNote;
}

void paintPlaceholder(QPainter &painter, const QRectF &rect, FavoriteResourceType type, const ThemePalette &p)
{
    // The icon is 38% of the frame's width and centred: in a 54 px cover it is about 20.5 px wide.
    const double side = rect.width() * 0.38;
    const QRectF icon(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    MusicIcons::paint(painter, placeholderIconOf(type), icon, p.favoritePlaceholderIcon);
}

// The requested size is in device pixels and square, taken from the width alone: 54 px at a ratio
// of 1.5 asks for 81 x 81. A null image means there is nothing to draw yet, and the caller falls
// back to its own drawing.
QImage networkImage(const QString &url, const QRectF &rect, qreal dpr, QWidget *target)
{
    const int px = int(std::lround(rect.width() * dpr));
    QList<ArtworkResolver::Source> sources{ArtworkResolver::Source{ArtworkResolver::Source::Kind::network, url, {}}};
    return ArtworkResolver::imageFor(sources, QSize(px, px), target, [target] { target->update(); });
}

// A NetEase cover the way the service's own image view loads it: its candidate addresses walked
// through the service's byte cache, else the first one over the network with the image host's
// headers; decoded at the painted size off the UI thread. Null while it loads and when it failed;
// `target` repaints once it is ready.
QImage neteaseImage(const QString &url, const QRectF &rect, qreal dpr, QWidget *target)
{
    // Device pixels again, held within 1 to 1024 so that a frame of no width still asks for a real
    // size and a huge one has a ceiling. A 54 px cover at ratio 2 gives 108.
    const int px = std::clamp(int(std::lround(rect.width() * dpr)), 1, 1024);
    const QSize size(px, px);
    const std::optional<QString> key = NetEaseImageResolver::buildCacheKey(url);
    // An address that yields no key cannot be tracked below, so it ends here and the caller draws
    // the placeholder.
    if (!key)
        return QImage();
    // Shared by every call, whatever widget or row it paints. Addresses are keyed without a size
    // in the first two members, because one walk serves all sizes; failures are keyed with the
    // size.
    struct Walks {
        // What each address resolved to (bytes are dropped once decoded), and what failed.
        QHash<QString, NetEaseDisplayImage> resolved;
        QSet<QString> walking;
        QSet<QString> failed;
    };
    static Walks walks;
    // For a 54 px cover at ratio 2 this is the key followed by @108. A failure is remembered under
    // this name and nothing here removes it; otherwise the repaint after a failure would ask
    // again, fail again and repaint without end.
    const QString sized = *key + u'@' + QString::number(px);
    if (walks.failed.contains(sized))
        return QImage();
    CoverImageCache &cache = CoverImageCache::instance();
    // The load can finish after the widget is gone; the guarded pointer then turns null and the
    // repaint is skipped.
    QPointer<QWidget> repaint(target);
    // Runs when a decode ends, well or badly. A null image marks this size as failed before the
    // repaint, so that the next paint already sees the mark and settles on the placeholder.
    const auto ready = [repaint, sized](const QImage &image) {
        if (image.isNull())
            walks.failed.insert(sized);
        if (repaint)
            repaint->update();
    };
    // From the second paint on the address is usually resolved, and the kind found decides where
    // the pixels come from: a bundled picture, the image cache by address, or the image cache by
    // bytes.
    const auto it = walks.resolved.constFind(*key);
    if (it != walks.resolved.constEnd()) {
        const NetEaseDisplayImage &shown = it.value();
        switch (shown.kind) {
        case NetEaseDisplayImage::Kind::asset: return AppAssets::pixmap(shown.location, rect.size().toSize(), dpr).toImage();
        case NetEaseDisplayImage::Kind::network: {
            // A miss starts the request and returns the null image, so this paint shows the
            // placeholder; the repaint from the callback then finds the picture in the cache. The
            // headers kept from the walk must go with the request.
            const QImage hit = cache.cached(CoverImageCache::Source::network, shown.location, size);
            if (hit.isNull())
                cache.request(CoverImageCache::Source::network, shown.location, size, target, ready, {}, shown.headers);
            return hit;
        }
        case NetEaseDisplayImage::Kind::memory: {
            // The suffix, source and size must match those of the request made when the walk ends,
            // or the decoded picture would never be found here.
            const QImage hit = cache.cached(CoverImageCache::Source::bytes, *key + QStringLiteral("#bytes"), size);
            if (!hit.isNull())
                return hit;
            // Decoded for another size, or dropped from the cache: the bytes are fetched again.
            walks.resolved.remove(*key);
            // Leaves the switch to start a new walk below. The entry that `shown` refers to has
            // just been removed, so it must not be read after this point.
            break;
        }
        }
    }
    // Rows repaint often while hovering or animating; without this check each of those paints
    // would start another walk for the same address.
    if (walks.walking.contains(*key))
        return QImage();
    walks.walking.insert(*key);
    const QString address = *key;
    // The walk's end records the address and leads to a repaint, which comes back through this
    // function and takes the resolved branch. The mark in `walking` goes first on both outcomes,
    // since a leftover mark would block the address from then on.
    NetEaseImageResolver::loadDisplayImage(url, &cache, [address, size, ready, repaint](const std::optional<NetEaseDisplayImage> &image) {
        walks.walking.remove(address);
        if (!image) {
            ready(QImage());
            return;
        }
        // Only the copy loses its bytes. The request below still reads them from the original, so
        // clearing that one instead would leave nothing to decode.
        NetEaseDisplayImage kept = *image;
        kept.bytes.clear();
        walks.resolved.insert(address, kept);
        CoverImageCache &images = CoverImageCache::instance();
        // Bytes are decoded at once at the size of the paint that began the walk. The other kinds
        // need no decoding here, so a repaint is enough.
        if (image->kind == NetEaseDisplayImage::Kind::memory)
            images.request(CoverImageCache::Source::bytes, address + QStringLiteral("#bytes"), size, &images, ready, image->bytes);
        else if (repaint)
            repaint->update(); // the next paint asks for the picture at its address
    });
    return QImage();
}

// Fills the frame with a diagonal gradient and sets the title at the bottom left. The text size is
// 12% of the width but at least 9 px: a 54 px cover would get 6 and is raised to 9, a 116 px cover
// gets 13. Corners are not handled here; the caller's clip rounds them.
void paintKugouGeneratedCover(QPainter &painter, const QRectF &rect, const QString &title, const ThemePalette &p)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, p.favoriteKugouCoverTop);
    gradient.setColorAt(1, p.favoriteKugouCoverBottom);
    painter.fillRect(rect, gradient);
    const double inset = rect.width() * 0.08;
    QFont f = pixelFont(painter.font(), std::max(9, int(rect.width() * 0.12)), QFont::Bold);
    const QRectF text = rect.adjusted(inset, inset, -inset, -inset);
    CoverLabelLayout::lay(title, f, text.width(), 2, 7).paint(painter, text, p.favoriteKugouCoverText, Qt::AlignLeft | Qt::AlignBottom);
}

void paintOriginBadge(QPainter &painter, const QRectF &cover, FavoriteSource origin, const ThemePalette &p)
{
    QColor fill;
    QString letter;
    switch (origin) {
    case FavoriteSource::local: fill = p.originLibrary; break;
    case FavoriteSource::appleMusic: fill = p.originAppleMusic; letter = QStringLiteral("A"); break;
    case FavoriteSource::netease: fill = p.originNetease; letter = QStringLiteral("N"); break;
    case FavoriteSource::kugou: fill = p.originKugou; letter = QStringLiteral("K"); break;
    // This value names the recently played list and has no badge of its own, so nothing is drawn.
    case FavoriteSource::recent: return;
    }
    MusicIcons::paintOriginBadge(painter, cover, fill, letter, p);
}

// Keeps a spinner turning at about 25 frames a second: each paint that shows one books the next.
// The chain ends by itself once a paint no longer shows a spinner. The widget is also the timer's
// context, so a widget destroyed within the 40 ms is not called.
void scheduleRepaint(QWidget *target)
{
    if (target)
        QTimer::singleShot(40, target, [target] { target->update(); });
}

// The hub's own drawing of a road: the one resolver for pictures, the drawn Kugou cover, the
// bundled pictures. False when nothing was drawn.
bool paintCommonCover(QPainter &painter, const QRectF &rect, const FavoriteItem &item, const FavoriteArtworkRoad &road,
                      const ThemePalette &p, qreal dpr, QWidget *target)
{
    using Kind = FavoriteArtworkRoad::Kind;
    bool drawn = false;
    switch (road.kind) {
    case Kind::neteaseImage:
    case Kind::kugouAvatar:
    case Kind::network: {
        // An entry without an address leaves `drawn` false, and so does a picture still loading;
        // the caller then paints the placeholder in both cases.
        if (road.url.isEmpty())
            break;
        const QImage image =
            road.kind == Kind::neteaseImage ? neteaseImage(road.url, rect, dpr, target) : networkImage(road.url, rect, dpr, target);
        if (!image.isNull()) {
            painter.drawImage(rect, image);
            drawn = true;
        }
        break;
    }
    case Kind::kugouGeneratedCover: {
        QImage image;
        // Only web addresses are loaded. Anything else, like a picture that is still on its way or
        // failed, gets the generated cover.
        if (!road.url.isEmpty() && (road.url.startsWith(QLatin1String("http://")) || road.url.startsWith(QLatin1String("https://"))))
            image = networkImage(road.url, rect, dpr, target);
        if (!image.isNull())
            painter.drawImage(rect, image);
        else
            paintKugouGeneratedCover(painter, rect, item.title, p);
        // One of the two drawings above has run, so this road never ends in the type's
        // placeholder.
        drawn = true;
        break;
    }
    case Kind::bundledAsset: {
        const QPixmap pixmap = AppAssets::pixmap(road.url, rect.size().toSize(), dpr);
        if (!pixmap.isNull()) {
            painter.drawPixmap(rect.toRect(), pixmap);
            drawn = true;
        }
        break;
    }
    case Kind::placeholder: break;
    }
    return drawn;
}

} // namespace

// The layers go from back to front: ground, picture or placeholder, veil with spinner or playing
// mark, origin badge. The first three are drawn inside the rounded clip and the badge after it is
// lifted. The painter's state is saved and restored around it all.
void FavoriteArtwork::paint(QPainter &painter, const QRectF &rect, const FavoriteItem &item, FavoritePlaybackState state,
                            double radius, const ThemePalette &p, qreal dpr, QWidget *target, qint64 nowMs)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    // Half the width as radius turns a square frame into a circle; `radius` is ignored for
    // artists.
    const double r = item.resourceType == FavoriteResourceType::artist ? rect.width() / 2 : radius;
    clip.addRoundedRect(rect, r, r);
    painter.setClipPath(clip);
    painter.fillRect(rect, p.favoriteArtworkGround);

    const FavoriteArtworkRoad road = favoriteArtworkRoad(item);
    // A service's own view of its road, when the app installed one.
    const FavoriteArtworkHooks::Cover *serviceCover = FavoriteArtworkHooks::cover(road.kind);
    // An installed view has the last word on its road: when it returns false the placeholder
    // follows, and the common drawing is not tried.
    const bool drawn = serviceCover ? (*serviceCover)(painter, rect, item, road.url, dpr, target)
                                    : paintCommonCover(painter, rect, item, road, p, dpr, target);
    if (!drawn)
        paintPlaceholder(painter, rect, item.resourceType, p);

    const FavoriteSource origin = favoriteEffectiveOrigin(item);
    const QColor accent = favoritePlaybackAccentColor(origin, p);
    if (state == FavoritePlaybackState::preparing) {
        painter.fillRect(rect, p.favoriteVeil);
        // The spinner follows the cover's width within 18 to 28 px: a 44 px cover would give 16.7
        // and gets 18, a 54 px one gets 20.5, and from about 74 px on it stays at 28.
        const double side = std::clamp(rect.width() * 0.38, 18.0, 28.0);
        FavoriteRowPainter::paintSpinner(painter, rect.center(), side, accent, nowMs);
        scheduleRepaint(target);
    } else if (state == FavoritePlaybackState::selected) {
        // These two services can have their own mark and get the stronger veil, even when no mark
        // is installed and the common bars are drawn instead.
        const bool serviceMark = origin == FavoriteSource::kugou || origin == FavoriteSource::netease;
        painter.fillRect(rect, serviceMark ? p.favoriteVeilStrong : p.favoriteVeil);
        const double side = std::clamp(rect.width() * 0.4, 18.0, 28.0);
        const FavoriteArtworkHooks::PlayingMark *mark = serviceMark ? FavoriteArtworkHooks::playingMark(origin) : nullptr;
        if (mark) {
            (*mark)(painter, rect, side, nowMs);
        } else {
            const QPointF corner(rect.center().x() - side / 2, rect.center().y() - side / 2);
            // The bars are drawn from the painter's origin, so the origin is moved to the mark's
            // corner and back again; the badge below relies on the old one. The remainder over the
            // cycle length gives a position from 0 up to but not including 1.
            painter.translate(corner);
            PlayingMarks::paintBars(painter, QSizeF(side, side), accent,
                                    PlayingMarks::frameForValue(double(nowMs % PlayingMarks::barsCycleMs) / PlayingMarks::barsCycleMs));
            painter.translate(-corner);
        }
    }
    // The badge would be cut at the rounded corner or the artist's circle if the clip stayed on.
    painter.setClipping(false);
    // The origin is optional, and the test for it must come before it is dereferenced in the call.
    if (item.source == FavoriteSource::recent && item.originSource)
        paintOriginBadge(painter, rect, *item.originSource, p);
    painter.restore();
}

// ---- Rows.

int FavoriteRowPainter::songRowHeight(FavoriteSongRowStyle style)
{
    // The height of the row's own drawing, without the spacing that sizeHint adds below it;
    // _cellRect uses the same number so the spacing belongs to no entry.
    return style == FavoriteSongRowStyle::listCard ? 62 : 54;
}

// Used for both painting the dots and testing the click, so the two cannot drift apart. The button
// takes the full row height. In a list card row 360 px wide starting at 0 it covers x 324 to 351;
// right to left it starts at 8. The added 1 is there because QRect::right() is the last pixel
// inside, not the edge.
QRect FavoriteRowPainter::songMenuRect(const QRect &row, FavoriteSongRowStyle style, Qt::LayoutDirection direction)
{
    int w = 36;
    int trailing = 5;
    switch (style) {
    case FavoriteSongRowStyle::previewTile: w = 36; trailing = 5; break;
    case FavoriteSongRowStyle::recent: w = 36; trailing = 0; break;
    case FavoriteSongRowStyle::listCard: w = 28; trailing = 8; break;
    case FavoriteSongRowStyle::songList: w = 40; trailing = 0; break;
    }
    QRect r(row.right() + 1 - trailing - w, row.top(), w, row.height());
    if (direction == Qt::RightToLeft)
        r.moveLeft(row.left() + trailing);
    return r;
}

void FavoriteRowPainter::paintSpinner(QPainter &painter, const QPointF &centre, double side, const QColor &color, qint64 nowMs)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Drawn 1 px inside the box, half the pen's width, so that the stroke stays within `side`.
    const QRectF box(centre.x() - side / 2 + 1, centre.y() - side / 2 + 1, side - 2, side - 2);
    // One turn takes 900 ms, so 225 ms into it the angle is 90 degrees. drawArc counts sixteenths
    // of a degree and counter-clockwise, hence the factor 16 and the minus sign for a clockwise
    // turn; the arc spans 270 degrees and leaves a quarter open. The angle comes from the clock
    // alone, so no state is kept between paints.
    const int start = int((nowMs % 900) * 360 / 900);
    painter.drawArc(box, -start * 16, 270 * 16);
    painter.restore();
}

void FavoriteRowPainter::paintSongRow(QPainter &painter, const QRect &row, const FavoriteItem &item, FavoritePlaybackState state,
                                      FavoriteSongRowStyle style, const ThemePalette &p, bool hovered, qreal dpr, QWidget *target)
{
    const Qt::LayoutDirection direction = target ? target->layoutDirection() : Qt::LeftToRight;
    const bool rtl = direction == Qt::RightToLeft;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // These are the preview tile's measures. Each other style overrides only what differs, so
    // changing a value here also reaches the styles that keep it: a list card, for one, keeps this
    // radius, gap and line gap.
    int art = 44;
    double radius = 4;
    int inset = 5;
    int gap = 8;
    int titlePx = 13;
    int subtitlePx = 11;
    int lineGap = 2;
    QColor titleColor = p.primaryText;
    QColor subtitleColor = p.secondaryText;
    switch (style) {
    case FavoriteSongRowStyle::previewTile:
        painter.setPen(Qt::NoPen);
        painter.setBrush(hovered ? p.rowHover : (p.isWhite ? p.surfaceAlt : p.surface));
        painter.drawRoundedRect(QRectF(row), 8, 8);
        break;
    case FavoriteSongRowStyle::recent:
        art = 54; radius = 6.48; inset = 0; gap = 12; titlePx = 16; subtitlePx = 14; lineGap = 6;
        if (hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(p.rowHover);
            painter.drawRoundedRect(QRectF(row), 8, 8);
        }
        break;
    case FavoriteSongRowStyle::listCard:
        art = 48; inset = 7; titlePx = 15; subtitlePx = 12;
        painter.setPen(Qt::NoPen);
        painter.setBrush(hovered ? p.rowHover : p.card);
        painter.drawRoundedRect(QRectF(row), 10, 10);
        break;
    case FavoriteSongRowStyle::songList:
        art = 54; radius = 6; inset = 0; titlePx = 16; subtitlePx = 14; lineGap = 6;
        titleColor = p.favoriteSongListText;
        subtitleColor = p.favoriteSongListSubtext;
        if (hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(p.favoriteVeil.lighter(300));
            painter.drawRoundedRect(QRectF(row), 8, 8);
        }
        break;
    }
    // In the recent style the colour comes from the effective origin, because the entry's own
    // source may only say that it was recently played. The other styles use the source directly.
    if (state == FavoritePlaybackState::selected)
        titleColor = favoritePlaybackAccentColor(style == FavoriteSongRowStyle::recent ? favoriteEffectiveOrigin(item) : item.source, p);
    // Centred in height: 48 px artwork in a 62 px list card starts 7 px below the row's top.
    QRectF cover(rtl ? row.right() + 1 - inset - art : row.left() + inset, row.top() + (row.height() - art) / 2.0, art, art);
    FavoriteArtwork::paint(painter, cover, item, state, radius, p, dpr, target, PlayingMarkDriver::instance().nowMs());

    const QRect menu = songMenuRect(row, style, direction);
    // The text fills what lies between cover and menu. In a 360 px list card at 0, the cover ends
    // at 55, so the text runs from 64 to the menu at 324, 260 px; right to left it runs from 36 to
    // 297.
    const int textLeft = rtl ? menu.right() + 1 : int(cover.right()) + 1 + gap;
    const int textRight = rtl ? int(cover.left()) - gap : menu.left();
    QFont title = pixelFont(painter.font(), titlePx, QFont::Medium);
    QFont subtitle = painter.font();
    subtitle.setPixelSize(subtitlePx);
    const QFontMetrics tm(title);
    const QFontMetrics sm(subtitle);
    const int block = tm.height() + lineGap + sm.height();
    const int top = row.top() + (row.height() - block) / 2;
    // In a very narrow row the cover and the menu can meet or overlap; the width then stays at 0
    // instead of going negative.
    const QRect titleRect(textLeft, top, std::max(0, textRight - textLeft), tm.height());
    const QRect subtitleRect(textLeft, top + tm.height() + lineGap, titleRect.width(), sm.height());
    // The side is already chosen for the direction, and AlignAbsolute stops Qt from mirroring it a
    // second time.
    const Qt::Alignment align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    painter.setFont(title);
    painter.setPen(titleColor);
    painter.drawText(titleRect, align, tm.elidedText(item.title, Qt::ElideRight, titleRect.width()));
    painter.setFont(subtitle);
    painter.setPen(subtitleColor);
    // Translated first and shortened after, so the cut fits the text that is really shown.
    painter.drawText(subtitleRect, align, sm.elidedText(localizeHardcodedUiText(item.subtitle), Qt::ElideRight, subtitleRect.width()));

    const int dots = style == FavoriteSongRowStyle::previewTile ? 18 : 20;
    const QRectF icon(menu.center().x() - dots / 2.0, menu.center().y() - dots / 2.0, dots, dots);
    MusicIcons::paint(painter, MusicIcons::Icon::more, icon, style == FavoriteSongRowStyle::songList ? p.favoriteSongListText : p.iconSecondary);
    painter.restore();
}

void FavoriteRowPainter::paintCollectionCell(QPainter &painter, const QRect &cell, const FavoriteItem &item, int titlePx, int subtitlePx,
                                             const ThemePalette &p, bool hovered, qreal dpr, QWidget *target)
{
    const bool artist = item.resourceType == FavoriteResourceType::artist;
    const int w = cell.width();
    painter.save();
    const QRectF cover(cell.left(), cell.top(), w, w);
    // A card shows no playback state: the idle state draws neither veil nor mark, so the time is
    // not used and can be 0.
    FavoriteArtwork::paint(painter, cover, item, FavoritePlaybackState::idle, 6, p, dpr, target, 0);
    // The hover tint lies over the finished cover and repeats its shape, a circle or 6 px corners,
    // so it does not spill past the artwork.
    if (hovered) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.rowHover);
        if (artist)
            painter.drawEllipse(cover);
        else
            painter.drawRoundedRect(cover, 6, 6);
    }
    QFont title = painter.font();
    title.setPixelSize(titlePx);
    const QFontMetrics tm(title);
    const int gap = titlePx >= 16 ? 8 : 6;
    const QRect titleRect(cell.left(), cell.top() + w + gap, w, tm.height());
    const bool rtl = target && target->layoutDirection() == Qt::RightToLeft;
    painter.setFont(title);
    painter.setPen(p.primaryText);
    painter.drawText(titleRect, (artist ? Qt::Alignment(Qt::AlignHCenter) : ((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute)) | Qt::AlignVCenter,
                     tm.elidedText(item.title, Qt::ElideRight, w));
    if (!artist) {
        QFont subtitle = painter.font();
        subtitle.setPixelSize(subtitlePx);
        const QFontMetrics sm(subtitle);
        // QRect::bottom() is the title's last pixel row, so 1 leads to the first row below it and
        // 2 more is the space between the lines.
        const QRect subtitleRect(cell.left(), titleRect.bottom() + 1 + 2, w, sm.height());
        painter.setFont(subtitle);
        painter.setPen(p.secondaryText);
        painter.drawText(subtitleRect, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter,
                         sm.elidedText(favoriteCollectionSubtitle(S::of(target), item), Qt::ElideRight, w));
    }
    painter.restore();
}

void FavoriteRowPainter::paintCreateCard(QPainter &painter, const QRect &cell, const QString &label, const ThemePalette &p, bool hovered)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel puts the 1 px outline on whole pixels and inside the cell: a 116 px cell
    // gives a box from 0.5 to 115.5. The cell's width is also used as the height, so the card is
    // as tall as the covers beside it.
    const QRectF box(cell.left() + 0.5, cell.top() + 0.5, cell.width() - 1, cell.width() - 1);
    painter.setPen(QPen(p.divider, 1));
    painter.setBrush(hovered ? p.rowHover : p.favoriteSkeleton);
    painter.drawRoundedRect(box, 6, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.favoritePlaceholderIcon);
    const QPointF c = box.center();
    // Two rounded bars, 42 px long and 3.5 px thick, cross at the centre to form the plus.
    painter.drawRoundedRect(QRectF(c.x() - 21, c.y() - 1.75, 42, 3.5), 1.75, 1.75);
    painter.drawRoundedRect(QRectF(c.x() - 1.75, c.y() - 21, 3.5, 42), 1.75, 1.75);
    QFont f = painter.font();
    f.setPixelSize(13);
    painter.setFont(f);
    painter.setPen(p.primaryText);
    const QFontMetrics fm(f);
    painter.drawText(QRect(cell.left(), cell.top() + cell.width() + 6, cell.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     fm.elidedText(label, Qt::ElideRight, cell.width()));
    painter.restore();
}

// ---- The model.

FavoriteItemsModel::FavoriteItemsModel(int perRow, QObject *parent)
    : QAbstractListModel(parent)
    , m_perRow(std::max(1, perRow))
{
}

// Rounds up, so a partly filled last row counts: 7 entries at three per row give (7 + 2) / 3 = 3,
// and no entries give 0. The constructor keeps `m_perRow` at 1 or more, so the division holds.
int FavoriteItemsModel::itemRows() const
{
    return int((m_items.size() + m_perRow - 1) / m_perRow);
}

// A flat list: a valid parent has no children. The footer is one more row after the entries, at
// the index itemRows().
int FavoriteItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : itemRows() + (m_footer != Footer::none ? 1 : 0);
}

QVariant FavoriteItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= itemRows())
        return {};
    // A row can hold several entries but has one text, the first entry's title; the footer row was
    // turned away above.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_items.at(qsizetype(index.row()) * m_perRow).title;
    return {};
}

void FavoriteItemsModel::setItems(const QList<FavoriteItem> &items)
{
    beginResetModel();
    m_items = items;
    // The remembered states are rebuilt along with the entries, inside the reset. A later
    // refreshStates then reports only real changes and not the new list itself.
    m_states.clear();
    for (const FavoriteItem &item : std::as_const(m_items))
        m_states.insert(item.stableKey(), stateOf(item));
    endResetModel();
}

void FavoriteItemsModel::setFooter(Footer footer)
{
    // A reset makes views drop their selection and lay out again, so setting the same footer once
    // more does nothing.
    if (footer == m_footer)
        return;
    beginResetModel();
    m_footer = footer;
    endResetModel();
}

QList<FavoriteItem> FavoriteItemsModel::itemsOfRow(int row) const
{
    if (row < 0 || row >= itemRows())
        return {};
    // mid() stops at the end of the list: with 7 entries at three per row, row 2 asks for three
    // from index 6 and gets one.
    return m_items.mid(qsizetype(row) * m_perRow, m_perRow);
}

// Sends no signal. The painting asks stateOf directly, so new states show at the view's next
// paint, and the rebuilt record keeps refreshStates from reporting them as changes.
void FavoriteItemsModel::setStateOf(StateOf stateOf)
{
    m_stateOf = std::move(stateOf);
    m_states.clear();
    // The parameter hides the method of the same name, hence the `this->`.
    for (const FavoriteItem &item : std::as_const(m_items))
        m_states.insert(item.stableKey(), this->stateOf(item));
}

// Asks the callback each time and does not read `m_states`, which only remembers what
// refreshStates last compared. Entries other than songs, and a model without a callback, are idle.
FavoritePlaybackState FavoriteItemsModel::stateOf(const FavoriteItem &item) const
{
    if (!m_stateOf || item.resourceType != FavoriteResourceType::song)
        return FavoritePlaybackState::idle;
    return m_stateOf(item);
}

void FavoriteItemsModel::refreshStates()
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const FavoriteItem &item = m_items.at(i);
        const FavoritePlaybackState now = stateOf(item);
        const QString key = item.stableKey();
        // A key that was never recorded counts as idle.
        if (m_states.value(key, FavoritePlaybackState::idle) == now)
            continue;
        // Stored before the signal goes out, so a slot that calls refreshStates again finds this
        // entry settled.
        m_states.insert(key, now);
        ++m_repaintRequests;
        // From entry to row: with three per row, the entry at index 7 is in row 2. Two changed
        // entries of one row send two signals and count twice.
        const QModelIndex at = index(int(i / m_perRow));
        Q_EMIT dataChanged(at, at);
    }
}

// ---- The delegate.

FavoriteItemsDelegate::FavoriteItemsDelegate(FavoriteItemsModel *model, Kind kind, QObject *parent)
    : PaintedListDelegate(parent)
    , m_model(model)
    , m_kind(kind)
{
}

void FavoriteItemsDelegate::setCellGeometry(int cellWidth, int rowExtent, int gap, int titlePx, int subtitlePx)
{
    m_cellWidth = cellWidth;
    m_rowExtent = rowExtent;
    m_gap = gap;
    m_titlePx = titlePx;
    m_subtitlePx = subtitlePx;
}

QSize FavoriteItemsDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast expects the option's widget to be an item view. The viewport's width leaves out the
    // scroll bars; 360 stands in when there is no widget.
    const int viewWidth = option.widget ? static_cast<const QAbstractItemView *>(option.widget)->viewport()->width() : 360;
    switch (m_kind) {
    case Kind::songs:
        if (m_model->isFooterRow(index.row()))
            return QSize(viewWidth, 46);
        return QSize(viewWidth, FavoriteRowPainter::songRowHeight(m_style) + m_spacing);
    // Three 54 px tiles with 5 px between them take 172 px of this height, matching the positions
    // in _cellRect. The width is the page and the gap after it, 264 + 8 = 272 by default.
    case Kind::songPages: return QSize(m_pageWidth + m_gap, 174);
    case Kind::collections:
        // With one entry per row each item is a single cell plus its gap, 116 + 8 = 124 px by
        // default. With more per row an item spans the view and the spacing goes below it.
        if (m_model->perRow() == 1)
            return QSize(m_cellWidth + m_gap, m_rowExtent);
        return QSize(viewWidth, m_rowExtent + m_spacing);
    }
    return QSize(viewWidth, 54);
}

// The one place that says where an entry sits in its row, shared by painting and hit testing. Gaps
// and spacing lie outside the result, so a click there finds nothing.
QRect FavoriteItemsDelegate::_cellRect(const QRect &rowRect, int index, Qt::LayoutDirection direction) const
{
    switch (m_kind) {
    case Kind::songs: {
        const QRect r(rowRect.left(), rowRect.top(), rowRect.width(), FavoriteRowPainter::songRowHeight(m_style));
        return r;
    }
    case Kind::songPages: {
        const int x = direction == Qt::RightToLeft ? rowRect.right() + 1 - m_pageWidth : rowRect.left();
        return QRect(x, rowRect.top() + index * (54 + 5), m_pageWidth, 54);
    }
    case Kind::collections: {
        if (m_model->perRow() == 1) {
            const int x = direction == Qt::RightToLeft ? rowRect.right() + 1 - m_cellWidth : rowRect.left();
            return QRect(x, rowRect.top(), m_cellWidth, m_rowExtent);
        }
        const int step = m_cellWidth + m_gap;
        int x = rowRect.left() + index * step;
        // Counts cells from the right edge. In a row 360 px wide with 116 px cells and 8 px gaps,
        // entry 0 starts at 244 and entry 1 at 360 - 232 - 8 = 120.
        if (direction == Qt::RightToLeft)
            x = rowRect.right() + 1 - (index + 1) * m_cellWidth - index * m_gap;
        return QRect(x, rowRect.top(), m_cellWidth, m_rowExtent);
    }
    }
    return rowRect;
}

void FavoriteItemsDelegate::paintRow(QPainter &painter, const RowPaintContext &c, const QModelIndex &index) const
{
    ++m_paints;
    // The cells' painters choose their own smoothing.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The cell painters call update() on the view when a picture is ready, which needs a non-const
    // widget.
    QWidget *view = const_cast<QWidget *>(c.view);
    const ThemePalette &p = c.palette;
    const qreal dpr = c.devicePixelRatio;
    const bool hoveredRow = c.hovered;
    // The context only says that the row is hovered; the cursor's place tells which of its cells
    // is. Without a view the point lies outside any cell at non-negative coordinates.
    const QPoint cursor = view ? view->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
    if (m_model->isFooterRow(index.row())) {
        painter.save();
        if (m_model->footer() == FavoriteItemsModel::Footer::create) {
            // The card takes the place of a first entry in its row, so it lines up with the
            // collection cells above or beside it.
            const QRect cell = _cellRect(c.rect, 0, c.direction);
            FavoriteRowPainter::paintCreateCard(painter, cell, m_footerLabel, p, hoveredRow);
        } else if (m_model->footer() == FavoriteItemsModel::Footer::retry) {
            QFont f = painter.font();
            f.setPixelSize(14);
            painter.setFont(f);
            painter.setPen(p.accent);
            painter.drawText(c.rect, Qt::AlignCenter, m_footerLabel);
        } else {
            FavoriteRowPainter::paintSpinner(painter, QRectF(c.rect).center(), 22, p.secondaryText, c.nowMs);
            // The footer's spinner has no timer, so each paint must book the next one.
            scheduleRepaint(view);
        }
        painter.restore();
        return;
    }
    const QList<FavoriteItem> items = m_model->itemsOfRow(index.row());
    for (int i = 0; i < items.size(); ++i) {
        const QRect cell = _cellRect(c.rect, i, c.direction);
        const bool hovered = hoveredRow && cell.contains(cursor);
        if (m_kind == Kind::collections)
            FavoriteRowPainter::paintCollectionCell(painter, cell, items.at(i), m_titlePx, m_subtitlePx, p, hovered, dpr, view);
        else
            FavoriteRowPainter::paintSongRow(painter, cell, items.at(i), m_model->stateOf(items.at(i)),
                                             m_kind == Kind::songPages ? FavoriteSongRowStyle::previewTile : m_style, p, hovered, dpr, view);
    }
}

// Tries the row's cells in order and returns the entry with a flag for the menu. The flag stays
// false for collections, whose cards have no dots. The footer row has no entries and gives no hit.
std::optional<std::pair<FavoriteItem, bool>> FavoriteItemsDelegate::hitTest(const QRect &rowRect, int row, const QPoint &pos,
                                                                            Qt::LayoutDirection direction) const
{
    const QList<FavoriteItem> items = m_model->itemsOfRow(row);
    for (int i = 0; i < items.size(); ++i) {
        const QRect cell = _cellRect(rowRect, i, direction);
        if (!cell.contains(pos))
            continue;
        bool menu = false;
        if (m_kind != Kind::collections) {
            const FavoriteSongRowStyle style = m_kind == Kind::songPages ? FavoriteSongRowStyle::previewTile : m_style;
            menu = FavoriteRowPainter::songMenuRect(cell, style, direction).contains(pos);
        }
        return std::make_pair(items.at(i), menu);
    }
    return std::nullopt;
}

// Acts on the release of a button; other events return false. Releases return true, even those
// that hit a gap or mean nothing here.
bool FavoriteItemsDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    // Must come before the hit test, which finds no entry in this row. A spinner footer takes the
    // click without a signal.
    if (m_model->isFooterRow(index.row())) {
        if (m_model->footer() == FavoriteItemsModel::Footer::retry || m_model->footer() == FavoriteItemsModel::Footer::create)
            Q_EMIT footerClicked();
        return true;
    }
    const auto hit = hitTest(option.rect, index.row(), mouse->position().toPoint(), option.direction);
    if (!hit)
        return true;
    const bool song = hit->first.resourceType == FavoriteResourceType::song;
    // Tested before the button and the preparing state below, so the menu opens by the dots or by
    // a right-click whatever the song is doing.
    if (song && (hit->second || mouse->button() == Qt::RightButton)) {
        Q_EMIT menuClicked(hit->first);
        return true;
    }
    // A right-click on a collection ends here, since only songs have a menu.
    if (mouse->button() != Qt::LeftButton)
        return true;
    // An entry being prepared ignores taps; its menu still opens.
    if (song && m_model->stateOf(hit->first) == FavoritePlaybackState::preparing)
        return true;
    Q_EMIT itemClicked(hit->first);
    return true;
}

FavoriteSpinner::FavoriteSpinner(QWidget *parent, int side)
    : QWidget(parent)
    , m_timer(new QTimer(this))
    , m_side(side)
{
    setObjectName(QStringLiteral("favoritesSpinner"));
    // Only sets the pace, 25 repaints a second; the timer starts in showEvent.
    m_timer->setInterval(40);
    connect(m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void FavoriteSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The angle follows the clock and not the number of ticks, so a late repaint makes the arc
    // jump ahead and not turn slower.
    FavoriteRowPainter::paintSpinner(painter, QRectF(rect()).center(), m_side, ThemePalette::of(this).accent, QDateTime::currentMSecsSinceEpoch());
}

void FavoriteSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

// A hidden spinner stops its timer, so it costs no wake-ups until it is shown again.
void FavoriteSpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

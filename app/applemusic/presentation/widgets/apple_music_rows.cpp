/*
 * Turns a row style into the sizes, colours and callbacks that the shared track row painter draws
 * with, and supplies the covers and letter tiles for those rows. look() builds each style on a
 * base from tileLook() or detailLook(), and delegate() wraps the result in a TrackRowDelegate. The
 * callbacks stored in a look run later, when a row is painted. Covers come from the shared
 * CoverImageCache: a miss starts a request and returns a null image, and the arrival emits
 * dataChanged so that the view asks again.
 */
#include "applemusic/presentation/widgets/apple_music_rows.h"

#include "applemusic/presentation/widgets/apple_music_marked_track_model.h"
#include "applemusic/presentation/widgets/apple_music_rank_row.h"
#include "applemusic/presentation/widgets/apple_music_row_artwork.h"
#include "applemusic/presentation/widgets/apple_music_row_covers.h"
#include "applemusic/presentation/widgets/apple_music_search_result_row.h"
#include "applemusic/presentation/widgets/apple_music_spinner.h"
#include "applemusic/presentation/widgets/apple_music_style.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/cover_image_cache.h"
#include "kit/widgets/music/track_list_model.h"
#include "kit/widgets/music/track_row_painter.h"
#include "providers/music_provider.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QCryptographicHash>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>

#include <cmath>

// Cuts the corners by filling a rounded rectangle with the picture as its brush. The result
// carries no pixel ratio, so radius counts device pixels: a 10 px corner on a screen of ratio 2
// needs 20 here.
QImage AppleMusicRowCovers::rounded(const QImage &source, const QSize &devicePixels, qreal radius, bool smoothHint)
{
    QImage rounded(devicePixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this fill the cut corners would show them.
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    if (smoothHint)
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    // A texture brush starts at the origin and repeats, so the picture must be exactly as large as
    // the rectangle. Another size is stretched without keeping its proportions; an equal size
    // skips the resampling.
    painter.setBrush(QBrush(source.size() == devicePixels ? source : source.scaled(devicePixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(devicePixels)), radius, radius);
    painter.end();
    return rounded;
}

// Marks

void AppleMusicMarkedTrackModel::setProvider(MusicProvider *provider)
{
    // Setting the same provider again must not connect twice, or one change would emit dataChanged
    // twice.
    if (m_provider == provider)
        return;
    // Drops every connection from the old provider to this model, so its later changes no longer
    // refresh the rows.
    if (m_provider)
        disconnect(m_provider, nullptr, this, nullptr);
    m_provider = provider;
    if (m_provider) {
        connect(m_provider, &MusicProvider::changed, this, [this] {
            // The handler takes no detail from the signal, so it announces the whole range, for
            // MarkRole alone. An empty model has no valid first or last index and emits nothing.
            if (rowCount() > 0)
                Q_EMIT dataChanged(index(0), index(rowCount() - 1), {MarkRole});
        });
    }
}

// Covers

QImage AppleMusicRowCovers::cover(const QString &url, const QSize &devicePixels, QObject *receiver, std::function<void()> arrived) const
{
    if (url.isEmpty())
        return QImage();
    CoverImageCache &cache = CoverImageCache::instance();
    const QImage hit = cache.cached(CoverImageCache::Source::network, url, devicePixels);
    if (!hit.isNull())
        return hit;
    // The size is part of the key: one address at 100x100 and at 200x200 gives two keys and two
    // requests.
    const QString key = url + u'|' + QString::number(devicePixels.width()) + u'x' + QString::number(devicePixels.height());
    // A second call for the same address and size gets a null image and its arrived callback is
    // dropped. The first caller's callback must therefore refresh everything that waits for this
    // picture, as the model overload does by walking its rows.
    if (m_requested.contains(key))
        return QImage();
    // Recorded before the request goes out, so that a call re-entering from the callback already
    // finds the key.
    m_requested.insert(key, true);
    cache.request(CoverImageCache::Source::network, url, devicePixels, receiver, [arrived = std::move(arrived)](const QImage &image) {
        if (!image.isNull())
            arrived();
    });
    return QImage();
}

// Requests a row's cover and refreshes by address rather than by row number, so the two unnamed
// integers are not used. If rows 2 and 7 share an address, one request leads to a dataChanged for
// each of them.
QImage AppleMusicRowCovers::cover(QAbstractListModel *model, int, const QString &rawUrl, const QSize &devicePixels,
                                  std::function<QString(int)> urlOfRow, int) const
{
    const QString url = rawUrl.trimmed();
    return cover(url, devicePixels, model, [model, url, urlOfRow = std::move(urlOfRow)] {
        // Rows are counted and compared when the picture arrives, not when it was requested, so
        // rows added, removed or moved in between are handled. Both sides are trimmed, or an
        // address with stray spaces would never match.
        const int rows = model->rowCount();
        for (int r = 0; r < rows; ++r) {
            if (urlOfRow(r).trimmed() == url)
                Q_EMIT model->dataChanged(model->index(r), model->index(r));
        }
    });
}

namespace {

const QColor kGrey(0x8D, 0x8E, 0x91);

// An icon of the app's assets in a tint, at a logical size and pixel ratio.
std::function<QPixmap(const QSize &, qreal)> icon(QString asset, QColor tint)
{
    // Returns a function instead of a pixmap because the size and pixel ratio are known only at
    // paint time.
    return [asset = std::move(asset), tint](const QSize &size, qreal dpr) { return AppAssets::pixmap(asset, size, dpr, tint); };
}

// The charts' "more" icon, the Apple one where the app's own is missing.
std::function<QPixmap(const QSize &, qreal)> chartMoreIcon(QColor tint)
{
    return [tint](const QSize &size, qreal dpr) {
        const QPixmap more = AppAssets::pixmap(QStringLiteral("assets/images/icon_more.png"), size, dpr, tint);
        return more.isNull() ? AppAssets::pixmap(QStringLiteral("assets/images/applemusic/more.svg"), size, dpr, tint) : more;
    };
}

// The tile without artwork: a gradient from the top left corner to the bottom right one.
std::function<QBrush(const QRectF &, const TrackRow &)> gradientTile(QColor from, QColor to, bool exactCorners)
{
    // QRect's bottom right is the last pixel inside, QRectF's is the edge itself: for a 50 px tile
    // at the origin the gradient ends at (49, 49) or, with exactCorners, at (50, 50).
    return [from, to, exactCorners](const QRectF &cover, const TrackRow &) {
        // The catalogue rows run it to the tile's last pixel, the chart's to its outer corner.
        QLinearGradient gradient = exactCorners ? QLinearGradient(cover.topLeft(), cover.bottomRight())
                                                : QLinearGradient(cover.toRect().topLeft(), cover.toRect().bottomRight());
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, to);
        return QBrush(gradient);
    };
}

// A row on the dark page: white titles, the rounded light of a card, covers rounded by 6 px.
TrackRowLook tileLook(int height, bool appFont)
{
    TrackRowLook look;
    look.layout = TrackRowLook::Layout::tile;
    look.height = height;
    look.appFont = appFont;
    // Zero here means that a style with artwork has to set its own cover size; the index and hint
    // styles leave it.
    look.cover = 0;
    look.coverRadius = 6;
    look.hover = AppleMusicStyle::dark().cardHover;
    look.lightRadius = 10;
    look.title = look.activeTitle = look.tileInk = QColor(Qt::white);
    return look;
}

// The song rows on a detail page: the light under the row, the titles in the view's font, the
// "more" icon at the trailing end and the playing equaliser.
TrackRowLook detailLook(int height)
{
    const AppleMusicStyle &s = AppleMusicStyle::dark();
    // Starts from the tile look and replaces what differs, so a change in tileLook() also reaches
    // the index, playlist, cover and chartTile styles unless it is overridden below.
    TrackRowLook look = tileLook(height, false);
    look.lightRadius = 0;
    look.hover = s.rowBackground;
    look.activeTitle = s.detailAccent;
    look.subtitle = s.detailSecondaryText;
    look.titlePixels = 16;
    look.subtitlePixels = 14;
    look.moreIcon = 18;
    look.moreInset = 5;
    look.moreIconPixmap = icon(QStringLiteral("assets/images/applemusic/more.svg"), s.detailSecondaryText);
    look.playingMark = [](const QSize &size, qreal dpr, const QColor &tint) {
        return AppAssets::pixmap(QStringLiteral("assets/images/applemusic/equalizer.svg"), size, dpr, tint);
    };
    look.scrim = s.playingOverlay;
    look.bars = QColor(Qt::white);
    return look;
}

} // namespace

TrackRowLook AppleMusicRows::look(Style style)
{
    const AppleMusicStyle &s = AppleMusicStyle::dark();
    switch (style) {
    case Style::index: {
        TrackRowLook look = detailLook(AppleMusicIndexRow::kRowHeight);
        look.lead = TrackRowLook::Lead::position;
        look.leadLeft = 4;
        look.leadWidth = 28;
        // Left inset, lead column and gap: the texts start at 44. Keep the first two numbers equal
        // to leadLeft and leadWidth.
        look.textStart = 4 + 28 + 12;
        look.durationPixels = 14;
        return look;
    }
    case Style::playlist: {
        TrackRowLook look = detailLook(AppleMusicPlaylistRow::kRowHeight);
        look.cover = 50;
        look.coverLeft = 4;
        look.tileBrush = gradientTile(QColor::fromRgba(0xFF292C30), QColor::fromRgba(0xFF131416), false);
        look.tileText = [](const TrackRow &row) { return AppleMusicRows::tileText(row.title, 1, false, QStringLiteral("♪")); };
        look.textStart = 4 + 50 + 12;
        look.durationPixels = 14;
        return look;
    }
    case Style::cover: {
        // The item is 58 + 8 = 66 px high, but the band is 58: the remaining 8 px separate one
        // card from the next.
        TrackRowLook look = detailLook(AppleMusicCoverRow::kRowHeight + AppleMusicCoverRow::kRowGap);
        look.band = AppleMusicCoverRow::kRowHeight;
        look.base = s.rowBackground;
        look.hover = s.cardHover;
        look.lightRadius = 10;
        look.cover = 54;
        look.coverLeft = 2;
        // The same colour at both ends makes a flat tile through the shared gradient code.
        look.tileBrush = gradientTile(s.rowTile, s.rowTile, false);
        look.tileText = [](const TrackRow &row) { return AppleMusicRows::tileText(row.title, 2, false, QStringLiteral("♪")); };
        look.tilePixels = 12;
        look.textStart = 2 + 54 + 12;
        look.keepsSubtitleLine = true;
        look.moreInset = 9;
        return look;
    }
    case Style::ranked: {
        TrackRowLook look = tileLook(AppleMusicRankRow::kRowHeight, true);
        look.lightOutset = QMargins(0, -2, 0, -2);
        look.lead = TrackRowLook::Lead::rank;
        look.leadWidth = 28;
        look.leadWeight = QFont::Bold;
        // The two colours are sampled on either side of the limit in rankColor(): rank 1 gives the
        // red of the first three, rank 4 the grey of the rest.
        look.leadRank = AppleMusicRankRow::rankColor(1);
        look.rank = AppleMusicRankRow::rankColor(4);
        look.cover = 50;
        look.coverLeft = 38;
        look.tileBrush = gradientTile(QColor(44, 47, 52), QColor(20, 22, 26), true);
        look.tileText = [](const TrackRow &row) { return AppleMusicRankRow::coverLetter(row.title); };
        look.tilePixels = 18;
        look.tileInk = s.primaryText;
        look.title = look.activeTitle = s.primaryText;
        look.subtitle = s.secondaryText;
        look.titlePixels = 16;
        look.subtitlePixels = 13;
        look.lineGap = 3;
        look.trimsSubtitle = true;
        look.textStart = 38 + 50 + 12;
        look.textEndGap = 4;
        look.moreIcon = 18;
        look.moreIconPixmap = chartMoreIcon(s.secondaryText);
        return look;
    }
    case Style::searchResult: {
        TrackRowLook look = tileLook(AppleMusicSearchResultRow::kRowHeight + AppleMusicSearchResultRow::kRowGap, true);
        look.band = AppleMusicSearchResultRow::kRowHeight;
        look.lightOutset = QMargins(6, 3, 6, 3);
        look.cover = 54;
        look.roundKind = QStringLiteral("artists");
        look.smoothCovers = false;
        look.tileBrush = [](const QRectF &, const TrackRow &row) { return QBrush(AppleMusicSearchResultRow::fallbackColour(row.identity)); };
        look.tileText = [](const TrackRow &row) { return AppleMusicSearchResultRow::fallbackCoverText(row.title); };
        look.tilePixels = 17;
        look.translates = true;
        look.activeTitle = QColor(0xFB, 0x21, 0x3E);
        look.subtitle = kGrey;
        look.titlePixels = 15;
        look.subtitlePixels = 12;
        look.titleTop = 6;
        look.titleHeight = 22;
        // The subtitle begins at 30, after the title's 22 px and a gap of 2, and ends at 48,
        // inside the 54 px band.
        look.subtitleTop = 6 + 22 + 2;
        look.subtitleHeight = 18;
        // The kind and the subtitle are translated as one line: a kind alone names a tab ("Songs"),
        // before a subtitle it names one result ("Song · artist").
        look.subtitleText = [](const TrackRow &row) {
            // A temporary item with two fields is enough, since subtitleLine() reads nothing but
            // type and subtitle.
            AppleMusicItem item;
            item.type = row.kind;
            item.subtitle = row.subtitle;
            return AppleMusicSearchResultRow::subtitleLine(item);
        };
        look.textStart = 54 + 12;
        look.rtlNudge = 1;
        look.moreBox = 40;
        look.moreIcon = 20;
        look.moreKind = QStringLiteral("songs");
        look.moreIconPixmap = icon(QStringLiteral("assets/images/icon_more.png"), kGrey);
        look.dots = kGrey;
        look.openIcon = icon(QStringLiteral("assets/images/applemusic/chevron_right.svg"), kGrey);
        return look;
    }
    case Style::chartTile: {
        // Takes over the finished cover look, including its 66 px height and 58 px band, so edits
        // to that case show here too.
        TrackRowLook look = AppleMusicRows::look(Style::cover);
        look.exactGeometry = true;
        look.appFont = true;
        look.base = QColor(255, 255, 255, 20);
        look.lightOverBase = true;
        look.lightRadius = 12;
        look.focusRing = s.focusRing;
        look.coverRadius = 10;
        look.roundedCovers = true;
        look.tileBrush = gradientTile(QColor(44, 47, 52), QColor(20, 22, 26), true);
        look.tileText = [](const TrackRow &row) { return row.coverSource.toString(); };
        look.tilePixels = 16;
        look.tileInk = look.title = look.activeTitle = s.primaryText;
        look.subtitle = s.secondaryText;
        look.titlePixels = 15;
        look.subtitlePixels = 13;
        look.textStart = 2 + 54 + 10;
        look.textEndGap = 4;
        look.moreInset = 4;
        look.moreIconPixmap = chartMoreIcon(s.secondaryText);
        look.scrim = s.veil;
        look.bars = s.veilMark;
        look.markSize = 24;
        look.busyMark = [mark = s.veilMark](QPainter &painter, const QRectF &cover, qint64 nowMs) {
            // 0.36 degrees per millisecond is one turn per second: at 1250 ms the product is 450
            // and the angle 90. Taking it from the clock means that no rotation state has to be
            // kept per row.
            const double angle = std::fmod(double(nowMs) * 0.36, 360.0);
            AppleMusicSpinner::paintArc(painter, QRectF(cover.center() - QPointF(10, 10), QSizeF(20, 20)), angle, mark, 2.2);
        };
        return look;
    }
    case Style::hint: {
        TrackRowLook look = tileLook(44, true);
        look.lightsSelected = true;
        look.lightOutset = QMargins(0, -2, 0, -2);
        look.lightRadius = 8;
        look.leadLeft = 8;
        look.leadIcon = icon(QStringLiteral("assets/images/icon_apple_search.png"), kGrey);
        look.titlePixels = 15;
        look.titleWeight = QFont::Normal;
        look.titleTop = 0;
        look.titleHeight = 44;
        look.textStart = 8 + 18 + 12;
        look.rtlNudge = 1;
        return look;
    }
    }
    // Reached by a value outside the enumeration alone, as each named style returns from its case.
    // It gives the index row without its position column.
    return detailLook(AppleMusicIndexRow::kRowHeight);
}

QRect AppleMusicRows::moreRect(const QAbstractItemView *list, const QModelIndex &index)
{
    // A list with another kind of delegate, or with none, gives an empty rectangle, which contains
    // no click. The list itself must not be null.
    const auto *rows = qobject_cast<const TrackRowDelegate *>(list->itemDelegate());
    return rows ? rows->painter().lookMoreRect(list->visualRect(index), list->layoutDirection()) : QRect();
}

TrackRowDelegate *AppleMusicRows::delegate(Style style, QObject *parent)
{
    auto *delegate = new TrackRowDelegate(TrackRowPainter(look(style)), parent);
    delegate->setTakesTaps(false);
    delegate->setHintWidth(TrackRowDelegate::kViewWidth);
    // chartTile is built on the cover look but is not this style, so it takes the other branch and
    // gets its covers at the painted size.
    if (style == Style::cover) {
        delegate->setCoverSource([](const QModelIndex &index, const QSize &) { return index.data(Qt::DecorationRole).value<QImage>(); });
    } else {
        delegate->setCoverSource([](const QModelIndex &index, const QSize &devicePixels) {
            // The model is asked at run time whether it offers artwork; one that does not yields a
            // null image instead of an error.
            const auto *covers = dynamic_cast<const AppleMusicRowArtwork *>(index.model());
            return covers ? covers->artwork(index.row(), devicePixels) : QImage();
        });
    }
    return delegate;
}

// Row looks

QString AppleMusicRows::tileText(const QString &title, int count, bool wholePairs, const QString &fallback)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return fallback;
    int end = 0;
    // end counts UTF-16 units and taken counts characters. For an emoji followed by "ab" and a
    // count of 2, wholePairs moves end to 2, then 3, and keeps the emoji and "a". A title shorter
    // than count is returned whole.
    for (int taken = 0; taken < count && end < trimmed.size(); ++taken)
        end += (wholePairs && trimmed.at(end).isHighSurrogate() && end + 1 < trimmed.size()) ? 2 : 1;
    return trimmed.left(end);
}

QRect AppleMusicRankRow::moreRect(const QRect &row, bool rtl)
{
    const int side = 36;
    // QRect::right() is the last pixel inside, hence the + 1: a row from 0 with a width of 320
    // places the 36 px button at 284 to 319.
    const int x = rtl ? row.left() : row.right() + 1 - side;
    return QRect(x, row.top() + (row.height() - side) / 2, side, side);
}

QColor AppleMusicRankRow::rankColor(int rank) { return rank <= 3 ? QColor(0xFB, 0x21, 0x3E) : QColor(0x84, 0x8B, 0x91); }

QString AppleMusicRankRow::coverLetter(const QString &title) { return AppleMusicRows::tileText(title, 1, true, QStringLiteral("♪")); }

QRect AppleMusicSearchResultRow::moreRect(const QRect &row, bool rtl)
{
    // Centred on the 54 px band, not on row.height(): the offset is (54 - 40) / 2 = 7 even when
    // the rectangle passed in includes the gap below.
    const QRect box(0, row.top() + (kRowHeight - 40) / 2, 40, 40);
    return rtl ? box.translated(row.left(), 0) : box.translated(row.right() - 39, 0);
}

bool AppleMusicSearchResultRow::isArtist(const AppleMusicItem &item) { return item.type.toLower() == QLatin1String("artists"); }

bool AppleMusicSearchResultRow::isSong(const AppleMusicItem &item) { return item.type.toLower() == QLatin1String("songs"); }

QString AppleMusicSearchResultRow::typeLabelFor(const QString &type)
{
    const QString lower = type.toLower();
    if (lower == QLatin1String("songs"))
        return QStringLiteral("歌曲");
    if (lower == QLatin1String("albums"))
        return QStringLiteral("专辑");
    if (lower == QLatin1String("artists"))
        return QStringLiteral("艺人");
    if (lower == QLatin1String("playlists"))
        return QStringLiteral("播放列表");
    if (lower == QLatin1String("music-videos"))
        return QStringLiteral("音乐视频");
    if (lower == QLatin1String("stations"))
        return QStringLiteral("电台");
    return QStringLiteral("内容");
}

QString AppleMusicSearchResultRow::subtitleLine(const AppleMusicItem &item)
{
    const QString label = typeLabelFor(item.type);
    const QString subtitle = item.subtitle.trimmed();
    // An artist's subtitle is dropped even when present. For a song with the subtitle " X " the
    // result is "歌曲 · X".
    if (isArtist(item) || subtitle.isEmpty())
        return label;
    return label + QStringLiteral(" · ") + subtitle;
}

QString AppleMusicSearchResultRow::fallbackCoverText(const QString &title) { return AppleMusicRows::tileText(title, 2, false, QStringLiteral("音")); }

int AppleMusicSearchResultRow::fallbackHue(const QString &id)
{
    // A digest gives an id the same colour on every run, which a randomly seeded hash such as
    // qHash would not.
    const QByteArray digest = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Md5);
    // Each byte goes through quint8 first: a negative char would otherwise be sign-extended and
    // overwrite the higher bytes. Bytes 0, 0, 1, 144 make 400, and 400 % 360 is a hue of 40.
    const quint32 value = (quint32(quint8(digest[0])) << 24) | (quint32(quint8(digest[1])) << 16) | (quint32(quint8(digest[2])) << 8)
                          | quint32(quint8(digest[3]));
    return int(value % 360);
}

// Dividing by 360.0 keeps the fraction; an integer division would turn every hue into 0.
// Saturation and value are fixed, so tiles differ in hue alone.
QColor AppleMusicSearchResultRow::fallbackColour(const QString &id) { return QColor::fromHsvF(fallbackHue(id) / 360.0, 0.56, 0.82); }

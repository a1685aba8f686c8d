/*
 * Paints the Kugou artwork: the record used as default cover, singer avatars, tilted cover tiles
 * and the category card built from them. The static paint functions do the drawing on a painter
 * they are given, so widgets and other artwork can share them. Pictures come from a
 * KugouCoverLoader, which answers null until a picture is there; a placeholder is drawn meanwhile,
 * and the repaint on arrival runs the same path again with the picture. The category card keeps
 * its finished drawing in a pixmap and redraws it only when its key changes.
 */
#include "kugoumusic/presentation/widgets/kugou_music_artwork.h"

#include "kugoumusic/presentation/state/kugou_category_item.h"
#include "kugoumusic/presentation/widgets/kugou_music_category_card.h"
#include "kugoumusic/presentation/widgets/kugou_music_default_cover.h"
#include "kugoumusic/presentation/widgets/kugou_music_icons.h"
#include "kugoumusic/presentation/widgets/kugou_music_singer_avatar.h"
#include "kugoumusic/presentation/widgets/kugou_music_singer_default_avatar.h"
#include "kugoumusic/presentation/widgets/kugou_music_widgets.h"
#include "kugoumusic/presentation/widgets/kugou_style.h"
#include "kit/theme/pixel_font.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>

#include <cmath>
#include <numbers>

namespace {

// Scales the image to cover rect and centres it, keeping its proportions. A 200x100 image in a
// 50x50 rect is drawn 100x50 and sticks out 25 at each side, so the caller must have set a clip.
// The image must not be null.
void drawCovering(QPainter &painter, const QRectF &rect, const QImage &image)
{
    const QSizeF scaled = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
    painter.drawImage(QRectF(rect.center().x() - scaled.width() / 2, rect.center().y() - scaled.height() / 2, scaled.width(), scaled.height()), image);
}

} // namespace

// Default cover

KugouMusicDefaultCover::KugouMusicDefaultCover(double radius, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
{
    setObjectName(QStringLiteral("kugou-default-cover"));
}

void KugouMusicDefaultCover::paint(QPainter &painter, const QRectF &rect, double radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect, radius, radius);
    // Intersecting keeps a clip the caller has already set, such as a card's rounded corners.
    painter.setClipPath(clip, Qt::IntersectClip);
    QLinearGradient fill(rect.topLeft(), rect.bottomRight());
    fill.setColorAt(0, argb(KugouColors::fallbackTop));
    fill.setColorAt(0.55, argb(KugouColors::fallbackMiddle));
    fill.setColorAt(1, argb(KugouColors::fallbackLow));
    painter.fillRect(rect, fill);
    // A record with its grooves, the service mark on the label.
    const double s = qMin(rect.width(), rect.height());
    const QPointF c = rect.center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 70));
    painter.drawEllipse(c, s * 0.36, s * 0.36);
    painter.setBrush(Qt::NoBrush);
    for (double r : {0.31, 0.26, 0.21}) {
        // The grooves thicken with the cover: 1 px at 160, and never under 0.8, which is reached
        // at 128.
        painter.setPen(QPen(QColor(255, 255, 255, 22), qMax(0.8, s / 160)));
        painter.drawEllipse(c, s * r, s * r);
    }
    QColor gold = argb(KugouColors::gold);
    gold.setAlphaF(0.85f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gold);
    painter.drawEllipse(c, s * 0.13, s * 0.13);
    // The mark's half diagonal is about 0.127 of the side, so its square just fits in the gold
    // disc of radius 0.13.
    paintKugouIcon(painter, QRectF(c.x() - s * 0.09, c.y() - s * 0.09, s * 0.18, s * 0.18), KugouIcon::logoWhite, argb(KugouColors::onGold));
    painter.restore();
}

void KugouMusicDefaultCover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_radius);
}

// Singer avatars

KugouMusicSingerDefaultAvatar::KugouMusicSingerDefaultAvatar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kugou-singer-default-avatar"));
}

void KugouMusicSingerDefaultAvatar::paint(QPainter &painter, const QRectF &rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double d = qMin(rect.width(), rect.height());
    // The largest centred circle, so a rect that is not square gets a round avatar and no oval.
    const QRectF circle(rect.center().x() - d / 2, rect.center().y() - d / 2, d, d);
    painter.setPen(Qt::NoPen);
    painter.setBrush(argb(KugouColors::avatarDisc));
    painter.drawEllipse(circle);
    const double mark = d * 0.52;
    paintKugouIcon(painter, QRectF(circle.center().x() - mark / 2, circle.center().y() - mark / 2, mark, mark), KugouIcon::logoWhite,
                   argb(KugouColors::avatarMark));
    painter.restore();
}

void KugouMusicSingerDefaultAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()));
}

KugouMusicSingerAvatar::KugouMusicSingerAvatar(const QString &imageUrl, QWidget *parent)
    : QWidget(parent)
    , m_address(imageUrl.trimmed())
    , m_network(isKugouNetworkImage(m_address))
{
    setObjectName(QStringLiteral("kugou-singer-avatar"));
}

void KugouMusicSingerAvatar::paint(QPainter &painter, const QRectF &circle, const QString &imageUrl, KugouCoverLoader &covers)
{
    const QString address = imageUrl.trimmed();
    // Asked again at each paint. Null stands for a source that is not a network one, a picture
    // still loading and a failed one alike, and each of them gets the default avatar.
    const QImage picture = isKugouNetworkImage(address) ? covers.image(address, circle.size().toSize()) : QImage();
    if (picture.isNull()) {
        KugouMusicSingerDefaultAvatar::paint(painter, circle);
        return;
    }
    painter.save();
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.setClipPath(clip, Qt::IntersectClip);
    drawCovering(painter, circle, picture);
    painter.restore();
}

void KugouMusicSingerAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double d = qMin(width(), height());
    const QRectF circle((width() - d) / 2, (height() - d) / 2, d, d);
    // An address that is not a network one is passed as empty, which leads to the default avatar.
    paint(painter, circle, m_network ? m_address : QString(), m_covers);
}

// Category tiles

KugouCategoryCoverImage::Kind KugouCategoryCoverImage::kindOf(const QString &path)
{
    // A blank path has no picture, and whatever is neither blank nor a network address is taken as
    // the name of a bundled asset.
    const QString t = path.trimmed();
    if (isKugouNetworkImage(t))
        return Kind::network;
    return t.isEmpty() ? Kind::fallback : Kind::asset;
}

void KugouCategoryCoverImage::paint(QPainter &painter, const QRectF &rect, const QString &path, KugouCoverLoader &loader, qreal dpr)
{
    QImage picture;
    switch (kindOf(path)) {
    case Kind::network: picture = loader.image(path.trimmed(), rect.size().toSize()); break;
    case Kind::asset: picture = kugouBundledImage(path, rect.size().toSize(), dpr).toImage(); break;
    case Kind::fallback: break;
    }
    // One placeholder serves a blank path, an asset that gives no image and a network picture that
    // is not there yet.
    if (picture.isNull()) {
        painter.fillRect(rect, QColor(255, 255, 255, qRound(0.1 * 255)));
        return;
    }
    drawCovering(painter, rect, picture);
}

void KugouTiltedCoverBlock::paint(QPainter &painter, const QPointF &topRight, KugouCoverLoader &loader, qreal dpr) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(topRight.x() - width, topRight.y(), width, height);
    // With the origin at the tile's centre the tile turns about itself; topRight is therefore its
    // corner before the turn.
    painter.translate(box.center());
    // The angle is held in radians while QPainter wants degrees: -pi/36 becomes -5, a lean to the
    // left.
    painter.rotate(angle * 180.0 / std::numbers::pi);
    const QRectF local(-width / 2, -height / 2, width, height);
    QPainterPath clip;
    clip.addRoundedRect(local, 8, 8);
    painter.setClipPath(clip, Qt::IntersectClip);
    // Painted under the picture, so a tile without one still shows as a plain block.
    painter.fillRect(local, color);
    if (!imagePath.trimmed().isEmpty())
        KugouCategoryCoverImage::paint(painter, local, imagePath, loader, dpr);
    painter.restore();
}

// Category card

KugouMusicCategoryCard::KugouMusicCategoryCard(const KugouCategoryItem &category, QWidget *parent)
    : QWidget(parent)
    , m_category(category)
{
    setObjectName(QStringLiteral("kugou-category-card"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Derives all measures from the card's size; a negative height means half the width. For w = 200
// and no height: h is 100, block min(90, 96) = 90, the title size 14.5, and the title's box starts
// at 14, is 70 wide and ends at 83.
KugouMusicCategoryCard::Geometry KugouMusicCategoryCard::geometryFor(double w, double height)
{
    Geometry g;
    g.h = height < 0 ? w / 2 : height;
    g.block = qMin(0.9 * g.h, 0.48 * w);
    g.titleSize = qBound(14.0, 0.145 * g.h, 30.0);
    const double b = g.block;
    // Listed from back to front, in the order they are painted. The last one stands highest and
    // furthest in and leans most. At h = 100 its top is at 40 and its side 90, so the card's clip
    // cuts its lower part off.
    g.tiles = {{
        {0.4 * g.h + 0.11 * b, 0.055 * w, 0},
        {0.4 * g.h + 0.05 * b, 0.075 * w, -std::numbers::pi / 36},
        {0.4 * g.h, 0.1 * w, -std::numbers::pi / 18},
    }};
    const double left = 0.14 * g.h;
    const double right = 0.58 * w;
    const double bottom = 0.17 * g.h;
    // A card more than three times as tall as wide would otherwise get a negative title width.
    g.title = QRectF(left, 0, qMax(0.0, w - left - right), g.h - bottom);
    return g;
}

void KugouMusicCategoryCard::paintEvent(QPaintEvent *)
{
    const qreal dpr = devicePixelRatioF();
    const Geometry g = geometryFor(width(), height());
    // The front tile's picture, while it loads and once it has come.
    qint64 cover = 0;
    // Asks at the same size as the tile will when painted. The key of a null image is 0, so the
    // picture's arrival changes the card's key and forces a new drawing.
    if (KugouCategoryCoverImage::kindOf(m_category.imagePath) == KugouCategoryCoverImage::Kind::network)
        cover = m_covers.image(m_category.imagePath.trimmed(), QSizeF(g.block, g.block).toSize()).cacheKey();
    // Holds what can change the drawing from outside: size, pixel ratio, direction and picture.
    // The category's title and colours are not in it, so code that alters m_category must also
    // clear m_paintedKey.
    const QString key = QStringLiteral("%1x%2@%3|%4|%5").arg(width()).arg(height()).arg(dpr).arg(int(layoutDirection())).arg(cover);
    if (key != m_paintedKey || m_painted.isNull()) {
        // The pixmap is sized in device pixels, 400x200 for a 200x100 card at ratio 2. Its ratio
        // is set before the painter opens, so _paintCard() can draw in the widget's own
        // coordinates.
        m_painted = QPixmap(QSizeF(QSizeF(size()) * dpr).toSize());
        m_painted.setDevicePixelRatio(dpr);
        // The corners outside the rounded card are never painted and must stay see-through.
        m_painted.fill(Qt::transparent);
        QPainter offscreen(&m_painted);
        _paintCard(offscreen);
        m_paintedKey = key;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_painted);
}

void KugouMusicCategoryCard::_paintCard(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const Geometry g = geometryFor(r.width(), r.height());
    QPainterPath card;
    card.addRoundedRect(r, 12, 12);
    // Stays in force for the whole drawing; the tiles only narrow it further.
    painter.setClipPath(card);
    QLinearGradient fill(r.topLeft(), r.bottomRight());
    fill.setColorAt(0, argb(m_category.startColor));
    fill.setColorAt(1, argb(m_category.endColor));
    painter.fillRect(r, fill);
    // Our texture at 24 %: a soft light from the top-left corner.
    QRadialGradient texture(r.topLeft(), r.width() * 0.9);
    texture.setColorAt(0, QColor(255, 255, 255, qRound(0.24 * 70)));
    texture.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(r, texture);
    // The shade towards the tiles' side.
    QLinearGradient shade(rtl ? r.topRight() : r.topLeft(), rtl ? r.topLeft() : r.topRight());
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(0.52, QColor(0, 0, 0, qRound(0.04 * 255)));
    shade.setColorAt(1, QColor(0, 0, 0, qRound(0.34 * 255)));
    painter.fillRect(r, shade);
    const QColor tile(255, 255, 255, qRound(0.1 * 255));
    for (int i = 0; i < 3; ++i) {
        const auto &t = g.tiles[std::size_t(i)];
        // Only the front tile carries the picture; the two behind it are plain.
        KugouTiltedCoverBlock block{g.block, g.block, tile, rtl ? -t.angle : t.angle, i == 2 ? m_category.imagePath : QString()};
        // In a right-to-left layout the tiles stand at the left, mirrored.
        const QPointF corner = rtl ? QPointF(t.right + g.block, t.top) : QPointF(r.width() - t.right, t.top);
        block.paint(painter, corner, m_covers, devicePixelRatioF());
    }
    QFont f = pixelFont(QFont(), qRound(g.titleSize), QFont::Bold);
    painter.setFont(f);
    painter.setPen(Qt::white);
    QRectF title = g.title;
    // Mirrors the box with its inset kept: 14 to 84 on a card 200 wide becomes 116 to 186.
    if (rtl)
        title.moveLeft(r.width() - title.right());
    const QFontMetricsF metrics(f);
    const double lineHeight = g.titleSize * 1.12;
    // At most two lines, the second elided, standing on the bottom inset.
    QStringList lines;
    QString rest = m_category.title.trimmed();
    while (!rest.isEmpty() && lines.size() < 2) {
        int fit = int(rest.size());
        // Drops one character at a time until the line fits but keeps at least one, so the outer
        // loop moves on even when the title's width is zero.
        while (fit > 1 && metrics.horizontalAdvance(rest.left(fit)) > title.width())
            --fit;
        if (lines.size() == 1 && fit < rest.size()) {
            lines.append(metrics.elidedText(rest, Qt::ElideRight, title.width()));
            break;
        }
        // Words stay whole where a blank allows it.
        if (fit < rest.size()) {
            // Looks one character past the fit, so a word ending exactly there stays on the line.
            // With "Rock Music" and room for seven characters the blank at 4 wins, giving "Rock"
            // and "Music"; text without a blank is cut between characters.
            const qsizetype blank = rest.left(fit + 1).lastIndexOf(QLatin1Char(' '));
            if (blank > 0)
                fit = int(blank);
        }
        lines.append(rest.left(fit).trimmed());
        rest = rest.mid(fit).trimmed();
    }
    // Counts up from the bottom, so a single line takes the place of the lower of two.
    double y = title.bottom() - lineHeight * lines.size();
    for (const QString &line : lines) {
        // AlignAbsolute stops Qt from swapping left and right in a right-to-left layout, since the
        // side has already been chosen here.
        painter.drawText(QRectF(title.left(), y, title.width(), lineHeight), (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)) | Qt::AlignVCenter | Qt::TextSingleLine,
                         line);
        y += lineHeight;
    }
}

/*
 * Draws the cards, badges, covers, loading ring and banner strip, largely with QPainter instead of
 * child widgets. A paint event asks the cover loader for a picture; on a null answer it draws
 * artwork or a plain fill, and the arriving picture calls update() on the owner, whose next paint
 * finds it in the cache. Two cards keep their blurred background under a key of size and picture.
 * Clicks on cards go through the shared base class, which compares the release point with
 * playRect. In the carousel an animation or a drag moves m_position, and m_index follows when an
 * animation ends.
 */
#include "kugoumusic/presentation/widgets/kugou_music_widgets.h"

#include "kugoumusic/presentation/state/kugou_banner_item.h"
#include "kugoumusic/presentation/state/kugou_collection_item.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"
#include "kugoumusic/presentation/state/kugou_playlist_showcase.h"
#include "kugoumusic/presentation/widgets/kugou_card_base.h"
#include "kugoumusic/presentation/widgets/kugou_cover_loader.h"
#include "kugoumusic/presentation/widgets/kugou_entry_badge.h"
#include "kugoumusic/presentation/widgets/kugou_music_banner_carousel.h"
#include "kugoumusic/presentation/widgets/kugou_music_generated_cover.h"
#include "kugoumusic/presentation/widgets/kugou_music_horizontal_card.h"
#include "kugoumusic/presentation/widgets/kugou_music_icons.h"
#include "kugoumusic/presentation/widgets/kugou_music_playlist_showcase.h"
#include "kugoumusic/presentation/widgets/kugou_music_quality_icon.h"
#include "kugoumusic/presentation/widgets/kugou_music_section_header.h"
#include "kugoumusic/presentation/widgets/kugou_music_selected_album_card.h"
#include "kugoumusic/presentation/widgets/kugou_music_vertical_feature_card.h"
#include "kugoumusic/presentation/widgets/kugou_playing_cover_overlay.h"
#include "kugoumusic/presentation/widgets/kugou_playing_eq_indicator.h"
#include "kugoumusic/presentation/widgets/kugou_progress_ring.h"
#include "kugoumusic/presentation/widgets/kugou_style.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/cover_image_cache.h"
#include "kit/widgets/common/cover_label_layout.h"
#include "kit/widgets/common/playing_marks.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/track_row_painter.h"

#include <QtCore/QCache>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QEnterEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <cmath>

namespace {

// Scaled cards pass fractional sizes, so the size is rounded here; the lower bound of 1 keeps a
// tiny card from asking for a font of 0 pixels.
QFont kfont(double pixels, int weight)
{
    return pixelFont(QFont(), qMax(1, qRound(pixels)), QFont::Weight(weight));
}

// Cuts the text to the width of rect with "…" before drawing, so a long title stays on its one
// line instead of running past the box.
void drawElided(QPainter &painter, const QRectF &rect, const QString &text, const QFont &f, const QColor &color, int flags = Qt::AlignLeft | Qt::AlignVCenter)
{
    painter.setFont(f);
    painter.setPen(color);
    const QFontMetricsF metrics(f);
    painter.drawText(rect, flags | Qt::TextSingleLine, metrics.elidedText(text, Qt::ElideRight, rect.width()));
}

// Wrapped text of at most n lines broken between words, the last elided.
void drawLines(QPainter &painter, const QRectF &rect, const QString &text, const QFont &f, const QColor &color, int maxLines, bool bottom = false)
{
    painter.setFont(f);
    painter.setPen(color);
    // The font's own size is passed as the smallest size too, so long text is elided instead of
    // shrunk. With bottom set the lines rest on the lower edge, and a short text leaves its free
    // space above.
    CoverLabelLayout::lay(text, f, rect.width(), maxLines, f.pixelSize()).paint(painter, rect, color, Qt::AlignLeft | (bottom ? Qt::AlignBottom : Qt::AlignTop));
}

// The bundled pictures the service may name. Our own artwork set draws every one of them, so
// the map is empty and each lookup shows the drawn fallback.
const QHash<QString, QString> &bundledImages()
{
    static const QHash<QString, QString> map;
    return map;
}

// The progressive bottom blur: the lower part from 48 % down is the background blurred (scaled
// down and up again) under a black tint of 20 %, faded in over its first 42 %, then a shade.
QImage blurredBottom(const QImage &background)
{
    // blurredCardBackground repeats this 48 % to place the result, so the two must change
    // together. A height of 268 pixels gives top = 128 and a lower part of 140.
    const int top = int(background.height() * 0.48);
    const QImage lower = background.copy(0, top, background.width(), background.height() - top);
    if (lower.isNull())
        return QImage();
    // Shrinking by 20 and enlarging again smears the detail, which costs far less than a real
    // blur: 300 × 140 becomes 15 × 7 on the way. The lower bound of 1 keeps a small image from
    // scaling to nothing.
    const QSize small(qMax(1, lower.width() / 20), qMax(1, lower.height() / 20));
    QImage blurred = lower.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .scaled(lower.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&blurred);
    // The tint goes on before the mask, so that it fades in together with the blur and leaves no
    // hard edge at the top.
    p.fillRect(blurred.rect(), QColor(0, 0, 0, 51));
    QLinearGradient mask(0, 0, 0, blurred.height());
    mask.setColorAt(0, QColor(0, 0, 0, 0));
    mask.setColorAt(0.42, QColor(0, 0, 0, 255));
    mask.setColorAt(1, QColor(0, 0, 0, 255));
    // DestinationIn keeps the pixels already there and multiplies them by the alpha of the mask.
    // The black of the mask is therefore not seen; its alpha alone counts, from clear at the top
    // to full at 42 %.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.fillRect(blurred.rect(), mask);
    return blurred;
}

void paintBottomShade(QPainter &painter, const QRectF &rect)
{
    // The darkening is uneven on purpose of the stops: alpha 10 (4 %) at 56 % of the height, then
    // 87 (34 %) at the bottom edge, where the cards put their text.
    QLinearGradient shade(rect.topLeft(), rect.bottomLeft());
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(0.56, QColor(0, 0, 0, 10));
    shade.setColorAt(1, QColor(0, 0, 0, 87));
    painter.fillRect(rect, shade);
}

// The card's background once per size and picture: the artwork with its bottom blur.
QImage blurredCardBackground(const QSize &size, qreal dpr, const std::function<void(QPainter &, const QRectF &)> &paintBase)
{
    // The image holds size × dpr pixels and carries the ratio, so paintBase can draw in logical
    // coordinates and still get the full resolution of the screen.
    QImage base(size * dpr, QImage::Format_ARGB32_Premultiplied);
    base.setDevicePixelRatio(dpr);
    base.fill(Qt::transparent);
    {
        // The braces end this painter before the image is read for the blur and before a second
        // painter opens on it; an image takes one active painter at a time.
        QPainter p(&base);
        p.setRenderHint(QPainter::Antialiasing);
        paintBase(p, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    const QImage bottom = blurredBottom(base);
    QPainter p(&base);
    if (!bottom.isNull()) {
        QImage b = bottom;
        b.setDevicePixelRatio(dpr);
        // Back to logical units: the row where the lower part was cut, in pixels, divided by dpr.
        // The blurred copy then lies exactly over the part it came from.
        p.drawImage(QPointF(0, int(base.height() * 0.48) / dpr), b);
    }
    return base;
}

void paintLogoMark(QPainter &painter, const QRectF &rect) { paintKugouIcon(painter, rect, KugouIcon::logoWhite); }

// Counts the artworks drawn because the cache had none; clearArtworkCache sets it back to 0.
int g_artworkMisses = 0;

} // namespace

// Pictures and badges

bool isKugouNetworkImage(const QString &address)
{
    const QString t = address.trimmed();
    return t.startsWith(QLatin1String("http://")) || t.startsWith(QLatin1String("https://"));
}

QPixmap kugouBundledImage(const QString &name, const QSize &logicalSize, qreal devicePixelRatio)
{
    const QString t = name.trimmed();
    // A blank name and names with "..", a leading slash or a colon stop here, so the map is asked
    // for plain relative names and nothing else.
    if (t.isEmpty() || t.contains(QLatin1String("..")) || t.startsWith(QLatin1Char('/')) || t.contains(QLatin1Char(':')))
        return QPixmap();
    const auto it = bundledImages().constFind(t);
    if (it == bundledImages().constEnd())
        return QPixmap();
    // The ":/" prefix makes Qt read from the resources compiled into the program, not from the
    // disk.
    QPixmap pixmap(QStringLiteral(":/") + it.value());
    if (pixmap.isNull())
        return pixmap;
    // Expanding fills the box and may exceed it on one side: a 100 × 50 picture for 40 × 40 at
    // ratio 2 becomes 160 × 80 pixels, or 80 × 40 logical. Cropping is left to whoever draws it.
    pixmap = pixmap.scaled(logicalSize * devicePixelRatio, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

// The badge code here uses the result as a yes or no: a label with a value gets a chip, another
// gets none. Letter case counts, so "Hi-Res" matches and "hi-res" does not.
std::optional<QString> resolveKugouQualityIconAsset(const QString &label)
{
    static const QHash<QString, QString> assets{
        {QStringLiteral("DSD"), QStringLiteral("assets/images/icon_kugou_dsd.png")},
        {QStringLiteral("母带"), QStringLiteral("assets/images/icon_kugou_master.png")},
        {QStringLiteral("Hi-Res"), QStringLiteral("assets/images/icon_hi_res.png")},
        {QStringLiteral("超母带"), QStringLiteral("assets/images/icon_super_master.png")},
    };
    const auto it = assets.constFind(label.trimmed());
    if (it == assets.constEnd())
        return std::nullopt;
    return it.value();
}

namespace {
// Our lettered chip for each badge picture.
QString chipText(const QString &label)
{
    const QString t = label.trimmed();
    if (t == QStringLiteral("母带"))
        return QStringLiteral("MASTER");
    if (t == QStringLiteral("超母带"))
        return QStringLiteral("SUPER MASTER");
    if (t == QStringLiteral("Hi-Res"))
        return QStringLiteral("Hi-Res");
    // This is also the answer for a label that matches nothing above, so callers first check
    // resolveKugouQualityIconAsset; without that check an unknown label would read "DSD".
    return QStringLiteral("DSD");
}
} // namespace

KugouMusicQualityIcon::KugouMusicQualityIcon(const QString &label, int height, QWidget *parent)
    : QWidget(parent)
    , m_height(height)
{
    if (resolveKugouQualityIconAsset(label))
        m_text = chipText(label);
    // sizeHint reads m_text and m_height, so both must be set by now. Without a chip the size is 0
    // × 0 and the widget is hidden as well.
    setFixedSize(sizeHint());
    setVisible(m_text.has_value());
}

// Cards take 0 as "no badge" and give the space to their text. Otherwise the width is the chip
// text plus 0.7 of the height as padding: at height 16 the font is 10 pixels and 5.6 stay free on
// each side.
double KugouMusicQualityIcon::badgeWidth(const QString &label, double height)
{
    if (!resolveKugouQualityIconAsset(label))
        return 0;
    return QFontMetricsF(kfont(height * 0.62, QFont::Black)).horizontalAdvance(chipText(label)) + height * 0.7;
}

QSize KugouMusicQualityIcon::sizeHint() const
{
    if (!m_text)
        return QSize(0, 0);
    // The same sum as in badgeWidth, rounded up so that the last letter is not cut by the
    // whole-pixel widget size.
    return QSize(qCeil(QFontMetricsF(kfont(m_height * 0.62, QFont::Black)).horizontalAdvance(*m_text) + m_height * 0.7), m_height);
}

// For cards that paint the badge themselves. The rect is expected to have the width from
// badgeWidth, because the text is centred in it and neither elided nor shrunk.
void KugouMusicQualityIcon::paintBadge(QPainter &painter, const QRectF &rect, const QString &label)
{
    if (!resolveKugouQualityIconAsset(label))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(argb(KugouColors::gold), 1));
    painter.setBrush(QColor(0, 0, 0, 90));
    // The half-pixel inset puts the 1-pixel outline onto whole pixels and keeps it inside the
    // rect.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.setFont(kfont(rect.height() * 0.62, QFont::Black));
    painter.drawText(rect, Qt::AlignCenter, chipText(label));
    painter.restore();
}

// Draws the same chip as paintBadge, but from the stored text; a change to the look belongs in
// both places.
void KugouMusicQualityIcon::paintEvent(QPaintEvent *)
{
    if (!m_text)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(argb(KugouColors::gold), 1));
    painter.setBrush(QColor(0, 0, 0, 90));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.setFont(kfont(m_height * 0.62, QFont::Black));
    painter.drawText(rect(), Qt::AlignCenter, *m_text);
}

KugouEntryBadge::KugouEntryBadge(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kugou-entry-badge"));
    // Clicks on the badge pass to the widget beneath it, so the badge does not block what it
    // decorates.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void KugouEntryBadge::setText(const QString &text)
{
    // The text is stored first because sizeHint measures m_text. A blank text hides the badge, and
    // a later one brings it back.
    m_text = text.trimmed();
    setFixedSize(sizeHint());
    setVisible(!m_text.isEmpty());
    update();
}

QString KugouEntryBadge::shownText() const
{
    const QFontMetricsF metrics(kfont(8, QFont::Bold));
    // The 20 taken off is the padding of paintEvent, 8 at the left and 12 at the right; sizeHint
    // adds the same 20. The three places must agree, or text that fits would be elided.
    return metrics.elidedText(m_text, Qt::ElideRight, kMaxWidth - 20);
}

QSize KugouEntryBadge::sizeHint() const
{
    const QFontMetricsF metrics(kfont(8, QFont::Bold));
    const int width = qMin(kMaxWidth, qCeil(metrics.horizontalAdvance(m_text)) + 20);
    // The 6 are the 3 pixels above and below the text in paintEvent. The width grows with the text
    // up to kMaxWidth, from where shownText elides.
    return QSize(width, qCeil(metrics.height() * 1.1) + 6);
}

void KugouEntryBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Our badge background: a gold pill with a notched tail at the bottom left.
    QLinearGradient fill(0, 0, width(), 0);
    fill.setColorAt(0, argb(KugouColors::goldLight));
    fill.setColorAt(1, argb(KugouColors::gold));
    QPainterPath path;
    const QRectF r = QRectF(rect()).adjusted(0, 0, 0, 0);
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    painter.fillPath(path, fill);
    painter.setFont(kfont(8, QFont::Bold));
    painter.setPen(argb(KugouColors::badgeText));
    painter.drawText(r.adjusted(8, 3, -12, -3), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

// Generated cover

double KugouMusicGeneratedCover::labelFontSize(double s) { return qBound(18.0, 0.28 * s, 56.0); }

// A label that is set but empty wins over the title and leaves the cover without text; the title
// is used only when no label is set.
QString KugouMusicGeneratedCover::drawnText(const KugouCoverSpec &spec) { return (spec.label ? *spec.label : spec.title).trimmed(); }

CoverLabelLayout KugouMusicGeneratedCover::labelLayout(const KugouCoverSpec &spec, const QSize &size)
{
    // Worked sizes: a 160 × 160 cover asks for 44.8, so 45 pixels, and may shrink to 22.5. A 42 ×
    // 42 preview asks for 11.76, is raised to 18, and may shrink to 10.
    QFont f = kfont(labelFontSize(qMin(size.width(), size.height())), QFont::Bold);
    // Set before the layout, since the spacing changes the measured width of the words and so the
    // line breaks.
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.8);
    // A wide word shrinks the label to half its size at most, never below the smallest size.
    const double smallest = qMax(kSmallestLabelFontSize, f.pixelSize() / 2.0);
    // The inset counts on both sides: a width of 160 with an inset of 10 leaves 140 for each line.
    return CoverLabelLayout::lay(drawnText(spec), f, size.width() - 2 * spec.labelInset, 2, smallest);
}

int KugouMusicGeneratedCover::artworkCacheMisses() { return g_artworkMisses; }

namespace {
QCache<QString, QPixmap> &artworkCache()
{
    static QCache<QString, QPixmap> cache(64 * 1024 * 1024);
    return cache;
}
} // namespace

// Pixmaps already handed out stay valid, as callers hold their own copies; the next artwork call
// draws afresh and counts as a miss.
void KugouMusicGeneratedCover::clearArtworkCache()
{
    artworkCache().clear();
    g_artworkMisses = 0;
}

// Looks the finished picture up by key and, on a miss, paints it in layers from the gradient up to
// the label, stores a copy and returns it. A layer painted later covers the earlier ones.
QPixmap KugouMusicGeneratedCover::artwork(const KugouCoverSpec &spec, const QSize &size, qreal dpr)
{
    // A field that changes the drawing has to be in this key, or two different covers would share
    // one picture. The "1" or "0" keeps an empty label apart from no label, the separator keeps
    // "ab", "c" apart from "a", "bc", and the two flags pack into 0 to 3.
    const QString key = QStringList{spec.title, spec.label ? QStringLiteral("1") + *spec.label : QStringLiteral("0"), spec.imageSource,
                                    QString::number(size.width()), QString::number(size.height()), QString::number(dpr),
                                    QString::number(spec.startColor), QString::number(spec.endColor), QString::number(spec.labelColor),
                                    QString::number(spec.radius), QString::number(spec.labelInset), QString::number(int(spec.disc) * 2 + int(spec.glow))}
                            .join(QChar(0x1f));
    // The cache owns the object behind the pointer and may drop it at a later insert, so a copy is
    // returned; copying a QPixmap shares its pixels and is cheap.
    if (QPixmap *hit = artworkCache().object(key))
        return *hit;
    ++g_artworkMisses;
    QPixmap pixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    // A new pixmap has undefined content. The clear fill keeps the corners outside the rounded
    // clip transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    // The shapes below are measured in fractions of the shorter side, so they keep their
    // proportions on covers that are not square.
    const double s = qMin(r.width(), r.height());
    QPainterPath clip;
    clip.addRoundedRect(r, spec.radius, spec.radius);
    painter.setClipPath(clip);
    QLinearGradient gradient(r.topLeft(), r.bottomRight());
    gradient.setColorAt(0, argb(spec.startColor));
    gradient.setColorAt(1, argb(spec.endColor));
    painter.fillRect(r, gradient);
    painter.setPen(Qt::NoPen);
    // 1: the soft circle at the top right.
    painter.setBrush(QColor(255, 255, 255, qRound(0.08 * 255)));
    // On a 100 × 100 cover this is a circle of 74 at x 38, y -16: it sticks out 12 at the right
    // and 16 at the top, and the clip cuts it there.
    painter.drawEllipse(QRectF(r.right() + 0.12 * s - 0.74 * s, -0.16 * s, 0.74 * s, 0.74 * s));
    // 2: the tilted bar at the bottom left.
    painter.save();
    const QRectF bar(-0.10 * s, r.bottom() + 0.28 * s - 0.38 * s, 0.9 * s, 0.38 * s);
    // The origin moves to the middle of the bar, so that the turn happens about its own centre and
    // not about the corner of the cover. The negative angle lifts the right end.
    painter.translate(bar.center());
    painter.rotate(-22.5);
    painter.setBrush(QColor(0, 0, 0, qRound(0.14 * 255)));
    painter.drawRoundedRect(QRectF(-bar.width() / 2, -bar.height() / 2, bar.width(), bar.height()), 0.18 * s, 0.18 * s);
    painter.restore();
    // 3: the glow.
    if (spec.glow) {
        // For 100 × 100 the glow covers 42 from x 50, y 12, fading from 28 % white to clear at its
        // edge.
        const QRectF glow(r.right() - 0.08 * s - 0.42 * s, 0.12 * s, 0.42 * s, 0.42 * s);
        QRadialGradient radial(glow.center(), glow.width() / 2);
        radial.setColorAt(0, QColor(255, 255, 255, qRound(0.28 * 255)));
        radial.setColorAt(1, QColor(255, 255, 255, 0));
        painter.setBrush(radial);
        painter.drawEllipse(glow);
    }
    // 4: the disc.
    if (spec.disc) {
        // For 100 × 100 the disc is 44 wide at x 42, y 44, which leaves 14 free at the right and
        // 12 at the bottom.
        const QRectF disc(r.right() - 0.14 * s - 0.44 * s, r.bottom() - 0.12 * s - 0.44 * s, 0.44 * s, 0.44 * s);
        painter.setBrush(QColor(0, 0, 0, qRound(0.10 * 255)));
        painter.setPen(QPen(QColor(255, 255, 255, qRound(0.22 * 255)), 1.2));
        painter.drawEllipse(disc);
        // Only the rim of the disc has an outline; with the pen left on, the hub would get one
        // too.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, qRound(0.36 * 255)));
        painter.drawEllipse(QRectF(disc.center().x() - 0.07 * s, disc.center().y() - 0.07 * s, 0.14 * s, 0.14 * s));
    }
    // 5: the sheen.
    QLinearGradient sheen(r.topLeft(), r.bottomLeft());
    sheen.setColorAt(0, QColor(255, 255, 255, qRound(0.05 * 255)));
    sheen.setColorAt(0.5, QColor(0, 0, 0, 0));
    sheen.setColorAt(1, QColor(0, 0, 0, qRound(0.14 * 255)));
    // The sheen lies over the shapes but under the label, so the text keeps its full colour.
    painter.fillRect(r, sheen);
    // 6: the label.
    const QRectF box = r.adjusted(spec.labelInset, spec.labelInset, -spec.labelInset, -spec.labelInset);
    labelLayout(spec, size).paint(painter, box, argb(spec.labelColor), Qt::AlignLeft | Qt::AlignBottom);
    // Ends the painting before the pixmap is copied, since copying one that is still being painted
    // forces a full copy of its pixels.
    painter.end();
    // insert takes ownership of the new object and may delete it straight away if it does not fit.
    // The function therefore returns its own pixmap and does not read the cached one again.
    artworkCache().insert(key, new QPixmap(pixmap), int(pixmap.width() * pixmap.height() * 4 / 1024 + 1));
    return pixmap;
}

void KugouMusicGeneratedCover::paint(QPainter &painter, const QRectF &rect, const KugouCoverSpec &spec, const QImage &picture, qreal dpr)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!picture.isNull()) {
        QPainterPath clip;
        clip.addRoundedRect(rect, spec.radius, spec.radius);
        // Intersecting keeps a clip the caller has already set; replacing it would let the picture
        // run over the corners of a card.
        painter.setClipPath(clip, Qt::IntersectClip);
        kugouDrawCovering(painter, rect, picture);
    } else {
        // The artwork has its rounded corners already, so it needs no clip. It is made for whole
        // logical pixels, hence the rounding of a fractional rect.
        painter.drawPixmap(rect.topLeft(), artwork(spec, rect.size().toSize(), dpr));
    }
    painter.restore();
}

// Gives four colours from light to dark, ending in the palette's dark one. Two or more palette
// colours win over base; a palette with a single colour is ignored, and with neither input the
// fixed fallback colours are used.
QList<QColor> kugouPaletteGradientColors(std::optional<QColor> base, const QList<QColor> &palette)
{
    const QColor d = argb(KugouColors::paletteDark);
    // Linear mix per channel, alpha included: t = 0 gives a and t = 1 gives b. Red 0.2 and 0.7 at
    // t = 0.48 give 0.2 + 0.5 × 0.48 = 0.44.
    auto mix = [](const QColor &a, const QColor &b, double t) {
        return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                                float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
    };
    if (palette.size() >= 2)
        return {palette[0], mix(palette[0], palette[1], 0.48), mix(palette[1], d, 0.34), d};
    if (base) {
        QColor light = base->toHsl();
        // The lightness rises by 0.06 and stops at 1: 0.50 becomes 0.56, while 0.97 becomes 1.
        light.setHslF(light.hslHueF(), light.hslSaturationF(), qMin(1.0f, light.lightnessF() + 0.06f), light.alphaF());
        return {light.toRgb(), *base, mix(*base, d, 0.48), d};
    }
    return {argb(KugouColors::fallbackTop), argb(KugouColors::fallbackMiddle), argb(KugouColors::fallbackLow), d};
}

void kugouDrawCovering(QPainter &painter, const QRectF &rect, const QImage &image)
{
    // Scales until both sides are filled, then centres and cuts the overhang: a 200 × 100 image in
    // a 50 × 50 rect is drawn 100 × 50, losing 25 at the left and 25 at the right.
    const QSizeF scaled = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(rect.center().x() - scaled.width() / 2, rect.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawImage(target, image);
    painter.restore();
}

// Sorts the source: http and https go to the image cache, a blank gives a null image, the rest is
// looked up as a bundled name. Callers treat null as "draw the fallback", whether the picture is
// on its way or does not exist.
QImage KugouCoverLoader::picture(const QString &source, const QSize &logicalSize, qreal devicePixelRatio)
{
    const QString trimmed = source.trimmed();
    if (isKugouNetworkImage(trimmed))
        return image(trimmed, logicalSize);
    if (trimmed.isEmpty())
        return QImage();
    return kugouBundledImage(trimmed, logicalSize, devicePixelRatio).toImage();
}

QImage KugouCoverLoader::image(const QString &address, const QSize &logicalSize)
{
    if (!isKugouNetworkImage(address) || logicalSize.isEmpty())
        return QImage();
    // The cache is asked in device pixels, so the same address at another widget size or pixel
    // ratio is a different question.
    const QSize pixels = logicalSize * m_owner->devicePixelRatioF();
    QImage hit = CoverImageCache::instance().cached(CoverImageCache::Source::network, address, pixels);
    if (!hit.isNull())
        return hit;
    QPointer<QWidget> owner(m_owner);
    // The call returns before the picture is there. When it arrives, the owner repaints, comes
    // through here again with the same address and size, and finds it in the cache. A null result
    // causes no repaint, so the fallback stays on screen.
    CoverImageCache::instance().request(CoverImageCache::Source::network, address, pixels, m_owner, [owner](const QImage &image) {
        // The QPointer becomes null when the widget is deleted, so a late answer does not touch a
        // widget that is gone.
        if (owner && !image.isNull())
            owner->update();
    });
    return QImage();
}

// Playing marks

KugouPlayingEqIndicator::KugouPlayingEqIndicator(int size, QWidget *parent)
    : PlayingBarsIndicator(argb(KugouColors::gold), parent)
{
    setFixedSize(size, size);
    setObjectName(QStringLiteral("kugou-playing-eq"));
}

KugouPlayingCoverOverlay::KugouPlayingCoverOverlay(int indicatorSize, QWidget *parent)
    : QWidget(parent)
    , m_bars(new KugouPlayingEqIndicator(indicatorSize, this))
{
    setObjectName(QStringLiteral("kugou-playing-cover"));
    // The overlay lies on top of a cover, and its clicks must still reach the card beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Draws the mark without a widget, for painted rows. The caller supplies the time, so marks
// painted with the same nowMs show the same frame.
void KugouPlayingCoverOverlay::paintMark(QPainter &painter, const QRectF &frame, double side, qint64 nowMs)
{
    painter.save();
    painter.translate(frame.center().x() - side / 2, frame.center().y() - side / 2);
    // The time within the current cycle as a fraction from 0 up to, but not including, 1; halfway
    // through a cycle it is 0.5. nowMs must not be negative, because % keeps the sign.
    const double phase = double(nowMs % PlayingMarks::barsCycleMs) / PlayingMarks::barsCycleMs;
    PlayingMarks::paintBars(painter, QSizeF(side, side), argb(KugouColors::gold), PlayingMarks::frameForValue(phase));
    painter.restore();
}

void KugouPlayingCoverOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(clip, argb(KugouColors::scrim));
}

void KugouPlayingCoverOverlay::resizeEvent(QResizeEvent *)
{
    // The bars get their place here, not in the constructor, where the final size is not known
    // yet. An overlay of 42 with bars of 18 puts them at 12, 12.
    m_bars->move((width() - m_bars->width()) / 2, (height() - m_bars->height()) / 2);
}

// Progress ring

KugouProgressRing::KugouProgressRing(QWidget *parent)
    : QWidget(parent)
    , m_spin(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("kugou-loading"));
    setFixedHeight(160);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(900);
    // A loop count of -1 repeats without end: one turn takes 900 ms and the ring spins for as long
    // as the widget lives.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // m_angle is in degrees, and the repaint turns it into the start of the arc.
        m_angle = value.toDouble();
        update();
    });
    m_spin->start();
}

void KugouProgressRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A circle of 28 about the centre of the widget: 14 is its half.
    const QRectF ring(width() / 2.0 - 14, height() / 2.0 - 14, 28, 28);
    painter.setPen(QPen(QColor(255, 210, 166, 50), 3));
    painter.drawEllipse(ring);
    painter.setPen(QPen(argb(KugouColors::gold), 3, Qt::SolidLine, Qt::RoundCap));
    // drawArc counts in sixteenths of a degree and counter-clockwise, so the minus makes the arc
    // run clockwise: 90° becomes -1440. The arc is 100° long.
    painter.drawArc(ring, int(-m_angle * 16), 100 * 16);
}

// Section header

KugouMusicSectionHeader::KugouMusicSectionHeader(const QString &title, const QString &actionLabel, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kugou-section-header"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    auto *label = new QLabel(localizedUiText(this, title), this);
    // Plain text shows a title with angle brackets as it stands, where QLabel would otherwise try
    // to read it as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(kfont(15, QFont::Bold));
    label->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(label);
    // The stretch takes the free width and pushes the action label to the far end of the row.
    row->addStretch(1);
    if (!actionLabel.isEmpty()) {
        // The chevron is part of the text and points toward the end of the reading direction,
        // which is read once, when the header is built.
        auto *action = new QLabel(localizedUiText(this, actionLabel) + (layoutDirection() == Qt::RightToLeft ? QStringLiteral("  ‹") : QStringLiteral("  ›")), this);
        action->setObjectName(QStringLiteral("kugou-section-action"));
        action->setTextFormat(Qt::PlainText);
        action->setFont(kfont(12, QFont::DemiBold));
        action->setStyleSheet(QStringLiteral("color: #8C8D92;"));
        row->addWidget(action);
    }
    setFixedHeight(36);
}

// Cards

KugouCardBase::KugouCardBase(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
}

void KugouCardBase::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void KugouCardBase::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void KugouCardBase::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the card and released outside does nothing, which lets the user
    // change their mind.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // The button is tested first and the signals exclude each other, so a click on it does not
    // open the card as well. Subclasses paint their button at the same playRect, which keeps the
    // drawn and the clickable area the same.
    if (playRect().contains(event->position()))
        Q_EMIT playTapped();
    else
        Q_EMIT tapped();
}

void KugouCardBase::paintPlayButton(QPainter &painter, const QRectF &rect) const { paintKugouIcon(painter, rect, KugouIcon::playAll); }

// Subclasses call this last in their paintEvent, so that the light veil covers text and picture
// too, and pass the corner radius of their own card.
void KugouCardBase::paintHover(QPainter &painter, double radius)
{
    if (!m_hovered)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 20));
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.restore();
}

KugouMusicHorizontalCard::KugouMusicHorizontalCard(const KugouCollectionItem &item, int width, QWidget *parent)
    : KugouCardBase(parent)
    , m_item(item)
{
    setObjectName(QStringLiteral("kugou-hot-album-card"));
    setFixedSize(width, heightForCardWidth(width));
}

QString KugouMusicHorizontalCard::_formatPublishTime(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return QString();
    const QString trimmed = text->trimmed();
    // Not anchored and without a range check: the first run of 4, 2 and 2 digits counts, so
    // "1234-56-78 rest" gives "1234/56/78" and the rest is dropped.
    static const QRegularExpression pattern(QStringLiteral("(\\d{4})[./-]?(\\d{2})[./-]?(\\d{2})"));
    const QRegularExpressionMatch match = pattern.match(trimmed);
    if (match.hasMatch())
        return match.captured(1) + QLatin1Char('/') + match.captured(2) + QLatin1Char('/') + match.captured(3);
    // The second way in, for separators the pattern does not know: "1234x56x78" has eight digits
    // and gives "1234/56/78".
    QString digits;
    for (const QChar c : trimmed)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    // With fewer than eight digits the parts cannot be told apart, so the trimmed text is shown as
    // it came: "1234x5x6" stays.
    if (digits.size() < 8)
        return trimmed;
    return digits.mid(0, 4) + QLatin1Char('/') + digits.mid(4, 2) + QLatin1Char('/') + digits.mid(6, 2);
}

// Looks at the first chip alone; if it is blank there is no label, even when later chips have
// text. Whether the label has a badge is decided afterwards by badgeWidth.
std::optional<QString> KugouMusicHorizontalCard::_resolveQualityLabel(const KugouCollectionItem &item)
{
    if (item.chips.isEmpty() || item.chips.first().trimmed().isEmpty())
        return std::nullopt;
    return item.chips.first().trimmed();
}

void KugouMusicHorizontalCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The measures below are those of the 188-wide design times k, so a card of 94 halves its
    // margins, fonts and radii.
    const double k = width() / 188.0;
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 8 * k, 8 * k);
    painter.fillPath(card, argb(KugouColors::hotCard));
    // Our texture: a warm glow from the top.
    QRadialGradient warm(QPointF(width() * 0.3, 0), width());
    warm.setColorAt(0, QColor(255, 190, 140, 28));
    warm.setColorAt(1, QColor(255, 190, 140, 0));
    painter.fillPath(card, warm);
    // At k = 1 the side margins leave 188 - 28 = 160, the same as the height of the cover below,
    // which makes the cover square.
    const QRectF content = QRectF(rect()).adjusted(14 * k, 16 * k, -14 * k, -12 * k);
    const QRectF cover(content.left(), content.top(), content.width(), 160 * k);
    // The values fill the fields of KugouCoverSpec by position; a reordered or inserted field
    // there would shift them without an error wherever the types agree.
    KugouCoverSpec spec{m_item.title, m_item.imageUrl, m_item.artLabel, m_item.startColor, m_item.endColor, m_item.textColor, 10 * k, 10 * k};
    KugouMusicGeneratedCover::paint(painter, cover, spec, m_covers.picture(m_item.imageUrl, cover.size().toSize(), devicePixelRatioF()),
                                    devicePixelRatioF());
    // y runs downward from the cover through title and subtitle, while the date row hangs from the
    // bottom edge and does not move with them.
    double y = cover.bottom() + 10 * k;
    const QFont title = kfont(15 * k, QFont::Bold);
    drawElided(painter, QRectF(content.left(), y, content.width(), QFontMetricsF(title).height()), localizedUiText(this, m_item.title), title, Qt::white);
    y += QFontMetricsF(title).height() + 4 * k;
    const QFont sub = kfont(12 * k, QFont::Medium);
    drawElided(painter, QRectF(content.left(), y, content.width(), QFontMetricsF(sub).height()), localizedUiText(this, m_item.subtitle), sub,
               argb(KugouColors::hotSubtitle));
    const QFont date = kfont(11 * k, QFont::Medium);
    // At least as high as the badge, so that a small date font does not leave the badge too little
    // room.
    const double rowHeight = qMax(16 * k, QFontMetricsF(date).height());
    const QRectF bottom(content.left(), content.bottom() - rowHeight, content.width(), rowHeight);
    double badge = 0;
    if (const std::optional<QString> quality = _resolveQualityLabel(m_item)) {
        // A label without a badge gives 0: nothing is painted, and the date keeps the full width.
        // Otherwise the date ends 8 × k before the badge.
        badge = KugouMusicQualityIcon::badgeWidth(*quality, 16 * k);
        if (badge > 0)
            KugouMusicQualityIcon::paintBadge(painter, QRectF(bottom.right() - badge, bottom.center().y() - 8 * k, badge, 16 * k), *quality);
    }
    drawElided(painter, bottom.adjusted(0, 0, -(badge > 0 ? badge + 8 * k : 0), 0), _formatPublishTime(m_item.publishTime), date,
               argb(KugouColors::hotDate));
    paintHover(painter, 8 * k);
}

KugouMusicVerticalFeatureCard::KugouMusicVerticalFeatureCard(const KugouCollectionItem &item, QWidget *parent)
    : KugouCardBase(parent)
    , m_item(item)
{
    setObjectName(QStringLiteral("kugou-feature-card"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Lets a layout set the height from the width it hands out, so the card keeps its aspect.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QRectF KugouMusicVerticalFeatureCard::playRect() const
{
    // The height follows the play-all icon's 76:66 proportions, about 34.7 here, so the icon fills
    // the box and the click area matches what is seen.
    const double w = 40, h = 40 * 66.0 / 76.0;
    // 15 pixels from the edge: at a width of 360 the button starts at 305, or at 15 when the
    // layout runs right to left.
    const double x = layoutDirection() == Qt::RightToLeft ? 14 + 1 : width() - 14 - 1 - w;
    return QRectF(x, height() - 14 - 1 - h, w, h);
}

void KugouMusicVerticalFeatureCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    KugouCoverSpec spec{m_item.title, m_item.imageUrl, m_item.artLabel, m_item.startColor, m_item.endColor, m_item.textColor, 16, 16, true, true};
    const QImage picture = m_covers.picture(m_item.imageUrl, r.size().toSize(), devicePixelRatioF());
    // A null picture has another cacheKey than a loaded one. The background is thus built once
    // with the drawn artwork and again when the picture arrives, not on each hover or scroll
    // repaint.
    const QString key = QStringLiteral("%1x%2|%3").arg(width()).arg(height()).arg(picture.cacheKey());
    if (key != m_backgroundKey) {
        m_backgroundKey = key;
        // The lambda captures by reference, which works because blurredCardBackground calls it
        // before returning and does not keep it.
        m_background = blurredCardBackground(size(), devicePixelRatioF(), [&](QPainter &p, const QRectF &area) {
            KugouMusicGeneratedCover::paint(p, area, spec, picture, devicePixelRatioF());
        });
    }
    QPainterPath clip;
    clip.addRoundedRect(r, 16, 16);
    // Applies to what follows, so the square background image and the shade get the rounded
    // corners as well.
    painter.setClipPath(clip);
    painter.drawImage(QPointF(0, 0), m_background);
    paintBottomShade(painter, r);
    paintLogoMark(painter, QRectF(layoutDirection() == Qt::RightToLeft ? 12 : r.right() - 12 - 18, 10, 18, 18));
    const QRectF content = r.adjusted(14, 14, -14, -14);
    const QRectF play = playRect();
    const QFont sub = kfont(11, QFont::Medium);
    // Room for three lines is reserved whatever the length of the text, so the title above stays
    // at the same height from card to card.
    const double subHeight = QFontMetricsF(sub).height() * 3;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The text column stops 10 before the button. At a width of 360 it runs from 14 to 295, 281
    // wide; right to left it is mirrored.
    const QRectF subtitle = rtl ? QRectF(play.right() + 10, content.bottom() - subHeight, content.right() - play.right() - 10, subHeight)
                                : QRectF(content.left(), content.bottom() - subHeight, play.left() - 10 - content.left(), subHeight);
    drawLines(painter, subtitle, localizedUiText(this, m_item.subtitle), sub, QColor(255, 255, 255, 128), 3, true);
    const QFont title = kfont(16, QFont::Bold);
    const double titleHeight = QFontMetricsF(title).height();
    drawElided(painter, QRectF(content.left(), subtitle.top() - 6 - titleHeight, content.width(), titleHeight), localizedUiText(this, m_item.title), title,
               Qt::white);
    paintPlayButton(painter, play);
    paintHover(painter, 16);
}

KugouMusicSelectedAlbumCard::KugouMusicSelectedAlbumCard(const KugouCollectionItem &item, QWidget *parent)
    : KugouCardBase(parent)
    , m_item(item)
{
    setObjectName(QStringLiteral("kugou-selected-album-card"));
    setFixedSize(300, 268);
}

// Takes the first that is not blank of intro and subtitle, trimmed, and otherwise the title as it
// stands, which may be empty.
QString KugouMusicSelectedAlbumCard::_resolveIntroText(const KugouCollectionItem &item)
{
    if (item.intro && !item.intro->trimmed().isEmpty())
        return item.intro->trimmed();
    if (!item.subtitle.trimmed().isEmpty())
        return item.subtitle.trimmed();
    return item.title;
}

QRectF KugouMusicSelectedAlbumCard::playRect() const
{
    const double w = 42, h = 42 * 66.0 / 76.0;
    // In the 300-wide card the button starts at 242; right to left it starts at 16.
    const double x = layoutDirection() == Qt::RightToLeft ? 16 : width() - 16 - w;
    return QRectF(x, height() - 16 - h, w, h);
}

void KugouMusicSelectedAlbumCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QPainterPath clip;
    clip.addRoundedRect(r, 8, 8);
    painter.setClipPath(clip);
    const QImage picture = m_covers.picture(m_item.imageUrl, r.size().toSize(), devicePixelRatioF());
    const QString key = QStringLiteral("%1x%2|%3").arg(width()).arg(height()).arg(picture.cacheKey());
    if (key != m_backgroundKey) {
        m_backgroundKey = key;
        m_background = blurredCardBackground(size(), devicePixelRatioF(), [&](QPainter &p, const QRectF &area) {
            // The base colour goes under the picture, so that transparent parts of a picture show
            // the card's colour and not a hole.
            p.fillRect(area, argb(KugouColors::selectedCard));
            if (picture.isNull())
                p.fillRect(area, argb(KugouColors::selectedFallback));
            else
                kugouDrawCovering(p, area, picture);
        });
    }
    painter.drawImage(QPointF(0, 0), m_background);
    paintBottomShade(painter, r);
    // value_or asks whether a value is set, not whether it has text: a qualityBadge that is set
    // but blank hides the badge, even if qualityLabel has one.
    const QString quality = m_item.qualityBadge.value_or(m_item.qualityLabel.value_or(QString())).trimmed();
    const double badge = KugouMusicQualityIcon::badgeWidth(quality, 16);
    if (badge > 0)
        KugouMusicQualityIcon::paintBadge(painter, QRectF(r.right() - 12 - badge, 12, badge, 16), quality);
    const QFont title = kfont(15, QFont::Bold);
    const QFont intro = kfont(11, QFont::Normal);
    const double introHeight = QFontMetricsF(intro).height() * 3;
    // 16 on the text side and 72 on the button side leave 212 of 300. The column ends at 228 and
    // the button starts at 242, a gap of 14; the mirrored layout has the same gap.
    const QRectF block(layoutDirection() == Qt::RightToLeft ? 72 : 16, r.bottom() - 16 - introHeight, r.width() - 16 - 72, introHeight);
    drawLines(painter, block, localizedUiText(this, _resolveIntroText(m_item)), intro, QColor(255, 255, 255, 128), 3, true);
    const double titleHeight = QFontMetricsF(title).height();
    drawElided(painter, QRectF(block.left(), block.top() - 8 - titleHeight, block.width(), titleHeight), localizedUiText(this, m_item.title), title,
               argb(KugouColors::selectedTitle));
    const QRectF play = playRect();
    paintPlayButton(painter, play);
    paintHover(painter, 8);
}

KugouMusicPlaylistShowcase::KugouMusicPlaylistShowcase(const KugouPlaylistShowcase &showcase, Marker marker, QWidget *parent)
    : KugouCardBase(parent)
    , m_showcase(showcase)
    , m_marker(std::move(marker))
{
    setObjectName(QStringLiteral("kugou-playlist-showcase"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Reads m_showcase and m_marker, both set by now. The widget has not got its final size yet,
    // so resizeEvent places the mark again later.
    refreshPlaying();
}

int KugouMusicPlaylistShowcase::heightForWidth(int) const
{
    const int header = 22 + 14;
    // Rows of 42 with gaps of 10, the same steps as in coverRect. Three tracks need 126 + 20 =
    // 146, so 14 + 36 + 146 + 12 = 208 in total; without tracks, one text line of 16 gives 78.
    const int rows = m_showcase.tracks.isEmpty() ? 16 : int(m_showcase.tracks.size()) * 42 + int(m_showcase.tracks.size() - 1) * 10;
    return 14 + header + rows + 12;
}

QRectF KugouMusicPlaylistShowcase::coverRect(int row) const
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double x = rtl ? width() - 14 - 42 : 14;
    // The first row starts below the top margin and header at 50, and the next follow 52 apart, a
    // cover of 42 and a gap of 10.
    return QRectF(x, 14 + 36 + row * 52, 42, 42);
}

void KugouMusicPlaylistShowcase::refreshPlaying()
{
    int playing = -1;
    // Stops at the first playing track, so one row at most carries the mark when the marker
    // reports several. Without a marker no row does.
    for (int i = 0; i < m_showcase.tracks.size() && playing < 0; ++i)
        if (m_marker && m_marker(m_showcase.tracks[i]) == TrackMark::playing)
            playing = i;
    // The early return makes frequent calls cheap and leaves the running bars alone; a new overlay
    // would start their animation over.
    if (playing == m_playingRow)
        return;
    m_playingRow = playing;
    // Deleting takes the overlay out of the parent's children at once, and delete on null does
    // nothing. The pointer is cleared because resizeEvent tests it.
    delete m_mark;
    m_mark = nullptr;
    if (playing >= 0) {
        m_mark = new KugouPlayingCoverOverlay(18, this);
        m_mark->setGeometry(coverRect(playing).toRect());
        // A child added to a parent that is already visible stays hidden until it is shown.
        m_mark->show();
    }
    // The playing row's title is drawn in gold by paintEvent, so the card repaints in addition to
    // moving the overlay.
    update();
}

// Right to left the covers hang from the right edge, so their x changes with the width and the
// mark has to follow.
void KugouMusicPlaylistShowcase::resizeEvent(QResizeEvent *)
{
    if (m_mark)
        m_mark->setGeometry(coverRect(m_playingRow).toRect());
}

void KugouMusicPlaylistShowcase::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPainterPath clip;
    clip.addRoundedRect(r, 18, 18);
    QLinearGradient bg(r.topLeft(), r.bottomRight());
    bg.setColorAt(0, argb(KugouColors::showcaseStart));
    bg.setColorAt(0.52, argb(KugouColors::showcaseMiddle));
    bg.setColorAt(1, argb(KugouColors::showcaseEnd));
    painter.fillPath(clip, bg);
    const QFont title = kfont(16, QFont::Bold);
    const QRectF header(14, 14, r.width() - 28 - 26, 22);
    // AlignAbsolute makes left and right literal. The side has been chosen from rtl already, and
    // without the flag Qt could mirror it a second time.
    drawElided(painter, header, localizedUiText(this, m_showcase.title) + (rtl ? QStringLiteral(" <") : QStringLiteral(" >")), title, Qt::white,
               (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)) | Qt::AlignVCenter);
    paintLogoMark(painter, QRectF(rtl ? 14 : r.width() - 14 - 18, 16, 18, 18));
    if (m_showcase.tracks.isEmpty()) {
        drawElided(painter, QRectF(14, 50, r.width() - 28, 16), localizedUiText(this, QStringLiteral("暂无歌曲")), kfont(11, QFont::Medium),
                   QColor(255, 255, 255, 128), (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)) | Qt::AlignVCenter);
    }
    for (int i = 0; i < m_showcase.tracks.size(); ++i) {
        const KugouTrackPreview &track = m_showcase.tracks[i];
        const QRectF cover = coverRect(i);
        KugouCoverSpec spec{track.title, track.imageUrl, track.artLabel, track.startColor, track.endColor, KugouColors::labelColor, 10, 6, true, false};
        KugouMusicGeneratedCover::paint(painter, cover, spec, m_covers.picture(track.imageUrl, cover.size().toSize(), devicePixelRatioF()),
                                        devicePixelRatioF());
        // Left to right the text starts at 14 + 42 + 10 = 66. At a width of 360 it is 280 wide and
        // ends at 346, 14 before the edge; right to left it starts at 14 and ends 10 before the
        // cover.
        const double textLeft = rtl ? 14 : cover.right() + 10;
        const double textWidth = r.width() - 14 - 42 - 10 - 14;
        const Qt::Alignment align = (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)) | Qt::AlignVCenter;
        drawElided(painter, QRectF(textLeft, cover.top() + 2, textWidth, 20), localizedUiText(this, track.title), kfont(14, QFont::DemiBold),
                   i == m_playingRow ? argb(KugouColors::gold) : QColor(Qt::white), align);
        drawElided(painter, QRectF(textLeft, cover.top() + 24, textWidth, 16), localizedUiText(this, track.subtitle), kfont(11, QFont::Medium),
                   QColor(255, 255, 255, 128), align);
    }
    paintHover(painter, 18);
}

// Banner carousel

KugouMusicBannerCarousel::KugouMusicBannerCarousel(QWidget *parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
    , m_animation(new QVariantAnimation(this))
    , m_dots(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("kugou-banner-carousel"));
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without banners the strip takes no height; setBanners opens it.
    setFixedHeight(0);
    m_timer->setInterval(kInterval);
    connect(m_timer, &QTimer::timeout, this, &KugouMusicBannerCarousel::tick);
    m_animation->setDuration(320);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toDouble();
        update();
    });
    // Runs when an animation reaches its end, not when stop() breaks it off. An interrupted slide
    // therefore leaves m_index on the page settled last.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        const int settled = int(std::lround(m_position));
        // A drag that slides back ends on the same page, and the dots then stay as they are.
        if (settled != m_index) {
            m_previousIndex = m_index;
            m_index = settled;
            // start() does nothing on a running animation, so it is stopped first to let the dots
            // begin again from 0.
            m_dots->stop();
            m_dots->start();
        }
        update();
    });
    m_dots->setDuration(220);
    m_dots->setStartValue(0.0);
    m_dots->setEndValue(1.0);
    connect(m_dots, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_dotProgress = value.toDouble();
        update();
    });
}

void KugouMusicBannerCarousel::setBanners(const QList<KugouBannerItem> &banners)
{
    const bool countChanged = banners.size() != m_banners.size();
    m_banners = banners;
    setFixedHeight(m_banners.isEmpty() ? 0 : kHeight);
    // With the same number of banners the shown page and the timer carry on and just the content
    // changes. With another number the old index might not exist, so the strip goes back to the
    // first page.
    if (countChanged) {
        m_animation->stop();
        m_index = 0;
        m_previousIndex = 0;
        m_position = 0;
        // Needs the new m_banners, since it decides by their number whether the timer runs; with
        // none or one it stays stopped.
        _restartAutoScroll();
    }
    update();
}

bool KugouMusicBannerCarousel::timerActive() const { return m_timer->isActive(); }

void KugouMusicBannerCarousel::_startAutoScroll()
{
    if (m_banners.size() > 1)
        m_timer->start();
}

void KugouMusicBannerCarousel::_restartAutoScroll()
{
    m_timer->stop();
    _startAutoScroll();
}

void KugouMusicBannerCarousel::tick()
{
    if (m_banners.isEmpty())
        return;
    // Wraps at the end: with three banners index 2 goes to 0, and the strip slides back through
    // page 1 on the way.
    animateTo((m_index + 1) % int(m_banners.size()));
}

void KugouMusicBannerCarousel::animateTo(int index)
{
    if (m_banners.isEmpty())
        return;
    m_animation->stop();
    // Starting from m_position instead of m_index lets a slide that is broken off, or a drag, go
    // on from where it stands without a jump. The index is not checked here, so callers keep it
    // between 0 and the last page.
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(double(index));
    m_animation->start();
}

void KugouMusicBannerCarousel::stepBy(int delta)
{
    if (m_banners.isEmpty())
        return;
    // Held at the ends without wrapping, unlike tick: a step back on the first page stays there.
    // The step counts from the page settled last.
    animateTo(qBound(0, m_index + delta, int(m_banners.size()) - 1));
}

// Pages are width() apart but 28 narrower, so at rest the neighbours lie outside the strip. At a
// width of 402 page 0 runs from 14 to 388 and page 1 starts at 416. Right to left the sign puts
// later pages to the left.
QRectF KugouMusicBannerCarousel::pageRect(double offsetPages) const
{
    const double sign = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    return QRectF(14 + sign * offsetPages * width(), 0, width() - 28, height());
}

QRectF KugouMusicBannerCarousel::arrowRect(bool next) const
{
    // "Next" is on the right when reading left to right and on the left otherwise. Both circles
    // sit 8 inside the page edge: x 22 on the left and width() - 54 on the right, with a size of
    // 32.
    const bool right = next != (layoutDirection() == Qt::RightToLeft);
    return QRectF(right ? width() - 14 - 40 : 14 + 8, height() / 2.0 - 16, 32, 32);
}

void KugouMusicBannerCarousel::paintEvent(QPaintEvent *)
{
    if (m_banners.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m_banners.size(); ++i) {
        const QRectF page = pageRect(i - m_position);
        // Pages outside the strip are skipped before their picture is asked for, so a banner's
        // picture is loaded when the page first comes into view.
        if (!page.intersects(QRectF(rect())))
            continue;
        QPainterPath clip;
        clip.addRoundedRect(page, 12, 12);
        painter.save();
        painter.setClipPath(clip);
        // The placeholder is painted under the picture too and stays visible until it has loaded.
        painter.fillRect(page, argb(KugouColors::placeholder));
        const QImage picture = m_covers.picture(m_banners[i].imageUrl, page.size().toSize(), devicePixelRatioF());
        if (!picture.isNull())
            kugouDrawCovering(painter, page, picture);
        // Drops the clip of this page; otherwise the next page and the dots would be cut by it.
        painter.restore();
    }
    // Dots: the current one 18 wide in the accent, the others 8 at 40 %; widths ease over 220 ms.
    const int n = int(m_banners.size());
    QList<double> widths;
    double total = 0;
    for (int i = 0; i < n; ++i) {
        double w = 8;
        // As the current dot grows from 8 to 18 the previous one shrinks from 18 to 8, so their
        // sum stays 26 and the row does not shift. The current index is tested first, which covers
        // the start, where both are the same.
        if (i == m_index)
            w = 8 + 10 * m_dotProgress;
        else if (i == m_previousIndex)
            w = 18 - 10 * m_dotProgress;
        widths.append(w);
        total += w + 6;
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // total counts a gap of 6 after the last dot as well, and adding half of it centres the
    // visible row. Three dots at a width of 402: total 52, x = 175 + 3 = 178, and the dots end at
    // 224, centred on 201.
    double x = (width() - total) / 2 + 3;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < n; ++i) {
        // Drawing runs from left to right, so for right to left the banners are taken from the
        // last to the first.
        const double w = widths[rtl ? n - 1 - i : i];
        const int idx = rtl ? n - 1 - i : i;
        QColor dot = argb(KugouColors::gold);
        if (idx != m_index)
            dot.setAlphaF(0.4f);
        painter.setBrush(dot);
        painter.drawRoundedRect(QRectF(x, height() - 14 - 3, w, 3), 1.5, 1.5);
        x += w + 6;
    }
    // The arrows appear under the same condition that mouseReleaseEvent uses to react to them, so
    // an arrow that is not drawn cannot be clicked.
    if (m_hovered && n > 1) {
        for (bool next : {false, true}) {
            const QRectF a = arrowRect(next);
            painter.setBrush(QColor(0, 0, 0, 120));
            painter.drawEllipse(a);
            painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const bool pointsRight = next != rtl;
            const double dx = pointsRight ? 3 : -3;
            painter.drawPolyline(QPolygonF({a.center() + QPointF(-dx, -6), a.center() + QPointF(dx, 0), a.center() + QPointF(-dx, 6)}));
            // Switches the outline off again for the circle of the second arrow.
            painter.setPen(Qt::NoPen);
        }
    }
}

void KugouMusicBannerCarousel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressAt = event->position();
    // The drag is measured from here, even if an animation had the strip between two pages at the
    // time.
    m_pressPosition = m_position;
    m_dragged = false;
}

void KugouMusicBannerCarousel::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressAt || width() <= 0)
        return;
    const double dx = event->position().x() - m_pressAt->x();
    // Movement up to 8 pixels still counts as a tap. Once passed, the flag stays set until the
    // next press, so going back to the start does not turn the drag into a tap.
    if (std::abs(dx) > 8)
        m_dragged = true;
    if (m_dragged) {
        const double sign = layoutDirection() == Qt::RightToLeft ? -1 : 1;
        m_animation->stop();
        // Dragging left shows later pages: at a width of 400, 100 pixels to the left move the
        // strip by 0.25 page. The bounds stop it at the first and last page.
        m_position = qBound(0.0, m_pressPosition - sign * dx / width(), double(m_banners.size() - 1));
        update();
    }
}

void KugouMusicBannerCarousel::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressAt)
        return;
    const QPointF at = event->position();
    // Cleared at once, so later mouse moves, which also arrive without a button because of mouse
    // tracking, do not drag.
    m_pressAt.reset();
    if (m_dragged) {
        // More than 0.15 page turns to the neighbour: at a width of 400, 80 pixels give 0.2 and
        // turn, while 40 give 0.1 and slide back. One drag turns one page at most.
        const double moved = m_position - m_pressPosition;
        int target = m_index;
        if (moved > 0.15)
            target = m_index + 1;
        else if (moved < -0.15)
            target = m_index - 1;
        animateTo(qBound(0, target, int(m_banners.size()) - 1));
        return;
    }
    if (m_hovered && m_banners.size() > 1) {
        // The arrows lie on top of the page, so they are tested before the banner; otherwise a
        // click on one would open the banner.
        if (arrowRect(true).contains(at)) {
            stepBy(1);
            return;
        }
        if (arrowRect(false).contains(at)) {
            stepBy(-1);
            return;
        }
    }
    // pageRect(0) is the place of a settled page, so taps in the 14-pixel margins do nothing. The
    // index is checked before the list is read.
    if (m_index >= 0 && m_index < m_banners.size() && pageRect(0).contains(at))
        Q_EMIT bannerTapped(m_banners[m_index]);
}

void KugouMusicBannerCarousel::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void KugouMusicBannerCarousel::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

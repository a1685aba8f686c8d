/*
 * Lays out and paints the bar, loads its cover and turns mouse clicks into three signals.
 * setContent() stores what to show and starts the two things that take time, the background fade
 * and the cover request; both end in update(), and paintEvent() draws from the stored state.
 * Painting and hit testing use the same rectangle methods, so a button is clickable where it is
 * drawn. The card sends no commands itself: its owner connects to the signals.
 */
#include "screens/shell/mini_player_card.h"

#include "kit/theme/pixel_font.h"
#include "providers/now_playing_visual_provider.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/cover_image_cache.h"
#include "kit/widgets/common/paint_cache.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace {

// Logical pixels: the side of a button's clickable square, the space between the text and its
// neighbours, and the largest side of the cover.
constexpr int kButton = 36;
constexpr int kGap = 12;
constexpr int kCover = 40;

bool isDark(const QColor &c)
{
    // The toolkit's estimate: relative luminance below the middle.
    const auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const double l = 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    // Holds up to a luminance of about 0.337. Mid grey (128, 128, 128) has l = 0.216, and 0.266
    // squared is 0.071, so it counts as dark and gets white text.
    return (l + 0.05) * (l + 0.05) <= 0.15;
}

} // namespace

MiniPlayerCard::MiniPlayerCard(QWidget *parent)
    : QWidget(parent)
    , m_backgroundAnimation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("mini-player"));
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Mini player"));
    m_backgroundAnimation->setDuration(250);
    m_backgroundAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // Each step stores the colour actually on screen. darkText() reads that one, so the text
    // colour turns when the fade crosses the limit and not when it starts.
    connect(m_backgroundAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_shownBackground = v.value<QColor>();
        update();
    });
}

void MiniPlayerCard::setContent(const Content &content)
{
    // The player's poll sets the same content every two seconds: nothing to repaint then, but a
    // cover that failed to load is tried again.
    if (content == m_content) {
        loadArtwork();
        return;
    }
    // Kept before m_content is overwritten, as the fade depends on whether the background differs.
    const QColor previous = m_content.background;
    m_content = content;
    if (content.background != previous) {
        // With nothing on screen to fade from, the colour is taken over at once.
        if (!m_shownBackground.isValid() || !isVisible()) {
            m_shownBackground = content.background;
        } else {
            m_backgroundAnimation->stop();
            // Starts from the colour shown now and not from the previous target, so a change in
            // the middle of a fade goes on without a jump.
            m_backgroundAnimation->setStartValue(m_shownBackground);
            m_backgroundAnimation->setEndValue(content.background);
            m_backgroundAnimation->start();
        }
    }
    loadArtwork();
    setAccessibleDescription(m_content.title.value_or(QString()));
    update();
}

// The release that follows finds no target and so emits no click.
void MiniPlayerCard::cancelPress()
{
    m_pressed = Target::none;
}

// True means a light background that needs dark text. The colour on screen goes first, then the
// content's, then black, which leads to white text.
bool MiniPlayerCard::darkText() const
{
    const QColor bg = m_shownBackground.isValid() ? m_shownBackground
                      : m_content.background.isValid() ? m_content.background
                                                       : QColor(Qt::black);
    return !isDark(bg);
}

int MiniPlayerCard::insetX() const
{
    return m_content.cardStyle ? 32 : 12;
}

int MiniPlayerCard::insetTop() const
{
    return 8;
}

int MiniPlayerCard::insetBottom() const
{
    // In card style the bottom inset is twice the top one, so cover, text and buttons sit above
    // the middle of the widget.
    return m_content.cardStyle ? 16 : 8;
}

// The card lays out from its leading edge: right to left, the cover is at the right and the
// buttons at the left (the transport icons keep their direction).
static QRect leading(const QWidget *card, const QRect &r)
{
    if (card->layoutDirection() != Qt::RightToLeft)
        return r;
    // QRect::right() is the last pixel inside, hence the extra 1. In a card 400 wide, a cover at
    // 12 with a width of 40 has its right at 51 and moves to 348, which again leaves 12 pixels to
    // the edge.
    return QRect(card->width() - r.right() - 1, r.top(), r.width(), r.height());
}

QRect MiniPlayerCard::coverRect() const
{
    const int area = height() - insetTop() - insetBottom();
    // Shrinks when the insets leave less than 40. For a height of 64 with insets 8 and 8 the area
    // is 48, so the cover is 40 and starts at 8 + 4 = 12.
    const int size = std::min(kCover, area);
    return leading(this, QRect(insetX(), insetTop() + (area - size) / 2, size, size));
}

QRect MiniPlayerCard::nextRect() const
{
    const int centreY = insetTop() + (height() - insetTop() - insetBottom()) / 2;
    // The button reaches 6 pixels into the side inset: with a width of 400 and an inset of 12 it
    // starts at 358 and ends 6 pixels before the edge.
    return leading(this, QRect(width() - insetX() - kButton + 6, centreY - kButton / 2, kButton, kButton));
}

QRect MiniPlayerCard::playPauseRect() const
{
    const QRect next = nextRect();
    // nextRect() is already mirrored, so only the direction of the shift changes and leading()
    // must not be applied again. Left to right, 358 becomes 320, with 2 pixels between the
    // buttons.
    return next.translated(layoutDirection() == Qt::RightToLeft ? kButton + 2 : -kButton - 2, 0);
}

// Picks a source, artwork before artworkUrl, and asks the shared cache for it unless that cover is
// already there. The picture arrives through done, maybe much later.
void MiniPlayerCard::loadArtwork()
{
    // The DAC's cover comes as an address or an asset path.
    std::optional<CoverImageSource> source = m_content.artwork;
    QString identity = m_content.artworkIdentity;
    if (!source && m_content.artworkUrl && !m_content.artworkUrl->trimmed().isEmpty()) {
        const QString url = m_content.artworkUrl->trimmed();
        if (url.startsWith(QLatin1String("http")))
            source = NowPlayingVisualProvider::networkCover(url);
        else if (url.startsWith(QLatin1Char('/')) || url.startsWith(QLatin1String("file:")))
            source = CoverImageSource::fromFile(url);
        identity = url;
    }
    // The identity tells covers apart in the checks below, so a source without one goes by its
    // location.
    if (identity.isEmpty() && source)
        identity = source->location;
    // With the same identity there is nothing to do if a picture is held or no source exists. If a
    // source exists but no picture is held, the request is made again, which is how a failed cover
    // gets its retry.
    if (identity == m_artworkLoaded && (!m_artwork.isNull() || !source))
        return;
    // Names the cover asked for, not the one on screen, and is set before the request because done
    // compares against it.
    m_artworkLoaded = identity;
    if (!source) {
        m_artwork = QImage();
        return;
    }
    // The last picture stays until the next one is decoded.
    const QSize decode = QSize(kCover, kCover) * 2;
    // The identity is captured by value so that a late answer can be recognised: if B was asked
    // for while A was loading, A's picture no longer matches m_artworkLoaded and is dropped.
    const auto done = [this, identity](const QImage &image) {
        // A cover that failed again, or the picture already shown, changes nothing on screen.
        if (identity != m_artworkLoaded || image.cacheKey() == m_artwork.cacheKey())
            return;
        m_artwork = image;
        update();
    };
    switch (source->kind) {
    case CoverImageSource::Kind::file:
        CoverImageCache::instance().request(CoverImageCache::Source::file, source->location, decode, this, done);
        break;
    case CoverImageSource::Kind::network:
        CoverImageCache::instance().request(CoverImageCache::Source::network, source->location, decode, this, done, {},
                                            source->headers);
        break;
    case CoverImageSource::Kind::memory:
        // Inline data has no address, so a hash of the bytes serves as the cache key: equal bytes
        // give the same key whichever track they came with.
        CoverImageCache::instance().request(
            CoverImageCache::Source::bytes,
            QStringLiteral("inline:")
                + QString::fromLatin1(QCryptographicHash::hash(source->bytes, QCryptographicHash::Sha1).toHex()),
            decode, this, done, source->bytes);
        break;
    }
}

// Painted from back to front: body, cover, texts, press circle, icons. In card style no body is
// drawn, and what lies beneath the card stays visible.
void MiniPlayerCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_content.cardStyle) {
        // The shadow and body come from a kept picture: lists scroll under the card and repaint
        // it. While the colour moves to a new one each frame is painted directly.
        const QColor fill = m_shownBackground.isValid() ? m_shownBackground : QColor(20, 20, 20);
        const auto frame = [fill](QPainter &q, const QRectF &r) {
            // The margins are exactly what the shadow needs. Its widest ring, i = 4, grows by 4 at
            // the sides, 2 at the top and 6 at the bottom, and so ends at the widget's edge.
            const QRectF body = r.adjusted(4, 2, -4, -6);
            q.setPen(Qt::NoPen);
            // From the widest ring to the narrowest: the faint layers overlap, so the shadow is
            // darkest next to the body.
            for (int i = 4; i >= 1; --i) {
                q.setBrush(QColor(0, 0, 0, 14));
                q.drawRoundedRect(body.adjusted(-i, -i + 2, i, i + 2), 12 + i, 12 + i);
            }
            q.setBrush(fill);
            q.drawRoundedRect(body, 12, 12);
        };
        if (m_backgroundAnimation->state() == QAbstractAnimation::Running) {
            p.save();
            frame(p, QRectF(rect()));
            p.restore();
        } else {
            // The colour is part of the key because it is the one thing frame takes from outside;
            // anything else the drawing came to depend on would have to join the key.
            PaintCache::draw(p, QRectF(rect()), QStringLiteral("mini-player-card:") + QString::number(fill.rgba64(), 16), frame);
        }
    }
    // dark refers to the text, not the background. Colours in the content win; otherwise the title
    // is black or white and the subtitle the same at about 54 or 70 %.
    const bool dark = darkText();
    QColor primary = m_content.primary.isValid() ? m_content.primary : (dark ? QColor(Qt::black) : QColor(Qt::white));
    QColor secondary = m_content.secondary.isValid() ? m_content.secondary
                                                     : (dark ? QColor(0, 0, 0, 138) : QColor(255, 255, 255, 179));

    // The rounded cover is a kept picture too: its clip made the engine wait for the pool.
    const QRect cover = coverRect();
    // A new image has a new cacheKey(), so an old picture isn't reused for it. The default cover's
    // key includes the text colour, since the drawn note uses it.
    QString coverKey;
    if (!m_artwork.isNull())
        coverKey = QStringLiteral("mini-player-artwork:") + QString::number(m_artwork.cacheKey());
    else
        coverKey = QStringLiteral("mini-player-cover:") + m_content.defaultCover + QLatin1Char(':') + QString::number(primary.rgba64(), 16);
    const qreal ratio = devicePixelRatioF();
    PaintCache::draw(p, QRectF(cover), coverKey, [this, cover, primary, ratio](QPainter &q, const QRectF &r) {
        QPainterPath coverPath;
        coverPath.addRoundedRect(r, 8, 8);
        q.setClipPath(coverPath);
        q.fillRect(r, QColor::fromRgba(0xFF424242));
        if (!m_artwork.isNull()) {
            const QSizeF src = m_artwork.size();
            // The larger ratio fills the whole square and the clip cuts the rest: an 80 x 60 image
            // in 40 x 40 is scaled by 0.667 to 53.3 x 40 and loses about 6.7 at each side.
            const double scale = std::max(r.width() / src.width(), r.height() / src.height());
            const QSizeF drawn = src * scale;
            const QPointF centre = r.topLeft() + QPointF(cover.center() - cover.topLeft()) + QPointF(0.5, 0.5);
            q.drawImage(QRectF(centre.x() - drawn.width() / 2, centre.y() - drawn.height() / 2, drawn.width(), drawn.height()), m_artwork);
        } else {
            // With no name given, or no picture loaded for it, a drawn note takes the place.
            const QPixmap picture = m_content.defaultCover.isEmpty() ? QPixmap() : AppAssets::pixmap(m_content.defaultCover, cover.size(), ratio);
            if (!picture.isNull())
                q.drawPixmap(r.topLeft(), picture);
            else
                AppAssets::paintMusicNote(q, r.adjusted(10, 10, -10, -10), primary);
        }
    });

    // Title and subtitle share the cover's vertical extent.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Left to right in a card 400 wide with an inset of 12, the text runs from 51 + 1 + 12 = 64 to
    // 320 - 12 = 308, which is 244 wide. The lower bound of 0 covers cards too narrow for text.
    const int textLeft = rtl ? playPauseRect().right() + 1 + kGap : cover.right() + 1 + kGap;
    const int textRight = rtl ? cover.left() - kGap : playPauseRect().left() - kGap;
    const int textWidth = std::max(0, textRight - textLeft);
    QFont titleFont = pixelFont(font(), 14, QFont::Medium);
    QFont subFont = font();
    subFont.setPixelSize(12);
    const QFontMetrics tm(titleFont);
    const QFontMetrics sm(subFont);
    const bool hasSub = m_content.subtitle && !m_content.subtitle->isEmpty();
    // Title and subtitle are centred on the cover as one block: line heights of 18 and 15 make 18
    // + 2 + 15 = 35 and start 2 pixels below the cover's top. Without a subtitle the title is
    // centred alone.
    const int block = tm.height() + (hasSub ? 2 + sm.height() : 0);
    const int top = cover.top() + (cover.height() - block) / 2;
    // The side is already chosen by direction here; AlignAbsolute keeps Qt from mirroring it a
    // second time.
    const Qt::Alignment lead = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    if (m_content.title) {
        p.setFont(titleFont);
        p.setPen(primary);
        p.drawText(QRect(textLeft, top, textWidth, tm.height()), lead | Qt::AlignVCenter,
                   tm.elidedText(*m_content.title, Qt::ElideRight, textWidth));
    }
    if (hasSub) {
        p.setFont(subFont);
        p.setPen(secondary);
        p.drawText(QRect(textLeft, top + tm.height() + 2, textWidth, sm.height()), lead | Qt::AlignVCenter,
                   sm.elidedText(*m_content.subtitle, Qt::ElideRight, textWidth));
    }

    // Play or pause, and next, at 30 % while there is nothing to control.
    p.setOpacity(m_content.enabled ? 1.0 : 0.3);
    const QRect pp = playPauseRect();
    const QRect nx = nextRect();
    // center() rounds down on an even side, hence 10 and not 11: a button at 320 has its centre at
    // 337 and its icon at 327 to 348, with 7 pixels free on both sides.
    const QRect ppIcon(pp.center().x() - 10, pp.center().y() - 10, 22, 22);
    const QRect nxIcon(nx.center().x() - 10, nx.center().y() - 10, 22, 22);
    const QString ppAsset = m_content.playing ? QStringLiteral("assets/images/icon_zanting_02.png")
                                              : QStringLiteral("assets/images/icon_bofang_02.png");
    const QPixmap ppPix = AppAssets::pixmap(ppAsset, ppIcon.size(), devicePixelRatioF(), primary);
    const QPixmap nxPix = AppAssets::pixmap(QStringLiteral("assets/images/icon_mini_left.png"), nxIcon.size(),
                                            devicePixelRatioF(), primary);
    // A press on the body leaves no mark. The circle is painted before the icons so that it lies
    // behind them.
    if (m_content.enabled && m_pressed != Target::none && m_pressed != Target::body) {
        const QRect r = m_pressed == Target::playPause ? pp : nx;
        QColor press = primary;
        press.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(press);
        p.drawEllipse(QRectF(r).adjusted(2, 2, -2, -2));
    }
    // Both pictures or neither: if one is missing, both icons are drawn as shapes, so the two
    // styles don't mix.
    if (!ppPix.isNull() && !nxPix.isNull()) {
        p.drawPixmap(ppIcon.topLeft(), ppPix);
        p.drawPixmap(nxIcon.topLeft(), nxPix);
        return;
    }
    // Without the pictures: drawn shapes.
    p.setPen(Qt::NoPen);
    p.setBrush(primary);
    // Leaves a box of 18 x 18. The pause bars are 18 * 0.28 = 5.04 wide and stand 2.16 in from the
    // sides, with 3.6 between them.
    const QRectF ppr = QRectF(pp).adjusted(9, 9, -9, -9);
    if (m_content.playing) {
        const double bar = ppr.width() * 0.28;
        p.drawRoundedRect(QRectF(ppr.left() + ppr.width() * 0.12, ppr.top(), bar, ppr.height()), 1.5, 1.5);
        p.drawRoundedRect(QRectF(ppr.right() - ppr.width() * 0.12 - bar, ppr.top(), bar, ppr.height()), 1.5, 1.5);
    } else {
        QPainterPath tri;
        tri.moveTo(ppr.left() + ppr.width() * 0.18, ppr.top());
        tri.lineTo(ppr.right(), ppr.center().y());
        tri.lineTo(ppr.left() + ppr.width() * 0.18, ppr.bottom());
        tri.closeSubpath();
        p.drawPath(tri);
    }
    // Leaves a box of 16 x 16: the triangle's tip is at 12.8 and the bar starts at 13.12, so they
    // nearly touch.
    const QRectF nxr = QRectF(nx).adjusted(10, 10, -10, -10);
    QPainterPath next;
    next.moveTo(nxr.left(), nxr.top());
    next.lineTo(nxr.right() - nxr.width() * 0.2, nxr.center().y());
    next.lineTo(nxr.left(), nxr.bottom());
    next.closeSubpath();
    p.drawPath(next);
    p.drawRoundedRect(QRectF(nxr.right() - nxr.width() * 0.18, nxr.top(), nxr.width() * 0.18, nxr.height()), 1, 1);
}

// The buttons lie inside the body and so are tested first. While there is nothing to control they
// count as body, and a click on a dimmed button opens the player.
MiniPlayerCard::Target MiniPlayerCard::targetAt(const QPoint &pos) const
{
    if (playPauseRect().contains(pos))
        return m_content.enabled ? Target::playPause : Target::body;
    if (nextRect().contains(pos))
        return m_content.enabled ? Target::next : Target::body;
    return rect().contains(pos) ? Target::body : Target::none;
}

void MiniPlayerCard::mousePressEvent(QMouseEvent *event)
{
    // A press with another mouse button clears the target, so it can't end in a click.
    m_pressed = event->button() == Qt::LeftButton ? targetAt(event->position().toPoint()) : Target::none;
    update();
}

void MiniPlayerCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Copied and cleared before any signal goes out, so a slot that changes the card finds no
    // press pending.
    const Target pressed = m_pressed;
    m_pressed = Target::none;
    update();
    // A click needs press and release on the same target: sliding from play to next emits nothing.
    // The same holds if the buttons became disabled in between, because targetAt() then answers
    // body.
    if (event->button() != Qt::LeftButton || pressed == Target::none || targetAt(event->position().toPoint()) != pressed)
        return;
    switch (pressed) {
    case Target::playPause: Q_EMIT playPauseClicked(); break;
    case Target::next: Q_EMIT nextClicked(); break;
    case Target::body: Q_EMIT tapped(); break;
    case Target::none: break;
    }
}

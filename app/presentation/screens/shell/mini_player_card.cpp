/*
 * Paints the mini player and turns mouse input into its three signals. New content is stored, its
 * artwork requested if the address changed, and a repaint scheduled; the picture arrives later
 * through a callback. Painting and hit testing both take their geometry from the same rect
 * methods, so a button moved there moves on screen and under the pointer together. The card
 * changes no playback state itself: it emits a signal and waits for the next content.
 */
#include "presentation/screens/shell/mini_player_card.h"

#include "presentation/widgets/common/app_assets.h"
#include "presentation/widgets/common/cover_image_cache.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

constexpr int kInsetX = 32;
constexpr int kInsetTop = 8;
constexpr int kInsetBottom = 16;
constexpr int kButton = 36;
constexpr int kGap = 12;

} // namespace

MiniPlayerCard::MiniPlayerCard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mini-player"));
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Mini player"));
}

void MiniPlayerCard::setContent(const Content &content)
{
    // Stored first because loadArtwork() reads the address from m_content.
    m_content = content;
    loadArtwork();
    setAccessibleDescription(m_content.title.value_or(QString()));
    update();
}

void MiniPlayerCard::cancelPress()
{
    // The release that follows finds no target and emits nothing.
    m_pressed = Target::none;
}

bool MiniPlayerCard::darkText() const
{
    // The card sits on the chrome's surface; only the light surface takes dark text.
    const QColor bg = m_content.background.isValid() ? m_content.background : QColor(Qt::black);
    return bg.lightnessF() > 0.6;
}

QRect MiniPlayerCard::coverRect() const
{
    // At the fixed height of 64 this gives 64 - 8 - 16 = 40, a square at (32, 8).
    const int size = height() - kInsetTop - kInsetBottom;
    return QRect(kInsetX, kInsetTop, size, size);
}

QRect MiniPlayerCard::nextRect() const
{
    const int centreY = kInsetTop + (height() - kInsetTop - kInsetBottom) / 2;
    // The button reaches 6 px into the right inset, because its glyph is drawn 10 px inside the
    // touch area. In a 400 px wide card it starts at x = 338, and play/pause, 2 px to its left, at
    // x = 300.
    return QRect(width() - kInsetX - kButton + 6, centreY - kButton / 2, kButton, kButton);
}

QRect MiniPlayerCard::playPauseRect() const
{
    const QRect next = nextRect();
    return next.translated(-kButton - 2, 0);
}

void MiniPlayerCard::loadArtwork()
{
    const QString url = m_content.artworkUrl.value_or(QString()).trimmed();
    // Content may be set again and again with the same track; an unchanged address keeps the
    // current picture and starts no request.
    if (url == m_artworkLoaded)
        return;
    // Recorded before the request, since the callback compares against it to tell whether its
    // picture is still wanted.
    m_artworkLoaded = url;
    // The old cover goes at once, so the placeholder shows rather than the previous track's
    // picture while the new one loads.
    m_artwork = QImage();
    if (url.isEmpty())
        return;
    // Twice the logical size, 80 x 80 for a 40 px cover, keeps the picture sharp on high-density
    // screens.
    const QSize decode = coverRect().size() * 2;
    const bool local = url.startsWith(QLatin1Char('/')) || url.startsWith(QLatin1String("file:"));
    CoverImageCache::instance().request(local ? CoverImageCache::Source::file : CoverImageCache::Source::network, url,
                                        decode, this, [this, url](const QImage &image) {
                                            // The track may have changed while this picture was
                                            // loading; a late result must not replace the newer
                                            // cover.
                                            if (url != m_artworkLoaded)
                                                return;
                                            m_artwork = image;
                                            update();
                                        });
}

void MiniPlayerCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_content.cardStyle) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_content.background.isValid() ? m_content.background : QColor(20, 20, 20));
        p.drawRoundedRect(QRectF(rect()), 16, 16);
    }
    const bool dark = darkText();
    const QColor primary = dark ? QColor::fromRgba(0xFF16181D) : QColor(Qt::white);
    const QColor secondary = dark ? QColor::fromRgba(0xFF6B7079) : QColor(255, 255, 255, 150);

    const QRect cover = coverRect();
    QPainterPath coverPath;
    coverPath.addRoundedRect(QRectF(cover), 8, 8);
    if (!m_artwork.isNull()) {
        // The rounded clip has to end with the cover, otherwise the text and buttons drawn later
        // would be cut away.
        p.save();
        p.setClipPath(coverPath);
        // Scaled in device pixels to fill the square, then cropped around the centre. At a ratio
        // of 2 the target is 80 x 80: a 300 x 200 picture becomes 120 x 80, and the source rect
        // starts at x = 20.
        const QImage scaled = m_artwork.scaled(cover.size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding,
                                               Qt::SmoothTransformation);
        const QRect source((scaled.width() - int(cover.width() * devicePixelRatioF())) / 2,
                           (scaled.height() - int(cover.height() * devicePixelRatioF())) / 2,
                           int(cover.width() * devicePixelRatioF()), int(cover.height() * devicePixelRatioF()));
        p.drawImage(QRectF(cover), scaled, source);
        p.restore();
    } else {
        p.fillPath(coverPath, dark ? QColor(0, 0, 0, 20) : QColor(255, 255, 255, 28));
        AppAssets::paintMusicNote(p, QRectF(cover).adjusted(10, 10, -10, -10), secondary);
    }

    // Title and subtitle share the cover's vertical extent: title on its upper half, subtitle below.
    const int textLeft = cover.right() + 1 + kGap;
    const int textRight = playPauseRect().left() - kGap;
    // A very narrow card would give a negative width, so it stops at zero.
    const int textWidth = std::max(0, textRight - textLeft);
    QFont titleFont = font();
    titleFont.setPixelSize(14);
    titleFont.setWeight(QFont::DemiBold);
    QFont subFont = font();
    subFont.setPixelSize(12);
    const QFontMetrics tm(titleFont);
    const QFontMetrics sm(subFont);
    // The block counts both lines even when one is missing, so a lone title or subtitle keeps its
    // usual place.
    const int block = tm.height() + 2 + sm.height();
    const int top = cover.top() + (cover.height() - block) / 2;
    if (m_content.title) {
        p.setFont(titleFont);
        p.setPen(primary);
        p.drawText(QRect(textLeft, top, textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   tm.elidedText(*m_content.title, Qt::ElideRight, textWidth));
    }
    if (m_content.subtitle) {
        p.setFont(subFont);
        p.setPen(secondary);
        p.drawText(QRect(textLeft, top + tm.height() + 2, textWidth, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   sm.elidedText(*m_content.subtitle, Qt::ElideRight, textWidth));
    }

    // Play or pause.
    p.setPen(Qt::NoPen);
    // This brush, with the pen switched off, serves both glyphs below.
    p.setBrush(primary);
    const QRectF pp = QRectF(playPauseRect()).adjusted(9, 9, -9, -9);
    if (m_content.playing) {
        // The glyph box is 18 px wide, so each bar is about 5 px, set in about 2 px from its side,
        // with 3.6 px between them.
        const double bar = pp.width() * 0.28;
        p.drawRoundedRect(QRectF(pp.left() + pp.width() * 0.12, pp.top(), bar, pp.height()), 1.5, 1.5);
        p.drawRoundedRect(QRectF(pp.right() - pp.width() * 0.12 - bar, pp.top(), bar, pp.height()), 1.5, 1.5);
    } else {
        QPainterPath tri;
        tri.moveTo(pp.left() + pp.width() * 0.18, pp.top());
        tri.lineTo(pp.right(), pp.center().y());
        tri.lineTo(pp.left() + pp.width() * 0.18, pp.bottom());
        tri.closeSubpath();
        p.drawPath(tri);
    }
    // Next: a triangle and a bar.
    const QRectF nx = QRectF(nextRect()).adjusted(10, 10, -10, -10);
    QPainterPath next;
    next.moveTo(nx.left(), nx.top());
    next.lineTo(nx.right() - nx.width() * 0.2, nx.center().y());
    next.lineTo(nx.left(), nx.bottom());
    next.closeSubpath();
    p.drawPath(next);
    p.drawRoundedRect(QRectF(nx.right() - nx.width() * 0.18, nx.top(), nx.width() * 0.18, nx.height()), 1, 1);
}

MiniPlayerCard::Target MiniPlayerCard::targetAt(const QPoint &pos) const
{
    // The buttons are tested before the body, whose rect contains them.
    if (playPauseRect().contains(pos))
        return Target::playPause;
    if (nextRect().contains(pos))
        return Target::next;
    return rect().contains(pos) ? Target::body : Target::none;
}

void MiniPlayerCard::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button replaces the target with none, which also ends a left press in
    // progress.
    m_pressed = event->button() == Qt::LeftButton ? targetAt(event->position().toPoint()) : Target::none;
}

void MiniPlayerCard::mouseReleaseEvent(QMouseEvent *event)
{
    const Target pressed = m_pressed;
    // Cleared before the checks and signals, so each release ends the press, whether or not it
    // counts as a click.
    m_pressed = Target::none;
    // A click needs the release on the same target as the press; sliding from play/pause to next
    // runs neither.
    if (event->button() != Qt::LeftButton || pressed == Target::none || targetAt(event->position().toPoint()) != pressed)
        return;
    switch (pressed) {
    case Target::playPause: Q_EMIT playPauseClicked(); break;
    case Target::next: Q_EMIT nextClicked(); break;
    case Target::body: Q_EMIT tapped(); break;
    case Target::none: break;
    }
}

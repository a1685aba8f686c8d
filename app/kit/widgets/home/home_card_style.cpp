/*
 * Turns the theme into the colours, font and drawing helpers the home views share. of() derives a
 * full style from the theme palette on each call and keeps nothing, so callers that ask for it
 * while painting follow a theme change. paintButtonSurface() builds on of(), while the icon and
 * mark helpers work from what they are given.
 */
#include "kit/widgets/home/home_card_style.h"

#include "kit/theme/pixel_font.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/app_mark.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

HomeCardStyle HomeCardStyle::of(const QWidget *context)
{
    const ThemePalette p = ThemePalette::of(context);
    HomeCardStyle s;
    // Only the white theme takes the light values; every other theme takes the dark ones.
    s.light = p.theme == AppTheme::white;
    s.text = s.light ? p.primaryText : QColor(Qt::white);
    s.secondaryText = s.light ? p.secondaryText : QColor::fromRgba(0xFF8D8E91);
    // On the light background the cards are white panels with a hairline, so they stand out.
    s.surface = s.light ? QColor(255, 255, 255) : QColor(255, 255, 255, 26);
    s.outline = s.light ? QColor(0, 0, 0, 31) : QColor(255, 255, 255, 20);
    s.accent = QColor::fromRgba(s.light ? 0xFF1D5FD6 : 0xFF3478F6);
    s.onAccent = Qt::white;
    s.veil = QColor(0, 0, 0, 153);
    s.libraryTop = QColor::fromRgba(s.light ? 0xFFFFFFFF : 0xFF0D1627);
    s.libraryBottom = QColor::fromRgba(s.light ? 0xFFE3ECFA : 0xFF152441);
    s.coverOutline = s.light ? QColor(0, 0, 0, 24) : QColor::fromRgba(0xFF252629);
    s.iconTint = s.light ? p.primaryText : QColor(Qt::white);
    return s;
}

QFont HomeCardStyle::font(const QWidget *context, int pixelSize, QFont::Weight weight)
{
    return pixelFont(ThemePalette::of(context).bodyFont(), pixelSize, weight);
}

void HomeCardStyle::paintIcon(QPainter &painter, const QWidget *context, const QString &asset, const QRectF &rect, const QColor &tint)
{
    // The pixmap is requested for the screen's pixel ratio so that it stays sharp; without a
    // context the ratio is 1.
    const qreal dpr = context ? context->devicePixelRatioF() : 1.0;
    // The size is kept at 1 x 1 or more, so a rectangle that rounds to nothing still makes a valid
    // request.
    const QPixmap pixmap = AppAssets::pixmap(asset, rect.size().toSize().expandedTo(QSize(1, 1)), dpr, tint);
    // The source rectangle counts the pixmap's own pixels, so the whole picture is scaled into
    // rect whatever its pixel ratio. A null pixmap draws nothing.
    if (!pixmap.isNull())
        painter.drawPixmap(rect, pixmap, QRectF(pixmap.rect()));
}

void HomeCardStyle::paintLetterTile(QPainter &painter, const QRectF &rect, qreal radius, const QString &key)
{
    // An app without a picture of its own gets its drawn mark.
    paintAppMark(painter, rect, radius, key);
}

void HomeCardStyle::paintButtonSurface(QPainter &painter, const QAbstractButton *button, qreal radius)
{
    const HomeCardStyle s = of(button);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = s.surface;
    // A surface alpha of 26 becomes 42 here; the cap keeps an opaque surface at 255.
    if (button->underMouse() || button->isDown())
        fill.setAlpha(std::min(255, fill.alpha() + 16));
    painter.setPen(button->hasFocus() ? QPen(s.accent, 1.5) : Qt::NoPen);
    painter.setBrush(fill);
    const QRectF r = QRectF(button->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The radius stops at half the height: a 32 px high button is 31 px after the inset, so a
    // radius of 24 becomes 15.5 and the ends are half circles.
    painter.drawRoundedRect(r, std::min(radius, r.height() / 2), std::min(radius, r.height() / 2));
}

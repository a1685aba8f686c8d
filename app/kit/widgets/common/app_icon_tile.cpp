/*
 * Draws an app's icon in a rounded tile, either from its own picture or, without one, as the mark
 * from paintAppMark. The drawing sits in a static function that takes a painter, so other painting
 * code can use it without creating a widget; paintEvent merely passes the widget's state to it.
 */
#include "kit/widgets/common/app_icon_tile.h"

#include "core/utils/streaming_app_mapper.h"

#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/app_mark.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

AppIconTile::AppIconTile(const QString &iconAsset, const QString &label, int size, QWidget *parent)
    : QWidget(parent)
    , m_icon(iconAsset)
    , m_label(label)
    , m_size(size)
{
    setFixedSize(size, size);
    // Mouse events pass to whatever lies beneath, so a tile placed on a clickable row does not
    // swallow its clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AppIconTile::setDarkTile(bool dark)
{
    m_dark = dark;
    update();
}

void AppIconTile::paint(QPainter &painter, const QRectF &rect, const QString &iconAsset, const QString &label,
                        const QWidget *context, double radius, bool darkTile)
{
    const ThemePalette p = ThemePalette::of(context);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect, radius, radius);
    painter.setClipPath(clip);
    const qreal dpr = context ? context->devicePixelRatioF() : 1.0;
    // The generic icon is no picture of an app's own: such an app gets its drawn mark too.
    const bool own = !iconAsset.isEmpty() && iconAsset != StreamingAppMapper::kDefaultIcon && AppAssets::exists(iconAsset);
    // Filled before the picture, so that black shows through its transparent parts.
    if (darkTile)
        painter.fillRect(rect, Qt::black);
    if (own) {
        const QPixmap picture = AppAssets::pixmap(iconAsset, rect.size().toSize(), dpr);
        // The source rectangle is in the pixmap's own pixels, so the whole picture is scaled into
        // rect even when it holds more pixels than rect has units, as on a high-density screen.
        painter.drawPixmap(rect, picture, QRectF(picture.rect()));
    } else {
        // No picture of its own: the app's drawn mark.
        paintAppMark(painter, rect, radius, appMarkKey(iconAsset, label));
    }
    // The border is drawn unclipped, so the clip's edge cannot eat into its curve.
    painter.setClipping(false);
    if (darkTile) {
        painter.setPen(QPen(p.divider, 1));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset keeps the 1 px line, which is centred on its path, wholly inside
        // rect.
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    painter.restore();
}

void AppIconTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_icon, m_label, this, 10, m_dark);
}

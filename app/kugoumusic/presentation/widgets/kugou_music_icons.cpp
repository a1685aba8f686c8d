#include "kugoumusic/presentation/widgets/kugou_music_icons.h"

#include "kugoumusic/presentation/widgets/kugou_style.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

// The icon's own proportions (width to height); the drawing fits into the box with them.
double aspectOf(KugouIcon icon) { return icon == KugouIcon::playAll ? 76.0 / 66.0 : 1.0; }

QRectF fitted(const QRectF &rect, double aspect)
{
    QSizeF size(rect.width(), rect.width() / aspect);
    if (size.height() > rect.height())
        size = QSizeF(rect.height() * aspect, rect.height());
    return QRectF(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2, size.width(), size.height());
}

// Our word-mark disc: a ring with a K made of three strokes.
void paintLogo(QPainter &p, const QRectF &r, const QColor &color)
{
    const double u = r.width();
    p.setPen(QPen(color, qMax(1.0, u / 11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(u * 0.06, u * 0.06, -u * 0.06, -u * 0.06));
    const QPointF top(r.left() + u * 0.38, r.top() + u * 0.28);
    const QPointF bottom(r.left() + u * 0.38, r.top() + u * 0.72);
    const QPointF joint(r.left() + u * 0.40, r.top() + u * 0.52);
    p.drawLine(top, bottom);
    p.drawLine(joint, QPointF(r.left() + u * 0.66, r.top() + u * 0.28));
    p.drawLine(QPointF(r.left() + u * 0.47, r.top() + u * 0.46), QPointF(r.left() + u * 0.68, r.top() + u * 0.72));
}

// The play-all button: a gold lozenge with a dark play triangle.
void paintPlayAll(QPainter &p, const QRectF &r)
{
    p.setPen(Qt::NoPen);
    QLinearGradient fill(r.topLeft(), r.bottomRight());
    fill.setColorAt(0, KugouStyle::color(KugouColors::goldLight));
    fill.setColorAt(1, KugouStyle::color(KugouColors::gold));
    p.setBrush(fill);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const QPointF c = r.center() + QPointF(r.width() * 0.03, 0);
    const double s = r.height() * 0.2;
    QPainterPath triangle;
    triangle.moveTo(c.x() - s * 0.75, c.y() - s);
    triangle.lineTo(c.x() + s, c.y());
    triangle.lineTo(c.x() - s * 0.75, c.y() + s);
    triangle.closeSubpath();
    p.setBrush(KugouStyle::color(KugouColors::onGold));
    p.drawPath(triangle);
}

// The collect mark: a heart outline.
void paintCollection(QPainter &p, const QRectF &r, const QColor &color)
{
    const double u = r.width();
    QPainterPath heart;
    heart.moveTo(r.left() + u * 0.5, r.top() + u * 0.84);
    heart.cubicTo(r.left() + u * 0.12, r.top() + u * 0.58, r.left() + u * 0.06, r.top() + u * 0.34, r.left() + u * 0.22, r.top() + u * 0.22);
    heart.cubicTo(r.left() + u * 0.34, r.top() + u * 0.12, r.left() + u * 0.46, r.top() + u * 0.2, r.left() + u * 0.5, r.top() + u * 0.3);
    heart.cubicTo(r.left() + u * 0.54, r.top() + u * 0.2, r.left() + u * 0.66, r.top() + u * 0.12, r.left() + u * 0.78, r.top() + u * 0.22);
    heart.cubicTo(r.left() + u * 0.94, r.top() + u * 0.34, r.left() + u * 0.88, r.top() + u * 0.58, r.left() + u * 0.5, r.top() + u * 0.84);
    p.setPen(QPen(color, qMax(1.0, u / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(heart);
}

void paintDots(QPainter &p, const QRectF &r, const QColor &color, bool vertical)
{
    const double u = r.width();
    const double d = u * 0.16;
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (int i = -1; i <= 1; ++i) {
        const QPointF c = r.center() + (vertical ? QPointF(0, i * u * 0.28) : QPointF(i * u * 0.28, 0));
        p.drawEllipse(c, d / 2 + u * 0.02, d / 2 + u * 0.02);
    }
}

// Play in order: three lines, the lowest shorter, with a small play mark beside it.
void paintSequence(QPainter &p, const QRectF &r, const QColor &color)
{
    const double u = r.width();
    p.setPen(QPen(color, qMax(1.0, u / 12), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(r.left() + u * 0.14, r.top() + u * 0.26), QPointF(r.left() + u * 0.86, r.top() + u * 0.26));
    p.drawLine(QPointF(r.left() + u * 0.14, r.top() + u * 0.5), QPointF(r.left() + u * 0.86, r.top() + u * 0.5));
    p.drawLine(QPointF(r.left() + u * 0.14, r.top() + u * 0.74), QPointF(r.left() + u * 0.5, r.top() + u * 0.74));
    QPainterPath mark;
    mark.moveTo(r.left() + u * 0.64, r.top() + u * 0.62);
    mark.lineTo(r.left() + u * 0.88, r.top() + u * 0.74);
    mark.lineTo(r.left() + u * 0.64, r.top() + u * 0.86);
    mark.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(mark);
}

} // namespace

void paintKugouIcon(QPainter &painter, const QRectF &rect, KugouIcon icon, const QColor &color)
{
    const QRectF r = fitted(rect, aspectOf(icon));
    if (r.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (icon) {
    case KugouIcon::logoWhite: paintLogo(painter, r, color); break;
    case KugouIcon::playAll: paintPlayAll(painter, r); break;
    case KugouIcon::collection: paintCollection(painter, r, color); break;
    case KugouIcon::more: paintDots(painter, r, color, false); break;
    case KugouIcon::playlistMore: paintDots(painter, r, color, true); break;
    case KugouIcon::sequence: paintSequence(painter, r, color); break;
    }
    painter.restore();
}

KugouMusicIconView::KugouMusicIconView(KugouIcon icon, const QSize &size, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_size(size)
{
    setObjectName(QStringLiteral("kugou-icon"));
    setFixedSize(size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KugouMusicIconView::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void KugouMusicIconView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintKugouIcon(painter, QRectF(rect()), m_icon, m_color);
}

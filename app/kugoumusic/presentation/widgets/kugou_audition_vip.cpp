/*
 * Draws the gold badge and the subscribe button of preview clips. The badge functions keep no
 * state: paint asks sizeFor for its box, so measuring and drawing can't drift apart. The button
 * keeps a scale and a busy flag, and its setters ask for a repaint that paintEvent then serves
 * from them. Both take their fonts from sized.
 */
#include "kugoumusic/presentation/widgets/kugou_audition_vip.h"

#include "generated/l10n/app_localizations.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/focus_frame.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <cmath>

namespace {

constexpr QRgb kAuditionText = 0xFFF3C18A;
constexpr QRgb kAuditionFill = 0x26F3C18A;
constexpr QRgb kVipLeft = 0xFFFFD2A6;
constexpr QRgb kVipRight = 0xFFE7A96F;

QFont sized(const QFont &base, double px, QFont::Weight weight)
{
    // Qt takes only pixel sizes above zero, so a tiny scale is held at 1: 12 * 0.75 gives 9, while
    // 12 * 0.02 would round to 0.
    return pixelFont(base, std::max(1, int(std::lround(px))), weight);
}

} // namespace

QSizeF KugouAuditionBadge::sizeFor(const QFont &base, const QString &text, double s)
{
    const QFontMetricsF fm(sized(base, 12 * s, QFont::Medium));
    // The padding grows with the text: at s = 2 it adds 20 across and 8 down, half on each side
    // once the text is centred.
    return QSizeF(fm.horizontalAdvance(text) + 10 * s, fm.height() + 4 * s);
}

void KugouAuditionBadge::paint(QPainter &painter, const QPointF &topLeft, const QFont &base, const QString &text, double s)
{
    const QRectF box(topLeft, sizeFor(base, text, s));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kAuditionFill));
    painter.drawRoundedRect(box, 3, 3);
    painter.setFont(sized(base, 12 * s, QFont::Medium));
    painter.setPen(QColor::fromRgba(kAuditionText));
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

KugouAuditionVipButton::KugouAuditionVipButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("player-kugou-audition-vip-button"));
    setText(S::of(this).subscribeToListenFullTrack());
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void KugouAuditionVipButton::setScale(double s)
{
    m_s = s;
    updateGeometry();
    update();
}

void KugouAuditionVipButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

QSize KugouAuditionVipButton::sizeHint() const
{
    // The text's exact advance rounded up, with a pixel of slack, so the painter's own rounding
    // never elides a text that fits.
    const QFontMetricsF fm(sized(font(), 12, QFont::Normal));
    // paintEvent takes 20 of these 22 off again: an advance of 120.3 asks for 143 and leaves 123
    // for the text.
    return QSize(int(std::ceil(fm.horizontalAdvance(text()))) + 22, int(std::ceil(fm.height())) + 10);
}

void KugouAuditionVipButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_busy ? 0.72 : 1.0);
    QLinearGradient fill(0, 0, width(), 0);
    fill.setColorAt(0, QColor::fromRgba(kVipLeft));
    fill.setColorAt(1, QColor::fromRgba(kVipRight));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // Only the corners follow the scale here; the text stays at 12 px, as sizeHint measures it.
    const double radius = 7 * m_s;
    p.drawRoundedRect(QRectF(rect()), radius, radius);
    if (FocusFrame::shows(this)) {
        p.setPen(QPen(QColor(0, 0, 0, 110), 1));
        p.setBrush(Qt::NoBrush);
        // Half a pixel inwards, the 1 px line falls whole inside the widget instead of being cut
        // at its edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    const QFont f = sized(font(), 12, QFont::Normal);
    p.setFont(f);
    p.setPen(Qt::black);
    const QRect inner = rect().adjusted(10, 5, -10, -5);
    p.drawText(inner, Qt::AlignCenter, QFontMetrics(f).elidedText(text(), Qt::ElideRight, inner.width()));
}

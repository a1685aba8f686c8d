/*
 * Paints a pill-shaped push button in the colours of the theme above it. The kind fixes the fill
 * and text colour, then the state adjusts them. The palette is fetched anew for each size request
 * and paint, and nothing of it is stored.
 */
#include "kit/widgets/common/app_button.h"

#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/focus_frame.h"

#include <QtGui/QPainter>

AppButton::AppButton(const QString &text, Kind kind, QWidget *parent)
    : QAbstractButton(parent)
    , m_kind(kind)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(text);
}

QSize AppButton::sizeHint() const
{
    const ThemePalette p = ThemePalette::of(this);
    const QFontMetrics fm(p.buttonFont());
    // Leaves 20 px on each side of the label: 60 px of text gives 100, while 30 px gives 70 and is
    // raised to 88.
    return QSize(std::max(88, fm.horizontalAdvance(text()) + 40), p.buttonHeight);
}

void AppButton::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AppButton::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void AppButton::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill;
    QColor textColor;
    switch (m_kind) {
    case Kind::primary:
        fill = p.accent;
        textColor = p.onAccent;
        break;
    case Kind::secondary:
        fill = p.surface;
        textColor = p.primaryText;
        break;
    case Kind::text:
        fill = m_hover ? p.surfaceAlt : QColor(Qt::transparent);
        textColor = p.accent;
        break;
    case Kind::destructive:
        fill = p.destructive;
        textColor = Qt::white;
        break;
    }
    // Disabled wins over pressed, and pressed over hover. The text kind took its hover fill in the
    // switch, because lighter() would leave a transparent colour invisible.
    if (!isEnabled()) {
        fill.setAlphaF(fill.alphaF() * 0.4);
        textColor = p.iconDisabled;
    } else if (isDown()) {
        fill = fill.darker(115);
    } else if (m_hover && m_kind != Kind::text) {
        fill = fill.lighter(108);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    if (FocusFrame::shows(this)) {
        // Centred 1 px inside the pill, the 2 px ring ends at its edge and isn't cut off by the
        // widget.
        painter.setPen(QPen(p.accent, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(r.adjusted(1, 1, -1, -1), r.height() / 2, r.height() / 2);
    }
    painter.setPen(textColor);
    painter.setFont(p.buttonFont());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

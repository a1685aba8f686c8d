/*
 * Draws the look that the sound pages share: line icons, wrapped labels, the themed page
 * background, panels and navigation cards. The paint code asks ThemePalette for its colours at
 * every paint instead of storing them, so a repaint is enough to follow a theme change. The icons
 * go through SoundIcons::begin, which maps a 24-unit grid onto the target box, so their
 * coordinates do not depend on the size drawn. A navigation card keeps the text and active flag
 * last given to setContent, and its paintEvent lays everything out by hand, including the mirrored
 * right-to-left form.
 */
#include "screens/sound/sound_page_widgets.h"

#include "kit/theme/pixel_font.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/focus_frame.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <optional>

namespace {
// Empty means that no test has chosen a value and the environment decides.
std::optional<bool> g_reducedMotion;
}

// A value set by a test wins over the environment. The variable must parse as exactly 1: unset,
// non-numeric or any other number leaves animations on.
bool soundReducedMotion()
{
    if (g_reducedMotion)
        return *g_reducedMotion;
    // Qt gives no reduced-motion answer on this desktop; the environment may ask for it.
    return qEnvironmentVariableIntValue("VELMORA_REDUCED_MOTION") == 1;
}

void setSoundReducedMotionForTesting(std::optional<bool> value) { g_reducedMotion = value; }

QLabel *soundTextLabel(const QString &text, int px, QFont::Weight weight, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // Without this Qt guesses the format, and a text containing tags would be rendered as markup
    // instead of shown as typed.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (weight == QFont::Normal)
        setPixelFont(l, px);
    else
        setPixelFont(l, px, weight);
    return l;
}

void SoundIcons::begin(QPainter &p, const QRectF &box, const QColor &color, double penWidth)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The shorter side sets the scale, so an icon keeps its proportions in an oblong box. A 26 by
    // 26 box gives 26 / 24, about 1.08, and the pen width grows with it: 1.6 units become about
    // 1.7 pixels.
    const double s = std::min(box.width(), box.height()) / 24.0;
    // Puts grid point (12, 12) on the centre of the box. The shift is in unscaled units, so it has
    // to come before the scaling.
    p.translate(box.center().x() - 12 * s, box.center().y() - 12 * s);
    p.scale(s, s);
    QPen pen(color, penWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
}

void SoundIcons::paint(QPainter &p, Icon icon, const QRectF &box, const QColor &color)
{
    begin(p, box, color, 1.6);
    switch (icon) {
    case Icon::roomCalibration: {
        // A speaker with sound arcs in a room corner.
        p.drawRoundedRect(QRectF(4, 6, 7, 12), 1.5, 1.5);
        p.drawEllipse(QPointF(7.5, 14), 2, 2);
        p.drawEllipse(QPointF(7.5, 9), 0.8, 0.8);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at -60 and spanning 120 centres both arcs on the right-hand side.
        p.drawArc(QRectF(9, 7, 8, 10), -60 * 16, 120 * 16);
        p.drawArc(QRectF(9, 4, 12, 16), -60 * 16, 120 * 16);
        break;
    }
    case Icon::mixer:
        for (int i = 0; i < 3; ++i) {
            const double y = 6 + i * 6;
            p.drawLine(QPointF(3, y), QPointF(21, y));
            // Knob positions for the three rows from top to bottom: 8, 15 and 11.
            const double x = i == 1 ? 15 : (i == 0 ? 8 : 11);
            p.setBrush(color);
            p.drawEllipse(QPointF(x, y), 2, 2);
            p.setBrush(Qt::NoBrush);
        }
        break;
    case Icon::plus:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Icon::info:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        // A point drawn with a round cap becomes a dot as wide as the pen.
        p.drawPoint(QPointF(12, 7.8));
        break;
    case Icon::check:
        p.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(10, 17), QPointF(19, 7)}));
        break;
    case Icon::checkCircle:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(QPolygonF({QPointF(8, 12.5), QPointF(11, 15.5), QPointF(16.5, 9)}));
        break;
    case Icon::dots:
        // The fill needs no reset here, because the restore at the end brings back the caller's
        // brush.
        p.setBrush(color);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(6 + i * 6, 12), 1.4, 1.4);
        break;
    case Icon::pencil: {
        QPainterPath path;
        path.moveTo(5, 19);
        path.lineTo(6, 15);
        path.lineTo(16, 5);
        path.lineTo(19, 8);
        path.lineTo(9, 18);
        path.closeSubpath();
        p.drawPath(path);
        p.drawLine(QPointF(14, 7), QPointF(17, 10));
        break;
    }
    case Icon::trash:
        p.drawLine(QPointF(4, 7), QPointF(20, 7));
        p.drawPolyline(QPolygonF({QPointF(9, 7), QPointF(9, 4.5), QPointF(15, 4.5), QPointF(15, 7)}));
        p.drawPolyline(QPolygonF({QPointF(6, 7), QPointF(7, 20), QPointF(17, 20), QPointF(18, 7)}));
        p.drawLine(QPointF(10, 11), QPointF(10, 16.5));
        p.drawLine(QPointF(14, 11), QPointF(14, 16.5));
        break;
    case Icon::cross:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Icon::activity:
        p.drawPolyline(QPolygonF({QPointF(3, 12), QPointF(7, 12), QPointF(10, 5), QPointF(14, 19), QPointF(17, 12), QPointF(21, 12)}));
        break;
    case Icon::computer:
        // This computer: a screen over its base.
        p.drawRoundedRect(QRectF(5, 5, 14, 10), 1.5, 1.5);
        p.drawLine(QPointF(3, 18), QPointF(21, 18));
        p.drawLine(QPointF(5, 15), QPointF(3, 18));
        p.drawLine(QPointF(19, 15), QPointF(21, 18));
        break;
    case Icon::usbC:
        p.drawRoundedRect(QRectF(4, 9, 16, 6), 3, 3);
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        break;
    }
    // Matches the save made in begin; without it the caller's painter would stay scaled and
    // shifted.
    p.restore();
}

SoundPageScaffold::SoundPageScaffold(const QString &title, QWidget *parent)
    : SettingsSubPage(parent)
{
    setTitle(title);
}

void SoundPageScaffold::showEvent(QShowEvent *event)
{
    // Texts take the theme's colours: the secondary ones through the placeholder role.
    const ThemePalette theme = ThemePalette::of(this);
    // Set on the page itself, so child labels inherit the colours unless they set their own. This
    // runs at each show, which also picks up a theme changed while the page was hidden.
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, theme.primaryText);
    pal.setColor(QPalette::Text, theme.primaryText);
    pal.setColor(QPalette::PlaceholderText, theme.secondaryText);
    setPalette(pal);
    SettingsSubPage::showEvent(event);
}

void SoundPageScaffold::paintEvent(QPaintEvent *)
{
    const ThemePalette palette = ThemePalette::of(this);
    QPainter p(this);
    // Spans the current height, so the two colour stops stay at the top and bottom edges after a
    // resize.
    QLinearGradient g(0, 0, 0, height());
    switch (palette.theme) {
    case AppTheme::blue:
        g.setColorAt(0, QColor::fromRgb(0x1D4A5C));
        g.setColorAt(1, QColor::fromRgb(0x0B1F28));
        break;
    case AppTheme::white:
        g.setColorAt(0, QColor::fromRgb(0xE9EEF7));
        g.setColorAt(1, QColor::fromRgb(0xF7F8FB));
        break;
    case AppTheme::dark:
        g.setColorAt(0, QColor::fromRgb(0x1A1C22));
        g.setColorAt(1, QColor::fromRgb(0x09090B));
        break;
    }
    p.fillRect(rect(), g);
}

SoundPanel::SoundPanel(QWidget *parent, int padding)
    : QWidget(parent)
    , m_content(new QVBoxLayout(this))
{
    // The layout was built with the panel as its parent, which both installs it and ties its
    // lifetime to the panel.
    m_content->setContentsMargins(padding, padding, padding, padding);
    m_content->setSpacing(10);
}

void SoundPanel::paintEvent(QPaintEvent *)
{
    const ThemePalette palette = ThemePalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Black on the white theme and white on the others, at a low opacity, so the panel tints
    // whatever background lies behind it.
    const QColor base = palette.isWhite ? QColor(0, 0, 0) : QColor(255, 255, 255);
    QColor fill = base, border = base;
    fill.setAlphaF(palette.isWhite ? 0.05 : 0.06);
    border.setAlphaF(0.10);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    // The half-pixel inset keeps the one-pixel border, which is centred on the path, fully inside
    // the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
}

SoundNavigationCard::SoundNavigationCard(SoundIcons::Icon icon, QWidget *parent)
    : EnterClickButton(parent)
    , m_icon(icon)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt repaint the card when the pointer enters or leaves; the fill in paintEvent depends
    // on underMouse.
    setAttribute(Qt::WA_Hover);
    setMinimumHeight(78);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// May be called repeatedly with the same values: it then returns early and causes no repaint. The
// accessible name and description change together with the visible texts.
void SoundNavigationCard::setContent(const QString &title, const QString &subtitle, bool active)
{
    if (text() == title && m_subtitle == subtitle && m_active == active)
        return;
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    m_subtitle = subtitle;
    m_active = active;
    update();
}

void SoundNavigationCard::paintEvent(QPaintEvent *)
{
    const ThemePalette palette = ThemePalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent(kSoundAccent);
    // The light blue of an active card's status reads on a dark ground only.
    const QColor light = QColor::fromRgb(palette.isWhite ? 0x2A5BD8 : 0x7FB2FF);
    // The margin of 3 makes room for the glow: its widest stroke is 6, centred on this edge, so it
    // reaches exactly 3 outwards.
    const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
    const QColor base = palette.isWhite ? QColor(0, 0, 0) : QColor(255, 255, 255);
    QColor fill = base;
    fill.setAlphaF(underMouse() || isDown() ? 0.10 : 0.06);
    QColor border = m_active ? accent : base;
    if (!m_active)
        border.setAlphaF(0.12);
    if (m_active) {
        QColor glow = accent;
        // Goes from wide and faint to narrow and stronger: widths 6, 4 and 2 with opacities 0.06,
        // 0.12 and 0.18. The strokes overlap, so the glow builds up towards the edge.
        for (int i = 3; i >= 1; --i) {
            glow.setAlphaF(0.06 * (4 - i));
            p.setPen(QPen(glow, i * 2.0));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r, 18, 18);
        }
    }
    // Keyboard focus takes precedence over the active border, in both colour and width.
    p.setPen(QPen(FocusFrame::shows(this) ? palette.accent : border, FocusFrame::shows(this) ? 2 : 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 18, 18);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The painter does not mirror coordinates for right-to-left layouts, so the tile, text, dot
    // and chevron each choose their side here.
    const QRectF tile(rtl ? r.right() - 16 - 46 : r.left() + 16, r.center().y() - 23, 46, 46);
    QColor tileFill = m_active ? accent : base;
    tileFill.setAlphaF(m_active ? 0.22 : 0.08);
    p.setPen(Qt::NoPen);
    p.setBrush(tileFill);
    p.drawRoundedRect(tile, 14, 14);
    SoundIcons::paint(p, m_icon, tile.adjusted(10, 10, -10, -10), m_active ? light : palette.secondaryText);

    const double textStart = 16 + 46 + 14;
    // The text begins 76 from the edge on the tile's side, and 40 stay free on the other side for
    // the chevron.
    const QRectF textRect = rtl ? QRectF(r.left() + 40, r.top(), r.width() - textStart - 40, r.height())
                                : QRectF(r.left() + textStart, r.top(), r.width() - textStart - 40, r.height());
    QFont title = pixelFont(palette.titleFont(), 16, QFont::DemiBold);
    p.setFont(title);
    p.setPen(palette.primaryText);
    // AlignAbsolute makes left and right mean the physical sides; otherwise Qt could swap them
    // once more for right-to-left text.
    const Qt::Alignment side = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    // The title is aligned to the bottom of the upper half and the subtitle to the top of the
    // lower half. At a card height of 78 the inner height is 72, so the title's box ends at 38 and
    // the subtitle's starts at 40.
    p.drawText(textRect.adjusted(0, 0, 0, -r.height() / 2 + 2), side | Qt::AlignBottom, text());
    QFont sub = pixelFont(palette.captionFont(), 13);
    p.setFont(sub);
    QRectF subRect = textRect.adjusted(0, r.height() / 2 + 4, 0, 0);
    if (m_active) {
        const double dotX = rtl ? subRect.right() - 3 : subRect.left() + 3;
        p.setPen(Qt::NoPen);
        p.setBrush(light);
        p.drawEllipse(QPointF(dotX, subRect.top() + QFontMetricsF(sub).height() / 2), 3, 3);
        // The dot takes up 6 and the text starts at 12, which leaves a gap of 6. This must precede
        // the eliding, which uses the remaining width.
        subRect.adjust(rtl ? 0 : 12, 0, rtl ? -12 : 0, 0);
    }
    p.setPen(m_active ? light : palette.secondaryText);
    p.drawText(subRect, side | Qt::AlignTop, QFontMetricsF(sub).elidedText(m_subtitle, Qt::ElideRight, subRect.width()));

    // Trailing chevron.
    const QPointF c(rtl ? r.left() + 22 : r.right() - 22, r.center().y());
    // Flips the chevron's point to the left in right-to-left layouts.
    const double d = rtl ? -1 : 1;
    QPen pen(palette.secondaryText, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawPolyline(QPolygonF({QPointF(c.x() - 3 * d, c.y() - 6), QPointF(c.x() + 3 * d, c.y()), QPointF(c.x() - 3 * d, c.y() + 6)}));
}

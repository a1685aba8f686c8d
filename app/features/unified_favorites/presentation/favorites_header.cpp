/*
 * Lays out the favourites pages' bar by hand and paints the hub's heart beside its title. The
 * header places its buttons and title view in resizeEvent() instead of using a layout, so the
 * title keeps the same insets whether or not there is a search button. The buttons are a class
 * local to this file that paints its own icon, and setForeground() hands them their colour. The
 * title widget does use a layout, but for its label alone; the heart is drawn at paint time from
 * wherever the layout has put that label.
 */
#include "features/unified_favorites/presentation/favorites_header.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/pixel_font.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/music/music_icons.h"
#include "kit/theme/text_colour.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QAbstractButton>

namespace {

// A 48 x 48 round button with a 24 px icon, lit under the pointer and while it holds the focus.
class BarButton : public QAbstractButton {
public:
    BarButton(MusicIcons::Icon icon, const QString &name, QWidget *parent)
        : QAbstractButton(parent)
        , m_icon(icon)
    {
        setObjectName(name);
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(48, 48);
    }
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || FocusFrame::shows(this)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ThemePalette::of(this).rowHover);
            // Inset by 4 px a side, the lit circle is 40 px across inside the 48 px button.
            painter.drawEllipse(QRectF(rect()).adjusted(4, 4, -4, -4));
        }
        // 12 + 24 + 12 = 48, so the icon sits in the middle.
        QRectF box(12, 12, 24, 24);
        // The mirroring maps x to 48 - x. The box from 12 to 36 lands on itself, so the arrow
        // turns round without moving.
        if (m_icon == MusicIcons::Icon::back && layoutDirection() == Qt::RightToLeft) {
            painter.translate(48, 0);
            painter.scale(-1, 1);
        }
        MusicIcons::paint(painter, m_icon, box, m_color);
    }

private:
    MusicIcons::Icon m_icon;
    QColor m_color;
};

} // namespace

// Takes titleView over as a child, so it must not be null. An empty onSearch leaves m_search null,
// which setForeground() and resizeEvent() test for.
FavoritesHeader::FavoritesHeader(QWidget *titleView, int height, std::function<void()> onSearch, QWidget *parent)
    : QWidget(parent)
    , m_title(titleView)
    , m_back(new BarButton(MusicIcons::Icon::back, QStringLiteral("favoritesHeaderBack"), this))
{
    setFixedHeight(height);
    m_title->setParent(this);
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
    });
    if (onSearch) {
        m_search = new BarButton(MusicIcons::Icon::search, QStringLiteral("favoritesHeaderSearch"), this);
        connect(m_search, &QAbstractButton::clicked, this, [onSearch] { onSearch(); });
    }
    // Has to come after the buttons are made, since setForeground() uses m_back without a check.
    setForeground(ThemePalette::of(parent).primaryText);
}

void FavoritesHeader::setForeground(const QColor &color)
{
    // BarButton is unknown to the header file, so the members are held as QAbstractButton. The
    // cast holds because the constructor stores nothing but BarButtons in them.
    static_cast<BarButton *>(m_back)->setColor(color);
    if (m_search)
        static_cast<BarButton *>(m_search)->setColor(color);
}

void FavoritesHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int y = (height() - 48) / 2;
    // At a width of 400 the arrow is at x = 8 and the search button at 344; right to left they
    // change places.
    m_back->move(rtl ? width() - 8 - 48 : 8, y);
    if (m_search)
        m_search->move(rtl ? 8 : width() - 8 - 48, y);
    // 64 = 8 + 48 + 8, the room a button and its margins take on either side. Below a width of 128
    // the title gets no width instead of a negative one.
    m_title->setGeometry(64, 0, std::max(0, width() - 128), height());
}

FavoritesHeaderTitle::FavoritesHeaderTitle(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    // The heart is painted, not laid out, so the layout knows nothing of it. This spacer holds 24
    // px for it before the label; without it the two stretches would centre the label alone.
    row->addSpacing(24);
    m_label->setObjectName(QStringLiteral("favoritesHeaderTitle"));
    m_label->setTextFormat(Qt::PlainText);
    setPixelFont(m_label, 16, QFont::Bold);
    row->addWidget(m_label);
    row->addStretch(1);
}

void FavoritesHeaderTitle::setForeground(const QColor &color)
{
    setTextColour(m_label, color);
}

void FavoritesHeaderTitle::paintEvent(QPaintEvent *)
{
    // The heart, 24 x 24, 8 px before the title.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect label = m_label->geometry();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // QRect::right() is the last pixel inside the label, hence the + 1. With the label's left edge
    // at 100 the heart spans 68 to 92, which leaves the gap of 8; right to left it follows the
    // label.
    const QRectF heart(rtl ? label.right() + 1 + 8 : label.left() - 8 - 24, (height() - 24) / 2.0, 24, 24);
    QPainterPath path;
    const double x = heart.left();
    const double y = heart.top();
    // The outline starts at the lower tip, climbs the left lobe to the notch at (12, 6.6) and
    // comes back down the right one. The two halves mirror each other about x = 12: their x
    // offsets add up to 24, such as 3.2 and 20.8. Change them in pairs.
    path.moveTo(x + 12, y + 21);
    path.cubicTo(x + 2, y + 14, x + 1, y + 8.5, x + 3.2, y + 5.6);
    path.cubicTo(x + 5.6, y + 2.6, x + 10, y + 3, x + 12, y + 6.6);
    path.cubicTo(x + 14, y + 3, x + 18.4, y + 2.6, x + 20.8, y + 5.6);
    path.cubicTo(x + 23, y + 8.5, x + 22, y + 14, x + 12, y + 21);
    painter.fillPath(path, ThemePalette::of(this).favoriteHeart);
}

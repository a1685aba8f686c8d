/*
 * Lays out a title, a customize button and rows of four shortcut tiles. metricsFor() turns a width
 * into cell and tile sizes, and both heightForWidth() and layoutTiles() use it, so the height
 * asked for fits the tiles placed. Each resize lays the tiles out again and then fixes the height
 * for the new width. Tiles and the button call the handlers given at construction, and the tiles
 * keep the order of the item list.
 */
#include "kit/widgets/home/home_feature_shortcut_grid.h"

#include "kit/widgets/home/home_card_style.h"
#include "kit/theme/text_colour.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

#include <cmath>

namespace {

// The first row of tiles starts below the header and its gap, at 24 + 14 = 38.
constexpr int kHeader = 24;
constexpr int kHeaderGap = 14;
constexpr int kGap = 12;

class Tile : public QAbstractButton {
public:
    Tile(const HomeFeatureShortcutItem &item, QWidget *parent)
        : QAbstractButton(parent)
        , m_icon(item.iconAsset)
    {
        // tile() finds a tile by this name, so the prefix must be the same in both places.
        setObjectName(QStringLiteral("home-feature-") + item.id);
        setText(item.label);
        setAccessibleName(item.label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        // The lambda holds its own copy of the handler, so the item need not outlive the
        // constructor.
        connect(this, &QAbstractButton::clicked, this, [tap = item.onTap] {
            if (tap)
                tap();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const HomeCardStyle s = HomeCardStyle::of(this);
        QPainter p(this);
        HomeCardStyle::paintButtonSurface(p, this, 14);
        // Icon and spacing shrink with a tile narrower than 80 px: at 60 the scale is 0.75, the
        // icon 24 px and its top 4.5. The font stays at 12 px, and a label that no longer fits is
        // elided.
        const double scale = std::clamp(width() / 80.0, 0.0, 1.0);
        const double icon = 32 * scale;
        const QRectF iconRect((width() - icon) / 2, 6 * scale, icon, icon);
        HomeCardStyle::paintIcon(p, this, m_icon, iconRect, s.iconTint);
        p.setFont(HomeCardStyle::font(this, 12));
        p.setPen(s.text);
        const double top = iconRect.bottom() + 5 * scale;
        const QRectF label(2, top, width() - 4, height() - top);
        p.drawText(label, Qt::AlignHCenter | Qt::AlignTop, p.fontMetrics().elidedText(text(), Qt::ElideRight, int(label.width())));
    }

private:
    QString m_icon;
};

class TextButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;
    QSize sizeHint() const override
    {
        // Measured with the same font paintEvent() uses, plus 8 px of slack; layoutTiles() takes
        // the button's width from here.
        const QFontMetrics fm(HomeCardStyle::font(this, 14));
        return {fm.horizontalAdvance(text()) + 8, kHeader};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const HomeCardStyle s = HomeCardStyle::of(this);
        QPainter p(this);
        p.setFont(HomeCardStyle::font(this, 14));
        p.setPen(underMouse() ? s.text : s.secondaryText);
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignTrailing, text());
    }
};

} // namespace

// Splits the width into four cells with three 12 px gaps. At 360 a cell is (360 - 36) / 4 = 81, so
// the tile reaches its limit of 80 and is 64 high. At 276 cell and tile are both 60, the tile is
// 48 high and the scale is 0.75.
HomeFeatureShortcutGrid::Metrics HomeFeatureShortcutGrid::metricsFor(double width)
{
    Metrics m;
    m.cellWidth = (width - 36) / 4;
    // Below 36 px the cell width is negative; the clamp gives such a grid tiles of zero size.
    m.tileWidth = std::clamp(m.cellWidth, 0.0, 80.0);
    m.tileHeight = m.tileWidth / 1.25;
    m.scale = std::clamp(m.tileWidth / 80, 0.0, 1.0);
    m.iconSize = 32 * m.scale;
    return m;
}

HomeFeatureShortcutGrid::HomeFeatureShortcutGrid(const QString &title, const QList<HomeFeatureShortcutItem> &items,
                                                 const QString &customizeLabel, std::function<void()> onCustomize, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("home-feature-shortcut-grid"));
    m_title = new QLabel(title, this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(HomeCardStyle::font(this, 20, QFont::Bold));
    setTextColour(m_title, HomeCardStyle::of(parent).text);
    auto *customize = new TextButton(this);
    customize->setObjectName(QStringLiteral("home-shortcut-customize"));
    customize->setText(customizeLabel);
    customize->setAccessibleName(customizeLabel);
    customize->setCursor(Qt::PointingHandCursor);
    customize->setAttribute(Qt::WA_Hover);
    // An empty handler is allowed; the button is then shown but does nothing.
    connect(customize, &QAbstractButton::clicked, this, [onCustomize] {
        if (onCustomize)
            onCustomize();
    });
    m_customize = customize;
    for (const HomeFeatureShortcutItem &item : items)
        m_tiles.append(new Tile(item, this));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The grid stands at its full height from the first layout: tiles stop growing at 360 px,
    // the width of any window but a very narrow one. Sized later, at its first resize, the grid
    // would first be laid out short and the sections below it painted where they do not stay.
    setFixedHeight(heightForWidth(360));
}

// Compares the full object names in list order and returns null when no tile has the id.
QAbstractButton *HomeFeatureShortcutGrid::tile(const QString &id) const
{
    for (QAbstractButton *t : m_tiles)
        if (t->objectName() == QStringLiteral("home-feature-") + id)
            return t;
    return nullptr;
}

int HomeFeatureShortcutGrid::heightForWidth(int width) const
{
    const Metrics m = metricsFor(width);
    // Rounds up to whole rows: 4 tiles make one row, 5 make two.
    const int rows = (int(m_tiles.size()) + 3) / 4;
    if (rows == 0)
        return kHeader;
    // Five tiles at 360 px need 24 + 14 + 2 * 64 + 12 = 178. Fractions round up, so the last row
    // is not cut. A grid without tiles is only its header.
    return kHeader + kHeaderGap + int(std::ceil(rows * m.tileHeight + (rows - 1) * kGap));
}

QSize HomeFeatureShortcutGrid::sizeHint() const
{
    // Before a layout has sized it, width() is a placeholder, not a width the grid will have.
    return {360, heightForWidth(testAttribute(Qt::WA_Resized) ? width() : 360)};
}

void HomeFeatureShortcutGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTiles();
}

void HomeFeatureShortcutGrid::layoutTiles()
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int customizeWidth = m_customize->sizeHint().width();
    // The button takes the trailing corner at its own width, and the title gets the rest less an 8
    // px gap.
    m_customize->setGeometry(rtl ? 0 : width() - customizeWidth, 0, customizeWidth, kHeader);
    m_title->setGeometry(rtl ? customizeWidth + 8 : 0, 0, width() - customizeWidth - 8, kHeader);
    m_title->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
    const Metrics m = metricsFor(width());
    for (int i = 0; i < m_tiles.size(); ++i) {
        const int row = i / 4;
        const int column = i % 4;
        const double cellX = column * (m.cellWidth + kGap);
        // The tile is centred in its cell: at a grid width of 480 a cell is 111 wide, which leaves
        // 15.5 px on either side of an 80 px tile.
        const double x = cellX + (m.cellWidth - m.tileWidth) / 2;
        const double y = kHeader + kHeaderGap + row * (m.tileHeight + kGap);
        // Positions stay fractional until here, so rounding does not add up across a row. At 360
        // px the second tile has x = 93.5 and goes to 94; right to left it is 360 - 93.5 - 80 =
        // 186.5, which goes to 187.
        const int left = int(std::round(rtl ? width() - x - m.tileWidth : x));
        m_tiles[i]->setGeometry(left, int(std::round(y)), int(std::round(m.tileWidth)), int(std::round(m.tileHeight)));
    }
    // This can cause another resize from within the resize event. It settles because the height
    // depends on the width alone, so the next pass finds the same value.
    setFixedHeight(heightForWidth(width()));
}

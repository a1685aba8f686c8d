/*
 * Turns a list of display modes into a row of icon buttons that share the width evenly. The
 * constructor makes one button per item and ties its click to the shared callback with that item's
 * mode. resizeEvent() sets the geometry, so the buttons have no useful position until the rail
 * gets a size.
 */
#include "kit/widgets/home/home_player_display_rail.h"

#include "kit/widgets/home/home_card_style.h"
#include "kit/widgets/player/player_display_controls_sheet.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>

namespace {

class DisplayButton : public QAbstractButton {
public:
    DisplayButton(const HomePlayerDisplayItem &item, QWidget *parent)
        : QAbstractButton(parent)
        , m_icon(item.iconAsset)
    {
        setObjectName(QStringLiteral("home-player-display-tap-") + PlayerDisplayControlsSheet::modeName(item.mode));
        setText(item.label);
        setAccessibleName(item.label);
        // paintEvent() draws no label of its own, so the text reaches the user through the tool
        // tip and the accessible name.
        setToolTip(item.label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const HomeCardStyle s = HomeCardStyle::of(this);
        QPainter p(this);
        HomeCardStyle::paintButtonSurface(p, this, height());
        HomeCardStyle::paintIcon(p, this, m_icon, QRectF((width() - 24) / 2.0, (height() - 24) / 2.0, 24, 24), s.iconTint);
    }

private:
    QString m_icon;
};

} // namespace

HomePlayerDisplayRail::HomePlayerDisplayRail(const QList<HomePlayerDisplayItem> &items,
                                             std::function<void(DevicePlayerDisplayMode)> onSelected, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("home-player-display-rail"));
    setFixedHeight(kHeight);
    for (const HomePlayerDisplayItem &item : items) {
        auto *button = new DisplayButton(item, this);
        // The mode is captured by value, since item is a reference that ends with the loop.
        connect(button, &QAbstractButton::clicked, this, [onSelected, mode = item.mode] {
            if (onSelected)
                onSelected(mode);
        });
        m_buttons.append(button);
    }
}

void HomePlayerDisplayRail::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int n = int(m_buttons.size());
    // An empty rail has nothing to place, and the division below needs n above zero.
    if (n == 0)
        return;
    const double w = (width() - 12.0 * (n - 1)) / n;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < n; ++i) {
        const int x = int(std::round(i * (w + 12)));
        // Rounding both edges instead of the width keeps errors from adding up. Three buttons in
        // 320 px have w = 98.67 and get x = 0, 111, 221 with widths 99, 98, 99, so the gaps stay
        // 12 px and the last one ends exactly at 320.
        const int bw = int(std::round((i + 1) * (w + 12) - 12)) - x;
        m_buttons[i]->setGeometry(rtl ? width() - x - bw : x, 0, bw, kHeight);
    }
}

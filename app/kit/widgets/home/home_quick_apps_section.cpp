/*
 * Shows a heading above a sideways list of app tiles. The constructor hands the list a builder
 * that makes a QuickAppTile for an index, and tile() finds such a button again through the list.
 * Each tile paints itself in a fixed order: name, clip to the rounded square, picture or
 * substitute, then the hover and focus marks. The substitute depends on whether the icon is
 * missing or merely fails to load.
 */
#include "kit/widgets/home/home_quick_apps_section.h"

#include "core/utils/streaming_app_mapper.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/app_mark.h"
#include "kit/widgets/common/cover_label_layout.h"
#include "kit/widgets/home/home_card_style.h"
#include "kit/widgets/home/home_direction_locked_horizontal_list.h"
#include "kit/theme/text_colour.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

class QuickAppTile : public QAbstractButton {
public:
    QuickAppTile(int index, const HomeQuickAppItem &item, QWidget *parent)
        : QAbstractButton(parent)
        , m_icon(item.iconAsset)
        , m_adds(item.adds)
    {
        setObjectName(QStringLiteral("home-quick-app-") + QString::number(index));
        setText(item.label);
        setAccessibleName(item.label);
        setToolTip(item.label);
        // The height is 72 + 38 = 110 px: the square picture and the name below it.
        setFixedSize(HomeQuickAppsSection::kTile, HomeQuickAppsSection::kTile + HomeQuickAppsSection::kNameHeight);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        // The tile keeps its own copy of the callback, which may be empty, hence the check.
        connect(this, &QAbstractButton::clicked, this, [tap = item.onTap] {
            if (tap)
                tap();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF r(0, 0, HomeQuickAppsSection::kTile, HomeQuickAppsSection::kTile);
        // The name under the tile, on up to two lines and a little smaller for a long word, as
        // the app sets every drawn title; only a name still too long is cut.
        const HomeCardStyle style = HomeCardStyle::of(this);
        const QRectF name(0, HomeQuickAppsSection::kTile + 4, width(), HomeQuickAppsSection::kNameHeight - 4);
        CoverLabelLayout label;
        // Tries 12, 11, then 10 px and stops at the first size where the text fits. An ellipsis at
        // the end of the last line means it was cut, unless the name itself ends in one. If no
        // size fits, the cut 10 px layout is used.
        for (int px = 12; px >= 10; --px) {
            label = CoverLabelLayout::lay(text(), HomeCardStyle::font(this, px), name.width(), 2, px);
            if (label.lines.isEmpty() || !label.lines.last().endsWith(QChar(0x2026)) || text().trimmed().endsWith(QChar(0x2026)))
                break;
        }
        // Has to come before the clip below, which covers only the square and would hide the name.
        label.paint(p, name, style.text, Qt::AlignHCenter);
        QPainterPath clip;
        clip.addRoundedRect(r, 18, 18);
        p.setClipPath(clip);
        if (m_adds) {
            // A card of the theme with a plus in its icon colour, as visible as the app tiles
            // beside it on every background.
            p.setPen(QPen(style.outline, 1));
            p.setBrush(style.surface);
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 17.5, 17.5);
            p.setPen(QPen(style.iconTint, 3, Qt::SolidLine, Qt::RoundCap));
            const QPointF c = r.center();
            p.drawLine(QPointF(c.x(), c.y() - 12), QPointF(c.x(), c.y() + 12));
            p.drawLine(QPointF(c.x() - 12, c.y()), QPointF(c.x() + 12, c.y()));
            paintStates(p, r);
            // The adding tile has no picture, so it skips the icon choice but still gets its hover
            // and focus marks.
            return;
        }
        // The generic icon is no picture of an app's own: such an app gets its drawn mark too.
        const bool known = !m_icon.isEmpty() && m_icon != StreamingAppMapper::kDefaultIcon && AppAssets::exists(m_icon);
        // An unknown icon leaves the pixmap null and ends in the letter tile. A known one that
        // yields a null pixmap ends in the dark square instead.
        const QPixmap picture = known ? AppAssets::pixmap(m_icon, r.size().toSize(), devicePixelRatioF()) : QPixmap();
        if (!picture.isNull()) {
            p.drawPixmap(r, picture, QRectF(picture.rect()));
        } else if (known) {
            // A raster picture that does not load: a dark square with a generic apps mark.
            p.fillRect(r, QColor::fromRgba(0xFF222326));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 138));
            // i % 2 gives the column and i / 2 the row, so the squares start at 24 or 37 and the
            // last one sits at (37, 37).
            for (int i = 0; i < 4; ++i)
                p.drawRoundedRect(QRectF(24 + (i % 2) * 13, 24 + (i / 2) * 13, 10, 10), 2.5, 2.5);
        } else {
            HomeCardStyle::paintLetterTile(p, r, 18, appMarkKey(m_icon, text()));
        }
        paintStates(p, r);
    }

private:
    // Brighter under the pointer or pressed, an accent ring with focus.
    void paintStates(QPainter &p, const QRectF &r)
    {
        if (underMouse() || isDown())
            p.fillRect(r, QColor(255, 255, 255, 24));
        if (hasFocus()) {
            // The clip is dropped so that the rounded corners do not trim the ring. Nothing is
            // painted after this, so it is not set again.
            p.setClipping(false);
            p.setPen(QPen(HomeCardStyle::of(this).accent, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 17, 17);
        }
    }

    QString m_icon;
    bool m_adds = false;
};

} // namespace

// Judges by the ending alone, in any letter case: "a.SVG" is vector, while an empty name is
// raster. It does not look whether the asset exists.
HomeQuickAppsSection::IconKind HomeQuickAppsSection::iconKindFor(const QString &asset)
{
    return asset.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) ? IconKind::vector : IconKind::raster;
}

HomeQuickAppsSection::HomeQuickAppsSection(const QString &title, const QList<HomeQuickAppItem> &items, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("home-quick-apps-section"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto *heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(HomeCardStyle::font(this, 20, QFont::DemiBold));
    setTextColour(heading, HomeCardStyle::of(parent).text);
    column->addWidget(heading);
    m_list = new HomeDirectionLockedHorizontalList(QStringLiteral("home-quick-apps-list"), this);
    m_list->setFixedHeight(kTile + kNameHeight);
    // The builder holds its own copy of the items, so it does not depend on the caller's list
    // staying alive.
    const QList<HomeQuickAppItem> copy = items;
    m_list->setItems(int(items.size()), [copy](int i) -> QWidget * { return new QuickAppTile(i, copy.at(i), nullptr); }, 12);
    column->addWidget(m_list);
}

QAbstractButton *HomeQuickAppsSection::tile(int index) const
{
    // Gives null when the list has no item at this index or the item is not a button, so callers
    // should check.
    return qobject_cast<QAbstractButton *>(m_list->itemAt(index));
}

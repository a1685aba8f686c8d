/*
 * Builds a titled column of rows, one for each sort option, and reports the pick. A click on a row
 * becomes the chosen signal with that option's value, and showBottomSheet turns the signal into a
 * navigator pop that carries the value back to its caller. The mark on the current option is set
 * when the row is built and doesn't move on a click.
 */
#include "screens/library/sort_options_popup.h"

#include "kit/navigation/navigator.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/music_icons.h"
#include "kit/widgets/music/music_item_widget.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kRowHeight = 44;

class SortRow : public QAbstractButton {
public:
    SortRow(const QString &label, bool current, QWidget *parent)
        : QAbstractButton(parent)
        , m_current(current)
    {
        setText(label);
        setAccessibleName(label);
        setCheckable(false);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Makes Qt repaint the row when the pointer enters or leaves, which paintEvent needs
        // because it reads underMouse().
        setAttribute(Qt::WA_Hover);
        setFixedHeight(kRowHeight);
    }
    bool isCurrent() const { return m_current; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        if (isDown())
            painter.fillRect(rect(), p.rowPressed);
        else if (underMouse() || FocusFrame::shows(this))
            painter.fillRect(rect(), p.rowHover);
        const QColor ink = m_current ? musicAccentColor() : p.primaryText;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        painter.setPen(ink);
        painter.setFont(p.bodyFont());
        // Keeps the text clear of the check. In a row 320 wide the text spans 24 to 272 and the
        // check 276 to 296; right to left, the text shifts to 48 to 296 and the check sits at 24
        // to 44. AlignAbsolute stops Qt from mirroring the side a second time.
        painter.drawText(rect().adjusted(24, 0, -24 - 24, 0).translated(rtl ? 24 : 0, 0),
                         Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
        if (m_current) {
            const QRectF check(rtl ? 24 : width() - 24 - 20, (height() - 20) / 2.0, 20, 20);
            MusicIcons::paint(painter, MusicIcons::Icon::check, check, ink);
        }
    }

private:
    bool m_current;
};

} // namespace

SortOptionsPopup::SortOptionsPopup(const std::optional<QString> &currentValue, const QList<SortOptionItem> &options,
                                   const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sortOptionsPopup"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 16);
    column->setSpacing(0);
    auto *heading = new ThemedLabel(localizedUiText(this, title), ThemedLabel::Role::title, this);
    heading->setAlignment(Qt::AlignCenter);
    heading->setContentsMargins(16, 4, 16, 12);
    column->addWidget(heading);
    for (const SortOptionItem &item : options) {
        // Without a current value no row is marked.
        auto *row = new SortRow(localizedUiText(this, item.label), currentValue && *currentValue == item.value, this);
        row->setObjectName(QStringLiteral("sortOption_") + item.value);
        // The lambda outlives the loop and the options list, so it holds its own copy.
        const QString value = item.value;
        connect(row, &QAbstractButton::clicked, this, [this, value] { Q_EMIT chosen(value); });
        column->addWidget(row);
        m_rows.append(row);
    }
}

QSize SortOptionsPopup::sizeHint() const
{
    // The heading is counted as a flat 44, so five rows give 4 + 44 + 220 + 16 + 8 = 292.
    return QSize(320, 4 + 44 + int(m_rows.size()) * kRowHeight + 16 + 8);
}

RouteFuture SortOptionsPopup::showBottomSheet(QWidget *context, const std::optional<QString> &currentValue,
                                              const QList<SortOptionItem> &options, const QString &title)
{
    return showAppBottomSheet(context, [currentValue, options, title]() -> QWidget * {
        auto *sheet = new SortOptionsPopup(currentValue, options, title);
        QObject::connect(sheet, &SortOptionsPopup::chosen, sheet, [sheet](const QString &value) {
            // Looked up at the click, since the sheet is created without a parent.
            if (Navigator *owner = Navigator::of(sheet))
                owner->pop(value);
        });
        return sheet;
    }, true, RouteSettings{QStringLiteral("/sort_options"), {}});
}

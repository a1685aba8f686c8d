/*
 * Lets the user pick a time zone from a list that group chips narrow down, and reports the pick
 * once the sheet is closed. The constructor builds the empty widgets and rebuild() fills them from
 * the settings; a chip tap goes through selectGroup() back into rebuild(). A tapped row is looked
 * up in m_shown and emitted as zoneChosen, which show() stores before it pops the route. The list
 * and m_shown must therefore keep the same order.
 */
#include "kit/widgets/time_zone_selector_sheet.h"

#include "core/localization/hardcoded_ui_text.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/pixel_font.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/choice_list_view.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/sideways_row.h"
#include "kit/widgets/common/themed_label.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {
constexpr double kMaxHeightFraction = 0.72;
constexpr int kChipHeight = 32;
} // namespace

_GroupChip::_GroupChip(const QString &label, bool selected, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent)
    , m_selected(selected)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // The selected look is fixed at construction; another selection comes from rebuild() making
    // new chips.
    setCheckable(false);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

QSize _GroupChip::sizeHint() const
{
    QFont font = ThemePalette::of(this).bodyFont();
    font.setPixelSize(14);
    // Leaves 16 px on each side of the text.
    return QSize(QFontMetrics(font).horizontalAdvance(text()) + 32, kChipHeight);
}

void _GroupChip::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_selected ? p.accent : p.surface;
    // Hover and focus recolour only an unselected chip; a selected one keeps its accent fill.
    if (!m_selected && (underMouse() || FocusFrame::shows(this)))
        fill = p.rowHover;
    painter.setPen(FocusFrame::shows(this) ? QPen(p.accent, 1.5) : Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    QFont font = pixelFont(p.bodyFont(), 14, m_selected ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(m_selected ? p.onAccent : p.primaryText);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

// A maxHeight of 0 or less means no cap, see sizeHint().
TimeZoneSelectorSheet::TimeZoneSelectorSheet(std::optional<TimeZoneSettings> settings, QString title, int maxHeight,
                                             QWidget *parent)
    : QWidget(parent)
    , m_settings(std::move(settings))
    , m_maxHeight(maxHeight)
{
    setObjectName(QStringLiteral("timeZoneSelectorSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 12);
    column->setSpacing(0);
    m_title = new ThemedLabel(title, ThemedLabel::Role::title, this);
    m_title->setObjectName(QStringLiteral("timeZoneSheetTitle"));
    QFont titleFont = pixelFont(ThemePalette::of(this).titleFont(), 18, QFont::Medium);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setContentsMargins(16, 12, 16, 12);
    column->addWidget(m_title);

    m_chipScroll = new QScrollArea(this);
    m_chipScroll->setObjectName(QStringLiteral("timeZoneChips"));
    m_chipScroll->setFrameShape(QFrame::NoFrame);
    m_chipScroll->setWidgetResizable(true);
    m_chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // sizeHint() counts the same 48 px for the strip, so the two must change together.
    m_chipScroll->setFixedHeight(kChipHeight + 16);
    m_chipScroll->viewport()->setAutoFillBackground(false);
    SidewaysRow::attach(m_chipScroll);
    m_chipRow = new QWidget(m_chipScroll);
    m_chipRow->setAutoFillBackground(false);
    m_chipLayout = new QHBoxLayout(m_chipRow);
    m_chipLayout->setContentsMargins(16, 0, 16, 12);
    m_chipLayout->setSpacing(8);
    m_chipScroll->setWidget(m_chipRow);
    column->addWidget(m_chipScroll);

    m_list = new ChoiceListView(this);
    m_list->setObjectName(QStringLiteral("timeZoneList"));
    connect(m_list, &ChoiceListView::chosen, this, [this](int row) {
        // The row is an index into m_shown; one outside it is ignored.
        if (row >= 0 && row < m_shown.size())
            Q_EMIT zoneChosen(m_shown[row]);
    });
    column->addWidget(m_list, 1);
    // Comes last because it fills the chip layout and the list created above.
    rebuild();
}

std::optional<TimeZoneSettings> TimeZoneSelectorSheet::settingsOf(const std::optional<DeviceCommonSettings> &common)
{
    // Missing settings stay nullopt, distinct from settings whose lists are empty.
    if (!common)
        return std::nullopt;
    TimeZoneSettings s;
    s.labels = common->textList("time_zone_list");
    s.ids = common->textList("time_zone_id_list");
    s.currentLabel = common->text("time_zone");
    s.currentId = common->text("time_zone_id");
    return s;
}

// A tapped group counts only while m_groups still holds its key; otherwise the group is worked out
// from the settings.
QString TimeZoneSelectorSheet::currentGroupKey() const
{
    if (_selectedGroupKey) {
        for (const TimeZoneOptionGroup &g : m_groups)
            if (g.key == *_selectedGroupKey)
                return g.key;
    }
    return TimeZoneSettingsUtils::initialGroupKey(m_settings, m_groups);
}

void TimeZoneSelectorSheet::selectGroup(const QString &key)
{
    // Stored unchecked: with an unknown key, currentGroupKey() falls back to the initial group.
    _selectedGroupKey = key;
    rebuild();
}

void TimeZoneSelectorSheet::rebuild()
{
    // The groups come first, since currentGroupKey() searches m_groups.
    m_groups = TimeZoneSettingsUtils::buildGroups(m_settings, TimeZoneSettingsUtils::activeLocale());
    const QString key = currentGroupKey();
    // Cleared so that a key without a matching group leaves an empty list, not the zones of the
    // previous group.
    m_shown.clear();
    for (const TimeZoneOptionGroup &g : std::as_const(m_groups))
        if (g.key == key)
            m_shown = g.options;

    // Deleting a layout item does not delete its widget, so the chips are deleted through m_chips.
    // The loop below then clears what the layout still holds, such as the stretch of the last
    // build.
    qDeleteAll(m_chips);
    m_chips.clear();
    while (QLayoutItem *item = m_chipLayout->takeAt(0))
        delete item;
    // A single group offers no choice, so the strip is hidden and gets no chips.
    m_chipScroll->setVisible(m_groups.size() >= 2);
    if (m_groups.size() >= 2) {
        for (const TimeZoneOptionGroup &g : std::as_const(m_groups)) {
            // Copied for the tap handler, which outlives this loop and must not refer into
            // m_groups, replaced on the next rebuild.
            const QString groupKey = g.key;
            auto *chip = new _GroupChip(g.label, g.key == key, [this, groupKey] { selectGroup(groupKey); }, m_chipRow);
            chip->setObjectName(QStringLiteral("timeZoneChip_") + g.key);
            m_chipLayout->addWidget(chip);
            m_chips.append(chip);
        }
        // Takes up the spare width, so a few chips keep their size and stay at the start of the
        // row.
        m_chipLayout->addStretch(1);
    }

    QStringList labels;
    int current = -1;
    labels.reserve(m_shown.size());
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        // The player's zone names are names; a placeholder it sends in Chinese is translated.
        labels.append(localizeHardcodedUiText(m_shown[i].displayLabel));
        // The first match wins: if rows 2 and 5 both match the settings, row 2 is marked.
        if (current < 0 && TimeZoneSettingsUtils::matchesCurrent(m_shown[i], m_settings))
            current = int(i);
    }
    // current stays -1 when the device's zone is in another group, so no row is marked as chosen.
    m_list->choices()->setChoices(labels, current);
    if (current >= 0) {
        m_list->setCurrentIndex(m_list->model()->index(current, 0));
        m_list->scrollTo(m_list->model()->index(current, 0), QAbstractItemView::PositionAtCenter);
    } else if (!labels.isEmpty()) {
        // Gives the keyboard a starting row without marking it as the chosen zone.
        m_list->setCurrentIndex(m_list->model()->index(0, 0));
    }
    // sizeHint() depends on the groups and rows just changed, so the layout has to ask again.
    updateGeometry();
}

QSize TimeZoneSelectorSheet::sizeHint() const
{
    const int chips = m_groups.size() >= 2 ? kChipHeight + 16 : 0;
    // Margins of 4 and 12, 48 for the title, the chip strip and the rows: two groups and three
    // zones want 112 px plus three row heights. An empty list still gets the height of one row.
    const int wanted = 4 + 48 + chips + std::max(1, int(m_shown.size())) * ChoiceListView::kRowHeight + 12;
    return QSize(360, m_maxHeight > 0 ? std::min(wanted, m_maxHeight) : wanted);
}

RouteFuture TimeZoneSelectorSheet::show(const std::optional<DeviceCommonSettings> &settings, QWidget *context,
                                        OnSelected onSelected, const QString &title)
{
    Navigator *root = Navigator::rootOf(context);
    // Without a navigator nothing opens, onSelected is not called and the future is already
    // complete.
    if (!root)
        return RouteFuture::completed();
    // A root 1000 px high allows a sheet of 720 px.
    const int maxHeight = int(root->height() * kMaxHeightFraction);
    const std::optional<TimeZoneSettings> zones = settingsOf(settings);
    // Shared by the tap handler and the close callback, because the pick has to outlive the sheet.
    auto chosen = std::make_shared<std::optional<TimeZoneOption>>();
    RouteFuture closed = showAppBottomSheet(
        context,
        [zones, title, maxHeight, chosen]() -> QWidget * {
            auto *sheet = new TimeZoneSelectorSheet(zones, title, maxHeight);
            QObject::connect(sheet, &TimeZoneSelectorSheet::zoneChosen, sheet, [sheet, chosen](const TimeZoneOption &o) {
                // Only the first tap counts; a second one while the sheet is closing must not
                // change the pick or pop another route.
                if (chosen->has_value())
                    return;
                *chosen = o;
                if (Navigator *owner = Navigator::of(sheet))
                    owner->pop(true);
            });
            return sheet;
        },
        true, RouteSettings{QStringLiteral("/time_zone_selector"), {}});
    // The sheet has closed before the caller hears of the zone.
    RouteFuture done;
    closed.then(context, [chosen, onSelected = std::move(onSelected), done](const QVariant &) {
        // Empty when the sheet was dismissed without a pick; onSelected is then skipped, but the
        // future still completes.
        if (chosen->has_value() && onSelected)
            onSelected(**chosen);
        // Completed after onSelected, so whoever waits on the future finds the zone already handed
        // over.
        done.complete(QVariant());
    });
    return done;
}

/*
 * Builds a search page around a provider that holds the search state: keyword, phase, domain,
 * type, hints and results. Typing, submitting, clearing and choosing a tab are passed to that
 * provider, and its changed signal runs rebuild(), which reads the state afresh, updates the tabs
 * and picks one of five stacked bodies to show. The tab rows report a choice without applying it;
 * the highlight moves when rebuild() hands them the new index. Taps and keys on the result list go
 * through the page's event filter, which plays a song, opens a detail page or shows a song's
 * action sheet.
 */
#include "applemusic/presentation/pages/apple_music_search_page.h"
#include "applemusic/presentation/pages/apple_music_search_result_model.h"
#include "applemusic/presentation/pages/apple_music_search_tab_row.h"
#include "applemusic/presentation/pages/apple_music_search_tab_button.h"
#include "applemusic/presentation/widgets/apple_music_marked_track_model.h"
#include "applemusic/presentation/widgets/apple_music_row_covers.h"
#include "applemusic/presentation/widgets/apple_music_rows.h"
#include "applemusic/presentation/widgets/apple_music_search_result_row.h"
#include "kit/widgets/common/content_column.h"
#include "kit/widgets/music/track_row_painter.h"

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/data/services/apple_music_service.h"
#include "applemusic/presentation/pages/apple_music_collection_frame.h"
#include "applemusic/presentation/pages/apple_music_item_routes.h"
#include "applemusic/presentation/widgets/apple_music_detail_rules.h"
#include "applemusic/presentation/widgets/apple_music_module_section.h"
#include "applemusic/presentation/widgets/apple_music_spinner.h"
#include "applemusic/presentation/widgets/apple_music_style.h"
#include "core/utils/task_utils.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/scroll_end_inset.h"
#include "kit/widgets/common/state_view.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/streaming_service_page.h"
#include "providers/music_provider.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

constexpr int kColumnWidth = ContentColumn::kMaxWidth;
constexpr int kSideMargin = 16;
const QColor kAccent(0xFF, 0x2D, 0x55);
const QColor kGrey(0x8D, 0x8E, 0x91);

// A list whose rows run down to the page's bottom edge and that scrolls its last row up to the
// top of the mini player, with no empty band of its own.
class EndRoomListView : public QListView {
public:
    using QListView::QListView;
    // Sets how many pixels the list may scroll past its last row. The scroll range is worked out
    // again at once, since a changed inset does not by itself make the view lay out; an unchanged
    // value costs nothing.
    void setEndRoom(int px)
    {
        if (px == m_endRoom)
            return;
        m_endRoom = px;
        updateGeometries();
    }

protected:
    // Widens the scroll range after the base class has set its own, so the order matters: the base
    // call would overwrite a range set before it. With 2000 px of rows, 80 px of end room and a
    // 600 px viewport the maximum is 2000 + 80 - 600 = 1480, which leaves the last row's bottom 80
    // px above the viewport's edge. Rows too short to scroll give a negative sum, held at 0.
    void updateGeometries() override
    {
        QListView::updateGeometries();
        QScrollBar *bar = verticalScrollBar();
        // The sum is in pixels, so it fits the bar only in ScrollPerPixel mode; per item, the bar
        // counts rows. An empty list or a zero end room keeps the range of the base class.
        if (m_endRoom > 0 && model() && model()->rowCount(rootIndex()) > 0 && verticalScrollMode() == ScrollPerPixel)
            bar->setRange(0, std::max(0, contentsSize().height() + m_endRoom - viewport()->height()));
    }

private:
    int m_endRoom = 0;
};

// Chips laid out left to right (right to left in RTL), wrapping onto as many rows as needed.
class ChipFlow : public QWidget {
public:
    using QWidget::QWidget;
    static constexpr int kGap = 10;
    // Places the visible chips by hand, as no layout manages them. It must be called after chips
    // are added or removed; a resize calls it by itself. With 300 px of width and 32 px high chips
    // of 120, 100 and 90 px, the first two start at 0 and 130; the third would end at 240 + 90 =
    // 330, so it wraps to y = 42 and the flow becomes 74 px high.
    void relayout()
    {
        const int width = qMax(1, this->width());
        const bool rtl = AppleMusicStyle::readsRightToLeft(this);
        int x = 0;
        int y = 0;
        int rowHeight = 0;
        for (QObject *child : children()) {
            auto *chip = qobject_cast<QWidget *>(child);
            // Hidden chips take no room, so a new chip has to be shown before the flow is laid
            // out.
            if (!chip || chip->isHidden())
                continue;
            // A keyword wider than the flow is cut to the full width, so it gets a row to itself
            // and does not stick out.
            const QSize size = chip->sizeHint().boundedTo(QSize(width, 1000));
            // The x > 0 test keeps the first chip of a row from wrapping, so no empty row can
            // appear.
            if (x > 0 && x + size.width() > width) {
                x = 0;
                y += rowHeight + kGap;
                rowHeight = 0;
            }
            // Right to left, the same running x is measured from the right edge: in a 300 px flow
            // the first 120 px chip goes to 300 - 0 - 120 = 180.
            chip->setGeometry(rtl ? width - x - size.width() : x, y, size.width(), size.height());
            x += size.width() + kGap;
            rowHeight = qMax(rowHeight, size.height());
        }
        // y is the top of the last row, so its height is added once more; with no visible chips
        // the flow folds to 0. The height is passed on as a minimum so that the surrounding column
        // makes room, and set only when it differs to spare a needless layout pass.
        const int height = rowHeight > 0 ? y + rowHeight : 0;
        if (minimumHeight() != height)
            setMinimumHeight(height);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        relayout();
    }
};

// The radius of 16 is half the fixed height of 32, which makes the chip's ends full half circles.
// A change to one needs the other changed too.
QString chipStyle()
{
    return QStringLiteral("QPushButton { color: white; background: rgba(255,255,255,0.10); border: none; border-radius: 16px;"
                          " padding: 0 14px; font-size: 14px; min-height: 32px; max-height: 32px; }"
                          "QPushButton:hover, QPushButton[keyboardFocus=\"true\"] { background: rgba(255,255,255,0.18); }");
}

// The body's centre: a grey message, with a retry under it after a failed search.
StateViewLook centreLook()
{
    // Builds the label with no text, as the words arrive later through showEmpty() or showError().
    // The minimum width keeps a short message from wrapping into a narrow column; the maximum
    // keeps a long one readable.
    const auto message = [](QWidget *box) {
        QLabel *text = StreamingServicePage::label(QString(), 15, QFont::Normal, kGrey, box);
        text->setObjectName(QStringLiteral("apple-search-message"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        text->setMinimumWidth(300);
        text->setMaximumWidth(480);
        return text;
    };
    StateViewLook look;
    look.error.place = StateViewLook::Box::Place::packed;
    look.error.spacing = 10;
    look.error.text = message;
    look.error.textAlignment = Qt::AlignHCenter;
    look.error.retry = [](QWidget *box) {
        auto *retry = new QPushButton(box);
        retry->setObjectName(QStringLiteral("apple-search-retry"));
        retry->setFlat(true);
        retry->setCursor(Qt::PointingHandCursor);
        retry->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; font-size: 15px; padding: 4px 12px; }"
                                            "QPushButton:hover, QPushButton[keyboardFocus=\"true\"] { text-decoration: underline; }")
                                 .arg(kAccent.name()));
        return retry;
    };
    // Copied once the error look is complete, so both messages share their place, spacing and
    // label; only the retry button is then taken away.
    look.empty = look.error;
    look.empty.retry = nullptr;
    return look;
}

} // namespace

// Tab button

AppleMusicSearchTabButton::AppleMusicSearchTabButton(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_animation(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(AppleMusicStyle::font(15, QFont::DemiBold));
    // Each tab keeps its label's width; a row too wide for the page scrolls sideways.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // m_label stays as it was given and m_shown holds its localized form. Measuring and painting
    // use m_shown, while changeEvent() derives it again from m_label.
    m_shown = localizedUiText(this, m_label);
    setAccessibleName(m_shown);
    m_animation->setDuration(kAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step stores the underline's current width in pixels and repaints. m_underline
    // is thus what is on screen at the moment, not the width being aimed for.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_underline = value.toInt();
        update();
    });
}

// Rounded up so that a fraction of a pixel does not cut the text: 61.2 px gives 62. The same
// number is the full width of the underline.
int AppleMusicSearchTabButton::labelWidth() const
{
    return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_shown)));
}

// The 28 px are 14 on either side of the label. A 62 px label gives a 90 px tab, and a full
// underline then starts at (90 - 62) / 2 = 14, right under the text.
QSize AppleMusicSearchTabButton::sizeHint() const { return QSize(labelWidth() + 28, 36); }

// Moves the underline towards the label's width when selected and towards 0 when not. The running
// animation is stopped first, or its next step would overwrite the width set here. A new one
// starts from the width now on screen, so a tab deselected while its line is 40 px wide shrinks
// from 40 without a jump. Hidden tabs take the final width at once.
void AppleMusicSearchTabButton::setSelected(bool selected, bool animate)
{
    m_selected = selected;
    const int target = selected ? labelWidth() : 0;
    m_animation->stop();
    if (animate && isVisible() && target != m_underline) {
        m_animation->setStartValue(m_underline);
        m_animation->setEndValue(target);
        m_animation->start();
    } else {
        m_underline = target;
    }
    update();
}

void AppleMusicSearchTabButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The hover fill also marks keyboard focus. In a 36 px high tab it runs from y = 2 to y = 30,
    // which is where the 2 px underline begins, so the two never overlap.
    if (m_hover || FocusFrame::shows(this)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppleMusicStyle::dark().cardHover);
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -6), 8, 8);
    }
    painter.setFont(font());
    painter.setPen(m_selected ? kAccent : kGrey);
    const QRect textRect(0, 4, width(), height() - 12);
    painter.drawText(textRect, Qt::AlignCenter, m_shown);
    if (m_underline > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kAccent);
        painter.drawRect(QRectF((width() - m_underline) / 2.0, height() - 6, m_underline, 2));
    }
}

void AppleMusicSearchTabButton::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the tab and released outside counts as cancelled. The tab does
    // not select itself; it only reports the tap.
    if (rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void AppleMusicSearchTabButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

// A new language or font changes the label's width, so the text, the accessible name, the
// underline of a selected tab and the size hint are all renewed. The size policy is fixed, so
// without updateGeometry() the layout would keep the old width.
void AppleMusicSearchTabButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange) {
        m_shown = localizedUiText(this, m_label);
        setAccessibleName(m_shown);
        if (m_selected)
            m_underline = labelWidth();
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

void AppleMusicSearchTabButton::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void AppleMusicSearchTabButton::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

// Tab row

AppleMusicSearchTabRow::AppleMusicSearchTabRow(bool centred, QWidget *parent)
    : QWidget(parent)
    , m_centred(centred)
{
    m_row = new QHBoxLayout(this);
    // A centred row needs no side margins, since setTabs() puts a stretch at both ends. A row that
    // starts at the edge gets 10 px there and a stretch at its end only.
    m_row->setContentsMargins(centred ? 0 : 10, 0, centred ? 0 : 10, 0);
    m_row->setSpacing(4);
}

// Rebuilds the buttons when the labels differ and otherwise just moves the selection, so it can be
// called on every state change without losing focus or cutting an animation's start. It emits no
// tabChosen, which lets a handler of that signal lead back here without a loop.
void AppleMusicSearchTabRow::setTabs(const QStringList &labels, int selected)
{
    if (labels != m_labels) {
        for (AppleMusicSearchTabButton *button : std::as_const(m_buttons))
            delete button;
        m_buttons.clear();
        // Deleting a button removes its own layout item, so what this loop clears is the stretches
        // left from the last build. Left in place they would add up and push the tabs off their
        // position.
        while (QLayoutItem *item = m_row->takeAt(0))
            delete item;
        if (m_centred)
            m_row->addStretch(1);
        for (int i = 0; i < labels.size(); ++i) {
            auto *button = new AppleMusicSearchTabButton(labels[i], this);
            button->setObjectName(QStringLiteral("apple-search-tab-%1").arg(i));
            // Lets the row see the arrow keys before the button does; eventFilter() relies on the
            // row watching nothing but these buttons.
            button->installEventFilter(this);
            connect(button, &AppleMusicSearchTabButton::tapped, this, [this, i] { Q_EMIT tabChosen(i); });
            m_row->addWidget(button);
            m_buttons.append(button);
        }
        m_row->addStretch(1);
        m_labels = labels;
        // -1 marks fresh buttons, for which the underline is set without animation. Sliding is
        // kept for a change between tabs that were already there.
        m_selected = -1;
    }
    const bool first = m_selected < 0;
    m_selected = selected;
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setSelected(i == selected, !first);
}

// Left and Right move the focus to the neighbouring tab and choose it in one step. At either end
// nothing is emitted, but the key is still consumed, so it does not reach the widgets around the
// row.
bool AppleMusicSearchTabRow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Left || key == Qt::Key_Right) && !m_buttons.isEmpty()) {
            // Forward means a higher index, which lies to the left in a right-to-left layout.
            // There, Left gives false != true, so it moves from tab 0 to tab 1.
            const bool forward = (key == Qt::Key_Right) != AppleMusicStyle::readsRightToLeft(this);
            const int at = m_buttons.indexOf(static_cast<AppleMusicSearchTabButton *>(watched));
            // With three tabs, going forward from index 2 gives 3, which is held at 2 and so
            // counts as no move.
            const int next = qBound(0, at + (forward ? 1 : -1), int(m_buttons.size()) - 1);
            if (next != at) {
                m_buttons[next]->setFocus(Qt::TabFocusReason);
                Q_EMIT tabChosen(next);
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Result model

AppleMusicSearchResultModel::AppleMusicSearchResultModel(QObject *parent)
    : AppleMusicMarkedTrackModel(parent)
{
}

// A model reset drops the view's current row and selection, so an equal list is ignored. rebuild()
// can therefore pass the items again after any change of state.
void AppleMusicSearchResultModel::setItems(const QList<AppleMusicItem> &items)
{
    if (items == m_items)
        return;
    beginResetModel();
    m_items = items;
    endResetModel();
}

// Songs alone can carry the playing mark, and before a provider is set no row does. The question
// is asked with subtitle and title, not with the id, so two rows that share both get the same
// answer.
bool AppleMusicSearchResultModel::isPlaying(int row) const
{
    if (!m_provider || row < 0 || row >= m_items.size())
        return false;
    const AppleMusicItem &item = m_items[row];
    if (!AppleMusicSearchResultRow::isSong(item))
        return false;
    const auto current = AppleMusicDetailRules::CurrentTrack::of(*m_provider);
    return AppleMusicDetailRules::_isTrackPlaying(current, item.subtitle, item.title);
}

QImage AppleMusicSearchResultModel::artwork(int row, const QSize &devicePixels) const
{
    // Static, so every instance of this model shares one set of covers. The callback hands out the
    // address of any other row, and value() turns a row out of range into an empty item instead of
    // failing.
    static AppleMusicRowCovers covers;
    auto *self = const_cast<AppleMusicSearchResultModel *>(this);
    return covers.cover(self, row, m_items.value(row).artworkUrl, devicePixels,
                        [self](int r) { return self->m_items.value(r).artworkUrl; }, int(m_items.size()));
}

// The list is flat: a valid parent is a row, and rows have no children.
int AppleMusicSearchResultModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

QVariant AppleMusicSearchResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const AppleMusicItem &item = m_items[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case TitleRole:
        return item.title;
    case MarkRole:
        // Worked out on each request and not stored, so a repaint of the row is enough to pick up
        // a change of track.
        return int(isPlaying(index.row()) ? TrackMark::playing : TrackMark::none);
    case SubtitleRole:
        return item.subtitle;
    case KindRole:
        return item.type;
    case IdentityRole:
        return item.id;
    case AvailabilityRole:
        return true;
    default:
        return {};
    }
}

// Page

AppleMusicSearchPage::AppleMusicSearchPage(QWidget *parent, std::unique_ptr<AppleMusicHintTimer> timer)
    : QWidget(parent)
    , m_searchProvider(new AppleMusicSearchProvider(std::move(timer), nullptr, nullptr, this))
    , m_appleMusicService(std::make_shared<AppleMusicService>())
{
    setObjectName(QStringLiteral("appleMusicSearchPage"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch(1);
    auto *column = new QWidget(this);
    column->setMaximumWidth(kColumnWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The column's stretch of 100 against 1 on each side gives it nearly all the width until it
    // meets its maximum; what is left beyond that is split evenly, which centres it.
    outer->addWidget(column, 100);
    outer->addStretch(1);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // Goes before the first rebuild(), since it creates the field and the icon button that
    // rebuild() updates.
    stack->addWidget(buildTopBar());

    m_domainTabs = new AppleMusicSearchTabRow(true, column);
    m_domainTabs->setObjectName(QStringLiteral("apple-search-domains"));
    m_domainTabs->setTabs({AppleMusicSearchProvider::getDomainLabel(AppleMusicSearchDomain::appleMusic),
                           AppleMusicSearchProvider::getDomainLabel(AppleMusicSearchDomain::library)},
                          0);
    // Index 0 is the Apple Music domain and 1 the library. The labels passed to setTabs() here and
    // in rebuild(), and the index computed there, have to keep this order.
    connect(m_domainTabs, &AppleMusicSearchTabRow::tabChosen, this, [this](int i) {
        runDetached(m_searchProvider->selectDomain(i == 0 ? AppleMusicSearchDomain::appleMusic : AppleMusicSearchDomain::library),
                    kApplePageTag + QStringLiteral("search domain"));
    });
    stack->addWidget(m_domainTabs);

    m_typeScroll = new QScrollArea(column);
    m_typeScroll->setObjectName(QStringLiteral("apple-search-types-scroll"));
    m_typeScroll->setFrameShape(QFrame::NoFrame);
    m_typeScroll->setWidgetResizable(true);
    m_typeScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With no bar to drag, a selected type outside the visible width is brought in by
    // ensureWidgetVisible() in rebuild().
    m_typeScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_typeScroll->setFixedHeight(40);
    m_typeScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_typeTabs = new AppleMusicSearchTabRow(false, m_typeScroll);
    m_typeTabs->setObjectName(QStringLiteral("apple-search-types"));
    m_typeScroll->setWidget(m_typeTabs);
    m_typeTabs->setAutoFillBackground(false);
    m_typeScroll->viewport()->setAutoFillBackground(false);
    connect(m_typeTabs, &AppleMusicSearchTabRow::tabChosen, this, [this](int i) {
        // The index counts in the type list of the current domain, the same list rebuild() makes
        // the labels from. It is read at the time of the choice, and the range check covers an
        // index that does not fit it.
        const QList<AppleMusicSearchType> types = AppleMusicSearchProvider::typesFor(m_searchProvider->domain());
        if (i >= 0 && i < types.size())
            m_searchProvider->selectType(types[i]);
    });
    stack->addWidget(m_typeScroll);

    auto *bodyBox = new QWidget(column);
    bodyBox->setContentsMargins(kSideMargin, 8, kSideMargin, 0);
    m_stack = new QStackedLayout(bodyBox);
    stack->addWidget(bodyBox, 1);

    // Centre message (configuration, error, empty)
    m_centre = new StateView(centreLook(), nullptr, StateView::Shown::empty, bodyBox);
    m_centre->setOnRetry([this] { runDetached(m_searchProvider->retry(), kApplePageTag + QStringLiteral("search retry")); });
    m_stack->addWidget(m_centre);

    // Landing: recent keywords
    auto *landingScroll = new QScrollArea(bodyBox);
    landingScroll->setFrameShape(QFrame::NoFrame);
    landingScroll->setWidgetResizable(true);
    landingScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    landingScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    AppleMusicStyle::setUpScrollBar(landingScroll);
    m_landing = new QWidget(landingScroll);
    m_landing->setObjectName(QStringLiteral("apple-search-recent"));
    auto *landingColumn = new QVBoxLayout(m_landing);
    landingColumn->setContentsMargins(0, 4, 0, 0);
    landingColumn->setSpacing(12);
    auto *header = new QHBoxLayout;
    auto *recentTitle = new QLabel(localizedUiText(this, QStringLiteral("最近搜索")), m_landing);
    recentTitle->setFont(AppleMusicStyle::font(16, QFont::Bold));
    QPalette white = recentTitle->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    recentTitle->setPalette(white);
    header->addWidget(recentTitle);
    header->addStretch(1);
    m_clearHistory = new QPushButton(localizedUiText(this, QStringLiteral("清除")), m_landing);
    m_clearHistory->setObjectName(QStringLiteral("apple-search-clear-history"));
    m_clearHistory->setFlat(true);
    m_clearHistory->setCursor(Qt::PointingHandCursor);
    m_clearHistory->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; font-size: 14px; padding: 4px 8px; }"
                                                 "QPushButton:hover, QPushButton[keyboardFocus=\"true\"] { color: white; }")
                                      .arg(kGrey.name()));
    connect(m_clearHistory, &QPushButton::clicked, this, [this] { m_searchProvider->clearHistory(); });
    header->addWidget(m_clearHistory);
    landingColumn->addLayout(header);
    m_chipBox = new ChipFlow(m_landing);
    m_chipBox->setObjectName(QStringLiteral("apple-search-chips"));
    landingColumn->addWidget(m_chipBox);
    landingColumn->addStretch(1);
    landingScroll->setWidget(m_landing);
    landingScroll->viewport()->setAutoFillBackground(false);
    m_landing->setAutoFillBackground(false);
    // This has to stay the second widget added to the stack: showBody() reaches it by index 1, as
    // no member points to the scroll area.
    m_stack->addWidget(landingScroll);

    // Hints
    auto *hints = new EndRoomListView(bodyBox);
    m_hints = hints;
    m_hints->setObjectName(QStringLiteral("apple-search-hints"));
    m_hintModel = new TitleListModel(m_hints);
    m_hints->setModel(m_hintModel);
    m_hints->setFrameShape(QFrame::NoFrame);
    m_hints->setMouseTracking(true);
    m_hints->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view measures one row and uses its height for all, so the delegate must give each hint
    // the same height.
    m_hints->setUniformItemSizes(true);
    m_hints->setItemDelegate(AppleMusicRows::delegate(AppleMusicRows::Style::hint, m_hints));
    m_hints->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_hints->setStyleSheet(QStringLiteral("QListView { background: transparent; outline: none; }"));
    connect(m_hints, &QListView::clicked, this, [this](const QModelIndex &index) { _submitSearch(index.data().toString()); });
    connect(m_hints, &QListView::activated, this, [this](const QModelIndex &index) { _submitSearch(index.data().toString()); });
    m_stack->addWidget(m_hints);

    // Loading
    m_spinnerBox = new QWidget(bodyBox);
    auto *spinnerColumn = new QVBoxLayout(m_spinnerBox);
    auto *spinner = new AppleMusicSpinner(24, m_spinnerBox);
    spinner->setObjectName(QStringLiteral("apple-search-spinner"));
    spinnerColumn->addWidget(spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(m_spinnerBox);

    // Results
    auto *results = new EndRoomListView(bodyBox);
    m_results = results;
    m_results->setObjectName(QStringLiteral("apple-search-results"));
    m_resultModel = new AppleMusicSearchResultModel(m_results);
    m_results->setModel(m_resultModel);
    m_results->setItemDelegate(AppleMusicRows::delegate(AppleMusicRows::Style::searchResult, m_results));
    m_results->setFrameShape(QFrame::NoFrame);
    m_results->setMouseTracking(true);
    m_results->setUniformItemSizes(true);
    // Needed for more than smooth movement: without it EndRoomListView leaves its range alone and
    // the last row would stay under the mini player.
    m_results->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_results->setStyleSheet(QStringLiteral("QListView { background: transparent; outline: none; }"));
    AppleMusicStyle::setUpScrollBar(m_results);
    // Mouse events of a list arrive at its viewport and key events at the list itself, so the page
    // watches both.
    m_results->viewport()->installEventFilter(this);
    m_results->installEventFilter(this);
    m_stack->addWidget(m_results);

    m_miniPlayer.make();
    // The lists and the recent keywords end at the top of the bottom chrome.
    ScrollEndInset::follow(this, [hints, results, landingColumn](int inset) {
        hints->setEndRoom(inset);
        results->setEndRoom(inset);
        landingColumn->setContentsMargins(0, 4, 0, inset);
    }, m_miniPlayer.bar());

    StreamingServicePage::addShortcut(this, QKeySequence::Find, [this] {
        m_field->setFocus(Qt::ShortcutFocusReason);
        m_field->selectAll();
    });

    // Connected, and drawn once, before the provider starts, so that a change during start-up
    // finds its widgets built and is not missed.
    connect(m_searchProvider, &AppleMusicSearchProvider::changed, this, &AppleMusicSearchPage::rebuild);
    rebuild();
    runDetached(m_searchProvider->initialize(), kApplePageTag + QStringLiteral("search start"));
}

AppleMusicSearchPage::~AppleMusicSearchPage()
{
    // Children are deleted by the base class after this body has run, so the provider is told to
    // stop while the page and its widgets still exist.
    m_searchProvider->dispose();
}

void AppleMusicSearchPage::open(QWidget *context)
{
    AppNavigator::push(context, [] { return new AppleMusicSearchPage(); });
}

QWidget *AppleMusicSearchPage::buildTopBar()
{
    const AppleMusicStyle &s = AppleMusicStyle::dark();
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("apple-search-bar"));
    bar->setFixedHeight(56);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 8, 0);
    row->setSpacing(6);
    QToolButton *back = AppleMusicCollectionFrame::makeBackButton(this, bar, QStringLiteral("apple-search-back"), 44);
    row->addWidget(back);

    auto *pill = new QFrame(bar);
    pill->setObjectName(QStringLiteral("apple-search-pill"));
    pill->setFixedHeight(38);
    pill->setStyleSheet(QStringLiteral("QFrame#apple-search-pill { background: rgba(255,255,255,0.12); border-radius: 19px; }"));
    auto *pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(14, 0, 6, 0);
    pillRow->setSpacing(4);
    m_field = new QLineEdit(pill);
    m_field->setObjectName(QStringLiteral("apple-search-field"));
    m_field->setPlaceholderText(localizedUiText(this, QStringLiteral("艺人、歌曲、专辑、歌单")));
    m_field->setFrame(false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; font-size: 15px;"
                                          " selection-background-color: %1; }")
                               .arg(kAccent.name()));
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setColor(QPalette::PlaceholderText, kGrey);
    fieldPalette.setColor(QPalette::Text, Qt::white);
    // The caret takes the text colour's role in some styles: the accent shows through the cursor.
    fieldPalette.setColor(QPalette::Highlight, kAccent);
    m_field->setPalette(fieldPalette);
    m_field->installEventFilter(this);
    // textEdited fires for the user's typing but not for setText() or clear(). Code that changes
    // the field must therefore tell the provider itself, as the clear button and Escape do.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) { m_searchProvider->onKeywordChanged(text); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { _submitSearch(); });
    pillRow->addWidget(m_field, 1);
    m_fieldButton = new QToolButton(pill);
    m_fieldButton->setObjectName(QStringLiteral("apple-search-field-button"));
    m_fieldButton->setAutoRaise(true);
    m_fieldButton->setFixedSize(28, 28);
    m_fieldButton->setIconSize(QSize(18, 18));
    m_fieldButton->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
    connect(m_fieldButton, &QToolButton::clicked, this, [this] {
        // The button is always there, but while the keyword is empty it is just a magnifier
        // picture and a click does nothing.
        if (!showsClearIcon())
            return;
        m_field->clear();
        m_searchProvider->clearKeyword();
    });
    pillRow->addWidget(m_fieldButton);
    row->addWidget(pill, 1);

    m_searchButton = new QPushButton(localizedUiText(this, QStringLiteral("搜索")), bar);
    m_searchButton->setObjectName(QStringLiteral("apple-search-submit"));
    m_searchButton->setFlat(true);
    m_searchButton->setCursor(Qt::PointingHandCursor);
    m_searchButton->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: none; font-size: 15px; padding: 6px 8px; border-radius: 8px; }"
                                                 "QPushButton:hover, QPushButton[keyboardFocus=\"true\"] { background: %1; }")
                                      .arg(s.cardHover.name(QColor::HexArgb)));
    connect(m_searchButton, &QPushButton::clicked, this, [this] { _submitSearch(); });
    row->addWidget(m_searchButton);
    return bar;
}

// Asks the provider's keyword and not the field's text, so the icon changes in step with the
// changed signal that runs rebuild().
bool AppleMusicSearchPage::showsClearIcon() const { return !m_searchProvider->keyword().isEmpty(); }

// Looks the chips up among the direct children of the flow, so no separate list has to be kept in
// step with them.
QList<QPushButton *> AppleMusicSearchPage::keywordChips() const { return m_chipBox->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly); }

QString AppleMusicSearchPage::centreMessage() const { return m_centre->shownText(); }

// Switches the stack and records the body in m_body, which eventFilter() consults before it lets
// Down enter the hints. Three of the bodies share the centre widget, whose text has to be set by
// the caller first.
void AppleMusicSearchPage::showBody(Body body)
{
    m_body = body;
    switch (body) {
    case Body::configMessage:
    case Body::error:
    case Body::empty:
        m_stack->setCurrentWidget(m_centre);
        break;
    case Body::recentKeywords:
        m_stack->setCurrentIndex(1);
        break;
    case Body::hints:
        m_stack->setCurrentWidget(m_hints);
        break;
    case Body::loading:
        m_stack->setCurrentWidget(m_spinnerBox);
        break;
    case Body::results:
        m_stack->setCurrentWidget(m_results);
        break;
    }
}

void AppleMusicSearchPage::rebuildChips()
{
    const QStringList keywords = m_searchProvider->recentKeywords();
    // The same keywords keep their chips, so a state change that does not touch the history leaves
    // focus and hover alone.
    if (keywords == m_chipKeywords)
        return;
    m_chipKeywords = keywords;
    // Deleted at once and not later, as old chips that were still children would be placed again
    // by relayout() below.
    for (QPushButton *chip : keywordChips())
        delete chip;
    for (const QString &keyword : keywords) {
        auto *chip = new QPushButton(m_chipBox);
        chip->setObjectName(QStringLiteral("apple-search-chip"));
        // A button reads "&" as a shortcut mark: the keyword is shown as typed.
        chip->setText(QString(keyword).replace(u'&', QStringLiteral("&&")));
        chip->setAccessibleName(keyword);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(chipStyle());
        connect(chip, &QPushButton::clicked, this, [this, keyword] { _submitSearch(keyword); });
        // Comes before relayout(), which skips hidden chips. That call is needed in turn because
        // adding children does not resize the flow.
        chip->show();
    }
    static_cast<ChipFlow *>(m_chipBox)->relayout();
}

// Brings the whole page in line with the provider and can be run at any time. The icon and the
// tabs are updated first, then the first matching case picks the body: configuration message,
// recent keywords, hints, error, loading, results, and the empty message when nothing else fits.
// Each case returns, so their order is their priority.
void AppleMusicSearchPage::rebuild()
{
    const AppleMusicSearchProvider &p = *m_searchProvider;
    const qreal dpr = devicePixelRatioF();
    if (showsClearIcon()) {
        m_fieldButton->setIcon(AppAssets::pixmap(QStringLiteral("assets/images/applemusic/clear.svg"), QSize(18, 18), dpr, kGrey));
        m_fieldButton->setCursor(Qt::PointingHandCursor);
        m_fieldButton->setAccessibleName(localizedUiText(this, QStringLiteral("清除")));
    } else {
        QPixmap glyph = AppAssets::pixmap(QStringLiteral("assets/images/icon_apple_search.png"), QSize(18, 18), dpr, kGrey);
        if (glyph.isNull())
            glyph = style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(18, 18);
        m_fieldButton->setIcon(glyph);
        m_fieldButton->setCursor(Qt::ArrowCursor);
        m_fieldButton->setAccessibleName(localizedUiText(this, QStringLiteral("搜索")));
    }

    // Once a search is committed the domain tabs come and go with the results of each type; their
    // room stays, so the type tabs and the list below do not jump between types.
    const bool committedPhase = p.phase() == AppleMusicSearchPhase::committed;
    QSizePolicy domainPolicy = m_domainTabs->sizePolicy();
    if (domainPolicy.retainSizeWhenHidden() != committedPhase) {
        domainPolicy.setRetainSizeWhenHidden(committedPhase);
        m_domainTabs->setSizePolicy(domainPolicy);
    }
    m_domainTabs->setVisible(p.showDomainTabs());
    m_domainTabs->setTabs({AppleMusicSearchProvider::getDomainLabel(AppleMusicSearchDomain::appleMusic),
                           AppleMusicSearchProvider::getDomainLabel(AppleMusicSearchDomain::library)},
                          p.domain() == AppleMusicSearchDomain::appleMusic ? 0 : 1);
    const bool committed = p.phase() == AppleMusicSearchPhase::committed;
    m_typeScroll->setVisible(committed);
    if (committed) {
        const QList<AppleMusicSearchType> types = AppleMusicSearchProvider::typesFor(p.domain());
        QStringList labels;
        for (AppleMusicSearchType type : types)
            labels.append(AppleMusicSearchProvider::getTypeLabel(type));
        // A type that is not in the domain's list gives -1: no tab is then underlined and the row
        // does not scroll.
        const int selected = int(types.indexOf(p.selectedType()));
        m_typeTabs->setTabs(labels, selected);
        if (selected >= 0 && selected < m_typeTabs->buttons().size())
            m_typeScroll->ensureWidgetVisible(m_typeTabs->buttons().at(selected), 16, 0);
    }

    // Checked before the phase, so a configuration message takes the place of every other body,
    // even of results already loaded.
    if (p.configErrorMessage()) {
        m_centre->showEmpty(*p.configErrorMessage());
        showBody(Body::configMessage);
        return;
    }
    if (p.phase() == AppleMusicSearchPhase::landing && !p.recentKeywords().isEmpty()) {
        rebuildChips();
        showBody(Body::recentKeywords);
        return;
    }
    if (p.phase() == AppleMusicSearchPhase::preview && !p.hints().isEmpty()) {
        // Setting the list resets the model and would lose the row reached with the arrow keys, so
        // equal hints are left as they are.
        if (m_hintModel->stringList() != p.hints())
            m_hintModel->setStringList(p.hints());
        showBody(Body::hints);
        return;
    }
    // An error counts only when nothing is loading: during a retry an error still on record gives
    // way to the spinner.
    if (committed && p.errorMessage() && !p.isLoading()) {
        m_centre->showError(AppleMusicModuleSection::userErrorText(*p.errorMessage()));
        // The button comes from centreLook() without a text, so its label is given here, after the
        // error is shown.
        m_centre->retryButton()->setText(localizedUiText(this, QStringLiteral("重试")));
        showBody(Body::error);
        return;
    }
    // Stands before the results, so while a load is running the spinner is shown even if there are
    // items to list.
    if (committed && p.isLoading()) {
        showBody(Body::loading);
        return;
    }
    if (committed && !p.shownItems().isEmpty()) {
        m_resultModel->setItems(p.shownItems());
        showBody(Body::results);
        return;
    }
    m_centre->showEmpty(p.getEmptyMessage());
    showBody(Body::empty);
}

void AppleMusicSearchPage::_submitSearch(const QString &text)
{
    // A null text means that the field's own is taken; chips and hints pass theirs. Both are
    // trimmed, so "  abc " searches for "abc", and a text of nothing but spaces is dropped without
    // touching the field or the provider.
    const QString keyword = (text.isNull() ? m_field->text() : text).trimmed();
    if (keyword.isEmpty())
        return;
    // Setting the field is not an edit: the provider hears only the submit.
    m_field->setText(keyword);
    m_field->setCursorPosition(int(keyword.size()));
    runDetached(m_searchProvider->submitSearch(keyword), kApplePageTag + QStringLiteral("search"));
}

// Shared by a left click and by Enter on a result. Songs start playing without leaving the page,
// other kinds go to the detail page their type is routed to.
void AppleMusicSearchPage::_handleResultTap(const AppleMusicItem &item)
{
    if (AppleMusicSearchResultRow::isSong(item)) {
        // Played as it is: no sign-in check first and nothing reported either way.
        runDetached(AppleMusicItemRoutes::playSingleSong(item), kApplePageTag + QStringLiteral("play"));
        return;
    }
    // Another kind named after songs opens nothing.
    if (const AppleMusicItemRoutes::Route route = AppleMusicItemRoutes::routeFor(item.type); route != AppleMusicItemRoutes::Route::play)
        AppleMusicItemRoutes::openDetail(this, route, item);
}

// The item is taken by value because the coroutine outlives the caller's local copy. The service
// is copied into the lambda for the same reason: the sheet can go on using it when the page is
// closed, and no member is touched after the wait.
QCoro::Task<> AppleMusicSearchPage::_showSongActionSheet(AppleMusicItem item)
{
    std::shared_ptr<AppleMusicService> service = m_appleMusicService;
    auto sheet = AppleMusicItemRoutes::showSongActionSheet(this, item, [service] { return service; });
    co_await std::move(sheet);
}

// Handles three watched objects: the search field, the result list's viewport for the mouse, and
// the list itself for keys. Returning true ends the event here; whatever is not handled goes on to
// the widget as usual.
bool AppleMusicSearchPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The first Escape empties the field and the next one leaves the page. The key must be
        // consumed, as the line edit would otherwise pass it up to keyPressEvent(), which leaves
        // at once.
        if (key->key() == Qt::Key_Escape) {
            if (!m_field->text().isEmpty()) {
                m_field->clear();
                m_searchProvider->clearKeyword();
            } else {
                StreamingServicePage::leave(this);
            }
            return true;
        }
        // Down steps from the field into the list and makes the first hint current, so Enter can
        // submit it. With no hints on show the key stays with the field.
        if (key->key() == Qt::Key_Down && m_body == Body::hints && m_hintModel->rowCount() > 0) {
            m_hints->setFocus(Qt::TabFocusReason);
            m_hints->setCurrentIndex(m_hintModel->index(0));
            return true;
        }
    }
    if (watched == m_results->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_results->indexAt(mouse->position().toPoint());
        if (!index.isValid())
            return false;
        // A copy, so the item stays whole if handling the tap leads to new results in the model.
        const AppleMusicItem item = m_resultModel->items().at(index.row());
        const QRect row = m_results->visualRect(index);
        const bool song = AppleMusicSearchResultRow::isSong(item);
        // The right button is consumed on every row, but opens a sheet for songs only.
        if (mouse->button() == Qt::RightButton) {
            if (song)
                runDetached(_showSongActionSheet(item), kApplePageTag + QStringLiteral("song sheet"));
            return true;
        }
        if (mouse->button() != Qt::LeftButton)
            return false;
        // The more button is painted and not a widget, so the click is tested against its
        // rectangle within the row, on the side that the reading direction gives. Other kinds have
        // no such area: a click there opens the item like anywhere else in the row.
        if (song && AppleMusicSearchResultRow::moreRect(row, AppleMusicStyle::readsRightToLeft(this)).contains(mouse->position().toPoint()))
            runDetached(_showSongActionSheet(item), kApplePageTag + QStringLiteral("song sheet"));
        else
            _handleResultTap(item);
        // The list never sees this release and so emits no clicked signal for the row; each tap is
        // handled once, here.
        return true;
    }
    if (watched == m_results && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex index = m_results->currentIndex();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && index.isValid()) {
            _handleResultTap(m_resultModel->items().at(index.row()));
            return true;
        }
        // The Menu key is the keyboard's way to the sheet that a right click opens, and like it
        // applies to songs only.
        if (key->key() == Qt::Key_Menu && index.isValid() && AppleMusicSearchResultRow::isSong(m_resultModel->items().at(index.row()))) {
            runDetached(_showSongActionSheet(m_resultModel->items().at(index.row())), kApplePageTag + QStringLiteral("song sheet"));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Reached when the focused widget has not used the key. Away from the search field, Escape leaves
// the page at once, even with text in the field.
void AppleMusicSearchPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        StreamingServicePage::leave(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void AppleMusicSearchPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The playback state is found through the window the page is shown in.
    if (MusicProvider *music = AppScope::find<MusicProvider>(this); music && music != m_music) {
        m_music = music;
        m_resultModel->setProvider(music);
    }
}

// The scroll areas and lists have transparent backgrounds, so this fill is what shows behind them.
void AppleMusicSearchPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppleMusicStyle::dark().background);
}

void AppleMusicSearchPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The mini player is in none of the page's layouts, so it has to be positioned again after
    // each change of size.
    m_miniPlayer.place();
}

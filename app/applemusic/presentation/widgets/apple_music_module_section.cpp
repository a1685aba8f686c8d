/*
 * Shows a titled, sideways-scrolling row of cards that gives way to a spinner, an error with
 * retry, or an empty text, and marks the cards with their playback state. setState() hands the
 * items to the card model, then the titled section picks the page to show. Once there are cards,
 * the playback provider is looked up through the widget's scope; its changes reach the model,
 * which signals the affected rows, and the delegate reads their state again as it paints. Clicks
 * and keys travel from the row's cardActivated signal to the item callback. A section must call
 * setList() before its state, retry button or retry callback is used, because these live in the
 * state view made there.
 */
#include "applemusic/presentation/widgets/apple_music_module_section.h"
#include "kit/widgets/common/card.h"
#include "kit/widgets/common/card_painter.h"

#include "applemusic/presentation/widgets/apple_music_card_model.h"
#include "applemusic/presentation/widgets/apple_music_card_row.h"
#include "applemusic/presentation/widgets/apple_music_cards.h"
#include "applemusic/presentation/widgets/apple_music_playback_scope.h"
#include "applemusic/presentation/widgets/apple_music_spinner.h"
#include "applemusic/presentation/widgets/apple_music_titled_section.h"
#include "kit/navigation/app_scope.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/sideways_row.h"
#include "kit/widgets/common/state_view.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/streaming_service_page.h"
#include "providers/music_provider.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

// A plain centred label in the row's 18 px type.
QLabel *sectionLabel(QWidget *parent, const char *name, QColor AppleMusicStyle::*colour)
{
    // The colour arrives as a pointer to a style member, so the caller names a field and it is
    // read from the dark style here.
    QLabel *label = StreamingServicePage::label(QString(), 18, QFont::Normal, AppleMusicStyle::dark().*colour, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A row's states, each a page of the row's height: the spinner filling it, the error with its
// retry packed in its middle, the empty text.
StateViewLook sectionStateLook(int height)
{
    StateViewLook look;
    look.stacked = true;
    look.height = height;
    look.loading.margins = QMargins();
    look.loading.picture = [](QWidget *box) {
        auto *spinner = new AppleMusicSpinner(28, box);
        spinner->setObjectName(QStringLiteral("apple-section-spinner"));
        return spinner;
    };
    look.error.place = StateViewLook::Box::Place::packed;
    look.error.spacing = 8;
    look.error.text = [](QWidget *box) {
        QLabel *label = sectionLabel(box, "apple-section-error", &AppleMusicStyle::errorText);
        label->setWordWrap(true);
        return label;
    };
    look.error.retry = [](QWidget *box) {
        const AppleMusicStyle &s = AppleMusicStyle::dark();
        // The button is made without text; retranslate() labels it, so the first label and a
        // language change take the same path.
        auto *retry = new QPushButton(box);
        retry->setObjectName(QStringLiteral("apple-section-retry"));
        retry->setFlat(true);
        retry->setCursor(Qt::PointingHandCursor);
        retry->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; font-size: 15px; padding: 4px 12px; }"
                                            "QPushButton:disabled { color: %2; }"
                                            "QPushButton:hover { text-decoration: underline; }")
                                 .arg(s.accent.name(), s.disabledText.name(QColor::HexArgb)));
        return retry;
    };
    look.empty.margins = QMargins();
    look.empty.text = [](QWidget *box) { return sectionLabel(box, "apple-section-empty", &AppleMusicStyle::stateText); };
    return look;
}

} // namespace

// Scope

AppleMusicPlaybackScope::AppleMusicPlaybackScope(QObject *parent)
    : QObject(parent)
{
}

// The provider is made on the first call and kept, so the search for the app's marks runs then and
// not in the constructor.
AppleMusicPlaybackStateProvider *AppleMusicPlaybackScope::provider()
{
    if (!m_provider) {
        // The app's marks where the page finds the playback state; marks of its own otherwise.
        const MusicProvider *music = AppScope::find<MusicProvider>(qobject_cast<const QWidget *>(parent()));
        m_provider = new AppleMusicPlaybackStateProvider(this, music ? &music->marks() : nullptr);
    }
    return m_provider;
}

AppleMusicPlaybackScope *AppleMusicPlaybackScope::of(const QWidget *context) { return AppScope::find<AppleMusicPlaybackScope>(context); }

// Model

AppleMusicCardModel::AppleMusicCardModel(QObject *parent)
    : AppleMusicItemModel(false, parent)
{
    m_spinnerTimer.setInterval(33);
    // dataChanged serves here as a repaint request: no item has changed, but the delegate works
    // out the arc's angle from its clock at each paint. At 33 ms this gives about 30 frames a
    // second.
    connect(&m_spinnerTimer, &QTimer::timeout, this, [this] {
        for (int row = 0; row < m_items.size(); ++row) {
            if (visualState(row) == AppleMusicVisualPlaybackState::preparing)
                Q_EMIT dataChanged(index(row), index(row));
        }
    });
}

void AppleMusicCardModel::setItems(const QList<AppleMusicItem> &items)
{
    // A reset makes the view drop its current card, which is why setState() comes here only when
    // the list differs.
    beginResetModel();
    m_items = items;
    endResetModel();
    updateSpinnerTimer();
}

void AppleMusicCardModel::setPlaybackProvider(AppleMusicPlaybackStateProvider *provider)
{
    if (m_provider == provider)
        return;
    // The old connection goes before the pointer is replaced, so the model does not keep hearing a
    // provider it no longer reads. On the first call the handle is empty and disconnecting it does
    // nothing.
    disconnect(m_providerConnection);
    m_provider = provider;
    if (provider)
        m_providerConnection = connect(provider, &AppleMusicPlaybackStateProvider::changed, this, &AppleMusicCardModel::onPlaybackChanged);
    // Any row's mark may differ under the new provider, so the whole range is repainted. An empty
    // model has no last row to name and is skipped.
    if (!m_items.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_items.size()) - 1));
    updateSpinnerTimer();
}

void AppleMusicCardModel::onPlaybackChanged(const QSet<QString> &songIds)
{
    // A song may stand in several rows, so the loop goes on after a match.
    for (int row = 0; row < m_items.size(); ++row) {
        if (songIds.contains(m_items[row].resolvedSongId()))
            Q_EMIT dataChanged(index(row), index(row));
    }
    updateSpinnerTimer();
}

// Keeps the animation timer running just while some row is preparing. It has to be called after
// any change to the items, the provider or the playback state, or the arc would freeze or the
// timer would run for nothing. An active timer is left alone, since start() would begin its
// interval afresh.
void AppleMusicCardModel::updateSpinnerTimer()
{
    bool preparing = false;
    for (int row = 0; row < m_items.size() && !preparing; ++row)
        preparing = visualState(row) == AppleMusicVisualPlaybackState::preparing;
    if (preparing && !m_spinnerTimer.isActive())
        m_spinnerTimer.start();
    else if (!preparing)
        m_spinnerTimer.stop();
}

bool AppleMusicCardModel::isKnownUnplayable(const AppleMusicItem &item)
{
    // An item whose playability is not yet known does not count as unplayable. Once it is known,
    // both flags are needed: isPlayable true with hasPlayParameters false still gives true here.
    return item.playabilityKnown && (!item.isPlayable || !item.hasPlayParameters);
}

// With a provider, the provider decides and is told whether the item is known to be unplayable.
// Without one, the result is either unplayable or idle, so no card shows a playing or busy mark.
AppleMusicVisualPlaybackState AppleMusicCardModel::stateFor(const AppleMusicItem &item, const AppleMusicPlaybackStateProvider *provider)
{
    const bool known = isKnownUnplayable(item);
    if (provider)
        return provider->resolveVisualState(item.resolvedSongId(), known);
    return known ? AppleMusicVisualPlaybackState::unplayable : AppleMusicVisualPlaybackState::idle;
}

AppleMusicVisualPlaybackState AppleMusicCardModel::visualState(int row) const
{
    if (row < 0 || row >= m_items.size())
        return AppleMusicVisualPlaybackState::idle;
    return stateFor(m_items[row], m_provider.data());
}

Qt::ItemFlags AppleMusicCardModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // An unplayable card keeps its focus stop but is not enabled: it ignores taps.
    if (visualState(index.row()) == AppleMusicVisualPlaybackState::unplayable)
        return Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// Delegate

QString AppleMusicCards::resolveBadgeText(const AppleMusicItem &item)
{
    // The item's own label wins unless it is blank; otherwise the label comes from the type in
    // lower case.
    const QString label = item.typeLabel.trimmed();
    if (!label.isEmpty())
        return label;
    return AppleMusicItem::typeLabelOf(item.type.toLower());
}

// Items without an id fall back to the title, so two such items with the same title get the same
// fallback colours.
QString AppleMusicCards::seedOf(const AppleMusicItem &item) { return item.id.isEmpty() ? item.title : item.id; }

std::pair<QColor, QColor> AppleMusicCards::gradientColorsBySeed(const QString &seed, const AppleMusicStyle &s)
{
    // A fixed seed keeps the hash the same for the same text in every run.
    const size_t hash = qHash(seed, size_t(0));
    // The remainder keeps the index in range: with five gradients, a hash of 12 picks index 2. The
    // list must not be empty, as that would divide by zero.
    return s.fallbackGradients[hash % s.fallbackGradients.size()];
}

// Builds the delegate from two parts: the look, with its sizes, fonts and paint functions, and the
// source, which turns a model index into a Card at paint time. The paint functions fetch the style
// themselves because they outlive this call.
CardDelegate *AppleMusicCards::makeDelegate(int cardWidth, int cardHeight, bool circular, QObject *parent)
{
    const AppleMusicStyle &s = AppleMusicStyle::dark();
    CardLook look;
    // The gap between cards is part of the cell, which is why the list itself runs with a spacing
    // of 0.
    look.cell = QSize(cardWidth + kGap, cardHeight + kTextBlock);
    look.cover = QSize(cardWidth, cardHeight);
    look.circle = circular;
    look.radius = 14;
    look.stretchCover = true;
    look.coverHover = s.cardHover;
    look.focusRing = s.focusRing;
    look.paintFallback = [](QPainter &painter, const QRectF &box, const Card &card, qreal dpr) {
        const AppleMusicStyle &s = AppleMusicStyle::dark();
        // The key is set by seedOf() below, so a card without a cover keeps the same gradient from
        // one paint to the next.
        const auto [first, second] = gradientColorsBySeed(card.key, s);
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, first);
        gradient.setColorAt(1, second);
        painter.fillRect(box, gradient);
        const QRectF note(box.center() - QPointF(17, 17), QSizeF(34, 34));
        painter.drawPixmap(note.toRect(),
                           AppAssets::pixmap(QStringLiteral("assets/images/applemusic/music_note.svg"), QSize(34, 34), dpr, s.fallbackNote));
    };
    // Cards painted by this delegate share one clock, so their busy arcs turn in step. The shared
    // pointer keeps the clock alive in the stored function and lets that function be copied, as
    // std::function requires.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    look.paintMark = [clock](QPainter &painter, const QRectF &box, const Card &card, const RowPaintContext &, qreal dpr) {
        const AppleMusicStyle &s = AppleMusicStyle::dark();
        painter.fillRect(box, s.veil);
        if (card.mark == CardMark::busy) {
            // 0.36 degrees per millisecond is one turn a second: at 1250 ms the product is 450,
            // which wraps to 90 degrees.
            const double angle = std::fmod(double(clock->elapsed()) * 0.36, 360.0);
            AppleMusicSpinner::paintArc(painter, QRectF(box.center() - QPointF(12, 12), QSizeF(24, 24)), angle, s.veilMark, 2.5);
        } else {
            const QRectF mark(box.center() - QPointF(14, 14), QSizeF(28, 28));
            painter.drawPixmap(mark.toRect(),
                               AppAssets::pixmap(QStringLiteral("assets/images/applemusic/equalizer.svg"), QSize(28, 28), dpr, s.veilMark));
        }
    };
    // The badge sits over the artwork's corner, outside the clip so a round artwork keeps it whole.
    look.paintOver = [](QPainter &painter, const QRectF &box, const Card &card, const RowPaintContext &c) {
        if (card.badge.isEmpty())
            return;
        const AppleMusicStyle &s = AppleMusicStyle::dark();
        // The badge is translated before it is measured, so its box fits the text shown. A text 30
        // px wide gives a box 42 px wide.
        const QString text = localizedUiText(nullptr, card.badge);
        const QFont font = AppleMusicStyle::font(10, QFont::Medium);
        const QFontMetrics metrics(font);
        const QSizeF size(metrics.horizontalAdvance(text) + 12, metrics.height() + 4);
        // The badge keeps to the end of the reading direction: the right corner normally, the left
        // one in a right-to-left row.
        const qreal bx = c.direction == Qt::RightToLeft ? box.left() + 6 : box.right() - 6 - size.width();
        const QRectF label(QPointF(bx, box.top() + 6), size);
        painter.setPen(Qt::NoPen);
        painter.setBrush(s.badgeBackground);
        painter.drawRoundedRect(label, 6, 6);
        painter.setFont(font);
        painter.setPen(s.badgeText);
        painter.drawText(label, Qt::AlignCenter, text);
    };
    look.title.font = AppleMusicStyle::font(16, QFont::Medium);
    look.title.color = s.primaryText;
    look.subtitle.font = AppleMusicStyle::font(14, QFont::Normal);
    look.subtitle.color = s.secondaryText;
    look.subtitle.gap = 2;
    auto source = [](const QModelIndex &index, const QSizeF &cover, qreal dpr, const RowPaintContext &) -> std::optional<Card> {
        const auto *model = qobject_cast<const AppleMusicCardModel *>(index.model());
        // The source needs visualState() and artwork() from the card model; an index of another
        // model yields no card.
        if (!model)
            return std::nullopt;
        const AppleMusicItem &item = model->itemAt(index.row());
        const AppleMusicVisualPlaybackState state = model->visualState(index.row());
        Card card;
        card.title = localizedUiText(nullptr, item.title);
        if (!item.subtitle.isEmpty())
            card.subtitle = localizedUiText(nullptr, item.subtitle);
        // The cover is requested in device pixels: a 160 by 160 cover on a screen with ratio 1.5
        // asks for 240 by 240. The image is null while it loads, and the key set next then chooses
        // the fallback colours.
        card.cover = model->artwork(index.row(), (cover * dpr).toSize());
        card.key = seedOf(item);
        card.badge = resolveBadgeText(item);
        card.dimmed = state == AppleMusicVisualPlaybackState::unplayable;
        card.mark = state == AppleMusicVisualPlaybackState::preparing ? CardMark::busy
                    : state == AppleMusicVisualPlaybackState::playing ? CardMark::playing
                                                                       : CardMark::none;
        return card;
    };
    return new CardDelegate(std::move(look), std::move(source), parent);
}

// Row

AppleMusicCardRow::AppleMusicCardRow(QWidget *parent)
    : QListView(parent)
    , m_back(new QToolButton(this))
    , m_forward(new QToolButton(this))
{
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setSpacing(0);
    AppleMusicStyle::setUpInlaidList(this);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTabKeyNavigation(true);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    styleArrows(m_back, m_forward, devicePixelRatioF());
    m_back->setObjectName(QStringLiteral("apple-row-back"));
    m_forward->setObjectName(QStringLiteral("apple-row-forward"));
    connect(m_back, &QToolButton::clicked, this, [this] { step(-1); });
    connect(m_forward, &QToolButton::clicked, this, [this] { step(1); });
    // Both signals are needed: the value changes on scrolling, while new items or a new width can
    // change the range and leave the value as it was.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &AppleMusicCardRow::updateArrows);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &AppleMusicCardRow::updateArrows);
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) { Q_EMIT cardActivated(index.row()); });
    SidewaysRow::attach(this);
}

void AppleMusicCardRow::styleArrows(QToolButton *back, QToolButton *forward, qreal dpr)
{
    const AppleMusicStyle &s = AppleMusicStyle::dark();
    for (QToolButton *button : {back, forward}) {
        // The arrows take no focus, so clicking one leaves the keyboard in the list. A radius of
        // 16 on a 32 px button makes a circle. Both start hidden until updateArrows() shows them.
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedSize(32, 32);
        button->setIconSize(QSize(18, 18));
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 16px; }").arg(s.arrowButton.name(QColor::HexArgb)));
        button->hide();
    }
    back->setIcon(AppAssets::pixmap(QStringLiteral("assets/images/applemusic/chevron_left.svg"), QSize(18, 18), dpr, s.arrowButtonText));
    forward->setIcon(AppAssets::pixmap(QStringLiteral("assets/images/applemusic/chevron_right.svg"), QSize(18, 18), dpr, s.arrowButtonText));
}

void AppleMusicCardRow::step(int direction)
{
    // The buttons point at the screen's sides; the row moves in reading order.
    SidewaysRow::of(this)->movePage(isRightToLeft() ? -direction : direction);
}

// Places both arrows and decides which may show. An arrow is visible while the pointer is over the
// row and there is more to scroll on its side, so it depends on the hover flag, the scroll bar and
// the direction together.
void AppleMusicCardRow::updateArrows()
{
    const QScrollBar *bar = horizontalScrollBar();
    const bool scrollable = bar->maximum() > 0;
    const bool atStart = bar->value() <= bar->minimum();
    const bool atEnd = bar->value() >= bar->maximum();
    const bool rtl = isRightToLeft();
    // In a right-to-left row the start lies on the right.
    QToolButton *leading = rtl ? m_forward : m_back;
    // At the start of a right-to-left row the right-hand button is the leading one, so it hides
    // and the left-hand one shows.
    QToolButton *trailing = rtl ? m_back : m_forward;
    // The lowest 64 px are left out so the arrows centre on the area above them: in a row 264 px
    // high, a 32 px button sits at y = 84. A very low row is held at 0.
    const int y = (height() - 64 - m_back->height()) / 2;
    m_back->move(4, qMax(0, y));
    m_forward->move(width() - m_forward->width() - 4, qMax(0, y));
    leading->setVisible(m_hovered && scrollable && !atStart);
    trailing->setVisible(m_hovered && scrollable && !atEnd);
    // The buttons are siblings of the list's viewport, so they are raised to stay above the cards.
    m_back->raise();
    m_forward->raise();
}

void AppleMusicCardRow::keyPressEvent(QKeyEvent *event)
{
    // Handled before the base class sees the key. The flags are not asked here, so an unplayable
    // card is also reported; _tapCard() is what turns it away.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && currentIndex().isValid()) {
        Q_EMIT cardActivated(currentIndex().row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void AppleMusicCardRow::enterEvent(QEnterEvent *event)
{
    // Moving onto an arrow does not count as leaving, because the arrow is a child of the row, so
    // it stays visible under the pointer.
    m_hovered = true;
    updateArrows();
    QListView::enterEvent(event);
}

void AppleMusicCardRow::leaveEvent(QEvent *event)
{
    m_hovered = false;
    updateArrows();
    unsetCursor();
    QListView::leaveEvent(event);
}

void AppleMusicCardRow::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // An unplayable card is not enabled, so the hand cursor does not promise a click there.
    if (index.isValid() && (model()->flags(index) & Qt::ItemIsEnabled))
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    QListView::mouseMoveEvent(event);
}

void AppleMusicCardRow::resizeEvent(QResizeEvent *event)
{
    // The base class takes the new size first, so the arrows are judged against its scroll bar; a
    // range that changes later comes back through rangeChanged.
    QListView::resizeEvent(event);
    updateArrows();
}

// Spinner

AppleMusicSpinner::AppleMusicSpinner(int size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    setMinimumSize(size, size);
    m_timer.setInterval(33);
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_clock.start();
}

// Shared by the spinner widget and the delegate's busy mark. The delegate goes on using its
// painter, so the pen, brush and hints are restored at the end.
void AppleMusicSpinner::paintArc(QPainter &painter, const QRectF &rect, double angle, const QColor &color, double width)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The stroke is centred on its path, so the path is drawn in by half the width: 1.5 px for a 3
    // px pen keeps the arc inside the rectangle.
    const QRectF arc = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    // Qt counts arcs in sixteenths of a degree, anticlockwise, so the minus sign makes the spinner
    // turn clockwise. An angle of 90 starts at -1440, and the span of 4320 leaves a quarter open.
    painter.drawArc(arc, int(-angle * 16), 270 * 16);
    painter.restore();
}

void AppleMusicSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The widget may be stretched beyond the spinner's size, so the arc is centred in whatever
    // space it gets.
    const QRectF square(QPointF((width() - m_size) / 2.0, (height() - m_size) / 2.0), QSizeF(m_size, m_size));
    paintArc(painter, square, std::fmod(double(m_clock.elapsed()) * 0.36, 360.0), m_color.value_or(AppleMusicStyle::dark().primaryText), 3);
}

void AppleMusicSpinner::showEvent(QShowEvent *event)
{
    // The timer runs while the widget is shown. The clock is not reset, so the arc picks up at the
    // current time's angle.
    m_timer.start();
    QWidget::showEvent(event);
}

void AppleMusicSpinner::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

// Titled section

class AppleMusicTitledSection::TitleRow : public QWidget {
public:
    TitleRow(AppleMusicTitledSection *section, int pixelSize)
        : QWidget(section)
        , m_section(section)
        , m_font(AppleMusicStyle::font(pixelSize, QFont::Bold))
    {
        setObjectName(QStringLiteral("apple-section-title"));
        // The text is painted by hand, so the height has to come from the font's metrics.
        setFixedHeight(QFontMetrics(m_font).height() + 4);
    }
    void setText(const QString &text)
    {
        m_text = text;
        // There is no label inside for a screen reader to find, so the painted text is also given
        // as the accessible name.
        setAccessibleName(text);
        update();
    }
    QString text() const { return m_text; }
    // Cursor and focus change together, so a title that does nothing is neither pointed at nor
    // reached with Tab.
    void setTappable(bool tappable)
    {
        m_tappable = tappable;
        setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppleMusicStyle &s = AppleMusicStyle::dark();
        const bool rtl = isRightToLeft();
        const QFontMetrics metrics(m_font);
        const int chevron = 22;
        // A few pixels of slack: shaped scripts measure slightly narrower than they paint.
        const int textWidth = qMin(metrics.horizontalAdvance(m_text) + 4, width() - chevron - 2);
        // The width is capped to leave room for the chevron: in a row 200 px wide the text gets at
        // most 176 px and is elided beyond that.
        const QRect textRect(rtl ? width() - textWidth : 0, 0, textWidth, height());
        painter.setFont(m_font);
        painter.setPen(s.primaryText);
        // AlignAbsolute stops Qt from mirroring left and right a second time, as the direction has
        // already been worked out.
        painter.drawText(textRect, Qt::AlignVCenter | (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)), metrics.elidedText(m_text, Qt::ElideRight, textWidth));
        // QRect::right() lies one pixel inside the edge, hence the + 1 before the 2 px gap: a 100
        // px text starting at 0 puts the chevron at x = 102.
        const int cx = rtl ? textRect.left() - 2 - chevron : textRect.right() + 1 + 2;
        const QRect mark(cx, (height() - chevron) / 2, chevron, chevron);
        painter.drawPixmap(mark, AppAssets::pixmap(rtl ? QStringLiteral("assets/images/applemusic/chevron_left.svg")
                                                       : QStringLiteral("assets/images/applemusic/chevron_right.svg"),
                                                   QSize(chevron, chevron), devicePixelRatioF(), s.secondaryText));
        if (FocusFrame::shows(this)) {
            painter.setPen(QPen(s.focusRing, 1.5));
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Letting go outside the title cancels the tap. The tappable flag is not checked, because
        // _tapTitle() does nothing without a callback.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_section->_tapTitle();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (m_tappable && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
            m_section->_tapTitle();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    AppleMusicTitledSection *m_section;
    QFont m_font;
    QString m_text;
    bool m_tappable = false;
};

// Builds just the title. The state view arrives with setList(), which a derived section calls once
// its list exists.
AppleMusicTitledSection::AppleMusicTitledSection(const QString &title, int titlePixels, bool alwaysTappable, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_alwaysTappable(alwaysTappable)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_titleRow = new TitleRow(this, titlePixels);
    if (alwaysTappable)
        m_titleRow->setTappable(true);
    m_column->addWidget(m_titleRow);
}

// The state view must exist before retranslate(), which labels its retry button and shows a state.
// The section then starts out empty.
void AppleMusicTitledSection::setList(QWidget *list, StateViewLook look, int gap)
{
    m_column->setSpacing(gap);
    m_states = new StateView(std::move(look), list, StateView::Shown::empty, this);
    m_column->addWidget(m_states);
    retranslate();
    showItems(false, false, std::nullopt);
}

QWidget *AppleMusicTitledSection::titleRow() const { return m_titleRow; }

QString AppleMusicTitledSection::errorText() const { return m_error ? localizedUiText(this, userErrorText(*m_error)) : QString(); }

// The cast is unchecked, so the look given to setList() must make its retry button as a
// QPushButton.
QPushButton *AppleMusicTitledSection::retryButton() const { return static_cast<QPushButton *>(m_states->retryButton()); }

QString AppleMusicTitledSection::userErrorText(const QString &message)
{
    // The client's error carries the error's class name, the request path and the raw answer for
    // the log; a row shows only the section's words and the kind of failure.
    static const QRegularExpression kClassName(QStringLiteral("(Http|Format)Exception: "));
    // Takes "HttpException: 加载失败 (/v1/x) 响应={...}" down to "加载失败", together with the other
    // patterns. The dot also matches line breaks, so an answer of several lines goes as a whole.
    static const QRegularExpression kPathAndAnswer(QStringLiteral("\\s*\\(/[^)]*\\)\\s*响应=.*$"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression kAnswer(QStringLiteral("\\s*响应=.*$"), QRegularExpression::DotMatchesEverythingOption);
    QString text = message;
    text.remove(kClassName);
    // The path goes together with the answer, so this runs before the plain answer pattern. The
    // other way round, the answer would be gone and the path would no longer match.
    text.remove(kPathAndAnswer);
    text.remove(kAnswer);
    return text.trimmed();
}

// The order is the rule: items already there stay on screen during a reload or after a failed one,
// and a running load hides an earlier error.
AppleMusicTitledSection::Content AppleMusicTitledSection::contentFor(bool hasItems, bool isLoading, bool hasError)
{
    if (hasItems)
        return Content::cards;
    if (isLoading)
        return Content::spinner;
    if (hasError)
        return Content::error;
    return Content::empty;
}

void AppleMusicTitledSection::showItems(bool hasItems, bool isLoading, const std::optional<QString> &errorMessage)
{
    // The error is stored before the state is chosen, because showState() reads it. Content::error
    // is picked just when it holds a value, which makes the dereference there valid.
    m_error = errorMessage;
    m_content = contentFor(hasItems, isLoading, errorMessage.has_value());
    if (m_content == Content::cards)
        attachProvider();
    showState();
}

void AppleMusicTitledSection::showState()
{
    switch (m_content) {
    case Content::spinner:
        m_states->showSpinner();
        break;
    case Content::error:
        m_states->showError(userErrorText(*m_error));
        break;
    case Content::empty:
        m_states->showEmpty(QStringLiteral("暂无内容"));
        break;
    case Content::cards:
        m_states->showContent();
        break;
    }
}

void AppleMusicTitledSection::setOnRetry(std::function<void()> onRetry)
{
    // The button is set before the move, since the function's content is unspecified afterwards.
    // Without a callback the retry stays visible but disabled.
    retryButton()->setEnabled(bool(onRetry));
    m_states->setOnRetry(std::move(onRetry));
}

void AppleMusicTitledSection::setOnTitleTap(std::function<void()> onTap)
{
    m_onTitleTap = std::move(onTap);
    // The member is tested, as the parameter has been moved from. A title made always tappable
    // keeps its cursor and focus even without a callback.
    if (!m_alwaysTappable)
        m_titleRow->setTappable(bool(m_onTitleTap));
}

void AppleMusicTitledSection::_tapTitle()
{
    if (m_onTitleTap)
        m_onTitleTap();
}

AppleMusicPlaybackStateProvider *AppleMusicTitledSection::scopeProvider() const
{
    AppleMusicPlaybackScope *scope = AppleMusicPlaybackScope::of(this);
    // Null when no scope is found; the model accepts that and shows no playing or busy marks.
    return scope ? scope->provider() : nullptr;
}

// Sets the texts anew from their untranslated sources. showState() runs last so that an error or
// empty text is passed on again too.
void AppleMusicTitledSection::retranslate()
{
    m_titleRow->setText(localizedUiText(this, m_title));
    retryButton()->setText(localizedUiText(this, QStringLiteral("重试")));
    showState();
}

void AppleMusicTitledSection::showEvent(QShowEvent *event)
{
    // Items may be set before the section is placed in a page, where no scope can be found, so the
    // lookup is tried again when it is shown.
    if (m_content == Content::cards)
        attachProvider();
    QWidget::showEvent(event);
}

void AppleMusicTitledSection::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Section

AppleMusicModuleSection::AppleMusicModuleSection(const QString &title, Options options, QWidget *parent)
    : AppleMusicTitledSection(title, options.titlePixelSize, false, parent)
    , m_options(options)
{
    m_row = new AppleMusicCardRow(this);
    m_model = new AppleMusicCardModel(this);
    m_row->setModel(m_model);
    m_row->setItemDelegate(AppleMusicCards::makeDelegate(options.cardWidth, options.cardHeight, options.circularArtwork, m_row));
    // The row and its state pages share one height, so going from spinner to cards does not shift
    // what lies below.
    m_row->setFixedHeight(contentHeight());
    connect(m_row, &AppleMusicCardRow::cardActivated, this, &AppleMusicModuleSection::_tapCard);
    setList(m_row, sectionStateLook(contentHeight()), 14);
    // Needs the state view made by setList(). The retry stays disabled until setOnRetry() brings a
    // callback.
    retryButton()->setEnabled(false);
}

void AppleMusicModuleSection::setState(const QList<AppleMusicItem> &items, bool isLoading, const std::optional<QString> &errorMessage)
{
    // An unchanged list is not set again, because the reset would lose the view's current card.
    if (m_model->items() != items)
        m_model->setItems(items);
    showItems(!items.isEmpty(), isLoading, errorMessage);
}

void AppleMusicModuleSection::setOnItemTap(std::function<void(const AppleMusicItem &)> onItemTap) { m_onItemTap = std::move(onItemTap); }

void AppleMusicModuleSection::_tapCard(int row)
{
    if (row < 0 || row >= m_model->items().size())
        return;
    // This check covers the keyboard too, whose activation does not look at the item's flags.
    if (m_model->visualState(row) == AppleMusicVisualPlaybackState::unplayable || !m_onItemTap)
        return;
    // A copy is passed because the callback may load new items into this section, which would
    // leave a reference into the old list dangling.
    const AppleMusicItem item = m_model->itemAt(row);
    m_onItemTap(item);
}

void AppleMusicModuleSection::attachProvider()
{
    // A provider once found is kept. While none is found, the next call with cards searches again.
    if (!m_model->playbackProvider())
        m_model->setPlaybackProvider(scopeProvider());
}

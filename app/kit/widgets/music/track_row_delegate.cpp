/*
 * Paints the track rows of a list and turns mouse events on them into signals. Leading rows, and
 * rows that give no availability answer, are not tracks; sizing, painting and tapping all rest on
 * that test, and the signals carry row numbers counted without the leading rows. Flags choose
 * between three ways of taking taps, two of which remember the pressed index and part from press
 * to release. A separate fade object supplies the animated press amount that painting turns into
 * opacity and scale.
 */
#include "kit/widgets/music/track_row_delegate.h"

#include "kit/widgets/common/artwork_resolver.h"
#include "kit/widgets/music/track_list_model.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QWidget>

#include <cmath>

TrackRowPressFade::TrackRowPressFade(QObject *parent)
    : QObject(parent)
    , _releaseTimer(new QTimer(this))
    , m_animation(new QVariantAnimation(this))
{
    _releaseTimer->setSingleShot(true);
    connect(_releaseTimer, &QTimer::timeout, this, [this] { _setPressed(false); });
    m_animation->setDuration(kAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // Both ends start at 0, so the first press fades in from rest.
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(0.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, &TrackRowPressFade::changed);
}

TrackRowPressFade::~TrackRowPressFade() { _releaseTimer->stop(); }

void TrackRowPressFade::press(const QPersistentModelIndex &row)
{
    // A release still pending from the previous tap would otherwise end the new press early.
    _releaseTimer->stop();
    _pressedAt.emplace();
    _pressedAt->start();
    // Ending the old row's press first matters: _setPressed(true) returns at once while the flag
    // is set, and the new row would get no fade.
    if (m_row != row && m_isPressed)
        _setPressed(false);
    m_row = row;
    _setPressed(true);
}

// Keeps a quick tap visible: let go after 30 ms, the row stays pressed for another
// kMinimumPressedMs - 30. A press held longer than the minimum ends at once.
void TrackRowPressFade::release()
{
    const qint64 remaining = _pressedAt ? kMinimumPressedMs - _pressedAt->elapsed() : kMinimumPressedMs;
    _releaseTimer->stop();
    if (remaining > 0)
        _releaseTimer->start(int(remaining));
    else
        _setPressed(false);
}

void TrackRowPressFade::cancel()
{
    _releaseTimer->stop();
    _setPressed(false);
}

void TrackRowPressFade::_setPressed(bool pressed)
{
    if (m_isPressed == pressed)
        return;
    m_isPressed = pressed;
    // Read before the animation gets new ends, so a fade reversed midway carries on from where it
    // is: released at 0.6, it runs from 0.6 to 0 without a jump.
    const double from = m_animation->currentValue().toDouble();
    m_animation->stop();
    m_animation->setStartValue(from);
    m_animation->setEndValue(pressed ? 1.0 : 0.0);
    m_animation->start();
    Q_EMIT changed();
}

double TrackRowPressFade::amount(const QModelIndex &row) const
{
    // m_row outlives the release, so the fade-out is still drawn on the row that was pressed.
    if (!m_row.isValid() || m_row != row)
        return 0.0;
    // At rest the flag decides, giving exactly 0 or 1.
    if (m_animation->state() != QAbstractAnimation::Running)
        return m_isPressed ? 1.0 : 0.0;
    return m_animation->currentValue().toDouble();
}

// m_showsPress must read the member, since the painter argument has already been moved from.
TrackRowDelegate::TrackRowDelegate(TrackRowPainter painter, QObject *parent)
    : PaintedListDelegate(parent)
    , m_painter(std::move(painter))
    , m_showsPress(m_painter.style() == TrackRowPainter::Style::cover)
{
}

// Availability that is valid but false still means a track, one painted as a placeholder; only an
// invalid answer means some other row.
bool TrackRowDelegate::isTrack(const QModelIndex &index) const
{
    return index.row() >= m_leading.size() && index.data(TrackListModel::AvailabilityRole).isValid();
}

bool TrackRowDelegate::isHeader(const QModelIndex &index) const
{
    const std::optional<TrackRowLook> &look = m_painter.look();
    return look && !look->headerKind.isEmpty() && index.data(TrackListModel::KindRole).toString() == look->headerKind;
}

int TrackRowDelegate::trackRowOf(const QModelIndex &index) const
{
    // With two leading rows, view row 5 is track row 3, counted from 0.
    return isTrack(index) ? index.row() - int(m_leading.size()) : -1;
}

QSize TrackRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A positive hint width wins. kViewWidth takes the option's width even when it is 0, while any
    // other value falls back to 320 until the option has a width.
    const int width = m_hintWidth > 0 ? m_hintWidth
                      : m_hintWidth == kViewWidth ? option.rect.width()
                      : option.rect.width() > 0 ? option.rect.width()
                                                : 320;
    if (index.row() < m_leading.size())
        return QSize(width, m_leading.at(index.row()));
    if (!isTrack(index))
        return QSize(width, m_trailingHeight);
    // isHeader is true only when the painter has a look, so the look can be dereferenced here.
    if (isHeader(index))
        return QSize(width, m_painter.look()->headerHeight);
    return QSize(width, m_painter.rowHeight());
}

TrackRow TrackRowDelegate::rowAt(const QModelIndex &index, const QWidget *view, qreal devicePixelRatio, bool withCover)
{
    TrackRow row;
    row.title = index.data(TrackListModel::TitleRole).toString();
    row.subtitle = index.data(TrackListModel::SubtitleRole).toString();
    row.position = index.data(TrackListModel::PositionRole).toInt();
    row.badges = index.data(TrackListModel::QualityBadgesRole).toStringList();
    row.mark = TrackMark(index.data(TrackListModel::MarkRole).toInt());
    row.favorite = index.data(TrackListModel::FavoriteRole).toBool();
    const QVariant tag = index.data(TrackListModel::SourceTagRole);
    if (tag.isValid())
        row.sourceTag = tag.toString();
    // Only rows that show a cover ask for one: it may be a read from the device.
    const QVariant cover = withCover ? index.data(TrackListModel::CoverRole) : QVariant();
    if (cover.isValid()) {
        // The cover is requested in device pixels; a ratio of 0 or less counts as 1.
        const int px = int(std::lround(TrackRowPainter::kCover * (devicePixelRatio > 0 ? devicePixelRatio : 1.0)));
        row.cover = ArtworkResolver::imageFor(cover.value<QList<ArtworkResolver::Source>>(), QSize(px, px),
                                              const_cast<QWidget *>(view), {});
    }
    return row;
}

void TrackRowDelegate::paintRow(QPainter &painter, const RowPaintContext &context, const QModelIndex &index) const
{
    if (!isTrack(index)) {
        // Rows after the tracks go to the footer painter, if one is set; leading rows are left
        // unpainted here.
        if (m_footer && index.row() >= m_leading.size())
            m_footer(painter, context);
        return;
    }
    RowPaintContext c = context;
    // The view's pressed state is not enough: the row must also be the one on which the press was
    // noted.
    c.pressed = context.pressed && m_showsPress && m_pressed == index;
    if (!index.data(TrackListModel::AvailabilityRole).toBool()) {
        m_painter.paintPlaceholder(painter, c);
        return;
    }
    const bool service = m_painter.look().has_value();
    TrackRow row = rowAt(index, c.view, c.devicePixelRatio, m_painter.style() == TrackRowPainter::Style::cover && !service);
    row.showFavorite = m_showFavorite;
    if (service) {
        // A service paints its own covers from what the list names.
        row.coverSource = index.data(TrackListModel::CoverRole);
        row.showMore = m_showsMore;
        const QVariant actions = index.data(TrackListModel::ActionsRole);
        // A row that answers this role decides on its own heart, whatever the list's setting. Its
        // "more" needs both the list's setting and the row's consent.
        if (actions.isValid()) {
            row.showFavorite = actions.toBool();
            row.showMore = m_showsMore && actions.toBool();
        }
        if (m_painter.look()->layout == TrackRowLook::Layout::mixed)
            row.kind = index.data(TrackListModel::KindRole).toString();
        if (m_painter.look()->layout == TrackRowLook::Layout::tile) {
            // Only the tile rows show these: the other lists do not pay for them.
            row.duration = index.data(TrackListModel::DurationRole).toString();
            row.kind = index.data(TrackListModel::KindRole).toString();
            row.identity = index.data(TrackListModel::IdentityRole).toString();
        }
        const int side = m_painter.look()->cover;
        // The source is asked for device pixels: a side of 40 at ratio 2 requests 80 by 80.
        if (m_coverSource && side > 0)
            row.cover = m_coverSource(index, QSize(side, side) * c.devicePixelRatio);
    }
    const double pressed = m_pressFade ? m_pressFade->amount(index) : 0.0;
    if (pressed > 0) {
        // The amount blends from full opacity towards kPressedOpacity, and the scale likewise: 0
        // leaves the row as it is, 0.5 goes halfway, 1 all the way.
        painter.setOpacity(1.0 - (1.0 - TrackRowPressFade::kPressedOpacity) * pressed);
        const double scale = 1.0 - (1.0 - TrackRowPressFade::kPressedScale) * pressed;
        // Moving the origin to the row's centre and back makes the row shrink about its middle
        // instead of towards the view's corner.
        painter.translate(c.rect.center());
        painter.scale(scale, scale);
        painter.translate(-c.rect.center());
    }
    m_painter.paint(painter, c, row);
    // Drawn after the row, so the badge lies on top of the cover, and under the same press
    // transform.
    if (m_coverBadge)
        m_coverBadge(painter, TrackRowPainter::coverRect(c.rect, c.direction), c, trackRowOf(index));
    // Each paint of a busy row asks for the next one 40 ms later, which keeps its mark moving. The
    // chain ends once the row is no longer busy or no longer painted, and the view as context
    // drops the call if the view is destroyed.
    if (m_animatesBusy && row.mark == TrackMark::busy && c.view)
        QTimer::singleShot(40, const_cast<QWidget *>(c.view), qOverload<>(&QWidget::update));
}

bool TrackRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!m_takesTaps)
        return false;
    if (m_tapsSameRow)
        return sameRowTap(event, option, index);
    if (m_tapsOnRelease) {
        if (event->type() != QEvent::MouseButtonRelease || index.row() < m_leading.size())
            return false;
        // Leading rows were turned away above, so whatever is not a track here is the footer.
        if (!isTrack(index)) {
            Q_EMIT footerTapped();
            return true;
        }
        auto *mouse = static_cast<QMouseEvent *>(event);
        const int row = trackRowOf(index);
        const TrackRowPainter::Part part = m_painter.partAt(option.rect, option.direction, m_showFavorite, mouse->position().toPoint());
        // Only "more" is told apart in this mode: a left click on any other part, the heart
        // included, counts as a tap on the row, and a right click anywhere on it as "more".
        if (part == TrackRowPainter::Part::more || mouse->button() == Qt::RightButton)
            Q_EMIT moreTapped(row);
        else if (mouse->button() == Qt::LeftButton)
            Q_EMIT tapped(row);
        return true;
    }
    const int row = trackRowOf(index);
    // A disc's tracks are taken through the view's own activation.
    if (row < 0 || m_painter.style() == TrackRowPainter::Style::cdTrack)
        return false;
    const bool offersMore = m_painter.style() != TrackRowPainter::Style::history;
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_pressed = index;
        m_pressedPart = m_painter.partAt(option.rect, option.direction, m_showFavorite, mouse->position().toPoint());
        // A right press acts at once, without waiting for the release, so the noted press is
        // dropped again.
        if (mouse->button() == Qt::RightButton && offersMore) {
            m_pressed = QPersistentModelIndex();
            Q_EMIT moreTapped(row);
            return true;
        }
        // The press is only noted, not consumed, so the view can still handle it.
        return false;
    }
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const TrackRowPainter::Part part = m_painter.partAt(option.rect, option.direction, m_showFavorite, mouse->position().toPoint());
    // Compared before m_pressed is cleared. Where presses are shown, a tap must end on the row and
    // part where it began: pressing the heart and letting go over "more" does nothing. Other
    // styles go by the release alone.
    const bool samePress = m_pressed == index && part == m_pressedPart;
    m_pressed = QPersistentModelIndex();
    if (mouse->button() != Qt::LeftButton || part == TrackRowPainter::Part::none || (m_showsPress && !samePress))
        return false;
    switch (part) {
    case TrackRowPainter::Part::favorite:
        Q_EMIT favoriteTapped(row);
        break;
    case TrackRowPainter::Part::more:
        Q_EMIT moreTapped(row);
        break;
    case TrackRowPainter::Part::close:
        Q_EMIT closeTapped(row);
        break;
    case TrackRowPainter::Part::row:
    // This part has already returned above; it is listed only to complete the switch.
    case TrackRowPainter::Part::none:
        Q_EMIT tapped(row);
        break;
    }
    return true;
}

bool TrackRowDelegate::sameRowTap(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!isTrack(index) || isHeader(index))
        return false;
    // An empty kind marks a song; rows of other kinds get neither the press fade nor "more".
    const bool song = index.data(TrackListModel::KindRole).toString().isEmpty();
    const bool offersMore = song && index.data(TrackListModel::ActionsRole).toBool();
    if (event->type() == QEvent::MouseButtonPress) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        m_pressed = index;
        const bool onMore = offersMore && m_painter.partAt(option.rect, option.direction, false, pos) == TrackRowPainter::Part::more;
        // The part is settled at the press. The release only has to land in the same row, so a
        // press on "more" that slides onto the title still counts as "more".
        m_pressedPart = onMore ? TrackRowPainter::Part::more : TrackRowPainter::Part::row;
        if (song && !onMore && m_pressFade)
            m_pressFade->press(index);
        return false;
    }
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const bool same = m_pressed == index && option.rect.contains(mouse->position().toPoint()) && mouse->button() == Qt::LeftButton;
    const TrackRowPainter::Part part = m_pressedPart;
    m_pressed = QPersistentModelIndex();
    m_pressedPart = TrackRowPainter::Part::none;
    // This comes before the early return, or a press dragged off the row would leave it looking
    // pressed. A real tap keeps the minimum press time, while a dropped one starts fading out at
    // once.
    if (m_pressFade && m_pressFade->isPressed()) {
        if (same)
            m_pressFade->release();
        else
            m_pressFade->cancel();
    }
    if (!same)
        return false;
    if (part == TrackRowPainter::Part::more)
        Q_EMIT moreTapped(trackRowOf(index));
    else
        Q_EMIT tapped(trackRowOf(index));
    return true;
}

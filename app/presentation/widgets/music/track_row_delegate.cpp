/*
 * Sizes, paints and takes taps for a list that can hold leading rows, tracks and trailing rows,
 * told apart by isTrack() and the count of leading rows. Painting gathers the model's roles into a
 * TrackRow and leaves the drawing to TrackRowPainter. Tapping asks the same painter which part
 * lies under the pointer and turns it into a signal carrying the track row. Unless taps are taken
 * on release alone, editorEvent() records the pressed index and part; paintRow() reads the index
 * to show the press, and the release is compared with both.
 */
#include "presentation/widgets/music/track_row_delegate.h"

#include "presentation/widgets/common/artwork_resolver.h"
#include "presentation/widgets/music/track_list_model.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QWidget>

#include <cmath>

TrackRowDelegate::TrackRowDelegate(TrackRowPainter painter, QObject *parent)
    : PaintedListDelegate(parent)
    , m_painter(std::move(painter))
    , m_showsPress(m_painter.style() == TrackRowPainter::Style::cover)
{
}

// AvailabilityRole has three answers: invalid for a row that is no track, false for a track drawn
// as a placeholder, true for one drawn in full. A placeholder therefore has a track row and a
// track's height.
bool TrackRowDelegate::isTrack(const QModelIndex &index) const
{
    return index.row() >= m_leading.size() && index.data(TrackListModel::AvailabilityRole).isValid();
}

// Signals and the cover badge count tracks without the leading rows: with two leading rows, view
// row 5 is track 3. Rows that are no track give -1.
int TrackRowDelegate::trackRowOf(const QModelIndex &index) const
{
    return isTrack(index) ? index.row() - int(m_leading.size()) : -1;
}

QSize TrackRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A positive m_hintWidth wins. kViewWidth takes the option's width even when that is 0;
    // otherwise a width of 0 or less falls back to 320.
    const int width = m_hintWidth > 0 ? m_hintWidth
                      : m_hintWidth == kViewWidth ? option.rect.width()
                      : option.rect.width() > 0 ? option.rect.width()
                                                : 320;
    if (index.row() < m_leading.size())
        return QSize(width, m_leading.at(index.row()));
    if (!isTrack(index))
        return QSize(width, m_trailingHeight);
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
        const int px = int(std::lround(TrackRowPainter::kCover * (devicePixelRatio > 0 ? devicePixelRatio : 1.0)));
        row.cover = ArtworkResolver::imageFor(cover.value<QList<ArtworkResolver::Source>>(), QSize(px, px),
                                              const_cast<QWidget *>(view), {});
    }
    return row;
}

void TrackRowDelegate::paintRow(QPainter &painter, const RowPaintContext &context, const QModelIndex &index) const
{
    if (!isTrack(index)) {
        if (m_footer && index.row() >= m_leading.size())
            m_footer(painter, context);
        return;
    }
    RowPaintContext c = context;
    c.pressed = context.pressed && m_showsPress && m_pressed == index;
    if (!index.data(TrackListModel::AvailabilityRole).toBool()) {
        m_painter.paintPlaceholder(painter, c);
        return;
    }
    const bool service = m_painter.look().has_value();
    // With a service look rowAt() is told to leave the cover out, so ArtworkResolver is not asked.
    // The picture then comes from m_coverSource, sized in device pixels: a side of 50 at ratio 2
    // asks for 100 by 100.
    TrackRow row = rowAt(index, c.view, c.devicePixelRatio, m_painter.style() == TrackRowPainter::Style::cover && !service);
    row.showFavorite = m_showFavorite;
    if (service) {
        // A service paints its own covers from what the list names.
        row.coverSource = index.data(TrackListModel::CoverRole);
        row.showMore = m_showsMore;
        if (m_painter.look()->layout == TrackRowLook::Layout::tile) {
            // Only the tile rows show these: the other lists do not pay for them.
            row.duration = index.data(TrackListModel::DurationRole).toString();
            row.kind = index.data(TrackListModel::KindRole).toString();
            row.identity = index.data(TrackListModel::IdentityRole).toString();
        }
        const int side = m_painter.look()->cover;
        if (m_coverSource && side > 0)
            row.cover = m_coverSource(index, QSize(side, side) * c.devicePixelRatio);
    }
    m_painter.paint(painter, c, row);
    if (m_coverBadge)
        m_coverBadge(painter, TrackRowPainter::coverRect(c.rect, c.direction), c, trackRowOf(index));
    // Painting a busy row asks for another repaint 40 ms later, which keeps the row animated at up
    // to 25 frames a second. The chain ends once the row is no longer painted as busy, and the
    // view being the timer's receiver cancels it if the view is destroyed.
    if (m_animatesBusy && row.mark == TrackMark::busy && c.view)
        QTimer::singleShot(40, const_cast<QWidget *>(c.view), qOverload<>(&QWidget::update));
}

bool TrackRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!m_takesTaps)
        return false;
    if (m_tapsOnRelease) {
        // In this mode the release alone counts and no press is recorded. A trailing row reports
        // footerTapped; on a track, a left release on any part other than more counts as a tap on
        // the row.
        if (event->type() != QEvent::MouseButtonRelease || index.row() < m_leading.size())
            return false;
        if (!isTrack(index)) {
            Q_EMIT footerTapped();
            return true;
        }
        auto *mouse = static_cast<QMouseEvent *>(event);
        const int row = trackRowOf(index);
        const TrackRowPainter::Part part = m_painter.partAt(option.rect, option.direction, m_showFavorite, mouse->position().toPoint());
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
        // A right press asks for the menu at once and forgets the press; its release is refused
        // further down because it is not the left button.
        if (mouse->button() == Qt::RightButton && offersMore) {
            m_pressed = QPersistentModelIndex();
            Q_EMIT moreTapped(row);
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const TrackRowPainter::Part part = m_painter.partAt(option.rect, option.direction, m_showFavorite, mouse->position().toPoint());
    // The comparison has to come before m_pressed is cleared, and the clearing before the return,
    // so that a refused release leaves no press behind. Only with m_showsPress must press and
    // release hit the same part of the same row.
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
    case TrackRowPainter::Part::none:
        Q_EMIT tapped(row);
        break;
    }
    return true;
}

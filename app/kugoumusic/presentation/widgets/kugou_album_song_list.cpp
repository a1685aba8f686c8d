#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"

#include "kugoumusic/presentation/widgets/kugou_cover_loader.h"
#include "kugoumusic/presentation/widgets/kugou_music_generated_cover.h"
#include "kugoumusic/presentation/widgets/kugou_music_quality_icon.h"
#include "kugoumusic/presentation/widgets/kugou_playing_cover_overlay.h"
#include "kugoumusic/presentation/widgets/kugou_playing_eq_indicator.h"
#include "kugoumusic/presentation/widgets/kugou_style.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/playing_marks.h"
#include "kit/widgets/music/track_row_delegate.h"
#include "kit/widgets/music/track_row_painter.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

KugouCoverLoader &rowCovers(QWidget *owner)
{
    static QHash<QWidget *, KugouCoverLoader *> loaders;
    auto it = loaders.find(owner);
    if (it == loaders.end()) {
        it = loaders.insert(owner, new KugouCoverLoader(owner));
        QObject::connect(owner, &QObject::destroyed, [owner] { delete loaders.take(owner); });
    }
    return **it;
}

// The generated cover (or the picture once it came) of a playlist row; an album's row shows its
// disc peeking out from behind the cover.
int paintRowCover(QPainter &p, const QRectF &cover, const TrackRow &track, const RowPaintContext &c)
{
    const auto row = track.coverSource.value<KugouSongRowsModel::Row>();
    const bool rtl = c.direction == Qt::RightToLeft;
    if (row.coverStack) {
        // The small disc peeks out from behind the cover on its trailing side.
        const QPointF centre(cover.center().x() + (rtl ? -16 : 16), cover.center().y());
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF2C2C33));
        p.drawEllipse(centre, 22, 22);
        p.setPen(QPen(QColor(255, 255, 255, 48), 1));
        p.setBrush(Qt::NoBrush);
        for (double radius : {18.0, 14.0, 10.0})
            p.drawEllipse(centre, radius, radius);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(KugouColors::gold));
        p.drawEllipse(centre, 4, 4);
        p.restore();
    }
    KugouCoverSpec spec;
    spec.title = row.title;
    spec.label = row.coverLabel;
    spec.imageSource = row.coverUrl;
    spec.radius = 8;
    spec.labelInset = 4;
    spec.disc = !row.coverStack;
    auto *owner = const_cast<QWidget *>(c.view);
    const QImage picture = owner ? rowCovers(owner).image(row.coverUrl, QSize(48, 48)) : QImage();
    KugouMusicGeneratedCover::paint(p, cover, spec, picture, c.devicePixelRatio);
    return row.coverStack ? 76 : 60;
}

// A search result's cover: round for a singer, veiled while its song prepares.
int paintResultCover(QPainter &p, const QRectF &cover, const TrackRow &track, const RowPaintContext &c)
{
    const auto row = track.coverSource.value<KugouSongRowsModel::Row>();
    auto *owner = const_cast<QWidget *>(c.view);
    const QImage picture = owner ? rowCovers(owner).image(row.coverUrl, cover.size().toSize()) : QImage();
    p.save();
    if (row.round) {
        QPainterPath clip;
        clip.addEllipse(cover);
        p.setClipPath(clip);
    }
    KugouCoverSpec spec;
    spec.title = row.title;
    spec.imageSource = row.coverUrl;
    spec.startColor = row.coverStart;
    spec.endColor = KugouColors::fallbackLow;
    spec.radius = row.round ? 24 : 8;
    spec.disc = !row.round;
    KugouMusicGeneratedCover::paint(p, cover, spec, picture, c.devicePixelRatio);
    if (track.mark == TrackMark::busy) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(KugouColors::scrim));
        p.drawRoundedRect(cover, spec.radius, spec.radius);
    }
    p.restore();
    return 8 + 60;
}

TrackRowPainter resultPainter()
{
    TrackRowLook look;
    look.layout = TrackRowLook::Layout::result;
    look.height = KugouSongRowsView::rowHeight(KugouSongRowsView::Style::result);
    look.title = QColor(Qt::white);
    look.activeTitle = QColor::fromRgba(0xFFFFD2A6);
    look.busyTitle = QColor::fromRgba(KugouColors::gold);
    look.subtitle = QColor::fromRgba(KugouColors::grey);
    look.hover = QColor(255, 255, 255, 16);
    look.dots = look.subtitle;
    look.paintCover = paintResultCover;
    look.badgeWidth = [](const QString &label) {
        return resolveKugouQualityIconAsset(label) ? KugouMusicQualityIcon::badgeWidth(label, 14) : 0.0;
    };
    look.paintBadge = &KugouMusicQualityIcon::paintBadge;
    return TrackRowPainter(std::move(look));
}

TrackRowPainter rowPainter(KugouSongRowsView::Style style)
{
    if (style == KugouSongRowsView::Style::result)
        return resultPainter();
    TrackRowLook look;
    look.layout = TrackRowLook::Layout::list;
    look.height = KugouSongRowsView::rowHeight(style);
    look.numbered = style == KugouSongRowsView::Style::album;
    look.title = QColor(Qt::white);
    look.activeTitle = QColor::fromRgba(KugouColors::gold);
    look.subtitle = QColor::fromRgba(KugouColors::grey);
    // Wider than the row: the list's edges cut the rounding off.
    look.hover = QColor(255, 255, 255, 16);
    look.lightOutset = QMargins(8, 0, 8, 0);
    look.dots = QColor(255, 255, 255, 120);
    look.litDots = QColor(Qt::white);
    look.unknownSubtitle = QStringLiteral("未知歌手");
    if (!look.numbered)
        look.paintCover = paintRowCover;
    look.badgeWidth = [](const QString &label) { return KugouMusicQualityIcon::badgeWidth(label, 14); };
    look.paintBadge = &KugouMusicQualityIcon::paintBadge;
    return TrackRowPainter(std::move(look));
}

} // namespace

// The model

KugouSongRowsModel::KugouSongRowsModel(QObject *parent)
    : TrackListModel(parent)
{
}

int KugouSongRowsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant KugouSongRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case TitleRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    case CoverRole:
        return QVariant::fromValue(row);
    case QualityBadgesRole:
        return row.qualityLabel.isEmpty() ? QStringList() : QStringList{row.qualityLabel};
    case MarkRole:
        return int(markAt(index.row()));
    case AvailabilityRole:
        return true;
    case PositionRole:
        return index.row() + 1;
    default:
        return {};
    }
}

void KugouSongRowsModel::setRows(const QList<Row> &rows)
{
    beginResetModel();
    m_rows = rows;
    m_marks.clear();
    endResetModel();
}

bool KugouSongRowsModel::refreshMarks()
{
    QHash<int, TrackMark> now;
    for (int i = 0; i < m_rows.size(); ++i) {
        const TrackMark mark = m_marker ? m_marker(i) : m_matcher && m_matcher(i) ? TrackMark::playing : TrackMark::none;
        if (mark != TrackMark::none)
            now.insert(i, mark);
    }
    if (now == m_marks)
        return false;
    const QHash<int, TrackMark> before = std::exchange(m_marks, now);
    QSet<int> touched;
    for (auto it = before.begin(); it != before.end(); ++it)
        touched.insert(it.key());
    for (auto it = now.begin(); it != now.end(); ++it)
        touched.insert(it.key());
    for (int i : std::as_const(touched))
        if (before.value(i, TrackMark::none) != now.value(i, TrackMark::none))
            Q_EMIT dataChanged(index(i), index(i), {MarkRole});
    return true;
}

QSet<int> KugouSongRowsModel::playingRows() const
{
    QSet<int> rows;
    for (auto it = m_marks.begin(); it != m_marks.end(); ++it)
        if (it.value() == TrackMark::playing)
            rows.insert(it.key());
    return rows;
}

QList<int> KugouSongRowsModel::markedRows() const
{
    QList<int> rows = m_marks.keys();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The view

KugouSongRowsView::KugouSongRowsView(Style style, QWidget *parent)
    : PaintedRows(parent)
    , m_style(style)
    , m_model(new KugouSongRowsModel(this))
    , m_delegate(new TrackRowDelegate(rowPainter(style), this))
{
    setObjectName(style == Style::album      ? QStringLiteral("kugou-album-rows")
                  : style == Style::result ? QStringLiteral("kugou-search-results-rows")
                                           : QStringLiteral("kugou-playlist-rows"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_taps.focus = true;
    m_taps.menuAtFocus = false;
    m_taps.handOnRows = true;
    m_taps.tips = false;
    if (style == Style::album) {
        m_mark = new KugouPlayingEqIndicator(18, this);
    } else if (style == Style::playlist) {
        m_mark = new KugouPlayingCoverOverlay(20, this);
    }
    if (m_mark) {
        m_mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_mark->hide();
    }
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &first, const QModelIndex &last) {
        for (int i = first.row(); i <= last.row(); ++i)
            update(rowRect(i));
    });
}

void KugouSongRowsView::setRows(const QList<Row> &rows)
{
    m_model->setRows(rows);
    if (m_focused >= m_model->rowCount())
        m_focused = -1;
    setFixedHeight(qMax(0, int(rows.size()) * (rowHeight(m_style) + spacing(m_style)) - (rows.isEmpty() ? 0 : spacing(m_style))));
    // New rows start with no marks, so "nothing changed" may still leave the last mark where the
    // playing row was: it is placed from the new rows either way.
    m_model->refreshMarks();
    placeMark();
    update();
}

void KugouSongRowsView::setShowsMore(bool shows)
{
    m_taps.more = shows;
    m_delegate->setShowsMore(shows);
    update();
}

QRect KugouSongRowsView::rowRect(int index) const
{
    return QRect(0, index * (rowHeight(m_style) + spacing(m_style)), width(), rowHeight(m_style));
}

QRect KugouSongRowsView::moreRect(int index) const
{
    return m_delegate->painter().lookMoreRect(rowRect(index), layoutDirection());
}

void KugouSongRowsView::refreshPlaying()
{
    if (m_model->refreshMarks())
        placeMark();
}

void KugouSongRowsView::placeMark()
{
    if (m_style == Style::result) {
        // The bars over a playing row's cover, the gold ring over a preparing one's.
        qDeleteAll(m_resultMarks);
        m_resultMarks.clear();
        for (int row : m_model->markedRows()) {
            QWidget *mark;
            if (m_model->markAt(row) == TrackMark::playing) {
                mark = new KugouPlayingCoverOverlay(20, this);
            } else {
                mark = new PreparingRingIndicator(QColor::fromRgba(KugouColors::gold), this);
                mark->setFixedSize(24, 24);
            }
            mark->setProperty("row", row);
            mark->setAttribute(Qt::WA_TransparentForMouseEvents);
            mark->show();
            m_resultMarks.append(mark);
        }
        placeResultMarks();
        return;
    }
    const QSet<int> playing = m_model->playingRows();
    if (playing.isEmpty()) {
        m_mark->hide();
        return;
    }
    const int row = *std::min_element(playing.begin(), playing.end());
    const QRect r = rowRect(row);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (m_style == Style::album) {
        const QRect lead(rtl ? r.right() - 35 : r.left() + 4, r.top() + (r.height() - 18) / 2, 18, 18);
        m_mark->setGeometry(lead);
    } else {
        const QRect cover(rtl ? r.right() - 48 : r.left(), r.top() + (r.height() - 48) / 2, 48, 48);
        m_mark->setGeometry(cover);
    }
    m_mark->show();
    m_mark->raise();
}

void KugouSongRowsView::placeResultMarks()
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (QWidget *mark : std::as_const(m_resultMarks)) {
        const QRect r = rowRect(mark->property("row").toInt());
        const QRect cover(rtl ? r.width() - 56 : 8, r.top() + 8, 48, 48);
        if (qobject_cast<KugouPlayingCoverOverlay *>(mark))
            mark->setGeometry(cover);
        else
            mark->move(cover.center() - QPoint(11, 11));
    }
}

void KugouSongRowsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The marks of a result list follow its width (the trailing covers of a right-to-left one).
    if (m_style == Style::result)
        placeResultMarks();
}

QSize KugouSongRowsView::sizeHint() const { return QSize(370, height()); }

int KugouSongRowsView::rowAt(const QPoint &pos) const
{
    const int pitch = rowHeight(m_style) + spacing(m_style);
    if (pos.y() < 0)
        return -1;
    const int index = pos.y() / pitch;
    if (index >= m_model->rowCount() || pos.y() - index * pitch >= rowHeight(m_style))
        return -1;
    return index;
}

void KugouSongRowsView::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const int pitch = rowHeight(m_style) + spacing(m_style);
    const int first = qMax(0, event->rect().top() / pitch);
    const int last = qMin(m_model->rowCount() - 1, event->rect().bottom() / pitch);
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.widget = this;
    const QStyle::State base = option.state & ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    for (int i = first; i <= last; ++i) {
        option.rect = rowRect(i);
        option.state = base;
        if (i == m_hovered)
            option.state |= QStyle::State_MouseOver;
        if (i == m_focused && hasFocus())
            option.state |= QStyle::State_HasFocus;
        m_delegate->paint(&p, option, m_model->index(i));
    }
}

void KugouSongRowsView::keyPressEvent(QKeyEvent *event)
{
    const int count = m_model->rowCount();
    if (count == 0)
        return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Down:
        setFocusedRow(qMin(count - 1, m_focused + 1));
        return;
    case Qt::Key_Up:
        setFocusedRow(qMax(0, m_focused - 1));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_focused >= 0)
            Q_EMIT tapped(m_focused);
        return;
    case Qt::Key_Delete:
        if (m_focused >= 0)
            Q_EMIT deleteRequested(m_focused);
        return;
    case Qt::Key_Menu:
        if (m_focused >= 0 && m_taps.more)
            Q_EMIT moreRequested(m_focused);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"

#include "kugoumusic/presentation/widgets/kugou_music_widgets.h"
#include "presentation/widgets/common/focus_frame.h"
#include "presentation/widgets/common/ui_text.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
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

void paintMoreDots(QPainter &p, const QRectF &r, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const QPointF c = r.center();
    for (int i = -1; i <= 1; ++i)
        p.drawEllipse(QPointF(c.x(), c.y() + i * 6), 1.8, 1.8);
}

} // namespace

KugouSongRowsView::KugouSongRowsView(Style style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
{
    setObjectName(style == Style::album ? QStringLiteral("kugou-album-rows") : QStringLiteral("kugou-playlist-rows"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (style == Style::album) {
        m_mark = new KugouPlayingEqIndicator(18, this);
    } else {
        m_mark = new KugouPlayingCoverOverlay(20, this);
    }
    m_mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_mark->hide();
}

QString KugouSongRowsView::positionText(int index) { return QString::number(index + 1).rightJustified(2, QLatin1Char('0')); }

void KugouSongRowsView::setRows(const QList<Row> &rows)
{
    m_rows = rows;
    if (m_focus >= m_rows.size())
        m_focus = -1;
    setFixedHeight(qMax(0, int(m_rows.size()) * (rowHeight(m_style) + kSpacing) - (m_rows.isEmpty() ? 0 : kSpacing)));
    m_playing.clear();
    refreshPlaying();
    update();
}

QRect KugouSongRowsView::rowRect(int index) const
{
    return QRect(0, index * (rowHeight(m_style) + kSpacing), width(), rowHeight(m_style));
}

QRect KugouSongRowsView::moreRect(int index) const
{
    const QRect r = rowRect(index);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    return QRect(rtl ? r.left() : r.right() - 39, r.top() + (r.height() - 40) / 2, 40, 40);
}

void KugouSongRowsView::refreshPlaying()
{
    QSet<int> now;
    if (m_matcher)
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_matcher(i))
                now.insert(i);
    if (now == m_playing)
        return;
    for (int i : std::as_const(m_playing))
        if (!now.contains(i))
            update(rowRect(i));
    for (int i : std::as_const(now))
        if (!m_playing.contains(i))
            update(rowRect(i));
    m_playing = now;
    placeMark();
}

void KugouSongRowsView::placeMark()
{
    if (m_playing.isEmpty()) {
        m_mark->hide();
        return;
    }
    const int row = *std::min_element(m_playing.begin(), m_playing.end());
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

void KugouSongRowsView::setFocusedRow(int index)
{
    if (index == m_focus)
        return;
    if (m_focus >= 0)
        update(rowRect(m_focus));
    m_focus = index;
    if (m_focus >= 0)
        update(rowRect(m_focus));
}

QSize KugouSongRowsView::sizeHint() const { return QSize(370, height()); }

int KugouSongRowsView::rowAt(const QPoint &pos) const
{
    const int pitch = rowHeight(m_style) + kSpacing;
    if (pos.y() < 0)
        return -1;
    const int index = pos.y() / pitch;
    if (index >= m_rows.size() || pos.y() - index * pitch >= rowHeight(m_style))
        return -1;
    return index;
}

void KugouSongRowsView::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int pitch = rowHeight(m_style) + kSpacing;
    const int first = qMax(0, event->rect().top() / pitch);
    const int last = qMin(int(m_rows.size()) - 1, event->rect().bottom() / pitch);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QColor gold = QColor::fromRgba(KugouColors::gold);
    const QColor grey = QColor::fromRgba(KugouColors::grey);
    QFont titleFont = font();
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::Medium);
    QFont subFont = font();
    subFont.setPixelSize(12);
    QFont numberFont = font();
    numberFont.setPixelSize(15);
    numberFont.setWeight(QFont::DemiBold);
    for (int i = first; i <= last; ++i) {
        const Row &row = m_rows.at(i);
        const QRect r = rowRect(i);
        const bool playing = m_playing.contains(i);
        const bool lit = i == m_hover || (i == m_focus && FocusFrame::shows(this));
        if (lit) {
            QPainterPath bg;
            bg.addRoundedRect(QRectF(r).adjusted(-8, 0, 8, 0), 10, 10);
            p.fillPath(bg, QColor(255, 255, 255, 16));
        }
        int leadWidth;
        if (m_style == Style::album) {
            leadWidth = 40;
            if (!playing) {
                p.setFont(numberFont);
                p.setPen(grey);
                const QRect lead(rtl ? r.right() - leadWidth : r.left(), r.top(), leadWidth, r.height());
                p.drawText(lead, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), positionText(i));
            }
        } else {
            leadWidth = row.coverStack ? 76 : 60;
            const QRectF cover(rtl ? r.right() - 48 : r.left(), r.top() + (r.height() - 48) / 2.0, 48, 48);
            if (row.coverStack) {
                // The small disc peeks out from behind the cover on its trailing side.
                const QPointF c(cover.center().x() + (rtl ? -16 : 16), cover.center().y());
                p.save();
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0xFF2C2C33));
                p.drawEllipse(c, 22, 22);
                p.setPen(QPen(QColor(255, 255, 255, 48), 1));
                p.setBrush(Qt::NoBrush);
                for (double radius : {18.0, 14.0, 10.0})
                    p.drawEllipse(c, radius, radius);
                p.setPen(Qt::NoPen);
                p.setBrush(QColor::fromRgba(KugouColors::gold));
                p.drawEllipse(c, 4, 4);
                p.restore();
            }
            KugouCoverSpec spec;
            spec.title = row.title;
            spec.label = row.coverLabel;
            spec.imageSource = row.coverUrl;
            spec.radius = 8;
            spec.labelInset = 4;
            spec.disc = !row.coverStack;
            KugouMusicGeneratedCover::paint(p, cover, spec, rowCovers(this).image(row.coverUrl, QSize(48, 48)), devicePixelRatioF());
        }
        const int moreSpace = 44;
        QRect text = rtl ? QRect(r.left() + moreSpace, r.top(), r.width() - leadWidth - moreSpace, r.height())
                         : QRect(r.left() + leadWidth, r.top(), r.width() - leadWidth - moreSpace, r.height());
        p.setFont(titleFont);
        p.setPen(playing ? gold : QColor(Qt::white));
        const QString title = row.title.trimmed().isEmpty() ? QStringLiteral("-") : row.title;
        const QRect titleRect(text.left(), r.top() + r.height() / 2 - 21, text.width(), 22);
        p.drawText(titleRect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                   QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, text.width()));
        int subLeft = text.left();
        int subWidth = text.width();
        const QRect subLine(text.left(), r.top() + r.height() / 2 + 2, text.width(), 18);
        if (!row.qualityLabel.isEmpty()) {
            const double bw = KugouMusicQualityIcon::badgeWidth(row.qualityLabel, 14);
            if (bw > 0) {
                const QRectF badge(rtl ? subLine.right() - bw : subLine.left(), subLine.top() + 2, bw, 14);
                KugouMusicQualityIcon::paintBadge(p, badge, row.qualityLabel);
                if (!rtl)
                    subLeft += int(bw) + 6;
                subWidth -= int(bw) + 6;
            }
        }
        p.setFont(subFont);
        p.setPen(grey);
        const QString subtitle = row.subtitle.trimmed().isEmpty() ? localizedUiText(this, QStringLiteral("未知歌手")) : row.subtitle;
        p.drawText(QRect(subLeft, subLine.top(), subWidth, subLine.height()), Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                   QFontMetrics(subFont).elidedText(subtitle, Qt::ElideRight, subWidth));
        if (m_showsMore)
            paintMoreDots(p, moreRect(i), lit ? QColor(Qt::white) : QColor(255, 255, 255, 120));
    }
}

void KugouSongRowsView::mouseMoveEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    if (row != m_hover) {
        if (m_hover >= 0)
            update(rowRect(m_hover));
        m_hover = row;
        if (m_hover >= 0)
            update(rowRect(m_hover));
        setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    QWidget::mouseMoveEvent(event);
}

void KugouSongRowsView::leaveEvent(QEvent *event)
{
    if (m_hover >= 0)
        update(rowRect(m_hover));
    m_hover = -1;
    QWidget::leaveEvent(event);
}

void KugouSongRowsView::focusOutEvent(QFocusEvent *event)
{
    if (m_focus >= 0)
        update(rowRect(m_focus));
    QWidget::focusOutEvent(event);
}

void KugouSongRowsView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos);
    if (row < 0 || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    setFocusedRow(row);
    if (m_showsMore && moreRect(row).contains(pos))
        Q_EMIT moreRequested(row);
    else
        Q_EMIT tapped(row);
}

void KugouSongRowsView::contextMenuEvent(QContextMenuEvent *event)
{
    const int row = rowAt(event->pos());
    if (row < 0 || !m_showsMore)
        return;
    setFocusedRow(row);
    Q_EMIT moreRequested(row);
}

void KugouSongRowsView::keyPressEvent(QKeyEvent *event)
{
    if (m_rows.isEmpty())
        return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Down:
        setFocusedRow(qMin(int(m_rows.size()) - 1, m_focus + 1));
        return;
    case Qt::Key_Up:
        setFocusedRow(qMax(0, m_focus - 1));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_focus >= 0)
            Q_EMIT tapped(m_focus);
        return;
    case Qt::Key_Delete:
        if (m_focus >= 0)
            Q_EMIT deleteRequested(m_focus);
        return;
    case Qt::Key_Menu:
        if (m_focus >= 0 && m_showsMore)
            Q_EMIT moreRequested(m_focus);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

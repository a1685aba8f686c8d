/*
 * Shows lyric lines in a scrolling list that can hold any line at its centre and fades the
 * highlight from one line to the next. The model puts an empty row before and after the lines, and
 * the view sizes these spacers so that the first and last lines can reach the middle. The view
 * holds the scale, palette and highlight progress, which the delegate reads back for each row.
 * Painting goes through an offscreen layer so that the top and bottom edges can fade. Mouse and
 * wheel input moves the scroll bar and reports to the owner through optional callbacks.
 */
#include "screens/lyrics/lyrics_list.h"
#include "kit/theme/pixel_font.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

// ---- Model.

void LyricsListModel::setLines(const QList<LyricLine> &lines)
{
    beginResetModel();
    m_lines = lines;
    endResetModel();
}

int LyricsListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || m_lines.isEmpty())
        return 0;
    return int(m_lines.size()) + 2;
}

QVariant LyricsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Row 0 becomes -1 and the last row becomes the line count; both fall outside the list and are
    // answered as spacers.
    const int line = index.row() - 1;
    const bool spacer = line < 0 || line >= m_lines.size();
    switch (role) {
    case SpacerRole: return spacer;
    case LineIndexRole: return spacer ? -1 : line;
    case Qt::DisplayRole: return spacer ? QString() : m_lines.at(line).text;
    default: return {};
    }
}

// ---- Delegate.

LyricsLineDelegate::LyricsLineDelegate(LyricsListView *view)
    : PaintedListDelegate(view)
    , m_view(view)
{
}

QSize LyricsLineDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const bool spacer = index.data(LyricsListModel::SpacerRole).toBool();
    const double h = spacer ? m_view->spacerHeight() : m_view->lineHeight();
    // Row heights are whole pixels, so a fractional line height is rounded for each row.
    return QSize(m_view->viewport()->width(), std::max(0, int(std::lround(h))));
}

void LyricsLineDelegate::paintRow(QPainter &painter, const RowPaintContext &c, const QModelIndex &index) const
{
    const int line = index.data(LyricsListModel::LineIndexRole).toInt();
    if (line < 0)
        return;
    const double t = m_view->highlightProgress(line);
    const double scale = m_view->scale();
    const PlayerPalette &palette = m_view->playerPalette();
    // The size grows from 16 to 19 px with the highlight, and the weight switches at the halfway
    // point. At scale 1 and t = 0.5 this is 17.5, rounded to 18 and bold.
    QFont font = pixelFont(m_view->font(), std::max(1, int(std::lround((16 + 3 * t) * scale))), t >= 0.5 ? QFont::Bold : QFont::Normal);
    const QColor from = palette.normalLineText, to = palette.highlightedText;
    const QColor color = QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
                                          from.blueF() + (to.blueF() - from.blueF()) * t,
                                          from.alphaF() + (to.alphaF() - from.alphaF()) * t);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(font);
    painter.setPen(color);
    const QRect r = c.rect.adjusted(int(24 * scale), 0, -int(24 * scale), 0);
    const QFontMetrics fm(font);
    // At most two lines, the second one cut with an ellipsis.
    QString text = index.data(Qt::DisplayRole).toString();
    const bool wide = fm.horizontalAdvance(text) > r.width();
    if (!wide) {
        painter.drawText(r, Qt::AlignCenter, text);
        return;
    }
    // Measured with the current font, so a line can wrap while it is highlighted and fit on one
    // row when it is not.
    const QRect needed = fm.boundingRect(r, Qt::AlignCenter | Qt::TextWordWrap, text);
    if (needed.height() > 2 * fm.lineSpacing()) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        QTextLine first = layout.createLine();
        first.setLineWidth(r.width());
        // The layout tells how many characters the first row takes when wrapped at words. The text
        // is then rebuilt as that part, a forced break, and the rest elided to one row.
        const int cut = first.textLength();
        layout.endLayout();
        text = text.left(cut) + u'\n' + fm.elidedText(text.mid(cut).trimmed(), Qt::ElideRight, r.width());
    }
    painter.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, text);
}

// ---- View.

LyricsListView::LyricsListView(QWidget *parent)
    : QListView(parent)
    , m_model(new LyricsListModel(this))
    , m_styleAnimation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("lyrics-list"));
    setModel(m_model);
    setItemDelegate(new LyricsLineDelegate(this));
    setFrameShape(QFrame::NoFrame);
    // Scrolling by pixel makes the scroll bar value a pixel offset, which setOffset and dragging
    // depend on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(false);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    m_styleAnimation->setDuration(kStyleAnimationMs);
    m_styleAnimation->setStartValue(0.0);
    m_styleAnimation->setEndValue(1.0);
    connect(m_styleAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_styleProgress = v.toDouble();
        viewport()->update();
    });
}

// Lays the rows out again only for a new scale; the band width is used in painting alone and does
// not affect row sizes.
void LyricsListView::setMetrics(double scale, double bandWidth)
{
    const bool changed = !qFuzzyCompare(scale, m_scale);
    m_scale = scale;
    m_bandWidth = bandWidth;
    if (changed)
        doItemsLayout();
}

// With a viewport of 600 and lines of 60 this is 270, so at offset 0 the first line's centre lies
// at 300, the middle. It is 0 when a line is taller than the viewport.
double LyricsListView::spacerHeight() const { return std::max(0.0, (viewport()->height() - lineHeight()) / 2); }

void LyricsListView::setPalette(const PlayerPalette &palette)
{
    m_palette = palette;
    viewport()->update();
}

void LyricsListView::setHighlightedLine(int line)
{
    if (line == m_highlight)
        return;
    // The outgoing line starts its fade from full highlight. One that was less than half lit would
    // flare up first, so it is dropped and shown as normal at once.
    m_previousHighlight = m_styleProgress < 0.5 ? -1 : m_highlight;
    m_highlight = line;
    m_styleProgress = 0;
    m_styleAnimation->stop();
    m_styleAnimation->start();
    viewport()->update();
}

// The two lines mirror each other: at 0.3 the new one is 30 % lit and the old one 70 %. The test
// for line >= 0 keeps the "no line" value of -1 from matching.
double LyricsListView::highlightProgress(int line) const
{
    if (line == m_highlight && line >= 0)
        return m_styleProgress;
    if (line == m_previousHighlight && line >= 0)
        return 1 - m_styleProgress;
    return 0;
}

int LyricsListView::offset() const { return verticalScrollBar()->value(); }

int LyricsListView::maxOffset() const { return verticalScrollBar()->maximum(); }

void LyricsListView::setOffset(double offset)
{
    verticalScrollBar()->setValue(int(std::lround(std::clamp(offset, 0.0, double(maxOffset())))));
}

void LyricsListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Row widths and spacer heights both come from the viewport, so they have to be worked out
    // again after a resize.
    doItemsLayout();
}

void LyricsListView::paintEvent(QPaintEvent *)
{
    ++m_paints;
    QPainter out(viewport());
    const QRect area = viewport()->rect();
    if (m_model->lineCount() == 0)
        return;
    // The soft band behind the centre line.
    const double bandH = 2.5 * 19 * m_scale;
    const QRectF band((area.width() - m_bandWidth) / 2, (area.height() - bandH) / 2, m_bandWidth, bandH);
    QLinearGradient bandGradient(band.topLeft(), band.topRight());
    bandGradient.setColorAt(0, m_palette.bandEdge);
    bandGradient.setColorAt(0.5, m_palette.bandCentre);
    bandGradient.setColorAt(1, m_palette.bandEdge);
    out.fillRect(band, bandGradient);

    // The lines, painted into a layer that the edge mask then fades.
    const qreal dpr = devicePixelRatioF();
    // The layer is kept between paints and made anew only when the viewport's size in device
    // pixels changes.
    if (m_layer.size() != area.size() * dpr) {
        m_layer = QImage(area.size() * dpr, QImage::Format_ARGB32_Premultiplied);
        m_layer.setDevicePixelRatio(dpr);
    }
    QImage &layer = m_layer;
    layer.fill(Qt::transparent);
    {
        // This painter lives in its own block so that it has finished with the layer before the
        // layer is drawn to the viewport.
        QPainter p(&layer);
        p.setRenderHint(QPainter::TextAntialiasing);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        // Starts at the row under the top edge, so a long song does not cost a walk through rows
        // already scrolled away. If no row is found there, it begins at row 0.
        const QModelIndex first = indexAt(QPoint(area.width() / 2, 0));
        for (int row = first.isValid() ? first.row() : 0; row < m_model->rowCount(); ++row) {
            const QModelIndex index = m_model->index(row);
            const QRect r = visualRect(index);
            if (r.top() > area.bottom())
                break;
            if (r.bottom() < 0)
                continue;
            option.rect = r;
            itemDelegate()->paint(&p, option, index);
        }
        // Keeps what is already in the layer but multiplies its alpha by the mask's. The mask's
        // colour does not matter. In a viewport of 600 the lines fade over 72 px at each end; the
        // band was drawn outside the layer and does not fade.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient mask(0, 0, 0, area.height());
        mask.setColorAt(0, QColor(0, 0, 0, 0));
        mask.setColorAt(0.12, QColor(0, 0, 0, 255));
        mask.setColorAt(0.88, QColor(0, 0, 0, 255));
        mask.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(area, mask);
    }
    out.drawImage(0, 0, layer);
}

void LyricsListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_dragging = false;
    m_pressY = event->position().y();
    m_pressOffset = offset();
    event->accept();
}

void LyricsListView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const double dy = event->position().y() - m_pressY;
    if (!m_dragging && std::fabs(dy) >= QApplication::startDragDistance()) {
        m_dragging = true;
        // Takes the present point as the new origin, so the content does not jump by the distance
        // spent on passing the threshold.
        m_pressY = event->position().y();
        m_pressOffset = offset();
        if (onDragStart)
            onDragStart();
        return;
    }
    if (m_dragging) {
        // Content follows the pointer: from offset 200, pulling down by 30 gives 170.
        setOffset(m_pressOffset - dy);
        if (onDragUpdate)
            onDragUpdate();
    }
}

void LyricsListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    const bool dragged = m_dragging;
    m_dragging = false;
    // Called for taps and drags alike, and before onTap, with the press state already cleared.
    if (onRelease)
        onRelease();
    // A press that moved past the drag distance is a preview drag, never a tap.
    if (!dragged && onTap)
        onTap();
}

// Qt sends the second press of a quick pair as a double click; handled as a press, it can still
// end in a tap or a drag.
void LyricsListView::mouseDoubleClickEvent(QMouseEvent *event) { mousePressEvent(event); }

void LyricsListView::wheelEvent(QWheelEvent *event)
{
    // One notch of a common wheel is 120 units and moves by one line; finer devices send less, so
    // 30 moves by a quarter of a line.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0 || m_model->lineCount() == 0) {
        event->ignore();
        return;
    }
    event->accept();
    // Without an allowsPreview callback the preview counts as allowed. Where it is refused, the
    // list still scrolls.
    if (onWheelStep && (!allowsPreview || allowsPreview()))
        onWheelStep();
    setOffset(offset() - steps * lineHeight());
    if (onDragUpdate)
        onDragUpdate();
}

// Ignored keys travel on to the parent instead of scrolling the list.
void LyricsListView::keyPressEvent(QKeyEvent *event) { event->ignore(); }

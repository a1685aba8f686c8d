#include "kit/widgets/common/cover_label_layout.h"

#include <QtGui/QFontInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <utility>

namespace {

struct Wrapped {
    QList<std::pair<qsizetype, qsizetype>> ranges;
    bool overflows = false;
};

// Word wrap only: a word wider than the line stays whole and makes the line overflow.
Wrapped wrap(const QString &text, const QFont &font, double width)
{
    Wrapped out;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        out.ranges.append({line.textStart(), line.textLength()});
        if (line.naturalTextWidth() > width + 0.01)
            out.overflows = true;
    }
    layout.endLayout();
    return out;
}

// The lines shown of a wrapped text: at most maxLines, the last cut at its end when text runs
// past it, and a word wider than the line cut the same way.
QStringList shownLines(const QString &text, const Wrapped &wrapped, const QFontMetricsF &metrics, double width, int maxLines)
{
    QStringList lines;
    const qsizetype shown = std::min<qsizetype>(wrapped.ranges.size(), maxLines);
    for (qsizetype i = 0; i < shown; ++i) {
        const auto [start, length] = wrapped.ranges.at(i);
        const bool cutsRest = i == shown - 1 && wrapped.ranges.size() > shown;
        QString line = (cutsRest ? text.mid(start) : text.mid(start, length)).trimmed();
        if (cutsRest || metrics.horizontalAdvance(line) > width) {
            line = metrics.elidedText(line, Qt::ElideRight, width);
            // "Ferry …" reads "Ferry…".
            if (line.size() > 2 && line.at(line.size() - 2).isSpace())
                line.remove(line.size() - 2, 1);
        }
        lines.append(line);
    }
    return lines;
}

} // namespace

CoverLabelLayout CoverLabelLayout::lay(const QString &text, const QFont &font, double width, int maxLines, double smallestPixelSize)
{
    CoverLabelLayout out;
    out.font = font;
    const QString trimmed = text.trimmed();
    out.lineHeight = QFontMetricsF(font).height();
    if (trimmed.isEmpty() || width <= 0 || maxLines < 1)
        return out;
    int size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    const int smallest = std::max(1, std::min(size, int(smallestPixelSize)));
    QFont f = font;
    Wrapped wrapped;
    QStringList lines;
    while (true) {
        f.setPixelSize(size);
        wrapped = wrap(trimmed, f, width);
        lines = shownLines(trimmed, wrapped, QFontMetricsF(f), width, maxLines);
        // A cut that leaves only the ellipsis on the last line is no better than a word cut.
        const bool bareEllipsis = lines.last() == QString(QChar(0x2026)) && trimmed != lines.last();
        if ((!wrapped.overflows && !bareEllipsis) || size <= smallest)
            break;
        --size;
    }
    out.font = f;
    out.lineHeight = QFontMetricsF(f).height();
    out.lines = lines;
    for (qsizetype i = 0; i < lines.size(); ++i)
        out.starts.append(wrapped.ranges.at(i).first);
    return out;
}

void CoverLabelLayout::paint(QPainter &painter, const QRectF &box, const QColor &color, Qt::Alignment alignment) const
{
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    double y = alignment.testFlag(Qt::AlignBottom) ? box.bottom() - lineHeight * lines.size() : box.top();
    const Qt::Alignment horizontal = alignment & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute);
    for (const QString &line : lines) {
        painter.drawText(QRectF(box.left(), y, box.width(), lineHeight), horizontal | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += lineHeight;
    }
    painter.restore();
}

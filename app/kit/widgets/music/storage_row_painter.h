#pragma once

#include "kit/widgets/common/painted_list_delegate.h"

#include <functional>
#include <optional>

// What one row of a storage, folder or file list shows.
struct StorageRow {
    // What stands at the row's trailing end.
    enum class End { none, chevron, spinner, more, check };

    QString title;
    QColor titleColor; // invalid: the palette's primary text
    // A small filled chip right after the title (a state or a badge); an empty one is not drawn.
    QString chip;
    QColor chipFill, chipInk;
    QString subtitle; // the second line; an empty one is not drawn
    QString tag;      // an outlined tag right after a fitted second line
    // Draws the icon into its box (the look's inset already taken off).
    std::function<void(QPainter &, const QRectF &)> paintIcon;
    End end = End::none;
    bool checked = false; // the check filled in, the card lit and outlined in the accent
    double progress = 0;  // percent; above 0 a bar runs along the card's bottom edge
};

// How a family of storage rows looks: a see-through rounded card with an icon, the lines beside
// it and the trailing end. A fitted line is as wide as its text, so a chip or tag can follow it;
// a full line takes the whole text column.
struct StorageRowLook {
    // How the card is filled: from the paint cache, as a path (which also clips the progress
    // bar), or drawn directly (with the outline of a checked card).
    enum class Fill { cached, path, plain };
    enum class Line { fitted, full };

    int height = 64, gap = 8; // the card, and the gap the cell adds below it
    double radius = 8;
    Fill fill = Fill::cached;
    // The card at rest on the white theme, and on the dark ones.
    QColor restLight = QColor(0, 0, 0, 10), restDark = QColor(255, 255, 255, 20);
    int iconLead = 12, iconSize = 45, iconInset = 4; // the lead from the card's leading edge
    int textLead = 69; // the text column's start, from the card's leading edge
    // Kept free at the trailing edge, and besides for a row's trailing end.
    int endPad = 12, endRoom = 28;
    int titleSize = 16;
    Line titleLine = Line::fitted;
    int chipSize = 11;
    double chipRadius = -1; // below 0: a pill
    int subtitleSize = 0;   // 0: the caption font as it is
    int subtitleGap = 2;
    Line subtitleLine = Line::fitted;
    Qt::TextElideMode subtitleElide = Qt::ElideMiddle;
    // The second line is a path: isolated so that it reads left to right in every language.
    bool subtitleIsPath = false;
    // The more button's or the check's touch area, centred on the card, margin from its trailing edge.
    int buttonSize = 32, buttonMargin = 8;

    QRect buttonRect(const QRect &row, Qt::LayoutDirection direction) const;
};

// Paints one storage row in a look; a value, usable from tests on a QImage.
class StorageRowPainter {
public:
    explicit StorageRowPainter(StorageRowLook look = {}) : m_look(std::move(look)) {}
    const StorageRowLook &look() const { return m_look; }
    void paint(QPainter &painter, const RowPaintContext &context, const StorageRow &row) const;

    // The accent of the storage pages (chips, checks, progress, the marked file).
    static QColor accent() { return QColor::fromRgba(0xFF52C8FF); }
    // A small chevron pointing along the reading direction.
    static void paintChevron(QPainter &painter, const QPointF &centre, qreal size, const QColor &color, bool rtl);

private:
    StorageRowLook m_look;
};

// The delegate of a storage list: the source turns a row into what it shows.
class StorageRowDelegate : public PaintedListDelegate {
    Q_OBJECT
public:
    // No row: the index is not the source's (nothing is painted).
    using Source = std::function<std::optional<StorageRow>(const QModelIndex &, const RowPaintContext &)>;
    StorageRowDelegate(StorageRowLook look, Source source, QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void paintRow(QPainter &painter, const RowPaintContext &context, const QModelIndex &index) const override;

private:
    StorageRowPainter m_painter;
    Source m_source;
};

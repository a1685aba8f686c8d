#pragma once

#include "kit/theme/theme_palette.h"

#include <QtWidgets/QStyledItemDelegate>

// What a row painter needs, filled once per row by the delegate.
struct RowPaintContext {
    QRect rect;
    bool hovered = false;
    bool selected = false;
    bool pressed = false;
    // Keyboard focus on the row with the focus frame showing; viewHasFocus: the view holds it too.
    bool focused = false;
    bool viewHasFocus = false;
    qreal devicePixelRatio = 1.0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    qint64 nowMs = 0; // wall-clock milliseconds, the phase of spinners
    QFont font;       // the view's font, as the option carries it
    ListRowStyle style;
    ThemePalette palette;
    const QWidget *view = nullptr; // the list being painted, if any
};

// The base of the app's list delegates: rows are painted, never widgets. Sizes are fixed per
// style so views can use uniform item sizes; subclasses paint one row from the context.
class PaintedListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PaintedListDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // A row of a cover, a title and a subtitle; usable from tests on a QImage.
    static void paintStandardRow(QPainter &painter, const RowPaintContext &context, const QString &title,
                                 const QString &subtitle, const QPixmap &cover);
    static void paintRowBackground(QPainter &painter, const RowPaintContext &context);

protected:
    virtual void paintRow(QPainter &painter, const RowPaintContext &context, const QModelIndex &index) const;
    RowPaintContext makeContext(const QStyleOptionViewItem &option) const;
};

#pragma once

#include "kit/widgets/common/card_painter.h"
#include "kit/widgets/common/painted_list_delegate.h"

#include <functional>
#include <optional>

// The delegate of a list or grid of cards: the source turns a row into its card (the cover asked
// for at the cover's logical size and the painter's pixel ratio); with taps on, a click on the card,
// on its heart and a right click are the delegate's signals.
class CardDelegate : public PaintedListDelegate {
    Q_OBJECT
public:
    // No card: the row is not the source's (nothing is painted).
    using Source = std::function<std::optional<Card>(const QModelIndex &, const QSizeF &cover, qreal dpr, const RowPaintContext &)>;
    CardDelegate(CardLook look, Source source, QObject *parent = nullptr);

    const CardPainter &painter() const { return m_painter; }
    // A cell 0 wide is as wide as its view (320 while it has none): a list's rows.
    void setCellSize(const QSize &size) { m_painter.look().cell = size; }
    void setCoverSize(const QSize &size) { m_painter.look().cover = size; }
    void setTaps(bool taps) { m_taps = taps; }
    // Cards without options leave a right click to the view.
    void setOffersMore(bool offers) { m_offersMore = offers; }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index) override;

Q_SIGNALS:
    void tapped(int row);
    void favoriteTapped(int row);
    void moreTapped(int row);

protected:
    void paintRow(QPainter &painter, const RowPaintContext &context, const QModelIndex &index) const override;

private:
    CardPainter m_painter;
    Source m_source;
    bool m_taps = false;
    bool m_offersMore = true;
};

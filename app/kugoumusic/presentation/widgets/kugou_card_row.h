#pragma once

#include <QtCore/QList>
#include <QtWidgets/QScrollArea>

// A sideways row of cards. Hovering shows an arrow button at each end the row can still move
// towards; a click moves it by as many whole cards as it shows, animated, as a swipe would.
// The plain wheel scrolls the page; Shift+wheel or a sideways wheel moves the row a card.
class KugouCardRow : public QScrollArea {
    Q_OBJECT
public:
    explicit KugouCardRow(QWidget *parent = nullptr);
    // A transparent row of the cards, height high, each card as wide as it asks.
    static KugouCardRow *holding(const QList<QWidget *> &cards, int height, QWidget *parent);

    // The arrow at the row's start (false) or end (true) in reading order.
    QWidget *arrow(bool towardsEnd) const { return towardsEnd ? m_next : m_previous; }
    // One step towards the end (+1) or the start (−1).
    void step(int direction);
    bool hovered() const { return m_hovered; }

protected:
    // Frameless, transparent and without scroll bars, showing inner, whose own fill is dropped.
    void holdTransparent(QWidget *inner);
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateArrows();
    QWidget *m_previous;
    QWidget *m_next;
    bool m_hovered = false;
};

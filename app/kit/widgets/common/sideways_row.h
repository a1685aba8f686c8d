#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>

#include <functional>

class QAbstractScrollArea;
class QVariantAnimation;
class QWheelEvent;
class QWidget;

// A sideways row of cards inside a page that scrolls vertically, as a desktop wants it. The plain
// wheel scrolls the page, never the row. Shift+wheel, a sideways wheel, the Left and Right keys and
// the row's own arrows move it a whole card at a time, so it always rests with a card at its
// leading edge (or at its very end). Offsets count from the leading edge in both reading
// directions, as the area's horizontal scroll bar does.
class SidewaysRow : public QObject {
    Q_OBJECT
public:
    // The offsets of the cards' leading edges, the first at 0; empty lets the row find them.
    using CardStops = std::function<QList<int>()>;

    // Makes area a sideways row (once: a second call returns the first behaviour). Without stops
    // the row reads its cards: a list view's items, or the children of a scroll area's widget.
    static SidewaysRow *attach(QAbstractScrollArea *area, CardStops stops = {});
    // Every card the same distance from the next.
    static SidewaysRow *attach(QAbstractScrollArea *area, int cardStep);
    static SidewaysRow *of(const QWidget *area);

    // The offsets the row can rest at, ascending: every card's, clipped to the end, and the end.
    QList<int> restingOffsets() const;
    int offset() const;
    // The resting offset the given number of cards towards the end (negative: towards the start).
    int offsetAfter(int cards) const;
    void moveCards(int cards, bool animated = false);
    // As many whole cards as the row shows, at least one; animated, as the arrows do.
    void movePage(int direction);
    // Stops an animated move where it is (a drag takes over).
    void stopMoving();

    // Hands a wheel event that arrived at widget to the page around it: the nearest enclosing
    // area that scrolls vertically, or the page under the pointer. Returns whether one took it.
    static bool passToPage(QWidget *widget, QWheelEvent *event);
    // Whether a wheel event asks to move sideways: Shift held, or more sideways than vertical.
    static bool isSideways(const QWheelEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SidewaysRow(QAbstractScrollArea *area, CardStops stops);
    bool _wheel(QWheelEvent *event);
    QList<int> _cardStops() const;
    void _moveTo(int offset, bool animated);

    QAbstractScrollArea *m_area;
    CardStops m_stops;
    QVariantAnimation *m_slide;
    // Wheel turns that have not yet made a whole notch (high-resolution wheels, trackpads).
    int m_pending = 0;
};

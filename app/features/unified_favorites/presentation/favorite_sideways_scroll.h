#pragma once

#include <QtCore/QObject>
#include <QtCore/QPoint>

class QAbstractButton;
class QAbstractScrollArea;
class QWidget;

// The desktop controls of one of the hub's sideways strips (a section's row of cards or song
// pages, the source tabs): it is a sideways row (the plain wheel scrolls the page, Shift and the
// wheel or a sideways wheel move it a card), dragging it with the left button moves it, and while
// the pointer is over it a round arrow shows at each end it can still move towards; a click on an
// arrow moves it the whole cards it shows, animated. A drag that moved the strip clicks nothing.
class FavoriteSidewaysScroll : public QObject {
    Q_OBJECT
public:
    explicit FavoriteSidewaysScroll(QAbstractScrollArea *area);

    // A widget inside the strip whose presses may start a drag too (the tabs are buttons).
    void watch(QWidget *child);
    // The arrow at the strip's start (false) or its end (true) in reading order.
    QAbstractButton *arrow(bool towardsEnd) const;
    // Moves the cards it shows towards the end (+1) or the start (−1).
    void step(int direction);
    bool isDragging() const { return m_dragging; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _placeArrows();
    void _updateArrows();
    int _sign() const;

    // Whether the strip is still whole (not inside its destructor, where events still come).
    bool _alive() const;

    QAbstractScrollArea *m_area;
    QObject *m_areaObject;
    QAbstractButton *m_start;
    QAbstractButton *m_end;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressAt;
    int m_pressValue = 0;
};

#pragma once

#include <QtWidgets/QWidget>

#include <functional>

class QVariantAnimation;

// A painted row of equal items that scrolls sideways and settles on an item: Shift+wheel or a
// horizontal wheel, dragging, the arrow keys, and arrow buttons that show while hovered.
class HorizontalSnapRow : public QWidget {
    Q_OBJECT
public:
    // (painter, item rectangle, index, hovered) and (index, point inside the item).
    using PaintItem = std::function<void(QPainter &, const QRect &, int, bool)>;
    using TapItem = std::function<void(int, const QPoint &)>;

    HorizontalSnapRow(int itemHeight, int gap, QWidget *parent = nullptr);
    void setItems(int count, std::function<int(int rowWidth)> itemWidth, PaintItem paint, TapItem tap);
    void setCount(int count);
    int count() const { return m_count; }
    int offset() const { return m_offset; }
    int maxOffset() const;
    int itemWidth() const;
    QRect itemRect(int index) const;
    // Scrolls to the item (clamped), animated.
    void scrollToItem(int index);
    int firstVisibleItem() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect arrowRect(bool forward) const;
    void setOffset(int offset);
    void snap();
    int m_itemHeight;
    int m_gap;
    int m_count = 0;
    std::function<int(int)> m_itemWidth;
    PaintItem m_paint;
    TapItem m_tap;
    int m_offset = 0;
    int m_hovered = -1;
    QPoint m_pressPos;
    int m_pressOffset = 0;
    bool m_pressed = false;
    bool m_dragging = false;
    QVariantAnimation *m_animation;
};

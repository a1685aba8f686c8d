#pragma once

#include <QtWidgets/QWidget>

#include <optional>

class SmoothListView;

// A 16 px strip along the list's right edge: a tap or a drag at a height jumps to that share of
// the list, and it shows where the view stands.
class ListPositionStrip : public QWidget {
    Q_OBJECT
public:
    explicit ListPositionStrip(SmoothListView *list, QWidget *parent = nullptr);
    // Offset min + (max - min) * clamp(y, 0, h) / h, or none when there is nothing to jump.
    static std::optional<int> offsetFor(double y, double height, int minimum, int maximum);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void jumpTo(double y);
    SmoothListView *m_list;
};

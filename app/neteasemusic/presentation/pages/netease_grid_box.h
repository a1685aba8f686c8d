#pragma once

#include <QtWidgets/QWidget>

#include <functional>

// Cells in equal columns; each row is rowHeight(cell width) high. The box sets its own height
// from its width, so it sits in a vertical layout of a scroll area.
class NetEaseGridBox : public QWidget {
    Q_OBJECT
public:
    NetEaseGridBox(int columns, int columnGap, int rowGap, std::function<double(double)> rowHeight, QWidget *parent = nullptr);
    void addCell(QWidget *cell);
    void clear();
    QList<QWidget *> cells() const { return m_cells; }
    double cellWidth() const;
    int heightFor(int width) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    int m_columns;
    int m_columnGap;
    int m_rowGap;
    std::function<double(double)> m_rowHeight;
    QList<QWidget *> m_cells;
};

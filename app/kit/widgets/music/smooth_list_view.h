#pragma once

#include <QtWidgets/QListView>

class QVariantAnimation;

// A list or grid of painted rows: per-pixel scrolling with an eased wheel, hover highlight,
// arrow keys that move the current row and Enter that activates it, and repaints when a cover
// arrives. Row kinds are the delegate's business.
class SmoothListView : public QListView {
    Q_OBJECT
public:
    explicit SmoothListView(QWidget *parent = nullptr);

    // Lays the view out as a grid of the given number of columns and cell aspect (width / height).
    void setGridLayout(int columns, double aspect, int horizontalSpacing, int verticalSpacing, int sidePadding);
    void setListLayout();
    // Cells of a grid grow no wider than this; a wider view shows more columns (0: the columns
    // given to setGridLayout, however wide).
    void setMaximumCellWidth(int px);
    // The columns a grid shows at its current width.
    int shownColumns() const { return m_columns > 0 ? m_shownColumns : 1; }
    QSize cellSize() const { return m_cell; }
    // Room below the last row, so it can scroll clear of the shell's bottom chrome. The rows
    // themselves run to the view's bottom edge (under the chrome) rather than stopping above
    // an empty band; only the scroll range grows. The sides and top set with setListMargins
    // (or the grid's padding) stay.
    void setBottomInset(int px);
    int bottomInset() const { return m_bottomInset; }
    // The height of the rows laid out (without the bottom inset).
    int contentHeight() const { return contentsSize().height(); }
    // Margins around the list's rows (list layout); the bottom one is the bottom inset.
    void setListMargins(int left, int top, int right, int bottom);
    // Scrolls to an offset with the eased motion (duration in ms; 0 jumps).
    void scrollToOffset(int offset, int durationMs = 300);

Q_SIGNALS:
    void activatedRow(int row);
    void cellSizeChanged(const QSize &size);
    void nearEnd();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    void relayoutGrid();

    QVariantAnimation *m_wheel;
    int m_wheelTarget = 0;
    int m_columns = 0;
    double m_aspect = 1.0;
    int m_hSpacing = 0;
    int m_vSpacing = 0;
    int m_sidePadding = 0;
    int m_bottomInset = 0;
    int m_maxCellWidth = 0;
    int m_shownColumns = 0;
    QSize m_cell;
};

#pragma once

#include <QtWidgets/QWidget>

// What a widget that paints its song rows itself (never a widget per row) shares: the hovered
// row and the keyboard's, each repainted alone as it moves; a tap on a row or its "more" box; the
// context menu of the row under the mouse (or of the keyboard's); the whole title as the tooltip
// of a row that shows it cut. The lists measure, paint and take keys themselves.
class PaintedRows : public QWidget {
    Q_OBJECT
public:
    explicit PaintedRows(QWidget *parent = nullptr);

    virtual QRect rowRect(int row) const = 0;
    virtual QRect moreRect(int row) const = 0;
    virtual int rowAt(const QPoint &pos) const = 0;
    int focusedRow() const { return m_focused; }
    int hoveredRow() const { return m_hovered; }
    QSize sizeHint() const override;

protected:
    // Where the lists answer the mouse differently.
    struct Taps {
        // The more box and a right-click ask for the row's sheet.
        bool more = true;
        // A tap or a right-click moves the keyboard's row to the row.
        bool focus = false;
        // A context menu from the keyboard asks for the keyboard's row (else the row at its point).
        bool menuAtFocus = true;
        // The pointer is a hand over a row only, an arrow between and below the rows.
        bool handOnRows = false;
        // A row that shows its title cut tips the whole title.
        bool tips = true;
    };
    virtual void tapRow(int row) = 0;
    virtual void askMenu(int row) = 0;
    // The whole title of a row that shows it cut; empty while it shows whole.
    virtual QString cutTitle(int row) const;
    bool event(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // Moves the lit row to `row` and repaints the two rows; false when it stood there.
    bool setHovered(int row);
    // Moves the keyboard's row to `row` and repaints the two rows; false when it stood there.
    bool moveFocus(int row);

    Taps m_taps;
    int m_focused = -1;
    int m_hovered = -1;

private:
    bool moveLit(int &at, int row);
};

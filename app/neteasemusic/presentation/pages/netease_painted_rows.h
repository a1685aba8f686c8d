#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class MusicProvider;

// What a widget that paints song rows shares: the hovered row and the keyboard's, a tap on a row
// or its "more" box, the context menu of the row under the mouse (or of the keyboard's), the
// whole title as the tooltip of a row that shows it cut, and the
// marks: the playback state of the window the rows are in (looked up again when shown), and the
// clock of the bars and the ring while a row shows one.
class NetEasePaintedRows : public QWidget {
    Q_OBJECT
public:
    explicit NetEasePaintedRows(QWidget *parent = nullptr);
    ~NetEasePaintedRows() override;

    virtual QRect rowRect(int row) const = 0;
    virtual QRect moreRect(int row) const = 0;
    virtual int rowAt(const QPoint &pos) const = 0;
    // Decides every row's mark again; repaints the rows that changed.
    virtual void refreshMarks() = 0;
    int focusedRow() const { return m_focused; }
    int hoveredRow() const { return m_hovered; }

Q_SIGNALS:
    void activated(int row);
    void menuRequested(int row);

protected:
    // Whether a row shows a mark that moves.
    virtual bool hasMovingMarks() const = 0;
    // Repaints the marks at a tick of the clock (the bars only when their frame changed).
    virtual void repaintMarks(bool barsMoved) = 0;
    // The whole title of a row that shows it cut; empty while it shows whole.
    virtual QString cutTitle(int row) const = 0;
    bool event(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void setHovered(int row);
    // Moves the keyboard's row to `row` and repaints the two rows; false when it stood there.
    bool moveFocus(int row);
    void bindMusic();
    void updateDriver();

    QPointer<MusicProvider> m_music;
    int m_focused = -1;
    int m_hovered = -1;
    // The clock of the marks' last tick: the phase of the bars and the ring.
    qint64 m_tickMs = 0;

private:
    void onTick(qint64 nowMs);
    QMetaObject::Connection m_musicChanged;
    int m_barsFrame = 0;
    bool m_attached = false;
};

#pragma once

#include "kit/widgets/music/painted_rows.h"

#include <QtCore/QPointer>

class MusicProvider;

// The service's painted song rows: a tap or the more box as its signals, and the marks: the
// playback state of the window the rows are in (looked up again when shown), and the clock of
// the bars and the ring while a row shows one.
class NetEasePaintedRows : public PaintedRows {
    Q_OBJECT
public:
    explicit NetEasePaintedRows(QWidget *parent = nullptr);
    ~NetEasePaintedRows() override;

    // Decides every row's mark again; repaints the rows that changed.
    virtual void refreshMarks() = 0;

Q_SIGNALS:
    void activated(int row);
    void menuRequested(int row);

protected:
    void tapRow(int row) override { Q_EMIT activated(row); }
    void askMenu(int row) override { Q_EMIT menuRequested(row); }
    // Whether a row shows a mark that moves.
    virtual bool hasMovingMarks() const = 0;
    // Repaints the marks at a tick of the clock (the bars only when their frame changed).
    virtual void repaintMarks(bool barsMoved) = 0;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void bindMusic();
    void updateDriver();

    QPointer<MusicProvider> m_music;
    // The clock of the marks' last tick: the phase of the bars and the ring.
    qint64 m_tickMs = 0;

private:
    void onTick(qint64 nowMs);
    QMetaObject::Connection m_musicChanged;
    int m_barsFrame = 0;
    bool m_attached = false;
};

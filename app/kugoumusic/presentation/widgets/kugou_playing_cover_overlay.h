#pragma once

#include "kit/widgets/common/playing_marks.h"

#include <QtWidgets/QWidget>

class QPainter;

// The playing mark over a cover: a scrim with the gold bars centred.
class KugouPlayingCoverOverlay : public QWidget {
    Q_OBJECT
public:
    KugouPlayingCoverOverlay(int indicatorSize, QWidget *parent = nullptr);
    // The same gold bars, `side` across, painted centred in a frame whose veil the caller drew
    // (for painted rows); the frame of the bars follows the clock.
    static void paintMark(QPainter &painter, const QRectF &frame, double side, qint64 nowMs);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    PlayingBarsIndicator *m_bars;
};

#pragma once

#include "kit/widgets/music/streaming_service_page.h"

#include <QtGui/QColor>

class SwipePageView;

// The six tab labels; a label's colour blends from grey to its accent (gold for HiFi and
// Dolby, red for the others) as the selection moves, and while the pages are dragged between
// two tabs. Left and Right switch while it has focus.
class NetEaseTabStrip : public StreamingTabStrip {
    Q_OBJECT
public:
    explicit NetEaseTabStrip(const QStringList &labels, QWidget *parent = nullptr);
    // Keeps the strip and the pages on one tab; the labels and the pill follow the pages'
    // position as they slide or are dragged.
    void bindPages(SwipePageView *pages);
    // The tab position the labels are drawn at (between two indexes while the pages move).
    double position() const { return m_position; }
    void setPosition(double position);
    QRect labelRect(int index) const override;
    QSize sizeHint() const override;
    // The colour of label index at tab position value (v of the tab animation).
    static QColor labelColor(int index, double value);

protected:
    void selectionMoved(int index) override;
    void paintEvent(QPaintEvent *event) override;

private:
    double m_position = 0;
    class QVariantAnimation *m_motion;
};

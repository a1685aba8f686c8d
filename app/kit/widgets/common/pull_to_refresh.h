#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QAbstractScrollArea;

// Pull-to-refresh for a scrollable list: pulling past the top by the threshold and letting go
// asks for a refresh; the indicator spins above the list until setRefreshing(false).
class PullToRefresh : public QObject {
    Q_OBJECT
public:
    static constexpr int kThresholdPx = 72;

    explicit PullToRefresh(QAbstractScrollArea *area);

    bool isRefreshing() const { return m_refreshing; }
    void setRefreshing(bool refreshing);
    // Feeds a pull distance directly (the scroller's overshoot); used by the drag path and tests.
    void setPullDistance(double px);
    // The user let go.
    void release();

Q_SIGNALS:
    void refreshRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Indicator;
    void place();

    QPointer<QAbstractScrollArea> m_area;
    Indicator *m_indicator;
    double m_pull = 0;
    double m_maxPull = 0;
    bool m_refreshing = false;
};

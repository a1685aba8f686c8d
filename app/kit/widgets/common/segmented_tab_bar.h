#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

class AnimationController;
class QVariantAnimation;

// A pill of segments with a sliding highlight under the current one.
class SegmentedTabBar : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedTabBar(const QStringList &labels = {}, QWidget *parent = nullptr);

    void setLabels(const QStringList &labels);
    QStringList labels() const { return m_labels; }
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    QSize sizeHint() const override;

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRectF segmentRect(double index) const;

    QStringList m_labels;
    int m_current = 0;
    double m_highlight = 0;
    QVariantAnimation *m_animation;
};

// Pages side by side; the current one fills the view. Changing page slides; a horizontal drag
// with the mouse or a finger swipes to the neighbour.
class SwipePageView : public QWidget {
    Q_OBJECT
public:
    explicit SwipePageView(QWidget *parent = nullptr);

    void addPage(QWidget *page);
    int count() const { return int(m_pages.size()); }
    QWidget *page(int index) const { return m_pages.value(index); }
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index, bool animated = true);
    // Where the pages stand: the current index while at rest, a fraction between two pages while
    // they slide or a drag moves them.
    double position() const { return m_position; }

Q_SIGNALS:
    void currentChanged(int index);
    void positionChanged(double position);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutPages();

    QList<QWidget *> m_pages;
    int m_current = 0;
    double m_position = 0;
    double m_shownPosition = 0;
    QVariantAnimation *m_animation;
    bool m_dragging = false;
    QPointF m_pressPos;
    double m_pressPosition = 0;
};

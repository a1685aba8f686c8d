#pragma once

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

// The breadcrumb strip: labels joined by small arrows, the last one (the place shown) in the
// accent colour. Tapping another label reports its index; the row scrolls sideways when long
// and always shows its end after a change.
class StorageBreadcrumbBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;

    explicit StorageBreadcrumbBar(QWidget *parent = nullptr);

    void setCrumbs(const QStringList &labels);
    QStringList crumbs() const { return m_labels; }
    // Where label i is drawn, in the bar's coordinates (for tests and hit tests).
    QRect crumbRect(int index) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void crumbTapped(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void relayout();
    QList<QRect> m_rects; // in content coordinates
    QStringList m_labels;
    int m_contentWidth = 0;
    int m_offset = 0;     // scrolled distance from the start
};

#pragma once

#include <QtCore/QSize>
#include <QtWidgets/QWidget>

// A 28 x 32 chevron that calls back; mirrored right to left.
class NetEaseBackButton : public QWidget {
    Q_OBJECT
public:
    explicit NetEaseBackButton(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(28, 32); }

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

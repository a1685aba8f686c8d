#pragma once

#include <QtWidgets/QWidget>

// A tile the whole of which takes a tap (click, Enter or Space); lit while hovered or focused.
// A right click asks for its menu.
class NetEaseTapTile : public QWidget {
    Q_OBJECT
public:
    explicit NetEaseTapTile(QWidget *parent = nullptr, double radius = 10);
    void setLit(bool lit) { m_lightOnHover = lit; }

Q_SIGNALS:
    void tapped();
    void menuRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool event(QEvent *event) override;

private:
    double m_radius;
    bool m_lightOnHover = true;
};

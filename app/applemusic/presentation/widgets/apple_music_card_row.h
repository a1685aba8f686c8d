#pragma once

#include <QtWidgets/QListView>

class QToolButton;

// The row of cards: the wheel scrolls the page, Shift+wheel or a sideways scroll moves the row a card,
// arrows show on the ends while the pointer is over a row that can scroll; Enter plays or opens.
class AppleMusicCardRow : public QListView {
    Q_OBJECT
public:
    explicit AppleMusicCardRow(QWidget *parent = nullptr);
    // The round scroll arrows over a row's ends, hidden until the pointer is over it.
    static void styleArrows(QToolButton *back, QToolButton *forward, qreal dpr);

Q_SIGNALS:
    void cardActivated(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void updateArrows();
    void step(int direction);
    QToolButton *m_back;
    QToolButton *m_forward;
    bool m_hovered = false;
};

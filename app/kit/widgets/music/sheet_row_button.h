#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>

class QKeyEvent;

// A row that lights on hover and focus in its colour and chooses with Enter as with Space.
class SheetRowButton : public QAbstractButton {
public:
    SheetRowButton(const QColor &hover, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QColor m_hover;
};

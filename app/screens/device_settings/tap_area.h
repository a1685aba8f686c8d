#pragma once

#include <QtWidgets/QAbstractButton>

// A card or menu line that takes a click, Enter or Space; a hover and focus wash when it has an action.
class _TapArea : public QAbstractButton {
    Q_OBJECT
public:
    explicit _TapArea(QWidget *parent = nullptr);
    // Without an action the area takes no focus and no click.
    void setTappable(bool tappable);
    // The rounded corners of the wash: top, bottom, both or none.
    void setWashRadius(double top, double bottom);

protected:
    void paintWash(QPainter &painter) const;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool m_tappable = true;
    double m_topRadius = 0;
    double m_bottomRadius = 0;
};

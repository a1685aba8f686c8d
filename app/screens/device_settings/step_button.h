#pragma once

#include <QtWidgets/QAbstractButton>

// A 44 x 44 rounded step button; without an action it is drawn at 0.35 opacity and takes no tap.
class _StepButton : public QAbstractButton {
    Q_OBJECT
public:
    _StepButton(bool plus, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(44, 44); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_plus;
};

#pragma once

#include <QtWidgets/QAbstractButton>

// The bar under a picker while a folder is marked: one full-width accent button "Add" that
// shows a spinner and takes no taps while an add runs.
class PickerAddButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PickerAddButton(QWidget *parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    QSize sizeHint() const override { return QSize(200, 48); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    bool m_busy = false;
    int m_timer = 0;
    int m_phase = 0;
};

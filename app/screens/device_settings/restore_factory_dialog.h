#pragma once

#include <QtWidgets/QWidget>

class QAbstractButton;

// The confirmation of the factory reset: 328 x 152 on the theme's dialog surface.
class _RestoreFactoryDialog : public QWidget {
    Q_OBJECT
public:
    explicit _RestoreFactoryDialog(QWidget *parent = nullptr);
    QAbstractButton *cancelButton() const { return m_cancel; }
    QAbstractButton *confirmButton() const { return m_confirm; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void close(bool confirmed);
    QAbstractButton *m_cancel;
    QAbstractButton *m_confirm;
};

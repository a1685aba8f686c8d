#pragma once

#include "screens/ble_setup/ble_setup_icon.h"

#include <QtCore/QString>
#include <QtWidgets/QAbstractButton>

#include <optional>

// One row of the device and network lists: a leading icon, a one-line title cut with an ellipsis
// (plain text), an optional trailing icon and an optional trailing button. Up and Down move to
// the neighbouring rows; Enter and Space press the row.
class BleSetupListRow : public QAbstractButton {
    Q_OBJECT
public:
    BleSetupListRow(BleSetupIcon::Kind icon, const QString &title, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    // A lock (or any icon) at the trailing end.
    void setTrailingIcon(std::optional<BleSetupIcon::Kind> icon);
    bool hasTrailingIcon() const { return m_trailing.has_value(); }
    // A button at the trailing end; pressing the row presses it.
    void setTrailingButton(QAbstractButton *button);
    void setSelected(bool selected);
    QSize sizeHint() const override { return QSize(320, 60); }
    // The title as drawn in the row's width.
    QString elidedTitle() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRect titleRect() const;
    void moveFocus(int step);

    BleSetupIcon::Kind m_icon;
    QString m_title;
    std::optional<BleSetupIcon::Kind> m_trailing;
    QAbstractButton *m_button = nullptr;
    bool m_selected = false;
    bool m_hover = false;
};

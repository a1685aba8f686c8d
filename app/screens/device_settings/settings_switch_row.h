#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

class _CorviSwitch;

// A switch row: the title and the network-player switch. Enter or Space on the row flips it.
class _SettingsSwitchRow : public QWidget {
    Q_OBJECT
public:
    _SettingsSwitchRow(const QString &title, std::function<void(bool)> onChanged, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    void setValue(bool value);
    bool value() const;
    _CorviSwitch *switchButton() const { return m_switch; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_title;
    _CorviSwitch *m_switch;
    std::function<void(bool)> m_onChanged;
};

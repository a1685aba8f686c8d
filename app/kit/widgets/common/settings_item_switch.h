#pragma once

#include <QtWidgets/QAbstractButton>

#include <functional>

class AnimationController;

// The settings-row switch: accent track when on, surface colour when off, white knob.
// A tap asks the owner for the opposite value; the switch changes only when the owner sets it.
class SettingsItemSwitch : public QAbstractButton {
    Q_OBJECT
public:
    SettingsItemSwitch(bool value, std::function<void(bool)> onChanged, const QString &label,
                       QWidget *parent = nullptr);

    bool value() const { return m_value; }
    void setValue(bool value);
    QSize sizeHint() const override { return QSize(52, 32); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override {}

private:
    bool m_value;
    std::function<void(bool)> m_onChanged;
};

// The network-player settings switch: 0xFF2A73FF when on; a value change animates over 160 ms.
class _CorviSwitch : public QAbstractButton {
    Q_OBJECT
public:
    _CorviSwitch(bool value, std::function<void(bool)> onChanged, QWidget *parent = nullptr);

    bool value() const { return m_value; }
    void setValue(bool value);
    // 0 off .. 1 on, animated.
    double position() const;
    QSize sizeHint() const override { return QSize(46, 28); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override {}

private:
    bool m_value;
    std::function<void(bool)> m_onChanged;
    AnimationController *m_animation;
};

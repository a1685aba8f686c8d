#pragma once

#include "data/models/dac_audio_format_info.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QTimer;

// The decode card: the format, the Bluetooth link, and the rate with its unit.
class DacDecodeInfoCard : public QWidget {
    Q_OBJECT
public:
    explicit DacDecodeInfoCard(QWidget *parent = nullptr);
    // A stale format counts as none.
    void setState(const std::optional<DacAudioFormatInfo> &format, bool bluetoothLinked);
    QString formatText() const;
    QString rateText() const;
    QString unitText() const;
    bool bluetoothLinked() const { return m_linked; }
    QSize sizeHint() const override { return {360, 172}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<DacAudioFormatInfo> m_format;
    bool m_linked = false;
};

// The input or output card: title, value and a 64 px icon in its accent; a tap opens its sheet.
class DacHomeControlCard : public QAbstractButton {
    Q_OBJECT
public:
    enum class Accent { input, output };
    DacHomeControlCard(const QString &title, Accent accent, QWidget *parent = nullptr);
    // An empty icon draws the help symbol.
    void setValue(const QString &value, const QString &homeIcon);
    QString value() const { return m_value; }
    QString homeIcon() const { return m_icon; }
    QSize sizeHint() const override { return {170, 176}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_title;
    Accent m_accent;
    QString m_value;
    QString m_icon;
};

// The bar of the volume control: a 32 px rounded track filled up to the centre of a white
// 36 px knob, with minus and plus at its ends. A press, a drag and the release move the value
// under the pointer; the wheel and Left and Right step it by 5 %. One commit per gesture: on
// release, on key release, or 300 ms after the last wheel notch.
class DacVolumeTrack : public QWidget {
    Q_OBJECT
public:
    static constexpr int kKnob = 36;
    static constexpr double kStep = 0.05;
    explicit DacVolumeTrack(QWidget *parent = nullptr);
    void setValue(double value);
    double value() const { return m_value; }
    std::optional<double> gestureValue() const { return m_gesture; }
    QSize sizeHint() const override { return {240, kKnob}; }

    void _updateGestureValue(double x, double width);
    // A press at x in the widget, read from the low end whichever side that is.
    void _updateGestureAt(double x);
    void _finishGestureValue();

Q_SIGNALS:
    void changed(double value);
    void changeEnded(double value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void _step(double delta);
    double m_value = 0.5;
    std::optional<double> m_gesture;
    bool m_pressed = false;
    QTimer *m_wheelCommit;
    double m_wheelAngle = 0;
};

// The volume row: the speaker (mute), the track and the level label.
class DacVolumeControl : public QWidget {
    Q_OBJECT
public:
    explicit DacVolumeControl(QWidget *parent = nullptr);
    void setState(double value, const QString &levelLabel, bool muted);
    DacVolumeTrack *track() const { return m_track; }
    QAbstractButton *speaker() const { return m_speaker; }
    QString levelLabel() const { return m_label; }
    QSize sizeHint() const override { return {360, 72}; }

Q_SIGNALS:
    void muteToggled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QAbstractButton *m_speaker;
    DacVolumeTrack *m_track;
    QString m_label;
    bool m_muted = false;
};

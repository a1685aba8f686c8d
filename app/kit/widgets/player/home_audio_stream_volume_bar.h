#pragma once

#include "kit/widgets/player/horizontal_volume_control.h"
#include "kit/widgets/player/horizontal_volume_control_controller.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QTimer;

// A step button laid over one end of the volume bar. A tap gives one step; a long press either
// repeats the step every 180 ms (no hold callbacks) or hands the hold to the caller, which ramps.
// The repeat follows elapsed time, so a busy event loop catches up instead of losing steps, and a
// hold always ends: on release, on cancel, when the window loses focus or another widget takes
// the pointer (the desktop sends no release then).
class _HomeVolumeStepButton : public QWidget {
    Q_OBJECT
public:
    enum class Glyph { minus, plus };
    static constexpr int kRepeatIntervalMs = 180;
    // Monotonic milliseconds; tests drive the repeat with their own.
    using Clock = std::function<qint64()>;

    _HomeVolumeStepButton(Glyph glyph, const QString &tooltip, QWidget *parent = nullptr);
    ~_HomeVolumeStepButton() override;

    std::function<void()> onStep;
    std::function<void()> onHoldStart;
    std::function<void()> onHoldEnd;

    void setScale(double k);
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // The platform's long-press delay unless a test sets another.
    void setLongPressDelayMs(int ms) { m_longPressMs = ms; }
    bool isHolding() const { return m_holding; }
    bool isRepeating() const { return m_repeatStartMs.has_value(); }

    // One check of the press at the clock's present time; the poll timer calls it.
    void _tick();
    void _startRepeating();
    void _stopRepeating();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _cancelPress();
    qint64 _nowMs() const;
    void _watchWindow();

    Glyph m_glyph;
    double m_k = 1;
    Clock m_clock;
    int m_longPressMs;
    QTimer *m_poll;
    bool m_pressed = false;
    bool m_longPress = false;
    bool m_holding = false;
    bool m_hovered = false;
    qint64 m_pressStartMs = 0;
    std::optional<qint64> m_repeatStartMs;
    qint64 m_stepsSent = 0;
    QPointer<QWidget> m_watchedWindow;
};

// The device volume bar of the Home control and the now-playing page: the ramping volume slider,
// 32 px high, with a minus button over its left end and a plus button over its right end, an
// optional speaker icon before it and an optional volume text after it. It keeps no device
// state: the caller gives the range, the value, the texts and the callbacks.
class HomeAudioStreamVolumeBar : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<bool()> canChangeVolume;
        std::function<void()> onPressStart;
        std::function<void(bool pressed)> onInteractionChanged;
        std::function<void(double value, bool send)> onVolumeChanged;
        std::function<void()> onDecrease;
        std::function<void()> onIncrease;
    };

    explicit HomeAudioStreamVolumeBar(QWidget *parent = nullptr);

    void setRange(double minValue, double maxValue, double scaleMaxValue);
    void setValue(double value);
    void setValueLabel(const QString &label);
    void setGradualRampEnabled(bool enabled);
    void setShowLeadingIcon(bool show);
    void setShowValueLabel(bool show);
    void setScale(double k);
    void setCallbacks(Callbacks callbacks);

    double minValue() const { return m_min; }
    double maxValue() const { return m_max; }
    double scaleMaxValue() const { return m_scaleMax; }
    const QString &valueLabel() const { return m_label; }
    bool showsLeadingIcon() const { return m_showIcon; }
    HorizontalVolumeControl *control() const { return m_control; }
    HorizontalVolumeControlController *controller() const { return m_controller; }
    _HomeVolumeStepButton *minusButton() const { return m_minus; }
    _HomeVolumeStepButton *plusButton() const { return m_plus; }
    int paintCount() const { return m_paints; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyStyle();
    void relayout();
    QFont labelFont() const;
    double labelWidth() const;

    double m_min = -64;
    double m_max = 0;
    double m_scaleMax = 0;
    double m_k = 1;
    QString m_label;
    bool m_showIcon = false;
    bool m_showLabel = false;
    int m_paints = 0;
    Callbacks m_callbacks;
    HorizontalVolumeControlController *m_controller;
    HorizontalVolumeControl *m_control;
    _HomeVolumeStepButton *m_minus;
    _HomeVolumeStepButton *m_plus;
};

// The small icon of the player's current audio output in the home screen's signal strip; a tap
// runs the given action (the audio input/output sheet).
class HomeAudioRouteIndicator : public QWidget {
    Q_OBJECT
public:
    explicit HomeAudioRouteIndicator(QWidget *parent = nullptr);

    void setRoute(const std::optional<QString> &asset, bool outputKnown);
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    const std::optional<QString> &asset() const { return m_asset; }
    // The icon's box: 39 x 24 for the wide line and local pictures, else 24 x 24.
    QSize iconSize() const;
    // What the icon shows: the route picture, the volume icon, or nothing.
    enum class Shows { nothing, volumeIcon, routePicture };
    Shows shows() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QPixmap routePixmap() const;
    QColor tint() const;

    std::optional<QString> m_asset;
    bool m_outputKnown = false;
    bool m_hovered = false;
    std::function<void()> m_onTap;
};

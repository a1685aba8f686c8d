#pragma once

#include "kit/widgets/player/horizontal_volume_control_controller.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QTimer;

// The app's volume slider: a thin bar with a circular thumb, an optional leading icon and value
// label. A press (or, with the gradual switch on, a drag) towards a higher value does not jump:
// it shows the target as a translucent preview and rises towards it at 14 units per second for as
// long as the press lasts; a move down applies at once. Every change of the shown value goes to
// the change callback, never from inside a paint or a layout (such reports are queued).
// It knows nothing of devices: the caller gives the range, the value and the callbacks.
class HorizontalVolumeControl : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRampUnitsPerSecond = 14.0;
    static constexpr int kDragThresholdPx = 8;
    static constexpr int kDismissMs = 180;
    static constexpr int kTickIntervalMs = 16;

    struct Style {
        double minValue = 0;
        double maxValue = 100;
        double scaleMaxValue = 100;
        // Drawn before the track, as given (already tinted), in leadingSize.
        QPixmap leading;
        QSize leadingSize{20, 20};
        double leadingGap = 8;
        QFont labelFont;
        QColor labelColor;
        double labelWidth = 0;
        double labelGap = 8;
        double trackHeight = 2;
        double pressedTrackHeight = 8;
        double height = 28;
        double thumbRadius = 6;
        double thumbEdgeInset = 0;
        bool fillWholeTrackAtScaleMax = false;
        QColor activeColor{Qt::white};
        QColor inactiveColor{Qt::gray};
        QColor thumbColor{Qt::white};
        QColor previewColor{255, 255, 255, 90};
    };
    struct Callbacks {
        std::function<bool()> canChangeVolume;
        std::function<void()> onPressStart;
        std::function<void(bool pressed)> onInteractionChanged;
        std::function<void(double value, bool send)> onVolumeChanged;
        std::function<QString(double value)> labelFormatter;
    };
    // Monotonic time in nanoseconds; tests drive the ramp with their own.
    using Clock = std::function<qint64()>;

    explicit HorizontalVolumeControl(QWidget *parent = nullptr);
    ~HorizontalVolumeControl() override;

    void setStyle(const Style &style);
    const Style &style() const { return m_style; }
    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    // The caller's value; not adopted while a ramp or a drag runs.
    void setValue(double value);
    double value() const { return m_value; }
    void setGradualRampEnabled(bool enabled) { m_gradual = enabled; }
    void setController(HorizontalVolumeControlController *controller);
    void setClock(Clock clock) { m_clock = std::move(clock); }

    double currentDisplayVolume() const;
    std::optional<double> pressPreviewVolume() const { return m_pressPreview; }
    std::optional<double> dismissingPreviewVolume() const { return m_dismissingPreview; }
    bool isPressed() const { return m_pressed; }
    bool isDragging() const { return m_dragging; }
    bool isRamping() const { return m_rampTarget.has_value(); }
    bool isTicking() const;
    QString labelText() const;
    // The track's rectangle inside the control.
    QRectF trackArea() const;
    // The x position (in control coordinates) of a value on the track.
    double xForValue(double value) const;

    // One ramp and animation step at the clock's present time; the timer calls it.
    void _handleTick();

    // While one lives on this thread, reports are queued to run after it (a paint or a layout of
    // a widget that hosts the control).
    class FrameScope {
    public:
        FrameScope();
        ~FrameScope();
        FrameScope(const FrameScope &) = delete;
        FrameScope &operator=(const FrameScope &) = delete;
    };
    static bool insideFrame();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double _clamp(double v) const;
    double _effectiveThumbEdgeInset(double width) const;
    double _calculateVolumeRatio(double v) const;
    double _calculateFillWidth(double v, double width) const;
    double _calculateVisualFillWidth(double v, double width) const;
    std::optional<double> _calculateVolume(const QPointF &position) const;
    bool _canChange() const;
    void _handlePointerDown(const QPointF &position);
    void _handlePointerMove(const QPointF &position);
    void _handlePointerUp(const QPointF &position);
    void _stopInteraction();
    void _updateVolumeTarget(double v);
    void _updateDragVolumeTarget(double v);
    void _setPressPreviewVolume(std::optional<double> v);
    void _clearPressPreview();
    void _startPressPreviewDismiss(double preview);
    void _startRamp(double v);
    void _stopRamp();
    void _setDisplayVolume(double v);
    void _notifyDeviceVolumeSafely(double v);
    void _setPressed(bool pressed);
    void _handleControllerChanged();
    void _updateTicker();
    qint64 _nowNs() const;

    Style m_style;
    Callbacks m_callbacks;
    double m_value = 0;
    bool m_gradual = true;
    std::optional<double> m_displayVolume;
    std::optional<double> m_rampTarget;
    std::optional<double> m_pressPreview;
    std::optional<double> m_dismissingPreview;
    std::optional<qint64> m_dismissStartNs;
    std::optional<QPointF> m_pointerDown;
    bool m_dragging = false;
    bool m_pressed = false;
    bool m_heldByController = false;
    bool m_hovered = false;
    std::optional<qint64> m_lastRampTickNs;
    qint64 m_lastWheelNs = 0;
    QTimer *m_ticker;
    QPointer<HorizontalVolumeControlController> m_controller;
    QMetaObject::Connection m_controllerConnection;
    Clock m_clock;
};

#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class AnimationController;
class DeviceSettingsProvider;
class QLabel;
class QTimer;
class VolumeSliderSettingsProvider;

// The player's volume as the Home control shows it, read from the settings provider.
struct HomeVolumeState {
    bool rawScale = false;
    double rawVolume = 0;
    double limitDb = 0;
    double shownLimit = 0;
    double scaleMin = -64;
    double scaleMax = 0;
    double shownValue = 0;

    static HomeVolumeState from(const DeviceSettingsProvider &settings);
};

// The volume bar of the Home control: minus, a track up to the limit, plus.
// A drag reports values (sent while dragging only with gradual sliding on, always on release);
// a held step button repeats.
class _HomeVolumeBar : public QWidget {
    Q_OBJECT
public:
    explicit _HomeVolumeBar(QWidget *parent = nullptr);

    void setRange(double minimum, double limit, double maximum);
    void setValue(double value);
    void setGradualSliding(bool on) { m_gradual = on; }
    double value() const { return m_value; }
    double limit() const { return m_limit; }

    std::function<bool()> canAdjust;
    std::function<void()> onInteraction;
    std::function<void(double value, bool send)> onValue;
    std::function<void(int step)> onStep;

    QRectF trackRect() const;
    QRect minusRect() const;
    QRect plusRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    double valueAt(double x) const;
    void dragTo(double x, bool release);

    double m_min = -64;
    double m_limit = 0;
    double m_max = 0;
    double m_value = 0;
    bool m_gradual = true;
    bool m_dragging = false;
    int m_heldStep = 0;
    QTimer *m_repeat;
};

// The volume control floated above the bottom chrome on the Home tab's root: collapsed a round
// toggle at the right edge, expanded a dark panel with the volume label and the volume bar.
// Changes go through DeviceSettingsProvider::updateDeviceVolume within the device's limit;
// a refused change shows the provider's reason once per interaction.
class HomeVolumeControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kToggleSize = 44;
    static constexpr int kExpandDurationMs = 260;

    HomeVolumeControl(DeviceSettingsProvider *settings, VolumeSliderSettingsProvider *slider, QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    HomeVolumeState state() const;
    QString labelText() const;
    _HomeVolumeBar *bar() const { return m_bar; }
    QWidget *toggleButton() const { return m_toggle; }
    AnimationController *expansion() const { return m_expansion; }

    static QString _formatHomeVolumeLabel(const HomeVolumeState &state);

    bool _canAdjustHomeVolume();
    void _stepHomeVolume(int step);
    void _updateHomeDeviceVolume(double shownValue, bool send);
    void clearRefusalGuard() { m_refusalShown = false; }

Q_SIGNALS:
    void expandedChanged(bool expanded);
    // A refusal was shown to the user as a toast.
    void refusalShown(const QString &message);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void syncFromProviders();
    void relayout();

    QPointer<DeviceSettingsProvider> m_settings;
    QPointer<VolumeSliderSettingsProvider> m_slider;
    bool m_expanded = false;
    bool m_refusalShown = false;
    AnimationController *m_expansion;
    QWidget *m_panel;
    QWidget *m_content;
    QLabel *m_icon;
    QLabel *m_label;
    _HomeVolumeBar *m_bar;
    QWidget *m_toggle;
};

#pragma once

#include "screens/device_settings/device_info_kit.h"
#include "screens/device_settings/device_info_pages_hooks.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtGui/QColor>

#include <memory>

class DeviceSettingsProvider;
class GifLoadingWidget;
class QGraphicsOpacityEffect;
class _SettingsSwitchRow;

// The hue bar or the brightness slider of the ambient-light page. A click or a drag moves it;
// Left and Right move it by one step, the wheel by five; a run of keys or wheel steps counts as
// one drag that ends 300 ms after its last step.
class _AmbientTrack : public QWidget {
    Q_OBJECT
public:
    enum class Kind { hue, brightness };
    static constexpr int kThumb = 22;

    explicit _AmbientTrack(Kind kind, QWidget *parent = nullptr);
    Kind kind() const { return m_kind; }
    // Hue 0..360 degrees, or brightness 0..255 in whole steps.
    double value() const { return m_value; }
    void setValue(double value);
    void setThumbColor(const QColor &color);
    // Where the thumb's left edge sits for a value, and the value under a position, in a track of width w.
    static double thumbLeft(Kind kind, double value, double width);
    static double valueAt(Kind kind, double x, double width);
    QSize sizeHint() const override;

Q_SIGNALS:
    // The user moved the thumb (press, drag, key or wheel step).
    void moved(double value);
    // The drag is over (release, or the end of a run of keys or wheel steps).
    void released();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void moveTo(double value);
    void step(double delta);
    Kind m_kind;
    double m_value = 0;
    QColor m_thumbColor;
    bool m_dragging = false;
    std::unique_ptr<PageTimer> m_runEnd;
};

// The ambient light of the player: on and off, three modes, a hue bar and a brightness slider.
// The page reads the player's values once after it opens and then keeps its own state; colour
// and brightness go out debounced, one command on its way at a time.
class AmbientLightSettingsScreen : public _InfoPage {
    Q_OBJECT
public:
    explicit AmbientLightSettingsScreen(QWidget *parent = nullptr);
    ~AmbientLightSettingsScreen() override;

    bool isLoading() const { return m_loading; }
    bool lightOn() const { return m_lightOn; }
    int mode() const { return m_mode; }
    double hue() const { return m_hue; }
    double brightness() const { return m_brightness; }
    bool isBusy() const { return m_busy; }
    QColor _selectedColor() const;
    QString brightnessText() const;
    static int brightnessPercent(double brightness);

    _AmbientTrack *hueBar() const { return m_hueBar; }
    _AmbientTrack *brightnessSlider() const { return m_brightnessBar; }
    _SettingsSwitchRow *powerRow() const { return m_power; }
    QAbstractButton *modeButton(int mode) const;
    double groupOpacity() const;

    void _syncFromProvider(DeviceSettingsProvider *provider);
    void _setEnabled(bool value);
    void _setMode(int mode);
    void _scheduleColorUpdate();
    void _sendColor(bool confirm);
    void _showSaveFailed();

protected:
    void showEvent(QShowEvent *event) override;
    // A change still waiting in the debounce is dropped; results that come later change nothing.
    void onClosed() override;

private:
    QCoro::Task<> start();
    QCoro::Task<> sendColorLoop(bool confirm);
    template <typename T>
    QCoro::Task<> runUpdate(T &field, T value, QCoro::Task<bool> (DeviceSettingsProvider::*send)(T));
    void render();

    QPointer<DeviceSettingsProvider> m_provider;
    bool m_started = false;
    bool m_lightOn = true;
    int m_mode = 0;
    double m_hue = 0.0;
    double m_brightness = 128.0;
    bool m_loading = true;
    bool m_busy = false;
    bool m_colorSending = false;
    bool m_colorPending = false;
    bool m_pendingConfirm = false;
    std::unique_ptr<PageTimer> m_debounce;

    GifLoadingWidget *m_spinner;
    QWidget *m_card;
    _SettingsSwitchRow *m_power;
    QWidget *m_group;
    QList<QAbstractButton *> m_modeButtons;
    _AmbientTrack *m_hueBar;
    _AmbientTrack *m_brightnessBar;
    class QLabel *m_percent;
    QGraphicsOpacityEffect *m_groupEffect;
    QGraphicsOpacityEffect *m_cardEffect;
};

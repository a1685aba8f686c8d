#pragma once

#include <QtCore/QPointer>
#include <QtGui/QRegion>
#include <QtWidgets/QWidget>

#include <functional>

class AnimationController;
class DeviceSettingsProvider;
class HomeAudioStreamVolumeBar;
class QLabel;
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
    // Whether the device has reported its volume; until then the label reads "-".
    bool known = false;

    static HomeVolumeState from(const DeviceSettingsProvider &settings);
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
    HomeAudioStreamVolumeBar *bar() const { return m_bar; }
    QWidget *toggleButton() const { return m_toggle; }
    AnimationController *expansion() const { return m_expansion; }
    // What shows, in this widget's coordinates: the round toggle, and the panel while it is out.
    QRegion visibleShape() const;

    static QString _formatHomeVolumeLabel(const HomeVolumeState &state);

    bool _canAdjustHomeVolume();
    void _stepHomeVolume(int step);
    void _updateHomeDeviceVolume(double shownValue, bool send);
    void clearRefusalGuard() { m_refusalShown = false; }

Q_SIGNALS:
    // The visible shape moved or changed size.
    void shapeChanged();
    // A refusal was shown to the user as a toast.
    void refusalShown(const QString &message);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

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
    HomeAudioStreamVolumeBar *m_bar;
    QWidget *m_toggle;
};

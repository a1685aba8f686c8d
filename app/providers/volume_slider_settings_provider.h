#pragma once

#include <QtCore/QObject>

// The gradual volume control switch that every volume slider of the app reads.
class VolumeSliderSettingsProvider : public QObject {
    Q_OBJECT
public:
    explicit VolumeSliderSettingsProvider(QObject *parent = nullptr);

    bool enableGradualVolumeSliding() const { return _enableGradualVolumeSliding; }
    void loadSettings();
    void setEnableGradualVolumeSliding(bool value);

Q_SIGNALS:
    void changed();

private:
    bool _enableGradualVolumeSliding = true;
};

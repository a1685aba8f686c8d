#include "providers/volume_slider_settings_provider.h"

#include "providers/app_preferences.h"

#include <QtCore/QDebug>

namespace {
const QString kGradualKey = QStringLiteral("enable_gradual_volume_slider_control");
}

VolumeSliderSettingsProvider::VolumeSliderSettingsProvider(QObject *parent)
    : QObject(parent)
{
}

void VolumeSliderSettingsProvider::loadSettings()
{
    const std::optional<QVariant> stored = AppPreferences::read(kGradualKey);
    if (!stored) {
        _enableGradualVolumeSliding = true;
    } else {
        const QString text = stored->toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            _enableGradualVolumeSliding = true;
        else if (text == QLatin1String("false") || text == QLatin1String("0"))
            _enableGradualVolumeSliding = false;
        else
            qDebug().noquote() << QStringLiteral("[VolumeSliderSettings] Failed to load settings: ")
                    + QStringLiteral("stored value is not a boolean: ") + stored->toString();
    }
    Q_EMIT changed();
}

void VolumeSliderSettingsProvider::setEnableGradualVolumeSliding(bool value)
{
    if (value == _enableGradualVolumeSliding)
        return;
    _enableGradualVolumeSliding = value;
    Q_EMIT changed();
    if (!AppPreferences::write(kGradualKey, value))
        qDebug().noquote() << QStringLiteral("[VolumeSliderSettings] Failed to save settings: ")
                + QStringLiteral("the preferences store refused the write");
}

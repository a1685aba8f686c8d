#include "providers/volume_slider_settings_provider.h"

#include "core/constants/preference_keys.h"
#include "core/utils/preferences_utils.h"

#include <QtCore/QDebug>

namespace {
const QString kGradualKey = QString::fromLatin1(PreferenceKeys::enableGradualVolumeSliderControl);
}

VolumeSliderSettingsProvider::VolumeSliderSettingsProvider(QObject *parent)
    : QObject(parent)
{
}

void VolumeSliderSettingsProvider::loadSettings()
{
    PreferencesUtils &prefs = PreferencesUtils::instance();
    if (!prefs.contains(kGradualKey)) {
        _enableGradualVolumeSliding = true;
    } else if (const std::optional<bool> stored = prefs.getBool(kGradualKey)) {
        _enableGradualVolumeSliding = *stored;
    } else {
        qDebug().noquote() << QStringLiteral("[VolumeSliderSettings] Failed to load settings: ")
                + QStringLiteral("the stored value is not a boolean");
    }
    Q_EMIT changed();
}

void VolumeSliderSettingsProvider::setEnableGradualVolumeSliding(bool value)
{
    if (value == _enableGradualVolumeSliding)
        return;
    _enableGradualVolumeSliding = value;
    Q_EMIT changed();
    if (!PreferencesUtils::instance().setBool(kGradualKey, value))
        qDebug().noquote() << QStringLiteral("[VolumeSliderSettings] Failed to save settings: ")
                + QStringLiteral("the preferences store refused the write");
}

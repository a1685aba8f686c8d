#pragma once

#include "data/models/device_settings_info.h"
#include "screens/device_settings/device_info_kit.h"

#include <optional>

// The player's firmware versions: the current one and the latest the player knows of.
class FirmwareUpgradeScreen : public _InfoPage {
    Q_OBJECT
public:
    explicit FirmwareUpgradeScreen(QWidget *parent = nullptr);
    struct Versions {
        QString current;
        QString latest;
        bool newer = false;
    };
    static Versions _versions(const std::optional<DeviceSettingsInfo> &info, const QWidget *context);
    QString currentText() const;
    QString latestText() const;
    bool showsRedDot() const;

protected:
    void onProviderChanged() override;

private:
    class _VersionLine *m_current;
    class _VersionLine *m_latest;
};

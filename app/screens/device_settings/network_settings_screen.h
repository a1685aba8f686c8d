#pragma once

#include "data/models/device_settings_info.h"
#include "screens/device_settings/device_info_kit.h"

#include <QtCore/QStringList>

#include <optional>

class QLabel;

// The player's network: a Wi-Fi card and a wired card, each with its address and MAC address.
class NetworkSettingsScreen : public _InfoPage {
    Q_OBJECT
public:
    explicit NetworkSettingsScreen(QWidget *parent = nullptr);
    // The four values, Wi-Fi address and MAC, then wired address and MAC.
    QStringList values() const;
    static QStringList _networkValues(const std::optional<DeviceSettingsInfo> &info, const QWidget *context);

protected:
    void showEvent(QShowEvent *event) override;
    void onProviderChanged() override;

private:
    QList<QLabel *> m_values;
};

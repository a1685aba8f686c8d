#pragma once

#include "presentation/screens/device_add/device_add_page.h"

// The DAC's set-up over Bluetooth LE, opened from the model choice with the model and the
// series label. Until the DAC set-up pages exist it names the series and says what comes.
class BleDeviceScanScreen : public DeviceAddPage {
    Q_OBJECT
public:
    static constexpr const char *kRouteName = "ble_device_scan";

    BleDeviceScanScreen(const QString &model, const QString &seriesLabel, QWidget *parent = nullptr);

    QString model() const { return m_model; }
    QString seriesLabel() const { return m_seriesLabel; }

private:
    QString m_model;
    QString m_seriesLabel;
};

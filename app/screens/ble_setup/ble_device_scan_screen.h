#pragma once

#include "core/platform/ble_plugin.h"
#include "screens/device_add/device_add_app_bar.h"
#include "screens/device_add/device_add_page.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <chrono>

class AppButton;
class BleCentralPlugin;
class DeviceAddAppBar;
class QStackedLayout;
class QTimer;
class QVBoxLayout;
class ThemedLabel;

// The first page of a DAC's Wi-Fi set-up: ten seconds of Bluetooth LE scanning for the maker's
// DACs, then the list of what was found, each with a Configure button that opens the DAC's
// Wi-Fi network list.
class BleDeviceScanScreen : public DeviceAddPage {
    Q_OBJECT
public:
    static constexpr const char *kRouteName = "ble_device_scan";
    static constexpr std::chrono::milliseconds kScanWindow{10000};
    static inline const QString kMakerWord = QStringLiteral("Velmora");

    BleDeviceScanScreen(const QString &deviceModel, const QString &seriesName, QWidget *parent = nullptr);
    ~BleDeviceScanScreen() override;

    QString model() const { return m_deviceModel; }
    QString seriesLabel() const { return m_seriesName; }
    bool isScanning() const { return m_scanning; }
    const QList<BleScanResult> &foundDevices() const { return m_foundDevices; }
    bool hasStopTimer() const { return m_stopTimer != nullptr; }
    QAbstractButton *rescanButton() const;
    // The rows of the result view, in list order.
    QList<QAbstractButton *> deviceRows() const;
    // The text a device row shows.
    static QString rowTitle(const BleScanResult &device, const QString &unnamed);
    // Tests shorten the scan window.
    static void setScanWindowForTests(std::chrono::milliseconds window);

    void _checkPermissionsAndStartScan();
    void _startScan();
    void _showBluetoothOffDialog();
    void _showPermissionDeniedDialog();
    void _navigateToWifiList(const BleScanResult &device);

protected:
    void showEvent(QShowEvent *event) override;

private:
    BleCentralPlugin &central() const;
    void _onScanResults(const QList<BleScanResult> &results);
    void _stopScan();
    void _closeScreen();
    void _rebuild();
    void _rebuildList();

    QString m_deviceModel;
    QString m_seriesName;
    bool m_scanning = true;
    bool m_started = false;
    bool m_scanRunning = false;
    bool m_dialogOpen = false;
    QList<BleScanResult> m_foundDevices;
    QTimer *m_stopTimer = nullptr;
    int m_scanGeneration = 0;

    DeviceAddAppBar *m_bar = nullptr;
    QStackedLayout *m_views = nullptr;
    QWidget *m_scanningView = nullptr;
    QWidget *m_resultView = nullptr;
    ThemedLabel *m_headline = nullptr;
    ThemedLabel *m_count = nullptr;
    QWidget *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QWidget *m_emptyView = nullptr;
    AppButton *m_scanningRescan = nullptr;
    AppButton *m_resultRescan = nullptr;
};

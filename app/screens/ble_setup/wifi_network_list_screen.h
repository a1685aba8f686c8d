#pragma once

#include "core/platform/ble_plugin.h"
#include "data/services/ble_setup/fsapi_service.h"
#include "screens/ble_setup/ble_setup_list_row.h"
#include "screens/device_add/device_add_app_bar.h"
#include "screens/device_add/device_add_page.h"
#include "kit/widgets/common/app_button.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

class AppButton;
class DeviceAddAppBar;
class QStackedLayout;
class QVBoxLayout;
class ThemedLabel;

// The second page of a DAC's Wi-Fi set-up: it links to the DAC over Bluetooth LE, puts it into
// set-up mode, waits for the user to confirm on the DAC and lists the networks the DAC sees. An
// open network is set up from here; a protected one opens the passphrase page.
class WifiNetworkListScreen : public DeviceAddPage {
    Q_OBJECT
public:
    static constexpr const char *kRouteName = "wifi_network_list";
    static inline const QString kDefaultName = QStringLiteral("DAC-R4");

    WifiNetworkListScreen(const BleScanResult &device, const QString &deviceModel, QWidget *parent = nullptr);
    ~WifiNetworkListScreen() override;

    FsapiService *service() const { return m_service; }
    const BleScanResult &device() const { return m_device; }
    QString deviceModel() const { return m_deviceModel; }
    bool isLoading() const { return m_loading; }
    bool isLinked() const { return m_linked; }
    std::optional<QString> errorText() const { return m_errorText; }
    std::optional<QString> statusText() const { return m_statusText; }
    std::optional<QString> selectedNetwork() const { return m_selectedNetwork; }
    const QList<WifiNetworkEntry> &networks() const { return m_networks; }
    bool showsOpenHotspotStrip() const;
    QList<BleSetupListRow *> networkRows() const;
    QAbstractButton *retryButton() const { return m_retry; }
    QAbstractButton *nextButton() const { return m_next; }
    // The name shown for the DAC: its reported name, or "DAC-R4".
    QString displayName() const;

    QCoro::Task<> _connectAndGetWifiList(bool updateLoadingState = true);
    void _selectWifi(const QString &ssid, bool encrypted);
    QCoro::Task<> _configureWifi(QString ssid);

    // Test seams of the views (screenshots): the state as a load would leave it.
    void setStateForTests(bool loading, bool linked, std::optional<QString> error, std::optional<QString> status,
                          QList<WifiNetworkEntry> networks);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _rebuild();
    void _rebuildList();

    BleScanResult m_device;
    QString m_deviceModel;
    FsapiService *m_service;
    bool m_loading = true;
    bool m_linked = false;
    std::optional<QString> m_errorText;
    QList<WifiNetworkEntry> m_networks;
    std::optional<QString> m_selectedNetwork;
    std::optional<QString> m_statusText;
    bool m_started = false;
    int m_loadGeneration = 0;

    DeviceAddAppBar *m_bar = nullptr;
    QStackedLayout *m_views = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_errorView = nullptr;
    QWidget *m_contentView = nullptr;
    ThemedLabel *m_status = nullptr;
    ThemedLabel *m_error = nullptr;
    ThemedLabel *m_name = nullptr;
    QWidget *m_strip = nullptr;
    QWidget *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QWidget *m_emptyView = nullptr;
    AppButton *m_retry = nullptr;
    AppButton *m_next = nullptr;
};

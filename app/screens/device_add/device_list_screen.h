#pragma once

#include "data/models/service_info.h"
#include "screens/device_add/device_add_app_bar.h"
#include "screens/device_add/device_add_page.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DeviceDiscoverySource;
class MdnsDeviceProvider;
class QStackedLayout;
class QTimer;
class QVBoxLayout;

enum class DeviceConnectionStep { searching, results };

// The search step of adding a network player: a discovery scan (at most 20 s per search), the
// players found, connect by a tap, a typed address, the pairing scanner and the network check.
// A connect that succeeds replaces the whole navigation stack with the shell on Home. While the
// screen is open it holds a manual device-selection lease and the lease of its scan.
class DeviceListScreen : public DeviceAddPage {
    Q_OBJECT
public:
    static constexpr const char *kRouteName = "device_list";

    struct Timings {
        std::chrono::milliseconds firstResultCheck{3000};
        std::chrono::milliseconds resultRecheck{200};
        std::chrono::milliseconds searchTimeout{20000};
        std::chrono::milliseconds successToastDelay{300};
    };
    struct Options {
        // The scan; the connection manager's own when not given.
        std::shared_ptr<DeviceDiscoverySource> discovery;
        Timings timings;
    };
    // Replaces the default options of screens made without any (tests; empty restores).
    static void setDefaultOptionsFactory(std::function<Options()> factory);

    explicit DeviceListScreen(std::optional<QString> selectedModel = std::nullopt, QWidget *parent = nullptr);
    DeviceListScreen(std::optional<QString> selectedModel, Options options, QWidget *parent = nullptr);
    ~DeviceListScreen() override;

    // The display list: discovered devices merged by trimmed SN, else by address, first seen first.
    static QList<ServiceInfo> _mergeDevicesForDisplay(const QList<ServiceInfo> &devices);
    static QString _buildDeviceListSignature(const QList<ServiceInfo> &devices);

    std::optional<QString> selectedModel() const { return m_selectedModel; }
    DeviceConnectionStep currentStep() const { return _currentStep; }
    const std::optional<ServiceInfo> &selectedDevice() const { return _selectedDevice; }
    std::optional<int> scanLeaseId() const { return _scanLeaseId; }
    bool searchTimedOut() const { return _searchTimedOut; }
    bool isConnecting() const { return _isConnecting; }
    // The devices shown now (the results step's list).
    QList<ServiceInfo> shownDevices() const;
    bool isBusy() const;
    QWidget *connectingDialog() const;
    // The no-devices view's scan entry (shown only while a camera is present).
    QWidget *scanToAddButton() const { return m_scanToAdd; }

    // The user's actions.
    void _restartSearch();
    void selectDevice(const ServiceInfo &device);
    void pressConnect();
    void _connectToDevice(ServiceInfo device);
    void _connectToManualDevice(QString address);
    void _openQrScannerOrSettings();
    void _showMoreMenu();
    void _showManualAddDeviceDialog();
    void _openNetworkDetection();
    // The manual sheet's Add: checks the text and connects; false when the sheet stays open.
    bool submitManualAddress(const QString &text);

    // The QR pairing scanner the more menu and the no-devices view open (registered by it).
    using QrScannerOpener = std::function<RouteFuture(QWidget *context)>;
    static void setQrScannerOpener(QrScannerOpener opener);

Q_SIGNALS:
    // A connect attempt of the screen ended (succeeded or not, dismissed or not).
    void connectFinished(bool succeeded);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct ConnectingDialogHandle;

    QCoro::Task<> _startSearching();
    void _scheduleSearchResultTransition(int generation, std::chrono::milliseconds delay);
    void _onSearchTimeout(int generation);
    void _ensureDefaultSelection(const QList<ServiceInfo> &list);
    QList<ServiceInfo> _currentMerged() const;
    void _rebuild();
    void _rebuildResults();
    void _updateConnectButton();
    void _updateTitleSpinner();
    void _bindProvider();

    QCoro::Task<> _runConnect(std::optional<ServiceInfo> device, std::optional<QString> address);
    std::shared_ptr<ConnectingDialogHandle> _showConnectingDialog();
    static void _hideConnectingDialog(const std::shared_ptr<ConnectingDialogHandle> &handle);
    static QCoro::Task<> _hideConnectingDialogAndWait(std::shared_ptr<ConnectingDialogHandle> handle);
    void _openShellAfterSuccess(const QString &successMessage);

    std::optional<QString> m_selectedModel;
    Options m_options;

    DeviceConnectionStep _currentStep = DeviceConnectionStep::searching;
    std::optional<ServiceInfo> _selectedDevice;
    std::optional<QString> _deviceListSignature;
    QTimer *_resultTransitionTimer = nullptr;
    QTimer *_searchTimeoutTimer = nullptr;
    int _searchGeneration = 0;
    std::optional<int> _scanLeaseId;
    bool _searchTimedOut = false;
    std::shared_ptr<ConnectingDialogHandle> _connectingDialog;
    bool _isConnecting = false;
    QPointer<MdnsDeviceProvider> _mdnsProvider;
    std::optional<int> _manualSelectionLeaseId;
    bool _manualSelectionLeasePending = false;
    bool m_started = false;
    bool m_disposed = false;
    bool m_selectionCheckPending = false;

    DeviceAddAppBar *m_appBar = nullptr;
    QWidget *m_titleSpinner = nullptr;
    QStackedLayout *m_steps = nullptr;
    QWidget *m_searchingView = nullptr;
    QWidget *m_resultsView = nullptr;
    QWidget *m_listView = nullptr;
    QVBoxLayout *m_cards = nullptr;
    QWidget *m_emptyView = nullptr;
    QAbstractButton *m_connectButton = nullptr;
    QWidget *m_scanToAdd = nullptr;
    QList<ServiceInfo> m_shown;
};

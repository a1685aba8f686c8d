#pragma once

#include "core/platform/permissions_plugin.h"
#include "kit/navigation/route.h"
#include "screens/device_add/device_add_page.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

class HttpMainConnectionCancellationHandle;
class LifecycleSource;
class QrCameraScanner;
class QTimer;
class Route;
enum class AppLifecycleState;

namespace qrscanner {
class CameraView;
class PurposeNotice;
class BarButton;
} // namespace qrscanner

// Reads the pairing code a player shows, through the computer's camera: asks for the camera
// permission (explaining why while the prompt is up, sending the user to the settings when it is
// off for good), shows the device the code describes and connects to it. The camera runs only
// while the app is in the foreground; the scan window is decoded off the UI thread.
class QrScannerScreen : public DeviceAddPage {
    Q_OBJECT
public:
    static constexpr const char *kRouteName = "qr_scanner";
    static constexpr int kScanWindow = 250;

    explicit QrScannerScreen(QWidget *parent = nullptr);
    ~QrScannerScreen() override;

    // Lets the device search open this screen from its more menu and its no-devices view.
    static void registerWithDeviceList();
    static RouteFuture open(QWidget *context);

    // The scanner controller: its video sink is where the pictures come in.
    QrCameraScanner *scanner() const { return _scannerController; }
    bool isProcessing() const { return _isProcessing; }
    bool isConnecting() const { return _isConnecting; }
    bool isCheckingPermission() const { return _isCheckingPermission; }
    bool showsPermissionPurposeNotice() const { return _showPermissionPurposeNotice; }
    PermissionStatus cameraPermissionStatus() const { return _cameraPermissionStatus; }
    // Whether the camera was asked to run (and detections count).
    bool isScanning() const { return m_scanning; }
    // Light ticks given for codes that were not pairing codes (the desktop has no vibration).
    int hapticTicks() const { return m_ticks; }

    // The scanner's detection: the texts of the codes read in one picture.
    void _foundBarcode(const QStringList &codes);
    void _connectToDevice(const QString &name, const QString &ip, const std::optional<QString> &deviceModel,
                          bool closeInfoDialog = true);

    struct Timings {
        int purposeNoticeDelayMs = 250;
    };
    static void setDefaultTimings(const Timings &timings);

Q_SIGNALS:
    void stateChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Attempt;

    QCoro::Task<> _checkCameraPermissionAndStartScan();
    QCoro::Task<PermissionStatus> _requestPermission();
    void _ensureController();
    void _startScanning();
    void _stopScanning();
    void _parseQrCode(const QString &text);
    void _resetScanning();
    void _showError(const QString &message);
    void _showDeviceInfo(const QString &name, const QString &ip, const std::optional<QString> &deviceModel);
    void _showPermanentCameraPermissionDialog();
    QCoro::Task<> _refreshCameraPermissionAfterSettings();
    void _resumeScanningAfterAbandonedConnection();
    QCoro::Task<> _runConnect(QString name, QString ip, std::optional<QString> deviceModel, bool closeInfoDialog);
    void _closeScreen();
    void _onLifecycle(AppLifecycleState state);
    void _rebuild();
    void _layoutOverlay();
    void _updateScanWindow();

    QrCameraScanner *_scannerController = nullptr;
    HttpMainConnectionCancellationHandle *_activeConnectionHandle = nullptr;
    bool _isProcessing = false;
    bool _isConnecting = false;
    bool _isCheckingPermission = true;
    bool _isRequestingPermission = false;
    bool _showPermissionPurposeNotice = false;
    bool _awaitingSettingsReturn = false;
    bool _isPermissionDialogShowing = false;
    PermissionStatus _cameraPermissionStatus = PermissionStatus::Denied;

    Timings m_timings;
    bool m_scanning = false;
    bool m_started = false;
    bool m_disposed = false;
    int m_ticks = 0;
    std::shared_ptr<Attempt> m_attempt;
    QPointer<Route> m_infoDialog;
    QPointer<LifecycleSource> m_lifecycle;
    QTimer *m_noticeTimer = nullptr;
    QWidget *m_bar = nullptr;
    qrscanner::BarButton *m_torch = nullptr;
    qrscanner::CameraView *m_camera = nullptr;
    qrscanner::PurposeNotice *m_notice = nullptr;
};

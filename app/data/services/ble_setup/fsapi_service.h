#pragma once

#include "core/platform/ble_plugin.h"
#include "data/models/wifi_connection_state.h"
#include "data/services/ble_setup/fsapi_protocol.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class BleService;
class FsapiClient;

// One network the DAC sees, in the DAC's list order.
struct WifiNetworkEntry {
    QString ssid;
    qint64 privacy = 0;
    qint64 wpscapability = 0;
    bool encrypted = false;
    qint64 key = 0;
};

// Every wait and pause of the set-up, so tests can run them fast.
struct FsapiServiceTimings {
    std::chrono::milliseconds connectTimeout{35000};
    std::chrono::milliseconds writeTimeout{15000};
    std::chrono::milliseconds requestTimeout{10000};
    std::chrono::milliseconds setupModeSettle{2000};
    std::chrono::milliseconds setupStatePoll{1000};
    std::chrono::milliseconds scanFinishedWait{6000};
    std::chrono::milliseconds scanFinishedCheck{500};
    std::chrono::milliseconds rescanLimit{30000};
    std::chrono::milliseconds rescanPoll{800};
    std::chrono::milliseconds listRetryPause{2000};
    std::chrono::milliseconds configureReadyLimit{20000};
    std::chrono::milliseconds rsaReadyLimit{120000};
    std::chrono::milliseconds rsaReadyPoll{2000};
    std::chrono::milliseconds wifiConnectionLimit{60000};
    std::chrono::milliseconds wifiConnectionPoll{2000};
    std::chrono::milliseconds deviceIpLimit{8000};
    std::chrono::milliseconds deviceIpPoll{2000};
};

// Gives one DAC its Wi-Fi settings over the Bluetooth LE set-up link: one instance per set-up.
// connect and configureWifiNetwork throw to the set-up screens (FsapiException, TimeoutException,
// BleCentralError); the other steps report failure by their result.
class FsapiService : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxModeListRequests = 32;
    static constexpr int kMaxNetworks = 100;
    using Clock = std::function<qint64()>;
    using Sleep = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    explicit FsapiService(QObject *parent = nullptr);
    ~FsapiService() override;

    // The registered plug-in unless a test gives its own.
    void setCentral(BleCentralPlugin *central) { m_central = central; }
    void setTimings(const FsapiServiceTimings &timings) { m_timings = timings; }
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setSleep(Sleep sleep) { m_sleep = std::move(sleep); }

    std::optional<SetupState> currentSetupState() const { return m_currentSetupState; }
    const std::optional<BleScanResult> &device() const { return m_device; }
    bool isConnected() const { return m_client != nullptr; }

    QCoro::Task<> connect(BleScanResult device);
    QCoro::Task<bool> enterSetupMode();
    QCoro::Task<bool> waitForSetupWifiReady(std::chrono::milliseconds limit);
    QCoro::Task<bool> waitForSetupReadyForWifiList(std::chrono::milliseconds limit) { return waitForSetupWifiReady(limit); }
    QCoro::Task<QList<WifiNetworkEntry>> setupGetWifiList();
    QCoro::Task<> configureWifiNetwork(QString passphrase, QString ssid);
    QCoro::Task<bool> waitForWifiConnection();
    QCoro::Task<std::optional<QString>> waitForDeviceIP();
    QCoro::Task<bool> exitSetupMode();
    QCoro::Task<> disconnect();

    // Building blocks.
    QCoro::Task<FsapiValue> getNode(QString path);
    QCoro::Task<bool> setNode(QString path, FsapiValue value, QString dataType);
    QCoro::Task<std::optional<SetupState>> getSetupState();
    QCoro::Task<std::optional<qint64>> getRsaStatus();
    QCoro::Task<bool> waitForRsaReady();
    QCoro::Task<std::optional<QString>> getRsaPublicKey();
    QCoro::Task<bool> setWifiPassword(QString passphrase);
    QCoro::Task<bool> setWifiSSID(QString ssid);
    QCoro::Task<bool> commitNetworkChanges();
    QCoro::Task<bool> enableWifiInterface();
    QCoro::Task<std::optional<WifiConnectionStatus>> getWifiConnectionStatus();
    QCoro::Task<std::optional<QString>> getDeviceIP();
    QCoro::Task<bool> setDeviceMode(qint64 mode);

    // The next mode-list frame id: 100..255, then 100 again.
    int nextModeListFrameId();
    // One scan-list entry from its field values.
    static WifiNetworkEntry _parseWifiFields(const QList<FsapiField> &fields, qint64 key);
    // The network name from the first field: hex-encoded printable UTF-8 is decoded.
    static QString _decodeSsid(const FsapiValue &field);
    // Every character is one the DAC can receive (U+0000 to U+00FF).
    static bool isTransmittablePassphrase(const QString &passphrase);

Q_SIGNALS:
    // The Wi-Fi scan node's notified value; 0 means the scan has finished.
    void wifiScanStatus(qint64 value);

private:
    void _handleNotification(const FsapiResponse &record);
    QCoro::Task<std::optional<quint32>> _getSetupModeKeyFromValidModes();
    QCoro::Task<QList<WifiNetworkEntry>> _getWifiListUsingListNext();
    QCoro::Task<QList<WifiNetworkEntry>> _parseWifiListFromResponse(FsapiResponse first);
    QCoro::Task<FsapiResponse> request(QByteArray frame);
    QCoro::Task<> pause(std::chrono::milliseconds delay);
    qint64 now() const;

    BleCentralPlugin *m_central = nullptr;
    FsapiServiceTimings m_timings;
    Clock m_clock;
    Sleep m_sleep;
    std::optional<BleScanResult> m_device;
    std::unique_ptr<BleService> m_link;
    FsapiClient *m_client = nullptr;
    int m_linkSubscription = 0;
    QMetaObject::Connection m_notificationSubscription;
    std::optional<SetupState> m_currentSetupState;
    qint64 modeListFrameCounter = 100;
};

#pragma once

#include "core/platform/ble_plugin.h"
#include "data/models/service_info.h"
#include "data/services/ble_setup/dac_wifi_fsapi_ready_service.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class FsapiService;

// What the set-up pages take from their surroundings; tests give shorter waits and their own
// central through configureService.
struct BleSetupEnvironment {
    std::function<void(FsapiService &)> configureService;
    DacWifiFsapiReadyService::Timings readyTimings;
    std::chrono::milliseconds confirmLimit{60000};
    // Called with each step's name as the completion reaches it (the set-up benchmark's split).
    std::function<void(const QString &step)> stepReached;

    static BleSetupEnvironment &current();
};

// The end of a DAC's Wi-Fi set-up once the DAC reports its Wi-Fi connection: its IP address, the
// link closed, the readiness check, the saved DAC, the network players left and the DAC
// connected. Every step after an await stops when the page is gone.
struct WifiSetupCompletion {
    enum class Path { openNetwork, passphrase };
    enum class Outcome { success, failed, stopped };
    struct Result {
        Outcome outcome = Outcome::stopped;
        // The user text of a failure (already localised), or the saved entry's address.
        QString text;
        std::optional<ServiceInfo> entry;
    };

    static QCoro::Task<Result> run(QPointer<QWidget> page, QPointer<FsapiService> service, BleScanResult device,
                                   QString deviceModel, QString ssid, Path path);
    // Replaces everything on the root navigator with the shell on the Device tab.
    static void returnToDeviceTab(QWidget *context);
};

#pragma once

#include "data/models/service_info.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

class QWidget;

// Where the Device tab reaches pages and sheets that other screens own. Each hook starts with a
// stand-in of this folder; the owning screen installs its own once (at start-up, before any
// Device tab exists), and tests replace them to watch the calls.
class DeviceScreenHooks {
public:
    // The add-device introduction (not first set-up), opened on the root navigator by the Add
    // button until the user has once gone past it.
    using OpenAddIntroduction = std::function<void(QWidget *context)>;
    // The model choice, opened on the root navigator by the Add button once the introduction was
    // seen, and after the last device was deleted.
    using OpenModelSelection = std::function<void(QWidget *context)>;
    // The one app-wide connection diagnostic sheet: the failure text and a Reconnect action.
    using ShowConnectionDiagnostic =
        std::function<void(QWidget *context, const QString &description, std::function<void()> onReconnect)>;
    using DismissConnectionDiagnostic = std::function<void()>;
    // The network detection dialog for one device (a tap outside closes it).
    using ShowNetworkDiagnostic = std::function<void(QWidget *context, const ServiceInfo &device)>;
    // The DAC's Bluetooth set-up scan page for a model, opened on the root navigator.
    using OpenBleDeviceScan = std::function<void(QWidget *context, const QString &model)>;
    // Screen mirroring of the connected player; answers the error text when it could not start.
    using StartScreenMirroring = std::function<std::optional<QString>(QWidget *context)>;

    // A device's settings page (the network player's, or a DAC's), pushed on the root navigator
    // keyed by address ":" port ":" SN; onClosed runs once the page has been closed.
    using OpenDeviceSettings = std::function<void(QWidget *context, const ServiceInfo &device, std::function<void()> onClosed)>;

    static OpenAddIntroduction &openAddIntroduction();
    static OpenDeviceSettings &openPlayerSettings();
    static OpenDeviceSettings &openDacSettings();
    static OpenModelSelection &openModelSelection();
    static ShowConnectionDiagnostic &showConnectionDiagnostic();
    static DismissConnectionDiagnostic &dismissConnectionDiagnostic();
    static ShowNetworkDiagnostic &showNetworkDiagnostic();
    static OpenBleDeviceScan &openBleDeviceScan();
    static StartScreenMirroring &startScreenMirroring();

    // Puts every hook back to this folder's stand-in.
    static void resetToStandIns();

    // The stand-ins' texts.
    static inline const QString kMirroringUnavailable = QStringLiteral("screen mirroring is not available yet");
};

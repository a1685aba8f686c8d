/*
 * Runs a timed Bluetooth LE scan and turns what it hears into rows that lead on to the Wi-Fi
 * network list. The first show queues a check of the adapter and then of two permissions; when
 * they pass, _startScan() clears the old results, starts the radio and arms a one-shot timer.
 * Results gather in m_foundDevices while the scanning view is up, and the timer's end swaps in the
 * result view. m_scanning picks the view, m_scanRunning tells whether a stopScan() is still due,
 * and m_scanGeneration lets callbacks of earlier scans be ignored.
 */
#include "screens/ble_setup/ble_device_scan_screen.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/platform/platform_plugins.h"
#include "core/utils/app_logger.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "screens/ble_setup/ble_setup_dialog.h"
#include "screens/ble_setup/ble_setup_icon.h"
#include "screens/ble_setup/ble_setup_list_row.h"
#include "screens/ble_setup/ble_setup_product_picture.h"
#include "screens/ble_setup/ble_setup_widgets.h"
#include "screens/ble_setup/wifi_network_list_screen.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/app_scroll_behavior.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/theme/theme_palette.h"

#include <QtCore/QTimer>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString kTag = QStringLiteral("BleDeviceScanScreen");

// One value for the whole process, set from kScanWindow on first use. _startScan() reads it when
// it arms the timer, so a change reaches the next scan and not the one already running.
std::chrono::milliseconds &scanWindow()
{
    static std::chrono::milliseconds window = BleDeviceScanScreen::kScanWindow;
    return window;
}

} // namespace

void BleDeviceScanScreen::setScanWindowForTests(std::chrono::milliseconds window) { scanWindow() = window; }

// Builds both views once and starts no scan; showEvent() does that. Later state changes only
// switch views and refill texts and rows.
BleDeviceScanScreen::BleDeviceScanScreen(const QString &deviceModel, const QString &seriesName, QWidget *parent)
    : DeviceAddPage(parent)
    , m_deviceModel(deviceModel)
    , m_seriesName(seriesName)
{
    setObjectName(QStringLiteral("bleDeviceScanScreen"));
    const S &s = S::of(this);
    auto *column = new QVBoxLayout(this->column());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new DeviceAddAppBar(s.searchingDevice(), true, this->column());
    connect(m_bar, &DeviceAddAppBar::backRequested, this, &DeviceAddPage::requestBack);
    column->addWidget(m_bar);

    auto *body = new QWidget(this->column());
    m_views = new QStackedLayout(body);
    column->addWidget(body, 1);

    const ThemePalette p = ThemePalette::of(this);
    m_scanningView = new QWidget(body);
    m_scanningView->setObjectName(QStringLiteral("bleScanScanningView"));
    {
        auto *l = new QVBoxLayout(m_scanningView);
        l->setContentsMargins(24, 24, 24, 24);
        l->setSpacing(14);
        l->addStretch(1);
        l->addWidget(new GifLoadingWidget(48, p.loadingIndicator, 800, m_scanningView), 0, Qt::AlignHCenter);
        // The text comes from _rebuild(). Plain text format keeps a series name holding markup
        // characters from being read as rich text.
        m_headline = centredLabel(QString(), ThemedLabel::Role::title, m_scanningView, "bleScanHeadline");
        m_headline->setTextFormat(Qt::PlainText);
        l->addWidget(m_headline);
        l->addWidget(centredLabel(s.ensureDeviceOnAndConnectable(), ThemedLabel::Role::secondary, m_scanningView, "bleScanHint"));
        l->addStretch(2);
        m_scanningRescan = wideButton(s.rescan(), AppButton::Kind::primary, m_scanningView, QStringLiteral("bleScanRescanWhileScanning"));
        connect(m_scanningRescan, &QAbstractButton::clicked, this, &BleDeviceScanScreen::_checkPermissionsAndStartScan);
        l->addWidget(m_scanningRescan);
    }
    m_views->addWidget(m_scanningView);

    m_resultView = new QWidget(body);
    m_resultView->setObjectName(QStringLiteral("bleScanResultView"));
    {
        auto *l = new QVBoxLayout(m_resultView);
        l->setContentsMargins(24, 16, 24, 24);
        l->setSpacing(10);
        l->addWidget(new BleSetupProductPicture(m_resultView), 0, Qt::AlignHCenter);
        m_count = centredLabel(QString(), ThemedLabel::Role::title, m_resultView, "bleScanCount");
        l->addWidget(m_count);
        l->addWidget(centredLabel(s.pleaseSelectDeviceForConfig(), ThemedLabel::Role::secondary, m_resultView, "bleScanSelectHint"));
        m_list = new QWidget;
        m_list->setObjectName(QStringLiteral("bleScanList"));
        m_listLayout = new QVBoxLayout(m_list);
        m_listLayout->setContentsMargins(0, 4, 0, 4);
        m_listLayout->setSpacing(10);
        m_scroll = AppScrollBehavior::clearColumn(m_list, m_resultView);
        l->addWidget(m_scroll, 1);
        m_emptyView = new QWidget(m_resultView);
        m_emptyView->setObjectName(QStringLiteral("bleScanEmpty"));
        {
            auto *e = new QVBoxLayout(m_emptyView);
            e->setSpacing(8);
            e->addStretch(1);
            e->addWidget(new BleSetupIcon(BleSetupIcon::Kind::bluetoothDisabled, 56, BleSetupIcon::Tone::secondary, m_emptyView), 0,
                         Qt::AlignHCenter);
            e->addWidget(centredLabel(s.noDeviceFound(), ThemedLabel::Role::title, m_emptyView, "bleScanNoDevice"));
            e->addWidget(centredLabel(s.ensureDeviceOnAndNearby(), ThemedLabel::Role::secondary, m_emptyView, "bleScanNearbyHint"));
            e->addStretch(2);
        }
        l->addWidget(m_emptyView, 1);
        m_resultRescan = wideButton(s.rescan(), AppButton::Kind::primary, m_resultView, QStringLiteral("bleScanRescan"));
        connect(m_resultRescan, &QAbstractButton::clicked, this, &BleDeviceScanScreen::_checkPermissionsAndStartScan);
        l->addWidget(m_resultRescan);
    }
    m_views->addWidget(m_resultView);
    // Must come last: _rebuild() uses the bar, the headline and the view stack without null
    // checks. m_scanning is true from the start, so the page opens on the scanning view.
    _rebuild();
}

BleDeviceScanScreen::~BleDeviceScanScreen()
{
    // Raised before the scan is stopped, so a callback that arrives during the stop no longer
    // matches its generation and cannot touch a half-destroyed page.
    ++m_scanGeneration;
    if (m_stopTimer) {
        m_stopTimer->stop();
        delete m_stopTimer;
        m_stopTimer = nullptr;
    }
    _stopScan();
}

BleCentralPlugin &BleDeviceScanScreen::central() const { return PlatformPlugins::bluetoothLe(); }

// Each view has its own Rescan button; this returns the one on the view that _rebuild() shows for
// the current m_scanning.
QAbstractButton *BleDeviceScanScreen::rescanButton() const { return m_scanning ? m_scanningRescan : m_resultRescan; }

// List order is child order, because _rebuildList() creates the rows in the order of
// m_foundDevices. It also depends on that method detaching the old rows first, as rows awaiting
// deletion would otherwise still be found here.
QList<QAbstractButton *> BleDeviceScanScreen::deviceRows() const
{
    QList<QAbstractButton *> out;
    for (BleSetupListRow *row : m_list->findChildren<BleSetupListRow *>(QString(), Qt::FindDirectChildrenOnly))
        out.append(row);
    return out;
}

QString BleDeviceScanScreen::rowTitle(const BleScanResult &device, const QString &unnamed)
{
    if (!device.name.isEmpty())
        return device.name;
    // Without a name, the id tells devices apart. It is cut to 17 characters, so a 36-character id
    // shows its first 17 in the brackets and a shorter one is shown whole.
    return unnamed + QStringLiteral(" (") + device.remoteId.left(17) + u')';
}

void BleDeviceScanScreen::showEvent(QShowEvent *event)
{
    DeviceAddPage::showEvent(event);
    // Show events come again, for instance when the page is uncovered. The flag keeps those from
    // starting a new scan and throwing away the list.
    if (m_started)
        return;
    m_started = true;
    // After the push has settled, so the dialogs find the navigator.
    QTimer::singleShot(0, this, &BleDeviceScanScreen::_checkPermissionsAndStartScan);
}

// Entry point for the first show, both Rescan buttons and the retry after the Bluetooth dialog. It
// passes three gates in order: adapter on, scan permission, connect permission. Only then does
// _startScan() run.
void BleDeviceScanScreen::_checkPermissionsAndStartScan()
{
    BleAdapterState state = BleAdapterState::Unavailable;
    try {
        state = central().adapterState();
    } catch (const std::exception &e) {
        AppLogger::warning(QStringLiteral("检查蓝牙状态失败: ") + QString::fromUtf8(e.what()), kTag);
        // A state that cannot be read does not block the user: the flow goes on as if the adapter
        // were on, and a real problem then shows up as a failed start of the scan.
        state = BleAdapterState::On;
    }
    if (state != BleAdapterState::On) {
        AppLogger::info(QStringLiteral("蓝牙未开启: ") + QString::fromLatin1(bleAdapterStateName(state)), kTag);
        if (isVisible())
            _showBluetoothOffDialog();
        return;
    }
    // The answers may come after the page has been closed, so the callbacks hold a guarded pointer
    // and test it first. The permissions plugin is captured by reference and must outlive the
    // request.
    QPointer<BleDeviceScanScreen> self(this);
    PermissionsPlugin &permissions = PlatformPlugins::permissions();
    permissions.requestAsync(Permission::BluetoothScan, [self, &permissions](PermissionStatus scan) {
        if (!self)
            return;
        if (scan != PermissionStatus::Granted) {
            if (self->isVisible()) {
                // Leaving the scanning state shows the result view behind the dialog, so its
                // Rescan button is there if the user stays on the page after a refusal.
                self->m_scanning = false;
                self->_rebuild();
                self->_showPermissionDeniedDialog();
            }
            return;
        }
        // Asked only once the scan permission is granted, so one run reports at most one refusal.
        permissions.requestAsync(Permission::BluetoothConnect, [self](PermissionStatus connect) {
            if (!self)
                return;
            if (connect != PermissionStatus::Granted) {
                if (self->isVisible()) {
                    self->m_scanning = false;
                    self->_rebuild();
                    self->_showPermissionDeniedDialog();
                }
                return;
            }
            self->_startScan();
        });
    });
}

// Restarts from any state, a running scan included. The order matters: new generation, stop of the
// old scan, start of the new one, then the timer.
void BleDeviceScanScreen::_startScan()
{
    m_scanning = true;
    m_foundDevices.clear();
    _rebuild();
    // Callbacks carry the number they were made with. If a rescan raises it from 3 to 4, a late
    // batch of scan 3 fails the comparison and cannot refill the list just cleared.
    const int generation = ++m_scanGeneration;
    QPointer<BleDeviceScanScreen> self(this);
    QString error;
    // Follows the generation change, so results the old scan hands over while stopping are
    // dropped.
    _stopScan();
    const bool started = central().startScan(
        [self, generation](const QList<BleScanResult> &results) {
            if (self && self->m_scanGeneration == generation)
                self->_onScanResults(results);
        },
        [self, generation](const QString &failure) {
            if (self && self->m_scanGeneration == generation)
                AppLogger::warning(QStringLiteral("扫描出错: ") + failure, kTag);
        },
        &error);
    // Done before the check for failure, so that the previous scan's timer goes away even when the
    // new scan did not start.
    if (m_stopTimer) {
        m_stopTimer->stop();
        m_stopTimer->deleteLater();
        m_stopTimer = nullptr;
    }
    // m_scanRunning is still false here after _stopScan(), so a failed start leaves nothing to
    // stop later.
    if (!started) {
        AppLogger::warning(QStringLiteral("开始扫描失败: ") + error, kTag);
        if (isVisible()) {
            m_scanning = false;
            _rebuild();
            showBleSetupSnackBar(this, S::of(this).scanFailed() + QStringLiteral(": ") + localizeHardcodedUiText(error),
                                 BleSetupSnackTone::error);
        }
        return;
    }
    m_scanRunning = true;
    AppLogger::info(QStringLiteral("开始扫描BLE设备"), kTag);
    // A new timer for each scan; a non-null m_stopTimer is what hasStopTimer() reports as a scan
    // window still open.
    m_stopTimer = new QTimer(this);
    m_stopTimer->setSingleShot(true);
    m_stopTimer->setInterval(scanWindow());
    connect(m_stopTimer, &QTimer::timeout, this, [this, generation] {
        if (generation != m_scanGeneration)
            return;
        // The timer is emitting the signal being handled, so it must not be deleted on the spot;
        // deleteLater() waits for the event loop.
        m_stopTimer->deleteLater();
        m_stopTimer = nullptr;
        if (!isVisible())
            return;
        // _rebuild() comes last, once the scan is over, and is what first builds rows for the
        // devices gathered during the window.
        m_scanning = false;
        _stopScan();
        AppLogger::info(QStringLiteral("扫描结束，找到设备: ") + QString::number(m_foundDevices.size()), kTag);
        _rebuild();
    });
    m_stopTimer->start();
}

void BleDeviceScanScreen::_stopScan()
{
    if (!m_scanRunning)
        return;
    // Cleared before the call, so a second or nested _stopScan() returns early and the plugin gets
    // one stop for each successful start.
    m_scanRunning = false;
    central().stopScan();
}

// Merges a batch into m_foundDevices. The first result for a remoteId wins and keeps its place:
// with an empty list, a batch A, A, B adds A and B, and a repeat of that batch adds nothing.
void BleDeviceScanScreen::_onScanResults(const QList<BleScanResult> &results)
{
    bool added = false;
    for (const BleScanResult &result : results) {
        // Case-sensitive match anywhere in the name. A skipped device is not remembered, so one
        // first heard without a name can still be added by a later batch that carries it.
        if (!result.name.contains(kMakerWord))
            continue;
        const bool known = std::any_of(m_foundDevices.cbegin(), m_foundDevices.cend(),
                                       [&](const BleScanResult &d) { return d.remoteId == result.remoteId; });
        if (known)
            continue;
        m_foundDevices.append(result);
        added = true;
    }
    // Repeated batches with nothing new leave the rows alone, which also keeps the keyboard focus
    // where the user put it.
    if (added)
        _rebuild();
}

// The one place that maps state to widgets; call it after changing m_scanning or m_foundDevices.
void BleDeviceScanScreen::_rebuild()
{
    const S &s = S::of(this);
    m_bar->titleLabel()->setText(m_scanning ? s.searchingDevice() : s.selectDevice());
    m_headline->setText(m_seriesName.isEmpty() ? s.searchingYourDeviceBle() : s.searchingDeviceSeries(m_seriesName));
    m_views->setCurrentWidget(m_scanning ? m_scanningView : m_resultView);
    // The result view is hidden while scanning, so its count and rows wait until the scan ends.
    if (m_scanning)
        return;
    m_count->setText(s.foundDevicesCount(m_foundDevices.size()));
    _rebuildList();
}

void BleDeviceScanScreen::_rebuildList()
{
    const S &s = S::of(this);
    // Empties the layout, the trailing stretch included, which has no widget. Deleting a layout
    // item does not delete its widget, hence the separate deleteLater().
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // The old rows live on until the event loop deletes them. Detaching them now keeps
    // deviceRows() and the rows' Up and Down keys from finding them among the new ones.
    for (BleSetupListRow *row : m_list->findChildren<BleSetupListRow *>(QString(), Qt::FindDirectChildrenOnly))
        row->setParent(nullptr);
    const bool empty = m_foundDevices.isEmpty();
    m_scroll->setVisible(!empty);
    m_emptyView->setVisible(empty);
    for (const BleScanResult &device : m_foundDevices) {
        auto *row = new BleSetupListRow(BleSetupIcon::Kind::bluetoothSearching, rowTitle(device, s.unnamedDevice()), m_list);
        row->setObjectName(QStringLiteral("bleScanDeviceRow"));
        auto *configure = new AppButton(s.configureNetwork(), AppButton::Kind::primary);
        configure->setObjectName(QStringLiteral("bleScanConfigure"));
        row->setTrailingButton(configure);
        // A copy for the click handler: the loop variable refers into m_foundDevices, which the
        // next scan clears.
        const BleScanResult handle = device;
        connect(configure, &QAbstractButton::clicked, this, [this, handle] { _navigateToWifiList(handle); });
        m_listLayout->addWidget(row);
    }
    // Takes up the spare height, so a short list stays at the top.
    m_listLayout->addStretch(1);
    if (const QList<QAbstractButton *> rows = deviceRows(); !rows.isEmpty() && isVisible())
        rows.constFirst()->setFocus(Qt::OtherFocusReason);
}

// Removes this page's own route rather than whatever is on top. Without a route or navigator it
// does nothing.
void BleDeviceScanScreen::_closeScreen()
{
    if (Route *r = route())
        if (Navigator *navigator = r->navigator())
            navigator->removeRoute(r);
}

void BleDeviceScanScreen::_showBluetoothOffDialog()
{
    // The flag is shared with the permission dialog, so the two never stack, however often the
    // check is repeated.
    if (m_dialogOpen)
        return;
    m_dialogOpen = true;
    const S &s = S::of(this);
    BleSetupDialogSpec spec;
    spec.icon = BleSetupIcon::Kind::bluetoothDisabled;
    spec.title = s.bluetoothNotEnabled();
    spec.message = s.pleaseEnableBluetooth();
    spec.buttons = {{s.cancel(), QStringLiteral("cancel"), AppButton::Kind::secondary, QStringLiteral("bleOffCancel")},
                    {s.enableBluetooth(), QStringLiteral("enable"), AppButton::Kind::primary, QStringLiteral("bleOffEnable")}};
    spec.sideBySide = true;
    spec.objectName = QStringLiteral("bluetoothOffDialog");
    showBleSetupDialog(this, spec).future.then(this, [this](const QVariant &value) {
        // Cleared before the answer is handled, because the retry may need to open the dialog
        // again. An answer that is neither value leaves the page as it is.
        m_dialogOpen = false;
        if (value.toString() == QLatin1String("cancel")) {
            _closeScreen();
        } else if (value.toString() == QLatin1String("enable")) {
            QString error;
            // A refused request is only logged. The check runs again either way and brings the
            // dialog back if the adapter is still off.
            if (!central().requestPowerOn(&error))
                AppLogger::warning(QStringLiteral("无法打开蓝牙: ") + error, kTag);
            // The adapter may take a moment; check again after the dialog has gone.
            QTimer::singleShot(200, this, &BleDeviceScanScreen::_checkPermissionsAndStartScan);
        }
    });
}

void BleDeviceScanScreen::_showPermissionDeniedDialog()
{
    if (m_dialogOpen)
        return;
    m_dialogOpen = true;
    const S &s = S::of(this);
    BleSetupDialogSpec spec;
    spec.icon = BleSetupIcon::Kind::error;
    spec.title = s.permissionRequired();
    spec.message = s.bluetoothLocationPermissionRequired();
    spec.buttons = {{s.cancel(), QStringLiteral("cancel"), AppButton::Kind::secondary, QStringLiteral("permissionCancel")},
                    {s.goToSettings(), QStringLiteral("settings"), AppButton::Kind::primary, QStringLiteral("permissionSettings")}};
    spec.sideBySide = true;
    spec.objectName = QStringLiteral("permissionDeniedDialog");
    showBleSetupDialog(this, spec).future.then(this, [this](const QVariant &value) {
        m_dialogOpen = false;
        if (value.toString() == QLatin1String("settings")) {
            // Where there is no settings page of the app to open (the desktop), the screen closes
            // as with Cancel.
            if (!PlatformPlugins::permissions().openAppSettings()) {
                AppLogger::info(QStringLiteral("没有可打开的系统设置页"), kTag);
                _closeScreen();
            }
        } else if (value.toString() == QLatin1String("cancel")) {
            _closeScreen();
        }
    });
}

void BleDeviceScanScreen::_navigateToWifiList(const BleScanResult &device)
{
    // Copies for the page builder, which then depends neither on this page nor on the list entry
    // behind the reference.
    const BleScanResult handle = device;
    const QString model = m_deviceModel;
    pushDeviceAddPage(this, [handle, model] { return new WifiNetworkListScreen(handle, model); },
                      QString::fromLatin1(WifiNetworkListScreen::kRouteName));
}

/*
 * Drives the page that links to a DAC over Bluetooth LE, fetches its Wi-Fi networks and starts the
 * set-up of the one chosen. The first show event starts a load coroutine, which writes its
 * progress into the state members and calls `_rebuild` to turn them into a loading, error or
 * content view. Coroutines can outlive the page or be overtaken by a newer load, so they hold
 * guarded pointers and check them after waiting. The page owns the service and lends it to the
 * passphrase page, and its destructor hands it to a detached coroutine that disconnects and
 * deletes it.
 */
#include "screens/ble_setup/wifi_network_list_screen.h"
#include "screens/ble_setup/ble_setup_dialog.h"
#include "screens/ble_setup/ble_setup_icon.h"
#include "screens/ble_setup/ble_setup_product_picture.h"
#include "screens/ble_setup/ble_setup_widgets.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/app_logger.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "screens/ble_setup/ble_setup_error_localizer.h"
#include "screens/ble_setup/wifi_password_screen.h"
#include "screens/ble_setup/wifi_setup_completion.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/app_scroll_behavior.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/themed_label.h"

#include <QtCore/QTimer>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <stdexcept>

namespace {

const QString kTag = QStringLiteral("WifiNetworkListScreen");

// Closes the link once the page is gone, without the page waiting for it.
QCoro::Task<> disconnectAndDrop(FsapiService *service)
{
    // The service has no parent, so this coroutine is its last owner. The catch keeps a failed
    // disconnect from skipping the `deleteLater` below, which would leak the service.
    try {
        co_await service->disconnect();
    } catch (const std::exception &e) {
        AppLogger::warning(QStringLiteral("断开配网连接失败: ") + QString::fromUtf8(e.what()), kTag);
    }
    service->deleteLater();
}

} // namespace

// Builds all three views up front and fills in only their fixed texts; `_rebuild` supplies the
// changing ones. Nothing is connected yet, because the load waits for the first show event.
WifiNetworkListScreen::WifiNetworkListScreen(const BleScanResult &device, const QString &deviceModel, QWidget *parent)
    : DeviceAddPage(parent)
    , m_device(device)
    , m_deviceModel(deviceModel)
    , m_service(new FsapiService)
{
    setObjectName(QStringLiteral("wifiNetworkListScreen"));
    // The hook sees the service before any connection is tried, so what it sets up applies from
    // the first call on.
    if (const auto &configure = BleSetupEnvironment::current().configureService)
        configure(*m_service);
    const S &s = S::of(this);
    const ThemePalette p = ThemePalette::of(this);
    auto *column = new QVBoxLayout(this->column());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new DeviceAddAppBar(s.deviceNetworkConfig(), true, this->column());
    connect(m_bar, &DeviceAddAppBar::backRequested, this, &DeviceAddPage::requestBack);
    column->addWidget(m_bar);
    auto *body = new QWidget(this->column());
    // One view shows at a time. The loading view is added first, which makes it the current one,
    // and `_rebuild` relies on that to tell that the rows have not been built yet.
    m_views = new QStackedLayout(body);
    column->addWidget(body, 1);

    m_loadingView = new QWidget(body);
    m_loadingView->setObjectName(QStringLiteral("wifiListLoadingView"));
    {
        auto *l = new QVBoxLayout(m_loadingView);
        l->setContentsMargins(24, 24, 24, 24);
        l->setSpacing(16);
        l->addStretch(1);
        l->addWidget(new BleSetupProductPicture(m_loadingView), 0, Qt::AlignHCenter);
        l->addWidget(new GifLoadingWidget(44, p.loadingIndicator, 800, m_loadingView), 0, Qt::AlignHCenter);
        m_status = centredLabel(QString(), ThemedLabel::Role::secondary, m_loadingView, "wifiListStatus");
        l->addWidget(m_status);
        l->addStretch(2);
    }
    m_views->addWidget(m_loadingView);

    m_errorView = new QWidget(body);
    m_errorView->setObjectName(QStringLiteral("wifiListErrorView"));
    {
        auto *l = new QVBoxLayout(m_errorView);
        l->setContentsMargins(24, 24, 24, 24);
        l->setSpacing(12);
        l->addStretch(1);
        l->addWidget(new BleSetupIcon(BleSetupIcon::Kind::error, 56, BleSetupIcon::Tone::destructive, m_errorView), 0,
                     Qt::AlignHCenter);
        l->addWidget(centredLabel(s.connectionFailed(), ThemedLabel::Role::title, m_errorView, "wifiListErrorTitle"));
        m_error = centredLabel(QString(), ThemedLabel::Role::secondary, m_errorView, "wifiListErrorText");
        l->addWidget(m_error);
        l->addSpacing(8);
        m_retry = wideButton(s.retry(), AppButton::Kind::primary, m_errorView, QStringLiteral("wifiListRetry"));
        // A retry passes true because the error view is showing and the state must go back to
        // loading first.
        connect(m_retry, &QAbstractButton::clicked, this,
                [this] { runDetached(_connectAndGetWifiList(true), QStringLiteral("WifiNetworkListScreen retry")); });
        l->addWidget(m_retry);
        l->addStretch(2);
    }
    m_views->addWidget(m_errorView);

    m_contentView = new QWidget(body);
    m_contentView->setObjectName(QStringLiteral("wifiListContentView"));
    {
        auto *l = new QVBoxLayout(m_contentView);
        l->setContentsMargins(24, 16, 24, 24);
        l->setSpacing(10);
        l->addWidget(new BleSetupProductPicture(m_contentView), 0, Qt::AlignHCenter);
        m_name = centredLabel(QString(), ThemedLabel::Role::title, m_contentView, "wifiListDeviceName");
        l->addWidget(m_name);
        l->addWidget(centredLabel(s.selectNetworkForDevice(), ThemedLabel::Role::secondary, m_contentView, "wifiListSelectHint"));
        m_strip = new QWidget(m_contentView);
        m_strip->setObjectName(QStringLiteral("wifiListOpenHotspot"));
        m_strip->setAttribute(Qt::WA_StyledBackground);
        // The selector names this one widget, so the labels inside the strip don't inherit its
        // background and corners. HexArgb keeps the alpha of the palette colour, which a plain
        // #RRGGBB name would drop.
        m_strip->setStyleSheet(QStringLiteral("#wifiListOpenHotspot { background: %1; border-radius: 10px; }")
                                   .arg(p.surfaceAlt.name(QColor::HexArgb)));
        {
            auto *h = new QHBoxLayout(m_strip);
            h->setContentsMargins(12, 8, 12, 8);
            h->addWidget(new BleSetupIcon(BleSetupIcon::Kind::wifi, 18, BleSetupIcon::Tone::secondary, m_strip));
            h->addWidget(new ThemedLabel(s.openHotspot(), ThemedLabel::Role::secondary, m_strip), 1);
        }
        l->addWidget(m_strip);
        m_list = new QWidget;
        m_list->setObjectName(QStringLiteral("wifiList"));
        m_listLayout = new QVBoxLayout(m_list);
        m_listLayout->setContentsMargins(0, 4, 0, 4);
        m_listLayout->setSpacing(8);
        m_scroll = AppScrollBehavior::clearColumn(m_list, m_contentView);
        l->addWidget(m_scroll, 1);
        m_emptyView = new QWidget(m_contentView);
        m_emptyView->setObjectName(QStringLiteral("wifiListEmpty"));
        {
            auto *e = new QVBoxLayout(m_emptyView);
            e->addStretch(1);
            e->addWidget(new BleSetupIcon(BleSetupIcon::Kind::wifiOff, 56, BleSetupIcon::Tone::secondary, m_emptyView), 0,
                         Qt::AlignHCenter);
            e->addWidget(centredLabel(s.noWifiNetworkFound(), ThemedLabel::Role::secondary, m_emptyView, "wifiListNoNetwork"));
            e->addStretch(2);
        }
        l->addWidget(m_emptyView, 1);
        m_next = wideButton(s.nextStep(), AppButton::Kind::primary, m_contentView, QStringLiteral("wifiListNext"));
        // Choosing a network already goes on; the button only shows that one is chosen.
        l->addWidget(m_next);
    }
    m_views->addWidget(m_contentView);
    // `m_loading` starts as true, so this first call shows the loading view with the prompt to
    // confirm on the device.
    _rebuild();
}

WifiNetworkListScreen::~WifiNetworkListScreen()
{
    // Guarded pointers to this page are still set while this body runs. Raising the generation
    // makes a load that wakes up during the disconnect see itself as outdated and leave the
    // members alone.
    ++m_loadGeneration;
    FsapiService *service = std::exchange(m_service, nullptr);
    runDetached(disconnectAndDrop(service), QStringLiteral("WifiNetworkListScreen disconnect"));
}

QString WifiNetworkListScreen::displayName() const { return m_device.name.isEmpty() ? kDefaultName : m_device.name; }

bool WifiNetworkListScreen::showsOpenHotspotStrip() const
{
    // One open network is enough: a protected "Home" and an open "Guest" give true. An empty list
    // gives false.
    return std::any_of(m_networks.cbegin(), m_networks.cend(), [](const WifiNetworkEntry &e) { return !e.encrypted; });
}

QList<BleSetupListRow *> WifiNetworkListScreen::networkRows() const
{
    // Only direct children count, so the result matches the rows now in the list. `_rebuildList`
    // unparents old rows at once to keep them out of it while they wait for deletion.
    return m_list->findChildren<BleSetupListRow *>(QString(), Qt::FindDirectChildrenOnly);
}

void WifiNetworkListScreen::showEvent(QShowEvent *event)
{
    DeviceAddPage::showEvent(event);
    // A page gets a show event each time it is shown again, for example after being covered. The
    // flag keeps that from starting a second load and throwing away the list.
    if (m_started)
        return;
    m_started = true;
    runDetached(_connectAndGetWifiList(false), QStringLiteral("WifiNetworkListScreen first load"));
}

// Runs connect, set-up mode, confirmation and list fetch in that order, with `_rebuild` after each
// change of state. Pass false only when the loading state is already on screen, as on first show,
// because an old error text would otherwise stay set and win over the new list.
QCoro::Task<> WifiNetworkListScreen::_connectAndGetWifiList(bool updateLoadingState)
{
    QPointer<WifiNetworkListScreen> self(this);
    QPointer<FsapiService> service(m_service);
    // Each load takes its own number. If load 1 is waiting when load 2 starts, the member becomes
    // 2, and load 1 wakes, compares 1 with 2 and returns without touching the page.
    const int generation = ++m_loadGeneration;
    // The pointer is tested first, since the generation can't be read from a deleted page. Call
    // this after every `co_await` and before using any member.
    const auto current = [self, generation] { return self && self->m_loadGeneration == generation; };
    const S &s = S::of(this);
    if (updateLoadingState) {
        m_loading = true;
        m_errorText.reset();
        m_statusText.reset();
        _rebuild();
    }
    // The exception is kept and handled after the try block, so that a late failure of an outdated
    // load can be dropped by the same check as a late success.
    std::exception_ptr failure;
    try {
        co_await service->connect(m_device);
        if (!current())
            co_return;
        // With no status text set, this flag alone moves the loading text from the confirm prompt
        // to the fetching one.
        m_linked = true;
        _rebuild();
        const bool entered = co_await service->enterSetupMode();
        if (!current())
            co_return;
        // A plain false is turned into an exception here and below, so refusals and thrown errors
        // share one path to the error view.
        if (!entered)
            throw std::runtime_error(s.connectionFailed().toStdString());
        m_statusText = s.deviceSetupConfirmInstruction();
        _rebuild();
        const bool confirmed = co_await service->waitForSetupReadyForWifiList(BleSetupEnvironment::current().confirmLimit);
        if (!current())
            co_return;
        if (!confirmed)
            throw std::runtime_error(s.deviceSetupConfirmRequiredRetry().toStdString());
        m_statusText = s.gettingWifiList();
        _rebuild();
        QList<WifiNetworkEntry> networks = co_await service->setupGetWifiList();
        if (!current())
            co_return;
        // The list is replaced only after the whole sequence has succeeded. With loading off and
        // no error set, `_rebuild` then falls through to the content view.
        m_networks = std::move(networks);
        m_loading = false;
        m_statusText.reset();
        _rebuild();
    } catch (...) {
        failure = std::current_exception();
    }
    // Nothing suspends after this check, so the members stay valid to use down to the end.
    if (!failure || !current())
        co_return;
    AppLogger::warning(QStringLiteral("获取WiFi列表失败: ") + bleSetupErrorText(failure), kTag);
    m_errorText = localizeBleSetupError(this, failure);
    m_loading = false;
    m_statusText.reset();
    _rebuild();
}

// Marks the row first, then branches: a protected network opens the passphrase page, an open one
// is configured from here.
void WifiNetworkListScreen::_selectWifi(const QString &ssid, bool encrypted)
{
    m_selectedNetwork = ssid;
    _rebuild();
    if (encrypted) {
        // The page builder gets copies, so it doesn't depend on this page's members when it runs.
        // The service goes along as a guarded pointer because this page keeps ownership, and the
        // passphrase page sees null once it is deleted.
        const BleScanResult device = m_device;
        const QPointer<FsapiService> service(m_service);
        const QString model = m_deviceModel;
        pushDeviceAddPage(this, [device, ssid, service, model] { return new WifiPasswordScreen(device, ssid, service, model); },
                          QString::fromLatin1(WifiPasswordScreen::kRouteName));
        return;
    }
    runDetached(_configureWifi(ssid), QStringLiteral("WifiNetworkListScreen open network"));
}

// Takes the name by value so that the coroutine frame holds its own copy. A reference would point
// to the caller's string, which may be gone after the first wait.
QCoro::Task<> WifiNetworkListScreen::_configureWifi(QString ssid)
{
    QPointer<WifiNetworkListScreen> self(this);
    QPointer<FsapiService> service(m_service);
    const S &s = S::of(this);
    BleSetupDialogSpec spec;
    spec.title = s.connectingToWifi();
    // The user can't dismiss the progress dialog, so this coroutine has to remove it through
    // `closeProgress`.
    spec.dismissible = false;
    spec.objectName = QStringLiteral("wifiConfigureProgress");
    spec.extra = [](QWidget *card) -> QWidget * {
        return new GifLoadingWidget(40, ThemePalette::of(card).loadingIndicator, 800, card);
    };
    const BleSetupDialog progress = showBleSetupDialog(this, spec);
    // Removes this exact route instead of popping the top one, so another route lying above it is
    // not closed by mistake. It does nothing when the route is gone or has no navigator.
    const auto closeProgress = [progress] {
        if (progress.route)
            if (Navigator *navigator = progress.route->navigator())
                navigator->removeRoute(progress.route);
    };
    std::exception_ptr failure;
    WifiSetupCompletion::Result result;
    try {
        // The passphrase comes first and the network name second. Both are strings, so swapping
        // them would still compile.
        co_await service->configureWifiNetwork(QString(), ssid);
        if (!self || !service)
            co_return;
        const bool joined = co_await service->waitForWifiConnection();
        if (!self || !service)
            co_return;
        if (!joined)
            throw std::runtime_error(s.connectionFailed().toStdString());
        result = co_await WifiSetupCompletion::run(QPointer<QWidget>(self.data()), service, m_device, m_deviceModel, ssid,
                                                   WifiSetupCompletion::Path::openNetwork);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure && result.outcome == WifiSetupCompletion::Outcome::stopped)
        co_return;
    // The progress dialog goes before the outcome is shown, so that neither the snack bar nor the
    // return to the device tab has to compete with it.
    closeProgress();
    if (!failure && result.outcome == WifiSetupCompletion::Outcome::success) {
        // On success `result.text` holds the device's address; on failure the same field holds the
        // message used below.
        showBleSetupSnackBar(this, s.deviceIpAddress(result.text), BleSetupSnackTone::success);
        WifiSetupCompletion::returnToDeviceTab(this);
        co_return;
    }
    // An exception leaves `result` at its defaults, so the text has to come from the exception in
    // that case. The user sees the localized form, while the log gets the raw error text.
    const QString why = failure ? localizeBleSetupError(this, failure) : result.text;
    AppLogger::warning(QStringLiteral("开放网络配置失败: ") + (failure ? bleSetupErrorText(failure) : result.text), kTag);
    showBleSetupSnackBar(this, s.networkConfigFailed() + QStringLiteral(": ") + localizeHardcodedUiText(why),
                         BleSetupSnackTone::error);
}

// Raising the generation stops a running load from overwriting the given state, and setting
// `m_started` keeps a later show event from starting a real one.
void WifiNetworkListScreen::setStateForTests(bool loading, bool linked, std::optional<QString> error, std::optional<QString> status,
                                             QList<WifiNetworkEntry> networks)
{
    ++m_loadGeneration;
    m_started = true;
    m_loading = loading;
    m_linked = linked;
    m_errorText = std::move(error);
    m_statusText = std::move(status);
    m_networks = std::move(networks);
    _rebuild();
}

// Maps the state to one view, with loading before error before content. For example, an error text
// set while `m_loading` is true stays hidden until loading ends. Call it after changing any of the
// state members.
void WifiNetworkListScreen::_rebuild()
{
    const S &s = S::of(this);
    if (m_loading) {
        // An explicit status wins; without one the text depends on the link: the confirm prompt
        // before it, the fetching text after it.
        m_status->setText(m_statusText ? *m_statusText : m_linked ? s.gettingWifiList() : s.clickConnectOnDeviceToContinue());
        m_views->setCurrentWidget(m_loadingView);
        return;
    }
    if (m_errorText) {
        // An error that is present but empty still shows the error view, with the unknown-error
        // text in place of a blank line.
        m_error->setText(localizeHardcodedUiText(m_errorText->isEmpty() ? s.unknownError() : *m_errorText));
        m_views->setCurrentWidget(m_errorView);
        return;
    }
    m_name->setText(displayName());
    m_strip->setVisible(showsOpenHotspotStrip());
    m_next->setEnabled(m_selectedNetwork.has_value());
    // Choosing one of five rows finds the content view current and 5 equal to 5, so the rows and
    // their focus survive. After a reload the loading view is current, so the rows are rebuilt
    // even if the count is the same.
    if (m_views->currentWidget() != m_contentView || networkRows().size() != m_networks.size())
        _rebuildList();
    // Rows are matched by network name, so two entries with the same name are both marked.
    for (BleSetupListRow *row : networkRows())
        row->setSelected(m_selectedNetwork && row->title() == *m_selectedNetwork);
    // Must stay after the check above. Switching views earlier would hide the fact that a reload
    // took place, and old rows would remain whenever the count matched.
    m_views->setCurrentWidget(m_contentView);
}

void WifiNetworkListScreen::_rebuildList()
{
    // Empties the layout, including the stretch at its end, which has no widget. Rows are deleted
    // later, since one of them may still be handling an event, and unparented now so that
    // `networkRows` no longer finds them.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
            w->setParent(nullptr);
        }
        delete item;
    }
    const bool empty = m_networks.isEmpty();
    // The list and the empty view have the same stretch in the layout, so hiding one gives its
    // space to the other.
    m_scroll->setVisible(!empty);
    m_emptyView->setVisible(empty);
    for (const WifiNetworkEntry &network : m_networks) {
        auto *row = new BleSetupListRow(BleSetupIcon::Kind::wifi, network.ssid, m_list);
        row->setObjectName(QStringLiteral("wifiNetworkRow"));
        if (network.encrypted)
            row->setTrailingIcon(BleSetupIcon::Kind::lock);
        // Each row's handler keeps its own copies, because `m_networks` can be replaced while the
        // row exists.
        const QString ssid = network.ssid;
        const bool encrypted = network.encrypted;
        connect(row, &QAbstractButton::clicked, this, [this, ssid, encrypted] { _selectWifi(ssid, encrypted); });
        m_listLayout->addWidget(row);
    }
    m_listLayout->addStretch(1);
    // The content view becomes current only after this method returns, so focus waits for the next
    // turn of the event loop. The row is the timer's context, so the call is dropped if the row is
    // deleted first.
    if (const QList<BleSetupListRow *> rows = networkRows(); !rows.isEmpty() && isVisible())
        QTimer::singleShot(0, rows.constFirst(), [row = rows.constFirst()] { row->setFocus(Qt::OtherFocusReason); });
}

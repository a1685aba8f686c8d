/*
 * Runs the add-device search from the first scan to the connection. Showing the page binds the
 * connection manager and starts a search, which claims a scan lease and moves to the results once
 * a timer check finds devices, a stopped scan or a timeout. Each search has a generation number,
 * and late timers or coroutine results of an older one are dropped. The results view keeps cards
 * and selection in step with the discovery source. Connecting is a coroutine around a dialog
 * handle shared with the dialog's route; as it can outlive the screen, it tests a QPointer after
 * its waits.
 */
#include "screens/device_add/device_list_screen.h"
#include "screens/device_add/device_add_hover_button.h"
#include "screens/device_add/device_add_icon_button.h"
#include "screens/device_add/device_add_picture.h"
#include "screens/device_add/device_add_scroll_area.h"

#include "core/utils/device_model_image_resolver.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/route_dismissal.h"
#include "screens/device_add/connection_diagnostic_bottom_sheet.h"
#include "screens/device_add/device_address_input.h"
#include "screens/device_add/device_discovery_source.h"
#include "screens/device_add/network_diagnostic_dialog.h"
#include "screens/device_add/qr_camera_scanner.h"
#include "screens/root/connecting_dialog.h"
#include "screens/shell/main_tab_view.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/connection_diagnostic_utils.h"
#include "providers/mdns_device_provider.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <exception>

namespace {

// The empty function stands for no factory set. A function-local static is made on first use, so
// the setter works however early it is called.
std::function<DeviceListScreen::Options()> &defaultOptionsFactory()
{
    static std::function<DeviceListScreen::Options()> factory;
    return factory;
}

DeviceListScreen::QrScannerOpener &qrScannerOpener()
{
    static DeviceListScreen::QrScannerOpener opener;
    return opener;
}

// Without a factory the options are default-made; showEvent supplies the mDNS source when they
// carry no discovery.
DeviceListScreen::Options defaultOptions()
{
    if (const auto &factory = defaultOptionsFactory())
        return factory();
    return {};
}

// Decides whether the cards can stay as they are. A field that DeviceCard comes to draw has to be
// compared here, or a change in it alone would leave the old card showing.
bool sameEntry(const ServiceInfo &a, const ServiceInfo &b)
{
    return a.name == b.name && a.address == b.address && a.model == b.model && a.sn == b.sn;
}

// One found player: its product picture, name and address; the selected card is outlined.
class DeviceCard : public DeviceAddHoverButton {
public:
    static constexpr int kHeight = 88;

    DeviceCard(const ServiceInfo &device, bool selected, QWidget *parent)
        : DeviceAddHoverButton(parent)
        , m_device(device)
    {
        setObjectName(QStringLiteral("deviceSearchCard"));
        // A click on a checkable button flips its state before clicked is sent. _rebuildResults
        // then sets it again from the selection, so clicking the selected card does not leave it
        // unchecked.
        setCheckable(true);
        setChecked(selected);
        setFixedHeight(kHeight);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(displayName());
    }

    const ServiceInfo &device() const { return m_device; }
    // A device without a name is shown as "Unknown Device", as written.
    QString displayName() const { return m_device.name.isEmpty() ? QStringLiteral("Unknown Device") : m_device.name; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 2 px outline reaches 1 px to either side of the path, so the inset of 1 px keeps it
        // inside the widget.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(isChecked() ? QPen(p.accent, 2) : Qt::NoPen);
        painter.setBrush(underMouse() ? p.rowHover : p.surface);
        painter.drawRoundedRect(r, p.cardRadius, p.cardRadius);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const qreal dpr = devicePixelRatioF();
        const QSize pictureSize(84, 40);
        const QString asset = DeviceModelImageResolver::resolve(m_device.model, dpr);
        QPixmap picture = AppAssets::pixmap(asset, pictureSize, dpr);
        if (picture.isNull())
            picture = AppAssets::pixmap(DeviceModelImageResolver::kDefaultPicture, pictureSize, dpr);
        const int pad = 16;
        const QPoint pictureAt(rtl ? width() - pad - pictureSize.width() : pad, (height() - pictureSize.height()) / 2);
        painter.drawPixmap(pictureAt, picture);
        const int mark = 22;
        const QRect markRect(rtl ? pad : width() - pad - mark, (height() - mark) / 2, mark, mark);
        painter.drawPixmap(markRect.topLeft(),
                           AppAssets::pixmap(isChecked() ? QStringLiteral("assets/images/icon_choice.png")
                                                         : QStringLiteral("assets/images/icon_choice_no.png"),
                                             markRect.size(), dpr, isChecked() ? p.accent : p.iconSecondary));
        // At a width of 360 left to right, the picture covers 16 to 100, the text starts at 114
        // and the mark at 322, leaving 360 - 114 - 16 - 22 - 12 = 196 px of text, which ends 12 px
        // before the mark. Right to left the text starts at 50 and ends at 246, 14 px before the
        // picture.
        const int textStart = pad + pictureSize.width() + 14;
        const int textWidth = width() - textStart - pad - mark - 12;
        const QRect text(rtl ? pad + mark + 12 : textStart, 0, textWidth, height());
        // Leading: the painter mirrors it right to left.
        const Qt::Alignment side = Qt::AlignLeft;
        QFont title = p.titleFont();
        painter.setFont(title);
        painter.setPen(p.primaryText);
        const QFontMetrics tm(title);
        // With the height of 88 the name ends at 43 and the address below starts at 47, so both
        // lines grow away from the middle when the fonts do.
        const QRect nameRect(text.left(), height() / 2 - tm.height() - 1, text.width(), tm.height());
        painter.drawText(nameRect, side | Qt::AlignVCenter, tm.elidedText(displayName(), Qt::ElideRight, text.width()));
        painter.setFont(p.captionFont());
        painter.setPen(p.secondaryText);
        const QFontMetrics cm(p.captionFont());
        const QRect addressRect(text.left(), height() / 2 + 3, text.width(), cm.height());
        painter.drawText(addressRect, side | Qt::AlignVCenter, cm.elidedText(m_device.address, Qt::ElideRight, text.width()));
    }

private:
    ServiceInfo m_device;
};

// One entry of the more menu: an icon and its label.
class MenuRow : public DeviceAddHoverButton {
public:
    MenuRow(const QString &icon, const QString &label, QWidget *parent)
        : DeviceAddHoverButton(parent)
        , m_icon(icon)
    {
        setText(label);
        setAccessibleName(label);
        setFixedHeight(56);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(isDown() ? p.rowPressed : p.rowHover);
            painter.drawRoundedRect(QRectF(rect()).adjusted(8, 2, -8, -2), 12, 12);
        }
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QSize icon(24, 24);
        const int pad = 24;
        const QPoint at(rtl ? width() - pad - icon.width() : pad, (height() - icon.height()) / 2);
        painter.drawPixmap(at, AppAssets::pixmap(m_icon, icon, devicePixelRatioF(), p.primaryText));
        painter.setPen(p.primaryText);
        painter.setFont(p.bodyFont());
        // At a width of 360 left to right the text runs from 64 to 336: 24 of padding, the 24 px
        // icon and a gap of 16, then 24 of padding at the far end.
        const QRect textRect(rtl ? pad : pad + icon.width() + 16, 0, width() - 2 * pad - icon.width() - 16, height());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    QString m_icon;
};

} // namespace

// Held by shared pointer in the screen, in the running connect and in the dialog route's
// completion callback, so it lasts as long as the longest of them. The navigator and route are
// guarded pointers, since either can go first.
struct DeviceListScreen::ConnectingDialogHandle {
    QPointer<Navigator> navigator;
    QPointer<Route> route;
    // connectToDevice gets the bare pointer, so the coroutine that awaits it must keep the shared
    // handle for the whole wait.
    std::unique_ptr<HttpMainConnectionCancellationHandle> cancellationHandle = std::make_unique<HttpMainConnectionCancellationHandle>();
    // True after any ending of the route whose result is not true, which is what the program's own
    // closing passes.
    bool dismissedByUser = false;
    // Completes once the dialog route has ended and the screen forgot the handle.
    RouteFuture future;
};

void DeviceListScreen::setDefaultOptionsFactory(std::function<Options()> factory)
{
    defaultOptionsFactory() = std::move(factory);
}

void DeviceListScreen::setQrScannerOpener(QrScannerOpener opener)
{
    qrScannerOpener() = std::move(opener);
}

DeviceListScreen::DeviceListScreen(std::optional<QString> selectedModel, QWidget *parent)
    : DeviceListScreen(std::move(selectedModel), defaultOptions(), parent)
{
}

// Builds both steps' views once; later changes of step only switch between them. No search starts
// here, as the provider is looked up and the scan begun in showEvent.
DeviceListScreen::DeviceListScreen(std::optional<QString> selectedModel, Options options, QWidget *parent)
    : DeviceAddPage(parent)
    , m_selectedModel(std::move(selectedModel))
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("deviceListScreen"));
    const S &s = S::of(this);
    auto *column = new QVBoxLayout(this->column());
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(0);
    m_appBar = new DeviceAddAppBar(s.addDevice(), true, this->column());
    connect(m_appBar, &DeviceAddAppBar::backRequested, this, &DeviceAddPage::requestBack);
    auto *spinner = new GifLoadingWidget(18, ThemePalette::of(this).loadingIndicator, 800, m_appBar);
    spinner->setObjectName(QStringLiteral("deviceSearchTitleSpinner"));
    m_titleSpinner = spinner;
    m_appBar->setTitleAccessory(spinner);
    auto *more = new DeviceAddIconButton(QStringLiteral("assets/images/icon_more.png"), s.more(), m_appBar);
    more->setObjectName(QStringLiteral("deviceSearchMore"));
    connect(more, &QAbstractButton::clicked, this, &DeviceListScreen::_showMoreMenu);
    m_appBar->setTrailing(more);
    column->addWidget(m_appBar);

    auto *stepsHost = new QWidget(this->column());
    m_steps = new QStackedLayout(stepsHost);

    // Searching.
    m_searchingView = new QWidget(stepsHost);
    m_searchingView->setObjectName(QStringLiteral("deviceSearchSearching"));
    {
        auto *l = new QVBoxLayout(m_searchingView);
        l->setContentsMargins(32, 0, 32, 0);
        l->setSpacing(14);
        l->addStretch(2);
        l->addWidget(new GifLoadingWidget(60, ThemePalette::of(this).loadingIndicator, 800, m_searchingView), 0, Qt::AlignHCenter);
        l->addSpacing(8);
        l->addWidget(centredLabel(s.searchingYourDevice(), ThemedLabel::Role::title, m_searchingView, "searchingTitle"));
        l->addWidget(centredLabel(s.ensureSameNetwork(), ThemedLabel::Role::secondary, m_searchingView, "searchingHint"));
        l->addStretch(3);
    }
    m_steps->addWidget(m_searchingView);

    // Results: the list, or the no-devices view.
    m_resultsView = new QWidget(stepsHost);
    // _rebuildResults picks by position: index 0 is the list and index 1 the no-devices view, so
    // the order of the two addWidget calls matters.
    auto *results = new QStackedLayout(m_resultsView);
    m_listView = new QWidget(m_resultsView);
    m_listView->setObjectName(QStringLiteral("deviceSearchResults"));
    {
        auto *l = new QVBoxLayout(m_listView);
        l->setContentsMargins(20, 8, 20, 0);
        l->setSpacing(14);
        auto *line = new ThemedLabel(s.selectDeviceToConnect(), ThemedLabel::Role::secondary, m_listView);
        line->setObjectName(QStringLiteral("selectDeviceLine"));
        line->setWordWrap(true);
        l->addWidget(line);
        auto *cardsHost = new QWidget;
        m_cards = new QVBoxLayout(cardsHost);
        m_cards->setContentsMargins(0, 0, 0, 0);
        m_cards->setSpacing(12);
        // The stretch stays the last item and holds the cards at the top. The code that counts,
        // removes and inserts cards relies on it: a count of 3 means two cards.
        m_cards->addStretch(1);
        auto *scroll = new QScrollArea(m_listView);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The page's own background shows through the list.
        scroll->viewport()->setAutoFillBackground(false);
        cardsHost->setAutoFillBackground(false);
        scroll->setWidget(cardsHost);
        l->addWidget(scroll, 1);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(12);
        auto *rescan = wideButton(s.rescan(), AppButton::Kind::secondary, m_listView, QStringLiteral("deviceSearchRescan"));
        connect(rescan, &QAbstractButton::clicked, this, &DeviceListScreen::_restartSearch);
        m_connectButton = wideButton(s.connectButton(), AppButton::Kind::primary, m_listView, QStringLiteral("deviceSearchConnect"));
        connect(m_connectButton, &QAbstractButton::clicked, this, &DeviceListScreen::pressConnect);
        buttons->addWidget(rescan, 1);
        buttons->addWidget(m_connectButton, 1);
        l->addLayout(buttons);
    }
    results->addWidget(m_listView);

    m_emptyView = new QWidget;
    m_emptyView->setObjectName(QStringLiteral("deviceSearchEmpty"));
    {
        auto *l = new QVBoxLayout(m_emptyView);
        l->setContentsMargins(24, 8, 24, 8);
        l->setSpacing(10);
        const QString picture = DeviceModelImageResolver::resolve(m_selectedModel, devicePixelRatioF());
        auto *product = new DeviceAddPicture(picture, QSize(146, 56), QStringLiteral("assets/images/icon_corvi_r4.png"), m_emptyView);
        product->setObjectName(QStringLiteral("noDevicesPicture"));
        l->addWidget(product, 0, Qt::AlignHCenter);
        l->addWidget(centredLabel(s.noDevicesFound(), ThemedLabel::Role::title, m_emptyView, "noDevicesTitle"));
        l->addWidget(centredLabel(s.ensureSameNetworkShort(), ThemedLabel::Role::secondary, m_emptyView, "noDevicesHint"));
        l->addWidget(centredLabel(s.scanToAddGuide(), ThemedLabel::Role::caption, m_emptyView, "noDevicesGuide"));
        auto *guide = new DeviceAddPicture(QStringLiteral("assets/images/icon_music_qcode.png"), QSize(300, 136), QString(), m_emptyView);
        guide->setObjectName(QStringLiteral("noDevicesGuidePicture"));
        l->addWidget(guide, 0, Qt::AlignHCenter);
        auto *scan = wideButton(s.scanToAdd(), AppButton::Kind::primary, m_emptyView, QStringLiteral("noDevicesScanToAdd"));
        connect(scan, &QAbstractButton::clicked, this, &DeviceListScreen::_openQrScannerOrSettings);
        l->addWidget(scan);
        // Scanning is offered only while the computer has a camera.
        m_scanToAdd = scan;
        scan->setVisible(CameraAvailability::instance().isAvailable());
        // The line above sets the present state and this connection follows later changes. Its
        // context is the button, so it ends when the button is deleted.
        connect(&CameraAvailability::instance(), &CameraAvailability::changed, scan,
                [scan] { scan->setVisible(CameraAvailability::instance().isAvailable()); });
        auto *rescan = new AppButton(s.rescan(), AppButton::Kind::text, m_emptyView);
        rescan->setObjectName(QStringLiteral("noDevicesRescan"));
        connect(rescan, &QAbstractButton::clicked, this, &DeviceListScreen::_restartSearch);
        l->addWidget(rescan, 0, Qt::AlignHCenter);
        l->addStretch(1);
    }
    results->addWidget(new DeviceAddScrollArea(m_emptyView, m_resultsView));
    m_steps->addWidget(m_resultsView);
    column->addWidget(stepsHost, 1);

    // The timeout handlers are connected when a search starts, since they capture that search's
    // generation.
    _resultTransitionTimer = new QTimer(this);
    _resultTransitionTimer->setSingleShot(true);
    _searchTimeoutTimer = new QTimer(this);
    _searchTimeoutTimer->setSingleShot(true);
    // Comes last, as it touches the stacked views, the spinner and the connect button made above.
    _rebuild();
}

DeviceListScreen::~DeviceListScreen()
{
    // Set first, so callbacks that run during the teardown see a closed screen and an outdated
    // generation.
    m_disposed = true;
    ++_searchGeneration;
    if (_scanLeaseId && m_options.discovery) {
        const int lease = *_scanLeaseId;
        LogUtils::i(QStringLiteral("[DeviceListScreen] 释放mDNS扫描租约: ") + QString::number(lease));
        // The coroutine gets its own share of the source and so can finish after the screen. Both
        // values are passed as parameters, which are copied into the coroutine's frame; captures
        // would die with the temporary lambda.
        std::shared_ptr<DeviceDiscoverySource> discovery = m_options.discovery;
        runDetached(
            [](std::shared_ptr<DeviceDiscoverySource> source, int id) -> QCoro::Task<> {
                try {
                    co_await source->stopScanning(QStringLiteral("device_search_dispose"), id, false);
                } catch (const std::exception &e) {
                    LogUtils::w(QStringLiteral("[DeviceListScreen] 停止扫描时出错: ") + QString::fromUtf8(e.what()));
                }
            }(discovery, lease),
            QStringLiteral("device search dispose"));
    }
    _resultTransitionTimer->stop();
    _searchTimeoutTimer->stop();
    if (_mdnsProvider && _manualSelectionLeaseId)
        _mdnsProvider->releaseManualDeviceSelectionLease(*_manualSelectionLeaseId);
    // The local copy keeps the handle alive if the route's completion resets _connectingDialog
    // during the call. Cancelling first asks the running connect to stop before its dialog goes.
    if (std::shared_ptr<ConnectingDialogHandle> handle = _connectingDialog) {
        handle->cancellationHandle->cancel(QStringLiteral("device_list_disposed"));
        _hideConnectingDialog(handle);
    }
}

// ---------------------------------------------------------------- search

void DeviceListScreen::showEvent(QShowEvent *event)
{
    DeviceAddPage::showEvent(event);
    // Runs on each show, since the scope's provider may differ by then, while the search below
    // starts just once. It has to come before the default source is made, which wraps
    // _mdnsProvider.
    _bindProvider();
    if (m_started)
        return;
    m_started = true;
    if (!m_options.discovery)
        m_options.discovery = std::make_shared<MdnsDiscoverySource>(_mdnsProvider.data());
    // New devices reach the view through this only on the results step; during the search the
    // transition timer looks for them.
    connect(m_options.discovery.get(), &DeviceDiscoverySource::changed, this, [this] {
        _updateTitleSpinner();
        if (_currentStep == DeviceConnectionStep::results)
            _rebuildResults();
    });
    // After the first frame.
    QTimer::singleShot(0, this, [this] {
        if (!m_disposed)
            runDetached(_startSearching(), QStringLiteral("device search"));
    });
}

// Follows the provider found in the widget's scope. A selection lease belongs to the provider that
// gave it, so the old one is released before the pointer changes, and the new one is asked for in
// a deferred call.
void DeviceListScreen::_bindProvider()
{
    MdnsDeviceProvider *provider = AppScope::find<MdnsDeviceProvider>(this);
    if (provider == _mdnsProvider)
        return;
    if (_mdnsProvider && _manualSelectionLeaseId)
        _mdnsProvider->releaseManualDeviceSelectionLease(*_manualSelectionLeaseId);
    // Drops the old provider's signals to this screen, or its changes would go on updating the
    // connect button.
    if (_mdnsProvider)
        disconnect(_mdnsProvider, nullptr, this, nullptr);
    _mdnsProvider = provider;
    _manualSelectionLeaseId.reset();
    if (provider)
        connect(provider, &MdnsDeviceProvider::changed, this, &DeviceListScreen::_updateConnectButton);
    // One deferred request is enough: it reads _mdnsProvider when it runs, so it serves the latest
    // binding.
    if (_manualSelectionLeasePending)
        return;
    _manualSelectionLeasePending = true;
    QTimer::singleShot(0, this, [this] {
        _manualSelectionLeasePending = false;
        // Things may have changed since the call was queued. A lease already held is not asked for
        // twice, which would lose the id of the first.
        if (m_disposed || !_mdnsProvider || _mdnsProvider != AppScope::find<MdnsDeviceProvider>(this)
            || _manualSelectionLeaseId)
            return;
        _manualSelectionLeaseId = _mdnsProvider->acquireManualDeviceSelectionLease();
    });
}

void DeviceListScreen::_restartSearch()
{
    // The new generation makes the search in progress stale, so nothing has to be stopped first.
    runDetached(_startSearching(), QStringLiteral("device search"));
}

QCoro::Task<> DeviceListScreen::_startSearching()
{
    // Example: a rescan while search 1 still waits for its lease raises the counter to 2. When
    // search 1 resumes, 1 is not 2, so it gives its lease back and leaves the timers to search 2.
    const int generation = ++_searchGeneration;
    _resultTransitionTimer->stop();
    _searchTimeoutTimer->stop();
    // The old lease is not stopped here: a claim of the running scan takes it over.
    _scanLeaseId.reset();
    if (m_disposed || !m_options.discovery)
        co_return;
    _currentStep = DeviceConnectionStep::searching;
    _selectedDevice.reset();
    _deviceListSignature.reset();
    _searchTimedOut = false;
    _rebuild();

    QPointer<DeviceListScreen> self(this);
    // A share of the source on the coroutine's frame, so the stale lease can be given back even
    // when the screen has been deleted during the wait.
    std::shared_ptr<DeviceDiscoverySource> discovery = m_options.discovery;
    const std::optional<int> lease = co_await discovery->startOrClaimScanning(QStringLiteral("device_search_") + QString::number(generation));
    // self comes first because the other two are members and cannot be read once the screen is
    // gone.
    if (self && !m_disposed && generation == _searchGeneration) {
        _scanLeaseId = lease;
        // Takes off the previous search's handler; otherwise the handlers would pile up, one more
        // per search.
        _searchTimeoutTimer->disconnect();
        connect(_searchTimeoutTimer, &QTimer::timeout, this, [this, generation] { _onSearchTimeout(generation); });
        _searchTimeoutTimer->start(m_options.timings.searchTimeout);
        _scheduleSearchResultTransition(generation, m_options.timings.firstResultCheck);
        _updateTitleSpinner();
        co_return;
    }
    // Reached when the screen closed or a newer search began during the wait. The stop names the
    // lease, so it is meant for this claim alone.
    if (lease)
        co_await discovery->stopScanning(QStringLiteral("stale_device_search_request"), lease, false);
}

void DeviceListScreen::_onSearchTimeout(int generation)
{
    if (m_disposed || generation != _searchGeneration)
        return;
    // Does not change the view itself: the flag makes the next result check move to the results
    // even when nothing was found.
    _searchTimedOut = true;
    if (_scanLeaseId && m_options.discovery)
        runDetached(m_options.discovery->stopScanning(QStringLiteral("device_search_timeout"), _scanLeaseId, true),
                    QStringLiteral("device search timeout"));
}

// Polls by re-arming a single-shot timer: the first check comes after firstResultCheck, further
// ones after resultRecheck, until one of them shows the results or finds its search outdated.
void DeviceListScreen::_scheduleSearchResultTransition(int generation, std::chrono::milliseconds delay)
{
    _resultTransitionTimer->stop();
    _resultTransitionTimer->disconnect();
    connect(_resultTransitionTimer, &QTimer::timeout, this, [this, generation] {
        if (m_disposed || generation != _searchGeneration)
            return;
        const QList<ServiceInfo> merged = _currentMerged();
        // A found device, a scan that has stopped or the timeout ends the search. With no device
        // the results step shows the no-devices view.
        if (!merged.isEmpty() || !m_options.discovery->isScanning() || _searchTimedOut) {
            _currentStep = DeviceConnectionStep::results;
            _selectedDevice = merged.isEmpty() ? std::nullopt : std::optional<ServiceInfo>(merged.first());
            // Stored before _rebuild, so that _ensureDefaultSelection finds the list unchanged and
            // does not queue a check.
            _deviceListSignature = _buildDeviceListSignature(merged);
            _rebuild();
            return;
        }
        _scheduleSearchResultTransition(generation, m_options.timings.resultRecheck);
    });
    _resultTransitionTimer->start(delay);
}

// Joins entries that are the same player. Example with addresses X and Y: X without SN goes in at
// 0; then X with SN 7 replaces it at 0, keeping the place; then Y with SN 7 is skipped, as that SN
// is listed; then X without SN is skipped, as the address is taken. An SN of blanks counts as
// none.
QList<ServiceInfo> DeviceListScreen::_mergeDevicesForDisplay(const QList<ServiceInfo> &devices)
{
    QList<ServiceInfo> out;
    QHash<QString, qsizetype> bySn;
    QHash<QString, qsizetype> byAddress;
    for (const ServiceInfo &device : devices) {
        const QString sn = device.sn ? device.sn->trimmed() : QString();
        if (sn.isEmpty()) {
            if (byAddress.contains(device.address))
                continue;
            byAddress.insert(device.address, out.size());
            out.append(device);
            continue;
        }
        // The source lists the newest seen first, so the entry kept for an SN is the most recent
        // one.
        if (bySn.contains(sn))
            continue;
        const auto at = byAddress.constFind(device.address);
        if (at != byAddress.constEnd()) {
            // A device with an SN replaces the earlier entry at its address.
            out[*at] = device;
            bySn.insert(sn, *at);
            continue;
        }
        bySn.insert(sn, out.size());
        byAddress.insert(device.address, out.size());
        out.append(device);
    }
    return out;
}

// One string for the list, such as "ip:X|sn:7@Y". Names are left out, so a renamed player does not
// count as a changed list, while a new address or another order does.
QString DeviceListScreen::_buildDeviceListSignature(const QList<ServiceInfo> &devices)
{
    QStringList parts;
    for (const ServiceInfo &device : devices) {
        const QString sn = device.sn ? device.sn->trimmed() : QString();
        parts.append(sn.isEmpty() ? QString(QStringLiteral("ip:") + device.address)
                                  : QString(QStringLiteral("sn:") + sn + u'@' + device.address));
    }
    return parts.join(u'|');
}

QList<ServiceInfo> DeviceListScreen::_currentMerged() const
{
    return m_options.discovery ? _mergeDevicesForDisplay(m_options.discovery->discoveredDevices()) : QList<ServiceInfo>();
}

QList<ServiceInfo> DeviceListScreen::shownDevices() const
{
    // m_shown still holds the last cards during a new search, hence the test of the step.
    return _currentStep == DeviceConnectionStep::results ? m_shown : QList<ServiceInfo>();
}

// Called at the end of each results rebuild; a list whose signature is unchanged leaves the
// selection alone, so a card the user picked stays picked while the same devices are shown.
void DeviceListScreen::_ensureDefaultSelection(const QList<ServiceInfo> &list)
{
    if (_currentStep != DeviceConnectionStep::results)
        return;
    const QString signature = _buildDeviceListSignature(list);
    if (_deviceListSignature == signature)
        return;
    // Stored before the pending test, so several changes in a row share one queued check.
    _deviceListSignature = signature;
    if (m_selectionCheckPending)
        return;
    m_selectionCheckPending = true;
    // After the current frame, against the list as it is then.
    QTimer::singleShot(0, this, [this] {
        m_selectionCheckPending = false;
        if (m_disposed || _currentStep != DeviceConnectionStep::results)
            return;
        const QList<ServiceInfo> merged = _currentMerged();
        if (merged.isEmpty()) {
            if (_selectedDevice) {
                _selectedDevice.reset();
                _rebuildResults();
            }
            return;
        }
        // After a changed list the first entry becomes the selection, also when another card was
        // picked before. The rebuild calls _ensureDefaultSelection again, which ends at its
        // signature test unless the list has changed once more.
        if (!_selectedDevice || _selectedDevice->address != merged.first().address) {
            _selectedDevice = merged.first();
            _rebuildResults();
        }
    });
}

void DeviceListScreen::selectDevice(const ServiceInfo &device)
{
    _selectedDevice = device;
    _rebuildResults();
}

// ---------------------------------------------------------------- view

void DeviceListScreen::_rebuild()
{
    m_steps->setCurrentWidget(_currentStep == DeviceConnectionStep::searching ? m_searchingView : m_resultsView);
    if (_currentStep == DeviceConnectionStep::results)
        _rebuildResults();
    _updateTitleSpinner();
    _updateConnectButton();
}

void DeviceListScreen::_rebuildResults()
{
    if (_currentStep != DeviceConnectionStep::results)
        return;
    const QList<ServiceInfo> merged = _currentMerged();
    auto *results = static_cast<QStackedLayout *>(m_resultsView->layout());
    results->setCurrentIndex(merged.isEmpty() ? 1 : 0);
    // Cards are made again only when what they show changed.
    bool same = merged.size() == m_shown.size() && m_cards->count() - 1 == merged.size();
    // Stops at the first difference; equal sizes were tested before, so the index is valid in both
    // lists.
    for (qsizetype i = 0; same && i < merged.size(); ++i)
        same = sameEntry(merged.at(i), m_shown.at(i));
    if (!same) {
        while (m_cards->count() > 1) {
            QLayoutItem *item = m_cards->takeAt(0);
            if (QWidget *w = item->widget()) {
                w->hide();
                // Deleted later because a click on one of these cards can be what led here, and
                // the button is still in its signal then. Hidden at once so it does not show over
                // the new cards meanwhile.
                w->deleteLater();
            }
            delete item;
        }
        for (qsizetype i = 0; i < merged.size(); ++i) {
            const ServiceInfo device = merged.at(i);
            auto *card = new DeviceCard(device, false, m_cards->parentWidget());
            connect(card, &QAbstractButton::clicked, this, [this, device] { selectDevice(device); });
            m_cards->insertWidget(int(i), card);
        }
        m_shown = merged;
    }
    for (int i = 0; i < m_cards->count() - 1; ++i) {
        auto *card = static_cast<DeviceCard *>(m_cards->itemAt(i)->widget());
        // Matched by address, as the selection may be an older copy of the entry.
        card->setChecked(_selectedDevice && card->device().address == _selectedDevice->address);
    }
    _updateConnectButton();
    _ensureDefaultSelection(merged);
}

void DeviceListScreen::_updateTitleSpinner()
{
    // Follows the scan and not the step, so it can go on turning above the results.
    m_titleSpinner->setVisible(m_options.discovery && m_options.discovery->isScanning());
}

bool DeviceListScreen::isBusy() const
{
    // The screen's own flag comes first, as it also covers the time in which the dialog is closing
    // after the manager has finished.
    if (_isConnecting)
        return true;
    if (!_mdnsProvider)
        return false;
    // A running automatic connect does not count: the screen's connect preempts it.
    return (_mdnsProvider->isConnecting() && !_mdnsProvider->isAutomaticHttpConnectionActive()) || _mdnsProvider->isSwitchingDevice();
}

void DeviceListScreen::_updateConnectButton()
{
    const S &s = S::of(this);
    const bool busy = isBusy();
    m_connectButton->setEnabled(!busy);
    m_connectButton->setText(busy ? s.connectingInProgress() : s.connectButton());
    m_connectButton->setAccessibleName(m_connectButton->text());
}

QWidget *DeviceListScreen::connectingDialog() const
{
    if (!_connectingDialog || !_connectingDialog->route || !_connectingDialog->route->page())
        return nullptr;
    return _connectingDialog->route->page()->findChild<ConnectingDialog *>();
}

void DeviceListScreen::keyPressEvent(QKeyEvent *event)
{
    // Enter connects the selected result.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && _currentStep == DeviceConnectionStep::results
        && event->modifiers() == Qt::NoModifier) {
        event->accept();
        pressConnect();
        return;
    }
    DeviceAddPage::keyPressEvent(event);
}

// ---------------------------------------------------------------- connect

void DeviceListScreen::pressConnect()
{
    // The Enter key comes here without going through the button, so its disabled state does not
    // protect this path.
    if (isBusy())
        return;
    if (!_selectedDevice) {
        ToastUtils::show(this, S::of(this).pleaseSelectDevice());
        return;
    }
    _connectToDevice(*_selectedDevice);
}

void DeviceListScreen::_connectToDevice(ServiceInfo device)
{
    runDetached(_runConnect(std::move(device), std::nullopt), QStringLiteral("device list connect"));
}

void DeviceListScreen::_connectToManualDevice(QString address)
{
    runDetached(_runConnect(std::nullopt, std::move(address)), QStringLiteral("manual address connect"));
}

// Takes either a found device or a typed address; the two callers set exactly one. Both are taken
// by value because the coroutine outlives the caller's variables. In order: show the dialog,
// connect, close the dialog and wait for that, then report.
QCoro::Task<> DeviceListScreen::_runConnect(std::optional<ServiceInfo> device, std::optional<QString> address)
{
    if (isBusy()) {
        ToastUtils::show(this, S::of(this).connectingInProgress());
        co_return;
    }
    // Null means that a connecting dialog is already up, the screen is closing or there is no
    // navigator.
    std::shared_ptr<ConnectingDialogHandle> handle = _showConnectingDialog();
    if (!handle)
        co_return;
    _isConnecting = true;
    _updateConnectButton();
    QPointer<DeviceListScreen> self(this);
    // Guarded and local, since the member goes with the screen and the manager may go during the
    // wait.
    QPointer<MdnsDeviceProvider> mdns = _mdnsProvider;
    bool connected = false;
    std::exception_ptr failure;
    try {
        if (!mdns) {
            // Thrown so that a missing manager takes the same path as a failed connect, closing
            // the dialog included.
            throw std::runtime_error("no connection manager");
        } else if (device) {
            MdnsDeviceProvider::ConnectOptions options;
            options.origin = HttpMainConnectionOrigin::manualDeviceList;
            options.preemptAutomaticConnection = true;
            options.cancellationHandle = handle->cancellationHandle.get();
            connected = co_await mdns->connectToDevice(*device, options);
        } else {
            connected = co_await mdns->connectToDeviceByIp(*address, handle->cancellationHandle.get());
        }
    } catch (...) {
        // co_await is not allowed inside a handler, so the exception is kept until the dialog has
        // been closed.
        failure = std::current_exception();
    }
    // When the screen is gone, its destructor has already dealt with a dialog that was still open.
    if (!self)
        co_return;
    co_await _hideConnectingDialogAndWait(handle);
    if (!self)
        co_return;
    // Cleared only after the dialog has ended, so a new attempt does not meet the old handle and
    // get refused.
    _isConnecting = false;
    _updateConnectButton();
    Q_EMIT connectFinished(connected && !failure);
    // The user gave up by closing the dialog: nothing follows the late result.
    if (handle->dismissedByUser)
        co_return;
    const S &s = S::of(this);
    if (failure) {
        ToastUtils::show(this, s.connectionFailedWithReason(errorText(failure)));
        co_return;
    }
    if (connected) {
        _openShellAfterSuccess(device ? s.deviceConnectedSuccess() : s.connectSuccess());
        co_return;
    }
    std::optional<QString> reason = mdns ? mdns->connectionDiagnosticMessage() : std::nullopt;
    if (!reason && mdns)
        reason = mdns->errorMessage();
    const QString description = ConnectionDiagnosticUtils::buildDescription(this, WebSocketService::instance(), reason);
    // Reconnect starts the whole path again with copies of the same target, the busy test
    // included.
    ConnectionDiagnosticBottomSheet::show(this, description, [self, device, address] {
        if (!self)
            return;
        if (device)
            self->_connectToDevice(*device);
        else if (address)
            self->_connectToManualDevice(*address);
    });
}

std::shared_ptr<DeviceListScreen::ConnectingDialogHandle> DeviceListScreen::_showConnectingDialog()
{
    ConnectionDiagnosticBottomSheet::dismissIfVisible();
    // One dialog at a time: the handle stays set until its route ends.
    if (m_disposed || _connectingDialog)
        return nullptr;
    Navigator *navigator = Navigator::rootOf(this);
    if (!navigator)
        return nullptr;
    const QColor background = ThemePalette::of(this).toastBackground;
    auto *route = new DialogRoute(
        [background] { return ConnectingDialog::centred({}, background); },
        true, RouteSettings{QStringLiteral("device_list_connecting"), {}});
    auto handle = std::make_shared<ConnectingDialogHandle>();
    handle->navigator = navigator;
    handle->route = route;
    _connectingDialog = handle;
    QPointer<DeviceListScreen> self(this);
    // self is tested in the callback because the route can end after the screen has gone.
    navigator->push(route).then(nullptr, [handle, self](const QVariant &result) {
        handle->dismissedByUser = result != QVariant(true);
        if (handle->dismissedByUser)
            handle->cancellationHandle->cancel(QStringLiteral("device_list_connecting_dialog_dismissed"));
        // A late ending clears the member only if it still refers to this dialog.
        if (self && self->_connectingDialog == handle)
            self->_connectingDialog.reset();
        // Last, because completing can resume _runConnect, which reads dismissedByUser.
        handle->future.complete(QVariant());
    });
    return handle;
}

void DeviceListScreen::_hideConnectingDialog(const std::shared_ptr<ConnectingDialogHandle> &handle)
{
    // Closes with the result true, which the completion callback reads as not the user's doing.
    if (handle && handle->navigator)
        dismissRouteExactly(handle->navigator, handle->route, true);
}

QCoro::Task<> DeviceListScreen::_hideConnectingDialogAndWait(std::shared_ptr<ConnectingDialogHandle> handle)
{
    _hideConnectingDialog(handle);
    // A dialog whose navigator went completes with it; nothing is left to wait for.
    if (!handle->navigator && !handle->future.isCompleted())
        handle->future.complete(QVariant());
    co_await handle->future;
}

void DeviceListScreen::_openShellAfterSuccess(const QString &successMessage)
{
    Navigator *navigator = Navigator::rootOf(this);
    if (!navigator)
        return;
    // Taken before the push, so it lists the old routes and not the shell. Removing them after the
    // push means the stack is not empty in between.
    const QList<Route *> below = navigator->routes();
    Route *shell = MainTabView::createRoute(MainTabView::home);
    navigator->push(shell);
    for (Route *route : below)
        navigator->removeRoute(route);
    // The message comes from the shell: this screen has just left with the old stack.
    QPointer<Route> guard(shell);
    const int delay = int(m_options.timings.successToastDelay.count());
    QTimer::singleShot(delay, navigator, [guard, successMessage] {
        if (guard && guard->isActive() && guard->page())
            ToastUtils::show(guard->page(), successMessage);
    });
}

// ---------------------------------------------------------------- menus

void DeviceListScreen::_openQrScannerOrSettings()
{
    if (const QrScannerOpener &opener = qrScannerOpener()) {
        opener(this);
        return;
    }
    LogUtils::i(QStringLiteral("[DeviceListScreen] 扫码添加不可用"));
}

void DeviceListScreen::_openNetworkDetection()
{
    if (!_selectedDevice) {
        ToastUtils::show(this, S::of(this).networkDiagnosticNoDevice());
        return;
    }
    NetworkDiagnosticDialog::show(this, *_selectedDevice);
}

void DeviceListScreen::_showMoreMenu()
{
    QPointer<DeviceListScreen> self(this);
    showAppBottomSheet(
        this,
        [self]() -> QWidget * {
            auto *menu = new QWidget;
            menu->setObjectName(QStringLiteral("deviceSearchMoreMenu"));
            if (!self)
                return menu;
            const S &s = S::of(self);
            auto *l = new QVBoxLayout(menu);
            l->setContentsMargins(0, 0, 0, 16);
            l->setSpacing(0);
            // Captures by reference, which holds while the builder runs; the click handler inside
            // copies what it needs because it runs much later.
            auto add = [&](const QString &icon, const QString &label, const char *name, void (DeviceListScreen::*action)()) {
                auto *row = new MenuRow(icon, label, menu);
                row->setObjectName(QString::fromLatin1(name));
                QObject::connect(row, &QAbstractButton::clicked, menu, [menu, self, action] {
                    // Each entry first closes the menu.
                    dismissRouteOf(menu);
                    // Deferred, so the action starts after the click and the closing of the menu
                    // have been dealt with.
                    QTimer::singleShot(0, self, [self, action] {
                        if (self)
                            (self.data()->*action)();
                    });
                });
                l->addWidget(row);
            };
            add(QStringLiteral("assets/images/icon_server_add.png"), s.manualAdd(), "moreMenuManualAdd",
                &DeviceListScreen::_showManualAddDeviceDialog);
            add(QStringLiteral("assets/images/icon_server_code.png"), s.scanToAdd(), "moreMenuScanToAdd",
                &DeviceListScreen::_openQrScannerOrSettings);
            // The scan entry shows only while a camera is present, also when one comes or goes.
            if (QWidget *scan = menu->findChild<QWidget *>(QStringLiteral("moreMenuScanToAdd"))) {
                scan->setVisible(CameraAvailability::instance().isAvailable());
                QObject::connect(&CameraAvailability::instance(), &CameraAvailability::changed, scan,
                                 [scan] { scan->setVisible(CameraAvailability::instance().isAvailable()); });
            }
            add(QStringLiteral("assets/images/icon_network.png"), s.buttonNetworkDetection(), "moreMenuNetworkDetection",
                &DeviceListScreen::_openNetworkDetection);
            return menu;
        },
        true, RouteSettings{QStringLiteral("device_search_more_menu"), {}});
}

// True means a connect attempt was handed on, not that it succeeded; false comes with a toast
// naming the problem.
bool DeviceListScreen::submitManualAddress(const QString &text)
{
    const S &s = S::of(this);
    const DeviceAddressInput input = DeviceAddressInput::check(text);
    switch (input.status) {
    case DeviceAddressInput::Status::empty:
        ToastUtils::show(this, s.pleaseEnterDeviceIP());
        return false;
    case DeviceAddressInput::Status::badFormat:
        ToastUtils::show(this, s.pleaseEnterCorrectIPFormat());
        return false;
    case DeviceAddressInput::Status::partOutOfRange:
        ToastUtils::show(this, s.ipFormatIncorrect());
        return false;
    case DeviceAddressInput::Status::ok:
        break;
    }
    _connectToManualDevice(input.normalized);
    return true;
}

void DeviceListScreen::_showManualAddDeviceDialog()
{
    QPointer<DeviceListScreen> self(this);
    showAppBottomSheet(
        this,
        [self]() -> QWidget * {
            auto *sheet = new QWidget;
            sheet->setObjectName(QStringLiteral("manualAddSheet"));
            if (!self)
                return sheet;
            const S &s = S::of(self);
            auto *l = new QVBoxLayout(sheet);
            l->setContentsMargins(24, 0, 24, 24);
            l->setSpacing(12);
            auto *title = new ThemedLabel(s.manualAddDevice(), ThemedLabel::Role::title, sheet);
            title->setAlignment(Qt::AlignCenter);
            l->addWidget(title);
            l->addWidget(new ThemedLabel(s.enterDeviceIP(), ThemedLabel::Role::primary, sheet));
            auto *field = new QLineEdit(sheet);
            field->setObjectName(QStringLiteral("manualAddressField"));
            field->setPlaceholderText(s.ipAddressExample());
            // Limits the characters and not the shape, so half-typed text stays possible; "1..2"
            // gets past it and is refused by DeviceAddressInput::check.
            field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), field));
            field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            field->setMinimumHeight(44);
            const ThemePalette p = ThemePalette::of(self);
            // HexArgb keeps the alpha of the theme colours, which a plain name would drop.
            field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: none; border-radius: 10px;"
                                                " padding: 0 12px; font-size: 15px; }")
                                     .arg(p.surfaceAlt.name(QColor::HexArgb), p.primaryText.name(QColor::HexArgb)));
            l->addWidget(field);
            auto *note = new ThemedLabel(s.ipAddressHint(), ThemedLabel::Role::caption, sheet);
            note->setWordWrap(true);
            l->addWidget(note);
            auto *add = wideButton(s.add(), AppButton::Kind::primary, sheet, QStringLiteral("manualAddButton"));
            l->addWidget(add);
            auto submit = [sheet, field, self] {
                if (!self)
                    return;
                // Checked here first so that the sheet stays open with the text when it is wrong;
                // submitManualAddress is then called for its message.
                const DeviceAddressInput input = DeviceAddressInput::check(field->text());
                if (!input.isValid()) {
                    self->submitManualAddress(field->text());
                    return;
                }
                // The sheet closes before the connect opens its dialog.
                dismissRouteOf(sheet);
                self->submitManualAddress(field->text());
            };
            QObject::connect(add, &QAbstractButton::clicked, sheet, submit);
            QObject::connect(field, &QLineEdit::returnPressed, sheet, submit);
            // Deferred until the sheet has been put in place; bound to the field, so nothing
            // happens if that is gone.
            QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
            return sheet;
        },
        true, RouteSettings{QStringLiteral("manual_add_sheet"), {}});
}

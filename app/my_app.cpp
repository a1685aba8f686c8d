/*
 * Builds the application's root widget and ties the device connection to the rest of the app. The
 * constructor creates the shared state objects, wires their callbacks, publishes them to the
 * screens through AppScope, registers the screens and pushes the first route on the root
 * navigator. From then on events of the mDNS device provider pass through the callbacks to music,
 * settings, sound processing and remote input. dispose() cuts these paths once, on an exit request
 * or in the destructor, and marks the root released; the objects themselves live on until the
 * destructor deletes the screens and then the state objects.
 */
#include "my_app.h"

#include "my_app_connectivity.h"
#include "my_app_p.h"
#include "my_app_remote_input.h"

#include "kit/navigation/app_scope.h"
#include "kit/navigation/device_scope.h"
#include "kit/navigation/navigator.h"
#include "core/platform/platform_plugins.h"
#include "core/utils/task_utils.h"
#include "applemusic/data/device/apple_music_device_commands.h"
#include "data/repositories/device_repository.h"
#include "data/repositories/music_repository.h"
#include "data/services/cover_sync_service.h"
#include "data/services/device_clients.h"
#include "kit/widgets/common/artwork_resolver.h"
#include "kugoumusic/data/device/kugou_device_commands.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_entry_content_service.h"
#include "neteasemusic/data/device/netease_device_commands.h"
#include "neteasemusic/data/services/netease_open_api_client.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/page_route.h"
#include "screens/privacy/privacy_consent_dialog.h"
#include "screens/shell/bottom_chrome.h"
#include "screens/shell/mini_player.h"
#include "screens/dac_home/dac_home_screen.h"
#include "screens/dac_player_screen/dac_player_screen.h"
#include "screens/device/dac_settings_screen.h"
#include "screens/device/device_screen.h"
#include "screens/device_settings/corvi_device_settings_screen.h"
#include "screens/discover/discover_screen.h"
#include "screens/home/unified_favorites_pages.h"
#include "screens/home/home_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/recent_music/recent_streaming_sheets.h"
#include "screens/search/search_screen.h"
#include "screens/home/fullscreen_player_screen.h"
#include "screens/music_screen/music_screen.h"
#include "screens/device_add/device_add_initial_screen.h"
#include "screens/device_add/qr_scanner_screen.h"
#include "screens/shell/back_key_dispatcher.h"
#include "screens/shell/main_tab_view.h"
#include "screens/splash/splash_screen.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/kit_style.h"
#include "kit/widgets/common/page_wheel.h"
#include "providers/dac_device_provider.h"
#include "providers/device_provider.h"
#include "providers/device_settings_provider.h"
#include "providers/favorite_provider.h"
#include "providers/home_sections_provider.h"
#include "providers/home_shortcuts_provider.h"
#include "providers/locale_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/multi_room_provider.h"
#include "providers/music_provider.h"
#include "providers/now_playing_visual_provider.h"
#include "providers/quick_apps_provider.h"
#include "remotertc/providers/remote_control_provider.h"
#include "kit/navigation/root_popup_route_provider.h"
#include "providers/search_provider.h"
#include "providers/sound_processing_provider.h"
#include "providers/theme_provider.h"
#include "core/services/update_download_provider.h"
#include "providers/volume_slider_settings_provider.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

namespace {

// The services and commands that reach the player on their own, without a client handed down,
// get the app's clients before anything of the app can use them. Each only keeps the reference:
// those built on first use are still built then.
DeviceClients &handedOver(DeviceClients &clients)
{
    DeviceRepository::handOver(clients);
    MusicRepository::handOver(clients.http(), clients.library());
    MediaSyncDeviceApi::handOver(clients.covers());
    MdnsDeviceProvider::handOver(clients);
    NowPlayingVisualProvider::handOver(clients.http());
    SearchProvider::handOver(clients.library());
    ArtworkResolver::handOver(clients.http());
    AppleMusicDeviceCommands::handOver(clients.http());
    KugouDeviceCommands::handOver(clients.http());
    KugouAuthService::handOver(clients.http());
    KugouEntryContentService::handOver(clients.http());
    NetEaseDeviceCommands::handOver(clients.http());
    NetEaseOpenApiClient::handOver(clients.http());
    // Returning the reference lets the hand-over run in the initializer of m_clients, so it is
    // complete before the constructor body creates the first state object.
    return clients;
}

} // namespace

MyApp::MyApp(QWidget *parent)
    : MyApp(Options(), parent)
{
}

// The remote input and connectivity helpers receive *this while the root is still being built.
// Their constructors must not use the providers, which exist only after createStateObjects().
MyApp::MyApp(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_clients(handedOver(DeviceClients::instance()))
    , m_lifecycle(m_options.lifecycle)
    , m_startTime(QDateTime::currentDateTime())
    , m_remoteInput(std::make_unique<MyAppRemoteInput>(*this, m_clients.remoteControl()))
    , m_connectivity(std::make_unique<MyAppConnectivity>(*this))
{
    setObjectName(QStringLiteral("MyApp"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);

    // The streaming services' pages float the app's own mini player bar.
    MiniPlayer::registerFloatingFactory();
    createStateObjects();
    // Subscribed before anything can send a request.
    m_subscriptions.append(
        connect(&m_clients.http(), &DeviceHttpClient::apiCompatibilityEvents, this,
                [this](const HttpApiCompatibilityEvent &event) { m_connectivity->_handleApiCompatibilityEvent(event); }));
    // Needs the providers created above, and runs before they are published, so a screen that
    // looks one up finds its callbacks in place.
    wireCallbacks();

    // Published in creation order; screens look them up, never create them.
    for (QObject *object : std::as_const(m_stateObjects))
        AppScope::publish(this, object);
    // The window's lifecycle, for the pages that act on a return to the foreground.
    if (m_lifecycle)
        AppScope::publish(this, m_lifecycle);
    // The device clients, for the screens and widgets that send requests of their own.
    AppScope::publish(this, new DeviceScope(m_clients, this));

    // Every shell the app opens carries the bottom chrome: tab bar, mini player and Home volume.
    MainTabView::setShownHook([](MainTabView *shell) { BottomChrome::mountOn(shell); });
    // These registrations stay ahead of the first push at the end of the constructor, so the first
    // route already finds every screen registered.
    DeviceScreen::registerInShell();
    CorviDeviceSettingsScreen::registerInDeviceTab();
    HomeScreen::registerInShell();
    UnifiedFavoritesPages::install();
    DacHomeScreen::registerInShell();
    DiscoverScreen::registerInShell();
    SettingsScreen::registerInShell();
    SearchScreen::registerInShell();
    RecentStreamingSheets::install();
    MusicScreen::registerWithPlayerNavigator();
    FullscreenPlayerScreen::registerWithPlayerNavigator();
    DacPlayerScreen::registerWithPlayerNavigator();
    DacSettingsScreen::registerInDeviceTab();
    DeviceAddInitialScreen::registerWithSplash();
    QrScannerScreen::registerWithDeviceList();

    // Every standard control draws in the kit's look of the theme.
    KitStyle::install();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_rootNavigator = new Navigator(this);
    m_rootNavigator->setObjectName(QStringLiteral("rootNavigator"));
    // Attached while the navigator is still empty, so the observer is there from the first route
    // on.
    m_rootNavigator->addObserver(m_rootPopupRouteProvider->observer());
    layout->addWidget(m_rootNavigator);
    // Escape and back close the topmost sheet or dialog, then the page, wherever the focus is.
    BackKeyDispatcher::install(m_rootNavigator);
    // The wheel beside a page's column scrolls the page; focus frames show for the keyboard only.
    PageWheel::install();
    FocusFrame::install();

    // Called by hand once, because the changed signals connected below report only later changes.
    applyLocale();
    applyTheme();
    connect(m_themeProvider, &ThemeProvider::changed, this, &MyApp::applyTheme);
    connect(m_localeProvider, &LocaleProvider::changed, this, &MyApp::applyLocale);

    if (m_lifecycle)
        connect(m_lifecycle, &LifecycleSource::stateChanged, this, &MyApp::didChangeAppLifecycleState);
    connect(&AppExitRequests::instance(), &AppExitRequests::exitRequested, this, [this] {
        // A released root owns no exit: a dialog torn down with it (the consent dialog while the
        // window closes) is no "decline".
        if (m_disposed)
            return;
        log(QStringLiteral("[DezarOdazeru] App exit requested"));
        // Releases the root before the quit, while its objects all still exist. It also sets
        // m_disposed, so a second exit request returns at the check above.
        dispose();
        if (m_options.exitApp)
            m_options.exitApp();
        else
            QCoreApplication::quit();
    });

    if (m_options.showSplash) {
        // The callback is handed to the route and may be called after the root is gone, so it
        // holds a QPointer instead of this.
        QPointer<MyApp> self(this);
        m_rootNavigator->push(SplashScreen::createRoute([self](bool isInitialDeviceSetup) {
            if (self)
                self->markUiReady(isInitialDeviceSetup);
        }));
    } else {
        // Without the splash an empty page stands at "/", and the constructor arranges no call of
        // markUiReady().
        m_rootNavigator->push(new PageRoute([] { return new QWidget; }, {QStringLiteral("/"), {}}));
    }

    // One line once the first frame is drawn.
    QTimer::singleShot(0, this, [this] {
        log(QStringLiteral("[StartupTiming] First frame drawn ") + QString::number(m_startTime.msecsTo(QDateTime::currentDateTime()))
            + QStringLiteral("ms after main()"));
    });
}

// Deletes by hand what QWidget would otherwise delete as children in its own order. Going
// backwards removes a state object before those it was built on: NowPlayingVisualProvider goes
// before the MusicProvider it holds, and DeviceProvider goes last. dispose() comes first so that
// no callback reaches a half-deleted root; after an earlier exit request it returns at once.
MyApp::~MyApp()
{
    dispose();
    // Screens hold the state objects they found; they go first.
    delete m_rootNavigator;
    m_rootNavigator = nullptr;
    // The hook is set through a static call and is not tied to this object, so it has to be
    // emptied here.
    MainTabView::setShownHook({});
    // Released in reverse creation order while the connectivity fan-out the connection manager
    // holds still exists; the process-wide search state is not ours.
    for (auto it = m_stateObjects.crbegin(); it != m_stateObjects.crend(); ++it) {
        if (*it != m_searchProvider)
            delete *it;
    }
    m_stateObjects.clear();
}

QWidget *MyApp::remoteInputDialogView() const { return m_remoteInput->remoteInputDialogView(); }

std::optional<QString> MyApp::activeRemoteInputRequestId() const { return m_remoteInput->activeRemoteInputRequestId(); }

std::optional<ServiceInfo> MyApp::delegatedReconnectTarget() const { return m_connectivity->m_delegatedReconnectTarget; }

int MyApp::delegatedReconnectAttempts() const { return m_connectivity->m_delegatedReconnectAttempts; }

// The order of creation follows the dependencies: the fan-out before the mDNS provider that uses
// it, the music provider before the now-playing visuals. Code that needs two providers has to
// stand after both.
void MyApp::createStateObjects()
{
    m_deviceProvider = new DeviceProvider(nullptr, nullptr, nullptr, nullptr, this);
    m_deviceSettingsProvider = new DeviceSettingsProvider(&m_clients, nullptr, this);
    ConnectivityPlugin *connectivity = m_options.connectivity ? m_options.connectivity : &PlatformPlugins::connectivity();
    // The mDNS provider gets the fan-out rather than the plugin itself, which leaves room for the
    // root's own listener on the same source. dispose() clears that listener only.
    m_connectivityFanOut = std::make_unique<ConnectivityFanOut>(connectivity);
    MdnsDeviceProvider::Services services;
    services.connectivity = m_connectivityFanOut.get();
    m_mdnsDeviceProvider = new MdnsDeviceProvider(services, this);
    // Set afterwards, not passed to the constructor, because the settings provider is created
    // before the mDNS provider the checker asks.
    m_deviceSettingsProvider->setHttpMainConnectionChecker(DeviceSettingsProvider::httpMainConnectionCheckerFor(m_mdnsDeviceProvider));

    m_favoriteProvider = new FavoriteProvider(this);
    m_musicProvider = new MusicProvider(this);
    m_nowPlayingVisualProvider = new NowPlayingVisualProvider(m_musicProvider, {}, this);
    m_multiRoomProvider = new MultiRoomProvider(this);
    // Borrowed from the process and not a child of the root; the destructor skips it for that
    // reason.
    m_searchProvider = &SearchProvider::instance();
    m_themeProvider = new ThemeProvider(this);
    m_localeProvider = new LocaleProvider(this);
    m_remoteControlProvider = new RemoteControlProvider(this);
    m_updateDownloadProvider = new UpdateDownloadProvider(this);
    m_dacDeviceProvider = new DacDeviceProvider(this);
    m_rootPopupRouteProvider = new RootPopupRouteProvider(this);
    m_volumeSliderSettingsProvider = new VolumeSliderSettingsProvider(this);
    m_soundProcessingProvider = new SoundProcessingProvider(m_clients.soundProcessing(), this);
    m_quickAppsProvider = new QuickAppsProvider(m_clients.streamingApps(), this);
    // Not awaited, like the two below: construction goes on at once, so a screen may find the
    // provider before its initialization has finished.
    runDetached(m_quickAppsProvider->initialize(), QStringLiteral("QuickAppsProvider initialize"));
    m_homeShortcutsProvider = new HomeShortcutsProvider(this);
    runDetached(m_homeShortcutsProvider->initialize(), QStringLiteral("HomeShortcutsProvider initialize"));
    m_homeSectionsProvider = new HomeSectionsProvider(this);
    runDetached(m_homeSectionsProvider->initialize(), QStringLiteral("HomeSectionsProvider initialize"));

    // This order serves twice, forwards for publishing and backwards for deleting. A provider left
    // out is neither published nor deleted in that pass, and one that uses another has to stand
    // after it.
    m_stateObjects = {m_deviceProvider,         m_deviceSettingsProvider,
                      m_mdnsDeviceProvider,     m_favoriteProvider,
                      m_musicProvider,          m_nowPlayingVisualProvider,
                      m_multiRoomProvider,      m_searchProvider,
                      m_themeProvider,          m_localeProvider,
                      m_remoteControlProvider,  m_updateDownloadProvider,
                      m_dacDeviceProvider,      m_rootPopupRouteProvider,
                      m_volumeSliderSettingsProvider, m_soundProcessingProvider,
                      m_quickAppsProvider,      m_homeShortcutsProvider,
                      m_homeSectionsProvider};
}

// The providers may call back while the root is being released, so each callback checks the
// QPointer and mounted() before it touches a member. dispose() empties the same callbacks again;
// one added here needs its counterpart there.
void MyApp::wireCallbacks()
{
    QPointer<MyApp> self(this);
    m_mdnsDeviceProvider->onSeekProgress = [self](int percent) {
        if (self && self->mounted())
            self->m_musicProvider->handleSeekProgressFromWebSocket(percent);
    };
    // The optional texts arrive as source, mediaId, title, artist and are passed on as artist,
    // mediaId, source, title. All four have the same type, so the compiler does not notice a swap.
    m_mdnsDeviceProvider->onPlayProgress = [self](qint64 positionMs, qint64 durationMs, std::optional<bool> isPlaying,
                                                  std::optional<QString> source, std::optional<QString> mediaId,
                                                  std::optional<QString> title, std::optional<QString> artist) {
        if (self && self->mounted())
            self->m_musicProvider->updateRealTimeProgress(positionMs, durationMs, isPlaying, artist, mediaId, source, title);
    };
    m_mdnsDeviceProvider->onDeviceDisconnected = [self] {
        if (!self || !self->mounted())
            return;
        self->_stopCurrentPlayingHttpPolling(QStringLiteral("device_disconnected"));
        // The key and the cursor belong to the lost device's input requests. Both go back to the
        // start so that nothing of them carries over to the next device, and a dialog still open
        // for a request is closed.
        self->m_remoteInput->m_remoteInputDeviceKey.reset();
        self->m_remoteInput->m_remoteInputCursor = 0;
        self->m_remoteInput->_dismissRemoteInputDialog();
        self->m_musicProvider->reset();
        self->m_deviceSettingsProvider->clearAudioDeviceBinding();
        self->m_soundProcessingProvider->clear();
    };
    m_mdnsDeviceProvider->onHttpMainConnected = [self](const QString &reason) {
        if (!self || !self->mounted())
            return;
        self->_startCurrentPlayingHttpPolling(reason);
        runDetached(self->m_soundProcessingProvider->refresh(), QStringLiteral("sound processing refresh"));
        // Binds the audio device, asks its audio status and re-reads the settings.
        if (const std::optional<ServiceInfo> &device = self->m_mdnsDeviceProvider->currentDevice();
            device && !device->address.trimmed().isEmpty())
            self->m_deviceSettingsProvider->onHttpMainConnectionMade(*device, reason);
        else
            runDetached(self->m_deviceSettingsProvider->refreshSettings(QStringLiteral("http_main_connection:") + reason),
                        QStringLiteral("settings refresh"));
    };
    m_mdnsDeviceProvider->onReconnectRequested = [self](const ServiceInfo &device) {
        if (self && self->mounted())
            self->m_connectivity->_scheduleDelegatedReconnect(device);
    };
    // This path does less than the disconnect callback above: it stops the polling and resets the
    // music, but leaves remote input, settings binding and sound processing as they are.
    m_deviceProvider->setOnClearMusicState([self] {
        if (!self || !self->mounted())
            return;
        self->_stopCurrentPlayingHttpPolling(QStringLiteral("legacy_device_disconnected"));
        self->m_musicProvider->reset();
    });
    // Runs before the constructor connects ThemeProvider::changed. A change signalled during this
    // call does not reach applyTheme(), which is why the constructor calls that itself.
    m_themeProvider->loadTheme();

    // The WebSocket client reconnects by itself only while a realtime session is requested,
    // and never while one of the root's own connect workflows or a DAC session runs.
    WebSocketService &ws = WebSocketService::instance();
    ws.setAutoReconnectEnabled(false);
    // The gate is asked at the time of a reconnect, so it reflects the state then. It answers
    // false once the root is gone, and dispose() replaces it with an empty one.
    ws.setReconnectGate([self] { return self && self->allowsWebSocketReconnect(); });
}

// Takes effect once; later calls return at the flag. It ends listening, timers, polling and
// callbacks but deletes no state object, because screens may still hold them until the destructor
// removes the navigator.
void MyApp::dispose()
{
    if (m_disposed)
        return;
    if (m_lifecycle) {
        disconnect(m_lifecycle, nullptr, this, nullptr);
        AppScope::unpublish(this, m_lifecycle);
    }
    m_options.lifecycle = nullptr;
    // These connections have senders the root does not own, such as the shared HTTP client, so
    // they are cut here and not left to the senders' end.
    for (const QMetaObject::Connection &c : std::as_const(m_subscriptions))
        disconnect(c);
    m_subscriptions.clear();
    // Only the root's listener goes. The fan-out itself has to stay, since the mDNS provider holds
    // a pointer to it until it is deleted.
    if (m_connectivityFanOut)
        static_cast<ConnectivityFanOut *>(m_connectivityFanOut.get())->setRootListener({});
    m_connectivity->m_connectivitySubscribed = false;
    // The list holds the addresses of the pointers, so dropTimer() is handed the members
    // themselves and not copies of them.
    for (QTimer **timer : {&m_connectingDialogTimeoutTimer, &m_connectingDialogHideRetryTimer, &m_connectivity->m_delegatedReconnectRetryTimer})
        dropTimer(*timer);
    _stopCurrentPlayingHttpPolling(QStringLiteral("dispose"));
    m_connectivity->m_delegatedReconnectTarget.reset();
    m_connectivity->m_delegatedReconnectAttempts = 0;
    m_connectingDialogHideScheduled = false;
    m_connectingDialogHideRequested = false;
    m_connectingDialogRoute = nullptr;
    // Emptied before the providers are disposed below, so nothing they report while shutting down
    // runs back into the root.
    m_mdnsDeviceProvider->onReconnectRequested = nullptr;
    m_mdnsDeviceProvider->onHttpMainConnected = nullptr;
    m_mdnsDeviceProvider->onDeviceDisconnected = nullptr;
    m_mdnsDeviceProvider->onSeekProgress = nullptr;
    m_mdnsDeviceProvider->onPlayProgress = nullptr;
    m_deviceProvider->setOnClearMusicState({});
    m_connectivity->_detachProviderListeners();
    WebSocketService::instance().setReconnectGate({});
    m_nowPlayingVisualProvider->dispose();
    m_remoteControlProvider->dispose();
    m_updateDownloadProvider->dispose();
    m_dacDeviceProvider->dispose();
    m_soundProcessingProvider->dispose();
    m_quickAppsProvider->dispose();
    m_homeShortcutsProvider->dispose();
    m_homeSectionsProvider->dispose();
    m_multiRoomProvider->dispose();
    // Must be set before the signal. _waitForUiReady() tests the flag when it wakes and would go
    // back to waiting if it were still false.
    m_disposed = true;
    // Wakes every workflow that waits on the gate; each then sees the root released.
    Q_EMIT uiReadyReached();
}

void MyApp::log(const QString &line) const
{
    qDebug().noquote() << line;
    if (m_logObserver)
        m_logObserver(line);
}

bool MyApp::isHttpMainPathUsable() const
{
    return m_mdnsDeviceProvider->isHttpMainPathUsable();
}

bool MyApp::allowsWebSocketReconnect() const
{
    return mounted() && m_mdnsDeviceProvider->realtime().isRealtimeSessionRequested() && !m_isReconnectInProgress && !_isDacSessionActive();
}

// An attempt to connect counts as well, so the WebSocket reconnect gate is already closed while a
// DAC is still connecting.
bool MyApp::_isDacSessionActive() const
{
    return m_dacDeviceProvider->isConnected() || m_dacDeviceProvider->isConnecting();
}

// With both a DAC session and a usable HTTP path the network device has precedence, and this
// returns false.
bool MyApp::_isDacSessionInFront() const
{
    return _isDacSessionActive() && !isHttpMainPathUsable();
}

bool MyApp::_isRecoveryActive() const
{
    return m_deviceProvider->isRecovering();
}

bool MyApp::_isManualDeviceSelectionActive() const
{
    return m_mdnsDeviceProvider->isManualDeviceSelectionActive();
}

// A workflow asks with the generation it began under: one that began under 4 is out of date once
// the counter stands at 5. A manual device selection overrides it even when the number still
// matches.
bool MyApp::_isHttpAutoConnectWorkflowCurrent(int generation) const
{
    return mounted() && m_httpAutoConnectWorkflowGeneration == generation && !_isManualDeviceSelectionActive();
}

// Prefers the serial number, which stays the same when the device gets another address; a missing
// or blank one falls back to address and port. The prefixes keep the two forms from colliding. A
// device seen first without a serial number has a different key once that is known.
std::optional<QString> MyApp::currentDeviceKey() const
{
    const std::optional<ServiceInfo> &device = m_mdnsDeviceProvider->currentDevice();
    if (!device)
        return std::nullopt;
    const QString sn = device->sn.value_or(QString()).trimmed();
    if (!sn.isEmpty())
        return QStringLiteral("sn:") + sn;
    return QStringLiteral("address:") + device->address + QLatin1Char(':') + QString::number(device->port);
}

// Compares as optionals, so having no current device is a mismatch and needs no separate check. A
// matching key is not enough while the HTTP path is unusable.
bool MyApp::_isCurrentCorviDevice(const QString &key) const
{
    return isHttpMainPathUsable() && currentDeviceKey() == std::optional<QString>(key);
}

// Returns when the UI is ready, but also when the root was disposed or destroyed, so the caller
// has to check which before going on. The QPointer is tested first in each round because the root
// may be gone after a suspension, and the flags could not be read then.
QCoro::Task<> MyApp::_waitForUiReady()
{
    QPointer<MyApp> self(this);
    while (self && !self->m_uiReady && !self->m_disposed)
        co_await qCoro(this, &MyApp::uiReadyReached);
}

// The wait is not tied to the root's lifetime: code that resumes after it has to check again that
// the root is still there.
QCoro::Task<> MyApp::_sleep(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(duration);
}

void MyApp::applyTheme()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, m_themeProvider->pageBackgroundColor());
    pal.setColor(QPalette::WindowText, m_themeProvider->primaryTextColor());
    // A palette change reaches every widget below, which repaints from the theme.
    setPalette(pal);
    // update() only schedules a repaint, so calling it for widgets that the palette change has
    // already marked costs no second paint.
    const QList<QWidget *> all = findChildren<QWidget *>();
    for (QWidget *w : all)
        w->update();
}

void MyApp::applyLocale()
{
    const AppLocale locale = m_localeProvider->locale();
    // Has to be read before S::activate(), which may change it. The second pass below then runs
    // only on a flip, as from English to Arabic, and not from English to German.
    const Qt::LayoutDirection before = QGuiApplication::layoutDirection();
    // The catalogue also sets the layout direction (Arabic lays out right to left).
    S::activate(locale.languageCode, locale.countryCode);
    // Widgets that hold texts retranslate on LanguageChange.
    QEvent change(QEvent::LanguageChange);
    // Collected after the activation, so handlers already read the new texts. sendEvent() delivers
    // at once, which lets one event on the stack serve all. The list holds plain pointers: a
    // LanguageChange handler must not delete other widgets of the tree directly, while
    // deleteLater() waits until the loop is over.
    const QList<QWidget *> all = findChildren<QWidget *>();
    for (QWidget *w : all)
        QCoreApplication::sendEvent(w, &change);
    // Children placed by hand in a resize (mirrored for right to left) are placed again for the
    // new direction, as layouts are.
    if (QGuiApplication::layoutDirection() != before) {
        // Searched anew instead of reusing the list above, because the handlers just run may have
        // added or removed widgets.
        for (QWidget *w : findChildren<QWidget *>()) {
            // Old and new size are equal: the event runs the resize handlers without changing the
            // geometry. Calling resize() with the present size would not deliver one.
            QResizeEvent again(w->size(), w->size());
            QCoreApplication::sendEvent(w, &again);
        }
    }
}

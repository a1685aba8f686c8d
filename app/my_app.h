#pragma once

#include "core/platform/connectivity_plugin.h"
#include "core/platform/lifecycle_source.h"
#include "data/models/service_info.h"
#include "data/services/websocket_service.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>
#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DacDeviceProvider;
class DeviceClients;
class DeviceProvider;
class DeviceSettingsProvider;
class FavoriteProvider;
class HomeSectionsProvider;
class HomeShortcutsProvider;
class LocaleProvider;
class MdnsDeviceProvider;
class MultiRoomProvider;
class MusicProvider;
class Navigator;
class NowPlayingVisualProvider;
class QTimer;
class QuickAppsProvider;
class RemoteControlProvider;
class RootPopupRouteProvider;
class Route;
class SearchProvider;
class SoundProcessingProvider;
class ThemeProvider;
class UpdateDownloadProvider;
class VolumeSliderSettingsProvider;
struct HttpApiCompatibilityEvent;
class MusicModel;
class MyAppConnectivity;
class MyAppRemoteInput;

// The rules that decide what a failed start-up connect shows: the Device tab at once when the
// app is in front, or later on the next resume when it is not.
struct StartupAutoConnectNavigationPolicy {
    static bool shouldOpenDeviceTab(bool inForeground, bool succeeded, bool attempted, bool mainPathUsable)
    {
        return attempted && !succeeded && !mainPathUsable && inForeground;
    }
    static bool shouldDeferDeviceTab(bool inForeground, bool succeeded, bool attempted, bool mainPathUsable)
    {
        return attempted && !succeeded && !mainPathUsable && !inForeground;
    }
};

// The root element of the application: it owns the nineteen app-wide state objects, wires them,
// publishes them to every screen, holds the root navigator and runs every app-wide reaction
// (start-up, lifecycle, the foreground poll, the connecting dialog, remote text input and the
// reconnects after network or WebSocket changes).
class MyApp : public QWidget {
    Q_OBJECT
public:
    // Every wait and limit of the root; tests shorten them.
    struct Timings {
        std::chrono::milliseconds autoConnectUiDelay{200};
        std::chrono::milliseconds autoConnectSettle{500};
        std::chrono::milliseconds updateCheckDelay{200};
        std::chrono::milliseconds foregroundPoll{2000};
        std::chrono::milliseconds connectingDialogTimeout{15000};
        std::chrono::milliseconds connectingDialogRecoveryTimeout{45000};
        std::chrono::milliseconds hideRetry{16};
        int hideRetryLimit = 10;
        std::chrono::milliseconds hideSettleStep{50};
        int hideSettleSteps = 10;
        std::chrono::milliseconds networkRestoredWait{3000};
        std::chrono::milliseconds delegatedReconnectRetry{800};
        int delegatedReconnectAttempts = 5;
        std::chrono::milliseconds firmwareNotice{3000};
        std::chrono::milliseconds recoveryFeedbackPoll{200};
    };

    struct Options {
        // Lifecycle events; without one the root stays "resumed" (the entry routine passes the window's).
        // The root does not own it and follows it only while it exists.
        LifecycleSource *lifecycle = nullptr;
        // The connectivity monitor; the registered plug-in when none is given.
        ConnectivityPlugin *connectivity = nullptr;
        Timings timings;
        // The splash is the first screen; tests that drive the start-up themselves leave it out.
        bool showSplash = true;
        // Closes the app after a declined consent; quits the event loop when not given.
        std::function<void()> exitApp;
    };

    explicit MyApp(QWidget *parent = nullptr);
    MyApp(Options options, QWidget *parent = nullptr);
    ~MyApp() override;

    Navigator *rootNavigator() const { return m_rootNavigator; }

    // The state objects, in creation order.
    DeviceSettingsProvider *deviceSettingsProvider() const { return m_deviceSettingsProvider; }
    MdnsDeviceProvider *mdnsDeviceProvider() const { return m_mdnsDeviceProvider; }
    MusicProvider *musicProvider() const { return m_musicProvider; }
    NowPlayingVisualProvider *nowPlayingVisualProvider() const { return m_nowPlayingVisualProvider; }
    SearchProvider *searchProvider() const { return m_searchProvider; }
    ThemeProvider *themeProvider() const { return m_themeProvider; }
    LocaleProvider *localeProvider() const { return m_localeProvider; }
    RemoteControlProvider *remoteControlProvider() const { return m_remoteControlProvider; }
    DacDeviceProvider *dacDeviceProvider() const { return m_dacDeviceProvider; }
    SoundProcessingProvider *soundProcessingProvider() const { return m_soundProcessingProvider; }
    QuickAppsProvider *quickAppsProvider() const { return m_quickAppsProvider; }
    HomeSectionsProvider *homeSectionsProvider() const { return m_homeSectionsProvider; }
    // The nineteen, in the order they were created (and published).
    QList<QObject *> stateObjects() const { return m_stateObjects; }

    // The splash's hand-over: whether this start is the initial device set-up.
    void markUiReady(bool isInitialDeviceSetup);
    bool isUiReady() const { return m_uiReady; }

    // Lifecycle (also reached from the source).
    void didChangeAppLifecycleState(AppLifecycleState state);
    // The player is being told that the app leaves (the detached reaction); the process waits for it.
    bool isDetachCleanupRunning() const { return m_isDetachCleanupRunning; }

    // What tests and the shell read of the root's state.
    bool isForegroundPollRunning() const { return m_foregroundPollTimer != nullptr; }
    bool isConnectingDialogVisible() const { return m_isConnectingDialogVisible; }
    QWidget *connectingDialogView() const;
    bool isFirstLaunch() const { return m_isFirstLaunch; }
    bool isReconnectInProgress() const { return m_isReconnectInProgress; }
    bool isStartupRedirectPending() const { return m_pendingStartupAutoConnectFailureRedirect; }
    int autoConnectWorkflowGeneration() const { return m_httpAutoConnectWorkflowGeneration; }
    QWidget *remoteInputDialogView() const;
    std::optional<QString> activeRemoteInputRequestId() const;
    std::optional<ServiceInfo> delegatedReconnectTarget() const;
    int delegatedReconnectAttempts() const;
    bool isHttpMainPathUsable() const;
    // The WebSocket client's reconnect check: a realtime session is requested, none of the root's
    // connect workflows runs and no DAC session is active.
    bool allowsWebSocketReconnect() const;
    std::optional<QString> currentDeviceKey() const;

    // Operations the root runs itself, public for the screens that trigger them and for tests.
    void showGlobalConnectingDialog();
    void hideGlobalConnectingDialog();
    void handleReconnectAction();

    // Every debug line the root writes, as written (tests read it).
    using LogObserver = std::function<void(const QString &line)>;
    void setLogObserver(LogObserver observer) { m_logObserver = std::move(observer); }

    // Releases the root's subscriptions, timers and state objects; the destructor calls it.
    void dispose();

Q_SIGNALS:
    // A connect workflow of the root ended (start-up, resume, network restored, manual, delegated).
    void reconnectWorkflowFinished();
    void foregroundPollCycleFinished();
    // The detached reaction's disconnect from the player has ended (told, failed or timed out).
    void detachCleanupFinished();
    void uiReadyReached(); // internal: the UI-ready gate completed

private:
    // Root-wide helpers.
    void log(const QString &line) const;
    bool mounted() const { return !m_disposed; }
    bool _isDacSessionActive() const;
    // A DAC session that the shell shows in place of the player (the player's HTTP path is not
    // usable): the player's playback poll stands back for it, a DAC beside a usable player does not.
    bool _isDacSessionInFront() const;
    bool _isRecoveryActive() const;
    bool _isManualDeviceSelectionActive() const;
    bool _isHttpAutoConnectWorkflowCurrent(int generation) const;
    bool _isCurrentCorviDevice(const QString &key) const;
    QCoro::Task<> _waitForUiReady();
    QCoro::Task<> _sleep(std::chrono::milliseconds duration);

    void createStateObjects();
    void wireCallbacks();
    void applyTheme();
    void applyLocale();

    // Start-up.
    QCoro::Task<> _continueStartupAfterPrivacyConsent(bool isInitialDeviceSetup);
    void _startDeferredStartupWork();
    QCoro::Task<> _autoConnectOnStartupWhenUiReady();
    QCoro::Task<> _autoConnectOnStartup();
    QCoro::Task<> _handleStartupAutoConnectResult(bool succeeded, bool attempted);
    void _redirectToDeviceTabAfterStartupAutoConnectFailure();
    void _consumePendingStartupAutoConnectFailureRedirect();
    QCoro::Task<> _checkForUpdateOnStartup();
    void _syncQuickAppsForCurrentDevice();

    // Lifecycle.
    QCoro::Task<> _handleAppResumed();
    QCoro::Task<bool> _shouldShowConnectingDialogOnResume();
    QCoro::Task<> _disconnectDeviceOnDetach();

    // Foreground poll.
    bool _shouldPollForegroundDeviceState() const;
    bool _shouldRefreshPlaybackViaHttp() const;
    void _startCurrentPlayingHttpPolling(const QString &reason);
    void _stopCurrentPlayingHttpPolling(const QString &reason);
    QCoro::Task<> _pollForegroundDeviceState(QString reason);
    QCoro::Task<> _refreshCurrentPlayingViaHttp(QString reason);
    QCoro::Task<> _refreshPlaybackProgressViaHttp(std::optional<MusicModel> model, QString reason, QString key,
                                                  std::optional<nlohmann::ordered_json> preloadedProgress,
                                                  qint64 clientRequestStartedAtElapsedMs);
    void _applyProgressMap(const std::optional<MusicModel> &model, const nlohmann::ordered_json &progress, const QString &reason,
                           qint64 clientRequestStartedAtElapsedMs);
    void _syncHttpCurrentMetadataIfSourceMatches(const std::optional<MusicModel> &model, qint64 requestStartedAt,
                                                 const std::optional<QString> &playbackSource, const QString &reason);

    // Connecting dialog.
    void _retryHideGlobalConnectingDialog();
    QCoro::Task<> _ensureGlobalConnectingDialogHidden();
    void _maybeHideGlobalConnectingDialog();
    void _scheduleConnectingDialogTimeout(bool forceRecoveryTimeout = false);
    QString _resolveConnectingDialogMessage() const;
    bool _shouldSuppressGlobalConnectingDialog() const;
    QCoro::Task<> _showReconnectFailureFeedback();
    void _deferReconnectFailureFeedback();
    QCoro::Task<> _waitForRecoveryAndShowReconnectFailure();
    QCoro::Task<> _showReconnectFailureFeedbackNow();
    QCoro::Task<> _performReconnect();
    void _handleRecoveryCompleted();
    void _handleProviderStateChange();

    // Remote text input, and the reactions to the network, the WebSocket and the providers, each
    // a part of its own that the root owns and lets see its state.
    friend class MyAppRemoteInput;
    friend class MyAppConnectivity;

    Options m_options;
    // The device clients the app's objects are given and its screens find (published as a DeviceScope).
    DeviceClients &m_clients;
    // The source may go before the root (it belongs to whoever made it): never a dangling pointer.
    QPointer<LifecycleSource> m_lifecycle;
    bool m_isDetachCleanupRunning = false;
    QDateTime m_startTime;
    LogObserver m_logObserver;
    bool m_disposed = false;
    bool m_uiReady = false;
    std::unique_ptr<ConnectivityPlugin> m_connectivityFanOut;

    // The nineteen state objects, in creation order.
    DeviceProvider *m_deviceProvider = nullptr;
    DeviceSettingsProvider *m_deviceSettingsProvider = nullptr;
    MdnsDeviceProvider *m_mdnsDeviceProvider = nullptr;
    FavoriteProvider *m_favoriteProvider = nullptr;
    MusicProvider *m_musicProvider = nullptr;
    NowPlayingVisualProvider *m_nowPlayingVisualProvider = nullptr;
    MultiRoomProvider *m_multiRoomProvider = nullptr;
    SearchProvider *m_searchProvider = nullptr;
    ThemeProvider *m_themeProvider = nullptr;
    LocaleProvider *m_localeProvider = nullptr;
    RemoteControlProvider *m_remoteControlProvider = nullptr;
    UpdateDownloadProvider *m_updateDownloadProvider = nullptr;
    DacDeviceProvider *m_dacDeviceProvider = nullptr;
    RootPopupRouteProvider *m_rootPopupRouteProvider = nullptr;
    VolumeSliderSettingsProvider *m_volumeSliderSettingsProvider = nullptr;
    SoundProcessingProvider *m_soundProcessingProvider = nullptr;
    QuickAppsProvider *m_quickAppsProvider = nullptr;
    HomeShortcutsProvider *m_homeShortcutsProvider = nullptr;
    HomeSectionsProvider *m_homeSectionsProvider = nullptr;
    QList<QObject *> m_stateObjects;

    Navigator *m_rootNavigator = nullptr;
    QList<QMetaObject::Connection> m_subscriptions;

    bool m_isFirstLaunch = true;
    std::optional<qint64> m_backgroundedAtMs;
    bool m_isConnectingDialogVisible = false;
    bool m_connectingDialogHideRequested = false;
    bool m_connectingDialogHideScheduled = false;
    bool m_pendingStartupAutoConnectFailureRedirect = false;
    QPointer<Route> m_connectingDialogRoute;
    QTimer *m_connectingDialogHideRetryTimer = nullptr;
    int m_connectingDialogHideRetryCount = 0;
    bool m_isAppInForeground = true;
    bool m_isReconnectFailureFeedbackDeferred = false;
    std::optional<AppLifecycleState> m_lastLifecycleState;
    bool m_hasCheckedForUpdateOnStartup = false;
    bool m_isCheckingForUpdateOnStartup = false;
    bool m_hasStartedDeferredStartupWork = false;
    bool m_isContinuingStartup = false;
    bool m_wasRecoveryActive = false;
    bool m_wasManualDeviceSelectionActive = false;
    int m_httpAutoConnectWorkflowGeneration = 0;
    bool m_isReconnectInProgress = false;
    bool m_isCurrentPlayingRefreshInFlight = false;
    QTimer *m_foregroundPollTimer = nullptr;
    QTimer *m_connectingDialogTimeoutTimer = nullptr;
    std::unique_ptr<MyAppRemoteInput> m_remoteInput;
    std::unique_ptr<MyAppConnectivity> m_connectivity;
};

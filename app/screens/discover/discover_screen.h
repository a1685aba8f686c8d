#pragma once

#include "data/models/streaming_apps_response.h"
#include "screens/shell/shell_tab_page.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class DacDeviceProvider;
class DacExternalAppLauncher;
class DialogRoute;
class DiscoverTabBar;
class KugouEntryContentService;
class MdnsDeviceProvider;
class Navigator;
class QLabel;
class QStackedLayout;
class QVBoxLayout;
class SpotifyAuthorizationScreen;
class SwipePageView;

// Where the Discover tab reaches what other screens own. Each starts as a stand-in; the owner
// installs its own at start-up, and tests replace them to watch the calls.
class DiscoverScreenHooks {
public:
    // Remote control of the player's screen after an app was launched there; throws on failure.
    using StartRemoteControl = std::function<QCoro::Task<>(QWidget *context)>;
    // The label source of the KUGOU HiFi entry.
    using KugouEntryContent = std::function<std::unique_ptr<KugouEntryContentService>()>;

    static StartRemoteControl &startRemoteControl();
    static KugouEntryContent &kugouEntryContent();
    static const DacExternalAppLauncher *&launcher();
    static void resetToStandIns();
};

// The Discover tab: the apps installed on the player in three sub-tabs (the maker's music apps,
// other apps, cloud drives). A tap opens the app's page in this app or starts the app on the
// player, then remote control. With no usable player but a known DAC it shows the DAC page
// (Spotify, TIDAL) and from it the Spotify page.
class DiscoverScreen : public QWidget, public ShellTabPage {
    Q_OBJECT
public:
    enum class SubTab { streaming = 0, apps = 1, cloud = 2 };
    enum class Mode { normal, dac, spotify };

    static void registerInShell();

    // Null providers: the app-wide ones found above the page once it is shown.
    explicit DiscoverScreen(MdnsDeviceProvider *connection = nullptr, DacDeviceProvider *dac = nullptr, QWidget *parent = nullptr);
    ~DiscoverScreen() override;

    void handleTabBecameVisible() override;

    // What the tab shows now.
    Mode mode() const { return m_mode; }
    bool isLoading() const { return m_loading; }
    bool isRefreshing() const { return m_refreshing; }
    const std::optional<StreamingAppsResponse> &library() const { return m_library; }
    QString kugouEntryLabel() const { return m_kugouLabel; }
    bool isLaunching(const QString &appName) const { return m_launching.value(appName, false); }
    bool isLoadingDialogOpen() const { return m_loadingDialogOpen; }
    int currentSubTab() const;
    SpotifyAuthorizationScreen *spotifyPage() const;
    // The tiles of a sub-tab, in list order.
    QList<QWidget *> tiles(SubTab tab) const;
    QWidget *tileFor(SubTab tab, const QString &appName) const;

    // The entries each sub-tab lists, in order.
    QList<StreamingApp> _getVisibleVlmMusicApps() const;
    QList<StreamingApp> _getVisibleStreamApps() const;
    QList<StreamingApp> _getVisibleNetfileApps() const;
    static std::optional<QString> _getStreamAppLaunchPackageName(const QString &appName);

    bool _shouldShowDacDiscover() const;
    QCoro::Task<> _loadStreamingAppsLibrary(bool force = false, QString reason = QStringLiteral("initial"), bool showErrors = true,
                                           bool showLoading = true);
    void _selectDiscoverTab(int index);
    // A tap on a tile of a sub-tab.
    void _handleTileTap(SubTab tab, const StreamingApp &app);
    void _handleAppTap(const QString &appName, const std::optional<QString> &launchPackage);
    QCoro::Task<> _launchStreamingApp(QString appName, std::optional<QString> launchPackage);
    QCoro::Task<> _openKugouMusicFromEntry(QString appName);
    QCoro::Task<> _checkCloudLoginAndNavigate();
    QCoro::Task<> _openWebDavWithFallback();
    QCoro::Task<> _openTidal();
    void _handleAppLaunchSuccess(const QString &appName);
    void _handleAppLaunchFailure(const QString &appName);
    QCoro::Task<> _startRemoteControl();
    void _openSpotifyAuthorization();
    void _closeSpotifyAuthorization();
    void _showLoadingDialog(const QString &text);
    void _closeLoadingDialog();
    void _startScreenMirroring();

    static constexpr int kLaunchTimeoutMs = 10000;
    // How long a launch waits for the player's confirmation; tests shorten it.
    void setLaunchTimeoutMs(int ms) { m_launchTimeoutMs = ms; }
    static constexpr int kVideoRemoteDelayMs = 500;
    static constexpr int kToastMs = 1000;

Q_SIGNALS:
    // After each library load has ended, however it ended (tests).
    void libraryLoadFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void _firstSetUp();
    void _registerLaunchCallbacks();
    void _releaseLaunchCallbacks();
    void _onProvidersChanged();
    void _rebuild();
    void _rebuildLists();
    void _loadKugouEntryContent();
    void _unmarkLaunching(const QString &appName);
    void _showErrorMessage(const QString &message, int durationMs = kToastMs);
    bool _isConnectionUsable() const;

    QPointer<MdnsDeviceProvider> m_connection;
    QPointer<DacDeviceProvider> m_dac;
    bool m_setUp = false;
    bool m_callbacksRegistered = false;
    Mode m_mode = Mode::normal;

    std::optional<StreamingAppsResponse> m_library;
    bool m_loading = false;
    bool m_refreshing = false;
    QString m_kugouLabel;
    bool m_kugouFetching = false;
    QHash<QString, bool> m_launching;
    // Each launch's token: a time-out acts only on the launch that started it.
    QHash<QString, quint64> m_launchTokens;
    quint64 m_nextLaunchToken = 0;
    int m_launchTimeoutMs = kLaunchTimeoutMs;
    bool m_loadingDialogOpen = false;
    QPointer<DialogRoute> m_loadingRoute;
    QPointer<Navigator> m_loadingNavigator;
    bool m_showSpotify = false;
    bool m_rebuildQueued = false;
    QString m_listSignature;

    QStackedLayout *m_modes = nullptr;
    QWidget *m_normalPage = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_castButton = nullptr;
    DiscoverTabBar *m_tabBar = nullptr;
    QStackedLayout *m_bodyStack = nullptr;
    QWidget *m_loadingFigure = nullptr;
    SwipePageView *m_pages = nullptr;
    QVBoxLayout *m_lists[3] = {};
    QWidget *m_listContents[3] = {};
    QWidget *m_dacPage = nullptr;
    QLabel *m_dacTitle = nullptr;
    QPointer<SpotifyAuthorizationScreen> m_spotifyPage;
    QWidget *m_spotifyHolder = nullptr;
};

#pragma once

#include "kit/navigation/app_navigator.h"
#include "screens/shell/shell_scroll_notification.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <array>
#include <functional>
#include <memory>

class DacDeviceProvider;
class MdnsDeviceProvider;
class Navigator;
class QAbstractScrollArea;
class QStackedLayout;
class QTimer;
class RootPopupRouteProvider;
class Route;
class ShellBottomChrome;

// The app's main screen once a device has been saved: five tabs, each with its own navigator so
// every tab keeps its own page history, a floating bottom chrome over them, back handling, and
// the move to the Device tab when the connection is lost.
class MainTabView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTabCount = 5;
    enum PageIndex : int { home = 0, discover = 1, device = 2, search = 3, settings = 4 };
    // The root pages that screens register; Home shows dacHome while a DAC is the only device.
    enum class RootPage { home, dacHome, discover, device, search, settings };
    using RootPageBuilder = std::function<QWidget *()>;

    struct TabData {
        int pageIndex;
        // Catalogue key of the label.
        QString labelKey;
        QString icon;
        QString selectedIcon;
    };
    // Throws std::invalid_argument naming "pageIndex" outside 0..4.
    static TabData tabData(int pageIndex);
    // The tab's label in the language active for context.
    static QString tabLabel(const QWidget *context, int pageIndex);

    // Screens register their root page once; a tab without one shows its title and an empty state.
    static void setRootPageBuilder(RootPage page, RootPageBuilder builder);
    // Runs once for every shell when it is first shown, once it has found the app-wide objects above it:
    // the place where the bottom chrome mounts itself (the splash and the start-up create shells).
    static void setShownHook(std::function<void(MainTabView *)> hook);
    // The page route that hosts the shell on the root navigator: no transition, and it refuses the
    // back request so the shell handles it instead.
    static Route *createRoute(int initialIndex = home);

    explicit MainTabView(int initialIndex = home, QWidget *parent = nullptr);
    ~MainTabView() override;

    static MainTabView *of(const QWidget *context);

    int initialIndex() const { return m_initialIndex; }
    int currentIndex() const { return m_currentIndex; }
    // [0, 1, 2, 4] while a DAC is the only connected device, else all five.
    QList<int> visibleTabPageIndices() const;
    bool shouldHideSearchTab() const;
    bool isNetworkPlayerUsable() const;
    bool isDacConnected() const;
    bool isDeviceConnected() const;

    // Mounted tabs keep their navigator and pages until the shell goes.
    bool isTabMounted(int pageIndex) const;
    // Null until the tab is mounted.
    Navigator *tabNavigator(int pageIndex) const;
    QWidget *tabRootPage(int pageIndex) const;

    // Per-tab state read by the bottom chrome.
    int routeDepth(int pageIndex) const;
    int popupDepth(int pageIndex) const;
    BottomBarBehavior bottomBarBehavior(int pageIndex) const;
    bool scrollRevealed(int pageIndex) const;
    void setScrollRevealed(int pageIndex, bool revealed);
    ShellScrollNotification::Direction lastScrollDirection() const { return m_lastScrollDirection; }
    void setLastScrollDirection(ShellScrollNotification::Direction direction) { m_lastScrollDirection = direction; }

    // The tab bar's button at a position among the visible tabs was released / pressed down.
    void handleBottomTabTap(int position);
    void prepareBottomTab(int position);
    // The back request (Escape, the back key or mouse button); single-flight.
    void handleSystemBack();

    // The bottom chrome: owned by the shell, laid over the tabs at the bottom of the content column
    // at its own height hint. controller (often the same object) gets the shell's drive and reveal calls.
    void setBottomChrome(QWidget *chrome, ShellBottomChrome *controller = nullptr);
    QWidget *bottomChrome() const { return m_chrome; }
    // Height kept free below the tab stack (the chrome's reserved space while a fixed page is pushed);
    // 0 lets the tabs run under the chrome.
    void setReservedBottomHeight(int height);
    int reservedBottomHeight() const { return m_reservedBottomHeight; }
    // The window's width up to 720 px, centred beyond that; the chrome spans it.
    QRect contentColumnRect() const;
    static QRect contentColumnFor(const QRect &area);

    // Lists inside the tabs found on every stack change are watched; a page that builds a list later
    // hands it in here.
    static void watchScrollArea(QAbstractScrollArea *area);

Q_SIGNALS:
    void currentIndexChanged(int pageIndex);
    // After a tab's route depth, popup depth or top-route behaviour changed.
    void tabStateChanged(int pageIndex);
    void visibleTabsChanged();
    // Every scroll of a list inside the current tab.
    void scrollNotification(const ShellScrollNotification &notification);
    // Connection watch outcomes.
    void connectionRestored();
    void redirectedToDeviceTab();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class TabRouteDepthObserver;
    class HomeTabRoot;
    friend class TabRouteDepthObserver;
    friend class ShellScrollWatcher;

    struct TabState {
        int routeDepth = 1;
        int popupDepth = 0;
        BottomBarBehavior behavior = BottomBarBehavior::hideOnScroll;
        bool scrollRevealed = true;
        bool visited = false;
        QPointer<Navigator> navigator;
        QPointer<QWidget> root;
        std::unique_ptr<TabRouteDepthObserver> observer;
    };

    void _bindProviders();
    void _mountTab(int pageIndex);
    QWidget *_buildRootPage(int pageIndex);
    void _switchTo(int pageIndex);
    void _ensureCurrentTabVisible();
    void _deferChromeStateUpdate(std::function<void()> update);
    void _onRouteDepthChanged(int tab, int delta);
    void _onPopupDepthChanged(int tab, int delta);
    void _onBehaviorChanged(int tab, BottomBarBehavior behavior);
    void _onPagePopped(int tab, bool topIsFirst);
    void _notifyHomeBecameVisible();
    void _notifyHomeBecameHidden();
    void _notifyTabBecameVisible(int pageIndex);
    void _triggerAutoConnectIfNeeded();
    void _handleConnectionChanged();
    void _confirmDeviceDisconnected();
    void _redirectToDeviceTabAfterDisconnect();
    Route *_hostRoute() const;
    bool _isConnectionChangeUnderWay() const;
    void _driveChrome(bool animated);
    void _revealChromeAfterNavigation();
    void _watchScrollAreasOf(int pageIndex);
    void _dispatchScroll(QAbstractScrollArea *area, ShellScrollNotification notification);
    void _layoutChildren();
    void _updateVisibleTabs();

    int m_initialIndex;
    int m_currentIndex;
    std::array<TabState, kTabCount> m_tabs;
    QWidget *m_tabStackHost = nullptr;
    QStackedLayout *m_tabStack = nullptr;
    std::array<QWidget *, kTabCount> m_slots{};
    QPointer<QWidget> m_chrome;
    ShellBottomChrome *m_chromeController = nullptr;
    int m_reservedBottomHeight = 0;
    ShellScrollNotification::Direction m_lastScrollDirection = ShellScrollNotification::Direction::idle;
    QPointer<MdnsDeviceProvider> m_mdns;
    QPointer<DacDeviceProvider> m_dac;
    QPointer<RootPopupRouteProvider> m_rootPopups;
    QList<QMetaObject::Connection> m_providerConnections;
    QList<int> m_visibleTabs;
    QTimer *m_confirmTimer = nullptr;
    bool m_wasConnected = false;
    bool m_backInProgress = false;
    bool m_autoConnectNoted = false;
    bool m_shownOnce = false;
};

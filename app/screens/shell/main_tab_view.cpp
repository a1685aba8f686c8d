/*
 * Hosts five tabs, each with its own Navigator that is created when the tab is first mounted and
 * then kept in a stacked layout. An observer per navigator reports pushes and pops, which become
 * per-tab depth, popup and behaviour state, and a watcher per scroll area reports scrolling of the
 * current tab. Provider changes decide which tabs are visible and lead to the Device tab after a
 * confirmed disconnect. Much of this work is posted with zero timers, so state read right after a
 * navigation call may still be the old one, and posted lambdas check conditions again when they
 * run.
 */
#include "screens/shell/main_tab_view.h"
#include "screens/shell/back_key_dispatcher.h"
#include "screens/shell/shell_bottom_chrome.h"
#include "screens/shell/shell_scroll_notification.h"
#include "screens/shell/shell_tab_page.h"
#include "kit/widgets/common/content_column.h"

#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/navigator_observer.h"
#include "kit/navigation/popup_route_chrome.h"
#include "kit/theme/theme_palette.h"
#include "core/utils/log_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/themed_label.h"
#include "providers/dac_device_provider.h"
#include "providers/mdns_device_provider.h"
#include "kit/navigation/root_popup_route_provider.h"
#include "providers/theme_provider.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <map>
#include <stdexcept>

namespace {

constexpr int kContentColumnMaxWidth = ContentColumn::kMaxWidth;
// A list is taken as settled when it has not moved for this long.
constexpr int kScrollEndIdleMs = 150;

// Constructed on first use, so pages can be registered before any shell exists, even from a static
// initialiser.
std::map<MainTabView::RootPage, MainTabView::RootPageBuilder> &rootPageBuilders()
{
    static std::map<MainTabView::RootPage, MainTabView::RootPageBuilder> builders;
    return builders;
}

std::function<void(MainTabView *)> &shownHook()
{
    static std::function<void(MainTabView *)> hook;
    return hook;
}

// Has no case for RootPage::dacHome: the choice between the two home pages is made in HomeTabRoot.
MainTabView::RootPage rootPageFor(int pageIndex)
{
    switch (pageIndex) {
    case MainTabView::discover: return MainTabView::RootPage::discover;
    case MainTabView::device: return MainTabView::RootPage::device;
    case MainTabView::search: return MainTabView::RootPage::search;
    case MainTabView::settings: return MainTabView::RootPage::settings;
    default: return MainTabView::RootPage::home;
    }
}

// The page of a tab whose screen has not been registered: its title over the shared empty state.
QWidget *buildPlaceholderRoot(int pageIndex)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabPlaceholder%1").arg(pageIndex));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 24, 16, 24);
    const QString label = MainTabView::tabLabel(page, pageIndex);
    auto *title = new ThemedLabel(label, ThemedLabel::Role::headline, page);
    title->setObjectName(QStringLiteral("tabTitle"));
    column->addWidget(title);
    column->addWidget(CommonStateWidgets::buildEmptyState(page, label, QString()), 1);
    return page;
}

// The shell's host route: it appears at once and turns every pop request into the shell's back handling.
class MainTabViewRoute : public Route {
public:
    explicit MainTabViewRoute(int initialIndex)
        : Route(Kind::page, RouteSettings{QStringLiteral("main_tab_view"), {}})
        , m_initialIndex(initialIndex)
    {
    }
    bool opaque() const override { return true; }
    int transitionDurationMs() const override { return 0; }
    int reverseTransitionDurationMs() const override { return 0; }
    bool willPop() override
    {
        if (auto *shell = qobject_cast<MainTabView *>(page()))
            shell->handleSystemBack();
        // The pop is refused whatever the back handling did, so the shell's route stays on the
        // root navigator.
        return false;
    }

protected:
    QWidget *buildPage() override { return new MainTabView(m_initialIndex); }

private:
    int m_initialIndex;
};

} // namespace

// Turns one list's scroll bars into shell scroll notifications.
class ShellScrollWatcher : public QObject {
public:
    // A child of the scroll area, so it goes away with it and needs no removal. An active idle
    // timer means that a scroll is in progress.
    explicit ShellScrollWatcher(QAbstractScrollArea *area)
        : QObject(area)
        , m_area(area)
    {
        setObjectName(QStringLiteral("shellScrollWatcher"));
        m_idle.setSingleShot(true);
        m_idle.setInterval(kScrollEndIdleMs);
        connect(&m_idle, &QTimer::timeout, this, [this] { finish(); });
        watch(area->verticalScrollBar(), Qt::Vertical);
        watch(area->horizontalScrollBar(), Qt::Horizontal);
    }

private:
    void watch(QScrollBar *bar, Qt::Orientation axis)
    {
        // Refers to a member, not to a local value, so the lambda's reference stays valid after
        // this method returns. Starting from the current value makes a first move from 300 to 320
        // report 20 and not 320.
        int &last = axis == Qt::Vertical ? m_lastVertical : m_lastHorizontal;
        last = bar->value();
        connect(bar, &QScrollBar::valueChanged, this, [this, axis, &last](int value) {
            const int delta = value - last;
            last = value;
            if (delta != 0)
                moved(axis, delta);
        });
        // Letting go of the scroll bar's handle ends the scroll at once instead of after the idle
        // time; with no scroll in progress there is nothing to end.
        connect(bar, &QScrollBar::sliderReleased, this, [this] {
            if (m_idle.isActive()) {
                m_idle.stop();
                finish();
            }
        });
    }

    // The first move of a scroll sends start, userScroll and update; later moves send the last
    // two. Each move restarts the idle timer, so finish runs once the list rests. A growing value,
    // such as a delta of 20, is reported as reverse.
    void moved(Qt::Orientation axis, int delta)
    {
        ShellScrollNotification n;
        n.axis = axis;
        if (!m_idle.isActive()) {
            // The axis of the first move is kept for the end notification, even if the other bar
            // moves meanwhile.
            m_axis = axis;
            n.kind = ShellScrollNotification::Kind::start;
            send(n);
        }
        n.kind = ShellScrollNotification::Kind::userScroll;
        n.direction = delta > 0 ? ShellScrollNotification::Direction::reverse : ShellScrollNotification::Direction::forward;
        send(n);
        n.kind = ShellScrollNotification::Kind::update;
        // The same object is reused, so the direction set for userScroll has to be cleared before
        // the update goes out.
        n.direction = ShellScrollNotification::Direction::idle;
        n.delta = delta;
        send(n);
        m_idle.start();
    }

    void finish()
    {
        ShellScrollNotification n;
        n.kind = ShellScrollNotification::Kind::end;
        n.axis = m_axis;
        const QScrollBar *bar = m_axis == Qt::Vertical ? m_area->verticalScrollBar() : m_area->horizontalScrollBar();
        // Tells a list resting at its top from one that stopped midway; a list too short to scroll
        // also counts as at the start.
        n.atStart = bar->value() <= bar->minimum();
        send(n);
    }

    void send(const ShellScrollNotification &n)
    {
        // The shell is looked up for each notification, so an area that is not inside one stays
        // silent.
        if (MainTabView *shell = MainTabView::of(m_area))
            shell->_dispatchScroll(m_area, n);
    }

    QAbstractScrollArea *m_area;
    QTimer m_idle;
    Qt::Orientation m_axis = Qt::Vertical;
    int m_lastVertical = 0;
    int m_lastHorizontal = 0;
};

// Turns a tab navigator's events into the shell's four callbacks.
class MainTabView::TabRouteDepthObserver : public NavigatorObserver {
public:
    TabRouteDepthObserver(MainTabView *shell, int tab)
        : m_shell(shell)
        , m_tab(tab)
    {
    }

    // A popup that keeps the bottom chrome is not counted. The callbacks below test for it again
    // through route->isPopup() and then return, so it changes neither depth nor behaviour.
    static bool isPopup(const Route *route) { return route && route->isPopup() && !popupRouteKeepsBottomChrome(route); }
    static BottomBarBehavior behaviorOf(const Route *route)
    {
        if (const auto *page = qobject_cast<const AppPageRoute *>(route))
            return page->bottomBarBehavior();
        // Routes that are not AppPageRoute carry no behaviour of their own and get the same one as
        // a tab's root page.
        return BottomBarBehavior::hideOnScroll;
    }

    void didPush(Route *route, Route *previous) override
    {
        if (isPopup(route)) {
            m_shell->_onPopupDepthChanged(m_tab, 1);
            return;
        }
        if (route->isPopup())
            return;
        // The tab's root page has nothing beneath it and adds no depth; the first page on top of
        // it does.
        if (previous)
            m_shell->_onRouteDepthChanged(m_tab, 1);
        m_shell->_onBehaviorChanged(m_tab, behaviorOf(route));
    }
    // After a page leaves, the page beneath decides the bar's behaviour again, and the shell hears
    // whether that page is the tab's root.
    void didPop(Route *route, Route *previous) override
    {
        if (isPopup(route)) {
            m_shell->_onPopupDepthChanged(m_tab, -1);
            return;
        }
        if (route->isPopup())
            return;
        m_shell->_onRouteDepthChanged(m_tab, -1);
        if (previous)
            m_shell->_onBehaviorChanged(m_tab, behaviorOf(previous));
        m_shell->_onPagePopped(m_tab, previous && previous->isFirst());
    }
    // Unlike a pop, a removal does not announce a return to the page beneath; it only corrects the
    // depth and the behaviour.
    void didRemove(Route *route, Route *previous) override
    {
        if (isPopup(route)) {
            m_shell->_onPopupDepthChanged(m_tab, -1);
            return;
        }
        if (route->isPopup())
            return;
        if (previous) {
            m_shell->_onRouteDepthChanged(m_tab, -1);
            m_shell->_onBehaviorChanged(m_tab, behaviorOf(previous));
        }
    }
    // A page replaced by a page leaves the route depth alone. Popups are counted out and in
    // separately, so one popup replacing another nets zero.
    void didReplace(Route *newRoute, Route *oldRoute) override
    {
        if (isPopup(oldRoute))
            m_shell->_onPopupDepthChanged(m_tab, -1);
        if (isPopup(newRoute))
            m_shell->_onPopupDepthChanged(m_tab, 1);
        else if (newRoute && !newRoute->isPopup())
            m_shell->_onBehaviorChanged(m_tab, behaviorOf(newRoute));
    }

private:
    MainTabView *m_shell;
    int m_tab;
};

// Home's root: the DAC home while a DAC is the only connected device, else the player home.
class MainTabView::HomeTabRoot : public QWidget {
public:
    explicit HomeTabRoot(MainTabView *shell)
        : m_shell(shell)
    {
        setObjectName(QStringLiteral("homeTabRoot"));
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        rebuild();
    }

    QWidget *current() const { return m_current; }

    // Builds the page on the first call and afterwards only when the kind changes, so an unrelated
    // provider signal does not throw away the home page and its state.
    void rebuild()
    {
        const bool dac = m_shell->shouldHideSearchTab();
        if (m_current && dac == m_showsDac)
            return;
        m_showsDac = dac;
        // The old page is destroyed before its successor is built, so the two home pages never
        // exist side by side.
        delete m_current;
        const auto &builders = rootPageBuilders();
        const auto it = builders.find(dac ? RootPage::dacHome : RootPage::home);
        // A missing entry and an empty builder both lead to the placeholder.
        m_current = it != builders.end() && it->second ? it->second() : buildPlaceholderRoot(home);
        m_layout->addWidget(m_current);
    }

private:
    MainTabView *m_shell;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_current;
    bool m_showsDac = false;
};

// These image names must match the rows of kTabs in bottom_chrome_tab_icons.cpp exactly, because
// the icon lookup compares whole strings. The call also serves as the range check for a page
// index, as it throws outside the five tabs.
MainTabView::TabData MainTabView::tabData(int pageIndex)
{
    switch (pageIndex) {
    case home:
        return {home, QStringLiteral("tabHome"), QStringLiteral("assets/images/icon_home_01.png"),
                QStringLiteral("assets/images/icon_home_02.png")};
    case discover:
        return {discover, QStringLiteral("tabDiscover"), QStringLiteral("assets/images/icon_home_device_yes.png"),
                QStringLiteral("assets/images/icon_home_device.png")};
    case device:
        return {device, QStringLiteral("tabDevice"), QStringLiteral("assets/images/icon_device_selected_no.png"),
                QStringLiteral("assets/images/icon_device_selected.png")};
    case search:
        return {search, QStringLiteral("search"), QStringLiteral("assets/images/icon_home_search_no.png"),
                QStringLiteral("assets/images/icon_home_search_yes.png")};
    case settings:
        return {settings, QStringLiteral("tabSettings"), QStringLiteral("assets/images/icon_shezhi_01.png"),
                QStringLiteral("assets/images/icon_setting_on.png")};
    default:
        throw std::invalid_argument("pageIndex: " + std::to_string(pageIndex) + " is not a tab page index (0 to 4)");
    }
}

QString MainTabView::tabLabel(const QWidget *context, int pageIndex)
{
    const S &s = S::of(context);
    switch (pageIndex) {
    case home: return s.tabHome();
    case discover: return s.tabDiscover();
    case device: return s.tabDevice();
    case search: return s.search();
    case settings: return s.tabSettings();
    // tabData throws for such an index, so the return after it is not reached.
    default: tabData(pageIndex); return {};
    }
}

// Affects pages built from now on; a root page that already exists is kept.
void MainTabView::setRootPageBuilder(RootPage page, RootPageBuilder builder)
{
    rootPageBuilders()[page] = std::move(builder);
}

void MainTabView::setShownHook(std::function<void(MainTabView *)> hook)
{
    shownHook() = std::move(hook);
}

Route *MainTabView::createRoute(int initialIndex)
{
    return new MainTabViewRoute(initialIndex);
}

MainTabView::MainTabView(int initialIndex, QWidget *parent)
    : QWidget(parent)
    , m_initialIndex(initialIndex)
    , m_currentIndex(initialIndex)
{
    // Called for its exception alone: a bad index has to stop construction before it is used on
    // m_tabs below.
    tabData(initialIndex);
    setObjectName(QStringLiteral("mainTabView"));
    setFocusPolicy(Qt::StrongFocus);
    m_tabStackHost = new QWidget(this);
    m_tabStackHost->setObjectName(QStringLiteral("mainTabStack"));
    m_tabStack = new QStackedLayout(m_tabStackHost);
    m_tabStack->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kTabCount; ++i) {
        // An empty box until the tab is first shown.
        m_slots[i] = new QWidget(m_tabStackHost);
        m_slots[i]->setObjectName(QStringLiteral("tabSlot%1").arg(i));
        auto *layout = new QVBoxLayout(m_slots[i]);
        layout->setContentsMargins(0, 0, 0, 0);
        m_tabStack->addWidget(m_slots[i]);
    }
    m_confirmTimer = new QTimer(this);
    m_confirmTimer->setSingleShot(true);
    // The timer has to exist before the providers are bound, since _handleConnectionChanged uses
    // it.
    connect(m_confirmTimer, &QTimer::timeout, this, &MainTabView::_confirmDeviceDisconnected);

    m_tabs[m_currentIndex].visited = true;
    // Mounted before the providers are known, so Home starts as the player home; if a DAC turns
    // out to be the only device, _updateVisibleTabs rebuilds it.
    _mountTab(m_currentIndex);
    m_tabStack->setCurrentIndex(m_currentIndex);
    _bindProviders();
    // When no provider is found, _bindProviders returns early without setting the list, so it is
    // filled here.
    m_visibleTabs = visibleTabPageIndices();
    QTimer::singleShot(0, this, [this] { _triggerAutoConnectIfNeeded(); });
}

// Cuts the providers and navigators loose before anything is destroyed, so no signal or observer
// call reaches a half-destroyed shell.
MainTabView::~MainTabView()
{
    for (const auto &c : std::as_const(m_providerConnections))
        disconnect(c);
    for (TabState &tab : m_tabs)
        if (tab.navigator) {
            // The navigator holds a plain pointer to an observer that the tab state owns.
            if (tab.observer)
                tab.navigator->removeObserver(tab.observer.get());
            disconnect(tab.navigator, nullptr, this, nullptr);
        }
    // The tab navigators go first, while the shell is still whole: their routes leave with them.
    delete m_tabStackHost;
    m_tabStackHost = nullptr;
}

// Starts at the widget itself, so a shell passed in finds itself; null when no ancestor is a
// shell.
MainTabView *MainTabView::of(const QWidget *context)
{
    for (const QWidget *w = context; w; w = w->parentWidget())
        if (auto *shell = qobject_cast<MainTabView *>(const_cast<QWidget *>(w)))
            return shell;
    return nullptr;
}

bool MainTabView::isNetworkPlayerUsable() const
{
    return m_mdns && m_mdns->isHttpMainPathUsable();
}

bool MainTabView::isDacConnected() const
{
    return m_dac && m_dac->isConnected();
}

bool MainTabView::isDeviceConnected() const
{
    return isNetworkPlayerUsable() || isDacConnected();
}

// True while a DAC is the sole connection. With a usable network player as well, all five tabs
// stay and Home shows the player.
bool MainTabView::shouldHideSearchTab() const
{
    return isDacConnected() && !isNetworkPlayerUsable();
}

// The order gives the positions on the tab bar. With Search hidden, position 3 is Settings instead
// of Search, so a position must be translated through this list before it is used as a page index.
QList<int> MainTabView::visibleTabPageIndices() const
{
    if (shouldHideSearchTab())
        return {home, discover, device, settings};
    return {home, discover, device, search, settings};
}

bool MainTabView::isTabMounted(int pageIndex) const
{
    return pageIndex >= 0 && pageIndex < kTabCount && m_tabs[pageIndex].navigator;
}

Navigator *MainTabView::tabNavigator(int pageIndex) const
{
    return pageIndex >= 0 && pageIndex < kTabCount ? m_tabs[pageIndex].navigator.data() : nullptr;
}

// For Home this returns the page inside HomeTabRoot, not the wrapper; otherwise the ShellTabPage
// casts in the notify methods would be tried on the wrapper and miss the page.
QWidget *MainTabView::tabRootPage(int pageIndex) const
{
    if (pageIndex < 0 || pageIndex >= kTabCount)
        return nullptr;
    if (pageIndex == home)
        if (auto *root = dynamic_cast<HomeTabRoot *>(m_tabs[home].root.data()))
            return root->current();
    return m_tabs[pageIndex].root;
}

int MainTabView::routeDepth(int pageIndex) const
{
    return m_tabs.at(pageIndex).routeDepth;
}

int MainTabView::popupDepth(int pageIndex) const
{
    return m_tabs.at(pageIndex).popupDepth;
}

BottomBarBehavior MainTabView::bottomBarBehavior(int pageIndex) const
{
    return m_tabs.at(pageIndex).behavior;
}

bool MainTabView::scrollRevealed(int pageIndex) const
{
    return m_tabs.at(pageIndex).scrollRevealed;
}

void MainTabView::setScrollRevealed(int pageIndex, bool revealed)
{
    m_tabs.at(pageIndex).scrollRevealed = revealed;
}

// Runs in the constructor and again on every show, since createRoute's shell is built without a
// parent and the providers found from its final place may differ.
void MainTabView::_bindProviders()
{
    auto *mdns = AppScope::find<MdnsDeviceProvider>(this);
    auto *dac = AppScope::find<DacDeviceProvider>(this);
    auto *popups = AppScope::find<RootPopupRouteProvider>(this);
    // Nothing new was found, so the existing connections stay; connecting again would run each
    // handler twice.
    if (mdns == m_mdns && dac == m_dac && popups == m_rootPopups)
        return;
    for (const auto &c : std::as_const(m_providerConnections))
        disconnect(c);
    m_providerConnections.clear();
    m_mdns = mdns;
    m_dac = dac;
    m_rootPopups = popups;
    if (mdns)
        m_providerConnections << connect(mdns, &MdnsDeviceProvider::changed, this, &MainTabView::_handleConnectionChanged);
    if (dac)
        m_providerConnections << connect(dac, &DacDeviceProvider::changed, this, &MainTabView::_handleConnectionChanged);
    if (popups)
        m_providerConnections << connect(popups, &RootPopupRouteProvider::changed, this, [this] {
            QTimer::singleShot(0, this, [this] { _driveChrome(false); });
        });
    // Taken over silently: binding to a player that is already connected must not count as a
    // restored connection.
    m_wasConnected = isDeviceConnected();
    _updateVisibleTabs();
}

// Gives a tab its navigator and root page once; later calls return early, which keeps the tab's
// stack when the user comes back to it.
void MainTabView::_mountTab(int pageIndex)
{
    TabState &tab = m_tabs[pageIndex];
    tab.visited = true;
    if (tab.navigator)
        return;
    auto *navigator = new Navigator(m_slots[pageIndex]);
    navigator->setObjectName(QStringLiteral("tabNavigator%1").arg(pageIndex));
    m_slots[pageIndex]->layout()->addWidget(navigator);
    tab.navigator = navigator;
    tab.observer = std::make_unique<TabRouteDepthObserver>(this, pageIndex);
    // Added before the root page is pushed, so that push already sets the tab's behaviour.
    navigator->addObserver(tab.observer.get());
    connect(navigator, &Navigator::stackChanged, this, [this, pageIndex] {
        // Waits for the next event loop turn, when the widgets of the page just pushed can be
        // searched for lists.
        QTimer::singleShot(0, this, [this, pageIndex] { _watchScrollAreasOf(pageIndex); });
    });
    navigator->push(new AppPageRoute([this, pageIndex] { return _buildRootPage(pageIndex); }, AppRouteChrome::standard,
                                     AppRouteMotion::none, BottomBarBehavior::hideOnScroll,
                                     RouteSettings{QStringLiteral("tab_root_%1").arg(pageIndex), {}}));
    // A child created under a visible parent starts hidden. During construction the shell is not
    // visible yet, and the navigator shows together with it.
    if (isVisible())
        navigator->show();
}

QWidget *MainTabView::_buildRootPage(int pageIndex)
{
    QWidget *root = nullptr;
    if (pageIndex == home) {
        root = new HomeTabRoot(this);
    } else {
        const auto &builders = rootPageBuilders();
        const auto it = builders.find(rootPageFor(pageIndex));
        root = it != builders.end() && it->second ? it->second() : buildPlaceholderRoot(pageIndex);
    }
    // Kept so that tabRootPage can find the page later without asking the navigator.
    m_tabs[pageIndex].root = root;
    return root;
}

// Makes a tab current without driving the bottom chrome; callers do that themselves, some with a
// jump and some with a reveal.
void MainTabView::_switchTo(int pageIndex)
{
    const bool changed = m_currentIndex != pageIndex;
    m_currentIndex = pageIndex;
    // Mounted before the stack turns to it, so an empty slot is not shown.
    _mountTab(pageIndex);
    m_lastScrollDirection = ShellScrollNotification::Direction::idle;
    m_tabStack->setCurrentIndex(pageIndex);
    if (changed)
        Q_EMIT currentIndexChanged(pageIndex);
}

// Home is rebuilt and the new list stored before the signal, so listeners see the finished state.
// The current tab is checked last because that check reads the stored list.
void MainTabView::_updateVisibleTabs()
{
    const QList<int> visible = visibleTabPageIndices();
    if (auto *homeRoot = dynamic_cast<HomeTabRoot *>(m_tabs[home].root.data()))
        homeRoot->rebuild();
    if (visible != m_visibleTabs) {
        m_visibleTabs = visible;
        Q_EMIT visibleTabsChanged();
    }
    _ensureCurrentTabVisible();
}

void MainTabView::_ensureCurrentTabVisible()
{
    if (m_visibleTabs.contains(m_currentIndex))
        return;
    // The Search tab was current and has just been hidden; look again after the frame, it may come back.
    QTimer::singleShot(0, this, [this] {
        if (visibleTabPageIndices().contains(m_currentIndex))
            return;
        // Home is in both versions of the visible list, so it is a valid fallback in either case.
        _switchTo(home);
        _driveChrome(false);
        _triggerAutoConnectIfNeeded();
    });
}

// The observer's callbacks arrive in the middle of a navigator's push or pop; posting the update
// keeps state changes and signals out of that operation.
void MainTabView::_deferChromeStateUpdate(std::function<void()> update)
{
    QTimer::singleShot(0, this, std::move(update));
}

// Covering Home with a page is announced at once, while the depth itself follows in the posted
// update.
void MainTabView::_onRouteDepthChanged(int tab, int delta)
{
    if (tab == home && delta > 0)
        _notifyHomeBecameHidden();
    _deferChromeStateUpdate([this, tab, delta] {
        // Read when the update runs, not when it is posted, so two quick pops from depth 3 give 2
        // and then 1. The floor is 1, as the root page counts.
        const int depth = m_tabs[tab].routeDepth + delta;
        m_tabs[tab].routeDepth = depth <= 0 ? 1 : depth;
        Q_EMIT tabStateChanged(tab);
    });
}

void MainTabView::_onPopupDepthChanged(int tab, int delta)
{
    _deferChromeStateUpdate([this, tab, delta] {
        const int depth = m_tabs[tab].popupDepth + delta;
        // The floor is 0 here, since a tab normally has no popup open.
        m_tabs[tab].popupDepth = depth < 0 ? 0 : depth;
        Q_EMIT tabStateChanged(tab);
        if (tab == m_currentIndex)
            _driveChrome(true);
    });
}

// A page with a different behaviour starts with the bar revealed, whatever the scroll position
// left behind. With the same behaviour nothing is touched, so a bar hidden by scrolling is not
// brought back here.
void MainTabView::_onBehaviorChanged(int tab, BottomBarBehavior behavior)
{
    _deferChromeStateUpdate([this, tab, behavior] {
        if (m_tabs[tab].behavior == behavior)
            return;
        m_tabs[tab].behavior = behavior;
        m_tabs[tab].scrollRevealed = true;
        m_lastScrollDirection = ShellScrollNotification::Direction::idle;
        Q_EMIT tabStateChanged(tab);
        if (tab == m_currentIndex)
            _driveChrome(true);
    });
}

// Pops in a background tab are ignored here. When the pop ends at Home's root page, that page is
// also told that it is visible again.
void MainTabView::_onPagePopped(int tab, bool topIsFirst)
{
    if (tab != m_currentIndex)
        return;
    _revealChromeAfterNavigation();
    if (tab == home && topIsFirst)
        _notifyHomeBecameVisible();
}

void MainTabView::_notifyHomeBecameVisible()
{
    QTimer::singleShot(0, this, [this] {
        // The depth drop of the pop that led here is applied after the same frame.
        QTimer::singleShot(0, this, [this] {
            // Two turns later the user may have switched tabs or opened another page, in which
            // case Home is not visible after all.
            if (m_currentIndex != home || m_tabs[home].routeDepth != 1)
                return;
            // Pages that do not implement ShellTabPage, such as the placeholder, are skipped.
            if (auto *page = dynamic_cast<ShellTabPage *>(tabRootPage(home)))
                page->handleBecameVisible();
        });
    });
}

// Calls the page directly instead of posting, so it hears of the change before the tab or page
// actually switches.
void MainTabView::_notifyHomeBecameHidden()
{
    if (auto *page = dynamic_cast<ShellTabPage *>(tabRootPage(home)))
        page->handleBecameHidden();
}

// Not limited to a change of tab: a second tap on Discover or Device notifies the page again.
void MainTabView::_notifyTabBecameVisible(int pageIndex)
{
    QTimer::singleShot(0, this, [this, pageIndex] {
        if (auto *page = dynamic_cast<ShellTabPage *>(tabRootPage(pageIndex)))
            page->handleTabBecameVisible();
    });
}

// Starts no connection itself: it writes one log line the first time Home is current, and the flag
// prevents a repeat for the life of the shell.
void MainTabView::_triggerAutoConnectIfNeeded()
{
    if (m_autoConnectNoted || m_currentIndex != home)
        return;
    m_autoConnectNoted = true;
    LogUtils::d(QStringLiteral("MainTabView: 使用MdnsDeviceProvider，需要手动连接设备"));
}

// position counts visible tabs, not page indices. Tapping another tab switches to it; tapping the
// current one pops its stack down to the root page.
void MainTabView::handleBottomTabTap(int position)
{
    const QList<int> visible = visibleTabPageIndices();
    if (position < 0 || position >= visible.size())
        return;
    const int tapped = visible.at(position);
    const bool changes = tapped != m_currentIndex;
    if (changes && m_currentIndex == home)
        _notifyHomeBecameHidden();
    if (!changes) {
        Navigator *navigator = tabNavigator(tapped);
        if (navigator && navigator->canPop()) {
            // Four routes mean three pops. The count is taken up front, so the loop ends even if a
            // pop leaves the stack unchanged.
            const QList<Route *> routes = navigator->routes();
            for (qsizetype i = routes.size() - 1; i > 0; --i)
                navigator->pop();
        }
    } else {
        _switchTo(tapped);
        _driveChrome(false);
    }
    if (tapped == discover || tapped == device)
        _notifyTabBecameVisible(tapped);
    if (tapped == home) {
        _triggerAutoConnectIfNeeded();
        // Returning to Home's root within the Home tab is not covered here, because _onPagePopped
        // reports that case.
        if (changes)
            _notifyHomeBecameVisible();
    }
}

// Builds the tab without showing it, so a later tap only has to turn the stack to it.
void MainTabView::prepareBottomTab(int position)
{
    const QList<int> visible = visibleTabPageIndices();
    if (position < 0 || position >= visible.size())
        return;
    _mountTab(visible.at(position));
}

// Tries three things in order and stops at the first that applies: pop a page or popup in the
// current tab, go to Home from another tab, or reveal a hidden bottom bar on Home. At Home's root
// with the bar showing, nothing happens.
void MainTabView::handleSystemBack()
{
    if (m_backInProgress) {
        // Ignored while the last page still slides out. Once it is gone, a request goes through
        // even before the settle timer has had its turn (a busy machine may give it late).
        Navigator *navigator = tabNavigator(m_currentIndex);
        if (!navigator || navigator->isTransitionRunning())
            return;
    }
    m_backInProgress = true;
    // Resets the flag on every way out, including an exception; only the branch that starts a
    // transition keeps it set and leaves the reset to the settle timer.
    struct Clear {
        bool &flag;
        bool keep = false;
        ~Clear()
        {
            if (!keep)
                flag = false;
        }
    } clear{m_backInProgress};

    if (Navigator *navigator = tabNavigator(m_currentIndex); AppNavigator::maybePopNestedNavigator(navigator)) {
        // A second request while the page still slides out is ignored, not turned into a second pop.
        clear.keep = true;
        // The navigator may be destroyed while the timer runs; the guard is then null and the flag
        // is cleared.
        QPointer<Navigator> guard(navigator);
        auto *settle = new QTimer(this);
        settle->setInterval(16);
        connect(settle, &QTimer::timeout, this, [this, guard, settle, ticks = 0]() mutable {
            // Polls every 16 ms and gives up on the 120th tick, after about 1.9 seconds, so a
            // transition that never reports its end cannot block the back key for good.
            if (guard && guard->isTransitionRunning() && ++ticks < 120)
                return;
            m_backInProgress = false;
            settle->stop();
            settle->deleteLater();
        });
        settle->start();
        return;
    }
    if (m_currentIndex != home) {
        _switchTo(home);
        _revealChromeAfterNavigation();
        _notifyHomeBecameVisible();
        return;
    }
    if (m_chromeController && m_chromeController->shouldRevealCurrent())
        m_chromeController->revealFromDescendant();
}

// Runs on every change of either provider. Being connected cancels a pending disconnect check,
// while a loss only starts one, so a short dropout does not move the user.
void MainTabView::_handleConnectionChanged()
{
    _updateVisibleTabs();
    if (isDeviceConnected()) {
        // m_wasConnected stays true until a loss is confirmed. A player that drops and returns
        // before that is not reported as restored.
        const bool restored = !m_wasConnected;
        m_wasConnected = true;
        m_confirmTimer->stop();
        if (restored) {
            m_tabs[device].scrollRevealed = true;
            m_lastScrollDirection = ShellScrollNotification::Direction::idle;
            LogUtils::d(QStringLiteral("MainTabView: 设备连接已恢复，重置设备页底部栏为展开状态"));
            Q_EMIT connectionRestored();
        }
        // The connection may be gone again by the next turn. The reveal state is set once more
        // because work queued in between may have changed it.
        QTimer::singleShot(0, this, [this, restored] {
            if (!isDeviceConnected())
                return;
            if (restored) {
                m_tabs[device].scrollRevealed = true;
                m_lastScrollDirection = ShellScrollNotification::Direction::idle;
            }
            _driveChrome(false);
        });
        return;
    }
    // A check already waiting is left alone; otherwise a stream of provider signals would keep
    // resetting its delay.
    if (m_wasConnected && !m_confirmTimer->isActive())
        m_confirmTimer->start(0);
}

bool MainTabView::_isConnectionChangeUnderWay() const
{
    return (m_mdns && (m_mdns->isConnecting() || m_mdns->isSwitchingDevice())) || (m_dac && m_dac->isConnecting());
}

// Decides whether a lost connection is final. While a connect or a device switch is under way it
// looks again every second, and the redirect happens after that has ended with nothing connected.
void MainTabView::_confirmDeviceDisconnected()
{
    m_confirmTimer->stop();
    // Closing the app disconnects the player: that is no reason to show the Device tab.
    if (m_mdns && m_mdns->isAppDetached())
        return;
    if (isDeviceConnected()) {
        m_wasConnected = true;
        return;
    }
    if (_isConnectionChangeUnderWay()) {
        m_confirmTimer->start(1000);
        return;
    }
    // Cleared before the posted redirect, so a connection that returns in between counts as
    // restored, and the lambda then leaves the tab alone.
    m_wasConnected = false;
    QTimer::singleShot(0, this, [this] {
        if (isDeviceConnected()) {
            m_wasConnected = true;
            return;
        }
        _redirectToDeviceTabAfterDisconnect();
    });
}

// Finds the route on the root navigator whose page is this shell or contains it; null when the
// shell is shown outside a navigator.
Route *MainTabView::_hostRoute() const
{
    Navigator *root = Navigator::of(this);
    if (!root)
        return nullptr;
    const QList<Route *> routes = root->routes();
    for (Route *route : routes)
        if (QWidget *page = route->page(); page && (page == this || page->isAncestorOf(this)))
            return route;
    return nullptr;
}

void MainTabView::_redirectToDeviceTabAfterDisconnect()
{
    // Pages and dialogs opened over the whole shell would hide the Device tab, so they are popped
    // until the shell's route is on top. The state is tested on each pass because a pop can change
    // it.
    if (Route *host = _hostRoute(); host && host->isActive() && !host->isCurrent()) {
        Navigator *root = host->navigator();
        while (root && host->isActive() && root->currentRoute() != host)
            root->pop();
    }
    // An unvisited Device tab has no navigator yet, so it goes through _switchTo even if it is
    // already the current index.
    if (m_currentIndex != device || !m_tabs[device].visited)
        _switchTo(device);
    // Ends at the Device tab's root page, as pages above it may belong to the lost player.
    if (Navigator *navigator = tabNavigator(device); navigator && navigator->canPop()) {
        const QList<Route *> routes = navigator->routes();
        for (qsizetype i = routes.size() - 1; i > 0; --i)
            navigator->pop();
    }
    _driveChrome(false);
    _notifyTabBecameVisible(device);
    LogUtils::d(QStringLiteral("MainTabView: 设备连接已断开，已切换到设备页"));
    Q_EMIT redirectedToDeviceTab();
}

void MainTabView::_driveChrome(bool animated)
{
    if (m_chromeController)
        m_chromeController->driveToCurrentState(animated);
}

// Posted because the callers are still in the middle of a pop or a tab switch; the controller is
// checked when the lambda runs, as it may have been replaced by then.
void MainTabView::_revealChromeAfterNavigation()
{
    QTimer::singleShot(0, this, [this] {
        if (m_chromeController)
            m_chromeController->revealFromDescendant();
    });
}

// The shell becomes the chrome's parent and so its owner. Passing null for both removes the
// current chrome.
void MainTabView::setBottomChrome(QWidget *chrome, ShellBottomChrome *controller)
{
    // Deleted later, not at once, since this can be called from within one of the old chrome's own
    // events.
    if (m_chrome && m_chrome != chrome)
        m_chrome->deleteLater();
    m_chrome = chrome;
    m_chromeController = controller;
    if (chrome) {
        chrome->setParent(this);
        chrome->installEventFilter(this);
        chrome->raise();
        // setParent hides a widget, so it has to be shown again.
        chrome->show();
    }
    _layoutChildren();
}

// Negative heights count as 0, and an unchanged height skips the layout pass.
void MainTabView::setReservedBottomHeight(int height)
{
    height = qMax(0, height);
    if (height == m_reservedBottomHeight)
        return;
    m_reservedBottomHeight = height;
    _layoutChildren();
}

// Centres a column of limited width: with a maximum of 600, an area 1000 wide gives a column at x
// 200. A narrower area is used in full.
QRect MainTabView::contentColumnFor(const QRect &area)
{
    const int width = qMin(area.width(), kContentColumnMaxWidth);
    return QRect(area.x() + (area.width() - width) / 2, area.y(), width, area.height());
}

QRect MainTabView::contentColumnRect() const
{
    return contentColumnFor(rect());
}

// The tab stack spans the full width and gives up the reserved height at the bottom, while the
// chrome is limited to the content column and lies above the stack.
void MainTabView::_layoutChildren()
{
    m_tabStackHost->setGeometry(0, 0, width(), qMax(0, height() - m_reservedBottomHeight));
    if (m_chrome) {
        const QRect column = contentColumnRect();
        const int h = qMin(column.height(), qMax(0, m_chrome->sizeHint().height()));
        // QRect::bottom() is the last row inside, hence the + 1: in a shell 800 high, a chrome of
        // 80 starts at 799 + 1 - 80 = 720.
        m_chrome->setGeometry(column.x(), column.bottom() + 1 - h, column.width(), h);
        m_chrome->raise();
    }
}

void MainTabView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _layoutChildren();
}

bool MainTabView::eventFilter(QObject *watched, QEvent *event)
{
    // The chrome is not in a layout, so a change of its size hint has to be picked up here. The
    // event is passed on, not consumed.
    if (watched == m_chrome && event->type() == QEvent::LayoutRequest)
        _layoutChildren();
    return QWidget::eventFilter(watched, event);
}

void MainTabView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs on every show and returns early unless a provider has changed.
    _bindProviders();
    _watchScrollAreasOf(m_currentIndex);
    if (!m_shownOnce) {
        // Set before the hook runs, so a hook that hides and shows the shell again is not called a
        // second time.
        m_shownOnce = true;
        if (const auto &hook = shownHook())
            hook(this);
    }
}

void MainTabView::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    ThemeProvider *theme = ThemePalette::providerOf(this);
    // Without a theme provider the dark theme applies, for the background colour and the picture
    // alike.
    const AppTheme t = theme ? theme->theme() : AppTheme::dark;
    painter.fillRect(rect(), ThemeProvider::pageBackgroundColorFor(t));
    const QString picture = t == AppTheme::blue    ? QStringLiteral("assets/images/bg_home.png")
                            : t == AppTheme::white ? QStringLiteral("assets/images/bg_home_white.png")
                                                   : QStringLiteral("assets/images/bg_home_dark.png");
    // Drawn at the page's size, so it covers the page; a vector picture only where the paint
    // reaches (the shell repaints behind every part that changes).
    AppAssets::paint(painter, picture, rect(), devicePixelRatioF());
}

void MainTabView::keyPressEvent(QKeyEvent *event)
{
    const bool back = BackKeyDispatcher::isBackKey(event);
    if (back) {
        handleSystemBack();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainTabView::mouseReleaseEvent(QMouseEvent *event)
{
    // The mouse's back button takes the same path as the back key, including the guard against a
    // second request.
    if (event->button() == Qt::BackButton) {
        handleSystemBack();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Can be called repeatedly for the same list: the named child marks an area that already has a
// watcher, and a second one would send each notification twice.
void MainTabView::watchScrollArea(QAbstractScrollArea *area)
{
    if (!area || area->findChild<ShellScrollWatcher *>(QStringLiteral("shellScrollWatcher"), Qt::FindDirectChildrenOnly))
        return;
    new ShellScrollWatcher(area);
}

// Finds the lists that exist now. One that a page creates later is picked up at the next stack
// change or show, or when it is passed to watchScrollArea.
void MainTabView::_watchScrollAreasOf(int pageIndex)
{
    Navigator *navigator = tabNavigator(pageIndex);
    if (!navigator)
        return;
    const QList<QAbstractScrollArea *> areas = navigator->findChildren<QAbstractScrollArea *>();
    for (QAbstractScrollArea *area : areas)
        watchScrollArea(area);
}

// Finds the tab whose navigator contains the list and adds that tab's index to the notification. A
// list outside every tab produces no signal.
void MainTabView::_dispatchScroll(QAbstractScrollArea *area, ShellScrollNotification notification)
{
    for (int i = 0; i < kTabCount; ++i) {
        Navigator *navigator = m_tabs[i].navigator;
        if (!navigator || !navigator->isAncestorOf(area))
            continue;
        // A list in a background tab can still move, for example when its content changes, and
        // must not affect the bar of the tab on screen.
        if (i != m_currentIndex)
            return;
        notification.pageIndex = i;
        Q_EMIT scrollNotification(notification);
        return;
    }
}

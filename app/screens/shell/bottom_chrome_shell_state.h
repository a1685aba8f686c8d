#pragma once

#include "kit/navigation/app_navigator.h"
#include "screens/shell/chrome_scroll_notification.h"

#include <QtCore/QList>

#include <array>

// What the shell keeps for one tab and the chrome reads.
struct BottomChromeTabState {
    int routeDepth = 1;
    int popupDepth = 0;
    BottomBarBehavior behavior = BottomBarBehavior::hideOnScroll;
    // Whether scrolling last left the tab bar shown.
    bool scrollReveal = true;
};

// The shell's state behind the chrome's rules; the shell edits it and calls refresh().
struct BottomChromeShellState {
    int currentTab = 0;
    std::array<BottomChromeTabState, 5> tabs{};
    ChromeScrollDirection lastScrollDirection = ChromeScrollDirection::idle;
    // Popups open on the root navigator.
    int rootPopupDepth = 0;
    bool networkPlayerUsable = false;
    bool dacConnected = false;

    BottomChromeTabState &current() { return tabs[size_t(qBound(0, currentTab, 4))]; }
    const BottomChromeTabState &current() const { return tabs[size_t(qBound(0, currentTab, 4))]; }
    // A DAC without a usable network player: the player pages and the Search tab go.
    bool dacOnly() const { return dacConnected && !networkPlayerUsable; }
    bool deviceConnected() const { return dacConnected || networkPlayerUsable; }
    QList<int> visibleTabPageIndices() const;
};

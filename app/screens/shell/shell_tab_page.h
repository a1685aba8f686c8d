#pragma once

// What a tab's root screen may answer when the shell shows or hides it.
// Root pages that do not implement it are simply not told.
class ShellTabPage {
public:
    virtual ~ShellTabPage() = default;
    // Home: it became the visible page of the current tab, or stopped being it.
    virtual void handleBecameVisible() {}
    virtual void handleBecameHidden() {}
    // Discover and Device: their tab was tapped or the shell switched to it (also on re-taps).
    virtual void handleTabBecameVisible() {}
};

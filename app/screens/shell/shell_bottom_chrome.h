#pragma once

// What the shell asks of the bottom chrome mounted over it. Every call has a no-op default,
// so the shell works without a chrome. The shell drives it (without animation) after a tab switch,
// a connection change and each change of the root navigator's popup count, and animated after a
// change of the current tab's top-route behaviour or popup depth.
class ShellBottomChrome {
public:
    virtual ~ShellBottomChrome() = default;
    // Move the chrome to what it should show now for the current tab.
    virtual void driveToCurrentState(bool animated) { (void)animated; }
    // A descendant (or a navigation) asks for the chrome to be shown.
    virtual void revealFromDescendant() {}
    // The back key on Home's root: whether the chrome is collapsed and should be revealed.
    virtual bool shouldRevealCurrent() const { return false; }
};

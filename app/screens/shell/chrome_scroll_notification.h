#pragma once

#include <QtCore/QMetaType>

enum class ChromeScrollDirection { idle, forward, reverse };

// A scroll event from a page inside the tabs, as the chrome follows it.
struct ChromeScrollNotification {
    enum class Kind { userScroll, update, end };
    Kind kind = Kind::update;
    Qt::Orientation axis = Qt::Vertical;
    // userScroll: the direction the user scrolls in.
    ChromeScrollDirection direction = ChromeScrollDirection::idle;
    // update: pixels the content moved; positive when it moves up (towards the end).
    double delta = 0;
    // update: the position lies outside the content's range (an overscroll at an edge).
    bool outOfRange = false;
    // end: the list came to rest at its start, where the tab bar always shows.
    bool atStart = false;
};

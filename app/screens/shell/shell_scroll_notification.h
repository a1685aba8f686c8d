#pragma once

#include <QtCore/QMetaType>

// One scroll event of a list inside a tab, as the shell passes it on to the bottom chrome.
struct ShellScrollNotification {
    enum class Kind { start, update, userScroll, end };
    enum class Direction { idle, forward, reverse };
    Kind kind = Kind::update;
    Qt::Orientation axis = Qt::Vertical;
    // Pixels the content moved; positive when it moved towards its end.
    double delta = 0;
    // For userScroll: the direction the user drives the list in.
    Direction direction = Direction::idle;
    // False for an overscroll past either edge.
    bool withinRange = true;
    // For end: the list came to rest at its start.
    bool atStart = false;
    int pageIndex = 0;
};

Q_DECLARE_METATYPE(ShellScrollNotification)

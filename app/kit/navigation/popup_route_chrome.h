#pragma once

#include "kit/navigation/route.h"

#include <QtCore/QMetaType>

// Put as a popup route's arguments: the shell keeps its bottom chrome while the popup is open.
// Only the record's presence is tested.
struct PopupRouteChromeSettings {};
Q_DECLARE_METATYPE(PopupRouteChromeSettings)

// Inline, so the popup counter outside the UI library can use the rule.
inline bool popupRouteKeepsBottomChrome(const Route *route)
{
    return route && route->isPopup() && route->settings().arguments.metaType() == QMetaType::fromType<PopupRouteChromeSettings>();
}

#pragma once

#include <QtCore/QVariant>

class Navigator;
class Route;

// Closes exactly this route, on top or not; false when it is absent or no longer active.
bool dismissRouteExactly(Navigator *navigator, Route *route, const QVariant &result = QVariant());

#pragma once

#include <QtCore/QVariant>

class Navigator;
class QWidget;
class Route;

// Closes exactly this route, on top or not; false when it is absent or no longer active.
bool dismissRouteExactly(Navigator *navigator, Route *route, const QVariant &result = QVariant());
// Closes, with result, the route of the navigator nearest widget whose page holds widget.
void dismissRouteOf(QWidget *widget, const QVariant &result = QVariant());
